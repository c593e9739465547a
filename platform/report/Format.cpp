/*
 * Turns report values into text. formatValue picks the separators (the design's own, else the
 * station's), converts the value with toNumber or toMoment according to the format's kind, and
 * hands it on: printf-like specs go to formatWithSpec, digit masks to formatFloat, date letters to
 * formatDateTime, and Boolean formats to a word pair. A value that cannot be converted shows as
 * defaultText. Fixed-point digits for both masks and specs come from splitDecimal, which rounds
 * the value's 15-digit decimal text, and groupThousands adds the separators. readSpecNumber throws
 * report::Error for a width or precision over MaxSpecSize.
 */
#include "platform/report/Format.h"

#include "platform/report/Error.h"

#include "platform/sys/DateTimeValue.h"
#include "platform/sys/FormatSettings.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <string>

namespace report {

namespace {

// The digits of |value| rounded half away from zero to `decimals` places, read from its 15
// significant digits, so 2.675 rounds to 2.68 as the user reads it and not as binary holds it.
void splitDecimal(double value, int decimals, QString &intDigits, QString &fracDigits)
{
    // Fourteen digits after the point in exponent form give 15 significant digits: 2.675 becomes
    // "2.67500000000000e+00", and the later steps round these decimal digits, not the binary
    // fraction underneath.
    const QString e = QString::number(std::fabs(value), 'e', 14);
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    // Worked on as Latin-1 bytes: a report formats every number of every row through here.
    std::string digits;
    digits.reserve(std::size_t(e.size()) + std::size_t(std::max(0, decimals)) + 2);
    // Collects the mantissa digits without the point, e.g. "267500000000000"; when the text has no
    // exponent part, all of it is taken.
    for (qsizetype i = 0; i < (ePos < 0 ? e.size() : ePos); ++i)
        if (e.at(i) != QLatin1Char('.'))
            digits.push_back(char(e.at(i).toLatin1()));
    // point counts the digits before the decimal point: exponent +00 gives 1, +03 gives 4, -03
    // gives -2.
    int point = (ePos < 0 ? e : e.mid(ePos + 1)).toInt() + 1;
    if (ePos < 0)
        point = 1;
    // Below 0.1 the string gets leading zeros so that it starts at the units place: 1.5e-03
    // becomes "00150…" with point 0, read as 0.0015.
    if (point <= 0) {
        digits.insert(0, std::size_t(-point), '0');
        point = 0;
    }
    // Values with more integer digits than the 15 read, such as 1e20 (point 21), are padded with
    // zeros up to the point.
    if (int(digits.size()) < point)
        digits.append(std::size_t(point) - digits.size(), '0');
    // keep is the count of digits the result holds: every integer digit plus `decimals` fraction
    // digits.
    const int keep = point + decimals;
    if (int(digits.size()) > keep) {
        // Only the first dropped digit decides, and the digits are those of the magnitude, so
        // halves round away from zero: "2675…" with keep 3 looks at '5' and becomes "268".
        const bool up = digits[std::size_t(keep)] >= '5';
        digits.resize(std::size_t(keep));
        if (up) {
            int i = keep - 1;
            // The carry runs right to left, turning each 9 into 0 until it finds a digit it can
            // raise.
            for (; i >= 0; --i) {
                if (digits[std::size_t(i)] == '9') {
                    digits[std::size_t(i)] = '0';
                } else {
                    digits[std::size_t(i)] = char(digits[std::size_t(i)] + 1);
                    break;
                }
            }
            // Every kept digit was 9, so the carry adds a new leading digit: 9.995 with 2 decimals
            // becomes "1000" with point 2, that is 10.00.
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++point;
            }
        }
    } else {
        // With too few digits, zeros fill out the requested fraction width: 1.5 with 3 decimals
        // yields fraction "500".
        digits.append(std::size_t(keep) - digits.size(), '0');
    }
    // Leading zeros are stripped from the integer part, which leaves it empty for values below 1;
    // callers supply the "0" or the minimum digits themselves.
    int lead = 0;
    while (lead < point && digits[std::size_t(lead)] == '0')
        ++lead;
    intDigits = QString::fromLatin1(digits.data() + lead, point - lead);
    fracDigits = QString::fromLatin1(digits.data() + point, qsizetype(digits.size()) - point);
}

// Inserts `separator` every three digits counted from the right. A null separator, or three digits
// or fewer, returns the text unchanged.
QString groupThousands(const QString &digits, QChar separator)
{
    if (separator.isNull() || digits.size() <= 3)
        return digits;
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    // first is the length of the short leading group. "1234567" has first 1, so separators go
    // before indexes 1 and 4, giving "1,234,567". With six digits first is 0, and the i > 0 test
    // keeps a separator off the front.
    const int first = digits.size() % 3;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (i - first) % 3 == 0)
            out.append(separator);
        out.append(digits.at(i));
    }
    return out;
}

// True when the text shows any digit other than 0; callers use it to keep a minus sign off a value
// that rounds to zero.
bool hasNonZeroDigit(const QString &text)
{
    for (QChar c : text)
        if (c.isDigit() && c != QLatin1Char('0'))
            return true;
    return false;
}

QString fixed(double value, int decimals, NumberSeparators separators, bool thousands)
{
    QString intDigits, frac;
    splitDecimal(value, decimals, intDigits, frac);
    if (intDigits.isEmpty())
        intDigits = QStringLiteral("0");
    QString out = thousands ? groupThousands(intDigits, separators.thousand) : intDigits;
    if (!frac.isEmpty())
        out += separators.decimal + frac;
    if (value < 0 && (hasNonZeroDigit(intDigits) || hasNonZeroDigit(frac)))
        out.prepend(QLatin1Char('-'));
    return out;
}

// Callers check finiteness first, so any value here that is not NaN is taken as an infinity of its
// sign.
QString specialNumber(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Pascal's shortest form: up to 15 significant digits, an exponent only for large or small values.
QString generalNumber(double value, int precision, QChar decimal)
{
    // Non-finite values take the NAN/INF spellings before QString::number can write its own.
    if (!std::isfinite(value))
        return specialNumber(value);
    QString text = QString::number(value, 'g', precision);
    const int e = text.indexOf(QLatin1Char('e'));
    // Qt's 'g' form writes exponents like "e+20" or "e-07". They are rewritten as "E20" and "E-7"
    // and the mantissa is kept, so 1e20 gives "1E20".
    if (e >= 0) {
        QString mantissa = text.left(e);
        int exponent = text.mid(e + 1).toInt();
        text = mantissa + QStringLiteral("E") + (exponent < 0 ? QStringLiteral("-") : QString())
            + QString::number(std::abs(exponent));
    }
    // Only the decimal point is localized; this form never groups thousands.
    text.replace(QLatin1Char('.'), decimal);
    return text;
}

// Splits a mask at semicolons outside single or double quotes. The quote characters stay in each
// section for literal() to remove later. There is at least one section: "" gives one empty
// section, "0;;" gives three, and an unclosed quote makes the rest of the mask one section.
QStringList maskSections(const QString &mask)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections.append(current);
            current.clear();
            continue;
        }
        current.append(c);
    }
    sections.append(current);
    return sections;
}

// Literal text of a mask part, quotes removed.
QString literal(const QString &part)
{
    QString out;
    QChar quote;
    // An unclosed quote makes everything up to the end literal text.
    for (QChar c : part) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out.append(c);
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else {
            out.append(c);
        }
    }
    return out;
}

// Formats a non-negative value with one mask section; the caller handles the sign. The section
// splits into a literal prefix, a body of placeholders, an optional exponent and a literal suffix.
QString formatSection(const QString &section, double value, NumberSeparators separators)
{
    // The body runs from the first to the last placeholder; what stands around it is literal.
    int first = -1, last = -1;
    QChar quote;
    // Quoted text is stepped over, so digits inside quotes stay literal and never count as
    // placeholders.
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && first >= 0
            && i + 1 < section.size()
            && (section.at(i + 1) == QLatin1Char('+') || section.at(i + 1) == QLatin1Char('-'))) {
            // E+ or E- ends the body only once a placeholder has been seen; before that it is
            // literal text.
            break; // the exponent follows the body
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (first < 0)
                first = i;
            last = i;
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && first >= 0) {
            // Separators extend the body only after it has started: "#,##0." keeps the trailing
            // point in the body, while a comma before any placeholder stays literal.
            last = std::max(last, i);
        }
    }
    // A section without any placeholder prints only its literal text and does not show the value
    // at all.
    if (first < 0)
        return literal(section);
    // A decimal point right before the first placeholder belongs to the body (".00").
    if (first > 0 && section.at(first - 1) == QLatin1Char('.'))
        --first;
    QString body = section.mid(first, last - first + 1);
    QString suffix = section.mid(last + 1);
    const QString prefix = literal(section.left(first));

    // Exponent: "E+00" or "e-0" right after the body.
    bool scientific = false;
    QChar expLetter, expSign;
    int expDigits = 0;
    // Parses "E+00" or "e-0": the letter and sign are kept, and the count of zeros after them sets
    // the minimum exponent width.
    if (suffix.size() >= 2 && (suffix.at(0) == QLatin1Char('E') || suffix.at(0) == QLatin1Char('e'))
        && (suffix.at(1) == QLatin1Char('+') || suffix.at(1) == QLatin1Char('-'))) {
        scientific = true;
        expLetter = suffix.at(0);
        expSign = suffix.at(1);
        int k = 2;
        while (k < suffix.size() && suffix.at(k) == QLatin1Char('0')) {
            ++expDigits;
            ++k;
        }
        suffix = suffix.mid(k);
    }

    const int point = body.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? body : body.left(point);
    const QString fracPart = point < 0 ? QString() : body.mid(point + 1);
    // A comma anywhere in the integer part turns grouping on; its position does not matter.
    const bool thousands = intPart.contains(QLatin1Char(','));
    // minInt counts the placeholders from the first '0' on. "#,##0" gives 1 (four placeholders,
    // first zero at index 3); "00#" gives 3.
    int minInt = 0, seenZero = -1, placeholders = 0;
    for (QChar c : intPart) {
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (c == QLatin1Char('0') && seenZero < 0)
                seenZero = placeholders;
            ++placeholders;
        }
    }
    if (seenZero >= 0)
        minInt = placeholders - seenZero;
    // maxFrac counts every fraction placeholder, and minFrac runs up to the last '0'. "0.0#" gives
    // 1 and 2; "0.#0" gives 2 and 2.
    int minFrac = 0, maxFrac = 0;
    for (QChar c : fracPart) {
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            ++maxFrac;
            if (c == QLatin1Char('0'))
                minFrac = maxFrac;
        }
    }

    double magnitude = std::fabs(value);
    int exponent = 0;
    // The exponent is chosen so the integer part has as many digits as the mask has integer
    // placeholders, and at least one. 12345 with "0.00E+00" gets exponent 4 and 1.2345; with
    // "00.0E+0" it gets exponent 3 and 12.345. Zero keeps exponent 0.
    if (scientific && magnitude != 0) {
        const int intDigitsWanted = std::max(1, placeholders);
        exponent = int(std::floor(std::log10(magnitude))) - (intDigitsWanted - 1);
        magnitude /= std::pow(10.0, exponent);
    }
    QString intDigits, frac;
    splitDecimal(magnitude, maxFrac, intDigits, frac);
    // 9.996 with "0.00E+00" first rounds to "10.00". That has one integer digit too many, so
    // dividing once more and raising the exponent yields "1.00E+01".
    if (scientific && intDigits.size() > std::max(1, placeholders)) {
        // Rounding carried into a new digit (9.99 -> 10.0).
        magnitude /= 10;
        ++exponent;
        splitDecimal(magnitude, maxFrac, intDigits, frac);
    }
    // '#' fraction digits drop trailing zeros: 1.5 with "0.##" rounds to "50" and shows "5". A
    // fraction emptied this way also drops the decimal separator.
    while (frac.size() > minFrac && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // Zero-padding up to minInt. With no '0' in the integer part, 0.5 with "#.00" shows ".50".
    if (intDigits.size() < minInt)
        intDigits.prepend(QString(minInt - intDigits.size(), QLatin1Char('0')));
    QString number = thousands ? groupThousands(intDigits, separators.thousand) : intDigits;
    if (!frac.isEmpty())
        number += separators.decimal + frac;
    // The exponent is padded to the mask's count of zeros. 'E-' shows a sign only for negative
    // exponents, 'E+' always does: exponent 4 with "E+00" gives "E+04".
    if (scientific) {
        QString e = QString::number(std::abs(exponent));
        if (e.size() < expDigits)
            e.prepend(QString(expDigits - e.size(), QLatin1Char('0')));
        number += expLetter;
        if (exponent < 0)
            number += QLatin1Char('-');
        else if (expSign == QLatin1Char('+'))
            number += QLatin1Char('+');
        number += e;
    }
    return prefix + number + literal(suffix);
}

// Pads with spaces up to `width`; `left` (the "-" flag) puts the text first. Longer text is
// returned whole, never cut.
QString pad(const QString &text, int width, bool left)
{
    if (text.size() >= width)
        return text;
    const QString fill(width - text.size(), QLatin1Char(' '));
    return left ? text + fill : fill + text;
}

// Applies one conversion letter, in either case, to the value. For the numeric letters, a value
// that toNumber cannot read falls back to defaultText.
QString applySpec(QChar type, int precision, const QVariant &value, NumberSeparators separators)
{
    double number = 0;
    const bool numeric = toNumber(value, number);
    switch (type.toLower().unicode()) {
    case 'd':
    case 'u': {
        if (!numeric)
            return defaultText(value);
        // d and u both round to the nearest integer and keep the sign. Precision is a minimum
        // digit count, applied after the sign is taken off: -5 with "%.3d" gives "-005".
        const qint64 n = std::llround(number);
        QString digits = QString::number(n < 0 ? -n : n);
        if (precision > digits.size())
            digits.prepend(QString(precision - digits.size(), QLatin1Char('0')));
        return n < 0 ? QLatin1Char('-') + digits : digits;
    }
    case 'x': {
        if (!numeric)
            return defaultText(value);
        // Hex digits are upper case. A negative number goes through the unsigned 64-bit
        // conversion, so -1 prints sixteen F's.
        QString digits = QString::number(qulonglong(std::llround(number)), 16).toUpper();
        if (precision > digits.size())
            digits.prepend(QString(precision - digits.size(), QLatin1Char('0')));
        return digits;
    }
    case 'f':
    case 'n':
    case 'm':
        if (!numeric)
            return defaultText(value);
        if (!std::isfinite(number))
            return specialNumber(number);
        // f is plain, while n and m group thousands with the given separators. Without a
        // precision, two decimals are shown.
        return fixed(number, precision < 0 ? 2 : precision, separators, type.toLower() != 'f');
    case 'e': {
        if (!numeric)
            return defaultText(value);
        if (!std::isfinite(number))
            return specialNumber(number);
        // Precision here is the count of significant digits: 15 by default, and at least 1.
        const int digits = precision < 0 ? 15 : std::max(1, precision);
        QString text = QString::number(number, 'e', digits - 1);
        const int e = text.indexOf(QLatin1Char('e'));
        const int exponent = text.mid(e + 1).toInt();
        // The exponent always carries a sign and at least three digits: 1234.5 with "%.3e" gives
        // "1.23E+003".
        QString exp = QString::number(std::abs(exponent)).rightJustified(3, QLatin1Char('0'));
        text = text.left(e).replace(QLatin1Char('.'), separators.decimal) + QStringLiteral("E")
            + (exponent < 0 ? QStringLiteral("-") : QStringLiteral("+")) + exp;
        return text;
    }
    case 'g':
        if (!numeric)
            return defaultText(value);
        // g takes the shortest form, with the precision as the count of significant digits (15 by
        // default).
        return generalNumber(
            number, precision < 0 ? 15 : std::max(1, precision), separators.decimal);
    default: {
        // s, and any letter not listed above, show the default text, cut to `precision` characters
        // when one is given.
        const QString text = defaultText(value);
        return precision >= 0 ? text.left(precision) : text;
    }
    }
}

// Returns the first non-letter in the short date format, e.g. '.' in "dd.MM.yyyy", and '.' when
// the format has none.
QChar dateSeparator()
{
    for (QChar c : sys::FormatSettings::current().shortDateFormat)
        if (!c.isLetter())
            return c;
    return QLatin1Char('.');
}

// Returns the first non-letter in the long time format, and ':' when the format has none.
QChar timeSeparator()
{
    for (QChar c : sys::FormatSettings::current().longTimeFormat)
        if (!c.isLetter())
            return c;
    return QLatin1Char(':');
}

// The caller passes `letter` already lower-cased and each character is lowered before comparing,
// so "Dd" counts as a run of 2.
int runLength(const QString &text, int at, QChar letter)
{
    int n = 0;
    while (at + n < text.size() && text.at(at + n).toLower() == letter)
        ++n;
    return n;
}

// Near the end of the text, mid() returns fewer characters than the word has, so the compare fails
// rather than reading past the end.
bool startsWithCI(const QString &text, int at, const char *word)
{
    return text.mid(at, int(qstrlen(word))).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

} // namespace

// Both separators come from the station's format settings; formatValue replaces either one that
// the design names.
NumberSeparators NumberSeparators::current()
{
    const sys::FormatSettings &s = sys::FormatSettings::current();
    return { s.decimalSeparator, s.thousandSeparator };
}

// Non-finite values and an empty mask never reach the mask sections.
QString formatFloat(const QString &mask, double value, NumberSeparators separators)
{
    if (!std::isfinite(value))
        return specialNumber(value);
    if (mask.isEmpty())
        return generalNumber(value, 15, separators.decimal);
    const QStringList sections = maskSections(mask);
    // A non-empty second section formats negatives by their magnitude and adds no minus, so that
    // section's own text must carry any sign. An empty one, as in "0.00;;", leaves negatives to
    // the first section.
    if (value < 0 && sections.size() >= 2 && !sections.at(1).isEmpty())
        return formatSection(sections.at(1), -value, separators);
    // The zero section applies only to an exact zero, not to a value that merely rounds to zero.
    if (value == 0 && sections.size() >= 3 && !sections.at(2).isEmpty())
        return formatSection(sections.at(2), 0, separators);
    QString text = formatSection(sections.at(0), std::fabs(value), separators);
    // The minus is added only when the text shows a nonzero digit, so -0.001 with "0.00" gives
    // "0.00". Digits in the section's literal text count as well.
    if (value < 0 && hasNonZeroDigit(text))
        text.prepend(QLatin1Char('-'));
    return text;
}

// A width or precision of a spec, read from `at` on; past the engine's text cap, where the text
// would be cut anyway, it is refused before anything that size is made.
static int readSpecNumber(const QString &spec, int &at, int number)
{
    // The limit is checked after each digit, so the running number stays at most ten times
    // MaxSpecSize plus nine, far inside int.
    while (at < spec.size() && spec.at(at).isDigit()) {
        number = number * 10 + spec.at(at++).digitValue();
        if (number > MaxSpecSize)
            throw Error(Error::Expression,
                QStringLiteral("Biçimdeki genişlik ya da basamak sayısı çok büyük (en çok %1): %2")
                    .arg(MaxSpecSize)
                    .arg(spec));
    }
    return number;
}

// Copies the text and expands each spec with the same value; "%%" becomes a single percent sign.
QString formatWithSpec(const QString &spec, const QVariant &value, NumberSeparators separators)
{
    QString out;
    for (int i = 0; i < spec.size(); ++i) {
        const QChar c = spec.at(i);
        if (c != QLatin1Char('%')) {
            out.append(c);
            continue;
        }
        if (i + 1 < spec.size() && spec.at(i + 1) == QLatin1Char('%')) {
            out.append(c);
            ++i;
            continue;
        }
        int j = i + 1;
        // An argument index ("0:") names the one value there is.
        int k = j;
        while (k < spec.size() && spec.at(k).isDigit())
            ++k;
        // The digits count as an index only when a colon follows. Otherwise k is discarded and the
        // same digits are read again as the width.
        if (k < spec.size() && spec.at(k) == QLatin1Char(':'))
            j = k + 1;
        bool left = false;
        if (j < spec.size() && spec.at(j) == QLatin1Char('-')) {
            left = true;
            ++j;
        }
        const int width = readSpecNumber(spec, j, 0);
        // With no '.', precision stays -1, which applySpec reads as unset; "%.d" gives precision
        // 0.
        int precision = -1;
        if (j < spec.size() && spec.at(j) == QLatin1Char('.')) {
            ++j;
            precision = readSpecNumber(spec, j, 0);
        }
        // A spec that ends before its letter is copied as written, from the '%' on, and formatting
        // stops there.
        if (j >= spec.size()) {
            out.append(spec.mid(i));
            break;
        }
        // Whatever character stands here is taken as the letter, and unknown ones fall through to
        // applySpec's default text. Setting i to j makes the loop step past it.
        out.append(pad(applySpec(spec.at(j), precision, value, separators), width, left));
        i = j;
    }
    return out;
}

// Walks the format left to right. The am/pm markers are matched first, then runs of one letter;
// each run uses only as many letters as its longest form and leaves the rest for the next step.
QString formatDateTime(const QString &format, const QDateTime &moment)
{
    const sys::FormatSettings &settings = sys::FormatSettings::current();
    const QLocale locale;
    const QDate date = moment.date();
    const QTime time = moment.time();
    // An empty format shows the value's default date and time text.
    if (format.isEmpty())
        return defaultText(moment);
    bool twelveHour = false;
    // A marker anywhere in the format switches every hour to the 12-hour clock, including hours
    // written before the marker.
    for (int i = 0; i < format.size(); ++i)
        if (startsWithCI(format, i, "am/pm") || startsWithCI(format, i, "a/p")
            || startsWithCI(format, i, "ampm"))
            twelveHour = true;
    // Hours 0 and 12 show as 12, hour 13 as 1.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    const int hour = twelveHour ? hour12 : time.hour();

    QString out;
    bool afterHour = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        const QChar lower = c.toLower();
        // Quoted text is copied without its quotes; an unclosed quote runs to the end of the
        // format.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int end = format.indexOf(c, i + 1);
            if (end < 0)
                end = format.size();
            out += format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (startsWithCI(format, i, "am/pm")) {
            const bool pm = time.hour() >= 12;
            QString s = pm ? QStringLiteral("pm") : QStringLiteral("am");
            // The case of the marker's first letter sets the case of the whole output: "AM/PM"
            // gives "PM", "am/pm" gives "pm".
            if (format.at(i).isUpper())
                s = s.toUpper();
            out += s;
            i += 5;
            continue;
        }
        if (startsWithCI(format, i, "a/p")) {
            QString s = time.hour() >= 12 ? QStringLiteral("p") : QStringLiteral("a");
            if (format.at(i).isUpper())
                s = s.toUpper();
            out += s;
            i += 3;
            continue;
        }
        if (startsWithCI(format, i, "ampm")) {
            // ampm uses the default locale's texts as they are, whatever the case of the marker.
            out += time.hour() >= 12 ? locale.pmText() : locale.amText();
            i += 4;
            continue;
        }
        const int n = runLength(format, i, lower);
        switch (lower.unicode()) {
        case 'c':
            // Shows the short date, plus the long time when the time is not midnight.
            out += date.toString(settings.shortDateFormat);
            if (time != QTime(0, 0))
                out += QLatin1Char(' ') + time.toString(settings.longTimeFormat);
            i += 1;
            break;
        // A run of 1–2 gives the day number, 3 and 4 the short and long day name, 5 the short
        // date, 6 the long locale date. A longer run is cut at 6 and the rest starts a new run, so
        // seven d's give the long date and then the day number.
        case 'd':
            if (n == 1 || n == 2)
                out += QString::number(date.day()).rightJustified(n, QLatin1Char('0'));
            else if (n == 3)
                out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 4)
                out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (n == 5)
                out += date.toString(settings.shortDateFormat);
            else
                out += locale.toString(date, QLocale::LongFormat);
            i += std::min(n, 6);
            afterHour = false;
            break;
        case 'm':
            // m right after h means minutes. afterHour survives ':' and any character that is not
            // a date or time letter, so "hh:mm" shows minutes while "hh mmm" still shows a month
            // name.
            if (afterHour && n <= 2) {
                out += QString::number(time.minute()).rightJustified(n, QLatin1Char('0'));
            } else if (n == 1 || n == 2) {
                out += QString::number(date.month()).rightJustified(n, QLatin1Char('0'));
            } else if (n == 3) {
                out += locale.monthName(date.month(), QLocale::ShortFormat);
            } else {
                out += locale.monthName(date.month(), QLocale::LongFormat);
            }
            i += std::min(n, 4);
            afterHour = false;
            break;
        case 'y':
            // yy gives the last two digits of the year. Any longer run, yyy included, gives the
            // full year and is consumed whole.
            if (n <= 2)
                out += QString::number(date.year() % 100).rightJustified(2, QLatin1Char('0'));
            else
                out += QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
            i += n;
            afterHour = false;
            break;
        case 'h':
            // Runs longer than two are taken two letters at a time, so "hhh" prints the hour
            // twice.
            out += QString::number(hour).rightJustified(std::min(n, 2), QLatin1Char('0'));
            i += std::min(n, 2);
            afterHour = true;
            break;
        case 'n':
            out += QString::number(time.minute()).rightJustified(std::min(n, 2), QLatin1Char('0'));
            i += std::min(n, 2);
            afterHour = false;
            break;
        case 's':
            out += QString::number(time.second()).rightJustified(std::min(n, 2), QLatin1Char('0'));
            i += std::min(n, 2);
            afterHour = false;
            break;
        case 'z':
            // With fewer than three z's, the milliseconds are printed unpadded and only one letter
            // is consumed.
            out += QString::number(time.msec()).rightJustified(n >= 3 ? 3 : 1, QLatin1Char('0'));
            i += n >= 3 ? 3 : 1;
            break;
        case 't':
            // t is the hour and minute in fixed 24-hour "HH:mm"; tt uses the station's long time
            // format.
            out += n >= 2 ? time.toString(settings.longTimeFormat)
                          : time.toString(QStringLiteral("HH:mm"));
            i += std::min(n, 2);
            break;
        case '/':
            out += dateSeparator();
            ++i;
            break;
        case ':':
            out += timeSeparator();
            ++i;
            break;
        // Any other character, letters without a meaning here included, is copied as it is.
        default:
            out += c;
            ++i;
            break;
        }
    }
    return out;
}

QString defaultText(const QVariant &value)
{
    // Null and invalid values give empty text.
    if (!value.isValid() || value.isNull())
        return {};
    if (isIntegerType(value.typeId()))
        return value.toString();
    const sys::FormatSettings &settings = sys::FormatSettings::current();
    switch (value.typeId()) {
    case QMetaType::Bool:
        // Booleans use these English words, not the locale's.
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        // Floating values use the shortest form with the station's decimal separator and no
        // grouping.
        return generalNumber(value.toDouble(), 15, settings.decimalSeparator);
    case QMetaType::QDate:
        return value.toDate().toString(settings.shortDateFormat);
    case QMetaType::QTime:
        return value.toTime().toString(settings.longTimeFormat);
    case QMetaType::QDateTime: {
        const QDateTime m = value.toDateTime();
        QString text = m.date().toString(settings.shortDateFormat);
        // A time of exactly midnight is left out, so a date alone shows without a time.
        if (m.time() != QTime(0, 0))
            text += QLatin1Char(' ') + m.time().toString(settings.longTimeFormat);
        return text;
    }
    case QMetaType::QByteArray:
        // Byte arrays are read as UTF-8.
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

// Bool and the character types are not in the list, so callers handle them in their own branches.
bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// Reads a value as a double. When false is returned, `number` may still have been overwritten by a
// failed parse.
bool toNumber(const QVariant &value, double &number)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (isIntegerType(value.typeId())) {
        number = value.toDouble();
        return true;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        number = value.toBool() ? 1 : 0;
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        number = value.toDouble();
        return true;
    // Dates and date-times become the number sys::toDateTimeValue gives; a QTime alone is not read
    // as a number.
    case QMetaType::QDate:
        number = sys::toDateTimeValue(value.toDate());
        return true;
    case QMetaType::QDateTime:
        number = sys::toDateTimeValue(value.toDateTime());
        return true;
    case QMetaType::QString: {
        // Text is first read with '.' as the decimal point. If that fails and the station uses
        // another decimal separator, that separator is swapped for '.': "1,5" with ',' reads as
        // 1.5. "1.234,5" already holds a '.', so it is refused.
        QString text = value.toString().trimmed();
        if (text.isEmpty())
            return false;
        bool ok = false;
        number = text.toDouble(&ok);
        if (!ok) {
            const QChar decimal = sys::FormatSettings::current().decimalSeparator;
            if (decimal != QLatin1Char('.') && !text.contains(QLatin1Char('.'))) {
                text.replace(decimal, QLatin1Char('.'));
                number = text.toDouble(&ok);
            }
        }
        return ok;
    }
    default:
        return false;
    }
}

// Dates become midnight, and times are placed on sys::zeroDate().
bool toMoment(const QVariant &value, QDateTime &moment)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::QDate:
        moment = QDateTime(value.toDate(), QTime(0, 0));
        return moment.isValid();
    case QMetaType::QDateTime:
        moment = value.toDateTime();
        return moment.isValid();
    case QMetaType::QTime:
        moment = QDateTime(sys::zeroDate(), value.toTime());
        return moment.isValid();
    case QMetaType::QString: {
        // Strings are tried as SQLite date-time text, then in the station's short date format. A
        // numeric string is not taken as a day count.
        const QString text = value.toString().trimmed();
        moment = sys::parseSqliteDateTime(text);
        if (moment.isValid())
            return true;
        const QDate d = QDate::fromString(text, sys::FormatSettings::current().shortDateFormat);
        if (d.isValid()) {
            moment = QDateTime(d, QTime(0, 0));
            return true;
        }
        return false;
    }
    default: {
        // Integers, floats and booleans go through toNumber and then back through
        // sys::fromDateTimeValue.
        double number = 0;
        if (!toNumber(value, number))
            return false;
        moment = sys::fromDateTimeValue(number);
        return moment.isValid();
    }
    }
}

// A "%" that starts a printf-like spec: an optional index, "-", width and precision, then a
// letter.
static bool hasValueSpec(const QString &format)
{
    // "%%" pairs are removed before matching, so "%%d" does not count as a spec.
    static const QRegularExpression spec(
        QStringLiteral("%(?:\\d+:)?-?\\d*(?:\\.\\d*)?[dDuUxXfFnNmMeEgGsSpP]"));
    QString text = format;
    text.remove(QStringLiteral("%%"));
    return spec.match(text).hasMatch();
}

// Formats one value: the format's kind picks the route, and a failed conversion falls back to
// defaultText.
QString formatValue(const QVariant &value, const DisplayFormat &format)
{
    // A Text kind or an empty pattern formats nothing; a Boolean format still shows booleans as
    // True/False.
    if (format.kind == DisplayFormat::Text || format.formatStr.isEmpty()) {
        if (format.kind == DisplayFormat::Boolean && value.typeId() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return defaultText(value);
    }
    // A null value stays empty even when a format is given.
    if (!value.isValid() || value.isNull())
        return {};
    NumberSeparators separators = NumberSeparators::current();
    // Each separator the design names overrides the station's separately.
    if (!format.decimalSeparator.isNull())
        separators.decimal = format.decimalSeparator;
    if (!format.thousandSeparator.isNull())
        separators.thousand = format.thousandSeparator;
    switch (format.kind) {
    case DisplayFormat::Numeric: {
        double number = 0;
        if (!toNumber(value, number))
            return defaultText(value);
        // "%2.2n" is a value spec; "#%" and "0.0%" are masks that show a percent sign.
        if (hasValueSpec(format.formatStr))
            return formatWithSpec(format.formatStr, number, separators);
        return formatFloat(format.formatStr, number, separators);
    }
    case DisplayFormat::DateTime: {
        QDateTime moment;
        if (!toMoment(value, moment))
            return defaultText(value);
        return formatDateTime(format.formatStr, moment);
    }
    case DisplayFormat::Boolean: {
        // Boolean patterns read "true word,false word". Only the first two items count, and fewer
        // than two fall back to True/False. Other values are true when they read as a nonzero
        // number, so "0" and text that is no number are false.
        const QStringList words = format.formatStr.split(QLatin1Char(','));
        double number = 0;
        bool truth = value.typeId() == QMetaType::Bool ? value.toBool()
                                                       : (toNumber(value, number) && number != 0);
        if (words.size() < 2)
            return truth ? QStringLiteral("True") : QStringLiteral("False");
        return truth ? words.at(0) : words.at(1);
    }
    case DisplayFormat::Text:
        break;
    }
    return defaultText(value);
}

} // namespace report
