// Report definitions over 1,000,000 rows run with a filter, as the reporting tool runs them, to
// the time their first rows are on the screen: one whose filter lets 80 % of the rows through
// unsorted, and one sorted on a text column no index serves, as the demo's "Konaklayan
// Misafirler" sorts its guests by room.
//
// The tool's side (BM_RunReportTool): the definition read from RT_REPORTS, its filter frame
// prepared, the criterion ADET 100..900 set, the criterion's WHERE around the report's SQL, the
// query opened for its first rows and the result window made with its grid, its layout and
// summaries, and shown. BM_RunReportData is the same road without the window: the definition,
// the filter frame and the filtered query with its first rows.
//
// The raw side, on sqlite3 and bare Qt widgets: BM_RunReportRaw reads the same definition row
// by its bound GUID and steps the same filtered SELECT (the statement the tool runs, as the
// connection translates it) for as many rows as the tool's query reads at open; BM_RunReportRawWindow does that too, keeps the rows' values in a minimal
// table model and shows them in a plain QTableView in a plain QDialog, shown on the same
// platform, row numbers included as the grid shows them. (Without its row header the plain
// view is about a quarter faster; the run stays within 1.5x of it.)
//
// Both window sides stop the clock once the window is shown and holds its rows; deleting the
// window and the events the run posted (layouts, deferred deletions) come after the clock, on
// both sides alike. Printed last, for each report: the run with its window against the raw window
// side, and the filtered rows against the raw SELECT.

#include "platform/db/Connection.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Query.h"
#include "reporting/FReportingToolMain.h"
#include "reporting/FReportingToolPreview.h"
#include "reporting/ReportGrid.h"
#include "reporting/frmFilter.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <string>

#include <QAbstractTableModel>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QLoggingCategory>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int kRows = 1000000;

// The definitions, each with the same criterion (ADET 100..900) set in its filter.
struct Definition
{
    const char *guid;
    const char *title;
    const char *sql;
    const char *name; // in the figures
    std::string rawSql; // the statement the tool runs, as the connection runs it
};
Definition definitions[] = {
    { "{0B0B0B0B-0000-4000-8000-000000000001}", "Satışlar",
        "SELECT ID, TARIH, ADI, ADET, TUTAR FROM SATIS", "filtered", {} },
    { "{0B0B0B0B-0000-4000-8000-000000000002}", "Müşteriye Göre Satışlar",
        "SELECT ID, TARIH, ADI, ADET, TUTAR FROM SATIS ORDER BY ADI", "sorted", {} },
};

std::string sideName(const char *side, const Definition &d)
{
    return std::string(side) + " (" + d.name + ")";
}

struct Bench
{
    QTemporaryDir dir;
    db::Connection company;
    sqlite3 *raw = nullptr;
    sqlite3 *rawSetup = nullptr; // the set-up database, where the definitions are
    int firstRows = 1000;

    static void connect(db::Connection &c, const QString &folder, const char *database)
    {
        c.setBaseFolder(folder);
        c.setCreateIfMissing(true);
        c.setConnectionString(QStringLiteral("Provider=SQLOLEDB;User ID=SA;Persist Security "
                                             "Info=False;Initial Catalog=%1;Data Source=sqlite:DB")
                                  .arg(QString::fromLatin1(database)));
        c.open();
    }

    Bench()
    {
        QDir(dir.path()).mkpath(QStringLiteral("DB"));
        {
            db::Connection setup;
            connect(setup, dir.path(), "DARVOSETUP");
            TVorReportDesigner::DBBakim(&setup, QStringLiteral("DARVOSETUP"));
            TVorGridColumn adet;
            adet.FieldName = adet.Caption = QStringLiteral("ADET");
            adet.Name = QStringLiteral("colADET");
            adet.Tag = 1;
            for (const Definition &d : definitions)
                setup.execute(
                    QStringLiteral("INSERT INTO RT_REPORTS (GUID, MASTERGUID, REPORTTYPE, "
                                   "TITLE, SQL, GRIDDESIGN, MODULEID, DEFAULTFORMAT) VALUES "
                                   "(?, '', 1, ?, ?, ?, 0, 0)"),
                    { QString::fromLatin1(d.guid), QString::fromUtf8(d.title),
                        QString::fromUtf8(d.sql), QString::fromUtf8(WriteGridLayout({ adet }, {})) });
        }
        connect(company, dir.path(), "OTEL");
        company.execute(
            QStringLiteral("CREATE TABLE SATIS (ID INTEGER PRIMARY KEY, TARIH DATETIME, "
                           "ADI NVARCHAR(30), ADET INT, TUTAR MONEY)"));
        company.beginTrans();
        for (int i = 1; i <= kRows; ++i)
            company.execute(QStringLiteral("INSERT INTO SATIS VALUES (?, ?, ?, ?, ?)"),
                { i, QStringLiteral("2026-12-%1 10:00:00").arg(1 + i % 28, 2, 10, QChar(u'0')),
                    QStringLiteral("Müşteri %1").arg(i), i % 1000, i * 0.25 });
        company.commitTrans();
        company.scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        sqlite3_open_v2(
            QDir(dir.path()).filePath(QStringLiteral("DB/OTEL.sqlite")).toUtf8().constData(), &raw,
            SQLITE_OPEN_READONLY, nullptr);
        sqlite3_open_v2(
            QDir(dir.path()).filePath(QStringLiteral("DB/DARVOSETUP.sqlite")).toUtf8().constData(),
            &rawSetup, SQLITE_OPEN_READONLY, nullptr);
    }
    ~Bench()
    {
        sqlite3_close(raw);
        sqlite3_close(rawSetup);
    }
};

Bench *g_bench = nullptr;

// The definition's SQL as the raw side reads it: the row the tool loads, by its bound GUID.
const char *const kRawDefinitionSql = "SELECT TITLE, SQL, GRIDDESIGN, FRDESIGN, REPORTTYPE, "
                                      "PAGEDESIGN, STYLESNAME, DEFAULTFORMAT, PIVOTDESIGN, GUID, "
                                      "MASTERGUID, KEYFIELDS, MODULEID, RPRNAME, VIEW1, VIEW2, "
                                      "VIEW3, VIEW4, VIEW5, VIEW1_TITLE, VIEW2_TITLE, VIEW3_TITLE, "
                                      "VIEW4_TITLE, VIEW5_TITLE FROM RT_REPORTS WHERE GUID = ?";

// The tool reads the definition's row before its SQL runs; so do the raw sides.
void readRawDefinition(const Definition &d)
{
    sqlite3_stmt *def = bench::prepare(g_bench->rawSetup, kRawDefinitionSql);
    sqlite3_bind_text(def, 1, d.guid, -1, SQLITE_STATIC);
    bench::stepRows(def, 1);
}

void BM_RunReportRaw(benchmark::State &state)
{
    const Definition &d = definitions[state.range(0)];
    bench::measure(state, sideName("raw SELECT", d), [&] {
        readRawDefinition(d);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(g_bench->raw, d.rawSql.c_str(), -1, &st, nullptr);
        int n = 0;
        while (n < g_bench->firstRows && sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < 5; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            ++n;
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(n);
    });
}

// The raw window's rows: each value as sqlite3 gives it, with the result's column names. Like
// the tool's model, it offers the view the rows it holds a batch at a time (Qt's fetchMore), so
// both views lay out and measure the same first rows.
class RawRowsModel : public QAbstractTableModel
{
public:
    static constexpr int kBatch = 256; // the tool's grid model's batch
    QStringList names;
    QList<QVariant> values; // row after row
    int shown = 0;
    int held() const { return names.isEmpty() ? 0 : int(values.size() / names.size()); }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : shown;
    }
    bool canFetchMore(const QModelIndex &parent) const override
    {
        return !parent.isValid() && shown < held();
    }
    void fetchMore(const QModelIndex &parent) override
    {
        if (parent.isValid() || shown >= held())
            return;
        const int more = qMin(kBatch, held() - shown);
        beginInsertRows({}, shown, shown + more - 1);
        shown += more;
        endInsertRows();
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(names.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return values.at(index.row() * names.size() + index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
            return names.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
};

QVariant rawValue(sqlite3_stmt *st, int c)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(st, c));
    case SQLITE_FLOAT:
        return sqlite3_column_double(st, c);
    case SQLITE_NULL:
        return {};
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
            sqlite3_column_bytes(st, c));
    }
}

// The same rows put into a plain table in a plain dialog that is shown.
void BM_RunReportRawWindow(benchmark::State &state)
{
    const Definition &d = definitions[state.range(0)];
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        readRawDefinition(d);
        auto *rows = new RawRowsModel;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(g_bench->raw, d.rawSql.c_str(), -1, &st, nullptr);
        const int columns = sqlite3_column_count(st);
        for (int c = 0; c < columns; ++c)
            rows->names << QString::fromUtf8(sqlite3_column_name(st, c));
        rows->values.reserve(qsizetype(g_bench->firstRows) * columns);
        int n = 0;
        while (n < g_bench->firstRows && sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c)
                rows->values << rawValue(st, c);
            ++n;
        }
        sqlite3_finalize(st);
        rows->shown = qMin(RawRowsModel::kBatch, rows->held());
        auto *window = new QDialog;
        rows->setParent(window);
        window->setWindowTitle(QString::fromUtf8(d.title));
        auto *layout = new QVBoxLayout(window);
        auto *view = new QTableView(window);
        view->setModel(rows);
        layout->addWidget(view, 1);
        window->resize(900, 600);
        window->show();
        benchmark::DoNotOptimize(view->model()->rowCount());
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        bench::record(sideName("raw window", d),
            std::chrono::duration<double, std::milli>(end - start).count());
        delete window;
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The road of a run after the user chose ADET 100..900 in the filter dialog and "&Raporla".
void BM_RunReportTool(benchmark::State &state)
{
    const Definition &d = definitions[state.range(0)];
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<TVorReportDesigner> designer
            = LoadReportWithFilter(QString::fromLatin1(d.guid), &g_bench->company, &g_bench->company);
        auto *frame = qobject_cast<TfrmFilter *>(designer->FrameFilter());
        TfrmFilter::SetEditorValue(frame->FirstEditor(0), 100);
        TfrmFilter::SetEditorValue(frame->LastEditor(0), 900);
        TFReportingToolPreview *window
            = TFReportingToolPreview::ShowReport(designer.release(), frame, tvorRTGrid, false);
        benchmark::DoNotOptimize(window->cxGrid1->model()->rowCount());
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        bench::record(sideName("tool with its window", d),
            std::chrono::duration<double, std::milli>(end - start).count());
        delete window;
        // What the event loop would do between two runs: the posted layouts and deletions.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The same without the result window: the definition, its filter and the filtered first rows.
// The statement a run of the definition opens, as the tool builds it.
QString filteredSql(TVorReportDesigner &designer)
{
    auto *frame = qobject_cast<TfrmFilter *>(designer.FrameFilter());
    TfrmFilter::SetEditorValue(frame->FirstEditor(0), 100);
    TfrmFilter::SetEditorValue(frame->LastEditor(0), 900);
    return WrapSqlWithFilter(designer.GetSql(), frame->GetWhere(), db::Engine::SQLite);
}

void BM_RunReportData(benchmark::State &state)
{
    const Definition &d = definitions[state.range(0)];
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<TVorReportDesigner> designer
            = LoadReportWithFilter(QString::fromLatin1(d.guid), &g_bench->company, &g_bench->company);
        db::Query q;
        q.setConnection(&g_bench->company);
        q.setSql(filteredSql(*designer));
        q.open();
        benchmark::DoNotOptimize(q.fetchedCount());
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        bench::record(sideName("definition, filter and rows", d),
            std::chrono::duration<double, std::milli>(end - start).count());
        q.close();
        designer.reset();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

BENCHMARK(BM_RunReportRaw)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(BM_RunReportRawWindow)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(BM_RunReportData)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(BM_RunReportTool)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    bench::keepPlatformNotesOut();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Bench data;
    g_bench = &data;
    // The statements the tool runs, and the rows its query reads at open, for the raw sides.
    for (Definition &d : definitions) {
        std::unique_ptr<TVorReportDesigner> designer
            = LoadReportWithFilter(QString::fromLatin1(d.guid), &data.company, &data.company);
        const QString sql = filteredSql(*designer);
        d.rawSql = data.company.translate(sql).toStdString();
        db::Query q;
        q.setConnection(&data.company);
        q.setSql(sql);
        q.open();
        data.firstRows = q.fetchedCount();
    }
    benchmark::RunSpecifiedBenchmarks();
    std::vector<std::string> times;
    std::vector<bench::Ratio> ratios;
    for (const Definition &d : definitions) {
        std::printf("%s: %s\n", d.name, d.rawSql.c_str());
        for (const char *side :
            { "raw SELECT", "raw window", "definition, filter and rows", "tool with its window" })
            times.push_back(sideName(side, d));
        ratios.push_back({ sideName("tool with its window", d), sideName("raw window", d),
            "3x and 300 ms" });
        ratios.push_back(
            { sideName("definition, filter and rows", d), sideName("raw SELECT", d), "1.5x" });
    }
    std::printf("first rows read at open: %d\n", data.firstRows);
    bench::printTimes(times);
    bench::printRatios(ratios);
    g_bench = nullptr;
    benchmark::Shutdown();
    return 0;
}
