// A jump far into a result read in part (the last record, a far record number, a row a grid
// shows at the bottom of its scroll bar) reads the page it lands on, not every row before it,
// and what the caller sees there is what the fully read result shows.

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/DataSource.h"
#include "support/SqliteFileTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <functional>
#include <memory>

using namespace db;

namespace {

constexpr int Rows = 30000;
constexpr int FirstFetch = 100;

class DataSetPageTest : public SqliteFileTest<>
{
protected:
    void SetUp() override
    {
        openFile(QStringLiteral("page"));
        conn.execute(QStringLiteral("CREATE TABLE GECIS (ID INTEGER PRIMARY KEY, KNO INT, "
                                    "MISAFIR NVARCHAR(40), TARIH DATE, NOTU NVARCHAR(20))"));
        fillRows(QStringLiteral("INSERT INTO GECIS (ID, KNO, MISAFIR, TARIH) VALUES (?, ?, ?, ?)"),
            Rows, [](int i) {
                return QVariantList { i, i % 700, QStringLiteral("Misafir %1").arg(i % 1000),
                    QStringLiteral("2024-%1-01").arg(1 + i % 12, 2, 10, QLatin1Char('0')) };
            });
    }

    static QString here(DataSet &ds)
    {
        return QStringLiteral("%1/%2 eof %3 bof %4: %5 %6 %7")
            .arg(ds.recNo())
            .arg(ds.recordCount())
            .arg(ds.eof())
            .arg(ds.bof())
            .arg(ds.fieldByName(QStringLiteral("ID"))->asString(),
                ds.fieldByName(QStringLiteral("MISAFIR"))->asString(),
                ds.fieldByName(QStringLiteral("NOTU"))->asString());
    }
};

// Each walk runs on the set read in part and on the set read whole; the records met must be
// the same, and the set read in part must not have read its rows in order to get there.
TEST_F(DataSetPageTest, FarMovesMeetTheRecordsOfTheWholeResult)
{
    struct Walk
    {
        const char *name;
        bool far; // reads no rows in order on the way
        std::function<QStringList(DataSet &)> run;
    };
    const auto back = [](DataSet &ds, int steps) {
        QStringList seen;
        for (int i = 0; i < steps && !ds.bof(); ++i) {
            seen << here(ds);
            ds.prior();
        }
        return seen;
    };
    const Walk walks[] = {
        { "last, then back over two pages", true,
            [&](DataSet &ds) {
                ds.last();
                return back(ds, 2500);
            } },
        { "a far record number, then on past the end", true,
            [&](DataSet &ds) {
                ds.setRecNo(Rows - 1500);
                QStringList seen;
                for (; !ds.eof(); ds.next())
                    seen << here(ds);
                seen << here(ds);
                return seen;
            } },
        { "far moves both ways", true,
            [&](DataSet &ds) {
                QStringList seen;
                ds.setRecNo(17000);
                seen << here(ds);
                ds.moveBy(-9000);
                seen << here(ds);
                ds.moveBy(20000);
                seen << here(ds);
                ds.moveBy(-Rows * 2);
                seen << here(ds);
                return seen;
            } },
        { "bookmarks of far records", true,
            [&](DataSet &ds) {
                ds.setRecNo(25000);
                const Bookmark far = ds.bookmark();
                ds.last();
                const Bookmark last = ds.bookmark();
                ds.first();
                ds.gotoBookmark(far);
                QStringList seen { here(ds) };
                seen << QString::number(ds.compareBookmarks(far, last));
                ds.gotoBookmark(last);
                seen << here(ds);
                return seen;
            } },
        { "a far record edited and a far one deleted", true,
            [&](DataSet &ds) {
                ds.setRecNo(22000);
                ds.edit();
                ds.fieldByName(QStringLiteral("NOTU"))->setAsString(QStringLiteral("Uzak"));
                ds.post();
                ds.setRecNo(21000);
                ds.deleteRecord();
                QStringList seen { here(ds) };
                ds.moveBy(1000);
                seen << here(ds);
                ds.last();
                seen << here(ds);
                seen << back(ds, 1100).mid(1099);
                return seen;
            } },
        { "the rows in order reach the pages read far ahead", false,
            [&](DataSet &ds) {
                ds.setRecNo(12000);
                ds.first();
                QStringList seen;
                for (int i = 0; !ds.eof(); ds.next(), ++i)
                    if (i % 997 == 0 || (i > 11990 && i < 12010))
                        seen << here(ds);
                return seen;
            } },
    };
    for (const char *sql : { "SELECT * FROM GECIS", "SELECT * FROM GECIS ORDER BY TARIH DESC",
             "SELECT * FROM GECIS WHERE KNO < 600 ORDER BY MISAFIR, KNO DESC" }) {
        for (const Walk &w : walks) {
            SCOPED_TRACE(std::string(sql) + ": " + w.name);
            conn.beginTrans();
            auto lazy = openSet(FirstFetch, QString::fromLatin1(sql));
            const QStringList lazySeen = w.run(*lazy);
            if (w.far) {
                EXPECT_LT(lazy->fetchedCount(), Rows / 2) << "the rows before were read";
            }
            lazy.reset();
            conn.rollbackTrans();
            conn.beginTrans();
            auto whole = openSet(0, QString::fromLatin1(sql));
            const QStringList wholeSeen = w.run(*whole);
            whole.reset();
            conn.rollbackTrans();
            ASSERT_FALSE(wholeSeen.isEmpty());
            EXPECT_EQ(lazySeen.size(), wholeSeen.size());
            for (int i = 0; i < qMin(lazySeen.size(), wholeSeen.size()); ++i)
                if (lazySeen.at(i) != wholeSeen.at(i)) {
                    ADD_FAILURE() << "at " << i << ": " << qPrintable(lazySeen.at(i)) << " / "
                                  << qPrintable(wholeSeen.at(i));
                    break;
                }
        }
    }
}

TEST_F(DataSetPageTest, TheLastRecordIsReadWithoutTheRowsBeforeIt)
{
    auto ds = openSet(FirstFetch, QStringLiteral("SELECT * FROM GECIS ORDER BY ID"));
    const size_t opened = ds->rowMemory();
    ds->last();
    EXPECT_EQ(ds->recNo(), Rows);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("ID"))->asInteger(), Rows);
    EXPECT_TRUE(ds->eof());
    EXPECT_EQ(ds->fetchedCount(), FirstFetch);
    // The view's positions take four bytes a row; the rows themselves only the pages read.
    EXPECT_LT(ds->rowMemory(), opened + size_t(Rows) * 4 + 400000);
    EXPECT_FALSE(ds->allFetched());

    // Another station stores passes after the count: the last page reads on to them.
    Connection other;
    other.setConnectionString(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(file));
    other.open();
    other.execute(
        QStringLiteral("INSERT INTO GECIS (ID, MISAFIR) VALUES (?, 'Yeni')"), { Rows + 1 });
    ds->first();
    ds->last();
    EXPECT_EQ(ds->fieldByName(QStringLiteral("ID"))->asInteger(), Rows + 1);
    EXPECT_EQ(ds->recordCount(), Rows + 1);
    // And when it deletes the last rows, the end is where the result ends now.
    other.execute(QStringLiteral("DELETE FROM GECIS WHERE ID > ?"), { Rows - 2000 });
    auto again = openSet(FirstFetch, QStringLiteral("SELECT * FROM GECIS ORDER BY ID"));
    ASSERT_EQ(again->recordCount(), Rows - 2000);
    other.execute(QStringLiteral("DELETE FROM GECIS WHERE ID > ?"), { Rows - 5000 });
    again->last();
    EXPECT_EQ(again->fieldByName(QStringLiteral("ID"))->asInteger(), Rows - 5000);
    EXPECT_EQ(again->recNo(), again->recordCount());
}

// A grid's model hands over the whole count at once; rows it shows far down are read by page.
TEST_F(DataSetPageTest, AModelSpansTheCountAndReadsTheRowsItShows)
{
    auto ds = openSet(FirstFetch, QStringLiteral("SELECT ID, MISAFIR FROM GECIS ORDER BY ID"));
    DataSource source;
    source.setDataSet(ds.get());
    DataSetModel model;
    model.setDataSource(&source);
    EXPECT_EQ(model.rowCount(), Rows);
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(model.data(model.index(Rows - 1, 0)).toString(), QString::number(Rows));
    EXPECT_EQ(model.data(model.index(Rows / 2, 0)).toString(), QString::number(Rows / 2 + 1));
    EXPECT_EQ(ds->fetchedCount(), FirstFetch);
    model.setCurrentRow(Rows - 10);
    EXPECT_EQ(ds->recNo(), Rows - 9);
    // Filtered, the rows are read in order again and counted as they match.
    ds->SetFilterText(QStringLiteral("ID < 50"));
    ds->SetFiltered(true);
    EXPECT_EQ(model.rowCount(), 49);
}

} // namespace
