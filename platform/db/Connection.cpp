#include "platform/db/Connection.h"

#include "platform/db/BusyWait.h"
#include "platform/db/DataSetStatement.h"
#include "platform/db/Dialect.h"
#include "platform/db/Error.h"
#include "platform/db/ServerTextCapture.h"
#include "platform/db/SqlTokens.h"
#include "platform/db/SqliteTranslator.h"
#include "platform/sys/PrivateFile.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPluginLoader>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlDriverPlugin>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace db {

QString engineName(Engine engine)
{
    return engine == Engine::SqlServer ? QStringLiteral("SQL Server") : QStringLiteral("SQLite");
}

QList<QPair<QString, QString>> parseConnectionText(const QString &text)
{
    QList<QPair<QString, QString>> pairs;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0)
            break;
        const qsizetype semi = text.indexOf(u';', i);
        if (semi >= 0 && semi < eq) { // a part without '='
            i = semi + 1;
            continue;
        }
        const QString key = text.mid(i, eq - i).trimmed().toLower();
        qsizetype j = eq + 1;
        while (j < n && text.at(j) == u' ')
            ++j;
        QString value;
        if (j < n && (text.at(j) == u'"' || text.at(j) == u'\'')) {
            // A quoted value may hold ';'; its quote character is written twice inside.
            const QChar quote = text.at(j++);
            while (j < n) {
                if (text.at(j) == quote) {
                    if (j + 1 < n && text.at(j + 1) == quote) {
                        value += quote;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += text.at(j++);
            }
            const qsizetype end = text.indexOf(u';', j);
            i = end < 0 ? n : end + 1;
        } else {
            const qsizetype end = text.indexOf(u';', j);
            value = text.mid(j, (end < 0 ? n : end) - j).trimmed();
            i = end < 0 ? n : end + 1;
        }
        if (!key.isEmpty())
            pairs.append({ key, value });
    }
    return pairs;
}

QString quoteConnectionValue(const QString &value)
{
    if (!value.contains(u';') && !value.contains(u'"') && !value.contains(u'\'')
        && value.trimmed() == value)
        return value;
    const QChar quote = value.contains(u'"') && !value.contains(u'\'') ? u'\'' : u'"';
    return quote + QString(value).replace(quote, QString(2, quote)) + quote;
}

namespace {

// Last occurrence wins, as for the OLE DB providers.
QString valueOf(
    const QList<QPair<QString, QString>> &pairs, std::initializer_list<const char *> keys)
{
    QString result;
    for (const auto &p : pairs)
        for (const char *k : keys)
            if (p.first == QLatin1String(k))
                result = p.second;
    return result;
}

bool hasKey(const QList<QPair<QString, QString>> &pairs, const char *key)
{
    for (const auto &p : pairs)
        if (p.first == QLatin1String(key))
            return true;
    return false;
}

QString quotedSchema(const QString &schema)
{
    return u'"' + QString(schema).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

bool isSqliteFolder(const QString &dataSource)
{
    return dataSource.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive);
}

// Letters and digits of any script, '_', '$' and '-'. Checked by hand: the start opens its
// connections before anything else needs a regular expression compiled.
bool safeDatabaseName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const char32_t c : name.toUcs4()) {
        if (c != U'_' && c != U'$' && c != U'-' && !QChar::isLetterOrNumber(c))
            return false;
    }
    return true;
}

// The SQLite driver from its plugin file, found the way Qt finds it (the first folder of the
// library paths that holds it), without reading the description of every driver plugin
// installed; null when there is none, and the driver is then asked for by name.
QSqlDriver *newSqliteDriver()
{
    static QSqlDriverPlugin *plugin = [] {
        for (const QString &folder : QCoreApplication::libraryPaths()) {
            const QString file = folder + QStringLiteral("/sqldrivers/libqsqlite.so");
            if (!QFileInfo::exists(file))
                continue;
            QPluginLoader loader(file);
            return qobject_cast<QSqlDriverPlugin *>(loader.instance());
        }
        return static_cast<QSqlDriverPlugin *>(nullptr);
    }();
    return plugin ? plugin->create(QStringLiteral("QSQLITE")) : nullptr;
}

// QODBC brings libodbc in; the statement attribute is reached through it so that the library
// needs no link to the driver manager of its own.
using SetStmtAttrFn = SQLRETURN (*)(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER);
SetStmtAttrFn odbcSetStmtAttr()
{
    static SetStmtAttrFn fn = nullptr;
    if (!fn) {
        for (const char *name : { "libodbc.so.2", "libodbc.so" }) {
            if (void *lib = dlopen(name, RTLD_NOW | RTLD_NOLOAD)) {
                fn = reinterpret_cast<SetStmtAttrFn>(dlsym(lib, "SQLSetStmtAttr"));
                dlclose(lib);
                if (fn)
                    break;
            }
        }
    }
    return fn;
}

int primaryCode(const QString &nativeCode)
{
    bool ok = false;
    const int code = nativeCode.toInt(&ok);
    return ok ? (code & 0xFF) : -1;
}

} // namespace

Engine engineOfConnectionText(const QString &text)
{
    const auto pairs = parseConnectionText(text);
    if (isSqliteFolder(valueOf(pairs, { "data source" })))
        return Engine::SQLite;
    const QString provider = valueOf(pairs, { "provider" }).toLower();
    if (provider.contains(QLatin1String("jet")) || provider.contains(QLatin1String("ace")))
        return Engine::SQLite;
    return Engine::SqlServer;
}

Engine engineOfServerName(const QString &serverName)
{
    return isSqliteFolder(serverName) ? Engine::SQLite : Engine::SqlServer;
}

struct Connection::Private
{
    QString text;
    QString baseFolder;
    bool createIfMissing = false;
    int loginTimeout = 15;
    int commandTimeout = 30;
    int busyTimeoutMs = -1; // below 0: as long as the command timeout
    // The wait for another connection's lock: its window, whether "Durdur" ended it, how long
    // the last wait that gave up lasted.
    std::unique_ptr<BusyWait> lockWait;
    QElapsedTimer lockWaitStarted;
    bool lockWaitStopped = false;
    qint64 lockWaitedMs = 0;
    // The lock wait is letting the windows run (timers, posted events, a grid's paint).
    bool inLockWaitPoll = false;
    int depth = 0;
    int statementDepth = 0;
    // Unfinished reads of datasets, in the order they began.

    // Set while open.
    QString connectionName;
    QSqlDatabase db;
    Engine openEngine = Engine::SqlServer;
    sqlite3 *handle = nullptr;
    QHash<QString, QString> attached; // upper-case names and their files
    // The file a commit was refused for, until the error says so.
    QString refusedFile;

    // The first of the files this connection holds that is no longer the one at its path; with
    // `written`, only among those the open transaction writes to.
    QString movedFile(bool written = false) const
    {
        auto moved = [this, written](const QString &schema) {
            int result = 0;
            const QByteArray name = schema.toUtf8();
            if (!handle
                || (written && sqlite3_txn_state(handle, name.constData()) != SQLITE_TXN_WRITE))
                return false;
            return sqlite3_file_control(handle, name.constData(), SQLITE_FCNTL_HAS_MOVED, &result)
                == SQLITE_OK
                && result != 0;
        };
        if (moved(QStringLiteral("main")))
            return sqliteFile();
        for (auto it = attached.cbegin(); it != attached.cend(); ++it)
            if (moved(it.key()))
                return it.value();
        return {};
    }
    mutable QHash<QString, SqliteTranslation> translations;
    // Prepared statements by T-SQL text; finalized before the engine's handle closes.
    QHash<QString, sqlite3_stmt *> statements;
    // Table facts by schema and table with the data versions of their databases when read.
    struct KeptTable
    {
        DataSetTableInfo info;
        QList<int> dataVersions;
    };
    QHash<QString, KeptTable> tables;

    void dropStatements()
    {
        for (sqlite3_stmt *stmt : std::as_const(statements))
            sqlite3_finalize(stmt);
        statements.clear();
        tables.clear();
    }

    QDeadlineTimer deadline;
    bool timedOut = false;
    // A read that shows the wait window with "Durdur" (readRowWaiting).
    BusyWait *userWait = nullptr;
    QElapsedTimer userPolled;
    bool userStopped = false;

    QList<QPair<QString, QString>> pairs() const { return parseConnectionText(text); }

    Engine textEngine() const { return engineOfConnectionText(text); }

    QString absolute(QString path) const
    {
        path.replace(u'\\', u'/');
        if (QFileInfo(path).isRelative() && !baseFolder.isEmpty())
            path = QDir(baseFolder).filePath(path);
        return QDir::cleanPath(path);
    }

    // The SQLite server folder, or the folder of the single file.
    QString sqliteFolder() const
    {
        const QString source = valueOf(pairs(), { "data source" });
        if (isSqliteFolder(source))
            return absolute(source.mid(7));
        return QFileInfo(absolute(source)).absolutePath();
    }

    QString catalog() const { return valueOf(pairs(), { "initial catalog", "database" }); }

    QString sqliteFile() const
    {
        const QString source = valueOf(pairs(), { "data source" });
        if (isSqliteFolder(source))
            return QDir(sqliteFolder()).filePath(catalog() + QStringLiteral(".sqlite"));
        return source.isEmpty() ? QString() : absolute(source);
    }

    QString ownDatabase() const
    {
        return isSqliteFolder(valueOf(pairs(), { "data source" }))
            ? catalog()
            : QFileInfo(sqliteFile()).completeBaseName();
    }

    int busyMilliseconds() const
    {
        if (busyTimeoutMs >= 0)
            return busyTimeoutMs;
        return commandTimeout > 0 && commandTimeout < INT_MAX / 1000 ? commandTimeout * 1000
                                                                     : INT_MAX;
    }
};

namespace {

int progressHandler(void *data)
{
    auto *d = static_cast<Connection::Private *>(data);
    if (d->deadline.hasExpired()) {
        d->timedOut = true;
        return 1;
    }
    // The window goes on painting, and "Durdur" ends the statement.
    if (d->userWait && d->userPolled.elapsed() >= 50) {
        d->userPolled.restart();
        if (!d->userWait->poll()) {
            d->userStopped = true;
            return 1;
        }
    }
    return 0;
}

// Waits for another connection's lock up to the busy limit, in short sleeps; the application's
// wait shows its window after half a second, and the windows go on painting.
int busyHandler(void *data, int count)
{
    auto *d = static_cast<Connection::Private *>(data);
    if (count == 0 || !d->lockWait) {
        d->lockWait = makeBusyWait(
            QStringLiteral("Veritabanı kilitli; başka bir istasyonun işini bitirmesi bekleniyor."));
        d->lockWaitStarted.start();
        d->lockWaitStopped = false;
    }
    const qint64 elapsed = d->lockWaitStarted.elapsed();
    struct Polling
    {
        bool &flag;
        explicit Polling(bool &f) : flag(f) { flag = true; }
        ~Polling() { flag = false; }
    };
    bool stopped = false;
    {
        const Polling polling(d->inLockWaitPoll);
        stopped = !d->lockWait->poll();
    }
    if (stopped || elapsed >= d->busyMilliseconds()) {
        d->lockWaitStopped = stopped;
        d->lockWaitedMs = elapsed;
        d->lockWait.reset();
        return 0;
    }
    sqlite3_sleep(int(std::clamp<qint64>(qint64(d->busyMilliseconds()) - elapsed, 1, 20)));
    return 1;
}

// A write into a file deleted or replaced since it was opened would be lost with the old file:
// the commit becomes a rollback, and the error names the file.
int commitHook(void *data)
{
    auto *d = static_cast<Connection::Private *>(data);
    d->refusedFile = d->movedFile(true);
    return d->refusedFile.isEmpty() ? 0 : 1;
}

// SQLite is inside the waiting statement: another statement on the same connection, started by
// whatever the windows run meanwhile, would break it (and end this wait). It is refused.
void refuseDuringLockWait(const Connection::Private &d, const QString &sql)
{
    if (!d.inLockWaitPoll)
        return;
    throw Error(Engine::SQLite, QString::number(SQLITE_BUSY),
        QStringLiteral("Veritabanı kilidi bekleniyor; bekleme bitmeden bu bağlantıda başka bir "
                       "işlem yapılamaz, işlem yapılmadı"),
        sql, d.sqliteFile());
}

Error movedFileError(const QString &file, const QString &statement)
{
    return Error(Engine::SQLite, QStringLiteral("MOVED"),
        QStringLiteral("Veritabanı dosyası yerinde değil (silinmiş, taşınmış ya da yenisiyle "
                       "değiştirilmiş): %1. Kayıt yapılmadı; dosya yerine konunca yeniden "
                       "deneyiniz.")
            .arg(QDir::toNativeSeparators(file)),
        statement, file);
}

} // namespace

Connection::Connection(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
}

Connection::~Connection()
{
    // No events here: whoever handles them may already be half destroyed.
    BeforeDisconnect = nullptr;
    AfterDisconnect = nullptr;
    blockSignals(true);
    close();
}

void Connection::setConnectionString(const QString &text)
{
    if (text == d->text)
        return;
    if (d->db.isValid())
        close();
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

void Connection::setCreateIfMissing(bool create)
{
    d->createIfMissing = create;
}

bool Connection::createIfMissing() const
{
    return d->createIfMissing;
}

Engine Connection::engine() const
{
    return d->db.isValid() ? d->openEngine : d->textEngine();
}

const Dialect &Connection::dialect() const
{
    return dialectFor(engine());
}

QString Connection::databaseName() const
{
    return engine() == Engine::SqlServer ? d->catalog() : d->ownDatabase();
}

QString Connection::databaseFile() const
{
    return engine() == Engine::SQLite ? d->sqliteFile() : QString();
}

QString Connection::sourceName() const
{
    if (engine() == Engine::SQLite)
        return d->sqliteFile();
    return valueOf(d->pairs(), { "data source", "server", "address", "addr", "network address" });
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

void Connection::setBusyTimeout(int milliseconds)
{
    d->busyTimeoutMs = milliseconds;
}

int Connection::busyTimeout() const
{
    return d->busyTimeoutMs;
}

int Connection::busyWaitLimit() const
{
    return d->busyMilliseconds();
}

void Connection::open()
{
    if (isOpen())
        return;
    if (BeforeConnect) {
        BeforeConnect(*this);
        // The handler may have opened the connection itself (the database selection does).
        if (isOpen())
            return;
    }
    if (d->text.trimmed().isEmpty())
        throw Error(engine(), QStringLiteral("NOTEXT"), QStringLiteral("Bağlantı metni boş"));
    static QAtomicInt counter;
    d->connectionName = QStringLiteral("vorlane.db.%1").arg(counter.fetchAndAddRelaxed(1) + 1);
    d->openEngine = d->textEngine();
    d->translations.clear();
    d->attached.clear();
    try {
        if (d->openEngine == Engine::SQLite)
            openSqlite();
        else
            openSqlServer();
    } catch (...) {
        discard();
        throw;
    }
    if (AfterConnect)
        AfterConnect(*this);
}

// The one check of a database file before the engine opens or attaches it. A file of an SQLite
// database belongs to the engine while any connection of this process may hold it: closing any
// descriptor of the file, its -wal or its -shm drops every POSIX lock the process holds on it, and
// another program may then checkpoint and delete the live WAL under this station's later writes.
// So the file is only looked at (stat, access); its header is the engine's to read.
void Connection::checkSqliteFile(const QString &file, const QString &statement) const
{
    const bool mayCreate = d->createIfMissing && statement.isEmpty();
    const QByteArray name = QFile::encodeName(file);
    struct stat st;
    if (::stat(name.constData(), &st) != 0) {
        if (errno == ENOENT && mayCreate)
            return;
        throw Error(Engine::SQLite, QStringLiteral("14"),
            errno == ENOENT ? QStringLiteral("Veritabanı dosyası bulunamadı")
                            : QStringLiteral("Veritabanı dosyası okunamıyor: %1")
                                  .arg(QString::fromLocal8Bit(std::strerror(errno))),
            statement, file);
    }
    if (S_ISDIR(st.st_mode))
        throw Error(Engine::SQLite, QStringLiteral("14"),
            QStringLiteral("Veritabanı dosyası yerine bir klasör var"), statement, file);
    if (::access(name.constData(), R_OK) != 0)
        throw Error(Engine::SQLite, QStringLiteral("14"),
            QStringLiteral("Veritabanı dosyası okunamıyor: %1")
                .arg(QString::fromLocal8Bit(std::strerror(errno))),
            statement, file);
    // The engine takes an empty file for a new database; only a new one may be empty.
    if (st.st_size == 0 && !mayCreate)
        throw Error(Engine::SQLite, QStringLiteral("26"),
            QStringLiteral("Dosya bir SQLite veritabanı değil ya da bozuk"), statement, file);
}

static QString sqliteUri(const QString &file, bool create)
{
    return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded)
        + (create ? QStringLiteral("?mode=rwc") : QStringLiteral("?mode=rw"));
}

void Connection::openSqlite()
{
    const auto pairs = d->pairs();
    if (isSqliteFolder(valueOf(pairs, { "data source" }))) {
        const QString catalog = d->catalog();
        if (catalog.isEmpty())
            throw Error(Engine::SQLite, QStringLiteral("NOCATALOG"),
                QStringLiteral("Bağlantı metninde veritabanı adı (Initial Catalog) yok"), {},
                d->sqliteFolder());
        if (!safeDatabaseName(catalog))
            throw Error(Engine::SQLite, QStringLiteral("NOCATALOG"),
                QStringLiteral("Geçersiz veritabanı adı \"%1\"").arg(catalog), {},
                d->sqliteFolder());
        if (!QFileInfo(d->sqliteFolder()).isDir() && !d->createIfMissing)
            throw Error(Engine::SQLite, QStringLiteral("14"),
                QStringLiteral("SQLite sunucu klasörü bulunamadı"), {}, d->sqliteFolder());
    }
    const QString file = d->sqliteFile();
    if (file.isEmpty())
        throw Error(Engine::SQLite, QStringLiteral("NOTEXT"),
            QStringLiteral("Bağlantı metninde veritabanı dosyası (Data Source) yok"));
    checkSqliteFile(file, {});
    const bool create = d->createIfMissing;
    if (create) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        // A new database is its owner's alone; the engine gives its -wal, -shm and journal
        // files the database file's permissions.
        if (!sys::createPrivateFile(file))
            throw Error(Engine::SQLite, QStringLiteral("14"),
                QStringLiteral("Veritabanı dosyası oluşturulamadı"), {}, file);
    }

    QSqlDriver *driver = newSqliteDriver();
    d->db = driver ? QSqlDatabase::addDatabase(driver, d->connectionName)
                   : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->connectionName);
    d->db.setDatabaseName(sqliteUri(file, create));
    d->db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(d->busyMilliseconds()));
    if (!d->db.open())
        raise(d->db.lastError(), {});
    const QVariant h = d->db.driver()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        d->handle = *static_cast<sqlite3 *const *>(h.constData());
    if (!d->handle)
        throw Error(
            Engine::SQLite, {}, QStringLiteral("SQLite bağlantısına ulaşılamadı"), {}, file);
    sqlite3_busy_handler(d->handle, busyHandler, d.get());
    sqlite3_commit_hook(d->handle, commitHook, d.get());
    configureSqliteConnection(d->handle);

    // Reading the catalogue proves the file is a readable, unlocked database before anyone
    // relies on it; WAL lets other stations read while one writes.
    rawExec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    rawExec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // As on SQL Server, where the station's tables declare no foreign keys it expects enforced.
    rawExec(QStringLiteral("PRAGMA foreign_keys=OFF"));
}

void Connection::openSqlServer()
{
    const QString server = sourceName();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        throw Error(Engine::SqlServer, QStringLiteral("NODRIVER"),
            QStringLiteral("Bağlantı kurulamadı: Qt'nin ODBC sürücüsü (QODBC) kurulu değil"), {},
            server);
    d->db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), d->connectionName);
    d->db.setDatabaseName(odbcConnectionString(d->text));
    d->db.setConnectOptions(
        QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(qMax(0, d->loginTimeout)));
    if (!d->db.open()) {
        const QSqlError e = d->db.lastError();
        const QString message = e.databaseText().isEmpty() ? e.driverText() : e.databaseText();
        throw Error(Engine::SqlServer, e.nativeErrorCode(),
            QStringLiteral("Bağlantı kurulamadı: %1").arg(message), {}, server);
    }
    // Date texts of older reports read month first whatever the login's language, and quoted
    // names are names. A plain batch, forward only: a scrollable statement goes inside a server
    // cursor call and a prepared one inside sp_prepexec, and the server may end a SET made there
    // when the call returns. The ODBC driver's own SET QUOTED_IDENTIFIER at its open goes the
    // cursor's way; this one holds whatever the server made of that.
    const QString settings = QStringLiteral("SET DATEFORMAT mdy\rSET QUOTED_IDENTIFIER ON");
    QSqlQuery session(d->db);
    session.setForwardOnly(true);
    if (!session.exec(settings))
        raise(session.lastError(), settings);
}

void Connection::discard()
{
    // The engine refuses to close while statements are left unfinalized.
    d->dropStatements();
    d->handle = nullptr;
    d->lockWait.reset();
    d->attached.clear();
    d->statementDepth = 0;
    d->depth = 0;
    if (d->db.isValid()) {
        d->db.close();
        d->db = QSqlDatabase();
        QSqlDatabase::removeDatabase(d->connectionName);
    }
}

void Connection::close()
{
    if (!d->db.isValid())
        return;
    if (isOpen() && BeforeDisconnect)
        BeforeDisconnect(*this);
    if (d->depth > 0) {
        const int level = d->depth;
        d->depth = 0;
        // Closing drops the open transaction; rolling back first says so to the listeners.
        if (isOpen()) {
            if (d->openEngine == Engine::SQLite)
                rawExecQuiet(QStringLiteral("ROLLBACK"));
            else
                d->db.rollback();
        }
        emit transactionRolledBack(level);
    }
    discard();
    if (AfterDisconnect)
        AfterDisconnect(*this);
}

bool Connection::isOpen() const
{
    return d->db.isValid() && d->db.isOpen();
}

void Connection::setConnected(bool connected)
{
    connected ? open() : close();
}

int Connection::beginTrans()
{
    ensureOpen();
    if (d->depth == 0) {
        if (d->openEngine == Engine::SQLite) {
            if (const QString moved = d->movedFile(); !moved.isEmpty())
                throw movedFileError(moved, QStringLiteral("BEGIN IMMEDIATE"));
            // A transaction the connection did not begin is one nobody will commit: what this
            // one stores would be acknowledged and then rolled back with it.
            if (d->handle && !sqlite3_get_autocommit(d->handle))
                rawExec(QStringLiteral("ROLLBACK"));
            // IMMEDIATE takes the write lock now, waiting under the busy timeout, so a later
            // write in the transaction cannot fail on another station's commit.
            rawExec(QStringLiteral("BEGIN IMMEDIATE"));
        } else if (!d->db.transaction()) {
            raise(d->db.lastError(), QStringLiteral("BEGIN TRANSACTION"));
        }
    }
    ++d->depth;
    emit transactionBegun(d->depth);
    return d->depth;
}

void Connection::commitTrans()
{
    ensureOpen();
    if (d->depth == 0)
        throw Error(d->openEngine, QStringLiteral("NOTRANS"),
            QStringLiteral("Onaylanacak açık bir işlem (transaction) yok"),
            QStringLiteral("COMMIT"), sourceName());
    if (d->depth == 1) {
        if (d->openEngine == Engine::SQLite)
            rawExec(QStringLiteral("COMMIT"));
        else if (!d->db.commit())
            raise(d->db.lastError(), QStringLiteral("COMMIT TRANSACTION"));
    }
    const int level = d->depth--;
    emit transactionCommitted(level);
}

void Connection::rollbackTrans()
{
    if (d->depth == 0)
        return;
    const int level = d->depth;
    d->depth = 0;
    bool ok = true;
    QSqlError error;
    if (isOpen()) {
        if (d->openEngine == Engine::SQLite) {
            // SQLite may already have rolled back by itself after a failed statement.
            if (d->handle && !sqlite3_get_autocommit(d->handle))
                error = rawExecQuiet(QStringLiteral("ROLLBACK")), ok = !error.isValid();
        } else if (!d->db.rollback()) {
            error = d->db.lastError();
            ok = false;
        }
    }
    emit transactionRolledBack(level);
    if (!ok)
        raise(error, QStringLiteral("ROLLBACK"));
}

bool Connection::rollbackLeftTransaction()
{
    if (!isOpen() || d->depth > 0)
        return false;
    if (d->openEngine == Engine::SQLite) {
        if (!d->handle || sqlite3_get_autocommit(d->handle))
            return false;
        rawExec(QStringLiteral("ROLLBACK"));
        return true;
    }
    if (scalar(QStringLiteral("SELECT @@TRANCOUNT")).toInt() <= 0)
        return false;
    // Run as it stands: inside the server's sp_prepexec a ROLLBACK fails the call.
    const QString rollback = QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION");
    if (const QSqlError error = rawExecQuiet(rollback); error.isValid())
        raise(error, rollback);
    return true;
}

void Connection::allowSchemaEdits(bool allow)
{
    if (d->handle)
        sqlite3_db_config(d->handle, SQLITE_DBCONFIG_DEFENSIVE, allow ? 0 : 1, nullptr);
}

bool Connection::inTransaction() const
{
    return d->depth > 0;
}

int Connection::transactionLevel() const
{
    return d->depth;
}

QString Connection::translate(const QString &tsql) const
{
    if (engine() == Engine::SqlServer)
        return tsql;
    // Runners that take the text straight to the engine still find the named siblings there.
    if (d->handle) {
        const QString text = const_cast<Connection *>(this)->prepareText(tsql);
        if (capturingServerTexts()) {
            // Kept as a server text once the engine takes it: a test's broken text is no
            // statement of the station.
            const QByteArray utf8 = text.toUtf8();
            sqlite3_stmt *statement = nullptr;
            if (sqlite3_prepare_v2(d->handle, utf8.constData(), int(utf8.size()), &statement,
                    nullptr)
                == SQLITE_OK)
                captureRunText(this, tsql, ServerRun::Prepared);
            sqlite3_finalize(statement);
        }
        return text;
    }
    return translation(tsql).sql;
}

const SqliteTranslation &Connection::translation(const QString &tsql) const
{
    auto it = d->translations.constFind(tsql);
    if (it != d->translations.constEnd())
        return *it;
    // Keeps memory bounded when a caller builds many one-off texts.
    if (d->translations.size() > 4000)
        d->translations.clear();
    return *d->translations.insert(
        tsql, SqliteTranslator::translateStatement(tsql, d->ownDatabase()));
}

QString Connection::prepareText(const QString &tsql)
{
    if (d->openEngine == Engine::SqlServer)
        return tsql;
    const SqliteTranslation &tr = translation(tsql);
    for (const QString &name : tr.databases)
        attach(name, tsql);
    return tr.sql;
}

void Connection::attach(const QString &name, const QString &statement)
{
    const QString key = name.toUpper();
    if (d->attached.contains(key))
        return;
    const QString file = QDir(d->sqliteFolder()).filePath(name + QStringLiteral(".sqlite"));
    checkSqliteFile(file, statement);
    if (d->handle && !sqlite3_get_autocommit(d->handle))
        throw Error(Engine::SQLite, QStringLiteral("ATTACH"),
            QStringLiteral("%1 veritabanı açık bir işlem (transaction) içinde "
                           "bağlanamaz; işlemden önce bir kez kullanılmalı")
                .arg(name),
            statement, file);
    const QString schema = quotedSchema(name);
    rawExec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(schema), { sqliteUri(file, false) },
        statement);
    try {
        // The engine reads the file's header here: a file that is no database fails now.
        rawExec(QStringLiteral("PRAGMA %1.journal_mode=WAL").arg(schema), {}, statement);
    } catch (...) {
        rawExecQuiet(QStringLiteral("DETACH DATABASE %1").arg(schema));
        throw;
    }
    d->attached.insert(key, file);
}

QSqlQuery Connection::run(const QString &sql, const QVariantList &params, bool forwardOnly)
{
    ensureOpen(sql);
    const QString text = prepareText(sql);
    // Session settings and temporary tables would end with the server's sp_prepexec call; a
    // ':' name would be sent as '?'.
    const bool direct = params.isEmpty()
        && (needsDirectExecution(sql)
            || (d->openEngine == Engine::SqlServer && holdsColonName(sql)));
    QSqlQuery q(d->db);
    q.setForwardOnly(forwardOnly);
    notifyStatementStarting(sql);
    QElapsedTimer timer;
    timer.start();
    if (direct && d->openEngine == Engine::SqlServer) {
        const bool done = q.exec(text);
        const QSqlError error = q.lastError();
        notifyStatementFinished(sql, timer.elapsed(), done);
        if (!done)
            raise(error, sql);
        return q;
    }
    bool ok = q.prepare(text);
    if (ok) {
        if (d->openEngine == Engine::SqlServer && d->commandTimeout > 0)
            applyCommandTimeout(q);
        for (const QVariant &v : params)
            q.addBindValue(v);
        ok = q.exec();
    }
    const QSqlError error = q.lastError();
    notifyStatementFinished(sql, timer.elapsed(), ok);
    if (!ok)
        raise(error, sql);
    captureRunText(this, sql, direct ? ServerRun::Direct : ServerRun::Prepared);
    return q;
}

void Connection::applyCommandTimeout(QSqlQuery &query)
{
    const QVariant h = query.result() ? query.result()->handle() : QVariant();
    // QODBC hands the statement out as a QVariant of SQLHANDLE, which Qt's type system names
    // by what it is, "void*".
    if (!h.isValid()
        || (qstrcmp(h.typeName(), "SQLHANDLE") != 0 && qstrcmp(h.typeName(), "void*") != 0))
        return;
    SQLHANDLE stmt = *static_cast<const SQLHANDLE *>(h.constData());
    if (SetStmtAttrFn set = odbcSetStmtAttr(); set && stmt)
        set(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(d->commandTimeout)),
            SQL_IS_UINTEGER);
}

std::optional<QVariantList> Connection::readRowWaiting(
    const QString &sql, const QVariantList &params, const QString &waitText)
{
    ensureOpen(sql);
    const std::unique_ptr<BusyWait> wait = makeBusyWait(waitText);
    struct Armed
    {
        Private *d;
        ~Armed()
        {
            d->userWait = nullptr;
            if (d->handle && d->statementDepth == 0)
                sqlite3_progress_handler(d->handle, 0, nullptr, nullptr);
        }
    } armed { d.get() };
    if (d->handle) {
        d->userWait = wait.get();
        d->userStopped = false;
        d->userPolled.start();
        d->timedOut = false;
        d->deadline = d->commandTimeout > 0 ? QDeadlineTimer(qint64(d->commandTimeout) * 1000)
                                            : QDeadlineTimer(QDeadlineTimer::Forever);
        sqlite3_progress_handler(d->handle, 1000, progressHandler, d.get());
    }
    try {
        QSqlQuery q = run(sql, params, true);
        QVariantList row;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
        return row;
    } catch (const Error &) {
        if (d->userStopped)
            return std::nullopt;
        throw;
    }
}

int Connection::execute(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = run(sql, params, true);
    return q.isSelect() ? -1 : q.numRowsAffected();
}

QVariant Connection::scalar(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = run(sql, params, true);
    const QVariant value = q.next() ? q.value(0) : QVariant();
    // The batch is read to its end: a statement let go with answers pending is cancelled on
    // the server, and with it whatever of the batch had not run yet (a closing SET).
    if (d->openEngine == Engine::SqlServer)
        while (q.nextResult()) { }
    return value;
}

void Connection::notifyStatementStarting(const QString &sql)
{
    refuseDuringLockWait(*d, sql);
    if (d->statementDepth++ == 0 && d->handle && d->commandTimeout > 0) {
        d->timedOut = false;
        d->deadline = QDeadlineTimer(qint64(d->commandTimeout) * 1000);
        sqlite3_progress_handler(d->handle, 1000, progressHandler, d.get());
    }
    emit statementStarting(sql);
}

void Connection::notifyStatementFinished(const QString &sql, qint64 elapsedMs, bool ok)
{
    d->lockWait.reset();
    if (d->statementDepth > 0 && --d->statementDepth == 0 && d->handle)
        sqlite3_progress_handler(d->handle, 0, nullptr, nullptr);
    emit statementFinished(sql, elapsedMs, ok);
}

QSqlQuery Connection::rawQuery(
    const QString &sql, const QVariantList &params, const QString &statement)
{
    refuseDuringLockWait(*d, sql);
    QSqlQuery q(d->db);
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    for (const QVariant &v : params)
        q.addBindValue(v);
    ok = ok && q.exec();
    d->lockWait.reset();
    if (!ok)
        raise(q.lastError(), statement.isEmpty() ? sql : statement);
    return q;
}

void Connection::rawExec(const QString &sql, const QVariantList &params, const QString &statement)
{
    rawQuery(sql, params, statement);
}

QSqlError Connection::rawExecQuiet(const QString &sql)
{
    if (d->inLockWaitPoll)
        return QSqlError(QStringLiteral("Veritabanı kilidi bekleniyor"), {},
            QSqlError::TransactionError, QString::number(SQLITE_BUSY));
    QSqlQuery q(d->db);
    if (!q.exec(sql))
        return q.lastError();
    return {};
}

QSqlDatabase Connection::database() const
{
    return d->db;
}

sqlite3_stmt *Connection::takeStatement(const QString &tsql)
{
    if (!d->handle)
        return nullptr;
    return d->statements.take(tsql);
}

void Connection::keepStatement(const QString &tsql, sqlite3_stmt *statement)
{
    if (!statement)
        return;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // Each kept statement holds engine memory: texts built anew each time must not pile up.
    if (!d->handle || d->statements.contains(tsql) || d->statements.size() >= 200) {
        sqlite3_finalize(statement);
        return;
    }
    d->statements.insert(tsql, statement);
}

// Moves with every commit to the database, this connection's or one it has seen since from
// another station; read from the engine's memory, without a statement.
int Connection::dataVersion(const QString &schema)
{
    unsigned version = 0;
    const QByteArray name = schema.toUtf8();
    if (sqlite3_file_control(d->handle, name.constData(), SQLITE_FCNTL_DATA_VERSION, &version)
        != SQLITE_OK)
        return -1;
    return int(version & 0x7fffffff);
}

// An unqualified name is found in temp before main: a new temp table of the name must show.
QList<int> Connection::dataVersions(const QString &schema)
{
    if (!schema.isEmpty())
        return { dataVersion(schema) };
    // No temp database yet is a state of its own, not a failure.
    const int temp = dataVersion(QStringLiteral("temp"));
    return { dataVersion(QStringLiteral("main")), temp < 0 ? -2 : temp };
}

const DataSetTableInfo *Connection::keptTableInfo(const QString &schema, const QString &table)
{
    if (!d->handle)
        return nullptr;
    const QString key = schema.toUpper() + u'.' + table.toUpper();
    auto it = d->tables.find(key);
    if (it == d->tables.end())
        return nullptr;
    if (it->dataVersions != dataVersions(schema)) {
        d->tables.erase(it);
        return nullptr;
    }
    return &it->info;
}

void Connection::keepTableInfo(
    const QString &schema, const QString &table, const DataSetTableInfo &info)
{
    if (!d->handle || !info.exists)
        return;
    const QList<int> versions = dataVersions(schema);
    if (versions.contains(-1))
        return;
    // Unqualified names may also be found in an attached database, whose changes the versions
    // above do not show; only tables of main and temp are kept.
    if (schema.isEmpty()) {
        const QByteArray name = table.toUtf8();
        if (sqlite3_table_column_metadata(d->handle, "main", name.constData(), nullptr, nullptr,
                nullptr, nullptr, nullptr, nullptr)
                != SQLITE_OK
            && sqlite3_table_column_metadata(d->handle, "temp", name.constData(), nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr)
                != SQLITE_OK)
            return;
    }
    d->tables.insert(schema.toUpper() + u'.' + table.toUpper(), { info, versions });
}

void Connection::raise(const QSqlError &error, const QString &statement) const
{
    QString message = error.databaseText().trimmed();
    if (message.isEmpty())
        message = error.driverText().trimmed();
    raiseEngineError(error.nativeErrorCode(), message, statement);
}

void Connection::raiseEngineError(
    const QString &code, QString message, const QString &statement) const
{
    const Engine eng = engine();
    if (eng == Engine::SQLite && !d->refusedFile.isEmpty()) {
        const QString file = std::exchange(d->refusedFile, QString());
        if (primaryCode(code) == SQLITE_CONSTRAINT)
            throw movedFileError(file, statement);
    }
    if (eng == Engine::SQLite) {
        switch (primaryCode(code)) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: {
            const qint64 waited = std::exchange(d->lockWaitedMs, 0);
            if (std::exchange(d->lockWaitStopped, false))
                message = QStringLiteral("Veritabanı kilitli; bekleme durduruldu, işlem yapılmadı "
                                         "(%1)")
                              .arg(message);
            else if (waited > 0)
                message
                    = QStringLiteral("Veritabanı kilitli: başka bir istasyon ya da program "
                                     "kullanıyor. %1 sn beklendi, işlem yapılmadı; biraz "
                                     "sonra yeniden deneyiniz (%2)")
                          .arg(QString::number(qMax<qint64>(1, (waited + 500) / 1000)), message);
            else
                message = QStringLiteral("Veritabanı kilitli: başka bir istasyon ya da program "
                                         "kullanıyor, işlem yapılmadı; biraz sonra yeniden "
                                         "deneyiniz (%1)")
                              .arg(message);
            break;
        }
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            message
                = QStringLiteral("Dosya bir SQLite veritabanı değil ya da bozuk (%1)").arg(message);
            break;
        case SQLITE_CANTOPEN:
            message = QStringLiteral("Veritabanı dosyası açılamadı (%1)").arg(message);
            break;
        case SQLITE_READONLY:
        case SQLITE_PERM:
            message = QStringLiteral("Veritabanı dosyasına yazılamıyor (%1)").arg(message);
            break;
        case SQLITE_INTERRUPT:
            if (d->timedOut)
                message
                    = QStringLiteral("Komut zaman aşımına uğradı (%1 sn)").arg(d->commandTimeout);
            break;
        default:
            break;
        }
    } else {
        // SQLSTATE class 08: the link to the server is gone; callers look for "Bağlantı ".
        static const QRegularExpression lost(QStringLiteral("\\b08(S01|001|003|004|007)\\b"));
        if (lost.match(message).hasMatch() || lost.match(code).hasMatch())
            message = QStringLiteral("Bağlantı koptu: %1").arg(message);
    }
    throw Error(eng, code, message, statement, sourceName());
}

QString Connection::movedFile() const
{
    return d->movedFile();
}

bool Connection::reopenIfMoved()
{
    const QString moved = d->movedFile();
    if (moved.isEmpty())
        return false;
    if (!QFileInfo(moved).isFile())
        throw movedFileError(moved, {});
    close();
    open();
    return true;
}

void Connection::ensureOpen(const QString &statement) const
{
    if (!isOpen())
        throw Error(engine(), QStringLiteral("CLOSED"), QStringLiteral("Bağlantı kapalı"),
            statement, sourceName());
}

namespace {

struct QualifiedName
{
    QString database;
    QString table;
};

// "T", "[T]", "dbo.T", "DB.dbo.T", "DB..T".
QualifiedName splitTableName(const QString &name)
{
    QStringList parts = name.split(u'.');
    for (QString &p : parts)
        p = Dialect::unquoteIdentifier(p.trimmed());
    if (parts.size() >= 3)
        return { parts.at(parts.size() - 3), parts.last() };
    return { {}, parts.last() };
}

} // namespace

QString Connection::catalogueSchema(const QString &database)
{
    if (database.isEmpty())
        return {};
    if (!safeDatabaseName(database))
        throw Error(engine(), QStringLiteral("NAME"),
            QStringLiteral("Geçersiz veritabanı adı \"%1\"").arg(database), {}, sourceName());
    if (engine() == Engine::SQLite) {
        if (database.compare(d->ownDatabase(), Qt::CaseInsensitive) == 0)
            return QStringLiteral("main");
        attach(database, {});
        return u'"' + database + u'"';
    }
    return dialect().identifier(database);
}

QStringList Connection::tableNames(const QString &database)
{
    ensureOpen();
    const QString schema = catalogueSchema(database);
    QStringList names;
    QSqlQuery q
        = rawQuery(dialect().tableNamesSql(schema.isEmpty() ? QString() : schema + u'.'));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList Connection::viewNames(const QString &database)
{
    ensureOpen();
    const QString schema = catalogueSchema(database);
    QStringList names;
    QSqlQuery q = rawQuery(dialect().viewNamesSql(schema.isEmpty() ? QString() : schema + u'.'));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

bool Connection::tableExists(const QString &table)
{
    ensureOpen();
    const QualifiedName name = splitTableName(table);
    const QString schema = catalogueSchema(name.database);
    const QString prefix = schema.isEmpty() ? QString() : schema + u'.';
    QSqlQuery q = rawQuery(dialect().tableExistsSql(prefix), { name.table });
    return q.next();
}

QStringList Connection::fieldNames(const QString &table)
{
    ensureOpen();
    const QualifiedName name = splitTableName(table);
    const QString schema = catalogueSchema(name.database);
    const Statement columns = dialect().columnNames(schema, name.table);
    QSqlQuery q = rawQuery(columns.sql, columns.values);
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    if (names.isEmpty())
        throw Error(engine(), QStringLiteral("NOTABLE"),
            QStringLiteral("Tablo bulunamadı: %1").arg(table), {}, sourceName());
    return names;
}

QString Connection::odbcConnectionString(const QString &oledb, const QString &driver)
{
    // FreeTDS reads a braced value up to the first "};" and keeps "}}" as two characters; the
    // other drivers follow the ODBC rule of a doubled '}'.
    const bool freeTds = driver.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive);
    auto braced = [&](const QString &key, const QString &value) {
        if (!freeTds)
            return key + u'=' + u'{' + QString(value).replace(u'}', QStringLiteral("}}")) + u'}';
        if (value.contains(QLatin1String("};")))
            throw Error(Engine::SqlServer, QStringLiteral("ODBCTEXT"),
                QStringLiteral("%1 değeri FreeTDS sürücüsüne verilemeyen \"};\" içeriyor")
                    .arg(key));
        return key + u'=' + u'{' + value + u'}';
    };
    const auto pairs = parseConnectionText(oledb);
    QStringList parts;
    parts << braced(QStringLiteral("DRIVER"), driver);
    parts << braced(QStringLiteral("SERVER"),
        valueOf(pairs, { "data source", "server", "address", "addr", "network address" }));
    const QString database = valueOf(pairs, { "initial catalog", "database" });
    if (!database.isEmpty())
        parts << braced(QStringLiteral("DATABASE"), database);
    const QString integrated = valueOf(pairs, { "integrated security", "trusted_connection" });
    if (integrated.compare(QLatin1String("SSPI"), Qt::CaseInsensitive) == 0
        || integrated.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || integrated.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0) {
        parts << QStringLiteral("Trusted_Connection=Yes");
    } else {
        const QString user = valueOf(pairs, { "user id", "uid", "user" });
        if (!user.isEmpty())
            parts << braced(QStringLiteral("UID"), user);
        if (hasKey(pairs, "password") || hasKey(pairs, "pwd"))
            parts << braced(QStringLiteral("PWD"), valueOf(pairs, { "password", "pwd" }));
    }
    const QString app = valueOf(pairs, { "application name" });
    if (!app.isEmpty())
        parts << braced(QStringLiteral("APP"), app);
    const QString wsid = valueOf(pairs, { "workstation id" });
    if (!wsid.isEmpty())
        parts << braced(QStringLiteral("WSID"), wsid);
    // A fixed protocol version: FreeTDS's automatic probing ignores the login timeout when a
    // host accepts the connection but never answers. Older servers answer with their own version.
    if (freeTds)
        parts << QStringLiteral("TDS_Version=7.4");
    parts << QStringLiteral("ClientCharset=UTF-8");
    return parts.join(u';');
}

} // namespace db
