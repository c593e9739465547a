#pragma once
// What kind of file system a path lies on, where the station's behaviour depends on it.

#include <QString>

namespace sys {

// The network file system `path` lies on ("NFS", "SMB/CIFS"); empty for a local one, or when
// the system cannot tell.
QString networkFileSystem(const QString &path);
// The same for a file system's type number, as statfs gives it.
QString networkFileSystemOfType(unsigned long type);

} // namespace sys
