#pragma once

#include <functional>

#include <QDialog>
#include <QImage>
#include <QWidget>

#include "core/display/ZoomBox.h"

class QLabel;
class QPushButton;

namespace talvane {

class Experiment;

// The magnification dialog's preview: a backing image the size of the widget, which painting
// copies to the screen, and the mouse handed on to the dialog in widget pixels.
class TZoomPreview : public QWidget {
    Q_OBJECT

  public:
    explicit TZoomPreview(QWidget* parent = nullptr);

    QImage& image() { return m_image; }
    const QImage& image() const { return m_image; }

    std::function<void()> OnMouseDown;
    std::function<void(int x, int y)> OnMouseMove;
    std::function<void()> OnMouseUp;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QImage m_image;
};

// "Display Magnification": the current record at full scale with a box around the part the
// main display shows. Dragging the box's corners, edges or the whole box and pressing "OK"
// makes the part inside it the display's range (the display's channel views); "Cancel"
// leaves them alone. Created once and reused; the part of the box last taken hold of is
// kept between uses. The caller redraws its display after exec(), however the dialog closed.
class TZoomFrm : public QDialog {
    Q_OBJECT

  public:
    // `views` are the display's, which OK changes; the experiment is only read.
    TZoomFrm(const Experiment& experiment, ChannelViews& views, QWidget* parent = nullptr);

    // Handlers, named after their control and event.
    // Full-scale channel for the preview, the preview drawn, no button held.
    void FormActivate();
    // Draws the preview: white, channel 0's trace, the dotted 0 level, the time labels, the
    // scales (DrawChannelScales) and the box around channel 0's current ranges.
    void FormPaint();
    void pbDisplayMouseDown();
    // Preview pixel coordinates: the hover test with no button held, else one drag step.
    void pbDisplayMouseMove(int X, int Y);
    void pbDisplayMouseUp();
    // Applies the box to the display's ranges and closes the dialog with Accepted.
    void bOKClick();

    // Inverts the box's dotted outline in the preview; a second call removes it again. The
    // box's ranges are shown beside the buttons ("-90 to -70 mV" over "0 to 10.23 ms").
    void DrawZoomBox();

    const ZoomState& zoom() const { return m_zoom; }
    const QImage& previewImage() const;

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    double msPerSample() const;  // of the current record; 0 before the first
    void ShowBoxRange();

    const Experiment& m_experiment;
    ChannelViews& m_views;
    ZoomState m_zoom;

    TZoomPreview* pbDisplay = nullptr;
    QLabel* lbTMin = nullptr;
    QLabel* lbTMax = nullptr;
    QLabel* lbBoxRange = nullptr;
    QPushButton* bOK = nullptr;
    QPushButton* bCancel = nullptr;
};

}  // namespace talvane
