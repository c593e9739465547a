#include "platform/db/ServerFolder.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace db {

namespace {

const QString kExtension = QStringLiteral(".sqlite");

} // namespace

QString serverFolderOf(const Connection &connection)
{
    // The last Data Source counts, as it does for the connection itself.
    QString source;
    for (const auto &pair : parseConnectionText(connection.connectionString()))
        if (pair.first == QLatin1String("data source"))
            source = pair.second;
    if (!source.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive))
        return {};
    QString folder = source.mid(7).replace(u'\\', u'/');
    if (QFileInfo(folder).isRelative() && !connection.baseFolder().isEmpty())
        folder = QDir(connection.baseFolder()).filePath(folder);
    return QDir::cleanPath(folder);
}

QStringList serverFolderDatabases(const Connection &connection)
{
    const QString folder = serverFolderOf(connection);
    if (folder.isEmpty())
        return {};
    if (!QFileInfo(folder).isDir())
        throw Error(Engine::SQLite, QStringLiteral("14"),
            QStringLiteral("SQLite sunucu klasörü bulunamadı"), {}, folder);
    // The names an Initial Catalog may hold; any other file could be listed but never opened.
    static const QRegularExpression openable(
        QStringLiteral("^[\\w$-]+$"), QRegularExpression::UseUnicodePropertiesOption);
    QStringList names;
    for (const QString &file : sqliteDatabaseFiles(folder)) {
        // The connection looks for "<name>.sqlite" exactly.
        const QString name = file.chopped(kExtension.size());
        if (file.endsWith(kExtension) && openable.match(name).hasMatch())
            names << name;
    }
    return names;
}

QStringList sqliteDatabaseFiles(const QString &folder)
{
    return QDir(folder).entryList({ QLatin1Char('*') + kExtension }, QDir::Files, QDir::Name);
}

} // namespace db
