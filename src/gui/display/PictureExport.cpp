/*
 * Leads the user through exporting the display as a picture and hands the result to the file
 * writer. ExportPicture runs the steps in order: AskPicturePath for the file, PictureFormatOfPath
 * for its format, AskPictureSize for the pixels, then WritePictureFile with a callback that draws
 * the display at the chosen size. Leaving either dialog ends the export before anything is
 * written.
 */
#include "gui/display/PictureExport.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>

#include "core/app/Experiment.h"
#include "core/app/Prompter.h"
#include "gui/controls/FileDialogs.h"
#include "gui/display/DisplayPicture.h"
#include "gui/display/PictureFile.h"

namespace talvane {

namespace {

// Largest picture side the size dialog offers, pixels.
constexpr int kMaxPictureSide = 20000;

const QString kPngFilter = QStringLiteral("PNG image (*.png)");
const QString kSvgFilter = QStringLiteral("SVG drawing (*.svg)");
const QString kPdfFilter = QStringLiteral("PDF document (*.pdf)");

}  // namespace

QString AskPicturePath(QWidget* parent) {
    // A name without a picture extension gets the chosen filter's.
    return AskFilePath(parent, {.ObjectName = QStringLiteral("ExportPictureDialog"),
                                .Title = QStringLiteral("Export Picture"),
                                .Filters = {kPngFilter, kSvgFilter, kPdfFilter},
                                .ExtensionRequired = true,
                                .Folder = FileFolder::Exports});
}

// Builds the dialog on the stack, so it and its child widgets are gone on return. An initial side
// outside 16 to kMaxPictureSide is moved to the nearest limit by the spin box.
std::optional<QSize> AskPictureSize(QWidget* parent, QSize initial) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("PictureSizeDialog"));
    dialog.setWindowTitle(QStringLiteral("Picture Size"));
    auto* width = new QSpinBox(&dialog);
    width->setObjectName(QStringLiteral("sbWidth"));
    auto* height = new QSpinBox(&dialog);
    height->setObjectName(QStringLiteral("sbHeight"));
    for (QSpinBox* box : {width, height}) {
        // The range must be set before the value: a new QSpinBox stops at 99, so a width of 640
        // set first would be cut to 99.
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

    // exec() blocks until a button or the window's close ends the dialog; the boxes still exist
    // afterwards, so their values can be read directly.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return QSize(width->value(), height->value());
}

bool ExportPicture(QWidget* parent, const Experiment& experiment, const ChannelViews& views,
                   Prompter& prompter, QSize displaySize) {
    const QString path = AskPicturePath(parent);
    if (path.isEmpty())
        return false;
    const std::optional<PictureFormat> format = PictureFormatOfPath(path);
    if (!format)
        return false;
    // Both sides are replaced together when either is under the dialog's minimum: 1200 x 10
    // becomes 640 x 400, not 1200 x 400.
    if (displaySize.width() < 16 || displaySize.height() < 16)
        displaySize = QSize(640, 400);
    const std::optional<QSize> size = AskPictureSize(parent, displaySize);
    if (!size)
        return false;
    std::string problem;
    // The callback holds `experiment` and `views` by reference, which works because
    // WritePictureFile calls it before returning and does not keep it.
    const bool written = WritePictureFile(
        path, *format, *size,
        [&experiment, &views](QPainter& painter, QSize at) {
            DrawDisplayPicture(painter, at, experiment, views);
        },
        QStringLiteral("The Talvane display"), &problem);
    // `problem` can still be empty here, since some failures, such as an image that can't be
    // allocated, return false without a reason. The brackets are then left out.
    if (!written)
        prompter.Warn("The picture could not be written to " + path.toStdString() +
                      (problem.empty() ? "" : " (" + problem + ")"));
    return written;
}

}  // namespace talvane
