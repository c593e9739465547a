#pragma once
// A folder of SQLite files stands in for a database server: "Data Source=sqlite:<folder>" names
// it, and each "<name>.sqlite" file in it is the database <name> (Initial Catalog=<name>).

#include <QString>
#include <QStringList>

namespace db {

class Connection;

// The server folder a connection's text names, resolved against its base folder; empty when
// the text names a real server or a single file.
QString serverFolderOf(const Connection &connection);

// The databases of that folder by name, sorted, as the server's database list shows them (only
// names a connection text can open). A missing folder is a db::Error naming it.
QStringList serverFolderDatabases(const Connection &connection);

// The SQLite database files of a folder (file names), sorted; none when it is missing.
QStringList sqliteDatabaseFiles(const QString &folder);

} // namespace db
