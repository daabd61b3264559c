#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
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

    // "-" (or no --out) is the standard output; a file is checked before the work.
    const bool toFile = !outPath.empty() && outPath != "-";
    std::optional<ReplacingFile> target;
    if (toFile) {
        target.emplace(outPath);
        if (target->handle() < 0)
            throw FileError("cannot write " + outPath + ": " + target->error());
    }
    RecordFile file(path);
    const TFileHeader& h = file.Header;
    if (h.NumRecords < 1)
        throw FileError(path + ": the file holds no record");
    std::vector<std::pair<int, int>> ranges = {{1, h.NumRecords}};
    if (!recordList.empty())
        ranges = ParseRecordList(recordList, h.NumRecords);
    // Sized by the records the file really holds, not by what its header claims.
    file.RequireWhole(ranges);
    std::vector<int> records;
    for (auto [from, to] : ranges) {
        for (int n = from; n <= to; ++n)
            records.push_back(n);
    }

    // The CSV is written a block of rows at a time, in bounded memory whatever the file's
    // size; each block reads the records again. Every record is read once before anything is
    // written, so that a record that cannot be exported writes nothing.
    double intervalMs = 0;
    TRecordHeader record;
    std::vector<int16_t> samples;
    const auto readRecord = [&](int n) {
        if (!file.Read(n, record, samples)) {
            throw FileError(path + ": " +
                            FormatNumbers("record %d lies past the end of the file (%.0f bytes)",
                                          {n, static_cast<double>(file.Length)}, '.'));
        }
    };
    for (int n : records) {
        readRecord(n);
        if (n == records.front())
            intervalMs = record.SampleInterval * 1000.0;
        for (int c = 0; c < h.NumChannels; ++c) {
            if (ChannelValues(samples, h.NumSamples, h.NumChannels, file.Channel[c]).empty())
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
    const auto flush = [&] {
        if (target ? !target->WriteAll(csv)
                   : !out.write(csv.data(), static_cast<std::streamsize>(csv.size())))
            throw FileError(toFile ? "cannot write " + outPath + ": " + target->error()
                                   : std::string("cannot write to the standard output"));
        csv.clear();
    };
    flush();

    // About four million values per block: a few tens of MB, however many records.
    const size_t columns = records.size() * static_cast<size_t>(h.NumChannels);
    const int blockRows = static_cast<int>(std::clamp<size_t>(
        (size_t{1} << 22) / std::max<size_t>(columns, 1), 1, static_cast<size_t>(h.NumSamples)));
    std::vector<float> block;
    const int decimals = TimeDecimals(intervalMs);
    for (int first = 0; first < h.NumSamples; first += blockRows) {
        const int rows = std::min(blockRows, h.NumSamples - first);
        block.assign(static_cast<size_t>(rows) * columns, 0.0f);
        size_t column = 0;
        for (int n : records) {
            readRecord(n);
            // Absolute values, as the measurements: the zero level a user dragged on the
            // display when the file was saved does not move them.
            for (int c = 0; c < h.NumChannels; ++c, ++column) {
                const std::vector<double> values =
                    ChannelValues(samples, h.NumSamples, h.NumChannels, file.Channel[c]);
                for (int r = 0; r < rows; ++r) {
                    // The samples are single-precision values in the program: written as such.
                    block[static_cast<size_t>(r) * columns + column] =
                        static_cast<float>(values[static_cast<size_t>(first + r)]);
                }
            }
        }
        for (int r = 0; r < rows; ++r) {
            csv += FormatPlainFixed((first + r) * intervalMs, decimals);
            for (size_t c = 0; c < columns; ++c) {
                csv += ',';
                csv += FormatPlainFloat(block[static_cast<size_t>(r) * columns + c], '.');
            }
            csv += '\n';
            if (csv.size() > (size_t{1} << 20))
                flush();
        }
    }
    flush();
    if (target ? !target->Commit() : !out.flush())
        throw FileError(toFile ? "cannot write " + outPath + ": " + target->error()
                               : std::string("cannot write to the standard output"));
    return 0;
}

}  // namespace talvane::cli
