// A pass over the rows a set has not read gives them as reading on would, keeps none of them,
// reads one snapshot from its first row to its last, and lets that snapshot go when it ends.

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "support/SqliteFileTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <functional>
#include <memory>

using namespace db;

namespace {

constexpr int Rows = 9000; // more than two reads of a pass
constexpr int FirstFetch = 100;

class DataSetPassTest : public SqliteFileTest<>
{
protected:
    void SetUp() override
    {
        openFile(QStringLiteral("pass"));
        conn.execute(QStringLiteral("CREATE TABLE GECIS (ID INTEGER PRIMARY KEY, KNO INT, "
                                    "MISAFIR NVARCHAR(40), TARIH DATE, NOTU NVARCHAR(20))"));
        fillRows(QStringLiteral("INSERT INTO GECIS VALUES (?, ?, ?, ?, ?)"), Rows, [](int i) {
            return QVariantList { i, i % 700, QStringLiteral("Misafir %1").arg(i % 1000),
                QStringLiteral("2024-%1-01").arg(1 + i % 12, 2, 10, QLatin1Char('0')),
                i % 7 ? QVariant(QStringLiteral("not %1").arg(i)) : QVariant() };
        });
    }

    // Every field of a row as text, nulls marked.
    static QString rowText(DataSet &ds, const std::function<QVariant(int)> &value)
    {
        QStringList cells;
        for (int i = 0; i < ds.fieldCount(); ++i) {
            const QVariant v = value(i);
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        return cells.join(u'|');
    }

    static QStringList passed(DataSet &ds, DataSet::Pass &pass)
    {
        QStringList rows;
        while (pass.next())
            rows << rowText(ds, [&](int i) { return pass.value(i); });
        return rows;
    }

    static QStringList held(DataSet &ds, int from)
    {
        QStringList rows;
        for (int r = from; ds.hasRow(r); ++r)
            rows << rowText(ds, [&](int i) { return ds.rowValue(r, i); });
        return rows;
    }
};

TEST_F(DataSetPassTest, GivesTheRestAsReadingOnWouldAndKeepsNone)
{
    struct Case
    {
        const char *name;
        const char *sql;
    } cases[] = {
        { "in the table's order", "SELECT * FROM GECIS" },
        { "sorted by a column without an index", "SELECT * FROM GECIS ORDER BY MISAFIR DESC, ID" },
        { "filtered by a parameter", "SELECT * FROM GECIS WHERE KNO < :KNO ORDER BY TARIH, ID" },
        { "with a limit of its own", "SELECT * FROM GECIS ORDER BY ID LIMIT 7000" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto make = [&](int fetchSize) {
            auto ds = std::make_unique<DataSet>();
            ds->setConnection(&conn);
            ds->setFetchSize(fetchSize);
            ds->setCommandText(QString::fromLatin1(c.sql));
            if (ds->parameters().count() > 0)
                ds->paramByName(QStringLiteral("KNO"))->setValue(600);
            // A calculated field comes with each row of the pass too.
            ds->addCalculatedField(QStringLiteral("ETIKET"), ftString, 60);
            ds->OnCalcFields = [](DataSet &set) {
                set.fieldByName(QStringLiteral("ETIKET"))
                    ->setAsString(set.fieldByName(QStringLiteral("MISAFIR"))->asString()
                        + QStringLiteral(" / ")
                        + set.fieldByName(QStringLiteral("KNO"))->asString());
            };
            ds->open();
            return ds;
        };
        auto list = make(FirstFetch);
        auto whole = make(0);
        ASSERT_EQ(list->fetchedCount(), FirstFetch);
        EXPECT_EQ(list->passFrom(FirstFetch - 1), nullptr) << "a row held is read as held";
        EXPECT_EQ(list->passFrom(FirstFetch + 1), nullptr) << "a pass starts where reading on does";
        auto pass = list->passFrom(FirstFetch);
        ASSERT_NE(pass, nullptr);
        const size_t memory = list->rowMemory();
        const QStringList rows = passed(*list, *pass);
        const QStringList expected = held(*whole, FirstFetch);
        ASSERT_GT(expected.size(), 4096) << "more than one read of the pass";
        EXPECT_EQ(rows, expected);
        EXPECT_EQ(list->fetchedCount(), FirstFetch) << "the pass kept none of its rows";
        EXPECT_EQ(list->rowMemory(), memory);
        EXPECT_FALSE(pass->next()) << "an ended pass stays ended";
        // The set reads on afterwards as it would have.
        EXPECT_EQ(held(*list, 0), held(*whole, 0));
    }
}

// Rows shown that are not the result's rows one for one are read through the set.
TEST_F(DataSetPassTest, NoPassWhereTheSetsRowsAreNotTheResults)
{
    const QString sql = QStringLiteral("SELECT * FROM GECIS");
    struct Case
    {
        const char *name;
        std::function<void(DataSet &)> prepare;
    } cases[] = {
        { "a filter on",
            [](DataSet &ds) {
                ds.SetFilterText(QStringLiteral("KNO = 3"));
                ds.SetFiltered(true);
            } },
        { "a cached change",
            [](DataSet &ds) {
                ds.setCachedUpdates(true);
                ds.edit();
                ds.fieldByName(QStringLiteral("NOTU"))->setAsString(QStringLiteral("yeni"));
                ds.post();
            } },
        { "an insert under way",
            [](DataSet &ds) {
                ds.insert();
                ds.fieldByName(QStringLiteral("KNO"))->setAsInteger(1);
            } },
        { "every row read", [](DataSet &ds) { ds.fetchAll(); } },
        { "closed", [](DataSet &ds) { ds.close(); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = openSet(FirstFetch, sql);
        c.prepare(*ds);
        EXPECT_EQ(ds->passFrom(ds->active() ? ds->fetchedCount() : FirstFetch), nullptr);
    }
}

TEST_F(DataSetPassTest, ReadsOneSnapshotAndLetsItGoWhenItEnds)
{
    Connection other; // another station on the same file
    other.setConnectionString(connectionText());
    other.setBusyTimeout(0); // a checkpoint that a reader holds back says so at once
    other.open();
    const auto checkpointed = [&] {
        // busy = 0: no reader holds the log back.
        return other.scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).toInt() == 0;
    };
    auto list = openSet(FirstFetch, QStringLiteral("SELECT * FROM GECIS ORDER BY ID"));
    auto pass = list->passFrom(FirstFetch);
    ASSERT_NE(pass, nullptr);
    ASSERT_TRUE(pass->next());
    EXPECT_EQ(pass->value(0).toInt(), FirstFetch + 1);
    // While the pass goes, another station deletes rows ahead of it and adds one at the end.
    other.execute(QStringLiteral("DELETE FROM GECIS WHERE ID BETWEEN 8000 AND 8009"));
    other.execute(QStringLiteral("INSERT INTO GECIS (ID, KNO) VALUES (?, 1)"), { Rows + 1 });
    EXPECT_FALSE(checkpointed()) << "the pass reads the snapshot it started on";
    int rows = 1, last = 0;
    bool inOrder = true;
    while (pass->next()) {
        const int id = pass->value(0).toInt();
        inOrder = inOrder && id == FirstFetch + 1 + rows;
        last = id;
        ++rows;
    }
    EXPECT_TRUE(inOrder) << "no row skipped or given twice";
    EXPECT_EQ(rows, Rows - FirstFetch);
    EXPECT_EQ(last, Rows);
    EXPECT_TRUE(checkpointed()) << "the snapshot went with the end of the pass";

    // A pass dropped half way lets its snapshot go too; one over a set opened again ends.
    pass = list->passFrom(FirstFetch);
    ASSERT_NE(pass, nullptr);
    ASSERT_TRUE(pass->next());
    pass.reset();
    other.execute(QStringLiteral("DELETE FROM GECIS WHERE ID = ?"), { Rows + 1 });
    EXPECT_TRUE(checkpointed());
    pass = list->passFrom(FirstFetch);
    ASSERT_NE(pass, nullptr);
    ASSERT_TRUE(pass->next());
    list->close();
    list->open();
    EXPECT_FALSE(pass->next());
    EXPECT_TRUE(pass->value(0).isNull());
}

} // namespace
