/*
 * Writes a dataset or any ExportRows source to an .xlsx sheet or to a semicolon-separated UTF-8
 * CSV file, behind a stoppable progress window. SheetWriter lays the sheet out in one forward
 * pass: it builds columns and formats from the fields, then writes the title block, the captions,
 * one row per record as the source yields it, a sum row, and finally column widths measured from
 * the texts it wrote. Workbooks are written into a PendingFile beside the target and renamed over
 * it only once closed; CSV files use QSaveFile in the same way. The public entry points read the
 * system module's settings to choose CSV or Excel, the trial-balance layout and whether to open
 * the result. They return the written path, or an empty string when the user stops.
 */
#include "output/ExcelExport.h"

#include "core/Errors.h"
#include "core/SDM.h"
#include "output/GridRows.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DateTimeValue.h"
#include "platform/sys/FormatSettings.h"
#include "platform/sys/Launcher.h"
#include "platform/ui/StoppableWait.h"
#include "platform/xlsx/Workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace output {

namespace {

// Rows between progress calls; the callback is also called before the first row and once after the
// last, so a stop request is seen at least that often.
constexpr int ProgressStep = 2000;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// ---- column widths ----
// Excel has no width of its own for a column written from outside, so each column is as wide as
// its widest text in Arial, measured with the font's advance widths (thousandths of an em).

constexpr short ArialRegular[95] = { 278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584,
    278, 333, 278, 278, 556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584,
    556, 1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778,
    722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556,
    556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722,
    500, 500, 500, 334, 260, 334, 584 };
// Indexed like ArialRegular by character code minus 32, covering codes 32 to 126; CaptionFont and
// SumFont measure with it.
constexpr short ArialBold[95] = { 278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278,
    333, 278, 278, 556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,
    975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778, 667, 778, 722,
    667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556, 333, 556, 611, 556, 611, 556,
    333, 611, 611, 278, 278, 556, 278, 889, 611, 611, 611, 611, 389, 556, 333, 611, 556, 778, 556,
    556, 500, 389, 280, 389, 584 };

// A measuring font: an advance table and a size in points. DataFont, CaptionFont and SumFont carry
// the sizes Styles gives the data, caption and sum cells, so a size changed in one must change in
// the other.
struct Font
{
    const short *advances;
    double points;
};
constexpr Font DataFont { ArialRegular, 8 };
constexpr Font CaptionFont { ArialBold, 10 };
constexpr Font SumFont { ArialBold, 11 };

// Width of one UTF-16 unit: printable ASCII comes from the table, the listed Turkish letters
// borrow their base letter, and any other character below 0x2E80 counts as 556.
int advanceOf(char16_t c, const short *advances)
{
    if (c >= 32 && c < 127)
        return advances[c - 32];
    // The Turkish letters are as wide as the Latin letters under their marks.
    switch (c) {
    case u'ç':
        return advances['c' - 32];
    case u'Ç':
        return advances['C' - 32];
    case u'ğ':
        return advances['g' - 32];
    case u'Ğ':
        return advances['G' - 32];
    case u'ö':
        return advances['o' - 32];
    case u'Ö':
        return advances['O' - 32];
    case u'ş':
        return advances['s' - 32];
    case u'Ş':
        return advances['S' - 32];
    case u'ü':
        return advances['u' - 32];
    case u'Ü':
        return advances['U' - 32];
    case u'ı':
    case u'İ':
        return advances['I' - 32];
    default:
        break;
    }
    if (c >= 0x2E80)
        return 1000; // East Asian letters are square
    return 556;
}

// Thousandths of an em of the widest line of `text`.
int advanceOf(QStringView text, const short *advances)
{
    // Scans once, closing a line at each newline and skipping carriage returns, so "ab\r\nabc"
    // measures as its longer second line.
    int widest = 0, line = 0;
    for (const QChar c : text) {
        if (c == u'\n') {
            widest = std::max(widest, line);
            line = 0;
        } else if (c != u'\r') {
            line += advanceOf(c.unicode(), advances);
        }
    }
    return std::max(widest, line);
}

// Width units (the default font's digit, 7 pixels) of a text of `em` thousandths; a point is
// 96/72 pixels.
double widthOf(int em, const Font &font)
{
    // The +1 adds one unit of margin. For example 5000 thousandths at 8 points give 5000 × 8 × 4/3
    // / 1000 / 7 + 1 ≈ 8.62 units.
    return em * font.points * (96.0 / 72.0) / 1000.0 / 7.0 + 1.0;
}

int digitsOf(double value)
{
    const double a = std::fabs(value);
    // Digits before the decimal point, never fewer than one; the sign is ignored: 0.5 and 9.9 give
    // 1, 999 gives 3, 1000 gives 4.
    return a < 10 ? 1 : int(std::floor(std::log10(a))) + 1;
}

// Thousandths of an em of a number shown with grouped thousands and two decimals.
int groupedAdvance(double value)
{
    // Capped at 20 digits. 1234567.89 has 7 digits and (7 − 1) / 3 = 2 group separators: 7 × 556 +
    // 2 × 278 + 278 + 1112 = 5838, and a negative value adds 333.
    const int digits = std::min(digitsOf(value), 20);
    return digits * 556 + (digits - 1) / 3 * 278 + 278 + 2 * 556 + (value < 0 ? 333 : 0);
}

// ---- what each column writes ----

enum class CellKind { Text, Integer, Real, Money, Date, Time, DateTime, Boolean, Blank };

// Decides how writeValue, the number formats and the sums treat a column: integer, real and money
// kinds are numeric, binary kinds are left blank, and any type not listed becomes text.
CellKind cellKindOf(db::FieldType type)
{
    switch (type) {
    case db::ftSmallint:
    case db::ftInteger:
    case db::ftWord:
    case db::ftAutoInc:
    case db::ftShortint:
    case db::ftByte:
    case db::ftLargeint:
    case db::ftLongWord:
        return CellKind::Integer;
    case db::ftFloat:
    case db::ftExtended:
    case db::ftSingle:
        return CellKind::Real;
    case db::ftCurrency:
    case db::ftBCD:
    case db::ftFMTBcd:
        return CellKind::Money;
    case db::ftDate:
        return CellKind::Date;
    case db::ftTime:
        return CellKind::Time;
    case db::ftDateTime:
    case db::ftTimeStamp:
    case db::ftOraTimeStamp:
        return CellKind::DateTime;
    case db::ftBoolean:
        return CellKind::Boolean;
    case db::ftBytes:
    case db::ftVarBytes:
    case db::ftBlob:
    case db::ftGraphic:
    case db::ftTypedBinary:
    case db::ftOraBlob:
    case db::ftParadoxOle:
    case db::ftDBaseOle:
        return CellKind::Blank;
    default:
        return CellKind::Text;
    }
}

// A date or time pattern of the format settings as Excel's format code.
QString excelDateFormat(const QString &pattern)
{
    // Copies the pattern letter by letter: M becomes the month code m, H the hour code h, z a zero
    // digit, and unknown letters are escaped; dd.MM.yyyy HH:mm:ss becomes dd.mm.yyyy hh:mm:ss.
    QString code;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            // A quoted literal; '' is one apostrophe.
            qsizetype end = i + 1;
            QString literal;
            while (end < pattern.size()) {
                if (pattern.at(end) == u'\'') {
                    if (end + 1 < pattern.size() && pattern.at(end + 1) == u'\'') {
                        literal += u'\'';
                        end += 2;
                        continue;
                    }
                    break;
                }
                literal += pattern.at(end++);
            }
            // Two adjacent apostrophes with nothing between them: the inner loop stops at the
            // second with an empty literal, so a single quoted apostrophe is written instead of an
            // empty string.
            if (i + 1 == end && end < pattern.size())
                literal = QStringLiteral("'"); // '' outside a literal
            code += u'"' + literal + u'"';
            // i now stands on the closing apostrophe, or at the end for an unclosed literal, and
            // the loop's ++i steps past it.
            i = end;
            continue;
        }
        switch (c.unicode()) {
        case u'M':
            code += u'm';
            break;
        case u'H':
            code += u'h';
            break;
        case u'd':
        case u'y':
        case u'h':
        case u'm':
        case u's':
            code += c;
            break;
        case u'z':
            code += u'0';
            break;
        case u'A':
        case u'a':
            code += QStringLiteral("AM/PM");
            // An a or A followed by p or P yields one AM/PM and consumes both letters.
            if (i + 1 < pattern.size() && (pattern.at(i + 1) == u'P' || pattern.at(i + 1) == u'p'))
                ++i;
            break;
        case u't':
            break; // Excel has no time zone
        default:
            // Any other letter gets a backslash so the sheet shows it literally; punctuation such
            // as . : / passes through unchanged.
            if (c.isLetter())
                code += u'\\';
            code += c;
        }
    }
    return code;
}

bool isNumeric(CellKind kind)
{
    return kind == CellKind::Integer || kind == CellKind::Real || kind == CellKind::Money;
}

// Excel's day number: the station's day count, one less before 1900-03-01, where Excel counts a
// day that never was (1900-02-29). None before 1900.
// A day and a time of day as the sheet's serial number; none before 1900. Taken apart, so a day
// needs no date and time of the local zone made for it.
std::optional<double> excelSerial(QDate day, int msecsOfDay)
{
    if (!day.isValid() || day.year() < 1900)
        return std::nullopt;
    // The time of day is its share of 86,400,000 ms: 12:00 adds 0.5.
    double serial = sys::toDateTimeValue(day) + double(msecsOfDay) / 86400000.0;
    if (day < QDate(1900, 3, 1))
        serial -= 1;
    return serial;
}

// One exported field. width collects caption, sum and title-block widths in width units, while
// widestEm collects data texts in thousandths; setWidths takes the larger once every row is
// written.
struct Column
{
    db::Field *field = nullptr;
    int fieldIndex = 0;
    CellKind kind = CellKind::Text;
    // Auto-increment fields are numeric but get no total.
    bool summed = false;
    bool grouped = false; // numbers shown with grouped thousands and two decimals
    xlsx::Format data, dataBold, sum;
    int widestEm = 0; // of the data font, measured as the cells are written
    double width = 0; // in width units, from the captions, the sums and the title block
    int constantEm = 0; // every value of a date, time or Boolean column is this wide
    // Running sum of the finite numbers written, used as the cached result of the column's SUM
    // formula.
    double total = 0;
};

struct Styles
{
    xlsx::FormatSpec data, caption, sum;
    // Base looks for data, caption and sum cells; with colours off every fill is white.
    // SheetWriter copies these specs and adds a number format and alignment per column.
    explicit Styles(bool colours)
    {
        const QString arial = QStringLiteral("Arial");
        data.fontName = caption.fontName = sum.fontName = arial;
        data.fontSize = 8;
        data.fill = colours ? QColor(255, 255, 204) : QColor(Qt::white);
        data.border = xlsx::Border::Thin;
        caption.fontSize = 10;
        caption.bold = true;
        caption.fill = colours ? QColor(0, 64, 128) : QColor(Qt::white);
        // White letters need the dark background; on white they are black.
        caption.fontColor = colours ? QColor(Qt::white) : QColor(Qt::black);
        caption.border = xlsx::Border::Thin;
        sum.fontSize = 11;
        sum.bold = true;
        sum.wrap = true;
        sum.fill = colours ? QColor(128, 0, 64) : QColor(Qt::white);
        sum.fontColor = caption.fontColor;
        sum.border = xlsx::Border::Double;
    }
};

// Real and all non-numeric, non-date kinds get an empty code. The money code is matched exactly by
// prepareFormats to mark a column as grouped.
QString numberFormatOf(CellKind kind)
{
    const sys::FormatSettings &fs = sys::FormatSettings::current();
    switch (kind) {
    case CellKind::Integer:
        return QStringLiteral("0"); // General would show long numbers in powers of ten
    case CellKind::Money:
        return QStringLiteral("#,##0.00");
    case CellKind::Date:
        return excelDateFormat(fs.shortDateFormat);
    case CellKind::Time:
        return excelDateFormat(fs.longTimeFormat);
    case CellKind::DateTime:
        return excelDateFormat(fs.shortDateFormat + u' ' + fs.longTimeFormat);
    default:
        return {};
    }
}

// Width of a date, time or Boolean value, which is the same for every row. Every field of the
// sample moment has two digits, so patterns without zero padding still measure two digits per
// field.
int sampleAdvance(CellKind kind, const short *advances)
{
    const sys::FormatSettings &fs = sys::FormatSettings::current();
    const QDateTime sample(QDate(2024, 12, 28), QTime(23, 58, 59));
    switch (kind) {
    case CellKind::Date:
        return advanceOf(sample.toString(fs.shortDateFormat), advances);
    case CellKind::Time:
        return advanceOf(sample.toString(fs.longTimeFormat), advances);
    case CellKind::DateTime:
        return advanceOf(sample.toString(fs.shortDateFormat + u' ' + fs.longTimeFormat), advances);
    case CellKind::Boolean:
        return advanceOf(u"YANLIŞ", advances); // as a Turkish Excel shows FALSE
    default:
        return 0;
    }
}

// A main account of a trial balance: a code of one to three characters.
bool isMainAccount(const db::Field *field, const QVariant &value)
{
    // Trims before counting, so a code padded with blanks still qualifies; non-string values are
    // measured through the field's text, and a null is never a main account.
    if (value.isNull())
        return false;
    const qsizetype length = value.typeId() == QMetaType::QString
        ? QStringView(value.toString()).trimmed().size()
        : field->textOf(value).trimmed().size();
    return length >= 1 && length <= 3;
}

// Writes one sheet from an ExportRows source in a single forward pass. write must be called once,
// as it fills m_columns and m_sheet, which every other member reads. Sheet rows 0 and 1 hold
// titles with date and time, row 2 the heading, row 3 stays empty, row 4 the captions, data starts
// at row 5 and the sum row follows.
class SheetWriter
{
public:
    SheetWriter(xlsx::Workbook &book, ExportRows &rows, const ExcelSheetLayout &layout)
        : m_book(book)
        , m_rows(rows)
        , m_layout(layout)
        , m_styles(layout.backgroundColours)
    {
    }

    // Returns false when the progress callback asks to stop and throws errors::InvalidInput when
    // fields or rows would not fit. Formats must exist before any cell is written, and widths come
    // last because every written value can widen its column.
    bool write(const ExportProgress &progress)
    {
        for (db::Field *field : m_rows.fields()) {
            Column column;
            column.field = field;
            column.fieldIndex = field->index();
            column.kind = cellKindOf(field->dataType());
            column.summed = isNumeric(column.kind) && !field->isAutoIncrement();
            m_columns.push_back(column);
        }
        const int columnCount = int(m_columns.size());
        if (columnCount > xlsx::MaxColumns)
            throw errors::InvalidInput(
                QStringLiteral("Excel sayfasına en çok %1 alan sığar; aktarılacak alan sayısı %2")
                    .arg(xlsx::MaxColumns)
                    .arg(columnCount));
        const qint64 counted = m_rows.count();
        // Five rows stay free after the data: the sum row and the four trial-balance rows under
        // it. The count may be wrong for a streaming source, so the loop checks again for each
        // record.
        if (FirstDataRow + counted + 5 > xlsx::MaxRows)
            tooMany(counted);
        // fieldCount is an optional callback, told the column count before anything is written.
        if (m_layout.fieldCount)
            m_layout.fieldCount(columnCount);

        m_sheet = m_book.addSheet(m_layout.sheetName);
        prepareFormats();
        writeTitleBlock();
        writeCaptions();
        // Rows go to the sheet as they are read, in order: each leaves memory as the next starts.
        qint64 rows = 0;
        for (;; ++rows) {
            // Called before reading, at rows 0, 2000, 4000 and so on; the total passed is never
            // below the rows done, even when the source's count was too low.
            if (progress && rows % ProgressStep == 0 && !progress(rows, std::max(counted, rows)))
                return false;
            if (!m_rows.next())
                break;
            // The same limit as the check before the loop, applied to the record about to be
            // written, which makes rows + 1.
            if (FirstDataRow + rows + 5 >= xlsx::MaxRows)
                tooMany(rows + 1);
            writeRecord(int(rows));
        }
        // A final call with equal numbers shows completion and gives one more chance to stop
        // before the sums.
        if (progress && !progress(rows, rows))
            return false;
        writeSums(int(rows));
        setWidths();
        return true;
    }

private:
    // Zero-based row of the first record; the captions sit just above it.
    static constexpr int FirstDataRow = 5; // row 6 of the sheet

    [[noreturn]] static void tooMany(qint64 rows)
    {
        throw errors::InvalidInput(
            QStringLiteral("Excel sayfasına en çok %1 kayıt sığar; aktarılacak kayıt sayısı %2")
                .arg(xlsx::MaxRows - FirstDataRow - 5)
                .arg(rows));
    }

    // Each call adds a new format to the workbook. spec is taken by value so the shared Styles
    // stay unchanged, and bold can only be added, never removed.
    xlsx::Format format(
        xlsx::FormatSpec spec, const QString &numberFormat, xlsx::Align align, bool bold = false)
    {
        spec.numberFormat = numberFormat;
        spec.align = align;
        spec.bold = spec.bold || bold;
        return m_book.addFormat(spec);
    }

    // A to C left, D to G right in the trial balance's number format.
    xlsx::Align trialAlign(int column) const
    {
        if (!m_layout.trialBalance || column > 6)
            return xlsx::Align::General;
        return column < 3 ? xlsx::Align::Left : xlsx::Align::Right;
    }

    // In a trial balance, columns D to G use the configured number format unless the column holds
    // text.
    QString numberFormatAt(int column, CellKind kind) const
    {
        if (m_layout.trialBalance && column >= 3 && column <= 6 && kind != CellKind::Text)
            return m_layout.numberFormat;
        return numberFormatOf(kind);
    }

    void prepareFormats()
    {
        for (int c = 0; c < int(m_columns.size()); ++c) {
            Column &column = m_columns[size_t(c)];
            const QString number = numberFormatAt(c, column.kind);
            const xlsx::Align align = trialAlign(c);
            // grouped tells numberAdvance to measure separators and two decimals; it holds for
            // money columns and for trial-balance columns whose configured format is that same
            // code.
            column.grouped = number == QLatin1String("#,##0.00");
            column.data = format(m_styles.data, number, align);
            // Only the first seven columns of a trial balance get a separate bold format for
            // main-account rows; elsewhere dataBold is the plain data format.
            column.dataBold = m_layout.trialBalance && c <= 6
                ? format(m_styles.data, number, align, true)
                : column.data;
            column.sum = format(m_styles.sum, number, align);
            // Seeds the data width with the fixed width of dates, times and Booleans, which
            // writeValue does not measure.
            column.constantEm = sampleAdvance(column.kind, DataFont.advances);
            column.widestEm = column.constantEm;
        }
    }

    void writeTitleBlock()
    {
        // Column of the date and time: the last column, or column 0 when there are one or no
        // columns.
        const int last = std::max(1, int(m_columns.size())) - 1;
        xlsx::FormatSpec small;
        small.fontName = QStringLiteral("Arial");
        small.fontSize = 8;
        const xlsx::Format smallFormat = m_book.addFormat(small);
        const sys::FormatSettings &fs = sys::FormatSettings::current();
        // A valid layout.now replaces the clock, so the stamp can be fixed.
        const QDateTime now = m_layout.now.isValid() ? m_layout.now : sys::Clock::now();

        xlsx::FormatSpec right = small;
        right.align = xlsx::Align::Right;
        right.numberFormat = excelDateFormat(fs.shortDateFormat);
        const xlsx::Format dateFormat = m_book.addFormat(right);
        right.numberFormat = excelDateFormat(fs.longTimeFormat);
        const xlsx::Format timeFormat = m_book.addFormat(right);

        // With one column the date and the time take the places of the two titles.
        if (last > 0)
            m_sheet.writeString(0, 0, m_layout.productTitle, smallFormat);
        // The date is the whole part of the day value, shown with the short date pattern; the time
        // below it is the fraction of a day.
        m_sheet.writeNumber(0, last, std::floor(sys::toDateTimeValue(now.date())), dateFormat);
        if (last > 0)
            m_sheet.writeString(1, 0, m_layout.companyTitle, smallFormat);
        m_sheet.writeNumber(1, last, QTime(0, 0).msecsTo(now.time()) / 86400000.0, timeFormat);
        // Only the date and time widen their column; the titles and the merged heading do not.
        widen(
            last, DataFont, { now.toString(fs.shortDateFormat), now.toString(fs.longTimeFormat) });

        xlsx::FormatSpec heading;
        heading.fontName = QStringLiteral("Arial");
        heading.fontSize = 14;
        heading.fontColor = QColor(0, 0, 128);
        heading.align = xlsx::Align::Center;
        // The heading is merged across all columns of row 2 and centred.
        m_sheet.mergeRange(2, 0, 2, last, m_layout.title.trimmed(), m_book.addFormat(heading));
    }

    void widen(int column, const Font &font, std::initializer_list<QString> texts)
    {
        for (const QString &text : texts)
            widenBy(column, widthOf(advanceOf(text, font.advances), font));
    }

    // Ignores columns past the exported fields, which the title block with no columns and the
    // trial balance's seven sum cells can reach.
    void widenBy(int column, double width)
    {
        if (column < int(m_columns.size()))
            m_columns[size_t(column)].width = std::max(m_columns[size_t(column)].width, width);
    }

    void writeCaptions()
    {
        const xlsx::Format captionFormat = m_book.addFormat(m_styles.caption);
        for (int c = 0; c < int(m_columns.size()); ++c) {
            // Captions are the fields' display labels, while the CSV header uses field names.
            const QString caption = m_columns[size_t(c)].field->displayLabel();
            m_sheet.writeString(FirstDataRow - 1, c, caption, captionFormat);
            widen(c, CaptionFont, { caption });
        }
    }

    void writeRecord(int row)
    {
        const int sheetRow = FirstDataRow + row;
        // A group row from the source replaces the record's values with its text.
        if (m_rows.groupLevel() >= 0) {
            writeGroupRow(sheetRow);
            return;
        }
        bool bold = false;
        for (int c = 0; c < int(m_columns.size()); ++c) {
            Column &column = m_columns[size_t(c)];
            const QVariant value = m_rows.value(c);
            // Column A decides for the whole row: the flag set at c == 0 is kept for the later
            // columns.
            if (c == 0 && m_layout.trialBalance)
                bold = isMainAccount(column.field, value);
            writeValue(sheetRow, c, column, value, bold ? column.dataBold : column.data);
        }
    }

    // A group's text in column A, in bold; the other cells keep the data look.
    void writeGroupRow(int row)
    {
        // Made on the first group row only, so a sheet without groups carries no extra format.
        if (!m_groupFormat.handle()) {
            xlsx::FormatSpec spec = m_styles.data;
            spec.bold = true;
            m_groupFormat = m_book.addFormat(spec);
        }
        for (int c = 0; c < int(m_columns.size()); ++c) {
            if (c == 0)
                m_sheet.writeString(row, 0, m_rows.groupText(), m_groupFormat);
            else
                m_sheet.writeBlank(row, c, m_columns[size_t(c)].data);
        }
    }

    void writeValue(int row, int c, Column &column, const QVariant &value, xlsx::Format format)
    {
        // Nulls and binary columns still get a formatted blank, so borders and fills run unbroken
        // through the table.
        if (value.isNull() || column.kind == CellKind::Blank) {
            m_sheet.writeBlank(row, c, format);
            return;
        }
        switch (value.typeId()) {
        case QMetaType::QString: {
            const QString text = value.toString();
            m_sheet.writeString(row, c, text, format);
            column.widestEm = std::max(column.widestEm, advanceOf(text, DataFont.advances));
            return;
        }
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double: {
            const double number = value.toDouble();
            m_sheet.writeNumber(row, c, number, format);
            // Only finite numbers of summed columns enter the total, so a NaN or infinity does not
            // reach the cached sum.
            if (column.summed && std::isfinite(number))
                column.total += number;
            column.widestEm = std::max(column.widestEm, numberAdvance(column, number));
            return;
        }
        // Boolean and date cells are not measured; constantEm already covers their width.
        case QMetaType::Bool:
            m_sheet.writeBoolean(row, c, value.toBool(), format);
            return;
        case QMetaType::QDate:
        case QMetaType::QDateTime: {
            const bool day = value.typeId() == QMetaType::QDate;
            // A QDate is taken at midnight; a QDateTime is split into its day and time, so the
            // serial needs no local-zone conversion.
            const QDateTime moment = day ? QDateTime() : value.toDateTime();
            const std::optional<double> serial = day
                ? excelSerial(value.toDate(), 0)
                : excelSerial(moment.date(), moment.time().msecsSinceStartOfDay());
            if (serial) {
                m_sheet.writeNumber(row, c, *serial, format);
                return;
            }
            // Dates before 1900 and invalid ones leave the switch and are written as the field's
            // text.
            break; // written as its text
        }
        case QMetaType::QTime:
            // A time alone is just the fraction of a day: 06:00 becomes 0.25.
            m_sheet.writeNumber(row, c, QTime(0, 0).msecsTo(value.toTime()) / 86400000.0, format);
            return;
        default:
            break;
        }
        // Every other type, an unsigned integer included, ends here as the field's text.
        const QString text = column.field->textOf(value);
        m_sheet.writeString(row, c, text, format);
        column.widestEm = std::max(column.widestEm, advanceOf(text, DataFont.advances));
    }

    // Thousandths of an em of a number as its column shows it.
    int numberAdvance(const Column &column, double number) const
    {
        if (!std::isfinite(number))
            return 0;
        if (column.grouped)
            return groupedAdvance(number);
        // Whole numbers count their digits, so 42.0 in a real column measures like 42: 2 × 556.
        if (column.kind == CellKind::Integer || number == std::floor(number))
            return std::min(digitsOf(number), 20) * 556 + (number < 0 ? 333 : 0);
        char text[32];
        // Other reals are measured by the length of their text with at most 10 significant digits,
        // point and sign included: 3.14159 gives 7 × 556.
        const auto result
            = std::to_chars(text, text + sizeof text, number, std::chars_format::general, 10);
        return int(result.ptr - text) * 556;
    }

    void writeSums(int rows)
    {
        const int sumRow = FirstDataRow + rows;
        // Without a summed column, or with no rows, no sum row is written, except in a trial
        // balance, whose sum row is written regardless.
        const bool anySum = rows > 0
            && std::any_of(
                m_columns.begin(), m_columns.end(), [](const Column &c) { return c.summed; });
        if (!anySum && !m_layout.trialBalance)
            return;
        // A trial balance fills at least columns A to G, making sum formats for columns past the
        // exported fields.
        const int written
            = m_layout.trialBalance ? std::max(int(m_columns.size()), 7) : int(m_columns.size());
        for (int c = 0; c < written; ++c) {
            const bool exported = c < int(m_columns.size());
            const xlsx::Format sumFormat = exported
                ? m_columns[size_t(c)].sum
                : format(m_styles.sum, c >= 3 ? m_layout.numberFormat : QString(), trialAlign(c));
            // Totals supplied by the layout for columns D to G replace the SUM formula.
            if (m_layout.trialBalance && c >= 3 && c <= 6 && m_layout.totals[size_t(c - 3)]) {
                const QVariant &total = *m_layout.totals[size_t(c - 3)];
                writeTotal(sumRow, c, total, sumFormat);
                continue;
            }
            if (exported && m_columns[size_t(c)].summed && rows > 0) {
                Column &column = m_columns[size_t(c)];
                // With three rows in column C this writes =SUM(C6:C8): sheet rows are one-based,
                // so zero-based row 5 is row 6.
                const QString letters = ExcelColumnLetters(c + 1);
                m_sheet.writeFormula(sumRow, c,
                    QStringLiteral("=SUM(%1%2:%1%3)")
                        .arg(letters)
                        .arg(FirstDataRow + 1)
                        .arg(FirstDataRow + rows),
                    column.total, sumFormat);
                // The sum is measured in the larger sum font, as it may be wider than any data
                // value.
                widenBy(c, widthOf(numberAdvance(column, column.total), SumFont));
            } else {
                m_sheet.writeBlank(sumRow, c, sumFormat);
            }
        }
        if (!m_layout.trialBalance)
            return;
        // The rows under the sums keep the trial balance's alignment for what is typed there.
        xlsx::FormatSpec plain;
        // Four rows of blanks over columns A to G, with a new format for each cell.
        for (int row = sumRow + 1; row <= sumRow + 4; ++row)
            for (int c = 0; c <= 6; ++c)
                m_sheet.writeBlank(row, c,
                    format(plain, c >= 3 ? m_layout.numberFormat : QString(), trialAlign(c)));
    }

    // A null total becomes a blank cell, and a numeric total is written as a number and measured
    // as a grouped one. A string stays text even when it reads as a number.
    void writeTotal(int row, int c, const QVariant &total, xlsx::Format sumFormat)
    {
        if (total.isNull()) {
            m_sheet.writeBlank(row, c, sumFormat);
            return;
        }
        bool isNumber = false;
        const double number = total.toDouble(&isNumber);
        if (isNumber && total.typeId() != QMetaType::QString) {
            m_sheet.writeNumber(row, c, number, sumFormat);
            widenBy(c, widthOf(groupedAdvance(number), SumFont));
        } else {
            m_sheet.writeString(row, c, total.toString(), sumFormat);
        }
    }

    void setWidths()
    {
        for (int c = 0; c < int(m_columns.size()); ++c) {
            const Column &column = m_columns[size_t(c)];
            const double width = std::max(column.width, widthOf(column.widestEm, DataFont));
            // Kept between 3 and 100 width units, so empty columns stay visible and long texts
            // cannot stretch a column without limit.
            m_sheet.setColumnWidth(c, c, std::clamp(width, 3.0, 100.0));
        }
    }

    xlsx::Workbook &m_book;
    ExportRows &m_rows;
    const ExcelSheetLayout &m_layout;
    Styles m_styles;
    xlsx::Sheet m_sheet;
    xlsx::Format m_groupFormat;
    std::vector<Column> m_columns;
};

// A file written beside its target and moved over it once complete, so a failed or stopped
// export leaves the old file as it was.
class PendingFile
{
public:
    // The temporary name is a hidden dot-file in the target's folder, so the final rename stays on
    // one file system. Throws a file failure when the folder is missing or the file cannot be
    // created.
    explicit PendingFile(const QString &path)
        : m_path(path)
        , m_temporary(QFileInfo(path).absoluteDir().filePath(
              QStringLiteral(".%1.XXXXXX").arg(QFileInfo(path).fileName())))
    {
        if (!QFileInfo(path).absoluteDir().exists())
            errors::throwFileFailure(
                path, QStringLiteral("oluşturulamadı: klasör yok."), QStringLiteral("klasör yok"));
        if (!m_temporary.open())
            errors::throwFileFailure(
                path, QStringLiteral("oluşturulamadı."), m_temporary.errorString());
        // Closing keeps the file on disk for the workbook to open by name; until commit it is
        // removed when this object is destroyed, also after an exception or a stop.
        m_temporary.close();
    }
    QString temporaryPath() const { return m_temporary.fileName(); }
    void commit()
    {
        // The temporary file is private to its owner; the export gets the old file's permissions,
        // or those of a new file.
        const QFileInfo target(m_path);
        if (target.exists()) {
            m_temporary.setPermissions(target.permissions());
        } else {
            // umask can only be read by setting it, so it is set to 0 and restored at once; a mask
            // of 022 gives the file 0644.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::chmod(QFile::encodeName(m_temporary.fileName()).constData(), 0666 & ~mask);
        }
        // rename() replaces the target in one step.
        if (std::rename(QFile::encodeName(m_temporary.fileName()).constData(),
                QFile::encodeName(m_path).constData())
            != 0)
            errors::throwFileFailure(m_path, QStringLiteral("yazılamadı."),
                QString::fromLocal8Bit(std::strerror(errno)));
        // After the rename the temporary name no longer exists, so the destructor must not try to
        // remove it.
        m_temporary.setAutoRemove(false);
    }

private:
    QString m_path;
    QTemporaryFile m_temporary;
};

// Encodes as UTF-8, doubles every double quote and ends each field, the last one included, with a
// semicolon: a"b becomes "a""b";.
QByteArray csvQuoted(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace('"', "\"\"");
    return '"' + bytes + "\";";
}

// ---- the station's side ----

TFSDM &module()
{
    // Throws errors::MissingService when the system module is absent, so callers can use the
    // returned module freely.
    if (!FSDM)
        throw errors::MissingService(QStringLiteral("Sistem veri modülü yok"));
    return *FSDM;
}

// A given dataset comes first, then the module's work query q; with neither, InvalidInput is
// thrown.
db::DataSet &sourceOf(db::DataSet *dataset)
{
    if (dataset)
        return *dataset;
    if (FSDM && FSDM->q)
        return *FSDM->q;
    throw errors::InvalidInput(QStringLiteral("Aktarılacak veri yok"));
}

// Without the module, texts stay untranslated.
QString translated(const QString &text)
{
    return FSDM ? FSDM->TranslateOrKeep(text) : text;
}

// The wait window's text for an export to `path`: `label` holds %1 for the file.
QString waitText(const QString &label, const QString &path)
{
    return translated(label).arg(native(path));
}

// The returned function holds wait by reference and must not be called after wait is gone.
ExportProgress polling(ui::StoppableWait &wait)
{
    return [&wait](qint64 written, qint64 total) { return wait.poll(written, total); };
}

void openExported(const QString &path)
{
    // A failed open is no error: the file is written, so the user is only told where it is.
    if (!sys::openFile(path))
        module().ShowMsg(ExportedButNotOpenedText(path));
}

// Any value but 0 counts as on, an empty one included.
bool isOn(const QString &value)
{
    return value.trimmed() != QLatin1String("0");
}

// The export folder is prefixed directly, with no separator added.
QString excelFile(TFSDM &sdm, const QString &name)
{
    return sdm.GetExportFolder() + SafeFileName(name) + QStringLiteral(".xlsx");
}

// The wait window lives for the whole write and closes on return or exception.
bool writeWorkbookWithProgress(
    const QString &path, db::DataSet &dataset, const ExcelSheetLayout &layout)
{
    ui::StoppableWait progress(waitText(QStringLiteral("Excel dosyası yazılıyor: %1"), path));
    return WriteExcelWorkbook(path, dataset, layout, polling(progress));
}

} // namespace

// Bijective base 26, with the number first clamped to 1..MaxColumns: 28 gives 27 % 26 = B, then 27
// / 26 = 1 gives A, so AB.
QString ExcelColumnLetters(int number)
{
    number = std::clamp(number, 1, xlsx::MaxColumns);
    QString letters;
    while (number > 0) {
        letters.prepend(QChar(u'A' + (number - 1) % 26));
        number = (number - 1) / 26;
    }
    return letters;
}

// Drops the listed characters, keeps at most 30 and falls back to a fixed name when only blanks
// remain; the name returned is not trimmed.
QString ExcelSheetName(const QString &title)
{
    QString name;
    for (const QChar c : title)
        if (!QStringView(u",\\/*[]?():\"'").contains(c))
            name += c;
    name.truncate(30);
    return name.trimmed().isEmpty() ? QStringLiteral("Vorlane") : name;
}

// Removes control and reserved characters, then leading and trailing dots and blanks, and shortens
// the name to at most 200 UTF-8 bytes; fallback is returned when nothing remains.
QString SafeFileName(const QString &text, const QString &fallback)
{
    QString name;
    for (const QChar c : text)
        if (c.unicode() >= 32 && c.unicode() != 127 && c.category() != QChar::Other_Control
            && !QStringView(u"<>:\"/\\|?*").contains(c))
            name += c;
    // Leading dots would hide the file or name a folder; Windows drops trailing dots and blanks.
    qsizetype start = 0;
    while (start < name.size() && (name.at(start) == u'.' || name.at(start).isSpace()))
        ++start;
    name.remove(0, start);
    while (!name.isEmpty() && (name.back() == u'.' || name.back().isSpace()))
        name.chop(1);
    // Room for an extension within the 255 bytes of a file name.
    while (name.toUtf8().size() > 200)
        name.chop(1);
    return name.isEmpty() ? fallback : name;
}

QString ExportedButNotOpenedText(const QString &path)
{
    return translated(QStringLiteral("Dosya yazıldı: %1\nAçacak bir program bulunamadı."))
        .arg(native(path));
}

// Keeps the folder part, upper-cases the file name, removes every .XLS and .RPR in it and appends
// .csv: C:\out\list.xls gives C:\out\LIST.csv. With no slash the whole name is the base.
QString CsvFileName(const QString &fileName)
{
    const qsizetype slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    QString base = fileName.mid(slash + 1).toUpper();
    base.remove(QLatin1String(".XLS"));
    base.remove(QLatin1String(".RPR"));
    return fileName.left(slash + 1) + base + QStringLiteral(".csv");
}

// Keeps the fields in dataset order, only visible ones when asked; value's column numbers index
// this list, not the dataset.
DataSetRows::DataSetRows(db::DataSet &dataset, bool visibleFieldsOnly)
    : m_dataset(dataset)
{
    for (db::Field *field : dataset.fields())
        if (!visibleFieldsOnly || field->visible())
            m_fields << field;
}

qint64 DataSetRows::count() const
{
    // Used only for progress totals and the row-limit check; next alone decides where the rows
    // end.
    return m_dataset.recordCount();
}

DataSetRows::~DataSetRows() = default;

// While no pass has been made or has ended, asks the dataset for a pass from the next row, again
// on every call while it gives none; without a pass, rows are read with hasRow. Once a pass ends,
// every later call returns false.
bool DataSetRows::next()
{
    const int row = m_row + 1;
    // Past the rows held, the rest comes by a pass: the dataset keeps what it held.
    if (!m_pass && !m_passed)
        m_pass = m_dataset.passFrom(row);
    if (m_pass) {
        if (!m_pass->next()) {
            m_pass.reset();
            m_passed = true;
            return false;
        }
    } else if (m_passed || !m_dataset.hasRow(row)) {
        return false;
    }
    m_row = row;
    return true;
}

// Reads from the open pass if there is one, else the held row m_row; next must have returned true
// first.
QVariant DataSetRows::value(int column) const
{
    const int index = m_fields.at(column)->index();
    return m_pass ? m_pass->value(index) : m_dataset.rowValue(m_row, index);
}

// Throws InvalidInput for a closed dataset; layout.visibleFieldsOnly chooses the fields.
bool WriteExcelWorkbook(const QString &path, db::DataSet &dataset, const ExcelSheetLayout &layout,
    const ExportProgress &progress)
{
    if (!dataset.active())
        throw errors::InvalidInput(
            QStringLiteral("Aktarılacak veri kümesi açık değil: %1").arg(native(path)));
    DataSetRows rows(dataset, layout.visibleFieldsOnly);
    return WriteExcelWorkbook(path, rows, layout, progress);
}

bool WriteExcelWorkbook(const QString &path, ExportRows &rows, const ExcelSheetLayout &layout,
    const ExportProgress &progress)
{
    // Created before the workbook, so a missing folder fails before anything is written.
    PendingFile file(path);
    try {
        xlsx::Workbook book(file.temporaryPath());
        SheetWriter writer(book, rows, layout);
        // On a stop the workbook is discarded and the temporary file is removed with PendingFile,
        // leaving the target untouched.
        if (!writer.write(progress)) {
            book.discard();
            return false;
        }
        book.close();
    } catch (const xlsx::Error &error) {
        // The library's text says how; the user reads which file.
        errors::throwFileFailure(
            path, QStringLiteral("yazılamadı."), QString::fromUtf8(error.what()));
    }
    // Reached only after a complete, closed workbook; other exceptions, such as the row and column
    // limits, pass out before it.
    file.commit();
    return true;
}

bool WriteCsv(const QString &path, db::DataSet &dataset, const ExportProgress &progress)
{
    if (!dataset.active())
        throw errors::InvalidInput(
            QStringLiteral("Aktarılacak veri kümesi açık değil: %1").arg(native(path)));
    DataSetRows rows(dataset, false);
    return WriteCsv(path, rows, progress);
}

// Writes a header of field names and one line per record, or a single quoted cell for a group row,
// checking for a stop as the sheet writer does.
bool WriteCsv(const QString &path, ExportRows &rows, const ExportProgress &progress)
{
    // QSaveFile replaces the target only on commit; cancelWriting drops everything written so far.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        errors::throwFileFailure(path, QStringLiteral("oluşturulamadı."), file.errorString());
    // Writes the buffer and empties it; a short write is a file failure.
    const auto flush = [&](QByteArray &bytes) {
        if (file.write(bytes) != bytes.size())
            errors::throwFileFailure(path, QStringLiteral("yazılamadı."), file.errorString());
        bytes.clear();
    };
    const QList<db::Field *> &fields = rows.fields();
    // The mark tells spreadsheet programs the text is UTF-8, so Turkish letters read right.
    QByteArray bytes("\xEF\xBB\xBF");
    // Header cells are the fields' names, each quoted, after the UTF-8 mark.
    for (const db::Field *field : fields)
        bytes += csvQuoted(field->fieldName());
    bytes += "\r\n";
    const qint64 counted = rows.count();
    for (qint64 row = 0;; ++row) {
        // A stop before any row, every 2000 rows or after the last cancels the file and returns
        // false.
        if (progress && row % ProgressStep == 0 && !progress(row, std::max(counted, row))) {
            file.cancelWriting();
            return false;
        }
        if (!rows.next()) {
            if (progress && !progress(row, row)) {
                file.cancelWriting();
                return false;
            }
            break;
        }
        if (rows.groupLevel() >= 0)
            bytes += csvQuoted(rows.groupText());
        else
            for (int c = 0; c < fields.size(); ++c)
                bytes += csvQuoted(fields.at(c)->textOf(rows.value(c)));
        bytes += "\r\n";
        // The buffer is written out each time it reaches 1 MiB, so memory stays bounded on long
        // exports.
        if (bytes.size() >= 1 << 20)
            flush(bytes);
    }
    flush(bytes);
    if (!file.commit())
        errors::throwFileFailure(path, QStringLiteral("yazılamadı."), file.errorString());
    return true;
}

// Exports the given dataset, or the module's work query, to an .xlsx file in the export folder
// named after the title; returns the path, or empty when stopped.
QString ExportDatasetToExcel(db::DataSet *dataset, const QString &title)
{
    TFSDM &sdm = module();
    // The work query is let go of afterwards, also after an error.
    struct CloseWorkQuery
    {
        TFSDM &sdm;
        // Closes q whenever the function leaves, by return or exception, even when another dataset
        // was exported.
        ~CloseWorkQuery()
        {
            if (sdm.q)
                sdm.q->close();
        }
    } closeWorkQuery { sdm };
    db::DataSet &source = sourceOf(dataset);
    TFSDM::WaitScope wait(&sdm);
    // Read with ReadConfig, while excelOrCsv reads its open setting with ReadComputerConfig under
    // another key.
    const bool hidden = isOn(sdm.ReadConfig(
        QStringLiteral("Excel"), QStringLiteral("Exceli Açmadan Kaydet"), QStringLiteral("0")));
    ExcelSheetLayout layout;
    layout.title = title;
    layout.companyTitle = CompanyTitle;
    layout.backgroundColours = sdm.ExcelBackgroundColours;
    // ExcelRprGetFieldCount shows the column count in a message before the sheet is written.
    layout.fieldCount = ExcelRprGetFieldCount;
    const QString path = excelFile(sdm, ExcelSheetName(title));
    if (!writeWorkbookWithProgress(path, source, layout))
        return {};
    if (!hidden)
        openExported(path);
    return path;
}

namespace {

// The path is derived from fileName by CsvFileName; the file is opened only when the computer
// setting is exactly 1.
QString csvFile(const QString &fileName, ExportRows &rows)
{
    const QString path = CsvFileName(fileName);
    ui::StoppableWait progress(waitText(QStringLiteral("CSV dosyası yazılıyor: %1"), path));
    if (!WriteCsv(path, rows, polling(progress)))
        return {};
    if (FSDM
        && FSDM->ReadComputerConfig(QStringLiteral("Excel"),
                   QStringLiteral("CSV formatini Open Office ile ac"), QStringLiteral("0"))
                .trimmed()
            == QLatin1String("1"))
        openExported(path);
    return path;
}

// `csvRows`: what the CSV file takes instead, when the settings ask for one.
QString excelOrCsv(ExportRows &rows, ExportRows &csvRows, const QString &title)
{
    // A CSV setting of exactly 1 sends csvRows to a CSV file named from the sheet name; otherwise
    // rows go to a workbook. The wait scope covers only the workbook path.
    TFSDM &sdm = module();
    const QString sheetName = ExcelSheetName(title);
    if (sdm.ReadComputerConfig(QStringLiteral("Excel"), QStringLiteral("CSV formatinda kaydet"),
               QStringLiteral("0"))
            .trimmed()
        == QLatin1String("1"))
        return csvFile(sdm.GetExportFolder() + SafeFileName(sheetName), csvRows);

    TFSDM::WaitScope wait(&sdm);
    const bool hidden = isOn(sdm.ReadComputerConfig(
        QStringLiteral("Excel"), QStringLiteral("Exceli acmadan kaydet"), QStringLiteral("0")));
    ExcelSheetLayout layout;
    layout.sheetName = sheetName;
    layout.title = title;
    layout.companyTitle = CompanyTitle;
    layout.backgroundColours = sdm.ExcelBackgroundColours;
    layout.fieldCount = ExcelRprGetFieldCount;
    // An open q5 marks a trial balance: its totals go under the accounts.
    if (sdm.q5 && sdm.q5->active()) {
        // The trial-balance switch turns on the A to G alignment, bold main accounts, the
        // configured number format and the fixed totals.
        layout.trialBalance = true;
        layout.numberFormat = sdm.ReadComputerConfig(QStringLiteral("Excele Aktarım"),
            QStringLiteral("Sayı Formatı"), QStringLiteral("#,##0.00"));
        // Totals for columns D to G in order; when q5 has fields of both sets, the second set
        // overwrites the first.
        static const char *const names[2][4] = { { "TBORC", "TALACAK", "TBORCB", "TALACAKB" },
            { "KTBORC", "KTALACAK", "KTBORCB", "KTALACAKB" } };
        for (const auto &set : names)
            for (size_t k = 0; k < 4; ++k)
                if (const db::Field *field = sdm.q5->findField(QString::fromLatin1(set[k])))
                    layout.totals[k] = field->value();
    }
    const QString path = excelFile(sdm, sheetName);
    ui::StoppableWait progress(waitText(QStringLiteral("Excel dosyası yazılıyor: %1"), path));
    if (!WriteExcelWorkbook(path, rows, layout, polling(progress)))
        return {};
    if (!hidden)
        openExported(path);
    return path;
}

} // namespace

// module() is called only to fail early without a system module. The sheet takes visible fields
// and the CSV every field; only one of the two sources is read.
QString ExportDatasetToExcelOrCsv(db::DataSet *dataset, const QString &title)
{
    module();
    db::DataSet &source = sourceOf(dataset);
    if (!source.active())
        throw errors::InvalidInput(QStringLiteral("Aktarılacak veri kümesi açık değil: %1")
                                       .arg(native(excelFile(module(), ExcelSheetName(title)))));
    // The CSV file has every field.
    DataSetRows rows(source, true);
    DataSetRows allFields(source, false);
    return excelOrCsv(rows, allFields, title);
}

// One grid source serves both the sheet and the CSV.
QString ExportGridToExcelOrCsv(grid::GridView &view, const QString &title)
{
    module();
    GridRows rows(view);
    return excelOrCsv(rows, rows, title);
}

// Works without the system module when a dataset is given: translation and the open setting are
// skipped in that case.
QString WriteCsvFile(const QString &fileName, db::DataSet *dataset)
{
    db::DataSet &source = sourceOf(dataset);
    if (!source.active())
        throw errors::InvalidInput(QStringLiteral("Aktarılacak veri kümesi açık değil: %1")
                                       .arg(native(CsvFileName(fileName))));
    // Every field, as the CSV always had.
    DataSetRows rows(source, false);
    return csvFile(fileName, rows);
}

// The layout callback: shows the number of exported columns in a message.
void ExcelRprGetFieldCount(int count)
{
    module().ShowMsg(QString::number(count));
}

} // namespace output
