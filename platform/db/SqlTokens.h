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
    // When the order needs a column the statement does not select, orderedBody selects it as
    // well, under the name orderBy uses, and columns names the statement's own columns for the
    // outer query; otherwise orderedBody is body and columns is "*".
    QString orderedBody;
    QString columns = QStringLiteral("*");
};

OrderSplit splitTrailingOrderBy(const QString &sql);

// One item of an ORDER BY list.
struct OrderItem
{
    QString expression; // as written, without ASC/DESC
    bool descending = false;
    // The column a plain name orders by ("T.[ADI]" is "ADI"); empty for an expression or a
    // position.
    QString column;
};
QList<OrderItem> orderItems(const QString &orderBy);
// ORDER BY lists joined into one, each column once: the server refuses a column named twice
// (Msg 169), so a later item on a column already there is left out.
QString joinOrderLists(const QStringList &lists);
// The names an ORDER BY list orders by more than once (each once, as first written).
QStringList repeatedOrderColumns(const QString &orderBy);

// One column of a SELECT's own list.
struct SelectColumn
{
    QString expression; // as written, without its alias
    // The alias, or a plain column's own name ("K.ADI" is "ADI"); empty for an expression
    // without one; "*" for "*" and "T.*".
    QString name;
};
// The list of the statement's own (outermost) SELECT; empty when it has none.
QList<SelectColumn> selectColumns(const QString &sql);
bool selectsDistinct(const QString &sql);
// The names the statement's columns repeat (each once, as first written): a derived table over
// it is refused on the server (Msg 8156).
QStringList repeatedColumnNames(const QString &sql);
// The names a result's fields repeat: the same name twice, or SQLite's "ID:1" for a second ID.
QStringList repeatedResultNames(const QStringList &fieldNames);
// Words for a result whose columns repeat these names; empty when none repeats.
QString repeatedNamesText(const QStringList &names);
// The order of a SELECT DISTINCT with every item on a column outside its list left out: the
// server refuses those (Msg 145), SQLite orders by a value the rows do not show.
QString orderWithinDistinct(const QString &columns, const QString &orderBy);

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
