// Lists in bold: the rows of every list, never their captions or group rows.

#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridView.h"
#include "platform/grid/GroupModel.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// The grid's own delegate, asked what font it draws a cell with.
class FontProbe : public grid::GridDelegate
{
public:
    using GridDelegate::GridDelegate;
    // initStyleOption fills a fresh option the way the delegate does before painting, so the
    // returned font is the one the cell would be drawn with, read without drawing anything.
    QFont fontOf(const QModelIndex &index) const
    {
        QStyleOptionViewItem option;
        initStyleOption(&option, index);
        return option.font;
    }
};

class GridContentFont : public ::testing::Test
{
protected:
    // Builds a three-row table in the temporary folder and binds it to the list through the data
    // set and data source; ANKARA appears twice and İZMİR once, which gives the grouping test two
    // groups.
    void SetUp() override
    {
        conn.setCreateIfMissing(true);
        conn.setConnectionString(
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;")
                .arg(QDir(folder.path()).filePath(QStringLiteral("g.sqlite"))));
        conn.open();
        conn.execute(QStringLiteral("CREATE TABLE KONUK (ID INTEGER PRIMARY KEY, ADI VARCHAR(30), "
                                    "SEHIR VARCHAR(20))"));
        conn.execute(QStringLiteral("INSERT INTO KONUK VALUES (1, 'ALİ', 'ANKARA'), "
                                    "(2, 'AYŞE', 'İZMİR'), (3, 'CAN', 'ANKARA')"));
        ds.setConnection(&conn);
        ds.setCommandText(QStringLiteral("SELECT * FROM KONUK ORDER BY ID"));
        ds.open();
        source.setDataSet(&ds);
        list.setDataSource(&source);
    }
    // The bold setting is changed through a free function, so it outlives the fixture; turning it
    // off here keeps a failed test from leaving later tests bold.
    void TearDown() override { grid::setListContentBold(false); }

    // Members are destroyed in reverse order, so the list goes first and the folder holding the
    // database file goes last, after everything that points into it.
    TempProgramFolder folder;
    db::Connection conn;
    db::DataSet ds;
    db::DataSource source;
    grid::GridView list;
};

} // namespace

TEST_F(GridContentFont, GridRowsAreBoldOnlyWhenAsked)
{
    FontProbe probe(&list);
    // Before any grouping, row 0 of the view model is the first row by ID, ALİ.
    const QModelIndex cell = list.viewModel()->index(0, list.columnOf(QStringLiteral("ADI")));
    EXPECT_FALSE(probe.fontOf(cell).bold());

    grid::setListContentBold(true);
    EXPECT_TRUE(probe.fontOf(cell).bold());

    // Grouped: the rows are bold, a group's header keeps its own bold and its footer its plain
    // font.
    list.setColumnSummary(QStringLiteral("ID"), grid::SummaryKind::Count);
    list.setGroupFooters(grid::GridView::Visibility::Always);
    list.groupByColumn(list.columnOf(QStringLiteral("SEHIR")));
    auto *groups = qobject_cast<grid::GroupModel *>(list.viewModel());
    ASSERT_NE(groups, nullptr);
    const int column = list.firstVisibleColumn();
    bool sawRow = false;
    bool sawFooter = false;
    for (int r = 0; r < groups->rowCount(); ++r) {
        const QFont font = probe.fontOf(groups->index(r, column));
        switch (groups->rowKind(r)) {
        case grid::GroupModel::DataRow:
            EXPECT_TRUE(font.bold()) << r;
            sawRow = true;
            break;
        case grid::GroupModel::GroupHeader:
            EXPECT_TRUE(font.bold()) << r;
            break;
        case grid::GroupModel::GroupFooter:
            EXPECT_FALSE(font.bold()) << r;
            sawFooter = true;
            break;
        }
    }
    // These flags make the test fail if the loop met no data row or no footer, since the switch
    // alone would then pass without checking anything.
    EXPECT_TRUE(sawRow);
    EXPECT_TRUE(sawFooter);
}

TEST(GridContentFontView, PlainListShowsBoldRowsUnderPlainCaptions)
{
    QStandardItemModel model(2, 2);
    QTableView plain;
    plain.setModel(&model);
    grid::applyListContentFont(&plain);
    EXPECT_FALSE(plain.font().bold()) << "not asked: left as it is";

    grid::setListContentBold(true);
    QTableView view;
    view.setModel(&model);
    grid::applyListContentFont(&view);
    // The setting is turned off before the checks, so the bold they see is the font applied to the
    // view, not one read from the setting afterwards.
    grid::setListContentBold(false);
    EXPECT_TRUE(view.font().bold());
    EXPECT_FALSE(view.horizontalHeader()->font().bold());
    EXPECT_FALSE(view.verticalHeader()->font().bold());
}
