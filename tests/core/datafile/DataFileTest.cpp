/*
 * Checks how an experiment file is written and read on a real descriptor: a 512-byte text block of
 * KEY=value lines, then equal-sized records, each a 512-byte binary header followed by 16-bit
 * samples. Tests either save through the data file functions and compare raw bytes, or place bytes
 * with Reopen and look at what loading fills in. The fixture owns the descriptor, and a test
 * copies it into the header's FileHandle before any call. Record sizes follow from NumSamples and
 * NumChannels, so these must be right before a record is saved or loaded.
 */
#include "core/datafile/DataFile.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace talvane {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using namespace std::string_view_literals;

// Takes the length from the view, so zero bytes inside a text are kept.
std::vector<uint8_t> BytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// A header block file image: the text, zero bytes up to 512, then `extra` bytes of records.
std::vector<uint8_t> HeaderImage(std::string_view text, size_t extra = 0) {
    std::vector<uint8_t> bytes = BytesOf(text);
    // The record bytes stay zero, which is enough where only the length of the file matters to the
    // reader.
    bytes.resize(kHeaderBlockSize + extra, 0);
    return bytes;
}

// Gives the least significant byte first whatever the host's byte order, because the bytes are
// taken by shifting. 3.0f has the bits 0x40400000 and becomes 00 00 40 40.
std::array<uint8_t, 4> FloatBytes(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
            static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
}

// The work file header of a new experiment: one channel of 1024 samples at 10 us.
TFileHeader NewWorkFileHeader(int fd) {
    TFileHeader header;
    header.FileName = "work.qel";
    header.FileHandle = fd;
    // The sizes below belong together: 1024 samples of 2 bytes are 2048 bytes of data, and with
    // the record's own 512-byte header that makes 2560.
    header.NumSamples = 1024;
    header.NumChannels = 1;
    header.SamplesPerRecord = 1024;
    header.DataSize = 2048;
    header.RecordHeaderSize = 512;
    header.RecordSize = 2560;
    header.HeaderSize = 512;
    header.SampleInterval = 1e-5f;
    header.VoltageRange = 0.15f;
    header.IdentLine = "Rat diaphragm, 2 mM Ca";
    header.Version = 7.0f;
    return header;
}

ChannelTable NewChannels() {
    ChannelTable channels{};
    channels[0].ChannelUnits = "mV";
    channels[0].ChannelName = "Vm";
    channels[0].VoltsPerUnit = 0.001f;
    channels[0].Gain = 1.0f;
    // The second channel is filled as well, so that a test can raise NumChannels to 2 without
    // further set-up.
    channels[1] = channels[0];
    return channels;
}

TRecordHeader SweepRecordHeader() {
    TRecordHeader record;
    record.Status = "ACCEPTED";
    record.RecType = "TEST";
    record.Number = 3;
    record.ReservedFloat = -2.5f;
    record.SampleInterval = 1e-5f;
    record.ChannelVoltageRange = {0.15f, 0.3f};
    record.ReservedByte = 0x5A;
    // One reserved block rises from 1 and the other falls from 200, so swapped blocks or a shift
    // by one byte show up in a comparison.
    for (size_t i = 0; i < record.ReservedBlockA.size(); ++i)
        record.ReservedBlockA[i] = static_cast<uint8_t>(i + 1);
    for (size_t i = 0; i < record.ReservedBlockB.size(); ++i)
        record.ReservedBlockB[i] = static_cast<uint8_t>(200 - i);
    // Shorter than the 16 bytes stored for it, so the padding with spaces is exercised too.
    record.Ident = "ABC";
    return record;
}

// Gives each test its own folder and one open descriptor to data.qel. Open and Reopen close the
// former descriptor, so a header that already holds a copy in FileHandle must be given the new
// m_fd afterwards.
class DataFileTest : public ::testing::Test {
  protected:
    void SetUp() override { Open(O_RDWR | O_CREAT); }
    void TearDown() override { Close(); }

    void Open(int flags) {
        Close();
        m_fd = open(Path().c_str(), flags, 0644);
        // A failed ASSERT leaves only this method. After SetUp the framework then skips the test
        // body, but a body that calls Open or Reopen itself runs on with m_fd at -1.
        ASSERT_GE(m_fd, 0);
    }
    void Close() {
        if (m_fd >= 0)
            close(m_fd);
        // The reset lets Close run twice without closing a descriptor number that something else
        // has since been given.
        m_fd = -1;
    }
    // Replaces the file with the bytes and opens it again.
    void Reopen(const std::vector<uint8_t>& bytes) {
        Close();
        WriteBytes(Path(), bytes);
        // Opened without O_TRUNC: the bytes just written must stay, and so must their length, from
        // which a missing record count is worked out.
        Open(O_RDWR);
    }
    std::string Path() const { return m_dir.file("data.qel"); }
    std::vector<uint8_t> Bytes() const { return ReadBytes(Path()); }

    TempDir m_dir;
    int m_fd = -1;
};

// ---- The header block ----

constexpr std::string_view kNewWorkFileText =
    "VER=7\r\nNC=1\r\nNBA=1\r\nNBD=4\r\nAD=0.150000005960464\r\nNR=0\r\n"
    "DT=0.00999999974737875\r\nNZ=0\r\nYO0=0\r\nYU0=mV\r\nYN0=Vm\r\nYG0=1.00000004749745\r\n"
    "YAG0=1\r\nYZ0=0\r\nYR0=0\r\nID=Rat diaphragm, 2 mM Ca\r\n";

// The block stores derived units: DT is the sample interval in milliseconds (1e-5 s gives 0.01)
// and YG0 is volts per unit times 1000. The long digits are the single-precision values written to
// 15 significant digits. NBD=4 is 2048 bytes of data in blocks of 512.
TEST_F(DataFileTest, NewWorkFileHeaderIsByteExact) {
    const TFileHeader header = NewWorkFileHeader(m_fd);
    const ChannelTable channels = NewChannels();
    const HeaderWriteResult result = SaveFileHeader(header, channels, '.');
    EXPECT_TRUE(result.Written);
    EXPECT_EQ(result.LinesCut, 0);
    EXPECT_EQ(Bytes(), HeaderImage(kNewWorkFileText));
}

TEST_F(DataFileTest, HeaderWithCommaSeparatorReadsBackWithEither) {
    TFileHeader header = NewWorkFileHeader(m_fd);
    header.NumRecords = 2;
    ChannelTable channels = NewChannels();
    ASSERT_TRUE(SaveFileHeader(header, channels, ',').Written);

    std::string text(kNewWorkFileText);
    for (std::string_view real : {"0.150000005960464", "0.00999999974737875", "1.00000004749745"}) {
        std::string comma(real);
        // Each of the three texts has a single digit before its decimal point, so the point is at
        // index 1. VER=7 has no fraction and needs no change.
        comma[1] = ',';
        text.replace(text.find(real), real.size(), comma);
    }
    text.replace(text.find("NR=0"), 4, "NR=2");
    EXPECT_EQ(Bytes(), HeaderImage(text));

    // The file holds commas, yet it must load with either separator, so that a file can be opened
    // under another number format than the one it was written with.
    for (char separator : {',', '.'}) {
        TFileHeader loaded;
        loaded.FileHandle = m_fd;
        ChannelTable read{};
        ASSERT_EQ(LoadFileHeader(loaded, read, separator).Status, HeaderReadStatus::Ok);
        EXPECT_EQ(loaded.VoltageRange, 0.15f);
        EXPECT_EQ(loaded.SampleInterval, 1e-5f);
        EXPECT_EQ(loaded.NumRecords, 2);
        EXPECT_EQ(read[0].VoltsPerUnit, 0.001f);
    }
}

TEST_F(DataFileTest, HeaderRoundTripOfTwoChannels) {
    TFileHeader header = NewWorkFileHeader(m_fd);
    // DataSize and RecordSize keep their one-channel values of 2048 and 2560. That 256 samples per
    // channel are read back below shows that the writer works out the block count from the sample
    // and channel counts, not from these older sizes.
    header.NumSamples = 256;
    header.NumChannels = 2;
    header.NumRecords = 5;
    header.NZ = -3;
    header.Version = 6.5f;
    header.SampleInterval = 2.5e-4f;
    header.VoltageRange = 10.0f;
    ChannelTable channels = NewChannels();
    // Swapped on purpose: channel 0 takes the second sample of each pair and channel 1 the first.
    channels[0].SampleOffset = 1;
    channels[1].SampleOffset = 0;
    channels[1].ChannelUnits = "nA";
    channels[1].ChannelName = "Im";
    channels[1].VoltsPerUnit = 0.02f;
    channels[1].Gain = 5.0f;
    channels[1].ZeroLevel = -12;
    channels[1].ZeroReference = 7;
    const TFileHeader before = header;
    ASSERT_TRUE(SaveFileHeader(header, channels, '.').Written);

    // Writing leaves the header as it was.
    EXPECT_EQ(header.NumRecords, before.NumRecords);
    EXPECT_EQ(header.RecordSize, before.RecordSize);

    // Starts with nothing but the handle, so the values compared below can come only from the file
    // or from sizes derived from it.
    TFileHeader loaded;
    loaded.FileHandle = m_fd;
    ChannelTable read{};
    ASSERT_EQ(LoadFileHeader(loaded, read, '.').Status, HeaderReadStatus::Ok);
    EXPECT_EQ(loaded.Version, 6.5f);
    EXPECT_EQ(loaded.NumChannels, 2);
    EXPECT_EQ(loaded.NumSamples, 256);
    // 256 samples in 2 channels are 512 per record, which take 1024 bytes; the record header
    // brings that to 1536.
    EXPECT_EQ(loaded.SamplesPerRecord, 512);
    EXPECT_EQ(loaded.DataSize, 1024);
    EXPECT_EQ(loaded.RecordSize, 1536);
    EXPECT_EQ(loaded.RecordHeaderSize, 512);
    EXPECT_EQ(loaded.HeaderSize, 512);
    EXPECT_EQ(loaded.NumRecords, 5);
    EXPECT_EQ(loaded.NZ, -3);
    EXPECT_EQ(loaded.SampleInterval, 2.5e-4f);
    EXPECT_EQ(loaded.VoltageRange, 10.0f);
    EXPECT_EQ(loaded.IdentLine, header.IdentLine);
    for (size_t c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(read[c].SampleOffset, channels[c].SampleOffset);
        EXPECT_EQ(read[c].ChannelUnits, channels[c].ChannelUnits);
        EXPECT_EQ(read[c].ChannelName, channels[c].ChannelName);
        EXPECT_EQ(read[c].VoltsPerUnit, channels[c].VoltsPerUnit);
        EXPECT_EQ(read[c].Gain, channels[c].Gain);
        EXPECT_EQ(read[c].ZeroLevel, channels[c].ZeroLevel);
        EXPECT_EQ(read[c].ZeroReference, channels[c].ZeroReference);
    }
}

// 600 characters cannot fit in a block of 512 bytes. The value is dropped whole, leaving "ID=" and
// its line end, instead of being shortened to what would fit. Written is still true, so a caller
// learns of the loss from LinesCut alone.
TEST_F(DataFileTest, LongIdentLineIsCutAndTheBlockStillWritten) {
    TFileHeader header = NewWorkFileHeader(m_fd);
    header.IdentLine = std::string(600, 'i');
    const HeaderWriteResult result = SaveFileHeader(header, NewChannels(), '.');
    EXPECT_TRUE(result.Written);
    EXPECT_EQ(result.LinesCut, 1);

    std::string text(kNewWorkFileText);
    text.replace(text.find("ID="), std::string_view::npos, "ID=\r\n");
    EXPECT_EQ(Bytes(), HeaderImage(text));
}

// The room the box and the command line allow is exactly what the block holds whole, even
// once the record count has ten digits.
TEST_F(DataFileTest, AnIdentLineOfTheRoomGivenFitsWholeAndOneMoreDoesNot) {
    TFileHeader header = NewWorkFileHeader(m_fd);
    const ChannelTable channels = NewChannels();
    // Asked while the record count is still 0, a single digit. The count then grows to ten digits,
    // so the room returned must already have set aside the nine extra bytes.
    const int room = IdentLineRoom(header, channels, '.');
    header.NumRecords = 2147483647;
    for (const auto& [length, fits] : {std::pair{room, true}, std::pair{room + 1, false}}) {
        header.IdentLine = std::string(static_cast<size_t>(length), 'c');
        EXPECT_EQ(SaveFileHeader(header, channels, '.').LinesCut, fits ? 0 : 1) << length;
        // This header starts with another identification text, so a match below can come only from
        // the block just read.
        TFileHeader read = NewWorkFileHeader(m_fd);
        ChannelTable readChannels = NewChannels();
        ASSERT_NE(LoadFileHeader(read, readChannels, '.').Status, HeaderReadStatus::ReadFailed);
        EXPECT_EQ(read.IdentLine == header.IdentLine, fits) << length;
    }
}

// ---- Reading the header block ----

TEST_F(DataFileTest, MissingKeysTakeTheirDefaultsOrKeepTheFields) {
    Reopen(HeaderImage("VER=7\r\nNC=2\r\nNR=1\r\nYU1=\r\nYAG0=0\r\n"));
    TFileHeader header;
    header.FileHandle = m_fd;
    header.VoltageRange = 0.25f;
    header.SampleInterval = 2e-5f;
    header.IdentLine = "kept";
    header.NZ = 9;
    ChannelTable channels = NewChannels();
    channels[0].ChannelUnits = "V";
    channels[1].VoltsPerUnit = 0.5f;
    channels[1].Gain = 3.0f;
    channels[1].ZeroLevel = 4;

    ASSERT_EQ(LoadFileHeader(header, channels, '.').Status, HeaderReadStatus::Ok);
    // No "NBD=": two blocks per channel.
    EXPECT_EQ(header.NumSamples, 512);
    // Two channels take 4 blocks of 256 samples, 1024 in all; their 2048 bytes plus 512 of record
    // header make 2560.
    EXPECT_EQ(header.SamplesPerRecord, 1024);
    EXPECT_EQ(header.RecordSize, 2560);
    EXPECT_EQ(header.VoltageRange, 0.25f);
    EXPECT_EQ(header.SampleInterval, 2e-5f);
    EXPECT_EQ(header.NZ, 9);
    EXPECT_EQ(header.IdentLine, "kept");
    EXPECT_EQ(channels[0].ChannelUnits, "??");
    EXPECT_EQ(channels[1].ChannelUnits, "??");
    EXPECT_EQ(channels[0].ChannelName, "ADC0");
    EXPECT_EQ(channels[1].ChannelName, "ADC1");
    EXPECT_EQ(channels[0].Gain, 1.0f);
    EXPECT_EQ(channels[1].Gain, 1.0f);
    EXPECT_EQ(channels[1].VoltsPerUnit, 0.5f);
    EXPECT_EQ(channels[1].ZeroLevel, 4);
}

TEST_F(DataFileTest, OneChannelWithoutDataBlocksHas512Samples) {
    Reopen(HeaderImage("VER=7\r\nNC=1\r\nNR=1\r\n"));
    TFileHeader header;
    header.FileHandle = m_fd;
    ChannelTable channels{};
    ASSERT_EQ(LoadFileHeader(header, channels, '.').Status, HeaderReadStatus::Ok);
    // One channel takes 2 blocks of 256 samples: 1024 bytes of data, or 1536 with the record
    // header.
    EXPECT_EQ(header.NumSamples, 512);
    EXPECT_EQ(header.DataSize, 1024);
    EXPECT_EQ(header.RecordSize, 1536);
}

TEST_F(DataFileTest, TextsOfZeroBytesReadAsUnknown) {
    // "YN0=" last: its value is the zero bytes up to the end of the text area.
    Reopen(HeaderImage("NC=1\r\nNR=1\r\nYU0=\0\r\nYN0="sv));
    TFileHeader header;
    header.FileHandle = m_fd;
    ChannelTable channels = NewChannels();
    ASSERT_EQ(LoadFileHeader(header, channels, '.').Status, HeaderReadStatus::Ok);
    EXPECT_EQ(channels[0].ChannelUnits, "??");
    EXPECT_EQ(channels[0].ChannelName, "??");
}

struct OffsetCase {
    const char* text;
    int32_t offset0;
    int32_t offset1;
};

// DataFileTest is already a test class, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second test base.
class DataFileOffsetTest : public DataFileTest, public ::testing::WithParamInterface<OffsetCase> {};

// Below version 6 the channels default to offsets 0 and 1, from version 6 on to 1 and 0, and a
// block without a version counts as a new one. In the last case the file's own YO0 and YO1
// override the version 5 default.
TEST_P(DataFileOffsetTest, DefaultSampleOffsetsFollowTheVersion) {
    Reopen(HeaderImage(GetParam().text));
    TFileHeader header;
    header.FileHandle = m_fd;
    ChannelTable channels{};
    ASSERT_EQ(LoadFileHeader(header, channels, '.').Status, HeaderReadStatus::Ok);
    EXPECT_EQ(channels[0].SampleOffset, GetParam().offset0);
    EXPECT_EQ(channels[1].SampleOffset, GetParam().offset1);
}

INSTANTIATE_TEST_SUITE_P(Versions, DataFileOffsetTest,
                         ::testing::Values(OffsetCase{"VER=5\r\nNC=2\r\nNR=1\r\n", 0, 1},
                                           OffsetCase{"VER=7\r\nNC=2\r\nNR=1\r\n", 1, 0},
                                           OffsetCase{"VER=6\r\nNC=2\r\nNR=1\r\n", 1, 0},
                                           OffsetCase{"NC=2\r\nNR=1\r\n", 1, 0},
                                           OffsetCase{"VER=5\r\nNC=2\r\nYO0=1\r\nYO1=0\r\n", 1,
                                                      0}));

struct CountCase {
    const char* name;
    const char* text;
    size_t extraBytes;  // after the header block
    HeaderReadStatus status;
    int32_t records;
};

class DataFileRecordCountTest : public DataFileTest,
                                public ::testing::WithParamInterface<CountCase> {};

// The count is the number of whole records after the header block: 3 * 2560 + 100 bytes give 3,
// and the 100 left over are ignored. Corrected is reported when the derived count is above zero; a
// file with no whole record is plain Ok. A non-zero count is believed even when the file is
// shorter, as with NR=5 over a single record.
TEST_P(DataFileRecordCountTest, ZeroCountIsDerivedFromTheLength) {
    const CountCase& c = GetParam();
    Reopen(HeaderImage(c.text, c.extraBytes));
    TFileHeader header;
    header.FileHandle = m_fd;
    ChannelTable channels{};
    const HeaderReadResult result = LoadFileHeader(header, channels, '.');
    EXPECT_EQ(result.Status, c.status);
    EXPECT_EQ(result.Problem, "");
    EXPECT_EQ(header.NumRecords, c.records);
}

// One channel of 1024 samples: records of 2560 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataFileRecordCountTest,
    ::testing::Values(
        CountCase{"ThreeRecordsAndSome", "NC=1\r\nNBD=4\r\nNR=0\r\n", 3 * 2560 + 100,
                  HeaderReadStatus::Corrected, 3},
        CountCase{"NoCountKey", "NC=1\r\nNBD=4\r\n", 2 * 2560, HeaderReadStatus::Corrected, 2},
        CountCase{"LessThanOneRecord", "NC=1\r\nNBD=4\r\nNR=0\r\n", 100, HeaderReadStatus::Ok, 0},
        CountCase{"HeaderOnly", "NC=1\r\nNBD=4\r\nNR=0\r\n", 0, HeaderReadStatus::Ok, 0},
        CountCase{"NonZeroCountIsKept", "NC=1\r\nNBD=4\r\nNR=5\r\n", 2560, HeaderReadStatus::Ok,
                  5}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

TEST_F(DataFileTest, ShortHeaderBlockIsNotDecoded) {
    // BytesOf adds no padding, so the file has 19 bytes, far short of a block. Although its lines
    // are readable, none is applied: the 9 set below must survive.
    Reopen(BytesOf("VER=7\r\nNC=1\r\nNR=4\r\n"));
    TFileHeader header;
    header.FileHandle = m_fd;
    header.NumRecords = 9;
    ChannelTable channels = NewChannels();
    const HeaderReadResult result = LoadFileHeader(header, channels, '.');
    EXPECT_EQ(result.Status, HeaderReadStatus::ReadFailed);
    EXPECT_EQ(header.NumRecords, 9);
    EXPECT_EQ(header.HeaderSize, 0);

    // An invalid descriptor ends in the same status as a short block.
    header.FileHandle = -1;
    EXPECT_EQ(LoadFileHeader(header, channels, '.').Status, HeaderReadStatus::ReadFailed);
}

struct HostileCase {
    const char* name;
    const char* text;
    const char* problem;
};

class DataFileHostileHeaderTest : public DataFileTest,
                                  public ::testing::WithParamInterface<HostileCase> {};

// A refusal must leave the caller's header and channel table untouched, so the whole block has to
// be checked before anything is stored. In ThreeChannels, VER=8 and ID=x are readable, yet Version
// stays 7 and the identification line stays "before".
TEST_P(DataFileHostileHeaderTest, IsRefusedAndChangesNothing) {
    // Bytes for three records follow the block, so the refusal rests on what the text declares and
    // not on a file that is too short.
    Reopen(HeaderImage(GetParam().text, 3 * 2560));
    TFileHeader header = NewWorkFileHeader(m_fd);
    header.NumRecords = 77;
    header.IdentLine = "before";
    ChannelTable channels = NewChannels();
    channels[0].ChannelName = "before";
    channels[0].SampleOffset = 0;
    channels[1].SampleOffset = 0;

    const HeaderReadResult result = LoadFileHeader(header, channels, '.');
    EXPECT_EQ(result.Status, HeaderReadStatus::Unsupported);
    EXPECT_EQ(result.Problem, GetParam().problem);
    EXPECT_EQ(header.NumRecords, 77);
    EXPECT_EQ(header.NumChannels, 1);
    EXPECT_EQ(header.NumSamples, 1024);
    EXPECT_EQ(header.RecordSize, 2560);
    EXPECT_EQ(header.Version, 7.0f);
    EXPECT_EQ(header.IdentLine, "before");
    EXPECT_EQ(channels[0].ChannelName, "before");
    EXPECT_EQ(channels[0].SampleOffset, 0);
    EXPECT_EQ(channels[1].SampleOffset, 0);
}

// A block of 512 bytes holds 256 samples, so 65 blocks are 16640, just above the limit of 16384.
// 2147483647 blocks give 549755813632, which needs 64-bit arithmetic: in 32 bits the product would
// wrap and could slip under the limit. A sample offset must be below the number of channels, so
// one channel allows 0 alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataFileHostileHeaderTest,
    ::testing::Values(
        HostileCase{"ThreeChannels", "VER=8\r\nNC=3\r\nID=x\r\n",
                    "the file declares 3 channels; only 1 or 2 can be read"},
        HostileCase{"NoChannel", "NC=0\r\n",
                    "the file declares 0 channels; only 1 or 2 can be read"},
        HostileCase{"NegativeChannels", "NC=-1\r\n",
                    "the file declares -1 channels; only 1 or 2 can be read"},
        HostileCase{"MostChannels", "NC=2147483647\r\n",
                    "the file declares 2147483647 channels; only 1 or 2 can be read"},
        HostileCase{"NoDataBlock", "NC=1\r\nNBD=0\r\n",
                    "the file declares 0 data blocks per record; at least 1 is needed"},
        HostileCase{"NegativeDataBlocks", "NC=1\r\nNBD=-2147483647\r\n",
                    "the file declares -2147483647 data blocks per record; at least 1 is "
                    "needed"},
        HostileCase{"RecordBeyondTheBuffer", "NC=1\r\nNBD=65\r\n",
                    "the file's records hold 16640 samples; at most 16384 can be read"},
        HostileCase{"MostDataBlocks", "NC=2\r\nNBD=2147483647\r\n",
                    "the file's records hold 549755813632 samples; at most 16384 can be read"},
        HostileCase{"NegativeRecords", "NC=1\r\nNBD=4\r\nNR=-1\r\n",
                    "the file declares -1 records"},
        HostileCase{"OffsetPastTheGroup", "NC=1\r\nNBD=4\r\nYO0=1\r\n",
                    "channel 0 has the sample offset 1; it must lie between 0 and 0"},
        HostileCase{"NegativeOffset", "NC=2\r\nNBD=4\r\nYO0=0\r\nYO1=-1\r\n",
                    "channel 1 has the sample offset -1; it must lie between 0 and 1"},
        HostileCase{"HugeOffset", "VER=5\r\nNC=2\r\nNBD=4\r\nYO1=2147483647\r\n",
                    "channel 1 has the sample offset 2147483647; it must lie between 0 and 1"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST_F(DataFileTest, ChannelTableOfOneRefusesTwoChannels) {
    Reopen(HeaderImage("NC=2\r\n"));
    TFileHeader header;
    header.FileHandle = m_fd;
    // The limit in the message follows the size of the table passed in; two channels would
    // otherwise be written past its end.
    std::array<TChannel, 1> channels{};
    const HeaderReadResult result = LoadFileHeader(header, channels, '.');
    EXPECT_EQ(result.Status, HeaderReadStatus::Unsupported);
    EXPECT_EQ(result.Problem, "the file declares 2 channels; only 1 can be read");
}

TEST_F(DataFileTest, LargestRecordIsAccepted) {
    Reopen(HeaderImage("NC=2\r\nNBD=64\r\nNR=1\r\n"));
    TFileHeader header;
    header.FileHandle = m_fd;
    ChannelTable channels{};
    ASSERT_EQ(LoadFileHeader(header, channels, '.').Status, HeaderReadStatus::Ok);
    // 64 blocks of 256 samples are exactly 16384, so the limit itself is still allowed.
    EXPECT_EQ(header.SamplesPerRecord, kMaxRecordSamples);
    EXPECT_EQ(header.NumSamples, kMaxRecordSamples / 2);
}

TEST_F(DataFileTest, ExtremeNumbersInTheBlockAreRead) {
    // Integers beyond 32 bits read as 1; reals beyond the float range become infinities.
    Reopen(HeaderImage(
        "VER=1e300\r\nNC=99999999999999999999\r\nNBD=4\r\nNR=1\r\nAD=-1e300\r\nDT=1e300\r\n"
        "YG0=1e300\r\nYAG0=1e-300\r\nYZ0=-99999999999\r\n"));
    TFileHeader header;
    header.FileHandle = m_fd;
    ChannelTable channels{};
    ASSERT_EQ(LoadFileHeader(header, channels, '.').Status, HeaderReadStatus::Ok);
    // The fallback of 1 is a valid channel count, so the block is accepted. The zero level of
    // -99999999999 also reads as 1; its sign is lost.
    EXPECT_EQ(header.NumChannels, 1);
    EXPECT_EQ(header.Version, INFINITY);
    EXPECT_EQ(header.VoltageRange, -INFINITY);
    EXPECT_EQ(header.SampleInterval, INFINITY);
    EXPECT_EQ(channels[0].VoltsPerUnit, INFINITY);
    EXPECT_EQ(channels[0].Gain, 1.0f);  // underflows to 0, which reads as 1
    EXPECT_EQ(channels[0].ZeroLevel, 1);
}

// ---- Records ----

TEST_F(DataFileTest, RecordLayoutIsByteExact) {
    TFileHeader header = NewWorkFileHeader(m_fd);
    // DataSize and RecordSize still describe 1024 samples. SaveRecord must work them out again, as
    // 512 and 1024, and store them in the header.
    header.NumSamples = 256;
    ASSERT_TRUE(SaveFileHeader(header, NewChannels(), '.').Written);
    std::vector<int16_t> samples(256, 0);
    samples[0] = -2048;
    samples[1] = -1;
    samples[2] = 0;
    samples[3] = 2047;
    samples[4] = 32767;  // wraps around in 16 bits
    samples[5] = -32768;
    const TRecordHeader record = SweepRecordHeader();
    ASSERT_TRUE(SaveRecord(header, record, 1, samples));
    EXPECT_EQ(header.RecordNum, 1);
    EXPECT_EQ(header.DataSize, 512);
    EXPECT_EQ(header.RecordSize, 1024);

    // The caller's samples are left as they were.
    EXPECT_EQ(std::vector<int16_t>(samples.begin(), samples.begin() + 7),
              (std::vector<int16_t>{-2048, -1, 0, 2047, 32767, -32768, 0}));

    std::vector<uint8_t> expected(1024, 0);
    std::memcpy(expected.data(), "ACCEPTEDTEST", 12);
    // Places a real at its byte offset. The record header is packed without gaps, so the offsets
    // need not be multiples of 4 in general and are written out as numbers.
    const auto put = [&expected](size_t at, float value) {
        const std::array<uint8_t, 4> bytes = FloatBytes(value);
        std::copy(bytes.begin(), bytes.end(), expected.begin() + at);
    };
    put(12, 3.0f);
    put(16, -2.5f);
    // The interval is stored in milliseconds: 1e-5 s becomes 0.01. The record number at offset 12
    // is stored as a real as well.
    put(20, 0.01f);
    put(24, 0.15f);
    put(28, 0.3f);
    expected[32] = 0x5A;
    std::copy(record.ReservedBlockA.begin(), record.ReservedBlockA.end(), expected.begin() + 33);
    std::copy(record.ReservedBlockB.begin(), record.ReservedBlockB.end(), expected.begin() + 145);
    // The 16 bytes of the annotation end at 261. From there to 512 the record header stays zero.
    std::memcpy(expected.data() + 245, "ABC             ", 16);
    // 2048 is added to each sample, which is then stored low byte first: -2048 becomes 0, -1
    // becomes 0x07FF and 2047 becomes 0x0FFF. Outside the 12-bit range the sum wraps in 16 bits:
    // 32767 becomes 0x87FF and -32768 becomes 0x8800.
    const std::vector<uint8_t> storedSamples = {0x00, 0x00, 0xFF, 0x07, 0x00, 0x08, 0xFF,
                                                0x0F, 0xFF, 0x87, 0x00, 0x88, 0x00, 0x08};
    std::copy(storedSamples.begin(), storedSamples.end(), expected.begin() + 512);
    // The other 249 samples are 0 and are stored as 2048, which is 00 08.
    for (size_t i = 512 + storedSamples.size(); i < 1024; i += 2) {
        expected[i] = 0x00;
        expected[i + 1] = 0x08;
    }
    const std::vector<uint8_t> file = Bytes();
    ASSERT_EQ(file.size(), 512u + 1024u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 512, file.end()), expected);
}

// The status has 8 bytes, the type 4 and the annotation 16. Nothing marks a cut: "LONGTYPE" simply
// ends as "LONG", and SaveRecord still reports success.
TEST_F(DataFileTest, ShortTextsArePaddedWithSpacesAndLongOnesCut) {
    TFileHeader header = NewWorkFileHeader(m_fd);
    header.NumSamples = 256;
    std::vector<int16_t> samples(256, 0);
    TRecordHeader record;
    record.Status = "OK";
    record.RecType = "LONGTYPE";
    record.Ident = "an annotation of twenty-nine.";
    ASSERT_TRUE(SaveRecord(header, record, 1, samples));
    // No header block was saved. Record 1 still starts at 512, and the gap before it reads as
    // zeros.
    const std::vector<uint8_t> file = Bytes();
    EXPECT_EQ(std::string(file.begin() + 512, file.begin() + 524), "OK      LONG");
    EXPECT_EQ(std::string(file.begin() + 512 + 245, file.begin() + 512 + 261), "an annotation of");
}

TEST_F(DataFileTest, RecordRoundTripOf1024Samples) {
    TFileHeader header = NewWorkFileHeader(m_fd);
    ChannelTable channels = NewChannels();
    // The buffer is longer than a record and filled with a marker, so that a read running past
    // sample 1024 would show.
    std::vector<int16_t> written(kSweepBufferSize, kUnfilled);
    // 37 and 4096 have no common factor, so the 1024 values are all different and stay within
    // -2048 to 2047; a shifted or repeated sample cannot go unnoticed.
    for (int i = 0; i < 1024; ++i)
        written[i] = static_cast<int16_t>((i * 37) % 4096 - 2048);
    const std::vector<int16_t> original = written;

    TRecordHeader record = SweepRecordHeader();
    ASSERT_TRUE(SaveRecord(header, record, 1, written));
    record.Number = 4;
    record.Ident = "second sweep";
    written = original;
    // Sample 0 tells the two records apart when record 2 is read below.
    written[0] = 1234;
    ASSERT_TRUE(SaveRecord(header, record, 2, written));
    EXPECT_EQ(FileLength(header), 512 + 2 * 2560);
    header.NumRecords = 2;

    std::vector<int16_t> read(kSweepBufferSize, kUnfilled);
    TRecordHeader loaded;
    TFileHeader reader = header;
    // Cleared to show that loading works out the position and sizes from the sample and channel
    // counts and writes them back.
    reader.RecordNum = 0;
    reader.DataSize = 0;
    reader.RecordSize = 0;
    ASSERT_TRUE(LoadRecord(reader, loaded, 1, read, channels));
    EXPECT_EQ(reader.RecordNum, 1);
    EXPECT_EQ(reader.DataSize, 2048);
    EXPECT_EQ(reader.RecordSize, 2560);
    EXPECT_EQ(std::vector<int16_t>(read.begin(), read.begin() + 1024),
              std::vector<int16_t>(original.begin(), original.begin() + 1024));
    EXPECT_EQ(read[1024], kUnfilled);
    EXPECT_EQ(loaded.Status, "ACCEPTED");
    EXPECT_EQ(loaded.RecType, "TEST");
    EXPECT_EQ(loaded.Number, 3.0f);
    EXPECT_EQ(loaded.ReservedFloat, -2.5f);
    EXPECT_EQ(loaded.SampleInterval, 1e-5f);
    EXPECT_EQ(loaded.ChannelVoltageRange, (std::array<float, 2>{0.15f, 0.3f}));
    EXPECT_EQ(loaded.ReservedByte, 0x5A);
    EXPECT_EQ(loaded.ReservedBlockA, record.ReservedBlockA);
    EXPECT_EQ(loaded.ReservedBlockB, record.ReservedBlockB);
    // The padding comes back with the text: 3 letters and 13 spaces. A caller that shows or
    // compares the annotation has to allow for it.
    EXPECT_EQ(loaded.Ident, "ABC             ");
    // 0.15 V over 1 mV per unit and 2048 levels.
    EXPECT_EQ(channels[0].UnitsPerLevel, 0.0732421875f);

    ASSERT_TRUE(LoadRecord(reader, loaded, 2, read, channels));
    EXPECT_EQ(read[0], 1234);
    EXPECT_EQ(loaded.Number, 4.0f);
    EXPECT_EQ(loaded.Ident, "second sweep    ");
}

// One stored record is read twice, and only the version in the header differs. Below 6 the second
// channel takes the first one's range of 0.15 V although the record holds 0.3 V.
TEST_F(DataFileTest, OlderVersionsKeepOneVoltageRangeForAllChannels) {
    TFileHeader header = NewWorkFileHeader(m_fd);
    header.NumSamples = 256;
    header.NumChannels = 2;
    ChannelTable channels = NewChannels();
    std::vector<int16_t> samples(512, 0);
    ASSERT_TRUE(SaveRecord(header, SweepRecordHeader(), 1, samples));

    for (float version : {5.0f, 7.0f}) {
        SCOPED_TRACE(version);
        header.Version = version;
        TRecordHeader loaded;
        ASSERT_TRUE(LoadRecord(header, loaded, 1, samples, channels));
        const float second = version < 6 ? 0.15f : 0.3f;
        EXPECT_EQ(loaded.ChannelVoltageRange, (std::array<float, 2>{0.15f, second}));
        // 0.3 / (0.001 * 2048) is about 0.1465 units per level for version 7, and half of that for
        // version 5.
        EXPECT_EQ(channels[1].UnitsPerLevel, static_cast<float>(second / (0.001f * 2048.0)));
    }
}

// NaN and infinity in a record are no reason to refuse it: they pass through storing and loading,
// and LoadRecord returns true. Code that uses the loaded values has to cope with them.
TEST_F(DataFileTest, UnusualRealsOfARecordAreCarried) {
    TFileHeader header = NewWorkFileHeader(m_fd);
    header.NumSamples = 256;
    std::vector<int16_t> samples(256, 0);
    TRecordHeader record = SweepRecordHeader();
    record.SampleInterval = NAN;
    record.ChannelVoltageRange[0] = 0.15f;
    record.Number = INFINITY;
    ASSERT_TRUE(SaveRecord(header, record, 1, samples));
    record.ChannelVoltageRange[0] = NAN;
    ASSERT_TRUE(SaveRecord(header, record, 2, samples));

    ChannelTable channels = NewChannels();
    channels[0].VoltsPerUnit = 0;  // "YG0=0" in a file
    TRecordHeader loaded;
    ASSERT_TRUE(LoadRecord(header, loaded, 1, samples, channels));
    EXPECT_TRUE(std::isnan(loaded.SampleInterval));
    EXPECT_EQ(loaded.Number, INFINITY);
    // The range of 0.15 V is divided by zero volts per unit, which gives infinity in floating
    // point, not an error.
    EXPECT_EQ(channels[0].UnitsPerLevel, INFINITY);

    channels[0].VoltsPerUnit = 0.001f;
    ASSERT_TRUE(LoadRecord(header, loaded, 2, samples, channels));
    EXPECT_TRUE(std::isnan(loaded.ChannelVoltageRange[0]));
    // A NaN range carries over into the scale of the channel, even with a proper volts-per-unit
    // value.
    EXPECT_TRUE(std::isnan(channels[0].UnitsPerLevel));
}

TEST_F(DataFileTest, RecordHeaderRewriteLeavesTheRestOfTheRecord) {
    TFileHeader header = NewWorkFileHeader(m_fd);
    header.NumSamples = 256;
    std::vector<int16_t> samples(256, 100);
    ASSERT_TRUE(SaveRecord(header, SweepRecordHeader(), 1, samples));
    ASSERT_TRUE(SaveRecord(header, SweepRecordHeader(), 2, samples));
    header.NumRecords = 2;
    // Bytes 261..511 of record 2's header are not the record header's to rewrite.
    const std::vector<uint8_t> marks(251, 0xAB);
    // Record 2 starts at 512 + 1024. Its fields end at 261, which leaves 251 bytes up to 512.
    // pwrite leaves the descriptor's file position alone.
    ASSERT_EQ(pwrite(m_fd, marks.data(), marks.size(), 512 + 1024 + 261), 251);
    std::vector<uint8_t> expected = Bytes();

    TRecordHeader record = SweepRecordHeader();
    record.Ident = "edited";
    record.Status = "REJECTED";
    header.RecordNum = 0;
    ASSERT_TRUE(SaveRecordHeader(header, record, 2));
    EXPECT_EQ(header.RecordNum, 2);
    // Only the status and the annotation differ from what is stored. The other fields are
    // rewritten with equal bytes, so the rest of the snapshot, samples and marks included, must
    // match.
    std::memcpy(expected.data() + 512 + 1024, "REJECTED", 8);
    std::memcpy(expected.data() + 512 + 1024 + 245, "edited          ", 16);
    EXPECT_EQ(Bytes(), expected);

    // Records outside the file are not asked for: nothing is written.
    EXPECT_TRUE(SaveRecordHeader(header, record, 0));
    EXPECT_TRUE(SaveRecordHeader(header, record, 3));
    EXPECT_EQ(Bytes(), expected);
    // A true result thus does not prove that a header was written; the unchanged RecordNum shows
    // that these two calls did nothing.
    EXPECT_EQ(header.RecordNum, 2);
}

// One way in which loading a record fails. The file is written as two good records first, then cut
// to fileBytes and read with the record number, array size and channel count given here.
struct BadReadCase {
    const char* name;
    int n;
    size_t capacity;
    int32_t channels;
    size_t fileBytes;  // of the 512 + 2 x 1024 a file of two records holds
};

class DataFileBadReadTest : public DataFileTest,
                            public ::testing::WithParamInterface<BadReadCase> {};

// Loading must fill the caller's record, samples and channel scale only after the whole record has
// been read and accepted. The markers set before the call show any partial result.
TEST_P(DataFileBadReadTest, LeavesRecordAndSamplesAsTheyWere) {
    const BadReadCase& c = GetParam();
    TFileHeader header = NewWorkFileHeader(m_fd);
    header.NumSamples = 256;
    std::vector<int16_t> samples(256, 5);
    ASSERT_TRUE(SaveRecord(header, SweepRecordHeader(), 1, samples));
    samples.assign(256, 6);
    ASSERT_TRUE(SaveRecord(header, SweepRecordHeader(), 2, samples));
    ASSERT_EQ(ftruncate(m_fd, static_cast<off_t>(c.fileBytes)), 0);

    header.NumChannels = c.channels;
    // Keeps 256 samples in all for 4 channels (64 each), so that case fails on the channel count
    // and not on the array size. Zero channels must not reach the division.
    header.NumSamples = c.channels > 0 ? 256 / c.channels : 256;
    header.NumRecords = 2;
    header.RecordNum = 1;
    TRecordHeader record;
    record.Ident = "before";
    std::vector<int16_t> read(c.capacity, kUnfilled);
    ChannelTable channels = NewChannels();
    channels[0].UnitsPerLevel = 42.0f;

    EXPECT_FALSE(LoadRecord(header, record, c.n, read, channels));
    EXPECT_EQ(record.Ident, "before");
    EXPECT_EQ(record.Status, "");
    EXPECT_EQ(read, std::vector<int16_t>(c.capacity, kUnfilled));
    EXPECT_EQ(channels[0].UnitsPerLevel, 42.0f);
    EXPECT_EQ(header.RecordNum, 1);
}

// 512 + 2048 is the full length. Truncated lacks a single byte of the last sample. HeaderBlockOnly
// keeps 300 bytes of record 2, enough for its 261 bytes of fields, and still nothing may be taken
// over.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataFileBadReadTest,
    ::testing::Values(BadReadCase{"Truncated", 2, 256, 1, 512 + 2048 - 1},
                      BadReadCase{"HeaderBlockOnly", 2, 256, 1, 512 + 1024 + 300},
                      BadReadCase{"PastTheEnd", 3, 256, 1, 512 + 2048},
                      BadReadCase{"RecordZero", 0, 256, 1, 512 + 2048},
                      BadReadCase{"NegativeRecord", -1, 256, 1, 512 + 2048},
                      BadReadCase{"SamplesDoNotFit", 1, 255, 1, 512 + 2048},
                      BadReadCase{"NoChannel", 1, 256, 0, 512 + 2048},
                      BadReadCase{"MoreChannelsThanTheTable", 1, 256, 4, 512 + 2048}),
    [](const ::testing::TestParamInfo<BadReadCase>& info) { return std::string(info.param.name); });

TEST_F(DataFileTest, RecordThatDoesNotFitTheArrayIsNotWritten) {
    TFileHeader header = NewWorkFileHeader(m_fd);
    // One sample fewer than the 1024 the header asks for; writing anyway would read past the end
    // of the array.
    std::vector<int16_t> samples(1023, 0);
    EXPECT_FALSE(SaveRecord(header, SweepRecordHeader(), 1, samples));
    EXPECT_EQ(samples, std::vector<int16_t>(1023, 0));
    std::vector<int16_t> enough(1024, 0);
    // Now the array is long enough, so the refusal comes from record number 0: records count from
    // 1.
    EXPECT_FALSE(SaveRecord(header, SweepRecordHeader(), 0, enough));
    // Both refusals come before any write, so the file is still empty and RecordNum has not moved.
    EXPECT_EQ(FileLength(header), 0);
    EXPECT_EQ(header.RecordNum, 0);
}

// ---- Failed writes ----

TEST_F(DataFileTest, WritesToAReadOnlyFileFail) {
    TFileHeader header = NewWorkFileHeader(m_fd);
    std::vector<int16_t> samples(1024, 0);
    ASSERT_TRUE(SaveRecord(header, SweepRecordHeader(), 1, samples));
    // SaveRecordHeader answers true without writing for a record outside the file. The count must
    // include record 1, or the failure expected below would not occur.
    header.NumRecords = 1;
    Open(O_RDONLY);
    // Open closed the descriptor the header held, so the new one has to be copied in.
    header.FileHandle = m_fd;

    EXPECT_FALSE(SaveFileHeader(header, NewChannels(), '.').Written);
    EXPECT_FALSE(SaveRecord(header, SweepRecordHeader(), 2, samples));
    EXPECT_FALSE(SaveRecordHeader(header, SweepRecordHeader(), 1));

    header.FileHandle = -1;
    EXPECT_FALSE(SaveFileHeader(header, NewChannels(), '.').Written);
    EXPECT_FALSE(SaveRecord(header, SweepRecordHeader(), 1, samples));
    EXPECT_FALSE(SaveRecordHeader(header, SweepRecordHeader(), 1));
    EXPECT_EQ(FileLength(header), -1);
}

TEST_F(DataFileTest, WritesToAFullDeviceFail) {
    // On Linux every write to this device fails for lack of space, which stands for a full disk.
    // Systems without it skip the test.
    const int full = open("/dev/full", O_WRONLY);
    if (full < 0)
        GTEST_SKIP() << "no /dev/full";
    TFileHeader header = NewWorkFileHeader(full);
    std::vector<int16_t> samples(1024, 0);
    EXPECT_FALSE(SaveFileHeader(header, NewChannels(), '.').Written);
    EXPECT_FALSE(SaveRecord(header, SweepRecordHeader(), 1, samples));
    // This descriptor was opened here and not by the fixture, so the fixture does not close it.
    close(full);
}

TEST_F(DataFileTest, ShortWriteOfARecordFails) {
    // A file size limit lets the record be written only in part.
    struct sigaction ignore {};
    // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, it lets the
    // write return short or fail, which is the case under test.
    ignore.sa_handler = SIG_IGN;
    struct sigaction previousAction {};
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previousAction), 0);
    rlimit previousLimit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
    rlimit limit = previousLimit;
    // Room for the header block and the first 1000 of the record's 2560 bytes. Only the soft limit
    // is lowered, so the test may raise it again without privileges.
    limit.rlim_cur = 512 + 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

    TFileHeader header = NewWorkFileHeader(m_fd);
    std::vector<int16_t> samples(1024, 0);
    // The results are kept and checked after the limit is restored. An ASSERT here could leave the
    // test with the limit still in force for later tests and for output files.
    const bool headerWritten = SaveFileHeader(header, NewChannels(), '.').Written;
    const bool recordWritten = SaveRecord(header, SweepRecordHeader(), 1, samples);
    const int64_t length = FileLength(header);

    // The limit goes back first; with the signal restored before it, a write in between could end
    // the process.
    setrlimit(RLIMIT_FSIZE, &previousLimit);
    sigaction(SIGXFSZ, &previousAction, nullptr);
    EXPECT_TRUE(headerWritten);
    EXPECT_FALSE(recordWritten);
    // The part that was written stays in the file: a failed SaveRecord does not cut it back to its
    // former length.
    EXPECT_EQ(length, 512 + 1000);
}

}  // namespace
}  // namespace talvane
