#pragma once
// The default list template of a grid: a page heading with the engine's macros, the list's title,
// the column captions, a dash ruler and one detail line with a slot per column.

#include <QList>
#include <QString>
#include <QStringList>

namespace grid {
class GridView;
}

namespace output {

// One shown column of the grid, in the order shown.
struct TsrColumn
{
    QString fieldName;
    QString caption;
    int pixelWidth = 0;
    bool numeric = false; // the dataset's field is a number or a Boolean
};

// The template's nine lines. Labels are Turkish for `turkish`, else English; numeric slots are
// marked "|" when translation is on, else ">". Throws errors::InvalidInput when the columns' widths
// add up to nothing, since such a template has no detail to print.
QStringList TsrTemplateLines(
    const QList<TsrColumn> &columns, const QString &title, bool turkish, bool translationOn);

// The grid's shown columns with their captions, widths and field kinds.
QList<TsrColumn> TsrColumnsOf(const grid::GridView &grid);

// Writes `templateName` in the templates' folder from the grid, for the user's language, unless
// the file is there already: an existing (perhaps edited) template is left as it is. True when
// written. Throws errors::InvalidInput when the grid shows no column, errors::FileError when the
// name leaves the folder or the file cannot be written.
bool CreateTsrTemplateFromGrid(
    const grid::GridView &grid, const QString &templateName, const QString &title);

} // namespace output
