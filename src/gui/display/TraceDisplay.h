#pragma once

#include <array>
#include <span>

#include <QColor>
#include <QImage>
#include <QPolygon>
#include <QWidget>

#include "core/display/TraceDrawing.h"
#include "core/display/TraceGeometry.h"
#include "core/display/TracePoints.h"

class QLabel;

namespace talvane {

class Experiment;
class SweepController;

// The trace display `pbDisplay`: the channel frames, the live sweep, the stored records with
// clipping, the dotted 0 mV line, the channel names and the exclusive-or cursor and zero-level
// lines that the mouse drags. Everything is drawn into a backing image the size of the widget;
// painting only copies the image to the screen. The display owns its view (ranges, frames,
// scales, colours, cursor positions: DisplayView); calibration, names and zero levels are read
// from the experiment's channel table. It is what the sweep state machine draws on.
class TraceDisplay : public QWidget, public TraceDrawing {
    Q_OBJECT

  public:
    explicit TraceDisplay(Experiment& experiment, QWidget* parent = nullptr);

    // The time labels and the t0 marker under the display. They are owned by the window and
    // share this widget's parent (or an ancestor of it); positions are computed in their
    // parent's coordinates. Any of them may be null.
    void setLabels(QLabel* tMin, QLabel* tMax, QLabel* zeroCursor);
    // The sweep state machine that the mouse asks for readouts and tells of held buttons.
    // Without one, a pressed button is not followed and nothing is dragged.
    void setController(SweepController* controller) { m_controller = controller; }

    DisplayView& View() override { return m_view; }
    const DisplayView& View() const { return m_view; }

    // Lays out the channel frames on the widget's size, writes and places the time labels
    // ("%5.4g ms" of xMin and xMax) and draws the channel names.
    void InitDisplay() override;
    // Fills the whole display with white.
    void EraseDisplay() override;
    // One polyline of the live sweep, in the channel's colour, which becomes the pen colour.
    void DrawLiveTrace(int channel, std::span<const PixelPoint> points) override;
    // The record, every channel in `colour`, clipped to each channel's frame: the first point
    // outside draws to the frame's edge, further points outside lift the pen, the first point
    // back inside draws from the edge. A header declaring more samples than the record holds
    // (a damaged file) draws as far as the samples go.
    void PlotRecord(const Record& record, Rgb colour) override;
    // " " + ChannelName of each channel, black 8-point Arial on white, its top-left corner at
    // (Left, (Top + Bottom) div 2); then each channel's scales (DrawChannelScales), which
    // follow the view.
    void DrawChannelNames() override;
    // Dotted line at ADC level 0 across channel 0's frame, when 0 lies within yMin..yMax, in
    // the colour of the last trace drawn.
    void DrawBaseline() override;
    // Exclusive-or grey line across the channel's frame at the row of `level` (ADC levels);
    // drawing it a second time removes it.
    void DrawZeroLevelLine(int channel, int level) override;

    enum class Cursor { Readout, ZeroTime };
    // Exclusive-or vertical line over the full height at the column of sample `newPos`, after
    // removing the line at `oldPos` (none when oldPos < 0). The t0 cursor also shows its label
    // under the line, or hides it when the line is outside channel 0's frame.
    void DrawCursorLine(int newPos, int oldPos, Cursor which);
    // The readout and t0 cursor lines, with no previous position.
    void DrawCursorLines() override;

    // The backing store: what the display shows.
    const QImage& image() const { return m_image; }

  signals:
    void doubleClicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    // Channels laid out on the display: FileHeader.NumChannels within 1..kMaxChannels.
    int channelCount() const;
    // A white image of the widget's size when the current one does not match it; false when
    // the widget has no area to draw on.
    bool ensureImage();
    void drawXorLine(QPoint from, QPoint to);
    void updateLine(QPoint from, QPoint to);
    // Position of this widget's top-left corner in the label's parent.
    QPoint originFor(const QLabel* label) const;
    // The time labels under the display's left and right edges.
    void placeTimeLabels();
    void hoverTest(QPoint at);
    void dragStep(QPoint at);

    Experiment& m_experiment;
    DisplayView m_view;
    SweepController* m_controller = nullptr;
    QImage m_image;
    QColor m_penColor = Qt::black;  // colour of the last trace drawn
    QPolygon m_run;                 // points of one pen-down run of PlotRecord
    std::array<TracePoints, kMaxChannels> m_tracePoints;  // each channel's, kept for its tables
    QLabel* m_tMin = nullptr;
    QLabel* m_tMax = nullptr;
    QLabel* m_zeroCursor = nullptr;
};

}  // namespace talvane
