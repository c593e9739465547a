// A report definition run as the reporting tool runs one by its GUID: the definition read from
// the set-up database, its SQL wrapped with a filter, the result opened to its first rows and a
// grid made with the stored layout, over a table of 1,000,000 rows. Beside it the same filtered
// SELECT on the sqlite3 C API, prepared and stepped to the same number of rows with every value
// read. The definition's open is timed without the grid and with it, until the grid's first rows
// are painted. The grid counts the result only after them, since SQLite finds the count of a
// filtered result by reading all of it: the time until that count is in is printed beside.
// Prints the ratios last.

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Query.h"
#include "reporting/ReportDesigner.h"
#include "reporting/ReportGrid.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const char *const kWhere = "  ( 1=1  AND (SEHIR = 'Şehir 7')  AND (TUTAR >= '1000') )";

struct Bench
{
    QTemporaryDir dir;
    db::Connection cnn; // the company database, DARVOSETUP attached by name
    sqlite3 *raw = nullptr;
    QString guid;
    QString rawSql;

    Bench()
    {
        const QString folder = QDir(dir.path()).filePath(QStringLiteral("DB"));
        QDir().mkpath(folder);
        auto text = [&](const char *database) {
            return QStringLiteral("Provider=SQLOLEDB.1;Data Source=sqlite:%1;Initial Catalog=%2")
                .arg(folder, QLatin1String(database));
        };
        {
            db::Connection setup;
            setup.setCreateIfMissing(true);
            setup.setConnectionString(text("DARVOSETUP"));
            setup.open();
            TVorReportDesigner::DBBakim(&setup);
        }
        cnn.setCreateIfMissing(true);
        cnn.setConnectionString(text("OTEL"));
        cnn.open();
        cnn.execute(QStringLiteral("CREATE TABLE MISAFIR (ID INTEGER PRIMARY KEY, ADI VARCHAR(40), "
                                   "SEHIR NVARCHAR(20), TUTAR FLOAT, GIRIS DATETIME, ODA INT)"));
        cnn.close();

        const QString file = QDir(folder).filePath(QStringLiteral("OTEL.sqlite"));
        sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        bench::exec(raw,
            "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 1000000) "
            "INSERT INTO MISAFIR SELECT I, 'Misafir ' || I, 'Şehir ' || (I % 81), I * 1.25, "
            "printf('2026-12-%02d 10:00:00', 1 + I % 28), 100 + I % 400 FROM N");
        bench::exec(raw, "PRAGMA wal_checkpoint(TRUNCATE)");

        cnn.open();
        const QString journal = cnn.scalar(QStringLiteral("PRAGMA journal_mode")).toString();
        const QString sync = cnn.scalar(QStringLiteral("PRAGMA synchronous")).toString();
        bench::exec(raw,
            QStringLiteral("PRAGMA journal_mode=%1; PRAGMA synchronous=%2")
                .arg(journal, sync)
                .toUtf8()
                .constData());

        auto report = TVorReportDesigner::CreateNewReport(1, QStringLiteral("Misafir Listesi"), {});
        report->setCnn(&cnn);
        report->setCnnList(&cnn);
        report->SetReportSql(
            QStringLiteral("SELECT ID, ADI, SEHIR, TUTAR, GIRIS, ODA FROM MISAFIR"));
        QList<TVorGridColumn> columns;
        for (const char *field : { "ID", "ADI", "SEHIR", "TUTAR", "GIRIS", "ODA" }) {
            TVorGridColumn c;
            c.FieldName = QString::fromLatin1(field);
            c.Caption = ReadableName(c.FieldName);
            c.Width = 90;
            columns << c;
        }
        report->GridDesign() = WriteGridLayout(columns, {});
        report->SaveReport();
        guid = GuidText(report->ReportId());
        rawSql = cnn.translate(
            WrapSqlWithFilter(report->GetSql(), QString::fromUtf8(kWhere), db::Engine::SQLite));
    }
    ~Bench() { sqlite3_close(raw); }
};

Bench *bench_ = nullptr;

int firstRows()
{
    return db::DataSet::defaultFetchSize();
}

void BM_RunReportRaw(benchmark::State &state)
{
    const QByteArray sql = bench_->rawSql.toUtf8();
    bench::measure(state, "first rows (raw sqlite3)", [&] {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(bench_->raw, sql.constData(), int(sql.size()), &s, nullptr);
        int rows = 0;
        while (rows < firstRows() && sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(s, c));
            ++rows;
        }
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(rows);
    });
}

// Loads the definition and opens its filtered SQL to the first rows.
db::Query *openReport(TVorReportDesigner &designer)
{
    designer.setCnn(&bench_->cnn);
    designer.setCnnList(&bench_->cnn);
    designer.LoadReport(bench_->guid, true);
    db::Query *q = designer.AdoQuery();
    q->setSql(
        WrapSqlWithFilter(designer.GetSql(), QString::fromUtf8(kWhere), bench_->cnn.engine()));
    q->open();
    return q;
}

void BM_OpenReportById(benchmark::State &state)
{
    bench::measure(state, "definition opened, no grid", [&] {
        TVorReportDesigner designer;
        db::Query *q = openReport(designer);
        benchmark::DoNotOptimize(q->fetchedCount());
        q->close();
    });
}

// Until the grid's first rows are painted; then, off that clock, until the count the grid puts
// off after them is in (the scroll bar spans the result), printed beside it.
void BM_RunReportById(benchmark::State &state)
{
    QWidget owner;
    owner.resize(900, 600);
    std::vector<double> &painted = bench::samples()["RunReportById-like, with the grid"];
    std::vector<double> &counted = bench::samples()["with the grid, until the result is counted"];
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        TVorReportDesigner designer;
        db::Query *q = openReport(designer);
        TVorReportGridView *view = CreateDatasetGridView(&owner, q);
        RestoreGridLayoutFromDesigner(view, &designer);
        view->resize(owner.size());
        benchmark::DoNotOptimize(view->grab());
        const auto shown = std::chrono::steady_clock::now();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view->model()->rowCount());
        const auto whole = std::chrono::steady_clock::now();
        FreeGridView(view);
        q->close();
        const double ms = std::chrono::duration<double, std::milli>(shown - start).count();
        painted.push_back(ms);
        counted.push_back(std::chrono::duration<double, std::milli>(whole - start).count());
        state.SetIterationTime(ms / 1000.0);
    }
}

BENCHMARK(BM_RunReportRaw)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_OpenReportById)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_RunReportById)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
        qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Bench data;
    bench_ = &data;
    benchmark::RunSpecifiedBenchmarks();
    bench::printTimes({ "first rows (raw sqlite3)", "definition opened, no grid",
        "RunReportById-like, with the grid", "with the grid, until the result is counted" });
    std::printf("\nfirst rows of 1,000,000 (target 3x, painted under 100 ms)\n");
    bench::printRatios({ { "definition opened, no grid", "first rows (raw sqlite3)", "3x" },
        { "RunReportById-like, with the grid", "first rows (raw sqlite3)", "3x" } });
    bench_ = nullptr;
    benchmark::Shutdown();
    return 0;
}
