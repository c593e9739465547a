/*
 * Constructors and the file-failure helper of the station's error types. StationError keeps its
 * message as UTF-8 in std::runtime_error, and text() decodes it back, so non-ASCII messages
 * survive the round trip.
 */
#include "core/Errors.h"

#include <QDir>
#include <QFileInfo>

namespace errors {

StationError::StationError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

QString StationError::text() const
{
    return QString::fromUtf8(what());
}

FileError::FileError(const QString &message, const QString &path)
    : StationError(message)
    , m_path(path)
{
}

void throwFileFailure(const QString &path, const QString &what, const QString &reason)
{
    // Example: path /tmp/a.txt with what "yazılamadı." gives the message "a.txt yazılamadı." over
    // the cause "/tmp/a.txt: <reason>".
    throwWithCause(FileError(QFileInfo(path).fileName() + u' ' + what, path),
        QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason);
}

} // namespace errors
