#pragma once
// A T-SQL statement read as tokens, for the few questions the data layer asks of a statement's
// shape (where its own ORDER BY is, whether it sets session state) without parsing it: strings,
// comments and bracketed names are single tokens, so nothing inside them is taken for a keyword.

#include <QList>
#include <QString>

namespace db {

struct SqlToken
{
    enum Kind { Space, Comment, String, Quoted, Word, Number, Punct };
    Kind kind;
    QString text; // as written (a string with its N prefix and quotes)
    int offset = 0; // where the token starts in the statement
    int depth = 0; // parentheses open before it (a '(' counts its own level, a ')' the outer)

    bool isWord(const char *word) const;
    bool isPunct(char16_t c) const { return kind == Punct && text.size() == 1 && text.at(0) == c; }
    bool trivia() const { return kind == Space || kind == Comment; }
};

QList<SqlToken> sqlTokens(const QString &sql);

// A SELECT split before its own trailing ORDER BY, so that it can be the derived table of an
// outer query that carries the order: the server keeps no order of a derived table, and refuses
// one unless TOP, OFFSET or FOR XML makes the order choose the rows.
struct OrderSplit
{
    // The statement without its trailing ORDER BY (and without a trailing ';'); the whole
    // statement when the order chooses its rows.
    QString body;
    // The items after ORDER BY, each column's table qualifier dropped (the outer query knows the
    // derived table's columns by their own names); empty when there is no trailing ORDER BY.
    QString orderBy;
    // TOP, OFFSET/FETCH or FOR XML: the ORDER BY decides which rows come, so it stays in body
    // as well (the server accepts it there) and orderBy repeats it for the outer query.
    bool orderChoosesRows = false;
};

OrderSplit splitTrailingOrderBy(const QString &sql);

// "SELECT * FROM (<sql>) <alias>" with its WHERE condition (when any) and the order of `sql`
// moved to the outer query, so the server takes the text and the rows still come in order.
QString selectFromDerivedTable(const QString &sql, const QString &alias, const QString &where);

// A statement that changes the session (SET DATEFORMAT, SET NOCOUNT, SET IDENTITY_INSERT, ...) or
// uses a temporary table (#LD). The server runs a prepared statement inside sp_prepexec, and the
// settings and temporary tables made there end with it: such texts run as they stand.
bool setsSessionState(const QString &sql);
bool usesTempTable(const QString &sql);
bool needsDirectExecution(const QString &sql);
// A ':' before a letter, digit or '_' (a time "10:30" in a comment, a label): preparing the text
// through Qt's ODBC binding takes it for a named value and sends '?' in its place, so a text
// without values that holds one runs as it stands on SQL Server.
bool holdsColonName(const QString &sql);

} // namespace db
