#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/recording/RecordingConstants.h"

namespace talvane {

// The channel table has two entries; only channel 0 carries a signal.
inline constexpr int kMaxChannels = 2;
// Size of the file header block and of each record header block, bytes.
inline constexpr int kHeaderBlockSize = 512;

struct Rgb {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kAqua{0, 255, 255};

// Description of one data file, and the state of the open work file.
struct TFileHeader {
    std::string FileName;
    int FileHandle = -1;           // POSIX descriptor; negative when no file is open
    int32_t NumSamples = 0;        // samples per channel in one record
    int32_t NumChannels = 0;       // channels per record (1 or 2)
    int32_t SamplesPerRecord = 0;  // NumSamples x NumChannels
    int32_t RecordSize = 0;        // bytes: RecordHeaderSize + DataSize
    int32_t DataSize = 0;          // bytes of samples in one record
    int32_t RecordHeaderSize = 0;  // 512
    int32_t HeaderSize = 0;        // 512
    int32_t NumRecords = 0;
    int32_t RecordNum = 0;     // record last read or written, from 1; 0 before any
    float SampleInterval = 0;  // s
    float VoltageRange = 0;    // V
    int32_t NZ = 0;
    std::string IdentLine;  // experiment identification text
    float Version = 0;
    bool HeaderChanged = false;  // the header block must be rewritten
    bool Unsaved = false;        // records not yet saved to an experiment file
};

// What the data file says of one signal channel: its calibration, name and units. What a view
// shows of it (ranges, frame, cursors, readout, colour) is a ChannelView
// (core/display/ChannelView.h), kept by each view.
struct TChannel {
    int32_t ZeroLevel = 0;      // ADC level that stands for zero
    int32_t ZeroReference = 0;  // kept beside the zero level, never interpreted
    float UnitsPerLevel = 0;    // channel units per ADC level
    float VoltsPerUnit = 0;     // volts at the ADC input per channel unit
    float Gain = 0;
    std::string ChannelUnits;
    std::string ChannelName;
    int32_t SampleOffset = 0;  // position within each interleaved sample group
};

using ChannelTable = std::array<TChannel, kMaxChannels>;

// Header of one stored record.
struct TRecordHeader {
    std::string Status;   // at most 8 characters; "ACCEPTED"
    std::string RecType;  // at most 4 characters; "TEST"
    float Number = 0;
    float ReservedFloat = 0;
    float SampleInterval = 0;                               // s
    std::array<float, kMaxChannels> ChannelVoltageRange{};  // V
    uint8_t ReservedByte = 0;
    std::array<uint8_t, 112> ReservedBlockA{};
    std::array<uint8_t, 100> ReservedBlockB{};
    std::string Ident;  // at most 16 characters
};

}  // namespace talvane
