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

#include "bench/BenchOpeners.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

namespace {

constexpr int kRows = 100000;

// One row of the list, the same in SQL and in the peer's Python.
const char *const FillSql
    = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<100000) "
      "INSERT INTO LISTE SELECT i, printf('K%07d', i), 'Müşteri ' || ((i*7919) % 100000), "
      "i % 50, ((i*31) % 100000) / 100.0, (i % 1000) * 1.5, "
      "printf('2024-%02d-%02d', 1 + i % 12, 1 + i % 28), "
      "printf('2024-%02d-%02d %02d:%02d:00', 1 + i % 12, 1 + i % 28, i % 24, i % 60), i % 2, "
      "'Oda ' || (100 + i % 400) || ' çift kişilik, deniz manzaralı' FROM n";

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

struct Station
{
    QTemporaryDir dir;
    std::unique_ptr<TFSDM> sdm;
    ui::MessageRecorder messages; // the export's field-count message
    std::unique_ptr<db::DataSet> list;
    QString file;
    sqlite3 *raw = nullptr; // the direct side's reads

    Station()
    {
        DemoDatabase::create(dir.path(), DemoOptions {});
        file = QDir(dir.path()).filePath(QStringLiteral("DB/OTEL.sqlite"));
        fill(file);
        sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        sys::FormatSettings::setTurkish();
        ui::setPresenter(&messages);
        TFSDM::SetProgramFolderPath(dir.path());
        sdm = std::make_unique<TFSDM>();
        FSDM = sdm.get();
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
        sdm.reset();
        FSDM = nullptr;
        ui::setPresenter(nullptr);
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

    static void fill(const QString &file)
    {
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        bench::exec(raw, "PRAGMA journal_mode=OFF");
        bench::exec(raw, "PRAGMA synchronous=OFF");
        bench::exec(raw,
            "CREATE TABLE LISTE (ID INTEGER, KODU NVARCHAR(12), ADI NVARCHAR(40), GRUP INTEGER, "
            "FIYAT FLOAT, TUTAR MONEY, TARIH DATE, ZAMAN DATETIME, AKTIF BIT, "
            "ACIKLAMA NVARCHAR(60))");
        bench::exec(raw, "BEGIN");
        bench::exec(raw, FillSql);
        bench::exec(raw, "COMMIT");
        bench::exec(raw, "PRAGMA synchronous=FULL");
        bench::exec(raw, "PRAGMA journal_mode=WAL");
        sqlite3_close(raw);
    }

    QString exportFile(const char *name) const
    {
        return sdm->GetExportFolder() + QString::fromLatin1(name);
    }
};

Station *g_station = nullptr;

Station &station()
{
    if (!g_station)
        g_station = new Station;
    return *g_station;
}

// ---- the limit: the same cells straight into libxlsxwriter ----

void check(lxw_error result)
{
    if (result != LXW_NO_ERROR) {
        std::fprintf(stderr, "bench: libxlsxwriter: %s\n", lxw_strerror(result));
        std::exit(1);
    }
}

lxw_format *dataFormat(lxw_workbook *book, const char *number)
{
    lxw_format *f = workbook_add_format(book);
    format_set_font_name(f, "Arial");
    format_set_font_size(f, 8);
    format_set_pattern(f, LXW_PATTERN_SOLID);
    format_set_bg_color(f, 0xFFFFCC);
    format_set_border(f, LXW_BORDER_THIN);
    if (number)
        format_set_num_format(f, number);
    return f;
}

// Each text goes through one reused buffer, the least a QString costs on its way to the library.
const char *utf8(const QString &text, std::string &buffer)
{
    buffer.resize(size_t(text.size()) * 3 + 1);
    QStringEncoder encoder(QStringEncoder::Utf8);
    *encoder.appendToBuffer(buffer.data(), text) = '\0';
    return buffer.data();
}

void writeDirect(db::DataSet &data, const QString &path, bool constantMemory = true)
{
    lxw_workbook_options options {};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Bench");
    lxw_format *small = workbook_add_format(book);
    format_set_font_name(small, "Arial");
    format_set_font_size(small, 8);
    lxw_format *title = workbook_add_format(book);
    format_set_font_name(title, "Arial");
    format_set_font_size(title, 14);
    format_set_font_color(title, 0x000080);
    format_set_align(title, LXW_ALIGN_CENTER);
    lxw_format *caption = workbook_add_format(book);
    format_set_font_name(caption, "Arial");
    format_set_font_size(caption, 10);
    format_set_bold(caption);
    format_set_font_color(caption, 0xFFFFFF);
    format_set_pattern(caption, LXW_PATTERN_SOLID);
    format_set_bg_color(caption, 0x004080);
    format_set_border(caption, LXW_BORDER_THIN);
    lxw_format *sum = workbook_add_format(book);
    format_set_font_name(sum, "Arial");
    format_set_font_size(sum, 11);
    format_set_bold(sum);
    format_set_text_wrap(sum);
    format_set_pattern(sum, LXW_PATTERN_SOLID);
    format_set_bg_color(sum, 0x800040);
    format_set_border(sum, LXW_BORDER_DOUBLE);

    const int columns = data.fieldCount();
    // One format per look: the library hashes a duplicate's properties again at every cell.
    lxw_format *plain = dataFormat(book, nullptr);
    std::vector<lxw_format *> formats;
    std::vector<int> kinds; // 0 text, 1 number, 2 date/time, 3 Boolean
    for (int c = 0; c < columns; ++c) {
        switch (data.field(c)->dataType()) {
        case db::ftInteger:
            formats.push_back(dataFormat(book, "0"));
            kinds.push_back(1);
            break;
        case db::ftFloat:
            formats.push_back(plain);
            kinds.push_back(1);
            break;
        case db::ftCurrency:
            formats.push_back(dataFormat(book, "#,##0.00"));
            kinds.push_back(1);
            break;
        case db::ftDate:
            formats.push_back(dataFormat(book, "dd.mm.yyyy"));
            kinds.push_back(2);
            break;
        case db::ftDateTime:
            formats.push_back(dataFormat(book, "dd.mm.yyyy hh:mm:ss"));
            kinds.push_back(2);
            break;
        case db::ftBoolean:
            formats.push_back(plain);
            kinds.push_back(3);
            break;
        default:
            formats.push_back(plain);
            kinds.push_back(0);
        }
    }

    check(worksheet_write_string(sheet, 0, 0, "Vorlane", small));
    check(worksheet_write_number(sheet, 0, lxw_col_t(columns - 1), 45429, small));
    check(worksheet_write_number(sheet, 1, lxw_col_t(columns - 1), 0.4375, small));
    check(worksheet_merge_range(sheet, 2, 0, 2, lxw_col_t(columns - 1), "Bench", title));
    for (int c = 0; c < columns; ++c)
        check(worksheet_write_string(
            sheet, 4, lxw_col_t(c), data.field(c)->displayLabel().toUtf8().constData(), caption));
    const int rows = data.recordCount();
    std::vector<double> totals(size_t(columns), 0.0);
    std::string buffer;
    for (int r = 0; r < rows; ++r) {
        const lxw_row_t row = lxw_row_t(5 + r);
        for (int c = 0; c < columns; ++c) {
            const QVariant v = data.rowValue(r, c);
            lxw_format *f = formats[size_t(c)];
            switch (kinds[size_t(c)]) {
            case 0:
                check(worksheet_write_string(
                    sheet, row, lxw_col_t(c), utf8(v.toString(), buffer), f));
                break;
            case 1:
                totals[size_t(c)] += v.toDouble();
                check(worksheet_write_number(sheet, row, lxw_col_t(c), v.toDouble(), f));
                break;
            case 2: {
                const QDateTime m = v.typeId() == QMetaType::QDate
                    ? QDateTime(v.toDate(), QTime(0, 0))
                    : v.toDateTime();
                check(worksheet_write_number(sheet, row, lxw_col_t(c), sys::toDateTimeValue(m), f));
                break;
            }
            case 3:
                check(worksheet_write_boolean(sheet, row, lxw_col_t(c), v.toBool(), f));
                break;
            }
        }
    }
    for (int c = 0; c < columns; ++c) {
        if (kinds[size_t(c)] != 1) {
            check(worksheet_write_blank(sheet, lxw_row_t(5 + rows), lxw_col_t(c), sum));
            continue;
        }
        const QString letters = output::ExcelColumnLetters(c + 1);
        const QByteArray formula
            = QStringLiteral("=SUM(%1%2:%1%3)").arg(letters).arg(6).arg(5 + rows).toUtf8();
        check(worksheet_write_formula_num(
            sheet, lxw_row_t(5 + rows), lxw_col_t(c), formula.constData(), sum, totals[size_t(c)]));
    }
    check(workbook_close(book));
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

// The same cells straight from the same SELECT stepped on sqlite3, the rows read as they are
// written.
void writeDirectFromSqlite(sqlite3 *raw, const QString &path)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(raw, "SELECT * FROM LISTE WHERE ID <= 100000 ORDER BY ID", -1, &st,
            nullptr)
        != SQLITE_OK) {
        std::fprintf(stderr, "bench: %s\n", sqlite3_errmsg(raw));
        std::exit(1);
    }
    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Bench");
    lxw_format *small = workbook_add_format(book);
    format_set_font_name(small, "Arial");
    format_set_font_size(small, 8);
    lxw_format *title = workbook_add_format(book);
    format_set_font_name(title, "Arial");
    format_set_font_size(title, 14);
    format_set_font_color(title, 0x000080);
    format_set_align(title, LXW_ALIGN_CENTER);
    lxw_format *caption = workbook_add_format(book);
    format_set_font_name(caption, "Arial");
    format_set_font_size(caption, 10);
    format_set_bold(caption);
    format_set_font_color(caption, 0xFFFFFF);
    format_set_pattern(caption, LXW_PATTERN_SOLID);
    format_set_bg_color(caption, 0x004080);
    format_set_border(caption, LXW_BORDER_THIN);
    lxw_format *sum = workbook_add_format(book);
    format_set_font_name(sum, "Arial");
    format_set_font_size(sum, 11);
    format_set_bold(sum);
    format_set_text_wrap(sum);
    format_set_pattern(sum, LXW_PATTERN_SOLID);
    format_set_bg_color(sum, 0x800040);
    format_set_border(sum, LXW_BORDER_DOUBLE);

    const int columns = sqlite3_column_count(st);
    lxw_format *plain = dataFormat(book, nullptr);
    std::vector<lxw_format *> formats;
    std::vector<int> kinds; // 0 text, 1 number, 2 date/time, 3 Boolean
    for (int c = 0; c < columns; ++c) {
        const char *type = sqlite3_column_decltype(st, c);
        const auto is = [&](const char *name) { return type && std::strcmp(type, name) == 0; };
        if (is("INTEGER")) {
            formats.push_back(dataFormat(book, "0"));
            kinds.push_back(1);
        } else if (is("FLOAT")) {
            formats.push_back(plain);
            kinds.push_back(1);
        } else if (is("MONEY")) {
            formats.push_back(dataFormat(book, "#,##0.00"));
            kinds.push_back(1);
        } else if (is("DATE")) {
            formats.push_back(dataFormat(book, "dd.mm.yyyy"));
            kinds.push_back(2);
        } else if (is("DATETIME")) {
            formats.push_back(dataFormat(book, "dd.mm.yyyy hh:mm:ss"));
            kinds.push_back(2);
        } else if (is("BIT")) {
            formats.push_back(plain);
            kinds.push_back(3);
        } else {
            formats.push_back(plain);
            kinds.push_back(0);
        }
    }
    check(worksheet_write_string(sheet, 0, 0, "Vorlane", small));
    check(worksheet_write_number(sheet, 0, lxw_col_t(columns - 1), 45429, small));
    check(worksheet_write_number(sheet, 1, lxw_col_t(columns - 1), 0.4375, small));
    check(worksheet_merge_range(sheet, 2, 0, 2, lxw_col_t(columns - 1), "Bench", title));
    for (int c = 0; c < columns; ++c)
        check(worksheet_write_string(sheet, 4, lxw_col_t(c), sqlite3_column_name(st, c), caption));
    std::vector<double> totals(size_t(columns), 0.0);
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const lxw_row_t row = lxw_row_t(5 + rows++);
        for (int c = 0; c < columns; ++c) {
            lxw_format *f = formats[size_t(c)];
            switch (kinds[size_t(c)]) {
            case 0:
                check(worksheet_write_string(sheet, row, lxw_col_t(c),
                    reinterpret_cast<const char *>(sqlite3_column_text(st, c)), f));
                break;
            case 1:
                totals[size_t(c)] += sqlite3_column_double(st, c);
                check(worksheet_write_number(
                    sheet, row, lxw_col_t(c), sqlite3_column_double(st, c), f));
                break;
            case 2:
                check(worksheet_write_number(sheet, row, lxw_col_t(c),
                    serialOf(reinterpret_cast<const char *>(sqlite3_column_text(st, c))), f));
                break;
            case 3:
                check(worksheet_write_boolean(sheet, row, lxw_col_t(c),
                    sqlite3_column_int(st, c) != 0, f));
                break;
            }
        }
    }
    sqlite3_finalize(st);
    for (int c = 0; c < columns; ++c) {
        if (kinds[size_t(c)] != 1) {
            check(worksheet_write_blank(sheet, lxw_row_t(5 + rows), lxw_col_t(c), sum));
            continue;
        }
        const QString letters = output::ExcelColumnLetters(c + 1);
        const QByteArray formula
            = QStringLiteral("=SUM(%1%2:%1%3)").arg(letters).arg(6).arg(5 + rows).toUtf8();
        check(worksheet_write_formula_num(
            sheet, lxw_row_t(5 + rows), lxw_col_t(c), formula.constData(), sum, totals[size_t(c)]));
    }
    check(workbook_close(book));
}

// ---- memory ----

long statusKb(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

// The peak since now is measured from here: freed heap goes back to the system first, so reused
// pages do not hide what the export takes, and the kernel forgets the old peak.
bool resetPeak()
{
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear.flush());
}

struct MemoryFigure
{
    int rows;
    long stationKb; // the station's export
    long inMemoryKb; // libxlsxwriter keeping every row until it closes, for comparison
};
std::vector<MemoryFigure> g_memory;

template <class F> long peakGrowthKb(F &&work)
{
    if (!resetPeak())
        return -1;
    const long before = statusKb("VmRSS");
    work();
    return statusKb("VmHWM") - before;
}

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
        figure.stationKb = peakGrowthKb(
            [&] { s.sdm->ExportDatasetToExcelOrCsv(&list, QStringLiteral("Bench")); });
        figure.inMemoryKb
            = peakGrowthKb([&] { writeDirect(list, s.exportFile("inmemory.xlsx"), false); });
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the station starts, so its date cells convert alike.
    sys::keepLocalTimeZoneLoaded();
    ui::Application app(argc, argv);
    bench::registerOpeners();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    report();
    delete g_station;
    return 0;
}
