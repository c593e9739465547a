#pragma once
// A thin layer over libxlsxwriter: one .xlsx workbook written to one file, its sheets and its
// cell formats. Rows and columns count from 0, as in the library. Every failure throws
// xlsx::Error with the library's reason; nothing reaches the file before close().

#include <QColor>
#include <QString>

#include <memory>
#include <stdexcept>
#include <string>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace xlsx {

class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message);
};

// The limits of a sheet.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;
constexpr int MaxStringLength = 32767;

enum class Align { General, Left, Center, Right };
enum class Border { None, Hair, Thin, Medium, Double };

// What a cell looks like; equal specs give the same format of a workbook.
struct FormatSpec
{
    QString fontName; // empty: the workbook's default font
    double fontSize = 0; // points; 0: the default size
    bool bold = false;
    bool italic = false;
    QColor fontColor; // invalid: automatic
    QColor fill; // invalid: no fill
    Border border = Border::None; // all four sides
    Align align = Align::General;
    bool wrap = false;
    QString numberFormat; // Excel's format code; empty: General

    bool operator==(const FormatSpec &other) const = default;
};

// A format of one workbook; a default-made one is the cell's default look.
class Format
{
public:
    Format() = default;
    lxw_format *handle() const { return m_format; }

private:
    friend class Workbook;
    explicit Format(lxw_format *format)
        : m_format(format)
    {
    }
    lxw_format *m_format = nullptr;
};

class Sheet
{
public:
    Sheet() = default;
    bool isValid() const { return m_sheet != nullptr; }

    // Texts longer than a cell holds are cut to MaxStringLength.
    void writeString(int row, int column, const QString &text, Format format = {});
    // Not a finite number: a blank cell of the format.
    void writeNumber(int row, int column, double value, Format format = {});
    void writeBoolean(int row, int column, bool value, Format format = {});
    // A blank without a format writes nothing.
    void writeBlank(int row, int column, Format format = {});
    // `formula` with or without its "="; `result` is the value shown until a program
    // recalculates.
    void writeFormula(
        int row, int column, const QString &formula, double result, Format format = {});
    // One cell across the range holding `text`, the others blank of the same format.
    void mergeRange(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString &text,
        Format format = {});
    // In Excel's width units (characters of the default font's digit).
    void setColumnWidth(int firstColumn, int lastColumn, double width);

private:
    friend class Workbook;
    Sheet(lxw_worksheet *sheet, std::string *buffer)
        : m_sheet(sheet)
        , m_buffer(buffer)
    {
    }
    const char *utf8(const QString &text);
    void check(int result, int row, int column) const;

    lxw_worksheet *m_sheet = nullptr;
    std::string *m_buffer = nullptr; // the workbook's, reused for every text
};

class Workbook
{
public:
    struct Options
    {
        // Each row goes to a temporary file once the next starts, so memory stays flat in the
        // row count; cells must then be written row by row, in order.
        bool constantMemory = true;
        QString temporaryFolder; // empty: the system's
    };

    // The file is written at close(); a workbook destroyed without it leaves no file.
    explicit Workbook(const QString &path);
    Workbook(const QString &path, const Options &options);
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    QString path() const { return m_path; }
    // Sheet names: 1 to 31 characters, none of []:*?/\ and no apostrophe at either end.
    static bool isValidSheetName(const QString &name);
    Sheet addSheet(const QString &name);
    Format addFormat(const FormatSpec &spec);
    // Writes the file; the workbook is done afterwards, also when it fails (the error is the
    // library's reason).
    void close();
    // Drops everything written; no file is made.
    void discard();

private:
    struct Private;
    std::unique_ptr<Private> d;
    QString m_path;
};

} // namespace xlsx
