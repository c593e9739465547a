/*
 * Checks the grid model over a dataset. Rows come in batches as a view asks, and the dataset's
 * inserts, deletes and edits reach the model as row and data signals. A cell edit puts the dataset
 * into edit and posts when the current row changes, and disabled controls end in one reset. A
 * count that is put off waits for the grid's first paint. Each test starts from a fresh SQLite
 * file of 1000 ODA rows, with the model reading 100 rows per fetch.
 */
#include "platform/db/DataSetModel.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Error.h"
#include "platform/grid/GridView.h"
#include "platform/sys/FormatSettings.h"
#include "support/MessageRecorderGuard.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>

using namespace db;

namespace {

// Counts a model signal and keeps the first row each one names.
struct Spy
{
    template <typename Signal> Spy(QAbstractItemModel *model, Signal signal)
    {
        // The model is both the sender and the context, so the connection ends with the model; the
        // generic lambda forwards whatever arguments the signal carries to the matching record
        // overload.
        QObject::connect(model, signal, model, [this](auto &&...args) { this->record(args...); });
    }
    // Picked for row-range signals such as rowsInserted and rowsRemoved, whose second argument is
    // the first row.
    template <typename... Args> void record(const QModelIndex &, int first, Args &&...)
    {
        rows << first;
    }
    // Picked for dataChanged, keeping the top-left row of the changed range.
    template <typename... Args>
    void record(const QModelIndex &topLeft, const QModelIndex &, Args &&...)
    {
        rows << topLeft.row();
    }
    // Fallback for signals without a row, such as modelReset; -1 marks that one was seen.
    template <typename... Args> void record(Args &&...) { rows << -1; }
    int count() const { return int(rows.size()); }
    void clear() { rows.clear(); }
    QList<int> rows;
};

class DataSetModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The database file does not exist yet in the temporary folder, so it must be created on
        // open.
        conn.setCreateIfMissing(true);
        conn.setConnectionString(
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;")
                .arg(QDir(folder.path()).filePath(QStringLiteral("m.sqlite"))));
        conn.open();
        conn.execute(QStringLiteral(
            "CREATE TABLE ODA (ODANO INTEGER PRIMARY KEY, TIP VARCHAR(10) NOT NULL, FIYAT MONEY)"));
        // One transaction around the loop, so all 1000 rows commit once; odd ODANO gets TEK, even
        // gets CIFT, FIYAT is ODANO times 10 (row 151 is TEK, 1510).
        conn.beginTrans();
        for (int i = 1; i <= 1000; ++i)
            conn.execute(QStringLiteral("INSERT INTO ODA VALUES (?, ?, ?)"),
                { i, i % 2 ? QStringLiteral("TEK") : QStringLiteral("CIFT"), i * 10 });
        conn.commitTrans();
        ds.setConnection(&conn);
        ds.setCommandText(QStringLiteral("SELECT * FROM ODA ORDER BY ODANO"));
        ds.open();
        source.setDataSet(&ds);
        // Set before the data source, so the first rowCount already reflects a batch of 100.
        model.setFetchBatchSize(100);
        model.setDataSource(&source);
    }

    QVariant cell(int row, int column, int role = Qt::DisplayRole)
    {
        return model.data(model.index(row, column), role);
    }

    // Declared first so the folder exists before conn opens in it; members are destroyed in
    // reverse order, so model goes before source, ds and conn.
    TempProgramFolder folder;
    MessageRecorderGuard messages;
    Connection conn;
    DataSet ds;
    DataSource source;
    DataSetModel model;
};

TEST_F(DataSetModelTest, RowsComeInBatchesAsTheViewAsks)
{
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("TIP"));
    EXPECT_EQ(model.rowCount(), 100);
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 200);
    // Model rows are zero-based while ODANO starts at 1: row 150 is ODANO 151.
    EXPECT_EQ(cell(150, 0).toString(), QStringLiteral("151"));
    EXPECT_EQ(cell(150, 1).toString(), QStringLiteral("TEK"));
    EXPECT_EQ(cell(150, 2, Qt::EditRole), QVariant(1510.0));
    while (model.canFetchMore({}))
        model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(ds.recNo(), 1) << "showing rows does not move the cursor";
}

TEST_F(DataSetModelTest, FollowsInsertsDeletesAndEdits)
{
    Spy inserted(&model, &QAbstractItemModel::rowsInserted);
    Spy removed(&model, &QAbstractItemModel::rowsRemoved);
    Spy changed(&model, &QAbstractItemModel::dataChanged);
    // Inserting before record 3 puts the new row at model row 2; cancelling removes it, and row 2
    // shows ODANO 3 (TEK) again.
    ds.setRecNo(3);
    ds.insert();
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.rows.at(0), 2);
    EXPECT_EQ(model.rowCount(), 101);
    ds.fieldByName(QStringLiteral("TIP"))->setAsString(QStringLiteral("SUIT"));
    EXPECT_EQ(cell(2, 1).toString(), QStringLiteral("SUIT")) << "the pending insert shows";
    ds.cancel();
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowCount(), 100);
    EXPECT_EQ(cell(2, 1).toString(), QStringLiteral("TEK"));

    // Deletes ODANO 3, so row 2 now shows ODANO 4.
    ds.deleteRecord();
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(cell(2, 0).toString(), QStringLiteral("4"));

    changed.clear();
    ds.edit();
    ds.fieldByName(QStringLiteral("FIYAT"))->setAsFloat(12.5);
    EXPECT_GE(changed.count(), 1);
    // The shown text follows the current format settings, so the separator is read from them
    // rather than fixed.
    EXPECT_EQ(cell(2, 2).toString(),
        QStringLiteral("12") + sys::FormatSettings::current().decimalSeparator + u'5');
}

TEST_F(DataSetModelTest, EditingACellEditsTheRecordAndLeavingTheRowPostsIt)
{
    ASSERT_TRUE(model.flags(model.index(4, 1)) & Qt::ItemIsEditable);
    // ODANO is an INTEGER PRIMARY KEY, numbered by the engine.
    EXPECT_FALSE(model.flags(model.index(4, 0)) & Qt::ItemIsEditable) << "engine-numbered key";
    // Row 4 is record 5; the edit stays in the record and is not stored until the row is left.
    EXPECT_TRUE(model.setData(model.index(4, 1), QStringLiteral("AILE")));
    EXPECT_EQ(ds.state(), dsEdit);
    EXPECT_EQ(ds.recNo(), 5);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT TIP FROM ODA WHERE ODANO=5")),
        QVariant(QStringLiteral("TEK")));
    // Editing row 6 moves to record 7, which first posts the pending edit of record 5.
    EXPECT_TRUE(model.setData(model.index(6, 2), QStringLiteral("99")));
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT TIP FROM ODA WHERE ODANO=5")),
        QVariant(QStringLiteral("AILE")));
    // Leaving row 6 posts FIYAT 99 for ODANO 7.
    model.setCurrentRow(0);
    EXPECT_EQ(ds.state(), dsBrowse);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT FIYAT FROM ODA WHERE ODANO=7")).toDouble(), 99.0);

    // A value the field cannot take is refused with a message; the record keeps its value.
    EXPECT_FALSE(model.setData(model.index(0, 2), QStringLiteral("çok")));
    ASSERT_EQ(messages.recorder.messages.size(), 1);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("FIYAT"))->asFloat(), 10.0);
    // A violated constraint shows at the post; nothing typed is lost.
    EXPECT_TRUE(model.setData(model.index(0, 1), QVariant()));
    EXPECT_THROW(model.setCurrentRow(1), Error) << "the caller of setCurrentRow sees why";
    EXPECT_EQ(ds.state(), dsEdit);
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("TIP"))->isNull());
}

TEST_F(DataSetModelTest, DisabledControlsRefreshTheModelOnceAtTheEnd)
{
    Spy resets(&model, &QAbstractItemModel::modelReset);
    Spy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Nested twice, so two enables are needed before the model hears anything.
    ds.disableControls();
    ds.disableControls();
    for (int i = 0; i < 5; ++i) {
        ds.append();
        ds.fieldByName(QStringLiteral("TIP"))->setAsString(QStringLiteral("YENI"));
        ds.post();
    }
    ds.first();
    ds.enableControls();
    EXPECT_EQ(resets.count(), 0) << "still disabled once";
    ds.enableControls();
    // The five appends show as one reset instead of rowsInserted signals, and the reset model
    // reads its first batch of 100 again.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(model.rowCount(), 100);
    ds.enableControls(); // unbalanced: no effect
    EXPECT_EQ(resets.count(), 1);
}

} // namespace

// A result read in part whose count is put off: the grid shows the rows read at open, takes the
// count once it has painted them, and a reopen puts it off again; a model without the setting
// spans the result at once.
TEST_F(DataSetModelTest, ACountPutOffFollowsTheGridsFirstPaint)
{
    DataSet odd;
    odd.setConnection(&conn);
    odd.setFetchSize(50);
    // 500 TEK rows read 50 at a time; the 50th odd ODANO is 99 and the 500th is 999.
    odd.setCommandText(QStringLiteral("SELECT * FROM ODA WHERE TIP = 'TEK' ORDER BY ODANO"));
    odd.open();
    DataSource oddSource;
    oddSource.setDataSet(&odd);

    grid::GridView view;
    // Set on the view's model before the data source is attached.
    view.model()->setCountAfterFirstRows(true);
    view.setDataSource(&oddSource);
    DataSetModel *m = view.model();
    EXPECT_EQ(m->rowCount(), 50);
    EXPECT_TRUE(m->countPending());
    EXPECT_EQ(m->data(m->index(49, 0)).toString(), QStringLiteral("99"));

    view.resize(400, 300);
    view.grab();
    EXPECT_EQ(m->rowCount(), 50) << "the count follows the paint, it does not hold it up";
    // The put-off count runs from the event loop after the paint, bringing rowCount to the full
    // 500.
    QCoreApplication::processEvents();
    EXPECT_FALSE(m->countPending());
    EXPECT_EQ(m->rowCount(), 500);
    EXPECT_EQ(m->data(m->index(499, 0)).toString(), QStringLiteral("999"));

    odd.close();
    odd.open();
    EXPECT_EQ(m->rowCount(), 50);
    EXPECT_TRUE(m->countPending());

    // Without the setting, the count is taken at once.
    DataSetModel plain;
    plain.setDataSource(&oddSource);
    EXPECT_EQ(plain.rowCount(), 500);
    EXPECT_FALSE(plain.countPending());
}
