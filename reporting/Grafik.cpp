/*
 * Draws a report's result as a chart and prints it. The constructor builds the axis row on Panel3,
 * gets the canvas from the chart module and wires the buttons, combo boxes and page tabs. FormShow
 * fills the X list with non-numeric fields and the Y list with numeric ones, then draws. dsGrafik
 * points either at the work query (detail page) or at qOzet, which runs SummarySql over the work
 * query's command text (summary page). GrafikCiz reads whichever is current and sends bars or a
 * pie to the canvas, and PrintFile, shared by every window, sends printing into a PDF.
 */
#include "reporting/Grafik.h"

#include "core/Errors.h"
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/chart/ChartCanvas.h"
#include "platform/chart/ChartModule.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/SqlTokens.h"
#include "platform/sys/SystemLocale.h"

#include "ui_Grafik.h"

#include <QColor>
#include <QComboBox>
#include <QLayout>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTabBar>

#include <algorithm>
#include <stdexcept>

namespace {

const QColor BarColour(255, 128, 0); // the chart's $FF8000, blue-green-red

} // namespace

// The steps run in a set order. The axis row must exist before createChart adds the canvas to
// ui->area, and Report must exist before connectSignals connects it. The two tabs are added before
// any signal is connected, so the currentChanged that addTab emits for the first tab does not
// reach tcDetayOzetChange while dsGrafik is still null.
TFGrafik::TFGrafik(db::DataSet *workQuery, QWidget *parent)
    : TFSimple(parent)
    , ui(std::make_unique<Ui::TFGrafik>())
    , m_workQuery(workQuery)
{
    setObjectName(QStringLiteral("FGrafik"));
    setWindowTitle(QStringLiteral("Grafik"));
    ui->setupUi(Panel3);
    ui->tcDetayOzet->addTab(QStringLiteral("DETAY"));
    ui->tcDetayOzet->addTab(QString::fromUtf8("ÖZET"));
    createChart();

    BtnPost->setText(QString::fromUtf8("&Grafiği Hazırla"));
    BtnVazgec->setText(QStringLiteral("&Kapat"));
    Report = new QPushButton(QString::fromUtf8("&Yazdır"), Panel1);
    Report->setObjectName(QStringLiteral("Report"));
    Panel1->layout()->addWidget(Report);
    connectSignals();

    dsGrafik = new db::DataSource(this);
    dsGrafik->setObjectName(QStringLiteral("dsGrafik"));
    dsGrafik->setDataSet(workQuery);
    qOzet = new db::Query(this);
    qOzet->setReadOnlySql(true); // sums of a report's rows
    qOzet->setObjectName(QStringLiteral("qOzet"));
    if (FSDM)
        qOzet->setConnection(FSDM->DB);
    resize(900, 600);
    FormCreate();
}

// The canvas comes from the chart module, so it is placed in code under the axis row.
void TFGrafik::createChart()
{
    chart::ChartModule &module = chart::ChartModule::instance();
    GChart = module.create(Panel3);
    // A null canvas throws MissingService when there is no FSDM to show the module's error; with
    // FSDM the message and the module's error text are shown through it.
    if (!GChart) {
        const QString message = QString::fromUtf8("Grafik modülü yüklenemedi.");
        if (!FSDM)
            throw errors::MissingService((message + QLatin1Char(' ') + module.error()));
        FSDM->ShowErrorMsg(message, module.error());
    }
    GChart->setObjectName(QStringLiteral("GChart"));
    GChart->setMinimumSize(520, 320);
    // Stretch factor 1 gives the canvas the space the axis row leaves.
    ui->area->addWidget(GChart, 1);
}

void TFGrafik::connectSignals()
{
    // The post button draws here; it does not close the window.
    disconnect(BtnPost, &QPushButton::clicked, this, nullptr);
    // The disconnect just above removes every handler of this form already on clicked, so a click
    // runs only GrafikCiz.
    connect(BtnPost, &QPushButton::clicked, this, &TFGrafik::GrafikCiz);
    connect(Report, &QPushButton::clicked, this, &TFGrafik::ReportClick);
    // The summary groups by the chosen fields: a new X or Y builds it again.
    const auto axisChanged = [this] {
        // m_filling is set while FormShow refills the lists, so clear() and addItem() do not
        // rebuild the chart once per item; FormShow draws once at the end.
        if (m_filling)
            return;
        // On the summary page a new field changes the GROUP BY, so the query is rebuilt; on the
        // detail page a redraw is enough.
        if (ui->tcDetayOzet->currentIndex() == 1)
            tcDetayOzetChange(1);
        else
            GrafikCiz();
    };
    connect(ui->cbXFields, &QComboBox::currentIndexChanged, this, axisChanged);
    connect(ui->cbYFields, &QComboBox::currentIndexChanged, this, axisChanged);
    connect(ui->tcDetayOzet, &QTabBar::currentChanged, this, &TFGrafik::tcDetayOzetChange);
}

TFGrafik::~TFGrafik() = default;

QString &TFGrafik::PrintFile()
{
    // One file for all chart windows; while it is empty ReportClick prints to the printer QPrinter
    // picks.
    static QString file;
    return file;
}

bool TFGrafik::IsNumericField(int fieldType)
{
    // Only these six types count as numeric; date, text and boolean fields go to the X list.
    switch (fieldType) {
    case db::ftSmallint:
    case db::ftInteger:
    case db::ftWord:
    case db::ftFloat:
    case db::ftCurrency:
    case db::ftAutoInc:
        return true;
    default:
        return false;
    }
}

QString TFGrafik::SummarySql(const QString &commandText, const QString &x, const QString &y)
{
    // The report's own order orders nothing the sums show; an order that chooses the rows
    // (TOP) stays with them.
    const QString inner = db::splitTrailingOrderBy(commandText).body;
    // With x = OTEL and y = TUTAR the result is "SELECT OTEL,SUM(TUTAR) AS TUTAR FROM (<body>) AS
    // TBL1 GROUP BY OTEL"; the names go in unquoted, as the combo boxes list them.
    return QStringLiteral("SELECT ") + x + QStringLiteral(",SUM(") + y + QStringLiteral(") AS ") + y
        + QStringLiteral(" FROM (") + inner + QStringLiteral(") AS TBL1 GROUP BY ") + x;
}

db::DataSet *TFGrafik::data() const
{
    // Whatever dsGrafik points at now: the work query or qOzet, as tcDetayOzetChange chose.
    return dsGrafik->dataSet();
}

void TFGrafik::FormShow()
{
    TFSimple::FormShow();
    m_filling = true;
    ui->cbXFields->clear();
    ui->cbYFields->clear();
    // Each field goes to exactly one list; a result with no numeric field leaves cbYFields empty,
    // and GrafikCiz then draws nothing.
    if (db::DataSet *set = data())
        for (db::Field *field : set->fields())
            (IsNumericField(field->dataType()) ? ui->cbYFields : ui->cbXFields)
                ->addItem(field->fieldName());
    // Index -1 on an empty list makes currentText empty, which GrafikCiz and tcDetayOzetChange
    // treat as no field chosen.
    ui->cbXFields->setCurrentIndex(ui->cbXFields->count() > 0 ? 0 : -1);
    ui->cbYFields->setCurrentIndex(ui->cbYFields->count() > 0 ? 0 : -1);
    m_filling = false;
    showMaximized();
    GrafikCiz();
}

void TFGrafik::GrafikCiz()
{
    // The canvas is cleared first, so a closed data set or a field that is not found leaves an
    // empty chart rather than the previous one.
    GChart->clear();

    db::DataSet *set = data();
    const QString x = ui->cbXFields->currentText();
    const QString y = ui->cbYFields->currentText();
    db::Field *xField = set && set->active() ? set->findField(x) : nullptr;
    db::Field *yField = set && set->active() ? set->findField(y) : nullptr;
    if (!xField || !yField)
        return;

    struct Point
    {
        QVariant x;
        QString label;
        double value;
    };
    QList<Point> points;
    const bool dates = xField->dataType() == db::ftDateTime || xField->dataType() == db::ftDate;
    // Month names in the desk's language ("05 Mayıs"), not the C locale's.
    const QLocale dayLocale = sys::systemLocale();
    // The scan moves the data set's cursor; the bookmark puts it back on the row the grid showed,
    // if that row is still valid.
    const db::Bookmark mark = set->bookmark();
    for (set->first(); !set->eof(); set->next()) {
        const QVariant xv = xField->value();
        const QString label
            = dates ? dayLocale.toString(xv.toDateTime(), QStringLiteral("dd MMM"))
                    : xField->asString();
        // Y is read as a floating value whatever its numeric type.
        points << Point { xv, label, yField->asFloat() };
    }
    if (set->bookmarkValid(mark))
        set->gotoBookmark(mark);

    QStringList labels;
    QList<double> values;
    if (dates) {
        // X values in ascending order; the Y values keep the order of their rows.
        std::stable_sort(points.begin(), points.end(),
            [](const Point &a, const Point &b) { return a.x.toDateTime() < b.x.toDateTime(); });
        // Both bounds start at 0, so the axis always includes zero. Example: values 10 and 20 give
        // a range 0 to 21 (20 × 1.05); all values zero give 0 to 1, so the range is never empty.
        double low = 0, high = 0;
        for (const Point &p : points) {
            labels << p.label;
            values << p.value;
            low = std::min(low, p.value);
            high = std::max(high, p.value);
        }
        GChart->showBars(y, labels, values, BarColour, low, high > low ? high * 1.05 : low + 1);
    } else {
        // Slices go from smallest to largest; the stable sort keeps equal values in row order.
        std::stable_sort(points.begin(), points.end(),
            [](const Point &a, const Point &b) { return a.value < b.value; });
        // Only positive values count toward the total, matching the slices drawn below.
        double total = 0;
        for (const Point &p : points)
            total += std::max(p.value, 0.0);
        for (const Point &p : points) {
            if (p.value <= 0)
                continue; // a pie has no room for a slice without a size
            // Example: rows A = 30 and B = 10 give total 40 and, after the sort, labels "B 25.0%"
            // then "A 75.0%".
            labels << QStringLiteral("%1 %2%").arg(p.label).arg(p.value / total * 100, 0, 'f', 1);
            values << p.value;
        }
        GChart->showPie(labels, values);
    }
}

void TFGrafik::tcDetayOzetChange(int index)
{
    if (index == 0) {
        // Page 0 goes back to the report's rows; qOzet keeps its last statement until the summary
        // is asked for again.
        dsGrafik->setDataSet(m_workQuery);
    } else if (m_workQuery) {
        const QString x = ui->cbXFields->currentText();
        const QString y = ui->cbYFields->currentText();
        // With either field unchosen the data set is left as it is and the chart is redrawn from
        // it.
        if (!x.isEmpty() && !y.isEmpty()) {
            // The query is closed before its text changes, so each open runs the current
            // statement.
            qOzet->close();
            qOzet->setSql(SummarySql(m_workQuery->commandText(), x, y));
            dsGrafik->setDataSet(qOzet);
            try {
                qOzet->open();
            } catch (...) {
                dsGrafik->setDataSet(m_workQuery);
                const QSignalBlocker block(ui->tcDetayOzet);
                ui->tcDetayOzet->setCurrentIndex(0);
                throw;
            }
        }
    }
    GrafikCiz();
}

void TFGrafik::ReportClick()
{
    // Printing asks first; declining leaves before any printer is set up.
    if (!FSDM->ConfirmMsg(QString::fromUtf8("Grafik Yazdırılacaktır. Emin misiniz ?")))
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    // A non-empty PrintFile turns the job into a PDF at that path instead of a printer.
    if (!PrintFile().isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(PrintFile());
    }
    // With neither a file nor a printer name there is nowhere to print, so ShowErrorAndAbort is
    // called.
    if (printer.outputFileName().isEmpty() && printer.printerName().isEmpty())
        FSDM->ShowErrorAndAbort(QString::fromUtf8("Grafiği yazdıracak bir yazıcı tanımlı değil."));
    QPainter painter;
    if (!painter.begin(&printer))
        FSDM->ShowErrorAndAbort(QString::fromUtf8("Yazıcı açılamadı: ") + printer.printerName());
    // The canvas paints itself onto the page through the painter; end() finishes the job.
    GChart->renderTo(&painter);
    painter.end();
}

QStringList TFGrafik::labels() const
{
    // These four read straight from the canvas, so they reflect the last GrafikCiz, including an
    // empty chart.
    return GChart->labels();
}

QList<double> TFGrafik::values() const
{
    return GChart->values();
}

bool TFGrafik::barsShown() const
{
    return GChart->barsShown();
}

bool TFGrafik::pieShown() const
{
    return GChart->pieShown();
}
