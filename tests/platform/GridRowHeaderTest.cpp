#include "platform/grid/GridView.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QHeaderView>
#include <QTableView>

// The row numbers' column measures only a few rows at each end: it must still be as wide as a
// header that measures them all, so the last numbers are never cut.
TEST(GridRowHeader, FitsTheWidestRowNumberAsAFullMeasureWould)
{
    TempProgramFolder folder;
    db::Connection conn;
    conn.setCreateIfMissing(true);
    conn.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;")
                                 .arg(QDir(folder.path()).filePath(QStringLiteral("r.sqlite"))));
    conn.open();
    for (const int rows : { 7, 120, 1500 }) {
        db::DataSet ds;
        ds.setConnection(&conn);
        ds.setFetchSize(0);
        ds.setCommandText(QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 "
                                         "FROM N WHERE I < %1) SELECT I FROM N")
                              .arg(rows));
        ds.open();
        db::DataSource source;
        source.setDataSet(&ds);
        grid::GridView grid;
        grid.setGridMode(false); // every row in the view
        grid.setDataSource(&source);
        QAbstractItemModel *model = grid.tableView()->model();
        ASSERT_EQ(model->rowCount(), rows);
        QHeaderView full(Qt::Vertical);
        full.setModel(model);
        QHeaderView *shown = grid.tableView()->verticalHeader();
        EXPECT_EQ(shown->sizeHint(), full.sizeHint()) << rows;
        grid.setDataSource(nullptr);
    }
}
