#pragma once
// The grid's sorted columns as an ORDER BY list, so the database sorts.

#include <QList>
#include <QString>

namespace grid {

struct SortedColumn
{
    QString fieldName;
    bool descending = false;
    bool dataField
        = true; // false for calculated and lookup columns, which the database cannot sort
};

// "A,B DESC" in the order the columns were sorted; empty when no data column is sorted.
QString orderByText(const QList<SortedColumn> &columns);

} // namespace grid
