#include "core/display/TracePoints.h"

#include <algorithm>
#include <cmath>

namespace talvane {

namespace {

// A product that truncates to an int without saturating, with room for a frame edge added.
bool FitsInt(double value) {
    return std::isfinite(value) && std::fabs(value) <= 1e9;
}

// True when, for every sample index below numSamples and every 16-bit level, plain
// truncation of the mapping gives what TracePixel's saturating arithmetic gives. The
// distances are monotonic in the index and in the level, so the extremes decide.
bool MapsWithinIntRange(const TraceFrame& frame, long long numSamples) {
    const double xMin = frame.xMin, xScale = frame.xScale;
    const double yMin = frame.yMin, yScale = frame.yScale;
    const double lastIndex = static_cast<double>(std::max(numSamples - 1, 0LL));
    return FitsInt((0.0 - xMin) * xScale) && FitsInt((lastIndex - xMin) * xScale) &&
           FitsInt((-32768.0 - yMin) * yScale) && FitsInt((32767.0 - yMin) * yScale) &&
           FitsInt(frame.Left) && FitsInt(frame.Bottom);
}

bool SameColumns(const TraceFrame& a, const TraceFrame& b) {
    return a.Rounding == b.Rounding && a.Left == b.Left && a.xMin == b.xMin && a.xScale == b.xScale;
}

bool SameRows(const TraceFrame& a, const TraceFrame& b) {
    return a.Rounding == b.Rounding && a.Bottom == b.Bottom && a.yMin == b.yMin &&
           a.yScale == b.yScale;
}

// The clip rectangle as the loops test it: inside is ClipLeft <= x <= ClipRight and
// ClipTop <= y <= ClipBottom, as unsigned distances from its corner. A rectangle with no
// inside has every point outside; points then move to its left or top edge. The loops copy
// its fields into locals, which stay in registers while points are stored.
struct Clip {
    explicit Clip(const TraceFrame& frame)
        : Left(frame.ClipLeft),
          Top(frame.ClipTop),
          LastColumn(std::max(frame.ClipLeft, frame.ClipRight)),
          LastRow(std::max(frame.ClipTop, frame.ClipBottom)),
          Empty(frame.ClipRight < frame.ClipLeft || frame.ClipBottom < frame.ClipTop),
          Width(static_cast<unsigned>(LastColumn) - static_cast<unsigned>(Left)),
          Height(static_cast<unsigned>(LastRow) - static_cast<unsigned>(Top)) {}

    int Left, Top, LastColumn, LastRow;
    bool Empty;
    unsigned Width, Height;
};

// The points of a run that fell on one pixel column, as far as the polyline needs them.
struct ColumnPoints {
    int Column = 0;
    int Count = 0;  // points added
    int First = 0, Second = 0, Last = 0;
    int BeforeLast = 0;       // the row of the point added before the last one
    int Top = 0, Bottom = 0;  // the smallest and the largest row
    int Origin = 0;           // where the last move along the column came from

    void Start(int column, int row) {
        Column = column;
        Count = 1;
        First = Second = Last = BeforeLast = Top = Bottom = Origin = row;
    }
    void Add(int row) {
        Origin = row != Last ? Last : Origin;
        Second = Count == 1 ? row : Second;
        BeforeLast = Last;
        Last = row;
        Top = std::min(Top, row);
        Bottom = std::max(Bottom, row);
        ++Count;
    }
};

// The polyline of one pen-down run, merged per column, written to a buffer with room for
// every point added plus kSlack. The points of one pixel column are merged into the column's
// first point, its top and bottom points and its last point, and points along a horizontal
// line into its ends. A repeated point at either end of the run is kept: a painter gives the
// end caps to the first and last lines, and a line of no length draws nothing.
class RunBuilder {
  public:
    // A column's points are written in place and then kept or overwritten: the slot after
    // the polyline's end may be written to.
    static constexpr int kSlack = 1;

    explicit RunBuilder(PixelPoint* buffer) : m_begin(buffer), m_end(buffer) {}

    // The next column of the run.
    void Add(ColumnPoints column) {
        const int x = column.Column;
        // Down the column and up to the last point, or up and down: the last line arrives in
        // the direction that the last move took, so that a painter joins it to the line to
        // the next column as it would after every point.
        const bool lastDown = column.Last > column.Origin;
        const bool topFirst = lastDown ? column.Last == column.Bottom : column.Last != column.Top;
        const int via = topFirst ? column.Top : column.Bottom;
        const int across = topFirst ? column.Bottom : column.Top;
        if (m_end == m_begin) {
            *m_end++ = PixelPoint{x, column.First};
            if (column.Count > 1 && column.Second == column.First)
                *m_end++ = PixelPoint{x, column.First};
        } else {
            appendFirst(x, column.First);
        }
        *m_end = PixelPoint{x, via};
        m_end += via != column.First;
        *m_end = PixelPoint{x, across};
        m_end += across != via;
        *m_end = PixelPoint{x, column.Last};
        m_end += column.Last != across;
    }

    // Completes the polyline with its last column and returns its number of points; the next
    // column added starts a new one.
    int Finish(ColumnPoints last) {
        if (last.Count > 0) {
            Add(last);
            const bool repeated = last.Count > 1 && last.BeforeLast == last.Last;
            if (repeated && !(m_end - m_begin >= 2 && m_end[-1] == m_end[-2])) {
                *m_end = m_end[-1];
                ++m_end;
            }
        }
        const int count = static_cast<int>(m_end - m_begin);
        m_end = m_begin;
        return count;
    }

  private:
    // A column's first point. One that continues a horizontal line in the same direction
    // moves the line's end instead.
    void appendFirst(int x, int y) {
        if (m_end - m_begin >= 2) {
            const PixelPoint before = m_end[-2];
            PixelPoint& end = m_end[-1];
            const int along = end.x - before.x;
            const int onward = x - end.x;
            if (before.y == y && end.y == y &&
                ((along > 0 && onward > 0) || (along < 0 && onward < 0))) {
                end.x = x;
                return;
            }
        }
        *m_end++ = PixelPoint{x, y};
    }

    PixelPoint* m_begin;
    PixelPoint* m_end;
};

// The points of a run, one for each sample.
class EveryPoint {
  public:
    explicit EveryPoint(PixelPoint* buffer) : m_buffer(buffer) {}
    void Add(int x, int y) { m_buffer[m_count++] = PixelPoint{x, y}; }
    // The run's number of points; the next point starts a new run.
    int Finish() {
        const int count = m_count;
        m_count = 0;
        return count;
    }

  private:
    PixelPoint* m_buffer;
    int m_count = 0;
};

// The points of a run merged per pixel column.
class MergedColumns {
  public:
    explicit MergedColumns(PixelPoint* buffer) : m_run(buffer) {}
    void Add(int x, int y) {
        if (x == m_column.Column && m_column.Count > 0) {
            m_column.Add(y);
        } else {
            if (m_column.Count > 0)
                m_run.Add(m_column);
            m_column.Start(x, y);
        }
    }
    // The run's number of points; the next point starts a new run.
    int Finish() {
        const int count = m_run.Finish(m_column);
        m_column.Count = 0;
        return count;
    }

  private:
    RunBuilder m_run;
    ColumnPoints m_column;
};

// The runs of one channel, sample i being samples[i x stride], collected by `points` (an
// EveryPoint or a MergedColumns) and handed to `emit` with their number of points. A point
// outside the clip rectangle is moved onto its edge; the first of a row continues the run,
// each further one starts a new run.
template <typename MapPoint, typename Points, typename Emit>
void TraceClipped(const Clip& clip, const int16_t* samples, int stride, long long numSamples,
                  MapPoint mapPoint, Points points, Emit emit) {
    const int left = clip.Left, top = clip.Top, lastColumn = clip.LastColumn,
              lastRow = clip.LastRow;
    const unsigned width = clip.Width, height = clip.Height;
    const bool empty = clip.Empty;
    int outside = 0;
    for (long long i = 0; i < numSamples; ++i) {
        const PixelPoint mapped = mapPoint(i, samples[i * stride]);
        int x = mapped.x;
        int y = mapped.y;
        if ((static_cast<unsigned>(x) - static_cast<unsigned>(left) > width) |
            (static_cast<unsigned>(y) - static_cast<unsigned>(top) > height) | empty) {
            x = std::min(std::max(x, left), lastColumn);
            y = std::min(std::max(y, top), lastRow);
            // The pen is lifted while the trace stays outside.
            if (++outside > 1)
                emit(points.Finish());
        } else {
            outside = 0;
        }
        points.Add(x, y);
    }
    emit(points.Finish());
}

template <typename MapPoint, typename Emit>
void TraceWith(TraceDetail detail, const Clip& clip, const int16_t* samples, int stride,
               long long numSamples, MapPoint mapPoint, PixelPoint* buffer, Emit emit) {
    if (detail == TraceDetail::PerColumn) {
        TraceClipped(clip, samples, stride, numSamples, mapPoint, MergedColumns(buffer), emit);
    } else {
        TraceClipped(clip, samples, stride, numSamples, mapPoint, EveryPoint(buffer), emit);
    }
}

}  // namespace

TraceFrame ChannelTraceFrame(const ChannelView& channel, PixelRounding rounding) {
    TraceFrame frame;
    frame.Left = channel.Left;
    frame.Bottom = channel.Bottom;
    frame.xMin = channel.xMin;
    frame.xScale = channel.xScale;
    frame.yMin = channel.yMin;
    frame.yScale = channel.yScale;
    frame.Rounding = rounding;
    frame.ClipLeft = channel.Left;
    frame.ClipTop = channel.Top;
    frame.ClipRight = channel.Right;
    frame.ClipBottom = channel.Bottom;
    return frame;
}

PixelPoint TracePixel(const TraceFrame& frame, double x, double v) {
    const double across = (x - frame.xMin) * frame.xScale;
    const double up = (v - frame.yMin) * frame.yScale;
    if (frame.Rounding == PixelRounding::Distances) {
        return {TruncToInt(TruncToInt(across) + static_cast<double>(frame.Left)),
                TruncToInt(frame.Bottom - static_cast<double>(TruncToInt(up)))};
    }
    return {TruncToInt(frame.Left + across), TruncToInt(frame.Bottom - up)};
}

long long AvailableSamples(const ChannelSamples& channel) {
    const long long groups = channel.NumChannels;
    const long long offset = channel.SampleOffset;
    const long long size = static_cast<long long>(channel.Samples.size());
    if (groups < 1 || offset < 0 || offset >= groups || offset >= size)
        return 0;
    return std::clamp((size - offset + groups - 1) / groups, 0LL,
                      std::max(channel.NumSamples, 0LL));
}

const TracePoints::PixelTables& TracePoints::tablesFor(const TraceFrame& frame,
                                                       long long numSamples) {
    PixelTables& tables = m_tables;
    const double xMin = frame.xMin, xScale = frame.xScale;
    const double yMin = frame.yMin, yScale = frame.yScale;
    const bool distances = frame.Rounding == PixelRounding::Distances;
    if (!SameColumns(tables.ColumnsFrame, frame) ||
        static_cast<long long>(tables.Columns.size()) < numSamples) {
        tables.Columns.resize(static_cast<size_t>(numSamples));
        for (long long i = 0; i < numSamples; ++i) {
            const double across = (static_cast<double>(i) - xMin) * xScale;
            tables.Columns[static_cast<size_t>(i)] = distances
                                                         ? static_cast<int>(across) + frame.Left
                                                         : static_cast<int>(frame.Left + across);
        }
        tables.ColumnsFrame = frame;
    }
    if (!tables.HasRows || !SameRows(tables.RowsFrame, frame)) {
        tables.Rows.resize(65536);
        for (int level = -32768; level <= 32767; ++level) {
            const double up = (level - yMin) * yScale;
            tables.Rows[static_cast<size_t>(level + 32768)] =
                distances ? frame.Bottom - static_cast<int>(up)
                          : static_cast<int>(frame.Bottom - up);
        }
        tables.RowsFrame = frame;
        tables.HasRows = true;
    }
    return tables;
}

void TracePoints::Trace(const TraceFrame& frame, const ChannelSamples& channel, TraceDetail detail,
                        const RunSink& drawRun) {
    const long long numSamples = AvailableSamples(channel);
    if (numSamples <= 0)
        return;
    const size_t room = static_cast<size_t>(numSamples) + RunBuilder::kSlack;
    if (m_run.size() < room)
        m_run.resize(room);

    const Clip clip(frame);
    const int16_t* first = channel.Samples.data() + channel.SampleOffset;
    const int stride = channel.NumChannels;
    PixelPoint* buffer = m_run.data();
    const auto emit = [buffer, &drawRun](int count) {
        if (count >= 2)
            drawRun(TraceRun(buffer, static_cast<size_t>(count)));
    };
    if (MapsWithinIntRange(frame, numSamples)) {
        const PixelTables& tables = tablesFor(frame, numSamples);
        const int* columns = tables.Columns.data();
        const int* rows = tables.Rows.data() + 32768;
        const auto lookUp = [columns, rows](long long index, int level) {
            return PixelPoint{columns[index], rows[level]};
        };
        TraceWith(detail, clip, first, stride, numSamples, lookUp, buffer, emit);
    } else {
        const auto saturating = [&frame](long long index, int level) {
            return TracePixel(frame, static_cast<double>(index), level);
        };
        TraceWith(detail, clip, first, stride, numSamples, saturating, buffer, emit);
    }
}

std::vector<std::vector<PixelPoint>> TraceRuns(const TraceFrame& frame,
                                               const ChannelSamples& channel, TraceDetail detail) {
    std::vector<std::vector<PixelPoint>> runs;
    TracePoints points;
    points.Trace(frame, channel, detail,
                 [&runs](TraceRun run) { runs.emplace_back(run.begin(), run.end()); });
    return runs;
}

}  // namespace talvane
