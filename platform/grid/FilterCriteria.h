#pragma once
// The grid's filter row and filter box as a criteria tree, written as a WHERE text for the
// database.

#include "platform/db/Dialect.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace grid {

enum class FilterOperator {
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Like,
    NotLike,
    Between,
    NotBetween
};
QString operatorSql(FilterOperator op);
bool isRangeOperator(FilterOperator op);

// Time columns are date columns shown as "HH:MM".
enum class ColumnKind { Text, Integer, Float, Boolean, Date, Time };

struct LookupBinding
{
    QString keyFields; // of the list
    QString lookupKeyFields; // of the lookup table
    QString table;
    QString resultField;
};

struct FilterColumn
{
    QString fieldName;
    ColumnKind kind = ColumnKind::Text;
    QString containsPrefix; // "%" for columns searched by "contains"
    std::optional<LookupBinding> lookup;
};

struct FilterCondition
{
    FilterColumn column;
    FilterOperator op = FilterOperator::Equal;
    QVariant value; // the first element of a range
    QVariant value2; // the second element of a range
};

enum class GroupOperator { And, Or, NotAnd, NotOr };

// A list of conditions and nested lists; a node with a condition is a leaf.
struct FilterGroup
{
    GroupOperator op = GroupOperator::And;
    std::optional<FilterCondition> condition;
    QList<FilterGroup> items;

    static FilterGroup leaf(const FilterCondition &c)
    {
        FilterGroup g;
        g.condition = c;
        return g;
    }
};

struct FilterSqlOptions
{
    // The engine's SQL for the parts of a time.
    const db::Dialect *dialect = &db::writtenDialect();
    // Literal of a date or date-time value; default the dialect's day or moment literal.
    std::function<QString(const QDateTime &)> dateLiteral;
};

// A number as SQL reads it, whatever the user's locale.
QString numberText(double value);
// A value that reads as a number other than NaN or an infinity.
bool isFiniteNumber(const QVariant &value);

// A typed text searched by its start: the database is asked LIKE with the text followed by "%"
// for "=" and LIKE; "<>", "NOT LIKE", the comparisons and ranges stay as chosen.
bool isPrefixSearch(const FilterCondition &condition);

// The WHERE text of the whole tree (empty when no condition adds anything).
QString filterWhere(const FilterGroup &root, const FilterSqlOptions &options = {});
QString conditionSql(const FilterCondition &condition, const FilterSqlOptions &options = {});

} // namespace grid
