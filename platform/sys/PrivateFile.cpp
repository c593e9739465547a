#include "platform/sys/PrivateFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sys {

QFileDevice::Permissions privateFilePermissions()
{
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

bool createPrivateFile(const QString &path)
{
    // O_EXCL with the mode given at creation: the file is never readable by others, not even
    // for the moment between a create and a chmod.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST;
    ::close(fd);
    return true;
}

bool makePrivateFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    const QFileDevice::Permissions owner
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if ((QFile::permissions(path) & ~(owner | QFileDevice::ReadUser | QFileDevice::WriteUser
                                       | QFileDevice::ExeUser))
        == 0)
        return true;
    return QFile::setPermissions(path, owner);
}

} // namespace sys
