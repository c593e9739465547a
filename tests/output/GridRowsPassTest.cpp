// A list export walks the rows the grid shows; past the rows its dataset holds it reads the rest
// by a pass that keeps none of them. What it writes is what the same export writes once the
// list has read every row.

#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "output/GridRows.h"
#include "output/StdDevOutput.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/grid/GridView.h"
#include "platform/grid/SortOrder.h"
#include "support/HotelFixture.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr int Rows = 9000; // past the first rows, more than two reads of a pass
constexpr int FirstFetch = 5;

class GridRowsPass : public HotelFixture
{
protected:
    void SetUp() override
    {
        HotelFixture::SetUp();
        sdm().DB->execute("CREATE TABLE LISTE (ID INTEGER PRIMARY KEY, ADI NVARCHAR(30), "
                          "SEHIR NVARCHAR(20), TUTAR MONEY, TARIH DATETIME)");
        sdm().DB->execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE "
                           "i<%1) INSERT INTO LISTE SELECT i, 'Misafir ' || ((i*37) % 500), "
                           "CASE i % 4 WHEN 0 THEN 'İZMİR' WHEN 1 THEN 'ANKARA' WHEN 2 THEN "
                           "'Şanlıurfa' END, (i % 90) * 1.25, "
                           "printf('2024-05-%02d 10:%02d:00', 1 + i % 28, i % 60) FROM n")
                .arg(Rows));
        ds.setConnection(sdm().DB);
        ds.setFetchSize(FirstFetch);
        source.setDataSet(&ds);
        grid.setDataSource(&source);
    }

    QString exported(const QString &name)
    {
        const QString path = QDir(folder().path()).filePath(name);
        output::GridRows rows(grid);
        EXPECT_TRUE(output::WriteGridText(rows, path));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }

    db::DataSet ds;
    db::DataSource source;
    grid::GridView grid;
};

} // namespace

TEST_F(GridRowsPass, AnExportOfAListJustOpenedWritesWhatTheWholeListShows)
{
    struct Case
    {
        const char *name;
        const char *sql;
        std::function<void()> arrange;
        bool passes; // the export reads past the held rows without keeping them
    } cases[] = {
        { "sorted", "SELECT * FROM LISTE ORDER BY ADI DESC, ID", {}, true },
        { "filtered and sorted by its SELECT",
            "SELECT * FROM LISTE WHERE SEHIR <> 'ANKARA' OR SEHIR IS NULL ORDER BY TUTAR, ID", {},
            true },
        { "filtered by the dataset", "SELECT * FROM LISTE",
            [this] {
                ds.SetFilterText(QStringLiteral("SEHIR = 'izmir'"));
                ds.SetFiltered(true);
            },
            false },
        { "grouped and sorted in the grid", "SELECT * FROM LISTE ORDER BY ID",
            [this] {
                grid::SortedColumn sorted;
                sorted.fieldName = QStringLiteral("SEHIR");
                sorted.descending = true;
                grid.setSortedColumns({ sorted });
                grid.setGroupedFields({ QStringLiteral("SEHIR") });
            },
            false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ds.close();
        ds.SetFiltered(false);
        grid.setGroupedFields({});
        grid.setSortedColumns({});
        ds.setCommandText(QString::fromLatin1(c.sql));
        ds.open();
        if (c.arrange)
            c.arrange();
        const int held = ds.fetchedCount();
        const QString streamed = exported(QStringLiteral("pass.txt"));
        if (c.passes) {
            EXPECT_EQ(ds.fetchedCount(), held) << "the dataset kept no row of the export";
        }
        ds.fetchAll();
        const QString whole = exported(QStringLiteral("whole.txt"));
        EXPECT_GT(whole.count(u'\n'), 1000);
        EXPECT_EQ(streamed, whole);
    }
}

// The grid goes on as before: its rows, its count, and reading on past the first rows.
TEST_F(GridRowsPass, TheListIsAsItWasAfterTheExport)
{
    ds.setCommandText(QStringLiteral("SELECT * FROM LISTE ORDER BY ID"));
    ds.open();
    const int count = ds.recordCount();
    exported(QStringLiteral("pass.txt"));
    EXPECT_EQ(ds.recordCount(), count);
    EXPECT_EQ(ds.recNo(), 1);
    ds.setRecNo(FirstFetch + 10);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ID"))->asInteger(), FirstFetch + 10);
    ds.last();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ID"))->asInteger(), Rows);

    // A walk that seeks (the pages of a preview) reads through the dataset, as it did.
    output::GridRows pages(grid);
    pages.seek(Rows - 2);
    ASSERT_TRUE(pages.next());
    EXPECT_EQ(pages.value(0).toInt(), Rows - 1);
    ASSERT_TRUE(pages.next());
    EXPECT_FALSE(pages.next());
}
