/*
 * Builds and runs a dialog that edits one concentration of a model, chosen by the DrugInfo passed
 * in. EditDrug fills the controls with prepare, runs the dialog modally and calls apply only after
 * acceptance, so a cancelled dialog leaves the model as it was. The OK button and Enter in the
 * field both end in accept(). No model or drug is kept between calls; only the exercise caption
 * stays until setExercise changes it.
 */
#include "gui/model/TSetDrugFrm.h"

#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/controls/EntryFields.h"

namespace talvane {

TSetDrugFrm::TSetDrugFrm(QWidget* parent) : QDialog(parent) {
    setObjectName("SetDrugFrm");
    setWindowTitle("Set Concentration");

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName("GroupBox1");

    lbDrug = new QLabel("lbDrug", GroupBox1);
    lbDrug->setObjectName("lbDrug");
    QFont drugFont("Arial");
    drugFont.setPixelSize(19);
    drugFont.setBold(true);
    lbDrug->setFont(drugFont);
    // Room for the longest name, "3,4-diaminopyridine", whichever drug is shown first.
    lbDrug->setMinimumWidth(QFontMetrics(drugFont).horizontalAdvance("3,4-diaminopyridine") + 4);

    Concentration = new QLabel("Concentration", GroupBox1);
    Concentration->setObjectName("Concentration");

    edConc = new TValidatedEdit(GroupBox1);
    edConc->setObjectName("edConc");
    SetUpDrugConcentration(edConc->model());
    edConc->SetValue(0);
    edConc->setMinimumWidth(edConc->fontMetrics().horizontalAdvance(" 2.55E-007 M") + 12);
    Concentration->setBuddy(edConc);

    auto* entryRow = new QHBoxLayout;
    entryRow->addWidget(Concentration);
    entryRow->addWidget(edConc, 1);
    lbExercise = new QLabel(GroupBox1);
    lbExercise->setObjectName("lbExercise");
    lbExercise->hide();

    auto* groupLayout = new QVBoxLayout(GroupBox1);
    groupLayout->addWidget(lbExercise);
    groupLayout->addWidget(lbDrug);
    groupLayout->addLayout(entryRow);

    bOK = new QPushButton("OK", this);
    bOK->setObjectName("bOK");
    bOK->setDefault(true);
    bCancel = new QPushButton("Cancel", this);
    bCancel->setObjectName("bCancel");
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    // Enter shows the value as it is read, then applies it, as OK does.
    edConc->OnKeyPress = [this](int& key) {
        if (key == kEnterKey) {
            // The zero timer puts accept() off until the current key event has been handled, so
            // the field can deal with Enter first. With `this` as context the call is dropped if
            // the dialog is destroyed, and isVisible() skips it if the dialog has closed
            // meanwhile.
            QTimer::singleShot(0, this, [this] {
                if (isVisible())
                    accept();
            });
        }
    };
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(bOK);
    buttonRow->addWidget(bCancel);

    auto* formLayout = new QVBoxLayout(this);
    formLayout->addWidget(GroupBox1);
    formLayout->addLayout(buttonRow);
    // The dialog follows its size hint, so it grows or shrinks when lbExercise is shown or hidden.
    formLayout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(edConc, bOK);
    setTabOrder(bOK, bCancel);
}

void TSetDrugFrm::prepare(const TModel& model, const DrugInfo& drug) {
    // Built from pointer and length, so the label needs no terminating null.
    lbDrug->setText(QString::fromUtf8(drug.DialogLabel.data(),
                                      static_cast<qsizetype>(drug.DialogLabel.size())));
    // Conc is a pointer to a member of TModel: the drug selects which concentration is read here
    // and written in apply.
    edConc->SetValue(model.*drug.Conc);
    // Typing replaces the shown concentration.
    edConc->selectAll();
    edConc->setFocus();
}

void TSetDrugFrm::apply(TModel& model, const DrugInfo& drug) {
    model.*drug.Conc = edConc->Value();
}

// "Exercise: Drug X" becomes two lines, the second being "your concentration adds to it:". An
// empty caption gets no second line and hides the label.
void TSetDrugFrm::setExercise(const QString& caption) {
    lbExercise->setText(
        caption.isEmpty() ? caption : caption + QStringLiteral("\nyour concentration adds to it:"));
    lbExercise->setVisible(!caption.isEmpty());
}

bool TSetDrugFrm::EditDrug(TModel& model, const DrugInfo& drug) {
    prepare(model, drug);
    if (exec() != QDialog::Accepted) {
        return false;
    }
    apply(model, drug);
    return true;
}

}  // namespace talvane
