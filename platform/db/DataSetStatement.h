#pragma once
// Runs the data layer's own statements (a dataset's SELECT, its write-backs, a query's execute)
// on a connection. On SQLite it works on the engine's handle directly, which is what keeps a
// 100,000-row open close to the engine's own speed and gives the declared type and origin of
// every column; on SQL Server it goes through QODBC.

#include "platform/db/Field.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class Connection;
class DataSet;
class DataSetStore;

// The texts and blobs one result may hold: a bigger one is refused ("TOOBIG") before the
// value that passes it is taken from the engine.
inline constexpr qint64 MaxResultBytes = qint64(512) << 20;

// A failure of the data layer itself (no connection, a missing field, a bad filter), named after
// the dataset.
[[noreturn]] void raiseDataSetError(const DataSet *dataSet, const QString &message);
// The same for a statement on a connection (none yet: SQLite): the error names its source.
[[noreturn]] void raiseStatementError(
    const Connection *connection, const QString &message, const QString &statement = {});

struct DataSetColumn
{
    QString name;
    QString table; // base table, empty for expressions
    QString column; // base column
    QString declaredType;
    FieldType type = ftUnknown;
    int size = 0;
    bool autoIncrement = false;
    bool key = false;
    bool notNull = false;
    bool hasDefault = false;
};

// What a table offers for writing back: its columns and primary key.
struct DataSetTableInfo
{
    QStringList columns;
    QStringList keys;
    QString autoIncrementColumn;
    QStringList notNullWithoutDefault;
    bool exists = false;
};

struct DataSetRows
{
    QVector<DataSetColumn> columns;
    // One vector of columns.size() values per row, with room for spare columns.
    std::vector<std::vector<QVariant>> rows;
    int rowCount() const { return int(rows.size()); }
};

// Runs T-SQL (translated for SQLite) with values bound in '?' order. Dates go to SQLite as
// 'YYYY-MM-DD' or 'YYYY-MM-DD HH:MM:SS' texts.
class DataSetStatement
{
public:
    DataSetStatement(Connection *connection, const QString &tsql);

    // Runs the statement (earlier statements of a batch are executed first) and reads its rows.
    // Each row vector has capacity for spareColumns more values (a dataset's calculated fields).
    DataSetRows select(const QVariantList &params, int spareColumns = 0) const;
    // Rows affected, -1 when the engine gave no count; the new row's id when insertId is given
    // and the engine reports one.
    int execute(const QVariantList &params, qint64 *insertId = nullptr) const;

    // justRead: the connection has just read the table, so facts kept since its last change
    // hold (on SQLite; otherwise they are read anew).
    static DataSetTableInfo tableInfo(
        Connection *connection, const QString &table, bool justRead = false);
    // The field type and size a declared SQL type maps to.
    static FieldType typeOfDeclared(const QString &declared, int *size);

private:
    static FieldType typeOfDeclaredText(const QString &declared, int *size);

    Connection *m_connection;
    QString m_tsql;
};

// The rows of a dataset's SELECT, read into a store as they are needed. No statement stays open
// between two reads: on SQLite each read of the rest is a statement of its own that starts by
// position where the rows read so far end (the SELECT with LIMIT and OFFSET), so the connection
// holds no snapshot while the caller waits for its user, and sees every later commit; rows
// changed by others between two reads may shift. A SELECT that cannot be read so (one that
// writes, a PRAGMA), and every result on SQL Server (one result at a time per connection), is
// read whole by the first fetch.
class DataSetCursor
{
public:
    DataSetCursor(Connection *connection, const QString &tsql);
    ~DataSetCursor();
    DataSetCursor(const DataSetCursor &) = delete;
    DataSetCursor &operator=(const DataSetCursor &) = delete;

    // Runs the statement (earlier statements of a batch first) up to its first row; the columns
    // are known then. The connection's statement hooks see each read from its start to its
    // pause.
    void start(const QVariantList &params);
    const QVector<DataSetColumn> &columns() const { return m_columns; }

    // Reads up to `max` rows (all for a negative max, and all when the statement cannot be read
    // in parts) into new slots of the store, whose first columns().size() cells it fills, and
    // calls took for each. `planned` is how many rows the read under way may take in all (-1:
    // all that are left), which lets a sorted result sort only as far. A failure raises
    // db::Error and ends the cursor; the rows read before stay.
    qint64 fetch(DataSetStore &store, qint64 max, const std::function<void(quint32)> &took,
        qint64 planned = -1);
    // Ends the read under way: the statement is let go, and the next fetch reads on by position.
    void pause();
    bool atEnd() const { return m_end; }
    // Rows read so far.
    qint64 fetched() const { return m_fetched; }
    // Where the next read starts in the result as it stands now.
    qint64 position() const { return m_position; }
    // A row read before was deleted from the database by this station: the rows after it
    // moved up by one.
    void forgetRow();
    // Reads the rows from `offset` on, up to `limit` (-1: to the end), by a read of its own,
    // as fetch() stores them; the rows read in order and where the next fetch starts stay as
    // they were. SQLite only (elsewhere nothing is left to read after the first fetch).
    qint64 fetchPart(
        DataSetStore &store, qint64 offset, qint64 limit, const std::function<void(quint32)> &took);
    // The rows of the whole result as it stands now, counted by a read of its own; -1 when they
    // cannot be counted so.
    qint64 count();
    // A read of the rows from where the next fetch starts to the end of the result, forward
    // only, that leaves this cursor as it is. Its statement holds its snapshot from its first
    // read until it ends or is let go: it is for an operation that walks the rest at once (an
    // export), not for one that waits for its user. Null when the rest cannot be read so
    // (nothing is left, or the statement is not read by parts).
    class Walk;
    std::unique_ptr<Walk> walk();
    // Lets the statement go.
    void close();

    // The text that counts the rows of an SQLite SELECT: its top-level ORDER BY, which does not
    // change the count, is left out, so the count never sorts.
    static QByteArray countText(const QByteArray &select);
    // The text that reads `limit` rows (-1: all) of an SQLite SELECT from row `offset` on.
    static QByteArray partText(const QByteArray &select, qint64 limit, qint64 offset);

private:
    struct Sqlite;
    struct Server;
    void resume(qint64 planned);
    Connection *m_connection;
    QString m_tsql;
    QVector<DataSetColumn> m_columns;
    std::unique_ptr<Sqlite> m_sqlite;
    std::unique_ptr<Server> m_server;
    bool m_end = true;
    qint64 m_fetched = 0;
    qint64 m_position = 0;
    class Timer;
    std::unique_ptr<Timer> m_timer;
};

class DataSetCursor::Walk
{
public:
    ~Walk();
    Walk(const Walk &) = delete;
    Walk &operator=(const Walk &) = delete;

    // Reads up to `max` rows into new slots of the store, whose first cells it fills as fetch()
    // does; how many (0 once the result ended). Each read is seen by the connection's statement
    // hooks. A failure raises db::Error and ends the walk.
    qint64 read(DataSetStore &store, qint64 max);
    bool atEnd() const;

private:
    friend class DataSetCursor;
    struct State;
    explicit Walk(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace db
