/*
 * Presents a source table model as a flat list of grouped rows: group headers, the data rows of
 * expanded groups, and optional summary footers. rebuild is the single path that recomputes
 * everything. buildLevel splits the source rows by each grouping column into a tree in m_groups,
 * numberRows numbers the data rows across all groups, and flatten walks the tree into m_entries.
 * Collapse state lives in m_collapsed, keyed by each group's value path, so it survives rebuilds.
 * Structural source changes rebuild the model, while plain data changes are forwarded row by row.
 */
#include "platform/grid/GroupModel.h"

#include "platform/report/Format.h"
#include "platform/sys/FormatSettings.h"

#include <QBrush>
#include <QDateTime>
#include <QFont>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace grid {

GroupModel::GroupModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void GroupModel::setSourceModel(QAbstractItemModel *source)
{
    // Drops the old connections so a previous source can no longer trigger rebuilds here.
    for (const auto &link : m_links)
        disconnect(link);
    m_links.clear();
    m_source = source;
    if (source) {
        // Inserts, removals and layout changes all become a full reset, because group membership
        // and shown positions can shift anywhere in the list.
        auto reset = [this] { rebuild(); };
        m_links << connect(source, &QAbstractItemModel::modelReset, this, reset)
                << connect(source, &QAbstractItemModel::rowsInserted, this, reset)
                << connect(source, &QAbstractItemModel::rowsRemoved, this, reset)
                << connect(source, &QAbstractItemModel::layoutChanged, this, reset)
                << connect(source, &QAbstractItemModel::dataChanged, this,
                       &GroupModel::onSourceDataChanged)
                << connect(source, &QAbstractItemModel::headerDataChanged, this,
                       &QAbstractItemModel::headerDataChanged);
    }
    // m_source is a QPointer, so a destroyed source reads as null in every accessor. With a null
    // source, rebuild leaves the model empty.
    rebuild();
}

void GroupModel::setGrouping(const QList<int> &columns, const QList<bool> &descending)
{
    m_columns = columns;
    m_descending = descending;
    rebuild();
}

void GroupModel::setSummaries(const QMap<int, SummaryKind> &byColumn)
{
    m_summaries = byColumn;
    rebuild();
}

void GroupModel::setFooters(Footers footers)
{
    // An unchanged setting skips the reset, which would otherwise drop the view's state.
    if (m_footers == footers)
        return;
    m_footers = footers;
    rebuild();
}

void GroupModel::setTextColumn(int column)
{
    if (m_textColumn == column)
        return;
    m_textColumn = column;
    // Only the column the header text appears in moves, and the structure stays the same, so one
    // dataChanged over the whole table replaces a reset. The guard avoids building index(-1, ...)
    // when the model is empty.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void GroupModel::rebuild()
{
    // All the vectors are cleared and refilled between beginResetModel and endResetModel, so views
    // never read a half-built list.
    beginResetModel();
    m_groups.clear();
    m_top.clear();
    m_entries.clear();
    m_rowOfSource.clear();
    m_numberOfSource.clear();
    if (m_source) {
        const int n = m_source->rowCount();
        // -1 marks a source row that is not shown, for example under a collapsed group. A number
        // stays 0 until numberRows assigns it.
        m_rowOfSource.assign(size_t(n), -1);
        m_numberOfSource.assign(size_t(n), 0);
        QList<int> all;
        all.reserve(n);
        for (int r = 0; r < n; ++r)
            all << r;
        // Without grouping, the entries mirror the source one to one: row r shows source row r.
        if (m_columns.isEmpty()) {
            for (int r = 0; r < n; ++r) {
                m_rowOfSource[size_t(r)] = r;
                m_entries.push_back({ DataRow, r });
            }
        } else {
            // A parent of -1 marks the top level, and the top-level group ids are collected into
            // m_top.
            buildLevel(-1, all, 0, m_top);
            int number = 0;
            // Numbering covers every group before flatten skips collapsed ones, so numbers ignore
            // collapse. For example, with group A of 3 rows and group B of 2, B's rows are
            // numbered 4 and 5 even when A is closed.
            for (int g : std::as_const(m_top))
                numberRows(g, number);
            for (int g : std::as_const(m_top))
                flatten(g);
        }
    }
    endResetModel();
}

void GroupModel::buildLevel(int parent, const QList<int> &rows, int level, QList<int> &out)
{
    const int column = m_columns.at(level);
    QList<RowGroup> found = groupRows(*m_source, column, rows);
    // m_descending may be shorter than m_columns; a level with no entry sorts ascending.
    const bool descending = level < m_descending.size() && m_descending.at(level);
    // Nulls first, then by value; the rows inside keep the database's order.
    std::stable_sort(
        found.begin(), found.end(), [descending](const RowGroup &a, const RowGroup &b) {
            // A null sorts before a non-null value. Two nulls compare as equal, so the stable sort
            // keeps their original order.
            if (a.value.isNull() || b.value.isNull())
                return a.value.isNull() && !b.value.isNull();
            // Values that QVariant::compare cannot order are neither less nor greater, so they
            // keep their place.
            const auto order = QVariant::compare(a.value, b.value);
            return descending ? order > 0 : order < 0;
        });
    const QString parentKey = parent < 0 ? QString() : m_groups[size_t(parent)].key;
    for (const RowGroup &rg : found) {
        Group g;
        g.level = level;
        g.parent = parent;
        g.value = rg.value;
        // Every row in the group shares the value, so the first row's cell supplies the wording
        // shown in the header.
        const QModelIndex first
            = rg.rows.isEmpty() ? QModelIndex() : m_source->index(rg.rows.first(), column);
        g.valueText = !first.isValid() ? QString()
            : m_valueWords             ? m_valueWords(column, first.data(Qt::EditRole))
                                       : first.data(Qt::DisplayRole).toString();
        // The key joins the parent's key, a 0x1f separator and the value text prefixed with 'v'. A
        // null value contributes nothing after the separator, so it stays distinct from an
        // empty-string value.
        g.key = parentKey + QChar(0x1f)
            + (rg.value.isNull() ? QString() : u'v' + rg.value.toString());
        g.rows = rg.rows;
        for (auto it = m_summaries.cbegin(); it != m_summaries.cend(); ++it)
            g.summaries.insert(it.key(), summarize(*m_source, it.key(), it.value(), g.rows));
        // The id is the group's index in m_groups before the push, so parents get smaller ids than
        // their children.
        const int id = int(m_groups.size());
        m_groups.push_back(g);
        out << id;
        if (level + 1 < m_columns.size()) {
            QList<int> children;
            buildLevel(id, rg.rows, level + 1, children);
            // The group is indexed again instead of through a reference kept earlier, because the
            // recursive push_back may have reallocated m_groups.
            m_groups[size_t(id)].children = children;
        }
    }
}

void GroupModel::numberRows(int id, int &number)
{
    const Group &g = m_groups[size_t(id)];
    // Only leaf groups number their rows. Inner groups hand the running counter to their children
    // in display order.
    if (g.children.isEmpty())
        for (int r : g.rows)
            m_numberOfSource[size_t(r)] = ++number;
    else
        for (int c : g.children)
            numberRows(c, number);
}

void GroupModel::flatten(int id)
{
    m_entries.push_back({ GroupHeader, id });
    const Group &g = m_groups[size_t(id)];
    // A group is expanded unless its key is in m_collapsed, so groups not seen before start open.
    const bool expanded = !m_collapsed.contains(g.key);
    if (expanded) {
        if (g.children.isEmpty()) {
            for (int r : g.rows) {
                // The entry index is recorded before the push, so it is the row the view will
                // show. Rows under collapsed groups keep -1.
                m_rowOfSource[size_t(r)] = int(m_entries.size());
                m_entries.push_back({ DataRow, r });
            }
        } else
            for (int c : g.children)
                flatten(c);
    }
    // A footer needs at least one summary column. Expanded shows it only under open groups; Always
    // also shows it under closed ones.
    const bool footer = !m_summaries.isEmpty()
        && (m_footers == Footers::Always || (m_footers == Footers::Expanded && expanded));
    if (footer)
        m_entries.push_back({ GroupFooter, id });
}

void GroupModel::onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // A change of a grouped or summed value moves rows between groups or changes totals.
    for (int c = topLeft.column(); c <= bottomRight.column(); ++c)
        if (m_columns.contains(c) || m_summaries.contains(c)) {
            rebuild();
            return;
        }
    // Other columns only change cell text. Each changed source row is mapped to its shown row,
    // hidden rows are skipped, and the column range passes through unchanged because columns map
    // one to one.
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        const int row = rowOfSource(r);
        if (row >= 0)
            emit dataChanged(index(row, topLeft.column()), index(row, bottomRight.column()));
    }
}

GroupModel::RowKind GroupModel::rowKind(int row) const
{
    // An out-of-range row reports DataRow, which the group accessors treat as "not a group row".
    return row >= 0 && row < int(m_entries.size()) ? m_entries[size_t(row)].kind : DataRow;
}

int GroupModel::sourceRow(int row) const
{
    if (row < 0 || row >= int(m_entries.size()) || m_entries[size_t(row)].kind != DataRow)
        return -1;
    return m_entries[size_t(row)].index;
}

int GroupModel::rowOfSource(int sourceRow) const
{
    return sourceRow >= 0 && sourceRow < int(m_rowOfSource.size())
        ? m_rowOfSource[size_t(sourceRow)]
        : -1;
}

int GroupModel::groupLevel(int row) const
{
    if (rowKind(row) == DataRow)
        return -1;
    return m_groups[size_t(m_entries[size_t(row)].index)].level;
}

int GroupModel::groupRowCount(int row) const
{
    if (rowKind(row) == DataRow || row < 0 || row >= int(m_entries.size()))
        return 0;
    return int(m_groups[size_t(m_entries[size_t(row)].index)].rows.size());
}

QVariant GroupModel::groupValue(int row) const
{
    if (rowKind(row) == DataRow || row < 0 || row >= int(m_entries.size()))
        return {};
    return m_groups[size_t(m_entries[size_t(row)].index)].value;
}

QString GroupModel::headerText(int row) const
{
    if (rowKind(row) != GroupHeader || !m_source || row < 0 || row >= int(m_entries.size()))
        return {};
    const Group &g = m_groups[size_t(m_entries[size_t(row)].index)];
    // The caption is the source header of the column grouped at this level. The count covers every
    // source row beneath the group, including the rows of nested groups.
    return headerLine(g.level, !m_collapsed.contains(g.key),
        m_source->headerData(m_columns.at(g.level), Qt::Horizontal).toString(), g.valueText,
        g.rows.size());
}

QString GroupModel::headerLine(
    int level, bool expanded, const QString &caption, const QString &value, qint64 count)
{
    // For example, level 1, expanded, caption SEHIR, value ANKARA and 4 rows give four spaces,
    // then "- SEHIR : ANKARA (4)".
    return QString(level * 4, u' ') + (expanded ? QStringLiteral("- ") : QStringLiteral("+ "))
        + caption + QStringLiteral(" : ") + value + QStringLiteral(" (%1)").arg(count);
}

bool GroupModel::isExpanded(int row) const
{
    if (rowKind(row) == DataRow || row < 0 || row >= int(m_entries.size()))
        return false;
    return !m_collapsed.contains(m_groups[size_t(m_entries[size_t(row)].index)].key);
}

void GroupModel::setExpanded(int row, bool expanded)
{
    if (rowKind(row) == DataRow || row < 0 || row >= int(m_entries.size()))
        return;
    const QString key = m_groups[size_t(m_entries[size_t(row)].index)].key;
    // Nothing happens when the group is already in the requested state.
    if (expanded == !m_collapsed.contains(key))
        return;
    if (expanded)
        m_collapsed.remove(key);
    else
        m_collapsed.insert(key);
    // The toggle rebuilds fully, so the entries and row mappings are recomputed along with the
    // groups and summaries.
    rebuild();
}

void GroupModel::setAllExpanded(bool expanded)
{
    m_collapsed.clear();
    // Collapsing inserts the key of every current group, nested ones included. Groups that appear
    // in later rebuilds start expanded.
    if (!expanded)
        for (const Group &g : m_groups)
            m_collapsed.insert(g.key);
    rebuild();
}

int GroupModel::topGroupCount() const
{
    return int(m_top.size());
}

QVariant GroupModel::topGroupSummary(int group, int column) const
{
    if (group < 0 || group >= m_top.size())
        return {};
    // m_top holds the sorted display order. A column without a summary yields an invalid QVariant.
    return m_groups[size_t(m_top.at(group))].summaries.value(column);
}

QList<int> GroupModel::topGroupRows(int group) const
{
    if (group < 0 || group >= m_top.size())
        return {};
    return m_groups[size_t(m_top.at(group))].rows;
}

int GroupModel::rowCount(const QModelIndex &parent) const
{
    // Only the root has rows; the model is a flat table.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int GroupModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_source ? 0 : m_source->columnCount();
}

QString GroupModel::summaryText(SummaryKind kind, const QVariant &value)
{
    QString label;
    switch (kind) {
    case SummaryKind::Sum:
        label = QStringLiteral("Toplam: ");
        break;
    case SummaryKind::Count:
        label = QStringLiteral("Adet: ");
        break;
    case SummaryKind::Average:
        label = QStringLiteral("Ortalama: ");
        break;
    case SummaryKind::Min:
        label = QStringLiteral("En Az: ");
        break;
    case SummaryKind::Max:
        label = QStringLiteral("En Çok: ");
        break;
    }
    // A null or missing value gives the label alone.
    if (!value.isValid() || value.isNull())
        return label;
    QString text;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double x = value.toDouble();
        // Whole numbers below 1e15 print without decimals and others with two, so 12.0 gives "12"
        // and 12.5 gives "12.50". The bound keeps the qint64 conversion in range. The dot is then
        // replaced by the configured separator, if one is set.
        text = x == std::floor(x) && std::abs(x) < 1e15 ? QString::number(qint64(x))
                                                        : QString::number(x, 'f', 2);
        const QChar sep = sys::FormatSettings::current().decimalSeparator;
        if (!sep.isNull())
            text.replace(u'.', sep);
        break;
    }
    case QMetaType::QDate:
        text = value.toDate().toString(sys::FormatSettings::current().shortDateFormat);
        break;
    case QMetaType::QTime:
        text = value.toTime().toString(sys::FormatSettings::current().longTimeFormat);
        break;
    case QMetaType::QDateTime: {
        // As the cells show it: a date alone at midnight.
        const QDateTime m = value.toDateTime();
        const sys::FormatSettings &fs = sys::FormatSettings::current();
        // A midnight time shows the date alone.
        text = m.time() == QTime(0, 0) ? m.date().toString(fs.shortDateFormat)
                                       : m.toString(fs.shortDateFormat + u' ' + fs.longTimeFormat);
        break;
    }
    default:
        // Integers, strings and any other types use QVariant's own text.
        text = value.toString();
    }
    return label + text;
}

QString GroupModel::summaryText(SummaryKind kind, const QVariant &value,
    const QString &summaryFormat, const QString &displayFormat)
{
    bool number = false;
    const double x = value.isNull() ? 0 : value.toDouble(&number);
    // A string never counts as a number, even when it converts, so numeric-looking text falls
    // through to the plain wording.
    number = number && value.isValid() && !value.isNull() && value.typeId() != QMetaType::QString;
    // A summary format produces the whole text, with no label in front.
    if (number && !summaryFormat.isEmpty())
        return report::formatFloat(summaryFormat, x, report::NumberSeparators::current());
    // A count skips the column's display format and keeps the plain wording.
    if (number && !displayFormat.isEmpty() && kind != SummaryKind::Count) {
        // An empty QVariant yields just the label, to which the formatted number is appended.
        const QString label = summaryText(kind, QVariant());
        return label + report::formatFloat(displayFormat, x, report::NumberSeparators::current());
    }
    return summaryText(kind, value);
}

QVariant GroupModel::data(const QModelIndex &index, int role) const
{
    if (!m_source || !index.isValid() || index.row() >= int(m_entries.size()))
        return {};
    const Entry &e = m_entries[size_t(index.row())];
    // RowKindRole is answered for every kind of row before anything is delegated.
    if (role == RowKindRole)
        return int(e.kind);
    if (e.kind == DataRow)
        return m_source->data(m_source->index(e.index, index.column()), role);
    return groupRowData(index, role, e.kind, m_groups[size_t(e.index)].summaries);
}

QVariant GroupModel::groupRowData(
    const QModelIndex &index, int role, RowKind kind, const QMap<int, QVariant> &summaries) const
{
    if (kind == GroupHeader) {
        switch (role) {
        case Qt::DisplayRole:
            // The header text appears only in m_textColumn. The other cells of the header row stay
            // empty but still get the bold font and the background.
            return index.column() == m_textColumn ? QVariant(headerText(index.row())) : QVariant();
        case Qt::FontRole: {
            QFont f;
            f.setBold(true);
            return f;
        }
        case Qt::BackgroundRole:
            return QBrush(QPalette().color(QPalette::Button));
        default:
            return {};
        }
    }
    switch (role) {
    case Qt::DisplayRole: {
        // Footer cells show text only for summarized columns. m_summaryWords, when set, replaces
        // the default wording.
        const auto it = m_summaries.constFind(index.column());
        if (it == m_summaries.cend())
            return {};
        return m_summaryWords ? m_summaryWords(index.column(), *it, summaries.value(index.column()))
                              : summaryText(*it, summaries.value(index.column()));
    }
    case Qt::EditRole:
        // EditRole gives the raw summary value instead of its wording.
        return summaries.value(index.column());
    case Qt::TextAlignmentRole:
        return int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        return QBrush(QPalette().color(QPalette::AlternateBase));
    default:
        return {};
    }
}

QVariant GroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_source)
        return {};
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole) {
            // A data row is numbered where it stands in the grouped list; a group row has none.
            const int r = sourceRow(section);
            if (r < 0)
                return QString();
            // Without grouping, a row is numbered by its source position, r + 1. Otherwise it
            // takes the number from the numbering pass.
            return m_columns.isEmpty() || r >= int(m_numberOfSource.size())
                ? QVariant(r + 1)
                : QVariant(m_numberOfSource[size_t(r)]);
        }
        return {};
    }
    return m_source->headerData(section, orientation, role);
}

Qt::ItemFlags GroupModel::flags(const QModelIndex &index) const
{
    if (!m_source || !index.isValid())
        return Qt::NoItemFlags;
    const int r = sourceRow(index.row());
    // Group rows are enabled but neither selectable nor editable.
    if (r < 0)
        return Qt::ItemIsEnabled;
    return m_source->flags(m_source->index(r, index.column()));
}

bool GroupModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only data rows accept edits, which go to the same cell of the source. Header and footer rows
    // return false.
    const int r = sourceRow(index.row());
    if (!m_source || r < 0)
        return false;
    return m_source->setData(m_source->index(r, index.column()), value, role);
}

} // namespace grid
