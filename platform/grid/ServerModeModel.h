#pragma once
// A grid's rows read from the database as they are shown: the result is never held whole. Rows
// come in pages over a stable order (LIMIT/OFFSET on SQLite, OFFSET ... FETCH on SQL Server),
// the sort, the filter and the totals are the database's work, and only a few pages stay in
// memory. Every statement made of the SQL only reads (db::requireReadOnlySql).

#include "platform/db/Dialect.h"
#include "platform/grid/FilterCriteria.h"
#include "platform/grid/SortOrder.h"
#include "platform/grid/Summary.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>

#include <list>
#include <vector>

namespace db {
class Connection;
class Query;
class Field;
} // namespace db

namespace grid {

// A SELECT split at its own trailing ORDER BY (outside brackets, quotes and comments): a derived
// table may not keep it (SQL Server refuses, SQLite ignores it), so a wrapper moves it outside.
struct SplitSelect
{
    QString body; // the SELECT without its ORDER BY (and without a closing ';')
    QString orderBy; // the list after ORDER BY, table qualifiers dropped; empty when none
    // The SELECT with what its order needs outside and the columns the outer query shows
    // (db::OrderSplit): "SELECT <columns> FROM (<orderedBody>) T ORDER BY <orderBy>".
    QString orderedBody;
    QString columns = QStringLiteral("*");
};
SplitSelect splitOrderBy(const QString &sql);

// "[NAME]" with a closing bracket doubled; what every generated statement names a field by.
QString bracketed(const QString &field);

// The WHERE text of the grid's criteria for a result with these fields: a field the result lacks
// is refused (db::Error), names are bracketed, values quoted, a Boolean column compared as
// a bit, and a condition on a whole day covers the day on a date-time column too.
QString serverFilterWhere(
    const FilterGroup &criteria, const QStringList &fields, const db::Dialect &dialect);

// One row per page of a statement: the paged text per engine.
QString pagedSql(db::Engine engine, const QString &selectWithOrder, qint64 offset, int rows);

class ServerModeModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ServerModeModel(QObject *parent = nullptr);
    ~ServerModeModel() override;

    void setConnection(db::Connection *connection);
    db::Connection *connection() const;
    // The report's SELECT; its own ORDER BY is the order while the grid sorts nothing.
    void setSql(const QString &sql);
    QString sql() const { return m_sql; }
    // "A;B": the rows' key, the last words of every order so pages never overlap.
    void setKeyFields(const QString &fields);
    void setPageSize(int rows);
    int pageSize() const { return m_pageSize; }

    // Reads the fields (one row) and the count. db::Error when the SQL fails; the model is
    // then closed and empty.
    void open();
    void close();
    bool isOpen() const { return m_open; }
    // The fields of the result (their types and formats), over its first row; owned by the
    // model and reopened with it.
    db::Query *fieldSet() const;
    QStringList fieldNames() const { return m_fields; }
    db::Field *fieldAt(int column) const;
    int columnOf(const QString &field) const;

    // Changing the order, the filter or the grouping reads the count again and resets the rows.
    void setSort(const QList<SortedColumn> &columns);
    QList<SortedColumn> sort() const { return m_sort; }
    using QAbstractTableModel::sort; // Qt's sort(column, order) stays reachable beside it
    void setFilter(const FilterGroup &criteria);
    FilterGroup filter() const { return m_criteria; }
    // Grouped fields come first in the order (with their own direction), so a group's rows
    // are one run of rows.
    void setGroupFields(const QStringList &fields, const QList<bool> &descending = {});

    // The statements the model runs (for the log and the tests).
    QString whereText() const { return m_where; }
    QString orderText() const;
    QString selectSql() const;
    QString countSql() const;
    // The page statement as SQL Server gets it, whatever the connection's engine.
    QString serverSelectSql() const;

    // The value of a row (0-based) and column; reads its page when it is not held.
    QVariant value(int row, int column) const;
    int cachedRowCount() const;
    // Totals over the filtered result, in one query for all columns asked; `where` narrows
    // them further (a group's values), bound.
    QMap<int, QVariant> summaries(const QMap<int, SummaryKind> &byColumn,
        const QList<QPair<int, QVariant>> &within = {}) const;
    QVariant summary(int column, SummaryKind kind) const;

    // The groups of the column `column` inside the groups `within` (outer levels' values), in the
    // order the rows come, with their row counts and totals.
    struct Group
    {
        QVariant value;
        qint64 count = 0;
        QMap<int, QVariant> summaries;
    };
    QList<Group> groups(int column, const QList<QPair<int, QVariant>> &within,
        const QMap<int, SummaryKind> &summaries, bool descending = false) const;

    // The text a cell shows (the field's format).
    QString displayText(const QVariant &value, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A read under the grid failed: the rows stay as they were.
    void readFailed(const QString &message);

private:
    struct Page
    {
        qint64 first = 0;
        std::vector<std::vector<QVariant>> rows;
    };
    void reload();
    const Page *pageOf(int row) const;
    QString fromText() const;
    QString whereWithin(const QList<QPair<int, QVariant>> &within, QVariantList &values,
        const QString &where) const;
    QString orderFor(db::Engine engine) const;
    QString selectFor(db::Engine engine, const QString &where) const;
    QString countFor(const QString &where) const;
    // The tests run on SQLite: the server's forms of what the model runs are kept for the check
    // of server texts.
    QString serverWhere() const;
    bool keepsServerForms() const;
    QString aggregate(int column, SummaryKind kind) const;

    QPointer<db::Connection> m_connection;
    QString m_sql;
    SplitSelect m_split;
    QStringList m_keys;
    QStringList m_fields;
    db::Query *m_fieldSet = nullptr;
    QList<SortedColumn> m_sort;
    FilterGroup m_criteria;
    QStringList m_groupFields;
    QList<bool> m_groupDescending;
    QString m_where;
    qint64 m_count = 0;
    int m_pageSize = 200;
    int m_cachedPages = 4;
    bool m_open = false;
    mutable std::list<Page> m_pages; // the most recently used first
    mutable QHash<QString, QVariant> m_totals;
};

} // namespace grid
