#pragma once

#include "platform/db/Dialect.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

// Qt SQL stays behind the platform: its types appear here only for the platform's own runners,
// which include the Qt SQL headers themselves.
class QSqlDatabase;
class QSqlError;
class QSqlQuery;
struct sqlite3_stmt;

namespace db {

struct DataSetTableInfo;
struct SqliteTranslation;

QString engineName(Engine engine);

// The engine a connection text opens, the one rule the station decides it by: an SQLite server
// folder ("Data Source=sqlite:<folder>") or a Jet/ACE file is SQLite; any other provider
// (SQLOLEDB, SQLNCLI11, MSOLEDBSQL...) is SQL Server.
Engine engineOfConnectionText(const QString &text);
// The engine a server setting names: an SQLite server folder ("sqlite:<folder>") or SQL Server.
Engine engineOfServerName(const QString &serverName);

// A database connection opened from the OLE DB style texts the station builds: SQL Server through
// ODBC, or SQLite for a single file or for one database of an SQLite server folder.
class Connection : public QObject
{
    Q_OBJECT
public:
    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    void setConnectionString(const QString &text);
    QString connectionString() const;

    // Folder a relative "sqlite:<folder>" or file name is taken from (the program folder).
    void setBaseFolder(const QString &folder);
    QString baseFolder() const;
    // Off by default: opening a missing SQLite file is an error, never a new empty database.
    void setCreateIfMissing(bool create);
    bool createIfMissing() const;

    void open();
    void close();
    bool isOpen() const;
    void setConnected(bool connected);
    bool connected() const { return isOpen(); }

    Engine engine() const;
    bool isSqlServer() const { return engine() == Engine::SqlServer; }
    // The SQL of this connection's engine (of the text set, when not open).
    const Dialect &dialect() const;
    // Initial Catalog for SQL Server and server folders; the file's base name for a single file.
    QString databaseName() const;
    // The SQLite file opened (empty for SQL Server).
    QString databaseFile() const;
    // The server (SQL Server) or the file/folder (SQLite) that errors name.
    QString sourceName() const;

    void setLoginTimeout(int seconds);
    int loginTimeout() const;
    void setCommandTimeout(int seconds);
    int commandTimeout() const;
    // SQLite: how long a statement waits for another connection's lock before it fails with
    // "Veritabanı kilitli..."; below 0 (the default) as long as the command timeout. A wait
    // over half a second shows the wait window, whose "Durdur" ends it at once.
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const; // as set
    int busyWaitLimit() const; // in force, in milliseconds

    std::function<void(Connection &)> BeforeConnect;
    std::function<void(Connection &)> AfterConnect;
    std::function<void(Connection &)> BeforeDisconnect;
    std::function<void(Connection &)> AfterDisconnect;

    // Nested transactions: only the outermost level begins and commits on the engine; a rollback
    // at any level rolls back everything and resets the depth to 0. The signals carry the level
    // concerned: 1 is the outermost (begun after it began, committed/rolled back before).
    int beginTrans();
    void commitTrans();
    void rollbackTrans();
    bool inTransaction() const;
    int transactionLevel() const;
    // After a statement a user typed: a transaction the engine has open while the connection
    // began none is rolled back (SQLite's autocommit off, SQL Server's @@TRANCOUNT above 0);
    // true when there was one.
    bool rollbackLeftTransaction();
    // SQLite: lifts the defensive mode every connection runs in, for a rewrite of a table's
    // stored text (writable_schema, schema_version), and puts it back.
    void allowSchemaEdits(bool allow);

    // Runs one statement (translated for SQLite) with positional parameters; rows affected.
    int execute(const QString &sql, const QVariantList &params = {});
    // First column of the first row, or a null QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});

    // User tables (no views) of this database or of a named one ("DARVOSETUP"; on SQLite the
    // sibling file is ATTACHed). Table names may be qualified: "DARVOSETUP.dbo.LANGCODE".
    QStringList tableNames(const QString &database = {});
    // User views of this database or of a named one, as tableNames.
    QStringList viewNames(const QString &database = {});
    bool tableExists(const QString &table);
    // Column names in table order; db::Error when the table is missing.
    QStringList fieldNames(const QString &table);

    // The text the engine will run for a T-SQL statement (as it stands on SQL Server). On an open
    // SQLite connection the sibling databases it names are ATTACHed, so the text runs as given.
    QString translate(const QString &tsql) const;

    // Platform use only (datasets run their statements through it).
    QSqlDatabase database() const;

    // Platform use (DataSetStatement on SQLite): single statements stay prepared while the
    // connection is open. take gives the kept statement of a T-SQL text (null when there is
    // none; a nested run of the same text while it is out prepares its own); keep gives it back
    // for the next run, reset and unbound.
    sqlite3_stmt *takeStatement(const QString &tsql);
    void keepStatement(const QString &tsql, sqlite3_stmt *statement);
    // Platform use: the write-back facts of a table read earlier, null when its database changed
    // since (or none were kept); SQLite only. Changes by other stations show once this
    // connection has read the database again.
    const DataSetTableInfo *keptTableInfo(const QString &schema, const QString &table);
    void keepTableInfo(const QString &schema, const QString &table, const DataSetTableInfo &info);

    // Runs one statement the way execute() does (translation, ATTACH of named sibling databases,
    // command timeout, hooks, db::Error on failure) and hands back the active query, positioned
    // before its first row. Datasets run every statement through here.
    QSqlQuery run(const QString &sql, const QVariantList &params = {}, bool forwardOnly = true);
    // The first row of a statement that reads (an aggregate over a long result): past half a
    // second the wait window shows `waitText` with "Durdur", which ends the statement and gives
    // nothing. Other failures throw db::Error.
    std::optional<QVariantList> readRowWaiting(
        const QString &sql, const QVariantList &params, const QString &waitText);

    // For runners that drive a QSqlQuery themselves: arms the command timeout and fires
    // statementStarting / disarms it and fires statementFinished.
    void notifyStatementStarting(const QString &sql);
    void notifyStatementFinished(const QString &sql, qint64 elapsedMs, bool ok);
    // Throws db::Error for a failed QSqlQuery/QSqlDatabase error on this connection.
    [[noreturn]] void raise(const QSqlError &error, const QString &statement) const;
    // The same for an engine's own code and text (an sqlite3 result code, an SQLSTATE): a locked,
    // corrupt or unwritable file, a timeout or a lost link gets a clear text naming the source.
    [[noreturn]] void raiseEngineError(
        const QString &nativeCode, QString message, const QString &statement) const;
    // SQL Server: puts the command timeout on a prepared query's statement handle. run() does
    // it; runners that prepare their own QSqlQuery call it between prepare() and exec().
    void applyCommandTimeout(QSqlQuery &query);
    // SQLite: the file of this connection, or of a database it attached, that is no longer the
    // one at its path (deleted, moved, replaced); empty when every file is in place. A write
    // into such a file is refused ("MOVED", naming the file) and stores nothing.
    QString movedFile() const;
    // When a file has moved: opens the connection anew on the file now at its path and returns
    // true; throws the refusal naming the file while none is back. False when nothing moved.
    bool reopenIfMoved();
    // Throws unless open: "Bağlantı kapalı" naming the file or server (and the statement).
    void ensureOpen(const QString &statement = {}) const;

    static QString odbcConnectionString(const QString &oledb, const QString &driver = "FreeTDS");

signals:
    void statementStarting(const QString &sql);
    void statementFinished(const QString &sql, qint64 elapsedMs, bool ok);
    void transactionBegun(int depth);
    void transactionCommitted(int depth);
    void transactionRolledBack(int depth);

public:
    struct Private; // opaque; public only for the engine callbacks in Connection.cpp

private:
    void openSqlite();
    void openSqlServer();
    void discard();
    void checkSqliteFile(const QString &file, const QString &statement) const;
    const SqliteTranslation &translation(const QString &tsql) const;
    int dataVersion(const QString &schema);
    QList<int> dataVersions(const QString &schema);
    QString prepareText(const QString &tsql);
    void attach(const QString &name, const QString &statement);
    QString catalogueSchema(const QString &database);
    QSqlQuery rawQuery(
        const QString &sql, const QVariantList &params = {}, const QString &statement = {});
    void rawExec(
        const QString &sql, const QVariantList &params = {}, const QString &statement = {});
    QSqlError rawExecQuiet(const QString &sql);

    std::unique_ptr<Private> d;
};

// Sets a connection's command timeout for one run and puts the old one back.
class CommandTimeoutScope
{
public:
    CommandTimeoutScope(Connection *connection, int seconds)
        : m_connection(connection)
        , m_old(connection->commandTimeout())
    {
        connection->setCommandTimeout(seconds);
    }
    ~CommandTimeoutScope() { m_connection->setCommandTimeout(m_old); }
    CommandTimeoutScope(const CommandTimeoutScope &) = delete;
    CommandTimeoutScope &operator=(const CommandTimeoutScope &) = delete;

private:
    Connection *m_connection;
    int m_old;
};

// Sets a connection's lock wait for one run and puts the old one back.
class BusyTimeoutScope
{
public:
    BusyTimeoutScope(Connection *connection, int milliseconds)
        : m_connection(connection)
        , m_old(connection->busyTimeout())
    {
        connection->setBusyTimeout(milliseconds);
    }
    ~BusyTimeoutScope() { m_connection->setBusyTimeout(m_old); }
    BusyTimeoutScope(const BusyTimeoutScope &) = delete;
    BusyTimeoutScope &operator=(const BusyTimeoutScope &) = delete;

private:
    Connection *m_connection;
    int m_old;
};

// Splits an OLE DB style "Key=Value;..." text into keys (lower case) and values; quoted values
// ("..." or '...') may hold ';'.
QList<QPair<QString, QString>> parseConnectionText(const QString &text);

// A value for an OLE DB style text, quoted by the OLE DB rules when it holds ';', quotes or
// outer blanks (a password "a;b" is written Password="a;b").
QString quoteConnectionValue(const QString &value);

// The ODBC text for an OLE DB SQL Server text: every value brace-quoted, '}' doubled.
inline QString odbcConnectionString(const QString &oledb, const QString &driver = "FreeTDS")
{
    return Connection::odbcConnectionString(oledb, driver);
}

} // namespace db
