#include "core/Errors.h"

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

} // namespace errors
