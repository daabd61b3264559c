#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QString>
#include <QTimer>
#include <cstdio>
#include <string_view>

#include "core/app/Version.h"
#include "gui/app/MainWindow.h"

namespace {

constexpr const char* kUsage =
    "usage: talvane [FILE.qel | FILE.qex]\n"
    "       talvane --version | --help\n"
    "Opens the window; with FILE.qel, loads that experiment as Load Experiment does; with\n"
    "FILE.qex, opens that coded exercise as Open Exercise does.\n";

}  // namespace

int main(int argc, char** argv) {
    // The command line: an experiment to open (as a file manager passes it), or --version or
    // --help. Qt sees the program's name only.
    std::string experimentFile;  // the bytes of its name, as given
    int next = 1;
    if (next < argc && std::string_view(argv[next]) == "--version") {
        std::printf("talvane %.*s\n", static_cast<int>(talvane::kVersion.size()),
                    talvane::kVersion.data());
        return 0;
    }
    if (next < argc &&
        (std::string_view(argv[next]) == "--help" || std::string_view(argv[next]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (next < argc && std::string_view(argv[next]) == "--")
        ++next;
    else if (next < argc && argv[next][0] == '-') {
        std::fprintf(stderr, "talvane: unknown option %s\n%s", argv[next], kUsage);
        return 2;
    }
    if (next < argc)
        experimentFile = argv[next++];
    if (next < argc) {
        std::fprintf(stderr, "talvane: one file at a time\n%s", kUsage);
        return 2;
    }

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
    // Records a killed or crashed run left behind are offered back first.
    QTimer::singleShot(0, &window, [&window] { window.OfferRecovery(); });
    if (!experimentFile.empty()) {
        // Once the window is on the screen, so that its messages have a window to stand on.
        QTimer::singleShot(0, &window, [&window, experimentFile] {
            window.OpenFileFromCommandLine(experimentFile);
        });
    }
    return application.exec();
}
