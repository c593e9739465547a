#pragma once
// The OLE DB connection texts the station builds and reads: a value as it may stand in one, the
// password clause, the SQL Server text, and the database a connection's text names.

#include <QString>

namespace db {
class Connection;
}

namespace conntext {

// A value as it may stand in an OLE DB text: quoted when it holds ';' or quotes.
QString connectionTextValue(const QString &value);
// ";Password=...;Persist Security Info=True;", or the False form for no password.
QString passwordClause(const QString &password);
// The SQL Server text for a login, its password clause, a database and a server.
QString sqlServerText(
    const QString &login, const QString &clause, const QString &database, const QString &server);
// The text's "Initial Catalog", else the file name of its "Data Source"; empty without a text.
QString connectionDatabaseName(const db::Connection *connection);

} // namespace conntext
