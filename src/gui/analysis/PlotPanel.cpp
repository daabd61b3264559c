/*
 * Lets the user choose a measurement and a condition, and shows the plot of one against the other
 * with its fit. The controls are the only record of the choice: request() reads them into a
 * PlotRequest whenever one is needed. The panel holds no session, so it emits changed() and its
 * owner answers with showPlot(), which works out the data and fills the chart and the fit text.
 */
#include "gui/analysis/PlotPanel.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "core/analysis/QuantalSummaryText.h"
#include "gui/analysis/AnalysisCharts.h"
#include "gui/controls/TValidatedEdit.h"

namespace talvane {

namespace {

constexpr float kDefaultPermeability = 0.01f;

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

PlotPanel::PlotPanel(char decimalSeparator, QWidget* parent)
    : QGroupBox(QStringLiteral("Plot"), parent), m_separator(decimalSeparator) {
    setObjectName(QStringLiteral("gbPlot"));
    m_cbPlotY = new QComboBox(this);
    m_cbPlotY->setObjectName(QStringLiteral("cbPlotY"));
    m_cbPlotY->setAccessibleName(QStringLiteral("Measurement plotted"));
    // Each item carries its enum value as data, so request() and choose() do not depend on the
    // order of this list.
    for (MeasuredQuantity quantity : MeasuredQuantities())
        m_cbPlotY->addItem(Text(QuantityLabel(quantity)), static_cast<int>(quantity));
    m_cbPlotX = new QComboBox(this);
    m_cbPlotX->setObjectName(QStringLiteral("cbPlotX"));
    m_cbPlotX->setAccessibleName(QStringLiteral("Condition plotted against"));
    // Each item's data is its place in PlotConditions().
    for (ConditionQuantity condition : m_conditions)
        m_cbPlotX->addItem(QString::fromStdString(ConditionLabel(condition)));
    // Needs both lists filled, and comes before the signals are connected, so the starting choice
    // does not emit changed().
    choose(MeasuredQuantity::RestingPotential, ConditionQuantity::KOut);
    m_ckLogX = new QCheckBox(QStringLiteral("&Logarithmic scale"), this);
    m_ckLogX->setObjectName(QStringLiteral("ckLogX"));
    m_ckLogX->setAccessibleName(QStringLiteral("Logarithmic concentration scale"));
    m_ckLogX->setChecked(true);
    m_edPermeability = new TValidatedEdit(this);
    m_edPermeability->setObjectName(QStringLiteral("edPermeability"));
    m_edPermeability->setAccessibleName(QStringLiteral("PNa/PK of the Goldman-Hodgkin-Katz line"));
    m_edPermeability->model().SetDecimalSeparator(m_separator);
    m_edPermeability->SetNumberFormat(QStringLiteral("%.3g"));
    m_edPermeability->SetLoLimit(0);
    m_edPermeability->SetHiLimit(10);
    m_edPermeability->SetValue(kDefaultPermeability);
    m_edPermeability->setToolTip(QStringLiteral("Press Enter to apply."));
    m_lbPermeability = new QLabel(QStringLiteral("PNa/P&K:"), this);
    m_lbPermeability->setBuddy(m_edPermeability);
    m_bExportPlot = new QPushButton(QStringLiteral("&Export Plot..."), this);
    m_bExportPlot->setObjectName(QStringLiteral("bExportPlot"));
    m_lbFit = new QLabel(this);
    m_lbFit->setObjectName(QStringLiteral("lbFit"));
    m_lbFit->setAccessibleName(QStringLiteral("Fit result"));
    m_lbFit->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lbFit->setWordWrap(true);
    m_plot = new MeasurementPlot(m_separator, this);

    auto* controls = new QGridLayout;
    auto* lbPlotY = new QLabel(QStringLiteral("Plot &Y:"), this);
    lbPlotY->setBuddy(m_cbPlotY);
    auto* lbPlotX = new QLabel(QStringLiteral("against &X:"), this);
    lbPlotX->setBuddy(m_cbPlotX);
    controls->addWidget(lbPlotY, 0, 0);
    controls->addWidget(m_cbPlotY, 0, 1, 1, 2);
    controls->addWidget(m_bExportPlot, 0, 3);
    controls->addWidget(lbPlotX, 1, 0);
    controls->addWidget(m_cbPlotX, 1, 1, 1, 2);
    controls->addWidget(m_ckLogX, 1, 3);
    controls->addWidget(m_lbPermeability, 2, 0);
    controls->addWidget(m_edPermeability, 2, 1);
    controls->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(m_lbFit);
    layout->addWidget(m_plot, 1);

    // updateOptions() must come before the signal: a listener calls request(), whose LogX depends
    // on whether the check box is enabled for the new choice.
    connect(m_cbPlotY, &QComboBox::currentIndexChanged, this, [this] {
        updateOptions();
        emit changed();
    });
    connect(m_cbPlotX, &QComboBox::currentIndexChanged, this, [this] {
        updateOptions();
        emit changed();
    });
    connect(m_ckLogX, &QCheckBox::toggled, this, [this] { emit changed(); });
    connect(m_bExportPlot, &QPushButton::clicked, this, [this] { emit exportRequested(); });
    m_edPermeability->OnKeyPress = [this](int& key) {
        if (key == kEnterKey) {
            key = 0;
            // The result is not used here, because request() takes the number from model(). The
            // call comes before UpdateText(), as in the handler below.
            m_edPermeability->Value();
            m_edPermeability->UpdateText();
            emit changed();
        }
    };
    connect(m_edPermeability, &QLineEdit::editingFinished, this, [this] {
        // Leaving the box without having typed must not cause a new plot.
        if (m_edPermeability->isModified()) {
            m_edPermeability->Value();
            m_edPermeability->UpdateText();
            emit changed();
        }
    });
    updateOptions();
}

// The edit is deleted in the base class's destructor and may lose the focus there; its handler
// would then use a panel that is already partly destroyed.
PlotPanel::~PlotPanel() {
    disconnect(m_edPermeability, &QLineEdit::editingFinished, this, nullptr);
}

PlotRequest PlotPanel::request() const {
    PlotRequest r;
    r.Y = static_cast<MeasuredQuantity>(m_cbPlotY->currentData().toInt());
    // The index is -1 when nothing is selected, and is then taken as 0, the first condition. at()
    // throws if the place does not exist.
    r.X = m_conditions.at(static_cast<size_t>(std::max(m_cbPlotX->currentIndex(), 0)));
    // A disabled box counts as unchecked but keeps its mark, so the user's choice returns with the
    // next condition that offers a logarithmic scale.
    r.LogX = m_ckLogX->isEnabled() && m_ckLogX->isChecked();
    r.PNaOverPK = m_edPermeability->model().Value();
    return r;
}

// A condition that is not in the list leaves the X choice as it was, while a measurement not found
// clears the Y choice, as findData() then gives -1. Once the signals are connected, each box that
// changes emits changed() by itself.
void PlotPanel::choose(MeasuredQuantity y, ConditionQuantity x) {
    m_cbPlotY->setCurrentIndex(m_cbPlotY->findData(static_cast<int>(y)));
    const auto found = std::find(m_conditions.begin(), m_conditions.end(), x);
    if (found != m_conditions.end())
        m_cbPlotX->setCurrentIndex(static_cast<int>(found - m_conditions.begin()));
}

void PlotPanel::updateOptions() {
    // Only X and Y of the request are used here; its LogX still reflects the enabled state from
    // before this call.
    const PlotRequest r = request();
    m_ckLogX->setEnabled(OffersLogScale(r.X));
    // The permeability ratio belongs to the Goldman-Hodgkin-Katz line, so its edit is enabled only
    // for the resting potential against KOut.
    const bool ghk = r.Y == MeasuredQuantity::RestingPotential && r.X == ConditionQuantity::KOut;
    m_lbPermeability->setEnabled(ghk);
    m_edPermeability->setEnabled(ghk);
}

QString PlotPanel::title() const {
    return m_cbPlotY->currentText() + QStringLiteral(" against ") + m_cbPlotX->currentText();
}

QStringList PlotPanel::copyLines() const {
    QStringList lines{QStringLiteral("Plot\t") + title()};
    // Gives the fit as last set by showPlot(); without a fit there is only the title line.
    if (!m_lbFit->text().isEmpty())
        lines << QStringLiteral("Fit\t") + m_lbFit->text();
    return lines;
}

void PlotPanel::showPlot(const MeasurementSession& session) {
    const PlotRequest r = request();
    const PlotData data = session.plot(r);
    m_plot->setData(data);
    const QString fit = QString::fromStdString(PlotFitText(data, r.X, m_separator));
    m_lbFit->setText(fit);
    // Hidden when empty, so that the label takes no room from the plot.
    m_lbFit->setVisible(!fit.isEmpty());
}

}  // namespace talvane
