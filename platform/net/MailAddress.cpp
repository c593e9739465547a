/*
 * Checks mail addresses against one plain pattern and sorts a list into kept and dropped entries,
 * trimming each one and skipping blanks.
 */
#include "platform/net/MailAddress.h"

#include <QRegularExpression>

namespace net {

bool isPlainMailAddress(const QString &address)
{
    // The first character may not be "-", so an address cannot begin like a program option. The
    // domain needs at least one dot.
    static const QRegularExpression plain(
        QStringLiteral("^[^\\s@?&%#,;:<>\"'()\\[\\]\\\\/-][^\\s@?&%#,;:<>\"'()\\[\\]\\\\/]*"
                       "@[^\\s@?&%#,;:<>\"'()\\[\\]\\\\/]+\\.[^\\s@?&%#,;:<>\"'()\\[\\]\\\\/]+$"));
    return plain.match(address).hasMatch();
}

MailAddressSplit splitPlainMailAddresses(const QStringList &addresses)
{
    MailAddressSplit split;
    for (const QString &address : addresses) {
        const QString trimmed = address.trimmed();
        if (trimmed.isEmpty())
            continue;
        (isPlainMailAddress(trimmed) ? split.plain : split.dropped) << trimmed;
    }
    return split;
}

} // namespace net
