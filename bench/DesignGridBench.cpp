// The design frame's grid over 1,000,000 rows beside the same work on the sqlite3 C API: a footer
// sum (the grid asks its owner, which runs one aggregate over the result, as the design frame
// does) against the same aggregate run raw; and a walk to the end of a result sorted by columns
// that have no index (what a footer summed in the grid or a "Grid Mod" off reads) against the
// same ORDER BY stepped raw with every value read. Prints the ratio of each pair last.

#include "BenchSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/grid/GridView.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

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
            "VARCHAR(20), TUTAR FLOAT, ODA INT);"
            "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 1000000) "
            "INSERT INTO MISAFIR SELECT I, 'Misafir ' || I, 'Şehir ' || (I % 81), "
            "(I * 7919 % 100003) * 1.25, 100 + I % 400 FROM N;");
    }
    ~Data() { sqlite3_close(raw); }
};

Data *data = nullptr;

const QString ReportSql = QStringLiteral("SELECT ID, ADI, SEHIR, TUTAR, ODA FROM MISAFIR");
const char *const SortedSql
    = "SELECT ID, ADI, SEHIR, TUTAR, ODA FROM MISAFIR ORDER BY SEHIR, TUTAR DESC, ID";

// A grid over the report's rows whose footer total comes from one aggregate, as the design
// frame gives it.
struct FooterGrid
{
    db::Query query;
    db::DataSource source;
    grid::GridView view;

    FooterGrid()
    {
        query.setConnection(&data->conn);
        query.setSql(ReportSql);
        query.openReadOnly();
        source.setDataSet(&query);
        view.setDataSource(&source);
        view.setFooterVisible(true);
    }
    void sourceTotals()
    {
        view.setSummarySource([](const QMap<QString, grid::SummaryKind> &wanted) {
            QMap<QString, QVariant> totals;
            const std::optional<QVariantList> row = data->conn.readRowWaiting(
                QStringLiteral("SELECT SUM([TUTAR]) FROM (") + ReportSql + QStringLiteral(") T"),
                {}, QStringLiteral("Toplamlar hesaplanıyor..."));
            if (row && !row->isEmpty())
                totals.insert(wanted.firstKey(), row->first());
            return totals;
        });
    }
};

void BM_FooterSum(benchmark::State &state)
{
    FooterGrid grid;
    grid.sourceTotals();
    grid.view.setColumnSummary(QStringLiteral("TUTAR"), grid::SummaryKind::Sum);
    bench::measure(state, "footer sum grid", [&] {
        grid.sourceTotals(); // the rows changed: the total is asked again
        benchmark::DoNotOptimize(grid.view.footerValue(QStringLiteral("TUTAR")));
    });
}

void BM_FooterSumRaw(benchmark::State &state)
{
    bench::measure(state, "footer sum raw", [] {
        sqlite3_stmt *st = bench::prepare(data->raw,
            "SELECT SUM([TUTAR]) FROM (SELECT ID, ADI, SEHIR, TUTAR, ODA FROM MISAFIR) T");
        benchmark::DoNotOptimize(bench::stepRows(st));
    });
}

void BM_SortedWalk(benchmark::State &state)
{
    bench::measure(state, "sorted walk grid", [] {
        db::Query query;
        query.setConnection(&data->conn);
        query.setSql(QString::fromLatin1(SortedSql));
        query.openReadOnly();
        db::DataSource source;
        source.setDataSet(&query);
        grid::GridView view;
        view.setDataSource(&source);
        // A footer summed in the grid needs every row of the sorted result.
        view.setColumnSummary(QStringLiteral("TUTAR"), grid::SummaryKind::Sum);
        view.setFooterVisible(true);
        benchmark::DoNotOptimize(view.footerValue(QStringLiteral("TUTAR")));
        if (!query.allFetched() || query.recordCount() != 1000000) {
            std::fprintf(stderr, "bench: the walk did not reach the end\n");
            std::exit(1);
        }
    });
}

void BM_SortedWalkRaw(benchmark::State &state)
{
    bench::measure(state, "sorted walk raw", [] {
        sqlite3_stmt *st = bench::prepare(data->raw, SortedSql);
        benchmark::DoNotOptimize(bench::stepRows(st));
    });
}

BENCHMARK(BM_FooterSumRaw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_FooterSum)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_SortedWalkRaw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortedWalk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    bench::keepPlatformNotesOut();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Data d;
    data = &d;
    benchmark::RunSpecifiedBenchmarks();
    bench::printTimes(
        { "footer sum raw", "footer sum grid", "sorted walk raw", "sorted walk grid" });
    bench::printRatios({ { "footer sum grid", "footer sum raw", "1.5x" },
        { "sorted walk grid", "sorted walk raw", "1.5x" } });
    data = nullptr;
    return 0;
}
