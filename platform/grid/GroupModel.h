#pragma once
// The rows a grouped grid shows: a header row per group (value and row count), the data rows of
// expanded groups and, when asked, a footer row per group with the column summaries.

#include "platform/grid/Summary.h"

#include <QAbstractTableModel>
#include <QMap>
#include <QPointer>
#include <QSet>

#include <functional>

#include <vector>

namespace grid {

// The server-mode grid's groups (ServerGroupModel) answer the same questions from queries.
class GroupModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum RowKind { DataRow, GroupHeader, GroupFooter };
    // When group footers show: never, under expanded groups, or under every group.
    enum class Footers { Never, Expanded, Always };
    static constexpr int RowKindRole = Qt::UserRole + 40;

    explicit GroupModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source);
    // Source columns, outer level first; `descending` per level orders the groups.
    void setGrouping(const QList<int> &columns, const QList<bool> &descending = {});
    virtual QList<int> groupColumns() const { return m_columns; }
    void setSummaries(const QMap<int, SummaryKind> &byColumn);
    void setFooters(Footers footers);
    // The column the group header text is shown in (the first visible one).
    virtual void setTextColumn(int column);

    virtual RowKind rowKind(int row) const;
    // The source row of a data row, -1 for header and footer rows.
    virtual int sourceRow(int row) const;
    // The row showing a source row, -1 when its group is collapsed.
    virtual int rowOfSource(int sourceRow) const;
    virtual int groupLevel(int row) const;
    // "- SEHIR : ANKARA (4)": what a group header row says, indented by its level.
    virtual QString headerText(int row) const;
    virtual int groupRowCount(int row) const;
    virtual QVariant groupValue(int row) const;
    virtual bool isExpanded(int row) const;
    virtual void setExpanded(int row, bool expanded);
    virtual void setAllExpanded(bool expanded);

    virtual int topGroupCount() const;
    // The summary of a top-level group (in the order shown) for a source column.
    virtual QVariant topGroupSummary(int group, int column) const;
    // The source rows of a top-level group.
    virtual QList<int> topGroupRows(int group) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // "Toplam: 12,50" and the like, as footers show a summary.
    static QString summaryText(SummaryKind kind, const QVariant &value);
    // The same through a format: a summary's own format (the whole text, "Toplam: #,##0.00"),
    // else a number column's display format after the label; without either as above.
    static QString summaryText(SummaryKind kind, const QVariant &value,
        const QString &summaryFormat, const QString &displayFormat);
    // How group footers word a column's summary; unset: summaryText.
    using SummaryWords = std::function<QString(int column, SummaryKind, const QVariant &)>;
    void setSummaryWords(SummaryWords words) { m_summaryWords = std::move(words); }
    // How a group header words its value, as the column's cells show it; unset: the source's
    // display text.
    using ValueWords = std::function<QString(int column, const QVariant &value)>;
    void setValueWords(ValueWords words) { m_valueWords = std::move(words); }

protected:
    // What a group's header or footer row shows in a column: the header text in the text
    // column, bold on the button colour; under a footer the group's summaries.
    QVariant groupRowData(const QModelIndex &index, int role, RowKind kind,
        const QMap<int, QVariant> &summaries) const;
    // "- SEHIR : ANKARA (4)": indented by the level, "+" for a closed group.
    static QString headerLine(
        int level, bool expanded, const QString &caption, const QString &value, qint64 count);

    QList<int> m_columns;
    QList<bool> m_descending;
    QMap<int, SummaryKind> m_summaries;
    SummaryWords m_summaryWords;
    ValueWords m_valueWords;
    Footers m_footers = Footers::Never;
    int m_textColumn = 0;

private:
    struct Group
    {
        int level = 0;
        int parent = -1;
        QVariant value;
        QString valueText;
        QString key; // the path of values, so the expanded state survives a rebuild
        QList<int> rows;
        QList<int> children;
        QMap<int, QVariant> summaries;
    };
    struct Entry
    {
        RowKind kind;
        int index; // source row or group
    };

    void rebuild();
    void buildLevel(int parent, const QList<int> &rows, int level, QList<int> &out);
    void flatten(int group);
    // Numbers the rows of a group in the order the grouped list gives them, collapsed or not.
    void numberRows(int group, int &number);
    void onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

    QPointer<QAbstractItemModel> m_source;
    std::vector<Group> m_groups;
    QList<int> m_top;
    std::vector<Entry> m_entries;
    std::vector<int> m_rowOfSource;
    std::vector<int> m_numberOfSource; // a data row's number in the grouped list
    QSet<QString> m_collapsed;
    QList<QMetaObject::Connection> m_links;
};

} // namespace grid
