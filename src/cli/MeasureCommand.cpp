/*
 * Measures channel 0 of the chosen records of a data file and writes the results as CSV, as JSON
 * or as both. The arguments become a MeasureOptions, the file's records and their conditions are
 * handed to a MeasurementSession, and the session's rows, groups and summary supply the output.
 * The session fetches sample values through a reader that goes back to the open RecordFile, so the
 * file has to stay open until the last result is written.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/RecordFile.h"
#include "cli/SessionArguments.h"
#include "core/analysis/MeasurementExport.h"
#include "core/analysis/MeasurementSession.h"
#include "core/app/ConditionsFile.h"
#include "core/datafile/ReplacingFile.h"
#include "core/model/Model.h"
#include "core/numbers/NumberFormat.h"

namespace talvane::cli {

namespace {

struct MeasureOptions {
    std::string Path;
    std::string RecordList;
    std::string Out;
    bool Json = false;
    SessionOptions Session;
};

MeasureOptions ParseMeasureOptions(ArgumentList& args) {
    MeasureOptions options;
    SessionArguments session;
    while (!args.done()) {
        ArgumentList::Item item = args.next();
        // The session's options are offered the argument first; what they take does not reach the
        // names below, and what nobody takes is treated as the data file.
        if (session.take(args, item)) {
            continue;
        } else if (item.Name == "--records") {
            options.RecordList = args.valueOf(item);
        } else if (item.Name == "--out") {
            options.Out = args.fileNameOf(item);
        } else if (item.Name == "--json") {
            ArgumentList::requireNoValue(item);
            options.Json = true;
        } else {
            ArgumentList::takeFile(item, options.Path, "measure");
        }
    }
    ArgumentList::requireFile(options.Path, "measure");
    // Only this pair collides: --json with a file name in --out puts the CSV in the file and the
    // JSON on the standard output.
    if (options.Out == "-" && options.Json)
        throw UsageError("measure: --out - and --json would both write to the standard output");
    // Comes after the loop, once the session's arguments have been seen, and before its options
    // are copied.
    session.finish();
    options.Session = session.Options;
    return options;
}

}  // namespace

int MeasureCommand(ArgumentList& args, std::ostream& out, std::ostream& err) {
    const MeasureOptions options = ParseMeasureOptions(args);
    // "-" is the standard output, as for every command. A file is checked before the work.
    const bool toFile = !options.Out.empty() && options.Out != "-";
    std::optional<ReplacingFile> target;
    if (toFile) {
        target.emplace(options.Out);
        if (target->handle() < 0)
            throw FileError("cannot write " + options.Out + ": " + target->error());
    }
    RecordFile file(options.Path);
    const TFileHeader& h = file.Header;
    // Without this check the default range below would run from 1 to 0 and select nothing.
    if (h.NumRecords < 1)
        throw FileError(options.Path + ": the file holds no record");
    // The default takes the header's count, so a file cut short is refused by ReadSessionRecords
    // rather than measured in part.
    std::vector<std::pair<int, int>> ranges = {{1, h.NumRecords}};
    if (!options.RecordList.empty())
        ranges = ParseRecordList(options.RecordList, h.NumRecords);

    // The records' conditions come from the conditions file beside the data file, as a load
    // in the window takes them; a file that does not describe these records is ignored, saying
    // why, and every record's conditions are then unknown.
    ConditionsFileResult loaded =
        LoadConditionsFor(options.Path, file.Header, file.CompleteRecords);
    // A missing conditions file is passed over in silence; only one that was found and rejected is
    // reported.
    if (loaded.Outcome == ConditionsOutcome::Ignored)
        err << "talvane-cli: " << Printable(loaded.Message()) << '\n';
    const RecordConditionsList conditions = loaded.Outcome == ConditionsOutcome::Loaded
                                                ? std::move(loaded.Conditions)
                                                : RecordConditionsList{};
    // The reader inside refers to `file`. The session that receives it is declared later and so is
    // destroyed first.
    SessionRecordsOfFile records = ReadSessionRecords(file, options.Path, ranges, conditions);

    TModel model;
    SetModelDefaults(model);
    MeasurementSession session(model);
    session.setOptions(options.Session);
    session.setRecords(std::move(records.Records), std::move(records.Reader));

    const std::string csv =
        MeasurementTableCsv(session.rows()) + "\n" + GroupStatisticsCsv(session.groups(), false);
    // Commit is reached only when the whole text was written; a failure of either is an error.
    if (target && (!target->WriteAll(csv) || !target->Commit()))
        throw FileError("cannot write " + options.Out + ": " + target->error());
    // With a file as the target and no --json, nothing goes to the standard output.
    if (options.Json)
        out << MeasurementJson(session.rows(), session.summary(), session.groups());
    else if (!toFile)
        out << csv;
    // A stream remembers an earlier failed write, so this one test also catches output lost above
    // and keeps the command from returning 0.
    if (!out.flush())
        throw FileError("cannot write to the standard output");
    return 0;
}

}  // namespace talvane::cli
