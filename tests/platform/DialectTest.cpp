#include "support/TempProgramFolder.h"

#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

namespace {

const db::Dialect &server = db::dialectFor(db::Engine::SqlServer);
const db::Dialect &sqlite = db::dialectFor(db::Engine::SQLite);

// A new SQLite file in the folder.
void openNewFile(db::Connection &c, const TempProgramFolder &folder)
{
    c.setCreateIfMissing(true);
    c.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1")
                              .arg(folder.filePath(QStringLiteral("D.sqlite"))));
    c.open();
}

} // namespace

// The texts are written by the station (Database.Ini, the company list) and by hand; whatever the
// provider, the dialect the SQL is built in is the engine the connection opens.
TEST(Dialect, IsTheOneOfTheEngineTheConnectionOpens)
{
    const struct
    {
        const char *text;
        db::Engine engine;
    } cases[] = {
        { "Provider=SQLOLEDB.1;Password=x;User ID=sa;Initial Catalog=OTEL;Data Source=SRV",
            db::Engine::SqlServer },
        { "Provider=SQLNCLI11;Integrated Security=SSPI;Initial Catalog=OTEL;Data Source=SRV",
            db::Engine::SqlServer },
        { "Provider=MSOLEDBSQL;User ID=sa;Initial Catalog=OTEL;Data Source=10.0.0.5,1433",
            db::Engine::SqlServer },
        { "Initial Catalog=OTEL;Data Source=SRV", db::Engine::SqlServer },
        { "Provider=SQLOLEDB.1;Initial Catalog=OTEL;Data Source=sqlite:Data", db::Engine::SQLite },
        { "Provider=SQLNCLI11;Initial Catalog=OTEL;Data Source=SQLITE:/srv/vorlane",
            db::Engine::SQLite },
        { "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=OTEL.sqlite;", db::Engine::SQLite },
        { "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=C:\\Otel\\OTEL.mdb", db::Engine::SQLite },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        db::Connection connection;
        connection.setConnectionString(text);
        EXPECT_EQ(db::engineOfConnectionText(text), c.engine);
        EXPECT_EQ(connection.engine(), c.engine);
        EXPECT_EQ(&connection.dialect(), &db::dialectFor(c.engine));
        EXPECT_EQ(connection.dialect().engine(), c.engine);
    }
}

TEST(Dialect, ServerNameSaysTheEngine)
{
    EXPECT_EQ(db::engineOfServerName("sqlite:DB"), db::Engine::SQLite);
    EXPECT_EQ(db::engineOfServerName("SQLite:/srv/vorlane"), db::Engine::SQLite);
    EXPECT_EQ(db::engineOfServerName("OTELSRV\\DARVOSQL"), db::Engine::SqlServer);
    EXPECT_EQ(db::engineOfServerName(""), db::Engine::SqlServer);
    EXPECT_EQ(&db::writtenDialect(), &server);
}

TEST(Dialect, LiteralsAndStringFunctionsPerEngine)
{
    const QDateTime moment(QDate(2024, 5, 17), QTime(9, 5, 7));
    // The server's forms read the same under every DATEFORMAT and login language.
    EXPECT_EQ(server.dateTimeLiteral(moment), "'2024-05-17T09:05:07'");
    EXPECT_EQ(sqlite.dateTimeLiteral(moment), "'2024-05-17 09:05:07'");
    EXPECT_EQ(server.dateLiteral(moment.date()), "'20240517'");
    EXPECT_EQ(sqlite.dateLiteral(moment.date()), "'2024-05-17'");
    EXPECT_EQ(sqlite.timeLiteral("hh:nn", moment.time()), "'09:05'");
    EXPECT_EQ(db::Dialect::stringLiteral("O'Neil"), "'O''Neil'");
    // Outside ASCII only a Unicode literal keeps the letters in a database of another collation.
    EXPECT_EQ(db::Dialect::stringLiteral("Şükrü'nün"), "N'Şükrü''nün'");
    EXPECT_EQ(db::Dialect::likeText("[VIP]%_"), "[[]VIP]%_");
    EXPECT_EQ(server.concat({ "A", "' '", "B" }), "A+' '+B");
    EXPECT_EQ(sqlite.concat({ "A", "' '", "B" }), "A||' '||B");
    EXPECT_EQ(server.charIndex("','", "X"), "CHARINDEX(',',X)");
    EXPECT_EQ(sqlite.charIndex("','", "X"), "instr(X, ',')");
    EXPECT_EQ(server.minuteLiteral(moment), "'2024-05-17T09:05:00'");
    EXPECT_EQ(sqlite.minuteLiteral(moment), "'2024-05-17 09:05:07'");
    EXPECT_EQ(server.dayValueOf("[T]"), "CAST(CONVERT(NVARCHAR(10),[T],126) AS DATETIME)");
    EXPECT_EQ(sqlite.dayValueOf("[T]"), "date([T])");
    EXPECT_EQ(server.momentTextOf("[T]"), "CONVERT(NVARCHAR(19),[T],120)");
    EXPECT_EQ(sqlite.momentTextOf("[T]"), "replace(substr([T],1,19),'T',' ')");
    // The key of this INSERT, not one a trigger made.
    EXPECT_EQ(server.insertReadingKeySql("INSERT INTO T (A) VALUES (?)"),
        "INSERT INTO T (A) VALUES (?)\rSELECT SCOPE_IDENTITY()");
    // Bound values: SQLite stores the texts its date functions read.
    EXPECT_EQ(server.dateValue(moment.date()), QVariant(moment.date()));
    EXPECT_EQ(sqlite.dateValue(moment.date()), QVariant("2024-05-17"));
    EXPECT_EQ(sqlite.dateTimeValue(moment), QVariant("2024-05-17 09:05:07"));
    EXPECT_EQ(server.timeOfDayValue(moment.time()), QVariant("09:05:07"));
    EXPECT_EQ(sqlite.timeOfDayValue(moment.time()), QVariant("1899-12-30 09:05:07"));
}

// A name or a text as the engine reads it, whatever it holds. SQLite's [name] has no escape, so
// a name holding "]" is written in double quotes there.
TEST(Dialect, IdentifiersAndStringLiteralsPerEngine)
{
    const struct
    {
        const char *text;
        const char *server;
        const char *sqlite;
        const char *literal;
    } cases[] = {
        { "KONUK", "[KONUK]", "[KONUK]", "'KONUK'" },
        { "A]B", "[A]]B]", "\"A]B\"", "'A]B'" },
        { "]", "[]]]", "\"]\"", "']'" },
        { "A\"B", "[A\"B]", "[A\"B]", "'A\"B'" },
        { "A]\"B", "[A]]\"B]", "\"A]\"\"B\"", "'A]\"B'" },
        { "O'Neil", "[O'Neil]", "[O'Neil]", "'O''Neil'" },
        { "[A]", "[[A]]]", "\"[A]\"", "'[A]'" },
        { "ŞÜKRÜ ĞİÖÇ ışık", "[ŞÜKRÜ ĞİÖÇ ışık]", "[ŞÜKRÜ ĞİÖÇ ışık]", "N'ŞÜKRÜ ĞİÖÇ ışık'" },
        { "Ç]'", "[Ç]]']", "\"Ç]'\"", "N'Ç]'''" },
        { "", "[]", "[]", "''" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const QString literal = QString::fromUtf8(c.literal);
        EXPECT_EQ(server.identifier(text), QString::fromUtf8(c.server));
        EXPECT_EQ(sqlite.identifier(text), QString::fromUtf8(c.sqlite));
        EXPECT_EQ(db::Dialect::stringLiteral(text), literal);
        EXPECT_EQ(
            db::Dialect::unicodeLiteral(text), literal.startsWith(u'N') ? literal : u'N' + literal);
    }
}

// The name back from what either engine's identifier() wrote; a text that is not one whole
// enclosed name stays as it is.
TEST(Dialect, UnquoteIdentifierUndoesBothEnginesForms)
{
    const char *names[] = { "KONUK", "A]B", "]", "A\"B", "A]\"B", "[A]", "\"A\"", "Ç]'", "" };
    for (const char *raw : names) {
        SCOPED_TRACE(raw);
        const QString name = QString::fromUtf8(raw);
        EXPECT_EQ(db::Dialect::unquoteIdentifier(server.identifier(name)), name);
        EXPECT_EQ(db::Dialect::unquoteIdentifier(sqlite.identifier(name)), name);
    }
    const struct
    {
        const char *text;
        const char *name;
    } cases[] = {
        { "KONUK", "KONUK" },
        { "[A]]]]B]", "A]]B" },
        { "\"A\"\"B\"", "A\"B" },
        { "[A\"", "[A\"" },
        { "\"A]", "\"A]" },
        { "[A", "[A" },
        { "A]", "A]" },
        { "`A`", "`A`" },
        { "[", "[" },
        { " [A] ", " [A] " },
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            db::Dialect::unquoteIdentifier(QString::fromUtf8(c.text)), QString::fromUtf8(c.name))
            << c.text;
}

// A page and the first row, in each engine's words.
TEST(Dialect, PageAndFirstRowPerEngine)
{
    const struct
    {
        const char *select;
        qint64 offset;
        int rows;
        const char *server;
        const char *sqlite;
    } pages[] = {
        { "SELECT * FROM (Q) T ORDER BY [ID]", 0, 200,
            "SELECT * FROM (Q) T ORDER BY [ID] OFFSET 0 ROWS FETCH NEXT 200 ROWS ONLY",
            "SELECT * FROM (Q) T ORDER BY [ID] LIMIT 200 OFFSET 0" },
        // Past what an int holds: a page of a result of billions of rows.
        { "SELECT A FROM T ORDER BY A", 5000000000LL, 1,
            "SELECT A FROM T ORDER BY A OFFSET 5000000000 ROWS FETCH NEXT 1 ROWS ONLY",
            "SELECT A FROM T ORDER BY A LIMIT 1 OFFSET 5000000000" },
    };
    for (const auto &p : pages) {
        SCOPED_TRACE(p.select);
        EXPECT_EQ(server.pageSql(p.select, p.offset, p.rows), p.server);
        EXPECT_EQ(sqlite.pageSql(p.select, p.offset, p.rows), p.sqlite);
    }
    const struct
    {
        const char *columns;
        const char *source;
        const char *server;
        const char *sqlite;
    } firstRows[] = {
        { "*", "(SELECT * FROM KONUK ORDER BY ADI) T",
            "SELECT TOP 1 * FROM (SELECT * FROM KONUK ORDER BY ADI) T",
            "SELECT * FROM (SELECT * FROM KONUK ORDER BY ADI) T LIMIT 1" },
        { "T.[A], T.[B]", "[ODA]", "SELECT TOP 1 T.[A], T.[B] FROM [ODA]",
            "SELECT T.[A], T.[B] FROM [ODA] LIMIT 1" },
    };
    for (const auto &f : firstRows) {
        SCOPED_TRACE(f.source);
        EXPECT_EQ(server.firstRowSql(f.columns, f.source), f.server);
        EXPECT_EQ(sqlite.firstRowSql(f.columns, f.source), f.sqlite);
    }
}

// What the dialects write is what SQLite reads back: a table and a column under every awkward
// name, and texts holding quotes and Turkish letters, both as the station writes its T-SQL (the
// connection translates) and in SQLite's own form.
TEST(Dialect, AwkwardNamesAndTextsRoundTripOnSqlite)
{
    TempProgramFolder folder;
    db::Connection c;
    openNewFile(c, folder);
    const char *names[] = { "A]B", "]", "A\"B", "A]\"B", "O'Neil", "[A]", "ŞÜKRÜ ışık", "Ç]'" };
    int n = 0;
    for (const char *raw : names) {
        SCOPED_TRACE(raw);
        const QString name = QString::fromUtf8(raw);
        const QString table = QStringLiteral("T%1 ").arg(++n) + name;
        for (const QString &sql : sqlite.createTableStatements(
                 table, { { "ID", db::ftAutoInc }, { name, db::ftWideString, 20 } }))
            c.execute(sql);
        ASSERT_TRUE(c.tableExists(table));
        EXPECT_EQ(c.fieldNames(table), QStringList({ "ID", name }));
        int rows = 0;
        for (const db::Dialect *written : { &server, &sqlite }) {
            c.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(written->identifier(table), written->identifier(name),
                              db::Dialect::stringLiteral(name)));
            EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3")
                                   .arg(written->identifier(table), written->identifier(name),
                                       db::Dialect::stringLiteral(name)))
                          .toInt(),
                ++rows);
        }
    }
}

// One map for creation and repair alike. The server's texts are the ones table repair has always
// added columns with; SQLite's texts carry the Turkish collation wherever text is stored.
TEST(Dialect, ColumnTypesPerFieldClass)
{
    const struct
    {
        db::FieldType type;
        const char *server;
        const char *sqlite;
    } cases[] = {
        { db::ftGuid, "uniqueidentifier", "uniqueidentifier" },
        { db::ftString, "NVarChar (40)", "VARCHAR(40) COLLATE TURKISH_CI" },
        { db::ftWideString, "NVarChar (40)", "NVARCHAR(40) COLLATE TURKISH_CI" },
        { db::ftWideMemo, "NText", "NTEXT COLLATE TURKISH_CI" },
        { db::ftBlob, "IMAGE", "BLOB" },
        { db::ftAutoInc, " INT IDENTITY(1,1) NOT NULL ", "INTEGER" },
        { db::ftInteger, "INTEGER", "INTEGER" },
        { db::ftSmallint, "SMALLINT", "SMALLINT" },
        { db::ftCurrency, "FLOAT", "FLOAT" },
        { db::ftDateTime, "DATETIME", "DATETIME" },
        { db::ftDate, "DATETIME", "DATE" },
        { db::ftTime, "DATETIME", "TIME" },
        { db::ftBoolean, "BIT", "BIT" },
        { db::ftFMTBcd, "DECIMAL(18,2)", "DECIMAL(18,2)" },
        { db::ftLargeint, "", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(db::fieldTypeName(c.type).toStdString());
        EXPECT_EQ(server.columnType({ "F", c.type, 40 }), c.server);
        EXPECT_EQ(sqlite.columnType({ "F", c.type, 40 }), c.sqlite);
    }
    EXPECT_EQ(sqlite.columnType({ "F", db::ftWideString, 0 }), "NVARCHAR(20) COLLATE TURKISH_CI");
    EXPECT_EQ(server.addColumnSql("USERD", "NOTU", "NText"), "ALTER TABLE [USERD] ADD  [NOTU] NText");
    EXPECT_EQ(sqlite.addColumnSql("USERD", "NOTU", "NTEXT"),
        "ALTER TABLE [USERD] ADD COLUMN [NOTU] NTEXT");
    EXPECT_EQ(server.createTableSql("T", { { "TID", db::ftAutoInc }, { "AD", db::ftWideString, 10 } }),
        "if not exists (select * from sysobjects where id = object_id(N'[dbo].[T]') and "
        "OBJECTPROPERTY(id, N'IsUserTable') = 1) CREATE TABLE [dbo].[T] ( [TID]  INT "
        "IDENTITY(1,1) NOT NULL , [AD] NVarChar (10), CONSTRAINT [PK_T] PRIMARY KEY CLUSTERED "
        "([TID]) ) ON [PRIMARY]");
}

// A table the dialect creates, and a column it adds later, behave alike on SQLite: numbered
// keys and numbered columns beside them fill themselves, texts compare in Turkish.
TEST(Dialect, CreatedAndAddedColumnsWorkOnSqlite)
{
    TempProgramFolder folder;
    db::Connection c;
    openNewFile(c, folder);
    const QList<db::FieldDef> fields = { { "GID", db::ftGuid }, { "NO", db::ftAutoInc },
        { "AD", db::ftWideString, 10 }, { "NOTU", db::ftWideMemo } };
    for (const QString &sql : sqlite.createTableStatements("T", fields))
        c.execute(sql);
    c.execute(sqlite.addColumnSql("T", "IL", sqlite.columnType({ "IL", db::ftWideString, 20 })));
    c.execute("INSERT INTO T (AD, NOTU, IL) VALUES ('IŞIK', 'Çay', 'İZMİR')");
    c.execute("INSERT INTO T (AD) VALUES ('b')");
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM T WHERE AD='ışık' AND NOTU='çay' AND IL='izmir'")
                  .toInt(),
        1);
    EXPECT_EQ(c.scalar("SELECT MAX(NO) FROM T").toInt(), 2);
    EXPECT_EQ(c.scalar("SELECT length(GID) FROM T WHERE AD='b'").toInt(), 36);
    EXPECT_EQ(c.fieldNames("T"), QStringList({ "GID", "NO", "AD", "NOTU", "IL" }));
    EXPECT_TRUE(c.tableExists("t"));
}

// The modules keep their tables as T-SQL column texts; on SQLite the same text becomes one
// CREATE TABLE: the key numbered by SQLite, other IDENTITY columns by a trigger, texts in Turkish
// order, GUID defaults in the station's form, table constraints and the file group dropped.
TEST(Dialect, SqliteFormOfAServerColumnText)
{
    const QStringList sql = db::sqliteCreateTableSql("PASSES", "PASSID",
        "[PASSID] [int] IDENTITY (1, 1) NOT NULL , [NO] [int] IDENTITY (1, 1) NOT NULL , "
        "[CODE] [nvarchar] (10) NULL DEFAULT ('a,b') , [GID] uniqueidentifier DEFAULT (newid()), "
        "[FOTO] [image] NULL , CONSTRAINT [PK_PASSES] PRIMARY KEY CLUSTERED ([PASSID]) ON "
        "[PRIMARY] ) ON [PRIMARY]");
    ASSERT_EQ(sql.size(), 2);
    EXPECT_EQ(sql.at(0),
        "CREATE TABLE IF NOT EXISTS [PASSES] ([PASSID] INTEGER PRIMARY KEY AUTOINCREMENT, [NO] "
        "INTEGER, [CODE] nvarchar(10) COLLATE TURKISH_CI NULL DEFAULT('a,b'), [GID] "
        "uniqueidentifier DEFAULT(upper(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-' "
        "|| hex(randomblob(2)) || '-' || hex(randomblob(2)) || '-' || hex(randomblob(6)))), "
        "[FOTO] BLOB NULL)");
    EXPECT_EQ(sql.at(1), sqlite.numberingSql("PASSES", "NO"));
    // A text key that the column text leaves nullable is the key all the same.
    EXPECT_EQ(db::sqliteCreateTableSql("K", "CODE", "[CODE] [varchar] (5) NULL )").at(0),
        "CREATE TABLE IF NOT EXISTS [K] ([CODE] varchar(5) COLLATE TURKISH_CI NOT NULL PRIMARY "
        "KEY)");
    bool identity = true;
    EXPECT_EQ(
        db::sqliteColumnDefinition("[ntext] NULL", &identity), "ntext COLLATE TURKISH_CI NULL");
    EXPECT_FALSE(identity);
}
