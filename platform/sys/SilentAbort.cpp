/*
 * Keeps the message twice: as a QString for callers, and as UTF-8 bytes that what() returns.
 */
#include "platform/sys/SilentAbort.h"

namespace ui {

SilentAbort::SilentAbort(const QString &message)
    : m_message(message)
    , m_what(message.toUtf8())
{
}

void abortSilently()
{
    throw SilentAbort();
}

} // namespace ui
