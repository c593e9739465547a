// A list report of 10,000 rows × 8 columns (page header with the column captions, one group with
// its totals, grand totals, "Sayfa n/N" in the page footer) prepared by the report engine and
// exported to PDF, beside QPdfWriter drawing the same texts at the same places directly: the
// limit. Prints the prepared report's memory, then the ratio last.

#include "BenchSupport.h"

#include "platform/report/Design.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/TableSource.h"
#include "platform/sys/FormatSettings.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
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
    std::printf("\nrows %d, pages %d, prepared report %.1f MB (%.0f bytes a row)\n", kRows, f.pages,
        double(f.memory) / (1024.0 * 1024.0), double(f.memory) / kRows);
    std::printf("p50: prepare %.1f ms, prepare + PDF %.1f ms, direct QPdfWriter %.1f ms\n", prepare,
        report, direct);
    if (direct > 0)
        std::printf("ratio report/direct: %.2f\n", report / direct);
    fixture = nullptr;
    benchmark::Shutdown();
    return 0;
}
