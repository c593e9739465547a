// A company database on a network file system: SQLite's file locks do not hold there, so
// stations on several computers writing one file can damage it. The station says so once at
// start and goes on.

#include "core/SDM.h"

#include "data/VorlaneDB.h"
#include "platform/sys/FileSystem.h"

#include <QDir>
#include <QFileInfo>

std::function<QString(const QString &)> TFSDM::NetworkFileSystemOf;

QString TFSDM::NetworkDatabaseFolderText(const QString &folder, const QString &fileSystem)
{
    return QStringLiteral(
        "Veritabanı klasörü %1 bir ağ dosya sistemi (%2) üzerinde. SQLite'ın dosya kilitleri ağ "
        "üzerinden güvenilir değildir: birden çok bilgisayar bu klasördeki veritabanına yazarsa "
        "veritabanı bozulabilir. SQLite sunucu klasörü yalnızca tek bir bilgisayarın "
        "istasyonlarına hizmet eder; birden çok bilgisayardaki istasyonlar ortak bir SQL Server "
        "kullanmalıdır.")
        .arg(QDir::toNativeSeparators(folder), fileSystem);
}

void TFSDM::WarnOfNetworkDatabaseFolder()
{
    if (!DB || !DB->isOpen())
        return;
    // Only a database in a file can sit in a network folder.
    const QString file = DB->databaseFile();
    if (file.isEmpty())
        return;
    const QString folder = QFileInfo(file).absolutePath();
    const QString fileSystem
        = NetworkFileSystemOf ? NetworkFileSystemOf(folder) : sys::networkFileSystem(folder);
    if (!fileSystem.isEmpty())
        ShowWarningMsg(NetworkDatabaseFolderText(folder, fileSystem));
}
