/*
 * Asks for a file name in Qt's own dialog and keeps, for each kind of file, the folder it was last
 * chosen from. AskFilePath runs a ProgramFileDialog modally, reads its result only after
 * acceptance, then stores the folder in the settings, where StartingFolder finds it for the next
 * dialog. A name that Qt would leave as typed is completed in accept() and handed to chosen()
 * through m_completed.
 */
#include "gui/controls/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSettings>

namespace talvane {

namespace {

// These keys are stored in the user's settings: changing one loses the folder remembered under it.
QString SettingsKey(FileFolder folder) {
    switch (folder) {
        case FileFolder::Experiments:
            return QStringLiteral("folders/experiments");
        case FileFolder::Exports:
            return QStringLiteral("folders/exports");
        case FileFolder::Prints:
            return QStringLiteral("folders/prints");
    }
    return QStringLiteral("folders/exports");
}

// A QSettings cannot be copied, so it is built directly in the return statement; each caller uses
// its own short-lived one.
QSettings ProgramSettings() {
    return QSettings(QStringLiteral("The Talvane"), QStringLiteral("Talvane"));
}

// The extensions a filter lists: "PNG image (*.png)" gives {"png"}.
QStringList FilterExtensions(const QString& filter) {
    // Takes letters and digits only, so "*.*" yields no extension and "*.tar.gz" yields "tar".
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    QStringList extensions;
    for (auto match = pattern.globalMatch(filter); match.hasNext();)
        extensions << match.next().captured(1);
    return extensions;
}

// Qt's own file dialog, which completes a name with the selected filter's extension before
// it checks for a file to replace.
class ProgramFileDialog : public QFileDialog {
  public:
    ProgramFileDialog(QWidget* parent, const FileDialogRequest& request)
        : QFileDialog(parent, request.Title), m_extensionRequired(request.ExtensionRequired) {
        setObjectName(request.ObjectName);
        setOption(QFileDialog::DontUseNativeDialog);
        setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        setNameFilters(request.Filters);
        for (const QString& filter : request.Filters)
            m_listed << FilterExtensions(filter);
        // Without any listed extension, value(0) is an empty string and Qt adds nothing.
        setDefaultSuffix(m_listed.value(0));
        // Not Qt's last visited folder, which any dialog of this run may have set.
        setDirectory(StartingFolder(request.Folder));
        if (!request.SuggestedName.isEmpty())
            selectFile(request.SuggestedName);
    }

    // The chosen file, once the dialog was accepted.
    QString chosen() const {
        // A completed path wins, because selectedFiles() still reports the name without the added
        // extension.
        if (!m_completed.isEmpty())
            return m_completed;
        const QStringList files = selectedFiles();
        return files.isEmpty() ? QString() : files.front();
    }

    void accept() override {
        m_completed.clear();
        if (acceptMode() == QFileDialog::AcceptSave) {
            const QString extension = FilterExtensions(selectedNameFilter()).value(0);
            // Qt adds it to a name without an extension, then asks about that file.
            setDefaultSuffix(extension);
            // Read after the suffix is set, since selectedFiles() already applies it: with PNG
            // selected, "plot" arrives here as "plot.png" and needs no further completion.
            const QStringList files = selectedFiles();
            if (m_extensionRequired && files.size() == 1 && !extension.isEmpty()) {
                const QFileInfo typed(files.front());
                // "plot.v2" has the unlisted suffix "v2" and becomes "plot.v2.png"; "plot.jpg"
                // stays if any filter lists jpg, even when another is selected. A directory is
                // left to Qt, which opens it.
                if (!typed.isDir() && !isListed(typed.fileName())) {
                    const QString completed = files.front() + '.' + extension;
                    // On No, m_completed is still empty and the dialog stays open for another
                    // name.
                    if (QFileInfo::exists(completed) && !confirmReplacing(completed))
                        return;
                    m_completed = completed;
                    // Skips QFileDialog::accept(), which would check the typed name instead of the
                    // completed one.
                    QDialog::accept();
                    return;
                }
            }
        }
        QFileDialog::accept();
    }

  private:
    bool isListed(const QString& fileName) const {
        // Only the part after the last dot counts, and "PLOT.PNG" matches a listed "png".
        const QString suffix = QFileInfo(fileName).suffix();
        return !suffix.isEmpty() && m_listed.contains(suffix, Qt::CaseInsensitive);
    }

    // The question Qt's dialog asks before it replaces a file, in its words.
    bool confirmReplacing(const QString& path) {
        // Translated in QFileDialog's context, so Qt's own translations apply.
        const QString question = QFileDialog::tr("%1 already exists.\nDo you want to replace it?")
                                     .arg(QFileInfo(path).fileName());
        return QMessageBox::warning(this, windowTitle(), question,
                                    QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::No) == QMessageBox::Yes;
    }

    bool m_extensionRequired;
    QStringList m_listed;
    QString m_completed;
};

}  // namespace

QString AskFilePath(QWidget* parent, const FileDialogRequest& request) {
    ProgramFileDialog dialog(parent, request);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QString path = dialog.chosen();
    if (!path.isEmpty())
        RememberFolderOf(request.Folder, path);
    return path;
}

QString StartingFolder(FileFolder folder) {
    const QString remembered = RememberedFolder(folder);
    return !remembered.isEmpty() && QFileInfo(remembered).isDir() ? remembered
                                                                  : QDir::currentPath();
}

QString RememberedFolder(FileFolder folder) {
    return ProgramSettings().value(SettingsKey(folder)).toString();
}

void RememberFolderOf(FileFolder folder, const QString& filePath) {
    // Stored as an absolute path, so it holds whatever folder a later run starts in.
    ProgramSettings().setValue(SettingsKey(folder), QFileInfo(filePath).absolutePath());
}

}  // namespace talvane
