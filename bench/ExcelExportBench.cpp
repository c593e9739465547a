// A list of 100,000 rows × 10 columns to .xlsx, timed as a user meets it: the list open with its
// first rows read, then the station's export (ExportDatasetToExcelOrCsv: title block, styles,
// widths measured from the data, sums, progress) reading the rest as it goes. Beside it, reading
// included on every side: libxlsxwriter writing the same cells with the same formats from the
// same SELECT stepped on sqlite3, its date texts turned into serial numbers (the limit: no widths,
// no progress), and python3-xlsxwriter writing them from the same SELECT through Python's sqlite3,
// its date texts parsed into datetimes as the station parses them (a peer, its own figure without
// starting Python). The three take turns. Both C sides use constant-memory mode. Then the
// export's peak memory above its start at 25,000, 50,000 and 100,000 rows, which stays flat when
// rows leave memory as they are written (libxlsxwriter keeping all rows is shown beside it).
// Prints p50 and the ratios last.

#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "output/ExcelExport.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/sys/DateTimeValue.h"
#include "platform/sys/FormatSettings.h"
#include "platform/sys/SystemLocale.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessagePresenter.h"
#include "tools/demo/DemoDatabase.h"

#include "bench/BenchExport.h"
#include "bench/BenchStation.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <xlsxwriter.h>

namespace {

constexpr int kRows = 100000;

// The peer reads the same rows (bench::listFillSql) from the same file.
const char *const PeerScript = R"(
import datetime, sqlite3, sys, time, xlsxwriter
path, database = sys.argv[1], sys.argv[2]
start = time.perf_counter()
rows = sqlite3.connect(database).execute('SELECT * FROM LISTE WHERE ID <= 100000 ORDER BY ID')
wb = xlsxwriter.Workbook(path, {'constant_memory': True})
ws = wb.add_worksheet('Bench')
base = {'font_name': 'Arial', 'font_size': 8, 'bg_color': '#FFFFCC', 'border': 1}
text = wb.add_format(base)
integer = wb.add_format(dict(base, num_format='0'))
real = wb.add_format(base)
money = wb.add_format(dict(base, num_format='#,##0.00'))
date = wb.add_format(dict(base, num_format='dd.mm.yyyy'))
moment = wb.add_format(dict(base, num_format='dd.mm.yyyy hh:mm:ss'))
caption = wb.add_format({'font_name': 'Arial', 'font_size': 10, 'bold': True,
                         'font_color': '#FFFFFF', 'bg_color': '#004080', 'border': 1})
small = wb.add_format({'font_name': 'Arial', 'font_size': 8})
title = wb.add_format({'font_name': 'Arial', 'font_size': 14, 'font_color': '#000080',
                       'align': 'center'})
ws.write_string(0, 0, 'Vorlane', small)
ws.write_number(0, 9, 45429, small)
ws.write_string(1, 0, '', small)
ws.write_number(1, 9, 0.4375, small)
ws.merge_range(2, 0, 2, 9, 'Bench', title)
for c, name in enumerate(['ID', 'KODU', 'ADI', 'GRUP', 'FIYAT', 'TUTAR', 'TARIH', 'ZAMAN',
                          'AKTIF', 'ACIKLAMA']):
    ws.write_string(4, c, name, caption)
r = 5
for i, code, name, group, price, amount, day, at, active, note in rows:
    ws.write_number(r, 0, i, integer)
    ws.write_string(r, 1, code, text)
    ws.write_string(r, 2, name, text)
    ws.write_number(r, 3, group, integer)
    ws.write_number(r, 4, price, real)
    ws.write_number(r, 5, amount, money)
    ws.write_datetime(r, 6, datetime.datetime.fromisoformat(day), date)
    ws.write_datetime(r, 7, datetime.datetime.fromisoformat(at), moment)
    ws.write_boolean(r, 8, active == 1, text)
    ws.write_string(r, 9, note, text)
    r += 1
wb.close()
print('%.3f' % ((time.perf_counter() - start) * 1000))
)";

struct Station : bench::DemoStation
{
    std::unique_ptr<db::DataSet> list;
    QString file;
    sqlite3 *raw = nullptr; // the direct side's reads

    Station()
    {
        file = databaseFile();
        bench::fillList(file, kRows, false);
        sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        sys::FormatSettings::setTurkish();
        start();
        // Saved only: opening belongs to the desktop, not to the figure.
        sdm->WriteComputerConfig(
            QStringLiteral("Excel"), QStringLiteral("Exceli acmadan kaydet"), QStringLiteral("1"));
        sdm->ExportDatasetToExcelOrCsv(open(10).get(), QStringLiteral("Bench")); // settings read
        list = open(kRows);
    }

    ~Station()
    {
        sqlite3_close(raw);
        list.reset();
    }

    // The first `rows` rows: all read, or as a list holds them when it opens.
    std::unique_ptr<db::DataSet> open(int rows, bool readAll = true)
    {
        auto data = std::make_unique<db::DataSet>();
        data->setConnection(sdm->DB);
        data->setCommandText(
            QStringLiteral("SELECT * FROM LISTE WHERE ID <= %1 ORDER BY ID").arg(rows));
        data->open();
        if (readAll) {
            data->last();
            data->first();
        }
        return data;
    }

    QString exportFile(const char *name) const
    {
        return sdm->GetExportFolder() + QString::fromLatin1(name);
    }
};

std::unique_ptr<Station> g_station;

Station &station()
{
    return bench::made(g_station);
}

// ---- the limit: the same cells straight into libxlsxwriter ----

using bench::check;

// Each column's format and how its cells are written, as the station's export writes them, with
// the title block, the captions and the sum row around them.
struct Sheet
{
    enum Kind { Text, Number, Moment, Boolean };

    lxw_workbook *book;
    lxw_worksheet *sheet;
    bench::TitleFormats looks;
    // One format per look: the library hashes a duplicate's properties again at every cell.
    lxw_format *plain;
    std::vector<lxw_format *> formats;
    std::vector<Kind> kinds;
    std::vector<double> totals;

    explicit Sheet(lxw_workbook *workbook)
        : book(workbook)
        , sheet(workbook_add_worksheet(workbook, "Bench"))
        , looks(workbook)
        , plain(bench::dataFormat(workbook, nullptr))
    {
    }

    // A column of a field of `type`; the direct side from sqlite3 gives the type its column is
    // declared with.
    void add(db::FieldType type)
    {
        switch (type) {
        case db::ftInteger:
            column(bench::dataFormat(book, "0"), Number);
            break;
        case db::ftFloat:
            column(plain, Number);
            break;
        case db::ftCurrency:
            column(bench::dataFormat(book, "#,##0.00"), Number);
            break;
        case db::ftDate:
            column(bench::dataFormat(book, "dd.mm.yyyy"), Moment);
            break;
        case db::ftDateTime:
            column(bench::dataFormat(book, "dd.mm.yyyy hh:mm:ss"), Moment);
            break;
        case db::ftBoolean:
            column(plain, Boolean);
            break;
        default:
            column(plain, Text);
        }
    }

    lxw_col_t last() const { return lxw_col_t(formats.size() - 1); }

    // The title block and the captions above the rows.
    void writeHead(const std::function<const char *(int)> &caption)
    {
        check(worksheet_write_string(sheet, 0, 0, "Vorlane", looks.small));
        check(worksheet_write_number(sheet, 0, last(), 45429, looks.small));
        check(worksheet_write_number(sheet, 1, last(), 0.4375, looks.small));
        check(worksheet_merge_range(sheet, 2, 0, 2, last(), "Bench", looks.title));
        for (size_t c = 0; c < formats.size(); ++c)
            check(worksheet_write_string(sheet, 4, lxw_col_t(c), caption(int(c)), looks.caption));
    }

    void number(lxw_row_t row, int c, double value)
    {
        totals[size_t(c)] += value;
        check(worksheet_write_number(sheet, row, lxw_col_t(c), value, formats[size_t(c)]));
    }

    // The sum row under `rows` rows, and the workbook closed.
    void close(int rows)
    {
        for (size_t c = 0; c < formats.size(); ++c) {
            if (kinds[c] != Number) {
                check(worksheet_write_blank(sheet, lxw_row_t(5 + rows), lxw_col_t(c), looks.sum));
                continue;
            }
            const QString letters = output::ExcelColumnLetters(int(c) + 1);
            const QByteArray formula
                = QStringLiteral("=SUM(%1%2:%1%3)").arg(letters).arg(6).arg(5 + rows).toUtf8();
            check(worksheet_write_formula_num(sheet, lxw_row_t(5 + rows), lxw_col_t(c),
                formula.constData(), looks.sum, totals[c]));
        }
        check(workbook_close(book));
    }

private:
    void column(lxw_format *format, Kind kind)
    {
        formats.push_back(format);
        kinds.push_back(kind);
        totals.push_back(0.0);
    }
};

void writeDirect(db::DataSet &data, const QString &path, bool constantMemory = true)
{
    Sheet out(bench::newWorkbook(path, constantMemory));
    const int columns = data.fieldCount();
    for (int c = 0; c < columns; ++c)
        out.add(data.field(c)->dataType());
    QByteArray caption;
    out.writeHead([&](int c) {
        caption = data.field(c)->displayLabel().toUtf8();
        return caption.constData();
    });
    const int rows = data.recordCount();
    std::string buffer;
    for (int r = 0; r < rows; ++r) {
        const lxw_row_t row = lxw_row_t(5 + r);
        for (int c = 0; c < columns; ++c) {
            const QVariant v = data.rowValue(r, c);
            lxw_format *f = out.formats[size_t(c)];
            switch (out.kinds[size_t(c)]) {
            case Sheet::Text:
                check(worksheet_write_string(
                    out.sheet, row, lxw_col_t(c), bench::utf8(v.toString(), buffer), f));
                break;
            case Sheet::Number:
                out.number(row, c, v.toDouble());
                break;
            case Sheet::Moment: {
                const QDateTime m = v.typeId() == QMetaType::QDate
                    ? QDateTime(v.toDate(), QTime(0, 0))
                    : v.toDateTime();
                check(worksheet_write_number(
                    out.sheet, row, lxw_col_t(c), sys::toDateTimeValue(m), f));
                break;
            }
            case Sheet::Boolean:
                check(worksheet_write_boolean(out.sheet, row, lxw_col_t(c), v.toBool(), f));
                break;
            }
        }
    }
    out.close(rows);
}

// A date text as SQLite holds it ('YYYY-MM-DD' or 'YYYY-MM-DD HH:MM:SS') as a serial number.
double serialOf(const char *text)
{
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    std::sscanf(text, "%d-%d-%d %d:%d:%d", &y, &m, &d, &hh, &mm, &ss);
    using namespace std::chrono;
    const auto day = sys_days(year(y) / month(unsigned(m)) / unsigned(d))
        - sys_days(year(1899) / December / 30);
    return double(day.count()) + (hh * 3600 + mm * 60 + ss) / 86400.0;
}

db::FieldType typeOf(const char *declared)
{
    const auto is = [&](const char *name) { return declared && std::strcmp(declared, name) == 0; };
    return is("INTEGER") ? db::ftInteger
        : is("FLOAT")    ? db::ftFloat
        : is("MONEY")    ? db::ftCurrency
        : is("DATE")     ? db::ftDate
        : is("DATETIME") ? db::ftDateTime
        : is("BIT")      ? db::ftBoolean
                         : db::ftString;
}

// The same cells straight from the same SELECT stepped on sqlite3, the rows read as they are
// written.
void writeDirectFromSqlite(sqlite3 *raw, const QString &path)
{
    sqlite3_stmt *st = bench::prepare(raw, "SELECT * FROM LISTE WHERE ID <= 100000 ORDER BY ID");
    Sheet out(bench::newWorkbook(path, true));
    const int columns = sqlite3_column_count(st);
    for (int c = 0; c < columns; ++c)
        out.add(typeOf(sqlite3_column_decltype(st, c)));
    out.writeHead([&](int c) { return sqlite3_column_name(st, c); });
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const lxw_row_t row = lxw_row_t(5 + rows++);
        for (int c = 0; c < columns; ++c) {
            lxw_format *f = out.formats[size_t(c)];
            switch (out.kinds[size_t(c)]) {
            case Sheet::Text:
                check(worksheet_write_string(out.sheet, row, lxw_col_t(c),
                    reinterpret_cast<const char *>(sqlite3_column_text(st, c)), f));
                break;
            case Sheet::Number:
                out.number(row, c, sqlite3_column_double(st, c));
                break;
            case Sheet::Moment:
                check(worksheet_write_number(out.sheet, row, lxw_col_t(c),
                    serialOf(reinterpret_cast<const char *>(sqlite3_column_text(st, c))), f));
                break;
            case Sheet::Boolean:
                check(worksheet_write_boolean(
                    out.sheet, row, lxw_col_t(c), sqlite3_column_int(st, c) != 0, f));
                break;
            }
        }
    }
    sqlite3_finalize(st);
    out.close(rows);
}

// ---- memory ----

struct MemoryFigure
{
    int rows;
    long stationKb; // the station's export
    long inMemoryKb; // libxlsxwriter keeping every row until it closes, for comparison
};
std::vector<MemoryFigure> g_memory;

// ---- benchmarks ----

// The peer's own figure of one run: its reading and writing, without starting Python.
double runPeer(const QString &file, const QString &database)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"), QString::fromUtf8(PeerScript), file, database });
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        std::fprintf(stderr, "bench: python3-xlsxwriter failed (scripts/setup installs it): %s\n",
            python.readAllStandardError().constData());
        std::exit(1);
    }
    return python.readAllStandardOutput().trimmed().toDouble();
}

// The three sides take turns; the station's list is opened afresh before each of its turns, off
// the clock, holding the rows a list holds when it opens.
void BM_Export(benchmark::State &state)
{
    Station &s = station();
    std::unique_ptr<db::DataSet> list = s.open(kRows, false);
    const QString direct = s.exportFile("direct.xlsx"), python = s.exportFile("python.xlsx");
    bench::takeTurns(state,
        { { "station export (reading included)",
              [&] {
                  if (s.sdm->ExportDatasetToExcelOrCsv(list.get(), QStringLiteral("Bench"))
                          .isEmpty())
                      std::exit(1);
              },
              [&] { list = s.open(kRows, false); } },
            { "libxlsxwriter direct from sqlite3", [&] { writeDirectFromSqlite(s.raw, direct); } },
            { "python3-xlsxwriter from sqlite3", {}, {}, [&] { return runPeer(python, s.file); } } });
    state.counters["bytes"] = double(QFileInfo(s.exportFile("Bench.xlsx")).size());
    state.counters["direct_bytes"] = double(QFileInfo(direct).size());
    state.counters["python_bytes"] = double(QFileInfo(python).size());
}
BENCHMARK(BM_Export)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Memory(benchmark::State &state)
{
    Station &s = station();
    const int rows = int(state.range(0));
    std::unique_ptr<db::DataSet> data = rows == kRows ? nullptr : s.open(rows);
    db::DataSet &list = data ? *data : *s.list;
    MemoryFigure figure { rows, 0, 0 };
    for (auto _ : state) {
        figure.stationKb = bench::peakGrowthKb(
            [&] { s.sdm->ExportDatasetToExcelOrCsv(&list, QStringLiteral("Bench")); });
        figure.inMemoryKb
            = bench::peakGrowthKb([&] { writeDirect(list, s.exportFile("inmemory.xlsx"), false); });
    }
    if (figure.stationKb < 0) {
        state.SkipWithError("no /proc/self/clear_refs");
        return;
    }
    state.counters["station_kb"] = double(figure.stationKb);
    state.counters["in_memory_kb"] = double(figure.inMemoryKb);
    g_memory.push_back(figure);
}
BENCHMARK(BM_Memory)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(kRows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void report()
{
    bench::printTimes({ "station export (reading included)", "libxlsxwriter direct from sqlite3",
        "python3-xlsxwriter from sqlite3" });
    std::printf("\npeak memory above the start of the export (MB):\n%12s %10s %24s\n", "rows",
        "station", "libxlsxwriter in memory");
    for (const MemoryFigure &m : g_memory)
        std::printf("%12d %10.1f %24.1f\n", m.rows, m.stationKb / 1024.0, m.inMemoryKb / 1024.0);
    bench::printRatios({
        { "station export (reading included)", "python3-xlsxwriter from sqlite3", "< 1x" },
        { "station export (reading included)", "libxlsxwriter direct from sqlite3", "<= 1.5x" },
    });
}

} // namespace

int main(int argc, char **argv)
{
    // As the station starts, so its date cells convert alike.
    sys::keepLocalTimeZoneLoaded();
    return bench::runInStation(argc, argv, [] {
        report();
        g_station.reset();
    });
}
