/*
 * Reads the host name, the effective user and an IPv4 address from the system, each with its own
 * fallback: a name with no domain part is returned as written, an unnamed user becomes the uid as
 * digits, and no usable interface gives the loopback address.
 */
#include "platform/sys/HostInfo.h"

#include <QRegularExpression>
#include <QSysInfo>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <pwd.h>
#include <unistd.h>

namespace sys {

QString computerName()
{
    return shortHostName(QSysInfo::machineHostName());
}

QString shortHostName(const QString &hostName)
{
    const QString name = hostName.trimmed();
    // Matches a text of digits and dots (an IPv4 address) or any text with a colon (an IPv6
    // address), so neither is cut at a dot.
    static const QRegularExpression address(QStringLiteral("^[0-9.]+$|:"));
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    // dot <= 0 covers no dot at all (-1) and a leading dot (0), where cutting would leave nothing;
    // "pc.example.local" gives "pc".
    if (dot <= 0 || address.match(name).hasMatch())
        return name;
    return name.left(dot);
}

QString userName()
{
    // Tries the account of the effective uid first, then $USER, then the uid as digits (e.g.
    // "1000") when neither gives a name.
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    const QString fromEnv = qEnvironmentVariable("USER");
    return fromEnv.isEmpty() ? QString::number(geteuid()) : fromEnv;
}

QString localIpAddress()
{
    QString found = QStringLiteral("127.0.0.1");
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return found;
    for (ifaddrs *a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET)
            continue;
        const auto *in = reinterpret_cast<const sockaddr_in *>(a->ifa_addr);
        if ((ntohl(in->sin_addr.s_addr) >> 24) == 127)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) {
            found = QString::fromLatin1(text);
            break;
        }
    }
    // Reached both after the loop ends and after the break, so the list from a successful
    // getifaddrs is freed on either path.
    freeifaddrs(list);
    return found;
}

} // namespace sys
