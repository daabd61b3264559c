#pragma once

#include <utility>
#include <vector>

#include <QGroupBox>

#include "core/analysis/MeasurementSession.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace talvane {

class TValidatedEdit;

// "Quantal analysis": the group of records of the same conditions analysed, the failure
// threshold, the non-linear summation correction with its driving force, the histogram's
// bins, and the three estimates of m with their standard errors, what they assume and where
// they do not apply.
class QuantalPanel : public QGroupBox {
    Q_OBJECT

  public:
    QuantalPanel(char decimalSeparator, QWidget* parent = nullptr);
    ~QuantalPanel() override;

    // The user's choices: a threshold or driving force typed (else automatic), the
    // correction, the bins.
    void applyTo(SessionOptions& options) const;
    // The groups the student may choose from, `selected` shown as chosen.
    void showGroups(const std::vector<SessionGroup>& groups, size_t selected);
    // Shows what the analysis found; the model's expectation only with `modelValues`.
    void showSummary(const SessionSummary& summary, bool modelValues);
    // "Caption\tvalue" lines of the fields and the statistics shown.
    QStringList copyLines() const;

  signals:
    // The user changed a choice.
    void changed();
    // The user chose the group at `index` of the groups shown.
    void groupChosen(int index);

  private:
    void thresholdEdited();
    void drivingForceEdited();

    char m_separator;
    bool m_thresholdSetByUser = false;
    bool m_drivingForceSetByUser = false;
    bool m_modelValues = false;
    QComboBox* m_cbGroup = nullptr;
    QLabel* m_lbWarnings = nullptr;
    TValidatedEdit* m_edThreshold = nullptr;
    QPushButton* m_bDefaultThreshold = nullptr;
    QCheckBox* m_ckNonLinear = nullptr;
    TValidatedEdit* m_edDrivingForce = nullptr;
    QPushButton* m_bDefaultDrivingForce = nullptr;
    QSpinBox* m_sbBins = nullptr;
    QLabel* m_lbExpectedCaption = nullptr;
    QLabel* m_lbExpectedM = nullptr;
    QLabel* m_lbNotes = nullptr;
    // The statistics' captions and the labels showing them, in the order shown.
    std::vector<std::pair<QString, QLabel*>> m_statistics;
};

}  // namespace talvane
