// The pass list at scale: the standard list form over a pass table of 1,000,000 rows with the
// record limit off, as a user meets it: from opening the form to its first rows in the grid,
// the memory the station holds with the list open, Ctrl+End to the last row and the scroll bar
// dragged to the middle; beside the raw sqlite3 C API reading the first page, the last page by
// position and stepping through the whole result (the station's cache size and functions), and
// beside DB Browser for SQLite opening the same table under Xvfb
// when it is installed. The list at the default record limit (1,000) is timed too, and the
// write-ahead log's size after 4,000 passes stored by another connection while the list stays
// open. DB Browser is timed from its process start by screenshots while the form is timed in
// process, so its time is shown beside the form's but not divided by it; its memory with its
// rows on screen is compared with the station's with the list open. Times of day are stored as
// the station stores them ('1899-12-30 HH:MM:SS'). Prints p50 and p99, the memory and log
// figures, and the ratios last.

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/DMStdTablo.h"
#include "data/VorlaneDB.h"
#include "forms/StdDevUi.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/DataSetStatement.h"
#include "platform/db/SqliteTranslator.h"
#include "platform/grid/GridView.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessagePresenter.h"
#include "station/Main.h"
#include "tools/demo/DemoDatabase.h"

#include "bench/BenchOpeners.h"
#include "bench/BenchStation.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace {

constexpr int Rows = 1000000;
// The first page: the rows the grid is first handed.
constexpr int FirstPage = 256;

// Resident memory of a process in MB (this one by default).
double rssMb(qint64 pid = 0)
{
    QFile status(
        pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

struct Figures
{
    double rssBefore = 0; // the station, no list open
    double rssOpen = 0; // the unlimited list open, first rows shown
    double rssLast = 0; // after Ctrl+End
    double storeOpen = 0; // bytes the list's rows take, open
    double storeLast = 0; // after Ctrl+End
    double variantRows = 0; // the same rows as rows of variants (RSS growth)
    double walMb = -1; // the log after another connection's passes, the list open
    double walMs = 0; // those passes, in all
    double peerMs = -1; // DB Browser: start to first rows on screen
    double peerRss = 0;
    QString peerNote;
    QString openSql;
} g;

struct Station : bench::DemoStation
{
    QString file;
    sqlite3 *raw = nullptr;

    Station()
        : DemoStation(options())
    {
        file = databaseFile();
        start();
        sdm->CreateTablesFromModule<TFDMSTDTABLO>();
        TFMain::CreateGirisCikisTable(*sdm->DB);
        fill();
        raw = openRaw();
        db::registerSqliteExtensions(raw);
    }

    ~Station() { sqlite3_close(raw); }

    static DemoOptions options()
    {
        DemoOptions options;
        options.guests = 30;
        return options;
    }

    // A million passes, written straight to the file on a connection of its own.
    void fill()
    {
        sqlite3 *w = nullptr;
        sqlite3_open_v2(file.toUtf8().constData(), &w, SQLITE_OPEN_READWRITE, nullptr);
        bench::exec(w, "PRAGMA synchronous=OFF");
        bench::exec(w, "PRAGMA cache_size=-262144");
        bench::exec(w, "BEGIN");
        bench::exec(w,
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000000) "
            "INSERT INTO RESGIRISCIKIS (ID, KNO, ODANO, MISAFIR, GECISTURU, TARIH, SAAT) "
            "SELECT i, 1 + i % 40000, printf('%d', 101 + i % 900), "
            "'Misafir ' || ((i * 7919) % 100000) || ' Yılmaz', "
            "CASE i % 2 WHEN 0 THEN 'GIRIS' ELSE 'CIKIS' END, "
            "printf('2024-%02d-%02d', 1 + i % 12, 1 + i % 28), "
            "printf('1899-12-30 %02d:%02d:%02d', i % 24, i % 60, (i * 7) % 60) FROM n");
        bench::exec(w, "COMMIT");
        bench::exec(w, "PRAGMA synchronous=FULL");
        sqlite3_close(w);
    }

    // The pass list as the menu opens it, shown, with its first rows in the grid. `name` keys
    // its FORMLAR row, written with the record limit in force at its first opening.
    std::unique_ptr<TFStdDev> openList(const QString &name, int limit)
    {
        StdListRecordLimit = limit;
        return showList(name, QStringLiteral("RESGIRISCIKIS"));
    }

    // Steps through up to `limit` rows (all for a negative one), reading every column.
    int stepRaw(const QString &tsql, int limit) { return DemoStation::stepRaw(raw, tsql, limit); }
};

Station &station()
{
    static Station s;
    return s;
}

bool showsFirstRows(TFStdDev &form)
{
    return form.ui->DBG->model()->rowCount() > 0
        && !form.ui->DBG->model()->index(0, 0).data().toString().isEmpty();
}

void BM_FirstRows_Form(benchmark::State &state)
{
    Station &s = station();
    bench::measure(state, "first rows (form, no limit)", [&] {
        auto form = s.openList(QStringLiteral("RESGIRISCIKIS"), 0);
        if (!showsFirstRows(*form))
            state.SkipWithError("no rows shown");
        g.openSql = form->tDBG->BuildSelectText();
    });
}

void BM_FirstRows_Raw(benchmark::State &state)
{
    Station &s = station();
    bench::measure(state, "first page (raw)", [&] {
        if (s.stepRaw(g.openSql, FirstPage) != FirstPage)
            state.SkipWithError("raw gave fewer rows");
    });
}

// Each iteration opens the unlimited pass list off the clock and readies `act` on its table (off
// the clock too), then times what `act` gave with the events it leaves processed, under `name`;
// `shown` tells whether the list shows what it should then.
template <class Act, class Shown>
void onOpenList(
    benchmark::State &state, const char *name, Act act, Shown shown, const char *failure)
{
    Station &s = station();
    for (auto _ : state) {
        state.PauseTiming();
        auto form = s.openList(QStringLiteral("RESGIRISCIKIS"), 0);
        QTableView *table = form->ui->DBG->tableView();
        const auto work = act(*table);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        work();
        QApplication::processEvents();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        bench::samples()[name].push_back(ms);
        state.SetIterationTime(ms / 1000.0);
        if (!shown(*form, *table))
            state.SkipWithError(failure);
    }
}

void BM_Last_Form(benchmark::State &state)
{
    onOpenList(
        state, "last row (form, Ctrl+End)",
        [](QTableView &table) {
            table.setFocus();
            auto press
                = std::make_shared<QKeyEvent>(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
            auto release
                = std::make_shared<QKeyEvent>(QEvent::KeyRelease, Qt::Key_End, Qt::ControlModifier);
            return [&table, press, release] {
                QApplication::sendEvent(&table, press.get());
                QApplication::sendEvent(&table, release.get());
            };
        },
        [](TFStdDev &form, QTableView &) {
            return form.tDBG->recNo() == Rows && form.ui->DBG->focusedRow() == Rows - 1;
        },
        "Ctrl+End did not reach the last row");
}

void BM_Last_Raw(benchmark::State &state)
{
    Station &s = station();
    bench::measure(state, "whole result (raw)", [&] {
        if (s.stepRaw(g.openSql, -1) != Rows)
            state.SkipWithError("raw gave another row count");
    });
}

// The same page the form reads for its last rows, read straight: the rows after the last full
// page of 1,024, by position.
void BM_LastPage_Raw(benchmark::State &state)
{
    Station &s = station();
    const QString sql = s.sdm->DB->translate(g.openSql);
    bench::measure(state, "last page (raw)", [&] {
        const int from = Rows - Rows % 1024;
        const QByteArray text = (sql + QStringLiteral("\nLIMIT -1 OFFSET %1").arg(from)).toUtf8();
        const int rows = bench::stepRows(bench::prepare(s.raw, text.constData()));
        if (rows != Rows - from)
            state.SkipWithError("raw gave another row count");
    });
}

// The scroll bar dragged to the middle of the unlimited list: the rows shown there read.
void BM_Middle_Form(benchmark::State &state)
{
    onOpenList(
        state, "middle rows (form, scroll bar)",
        [](QTableView &table) {
            QScrollBar *bar = table.verticalScrollBar();
            return [&table, bar] {
                bar->setValue(bar->maximum() / 2);
                table.viewport()->repaint();
            };
        },
        [](TFStdDev &form, QTableView &table) {
            const int row = table.rowAt(table.viewport()->height() / 2);
            return row >= Rows / 3
                && !form.ui->DBG->model()->index(row, 0).data().toString().isEmpty();
        },
        "the middle of the list was not shown");
}

void BM_DefaultLimit_Form(benchmark::State &state)
{
    Station &s = station();
    bench::measure(state, "first rows (form, limit 1000)", [&] {
        auto form = s.openList(QStringLiteral("RESGIRISCIKIS_STD"), 1000);
        if (!showsFirstRows(*form) || form->tDBG->recordCount() != 1000)
            state.SkipWithError("the limited list shows another count");
    });
}

void BM_DefaultLimit_Raw(benchmark::State &state)
{
    Station &s = station();
    bench::measure(state, "limit 1000 (raw, all rows)", [&] {
        if (s.stepRaw(QStringLiteral("SELECT TOP 1000 * FROM [RESGIRISCIKIS] WITH(NOLOCK) "), -1)
            != 1000)
            state.SkipWithError("raw gave another row count");
    });
}

// Memory with the list open, after Ctrl+End, and what the same rows take as rows of variants.
void measureMemory()
{
    Station &s = station();
    QApplication::processEvents();
    g.rssBefore = rssMb();
    {
        auto form = s.openList(QStringLiteral("RESGIRISCIKIS"), 0);
        g.rssOpen = rssMb();
        g.openSql = form->tDBG->BuildSelectText();
        g.storeOpen = double(form->tDBG->rowMemory());
        QTableView *table = form->ui->DBG->tableView();
        table->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(table, &press);
        QApplication::processEvents();
        if (form->tDBG->recNo() != Rows)
            std::fprintf(stderr, "bench: Ctrl+End did not reach the last row\n");
        g.rssLast = rssMb();
        g.storeLast = double(form->tDBG->rowMemory());
    }
    QApplication::processEvents();
    const double before = rssMb();
    {
        db::DataSetRows rows = db::DataSetStatement(s.sdm->DB, g.openSql).select({});
        g.variantRows = rssMb() - before;
        benchmark::DoNotOptimize(rows.rows.data());
    }
}

// Another station stores 4,000 passes, each its own commit, while this one keeps the unlimited
// list open at its first rows. The log can only be checkpointed back to its start when no read
// of this station still holds an older snapshot.
void measureWal()
{
    constexpr int Passes = 4000;
    Station &s = station();
    sqlite3 *other = nullptr;
    if (sqlite3_open_v2(s.file.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr)
        != SQLITE_OK) {
        std::fprintf(stderr, "bench: cannot open %s\n", qPrintable(s.file));
        std::exit(1);
    }
    bench::exec(other, "PRAGMA busy_timeout=5000");
    bench::exec(other, "PRAGMA synchronous=NORMAL");
    bench::exec(other, "PRAGMA wal_checkpoint(TRUNCATE)");
    {
        auto form = s.openList(QStringLiteral("RESGIRISCIKIS"), 0);
        if (!showsFirstRows(*form))
            std::fprintf(stderr, "bench: the list shows no rows\n");
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(other,
            "INSERT INTO RESGIRISCIKIS (ID, KNO, ODANO, MISAFIR, GECISTURU, TARIH, SAAT) "
            "VALUES ((SELECT max(ID) + 1 FROM RESGIRISCIKIS), ?, '101', 'Misafir Yeni', "
            "'GIRIS', '2024-12-17', '1899-12-30 10:00:00')",
            -1, &insert, nullptr);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < Passes; ++i) {
            sqlite3_bind_int(insert, 1, 1 + i % 40000);
            if (sqlite3_step(insert) != SQLITE_DONE) {
                std::fprintf(stderr, "bench: pass not stored: %s\n", sqlite3_errmsg(other));
                std::exit(1);
            }
            sqlite3_reset(insert);
            // The list's station goes on handling its events between the passes.
            if (i % 100 == 0)
                QApplication::processEvents();
        }
        g.walMs = double(clock.nsecsElapsed()) / 1e6;
        sqlite3_finalize(insert);
        g.walMb = double(QFileInfo(s.file + QStringLiteral("-wal")).size()) / 1048576.0;
    }
    bench::exec(other, "DELETE FROM RESGIRISCIKIS WHERE ID > 1000000");
    bench::exec(other, "PRAGMA wal_checkpoint(TRUNCATE)");
    sqlite3_close(other);
}

// DB Browser for SQLite on the same file under its own Xvfb: from its start to the first rows
// on screen, read as the first screenshot whose table cells (where a fresh profile places them
// on this screen) are a white page carrying lines of text.
void measurePeer()
{
    const QString browser = QStandardPaths::findExecutable(QStringLiteral("sqlitebrowser"));
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
    if (browser.isEmpty() || xvfb.isEmpty() || import.isEmpty()) {
        g.peerNote = QStringLiteral("DB Browser for SQLite, Xvfb or import not installed");
        return;
    }
    Station &s = station();
    const QString display = QStringLiteral(":%1").arg(90 + QCoreApplication::applicationPid() % 9);
    QProcess server;
    server.start(xvfb,
        { display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x900x24"),
            QStringLiteral("-nolisten"), QStringLiteral("tcp") });
    if (!server.waitForStarted(5000)) {
        g.peerNote = QStringLiteral("Xvfb did not start");
        return;
    }
    QThread::msleep(500);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // White and dark pixels of the table's cells.
    const QString shot = QDir(s.dir.path()).filePath(QStringLiteral("peer.pgm"));
    const auto cells = [&](int *white) {
        QProcess grab;
        grab.setProcessEnvironment(env);
        grab.start(import,
            { QStringLiteral("-silent"), QStringLiteral("-window"), QStringLiteral("root"),
                QStringLiteral("-crop"), QStringLiteral("380x420+90+190"),
                QStringLiteral("-colorspace"), QStringLiteral("gray"), QStringLiteral("-depth"),
                QStringLiteral("8"), shot });
        grab.waitForFinished(5000);
        QFile f(shot);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray bytes = f.readAll();
        // P5 header: magic, width, height, maximum, then the pixels.
        int fields = 0;
        qsizetype at = 0;
        while (fields < 4 && at < bytes.size()) {
            while (at < bytes.size() && QChar(bytes[at]).isSpace())
                ++at;
            while (at < bytes.size() && !QChar(bytes[at]).isSpace())
                ++at;
            ++fields;
        }
        int dark = 0;
        *white = 0;
        for (qsizetype i = at + 1; i < bytes.size(); ++i) {
            dark += uchar(bytes[i]) < 100;
            *white += uchar(bytes[i]) > 200;
        }
        return dark;
    };
    // Three starts, each with a profile of its own (no window places of an earlier one).
    std::vector<double> times, memory;
    for (int run = 0; run < 3; ++run) {
        const QString home = QDir(s.dir.path()).filePath(QStringLiteral("peer%1").arg(run));
        QDir().mkpath(home);
        env.insert(QStringLiteral("HOME"), home);
        QProcess peer;
        peer.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        peer.start(browser,
            { QStringLiteral("-R"), QStringLiteral("-t"), QStringLiteral("RESGIRISCIKIS"),
                s.file });
        if (!peer.waitForStarted(5000))
            break;
        // Before the window: black; the empty table: white; rows: white with text.
        constexpr int Area = 380 * 420;
        while (clock.elapsed() < 30000) {
            int white = 0;
            const int dark = cells(&white);
            const qint64 at = clock.elapsed();
            if (white > Area / 2 && dark > Area / 40) {
                times.push_back(double(at));
                memory.push_back(rssMb(peer.processId()));
                break;
            }
        }
        peer.kill();
        peer.waitForFinished(5000);
    }
    if (times.empty()) {
        g.peerNote = QStringLiteral("DB Browser's rows were not seen on screen within 30 s");
    } else {
        g.peerMs = bench::percentile(times, 0.5);
        g.peerRss = bench::percentile(memory, 0.5);
        g.peerNote
            = QStringLiteral("median of %1 starts, polled from screenshots").arg(times.size());
    }
    server.kill();
    server.waitForFinished(5000);
}

BENCHMARK(BM_FirstRows_Form)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FirstRows_Raw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Last_Form)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Last_Raw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LastPage_Raw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Middle_Form)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DefaultLimit_Form)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_DefaultLimit_Raw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

double p50(const char *name)
{
    return bench::percentile(bench::samples()[name], 0.5);
}

void report()
{
    std::printf("\nlist: %s (%d rows, no record limit)\n", qPrintable(g.openSql), Rows);
    std::printf("\n%-34s %10s %10s\n", "", "p50 ms", "p99 ms");
    for (const char *name :
        { "first rows (form, no limit)", "first page (raw)", "last row (form, Ctrl+End)",
            "whole result (raw)", "last page (raw)", "middle rows (form, scroll bar)",
            "first rows (form, limit 1000)", "limit 1000 (raw, all rows)" }) {
        const auto &v = bench::samples()[name];
        std::printf(
            "%-34s %10.2f %10.2f\n", name, bench::percentile(v, 0.5), bench::percentile(v, 0.99));
    }
    if (g.peerMs >= 0)
        std::printf("%-34s %10.2f %10s   (%s)\n", "first rows (DB Browser)", g.peerMs, "",
            qPrintable(g.peerNote));
    else
        std::printf("%-34s %10s   (%s)\n", "first rows (DB Browser)", "-", qPrintable(g.peerNote));

    std::printf("\nmemory (RSS, MB): station %.1f; list open %.1f (+%.1f); after Ctrl+End %.1f "
                "(+%.1f)\n",
        g.rssBefore, g.rssOpen, g.rssOpen - g.rssBefore, g.rssLast, g.rssLast - g.rssBefore);
    std::printf("rows held: open %.2f MB, after Ctrl+End %.2f MB; all %d rows as rows of variants "
                "%.1f MB (%.0f bytes a row)\n",
        g.storeOpen / 1048576.0, g.storeLast / 1048576.0, Rows, g.variantRows,
        g.variantRows * 1048576.0 / Rows);
    if (g.peerRss > 0)
        std::printf("DB Browser (RSS, MB) with its first rows on screen: %.1f\n", g.peerRss);
    std::printf("write-ahead log after 4,000 passes of another connection, the list open: %.1f MB "
                "(the passes took %.0f ms)\n",
        g.walMb, g.walMs);

    if (g.peerMs > 0)
        std::printf("first rows: form %.2f ms in process; DB Browser %.2f ms from its process "
                    "start (not alike, so not divided)\n",
            p50("first rows (form, no limit)"), g.peerMs);
    bench::record("list open RSS (station)", g.rssOpen);
    if (g.peerRss > 0)
        bench::record("rows on screen RSS (DB Browser)", g.peerRss);
    bench::printRatios({
        { "last row (form, Ctrl+End)", "last page (raw)", "(Ctrl+End < 200 ms)" },
        { "first rows (form, no limit)", "first page (raw)", "(first rows < 300 ms)" },
        { "first rows (form, no limit)", "first rows (form, limit 1000)", "" },
        { "list open RSS (station)", "rows on screen RSS (DB Browser)", "<= 1x" },
    });
}

} // namespace

int main(int argc, char **argv)
{
    return bench::runInStation(
        argc, argv,
        [] {
            measurePeer();
            report();
        },
        [] {
            // Memory first, on a process that has not yet opened and freed lists.
            measureMemory();
            measureWal();
        });
}
