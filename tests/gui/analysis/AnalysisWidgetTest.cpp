#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>

#include "core/analysis/MeasurementTable.h"
#include "core/analysis/QuantalAnalysis.h"
#include "core/app/Experiment.h"
#include "core/app/RecordingSweepView.h"
#include "core/app/SweepController.h"
#include "core/model/FakeSweepInputs.h"
#include "core/numbers/NumberFormat.h"
#include "gui/analysis/AnalysisCharts.h"
#include "gui/analysis/ExportRecords.h"
#include "gui/analysis/MeasurementWindow.h"
#include "gui/controls/TValidatedEdit.h"
#include "gui/display/DisplayPicture.h"
#include "gui/display/PictureExport.h"
#include "gui/display/PictureFile.h"
#include "gui/display/TraceDisplay.h"
#include "support/FakePrompter.h"
#include "support/TestFiles.h"

namespace talvane {
namespace {

// The window's default peak window, ms.
constexpr double kPeakWindow = 2.0;

// The records of the run every test reads.
constexpr int kNormalNerve = 3;  // records 1-3: nerve stimulus, normal bath
constexpr int kLowCaNerve = 8;   // records 4-11: nerve stimulus, 1 mM Ca, 4 mM Mg
constexpr int kLowCaNone = 3;    // records 12-14: no stimulus, same bath
constexpr int kHighK = 2;        // records 15-16: no stimulus, 20 mM K+
constexpr int kRecords = kNormalNerve + kLowCaNerve + kLowCaNone + kHighK;
constexpr int kFirstLowCa = kNormalNerve + 1;
constexpr int kLastLowCa = kNormalNerve + kLowCaNerve;

// A run of real sweeps: the sweep state machine with a window that draws nothing.
struct Run {
    explicit Run(char separator = '.')
        : experiment(prompter, separator), controller(experiment, view, view, inputs) {
        controller.StartUp();
        tickUntilIdle();
    }
    void tickUntilIdle() {
        int ticks = 0;
        do {
            controller.Tick();
        } while (!controller.idle() && ++ticks < 5000);
    }
    void sweeps(int count, StimulusMode mode) {
        inputs.Mode = mode;
        for (int i = 0; i < count; ++i) {
            QVERIFY(controller.RequestSweep());
            tickUntilIdle();
        }
    }

    testing::FakePrompter prompter;
    Experiment experiment;
    testing::RecordingSweepView view;
    testing::FakeSweepInputs inputs;
    SweepController controller;
};

void CloseModalDialogs() {
    for (int i = 0; i < 10; ++i) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        dialog->reject();
    }
}

// Runs `act` on the modal dialog named `objectName` as soon as it is open, from the event
// loop of the exec() that shows it.
void WhenDialogOpens(const QString& objectName, std::function<void(QDialog*)> act,
                     int attemptsLeft = 300) {
    QTimer::singleShot(10, [objectName, act = std::move(act), attemptsLeft]() mutable {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog != nullptr && dialog->objectName() == objectName) {
            act(dialog);
            if (QTest::currentTestFailed())
                CloseModalDialogs();
        } else if (attemptsLeft > 0) {
            WhenDialogOpens(objectName, std::move(act), attemptsLeft - 1);
        } else {
            CloseModalDialogs();
            QFAIL(qPrintable(QStringLiteral("dialog did not open: ") + objectName));
        }
    });
}

// Types `name` into a file dialog's name box in `folder` and presses Enter.
void TypeFileName(QDialog* dialog, const QString& folder, const QString& name) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    QVERIFY(files != nullptr);
    QVERIFY(files->testOption(QFileDialog::DontUseNativeDialog));
    files->setDirectory(folder);
    auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit != nullptr);
    edit->clear();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
}

QString Formatted(const char* format, double value) {
    return QString::fromStdString(FormatNumbers(format, {value}, '.'));
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool ParsesAsSvg(const QByteArray& bytes) {
    QXmlStreamReader reader(bytes);
    bool sawSvg = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QStringLiteral("svg"))
            sawSvg = true;
    }
    return sawSvg && !reader.hasError();
}

// With TALVANE_SCREENSHOT_DIR set, saves what `widget` shows there for a person to look at.
void SaveShot(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("TALVANE_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        widget->grab().save(folder + QStringLiteral("/") + name + QStringLiteral(".png"));
}

// The texts of one table row.
QStringList RowTexts(const QTableWidget* table, int row) {
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem* item = table->item(row, column);
        cells << (item != nullptr ? item->text() : QString());
    }
    return cells;
}

int ColumnOf(const QTableWidget* table, const QString& title) {
    for (int column = 0; column < table->columnCount(); ++column) {
        if (table->horizontalHeaderItem(column)->text() == title)
            return column;
    }
    return -1;
}

// Presses Enter in a number field after typing `text` into it.
void Enter(TValidatedEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace

class AnalysisWidgetTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void oneRowPerRecordWithItsConditions();
    void recordWithoutConditionsSaysSo();
    void statisticsAreTheCoresNumbers();
    void expectedQuantalContentForOneBath();
    void thresholdEditedAndRestored();
    void miniatureAmplitudeGivenAndMeasured();
    void rangeFollowsNewRecords();
    void decimalCommaShown();
    void csvSavedIsTheCoresText();
    void csvSavedThroughTheDialog();
    void copyPutsTheTableOnTheClipboard();
    void plotOfRestingPotentialAgainstPotassium();
    void plotExportedAsPngAndSvg();
    void controlsReachableAndNamed();
    void nothingClipped();

    void pictureMatchesTheDisplay();
    void pictureLeavesTheExperimentAsItWas();
    void pictureFiles_data();
    void pictureFiles();
    void pictureFileThatCannotBeWritten();
    void exportPictureDialogs();
    void exportPictureCancelled();

    void exportRecordsRange();
    void exportRecordsDisplayed();
    void exportRecordsWithoutRecords();
    void exportRecordsUnreadable();

  private:
    std::unique_ptr<MeasurementWindow> openWindow();
    // The core's table of all records, as the window measures them.
    MeasurementTable coreTable(int first = 1, int last = kRecords) const;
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

void AnalysisWidgetTest::initTestCase() {
    QApplication::setFont(QFont(QStringLiteral("Arial"), 8));
    m_dir = std::make_unique<testing::TempDir>();
    m_folder = QString::fromStdString(m_dir->path());

    m_run = std::make_unique<Run>();
    Run& run = *m_run;
    run.sweeps(kNormalNerve, StimulusMode::Nerve);
    run.experiment.Model.CaOut = 1.0f;
    run.experiment.Model.MgOut = 4.0f;
    run.sweeps(kLowCaNerve, StimulusMode::Nerve);
    run.sweeps(kLowCaNone, StimulusMode::None);
    run.experiment.Model.KOut = 20.0f;
    run.sweeps(kHighK, StimulusMode::None);
    QCOMPARE(run.experiment.FileHeader.NumRecords, kRecords);
    QVERIFY(run.prompter.warnings.empty());
}

void AnalysisWidgetTest::cleanupTestCase() {
    m_run.reset();
    m_dir.reset();
}

void AnalysisWidgetTest::init() {
    m_run->prompter.warnings.clear();
}

void AnalysisWidgetTest::cleanup() {
    CloseModalDialogs();
}

std::unique_ptr<MeasurementWindow> AnalysisWidgetTest::openWindow() {
    auto window = std::make_unique<MeasurementWindow>(m_run->experiment);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("window not exposed");
    return window;
}

MeasurementTable AnalysisWidgetTest::coreTable(int first, int last) const {
    MeasurementOptions options;
    options.ResponseWindowMs = kPeakWindow;
    return BuildMeasurementTable(m_run->experiment, first, last, options);
}

void AnalysisWidgetTest::oneRowPerRecordWithItsConditions() {
    auto window = openWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("Measurements"));
    auto* table = child<QTableWidget>(window.get(), "twMeasurements");
    QVERIFY(table != nullptr);
    QCOMPARE(table->rowCount(), kRecords);
    const MeasurementTable core = coreTable();
    const QuantalRows rows = SelectQuantalRows(core, true);
    const QuantalAnalysis analysis = AnalyseQuantalContent(
        rows.Amplitudes, static_cast<float>(DefaultFailureThreshold(rows.NoiseSDs)));

    const int resting = ColumnOf(table, QStringLiteral("Resting potential (mV)"));
    const int amplitude = ColumnOf(table, QStringLiteral("Amplitude (mV)"));
    const int peakTime = ColumnOf(table, QStringLiteral("Time to peak (ms)"));
    const int failure = ColumnOf(table, QStringLiteral("Failure"));
    const int stimulus = ColumnOf(table, QStringLiteral("Stimulus"));
    const int ca = ColumnOf(table, QStringLiteral("Ca2+ (mM)"));
    const int mg = ColumnOf(table, QStringLiteral("Mg2+ (mM)"));
    const int k = ColumnOf(table, QStringLiteral("K+ (mM)"));
    const int drugs = ColumnOf(table, QStringLiteral("Drugs"));
    for (int column : {resting, amplitude, peakTime, failure, stimulus, ca, mg, k, drugs})
        QVERIFY(column >= 0);

    for (int r = 0; r < kRecords; ++r) {
        const QStringList cells = RowTexts(table, r);
        const RecordMeasurement& m = core.Rows[r].Measurement;
        QCOMPARE(cells[0], QString::number(r + 1));
        QCOMPARE(cells[resting], Formatted("%.2f", *m.RestingPotential));
        QCOMPARE(cells[amplitude], Formatted("%.2f", *m.Amplitude));
        QCOMPARE(cells[peakTime], Formatted("%.2f", *m.PeakTime));
        const bool nerve = r + 1 <= kLastLowCa;
        QCOMPARE(cells[stimulus], nerve ? QStringLiteral("nerve") : QStringLiteral("none"));
        QCOMPARE(cells[failure],
                 nerve ? (analysis.IsFailure[r] ? QStringLiteral("yes") : QStringLiteral("no"))
                       : QString());
        const bool lowCa = r + 1 >= kFirstLowCa;
        QCOMPARE(cells[ca], lowCa ? QStringLiteral("1") : QStringLiteral("2"));
        QCOMPARE(cells[mg], lowCa ? QStringLiteral("4") : QStringLiteral("1"));
        QCOMPARE(cells[k], r + 1 > kRecords - kHighK
                               ? QStringLiteral("20")
                               : Formatted("%.4g", m_run->experiment.DefaultModel.KOut));
        QCOMPARE(cells[drugs], QStringLiteral("none"));
    }
    // The normal bath gives action potentials, never failures.
    for (int r = 0; r < kNormalNerve; ++r)
        QCOMPARE(RowTexts(table, r)[failure], QStringLiteral("no"));
}

void AnalysisWidgetTest::recordWithoutConditionsSaysSo() {
    Experiment& e = m_run->experiment;
    const RecordConditionsList saved = e.Conditions;
    e.Conditions.Clear();
    for (int n = 1; n <= kRecords; ++n) {
        if (n != 2)
            e.Conditions.Set(n, *saved.Get(n));
    }
    auto window = openWindow();
    e.Conditions = saved;
    auto* table = child<QTableWidget>(window.get(), "twMeasurements");
    const int stimulus = ColumnOf(table, QStringLiteral("Stimulus"));
    QCOMPARE(table->item(1, stimulus)->text(), QStringLiteral("conditions not recorded"));
    QCOMPARE(table->columnSpan(1, stimulus), table->columnCount() - stimulus);
    QCOMPARE(table->columnSpan(0, stimulus), 1);
    // Record 2 has no nerve stimulus on record: it is left out of the analysis.
    QCOMPARE(window->analysedRows().RecordNums.size(), size_t{kLastLowCa - 1});
    QCOMPARE(table->item(1, ColumnOf(table, QStringLiteral("Failure")))->text(), QString());
}

void AnalysisWidgetTest::statisticsAreTheCoresNumbers() {
    auto window = openWindow();
    const MeasurementTable core = coreTable();
    const QuantalRows rows = SelectQuantalRows(core, true);
    QCOMPARE(rows.RecordNums.size(), size_t{kLastLowCa});
    const float threshold = static_cast<float>(DefaultFailureThreshold(rows.NoiseSDs));
    const QuantalAnalysis a = AnalyseQuantalContent(rows.Amplitudes, threshold);
    QVERIFY(a.Failures > 0);
    QVERIFY(a.Failures < a.N);

    auto text = [&](const char* name) { return child<QLabel>(window.get(), name)->text(); };
    QCOMPARE(text("lbN"), QString::number(a.N));
    QCOMPARE(text("lbFailures"), QString::number(a.Failures));
    QCOMPARE(text("lbMean"), Formatted("%.3f mV", a.Mean));
    QCOMPARE(text("lbSD"), Formatted("%.3f mV", a.SD));
    QCOMPARE(text("lbCV"), Formatted("%.3f", *a.CV));
    QCOMPARE(text("lbFailuresM"), Formatted("%.3g", std::log(double(a.N) / a.Failures)));
    QCOMPARE(text("lbCvM"), Formatted("%.3g", *a.CvM));
    QCOMPARE(text("lbDirectM"), QStringLiteral("needs a miniature amplitude"));
    // Two baths among the analysed records.
    QCOMPARE(text("lbExpectedM"), QStringLiteral("the records' conditions differ"));
    QCOMPARE(child<TValidatedEdit>(window.get(), "edThreshold")->text(),
             QString::fromStdString(FormatNumbers(" %.3g mV", {threshold}, '.')));

    // The histogram counts every analysed record, failures in the bin at 0.
    const Histogram& h = child<HistogramChart>(window.get(), "pbHistogram")->histogram();
    QCOMPARE(static_cast<int>(h.Counts.size()), 10);
    int total = 0;
    for (int count : h.Counts)
        total += count;
    QCOMPARE(total, a.N);
    QCOMPARE(h.Edges.front(), 0.0);
    QVERIFY(h.Counts.front() >= a.Failures);

    // Bins.
    auto* bins = child<QSpinBox>(window.get(), "sbBins");
    bins->setValue(4);
    QCOMPARE(static_cast<int>(
                 child<HistogramChart>(window.get(), "pbHistogram")->histogram().Counts.size()),
             4);

    // Every record, not only the nerve-stimulated ones.
    child<QCheckBox>(window.get(), "ckNerveOnly")->setChecked(false);
    QCOMPARE(text("lbN"), QString::number(kRecords));
}

void AnalysisWidgetTest::expectedQuantalContentForOneBath() {
    auto window = openWindow();
    child<QSpinBox>(window.get(), "sbTo")->setValue(kLastLowCa);
    child<QSpinBox>(window.get(), "sbFrom")->setValue(kFirstLowCa);
    QCOMPARE(window->table().Rows.size(), size_t{kLowCaNerve});
    const ExpectedRelease expected = ExpectedQuantalContent(
        *m_run->experiment.Conditions.Get(kFirstLowCa), m_run->experiment.Model);
    QVERIFY(expected.Defined && !expected.ConductionBlocked);
    QCOMPARE(child<QLabel>(window.get(), "lbExpectedM")->text(),
             QString::fromStdString(FormatNumbers("%.3g (p = %.3g, n = %.3g)",
                                                  {expected.M, expected.P, expected.NSites}, '.')));
    QVERIFY(window->expectedRelease().has_value());
    QCOMPARE(window->expectedRelease()->M, expected.M);

    // Records without a stimulus only.
    child<QSpinBox>(window.get(), "sbTo")->setValue(kRecords);
    child<QSpinBox>(window.get(), "sbFrom")->setValue(kLastLowCa + 1);
    QCOMPARE(child<QLabel>(window.get(), "lbN")->text(), QStringLiteral("0"));
    QCOMPARE(child<QLabel>(window.get(), "lbMean")->text(), QStringLiteral("not defined"));
    QCOMPARE(child<QLabel>(window.get(), "lbExpectedM")->text(),
             QStringLiteral("no records analysed"));
}

void AnalysisWidgetTest::thresholdEditedAndRestored() {
    auto window = openWindow();
    auto* threshold = child<TValidatedEdit>(window.get(), "edThreshold");
    const QString defaultText = threshold->text();
    Enter(threshold, QStringLiteral("500"));
    QCOMPARE(threshold->text(), QStringLiteral(" 500 mV"));
    QCOMPARE(window->analysis().Threshold, 500.0);
    QCOMPARE(child<QLabel>(window.get(), "lbFailures")->text(), QString::number(kLastLowCa));
    QCOMPARE(child<QLabel>(window.get(), "lbMean")->text(), QStringLiteral("0.000 mV"));
    QCOMPARE(child<QLabel>(window.get(), "lbFailuresM")->text(), QStringLiteral("0"));

    // A user's threshold stays through a refresh.
    window->refresh();
    QCOMPARE(window->analysis().Threshold, 500.0);

    // Leaving the field takes up what was typed, too.
    threshold->setFocus();
    threshold->selectAll();
    QTest::keyClicks(threshold, QStringLiteral("0"));
    child<QSpinBox>(window.get(), "sbBins")->setFocus();
    QCOMPARE(window->analysis().Threshold, 0.0);
    QCOMPARE(child<QLabel>(window.get(), "lbFailures")->text(), QStringLiteral("0"));
    QCOMPARE(child<QLabel>(window.get(), "lbFailuresM")->text(), QStringLiteral("no failures"));

    QTest::mouseClick(child<QPushButton>(window.get(), "bDefaultThreshold"), Qt::LeftButton);
    QCOMPARE(threshold->text(), defaultText);
}

void AnalysisWidgetTest::miniatureAmplitudeGivenAndMeasured() {
    auto window = openWindow();
    auto* miniature = child<TValidatedEdit>(window.get(), "edMiniature");
    Enter(miniature, QStringLiteral("2"));
    const QuantalAnalysis& a = window->analysis();
    QVERIFY(a.DirectM.has_value());
    QCOMPARE(child<QLabel>(window.get(), "lbDirectM")->text(), Formatted("%.3g", a.Mean / 2));

    const MeasurementTable core = coreTable();
    const MiniatureEstimate found =
        FindMiniatureAmplitude(m_run->experiment, core, window->analysis().Threshold);
    QTest::mouseClick(child<QPushButton>(window.get(), "bMeasure"), Qt::LeftButton);
    if (!found.MeanAmplitude) {
        QCOMPARE(child<QLabel>(window.get(), "lbMiniatureFound")->text(),
                 QStringLiteral("No miniature found in the records without a stimulus"));
        return;
    }
    QCOMPARE(miniature->text(), Formatted(" %.3g mV", *found.MeanAmplitude));
    QCOMPARE(child<QLabel>(window.get(), "lbMiniatureFound")->text(),
             found.EventsFound == 1
                 ? QStringLiteral("Mean of 1 record without a stimulus")
                 : QStringLiteral("Mean of %1 records without a stimulus").arg(found.EventsFound));
    QCOMPARE(*window->analysis().MiniatureAmplitude,
             static_cast<double>(static_cast<float>(*found.MeanAmplitude)));
}

void AnalysisWidgetTest::rangeFollowsNewRecords() {
    Run run;
    run.sweeps(2, StimulusMode::Nerve);
    MeasurementWindow window(run.experiment);
    auto* from = child<QSpinBox>(&window, "sbFrom");
    auto* to = child<QSpinBox>(&window, "sbTo");
    QCOMPARE(from->value(), 1);
    QCOMPARE(to->value(), 2);
    run.sweeps(1, StimulusMode::Nerve);
    window.refresh();
    QCOMPARE(to->value(), 3);
    QCOMPARE(window.table().Rows.size(), size_t{3});

    // A range that stops short of the end stays.
    to->setValue(2);
    run.sweeps(1, StimulusMode::Nerve);
    window.refresh();
    QCOMPARE(to->value(), 2);
    QCOMPARE(to->maximum(), 4);

    // From above to drags to along.
    from->setValue(4);
    QCOMPARE(to->value(), 4);
    QCOMPARE(window.table().Rows.size(), size_t{1});

    // A new experiment: nothing to measure.
    run.controller.NewExperiment();
    run.tickUntilIdle();
    window.refresh();
    QCOMPARE(window.table().Rows.size(), size_t{0});
    QVERIFY(!to->isEnabled());
    QCOMPARE(child<QTableWidget>(&window, "twMeasurements")->rowCount(), 0);
    QCOMPARE(child<QLabel>(&window, "lbN")->text(), QStringLiteral("0"));
    run.sweeps(1, StimulusMode::Nerve);
    window.refresh();
    QCOMPARE(window.table().Rows.size(), size_t{1});
}

void AnalysisWidgetTest::decimalCommaShown() {
    Run run(',');
    run.sweeps(2, StimulusMode::Nerve);
    MeasurementWindow window(run.experiment);
    const MeasurementTable core = BuildMeasurementTable(run.experiment, 1, 2, {kPeakWindow});
    auto* table = child<QTableWidget>(&window, "twMeasurements");
    const QString resting =
        table->item(0, ColumnOf(table, QStringLiteral("Resting potential (mV)")))->text();
    QCOMPARE(resting, Formatted("%.2f", *core.Rows[0].Measurement.RestingPotential)
                          .replace(QLatin1Char('.'), QLatin1Char(',')));
    QVERIFY(child<QLabel>(&window, "lbMean")->text().contains(QLatin1Char(',')));
    // Typed with a comma, read with it.
    auto* threshold = child<TValidatedEdit>(&window, "edThreshold");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Enter(threshold, QStringLiteral("0,5"));
    QCOMPARE(window.analysis().Threshold, 0.5);
    QCOMPARE(threshold->text(), QStringLiteral(" 0,5 mV"));
    // Files for other programs keep the point.
    QVERIFY(window.csvText().find(',') != std::string::npos);
    QVERIFY(window.csvText().find(FormatPlainReal(*core.Rows[0].Measurement.RestingPotential)) !=
            std::string::npos);
}

void AnalysisWidgetTest::csvSavedIsTheCoresText() {
    auto window = openWindow();
    const MeasurementTable core = coreTable();
    const QuantalRows rows = SelectQuantalRows(core, true);
    const QuantalAnalysis a = AnalyseQuantalContent(
        rows.Amplitudes, static_cast<float>(DefaultFailureThreshold(rows.NoiseSDs)));
    const std::string expected =
        MeasurementTableCsv(core, &rows, &a) + "\n" +
        StatisticsCsv(a, std::nullopt, window->findChild<HistogramChart*>()->histogram());
    QCOMPARE(window->csvText(), expected);

    const QString path = m_folder + QStringLiteral("/measurements.csv");
    QVERIFY(window->saveCsv(path));
    QCOMPARE(ReadFile(path).toStdString(), expected);
    QVERIFY(m_run->prompter.warnings.empty());

    const QString nowhere = m_folder + QStringLiteral("/missing/measurements.csv");
    QVERIFY(!window->saveCsv(nowhere));
    QCOMPARE(m_run->prompter.warnings,
             std::vector<std::string>{"The measurements could not be written to " +
                                      nowhere.toStdString()});
    QVERIFY(!QFile::exists(nowhere));
}

void AnalysisWidgetTest::csvSavedThroughTheDialog() {
    auto window = openWindow();
    bool seen = false;
    WhenDialogOpens(QStringLiteral("SaveCsvDialog"), [&](QDialog* dialog) {
        seen = true;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Save Measurements as CSV"));
        TypeFileName(dialog, m_folder, QStringLiteral("from-dialog"));
    });
    QTest::mouseClick(child<QPushButton>(window.get(), "bSaveCsv"), Qt::LeftButton);
    QVERIFY(seen);
    QCOMPARE(ReadFile(m_folder + QStringLiteral("/from-dialog.csv")).toStdString(),
             window->csvText());
}

void AnalysisWidgetTest::copyPutsTheTableOnTheClipboard() {
    auto window = openWindow();
    QTest::mouseClick(child<QPushButton>(window.get(), "bCopy"), Qt::LeftButton);
    const QString text = QApplication::clipboard()->text();
    QCOMPARE(text, window->copyText());
    const QStringList lines = text.split(QLatin1Char('\n'));
    QVERIFY(lines.front().startsWith(
        QStringLiteral("Record\tResting potential (mV)\tNoise SD (mV)\tPeak (mV)\t")));
    auto* table = child<QTableWidget>(window.get(), "twMeasurements");
    QCOMPARE(lines[1], RowTexts(table, 0).join(QLatin1Char('\t')));
    QCOMPARE(lines[kRecords + 1], QString());
    QVERIFY(lines.contains(QStringLiteral("Records analysed (N)\t") + QString::number(kLastLowCa)));
    QVERIFY(lines.contains(QStringLiteral("Mean amplitude\t") +
                           child<QLabel>(window.get(), "lbMean")->text()));
}

void AnalysisWidgetTest::plotOfRestingPotentialAgainstPotassium() {
    auto window = openWindow();
    auto* plot = child<MeasurementPlot>(window.get(), "pbPlot");
    auto* plotY = child<QComboBox>(window.get(), "cbPlotY");
    auto* plotX = child<QComboBox>(window.get(), "cbPlotX");
    auto* logX = child<QCheckBox>(window.get(), "ckLogX");
    QCOMPARE(plotY->currentText(), QStringLiteral("Resting potential (mV)"));
    QCOMPARE(plotX->currentText(), QStringLiteral("K+ out (mM)"));
    QVERIFY(logX->isChecked() && logX->isEnabled());

    const MeasurementTable core = coreTable();
    const std::vector<PlotPoint> expected =
        ExtractPlot(core, MeasuredQuantity::RestingPotential, ConditionQuantity::KOut, true);
    QCOMPARE(plot->points().size(), expected.size());
    QCOMPARE(plot->points().size(), size_t{kRecords});
    QCOMPARE(plot->points().back().X, std::log10(20.0));

    // The Nernst line runs through the range of K+ and obeys E = RT/F ln(Ko/Ki).
    const TModel& model = m_run->experiment.Model;
    QVERIFY(plot->line().size() >= 2);
    QVERIFY(plot->line().front().X < expected.front().X);
    QVERIFY(plot->line().back().X > std::log10(20.0));
    for (const PlotPoint& p : plot->line()) {
        const double mv = 1000.0 * model.RTF * std::log(std::pow(10.0, p.X) / model.KIn);
        QVERIFY(std::fabs(p.Y - mv) < 1e-6);
    }

    // On a linear axis the line is in mM.
    logX->setChecked(false);
    QCOMPARE(plot->points().back().X, 20.0);
    QVERIFY(plot->line().back().X > 20.0);

    // No line for other pairs, and no log option for the stimulus.
    plotY->setCurrentIndex(plotY->findText(QStringLiteral("Amplitude (mV)")));
    QVERIFY(plot->line().empty());
    plotX->setCurrentIndex(plotX->findText(QStringLiteral("Stimulus amplitude (nA)")));
    QVERIFY(!logX->isEnabled());
    plotX->setCurrentIndex(plotX->findText(QStringLiteral("Ca2+ out (mM)")));
    QVERIFY(logX->isEnabled());
    QCOMPARE(plot->points().size(), size_t{kRecords});
    plotX->setCurrentIndex(plotX->findText(QStringLiteral("Tubocurarine (M)")));
    logX->setChecked(true);
    QVERIFY(plot->points().empty());  // no record had the drug
    // The message of an empty plot is drawn without fault.
    QImage image(400, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    plot->render(painter, image.size());
}

void AnalysisWidgetTest::plotExportedAsPngAndSvg() {
    auto window = openWindow();
    const QString png = m_folder + QStringLiteral("/plot.png");
    QVERIFY(window->exportPlot(png));
    QImage image(png);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() >= 640 && image.height() >= 480);
    // Blue points and the red line are there.
    bool blue = false;
    bool red = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            blue = blue || p == qRgb(0, 0, 255);
            red = red || (qRed(p) > 150 && qGreen(p) < 60 && qBlue(p) < 60);
        }
    }
    QVERIFY(blue);
    QVERIFY(red);

    const QString svg = m_folder + QStringLiteral("/plot.svg");
    QVERIFY(window->exportPlot(svg));
    const QByteArray bytes = ReadFile(svg);
    QVERIFY(!bytes.isEmpty());
    QVERIFY(ParsesAsSvg(bytes));

    // Through the dialog: the chosen filter's extension is added.
    WhenDialogOpens(QStringLiteral("ExportPlotDialog"), [&](QDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Export Plot"));
        auto* files = qobject_cast<QFileDialog*>(dialog);
        QCOMPARE(files->nameFilters(), QStringList({QStringLiteral("PNG image (*.png)"),
                                                    QStringLiteral("SVG drawing (*.svg)")}));
        files->selectNameFilter(QStringLiteral("SVG drawing (*.svg)"));
        TypeFileName(dialog, m_folder, QStringLiteral("chosen"));
    });
    QTest::mouseClick(child<QPushButton>(window.get(), "bExportPlot"), Qt::LeftButton);
    QVERIFY(ParsesAsSvg(ReadFile(m_folder + QStringLiteral("/chosen.svg"))));

    const QString nowhere = m_folder + QStringLiteral("/missing/plot.png");
    QVERIFY(!window->exportPlot(nowhere));
    QCOMPARE(m_run->prompter.warnings,
             std::vector<std::string>{"The plot could not be written to " + nowhere.toStdString()});
}

void AnalysisWidgetTest::controlsReachableAndNamed() {
    auto window = openWindow();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    const char* expectedOrder[] = {"sbFrom",
                                   "sbTo",
                                   "edPeakWindow",
                                   "ckNerveOnly",
                                   "twMeasurements",
                                   "edThreshold",
                                   "bDefaultThreshold",
                                   "edMiniature",
                                   "bMeasure",
                                   "sbBins",
                                   "cbPlotY",
                                   "bExportPlot",
                                   "cbPlotX",
                                   "ckLogX",
                                   "bCopy",
                                   "bSaveCsv",
                                   "bClose",
                                   "sbFrom"};
    child<QWidget>(window.get(), "sbFrom")->setFocus();
    for (const char* name : expectedOrder) {
        QWidget* control = child<QWidget>(window.get(), name);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus != nullptr, name);
        QVERIFY2(focus == control || control->isAncestorOf(focus),
                 qPrintable(QStringLiteral("expected %1, focus on %2")
                                .arg(QString::fromLatin1(name), focus->objectName())));
        // A control names itself: an accessible name, or a caption of its own.
        const auto* button = qobject_cast<QAbstractButton*>(control);
        QVERIFY2(!control->accessibleName().isEmpty() ||
                     (button != nullptr && !button->text().isEmpty()),
                 name);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
}

void AnalysisWidgetTest::nothingClipped() {
    auto window = openWindow();
    QApplication::processEvents();
    const QString shots = qEnvironmentVariable("TALVANE_SCREENSHOT_DIR");
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        const auto* label = qobject_cast<QLabel*>(widget);
        if (label != nullptr && label->wordWrap())
            continue;
        if (label != nullptr || qobject_cast<QAbstractButton*>(widget) != nullptr) {
            QVERIFY2(widget->width() >= widget->sizeHint().width(),
                     qPrintable(
                         widget->objectName() + QStringLiteral(" ") +
                         (label ? label->text() : qobject_cast<QAbstractButton*>(widget)->text())));
        }
    }
    const QImage shot = window->grab().toImage();
    QVERIFY(!shot.isNull());
    if (!shots.isEmpty()) {
        shot.save(shots + QStringLiteral("/measurements.png"));
        window->findChild<MeasurementPlot*>()->grab().save(shots + QStringLiteral("/plot.png"));
        window->exportPlot(shots + QStringLiteral("/plot-export.png"));
        child<QSpinBox>(window.get(), "sbFrom")->setValue(kFirstLowCa);
        child<QSpinBox>(window.get(), "sbTo")->setValue(kLastLowCa);
        window->grab().save(shots + QStringLiteral("/measurements-lowca.png"));
    }
}

void AnalysisWidgetTest::pictureMatchesTheDisplay() {
    Experiment& e = m_run->experiment;
    const QSize pictureSize(473, 330);
    QImage picture(pictureSize, QImage::Format_RGB32);
    picture.fill(Qt::black);
    const QRect area = DisplayPictureTraceArea(picture, pictureSize);
    QCOMPARE(area.topLeft(), QPoint(0, 0));
    QCOMPARE(area.width(), pictureSize.width());
    QVERIFY(area.height() > 250 && area.height() < pictureSize.height());

    // Records 1 and 5 superimposed, 5 current, as the display draws them.
    e.DisplayedRecords.Clear();
    e.DisplayedRecords.UpdateDisplayedRecords(1);
    e.DisplayedRecords.UpdateDisplayedRecords(kFirstLowCa + 1);
    e.DisplayedRecords.CurrentRecord = kFirstLowCa + 1;
    QWidget window;
    auto* display = new TraceDisplay(e, &window);
    display->setGeometry(QRect(QPoint(0, 0), area.size()));
    window.resize(area.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    display->EraseDisplay();
    display->InitDisplay();
    const std::optional<Record> first = e.ReadRecord(1);
    QVERIFY(first);
    display->PlotRecord(*first, kAqua);
    QVERIFY(e.MakeCurrentRecord(kFirstLowCa + 1));
    display->PlotRecord(e.CurrentRecord, kBlue);
    display->DrawChannelNames();
    display->DrawBaseline();

    QPainter painter(&picture);
    DrawDisplayPicture(painter, pictureSize, e);
    painter.end();

    // The trace area is the display, pixel for pixel.
    const QImage shown = display->image();
    int bluePixels = 0;
    int aquaPixels = 0;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            if (p != shown.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs").arg(x).arg(y)));
            bluePixels += p == qRgb(0, 0, 255);
            aquaPixels += p == qRgb(0, 255, 255);
        }
    }
    QVERIFY(bluePixels > 300);
    QVERIFY(aquaPixels > 300);

    // The time labels under the traces: dark text at both ends of the strip.
    auto darkIn = [&](int x0, int x1) {
        for (int y = area.height(); y < pictureSize.height(); ++y) {
            for (int x = x0; x < x1; ++x) {
                if (qGray(picture.pixel(x, y)) < 100)
                    return true;
            }
        }
        return false;
    };
    QVERIFY(darkIn(0, 60));
    QVERIFY(darkIn(pictureSize.width() - 60, pictureSize.width()));
    QVERIFY(!darkIn(150, 320));
    if (!qEnvironmentVariable("TALVANE_SCREENSHOT_DIR").isEmpty())
        picture.save(qEnvironmentVariable("TALVANE_SCREENSHOT_DIR") +
                     QStringLiteral("/picture.png"));
}

void AnalysisWidgetTest::pictureLeavesTheExperimentAsItWas() {
    Experiment& e = m_run->experiment;
    e.DisplayedRecords.Clear();
    e.DisplayedRecords.UpdateDisplayedRecords(2);
    e.DisplayedRecords.UpdateDisplayedRecords(3);
    QVERIFY(e.MakeCurrentRecord(7));
    const std::vector<int16_t> buffer = e.SweepBuffer;
    const float recordNumber = e.CurrentRecord.Header.Number;
    const int fileRecord = e.FileHeader.RecordNum;
    const float unitsPerLevel = e.Channel[0].UnitsPerLevel;
    const int left = e.Channel[0].Left, bottom = e.Channel[0].Bottom;

    QImage picture(800, 600, QImage::Format_RGB32);
    QPainter painter(&picture);
    DrawDisplayPicture(painter, picture.size(), e);
    painter.end();
    QVERIFY(e.SweepBuffer == buffer);
    QCOMPARE(e.CurrentRecord.Header.Number, recordNumber);
    QCOMPARE(e.FileHeader.RecordNum, fileRecord);
    QCOMPARE(e.Channel[0].UnitsPerLevel, unitsPerLevel);
    QCOMPARE(e.Channel[0].Left, left);
    QCOMPARE(e.Channel[0].Bottom, bottom);

    // A picture too small for traces is white, and drawing it is no fault.
    QImage tiny(40, 10, QImage::Format_RGB32);
    tiny.fill(Qt::black);
    QPainter tinyPainter(&tiny);
    DrawDisplayPicture(tinyPainter, tiny.size(), e);
    tinyPainter.end();
    QCOMPARE(tiny.pixel(20, 5), qRgb(255, 255, 255));
}

void AnalysisWidgetTest::pictureFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("png") << "picture.png" << int(PictureFormat::Png) << QByteArray("\x89PNG");
    QTest::newRow("svg") << "picture.svg" << int(PictureFormat::Svg) << QByteArray("<?xml");
    QTest::newRow("pdf") << "picture.pdf" << int(PictureFormat::Pdf) << QByteArray("%PDF");
}

void AnalysisWidgetTest::pictureFiles() {
    QFETCH(QString, name);
    QFETCH(int, format);
    QFETCH(QByteArray, start);
    QCOMPARE(PictureFormatOfPath(name.toUpper()), std::optional(PictureFormat(format)));
    const QString path = m_folder + QStringLiteral("/") + name;
    QSize drawnAt;
    QVERIFY(WritePictureFile(
        path, PictureFormat(format), QSize(300, 200),
        [&](QPainter& painter, QSize size) {
            drawnAt = size;
            DrawDisplayPicture(painter, size, m_run->experiment);
        },
        QStringLiteral("Test picture")));
    const QByteArray bytes = ReadFile(path);
    QVERIFY(bytes.startsWith(start));
    QVERIFY(std::abs(drawnAt.width() - 300) <= 1 && std::abs(drawnAt.height() - 200) <= 1);
    if (PictureFormat(format) == PictureFormat::Png)
        QCOMPARE(QImage(path).size(), QSize(300, 200));
    if (PictureFormat(format) == PictureFormat::Svg)
        QVERIFY(ParsesAsSvg(bytes));
    const QString shots = qEnvironmentVariable("TALVANE_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QFile::remove(shots + QStringLiteral("/") + name);
        QFile::copy(path, shots + QStringLiteral("/") + name);
    }
}

void AnalysisWidgetTest::pictureFileThatCannotBeWritten() {
    QVERIFY(!PictureFormatOfPath(QStringLiteral("picture.jpg")));
    const QString path = m_folder + QStringLiteral("/keep.png");
    QVERIFY(WritePictureFile(
        path, PictureFormat::Png, QSize(50, 50), [](QPainter&, QSize) {}, QString()));
    const QByteArray before = ReadFile(path);
    // Nothing to draw on: the file stays as it was.
    QVERIFY(!WritePictureFile(
        path, PictureFormat::Png, QSize(0, 50), [](QPainter&, QSize) {}, QString()));
    QCOMPARE(ReadFile(path), before);
    QVERIFY(!WritePictureFile(
        m_folder + QStringLiteral("/missing/p.svg"), PictureFormat::Svg, QSize(50, 50),
        [](QPainter&, QSize) {}, QString()));
}

void AnalysisWidgetTest::exportPictureDialogs() {
    bool sawFiles = false;
    bool sawSize = false;
    WhenDialogOpens(QStringLiteral("ExportPictureDialog"), [&](QDialog* dialog) {
        sawFiles = true;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Export Picture"));
        auto* files = qobject_cast<QFileDialog*>(dialog);
        QCOMPARE(files->nameFilters(), QStringList({QStringLiteral("PNG image (*.png)"),
                                                    QStringLiteral("SVG drawing (*.svg)"),
                                                    QStringLiteral("PDF document (*.pdf)")}));
        QCOMPARE(files->acceptMode(), QFileDialog::AcceptSave);
        WhenDialogOpens(QStringLiteral("PictureSizeDialog"), [&](QDialog* sizeDialog) {
            sawSize = true;
            QCOMPARE(sizeDialog->windowTitle(), QStringLiteral("Picture Size"));
            auto* width = sizeDialog->findChild<QSpinBox*>(QStringLiteral("sbWidth"));
            auto* height = sizeDialog->findChild<QSpinBox*>(QStringLiteral("sbHeight"));
            QCOMPARE(width->value(), 473);
            QCOMPARE(height->value(), 305);
            SaveShot(sizeDialog, QStringLiteral("picture-size"));
            width->setValue(320);
            height->setValue(240);
            QTest::mouseClick(sizeDialog->findChild<QPushButton*>(QStringLiteral("bOK")),
                              Qt::LeftButton);
        });
        files->selectNameFilter(QStringLiteral("SVG drawing (*.svg)"));
        TypeFileName(dialog, m_folder, QStringLiteral("display"));
    });
    QVERIFY(ExportPicture(nullptr, m_run->experiment, m_run->prompter, QSize(473, 305)));
    QVERIFY(sawFiles && sawSize);
    const QByteArray bytes = ReadFile(m_folder + QStringLiteral("/display.svg"));
    QVERIFY(ParsesAsSvg(bytes));
    QVERIFY(bytes.contains("width=\"84.6667mm\"") || bytes.contains("viewBox=\"0 0 320 240\""));
    QVERIFY(m_run->prompter.warnings.empty());

    // A typed extension chooses the format whatever the filter.
    WhenDialogOpens(QStringLiteral("ExportPictureDialog"), [&](QDialog* dialog) {
        WhenDialogOpens(QStringLiteral("PictureSizeDialog"),
                        [](QDialog* sizeDialog) { sizeDialog->accept(); });
        TypeFileName(dialog, m_folder, QStringLiteral("display.pdf"));
    });
    QVERIFY(ExportPicture(nullptr, m_run->experiment, m_run->prompter, QSize(473, 305)));
    QVERIFY(ReadFile(m_folder + QStringLiteral("/display.pdf")).startsWith("%PDF"));
}

void AnalysisWidgetTest::exportPictureCancelled() {
    WhenDialogOpens(QStringLiteral("ExportPictureDialog"),
                    [](QDialog* dialog) { dialog->reject(); });
    QVERIFY(!ExportPicture(nullptr, m_run->experiment, m_run->prompter, QSize(473, 305)));

    WhenDialogOpens(QStringLiteral("ExportPictureDialog"), [&](QDialog* dialog) {
        WhenDialogOpens(QStringLiteral("PictureSizeDialog"),
                        [](QDialog* sizeDialog) { sizeDialog->reject(); });
        TypeFileName(dialog, m_folder, QStringLiteral("never.png"));
    });
    QVERIFY(!ExportPicture(nullptr, m_run->experiment, m_run->prompter, QSize(473, 305)));
    QVERIFY(!QFile::exists(m_folder + QStringLiteral("/never.png")));
    QVERIFY(m_run->prompter.warnings.empty());
}

void AnalysisWidgetTest::exportRecordsRange() {
    Experiment& e = m_run->experiment;
    e.DisplayedRecords.Clear();
    e.DisplayedRecords.UpdateDisplayedRecords(5);
    bool sawChoice = false;
    WhenDialogOpens(QStringLiteral("ExportRecordsDialog"), [&](QDialog* dialog) {
        sawChoice = true;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Export Records as CSV"));
        auto* displayed = dialog->findChild<QRadioButton*>(QStringLiteral("rbDisplayed"));
        auto* range = dialog->findChild<QRadioButton*>(QStringLiteral("rbRange"));
        auto* from = dialog->findChild<QSpinBox*>(QStringLiteral("sbFrom"));
        auto* to = dialog->findChild<QSpinBox*>(QStringLiteral("sbTo"));
        QVERIFY(displayed->isChecked());
        QCOMPARE(displayed->text(), QStringLiteral("&Displayed record (1)"));
        QVERIFY(!from->isEnabled());
        QCOMPARE(to->value(), kRecords);
        range->setChecked(true);
        QVERIFY(from->isEnabled());
        SaveShot(dialog, QStringLiteral("export-records"));
        from->setValue(2);
        to->setValue(3);
        WhenDialogOpens(QStringLiteral("ExportRecordsFileDialog"), [&](QDialog* files) {
            TypeFileName(files, m_folder, QStringLiteral("records"));
        });
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("bOK")), Qt::LeftButton);
    });
    QVERIFY(ExportRecordsCsv(nullptr, e, m_run->prompter));
    QVERIFY(sawChoice);
    std::vector<RecordValues> records = {*ReadRecordValues(e, 2), *ReadRecordValues(e, 3)};
    const QByteArray written = ReadFile(m_folder + QStringLiteral("/records.csv"));
    QCOMPARE(written.toStdString(), RecordsCsv(records, e.Conditions, true));
    QVERIFY(written.startsWith("Time (ms),Record 2,Record 3\nStimulus,nerve,nerve\n"));
    QVERIFY(m_run->prompter.warnings.empty());
}

void AnalysisWidgetTest::exportRecordsDisplayed() {
    Experiment& e = m_run->experiment;
    e.DisplayedRecords.Clear();
    for (int n : {9, 4, 9, 6})
        e.DisplayedRecords.UpdateDisplayedRecords(n);
    QCOMPARE(DisplayedRecordNumbers(e), (std::vector<int>{4, 6, 9}));
    WhenDialogOpens(QStringLiteral("ExportRecordsDialog"), [&](QDialog* dialog) {
        QCOMPARE(dialog->findChild<QRadioButton*>(QStringLiteral("rbDisplayed"))->text(),
                 QStringLiteral("&Displayed records (3)"));
        dialog->findChild<QCheckBox*>(QStringLiteral("ckConditions"))->setChecked(false);
        WhenDialogOpens(QStringLiteral("ExportRecordsFileDialog"), [&](QDialog* files) {
            TypeFileName(files, m_folder, QStringLiteral("shown.csv"));
        });
        dialog->accept();
    });
    QVERIFY(ExportRecordsCsv(nullptr, e, m_run->prompter));
    std::vector<RecordValues> records;
    for (int n : {4, 6, 9})
        records.push_back(*ReadRecordValues(e, n));
    QCOMPARE(ReadFile(m_folder + QStringLiteral("/shown.csv")).toStdString(),
             RecordsCsv(records, e.Conditions, false));
}

void AnalysisWidgetTest::exportRecordsWithoutRecords() {
    Run empty;
    QVERIFY(!ExportRecordsCsv(nullptr, empty.experiment, empty.prompter));
    QCOMPARE(empty.prompter.warnings, std::vector<std::string>{"There are no records to export."});

    // With records but none displayed, the range is the choice.
    empty.sweeps(1, StimulusMode::None);
    empty.experiment.DisplayedRecords.Clear();
    WhenDialogOpens(QStringLiteral("ExportRecordsDialog"), [](QDialog* dialog) {
        auto* displayed = dialog->findChild<QRadioButton*>(QStringLiteral("rbDisplayed"));
        QVERIFY(!displayed->isEnabled());
        QCOMPARE(displayed->text(), QStringLiteral("&Displayed records (none)"));
        QVERIFY(dialog->findChild<QRadioButton*>(QStringLiteral("rbRange"))->isChecked());
        dialog->reject();
    });
    QVERIFY(!ExportRecordsCsv(nullptr, empty.experiment, empty.prompter));
    QCOMPARE(empty.prompter.warnings.size(), size_t{1});
}

void AnalysisWidgetTest::exportRecordsUnreadable() {
    const QString path = m_folder + QStringLiteral("/unreadable.csv");
    RecordsExportChoice choice;
    choice.Records = {1, kRecords + 1};
    QVERIFY(!WriteRecordsCsv(path, m_run->experiment, choice, m_run->prompter));
    QCOMPARE(m_run->prompter.warnings,
             std::vector<std::string>{"Record 17 cannot be read: nothing was exported."});
    QVERIFY(!QFile::exists(path));

    m_run->prompter.warnings.clear();
    choice.Records = {1};
    const QString nowhere = m_folder + QStringLiteral("/missing/records.csv");
    QVERIFY(!WriteRecordsCsv(nowhere, m_run->experiment, choice, m_run->prompter));
    QCOMPARE(
        m_run->prompter.warnings,
        std::vector<std::string>{"The records could not be written to " + nowhere.toStdString()});
}

}  // namespace talvane

QTEST_MAIN(talvane::AnalysisWidgetTest)
#include "AnalysisWidgetTest.moc"
