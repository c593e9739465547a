#pragma once
// The chart control: bars over categories or a pie, drawn by the chart module
// (platform/chart/qtcharts), which is loaded on first use (chart::ChartModule). Only Qt types
// cross this face, so the station never links the chart library itself.

#include <QList>
#include <QStringList>
#include <QWidget>

class QColor;
class QPainter;

namespace chart {

class ChartCanvas : public QWidget
{
public:
    using QWidget::QWidget;
    ~ChartCanvas() override = default;

    // Shows nothing: no series, no axes, no legend.
    virtual void clear() = 0;
    // One bar per value over its category, value labels inside the bars' ends, the Y axis from
    // `low` to `high`. Equal categories keep a bar each.
    virtual void showBars(const QString &seriesName, const QStringList &categories,
        const QList<double> &values, const QColor &colour, double low, double high)
        = 0;
    // One slice per value with its label beside it, the legend on the right.
    virtual void showPie(const QStringList &labels, const QList<double> &values) = 0;

    // What the chart shows now: the categories or slice labels, and their values.
    virtual QStringList labels() const = 0;
    // The category labels the X axis writes: many bars name only every few of them, so that
    // no label runs into the next.
    virtual QStringList axisLabels() const = 0;
    virtual QList<double> values() const = 0;
    virtual bool barsShown() const = 0;
    virtual bool pieShown() const = 0;

    // Draws the chart over the whole of `painter`'s device, keeping its proportions (printing).
    virtual void renderTo(QPainter *painter) = 0;
};

// The module's one export, `extern "C"` under this name: a new canvas owned by `parent`.
using CreateCanvas = ChartCanvas *(*)(QWidget *parent);
inline constexpr char CreateCanvasSymbol[] = "vorlane_chart_create";

} // namespace chart
