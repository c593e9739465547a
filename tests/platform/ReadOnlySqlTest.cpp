// SQL carried by stored definitions runs only when it reads: what SQLite's prepared statement
// says, the text check that decides for SQL Server, a query in its read-only mode, and the
// columns of a statement learnt without running it.

#include "support/TempProgramFolder.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/ReadOnlySql.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class ReadOnlySqlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        conn.setCreateIfMissing(true);
        conn.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;")
                                     .arg(QDir(folder.path()).filePath("data.sqlite")));
        conn.open();
        conn.execute("CREATE TABLE BIG (ID INTEGER PRIMARY KEY, ADI NVARCHAR(20), TUTAR MONEY, "
                     "TARIH DATETIME)");
        for (int id = 1; id <= 50; ++id)
            conn.execute("INSERT INTO BIG (ID, ADI, TUTAR, TARIH) VALUES (?, ?, ?, '2024-05-17')",
                { id, QStringLiteral("K%1").arg(id), id * 1.5 });
    }
    int rows() { return conn.scalar("SELECT COUNT(*) FROM BIG").toInt(); }
    int tables() { return conn.scalar("SELECT COUNT(*) FROM sqlite_master").toInt(); }

    TempProgramFolder folder;
    db::Connection conn;
};

struct Case
{
    const char *sql;
    bool reads;
};

// Texts that read and texts that would change something, each with the comment, literal or
// bracket that a careless reading of the text gets wrong.
const Case engineCases[] = {
    { "SELECT ID, ADI FROM BIG WHERE ID < 30", true },
    { "  select ID from BIG;  ", true },
    { "--- filtre hazırlığı\r\nSELECT ID FROM BIG", true },
    { "WITH x AS (SELECT ID FROM BIG WHERE ID < 5) SELECT * FROM x", true },
    { "SELECT ID FROM BIG UNION SELECT ID + 100 FROM BIG", true },
    { "SELECT 'DELETE FROM BIG; DROP TABLE BIG' AS A FROM BIG", true },
    { "SELECT [DELETE;] FROM (SELECT ID AS [DELETE;] FROM BIG) T", true },
    { "SELECT TOP 3 ID FROM BIG ORDER BY ID DESC", true },
    { "DELETE FROM BIG WHERE ID < 30", false },
    { "UPDATE BIG SET ADI = 'x'", false },
    { "SELECT 1; DELETE FROM BIG WHERE ID < 30", false },
    { "SELECT ID FROM BIG -- yorum\n; DELETE FROM BIG WHERE ID < 30", false },
    { "SELECT ID FROM BIG /* ; */; DELETE FROM BIG WHERE ID < 30 /* */", false },
    { "SELECT '/*' AS A FROM BIG; DELETE FROM BIG WHERE ID < 30 --*/", false },
    { "WITH x AS (SELECT ID FROM BIG) DELETE FROM BIG WHERE ID IN (SELECT ID FROM x)", false },
    { "INSERT INTO BIG (ID) SELECT ID + 1000 FROM BIG", false },
    { "CREATE TABLE YENI (ID INT)", false },
    { "DROP TABLE BIG", false },
    { "PRAGMA busy_timeout=1", false },
    { "PRAGMA optimize", false },
    { "BEGIN", false },
    { "DELETE FROM BIG WHERE ID < 30 RETURNING ID", false },
};

TEST_F(ReadOnlySqlTest, SqliteStepsOnlyAStatementThatReads)
{
    for (const Case &c : engineCases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(db::checkReadOnlySql(conn, c.sql).reading,
            c.reads ? db::SqlReading::Reads : db::SqlReading::Writes);
        // Through a query in its read-only mode: it opens, or it is refused and runs nowhere.
        db::Query q;
        q.setConnection(&conn);
        q.setReadOnlySql(true);
        q.setSql(c.sql);
        bool afterClose = false;
        q.AfterClose = [&](db::DataSet &) { afterClose = true; };
        if (c.reads) {
            EXPECT_NO_THROW(q.open());
            EXPECT_TRUE(q.active());
        } else {
            try {
                q.open();
                ADD_FAILURE() << "opened";
            } catch (const db::Error &e) {
                EXPECT_EQ(e.nativeCode(), db::ReadOnlyRefusedCode);
                EXPECT_EQ(e.serverMessage(), "Rapor SQL'i yalnızca okuyabilir");
            }
            EXPECT_FALSE(q.active());
            EXPECT_TRUE(afterClose);
            EXPECT_THROW(q.execSQL(), db::Error);
        }
        q.close();
        EXPECT_EQ(rows(), 50);
        EXPECT_EQ(tables(), 1);
    }
}

TEST_F(ReadOnlySqlTest, ATextTheEngineCannotPrepareGetsItsOwnError)
{
    const db::ReadOnlyCheck check = db::checkReadOnlySql(conn, "SELECT * FROM YOK");
    EXPECT_EQ(check.reading, db::SqlReading::Invalid);
    EXPECT_EQ(check.error, "no such table: YOK");
    try {
        db::requireReadOnlySql(conn, "SELECT * FROM YOK");
        ADD_FAILURE() << "passed";
    } catch (const db::Error &e) {
        EXPECT_NE(e.nativeCode(), db::ReadOnlyRefusedCode);
        EXPECT_EQ(e.serverMessage(), "no such table: YOK");
        EXPECT_EQ(e.statement(), "SELECT * FROM YOK");
    }
    EXPECT_EQ(db::checkReadOnlySql(conn, "-- boş").reading, db::SqlReading::Invalid);
}

TEST_F(ReadOnlySqlTest, TheModeHoldsForEveryOpenAndOpenReadOnlyForOneOnly)
{
    db::Query q;
    q.setConnection(&conn);
    q.setReadOnlySql(true);
    q.setSql("SELECT ID FROM BIG WHERE ID < :N");
    q.paramByName("N")->setValue(4);
    q.open();
    EXPECT_EQ(q.recordCount(), 3);
    q.refresh();
    EXPECT_EQ(q.recordCount(), 3);
    q.close();
    // A before-open step that sets the text is checked on what it set.
    q.BeforeOpen = [](db::DataSet &set) { set.setCommandText("DELETE FROM BIG"); };
    EXPECT_THROW(q.open(), db::Error);
    q.BeforeOpen = nullptr;

    db::Query shared;
    shared.setConnection(&conn);
    shared.setSql("DELETE FROM BIG WHERE ID < 30");
    EXPECT_THROW(shared.openReadOnly(), db::Error);
    EXPECT_FALSE(shared.readOnlySql());
    EXPECT_EQ(rows(), 50);
    shared.setSql("SELECT ID FROM BIG");
    shared.openReadOnly();
    EXPECT_EQ(shared.recordCount(), 50);
    EXPECT_FALSE(shared.readOnlySql());
    // Work of its own afterwards is not a report's.
    shared.close();
    shared.setSql("DELETE FROM BIG WHERE ID > 40");
    EXPECT_EQ(shared.execSQL(), 10);
}

TEST(ReadOnlySqlText, ServerGetsOnlyOneSelect)
{
    const Case cases[] = {
        { "SELECT ID, ADI FROM BIG WHERE ID < 30", true },
        { "select * from BIG;", true },
        { "SELECT * FROM BIG; ; -- son\n", true },
        { "WITH x AS (SELECT ID FROM BIG) SELECT * FROM x", true },
        { "(SELECT ID FROM BIG) UNION ALL (SELECT ID FROM BIG2)", true },
        { "SELECT TOP 100 PERCENT * FROM (SELECT * FROM BIG) T WHERE ID = 1", true },
        { "SELECT * FROM BIG WITH(NOLOCK) WHERE ADI = N'Ayşe'", true },
        { "SELECT 'DELETE FROM BIG; EXEC x' AS A, [UPDATE] FROM BIG", true },
        { "SELECT \"SET\" FROM BIG -- DROP TABLE BIG", true },
        { "SELECT ID FROM BIG /* a /* nested */ DELETE */", true },
        { "SELECT CASE WHEN ID > 1 THEN 'a' ELSE 'b' END AS K FROM BIG", true },
        { "SELECT * FROM BIG WHERE ID=:ID", true },
        { "DELETE FROM BIG WHERE ID < 30", false },
        { "SELECT 1; DELETE FROM BIG", false },
        // The server runs one statement after another without a ";".
        { "SELECT 1 DELETE FROM BIG", false },
        { "SELECT 1 EXEC sp_configure 'x', 1", false },
        { "SELECT ID FROM BIG -- yorum\n; DELETE FROM BIG", false },
        // The server ends a "--" comment at a lone CR as well.
        { "SELECT 1 --x\rDELETE FROM BIG", false },
        { "SELECT 1 --x\r; DROP TABLE BIG", false },
        { "SELECT ID FROM BIG /* a /* nested */ */ DELETE FROM BIG", false },
        { "SELECT '' AS A; DROP TABLE BIG", false },
        { "SELECT [a]]b] FROM BIG; TRUNCATE TABLE BIG", false },
        { "SELECT * INTO KOPYA FROM BIG", false },
        { "WITH x AS (SELECT 1 AS A) UPDATE BIG SET ADI = 'x'", false },
        { "WITH x AS (SELECT 1 AS A) MERGE BIG USING x ON 1=0 WHEN NOT MATCHED THEN "
          "INSERT (ID) VALUES (A);",
            false },
        { "SELECT * FROM OPENQUERY(UZAK, 'DELETE FROM BIG')", false },
        { "SELECT 1 DECLARE @x INT SET @x = 1", false },
        { "SELECT 1 WAITFOR DELAY '00:10'", false },
        { "EXEC sp_who", false },
        { "sp_who", false },
        { "SELECT 'açık", false },
        { "SELECT ID FROM BIG /* açık", false },
        { "", false },
        { "-- yalnız yorum", false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(db::isSingleSelectText(QString::fromUtf8(c.sql)), c.reads) << c.sql;
}

TEST_F(ReadOnlySqlTest, ColumnsComeFromThePreparedStatementWithoutRunningIt)
{
    // abs() of the smallest integer fails as soon as a row is computed: only a run would fail.
    const QVector<db::DataSetColumn> columns = db::describeReadOnlySql(conn,
        "SELECT B.ID, B.ADI AS ISIM, B.TUTAR, B.TARIH, abs(-9223372036854775807 - 1) AS X "
        "FROM BIG B ORDER BY B.ADI");
    ASSERT_EQ(columns.size(), 5);
    const struct
    {
        const char *name;
        const char *column;
        db::FieldType type;
    } expected[] = { { "ID", "ID", db::ftInteger }, { "ISIM", "ADI", db::ftWideString },
        { "TUTAR", "TUTAR", db::ftCurrency }, { "TARIH", "TARIH", db::ftDateTime },
        { "X", "", db::ftWideString } };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(columns[i].name, expected[i].name);
        EXPECT_EQ(columns[i].column, expected[i].column);
        EXPECT_EQ(columns[i].type, expected[i].type);
    }
    EXPECT_EQ(columns[1].size, 20);
    EXPECT_THROW(conn.scalar("SELECT abs(-9223372036854775807 - 1) FROM BIG"), db::Error);

    EXPECT_THROW(db::describeReadOnlySql(conn, "DELETE FROM BIG RETURNING ID"), db::Error);
    EXPECT_THROW(db::describeReadOnlySql(conn, "SELECT 1; DELETE FROM BIG"), db::Error);
    EXPECT_EQ(rows(), 50);
}

TEST(ReadOnlySqlText, ServerDescriptionGivesTheVisibleColumnsWithTheirTypes)
{
    EXPECT_EQ(db::serverDescribeSql(), "EXEC sp_describe_first_result_set @tsql = ?");
    // The rows as the server gives them (a part of its columns).
    db::DataSetRows rows;
    for (const char *name : { "is_hidden", "column_ordinal", "name", "system_type_name" }) {
        db::DataSetColumn c;
        c.name = QString::fromLatin1(name);
        rows.columns << c;
    }
    const struct
    {
        bool hidden;
        const char *name;
        const char *type;
    } described[] = { { false, "ODANO", "nvarchar(10)" }, { false, "ADET", "int" },
        { false, "TUTAR", "decimal(18,2)" }, { false, "GIRIS", "datetime" },
        { true, "KEY_HIDDEN", "int" }, { false, "NOTU", "nvarchar(max)" } };
    int ordinal = 1;
    for (const auto &d : described)
        rows.rows.push_back(
            { d.hidden, ordinal++, QString::fromLatin1(d.name), QString::fromLatin1(d.type) });
    const QVector<db::DataSetColumn> columns = db::columnsOfServerDescription(rows);
    ASSERT_EQ(columns.size(), 5);
    EXPECT_EQ(columns[0].name, "ODANO");
    EXPECT_EQ(columns[0].type, db::ftWideString);
    EXPECT_EQ(columns[0].size, 10);
    EXPECT_EQ(columns[1].type, db::ftInteger);
    EXPECT_EQ(columns[2].type, db::ftBCD);
    EXPECT_EQ(columns[3].type, db::ftDateTime);
    EXPECT_EQ(columns[4].name, "NOTU");
    EXPECT_EQ(columns[4].type, db::ftWideMemo);
}

} // namespace

// A report that reaches a function or a statement outside reading is refused while it is
// prepared, before it calls anything: fts3_tokenizer would register a pointer read from the
// report that a later CREATE VIRTUAL TABLE calls.
TEST_F(ReadOnlySqlTest, ReadsReachOnlyTheFunctionsTheStationKnows)
{
    const struct
    {
        const char *sql;
        bool reads;
    } cases[] = {
        { "SELECT fts3_tokenizer('simple')", false },
        { "SELECT hex(fts3_tokenizer('simple')) FROM BIG", false },
        { "SELECT load_extension('/tmp/x.so')", false },
        { "SELECT readfile('/etc/passwd')", false },
        { "SELECT sqlite_log(1, 'x')", false },
        { "SELECT * FROM pragma_table_info('BIG')", true },
        { "SELECT UPPER(ADI), LEN(ADI), ISNULL(ADI, ''), printf('%d', ID), "
          "COUNT(*) OVER () FROM BIG",
            true },
        { "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) "
          "SELECT i FROM n",
            true },
        { "SELECT ID FROM BIG WHERE GETDATE() > TARIH AND YEAR(TARIH) = 2024", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        // A function the library lacks (readfile) fails to prepare: it runs nowhere either.
        EXPECT_EQ(db::checkReadOnlySql(conn, c.sql).reading == db::SqlReading::Reads, c.reads);
        db::Query q;
        q.setConnection(&conn);
        q.setSql(c.sql);
        if (c.reads)
            EXPECT_NO_THROW(q.openReadOnly());
        else
            EXPECT_THROW(q.openReadOnly(), db::Error);
    }
    try {
        db::requireReadOnlySql(conn, "SELECT fts3_tokenizer('simple')");
        ADD_FAILURE() << "passed";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.nativeCode(), db::ReadOnlyRefusedCode);
        EXPECT_EQ(e.serverMessage(),
            "Rapor SQL'i yalnızca okuyabilir: fts3_tokenizer işlevi kullanılamaz");
    }
    // The guard holds only while it checks: the station's own statements run as before.
    EXPECT_EQ(conn.scalar("SELECT COUNT(*) FROM BIG").toInt(), 50);
    conn.execute("CREATE TABLE SONRA (ID INT)");
    EXPECT_TRUE(conn.tableExists("SONRA"));
}

TEST_F(ReadOnlySqlTest, EveryConnectionRefusesTheTokenizerAndSchemaWrites)
{
    // Even a statement of the station's own cannot reach the tokenizer or corrupt the schema.
    EXPECT_THROW(conn.scalar("SELECT fts3_tokenizer('mine', X'0100000000000000')"), db::Error);
    conn.execute("PRAGMA writable_schema=ON");
    EXPECT_THROW(conn.execute("UPDATE sqlite_master SET sql='x' WHERE name='BIG'"), db::Error);
    conn.execute("PRAGMA writable_schema=OFF");
    EXPECT_EQ(rows(), 50);
}

// A typed text that begins, ends or saves a transaction, found as the engine parses it.
TEST_F(ReadOnlySqlTest, TransactionStatementsAreFoundOnBothEngines)
{
    const struct
    {
        const char *sql;
        bool sqlite;
        bool server;
    } cases[] = {
        { "BEGIN", true, false }, // a block on SQL Server, and nothing without its END
        { "begin exclusive", true, false },
        { "BEGIN IMMEDIATE TRANSACTION", true, false }, // no statement on SQL Server
        { "BEGIN TRANSACTION", true, true },
        { "/* x */ BEGIN TRAN", true, true },
        { "SAVEPOINT a", true, false },
        { "SAVE TRANSACTION a", false, true },
        { "RELEASE a", true, false },
        { "END", true, false },
        { "COMMIT", true, true },
        { "ROLLBACK", true, true },
        { "DELETE FROM BIG WHERE ID = 1; COMMIT", true, true },
        { "SET IMPLICIT_TRANSACTIONS ON", false, true },
        { "DELETE FROM BIG WHERE ID = 1", false, false },
        { "SELECT 'BEGIN TRAN' AS [COMMIT] FROM BIG", false, false },
        { "UPDATE BIG SET ADI = 'x' -- COMMIT", false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(db::controlsTransaction(conn, c.sql), c.sqlite);
        EXPECT_EQ(db::isTransactionText(c.sql), c.server);
    }
    EXPECT_EQ(rows(), 50);
}

// A transaction the connection did not begin (a typed BEGIN) is rolled back, and the next one
// the station begins commits to the file, as a second connection sees.
TEST_F(ReadOnlySqlTest, ATransactionLeftOpenIsRolledBackAndTheNextCommitReachesTheFile)
{
    EXPECT_FALSE(conn.rollbackLeftTransaction());
    conn.execute("BEGIN");
    conn.execute("DELETE FROM BIG WHERE ID < 30");
    EXPECT_TRUE(conn.rollbackLeftTransaction());
    EXPECT_EQ(rows(), 50);

    conn.execute("BEGIN");
    conn.beginTrans();
    conn.execute("INSERT INTO BIG (ID) VALUES (99)");
    conn.commitTrans();
    db::Connection other;
    other.setConnectionString(conn.connectionString());
    other.open();
    EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM BIG WHERE ID = 99").toInt(), 1);
}
