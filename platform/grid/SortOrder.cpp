/*
 * Builds the ORDER BY list from sorted columns, skipping calculated, lookup and unnamed ones so
 * the database sees only its fields.
 */
#include "platform/grid/SortOrder.h"

#include <QStringList>

namespace grid {

QString orderByText(const QList<SortedColumn> &columns)
{
    QStringList parts;
    for (const SortedColumn &c : columns) {
        if (!c.dataField || c.fieldName.isEmpty())
            continue;
        parts << (c.descending ? c.fieldName + QStringLiteral(" DESC") : c.fieldName);
    }
    return parts.join(QLatin1Char(','));
}

} // namespace grid
