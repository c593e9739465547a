#pragma once
// The Turkish letter rules the station folds text by, one named rule per use. They differ on
// purpose: a stored key must stay what older stations wrote, a comparison must pair the dotted
// and dotless i, and an INI name must match whatever locale wrote it.

#include <QChar>
#include <QString>
#include <QStringView>

namespace sys::turkish {

// UPPER/LOWER in SQL and on screen: i <-> İ, ı <-> I, every other letter by Unicode.
QString upper(const QString &text);
QString lower(const QString &text);

// The collation TURKISH_CI and CHARINDEX: case-insensitive, in alphabet order (c < ç < d,
// ı < i, ...); 0 when equal.
int compareCaseInsensitive(QStringView a, QStringView b);

// One letter as the collation folds it (I -> ı, İ -> i, else lower case) and its place in the
// alphabet; the SQLite collation and LIKE read text letter by letter through these.
inline char32_t collationFold(char32_t c)
{
    if (c < 0x80)
        return c == u'I' ? char32_t(0x131) : (c >= u'A' && c <= u'Z' ? c + 32 : c);
    if (c == 0x130)
        return u'i';
    return QChar::toLower(c);
}
inline quint32 collationWeight(char32_t folded)
{
    switch (folded) {
    case 0xE7:
        return u'c' * 4 + 1; // ç
    case 0x11F:
        return u'g' * 4 + 1; // ğ
    case 0x131:
        return u'i' * 4 - 1; // ı
    case 0xF6:
        return u'o' * 4 + 1; // ö
    case 0x15F:
        return u's' * 4 + 1; // ş
    case 0xFC:
        return u'u' * 4 + 1; // ü
    default:
        return quint32(folded) * 4;
    }
}

// A dataset's filter and locate: case folded, with I, ı, İ and i all one letter.
QString foldForFilter(const QString &text);

// Section and key names of INI files: trimmed, case folded, I/ı/İ read as i.
QString foldForIniName(const QString &name);

// Dictionary and sentence keys, password-name checks: trimmed, the Turkish letters as their
// ASCII base (ç -> c, İ -> I, ...), '&' dropped, a to z raised; other letters keep their case.
QString asciiKey(const QString &text);

// Form names as the rights tables key them: only a to z raised, whatever the locale.
QString asciiUpper(const QString &text);

} // namespace sys::turkish
