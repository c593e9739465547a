#include "platform/sys/FileSystem.h"

#include <QFile>

#include <sys/vfs.h>

namespace sys {

QString networkFileSystemOfType(unsigned long type)
{
    // The kernel's numbers (linux/magic.h and the SMB client's own).
    switch (type & 0xFFFFFFFFUL) {
    case 0x6969UL:
        return QStringLiteral("NFS");
    case 0x517BUL: // smbfs
    case 0xFF534D42UL: // cifs
    case 0xFE534D42UL: // smb2 / smb3
        return QStringLiteral("SMB/CIFS");
    default:
        return {};
    }
}

QString networkFileSystem(const QString &path)
{
    struct statfs info {};
    if (path.isEmpty() || statfs(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return networkFileSystemOfType(static_cast<unsigned long>(info.f_type));
}

} // namespace sys
