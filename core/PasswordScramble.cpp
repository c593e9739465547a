/*
 * Turns passwords into digit text and back. encodePassword first checks every character with
 * unstorablePasswordChar. It then writes each character as three digits after taking off the
 * offset, putting each group in front, so the groups come out reversed. decodePassword reads the
 * groups left to right and again puts each in front, which restores the order.
 */
#include "core/PasswordScramble.h"

#include <stdexcept>

namespace scramble {

qsizetype unstorablePasswordChar(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int code = int(text.at(i).unicode()) - PasswordScrambleOffset;
        // Only character codes 17..1016 fit: below the offset the number turns negative, and above
        // 1016 it needs four digits.
        if (code < 0 || code > 999)
            return i;
    }
    return -1;
}

QString encodePassword(const QString &text)
{
    if (const qsizetype at = unstorablePasswordChar(text); at >= 0)
        throw std::invalid_argument(QStringLiteral("Şifrenin %1. karakteri (U+%2) saklanamaz")
                                        .arg(at + 1)
                                        .arg(uint(text.at(at).unicode()), 4, 16, QLatin1Char('0'))
                                        .toStdString());
    QString result;
    // Putting each group in front reverses the order: "AB" (65, 66) gives 048, then 049 in front
    // of it, "049048".
    for (const QChar c : text) {
        // Always three digits, so that every character has its own group.
        result.prepend(QStringLiteral("%1").arg(
            int(c.unicode()) - PasswordScrambleOffset, 3, 10, QLatin1Char('0')));
    }
    return result;
}

QString decodePassword(const QString &text)
{
    QString result;
    for (qsizetype i = 0; i + 3 <= text.size(); i += 3) {
        bool ok = false;
        const int code = text.mid(i, 3).toInt(&ok);
        // toInt accepts a signed group such as "-12", so a leading sign is refused here.
        if (!ok || text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))
            throw std::invalid_argument(
                QStringLiteral("'%1' is not a valid scrambled password").arg(text).toStdString());
        result.prepend(QChar(code + PasswordScrambleOffset));
    }
    return result;
}

} // namespace scramble
