#pragma once

#include <QGroupBox>
#include <QStringList>

#include "core/analysis/MeasurementSession.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace talvane {

class MeasurementPlot;
class TValidatedEdit;

// "Plot": any measurement against any condition. Against a drug's concentration a Hill fit
// (IC50 and Hill coefficient with their standard errors); resting potential against external
// K+ the Nernst line and a Goldman-Hodgkin-Katz line with an adjustable PNa/PK.
class PlotPanel : public QGroupBox {
    Q_OBJECT

  public:
    PlotPanel(char decimalSeparator, QWidget* parent = nullptr);
    ~PlotPanel() override;

    PlotRequest request() const;
    // Draws what the session gives for the present choice.
    void showPlot(const MeasurementSession& session);
    MeasurementPlot* plot() const { return m_plot; }
    // "Resting potential (mV) against K+ out (mM)".
    QString title() const;
    // The plot and its fit as the window's Copy gives them: "Plot\t<title>", then
    // "Fit\t<PlotFitText>" when there is a fit (or a reason for none).
    QStringList copyLines() const;
    // Chooses what is plotted (for the window's callers and tests).
    void choose(MeasuredQuantity y, ConditionQuantity x);

  signals:
    void changed();
    void exportRequested();

  private:
    void updateOptions();

    char m_separator;
    const std::vector<ConditionQuantity> m_conditions = PlotConditions();  // the X list
    QComboBox* m_cbPlotY = nullptr;
    QComboBox* m_cbPlotX = nullptr;
    QCheckBox* m_ckLogX = nullptr;
    QLabel* m_lbPermeability = nullptr;
    TValidatedEdit* m_edPermeability = nullptr;
    QPushButton* m_bExportPlot = nullptr;
    QLabel* m_lbFit = nullptr;
    MeasurementPlot* m_plot = nullptr;
};

}  // namespace talvane
