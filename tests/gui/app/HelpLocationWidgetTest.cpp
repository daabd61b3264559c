/*
 * Checks where a help document is looked for when the program runs from bin: the program's own
 * folder wins, then share/talvane, and bin is named again when neither holds it. The tests build a
 * temporary install tree, place documents in it with PutDocument and compare the folder
 * HelpSourceFolder returns; two of them pass that folder on to HelpFileCopy and read the copy
 * back. The search goes by file name, so two documents can come from different folders.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "gui/app/HelpWindow.h"

namespace talvane {
namespace {

// A second document installed beside the help: the teacher's guide.
constexpr char kTeachersGuideFileName[] = "talvane-teachers-guide.html";

// An installed tree: <root>/bin holds the executables, <root>/share/talvane the data files.
struct InstalledTree {
    // Declared first because bin and data are initialised from it, in declaration order; its
    // destructor removes the tree.
    QTemporaryDir root;
    QString bin = root.filePath(QStringLiteral("bin"));
    QString data = root.filePath(QStringLiteral("share/talvane"));

    InstalledTree() {
        QDir().mkpath(bin);
        QDir().mkpath(data);
    }
};

void PutDocument(const QString& folder, const QByteArray& text,
                 const char* fileName = kHelpFileName) {
    // Closed when the function returns, so the text is on disk before a test looks for it.
    QFile file(QDir(folder).filePath(QString::fromLatin1(fileName)));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), text.size());
}

}  // namespace

class HelpLocationWidgetTest : public QObject {
    Q_OBJECT

  private slots:
    void sourceFolderPrefersTheProgramsFolder_data();
    void sourceFolderPrefersTheProgramsFolder();
    void installedDocumentIsCopied();
    void eachDocumentIsLookedUpByItsOwnName();
};

// Qt Test runs this first, by its _data name, and then the test once per row, with a new tree each
// time.
void HelpLocationWidgetTest::sourceFolderPrefersTheProgramsFolder_data() {
    QTest::addColumn<bool>("beside");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("expectInstalled");
    QTest::newRow("build tree: beside the executable") << true << false << false;
    QTest::newRow("installed: among the data files") << false << true << true;
    QTest::newRow("both: the executable's folder wins") << true << true << false;
    QTest::newRow("neither: named beside the executable") << false << false << false;
}

void HelpLocationWidgetTest::sourceFolderPrefersTheProgramsFolder() {
    QFETCH(bool, beside);
    QFETCH(bool, installed);
    QFETCH(bool, expectInstalled);
    InstalledTree tree;
    if (beside)
        PutDocument(tree.bin, "beside");
    if (installed)
        PutDocument(tree.data, "installed");

    QString folder = HelpSourceFolder(tree.bin);
    // Canonical paths drop links and .. parts, so differently spelled paths to one folder compare
    // equal.
    QCOMPARE(QFileInfo(folder).canonicalFilePath(),
             QFileInfo(expectInstalled ? tree.data : tree.bin).canonicalFilePath());
}

void HelpLocationWidgetTest::installedDocumentIsCopied() {
    InstalledTree tree;
    PutDocument(tree.data, "<html><body>installed</body></html>");
    HelpFileCopy copy(HelpSourceFolder(tree.bin));
    QVERIFY(copy.copied());
    QFile file(copy.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("<html><body>installed</body></html>"));
}

void HelpLocationWidgetTest::eachDocumentIsLookedUpByItsOwnName() {
    // A build tree whose help is beside the program, with the guide only among the installed
    // data files: each document is found where it is.
    InstalledTree tree;
    PutDocument(tree.bin, "help beside");
    PutDocument(tree.data, "guide installed", kTeachersGuideFileName);
    QCOMPARE(QFileInfo(HelpSourceFolder(tree.bin)).canonicalFilePath(),
             QFileInfo(tree.bin).canonicalFilePath());
    QCOMPARE(QFileInfo(HelpSourceFolder(tree.bin, kTeachersGuideFileName)).canonicalFilePath(),
             QFileInfo(tree.data).canonicalFilePath());
    // The name is needed twice: to choose the folder, then to choose the file copied from it. The
    // copy must stay alive while its file is read.
    HelpFileCopy guide(HelpSourceFolder(tree.bin, kTeachersGuideFileName), kTeachersGuideFileName);
    QVERIFY(guide.copied());
    QFile file(guide.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("guide installed"));
}

}  // namespace talvane

QTEST_MAIN(talvane::HelpLocationWidgetTest)
#include "HelpLocationWidgetTest.moc"
