/*
 * Runs the statements behind datasets on two paths: SQLite through its C API, and other servers
 * through QSqlQuery. DataSetStatement::select reads a whole result into DataSetRows, and execute
 * runs a write and returns its row count and, on request, the new key. DataSetCursor reads a
 * result in steps into a DataSetStore. start prepares the statement and takes the first step, and
 * fetch stores rows one step ahead. When an SQLite statement only reads, the rest can later be
 * read again by LIMIT/OFFSET texts (resume, fetchPart, walk) and counted by a count(*) text.
 * SqliteBatch prepares texts of several statements and lets the connection keep a single plain
 * statement for reuse, and StatementTimer reports every run to the connection's hooks.
 */
#include "platform/db/DataSetStatement.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSetStore.h"
#include "platform/db/Error.h"
#include "platform/db/SqlTokens.h"
#include "platform/sys/DateTimeValue.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <sqlite3.h>
#include <utility>

namespace db {

namespace {

// Gives the raw sqlite3 pointer only when the connection's Qt driver hands out a handle typed
// "sqlite3*". Any other driver, or an invalid handle, gives null, which every caller treats as a
// closed connection.
sqlite3 *sqliteHandle(Connection *connection)
{
    const QVariant h = connection->database().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The variant holds the pointer itself, so its data is read as a pointer to a sqlite3 pointer.
    return *static_cast<sqlite3 *const *>(h.constData());
}

// A locked or unwritable file and a timeout get the connection's clear texts.
[[noreturn]] void raiseSqlite(Connection *connection, sqlite3 *db, const QString &statement)
{
    // Passes the extended error code and the message of the last failing call on this handle. It
    // must run before another call on db replaces them.
    connection->raiseEngineError(QString::number(sqlite3_extended_errcode(db)),
        QString::fromUtf8(sqlite3_errmsg(db)), statement);
}

// Finalizes the statement it holds when it leaves scope. SQLite ignores finalizing null, so an
// empty guard does nothing. Callers take the pointer out with std::exchange to keep the statement
// alive past the guard.
struct StatementGuard
{
    sqlite3_stmt *stmt = nullptr;
    ~StatementGuard() { sqlite3_finalize(stmt); }
};

void bindSqlite(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    // An invalid variant and a null one both bind SQL NULL.
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    QString text;
    // Every integer type is bound through toLongLong as a 64-bit integer. Floats are bound as
    // doubles, and byte arrays as blobs.
    switch (value.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because the local array dies when this
        // function returns.
        sqlite3_bind_blob64(
            stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    // Dates and times are bound as text in the forms the sys helpers write. Any other type is
    // bound as its toString() text.
    case QMetaType::QDate:
        text = sys::sqliteDate(value.toDate());
        break;
    case QMetaType::QDateTime:
        text = sys::sqliteDateTime(value.toDateTime());
        break;
    case QMetaType::QTime:
        text = sys::sqliteTimeOfDay(value.toTime());
        break;
    default:
        text = value.toString();
    }
    const QByteArray utf8 = text.toUtf8();
    // The text is bound as UTF-8 with its byte length, so no terminating zero is needed, and
    // SQLite copies it.
    sqlite3_bind_text64(
        stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Converts by the storage class of this row's value, not by the column's declared type. Integers
// become qlonglong, text is decoded from UTF-8 by its byte count, and blobs are copied into a
// QByteArray. NULL, or any other class, gives an invalid QVariant.
QVariant readSqlite(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT:
        return QVariant(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                sqlite3_column_bytes(stmt, column)));
    case SQLITE_BLOB: {
        const void *data = sqlite3_column_blob(stmt, column);
        return QVariant(
            QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(stmt, column)));
    }
    default:
        return QVariant();
    }
}

// True when the text after a prepared statement holds only white space and semicolons. A null tail
// counts as blank. A trailing comment is not blank here.
bool onlyBlanks(const char *tail)
{
    for (; tail && *tail; ++tail)
        if (!QChar::isSpace(uchar(*tail)) && *tail != ';')
            return false;
    return true;
}

// Only plain statements stay prepared: a PRAGMA's result is fixed when it is prepared.
bool keepable(const char *sql)
{
    while (*sql && QChar::isSpace(uchar(*sql)))
        ++sql;
    for (const char *word : { "SELECT", "INSERT", "UPDATE", "DELETE", "WITH", "REPLACE" })
        if (qstrnicmp(sql, word, qstrlen(word)) == 0
            && !QChar::isLetterOrNumber(uchar(sql[qstrlen(word)])))
            return true;
    return false;
}

// Prepares every statement of a batch in turn; all but the last run to completion here. A text
// of one statement is prepared once per connection and kept there for the next run.
class SqliteBatch
{
public:
    // Takes the SQLite handle at construction and raises at once when there is none, so the other
    // members may use m_db unchecked.
    SqliteBatch(Connection *connection, const QString &tsql, const QVariantList &params)
        : m_connection(connection)
        , m_tsql(tsql)
        , m_db(sqliteHandle(connection))
        , m_params(params)
    {
        if (!m_db)
            raiseStatementError(connection, QStringLiteral("SQLite bağlantısı açık değil"), tsql);
    }

    ~SqliteBatch()
    {
        // A kept statement goes back to the connection instead of being finalized. The exchange
        // empties the guard so it does not finalize the statement as well.
        if (m_keep)
            m_connection->keepStatement(m_tsql, std::exchange(m_last.stmt, nullptr));
    }

    // Hands the last statement over, with whether it goes back to the connection's kept ones.
    sqlite3_stmt *release(bool *keep)
    {
        *keep = std::exchange(m_keep, false);
        // Clearing m_keep above and the guard here means the destructor neither keeps nor
        // finalizes what the caller now owns.
        return std::exchange(m_last.stmt, nullptr);
    }
    // The values bound to the last statement.
    QVariantList lastParams() const { return m_params.mid(m_lastFirst, m_used - m_lastFirst); }

    // Leaves the last statement prepared and bound, ready to step.
    sqlite3_stmt *prepareLast()
    {
        // A kept statement of the same text skips translation and preparation. A text is only kept
        // when it held one statement, so binding starts again at the first value.
        if (sqlite3_stmt *kept = m_connection->takeStatement(m_tsql)) {
            m_last.stmt = kept;
            m_keep = true;
            bind(kept);
            return kept;
        }
        // m_utf8 holds the translated bytes that m_tail walks through, so it must live as long as
        // the loop.
        m_utf8 = m_connection->translate(m_tsql).toUtf8();
        m_tail = m_utf8.constData();
        // Each pass prepares the next statement from the tail. Earlier statements run to
        // completion here, and each takes its values from the list in turn.
        for (bool first = true;; first = false) {
            sqlite3_stmt *stmt = nullptr;
            const char *tail = nullptr;
            const char *head = m_tail;
            if (sqlite3_prepare_v2(m_db, m_tail, -1, &stmt, &tail) != SQLITE_OK)
                raiseSqlite(m_connection, m_db, m_tsql);
            m_tail = tail;
            if (!stmt) // only blanks or a comment left
                return m_last.stmt;
            // The previous statement is finalized only after the next one prepared, so m_last
            // always holds the latest one, which is the one returned.
            sqlite3_finalize(m_last.stmt);
            m_last.stmt = stmt;
            const bool last = onlyBlanks(m_tail);
            // Only a text of one plain statement is kept. "SELECT 1; SELECT 2" is never kept,
            // because its last statement is not prepared on the first pass.
            m_keep = first && last && keepable(head);
            bind(stmt);
            if (last)
                return stmt;
            stepToEnd(stmt);
        }
    }

    // Discards every row. Any result other than SQLITE_DONE raises the engine's error.
    void stepToEnd(sqlite3_stmt *stmt)
    {
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) { }
        if (rc != SQLITE_DONE)
            raiseSqlite(m_connection, m_db, m_tsql);
    }

    sqlite3 *handle() const { return m_db; }

private:
    // Takes this statement's parameter count from the shared list in order. With values [1,2,3], a
    // first statement needing 2 binds 1 and 2; the last needing 1 binds 3, and m_lastFirst becomes
    // 2. Too few values raise an error.
    void bind(sqlite3_stmt *stmt)
    {
        m_lastFirst = m_used;
        const int count = sqlite3_bind_parameter_count(stmt);
        if (m_used + count > m_params.size())
            raiseStatementError(m_connection,
                QStringLiteral("Parametre sayısı eksik (%1 gerekli, %2 verildi)")
                    .arg(m_used + count)
                    .arg(m_params.size()),
                m_tsql);
        for (int i = 0; i < count; ++i)
            bindSqlite(stmt, i + 1, m_params.at(m_used + i));
        m_used += count;
    }

    Connection *m_connection;
    QString m_tsql;
    sqlite3 *m_db;
    QByteArray m_utf8;
    QVariantList m_params;
    // Points into m_utf8 at the text not yet prepared.
    const char *m_tail = nullptr;
    // How many values earlier statements of the batch have bound.
    int m_used = 0;
    int m_lastFirst = 0;
    bool m_keep = false;
    StatementGuard m_last;
};

// Times a statement and reports it to the connection's hooks, also when it fails.
class StatementTimer
{
public:
    // The start is reported before the clock starts, so the hook's own time is not counted.
    StatementTimer(Connection *connection, const QString &sql)
        : m_connection(connection)
        , m_sql(sql)
    {
        m_connection->notifyStatementStarting(sql);
        m_timer.start();
    }
    // When an exception unwinds before succeeded() is called, the run is reported as failed with
    // the time spent so far.
    ~StatementTimer() { m_connection->notifyStatementFinished(m_sql, m_timer.elapsed(), m_ok); }
    void succeeded() { m_ok = true; }

private:
    Connection *m_connection;
    QString m_sql;
    QElapsedTimer m_timer;
    bool m_ok = false;
};

// Maps the driver's type ID first, giving string and binary types the field's length. Unlisted
// codes fall back to the field's Qt meta type, and anything else becomes a wide string sized by
// that length.
FieldType typeOfOdbc(const QSqlField &field, int *size)
{
    *size = 0;
    // QSqlField gives -1 when the length is unknown, so the length is clamped at zero.
    const int length = qMax(0, int(field.length()));
    switch (field.typeID()) {
    case 1: // SQL_CHAR
        *size = length;
        return ftFixedChar;
    case 12: // SQL_VARCHAR
        *size = length;
        return ftString;
    case -8: // SQL_WCHAR
        *size = length;
        return ftFixedWideChar;
    case -9: // SQL_WVARCHAR
        *size = length;
        return ftWideString;
    case -1: // SQL_LONGVARCHAR
        return ftMemo;
    case -10: // SQL_WLONGVARCHAR
        return ftWideMemo;
    case 4:
        return ftInteger;
    case 5:
        return ftSmallint;
    case -6:
        return ftWord;
    case -5:
        return ftLargeint;
    case -7:
        return ftBoolean;
    case 6:
    case 7:
    case 8:
        return ftFloat;
    case 2:
    case 3:
        *size = qMax(0, int(field.precision()));
        return ftBCD;
    case 91:
        return ftDate;
    case 92:
        return ftTime;
    case 93:
    case 11:
        return ftDateTime;
    case -11:
        *size = 38;
        return ftGuid;
    case -2:
        *size = length;
        return ftBytes;
    case -3:
        *size = length;
        return ftVarBytes;
    case -4:
        return ftBlob;
    default:
        break;
    }
    // Codes outside the table are typed by the variant type the driver reports.
    switch (field.metaType().id()) {
    case QMetaType::Int:
        return ftInteger;
    case QMetaType::LongLong:
        return ftLargeint;
    case QMetaType::Double:
        return ftFloat;
    case QMetaType::Bool:
        return ftBoolean;
    case QMetaType::QDateTime:
        return ftDateTime;
    case QMetaType::QDate:
        return ftDate;
    case QMetaType::QTime:
        return ftTime;
    case QMetaType::QByteArray:
        return ftBlob;
    default:
        *size = length;
        return ftWideString;
    }
}

// Runs a server statement forward-only with its bound values and describes the columns of its
// result: a batch's row-less statements come first, the last result with columns is the data.
QVector<DataSetColumn> startServerQuery(
    QSqlQuery &q, Connection *connection, const QString &tsql, const QVariantList &params)
{
    // Set before prepare, so the driver does not need a scrollable cursor for the statement.
    q.setForwardOnly(true);
    if (!q.prepare(tsql))
        connection->raise(q.lastError(), tsql);
    // The command timeout is applied between prepare and exec, so it covers the run.
    connection->applyCommandTimeout(q);
    for (const QVariant &v : params)
        q.addBindValue(v);
    if (!q.exec())
        connection->raise(q.lastError(), tsql);
    // Skips row-less results until one is a SELECT or none remain. When none remain the record is
    // empty, and so are the columns returned.
    while (!q.isSelect() && q.nextResult()) { }
    const QSqlRecord record = q.record();
    QVector<DataSetColumn> columns(record.count());
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        DataSetColumn &c = columns[i];
        c.name = f.name();
        c.table = f.tableName();
        c.column = f.name();
        // typeOfOdbc also fills in the column's size.
        c.type = typeOfOdbc(f, &c.size);
        c.autoIncrement = f.isAutoValue();
    }
    return columns;
}

// A column without a declared type (an expression) is typed by its first value.
void typeByValues(DataSetRows &rows, int column)
{
    // Scans every row, whatever the comment above says. Text wins over everything, a double
    // outranks integers, and integers become Largeint once a value leaves the 32-bit range. So 5,
    // then 3000000000, then 2.5 gives Integer, then Largeint, then Float.
    DataSetColumn &c = rows.columns[column];
    int longest = 0;
    c.type = ftUnknown;
    for (const std::vector<QVariant> &row : rows.rows) {
        const QVariant &v = row[size_t(column)];
        if (v.isNull())
            continue;
        switch (v.typeId()) {
        case QMetaType::LongLong: {
            const qlonglong n = v.toLongLong();
            // An integer never narrows a column already typed wider. For example 3000000000
            // followed by 7 stays Largeint.
            if (c.type != ftLargeint && c.type != ftFloat && c.type != ftWideString)
                c.type = (n >= INT_MIN && n <= INT_MAX) ? ftInteger : ftLargeint;
            break;
        }
        case QMetaType::Double:
            if (c.type != ftWideString)
                c.type = ftFloat;
            break;
        case QMetaType::QByteArray:
            // A blob sets Blob, but a later number or text value replaces it.
            c.type = ftBlob;
            break;
        default:
            c.type = ftWideString;
            longest = qMax(longest, int(v.toString().size()));
        }
    }
    // A column of only nulls becomes a wide string of size 1. Text columns are sized by their
    // longest value in characters, e.g. "abc" and "x" give 3.
    if (c.type == ftUnknown || c.type == ftWideString) {
        c.type = ftWideString;
        c.size = qMax(longest, 1);
    }
}

} // namespace

[[noreturn]] void raiseStatementError(
    const Connection *connection, const QString &message, const QString &statement)
{
    // Without a connection the error names SQLite and no source. The engine code is left empty.
    throw Error(connection ? connection->engine() : Engine::SQLite, {}, message, statement,
        connection ? connection->sourceName() : QString());
}

DataSetStatement::DataSetStatement(Connection *connection, const QString &tsql)
    : m_connection(connection)
    , m_tsql(tsql)
{
}

// The cache is thread_local, so it needs no lock. It holds at most 1000 declared types; further
// ones are computed on every call without being stored.
FieldType DataSetStatement::typeOfDeclared(const QString &declared, int *size)
{
    // Every open maps the declared type of each column, and a database declares few types.
    thread_local QHash<QString, QPair<FieldType, int>> known;
    const auto it = known.constFind(declared);
    if (it != known.constEnd()) {
        *size = it->second;
        return it->first;
    }
    const FieldType type = typeOfDeclaredText(declared, size);
    if (known.size() < 1000)
        known.insert(declared, { type, *size });
    return type;
}

// Works on the trimmed, upper-cased text. The base is the part before the first bracket, and the
// regular expression takes the first size, or MAX, and an optional second number. For example
// "nvarchar(50)" gives WideString of size 50, "NVARCHAR(MAX)" gives WideMemo, and a bare
// "NVARCHAR" gives the fallback size 4000.
FieldType DataSetStatement::typeOfDeclaredText(const QString &declared, int *size)
{
    *size = 0;
    const QString t = declared.trimmed().toUpper();
    static const QRegularExpression sized(QStringLiteral("\\(\\s*(\\d+|MAX)\\s*(?:,\\s*(\\d+))?"));
    const QRegularExpressionMatch m = sized.match(t);
    const bool isMax = m.hasMatch() && m.captured(1) == QStringLiteral("MAX");
    const int n = m.hasMatch() && !isMax ? m.captured(1).toInt() : 0;
    const QString base = t.section(u'(', 0, 0).trimmed();
    auto text = [&](FieldType fixedSize, FieldType memo, int fallback) {
        if (isMax)
            return memo;
        *size = n > 0 ? n : fallback;
        return fixedSize;
    };
    // An empty declaration, as an expression column has, stays ftUnknown so that select types it
    // by its values.
    if (base.isEmpty())
        return ftUnknown;
    if (base == QStringLiteral("BIGINT"))
        return ftLargeint;
    if (base == QStringLiteral("SMALLINT"))
        return ftSmallint;
    if (base == QStringLiteral("TINYINT"))
        return ftWord;
    // Comes after the exact BIGINT, SMALLINT and TINYINT checks, so any other base containing INT
    // is Integer. "INTEGER" and "MEDIUMINT" are Integer, and so is "UNSIGNED BIG INT", because it
    // is not exactly "BIGINT".
    if (base.contains(QStringLiteral("INT")) || base == QStringLiteral("COUNTER"))
        return ftInteger;
    if (base == QStringLiteral("BIT") || base.startsWith(QStringLiteral("BOOL")))
        return ftBoolean;
    if (base == QStringLiteral("NVARCHAR") || base == QStringLiteral("NATIONAL VARCHAR"))
        return text(ftWideString, ftWideMemo, 4000);
    if (base == QStringLiteral("NCHAR"))
        return text(ftFixedWideChar, ftWideMemo, 1);
    if (base == QStringLiteral("VARCHAR") || base == QStringLiteral("VARCHAR2"))
        return text(ftString, ftMemo, 8000);
    if (base == QStringLiteral("CHAR") || base == QStringLiteral("CHARACTER"))
        return text(ftFixedChar, ftMemo, 1);
    if (base == QStringLiteral("NTEXT"))
        return ftWideMemo;
    if (base == QStringLiteral("TEXT") || base == QStringLiteral("CLOB")
        || base == QStringLiteral("MEMO"))
        return ftMemo;
    if (base == QStringLiteral("MONEY") || base == QStringLiteral("SMALLMONEY")
        || base == QStringLiteral("CURRENCY"))
        return ftCurrency;
    if (base == QStringLiteral("REAL") || base == QStringLiteral("FLOAT")
        || base.startsWith(QStringLiteral("DOUBLE")))
        return ftFloat;
    if (base == QStringLiteral("DECIMAL") || base == QStringLiteral("NUMERIC")) {
        *size = m.hasMatch() ? m.captured(2).toInt() : 0;
        return ftBCD;
    }
    if (base == QStringLiteral("DATETIME") || base == QStringLiteral("SMALLDATETIME")
        || base == QStringLiteral("DATETIME2") || base == QStringLiteral("TIMESTAMP"))
        return ftDateTime;
    if (base == QStringLiteral("DATE"))
        return ftDate;
    if (base == QStringLiteral("TIME"))
        return ftTime;
    if (base == QStringLiteral("UNIQUEIDENTIFIER") || base == QStringLiteral("GUID")) {
        *size = 38;
        return ftGuid;
    }
    if (base == QStringLiteral("VARBINARY"))
        return isMax ? ftBlob : (*size = n, ftVarBytes);
    if (base == QStringLiteral("BINARY"))
        return (*size = n, ftBytes);
    if (base == QStringLiteral("BLOB") || base == QStringLiteral("IMAGE"))
        return ftBlob;
    *size = 255;
    return ftWideString;
}

DataSetTableInfo DataSetStatement::tableInfo(
    Connection *connection, const QString &table, bool justRead)
{
    DataSetTableInfo info;
    const QString name = Dialect::unquoteIdentifier(table.trimmed());
    if (name.isEmpty())
        return info;
    if (connection->engine() == Engine::SQLite) {
        sqlite3 *db = sqliteHandle(connection);
        if (!db)
            return info;
        StatementGuard g;
        const auto quoted
            = [](const QString &part) { return dialectFor(Engine::SQLite).identifier(part); };
        // "schema.table" names a table of an attached database.
        const qsizetype dot = name.indexOf(u'.');
        const QString schemaName = dot > 0 ? name.left(dot) : QString();
        const QString tableName = dot > 0 ? name.mid(dot + 1) : name;
        // With justRead, a cached answer is returned without asking the engine. Without it the
        // table is always read again and the cache is refreshed.
        if (const DataSetTableInfo *kept
            = justRead ? connection->keptTableInfo(schemaName, tableName) : nullptr)
            return *kept;
        const QString schema = dot > 0 ? quoted(schemaName) + u'.' : QString();
        const QByteArray sql
            = QStringLiteral("PRAGMA %1table_info(%2)").arg(schema, quoted(tableName)).toUtf8();
        // A failed prepare returns the empty info and caches nothing.
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &g.stmt, nullptr) != SQLITE_OK)
            return info;
        QStringList intKeys;
        while (sqlite3_step(g.stmt) == SQLITE_ROW) {
            info.exists = true;
            const QString column = readSqlite(g.stmt, 1).toString();
            const QString type = readSqlite(g.stmt, 2).toString();
            const bool notNull = sqlite3_column_int(g.stmt, 3) != 0;
            const bool hasDefault = sqlite3_column_type(g.stmt, 4) != SQLITE_NULL;
            const int pk = sqlite3_column_int(g.stmt, 5);
            info.columns << column;
            // pk is the column's 1-based place in the key, so keys is padded and filled by that
            // place. If a has pk 2 and comes before b with pk 1, keys becomes ["", "a"], and b
            // then fills the first slot.
            if (pk > 0) {
                while (info.keys.size() < pk)
                    info.keys << QString();
                info.keys[pk - 1] = column;
                if (type.compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) == 0)
                    intKeys << column;
            }
            // Lists the not-null columns without a default that are outside the key.
            if (notNull && !hasDefault && pk == 0)
                info.notNullWithoutDefault << column;
        }
        // A single INTEGER primary key is the rowid: the engine numbers it.
        if (info.keys.size() == 1 && intKeys.size() == 1)
            info.autoIncrementColumn = intKeys.first();
        connection->keepTableInfo(schemaName, tableName, info);
        return info;
    }
    // Other engines: justRead is ignored, and the table is read from the driver on every call.
    QSqlDatabase db = connection->database();
    const QSqlRecord record = db.record(name);
    info.exists = !record.isEmpty();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        info.columns << f.name();
        if (f.isAutoValue())
            info.autoIncrementColumn = f.name();
        // Only required columns with no valid default and no auto value are listed.
        if (f.requiredStatus() == QSqlField::Required && !f.defaultValue().isValid()
            && !f.isAutoValue())
            info.notNullWithoutDefault << f.name();
    }
    const QSqlIndex pk = db.primaryIndex(name);
    for (int i = 0; i < pk.count(); ++i)
        info.keys << pk.fieldName(i);
    return info;
}

// Reads the whole result at once. spareColumns reserves room in each row so that callers can
// append values without reallocating.
DataSetRows DataSetStatement::select(const QVariantList &params, int spareColumns) const
{
    // The connection is opened before the timer starts, so opening it is not timed as part of the
    // statement.
    m_connection->ensureOpen();
    DataSetRows rows;
    StatementTimer timer(m_connection, m_tsql);
    if (m_connection->engine() == Engine::SQLite) {
        SqliteBatch batch(m_connection, m_tsql, params);
        sqlite3_stmt *stmt = batch.prepareLast();
        // Columns are read after the first step: a kept statement is prepared again by the
        // engine there when the schema changed, and may then have other columns.
        int rc = stmt ? sqlite3_step(stmt) : SQLITE_DONE;
        const int n = stmt ? sqlite3_column_count(stmt) : 0;
        // A statement without columns is still run to its end for its effects, then raises because
        // select needs rows. An engine error met on the way is raised first.
        if (n == 0) {
            if (rc == SQLITE_ROW)
                batch.stepToEnd(stmt);
            else if (rc != SQLITE_DONE)
                raiseSqlite(m_connection, batch.handle(), m_tsql);
            raiseStatementError(m_connection, QStringLiteral("Komut kayıt döndürmedi"), m_tsql);
        }
        rows.columns.resize(n);
        for (int i = 0; i < n; ++i) {
            DataSetColumn &c = rows.columns[i];
            c.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
            c.table = QString::fromUtf8(sqlite3_column_table_name(stmt, i));
            c.column = QString::fromUtf8(sqlite3_column_origin_name(stmt, i));
            c.declaredType = QString::fromUtf8(sqlite3_column_decltype(stmt, i));
            c.type = typeOfDeclared(c.declaredType, &c.size);
        }
        // The loop starts with the row the first step already produced.
        for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
            std::vector<QVariant> &row = rows.rows.emplace_back();
            row.reserve(size_t(n + spareColumns));
            for (int i = 0; i < n; ++i)
                row.push_back(readSqlite(stmt, i));
        }
        if (rc != SQLITE_DONE)
            raiseSqlite(m_connection, batch.handle(), m_tsql);
        // Columns the declarations left untyped are typed only after every row is read.
        for (int i = 0; i < n; ++i)
            if (rows.columns[i].type == ftUnknown)
                typeByValues(rows, i);
        // Success is marked only here. Every raise above leaves the timer to report a failure,
        // while the batch's destructor still hands a kept statement back.
        timer.succeeded();
        return rows;
    }
    QSqlQuery q(m_connection->database());
    rows.columns = startServerQuery(q, m_connection, m_tsql, params);
    const int n = int(rows.columns.size());
    while (q.next()) {
        std::vector<QVariant> &row = rows.rows.emplace_back();
        row.reserve(size_t(n + spareColumns));
        for (int i = 0; i < n; ++i)
            row.push_back(q.value(i));
    }
    // next() returns false both at the end and on an error; only lastError tells them apart.
    if (q.lastError().isValid())
        m_connection->raise(q.lastError(), m_tsql);
    timer.succeeded();
    return rows;
}

// On SQLite the count is the connection's change total after the run minus the total before, so it
// covers every statement of a batch: two UPDATEs of 3 and 2 rows give 5.
int DataSetStatement::execute(const QVariantList &params, qint64 *insertId) const
{
    m_connection->ensureOpen();
    StatementTimer timer(m_connection, m_tsql);
    if (m_connection->engine() == Engine::SQLite) {
        SqliteBatch batch(m_connection, m_tsql, params);
        sqlite3 *db = batch.handle();
        const qint64 before = sqlite3_total_changes64(db);
        if (sqlite3_stmt *stmt = batch.prepareLast())
            batch.stepToEnd(stmt);
        const int affected = int(sqlite3_total_changes64(db) - before);
        if (insertId)
            *insertId = sqlite3_last_insert_rowid(db);
        timer.succeeded();
        return affected;
    }
    // Forward only: the driver runs a scrollable statement inside a server cursor call, whose
    // answer carries no count of the rows written. A session statement runs as it stands (a
    // prepared call would end its SET or #table); the others are prepared with their values.
    QSqlQuery q(m_connection->database());
    q.setForwardOnly(true);
    // Values can only be sent through a prepared call, so a text runs directly only when it has
    // none.
    const bool direct
        = params.isEmpty() && (needsDirectExecution(m_tsql) || holdsColonName(m_tsql));
    // The new key comes from the insert's own batch: a later SELECT @@IDENTITY would be a call
    // of its own and read the key a trigger made.
    const QString text = insertId
        ? m_tsql + QStringLiteral("\rSELECT CAST(SCOPE_IDENTITY() AS BIGINT)")
        : m_tsql;
    bool ok = false;
    if (direct) {
        ok = q.exec(text);
    } else if (q.prepare(text)) {
        m_connection->applyCommandTimeout(q);
        for (const QVariant &v : params)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok)
        m_connection->raise(q.lastError(), m_tsql);
    // -1 when the server gave no count: never read as "no row".
    int affected = q.isSelect() ? -1 : q.numRowsAffected();
    if (insertId) {
        // Skips row-less results until the SELECT of the key is reached.
        while (!q.isSelect() && q.nextResult()) { }
        // A null key leaves *insertId unchanged and the count as the driver gave it.
        if (q.isSelect() && q.next() && !q.value(0).isNull()) {
            *insertId = q.value(0).toLongLong();
            // The key is this insert's own: its row was written, whatever count the driver kept
            // of the statement before the key's.
            if (affected < 0)
                affected = 1;
        }
    }
    timer.succeeded();
    return affected;
}

// ---- cursor ----

namespace {

// Where the clauses of an SQLite SELECT that stand outside every bracket begin (its last ORDER
// BY and LIMIT), as byte offsets of the text; -1 for none.
struct TopLevelClauses
{
    // Byte offset of the ORDER of the last top-level ORDER BY.
    qsizetype orderBy = -1;
    // Byte offset of the last top-level LIMIT.
    qsizetype limit = -1;
    qsizetype end = 0; // the text without its closing blanks, comments and semicolons
};

// Works on tokens, so brackets, strings and comments are handled by sqlTokens. Words inside
// brackets are skipped, and a later clause replaces an earlier one. For "SELECT a FROM t ORDER BY
// a LIMIT 5;", orderBy is the offset of ORDER, limit that of LIMIT, and end falls just before the
// semicolon.
TopLevelClauses topLevelClauses(const QByteArray &sql)
{
    const QString text = QString::fromUtf8(sql);
    int orderBy = -1;
    int limit = -1;
    int end = 0;
    int order = -1; // an ORDER whose BY may follow
    for (const SqlToken &t : sqlTokens(text)) {
        if (t.trivia() || t.isPunct(u';'))
            continue;
        // Every real token moves end, bracketed ones included, so end lies just after the last
        // token that is not a semicolon.
        end = t.offset + int(t.text.size());
        if (t.kind == SqlToken::Word && t.depth > 0)
            continue;
        // An ORDER counts only when BY is the very next token that is not trivia.
        if (t.isWord("BY") && order >= 0)
            orderBy = order;
        if (t.isWord("LIMIT"))
            limit = t.offset;
        // Any other token drops a pending ORDER.
        order = t.isWord("ORDER") ? t.offset : -1;
    }
    const auto bytes = [&text](int offset) -> qsizetype {
        // Token offsets count characters, while callers cut the UTF-8 bytes, so each offset
        // becomes the byte length of the text before it.
        return offset < 0 ? -1 : QStringView(text).left(offset).toUtf8().size();
    };
    return { bytes(orderBy), bytes(limit), bytes(end) };
}

// A statement whose rows can be read again by position: a query that only reads.
bool readablePart(sqlite3_stmt *stmt)
{
    if (!sqlite3_stmt_readonly(stmt))
        return false;
    const char *sql = sqlite3_sql(stmt);
    if (!sql)
        return false;
    while (*sql && QChar::isSpace(uchar(*sql)))
        ++sql;
    for (const char *word : { "SELECT", "WITH", "VALUES" })
        if (qstrnicmp(sql, word, qstrlen(word)) == 0
            && !QChar::isLetterOrNumber(uchar(sql[qstrlen(word)])))
            return true;
    return false;
}

[[noreturn]] void raiseTooBig(const Connection *connection, const QString &tsql)
{
    // The message gives the limit in megabytes: MaxResultBytes shifted right by 20.
    throw Error(connection ? connection->engine() : Engine::SQLite, QStringLiteral("TOOBIG"),
        QStringLiteral("Sorgunun sonucu %1 MB'ı aşıyor; okunmadı. Sorguyu daha az satır ya da "
                       "sütun verecek biçimde daraltın.")
            .arg(MaxResultBytes >> 20),
        tsql, connection ? connection->sourceName() : QString());
}

// Bytes of the texts and blobs of a row before any is taken from the engine: a zeroblob is
// counted without being made.
qint64 sqliteRowBytes(sqlite3_stmt *stmt, int n)
{
    // Only text and blob values count; numbers and nulls add nothing.
    qint64 bytes = 0;
    for (int i = 0; i < n; ++i) {
        const int type = sqlite3_column_type(stmt, i);
        if (type == SQLITE_TEXT || type == SQLITE_BLOB)
            bytes += sqlite3_column_bytes(stmt, i);
    }
    return bytes;
}

void storeSqlite(DataSetStore &store, quint32 slot, sqlite3_stmt *stmt, int n,
    const Connection *connection, const QString &tsql)
{
    // Checked before any value of the row is copied, so an oversized row raises with its slot
    // still holding only nulls.
    if (store.valueBytes() + sqliteRowBytes(stmt, n) > MaxResultBytes)
        raiseTooBig(connection, tsql);
    for (int i = 0; i < n; ++i) {
        switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
            store.setInteger(slot, i, sqlite3_column_int64(stmt, i));
            break;
        case SQLITE_FLOAT:
            store.setReal(slot, i, sqlite3_column_double(stmt, i));
            break;
        case SQLITE_TEXT:
            store.setUtf8(slot, i, reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                sqlite3_column_bytes(stmt, i));
            break;
        case SQLITE_BLOB:
            store.setBlob(slot, i, sqlite3_column_blob(stmt, i), sqlite3_column_bytes(stmt, i));
            break;
        default:
            break; // a new slot holds nulls
        }
    }
}

} // namespace

// Drops the top-level ORDER BY, which cannot change a count, but keeps a LIMIT written after it.
// "SELECT * FROM t ORDER BY a LIMIT 10" becomes a count(*) over "SELECT * FROM t LIMIT 10".
QByteArray DataSetCursor::countText(const QByteArray &select)
{
    const TopLevelClauses c = topLevelClauses(select);
    QByteArray body = select.left(c.end);
    if (c.orderBy >= 0)
        body = select.left(c.orderBy)
            + (c.limit > c.orderBy ? select.mid(c.limit, c.end - c.limit) : QByteArray());
    return "SELECT count(*) FROM (\n" + body + "\n)";
}

// A negative limit is written as LIMIT -1, which SQLite reads as no limit. "SELECT * FROM t ORDER
// BY a" with limit 100 and offset 200 becomes that text followed by " LIMIT 100 OFFSET 200", so
// parts keep the statement's order.
QByteArray DataSetCursor::partText(const QByteArray &select, qint64 limit, qint64 offset)
{
    const TopLevelClauses c = topLevelClauses(select);
    const QByteArray body = select.left(c.end);
    const QByteArray part = " LIMIT " + QByteArray::number(limit < 0 ? -1 : limit) + " OFFSET "
        + QByteArray::number(offset);
    // A SELECT with a limit of its own is read by parts of its result.
    if (c.limit >= 0)
        return "SELECT * FROM (\n" + body + "\n)" + part;
    return body + '\n' + part;
}

// A named nested type over StatementTimer, so the cursor can hold one by pointer from one call to
// the next.
class DataSetCursor::Timer : public StatementTimer
{
public:
    using StatementTimer::StatementTimer;
};

// SQLite side of a cursor: either a live statement that is stepped across fetch calls, or, after a
// pause, the text and values used to read the rest by position.
struct DataSetCursor::Sqlite
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr; // while a read is under way
    bool keep = false; // stmt is the connection's kept statement of the text
    bool parts = false; // the rest may be read by a statement of its own
    bool tried = false; // the text of such a statement was prepared once
    int rc = SQLITE_DONE; // of the last step: SQLITE_ROW while a row waits to be stored
    qint64 limit = -1; // rows the statement under way may give; -1 all
    qint64 given = 0; // rows it gave
    QByteArray text; // the last statement as SQLite runs it
    QVariantList params;

    // The statement under way is given back: its read, and the snapshot it held, end.
    void release(Connection *connection, const QString &tsql)
    {
        // Nothing happens when no read is under way, so pause and close may both call it.
        if (!stmt)
            return;
        if (keep)
            connection->keepStatement(tsql, stmt);
        else
            sqlite3_finalize(stmt);
        stmt = nullptr;
        keep = false;
    }
};

// Server side of a cursor: a forward-only query, where hasRow marks a row already reached but not
// yet stored.
struct DataSetCursor::Server
{
    QSqlQuery query;
    bool hasRow = false;
};

DataSetCursor::DataSetCursor(Connection *connection, const QString &tsql)
    : m_connection(connection)
    , m_tsql(tsql)
{
}

// Closing gives the statement back or finalizes it, so no statement outlives the cursor.
DataSetCursor::~DataSetCursor()
{
    close();
}

// The timer started here runs across fetches until a pause or close. Position and fetched count
// restart at zero.
void DataSetCursor::start(const QVariantList &params)
{
    m_connection->ensureOpen();
    m_timer = std::make_unique<Timer>(m_connection, m_tsql);
    m_fetched = 0;
    m_position = 0;
    if (m_connection->engine() == Engine::SQLite) {
        auto sqlite = std::make_unique<Sqlite>();
        {
            // The batch ends inside this block. release empties its guard and its keep flag, so
            // the batch neither finalizes the statement nor hands it back.
            SqliteBatch batch(m_connection, m_tsql, params);
            batch.prepareLast();
            sqlite->db = batch.handle();
            // Only the values of the last statement are saved, since the part and count texts are
            // built from that statement alone.
            sqlite->params = batch.lastParams();
            sqlite->stmt = batch.release(&sqlite->keep);
        }
        // From here the statement is this cursor's: given back or finalized by close().
        m_sqlite = std::move(sqlite);
        sqlite3_stmt *stmt = m_sqlite->stmt;
        // Columns are read after the first step: a kept statement is prepared again by the
        // engine there when the schema changed, and may then have other columns.
        const int rc = stmt ? sqlite3_step(stmt) : SQLITE_DONE;
        m_sqlite->rc = rc;
        const int n = stmt ? sqlite3_column_count(stmt) : 0;
        // As in select, a statement without columns runs to its end and then raises.
        if (n == 0) {
            while (m_sqlite->rc == SQLITE_ROW)
                m_sqlite->rc = sqlite3_step(stmt);
            if (m_sqlite->rc != SQLITE_DONE)
                raiseSqlite(m_connection, m_sqlite->db, m_tsql);
            raiseStatementError(m_connection, QStringLiteral("Komut kayıt döndürmedi"), m_tsql);
        }
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            raiseSqlite(m_connection, m_sqlite->db, m_tsql);
        m_columns.resize(n);
        for (int i = 0; i < n; ++i) {
            DataSetColumn &c = m_columns[i];
            c.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
            c.table = QString::fromUtf8(sqlite3_column_table_name(stmt, i));
            c.column = QString::fromUtf8(sqlite3_column_origin_name(stmt, i));
            c.declaredType = QString::fromUtf8(sqlite3_column_decltype(stmt, i));
            c.type = DataSetStatement::typeOfDeclared(c.declaredType, &c.size);
        }
        // The cursor is already at its end when the first step gave no row.
        m_end = rc != SQLITE_ROW;
        if (!m_end && readablePart(stmt)) {
            m_sqlite->parts = true;
            // sqlite3_sql gives the translated text of the last statement, which the LIMIT/OFFSET
            // and count texts are built from.
            m_sqlite->text = sqlite3_sql(stmt);
        }
        return;
    }
    auto server = std::make_unique<Server>();
    server->query = QSqlQuery(m_connection->database());
    QSqlQuery &q = server->query;
    m_columns = startServerQuery(q, m_connection, m_tsql, params);
    // The first row is reached here, so an empty result ends the cursor at start.
    server->hasRow = q.next();
    if (!server->hasRow && q.lastError().isValid())
        m_connection->raise(q.lastError(), m_tsql);
    m_end = !server->hasRow;
    m_server = std::move(server);
}

// After a pause, opens a new statement that reads from m_position, limited to planned rows (-1 for
// all). The handle is taken again, and the new statement is never kept. Columns are compared only
// when a row comes back.
void DataSetCursor::resume(qint64 planned)
{
    Sqlite &s = *m_sqlite;
    // The connection may have been closed and opened again since the last read.
    m_connection->ensureOpen(m_tsql);
    s.db = sqliteHandle(m_connection);
    if (!s.db)
        raiseStatementError(m_connection, QStringLiteral("SQLite bağlantısı açık değil"), m_tsql);
    m_timer = std::make_unique<Timer>(m_connection, m_tsql);
    const QByteArray text = partText(s.text, planned, m_position);
    if (sqlite3_prepare_v2(s.db, text.constData(), int(text.size()), &s.stmt, nullptr) != SQLITE_OK)
        raiseSqlite(m_connection, s.db, m_tsql);
    s.keep = false;
    s.limit = planned;
    s.given = 0;
    // The part text only adds number literals, so the saved values bind to the same places.
    for (int i = 0; i < s.params.size(); ++i)
        bindSqlite(s.stmt, i + 1, s.params.at(i));
    s.rc = sqlite3_step(s.stmt);
    if (s.rc == SQLITE_ROW && sqlite3_column_count(s.stmt) != int(m_columns.size()))
        raiseStatementError(
            m_connection, QStringLiteral("Kayıtlar okunurken sorgunun sütunları değişti"), m_tsql);
}

// With parts, stores up to max rows and leaves the statement open for the next call; without them
// it reads the whole rest. took gets each new slot, and planned limits a resumed statement.
qint64 DataSetCursor::fetch(
    DataSetStore &store, qint64 max, const std::function<void(quint32)> &took, qint64 planned)
{
    qint64 read = 0;
    const int n = int(m_columns.size());
    try {
        if (m_sqlite) {
            Sqlite &s = *m_sqlite;
            // No statement and no end means the read was paused, so it resumes at the current
            // position.
            if (!s.stmt && !m_end)
                resume(planned);
            const auto readRows = [&](qint64 limit) {
                // A waiting row is stored before the next step, which keeps the statement one row
                // ahead, so its end is known without an extra call.
                while (s.rc == SQLITE_ROW && (limit < 0 || read < limit)) {
                    const quint32 slot = store.addRow();
                    storeSqlite(store, slot, s.stmt, n, m_connection, m_tsql);
                    ++read;
                    ++m_fetched;
                    ++m_position;
                    ++s.given;
                    took(slot);
                    s.rc = sqlite3_step(s.stmt);
                }
            };
            // Without parts the rest cannot be read again by position, so it is all read now.
            readRows(s.parts ? max : -1);
            // Rows are left: the first time, the text that reads them later is tried, and the
            // rest is read now when it does not prepare. Most reads end before and never ask.
            if (s.rc == SQLITE_ROW && s.parts && !s.tried) {
                s.tried = true;
                const QByteArray text = partText(s.text, 1, 0);
                StatementGuard g;
                if (sqlite3_prepare_v2(s.db, text.constData(), int(text.size()), &g.stmt, nullptr)
                        != SQLITE_OK
                    || sqlite3_column_count(g.stmt) != n) {
                    s.parts = false;
                    readRows(-1);
                }
            }
            if (s.rc != SQLITE_ROW && s.rc != SQLITE_DONE)
                raiseSqlite(m_connection, s.db, m_tsql);
            // A part that gave all it was allowed ends its read, not the result.
            m_end = s.rc != SQLITE_ROW && !(s.limit >= 0 && s.given >= s.limit);
            if (s.rc != SQLITE_ROW && !m_end)
                pause();
        } else if (m_server) {
            QSqlQuery &q = m_server->query;
            // The server path reads every row regardless of max.
            for (bool row = m_server->hasRow; row; row = q.next()) {
                const quint32 slot = store.addRow();
                for (int i = 0; i < n; ++i) {
                    const QVariant v = q.value(i);
                    // Strings count as two bytes per UTF-16 unit. The limit is checked after each
                    // value, before the value is stored.
                    if (v.typeId() == QMetaType::QString)
                        store.countValueBytes(v.toString().size() * 2);
                    else if (v.typeId() == QMetaType::QByteArray)
                        store.countValueBytes(v.toByteArray().size());
                    if (store.valueBytes() > MaxResultBytes)
                        raiseTooBig(m_connection, m_tsql);
                    store.setValue(slot, i, v);
                }
                ++read;
                ++m_fetched;
                ++m_position;
                took(slot);
            }
            m_server->hasRow = false;
            if (q.lastError().isValid())
                m_connection->raise(q.lastError(), m_tsql);
            m_end = true;
        }
    } catch (...) {
        // The timer is destroyed without succeeded(), so the hooks report the run as failed, and
        // the cursor ends.
        m_end = true;
        if (m_timer)
            m_timer.reset(); // reported as failed
        close();
        throw;
    }
    if (m_end) {
        // At the end, pause reports success before close frees the rest.
        pause();
        close();
    }
    return read;
}

// Reports the run as finished and gives back or finalizes the statement. The saved text and values
// remain, so a later fetch can resume.
void DataSetCursor::pause()
{
    if (m_timer) {
        m_timer->succeeded();
        m_timer.reset();
    }
    if (m_sqlite)
        m_sqlite->release(m_connection, m_tsql);
}

// Reads a window of the result, such as offset 10000 with limit 256, by a statement of its own. It
// does not move m_position or m_fetched, and it gives 0 when the cursor cannot read by parts.
qint64 DataSetCursor::fetchPart(
    DataSetStore &store, qint64 offset, qint64 limit, const std::function<void(quint32)> &took)
{
    if (!m_sqlite || !m_sqlite->parts)
        return 0;
    m_connection->ensureOpen(m_tsql);
    Sqlite &s = *m_sqlite;
    s.db = sqliteHandle(m_connection);
    if (!s.db)
        raiseStatementError(m_connection, QStringLiteral("SQLite bağlantısı açık değil"), m_tsql);
    StatementTimer timer(m_connection, m_tsql);
    const QByteArray text = partText(s.text, limit, offset);
    StatementGuard g;
    if (sqlite3_prepare_v2(s.db, text.constData(), int(text.size()), &g.stmt, nullptr) != SQLITE_OK)
        raiseSqlite(m_connection, s.db, m_tsql);
    for (int i = 0; i < s.params.size(); ++i)
        bindSqlite(g.stmt, i + 1, s.params.at(i));
    const int n = int(m_columns.size());
    qint64 read = 0;
    int rc = sqlite3_step(g.stmt);
    if (rc == SQLITE_ROW && sqlite3_column_count(g.stmt) != n)
        raiseStatementError(
            m_connection, QStringLiteral("Kayıtlar okunurken sorgunun sütunları değişti"), m_tsql);
    for (; rc == SQLITE_ROW; rc = sqlite3_step(g.stmt)) {
        const quint32 slot = store.addRow();
        storeSqlite(store, slot, g.stmt, n, m_connection, m_tsql);
        ++read;
        took(slot);
    }
    if (rc != SQLITE_DONE)
        raiseSqlite(m_connection, s.db, m_tsql);
    timer.succeeded();
    return read;
}

// Moves the resume position back one row, so the next part statement starts a row earlier. It
// never goes below zero.
void DataSetCursor::forgetRow()
{
    if (m_position > 0)
        --m_position;
}

qint64 DataSetCursor::count()
{
    // Once the cursor has ended, the rows it passed are the whole result.
    if (m_end)
        return m_position;
    // -1 means no count: a server cursor, a closed connection, or a statement that could not be
    // read by parts.
    if (!m_sqlite || m_sqlite->text.isEmpty() || !m_connection->isOpen())
        return -1;
    m_sqlite->db = sqliteHandle(m_connection);
    if (!m_sqlite->db)
        return -1;
    const QByteArray text = countText(m_sqlite->text);
    StatementGuard g;
    if (sqlite3_prepare_v2(m_sqlite->db, text.constData(), int(text.size()), &g.stmt, nullptr)
        != SQLITE_OK)
        return -1;
    // The count text must take exactly the saved values, or no count is given.
    if (sqlite3_bind_parameter_count(g.stmt) != m_sqlite->params.size())
        return -1;
    for (int i = 0; i < m_sqlite->params.size(); ++i)
        bindSqlite(g.stmt, i + 1, m_sqlite->params.at(i));
    StatementTimer timer(m_connection, m_tsql);
    // The engine reads the whole result to count it. Only the step is timed.
    if (sqlite3_step(g.stmt) != SQLITE_ROW)
        return -1;
    timer.succeeded();
    return sqlite3_column_int64(g.stmt, 0);
}

// Per-walk state: the QPointer sees a deleted connection, and db is compared with the current
// handle to see whether the connection was reopened.
struct DataSetCursor::Walk::State
{
    QPointer<Connection> connection;
    QString tsql;
    sqlite3 *db = nullptr;
    StatementGuard statement;
    int columns = 0;
    bool started = false;
    bool end = false;
};

DataSetCursor::Walk::Walk(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

DataSetCursor::Walk::~Walk() = default;

bool DataSetCursor::Walk::atEnd() const
{
    return m_state->end;
}

// Steps up to max rows (all when negative) into store, independently of the cursor's position. At
// the result's end the statement is finalized, and later calls give 0.
qint64 DataSetCursor::Walk::read(DataSetStore &store, qint64 max)
{
    State &s = *m_state;
    if (s.end)
        return 0;
    Connection *connection = s.connection;
    // A deleted connection, or one opened again with another handle, ends the walk with an error,
    // since its statement belongs to the old handle.
    if (!connection || sqliteHandle(connection) != s.db) {
        s.end = true;
        raiseStatementError(connection, QStringLiteral("SQLite bağlantısı açık değil"), s.tsql);
    }
    sqlite3_stmt *stmt = s.statement.stmt;
    StatementTimer timer(connection, s.tsql);
    qint64 read = 0;
    int rc = SQLITE_ROW;
    // The limit is checked before stepping, so reaching max leaves the next row unstepped and the
    // statement open.
    while (max < 0 || read < max) {
        rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW)
            break;
        if (!s.started && sqlite3_column_count(stmt) != s.columns) {
            s.end = true;
            raiseStatementError(connection,
                QStringLiteral("Kayıtlar okunurken sorgunun sütunları değişti"), s.tsql);
        }
        s.started = true;
        storeSqlite(store, store.addRow(), stmt, s.columns, connection, s.tsql);
        ++read;
    }
    if (rc != SQLITE_ROW) {
        s.end = true;
        if (rc != SQLITE_DONE)
            raiseSqlite(connection, s.db, s.tsql);
        // The read, and the snapshot it held, end with the result.
        sqlite3_finalize(std::exchange(s.statement.stmt, nullptr));
    }
    timer.succeeded();
    return read;
}

// Makes a separate reader of the rest, from m_position to the end. It gives null when the cursor
// has ended, cannot read by parts, is closed, or its text no longer prepares with the same columns
// and values.
std::unique_ptr<DataSetCursor::Walk> DataSetCursor::walk()
{
    if (m_end || !m_sqlite || !m_sqlite->parts || !m_connection->isOpen())
        return nullptr;
    auto state = std::make_unique<Walk::State>();
    state->connection = m_connection;
    state->tsql = m_tsql;
    state->db = sqliteHandle(m_connection);
    state->columns = int(m_columns.size());
    if (!state->db)
        return nullptr;
    const QByteArray text = partText(m_sqlite->text, -1, m_position);
    if (sqlite3_prepare_v2(
            state->db, text.constData(), int(text.size()), &state->statement.stmt, nullptr)
            != SQLITE_OK
        || sqlite3_column_count(state->statement.stmt) != state->columns
        || sqlite3_bind_parameter_count(state->statement.stmt) != m_sqlite->params.size())
        return nullptr; // read on as the cursor reads
    for (int i = 0; i < m_sqlite->params.size(); ++i)
        bindSqlite(state->statement.stmt, i + 1, m_sqlite->params.at(i));
    return std::unique_ptr<Walk>(new Walk(std::move(state)));
}

void DataSetCursor::close()
{
    // A timer still running is destroyed without succeeded(), so closing in the middle of a read
    // reports a failed run.
    m_timer.reset();
    if (m_sqlite) {
        // The state is moved out first, so the cursor already holds none while its statement is
        // given back.
        std::unique_ptr<Sqlite> s = std::move(m_sqlite);
        s->release(m_connection, m_tsql);
    }
    m_server.reset();
    // After close, count() gives the rows passed, and fetch stores nothing more.
    m_end = true;
}

} // namespace db
