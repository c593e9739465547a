/*
 * Gives a dataset's columns typed access. A Field holds only its name, type, size and display
 * settings; every value is read from and written to the owning DataSet. Reads pass the stored
 * variant through typed(), which maps the field type to a coarse kind and converts what the engine
 * returned into that kind's Qt type, giving null when it cannot. setValue raises a dataset error
 * for any non-null value that typed() turns into null. Text conversions follow the current
 * FormatSettings separators and date formats.
 */
#include "platform/db/Field.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetStatement.h"
#include "platform/db/Error.h"
#include "platform/sys/DateTimeValue.h"
#include "platform/sys/FormatSettings.h"

#include <QLocale>
#include <cmath>

namespace db {

QString fieldTypeName(FieldType type)
{
    // Indexed by the enum's integer value, so the order of the list has to follow FieldType's
    // declaration. A negative or larger value reads as ftUnknown.
    static const char *const names[] = { "ftUnknown", "ftString", "ftSmallint", "ftInteger",
        "ftWord", "ftBoolean", "ftFloat", "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime",
        "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic", "ftFmtMemo",
        "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString",
        "ftLargeint", "ftADT", "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob",
        "ftVariant", "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd",
        "ftFixedWideChar", "ftWideMemo", "ftOraTimeStamp", "ftOraInterval", "ftLongWord",
        "ftShortint", "ftByte", "ftExtended", "ftConnection", "ftParams", "ftStream",
        "ftTimeStampOffset", "ftObject", "ftSingle" };
    const int i = int(type);
    if (i < 0 || i >= int(sizeof(names) / sizeof(names[0])))
        return QStringLiteral("ftUnknown");
    return QString::fromLatin1(names[i]);
}

bool isNumericType(FieldType type)
{
    // This set differs from isNumberType: it counts ftBoolean and leaves out ftShortint, ftByte,
    // ftLongWord, ftFMTBcd, ftExtended and ftSingle.
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
        return true;
    default:
        return false;
    }
}

namespace {

// These are the classes that typed(), fromText() and displayWidth() convert by. Other covers every
// type kindOf does not list, ftUnknown included, and its values pass through unchanged.
enum class Kind { Text, Integer, Large, Real, Boolean, Date, Time, DateTime, Bytes, Other };

Kind kindOf(FieldType t)
{
    switch (t) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
    case ftGuid:
    case ftOraClob:
        return Kind::Text;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftShortint:
    case ftByte:
        return Kind::Integer;
    case ftLargeint:
    case ftLongWord:
        return Kind::Large;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle:
        return Kind::Real;
    case ftBoolean:
        return Kind::Boolean;
    case ftDate:
        return Kind::Date;
    case ftTime:
        return Kind::Time;
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
        return Kind::DateTime;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftOraBlob:
    case ftParadoxOle:
    case ftDBaseOle:
        return Kind::Bytes;
    default:
        return Kind::Other;
    }
}

} // namespace

bool isIntegerType(FieldType type)
{
    const Kind kind = kindOf(type);
    return kind == Kind::Integer || kind == Kind::Large;
}

bool isNumberType(FieldType type)
{
    return isIntegerType(type) || kindOf(type) == Kind::Real;
}

namespace {

// 'YYYY-MM-DD' or 'YYYY-MM-DD HH:MM:SS', the texts the data layer stores, read without the
// general parser (which tries format after format); false for any other text.
bool readStoredText(const QString &t, QDate *day, QTime *time)
{
    // Only the exact lengths 10 and 19 are read. A 'T' separator, fractional seconds or a zone
    // make this fail, so callers fall back to the general parser.
    if (t.size() != 10 && t.size() != 19)
        return false;
    auto number = [&t](int at, int digits, int *value) {
        int n = 0;
        for (int i = at; i < at + digits; ++i) {
            const char16_t c = t.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            n = n * 10 + (c - u'0');
        }
        *value = n;
        return true;
    };
    int y, mo, d, h = 0, mi = 0, s = 0;
    if (!number(0, 4, &y) || t.at(4) != u'-' || !number(5, 2, &mo) || t.at(7) != u'-'
        || !number(8, 2, &d))
        return false;
    if (t.size() == 19
        && (t.at(10) != u' ' || !number(11, 2, &h) || t.at(13) != u':' || !number(14, 2, &mi)
            || t.at(16) != u':' || !number(17, 2, &s)))
        return false;
    *day = QDate(y, mo, d);
    *time = QTime(h, mi, s);
    // Digits alone are not enough: a month of 13 or a 31st in a 30-day month parse but make QDate
    // invalid, so the result is false.
    return day->isValid() && time->isValid();
}

QDateTime storedMoment(const QString &t)
{
    QDate day;
    QTime time;
    return readStoredText(t, &day, &time) ? QDateTime(day, time) : QDateTime();
}

QDate storedDay(const QString &t)
{
    QDate day;
    QTime time;
    return readStoredText(t, &day, &time) ? day : QDate();
}

// Numbers are read as the station's date-time values, and a bare time is placed on
// sys::zeroDate(). Any other variant is treated as text: the stored forms are tried first, then
// sys::parseSqliteDateTime.
QDateTime momentOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(sys::zeroDate(), v.toTime());
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return sys::fromDateTimeValue(v.toDouble());
    default: {
        const QString text = v.toString();
        const QDateTime stored = storedMoment(text);
        return stored.isValid() ? stored : sys::parseSqliteDateTime(text);
    }
    }
}

QString numberText(double value)
{
    // Using 15 significant digits prints 0.1+0.2 as "0.3". Only the point is swapped for the
    // configured separator, so 1234.5 with ',' gives "1234,5", and 1e20 stays "1e+20".
    QString text = QString::number(value, 'g', 15);
    const QChar sep = sys::FormatSettings::current().decimalSeparator;
    if (!sep.isNull() && sep != u'.')
        text.replace(u'.', sep);
    return text;
}

} // namespace

// The dataset is both the QObject parent, which deletes the field with it, and the store that
// every value access goes through.
Field::Field(DataSet *dataSet, const QString &name, FieldType type, int size, FieldKind kind)
    : QObject(dataSet)
    , m_dataSet(dataSet)
    , m_name(name)
    , m_type(type)
    , m_size(size)
    , m_kind(kind)
{
    setObjectName(name);
}

Field::~Field() = default;

// Resets the type and all display and constraint settings to their defaults. Name, size and kind
// are kept, so a reused field keeps no key, label or required flag from before.
void Field::resetDataField(FieldType type, bool autoIncrement)
{
    m_type = type;
    m_autoIncrement = autoIncrement;
    m_readOnly = false;
    m_required = false;
    m_visible = true;
    m_key = false;
    m_displayWidth = 0;
    m_defaultExpression.clear();
    m_displayLabel.clear();
}

// A null input gives null, and so does a value that cannot be converted; setValue treats that
// second case as invalid input.
QVariant Field::typed(const QVariant &stored) const
{
    if (!stored.isValid() || stored.isNull())
        return QVariant();
    bool ok = true;
    switch (kindOf(m_type)) {
    case Kind::Text:
        return stored.typeId() == QMetaType::QString ? stored : QVariant(stored.toString());
    case Kind::Integer: {
        if (stored.typeId() == QMetaType::Int)
            return stored;
        // Doubles are rounded half away from zero: 2.5 gives 3 and -2.5 gives -3.
        const int n = stored.typeId() == QMetaType::Double ? int(std::lround(stored.toDouble()))
                                                           : stored.toInt(&ok);
        return ok ? QVariant(n) : QVariant();
    }
    case Kind::Large: {
        const qlonglong n = stored.toLongLong(&ok);
        return ok ? QVariant(n) : QVariant();
    }
    case Kind::Real: {
        if (stored.typeId() == QMetaType::Double)
            return stored;
        double x = stored.toDouble(&ok);
        // A text with a decimal comma is retried with a point, so "12,5" gives 12.5. "1.234,5"
        // still fails and gives null.
        if (!ok && stored.typeId() == QMetaType::QString)
            x = QString(stored.toString()).replace(u',', u'.').toDouble(&ok);
        return ok ? QVariant(x) : QVariant();
    }
    case Kind::Boolean: {
        if (stored.typeId() == QMetaType::Bool)
            return stored;
        if (stored.typeId() == QMetaType::QString) {
            // A text is true only for "true" in any case or a nonzero integer. "TRUE" and "-1"
            // give true; "yes" and "0" give false, never null.
            const QString t = stored.toString().trimmed();
            return QVariant(t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0
                || (t.toInt(&ok) != 0 && ok));
        }
        return QVariant(stored.toLongLong() != 0);
    }
    case Kind::Date: {
        const QDateTime m = momentOf(stored);
        return m.isValid() ? QVariant(m.date()) : QVariant();
    }
    case Kind::Time: {
        const QDateTime m = momentOf(stored);
        return m.isValid() ? QVariant(m.time()) : QVariant();
    }
    case Kind::DateTime: {
        if (stored.typeId() == QMetaType::QDateTime)
            return stored;
        const QDateTime m = momentOf(stored);
        return m.isValid() ? QVariant(m) : QVariant();
    }
    case Kind::Bytes:
        return stored.typeId() == QMetaType::QByteArray ? stored : QVariant(stored.toByteArray());
    case Kind::Other:
        break;
    }
    return stored;
}

QVariant Field::value() const
{
    return typed(m_dataSet->currentValue(this));
}

void Field::setValue(const QVariant &value)
{
    // Only a non-null input that typed() turns into null is refused. A null or invalid input
    // clears the value.
    QVariant v = value.isValid() && !value.isNull() ? typed(value) : QVariant();
    if (value.isValid() && !value.isNull() && v.isNull())
        raiseDataSetError(m_dataSet,
            QStringLiteral("'%1' değeri %2 alanı için geçerli değil")
                .arg(value.toString(), m_name));
    m_dataSet->setCurrentValue(this, v);
}

QVariant Field::oldValue() const
{
    return typed(m_dataSet->currentOldValue(this));
}

bool Field::isNull() const
{
    return value().isNull();
}

void Field::clear()
{
    setValue(QVariant());
}

// Formats by the variant's own type, not the field's: booleans become "True"/"False", doubles go
// through numberText, and dates use the short date and long time formats.
QString Field::textOf(const QVariant &v) const
{
    if (v.isNull())
        return QString();
    const sys::FormatSettings &fs = sys::FormatSettings::current();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        return numberText(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(fs.shortDateFormat);
    case QMetaType::QTime:
        return v.toTime().toString(fs.longTimeFormat);
    case QMetaType::QDateTime: {
        const QDateTime m = v.toDateTime();
        // A moment at exactly midnight shows as its date alone, so a column holding only days
        // displays no zero time.
        if (m.time() == QTime(0, 0))
            return m.date().toString(fs.shortDateFormat);
        return m.toString(fs.shortDateFormat + u' ' + fs.longTimeFormat);
    }
    default:
        return v.toString();
    }
}

QString Field::asString() const
{
    return textOf(value());
}

QString Field::displayText() const
{
    return asString();
}

// A null result means the text could not be read. Text and Other kinds keep the text untouched,
// without trimming.
QVariant Field::fromText(const QString &text) const
{
    const Kind kind = kindOf(m_type);
    if (kind == Kind::Text || kind == Kind::Other)
        return text;
    const QString t = text.trimmed();
    const sys::FormatSettings &fs = sys::FormatSettings::current();
    switch (kind) {
    case Kind::Integer:
    case Kind::Large: {
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        // The text is parsed as 64-bit first, so 3000000000 in an Integer field gives null instead
        // of wrapping.
        if (!ok || (kind == Kind::Integer && (n < INT_MIN || n > INT_MAX)))
            return {};
        return kind == Kind::Integer ? QVariant(int(n)) : QVariant(n);
    }
    case Kind::Real: {
        QString n = t;
        // The thousand separator is dropped only when it differs from the decimal one. With '.'
        // and ',', "1.234,5" becomes "1234.5" and reads as 1234.5.
        if (!fs.thousandSeparator.isNull() && fs.thousandSeparator != fs.decimalSeparator)
            n.remove(fs.thousandSeparator);
        if (!fs.decimalSeparator.isNull())
            n.replace(fs.decimalSeparator, u'.');
        bool ok = false;
        const double x = n.toDouble(&ok);
        return ok ? QVariant(x) : QVariant();
    }
    case Kind::Boolean:
        // Both 1 and -1 count as true; any other number gives null.
        if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || t == u'1'
            || t == QStringLiteral("-1"))
            return true;
        if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0 || t == u'0')
            return false;
        return {};
    case Kind::Date:
    case Kind::Time:
    case Kind::DateTime: {
        // Forms are tried longest first, since a date-only form would not match a text with a
        // time. A Time field then also tries a bare time, and sys::parseSqliteDateTime is the last
        // try.
        const QStringList forms = { fs.shortDateFormat + u' ' + fs.longTimeFormat,
            fs.shortDateFormat + QStringLiteral(" HH:mm"), fs.shortDateFormat };
        QDateTime m;
        for (const QString &form : forms) {
            m = QDateTime::fromString(t, form);
            if (m.isValid())
                break;
        }
        if (!m.isValid() && kind == Kind::Time) {
            const QTime time = QTime::fromString(t, fs.longTimeFormat);
            if (time.isValid())
                m = QDateTime(sys::zeroDate(), time);
        }
        if (!m.isValid())
            m = sys::parseSqliteDateTime(t);
        // The moment goes through typed(), so a Date field gets a QDate and a Time field a QTime.
        return m.isValid() ? typed(m) : QVariant();
    }
    case Kind::Bytes:
        return text.toUtf8();
    default:
        return text;
    }
}

void Field::setAsString(const QString &text)
{
    const Kind kind = kindOf(m_type);
    // For non-text kinds, a blank input clears the field instead of failing to parse.
    if (kind != Kind::Text && kind != Kind::Other && text.trimmed().isEmpty()) {
        clear();
        return;
    }
    const QVariant v = fromText(text);
    if (v.isNull())
        raiseDataSetError(
            m_dataSet, QStringLiteral("'%1' değeri %2 alanı için geçerli değil").arg(text, m_name));
    setValue(v);
}

int Field::asInteger() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::Double)
        return int(std::lround(v.toDouble()));
    return v.toInt();
}

void Field::setAsInteger(int value)
{
    setValue(value);
}

qint64 Field::asLargeInt() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::Double)
        return qint64(std::llround(v.toDouble()));
    return v.toLongLong();
}

double Field::asFloat() const
{
    const QVariant v = value();
    switch (v.typeId()) {
    case QMetaType::QDate:
        // Dates and times become the station's numeric date-time value, with a bare time counted
        // from sys::zeroDate(), matching setAsFloat's reading for date kinds.
        return sys::toDateTimeValue(v.toDate());
    case QMetaType::QDateTime:
        return sys::toDateTimeValue(v.toDateTime());
    case QMetaType::QTime:
        return sys::toDateTimeValue(QDateTime(sys::zeroDate(), v.toTime()));
    default:
        return v.toDouble();
    }
}

void Field::setAsFloat(double value)
{
    const Kind kind = kindOf(m_type);
    if (kind == Kind::Date || kind == Kind::Time || kind == Kind::DateTime)
        setValue(sys::fromDateTimeValue(value));
    else
        setValue(value);
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    return v.isNull() ? QDateTime() : momentOf(v);
}

QDate Field::asDate() const
{
    // A stored day text is read as it stands: a local date-time costs a time zone lookup.
    const Kind kind = kindOf(m_type);
    // Uses the raw stored value, before typed(). Anything that is not one of the two stored texts
    // goes through asDateTime.
    if (kind == Kind::Date || kind == Kind::DateTime || kind == Kind::Text) {
        const QVariant v = m_dataSet->currentValue(this);
        if (v.typeId() == QMetaType::QString) {
            const QString text = v.toString();
            if (const QDate day = storedDay(text); day.isValid())
                return day;
        }
    }
    return asDateTime().date();
}

void Field::setAsDateTime(const QDateTime &value)
{
    setValue(value.isValid() ? QVariant(value) : QVariant());
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    // A text field holding "1" gives false here, because only "true" in any case counts.
    if (v.typeId() == QMetaType::QString)
        return v.toString().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
    return v.toBool();
}

void Field::setAsBoolean(bool value)
{
    setValue(value);
}

int Field::displayWidth() const
{
    // An explicit width wins. Otherwise text uses its size capped at 60, or 20 when unsized: a
    // size of 100 shows as 60.
    if (m_displayWidth > 0)
        return m_displayWidth;
    switch (kindOf(m_type)) {
    case Kind::Text:
        return m_size > 0 ? qMin(m_size, 60) : 20;
    case Kind::Boolean:
        return 5;
    case Kind::Date:
        return 10;
    case Kind::DateTime:
        return 18;
    default:
        return 10;
    }
}

} // namespace db
