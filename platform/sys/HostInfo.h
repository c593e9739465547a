#pragma once
// Names of this station's computer, its user and its address, as logs and the login record show.

#include <QString>

namespace sys {

// The computer's own name without its domain ("resepsiyon", not "resepsiyon.otel.local"), as
// Windows names a computer; per-computer settings and log rows are keyed by it.
QString computerName();
// `hostName` up to its first dot; an address ("10.0.0.5") is kept whole.
QString shortHostName(const QString &hostName);
QString userName();
// The first non-loopback IPv4 address, or "127.0.0.1" when there is none.
QString localIpAddress();

} // namespace sys
