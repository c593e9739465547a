#pragma once
// The WHERE text of the report filter: one condition per criteria row, the free condition and the
// hotel list, joined as the filter frame shows them. Values go in as literals of the engine
// (texts quoted with inner quotes doubled, dates as 'yyyy-mm-dd', numbers checked and written
// with a point), field names in brackets.

#include "platform/db/Field.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace db {
enum class Engine;
}

namespace reporting {

// A value typed into a criteria editor could not be used; `text` is the user's message.
struct FilterValueError
{
    QString text;
};

// How a field's values are compared, from its data type.
enum class CriterionKind { None, Text, Date, DateTime, Time, Integer, Decimal, Boolean };
CriterionKind criterionKind(db::FieldType type);

// "[NAME]", with "]" doubled.
QString quotedFieldName(const QString &name);

// The condition of one row (without its parentheses), or empty for a field type that has none.
// `first` and `last` are the editors' values: QDate/QDateTime for dates, QTime, numbers, bool,
// or text (numbers typed as text are read with the format settings). An empty `last` means
// "no last value". A date on a date-time field covers the whole day. Throws FilterValueError for
// a value that is not a number or a date of the field.
QString fieldConditionSql(const QString &fieldName, db::FieldType type, const QVariant &first,
    const QVariant &last, db::Engine engine);

struct FilterRowCondition
{
    QString join; // the caption of the row's join button ("AND"/"OR"); unused on row 0
    QString condition; // empty: the row does not count
};

// "  ( 1=1 and (row0)AND (row1) ... AND (free) AND ( OTEL IN('A','B') ) )", or empty when
// nothing counts. `hotels` is the typed list "A,B," (blanks and empty codes dropped).
QString filterWhereSql(const QList<FilterRowCondition> &rows, const QString &freeJoin,
    const QString &freeCondition, const QString &hotels);

// Why a typed condition cannot stand as one condition inside the brackets it is put in. Outside
// literals and quoted names ('..', "..", [..], their closing mark doubled inside) it may hold no
// ";", no comment, and no ")" without its "(" before it: "1=1) OR (1=1" would leave them.
enum class ConditionFault { None, OpenQuote, Semicolon, Comment, Brackets };
ConditionFault conditionFault(const QString &condition);
// True when `condition` has none of those faults.
bool isSingleCondition(const QString &condition);

} // namespace reporting
