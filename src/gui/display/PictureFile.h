#pragma once

#include <functional>
#include <optional>

#include <QSize>
#include <QString>

class QPainter;

namespace talvane {

// File formats a picture can be written in.
enum class PictureFormat { Png, Svg, Pdf };

// The format named by the file name's extension (case ignored), if it is one of them.
std::optional<PictureFormat> PictureFormatOfPath(const QString& path);

// Draws a picture of `size` pixels (1/96 inch each in SVG and PDF) with `draw` and writes it
// to `path` in `format`. The file is replaced only when the whole picture was written: a
// failed write leaves any earlier file as it was. `title` names the drawing in SVG and PDF.
// The destination is checked before anything is drawn; when it cannot be written, `problem`
// (if given) says why.
bool WritePictureFile(const QString& path, PictureFormat format, QSize size,
                      const std::function<void(QPainter&, QSize)>& draw, const QString& title,
                      std::string* problem = nullptr);

}  // namespace talvane
