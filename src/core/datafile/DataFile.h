#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/datafile/DataRecords.h"
#include "core/datafile/Record.h"

namespace talvane {

// The data file: a 512-byte header block of KEY=value lines, then per record a 512-byte
// record header and NumSamples x NumChannels little-endian 16-bit samples stored as
// value + kStoredSampleOffset. Record n (from 1) starts at 512 + (n - 1) x RecordSize.
//
// Every operation positions the file itself (pread/pwrite on header.FileHandle). None shows
// a message: each reports what happened and the caller tells the user.

// Largest record the program can hold: records must fit the sweep buffer.
inline constexpr int kMaxRecordSamples = kSweepBufferSize;

struct HeaderWriteResult {
    bool Written = false;  // all 512 bytes reached the file
    int LinesCut = 0;      // lines that did not fit the block whole (" Array Full ")
};

// Builds the header block from the header and channels[0 .. NumChannels-1] and writes it at
// byte 0. The header is not changed.
HeaderWriteResult SaveFileHeader(const TFileHeader& header, std::span<const TChannel> channels,
                                 char decimalSeparator);

// The most characters of identification text (FileHeader.IdentLine) that fit the header block
// of `header` and its channels whole, with room left for the largest record count.
int IdentLineRoom(const TFileHeader& header, std::span<const TChannel> channels,
                  char decimalSeparator);

enum class HeaderReadStatus {
    Ok,
    Corrected,    // no record count in the block: derived from the file's length
    ReadFailed,   // fewer than 512 bytes could be read; nothing decoded
    Unsupported,  // the block describes records the program cannot hold; nothing changed
};

struct HeaderReadResult {
    HeaderReadStatus Status = HeaderReadStatus::ReadFailed;
    std::string Problem;  // for Unsupported: what is wrong, in words for the user
};

// Reads and decodes the header block into the header and channels[0 .. NumChannels-1].
// Files declaring fewer than 1 or more than channels.size() channels, a record size that is
// not positive or exceeds kMaxRecordSamples, a negative record count or a channel sample
// offset outside the sample group are refused: header and channels stay unchanged.
HeaderReadResult LoadFileHeader(TFileHeader& header, std::span<TChannel> channels,
                                char decimalSeparator);

// Writes record n: its record header block and the first SamplesPerRecord samples, in their
// stored form (each + kStoredSampleOffset); the samples themselves are not changed. Returns
// false when any byte could not be written or `samples` holds fewer than SamplesPerRecord.
bool SaveRecord(TFileHeader& header, const TRecordHeader& recordHeader, int n,
                std::span<const int16_t> samples);

// Rewrites bytes 0..260 of record n's header block. Writes nothing for n outside
// 1..NumRecords (and returns true: nothing was asked).
bool SaveRecordHeader(TFileHeader& header, const TRecordHeader& recordHeader, int n);

// Reads record n: its header and its SamplesPerRecord samples. Nothing else changes. Empty
// when the record does not lie wholly inside the file, the header declares other than 1 to
// kMaxChannels channels, or the record holds more than `capacity` samples.
std::optional<Record> ReadRecord(const TFileHeader& header, int n,
                                 size_t capacity = kMaxRecordSamples);

// Each channel's UnitsPerLevel from the record's voltage range for it:
// range / (VoltsPerUnit x kAdcHalfRange), in the channel's units per ADC level.
void CalibrateChannels(const TRecordHeader& recordHeader, std::span<TChannel> channels);

// Reads record n into the record header and samples, and sets the channels' UnitsPerLevel
// from the record's voltage ranges. Returns false, leaving the record header and samples
// unchanged, when the record does not lie wholly inside the file or does not fit `samples`.
bool LoadRecord(TFileHeader& header, TRecordHeader& recordHeader, int n, std::span<int16_t> samples,
                std::span<TChannel> channels);

// The CRC-32 (Crc32) of the bytes of records 1..count, record headers and samples, as they
// lie in the open file. Empty when count is negative or those bytes are not all in the file.
std::optional<uint32_t> RecordsCrc32(const TFileHeader& header, int count);

// Length of the open file in bytes, or -1.
int64_t FileLength(const TFileHeader& header);

}  // namespace talvane
