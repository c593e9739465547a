#include "support/TempProgramFolder.h"

#include "platform/db/Connection.h"
#include "platform/db/SqlTokens.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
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

// Outside the derived table the order can only name the table's columns: an expression by its
// alias or place, a column the list renames by its new name, one the list lacks brought along
// under its own name, and each column once.
TEST(SqlTokens, MovedOrderNamesWhatTheDerivedTableHas)
{
    const struct
    {
        const char *sql;
        const char *orderBy;
        const char *orderedBody; // nullptr: the body as it is
        const char *columns;
    } cases[] = {
        { "SELECT ODA, COUNT(*) AS N FROM K GROUP BY ODA ORDER BY COUNT(*) DESC, ODA",
            "[N] DESC, ODA", nullptr, "*" },
        { "SELECT ODA, COUNT(*) FROM K GROUP BY ODA ORDER BY count( * ) DESC", "2 DESC", nullptr,
            "*" },
        { "SELECT K.ADI AS AD, K.ID FROM K ORDER BY K.ADI", "[AD]", nullptr, "*" },
        { "SELECT ID, ADI FROM K ORDER BY ID, K.ID DESC, [ADI]", "ID, [ADI]", nullptr, "*" },
        { "SELECT ADI FROM KONUK K ORDER BY K.SOYADI DESC", "[SOYADI] DESC",
            "SELECT ADI, K.SOYADI AS [SOYADI] FROM KONUK K", "[ADI]" },
        { "SELECT ODA, SUM(TUTAR) TOPLAM FROM K GROUP BY ODA ORDER BY MAX(TARIH)", "[SIRA_1]",
            "SELECT ODA, SUM(TUTAR) TOPLAM, MAX(TARIH) AS [SIRA_1] FROM K GROUP BY ODA",
            "[ODA], [TOPLAM]" },
        { "SELECT TOP 3 ADI FROM K ORDER BY SOYADI", "[SOYADI]",
            "SELECT TOP 3 ADI, SOYADI AS [SOYADI] FROM K ORDER BY SOYADI", "[ADI]" },
        // What the outer query cannot be sure of stays as it was written.
        { "SELECT * FROM K ORDER BY K.SOYADI", "SOYADI", nullptr, "*" },
        { "SELECT DISTINCT ADI FROM K ORDER BY SOYADI", "SOYADI", nullptr, "*" },
        { "SELECT ADI, ADI FROM K ORDER BY SOYADI", "SOYADI", nullptr, "*" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        const db::OrderSplit split = db::splitTrailingOrderBy(QString::fromUtf8(c.sql));
        EXPECT_EQ(split.orderBy, QString::fromUtf8(c.orderBy));
        EXPECT_EQ(split.orderedBody, c.orderedBody ? QString::fromUtf8(c.orderedBody) : split.body);
        EXPECT_EQ(split.columns, QString::fromUtf8(c.columns));
    }
}

TEST(SqlTokens, SelectListsAndOrderListsAreReadByTheirNames)
{
    const struct
    {
        const char *sql;
        const char *repeated; // joined by ','
        bool distinct;
    } lists[] = {
        { "SELECT K.ID, R.ID, R.ADI FROM K JOIN R ON R.KNO = K.ID", "ID", false },
        { "SELECT DISTINCT TOP (5) [ID], x.id AS [Id], 2 AS N, NO = 3, 'a' N FROM T", "ID,N",
            true },
        { "SELECT K.ID, R.ID AS RID, COUNT(*), dbo.F(A) FROM K, (SELECT ID, ID FROM R) R", "",
            false },
        { "WITH C AS (SELECT A, A FROM T) SELECT A, B FROM C", "", false },
        { "SELECT *, K.* FROM K", "", false },
    };
    for (const auto &c : lists) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(db::repeatedColumnNames(QString::fromUtf8(c.sql)).join(u','),
            QString::fromUtf8(c.repeated));
        EXPECT_EQ(db::selectsDistinct(QString::fromUtf8(c.sql)), c.distinct);
    }
    EXPECT_EQ(
        db::repeatedResultNames({ "ID", "ADI", "ID:1", "id", "TUTAR:2" }), QStringList({ "ID" }));
    EXPECT_EQ(db::joinOrderLists({ "[SEHIR] DESC", "SEHIR, T.ID DESC, COUNT(*)", "[ID]", "" }),
        "[SEHIR] DESC, T.ID DESC, COUNT(*)");
    EXPECT_EQ(db::repeatedOrderColumns("ID, [ADI] DESC, K.ID, adi"), QStringList({ "ID", "ADI" }));

    // DISTINCT keeps the order items the rows show, by name, by the expression or by place.
    const struct
    {
        const char *columns;
        const char *order;
        const char *kept;
    } distinct[] = {
        { "ADI, SOYADI", "SOYADI DESC, ADI", "SOYADI DESC, ADI" },
        { "K.ADI, UPPER(SOYADI) AS S", "KNO, [ADI], S DESC, 2", "[ADI], S DESC, 2" },
        { "ADI, UPPER(SOYADI)", "upper( SOYADI ), TARIH DESC", "upper( SOYADI )" },
        { "ADI", "TARIH", "" },
        { "*", "TARIH", "TARIH" },
    };
    for (const auto &c : distinct) {
        SCOPED_TRACE(c.columns);
        EXPECT_EQ(db::orderWithinDistinct(QString::fromUtf8(c.columns), QString::fromUtf8(c.order)),
            QString::fromUtf8(c.kept));
    }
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

    // An order on a column the report does not show, and one on a count: each row once, one
    // column, in the report's order.
    conn.execute(QStringLiteral("CREATE TABLE G (ADI VARCHAR(9), SOYADI VARCHAR(9))"));
    conn.execute(QStringLiteral("INSERT INTO G VALUES ('Ali','Can'),('Can','Ak'),('Ece','Bal')"));
    QSqlQuery hidden = conn.run(
        db::selectFromDerivedTable(QStringLiteral("SELECT G.ADI FROM G ORDER BY G.SOYADI DESC"),
            QStringLiteral("D"), QStringLiteral("D.ADI <> 'x'")));
    QStringList names;
    while (hidden.next())
        names << hidden.value(0).toString() + QString::number(hidden.record().count());
    EXPECT_EQ(names, QStringList({ "Ali1", "Ece1", "Can1" }));
    QSqlQuery counted = conn.run(db::selectFromDerivedTable(
        QStringLiteral("SELECT KNO, COUNT(*) AS N FROM K GROUP BY KNO ORDER BY COUNT(*) DESC"),
        QStringLiteral("D"), QString()));
    QStringList groups;
    while (counted.next())
        groups << counted.value(0).toString() + u':' + counted.value(1).toString();
    EXPECT_EQ(groups, QStringList({ "1:3", "2:1" }));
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
