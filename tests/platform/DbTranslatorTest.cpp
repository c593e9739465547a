/*
 * Tests SqliteTranslator, which rewrites T-SQL text into SQLite text or throws db::Error when it
 * cannot. The first test runs a table of input and expected pairs through translate(): literals,
 * table hints, TOP, bracketed and database-qualified names, functions, casts and Jet date
 * literals. The second feeds statements that must be refused and checks what the error carries.
 * The third calls translateStatement() with the connection's own database name and checks both the
 * rewritten text and the list of other databases it names.
 */
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/SqliteTranslator.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using db::SqliteTranslator;

namespace {

// Blanks left where a hint or TOP was taken out do not matter to SQLite.
QString squeezed(QString s)
{
    // The pattern is static, so it is compiled once for all calls. \s matches newlines too, so
    // "SELECT X -- TOP 5 ISNULL(\nFROM T" compares as one line.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // replace() edits the by-value copy. trimmed() drops the blank left at the end, so "SELECT *
    // FROM RES (NOLOCK)" compares equal to "SELECT * FROM RES".
    return s.replace(blanks, QStringLiteral(" ")).trimmed();
}

// Both texts are UTF-8 literals, since some hold Turkish letters. They are read with
// QString::fromUtf8.
struct Case
{
    const char *tsql;
    const char *sqlite;
};

} // namespace

TEST(DbTranslator, MapsTsqlToSqlite)
{
    // Each expected text is compared after squeezed(). Only the order and content of tokens count,
    // not the spacing.
    const Case cases[] = {
        // literals
        { "SELECT * FROM CONFIG WHERE KEYNAME=N'Şube'",
            "SELECT * FROM CONFIG WHERE KEYNAME='Şube'" },
        { "SELECT 'it''s TOP 5 WITH(NOLOCK) ISNULL(' FROM T",
            "SELECT 'it''s TOP 5 WITH(NOLOCK) ISNULL(' FROM T" },
        { "SELECT N'a''b', n'c'", "SELECT 'a''b', 'c'" },
        { "SELECT X -- TOP 5 ISNULL(\nFROM T", "SELECT X -- TOP 5 ISNULL( FROM T" },
        { "SELECT LEFT(A, 2), RIGHT(B, 1) FROM T LEFT JOIN U ON 1=1",
            "SELECT STRLEFT(A, 2), STRRIGHT(B, 1) FROM T LEFT JOIN U ON 1=1" },
        // hints
        { "SELECT * FROM RES WITH(NOLOCK) WHERE DURUM='I'", "SELECT * FROM RES WHERE DURUM='I'" },
        { "SELECT * FROM RES R WITH (NOLOCK, INDEX(IX_RES)) JOIN REZKISI K WITH(ROWLOCK) ON 1=1",
            "SELECT * FROM RES R JOIN REZKISI K ON 1=1" },
        { "SELECT * FROM RES (NOLOCK)", "SELECT * FROM RES" },
        { "WITH C AS (SELECT 1 AS A) SELECT A FROM C",
            "WITH C AS (SELECT 1 AS A) SELECT A FROM C" },
        // TOP
        { "SELECT TOP 5 * FROM LOG ORDER BY LOGID DESC",
            "SELECT * FROM LOG ORDER BY LOGID DESC LIMIT 5" },
        { "SELECT DISTINCT TOP (10) ODANO FROM RES", "SELECT DISTINCT ODANO FROM RES LIMIT (10)" },
        { "SELECT A, (SELECT TOP 1 B FROM U WHERE U.K=T.K ORDER BY B) FROM T WHERE A IN (1,2)",
            "SELECT A, (SELECT B FROM U WHERE U.K=T.K ORDER BY B LIMIT 1) FROM T WHERE A IN "
            "(1,2)" },
        { "SELECT TOP 1 A FROM T; SELECT TOP 2 B FROM U",
            "SELECT A FROM T LIMIT 1; SELECT B FROM U LIMIT 2" },
        { "SELECT TOP 100 PERCENT A FROM T ORDER BY A", "SELECT A FROM T ORDER BY A" },
        { "SELECT A AS TOPLAM FROM T", "SELECT A AS TOPLAM FROM T" },
        // names
        { "SELECT [USER], [TABLE] FROM [dbo].[LOG]", "SELECT \"USER\", \"TABLE\" FROM \"LOG\"" },
        { "SELECT [A]]B] FROM dbo.T", "SELECT \"A]B\" FROM T" },
        { "SELECT * FROM DARVOSETUP.dbo.LANGCODE", "SELECT * FROM \"DARVOSETUP\".LANGCODE" },
        { "INSERT INTO DARVOSETUP..TRANSACTION_LOG (UUID) VALUES ('x')",
            "INSERT INTO \"DARVOSETUP\".TRANSACTION_LOG (UUID) VALUES ('x')" },
        { "SELECT R.ODANO FROM RES R", "SELECT R.ODANO FROM RES R" },
        // functions
        { "SELECT ISNULL(A,0) FROM T WHERE B IS NULL",
            "SELECT IFNULL(A,0) FROM T WHERE B IS NULL" },
        { "SELECT CURRENT_TIMESTAMP", "SELECT GETDATE()" },
        { "SELECT DATEADD(day, 1, TARIH), DATEDIFF(dd, A, B) FROM T",
            "SELECT DATEADD('day', 1, TARIH), DATEDIFF('dd', A, B) FROM T" },
        { "SELECT CAST(A AS INT), CAST(B AS VARCHAR(3)), CAST(C AS NVARCHAR(MAX))",
            "SELECT CAST(A AS INTEGER), SUBSTR(CAST(B AS TEXT),1,3), CAST(C AS TEXT)" },
        { "SELECT CAST(X AS VARCHAR)", "SELECT SUBSTR(CAST(X AS TEXT),1,30)" },
        { "SELECT CAST(D AS DATETIME), CAST(D AS DATE), CAST(M AS DECIMAL(18,2))",
            "SELECT TODATETIME(D), TODATE(D), ROUND(CAST(M AS REAL),2)" },
        { "SELECT CAST(CAST(A AS INT) AS VARCHAR(10))",
            "SELECT SUBSTR(CAST(CAST(A AS INTEGER) AS TEXT),1,10)" },
        { "SELECT CONVERT(INT, A)", "SELECT CAST(A AS INTEGER)" },
        { "SELECT * FROM T WHERE A = B COLLATE Turkish_CI_AS",
            "SELECT * FROM T WHERE A = B COLLATE TURKISH_CI" },
        // Jet date literals of the single-file mode
        { "SELECT * FROM T WHERE D=#12/16/2026 10:05:00#",
            "SELECT * FROM T WHERE D='2026-12-16 10:05:00'" },
        { "SELECT * FROM T WHERE D>=#1/2/2026#", "SELECT * FROM T WHERE D>='2026-01-02'" },
        // numbers and arithmetic stay
        { "SELECT A+1, B + C, 1.5e+3 FROM T", "SELECT A+1, B + C, 1.5e+3 FROM T" },
    };
    for (const Case &c : cases) {
        // Tags each failure with its input, so a mismatch inside the loop names its case.
        SCOPED_TRACE(c.tsql);
        // Both sides are std::string, so gtest prints the two texts side by side on a mismatch.
        EXPECT_EQ(squeezed(SqliteTranslator::translate(QString::fromUtf8(c.tsql))).toStdString(),
            std::string(c.sqlite));
    }
}

TEST(DbTranslator, RefusesWhatWouldRunWrong)
{
    // Each input must be refused: + joining texts, a TOP PERCENT other than 100, WITH TIES, TOP
    // before UNION, DELETE TOP, CONVERT with a style, a cast to XML, and a database name holding
    // path characters.
    const char *refused[] = {
        "SELECT SUBEKODU+' '+SUBEADI FROM SUBELER",
        "SELECT 'A' + B FROM T",
        "SELECT A FROM T WHERE CHARINDEX(','+SUBEKODU+',', N',A,')>0",
        "SELECT TOP 10 PERCENT A FROM T",
        "SELECT TOP 3 WITH TIES A FROM T ORDER BY A",
        "SELECT TOP 1 A FROM T UNION SELECT B FROM U",
        "DELETE TOP (5) FROM T",
        "SELECT CONVERT(VARCHAR(10), D, 104) FROM T",
        "SELECT CAST(A AS XML) FROM T",
        "SELECT * FROM [../x].dbo.T",
    };
    for (const char *sql : refused) {
        SCOPED_TRACE(sql);
        try {
            // Only db::Error is caught. Any other exception escapes the loop and fails the whole
            // test.
            SqliteTranslator::translate(QString::fromUtf8(sql));
            // Reached only when translate() returns. The failure is recorded and the loop goes on
            // to the next statement.
            ADD_FAILURE() << "translated";
        } catch (const db::Error &e) {
            // The error keeps the statement exactly as given, not a partly rewritten one.
            EXPECT_EQ(e.statement(), QString::fromUtf8(sql));
            EXPECT_EQ(e.nativeCode(), QStringLiteral("TRANSLATE"));
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(sql)));
        }
    }
}

TEST(DbTranslator, CollectsSiblingDatabasesAndMapsItsOwn)
{
    // "OTEL" is the connection's own database. "otel.dbo.RES" becomes main.RES, so the own name
    // matches whatever its case.
    const auto tr = SqliteTranslator::translateStatement(
        QStringLiteral("SELECT * FROM DARVOSETUP.dbo.LANGCODE L, AUTOLOG..LOG A, "
                       "otel.dbo.RES R, darvosetup..SIRKETLER S"),
        QStringLiteral("OTEL"));
    // Each other database is listed once, in the order first seen. "darvosetup" is not added after
    // "DARVOSETUP", so the list compares names without case.
    EXPECT_EQ(tr.databases, QStringList({ "DARVOSETUP", "AUTOLOG" }));
    // The SQL keeps each name as written and quotes it, as with "darvosetup". Only the list folds
    // the two spellings together.
    EXPECT_EQ(squeezed(tr.sql),
        QStringLiteral("SELECT * FROM \"DARVOSETUP\".LANGCODE L, \"AUTOLOG\".LOG A, "
                       "main.RES R, \"darvosetup\".SIRKETLER S"));
}
