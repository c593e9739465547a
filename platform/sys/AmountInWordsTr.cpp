/*
 * Spells a positive amount in Turkish by rounding it, zero-padding it to fifteen digits and
 * reading five three-digit groups. ThreeDigitsInWordsTr gives the words of one group. A group of
 * all zeros gives no words, so neither it nor its scale word is added. The thousands group comes
 * first and uses its own "Bin" rule; the million, billion and trillion groups are then each
 * prepended, so the highest scale ends up leftmost.
 */
#include "platform/sys/AmountInWordsTr.h"

#include <cmath>
#include <stdexcept>

namespace sys {
namespace {

// Both tables are indexed by the digit's value, and index 0 is empty so a zero digit adds nothing.
// Each word carries its own leading space, so joined words come out spaced and the result can
// start with a space.
const char *const ones[]
    = { "", " bir", " iki", " üç", " dört", " beş", " altı", " yedi", " sekiz", " dokuz" };
const char *const tens[] = { "", " on", " yirmi", " otuz", " kırk", " elli", " altmış", " yetmiş",
    " seksen", " doksan" };

// Any character that is not a digit, such as the padding space, maps to an empty word.
QString digitWord(const char *const table[], QChar c)
{
    if (c < u'0' || c > u'9')
        return {};
    return QString::fromUtf8(table[c.unicode() - u'0']);
}

} // namespace

// leftJustified pads short input and truncates long input to exactly three characters. For
// example, "7" becomes "7  " and gives " yedi" hundreds with no tens or ones. "245" gives " ikiyüz
// kırk beş": hundreds is digit word plus "yüz", a hundreds digit of 1 gives a bare "yüz", and 0
// gives none.
QString ThreeDigitsInWordsTr(const QString &group)
{
    const QString g = group.leftJustified(3, u' ', true);
    const QChar h = g.at(0);
    // A non-digit in the hundreds place empties the whole result, even when the other two
    // characters are digits.
    if (h < u'0' || h > u'9')
        return {};
    QString hundreds;
    if (h == u'1')
        hundreds = QStringLiteral("yüz");
    else if (h > u'1')
        hundreds = digitWord(ones, h) + QStringLiteral("yüz");
    return hundreds + digitWord(tens, g.at(1)) + digitWord(ones, g.at(2));
}

// Empty for zero, for negatives that round to zero or below, and for NaN, because !(whole > 0) is
// true for NaN.
QString AmountInWordsTr(double x)
{
    const double whole = std::round(x);
    if (!(whole > 0))
        return {};
    if (whole >= 1e15)
        throw std::out_of_range("Tutar yazıya çevrilemez: 999.999.999.999.999 üzerinde");
    // For example, 1234567 becomes "000000001234567". Then mid(12,3) is "567", mid(9,3) is "234"
    // and mid(6,3) is "001", which gives " bir milyon".
    const QString work
        = (QString(15, u'0') + QString::number(static_cast<qint64>(whole))).right(15);
    QString result = ThreeDigitsInWordsTr(work.mid(12, 3));
    const QString thousands = ThreeDigitsInWordsTr(work.mid(9, 3));
    if (!thousands.isEmpty())
        result = (work.mid(9, 3) == QLatin1String("001") ? QStringLiteral("Bin")
                                                         : thousands + QStringLiteral(" bin"))
            + result;
    const struct
    {
        int at;
        const char *word;
    } groups[] = { { 6, " milyon" }, { 3, " milyar" }, { 0, " trilyon" } };
    for (const auto &group : groups) {
        const QString words = ThreeDigitsInWordsTr(work.mid(group.at, 3));
        if (!words.isEmpty())
            result = words + QString::fromLatin1(group.word) + result;
    }
    return result;
}

} // namespace sys
