// A list left open at its first rows holds no read of the database between the station's events:
// another station's commits are seen by this station's next query at once, and the write-ahead
// log can be checkpointed however long the list stays open.

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Error.h"
#include "support/SqliteFileTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <memory>
#include <sqlite3.h>

using namespace db;

namespace {

constexpr int Rows = 20000;
constexpr int FirstFetch = 100;

class DataSetSnapshotTest : public SqliteFileTest<>
{
protected:
    void SetUp() override
    {
        openFile(QStringLiteral("otel"));
        conn.execute(
            QStringLiteral("CREATE TABLE KART (KNO INT PRIMARY KEY, MISAFIR NVARCHAR(40))"));
        conn.execute(QStringLiteral("CREATE TABLE GECIS (ID INTEGER PRIMARY KEY, KNO INT, "
                                    "MISAFIR NVARCHAR(40), TARIH DATE, NOTU NVARCHAR(200))"));
        fillRows(QStringLiteral("INSERT INTO GECIS VALUES (?, ?, ?, ?, ?)"), Rows, [](int i) {
            return QVariantList { i, i % 500, QStringLiteral("Misafir %1").arg(i),
                QStringLiteral("2024-%1-01").arg(1 + i % 12, 2, 10, QLatin1Char('0')),
                QString(100, u'x') };
        });
        other.setConnectionString(connectionText());
        other.open();
    }

    std::unique_ptr<DataSet> openList(const QString &sql) { return openSet(FirstFetch, sql); }

    Connection other; // another station on the same file
};

// The list stays open, read in part, in each way a user leaves it; another station checks a
// guest in and stores a pass; this station's card check and day's list see both at once.
TEST_F(DataSetSnapshotTest, AListReadInPartHoldsNoOlderSnapshot)
{
    struct Case
    {
        const char *name;
        const char *sql;
        std::function<void(DataSet &)> leave;
    } cases[] = {
        { "just opened", "SELECT * FROM GECIS", [](DataSet &) {} },
        { "scrolled past its first rows", "SELECT * FROM GECIS",
            [](DataSet &ds) { ds.moveBy(FirstFetch * 3); } },
        { "sorted, counted", "SELECT * FROM GECIS ORDER BY MISAFIR DESC",
            [](DataSet &ds) { ASSERT_GT(ds.recordCount(), FirstFetch); } },
        { "searched", "SELECT * FROM GECIS ORDER BY ID",
            [](DataSet &ds) { ASSERT_TRUE(ds.locate(QStringLiteral("ID"), 150)); } },
    };
    int kno = 9000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto list = openList(QString::fromLatin1(c.sql));
        c.leave(*list);
        ASSERT_FALSE(list->allFetched());
        const int card = ++kno;
        other.execute(QStringLiteral("INSERT INTO KART VALUES (?, 'Yeni Misafir')"), { card });
        other.beginTrans();
        other.execute(
            QStringLiteral(
                "INSERT INTO GECIS (KNO, MISAFIR, TARIH) VALUES (?, 'Yeni', '2024-12-17')"),
            { card });
        other.commitTrans();

        EXPECT_EQ(conn.scalar(QStringLiteral("SELECT MISAFIR FROM KART WHERE KNO = ?"), { card })
                      .toString(),
            QStringLiteral("Yeni Misafir"))
            << "the card check sees the new guest";
        DataSet day;
        day.setConnection(&conn);
        day.setCommandText(QStringLiteral("SELECT * FROM GECIS WHERE TARIH = '2024-12-17'"));
        day.open();
        EXPECT_TRUE(day.locate(QStringLiteral("KNO"), card)) << "the day's list has the pass";
        EXPECT_FALSE(list->allFetched()) << "the list was not read to its end for it";
        // The list reads on and finds the end of what the database holds now.
        list->last();
        EXPECT_EQ(
            list->recordCount(), conn.scalar(QStringLiteral("SELECT count(*) FROM GECIS")).toInt());
    }
}

// Rows the list reads after a write of its own are the database's rows as they are then: a row
// it deleted does not push a row not yet read out of the list.
TEST_F(DataSetSnapshotTest, ADeleteOfTheListMissesNoRowReadLater)
{
    auto list = openList(QStringLiteral("SELECT * FROM GECIS ORDER BY ID"));
    ASSERT_TRUE(list->locate(QStringLiteral("ID"), 10));
    list->deleteRecord();
    ASSERT_FALSE(list->allFetched());
    QList<int> ids;
    for (list->first(); !list->eof(); list->next())
        ids << list->fieldByName(QStringLiteral("ID"))->asInteger();
    ASSERT_EQ(ids.size(), Rows - 1);
    for (int i = 0; i < ids.size(); ++i)
        ASSERT_EQ(ids.at(i), i < 9 ? i + 1 : i + 2) << "at " << i;
}

// Another station's passes, each its own commit, while the list stays open at its first rows:
// the log is checkpointed as it fills and stays near SQLite's auto-checkpoint size (1,000
// pages), where a held snapshot would let it grow with every commit.
TEST_F(DataSetSnapshotTest, TheLogStaysBoundedWhileAListStaysOpen)
{
    auto list = openList(QStringLiteral("SELECT * FROM GECIS ORDER BY MISAFIR"));
    list->moveBy(FirstFetch + 10);
    ASSERT_FALSE(list->allFetched());
    sqlite3 *w = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(file.toUtf8().constData(), &w, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(w, 5000);
    sqlite3_exec(w, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(w,
                  "INSERT INTO GECIS (KNO, MISAFIR, TARIH, NOTU) VALUES (?, 'Yeni', "
                  "'2024-12-17', printf('%.3000c', 'n'))",
                  -1, &insert, nullptr),
        SQLITE_OK);
    constexpr int Passes = 3000;
    const qint64 pageSize = conn.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    qint64 largest = 0;
    for (int i = 0; i < Passes; ++i) {
        sqlite3_bind_int(insert, 1, i);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(w);
        sqlite3_reset(insert);
        // This station keeps working between the other's passes.
        if (i % 50 == 0) {
            list->next();
            conn.scalar(QStringLiteral("SELECT count(*) FROM KART"));
        }
        largest = qMax(largest, QFileInfo(file + QStringLiteral("-wal")).size());
    }
    sqlite3_finalize(insert);
    sqlite3_close(w);
    // Each pass writes at least one page; without a checkpoint the log would hold them all.
    EXPECT_LT(largest, 1500 * pageSize) << "log of " << largest << " bytes";
    EXPECT_TRUE(list->active());
    EXPECT_FALSE(list->allFetched());
}

} // namespace
