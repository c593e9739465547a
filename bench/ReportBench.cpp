// A list report of 10,000 and of 100,000 rows × 8 columns (page header with the column captions,
// one group with its totals, grand totals, "Sayfa n/N" in the page footer) prepared by the report
// engine and exported to PDF (by its own writer, and again through QPdfWriter, the way reports with
// pictures or laid-out texts go), beside QPdfWriter drawing the same texts at the same places
// directly (the limit) and python3-reportlab drawing them on its canvas (the peer: the page count
// worked out first, then one pass drawing; its own figure, without starting Python or making its
// rows, as the engine's rows are made before its clock). The sides take turns in each iteration,
// and the PDFs of 10,000 rows are checked to give the same pdftotext. Then the same design over 1,000,000
// rows made as they are read: the time until its first page is made (what the preview waits for;
// target 300 ms), and the prepared report's memory at 100,000 rows beside the size of their PDF,
// as made and packed as the preview holds it.
// VORLANE_BENCH_PDF_FOLDER keeps the PDFs.
// Prints the times and the memory, then the ratios last.

#include "BenchSupport.h"

#include "platform/report/Design.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/report/TableSource.h"
#include "platform/sys/FormatSettings.h"
#include "platform/sys/SystemLocale.h"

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
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Rows per group: makeRows and GeneratedRows put i / 100 into GRUP, so rows 0–99 share group 0 and
// rows 100–199 group 1; 10,000 rows give 100 groups, 100,000 give 1,000. The peer script gets the
// same number through its arguments.
constexpr int kGroupSize = 100;
// Pixels at 96 dpi per millimetre, about 3.78, so the 10 mm margin is about 37.8 px and the A4
// height of 297 mm about 1122.5 px.
constexpr double kPxPerMm = 96.0 / 25.4;
constexpr double kMargin = 10; // mm
// The band heights, in 96-dpi pixels, are used by makeDesign, by drawDirect and, copied by hand,
// by the peer script. They must stay equal in all three or the pages break at different rows.
constexpr double kRowHeight = 16;
constexpr double kHeaderHeight = 40;
constexpr double kGroupHeight = 20;
constexpr double kFooterHeight = 20;

// Where and how one column is drawn. left and width are pixels from the left margin, and right
// selects right alignment. The design's memos, drawDirect and the peer script's column list all
// take their places from this.
struct Column
{
    const char *field;
    const char *caption;
    double left;
    double width;
    bool right;
    const char *format; // %2.2n, %d, a date format or none
};

// The order matches the row sources' fields 1 to 8 (field 0 is GRUP): drawDirect maps field f to
// columns[f - 1] and takes the totals from columns[3] and columns[5]. Each column starts 2 px
// after the previous one ends, e.g. 0 + 70 = 70, then 72.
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

// Builds the in-memory rows as GRUP followed by the eight column fields. Every value is derived
// from the row number i alone, so the engine, the direct side and the peer draw the same figures
// without sharing data.
report::TableSource makeRows(int count)
{
    report::TableSource rows;
    QStringList fields { QStringLiteral("GRUP") };
    for (const Column &c : columns)
        fields.append(QLatin1String(c.field));
    rows.setFields(fields);
    for (int i = 0; i < count; ++i) {
        // Price cycles over 97 steps and quantity over 1..13. For i = 14: price 10 + 14 × 1.25 =
        // 27.5, quantity 2, TUTAR 55, KDV 11.
        const double price = 10 + (i % 97) * 1.25;
        const int quantity = 1 + i % 13;
        // The values must come in the order given to setFields: GRUP, KODU, ADI, TARIH, MIKTAR,
        // FIYAT, TUTAR, KDV, ACIKLAMA. The dates cycle over 365 days from 2024-01-01.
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
    // The same field names as makeRows, so the design's frDB."…" references resolve against this
    // source too.
    explicit GeneratedRows(int count)
        : m_count(count)
    {
        m_fields << QStringLiteral("GRUP");
        for (const Column &c : columns)
            m_fields << QLatin1String(c.field);
    }
    int fieldCount() const override { return int(m_fields.size()); }
    QString fieldName(int index) const override { return m_fields.value(index); }
    // m_row is the whole cursor state: first rewinds it, next advances it, and eof holds once it
    // reaches the count.
    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    bool eof() const override { return m_row >= m_count; }
    int recordCount() const override { return m_count; }
    // Each value is computed from m_row on every call and nothing is kept. The wider padding fits
    // a million rows: group numbers run to 9,999 (1,000,000 / 100 − 1) and row numbers to 999,999.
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
        // An index past the nine fields gives an invalid QVariant.
        default:
            return {};
        }
    }

private:
    QStringList m_fields;
    int m_count;
    int m_row = 0;
};

// Adds a named memo to the band, at 8 pt with no wrapping, and returns it so the caller can set a
// display format on it.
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

// One page over dataset frDB. A page header holds the title and captions, a group header is keyed
// on GRUP, a data band gives one line a row, and a group footer and a footer carry the sums of
// MIKTAR and TUTAR. A page footer carries the page counter.
report::Report makeDesign()
{
    using namespace report;
    Report r;
    r.dataSets = QStringList { QStringLiteral("frDB") };
    auto page = std::make_unique<Page>();
    // The same 10 mm on every side that drawDirect and the peer convert to pixels.
    page->leftMargin = page->rightMargin = page->topMargin = page->bottomMargin = kMargin;
    Band *header
        = page->addBand(BandKind::PageHeader, QStringLiteral("PageHeader1"), 0, kHeaderHeight);
    memo(header, QStringLiteral("Baslik"), QRectF(0, 0, 400, 18), QStringLiteral("Satış Listesi"),
        true);
    Band *group
        = page->addBand(BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 50, kGroupHeight);
    // The condition names the GRUP field, the value that drawDirect and the peer compare row by
    // row to start a new group.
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
    // The box runs from 418 to 718 px, which is where the last column ends (624 + 94).
    // [TotalPages#] is why drawDirect and the peer count their pages before drawing.
    memo(pageFooter, QStringLiteral("Sayfa"), QRectF(418, 0, 300, 18),
        QStringLiteral("Sayfa [Page#]/[TotalPages#]"), false, true);
    int n = 0;
    for (const Column &c : columns) {
        ++n;
        // Captions sit at y 22 in the header band, below the 18 px title line.
        memo(header, QStringLiteral("H%1").arg(n), QRectF(c.left, 22, c.width, 16),
            QString::fromUtf8(c.caption), true, c.right);
        Memo *d = memo(data, QStringLiteral("D%1").arg(n), QRectF(c.left, 0, c.width, kRowHeight),
            QStringLiteral("[frDB.\"%1\"]").arg(QLatin1String(c.field)), false, c.right);
        // A format starting with '%' (%d, %2.2n) is numeric; the date format "dd.mm.yyyy" is a
        // date/time one.
        if (c.format) {
            d->displayFormat.formatStr = QLatin1String(c.format);
            d->displayFormat.kind
                = c.format[0] == '%' ? DisplayFormat::Numeric : DisplayFormat::DateTime;
        }
        // Only MIKTAR (n = 4) and TUTAR (n = 6) get sums. Appending the band's name, e.g.
        // "T4GroupFooter1" and "T4Footer1", keeps the memo names unique across the two bands.
        if (QLatin1String(c.field) == QLatin1String("MIKTAR")
            || QLatin1String(c.field) == QLatin1String("TUTAR")) {
            for (Band *b : { groupFooter, footer }) {
                Memo *t = memo(b, QStringLiteral("T%1%2").arg(n).arg(b->name),
                    QRectF(c.left, 2, c.width, 16),
                    QStringLiteral("[SUM(<frDB.\"%1\">, MasterData1)]").arg(QLatin1String(c.field)),
                    true, true);
                // A sum is shown in its column's format, so TUTAR totals get %2.2n like their
                // rows.
                t->displayFormat = d->displayFormat;
            }
        }
    }
    r.pages.push_back(std::move(page));
    return r;
}


constexpr int kSmall = 10000;
constexpr int kLarge = 100000;

// Built once in main after benchmark::Initialize, so both row tables and the design exist before
// any clock runs. pages and memory are filled by BM_ReportPrepare and bigPages by
// BM_HundredThousandRowsMemory, for main to print.
struct Fixture
{
    // The PDFs are written into this temporary folder unless the variable below names another one.
    QTemporaryDir dir;
    // VORLANE_BENCH_PDF_FOLDER keeps the PDFs for a look.
    QString folder = qEnvironmentVariable("VORLANE_BENCH_PDF_FOLDER", dir.path());
    report::TableSource small = makeRows(kSmall);
    report::TableSource large = makeRows(kLarge);
    report::Report design = makeDesign();
    std::size_t memory = 0;
    int pages = 0;
    int bigPages = 0;

    // Any count other than kSmall selects the 100,000-row table.
    report::TableSource &rows(int count) { return count == kSmall ? small : large; }
    // For example ("engine", 10000) gives engine-10000.pdf in the folder. compareTexts finds the
    // sides' files by the same names.
    QString file(const char *side, int count) const
    {
        return QDir(folder).filePath(
            QStringLiteral("%1-%2.pdf").arg(QLatin1String(side)).arg(count));
    }
};

// Set by main before the benchmarks run and cleared after; the benchmarks and compareTexts read
// it.
Fixture *fixture = nullptr;

// The key under which a side's samples are stored. The same string is used to record, print and
// build ratios, and any count other than kSmall is labelled as 100,000 rows.
std::string sideName(const char *side, int rows)
{
    return std::string(side) + (rows == kSmall ? " (10,000 rows)" : " (100,000 rows)");
}

void BM_ReportPrepare(benchmark::State &state)
{
    // Each of the five runs overwrites memory and pages with the same figures for main's summary
    // line.
    bench::measure(state, "engine prepare only (10,000 rows)", [] {
        report::Engine engine(fixture->design);
        engine.setDataSource(QStringLiteral("frDB"), &fixture->small);
        const report::PreparedReport r = engine.prepare();
        fixture->memory = r.memoryBytes();
        fixture->pages = r.pageCount();
        benchmark::DoNotOptimize(r.pages.data());
    });
}
BENCHMARK(BM_ReportPrepare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// What the preview waits for: the first page of a million rows, made while the rest would follow.
void BM_FirstPageOfAMillionRows(benchmark::State &state)
{
    // The source keeps only a row number, so it is made once and rewound by every prepare.
    GeneratedRows rows(1000000);
    bench::measure(state, "first page of 1,000,000 rows", [&] {
        report::Engine engine(fixture->design);
        engine.setDataSource(QStringLiteral("frDB"), &rows);
        // Once the report being prepared has a second page the first one is finished, and the
        // callback calls stop, so the timed prepare covers little more than the first page.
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

// The same texts drawn where the report puts them, by hand: the page count worked out first,
// then one pass drawing captions, groups, rows, totals and page footers.
void drawDirect(report::TableSource &rows, const QString &path)
{
    // toString(amount, 'f', 2) in this locale gives comma decimals and dot grouping, e.g. 1234.5 →
    // "1.234,50", which is what the peer's money() builds.
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    // pageHeight ≈ 1122.5 px, so bottom ≈ 1122.5 − 37.8 − 20 ≈ 1064.7 px. A band may not end below
    // that line, which leaves room for the page footer.
    const double pageHeight = 297 * kPxPerMm, left = kMargin * kPxPerMm, top = kMargin * kPxPerMm;
    const double bottom = pageHeight - kMargin * kPxPerMm - kFooterHeight;
    // Field 0 of the current row, the group value.
    auto groupOf = [&]() { return rows.value(0).toString(); };
    // Page count: the same flow without drawing.
    int pageCount = 1;
    {
        // Dry run of the drawing flow, giving pageCount for the "Sayfa n/N" footers. A band that
        // would cross bottom opens a new page: a row at y = 1060 would end at 1076 > 1064.7, so it
        // moves to the next page.
        double y = top + kHeaderHeight;
        QString group;
        auto place = [&](double h) {
            if (y + h > bottom) {
                ++pageCount;
                y = top + kHeaderHeight;
            }
            y += h;
        };
        // A new group closes the previous one with its footer first. The empty string before the
        // first row means no footer is placed then.
        for (rows.first(); !rows.eof(); rows.next()) {
            if (groupOf() != group) {
                if (!group.isEmpty())
                    place(kFooterHeight);
                group = groupOf();
                place(kGroupHeight);
            }
            place(kRowHeight);
        }
        // The last group's totals and the grand totals, the two footers the drawing pass ends
        // with.
        place(kFooterHeight);
        place(kFooterHeight);
    }

    // A 600-dpi writer with the painter scaled by 600 / 96 = 6.25, so all drawing is in the same
    // 96-dpi pixels as the design.
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    const double scale = writer.resolution() / 96.0;
    painter.scale(scale, scale);
    QFont normal(QStringLiteral("Arial"));
    // 8 × 96 / 600 = 1.28 pt on a 600-dpi device under the 6.25 scale comes out as 8 pt on paper.
    normal.setPointSizeF(8 * 96.0 / writer.logicalDpiY());
    QFont bold = normal;
    bold.setBold(true);
    // Metrics taken against the writer, so the right-aligned advances match what the painter
    // draws.
    const QFontMetricsF normalMetrics(normal, &writer), boldMetrics(bold, &writer);
    // x and y are design pixels from the margin. Text sits 2 px inside its box, a right-aligned
    // text ends 2 px before the box's right edge, and the baseline is 1 px plus the ascent below
    // y.
    auto text = [&](const QFont &font, const QFontMetricsF &fm, double x, double y, double w,
                    const QString &s, bool right) {
        painter.setFont(font);
        const double tx = right ? x + w - 2 - fm.horizontalAdvance(s) : x + 2;
        painter.drawText(QPointF(left + tx, y + 1 + fm.ascent()), s);
    };
    int page = 1;
    double y = 0;
    // Repeats the header band on every page: the title, then the captions 22 px lower.
    auto pageStart = [&] {
        y = top;
        text(bold, boldMetrics, 0, y, 400, QStringLiteral("Satış Listesi"), false);
        for (const Column &c : columns)
            text(bold, boldMetrics, c.left, y + 22, c.width, QString::fromUtf8(c.caption), c.right);
        y += kHeaderHeight;
    };
    // Draws the footer of the current page. It needs pageCount from the dry run, since N is known
    // only after every row is placed.
    auto pageEnd = [&] {
        text(normal, normalMetrics, 418, pageHeight - kMargin * kPxPerMm - kFooterHeight, 300,
            QStringLiteral("Sayfa %1/%2").arg(page).arg(pageCount), true);
    };
    // Breaks before a band that would not fit, finishing the current page's footer first, so page
    // numbers rise in step with newPage.
    auto room = [&](double h) {
        if (y + h > bottom) {
            pageEnd();
            writer.newPage();
            ++page;
            pageStart();
        }
    };
    // Sums go only under MIKTAR (columns[3]) and TUTAR (columns[5]), matching the design's SUM
    // memos.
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
    // Nine fields for these tables, so f runs 1..8 over columns[0..7].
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
            // No format gives plain text. "dd.mm.yyyy" starts with 'd' and is drawn with Qt's MM
            // for the month. "%d" has 'd' second and gives an integer; "%2.2n" gives two Turkish
            // decimals.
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
        // Fields 4 and 6 are MIKTAR and TUTAR, summed per group and over all rows.
        groupQuantity += rows.value(4).toLongLong();
        groupAmount += rows.value(6).toDouble();
        allQuantity += rows.value(4).toLongLong();
        allAmount += rows.value(6).toDouble();
        y += kRowHeight;
    }
    // The last group's totals come before the grand totals, in the same order as the dry run
    // placed them.
    totals(groupQuantity, groupAmount);
    totals(allQuantity, allAmount);
    pageEnd();
    // Ending the painter finishes the PDF file before the side's clock stops.
    painter.end();
}

// The peer: the same rows, texts, places and fonts drawn on reportlab's canvas, as the direct
// side draws them on QPdfWriter: the page count worked out first, then one pass drawing.
const char *const PeerScript = R"(
import datetime, sys, time
from reportlab.lib.pagesizes import A4
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas as pdfcanvas

path, rows, group_size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
fonts = '/usr/share/fonts/truetype/liberation2/'
pdfmetrics.registerFont(TTFont('Arial', fonts + 'LiberationSans-Regular.ttf'))
pdfmetrics.registerFont(TTFont('Arial-Bold', fonts + 'LiberationSans-Bold.ttf'))

data = []
for i in range(rows):
    price = 10 + (i % 97) * 1.25
    q = 1 + i % 13
    data.append(('Grup %03d' % (i // group_size), 'S%06d' % i, 'Ürün adı %d' % i,
                 datetime.date(2024, 1, 1) + datetime.timedelta(days=i % 365), q, price,
                 price * q, price * q * 0.2, 'not %d' % (i % 50)))

start = time.perf_counter()
px = 0.75  # 96-dpi pixels to points
mm = 96 / 25.4
page_height, margin = 297 * mm, 10 * mm
header_h, row_h, group_h, footer_h = 40, 16, 20, 20
bottom = page_height - margin - footer_h
# (left, width, right-aligned) of each column, in pixels
columns = [(0, 70, False), (72, 170, False), (244, 70, False), (316, 60, True),
           (378, 80, True), (460, 90, True), (552, 70, True), (624, 94, False)]
captions = ['Kodu', 'Adı', 'Tarih', 'Miktar', 'Fiyat', 'Tutar', 'KDV', 'Açıklama']
ascent = {f: pdfmetrics.getFont(f).face.ascent / 1000 * 8 for f in ('Arial', 'Arial-Bold')}

def money(v):
    return '{:,.2f}'.format(v).replace(',', ' ').replace('.', ',').replace(' ', '.')

# Page count: the same flow without drawing.
pages, y, group = 1, margin + header_h, None
def place(h):
    global pages, y
    if y + h > bottom:
        pages += 1
        y = margin + header_h
    y += h
for row in data:
    if row[0] != group:
        if group is not None:
            place(footer_h)
        group = row[0]
        place(group_h)
    place(row_h)
place(footer_h)
place(footer_h)

c = pdfcanvas.Canvas(path, pagesize=A4)
current = [None]
def text(font, x, y, w, s, right):
    if current[0] != font:
        c.setFont(font, 8)
        current[0] = font
    base = A4[1] - (y + 1) * px - ascent[font]
    if right:
        c.drawRightString((margin + x + w - 2) * px, base, s)
    else:
        c.drawString((margin + x + 2) * px, base, s)
page = 1
def page_start():
    global y
    y = margin
    text('Arial-Bold', 0, y, 400, 'Satış Listesi', False)
    for (x, w, right), caption in zip(columns, captions):
        text('Arial-Bold', x, y + 22, w, caption, right)
    y += header_h
def page_end():
    text('Arial', 418, page_height - margin - footer_h, 300, 'Sayfa %d/%d' % (page, pages), True)
def room(h):
    global page
    if y + h > bottom:
        page_end()
        c.showPage()
        current[0] = None
        page += 1
        page_start()
def totals(qty, amount):
    global y
    room(footer_h)
    text('Arial-Bold', columns[3][0], y + 2, columns[3][1], str(qty), True)
    text('Arial-Bold', columns[5][0], y + 2, columns[5][1], money(amount), True)
    y += footer_h
page_start()
group, gq, ga, aq, aa = None, 0, 0.0, 0, 0.0
for g, kodu, adi, tarih, q, fiyat, tutar, kdv, aciklama in data:
    if g != group:
        if group is not None:
            totals(gq, ga)
            gq, ga = 0, 0.0
        group = g
        room(group_h)
        text('Arial-Bold', 0, y + 2, 300, g, False)
        y += group_h
    room(row_h)
    cells = (kodu, adi, tarih.strftime('%d.%m.%Y'), str(q), money(fiyat), money(tutar),
             money(kdv), aciklama)
    for (x, w, right), s in zip(columns, cells):
        text('Arial', x, y, w, s, right)
    gq += q; ga += tutar; aq += q; aa += tutar
    y += row_h
totals(gq, ga)
totals(aq, aa)
page_end()
c.showPage()
c.save()
print((time.perf_counter() - start) * 1000)
)";

// Set when a peer run fails. Later BM_ToPdf runs then leave the peer out, and main's ratios find
// no samples for it.
bool g_peerMissing = false;

// The peer's own figure of one run; -1 (and the peer left out) when python3-reportlab is missing.
double runPeer(int rows, const QString &path)
{
    // Runs the script with python3 -c, passing the path, row count and group size as its
    // arguments. It waits up to ten minutes, and the script prints its own milliseconds as its
    // last output.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"), QString::fromUtf8(PeerScript), path, QString::number(rows),
            QString::number(kGroupSize) });
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        std::fprintf(stderr, "bench: python3-reportlab failed (scripts/setup installs it): %s\n",
            python.readAllStandardError().constData());
        g_peerMissing = true;
        return -1;
    }
    // Output that is not a number reads as 0.
    return python.readAllStandardOutput().trimmed().toDouble();
}

// The engine (prepare and PDF), QPdfWriter direct and reportlab's canvas, taking turns.
void BM_ToPdf(benchmark::State &state)
{
    // 10,000 or 100,000, from the Arg values below.
    const int count = int(state.range(0));
    report::TableSource &rows = fixture->rows(count);
    // Each side's function is one run: the engine side prepares and exports with its own writer.
    // The rows belong to the fixture and are rewound by each reader.
    std::vector<bench::Side> sides {
        { sideName("engine", count),
            [&] {
                report::Engine engine(fixture->design);
                engine.setDataSource(QStringLiteral("frDB"), &rows);
                const report::PreparedReport r = engine.prepare();
                report::exportPdf(r, fixture->file("engine", count));
            } },
        { sideName("QPdfWriter direct", count),
            [&] { drawDirect(rows, fixture->file("direct", count)); } },
        { sideName("engine through QPdfWriter", count),
            [&] {
                report::Engine engine(fixture->design);
                engine.setDataSource(QStringLiteral("frDB"), &rows);
                const report::PreparedReport r = engine.prepare();
                report::PdfOptions options;
                // Writes the same prepared report through Qt's writer, into the engine-qt file
                // that compareTexts also checks.
                options.ownWriter = false;
                report::exportPdf(r, fixture->file("engine-qt", count), options);
            } },
    };
    // The peer supplies its figure through the fourth slot: the milliseconds runPeer returns,
    // measured inside Python.
    if (!g_peerMissing)
        sides.push_back({ sideName("reportlab canvas", count), {}, {},
            [&] { return runPeer(count, fixture->file("reportlab", count)); } });
    bench::takeTurns(state, sides);
    // If the peer failed during this benchmark, its partial samples are dropped so no time or
    // ratio rests on them.
    if (g_peerMissing)
        bench::samples().erase(sideName("reportlab canvas", count));
}
// Three turns each at 10,000 and at 100,000 rows.
BENCHMARK(BM_ToPdf)
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The prepared report's memory at 100,000 rows beside the size of the PDF they give: as the
// engine makes it, and packed as the preview holds it (the PDF written from the packed pages).
void BM_HundredThousandRowsMemory(benchmark::State &state)
{
    const QString path = fixture->file("memory", kLarge);
    // Timed by hand with steady_clock, so prepare, packing and export are each recorded under
    // their own name and the sizes between them.
    for (auto _ : state) {
        report::Engine engine(fixture->design);
        engine.setDataSource(QStringLiteral("frDB"), &fixture->large);
        const auto start = std::chrono::steady_clock::now();
        report::PreparedReport r = engine.prepare();
        const auto prepared = std::chrono::steady_clock::now();
        fixture->bigPages = r.pageCount();
        bench::record("engine prepared report (100,000 rows), MB",
            double(r.memoryBytes()) / (1024.0 * 1024.0));
        // memoryBytes is read before and after compact, giving the size as made and as packed.
        r.compact();
        const auto packed = std::chrono::steady_clock::now();
        // The PDF is written from the packed pages, and its file size becomes "its PDF, MB".
        report::exportPdf(r, path);
        const auto written = std::chrono::steady_clock::now();
        bench::record("engine prepare only (100,000 rows)",
            std::chrono::duration<double, std::milli>(prepared - start).count());
        bench::record("packing for the preview (100,000 rows)",
            std::chrono::duration<double, std::milli>(packed - prepared).count());
        bench::record("engine PDF of the packed report (100,000 rows)",
            std::chrono::duration<double, std::milli>(written - packed).count());
        bench::record(
            "packed, as the preview holds it, MB", double(r.memoryBytes()) / (1024.0 * 1024.0));
        bench::record("its PDF, MB", double(QFileInfo(path).size()) / (1024.0 * 1024.0));
    }
}
// One run, since the fixed 100,000 rows give the same sizes every time.
BENCHMARK(BM_HundredThousandRowsMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// The texts of a PDF as pdftotext reads them, line by line in the order drawn (its layout mode
// would also weigh the glyph advances, which Qt takes hinted); empty without poppler-utils.
QByteArray pdfText(const QString &path)
{
    // -raw keeps the drawing order, and "-" sends the text to standard output. A timeout or
    // failure gives an empty result.
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), { QStringLiteral("-raw"), path, QStringLiteral("-") });
    if (!tool.waitForFinished(120000) || tool.exitCode() != 0)
        return {};
    return tool.readAllStandardOutput();
}

// Whether the sides drew the same texts at the same places.
void compareTexts()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        std::printf("\npdftotext not installed: the sides' texts were not compared\n");
        return;
    }
    // The engine's own PDF is the reference. A side whose file does not exist, such as the peer's
    // without Python, is skipped.
    const QByteArray engine = pdfText(fixture->file("engine", kSmall));
    for (const char *side : { "engine-qt", "direct", "reportlab" }) {
        const QString file = fixture->file(side, kSmall);
        if (!QFileInfo::exists(file))
            continue;
        const QByteArray other = pdfText(file);
        // Equality counts only when the engine's text is not empty.
        if (!engine.isEmpty() && engine == other) {
            std::printf("pdftotext of 10,000 rows: engine = %s\n", side);
            continue;
        }
        // Reports the first line that differs. value() gives an empty line where one text runs out
        // first.
        const QList<QByteArray> a = engine.split('\n'), b = other.split('\n');
        qsizetype line = 0;
        while (line < a.size() && line < b.size() && a[line] == b[line])
            ++line;
        std::printf("pdftotext of 10,000 rows: engine and %s differ at line %lld:\n  %s\n  %s\n",
            side, qlonglong(line + 1), a.value(line).constData(), b.value(line).constData());
    }
}

} // namespace

// Qt runs offscreen unless a platform is named, so the run needs no display. QGuiApplication is
// what makes fonts and QPdfWriter available.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the station starts, so its dates convert alike.
    sys::keepLocalTimeZoneLoaded();
    QGuiApplication app(argc, argv);
    // Turkish format settings are set before any report is prepared, so the engine's %2.2n and
    // dates read like the direct side's.
    sys::FormatSettings::setTurkish();
    benchmark::Initialize(&argc, argv);
    // Builds the rows and the design here, after flag parsing and before the first benchmark. It
    // lives until main returns.
    Fixture f;
    fixture = &f;
    benchmark::RunSpecifiedBenchmarks();

    // These names must match the strings the benchmarks record under, or their lines print no
    // samples.
    std::vector<std::string> times { "engine prepare only (10,000 rows)",
        "engine prepare only (100,000 rows)", "packing for the preview (100,000 rows)",
        "engine PDF of the packed report (100,000 rows)",
        "first page of 1,000,000 rows" };
    for (int rows : { kSmall, kLarge })
        for (const char *side :
            { "engine", "engine through QPdfWriter", "QPdfWriter direct", "reportlab canvas" })
            times.push_back(sideName(side, rows));
    bench::printTimes(times);
    // Bytes a row is the 10,000-row report's memory divided by the rows, e.g. 5 MB gives about 524
    // bytes a row.
    std::printf("\nrows %d, pages %d, prepared report %.1f MB (%.0f bytes a row)\n", kSmall,
        f.pages, double(f.memory) / (1024.0 * 1024.0), double(f.memory) / kSmall);
    // The medians of single samples, since the memory benchmark runs once.
    std::printf("rows %d, pages %d, prepared report %.1f MB, packed %.1f MB, their PDF %.1f MB\n",
        kLarge, f.bigPages,
        bench::percentile(bench::samples()["engine prepared report (100,000 rows), MB"], 0.5),
        bench::percentile(bench::samples()["packed, as the preview holds it, MB"], 0.5),
        bench::percentile(bench::samples()["its PDF, MB"], 0.5));
    std::printf("first page of 1,000,000 rows: target 300 ms\n");
    compareTexts();

    std::vector<bench::Ratio> ratios;
    for (int rows : { kSmall, kLarge }) {
        // Ratios with a target beside them, for each row count: the engine against the peer and
        // against direct drawing, and the engine through Qt against direct drawing.
        ratios.push_back({ sideName("engine", rows), sideName("reportlab canvas", rows), "< 1x" });
        ratios.push_back({ sideName("engine", rows), sideName("QPdfWriter direct", rows), "<= 1.5x" });
        ratios.push_back({ sideName("engine through QPdfWriter", rows),
            sideName("QPdfWriter direct", rows), "<= 1.5x" });
    }
    ratios.push_back({ "engine prepared report (100,000 rows), MB", "its PDF, MB", "" });
    ratios.push_back({ "packed, as the preview holds it, MB", "its PDF, MB", "<= 2x" });
    bench::printRatios(ratios);
    // Cleared before the fixture goes out of scope at the end of main.
    fixture = nullptr;
    benchmark::Shutdown();
    return 0;
}
