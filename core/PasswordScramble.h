#pragma once
// The reversible scramble Database.Ini and USER.SIFRESI keep passwords in: each character as
// three digits once offset, the groups in reverse order.

#include <QString>

namespace scramble {

constexpr int PasswordScrambleOffset = 17;

// Index of the first character the scramble cannot hold (beyond three digits once offset:
// Cyrillic, "€", ...), or -1 when every one can be stored.
qsizetype unstorablePasswordChar(const QString &text);
// Throws std::invalid_argument for a character it cannot hold.
QString encodePassword(const QString &text);
// Throws std::invalid_argument for a text that is not groups of three digits.
QString decodePassword(const QString &text);

} // namespace scramble
