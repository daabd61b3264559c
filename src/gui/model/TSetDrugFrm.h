#pragma once

#include <QDialog>

#include "core/model/Drugs.h"
#include "core/model/Model.h"
#include "gui/controls/TValidatedEdit.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace talvane {

// "Set Concentration": one modal dialog shared by the six drug commands. It shows the drug's
// name and its bath concentration (M, 0 to 1 M) and lets the user type a new one.
class TSetDrugFrm : public QDialog {
    Q_OBJECT

  public:
    explicit TSetDrugFrm(QWidget* parent = nullptr);

    // A drug command: shows `drug`'s concentration from `model`, runs the dialog modally and,
    // when it closes with OK, stores the concentration in `model`. True when stored.
    bool EditDrug(TModel& model, const DrugInfo& drug);
    // The coded exercise open ("Exercise: Drug X", empty for none), shown above the drug: the
    // concentration set here adds to the exercise's hidden drugs.
    void setExercise(const QString& caption);

    // The work of EditDrug before and after the modal run.
    // Sets the label to the drug's name and edConc to its concentration in `model`.
    void prepare(const TModel& model, const DrugInfo& drug);
    // Stores edConc's value (what is typed counts without Enter; limited to 0..1 M).
    void apply(TModel& model, const DrugInfo& drug);

    // Controls, by their names; the dialog owns them.
    QGroupBox* GroupBox1 = nullptr;
    QLabel* lbDrug = nullptr;
    QLabel* lbExercise = nullptr;  // shown while an exercise is open
    QLabel* Concentration = nullptr;
    TValidatedEdit* edConc = nullptr;
    QPushButton* bOK = nullptr;
    QPushButton* bCancel = nullptr;
};

}  // namespace talvane
