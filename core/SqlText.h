#pragma once
// Small texts the station puts into SQL: a quoted literal, a number with a point, the branch and
// code-list conditions, the test for a SELECT. None of them needs the module or a connection.

#include <QString>

namespace sqltext {

// A literal in single quotes, its own quotes doubled; N'...' when it holds a character outside
// ASCII.
QString sqlQuoted(const QString &text);
// The number with "." as the decimal point whatever the locale, 15 significant digits.
QString floatToSqlText(double value);
// The condition on SUBEID for a comma list of branch codes; " 1=1 " for none.
QString branchFilterSql(const QString &codes);
// `column` holds a comma list: true for a row sharing any of `codes`, or with the column empty.
// Empty for no codes.
QString codeListFilterSql(const QString &codes, const QString &column);
// "SELECT" (case-sensitive) starting at character 1, 2 or 3.
bool isSelectText(const QString &text);

} // namespace sqltext
