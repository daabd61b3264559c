/*
 * Turns a drawing callback into a PNG, SVG or PDF file. The destination is opened first, then the
 * whole picture is built in a memory buffer, and only a finished, non-empty buffer goes to the
 * ReplacingFile and is committed. Each format sets up its own paint device at the same resolution
 * and runs the same callback on it.
 */
#include "gui/display/PictureFile.h"

#include <string_view>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "core/datafile/ReplacingFile.h"

namespace talvane {

namespace {

// Pixels of a picture, in SVG and PDF files: the screen's usual 96 per inch, so that text
// in points has the size it has on the display.
constexpr int kPictureDpi = 96;

// Commit runs only after WriteAll has succeeded, so a partial write is never put in place of the
// earlier file.
bool SaveBytes(ReplacingFile& file, const QByteArray& bytes) {
    return file.WriteAll(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))) &&
           file.Commit();
}

}  // namespace

std::optional<PictureFormat> PictureFormatOfPath(const QString& path) {
    // suffix() is the part after the last dot: "run.1.PNG" gives "png", and "run" gives an empty
    // suffix, which matches no format.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QStringLiteral("png"))
        return PictureFormat::Png;
    if (suffix == QStringLiteral("svg"))
        return PictureFormat::Svg;
    if (suffix == QStringLiteral("pdf"))
        return PictureFormat::Pdf;
    return std::nullopt;
}

bool WritePictureFile(const QString& path, PictureFormat format, QSize size,
                      const std::function<void(QPainter&, QSize)>& draw, const QString& title,
                      std::string* problem) {
    if (size.width() <= 0 || size.height() <= 0)
        return false;
    // Before a large picture is drawn for nothing.
    ReplacingFile file(QFile::encodeName(path).toStdString());
    // Used where the file itself is at fault and has an error text to pass on. The plain `return
    // false` exits leave `problem` as the caller set it.
    const auto fail = [&file, problem] {
        if (problem != nullptr)
            *problem = file.error();
        return false;
    };
    if (file.handle() < 0)
        return fail();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return false;
    switch (format) {
        case PictureFormat::Png: {
            QImage image(size, QImage::Format_RGB32);
            // QImage gives a null image instead of throwing when the size is too large or its
            // memory can't be had.
            if (image.isNull())
                return false;
            // A new QImage has undefined pixels, so the background must be filled before drawing.
            image.fill(Qt::white);
            // PNG stores its density per metre: 96 / 0.0254 is 3779.5, rounded to 3780.
            const int dotsPerMeter = qRound(kPictureDpi / 0.0254);
            image.setDotsPerMeterX(dotsPerMeter);
            image.setDotsPerMeterY(dotsPerMeter);
            QPainter painter(&image);
            draw(painter, size);
            // Drawing must be finished before the image is encoded.
            painter.end();
            if (!image.save(&buffer, "PNG"))
                return false;
            break;
        }
        case PictureFormat::Svg: {
            QSvgGenerator generator;
            generator.setOutputDevice(&buffer);
            generator.setSize(size);
            // A view box equal to the size makes one drawing unit one picture pixel.
            generator.setViewBox(QRect(QPoint(0, 0), size));
            generator.setResolution(kPictureDpi);
            generator.setTitle(title);
            QPainter painter;
            if (!painter.begin(&generator))
                return false;
            draw(painter, size);
            // Ending the painter completes the document in the buffer, so its result counts as
            // part of the write.
            if (!painter.end())
                return false;
            break;
        }
        case PictureFormat::Pdf: {
            QPdfWriter writer(&buffer);
            writer.setResolution(kPictureDpi);
            writer.setTitle(title);
            writer.setCreator(QStringLiteral("The Talvane"));
            // The page is sized in inches: 960 x 480 pixels give 10 x 5 inches.
            const QSizeF inches(static_cast<double>(size.width()) / kPictureDpi,
                                static_cast<double>(size.height()) / kPictureDpi);
            // ExactMatch keeps Qt from swapping the size for a standard paper size close to it.
            // With the margins at zero, the paintable area is the whole page.
            writer.setPageSize(
                QPageSize(inches, QPageSize::Inch, QString(), QPageSize::ExactMatch));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter painter;
            if (!painter.begin(&writer))
                return false;
            // The page holds whole device pixels: draw on all of it.
            draw(painter, QSize(writer.width(), writer.height()));
            if (!painter.end())
                return false;
            break;
        }
    }
    buffer.close();
    if (bytes.isEmpty())
        return false;
    // fail() runs only when saving did not succeed, and its false becomes the result.
    return SaveBytes(file, bytes) || fail();
}

}  // namespace talvane
