#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace db {

enum class Engine { SqlServer, SQLite };

QString engineName(Engine engine);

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
    // ODBC driver used for SQL Server ("FreeTDS" unless set).
    void setOdbcDriver(const QString &driver);
    QString odbcDriver() const;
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

    std::function<void(Connection &)> BeforeConnect;
    std::function<void(Connection &)> AfterConnect;
    std::function<void(Connection &)> BeforeDisconnect;
    std::function<void(Connection &)> AfterDisconnect;

    // Nested transactions: only the outermost level begins and commits on the engine; a rollback
    // at any level rolls back everything and resets the depth to 0.
    int beginTrans();
    void commitTrans();
    void rollbackTrans();
    bool inTransaction() const;
    int transactionLevel() const;

    // Runs one statement (translated for SQLite) with positional parameters; rows affected.
    int execute(const QString &sql, const QVariantList &params = {});
    // First column of the first row, or a null QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});

    QStringList tableNames();
    bool tableExists(const QString &table);
    QStringList fieldNames(const QString &table);

    // The text the engine will run for a T-SQL statement (as it stands on SQL Server).
    QString translate(const QString &tsql) const;

    // Platform use only (datasets run their statements through it).
    QSqlDatabase database() const;

    // Called by statement runners of the data layer around each statement they send, so that the
    // hooks fire once per statement whoever runs it; also arms the command timeout.
    void notifyStatementStarting(const QString &sql);
    void notifyStatementFinished(const QString &sql, qint64 elapsedMs, bool ok);
    // Throws db::Error for a failed QSqlQuery/QSqlDatabase error on this connection.
    [[noreturn]] void raise(const class QSqlError &error, const QString &statement) const;
    // Throws unless open (a clear "connection closed" error naming the source).
    void ensureOpen() const;

    static QString odbcConnectionString(const QString &oledb, const QString &driver = "FreeTDS");

signals:
    void statementStarting(const QString &sql);
    void statementFinished(const QString &sql, qint64 elapsedMs, bool ok);
    void transactionBegun(int depth);
    void transactionCommitted(int depth);
    void transactionRolledBack(int depth);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Splits an OLE DB style "Key=Value;..." text into keys (lower case) and values; quoted values
// ("..." or '...') may hold ';'.
QList<QPair<QString, QString>> parseConnectionText(const QString &text);

// The ODBC text for an OLE DB SQL Server text: every value brace-quoted, '}' doubled.
inline QString odbcConnectionString(const QString &oledb, const QString &driver = "FreeTDS")
{
    return Connection::odbcConnectionString(oledb, driver);
}

} // namespace db
