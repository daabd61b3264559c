/*
 * Makes exercise files and prints what they hide. Making one gathers the parts of other exercises
 * and at most one new part from the options, checks the result, reads the passphrase and tries it
 * on the combined files' keys; writing starts only after that, with one file or one per group.
 * Printing loads a file, opens its key if it has one and lists the settings of each part. Mistakes
 * in the arguments leave as UsageError, trouble with files or keys as FileError.
 */
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/ConditionOptions.h"
#include "cli/Passphrase.h"
#include "core/app/ExerciseFile.h"
#include "core/datafile/ReplacingFile.h"
#include "core/model/RandomDeviates.h"
#include "core/numbers/NumberFormat.h"

namespace talvane::cli {

namespace {

// On return Value is set, so callers dereference it without a test. The whole result is handed
// back because OpenKey() needs more of it than the exercise.
ExerciseReadResult LoadExercise(const std::string& path) {
    ExerciseReadResult read = LoadExerciseFile(path);
    if (!read.Value)
        throw FileError(Printable(read.Problem));
    return read;
}

// The passphrase of --passphrase-file, or typed at the terminal; WipePassphrase when it goes.
class TeacherPassphrase {
  public:
    TeacherPassphrase(const std::string& file, std::string_view purpose, bool confirm)
        : m_text(ReadPassphrase(file, purpose, confirm)) {}
    // Runs on an exception too, so a key that fails to open still leaves the text wiped.
    ~TeacherPassphrase() { WipePassphrase(m_text); }
    // A copy would hold a second text with a lifetime of its own. The view from text() is good
    // only while this object lives.
    TeacherPassphrase(const TeacherPassphrase&) = delete;
    TeacherPassphrase& operator=(const TeacherPassphrase&) = delete;
    std::string_view text() const { return m_text; }

  private:
    std::string m_text;
};

// The exercise behind the teacher's key of `file` (read from `path`), opened with
// `passphrase`; a FileError that tells nothing of the key otherwise.
Exercise OpenKey(const ExerciseReadResult& file, const std::string& path,
                 std::string_view passphrase) {
    ExerciseReadResult key = OpenTeacherKey(file, passphrase);
    if (!key.Value)
        throw FileError(Printable(path) + ": " + key.Problem);
    return std::move(*key.Value);
}

// Most groups --groups makes: their sequences start at least 20 million draws apart.
constexpr long long kMaxGroups = 100;

// FILE-3.qex for group 3 of FILE.qex (the number before the last extension, if any).
std::string GroupPath(const std::string& path, long long group) {
    const std::filesystem::path original(path);
    std::filesystem::path numbered = original;
    // Only the last component changes and the directory stays: "lab/set.v2.qex" becomes
    // "lab/set.v2-3.qex" for group 3, and "set" becomes "set-3".
    numbered.replace_filename(original.stem().string() + "-" + std::to_string(group) +
                              original.extension().string());
    return numbered.string();
}

void WriteExercise(const Exercise& exercise, std::string_view passphrase, const std::string& path,
                   std::ostream& out) {
    // The text is complete before the target is opened, so an exception while building it leaves
    // the path untouched.
    const std::string text = ExerciseFileText(exercise, passphrase);
    if (path == "-") {
        out << text;
        // Flushing brings a failed write to light here, while it can still become an error exit.
        if (!out.flush())
            throw FileError("cannot write to the standard output");
        return;
    }
    ReplacingFile target(path);
    // Commit() is reached only when the whole text was written.
    if (!target.WriteAll(text) || !target.Commit())
        throw FileError("cannot write " + Printable(path) + ": " + target.error());
}

int MakeExercise(ArgumentList& args, std::ostream& out) {
    std::string outPath;
    std::optional<std::string> label;
    ExercisePart part;
    bool conditions = false;
    long long groups = 0;  // --groups N: one file per group
    std::string passphraseFile;
    // The files of --with, whose teacher's keys the passphrase must open.
    std::vector<std::pair<std::string, ExerciseReadResult>> others;
    Exercise exercise;
    while (!args.done()) {
        ArgumentList::Item item = args.next();
        const std::string& name = item.Name;
        if (name.empty())
            throw UsageError("exercise make: unexpected argument \"" + item.Text + "\"");
        if (name == "--out") {
            outPath = args.valueOf(item);
        } else if (name == "--label") {
            if (label)
                throw UsageError("exercise make: one --label only (--with combines exercises)");
            label = args.valueOf(item);
            if (auto problem = LabelProblem(*label))
                throw UsageError("--label: " + *problem);
        } else if (name == "--drug") {
            const DrugOption drug = ParseDrugOption(args.valueOf(item), "--drug");
            // The distance from the start of the table is the index into DrugConc, which runs
            // parallel to Drugs(). This relies on the parser's pointer pointing into that same
            // table.
            const size_t index = static_cast<size_t>(drug.Drug - Drugs().data());
            if (part.DrugConc[index] != 0.0f)
                throw UsageError("--drug " + std::string(drug.Drug->Name) + ": given twice");
            part.DrugConc[index] = drug.Molar;
            conditions = true;
        } else if (name == "--ion") {
            const IonOption ion = ParseIonOption(args.valueOf(item), "--ion");
            const size_t index = static_cast<size_t>(ion.Ion - Ions().data());
            // An ion's setting is an optional, with no value meaning that the bath is unchanged; a
            // drug uses 0 for that.
            if (part.IonOut[index])
                throw UsageError("--ion " + std::string(ion.Ion->Name) + ": given twice");
            part.IonOut[index] = ion.MilliMolar;
            conditions = true;
        } else if (name == "--groups") {
            groups = ParseInteger(args.valueOf(item), "--groups");
            if (groups < 1 || groups > kMaxGroups)
                throw UsageError("--groups: from 1 to 100 groups");
        } else if (name == "--with") {
            const std::string path = args.valueOf(item);
            ExerciseReadResult other = LoadExercise(path);
            // The parts are copied out before `other` is moved into the list below. They join in
            // the order of the --with options.
            for (const ExercisePart& otherPart : other.Value->Parts)
                exercise.Parts.push_back(otherPart);
            others.emplace_back(path, std::move(other));
        } else if (name == "--passphrase-file") {
            passphraseFile = args.fileNameOf(item);
        } else if (name == kRefusedPassphraseOption) {
            RefusePassphraseArgument();
        } else {
            throw UsageError("exercise make: unknown option " + name);
        }
    }
    if (outPath.empty())
        throw UsageError("exercise make: --out FILE.qex (or - for the standard output) is needed");
    // The flag is set by the option itself and not by its value, so "--drug tub=0" without a label
    // is refused as well.
    if (!label && conditions)
        throw UsageError("exercise make: --drug and --ion need a --label to hide behind");
    // The new part goes in after the loop, so it comes last wherever --label stands: "--label A
    // --with two.qex" gives the parts of two.qex, then A.
    if (label) {
        part.Label = *label;
        exercise.Parts.push_back(part);
    }
    if (exercise.Parts.empty())
        throw UsageError("exercise make: a --label (or an exercise --with) is needed");
    // The parts are judged together, once all are gathered, and before anyone is asked for a
    // passphrase.
    if (auto problem = ExerciseProblem(exercise))
        throw UsageError("exercise make: " + *problem);
    // Several files cannot share one stream, and GroupPath() would turn "-" into files named
    // "--1", "--2" and so on.
    if (groups > 0 && outPath == "-")
        throw UsageError("exercise make: --groups writes one file per group: --out FILE.qex");

    // The key of the new file opens with the passphrase that opens those it combines: an
    // exercise cannot be made into one whose key a student can print. A file made before
    // exercises had keys has none to open.
    const TeacherPassphrase passphrase(passphraseFile, "Teacher's passphrase for the key", true);
    // The opened exercise is dropped; what counts is that OpenKey() throws on a wrong passphrase,
    // and nothing has been written yet.
    for (const auto& [path, other] : others) {
        if (!other.SealedKey.empty())
            OpenKey(other, path, passphrase.text());
    }
    // 0 can only mean that --groups was absent, as the option refuses values below 1. Sequence
    // then keeps its default.
    if (groups == 0) {
        exercise.Identity = NewExerciseIdentity();
        WriteExercise(exercise, passphrase.text(), outPath, out);
        return 0;
    }
    // The groups share the same parts and differ in identity and sequence: "--out lab.qex --groups
    // 2" writes lab-1.qex with sequence 1 and lab-2.qex with sequence 2. If a later file fails,
    // the earlier ones stay on disk.
    for (long long group = 1; group <= groups; ++group) {
        exercise.Identity = NewExerciseIdentity();
        exercise.Sequence = static_cast<uint32_t>(group);
        const std::string path = GroupPath(outPath, group);
        WriteExercise(exercise, passphrase.text(), path, out);
        // Printed after the write, so a line stands for a file that exists.
        out << "group " << group << ": " << Printable(path) << ", "
            << IdentityCode(exercise.Identity) << '\n';
    }
    return 0;
}

int ExerciseKey(ArgumentList& args, std::ostream& out, std::ostream& err) {
    std::optional<std::string> path;
    std::string passphraseFile;
    while (!args.done()) {
        ArgumentList::Item item = args.next();
        if (item.Name == "--passphrase-file") {
            passphraseFile = args.fileNameOf(item);
            continue;
        }
        // Tested ahead of the general case so that this option gets its own refusal instead of
        // being called unknown.
        if (item.Name == kRefusedPassphraseOption)
            RefusePassphraseArgument();
        if (!item.Name.empty())
            throw UsageError("exercise key: unknown option " + item.Name);
        if (path)
            throw UsageError("exercise key: one FILE.qex only");
        path = item.Text;
    }
    if (!path)
        throw UsageError("exercise key: FILE.qex is needed");
    // Loaded before the passphrase is read, so a wrong path fails without a prompt.
    const ExerciseReadResult file = LoadExercise(*path);
    Exercise exercise;
    if (file.SealedKey.empty()) {
        // Made before exercises had keys: its conditions were never kept from anyone.
        err << "talvane-cli: " << Printable(*path)
            << " has no teacher's key, so anyone can print its conditions; to keep them from "
               "the students, make it again: exercise make --out NEW.qex --with "
            << Printable(*path) << '\n';
        exercise = *file.Value;
    } else {
        // The passphrase lives only in this block and is wiped as soon as the key has been opened;
        // the exercise outlives it.
        const TeacherPassphrase passphrase(passphraseFile, "Teacher's passphrase", false);
        exercise = OpenKey(file, *path, passphrase.text());
    }
    if (!exercise.Identity.empty())
        out << "identity " << IdentityCode(exercise.Identity) << '\n';
    // 0 marks an exercise without a group number, as groups count from 1.
    if (exercise.Sequence != 0)
        out << "group sequence " << exercise.Sequence << '\n';
    for (const ExercisePart& part : exercise.Parts) {
        out << Printable(part.Label) << '\n';
        // Starts afresh for each part, so a part without settings gets a line of its own below its
        // label, even when other parts have some.
        bool any = false;
        for (size_t d = 0; d < Drugs().size(); ++d) {
            if (part.DrugConc[d] != 0.0f) {
                out << "  " << Drugs()[d].DialogLabel << ' '
                    << FormatPlainFloat(part.DrugConc[d], '.') << " M\n";
                any = true;
            }
        }
        for (size_t i = 0; i < Ions().size(); ++i) {
            if (part.IonOut[i]) {
                out << "  external " << Ions()[i].Name << ' '
                    << FormatPlainFloat(*part.IonOut[i], '.') << " mM\n";
                any = true;
            }
        }
        if (!any)
            out << "  nothing changed (the normal bath, no drug)\n";
    }
    return 0;
}

}  // namespace

// Takes the first word and passes the same list on, so the chosen action continues with the word
// after it. Name must be empty for a match: "--make" is not "make".
int ExerciseCommand(ArgumentList& args, std::ostream& out, std::ostream& err) {
    if (args.done())
        throw UsageError("exercise: make or key is needed");
    ArgumentList::Item what = args.next();
    if (what.Name.empty() && what.Text == "make")
        return MakeExercise(args, out);
    if (what.Name.empty() && what.Text == "key")
        return ExerciseKey(args, out, err);
    // Quotes whichever of the two next() filled in; for "--x=1" that is "--x".
    throw UsageError("exercise: \"" + (what.Name.empty() ? what.Text : what.Name) +
                     "\" is not make or key");
}

}  // namespace talvane::cli
