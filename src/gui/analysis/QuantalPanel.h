#pragma once

#include <utility>
#include <vector>

#include <QGroupBox>

#include "core/analysis/MeasurementSession.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace talvane {

class TValidatedEdit;

// "Quantal analysis": the failure threshold, the non-linear summation correction with its
// driving force, the histogram's bins, and the three estimates of m with what they assume.
class QuantalPanel : public QGroupBox {
    Q_OBJECT

  public:
    QuantalPanel(char decimalSeparator, QWidget* parent = nullptr);
    ~QuantalPanel() override;

    // The user's choices: a threshold or driving force typed (else automatic), the
    // correction, the bins.
    void applyTo(SessionOptions& options) const;
    // Shows what the analysis found; the model's expectation only with `modelValues`.
    void showSummary(const SessionSummary& summary, bool modelValues);
    // "Caption\tvalue" lines of the fields and the statistics shown.
    QStringList copyLines() const;

  signals:
    // The user changed a choice.
    void changed();

  private:
    void thresholdEdited();
    void drivingForceEdited();

    char m_separator;
    bool m_thresholdSetByUser = false;
    bool m_drivingForceSetByUser = false;
    bool m_modelValues = false;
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
