/*
 * Opens a data file for the inspection commands, works out how many records it really holds, and
 * feeds those records to a measurement session. The constructor checks the file, loads the header
 * and channel table, and sets Length and CompleteRecords, on which RequireWhole relies.
 * ReadSessionRecords reads the chosen records once to check them and keeps only their
 * descriptions; the Reader it returns loads the values again on demand. That Reader shares the
 * RecordFile's handle, so it must not be called after the RecordFile is gone.
 */
#include "cli/RecordFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "cli/CliArguments.h"
#include "core/analysis/RecordMeasurement.h"
#include "core/app/Annotations.h"
#include "core/datafile/DataFile.h"
#include "core/numbers/NumberFormat.h"

namespace talvane::cli {

// The destructor does not run for an object whose constructor throws, so each failure after the
// open closes the handle itself.
RecordFile::RecordFile(const std::string& path) {
    Header.FileName = path;
    // Not blocking: a FIFO would wait for a writer for ever. Only a regular file is read.
    Header.FileHandle = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (Header.FileHandle < 0) {
        throw FileError("cannot open " + path + ": " + std::strerror(errno));
    }
    // Zeroed, so that when fstat fails both kinds below are false and the message says "no regular
    // file".
    struct stat status {};
    if (fstat(Header.FileHandle, &status) != 0 || !S_ISREG(status.st_mode)) {
        const bool fifo = S_ISFIFO(status.st_mode);
        const bool folder = S_ISDIR(status.st_mode);
        close(Header.FileHandle);
        Header.FileHandle = -1;
        throw FileError(path + ": not a data file: it is " +
                        (fifo     ? "a FIFO"
                         : folder ? "a folder"
                                  : "no regular file"));
    }
    HeaderReadResult result = LoadFileHeader(Header, Channel, '.');
    switch (result.Status) {
        case HeaderReadStatus::ReadFailed:
            close(Header.FileHandle);
            throw FileError(path + ": not a data file: its header block is shorter than 512 bytes");
        case HeaderReadStatus::Unsupported:
            close(Header.FileHandle);
            throw FileError(path + ": cannot be read: " + result.Problem);
        // The header is usable here, with a record count that was worked out; the flag lets a
        // command say so.
        case HeaderReadStatus::Corrected:
            CountCorrected = true;
            break;
        case HeaderReadStatus::Ok:
            break;
    }
    Length = FileLength(Header);
    // Whole records after the header, the division dropping a partial one: length 6000, header
    // 1024 and record size 2048 give 4976 / 2048, so 2. A size of 0 would divide by zero. The
    // clamp runs in 64 bits, before the cast to int, and turns the negative result of a file
    // shorter than its header into 0.
    int64_t whole = Header.RecordSize > 0 ? (Length - Header.HeaderSize) / Header.RecordSize : 0;
    CompleteRecords = static_cast<int>(std::clamp<int64_t>(whole, 0, Header.NumRecords));
}

RecordFile::~RecordFile() {
    if (Header.FileHandle >= 0)
        close(Header.FileHandle);
}

void RecordFile::RequireWhole(const std::vector<std::pair<int, int>>& ranges) const {
    for (auto [from, to] : ranges) {
        // The record named is the first one missing from this range: with 7 complete records, 5 to
        // 10 names 8, and 9 to 10 names 9.
        if (to > CompleteRecords) {
            throw FileError(
                Header.FileName + ": " +
                FormatNumbers("record %d lies past the end of the file (%.0f bytes)",
                              {std::max(from, CompleteRecords + 1), static_cast<double>(Length)},
                              '.'));
        }
    }
}

// The buffer is brought to full size before each load, so callers may pass an empty vector or
// reuse one from an earlier record.
bool RecordFile::Read(int n, TRecordHeader& record, std::vector<int16_t>& samples) {
    samples.resize(kSweepBufferSize);
    return LoadRecord(Header, record, n, samples, Channel);
}

}  // namespace talvane::cli

namespace talvane::cli {

SessionRecordsOfFile ReadSessionRecords(RecordFile& file, const std::string& path,
                                        const std::vector<std::pair<int, int>>& ranges,
                                        const RecordConditionsList& conditions) {
    SessionRecordsOfFile result;
    // The record number behind each position of the result. Ranges 3 to 4 and 8 to 8 give 3, 4, 8,
    // so the Reader's index 2 loads record 8. Records, Notes and this list must grow together.
    std::vector<int> numbers;
    TRecordHeader header;
    std::vector<int16_t> samples;
    // Checked for all ranges first, so that a file cut short is refused before any record is read.
    file.RequireWhole(ranges);
    for (auto [from, to] : ranges) {
        for (int n = from; n <= to; ++n) {
            if (n > file.CompleteRecords || !file.Read(n, header, samples)) {
                throw FileError(
                    path + ": " +
                    FormatNumbers("record %d lies past the end of the file (%.0f bytes)",
                                  {n, static_cast<double>(file.Length)}, '.'));
            }
            SessionRecord record;
            record.Values.RecordNum = n;
            // A record without a positive interval of its own takes the file's.
            record.Values.SampleInterval =
                header.SampleInterval > 0 ? header.SampleInterval : file.Header.SampleInterval;
            // Only the number of values is kept; the values themselves are dropped here and read
            // again by the Reader.
            record.Samples =
                static_cast<int>(ChannelValues(samples, file.Header.NumSamples,
                                               file.Header.NumChannels, file.Channel[0])
                                     .size());
            if (record.Samples == 0)
                throw FileError(path + ": " +
                                FormatNumbers("record %d cannot be measured", {n}, '.'));
            record.Conditions = conditions.Get(n);
            result.Records.push_back(std::move(record));
            result.Notes.push_back(ShownNote(header.Ident));
            numbers.push_back(n);
        }
    }
    // Held by shared_ptr so that the Reader can fill it although a lambda's captures are const,
    // and so that copies of the Reader use one buffer. Two calls must therefore not overlap.
    auto buffer = std::make_shared<std::vector<int16_t>>();
    result.Reader = [&file, numbers = std::move(numbers), buffer](size_t i,
                                                                  std::vector<double>& values) {
        TRecordHeader record;
        // An index past the list, a failed read and a record without values all come back as
        // false, not as an exception.
        if (i >= numbers.size() || !file.Read(numbers[i], record, *buffer))
            return false;
        values = ChannelValues(*buffer, file.Header.NumSamples, file.Header.NumChannels,
                               file.Channel[0]);
        return !values.empty();
    };
    return result;
}

}  // namespace talvane::cli
