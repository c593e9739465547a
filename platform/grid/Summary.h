#pragma once
// Footer and group-footer totals of a grid's column, and the rows of each group.

#include <QList>
#include <QString>
#include <QVariant>

class QAbstractItemModel;

namespace grid {

enum class SummaryKind { Sum, Count, Average, Min, Max };

// Over `rows` of `column` (every row when empty); null cells are left out, as a database would.
QVariant summarize(
    const QAbstractItemModel &model, int column, SummaryKind kind, const QList<int> &rows = {});

struct RowGroup
{
    QVariant value;
    QList<int> rows;
};

// Groups of `rows` (every row when empty) in the order their first row appears.
QList<RowGroup> groupRows(const QAbstractItemModel &model, int column, const QList<int> &rows = {});

} // namespace grid
