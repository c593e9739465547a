// The reporting tool's criteria dialog for a sorted report over 1,000,000 rows, from "Raporla"
// to the dialog on the screen with its field list: the frame learns the report's fields and
// types from the prepared statement, so the ORDER BY (on a column no index serves) never runs.
//
// BM_CriteriaDialog: the dialog made, its frame prepared for the report and shown. Beside it,
// BM_FirstSortedRowRaw: the same SELECT's first row stepped on sqlite3, which is what learning
// the fields by running the report costs (the whole sort before the first row).
// Printed last: the dialog against that first row; the target is the dialog under 100 ms. The
// slowest run is the process's first dialog, which also pays for Qt's first widgets.

#include "platform/db/Connection.h"
#include "reporting/FReportingToolFilter.h"
#include "reporting/ReportDesigner.h"
#include "reporting/frmFilter.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const char *const kSql = "SELECT ID, TARIH, ADI, ADET, TUTAR FROM SATIS ORDER BY ADI DESC";

struct Bench
{
    QTemporaryDir dir;
    db::Connection company;
    sqlite3 *raw = nullptr;

    Bench()
    {
        QDir(dir.path()).mkpath(QStringLiteral("DB"));
        const QByteArray file
            = QDir(dir.path()).filePath(QStringLiteral("DB/OTEL.sqlite")).toUtf8();
        // The rows are made on sqlite3 in one statement: what is timed is the dialog, not this.
        sqlite3 *made = nullptr;
        sqlite3_open(file.constData(), &made);
        bench::exec(made, "PRAGMA journal_mode=WAL");
        bench::exec(made,
            "CREATE TABLE SATIS (ID INTEGER PRIMARY KEY, TARIH DATETIME, "
            "ADI NVARCHAR(30), ADET INT, TUTAR MONEY)");
        bench::exec(made,
            "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N "
            "WHERE I < 1000000) INSERT INTO SATIS SELECT I, printf('2026-12-%02d "
            "10:00:00', 1 + I % 28), 'Müşteri ' || (I * 7919 % 1000000), I % 1000, "
            "I * 0.25 FROM N");
        bench::exec(made, "PRAGMA wal_checkpoint(TRUNCATE)");
        sqlite3_close(made);
        company.setBaseFolder(dir.path());
        company.setConnectionString(
            QStringLiteral("Provider=SQLOLEDB;Initial Catalog=OTEL;Data Source=sqlite:DB"));
        company.open();
        sqlite3_open_v2(file.constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    }
    ~Bench() { sqlite3_close(raw); }
};

Bench *data = nullptr;

void BM_CriteriaDialog(benchmark::State &state)
{
    TVorReportDesigner designer;
    designer.setCnn(&data->company);
    designer.setCnnList(&data->company);
    designer.setReportCaption(QStringLiteral("Satışlar"));
    designer.SetReportSql(QString::fromLatin1(kSql));
    bench::measure(state, "criteria dialog", [&] {
        TFReportingToolFilter dialog;
        dialog.frmFilter1->PrepareFilter(&designer);
        dialog.show();
        QCoreApplication::processEvents();
        if (dialog.frmFilter1->Fields().size() != 5 || !dialog.frmFilter1->PrepareError().isEmpty())
            state.SkipWithError("the frame did not learn the report's fields");
        benchmark::DoNotOptimize(dialog.frmFilter1->TableCB(0)->count());
    });
}

void BM_FirstSortedRowRaw(benchmark::State &state)
{
    bench::measure(state, "first sorted row, raw sqlite3",
        [] { bench::stepRows(bench::prepare(data->raw, kSql), 1); });
}

BENCHMARK(BM_CriteriaDialog)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_FirstSortedRowRaw)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    bench::keepPlatformNotesOut();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Bench made;
    data = &made;
    benchmark::RunSpecifiedBenchmarks();
    bench::printTimes({ "criteria dialog", "first sorted row, raw sqlite3" });
    std::printf("\ncriteria dialog %.2f ms (target under 100 ms) against the raw first sorted row "
                "%.2f ms, which running the report to learn its fields would cost\n",
        bench::percentile(bench::samples()["criteria dialog"], 0.5),
        bench::percentile(bench::samples()["first sorted row, raw sqlite3"], 0.5));
    bench::printRatios(
        { { "criteria dialog", "first sorted row, raw sqlite3", "the dialog under 100 ms" } });
    data = nullptr;
    benchmark::Shutdown();
    return 0;
}
