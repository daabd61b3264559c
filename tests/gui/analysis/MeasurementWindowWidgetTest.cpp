/*
 * Opens the measurement window on one experiment of 51 sweeps, recorded once, and checks that
 * table, summary, histogram, plots and exported text agree with the session behind them. Tests set
 * the record range, the threshold or the plot axes through the window's own controls and then
 * compare the widgets with window->session(). Each window is new, but the experiment, its prompter
 * and the stored settings are shared, so a test that changes those puts them back or has them
 * reset between tests. Buttons that open a file dialog need their dialog action queued before the
 * click.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>

#include "core/analysis/MeasurementExport.h"
#include "core/app/Experiment.h"
#include "core/app/RecordingSweepView.h"
#include "core/app/SweepController.h"
#include "core/model/Drugs.h"
#include "core/model/FakeSweepInputs.h"
#include "core/numbers/NumberFormat.h"
#include "gui/analysis/AnalysisCharts.h"
#include "gui/analysis/AnalysisTestSupport.h"
#include "gui/analysis/MeasurementTableModel.h"
#include "gui/analysis/MeasurementWindow.h"
#include "gui/analysis/ModelValuesAction.h"
#include "gui/analysis/PlotPanel.h"
#include "gui/controls/TValidatedEdit.h"
#include "support/FakePrompter.h"
#include "support/ModalDialogs.h"
#include "support/TestFiles.h"

namespace talvane {
namespace {

// The records of the run every test reads.
constexpr int kNormalNerve = 2;   // records 1-2: nerve stimulus, normal bath (action potentials)
// The batches are recorded in the order of these constants. Tests reach the low calcium batch by
// setting the range from kNormalNerve + 1 = 3 to kNormalNerve + kLowCaNerve = 32.
constexpr int kLowCaNerve = 30;   // records 3-32: nerve stimulus, Ca 1 / Mg 5
constexpr int kLowCaNone = 3;     // records 33-35: no stimulus, same bath
constexpr int kTubocurarine = 4;  // records 36-51: Ca 1 / Mg 2.5, 4 sweeps at each of 4 doses
// 2 + 30 + 3 + 4 * 4 = 51. kTubocurarine counts the sweeps at one dose, not the whole series,
// hence the factor 4.
constexpr int kRecords = kNormalNerve + kLowCaNerve + kLowCaNone + 4 * kTubocurarine;

using testing::ParsesAsSvg;
using testing::ReadFile;
using testing::Run;
using testing::SaveShot;

using testing::CloseModalDialogs;

// Runs `act` on the file dialog named `objectName` as soon as it is open.
void WhenDialogOpens(const QString& objectName, std::function<void(QFileDialog*)> act) {
    // The name and the action are captured by value, because this function returns before the
    // dialog opens.
    testing::WhenModalOpens<QFileDialog>([objectName, act](QFileDialog* dialog) {
        // A file dialog of another name fails the test here, and `act` is then not run on it.
        QCOMPARE(dialog->objectName(), objectName);
        act(dialog);
    });
}

// Enters a value as a user would. The old text, unit included, is selected so that typing replaces
// it, and Return makes the edit take the new value.
void Enter(TValidatedEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace

class MeasurementWindowWidgetTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void tableShowsTheSessionsRows();
    void recordsWithoutConditionsAreAnalysedAndSaidSo();
    void modelValuesOnlyWhenAsked();
    void thresholdAndCorrectionChangeTheEstimates();
    void csvAndCopyAreTheSessionsText();
    void histogramShowsThePoissonPrediction();
    void histogramLegendNeverCoversTheBars();
    void plotsWithTheirLinesAndFits();
    void plotAgainstTheRecordNumber();
    void chartsExportedAsPngAndSvg();
    void nothingClippedAt800By560();
    void decimalCommaShown();

  private:
    std::unique_ptr<MeasurementWindow> openWindow(QWidget* parent = nullptr);
    template <typename T>
    T* child(QWidget* window, const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr)
            qWarning("no child %s", name);
        return found;
    }

    std::unique_ptr<Run> m_run;
    std::unique_ptr<testing::TempDir> m_dir;
    QString m_folder;
};

void MeasurementWindowWidgetTest::initTestCase() {
    // Clears what earlier runs stored, so that the Show Model Values item starts unchecked as
    // modelValuesOnlyWhenAsked expects. It must come before the first window is opened.
    QSettings(QStringLiteral("The Talvane"), QStringLiteral("Talvane")).clear();
    QApplication::setFont(QFont(QStringLiteral("Arial"), 8));
    m_dir = std::make_unique<testing::TempDir>();
    m_folder = QString::fromStdString(m_dir->path());

    m_run = std::make_unique<Run>();
    Run& run = *m_run;
    run.sweeps(kNormalNerve, StimulusMode::Nerve);
    run.experiment.Model.CaOut = 1.0f;
    run.experiment.Model.MgOut = 5.0f;
    run.sweeps(kLowCaNerve, StimulusMode::Nerve);
    run.sweeps(kLowCaNone, StimulusMode::None);
    run.experiment.Model.MgOut = 2.5f;
    // Four sweeps at each dose, starting with none: 0, 0.25, 0.5 and 1 micromolar. The last dose
    // stays set in the model, and the last table row is checked against it.
    for (float dose : {0.0f, 2.5e-7f, 5e-7f, 1e-6f}) {
        run.experiment.Model.TubConc = dose;
        run.sweeps(kTubocurarine, StimulusMode::Nerve);
    }
    // Makes sure that no batch stopped early, as the tests find their conditions by record number
    // alone.
    QCOMPARE(run.experiment.FileHeader.NumRecords, kRecords);
    QVERIFY(run.prompter.warnings.empty());
}

void MeasurementWindowWidgetTest::cleanupTestCase() {
    m_run.reset();
    m_dir.reset();
}

void MeasurementWindowWidgetTest::init() {
    // Tests compare the whole list of warnings, so those of the test before must be gone.
    m_run->prompter.warnings.clear();
}

void MeasurementWindowWidgetTest::cleanup() {
    CloseModalDialogs();
}

// Makes a new window on the shared experiment, so range, threshold and plot choices start afresh
// in each test. The caller owns the window even when it has a parent.
std::unique_ptr<MeasurementWindow> MeasurementWindowWidgetTest::openWindow(QWidget* parent) {
    auto window = std::make_unique<MeasurementWindow>(m_run->experiment, parent);
    window->show();
    // A warning rather than QVERIFY, which contains a plain return and so cannot be used in a
    // function that returns a value.
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("window not exposed");
    return window;
}

// Compares each table row with the session row it shows, then the choice of group with the summary
// beside it.
void MeasurementWindowWidgetTest::tableShowsTheSessionsRows() {
    auto window = openWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("Measurements"));
    auto* view = child<QTableView>(window.get(), "twMeasurements");
    QVERIFY(view != nullptr);
    const MeasurementTableModel& model = window->tableModel();
    // QCOMPARE needs both sides to have the same type, hence the cast to the base class.
    QCOMPARE(view->model(), static_cast<const QAbstractItemModel*>(&model));
    QCOMPARE(model.rowCount(), kRecords);
    const std::vector<MeasurementRow>& rows = window->session().rows();
    QCOMPARE(rows.size(), size_t{kRecords});
    for (int r = 0; r < kRecords; ++r) {
        const MeasurementRow& row = rows[static_cast<size_t>(r)];
        // Rows count from 0 and records from 1, so row 0 must show record 1.
        QCOMPARE(model.text(r, TableColumn::Record), QString::number(r + 1));
        // Not every record has an evoked response. Where there is one, the cell shows it with two
        // decimals: 1.234 would read 1.23.
        if (row.EvokedAmplitude) {
            QCOMPARE(model.text(r, TableColumn::Epp),
                     QString::fromStdString(FormatNumbers("%.2f", {*row.EvokedAmplitude}, '.')));
        }
        // The fibre fires in the normal bath: flagged and left out.
        const bool fires = r < kNormalNerve;
        QCOMPARE(row.ActionPotential, fires);
        QCOMPARE(model.text(r, TableColumn::ActionPotential),
                 fires ? QStringLiteral("yes") : QString());
        // Three cases: blank for a record left out of the analysis, otherwise yes or no. A record
        // left out must not read "no", which would claim a response.
        QCOMPARE(model.text(r, TableColumn::Failure),
                 row.Analysed ? (row.Failure ? QStringLiteral("yes") : QStringLiteral("no"))
                              : QString());
        // Resting potentials in absolute mV.
        QVERIFY(std::fabs(*row.Measurement.RestingPotential + 84.2) < 1.0);
    }
    QCOMPARE(model.text(0, TableColumn::Stimulus), QStringLiteral("nerve"));
    // Row 2 + 30 = 32 is record 33, the first one without a stimulus.
    QCOMPARE(model.text(kNormalNerve + kLowCaNerve, TableColumn::Stimulus), QStringLiteral("none"));
    // The last row is record 51, made at 1e-6 M, which the table gives as 1 micromolar.
    QCOMPARE(model.text(kRecords - 1, TableColumn::Drugs),
             QString::fromUtf8("Tubocurarine 1 \u00B5M"));
    // Each group of conditions has its summary; the student picks the normal bath's.
    auto* groups = child<QComboBox>(window.get(), "cbGroup");
    // List and session must agree in length and order, since the index in the list is used as the
    // index of the group.
    QCOMPARE(static_cast<size_t>(groups->count()), window->session().groups().size());
    QVERIFY(groups->count() > 1);
    QCOMPARE(static_cast<size_t>(groups->currentIndex()), window->session().selectedGroup());
    // Setting the index from code does not emit activated(), which Qt keeps for a choice by the
    // user, so the signal is emitted by hand.
    emit groups->activated(0);
    QCOMPARE(window->session().selectedGroup(), size_t{0});
    // Both records of the normal bath are action potentials and are left out, so the group has
    // nothing to analyse and the warning checked below appears.
    QCOMPARE(window->session().summary().ActionPotentials, kNormalNerve);
    QCOMPARE(child<QLabel>(window.get(), "lbActionPotentials")->text(), QStringLiteral("2"));
    QVERIFY(child<QLabel>(window.get(), "lbWarnings")
                ->text()
                .contains(QStringLiteral("No record left")));
}

void MeasurementWindowWidgetTest::recordsWithoutConditionsAreAnalysedAndSaidSo() {
    // Puts the conditions back when the test function is left, even by a failed check that returns
    // early. `kept` is a copy, as the list itself is cleared next; without this the later tests
    // would find no groups of conditions.
    struct Restore {
        Experiment& e;
        RecordConditionsList kept;
        ~Restore() { e.Conditions = kept; }
    } restore{m_run->experiment, m_run->experiment.Conditions};
    m_run->experiment.Conditions.Clear();  // as after loading a file
    // Opened after the list is cleared, so that the session is built without conditions. Being
    // declared after `restore`, the window is also gone before the list is put back.
    auto window = openWindow();
    const SessionSummary& s = window->session().summary();
    QCOMPARE(s.Unknown, kRecords);
    // With no record known to be stimulated or not, all 51 are treated as nerve-stimulated, which
    // is what leaves the quantal estimate with an N above zero.
    QVERIFY(s.UnknownTakenAsNerve);
    QVERIFY(s.Quantal.N > 0);
    // Row 3 is record 4, whose stimulus was known until the list was cleared.
    QCOMPARE(window->tableModel().text(3, TableColumn::Stimulus),
             QStringLiteral("conditions not recorded"));
    const QString notes = child<QLabel>(window.get(), "lbNotes")->text();
    // Both parts of the note are needed: the time assumed for the stimulus, and what the
    // assumption does to the counts.
    QVERIFY2(notes.contains(QStringLiteral("no recorded conditions: stimulus taken at 1.03 ms")),
             qPrintable(notes));
    QVERIFY(notes.contains(QStringLiteral("so they count as nerve-stimulated")));
}

void MeasurementWindowWidgetTest::modelValuesOnlyWhenAsked() {
    // The main window's View menu holds the item; it is off until checked, and remembered.
    QMainWindow main;
    QMenu* viewMenu = main.menuBar()->addMenu(QStringLiteral("&View"));
    viewMenu->addAction(QStringLiteral("Zoom Out"));
    // Added after Zoom Out, so it must be the last action in the menu.
    QAction* item = AddShowModelValuesItem(viewMenu);
    QCOMPARE(viewMenu->actions().back(), item);
    QCOMPARE(item->text(), QStringLiteral("Show Model Values"));
    QVERIFY(item->isCheckable());
    QVERIFY(!item->isChecked());

    // `main` is the parent and is declared first, so the window is destroyed before it. In the
    // other order the parent would delete the window and the unique_ptr would delete it again.
    auto window = openWindow(&main);
    auto* expected = child<QLabel>(window.get(), "lbExpectedM");
    QVERIFY(!expected->isVisible());
    QVERIFY(window->csvText().find("(model)") == std::string::npos);
    // The window is already open, so label and CSV text have to follow the switch without being
    // opened anew.
    item->setChecked(true);
    QVERIFY(expected->isVisible());
    QVERIFY(ShowModelValuesSetting());
    // Records of several baths: the expectation of the group shown.
    QCOMPARE(expected->text().toStdString(), window->session().summary().ExpectedText);
    // Records 3 to 32 share one bath, so there is a single expected value that can be written out
    // below.
    child<QSpinBox>(window.get(), "sbFrom")->setValue(kNormalNerve + 1);
    child<QSpinBox>(window.get(), "sbTo")->setValue(kNormalNerve + kLowCaNerve);
    // m is p times n: 0.00794 * 75 = 0.5955, which fits the 0.595 shown once the rounding of p is
    // allowed for.
    QCOMPARE(expected->text(), QStringLiteral("0.595 (p = 0.00794, n = 75)"));
    QVERIFY(window->csvText().find("Expected m = p x n (model),") != std::string::npos);
    // Switching it off also leaves the stored setting off for the tests that follow.
    item->setChecked(false);
    QVERIFY(!expected->isVisible());
    QVERIFY(!ShowModelValuesSetting());
}

void MeasurementWindowWidgetTest::thresholdAndCorrectionChangeTheEstimates() {
    auto window = openWindow();
    child<QSpinBox>(window.get(), "sbFrom")->setValue(kNormalNerve + 1);
    child<QSpinBox>(window.get(), "sbTo")->setValue(kNormalNerve + kLowCaNerve);
    // A copy: summary() returns a reference, and the figures behind it change with the threshold
    // and the correction below.
    const SessionSummary automatic = window->session().summary();
    // Some failures must be there to begin with, or getting the same count back after the default
    // button would show little.
    QVERIFY(automatic.Quantal.Failures > 0);
    auto* threshold = child<TValidatedEdit>(window.get(), "edThreshold");
    // No response reaches 500 mV, so at this threshold each analysed record is a failure and
    // Failures equals N.
    Enter(threshold, QStringLiteral("500"));
    QCOMPARE(window->session().summary().Threshold, 500.0);
    QCOMPARE(window->session().summary().Quantal.Failures, window->session().summary().Quantal.N);
    // The typed threshold has to give way to the automatic one, seen in the number of failures
    // returning to its first value.
    QTest::mouseClick(child<QPushButton>(window.get(), "bDefaultThreshold"), Qt::LeftButton);
    QCOMPARE(window->session().summary().Quantal.Failures, automatic.Quantal.Failures);

    auto* correction = child<QCheckBox>(window.get(), "ckNonLinear");
    correction->setChecked(true);
    const SessionSummary& corrected = window->session().summary();
    QVERIFY(corrected.Quantal.NonLinearCorrected);
    // The correction for non-linear summation enlarges a big response by more than a small one, so
    // the mean EPP grows more than the quantal size and their ratio rises.
    QVERIFY(*corrected.Quantal.DirectM > *automatic.Quantal.DirectM);
    // The field shows the force taken from the records, about 84 mV at a resting potential near
    // -84.2 mV, until another is typed.
    QVERIFY(child<TValidatedEdit>(window.get(), "edDrivingForce")
                ->text()
                .contains(QStringLiteral("84")));
    // A typed driving force replaces the one from the records, and the note has to name the value
    // in use.
    Enter(child<TValidatedEdit>(window.get(), "edDrivingForce"), QStringLiteral("40"));
    QCOMPARE(window->session().summary().DrivingForce, 40.0);
    QVERIFY(child<QLabel>(window.get(), "lbNotes")->text().contains(QStringLiteral("E = 40 mV")));
}

void MeasurementWindowWidgetTest::csvAndCopyAreTheSessionsText() {
    auto window = openWindow();
    // Built from the session by the same functions that serve the export, so this checks the order
    // and the joining of the parts, not the numbers in them.
    const std::string expected = MeasurementTableCsv(window->session().rows()) + "\n" +
                                 GroupStatisticsCsv(window->session().groups(), false);
    QCOMPARE(window->csvText(), expected);
    const QString path = m_folder + QStringLiteral("/measurements.csv");
    QVERIFY(window->saveCsv(path));
    QCOMPARE(ReadFile(path).toStdString(), expected);
    const QString nowhere = m_folder + QStringLiteral("/missing/measurements.csv");
    QVERIFY(!window->saveCsv(nowhere));
    // The list holds exactly one warning, so the successful save before it must have given none.
    QCOMPARE(m_run->prompter.warnings,
             std::vector<std::string>{"The measurements could not be written to " +
                                      nowhere.toStdString()});

    // Queued before the click on the button, because the click does not return until the dialog is
    // closed. The name is typed without an extension and the file is expected with .csv.
    WhenDialogOpens(QStringLiteral("SaveCsvDialog"), [&](QFileDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Save Measurements as CSV"));
        testing::TypeFileName(dialog, m_folder, QStringLiteral("from-dialog"));
    });
    QTest::mouseClick(child<QPushButton>(window.get(), "bSaveCsv"), Qt::LeftButton);
    QCOMPARE(ReadFile(m_folder + QStringLiteral("/from-dialog.csv")).toStdString(), expected);

    QTest::mouseClick(child<QPushButton>(window.get(), "bCopy"), Qt::LeftButton);
    const QString text = QApplication::clipboard()->text();
    // The clipboard must hold the same text that copyText() returns, with its columns separated by
    // tabs for pasting into a spreadsheet.
    QCOMPARE(text, window->copyText());
    const QStringList lines = text.split(QLatin1Char('\n'));
    QVERIFY(lines.front().startsWith(QStringLiteral("Record\tResting potential (mV)\t")));
    // The value is taken from the label, so the copied line and the page must show the same
    // estimate in the same form.
    QVERIFY(lines.contains(QStringLiteral("m by failures, ln(N/N0)\t") +
                           child<QLabel>(window.get(), "lbFailuresM")->text()));
}

void MeasurementWindowWidgetTest::histogramShowsThePoissonPrediction() {
    auto window = openWindow();
    // Narrowed to the 30 low calcium sweeps, where there are failures to estimate m from. The
    // normal bath's action potentials stay out.
    child<QSpinBox>(window.get(), "sbFrom")->setValue(kNormalNerve + 1);
    child<QSpinBox>(window.get(), "sbTo")->setValue(kNormalNerve + kLowCaNerve);
    auto* chart = window->findChild<HistogramChart*>(QStringLiteral("pbHistogram"));
    const SessionSummary& s = window->session().summary();
    QVERIFY(s.PoissonM);
    QCOMPARE(chart->prediction(), s.PoissonCounts);
    // The prediction is an expected count for each bin, so the two lists are compared and drawn
    // index by index.
    QCOMPARE(chart->prediction().size(), chart->histogram().Counts.size());
    double predicted = 0;
    int counted = 0;
    for (size_t i = 0; i < chart->prediction().size(); ++i) {
        predicted += chart->prediction()[i];
        counted += chart->histogram().Counts[i];
    }
    // Each of the 30 records must fall in some bin; one lost beyond the last edge would make the
    // sum too small.
    QCOMPARE(counted, kLowCaNerve);
    // The prediction shares the records among the bins (what falls beyond them is lost).
    QVERIFY2(predicted > 0.8 * kLowCaNerve && predicted <= kLowCaNerve + 1e-9,
             qPrintable(QString::number(predicted)));
    SaveShot(window.get(), QStringLiteral("measurements-quantal"));
}

// Bars as tall in every bin leave the legend no free corner: the axis rises above them, and
// every bar shows its full height. The legend names the m of its curve.
void MeasurementWindowWidgetTest::histogramLegendNeverCoversTheBars() {
    // Must be exactly the colour the chart fills its bars with, because the search for bar tops
    // compares pixels with it for equality.
    const QColor barFill(170, 200, 255);
    Histogram h;
    // Eleven edges, 0 to 10, enclose the ten bins filled next.
    for (int i = 0; i <= 10; ++i)
        h.Edges.push_back(i);
    h.Counts.assign(10, 10);
    // An ordinary shape, a low wide one and a tall narrow one, as the legend takes up a different
    // share of each.
    for (const QSize size : {QSize(400, 300), QSize(640, 240), QSize(300, 400)}) {
        QImage image(size, QImage::Format_RGB32);
        {
            QPainter painter(&image);
            // The predicted 5 is half of the bars' 10, so the curve crosses the bars halfway up,
            // away from the tops that are searched for. The painter ends with this block, before
            // the image is read.
            DrawHistogramChart(painter, size, h, std::vector<double>(10, 5.0),
                               QStringLiteral("Poisson, m = 0.693 by failures"), '.');
        }
        // The top of each bar: the first row of a run of its fill at least 15 pixels long
        // (the legend's swatch is smaller).
        std::vector<int> tops;
        for (int x = 0; x < image.width(); ++x) {
            int run = 0;
            for (int y = 0; y < image.height(); ++y) {
                // Any other colour starts the count again, so a legend lying on a bar would shift
                // the top found downwards.
                run = image.pixelColor(x, y) == barFill ? run + 1 : 0;
                if (run == 15) {
                    // The run reaches 15 at row y, so it began 14 rows higher: a bar from row 40
                    // gives y = 54 and a top of 40. Only the first run in a column counts.
                    tops.push_back(y - 14);
                    break;
                }
            }
        }
        // More than half the columns must have shown a bar. This also keeps the list from being
        // empty, in which case the two iterators below could not be dereferenced.
        QVERIFY2(tops.size() > static_cast<size_t>(size.width() / 2),
                 qPrintable(QString::number(tops.size())));
        const auto [low, high] = std::minmax_element(tops.begin(), tops.end());
        // The bars are equally tall, so their tops may differ by no more than one row of rounding.
        QVERIFY2(*high - *low <= 1, qPrintable(QStringLiteral("bar tops from %1 to %2 at %3x%4")
                                                   .arg(*low)
                                                   .arg(*high)
                                                   .arg(size.width())
                                                   .arg(size.height())));
    }

    auto window = openWindow();
    child<QSpinBox>(window.get(), "sbFrom")->setValue(kNormalNerve + 1);
    child<QSpinBox>(window.get(), "sbTo")->setValue(kNormalNerve + kLowCaNerve);
    auto* chart = window->findChild<HistogramChart*>(QStringLiteral("pbHistogram"));
    const SessionSummary& s = window->session().summary();
    // Makes sure m came from the failures before the label is expected to say so.
    QVERIFY(s.PoissonByFailures);
    // The label gives m with three significant figures, so 0.69315 would read 0.693.
    QCOMPARE(chart->predictionLabel(),
             QString::fromStdString(
                 FormatNumbers("Poisson, m = %.3g by failures", {*s.Quantal.FailuresM}, '.')));
}

void MeasurementWindowWidgetTest::plotsWithTheirLinesAndFits() {
    auto window = openWindow();
    PlotPanel* panel = window->plotPanel();
    auto* plot = window->findChild<MeasurementPlot*>(QStringLiteral("pbPlot"));
    // Resting potential against K+: the Nernst and the Goldman-Hodgkin-Katz lines.
    QCOMPARE(panel->request().Y, MeasuredQuantity::RestingPotential);
    // The first plot shown is checked without choosing anything, so these are the panel's starting
    // quantities.
    QCOMPARE(panel->request().X, ConditionQuantity::KOut);
    QCOMPARE(plot->data().Lines.size(), size_t{2});
    QVERIFY(plot->data().Lines[1].Label.find("PNa/PK = 0.01") != std::string::npos);
    Enter(child<TValidatedEdit>(window.get(), "edPermeability"), QStringLiteral("0.1"));
    // The old label does not contain this text, since "= 0.01" differs from "= 0.1" after the
    // first zero. Finding it shows that the line was made again.
    QVERIFY(plot->data().Lines[1].Label.find("PNa/PK = 0.1") != std::string::npos);
    const PlotPoint ghk = plot->data().Lines[1].Points.front();
    const TModel& m = m_run->experiment.Model;
    // The axis is logarithmic, so a point's X is the power of ten: X = 1 stands for a
    // concentration of 10.
    const double ko = std::pow(10.0, ghk.X);
    // Works out the Goldman-Hodgkin-Katz potential independently, with the 0.1 typed above as the
    // permeability ratio and 1000 to turn volts into mV. Agreement to a thousandth of a mV shows
    // that the curve uses the new ratio.
    QVERIFY(std::fabs(ghk.Y - 1000 * m.RTF * std::log((ko + 0.1 * 145) / (m.KIn + 0.1 * m.NaIn))) <
            1e-3);

    // The EPP of the dose series against tubocurarine: a Hill fit, its figures shown.
    child<QSpinBox>(window.get(), "sbFrom")->setValue(kRecords - 4 * kTubocurarine + 1);
    panel->choose(MeasuredQuantity::EvokedAmplitude,
                  ConditionQuantity::Drug(DrugIndex(*FindDrug("tubocurarine"))));
    QVERIFY(plot->data().Hill);
    const QString fit = child<QLabel>(window.get(), "lbFit")->text();
    QVERIFY2(fit.startsWith(QStringLiteral("IC50 ")), qPrintable(fit));
    // Only the fitted curve is left; the two potential lines belong to the plot against potassium.
    // For the same reason the permeability field is disabled.
    QCOMPARE(plot->data().Lines.size(), size_t{1});
    QVERIFY(!child<TValidatedEdit>(window.get(), "edPermeability")->isEnabled());
    // The fit goes with the Copy and the CSV, as the page shows it.
    QVERIFY(window->copyText().contains(
        QStringLiteral("\nPlot\tEPP (mV) against Tubocurarine (M)\nFit\t") + fit +
        QLatin1Char('\n')));
    const std::string fitCsv = PlotFitCsv(plot->data(), panel->request().X);
    QVERIFY(fitCsv.find("\nIC50 (M),") != std::string::npos);
    // The fit comes last in the CSV text, after an empty line that sets it apart from the tables.
    QVERIFY(window->csvText().ends_with("\n\n" + fitCsv));
    // Brings the page with the plot to the front for the picture; the checks above did not need it
    // to be visible.
    child<QTabWidget>(window.get(), "tbAnalysis")->setCurrentIndex(1);
    SaveShot(window.get(), QStringLiteral("measurements-tubocurarine"));
}

// The EPP followed through the experiment: the last choice of the X list, on a linear axis
// whatever the check box said, each point at its record's number, and no fit.
void MeasurementWindowWidgetTest::plotAgainstTheRecordNumber() {
    auto window = openWindow();
    PlotPanel* panel = window->plotPanel();
    auto* plot = window->findChild<MeasurementPlot*>(QStringLiteral("pbPlot"));
    auto* xList = child<QComboBox>(window.get(), "cbPlotX");
    auto* logX = child<QCheckBox>(window.get(), "ckLogX");
    // The box must start checked, or the linear axis further down would prove nothing.
    QVERIFY(logX->isChecked());
    QCOMPARE(xList->itemText(xList->count() - 1), QStringLiteral("Record number"));
    // Starts from a plot that can have a logarithmic axis, so that the next step is a real change
    // of the X quantity.
    panel->choose(MeasuredQuantity::EvokedAmplitude, ConditionQuantity::KOut);
    // The last entry is the record number, as its text was checked to be. Unlike activated(), the
    // list's index-changed signal is also sent for a change made from code.
    xList->setCurrentIndex(xList->count() - 1);
    QCOMPARE(panel->request().X, ConditionQuantity::RecordNumber);
    // The axis is forced to be linear and the box is disabled, so the request and the plot data
    // must both say so.
    QVERIFY(!logX->isEnabled());
    QVERIFY(!panel->request().LogX);
    QCOMPARE(panel->title(), QStringLiteral("EPP (mV) against Record number"));

    // Collects the expected points from the session: the records that have an EPP, in the order of
    // the rows.
    std::vector<int> withEpp;
    for (const MeasurementRow& row : window->session().rows()) {
        if (row.EvokedAmplitude)
            withEpp.push_back(row.RecordNum);
    }
    // More than 30, so records from beyond the low calcium batch have to be among them.
    QVERIFY(withEpp.size() > size_t{kLowCaNerve});
    const PlotData& data = plot->data();
    QVERIFY(!data.LogX);
    QCOMPARE(data.Points.size(), withEpp.size());
    for (size_t i = 0; i < withEpp.size(); ++i) {
        // Checked in order, so a missing or repeated point shows up as a shift from there on.
        QCOMPARE(data.Points[i].X, static_cast<double>(withEpp[i]));
        QCOMPARE(data.Points[i].RecordNum, withEpp[i]);
    }
    QVERIFY(data.Lines.empty());
    QVERIFY(!data.Hill);
    // Without a fit the label is empty. The copied text must then end with the Plot line, where
    // the dose series has a Fit line following.
    QVERIFY(child<QLabel>(window.get(), "lbFit")->text().isEmpty());
    QVERIFY(
        window->copyText().endsWith(QStringLiteral("\nPlot\tEPP (mV) against Record number\n")));
    child<QTabWidget>(window.get(), "tbAnalysis")->setCurrentIndex(1);
    SaveShot(window.get(), QStringLiteral("measurements-record-number"));
}

void MeasurementWindowWidgetTest::chartsExportedAsPngAndSvg() {
    auto window = openWindow();
    const QString png = m_folder + QStringLiteral("/plot.png");
    QVERIFY(window->exportPlot(png));
    QImage image(png);
    // At least 640 by 480 pixels, however small the plot is on the screen.
    QVERIFY(image.width() >= 640 && image.height() >= 480);
    // This file was never written, so ReadFile returns nothing. The check shows that ParsesAsSvg
    // can say no before it is relied on for the real file.
    QVERIFY(ParsesAsSvg(ReadFile(m_folder + QStringLiteral("/none.svg"))) == false);
    QVERIFY(window->exportHistogram(m_folder + QStringLiteral("/histogram.svg")));
    QVERIFY(ParsesAsSvg(ReadFile(m_folder + QStringLiteral("/histogram.svg"))));

    WhenDialogOpens(QStringLiteral("ExportHistogramDialog"), [&](QFileDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Export Histogram"));
        // The name typed next has no extension, so the filter has to supply .svg.
        dialog->selectNameFilter(QStringLiteral("SVG drawing (*.svg)"));
        testing::TypeFileName(dialog, m_folder, QStringLiteral("chosen"));
    });
    QTest::mouseClick(child<QPushButton>(window.get(), "bExportHistogram"), Qt::LeftButton);
    QVERIFY(ParsesAsSvg(ReadFile(m_folder + QStringLiteral("/chosen.svg"))));

    const QString nowhere = m_folder + QStringLiteral("/missing/plot.png");
    // The whole list of warnings is compared, so the exports before this one must have given none
    // and this one exactly one.
    QVERIFY(!window->exportPlot(nowhere));
    // The designed text, then why.
    QCOMPARE(
        m_run->prompter.warnings,
        std::vector<std::string>{"The plot could not be written to " + nowhere.toStdString() +
                                 " (no new file can be made in the folder " +
                                 m_folder.toStdString() + "/missing: No such file or directory)"});
}

// Makes the window small and checks on each page that the visible labels, buttons and edits are at
// least as wide as their contents need.
void MeasurementWindowWidgetTest::nothingClippedAt800By560() {
    auto window = openWindow();
    window->resize(800, 560);
    QApplication::processEvents();
    // If the layout needed more room, the window would have been kept larger than asked for.
    QCOMPARE(window->size(), QSize(800, 560));
    auto* pages = child<QTabWidget>(window.get(), "tbAnalysis");
    for (int page = 0; page < pages->count(); ++page) {
        // Widgets on a page that is not in front are not visible and would be skipped, so each
        // page is brought forward. The events are handled first so that its layout has been worked
        // out.
        pages->setCurrentIndex(page);
        QApplication::processEvents();
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (!widget->isVisible())
                continue;
            const auto* label = qobject_cast<QLabel*>(widget);
            // A label that wraps can be narrower than its text on one line, so its width proves
            // nothing.
            if (label != nullptr && label->wordWrap())
                continue;
            const auto* edit = qobject_cast<QLineEdit*>(widget);
            if (edit != nullptr && qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
                continue;  // the spin box as a whole is checked
            if (const auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
                QVERIFY2(spin->width() >= spin->sizeHint().width(), qPrintable(spin->objectName()));
                continue;
            }
            if (label != nullptr || edit != nullptr ||
                qobject_cast<QAbstractButton*>(widget) != nullptr) {
                const QString text = label  ? label->text()
                                     : edit ? edit->text()
                                            : qobject_cast<QAbstractButton*>(widget)->text();
                // The size hint of a line edit does not follow its text, so the text is measured
                // and 8 pixels are added for what surrounds it: 40 pixels of text need a width of
                // 48. Labels and buttons have a hint that fits their text.
                const int needed = edit != nullptr ? edit->fontMetrics().horizontalAdvance(text) + 8
                                                   : widget->sizeHint().width();
                QVERIFY2(widget->width() >= needed,
                         qPrintable(widget->objectName() + QStringLiteral(" \"") + text +
                                    QStringLiteral("\"")));
            }
        }
        SaveShot(window.get(), QStringLiteral("measurements-800x560-page%1").arg(page));
    }
}

void MeasurementWindowWidgetTest::decimalCommaShown() {
    // A run of its own, because the decimal separator is given to the experiment when it is built
    // and the shared run uses the point.
    Run run(',');
    run.experiment.Model.CaOut = 1.0f;
    run.experiment.Model.MgOut = 5.0f;
    run.sweeps(6, StimulusMode::Nerve);
    MeasurementWindow window(run.experiment);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.tableModel().text(0, TableColumn::Resting).contains(','));
    QVERIFY(child<QLabel>(&window, "lbMean")->text().contains(QLatin1Char(',')));
    auto* threshold = child<TValidatedEdit>(&window, "edThreshold");
    // The comma has to be understood on the way in as well as shown: 0,5 must arrive in the
    // session as 0.5.
    Enter(threshold, QStringLiteral("0,5"));
    QCOMPARE(window.session().summary().Threshold, 0.5);
    // After Return the edit rewrites what was typed in its own form, with a leading blank and the
    // unit.
    QCOMPARE(threshold->text(), QStringLiteral(" 0,5 mV"));
    // Files for other programs keep the point.
    QVERIFY(window.csvText().find("-84.") != std::string::npos);
}

}  // namespace talvane

// Supplies main() with an application object for the widgets. The include after it is needed
// because a Q_OBJECT class defined in a source file has its generated code compiled in with that
// file.
QTEST_MAIN(talvane::MeasurementWindowWidgetTest)
#include "MeasurementWindowWidgetTest.moc"
