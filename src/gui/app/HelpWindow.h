#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QWidget>

class QTextBrowser;

namespace talvane {

// The name of the help document the Help menu shows, shipped beside the executable in a build,
// installed among the program's data files (see HelpSourceFolder). The teacher's guide is
// installed beside it for the teachers, with a menu entry of its own, and is not in the
// program's menus: its answers are not the students'.
inline constexpr char kHelpFileName[] = "talvane-help.html";

// The folder the document `fileName` is read from, for a program whose executable is in
// `programFolder`: that folder when the document is there; otherwise the installed data folder
// (`share/talvane` beside the executable's `bin`) when the document is there; otherwise
// `programFolder`, so that a missing document is named where a build puts it.
QString HelpSourceFolder(const QString& programFolder, const char* fileName = kHelpFileName);

// The copy of a help document made at start-up. The copy lives in a directory created for
// this run only (mode 0700, unique name in the temporary folder), which is removed with
// everything in it when the object is destroyed. Nothing is reported when the copy fails.
class HelpFileCopy {
  public:
    // Copies kHelpFileName from HelpSourceFolder of the program's executable's folder.
    HelpFileCopy();
    // Copies `fileName` from HelpSourceFolder of the program's executable's folder.
    explicit HelpFileCopy(const char* fileName);
    // Copies `fileName` from `sourceFolder`.
    explicit HelpFileCopy(const QString& sourceFolder, const char* fileName = kHelpFileName);

    HelpFileCopy(const HelpFileCopy&) = delete;
    HelpFileCopy& operator=(const HelpFileCopy&) = delete;

    // The file to show: the copy when it was made; otherwise the source's own path (which
    // then names the missing document, or a readable original when only the copy failed).
    const QString& path() const { return m_path; }
    // True when the copy exists in the private directory.
    bool copied() const { return m_copied; }
    // The private directory (empty when it could not be created).
    QString directory() const;

  private:
    QTemporaryDir m_directory;
    QString m_path;
    bool m_copied = false;
};

// The program's help window: a non-modal window that shows a help document, titled with the
// document's title ("The Talvane Help" when it has none). Only one exists per parent;
// ShowHelp creates it or brings it to the front.
class HelpWindow : public QWidget {
    Q_OBJECT

  public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the document at `helpFilePath`, or a text naming the path when the document
    // cannot be read. A document already shown from the same path keeps its position.
    void ShowDocument(const QString& helpFilePath);

    // The path last asked for, and whether its document is shown.
    const QString& documentPath() const { return m_path; }
    bool documentShown() const { return m_shown; }

    QTextBrowser* HelpBrowser = nullptr;

  private:
    QString m_path;
    bool m_shown = false;
};

// Shows a help document in the help window belonging to `parent` (a top-level help window
// when `parent` is null), creating the window on first use, and returns at once.
void ShowHelp(QWidget* parent, const QString& helpFilePath);

}  // namespace talvane
