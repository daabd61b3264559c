#pragma once

#include <QString>
#include <string>

namespace talvane {

// Record annotations and the identification line are 8-bit text in the data file.
inline std::string FileText(const QString& text) {
    return text.toLatin1().toStdString();
}

}  // namespace talvane
