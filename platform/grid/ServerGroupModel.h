#pragma once
// The groups of a server-mode grid: each level is one GROUP BY query with the row counts and
// the group totals, read when its parent group is opened. The rows of an open group are a run
// of the server model's rows (grouped fields lead its order), read page by page as they show.

#include "platform/grid/GroupModel.h"

#include <QSet>

#include <vector>

namespace grid {

class ServerModeModel;

class ServerGroupModel : public GroupModel
{
    Q_OBJECT
public:
    explicit ServerGroupModel(ServerModeModel *rows, QObject *parent = nullptr);

    // Server columns, outer level first; the groups start closed.
    void setServerGrouping(const QList<int> &columns, const QList<bool> &descending,
        const QMap<int, SummaryKind> &summaries, Footers footers);
    // Reads the top level again (after a new filter, sort or data).
    void reload();

    RowKind rowKind(int row) const override;
    int sourceRow(int row) const override;
    int rowOfSource(int sourceRow) const override;
    int groupLevel(int row) const override;
    QString headerText(int row) const override;
    int groupRowCount(int row) const override;
    QVariant groupValue(int row) const override;
    bool isExpanded(int row) const override;
    void setExpanded(int row, bool expanded) override;
    void setAllExpanded(bool expanded) override;
    int topGroupCount() const override;
    QVariant topGroupSummary(int group, int column) const override;
    QList<int> topGroupRows(int group) const override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Groups read so far (all levels): what the grouping holds in memory.
    int loadedGroupCount() const { return int(m_nodes.size()); }

private:
    struct Node
    {
        int level = 0;
        int parent = -1;
        QVariant value;
        qint64 count = 0;
        qint64 first = 0; // the server row of its first row
        QMap<int, QVariant> summaries;
        QList<int> children;
        bool loaded = false;
        QString key;
    };
    // A run of rows shown: one header or footer, or the data rows of an open group.
    struct Segment
    {
        RowKind kind;
        int node;
        qint64 start; // the first row of the view it takes
        qint64 length;
    };
    void loadChildren(int node);
    QList<int> makeNodes(int parent, int level, qint64 first);
    void flatten();
    void flattenNode(int node);
    const Segment *segmentAt(int row) const;
    QList<QPair<int, QVariant>> pathOf(int node) const;

    ServerModeModel *m_rows;
    std::vector<Node> m_nodes;
    QList<int> m_top;
    std::vector<Segment> m_segments;
    qint64 m_rowCount = 0;
    QSet<QString> m_expanded;
};

} // namespace grid
