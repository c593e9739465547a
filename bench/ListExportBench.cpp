// The grid's list exports as a user meets them: a list of N rows × 10 columns (VORLANE_BENCH_ROWS,
// 100,000 unless set) open in a grid with its first rows read, then
//  - "Listeyi Excel e Gonder" (GridRows into WriteGridWorkbook) beside libxlsxwriter writing the
//    same cells, read as the export reads them (the rows the list holds, then a pass over the
//    rest that keeps none) from a list opened alike (both constant memory);
//  - the pages of "&Gönder" (PaintGrid onto a QPdfWriter) beside QPdfWriter drawing the same texts
//    at the same places straight from the list (at most 100,000 rows: a page holds ~70);
//  - the report engine's XLSX export of a prepared list report beside libxlsxwriter writing the
//    same cells from the same prepared pages (at most 100,000 rows);
// each side reading its rows inside the clock (the list's reading alone is printed for scale). Then
// the peak memory above the start of each export: with the list's rows read before (what the export
// itself holds) and from a list just opened (what the list keeps of the rows read on the way
// included). Prints p50 and the ratios last.

#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "output/GridPreview.h"
#include "output/GridRows.h"
#include "output/StdDevOutput.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/GridView.h"
#include "platform/report/Design.h"
#include "platform/report/Engine.h"
#include "platform/report/Export.h"
#include "platform/sys/DateTimeValue.h"
#include "platform/sys/FormatSettings.h"
#include "platform/sys/SystemLocale.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessagePresenter.h"
#include "tools/demo/DemoDatabase.h"

#include "bench/BenchExport.h"
#include "bench/BenchStation.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <xlsxwriter.h>

namespace {

int rowCount()
{
    const int rows = qEnvironmentVariableIntValue("VORLANE_BENCH_ROWS");
    return rows > 0 ? rows : 100000;
}
const int kRows = rowCount();
const int kPageRows = std::min(kRows, 100000);

// A list as the standard form shows it: a dataset with its first rows read, under a grid.
struct List
{
    db::DataSet data;
    db::DataSource source;
    grid::GridView view;

    List(db::Connection *connection, int rows)
    {
        data.setConnection(connection);
        data.setCommandText(
            QStringLiteral("SELECT * FROM LISTE WHERE ID <= %1 ORDER BY ID").arg(rows));
        source.setDataSet(&data);
        view.setDataSource(&source);
        view.resize(1200, 600);
        reopen();
    }
    // As a user has it before an export: open, the first rows read.
    void reopen()
    {
        data.close();
        data.open();
    }
};

struct Station : bench::DemoStation
{
    std::unique_ptr<List> list;
    std::unique_ptr<List> pageList;

    Station()
    {
        bench::fillList(databaseFile(), kRows, true);
        sys::FormatSettings::setTurkish();
        start();
        list = std::make_unique<List>(sdm->DB, kRows);
        pageList = std::make_unique<List>(sdm->DB, kPageRows);
    }
    ~Station()
    {
        pageList.reset();
        list.reset();
    }
    QString file(const char *name) const { return QDir(dir.path()).filePath(QLatin1String(name)); }
};

std::unique_ptr<Station> g_station;
Station &station()
{
    return bench::made(g_station);
}

using bench::check;
using bench::utf8;

// ---- "Listeyi Excel e Gonder" ----

// The cells the station writes, from the list's dataset straight into libxlsxwriter.
void writeListDirect(List &list, const QString &path)
{
    lxw_workbook *book = bench::newWorkbook(path);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet1");
    lxw_format *head = workbook_add_format(book);
    format_set_bold(head);
    format_set_border(head, LXW_BORDER_THIN);
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "dd.mm.yyyy");
    lxw_format *moment = workbook_add_format(book);
    format_set_num_format(moment, "dd.mm.yyyy hh:mm:ss");
    db::DataSet &data = list.data;
    const int columns = data.fieldCount();
    std::string buffer;
    std::vector<int> kinds; // 0 text, 1 number, 2 date, 3 date and time
    for (int c = 0; c < columns; ++c) {
        const db::Field *field = data.field(c);
        check(worksheet_write_string(
            sheet, 0, lxw_col_t(c), utf8(field->displayLabel(), buffer), head));
        const db::FieldType type = field->dataType();
        kinds.push_back(db::isNumberType(type) ? 1
                : type == db::ftDate           ? 2
                : type == db::ftDateTime       ? 3
                                               : 0);
    }
    // Read as the export reads: the rows the list holds, then a pass over the rest that keeps
    // none of them.
    std::unique_ptr<db::DataSet::Pass> pass;
    for (int r = 0;; ++r) {
        if (!pass)
            pass = data.passFrom(r);
        if (pass ? !pass->next() : !data.hasRow(r))
            break;
        const lxw_row_t row = lxw_row_t(r + 1);
        for (int c = 0; c < columns; ++c) {
            const QVariant v = pass ? pass->value(c) : data.rowValue(r, c);
            switch (kinds[size_t(c)]) {
            case 0: {
                const QString text = data.field(c)->textOf(v);
                if (!text.isEmpty())
                    check(worksheet_write_string(
                        sheet, row, lxw_col_t(c), utf8(text, buffer), nullptr));
                break;
            }
            case 1:
                check(worksheet_write_number(sheet, row, lxw_col_t(c), v.toDouble(), nullptr));
                break;
            default: {
                const QDateTime m = v.typeId() == QMetaType::QDate
                    ? QDateTime(v.toDate(), QTime(0, 0))
                    : v.toDateTime();
                check(worksheet_write_number(sheet, row, lxw_col_t(c), sys::toDateTimeValue(m),
                    kinds[size_t(c)] == 2 ? date : moment));
            }
            }
        }
    }
    for (int c = 0; c < columns; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), 14, nullptr);
    check(workbook_close(book));
}

void writeListStation(List &list, const QString &path)
{
    output::GridRows rows(list.view);
    if (!output::WriteGridWorkbook(rows, path, false))
        std::exit(1);
}

// Each run on `list` opened afresh, off the clock, as a user has it before an export.
template <class F> void timed(benchmark::State &state, const char *name, List &list, F &&work)
{
    std::vector<double> &kept = bench::samples()[name];
    for (auto _ : state) {
        list.reopen();
        const auto start = std::chrono::steady_clock::now();
        work();
        const double ms
            = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count();
        kept.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
}

void BM_ListStation(benchmark::State &state)
{
    Station &s = station();
    timed(state, "Listeyi Excel e Gonder", *s.list,
        [&] { writeListStation(*s.list, s.file("liste.xlsx")); });
}
BENCHMARK(BM_ListStation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ListDirect(benchmark::State &state)
{
    Station &s = station();
    timed(state, "libxlsxwriter direct", *s.list,
        [&] { writeListDirect(*s.list, s.file("direct.xlsx")); });
}
BENCHMARK(BM_ListDirect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The reading alone, for scale: every value of every row of a list just opened.
void BM_ListRead(benchmark::State &state)
{
    Station &s = station();
    timed(state, "list read alone", *s.list, [&] {
        db::DataSet &data = s.list->data;
        double sum = 0;
        for (int r = 0; data.hasRow(r); ++r)
            for (int c = 0; c < data.fieldCount(); ++c)
                sum += data.rowValue(r, c).isNull() ? 0 : 1;
        benchmark::DoNotOptimize(sum);
    });
}
BENCHMARK(BM_ListRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- the pages of "&Gönder" ----

void paintStation(List &list, const QString &path)
{
    QPdfWriter writer(path);
    output::GridRows rows(list.view);
    if (!output::PaintGrid(rows, writer, QStringLiteral("Liste")))
        std::exit(1);
}

// The same texts at the same places, drawn straight from the dataset.
void paintDirect(List &list, const QString &path)
{
    output::GridRows shape(list.view); // the columns and widths only, as the grid has them
    const int columns = shape.columnCount();
    std::vector<int> widths;
    std::vector<bool> right;
    std::vector<db::Field *> fields;
    for (int c = 0; c < columns; ++c) {
        widths.push_back(shape.pixelWidth(c));
        right.push_back(shape.kind(c) == output::GridRows::Kind::Number);
        fields.push_back(shape.fields().at(c));
    }
    QPdfWriter writer(path);
    QPainter painter(&writer);
    const double scale = writer.logicalDpiX() / 96.0;
    const double pageWidth = writer.width(), pageHeight = writer.height();
    std::vector<double> lefts(size_t(columns) + 1, 0);
    for (int c = 0; c < columns; ++c)
        lefts[size_t(c) + 1] = lefts[size_t(c)] + std::max(8, widths[size_t(c)]) * scale;
    if (lefts.back() > pageWidth)
        for (double &x : lefts)
            x *= pageWidth / lefts.back();
    const double dpi = writer.logicalDpiY();
    auto arial = [dpi](double points, bool bold) {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(int(std::lround(points * dpi / 72.0)));
        font.setBold(bold);
        return font;
    };
    const QFont titleFont = arial(14, false), cellFont = arial(8, false), boldFont = arial(8, true);
    const double line = QFontMetricsF(cellFont).height() * 1.25;
    const double pad = 2 * scale;
    double y = 0;
    auto captions = [&] {
        painter.setFont(boldFont);
        for (int c = 0; c < columns; ++c)
            painter.drawText(QRectF(lefts[size_t(c)] + pad, y,
                                 lefts[size_t(c) + 1] - lefts[size_t(c)] - 2 * pad, line),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shape.captions().at(c));
        y += line;
        painter.drawLine(QPointF(0, y), QPointF(lefts.back(), y));
        painter.setFont(cellFont);
    };

    painter.setFont(titleFont);
    const double titleHeight = QFontMetricsF(titleFont).height() * 1.5;
    painter.drawText(QRectF(0, 0, pageWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("Liste"));
    y = titleHeight;
    captions();
    int pageRows = 0;
    const int firstRows = int((pageHeight - titleHeight - line) / line);
    const int otherRows = int((pageHeight - line) / line);
    db::DataSet &data = list.data;
    for (int r = 0; data.hasRow(r); ++r, ++pageRows) {
        if (pageRows == (r == pageRows ? firstRows : otherRows)) {
            writer.newPage();
            y = 0;
            pageRows = 0;
            captions();
        }
        for (int c = 0; c < columns; ++c)
            painter.drawText(QRectF(lefts[size_t(c)] + pad, y,
                                 lefts[size_t(c) + 1] - lefts[size_t(c)] - 2 * pad, line),
                (right[size_t(c)] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter
                    | Qt::TextSingleLine,
                fields[size_t(c)]->textOf(data.rowValue(r, fields[size_t(c)]->index())));
        y += line;
    }
    painter.end();
}

void BM_PagesStation(benchmark::State &state)
{
    Station &s = station();
    timed(state, "&Gönder pages", *s.pageList,
        [&] { paintStation(*s.pageList, s.file("liste.pdf")); });
}
BENCHMARK(BM_PagesStation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PagesDirect(benchmark::State &state)
{
    Station &s = station();
    timed(state, "QPdfWriter direct", *s.pageList,
        [&] { paintDirect(*s.pageList, s.file("direct.pdf")); });
}
BENCHMARK(BM_PagesDirect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- the report engine's workbook ----

// Rows made as they are read.
class ReportRows : public report::DataSource
{
public:
    int fieldCount() const override { return 4; }
    QString fieldName(int index) const override
    {
        static const char *const names[] = { "KODU", "ADI", "TARIH", "TUTAR" };
        return QLatin1String(names[index]);
    }
    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    bool eof() const override { return m_row >= kPageRows; }
    int recordCount() const override { return kPageRows; }
    QVariant value(int index) const override
    {
        switch (index) {
        case 0:
            return QStringLiteral("K%1").arg(m_row, 7, 10, QLatin1Char('0'));
        case 1:
            return QStringLiteral("Müşteri %1").arg((m_row * 7919) % 100000);
        case 2:
            return QDate(2024, 1, 1).addDays(m_row % 365);
        default:
            return (m_row % 1000) * 1.5;
        }
    }

private:
    int m_row = 0;
};

struct ReportColumn
{
    const char *field;
    double left, width;
    bool number;
};
const ReportColumn reportColumns[] = { { "KODU", 0, 80, false }, { "ADI", 82, 200, false },
    { "TARIH", 284, 80, false }, { "TUTAR", 366, 90, true } };

struct PreparedList
{
    report::Report design;
    report::PreparedReport prepared;
    PreparedList()
    {
        using namespace report;
        design.dataSets = QStringList { QStringLiteral("frDB") };
        auto page = std::make_unique<Page>();
        Band *header = page->addBand(BandKind::PageHeader, QStringLiteral("PageHeader1"), 0, 20);
        Band *data = page->addBand(BandKind::MasterData, QStringLiteral("MasterData1"), 30, 16);
        data->dataSet = QStringLiteral("frDB");
        int n = 0;
        for (const ReportColumn &c : reportColumns) {
            ++n;
            Memo *h = header->add<Memo>(QStringLiteral("H%1").arg(n));
            h->geometry = QRectF(c.left, 0, c.width, 16);
            h->text = QLatin1String(c.field);
            h->font.bold = true;
            Memo *d = data->add<Memo>(QStringLiteral("D%1").arg(n));
            d->geometry = QRectF(c.left, 0, c.width, 16);
            d->text = QStringLiteral("[frDB.\"%1\"]").arg(QLatin1String(c.field));
            d->wordWrap = false;
            if (c.number) {
                d->hAlign = HAlign::Right;
                d->displayFormat.formatStr = QStringLiteral("%2.2n");
                d->displayFormat.kind = DisplayFormat::Numeric;
            }
        }
        design.pages.push_back(std::move(page));
        ReportRows rows;
        Engine engine(design);
        engine.setDataSource(QStringLiteral("frDB"), &rows);
        prepared = engine.prepare();
    }
};

std::unique_ptr<PreparedList> g_report;
PreparedList &preparedList()
{
    return bench::made(g_report);
}

// The same cells from the same pages: each band a row, each text in the column of its memo.
void writeReportDirect(const report::PreparedReport &r, const QString &path)
{
    lxw_workbook *book = bench::newWorkbook(path);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Rapor");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *money = workbook_add_format(book);
    format_set_align(money, LXW_ALIGN_RIGHT);
    format_set_num_format(money, "#,##0.00");
    std::vector<double> edges;
    for (const ReportColumn &c : reportColumns)
        edges.push_back(c.left);
    std::string buffer;
    lxw_row_t row = 0;
    for (int p = 0; p < r.pageCount(); ++p) {
        const report::PreparedPage &page = r.pages[size_t(p)];
        for (const report::PreparedBand &band : page.bands) {
            if (band.kind == report::BandKind::PageHeader && p > 0)
                continue;
            bool any = false;
            for (quint32 i = band.first; i < band.first + band.count; ++i) {
                const report::Primitive &item = page.items[i];
                if (item.kind != report::Primitive::Text || item.text.isEmpty())
                    continue;
                any = true;
                const auto col = lxw_col_t(
                    std::upper_bound(edges.begin(), edges.end(), item.x + 2) - edges.begin() - 1);
                if (item.flags & report::Primitive::HasNumber)
                    check(worksheet_write_number(sheet, row, col, item.number(), money));
                else
                    check(worksheet_write_string(sheet, row, col, utf8(item.text, buffer),
                        band.kind == report::BandKind::PageHeader ? bold : nullptr));
            }
            row += any ? 1 : 0;
        }
    }
    check(workbook_close(book));
}

void BM_ReportStation(benchmark::State &state)
{
    PreparedList &r = preparedList();
    Station &s = station();
    bench::measure(
        state, "report XLSX export", [&] { report::exportXlsx(r.prepared, s.file("rapor.xlsx")); });
}
BENCHMARK(BM_ReportStation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReportDirect(benchmark::State &state)
{
    PreparedList &r = preparedList();
    Station &s = station();
    bench::measure(state, "libxlsxwriter from pages",
        [&] { writeReportDirect(r.prepared, s.file("rapor-direct.xlsx")); });
}
BENCHMARK(BM_ReportDirect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- memory ----

using bench::peakGrowthKb;

struct MemoryLine
{
    std::string what;
    long kb;
};
std::vector<MemoryLine> g_memory;

void BM_Memory(benchmark::State &state)
{
    Station &s = station();
    PreparedList &r = preparedList();
    for (auto _ : state) {
        // The list's rows read before: what the exports themselves hold.
        s.list->data.last();
        s.pageList->data.last();
        g_memory.push_back({ "Listeyi Excel e Gonder, rows read before",
            peakGrowthKb([&] { writeListStation(*s.list, s.file("liste.xlsx")); }) });
        g_memory.push_back({ "&Gönder pages, rows read before",
            peakGrowthKb([&] { paintStation(*s.pageList, s.file("liste.pdf")); }) });
        g_memory.push_back({ "&Gönder preview, first and last page shown", peakGrowthKb([&] {
                                output::GridRows rows(s.pageList->view);
                                output::GridPreview preview(rows, QStringLiteral("Liste"));
                                preview.show();
                                QCoreApplication::processEvents();
                                preview.showPage(preview.pageCount() - 1);
                                QCoreApplication::processEvents();
                            }) });
        g_memory.push_back({ "report XLSX export",
            peakGrowthKb([&] { report::exportXlsx(r.prepared, s.file("rapor.xlsx")); }) });
        // A list just opened: the dataset keeps the rows it reads on the way.
        s.list->reopen();
        g_memory.push_back({ "Listeyi Excel e Gonder, list just opened",
            peakGrowthKb([&] { writeListStation(*s.list, s.file("liste.xlsx")); }) });
        g_memory.push_back({ "  of which the list's rows", long(s.list->data.rowMemory() / 1024) });
    }
}
BENCHMARK(BM_Memory)->Unit(benchmark::kMillisecond)->Iterations(1);

void printReport()
{
    const auto p50
        = [](const char *name) { return bench::percentile(bench::samples()[name], 0.5); };
    std::printf("\nrows: %d (pages and report: %d)\n", kRows, kPageRows);
    std::printf("\n%-34s %10s\n", "", "p50 ms");
    for (const char *name :
        { "Listeyi Excel e Gonder", "libxlsxwriter direct", "list read alone", "&Gönder pages",
            "QPdfWriter direct", "report XLSX export", "libxlsxwriter from pages" })
        std::printf("%-34s %10.1f\n", name, p50(name));
    std::printf("\npeak memory above the start of the export (MB):\n");
    for (const MemoryLine &m : g_memory)
        std::printf("%-44s %8.1f\n", m.what.c_str(), m.kb / 1024.0);
    bench::printRatios({ { "Listeyi Excel e Gonder", "libxlsxwriter direct", "<= 1.5x" },
        { "&Gönder pages", "QPdfWriter direct", "<= 1.5x" },
        { "report XLSX export", "libxlsxwriter from pages", "<= 1.5x" } });
}

} // namespace

int main(int argc, char **argv)
{
    sys::keepLocalTimeZoneLoaded();
    return bench::runInStation(argc, argv, [] {
        printReport();
        g_report.reset();
        g_station.reset();
    });
}
