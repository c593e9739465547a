// Schema maintenance: create-when-missing tables and columns, versioned views, functions and
// procedures, the SAYACLAR counters and new company databases.

#include "core/SDM.h"

#include "core/SchemaEngine.h"

#include "data/DDSet.h"
#include "data/DMOnTablo.h"
#include "data/DMSchema.h"
#include "data/DMSetupTablo.h"
#include "data/DMStdTablo.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/sys/Clock.h"
#include "platform/sys/FormatSettings.h"
#include "platform/ui/SilentAbort.h"

#include <QFileInfo>
#include <QRegularExpression>

// Optional hook. When it is set, DMDatabaseYarat asks for the company name through it; when it is
// empty, AskText is used.
std::function<QString(const QString &)> TFSDM::AskCompanyName;

namespace {

// The module's fixed texts are T-SQL; a SQLite connection translates them.
QString bracketed(const QString &name)
{
    // Quotes a name as an identifier of db::writtenDialect, the dialect in which the fixed texts
    // below are written.
    return db::writtenDialect().identifier(name);
}

// The name of an object of dbo as OBJECT_ID reads it.
QString dboObjectLiteral(const QString &name)
{
    // Builds a Unicode string literal of "[dbo]." followed by the quoted name, for use inside
    // object_id(...).
    return db::Dialect::unicodeLiteral(QStringLiteral("[dbo].") + bracketed(name));
}

db::Connection *orDefault(db::Connection *connection, TVorlaneDB *fallback)
{
    // A null connection stands for the module's main DB.
    return connection ? connection : fallback;
}

void ensureOpen(db::Connection *connection)
{
    // Opens only a closed connection, so every service can call this before its first statement.
    if (!connection->isOpen())
        connection->open();
}

QList<TDDSetFieldDef> declaredFields(const TDDSet &set)
{
    // When the dataset declares no field defs, the list is built from its fields of kind fkData
    // alone; fields of other kinds never become columns.
    QList<TDDSetFieldDef> defs = set.FieldDefs();
    if (defs.isEmpty())
        for (db::Field *f : set.fields())
            if (f->fieldKind() == db::fkData)
                defs.append({ f->fieldName(), f->dataType(), f->size() });
    return defs;
}

QString dateTimeText(const QDateTime &moment)
{
    const auto &fs = sys::FormatSettings::current();
    // The text follows the station's current short date and long time formats, so two stations can
    // stamp the same moment differently.
    return moment.toString(fs.shortDateFormat + QLatin1Char(' ') + fs.longTimeFormat);
}

} // namespace

// ---- SQL texts ----

QString TFSDM::TableExistsSql(const QString &table)
{
    // Returns a row only when a user table with this name exists under dbo.
    return QStringLiteral("select * from sysobjects where id = object_id(")
        + dboObjectLiteral(table) + QStringLiteral(") and OBJECTPROPERTY(id, N'IsUserTable') = 1");
}

// Gives two statements. The first creates the table when it is missing. The second adds a
// clustered primary key PK_<table> and a unique index IX_<table> on the key, but only when no
// index named PK_<table> exists. The columns text must close the "( " opened here; KeyColumnText
// and MenuTableColumns do that. For example, table STOK with key STOKID gets PK_STOK and IX_STOK
// on [STOKID].
QStringList TFSDM::CreateTableIfMissingSql(
    const QString &table, const QString &key, const QString &columns)
{
    const QString t = bracketed(table);
    const QString k = bracketed(key);
    return {
        QStringLiteral("if not exists (select * from sysobjects where id = object_id(")
            + dboObjectLiteral(table) + QStringLiteral(") ")
            + QStringLiteral("and OBJECTPROPERTY(id, N'IsUserTable') = 1)")
            + QStringLiteral(" CREATE TABLE [dbo].") + t + QStringLiteral(" ( ") + columns,
        QStringLiteral("IF  NOT EXISTS (SELECT * FROM sys.indexes WHERE object_id = OBJECT_ID(")
            + db::Dialect::unicodeLiteral(table) + QStringLiteral(") AND name = ")
            + db::Dialect::unicodeLiteral(QStringLiteral("PK_") + table) + QStringLiteral(")  ")
            + QStringLiteral(" ALTER TABLE [dbo].") + t
            + QStringLiteral(" WITH NOCHECK ADD CONSTRAINT ")
            + bracketed(QStringLiteral("PK_") + table) + QStringLiteral(" PRIMARY KEY  CLUSTERED ")
            + QStringLiteral("\t( ") + k + QStringLiteral(" )  ON [PRIMARY] ,\tCONSTRAINT ")
            + bracketed(QStringLiteral("IX_") + table)
            + QStringLiteral(" UNIQUE  NONCLUSTERED \t(\t\t") + k
            + QStringLiteral(" \t)  ON [PRIMARY] "),
    };
}

// Passes the same table, key and column texts to db::sqliteCreateTableSql.
QStringList TFSDM::SqliteCreateTableSql(
    const QString &table, const QString &key, const QString &columns)
{
    return db::sqliteCreateTableSql(table, key, columns);
}

QString TFSDM::AddFieldIfMissingSql(const QString &table, const QString &field, const QString &type)
{
    // The column is looked up by column name and table name only, with no schema filter. The type
    // text goes into the ALTER TABLE as it is, so it must already be valid T-SQL, for example
    // "NVARCHAR(50) NULL".
    return QStringLiteral("IF NOT EXISTS (SELECT * FROM syscolumns INNER JOIN sysobjects ON "
                          "sysobjects.id = SYSCOLUMNS.id  WHERE SYSCOLUMNS.NAME = ")
        + SqlQuoted(field) + QStringLiteral(" AND sysobjects.name = ") + SqlQuoted(table)
        + QStringLiteral(") ") + QStringLiteral(" ALTER TABLE ") + bracketed(table)
        + QStringLiteral(" ADD ") + bracketed(field) + QLatin1Char(' ') + type;
}

// Example: with size 100 the check is BETWEEN 1 AND 99. A 50-character column becomes
// NVARCHAR(100) NULL. A column of 100 or 200 characters, or one reported as -1, does not match and
// is left unchanged.
QString TFSDM::WidenTextColumnSql(const QString &table, const QString &field, int size)
{
    // A column already as wide, or of unlimited size (-1), is left alone. The column stays
    // nullable: the first user has no password yet.
    return QStringLiteral("IF EXISTS (SELECT * FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = ")
        + SqlQuoted(table) + QStringLiteral(" AND COLUMN_NAME = ") + SqlQuoted(field)
        + QStringLiteral(" AND CHARACTER_MAXIMUM_LENGTH BETWEEN 1 AND %1) ").arg(size - 1)
        + QStringLiteral(" ALTER TABLE ") + bracketed(table) + QStringLiteral(" ALTER COLUMN ")
        + bracketed(field) + QStringLiteral(" NVARCHAR(%1) NULL").arg(size);
}

// Config key that records one widening, so each table, field and size is widened once; table A,
// field B and size 64 give "A B 64 Genisletildi".
QString TFSDM::WidenTextColumnKey(const QString &table, const QString &field, int size)
{
    return table + QLatin1Char(' ') + field + QLatin1Char(' ') + QString::number(size)
        + QStringLiteral(" Genisletildi");
}

// Config key of a versioned object. A new version string gives a new key, so the object is built
// again when its version changes.
QString TFSDM::VersionedObjectKey(const QString &name, const QString &version)
{
    return name + QLatin1Char(' ') + version + QStringLiteral(" Olusturuldu");
}

QString TFSDM::VersionComment(
    VersionedKind kind, const QString &version, const QString &user, const QDateTime &moment)
{
    // A user code must not be able to close the comment and add SQL of its own.
    QString who = user;
    who.replace(QLatin1String("*/"), QLatin1String("* /"));
    // The comment is appended to the object's body, so the stored definition carries the version,
    // the user and the time it was made. Procedures get one space before "Created by" and the
    // other kinds get two.
    return QStringLiteral("\r\n\r\n/* Ver No:") + version
        + (kind == vkProcedure ? QStringLiteral(" Created by ") : QStringLiteral("  Created by "))
        + who + QStringLiteral(" at ") + dateTimeText(moment) + QStringLiteral(" */");
}

// The view drop runs only when sys.views lists the view, and the function drop only when exactly
// one SYSOBJECTS row has that name. View and function names go in exactly as the caller gives
// them; only the procedure name is quoted, under dbo.
QString TFSDM::DropVersionedObjectSql(VersionedKind kind, const QString &name)
{
    switch (kind) {
    case vkView:
        return QStringLiteral("IF  EXISTS (SELECT * FROM sys.views WHERE object_id = OBJECT_ID(")
            + db::Dialect::unicodeLiteral(name) + QStringLiteral(")) ") + QLatin1Char('\r')
            + QStringLiteral(" DROP VIEW ") + name;
    case vkFunction:
        return QStringLiteral(" IF (SELECT COUNT(*) FROM SYSOBJECTS WHERE name=") + SqlQuoted(name)
            + QStringLiteral(")=1 ") + QLatin1Char('\r') + QStringLiteral(" DROP FUNCTION ") + name;
    case vkProcedure:
        return QStringLiteral(" DROP PROCEDURE [dbo].") + bracketed(name);
    }
    // Reached only for a value outside the three kinds; the empty text means there is nothing to
    // run.
    return {};
}

// A view's body is the query that follows AS. A function's or procedure's body begins with its own
// parameter list and AS, the way CounterProcedureBody does.
QString TFSDM::CreateVersionedObjectSql(
    VersionedKind kind, const QString &name, const QString &body)
{
    switch (kind) {
    case vkView:
        return QStringLiteral(" CREATE VIEW ") + name + QStringLiteral(" AS ")
            + QStringLiteral("\r\n") + body;
    case vkFunction:
        return QStringLiteral(" CREATE FUNCTION ") + name + QLatin1Char(' ')
            + QStringLiteral("\r\n") + body;
    case vkProcedure:
        return QStringLiteral(" CREATE  PROCEDURE [dbo].") + bracketed(name) + QStringLiteral("  ")
            + QStringLiteral("\r\n") + body;
    }
    return {};
}

// Gives the key column's definition together with the ") ON [PRIMARY]" that closes the CREATE
// TABLE, so it must be the last text in the column list. For example, ("ID", ftInteger) gives "ID
// INT NOT NULL ) ON [PRIMARY] ". Size is used only for the string types. Any other type gives
// empty text, and CreateTableFromDataSet then creates no table.
QString TFSDM::KeyColumnText(const QString &field, int type, int size)
{
    switch (db::FieldType(type)) {
    case db::ftGuid:
        return field
            + QStringLiteral(" [uniqueidentifier] NOT NULL DEFAULT (newid())) ON [PRIMARY] ");
    case db::ftInteger:
        return field + QStringLiteral(" INT NOT NULL ) ON [PRIMARY] ");
    case db::ftSmallint:
        return field + QStringLiteral(" SMALLINT NOT NULL ) ON [PRIMARY] ");
    case db::ftAutoInc:
        return field + QStringLiteral(" INT IDENTITY(1,1) NOT NULL ) ON [PRIMARY] ");
    case db::ftDateTime:
    case db::ftDate:
        return field + QStringLiteral(" DATETIME NOT NULL ) ON [PRIMARY] ");
    case db::ftString:
    case db::ftWideString:
        return field + QStringLiteral(" NVARCHAR(") + QString::number(size)
            + QStringLiteral(") NOT NULL ) ON [PRIMARY] ");
    default:
        return {};
    }
}

// SPREADID2 returns in @NEWID the number handed out for @TNAME. When SAYACLAR has no row for it
// and no field name is given, or the table does not exist, it hands out 1 and stores 2. Otherwise
// it hands out MAX(field)+1 and stores the number after that; a largest key of 41 gives 42 and
// stores 43. QUOTENAME keeps both names as identifiers inside the dynamic SQL, and XACT_ABORT
// rolls the whole transaction back on any error.
QString TFSDM::CounterProcedureBody()
{
    // The increment and the read are one UPDATE; HOLDLOCK keeps a missing row's key locked until
    // the seeded row is in, so a second station waits instead of seeding the same number.
    return QStringLiteral(
        "(@TNAME nvarchar(255), @FIELDNAME NVARCHAR(50) = '', @NEWID int OUTPUT)\r\n"
        "AS\r\n"
        "BEGIN\r\n"
        "  SET NOCOUNT ON\r\n"
        "  SET XACT_ABORT ON\r\n"
        "  SET @NEWID = NULL\r\n"
        "  BEGIN TRANSACTION\r\n"
        "  UPDATE SAYACLAR WITH (UPDLOCK, HOLDLOCK) SET @NEWID = SIRANO, SIRANO = SIRANO + 1\r\n"
        "    WHERE TABLENAME = @TNAME\r\n"
        "  IF @NEWID IS NULL\r\n"
        "  BEGIN\r\n"
        "    IF ISNULL(@FIELDNAME, '') = '' OR OBJECT_ID(@TNAME) IS NULL\r\n"
        "    BEGIN\r\n"
        "      SET @NEWID = 1\r\n"
        "      DELETE FROM SAYACLAR WHERE TABLENAME = @TNAME\r\n"
        "      INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES (@TNAME, 2)\r\n"
        "    END\r\n"
        "    ELSE\r\n"
        "    BEGIN\r\n"
        "      DECLARE @SQL nvarchar(4000)\r\n"
        "      DECLARE @OUTVALUE int\r\n"
        "      SET @SQL = N'SELECT @OUTVALUE_OUT = ISNULL(MAX(' + QUOTENAME(@FIELDNAME) + N'), 0) "
        "FROM ' + QUOTENAME(@TNAME)\r\n"
        "      EXEC sp_executesql @SQL, N'@OUTVALUE_OUT int OUTPUT', @OUTVALUE_OUT = @OUTVALUE "
        "OUTPUT\r\n"
        "      SET @NEWID = @OUTVALUE + 1\r\n"
        "      SET @SQL = N'DELETE FROM SAYACLAR WHERE TABLENAME = @T '\r\n"
        "        + N'INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES (@T, @N + 1)'\r\n"
        "      EXEC sp_executesql @SQL, N'@T nvarchar(255), @N int', @T = @TNAME, @N = @NEWID\r\n"
        "    END\r\n"
        "  END\r\n"
        "  COMMIT TRANSACTION\r\n"
        "END");
}

// The single parameter is the counter's name. A row whose SIRANO is NULL does not match, so such a
// counter gives no number.
QString TFSDM::NextCounterValueSql(const db::Dialect &dialect)
{
    // One statement reads the number and moves the counter past it.
    return dialect.incrementReturningOldSql(QStringLiteral("SAYACLAR"), QStringLiteral("SIRANO"),
            QStringLiteral("[TABLENAME] = ? AND SIRANO IS NOT NULL"));
}

// A complete column list, including the closing ") ON [PRIMARY]", passed as the columns of
// CreateTableIfMissing with MENUID as the key.
QString TFSDM::MenuTableColumns()
{
    return QStringLiteral(
        "[MENUID] [int] IDENTITY (1, 1) NOT NULL ,[FORMADI] [nvarchar] (50)  NULL ,      "
        "[CAPTION] [nvarchar] (200)  NULL ,       [USTMENU]  [int] NULL ,       [TUR]  "
        "[nvarchar] (15)  NULL ,         [KOMUT]  [nvarchar] (200)  NULL         ) ON [PRIMARY]");
}

// Same form as MenuTableColumns, with TDCONNSTRID as the key of TDCONNSTR.
QString TFSDM::ConnectionTableColumns()
{
    return QStringLiteral(
        "[TDCONNSTRID] [int] IDENTITY (1, 1) NOT NULL ,[DEFAULTSTR] [nvarchar] (250)  NULL ,      "
        "[CONNSTR] [nvarchar] (250)  NULL ,       [ADI] [nvarchar] (50)  NULL ,       [DBNAME] "
        "[nvarchar] (50)  NULL         ) ON [PRIMARY]");
}

// Run in order: create the database with the case-insensitive Turkish_CI_AS collation, then switch
// it to the simple recovery model.
QStringList TFSDM::CreateDatabaseSql(const QString &name)
{
    const QString n = bracketed(name);
    return { QStringLiteral("CREATE DATABASE ") + n + QStringLiteral(" COLLATE Turkish_CI_AS "),
        QStringLiteral("ALTER  DATABASE ") + n + QStringLiteral("  SET RECOVERY SIMPLE   ") };
}

// On SQL Server the row goes into DARVOSETUP's SIRKETLER, and only when that database exists;
// otherwise the statement inserts nothing. Elsewhere it targets SIRKETLER on the current
// connection. The four parameters, in order, are company name, connection text, version and
// module, matching the values built in DMDatabaseYarat.
QString TFSDM::RegisterCompanySql(bool sqlServer)
{
    if (sqlServer)
        return QStringLiteral("IF (SELECT COUNT(*) FROM master.dbo.SYSDATABASES WHERE "
                              "name='DARVOSETUP')=1 ")
            + QLatin1Char('\r')
            + QStringLiteral(" INSERT INTO DARVOSETUP.DBO.SIRKETLER (SIRKETADI,SIRKETCS,ORKVERSION,"
                             "MODUL) VALUES (?,?,?,?)");
    return QStringLiteral(
        "INSERT INTO SIRKETLER (SIRKETADI,SIRKETCS,ORKVERSION,MODUL) VALUES (?,?,?,?)");
}

// Example: "Server=x;Password='a;b';Persist Security Info=True" splits into three parts and comes
// back as "Server=x;Persist Security Info=False". The ';' inside the quoted password does not
// split it.
QString TFSDM::ConnectionTextWithoutPassword(const QString &text)
{
    // Split at the ';' outside quoted values ("..." or '...' right after the '=').
    QStringList parts;
    QString current;
    // Null while outside a quoted value; otherwise it holds the quote character that will end the
    // value.
    QChar quote;
    // Set at the first non-space character after '=', so a quote counts as opening a value only in
    // that position.
    bool valueStarted = false;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char(';')) {
            parts << current;
            current.clear();
            valueStarted = false;
            continue;
        } else if (current.contains(QLatin1Char('=')) && !valueStarted && !c.isSpace()) {
            valueStarted = true;
            if (c == QLatin1Char('"') || c == QLatin1Char('\''))
                quote = c;
        }
        current += c;
    }
    // The last part has no ';' after it, so it is added here.
    if (!current.isEmpty())
        parts << current;

    QStringList kept;
    for (const QString &part : std::as_const(parts)) {
        // The key is the text before the first '='. It is compared without case and without the
        // spaces around it.
        const QString key = part.section(QLatin1Char('='), 0, 0).trimmed();
        if (key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0
            || key.compare(QLatin1String("Pwd"), Qt::CaseInsensitive) == 0)
            continue;
        if (key.compare(QLatin1String("Persist Security Info"), Qt::CaseInsensitive) == 0) {
            kept << QStringLiteral("Persist Security Info=False");
            continue;
        }
        // Drops the empty parts left by ";;" or by a trailing ';'.
        if (!part.trimmed().isEmpty())
            kept << part;
    }
    return kept.join(QLatin1Char(';'));
}

// Example: "Firma_2" passes, while "Firma 2", an empty name, or one containing 'Ş' (outside A-Z)
// fails.
bool TFSDM::IsValidDatabaseName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return re.match(name).hasMatch();
}

// ---- services ----

bool TFSDM::SchemaErrorsReported()
{
    // A per-computer setting; only the value "1" turns on reporting of schema errors.
    return ReadComputerConfig(QStringLiteral("Database Islemleri"),
               QStringLiteral("Teknik Hata Mesajlarini Uyar"), QStringLiteral("0"))
        == QLatin1String("1");
}

// SilentAbort passes straight through so an abort still ends the caller. Any other std::exception
// is either reported with its SQL or only traced to the SQL monitor, and the result is false.
// Exceptions not derived from std::exception propagate.
bool TFSDM::RunSchemaStatement(const QString &sql, db::Connection *connection, bool report)
{
    db::Connection *c = orDefault(connection, DB);
    try {
        ensureOpen(c);
        c->execute(sql);
        return true;
    } catch (const ui::SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        if (report)
            HandleError(FailureInWords(e), e, sql);
        else
            SqlMonitorTrace(ErrorText(e) + QLatin1Char(' ') + sql, true);
        return false;
    }
}

bool TFSDM::TableExists(const QString &table, db::Connection *connection)
{
    // Each kind of connection answers through its own schema engine.
    db::Connection *c = orDefault(connection, DB);
    ensureOpen(c);
    return schemaEngine(*c).tableExists(*c, table);
}

void TFSDM::CreateTableIfMissing(
    const QString &table, const QString &key, const QString &columns, db::Connection *connection)
{
    db::Connection *c = orDefault(connection, DB);
    // Every step ignores its error: a table that cannot be made shows up where it is used.
    QStringList statements;
    try {
        ensureOpen(c);
        // If opening or building the statements fails, only a trace is written and nothing is run.
        statements = schemaEngine(*c).createTableIfMissingSql(*c, table, key, columns);
    } catch (const ui::SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        SqlMonitorTrace(ErrorText(e), true);
        return;
    }
    // Each statement runs without reporting, so a failed first statement does not stop the key
    // statement.
    for (const QString &sql : std::as_const(statements))
        RunSchemaStatement(sql, c, false);
}

// When server text is used, the first field is taken as the key, so table.fields must not be
// empty. One index statement per indexed column is appended after the table's own statements.
QStringList TFSDM::SchemaTableSql(const TSchemaTable &table, const db::Dialect &dialect)
{
    // The server's table keeps the fixed T-SQL text it has always been made with.
    QStringList statements = schemaEngine(dialect).madeWithServerText(table)
        ? CreateTableIfMissingSql(table.name, table.fields.first().name, table.serverColumns)
        : dialect.createTableStatements(table.name, table.fields);
    for (const QString &column : table.indexed)
        statements << dialect.createIndexSql(table.name, column);
    return statements;
}

void TFSDM::CreateSchemaTable(const TSchemaTable &table, db::Connection *connection)
{
    db::Connection *c = orDefault(connection, DB);
    // An existing table gets no statements at all, not even its indexes.
    if (TableExists(table.name, c))
        return;
    const QStringList statements = SchemaTableSql(table, c->dialect());
    // CreateTableIfMissing's steps ignore their errors; the indexes and SQLite's own statements
    // report theirs.
    qsizetype done = 0;
    if (schemaEngine(*c).madeWithServerText(table)) {
        CreateTableIfMissing(table.name, table.fields.first().name, table.serverColumns, c);
        // Skips the leading table statements that CreateTableIfMissing has already run; two table
        // statements and three indexes give done = 2, so the loop runs only the three indexes.
        // This depends on SchemaTableSql placing the indexes last.
        done = statements.size() - table.indexed.size();
    }
    // execute throws on failure, so the error reaches the caller.
    for (qsizetype i = done; i < statements.size(); ++i)
        c->execute(statements.at(i));
}

// Works only in SQL Server mode. Any value of the config flag other than "0" counts as already
// added, and the database is not touched.
bool TFSDM::AddFieldIfMissing(const QString &table, const QString &field, const QString &type)
{
    if (!SqlServerMode)
        return false;
    const QString section = QStringLiteral("Guncelleme YeniAlanlar");
    const QString key = table + QLatin1Char(' ') + field + QStringLiteral(" Eklendi");
    if (ReadConfig(section, key, QStringLiteral("0")) != QLatin1String("0"))
        return true;
    const bool report = SchemaErrorsReported();
    bool done = false;
    // The open happens outside the try, so a failure to open reaches the caller.
    ensureOpen(DB);
    try {
        // The engine receives both the T-SQL text and a SQLite column definition, together with a
        // runner that executes and reports through RunSchemaStatement on DB.
        done = schemaEngine(*DB).addColumnIfMissing(
            *DB, AddFieldIfMissingSql(table, field, type), table, field,
            db::sqliteColumnDefinition(type),
            [this](const QString &sql, bool r) { return RunSchemaStatement(sql, DB, r); }, report);
    } catch (const db::Error &e) {
        SqlMonitorTrace(e.text(), true);
        return false; // no such table: nothing can be added yet
    }
    // Flagged only when the column is there, so a failed attempt is tried again next time.
    if (done)
        WriteConfig(section, key, QStringLiteral("1"));
    return done;
}

// Follows the same once-per-key pattern as AddFieldIfMissing. Any std::exception other than
// SilentAbort is traced, done stays false, and the widening is tried again on the next call.
bool TFSDM::WidenTextColumn(const QString &table, const QString &field, int size)
{
    if (!SqlServerMode)
        return false;
    const QString section = QStringLiteral("Guncelleme YeniAlanlar");
    const QString key = WidenTextColumnKey(table, field, size);
    if (ReadConfig(section, key, QStringLiteral("0")) != QLatin1String("0"))
        return true;
    ensureOpen(DB);
    bool done = false;
    try {
        done = schemaEngine(*DB).widenTextColumn(
            *DB, table, field, size,
            [this](const QString &sql, bool r) { return RunSchemaStatement(sql, DB, r); },
            SchemaErrorsReported());
    } catch (const ui::SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        SqlMonitorTrace(ErrorText(e), true);
    }
    if (done)
        WriteConfig(section, key, QStringLiteral("1"));
    return done;
}

// Declared fields are compared with the table's columns without case, and each missing one is
// added through the connection's dialect. A field whose type the dialect cannot name is reported
// and skipped.
void TFSDM::AddMissingFields(TDDSet *dataset)
{
    if (!dataset)
        return;
    db::Connection *c = orDefault(dataset->connection(), DB);
    if (!dataset->connection())
        dataset->setConnection(c);
    ensureOpen(c);
    const QString table = dataset->TableNameFind();
    const db::Dialect &dialect = c->dialect();
    const QStringList existing = c->fieldNames(table);

    const bool wasActive = dataset->active();
    for (const TDDSetFieldDef &f : declaredFields(*dataset)) {
        if (existing.contains(f.name, Qt::CaseInsensitive))
            continue;
        const QString type = dialect.columnType(f);
        if (type.isEmpty()) {
            ShowMsg(
                TranslateOrKeep(QStringLiteral("Bu Alan Tipi Bulunamadı; Field Name :")) + f.name);
            continue;
        }
        // The dataset is closed before a column is altered under it.
        if (wasActive)
            dataset->close();
        RunSchemaStatement(dialect.addColumnSql(table, f.name, type), c, true);
    }
    // The dataset is open on return even if it was closed on entry.
    if (!dataset->active())
        dataset->open();
}

bool TFSDM::CreateVersionedView(const QString &version, const QString &name, const QString &body,
    db::Connection *connection, bool reportErrors)
{
    // Views are always dropped before they are created again.
    return CreateVersionedObject(vkView, version, name, body, connection, true, reportErrors);
}

bool TFSDM::CreateVersionedFunction(const QString &version, const QString &name,
    const QString &body, db::Connection *connection, bool dropFirst, bool reportErrors)
{
    const bool current = CreateVersionedObject(
        vkFunction, version, name, body, connection, dropFirst, reportErrors);
    // Closes the wait form once more after the function is built; CreateVersionedObject's guard
    // has already closed it once.
    CloseWaitForm();
    return current;
}

bool TFSDM::CreateVersionedProcedure(const QString &version, const QString &name,
    const QString &body, db::Connection *connection, bool dropFirst, bool reportErrors)
{
    return CreateVersionedObject(
        vkProcedure, version, name, body, connection, dropFirst, reportErrors);
}

bool TFSDM::CreateVersionedObject(VersionedKind kind, const QString &version, const QString &name,
    const QString &body, db::Connection *connection, bool dropFirst, bool reportErrors)
{
    if (!SqlServerMode)
        return false;
    db::Connection *c = orDefault(connection, DB);
    const QString section = QStringLiteral("Guncelleme");
    const QString key = VersionedObjectKey(name, version);
    // A set flag means this version is already in place, so nothing is run.
    if (ReadConfig(section, key, QStringLiteral("0")) != QLatin1String("0"))
        return true;
    ensureOpen(c);
    const SchemaEngine &engine = schemaEngine(*c);
    // An object the engine does not keep has its work done in C++ with the same results, so it
    // is always current.
    if (!engine.keepsObject(kind))
        return true;

    // The engine may adapt the version comment before it is appended to the body.
    const QString text
        = body + engine.versionComment(VersionComment(kind, version, User, sys::Clock::now()));
    // Errors are reported when the caller asks for it or when the station's setting turns
    // reporting on.
    const bool report = reportErrors || SchemaErrorsReported();
    ShowWaitForm(name + QStringLiteral(" is being created..."));
    // Closes the wait form on every way out of the function, exceptions included.
    struct CloseWait
    {
        TFSDM *sdm;
        ~CloseWait() { sdm->CloseWaitForm(); }
    } closeWait { this };

    const bool created = engine.createVersionedObject(
        *c, kind, name, text, dropFirst,
        [this, c](const QString &sql, bool r) { return RunSchemaStatement(sql, c, r); }, report);
    // The flag is written only on success, so a failed build is tried again next time.
    if (created)
        WriteConfig(section, key, QStringLiteral("1"));
    return created;
}

void TFSDM::CreateTableFromDataSet(TDDSet *dataset)
{
    if (!dataset)
        return;
    try {
        // The dataset is closed and its command text cleared before its table name and declared
        // fields are read.
        dataset->close();
        dataset->setCommandText(QString());
        const QString table = dataset->TableNameFind();
        const QList<TDDSetFieldDef> fields = declaredFields(*dataset);
        // With no declared fields or no table name nothing is created, and the wait form is never
        // shown.
        if (fields.isEmpty() || table.isEmpty())
            return;
        ShowWaitForm(table + QStringLiteral(" is checked now..."));
        db::Connection *c = orDefault(dataset->connection(), DB);
        if (!dataset->connection())
            dataset->setConnection(c);
        ensureOpen(c);

        const TDDSetFieldDef &first = fields.first();
        const QString keyColumn = KeyColumnText(first.name, first.type, first.size);
        // An unsupported key type gives empty text: no table is created, but the counter and open
        // steps below still run.
        if (!keyColumn.isEmpty())
            schemaEngine(*c).createDataSetTable(*this, *c, table, fields, keyColumn);
        // For an integer key, the table's SAYACLAR row is dropped and then seeded again from the
        // key's current largest value.
        if (first.type == db::ftInteger) {
            RunSchemaStatement(
                QStringLiteral("DELETE FROM SAYACLAR WHERE [TABLENAME]=") + SqlQuoted(table), c,
                false);
            // The dataset is closed, so its declared first field names the key to seed from.
            NextTableKey(*c, table, first.name);
        }
        // The filter 1=0 lets the dataset open without fetching any rows.
        dataset->seteFilter(QStringLiteral("1=0"));
        dataset->OpenFix();
        dataset->close();
    } catch (const ui::SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        const QString text = ErrorText(e);
        // Errors whose text contains "expecting:" are dropped silently; all others are shown.
        if (!text.contains(QLatin1String("expecting:"), Qt::CaseInsensitive))
            ShowMsg(FailureInWords(e), e);
    }
}

void TFSDM::CreateTablesFromModuleObject(QObject &module, db::Connection *connection)
{
    // Closes the wait form that CreateTableFromDataSet leaves open, once every dataset is done or
    // an exception leaves.
    struct CloseWait
    {
        TFSDM *sdm;
        ~CloseWait() { sdm->CloseWaitForm(); }
    } closeWait { this };
    db::Connection *c = orDefault(connection, DB);
    // Only the module's direct child datasets are used; a dataset with no connection is given the
    // one passed here, or DB.
    for (TDDSet *set : module.findChildren<TDDSet *>(Qt::FindDirectChildrenOnly)) {
        if (!set->connection())
            set->setConnection(c);
        CreateTableFromDataSet(set);
        // Once SAYACLAR has been made, its counter procedure is ensured on that dataset's
        // connection.
        if (set->eTableName().toUpper() == QLatin1String("SAYACLAR"))
            EnsureCounterProcedure(set->connection());
    }
}

void TFSDM::EnsureCounterProcedure(db::Connection *connection)
{
    db::Connection *c = orDefault(connection, DB);
    // The connection's object name is part of the version, so each connection name has its own
    // config key; the procedure is dropped first and its errors are not forced to be reported.
    CreateVersionedProcedure(QStringLiteral("2 ") + c->objectName(), QStringLiteral("SPREADID2"),
        CounterProcedureBody(), c, true, false);
}

qint64 TFSDM::NextTableKey(db::Connection &connection, const QString &table, const QString &field)
{
    return schemaEngine(connection).nextTableKey(connection, table, field);
}

qint64 TFSDM::NextCounterValue(const QString &name, db::Connection *connection)
{
    db::Connection *c = orDefault(connection, DB);
    try {
        ensureOpen(c);
        schemaEngine(*c).ensureCounterTable(*c);
        // The counter table is ensured before each draw; the callback passed to drawSchemaCounter
        // returns 1.
        return drawSchemaCounter(*c, name, [] { return qint64(1); });
    } catch (const ui::SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        HandleError(QStringLiteral("Sıradaki Fis No Okunamıyor; Sayaclar Dosyasına Bakım "
                                   "Yaptırınız.(")
                + FailureInWords(e) + QLatin1Char(')'),
            e, {});
        // Recorded instead of shown: the caller still must not go on with a number.
        ui::abortSilently();
    }
}

void TFSDM::EnsureMenuAndConnectionTables()
{
    // Both tables are made only in SQL Server mode, each with its identity column as the key.
    if (!SqlServerMode)
        return;
    CreateTableIfMissing(QStringLiteral("TDMENU"), QStringLiteral("MENUID"), MenuTableColumns());
    CreateTableIfMissing(
        QStringLiteral("TDCONNSTR"), QStringLiteral("TDCONNSTRID"), ConnectionTableColumns());
}

bool TFSDM::DatabaseExists(const QString &name)
{
    // Accepts word characters, '$' and '-', from 1 to 128 of them; any other name returns false
    // without a query.
    static const QRegularExpression plainName(QStringLiteral("^[\\w$-]{1,128}$"));
    try {
        LoadConnectionParams();
        if (!SqlServerMode || !plainName.match(name).hasMatch())
            return false;
        return configuredSchemaEngine(*this).databaseExists(*this, name);
    } catch (const ui::SilentAbort &) {
        throw;
    } catch (const std::exception &) {
        // The server is asked only after LoadConnectionParams succeeds.
        return false; // an unreachable server lists nothing
    }
}

bool TFSDM::DMDatabaseYarat(const QString &SK, int Vers, int Modul)
{
    // Abort before anything else when not in SQL Server mode.
    if (!SqlServerMode)
        ShowErrorAndAbort(QStringLiteral("SQL Server Gereklidir."));
    QString name = SK.trimmed();
    if (name.isEmpty()) {
        const QString prompt = QStringLiteral("Şirket Adını Giriniz ");
        name = (AskCompanyName ? AskCompanyName(prompt) : AskText(prompt)).trimmed();
        // An empty answer returns false without creating anything.
        if (name.isEmpty())
            return false;
    }
    // The name becomes a database (a file on SQLite): nothing but letters, digits and '_'.
    if (!IsValidDatabaseName(name))
        ShowErrorAndAbort(TranslateOrKeep(QStringLiteral(
                              "Şirket adı yalnızca harf (A-Z), rakam ve alt çizgi (_) içerebilir; "
                              "en çok 64 karakter olabilir."))
            + QStringLiteral(" (") + name + QLatin1Char(')'));

    LoadConnectionParams();
    if (DatabaseExists(name))
        ShowErrorAndAbort(QStringLiteral("Bu veritabanı zaten mevcut!"));

    // After the database is made, both connections are closed so that DB can reopen on the new
    // one.
    configuredSchemaEngine(*this).createDatabase(*this, name);
    ADOdb->close();
    DB->close();
    // DB is switched to the new database through DatabaseOverride, and the cache is cleared so
    // that config reads come from the new database.
    const QString previousOverride = DatabaseOverride;
    ConnStringOverride.clear();
    DatabaseOverride = name;
    ClearConfigCache();
    try {
        DB->open();
        {
            // CONFIG and SAYACLAR come first: later steps read and write CONFIG, and integer-keyed
            // tables seed their counters in SAYACLAR.
            TFDMSTDTABLO standard;
            CreateTableFromDataSet(standard.dataSetFor(QStringLiteral("SAYACLAR")));
            CreateTableFromDataSet(standard.dataSetFor(QStringLiteral("CONFIG")));
        }
        CreateTablesFromModule<TFDMSTDTABLO>();
        DatabaseGenelBakimYapilmali = true;
        CreateTablesFromModule<TFDMONTABLO>();

        // The setup database is made when it is missing, and its tables are then ensured through
        // DBSetup.
        if (!DatabaseExists(QStringLiteral("DARVOSETUP")))
            CreateSetupDatabase();
        CreateTablesFromModule<TSetupSchemaModule>(DBSetup);

        // The stored text keeps server, database and login; never the password.
        const QVariantList values
            = { name, ConnectionTextWithoutPassword(DB->connectionString()), Vers, Modul };
        schemaEngine(*DB).registerCompany(*this, values);

        // When no database is configured yet, the new one is written without asking; otherwise the
        // user chooses.
        if (ConnDatabase.isEmpty()
            || ConfirmMsg(QStringLiteral(
                "Bu veritabanının açılışta otomatik olarak gelmesini ister misiniz.?")))
            WriteDatabaseIni(
                QStringLiteral("SQL Server Params"), QStringLiteral("Database Name"), name);
    } catch (...) {
        // The station goes back to the database it was on.
        DB->close();
        DatabaseOverride = previousOverride;
        ClearConfigCache();
        throw;
    }
    // On success the override is cleared rather than restored, so the station goes back to the
    // database configured in Database.Ini, which may now be the new one.
    DB->close();
    ShowLoginInfo();
    DatabaseOverride.clear();
    ClearConfigCache();
    return true;
}
