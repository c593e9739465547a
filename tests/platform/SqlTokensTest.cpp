#include "support/TempProgramFolder.h"

#include "platform/db/Connection.h"
#include "platform/db/SqlTokens.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The server refuses an ORDER BY inside a derived table (and keeps no order of one): the order
// of the inner query belongs to the outer one.
TEST(SqlTokens, TrailingOrderByMovesOutOfTheDerivedTable)
{
    const struct
    {
        const char *sql;
        const char *body;
        const char *orderBy;
        bool choosesRows;
    } cases[] = {
        { "SELECT KNO, ODA FROM KONAK ORDER BY ODA", "SELECT KNO, ODA FROM KONAK", "ODA", false },
        { "SELECT * FROM RES R ORDER BY R.KNO DESC, [R].[ADI]", "SELECT * FROM RES R",
            "KNO DESC, [ADI]", false },
        { "SELECT * FROM T ORDER BY A;", "SELECT * FROM T", "A", false },
        { "SELECT * FROM T WHERE B='x ORDER BY y' -- ORDER BY z\n",
            "SELECT * FROM T WHERE B='x ORDER BY y' -- ORDER BY z\n", "", false },
        { "SELECT * FROM T -- the guests\nORDER BY A -- by name", "SELECT * FROM T -- the guests\n",
            "A -- by name\n", false },
        { "SELECT * FROM T WHERE [ORDER]=1", "SELECT * FROM T WHERE [ORDER]=1", "", false },
        { "SELECT * FROM T WHERE ID IN (SELECT TOP 3 ID FROM U ORDER BY A) ORDER BY B /* ORDER BY "
          "C */",
            "SELECT * FROM T WHERE ID IN (SELECT TOP 3 ID FROM U ORDER BY A)", "B /* ORDER BY C */",
            false },
        { "SELECT ROW_NUMBER() OVER (ORDER BY A) N FROM T",
            "SELECT ROW_NUMBER() OVER (ORDER BY A) N FROM T", "", false },
        { "SELECT A FROM T UNION SELECT A FROM U ORDER BY 1",
            "SELECT A FROM T UNION SELECT A FROM U", "1", false },
        { "SELECT * FROM T ORDER BY dbo.F(T.A), CONVERT(INT, T.B)", "SELECT * FROM T",
            "dbo.F(A), CONVERT(INT, B)", false },
        // The order chooses the rows: it stays, and is repeated outside.
        { "SELECT TOP 5 * FROM T ORDER BY A DESC", "SELECT TOP 5 * FROM T ORDER BY A DESC",
            "A DESC", true },
        { "SELECT * FROM T ORDER BY A OFFSET 10 ROWS FETCH NEXT 5 ROWS ONLY",
            "SELECT * FROM T ORDER BY A OFFSET 10 ROWS FETCH NEXT 5 ROWS ONLY", "A", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        const db::OrderSplit split = db::splitTrailingOrderBy(QString::fromUtf8(c.sql));
        EXPECT_EQ(split.body, QString::fromUtf8(c.body));
        EXPECT_EQ(split.orderBy, QString::fromUtf8(c.orderBy));
        EXPECT_EQ(split.orderChoosesRows, c.choosesRows);
    }
}

TEST(SqlTokens, DerivedTableTextCarriesTheOrderOutside)
{
    EXPECT_EQ(db::selectFromDerivedTable(
                  "SELECT KNO, ODA FROM KONAK K ORDER BY K.ODA", "D", "D.KNO = :MFIELD_1"),
        "SELECT * FROM (SELECT KNO, ODA FROM KONAK K) D WHERE D.KNO = :MFIELD_1 ORDER BY ODA");
    EXPECT_EQ(db::selectFromDerivedTable("SELECT * FROM T", "T", " "),
        "SELECT * FROM (SELECT * FROM T) T");
    // A closing comment would swallow the outer query's text.
    EXPECT_EQ(
        db::selectFromDerivedTable("SELECT A FROM T -- all\nORDER BY A -- by A", "D", "A > 1"),
        "SELECT * FROM (SELECT A FROM T -- all\n) D WHERE A > 1 ORDER BY A -- by A\n");
    EXPECT_EQ(db::selectFromDerivedTable("SELECT TOP 2 A FROM T ORDER BY A DESC", "D", "A > 1"),
        "SELECT * FROM (SELECT TOP 2 A FROM T ORDER BY A DESC) D WHERE A > 1 ORDER BY A DESC");
}

// The moved order still orders the rows on SQLite, where the inner order would have been kept.
TEST(SqlTokens, DerivedTableRowsComeInTheInnerOrder)
{
    QTemporaryDir dir;
    db::Connection conn;
    conn.setCreateIfMissing(true);
    conn.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1")
                                 .arg(QDir(dir.path()).filePath(QStringLiteral("t.sqlite"))));
    conn.open();
    conn.execute(QStringLiteral("CREATE TABLE K (KNO INTEGER, ODA VARCHAR(5))"));
    conn.execute(QStringLiteral("INSERT INTO K VALUES (1,'301'),(2,'102'),(1,'201'),(1,'101')"));
    QSqlQuery q = conn.run(
        db::selectFromDerivedTable(QStringLiteral("SELECT K.KNO, K.ODA FROM K ORDER BY K.ODA DESC"),
            QStringLiteral("D"), QStringLiteral("D.KNO = ?")),
        { 1 });
    QStringList rooms;
    while (q.next())
        rooms << q.value(1).toString();
    EXPECT_EQ(rooms, QStringList({ "301", "201", "101" }));
}

// The server ends the SETs and temporary tables of a prepared statement with its sp_prepexec
// call: these texts must run as they stand.
TEST(SqlTokens, SessionStateAndTemporaryTablesNeedDirectExecution)
{
    const struct
    {
        const char *sql;
        bool direct;
    } cases[] = {
        { "SET DATEFORMAT mdy", true },
        { "set nocount on\nINSERT INTO T VALUES (1)", true },
        { "SET IDENTITY_INSERT KONUK ON", true },
        { "  IF OBJECT_ID('tempdb..#LD') IS NOT NULL  DROP TABLE #LD", true },
        { "SELECT * INTO #LD FROM LANGDICT DELETE FROM LANGDICT", true },
        { "INSERT INTO LANGDICT SELECT * FROM [#LD]", true },
        { "UPDATE KONUK SET ADI = 'x' WHERE ID = 1", false },
        { "DECLARE @N INT SET @N = 1 SELECT @N", false },
        { "SELECT '#LD', 'SET DATEFORMAT dmy' FROM T -- #LD", false },
        { "SELECT * FROM T WHERE D = #12/31/2024#", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(db::needsDirectExecution(QString::fromUtf8(c.sql)), c.direct);
    }
}
