#pragma once

#include <vector>

#include <QImage>
#include <QString>
#include <QWidget>

#include "core/analysis/MeasurementTable.h"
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
// the vertical axis.
class HistogramChart : public ChartWidget {
    Q_OBJECT

  public:
    explicit HistogramChart(char decimalSeparator, QWidget* parent = nullptr);

    void setHistogram(const Histogram& histogram);
    const Histogram& histogram() const { return m_histogram; }
    void render(QPainter& painter, QSize size) const override;

  private:
    Histogram m_histogram;
};

// One measured quantity of the records against one of their conditions, as points, with a
// line of what theory expects (the K+ Nernst potential) when there is one.
class MeasurementPlot : public ChartWidget {
    Q_OBJECT

  public:
    explicit MeasurementPlot(char decimalSeparator, QWidget* parent = nullptr);

    // `points` and `line` in the plot's units: with `logX`, X is log10 of the condition.
    // An empty `lineLabel` draws no line.
    void setData(std::vector<PlotPoint> points, std::vector<PlotPoint> line,
                 const QString& lineLabel, const QString& xTitle, const QString& yTitle, bool logX);
    const std::vector<PlotPoint>& points() const { return m_points; }
    const std::vector<PlotPoint>& line() const { return m_line; }
    void render(QPainter& painter, QSize size) const override;

    QSize sizeHint() const override { return QSize(420, 300); }

  private:
    std::vector<PlotPoint> m_points;
    std::vector<PlotPoint> m_line;
    QString m_lineLabel;
    QString m_xTitle;
    QString m_yTitle;
    bool m_logX = false;
};

}  // namespace talvane
