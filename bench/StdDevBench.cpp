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
#include "forms/StdDev.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/SqliteTranslator.h"
#include "platform/grid/GridView.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessagePresenter.h"
#include "tools/demo/DemoDatabase.h"

#include "bench/BenchOpeners.h"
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

struct Station
{
    QTemporaryDir dir;
    // The station's functions and cache size; the same with SQLite's own functions.
    sqlite3 *raw = nullptr;
    sqlite3 *rawBuiltIn = nullptr;
    std::unique_ptr<TFSDM> sdm;
    ui::MessageRecorder messages;

    Station()
    {
        DemoOptions options;
        options.guests = 30;
        DemoDatabase::create(dir.path(), options);
        const QString file = QDir(dir.path()).filePath(QStringLiteral("DB/OTEL.sqlite"));
        fill(file);

        ui::setPresenter(&messages);
        TFSDM::SetProgramFolderPath(dir.path());
        sdm = std::make_unique<TFSDM>();
        FSDM = sdm.get();
        sdm->CreateTablesFromModule<TFDMSTDTABLO>();
        StdListRecordLimit
            = sdm->ReadConfig(QStringLiteral("DataSet"),
                     QStringLiteral("Listelerde Std Kayit Sayisi"), QStringLiteral("1000"))
                  .toInt();

        // Both raw connections read through a page cache as large as the station's.
        const QByteArray cache = "PRAGMA cache_size="
            + sdm->DB->scalar(QStringLiteral("PRAGMA cache_size")).toByteArray();
        for (sqlite3 **handle : { &raw, &rawBuiltIn }) {
            if (sqlite3_open_v2(file.toUtf8().constData(), handle, SQLITE_OPEN_READWRITE, nullptr)
                != SQLITE_OK) {
                std::fprintf(stderr, "bench: cannot open %s\n", qPrintable(file));
                std::exit(1);
            }
            bench::exec(*handle, cache.constData());
        }
        db::registerSqliteExtensions(raw);
        cacheSize = cache;
    }

    ~Station()
    {
        sdm.reset();
        FSDM = nullptr;
        ui::setPresenter(nullptr);
        sqlite3_close(raw);
        sqlite3_close(rawBuiltIn);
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
        auto form = std::make_unique<TFStdDev>();
        form->setObjectName(name);
        form->tDBG->setConnection(sdm->DB);
        form->tDBG->seteTableName(QStringLiteral("STOKLAR"));
        form->show();
        QApplication::processEvents();
        return form;
    }

    // Steps through every row (or the first `limit`) of the statement the connection ran for
    // the list.
    int runRaw(const QString &tsql, sqlite3 *handle, int limit = -1)
    {
        const QByteArray sql = sdm->DB->translate(tsql).toUtf8();
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(handle, sql.constData(), -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bench: %s: %s\n", sql.constData(), sqlite3_errmsg(handle));
            std::exit(1);
        }
        int rows = 0;
        while ((limit < 0 || rows < limit) && sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(s, c));
            ++rows;
        }
        sqlite3_finalize(s);
        return rows;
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
        if (form->DBG->model()->rowCount() == 0)
            state.SkipWithError("no rows shown");
        g_openSql = form->tDBG->BuildSelectText();
    });
}

void BM_Open_Raw(benchmark::State &state)
{
    Station &s = station();
    bench::measure(
        state, "open (raw)", [&] { benchmark::DoNotOptimize(s.runRaw(g_openSql, s.raw)); });
}

// The filter's three sides take turns within each iteration, each starting it in its turn, so a
// change in the machine's load falls on all three alike rather than on whichever ran then.
void BM_Filter(benchmark::State &state)
{
    Station &s = station();
    auto form = s.openList();
    const auto filterForm = [&] {
        form->DBG->setFilterCriteria(codeFilter());
        form->DBGDataControllerFilterBeforeChange();
        if (form->tDBG->recordCount() != 100)
            state.SkipWithError("filter gave another row count");
    };
    const auto clearFilter = [&] {
        form->DBG->clearFilter();
        form->DBGDataControllerFilterBeforeChange();
    };
    // Once untimed: the statement both raw sides run is the one the form ran.
    filterForm();
    g_filterSql = form->tDBG->BuildSelectText();
    clearFilter();

    struct Side
    {
        std::vector<double> &runs;
        std::function<void()> work;
    };
    Side sides[] = {
        { bench::samples()["filter (form)"], filterForm },
        { bench::samples()["filter (raw)"],
            [&] {
                if (s.runRaw(g_filterSql, s.raw) != 100)
                    state.SkipWithError("raw filter gave another row count");
            } },
        { bench::samples()["filter (raw, built-in LIKE)"],
            [&] {
                if (s.runRaw(g_filterSql, s.rawBuiltIn) != 100)
                    state.SkipWithError("raw filter gave another row count");
            } },
    };
    int first = 0;
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) {
            Side &side = sides[(first + k) % 3];
            const auto start = std::chrono::steady_clock::now();
            side.work();
            const auto end = std::chrono::steady_clock::now();
            side.runs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            if (&side == &sides[0])
                clearFilter();
        }
        first = (first + 1) % 3;
        state.SetIterationTime(sides[0].runs.back() / 1000.0);
    }
}

void BM_Sort_Form(benchmark::State &state)
{
    Station &s = station();
    auto form = s.openList();
    bool descending = true;
    bench::measure(state, "sort (form)", [&] {
        form->DBG->setSortedColumns({ { QStringLiteral("FIYAT"), descending, true } });
        form->DBGDataControllerSortingChanged();
        g_sortSql = form->tDBG->BuildSelectText();
        descending = !descending;
    });
}

void BM_Sort_Raw(benchmark::State &state)
{
    Station &s = station();
    bench::measure(
        state, "sort (raw)", [&] { benchmark::DoNotOptimize(s.runRaw(g_sortSql, s.raw)); });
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
        form->DBG->setSortedColumns({ { QStringLiteral("ADI"), descending, true } });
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
                 if (s.runRaw(g_sortAllSql, s.raw, g_sortAllRows) != g_sortAllRows)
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    bench::registerOpeners();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    report();
    return 0;
}
