/*
 * Builds a fixed-size About box: a framed panel of labels with an OK button below it. The layout
 * is in pixels, and each label passes through a helper that enlarges it when its font needs more
 * room. That helper measures the label as it stands, so text, font and word wrap have to be set
 * before it is called, and the panel needs its geometry first.
 */
#include "gui/app/TAboutDlg.h"
#include "core/app/Version.h"

#include <algorithm>

#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace talvane {

namespace {

// Sizes the font in pixels, not points, so that the text keeps its proportion to the pixel layout
// whatever the screen's DPI.
QFont PixelFont(const char* family, int pixels, bool bold, bool italic = false) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void SetTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// Places `label` at `x`,`y` with the given size, grown (about its centre, within the panel)
// where the font needs more room than the layout gives, so that no text is cut off.
void Place(QLabel* label, int x, int y, int width, int height, int panelWidth) {
    QFontMetrics metrics(label->font());
    // A wrapped label keeps its width and can only grow taller. A single line asks for its text
    // width plus 2 spare pixels.
    int needed = label->wordWrap() ? width : metrics.horizontalAdvance(label->text()) + 2;
    if (needed > width) {
        int grow = std::min(needed - width, panelWidth - 2 * 4 - width);
        x = std::max(4, x - (grow + 1) / 2);
        width += grow;
    }
    // Taken after the widening, because the height of wrapped text depends on the final width.
    // Extra height goes downwards only, since y stays put.
    int neededHeight = label->wordWrap() ? label->heightForWidth(width) : metrics.height();
    height = std::max(height, neededHeight);
    label->setGeometry(x, y, width, height);
}

}  // namespace

TAboutDlg::TAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutDlg"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(360, 198);

    // Lowered outer and raised inner bevel: the etched frame of a sunken box.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setMidLineWidth(0);
    // Set before the labels are placed, as they read Panel1->width() for their limit.
    Panel1->setGeometry(8, 8, 345, 153);

    ProductName = new QLabel(QStringLiteral("The Talvane"), Panel1);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setFont(PixelFont("Times New Roman", 32, true, true));
    ProductName->setAlignment(Qt::AlignCenter);
    SetTextColour(ProductName, Qt::blue);
    Place(ProductName, 48, 8, 252, 36, Panel1->width());

    Version = new QLabel(
        QStringLiteral("Version %1 (%2)")
            .arg(QString::fromLatin1(kVersion.data(), static_cast<qsizetype>(kVersion.size())),
                 QString::fromLatin1(kReleaseDate.data(),
                                     static_cast<qsizetype>(kReleaseDate.size()))),
        Panel1);
    Version->setObjectName(QStringLiteral("Version"));
    Version->setFont(PixelFont("Arial", 11, true));
    SetTextColour(Version, Qt::black);
    Place(Version, 104, 48, 135, 13, Panel1->width());

    Label1 = new QLabel(
        QStringLiteral(
            "A simulation of an electrophysiological experiment at a rat neuromuscular junction."),
        Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(PixelFont("Arial", 12, true));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Makes Place work out the height with heightForWidth instead of widening the label to fit the
    // sentence on one line.
    Label1->setWordWrap(true);
    SetTextColour(Label1, Qt::black);
    Place(Label1, 40, 72, 265, 41, Panel1->width());

    Copyright = new QLabel(QStringLiteral("Copyright (c) 2026 The Talvane developers. MIT License"),
                           Panel1);
    Copyright->setObjectName(QStringLiteral("Copyright"));
    Copyright->setFont(PixelFont("Arial", 11, true));
    SetTextColour(Copyright, Qt::black);
    Place(Copyright, 8, 128, 319, 13, Panel1->width());

    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    // Unlike the labels, the button's font is 8 points, so its pixel size follows the screen's DPI
    // while the button stays 105 by 25.
    QFont buttonFont(QStringLiteral("Arial"), 8);
    buttonFont.setBold(true);
    bOK->setFont(buttonFont);
    bOK->setGeometry(128, 168, 105, 25);
    bOK->setDefault(true);
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace talvane
