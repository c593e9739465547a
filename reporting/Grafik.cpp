#include "reporting/Grafik.h"

#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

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

    auto *chart = new QChart;
    chart->setObjectName(QStringLiteral("GChartChart"));
    Series1 = new QBarSeries(chart);
    Series1->setObjectName(QStringLiteral("Series1"));
    Series1->setName(QStringLiteral("Bar"));
    Series1->setLabelsVisible(true);
    Series1->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    Series2 = new QPieSeries(chart);
    Series2->setObjectName(QStringLiteral("Series2"));
    Series2->setName(QStringLiteral("Pie"));
    chart->addSeries(Series1);
    chart->addSeries(Series2);
    m_axisX = new QBarCategoryAxis(chart);
    m_axisX->setTruncateLabels(false);
    m_axisY = new QValueAxis(chart);
    chart->addAxis(m_axisX, Qt::AlignBottom);
    chart->addAxis(m_axisY, Qt::AlignLeft);
    Series1->attachAxis(m_axisX);
    Series1->attachAxis(m_axisY);
    GChart = new QChartView(chart, Panel3);
    GChart->setObjectName(QStringLiteral("GChart"));
    GChart->setRenderHint(QPainter::Antialiasing);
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
    connect(cbXFields, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            GrafikCiz();
    });
    connect(cbYFields, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            GrafikCiz();
    });
    connect(tcDetayOzet, &QTabBar::currentChanged, this, &TFGrafik::tcDetayOzetChange);

    dsGrafik = new db::DataSource(this);
    dsGrafik->setObjectName(QStringLiteral("dsGrafik"));
    dsGrafik->setDataSet(workQuery);
    qOzet = new db::Query(this);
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
    QChart *chart = GChart->chart();
    Series1->clear();
    Series2->clear();
    Series1->setVisible(false);
    Series2->setVisible(false);
    m_axisX->setVisible(false);
    m_axisY->setVisible(false);
    chart->legend()->hide();

    db::DataSet *set = data();
    const QString x = cbXFields->currentText();
    const QString y = cbYFields->currentText();
    db::Field *xField = set && set->active() ? set->findField(x) : nullptr;
    db::Field *yField = set && set->active() ? set->findField(y) : nullptr;
    if (!xField || !yField) {
        GChart->viewport()->update();
        return;
    }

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

    if (dates) {
        // X values in ascending order; the Y values keep the order of their rows.
        std::stable_sort(points.begin(), points.end(),
            [](const Point &a, const Point &b) { return a.x.toDateTime() < b.x.toDateTime(); });
        auto *bars = new QBarSet(y);
        bars->setColor(BarColour);
        QStringList categories;
        double low = 0, high = 0;
        for (const Point &p : points) {
            *bars << p.value;
            low = std::min(low, p.value);
            high = std::max(high, p.value);
            // Rows of one day each keep a bar of their own: the axis merges equal labels.
            QString label = p.label;
            while (categories.contains(label))
                label += QChar(0x200B);
            categories << label;
        }
        Series1->append(bars);
        m_axisX->clear();
        m_axisX->append(categories);
        m_axisY->setRange(low, high > low ? high * 1.05 : low + 1);
        m_axisX->setVisible(true);
        m_axisY->setVisible(true);
        Series1->setVisible(true);
    } else {
        std::stable_sort(points.begin(), points.end(),
            [](const Point &a, const Point &b) { return a.value < b.value; });
        for (const Point &p : points) {
            if (p.value <= 0)
                continue; // a pie has no room for a slice without a size
            QPieSlice *slice = Series2->append(p.label, p.value);
            slice->setLabelVisible(true);
        }
        for (QPieSlice *slice : Series2->slices())
            slice->setLabel(QStringLiteral("%1 %2%")
                                .arg(slice->label())
                                .arg(slice->percentage() * 100, 0, 'f', 1));
        Series2->setVisible(true);
        chart->legend()->setAlignment(Qt::AlignRight);
        chart->legend()->show();
    }
    GChart->viewport()->update();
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
    GChart->render(&painter);
    painter.end();
}

QStringList TFGrafik::labels() const
{
    QStringList out;
    if (barsShown()) {
        for (QString label : m_axisX->categories())
            out << label.remove(QChar(0x200B));
    } else if (pieShown()) {
        for (QPieSlice *slice : Series2->slices())
            out << slice->label();
    }
    return out;
}

QList<double> TFGrafik::values() const
{
    QList<double> out;
    if (barsShown()) {
        for (QBarSet *set : Series1->barSets())
            for (int i = 0; i < set->count(); ++i)
                out << set->at(i);
    } else if (pieShown()) {
        for (QPieSlice *slice : Series2->slices())
            out << slice->value();
    }
    return out;
}

bool TFGrafik::barsShown() const
{
    return Series1->isVisible() && !Series1->barSets().isEmpty();
}

bool TFGrafik::pieShown() const
{
    return Series2->isVisible() && Series2->count() > 0;
}
