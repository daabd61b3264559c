#include "gui/display/DisplayPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <QBuffer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QPolygon>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QStringList>
#include <QSvgGenerator>
#include <QVBoxLayout>

#include "core/app/Experiment.h"
#include "core/app/Prompter.h"
#include "core/datafile/DataFile.h"
#include "core/display/TraceGeometry.h"
#include "core/numbers/NumberFormat.h"
#include "gui/controls/FileDialogs.h"

namespace talvane {

namespace {

// Pixels of a picture, in SVG and PDF files: the screen's usual 96 per inch, so that text
// in points has the size it has on the display.
constexpr int kPictureDpi = 96;
// Gap between the traces and the time labels, pixels, as on the window.
constexpr int kLabelGap = 2;
// Largest picture side the size dialog offers, pixels.
constexpr int kMaxPictureSide = 20000;

const QString kPngFilter = QStringLiteral("PNG image (*.png)");
const QString kSvgFilter = QStringLiteral("SVG drawing (*.svg)");
const QString kPdfFilter = QStringLiteral("PDF document (*.pdf)");

QColor ToQColor(const Rgb& rgb) {
    return QColor(rgb.Red, rgb.Green, rgb.Blue);
}

QPen CosmeticPen(const QColor& color) {
    QPen pen(color, 1);
    pen.setCosmetic(true);
    return pen;
}

QFont NameFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    return font;
}

QFont TimeLabelFont() {
    QFont font = NameFont();
    font.setBold(true);
    return font;
}

int ChannelCount(const Experiment& experiment) {
    return std::clamp(static_cast<int>(experiment.FileHeader.NumChannels), 1, kMaxChannels);
}

// Every channel of the record in `samples`, clipped to its frame as the display clips it:
// a point outside moves to the frame's edge, the first such point is joined to the trace and
// the pen is lifted for the rest of the run outside.
void DrawClippedRecord(QPainter& painter, const ChannelTable& channels, int channelCount,
                       const std::vector<int16_t>& samples, long long numSamples) {
    QPolygon run;
    auto flushRun = [&] {
        if (run.size() >= 2)
            painter.drawPolyline(run);
        run.clear();
    };
    for (int ch = 0; ch < channelCount; ++ch) {
        const TChannel& channel = channels[ch];
        int outside = 0;
        run.clear();
        for (long long i = 0; i < numSamples; ++i) {
            const int v = samples[static_cast<size_t>(i * channelCount + (channelCount - 1 - ch))];
            PixelPoint point = ChannelPoint(channel, static_cast<double>(i), v);
            if (point.x < channel.Left || point.x > channel.Right || point.y < channel.Top ||
                point.y > channel.Bottom) {
                point.x = std::clamp(point.x, channel.Left, std::max(channel.Left, channel.Right));
                point.y = std::clamp(point.y, channel.Top, std::max(channel.Top, channel.Bottom));
                ++outside;
            } else {
                outside = 0;
            }
            if (i == 0 || outside > 1)
                flushRun();
            run.append(QPoint(point.x, point.y));
        }
        flushRun();
    }
}

QString TimeLabel(const Experiment& experiment, double sampleIndex) {
    double interval = experiment.CurrentRecord.Header.SampleInterval;
    if (!(std::isfinite(interval) && interval > 0))
        interval = experiment.FileHeader.SampleInterval;
    // The display's text without the blanks that pad it to a width: the picture aligns it.
    return QString::fromStdString(FormatNumbers("%5.4g ms", {sampleIndex * interval * 1000},
                                                experiment.decimalSeparator()))
        .trimmed();
}

bool SaveBytes(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

}  // namespace

QRect DisplayPictureTraceArea(const QPaintDevice& device, QSize size) {
    QFontMetrics metrics(TimeLabelFont(), &device);
    const int height = size.height() - kLabelGap - metrics.height();
    if (size.width() <= 0 || height <= 0)
        return QRect();
    return QRect(0, 0, size.width(), height);
}

void DrawDisplayPicture(QPainter& painter, QSize size, const Experiment& experiment) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    const QRect area = painter.device() != nullptr
                           ? DisplayPictureTraceArea(*painter.device(), size)
                           : QRect(QPoint(0, 0), size);
    if (area.isEmpty()) {
        painter.restore();
        return;
    }

    // The frames laid out on the picture, and scratch copies of what reading a record changes.
    const int channelCount = ChannelCount(experiment);
    ChannelTable channels = experiment.Channel;
    LayoutChannels(channels, channelCount, area.width(), area.height());
    TFileHeader header = experiment.FileHeader;
    TRecordHeader recordHeader;
    ChannelTable readChannels = experiment.Channel;
    std::vector<int16_t> samples(kSweepBufferSize, 0);
    auto drawRecord = [&](int recordNum, const Rgb& color) {
        if (recordNum < 1 || !LoadRecord(header, recordHeader, recordNum, samples, readChannels)) {
            return false;
        }
        const long long numSamples =
            std::min<long long>(header.NumSamples, static_cast<long long>(samples.size()) /
                                                       std::max(header.NumChannels, 1));
        painter.setPen(CosmeticPen(ToQColor(color)));
        DrawClippedRecord(painter, channels, std::min(channelCount, header.NumChannels), samples,
                          numSamples);
        return true;
    };

    // The superimposed records, then the current one over them.
    const TDisplayedRecords& list = experiment.DisplayedRecords;
    int current = list.CurrentRecord;
    for (int i = 0; i < TDisplayedRecords::kSlots && list.Records[i] > 0; ++i) {
        if (list.Markers[i] == TDisplayedRecords::Current)
            current = list.Records[i];
    }
    QColor lastColor = ToQColor(experiment.Channel[0].Color);
    for (int i = 0; i < TDisplayedRecords::kSlots && list.Records[i] > 0; ++i) {
        if (list.Records[i] != current && drawRecord(list.Records[i], kAqua))
            lastColor = ToQColor(kAqua);
    }
    if (drawRecord(current, kBlue))
        lastColor = ToQColor(kBlue);

    // Channel names, black on white at the middle of each frame's left edge.
    QFont nameFont = NameFont();
    painter.setFont(nameFont);
    QFontMetrics nameMetrics(nameFont, painter.device());
    for (int ch = 0; ch < channelCount; ++ch) {
        const TChannel& channel = channels[ch];
        const QString name = QStringLiteral(" ") + QString::fromStdString(channel.ChannelName);
        const int top = TruncToInt((static_cast<double>(channel.Top) + channel.Bottom) / 2);
        const QRect box(channel.Left, top, nameMetrics.horizontalAdvance(name),
                        nameMetrics.height());
        painter.fillRect(box, Qt::white);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
    }

    // The dotted 0 mV line, in the colour of the last trace drawn.
    const TChannel& channel0 = channels[0];
    if (channel0.yMin <= 0 && channel0.yMax >= 0) {
        const int y0 = TruncToInt(
            channel0.Bottom - static_cast<double>(TruncToInt(-channel0.yMin * channel0.yScale)));
        QPen dotted = CosmeticPen(lastColor);
        dotted.setStyle(Qt::CustomDashLine);
        dotted.setCapStyle(Qt::FlatCap);
        dotted.setDashPattern({1, 1});
        painter.setPen(dotted);
        painter.drawLine(channel0.Left, y0, channel0.Right, y0);
    }

    // The times of the first and last sample shown, under the traces.
    const QFont labelFont = TimeLabelFont();
    painter.setFont(labelFont);
    painter.setPen(Qt::black);
    const QRect strip(0, area.bottom() + 1 + kLabelGap, size.width(),
                      size.height() - area.height() - kLabelGap);
    painter.drawText(strip, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     TimeLabel(experiment, channel0.xMin));
    painter.drawText(strip, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                     TimeLabel(experiment, channel0.xMax));
    painter.restore();
}

std::optional<PictureFormat> PictureFormatOfPath(const QString& path) {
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
                      const std::function<void(QPainter&, QSize)>& draw, const QString& title) {
    if (size.width() <= 0 || size.height() <= 0)
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return false;
    switch (format) {
        case PictureFormat::Png: {
            QImage image(size, QImage::Format_RGB32);
            if (image.isNull())
                return false;
            image.fill(Qt::white);
            const int dotsPerMeter = qRound(kPictureDpi / 0.0254);
            image.setDotsPerMeterX(dotsPerMeter);
            image.setDotsPerMeterY(dotsPerMeter);
            QPainter painter(&image);
            draw(painter, size);
            painter.end();
            if (!image.save(&buffer, "PNG"))
                return false;
            break;
        }
        case PictureFormat::Svg: {
            QSvgGenerator generator;
            generator.setOutputDevice(&buffer);
            generator.setSize(size);
            generator.setViewBox(QRect(QPoint(0, 0), size));
            generator.setResolution(kPictureDpi);
            generator.setTitle(title);
            QPainter painter;
            if (!painter.begin(&generator))
                return false;
            draw(painter, size);
            if (!painter.end())
                return false;
            break;
        }
        case PictureFormat::Pdf: {
            QPdfWriter writer(&buffer);
            writer.setResolution(kPictureDpi);
            writer.setTitle(title);
            writer.setCreator(QStringLiteral("The Talvane"));
            const QSizeF inches(static_cast<double>(size.width()) / kPictureDpi,
                                static_cast<double>(size.height()) / kPictureDpi);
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
    return !bytes.isEmpty() && SaveBytes(path, bytes);
}

QString AskPicturePath(QWidget* parent) {
    // A name without a picture extension gets the chosen filter's.
    return AskFilePath(parent, {.ObjectName = QStringLiteral("ExportPictureDialog"),
                                .Title = QStringLiteral("Export Picture"),
                                .Filters = {kPngFilter, kSvgFilter, kPdfFilter},
                                .ExtensionRequired = true,
                                .Folder = FileFolder::Exports});
}

std::optional<QSize> AskPictureSize(QWidget* parent, QSize initial) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("PictureSizeDialog"));
    dialog.setWindowTitle(QStringLiteral("Picture Size"));
    auto* width = new QSpinBox(&dialog);
    width->setObjectName(QStringLiteral("sbWidth"));
    auto* height = new QSpinBox(&dialog);
    height->setObjectName(QStringLiteral("sbHeight"));
    for (QSpinBox* box : {width, height}) {
        box->setRange(16, kMaxPictureSide);
        box->setSuffix(QStringLiteral(" pixels"));
    }
    width->setValue(initial.width());
    height->setValue(initial.height());
    width->setAccessibleName(QStringLiteral("Picture width in pixels"));
    height->setAccessibleName(QStringLiteral("Picture height in pixels"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("bOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("bCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Width:"), width);
    form->addRow(QStringLiteral("&Height:"), height);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    width->setFocus();
    width->selectAll();

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return QSize(width->value(), height->value());
}

bool ExportPicture(QWidget* parent, const Experiment& experiment, Prompter& prompter,
                   QSize displaySize) {
    const QString path = AskPicturePath(parent);
    if (path.isEmpty())
        return false;
    const std::optional<PictureFormat> format = PictureFormatOfPath(path);
    if (!format)
        return false;
    if (displaySize.width() < 16 || displaySize.height() < 16)
        displaySize = QSize(640, 400);
    const std::optional<QSize> size = AskPictureSize(parent, displaySize);
    if (!size)
        return false;
    const bool written = WritePictureFile(
        path, *format, *size,
        [&experiment](QPainter& painter, QSize at) { DrawDisplayPicture(painter, at, experiment); },
        QStringLiteral("The Talvane display"));
    if (!written)
        prompter.Warn("The picture could not be written to " + path.toStdString());
    return written;
}

}  // namespace talvane
