#pragma once
// Lists to an Excel workbook (.xlsx) under the station's title block, or to a semicolon-separated
// CSV file. The sheet: the product and company titles in A1 and A2, the date and the time in the
// last exported column of rows 1 and 2, the report title merged across row 3, the column captions
// in row 5, one row per record from row 6 and a row of sums after them. Every row of the dataset
// is written, whatever its current row; the cursor stays where it was.

#include "platform/db/DataSet.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace db {
class Field;
}
namespace grid {
class GridView;
}

namespace output {

// The letters of the n-th column: 1 "A" ... 26 "Z", 27 "AA", 52 "AZ", 53 "BA" ... 16384 "XFD",
// the last column of a sheet. 0 and below give "A"; beyond the last column, "XFD".
QString ExcelColumnLetters(int number);

// The title without , \ / * [ ] ? ( ) : " and ', cut to 30 characters; "Vorlane" when nothing
// is left, since a sheet must have a name.
QString ExcelSheetName(const QString &title);

// `text` as one file name of a folder: no path separators, characters that Windows or a shell
// treat specially, control characters, or leading dots and blanks; `fallback` when nothing is
// left.
QString SafeFileName(const QString &text, const QString &fallback = QStringLiteral("Vorlane"));

// The file WriteCsvFile writes for `fileName`: its base name upper-cased (never its folders),
// every ".XLS" and ".RPR" taken out of it, and ".csv" after it.
QString CsvFileName(const QString &fileName);

// What an export says when the file it wrote has no program to open it: where the file is.
QString ExportedButNotOpenedText(const QString &path);

// Called every few thousand rows with the rows written and the rows in all; false stops the
// export, which then leaves no file behind.
using ExportProgress = std::function<bool(qint64 written, qint64 total)>;

// The rows an export writes, read one after another as it goes: nothing is held but the row at
// hand. A row is a data row, or the header of a group (its text, its level from 0).
class ExportRows
{
public:
    virtual ~ExportRows() = default;
    // One per column, in the order written.
    virtual const QList<db::Field *> &fields() const = 0;
    // The rows the walk gives, as counted now (for the progress).
    virtual qint64 count() const = 0;
    // Stands on the next row; false after the last.
    virtual bool next() = 0;
    // -1 for a data row.
    virtual int groupLevel() const { return -1; }
    virtual QString groupText() const { return {}; }
    // The value of the row's column; null on a group row.
    virtual QVariant value(int column) const = 0;
};

// Every field of a dataset (or its visible ones) over all its rows, read through the dataset.
class DataSetRows : public ExportRows
{
public:
    DataSetRows(db::DataSet &dataset, bool visibleFieldsOnly);
    ~DataSetRows() override;
    const QList<db::Field *> &fields() const override { return m_fields; }
    qint64 count() const override;
    bool next() override;
    QVariant value(int column) const override;

private:
    db::DataSet &m_dataset;
    QList<db::Field *> m_fields;
    int m_row = -1;
    // Past the rows the dataset holds: a pass that keeps none of them (db::DataSet::passFrom).
    std::unique_ptr<db::DataSet::Pass> m_pass;
    bool m_passed = false;
};

struct ExcelSheetLayout
{
    QString sheetName = QStringLiteral("Vorlane");
    QString title; // row 3, trimmed
    QString productTitle = QStringLiteral("Vorlane"); // A1
    QString companyTitle; // A2
    QDateTime now; // the date and time of rows 1 and 2; invalid: the station's clock
    bool visibleFieldsOnly = false;
    // Off: data, caption and sum cells on white, captions and sums in black.
    bool backgroundColours = true;

    // The trial balance's extras: rows whose column A holds a main account (1 to 3 characters)
    // in bold over A to G; A to C left-aligned, D to G right-aligned in `numberFormat` down to
    // four rows below the sums; and `totals` in D to G of the sum row (none: the sum stays).
    bool trialBalance = false;
    std::array<std::optional<QVariant>, 4> totals;
    QString numberFormat = QStringLiteral("#,##0.00");

    // Told the number of exported fields before the rows are written.
    std::function<void(int)> fieldCount;
};

// Writes the workbook to `path` (replacing it only once it is complete). False when `progress`
// stopped it. A file that cannot be made or written raises errors::FileError naming it; a dataset
// not open, or more rows or fields than a sheet holds, errors::InvalidInput.
bool WriteExcelWorkbook(const QString &path, db::DataSet &dataset, const ExcelSheetLayout &layout,
    const ExportProgress &progress = {});
// The same over any rows: group rows hold their text in column A, in bold.
bool WriteExcelWorkbook(const QString &path, ExportRows &rows, const ExcelSheetLayout &layout,
    const ExportProgress &progress = {});

// The CSV of every field and row into exactly `path`: UTF-8 with a byte order mark, a line of
// quoted field names, then one line per row; each value between double quotes with its own
// quotes doubled, followed by ";". False when `progress` stopped it (nothing is written).
bool WriteCsv(const QString &path, db::DataSet &dataset, const ExportProgress &progress = {});
// The same over any rows; a group row is one value, its text.
bool WriteCsv(const QString &path, ExportRows &rows, const ExportProgress &progress = {});

// ---- the station's services ----
// A null dataset means the module's work query q. Each returns the file written, empty when the
// user stopped the export in its progress window.

// Every field into the sheet "Vorlane" of EXPORT/<title>.xlsx; opened with the desktop's
// program unless the company setting "Excel"/"Exceli Açmadan Kaydet" is not "0". The work query
// q is closed afterwards, also after an error.
QString ExportDatasetToExcel(db::DataSet *dataset, const QString &title);
// The visible fields into a sheet named after the title, EXPORT/<sheet name>.xlsx, opened unless
// the computer setting "Excel"/"Exceli acmadan kaydet" is not "0"; with "CSV formatinda kaydet"
// "1" the CSV file of EXPORT/<sheet name> instead. While the work query q5 is open the sheet gets
// the trial balance's extras, its totals from q5.
QString ExportDatasetToExcelOrCsv(db::DataSet *dataset, const QString &title);
// "Vorlane Excele Gönder" of a grid: as ExportDatasetToExcelOrCsv, with the columns the grid
// shows (the grouping columns first) and its rows as shown, group rows included.
QString ExportGridToExcelOrCsv(grid::GridView &view, const QString &title);
// The CSV file of CsvFileName(fileName); opened with the desktop's program when the computer
// setting "Excel"/"CSV formatini Open Office ile ac" is "1". A file that cannot be written raises
// its error.
QString WriteCsvFile(const QString &fileName, db::DataSet *dataset);
// The export's field-count event: shows the number as an information message.
void ExcelRprGetFieldCount(int count);

} // namespace output
