#pragma once
// What the export benchmarks share: the list they export, and for their libxlsxwriter sides a
// failure that ends the program, texts on their way to the library and the formats of the
// station's list workbook.

#include "bench/BenchSupport.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringEncoder>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <xlsxwriter.h>

namespace bench {

// The list's `rows` rows × 10 columns, made in SQL (the export benchmark's peer reads the same).
inline QByteArray listFillSql(int rows)
{
    return QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
        "INSERT INTO LISTE SELECT i, printf('K%07d', i), 'Müşteri ' || ((i*7919) % 100000), "
        "i % 50, ((i*31) % 100000) / 100.0, (i % 1000) * 1.5, "
        "printf('2024-%02d-%02d', 1 + i % 12, 1 + i % 28), "
        "printf('2024-%02d-%02d %02d:%02d:00', 1 + i % 12, 1 + i % 28, i % 24, i % 60), i % 2, "
        "'Oda ' || (100 + i % 400) || ' çift kişilik, deniz manzaralı' FROM n")
        .arg(rows)
        .toUtf8();
}

// The list table LISTE of `rows` rows written straight to the database file, without a journal
// while it is written; its ID the table's key when `keyed`.
inline void fillList(const QString &file, int rows, bool keyed)
{
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    exec(raw, "PRAGMA journal_mode=OFF");
    exec(raw, "PRAGMA synchronous=OFF");
    exec(raw,
        keyed
            ? "CREATE TABLE LISTE (ID INTEGER PRIMARY KEY, KODU NVARCHAR(12), ADI NVARCHAR(40), "
              "GRUP INTEGER, FIYAT FLOAT, TUTAR MONEY, TARIH DATE, ZAMAN DATETIME, AKTIF BIT, "
              "ACIKLAMA NVARCHAR(60))"
            : "CREATE TABLE LISTE (ID INTEGER, KODU NVARCHAR(12), ADI NVARCHAR(40), GRUP INTEGER, "
              "FIYAT FLOAT, TUTAR MONEY, TARIH DATE, ZAMAN DATETIME, AKTIF BIT, "
              "ACIKLAMA NVARCHAR(60))");
    exec(raw, "BEGIN");
    exec(raw, listFillSql(rows).constData());
    exec(raw, "COMMIT");
    exec(raw, "PRAGMA synchronous=FULL");
    exec(raw, "PRAGMA journal_mode=WAL");
    sqlite3_close(raw);
}

// A failed call ends the program, since the figures would lie.
inline void check(lxw_error result)
{
    if (result != LXW_NO_ERROR) {
        std::fprintf(stderr, "bench: libxlsxwriter: %s\n", lxw_strerror(result));
        std::exit(1);
    }
}

// Each text goes through one reused buffer, the least a QString costs on its way to the library.
inline const char *utf8(const QString &text, std::string &buffer)
{
    buffer.resize(size_t(text.size()) * 3 + 1);
    QStringEncoder encoder(QStringEncoder::Utf8);
    *encoder.appendToBuffer(buffer.data(), text) = '\0';
    return buffer.data();
}

// A workbook at `path`, its rows written out as they come in constant-memory mode.
inline lxw_workbook *newWorkbook(const QString &path, bool constantMemory = true)
{
    lxw_workbook_options options {};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    return workbook_new_opt(QFile::encodeName(path).constData(), &options);
}

// A data cell's look in the station's list workbook, with its number format when given.
inline lxw_format *dataFormat(lxw_workbook *book, const char *number)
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

// The looks of the list workbook's title block, captions and sum row.
struct TitleFormats
{
    lxw_format *small = nullptr; // the program's name, the date and the time
    lxw_format *title = nullptr;
    lxw_format *caption = nullptr;
    lxw_format *sum = nullptr;

    explicit TitleFormats(lxw_workbook *book)
        : small(workbook_add_format(book))
        , title(workbook_add_format(book))
        , caption(workbook_add_format(book))
        , sum(workbook_add_format(book))
    {
        format_set_font_name(small, "Arial");
        format_set_font_size(small, 8);
        format_set_font_name(title, "Arial");
        format_set_font_size(title, 14);
        format_set_font_color(title, 0x000080);
        format_set_align(title, LXW_ALIGN_CENTER);
        format_set_font_name(caption, "Arial");
        format_set_font_size(caption, 10);
        format_set_bold(caption);
        format_set_font_color(caption, 0xFFFFFF);
        format_set_pattern(caption, LXW_PATTERN_SOLID);
        format_set_bg_color(caption, 0x004080);
        format_set_border(caption, LXW_BORDER_THIN);
        format_set_font_name(sum, "Arial");
        format_set_font_size(sum, 11);
        format_set_bold(sum);
        format_set_text_wrap(sum);
        format_set_pattern(sum, LXW_PATTERN_SOLID);
        format_set_bg_color(sum, 0x800040);
        format_set_border(sum, LXW_BORDER_DOUBLE);
    }
};

} // namespace bench
