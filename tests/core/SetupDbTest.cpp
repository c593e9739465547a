/*
 * Tests building and upgrading the set-up database reached through DBSetup, from the table list in
 * TFDMSETUPTABLO, along with its language rows. It also checks the SQL Server texts and helper
 * values TFSDM provides. SetUp opens DBSetup on the station's existing file, while
 * removeSetupDatabase restarts the station without that file so a test can build it from nothing.
 * snapshot and languages turn the database's state into string lists that can be compared before
 * and after a creation.
 */
#include "core/SDM.h"
#include "data/DMSetupTablo.h"
#include "data/VorlaneDB.h"
#include "support/HotelFixture.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/SilentAbort.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

struct SetupDbTest : HotelFixture
{
    void SetUp() override
    {
        HotelFixture::SetUp();
        sdm().DBSetup->open();
    }
    QString setupFile() const { return path("DB/DARVOSETUP.sqlite"); }
    // Starts the station on a server folder without a set-up database.
    void removeSetupDatabase()
    {
        // The station is stopped before the file is removed and started again afterwards. Messages
        // from that restart are then cleared so they do not count against the test, and DBSetup is
        // left closed.
        stopStation();
        QFile::remove(setupFile());
        startStation();
        recorder().clear();
        sdm().DBSetup->close();
    }
    // Every table with its columns and row count: what "unchanged" means.
    QStringList snapshot()
    {
        QStringList out;
        for (const QString &table : sdm().DBSetup->tableNames())
            out << table + ": " + sdm().DBSetup->fieldNames(table).join(',') + " / "
                    + sdm().DBSetup->scalar("SELECT COUNT(*) FROM [" + table + "]").toString();
        // Sorting makes the comparison independent of the order in which tableNames lists the
        // tables.
        out.sort();
        return out;
    }
    QStringList languages()
    {
        QStringList out;
        // Ordering by rowid gives the order in which the languages were inserted, which the tests
        // compare exactly.
        auto query = sdm().OpenQuery("SELECT LANGCODE FROM LANGCODE ORDER BY rowid", sdm().DBSetup);
        for (query->first(); !query->eof(); query->next())
            out << query->field(0)->asString();
        return out;
    }
};

} // namespace

// From a missing file, EnsureSetupDatabase creates each listed table with as many columns as the
// list defines. It also seeds the ten languages in order, without showing any message.
TEST_F(SetupDbTest, IsCreatedWithEveryTableAndTheLanguages)
{
    removeSetupDatabase();
    EXPECT_FALSE(sdm().SetupDatabaseExists());
    sdm().EnsureSetupDatabase();
    EXPECT_TRUE(QFileInfo::exists(setupFile()));
    EXPECT_TRUE(sdm().SetupDatabaseExists());
    for (const auto &table : TFDMSETUPTABLO::Tables()) {
        ASSERT_TRUE(sdm().DBSetup->tableExists(table.name)) << table.name.toStdString();
        EXPECT_EQ(sdm().DBSetup->fieldNames(table.name).size(), table.fields.size())
            << table.name.toStdString();
    }
    EXPECT_EQ(TFDMSETUPTABLO::Tables().size(), 17);
    EXPECT_EQ(TFDMSETUPTABLO::Tables().first().name, "SAYACLAR");
    EXPECT_EQ(
        languages(), QStringList({ "TR", "EN", "DE", "NL", "FR", "RU", "IT", "AR", "TH", "FA" }));
    EXPECT_TRUE(recorder().messages.isEmpty()) << recorder().texts().join('\n').toStdString();
}

// A second creation over a database that already has a dictionary row must leave every table's
// columns and row counts exactly as they were.
TEST_F(SetupDbTest, CreatingTwiceChangesNothing)
{
    removeSetupDatabase();
    sdm().CreateSetupDatabase();
    sdm().DBSetup->execute(
        "INSERT INTO LANGDICT (APPNAME,TYPE,TR,EN) VALUES ('GC',0,'KAYDET','Save')");
    const QStringList first = snapshot();
    sdm().CreateSetupDatabase();
    EXPECT_EQ(snapshot(), first);
}

TEST_F(SetupDbTest, AnOlderDatabaseGetsOnlyWhatItLacks)
{
    // An older set-up database: a table missing, one with fewer columns, one language.
    const int companies = sdm().DBSetup->scalar("SELECT COUNT(*) FROM SIRKETLER").toInt();
    sdm().DBSetup->execute("DELETE FROM LANGCODE WHERE LANGCODE<>'TR'");
    sdm().DBSetup->execute("DROP TABLE OPTIONS");
    sdm().DBSetup->execute("DROP TABLE CITIES");
    sdm().DBSetup->execute(
        "CREATE TABLE CITIES (ID INTEGER PRIMARY KEY AUTOINCREMENT, NAME NVARCHAR(10))");
    sdm().DBSetup->execute("INSERT INTO CITIES (NAME) VALUES ('Bodrum')");
    // The creation adds only what is missing. Companies and the lone TR language stay as they are,
    // CITIES gains columns up to four while keeping its Bodrum row, and the dropped OPTIONS table
    // is created again.
    sdm().CreateSetupDatabase();
    EXPECT_EQ(sdm().DBSetup->scalar("SELECT COUNT(*) FROM SIRKETLER").toInt(), companies);
    EXPECT_EQ(languages(), QStringList { "TR" }) << "a language list with any row is left alone";
    EXPECT_EQ(sdm().DBSetup->fieldNames("CITIES").size(), 4);
    EXPECT_EQ(sdm().DBSetup->scalar("SELECT NAME FROM CITIES").toString(), "Bodrum");
    EXPECT_TRUE(sdm().DBSetup->tableExists("OPTIONS"));
}

TEST_F(SetupDbTest, DictionaryKeysAreUniqueAndReportsAreNumbered)
{
    removeSetupDatabase();
    sdm().CreateSetupDatabase();
    sdm().DBSetup->execute("INSERT INTO LANGDICT (APPNAME,TYPE,TR) VALUES ('GC',0,'KAYDET')");
    // The unique dictionary index rejects 'kaydet' after 'KAYDET' under the same application and
    // type, so TR values are compared without regard to case.
    EXPECT_THROW(
        sdm().DBSetup->execute("INSERT INTO LANGDICT (APPNAME,TYPE,TR) VALUES ('GC',0,'kaydet')"),
        std::exception);
    sdm().DBSetup->execute("INSERT INTO RT_REPORTS (GUID,TITLE) VALUES ('{A}','Bir')");
    sdm().DBSetup->execute("INSERT INTO RT_REPORTS (GUID,TITLE) VALUES ('{B}','İki')");
    // In a freshly created database the second report inserted gets REPORTID 2; TRANSACTION_LOG
    // rows get a 36-character UUID without one being given.
    EXPECT_EQ(sdm().DBSetup->scalar("SELECT REPORTID FROM RT_REPORTS WHERE GUID='{B}'").toInt(), 2);
    sdm().DBSetup->execute("INSERT INTO TRANSACTION_LOG (PROGRAM) VALUES ('GC')");
    EXPECT_EQ(sdm().DBSetup->scalar("SELECT LENGTH(UUID) FROM TRANSACTION_LOG").toInt(), 36);
}

TEST_F(SetupDbTest, MissingLanguageTableStopsWithItsMessage)
{
    sdm().DBSetup->execute("DROP TABLE LANGCODE");
    // Without the LANGCODE table, preparation shows the maintenance message and stops with
    // SilentAbort rather than an ordinary error.
    EXPECT_THROW(sdm().PrepareLanguageTables(), ui::SilentAbort);
    EXPECT_EQ(
        recorder().texts(), QStringList { "Tablo bulunamadı önce genel bakımı çalıştırınız." });
}

TEST(SetupDbSql, ServerTextsAsGiven)
{
    // The server texts are compared character for character, including their uneven spacing and
    // \n\r sequences, so any edit to them shows here.
    EXPECT_EQ(TFSDM::SetupDatabaseCreateSql(),
        QStringList({ "CREATE DATABASE [DARVOSETUP] COLLATE Turkish_CI_AS",
            "ALTER  DATABASE [DARVOSETUP] SET RECOVERY SIMPLE",
            "ALTER  DATABASE [DARVOSETUP] MODIFY FILE (NAME = DARVOSETUP    , SIZE = 30MB, "
            "FILEGROWTH = 10%)",
            "ALTER  DATABASE [DARVOSETUP] MODIFY FILE (NAME = DARVOSETUP_log, SIZE =  5MB, "
            "FILEGROWTH = 10%)" }));
    EXPECT_EQ(TFSDM::SetupCounterTableSql(),
        " CREATE TABLE [dbo].[SAYACLAR]( \n\r \t[TABLENAME] [NVARchar](50) NOT NULL, \n\r "
        "\t[SIRANO] [int] NULL, \n\r  CONSTRAINT [PK_SAYACLAR] PRIMARY KEY CLUSTERED  \n\r ( "
        "\n\r \t[TABLENAME] ASC  \n\r ) ON [PRIMARY] \n\r ) ON [PRIMARY] ");
    EXPECT_EQ(TFSDM::LanguageIndexSql(true),
        "CREATE UNIQUE INDEX LANGDICT_IDX ON [LANGDICT] ([APPNAME],[TYPE],[TR])\r    WITH "
        "(IGNORE_DUP_KEY = ON);");
    const QString seed = TFSDM::LanguageSeedSql(true);
    // The seed inserts languages only when LANGCODE is empty; this matches the earlier test, where
    // a list holding just TR was left alone.
    EXPECT_TRUE(seed.startsWith("IF (SELECT COUNT(*) FROM LANGCODE)=0"));
    EXPECT_TRUE(seed.contains("INSERT INTO LANGCODE (LANGCODE,LANGNAME) VALUES ('TR','TURKCE')\r\n"
                              "INSERT INTO LANGCODE (LANGCODE,LANGNAME) VALUES ('EN','ENGLISH')"));
    EXPECT_EQ(seed.count("INSERT INTO LANGCODE"), 10);
}

TEST(SetupDbUtilities, GuidTextWithoutBraces)
{
    // A GUID string is 36 characters with four hyphens and no braces, and two calls give different
    // values; the program version has four dot-separated parts.
    const QString a = TFSDM::NewGuidString();
    EXPECT_EQ(a.size(), 36);
    EXPECT_EQ(a.count('-'), 4);
    EXPECT_FALSE(a.contains('{') || a.contains('}'));
    EXPECT_NE(a, TFSDM::NewGuidString());
    EXPECT_EQ(TFSDM::GetExeVersion().split('.').size(), 4);
}
