/*
 * Builds a plain-text list template from the columns a grid shows. TsrColumnsOf collects the
 * columns, putting the grouping fields first and then the visible columns in their on-screen
 * order. TsrTemplateLines turns them into a heading with macro slots, the title, a caption line, a
 * dash ruler and a braced detail line, sizing each column from its pixel width.
 * CreateTsrTemplateFromGrid writes these lines once into the template folder and never overwrites
 * an existing file.
 */
#include "output/TsrFromGrid.h"

#include "core/Errors.h"
#include "core/SDM.h"
#include "output/PrintDispatcher.h"
#include "platform/db/Field.h"
#include "platform/grid/GridView.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QSaveFile>
#include <QTableView>

#include <stdexcept>

namespace output {

namespace {

// The heading's right-hand labels start after this column; each line is this plus 18 wide.
constexpr int LabelColumn = 87;

bool isDateName(const QString &name)
{
    const QString upper = name.toUpper();
    return upper == QLatin1String("TARIH") || upper == QStringLiteral("TARİH");
}

// "[UNVAN1" widened to 85 characters with its closing bracket, then the label.
QString macroLine(const QString &slot, const QString &label)
{
    // For "UNVAN1", "[UNVAN1" is padded to 84 characters and followed by "] ". With the leading
    // space that makes 87 characters, so the label starts at LabelColumn, in line with the date
    // label of the first heading line.
    return u' ' + (u'[' + slot).leftJustified(LabelColumn - 3, u' ') + QStringLiteral("] ") + label;
}

} // namespace

QStringList TsrTemplateLines(
    const QList<TsrColumn> &columns, const QString &title, bool turkish, bool translationOn)
{
    QString captions, ruler, detail;
    int widthSum = 0;
    for (const TsrColumn &column : columns) {
        QString slot = column.fieldName;
        if (column.numeric)
            slot.prepend(translationOn ? u'|' : u'>');
        // The character width is the pixel width divided by 8, but never less than the slot plus
        // its brackets. For example, a numeric "TUTAR" at 40 px gives 5, which is raised to 8 for
        // "[>TUTAR]". Date columns get at least 10.
        int width = column.pixelWidth / 8;
        if (width < slot.size() + 2)
            width = int(slot.size()) + 2;
        if (isDateName(column.fieldName) && width < 10)
            width = 10;
        widthSum += width;
        // Captions longer than the width are cut, so the caption and ruler columns stay as wide as
        // the slots.
        captions += u' ' + column.caption.leftJustified(width, u' ', true);
        ruler += u' ' + QString(width, u'-');
        if (!detail.isEmpty())
            detail += u' ';
        // Slots are joined by single spaces, and the '{' added later takes the place of the
        // captions' leading space, so each slot starts under its caption.
        detail += u'[' + slot.leftJustified(width - 2, u' ') + u']';
    }
    // Every width is at least 2, so a zero sum happens only when there are no columns.
    if (widthSum == 0)
        throw errors::InvalidInput(
            QStringLiteral("Liste şablonu yazılamadı: listede gösterilen kolon yok; kolonların "
                           "genişlik toplamı 0."));

    // Nine lines in this order: blank, date, time, user, title, blank, captions, ruler, detail.
    QStringList lines;
    lines << QString();
    lines << QStringLiteral(" Vorlane Bilisim").leftJustified(LabelColumn, u' ')
            + (turkish ? QStringLiteral("Tarih : [BUGUN   ]")
                       : QStringLiteral("Date  : [BUGUN   ]"));
    lines << macroLine(QStringLiteral("UNVAN1"),
        turkish ? QStringLiteral("Saat  : [>BUSAAT ]") : QStringLiteral("Time  : [>BUSAAT ]"));
    lines << macroLine(QStringLiteral("UNVAN2"),
        turkish ? QStringLiteral("Yetki.: [PYETKILI]") : QStringLiteral("User  : [PYETKILI]"));
    lines << u' ' + title;
    lines << QString();
    lines << captions << ruler << u'{' + detail + u'}';
    return lines;
}

QList<TsrColumn> TsrColumnsOf(const grid::GridView &grid)
{
    QList<TsrColumn> columns;
    const QHeaderView *header = grid.tableView()->horizontalHeader();
    const QAbstractItemModel *model = grid.tableView()->model();
    // The grouping columns lead, as the group rows do on screen; the grid hides them meanwhile.
    QList<int> order;
    // Grouped fields the grid cannot place (-1) or that are listed twice are skipped.
    for (const QString &field : grid.groupedFields())
        if (const int col = grid.columnOf(field); col >= 0 && !order.contains(col))
            order << col;
    const qsizetype grouped = order.size();
    // The loop walks visual positions and maps each to its logical column, so columns the user
    // moved keep their on-screen order; grouping columns already taken are not added again.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int col = header->logicalIndex(visual);
        if (grid.columnVisible(col) && !order.contains(col))
            order << col;
    }
    for (qsizetype i = 0; i < order.size(); ++i) {
        const int col = order.at(i);
        // The first `grouped` entries of order are the grouping columns.
        const bool isGrouping = i < grouped;
        TsrColumn column;
        column.caption = model->headerData(col, Qt::Horizontal).toString();
        // A hidden section has no width of its own: the grouping column gets a readable one.
        column.pixelWidth = isGrouping && header->sectionSize(col) <= 0
            ? header->defaultSectionSize()
            : header->sectionSize(col);
        if (const db::Field *field = grid.columnField(col)) {
            column.fieldName = field->fieldName();
            column.numeric = db::isNumericType(field->dataType());
        } else {
            // Without a field, the caption becomes the slot name and the column is never numeric.
            column.fieldName = column.caption; // a column of no field gets no marker
        }
        columns << column;
    }
    return columns;
}

bool CreateTsrTemplateFromGrid(
    const grid::GridView &grid, const QString &templateName, const QString &title)
{
    // Without the system module there is no template folder, so this throws rather than writing
    // anywhere.
    if (!FSDM)
        throw errors::MissingService(
            QString::fromUtf8("Liste şablonu yazılamadı: sistem modülü yok."));
    // The folder PrintList reads the templates from, whatever case the name is written in.
    const QString path = TemplatePath(FSDM->GetTsrFolder(), templateName);
    // An existing file returns false untouched, before any column is read.
    if (QFileInfo::exists(path))
        return false;
    const QStringList lines = TsrTemplateLines(TsrColumnsOf(grid), title,
        UserLanguage.compare(QLatin1String("TR"), Qt::CaseInsensitive) == 0, TranslationOn);
    // The template folder is created when it does not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Lines end in CRLF, including the last one, and the text is written as UTF-8.
    const QByteArray text = (lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8();
    QSaveFile file(path);
    // A short write or a failed commit throws; QSaveFile replaces the target only on commit, so a
    // failure leaves no partial template.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw errors::FileError(QStringLiteral("%1 yazılamadı: %2")
                                    .arg(QDir::toNativeSeparators(path), file.errorString()),
            path);
    return true;
}

} // namespace output
