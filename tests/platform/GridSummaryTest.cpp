/*
 * Checks grid::summarize and grid::groupRows against a small two-column item model. The first test
 * totals the whole amount column. The second groups the rows by room and totals one group's rows.
 * Null cells count for no total.
 */
#include "platform/grid/Summary.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

using grid::SummaryKind;

namespace {

// Rooms and amounts, one amount missing.
void fill(QStandardItemModel &m)
{
    const QList<QPair<QString, QVariant>> rows
        = { { "101", 10.5 }, { "102", 4 }, { "101", QVariant() }, { "103", 20 }, { "101", 1.5 } };
    m.setColumnCount(2);
    for (const auto &[room, amount] : rows) {
        auto *a = new QStandardItem;
        a->setData(room, Qt::EditRole);
        auto *b = new QStandardItem;
        b->setData(amount, Qt::EditRole);
        m.appendRow({ a, b });
    }
}

} // namespace

TEST(GridSummary, FooterSkipsNullCells)
{
    QStandardItemModel m;
    fill(m);
    // The non-null amounts 10.5, 4, 20 and 1.5 give a sum of 36, a count of 4, an average of 36 /
    // 4 = 9, a minimum of 1.5 and a maximum of 20.
    EXPECT_DOUBLE_EQ(grid::summarize(m, 1, SummaryKind::Sum).toDouble(), 36.0);
    EXPECT_EQ(grid::summarize(m, 1, SummaryKind::Count).toInt(), 4);
    EXPECT_DOUBLE_EQ(grid::summarize(m, 1, SummaryKind::Average).toDouble(), 9.0);
    EXPECT_DOUBLE_EQ(grid::summarize(m, 1, SummaryKind::Min).toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(grid::summarize(m, 1, SummaryKind::Max).toDouble(), 20.0);
    QStandardItemModel empty;
    empty.setColumnCount(2);
    // With no rows at all, the average comes back as a null QVariant.
    EXPECT_TRUE(grid::summarize(empty, 1, SummaryKind::Average).isNull());
}

TEST(GridSummary, GroupFootersOverEachGroupsRows)
{
    QStandardItemModel m;
    fill(m);
    const auto groups = grid::groupRows(m, 0);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].value.toString(), "101");
    EXPECT_EQ(groups[0].rows, QList<int>({ 0, 2, 4 }));
    // Passing the group's rows limits the total to them: 10.5 + 1.5 = 12, with the null in row 2
    // skipped, which also leaves a count of 2.
    EXPECT_DOUBLE_EQ(grid::summarize(m, 1, SummaryKind::Sum, groups[0].rows).toDouble(), 12.0);
    EXPECT_EQ(grid::summarize(m, 1, SummaryKind::Count, groups[0].rows).toInt(), 2);
    EXPECT_EQ(groups[2].value.toString(), "103");
}
