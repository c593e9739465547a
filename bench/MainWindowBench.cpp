// The entry/exit window on a large hotel: the card check (card text to filled stay fields), the
// pass (press to the day's list read again with the new row current) and opening the day's list,
// each through the window's own methods and beside the same statements on the raw sqlite3 C API,
// which has the station's cache size and functions and reads every column it selects. The card
// check also runs its query path alone (the stay query opened and its fields read) beside the
// whole check with the window's fields. The window and the raw side take turns at the pass and at
// the day's list, so both read lists of the same length, and the raw side reads as many rows of
// the list as the window holds after its turn. Prints p50 and p99 of each, and the ratios last.
//
// The company database: a folder made by `MakeDemo --guests 100000` (100,000 in-house guests
// with cards), departed stays up to 1,000,000 stays and 5,000,000 passes over 2,500 business
// days, with the front office's indexes on RES.KNO, REZKISI.KNO, REZKISI.MKARTNO and CIN.ODANO.
// The cards are checked in a shuffled order, each benchmark on cards of its own, so the checks
// are not all warm. Building it takes minutes: VORLANE_BENCH_FOLDER names a folder that keeps it
// for later runs.

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/SqliteTranslator.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessagePresenter.h"
#include "station/Main.h"

#include "bench/BenchOpeners.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int kInHouseGuests = 100000;
constexpr int kStays = 1000000;
constexpr int kDays = 2500;
constexpr int kPassesPerDay = 2000;
const QDate kBusinessDate(2026, 12, 16);

struct Hotel
{
    QTemporaryDir temporary;
    QString folder;
    QString companyFile;
    sqlite3 *raw = nullptr;
    std::unique_ptr<TFSDM> sdm;
    std::unique_ptr<TFMain> window;
    ui::MessageRecorder messages;
    QStringList cards;
    // The statement the window's day's list runs, as the connection runs it.
    QByteArray daySql;

    Hotel()
    {
        folder = qEnvironmentVariable("VORLANE_BENCH_FOLDER", temporary.path());
        companyFile = QDir(folder).filePath(QStringLiteral("DB/OTEL.sqlite"));
        const bool built = QFileInfo::exists(companyFile);
        if (!built)
            makeDemo();
        sqlite3_open_v2(companyFile.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        if (!built)
            fill();
        else // the passes of earlier runs
            bench::exec(raw, "DELETE FROM RESGIRISCIKIS WHERE TARIH='2026-12-16'");

        ui::setPresenter(&messages);
        TFSDM::SetProgramFolderPath(folder);
        sdm = std::make_unique<TFSDM>();
        FSDM = sdm.get();
        window = std::make_unique<TFMain>();
        window->OpenGirisCikis();
        daySql = sdm->DB->translate(window->tGirisCikis->BuildSelectText()).toUtf8();

        // The raw side: the station's page cache size and functions.
        const QByteArray cache = "PRAGMA cache_size="
            + sdm->DB->scalar(QStringLiteral("PRAGMA cache_size")).toByteArray();
        bench::exec(raw, cache.constData());
        db::registerSqliteExtensions(raw);

        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(raw,
            "SELECT RK.MKARTNO FROM REZKISI RK, RES R WHERE RK.KNO=R.KNO AND "
            "R.DURUM='I' AND RK.MKARTNO IS NOT NULL",
            -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            cards << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        if (cards.size() != kInHouseGuests) {
            std::fprintf(stderr, "bench: %s holds %lld in-house guests with cards, not %d\n",
                qPrintable(folder), qlonglong(cards.size()), kInHouseGuests);
            std::exit(1);
        }
        std::shuffle(cards.begin(), cards.end(), std::mt19937(20261216));
    }

    // The card for the n-th check of a benchmark: each benchmark takes its own stretch of the
    // shuffled cards.
    const QString &card(int benchmark, int n) const
    {
        return cards[(benchmark * 20000 + n) % cards.size()];
    }

    // The program folder as the station's tool makes it.
    void makeDemo()
    {
        QProcess tool;
        tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tool.start(QStringLiteral(MAKE_DEMO_PROGRAM),
            { QStringLiteral("--program-folder"), folder, QStringLiteral("--guests"),
                QString::number(kInHouseGuests), QStringLiteral("--date"),
                kBusinessDate.toString(Qt::ISODate) });
        if (!tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit
            || tool.exitCode() != 0) {
            std::fprintf(stderr, "bench: MakeDemo failed: %s\n", qPrintable(tool.errorString()));
            std::exit(1);
        }
    }

    ~Hotel()
    {
        window.reset();
        sdm.reset();
        FSDM = nullptr;
        ui::setPresenter(nullptr);
        sqlite3_close(raw);
    }

    // Departed stays up to a million and the pass history, written straight to the file.
    void fill()
    {
        bench::exec(raw, "PRAGMA journal_mode=WAL");
        bench::exec(raw, "BEGIN");
        sqlite3_stmt *stays = nullptr;
        sqlite3_prepare_v2(raw, "SELECT COUNT(*), MAX(KNO) FROM RES", -1, &stays, nullptr);
        sqlite3_step(stays);
        const int made = sqlite3_column_int(stays, 0);
        const int firstKno = sqlite3_column_int(stays, 1) + 1;
        sqlite3_finalize(stays);
        sqlite3_stmt *stay = nullptr;
        sqlite3_prepare_v2(raw,
            "INSERT INTO RES (KNO,ODANO,DURUM,CITARIHI,COUTTARIHI) VALUES "
            "(?,?,'O','2020-01-01','2020-01-03')",
            -1, &stay, nullptr);
        for (int kno = firstKno; kno < firstKno + kStays - made; ++kno) {
            sqlite3_bind_int(stay, 1, kno);
            const std::string room = std::to_string(101 + kno % 400);
            sqlite3_bind_text(stay, 2, room.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(stay);
            sqlite3_reset(stay);
        }
        sqlite3_finalize(stay);
        bench::exec(raw, "CREATE INDEX IF NOT EXISTS RES_KNO ON RES (KNO)");

        bench::exec(raw,
            "CREATE TABLE IF NOT EXISTS RESGIRISCIKIS (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
            "KNO INT, ODANO VARCHAR(20), MISAFIR VARCHAR(255), GECISTURU VARCHAR(10), TARIH "
            "DATE, SAAT TIME)");
        sqlite3_stmt *pass = nullptr;
        sqlite3_prepare_v2(raw,
            "INSERT INTO RESGIRISCIKIS (KNO,ODANO,MISAFIR,GECISTURU,TARIH,SAAT) "
            "VALUES (?,?,'Misafir',?,?,?)",
            -1, &pass, nullptr);
        for (int day = 0; day < kDays; ++day) {
            const std::string date
                = kBusinessDate.addDays(day - kDays).toString(Qt::ISODate).toStdString();
            for (int i = 0; i < kPassesPerDay; ++i) {
                sqlite3_bind_int(pass, 1, 1000 + i);
                const std::string room = std::to_string(101 + i % 400);
                sqlite3_bind_text(pass, 2, room.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(pass, 3, i % 2 ? "CIKIS" : "GIRIS", -1, SQLITE_STATIC);
                sqlite3_bind_text(pass, 4, date.c_str(), -1, SQLITE_TRANSIENT);
                char time[32];
                std::snprintf(
                    time, sizeof time, "1899-12-30 %02d:%02d:%02d", (i / 84) % 24, i % 60, i % 59);
                sqlite3_bind_text(pass, 5, time, -1, SQLITE_TRANSIENT);
                sqlite3_step(pass);
                sqlite3_reset(pass);
            }
        }
        sqlite3_finalize(pass);
        bench::exec(raw, "CREATE INDEX IX_RESGIRISCIKIS_TARIH ON RESGIRISCIKIS (TARIH)");
        bench::exec(raw, "COMMIT");
        bench::exec(raw, "PRAGMA wal_checkpoint(TRUNCATE)");
    }
};

Hotel &hotel()
{
    static Hotel h;
    return h;
}

// Which stretch of the shuffled cards a benchmark checks.
enum CardStretch { WindowCards, QueryCards, RawCards, PassCards };

// Reads every column of the current row where SQLite holds it.
void readRow(sqlite3_stmt *s)
{
    for (int c = 0; c < sqlite3_column_count(s); ++c)
        benchmark::DoNotOptimize(sqlite3_column_text(s, c));
}

void BM_CardCheck_Window(benchmark::State &state)
{
    Hotel &h = hotel();
    int i = 0;
    auto *card = h.window->findChild<QLineEdit *>(QStringLiteral("txtKartNo"));
    auto *room = h.window->findChild<QLineEdit *>(QStringLiteral("txtOdaNo"));
    bench::measure(state, "card check (window)", [&] {
        card->setText(h.card(WindowCards, i++));
        h.window->btnKartOkuClick();
        if (room->text().isEmpty())
            state.SkipWithError("the window found no stay");
    });
}

// The stay query opened and its fields read, as the check does before it fills the window.
void BM_CardCheck_Query(benchmark::State &state)
{
    Hotel &h = hotel();
    int i = 0;
    bench::measure(state, "card check (query path)", [&] {
        const auto stay = h.window->FindStay(h.card(QueryCards, i++));
        if (!stay)
            state.SkipWithError("the query found no stay");
        benchmark::DoNotOptimize(stay->room.size());
    });
}

void BM_CardCheck_Raw(benchmark::State &state)
{
    Hotel &h = hotel();
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(h.raw,
        "SELECT RK.REZKISIID,RK.AD,RK.SOYAD,R.ODANO,R.KNO,R.CITARIHI,R.COUTTARIHI "
        "FROM REZKISI AS RK, RES AS R WHERE RK.KNO=R.KNO AND R.DURUM='I' AND "
        "RK.MKARTNO=?",
        -1, &s, nullptr);
    int i = 0;
    bench::measure(state, "card check (raw)", [&] {
        const QByteArray card = h.card(RawCards, i++).toUtf8();
        sqlite3_bind_text(s, 1, card.constData(), int(card.size()), SQLITE_STATIC);
        if (sqlite3_step(s) == SQLITE_ROW)
            readRow(s);
        else
            state.SkipWithError("raw found no stay");
        sqlite3_reset(s);
    });
    sqlite3_finalize(s);
}

// The raw side's day's list: the statement the window's list runs, stepped for `rows` rows with
// every column read; the rows it gave.
int readDayList(sqlite3_stmt *day, int rows)
{
    int n = 0;
    while (n < rows && sqlite3_step(day) == SQLITE_ROW) {
        readRow(day);
        ++n;
    }
    sqlite3_reset(day);
    return n;
}

sqlite3_stmt *prepareDayList(Hotel &h)
{
    sqlite3_stmt *day = nullptr;
    if (sqlite3_prepare_v2(h.raw, h.daySql.constData(), -1, &day, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bench: %s: %s\n", h.daySql.constData(), sqlite3_errmsg(h.raw));
        std::exit(1);
    }
    return day;
}

// A pass stores the stay of a card check: each press follows a check that is not timed. The raw
// side stores a pass and reads the day's list again, as many rows as the window held after its
// last press; the two take turns, so the list grows under both alike.
void BM_Pass(benchmark::State &state)
{
    Hotel &h = hotel();
    auto *model = h.window->dbgGirisCikisModel;
    auto *card = h.window->findChild<QLineEdit *>(QStringLiteral("txtKartNo"));
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(h.raw,
        "INSERT INTO RESGIRISCIKIS (KNO,ODANO,MISAFIR,GECISTURU,TARIH,SAAT) VALUES "
        "(1001,'101','Ahmet Yılmaz','GIRIS','2026-12-16','1899-12-30 10:30:00')",
        -1, &s, nullptr);
    sqlite3_stmt *day = prepareDayList(h);
    int i = 0;
    int held = 0;
    bench::Side window { "pass (window)",
        [&] {
            h.window->btnGirisClick();
            benchmark::DoNotOptimize(model->rowCount());
        },
        [&] {
            held = h.window->tGirisCikis->fetchedCount();
            card->setText(h.card(PassCards, i++));
            h.window->btnKartOkuClick();
        } };
    bench::Side raw { "pass (raw)", [&] {
                         sqlite3_step(s);
                         sqlite3_reset(s);
                         benchmark::DoNotOptimize(sqlite3_last_insert_rowid(h.raw));
                         readDayList(day, held + 1);
                     } };
    window.untimed(); // the first press's card check
    bench::takeTurns(state, { window, raw });
    sqlite3_finalize(day);
    sqlite3_finalize(s);
}

// The day's list opened by the window, and the same statement on the raw side for as many rows
// as the window holds then.
void BM_DayList(benchmark::State &state)
{
    Hotel &h = hotel();
    sqlite3_stmt *day = prepareDayList(h);
    int held = 0;
    bench::takeTurns(state,
        { { "day's list (window)",
              [&] {
                  h.window->OpenGirisCikis();
                  benchmark::DoNotOptimize(h.window->dbgGirisCikisModel->rowCount());
              },
              [&] { held = h.window->tGirisCikis->fetchedCount(); } },
            { "day's list (raw)", [&] {
                 if (readDayList(day, held > 0 ? held : h.window->tGirisCikis->fetchedCount())
                     == 0)
                     state.SkipWithError("raw read no rows");
             } } });
    sqlite3_finalize(day);
}

BENCHMARK(BM_CardCheck_Window)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardCheck_Query)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardCheck_Raw)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pass)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayList)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    bench::registerOpeners();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto p = [](const std::string &name, double at) {
        return bench::percentile(bench::samples()[name], at);
    };
    std::printf("\nday's list: %s\n", hotel().daySql.constData());
    bench::printTimes({ "card check (window)", "card check (query path)", "card check (raw)",
                          "pass (window)", "pass (raw)", "day's list (window)", "day's list (raw)" },
        26);

    // The ratios last.
    std::printf("\ncard check (window), whole, p99: %.3f ms (target < 1 ms)\n",
        p("card check (window)", 0.99));
    std::printf("day's list: the window holds %d of its %d rows\n",
        hotel().window->tGirisCikis->fetchedCount(), hotel().window->tGirisCikis->recordCount());
    bench::printRatios({
        { "card check (query path)", "card check (raw)", "<= 2x" },
        { "card check (window)", "card check (raw)", "" },
        { "pass (window)", "pass (raw)", "" },
        { "day's list (window)", "day's list (raw)", "" },
    });
    return 0;
}
