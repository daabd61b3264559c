/*
 * Tests the help window, the temporary copy of the help that it shows, the two shipped HTML
 * documents and the About box. ShowHelp returns no window, so the tests find it among the parent's
 * children with HelpWindowsOf and read its browser. HelpFileCopy owns a temporary directory that
 * goes when the object does, so a copy has to outlive its use. The shipped documents are checked
 * twice over: rendered through the browser, and as raw HTML searched with patterns and Section.
 * The About box is measured first by its geometry and then by the pixels it draws.
 */
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include <cstdlib>
#include <memory>

#include "gui/app/HelpWindow.h"
#include "gui/app/MainWindow.h"
#include "gui/app/TAboutDlg.h"
#include "support/FakePrompter.h"

namespace talvane {
namespace {

// The teacher's guide, installed beside the help for the teachers only.
constexpr char kTeachersGuideFileName[] = "talvane-teachers-guide.html";

// A help document as shipped, from the source tree.
QString ShippedPath(const char* fileName) {
    // The source folder is compiled in, so the documents are found whatever folder the test is run
    // from.
    return QDir(QStringLiteral(TALVANE_SOURCE_DIR))
        .filePath(QStringLiteral("docs/help/") + QString::fromLatin1(fileName));
}

QString ShippedHelpPath() {
    return ShippedPath(kHelpFileName);
}

// The file is closed on return, so a following ShowHelp or HelpFileCopy reads the whole text. A
// failed check returns from this helper only; the calling test goes on.
void WriteText(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), text.size());
}

// A file that cannot be opened reads as empty, the same as an empty file. Callers that search the
// text check for this first, or look for something that must be present.
QByteArray ReadText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The text of `html` from the anchor named `name` to the next heading of the same or a higher
// level (an <h2> or <h3>), or to the end.
QString Section(const QString& html, const QString& name) {
    // The result begins at the name attribute itself, inside the tag, so it is empty only when the
    // anchor is absent.
    qsizetype start = html.indexOf(QStringLiteral("name=\"%1\"").arg(name));
    if (start < 0)
        return {};
    // The search starts after the anchor's own heading tag, provided the anchor stands inside that
    // heading; an anchor placed before its heading would end its section at once. With start 100
    // and the next heading at 250, 150 characters are returned; with no further heading, -1 makes
    // mid() run to the end.
    qsizetype end = html.indexOf(QRegularExpression(QStringLiteral("<h[23]>")), start);
    return html.mid(start, end < 0 ? -1 : end - start);
}

// The title differs from the <h1>, so a test that finds "The Talvane Help" as the document's title
// knows it was read from <title> and not from the heading.
const QByteArray kSmallDocument =
    "<html><head><title>The Talvane Help</title></head>"
    "<body><h1>The Talvane</h1><p>Press Do Sweep.</p></body></html>";

// The empty name matches children of whatever object name. A closed window is still a child until
// it is deleted, so it is counted too, which is what lets the tests detect a second window.
QList<HelpWindow*> HelpWindowsOf(QWidget& parent) {
    return parent.findChildren<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
}

// Calls ShowHelp and reports whether an event loop ran inside it (a modal window would run
// one); a modal window left open is closed so the test cannot block.
bool ShowHelpRanEventLoop(QWidget* parent, const QString& path) {
    bool inside = true;
    bool ranInside = false;
    // A zero timer fires at the next turn of an event loop. If ShowHelp runs one, the timer fires
    // there while inside is still true and ranInside is set; otherwise it fires in processEvents()
    // below, when inside is already false.
    QTimer::singleShot(0, [&] {
        if (inside)
            ranInside = true;
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    ShowHelp(parent, path);
    inside = false;
    // Lets the pending timer fire now, while the local variables it captured by reference still
    // exist.
    QCoreApplication::processEvents();
    return ranInside;
}

// Returns 0 when stat fails, which cannot be mistaken for the expected 0700. The mask removes the
// file type and keeps the special bits along with the ordinary ones: a directory's 040700 gives
// 0700, while a set sticky bit would give 01700 and be noticed.
mode_t PermissionBits(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

// Where `label` draws its text (word-wrapped where it wraps), in the label's coordinates.
QRect TextRect(const QLabel* label) {
    // boundingRect() lays the text out in the given rectangle but does not clip the result to it.
    // Text too long for the label therefore gives a larger rectangle, and TextFits relies on that
    // to see the overflow.
    QFontMetrics metrics(label->font());
    int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    return metrics.boundingRect(label->contentsRect(), flags, label->text());
}

// True when `label`'s text fits inside the label as drawn.
bool TextFits(const QLabel* label) {
    return label->contentsRect().contains(TextRect(label));
}

}  // namespace

// The class has no data members: the tests make their own folders, windows and copies, so none
// depends on what another left behind and one can be run alone.
class HelpWidgetTest : public QObject {
    Q_OBJECT

  private slots:
    void showHelpReturnsAtOnceAndShowsTheDocument();
    void showHelpReusesTheOneWindow();
    void escapeClosesTheHelp();
    void missingFileShowsAMessageNamingThePath();
    void emptyPathShowsAMessage();
    void fileAppearingLaterIsShownAtTheNextCall();

    void copyGoesIntoAPrivateDirectoryRemovedWithTheObject();
    void eachRunGetsItsOwnDirectory();
    void missingSourceGivesTheSourcePathAndNoCopy();
    void defaultSourceIsTheExecutablesFolder();

    void shippedDocumentLoadsWithItsTitle();
    void shippedDocumentLinksMoveWithinTheDocument();
    void shippedDocumentNamesEveryControlAndCommand();
    void shippedDocumentLinksResolveAndNeedNothingOutside_data();
    void shippedDocumentLinksResolveAndNeedNothingOutside();
    void guidedExperimentsAskForAPredictionAndKeepTheNumbersBack();
    void guideAnswersEveryGuidedExperimentWithItsValues();
    void guideIsShownInTheSameWindowUnderItsOwnTitle();
    void aDocumentIsCopiedUnderItsOwnName();
    void helpMenuLeavesTheTeachersGuideOut();

    void aboutBoxIsTheDesignedWindow();
    void aboutBoxShowsEveryTextWhole();
    void aboutBoxLook();
    void aboutOkClosesTheBox();
};

void HelpWidgetTest::showHelpReturnsAtOnceAndShowsTheDocument() {
    QTemporaryDir folder;
    QString path = folder.filePath(QString::fromLatin1(kHelpFileName));
    WriteText(path, kSmallDocument);
    // Never shown; it only owns the help window. Being declared after the folder, it is destroyed
    // first, so the help window is gone before its file is removed.
    QWidget mainWindow;

    QVERIFY(!ShowHelpRanEventLoop(&mainWindow, path));

    QList<HelpWindow*> windows = HelpWindowsOf(mainWindow);
    QCOMPARE(windows.size(), 1);
    HelpWindow* window = windows.front();
    QVERIFY(window->isVisible());
    // Owned by the main window as a child, yet a separate top-level window and not a widget drawn
    // inside its parent.
    QVERIFY(window->isWindow());
    QVERIFY(!window->isModal());
    QCOMPARE(window->windowTitle(), QStringLiteral("The Talvane Help"));
    QVERIFY(window->documentShown());
    QCOMPARE(window->HelpBrowser->documentTitle(), QStringLiteral("The Talvane Help"));
    QVERIFY(window->HelpBrowser->toPlainText().contains(QStringLiteral("Press Do Sweep.")));
    QVERIFY(window->width() >= 600 && window->height() >= 450);
}

void HelpWidgetTest::showHelpReusesTheOneWindow() {
    QTemporaryDir folder;
    QString path = folder.filePath(QString::fromLatin1(kHelpFileName));
    WriteText(path, kSmallDocument);
    QWidget mainWindow;

    ShowHelp(&mainWindow, path);
    HelpWindow* first = HelpWindowsOf(mainWindow).front();
    // The pointer is used again below, which is valid because closing hides the help window
    // without deleting it.
    first->close();
    QVERIFY(!first->isVisible());

    ShowHelp(&mainWindow, path);
    QCOMPARE(HelpWindowsOf(mainWindow).size(), 1);
    QCOMPARE(HelpWindowsOf(mainWindow).front(), first);
    QVERIFY(first->isVisible());

    // Another main window has a help window of its own.
    QWidget otherWindow;
    // The window is kept per parent and not once for the whole program, so this call must leave
    // the first parent's window alone.
    ShowHelp(&otherWindow, path);
    QCOMPARE(HelpWindowsOf(otherWindow).size(), 1);
    QVERIFY(HelpWindowsOf(otherWindow).front() != first);
}

// Escape, typed in the document, closes the help window as it closes a dialog.
void HelpWidgetTest::escapeClosesTheHelp() {
    QTemporaryDir folder;
    QString path = folder.filePath(QString::fromLatin1(kHelpFileName));
    WriteText(path, kSmallDocument);
    QWidget mainWindow;
    ShowHelp(&mainWindow, path);
    HelpWindow* help = HelpWindowsOf(mainWindow).front();
    // Exposure and activation come from the window system some time after the request, so the key
    // is sent only when both have happened. It goes to the browser, which must let Escape through
    // to the window.
    QVERIFY(QTest::qWaitForWindowExposed(help));
    help->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(help));
    QTest::keyClick(help->HelpBrowser, Qt::Key_Escape);
    QVERIFY(!help->isVisible());
}

void HelpWidgetTest::missingFileShowsAMessageNamingThePath() {
    QTemporaryDir folder;
    // The folder "gone" is never created, so the file and its directory are both missing.
    QString path = folder.filePath(QStringLiteral("gone/talvane-help.html"));
    QWidget mainWindow;

    QVERIFY(!ShowHelpRanEventLoop(&mainWindow, path));

    HelpWindow* window = HelpWindowsOf(mainWindow).front();
    QVERIFY(window->isVisible());
    QVERIFY(!window->documentShown());
    QString text = window->HelpBrowser->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("The Talvane Help is not available")), qPrintable(text));
    // The message shows the path with the platform's separators, so the expected text is converted
    // in the same way. The path stands on a line of its own, which the plain text gives as a
    // newline.
    QVERIFY2(text.contains(QStringLiteral("The help file does not exist:\n") +
                           QDir::toNativeSeparators(path)),
             qPrintable(text));
}

void HelpWidgetTest::emptyPathShowsAMessage() {
    QWidget mainWindow;
    // With no path there is nothing to name, so the message differs from the one for a missing
    // file.
    ShowHelp(&mainWindow, QString());
    QString text = HelpWindowsOf(mainWindow).front()->HelpBrowser->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("No help file was found.")), qPrintable(text));
}

void HelpWidgetTest::fileAppearingLaterIsShownAtTheNextCall() {
    QTemporaryDir folder;
    QString path = folder.filePath(QString::fromLatin1(kHelpFileName));
    QWidget mainWindow;

    ShowHelp(&mainWindow, path);
    HelpWindow* window = HelpWindowsOf(mainWindow).front();
    QVERIFY(!window->documentShown());

    WriteText(path, kSmallDocument);
    // The path is the same as in the first call, so this passes only if ShowHelp loads the file
    // again instead of skipping a path it already has. The window pointer stays good because the
    // window is reused.
    ShowHelp(&mainWindow, path);
    QVERIFY(window->documentShown());
    QVERIFY(window->HelpBrowser->toPlainText().contains(QStringLiteral("Press Do Sweep.")));
}

void HelpWidgetTest::copyGoesIntoAPrivateDirectoryRemovedWithTheObject() {
    QTemporaryDir source;
    QString sourcePath = source.filePath(QString::fromLatin1(kHelpFileName));
    WriteText(sourcePath, kSmallDocument);

    // Declared outside the block so that the name is still known once the copy has been destroyed.
    QString directory;
    {
        HelpFileCopy copy(source.path());
        QVERIFY(copy.copied());
        directory = copy.directory();
        QVERIFY(!directory.isEmpty());
        // The directory must lie directly in the system's temporary folder, not somewhere below
        // it.
        QCOMPARE(QFileInfo(directory).absolutePath(),
                 QFileInfo(QDir::tempPath()).absoluteFilePath());
        // Only the owner may list, enter or change the directory; a single group or other bit
        // would make the comparison fail.
        QCOMPARE(PermissionBits(directory), mode_t(0700));

        QCOMPARE(QFileInfo(copy.path()).absolutePath(), QFileInfo(directory).absoluteFilePath());
        QCOMPARE(QFileInfo(copy.path()).fileName(), QString::fromLatin1(kHelpFileName));
        QVERIFY(copy.path() != sourcePath);
        QCOMPARE(ReadText(copy.path()), kSmallDocument);

        // The copy is what the help window shows.
        QWidget mainWindow;
        // The window is declared after the copy and so destroyed before it, which keeps the shown
        // file in place as long as the window exists.
        ShowHelp(&mainWindow, copy.path());
        QVERIFY(HelpWindowsOf(mainWindow).front()->documentShown());
    }
    // Only the copy is removed with its object; the source must survive.
    QVERIFY(!QFileInfo::exists(directory));
    QVERIFY(QFileInfo::exists(sourcePath));
}

void HelpWidgetTest::eachRunGetsItsOwnDirectory() {
    QTemporaryDir source;
    WriteText(source.filePath(QString::fromLatin1(kHelpFileName)), kSmallDocument);
    // Both copies are alive at the same time. Had the first been destroyed before the second was
    // made, its directory name would be free again and the comparison would prove less.
    HelpFileCopy first(source.path());
    HelpFileCopy second(source.path());
    QVERIFY(first.copied() && second.copied());
    QVERIFY(first.directory() != second.directory());
    QVERIFY(first.path() != second.path());
}

void HelpWidgetTest::missingSourceGivesTheSourcePathAndNoCopy() {
    QTemporaryDir source;
    QString expected = source.filePath(QString::fromLatin1(kHelpFileName));
    QString directory;
    {
        HelpFileCopy copy(source.path());
        QVERIFY(!copy.copied());
        // The path falls back to the source, so passing it to ShowHelp gives a message that names
        // the place where the document was expected.
        QCOMPARE(copy.path(), expected);
        QVERIFY(!QFileInfo::exists(copy.path()));
        directory = copy.directory();
        QVERIFY(QDir(directory).isEmpty());
        // A failed copy is reported only through copied() and path(); it must not stop the program
        // with a message box.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }
    // Either no directory was made, or it has been removed with the object.
    QVERIFY(directory.isEmpty() || !QFileInfo::exists(directory));
}

void HelpWidgetTest::defaultSourceIsTheExecutablesFolder() {
    HelpFileCopy copy;
    QString beside =
        QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kHelpFileName));
    // Whether a help file lies beside the test executable depends on how it was built, so the test
    // looks first and then expects the matching outcome: a true copy, or the missing path itself.
    if (QFileInfo::exists(beside)) {
        QVERIFY(copy.copied());
        QCOMPARE(ReadText(copy.path()), ReadText(beside));
    } else {
        QVERIFY(!copy.copied());
        QCOMPARE(copy.path(), beside);
    }
}

void HelpWidgetTest::shippedDocumentLoadsWithItsTitle() {
    QVERIFY2(QFileInfo::exists(ShippedHelpPath()), qPrintable(ShippedHelpPath()));
    QWidget mainWindow;
    ShowHelp(&mainWindow, ShippedHelpPath());
    HelpWindow* window = HelpWindowsOf(mainWindow).front();
    QVERIFY(window->documentShown());
    QCOMPARE(window->HelpBrowser->documentTitle(), QStringLiteral("The Talvane Help"));
    QVERIFY(window->HelpBrowser->toPlainText().startsWith(QStringLiteral("The Talvane")));
}

void HelpWidgetTest::shippedDocumentLinksMoveWithinTheDocument() {
    QWidget mainWindow;
    ShowHelp(&mainWindow, ShippedHelpPath());
    HelpWindow* window = HelpWindowsOf(mainWindow).front();
    QTextBrowser* browser = window->HelpBrowser;
    // Kept without a fragment, as the base from which the links below are resolved.
    QUrl document = browser->source();
    QCOMPARE(browser->verticalScrollBar()->value(), 0);

    // What a click on the contents' last entry does.
    browser->setSource(document.resolved(QUrl(QStringLiteral("#values"))));
    // The source now ends in #values. With the fragment removed it must equal the first address,
    // which shows that the link moved within the page and loaded no other.
    QCOMPARE(browser->source().adjusted(QUrl::RemoveFragment), document);
    QCOMPARE(browser->documentTitle(), QStringLiteral("The Talvane Help"));
    QVERIFY(browser->verticalScrollBar()->value() > 0);

    int atValues = browser->verticalScrollBar()->value();
    browser->setSource(document.resolved(QUrl(QStringLiteral("#top"))));
    // A tenth is allowed because the anchor need not sit on the very first pixel: if #values
    // scrolled to 5000, #top must end below 500.
    QVERIFY(browser->verticalScrollBar()->value() < atValues / 10);
}

void HelpWidgetTest::shippedDocumentNamesEveryControlAndCommand() {
    QWidget mainWindow;
    ShowHelp(&mainWindow, ShippedHelpPath());
    QString text = HelpWindowsOf(mainWindow).front()->HelpBrowser->toPlainText();
    // Captions as the program shows them (without the access-key marks).
    const QStringList captions = {"Do Sweep",
                                  "No Stimulus",
                                  "Stimulate Nerve",
                                  "Stimulate Muscle",
                                  "Muscle Stimulus",
                                  "Amplitude",
                                  "Duration",
                                  "Cursor",
                                  "T=",
                                  "Vm=",
                                  "Drugs / Ions",
                                  "Comments",
                                  "Playback",
                                  "Display Auto Erase",
                                  "Simulation Time",
                                  "t0",
                                  "New Experiment",
                                  "Load Experiment...",
                                  "Save Experiment..",
                                  "Print...",
                                  "Print Setup...",
                                  "Exit",
                                  "Zoom In",
                                  "Zoom Out",
                                  "Display Magnification",
                                  "Tubocurarine",
                                  "Tetrodotoxin",
                                  "Mu-Conotoxin",
                                  "Neostigmine",
                                  "3,4 Diaminopyridine",
                                  "Suxamethonium",
                                  "Remove All Drugs",
                                  "Set Concentration",
                                  "Set Ion Concentrations",
                                  "Reset to Normal",
                                  "V.Rev",
                                  "Print Record",
                                  "Contents",
                                  "About...",
                                  "Export Records as CSV...",
                                  "Export Picture...",
                                  "Show Model Values",
                                  "Analysis",
                                  "Measurements...",
                                  "Stop",
                                  "2.56 ms",
                                  "161.28 ms",
                                  "Un-saved records will be lost! Proceed?",
                                  "End the Experiment! Are you sure?"};
    // The rendered text is searched, so tags and entities in the HTML do not break up a caption.
    // The match is case sensitive and also succeeds inside longer text. The list is kept by hand:
    // a new command is checked only once its caption is added.
    for (const QString& caption : captions) {
        QVERIFY2(text.contains(caption), qPrintable(caption));
    }
}

void HelpWidgetTest::shippedDocumentLinksResolveAndNeedNothingOutside_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("help") << ShippedHelpPath();
    QTest::newRow("teacher's guide") << ShippedPath(kTeachersGuideFileName);
}

void HelpWidgetTest::shippedDocumentLinksResolveAndNeedNothingOutside() {
    QFETCH(QString, path);
    QString html = QString::fromUtf8(ReadText(path));
    // ReadText gives an empty text for a missing file, and the loops below would find nothing to
    // object to in it.
    QVERIFY(!html.isEmpty());

    // The anchors are gathered in a first pass over the whole document, because a link in the
    // contents points to an anchor further down.
    QSet<QString> anchors;
    // The word boundary keeps the end of a longer word, such as the "id" in "valid", from counting
    // as an attribute.
    QRegularExpression anchorPattern(QStringLiteral("\\b(?:id|name)=\"([^\"]+)\""));
    for (const QRegularExpressionMatch& match : anchorPattern.globalMatch(html)) {
        anchors.insert(match.captured(1));
    }
    QRegularExpression linkPattern(QStringLiteral("href=\"([^\"]*)\""));
    int links = 0;
    for (const QRegularExpressionMatch& match : linkPattern.globalMatch(html)) {
        QString target = match.captured(1);
        QVERIFY2(target.startsWith('#'), qPrintable("link outside the document: " + target));
        // mid(1) drops the #, so "#values" is looked up as "values". A bare "#" fails, since the
        // anchor pattern takes no empty names.
        QVERIFY2(anchors.contains(target.mid(1)), qPrintable("no anchor for " + target));
        ++links;
    }
    // Guards against a pattern that no longer matches how the links are written: with no matches,
    // the loop would pass without checking a single link.
    QVERIFY(links > 10);
    // The raw text is searched, not just the tags, so the documents may not even mention a web
    // address in their prose.
    for (const char* outside : {"src=", "<link", "url(", "@import", "<script", "http:", "https:"}) {
        QVERIFY2(!html.contains(QLatin1String(outside), Qt::CaseInsensitive), outside);
    }
}

void HelpWidgetTest::guidedExperimentsAskForAPredictionAndKeepTheNumbersBack() {
    const QString html = QString::fromUtf8(ReadText(ShippedHelpPath()));
    // A measured quantity with its unit: what an "Observe" must leave to the student.
    const QRegularExpression measured(QStringLiteral("\\d\\s*(mV|ms|nA|M&Omega;)"));
    const QStringList experiments = {"exp-rest", "exp-muscle", "exp-mepp", "exp-epp", "exp-camg",
                                     "exp-tub",  "exp-neo",    "exp-ttx",  "exp-dap", "exp-sux"};
    for (const QString& name : experiments) {
        // simplified() turns line breaks and runs of blanks into single spaces, so a sentence
        // wrapped in the HTML source still matches the one-line phrases below.
        const QString section = Section(html, name).simplified();
        QVERIFY2(!section.isEmpty(), qPrintable(name));
        qsizetype predict = section.indexOf(
            QStringLiteral("<b>Predict.</b> Before you press <span class=\"ui\">Do Sweep</span>"));
        QVERIFY2(predict >= 0, qPrintable(name));
        // Looks only as far as the end of the paragraph. The match is case sensitive, so the bold
        // "Predict." does not count: the paragraph must also use the word in lower case.
        QVERIFY2(section.mid(predict, section.indexOf(QStringLiteral("</p>"), predict) - predict)
                     .contains(QStringLiteral("predict")),
                 qPrintable(name));
        QVERIFY2(section.contains(QStringLiteral("<table")), qPrintable(name));
        qsizetype observe = section.indexOf(QStringLiteral("<b>Observe.</b>"));
        QVERIFY2(observe >= 0, qPrintable(name));
        const QString paragraph =
            section.mid(observe, section.indexOf(QStringLiteral("</p>"), observe) - observe);
        // The pattern takes one digit, optional blanks and a unit, so "-90 mV" is caught as "0
        // mV", and that is what the failure message shows. Numbers without one of these units are
        // allowed. The ohm sign is matched as an entity because this is raw HTML.
        QRegularExpressionMatch number = measured.match(paragraph);
        QVERIFY2(!number.hasMatch(), qPrintable(name + ": " + number.captured()));
    }
}

void HelpWidgetTest::guideAnswersEveryGuidedExperimentWithItsValues() {
    const QString help = QString::fromUtf8(ReadText(ShippedHelpPath()));
    const QString guide = QString::fromUtf8(ReadText(ShippedPath(kTeachersGuideFileName)));
    QVERIFY(!guide.isEmpty());
    // Every guided experiment of the help has its answers in the guide.
    QRegularExpression experiment(QStringLiteral("name=\"exp-([a-z]+)\""));
    int experiments = 0;
    for (const QRegularExpressionMatch& match : experiment.globalMatch(help)) {
        // The names are tied by their endings: exp-rest in the help needs ans-rest in the guide.
        const QString answers = QStringLiteral("ans-") + match.captured(1);
        QVERIFY2(!Section(guide, answers).isEmpty(), qPrintable(answers));
        ++experiments;
    }
    // Ties the count to the ten names listed in the test above. A new experiment needs a change
    // here, a name in that list, and an answer and a table in the guide.
    QCOMPARE(experiments, 10);
    // The expected values, written by scripts/teachers-guide-values.py: a table for each.
    const QString begin = QStringLiteral("<!-- BEGIN EXPECTED VALUES");
    // The opening marker is searched for without its closing -->, so more words may follow it in
    // the same comment, while this one must match whole.
    const QString end = QStringLiteral("<!-- END EXPECTED VALUES -->");
    qsizetype from = guide.indexOf(begin);
    qsizetype to = guide.indexOf(end);
    // indexOf() gives -1 for a marker that is not found. A missing end fails too, because -1 is
    // not greater than from.
    QVERIFY(from >= 0 && to > from);
    const QString values = guide.mid(from, to - from);
    for (int n = 1; n <= experiments; ++n) {
        // For n = 3 this matches "<p><b>3. " or "<p><b>3b. " followed by some text. It does not
        // match 13, because the number must come straight after <b>.
        QRegularExpression caption(QStringLiteral("<p><b>%1[a-z]?\\. [^<]").arg(n));
        QVERIFY2(values.contains(caption), qPrintable(QString::number(n)));
    }
    for (const char* section : {"values", "answers", "simplifies", "unknowns", "exercises"})
        QVERIFY2(!Section(guide, QString::fromLatin1(section)).isEmpty(), section);
}

void HelpWidgetTest::guideIsShownInTheSameWindowUnderItsOwnTitle() {
    QWidget mainWindow;
    ShowHelp(&mainWindow, ShippedHelpPath());
    HelpWindow* window = HelpWindowsOf(mainWindow).front();

    // The same parent is used, so the guide replaces the help in the window already open, and the
    // pointer taken above remains the one to check.
    ShowHelp(&mainWindow, ShippedPath(kTeachersGuideFileName));
    QCOMPARE(HelpWindowsOf(mainWindow).size(), 1);
    QVERIFY(window->documentShown());
    QCOMPARE(window->HelpBrowser->documentTitle(), QStringLiteral("The Talvane Teacher's Guide"));
    QCOMPARE(window->windowTitle(), QStringLiteral("The Talvane Teacher's Guide"));
    QVERIFY(
        window->HelpBrowser->toPlainText().contains(QStringLiteral("Answers to the questions")));

    // Going back shows that the window's title follows the document each time and does not stay at
    // the guide's.
    ShowHelp(&mainWindow, ShippedHelpPath());
    QCOMPARE(window->windowTitle(), QStringLiteral("The Talvane Help"));

    // A missing guide is named by its own file name.
    QTemporaryDir folder;
    ShowHelp(&mainWindow, folder.filePath(QString::fromLatin1(kTeachersGuideFileName)));
    QVERIFY(!window->documentShown());
    // There is no document to take a title from, so the window bears the help's title although the
    // guide was asked for.
    QCOMPARE(window->windowTitle(), QStringLiteral("The Talvane Help"));
    QVERIFY(window->HelpBrowser->toPlainText().contains(
        QStringLiteral("\"%1\" belongs").arg(QString::fromLatin1(kTeachersGuideFileName))));
}

void HelpWidgetTest::aDocumentIsCopiedUnderItsOwnName() {
    QTemporaryDir source;
    WriteText(source.filePath(QString::fromLatin1(kHelpFileName)), kSmallDocument);
    // Its text differs from the help's, so a copy made from the wrong file would show in the
    // comparisons below.
    const QByteArray guide = "<html><head><title>Guide</title></head><body>m</body></html>";
    WriteText(source.filePath(QString::fromLatin1(kTeachersGuideFileName)), guide);

    HelpFileCopy help(source.path());
    HelpFileCopy copy(source.path(), kTeachersGuideFileName);
    QVERIFY(help.copied() && copy.copied());
    QCOMPARE(QFileInfo(copy.path()).fileName(), QString::fromLatin1(kTeachersGuideFileName));
    QCOMPARE(ReadText(copy.path()), guide);
    QCOMPARE(ReadText(help.path()), kSmallDocument);
    // Two copies from one source folder still get a directory each, so destroying one does not
    // take the other's file away.
    QVERIFY(copy.directory() != help.directory());
}

void HelpWidgetTest::helpMenuLeavesTheTeachersGuideOut() {
    // Declared before the window, which is given a pointer to it, so that it is destroyed after
    // the window.
    testing::FakePrompter prompter;
    TForm1 window(&prompter);
    // Keeps the program's timer from firing while the test looks at the menu.
    window.timer()->stop();
    QMenu* help = nullptr;
    for (QAction* action : window.menuBar()->actions()) {
        // Menu and action texts keep the & that marks the access key, so the comparisons here
        // include it.
        if (action->text() == QStringLiteral("&Help"))
            help = action->menu();
    }
    QVERIFY(help != nullptr);
    QStringList items;
    for (QAction* action : help->actions())
        items << action->text();
    // The answers are the teacher's: the students' program does not offer them.
    QCOMPARE(items, (QStringList{"&Contents", "&About..."}));
    window.Contents1->trigger();
    QList<HelpWindow*> windows = HelpWindowsOf(window);
    QCOMPARE(windows.size(), 1);
    // Only the file name is compared, because the folder depends on whether the help was copied or
    // is named at its source.
    QCOMPARE(QFileInfo(windows.front()->documentPath()).fileName(),
             QString::fromLatin1(kHelpFileName));
    prompter.answers = {true};
}

void HelpWidgetTest::aboutBoxIsTheDesignedWindow() {
    TAboutDlg about;
    QCOMPARE(about.windowTitle(), QStringLiteral("About"));
    QCOMPARE(about.size(), QSize(360, 198));
    QCOMPARE(about.minimumSize(), about.maximumSize());  // not resizable

    QCOMPARE(about.ProductName->text(), QStringLiteral("The Talvane"));
    QCOMPARE(about.Version->text(), QStringLiteral("Version 2.1.9 (8/10/14)"));
    QCOMPARE(about.Label1->text(),
             QStringLiteral("A simulation of an electrophysiological experiment at a rat "
                            "neuromuscular junction."));
    // Three parts are looked for instead of the whole notice, so its punctuation and layout may
    // change without breaking the test.
    QVERIFY(about.Copyright->text().contains(QStringLiteral("2026")));
    QVERIFY(about.Copyright->text().contains(QStringLiteral("The Talvane developers")));
    QVERIFY(about.Copyright->text().contains(QStringLiteral("MIT License")));
    QCOMPARE(about.bOK->text(), QStringLiteral("OK"));
    // The default button is the one Enter presses, which the last test of this class depends on.
    QVERIFY(about.bOK->isDefault());
}

// What the student sees: every text whole, inside its label, inside the framed panel and the
// window, none over another, top to bottom in the designed order; the button whole below the
// panel, across the window's middle.
void HelpWidgetTest::aboutBoxShowsEveryTextWhole() {
    TAboutDlg about;
    // show() is used instead of exec() so that the test keeps running, and the sizes are read only
    // after the window is really on screen.
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const QRect window = about.rect();
    const QRect panel = about.Panel1->geometry();
    QVERIFY(window.contains(panel));

    QList<QRect> drawn;  // each text's ink, in the window's coordinates
    // The order of this list is part of the test: a label is compared with those before it and
    // must lie below them, so the labels are named from top to bottom.
    for (QLabel* label : {about.ProductName, about.Version, about.Label1, about.Copyright}) {
        const char* name = qPrintable(label->objectName());
        QVERIFY2(TextFits(label), name);
        const QRect text = TextRect(label);
        QVERIFY2(about.Panel1->contentsRect().contains(label->geometry()), name);
        // TextRect answers in the label's own coordinates. Adding the label's origin in the window
        // makes the rectangles comparable: text at (5, 2) in a label at (20, 30) lies at (25, 32).
        const QRect inWindow = text.translated(label->mapTo(&about, QPoint(0, 0)));
        QVERIFY2(window.contains(inWindow), name);
        for (const QRect& other : drawn) {
            QVERIFY2(!other.intersects(inWindow), name);
            QVERIFY2(other.bottom() < inWindow.top(), name);
        }
        drawn << inWindow;
    }
    // The notice is one line.
    QVERIFY(TextRect(about.Copyright).height() <
            2 * QFontMetrics(about.Copyright->font()).lineSpacing());

    const QRect button = about.bOK->geometry();
    QVERIFY(window.contains(button));
    QVERIFY(panel.bottom() < button.top());
    // The size hint is the room the caption and the style ask for, so a button at least that wide
    // shows its text whole. In height the hint may exceed the button by two pixels: a button 25
    // high passes with a hint of 27.
    QVERIFY(about.bOK->sizeHint().width() <= button.width());
    QVERIFY(about.bOK->sizeHint().height() <= button.height() + 2);
    // center() rounds to whole pixels, so one pixel either way is accepted: in a window 360 wide
    // the middle is 179, and the button's may be 178 to 180.
    QVERIFY(std::abs(button.center().x() - window.center().x()) <= 1);
}

// The look: the program's name in blue, the largest text, bold italic and centred over the
// others; the rest in black. Read from the pixels the window shows.
void HelpWidgetTest::aboutBoxLook() {
    TAboutDlg about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // grab() draws the widget itself, so other windows lying over it do not matter. Window
    // coordinates are used directly as pixel positions below, which holds with one image pixel per
    // window unit.
    const QImage picture = about.grab().toImage();
    // Only nearly pure blue counts. The paler pixels that smooth a letter's edges have too much
    // red and green, so the measured box can be slightly smaller than the letters.
    const auto blue = [](QRgb p) { return qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60; };
    // Pure blue passes this test as well: qGray weighs it as 255 * 5 / 32 = 39, below 60. That is
    // why the black labels are also checked for having no blue.
    const auto dark = [](QRgb p) { return qGray(p) < 60; };
    // The bounding box of the pixels of `kind` within `area` (window coordinates).
    const auto ink = [&](const QRect& area, auto kind) {
        // A null rectangle joined with another gives the other, so the box grows from the first
        // matching pixel, and it stays empty when there is none.
        QRect box;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (kind(picture.pixel(x, y)))
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const auto inWindow = [&](QLabel* label) {
        return QRect(label->mapTo(&about, QPoint(0, 0)), label->size());
    };

    const QRect name = ink(inWindow(about.ProductName), blue);
    QVERIFY(!name.isEmpty());
    // The box over the whole picture can equal the one over the name's label only if no blue pixel
    // lies outside the name.
    QCOMPARE(ink(picture.rect(), blue), name);  // no other blue
    const QRect panel = about.Panel1->geometry();
    // Centring is judged by the drawn letters, whose slant and side gaps are not symmetric, so
    // three pixels of difference are allowed.
    QVERIFY(std::abs(name.center().x() - panel.center().x()) <= 3);

    for (QLabel* label : {about.Version, about.Label1, about.Copyright}) {
        const QRect text = ink(inWindow(label), dark);
        QVERIFY2(!text.isEmpty(), qPrintable(label->objectName()));
        QVERIFY2(ink(inWindow(label), blue).isEmpty(), qPrintable(label->objectName()));
        // One line of the name stands more than twice as high as one line of the others.
        QVERIFY2(name.height() > 2 * QFontMetrics(label->font()).capHeight(),
                 qPrintable(label->objectName()));
    }
    const QRect purpose = ink(inWindow(about.Label1), dark);
    QVERIFY(std::abs(purpose.center().x() - panel.center().x()) <= 3);

    // QFontInfo describes the font really used, where QFont gives only the one asked for. The
    // check therefore fails if the system substitutes a font without the wanted style.
    const QFontInfo nameFont(about.ProductName->font());
    QVERIFY(nameFont.bold() && nameFont.italic());
    for (QLabel* label : {about.Version, about.Label1, about.Copyright})
        QVERIFY(QFontInfo(label->font()).bold() && !QFontInfo(label->font()).italic());
}

void HelpWidgetTest::aboutOkClosesTheBox() {
    TAboutDlg about;
    // Set before exec(), which blocks; the timer then fires inside the dialog's own event loop,
    // when the box is the active modal window.
    QTimer::singleShot(0, [&about] {
        if (QApplication::activeModalWidget() == &about) {
            QTest::mouseClick(about.bOK, Qt::LeftButton);
        }
        // Reached with a window still open only if the click did not close it. Closing it here
        // ends exec() with Rejected, so the test fails at the comparison instead of hanging.
        if (QApplication::activeModalWidget() != nullptr)
            QApplication::activeModalWidget()->close();
    });
    QCOMPARE(about.exec(), int(QDialog::Accepted));
    QVERIFY(!about.isVisible());

    // Reused: shown again, Enter on the default button closes it too.
    QTimer::singleShot(0, [&about] {
        // The key goes to the dialog and not to the button, so it is the dialog that has to pass
        // Enter on to its default button.
        if (QApplication::activeModalWidget() == &about)
            QTest::keyClick(&about, Qt::Key_Return);
        if (QApplication::activeModalWidget() != nullptr)
            QApplication::activeModalWidget()->close();
    });
    // exec() resets the result when it starts, so this Accepted comes from the second showing and
    // is not left over from the first.
    QCOMPARE(about.exec(), int(QDialog::Accepted));
}

}  // namespace talvane

QTEST_MAIN(talvane::HelpWidgetTest)
#include "HelpWidgetTest.moc"
