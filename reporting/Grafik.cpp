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

#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

const QColor BarColour(255, 128, 0); // the chart's $FF8000, blue-green-red

} // namespace

TFGrafik::TFGrafik(db::DataSet *workQuery, QWidget *parent)
    : TFSimple(parent)
    , m_workQuery(workQuery)
{
    setObjectName(QStringLiteral("FGrafik"));
    setWindowTitle(QStringLiteral("Grafik"));

    auto *area = new QVBoxLayout(Panel3);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("X Ekseni"), Panel3));
    cbXFields = new QComboBox(Panel3);
    cbXFields->setObjectName(QStringLiteral("cbXFields"));
    cbXFields->setMinimumWidth(160);
    top->addWidget(cbXFields);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("Y Ekseni"), Panel3));
    cbYFields = new QComboBox(Panel3);
    cbYFields->setObjectName(QStringLiteral("cbYFields"));
    cbYFields->setMinimumWidth(160);
    top->addWidget(cbYFields);
    top->addSpacing(16);
    tcDetayOzet = new QTabBar(Panel3);
    tcDetayOzet->setObjectName(QStringLiteral("tcDetayOzet"));
    tcDetayOzet->addTab(QStringLiteral("DETAY"));
    tcDetayOzet->addTab(QString::fromUtf8("ÖZET"));
    top->addWidget(tcDetayOzet);
    top->addStretch(1);
    area->addLayout(top);

    chart::ChartModule &module = chart::ChartModule::instance();
    GChart = module.create(Panel3);
    if (!GChart) {
        const QString message = QString::fromUtf8("Grafik modülü yüklenemedi.");
        if (!FSDM)
            throw errors::MissingService((message + QLatin1Char(' ') + module.error()));
        FSDM->ShowErrorMsg(message, module.error());
    }
    GChart->setObjectName(QStringLiteral("GChart"));
    GChart->setMinimumSize(520, 320);
    area->addWidget(GChart, 1);

    BtnPost->setText(QString::fromUtf8("&Grafiği Hazırla"));
    BtnVazgec->setText(QStringLiteral("&Kapat"));
    Report = new QPushButton(QString::fromUtf8("&Yazdır"), Panel1);
    Report->setObjectName(QStringLiteral("Report"));
    Panel1->layout()->addWidget(Report);
    // The post button draws here; it does not close the window.
    disconnect(BtnPost, &QPushButton::clicked, this, nullptr);
    connect(BtnPost, &QPushButton::clicked, this, &TFGrafik::GrafikCiz);
    connect(Report, &QPushButton::clicked, this, &TFGrafik::ReportClick);
    // The summary groups by the chosen fields: a new X or Y builds it again.
    const auto axisChanged = [this] {
        if (m_filling)
            return;
        if (tcDetayOzet->currentIndex() == 1)
            tcDetayOzetChange(1);
        else
            GrafikCiz();
    };
    connect(cbXFields, &QComboBox::currentIndexChanged, this, axisChanged);
    connect(cbYFields, &QComboBox::currentIndexChanged, this, axisChanged);
    connect(tcDetayOzet, &QTabBar::currentChanged, this, &TFGrafik::tcDetayOzetChange);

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

TFGrafik::~TFGrafik() = default;

QString &TFGrafik::PrintFile()
{
    static QString file;
    return file;
}

bool TFGrafik::IsNumericField(int fieldType)
{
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
    QString inner = commandText;
    const int order = int(inner.toUpper().indexOf(QLatin1String("ORDER BY")));
    if (order >= 0)
        inner.truncate(order);
    return QStringLiteral("SELECT ") + x + QStringLiteral(",SUM(") + y + QStringLiteral(") AS ") + y
        + QStringLiteral(" FROM (") + inner + QStringLiteral(") AS TBL1 GROUP BY ") + x;
}

db::DataSet *TFGrafik::data() const
{
    return dsGrafik->dataSet();
}

void TFGrafik::FormShow()
{
    TFSimple::FormShow();
    m_filling = true;
    cbXFields->clear();
    cbYFields->clear();
    if (db::DataSet *set = data())
        for (db::Field *field : set->fields())
            (IsNumericField(field->dataType()) ? cbYFields : cbXFields)
                ->addItem(field->fieldName());
    cbXFields->setCurrentIndex(cbXFields->count() > 0 ? 0 : -1);
    cbYFields->setCurrentIndex(cbYFields->count() > 0 ? 0 : -1);
    m_filling = false;
    showMaximized();
    GrafikCiz();
}

void TFGrafik::GrafikCiz()
{
    GChart->clear();

    db::DataSet *set = data();
    const QString x = cbXFields->currentText();
    const QString y = cbYFields->currentText();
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
    const db::Bookmark mark = set->bookmark();
    for (set->first(); !set->eof(); set->next()) {
        const QVariant xv = xField->value();
        const QString label
            = dates ? xv.toDateTime().toString(QStringLiteral("dd MMM")) : xField->asString();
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
        double low = 0, high = 0;
        for (const Point &p : points) {
            labels << p.label;
            values << p.value;
            low = std::min(low, p.value);
            high = std::max(high, p.value);
        }
        GChart->showBars(y, labels, values, BarColour, low, high > low ? high * 1.05 : low + 1);
    } else {
        std::stable_sort(points.begin(), points.end(),
            [](const Point &a, const Point &b) { return a.value < b.value; });
        double total = 0;
        for (const Point &p : points)
            total += std::max(p.value, 0.0);
        for (const Point &p : points) {
            if (p.value <= 0)
                continue; // a pie has no room for a slice without a size
            labels << QStringLiteral("%1 %2%").arg(p.label).arg(p.value / total * 100, 0, 'f', 1);
            values << p.value;
        }
        GChart->showPie(labels, values);
    }
}

void TFGrafik::tcDetayOzetChange(int index)
{
    if (index == 0) {
        dsGrafik->setDataSet(m_workQuery);
    } else if (m_workQuery) {
        const QString x = cbXFields->currentText();
        const QString y = cbYFields->currentText();
        if (!x.isEmpty() && !y.isEmpty()) {
            qOzet->close();
            qOzet->setSql(SummarySql(m_workQuery->commandText(), x, y));
            dsGrafik->setDataSet(qOzet);
            try {
                qOzet->open();
            } catch (...) {
                dsGrafik->setDataSet(m_workQuery);
                const QSignalBlocker block(tcDetayOzet);
                tcDetayOzet->setCurrentIndex(0);
                throw;
            }
        }
    }
    GrafikCiz();
}

void TFGrafik::ReportClick()
{
    if (!FSDM->ConfirmMsg(QString::fromUtf8("Grafik Yazdırılacaktır. Emin misiniz ?")))
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    if (!PrintFile().isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(PrintFile());
    }
    if (printer.outputFileName().isEmpty() && printer.printerName().isEmpty())
        FSDM->ShowErrorAndAbort(QString::fromUtf8("Grafiği yazdıracak bir yazıcı tanımlı değil."));
    QPainter painter;
    if (!painter.begin(&printer))
        FSDM->ShowErrorAndAbort(QString::fromUtf8("Yazıcı açılamadı: ") + printer.printerName());
    GChart->renderTo(&painter);
    painter.end();
}

QStringList TFGrafik::labels() const
{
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
