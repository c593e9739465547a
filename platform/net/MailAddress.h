#pragma once
// The addresses the station hands to a desktop mail program or puts in a mailto: link come from
// data (EMAIL columns, settings). Only a plain address passes: a local part, "@" and a domain,
// with no scheme, query or separator that a mail program could read as a header, an attachment
// or an option.

#include <QString>
#include <QStringList>

namespace net {

bool isPlainMailAddress(const QString &address);

struct MailAddressSplit
{
    QStringList plain;   // trimmed, in their order
    QStringList dropped; // as given, empty ones left out
};

MailAddressSplit splitPlainMailAddresses(const QStringList &addresses);

} // namespace net
