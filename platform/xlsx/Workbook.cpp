/*
 * Wraps libxlsxwriter's C handles: Workbook owns the lxw_workbook through Private and hands out
 * Sheet and Format objects that hold raw pointers into it. Every Sheet of a workbook shares
 * Private's one buffer for its UTF-8 conversion. Those handles are usable only until close or
 * discard end the workbook; afterwards addSheet, addFormat and close throw. Each library error
 * code becomes an xlsx::Error carrying the library's own text for it.
 */
#include "platform/xlsx/Workbook.h"

#include <QFile>

#include <cmath>
#include <utility>
#include <vector>

#include <xlsxwriter.h>

namespace xlsx {

Error::Error(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

namespace {

QString reason(int result)
{
    return QString::fromUtf8(lxw_strerror(lxw_error(result)));
}

lxw_color_t colorOf(const QColor &color)
{
    // The library takes 0 for "no colour" and has its own code for black.
    const lxw_color_t rgb = lxw_color_t(color.rgb() & 0xFFFFFF);
    // Example: QColor(0, 0, 0) masks to 0 and becomes LXW_COLOR_BLACK; pure red stays 0xFF0000.
    return rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : rgb;
}

uint8_t borderOf(Border border)
{
    switch (border) {
    case Border::None:
        return LXW_BORDER_NONE;
    case Border::Hair:
        return LXW_BORDER_HAIR;
    case Border::Thin:
        return LXW_BORDER_THIN;
    case Border::Medium:
        return LXW_BORDER_MEDIUM;
    case Border::Double:
        return LXW_BORDER_DOUBLE;
    }
    return LXW_BORDER_NONE;
}

uint8_t alignOf(Align align)
{
    switch (align) {
    case Align::General:
        return LXW_ALIGN_NONE;
    case Align::Left:
        return LXW_ALIGN_LEFT;
    case Align::Center:
        return LXW_ALIGN_CENTER;
    case Align::Right:
        return LXW_ALIGN_RIGHT;
    }
    return LXW_ALIGN_NONE;
}

} // namespace

struct Workbook::Private
{
    lxw_workbook *workbook = nullptr;
    // Must outlive the library's use of it, since tmpdir points into this array.
    QByteArray temporaryFolder; // the library keeps the pointer until close
    // Kept only so that free can close each sheet's temporary file.
    std::vector<lxw_worksheet *> sheets;
    // Searched linearly by addFormat, so equal specs share one library format.
    std::vector<std::pair<FormatSpec, lxw_format *>> formats;
    // The one conversion buffer that every Sheet of this workbook writes into.
    std::string buffer;

    // The library leaves each sheet's temporary row file open when a workbook is freed
    // unwritten.
    void free()
    {
        // Does nothing after close or an earlier free, so the destructor is harmless after either.
        if (!workbook)
            return;
        for (lxw_worksheet *sheet : sheets)
            if (sheet->optimize_tmpfile) {
                fclose(sheet->optimize_tmpfile);
                sheet->optimize_tmpfile = nullptr;
            }
        lxw_workbook_free(workbook);
        workbook = nullptr;
        sheets.clear();
        formats.clear();
    }
};

Workbook::Workbook(const QString &path)
    : Workbook(path, Options())
{
}

Workbook::Workbook(const QString &path, const Options &options)
    : d(std::make_unique<Private>())
    , m_path(path)
{
    lxw_workbook_options libOptions {};
    libOptions.constant_memory = options.constantMemory ? LXW_TRUE : LXW_FALSE;
    if (!options.temporaryFolder.isEmpty()) {
        d->temporaryFolder = QFile::encodeName(options.temporaryFolder);
        libOptions.tmpdir = d->temporaryFolder.data();
    }
    // Sheets grow past 4 GB only with zip64; the limits of a sheet keep us well below.
    libOptions.use_zip64 = LXW_FALSE;
    // A null result means the library could not create the workbook; the constructor throws rather
    // than leave a half-made object.
    d->workbook = workbook_new_opt(QFile::encodeName(path).constData(), &libOptions);
    if (!d->workbook)
        throw Error(QStringLiteral("Excel çalışma kitabı oluşturulamadı: %1").arg(path));
}

Workbook::~Workbook()
{
    d->free();
}

bool Workbook::isValidSheetName(const QString &name)
{
    // The length counts UTF-16 units: 31 letters pass, 32 fail; "'Ocak" fails for its leading
    // apostrophe.
    if (name.isEmpty() || name.size() > 31 || name.startsWith(u'\'') || name.endsWith(u'\''))
        return false;
    for (const QChar c : name)
        if (QStringView(u"[]:*?/\\").contains(c))
            return false;
    return true;
}

Sheet Workbook::addSheet(const QString &name)
{
    if (!d->workbook)
        throw Error(QStringLiteral("Excel çalışma kitabı kapatılmış: %1").arg(m_path));
    if (!isValidSheetName(name))
        throw Error(QStringLiteral("Geçersiz Excel sayfa adı: %1").arg(name));
    const QByteArray utf8 = name.toUtf8();
    // Checked first so that a duplicate name gets its own message.
    if (workbook_get_worksheet_by_name(d->workbook, utf8.constData()))
        throw Error(QStringLiteral("Excel sayfa adı kullanılıyor: %1").arg(name));
    lxw_worksheet *sheet = workbook_add_worksheet(d->workbook, utf8.constData());
    if (!sheet)
        throw Error(QStringLiteral("Excel sayfası eklenemedi: %1").arg(name));
    d->sheets.push_back(sheet);
    // The Sheet holds bare pointers, usable only until close or discard.
    return Sheet(sheet, &d->buffer);
}

Format Workbook::addFormat(const FormatSpec &spec)
{
    if (!d->workbook)
        throw Error(QStringLiteral("Excel çalışma kitabı kapatılmış: %1").arg(m_path));
    // A spec equal in every field returns the cached format; the scan grows with the number of
    // distinct formats.
    for (const auto &[known, format] : d->formats)
        if (known == spec)
            return Format(format);
    lxw_format *format = workbook_add_format(d->workbook);
    if (!format)
        throw Error(QStringLiteral("Excel biçimi eklenemedi"));
    if (!spec.fontName.isEmpty())
        format_set_font_name(format, spec.fontName.toUtf8().constData());
    if (spec.fontSize > 0)
        format_set_font_size(format, spec.fontSize);
    if (spec.bold)
        format_set_bold(format);
    if (spec.italic)
        format_set_italic(format);
    if (spec.fontColor.isValid())
        format_set_font_color(format, colorOf(spec.fontColor));
    if (spec.fill.isValid()) {
        // A fill colour shows only with a solid pattern set.
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_bg_color(format, colorOf(spec.fill));
    }
    if (spec.border != Border::None)
        format_set_border(format, borderOf(spec.border));
    if (spec.align != Align::General)
        format_set_align(format, alignOf(spec.align));
    if (spec.wrap)
        format_set_text_wrap(format);
    if (!spec.numberFormat.isEmpty())
        format_set_num_format(format, spec.numberFormat.toUtf8().constData());
    d->formats.emplace_back(spec, format);
    return Format(format);
}

void Workbook::close()
{
    if (!d->workbook)
        throw Error(QStringLiteral("Excel çalışma kitabı kapatılmış: %1").arg(m_path));
    // Taken out of Private first, so the destructor's free never touches a workbook that
    // workbook_close already freed.
    lxw_workbook *workbook = std::exchange(d->workbook, nullptr);
    d->sheets.clear();
    d->formats.clear();
    // workbook_close frees the workbook whatever its result.
    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR)
        throw Error(reason(result)); // the caller names the file it meant
}

void Workbook::discard()
{
    d->free();
}

const char *Sheet::utf8(const QString &text)
{
    QStringView view(text);
    if (view.size() > MaxStringLength)
        view = view.left(MaxStringLength);
    // Encoded by hand into the reused buffer: a text per cell makes this the export's inner loop.
    std::string &out = *m_buffer;
    // Three bytes per UTF-16 unit plus the terminator covers every case: a surrogate pair uses two
    // units and four bytes.
    const std::size_t room = std::size_t(view.size()) * 3 + 1;
    if (out.size() < room)
        out.resize(room);
    char *at = out.data();
    const char16_t *p = view.utf16();
    const char16_t *const end = p + view.size();
    while (p < end) {
        const char16_t c = *p++;
        // Examples: 'A' gives one byte; 'ş' (U+015F) gives C5 9F; '€' (U+20AC) gives E2 82 AC; a
        // pair for U+1F600 gives F0 9F 98 80.
        if (c < 0x80) {
            *at++ = char(c);
        } else if (c < 0x800) {
            *at++ = char(0xC0 | (c >> 6));
            *at++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
            const char32_t u = QChar::surrogateToUcs4(c, *p++);
            *at++ = char(0xF0 | (u >> 18));
            *at++ = char(0x80 | ((u >> 12) & 0x3F));
            *at++ = char(0x80 | ((u >> 6) & 0x3F));
            *at++ = char(0x80 | (u & 0x3F));
        } else {
            // A lone surrogate is no character: the replacement character stands for it.
            const char16_t v = QChar::isSurrogate(c) ? char16_t(0xFFFD) : c;
            *at++ = char(0xE0 | (v >> 12));
            *at++ = char(0x80 | ((v >> 6) & 0x3F));
            *at++ = char(0x80 | (v & 0x3F));
        }
    }
    *at = '\0';
    // The text stays valid only until the next conversion on any sheet of this workbook, because
    // all of them share this buffer.
    return out.data();
}

void Sheet::check(int result, int row, int column) const
{
    // The message counts from 1: row 0, column 2 reads "satır 1, sütun 3".
    if (result != LXW_NO_ERROR)
        throw Error(QStringLiteral("Excel hücresi yazılamadı (satır %1, sütun %2): %3")
                        .arg(row + 1)
                        .arg(column + 1)
                        .arg(reason(result)));
}

void Sheet::writeString(int row, int column, const QString &text, Format format)
{
    check(worksheet_write_string(
              m_sheet, lxw_row_t(row), lxw_col_t(column), utf8(text), format.handle()),
        row, column);
}

void Sheet::writeNumber(int row, int column, double value, Format format)
{
    // The library would write "nan" or "inf", which no program reads back.
    if (!std::isfinite(value)) {
        // A NaN or infinity becomes a blank cell, which with no format writes nothing at all.
        writeBlank(row, column, format);
        return;
    }
    check(
        worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, format.handle()),
        row, column);
}

void Sheet::writeBoolean(int row, int column, bool value, Format format)
{
    check(worksheet_write_boolean(
              m_sheet, lxw_row_t(row), lxw_col_t(column), value ? 1 : 0, format.handle()),
        row, column);
}

void Sheet::writeBlank(int row, int column, Format format)
{
    // Without a format a blank cell would change nothing, so no call is made.
    if (!format.handle())
        return;
    check(worksheet_write_blank(m_sheet, lxw_row_t(row), lxw_col_t(column), format.handle()), row,
        column);
}

void Sheet::writeFormula(int row, int column, const QString &formula, double result, Format format)
{
    // A non-finite cached result is stored as 0.
    check(worksheet_write_formula_num(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8(formula),
              format.handle(), std::isfinite(result) ? result : 0),
        row, column);
}

void Sheet::mergeRange(
    int firstRow, int firstColumn, int lastRow, int lastColumn, const QString &text, Format format)
{
    // A one-cell range is written as a plain string instead of a merge.
    if (firstRow == lastRow && firstColumn == lastColumn) {
        writeString(firstRow, firstColumn, text, format);
        return;
    }
    check(worksheet_merge_range(m_sheet, lxw_row_t(firstRow), lxw_col_t(firstColumn),
              lxw_row_t(lastRow), lxw_col_t(lastColumn), utf8(text), format.handle()),
        firstRow, firstColumn);
}

void Sheet::setColumnWidth(int firstColumn, int lastColumn, double width)
{
    // An error names row 0, since a column setting has no row.
    check(worksheet_set_column(
              m_sheet, lxw_col_t(firstColumn), lxw_col_t(lastColumn), width, nullptr),
        0, firstColumn);
}

} // namespace xlsx
