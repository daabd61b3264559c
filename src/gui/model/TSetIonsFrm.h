#pragma once

#include <QDialog>
#include <array>

#include "core/app/Prompter.h"
#include "core/model/IonFieldText.h"
#include "core/model/Model.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace talvane {

// "Set Ion Concentrations": the external Na+, K+, Cl-, Ca2+ and Mg2+ concentrations of the
// bath (mM), with the internal Na+, K+ and Cl- concentrations and their reversal potentials
// shown beside them. Enter in an external field recomputes the potentials; "OK" stores the
// five external concentrations in the model when all of them are usable; "Reset to Normal "
// restores the normal composition at once.
class TSetIonsFrm : public QDialog {
    Q_OBJECT

  public:
    // `model` is what the dialog edits: the caller's copy of the experiment's model, whose ions
    // the caller hands on when the dialog closes (Experiment::SetIons). It and `defaults` (the
    // normal composition) must outlive the dialog.
    TSetIonsFrm(TModel& model, const TModel& defaults, Prompter& prompter,
                QWidget* parent = nullptr);

    // The coded exercise open (`caption` "Exercise: Solution B", empty for none) and the ions it
    // fixes: their fields show "hidden" and cannot be changed; OK and "Reset to Normal " leave
    // them alone. Applies from the next FormShow.
    void setExercise(const IonRows& fixed, const QString& caption);

    // Fills the fields from the model; runs each time the dialog is shown.
    void FormShow();
    // Recomputes the potentials from the fields' texts (sets the model's Temperature to 20
    // and its RTF, nothing else) and rewrites the external fields in the standard form.
    void UpdateReversalPotentials();
    // Stores the five external concentrations and closes with OK; with an unusable one, warns,
    // puts the focus on its field and stays open with nothing stored.
    void bOKClick();
    // Copies the normal composition into the model and shows it; the dialog stays open.
    void bDefaultClick();

    // Controls, by their names; the dialog owns them.
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* edNaCout = nullptr;
    QLineEdit* edNaCin = nullptr;
    QLineEdit* EdNaVRev = nullptr;
    QLineEdit* edKCout = nullptr;
    QLineEdit* EdKCin = nullptr;
    QLineEdit* EdKVRev = nullptr;
    QLineEdit* EdClCOut = nullptr;
    QLineEdit* EdClCin = nullptr;
    QLineEdit* EdClVRev = nullptr;
    QLineEdit* edCaCout = nullptr;
    QLineEdit* EdMgCout = nullptr;
    QPushButton* bDefault = nullptr;
    QLabel* lbExercise = nullptr;  // the exercise's labels, shown while one is open
    QPushButton* bOK = nullptr;
    QPushButton* bCancel = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    IonFieldTexts fieldTexts() const;
    void showTexts(const IonFieldTexts& texts);

    TModel& m_model;
    const TModel& m_defaults;
    Prompter& m_prompter;
    char m_separator;
    // Per row of Ions(): the external field, and for Na, K and Cl the internal and V.Rev ones.
    std::array<QLineEdit*, 5> m_external{};
    std::array<QLineEdit*, 5> m_internal{};
    std::array<QLineEdit*, 5> m_reversal{};
    IonRows m_fixed{};  // rows an open exercise fixes
};

}  // namespace talvane
