/*
 * Builds a tree of groups for a server-mode grid from GROUP BY reads on a ServerModeModel, and
 * lays the open part of that tree out as flat view rows. Nodes sit in m_nodes and point to each
 * other by index. makeNodes reads one level, and loadChildren reads a node's next level once.
 * flatten then turns every node whose key is in m_expanded into Segments: header rows, runs of
 * data rows and footer rows. Each lookup by view row goes through segmentAt. A data row maps to
 * the server row node.first plus its offset in the run. Open groups are remembered by key, not by
 * index, so they survive a reload. Every change to nodes or expansion sits between beginResetModel
 * and endResetModel.
 */
#include "platform/grid/ServerGroupModel.h"

#include "platform/grid/ServerModeModel.h"

#include <algorithm>

namespace grid {

ServerGroupModel::ServerGroupModel(ServerModeModel *rows, QObject *parent)
    : GroupModel(parent)
    , m_rows(rows)
{
    // Any change in the server rows may touch any view row, so the whole grid is repainted. The
    // check keeps rowCount() - 1 from being -1 when nothing is shown.
    connect(rows, &QAbstractItemModel::dataChanged, this, [this] {
        if (m_rowCount > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
}

// m_expanded is not cleared here, so after the reload a group whose key matches one opened before
// is open again.
void ServerGroupModel::setServerGrouping(const QList<int> &columns, const QList<bool> &descending,
    const QMap<int, SummaryKind> &summaries, Footers footers)
{
    m_columns = columns;
    m_descending = descending;
    m_summaries = summaries;
    m_footers = footers;
    reload();
}

// Reads one level below parent (-1 for the top), filtered by the values on the path to it, and
// appends the groups to m_nodes, returning their indices. Each group's first server row is a
// running sum of the counts before it. Example: parent first 100, group counts 3 and 5, gives
// children starting at 100 and 103. A level past the last grouping column yields no nodes.
QList<int> ServerGroupModel::makeNodes(int parent, int level, qint64 first)
{
    QList<int> made;
    if (level >= m_columns.size())
        return made;
    const QList<ServerModeModel::Group> groups = m_rows->groups(m_columns.at(level),
        parent < 0 ? QList<QPair<int, QVariant>>() : pathOf(parent), m_summaries,
        m_descending.value(level, false));
    const QString parentKey = parent < 0 ? QString() : m_nodes[size_t(parent)].key;
    for (const ServerModeModel::Group &g : groups) {
        Node n;
        n.level = level;
        n.parent = parent;
        n.value = g.value;
        n.count = g.count;
        n.first = first;
        n.summaries = g.summaries;
        // The key chains the parent's key, one control character, then the value's text, or a
        // second control character for a null value. This makes the key unique along the whole
        // path.
        n.key = parentKey + u'\x1f'
            + (g.value.isNull() ? QStringLiteral("\x1e") : g.value.toString());
        first += g.count;
        m_nodes.push_back(std::move(n));
        made << int(m_nodes.size()) - 1;
    }
    return made;
}

void ServerGroupModel::reload()
{
    beginResetModel();
    m_nodes.clear();
    m_top.clear();
    m_segments.clear();
    m_rowCount = 0;
    if (m_rows->isOpen() && !m_columns.isEmpty()) {
        try {
            m_top = makeNodes(-1, 0, 0);
            // Open groups stay open; their levels are read again.
            for (size_t i = 0; i < m_nodes.size(); ++i)
                if (m_expanded.contains(m_nodes[i].key))
                    loadChildren(int(i));
        } catch (const std::exception &e) {
            // A failed read leaves no groups. flatten below then gives zero rows, and the message
            // goes out through the rows model's readFailed.
            m_nodes.clear();
            m_top.clear();
            emit m_rows->readFailed(QString::fromUtf8(e.what()));
        }
        flatten();
    }
    endResetModel();
}

// Walks the parent links up to the top and prepends each step, so the path lists outer levels
// first as (server column, value) pairs.
QList<QPair<int, QVariant>> ServerGroupModel::pathOf(int node) const
{
    QList<QPair<int, QVariant>> path;
    for (int n = node; n >= 0; n = m_nodes[size_t(n)].parent)
        path.prepend({ m_columns.at(m_nodes[size_t(n)].level), m_nodes[size_t(n)].value });
    return path;
}

void ServerGroupModel::loadChildren(int node)
{
    Node &n = m_nodes[size_t(node)];
    // loaded makes each node read at most once. A node on the last level has no child groups; its
    // rows are data rows.
    if (n.loaded || n.level + 1 >= m_columns.size())
        return;
    n.loaded = true;
    const QList<int> children = makeNodes(node, n.level + 1, n.first);
    // Indexed again rather than through n, because makeNodes' push_back may have moved the vector
    // that n referred to.
    m_nodes[size_t(node)].children = children;
}

// Example: a closed group with Footers::Always takes 2 rows, header and footer. An open last-level
// group of 4 rows with Footers::Expanded takes 1 + 4 + 1 = 6 rows.
void ServerGroupModel::flattenNode(int node)
{
    const Node &n = m_nodes[size_t(node)];
    m_segments.push_back({ GroupHeader, node, m_rowCount, 1 });
    ++m_rowCount;
    const bool open = m_expanded.contains(n.key);
    if (open) {
        if (n.level + 1 < m_columns.size()) {
            for (int child : n.children)
                flattenNode(child);
        } else if (n.count > 0) {
            m_segments.push_back({ DataRow, node, m_rowCount, n.count });
            m_rowCount += n.count;
        }
    }
    if (m_footers == Footers::Always || (m_footers == Footers::Expanded && open)) {
        m_segments.push_back({ GroupFooter, node, m_rowCount, 1 });
        ++m_rowCount;
    }
}

// Segments are appended with rising start values, the order segmentAt's binary search depends on.
void ServerGroupModel::flatten()
{
    m_segments.clear();
    m_rowCount = 0;
    for (int node : std::as_const(m_top))
        flattenNode(node);
}

const ServerGroupModel::Segment *ServerGroupModel::segmentAt(int row) const
{
    if (row < 0 || row >= m_rowCount)
        return nullptr;
    // Example: segments starting at 0 (header), 1 (data, length 4) and 5 (footer). For row 3,
    // upper_bound lands on the footer at 5, and the one before it is the data run starting at 1.
    auto it = std::upper_bound(m_segments.begin(), m_segments.end(), qint64(row),
        [](qint64 r, const Segment &s) { return r < s.start; });
    if (it == m_segments.begin())
        return nullptr;
    return &*(it - 1);
}

GroupModel::RowKind ServerGroupModel::rowKind(int row) const
{
    const Segment *s = segmentAt(row);
    return s ? s->kind : DataRow;
}

int ServerGroupModel::sourceRow(int row) const
{
    const Segment *s = segmentAt(row);
    if (!s || s->kind != DataRow)
        return -1;
    // Example: a data run starting at view row 1 for a node whose first is 100. View row 3 gives
    // server row 102.
    return int(m_nodes[size_t(s->node)].first + (row - s->start));
}

int ServerGroupModel::rowOfSource(int sourceRow) const
{
    // Linear scan. It returns -1 when the server row lies in a closed group.
    for (const Segment &s : m_segments)
        if (s.kind == DataRow) {
            const qint64 first = m_nodes[size_t(s.node)].first;
            if (sourceRow >= first && sourceRow < first + s.length)
                return int(s.start + (sourceRow - first));
        }
    return -1;
}

int ServerGroupModel::groupLevel(int row) const
{
    const Segment *s = segmentAt(row);
    return s ? m_nodes[size_t(s->node)].level : 0;
}

QString ServerGroupModel::headerText(int row) const
{
    const Segment *s = segmentAt(row);
    if (!s || s->kind != GroupHeader)
        return {};
    const Node &n = m_nodes[size_t(s->node)];
    const int column = m_columns.at(n.level);
    // m_valueWords, when set, gives the value's words. Otherwise the server model formats the
    // value through its field.
    return headerLine(n.level, m_expanded.contains(n.key),
        m_rows->headerData(column, Qt::Horizontal).toString(),
        m_valueWords ? m_valueWords(column, n.value) : m_rows->displayText(n.value, column),
        n.count);
}

int ServerGroupModel::groupRowCount(int row) const
{
    const Segment *s = segmentAt(row);
    return s ? int(m_nodes[size_t(s->node)].count) : 0;
}

QVariant ServerGroupModel::groupValue(int row) const
{
    const Segment *s = segmentAt(row);
    return s ? m_nodes[size_t(s->node)].value : QVariant();
}

bool ServerGroupModel::isExpanded(int row) const
{
    const Segment *s = segmentAt(row);
    // A footer answers with its group's state, since it shares the node key.
    return s && s->kind != DataRow && m_expanded.contains(m_nodes[size_t(s->node)].key);
}

void ServerGroupModel::setExpanded(int row, bool expanded)
{
    const Segment *s = segmentAt(row);
    if (!s || s->kind == DataRow)
        return;
    const int node = s->node;
    const QString key = m_nodes[size_t(node)].key;
    if (m_expanded.contains(key) == expanded)
        return;
    beginResetModel();
    if (expanded) {
        m_expanded.insert(key);
        try {
            loadChildren(node);
        } catch (const std::exception &e) {
            // The group stays shown closed when its level cannot be read, and the error goes out
            // through readFailed.
            m_expanded.remove(key);
            emit m_rows->readFailed(QString::fromUtf8(e.what()));
        }
    } else {
        m_expanded.remove(key);
    }
    flatten();
    endResetModel();
}

void ServerGroupModel::setAllExpanded(bool expanded)
{
    beginResetModel();
    if (!expanded) {
        // Only the keys go. Levels already read stay in m_nodes and are not read again.
        m_expanded.clear();
    } else {
        try {
            // Every level is read: one query per open group.
            for (size_t i = 0; i < m_nodes.size(); ++i) {
                m_expanded.insert(m_nodes[i].key);
                loadChildren(int(i));
            }
        } catch (const std::exception &e) {
            emit m_rows->readFailed(QString::fromUtf8(e.what()));
        }
    }
    flatten();
    endResetModel();
}

int ServerGroupModel::topGroupCount() const
{
    return int(m_top.size());
}

QVariant ServerGroupModel::topGroupSummary(int group, int column) const
{
    if (group < 0 || group >= m_top.size())
        return {};
    return m_nodes[size_t(m_top.at(group))].summaries.value(column);
}

QList<int> ServerGroupModel::topGroupRows(int group) const
{
    // The rows of a group are a run of the server's rows; only their span is known here.
    QList<int> rows;
    if (group < 0 || group >= m_top.size())
        return rows;
    const Node &n = m_nodes[size_t(m_top.at(group))];
    rows.reserve(int(n.count));
    // Example: first 100 and count 3 give server rows 100, 101 and 102.
    for (qint64 r = n.first; r < n.first + n.count; ++r)
        rows << int(r);
    return rows;
}

int ServerGroupModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(qMin<qint64>(m_rowCount, std::numeric_limits<int>::max()));
}

int ServerGroupModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows->columnCount();
}

QVariant ServerGroupModel::data(const QModelIndex &index, int role) const
{
    const Segment *s = index.isValid() ? segmentAt(index.row()) : nullptr;
    if (!s)
        return {};
    // Answered for every row kind before the node is looked at.
    if (role == RowKindRole)
        return int(s->kind);
    const Node &n = m_nodes[size_t(s->node)];
    if (s->kind == DataRow) {
        const int row = int(n.first + (index.row() - s->start));
        return m_rows->data(m_rows->index(row, index.column()), role);
    }
    // Header and footer rows take the node's totals from its GROUP BY row.
    return groupRowData(index, role, s->kind, n.summaries);
}

QVariant ServerGroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole) {
            const int r = sourceRow(section);
            // Data rows are numbered by their 1-based server row; header and footer rows show an
            // empty number.
            return r < 0 ? QVariant(QString()) : QVariant(r + 1);
        }
        return {};
    }
    return m_rows->headerData(section, orientation, role);
}

Qt::ItemFlags ServerGroupModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool ServerGroupModel::setData(const QModelIndex &, const QVariant &, int)
{
    return false; // the server-mode grid shows, it does not edit
}

} // namespace grid
