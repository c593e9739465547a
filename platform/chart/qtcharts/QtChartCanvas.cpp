// The chart module: the chart control drawn with Qt Charts. It is its own shared library, loaded
// when the first chart is drawn (chart::ChartModule), so the station does not map Qt Charts and
// its OpenGL libraries at every start. It links Qt alone: none of the station's libraries, whose
// singletons it would otherwise duplicate.

#include "platform/chart/ChartCanvas.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QColor>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {

// Qt Charts merges equal categories into one; a zero-width space makes each distinct without
// changing what is read.
const QChar Distinct(0x200B);
// Above this many bars the axis names every second, third, ... one.
constexpr qsizetype MostAxisLabels = 12;

class QtChartCanvas final : public chart::ChartCanvas
{
public:
    // One chart holds both a bar series and a pie series for the canvas's whole life, and
    // visibility decides which one is shown. The axes are attached to the bars only.
    explicit QtChartCanvas(QWidget *parent)
        : ChartCanvas(parent)
    {
        auto *chart = new QChart;
        chart->setObjectName(QStringLiteral("GChartChart"));
        m_bars = new QBarSeries(chart);
        m_bars->setObjectName(QStringLiteral("Series1"));
        m_bars->setName(QStringLiteral("Bar"));
        m_bars->setLabelsVisible(true);
        m_bars->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
        m_pie = new QPieSeries(chart);
        m_pie->setObjectName(QStringLiteral("Series2"));
        m_pie->setName(QStringLiteral("Pie"));
        chart->addSeries(m_bars);
        chart->addSeries(m_pie);
        m_axisX = new QBarCategoryAxis(chart);
        // Long category names are drawn whole rather than elided.
        m_axisX->setTruncateLabels(false);
        m_axisY = new QValueAxis(chart);
        chart->addAxis(m_axisX, Qt::AlignBottom);
        chart->addAxis(m_axisY, Qt::AlignLeft);
        m_bars->attachAxis(m_axisX);
        m_bars->attachAxis(m_axisY);
        // The view is a child of this widget, and the zero-margin layout makes it fill the widget.
        m_view = new QChartView(chart, this);
        m_view->setRenderHint(QPainter::Antialiasing);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        // A new canvas starts with nothing shown.
        clear();
    }

    void clear() override
    {
        // The series and the X categories are emptied and everything is hidden; the Y range stays
        // as it is until the next showBars.
        m_bars->clear();
        m_pie->clear();
        m_axisX->clear();
        m_bars->setVisible(false);
        m_pie->setVisible(false);
        m_axisX->setVisible(false);
        m_axisY->setVisible(false);
        m_view->chart()->legend()->hide();
        m_view->viewport()->update();
    }

    void showBars(const QString &seriesName, const QStringList &categories,
        const QList<double> &values, const QColor &colour, double low, double high) override
    {
        // Clearing first removes any earlier bar set or pie, so there is only ever one bar set.
        clear();
        auto *set = new QBarSet(seriesName);
        set->setColor(colour);
        QStringList distinct;
        // step is the number of values divided by 12, rounded up, and at least 1. For 30 values,
        // step is 3, so positions 0, 3, 6 and so on are named, which gives 10 labels. With 12 or
        // fewer values every bar is named.
        const qsizetype step = std::max<qsizetype>(
            1, (values.size() + MostAxisLabels - 1) / MostAxisLabels);
        m_categories.clear();
        for (qsizetype i = 0; i < values.size(); ++i) {
            *set << values.at(i);
            // The category is stored as given, or empty when categories is shorter than values, so
            // labels() returns what the caller passed.
            m_categories << categories.value(i);
            QString category = i % step == 0 ? categories.value(i) : QString();
            // Skipped or empty names get zero-width spaces until they are unique. The first blank
            // gets one, the next gets two, and a repeated "A" becomes "A" followed by one
            // zero-width space.
            while (category.isEmpty() || distinct.contains(category))
                category += Distinct;
            distinct << category;
        }
        m_bars->append(set);
        m_axisX->append(distinct);
        // The axis range is set exactly from the caller's low and high; it is not fitted to the
        // values.
        m_axisY->setRange(low, high);
        m_axisX->setVisible(true);
        m_axisY->setVisible(true);
        m_bars->setVisible(true);
        m_view->viewport()->update();
    }

    void showPie(const QStringList &labels, const QList<double> &values) override
    {
        clear();
        for (qsizetype i = 0; i < values.size(); ++i)
            m_pie->append(labels.value(i), values.at(i))->setLabelVisible(true);
        m_pie->setVisible(true);
        m_view->chart()->legend()->setAlignment(Qt::AlignRight);
        m_view->chart()->legend()->show();
        m_view->viewport()->update();
    }

    QStringList labels() const override
    {
        QStringList out;
        if (barsShown()) {
            // This returns the stored categories, not the padded axis ones, so callers see neither
            // skipped names nor zero-width spaces.
            out = m_categories;
        } else if (pieShown()) {
            for (QPieSlice *slice : m_pie->slices())
                out << slice->label();
        }
        return out;
    }

    QStringList axisLabels() const override
    {
        QStringList out;
        if (barsShown())
            for (QString category : m_axisX->categories())
                if (!category.remove(Distinct).isEmpty())
                    out << category;
        return out;
    }

    QList<double> values() const override
    {
        QList<double> out;
        if (barsShown()) {
            for (QBarSet *set : m_bars->barSets())
                for (int i = 0; i < set->count(); ++i)
                    out << set->at(i);
        } else if (pieShown()) {
            for (QPieSlice *slice : m_pie->slices())
                out << slice->value();
        }
        return out;
    }

    // A series counts as shown only when it is visible and holds data, so both checks are false
    // after clear().
    bool barsShown() const override { return m_bars->isVisible() && !m_bars->barSets().isEmpty(); }

    bool pieShown() const override { return m_pie->isVisible() && m_pie->count() > 0; }

    // Draws the view onto the painter's device, scaled to fit with its proportions kept.
    void renderTo(QPainter *painter) override { m_view->render(painter); }

private:
    QChartView *m_view = nullptr;
    QBarSeries *m_bars = nullptr;
    QPieSeries *m_pie = nullptr;
    QBarCategoryAxis *m_axisX = nullptr;
    QValueAxis *m_axisY = nullptr;
    QStringList m_categories; // of the bars shown, as given
};

} // namespace

// The exported C entry point whose name ChartModule resolves; the new canvas belongs to `parent`.
extern "C" Q_DECL_EXPORT chart::ChartCanvas *vorlane_chart_create(QWidget *parent)
{
    return new QtChartCanvas(parent);
}
