#pragma once

#include <vector>

#include <QImage>
#include <QString>
#include <QWidget>

#include "core/analysis/MeasurementSession.h"
#include "core/analysis/QuantalAnalysis.h"

class QPainter;

namespace talvane {

// A chart drawn with QPainter: drawn into a backing image when its data or size change,
// copied to the screen when painted, and drawn anew at any size on any device for export.
class ChartWidget : public QWidget {
    Q_OBJECT

  public:
    explicit ChartWidget(char decimalSeparator, QWidget* parent = nullptr);

    // Draws the whole chart on white in (0, 0, size).
    virtual void render(QPainter& painter, QSize size) const = 0;

    QSize minimumSizeHint() const override { return QSize(260, 180); }
    QSize sizeHint() const override { return QSize(360, 260); }

  protected:
    // The data changed: the chart is drawn again before it is next shown.
    void invalidate();
    void paintEvent(QPaintEvent* event) override;
    char separator() const { return m_separator; }

  private:
    QImage m_image;
    bool m_stale = true;
    char m_separator;
};

// The amplitude histogram of a quantal analysis: one bar per bin, the count of records on
// the vertical axis, and the counts a Poisson release predicts as points joined by a line.
class HistogramChart : public ChartWidget {
    Q_OBJECT

  public:
    explicit HistogramChart(char decimalSeparator, QWidget* parent = nullptr);

    // `prediction`: one count per bin, or empty; `predictionLabel` names it in the legend.
    void setHistogram(const Histogram& histogram, std::vector<double> prediction = {},
                      const QString& predictionLabel = QString());
    const Histogram& histogram() const { return m_histogram; }
    const std::vector<double>& prediction() const { return m_prediction; }
    const QString& predictionLabel() const { return m_predictionLabel; }
    void render(QPainter& painter, QSize size) const override;

  private:
    Histogram m_histogram;
    std::vector<double> m_prediction;
    QString m_predictionLabel;
};

// One measured quantity of the records against one of their conditions, as points, with the
// lines of what theory expects or a fit gives (Nernst, Goldman-Hodgkin-Katz, Hill).
class MeasurementPlot : public ChartWidget {
    Q_OBJECT

  public:
    explicit MeasurementPlot(char decimalSeparator, QWidget* parent = nullptr);

    // Points and lines in the plot's units: with LogX, X is log10 of the condition.
    void setData(const PlotData& data);
    const PlotData& data() const { return m_data; }
    void render(QPainter& painter, QSize size) const override;

    QSize sizeHint() const override { return QSize(420, 300); }

  private:
    PlotData m_data;
};

// The two charts drawn on white in (0, 0, size) of any painter, without a widget (the lab
// report draws them so).
void DrawHistogramChart(QPainter& painter, QSize size, const Histogram& histogram,
                        const std::vector<double>& prediction, const QString& predictionLabel,
                        char decimalSeparator);
void DrawMeasurementPlot(QPainter& painter, QSize size, const PlotData& data,
                         char decimalSeparator);

}  // namespace talvane
