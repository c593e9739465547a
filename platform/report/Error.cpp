/*
 * Builds the engine's exception; what() and text() both read "source: message", or the message
 * alone when no source is named.
 */
#include "platform/report/Error.h"

namespace report {

namespace {

QString compose(const QString &message, const QString &source)
{
    // An empty source adds no prefix or separator.
    return source.isEmpty() ? message : source + QStringLiteral(": ") + message;
}

} // namespace

Error::Error(Kind kind, const QString &message, const QString &source)
    : std::runtime_error(compose(message, source).toStdString())
    , m_kind(kind)
    , m_message(message)
    , m_source(source)
{
}

QString Error::text() const
{
    return compose(m_message, m_source);
}

} // namespace report
