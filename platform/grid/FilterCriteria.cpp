/*
 * Turns a tree of FilterGroup nodes into WHERE text. filterWhere walks the tree through listSql,
 * which joins the text of each child with AND or OR and wraps nested lists in parentheses or NOT
 * (...), and hands each leaf to conditionSql. conditionSql picks a form by the column: a lookup
 * column becomes an IN subquery on the lookup table, a null value becomes an IS NULL test, and
 * booleans, floats, dates and times get their own literal forms, with the rest going through
 * valueSql. A condition that cannot be written gives an empty string, and the list code drops it,
 * so no AND/OR dangles.
 */
#include "platform/grid/FilterCriteria.h"

#include <cmath>

namespace grid {

QString operatorSql(FilterOperator op)
{
    switch (op) {
    case FilterOperator::Equal:
        return QStringLiteral("=");
    case FilterOperator::NotEqual:
        return QStringLiteral("<>");
    case FilterOperator::Less:
        return QStringLiteral("<");
    case FilterOperator::LessEqual:
        return QStringLiteral("<=");
    case FilterOperator::Greater:
        return QStringLiteral(">");
    case FilterOperator::GreaterEqual:
        return QStringLiteral(">=");
    case FilterOperator::Like:
        return QStringLiteral("LIKE");
    case FilterOperator::NotLike:
        return QStringLiteral("NOT LIKE");
    case FilterOperator::Between:
        return QStringLiteral("BETWEEN");
    case FilterOperator::NotBetween:
        return QStringLiteral("NOT BETWEEN");
    }
    // Reached only for a value outside the enum's cases; it falls back to equality.
    return QStringLiteral("=");
}

bool isRangeOperator(FilterOperator op)
{
    return op == FilterOperator::Between || op == FilterOperator::NotBetween;
}

QString numberText(double value)
{
    // QString::number ignores the locale, so the decimal point is always '.'; 15 significant
    // digits give 0.1 as "0.1" and 1e20 as "1e+20".
    return QString::number(value, 'g', 15);
}

bool isFiniteNumber(const QVariant &value)
{
    bool ok = false;
    // Text that is no number fails the conversion; isfinite then rejects NaN and the infinities.
    const double x = value.toDouble(&ok);
    return ok && std::isfinite(x);
}

namespace {

QString defaultDateLiteral(const db::Dialect &dialect, const QDateTime &moment)
{
    // Exactly midnight is written as a day literal; e.g. 17.12.2026 00:00 gives the date literal,
    // while 10:30 on that day keeps its time.
    if (moment.time() == QTime(0, 0))
        return dialect.dateLiteral(moment.date());
    return dialect.dateTimeLiteral(moment);
}

// A value in SQL: N'...' for letters outside ASCII.
QString literal(const QString &text)
{
    return db::Dialect::stringLiteral(text);
}

QDateTime toMoment(const QVariant &v)
{
    // A bare date is taken at midnight, which both defaultDateLiteral and the LIKE branch read as
    // "the day only".
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    // A bare time is put on a fixed day so it makes a full QDateTime; the time branch of
    // conditionSql keeps only its time.
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    return v.toDateTime();
}

bool isText(const FilterCondition &c)
{
    // A null or empty text is no text search, so isPrefixSearch and the trailing wildcard both
    // skip it.
    return c.column.kind == ColumnKind::Text && !c.value.isNull() && !c.value.toString().isEmpty();
}

QString withWildcard(const QString &text)
{
    // A "%" the user typed at the end is not doubled: "abc" becomes "abc%", "abc%" stays.
    return text.endsWith(QLatin1Char('%')) ? text : text + QLatin1Char('%');
}

QString booleanSql(const FilterCondition &c, const QString &column)
{
    // Written on this column only, so text values elsewhere stay as typed.
    bool wanted = c.value.toBool();
    // A text value is true only for "True" in any case or "1"; any other text, such as "yes", is
    // false. Other types use QVariant::toBool.
    if (c.value.typeId() == QMetaType::QString)
        wanted = c.value.toString().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0
            || c.value.toString() == QStringLiteral("1");
    // "<>" inverts the wanted value so both operators share the two forms below; any other
    // operator gives an empty string, which drops the condition.
    if (c.op == FilterOperator::NotEqual)
        wanted = !wanted;
    else if (c.op != FilterOperator::Equal)
        return QString();
    // e.g. "=" with "1" on column X gives " (X <> 0 )", and "<>" with "1" gives " (X = '0')".
    return wanted ? QStringLiteral(" (") + column + QStringLiteral(" <> 0 )")
                  : QStringLiteral(" (") + column + QStringLiteral(" = '0')");
}

QString valueSql(const FilterCondition &c, const QString &op)
{
    const bool range = isRangeOperator(c.op);
    // Floats are written as bare numbers, never quoted; a range 1.5 to 3 gives "1.5 AND 3".
    if (c.column.kind == ColumnKind::Float) {
        if (range)
            return numberText(c.value.toDouble()) + QStringLiteral(" AND ")
                + numberText(c.value2.toDouble());
        return numberText(c.value.toDouble());
    }
    // Every other kind quotes each end of a range with literal.
    if (range)
        return literal(c.value.toString()) + QStringLiteral(" AND ") + literal(c.value2.toString());
    // A typed "[" is a character to find, not the start of a set.
    const QString typed = op.contains(QStringLiteral("LIKE"))
        ? db::Dialect::likeText(c.value.toString())
        : c.value.toString();
    // LIKE on a typed text gets the column's containsPrefix in front and a wildcard after: prefix
    // "%" and "ab" give "%ab%". NOT LIKE keeps the escaped text with neither.
    if (op.contains(QStringLiteral("LIKE")) && isText(c) && c.op != FilterOperator::NotLike)
        return literal(c.column.containsPrefix + withWildcard(typed));
    // LIKE on a kind other than Text, or on an empty text, gets the prefix but no trailing
    // wildcard.
    if (op.contains(QStringLiteral("LIKE")) && c.op != FilterOperator::NotLike)
        return literal(c.column.containsPrefix + typed);
    return literal(typed);
}

} // namespace

// isText already demands a non-empty value of a Text column.
bool isPrefixSearch(const FilterCondition &c)
{
    // "<", "<=", ">" and ">=" compare the texts as the user asked.
    return isText(c)
        && (c.op == FilterOperator::Equal || c.op == FilterOperator::Like);
}

QString conditionSql(const FilterCondition &c, const FilterSqlOptions &options)
{
    // The recursion sees no lookup, so it stops after one level; if the inner condition writes
    // nothing, the whole condition is dropped. The result reads "(K IN (SELECT LK FROM T WHERE
    // <condition on the result field>)) ".
    if (c.column.lookup) {
        // The same condition on the lookup table's result field picks the keys of the list.
        const LookupBinding &l = *c.column.lookup;
        FilterCondition onResult = c;
        onResult.column.fieldName = l.resultField;
        onResult.column.lookup.reset();
        const QString where = conditionSql(onResult, options);
        if (where.isEmpty())
            return QString();
        return QStringLiteral("(") + l.keyFields + QStringLiteral(" IN (SELECT ")
            + l.lookupKeyFields + QStringLiteral(" FROM ") + l.table + QStringLiteral(" WHERE ")
            + where + QStringLiteral(")) ");
    }
    const QString column = c.column.fieldName;
    QString op = operatorSql(c.op);
    const bool range = isRangeOperator(c.op);
    // A null value becomes IS NULL for "=" and IS NOT NULL for "<>"; any other operator with a
    // null value writes nothing. NOT LIKE with a null value goes on to the forms below.
    if (c.value.isNull() && c.op != FilterOperator::NotLike) {
        if (c.op == FilterOperator::Equal)
            return QStringLiteral(" (") + column + QStringLiteral(" IS NULL)");
        if (c.op == FilterOperator::NotEqual)
            return QStringLiteral(" (") + column + QStringLiteral(" IS NOT NULL)");
        return QString();
    }
    // Booleans are handled before the float check and never reach valueSql.
    if (c.column.kind == ColumnKind::Boolean)
        return booleanSql(c, column);
    // "nan" or "inf" is no number a database compares with; the editors refuse it.
    if (c.column.kind == ColumnKind::Float
        && (!isFiniteNumber(c.value) || (range && !isFiniteNumber(c.value2))))
        return QString();

    // A typed text searches by prefix; "<>", "NOT LIKE" and ranges stay exact.
    if (isPrefixSearch(c))
        op = QStringLiteral(" LIKE "); // with its blanks, as the server texts have always read
    // "=" follows the column directly, as these texts always read; a word needs its blank.
    const QString glued = op.at(0).isLetter() ? QStringLiteral(" ") + op : op;

    const db::Dialect &dialect = *options.dialect;
    // A caller's own date literal wins; otherwise the dialect writes a day or a moment by
    // defaultDateLiteral. The lambda holds a reference to the dialect, which stays valid for this
    // call.
    auto dateLiteral = options.dateLiteral
        ? options.dateLiteral
        : [&dialect](const QDateTime &moment) { return defaultDateLiteral(dialect, moment); };
    if (c.column.kind == ColumnKind::Date && op.contains(QStringLiteral("LIKE"))) {
        // LIKE compares text: the column as 'yyyy-mm-dd' (or with its time, to the second),
        // never the server's own text of a date ("May 17 2024 10:30AM").
        const QDateTime moment = toMoment(c.value);
        // Midnight means a search by day: 2024-05-17 00:00 matches the pattern "2024-05-17"
        // against dialect.dayOf(column); any other time is compared to the second.
        const bool day = moment.time() == QTime(0, 0);
        const QString text = day ? dialect.dayOf(column) : dialect.momentTextOf(column);
        const QString pattern = day ? moment.toString(QStringLiteral("yyyy-MM-dd"))
                                    : moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // trimmed drops the blanks that the prefix search's " LIKE " carries.
        return QStringLiteral(" (") + text + QLatin1Char(' ') + op.trimmed() + QLatin1Char(' ')
            + literal(pattern) + QLatin1Char(')');
    }
    if (c.column.kind == ColumnKind::Date) {
        // Both ends of a date range go through the same dateLiteral, so a midnight end is written
        // as a plain day.
        if (range)
            return QStringLiteral(" (") + column + QLatin1Char(' ') + op + QLatin1Char(' ')
                + dateLiteral(toMoment(c.value)) + QStringLiteral(" AND ")
                + dateLiteral(toMoment(c.value2)) + QLatin1Char(')');
        QString text = QStringLiteral(" (") + column + glued + QLatin1Char(' ')
            + (c.value.isNull() ? QStringLiteral("NULL") : dateLiteral(toMoment(c.value)))
            + QLatin1Char(')');
        text.replace(QStringLiteral("= NULL"), QStringLiteral(" IS NULL"));
        text.replace(QStringLiteral("<> NULL"), QStringLiteral(" IS NOT NULL "));
        return text;
    }
    if (c.column.kind == ColumnKind::Time) {
        auto timeLiteral = [](const QVariant &v) {
            return literal(toMoment(v).time().toString(QStringLiteral("HH:mm")));
        };
        // Times compare as "HH:mm" text, so seconds are dropped: 14:05:59 is written as 14:05.
        const QString t = timeLiteral(c.value);
        // Midnight is what an untouched time editor holds; a range may start there.
        if (!range && t == literal(QStringLiteral("00:00")))
            return QString();
        // The dialect reduces the column to its hours and minutes so that it compares with the
        // "HH:mm" literal.
        const QString hoursMinutes = options.dialect->hoursMinutesOf(column);
        if (range)
            return QStringLiteral(" ( ") + hoursMinutes + QLatin1Char(' ') + op + QLatin1Char(' ')
                + t + QStringLiteral(" AND ") + timeLiteral(c.value2) + QLatin1Char(')');
        return QStringLiteral(" ( ") + hoursMinutes + glued + QLatin1Char(' ') + t
            + QLatin1Char(')');
    }
    // Text, Integer and any other kind: column, operator and valueSql's value. A Text "=" has been
    // turned into LIKE above, so "ab" is searched as "ab%".
    return QStringLiteral(" (") + column + QLatin1Char(' ') + op + QLatin1Char(' ')
        + valueSql(c, op) + QLatin1Char(')');
}

namespace {

// NotAnd and NotOr join like And and Or here; their NOT is put on by the caller, the parent list
// for a nested list and filterWhere for the root.
QString listSql(const FilterGroup &group, const FilterSqlOptions &options)
{
    const bool orList = group.op == GroupOperator::Or || group.op == GroupOperator::NotOr;
    const QString joiner = orList ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
    QStringList parts;
    for (const FilterGroup &item : group.items) {
        QString part;
        if (item.condition)
            part = conditionSql(*item.condition, options);
        else {
            // A nested list that writes nothing is dropped whole instead of leaving "()" or "NOT
            // ()".
            part = listSql(item, options);
            if (!part.isEmpty()) {
                if (item.op == GroupOperator::NotAnd || item.op == GroupOperator::NotOr)
                    part = QStringLiteral("NOT (") + part + QLatin1Char(')');
                else
                    part = QLatin1Char('(') + part + QLatin1Char(')');
            }
        }
        // A condition that adds nothing leaves no dangling AND/OR.
        if (!part.isEmpty())
            parts << part;
    }
    // No parts give an empty text; a single part gets no joiner.
    return parts.join(joiner);
}

} // namespace

QString filterWhere(const FilterGroup &root, const FilterSqlOptions &options)
{
    // A root that is a leaf is written bare, with no group operator or NOT.
    if (root.condition)
        return conditionSql(*root.condition, options);
    QString where = listSql(root, options);
    // The root's NOT wraps the whole joined list, so "DEĞİL VE" of A and B reads "NOT ( A AND B)".
    if (!where.isEmpty() && (root.op == GroupOperator::NotAnd || root.op == GroupOperator::NotOr))
        where = QStringLiteral("NOT") + QStringLiteral(" (") + where + QLatin1Char(')');
    return where;
}

} // namespace grid
