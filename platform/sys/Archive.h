#pragma once
// Unpacking of downloaded archives (RAR, ZIP, tar and the other formats libarchive reads) in
// process. Nothing is written outside the target folder: an archive with an absolute path, a
// ".." step or a link leading out is refused whole, before any file is written.

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace sys {

class ArchiveError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    QString text() const { return QString::fromUtf8(what()); }
};

// Extracts every entry under `targetFolder` (created when missing), overwriting files of the
// same name; returns the paths written. Throws ArchiveError.
QStringList extractArchive(const QString &archiveFile, const QString &targetFolder);

} // namespace sys
