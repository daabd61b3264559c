#include "gui/analysis/MeasurementWindow.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/app/Experiment.h"
#include "core/datafile/ReplacingFile.h"
#include "core/model/Drugs.h"
#include "core/numbers/NumberFormat.h"
#include "gui/analysis/AnalysisCharts.h"
#include "gui/controls/FileDialogs.h"
#include "gui/controls/TValidatedEdit.h"
#include "gui/display/PictureFile.h"

namespace talvane {

namespace {

enum Column {
    kRecordColumn,
    kRestingColumn,
    kNoiseColumn,
    kPeakColumn,
    kAmplitudeColumn,
    kTimeToPeakColumn,
    kHalfDecayColumn,
    kFailureColumn,
    kStimulusColumn,
    kNaColumn,
    kKColumn,
    kClColumn,
    kCaColumn,
    kMgColumn,
    kDrugsColumn,
    kColumnCount,
};

const std::array<const char*, kColumnCount> kColumnTitles = {
    "Record",          "Resting potential (mV)",
    "Noise SD (mV)",   "Peak (mV)",
    "Amplitude (mV)",  "Time to peak (ms)",
    "Half-decay (ms)", "Failure",
    "Stimulus",        "Na+ (mM)",
    "K+ (mM)",         "Cl- (mM)",
    "Ca2+ (mM)",       "Mg2+ (mM)",
    "Drugs",
};

constexpr MeasuredQuantity kPlotQuantities[] = {
    MeasuredQuantity::RestingPotential,
    MeasuredQuantity::NoiseSD,
    MeasuredQuantity::Peak,
    MeasuredQuantity::PeakTime,
    MeasuredQuantity::Amplitude,
    MeasuredQuantity::HalfDecayTime,
};

constexpr ConditionQuantity kPlotConditions[] = {
    ConditionQuantity::NaOut,         ConditionQuantity::KOut,
    ConditionQuantity::ClOut,         ConditionQuantity::CaOut,
    ConditionQuantity::MgOut,         ConditionQuantity::Tubocurarine,
    ConditionQuantity::Tetrodotoxin,  ConditionQuantity::MuConotoxin,
    ConditionQuantity::Neostigmine,   ConditionQuantity::Diaminopyridine,
    ConditionQuantity::Suxamethonium, ConditionQuantity::StimAmplitude,
    ConditionQuantity::StimDuration,
};

// Default length of the window after the stimulus in which the peak is looked for, ms: an
// end-plate potential peaks within about half a millisecond, and a shorter window takes
// fewer spontaneous miniature events for a response.
constexpr float kDefaultPeakWindow = 2.0f;
constexpr int kDefaultBins = 10;
// Points of the Nernst line.
constexpr int kLinePoints = 200;
// Smallest size of an exported plot, pixels.
constexpr int kMinExportWidth = 640;
constexpr int kMinExportHeight = 480;

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The bath and drugs of two records are the same (the stimulus's strength does not change
// transmitter release).
bool SameBath(const RecordConditions& a, const RecordConditions& b) {
    return a.NaOut == b.NaOut && a.KOut == b.KOut && a.ClOut == b.ClOut && a.CaOut == b.CaOut &&
           a.MgOut == b.MgOut && a.DrugConc == b.DrugConc && a.Stimulus == b.Stimulus;
}

QLabel* ValueLabel(QWidget* parent, const char* objectName, const QString& accessibleName) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setAccessibleName(accessibleName);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

TValidatedEdit* NumberField(QWidget* parent, const char* objectName, const QString& units,
                            float hiLimit, char separator) {
    auto* edit = new TValidatedEdit(parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->model().SetDecimalSeparator(separator);
    edit->SetNumberFormat(QStringLiteral("%.3g"));
    edit->SetUnits(units);
    edit->SetLoLimit(0);
    edit->SetHiLimit(hiLimit);
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral(" 0000.000 mV ")) +
                          12);
    return edit;
}

}  // namespace

MeasurementWindow::MeasurementWindow(Experiment& experiment, QWidget* parent)
    : QWidget(parent, Qt::Window), m_experiment(experiment) {
    setObjectName(QStringLiteral("MeasurementWindow"));
    setWindowTitle(QStringLiteral("Measurements"));
    m_peakWindow = kDefaultPeakWindow;
    buildControls();
    resize(1120, 700);
    refresh();
}

void MeasurementWindow::buildControls() {
    const char separator = m_experiment.decimalSeparator();
    QLayout* rangeRow = buildRangeRow(separator);
    buildTable();
    QWidget* gbQuantal = buildQuantalGroup(separator);
    QWidget* gbHistogram = buildHistogramGroup(separator);
    QWidget* gbPlot = buildPlotGroup(separator);

    auto* lower = new QWidget(this);
    auto* lowerLayout = new QHBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(gbQuantal, 0);
    lowerLayout->addWidget(gbHistogram, 1);
    lowerLayout->addWidget(gbPlot, 1);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("spMeasurements"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_twMeasurements);
    splitter->addWidget(lower);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);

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

    // Tab order: top to bottom, left to right.
    QWidget* order[] = {m_sbFrom,
                        m_sbTo,
                        m_edPeakWindow,
                        m_ckNerveOnly,
                        m_twMeasurements,
                        m_edThreshold,
                        m_bDefaultThreshold,
                        m_edMiniature,
                        m_bMeasure,
                        m_sbBins,
                        m_cbPlotY,
                        m_bExportPlot,
                        m_cbPlotX,
                        m_ckLogX,
                        m_bCopy,
                        m_bSaveCsv,
                        m_bClose};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connectControls();
    updateLogOption();
}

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

    m_edPeakWindow = NumberField(this, "edPeakWindow", QStringLiteral("ms"), 10000, separator);
    m_edPeakWindow->SetValue(m_peakWindow);
    m_edPeakWindow->setAccessibleName(QStringLiteral("Peak window after the stimulus"));
    m_edPeakWindow->setToolTip(
        QStringLiteral("The peak is looked for this long after the stimulus; 0: to the end of "
                       "the record. Press Enter to apply."));
    auto* lbPeakWindow = new QLabel(QStringLiteral("Peak &window"), this);
    lbPeakWindow->setBuddy(m_edPeakWindow);

    m_ckNerveOnly =
        new QCheckBox(QStringLiteral("Analyse only records with a &nerve stimulus"), this);
    m_ckNerveOnly->setObjectName(QStringLiteral("ckNerveOnly"));
    m_ckNerveOnly->setChecked(true);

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
    m_twMeasurements = new QTableWidget(0, kColumnCount, this);
    m_twMeasurements->setObjectName(QStringLiteral("twMeasurements"));
    m_twMeasurements->setAccessibleName(QStringLiteral("Measurements of each record"));
    QStringList titles;
    for (const char* title : kColumnTitles)
        titles << QString::fromLatin1(title);
    m_twMeasurements->setHorizontalHeaderLabels(titles);
    m_twMeasurements->verticalHeader()->hide();
    m_twMeasurements->verticalHeader()->setDefaultSectionSize(
        m_twMeasurements->fontMetrics().height() + 6);
    m_twMeasurements->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_twMeasurements->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_twMeasurements->setAlternatingRowColors(true);
    m_twMeasurements->setTabKeyNavigation(false);
    m_twMeasurements->setWordWrap(false);
    m_twMeasurements->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_twMeasurements->horizontalHeader()->setStretchLastSection(true);
}

QWidget* MeasurementWindow::buildQuantalGroup(char separator) {
    // Quantal analysis.
    auto* gbQuantal = new QGroupBox(QStringLiteral("Quantal analysis"), this);
    gbQuantal->setObjectName(QStringLiteral("gbQuantal"));
    m_edThreshold = NumberField(gbQuantal, "edThreshold", QStringLiteral("mV"), 1000, separator);
    m_edThreshold->setAccessibleName(QStringLiteral("Failure threshold"));
    m_edThreshold->setToolTip(
        QStringLiteral("A record whose amplitude is below this is a failure. Press Enter to "
                       "apply."));
    m_bDefaultThreshold = new QPushButton(QStringLiteral("&Default"), gbQuantal);
    m_bDefaultThreshold->setObjectName(QStringLiteral("bDefaultThreshold"));
    m_bDefaultThreshold->setAccessibleName(
        QStringLiteral("Default threshold, 3 SD of the pre-stimulus noise"));
    m_edMiniature = NumberField(gbQuantal, "edMiniature", QStringLiteral("mV"), 1000, separator);
    m_edMiniature->SetValue(0);
    m_edMiniature->setAccessibleName(QStringLiteral("Miniature amplitude"));
    m_edMiniature->setToolTip(
        QStringLiteral("Mean miniature end-plate potential amplitude for the direct method; "
                       "0: none. Press Enter to apply."));
    m_bMeasure = new QPushButton(QStringLiteral("Meas&ure"), gbQuantal);
    m_bMeasure->setObjectName(QStringLiteral("bMeasure"));
    m_bMeasure->setAccessibleName(
        QStringLiteral("Measure the miniature amplitude in records without a stimulus"));
    m_lbMiniatureFound =
        ValueLabel(gbQuantal, "lbMiniatureFound", QStringLiteral("Miniature measurement"));
    m_lbMiniatureFound->setWordWrap(true);
    m_sbBins = new QSpinBox(gbQuantal);
    m_sbBins->setObjectName(QStringLiteral("sbBins"));
    m_sbBins->setAccessibleName(QStringLiteral("Histogram bins"));
    m_sbBins->setRange(1, 100);
    m_sbBins->setValue(kDefaultBins);

    auto* thresholdRow = new QHBoxLayout;
    thresholdRow->addWidget(m_edThreshold);
    thresholdRow->addWidget(m_bDefaultThreshold);
    thresholdRow->addStretch(1);
    auto* miniatureRow = new QHBoxLayout;
    miniatureRow->addWidget(m_edMiniature);
    miniatureRow->addWidget(m_bMeasure);
    miniatureRow->addStretch(1);

    auto* form = new QFormLayout(gbQuantal);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto* lbThreshold = new QLabel(QStringLiteral("Failure t&hreshold:"), gbQuantal);
    lbThreshold->setBuddy(m_edThreshold);
    form->addRow(lbThreshold, thresholdRow);
    auto* lbMiniature = new QLabel(QStringLiteral("&Miniature amplitude:"), gbQuantal);
    lbMiniature->setBuddy(m_edMiniature);
    form->addRow(lbMiniature, miniatureRow);
    form->addRow(m_lbMiniatureFound);
    m_lbMiniatureFound->hide();
    auto* lbBins = new QLabel(QStringLiteral("Histogram &bins:"), gbQuantal);
    lbBins->setBuddy(m_sbBins);
    form->addRow(lbBins, m_sbBins);

    struct StatisticRow {
        const char* objectName;
        QString caption;
        QLabel** label;
    };
    const StatisticRow statistics[] = {
        {"lbN", QStringLiteral("Records analysed (N)"), &m_lbN},
        {"lbMean", QStringLiteral("Mean amplitude"), &m_lbMean},
        {"lbSD", QStringLiteral("SD of amplitude"), &m_lbSD},
        {"lbCV", QStringLiteral("CV of amplitude"), &m_lbCV},
        {"lbFailures", QStringLiteral("Failures (N0)"), &m_lbFailures},
        {"lbFailuresM", QStringLiteral("m by failures, ln(N/N0)"), &m_lbFailuresM},
        {"lbCvM", QStringLiteral("m by CV, 1/CV^2"), &m_lbCvM},
        {"lbDirectM", QStringLiteral("m direct, mean EPP/mean MEPP"), &m_lbDirectM},
        {"lbExpectedM", QStringLiteral("Expected m (model)"), &m_lbExpectedM},
    };
    for (const StatisticRow& row : statistics) {
        *row.label = ValueLabel(gbQuantal, row.objectName, row.caption);
        form->addRow(row.caption + QStringLiteral(":"), *row.label);
        m_statistics.emplace_back(row.caption, *row.label);
    }

    return gbQuantal;
}

QWidget* MeasurementWindow::buildHistogramGroup(char separator) {
    auto* gbHistogram = new QGroupBox(QStringLiteral("Amplitude histogram"), this);
    gbHistogram->setObjectName(QStringLiteral("gbHistogram"));
    m_histogramChart = new HistogramChart(separator, gbHistogram);
    auto* histogramLayout = new QVBoxLayout(gbHistogram);
    histogramLayout->addWidget(m_histogramChart);

    return gbHistogram;
}

QWidget* MeasurementWindow::buildPlotGroup(char separator) {
    // The plot of a measurement against a condition.
    auto* gbPlot = new QGroupBox(QStringLiteral("Plot"), this);
    gbPlot->setObjectName(QStringLiteral("gbPlot"));
    m_cbPlotY = new QComboBox(gbPlot);
    m_cbPlotY->setObjectName(QStringLiteral("cbPlotY"));
    m_cbPlotY->setAccessibleName(QStringLiteral("Measurement plotted"));
    for (MeasuredQuantity quantity : kPlotQuantities)
        m_cbPlotY->addItem(Text(QuantityLabel(quantity)), static_cast<int>(quantity));
    m_cbPlotX = new QComboBox(gbPlot);
    m_cbPlotX->setObjectName(QStringLiteral("cbPlotX"));
    m_cbPlotX->setAccessibleName(QStringLiteral("Condition plotted against"));
    for (ConditionQuantity condition : kPlotConditions)
        m_cbPlotX->addItem(Text(ConditionLabel(condition)), static_cast<int>(condition));
    m_cbPlotX->setCurrentIndex(m_cbPlotX->findData(static_cast<int>(ConditionQuantity::KOut)));
    m_ckLogX = new QCheckBox(QStringLiteral("&Logarithmic scale"), gbPlot);
    m_ckLogX->setObjectName(QStringLiteral("ckLogX"));
    m_ckLogX->setAccessibleName(QStringLiteral("Logarithmic concentration scale"));
    m_ckLogX->setChecked(true);
    m_bExportPlot = new QPushButton(QStringLiteral("&Export Plot..."), gbPlot);
    m_bExportPlot->setObjectName(QStringLiteral("bExportPlot"));
    m_plot = new MeasurementPlot(separator, gbPlot);

    auto* plotControls = new QGridLayout;
    auto* lbPlotY = new QLabel(QStringLiteral("Plot &Y:"), gbPlot);
    lbPlotY->setBuddy(m_cbPlotY);
    auto* lbPlotX = new QLabel(QStringLiteral("against &X:"), gbPlot);
    lbPlotX->setBuddy(m_cbPlotX);
    plotControls->addWidget(lbPlotY, 0, 0);
    plotControls->addWidget(m_cbPlotY, 0, 1);
    plotControls->addWidget(m_bExportPlot, 0, 2);
    plotControls->addWidget(lbPlotX, 1, 0);
    plotControls->addWidget(m_cbPlotX, 1, 1);
    plotControls->addWidget(m_ckLogX, 1, 2);
    plotControls->setColumnStretch(1, 1);
    auto* plotLayout = new QVBoxLayout(gbPlot);
    plotLayout->addLayout(plotControls);
    plotLayout->addWidget(m_plot, 1);

    return gbPlot;
}

void MeasurementWindow::connectControls() {
    // Changes.
    auto rangeChanged = [this](QSpinBox* changed) {
        {
            const QSignalBlocker blockFrom(m_sbFrom);
            const QSignalBlocker blockTo(m_sbTo);
            if (m_sbFrom->value() > m_sbTo->value()) {
                if (changed == m_sbFrom)
                    m_sbTo->setValue(m_sbFrom->value());
                else
                    m_sbFrom->setValue(m_sbTo->value());
            }
        }
        readRecords();
        analyse();
        updatePlot();
    };
    connect(m_sbFrom, &QSpinBox::valueChanged, this,
            [this, rangeChanged] { rangeChanged(m_sbFrom); });
    connect(m_sbTo, &QSpinBox::valueChanged, this, [this, rangeChanged] { rangeChanged(m_sbTo); });
    connect(m_ckNerveOnly, &QCheckBox::toggled, this, [this] { analyse(); });
    connect(m_sbBins, &QSpinBox::valueChanged, this, [this] { analyse(); });
    connect(m_bDefaultThreshold, &QPushButton::clicked, this,
            &MeasurementWindow::restoreDefaultThreshold);
    connect(m_bMeasure, &QPushButton::clicked, this, &MeasurementWindow::measureMiniature);
    connect(m_cbPlotY, &QComboBox::currentIndexChanged, this, [this] { updatePlot(); });
    connect(m_cbPlotX, &QComboBox::currentIndexChanged, this, [this] {
        updateLogOption();
        updatePlot();
    });
    connect(m_ckLogX, &QCheckBox::toggled, this, [this] { updatePlot(); });
    connect(m_bExportPlot, &QPushButton::clicked, this, &MeasurementWindow::exportPlotAs);
    connect(m_bCopy, &QPushButton::clicked, this, &MeasurementWindow::copyToClipboard);
    connect(m_bSaveCsv, &QPushButton::clicked, this, &MeasurementWindow::saveCsvAs);
    connect(m_bClose, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // The number fields take up their text on Enter and when the focus leaves them.
    auto onEnter = [](TValidatedEdit* edit, void (MeasurementWindow::*apply)(),
                      MeasurementWindow* window) {
        edit->OnKeyPress = [window, apply](int& key) {
            if (key == kEnterKey) {
                key = 0;
                (window->*apply)();
            }
        };
        connect(edit, &QLineEdit::editingFinished, window, apply);
    };
    onEnter(m_edThreshold, &MeasurementWindow::thresholdEdited, this);
    onEnter(m_edMiniature, &MeasurementWindow::miniatureEdited, this);
    onEnter(m_edPeakWindow, &MeasurementWindow::peakWindowEdited, this);
}

MeasurementWindow::~MeasurementWindow() {
    // ~QWidget closes the window, which takes the focus from a number field: its
    // editingFinished must not reach this object once its members are gone.
    for (TValidatedEdit* edit : {m_edThreshold, m_edMiniature, m_edPeakWindow})
        disconnect(edit, &QLineEdit::editingFinished, this, nullptr);
}

QString MeasurementWindow::number(const char* format, double value) const {
    return QString::fromStdString(FormatNumbers(format, {value}, m_experiment.decimalSeparator()));
}

void MeasurementWindow::refresh() {
    const int numRecords = std::max(m_experiment.FileHeader.NumRecords, 0);
    const bool following = m_lastNumRecords == 0 || m_sbTo->value() >= m_lastNumRecords;
    if (numRecords < m_lastNumRecords) {
        // Another set of records: the threshold follows their noise again.
        m_thresholdSetByUser = false;
    }
    {
        const QSignalBlocker blockFrom(m_sbFrom);
        const QSignalBlocker blockTo(m_sbTo);
        const int last = std::max(numRecords, 1);
        m_sbFrom->setRange(1, last);
        m_sbTo->setRange(1, last);
        if (following || numRecords == 0)
            m_sbTo->setValue(last);
        if (numRecords == 0)
            m_sbFrom->setValue(1);
        if (m_sbFrom->value() > m_sbTo->value())
            m_sbFrom->setValue(m_sbTo->value());
        m_sbFrom->setEnabled(numRecords > 0);
        m_sbTo->setEnabled(numRecords > 0);
    }
    m_lastNumRecords = numRecords;
    readRecords();
    analyse();
    updatePlot();
}

void MeasurementWindow::readRecords() {
    MeasurementOptions options;
    if (m_peakWindow > 0)
        options.ResponseWindowMs = m_peakWindow;
    if (m_experiment.FileHeader.NumRecords < 1) {
        m_table = MeasurementTable();
        return;
    }
    m_table = BuildMeasurementTable(m_experiment, m_sbFrom->value(), m_sbTo->value(), options);
}

void MeasurementWindow::analyse() {
    m_rows = SelectQuantalRows(m_table, m_ckNerveOnly->isChecked());
    if (!m_thresholdSetByUser)
        m_threshold = static_cast<float>(DefaultFailureThreshold(m_rows.NoiseSDs));
    m_edThreshold->SetValue(m_threshold);
    m_threshold = m_edThreshold->model().Value();

    std::optional<double> miniature;
    if (m_miniature > 0)
        miniature = m_miniature;
    m_analysis = AnalyseQuantalContent(m_rows.Amplitudes, m_threshold, miniature);

    // The histogram shows what the statistics count: a failure as an amplitude of 0.
    std::vector<double> amplitudes;
    for (size_t i = 0; i < m_rows.Amplitudes.size(); ++i) {
        const double amplitude = m_rows.Amplitudes[i];
        if (!std::isfinite(amplitude))
            continue;
        const bool failure = i < m_analysis.IsFailure.size() && m_analysis.IsFailure[i];
        amplitudes.push_back(failure ? 0.0 : amplitude);
    }
    m_histogram = AmplitudeHistogram(amplitudes, m_sbBins->value());
    m_histogramChart->setHistogram(m_histogram);

    // What the model expects, when every analysed record was taken in the same bath.
    m_expected.reset();
    if (m_rows.RecordNums.empty()) {
        m_expectedText = QStringLiteral("no records analysed");
    } else {
        std::optional<RecordConditions> shared;
        bool unknown = false;
        bool differ = false;
        for (int recordNum : m_rows.RecordNums) {
            const std::optional<RecordConditions>& c = m_experiment.Conditions.Get(recordNum);
            if (!c) {
                unknown = true;
                break;
            }
            if (!shared)
                shared = c;
            else if (!SameBath(*shared, *c))
                differ = true;
        }
        if (unknown) {
            m_expectedText = Text(kConditionsNotRecorded);
        } else if (differ) {
            m_expectedText = QStringLiteral("the records' conditions differ");
        } else if (shared->Stimulus != StimulusMode::Nerve) {
            m_expectedText = QStringLiteral("no nerve stimulus");
        } else {
            m_expected = ExpectedQuantalContent(*shared, m_experiment.Model);
            if (!m_expected->Defined) {
                m_expectedText = QStringLiteral("not defined for these conditions");
            } else if (m_expected->ConductionBlocked) {
                m_expectedText = QStringLiteral("0 (nerve conduction blocked)");
            } else {
                m_expectedText = QString::fromStdString(FormatNumbers(
                    "%.3g (p = %.3g, n = %.3g)", {m_expected->M, m_expected->P, m_expected->NSites},
                    m_experiment.decimalSeparator()));
            }
        }
    }

    fillTable();
    showStatistics();
}

void MeasurementWindow::fillTable() {
    QTableWidget* table = m_twMeasurements;
    table->clearSpans();
    table->setRowCount(static_cast<int>(m_table.Rows.size()));
    const char separator = m_experiment.decimalSeparator();
    auto set = [&](int row, int column, const QString& text, bool numeric) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(numeric ? (Qt::AlignRight | Qt::AlignVCenter)
                                       : (Qt::AlignLeft | Qt::AlignVCenter));
        table->setItem(row, column, item);
    };
    auto optional = [&](const std::optional<double>& value, const char* format) {
        return value ? number(format, *value) : QString();
    };

    for (size_t r = 0; r < m_table.Rows.size(); ++r) {
        const MeasurementRow& row = m_table.Rows[r];
        const int i = static_cast<int>(r);
        const RecordMeasurement& m = row.Measurement;
        set(i, kRecordColumn, number("%d", row.RecordNum), true);
        set(i, kRestingColumn, optional(m.RestingPotential, "%.2f"), true);
        set(i, kNoiseColumn, optional(m.NoiseSD, "%.3f"), true);
        set(i, kPeakColumn, optional(m.Peak, "%.2f"), true);
        set(i, kAmplitudeColumn, optional(m.Amplitude, "%.2f"), true);
        set(i, kTimeToPeakColumn, optional(m.PeakTime, "%.2f"), true);
        set(i, kHalfDecayColumn, optional(m.HalfDecayTime, "%.2f"), true);
        if (!row.Read)
            set(i, kRestingColumn, QStringLiteral("cannot be read"), false);

        QString failure;
        for (size_t k = 0; k < m_rows.RecordNums.size(); ++k) {
            if (m_rows.RecordNums[k] == row.RecordNum && k < m_analysis.IsFailure.size()) {
                failure = m_analysis.IsFailure[k] ? QStringLiteral("yes") : QStringLiteral("no");
                break;
            }
        }
        set(i, kFailureColumn, failure, false);

        if (!row.Conditions) {
            set(i, kStimulusColumn, Text(kConditionsNotRecorded), false);
            for (int column = kStimulusColumn + 1; column < kColumnCount; ++column)
                set(i, column, QString(), false);
            table->setSpan(i, kStimulusColumn, 1, kColumnCount - kStimulusColumn);
            continue;
        }
        const RecordConditions& c = *row.Conditions;
        QString stimulus = Text(StimulusName(c.Stimulus));
        if (c.Stimulus == StimulusMode::Muscle) {
            stimulus += QString::fromStdString(FormatNumbers(
                ", %.3g nA for %.3g ms", {c.StimAmplitude, c.StimDuration}, separator));
        }
        set(i, kStimulusColumn, stimulus, false);
        set(i, kNaColumn, number("%.4g", c.NaOut), true);
        set(i, kKColumn, number("%.4g", c.KOut), true);
        set(i, kClColumn, number("%.4g", c.ClOut), true);
        set(i, kCaColumn, number("%.4g", c.CaOut), true);
        set(i, kMgColumn, number("%.4g", c.MgOut), true);
        QStringList drugs;
        for (size_t d = 0; d < Drugs().size(); ++d) {
            if (c.DrugConc[d] > 0) {
                drugs << Text(Drugs()[d].DialogLabel) + QStringLiteral(" ") +
                             number("%.3g M", c.DrugConc[d]);
            }
        }
        set(i, kDrugsColumn,
            drugs.isEmpty() ? QStringLiteral("none") : drugs.join(QStringLiteral("; ")), false);
    }
    table->resizeColumnsToContents();
}

void MeasurementWindow::showStatistics() {
    const QuantalAnalysis& a = m_analysis;
    const QString notDefined = QStringLiteral("not defined");
    m_lbN->setText(number("%d", a.N));
    m_lbFailures->setText(number("%d", a.Failures));
    if (a.N == 0) {
        for (QLabel* label : {m_lbMean, m_lbSD, m_lbCV, m_lbFailuresM, m_lbCvM, m_lbDirectM})
            label->setText(notDefined);
    } else {
        m_lbMean->setText(number("%.3f mV", a.Mean));
        m_lbSD->setText(number("%.3f mV", a.SD));
        m_lbCV->setText(a.CV ? number("%.3f", *a.CV) : notDefined);
        m_lbFailuresM->setText(a.FailuresM ? number("%.3g", *a.FailuresM)
                                           : QStringLiteral("no failures"));
        m_lbCvM->setText(a.CvM ? number("%.3g", *a.CvM) : notDefined);
        m_lbDirectM->setText(a.DirectM ? number("%.3g", *a.DirectM)
                                       : QStringLiteral("needs a miniature amplitude"));
    }
    m_lbExpectedM->setText(m_expectedText);
}

void MeasurementWindow::updateLogOption() {
    const auto condition = static_cast<ConditionQuantity>(m_cbPlotX->currentData().toInt());
    const bool concentration = condition != ConditionQuantity::StimAmplitude &&
                               condition != ConditionQuantity::StimDuration;
    m_ckLogX->setEnabled(concentration);
}

void MeasurementWindow::updatePlot() {
    const auto quantity = static_cast<MeasuredQuantity>(m_cbPlotY->currentData().toInt());
    const auto condition = static_cast<ConditionQuantity>(m_cbPlotX->currentData().toInt());
    const bool logX = m_ckLogX->isEnabled() && m_ckLogX->isChecked();
    std::vector<PlotPoint> points = ExtractPlot(m_table, quantity, condition, logX);

    // Resting potential against external K+: the K+ equilibrium potential beside it.
    std::vector<PlotPoint> line;
    QString lineLabel;
    if (quantity == MeasuredQuantity::RestingPotential && condition == ConditionQuantity::KOut &&
        !points.empty()) {
        auto [lo, hi] =
            std::minmax_element(points.begin(), points.end(),
                                [](const PlotPoint& a, const PlotPoint& b) { return a.X < b.X; });
        const double from = logX ? std::pow(10.0, lo->X) : lo->X;
        const double to = logX ? std::pow(10.0, hi->X) : hi->X;
        const double kLo = from > 0 ? from / 1.5 : to / 100;
        const double kHi = to > 0 ? to * 1.5 : 1;
        line = NernstLine(m_experiment.Model.RTF, m_experiment.Model.KIn, kLo, kHi, kLinePoints);
        if (!logX) {
            for (PlotPoint& p : line)
                p.X = std::pow(10.0, p.X);
        }
        if (!line.empty())
            lineLabel = QStringLiteral("K+ equilibrium potential (Nernst)");
    }
    m_plot->setData(std::move(points), std::move(line), lineLabel, Text(ConditionLabel(condition)),
                    Text(QuantityLabel(quantity)), logX);
}

void MeasurementWindow::thresholdEdited() {
    if (!m_edThreshold->isModified()) {
        m_edThreshold->UpdateText();
        return;
    }
    m_threshold = m_edThreshold->Value();
    m_thresholdSetByUser = true;
    analyse();
}

void MeasurementWindow::miniatureEdited() {
    if (!m_edMiniature->isModified()) {
        m_edMiniature->UpdateText();
        return;
    }
    m_miniature = m_edMiniature->Value();
    m_edMiniature->UpdateText();
    m_lbMiniatureFound->clear();
    m_lbMiniatureFound->hide();
    analyse();
}

void MeasurementWindow::peakWindowEdited() {
    if (!m_edPeakWindow->isModified()) {
        m_edPeakWindow->UpdateText();
        return;
    }
    m_peakWindow = m_edPeakWindow->Value();
    m_edPeakWindow->UpdateText();
    readRecords();
    analyse();
    updatePlot();
}

void MeasurementWindow::restoreDefaultThreshold() {
    m_thresholdSetByUser = false;
    analyse();
}

void MeasurementWindow::measureMiniature() {
    const MiniatureEstimate found = FindMiniatureAmplitude(m_experiment, m_table, m_threshold);
    if (!found.MeanAmplitude) {
        m_lbMiniatureFound->setText(
            QStringLiteral("No miniature found in the records without a stimulus"));
        m_lbMiniatureFound->show();
        return;
    }
    m_miniature = static_cast<float>(*found.MeanAmplitude);
    m_edMiniature->SetValue(m_miniature);
    m_miniature = m_edMiniature->model().Value();
    m_lbMiniatureFound->setText(QString::fromStdString(
        FormatNumbers(found.EventsFound == 1 ? "Mean of %d record without a stimulus"
                                             : "Mean of %d records without a stimulus",
                      {found.EventsFound}, '.')));
    analyse();
}

QString MeasurementWindow::copyText() const {
    QStringList lines;
    const QTableWidget* table = m_twMeasurements;
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column)
        cells << table->horizontalHeaderItem(column)->text();
    lines << cells.join(QLatin1Char('\t'));
    for (int row = 0; row < table->rowCount(); ++row) {
        cells.clear();
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem* item = table->item(row, column);
            cells << (item != nullptr ? item->text() : QString());
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    lines << QString();
    lines << QStringLiteral("Failure threshold\t") + m_edThreshold->text().trimmed();
    if (m_miniature > 0)
        lines << QStringLiteral("Miniature amplitude\t") + m_edMiniature->text().trimmed();
    for (const auto& [caption, label] : m_statistics)
        lines << caption + QLatin1Char('\t') + label->text();
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

std::string MeasurementWindow::csvText() const {
    return MeasurementTableCsv(m_table, &m_rows, &m_analysis) + "\n" +
           StatisticsCsv(m_analysis, m_expected, m_histogram);
}

bool MeasurementWindow::saveCsv(const QString& path) {
    ReplacingFile file(path.toStdString());
    const bool written = file.handle() >= 0 && file.WriteAll(csvText()) && file.Commit();
    if (!written)
        m_experiment.prompter().Warn("The measurements could not be written to " +
                                     path.toStdString());
    return written;
}

bool MeasurementWindow::exportPlot(const QString& path) {
    const PictureFormat format =
        PictureFormatOfPath(path) == PictureFormat::Svg ? PictureFormat::Svg : PictureFormat::Png;
    const QSize size(std::max(m_plot->width(), kMinExportWidth),
                     std::max(m_plot->height(), kMinExportHeight));
    const bool written = WritePictureFile(
        path, format, size, [this](QPainter& painter, QSize at) { m_plot->render(painter, at); },
        m_cbPlotY->currentText() + QStringLiteral(" against ") + m_cbPlotX->currentText());
    if (!written)
        m_experiment.prompter().Warn("The plot could not be written to " + path.toStdString());
    return written;
}

void MeasurementWindow::copyToClipboard() {
    QApplication::clipboard()->setText(copyText());
}

void MeasurementWindow::saveCsvAs() {
    const QString path = AskFilePath(this, {.ObjectName = QStringLiteral("SaveCsvDialog"),
                                            .Title = QStringLiteral("Save Measurements as CSV"),
                                            .Filters = {QStringLiteral("CSV file (*.csv)")},
                                            .Folder = FileFolder::Exports});
    if (!path.isEmpty())
        saveCsv(path);
}

void MeasurementWindow::exportPlotAs() {
    // A name without ".png" or ".svg" gets the chosen filter's.
    const QString path = AskFilePath(this, {.ObjectName = QStringLiteral("ExportPlotDialog"),
                                            .Title = QStringLiteral("Export Plot"),
                                            .Filters = {QStringLiteral("PNG image (*.png)"),
                                                        QStringLiteral("SVG drawing (*.svg)")},
                                            .ExtensionRequired = true,
                                            .Folder = FileFolder::Exports});
    if (!path.isEmpty())
        exportPlot(path);
}

}  // namespace talvane
