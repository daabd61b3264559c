/*
 * Lets the user edit five external ion concentrations as text and shows the internal ones and
 * potentials that go with them. The fields are reached through three arrays that share one row
 * order with IonFieldTexts and IonRows. FormShow turns the model into texts, masks the rows an
 * exercise fixes and then has the potentials computed from what the fields show. Enter recomputes
 * those potentials, OK parses and stores the texts, and Reset copies the defaults and fills the
 * form again. Conversions and storing are done by free functions that take the texts, the decimal
 * separator and the fixed rows.
 */
#include "gui/model/TSetIonsFrm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/controls/TValidatedEdit.h"

namespace talvane {
namespace {

QLineEdit* MakeField(const char* name, bool readOnly, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setReadOnly(readOnly);
    // Wide enough for " -100.0 mV " and " 1000.0 mM".
    const QFontMetrics metrics = field->fontMetrics();
    field->setFixedWidth(
        qMax(metrics.horizontalAdvance(" -100.0 mV "), metrics.horizontalAdvance(" 1000.0 mM")) +
        14);
    return field;
}

}  // namespace

TSetIonsFrm::TSetIonsFrm(TModel& model, const TModel& defaults, Prompter& prompter, QWidget* parent)
    : QDialog(parent),
      m_model(model),
      m_defaults(defaults),
      m_prompter(prompter),
      m_separator(LocaleDecimalSeparator()) {
    setObjectName("SetIonsFrm");
    setWindowTitle("Set Ion Concentrations");

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName("GroupBox1");

    edNaCout = MakeField("edNaCout", false, GroupBox1);
    edNaCin = MakeField("edNaCin", true, GroupBox1);
    EdNaVRev = MakeField("EdNaVRev", true, GroupBox1);
    edKCout = MakeField("edKCout", false, GroupBox1);
    EdKCin = MakeField("EdKCin", true, GroupBox1);
    EdKVRev = MakeField("EdKVRev", true, GroupBox1);
    EdClCOut = MakeField("EdClCOut", false, GroupBox1);
    EdClCin = MakeField("EdClCin", true, GroupBox1);
    EdClVRev = MakeField("EdClVRev", true, GroupBox1);
    edCaCout = MakeField("edCaCout", false, GroupBox1);
    EdMgCout = MakeField("EdMgCout", false, GroupBox1);
    // Row order is Na, K, Cl, Ca, Mg, and a fault's Row indexes it too. Ca and Mg have neither an
    // internal nor a V.Rev field; the two arrays must be null in the same rows, because loops test
    // only m_internal before using both.
    m_external = {edNaCout, edKCout, EdClCOut, edCaCout, EdMgCout};
    m_internal = {edNaCin, EdKCin, EdClCin, nullptr, nullptr};
    m_reversal = {EdNaVRev, EdKVRev, EdClVRev, nullptr, nullptr};

    bDefault = new QPushButton("Reset to Normal ", GroupBox1);
    bDefault->setObjectName("bDefault");

    auto* grid = new QGridLayout(GroupBox1);
    const char* headings[] = {"External", "Internal", "V.Rev"};
    for (int column = 0; column < 3; ++column) {
        grid->addWidget(new QLabel(headings[column], GroupBox1), 0, column + 1, Qt::AlignHCenter);
    }
    const char* rows[] = {"Na", "K", "Cl", "Ca", "Mg"};
    for (int row = 0; row < 5; ++row) {
        grid->addWidget(new QLabel(rows[row], GroupBox1), row + 1, 0);
        grid->addWidget(m_external[row], row + 1, 1);
        if (m_internal[row] != nullptr) {
            grid->addWidget(m_internal[row], row + 1, 2);
            grid->addWidget(m_reversal[row], row + 1, 3);
        }
    }
    // Grid rows 4 and 5, columns 2 and 3: the cells that Ca and Mg leave empty, row 0 being the
    // headings.
    grid->addWidget(bDefault, 4, 2, 2, 2, Qt::AlignCenter);

    bOK = new QPushButton("OK", this);
    bOK->setObjectName("bOK");
    bOK->setDefault(true);
    bCancel = new QPushButton("Cancel", this);
    bCancel->setObjectName("bCancel");

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(bOK);
    buttonRow->addWidget(bCancel);

    lbExercise = new QLabel(this);
    lbExercise->setObjectName("lbExercise");
    lbExercise->hide();

    auto* formLayout = new QVBoxLayout(this);
    formLayout->addWidget(lbExercise);
    formLayout->addWidget(GroupBox1);
    formLayout->addLayout(buttonRow);
    // Keeps the dialog fitted to its contents when the exercise label appears or goes.
    formLayout->setSizeConstraint(QLayout::SetFixedSize);

    // OK, Cancel, then the fields row by row (external, internal, V.Rev), then Reset.
    QWidget* tabOrder[] = {bOK,     bCancel,  edNaCout, edNaCin,  EdNaVRev, edKCout,  EdKCin,
                           EdKVRev, EdClCOut, EdClCin,  EdClVRev, edCaCout, EdMgCout, bDefault};
    // Each call links one pair, so the pairs must be set from first to last to form a single
    // chain.
    for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }

    // Read-only fields are included, since Enter there would otherwise reach the default button,
    // OK.
    for (QLineEdit* field : {edNaCout, edNaCin, EdNaVRev, edKCout, EdKCin, EdKVRev, EdClCOut,
                             EdClCin, EdClVRev, edCaCout, EdMgCout}) {
        field->installEventFilter(this);
    }
    connect(bOK, &QPushButton::clicked, this, &TSetIonsFrm::bOKClick);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bDefault, &QPushButton::clicked, this, &TSetIonsFrm::bDefaultClick);
}

// The internal and reversal texts of Ca and Mg stay empty, as those rows have no such fields.
IonFieldTexts TSetIonsFrm::fieldTexts() const {
    IonFieldTexts texts;
    for (std::size_t row = 0; row < m_external.size(); ++row) {
        texts.External[row] = m_external[row]->text().toStdString();
        if (m_internal[row] != nullptr) {
            texts.Internal[row] = m_internal[row]->text().toStdString();
            texts.Reversal[row] = m_reversal[row]->text().toStdString();
        }
    }
    return texts;
}

void TSetIonsFrm::showTexts(const IonFieldTexts& texts) {
    for (std::size_t row = 0; row < m_external.size(); ++row) {
        m_external[row]->setText(QString::fromStdString(texts.External[row]));
        if (m_internal[row] != nullptr) {
            m_internal[row]->setText(QString::fromStdString(texts.Internal[row]));
            m_reversal[row]->setText(QString::fromStdString(texts.Reversal[row]));
        }
    }
}

void TSetIonsFrm::setExercise(const IonRows& fixed, const QString& caption) {
    m_fixed = fixed;
    lbExercise->setText(caption);
    lbExercise->setVisible(!caption.isEmpty());
}

// The order matters: the masked texts must be in the fields before UpdateReversalPotentials, which
// reads them back from there. Text typed but not stored is replaced by the model's values.
void TSetIonsFrm::FormShow() {
    IonFieldTexts texts = ConcentrationTexts(m_model, m_separator);
    // An ion the exercise fixes shows nothing of its value, nor of the potential it gives, nor
    // of a value computed from it (the internal Cl- a sweep sets from the K+ potential).
    const IonRows internalHidden = InternalsHidden(m_fixed);
    for (std::size_t row = 0; row < m_external.size(); ++row) {
        // Set in both directions, so an ion that a later exercise no longer fixes can be edited
        // again.
        m_external[row]->setReadOnly(m_fixed[row]);
        if (m_fixed[row])
            texts.External[row] = "hidden";
        // A fixed row already says "hidden" in its external field, so its internal one is left
        // blank. A row hidden only because its value is derived says "hidden" here: with K fixed
        // and Cl free but its internal value masked, K shows "hidden" and a blank, Cl its external
        // value and "hidden".
        if (internalHidden[row] && m_internal[row] != nullptr)
            texts.Internal[row] = m_fixed[row] ? "" : "hidden";
    }
    showTexts(texts);
    UpdateReversalPotentials();
}

void TSetIonsFrm::UpdateReversalPotentials() {
    IonFieldTexts texts = fieldTexts();
    // The qualifier is needed: inside the class the plain name finds this member, not the free
    // function. m_fixed tells that function which rows hold a mask instead of a number.
    talvane::UpdateReversalPotentials(m_model, texts, m_separator, m_fixed);
    showTexts(texts);
}

void TSetIonsFrm::bOKClick() {
    // A returned fault means failure. The texts are read from the fields now, so a typed value
    // counts without Enter.
    if (auto fault = StoreExternalConcentrations(m_model, fieldTexts(), m_separator, m_fixed)) {
        m_prompter.Warn(fault->Message);
        QLineEdit* field = m_external[static_cast<std::size_t>(fault->Row)];
        field->setFocus();
        // Selected so that typing replaces the rejected entry.
        field->selectAll();
        return;
    }
    accept();
}

// The model changes here, before OK, and Cancel does not put the earlier values back into it. Rows
// in m_fixed are passed on so that they keep theirs.
void TSetIonsFrm::bDefaultClick() {
    CopyNormalComposition(m_model, m_defaults, m_fixed);
    FormShow();
}

void TSetIonsFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimized window is restored;
    // refilling then would wipe out what the user has typed.
    if (!event->spontaneous()) {
        FormShow();
    }
}

// Sees events of the fields before they do. The type test must come first, as it makes the cast to
// QKeyEvent valid. Enter is consumed by returning true, in read-only fields without recomputing;
// other events go on to QDialog.
bool TSetIonsFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        EntryKeyCode(static_cast<QKeyEvent*>(event)) == kEnterKey) {
        // Enter recomputes in an external field and never closes the dialog from a field.
        if (std::find(m_external.begin(), m_external.end(), watched) != m_external.end()) {
            UpdateReversalPotentials();
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace talvane
