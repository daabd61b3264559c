#pragma once

#include <functional>
#include <optional>

#include <QRect>
#include <QSize>
#include <QString>

class QPainter;
class QPaintDevice;
class QWidget;

namespace talvane {

class Experiment;
class Prompter;

// The picture of the trace display, for reports: what the display shows, drawn anew at any
// size on any paint device.

// Where the traces go in a picture of `size` pixels drawn on `device`: the full width, above
// a strip that holds the time labels. Empty when the size leaves no room for traces.
QRect DisplayPictureTraceArea(const QPaintDevice& device, QSize size);

// Draws the display's picture on a white background filling (0, 0, size): the superimposed
// records in aqua, then the current record in blue, each clipped to its channel's frame as
// the display clips it, the channel names, the dotted 0 mV line and, under the traces, the
// times of the display's first and last sample ("%5.4g ms", without its padding blanks). Records
// are read into scratch copies: the experiment's sweep buffer, record header, file header and
// channel table are left as they were. Records that cannot be read are left out.
void DrawDisplayPicture(QPainter& painter, QSize size, const Experiment& experiment);

// File formats a picture can be written in.
enum class PictureFormat { Png, Svg, Pdf };

// The format named by the file name's extension (case ignored), if it is one of them.
std::optional<PictureFormat> PictureFormatOfPath(const QString& path);

// Draws a picture of `size` pixels (1/96 inch each in SVG and PDF) with `draw` and writes it
// to `path` in `format`. The file is replaced only when the whole picture was written: a
// failed write leaves any earlier file as it was. `title` names the drawing in SVG and PDF.
bool WritePictureFile(const QString& path, PictureFormat format, QSize size,
                      const std::function<void(QPainter&, QSize)>& draw, const QString& title);

// "Export Picture": Qt's own file dialog for a PNG, SVG or PDF file. The extension of the
// chosen filter is added to a name typed without a known one. Empty when cancelled.
QString AskPicturePath(QWidget* parent);

// "Picture Size": the width and height in pixels, starting from `initial`. Empty when
// cancelled.
std::optional<QSize> AskPictureSize(QWidget* parent, QSize initial);

// "Export Picture...": asks for the file and the size (starting from `displaySize`, the
// display's own), then writes the display's picture. False when the user cancelled or the
// file could not be written; the user has then been told through `prompter`.
bool ExportPicture(QWidget* parent, const Experiment& experiment, Prompter& prompter,
                   QSize displaySize);

}  // namespace talvane
