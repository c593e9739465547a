/*
 * Checks that orderByText joins sorted columns with commas, adds DESC to descending ones and drops
 * columns whose third field is false, giving empty text when none remain.
 */
#include "platform/grid/SortOrder.h"

#include <gtest/gtest.h>

using grid::SortedColumn;

TEST(GridSort, OrderByKeepsSortOrderAndSkipsComputedColumns)
{
    struct Case
    {
        QList<SortedColumn> columns;
        const char *order;
    };
    const Case cases[] = {
        { {}, "" },
        { { { "TARIH", true, true }, { "ADI", false, true } }, "TARIH DESC,ADI" },
        { { { "ULKEADI", false, false }, { "ODANO", true, true } }, "ODANO DESC" },
        { { { "HESAP", false, false } }, "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(grid::orderByText(c.columns).toStdString(), std::string(c.order));
}
