/*
 * Builds and reads OLE DB connection texts. connectionTextValue quotes one value, and
 * passwordClause and sqlServerText join quoted values into a SQL Server text.
 * connectionDatabaseName parses a connection's text back to the database it names.
 */
#include "core/ConnectionText.h"

#include "platform/db/Connection.h"

#include <QFileInfo>

namespace conntext {

// OLE DB quoting: a value holding ';' or a quote, or with outer blanks, goes in double quotes
// with its own double quotes doubled, so it cannot end the attribute early.
QString connectionTextValue(const QString &value)
{
    // Plain values pass unchanged. A single quote or an outer blank forces quoting, but only
    // double quotes are doubled: a;b becomes "a;b" and x"y becomes "x""y".
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"'))
        && !value.contains(QLatin1Char('\'')) && value.trimmed() == value)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString passwordClause(const QString &password)
{
    // Both forms end in ';' because sqlServerText appends Initial Catalog= directly after the
    // clause.
    if (password.isEmpty())
        return QStringLiteral(";Persist Security Info=False;");
    return QStringLiteral(";Password=") + connectionTextValue(password)
        + QStringLiteral(";Persist Security Info=True;");
}

QString sqlServerText(
    const QString &login, const QString &clause, const QString &database, const QString &server)
{
    return QStringLiteral("Provider=SQLOLEDB;User ID=") + connectionTextValue(login) + clause
        + QStringLiteral("Initial Catalog=") + connectionTextValue(database)
        + QStringLiteral(";Data Source=") + connectionTextValue(server);
}

QString connectionDatabaseName(const db::Connection *connection)
{
    if (!connection || connection->connectionString().isEmpty())
        return {};
    QString catalog;
    QString source;
    // A later duplicate key overwrites an earlier one, so the last occurrence wins.
    for (const auto &p : db::parseConnectionText(connection->connectionString())) {
        if (p.first == QLatin1String("initial catalog"))
            catalog = p.second;
        else if (p.first == QLatin1String("data source"))
            source = p.second;
    }
    if (!catalog.isEmpty())
        return catalog;
    // Backslashes become slashes so QFileInfo finds the name on any platform: C:\Data\acme.sqlite
    // gives acme.sqlite.
    return QFileInfo(source.replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
}

} // namespace conntext
