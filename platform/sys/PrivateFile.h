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

// Makes the folder `path` (and its parents) and leaves it for its owner only, an existing one
// too: the files in it (exports with guests' names, action logs) are then closed to other
// accounts whatever their own modes. False when it could not be made.
bool makePrivateFolder(const QString &path);

} // namespace sys
