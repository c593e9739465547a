#include "platform/db/ReadOnlySql.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/ServerTextCapture.h"
#include "platform/db/SqliteTranslator.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <sqlite3.h>

namespace db {

namespace {

// The pieces of a SQL text that matter for telling what it does: words and symbols; literals,
// quoted names and comments are stepped over.
class SqlWords
{
public:
    enum Kind { Word, Symbol, Quoted, End, Broken };

    // Block comments nest on SQL Server and not on SQLite.
    SqlWords(const QString &text, bool nestedComments)
        : m_text(text)
        , m_nested(nestedComments)
    {
    }

    Kind next()
    {
        if (!skipGaps())
            return Broken;
        if (m_at >= m_text.size())
            return End;
        const QChar c = m_text.at(m_at);
        if (c == u'\'' || c == u'"' || c == u'[')
            return skipQuoted(c == u'[' ? u']' : c) ? Quoted : Broken;
        if (isWordChar(c)) {
            const qsizetype start = m_at;
            while (m_at < m_text.size() && isWordChar(m_text.at(m_at)))
                ++m_at;
            m_word = m_text.mid(start, m_at - start).toUpper();
            return Word;
        }
        m_word = c;
        ++m_at;
        return Symbol;
    }
    // The last word upper-cased, or the last symbol.
    const QString &word() const { return m_word; }

private:
    static bool isWordChar(QChar c)
    {
        return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
    }

    // Blanks and comments; false for a comment left open.
    bool skipGaps()
    {
        while (m_at < m_text.size()) {
            const QChar c = m_text.at(m_at);
            const QChar n = m_at + 1 < m_text.size() ? m_text.at(m_at + 1) : QChar();
            if (c.isSpace()) {
                ++m_at;
            } else if (c == u'-' && n == u'-') {
                // SQL Server ends the comment at a lone CR as well: what follows it runs.
                qsizetype end = m_at + 2;
                while (end < m_text.size() && m_text.at(end) != u'\n' && m_text.at(end) != u'\r')
                    ++end;
                m_at = end;
            } else if (c == u'/' && n == u'*') {
                int depth = 0;
                while (true) {
                    if (m_at + 1 >= m_text.size())
                        return false;
                    const QStringView two = QStringView(m_text).mid(m_at, 2);
                    if (two == u"/*" && (m_nested || depth == 0)) {
                        ++depth;
                        m_at += 2;
                    } else if (two == u"*/") {
                        m_at += 2;
                        if (--depth == 0)
                            break;
                    } else {
                        ++m_at;
                    }
                }
            } else {
                return true;
            }
        }
        return true;
    }

    // A literal or quoted name up to its closing mark, doubled marks inside; false when open.
    bool skipQuoted(QChar close)
    {
        for (qsizetype j = m_at + 1; j < m_text.size(); ++j) {
            if (m_text.at(j) != close)
                continue;
            if (j + 1 < m_text.size() && m_text.at(j + 1) == close) {
                ++j;
                continue;
            }
            m_at = j + 1;
            return true;
        }
        m_at = m_text.size();
        return false;
    }

    const QString &m_text;
    bool m_nested;
    qsizetype m_at = 0;
    QString m_word;
};

// The first word after any opening brackets; empty when the text starts otherwise.
QString firstWord(SqlWords &words)
{
    SqlWords::Kind kind;
    while ((kind = words.next()) == SqlWords::Symbol && words.word() == u"(") { }
    return kind == SqlWords::Word ? words.word() : QString();
}

sqlite3 *sqliteHandle(Connection &connection)
{
    const QVariant h = connection.database().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.constData());
}

struct Finalizer
{
    sqlite3_stmt *stmt = nullptr;
    ~Finalizer() { sqlite3_finalize(stmt); }
};

// Puts an authorizer on the connection for the prepares of one check, and takes it off again:
// the engine consults it only while preparing.
class AuthorizerScope
{
public:
    using Callback = int (*)(void *, int, const char *, const char *, const char *, const char *);
    AuthorizerScope(sqlite3 *db, Callback callback, void *context)
        : m_db(db)
    {
        sqlite3_set_authorizer(db, callback, context);
    }
    ~AuthorizerScope() { sqlite3_set_authorizer(m_db, nullptr, nullptr); }
    AuthorizerScope(const AuthorizerScope &) = delete;
    AuthorizerScope &operator=(const AuthorizerScope &) = delete;

private:
    sqlite3 *m_db;
};

struct ReadGuard
{
    QString refused; // what the statement would reach, in words
};

// PRAGMAs whose argument names a table or index: they read whatever the argument.
bool isInfoPragma(const char *name)
{
    static const QSet<QByteArray> info = { "table_info", "table_xinfo", "index_info",
        "index_xinfo", "index_list", "foreign_key_list" };
    return name && info.contains(QByteArray(name).toLower());
}

// Reads and the functions the station knows: a report's SQL reaches nothing else (no
// load_extension, no fts3_tokenizer, no ATTACH, no PRAGMA that sets a value).
int readAuthorizer(void *context, int action, const char *arg1, const char *arg2, const char *,
    const char *)
{
    auto *guard = static_cast<ReadGuard *>(context);
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        if (isKnownSqliteFunction(arg2))
            return SQLITE_OK;
        guard->refused = QStringLiteral("%1 işlevi kullanılamaz").arg(QString::fromUtf8(arg2));
        return SQLITE_DENY;
    case SQLITE_PRAGMA:
        if (!arg2 || isInfoPragma(arg1))
            return SQLITE_OK;
        break;
    case SQLITE_UPDATE:
        // A table-valued pragma names the schema table's columns while SQLite sets it up on a
        // connection; a statement that truly writes is still refused as not read-only.
        if (arg1 && qstricmp(arg1, "sqlite_master") == 0)
            return SQLITE_OK;
        break;
    default:
        break;
    }
    if (guard->refused.isEmpty())
        guard->refused = readOnlyRefusalText();
    return SQLITE_DENY;
}

struct TransactionFinder
{
    bool found = false;
};

int transactionAuthorizer(
    void *context, int action, const char *, const char *, const char *, const char *)
{
    if (action == SQLITE_TRANSACTION || action == SQLITE_SAVEPOINT)
        static_cast<TransactionFinder *>(context)->found = true;
    return SQLITE_OK;
}

ReadOnlyCheck invalid(const QString &code, const QString &error)
{
    return { SqlReading::Invalid, code, error };
}

// Prepares the text as SQLite will run it; the statement is left in `out` when it prepared as
// one statement.
ReadOnlyCheck prepareSqlite(Connection &connection, const QString &tsql, Finalizer &out)
{
    QString text;
    try {
        text = connection.translate(tsql);
    } catch (const Error &e) {
        return invalid(e.nativeCode(), e.serverMessage());
    }
    SqlWords words(text, false);
    const QString first = firstWord(words);
    sqlite3 *db = sqliteHandle(connection);
    if (!db)
        return invalid(QStringLiteral("CLOSED"), QStringLiteral("Bağlantı kapalı"));
    const QByteArray utf8 = text.toUtf8();
    const char *tail = nullptr;
    ReadGuard guard;
    {
        const AuthorizerScope scope(db, readAuthorizer, &guard);
        const int rc
            = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &out.stmt, &tail);
        if (!guard.refused.isEmpty())
            return { SqlReading::Writes, {}, guard.refused };
        if (rc != SQLITE_OK)
            return invalid(QString::number(sqlite3_extended_errcode(db)),
                QString::fromUtf8(sqlite3_errmsg(db)));
    }
    if (!out.stmt)
        return invalid(QString(), QStringLiteral("Komut metni boş"));
    // A second statement would run after the first one.
    Finalizer second;
    if (sqlite3_prepare_v2(db, tail, -1, &second.stmt, nullptr) != SQLITE_OK || second.stmt)
        return { SqlReading::Writes, {}, {} };
    const bool query = first == u"SELECT" || first == u"WITH" || first == u"VALUES";
    if (!query || !sqlite3_stmt_readonly(out.stmt) || sqlite3_column_count(out.stmt) == 0)
        return { SqlReading::Writes, {}, {} };
    return { SqlReading::Reads, {}, {} };
}

[[noreturn]] void raiseCheck(
    Connection &connection, const ReadOnlyCheck &check, const QString &tsql)
{
    if (check.reading == SqlReading::Invalid)
        connection.raiseEngineError(check.nativeCode, check.error, tsql);
    QString text = readOnlyRefusalText();
    if (!check.error.isEmpty() && check.error != text)
        text += QStringLiteral(": ") + check.error;
    throw Error(connection.engine(), QString::fromLatin1(ReadOnlyRefusedCode), text, tsql,
        connection.sourceName());
}

} // namespace

QString readOnlyRefusalText()
{
    return QStringLiteral("Rapor SQL'i yalnızca okuyabilir");
}

bool isSingleSelectText(const QString &tsql)
{
    // Words that begin a statement of their own, write, or run text the check cannot see.
    static const QSet<QString> refused = [] {
        QSet<QString> set;
        for (const char *w : { "INSERT", "UPDATE", "DELETE", "MERGE", "TRUNCATE", "DROP", "ALTER",
                 "CREATE", "EXEC", "EXECUTE", "INTO", "GRANT", "REVOKE", "DENY", "DECLARE", "SET",
                 "BEGIN", "COMMIT", "ROLLBACK", "SAVE", "USE", "BACKUP", "RESTORE", "DBCC", "BULK",
                 "OPENROWSET", "OPENQUERY", "OPENDATASOURCE", "WAITFOR", "SHUTDOWN", "KILL",
                 "RECONFIGURE", "CHECKPOINT", "IF", "WHILE", "GOTO", "RETURN", "PRINT", "RAISERROR",
                 "THROW", "UPDATETEXT", "WRITETEXT", "READTEXT", "SETUSER", "REVERT", "OPEN",
                 "CLOSE", "FETCH", "DEALLOCATE", "ENABLE", "DISABLE", "SEND", "RECEIVE" })
            set.insert(QString::fromLatin1(w));
        return set;
    }();
    SqlWords words(tsql, true);
    const QString first = firstWord(words);
    if (first != u"SELECT" && first != u"WITH")
        return false;
    bool ended = false;
    QString previous;
    for (SqlWords::Kind kind = SqlWords::Word; kind != SqlWords::End; kind = words.next()) {
        if (kind == SqlWords::Broken)
            return false;
        if (kind == SqlWords::Symbol && words.word() == u";") {
            ended = true;
            continue;
        }
        // "OFFSET n ROWS FETCH NEXT m ROWS ONLY" pages a SELECT; a cursor's FETCH starts anew.
        const bool pageFetch = kind == SqlWords::Word && words.word() == u"FETCH"
            && (previous == u"ROWS" || previous == u"ROW");
        if (ended || (kind == SqlWords::Word && refused.contains(words.word()) && !pageFetch))
            return false;
        previous = words.word();
    }
    return true;
}

bool isTransactionText(const QString &tsql)
{
    SqlWords words(tsql, true);
    QString previous;
    for (SqlWords::Kind kind = words.next(); kind != SqlWords::End; kind = words.next()) {
        if (kind == SqlWords::Broken)
            return false;
        if (kind != SqlWords::Word) {
            previous.clear();
            continue;
        }
        const QString &w = words.word();
        if (w == u"COMMIT" || w == u"ROLLBACK" || w == u"IMPLICIT_TRANSACTIONS")
            return true;
        if ((previous == u"BEGIN" || previous == u"SAVE")
            && (w == u"TRAN" || w == u"TRANSACTION" || w == u"DISTRIBUTED"))
            return true;
        previous = w;
    }
    return false;
}

bool controlsTransaction(Connection &connection, const QString &tsql)
{
    const ServerTextCapturePause notSent;
    connection.ensureOpen(tsql);
    if (connection.engine() != Engine::SQLite)
        return isTransactionText(tsql);
    QString text;
    try {
        text = connection.translate(tsql);
    } catch (const Error &) {
        return false; // refused before it reaches the engine
    }
    sqlite3 *db = sqliteHandle(connection);
    if (!db)
        return false;
    const QByteArray utf8 = text.toUtf8();
    const char *at = utf8.constData();
    const char *end = at + utf8.size();
    TransactionFinder finder;
    const AuthorizerScope scope(db, transactionAuthorizer, &finder);
    while (at < end && !finder.found) {
        Finalizer stmt;
        const char *tail = nullptr;
        if (sqlite3_prepare_v2(db, at, int(end - at), &stmt.stmt, &tail) != SQLITE_OK || !tail
            || tail == at)
            break; // a text the engine cannot prepare runs nowhere
        at = tail;
    }
    return finder.found;
}

ReadOnlyCheck checkReadOnlySql(Connection &connection, const QString &tsql)
{
    if (!connection.isOpen())
        return invalid(QStringLiteral("CLOSED"), QStringLiteral("Bağlantı kapalı"));
    if (connection.engine() == Engine::SQLite) {
        // Only looked at here: the text is kept as the station's when it runs.
        const ServerTextCapturePause checkedOnly;
        Finalizer stmt;
        return prepareSqlite(connection, tsql, stmt);
    }
    return { isSingleSelectText(tsql) ? SqlReading::Reads : SqlReading::Writes, {}, {} };
}

void requireReadOnlySql(Connection &connection, const QString &tsql)
{
    connection.ensureOpen(tsql);
    const ReadOnlyCheck check = checkReadOnlySql(connection, tsql);
    if (check.reading != SqlReading::Reads)
        raiseCheck(connection, check, tsql);
}

QString serverDescribeSql()
{
    return QStringLiteral("EXEC sp_describe_first_result_set @tsql = ?");
}

QVector<DataSetColumn> columnsOfServerDescription(const DataSetRows &rows)
{
    int hidden = -1, name = -1, type = -1;
    for (int i = 0; i < rows.columns.size(); ++i) {
        const QString n = rows.columns.at(i).name.toLower();
        if (n == u"is_hidden")
            hidden = i;
        else if (n == u"name")
            name = i;
        else if (n == u"system_type_name")
            type = i;
    }
    QVector<DataSetColumn> columns;
    if (name < 0 || type < 0)
        return columns;
    for (const std::vector<QVariant> &row : rows.rows) {
        if (hidden >= 0 && row[size_t(hidden)].toBool())
            continue; // a key the server adds for browse mode, not a column of the result
        DataSetColumn c;
        c.name = row[size_t(name)].toString();
        c.column = c.name;
        c.declaredType = row[size_t(type)].toString();
        c.type = DataSetStatement::typeOfDeclared(c.declaredType, &c.size);
        columns << c;
    }
    return columns;
}

QVector<DataSetColumn> describeReadOnlySql(Connection &connection, const QString &tsql)
{
    connection.ensureOpen(tsql);
    if (connection.engine() != Engine::SQLite) {
        requireReadOnlySql(connection, tsql);
        return columnsOfServerDescription(
            DataSetStatement(&connection, serverDescribeSql()).select({ tsql }));
    }
    Finalizer stmt;
    const ReadOnlyCheck check = prepareSqlite(connection, tsql, stmt);
    if (check.reading != SqlReading::Reads)
        raiseCheck(connection, check, tsql);
    const int n = sqlite3_column_count(stmt.stmt);
    QVector<DataSetColumn> columns(n);
    for (int i = 0; i < n; ++i) {
        DataSetColumn &c = columns[i];
        c.name = QString::fromUtf8(sqlite3_column_name(stmt.stmt, i));
        c.table = QString::fromUtf8(sqlite3_column_table_name(stmt.stmt, i));
        c.column = QString::fromUtf8(sqlite3_column_origin_name(stmt.stmt, i));
        c.declaredType = QString::fromUtf8(sqlite3_column_decltype(stmt.stmt, i));
        c.type = DataSetStatement::typeOfDeclared(c.declaredType, &c.size);
        if (c.type == ftUnknown) {
            c.type = ftWideString;
            c.size = 1;
        }
    }
    return columns;
}

} // namespace db
