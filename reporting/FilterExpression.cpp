/*
 * Evaluates a filter default-value expression by recursive descent over the text, computing values
 * while it parses instead of building a tree. evaluateExpression makes a Parser, which keeps
 * references to the text and the context and moves one cursor forward through the text. expression
 * handles + and -, term handles * / div mod, unary handles signs, and primary handles brackets,
 * literals and names, so * binds tighter than +. Values travel as QVariant of a few types. Every
 * fault throws a Fault carrying the message and a 1-based position; only evaluateExpression
 * catches it, turning it into an invalid result plus the error text.
 */
#include "reporting/FilterExpression.h"

#include "platform/sys/DateTimeValue.h"
#include "platform/sys/FormatSettings.h"

#include <QTime>

#include <cmath>
#include <limits>
#include <vector>

// Names (case-insensitive, as in Pascal):
//   Date, Today, Yesterday, Tomorrow, Now, Time          the clock
//   ProgramDate, ProgramTarihi, BUGUN                    the business date
//   True, False
//   IncDay(d[, n]), IncWeek(d[, n]), IncMonth(d[, n]), IncYear(d[, n])
//   StartOfTheWeek(d), EndOfTheWeek(d), StartOfTheMonth(d), EndOfTheMonth(d),
//   StartOfTheYear(d), EndOfTheYear(d)                   (days; the week begins on Monday)
//   EncodeDate(y, m, d), StrToDate(text), YearOf(d), MonthOf(d), DayOf(d), DayOfWeek(d)
// A date plus or minus a number moves it by days; two dates subtract to a number of days.

namespace reporting {
namespace {

// Thrown by fail and caught only in evaluateExpression, so no parsing exception leaves this file.
struct Fault
{
    QString text;
};

class Parser
{
public:
    // Holds references, not copies, of the text and the context, so both must outlive the parser;
    // evaluateExpression uses it only as a temporary inside one call.
    Parser(const QString &text, const ExpressionContext &context)
        : m_text(text)
        , m_context(context)
    {
    }

    // The whole text must be one expression. Blank text fails, and anything left over after the
    // expression (such as the ")" of "1)") fails, naming the character found.
    QVariant parse()
    {
        skipBlanks();
        if (atEnd())
            fail(QStringLiteral("Boş ifade"));
        QVariant value = expression();
        skipBlanks();
        if (!atEnd())
            fail(QStringLiteral("Beklenmeyen karakter: %1").arg(m_text.at(m_pos)));
        return value;
    }

private:
    // The position in the message is 1-based and is where the cursor stands when the fault is
    // found; for an unknown name that is already past the name and its arguments.
    [[noreturn]] void fail(const QString &what) const
    {
        throw Fault { QStringLiteral("%1 (%2. karakter)").arg(what).arg(m_pos + 1) };
    }
    bool atEnd() const { return m_pos >= m_text.size(); }
    void skipBlanks()
    {
        while (!atEnd() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }
    // Skips blanks first, so every operator, comma and bracket may have blanks around it.
    bool take(QChar c)
    {
        skipBlanks();
        if (!atEnd() && m_text.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // A keyword operator (div, mod) as a whole word.
    bool takeWord(const QString &word)
    {
        skipBlanks();
        if (m_text.mid(m_pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        // The next character must not continue a name: in "5 modx" the word is not taken, so the
        // term ends and parse fails on the leftover text.
        const int after = m_pos + word.size();
        if (after < m_text.size()
            && (m_text.at(after).isLetterOrNumber() || m_text.at(after) == u'_'))
            return false;
        m_pos = after;
        return true;
    }

    // Folds to the left: "10 - 3 - 2" is (10 - 3) - 2 = 5. Each operand is a whole term, so "1 + 2
    // * 3" gives 7.
    QVariant expression()
    {
        QVariant left = term();
        for (;;) {
            if (take(u'+'))
                left = add(left, term(), 1);
            else if (take(u'-'))
                left = add(left, term(), -1);
            else
                return left;
        }
    }

    // The same loop one level down. "/" always yields a double ("7 / 2" is 3.5), while div and mod
    // yield integers.
    QVariant term()
    {
        QVariant left = unary();
        for (;;) {
            if (take(u'*')) {
                left = arithmetic(left, unary(), u'*');
            } else if (take(u'/')) {
                left = arithmetic(left, unary(), u'/');
            } else if (takeWord(QStringLiteral("div"))) {
                left = arithmetic(left, unary(), u'd');
            } else if (takeWord(QStringLiteral("mod"))) {
                left = arithmetic(left, unary(), u'm');
            } else {
                return left;
            }
        }
    }

    // Brackets, signs and calls nest at most this deep, so no value can exhaust the stack.
    static constexpr int maxNesting = 256;

    QVariant unary()
    {
        // Leave lowers the count on every exit, including a throw, so the count measures the
        // current depth, not the total. Each bracket level or sign passes through here once, while
        // operands side by side such as "1+1+1" do not add up.
        if (++m_nesting > maxNesting)
            fail(QStringLiteral("İfade çok derin: en çok %1 iç içe parantez").arg(maxNesting));
        struct Leave
        {
            int &n;
            ~Leave() { --n; }
        } leave { m_nesting };
        if (take(u'-')) {
            const QVariant v = unary();
            if (isInteger(v)) {
                // Negating the smallest qint64 has no qint64 result, so it faults instead of
                // wrapping. Anything other than an integer goes through number, so "-'a'" and
                // "-Date" fail with "Sayı bekleniyor".
                if (v.toLongLong() == std::numeric_limits<qint64>::min())
                    fail(QStringLiteral("Tamsayı taşması"));
                return -v.toLongLong();
            }
            return -number(v);
        }
        if (take(u'+')) {
            const QVariant v = unary();
            // Unary plus only checks that its operand is a number and returns it as it was, so
            // "+3" stays an integer.
            number(v);
            return v;
        }
        return primary();
    }

    QVariant primary()
    {
        skipBlanks();
        if (atEnd())
            fail(QStringLiteral("İfade eksik"));
        const QChar c = m_text.at(m_pos);
        // A "(" that follows a name is consumed in call, so here "(" only opens a grouping
        // bracket.
        if (c == u'(') {
            ++m_pos;
            QVariant v = expression();
            if (!take(u')'))
                fail(QStringLiteral("')' bekleniyor"));
            return v;
        }
        if (c == u'\'')
            return stringLiteral();
        if (c.isDigit())
            return numberLiteral();
        if (c.isLetter() || c == u'_')
            return call();
        fail(QStringLiteral("Beklenmeyen karakter: %1").arg(c));
    }

    // Inside quotes a doubled quote stands for one quote: 'it''s' gives it's. Reaching the end of
    // the text before the closing quote fails.
    QVariant stringLiteral()
    {
        QString s;
        ++m_pos;
        for (;;) {
            if (atEnd())
                fail(QStringLiteral("Kapanmayan metin"));
            const QChar c = m_text.at(m_pos++);
            if (c == u'\'') {
                if (!atEnd() && m_text.at(m_pos) == u'\'') {
                    s += u'\'';
                    ++m_pos;
                    continue;
                }
                return s;
            }
            s += c;
        }
    }

    QVariant numberLiteral()
    {
        const int start = m_pos;
        while (!atEnd() && m_text.at(m_pos).isDigit())
            ++m_pos;
        bool real = false;
        if (!atEnd() && m_text.at(m_pos) == u'.' && m_pos + 1 < m_text.size()
            && m_text.at(m_pos + 1).isDigit()) {
            real = true;
            ++m_pos;
            while (!atEnd() && m_text.at(m_pos).isDigit())
                ++m_pos;
        }
        const QString digits = m_text.mid(start, m_pos - start);
        bool ok = false;
        if (!real) {
            const qint64 v = digits.toLongLong(&ok);
            if (ok)
                return v;
        }
        const double d = digits.toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("Geçersiz sayı: %1").arg(digits));
        return d;
    }

    // A name with no bracket has no arguments, and neither does "f()". The name is lowered for
    // matching, while the written form (the text before any "(", trimmed) keeps the user's
    // spelling for messages.
    QVariant call()
    {
        const int start = m_pos;
        while (!atEnd() && (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == u'_'))
            ++m_pos;
        const QString name = m_text.mid(start, m_pos - start).toLower();
        std::vector<QVariant> args;
        if (take(u'(')) {
            if (!take(u')')) {
                do
                    args.push_back(expression());
                while (take(u','));
                if (!take(u')'))
                    fail(QStringLiteral("')' bekleniyor"));
            }
        }
        return function(name, m_text.mid(start, m_pos - start).section(u'(', 0, 0).trimmed(), args);
    }

    QVariant function(const QString &name, const QString &written, const std::vector<QVariant> &a)
    {
        // Fails with the written name and the expected count, as in "IncDay: 1-2 değer
        // bekleniyor".
        const auto arity = [&](size_t min, size_t max) {
            if (a.size() < min || a.size() > max)
                fail(QStringLiteral("%1: %2 değer bekleniyor")
                         .arg(written,
                             min == max ? QString::number(min)
                                        : QStringLiteral("%1-%2").arg(min).arg(max)));
        };
        // The optional step of the Inc functions defaults to 1; a step that is given must be a
        // whole number.
        const auto count = [&](size_t i) -> int { return i < a.size() ? int(integer(a[i])) : 1; };
        // All clock names read the single now of the context, so Date, Time and Now agree within
        // one evaluation.
        const QDate clockDay = m_context.now.date();
        if (name == u"date" || name == u"today") {
            arity(0, 0);
            return clockDay;
        }
        if (name == u"yesterday") {
            arity(0, 0);
            return clockDay.addDays(-1);
        }
        if (name == u"tomorrow") {
            arity(0, 0);
            return clockDay.addDays(1);
        }
        if (name == u"now") {
            arity(0, 0);
            return m_context.now;
        }
        if (name == u"time") {
            arity(0, 0);
            return m_context.now.time();
        }
        if (name == u"programdate" || name == u"programtarihi" || name == u"bugun") {
            arity(0, 0);
            // ProgramDate, ProgramTarihi and BUGUN need a valid program date in the context;
            // without one they fail rather than give an empty value.
            if (!m_context.programDate.isValid())
                fail(QStringLiteral("Program tarihi okunamadı"));
            return m_context.programDate;
        }
        if (name == u"true" || name == u"false") {
            arity(0, 0);
            return name == u"true";
        }
        if (name == u"incday" || name == u"incweek" || name == u"incmonth" || name == u"incyear") {
            arity(1, 2);
            const int n = count(1);
            const auto move = [&](const QDate &d) {
                if (name == u"incday")
                    return d.addDays(n);
                if (name == u"incweek")
                    return d.addDays(7 * qint64(n));
                if (name == u"incmonth")
                    return d.addMonths(n);
                return d.addYears(n);
            };
            // A date-time keeps its time of day and moves only its date. Any other argument goes
            // through date, so text in the short date or ISO format can be moved too, and the
            // result comes back as a date.
            if (a[0].typeId() == QMetaType::QDateTime) {
                const QDateTime m = a[0].toDateTime();
                return validMoment(QVariant(QDateTime(move(m.date()), m.time())));
            }
            return validMoment(QVariant(move(date(a[0]))));
        }
        // Weeks run Monday to Sunday. For a Wednesday dayOfWeek is 3, so StartOfTheWeek adds 1 - 3
        // = -2 days and EndOfTheWeek adds 7 - 3 = 4. A name with one of these prefixes that is
        // none of the six falls through, after its argument is checked, to the unknown-name fault.
        if (name.startsWith(u"startofthe") || name.startsWith(u"endofthe")) {
            arity(1, 1);
            const QDate d = date(a[0]);
            if (name == u"startoftheweek")
                return d.addDays(1 - d.dayOfWeek());
            if (name == u"endoftheweek")
                return d.addDays(7 - d.dayOfWeek());
            if (name == u"startofthemonth")
                return QDate(d.year(), d.month(), 1);
            if (name == u"endofthemonth")
                return QDate(d.year(), d.month(), d.daysInMonth());
            if (name == u"startoftheyear")
                return QDate(d.year(), 1, 1);
            if (name == u"endoftheyear")
                return QDate(d.year(), 12, 31);
        }
        if (name == u"encodedate") {
            arity(3, 3);
            // Any part out of range, such as month 13 or day 31 of a 30-day month, builds an
            // invalid QDate, which fails here instead of passing on as an empty value.
            const QDate d(int(integer(a[0])), int(integer(a[1])), int(integer(a[2])));
            if (!d.isValid())
                fail(QStringLiteral("Geçersiz tarih"));
            return d;
        }
        if (name == u"strtodate") {
            arity(1, 1);
            return date(text(a[0]));
        }
        // All four return integers. DayOfWeek turns Qt's numbering (Monday 1 to Sunday 7) into
        // Sunday 1 to Saturday 7: Monday 1 becomes 2 and Saturday 6 becomes 7.
        if (name == u"yearof" || name == u"monthof" || name == u"dayof" || name == u"dayofweek") {
            arity(1, 1);
            const QDate d = date(a[0]);
            if (name == u"yearof")
                return qint64(d.year());
            if (name == u"monthof")
                return qint64(d.month());
            if (name == u"dayof")
                return qint64(d.day());
            return qint64(d.dayOfWeek() % 7 + 1); // Sunday is 1
        }
        fail(QStringLiteral("Bilinmeyen ad: %1").arg(written));
    }

    // Bool counts as an integer, so True + 1 is 2 and True can serve as a step or as a div
    // operand.
    static bool isInteger(const QVariant &v)
    {
        return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Bool;
    }
    static bool isNumber(const QVariant &v)
    {
        return isInteger(v) || v.typeId() == QMetaType::Double;
    }
    static bool isMoment(const QVariant &v)
    {
        return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime
            || v.typeId() == QMetaType::QTime;
    }
    double number(const QVariant &v) const
    {
        if (isNumber(v))
            return v.toDouble();
        fail(QStringLiteral("Sayı bekleniyor"));
    }
    // A double is accepted only when it is whole and within qint64: 2.0 gives 2, 2.5 fails, and
    // 1e19 or an infinity fails as overflow.
    qint64 integer(const QVariant &v) const
    {
        if (isInteger(v))
            return v.toLongLong();
        const double d = number(v);
        if (d != std::floor(d))
            fail(QStringLiteral("Tam sayı bekleniyor"));
        if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
            fail(QStringLiteral("Tamsayı taşması"));
        return qint64(d);
    }
    QString text(const QVariant &v) const
    {
        if (v.typeId() == QMetaType::QString)
            return v.toString();
        fail(QStringLiteral("Metin bekleniyor"));
    }
    // Text is tried in the settings' short date format first, then in ISO form; a time, a number
    // or a bool is refused.
    QDate date(const QVariant &v) const
    {
        if (v.typeId() == QMetaType::QDate)
            return v.toDate();
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            QDate d = QDate::fromString(s, sys::FormatSettings::current().shortDateFormat);
            if (!d.isValid())
                d = QDate::fromString(s, Qt::ISODate);
            if (d.isValid())
                return d;
            fail(QStringLiteral("Geçersiz tarih: %1").arg(s));
        }
        fail(QStringLiteral("Tarih bekleniyor"));
    }
    // A time alone counts as its fraction of a day, so 06:00 gives 0.25. Dates go through
    // sys::toDateTimeValue, and anything else is read as a date-time, so callers pass only
    // moments.
    static double dayValue(const QVariant &v)
    {
        if (v.typeId() == QMetaType::QDate)
            return sys::toDateTimeValue(v.toDate());
        if (v.typeId() == QMetaType::QTime)
            return v.toTime().msecsSinceStartOfDay() / 86400000.0;
        return sys::toDateTimeValue(v.toDateTime());
    }

    // A date moved past what a date can hold is an error, never an empty value.
    QVariant validMoment(const QVariant &moment) const
    {
        const bool valid = moment.typeId() == QMetaType::QDate ? moment.toDate().isValid()
                                                               : moment.toDateTime().isValid();
        if (!valid)
            fail(QStringLiteral("Tarih geçerli aralığın dışına çıkıyor"));
        return moment;
    }

    // The cases are tried in order. Text + text concatenates; moment - moment gives the difference
    // of their day values; moment plus or minus a number moves the moment; number + moment swaps
    // the operands. Everything else falls to arithmetic, so text - text or 5 - Date fails with
    // "Sayı bekleniyor".
    QVariant add(const QVariant &l, const QVariant &r, int sign)
    {
        if (l.typeId() == QMetaType::QString && r.typeId() == QMetaType::QString && sign > 0)
            return l.toString() + r.toString();
        if (isMoment(l) && isMoment(r) && sign < 0)
            return dayValue(l) - dayValue(r);
        if (isMoment(l) && isNumber(r)) {
            if (l.typeId() == QMetaType::QTime) {
                // A time of day goes round the clock: only the part of a day counts.
                const double days = std::fmod(sign * number(r), 1.0);
                return l.toTime().addMSecs(qint64(std::llround(days * 86400000.0)));
            }
            // A date plus an integer stays a date ("Date - 7"). With a fractional number, or with
            // a date-time on the left, the sum goes through day values and comes back from
            // sys::fromDateTimeValue, so Date + 0.5 is no longer a plain date.
            if (l.typeId() == QMetaType::QDate && isInteger(r))
                return validMoment(QVariant(l.toDate().addDays(sign * r.toLongLong())));
            return validMoment(QVariant(sys::fromDateTimeValue(dayValue(l) + sign * number(r))));
        }
        if (isNumber(l) && isMoment(r) && sign > 0)
            return add(r, l, 1);
        return arithmetic(l, r, sign > 0 ? u'+' : u'-');
    }

    QVariant arithmetic(const QVariant &l, const QVariant &r, QChar op)
    {
        if (!isNumber(l) || !isNumber(r))
            fail(QStringLiteral("Sayı bekleniyor"));
        // div and mod truncate toward zero as C++ does, so -7 div 2 is -3 and -7 mod 2 is -1. Both
        // operands must be whole numbers.
        if (op == u'd' || op == u'm') {
            const qint64 a = integer(l), b = integer(r);
            if (b == 0)
                fail(QStringLiteral("Sıfıra bölme"));
            // The smallest number by -1 has no quotient that fits.
            if (b == -1) {
                if (op == u'm')
                    return qint64(0);
                if (a == std::numeric_limits<qint64>::min())
                    fail(QStringLiteral("Tamsayı taşması"));
                return -a;
            }
            return op == u'd' ? a / b : a % b;
        }
        if (op == u'/') {
            if (number(r) == 0)
                fail(QStringLiteral("Sıfıra bölme"));
            return number(l) / number(r);
        }
        // Two integers give an integer, with overflow checked by the GCC/Clang builtins; a double
        // on either side makes the result a double.
        if (isInteger(l) && isInteger(r)) {
            const qint64 a = l.toLongLong(), b = r.toLongLong();
            qint64 out = 0;
            const bool overflow = op == u'+' ? __builtin_add_overflow(a, b, &out)
                : op == u'-'                 ? __builtin_sub_overflow(a, b, &out)
                                             : __builtin_mul_overflow(a, b, &out);
            if (overflow)
                fail(QStringLiteral("Tamsayı taşması"));
            return out;
        }
        const double a = number(l), b = number(r);
        return op == u'+' ? a + b : op == u'-' ? a - b : a * b;
    }

    const QString &m_text;
    const ExpressionContext &m_context;
    int m_pos = 0;
    int m_nesting = 0;
};

} // namespace

// Clears error first, so an empty error after the call means success. On a fault it returns an
// invalid QVariant and fills error when one was passed.
QVariant evaluateExpression(
    const QString &expression, const ExpressionContext &context, QString *error)
{
    if (error)
        error->clear();
    try {
        return Parser(expression, context).parse();
    } catch (const Fault &fault) {
        if (error)
            *error = fault.text;
        return {};
    }
}

} // namespace reporting
