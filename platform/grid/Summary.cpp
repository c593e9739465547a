/*
 * Computes footer totals and groups over a Qt model's column by reading each row's EditRole value,
 * so the model supplies the data and no SQL runs. Both functions take every row when the row list
 * is empty; summarize skips null cells, while groupRows keeps them together as one group.
 */
#include "platform/grid/Summary.h"

#include <QAbstractItemModel>
#include <QHash>
#include <algorithm>

namespace grid {

QVariant summarize(
    const QAbstractItemModel &model, int column, SummaryKind kind, const QList<int> &rows)
{
    QList<int> chosen = rows;
    if (chosen.isEmpty())
        for (int r = 0; r < model.rowCount(); ++r)
            chosen << r;
    int count = 0;
    double sum = 0;
    QVariant best;
    for (int r : chosen) {
        const QVariant v = model.data(model.index(r, column), Qt::EditRole);
        if (v.isNull())
            continue;
        ++count;
        if (kind == SummaryKind::Sum || kind == SummaryKind::Average)
            sum += v.toDouble();
        else if (kind == SummaryKind::Min || kind == SummaryKind::Max) {
            const auto order = QVariant::compare(v, best);
            // The first non-null value is taken through the isValid check whatever compare
            // returns; later ones replace it only when strictly smaller or larger, so ties keep
            // the earliest.
            if (!best.isValid() || (kind == SummaryKind::Min ? order < 0 : order > 0))
                best = v;
        }
    }
    switch (kind) {
    case SummaryKind::Count:
        return count;
    case SummaryKind::Sum:
        return sum;
    case SummaryKind::Average:
        // With no non-null cell the average is null rather than a division by zero, while Sum
        // still returns 0.
        return count ? QVariant(sum / count) : QVariant();
    case SummaryKind::Min:
    case SummaryKind::Max:
        return best;
    }
    return {};
}

QList<RowGroup> groupRows(const QAbstractItemModel &model, int column, const QList<int> &rows)
{
    QList<int> chosen = rows;
    if (chosen.isEmpty())
        for (int r = 0; r < model.rowCount(); ++r)
            chosen << r;
    QList<RowGroup> groups;
    // A column holds one type, so its text tells values apart; a hash keeps large lists fast.
    QHash<QString, int> byKey;
    for (int r : chosen) {
        const QVariant v = model.data(model.index(r, column), Qt::EditRole);
        // The "v" prefix keeps an empty-text value apart from null: null gets an empty key, a
        // value "" gets "v".
        const QString key = v.isNull() ? QString() : QStringLiteral("v") + v.toString();
        auto it = byKey.constFind(key);
        if (it == byKey.cend()) {
            byKey.insert(key, int(groups.size()));
            groups.append(RowGroup { v, { r } });
        } else
            groups[*it].rows << r;
    }
    return groups;
}

} // namespace grid
