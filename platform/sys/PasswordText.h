#pragma once
// Where passwords hide in the texts the station logs and stores: names that name a password and
// the values in connection texts and SQL that must never be written out.

#include <QString>

namespace sys {

// A column or setting name that names a password, once its Turkish letters are folded ("Şifre",
// "PAROLA", "USER_PASSWORD"); PASS alone would take PASAPORT too.
bool isPasswordName(const QString &name);
// The text with every password in it masked: connection-text values (quoted, braced or plain)
// and the literals password columns are compared with or set to in SQL.
QString maskPasswords(const QString &text);

} // namespace sys
