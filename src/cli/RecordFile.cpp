#include "cli/RecordFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/CliArguments.h"
#include "core/datafile/DataFile.h"

namespace talvane::cli {

RecordFile::RecordFile(const std::string& path) {
    Header.FileName = path;
    Header.FileHandle = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (Header.FileHandle < 0) {
        throw FileError("cannot open " + path + ": " + std::strerror(errno));
    }
    HeaderReadResult result = LoadFileHeader(Header, Channel, '.');
    switch (result.Status) {
        case HeaderReadStatus::ReadFailed:
            close(Header.FileHandle);
            throw FileError(path + ": not a data file: its header block is shorter than 512 bytes");
        case HeaderReadStatus::Unsupported:
            close(Header.FileHandle);
            throw FileError(path + ": cannot be read: " + result.Problem);
        case HeaderReadStatus::Corrected:
            CountCorrected = true;
            break;
        case HeaderReadStatus::Ok:
            break;
    }
    Length = FileLength(Header);
    int64_t whole = Header.RecordSize > 0 ? (Length - Header.HeaderSize) / Header.RecordSize : 0;
    CompleteRecords = static_cast<int>(std::clamp<int64_t>(whole, 0, Header.NumRecords));
}

RecordFile::~RecordFile() {
    if (Header.FileHandle >= 0)
        close(Header.FileHandle);
}

bool RecordFile::Read(int n, TRecordHeader& record, std::vector<int16_t>& samples) {
    samples.resize(kSweepBufferSize);
    return LoadRecord(Header, record, n, samples, Channel);
}

double RecordFile::Value(const std::vector<int16_t>& samples, int i, int c) const {
    const TChannel& channel = Channel[c];
    int16_t v = samples[static_cast<size_t>(i) * Header.NumChannels + channel.SampleOffset];
    return (static_cast<double>(v) - channel.ZeroLevel) * channel.UnitsPerLevel;
}

}  // namespace talvane::cli
