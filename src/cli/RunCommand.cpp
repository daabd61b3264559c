#include <signal.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cli/Cli.h"
#include "cli/ConditionOptions.h"
#include "core/app/ConditionsFile.h"
#include "core/app/ExerciseFile.h"
#include "core/app/Experiment.h"
#include "core/app/ExperimentFile.h"
#include "core/app/NullSweepView.h"
#include "core/app/SweepController.h"
#include "core/controls/EntryFields.h"
#include "core/datafile/DataFile.h"
#include "core/model/Drugs.h"
#include "core/model/Ions.h"
#include "core/model/RandomDeviates.h"
#include "core/model/SweepComputation.h"
#include "core/numbers/NumberFormat.h"
#include "core/numbers/NumberParse.h"

namespace talvane::cli {

namespace {

constexpr char kSeparator = '.';

struct RunOptions {
    std::string Out;
    long long Sweeps = 1;
    std::string Duration = "12";  // ms, as typed into "Simulation Time"
    StimulusMode Stimulus = StimulusMode::None;
    std::string Amplitude = "2";  // nA
    std::string Pulse = "2";      // ms
    std::vector<DrugOption> Drugs;
    std::vector<IonOption> Ions;
    std::optional<Exercise> OpenedExercise;  // --exercise FILE
    std::optional<std::string> Comment;
    std::optional<std::string> Note;
    std::optional<uint32_t> Seed;  // --seed N: the group's random sequence
};

std::string CheckedText(const std::string& text, std::string_view what) {
    for (unsigned char c : text) {
        if (c < 32 || c > 126) {
            throw UsageError(std::string(what) +
                             ": only printable ASCII characters can be stored in the file");
        }
    }
    return text;
}

RunOptions ParseRunOptions(ArgumentList& args) {
    RunOptions options;
    bool haveOut = false;
    while (!args.done()) {
        ArgumentList::Item item = args.next();
        const std::string& name = item.Name;
        if (name.empty())
            throw UsageError("run: unexpected argument \"" + item.Text + "\"");
        if (name == "--out") {
            options.Out = args.valueOf(item);
            if (options.Out == "-") {
                throw UsageError(
                    "run: --out needs a file name: the experiment's conditions are written "
                    "beside it");
            }
            haveOut = !options.Out.empty();
        } else if (name == "--sweeps") {
            options.Sweeps = ParseInteger(args.valueOf(item), "--sweeps");
            if (options.Sweeps < 1)
                throw UsageError("--sweeps: at least 1 sweep is needed");
        } else if (name == "--duration") {
            options.Duration = args.valueOf(item);
            double ms = ParseNumber(options.Duration, "--duration");
            if (ms > kMaxDisplayDuration * 1000.0 + 1e-9) {
                throw UsageError(FormatNumbers("--duration: a record holds at most %g ms",
                                               {kMaxSweepSeconds * 1000.0}, kSeparator));
            }
        } else if (name == "--stimulus") {
            std::string mode = args.valueOf(item);
            if (mode == "none") {
                options.Stimulus = StimulusMode::None;
            } else if (mode == "nerve") {
                options.Stimulus = StimulusMode::Nerve;
            } else if (mode == "muscle") {
                options.Stimulus = StimulusMode::Muscle;
            } else {
                throw UsageError("--stimulus: \"" + mode + "\" is not none, nerve or muscle");
            }
        } else if (name == "--amplitude" || name == "--pulse") {
            std::string text = args.valueOf(item);
            double value = ParseNumber(text, name);
            if (value < -1e29 || value > 1e29)
                throw UsageError(name + ": beyond +-1e29");
            const float given = static_cast<float>(value);
            if (name == "--pulse" && (given < kMinStimulusPulse || given > kMaxStimulusPulse)) {
                throw UsageError(FormatNumbers("--pulse: a pulse lasts from %.5g to %.5g ms",
                                               {kMinStimulusPulse, kMaxStimulusPulse}, kSeparator));
            }
            if (name == "--amplitude" &&
                (given < kMinStimulusAmplitude || given > kMaxStimulusAmplitude)) {
                throw UsageError(
                    FormatNumbers("--amplitude: a muscle stimulus is from %.5g to %.5g nA",
                                  {kMinStimulusAmplitude, kMaxStimulusAmplitude}, kSeparator));
            }
            (name == "--amplitude" ? options.Amplitude : options.Pulse) = text;
        } else if (name == "--drug") {
            options.Drugs.push_back(ParseDrugOption(args.valueOf(item), "--drug"));
        } else if (name == "--ion") {
            options.Ions.push_back(ParseIonOption(args.valueOf(item), "--ion"));
        } else if (name == "--exercise") {
            if (options.OpenedExercise)
                throw UsageError("run: one --exercise only (exercise make --with combines them)");
            ExerciseReadResult read = LoadExerciseFile(args.valueOf(item));
            if (!read.Value)
                throw FileError(Printable(read.Problem));
            options.OpenedExercise = std::move(read.Value);
        } else if (name == "--seed") {
            const long long seed = ParseInteger(args.valueOf(item), "--seed");
            if (seed < 0 || seed > kMaxSequence)
                throw UsageError(
                    "--seed: a sequence number from 0 to 999999 (0: the designed one)");
            options.Seed = static_cast<uint32_t>(seed);
        } else if (name == "--comment") {
            options.Comment = CheckedText(args.valueOf(item), "--comment");
        } else if (name == "--note") {
            options.Note = CheckedText(args.valueOf(item), "--note");
        } else {
            throw UsageError("run: unknown option " + name);
        }
    }
    if (!haveOut)
        throw UsageError("run: --out FILE is needed");
    return options;
}

// An entry field of the window without the widget: reading its value parses the text as it
// stands, writing the value rewrites the text.
class EntryField {
  public:
    ValidatedValue Value{kSeparator};
    std::string Text;

    float Read() { return Value.ReadText(Text); }
    void Write(float value) {
        Value.SetValue(value);
        Text = Value.UpdateText();
    }
};

// The window's controls as the sweep reads them.
class FieldInputs : public SweepInputs {
  public:
    FieldInputs() {
        SetUpDisplayDuration(Duration.Value);
        SetUpStimulusAmplitude(Amplitude.Value);
        SetUpStimulusPulse(Pulse.Value);
        Duration.Text = " 12 ms";
        Amplitude.Text = " 2 nA";
        Pulse.Text = " 2 ms";
    }
    StimulusMode stimulusMode() const override { return Mode; }
    float displayDuration() override { return Duration.Read(); }
    void setDisplayDuration(float seconds) override { Duration.Write(seconds); }
    float stimulusAmplitude() override { return Amplitude.Read(); }
    float stimulusDuration() override { return Pulse.Read(); }

    EntryField Duration, Amplitude, Pulse;
    StimulusMode Mode = StimulusMode::None;
};

// The window without a display: it keeps the texts of the two annotation fields, whose
// change handler copies the experiment's identification line into the file header.
class HeadlessView : public NullSweepView {
  public:
    explicit HeadlessView(Experiment& experiment) : m_experiment(experiment) {}

    std::string RecordAnnotation() override { return m_recordText; }
    void SetRecordAnnotation(const std::string& note) override { TypeRecordText(note); }
    void ShowIdentLine(const std::string& text) override { m_identText = text; }
    void ExperimentReset(bool created) override {
        if (!created)
            throw FileError("cannot create the work file in the temporary folder");
    }

    // Text typed into (or set in) the "Comments" field and the record field.
    void TypeIdentLine(const std::string& text) {
        if (text == m_identText)
            return;
        m_identText = text;
        IdentLineChanged();
    }
    void TypeRecordText(const std::string& text) {
        if (text == m_recordText)
            return;
        m_recordText = text;
        IdentLineChanged();
    }

  private:
    void IdentLineChanged() { m_experiment.SetIdentLine(m_identText); }

    Experiment& m_experiment;
    std::string m_identText;         // "Comments" starts empty
    std::string m_recordText = " ";  // the record field starts with one blank
};

// An interrupt (Ctrl+C) or a request to terminate that arrived while the run worked.
struct Interrupted {
    int Signal;
};

// While it lives, SIGINT and SIGTERM wait instead of ending the process at once, so that the
// run can remove its work file first; Check() between steps ends the run when one came.
// A signal the process ignores (started under nohup) stays ignored.
class TerminationHeld {
  public:
    TerminationHeld() {
        sigemptyset(&m_held);
        for (int signal : {SIGINT, SIGTERM}) {
            struct sigaction current {};
            if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
                sigaddset(&m_held, signal);
        }
        pthread_sigmask(SIG_BLOCK, &m_held, &m_previous);
    }
    ~TerminationHeld() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    TerminationHeld(const TerminationHeld&) = delete;
    TerminationHeld& operator=(const TerminationHeld&) = delete;

    void Check() const {
        sigset_t pending;
        sigpending(&pending);
        for (int signal : {SIGINT, SIGTERM}) {
            if (sigismember(&m_held, signal) == 1 && sigismember(&pending, signal) == 1) {
                const timespec now{};
                sigtimedwait(&m_held, nullptr, &now);
                throw Interrupted{signal};
            }
        }
    }

  private:
    sigset_t m_held{};
    sigset_t m_previous{};
};

// Ticks until the state machine is idle again.
void RunUntilIdle(SweepController& controller, const TerminationHeld& held) {
    // Generous: a sweep takes SamplesPerRecord / 50 ticks and five more.
    for (int ticks = 0; ticks < 1000; ++ticks) {
        held.Check();
        controller.Tick();
        if (controller.idle())
            return;
    }
    throw FileError("the sweep did not complete");
}

int RunExperiment(const RunOptions& options, const TerminationHeld& held, std::ostream& out,
                  std::ostream& err) {
    StreamPrompter prompter(err);
    Experiment experiment(prompter, kSeparator);
    FieldInputs inputs;
    HeadlessView view(experiment);
    SweepController controller(experiment, view, view, inputs);

    controller.StartUp();
    RunUntilIdle(controller, held);

    // Type the duration, then New Experiment.
    inputs.Duration.Text = options.Duration;
    controller.NewExperiment();
    RunUntilIdle(controller, held);

    // Open Exercise, as the window's: a new experiment with the exercise applied. Its
    // group's sequence, when it has one, is started unless --seed names another.
    if (options.OpenedExercise) {
        controller.StartExercise(*options.OpenedExercise);
        RunUntilIdle(controller, held);
    }
    // File > New Experiment with Sequence Number.
    if (options.Seed) {
        if (options.OpenedExercise)
            experiment.StartSequence(*options.Seed);
        else
            controller.NewExperiment(*options.Seed);
        RunUntilIdle(controller, held);
    }

    // The drug dialog, once per drug (on top of an exercise's); the ion dialog, whose fields
    // of the ions an exercise fixes cannot be changed.
    for (const DrugOption& drug : options.Drugs) {
        ValidatedValue concentration(kSeparator);
        SetUpDrugConcentration(concentration);
        const size_t index = static_cast<size_t>(drug.Drug - Drugs().data());
        concentration.SetValue(experiment.StudentDrug(index));
        concentration.ReadText(drug.Text);
        experiment.SetStudentDrug(index, concentration.Value());
    }
    if (!options.Ions.empty()) {
        IonConcentrations ions = IonConcentrationsOf(experiment.Model);
        for (const IonOption& ion : options.Ions) {
            const size_t row = static_cast<size_t>(ion.Ion - Ions().data());
            if (experiment.Exercise.IonFixed(row)) {
                throw UsageError("--ion " + std::string(ion.Ion->Name) +
                                 ": the exercise fixes this ion");
            }
            ions.Out[row] =
                static_cast<float>(ParseFloatField(ion.Text, ions.Out[row], kSeparator));
        }
        experiment.SetIons(ions);
    }

    // The stimulus and the annotations.
    inputs.Mode = options.Stimulus;
    inputs.Amplitude.Text = options.Amplitude;
    inputs.Pulse.Text = options.Pulse;
    if (options.Comment) {
        // A comment the header block cannot hold whole would be dropped from the file.
        const int room = IdentLineRoom(experiment.FileHeader, experiment.Channel, kSeparator);
        if (std::ssize(*options.Comment) > room) {
            throw UsageError(FormatNumbers(
                "--comment: the file holds a comment of at most %d characters; this one has %d",
                {room, std::ssize(*options.Comment)}, kSeparator));
        }
        view.TypeIdentLine(*options.Comment);
    }
    if (options.Note)
        view.TypeRecordText(*options.Note);
    RunUntilIdle(controller, held);

    for (long long sweep = 1; sweep <= options.Sweeps; ++sweep) {
        int before = experiment.FileHeader.NumRecords;
        controller.RequestSweep();
        RunUntilIdle(controller, held);
        if (experiment.FileHeader.NumRecords != before + 1) {
            throw FileError(
                FormatNumbers("sweep %d was not stored; nothing saved", {sweep}, kSeparator));
        }
    }
    RunUntilIdle(controller, held);

    const int warningsBefore = prompter.warnings();
    if (!SaveExperimentAs(experiment, options.Out)) {
        throw FileError("cannot write " + options.Out);
    }
    const TFileHeader& header = experiment.FileHeader;
    out << FormatNumbers(header.NumRecords == 1 ? "talvane-cli: %d record of %d samples"
                                                : "talvane-cli: %d records of %d samples",
                         {header.NumRecords, header.NumSamples}, kSeparator)
        << " written to " << Printable(options.Out);
    const std::string conditions = ConditionsPathFor(options.Out);
    std::error_code error;
    if (prompter.warnings() == warningsBefore &&
        std::filesystem::is_regular_file(conditions, error)) {
        out << ", their conditions to " << Printable(conditions);
    }
    out << '\n';
    return 0;
}

}  // namespace

int RunCommand(ArgumentList& args, std::ostream& out, std::ostream& err) {
    RunOptions options = ParseRunOptions(args);
    int signal = 0;
    {
        const TerminationHeld held;
        try {
            return RunExperiment(options, held, out, err);
        } catch (const Interrupted& interrupted) {
            signal = interrupted.Signal;  // the work file went with the experiment
        }
    }
    // Ends the process as the signal would have, now that nothing is left behind.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigaction(signal, &standard, nullptr);
    raise(signal);
    return 128 + signal;
}

}  // namespace talvane::cli
