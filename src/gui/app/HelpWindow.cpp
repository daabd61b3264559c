/*
 * Finds the help document, copies it to a temporary folder for the run and shows it in a reusable
 * window. HelpFileCopy settles which path to show, and ShowHelp passes a path to the one
 * HelpWindow of the given parent. A document that cannot be read is replaced by a page that says
 * so, so each step may fail without stopping the next.
 */
#include "gui/app/HelpWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

// The installed data folder relative to the installed executable's folder; the build sets it
// from its install directories.
#ifndef TALVANE_HELP_FROM_BINDIR
#define TALVANE_HELP_FROM_BINDIR "../share/talvane"
#endif

namespace talvane {

namespace {

const QString kWindowTitle = QStringLiteral("The Talvane Help");

QString SourcePath(const QString& folder, const char* fileName) {
    return QDir(folder).filePath(QString::fromLatin1(fileName));
}

// The message shown in place of a document that cannot be read.
QString MissingDocumentHtml(const QString& helpFilePath) {
    QString problem;
    if (helpFilePath.isEmpty()) {
        problem = QStringLiteral("No help file was found.");
    } else {
        problem = QStringLiteral("The help file %1:<br><b>%2</b>")
                      .arg(QFileInfo::exists(helpFilePath) ? QStringLiteral("cannot be read")
                                                           : QStringLiteral("does not exist"),
                           QDir::toNativeSeparators(helpFilePath).toHtmlEscaped());
    }
    // Both texts go into one arg call, which replaces the markers in a single pass. In two calls,
    // a path containing "%2" would itself be filled in. Paths are escaped because a name may hold
    // "<" or "&".
    return QStringLiteral(
               "<html><body><h2>The Talvane Help is not available</h2><p>%1</p>"
               "<p>The help document \"%2\" belongs in the program's folder; installing "
               "the program again puts it back.</p></body></html>")
        .arg(problem, helpFilePath.isEmpty() ? QString::fromLatin1(kHelpFileName)
                                             : QFileInfo(helpFilePath).fileName().toHtmlEscaped());
}

// The file is really opened, as existing does not mean readable; isFile rules out folders first.
// The QFile closes itself on return.
bool IsReadableFile(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

// Looks at direct children only, so a help window belonging to some deeper widget is not taken for
// this parent's.
HelpWindow* FindHelpWindow(QWidget* parent) {
    if (parent != nullptr)
        return parent->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
    // Without a parent there is nothing to search under, so the top-level windows are scanned.
    // Those with a parent are skipped, since a help window is top-level even when it has one.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<HelpWindow*>(widget);
        if (window != nullptr && window->parentWidget() == nullptr)
            return window;
    }
    return nullptr;
}

}  // namespace

QString HelpSourceFolder(const QString& programFolder, const char* fileName) {
    if (QFileInfo(SourcePath(programFolder, fileName)).isFile())
        return programFolder;
    // With the default setting, a program in /usr/bin gives /usr/share/talvane; cleanPath resolves
    // the "..".
    QString installed =
        QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral(TALVANE_HELP_FROM_BINDIR)));
    if (QFileInfo(SourcePath(installed, fileName)).isFile())
        return installed;
    return programFolder;
}

HelpFileCopy::HelpFileCopy() : HelpFileCopy(kHelpFileName) {}

// The program's folder is known only once the application object exists, so that must be created
// first.
HelpFileCopy::HelpFileCopy(const char* fileName)
    : HelpFileCopy(HelpSourceFolder(QCoreApplication::applicationDirPath(), fileName), fileName) {}

// m_path starts as the source, so leaving early or failing to copy still gives a path to show.
HelpFileCopy::HelpFileCopy(const QString& sourceFolder, const char* fileName)
    : m_directory(QDir(QDir::tempPath()).filePath(QStringLiteral("talvane-help-XXXXXX"))),
      m_path(SourcePath(sourceFolder, fileName)) {
    if (!m_directory.isValid() || !QFileInfo(m_path).isFile())
        return;
    QString target = m_directory.filePath(QString::fromLatin1(fileName));
    // The path is switched only after the copy succeeded, which keeps path() and copied() in step.
    if (QFile::copy(m_path, target)) {
        m_path = target;
        m_copied = true;
    }
}

QString HelpFileCopy::directory() const {
    return m_directory.isValid() ? m_directory.path() : QString();
}

// Qt::Window gives it a frame of its own although the parent still owns and deletes it.
HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(kWindowTitle);

    HelpBrowser = new QTextBrowser(this);
    HelpBrowser->setObjectName(QStringLiteral("HelpBrowser"));
    // Links to outside addresses are not handed to the desktop's browser.
    HelpBrowser->setOpenExternalLinks(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(HelpBrowser);
    resize(720, 600);
    // Escape closes the help, as it closes a dialog.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    close->setContext(Qt::WindowShortcut);
    // Closing only hides the window, so FindHelpWindow finds it again with its document and
    // position.
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

void HelpWindow::ShowDocument(const QString& helpFilePath) {
    // Only a document that was shown is skipped. After a failure the same path is tried again, so
    // a file that has since appeared is picked up.
    if (m_shown && helpFilePath == m_path)
        return;
    m_path = helpFilePath;
    m_shown = IsReadableFile(helpFilePath);
    if (m_shown) {
        HelpBrowser->clearHistory();
        HelpBrowser->setSource(QUrl::fromLocalFile(QFileInfo(helpFilePath).absoluteFilePath()),
                               QTextDocument::HtmlResource);
        HelpBrowser->document()->setDocumentMargin(8);
    } else {
        HelpBrowser->clearHistory();
        HelpBrowser->setHtml(MissingDocumentHtml(helpFilePath));
    }
    // The browser's title is asked for only after a successful load, so the error page carries the
    // default title.
    const QString title = m_shown ? HelpBrowser->documentTitle() : QString();
    setWindowTitle(title.isEmpty() ? kWindowTitle : title);
}

void ShowHelp(QWidget* parent, const QString& helpFilePath) {
    HelpWindow* window = FindHelpWindow(parent);
    if (window == nullptr)
        window = new HelpWindow(parent);
    window->ShowDocument(helpFilePath);
    // show() alone would leave a minimized window minimized.
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace talvane
