// The standard list form on a table of 1,000,000 rows: opening the list until its first rows are
// in the grid (at the default record limit), a filter-row condition and a sort, each through the
// form's own handlers, beside the same SELECT (as the connection runs it) on the raw sqlite3 C
// API; then the sort again with the record limit off (the setting users change), beside the raw
// ORDER BY reading as many first rows as the form holds, the two taking turns. The raw connection has the station's cache size and its registered functions (the
// Turkish LIKE among them); the filter has a second raw line on a connection with SQLite's
// built-in LIKE, which shows what the Turkish folding costs. Prints p50 and p99 of each and the
// ratios to raw last.

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/DMStdTablo.h"
#include "data/VorlaneDB.h"
#include "forms/StdDevUi.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/SqliteTranslator.h"
#include "platform/grid/GridView.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessagePresenter.h"
#include "tools/demo/DemoDatabase.h"

#include "bench/BenchOpeners.h"
#include "bench/BenchStation.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

struct Station : bench::DemoStation
{
    // The station's functions and cache size; the same with SQLite's own functions.
    sqlite3 *raw = nullptr;
    sqlite3 *rawBuiltIn = nullptr;

    Station()
        : DemoStation(options())
    {
        fill(databaseFile());
        start();
        sdm->CreateTablesFromModule<TFDMSTDTABLO>();
        StdListRecordLimit
            = sdm->ReadConfig(QStringLiteral("DataSet"),
                     QStringLiteral("Listelerde Std Kayit Sayisi"), QStringLiteral("1000"))
                  .toInt();

        // Both raw connections read through a page cache as large as the station's.
        raw = openRaw();
        rawBuiltIn = openRaw();
        db::registerSqliteExtensions(raw);
        cacheSize = cachePragma();
    }

    ~Station()
    {
        sqlite3_close(raw);
        sqlite3_close(rawBuiltIn);
    }

    static DemoOptions options()
    {
        DemoOptions options;
        options.guests = 30;
        return options;
    }

    // The big table, written straight to the file once per run, on a connection of its own.
    void fill(const QString &file)
    {
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        // No journal while the table is written; the station's WAL comes back afterwards.
        bench::exec(raw, "PRAGMA journal_mode=OFF");
        bench::exec(raw, "PRAGMA synchronous=OFF");
        bench::exec(raw, "PRAGMA cache_size=-262144");
        bench::exec(raw,
            "CREATE TABLE STOKLAR (STOKID INTEGER PRIMARY KEY, KODU NVARCHAR(20), ADI "
            "NVARCHAR(60), GRUP INT, FIYAT FLOAT, TARIH DATE)");
        bench::exec(raw, "BEGIN");
        bench::exec(raw,
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000000) "
            "INSERT INTO STOKLAR SELECT i, printf('K%07d',i), 'Stok kalemi ' || "
            "((i*7919)%1000000), "
            "i%50, ((i*31)%100000)/100.0, printf('2024-%02d-%02d',1+i%12,1+i%28) FROM n");
        bench::exec(raw, "COMMIT");
        bench::exec(raw, "PRAGMA synchronous=FULL");
        bench::exec(raw, "PRAGMA journal_mode=WAL");
        sqlite3_close(raw);
    }

    // A standard form over the table, shown, with its first rows in the grid. `name` keys its
    // FORMLAR row, written with the record limit in force at its first opening.
    std::unique_ptr<TFStdDev> openList(
        const QString &name = QStringLiteral("FSTOKLAR"), int limit = -1)
    {
        if (limit >= 0)
            StdListRecordLimit = limit;
        return showList(name, QStringLiteral("STOKLAR"));
    }

    QByteArray cacheSize;
};

Station &station()
{
    static Station s;
    return s;
}

grid::FilterGroup codeFilter()
{
    grid::FilterCondition c;
    c.column.fieldName = QStringLiteral("KODU");
    c.op = grid::FilterOperator::Equal;
    c.value = QStringLiteral("K00123");
    grid::FilterGroup root;
    root.items << grid::FilterGroup::leaf(c);
    return root;
}

QString g_openSql, g_filterSql, g_sortSql, g_sortAllSql;
int g_sortAllRows = 0;

void BM_Open_Form(benchmark::State &state)
{
    Station &s = station();
    bench::measure(state, "open (form)", [&] {
        auto form = s.openList();
        if (form->ui->DBG->model()->rowCount() == 0)
            state.SkipWithError("no rows shown");
        g_openSql = form->tDBG->BuildSelectText();
    });
}

void BM_Open_Raw(benchmark::State &state)
{
    Station &s = station();
    bench::measure(
        state, "open (raw)", [&] { benchmark::DoNotOptimize(s.stepRaw(s.raw, g_openSql)); });
}

// The filter's three sides take turns within each iteration, each starting it in its turn, so a
// change in the machine's load falls on all three alike rather than on whichever ran then.
void BM_Filter(benchmark::State &state)
{
    Station &s = station();
    auto form = s.openList();
    const auto filterForm = [&] {
        form->ui->DBG->setFilterCriteria(codeFilter());
        form->DBGDataControllerFilterBeforeChange();
        if (form->tDBG->recordCount() != 100)
            state.SkipWithError("filter gave another row count");
    };
    const auto clearFilter = [&] {
        form->ui->DBG->clearFilter();
        form->DBGDataControllerFilterBeforeChange();
    };
    // Once untimed: the statement both raw sides run is the one the form ran.
    filterForm();
    g_filterSql = form->tDBG->BuildSelectText();
    clearFilter();

    bench::takeTurns(state,
        { { "filter (form)", filterForm, clearFilter },
            { "filter (raw)",
                [&] {
                    if (s.stepRaw(s.raw, g_filterSql) != 100)
                        state.SkipWithError("raw filter gave another row count");
                } },
            { "filter (raw, built-in LIKE)", [&] {
                 if (s.stepRaw(s.rawBuiltIn, g_filterSql) != 100)
                     state.SkipWithError("raw filter gave another row count");
             } } });
}

void BM_Sort_Form(benchmark::State &state)
{
    Station &s = station();
    auto form = s.openList();
    bool descending = true;
    bench::measure(state, "sort (form)", [&] {
        form->ui->DBG->setSortedColumns({ { QStringLiteral("FIYAT"), descending, true } });
        form->DBGDataControllerSortingChanged();
        g_sortSql = form->tDBG->BuildSelectText();
        descending = !descending;
    });
}

void BM_Sort_Raw(benchmark::State &state)
{
    Station &s = station();
    bench::measure(
        state, "sort (raw)", [&] { benchmark::DoNotOptimize(s.stepRaw(s.raw, g_sortSql)); });
}

// The header sort with the record limit off: the form reads its first rows of the sorted result
// and counts the rest; the raw side reads as many first rows of the same ORDER BY.
void BM_SortNoLimit(benchmark::State &state)
{
    Station &s = station();
    const int limit = StdListRecordLimit;
    auto form = s.openList(QStringLiteral("FSTOKLAR_TUMU"), 0);
    bool descending = true;
    const auto sortForm = [&] {
        form->ui->DBG->setSortedColumns({ { QStringLiteral("ADI"), descending, true } });
        form->DBGDataControllerSortingChanged();
        descending = !descending;
        g_sortAllSql = form->tDBG->BuildSelectText();
        g_sortAllRows = form->tDBG->fetchedCount();
        if (form->tDBG->recordCount() != 1000000)
            state.SkipWithError("the unlimited list counts another number of rows");
    };
    sortForm(); // once untimed: the statement and the rows the raw side reads
    bench::takeTurns(state,
        { { "sort, no limit (form)", sortForm },
            { "sort, no limit (raw, same first rows)", [&] {
                 if (s.stepRaw(s.raw, g_sortAllSql, g_sortAllRows) != g_sortAllRows)
                     state.SkipWithError("raw gave fewer rows");
             } } });
    StdListRecordLimit = limit;
}

BENCHMARK(BM_Open_Form)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Open_Raw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Filter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_Sort_Form)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Sort_Raw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SortNoLimit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

void report()
{
    std::printf("\nopen:   %s\nfilter: %s\nsort:   %s\nsort, no limit: %s (%d first rows)\n"
                "raw connections: %s\n",
        qPrintable(g_openSql), qPrintable(g_filterSql), qPrintable(g_sortSql),
        qPrintable(g_sortAllSql), g_sortAllRows, station().cacheSize.constData());

    bench::printTimes({ "open (form)", "open (raw)", "filter (form)", "filter (raw)",
        "filter (raw, built-in LIKE)", "sort (form)", "sort (raw)", "sort, no limit (form)",
        "sort, no limit (raw, same first rows)" });

    // The ratios last: form over raw at p50 and at p99.
    bench::printRatios({
        { "open (form)", "open (raw)", "(open < 200 ms)" },
        { "filter (form)", "filter (raw)", "<= 3x" },
        { "filter (form)", "filter (raw, built-in LIKE)", "<= 1.5x" },
        { "sort (form)", "sort (raw)", "<= 3x" },
        { "sort, no limit (form)", "sort, no limit (raw, same first rows)", "<= 1.5x" },
    });
}

} // namespace

int main(int argc, char **argv)
{
    return bench::runInStation(argc, argv, report);
}
