#pragma once
// The SQLite side of the connection: the word-by-word T-SQL translation and the T-SQL functions
// and collation registered on each SQLite connection (what differs in SQL text is db::Dialect).

#include <QString>
#include <QStringList>

struct sqlite3;

namespace db {

// What the SQLite connection runs for one T-SQL statement.
struct SqliteTranslation
{
    QString sql;
    // Other databases the statement names ("DARVOSETUP.dbo.LANGCODE", "AUTOLOG..LOG"); the
    // connection ATTACHes each under that name before running it.
    QStringList databases;
};

// Lexical T-SQL -> SQLite translation. String literals and comments are never touched. What
// cannot be mapped lexically (a string literal joined with '+', CONVERT with a style, TOP with
// PERCENT or WITH TIES, UPDATE/DELETE TOP, ...) is refused with a db::Error naming the statement:
// running it would give a silently wrong result.
class SqliteTranslator
{
public:
    static QString translate(const QString &tsql);
    // ownDatabase: the name under which the connection's own file is known; "OWN.dbo.T" then
    // reads "main.T" instead of attaching the file a second time.
    static SqliteTranslation translateStatement(
        const QString &tsql, const QString &ownDatabase = {});
};

// Registers the T-SQL functions (GETDATE, LEN, CHARINDEX, DATEVALUE, TIMEVALUE, REVERSE, LEFT and
// RIGHT (as STRLEFT/STRRIGHT), REPLICATE, SPACE, DATEADD, DATEDIFF, DATEPART, YEAR, MONTH, DAY,
// Turkish UPPER/LOWER, the server's LIKE with Turkish case rules, and the CAST helpers the
// translator emits) and the collation TURKISH_CI on one connection.
void registerSqliteExtensions(sqlite3 *handle);
// Sets on a new connection what every connection of the station has: the registered functions,
// the defensive mode (no writable_schema, no journal_mode=OFF, no shadow-table writes) and no
// fts3_tokenizer, which would take a function address from SQL.
void configureSqliteConnection(sqlite3 *handle);

// A function a report's SQL may call: SQLite's own scalar, aggregate, window, date, math and
// JSON functions and the ones registered above (not load_extension, fts3_tokenizer, sqlite_log,
// the FTS and R-tree helpers or anything a library adds). Case-insensitive.
bool isKnownSqliteFunction(const char *name);

} // namespace db
