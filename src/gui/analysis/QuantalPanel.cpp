/*
 * Lets the user set the options of a quantal analysis and shows what the analysis found. A typed
 * number, a button, the check box or the bin count ends in changed(); applyTo then writes the
 * choices into a SessionOptions and showSummary brings the results back. Two flags tell a number
 * the user typed from an automatic one: applyTo passes on only the typed ones, and showSummary
 * overwrites only the automatic ones. copyLines reads the widgets' own text, so it gives what was
 * last shown.
 */
#include "gui/analysis/QuantalPanel.h"

#include <cmath>
#include <iterator>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "core/analysis/QuantalSummaryText.h"
#include "core/numbers/NumberFormat.h"
#include "gui/controls/TValidatedEdit.h"

namespace talvane {

namespace {

QLabel* ValueLabel(QWidget* parent, const char* objectName, const QString& accessibleName) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setAccessibleName(accessibleName);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Both fields hold millivolts from 0 up to the caller's limit. Three significant digits are shown,
// so 12.345 reads 12.3.
TValidatedEdit* NumberField(QWidget* parent, const char* objectName, float hiLimit,
                            char separator) {
    auto* edit = new TValidatedEdit(parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->model().SetDecimalSeparator(separator);
    edit->SetNumberFormat(QStringLiteral("%.3g"));
    edit->SetUnits(QStringLiteral("mV"));
    edit->SetLoLimit(0);
    edit->SetHiLimit(hiLimit);
    // The width is measured from a sample text in the field's own font, so it follows the font in
    // use.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral(" 000.000 mV ")) +
                          12);
    return edit;
}

// The field takes up its text on Enter and when the focus leaves it.
void OnEnter(TValidatedEdit* edit, QObject* receiver, std::function<void()> apply) {
    // The key comes by reference and is zeroed before apply runs, so code that looks at it
    // afterwards no longer sees Enter. The lambda keeps its own copy of apply, because it runs
    // long after OnEnter has returned.
    edit->OnKeyPress = [apply](int& key) {
        if (key == kEnterKey) {
            key = 0;
            apply();
        }
    };
    // Passing the receiver as context ties the connection to it, which is what lets the destructor
    // disconnect by receiver.
    QObject::connect(edit, &QLineEdit::editingFinished, receiver, apply);
}

}  // namespace

// The signals are connected last, so the initial values set here emit nothing. Both numbers start
// as automatic and have no value until showSummary fills them.
QuantalPanel::QuantalPanel(char decimalSeparator, QWidget* parent)
    : QGroupBox(QStringLiteral("Quantal analysis"), parent), m_separator(decimalSeparator) {
    setObjectName(QStringLiteral("gbQuantal"));
    m_cbGroup = new QComboBox(this);
    m_cbGroup->setObjectName(QStringLiteral("cbGroup"));
    m_cbGroup->setAccessibleName(QStringLiteral("Records of the same conditions analysed"));
    // The box is sized for 24 characters whatever it holds, so a long group name does not widen
    // the panel.
    m_cbGroup->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_cbGroup->setMinimumContentsLength(24);
    m_edThreshold = NumberField(this, "edThreshold", 1000, m_separator);
    m_edThreshold->setAccessibleName(QStringLiteral("Failure threshold"));
    m_edThreshold->setToolTip(
        QStringLiteral("A record whose EPP is below this released nothing. Press Enter to apply."));
    m_bDefaultThreshold = new QPushButton(QStringLiteral("&Default"), this);
    m_bDefaultThreshold->setObjectName(QStringLiteral("bDefaultThreshold"));
    m_bDefaultThreshold->setAccessibleName(
        QStringLiteral("Default threshold: half the typical miniature"));
    m_ckNonLinear = new QCheckBox(QStringLiteral("Correct for non-linear s&ummation"), this);
    m_ckNonLinear->setObjectName(QStringLiteral("ckNonLinear"));
    m_ckNonLinear->setToolTip(
        QStringLiteral("Each amplitude v becomes v / (1 - v / E) in the direct and CV methods"));
    m_edDrivingForce = NumberField(this, "edDrivingForce", 1000, m_separator);
    m_edDrivingForce->setAccessibleName(QStringLiteral("Driving force E"));
    m_edDrivingForce->setToolTip(QStringLiteral(
        "End-plate reversal potential (0 mV) minus the resting potential. Press Enter to "
        "apply."));
    m_bDefaultDrivingForce = new QPushButton(QStringLiteral("D&efault"), this);
    m_bDefaultDrivingForce->setObjectName(QStringLiteral("bDefaultDrivingForce"));
    m_bDefaultDrivingForce->setAccessibleName(
        QStringLiteral("Default driving force, from the measured resting potential"));
    m_sbBins = new QSpinBox(this);
    m_sbBins->setObjectName(QStringLiteral("sbBins"));
    m_sbBins->setAccessibleName(QStringLiteral("Histogram bins"));
    // The range goes first: a new spin box stops at 99 and would cut a larger value.
    m_sbBins->setRange(1, 100);
    m_sbBins->setValue(SessionOptions().Bins);

    auto* form = new QFormLayout(this);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // The field sits in a nested layout, and for a layout the form sets no buddy on the label. It
    // is set by hand so that the caption's Alt key moves the focus to the field.
    auto row = [&](const QString& caption, QWidget* field, QWidget* button) {
        auto* line = new QHBoxLayout;
        line->addWidget(field, 1);
        if (button != nullptr)
            line->addWidget(button);
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        form->addRow(label, line);
    };
    row(QStringLiteral("Condition &group:"), m_cbGroup, nullptr);
    row(QStringLiteral("Failure t&hreshold:"), m_edThreshold, m_bDefaultThreshold);
    form->addRow(m_ckNonLinear);
    row(QStringLiteral("Dri&ving force E:"), m_edDrivingForce, m_bDefaultDrivingForce);
    row(QStringLiteral("Histogram &bins:"), m_sbBins, nullptr);

    // One label per line of the summary, named for tests and screen readers.
    const char* const objectNames[] = {"lbN",      "lbActionPotentials", "lbFailures",  "lbMean",
                                       "lbCV",     "lbMiniature",        "lbFailuresM", "lbCvM",
                                       "lbDirectM"};
    // Names and captions are paired by index, so "lbMean" at index 3 takes caption 3. The
    // assertion catches a differing count at compile time but not a differing order.
    static_assert(std::size(objectNames) == kQuantalSummaryLines);
    for (size_t i = 0; i < std::size(objectNames); ++i) {
        const QString caption = QString::fromStdString(QuantalSummaryCaptions()[i]);
        QLabel* label = ValueLabel(this, objectNames[i], caption);
        form->addRow(caption + QStringLiteral(":"), label);
        // Filled in caption order, which showSummary relies on when it matches values to labels by
        // position.
        m_statistics.emplace_back(caption, label);
    }
    // The caption is kept as a member because showSummary hides it together with its value.
    m_lbExpectedCaption = new QLabel(QStringLiteral("Expected m (model):"), this);
    m_lbExpectedM = ValueLabel(this, "lbExpectedM", QStringLiteral("Expected m (model)"));
    m_lbExpectedM->setWordWrap(true);
    form->addRow(m_lbExpectedCaption, m_lbExpectedM);
    m_lbWarnings = ValueLabel(this, "lbWarnings", QStringLiteral("Where a method does not apply"));
    m_lbWarnings->setWordWrap(true);
    m_lbWarnings->setStyleSheet(QStringLiteral("color: #a02000"));
    form->addRow(m_lbWarnings);
    m_lbNotes = ValueLabel(this, "lbNotes", QStringLiteral("What the estimates assume"));
    m_lbNotes->setWordWrap(true);
    form->addRow(m_lbNotes);

    OnEnter(m_edThreshold, this, [this] { thresholdEdited(); });
    OnEnter(m_edDrivingForce, this, [this] { drivingForceEdited(); });
    // The button only drops the flag. The old text stays in the field until the next showSummary
    // writes the automatic value.
    connect(m_bDefaultThreshold, &QPushButton::clicked, this, [this] {
        m_thresholdSetByUser = false;
        emit changed();
    });
    connect(m_bDefaultDrivingForce, &QPushButton::clicked, this, [this] {
        m_drivingForceSetByUser = false;
        emit changed();
    });
    connect(m_ckNonLinear, &QCheckBox::toggled, this, [this] { emit changed(); });
    connect(m_sbBins, &QSpinBox::valueChanged, this, [this] { emit changed(); });
    // activated comes only from the user's own choice, not from setCurrentIndex, and also when the
    // same item is chosen again.
    connect(m_cbGroup, &QComboBox::activated, this, [this](int index) { emit groupChosen(index); });
}

// Rebuilds the whole list. Item positions equal positions in `groups`, so the index sent by
// groupChosen can be used on the same vector.
void QuantalPanel::showGroups(const std::vector<SessionGroup>& groups, size_t selected) {
    // Clearing and filling the box change its current index; no signal of that may reach a
    // listener as if it were a choice.
    const QSignalBlocker block(m_cbGroup);
    m_cbGroup->clear();
    for (size_t i = 0; i < groups.size(); ++i) {
        const SessionGroup& g = groups[i];
        const size_t records = g.Group.Members.size();
        // The name in the user's decimal separator.
        const std::string name = ConditionGroupName(g.Group, m_separator);
        // One record gives " (1 record)" after the name, three give " (3 records)".
        m_cbGroup->addItem(QString::fromStdString(
            name + FormatNumbers(records == 1 ? " (%d record)" : " (%d records)",
                                 {static_cast<int>(records)}, m_separator)));
        // The name without the record count is stored as the tooltip, and copyLines takes it from
        // there. Changing this role changes the copied text too.
        m_cbGroup->setItemData(static_cast<int>(i), QString::fromStdString(name), Qt::ToolTipRole);
    }
    // An index past the end is ignored and leaves the box at the item it picked itself.
    if (selected < groups.size())
        m_cbGroup->setCurrentIndex(static_cast<int>(selected));
    m_cbGroup->setEnabled(groups.size() > 1);
}

// The fields are children, deleted in the QWidget destructor, while Qt drops the connections to
// this object only in the QObject destructor after it. Between the two, a signal could still
// arrive.
QuantalPanel::~QuantalPanel() {
    // Closing the window takes the focus from a number field: its editingFinished must not
    // reach this object once its members are gone.
    for (TValidatedEdit* edit : {m_edThreshold, m_edDrivingForce})
        disconnect(edit, &QLineEdit::editingFinished, this, nullptr);
}

// Runs on Enter and on each loss of focus, so a visit without typing must change nothing. Without
// the isModified test, tabbing through the field would turn an automatic threshold into a user's
// one and start a new analysis.
void QuantalPanel::thresholdEdited() {
    if (!m_edThreshold->isModified()) {
        m_edThreshold->UpdateText();
        return;
    }
    // The result is not used here; applyTo reads the number later from the field's model.
    m_edThreshold->Value();
    m_edThreshold->UpdateText();
    // Set before the signal, since a listener that calls applyTo at once must already find the
    // typed value in force.
    m_thresholdSetByUser = true;
    emit changed();
}

// Works as thresholdEdited does, with a flag of its own: typing a driving force leaves the
// threshold automatic.
void QuantalPanel::drivingForceEdited() {
    if (!m_edDrivingForce->isModified()) {
        m_edDrivingForce->UpdateText();
        return;
    }
    m_edDrivingForce->Value();
    m_edDrivingForce->UpdateText();
    m_drivingForceSetByUser = true;
    emit changed();
}

// Both optionals are emptied first, so an options object used before does not keep a number the
// user has since set back to automatic. A typed 0 is still a value and differs from empty. Other
// members of `options` are left alone.
void QuantalPanel::applyTo(SessionOptions& options) const {
    options.Threshold.reset();
    if (m_thresholdSetByUser)
        options.Threshold = m_edThreshold->model().Value();
    options.DrivingForce.reset();
    if (m_drivingForceSetByUser)
        options.DrivingForce = m_edDrivingForce->model().Value();
    options.NonLinearCorrection = m_ckNonLinear->isChecked();
    options.Bins = m_sbBins->value();
}

// Typed numbers are never overwritten here; a field is filled or cleared only while its flag is
// false.
void QuantalPanel::showSummary(const SessionSummary& s, bool modelValues) {
    // A value the records do not give (no record fitted, no resting potential measured) is
    // left blank rather than shown as 0 mV.
    if (!m_thresholdSetByUser) {
        // The test is on the records, not on the value, so a threshold of 0 found from records is
        // still shown.
        if (s.Events.Records.empty())
            m_edThreshold->clear();
        else
            m_edThreshold->SetValue(static_cast<float>(s.Threshold));
    }
    if (!m_drivingForceSetByUser) {
        // Here 0 itself stands for no value, unlike for the threshold.
        if (s.DrivingForce != 0)
            m_edDrivingForce->SetValue(static_cast<float>(s.DrivingForce));
        else
            m_edDrivingForce->clear();
    }
    const std::vector<SummaryLine> lines = QuantalSummaryLines(s, m_separator);
    // Values go to labels by position, and the loop stops at the shorter of the two lists.
    for (size_t i = 0; i < m_statistics.size() && i < lines.size(); ++i)
        m_statistics[i].second->setText(QString::fromStdString(lines[i].Value));

    // Remembered for copyLines, which cannot ask the label: isVisible is also false while the
    // whole window is hidden.
    m_modelValues = modelValues;
    m_lbExpectedCaption->setVisible(modelValues);
    m_lbExpectedM->setVisible(modelValues);
    m_lbExpectedM->setText(QString::fromStdString(s.ExpectedText));

    // Where a method does not apply, then what the estimates assume and what the analysis
    // assumed.
    QStringList warnings;
    for (const std::string& warning : QuantalWarnings(s, m_separator))
        warnings << QString::fromStdString(warning);
    // One warning per line; copyLines splits the text at the same character.
    m_lbWarnings->setText(warnings.join(QLatin1Char('\n')));
    m_lbWarnings->setVisible(!warnings.isEmpty());
    m_lbNotes->setText(QString::fromStdString(QuantalSummaryNotes(s, m_separator)));
}

QStringList QuantalPanel::copyLines() const {
    QStringList lines;
    // With no group in the box the index is -1, the data is invalid and the name comes out empty.
    lines << QStringLiteral("Condition group\t") +
                 m_cbGroup->itemData(m_cbGroup->currentIndex(), Qt::ToolTipRole).toString();
    lines << QStringLiteral("Failure threshold\t") + m_edThreshold->text().trimmed();
    // The driving force matters only to the correction, so it is left out when that is off.
    if (m_ckNonLinear->isChecked())
        lines << QStringLiteral("Driving force E\t") + m_edDrivingForce->text().trimmed();
    for (const auto& [caption, label] : m_statistics)
        lines << caption + QLatin1Char('\t') + label->text();
    if (m_modelValues)
        lines << QStringLiteral("Expected m (model)\t") + m_lbExpectedM->text();
    // Two warnings give two "Warning" lines. The test for empty text is needed because splitting
    // an empty string yields one empty piece, which would add a line with no warning in it.
    if (!m_lbWarnings->text().isEmpty()) {
        for (const QString& warning : m_lbWarnings->text().split(QLatin1Char('\n')))
            lines << QStringLiteral("Warning\t") + warning;
    }
    return lines;
}

}  // namespace talvane
