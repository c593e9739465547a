#pragma once
// TFGrafik ("Grafik"), the chart of a report's result: an X and a Y field, the rows themselves
// ("DETAY") or the Y values summed per X value ("ÖZET"); a date-time X field gives bars over
// time, any other X field a pie. The chart prints in landscape.

#include "forms/SIMPLE.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Ui {
class TFGrafik;
}
namespace chart {
class ChartCanvas;
}
namespace db {
class DataSet;
class DataSource;
class Query;
} // namespace db

class TFGrafik : public TFSimple
{
    Q_OBJECT
public:
    // `workQuery` is the report's result (the module's work query); the summary is read from its
    // command text.
    explicit TFGrafik(db::DataSet *workQuery, QWidget *parent = nullptr);
    ~TFGrafik() override;

    // Numeric fields are the Y candidates; every other field is an X candidate.
    static bool IsNumericField(int fieldType);
    // The summary's statement: the rows summed per X value.
    static QString SummarySql(const QString &commandText, const QString &x, const QString &y);

    // A PDF file the chart prints into instead of the system's default printer (tests).
    static QString &PrintFile();

    // The axis row: "X Ekseni" cbXFields, "Y Ekseni" cbYFields and the pages "DETAY" and
    // "ÖZET" (tcDetayOzet), drawn on Panel3; callers reach them as ui->name
    // (reporting/GrafikUi.h gives the type).
    std::unique_ptr<Ui::TFGrafik> ui;
    QPushButton *Report = nullptr; // "&Yazdır", beside the base's buttons
    // The chart itself, from the chart module (loaded when the first chart window is made).
    chart::ChartCanvas *GChart = nullptr;
    db::DataSource *dsGrafik = nullptr;
    db::Query *qOzet = nullptr;

    // What the chart shows now: the labels and values of the series that is on.
    QStringList labels() const;
    QList<double> values() const;
    bool barsShown() const;
    bool pieShown() const;

public slots:
    void FormShow() override;
    void GrafikCiz();
    void tcDetayOzetChange(int index);
    void ReportClick();

private:
    void createChart();
    void connectSignals();
    db::DataSet *data() const;
    QPointer<db::DataSet> m_workQuery;
    bool m_filling = false;
};
