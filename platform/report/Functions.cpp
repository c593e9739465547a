/*
 * Builds the table of functions a report expression can call and looks them up by name. Each entry
 * pairs a name and category with argument bounds, a declaration string and a callable over the
 * already evaluated arguments. FunctionRegistry keeps entries on the heap in insertion order,
 * matches names without regard to case, and lets a later add of the same name take over the
 * earlier entry's slot. The shared standard table is filled once, on the first call to standard().
 * Its callables convert arguments through the helpers above them and raise an Expression Error
 * when a value will not convert.
 */
#include "platform/report/Functions.h"

#include "platform/report/Error.h"
#include "platform/report/Format.h"
#include "platform/sys/FormatSettings.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <limits>

namespace report {

namespace {

// Converts a value for a numeric argument. Anything toNumber accepts passes through, and an
// invalid or null value counts as 0 so that an empty field does not stop the expression. Any other
// value raises an Expression error that names the function and shows the value as text.
double number(const QVariant &value, const char *function)
{
    double n = 0;
    if (toNumber(value, n))
        return n;
    if (!value.isValid() || value.isNull())
        return 0;
    throw Error(Error::Expression,
        QStringLiteral("%1 işlevine verilen '%2' sayı değil")
            .arg(QLatin1String(function), defaultText(value)));
}

// A whole number for a function that gives one; a value outside the 64-bit range is an error,
// not a wrapped number.
qint64 wholeNumber(const QVariant &value, const char *function, bool round)
{
    // Signed integer types pass straight through. Unsigned 64-bit values take the double path
    // instead, so a value above the qint64 maximum meets the range check rather than being cast.
    if (isIntegerType(value.typeId()) && value.typeId() != QMetaType::ULongLong)
        return value.toLongLong();
    double n = number(value, function);
    // Rounding follows std::round, which sends halves away from zero (2.5 gives 3, -2.5 gives -3).
    // Without rounding, the fraction is cut toward zero (-2.7 gives -2).
    n = round ? std::round(n) : std::trunc(n);
    // The bounds are ±2^63 as doubles. 2^63 is the first value qint64 cannot hold, while -2^63
    // still fits. NaN and infinities fail isfinite, so they never reach the cast.
    if (!std::isfinite(n) || n >= 9223372036854775808.0 || n < -9223372036854775808.0)
        throw Error(Error::Expression,
            QStringLiteral("%1 işlevine verilen %2 tamsayı sınırlarının dışında")
                .arg(QLatin1String(function), defaultText(value)));
    return qint64(n);
}

// Unlike number(), this does not excuse an empty value: anything toMoment rejects raises an
// Expression error naming the function.
QDateTime moment(const QVariant &value, const char *function)
{
    QDateTime m;
    if (toMoment(value, m))
        return m;
    throw Error(Error::Expression,
        QStringLiteral("%1 işlevine verilen '%2' tarih değil")
            .arg(QLatin1String(function), defaultText(value)));
}

QString text(const QVariant &value)
{
    return defaultText(value);
}

// Registers every standard function under one category. The two counts given with each entry are
// the minimum and maximum number of arguments the registry records for it.
void addStandard(FunctionRegistry &r)
{
    const QString cat = QStringLiteral("Standart");
    r.add(
        QStringLiteral("IIF"), cat, 3, 3,
        [](const QVariantList &a) {
            double n = 0;
            const QVariant &c = a.at(0);
            // A Bool argument decides directly. Any other argument counts as true only when it
            // converts to a nonzero number, so text that is not a number selects FalseValue. Both
            // value arguments arrive already evaluated, and IIF only picks one of them.
            const bool truth
                = c.typeId() == QMetaType::Bool ? c.toBool() : (toNumber(c, n) && n != 0);
            return truth ? a.at(1) : a.at(2);
        },
        QStringLiteral("function IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant"));
    r.add(
        QStringLiteral("FormatFloat"), cat, 2, 2,
        [](const QVariantList &a) {
            return QVariant(formatFloat(
                text(a.at(0)), number(a.at(1), "FormatFloat"), NumberSeparators::current()));
        },
        QStringLiteral("function FormatFloat(const Format: String; Value: Extended): String"));
    r.add(
        QStringLiteral("Format"), cat, 2, 2,
        [](const QVariantList &a) {
            // When Args is a non-empty list, only its first element is formatted. A single value
            // is passed on as it is.
            QVariant v = a.at(1);
            if (v.typeId() == QMetaType::QVariantList && !v.toList().isEmpty())
                v = v.toList().first();
            return QVariant(formatWithSpec(text(a.at(0)), v, NumberSeparators::current()));
        },
        QStringLiteral("function Format(const Fmt: String; Args: Variant): String"));
    r.add(
        QStringLiteral("FormatDateTime"), cat, 2, 2,
        [](const QVariantList &a) {
            return QVariant(formatDateTime(text(a.at(0)), moment(a.at(1), "FormatDateTime")));
        },
        QStringLiteral("function FormatDateTime(const Fmt: String; Value: TDateTime): String"));
    r.add(QStringLiteral("IntToStr"), cat, 1, 1, [](const QVariantList &a) {
        // Truncates toward zero, so IntToStr(3.9) gives "3". A value beyond the 64-bit range
        // raises an error instead of wrapping.
        return QVariant(QString::number(wholeNumber(a.at(0), "IntToStr", false)));
    });
    r.add(QStringLiteral("FloatToStr"), cat, 1, 1,
        [](const QVariantList &a) { return QVariant(defaultText(number(a.at(0), "FloatToStr"))); });
    r.add(QStringLiteral("VarToStr"), cat, 1, 1,
        [](const QVariantList &a) { return QVariant(text(a.at(0))); });
    r.add(QStringLiteral("StrToInt"), cat, 1, 1, [](const QVariantList &a) {
        bool ok = false;
        // Surrounding whitespace is allowed, but the rest must be a plain integer that fits in 64
        // bits. Text such as "12.5" or an empty string fails.
        const qint64 n = text(a.at(0)).trimmed().toLongLong(&ok);
        if (!ok)
            throw Error(Error::Expression, QStringLiteral("'%1' tamsayı değil").arg(text(a.at(0))),
                QStringLiteral("StrToInt"));
        return QVariant(n);
    });
    r.add(QStringLiteral("StrToFloat"), cat, 1, 1,
        [](const QVariantList &a) { return QVariant(number(text(a.at(0)), "StrToFloat")); });
    r.add(QStringLiteral("DateToStr"), cat, 1, 1, [](const QVariantList &a) {
        return QVariant(moment(a.at(0), "DateToStr")
                            .date()
                            .toString(sys::FormatSettings::current().shortDateFormat));
    });
    r.add(QStringLiteral("TimeToStr"), cat, 1, 1, [](const QVariantList &a) {
        return QVariant(moment(a.at(0), "TimeToStr")
                            .time()
                            .toString(sys::FormatSettings::current().longTimeFormat));
    });
    r.add(QStringLiteral("DateTimeToStr"), cat, 1, 1, [](const QVariantList &a) {
        return QVariant(defaultText(moment(a.at(0), "DateTimeToStr")));
    });
    r.add(QStringLiteral("UpperCase"), cat, 1, 1,
        [](const QVariantList &a) { return QVariant(text(a.at(0)).toUpper()); });
    r.add(QStringLiteral("LowerCase"), cat, 1, 1,
        [](const QVariantList &a) { return QVariant(text(a.at(0)).toLower()); });
    r.add(QStringLiteral("Trim"), cat, 1, 1,
        [](const QVariantList &a) { return QVariant(text(a.at(0)).trimmed()); });
    // Counts the leading whitespace and cuts it off in one step, leaving trailing whitespace
    // untouched.
    r.add(QStringLiteral("TrimLeft"), cat, 1, 1, [](const QVariantList &a) {
        QString s = text(a.at(0));
        int i = 0;
        while (i < s.size() && s.at(i).isSpace())
            ++i;
        return QVariant(s.mid(i));
    });
    r.add(QStringLiteral("TrimRight"), cat, 1, 1, [](const QVariantList &a) {
        QString s = text(a.at(0));
        while (!s.isEmpty() && s.back().isSpace())
            s.chop(1);
        return QVariant(s);
    });
    // Positions are 1-based: Copy('abcdef', 2, 3) gives start 1 and 'bcd'. A start of zero or
    // below is treated as 1. A count of zero or below, or a start past the end, gives empty text.
    // Both numbers are clamped to ±1e15 before the cast; NaN passes clamp unchanged and then
    // becomes 0 through the isfinite check.
    r.add(QStringLiteral("Copy"), cat, 3, 3, [](const QVariantList &a) {
        const QString s = text(a.at(0));
        const double fromValue = std::clamp(number(a.at(1), "Copy"), -1e15, 1e15);
        const double countValue = std::clamp(number(a.at(2), "Copy"), -1e15, 1e15);
        const qint64 from = std::isfinite(fromValue) ? qint64(fromValue) : 0;
        const qint64 count = std::isfinite(countValue) ? qint64(countValue) : 0;
        if (count <= 0 || from > s.size())
            return QVariant(QString());
        const qint64 start = std::max<qint64>(from, 1) - 1;
        return QVariant(s.mid(start, count));
    });
    r.add(QStringLiteral("Length"), cat, 1, 1,
        [](const QVariantList &a) { return QVariant(qint64(text(a.at(0)).size())); });
    r.add(QStringLiteral("Pos"), cat, 2, 2, [](const QVariantList &a) {
        // The arguments are (SubStr, S). indexOf's -1 for a miss becomes 0, and a hit at the first
        // letter becomes 1.
        return QVariant(qint64(text(a.at(1)).indexOf(text(a.at(0))) + 1));
    });
    r.add(QStringLiteral("StringReplace"), cat, 3, 4, [](const QVariantList &a) {
        QString s = text(a.at(0));
        // Replaces every occurrence, comparing with case.
        return QVariant(s.replace(text(a.at(1)), text(a.at(2))));
    });
    r.add(QStringLiteral("Round"), cat, 1, 1,
        [](const QVariantList &a) { return QVariant(wholeNumber(a.at(0), "Round", true)); });
    r.add(QStringLiteral("Trunc"), cat, 1, 1,
        [](const QVariantList &a) { return QVariant(wholeNumber(a.at(0), "Trunc", false)); });
    // Unlike Trunc, Int keeps a double, so no 64-bit range check applies and large values stay as
    // they are.
    r.add(QStringLiteral("Int"), cat, 1, 1,
        [](const QVariantList &a) { return QVariant(std::trunc(number(a.at(0), "Int"))); });
    r.add(QStringLiteral("Frac"), cat, 1, 1, [](const QVariantList &a) {
        const double n = number(a.at(0), "Frac");
        // Keeps the sign of the input: Frac(-2.75) is -0.75.
        return QVariant(n - std::trunc(n));
    });
    r.add(QStringLiteral("Abs"), cat, 1, 1, [](const QVariantList &a) {
        const QVariant &v = a.at(0);
        // Int and LongLong stay integers. The one value whose negation does not fit, the qint64
        // minimum, is an error rather than an overflow. Every other type goes through number() and
        // returns a double.
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
            const qint64 n = v.toLongLong();
            if (n == std::numeric_limits<qint64>::min())
                throw Error(Error::Expression,
                    QStringLiteral("Abs işlevinin sonucu tamsayı sınırlarının dışında"));
            return QVariant(qint64(n < 0 ? -n : n));
        }
        return QVariant(std::fabs(number(v, "Abs")));
    });
    r.add(QStringLiteral("YearOf"), cat, 1, 1, [](const QVariantList &a) {
        // Year, month and day come from the date part of the converted moment and are returned as
        // qint64, like the other integer results.
        return QVariant(qint64(moment(a.at(0), "YearOf").date().year()));
    });
    r.add(QStringLiteral("MonthOf"), cat, 1, 1, [](const QVariantList &a) {
        return QVariant(qint64(moment(a.at(0), "MonthOf").date().month()));
    });
    r.add(QStringLiteral("DayOf"), cat, 1, 1, [](const QVariantList &a) {
        return QVariant(qint64(moment(a.at(0), "DayOf").date().day()));
    });
}

} // namespace

FunctionRegistry::FunctionRegistry() = default;
FunctionRegistry::~FunctionRegistry() = default;

// Built once, on first use. The function-local static is initialised only once even if several
// threads call at the same time. The registry is never deleted, so the returned reference stays
// valid for the rest of the program.
const FunctionRegistry &FunctionRegistry::standard()
{
    static const FunctionRegistry *registry = [] {
        auto *r = new FunctionRegistry;
        addStandard(*r);
        return r;
    }();
    return *registry;
}

// Runs a linear search that ignores case. A match is overwritten in place, so the entry keeps its
// position and its address, and a pointer returned earlier by find for that name now sees the new
// function. Entries live behind unique_ptr, so growing the vector never moves a Function.
void FunctionRegistry::add(Function function)
{
    for (auto &f : m_functions) {
        if (f->name.compare(function.name, Qt::CaseInsensitive) == 0) {
            *f = std::move(function);
            return;
        }
    }
    m_functions.push_back(std::make_unique<Function>(std::move(function)));
}

void FunctionRegistry::add(const QString &name, const QString &category, int minArgs, int maxArgs,
    std::function<QVariant(const QVariantList &)> call, const QString &declaration,
    const QString &description)
{
    Function f;
    f.name = name;
    f.category = category;
    f.minArgs = minArgs;
    f.maxArgs = maxArgs;
    f.call = std::move(call);
    f.declaration = declaration;
    f.description = description;
    add(std::move(f));
}

// Removes the first match that ignores case; add keeps such matches unique. Any pointer to the
// removed entry obtained from find or functions dangles after this call.
bool FunctionRegistry::remove(const QString &name)
{
    for (auto it = m_functions.begin(); it != m_functions.end(); ++it) {
        if ((*it)->name.compare(name, Qt::CaseInsensitive) == 0) {
            m_functions.erase(it);
            return true;
        }
    }
    return false;
}

const Function *FunctionRegistry::find(const QString &name) const
{
    for (const auto &f : m_functions)
        if (f->name.compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

// Categories come out in the order their first function was added, each listed once. This
// comparison is case-sensitive, unlike the one used for names.
QStringList FunctionRegistry::categories() const
{
    QStringList out;
    for (const auto &f : m_functions)
        if (!out.contains(f->category))
            out.append(f->category);
    return out;
}

// An empty category returns every function, in registration order.
QList<const Function *> FunctionRegistry::functions(const QString &category) const
{
    QList<const Function *> out;
    for (const auto &f : m_functions)
        if (category.isEmpty() || f->category == category)
            out.append(f.get());
    return out;
}

} // namespace report
