// A new record while the result is read only in part and a model (plain or grouped by a column)
// shows the set: the insert reads the rest behind the view, the typed row is saved or given up
// and every row stays readable through the model.

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/DataSource.h"
#include "platform/grid/GroupModel.h"
#include "support/SqliteFileTest.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace db;

namespace {

constexpr int Rows = 5000;

struct InsertCase
{
    const char *name;
    bool grouped;
    bool atEnd; // append, else insert before the current row
    bool save;
};

class DataSetInsertFetchTest : public SqliteFileTest<::testing::TestWithParam<InsertCase>>
{
protected:
    void SetUp() override
    {
        openFile(QStringLiteral("ins"));
        conn.execute(QStringLiteral("CREATE TABLE GECIS (ID INT NOT NULL PRIMARY KEY, SEHIR "
                                    "NVARCHAR(20), ADI NVARCHAR(40))"));
        fillRows(QStringLiteral("INSERT INTO GECIS VALUES (?, ?, ?)"), Rows, [](int i) {
            return QVariantList { i, QStringLiteral("Şehir %1").arg(i % 5),
                QStringLiteral("Misafir %1").arg(i) };
        });
    }
};

TEST_P(DataSetInsertFetchTest, NewRowWhileTheResultIsReadInPart)
{
    const InsertCase &c = GetParam();
    DataSet ds;
    ds.setConnection(&conn);
    ds.setFetchSize(100);
    ds.setCommandText(QStringLiteral("SELECT * FROM GECIS ORDER BY ID"));
    ds.open();
    ASSERT_FALSE(ds.allFetched());
    DataSource source;
    source.setDataSet(&ds);
    DataSetModel model;
    model.setFetchBatchSize(50);
    model.setDataSource(&source);
    grid::GroupModel groups;
    if (c.grouped) {
        groups.setGrouping({ 1 });
        groups.setSourceModel(&model);
    }
    QAbstractItemModel &shown = c.grouped ? static_cast<QAbstractItemModel &>(groups) : model;
    const auto readAll = [&shown] {
        for (int r = 0; r < shown.rowCount(); ++r)
            for (int col = 0; col < shown.columnCount(); ++col)
                shown.data(shown.index(r, col));
    };
    readAll();
    ds.setRecNo(30);

    if (c.atEnd)
        ds.append();
    else
        ds.insert();
    ASSERT_EQ(ds.state(), dsInsert);
    ds.fieldByName(QStringLiteral("ID"))->setValue(Rows + 1);
    readAll();
    ds.fieldByName(QStringLiteral("SEHIR"))->setValue(QStringLiteral("Şehir 9"));
    ds.fieldByName(QStringLiteral("ADI"))->setValue(QStringLiteral("Yeni"));
    readAll();
    if (c.save)
        ds.post();
    else
        ds.cancel();
    readAll();
    EXPECT_EQ(ds.state(), dsBrowse);
    EXPECT_TRUE(ds.allFetched());
    EXPECT_EQ(ds.recordCount(), Rows + (c.save ? 1 : 0));
    EXPECT_EQ(
        conn.scalar(QStringLiteral("SELECT count(*) FROM GECIS")).toInt(), Rows + (c.save ? 1 : 0));
    // A second new row after the first, now with every row read.
    ds.append();
    ds.fieldByName(QStringLiteral("ID"))->setValue(Rows + 2);
    ds.post();
    readAll();
    EXPECT_EQ(ds.recordCount(), Rows + (c.save ? 2 : 1));
}

const InsertCase insertCases[] = {
    { "AppendSaved", false, true, true },
    { "InsertCancelled", false, false, false },
    { "GroupedAppendSaved", true, true, true },
    { "GroupedInsertSaved", true, false, true },
    { "GroupedInsertCancelled", true, false, false },
};

INSTANTIATE_TEST_SUITE_P(Cases, DataSetInsertFetchTest, ::testing::ValuesIn(insertCases),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
