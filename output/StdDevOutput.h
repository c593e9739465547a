#pragma once
// The standard form's output work: the active grid sent to a workbook, HTML, XML or text file
// that opens at once, or previewed and printed as shown; the list to the framework's Excel
// export; the report choice of "Ya&zdır"; the text-template list and its design files.

#include <QDate>
#include <QString>
#include <QStringList>

class TFStdDev;
namespace grid {
class GridView;
}

namespace output {

// The shown columns of a grid (the grouping columns first) and its rows as shown, group rows
// included: as text and, for number, date and time columns, as values.
struct GridContent
{
    enum class Kind { Text, Number, Date, Time, DateTime };
    QStringList captions;
    QList<bool> numeric;
    QList<Kind> kinds;
    QList<QStringList> texts;
    QList<QList<QVariant>> values;
    // Per row: -1 for a data row, else the level of the group whose header the row is (its
    // text in the first cell, "SEHIR : ANKARA (4)").
    QList<int> groupLevels;

    bool isGroupRow(int row) const { return row < groupLevels.size() && groupLevels.at(row) >= 0; }
};
GridContent ReadGridContent(grid::GridView &view);

// "Listeyi Excel e Gonder"'s file: the caption (each "/" and "\" an "_", cut to 25 characters,
// made one safe file name) + "_" + year + "_" + month + "_" + day + `number` + ".xlsx".
QString GridWorkbookName(const QString &caption, const QDate &day, int number);
// The HTML, XML and text exports' file: the caption ("/" and "\" as "_") as one safe file name
// + "." + extension.
QString GridExportName(const QString &caption, const QString &extension);

// Each writes the whole file or throws std::runtime_error naming it.
void WriteGridWorkbook(const GridContent &content, const QString &path, bool numbersAsShown);
void WriteGridHtml(const GridContent &content, const QString &path, const QString &title);
void WriteGridXml(const GridContent &content, const QString &path, const QString &title);
void WriteGridText(const GridContent &content, const QString &path);
// The grid as one HTML document with its title in Arial 14 (print and preview).
QString GridHtml(const GridContent &content, const QString &title);

// The form's output action `action` ("AYazdir", "AExceleGonder", ...); false when unknown.
bool RunStdDevOutput(TFStdDev &form, const QString &action);

// Installs RunStdDevOutput and the detail export on the standard form.
void RegisterStdDevOutput();

} // namespace output
