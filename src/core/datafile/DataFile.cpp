/*
 * Reads and writes a file that starts with one block of KEY=value text, followed by records of
 * equal size, each a binary header block and its 16-bit samples. LayoutOf and RecordStart turn the
 * sample counts in TFileHeader into sizes and offsets, and WriteAll and ReadUpTo move the bytes at
 * those offsets without using the descriptor's own position. The caller's header must therefore
 * hold an open descriptor and the right counts, which LoadFileHeader supplies for an existing
 * file, before records are touched. Loading decodes into copies and changes the caller's data only
 * on success.
 */
#include "core/datafile/DataFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/datafile/Crc32.h"
#include "core/datafile/HeaderCodec.h"
#include "core/numbers/NarrowToFloat.h"
#include "core/numbers/NumberFormat.h"

namespace talvane {

namespace {

// Held as a signed 64-bit number so that the size and offset arithmetic below is done in 64 bits.
constexpr int64_t kBlockSize = kHeaderBlockSize;
// Bytes 0..260 of a record header block carry its fields; the rest is zero.
constexpr int kRecordHeaderFieldBytes = 261;

// Writes every byte at the offset, resuming after partial writes; false on any error.
bool WriteAll(int fd, const uint8_t* data, size_t count, int64_t offset) {
    if (fd < 0 || offset < 0)
        return false;
    while (count > 0) {
        const ssize_t written = pwrite(fd, data, count, static_cast<off_t>(offset));
        // A signal arrived before anything was written, so the same bytes are tried again at the
        // same offset.
        if (written < 0 && errno == EINTR)
            continue;
        // Zero progress counts as a failure too; otherwise the loop could repeat forever.
        if (written <= 0)
            return false;
        data += written;
        count -= static_cast<size_t>(written);
        offset += written;
    }
    return true;
}

// Reads up to count bytes at the offset; returns how many arrived before the end of the file,
// or -1 on an error.
int64_t ReadUpTo(int fd, uint8_t* data, size_t count, int64_t offset) {
    if (fd < 0 || offset < 0)
        return -1;
    int64_t total = 0;
    while (count > 0) {
        const ssize_t got = pread(fd, data, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        // End of file is not an error here. The callers compare the returned total with the size
        // they asked for and so notice a block or record that is cut short.
        if (got == 0)
            break;
        data += got;
        count -= static_cast<size_t>(got);
        offset += got;
        total += got;
    }
    return total;
}

// numerator / denominator as a float; a zero denominator gives an infinity, or NaN for 0 / 0.
float DivideToFloat(double numerator, double denominator) {
    // C++ leaves division by zero undefined, so the result is chosen by hand. The sign follows
    // both operands, with -0.0 counted as negative: 5 / -0.0 gives minus infinity.
    if (denominator == 0.0) {
        if (numerator == 0.0 || std::isnan(numerator))
            return std::numeric_limits<float>::quiet_NaN();
        return (numerator > 0.0) == !std::signbit(denominator)
                   ? std::numeric_limits<float>::infinity()
                   : -std::numeric_limits<float>::infinity();
    }
    return NarrowToFloat(numerator / denominator);
}

// Stores the bit pattern with the least significant byte first, whatever the byte order of the
// machine: 1.0f has the bits 0x3F800000 and becomes 00 00 80 3F.
void PutFloat(uint8_t* at, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// The inverse of PutFloat. The bits are accepted as they are, so a damaged file can yield a NaN or
// an infinity here.
float GetFloat(const uint8_t* at) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(at[i]) << (8 * i);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The text in `width` bytes: cut to the width, or filled up with spaces.
void PutPaddedText(uint8_t* at, size_t width, std::string_view text) {
    // Text that is too long loses its end without notice, and no terminator is stored: "AB" in a
    // field of 4 becomes "AB" and two spaces.
    const size_t used = std::min(width, text.size());
    std::memcpy(at, text.data(), used);
    std::memset(at + used, ' ', width - used);
}

// The result has exactly `width` characters; padding spaces and zero bytes stay in it, so writing
// it back with PutPaddedText at the same width gives the same bytes.
std::string GetText(const uint8_t* at, size_t width) {
    return std::string(reinterpret_cast<const char*>(at), width);
}

// Sizes of one record of the file, from its sample counts.
struct RecordLayout {
    int64_t Samples = 0;   // all channels
    int32_t DataSize = 0;  // bytes
    int32_t RecordSize = 0;
};

// The layout of the header's records, when their sizes are representable and their samples
// fit an array of `capacity` samples.
std::optional<RecordLayout> LayoutOf(const TFileHeader& header, size_t capacity) {
    // Widened before multiplying so that the product cannot overflow. Two negative counts would
    // give a positive product, which is why each count is tested by itself before the product is
    // used.
    const int64_t samples = int64_t{header.NumSamples} * header.NumChannels;
    if (header.NumSamples < 0 || header.NumChannels < 0)
        return std::nullopt;
    if (static_cast<uint64_t>(samples) > capacity)
        return std::nullopt;
    const int64_t recordSize = 2 * samples + kBlockSize;
    // Record sizes are kept in 32-bit fields. DataSize is smaller than RecordSize, so this one
    // test covers both casts below.
    if (recordSize > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return RecordLayout{samples, static_cast<int32_t>(2 * samples),
                        static_cast<int32_t>(recordSize)};
}

// Records are numbered from 1, and the file header block comes before them. With a RecordSize of
// 2560, record 3 starts 2 x 2560 = 5120 bytes after that block. The number is not checked here;
// callers deal with n below 1 first.
int64_t RecordStart(const RecordLayout& layout, int n) {
    return kBlockSize + (int64_t{n} - 1) * layout.RecordSize;
}

// The record header block, fields at bytes 0..260, zero after them.
std::array<uint8_t, kHeaderBlockSize> EncodeRecordHeader(const TRecordHeader& recordHeader) {
    // The braces zero the whole block, which is what keeps the bytes after the last field at zero.
    std::array<uint8_t, kHeaderBlockSize> block{};
    uint8_t* at = block.data();
    PutPaddedText(at + 0, 8, recordHeader.Status);
    PutPaddedText(at + 8, 4, recordHeader.RecType);
    PutFloat(at + 12, recordHeader.Number);
    PutFloat(at + 16, recordHeader.ReservedFloat);
    // The file holds the interval in milliseconds and the program in seconds: 0.002 is stored as
    // 2. DecodeRecordHeader divides by the same 1000.
    PutFloat(at + 20, NarrowToFloat(double{recordHeader.SampleInterval} * 1000.0));
    PutFloat(at + 24, recordHeader.ChannelVoltageRange[0]);
    PutFloat(at + 28, recordHeader.ChannelVoltageRange[1]);
    at[32] = recordHeader.ReservedByte;
    // Both blocks are carried through unchanged. The fixed offsets leave 112 bytes for the first
    // (33 to 144) and 100 for the second (145 to 244); a longer array would run into the field
    // after it.
    std::memcpy(at + 33, recordHeader.ReservedBlockA.data(), recordHeader.ReservedBlockA.size());
    std::memcpy(at + 145, recordHeader.ReservedBlockB.data(), recordHeader.ReservedBlockB.size());
    PutPaddedText(at + 245, 16, recordHeader.Ident);
    return block;
}

// Mirrors EncodeRecordHeader offset by offset, so a change to one needs the same change in the
// other. At least kRecordHeaderFieldBytes bytes must be readable at `at`.
TRecordHeader DecodeRecordHeader(const uint8_t* at) {
    TRecordHeader recordHeader;
    recordHeader.Status = GetText(at + 0, 8);
    recordHeader.RecType = GetText(at + 8, 4);
    recordHeader.Number = GetFloat(at + 12);
    recordHeader.ReservedFloat = GetFloat(at + 16);
    recordHeader.SampleInterval = NarrowToFloat(double{GetFloat(at + 20)} / 1000.0);
    recordHeader.ChannelVoltageRange[0] = GetFloat(at + 24);
    recordHeader.ChannelVoltageRange[1] = GetFloat(at + 28);
    recordHeader.ReservedByte = at[32];
    std::memcpy(recordHeader.ReservedBlockA.data(), at + 33, recordHeader.ReservedBlockA.size());
    std::memcpy(recordHeader.ReservedBlockB.data(), at + 145, recordHeader.ReservedBlockB.size());
    recordHeader.Ident = GetText(at + 245, 16);
    return recordHeader;
}

// Channels count from 0, so prefix "YN" and channel 3 give "YN3=". The "=" is part of the key and
// keeps "YN1=" from matching the start of "YN10=".
std::string ChannelKey(std::string_view prefix, size_t channel) {
    return std::string(prefix) + FormatInteger(static_cast<long long>(channel)) + "=";
}

std::string CountOf(int64_t count, std::string_view singular, std::string_view plural) {
    return FormatInteger(count) + " " + std::string(count == 1 ? singular : plural);
}

// The number of channels the program can read from a file into `channels`.
int64_t ReadableChannels(std::span<const TChannel> channels) {
    return std::min<int64_t>(static_cast<int64_t>(channels.size()), kMaxChannels);
}

std::string ChannelLimitText(int64_t readable) {
    if (readable < 1)
        return "none can be read";
    if (readable == 1)
        return "only 1 can be read";
    if (readable == 2)
        return "only 1 or 2 can be read";
    return "only 1 to " + FormatInteger(readable) + " can be read";
}

// The header block of `header` and its channels; `linesCut` counts the lines that did not fit.
HeaderBlock EncodeFileHeader(const TFileHeader& header, std::span<const TChannel> channels,
                             char decimalSeparator, int& linesCut) {
    // Zero-filled, so the text is followed by zero bytes; IdentLineRoom finds the end of the text
    // by the first of them.
    HeaderBlock block{};
    const int size = kHeaderTextSize;
    linesCut = 0;
    // Each append reports whether its line went in whole. A cut line is only counted, and the
    // remaining keys are still tried.
    const auto count = [&linesCut](bool whole) { linesCut += whole ? 0 : 1; };

    // Sample bytes of one record in whole blocks: (NumSamples x NumChannels x 2) div 512.
    const int64_t dataBlocks = int64_t{header.NumSamples} * header.NumChannels / 256;

    count(AppendKeyFloat(block, size, "VER=", header.Version, decimalSeparator));
    count(AppendKeyInt(block, size, "NC=", header.NumChannels));
    count(AppendKeyInt(block, size, "NBA=", 1));
    // LoadFileHeader works out the samples of a record from this number, so both sides agree when
    // the samples fill whole blocks: 2 channels of 512 samples are 1024 samples, and 1024 / 256 =
    // 4 blocks.
    count(AppendKeyText(block, size, "NBD=", FormatInteger(dataBlocks)));
    count(AppendKeyFloat(block, size, "AD=", header.VoltageRange, decimalSeparator));
    count(AppendKeyInt(block, size, "NR=", header.NumRecords));
    count(AppendKeyFloat(block, size, "DT=", double{header.SampleInterval} * 1000.0,
                         decimalSeparator));
    count(AppendKeyInt(block, size, "NZ=", header.NZ));
    // A negative channel count is taken as none, and a count above the span's size stops at its
    // end, so the loop never reads past `channels`.
    const size_t channelCount =
        std::min(static_cast<size_t>(std::max(header.NumChannels, 0)), channels.size());
    for (size_t c = 0; c < channelCount; ++c) {
        const TChannel& channel = channels[c];
        count(AppendKeyInt(block, size, ChannelKey("YO", c), channel.SampleOffset));
        count(AppendKeyText(block, size, ChannelKey("YU", c), channel.ChannelUnits));
        count(AppendKeyText(block, size, ChannelKey("YN", c), channel.ChannelName));
        count(AppendKeyFloat(block, size, ChannelKey("YG", c),
                             double{channel.VoltsPerUnit} * 1000.0, decimalSeparator));
        count(AppendKeyFloat(block, size, ChannelKey("YAG", c), channel.Gain, decimalSeparator));
        count(AppendKeyInt(block, size, ChannelKey("YZ", c), channel.ZeroLevel));
        count(AppendKeyInt(block, size, ChannelKey("YR", c), channel.ZeroReference));
    }
    // Last, so that text typed by the user cannot hide a key written before it.
    count(AppendKeyText(block, size, "ID=", header.IdentLine));
    return block;
}

}  // namespace

// The block is written even when lines had to be cut, so Written alone does not mean that the
// header is complete; LinesCut has to be looked at as well.
HeaderWriteResult SaveFileHeader(const TFileHeader& header, std::span<const TChannel> channels,
                                 char decimalSeparator) {
    int linesCut = 0;
    const HeaderBlock block = EncodeFileHeader(header, channels, decimalSeparator, linesCut);
    HeaderWriteResult result;
    result.LinesCut = linesCut;
    result.Written = WriteAll(header.FileHandle, reinterpret_cast<const uint8_t*>(block.data()),
                              block.size(), 0);
    return result;
}

// Finds the room by a trial run: the header is encoded with an empty identification line, and the
// space left after its text is the answer. The caller's header is not changed.
int IdentLineRoom(const TFileHeader& header, std::span<const TChannel> channels,
                  char decimalSeparator) {
    TFileHeader widest = header;
    // The largest count has the most digits, ten, so an identification line that fits now still
    // fits when records are added later.
    widest.NumRecords = std::numeric_limits<int32_t>::max();
    widest.IdentLine.clear();
    int linesCut = 0;
    const HeaderBlock block = EncodeFileHeader(widest, channels, decimalSeparator, linesCut);
    // Something is already cut without any identification text, so there is no room to offer.
    if (linesCut > 0)
        return 0;
    const auto text = static_cast<int>(std::find(block.begin(), block.end(), '\0') - block.begin());
    // The identification text goes between "ID=" and the closing "\r\n", and the text must
    // end below the block's last usable byte.
    return std::max(0, kHeaderTextSize - 1 - text);
}

HeaderReadResult LoadFileHeader(TFileHeader& header, std::span<TChannel> channels,
                                char decimalSeparator) {
    HeaderReadResult result;
    HeaderBlock block{};
    const int64_t got =
        ReadUpTo(header.FileHandle, reinterpret_cast<uint8_t*>(block.data()), block.size(), 0);
    // A file shorter than the header block ends here as well, with the same status as a read
    // error.
    if (got != static_cast<int64_t>(block.size())) {
        result.Status = HeaderReadStatus::ReadFailed;
        return result;
    }
    // Every refusal below leaves through this helper, before the caller's header or channels have
    // been changed.
    const auto refuse = [&result](std::string problem) {
        result.Status = HeaderReadStatus::Unsupported;
        result.Problem = std::move(problem);
        return result;
    };
    const int size = kHeaderTextSize;
    const char sep = decimalSeparator;

    // Decoded into copies; header and channels change only once the whole block is accepted.
    TFileHeader h = header;
    // Starts from the caller's channels so that what the file does not supply, such as
    // UnitsPerLevel, keeps its earlier value when the copies are handed back.
    std::vector<TChannel> decoded(channels.begin(), channels.end());

    h.HeaderSize = kHeaderBlockSize;
    ReadKeyFloat(block, size, "VER=", h.Version, sep);
    ReadKeyInt(block, size, "NC=", h.NumChannels, sep);
    const int64_t readable = ReadableChannels(channels);
    // Has to come before the count is used as a divisor and as the bound for indexing `decoded`;
    // `readable` is never larger than the caller's span.
    if (h.NumChannels < 1 || h.NumChannels > readable) {
        return refuse("the file declares " + CountOf(h.NumChannels, "channel", "channels") + "; " +
                      ChannelLimitText(readable));
    }

    // The fallback is two blocks for each channel. With 2 channels that makes 4 blocks, and with
    // blocks of 512 bytes 4 x 512 / 2 = 1024 samples, or 512 for each channel.
    int32_t blocks = 2 * h.NumChannels;
    ReadKeyInt(block, size, "NBD=", blocks, sep);
    const int64_t recordSamples = int64_t{blocks} * kBlockSize / 2;
    if (blocks < 1) {
        return refuse("the file declares " + CountOf(blocks, "data block", "data blocks") +
                      " per record; at least 1 is needed");
    }
    // Compared in 64 bits, ahead of the casts to 32 bits below, so that an oversized block count
    // from the file is refused instead of being truncated.
    if (recordSamples > kMaxRecordSamples) {
        return refuse(FormatNumbers("the file's records hold %d samples; at most %d can be read",
                                    {recordSamples, kMaxRecordSamples}, sep));
    }
    h.DataSize = static_cast<int32_t>(recordSamples * 2);
    h.SamplesPerRecord = static_cast<int32_t>(recordSamples);
    h.NumSamples = h.SamplesPerRecord / h.NumChannels;
    if (h.NumSamples < 1) {
        return refuse(FormatNumbers(
            "the file's records hold %d samples, fewer than one for each of its %d channels",
            {recordSamples, h.NumChannels}, sep));
    }
    // "NBA=" is not read: record headers are always one block.
    h.RecordHeaderSize = kHeaderBlockSize;
    h.RecordSize = h.DataSize + h.RecordHeaderSize;

    ReadKeyFloat(block, size, "AD=", h.VoltageRange, sep);
    ReadKeyInt(block, size, "NR=", h.NumRecords, sep);
    if (h.NumRecords < 0) {
        return refuse("the file declares " + CountOf(h.NumRecords, "record", "records"));
    }
    bool corrected = false;
    // A count of zero is replaced by what the file's length allows, and an incomplete record at
    // the end is left out: with a RecordSize of 2560, 6000 bytes after the header block give 2
    // records. A failed FileLength returns -1, which falls under the block size and gives 0.
    // Corrected is reported only if a count was found.
    if (h.NumRecords == 0) {
        const int64_t length = FileLength(h);
        const int64_t count = length < kBlockSize ? 0 : (length - kBlockSize) / h.RecordSize;
        if (count > std::numeric_limits<int32_t>::max()) {
            return refuse(FormatNumbers("the file holds %d records; at most %d can be read",
                                        {count, std::numeric_limits<int32_t>::max()}, sep));
        }
        if (count > 0) {
            h.NumRecords = static_cast<int32_t>(count);
            corrected = true;
        }
    }

    // The key is looked up first because `milliseconds` starts at 0: without the test, a file that
    // lacks the key would set the interval to zero instead of leaving the caller's value.
    if (!FindKeyValue(block, size, "DT=").empty()) {
        float milliseconds = 0;
        ReadKeyFloat(block, size, "DT=", milliseconds, sep);
        h.SampleInterval = NarrowToFloat(double{milliseconds} / 1000.0);
    }
    ReadKeyInt(block, size, "NZ=", h.NZ, sep);

    // Chooses the default order of the channels within the samples. For version 6 and later, or
    // version 0, it is reversed: of 4 channels, channel 0 gets offset 3 and channel 3 gets offset
    // 0. Other versions count upwards. A "YO" key takes precedence over either.
    const bool newLayout = h.Version >= 6.0f || h.Version == 0.0f;
    for (size_t c = 0; c < static_cast<size_t>(h.NumChannels); ++c) {
        TChannel& channel = decoded[c];
        const int32_t lastOffset = h.NumChannels - 1;
        channel.SampleOffset =
            newLayout ? lastOffset - static_cast<int32_t>(c) : static_cast<int32_t>(c);
        ReadKeyInt(block, size, ChannelKey("YO", c), channel.SampleOffset, sep);
        // Refusing in the middle of the loop is harmless to the caller, since the channels handled
        // so far were changed only in `decoded`.
        if (channel.SampleOffset < 0 || channel.SampleOffset > lastOffset) {
            return refuse(
                FormatNumbers("channel %d has the sample offset %d; it must lie between 0 and %d",
                              {static_cast<int64_t>(c), channel.SampleOffset, lastOffset}, sep));
        }

        channel.ChannelUnits = "??";
        ReadKeyText(block, size, ChannelKey("YU", c), channel.ChannelUnits);
        // A value that begins with a zero byte is treated as not filled in. An empty value is kept
        // empty.
        if (!channel.ChannelUnits.empty() && channel.ChannelUnits.front() == '\0')
            channel.ChannelUnits = "??";

        channel.ChannelName = "ADC" + FormatInteger(static_cast<long long>(c));
        ReadKeyText(block, size, ChannelKey("YN", c), channel.ChannelName);
        if (!channel.ChannelName.empty() && channel.ChannelName.front() == '\0')
            channel.ChannelName = "??";

        // As with the sample interval, the key must be present before the earlier value is
        // replaced.
        const std::string voltsKey = ChannelKey("YG", c);
        if (!FindKeyValue(block, size, voltsKey).empty()) {
            float millivolts = 0;
            ReadKeyFloat(block, size, voltsKey, millivolts, sep);
            channel.VoltsPerUnit = NarrowToFloat(double{millivolts} / 1000.0);
        }

        channel.Gain = 1.0f;
        ReadKeyFloat(block, size, ChannelKey("YAG", c), channel.Gain, sep);
        // A stored gain of zero is read as a gain of 1.
        if (channel.Gain == 0.0f)
            channel.Gain = 1.0f;

        ReadKeyInt(block, size, ChannelKey("YZ", c), channel.ZeroLevel, sep);
        ReadKeyInt(block, size, ChannelKey("YR", c), channel.ZeroReference, sep);
    }
    ReadKeyText(block, size, "ID=", h.IdentLine);

    // From here on nothing can be refused. The copy `h` began as the caller's header, so the
    // descriptor comes back with it, and channels beyond NumChannels stay as they were.
    header = std::move(h);
    std::copy_n(decoded.begin(), header.NumChannels, channels.begin());
    result.Status = corrected ? HeaderReadStatus::Corrected : HeaderReadStatus::Ok;
    return result;
}

bool SaveRecord(TFileHeader& header, const TRecordHeader& recordHeader, int n,
                std::span<const int16_t> samples) {
    // `samples` must hold at least NumSamples x NumChannels values; any beyond that are ignored.
    // The record number has no upper bound here, so a record can be added at the end, but
    // NumRecords is left for the caller to raise.
    const std::optional<RecordLayout> layout = LayoutOf(header, samples.size());
    if (!layout || n < 1 || header.FileHandle < 0)
        return false;
    // These fields are set before the write and keep their new values even if it fails.
    header.RecordNum = n;
    header.DataSize = layout->DataSize;
    header.RecordSize = layout->RecordSize;

    std::vector<uint8_t> bytes(static_cast<size_t>(layout->RecordSize));
    const std::array<uint8_t, kHeaderBlockSize> headerBlock = EncodeRecordHeader(recordHeader);
    std::copy(headerBlock.begin(), headerBlock.end(), bytes.begin());
    uint8_t* at = bytes.data() + kBlockSize;
    for (int64_t i = 0; i < layout->Samples; ++i) {
        // The offset is added in unsigned 16-bit arithmetic, where wrapping round is well defined.
        // ReadRecord subtracts the same offset, so every sample value survives the round trip. The
        // low byte is stored first.
        const uint16_t stored = static_cast<uint16_t>(
            static_cast<uint16_t>(samples[static_cast<size_t>(i)]) + kStoredSampleOffset);
        *at++ = static_cast<uint8_t>(stored);
        *at++ = static_cast<uint8_t>(stored >> 8);
    }
    return WriteAll(header.FileHandle, bytes.data(), bytes.size(), RecordStart(*layout, n));
}

bool SaveRecordHeader(TFileHeader& header, const TRecordHeader& recordHeader, int n) {
    // A record outside 1 to NumRecords is skipped and still reported as success, so true does not
    // prove that anything was written.
    if (n < 1 || n > header.NumRecords)
        return true;
    // No sample array is involved, so the capacity is unlimited and only the signs and the 32-bit
    // record size are checked.
    const std::optional<RecordLayout> layout = LayoutOf(header, std::numeric_limits<size_t>::max());
    if (!layout || header.FileHandle < 0)
        return false;
    header.RecordNum = n;
    header.DataSize = layout->DataSize;
    header.RecordSize = layout->RecordSize;

    const std::array<uint8_t, kHeaderBlockSize> block = EncodeRecordHeader(recordHeader);
    // Only the field bytes are written; the rest of the block and the record's samples stay as
    // they are in the file.
    return WriteAll(header.FileHandle, block.data(), kRecordHeaderFieldBytes,
                    RecordStart(*layout, n));
}

std::optional<Record> ReadRecord(const TFileHeader& header, int n, size_t capacity) {
    // `capacity` is the number of samples the caller can take. Checking it first means that no
    // buffer is allocated for a record that would be turned down.
    const std::optional<RecordLayout> layout = LayoutOf(header, capacity);
    if (!layout || n < 1 || header.FileHandle < 0)
        return std::nullopt;
    // LayoutOf lets a count of zero through and has no upper limit for channels, while the loop
    // below uses the count to index the voltage ranges.
    if (header.NumChannels < 1 || header.NumChannels > kMaxChannels)
        return std::nullopt;

    std::vector<uint8_t> bytes(static_cast<size_t>(layout->RecordSize));
    const int64_t got =
        ReadUpTo(header.FileHandle, bytes.data(), bytes.size(), RecordStart(*layout, n));
    // A record that is only partly in the file is not returned at all.
    if (got != static_cast<int64_t>(bytes.size()))
        return std::nullopt;

    Record record;
    record.Header = DecodeRecordHeader(bytes.data());
    // Version 0 counts as older here, although LoadFileHeader gives it the newer default channel
    // order.
    if (header.Version < 6.0f) {
        // Older files keep one range for all channels.
        for (int c = 0; c < header.NumChannels; ++c)
            record.Header.ChannelVoltageRange[c] = record.Header.ChannelVoltageRange[0];
    }
    record.Samples.resize(static_cast<size_t>(layout->Samples));
    const uint8_t* at = bytes.data() + kBlockSize;
    for (int16_t& sample : record.Samples) {
        const uint16_t stored = static_cast<uint16_t>(at[0] | (at[1] << 8));
        // Undoes the offset with the same wrapping 16-bit arithmetic that SaveRecord uses.
        sample = static_cast<int16_t>(static_cast<uint16_t>(stored - kStoredSampleOffset));
        at += 2;
    }
    return record;
}

// Works out how many units one sample level stands for. With a range of 5 and 0.5 volts per unit,
// the range spans 10 units, which are divided over kAdcHalfRange levels. A zero VoltsPerUnit gives
// an infinity or a NaN through DivideToFloat. Gain takes no part.
void CalibrateChannels(const TRecordHeader& recordHeader, std::span<TChannel> channels) {
    for (size_t c = 0; c < channels.size() && c < recordHeader.ChannelVoltageRange.size(); ++c) {
        TChannel& channel = channels[c];
        channel.UnitsPerLevel = DivideToFloat(recordHeader.ChannelVoltageRange[c],
                                              double{channel.VoltsPerUnit} * kAdcHalfRange);
    }
}

bool LoadRecord(TFileHeader& header, TRecordHeader& recordHeader, int n, std::span<int16_t> samples,
                std::span<TChannel> channels) {
    // Also guarantees that `channels.first` below stays within the span. A count below 1 passes
    // this test but is turned down by ReadRecord.
    if (header.NumChannels > ReadableChannels(channels))
        return false;
    // The caller's arguments are written only after the whole record has been read. The size of
    // `samples` is passed as the capacity, so the copy below always fits.
    std::optional<Record> record = ReadRecord(header, n, samples.size());
    if (!record)
        return false;
    recordHeader = std::move(record->Header);
    CalibrateChannels(recordHeader, channels.first(static_cast<size_t>(header.NumChannels)));
    std::copy(record->Samples.begin(), record->Samples.end(), samples.begin());
    header.RecordNum = n;
    // The same sizes that SaveRecord sets: 1024 samples give a DataSize of 2048, and RecordSize
    // adds the header block.
    header.DataSize = static_cast<int32_t>(2 * record->Samples.size());
    header.RecordSize = header.DataSize + static_cast<int32_t>(kBlockSize);
    return true;
}

// Covers the first `count` records, their header blocks included, but not the file header block,
// so rewriting that block leaves the result unchanged. The count is not compared with NumRecords;
// if the file ends too early there is no result. A count of 0 gives 0.
std::optional<uint32_t> RecordsCrc32(const TFileHeader& header, int count) {
    const std::optional<RecordLayout> layout = LayoutOf(header, std::numeric_limits<size_t>::max());
    if (!layout || count < 0 || header.FileHandle < 0)
        return std::nullopt;
    const int64_t total = int64_t{count} * layout->RecordSize;
    // At most 1 MiB is held in memory at a time, and less if the records are smaller in total.
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min<int64_t>(total, 1 << 20)));
    uint32_t crc = 0;
    for (int64_t done = 0; done < total;) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(total - done, chunk.size()));
        if (ReadUpTo(header.FileHandle, chunk.data(), want, kBlockSize + done) !=
            static_cast<int64_t>(want)) {
            return std::nullopt;
        }
        // The running value carries over from one piece to the next, so the result does not depend
        // on the chunk size: 2.5 MiB are read as 1, 1 and 0.5 MiB.
        crc = Crc32(std::span<const uint8_t>(chunk.data(), want), crc);
        done += static_cast<int64_t>(want);
    }
    return crc;
}

// Asks the system for the size at the moment of the call. A missing descriptor and a failed query
// both give -1, so callers must test for a negative length.
int64_t FileLength(const TFileHeader& header) {
    if (header.FileHandle < 0)
        return -1;
    struct stat status {};
    if (fstat(header.FileHandle, &status) != 0)
        return -1;
    return static_cast<int64_t>(status.st_size);
}

}  // namespace talvane
