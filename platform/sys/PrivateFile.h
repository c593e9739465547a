#pragma once
// Files that may hold a password or what users typed (the databases, the error log,
// Database.Ini) are for the account that runs the station: only their owner reads and writes them.

#include <QFileDevice>
#include <QString>

namespace sys {

// Read and write for the owner, nothing for group and others.
QFileDevice::Permissions privateFilePermissions();

// Makes `path` an empty file with privateFilePermissions() unless something is there already
// (an existing file keeps its content and permissions). False when it could not be made.
bool createPrivateFile(const QString &path);

} // namespace sys
