/*
 * Builds engine-specific SQL text for two engines, a SQL Server dialect and an SQLite dialect,
 * behind one Dialect interface: literals, column types, table and index creation, paging,
 * catalogue queries and describing a statement without running it. dialectFor hands out one static
 * instance of each. Whole server statements pass through built(), which records them with
 * captureServerText. SQLite-only pieces pass through sqliteForm(), which notes them with
 * noteSqliteForm. The second part turns a fixed T-SQL column list into SQLite CREATE TABLE text,
 * followed by a numbering trigger for each identity column that is not the key.
 */
#include "platform/db/Dialect.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/ServerTextCapture.h"
#include "platform/sys/DateTimeValue.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>

namespace db {

namespace {

// Doubles each single quote so the text can sit inside a quoted SQL literal, e.g. O'Neil becomes
// O''Neil.
QString quotesDoubled(QString text)
{
    return text.replace(u'\'', QStringLiteral("''"));
}

// A GUID text in the 8-4-4-4-12 form the station's GUIDs have, as an SQLite column default.
const char SqliteGuidDefault[]
    = "(upper(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-' || hex(randomblob(2)) || "
      "'-' || hex(randomblob(2)) || '-' || hex(randomblob(6))))";

// A statement built for the server, kept for the check of the server's texts.
QString built(const QString &sql)
{
    captureServerText(sql, ServerRun::Built);
    return sql;
}

// A piece only SQLite's SQL holds: the texts built with it are not server texts.
QString sqliteForm(const QString &piece)
{
    noteSqliteForm(piece);
    return piece;
}

bool isMemo(FieldType type)
{
    return type == ftMemo || type == ftWideMemo || type == ftFmtMemo;
}

// Field types that both dialects store as binary: IMAGE on the server, BLOB in SQLite.
bool isBlob(FieldType type)
{
    switch (type) {
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftOraBlob:
    case ftOraClob:
        return true;
    default:
        return false;
    }
}

// Every complete statement this class builds is passed through built(); the fragments it returns
// (literals, expressions) are not.
class SqlServerDialect final : public Dialect
{
public:
    Engine engine() const override { return Engine::SqlServer; }
    QString identifier(const QString &name) const override
    {
        // Closing brackets are doubled inside the brackets, e.g. a]b becomes [a]]b].
        return u'[' + QString(name).replace(u']', QStringLiteral("]]")) + u']';
    }

    QString dateLiteral(const QDate &date) const override
    {
        // The unseparated yyyyMMdd form of a day.
        return u'\'' + date.toString(QStringLiteral("yyyyMMdd")) + u'\'';
    }
    QString dateTimeLiteral(const QDateTime &moment) const override
    {
        return u'\'' + moment.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + u'\'';
    }
    QString concat(const QStringList &parts) const override { return parts.join(u'+'); }
    QString charIndex(const QString &needle, const QString &haystack) const override
    {
        return QStringLiteral("CHARINDEX(%1,%2)").arg(needle, haystack);
    }
    QString dayOf(const QString &column) const override
    {
        // Style 121 writes the moment starting with yyyy-mm-dd; NVARCHAR(10) keeps only those
        // first ten characters, the day.
        return QStringLiteral("CONVERT(NVARCHAR(10),") + column + QStringLiteral(",121)");
    }
    QString minuteLiteral(const QDateTime &moment) const override
    {
        // The seconds are written as 00, so the literal is the start of the moment's minute.
        return u'\'' + moment.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:00")) + u'\'';
    }
    QString momentTextOf(const QString &column) const override
    {
        // Style 120 is yyyy-mm-dd hh:mi:ss, exactly 19 characters, so the text runs to the second.
        return QStringLiteral("CONVERT(NVARCHAR(19),") + column + QStringLiteral(",120)");
    }
    QString dayValueOf(const QString &column) const override
    {
        // Style 126 cut to ten characters is the day; casting it back gives that day's midnight as
        // a DATETIME.
        return QStringLiteral("CAST(CONVERT(NVARCHAR(10),") + column
            + QStringLiteral(",126) AS DATETIME)");
    }
    QString hoursMinutesOf(const QString &column) const override
    {
        // Style 8 gives hh:mi:ss; characters 1 to 5 keep hh:mi.
        return QStringLiteral("SUBSTRING(CONVERT(NVARCHAR(10),") + column
            + QStringLiteral(",8),1,5)");
    }

    QVariant dateValue(const QDate &day) const override { return day; }
    QVariant dateTimeValue(const QDateTime &moment) const override { return moment; }
    // Days and moments are bound as Qt values; a time of day is bound as HH:mm:ss text.
    QVariant timeOfDayValue(const QTime &time) const override
    {
        return time.toString(QStringLiteral("HH:mm:ss"));
    }

    QString columnType(const FieldDef &field) const override
    {
        // The texts table repair has always added columns with.
        switch (field.type) {
        case ftString:
        case ftWideString:
        case ftFixedChar:
        case ftFixedWideChar:
            // A size of zero or less falls back to 20, e.g. size 0 gives NVarChar (20).
            return QStringLiteral("NVarChar (%1)").arg(field.size > 0 ? field.size : 20);
        case ftAutoInc:
            // This text already holds NOT NULL, which createTableSql checks for so the key does
            // not get it twice.
            return QStringLiteral(" INT IDENTITY(1,1) NOT NULL ");
        default:
            if (isMemo(field.type))
                return QStringLiteral("NText");
            if (isBlob(field.type))
                return QStringLiteral("IMAGE");
            // Types not listed in commonType come back as an empty type text.
            return commonType(field.type);
        }
    }
    QString addColumnSql(
        const QString &table, const QString &field, const QString &type) const override
    {
        return built(QStringLiteral("ALTER TABLE ") + identifier(table) + QStringLiteral(" ADD  ")
            + identifier(field) + u' ' + type);
    }
    // The first field is the key: it is made NOT NULL, given a newid() default when it is a GUID,
    // and named in a clustered primary key called PK_<table>. The whole CREATE runs only when no
    // user table of that name exists. With no fields the column list and the constraint are both
    // empty.
    QString createTableSql(const QString &table, const QList<FieldDef> &fields) const override
    {
        QStringList columns;
        for (int i = 0; i < fields.size(); ++i) {
            const FieldDef &f = fields.at(i);
            QString column = identifier(f.name) + u' ' + columnType(f);
            if (i == 0) {
                if (!column.contains(QLatin1String("NOT NULL")))
                    column += QStringLiteral(" NOT NULL");
                if (f.type == ftGuid)
                    column += QStringLiteral(" DEFAULT (newid())");
            }
            columns << column;
        }
        if (!fields.isEmpty())
            columns << QStringLiteral("CONSTRAINT %1 PRIMARY KEY CLUSTERED (%2)")
                           .arg(identifier(QStringLiteral("PK_") + table),
                               identifier(fields.first().name));
        return built(QStringLiteral(
            "if not exists (select * from sysobjects where id = object_id(%1) "
            "and OBJECTPROPERTY(id, N'IsUserTable') = 1) CREATE TABLE [dbo].%2 ( %3 ) "
            "ON [PRIMARY]")
                         .arg(unicodeLiteral(QStringLiteral("[dbo].") + identifier(table)),
                             identifier(table), columns.join(QStringLiteral(", "))));
    }
    // The server numbers its columns through IDENTITY, so no trigger is needed; the empty text
    // makes createTableStatements add nothing.
    QString numberingSql(const QString &, const QString &) const override { return {}; }
    QString createIndexSql(const QString &table, const QString &column) const override
    {
        // The index is named IX_<table>_<column>, and the IF NOT EXISTS check looks it up by that
        // name, so running this twice creates it once.
        const QString index = QStringLiteral("IX_%1_%2").arg(table, column);
        return built(QStringLiteral("IF NOT EXISTS (SELECT * FROM sys.indexes WHERE object_id = "
                                    "OBJECT_ID(%1) AND name = %2) CREATE INDEX %3 ON [dbo].%4 (%5)")
                         .arg(unicodeLiteral(table), unicodeLiteral(index), identifier(index),
                             identifier(table), identifier(column)));
    }
    bool runsServerBatches() const override { return true; }
    bool holdsTextToItsSize() const override { return true; }
    bool holdsBytesInTextColumns() const override { return false; }
    // The server takes an ORDER BY in a derived table only under TOP; it orders nothing.
    QString derivedTableTop() const override { return QStringLiteral("TOP 100 PERCENT "); }
    // selectWithOrder must already end in an ORDER BY, which OFFSET/FETCH requires; e.g. offset 40
    // and 20 rows gives OFFSET 40 ROWS FETCH NEXT 20 ROWS ONLY.
    QString pageSql(const QString &selectWithOrder, qint64 offset, int rows) const override
    {
        return selectWithOrder
            + QStringLiteral(" OFFSET %1 ROWS FETCH NEXT %2 ROWS ONLY").arg(offset).arg(rows);
    }
    QString firstRowSql(const QString &columns, const QString &source) const override
    {
        return QStringLiteral("SELECT TOP 1 ") + columns + QStringLiteral(" FROM ") + source;
    }

    Described describe(Connection &connection, const QString &sql) const override
    {
        // The server describes a statement's result without running it while FMTONLY is on.
        Described result;
        QSqlQuery q(connection.database());
        q.setForwardOnly(true);
        // If FMTONLY cannot be turned on, the result is returned with ok left false and the
        // server's error.
        if (!q.exec(QStringLiteral("SET FMTONLY ON"))) {
            result.error = q.lastError().text();
            result.code = q.lastError().nativeErrorCode();
            return result;
        }
        const bool ok = q.exec(sql);
        const QSqlRecord record = q.record();
        result.ok = ok;
        result.error = ok ? QString() : q.lastError().text();
        result.code = ok ? QString() : q.lastError().nativeErrorCode();
        for (int i = 0; i < record.count(); ++i)
            result.columns << record.fieldName(i);
        // Counts as a select only when it ran, has columns, and no second result set follows; a
        // batch yielding several results is not one.
        result.select = ok && record.count() > 0 && !q.nextResult();
        // Turned off whatever the outcome, so later queries on the connection run normally; a
        // failure here is not reported.
        q.exec(QStringLiteral("SET FMTONLY OFF"));
        return result;
    }

    QString tableNamesSql(const QString &prefix) const override
    {
        // prefix goes straight before INFORMATION_SCHEMA, so it is either empty or ends in a dot.
        return built(QStringLiteral("SELECT TABLE_NAME FROM %1INFORMATION_SCHEMA.TABLES "
                              "WHERE TABLE_TYPE='BASE TABLE' ORDER BY TABLE_NAME")
            .arg(prefix));
    }
    QString viewNamesSql(const QString &prefix) const override
    {
        return QStringLiteral("SELECT TABLE_NAME FROM %1INFORMATION_SCHEMA.TABLES "
                              "WHERE TABLE_TYPE='VIEW' ORDER BY TABLE_NAME")
            .arg(prefix);
    }
    QString tableExistsSql(const QString &prefix) const override
    {
        // The table name is bound to the one positional parameter.
        return built(QStringLiteral("SELECT 1 FROM %1INFORMATION_SCHEMA.TABLES "
                              "WHERE TABLE_TYPE='BASE TABLE' AND TABLE_NAME=?")
            .arg(prefix));
    }
    Statement columnNames(const QString &schema, const QString &table) const override
    {
        // A non-empty schema becomes "schema." before INFORMATION_SCHEMA; the table name is bound.
        return { built(QStringLiteral("SELECT COLUMN_NAME FROM %1INFORMATION_SCHEMA.COLUMNS "
                                      "WHERE TABLE_NAME=? ORDER BY ORDINAL_POSITION")
                           .arg(schema.isEmpty() ? QString() : schema + u'.')),
            { table } };
    }
    QString columnDefaultsSql() const override
    {
        // Both :T1 and :T2 take the table name; :T1 feeds OBJECT_ID for the computed-column flag.
        return built(QStringLiteral("SELECT COLUMN_NAME,COLUMN_DEFAULT,IS_NULLABLE,NUMERIC_PRECISION,"
                              "NUMERIC_PRECISION_RADIX,NUMERIC_SCALE,"
                              "COLUMNPROPERTY(OBJECT_ID(:T1),COLUMN_NAME,'Iscomputed') AS "
                              "ISCOMPUTED FROM INFORMATION_SCHEMA.columns where "
                              "TABLE_name=:T2"));
    }
    // Stored server defaults are already in the server's form; the SQLite dialect maps its own
    // defaults to this form.
    QString serverDefaultText(const QString &stored) const override { return stored; }

    QString insertReadingKeySql(const QString &insert) const override
    {
        // The key of this INSERT in this batch; @@IDENTITY would read one a trigger made.
        return built(insert + QStringLiteral("\rSELECT SCOPE_IDENTITY()"));
    }
    QString incrementReturningOldSql(
        const QString &table, const QString &column, const QString &condition) const override
    {
        // UPDLOCK with HOLDLOCK keeps the row locked until the transaction ends, so two callers
        // cannot read the same value; OUTPUT deleted returns the value before the increment, e.g.
        // a counter at 5 becomes 6 and 5 is returned.
        return built(QStringLiteral("UPDATE %1 WITH (UPDLOCK, HOLDLOCK) SET %2 = %2 + 1 OUTPUT "
                              "deleted.%2 WHERE %3")
            .arg(table, column, condition));
    }
    QString insertWhenEmptySql(
        const QString &table, const QString &columns, const QString &values) const override
    {
        // The emptiness check and the insert travel in one batch.
        return built(QStringLiteral("IF (SELECT COUNT(*) FROM %1)=0 \r\nINSERT INTO %1 (%2) VALUES(%3)")
            .arg(table, columns, values));
    }
    ConstraintFault constraintFault(const QString &code) const override
    {
        // 547 is a reference conflict; 2627 and 2601 are duplicate keys in a unique constraint and
        // a unique index.
        if (code == u"547")
            return ConstraintFault::Reference;
        if (code == u"2627" || code == u"2601")
            return ConstraintFault::DuplicateKey;
        return ConstraintFault::None;
    }
    QString referringTable(const QString &serverMessage) const override
    {
        // Older servers quote the table with ', newer ones with ".
        static const QRegularExpression named(QStringLiteral("table [\"']([^\"']+)[\"']"));
        // Captures the text between the quotes that follow "table "; with no match the table is
        // empty.
        const auto m = named.match(serverMessage);
        return m.hasMatch() ? m.captured(1) : QString();
    }
    QString referringTablesSql() const override
    {
        // :T is the referenced table; the result lists the tables whose foreign keys point at it.
        return built(QStringLiteral("SELECT DISTINCT OBJECT_NAME(parent_object_id) AS NAME FROM "
                              "sys.foreign_keys WHERE referenced_object_id = OBJECT_ID(:T) "
                              "ORDER BY 1"));
    }
    QVariant insertReadingKey(Query &q) const override
    {
        // Opening runs the INSERT together with the SCOPE_IDENTITY select, whose first column is
        // the new key.
        q.open();
        const QVariant key = q.field(0)->value();
        q.close();
        return key;
    }

    // Shared with the SQLite dialect for the types both engines declare alike.
    static QString commonType(FieldType type)
    {
        switch (type) {
        case ftGuid:
            return QStringLiteral("uniqueidentifier");
        case ftInteger:
        case ftWord:
            return QStringLiteral("INTEGER");
        case ftSmallint:
            return QStringLiteral("SMALLINT");
        case ftFloat:
        case ftCurrency:
            return QStringLiteral("FLOAT");
        case ftDateTime:
        case ftDate:
        case ftTime:
            return QStringLiteral("DATETIME");
        case ftBoolean:
            return QStringLiteral("BIT");
        case ftFMTBcd:
        case ftBCD:
            return QStringLiteral("DECIMAL(18,2)");
        default:
            return {};
        }
    }
};

// Statements and fragments that only SQLite understands pass through sqliteForm so they are noted
// as SQLite-only.
class SqliteDialect final : public Dialect
{
public:
    Engine engine() const override { return Engine::SQLite; }
    QString identifier(const QString &name) const override
    {
        // Brackets unless the name holds a closing bracket; then double quotes with inner quotes
        // doubled, e.g. a]b becomes "a]b".
        if (!name.contains(u']'))
            return u'[' + name + u']';
        return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
    }

    QString dateLiteral(const QDate &date) const override
    {
        return sqliteForm(u'\'' + date.toString(QStringLiteral("yyyy-MM-dd")) + u'\'');
    }
    QString dateTimeLiteral(const QDateTime &moment) const override
    {
        return sqliteForm(u'\'' + moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'\'');
    }
    QString concat(const QStringList &parts) const override
    {
        const QString joined = parts.join(QStringLiteral("||"));
        // A single part has no || and is returned as it was, so it is not noted as SQLite-only.
        return parts.size() > 1 ? sqliteForm(joined) : joined;
    }
    QString charIndex(const QString &needle, const QString &haystack) const override
    {
        // instr takes the haystack first, so the arguments are swapped relative to CHARINDEX; both
        // return a 1-based position, or 0 when the needle is absent.
        return sqliteForm(QStringLiteral("instr(%1, %2)").arg(haystack, needle));
    }
    QString dayOf(const QString &column) const override
    {
        // Qt writes "yyyy-MM-ddTHH:mm:ss", the station "yyyy-MM-dd HH:mm:ss": both begin with
        // the day.
        return sqliteForm(QStringLiteral("substr(") + column + QStringLiteral(",1,10)"));
    }
    QString hoursMinutesOf(const QString &column) const override
    {
        return sqliteForm(QStringLiteral("strftime('%H:%M',") + column + u')');
    }
    QString minuteLiteral(const QDateTime &moment) const override
    {
        return dateTimeLiteral(moment);
    }
    QString dayValueOf(const QString &column) const override
    {
        // date() yields the day as YYYY-MM-DD text.
        return sqliteForm(QStringLiteral("date(") + column + u')');
    }
    QString momentTextOf(const QString &column) const override
    {
        // The station's moments, and Qt's with a 'T', to the second.
        return sqliteForm(QStringLiteral("replace(substr(") + column
            + QStringLiteral(",1,19),'T',' ')"));
    }

    QVariant dateValue(const QDate &day) const override { return sys::sqliteDate(day); }
    QVariant dateTimeValue(const QDateTime &moment) const override
    {
        return sys::sqliteDateTime(moment);
    }
    QVariant timeOfDayValue(const QTime &time) const override
    {
        return sys::sqliteTimeOfDay(time);
    }

    QString columnType(const FieldDef &field) const override
    {
        // The server compares text without case in Turkish; SQLite does so with this collation,
        // on created and added columns alike. The declared type gives a dataset its field class.
        const int size = field.size > 0 ? field.size : 20;
        switch (field.type) {
        case ftString:
        case ftFixedChar:
            // Narrow and wide text types both get the Turkish case-insensitive collation; the size
            // defaults to 20 when zero or less.
            return QStringLiteral("VARCHAR(%1) COLLATE TURKISH_CI").arg(size);
        case ftWideString:
        case ftFixedWideChar:
            return QStringLiteral("NVARCHAR(%1) COLLATE TURKISH_CI").arg(size);
        case ftAutoInc:
            // Numbered by itself only as the key (see createTableSql); added later, the values
            // stay plain.
            return QStringLiteral("INTEGER");
        case ftDate:
            // The whole day as 'YYYY-MM-DD', the text a day's filter compares with.
            return QStringLiteral("DATE");
        case ftTime:
            // The time on the zero date.
            return QStringLiteral("TIME");
        default:
            if (isMemo(field.type))
                return QStringLiteral("NTEXT COLLATE TURKISH_CI");
            if (isBlob(field.type))
                return QStringLiteral("BLOB");
            return SqlServerDialect::commonType(field.type);
        }
    }
    QString addColumnSql(
        const QString &table, const QString &field, const QString &type) const override
    {
        return sqliteForm(QStringLiteral("ALTER TABLE ") + identifier(table)
            + QStringLiteral(" ADD COLUMN ") + identifier(field) + u' ' + type);
    }
    // The first field is the key. An autoincrement key gets INTEGER PRIMARY KEY AUTOINCREMENT,
    // because columnType gives it INTEGER. Any other key gets NOT NULL PRIMARY KEY, and a GUID key
    // also gets the random GUID default. Later autoincrement fields are left to numberingSql.
    QString createTableSql(const QString &table, const QList<FieldDef> &fields) const override
    {
        QStringList columns;
        for (int i = 0; i < fields.size(); ++i) {
            const FieldDef &f = fields.at(i);
            QString column = identifier(f.name) + u' ' + columnType(f);
            if (i == 0) {
                column += f.type == ftAutoInc ? QStringLiteral(" PRIMARY KEY AUTOINCREMENT")
                                              : QStringLiteral(" NOT NULL PRIMARY KEY");
                if (f.type == ftGuid)
                    column += QStringLiteral(" DEFAULT ") + QLatin1String(SqliteGuidDefault);
            }
            columns << column;
        }
        return sqliteForm(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                              .arg(identifier(table), columns.join(QStringLiteral(", "))));
    }
    QString numberingSql(const QString &table, const QString &field) const override
    {
        // After an insert that left the column null, sets it to the table's maximum plus one. MAX
        // skips the new row's NULL, and IFNULL makes the first row 1; e.g. with a highest value of
        // 7 the new row gets 8. The trigger is named <table>_<field>_NUMBER.
        return sqliteForm(
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %3 AFTER INSERT ON %1 "
                           "WHEN NEW.%2 IS NULL BEGIN UPDATE %1 SET %2 = (SELECT "
                           "IFNULL(MAX(%2),0)+1 FROM %1) WHERE rowid = NEW.rowid; END")
                .arg(identifier(table), identifier(field),
                    identifier(table + u'_' + field + QStringLiteral("_NUMBER"))));
    }
    QString createIndexSql(const QString &table, const QString &column) const override
    {
        // Table and column go in unquoted, and the index is named IX_<table>_<column>.
        return sqliteForm(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_%1_%2 ON %1 (%2)").arg(table, column));
    }
    bool runsServerBatches() const override { return false; }
    bool holdsTextToItsSize() const override { return false; }
    bool holdsBytesInTextColumns() const override { return true; }
    QString derivedTableTop() const override { return {}; }
    QString pageSql(const QString &selectWithOrder, qint64 offset, int rows) const override
    {
        // LIMIT takes the row count and OFFSET the skip, e.g. 20 rows from 40 gives LIMIT 20
        // OFFSET 40.
        return selectWithOrder + QStringLiteral(" LIMIT %1 OFFSET %2").arg(rows).arg(offset);
    }
    QString firstRowSql(const QString &columns, const QString &source) const override
    {
        return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + source
            + QStringLiteral(" LIMIT 1");
    }

    Described describe(Connection &connection, const QString &sql) const override
    {
        // SQLite prepares without running; a text left after the first statement makes it more
        // than one statement.
        Described result;
        QString text;
        try {
            // The connection's translation of the text is what gets prepared; its error is
            // returned as the description's error.
            text = connection.translate(sql);
        } catch (const Error &e) {
            result.error = e.serverMessage();
            result.code = e.nativeCode();
            return result;
        }
        const QVariant handle = connection.database().driver()->handle();
        // Qt's SQLite driver hands out the sqlite3 pointer inside a QVariant; an invalid handle or
        // null pointer means there is no open database.
        auto *sqlite
            = handle.isValid() ? *static_cast<sqlite3 *const *>(handle.constData()) : nullptr;
        if (!sqlite) {
            result.error = QStringLiteral("Bağlantı kapalı");
            return result;
        }
        const QByteArray utf8 = text.toUtf8();
        sqlite3_stmt *statement = nullptr;
        const char *tail = nullptr;
        const int rc
            = sqlite3_prepare_v2(sqlite, utf8.constData(), int(utf8.size()), &statement, &tail);
        // A text of only blanks or comments prepares with SQLITE_OK but no statement; in that case
        // no code is given.
        if (rc != SQLITE_OK || !statement) {
            result.error = rc != SQLITE_OK ? QString::fromUtf8(sqlite3_errmsg(sqlite))
                                           : QStringLiteral("Boş SQL");
            if (rc != SQLITE_OK)
                result.code = QString::number(sqlite3_extended_errcode(sqlite));
            sqlite3_finalize(statement);
            return result;
        }
        // Only blanks and comments may follow the statement.
        sqlite3_stmt *next = nullptr;
        const char *rest = tail;
        // Preparing the tail finds any further statement; a non-null next means the text held more
        // than one.
        const int rc2 = sqlite3_prepare_v2(sqlite, rest, -1, &next, &tail);
        if (next) {
            sqlite3_finalize(next);
            sqlite3_finalize(statement);
            result.error = QStringLiteral("Birden fazla SQL cümlesi");
            return result;
        }
        if (rc2 != SQLITE_OK) {
            result.error = QString::fromUtf8(sqlite3_errmsg(sqlite));
            result.code = QString::number(sqlite3_extended_errcode(sqlite));
            sqlite3_finalize(statement);
            return result;
        }
        const int count = sqlite3_column_count(statement);
        for (int i = 0; i < count; ++i)
            result.columns << QString::fromUtf8(sqlite3_column_name(statement, i));
        // A select has columns and does not write; a statement with columns that writes is not
        // counted as a select.
        result.select = count > 0 && sqlite3_stmt_readonly(statement);
        sqlite3_finalize(statement);
        result.ok = true;
        return result;
    }

    QString tableNamesSql(const QString &prefix) const override
    {
        // Leaves out SQLite's internal tables named sqlite_...; the ! escape makes the underscore
        // literal rather than a LIKE wildcard.
        return sqliteForm(QStringLiteral("SELECT name FROM %1sqlite_master WHERE type='table' "
                              "AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY name")
            .arg(prefix));
    }
    QString viewNamesSql(const QString &prefix) const override
    {
        return QStringLiteral("SELECT name FROM %1sqlite_master WHERE type='view' ORDER BY name")
            .arg(prefix);
    }
    QString tableExistsSql(const QString &prefix) const override
    {
        // COLLATE NOCASE matches the name without regard to ASCII case.
        return sqliteForm(QStringLiteral("SELECT 1 FROM %1sqlite_master WHERE type='table' "
                              "AND name=? COLLATE NOCASE")
            .arg(prefix));
    }
    Statement columnNames(const QString &schema, const QString &table) const override
    {
        const QString unquoted = unquoteIdentifier(schema);
        return { sqliteForm(QStringLiteral("SELECT name FROM pragma_table_info(?, ?) ORDER BY cid")),
            { table, unquoted.isEmpty() ? QStringLiteral("main") : unquoted } };
    }
    QString columnDefaultsSql() const override
    {
        // Only the name and default exist here; the server query's nullability, precision and
        // computed columns are absent.
        return sqliteForm(QStringLiteral("SELECT name AS COLUMN_NAME, dflt_value AS COLUMN_DEFAULT "
                              "FROM pragma_table_info(:T1)"));
    }
    QString serverDefaultText(const QString &stored) const override
    {
        // SQLite keeps the default as written: quotes around texts, keywords for "now".
        const QString up = stored.trimmed().toUpper();
        // Any of SQLite's forms of "now" becomes the server's (getdate()).
        if (up == QLatin1String("CURRENT_TIMESTAMP") || up == QLatin1String("CURRENT_DATE")
            || up.contains(QLatin1String("'NOW'")))
            return QStringLiteral("(getdate())");
        // A quoted text default becomes the server's N-quoted form, e.g. 'abc' becomes (N'abc');
        // doubled quotes inside become single ones.
        if (stored.size() >= 2 && stored.startsWith(u'\'') && stored.endsWith(u'\''))
            return QStringLiteral("(N'")
                + stored.mid(1, stored.size() - 2).replace(QLatin1String("''"), QLatin1String("'"))
                + QStringLiteral("')");
        return stored;
    }

    // The INSERT stays as it is; insertReadingKey reads the key afterwards.
    QString insertReadingKeySql(const QString &insert) const override { return insert; }
    QString incrementReturningOldSql(
        const QString &table, const QString &column, const QString &condition) const override
    {
        // RETURNING yields the new value, so subtracting one gives the old one: a counter at 5
        // becomes 6 and 5 is returned.
        return sqliteForm(QStringLiteral("UPDATE %1 SET %2 = %2 + 1 WHERE %3 RETURNING %2 - 1")
            .arg(table, column, condition));
    }
    QString insertWhenEmptySql(
        const QString &table, const QString &columns, const QString &values) const override
    {
        // SQLite runs no IF batch; the same "only when empty" in one statement.
        return sqliteForm(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 WHERE NOT EXISTS (SELECT 1 FROM %1)")
            .arg(table, columns, values));
    }
    ConstraintFault constraintFault(const QString &code) const override
    {
        // The extended constraint codes.
        if (code == u"787")
            return ConstraintFault::Reference;
        if (code == u"1555" || code == u"2067")
            return ConstraintFault::DuplicateKey;
        return ConstraintFault::None;
    }
    // SQLite does not name the table: the catalogue tells which tables refer to one.
    QString referringTable(const QString &) const override { return {}; }
    QString referringTablesSql() const override
    {
        // Joins each table with its foreign-key list and keeps the tables whose referenced table
        // matches :T in any ASCII case.
        return sqliteForm(QStringLiteral("SELECT DISTINCT m.name FROM sqlite_master m JOIN "
                              "pragma_foreign_key_list(m.name) k WHERE m.type='table' AND "
                              "k.[table] = :T COLLATE NOCASE ORDER BY m.name"));
    }
    QVariant insertReadingKey(Query &q) const override
    {
        // Runs the INSERT, then asks the same connection for the rowid of its last insert, which
        // is the key of a rowid-aliased key column.
        q.execSQL();
        return q.connection()->scalar(sqliteForm(QStringLiteral("SELECT last_insert_rowid()")));
    }
};

} // namespace

QString Dialect::stringLiteral(const QString &text)
{
    // The N prefix is added only when some character lies outside ASCII, e.g. abc gives 'abc' but
    // çay gives N'çay'.
    const bool ascii = std::all_of(
        text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    return (ascii ? QStringLiteral("'") : QStringLiteral("N'")) + quotesDoubled(text) + u'\'';
}

QString Dialect::unicodeLiteral(const QString &text)
{
    return QStringLiteral("N'") + quotesDoubled(text) + u'\'';
}

// Strips one pair of brackets or double quotes and undoes the doubling of the closing mark, e.g.
// [a]]b] gives a]b and "x""y" gives x"y. Text shorter than two characters, or whose ends do not
// match, comes back unchanged.
QString Dialect::unquoteIdentifier(const QString &text)
{
    if (text.size() < 2)
        return text;
    const QChar open = text.front();
    const QChar close = open == u'[' ? QChar(u']') : open;
    if ((open != u'[' && open != u'"') || text.back() != close)
        return text;
    return text.mid(1, text.size() - 2).replace(QString(2, close), QString(close));
}

QString Dialect::likeText(const QString &text)
{
    QString escaped = text;
    // Only [ is escaped, as [[], so a LIKE pattern treats it as a plain character rather than the
    // start of a set.
    escaped.replace(u'[', QStringLiteral("[[]"));
    return escaped;
}

void Dialect::noteSqliteForms(const QStringList &serverBatch, const QStringList &sqliteForm)
{
    // Pieces that also appear in the server batch are not noted, so text the two forms share still
    // counts as server text.
    for (const QString &piece : sqliteForm)
        if (!serverBatch.contains(piece))
            noteSqliteForm(piece);
}

QString Dialect::timeLiteral(const QString &format, const QTime &time) const
{
    // The given format is first turned into Qt's time format by qtTimeFormat.
    return u'\'' + time.toString(qtTimeFormat(format)) + u'\'';
}

QStringList Dialect::createTableStatements(
    const QString &table, const QList<FieldDef> &fields) const
{
    QStringList statements { createTableSql(table, fields) };
    // The first field is skipped because createTableSql numbers the key itself; later
    // autoincrement fields get a numbering statement only where the dialect returns one, which on
    // the server is never.
    for (int i = 1; i < fields.size(); ++i) {
        const QString numbering
            = fields.at(i).type == ftAutoInc ? numberingSql(table, fields.at(i).name) : QString();
        if (!numbering.isEmpty())
            statements << numbering;
    }
    return statements;
}

QString Dialect::booleanLiteral(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString Dialect::qtTimeFormat(const QString &format)
{
    // In a time format an "m" means minutes, as "n" does.
    QString out;
    // Works through runs of one letter in any case: h, n or m, and s give one or two digits, any
    // run of z gives milliseconds, other letters are quoted as literal text, and other characters
    // are copied. e.g. hh:nn:ss.zzz becomes HH:mm:ss.zzz and h:n becomes H:m.
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i).toLower();
        int run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == c)
            ++run;
        if (c == QLatin1Char('h'))
            out += run >= 2 ? QStringLiteral("HH") : QStringLiteral("H");
        else if (c == QLatin1Char('n') || c == QLatin1Char('m'))
            out += run >= 2 ? QStringLiteral("mm") : QStringLiteral("m");
        else if (c == QLatin1Char('s'))
            out += run >= 2 ? QStringLiteral("ss") : QStringLiteral("s");
        else if (c == QLatin1Char('z'))
            out += QStringLiteral("zzz");
        else if (c.isLetter())
            out += u'\'' + format.mid(i, run) + u'\'';
        else
            out += format.mid(i, run);
        i += run;
    }
    return out;
}

const Dialect &dialectFor(Engine engine)
{
    // Both dialects are built once, on the first call, and are shared by all callers; any engine
    // other than SqlServer gets SQLite.
    static const SqlServerDialect server;
    static const SqliteDialect sqlite;
    if (engine == Engine::SqlServer)
        return server;
    return sqlite;
}

const Dialect &writtenDialect()
{
    // Always the server dialect, whatever engine is in use.
    return dialectFor(Engine::SqlServer);
}

// ---- the SQLite form of a fixed T-SQL column text

namespace {

const QRegularExpression::PatternOption ci = QRegularExpression::CaseInsensitiveOption;

// Splits a column list at the commas outside parentheses, brackets and quotes.
QStringList splitColumns(const QString &text)
{
    QStringList parts;
    QString current;
    int depth = 0;
    bool bracket = false;
    bool quote = false;
    for (const QChar c : text) {
        // A single quote ends quoting; a doubled quote ends it and opens it again at once, so it
        // stays inside the text.
        if (quote) {
            quote = c != QLatin1Char('\'');
        } else if (bracket) {
            bracket = c != QLatin1Char(']');
        } else if (c == QLatin1Char('\'')) {
            quote = true;
        } else if (c == QLatin1Char('[')) {
            bracket = true;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            // Splits only at depth zero, e.g. [a] int, [b] decimal(18,2) gives two parts. A blank
            // part between commas is kept as empty; a blank tail is dropped.
            parts << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        parts << current.trimmed();
    return parts;
}

} // namespace

QString sqliteColumnDefinition(QString def, bool *identity)
{
    static const QRegularExpression identityRe(
        QStringLiteral("\\bIDENTITY\\s*(\\(\\s*\\d+\\s*,\\s*\\d+\\s*\\))?"), ci);
    static const QRegularExpression bracketWord(QStringLiteral("\\[(\\w+)\\]"));
    static const QRegularExpression blankBeforeParen(QStringLiteral("(\\w)\\s+\\("));
    static const QRegularExpression newId(QStringLiteral("\\(\\s*newid\\s*\\(\\s*\\)\\s*\\)"), ci);
    static const QRegularExpression image(QStringLiteral("\\bIMAGE\\b"), ci);
    static const QRegularExpression textType(
        QStringLiteral("^\\s*(n?varchar|n?char|n?text)\\b"), ci);
    // identity may be null. The flag is read before the IDENTITY clause is removed.
    if (identity)
        *identity = identityRe.match(def).hasMatch();
    def.remove(identityRe);
    def.replace(bracketWord, QStringLiteral("\\1"));
    // Joins a type to its size, e.g. NVarChar (50) becomes NVarChar(50), so the collation step
    // below finds the type's end at the first blank outside parentheses.
    def.replace(blankBeforeParen, QStringLiteral("\\1("));
    // newid() defaults become the random GUID expression SQLite evaluates instead.
    def.replace(newId, QLatin1String(SqliteGuidDefault));
    def.replace(image, QStringLiteral("BLOB"));
    def = def.simplified();
    // Texts compare without case in Turkish, as the server's collation does.
    if (textType.match(def).hasMatch()
        && !def.contains(QLatin1String("COLLATE"), Qt::CaseInsensitive)) {
        const int typeEnd = [&def] {
            int depth = 0;
            for (int i = 0; i < def.size(); ++i) {
                if (def.at(i) == QLatin1Char('('))
                    ++depth;
                else if (def.at(i) == QLatin1Char(')'))
                    --depth;
                else if (def.at(i) == QLatin1Char(' ') && depth == 0)
                    return i;
            }
            return int(def.size());
        }();
        // The collation goes right after the type, e.g. nvarchar(50) NOT NULL becomes nvarchar(50)
        // COLLATE TURKISH_CI NOT NULL; a text with no blank outside parentheses gets it at the
        // end.
        def.insert(typeEnd, QStringLiteral(" COLLATE TURKISH_CI"));
    }
    return def;
}

QStringList sqliteCreateTableSql(const QString &table, const QString &key, const QString &columns)
{
    static const QRegularExpression fileGroup(QStringLiteral("\\bON\\s*\\[PRIMARY\\]"), ci);
    static const QRegularExpression tableConstraint(
        QStringLiteral("^(CONSTRAINT|PRIMARY\\s+KEY|UNIQUE|INDEX|FOREIGN\\s+KEY|CHECK)\\b"), ci);
    // Matches a NULL not preceded by NOT, e.g. int NULL becomes int NOT NULL for the key.
    static const QRegularExpression looseNull(QStringLiteral("(?<!NOT)\\s+NULL\\b"), ci);

    QString text = columns;
    text.remove(fileGroup);
    text = text.trimmed();
    // The column text closes the CREATE's parenthesis itself.
    if (text.endsWith(QLatin1Char(')')))
        text.chop(1);

    const Dialect &sqlite = dialectFor(Engine::SQLite);
    QStringList out;
    QStringList triggers;
    for (const QString &item : splitColumns(text)) {
        // Table constraints are skipped; the key comes from the key argument, not from a PRIMARY
        // KEY clause.
        if (item.isEmpty() || tableConstraint.match(item).hasMatch())
            continue;
        QString name;
        QString rest;
        // A bracketed name runs to the first closing bracket; otherwise the name ends at the first
        // blank, and a bare name has no definition.
        if (item.startsWith(QLatin1Char('['))) {
            const int end = item.indexOf(QLatin1Char(']'));
            name = item.mid(1, end - 1);
            rest = item.mid(end + 1);
        } else {
            const int blank = item.indexOf(QRegularExpression(QStringLiteral("\\s")));
            name = blank < 0 ? item : item.left(blank);
            rest = blank < 0 ? QString() : item.mid(blank);
        }
        bool identity = false;
        QString def = sqliteColumnDefinition(rest, &identity);
        const bool isKey = name.compare(key, Qt::CaseInsensitive) == 0;
        // An identity key becomes SQLite's own autoincrementing key. A plain key is forced NOT
        // NULL and made the primary key. An identity column that is not the key becomes INTEGER
        // and is numbered by a trigger.
        if (isKey && identity) {
            def = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        } else if (isKey) {
            def.replace(looseNull, QStringLiteral(" NOT NULL"));
            if (!def.contains(QLatin1String("NOT NULL"), Qt::CaseInsensitive))
                def += QStringLiteral(" NOT NULL");
            def += QStringLiteral(" PRIMARY KEY");
        } else if (identity) {
            def = QStringLiteral("INTEGER");
            triggers << sqlite.numberingSql(table, name);
        }
        out << sqlite.identifier(name) + QLatin1Char(' ') + def;
    }
    // The CREATE comes first, so each numbering trigger is created after its table exists.
    return QStringList { sqliteForm(QStringLiteral("CREATE TABLE IF NOT EXISTS ")
               + sqlite.identifier(table) + QStringLiteral(" (") + out.join(QStringLiteral(", "))
               + QLatin1Char(')')) }
    + triggers;
}

} // namespace db
