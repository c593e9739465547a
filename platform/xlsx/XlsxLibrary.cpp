// libxlsxwriter, loaded on the first workbook: it and its crypto library stay out of the
// station's start-up. Every call the workbook writers make is forwarded here; a call missing
// from this list fails at link time, as the library itself is not linked.

#include "platform/sys/LazyLibrary.h"

#include <xlsxwriter.h>

namespace {
// The library is named by its soname with major version 4, so only a build installed under exactly
// that name satisfies it; the object sits at namespace scope so every forwarder in this file
// shares one handle.
sys::LazyLibrary xlsx("libxlsxwriter.so.4");
}

// Each entry names the library object, the return type, the function, its parameter list as
// declared in xlsxwriter.h and the argument list handed on; the two lists must agree in count and
// order. A call the workbook writers begin to use needs an entry here with the signature copied
// from xlsxwriter.h, or the link fails as the header comment says.
VORLANE_LAZY_FORWARD(xlsx, lxw_workbook *, workbook_new, (const char *file), (file))
VORLANE_LAZY_FORWARD(xlsx, lxw_workbook *, workbook_new_opt,
    (const char *file, lxw_workbook_options *options), (file, options))
VORLANE_LAZY_FORWARD(xlsx, lxw_worksheet *, workbook_add_worksheet,
    (lxw_workbook * book, const char *name), (book, name))
VORLANE_LAZY_FORWARD(xlsx, lxw_worksheet *, workbook_get_worksheet_by_name,
    (lxw_workbook * book, const char *name), (book, name))
VORLANE_LAZY_FORWARD(xlsx, lxw_format *, workbook_add_format, (lxw_workbook * book), (book))
VORLANE_LAZY_FORWARD(xlsx, lxw_error, workbook_close, (lxw_workbook * book), (book))
VORLANE_LAZY_FORWARD(xlsx, void, lxw_workbook_free, (lxw_workbook * book), (book))
VORLANE_LAZY_FORWARD(xlsx, char *, lxw_strerror, (lxw_error error), (error))

VORLANE_LAZY_FORWARD(xlsx, lxw_error, worksheet_write_string,
    (lxw_worksheet * sheet, lxw_row_t row, lxw_col_t col, const char *text, lxw_format *format),
    (sheet, row, col, text, format))
VORLANE_LAZY_FORWARD(xlsx, lxw_error, worksheet_write_number,
    (lxw_worksheet * sheet, lxw_row_t row, lxw_col_t col, double number, lxw_format *format),
    (sheet, row, col, number, format))
VORLANE_LAZY_FORWARD(xlsx, lxw_error, worksheet_write_blank,
    (lxw_worksheet * sheet, lxw_row_t row, lxw_col_t col, lxw_format *format),
    (sheet, row, col, format))
VORLANE_LAZY_FORWARD(xlsx, lxw_error, worksheet_write_boolean,
    (lxw_worksheet * sheet, lxw_row_t row, lxw_col_t col, int value, lxw_format *format),
    (sheet, row, col, value, format))
VORLANE_LAZY_FORWARD(xlsx, lxw_error, worksheet_write_formula_num,
    (lxw_worksheet * sheet, lxw_row_t row, lxw_col_t col, const char *formula,
        lxw_format *format, double result),
    (sheet, row, col, formula, format, result))
VORLANE_LAZY_FORWARD(xlsx, lxw_error, worksheet_merge_range,
    (lxw_worksheet * sheet, lxw_row_t firstRow, lxw_col_t firstCol, lxw_row_t lastRow,
        lxw_col_t lastCol, const char *text, lxw_format *format),
    (sheet, firstRow, firstCol, lastRow, lastCol, text, format))
VORLANE_LAZY_FORWARD(xlsx, lxw_error, worksheet_set_column,
    (lxw_worksheet * sheet, lxw_col_t first, lxw_col_t last, double width, lxw_format *format),
    (sheet, first, last, width, format))

VORLANE_LAZY_FORWARD(xlsx, void, format_set_font_name, (lxw_format * f, const char *name),
    (f, name))
VORLANE_LAZY_FORWARD(xlsx, void, format_set_font_size, (lxw_format * f, double size), (f, size))
VORLANE_LAZY_FORWARD(xlsx, void, format_set_font_color, (lxw_format * f, lxw_color_t color),
    (f, color))
VORLANE_LAZY_FORWARD(xlsx, void, format_set_bold, (lxw_format * f), (f))
VORLANE_LAZY_FORWARD(xlsx, void, format_set_italic, (lxw_format * f), (f))
VORLANE_LAZY_FORWARD(xlsx, void, format_set_num_format, (lxw_format * f, const char *text),
    (f, text))
VORLANE_LAZY_FORWARD(xlsx, void, format_set_align, (lxw_format * f, uint8_t align), (f, align))
VORLANE_LAZY_FORWARD(xlsx, void, format_set_text_wrap, (lxw_format * f), (f))
VORLANE_LAZY_FORWARD(xlsx, void, format_set_pattern, (lxw_format * f, uint8_t index), (f, index))
VORLANE_LAZY_FORWARD(xlsx, void, format_set_bg_color, (lxw_format * f, lxw_color_t color),
    (f, color))
VORLANE_LAZY_FORWARD(xlsx, void, format_set_border, (lxw_format * f, uint8_t style), (f, style))
