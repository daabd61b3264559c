// `talvane-cli report`: the lab report of an experiment file, painted by the window's library.
// talvane-cli links this file only when it is built with the window; it reaches the tool
// through LinkedCommands().
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>

#include "cli/Cli.h"
#include "cli/RecordFile.h"
#include "cli/SessionArguments.h"
#include "core/analysis/PlotNames.h"
#include "core/app/ConditionsFile.h"
#include "core/app/RecordList.h"
#include "core/app/WorkFile.h"
#include "core/datafile/ReplacingFile.h"
#include "core/datafile/WholeFile.h"
#include "core/numbers/NumberFormat.h"
#include "core/recording/RecordingConstants.h"
#include "core/report/ReportPlan.h"
#include "gui/report/LabReport.h"

namespace talvane::cli {

namespace {

struct ReportOptions {
    std::string Path;
    std::string Out;
    std::string RecordList;
    QPageSize::PageSizeId Paper = QPageSize::A4;
    bool ModelValues = false;
    SessionOptions Session;
    std::optional<PlotRequest> Plot;  // --plot; empty: chosen from what varies
    std::string PlotName;             // as given to --plot
    LabReportAuthor Author;           // --student, --group, --answers
};

// A name or group as given, refused with the reason when a report cannot print it.
std::string AuthorName(const std::string& text, const std::string& option) {
    const std::string problem = AuthorTextProblem(text, false);
    if (!problem.empty())
        throw UsageError(option + ": \"" + text + "\": " + problem);
    return text;
}

// The answers in the text file `path` (ParseReportAnswers), refused with the reason when the
// file cannot be read or an answer cannot be printed.
std::vector<std::string> AnswersOfFile(const std::string& path) {
    bool missing = false;
    std::string problem;
    const std::optional<std::string> text =
        ReadWholeFile(path, kMaxAnswersFileBytes, missing, problem);
    if (!text)
        throw UsageError("--answers: \"" + path + "\": " + problem);
    ReportAnswersResult answers = ParseReportAnswers(*text);
    if (!answers.Problem.empty())
        throw UsageError("--answers: \"" + path + "\": " + answers.Problem);
    return std::move(answers.Answers);
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

ReportOptions ParseReportOptions(ArgumentList& args) {
    ReportOptions options;
    SessionArguments session;
    while (!args.done()) {
        ArgumentList::Item item = args.next();
        if (session.take(args, item)) {
            continue;
        } else if (item.Name == "--records") {
            options.RecordList = args.valueOf(item);
        } else if (item.Name == "--out") {
            options.Out = args.fileNameOf(item);
        } else if (item.Name == "--paper") {
            const std::string paper = args.valueOf(item);
            if (Lower(paper) == "a4")
                options.Paper = QPageSize::A4;
            else if (Lower(paper) == "letter")
                options.Paper = QPageSize::Letter;
            else
                throw UsageError("--paper: \"" + paper + "\" is not A4 or Letter");
        } else if (item.Name == "--plot") {
            const std::string name = args.valueOf(item);
            options.Plot = PlotNamed(name);
            options.PlotName = name;
            if (!options.Plot)
                throw UsageError("--plot: \"" + name + "\" is not a plot; name one as " +
                                 PlotNamesText());
        } else if (item.Name == "--student") {
            options.Author.Student = AuthorName(args.valueOf(item), "--student");
        } else if (item.Name == "--group") {
            options.Author.Group = AuthorName(args.valueOf(item), "--group");
        } else if (item.Name == "--answers") {
            options.Author.Answers = AnswersOfFile(args.fileNameOf(item));
        } else if (item.Name == "--model-values") {
            ArgumentList::requireNoValue(item);
            options.ModelValues = true;
        } else {
            ArgumentList::takeFile(item, options.Path, "report");
        }
    }
    ArgumentList::requireFile(options.Path, "report");
    session.finish();
    options.Session = session.Options;
    if (options.Out.empty())
        throw UsageError("report: --out REPORT.pdf is needed (- for the standard output)");
    return options;
}

// Qt wants a private runtime folder ($XDG_RUNTIME_DIR); without one it warns and makes one of
// a fixed name in the temporary folder. While this lives, a command line without one has a
// new private folder (mode 0700), removed afterwards.
class PrivateRuntimeFolder {
  public:
    PrivateRuntimeFolder() {
        if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
            return;
        std::string pattern = TemporaryFolder() + "/talvane-runtime-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        m_path = pattern;
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(m_path));
    }
    ~PrivateRuntimeFolder() {
        if (m_path.empty())
            return;
        qunsetenv("XDG_RUNTIME_DIR");
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
    PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

  private:
    std::string m_path;
};

int ReportCommand(ArgumentList& args, std::ostream& out, std::ostream& err) {
    const ReportOptions options = ParseReportOptions(args);
    // "-" is the standard output, as for every command; then the line that says where the
    // report went goes to the error stream.
    const bool toStandardOutput = options.Out == "-";
    if (!toStandardOutput) {
        // The destination is checked before the work.
        ReplacingFile check(options.Out);
        if (check.handle() < 0)
            throw FileError("cannot write " + options.Out + ": " + check.error());
    }
    RecordFile file(options.Path);
    const TFileHeader& h = file.Header;
    if (h.NumRecords < 1)
        throw FileError(options.Path + ": the file holds no record");
    // Sized by the records the file really holds, not by what its header claims.
    std::vector<std::pair<int, int>> ranges = {{1, h.NumRecords}};
    if (!options.RecordList.empty())
        ranges = ParseRecordList(options.RecordList, h.NumRecords);
    file.RequireWhole(ranges);
    const std::vector<int> chosen = ExpandRecordRanges(ranges);
    std::vector<std::pair<int, int>> singles;
    for (int n : chosen)
        singles.emplace_back(n, n);

    // The conditions as measure reads them: from the conditions file beside the records, or
    // unknown.
    ConditionsFileResult loaded =
        LoadConditionsFor(options.Path, file.Header, file.CompleteRecords);
    if (loaded.Outcome == ConditionsOutcome::Ignored)
        err << "talvane-cli: " << Printable(loaded.Message()) << '\n';
    const RecordConditionsList conditions = loaded.Outcome == ConditionsOutcome::Loaded
                                                ? std::move(loaded.Conditions)
                                                : RecordConditionsList{};

    LabReportSource source;
    SessionRecordsOfFile measured = ReadSessionRecords(file, options.Path, singles, conditions);
    source.Measured = std::move(measured.Records);
    source.MeasuredValues = std::move(measured.Reader);
    source.ExperimentName =
        QFileInfo(QString::fromStdString(options.Path)).fileName().toStdString();
    source.Header = file.Header;
    source.Channel = file.Channel;
    source.Conditions = conditions;
    source.RecordNums = chosen;
    source.Notes = std::move(measured.Notes);
    source.Author = options.Author;
    source.CurrentRecord = chosen.front();
    SetModelDefaults(source.Model);
    // The samples of the records whose traces are drawn; the others' are not held.
    const size_t current = 0;
    source.Records.resize(chosen.size());
    TRecordHeader header;
    std::vector<int16_t> samples;
    for (size_t i : TracedRecords(chosen.size(), current)) {
        if (!file.Read(chosen[i], header, samples))
            throw FileError(options.Path + ": " +
                            FormatNumbers("record %d cannot be read", {chosen[i]}, '.'));
        source.Records[i] = {header, samples};
    }
    FitReportChannels(source);

    // Fonts need a Qt application; a command line has no display to draw on.
    int argc = 1;
    char name[] = "talvane-cli";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QGuiApplication> app;
    std::optional<PrivateRuntimeFolder> runtime;
    if (QCoreApplication::instance() == nullptr) {
        runtime.emplace();
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    const QLocale locale;
    // No record stores when it was taken: the report says when the file was saved.
    source.Saved = locale
                       .toString(QFileInfo(QString::fromStdString(options.Path)).lastModified(),
                                 QLocale::ShortFormat)
                       .toStdString();

    LabReportOptions report;
    report.Page = LabReportPageLayout(QPageSize(options.Paper));
    report.ModelValues = options.ModelValues;
    report.Session = options.Session;
    report.Plot = options.Plot;
    report.Now = QDateTime::currentDateTime();
    std::string problem;
    LabReportOmissions omitted;
    // A plot asked for by name that these records give no point to is left out, and the
    // user told.
    const auto tellOmissions = [&] {
        if (omitted.Plot) {
            err << "talvane-cli: --plot \"" << Printable(options.PlotName)
                << "\": the plot has no points for these records; it was left out\n";
        }
    };
    if (toStandardOutput) {
        std::string pdf;
        if (!LabReportPdf(source, report, pdf, problem, &omitted))
            throw FileError(problem);
        if (!out.write(pdf.data(), static_cast<std::streamsize>(pdf.size())).flush())
            throw FileError("cannot write to the standard output");
        tellOmissions();
        return 0;
    }
    if (!WriteLabReportPdf(options.Out, source, report, problem, &omitted))
        throw FileError(problem);
    tellOmissions();
    out << "Lab report of " << Printable(options.Path);
    if (!options.Author.Student.empty())
        out << " for " << Printable(options.Author.Student);
    out << " written to " << Printable(options.Out) << '\n';
    return 0;
}

// Its usage is the table's (Commands()).
constexpr LinkedCommand kLinkedCommands[] = {{"report", {}, &ReportCommand}};

}  // namespace

std::span<const LinkedCommand> LinkedCommands() {
    return kLinkedCommands;
}

}  // namespace talvane::cli
