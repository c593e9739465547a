// Schema maintenance on the SQLite server folder of the demo hotel, and the fixed SQL Server
// texts.

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/DMOnTablo.h"
#include "data/DMStdTablo.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/sys/FormatSettings.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"
#include "tests/support/HotelFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// Declared type of every column, by name.
QMap<QString, QString> columnTypes(db::Connection &c, const QString &table)
{
    QMap<QString, QString> types;
    QSqlQuery q
        = c.run(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"), { table });
    while (q.next())
        types.insert(q.value(0).toString().toUpper(), q.value(1).toString().toUpper());
    return types;
}

QString createText(db::Connection &c, const QString &table)
{
    // Returns the CREATE text SQLite keeps for a table or view of that name. Tests compare it to
    // see whether a step rebuilt the object.
    return c.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name=?"), { table })
        .toString();
}

// The column is the table's key, numbered by the engine.
bool isNumberedKey(db::Connection &c, const QString &table, const QString &column)
{
    QSqlQuery q = c.run(QStringLiteral("SELECT type, pk FROM pragma_table_info(?) WHERE name=?"),
        { table, column });
    // All three must hold: the declared type is INTEGER, the column is the first key column, and
    // the table was created with AUTOINCREMENT, so SQLite never reuses a number.
    return q.next() && q.value(0).toString().toUpper() == QLatin1String("INTEGER")
        && q.value(1).toInt() == 1 && createText(c, table).contains(QLatin1String("AUTOINCREMENT"));
}

} // namespace

class SchemaTest : public HotelFixture
{
protected:
    db::Connection &db() { return *sdm().DB; }
    QString flag(const QString &section, const QString &key)
    {
        // Maintenance steps record their work as CONFIG rows. The value is "1" once a step has
        // succeeded and "0" after a failed attempt.
        return db()
            .scalar(QStringLiteral("SELECT VALUESTR FROM CONFIG WHERE SECTIONSTR=? AND "
                                   "KEYNAME=?"),
                { section, key })
            .toString();
    }
};

TEST(SchemaSqlTest, FixedSqlServerTexts)
{
    // The table name is bracketed inside N'...' with its quotes doubled, as the A'B check below
    // shows.
    EXPECT_EQ(TFSDM::TableExistsSql("RESGIRISCIKIS"),
        "select * from sysobjects where id = object_id(N'[dbo].[RESGIRISCIKIS]') and "
        "OBJECTPROPERTY(id, N'IsUserTable') = 1");
    // Gives two statements: the guarded CREATE TABLE, then a guarded ALTER that adds the primary
    // key and a unique index on the key column, named PK_ and IX_ plus the table name.
    const QStringList create = TFSDM::CreateTableIfMissingSql("TDMENU", "MENUID", "[A] INT )");
    ASSERT_EQ(create.size(), 2);
    EXPECT_EQ(create.at(0),
        "if not exists (select * from sysobjects where id = object_id(N'[dbo].[TDMENU]') and "
        "OBJECTPROPERTY(id, N'IsUserTable') = 1) CREATE TABLE [dbo].[TDMENU] ( [A] INT )");
    EXPECT_EQ(create.at(1),
        "IF  NOT EXISTS (SELECT * FROM sys.indexes WHERE object_id = OBJECT_ID(N'TDMENU') AND "
        "name = N'PK_TDMENU')   ALTER TABLE [dbo].[TDMENU] WITH NOCHECK ADD CONSTRAINT "
        "[PK_TDMENU] PRIMARY KEY  CLUSTERED \t( [MENUID] )  ON [PRIMARY] ,\tCONSTRAINT "
        "[IX_TDMENU] UNIQUE  NONCLUSTERED \t(\t\t[MENUID] \t)  ON [PRIMARY] ");
    // The column is added only when syscolumns has no column of that name for the table.
    EXPECT_EQ(TFSDM::AddFieldIfMissingSql("USER", "SIFRESIFRELI", "BIT"),
        "IF NOT EXISTS (SELECT * FROM syscolumns INNER JOIN sysobjects ON sysobjects.id = "
        "SYSCOLUMNS.id  WHERE SYSCOLUMNS.NAME = 'SIFRESIFRELI' AND sysobjects.name = 'USER')  "
        "ALTER TABLE [USER] ADD [SIFRESIFRELI] BIT");
    // A column as wide already, or of unlimited size (-1), is left alone.
    EXPECT_EQ(TFSDM::WidenTextColumnSql("USER", "SIFRESI", 100),
        "IF EXISTS (SELECT * FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'USER' AND "
        "COLUMN_NAME = 'SIFRESI' AND CHARACTER_MAXIMUM_LENGTH BETWEEN 1 AND 99)  ALTER TABLE "
        "[USER] ALTER COLUMN [SIFRESI] NVARCHAR(100) NULL");
    // A quote in a name cannot end the literal it stands in.
    EXPECT_TRUE(TFSDM::TableExistsSql("A'B").contains("[A''B]"));

    struct Case
    {
        TFSDM::VersionedKind kind;
        const char *drop;
        const char *create;
    };
    // Each kind has its own drop: a view only if sys.views has it, a function only if SYSOBJECTS
    // counts one, and a procedure with no guard.
    const Case cases[] = {
        { TFSDM::vkView,
            "IF  EXISTS (SELECT * FROM sys.views WHERE object_id = OBJECT_ID(N'LOGLISTESI')) \r "
            "DROP VIEW LOGLISTESI",
            " CREATE VIEW LOGLISTESI AS \r\nBODY" },
        { TFSDM::vkFunction,
            " IF (SELECT COUNT(*) FROM SYSOBJECTS WHERE name='LOGLISTESI')=1 \r DROP FUNCTION "
            "LOGLISTESI",
            " CREATE FUNCTION LOGLISTESI \r\nBODY" },
        { TFSDM::vkProcedure, " DROP PROCEDURE [dbo].[LOGLISTESI]",
            " CREATE  PROCEDURE [dbo].[LOGLISTESI]  \r\nBODY" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TFSDM::DropVersionedObjectSql(c.kind, "LOGLISTESI"), c.drop);
        EXPECT_EQ(TFSDM::CreateVersionedObjectSql(c.kind, "LOGLISTESI", "BODY"), c.create);
    }

    // Turkish settings give the dd.MM.yyyy date and the HH:mm:ss time seen in the stamps below.
    sys::FormatSettings::setTurkish();
    const QDateTime at(QDate(2024, 5, 17), QTime(10, 30, 0));
    // The comment starts with two CR LF pairs and holds the version, the user code and the
    // formatted time.
    EXPECT_EQ(TFSDM::VersionComment(TFSDM::vkView, "3", "DEMO", at),
        "\r\n\r\n/* Ver No:3  Created by DEMO at 17.05.2024 10:30:00 */");
    EXPECT_EQ(TFSDM::VersionComment(TFSDM::vkProcedure, "2 DB", "DEMO", at),
        "\r\n\r\n/* Ver No:2 DB Created by DEMO at 17.05.2024 10:30:00 */");
    // A user code cannot close the comment and append SQL of its own.
    EXPECT_FALSE(
        TFSDM::VersionComment(TFSDM::vkView, "3", "X*/ DROP TABLE LOG --", at).contains("X*/"));

    // A new database gets the Turkish case-insensitive collation and simple recovery.
    EXPECT_EQ(TFSDM::CreateDatabaseSql("YENIOTEL"),
        QStringList({ "CREATE DATABASE [YENIOTEL] COLLATE Turkish_CI_AS ",
            "ALTER  DATABASE [YENIOTEL]  SET RECOVERY SIMPLE   " }));
    // The key column text also closes the column list with ON [PRIMARY]. The type follows the
    // field type, a GUID key gets newid() as its default, and a blob type gives empty text.
    EXPECT_EQ(
        TFSDM::KeyColumnText("SIRANO", db::ftInteger, 0), "SIRANO INT NOT NULL ) ON [PRIMARY] ");
    EXPECT_EQ(TFSDM::KeyColumnText("TABLENAME", db::ftWideString, 50),
        "TABLENAME NVARCHAR(50) NOT NULL ) ON [PRIMARY] ");
    EXPECT_EQ(TFSDM::KeyColumnText("UUID", db::ftGuid, 0),
        "UUID [uniqueidentifier] NOT NULL DEFAULT (newid())) ON [PRIMARY] ");
    EXPECT_EQ(TFSDM::KeyColumnText("X", db::ftBlob, 0), QString());
    // The server runs the counter's read and increment as one statement.
    EXPECT_TRUE(TFSDM::NextCounterValueSql(db::dialectFor(db::Engine::SqlServer)).contains("OUTPUT deleted.SIRANO"));
    // The counter procedure quotes the column name through QUOTENAME.
    EXPECT_TRUE(TFSDM::CounterProcedureBody().contains("QUOTENAME(@FIELDNAME)"));
}

TEST(SchemaSqlTest, StoredConnectionTextHoldsNoPassword)
{
    struct Case
    {
        const char *in;
        const char *out;
    };
    const Case cases[] = {
        { "Provider=SQLOLEDB;User ID=SA;Password=gizli;Persist Security Info=True;Initial "
          "Catalog=OTEL;Data Source=SRV",
            "Provider=SQLOLEDB;User ID=SA;Persist Security Info=False;Initial Catalog=OTEL;Data "
            "Source=SRV" },
        { "Provider=SQLOLEDB;User ID=SA;Password=\"a;b=c\";Persist Security Info=True;Initial "
          "Catalog=X;Data Source=S",
            "Provider=SQLOLEDB;User ID=SA;Persist Security Info=False;Initial Catalog=X;Data "
            "Source=S" },
        { "Provider=SQLOLEDB;User ID=SA;Persist Security Info=False;Initial Catalog=OTEL;Data "
          "Source=sqlite:DB",
            "Provider=SQLOLEDB;User ID=SA;Persist Security Info=False;Initial Catalog=OTEL;Data "
            "Source=sqlite:DB" },
    };
    // The Password part is dropped even when quoted around ";" and "=", and Persist Security Info
    // becomes False. Text without a password comes back unchanged.
    for (const Case &c : cases)
        EXPECT_EQ(TFSDM::ConnectionTextWithoutPassword(c.in), c.out) << c.in;
}

TEST_F(SchemaTest, TableIsCreatedOnceWithItsKeyAndLeftAloneAfterwards)
{
    // Makes TDMENU and TDCONNSTR, with MENUID as an INTEGER AUTOINCREMENT key.
    sdm().EnsureMenuAndConnectionTables();
    ASSERT_TRUE(sdm().TableExists("TDMENU"));
    ASSERT_TRUE(sdm().TableExists("TDCONNSTR"));
    EXPECT_TRUE(isNumberedKey(db(), "TDMENU", "MENUID"));

    EXPECT_EQ(columnTypes(db(), "TDMENU").value("CAPTION"), "NVARCHAR(200)");
    // QMap keys come back sorted, hence the alphabetical order.
    EXPECT_EQ(columnTypes(db(), "TDCONNSTR").keys(),
        QStringList({ "ADI", "CONNSTR", "DBNAME", "DEFAULTSTR", "TDCONNSTRID" }));

    db().execute("INSERT INTO TDMENU (FORMADI,CAPTION) VALUES ('A','B')");
    db().execute("INSERT INTO TDMENU (FORMADI,CAPTION) VALUES ('C','D')");
    // The two rows get keys 1 and 2 from the engine.
    EXPECT_EQ(db().scalar("SELECT MAX(MENUID) FROM TDMENU").toInt(), 2);
    const QString before = createText(db(), "TDMENU");
    // A second run must find both tables and change neither their text nor their rows.
    sdm().EnsureMenuAndConnectionTables();
    EXPECT_EQ(createText(db(), "TDMENU"), before);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM TDMENU").toInt(), 2);

    // A key that is not numbered, a numbered column beside it, and text without case.
    sdm().CreateTableIfMissing("PASSES", "CODE",
        "[CODE] [nvarchar] (10) NULL , [NO] [int] IDENTITY (1, 1) NOT NULL , [NOTE] [ntext] NULL "
        ") ON [PRIMARY]");
    // "a1" and "a2" go in lower-case, yet the lookup by "A2" finds the second row, whose NO was
    // numbered 2.
    db().execute("INSERT INTO PASSES (CODE,NOTE) VALUES ('a1','x')");
    db().execute("INSERT INTO PASSES (CODE,NOTE) VALUES ('a2','y')");
    EXPECT_EQ(db().scalar("SELECT NO FROM PASSES WHERE CODE='A2'").toInt(), 2);
    // "A1" clashes with the existing "a1", so the key compares without case and rejects the row.
    EXPECT_THROW(db().execute("INSERT INTO PASSES (CODE) VALUES ('A1')"), db::Error);

    // A table that was there without a key gets the key's uniqueness.
    db().execute("CREATE TABLE LOOSE (K INT, V INT)");
    // LOOSE already exists without a key. The call keeps the table but makes K unique, so the
    // second row with K=1 fails.
    sdm().CreateTableIfMissing("LOOSE", "K", "[K] [int] NOT NULL ) ON [PRIMARY]");
    db().execute("INSERT INTO LOOSE (K,V) VALUES (1,1)");
    EXPECT_THROW(db().execute("INSERT INTO LOOSE (K,V) VALUES (1,2)"), db::Error);
}

TEST_F(SchemaTest, MissingFieldsAreAddedWithTheirMappedTypes)
{
    // The table already has two of the defined fields and one row, which must survive.
    db().execute("CREATE TABLE MUSTERI (MUSTERIID INT NOT NULL PRIMARY KEY, ADI NVARCHAR(30))");
    db().execute("INSERT INTO MUSTERI (MUSTERIID,ADI) VALUES (1,'Ali')");
    TDDSet set;
    set.setConnection(sdm().DB);
    set.seteTableName("MUSTERI");
    set.DefineField("MUSTERIID", db::ftInteger);
    set.DefineField("ADI", db::ftWideString, 30);
    set.DefineField("UNVAN", db::ftWideString, 40);
    set.DefineField("NOTLAR", db::ftWideMemo);
    set.DefineField("USER", db::ftWideString, 15); // a reserved word: only works bracketed
    set.DefineField("BAKIYE", db::ftFloat);
    set.DefineField("TUTAR", db::ftBCD);
    set.DefineField("GELIS", db::ftDateTime);
    set.DefineField("AKTIF", db::ftBoolean);
    set.DefineField("ADET", db::ftSmallint);
    set.DefineField("GARIP", db::ftVariant);
    // Each defined field missing from MUSTERI is added with a type mapped from its field type, and
    // the set ends up open.
    sdm().AddMissingFields(&set);

    const auto types = columnTypes(db(), "MUSTERI");
    EXPECT_EQ(types.value("UNVAN"), "NVARCHAR(40)");
    EXPECT_EQ(types.value("NOTLAR"), "NTEXT"); // text stays text, never a binary column
    EXPECT_EQ(types.value("USER"), "NVARCHAR(15)");
    EXPECT_EQ(types.value("BAKIYE"), "FLOAT");
    EXPECT_EQ(types.value("TUTAR"), "DECIMAL(18,2)");
    EXPECT_EQ(types.value("GELIS"), "DATETIME");
    EXPECT_EQ(types.value("AKTIF"), "BIT");
    EXPECT_EQ(types.value("ADET"), "SMALLINT");
    // A variant field has no mapped type: it is skipped and named in a single message.
    EXPECT_FALSE(types.contains("GARIP"));
    EXPECT_EQ(recorder().texts(), QStringList({ "Bu Alan Tipi Bulunamadı; Field Name :GARIP" }));
    EXPECT_TRUE(set.active());
    // The existing row keeps its value through the additions.
    EXPECT_EQ(db().scalar("SELECT ADI FROM MUSTERI WHERE MUSTERIID=1").toString(), "Ali");
}

TEST_F(SchemaTest, AddFieldIfMissingFlagsOnlyAColumnThatIsThere)
{
    const QString section = "Guncelleme YeniAlanlar";
    // The flag key is the table and column followed by Eklendi, under the YeniAlanlar section.
    EXPECT_TRUE(sdm().AddFieldIfMissing("DOVIZ", "SEMBOL", "NVARCHAR (5)"));
    EXPECT_TRUE(columnTypes(db(), "DOVIZ").contains("SEMBOL"));
    EXPECT_EQ(flag(section, "DOVIZ SEMBOL Eklendi"), "1");

    // Added by hand before: flagged, nothing changes.
    db().execute("ALTER TABLE DOVIZ ADD COLUMN ELLE INT");
    const QString before = createText(db(), "DOVIZ");
    // An existing column counts as done: the call returns true and sets the flag without touching
    // the table.
    EXPECT_TRUE(sdm().AddFieldIfMissing("DOVIZ", "ELLE", "INT"));
    EXPECT_EQ(createText(db(), "DOVIZ"), before);
    EXPECT_EQ(flag(section, "DOVIZ ELLE Eklendi"), "1");

    // A failed attempt is tried again next time.
    EXPECT_FALSE(sdm().AddFieldIfMissing("YOKTABLO", "A", "INT"));
    // A failed add leaves the flag at "0" and shows nothing.
    EXPECT_EQ(flag(section, "YOKTABLO A Eklendi"), "0");
    EXPECT_TRUE(recorder().texts().isEmpty());

    SqlServerMode = false; // a single file: nothing is done
    EXPECT_FALSE(sdm().AddFieldIfMissing("DOVIZ", "TEKDOSYA", "INT"));
    EXPECT_FALSE(columnTypes(db(), "DOVIZ").contains("TEKDOSYA"));
    // Restored so that later tests run in server mode again.
    SqlServerMode = true;
}

TEST_F(SchemaTest, TextColumnIsWidenedOnceAndKeepsItsRows)
{
    const QString section = "Guncelleme YeniAlanlar";
    // The table has a collation, an AUTOINCREMENT key and an index on the column to be widened;
    // all of them must survive the rebuild.
    db().execute("CREATE TABLE KASA (KASAID INTEGER PRIMARY KEY AUTOINCREMENT, "
                 "[SIFRESI] NVARCHAR(15) COLLATE TURKISH_CI, SIFRESIFRELI BIT, "
                 "NOTU NVARCHAR(15))");
    db().execute("CREATE INDEX KASA_SIFRESI ON KASA (SIFRESI)");
    // This value is compared after widening to show that rows are carried over.
    db().execute("INSERT INTO KASA (SIFRESI,SIFRESIFRELI,NOTU) VALUES ('048049050',1,'ilk')");

    // Widening from 15 to 100 succeeds and is flagged under a key that includes the new size.
    EXPECT_TRUE(sdm().WidenTextColumn("KASA", "SIFRESI", 100));
    EXPECT_EQ(flag(section, "KASA SIFRESI 100 Genisletildi"), "1");
    const QMap<QString, QString> types = columnTypes(db(), "KASA");
    EXPECT_EQ(types.value("SIFRESI"), "NVARCHAR(100)");
    // The other columns, the collation and the numbering stay as they were.
    EXPECT_EQ(types.value("SIFRESIFRELI"), "BIT");
    EXPECT_EQ(types.value("NOTU"), "NVARCHAR(15)");
    EXPECT_TRUE(createText(db(), "KASA").contains("COLLATE TURKISH_CI"));
    EXPECT_TRUE(isNumberedKey(db(), "KASA", "KASAID"));
    // SQLite's integrity check confirms that the rebuilt table and its index agree.
    EXPECT_EQ(db().scalar("PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(db().scalar("SELECT SIFRESI FROM KASA WHERE NOTU='ilk'").toString(), "048049050");
    // The station reads the new size, and a long text goes in.
    db::Query q;
    q.setConnection(&db());
    q.setSql("SELECT * FROM KASA");
    q.open();
    // A query opened afterwards reports the new size of 100 for the field.
    EXPECT_EQ(q.fieldByName("SIFRESI")->size(), 100);
    q.close();
    // A 99-character value is stored whole.
    db().execute("INSERT INTO KASA (SIFRESI,NOTU) VALUES (?, 'uzun')", { QString(99, '1') });
    EXPECT_EQ(db().scalar("SELECT LENGTH(SIFRESI) FROM KASA WHERE NOTU='uzun'").toInt(), 99);

    // Flagged: a second call does nothing.
    const QString before = createText(db(), "KASA");
    EXPECT_TRUE(sdm().WidenTextColumn("KASA", "SIFRESI", 100));
    EXPECT_EQ(createText(db(), "KASA"), before);

    // A column wider already is not narrowed; a missing table is tried again next time.
    EXPECT_TRUE(sdm().WidenTextColumn("KASA", "SIFRESI", 50));
    EXPECT_EQ(columnTypes(db(), "KASA").value("SIFRESI"), "NVARCHAR(100)");
    EXPECT_FALSE(sdm().WidenTextColumn("YOKTABLO", "SIFRESI", 100));
    EXPECT_EQ(flag(section, "YOKTABLO SIFRESI 100 Genisletildi"), "0");
    EXPECT_TRUE(recorder().texts().isEmpty());
}

TEST_F(SchemaTest, VersionedViewIsMadeOncePerVersionAndFlaggedOnlyAfterSuccess)
{
    // The view body uses server spellings, such as bracketed reserved names and WITH(NOLOCK),
    // which the SQLite connection accepts here.
    const QString body = " SELECT LOGID,TARIH,SAAT,[USER] AS KULLANICI,ISLEM,[TABLE] AS TABLOADI,"
                         "ICERIK1,KAYITNO,DEGISIKLIK FROM [LOG] WITH(NOLOCK) ";
    // The flag key is the object name, the version and Olusturuldu, under Guncelleme.
    EXPECT_TRUE(sdm().CreateVersionedView("3", "LOGLISTESI", body));
    EXPECT_EQ(flag("Guncelleme", "LOGLISTESI 3 Olusturuldu"), "1");
    db().execute("INSERT INTO LOG (TARIH,SAAT,[USER],ISLEM,[TABLE]) VALUES "
                 "('2024-05-17','10:30:00','DEMO','SIL','RES')");
    // Querying through the view's aliases shows it works on the LOG row just added.
    EXPECT_EQ(
        db().scalar("SELECT TABLOADI FROM LOGLISTESI WHERE KULLANICI='DEMO'").toString(), "RES");
    // The created text carries the version comment.
    EXPECT_TRUE(createText(db(), "LOGLISTESI").contains("/* Ver No: 3  Created by"));

    // The same version again leaves the view as it is, even one changed by hand.
    db().execute("DROP VIEW LOGLISTESI");
    db().execute("CREATE VIEW LOGLISTESI AS SELECT 1 AS ELLE");
    // Returns true without rebuilding, because the flag for version 3 is already set.
    EXPECT_TRUE(sdm().CreateVersionedView("3", "LOGLISTESI", body));
    EXPECT_TRUE(createText(db(), "LOGLISTESI").contains("ELLE"));

    // A new version is dropped and made again, once.
    EXPECT_TRUE(sdm().CreateVersionedView("4", "LOGLISTESI", body));
    // Version 4 has no flag, so the view is dropped and remade with the new stamp.
    EXPECT_TRUE(createText(db(), "LOGLISTESI").contains("Ver No: 4"));

    // A failure only traced leaves the flag down, so the next start tries again.
    EXPECT_FALSE(sdm().CreateVersionedView("5", "LOGLISTESI", " SELECT FROM WHERE "));
    // Invalid SQL returns false, leaves the flag down and shows nothing while technical messages
    // are off.
    EXPECT_EQ(flag("Guncelleme", "LOGLISTESI 5 Olusturuldu"), "0");
    EXPECT_TRUE(recorder().texts().isEmpty());

    // Reported when the computer asks for technical messages; the operation ends.
    sdm().WriteComputerConfig("Database Islemleri", "Teknik Hata Mesajlarini Uyar", "1");
    // With the station's technical-message setting on, the same failure shows one message and
    // throws SilentAbort.
    EXPECT_THROW(
        sdm().CreateVersionedView("6", "LOGLISTESI", " SELECT FROM WHERE "), ui::SilentAbort);
    EXPECT_EQ(recorder().messages.size(), 1);
    EXPECT_EQ(flag("Guncelleme", "LOGLISTESI 6 Olusturuldu"), "0");

    // SQLite does in C++ what server functions and procedures do: nothing is made or flagged.
    EXPECT_TRUE(sdm().CreateVersionedProcedure(
        "2 DB", "SPREADID2", "(@A int) AS SELECT 1", nullptr, true, false));
    EXPECT_NE(flag("Guncelleme", "SPREADID2 2 DB Olusturuldu"), "1");
}

TEST_F(SchemaTest, CountersHandOutEachNumberOnceAndReportFailures)
{
    struct Step
    {
        const char *setup;
        qint64 expected;
        int stored;
    };
    // In each step the stored SIRANO ends one above the number handed out. A missing row or a NULL
    // hands out 1 and stores 2; a stored 41 hands out 41 and stores 42.
    const Step steps[] = {
        { nullptr, 1, 2 }, // no row: 1, and the row holds 2
        { nullptr, 2, 3 },
        { "UPDATE SAYACLAR SET SIRANO=NULL WHERE TABLENAME='BELGE'", 1, 2 },
        { "UPDATE SAYACLAR SET SIRANO=41 WHERE TABLENAME='BELGE'", 41, 42 },
    };
    // Steps run in order on one counter, so each starts from what the previous step stored.
    for (const Step &s : steps) {
        if (s.setup)
            db().execute(s.setup);
        EXPECT_EQ(sdm().NextCounterValue("BELGE"), s.expected);
        EXPECT_EQ(
            db().scalar("SELECT SIRANO FROM SAYACLAR WHERE TABLENAME='BELGE'").toInt(), s.stored);
    }
    // A name with a quote is data, not SQL.
    EXPECT_EQ(sdm().NextCounterValue("O'BRIEN"), 1);

    // A table key starts after the largest key when its counter row is missing.
    EXPECT_EQ(TFSDM::NextTableKey(db(), "RES", "KNO"),
        db().scalar("SELECT MAX(KNO) FROM RES").toLongLong() + 1);

    // A counter that cannot be read is reported and ends the operation: no number comes back.
    db().execute("DROP TABLE SAYACLAR");
    // A view named SAYACLAR can be read but not updated, so the counter step fails.
    db().execute("CREATE VIEW SAYACLAR AS SELECT 'X' AS TABLENAME, 1 AS SIRANO");
    EXPECT_THROW(sdm().NextCounterValue("BELGE"), ui::SilentAbort);
    ASSERT_EQ(recorder().texts().size(), 1);
    EXPECT_TRUE(recorder().texts().first().startsWith(
        "Sıradaki Fis No Okunamıyor; Sayaclar Dosyasına Bakım Yaptırınız.("));
    // The failure leaves no transaction open on the connection.
    EXPECT_FALSE(db().inTransaction());
}

// Worker of the two-station test: draws keys from the file named in the environment.
TEST(SchemaCounterWorker, Draw)
{
    // The parent test passes the database file through this variable; run on its own, the worker
    // skips.
    const QString file = qEnvironmentVariable("VORLANE_COUNTER_FILE");
    if (file.isEmpty())
        GTEST_SKIP() << "runs only as a worker of TwoStationsNeverShareANumber";
    TVorlaneDB c;
    // The Jet provider text with Data Source naming the file is the same form the parent used to
    // create it.
    c.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file);
    c.open();
    QStringList drawn;
    // Draws 150 keys one after another, each through NextTableKey on MUSTERI.
    for (int i = 0; i < 150; ++i)
        drawn << QString::number(TFSDM::NextTableKey(c, "MUSTERI", "MUSTERIID"));
    // Printed on one line after "KEYS " so the parent can find the keys in the gtest output.
    std::printf("KEYS %s\n", qPrintable(drawn.join(',')));
}

TEST(SchemaCounterTest, TwoStationsNeverShareANumber)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("company.sqlite");
    {
        // The block ends this connection's lifetime before the workers start.
        TVorlaneDB c;
        c.setCreateIfMissing(true);
        c.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file);
        c.open();
        c.execute(
            "CREATE TABLE SAYACLAR (TABLENAME NVARCHAR(50) NOT NULL PRIMARY KEY, SIRANO INT)");
        c.execute("CREATE TABLE MUSTERI (MUSTERIID INT NOT NULL PRIMARY KEY)");
        // MUSTERI's largest key is 7, and SAYACLAR has no MUSTERI row.
        c.execute("INSERT INTO MUSTERI VALUES (7)");
    }
    // Both stations start with the counter row missing, so the first draws race to seed it.
    QList<QProcess *> stations;
    for (int i = 0; i < 2; ++i) {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VORLANE_COUNTER_FILE", file);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        // Each station runs this same binary, filtered to the worker test, under the offscreen
        // platform so no display is needed.
        p->start(
            QCoreApplication::applicationFilePath(), { "--gtest_filter=SchemaCounterWorker.Draw" });
        stations << p;
    }
    QList<qint64> all;
    for (QProcess *p : stations) {
        // Waits up to two minutes for each worker.
        ASSERT_TRUE(p->waitForFinished(120000));
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        const int at = out.indexOf("KEYS ");
        ASSERT_GE(at, 0) << qPrintable(out) << qPrintable(p->readAllStandardError());
        // Reads the comma-separated keys from after "KEYS " to the end of that line.
        for (const QString &n : out.mid(at + 5).section('\n', 0, 0).split(','))
            all << n.toLongLong();
        delete p;
    }
    ASSERT_EQ(all.size(), 300);
    const QSet<qint64> distinct(all.begin(), all.end());
    // 300 numbers, all different, running from 8 to 307, form one unbroken block of 300 right
    // after the existing key 7. Neither station skipped or repeated a number.
    EXPECT_EQ(distinct.size(), 300);
    EXPECT_EQ(*std::min_element(all.begin(), all.end()), 8);
    EXPECT_EQ(*std::max_element(all.begin(), all.end()), 307);
}

TEST_F(SchemaTest, CompanyDatabaseNameIsChecked)
{
    const QString folder = path("DB");
    const QStringList before = QDir(folder).entryList(QDir::Files);
    // Each name breaks a rule: path characters, a space, a quote and a bracket, a semicolon, a
    // non-ASCII letter, and 65 characters, one more than the 64 accepted below.
    const char *const bad[] = { "../evil", "a b", "x'y]", "OTEL;DROP", "Şirket",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLM" };
    for (const char *name : bad) {
        recorder().clear();
        // Each bad name is refused with exactly one message and a SilentAbort.
        EXPECT_THROW(sdm().DMDatabaseYarat(QString::fromUtf8(name)), ui::SilentAbort) << name;
        ASSERT_EQ(recorder().texts().size(), 1) << name;
        EXPECT_TRUE(recorder().texts().first().startsWith("Şirket adı yalnızca")) << name;
    }
    recorder().clear();
    // A name that already exists gets its own message and also aborts.
    EXPECT_THROW(sdm().DMDatabaseYarat("OTEL"), ui::SilentAbort);
    EXPECT_EQ(recorder().texts(), QStringList({ "Bu veritabanı zaten mevcut!" }));
    // An empty answer to the prompt gives up quietly.
    TFSDM::AskCompanyName = [](const QString &) { return QString(); };
    // When the prompt hook returns empty text, the call returns false.
    EXPECT_FALSE(sdm().DMDatabaseYarat());
    // The static hook is cleared so later tests use the normal prompt.
    TFSDM::AskCompanyName = nullptr;
    // None of these attempts left a file in the DB folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), before);
    EXPECT_TRUE(TFSDM::IsValidDatabaseName(QString(64, 'A')));
}

TEST_F(SchemaTest, NewCompanyDatabaseGetsTheModuleTablesAndIsRegisteredWithoutPassword)
{
    QString asked;
    // Records the prompt text and answers with the new company name.
    TFSDM::AskCompanyName = [&asked](const QString &prompt) {
        asked = prompt;
        return QStringLiteral("YENIOTEL");
    };
    recorder().answer(mrNo); // not the database opened at start
    // 3 and 1 are stored as ORKVERSION and MODUL in the new SIRKETLER row.
    const bool made = sdm().DMDatabaseYarat({}, 3, 1);
    TFSDM::AskCompanyName = nullptr;
    ASSERT_TRUE(made) << qPrintable(recorder().texts().join('\n'));
    EXPECT_EQ(asked, "Şirket Adını Giriniz ");
    EXPECT_EQ(recorder().texts(),
        QStringList({ "Bu veritabanının açılışta otomatik olarak gelmesini ister misiniz.?" }));
    EXPECT_TRUE(sdm().DatabaseExists("YENIOTEL"));
    // Answering No leaves DatabaseOverride empty, so the station keeps its own database.
    EXPECT_TRUE(DatabaseOverride.isEmpty());

    TVorlaneDB company;
    // Opens the new company database with the same kind of connection text, relative to the
    // fixture folder.
    company.setBaseFolder(folder().path());
    company.setConnectionString("Provider=SQLOLEDB;User ID=SA;Initial Catalog=YENIOTEL;Data "
                                "Source=sqlite:DB");
    company.open();
    // Every table of both modules must exist, with its fields in the schema's order.
    for (const TSchemaTable &t : TFDMSTDTABLO::Tables() + TFDMONTABLO::Tables()) {
        ASSERT_TRUE(company.tableExists(t.name)) << qPrintable(t.name);
        QStringList expected;
        for (const TSchemaField &f : t.fields)
            expected << f.name;
        EXPECT_EQ(company.fieldNames(t.name), expected) << qPrintable(t.name);
    }
    // Setting keys compare without case, as on the server.
    EXPECT_TRUE(createText(company, "CONFIG").contains("COLLATE TURKISH_CI"));
    EXPECT_TRUE(isNumberedKey(company, "USER", "USERID"));

    // The SIRKETLER register is on the setup connection, which is opened here if needed.
    db::Connection &setup = *sdm().DBSetup;
    if (!setup.isOpen())
        setup.open();
    QSqlQuery row
        = setup.run("SELECT SIRKETCS, ORKVERSION, MODUL FROM SIRKETLER WHERE SIRKETADI='YENIOTEL'");
    ASSERT_TRUE(row.next());
    EXPECT_TRUE(row.value(0).toString().contains("Initial Catalog=YENIOTEL"));
    // The stored connection text names the new catalog but holds no password.
    EXPECT_FALSE(row.value(0).toString().contains("Password", Qt::CaseInsensitive));
    EXPECT_EQ(row.value(1).toInt(), 3);
    EXPECT_EQ(row.value(2).toInt(), 1);
    // The station's own database name stays as configured.
    EXPECT_EQ(sdm().ReadDatabaseIni("SQL Server Params", "Database Name"), "OTEL");
}

TEST_F(SchemaTest, ModuleTablesAreCheckedAgainWithoutLosingRows)
{
    // Running the module's tables over the demo data must keep the existing rows.
    sdm().CreateTablesFromModule<TFDMONTABLO>();
    const int stays = db().scalar("SELECT COUNT(*) FROM RES").toInt();
    ASSERT_GT(stays, 0);
    // A column the demo table lacks is added; the rows stay.
    EXPECT_TRUE(db().fieldNames("CIN").contains("CINID"));
    sdm().CreateTablesFromModule<TFDMONTABLO>();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM RES").toInt(), stays);
    // The stays' counter was seeded past the largest stay number.
    EXPECT_EQ(db().scalar("SELECT SIRANO FROM SAYACLAR WHERE TABLENAME='RES'").toLongLong(),
        db().scalar("SELECT MAX(KNO) FROM RES").toLongLong() + 2);
    // Neither run shows a message.
    EXPECT_TRUE(recorder().texts().isEmpty()) << qPrintable(recorder().texts().join('\n'));
}
