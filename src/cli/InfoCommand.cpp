/*
 * Prints a text description of one data file: its header fields, a line per channel, a table of
 * the complete records, then the experimental conditions loaded for them. InfoCommand opens the
 * file as a RecordFile and reads the records one after another into a single reused buffer, so
 * that memory does not grow with their number. WriteConditions then goes over the same record
 * numbers, 1 to CompleteRecords. A file cut short is still described as far as it goes; the
 * shortfall is told last, on the error stream, and makes the exit status 1.
 */
#include <algorithm>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/RecordFile.h"
#include "core/analysis/RecordMeasurement.h"
#include "core/app/ConditionsFile.h"
#include "core/app/ConditionsText.h"
#include "core/model/Drugs.h"
#include "core/model/Ions.h"
#include "core/numbers/NumberFormat.h"

namespace talvane::cli {

namespace {

// Formats with %g or %f go through Number and those with %d through Integer, so that the value's
// type matches the conversion.
std::string Number(const char* format, double value) {
    return FormatNumbers(format, {value}, '.');
}
std::string Integer(const char* format, int value) {
    return FormatNumbers(format, {value}, '.');
}

// A text at or over the width comes back whole and pushes the rest of its line to the right: width
// 4 turns "ab" into "ab" and two blanks, and leaves "abcde" as it is.
std::string Padded(std::string text, size_t width) {
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

// The blanks go in front, so that numbers line up at their right end: "1.5" in width 9 gets six.
std::string RightAligned(std::string text, size_t width) {
    if (text.size() < width)
        text.insert(0, width - text.size(), ' ');
    return text;
}

// The conditions file's verdict, then, when it describes the records, a line per record.
void WriteConditions(std::ostream& out, const std::string& path, const RecordFile& file) {
    const ConditionsFileResult conditions =
        LoadConditionsFor(path, file.Header, file.CompleteRecords);
    // Only Loaded goes on past the switch. Missing and Ignored print their one line and return, so
    // the table below is not written from conditions that do not apply.
    switch (conditions.Outcome) {
        case ConditionsOutcome::Missing:
            out << "Conditions: not recorded (there is no " << Printable(conditions.Path) << ")\n";
            return;
        case ConditionsOutcome::Ignored:
            out << "Conditions: " << Printable(conditions.Message()) << '\n';
            return;
        case ConditionsOutcome::Loaded:
            break;
    }
    // The headings and the row widths below must change together: "  Amplitude (nA)" takes 16
    // characters and "  Duration (ms)" 15, the widths the values are aligned to.
    out << "Conditions: from " << Printable(conditions.Path) << '\n'
        << "Record  Stimulus  Amplitude (nA)  Duration (ms)";
    // The headings and the rows both follow the order of Ions(), which keeps a value under its
    // ion.
    for (const IonInfo& ion : Ions())
        out << RightAligned(std::string(ion.Name) + " (mM)", 9);
    out << "  Drugs (M)\n";
    for (int n = 1; n <= file.CompleteRecords; ++n) {
        out << Integer("%6d", n) << "  ";
        // An empty entry means that nothing is known of this record; it has to be ruled out before
        // *c is read.
        const std::optional<RecordConditions>& c = conditions.Conditions.Get(n);
        if (!c) {
            out << "not recorded\n";
            continue;
        }
        out << Padded(std::string(StimulusName(c->Stimulus)), 8)
            << RightAligned(FormatPlainFloat(c->StimAmplitude, '.'), 16)
            << RightAligned(FormatPlainFloat(c->StimDuration, '.'), 15);
        // OutField gives a pointer to the member holding this ion's concentration, so one loop
        // serves whatever ions the table lists. A hidden ion shows the word in place of its
        // number, in the same width.
        for (const IonInfo& ion : Ions()) {
            out << RightAligned(c->IonHidden(ion)
                                    ? std::string("hidden")
                                    : FormatPlainFloat((*c).*RecordConditions::OutField(ion), '.'),
                                9);
        }
        out << "  " << Printable(ConditionsDrugsText(*c, '.')) << '\n';
    }
}

}  // namespace

int InfoCommand(ArgumentList& args, std::ostream& out, std::ostream& err) {
    std::string path;
    while (!args.done())
        ArgumentList::takeFile(args.next(), path, "info");
    ArgumentList::requireFile(path, "info");

    RecordFile file(path);
    const TFileHeader& h = file.Header;
    // The header keeps the sampling interval in seconds: 0.00001 is shown as 0.01 ms.
    out << "File: " << Printable(path) << '\n'
        << "Version: " << Number("%.6g", h.Version) << '\n'
        << "Channels: " << Integer("%d", h.NumChannels) << '\n'
        << "Samples per record: " << Integer("%d", h.NumSamples) << " per channel\n"
        << "Records: " << Integer("%d", h.NumRecords)
        << (file.CountCorrected ? " (Number of records in file corrected.)" : "") << '\n'
        << "Sampling interval: " << Number("%.6g ms", h.SampleInterval * 1000.0) << '\n'
        << "Voltage range: " << Number("%.6g V", h.VoltageRange) << '\n'
        << "Identification: " << Printable(h.IdentLine) << '\n';
    for (int c = 0; c < h.NumChannels; ++c) {
        const TChannel& ch = file.Channel[c];
        out << "Channel " << Integer("%d", c) << ": " << Printable(ch.ChannelName) << ", "
            << Printable(ch.ChannelUnits) << ", gain " << Number("%.6g", ch.Gain) << ", zero level "
            << Integer("%d", ch.ZeroLevel) << ", sample offset " << Integer("%d", ch.SampleOffset)
            << '\n';
    }

    out << "Record  Status    Type  Annotation        Interval (ms)";
    for (int c = 0; c < h.NumChannels; ++c) {
        std::string units = Printable(file.Channel[c].ChannelUnits);
        out << "  Min (" << units << ")  Max (" << units << ")";
    }
    out << '\n';
    TRecordHeader record;
    std::vector<int16_t> samples;
    // Bounded by the complete records, not by the header's count. A failed read ends the table but
    // not the command: the conditions and the check for missing records still follow.
    for (int n = 1; n <= file.CompleteRecords; ++n) {
        if (!file.Read(n, record, samples))
            break;
        out << Integer("%6d", n) << "  " << Padded(Printable(record.Status), 8) << "  "
            << Padded(Printable(record.RecType), 4) << "  " << Padded(Printable(record.Ident), 16)
            << "  " << Number("%13.6g", record.SampleInterval * 1000.0);
        for (int c = 0; c < h.NumChannels; ++c) {
            // Absolute values, as export and measure give them.
            const std::vector<double> values =
                ChannelValues(samples, h.NumSamples, h.NumChannels, file.Channel[c]);
            // Without values both iterators are the end and must not be dereferenced, hence the
            // test before they are used; dashes then hold the two columns.
            const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
            if (values.empty())
                out << "  " << RightAligned("-", 9) << "  " << RightAligned("-", 9);
            else
                out << "  " << Number("%9.2f", *lo) << "  " << Number("%9.2f", *hi);
        }
        out << '\n';
    }
    WriteConditions(out, path, file);
    // With 10 records in the header and 7 complete ones this names records 8 to 10. The report on
    // the standard output has been written by then.
    if (file.CompleteRecords < h.NumRecords) {
        err << "talvane-cli: " << Printable(path) << ": "
            << FormatNumbers(
                   "records %d to %d lie past the end of the file (%.0f bytes)",
                   {file.CompleteRecords + 1, h.NumRecords, static_cast<double>(file.Length)}, '.')
            << '\n';
        return 1;
    }
    return 0;
}

}  // namespace talvane::cli
