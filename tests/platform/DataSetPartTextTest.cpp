// The texts a dataset's cursor runs beside its SELECT: the count leaves out the top-level ORDER
// BY (and only that one), and a part reads the rows from a position on; both give on SQLite what
// the SELECT itself gives.

#include "platform/db/DataSetStatement.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace db;

namespace {

struct TextCase
{
    const char *select;
    const char *counted; // what the count wraps
};

const TextCase textCases[] = {
    { "SELECT * FROM GECIS ORDER BY MISAFIR", "SELECT * FROM GECIS " },
    { "SELECT * FROM GECIS ORDER BY MISAFIR COLLATE TURKISH_CI DESC, ID;", "SELECT * FROM GECIS " },
    { "SELECT * FROM GECIS", "SELECT * FROM GECIS" },
    { "SELECT * FROM GECIS ;  \n", "SELECT * FROM GECIS" },
    { "SELECT * FROM GECIS WHERE MISAFIR <> 'x ORDER BY y' ORDER BY ID",
        "SELECT * FROM GECIS WHERE MISAFIR <> 'x ORDER BY y' " },
    { "SELECT * FROM GECIS WHERE MISAFIR <> 'it''s ORDER BY' ORDER BY ID",
        "SELECT * FROM GECIS WHERE MISAFIR <> 'it''s ORDER BY' " },
    { "SELECT [ORDER BY] FROM (SELECT ID AS [ORDER BY] FROM GECIS) ORDER BY [ORDER BY]",
        "SELECT [ORDER BY] FROM (SELECT ID AS [ORDER BY] FROM GECIS) " },
    { "SELECT \"ORDER\" FROM (SELECT ID AS \"ORDER\" FROM GECIS) ORDER BY 1",
        "SELECT \"ORDER\" FROM (SELECT ID AS \"ORDER\" FROM GECIS) " },
    { "SELECT * FROM (SELECT * FROM GECIS ORDER BY ID DESC LIMIT 5) ORDER BY MISAFIR",
        "SELECT * FROM (SELECT * FROM GECIS ORDER BY ID DESC LIMIT 5) " },
    { "SELECT ID, (SELECT max(ID) FROM GECIS G ORDER BY 1) FROM GECIS",
        "SELECT ID, (SELECT max(ID) FROM GECIS G ORDER BY 1) FROM GECIS" },
    { "SELECT ID FROM GECIS ORDER BY ID LIMIT 10 OFFSET 95",
        "SELECT ID FROM GECIS LIMIT 10 OFFSET 95" },
    { "SELECT ID FROM GECIS UNION ALL SELECT ID FROM GECIS ORDER BY 1",
        "SELECT ID FROM GECIS UNION ALL SELECT ID FROM GECIS " },
    { "WITH W AS (SELECT * FROM GECIS ORDER BY ID LIMIT 7) SELECT * FROM W ORDER BY MISAFIR",
        "WITH W AS (SELECT * FROM GECIS ORDER BY ID LIMIT 7) SELECT * FROM W " },
    { "SELECT row_number() OVER (ORDER BY MISAFIR) FROM GECIS",
        "SELECT row_number() OVER (ORDER BY MISAFIR) FROM GECIS" },
    { "SELECT MISAFIR AS ORDERS FROM GECIS ORDER BY ORDERS",
        "SELECT MISAFIR AS ORDERS FROM GECIS " },
    { "SELECT ID FROM GECIS -- ORDER BY ID\nORDER /* by what */ BY ID",
        "SELECT ID FROM GECIS -- ORDER BY ID\n" },
    { "SELECT ID FROM GECIS ORDER BY ID -- the last line", "SELECT ID FROM GECIS " },
    { "SELECT ID, MISAFIR FROM GECIS GROUP BY MISAFIR HAVING count(*) > 1 ORDER BY 2",
        "SELECT ID, MISAFIR FROM GECIS GROUP BY MISAFIR HAVING count(*) > 1 " },
    { "SELECT * FROM GECIS WHERE MISAFIR <> 'Şükrü İş' ORDER BY ID LIMIT 3",
        "SELECT * FROM GECIS WHERE MISAFIR <> 'Şükrü İş' LIMIT 3" },
    { "SELECT `ORDER BY` FROM (SELECT ID AS `ORDER BY` FROM GECIS) ORDER BY 1",
        "SELECT `ORDER BY` FROM (SELECT ID AS `ORDER BY` FROM GECIS) " },
};

TEST(DataSetPartText, TheCountLeavesOutOnlyTheTopLevelOrderBy)
{
    for (const TextCase &c : textCases) {
        SCOPED_TRACE(c.select);
        // The expected text is the counted text wrapped between newlines, so a line comment left
        // in it (the "-- ORDER BY ID\n" case) ends before the closing parenthesis; the cases also
        // show that a trailing semicolon and blanks are dropped, and LIMIT and OFFSET after the
        // top-level ORDER BY are kept.
        EXPECT_EQ(DataSetCursor::countText(c.select),
            QByteArray("SELECT count(*) FROM (\n") + c.counted + "\n)");
    }
}

// Each text runs on a small table: the count is the SELECT's row count, and the parts put
// together give the SELECT's rows in its order.
TEST(DataSetPartText, CountAndPartsGiveTheSelectsRows)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // IDs 1 to 100 are inserted; MISAFIR repeats every 13 rows, so the GROUP BY ... HAVING
    // count(*) > 1 case and each other case return rows.
    ASSERT_EQ(sqlite3_exec(db,
                  "CREATE TABLE GECIS (ID INTEGER PRIMARY KEY, MISAFIR TEXT);"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                  "INSERT INTO GECIS SELECT i, 'Misafir ' || (i % 13) FROM n",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    // The registered collation is not on this connection; the texts are run without it.
    const auto rows = [db](const QByteArray &sql) {
        QByteArray text = sql;
        // The collation is removed from every text alike, from the SELECT and from the texts
        // countText and partText make of it, so all of them still run on this connection.
        text.replace(" COLLATE TURKISH_CI", "");
        sqlite3_stmt *s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, text.constData(), -1, &s, nullptr), SQLITE_OK)
            << text.constData() << ": " << sqlite3_errmsg(db);
        QList<QByteArray> out;
        // When prepare fails, s stays null, the loop is skipped and the text yields no rows; the
        // EXPECT above has already reported the error.
        while (s && sqlite3_step(s) == SQLITE_ROW) {
            QByteArray row;
            for (int i = 0; i < sqlite3_column_count(s); ++i)
                row += QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(s, i))) + '|';
            out << row;
        }
        sqlite3_finalize(s);
        return out;
    };
    for (const TextCase &c : textCases) {
        SCOPED_TRACE(c.select);
        const QList<QByteArray> whole = rows(c.select);
        ASSERT_FALSE(whole.isEmpty());
        // The count must give one row of one column equal to the number of rows the SELECT itself
        // gives.
        EXPECT_EQ(rows(DataSetCursor::countText(c.select)),
            QList<QByteArray> { QByteArray::number(whole.size()) + '|' });
        // Parts are read 3 rows from position 0, then 7 at a time from the number of rows so far;
        // for 100 rows that is 3, then thirteen parts of 7 up to 94, then one of 6, which reaches
        // 100.
        QList<QByteArray> parts = rows(DataSetCursor::partText(c.select, 3, 0));
        for (qint64 at = parts.size(); at < whole.size(); at = parts.size()) {
            const QList<QByteArray> part = rows(DataSetCursor::partText(c.select, 7, at));
            // An empty part leaves the position where it was, so the loop would never end; the
            // test stops here instead.
            ASSERT_FALSE(part.isEmpty());
            parts += part;
        }
        // This part starts at the end of the result, so it must add no row for the comparison to
        // hold.
        parts += rows(DataSetCursor::partText(c.select, -1, parts.size()));
        EXPECT_EQ(parts, whole);
    }
    sqlite3_close(db);
}

} // namespace
