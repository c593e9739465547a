#pragma once
// The standard form's output work: the active grid sent to a workbook, HTML, XML or text file
// that opens at once, or previewed and printed as shown; the list to the framework's Excel
// export; the report choice of "Ya&zdır"; the text-template list and its design files.

#include "output/ExcelExport.h"

#include <QDate>
#include <QString>

class QPagedPaintDevice;
class TFStdDev;

namespace output {

class GridRows;

// "Listeyi Excel e Gonder"'s file: the caption (each "/" and "\" an "_", cut to 25 characters,
// made one safe file name) + "_" + year + "_" + month + "_" + day + `number` + ".xlsx".
QString GridWorkbookName(const QString &caption, const QDate &day, int number);
// The HTML, XML and text exports' file: the caption ("/" and "\" as "_") as one safe file name
// + "." + extension.
QString GridExportName(const QString &caption, const QString &extension);

// Each writes the grid's rows to the file as it reads them, or throws errors::FileError naming
// the file. False when `progress` stopped it: no file is left then (an older one of the name
// stays as it was).
bool WriteGridWorkbook(
    GridRows &rows, const QString &path, bool numbersAsShown, const ExportProgress &progress = {});
bool WriteGridHtml(
    GridRows &rows, const QString &path, const QString &title, const ExportProgress &progress = {});
bool WriteGridXml(
    GridRows &rows, const QString &path, const QString &title, const ExportProgress &progress = {});
bool WriteGridText(GridRows &rows, const QString &path, const ExportProgress &progress = {});
// The grid on the pages of `device` as it reads the rows: the title in Arial 14 atop the first
// page (in `titlePoints`), the captions atop every page, a line per row, group rows in bold.
// The columns keep the grid's widths, narrowed together when they are wider than the page. False
// when `progress` (told after each page) stopped it.
bool PaintGrid(GridRows &rows, QPagedPaintDevice &device, const QString &title,
    const ExportProgress &progress = {}, double titlePoints = 14);

// The form's output action `action` ("AYazdir", "AExceleGonder", ...); false when unknown.
bool RunStdDevOutput(TFStdDev &form, const QString &action);

// Installs RunStdDevOutput and the detail export on the standard form.
void RegisterStdDevOutput();

} // namespace output
