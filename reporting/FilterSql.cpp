/*
 * Turns typed filter values into SQL conditions and joins them into the condition of a filter
 * query. fieldConditionSql picks the form of a condition from the field's type through
 * criterionKind and reads each value with the read and literal helpers. It writes the literals in
 * the dialect of the engine passed in, while field names are quoted by the written dialect. A
 * value of the wrong kind throws FilterValueError naming the field, and this file does not catch
 * it. filterWhereSql joins the rows' conditions, a free condition and the hotel codes;
 * conditionFault checks a free condition before it is put in brackets.
 */
#include "reporting/FilterSql.h"

#include "platform/db/Connection.h"
#include "platform/sys/FormatSettings.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

namespace reporting {

// Types outside these lists map to None, for which fieldConditionSql returns an empty condition.
CriterionKind criterionKind(db::FieldType type)
{
    switch (type) {
    case db::ftString:
    case db::ftWideString:
    case db::ftFixedChar:
    case db::ftFixedWideChar:
    case db::ftMemo:
    case db::ftWideMemo:
    case db::ftFmtMemo:
    case db::ftGuid:
        return CriterionKind::Text;
    case db::ftDate:
        return CriterionKind::Date;
    case db::ftDateTime:
    case db::ftTimeStamp:
        return CriterionKind::DateTime;
    case db::ftTime:
        return CriterionKind::Time;
    case db::ftSmallint:
    case db::ftInteger:
    case db::ftWord:
    case db::ftLargeint:
    case db::ftAutoInc:
        return CriterionKind::Integer;
    case db::ftFloat:
    case db::ftCurrency:
    case db::ftBCD:
    case db::ftFMTBcd:
        return CriterionKind::Decimal;
    case db::ftBoolean:
        return CriterionKind::Boolean;
    default:
        return CriterionKind::None;
    }
}

QString quotedFieldName(const QString &name)
{
    return db::writtenDialect().identifier(name);
}

namespace {

// Invalid, null and blank text count as empty, but zero and false do not, so a last value of 0
// still makes a range.
bool isEmptyValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().isEmpty();
    return false;
}

QString quoted(const QString &text)
{
    return db::Dialect::stringLiteral(text);
}

// Example: for field A and the text abc read as a number, the message is "A alanı için geçersiz
// sayı: abc".
[[noreturn]] void refuse(const QString &fieldName, const QString &what, const QVariant &value)
{
    throw FilterValueError {
        QStringLiteral("%1 alanı için geçersiz %2: %3").arg(fieldName, what, value.toString())
    };
}

// A number typed as text: the format settings' form first ("1.234,5"), then a plain one ("1234.5").
double readNumber(const QString &fieldName, const QVariant &value)
{
    // A bool gives 1 or 0; other non-text values must convert to a finite double. For text with
    // thousand separator "." and decimal ",", "1.234,5" becomes "1234,5" and then "1234.5". The
    // untouched text is tried only when that local form fails to parse.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (value.typeId() != QMetaType::QString) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
        refuse(fieldName, QStringLiteral("sayı"), value);
    }
    const QString text = value.toString().trimmed();
    const sys::FormatSettings &fs = sys::FormatSettings::current();
    bool ok = false;
    QString local = text;
    local.remove(fs.thousandSeparator);
    local.replace(fs.decimalSeparator, QLatin1Char('.'));
    double d = local.toDouble(&ok);
    if (!ok)
        d = text.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        refuse(fieldName, QStringLiteral("sayı"), value);
    return d;
}

// Integer types pass as they are, and integer text is parsed directly. Other values go through
// readNumber and must be whole and at most 9e15 in size, where a double still holds every whole
// number exactly. With decimal ",", "2,5" reads as 2.5 and is refused.
QString integerLiteral(const QString &fieldName, const QVariant &value)
{
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int
        || value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::UInt)
        return value.toString();
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 v = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return QString::number(v);
    }
    const double d = readNumber(fieldName, value);
    if (d != std::floor(d) || std::fabs(d) > 9.0e15)
        refuse(fieldName, QStringLiteral("tam sayı"), value);
    return QString::number(qint64(d));
}

// Other values are written with at most 15 significant digits, so 1234.5 stays "1234.5".
QString decimalLiteral(const QString &fieldName, const QVariant &value)
{
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return value.toString();
    return QString::number(readNumber(fieldName, value), 'g', 15);
}

// An invalid QDate or QDateTime is refused. Text is tried in the settings' short date format, then
// in ISO form.
QDate readDate(const QString &fieldName, const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate && value.toDate().isValid())
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid())
        return value.toDateTime().date();
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        QDate d = QDate::fromString(t, sys::FormatSettings::current().shortDateFormat);
        if (!d.isValid())
            d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid())
            return d;
    }
    refuse(fieldName, QStringLiteral("tarih"), value);
}

// Text is tried in the settings' long time format, then as HH:mm:ss, then as HH:mm, so "14:30"
// reads.
QTime readTime(const QString &fieldName, const QVariant &value)
{
    if (value.typeId() == QMetaType::QTime && value.toTime().isValid())
        return value.toTime();
    if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid())
        return value.toDateTime().time();
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        for (const QString &f : { sys::FormatSettings::current().longTimeFormat,
                 QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm") }) {
            const QTime time = QTime::fromString(t, f);
            if (time.isValid())
                return time;
        }
    }
    refuse(fieldName, QStringLiteral("saat"), value);
}

// A whole day as the engine reads it whatever its settings.
QString dateLiteral(const QDate &day, db::Engine engine)
{
    return db::dialectFor(engine).dateLiteral(day);
}

QString timeLiteral(const QTime &time, db::Engine engine)
{
    // As the engine holds a time of day: the bare time, or on SQLite on the zero date.
    return quoted(db::dialectFor(engine).timeOfDayValue(time).toString());
}

} // namespace

QString fieldConditionSql(const QString &fieldName, db::FieldType type, const QVariant &first,
    const QVariant &last, db::Engine engine)
{
    // The name uses the written dialect, while every literal below uses the dialect of engine.
    const QString name = quotedFieldName(fieldName);
    // Only the last value decides between a single value and a range; first is always read, and a
    // bad first value throws.
    const bool hasLast = !isEmptyValue(last);
    switch (criterionKind(type)) {
    case CriterionKind::Text: {
        const QString a = quoted(first.toString());
        // With a last value the text is a range; without one it is matched with like against the
        // text prepared by likeText, not with =.
        return hasLast ? name + QStringLiteral(" between ") + a + QStringLiteral(" and ")
                + quoted(last.toString())
                       : name + QStringLiteral(" like ")
                + quoted(db::Dialect::likeText(first.toString())); // a typed "[" is itself
    }
    case CriterionKind::Date: {
        const QString a = dateLiteral(readDate(fieldName, first), engine);
        return hasLast ? name + QStringLiteral(" between ") + a + QStringLiteral(" and ")
                + dateLiteral(readDate(fieldName, last), engine)
                       : name + QStringLiteral(" = ") + a;
    }
    case CriterionKind::DateTime: {
        // A day of a date-time column runs up to the next midnight, so times on the last day count.
        const QDate from = readDate(fieldName, first);
        // From day D to day E gives name >= D and name < E + 1; a single day D gives >= D and < D
        // + 1.
        const QDate to = hasLast ? readDate(fieldName, last) : from;
        return name + QStringLiteral(" >= ") + dateLiteral(from, engine) + QStringLiteral(" and ") + name
            + QStringLiteral(" < ") + dateLiteral(to.addDays(1), engine);
    }
    case CriterionKind::Time: {
        const QString a = timeLiteral(readTime(fieldName, first), engine);
        return hasLast ? name + QStringLiteral(" between ") + a + QStringLiteral(" and ")
                + timeLiteral(readTime(fieldName, last), engine)
                       : name + QStringLiteral(" = ") + a;
    }
    case CriterionKind::Integer:
    case CriterionKind::Decimal: {
        const auto literal
            = criterionKind(type) == CriterionKind::Integer ? integerLiteral : decimalLiteral;
        const QString a = literal(fieldName, first);
        return hasLast ? name + QStringLiteral(" between ") + a + QStringLiteral(" and ")
                + literal(fieldName, last)
                       : name + QStringLiteral(" = ") + a;
    }
    case CriterionKind::Boolean: {
        // Accepts a bool, or the text 1, true or evet and 0, false, hayır or hayir in any case;
        // anything else is refused.
        const auto bit = [&](const QVariant &v) {
            if (v.typeId() == QMetaType::Bool)
                return v.toBool() ? 1 : 0;
            const QString t = v.toString().trimmed().toLower();
            if (t == u"1" || t == u"true" || t == u"evet")
                return 1;
            if (t == u"0" || t == u"false" || t == u"hayır" || t == u"hayir")
                return 0;
            refuse(fieldName, QStringLiteral("değer"), v);
        };
        const int a = bit(first);
        // A missing or equal last value gives one value; first and last differing (0 and 1 in
        // either order) gives between 0 and 1, which covers both.
        if (!hasLast || bit(last) == a)
            return name + QStringLiteral(" = ") + QString::number(a);
        return name + QStringLiteral(" between 0 and 1");
    }
    case CriterionKind::None:
        break;
    }
    return {};
}

// Rows with an empty condition are skipped. The row at index 0 always opens with " and", and every
// later row has its own join text in front; each condition goes in brackets.
QString filterWhereSql(const QList<FilterRowCondition> &rows, const QString &freeJoin,
    const QString &freeCondition, const QString &hotels)
{
    QString text;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].condition.isEmpty())
            continue;
        if (i == 0)
            text += QStringLiteral(" and (") + rows[i].condition + QLatin1Char(')');
        else
            text += rows[i].join + QStringLiteral(" (") + rows[i].condition + QLatin1Char(')');
    }
    // The free condition follows the others after freeJoin, or after AND when it stands alone.
    if (!freeCondition.trimmed().isEmpty()) {
        if (!text.trimmed().isEmpty())
            text += QLatin1Char(' ') + freeJoin;
        else
            text = QStringLiteral(" AND ");
        text += QStringLiteral(" (") + freeCondition + QLatin1Char(')');
    }
    QStringList codes;
    // Blanks and empty codes are dropped, so " A, ,B" gives the two codes A and B, each written as
    // a string literal.
    for (const QString &code : hotels.split(QLatin1Char(','))) {
        if (!code.trimmed().isEmpty())
            codes << quoted(code.trimmed());
    }
    if (!codes.isEmpty())
        text += QStringLiteral(" AND ( OTEL IN(") + codes.join(QLatin1Char(','))
            + QStringLiteral(") )");
    // Nothing to filter gives empty text. Otherwise every part follows "1=1", so each part can
    // begin with its join word.
    if (text.trimmed().isEmpty())
        return {};
    return QStringLiteral("  ( 1=1 ") + text + QStringLiteral(" )");
}

// Scans the text once, left to right. A quote, a double quote or "[" skips to its closing mark,
// where a doubled mark stays inside, so ";", "--" and brackets inside literals or bracketed names
// are ignored. Outside them, a ";", a comment start or a ")" with no open bracket faults at once,
// and open brackets left at the end fault as well. Example: "a = 'x;y'" gives None, "(a = 1" gives
// Brackets.
ConditionFault conditionFault(const QString &condition)
{
    const qsizetype size = condition.size();
    int depth = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = condition.at(i);
        const QChar n = i + 1 < size ? condition.at(i + 1) : QChar();
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? u']' : c;
            qsizetype j = i + 1;
            for (;; ++j) {
                if (j >= size)
                    return ConditionFault::OpenQuote;
                if (condition.at(j) != close)
                    continue;
                if (j + 1 < size && condition.at(j + 1) == close) {
                    ++j; // a doubled mark stays inside
                    continue;
                }
                break;
            }
            i = j;
        } else if (c == u';') {
            return ConditionFault::Semicolon;
        } else if ((c == u'-' && n == u'-') || (c == u'/' && n == u'*')) {
            return ConditionFault::Comment; // it would swallow the closing brackets
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')' && --depth < 0) {
            return ConditionFault::Brackets;
        }
    }
    return depth == 0 ? ConditionFault::None : ConditionFault::Brackets;
}

// True only when conditionFault finds no fault at all.
bool isSingleCondition(const QString &condition)
{
    return conditionFault(condition) == ConditionFault::None;
}

} // namespace reporting
