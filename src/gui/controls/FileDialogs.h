#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace talvane {

// Kinds of file whose last folder is remembered, across runs, as the folder their dialogs
// start in.
enum class FileFolder {
    Experiments,  // Load and Save Experiment
    Exports,      // pictures, plots and CSV files
    Prints,       // pages printed to PDF
};

// What a file dialog asks for. The dialog is always Qt's own: the same on every desktop, and
// reachable by tests through the active modal widget. Every member has a default, so that a
// designated initializer may leave any out.
struct FileDialogRequest {
    QString ObjectName = {};   // "SaveDialog"
    QString Title = {};        // "Save Experiment"
    QStringList Filters = {};  // "QEL (*.qel)", ...; the first is selected at the start
    bool Save = true;          // false: an existing file is chosen, to be opened
    // Save: a name whose extension none of the filters lists gets the selected filter's
    // ("plot.v2" becomes "plot.v2.png"), for files whose kind is read from their extension.
    // Otherwise only a name without any extension gets it ("data" becomes "data.csv").
    bool ExtensionRequired = false;
    QString SuggestedName = {};  // put in the name box at the start ("talvane.pdf")
    FileFolder Folder = FileFolder::Exports;
};

// Shows the dialog and returns the chosen file's path, or an empty string when the dialog was
// cancelled. Saving, the extension is completed as the request says before the user is asked
// whether an existing file is to be replaced (No leaves the dialog open), so the question is
// always about the file that will be written. The dialog starts in the request's remembered
// folder (the working folder until one is remembered, or when it no longer exists), and the
// chosen file's folder becomes the remembered one.
QString AskFilePath(QWidget* parent, const FileDialogRequest& request);

// The folder a dialog for this kind of file starts in: the remembered one while it exists,
// otherwise the working folder.
QString StartingFolder(FileFolder folder);

// The remembered folder of a kind of file, or an empty string. Kept with QSettings under the
// organisation "The Talvane" and the application "Talvane".
QString RememberedFolder(FileFolder folder);
// Remembers the folder of `filePath` for its kind.
void RememberFolderOf(FileFolder folder, const QString& filePath);

}  // namespace talvane
