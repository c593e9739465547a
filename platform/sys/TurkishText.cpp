/*
 * Applies the Turkish folds and the comparison one character at a time. upper and lower swap the
 * dotted and dotless i by hand before falling back to Unicode case mapping, compareCaseInsensitive
 * walks code points through collationFold and collationWeight, and the key folds trim, replace
 * letters and raise ASCII.
 */
#include "platform/sys/TurkishText.h"

namespace sys::turkish {

QString upper(const QString &text)
{
    QString out = text;
    // Works on single UTF-16 units, so the output always has the same length as the input.
    for (QChar &c : out) {
        if (c == u'i')
            c = QChar(0x130);
        else if (c == QChar(0x131))
            c = u'I';
        else
            c = c.toUpper();
    }
    return out;
}

QString lower(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c == u'I')
            c = QChar(0x131);
        else if (c == QChar(0x130))
            c = u'i';
        else
            c = c.toLower();
    }
    return out;
}

int compareCaseInsensitive(QStringView a, QStringView b)
{
    qsizetype i = 0, j = 0;
    // Reads one code point and joins a surrogate pair into one, so a letter outside the basic
    // plane compares as a single character.
    auto next = [](QStringView s, qsizetype &at) -> char32_t {
        const char16_t u = s.at(at++).unicode();
        if (QChar::isHighSurrogate(u) && at < s.size() && s.at(at).isLowSurrogate())
            return QChar::surrogateToUcs4(u, s.at(at++).unicode());
        return u;
    };
    while (i < a.size() && j < b.size()) {
        const quint32 wa = collationWeight(collationFold(next(a, i)));
        const quint32 wb = collationWeight(collationFold(next(b, j)));
        // A weight is the folded code point times 4, with ç, ğ, ö, ş and ü at +1 and ı at -1, so
        // "ç" sorts after "c" and before "d".
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    const bool endA = i >= a.size(), endB = j >= b.size();
    // When one string is a prefix of the other, the shorter comes first: "ab" against "abc" gives
    // -1.
    return endA == endB ? 0 : (endA ? -1 : 1);
}

QString foldForFilter(const QString &text)
{
    // "IŞIK" case-folds to "işik" and "ışık" becomes "işik" in the loop, so the two match.
    QString out = text.toCaseFolded();
    for (QChar &c : out)
        if (c == QChar(0x0131) || c == QChar(0x0130))
            c = u'i';
    // İ folds to "i" plus a combining dot.
    out.remove(QChar(0x0307));
    return out;
}

QString foldForIniName(const QString &name)
{
    QString out = name.trimmed();
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        // I, ı and İ are set to i before any folding, so "DİL", "dıl" and "dil" all give "dil".
        if (u == u'I' || u == u'ı' || u == u'İ')
            c = QLatin1Char('i');
        else
            c = c.toCaseFolded();
    }
    return out;
}

QString asciiKey(const QString &text)
{
    static const struct
    {
        char16_t from;
        char to;
    } letters[] = { { u'ç', 'c' }, { u'Ç', 'C' }, { u'ş', 's' }, { u'Ş', 'S' }, { u'ı', 'i' },
        { u'İ', 'I' }, { u'ğ', 'g' }, { u'Ğ', 'G' }, { u'ü', 'u' }, { u'Ü', 'U' }, { u'ö', 'o' },
        { u'Ö', 'O' } };
    QString result = text.trimmed();
    for (const auto &l : letters)
        result.replace(QChar(l.from), QLatin1Char(l.to));
    // The & is removed after the letters are replaced: "&Çıkış" becomes "Cikis" and then "CIKIS".
    result.remove(QLatin1Char('&'));
    return asciiUpper(result);
}

QString asciiUpper(const QString &text)
{
    QString out = text;
    // Only a to z change; ç or ö keep their case, so the result never depends on the locale.
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

} // namespace sys::turkish
