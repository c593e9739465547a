// A list report of 10,000 rows × 8 columns (page header with the column captions, one group with
// its totals, grand totals, "Sayfa n/N" in the page footer) prepared by the report engine and
// exported to PDF, beside QPdfWriter drawing the same texts at the same places directly (the
// limit) and python3-reportlab building the same table with the same page header, groups, totals
// and "Sayfa n/N" footer (a peer, one timed run of a subprocess, its own figure without starting
// Python or making its rows). Then the same design over 1,000,000 rows made as they are read:
// the time until its first page is made (what the preview waits for; target 300 ms), and the
// memory of 100,000 rows prepared beside the size of the PDF they export to. Prints the prepared
// report's memory, then the ratios last.

#include "BenchSupport.h"

#include "platform/report/Design.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/TableSource.h"
#include "platform/sys/FormatSettings.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRows = 10000;
constexpr int kGroupSize = 100;
constexpr double kPxPerMm = 96.0 / 25.4;
constexpr double kMargin = 10; // mm
constexpr double kRowHeight = 16;
constexpr double kHeaderHeight = 40;
constexpr double kGroupHeight = 20;
constexpr double kFooterHeight = 20;

struct Column
{
    const char *field;
    const char *caption;
    double left;
    double width;
    bool right;
    const char *format; // %2.2n, %d, a date format or none
};

const Column columns[] = {
    { "KODU", "Kodu", 0, 70, false, nullptr },
    { "ADI", "Adı", 72, 170, false, nullptr },
    { "TARIH", "Tarih", 244, 70, false, "dd.mm.yyyy" },
    { "MIKTAR", "Miktar", 316, 60, true, "%d" },
    { "FIYAT", "Fiyat", 378, 80, true, "%2.2n" },
    { "TUTAR", "Tutar", 460, 90, true, "%2.2n" },
    { "KDV", "KDV", 552, 70, true, "%2.2n" },
    { "ACIKLAMA", "Açıklama", 624, 94, false, nullptr },
};

report::TableSource makeRows()
{
    report::TableSource rows;
    QStringList fields { QStringLiteral("GRUP") };
    for (const Column &c : columns)
        fields.append(QLatin1String(c.field));
    rows.setFields(fields);
    for (int i = 0; i < kRows; ++i) {
        const double price = 10 + (i % 97) * 1.25;
        const int quantity = 1 + i % 13;
        rows.addRow({ QStringLiteral("Grup %1").arg(i / kGroupSize, 3, 10, QLatin1Char('0')),
            QStringLiteral("S%1").arg(i, 6, 10, QLatin1Char('0')),
            QStringLiteral("Ürün adı %1").arg(i), QDate(2024, 1, 1).addDays(i % 365), quantity,
            price, price * quantity, price * quantity * 0.2,
            QStringLiteral("not %1").arg(i % 50) });
    }
    return rows;
}

// Rows made as they are read, so that a million of them cost no memory of their own.
class GeneratedRows : public report::DataSource
{
public:
    explicit GeneratedRows(int count)
        : m_count(count)
    {
        m_fields << QStringLiteral("GRUP");
        for (const Column &c : columns)
            m_fields << QLatin1String(c.field);
    }
    int fieldCount() const override { return int(m_fields.size()); }
    QString fieldName(int index) const override { return m_fields.value(index); }
    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    bool eof() const override { return m_row >= m_count; }
    int recordCount() const override { return m_count; }
    QVariant value(int index) const override
    {
        const int i = m_row;
        const double price = 10 + (i % 97) * 1.25;
        const int quantity = 1 + i % 13;
        switch (index) {
        case 0:
            return QStringLiteral("Grup %1").arg(i / kGroupSize, 5, 10, QLatin1Char('0'));
        case 1:
            return QStringLiteral("S%1").arg(i, 7, 10, QLatin1Char('0'));
        case 2:
            return QStringLiteral("Ürün adı %1").arg(i);
        case 3:
            return QDate(2024, 1, 1).addDays(i % 365);
        case 4:
            return quantity;
        case 5:
            return price;
        case 6:
            return price * quantity;
        case 7:
            return price * quantity * 0.2;
        case 8:
            return QStringLiteral("not %1").arg(i % 50);
        default:
            return {};
        }
    }

private:
    QStringList m_fields;
    int m_count;
    int m_row = 0;
};

report::Memo *memo(report::Band *band, const QString &name, QRectF geometry, const QString &text,
    bool bold = false, bool right = false)
{
    report::Memo *m = band->add<report::Memo>(name);
    m->geometry = geometry;
    m->text = text;
    m->font.size = 8;
    m->font.bold = bold;
    m->wordWrap = false;
    m->hAlign = right ? report::HAlign::Right : report::HAlign::Left;
    return m;
}

report::Report makeDesign()
{
    using namespace report;
    Report r;
    r.dataSets = QStringList { QStringLiteral("frDB") };
    auto page = std::make_unique<Page>();
    page->leftMargin = page->rightMargin = page->topMargin = page->bottomMargin = kMargin;
    Band *header
        = page->addBand(BandKind::PageHeader, QStringLiteral("PageHeader1"), 0, kHeaderHeight);
    memo(header, QStringLiteral("Baslik"), QRectF(0, 0, 400, 18), QStringLiteral("Satış Listesi"),
        true);
    Band *group
        = page->addBand(BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 50, kGroupHeight);
    group->condition = QStringLiteral("frDB.\"GRUP\"");
    memo(group, QStringLiteral("GMemo"), QRectF(0, 2, 300, 16), QStringLiteral("[frDB.\"GRUP\"]"),
        true);
    Band *data = page->addBand(BandKind::MasterData, QStringLiteral("MasterData1"), 80, kRowHeight);
    data->dataSet = QStringLiteral("frDB");
    Band *groupFooter
        = page->addBand(BandKind::GroupFooter, QStringLiteral("GroupFooter1"), 110, kFooterHeight);
    Band *footer = page->addBand(BandKind::Footer, QStringLiteral("Footer1"), 140, kFooterHeight);
    Band *pageFooter
        = page->addBand(BandKind::PageFooter, QStringLiteral("PageFooter1"), 170, kFooterHeight);
    memo(pageFooter, QStringLiteral("Sayfa"), QRectF(418, 0, 300, 18),
        QStringLiteral("Sayfa [Page#]/[TotalPages#]"), false, true);
    int n = 0;
    for (const Column &c : columns) {
        ++n;
        memo(header, QStringLiteral("H%1").arg(n), QRectF(c.left, 22, c.width, 16),
            QString::fromUtf8(c.caption), true, c.right);
        Memo *d = memo(data, QStringLiteral("D%1").arg(n), QRectF(c.left, 0, c.width, kRowHeight),
            QStringLiteral("[frDB.\"%1\"]").arg(QLatin1String(c.field)), false, c.right);
        if (c.format) {
            d->displayFormat.formatStr = QLatin1String(c.format);
            d->displayFormat.kind
                = c.format[0] == '%' ? DisplayFormat::Numeric : DisplayFormat::DateTime;
        }
        if (QLatin1String(c.field) == QLatin1String("MIKTAR")
            || QLatin1String(c.field) == QLatin1String("TUTAR")) {
            for (Band *b : { groupFooter, footer }) {
                Memo *t = memo(b, QStringLiteral("T%1%2").arg(n).arg(b->name),
                    QRectF(c.left, 2, c.width, 16),
                    QStringLiteral("[SUM(<frDB.\"%1\">, MasterData1)]").arg(QLatin1String(c.field)),
                    true, true);
                t->displayFormat = d->displayFormat;
            }
        }
    }
    r.pages.push_back(std::move(page));
    return r;
}

struct Fixture
{
    QTemporaryDir dir;
    report::TableSource rows = makeRows();
    report::Report design = makeDesign();
    std::size_t memory = 0;
    int pages = 0;
    std::size_t bigMemory = 0;
    qint64 bigPdf = 0;
    int bigPages = 0;
};

Fixture *fixture = nullptr;

void BM_ReportPrepare(benchmark::State &state)
{
    bench::measure(state, "prepare", [] {
        report::Engine engine(fixture->design);
        engine.setDataSource(QStringLiteral("frDB"), &fixture->rows);
        const report::PreparedReport r = engine.prepare();
        fixture->memory = r.memoryBytes();
        fixture->pages = r.pageCount();
        benchmark::DoNotOptimize(r.pages.data());
    });
}
BENCHMARK(BM_ReportPrepare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReportToPdf(benchmark::State &state)
{
    const QString path = QDir(fixture->dir.path()).filePath(QStringLiteral("report.pdf"));
    bench::measure(state, "report", [&] {
        report::Engine engine(fixture->design);
        engine.setDataSource(QStringLiteral("frDB"), &fixture->rows);
        const report::PreparedReport r = engine.prepare();
        report::exportPdf(r, path);
    });
}
BENCHMARK(BM_ReportToPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// What the preview waits for: the first page of a million rows, made while the rest would follow.
void BM_FirstPageOfAMillionRows(benchmark::State &state)
{
    GeneratedRows rows(1000000);
    bench::measure(state, "first page", [&] {
        report::Engine engine(fixture->design);
        engine.setDataSource(QStringLiteral("frDB"), &rows);
        engine.setProgress([&](const report::Progress &) {
            if (engine.preparing().pageCount() >= 2)
                engine.stop();
        });
        const report::PreparedReport r = engine.prepare();
        benchmark::DoNotOptimize(r.pages.data());
    });
}
BENCHMARK(BM_FirstPageOfAMillionRows)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The memory of 100,000 prepared rows beside the PDF they give.
void BM_HundredThousandRowsMemory(benchmark::State &state)
{
    GeneratedRows rows(100000);
    const QString path = QDir(fixture->dir.path()).filePath(QStringLiteral("big.pdf"));
    bench::measure(state, "100k rows", [&] {
        report::Engine engine(fixture->design);
        engine.setDataSource(QStringLiteral("frDB"), &rows);
        const report::PreparedReport r = engine.prepare();
        fixture->bigMemory = r.memoryBytes();
        fixture->bigPages = r.pageCount();
        report::exportPdf(r, path);
        fixture->bigPdf = QFileInfo(path).size();
    });
}
BENCHMARK(BM_HundredThousandRowsMemory)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The same texts drawn where the report puts them, by hand: the page count worked out first,
// then one pass drawing captions, groups, rows, totals and page footers.
void drawDirect(const QString &path)
{
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    report::TableSource &rows = fixture->rows;
    const double pageHeight = 297 * kPxPerMm, left = kMargin * kPxPerMm, top = kMargin * kPxPerMm;
    const double bottom = pageHeight - kMargin * kPxPerMm - kFooterHeight;

    auto groupOf = [&]() { return rows.value(0).toString(); };
    // Page count: the same flow without drawing.
    int pageCount = 1;
    {
        double y = top + kHeaderHeight;
        QString group;
        auto place = [&](double h) {
            if (y + h > bottom) {
                ++pageCount;
                y = top + kHeaderHeight;
            }
            y += h;
        };
        for (rows.first(); !rows.eof(); rows.next()) {
            if (groupOf() != group) {
                if (!group.isEmpty())
                    place(kFooterHeight);
                group = groupOf();
                place(kGroupHeight);
            }
            place(kRowHeight);
        }
        place(kFooterHeight);
        place(kFooterHeight);
    }

    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    const double scale = writer.resolution() / 96.0;
    painter.scale(scale, scale);
    QFont normal(QStringLiteral("Arial"));
    normal.setPointSizeF(8 * 96.0 / writer.logicalDpiY());
    QFont bold = normal;
    bold.setBold(true);
    const QFontMetricsF normalMetrics(normal, &writer), boldMetrics(bold, &writer);
    auto text = [&](const QFont &font, const QFontMetricsF &fm, double x, double y, double w,
                    const QString &s, bool right) {
        painter.setFont(font);
        const double tx = right ? x + w - 2 - fm.horizontalAdvance(s) : x + 2;
        painter.drawText(QPointF(left + tx, y + 1 + fm.ascent()), s);
    };
    int page = 1;
    double y = 0;
    auto pageStart = [&] {
        y = top;
        text(bold, boldMetrics, 0, y, 400, QStringLiteral("Satış Listesi"), false);
        for (const Column &c : columns)
            text(bold, boldMetrics, c.left, y + 22, c.width, QString::fromUtf8(c.caption), c.right);
        y += kHeaderHeight;
    };
    auto pageEnd = [&] {
        text(normal, normalMetrics, 418, pageHeight - kMargin * kPxPerMm - kFooterHeight, 300,
            QStringLiteral("Sayfa %1/%2").arg(page).arg(pageCount), true);
    };
    auto room = [&](double h) {
        if (y + h > bottom) {
            pageEnd();
            writer.newPage();
            ++page;
            pageStart();
        }
    };
    auto totals = [&](qint64 quantity, double amount) {
        room(kFooterHeight);
        text(bold, boldMetrics, columns[3].left, y + 2, columns[3].width, QString::number(quantity),
            true);
        text(bold, boldMetrics, columns[5].left, y + 2, columns[5].width,
            turkish.toString(amount, 'f', 2), true);
        y += kFooterHeight;
    };
    pageStart();
    QString group;
    qint64 groupQuantity = 0, allQuantity = 0;
    double groupAmount = 0, allAmount = 0;
    const int fields = rows.fieldCount();
    for (rows.first(); !rows.eof(); rows.next()) {
        if (groupOf() != group) {
            if (!group.isEmpty()) {
                totals(groupQuantity, groupAmount);
                groupQuantity = 0;
                groupAmount = 0;
            }
            group = groupOf();
            room(kGroupHeight);
            text(bold, boldMetrics, 0, y + 2, 300, group, false);
            y += kGroupHeight;
        }
        room(kRowHeight);
        for (int f = 1; f < fields; ++f) {
            const Column &c = columns[f - 1];
            const QVariant v = rows.value(f);
            QString s;
            if (!c.format)
                s = v.toString();
            else if (c.format[0] == 'd')
                s = v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
            else if (c.format[1] == 'd')
                s = QString::number(v.toLongLong());
            else
                s = turkish.toString(v.toDouble(), 'f', 2);
            text(normal, normalMetrics, c.left, y, c.width, s, c.right);
        }
        groupQuantity += rows.value(4).toLongLong();
        groupAmount += rows.value(6).toDouble();
        allQuantity += rows.value(4).toLongLong();
        allAmount += rows.value(6).toDouble();
        y += kRowHeight;
    }
    totals(groupQuantity, groupAmount);
    totals(allQuantity, allAmount);
    pageEnd();
    painter.end();
}

void BM_DirectPdf(benchmark::State &state)
{
    const QString path = QDir(fixture->dir.path()).filePath(QStringLiteral("direct.pdf"));
    bench::measure(state, "direct", [&] { drawDirect(path); });
}
BENCHMARK(BM_DirectPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The peer: the same rows, columns, bands and fonts through reportlab's own report building (a
// long table in a frame, the page header and footer drawn per page, the page count from a
// second look at the pages).
const char *const PeerScript = R"(
import datetime, sys, time
from reportlab.lib import colors
from reportlab.lib.pagesizes import A4
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas as pdfcanvas
from reportlab.platypus import BaseDocTemplate, Frame, LongTable, PageTemplate, TableStyle

path, rows, group_size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
fonts = '/usr/share/fonts/truetype/liberation2/'
pdfmetrics.registerFont(TTFont('Arial', fonts + 'LiberationSans-Regular.ttf'))
pdfmetrics.registerFont(TTFont('Arial-Bold', fonts + 'LiberationSans-Bold.ttf'))

def money(v):
    return '{:,.2f}'.format(v).replace(',', ' ').replace('.', ',').replace(' ', '.')

data = []
for i in range(rows):
    price = 10 + (i % 97) * 1.25
    q = 1 + i % 13
    data.append(('Grup %03d' % (i // group_size), 'S%06d' % i, 'Ürün adı %d' % i,
                 datetime.date(2024, 1, 1) + datetime.timedelta(days=i % 365), q, price,
                 price * q, price * q * 0.2, 'not %d' % (i % 50)))

start = time.perf_counter()
px = 0.75  # 96 dpi pixels to points
margin = 10 * 72 / 25.4
captions = ['Kodu', 'Adı', 'Tarih', 'Miktar', 'Fiyat', 'Tutar', 'KDV', 'Açıklama']
widths = [w * px for w in (72, 172, 72, 62, 82, 92, 72, 94)]
right = (3, 4, 5, 6)

class NumberedCanvas(pdfcanvas.Canvas):
    def __init__(self, *a, **k):
        pdfcanvas.Canvas.__init__(self, *a, **k)
        self.pages = []
    def showPage(self):
        self.pages.append(dict(self.__dict__))
        self._startPage()
    def save(self):
        total = len(self.pages)
        for state in self.pages:
            self.__dict__.update(state)
            self.setFont('Arial', 8)
            self.drawRightString(margin + 718 * px, margin + 20 * px - 12,
                                 'Sayfa %d/%d' % (self._pageNumber, total))
            pdfcanvas.Canvas.showPage(self)
        pdfcanvas.Canvas.save(self)

def header(c, doc):
    top = A4[1] - margin
    c.setFont('Arial-Bold', 8)
    c.drawString(margin + 2 * px, top - 12, 'Satış Listesi')
    x = margin
    for n, (caption, w) in enumerate(zip(captions, widths)):
        if n in right:
            c.drawRightString(x + w - 4 * px, top - 22 * px - 11, caption)
        else:
            c.drawString(x + 2 * px, top - 22 * px - 11, caption)
        x += w

cells, heights, style = [], [], [('FONT', (0, 0), (-1, -1), 'Arial', 8),
    ('ALIGN', (3, 0), (6, -1), 'RIGHT'), ('LEFTPADDING', (0, 0), (-1, -1), 2 * px),
    ('RIGHTPADDING', (0, 0), (-1, -1), 4 * px), ('TOPPADDING', (0, 0), (-1, -1), 1),
    ('BOTTOMPADDING', (0, 0), (-1, -1), 1), ('VALIGN', (0, 0), (-1, -1), 'TOP')]
def totals(qty, amount):
    r = len(cells)
    cells.append(['', '', '', str(qty), '', money(amount), '', ''])
    heights.append(20 * px)
    style.append(('FONT', (0, r), (-1, r), 'Arial-Bold', 8))
group, gq, ga, aq, aa = None, 0, 0.0, 0, 0.0
for g, kodu, adi, tarih, q, fiyat, tutar, kdv, aciklama in data:
    if g != group:
        if group is not None:
            totals(gq, ga)
            gq, ga = 0, 0.0
        group = g
        r = len(cells)
        cells.append([g, '', '', '', '', '', '', ''])
        heights.append(20 * px)
        style += [('SPAN', (0, r), (-1, r)), ('FONT', (0, r), (-1, r), 'Arial-Bold', 8)]
    cells.append([kodu, adi, tarih.strftime('%d.%m.%Y'), str(q), money(fiyat), money(tutar),
                  money(kdv), aciklama])
    heights.append(16 * px)
    gq += q; ga += tutar; aq += q; aa += tutar
totals(gq, ga)
totals(aq, aa)

frame = Frame(margin, margin + 20 * px, 718 * px, A4[1] - 2 * margin - 60 * px,
              leftPadding=0, rightPadding=0, topPadding=0, bottomPadding=0)
doc = BaseDocTemplate(path, pagesize=A4, pageTemplates=[PageTemplate(frames=[frame], onPage=header)])
table = LongTable(cells, colWidths=widths, rowHeights=heights)
table.setStyle(TableStyle(style))
doc.build([table], canvasmaker=NumberedCanvas)
print((time.perf_counter() - start) * 1000)
)";

void BM_ReportlabPeer(benchmark::State &state)
{
    const QString path = QDir(fixture->dir.path()).filePath(QStringLiteral("reportlab.pdf"));
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral("-c"), QString::fromUtf8(PeerScript), path, QString::number(kRows),
                QString::number(kGroupSize) });
        if (!python.waitForFinished(600000) || python.exitCode() != 0) {
            std::fprintf(stderr, "bench: python3-reportlab failed: %s\n",
                python.readAllStandardError().constData());
            state.SkipWithError("python3-reportlab (scripts/setup installs it)");
            return;
        }
        const double ms = python.readAllStandardOutput().trimmed().toDouble();
        bench::samples()["reportlab"].push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_ReportlabPeer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    sys::FormatSettings::setTurkish();
    benchmark::Initialize(&argc, argv);
    Fixture f;
    fixture = &f;
    benchmark::RunSpecifiedBenchmarks();

    const double prepare = bench::percentile(bench::samples()["prepare"], 0.5);
    const double report = bench::percentile(bench::samples()["report"], 0.5);
    const double direct = bench::percentile(bench::samples()["direct"], 0.5);
    const double peer = bench::percentile(bench::samples()["reportlab"], 0.5);
    std::printf("\nrows %d, pages %d, prepared report %.1f MB (%.0f bytes a row)\n", kRows, f.pages,
        double(f.memory) / (1024.0 * 1024.0), double(f.memory) / kRows);
    std::printf("p50: prepare %.1f ms, prepare + PDF %.1f ms, direct QPdfWriter %.1f ms\n", prepare,
        report, direct);
    if (peer > 0)
        std::printf(
            "reportlab (peer) %.1f ms\nratio report/reportlab: %.2f\n", peer, report / peer);
    const double firstPage = bench::percentile(bench::samples()["first page"], 0.5);
    std::printf("1,000,000 rows: first page made in %.1f ms p50 (target 300 ms)\n", firstPage);
    std::printf("100,000 rows: %d pages, prepared report %.1f MB, their PDF %.1f MB\n", f.bigPages,
        double(f.bigMemory) / (1024.0 * 1024.0), double(f.bigPdf) / (1024.0 * 1024.0));
    if (f.bigPdf > 0)
        std::printf("ratio prepared memory/PDF size (100,000 rows): %.2f\n",
            double(f.bigMemory) / double(f.bigPdf));
    std::printf("ratio first page/target: %.2f\n", firstPage / 300.0);
    if (direct > 0)
        std::printf("ratio report/direct: %.2f\n", report / direct);
    fixture = nullptr;
    benchmark::Shutdown();
    return 0;
}
