/*
 * Turns folders of saved experiments into one table, CSV or HTML, for a whole class. The options
 * are parsed first, then the output file and the teachers' keys are opened, so a mistake there
 * ends the command before any experiment is read. Each experiment is then measured in its own
 * session and its groups of conditions are gathered in one ClassResults; a file that cannot be
 * used is listed there instead of stopping the run. Marking identical records and applying the
 * keys wait until all the folders have been gone through.
 */
#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/Passphrase.h"
#include "cli/RecordFile.h"
#include "core/analysis/ClassTable.h"
#include "core/analysis/MeasurementSession.h"
#include "core/app/ConditionsFile.h"
#include "core/app/ExerciseFile.h"
#include "core/datafile/ReplacingFile.h"
#include "core/model/Model.h"

namespace talvane::cli {

namespace {

// Keys stays in command-line order, because OpenKeys pairs each path with its loaded file by
// index.
struct ClassOptions {
    std::vector<std::string> Folders;
    std::vector<std::string> Keys;
    std::string PassphraseFile;
    std::string Out;
    bool Html = false;
};

// Only `text` is lowered, so `ending` must be given in lower case: "Marks.HTML" ends with ".html",
// but nothing would match ".HTML".
bool EndsWith(std::string text, std::string_view ending) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text.size() >= ending.size() && text.ends_with(ending);
}

// Sorts the arguments into options and folders: an item without an option name is a folder. Throws
// UsageError for an unknown option, when no folder is given, or when --out has no known ending.
ClassOptions ParseClassOptions(ArgumentList& args) {
    ClassOptions options;
    while (!args.done()) {
        ArgumentList::Item item = args.next();
        if (item.Name == "--key")
            options.Keys.push_back(args.fileNameOf(item));
        else if (item.Name == "--passphrase-file")
            options.PassphraseFile = args.fileNameOf(item);
        else if (item.Name == kRefusedPassphraseOption)
            RefusePassphraseArgument();
        else if (item.Name == "--out")
            options.Out = args.fileNameOf(item);
        else if (!item.Name.empty())
            throw UsageError("class: unknown option " + item.Name);
        else
            options.Folders.push_back(item.Text);
    }
    if (options.Folders.empty())
        throw UsageError("class: a FOLDER of saved experiments is needed");
    // The ending of --out alone picks the format. A missing --out leaves Out empty, which matches
    // none of the endings and so ends in the same error.
    if (EndsWith(options.Out, ".html") || EndsWith(options.Out, ".htm"))
        options.Html = true;
    else if (!EndsWith(options.Out, ".csv"))
        throw UsageError("class: --out FILE.csv or --out FILE.html is needed");
    return options;
}

// The exercises behind the teachers' keys, opened with the one passphrase; a key that does not
// open refuses the whole command, printing nothing of the others.
std::vector<Exercise> OpenKeys(const ClassOptions& options, std::ostream& err) {
    // Every key file is loaded before a passphrase is asked for, so an unreadable one is refused
    // without a prompt.
    std::vector<ExerciseReadResult> files;
    bool sealed = false;
    for (const std::string& path : options.Keys) {
        files.push_back(LoadExerciseFile(path));
        if (!files.back().Value)
            throw FileError(Printable(files.back().Problem));
        // One sealed key is enough to need the passphrase, which is then read once for all of
        // them.
        sealed = sealed || !files.back().SealedKey.empty();
    }
    std::vector<Exercise> keys;
    if (!sealed) {
        for (const ExerciseReadResult& file : files)
            keys.push_back(*file.Value);
    } else {
        std::string passphrase =
            ReadPassphrase(options.PassphraseFile, "Teacher's passphrase", false);
        for (size_t i = 0; i < files.size(); ++i) {
            // An exercise without a sealed key is taken as loaded, in its turn, so the result
            // keeps the order of the options.
            if (files[i].SealedKey.empty()) {
                keys.push_back(*files[i].Value);
                continue;
            }
            ExerciseReadResult key = OpenTeacherKey(files[i], passphrase);
            if (!key.Value) {
                // Wiped here as well, since the throw skips the wipe after the loop.
                WipePassphrase(passphrase);
                throw FileError(Printable(options.Keys[i]) + ": " + key.Problem);
            }
            keys.push_back(std::move(*key.Value));
        }
        WipePassphrase(passphrase);
    }
    // The notices wait until all the keys have opened, so a refused command prints none of them.
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].SealedKey.empty())
            err << "talvane-cli: " << Printable(options.Keys[i])
                << " has no teacher's key, so anyone can print its conditions\n";
    }
    return keys;
}

// The saved experiments of a folder (files ending ".qel", any case), by name.
std::vector<std::string> ExperimentsIn(const std::string& folder, ClassResults& results) {
    // A folder that cannot be opened becomes an entry in results.Bad and gives an empty list, so
    // the remaining folders are still read.
    std::vector<std::string> paths;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) {
        results.Bad.push_back({folder, "the folder cannot be read: " + error.message()});
        return paths;
    }
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        const std::filesystem::path& path = it->path();
        // The overload taking `error` reports a failed check as false instead of throwing. A
        // directory whose name ends in ".qel" is left out as well.
        if (EndsWith(path.filename().string(), ".qel") && it->is_regular_file(error))
            paths.push_back(path.string());
    }
    // A directory is iterated in no specified order; sorting makes the table come out the same on
    // each run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A fingerprint of a record's samples: equal records, equal fingerprints.
std::string Fingerprint(const std::vector<double>& millivolts) {
    // The fingerprint is the whole block of sample bytes, not a hash, so different samples cannot
    // collide. It takes as much memory as the samples: 1000 doubles of 8 bytes make a string of
    // 8000.
    const auto* bytes = reinterpret_cast<const char*>(millivolts.data());
    return std::string(bytes, bytes + millivolts.size() * sizeof(double));
}

}  // namespace

// Returns 0 once the table is written, even when some files could not be read; other failures
// leave as UsageError or FileError, which RunCli turns into an exit code.
int ClassCommand(ArgumentList& args, std::ostream& out, std::ostream& err) {
    const ClassOptions options = ParseClassOptions(args);
    // Opened before the keys, so that an output that cannot be written is reported before the
    // passphrase is asked for.
    ReplacingFile target(options.Out);
    if (target.handle() < 0)
        throw FileError("cannot write " + Printable(options.Out) + ": " + target.error());
    const std::vector<Exercise> keys = OpenKeys(options, err);

    // One model with the default settings serves every session and the keys, so all groups are
    // worked out on the same basis.
    TModel model;
    SetModelDefaults(model);
    ClassResults results;
    std::vector<std::string> files;
    std::vector<std::vector<std::string>> fingerprints;
    for (const std::string& folder : options.Folders) {
        for (const std::string& path : ExperimentsIn(folder, results)) {
            // The try block covers a single file: a FileError lists that file as bad and the loop
            // goes on with the next.
            try {
                RecordFile file(path);
                if (file.CompleteRecords == 0) {
                    results.Bad.push_back({path, "it holds no records"});
                    continue;
                }
                ConditionsFileResult loaded =
                    LoadConditionsFor(path, file.Header, file.CompleteRecords);
                // Without loaded conditions the records cannot be grouped, so the file is listed
                // with the reason: the loader's own problem when it ignored the conditions file,
                // otherwise that it is missing.
                if (loaded.Outcome != ConditionsOutcome::Loaded) {
                    results.Bad.push_back(
                        {path, loaded.Outcome == ConditionsOutcome::Ignored
                                   ? loaded.Problem
                                   : "its conditions file " + loaded.Path + " is missing"});
                    continue;
                }
                SessionRecordsOfFile records =
                    ReadSessionRecords(file, path, {{1, file.CompleteRecords}}, loaded.Conditions);
                std::vector<std::string> prints;
                std::vector<double> values;
                // The fingerprints are taken before the records and their reader are moved into
                // the session below; afterwards neither may be used here.
                for (size_t i = 0; i < records.Records.size(); ++i) {
                    values.clear();
                    records.Reader(i, values);
                    prints.push_back(Fingerprint(values));
                }
                MeasurementSession session(model);
                session.setRecords(std::move(records.Records), std::move(records.Reader));
                for (ClassEntry& e : ClassEntries(path, file.Header.IdentLine, session))
                    results.Entries.push_back(std::move(e));
                // Both lists grow together, and only after the steps that can reject the file, so
                // files[i] and fingerprints[i] belong to the same experiment when MarkIdentical
                // compares them.
                files.push_back(path);
                fingerprints.push_back(std::move(prints));
            } catch (const FileError& e) {
                results.Bad.push_back({path, e.what()});
            }
        }
    }
    MarkIdentical(results, files, fingerprints);
    ApplyKeys(results, keys, model);

    const std::string text = options.Html ? ClassHtml(results) : ClassCsv(results);
    // The target is replaced by Commit only; a failed write skips it.
    if (!target.WriteAll(text) || !target.Commit())
        throw FileError("cannot write " + Printable(options.Out) + ": " + target.error());
    err << "talvane-cli: " << files.size() << (files.size() == 1 ? " file" : " files") << ", "
        << results.Entries.size() << " groups of conditions written to " << Printable(options.Out);
    // Bad also counts folders that could not be opened.
    if (!results.Bad.empty())
        err << "; " << results.Bad.size() << " not read (listed there)";
    err << '\n';
    (void)out;
    return 0;
}

}  // namespace talvane::cli
