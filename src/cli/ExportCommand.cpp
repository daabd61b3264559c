#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/RecordFile.h"
#include "core/analysis/RecordMeasurement.h"
#include "core/datafile/ReplacingFile.h"
#include "core/numbers/NumberFormat.h"

namespace talvane::cli {

namespace {

// Decimals that resolve one sampling interval in ms (0.01 ms: 2).
int TimeDecimals(double intervalMs) {
    if (!(intervalMs > 0) || !std::isfinite(intervalMs))
        return 6;
    int decimals = static_cast<int>(std::ceil(-std::log10(intervalMs) - 1e-6));
    return decimals < 0 ? 0 : (decimals > 9 ? 9 : decimals);
}

// "_mV" for the column names of a channel in mV: the units' letters and digits, nothing when
// they have none ("??", the units of a file that names none).
std::string UnitsSuffix(const std::string& units) {
    std::string suffix;
    for (unsigned char c : units) {
        if (std::isalnum(c) != 0 && c < 128)
            suffix += static_cast<char>(c);
    }
    return suffix.empty() ? suffix : "_" + suffix;
}

}  // namespace

int ExportCommand(ArgumentList& args, std::ostream& out, std::ostream&) {
    std::string path, recordList, outPath;
    while (!args.done()) {
        ArgumentList::Item item = args.next();
        if (item.Name == "--records") {
            recordList = args.valueOf(item);
        } else if (item.Name == "--out") {
            outPath = args.fileNameOf(item);
        } else {
            ArgumentList::takeFile(item, path, "export");
        }
    }
    ArgumentList::requireFile(path, "export");

    RecordFile file(path);
    const TFileHeader& h = file.Header;
    if (h.NumRecords < 1)
        throw FileError(path + ": the file holds no record");
    std::vector<std::pair<int, int>> ranges = {{1, h.NumRecords}};
    if (!recordList.empty())
        ranges = ParseRecordList(recordList, h.NumRecords);
    file.RequireWhole(ranges);
    std::vector<int> records;
    for (auto [from, to] : ranges) {
        for (int n = from; n <= to; ++n)
            records.push_back(n);
    }

    // Every record is read before anything is written.
    std::vector<std::vector<double>> columns;
    double intervalMs = 0;
    TRecordHeader record;
    std::vector<int16_t> samples;
    for (int n : records) {
        if (!file.Read(n, record, samples)) {
            throw FileError(path + ": " +
                            FormatNumbers("record %d lies past the end of the file (%.0f bytes)",
                                          {n, static_cast<double>(file.Length)}, '.'));
        }
        if (columns.empty())
            intervalMs = record.SampleInterval * 1000.0;
        // Absolute values, as the measurements: the zero level a user dragged on the display
        // when the file was saved does not move them.
        for (int c = 0; c < h.NumChannels; ++c) {
            columns.push_back(ChannelValues(samples, h.NumSamples, h.NumChannels, file.Channel[c]));
            if (columns.back().empty())
                throw FileError(path + ": " +
                                FormatNumbers("record %d cannot be exported", {n}, '.'));
        }
    }

    std::string csv = "time_ms";
    for (int n : records) {
        for (int c = 0; c < h.NumChannels; ++c) {
            csv += FormatNumbers(h.NumChannels == 1 ? ",record_%d" : ",record_%d_channel_%d",
                                 {n, c}, '.');
            csv += UnitsSuffix(file.Channel[c].ChannelUnits);
        }
    }
    csv += '\n';
    const int decimals = TimeDecimals(intervalMs);
    for (int i = 0; i < h.NumSamples; ++i) {
        csv += FormatPlainFixed(i * intervalMs, decimals);
        for (const std::vector<double>& column : columns) {
            csv += ',';
            // The samples are single-precision values in the program: written as such.
            csv += FormatPlainFloat(static_cast<float>(column[i]), '.');
        }
        csv += '\n';
    }

    if (outPath.empty() || outPath == "-") {
        out << csv;
        if (!out.flush())
            throw FileError("cannot write to the standard output");
        return 0;
    }
    ReplacingFile target(outPath);
    if (!target.WriteAll(csv) || !target.Commit())
        throw FileError("cannot write " + outPath + ": " + target.error());
    return 0;
}

}  // namespace talvane::cli
