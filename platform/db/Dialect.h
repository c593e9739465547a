#pragma once
// What differs in SQL between the engines the station talks to, one object per engine, owned by
// the connection (Connection::dialect()). Statements are written in T-SQL and the SQLite
// connection translates them word by word; what cannot be translated that way is built here:
// literals, string functions, column types, catalogue questions and how values are bound.

#include "platform/db/Field.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <type_traits>
#include <utility>

namespace db {

enum class Engine { SqlServer, SQLite };
class Connection;
class Query;

// A column as table creation and table repair declare it.
struct FieldDef
{
    QString name;
    FieldType type = ftUnknown;
    int size = 0; // text columns without a size are 20 characters
};

// A statement with its positional values.
struct Statement
{
    QString sql;
    QVariantList values;
};

// What the engine says of a statement it prepared without running it.
struct Described
{
    bool ok = false;
    bool select = false; // one statement that gives rows and changes nothing
    QStringList columns;
    QString error; // the engine's text when not ok
    // The engine's code of that failure (as db::Error::nativeCode); empty for the data layer's
    // own texts.
    QString code;
};

class Dialect
{
public:
    virtual ~Dialect() = default;
    virtual Engine engine() const = 0;

    // ---- literals
    // 'text' with its quotes doubled; N'text' when it holds a character outside ASCII, which the
    // server keeps only in a Unicode literal (SQLite reads both alike).
    static QString stringLiteral(const QString &text);
    // N'text' whatever it holds: the fixed T-SQL texts that always write the Unicode form.
    static QString unicodeLiteral(const QString &text);
    // A table, column or database name as this engine reads it whatever it holds, as
    // QSqlDriver::escapeIdentifier: [name] with "]" doubled on SQL Server; SQLite's [name] has no
    // escape, so a name holding "]" is written "name" with its '"' doubled.
    virtual QString identifier(const QString &name) const = 0;
    // The name either engine's identifier() stands for: [name] with "]]" read as "]", "name" with
    // '""' read as '"'; a text not enclosed so is the name itself.
    static QString unquoteIdentifier(const QString &text);
    // A user's text inside a LIKE pattern: "[" read as itself ("[[]"), as the server's LIKE (and
    // the one registered on SQLite) would start a set of characters there. % and _ stay wild.
    static QString likeText(const QString &text);
    // A whole day. SQL Server: 'yyyymmdd', which no DATEFORMAT or login language reads
    // otherwise; SQLite: 'yyyy-mm-dd', the text its days are stored as.
    virtual QString dateLiteral(const QDate &date) const = 0;
    // A time in the caller's format ("hh:nn:ss", "HH:MM"...).
    QString timeLiteral(const QString &format, const QTime &time) const;
    // A moment. SQL Server: 'yyyy-mm-ddThh:nn:ss' (read the same under every DATEFORMAT);
    // SQLite stores 'yyyy-mm-dd hh:nn:ss'.
    virtual QString dateTimeLiteral(const QDateTime &moment) const = 0;
    // A moment to the minute (its seconds 0), in the form of dateTimeLiteral.
    virtual QString minuteLiteral(const QDateTime &moment) const = 0;
    // BIT values: 1 and 0 on both engines.
    static QString booleanLiteral(bool value);
    // A time format of the station ("hh", "nn"/"mm" for minutes, "ss", "zzz") as a Qt pattern.
    static QString qtTimeFormat(const QString &format);

    // ---- expressions
    // String concatenation of SQL expressions: "+" or "||".
    virtual QString concat(const QStringList &parts) const = 0;
    // Position of `needle` in `haystack` (0 when absent): CHARINDEX or instr.
    virtual QString charIndex(const QString &needle, const QString &haystack) const = 0;
    // The day part of a date column as 'yyyy-mm-dd' text, whatever its time.
    virtual QString dayOf(const QString &column) const = 0;
    // A date-time column as 'yyyy-mm-dd hh:mm:ss' text.
    virtual QString momentTextOf(const QString &column) const = 0;
    // The day of a date-time column as a value its day literals compare with.
    virtual QString dayValueOf(const QString &column) const = 0;
    // Hours and minutes of a date-time column as 'hh:mm' text.
    virtual QString hoursMinutesOf(const QString &column) const = 0;

    // ---- bound values: what a parameter holds so the engine stores and compares it as its
    // own date and time columns do.
    virtual QVariant dateValue(const QDate &day) const = 0;
    virtual QVariant dateTimeValue(const QDateTime &moment) const = 0;
    // A time of day on its own (SQL Server: 'hh:mm:ss' text; SQLite: on the zero date).
    virtual QVariant timeOfDayValue(const QTime &time) const = 0;

    // ---- columns
    // The type a column is created or added with; empty for a field class neither can hold.
    virtual QString columnType(const FieldDef &field) const = 0;
    // ALTER TABLE that adds one column of a given type.
    virtual QString addColumnSql(
        const QString &table, const QString &field, const QString &type) const = 0;
    // An index of one column, made only when missing ("IX_<table>_<column>").
    virtual QString createIndexSql(const QString &table, const QString &column) const = 0;
    // CREATE TABLE for the fields, the first one the key; on SQL Server only when it is missing.
    virtual QString createTableSql(const QString &table, const QList<FieldDef> &fields) const = 0;
    // The statement that numbers a numbered column beside another key when a row comes without
    // a value (SQLite numbers only its key); empty when the engine numbers it itself.
    virtual QString numberingSql(const QString &table, const QString &field) const = 0;
    // createTableSql and the numbering of every numbered column after the key.
    QStringList createTableStatements(const QString &table, const QList<FieldDef> &fields) const;
    // Whether the engine runs the station's fixed T-SQL batches as they are written: IF and
    // EXEC batches, procedures and functions, sysobjects and sys.indexes. Where it does not
    // (SQLite), the schema services do the same steps in the engine's own SQL and in C++.
    virtual bool runsServerBatches() const = 0;
    // Whether a text longer than its column's declared size is refused (SQL Server), so that
    // repair widens columns; SQLite keeps any length.
    virtual bool holdsTextToItsSize() const = 0;
    // Whether a text column keeps bytes that are not text as they are (SQLite stores any value
    // in any column); SQL Server's text columns take text only.
    virtual bool holdsBytesInTextColumns() const = 0;
    // Of a module's own texts written once for each engine (a fixed T-SQL batch and the SQLite
    // form of the same step), the one this engine runs.
    template <class T> T pick(T serverBatch, T sqliteForm) const
    {
        if constexpr (std::is_same_v<T, QStringList>)
            noteSqliteForms(serverBatch, sqliteForm);
        else if constexpr (std::is_convertible_v<const T &, QString>)
            noteSqliteForms({ QString(serverBatch) }, { QString(sqliteForm) });
        return runsServerBatches() ? std::move(serverBatch) : std::move(sqliteForm);
    }
    // What makes the server accept an ORDER BY inside a derived table ("SELECT <this>* FROM
    // (...) T"): "TOP 100 PERCENT " on SQL Server; nothing on SQLite. The server still keeps no
    // order of the derived table's rows: the order belongs to the outer query
    // (db::splitTrailingOrderBy).
    virtual QString derivedTableTop() const = 0;
    // `rows` rows of an ordered SELECT after its first `offset`: OFFSET ... FETCH NEXT on SQL
    // Server, which needs the ORDER BY; LIMIT ... OFFSET on SQLite.
    virtual QString pageSql(const QString &selectWithOrder, qint64 offset, int rows) const = 0;
    // The first row of `source` (a table or "(...) T"): TOP 1 or LIMIT 1.
    virtual QString firstRowSql(const QString &columns, const QString &source) const = 0;

    // ---- catalogue (a prefix is "" or a database qualifier with its dot: "[DB]." / "\"DB\".")
    virtual QString tableNamesSql(const QString &prefix) const = 0;
    // One row when the table (bound value) exists.
    virtual QString tableExistsSql(const QString &prefix) const = 0;
    // The user views of a database (prefix as for tableNamesSql), one name per row, sorted.
    virtual QString viewNamesSql(const QString &prefix) const = 0;
    // The column names of a table in table order; schema: the database as catalogueSchema gave it.
    virtual Statement columnNames(const QString &schema, const QString &table) const = 0;
    // COLUMN_NAME and COLUMN_DEFAULT of each column of a table, with :T1 (and :T2) the table.
    virtual QString columnDefaultsSql() const = 0;
    // A column default as the server writes it ("(getdate())", "(N'x')", "((0))").
    virtual QString serverDefaultText(const QString &stored) const = 0;

    // ---- statements
    // Prepares one statement on an open connection without running it (SQL Server: FMTONLY;
    // SQLite: its own prepare, a second statement after it refused).
    virtual Described describe(Connection &connection, const QString &sql) const = 0;

    // ---- writes
    // One statement that adds 1 to a number column of the rows a condition picks and gives the
    // number as it was: a counter read and moved on without a second station between.
    virtual QString incrementReturningOldSql(
        const QString &table, const QString &column, const QString &condition) const = 0;
    // An INSERT of one row that runs only while the table is empty.
    virtual QString insertWhenEmptySql(
        const QString &table, const QString &columns, const QString &values) const = 0;
    // Runs an INSERT prepared on `q` (parameters bound) and gives the engine's new key.
    virtual QVariant insertReadingKey(Query &q) const = 0;
    // The INSERT text to prepare for insertReadingKey.
    virtual QString insertReadingKeySql(const QString &insert) const = 0;

    // ---- errors
    enum class ConstraintFault { None, Reference, DuplicateKey };
    // What broke, by one of an error's native codes.
    virtual ConstraintFault constraintFault(const QString &nativeCode) const = 0;
    // The table named by a reference error's message; empty when the engine names none.
    virtual QString referringTable(const QString &serverMessage) const = 0;
    // The names of the tables whose foreign keys refer to table :T, in name order.
    virtual QString referringTablesSql() const = 0;

private:
    // The SQLite form of a pick is no server text (platform/db/ServerTextCapture).
    static void noteSqliteForms(const QStringList &serverBatch, const QStringList &sqliteForm);
};

// The one dialect of each engine.
const Dialect &dialectFor(Engine engine);
// The dialect the station's statements are written in (T-SQL, as SQL Server runs them): what SQL
// is built with where no connection names its engine.
const Dialect &writtenDialect();

// ---- the SQLite form of the modules' fixed T-SQL column texts
// A T-SQL column definition (type and constraints) in SQLite's words; `identity` tells whether it
// was an IDENTITY column. Text columns get the Turkish collation the server's texts compare by.
QString sqliteColumnDefinition(QString definition, bool *identity = nullptr);
// CREATE TABLE IF NOT EXISTS from a T-SQL column list whose key column is `key` (its table
// constraints and file group dropped), then the numbering of each other IDENTITY column.
QStringList sqliteCreateTableSql(const QString &table, const QString &key, const QString &columns);

} // namespace db
