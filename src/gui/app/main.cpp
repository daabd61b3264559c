#include <QApplication>
#include <QFont>
#include <QIcon>

#include "gui/app/MainWindow.h"

int main(int, char** argv) {
    // The program reads no command line: Qt sees the program's name only.
    int argumentCount = 1;
    char* arguments[] = {argv[0], nullptr};
    QApplication application(argumentCount, arguments);
    QApplication::setApplicationName(QStringLiteral("QEL"));
    // No application display name: the platform would append it to every caption.
    QApplication::setFont(QFont(QStringLiteral("Arial"), 8));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.talvane.Talvane"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.talvane.Talvane")));
    talvane::TForm1 window;
    window.show();
    return application.exec();
}
