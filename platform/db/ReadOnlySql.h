#pragma once
// SQL that a stored definition carries (a report's text, a lookup column's source, a design's
// detail query, a legacy report file's first line) comes from wherever the definition came
// from, the central store included, so it runs only as a statement that reads. SQLite decides
// that itself on the prepared statement; SQL Server would only tell by running it, so there the
// text decides before anything is sent. A query opens this way through
// db::Query::setReadOnlySql / openReadOnly.

#include "platform/db/DataSetStatement.h"

#include <QString>
#include <QVector>

namespace db {

class Connection;

// What a refused statement is met with, and the native code of its db::Error.
QString readOnlyRefusalText();
inline constexpr const char *ReadOnlyRefusedCode = "READONLY";

enum class SqlReading {
    Reads, // one statement that gives rows and changes nothing
    Writes, // anything else the engine would run
    Invalid, // the engine cannot prepare it (the error says why)
};

struct ReadOnlyCheck
{
    SqlReading reading = SqlReading::Invalid;
    QString nativeCode; // of Invalid
    QString error;
};

// Asks without running anything whether a T-SQL text only reads. SQLite: the translated text
// prepares as one statement that starts with SELECT, WITH or VALUES, gives columns and that
// sqlite3_stmt_readonly() calls read-only, and that reaches only tables and the functions the
// station knows (an authorizer refuses load_extension, fts3_tokenizer, ATTACH, PRAGMAs that set
// a value and any write while it prepares). SQL Server: isSingleSelectText.
ReadOnlyCheck checkReadOnlySql(Connection &connection, const QString &tsql);
// Raises db::Error with readOnlyRefusalText() (code ReadOnlyRefusedCode) unless the text only
// reads; a text the engine cannot prepare raises the engine's own error.
void requireReadOnlySql(Connection &connection, const QString &tsql);

// One SELECT, or WITH ... SELECT, read as T-SQL text: comments, literals and quoted names are
// skipped (a "--" comment ends at CR or LF, as the server ends it); a ";" may only end it; no word that starts another statement, writes, runs other
// text or reaches another server (SELECT ... INTO, EXEC, OPENQUERY ...) appears in it. The
// server runs statements one after another without a ";", so every such word counts.
bool isSingleSelectText(const QString &tsql);

// Whether a text begins, ends or saves a transaction (BEGIN, COMMIT, ROLLBACK, SAVEPOINT, RELEASE,
// END; on SQL Server BEGIN/SAVE TRAN, COMMIT, ROLLBACK, SET IMPLICIT_TRANSACTIONS). A text typed
// by a user may not: the connection would not know of the transaction, and whatever the station
// stores after it would be acknowledged and rolled back at exit.
bool controlsTransaction(Connection &connection, const QString &tsql);
// The SQL Server rule of controlsTransaction, read as T-SQL text.
bool isTransactionText(const QString &tsql);

// The columns of a read-only statement's result (name, base table and column, declared type and
// the field type it maps to), from preparing it without running it: SQLite's prepared
// statement, SQL Server's sp_describe_first_result_set. A column SQLite declares no type for
// (an expression) comes as ftWideString, as a dataset types a column whose values say nothing.
// Raises as requireReadOnlySql does.
QVector<DataSetColumn> describeReadOnlySql(Connection &connection, const QString &tsql);

// The statement SQL Server describes a text with (the text bound as its one value), and the
// columns its rows give: visible rows in order, each name with its system type name.
QString serverDescribeSql();
QVector<DataSetColumn> columnsOfServerDescription(const DataSetRows &rows);

} // namespace db
