// The dataset beside the same work done straight on the sqlite3 C API: opening 100,000 rows into
// memory, locating one of them, and posting a change to one. Each raw side does the least that
// gives the same result: its statement prepared once, values bound, rows stepped with every value
// read where SQLite holds it, no copies. What the dataset does beyond that is its own cost.
// Prints the ratio of each pair last.

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QSet>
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
        locate = prepare("SELECT ID FROM MISAFIR WHERE ADI = ?");
        update = prepare("UPDATE MISAFIR SET TUTAR=? WHERE ID=?");
    }
    ~Bench()
    {
        for (sqlite3_stmt *s : { selectAll, locate, update })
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
    sqlite3_stmt *locate = nullptr;
    sqlite3_stmt *update = nullptr;
};

Bench *bench = nullptr;

// Every value of every row, read as SQLite stores it.
void BM_OpenRaw(benchmark::State &state)
{
    sqlite3_stmt *stmt = bench->selectAll;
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
        bench->ds.close();
        bench->ds.open();
        bench->ds.fetchAll();
        if (bench->ds.fetchedCount() != kRows)
            state.SkipWithError("dataset read the wrong row count");
    }
}

void BM_LocateRaw(benchmark::State &state)
{
    const std::string key = QStringLiteral("Misafir %1").arg(kLocateRow).toStdString();
    sqlite3_stmt *stmt = bench->locate;
    sqlite3_bind_text(stmt, 1, key.c_str(), int(key.size()), SQLITE_STATIC);
    for (auto _ : state) {
        const bool found
            = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) == kLocateRow;
        sqlite3_reset(stmt);
        if (!found)
            state.SkipWithError("raw locate found nothing");
    }
}

void BM_LocateDataSet(benchmark::State &state)
{
    const QString key = QStringLiteral("Misafir %1").arg(kLocateRow);
    for (auto _ : state) {
        bench->ds.first();
        if (!bench->ds.locate(QStringLiteral("ADI"), key))
            state.SkipWithError("dataset locate found nothing");
    }
}

void BM_PostRaw(benchmark::State &state)
{
    double amount = 1;
    sqlite3_stmt *stmt = bench->update;
    sqlite3_bind_int(stmt, 2, 501); // the dataset's record 501
    for (auto _ : state) {
        sqlite3_bind_double(stmt, 1, amount += 1);
        if (sqlite3_step(stmt) != SQLITE_DONE || sqlite3_changes(bench->raw) != 1)
            state.SkipWithError("raw update failed");
        sqlite3_reset(stmt);
    }
}

void BM_PostDataSet(benchmark::State &state)
{
    bench->ds.setRecNo(501);
    db::Field *amount = bench->ds.fieldByName(QStringLiteral("TUTAR"));
    double value = 1;
    for (auto _ : state) {
        bench->ds.edit();
        amount->setAsFloat(value += 1);
        bench->ds.post();
    }
}

BENCHMARK(BM_OpenRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocateDataSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PostRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PostDataSet)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's CPU time per iteration (the mean, with repetitions) for the ratios:
// the machine is shared, and waiting on the disk is the same for both sides.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.iterations <= 0)
                continue;
            const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            const QString name = QString::fromStdString(run.run_name.function_name);
            if (mean || (run.run_type == Run::RT_Iteration && !means.contains(name))) {
                times[name] = run.cpu_accumulated_time / double(run.iterations);
                if (mean)
                    means.insert(name);
            }
        }
    }
    QMap<QString, double> times;
    QSet<QString> means;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Bench data;
    bench = &data;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const struct
    {
        const char *what;
        const char *raw;
        const char *dataSet;
        double target;
    } pairs[] = {
        { "open 100,000 rows", "BM_OpenRaw", "BM_OpenDataSet", 3.0 },
        { "locate", "BM_LocateRaw", "BM_LocateDataSet", 2.0 },
        { "post one row", "BM_PostRaw", "BM_PostDataSet", 2.0 },
    };
    std::printf("\n%-20s %10s %8s\n", "dataset / raw (CPU)", "ratio", "target");
    for (const auto &p : pairs) {
        const double raw = reporter.times.value(QString::fromLatin1(p.raw));
        const double ds = reporter.times.value(QString::fromLatin1(p.dataSet));
        if (raw > 0 && ds > 0)
            std::printf("%-20s %9.2fx %7.1fx%s\n", p.what, ds / raw, p.target,
                ds / raw <= p.target ? "" : "  (over target)");
    }
    bench = nullptr;
    benchmark::Shutdown();
    return 0;
}
