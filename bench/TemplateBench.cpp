// A 100,000-row detail block expanded to text, beside a plain loop that formats the same columns
// with QString::arg over the same open dataset, every row read before either clock. Prints the
// ratio last.

#include "output/DetailBlock.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/sys/FormatSettings.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {

// Rows inserted and then read by both sides. Group names change every 1,000 rows, so i from 1 to
// 100000 gives G0 through G100.
constexpr int kRows = 100000;

// Owns the whole fixture. Members are built in declared order, so the temporary folder exists
// before the connection names a file in it. They are destroyed in reverse, so the dataset and
// connection close before the folder goes.
struct Bench
{
    QTemporaryDir dir;
    db::Connection conn;
    db::DataSet ds;

    Bench()
    {
        sys::FormatSettings::setTurkish();
        conn.setCreateIfMissing(true);
        conn.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;")
                                     .arg(QDir(dir.path()).filePath("bench.sqlite")));
        conn.open();
        conn.execute(QStringLiteral(
            "CREATE TABLE KON (GRUP VARCHAR(5), ADI VARCHAR(30), ODA INTEGER, TUTAR FLOAT)"));
        // All 100,000 inserts commit together at commitTrans.
        conn.beginTrans();
        // Row i=1 gives (G0, Misafir 1, 101, 1.25), and i=1000 gives (G1, Misafir 1000, 300,
        // 1250).
        for (int i = 1; i <= kRows; ++i)
            conn.execute(QStringLiteral("INSERT INTO KON VALUES (?, ?, ?, ?)"),
                { QStringLiteral("G%1").arg(i / 1000), QStringLiteral("Misafir %1").arg(i),
                    100 + i % 400, i * 1.25 });
        conn.commitTrans();
        ds.setConnection(&conn);
        ds.setCommandText(QStringLiteral("SELECT * FROM KON ORDER BY GRUP"));
        ds.open();
        // All rows read now: whichever side ran first would otherwise read them on its clock.
        ds.fetchAll();
    }
};

// Set by main only around RunSpecifiedBenchmarks. The benchmark functions are free functions and
// reach the fixture through it.
Bench *g_bench = nullptr;

void BM_PlainLoop(benchmark::State &state)
{
    for (auto _ : state) {
        // Fresh output each iteration, so every pass builds all lines from empty.
        QStringList lines;
        db::DataSet &ds = g_bench->ds;
        double total = 0;
        int number = 0;
        // Walks the rows already fetched, looking each field up by name on every row.
        for (ds.first(); !ds.eof(); ds.next()) {
            const double amount = ds.fieldByName(QStringLiteral("TUTAR"))->asFloat();
            total += amount;
            // Negative QString::arg widths left-align (name in 20, group in 5) and positive ones
            // right-align. The amount is fixed at 2 decimals in a width of 12.
            lines.append(QStringLiteral(" %1 %2 %3 %4 %5")
                             .arg(++number, 6)
                             .arg(ds.fieldByName(QStringLiteral("ADI"))->asString(), -20)
                             .arg(ds.fieldByName(QStringLiteral("ODA"))->asInteger(), 5)
                             .arg(amount, 12, 'f', 2)
                             .arg(ds.fieldByName(QStringLiteral("GRUP"))->asString(), -5));
        }
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

void BM_DetailBlock(benchmark::State &state)
{
    for (auto _ : state) {
        // A new job per iteration, so Lines starts from the single template line on every pass.
        output::TextPrintJob job;
        job.DetailDataset = &g_bench->ds;
        job.Lines = QStringList { QStringLiteral(
            "{[>#   ][ADI                ][+ODA ][~2TUTAR     ][GRUP ]}") };
        output::PrintTemplateReport(job);
        benchmark::DoNotOptimize(job.Lines);
    }
}
BENCHMARK(BM_DetailBlock)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Built after Initialize has taken its flags and before any benchmark runs, so the table build
    // and fetch stay off both clocks.
    Bench b;
    g_bench = &b;
    // The labels it gives each benchmark are the names printRatios pairs below.
    bench::SampleReporter reporter(bench::SampleReporter::Cpu,
        { { "BM_DetailBlock", "detail block" }, { "BM_PlainLoop", "plain QString::arg loop" } });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_bench = nullptr;
    benchmark::Shutdown();
    bench::printRatios({ { "detail block", "plain QString::arg loop", "(CPU time)" } });
    return 0;
}
