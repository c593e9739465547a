#include "core/SchemaEngine.h"

#include "data/DDSet.h"
#include "data/DMSchema.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Runs the steps in one transaction; what they gave.
template <class Steps> auto inOneTransaction(db::Connection &c, Steps steps)
{
    // Commits only after steps returns normally; any exception rolls back and is rethrown
    // unchanged, so callers see the original failure.
    c.beginTrans();
    try {
        const auto result = steps();
        c.commitTrans();
        return result;
    } catch (...) {
        c.rollbackTrans();
        throw;
    }
}

// The server runs the modules' fixed T-SQL texts as they are written.
class ServerSchema final : public SchemaEngine
{
public:
    bool tableExists(db::Connection &c, const QString &table) const override
    {
        // A valid scalar means the existence query returned a value.
        return c.scalar(TFSDM::TableExistsSql(table)).isValid();
    }
    QStringList createTableIfMissingSql(db::Connection &, const QString &table, const QString &key,
        const QString &columns) const override
    {
        return TFSDM::CreateTableIfMissingSql(table, key, columns);
    }
    bool madeWithServerText(const TSchemaTable &table) const override
    {
        // A table counts as made from server text when it carries server column text.
        return !table.serverColumns.isEmpty();
    }
    void createDataSetTable(TFSDM &sdm, db::Connection &c, const QString &table,
        const QList<db::FieldDef> &fields, const QString &keyColumn) const override
    {
        // Creation is handed to TFSDM with the first field's name and the key column, on the given
        // connection.
        sdm.CreateTableIfMissing(table, fields.first().name, keyColumn, &c);
    }
    bool addColumnIfMissing(db::Connection &, const QString &serverBatch, const QString &,
        const QString &, const QString &, const Run &run, bool report) const override
    {
        // The prepared server batch runs as given; the table, column and type arguments are used
        // only by the SQLite side.
        return run(serverBatch, report);
    }
    bool widenTextColumn(db::Connection &, const QString &table, const QString &field, int size,
        const Run &run, bool report) const override
    {
        return run(TFSDM::WidenTextColumnSql(table, field, size), report);
    }

    bool keepsObject(TFSDM::VersionedKind) const override { return true; }
    QString versionComment(const QString &comment) const override { return comment; }
    bool createVersionedObject(db::Connection &, TFSDM::VersionedKind kind, const QString &name,
        const QString &text, bool dropFirst, const Run &run, bool report) const override
    {
        // Views are always dropped first, other kinds only when dropFirst is set; the drop runs
        // with reporting off and its result is ignored.
        if (kind == TFSDM::vkView || dropFirst)
            run(TFSDM::DropVersionedObjectSql(kind, name), false);
        return run(TFSDM::CreateVersionedObjectSql(kind, name, text), report);
    }

    void ensureCounterTable(db::Connection &) const override { }
    qint64 nextTableKey(
        db::Connection &c, const QString &table, const QString &field) const override
    {
        // FreeTDS would otherwise hand back the procedure's row counts before the SELECT. The
        // batch puts the count back for the session's later writes, whose counts are read; a
        // batch the server ended early does so by a batch of its own.
        QVariant v;
        try {
            v = c.scalar(QStringLiteral("SET NOCOUNT ON\r") + DDSetCounterBatch(table, field)
                + QStringLiteral("\rSET NOCOUNT OFF"));
        } catch (...) {
            // SET NOCOUNT OFF is restored only on a connection that is still open, and its own
            // failure is swallowed so the original exception is rethrown.
            if (c.isOpen()) {
                try {
                    c.execute(QStringLiteral("SET NOCOUNT OFF"));
                } catch (const std::exception &) {
                    // the counter's own failure is the one to tell
                }
            }
            throw;
        }
        // A missing or NULL value means the counter gave no number; a db::Error carrying the batch
        // and source is thrown instead of returning 0.
        if (!v.isValid() || v.isNull())
            throw db::Error(c.engine(), QStringLiteral("SPREADID2"),
                QStringLiteral("SPREADID2 %1 tablosu için numara vermedi").arg(table),
                DDSetCounterBatch(table, field), c.sourceName());
        return v.toLongLong();
    }
    bool databaseExists(TFSDM &sdm, const QString &name) const override
    {
        // The shared ADOdb connection is closed and re-pointed at the master database, and it
        // stays open on master afterwards.
        db::Connection &master = *sdm.ADOdb;
        master.close();
        master.setBaseFolder(TFSDM::ProgramFolderPath());
        master.setConnectionString(sdm.BuildConnectionString(QStringLiteral("master")));
        master.open();
        db::Query qSec;
        qSec.setConnection(&master);
        qSec.setSql(QStringLiteral("SELECT * FROM master.dbo.sysdatabases WHERE name=")
            + TFSDM::SqlQuoted(name));
        qSec.open();
        // Exactly one row in sysdatabases means the name exists.
        return qSec.recordCount() == 1;
    }
    void createDatabase(TFSDM &sdm, const QString &name) const override
    {
        if (!sdm.ADOdb->isOpen())
            sdm.ADOdb->open();
        // Each creation statement runs on ADOdb, which is opened on demand.
        for (const QString &sql : TFSDM::CreateDatabaseSql(name))
            sdm.ADOdb->execute(sql);
    }
    void registerCompany(TFSDM &sdm, const QVariantList &values) const override
    {
        // The server form of the statement runs on DB; the SQLite side uses DBSetup and the other
        // form.
        sdm.DB->execute(TFSDM::RegisterCompanySql(true), values);
    }
    bool makesMenuAndConnectionTables() const override { return true; }

    bool openNewSetupDatabase(TFSDM &sdm) const override
    {
        try {
            // If the set-up creation batch fails, a bare database is created only when none exists
            // yet, and a failure there is shown rather than thrown.
            for (const QString &sql : TFSDM::SetupDatabaseCreateSql())
                sdm.DB->execute(sql);
        } catch (const std::exception &) {
            if (!sdm.SetupDatabaseExists()) {
                try {
                    sdm.DB->execute(QStringLiteral("CREATE DATABASE DARVOSETUP"));
                } catch (const std::exception &e) {
                    sdm.ShowMsg(QStringLiteral("Can not create DARVOSETUP Database. ")
                            + TFSDM::FailureInWords(e),
                        e);
                }
            }
        }
        sdm.DBSetup->open();
        try {
            sdm.DBSetup->execute(TFSDM::SetupCounterTableSql());
        } catch (const std::exception &e) {
            sdm.ShowMsg(TFSDM::FailureInWords(e), e); // usually: the table is there already
        }
        // Always true here; the SQLite side returns false outside server mode.
        return true;
    }
    void ensureSetupCounterProcedure(TFSDM &sdm) const override
    {
        sdm.EnsureCounterProcedure(sdm.DBSetup);
    }
    bool languageTablesFound(TFSDM &sdm) const override
    {
        // object_id gives NULL for a missing object and ISNULL turns it into 0, so any non-zero id
        // means LANGCODE exists in DARVOSETUP.
        return sdm.DB
                   ->scalar(
                       QStringLiteral("SELECT ISNULL(object_id(N'DARVOSETUP.DBO.LANGCODE'),0) "))
                   .toLongLong()
            != 0;
    }
    void insertWhenEmpty(db::Connection &c, const QString &, const QString &serverBatch,
        const QStringList &) const override
    {
        // The server batch runs as given; the table name and the SQLite inserts are ignored.
        c.execute(serverBatch);
    }

    int writeRow(db::Connection &c, const QString &serverBatch, const QString &,
        const QString &) const override
    {
        // Returns the batch's affected-row count.
        return c.execute(serverBatch);
    }
};

// SQLite runs no IF batch, procedure or function: the same steps with its catalogue.
class SqliteSchema final : public SchemaEngine
{
public:
    bool tableExists(db::Connection &c, const QString &table) const override
    {
        return c.tableExists(table);
    }
    QStringList createTableIfMissingSql(db::Connection &c, const QString &table, const QString &key,
        const QString &columns) const override
    {
        // A missing table is created whole; for an existing one, only the unique index statement
        // is returned.
        if (!c.tableExists(table))
            return TFSDM::SqliteCreateTableSql(table, key, columns);
        // SQLite cannot add a primary key later; a unique index keeps the key unique.
        return { QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ")
            + c.dialect().identifier(QStringLiteral("IX_") + table) + QStringLiteral(" ON ")
            + c.dialect().identifier(table) + QStringLiteral(" (") + c.dialect().identifier(key)
            + QLatin1Char(')') };
    }
    bool madeWithServerText(const TSchemaTable &) const override { return false; }
    void createDataSetTable(TFSDM &, db::Connection &c, const QString &table,
        const QList<db::FieldDef> &fields, const QString &) const override
    {
        // An existing table is left untouched, even if its columns differ from fields.
        if (c.tableExists(table))
            return;
        // The whole table at once, as declared; its text columns carry the Turkish collation, as
        // do the ones a repair adds later (their types name it).
        for (const QString &sql : c.dialect().createTableStatements(table, fields))
            c.execute(sql);
    }
    bool addColumnIfMissing(db::Connection &c, const QString &, const QString &table,
        const QString &column, const QString &sqliteType, const Run &run,
        bool report) const override
    {
        // Column names compare case-insensitively, and an existing column counts as success
        // without running anything.
        return c.fieldNames(table).contains(column, Qt::CaseInsensitive)
            || run(c.dialect().addColumnSql(table, column, sqliteType), report);
    }
    bool widenTextColumn(db::Connection &c, const QString &table, const QString &field, int size,
        const Run &, bool) const override;

    // Views are the only versioned kind kept on SQLite.
    bool keepsObject(TFSDM::VersionedKind kind) const override { return kind == TFSDM::vkView; }
    QString versionComment(const QString &comment) const override
    {
        // Qt reads ":name" as a parameter even inside a comment; SQLite gets "No: 3", "10: 30".
        return QString(comment).replace(
            QRegularExpression(QStringLiteral(":(?=\\w)")), QStringLiteral(": "));
    }
    bool createVersionedObject(db::Connection &c, TFSDM::VersionedKind kind, const QString &name,
        const QString &text, bool, const Run &run, bool report) const override
    {
        // Any earlier view of that name is dropped without reporting, so re-creating replaces it;
        // dropFirst is not consulted here.
        run(QStringLiteral("DROP VIEW IF EXISTS ") + c.dialect().identifier(name), false);
        // Success needs both a run create and a view found in sqlite_master by case-insensitive
        // name, so a statement that ran but made no view gives false.
        return run(TFSDM::CreateVersionedObjectSql(kind, name, text), report)
            && c.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='view' "
                                       "AND name=? COLLATE NOCASE"),
                    { name })
                   .toInt()
            > 0;
    }

    void ensureCounterTable(db::Connection &c) const override
    {
        // SAYACLAR holds one next number per table name; the primary key keeps one row per name.
        if (!c.tableExists(QStringLiteral("SAYACLAR")))
            c.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS SAYACLAR (TABLENAME NVARCHAR(50) "
                                     "COLLATE TURKISH_CI NOT NULL PRIMARY KEY, SIRANO INT NULL)"));
    }
    qint64 nextTableKey(
        db::Connection &c, const QString &table, const QString &field) const override
    {
        ensureCounterTable(c);
        // The seed reads MAX only from a table and column that both exist; otherwise numbering
        // starts at 1.
        const bool fieldThere = !table.isEmpty() && !field.isEmpty() && c.tableExists(table)
            && c.fieldNames(table).contains(field, Qt::CaseInsensitive);
        return drawSchemaCounter(c, table, [&]() -> qint64 {
            if (!fieldThere)
                return 1;
            // A table whose largest key is 41 seeds 42, and drawSchemaCounter then stores 43 for
            // the next draw.
            return c.scalar(QStringLiteral("SELECT MAX(%1) FROM %2")
                                .arg(c.dialect().identifier(field), c.dialect().identifier(table)))
                       .toLongLong()
                + 1;
        });
    }
    bool databaseExists(TFSDM &sdm, const QString &name) const override
    {
        // Only the file path derived from the connection string is checked; no connection is
        // opened.
        db::Connection probe;
        probe.setBaseFolder(TFSDM::ProgramFolderPath());
        probe.setConnectionString(sdm.BuildConnectionString(name));
        return QFileInfo(probe.databaseFile()).isFile();
    }
    void createDatabase(TFSDM &sdm, const QString &name) const override
    {
        // A new file in the server folder.
        db::Connection file;
        file.setBaseFolder(TFSDM::ProgramFolderPath());
        // Opening with create-if-missing makes the file, which is closed again at once.
        file.setCreateIfMissing(true);
        file.setConnectionString(sdm.BuildConnectionString(name));
        file.open();
        file.close();
    }
    void registerCompany(TFSDM &sdm, const QVariantList &values) const override
    {
        if (!sdm.DBSetup->isOpen())
            sdm.DBSetup->open();
        sdm.DBSetup->execute(TFSDM::RegisterCompanySql(false), values);
    }
    bool makesMenuAndConnectionTables() const override { return false; }

    bool openNewSetupDatabase(TFSDM &sdm) const override
    {
        // Outside SqlServerMode nothing is opened and false is returned.
        if (!SqlServerMode)
            return false;
        // The set-up database is a file of its own beside the company database.
        sdm.DBSetup->close();
        // Create-if-missing is on only for this open and is reset after both success and failure,
        // so later opens of DBSetup never create a file.
        sdm.DBSetup->setCreateIfMissing(true);
        try {
            sdm.DBSetup->open();
        } catch (...) {
            sdm.DBSetup->setCreateIfMissing(false);
            throw;
        }
        sdm.DBSetup->setCreateIfMissing(false);
        return true;
    }
    // The counters are drawn in C++ (drawSchemaCounter).
    void ensureSetupCounterProcedure(TFSDM &) const override { }
    bool languageTablesFound(TFSDM &sdm) const override
    {
        return sdm.DBSetup->tableExists(QStringLiteral("LANGCODE"));
    }
    void insertWhenEmpty(db::Connection &c, const QString &table, const QString &,
        const QStringList &inserts) const override
    {
        // Emptiness is decided once, so all the rows go in together.
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt() != 0)
            return;
        // All the inserts commit together or none do.
        inOneTransaction(c, [&] {
            for (const QString &sql : inserts)
                c.execute(sql);
            return 0;
        });
    }

    int writeRow(db::Connection &c, const QString &, const QString &sqliteInsert,
        const QString &sqliteUpdate) const override
    {
        // With no update, the insert runs alone; otherwise an insert that affects 0 rows is
        // followed by the update in the same transaction, and whichever count was written is
        // returned.
        if (sqliteUpdate.isEmpty())
            return c.execute(sqliteInsert);
        return inOneTransaction(c, [&] {
            const int rows = c.execute(sqliteInsert);
            return rows != 0 ? rows : c.execute(sqliteUpdate);
        });
    }
};

const QRegularExpression::PatternOption ci = QRegularExpression::CaseInsensitiveOption;

// SQLite holds no text to its declared length, but the declaration is what the station reads a
// column's size from, so it is widened as on the server. Only the column's declared type changes
// in the table's stored text; the rows on disk stay as they are, as SQLite allows for such
// declaration changes. True when the column is as wide now (or declares no size).
bool SqliteSchema::widenTextColumn(db::Connection &c, const QString &table, const QString &field,
    int size, const Run &, bool) const
{
    if (c.inTransaction())
        return false; // tried again at the next start
    // Reads the table's stored CREATE text; an unknown table gives empty text and false.
    const QString sql = c.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' "
                                                "AND name=? COLLATE NOCASE"),
                             { table })
                            .toString();
    if (sql.isEmpty())
        return false;
    const QString name = QRegularExpression::escape(field);
    // Matches the column after '(' or ',' as a bare, [bracketed] or "quoted" name followed by
    // VARCHAR or NVARCHAR(n), case-insensitively; group 2 is the size. In "(ID INT, NAME
    // NVARCHAR(50))" with field NAME, group 2 is 50.
    const QRegularExpression column(
        QStringLiteral("([(,]\\s*(?:\\[%1\\]|\"%1\"|%1)\\s+N?VARCHAR\\s*\\(\\s*)(\\d+)(\\s*\\))")
            .arg(name),
        ci);
    QRegularExpressionMatchIterator it = column.globalMatch(sql);
    if (!it.hasNext())
        return true; // no declared size to widen
    const QRegularExpressionMatch m = it.next();
    // A second match makes the edit ambiguous, so nothing is changed.
    if (it.hasNext())
        return false;
    // Never narrows: a declared 100 asked for 50 returns true with no edit.
    if (m.captured(2).toInt() >= size)
        return true;
    // Only the digits are replaced, so NVARCHAR(50) with size 80 becomes NVARCHAR(80) and the rest
    // of the text stays as it was.
    const QString widened
        = sql.left(m.capturedEnd(1)) + QString::number(size) + sql.mid(m.capturedStart(3));
    c.beginTrans();
    // Schema edits stay allowed only while the guard lives; its destructor turns them off on every
    // exit, including a throw.
    c.allowSchemaEdits(true);
    struct Defensive
    {
        db::Connection &c;
        ~Defensive() { c.allowSchemaEdits(false); }
    } defensive { c };
    try {
        // The version is read before the edit so it can be raised by exactly one.
        const int version = c.scalar(QStringLiteral("PRAGMA schema_version")).toInt();
        c.execute(QStringLiteral("PRAGMA writable_schema=ON"));
        c.execute(QStringLiteral("UPDATE sqlite_master SET sql=? WHERE type='table' AND name=? "
                                 "COLLATE NOCASE"),
            { widened, table });
        // A new schema version makes every connection read the table's text again.
        c.execute(QStringLiteral("PRAGMA schema_version=%1").arg(version + 1));
        c.execute(QStringLiteral("PRAGMA writable_schema=OFF"));
        c.commitTrans();
    } catch (...) {
        try {
            // writable_schema is turned off before the rollback, and a failure there is swallowed
            // so the original exception is rethrown.
            c.execute(QStringLiteral("PRAGMA writable_schema=OFF"));
        } catch (...) {
        }
        if (c.inTransaction())
            c.rollbackTrans();
        throw;
    }
    return true;
}

} // namespace

const SchemaEngine &schemaEngine(const db::Dialect &dialect)
{
    // Built once on first use and shared by every caller.
    static const ServerSchema server;
    static const SqliteSchema sqlite;
    // The one choice: whether the engine runs the modules' fixed T-SQL batches as written.
    return dialect.runsServerBatches() ? static_cast<const SchemaEngine &>(server) : sqlite;
}

const SchemaEngine &schemaEngine(const db::Connection &connection)
{
    return schemaEngine(connection.dialect());
}

const SchemaEngine &configuredSchemaEngine(const TFSDM &sdm)
{
    // The choice follows the configured engine, not any open connection.
    return schemaEngine(db::dialectFor(sdm.ConfiguredEngine()));
}

qint64 drawSchemaCounter(
    db::Connection &c, const QString &name, const std::function<qint64()> &seed)
{
    // The draw and any seeding happen in one transaction: a stored counter is returned as drawn;
    // otherwise seed gives the value, the row is replaced with value + 1, and value is returned. A
    // seed of 1 returns 1 and stores 2.
    return inOneTransaction(c, [&] {
        const QVariant drawn = c.scalar(TFSDM::NextCounterValueSql(c.dialect()), { name });
        if (drawn.isValid() && !drawn.isNull())
            return drawn.toLongLong();
        const qint64 value = seed();
        // Deleting first keeps one row per name even when a row exists whose SIRANO is NULL.
        c.execute(QStringLiteral("DELETE FROM SAYACLAR WHERE [TABLENAME]=?"), { name });
        c.execute(QStringLiteral("INSERT INTO SAYACLAR ([TABLENAME],SIRANO) VALUES(?,?)"),
            { name, value + 1 });
        return value;
    });
}
