// The server-mode grid over 1,000,000 rows beside the same work on the sqlite3 C API: the
// first page shown (the count and one page of rows), a header sort (the first page in the new
// order), a filter-row condition (its count and first page) and a group by one column (one
// GROUP BY with counts and sums). Each raw side runs the same statements the model runs,
// prepared once and stepped with every value read; what the model does beyond that (its
// statement texts, the data layer's typed values, the page cache) is its own cost. Prints the
// ratio of each pair last.

#include "BenchSupport.h"

#include "platform/db/Connection.h"
#include "platform/grid/ServerModeModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>
#include <string>

namespace {

struct Data
{
    QTemporaryDir dir;
    QString file;
    sqlite3 *raw = nullptr;
    db::Connection conn;

    Data()
    {
        file = QDir(dir.path()).filePath(QStringLiteral("bench.sqlite"));
        conn.setCreateIfMissing(true);
        conn.setConnectionString(
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(file));
        conn.open();
        sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        bench::exec(raw,
            "CREATE TABLE MISAFIR (ID INTEGER PRIMARY KEY, ADI VARCHAR(40), SEHIR "
            "VARCHAR(20), TUTAR FLOAT, GIRIS DATETIME, ODA INT);"
            "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 1000000) "
            "INSERT INTO MISAFIR SELECT I, 'Misafir ' || I, 'Şehir ' || (I % 81), I * 1.25, "
            "'2026-12-' || printf('%02d', 1 + I % 28) || ' 10:00:00', 100 + I % 400 FROM N;");
        const QString journal = conn.scalar(QStringLiteral("PRAGMA journal_mode")).toString();
        bench::exec(
            raw, QStringLiteral("PRAGMA journal_mode=%1").arg(journal).toUtf8().constData());
    }
    ~Data() { sqlite3_close(raw); }

    // Steps a statement through, reading every value as the grid would show it.
    long long stepAll(const std::string &sql)
    {
        sqlite3_stmt *s = bench::prepare(raw, sql.c_str());
        long long sum = 0;
        while (sqlite3_step(s) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                sum += sqlite3_column_bytes(s, c) + (sqlite3_column_text(s, c) ? 1 : 0);
        sqlite3_finalize(s);
        return sum;
    }
};

Data *data = nullptr;

// Heap in use, in kB (what is allocated and not yet freed).
long heapKb()
{
    const struct mallinfo2 m = mallinfo2();
    return long((m.uordblks + m.hblkhd) / 1024);
}

// The grid's model over `sql` keyed by ID, open; `pageSize` rows a page when given.
void open(grid::ServerModeModel &model, const QString &sql, int pageSize = 0)
{
    model.setConnection(&data->conn);
    model.setSql(sql);
    model.setKeyFields(QStringLiteral("ID"));
    if (pageSize > 0)
        model.setPageSize(pageSize);
    model.open();
}

// What a grid over `sql` holds once it scrolled through its first 5,000 rows and totalled a
// column: heap kB beside what the process held before.
long memoryOf(const QString &sql)
{
    const long before = heapKb();
    grid::ServerModeModel model;
    open(model, sql);
    for (int r = 0; r < qMin(5000, model.rowCount()); r += 50)
        benchmark::DoNotOptimize(model.data(model.index(r, 1)));
    (void)model.summary(3, grid::SummaryKind::Sum);
    return heapKb() - before;
}
const QString ReportSql = QStringLiteral("SELECT * FROM MISAFIR");
constexpr int kPage = 200;

// The rows of the first page, read as the view reads them.
void showFirstPage(grid::ServerModeModel &model)
{
    long long sum = 0;
    for (int r = 0; r < qMin(kPage, model.rowCount()); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            sum += model.data(model.index(r, c)).toString().size();
    benchmark::DoNotOptimize(sum);
}

void BM_FirstPageModel(benchmark::State &state)
{
    bench::measure(state, "first page model", [] {
        grid::ServerModeModel model;
        open(model, ReportSql, kPage);
        showFirstPage(model);
    });
}

void BM_FirstPageRaw(benchmark::State &state)
{
    bench::measure(state, "first page raw", [] {
        benchmark::DoNotOptimize(data->stepAll("SELECT * FROM (SELECT * FROM MISAFIR) T LIMIT 1"));
        benchmark::DoNotOptimize(data->stepAll("SELECT COUNT(*) FROM (SELECT * FROM MISAFIR) T"));
        benchmark::DoNotOptimize(data->stepAll(
            "SELECT * FROM (SELECT * FROM MISAFIR) T ORDER BY [ID] LIMIT 200 OFFSET 0"));
    });
}

void BM_SortModel(benchmark::State &state)
{
    grid::ServerModeModel model;
    open(model, ReportSql, kPage);
    bool descending = false;
    bench::measure(state, "sort model", [&] {
        descending = !descending;
        model.setSort({ { QStringLiteral("ODA"), descending, true } });
        showFirstPage(model);
    });
}

void BM_SortRaw(benchmark::State &state)
{
    bool descending = false;
    bench::measure(state, "sort raw", [&] {
        descending = !descending;
        benchmark::DoNotOptimize(
            data->stepAll(std::string("SELECT * FROM (SELECT * FROM MISAFIR) T ORDER BY [ODA]")
                + (descending ? " DESC" : "") + ", [ID] LIMIT 200 OFFSET 0"));
    });
}

void BM_FilterModel(benchmark::State &state)
{
    grid::ServerModeModel model;
    open(model, ReportSql, kPage);
    int city = 0;
    bench::measure(state, "filter model", [&] {
        grid::FilterCondition c;
        c.column.fieldName = QStringLiteral("SEHIR");
        c.value = QStringLiteral("Şehir %1").arg(++city % 81);
        c.op = grid::FilterOperator::Equal;
        model.setFilter(grid::FilterGroup::leaf(c));
        showFirstPage(model);
    });
}

void BM_FilterRaw(benchmark::State &state)
{
    int city = 0;
    bench::measure(state, "filter raw", [&] {
        const std::string where
            = " WHERE [SEHIR] LIKE 'Şehir " + std::to_string(++city % 81) + "%'";
        benchmark::DoNotOptimize(
            data->stepAll("SELECT COUNT(*) FROM (SELECT * FROM MISAFIR) T" + where));
        benchmark::DoNotOptimize(data->stepAll("SELECT * FROM (SELECT * FROM MISAFIR) T" + where
            + " ORDER BY [ID] LIMIT 200 OFFSET 0"));
    });
}

void BM_GroupModel(benchmark::State &state)
{
    grid::ServerModeModel model;
    open(model, ReportSql);
    bench::measure(state, "group model", [&] {
        benchmark::DoNotOptimize(model.groups(
            model.columnOf(QStringLiteral("SEHIR")), {}, { { 3, grid::SummaryKind::Sum } }));
    });
}

void BM_GroupRaw(benchmark::State &state)
{
    bench::measure(state, "group raw", [] {
        benchmark::DoNotOptimize(data->stepAll("SELECT [SEHIR], COUNT(*), SUM([TUTAR]) FROM "
                                               "(SELECT * FROM MISAFIR) T GROUP BY [SEHIR] ORDER "
                                               "BY [SEHIR]"));
    });
}

BENCHMARK(BM_FirstPageRaw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FirstPageModel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SortRaw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_SortModel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_FilterRaw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_FilterModel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_GroupRaw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_GroupModel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Data d;
    data = &d;
    // Memory grows with what is shown, not with the result.
    const long small = memoryOf(QStringLiteral("SELECT * FROM MISAFIR WHERE ID <= 1000"));
    const long large = memoryOf(ReportSql);
    benchmark::RunSpecifiedBenchmarks();
    bench::printTimes({ "first page raw", "first page model", "sort raw", "sort model",
        "filter raw", "filter model", "group raw", "group model" });
    std::printf("\nmemory over 1,000 rows %ld kB, over 1,000,000 rows %ld kB: %+ld kB "
                "(target within 20 MB)\n",
        small, large, large - small);
    bench::printRatios({ { "first page model", "first page raw", "3x, under 300 ms" },
        { "sort model", "sort raw", "3x" }, { "filter model", "filter raw", "3x" },
        { "group model", "group raw", "3x" } });
    data = nullptr;
    return 0;
}
