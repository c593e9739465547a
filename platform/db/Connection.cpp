#include "platform/db/Connection.h"

#include "platform/db/Error.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace db {

QString engineName(Engine engine)
{
    return engine == Engine::SqlServer ? QStringLiteral("SQL Server") : QStringLiteral("SQLite");
}

struct Connection::Private
{
    QString text;
    QString baseFolder;
    QString driver = QStringLiteral("FreeTDS");
    bool createIfMissing = false;
    int loginTimeout = 15;
    int commandTimeout = 30;
    int depth = 0;
    QString connectionName;
    QString file;
    QSqlDatabase db;
};

Connection::Connection(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
}

Connection::~Connection()
{
    close();
}

void Connection::setConnectionString(const QString &text)
{
    d->text = text;
}

QString Connection::connectionString() const
{
    return d->text;
}

void Connection::setBaseFolder(const QString &folder)
{
    d->baseFolder = folder;
}

QString Connection::baseFolder() const
{
    return d->baseFolder;
}

void Connection::setOdbcDriver(const QString &driver)
{
    d->driver = driver;
}

QString Connection::odbcDriver() const
{
    return d->driver;
}

void Connection::setCreateIfMissing(bool create)
{
    d->createIfMissing = create;
}

bool Connection::createIfMissing() const
{
    return d->createIfMissing;
}

QList<QPair<QString, QString>> parseConnectionText(const QString &text)
{
    QList<QPair<QString, QString>> pairs;
    for (const QString &part : text.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq < 0)
            continue;
        pairs.append({ part.left(eq).trimmed().toLower(), part.mid(eq + 1).trimmed() });
    }
    return pairs;
}

static QString valueOf(const QString &text, const QString &key)
{
    for (const auto &p : parseConnectionText(text))
        if (p.first == key)
            return p.second;
    return {};
}

void Connection::open()
{
    if (isOpen())
        return;
    static QAtomicInt counter;
    d->connectionName = QStringLiteral("db.connection.%1").arg(counter.fetchAndAddRelaxed(1));
    QString file = valueOf(d->text, QStringLiteral("data source"));
    if (file.startsWith(QStringLiteral("sqlite:")))
        file = QDir(file.mid(7))
                   .filePath(valueOf(d->text, QStringLiteral("initial catalog"))
                       + QStringLiteral(".sqlite"));
    if (QFileInfo(file).isRelative() && !d->baseFolder.isEmpty())
        file = QDir(d->baseFolder).filePath(file);
    d->file = file;
    d->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->connectionName);
    d->db.setDatabaseName(file);
    if (!d->db.open())
        raise(d->db.lastError(), {});
}

void Connection::close()
{
    if (!d->db.isValid())
        return;
    d->db.close();
    d->db = QSqlDatabase();
    QSqlDatabase::removeDatabase(d->connectionName);
    d->depth = 0;
}

bool Connection::isOpen() const
{
    return d->db.isValid() && d->db.isOpen();
}

void Connection::setConnected(bool connected)
{
    connected ? open() : close();
}

Engine Connection::engine() const
{
    return Engine::SQLite;
}

QString Connection::databaseName() const
{
    return QFileInfo(d->file).completeBaseName();
}

QString Connection::databaseFile() const
{
    return d->file;
}

QString Connection::sourceName() const
{
    return d->file;
}

void Connection::setLoginTimeout(int seconds)
{
    d->loginTimeout = seconds;
}

int Connection::loginTimeout() const
{
    return d->loginTimeout;
}

void Connection::setCommandTimeout(int seconds)
{
    d->commandTimeout = seconds;
}

int Connection::commandTimeout() const
{
    return d->commandTimeout;
}

int Connection::beginTrans()
{
    if (d->depth == 0)
        execute(QStringLiteral("BEGIN"));
    ++d->depth;
    emit transactionBegun(d->depth);
    return d->depth;
}

void Connection::commitTrans()
{
    if (d->depth == 1)
        execute(QStringLiteral("COMMIT"));
    if (d->depth > 0)
        --d->depth;
    emit transactionCommitted(d->depth);
}

void Connection::rollbackTrans()
{
    if (d->depth > 0)
        execute(QStringLiteral("ROLLBACK"));
    d->depth = 0;
    emit transactionRolledBack(0);
}

bool Connection::inTransaction() const
{
    return d->depth > 0;
}

int Connection::transactionLevel() const
{
    return d->depth;
}

int Connection::execute(const QString &sql, const QVariantList &params)
{
    ensureOpen();
    QSqlQuery q(d->db);
    q.prepare(translate(sql));
    for (const QVariant &v : params)
        q.addBindValue(v);
    notifyStatementStarting(sql);
    const bool ok = q.exec();
    notifyStatementFinished(sql, 0, ok);
    if (!ok)
        raise(q.lastError(), sql);
    return q.numRowsAffected();
}

QVariant Connection::scalar(const QString &sql, const QVariantList &params)
{
    ensureOpen();
    QSqlQuery q(d->db);
    q.setForwardOnly(true);
    q.prepare(translate(sql));
    for (const QVariant &v : params)
        q.addBindValue(v);
    notifyStatementStarting(sql);
    const bool ok = q.exec();
    notifyStatementFinished(sql, 0, ok);
    if (!ok)
        raise(q.lastError(), sql);
    return q.next() ? q.value(0) : QVariant();
}

QStringList Connection::tableNames()
{
    ensureOpen();
    return d->db.tables();
}

bool Connection::tableExists(const QString &table)
{
    return tableNames().contains(table, Qt::CaseInsensitive);
}

QStringList Connection::fieldNames(const QString &table)
{
    ensureOpen();
    QStringList names;
    const QSqlRecord rec = d->db.record(table);
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    return names;
}

QString Connection::translate(const QString &tsql) const
{
    return tsql;
}

QSqlDatabase Connection::database() const
{
    return d->db;
}

void Connection::notifyStatementStarting(const QString &sql)
{
    emit statementStarting(sql);
}

void Connection::notifyStatementFinished(const QString &sql, qint64 elapsedMs, bool ok)
{
    emit statementFinished(sql, elapsedMs, ok);
}

void Connection::raise(const QSqlError &error, const QString &statement) const
{
    throw Error(engine(), error.nativeErrorCode(), error.text(), statement, sourceName());
}

void Connection::ensureOpen() const
{
    if (!isOpen())
        throw Error(engine(), {}, QStringLiteral("Veritabanı bağlantısı kapalı"), {}, sourceName());
}

QString Connection::odbcConnectionString(const QString &oledb, const QString &driver)
{
    Q_UNUSED(oledb);
    return QStringLiteral("DRIVER={%1}").arg(driver);
}

} // namespace db
