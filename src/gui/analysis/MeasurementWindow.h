#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QString>
#include <QWidget>

#include "core/analysis/MeasurementTable.h"
#include "core/analysis/QuantalAnalysis.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace talvane {

class Experiment;
class HistogramChart;
class MeasurementPlot;
class TValidatedEdit;

// "Measurements": a window beside the main one that measures each record of a range (resting
// potential, noise, peak, amplitude, time to peak, half-decay time) with the conditions it was
// taken under, analyses the amplitudes of the nerve-stimulated ones for their quantal content
// and plots any measurement against any condition. It reads records into scratch copies and
// never changes the experiment.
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
    // The measurement table with its failure column, an empty line and the statistics with
    // the histogram: what "Save as CSV..." writes.
    std::string csvText() const;
    // Writes csvText() to `path`, replacing the file only when all of it was written. False
    // when it could not be written; the user has then been told.
    bool saveCsv(const QString& path);
    // Writes the plot to `path` as PNG or SVG (by the extension, PNG for any other) at the
    // size it has on the screen, at least 640 x 480 pixels. False when it could not be
    // written; the user has then been told.
    bool exportPlot(const QString& path);

    // What the window shows, for its callers and tests.
    const MeasurementTable& table() const { return m_table; }
    const QuantalRows& analysedRows() const { return m_rows; }
    const QuantalAnalysis& analysis() const { return m_analysis; }
    const std::optional<ExpectedRelease>& expectedRelease() const { return m_expected; }

  public slots:
    // "Copy": copyText() to the clipboard.
    void copyToClipboard();
    // "Save as CSV...": asks for a file, then saveCsv().
    void saveCsvAs();
    // "Export Plot...": asks for a PNG or SVG file, then exportPlot().
    void exportPlotAs();
    // "Measure": the mean miniature amplitude of the range's records taken without a
    // stimulus, with the failure threshold as the smallest event; it becomes the miniature
    // amplitude of the direct method when one is found.
    void measureMiniature();
    // "Default": the failure threshold follows 3 x the mean pre-stimulus noise SD again.
    void restoreDefaultThreshold();

  private:
    void buildControls();
    QLayout* buildRangeRow(char separator);
    void buildTable();
    QWidget* buildQuantalGroup(char separator);
    QWidget* buildHistogramGroup(char separator);
    QWidget* buildPlotGroup(char separator);
    void connectControls();
    // Reads and measures the records of the range.
    void readRecords();
    // The quantal analysis of the measured records, the table, statistics and histogram.
    void analyse();
    void fillTable();
    void showStatistics();
    void updatePlot();
    void updateLogOption();
    // Takes up the threshold or miniature field's text when it was edited.
    void thresholdEdited();
    void miniatureEdited();
    void peakWindowEdited();
    QString number(const char* format, double value) const;

    Experiment& m_experiment;
    MeasurementTable m_table;
    QuantalRows m_rows;
    QuantalAnalysis m_analysis;
    Histogram m_histogram;
    std::optional<ExpectedRelease> m_expected;
    QString m_expectedText;
    int m_lastNumRecords = 0;
    bool m_thresholdSetByUser = false;
    float m_threshold = 0;   // mV
    float m_miniature = 0;   // mV; 0: none
    float m_peakWindow = 0;  // ms; 0: to the end of the record

    QSpinBox* m_sbFrom = nullptr;
    QSpinBox* m_sbTo = nullptr;
    TValidatedEdit* m_edPeakWindow = nullptr;
    QCheckBox* m_ckNerveOnly = nullptr;
    QTableWidget* m_twMeasurements = nullptr;
    TValidatedEdit* m_edThreshold = nullptr;
    QPushButton* m_bDefaultThreshold = nullptr;
    TValidatedEdit* m_edMiniature = nullptr;
    QPushButton* m_bMeasure = nullptr;
    QLabel* m_lbMiniatureFound = nullptr;
    QSpinBox* m_sbBins = nullptr;
    QLabel* m_lbN = nullptr;
    QLabel* m_lbMean = nullptr;
    QLabel* m_lbSD = nullptr;
    QLabel* m_lbCV = nullptr;
    QLabel* m_lbFailures = nullptr;
    QLabel* m_lbFailuresM = nullptr;
    QLabel* m_lbCvM = nullptr;
    QLabel* m_lbDirectM = nullptr;
    QLabel* m_lbExpectedM = nullptr;
    HistogramChart* m_histogramChart = nullptr;
    QComboBox* m_cbPlotY = nullptr;
    QComboBox* m_cbPlotX = nullptr;
    QCheckBox* m_ckLogX = nullptr;
    QPushButton* m_bExportPlot = nullptr;
    MeasurementPlot* m_plot = nullptr;
    QPushButton* m_bCopy = nullptr;
    QPushButton* m_bSaveCsv = nullptr;
    QPushButton* m_bClose = nullptr;
    // The statistics' captions and the labels showing them, in the order shown.
    std::vector<std::pair<QString, QLabel*>> m_statistics;
};

}  // namespace talvane
