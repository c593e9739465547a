#pragma once
// Names of this station's computer, its user and its address, as logs and the login record show.

#include <QString>

namespace sys {

QString computerName();
QString userName();
// The first non-loopback IPv4 address, or "127.0.0.1" when there is none.
QString localIpAddress();

} // namespace sys
