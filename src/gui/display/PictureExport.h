#pragma once

#include <optional>

#include <QSize>
#include <QString>

#include "core/display/ChannelView.h"

class QWidget;

namespace talvane {

class Experiment;
class Prompter;

// "Export Picture": Qt's own file dialog for a PNG, SVG or PDF file. The extension of the
// chosen filter is added to a name typed without a known one. Empty when cancelled.
QString AskPicturePath(QWidget* parent);

// "Picture Size": the width and height in pixels, starting from `initial`. Empty when
// cancelled.
std::optional<QSize> AskPictureSize(QWidget* parent, QSize initial);

// "Export Picture...": asks for the file and the size (starting from `displaySize`, the
// display's own), then writes the display's picture (its channel views `views`). False when the
// user cancelled or the file could not be written; the user has then been told through `prompter`.
bool ExportPicture(QWidget* parent, const Experiment& experiment, const ChannelViews& views,
                   Prompter& prompter, QSize displaySize);

}  // namespace talvane
