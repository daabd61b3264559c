/*
 * Measures a range of records and shows them as a table, quantal statistics, a histogram and a
 * plot, which can be copied or written as CSV or pictures. readRecords() fills the session from
 * the experiment, the controls change the session's options, and showResults() passes the
 * session's results to the widgets. A change of options works on the records the session already
 * holds; the experiment is read again when the range changes or refresh() is called. Copying and
 * saving take their content from the same session and panels.
 */
#include "gui/analysis/MeasurementWindow.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStringList>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/analysis/MeasurementExport.h"
#include "core/analysis/QuantalSummaryText.h"
#include "core/app/Experiment.h"
#include "core/datafile/ReplacingFile.h"
#include "core/numbers/NumberFormat.h"
#include "gui/analysis/AnalysisCharts.h"
#include "gui/analysis/MeasurementTableModel.h"
#include "gui/analysis/ModelValuesAction.h"
#include "gui/analysis/PlotPanel.h"
#include "gui/analysis/QuantalPanel.h"
#include "gui/controls/FileDialogs.h"
#include "gui/controls/TValidatedEdit.h"
#include "gui/display/PictureFile.h"

namespace talvane {

namespace {

// Smallest size of an exported chart, pixels.
constexpr int kMinExportWidth = 640;
constexpr int kMinExportHeight = 480;

}  // namespace

// The order matters: m_model must exist before buildTable() hands it to the view, and refresh()
// comes last because it reads the controls and fills all the panels.
MeasurementWindow::MeasurementWindow(Experiment& experiment, QWidget* parent)
    : QWidget(parent, Qt::Window), m_experiment(experiment), m_session(experiment.Model) {
    setObjectName(QStringLiteral("MeasurementWindow"));
    setWindowTitle(QStringLiteral("Measurements"));
    const char separator = m_experiment.decimalSeparator();
    m_model = new MeasurementTableModel(separator, this);

    QLayout* rangeRow = buildRangeRow(separator);
    buildTable();
    m_quantal = new QuantalPanel(separator, this);
    QWidget* gbHistogram = buildHistogramGroup(separator);
    m_plotPanel = new PlotPanel(separator, this);
    // Each has a page of its own, whose tab names it.
    m_quantal->setTitle(QString());
    m_plotPanel->setTitle(QString());

    // Below the table: the quantal analysis (its figures, scrolled when the window is
    // small, beside the histogram) and the plot, on two pages.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("saQuantal"));
    scroll->setWidget(m_quantal);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the horizontal scroll bar switched off, the area must be wide enough for the panel and
    // the vertical scroll bar together; otherwise the panel's right edge would be cut off with no
    // way to reach it.
    scroll->setMinimumWidth(m_quantal->minimumSizeHint().width() +
                            scroll->verticalScrollBar()->sizeHint().width() + 4);
    auto* quantalPage = new QWidget(this);
    auto* quantalLayout = new QHBoxLayout(quantalPage);
    quantalLayout->addWidget(scroll, 0);
    quantalLayout->addWidget(gbHistogram, 1);
    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("tbAnalysis"));
    pages->addTab(quantalPage, QStringLiteral("&Quantal analysis"));
    pages->addTab(m_plotPanel, QStringLiteral("&Plot"));

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("spMeasurements"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_twMeasurements);
    splitter->addWidget(pages);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);

    m_bCopy = new QPushButton(QStringLiteral("&Copy"), this);
    m_bCopy->setObjectName(QStringLiteral("bCopy"));
    m_bCopy->setAccessibleName(QStringLiteral("Copy the table and statistics"));
    m_bSaveCsv = new QPushButton(QStringLiteral("&Save as CSV..."), this);
    m_bSaveCsv->setObjectName(QStringLiteral("bSaveCsv"));
    m_bClose = new QPushButton(QStringLiteral("Close"), this);
    m_bClose->setObjectName(QStringLiteral("bClose"));
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_bCopy);
    buttonRow->addWidget(m_bSaveCsv);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_bClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rangeRow);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttonRow);

    connect(m_quantal, &QuantalPanel::changed, this, [this] { applyOptions(); });
    // The index is a place in the session's groups and must not be negative, as it is cast to
    // size_t. Everything is drawn again because the summary and the histogram are taken from the
    // session after the choice.
    connect(m_quantal, &QuantalPanel::groupChosen, this, [this](int index) {
        m_session.selectGroup(static_cast<size_t>(index));
        showResults();
    });
    // The panel keeps no session of its own, it only reports that its choices changed. The window
    // hands it the session again, and the table and statistics are left alone.
    connect(m_plotPanel, &PlotPanel::changed, this, [this] { m_plotPanel->showPlot(m_session); });
    connect(m_plotPanel, &PlotPanel::exportRequested, this, &MeasurementWindow::exportPlotAs);
    connect(m_bExportHistogram, &QPushButton::clicked, this, &MeasurementWindow::exportHistogramAs);
    connect(m_ckNerveOnly, &QCheckBox::toggled, this, [this] { applyOptions(); });
    connect(m_bCopy, &QPushButton::clicked, this, &MeasurementWindow::copyToClipboard);
    connect(m_bSaveCsv, &QPushButton::clicked, this, &MeasurementWindow::saveCsvAs);
    connect(m_bClose, &QPushButton::clicked, this, &QWidget::close);
    // A plain QWidget does not close on Escape as a QDialog does, so a shortcut does it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // View > "Show Model Values" of the main window, when there is one; else as remembered.
    m_showModelValues = ShowModelValuesSetting();
    if (parent != nullptr) {
        // The item is looked up once by its object name, so it must already be in the main window
        // when this window is made. Its state overrides the remembered one, and is taken before
        // refresh() so that the first summary is shown correctly.
        if (auto* action = parent->findChild<QAction*>(QString::fromLatin1(kShowModelValuesName))) {
            m_showModelValues = action->isChecked();
            connect(action, &QAction::toggled, this, &MeasurementWindow::setShowModelValues);
        }
    }

    resize(960, 680);
    refresh();
}

// The edit is deleted with the other children in QWidget's destructor, when this class's members
// are already gone. Losing the focus then could send editingFinished, and peakWindowEdited() would
// run on a half-destroyed window.
MeasurementWindow::~MeasurementWindow() {
    disconnect(m_edPeakWindow, &QLineEdit::editingFinished, this, nullptr);
}

// Returns a layout without a parent; the constructor adds it to the window's layout, which then
// owns it. The widgets belong to the window from the start.
QLayout* MeasurementWindow::buildRangeRow(char separator) {
    // The records measured, and how.
    m_sbFrom = new QSpinBox(this);
    m_sbFrom->setObjectName(QStringLiteral("sbFrom"));
    m_sbFrom->setAccessibleName(QStringLiteral("First record measured"));
    m_sbTo = new QSpinBox(this);
    m_sbTo->setObjectName(QStringLiteral("sbTo"));
    m_sbTo->setAccessibleName(QStringLiteral("Last record measured"));
    auto* lbFrom = new QLabel(QStringLiteral("Records &from"), this);
    lbFrom->setBuddy(m_sbFrom);
    auto* lbTo = new QLabel(QStringLiteral("&to"), this);
    lbTo->setBuddy(m_sbTo);

    m_edPeakWindow = new TValidatedEdit(this);
    m_edPeakWindow->setObjectName(QStringLiteral("edPeakWindow"));
    m_edPeakWindow->model().SetDecimalSeparator(separator);
    m_edPeakWindow->SetNumberFormat(QStringLiteral("%.3g"));
    m_edPeakWindow->SetUnits(QStringLiteral("ms"));
    m_edPeakWindow->SetLoLimit(0);
    m_edPeakWindow->SetHiLimit(10000);
    m_edPeakWindow->SetValue(static_cast<float>(SessionOptions().ResponseWindowMs));
    m_edPeakWindow->setMinimumWidth(
        m_edPeakWindow->fontMetrics().horizontalAdvance(QStringLiteral(" 0000.000 ms ")) + 12);
    m_edPeakWindow->setAccessibleName(QStringLiteral("Peak window after the stimulus"));
    m_edPeakWindow->setToolTip(
        QStringLiteral("The peak is looked for this long after the stimulus; 0: to the end of "
                       "the record. Press Enter to apply."));
    auto* lbPeakWindow = new QLabel(QStringLiteral("Peak &window"), this);
    lbPeakWindow->setBuddy(m_edPeakWindow);
    // Enter and the end of editing both lead to peakWindowEdited(), which applies nothing unless
    // the text was modified by the user.
    m_edPeakWindow->OnKeyPress = [this](int& key) {
        if (key == kEnterKey) {
            key = 0;
            peakWindowEdited();
        }
    };
    connect(m_edPeakWindow, &QLineEdit::editingFinished, this,
            &MeasurementWindow::peakWindowEdited);

    m_ckNerveOnly =
        new QCheckBox(QStringLiteral("Analyse only records with a &nerve stimulus"), this);
    m_ckNerveOnly->setObjectName(QStringLiteral("ckNerveOnly"));
    // Checked before the constructor connects toggled, so this does not run applyOptions() while
    // other parts are still to be built.
    m_ckNerveOnly->setChecked(true);

    // A number typed takes effect when it is complete (Enter, or the focus leaves the box),
    // not at each digit. "from" above "to" moves "to" up to it; "to" below "from" is taken
    // back to "from": the end typed never moves the start.
    m_sbFrom->setKeyboardTracking(false);
    m_sbTo->setKeyboardTracking(false);
    auto rangeChanged = [this] {
        // With "from" 8 and "to" 5, "to" becomes 8. The blocker keeps this correction from calling
        // rangeChanged a second time, so one edit reads the records once.
        if (m_sbFrom->value() > m_sbTo->value()) {
            const QSignalBlocker blockTo(m_sbTo);
            m_sbTo->setValue(m_sbFrom->value());
        }
        readRecords();
    };
    connect(m_sbFrom, &QSpinBox::valueChanged, this, rangeChanged);
    connect(m_sbTo, &QSpinBox::valueChanged, this, rangeChanged);

    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(lbFrom);
    rangeRow->addWidget(m_sbFrom);
    rangeRow->addWidget(lbTo);
    rangeRow->addWidget(m_sbTo);
    rangeRow->addSpacing(16);
    rangeRow->addWidget(lbPeakWindow);
    rangeRow->addWidget(m_edPeakWindow);
    rangeRow->addSpacing(16);
    rangeRow->addWidget(m_ckNerveOnly);
    rangeRow->addStretch(1);
    return rangeRow;
}

void MeasurementWindow::buildTable() {
    // One row per record.
    m_twMeasurements = new QTableView(this);
    m_twMeasurements->setObjectName(QStringLiteral("twMeasurements"));
    m_twMeasurements->setAccessibleName(QStringLiteral("Measurements of each record"));
    m_twMeasurements->setModel(m_model);
    m_twMeasurements->verticalHeader()->hide();
    m_twMeasurements->verticalHeader()->setDefaultSectionSize(
        m_twMeasurements->fontMetrics().height() + 6);
    m_twMeasurements->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_twMeasurements->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_twMeasurements->setAlternatingRowColors(true);
    // Tab moves on to the next control instead of stepping through the cells.
    m_twMeasurements->setTabKeyNavigation(false);
    m_twMeasurements->setWordWrap(false);
    m_twMeasurements->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_twMeasurements->horizontalHeader()->setStretchLastSection(true);
}

// The chart and button are children of the group box, which is returned for the caller to place;
// the button's click is connected in the constructor.
QWidget* MeasurementWindow::buildHistogramGroup(char separator) {
    auto* gbHistogram = new QGroupBox(QStringLiteral("EPP amplitude histogram"), this);
    gbHistogram->setObjectName(QStringLiteral("gbHistogram"));
    m_histogramChart = new HistogramChart(separator, gbHistogram);
    m_bExportHistogram = new QPushButton(QStringLiteral("Export &Histogram..."), gbHistogram);
    m_bExportHistogram->setObjectName(QStringLiteral("bExportHistogram"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_bExportHistogram);
    auto* layout = new QVBoxLayout(gbHistogram);
    layout->addLayout(buttons);
    layout->addWidget(m_histogramChart, 1);
    return gbHistogram;
}

void MeasurementWindow::refresh() {
    const int numRecords = std::max(m_experiment.FileHeader.NumRecords, 0);
    // Worked out before setRange(), which may clamp the value it tests. With 10 records and "to"
    // at 10, a count of 12 moves "to" to 12; with "to" at 7 it stays at 7. A last count of 0, as
    // on the first call, also counts as following.
    const bool following = m_lastNumRecords == 0 || m_sbTo->value() >= m_lastNumRecords;
    {
        // Setting ranges and values would otherwise run rangeChanged several times, with the boxes
        // only partly updated. The records are read once, at the end.
        const QSignalBlocker blockFrom(m_sbFrom);
        const QSignalBlocker blockTo(m_sbTo);
        // With no records the boxes get the range 1 to 1 and are disabled, since a range of 1 to 0
        // would make no sense.
        const int last = std::max(numRecords, 1);
        m_sbFrom->setRange(1, last);
        m_sbTo->setRange(1, last);
        if (following || numRecords == 0)
            m_sbTo->setValue(last);
        if (numRecords == 0)
            m_sbFrom->setValue(1);
        // Here the start gives way to the end, the reverse of rangeChanged, so "to" keeps the
        // value just settled above.
        if (m_sbFrom->value() > m_sbTo->value())
            m_sbFrom->setValue(m_sbTo->value());
        m_sbFrom->setEnabled(numRecords > 0);
        m_sbTo->setEnabled(numRecords > 0);
    }
    // Must follow the test for "following", which needs the old count, and precede readRecords(),
    // which uses the new count as its upper bound.
    m_lastNumRecords = numRecords;
    readRecords();
}

void MeasurementWindow::readRecords() {
    std::vector<SessionRecord> records;
    // The boxes stand at 1 to 1 even when there are no records, so their values alone cannot tell
    // that nothing is to be read.
    if (m_experiment.FileHeader.NumRecords >= 1) {
        // The upper bound is the count seen by the last refresh(), so records stored since then
        // are not picked up until it is called again.
        for (int n = m_sbFrom->value(); n <= std::min(m_sbTo->value(), m_lastNumRecords); ++n) {
            SessionRecord record;
            // A record that cannot be read is still entered, with default values, its number and
            // its conditions, so the session gets one entry for each number in the range.
            // RecordNum is set after the move because the move overwrites all of Values.
            if (std::optional<RecordValues> values = ReadRecordValues(m_experiment, n))
                record.Values = std::move(*values);
            record.Values.RecordNum = n;
            record.Conditions = m_experiment.Conditions.Get(n);
            records.push_back(std::move(record));
        }
    }
    // Starts from the session's present options and overwrites those the controls supply, so the
    // peak window, which is set in peakWindowEdited(), is not taken from its edit here.
    SessionOptions options = m_session.options();
    m_quantal->applyTo(options);
    options.NerveOnly = m_ckNerveOnly->isChecked();
    m_session.setOptions(options);
    m_session.setRecords(std::move(records));
    showResults();
}

// Takes the same options from the controls as readRecords() does, but leaves the session's records
// in place, so nothing is read from the experiment. An option added to one of the two must be
// added to the other.
void MeasurementWindow::applyOptions() {
    SessionOptions options = m_session.options();
    m_quantal->applyTo(options);
    options.NerveOnly = m_ckNerveOnly->isChecked();
    m_session.setOptions(options);
    showResults();
}

void MeasurementWindow::peakWindowEdited() {
    // Leaving the box without typing also ends the editing. The text is then only written afresh,
    // and the analysis is not repeated.
    if (!m_edPeakWindow->isModified()) {
        m_edPeakWindow->UpdateText();
        return;
    }
    SessionOptions options = m_session.options();
    // The value is taken before UpdateText() writes the box again. The other options stay as the
    // session has them.
    options.ResponseWindowMs = m_edPeakWindow->Value();
    m_edPeakWindow->UpdateText();
    m_session.setOptions(options);
    showResults();
}

// The one place where the session's results reach all the widgets. Callers must have put their
// change into the session first, since nothing is read from the controls here except the plot's
// own choices.
void MeasurementWindow::showResults() {
    m_model->setRows(m_session.rows());
    // Column widths depend on the new texts, so they are fitted after setRows().
    m_twMeasurements->resizeColumnsToContents();
    const SessionSummary& s = m_session.summary();
    m_quantal->showGroups(m_session.groups(), m_session.selectedGroup());
    m_quantal->showSummary(s, m_showModelValues);
    // The Poisson counts are passed whatever m_showModelValues says; here that switch goes only to
    // the summary.
    m_histogramChart->setHistogram(
        s.AmplitudeHistogram, s.PoissonCounts,
        QString::fromStdString(PoissonPredictionLabel(s, m_experiment.decimalSeparator())));
    m_plotPanel->showPlot(m_session);
}

// Only the summary is drawn again, as the switch changes what is shown and not what is calculated.
// csvText() reads the flag when it is called, so a later save follows it too.
void MeasurementWindow::setShowModelValues(bool show) {
    m_showModelValues = show;
    m_quantal->showSummary(m_session.summary(), m_showModelValues);
}

// Tabs between cells let a spreadsheet split the pasted text into columns. Empty lines separate
// the table, the statistics and the plot, whose lines come from the panels themselves.
QString MeasurementWindow::copyText() const {
    QStringList lines;
    QStringList cells;
    for (int column = 0; column < m_model->columnCount(); ++column)
        cells << m_model->headerData(column, Qt::Horizontal).toString();
    lines << cells.join(QLatin1Char('\t'));
    for (int row = 0; row < m_model->rowCount(); ++row) {
        cells.clear();
        for (int column = 0; column < m_model->columnCount(); ++column)
            cells << m_model->text(row, column);
        lines << cells.join(QLatin1Char('\t'));
    }
    lines << QString();
    lines << m_quantal->copyLines();
    lines << QString();
    lines << m_plotPanel->copyLines();
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Unlike copyText(), this works from the session's rows and groups and passes no decimal
// separator, so the CSV does not follow the one used on the screen.
std::string MeasurementWindow::csvText() const {
    std::string csv = MeasurementTableCsv(m_session.rows()) + "\n" +
                      GroupStatisticsCsv(m_session.groups(), m_showModelValues);
    // The Plot page's fit, as it stands.
    const PlotRequest request = m_plotPanel->request();
    // The plot is worked out anew from the panel's present choices. When there is no fit its block
    // is left out, together with the empty line before it.
    const std::string fit = PlotFitCsv(m_session.plot(request), request.X);
    if (!fit.empty())
        csv += "\n" + fit;
    return csv;
}

bool MeasurementWindow::saveCsv(const QString& path) {
    ReplacingFile file(path.toStdString());
    // The chain stops at the first failure, so Commit() is reached only after the whole text was
    // written. One warning serves for all three ways to fail.
    const bool written = file.handle() >= 0 && file.WriteAll(csvText()) && file.Commit();
    if (!written)
        m_experiment.prompter().Warn("The measurements could not be written to " +
                                     path.toStdString());
    return written;
}

bool MeasurementWindow::exportChart(const ChartWidget& chart, const QString& path,
                                    const QString& title) {
    const PictureFormat format =
        PictureFormatOfPath(path) == PictureFormat::Svg ? PictureFormat::Svg : PictureFormat::Png;
    // Width and height are raised separately, so the proportions can change: a chart of 900 x 300
    // on the screen is exported at 900 x 480.
    const QSize size(std::max(chart.width(), kMinExportWidth),
                     std::max(chart.height(), kMinExportHeight));
    std::string problem;
    const bool written = WritePictureFile(
        path, format, size, [&chart](QPainter& painter, QSize at) { chart.render(painter, at); },
        title, &problem);
    if (!written)
        m_experiment.prompter().Warn("The plot could not be written to " + path.toStdString() +
                                     (problem.empty() ? "" : " (" + problem + ")"));
    return written;
}

bool MeasurementWindow::exportPlot(const QString& path) {
    return exportChart(*m_plotPanel->plot(), path, m_plotPanel->title());
}

bool MeasurementWindow::exportHistogram(const QString& path) {
    return exportChart(*m_histogramChart, path, QStringLiteral("EPP amplitude histogram"));
}

void MeasurementWindow::copyToClipboard() {
    QApplication::clipboard()->setText(copyText());
}

void MeasurementWindow::saveCsvAs() {
    const QString path = AskFilePath(this, {.ObjectName = QStringLiteral("SaveCsvDialog"),
                                            .Title = QStringLiteral("Save Measurements as CSV"),
                                            .Filters = {QStringLiteral("CSV file (*.csv)")},
                                            .Folder = FileFolder::Exports});
    // An empty path means that no file was chosen. The result of saveCsv() can be dropped because
    // it has already told the user of a failure.
    if (!path.isEmpty())
        saveCsv(path);
}

// An extension is required here because exportChart() chooses the picture format by it.
QString MeasurementWindow::askPicturePath(const QString& caption, const QString& objectName) {
    // A name without ".png" or ".svg" gets the chosen filter's.
    return AskFilePath(this, {.ObjectName = objectName,
                              .Title = caption,
                              .Filters = {QStringLiteral("PNG image (*.png)"),
                                          QStringLiteral("SVG drawing (*.svg)")},
                              .ExtensionRequired = true,
                              .Folder = FileFolder::Exports});
}

// Only asks for the path; exportPlot() can be called directly with a path, without a dialog.
void MeasurementWindow::exportPlotAs() {
    const QString path =
        askPicturePath(QStringLiteral("Export Plot"), QStringLiteral("ExportPlotDialog"));
    if (!path.isEmpty())
        exportPlot(path);
}

void MeasurementWindow::exportHistogramAs() {
    const QString path =
        askPicturePath(QStringLiteral("Export Histogram"), QStringLiteral("ExportHistogramDialog"));
    if (!path.isEmpty())
        exportHistogram(path);
}

}  // namespace talvane
