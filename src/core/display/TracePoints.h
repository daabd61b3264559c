#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/datafile/DataRecords.h"
#include "core/display/TraceGeometry.h"

namespace talvane {

// How the distances of a sample from a frame's origin become whole pixels (trunc cuts toward
// zero, saturating at the int range).
enum class PixelRounding {
    // column = trunc((x - xMin) x xScale) + Left, row = Bottom - trunc((v - yMin) x yScale):
    // each distance truncated, as the trace display and its picture place samples.
    Distances,
    // column = trunc(Left + (x - xMin) x xScale), row = trunc(Bottom - (v - yMin) x yScale):
    // the whole coordinate truncated, as the printed page and the magnification preview do.
    Coordinates,
};

// Where one channel's trace goes, in device pixels (rows grow downwards): sample index xMin
// falls on column Left and ADC level yMin on row Bottom; the trace is held inside the clip
// rectangle, its edges included.
struct TraceFrame {
    int Left = 0;
    int Bottom = 0;
    float xMin = 0;
    float xScale = 0;  // pixels per sample
    float yMin = 0;
    float yScale = 0;  // pixels per ADC level
    PixelRounding Rounding = PixelRounding::Distances;
    int ClipLeft = 0, ClipTop = 0, ClipRight = 0, ClipBottom = 0;
};

// The channel's mapping, clipped to the channel's own frame (Left..Right, Top..Bottom).
TraceFrame ChannelTraceFrame(const ChannelView& channel, PixelRounding rounding);

// The pixel of sample index x at ADC level v, before clipping.
PixelPoint TracePixel(const TraceFrame& frame, double x, double v);

// One channel of a record whose channels are interleaved: the channel's sample i is
// Samples[i x NumChannels + SampleOffset].
struct ChannelSamples {
    std::span<const int16_t> Samples;
    int NumChannels = 1;
    int SampleOffset = 0;      // the channel's position within each group, as the file says
    long long NumSamples = 0;  // samples per channel in the record
};

// The channel's samples that `Samples` holds: NumSamples, or fewer where the span ends; none
// when NumChannels is below 1 or SampleOffset names no position within a group.
long long AvailableSamples(const ChannelSamples& channel);

// How many points a trace keeps.
enum class TraceDetail {
    // A point for every sample: the same polyline on any device, with any pen.
    EverySample,
    // The points of one pixel column merged into its first, top, bottom and last points, and
    // points along a horizontal line into its ends. With a cosmetic one-pixel pen on a raster
    // image this draws the pixels that every sample draws, but for an occasional pixel where
    // lines meet; a run never holds more than about four points per column.
    PerColumn,
};

// A pen-down run of a trace: a polyline of at least two points.
using TraceRun = std::span<const PixelPoint>;

// Turns one channel of a record into the pen-down runs of its trace on a frame. A sample's
// point that falls outside the clip rectangle is moved onto its edge; the first such point is
// joined to the trace, further ones lift the pen, and the first point back inside is joined to
// the last edge point. Runs of fewer than two points are left out.
//
// An object keeps the pixel tables of the last frame it traced on (a column for each sample
// index, a row for each 16-bit level) and its run buffer, so a renderer that draws many
// records on one frame keeps one object per channel. It is not safe to share between threads.
class TracePoints {
  public:
    using RunSink = std::function<void(TraceRun)>;

    // Sends the runs of the channel's trace to `drawRun` in the order of the samples. A run is
    // valid only during the call.
    void Trace(const TraceFrame& frame, const ChannelSamples& channel, TraceDetail detail,
               const RunSink& drawRun);

  private:
    struct PixelTables {
        std::vector<int> Columns;  // by sample index
        std::vector<int> Rows;     // by level + 32768
        TraceFrame ColumnsFrame, RowsFrame;
        bool HasRows = false;
    };
    // The tables for records of numSamples samples, remade where the mapping changed.
    const PixelTables& tablesFor(const TraceFrame& frame, long long numSamples);

    PixelTables m_tables;
    std::vector<PixelPoint> m_run;
};

// Every run of the channel's trace, copied: for tests and for renderers that keep them.
std::vector<std::vector<PixelPoint>> TraceRuns(const TraceFrame& frame,
                                               const ChannelSamples& channel, TraceDetail detail);

}  // namespace talvane
