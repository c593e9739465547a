// A result far longer than one fetch: every operation on a dataset that has read only its first
// rows gives what the same operation gives on the fully read result, and the unfinished read
// never gets in the way of the connection's writes.

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/DataSource.h"
#include "platform/db/Error.h"
#include "platform/grid/ReadProgress.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/StoppableWait.h"
#include "support/SqliteFileTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <functional>
#include <memory>

using namespace db;

namespace {

constexpr int Rows = 5000;
constexpr int FirstFetch = 100;

class DataSetFetchTest : public SqliteFileTest<>
{
protected:
    void SetUp() override { makeDatabase(QStringLiteral("fetch")); }

    // A new database of its own, the connection open on it.
    void makeDatabase(const QString &name)
    {
        openFile(name);
        conn.execute(QStringLiteral("CREATE TABLE GECIS (ID INTEGER PRIMARY KEY, KODU "
                                    "VARCHAR(10), ADI NVARCHAR(40), TUTAR MONEY, TARIH DATE)"));
        fillRows(QStringLiteral("INSERT INTO GECIS VALUES (?, ?, ?, ?, ?)"), Rows, [](int i) {
            return QVariantList { i, QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0')),
                i % 7 ? QVariant(QStringLiteral("Misafir %1 Şükrü").arg(i)) : QVariant(), i * 1.25,
                QStringLiteral("2024-%1-01").arg(1 + i % 12, 2, 10, QLatin1Char('0')) };
        });
    }

    // The same SELECT read as it is needed and read whole at open.
    std::unique_ptr<DataSet> openSet(
        int fetchSize, const QString &sql = QStringLiteral("SELECT * FROM GECIS ORDER BY ID"))
    {
        return SqliteFileTest::openSet(fetchSize, sql);
    }

    // What a caller sees of a dataset: its count, where it stands and the current record.
    static QString seen(DataSet &ds)
    {
        QStringList values;
        for (Field *f : ds.fields())
            values << (f->isNull() ? QStringLiteral("<null>") : f->asString());
        return QStringLiteral("%1 of %2, eof %3: %4")
            .arg(ds.recNo())
            .arg(ds.recordCount())
            .arg(ds.eof())
            .arg(values.join(u'|'));
    }

    QString tableText()
    {
        auto all = openSet(0);
        QStringList rows;
        for (all->first(); !all->eof(); all->next())
            rows << seen(*all);
        return rows.join(u'\n');
    }
};

TEST_F(DataSetFetchTest, OpenReadsTheFirstRowsAndTheCountWithoutTheRest)
{
    auto ds = openSet(FirstFetch);
    EXPECT_FALSE(ds->allFetched());
    EXPECT_EQ(ds->fetchedCount(), FirstFetch);
    EXPECT_EQ(ds->recordCount(), Rows);
    EXPECT_EQ(ds->fetchedCount(), FirstFetch) << "the count is counted, not read";
    EXPECT_FALSE(ds->isEmpty());
    // A result that ends within the first fetch is whole at once.
    auto small = openSet(FirstFetch, QStringLiteral("SELECT TOP 100 * FROM GECIS"));
    EXPECT_TRUE(small->allFetched());
    EXPECT_EQ(small->recordCount(), 100);
}

// Each case runs on the dataset that read its first rows and on the one read whole; what the
// caller sees afterwards, and what the table holds, must be the same.
TEST_F(DataSetFetchTest, EachOperationEqualsTheFullyReadResult)
{
    struct Case
    {
        const char *name;
        std::function<QString(DataSet &)> run;
    };
    const Case cases[] = {
        { "count", [](DataSet &ds) { return QString::number(ds.recordCount()); } },
        { "last",
            [](DataSet &ds) {
                ds.last();
                return seen(ds);
            } },
        { "next past the first fetch",
            [](DataSet &ds) {
                ds.setRecNo(FirstFetch);
                ds.next();
                ds.moveBy(250);
                return seen(ds);
            } },
        { "locate of a row not read yet",
            [](DataSet &ds) {
                const bool found = ds.locate(QStringLiteral("KODU"), QStringLiteral("K04321"));
                const bool folded = ds.locate(QStringLiteral("ADI"),
                    QString::fromUtf8("misafir 4500 şükrü"), loCaseInsensitive);
                const bool missing = ds.locate(QStringLiteral("KODU"), QStringLiteral("YOK"));
                return QStringLiteral("%1 %2 %3 ").arg(found).arg(folded).arg(missing) + seen(ds);
            } },
        { "lookup of a row not read yet",
            [](DataSet &ds) {
                return ds.lookup(QStringLiteral("ID"), 4999, QStringLiteral("KODU;TUTAR"))
                           .toStringList()
                           .join(u' ')
                    + seen(ds);
            } },
        { "bookmark taken early, gone back to late",
            [](DataSet &ds) {
                ds.setRecNo(10);
                const Bookmark early = ds.bookmark();
                ds.last();
                const Bookmark late = ds.bookmark();
                ds.gotoBookmark(early);
                return QStringLiteral("%1 ").arg(ds.compareBookmarks(early, late)) + seen(ds);
            } },
        { "bookmark of a late row after a reopen",
            [](DataSet &ds) {
                ds.setRecNo(4000);
                const Bookmark late = ds.bookmark();
                ds.close();
                ds.open();
                const bool valid = ds.bookmarkValid(late);
                ds.gotoBookmark(late);
                return QStringLiteral("%1 ").arg(valid) + seen(ds);
            } },
        { "edit and post of a late row",
            [](DataSet &ds) {
                ds.setRecNo(4500);
                ds.edit();
                ds.fieldByName(QStringLiteral("ADI"))->setAsString(QStringLiteral("Geç"));
                ds.post();
                const QString here = seen(ds);
                ds.last();
                return here + u'\n' + seen(ds);
            } },
        { "refresh of a late row",
            [](DataSet &ds) {
                ds.setRecNo(3333);
                ds.refresh();
                return seen(ds);
            } },
        { "cached delete before the rest is read",
            [](DataSet &ds) {
                ds.setCachedUpdates(true);
                ds.setRecNo(2);
                ds.deleteRecord();
                const QString after = seen(ds);
                ds.last();
                const QString last = seen(ds);
                ds.updateBatch();
                return after + u'\n' + last + u'\n' + QString::number(ds.recordCount());
            } },
        { "cached edits, then cancelled",
            [](DataSet &ds) {
                ds.setCachedUpdates(true);
                ds.setRecNo(50);
                ds.edit();
                ds.fieldByName(QStringLiteral("TUTAR"))->setAsFloat(1);
                ds.post();
                ds.setRecNo(3000);
                ds.deleteRecord();
                const QString pending = QString::number(ds.pendingCount());
                ds.cancelBatch();
                return pending + u' ' + seen(ds);
            } },
        { "filter, then count",
            [](DataSet &ds) {
                ds.SetFilterText(QStringLiteral("KODU LIKE 'K049*'"));
                ds.SetFiltered(true);
                const QString first = seen(ds);
                ds.last();
                return first + u'\n' + seen(ds);
            } },
        { "insert",
            [](DataSet &ds) {
                ds.setRecNo(20);
                ds.insert();
                ds.fieldByName(QStringLiteral("KODU"))->setAsString(QStringLiteral("YENI"));
                ds.post();
                const QString here = seen(ds);
                ds.last();
                return here + u'\n' + seen(ds);
            } },
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeDatabase(QStringLiteral("lazy%1").arg(++n));
        auto lazy = openSet(FirstFetch);
        ASSERT_FALSE(lazy->allFetched());
        const QString lazyResult = c.run(*lazy);
        const QString lazyTable = tableText();
        lazy.reset();

        makeDatabase(QStringLiteral("whole%1").arg(n));
        auto whole = openSet(0);
        ASSERT_TRUE(whole->allFetched());
        EXPECT_EQ(lazyResult, c.run(*whole));
        EXPECT_EQ(lazyTable, tableText());
    }
}

TEST_F(DataSetFetchTest, SavedFileHoldsEveryRow)
{
    auto lazy = openSet(FirstFetch);
    lazy->saveToFile(folder.filePath(QStringLiteral("lazy.xml")));
    auto whole = openSet(0);
    whole->saveToFile(folder.filePath(QStringLiteral("whole.xml")));
    EXPECT_EQ(
        folder.readFile(QStringLiteral("lazy.xml")), folder.readFile(QStringLiteral("whole.xml")));
}

TEST_F(DataSetFetchTest, AFailingLateRowReportsItsErrorAndKeepsTheRowsRead)
{
    // LEFT refuses a negative length: the rows after ID 3000 cannot be read.
    const QString sql
        = QStringLiteral("SELECT ID, LEFT(KODU, 3000 - ID) AS K FROM GECIS ORDER BY ID");
    auto ds = openSet(FirstFetch, sql);
    ds->setRecNo(50);
    EXPECT_THROW(ds->last(), Error);
    EXPECT_TRUE(ds->allFetched());
    EXPECT_EQ(ds->recordCount(), 3000);
    EXPECT_EQ(ds->recNo(), 50) << "the move that failed did not happen";
    ds->last();
    EXPECT_EQ(ds->fieldByName(QStringLiteral("ID"))->asInteger(), 3000);

    // Under a grid nobody can be told at once: the model reports the failure, the grid shows
    // its message afterwards, the rows stay.
    auto shown = openSet(FirstFetch, sql);
    DataSource source;
    source.setDataSet(shown.get());
    DataSetModel model;
    QStringList failures;
    QObject::connect(&model, &DataSetModel::readFailed,
        [&failures](const QString &message) { failures << message; });
    new grid::ReadProgress(&model);
    model.setFetchBatchSize(Rows);
    model.setDataSource(&source);
    EXPECT_EQ(model.data(model.index(2999, 0)).toString(), QStringLiteral("3000"));
    EXPECT_EQ(model.data(model.index(3500, 0)).toString(), QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(failures.size(), 1);
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(messages->texts().first().contains(QStringLiteral("LEFT")))
        << messages->texts().first().toStdString();
    EXPECT_EQ(shown->recordCount(), 3000);
    EXPECT_EQ(model.data(model.index(10, 0)).toString(), QStringLiteral("11"));
}

// A result whose texts and blobs pass the bound is refused in words before the value that
// passes it is made: zeroblob(600000000) took the process past gigabytes.
TEST_F(DataSetFetchTest, AResultIsBoundedBySizeAsWellAsRows)
{
    for (const char *sql : { "SELECT zeroblob(600000000) AS B",
             "SELECT ID, zeroblob(600000000) AS B FROM GECIS ORDER BY ID" }) {
        SCOPED_TRACE(sql);
        try {
            openSet(FirstFetch, QString::fromLatin1(sql));
            ADD_FAILURE() << "opened";
        } catch (const Error &e) {
            EXPECT_EQ(e.nativeCode(), QStringLiteral("TOOBIG"));
            EXPECT_TRUE(e.serverMessage().contains(QStringLiteral("512 MB"))) << e.what();
        }
    }
    // Big values within the bound read as they are.
    auto ds = openSet(FirstFetch, QStringLiteral("SELECT zeroblob(1000000) AS B"));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("B"))->value().toByteArray().size(), 1000000);
}

TEST_F(DataSetFetchTest, AStoppedReadEndsItsOperationAndGoesOnLater)
{
    auto ds = openSet(FirstFetch);
    int reports = 0;
    ds->setFetchMonitor([&reports](qint64 read, qint64) {
        ++reports;
        if (read > 1000)
            throw ui::SilentAbort();
    });
    ds->setRecNo(5);
    EXPECT_THROW(ds->locate(QStringLiteral("KODU"), QStringLiteral("K04999")), ui::SilentAbort);
    EXPECT_GT(reports, 0);
    EXPECT_EQ(ds->recNo(), 5);
    EXPECT_FALSE(ds->allFetched());
    EXPECT_GT(ds->fetchedCount(), 1000);
    EXPECT_EQ(ds->recordCount(), Rows);
    ds->setFetchMonitor({});
    EXPECT_TRUE(ds->locate(QStringLiteral("KODU"), QStringLiteral("K04999")));
    EXPECT_EQ(ds->recNo(), Rows - 1);
    ds->last();
    EXPECT_EQ(ds->recNo(), Rows);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("KODU"))->asString(), QStringLiteral("K05000"));
}

// A long read under a grid shows its progress once it has taken a moment; "Durdur" stops it,
// the operation that waited ends silently, and the next one reads on.
TEST_F(DataSetFetchTest, TheGridShowsALongReadAndDurdurStopsIt)
{
    constexpr int Long = 5 * 4096;
    conn.execute(QStringLiteral("CREATE TABLE UZUN (ID INTEGER PRIMARY KEY)"));
    conn.beginTrans();
    for (int i = 1; i <= Long; ++i)
        conn.execute(QStringLiteral("INSERT INTO UZUN VALUES (?)"), { i });
    conn.commitTrans();
    auto ds = openSet(FirstFetch, QStringLiteral("SELECT ID FROM UZUN ORDER BY ID"));
    DataSource source;
    source.setDataSet(ds.get());
    DataSetModel model;
    new grid::ReadProgress(&model);
    model.setDataSource(&source);
    const auto progress = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("FStoppableWait") && w->isVisible())
                return w;
        return static_cast<QWidget *>(nullptr);
    };
    int reports = 0;
    QString label;
    const auto user = QObject::connect(&model, &DataSetModel::readProgress, [&] {
        // The read takes its moment; then the user presses "Durdur" on what shows.
        if (++reports == 1)
            QThread::msleep(ui::StoppableWait::showAfterMs() + 50);
        else if (QWidget *p = progress(); p && label.isEmpty()) {
            label = p->findChild<QLabel *>(QStringLiteral("lblMessage"))->text();
            auto *stop = p->findChild<QPushButton *>(QStringLiteral("btnDurdur"));
            EXPECT_EQ(stop->text(), QStringLiteral("Durdur"));
            stop->click();
        }
    });
    EXPECT_THROW(ds->locate(QStringLiteral("ID"), Long), ui::SilentAbort);
    EXPECT_TRUE(label.startsWith(QStringLiteral("Kayıtlar okunuyor: "))) << qPrintable(label);
    EXPECT_EQ(progress(), nullptr);
    EXPECT_FALSE(ds->allFetched());
    EXPECT_EQ(ds->recNo(), 1) << "the stopped move did not happen";
    EXPECT_EQ(messages->texts().size(), 0);

    QObject::disconnect(user);
    EXPECT_TRUE(ds->locate(QStringLiteral("ID"), Long));
    EXPECT_EQ(ds->recNo(), Long);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("ID"))->asInteger(), Long);
}

// While its rows are read (a progress window lets events run), nothing may close or reopen the
// set under the read: that is refused with a message, and the read ends whole.
TEST_F(DataSetFetchTest, ClosingOrReopeningDuringTheReadIsRefused)
{
    auto ds = openSet(FirstFetch);
    QStringList refused;
    ds->setFetchMonitor([&](qint64, qint64) {
        for (const auto &step : { std::function<void()>([&] { ds->close(); }),
                 std::function<void()>([&] { ds->open(); }) }) {
            try {
                step();
            } catch (const Error &e) {
                refused << e.text();
            }
        }
    });
    ASSERT_TRUE(ds->locate(QStringLiteral("KODU"), QStringLiteral("K05000")));
    ASSERT_FALSE(refused.isEmpty());
    EXPECT_TRUE(refused.first().contains(QStringLiteral("okunurken"))) << qPrintable(refused.first());
    EXPECT_TRUE(ds->active());
    EXPECT_EQ(ds->recNo(), Rows);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("KODU"))->asString(), QStringLiteral("K05000"));
}

TEST_F(DataSetFetchTest, WritesOfTheConnectionSucceedBesideUnfinishedReads)
{
    // Another station commits while the list has read only its first rows; a read still open
    // would hold the older snapshot, and this station's write would then fail as locked. No read
    // is held: the writes go through, the lists are not read to their end for them, and read on
    // over the database as it is then.
    auto list = openSet(FirstFetch);
    auto other = std::make_unique<DataSet>();
    other->setConnection(&conn);
    other->setFetchSize(FirstFetch);
    other->setCommandText(QStringLiteral("SELECT * FROM GECIS WHERE ID > 10"));
    other->open();
    Connection station2;
    station2.setConnectionString(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(file));
    station2.open();
    struct Write
    {
        const char *name;
        std::function<void()> run;
    } writes[] = {
        { "execute",
            [&] { conn.execute(QStringLiteral("UPDATE GECIS SET TUTAR = 0 WHERE ID = 1")); } },
        { "transaction",
            [&] {
                conn.beginTrans();
                conn.execute(QStringLiteral("DELETE FROM GECIS WHERE ID = 2"));
                conn.commitTrans();
            } },
        { "post of the list",
            [&] {
                ASSERT_TRUE(list->locate(QStringLiteral("ID"), 3));
                list->edit();
                list->fieldByName(QStringLiteral("ADI"))->setAsString(QStringLiteral("Üç"));
                list->post();
            } },
    };
    for (const Write &w : writes) {
        SCOPED_TRACE(w.name);
        ASSERT_FALSE(list->allFetched());
        ASSERT_FALSE(other->allFetched());
        station2.execute(QStringLiteral("INSERT INTO GECIS (KODU) VALUES ('DIGER')"));
        EXPECT_NO_THROW(w.run());
        EXPECT_FALSE(list->allFetched());
        EXPECT_FALSE(other->allFetched());
        const int listRows = conn.scalar(QStringLiteral("SELECT COUNT(*) FROM GECIS")).toInt();
        const int otherRows
            = conn.scalar(QStringLiteral("SELECT COUNT(*) FROM GECIS WHERE ID > 10")).toInt();
        list->fetchAll();
        other->fetchAll();
        EXPECT_EQ(list->recordCount(), listRows);
        EXPECT_EQ(other->recordCount(), otherRows);
        ASSERT_TRUE(other->locate(QStringLiteral("KODU"), QStringLiteral("DIGER")));
        list->close();
        list->open();
        other->close();
        other->open();
    }
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT ADI FROM GECIS WHERE ID = 3")).toString(),
        QString::fromUtf8("Üç"));
}

TEST_F(DataSetFetchTest, AReadThatWaitsIsNotResetByAnotherRunOfItsText)
{
    const QString sql = QStringLiteral("SELECT * FROM GECIS ORDER BY ID");
    auto first = openSet(FirstFetch, sql);
    first->setRecNo(FirstFetch);
    // The same text again, read whole and read in part, while the first still waits.
    auto whole = openSet(0, sql);
    auto second = openSet(FirstFetch, sql);
    whole.reset();
    second->last();
    first->next();
    EXPECT_EQ(first->fieldByName(QStringLiteral("ID"))->asInteger(), FirstFetch + 1);
    first->last();
    EXPECT_EQ(seen(*first), seen(*second));
    // Closing lets the connection close cleanly with every statement given back; the set keeps
    // the rows it read, and reading on says the connection is closed.
    auto third = openSet(FirstFetch, sql);
    conn.close();
    EXPECT_FALSE(conn.isOpen());
    EXPECT_THROW(third->fetchAll(), Error);
    EXPECT_EQ(third->recordCount(), FirstFetch);
    EXPECT_EQ(third->fieldByName(QStringLiteral("ID"))->asInteger(), 1);
}

} // namespace
