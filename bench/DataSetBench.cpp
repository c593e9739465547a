// The dataset beside the same work done straight on the sqlite3 C API: opening 100,000 rows into
// memory, locating one of them, and posting a change to one. Each raw side does the least that
// gives the same result: its statement prepared once, values bound, rows stepped with every value
// read where SQLite holds it, no copies. The locate finds a row among rows already held, on both
// sides: the dataset scans the rows it has read, the raw side scans the same column read once into
// plain UTF-8 strings. What the dataset does beyond that is its own cost. Prints the ratio of each
// pair last (CPU time).

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kLocateRow = 90000;

struct Bench
{
    QTemporaryDir dir;
    QString file;
    sqlite3 *raw = nullptr;
    db::Connection conn;
    db::DataSet ds;

    Bench()
    {
        file = QDir(dir.path()).filePath(QStringLiteral("bench.sqlite"));
        conn.setCreateIfMissing(true);
        conn.setConnectionString(
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(file));
        conn.open();
        conn.execute(
            QStringLiteral("CREATE TABLE MISAFIR (ID INTEGER PRIMARY KEY, ADI VARCHAR(40), "
                           "SEHIR NVARCHAR(20), TUTAR MONEY, GIRIS DATETIME, ODA INT)"));
        conn.beginTrans();
        for (int i = 1; i <= kRows; ++i)
            conn.execute(QStringLiteral("INSERT INTO MISAFIR VALUES (?, ?, ?, ?, ?, ?)"),
                { i, QStringLiteral("Misafir %1").arg(i), QStringLiteral("Şehir %1").arg(i % 81),
                    i * 1.25,
                    QStringLiteral("2026-12-%1 10:00:00").arg(1 + i % 28, 2, 10, QChar(u'0')),
                    100 + i % 400 });
        conn.commitTrans();
        // Both sides then read the pages from the database file, not from a long write-ahead log.
        conn.scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        // The raw side works under the same journal and sync settings as the connection.
        const QString journal = conn.scalar(QStringLiteral("PRAGMA journal_mode")).toString();
        const QString sync = conn.scalar(QStringLiteral("PRAGMA synchronous")).toString();
        sqlite3_exec(raw,
            QStringLiteral("PRAGMA journal_mode=%1; PRAGMA synchronous=%2")
                .arg(journal, sync)
                .toUtf8()
                .constData(),
            nullptr, nullptr, nullptr);
        ds.setConnection(&conn);
        ds.setCommandText(QStringLiteral("SELECT * FROM MISAFIR"));
        ds.open();

        selectAll = prepare("SELECT * FROM MISAFIR");
        update = prepare("UPDATE MISAFIR SET TUTAR=? WHERE ID=?");
        // The raw side's held rows for the locate: each ID with its name as SQLite gives it.
        sqlite3_stmt *names = prepare("SELECT ID, ADI FROM MISAFIR");
        while (sqlite3_step(names) == SQLITE_ROW) {
            ids.push_back(sqlite3_column_int(names, 0));
            adi.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(names, 1)),
                size_t(sqlite3_column_bytes(names, 1)));
        }
        sqlite3_finalize(names);
    }
    ~Bench()
    {
        for (sqlite3_stmt *s : { selectAll, update })
            sqlite3_finalize(s);
        sqlite3_close(raw);
    }

    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(raw, sql, -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bench: %s: %s\n", sql, sqlite3_errmsg(raw));
            std::exit(1);
        }
        return s;
    }

    sqlite3_stmt *selectAll = nullptr;
    sqlite3_stmt *update = nullptr;
    std::vector<int> ids;
    std::vector<std::string> adi;
};

Bench *g_bench = nullptr;

// Every value of every row, read as SQLite stores it.
void BM_OpenRaw(benchmark::State &state)
{
    sqlite3_stmt *stmt = g_bench->selectAll;
    const int n = sqlite3_column_count(stmt);
    for (auto _ : state) {
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i)
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER:
                    benchmark::DoNotOptimize(sqlite3_column_int64(stmt, i));
                    break;
                case SQLITE_FLOAT:
                    benchmark::DoNotOptimize(sqlite3_column_double(stmt, i));
                    break;
                case SQLITE_TEXT:
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, i));
                    benchmark::DoNotOptimize(sqlite3_column_bytes(stmt, i));
                    break;
                default:
                    break;
                }
            ++rows;
        }
        sqlite3_reset(stmt);
        if (rows != kRows)
            state.SkipWithError("raw open read the wrong row count");
    }
}

// A dataset reads its rows as they are needed; here it reads all of them, as the raw side does.
void BM_OpenDataSet(benchmark::State &state)
{
    for (auto _ : state) {
        g_bench->ds.close();
        g_bench->ds.open();
        g_bench->ds.fetchAll();
        if (g_bench->ds.fetchedCount() != kRows)
            state.SkipWithError("dataset read the wrong row count");
    }
}

// From the first held row to the one whose name is the key, as the dataset's locate goes.
void BM_LocateRaw(benchmark::State &state)
{
    const std::string key = QStringLiteral("Misafir %1").arg(kLocateRow).toStdString();
    const std::vector<std::string> &adi = g_bench->adi;
    for (auto _ : state) {
        size_t row = 0;
        while (row < adi.size() && adi[row] != key)
            ++row;
        benchmark::DoNotOptimize(row);
        if (row == adi.size() || g_bench->ids[row] != kLocateRow)
            state.SkipWithError("raw locate found nothing");
    }
}

void BM_LocateDataSet(benchmark::State &state)
{
    const QString key = QStringLiteral("Misafir %1").arg(kLocateRow);
    g_bench->ds.fetchAll(); // rows held, as on the raw side
    for (auto _ : state) {
        g_bench->ds.first();
        if (!g_bench->ds.locate(QStringLiteral("ADI"), key))
            state.SkipWithError("dataset locate found nothing");
    }
}

void BM_PostRaw(benchmark::State &state)
{
    double amount = 1;
    sqlite3_stmt *stmt = g_bench->update;
    sqlite3_bind_int(stmt, 2, 501); // the dataset's record 501
    for (auto _ : state) {
        sqlite3_bind_double(stmt, 1, amount += 1);
        if (sqlite3_step(stmt) != SQLITE_DONE || sqlite3_changes(g_bench->raw) != 1)
            state.SkipWithError("raw update failed");
        sqlite3_reset(stmt);
    }
}

void BM_PostDataSet(benchmark::State &state)
{
    g_bench->ds.setRecNo(501);
    db::Field *amount = g_bench->ds.fieldByName(QStringLiteral("TUTAR"));
    double value = 1;
    for (auto _ : state) {
        g_bench->ds.edit();
        amount->setAsFloat(value += 1);
        g_bench->ds.post();
    }
}

BENCHMARK(BM_OpenRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocateDataSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PostRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PostDataSet)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Bench data;
    g_bench = &data;
    bench::SampleReporter reporter(bench::SampleReporter::Cpu,
        { { "BM_OpenRaw", "open 100,000 rows (raw sqlite3)" },
            { "BM_OpenDataSet", "open 100,000 rows (dataset)" },
            { "BM_LocateRaw", "locate (raw, held rows)" },
            { "BM_LocateDataSet", "locate (dataset)" }, { "BM_PostRaw", "post one row (raw)" },
            { "BM_PostDataSet", "post one row (dataset)" } });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_bench = nullptr;
    benchmark::Shutdown();
    // CPU time: the machine is shared, and waiting on the disk is the same for both sides.
    bench::printRatios({
        { "open 100,000 rows (dataset)", "open 100,000 rows (raw sqlite3)", "<= 3x" },
        { "locate (dataset)", "locate (raw, held rows)", "<= 2x" },
        { "post one row (dataset)", "post one row (raw)", "<= 2x" },
    });
    return 0;
}
