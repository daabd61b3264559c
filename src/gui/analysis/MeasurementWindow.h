#pragma once

#include <string>

#include <QString>
#include <QWidget>

#include "core/analysis/MeasurementSession.h"

class QCheckBox;
class QLayout;
class QPushButton;
class QSpinBox;
class QTableView;

namespace talvane {

class ChartWidget;
class Experiment;
class HistogramChart;
class MeasurementTableModel;
class PlotPanel;
class QuantalPanel;
class TValidatedEdit;

// "Measurements": a window beside the main one that measures each record of a range in
// absolute mV (resting potential, noise, peak, amplitude, time to peak, half-decay time, the
// fitted end-plate potential and the miniatures) with the conditions it was taken under,
// analyses the nerve-stimulated ones for their quantal content, and plots any measurement
// against any condition. Its decisions are a MeasurementSession's; it reads records into
// scratch copies and never changes the experiment.
class MeasurementWindow : public QWidget {
    Q_OBJECT

  public:
    MeasurementWindow(Experiment& experiment, QWidget* parent = nullptr);
    ~MeasurementWindow() override;

    // Reads the records again: after a sweep was stored, a file loaded or a new experiment
    // begun. A range that reached the last record grows with new records; a range beyond the
    // records is cut back to them.
    void refresh();

    // The table and the statistics as tab-separated text, as shown (the locale's decimal
    // separator): what "Copy" puts on the clipboard.
    QString copyText() const;
    // The measurement table, an empty line and the statistics with the histogram: what
    // "Save as CSV..." writes.
    std::string csvText() const;
    // Writes csvText() to `path`, replacing the file only when all of it was written. False
    // when it could not be written; the user has then been told.
    bool saveCsv(const QString& path);
    // Writes the plot or the histogram to `path` as PNG or SVG (by the extension, PNG for any
    // other) at the size it has on the screen, at least 640 x 480 pixels. False when it could
    // not be written; the user has then been told.
    bool exportPlot(const QString& path);
    bool exportHistogram(const QString& path);

    const MeasurementSession& session() const { return m_session; }
    const MeasurementTableModel& tableModel() const { return *m_model; }
    PlotPanel* plotPanel() const { return m_plotPanel; }
    bool showsModelValues() const { return m_showModelValues; }

  public slots:
    // "Copy": copyText() to the clipboard.
    void copyToClipboard();
    // "Save as CSV...": asks for a file, then saveCsv().
    void saveCsvAs();
    // "Export Plot..." and "Export Histogram...": ask for a PNG or SVG file, then export.
    void exportPlotAs();
    void exportHistogramAs();
    // View > "Show Model Values".
    void setShowModelValues(bool show);

  private:
    QLayout* buildRangeRow(char separator);
    void buildTable();
    QWidget* buildHistogramGroup(char separator);
    // Reads the records of the range into the session.
    void readRecords();
    void applyOptions();
    void showResults();
    void peakWindowEdited();
    bool exportChart(const ChartWidget& chart, const QString& path, const QString& title);
    QString askPicturePath(const QString& caption, const QString& objectName);

    Experiment& m_experiment;
    MeasurementSession m_session;
    MeasurementTableModel* m_model = nullptr;
    int m_lastNumRecords = 0;
    bool m_showModelValues = false;

    QSpinBox* m_sbFrom = nullptr;
    QSpinBox* m_sbTo = nullptr;
    TValidatedEdit* m_edPeakWindow = nullptr;
    QCheckBox* m_ckNerveOnly = nullptr;
    QTableView* m_twMeasurements = nullptr;
    QuantalPanel* m_quantal = nullptr;
    HistogramChart* m_histogramChart = nullptr;
    QPushButton* m_bExportHistogram = nullptr;
    PlotPanel* m_plotPanel = nullptr;
    QPushButton* m_bCopy = nullptr;
    QPushButton* m_bSaveCsv = nullptr;
    QPushButton* m_bClose = nullptr;
};

}  // namespace talvane
