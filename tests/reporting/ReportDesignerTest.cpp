/*
 * Tests TVorReportDesigner's storage of report definitions in RT_REPORTS tables, together with its
 * pure text helpers. ReportStoreTest builds a station whose setup database DARVOSETUP sits beside
 * a STD_REPORTS central store. It replaces the central-connection, access-code and design-right
 * hooks with lambdas driven by its fields. Definitions are saved, loaded, refused and sent to the
 * central store, and every stored column is read back through the company connection with the
 * DB..TABLE form. The free tests cover the SQL texts, the BUGUN macro, copying, new-report
 * creation, RPR file import and the stored form of a layout.
 */
#include "reporting/ReportDesigner.h"
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "reporting/ReportGrid.h"
#include "support/HotelFixture.h"

#include <QFile>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The three bytes of the UTF-8 byte order mark, put at the front of grid layouts so tests can
// check whether it is kept or stripped.
const QByteArray Bom("\xEF\xBB\xBF");

// A station with its set-up database, and the central store as STD_REPORTS beside it in the
// server folder. The central server's connection is one on the company database, so both
// stores are reached by attaching their files.
struct ReportStoreTest : HotelFixture
{
    void SetUp() override
    {
        HotelFixture::SetUp();
        sdm().DB->open();
        sdm().DBSetup->open();
        // The central store's file name is made by replacing DARVOSETUP in the setup connection
        // string, created if missing, and given its tables by DBBakim before the tests start.
        db::Connection central;
        central.setBaseFolder(sdm().DB->baseFolder());
        central.setConnectionString(
            sdm().DBSetup->connectionString().replace("DARVOSETUP", "STD_REPORTS"));
        central.setCreateIfMissing(true);
        central.open();
        TVorReportDesigner::DBBakim(&central, "STD_REPORTS");
        central.close();
        // The central connection the code under test asks for is opened on the company database,
        // from which both stores are reached by name. centralOpened counts how many such
        // connections were made.
        TVorReportDesigner::CentralConnection = [this] {
            auto c = std::make_unique<db::Connection>();
            c->setBaseFolder(sdm().DB->baseFolder());
            c->setConnectionString(sdm().DB->connectionString());
            ++centralOpened;
            return c;
        };
        // typed is returned as the entered code; std::nullopt behaves as a cancelled prompt, as
        // the "cancel" case relies on.
        TVorReportDesigner::AskAccessCode = [this]() -> std::optional<QString> { return typed; };
        TVorReportDesigner::CanDesignReports = [this] { return mayDesign; };
        // The configured sending code matches typed's default of "2468", so the central-store
        // tests succeed unless a case changes either value.
        sdm().WriteConfig("Rapor Tasarim", "Rapor Gonderme Sifresi", "2468");
    }
    void TearDown() override
    {
        // The hooks capture this fixture, so they are cleared before it is destroyed.
        TVorReportDesigner::CentralConnection = nullptr;
        TVorReportDesigner::AskAccessCode = nullptr;
        TVorReportDesigner::CanDesignReports = nullptr;
        HotelFixture::TearDown();
    }

    // A definition with every stored part filled, on the company connection (DARVOSETUP
    // attached).
    std::unique_ptr<TVorReportDesigner> fullReport()
    {
        // Module 3 with a caption containing a dash and Turkish letters; an empty master GUID
        // gives a null MasterGuid, as the new-report test shows.
        auto r = TVorReportDesigner::CreateNewReport(3, "Oda Listesi — İçeride Ğüşıöç", {});
        r->setCnn(sdm().DB);
        r->setCnnList(sdm().DB);
        r->SetReportSql("SELECT ODANO, 'O''Brien' AS AD FROM REZKISI WHERE TARIH=BUGUN");
        r->setKeyFields("ODANO");
        r->setGridStyleName("Klasik");
        r->setRprName("ODALAR.RPR");
        r->setDefaultReportType(tvorRTExcel);
        r->setMasterGuid(QUuid::createUuid());
        // The grid layout starts with the byte order mark; the round trip must keep it byte for
        // byte.
        r->GridDesign() = Bom + QByteArray("[ODANO]\r\nIndex=0\r\nCaption=Oda Numarası\r\n\r\n");
        r->FastReportDesign() = "<?xml version=\"1.0\"?><TfrxReport/>";
        r->PreviewDesign() = "short"; // below 10 bytes: nothing worth storing
        r->PivotDesign() = "0123456789"; // exactly 10: stored
        return r;
    }
    QVariant stored(const char *column, const QUuid &guid, const char *database = "DARVOSETUP")
    {
        // The GUID is bound as a text parameter, while the database name is placed into the SQL
        // text.
        return sdm().DB->scalar(
            QString("SELECT %1 FROM %2..RT_REPORTS WHERE [GUID] = ?").arg(column, database),
            { GuidText(guid) });
    }

    std::optional<QString> typed = QString("2468");
    bool mayDesign = true;
    int centralOpened = 0;
};

TEST_F(ReportStoreTest, DefinitionRoundTripsThroughTheSetupDatabase)
{
    auto saved = fullReport();
    saved->setPreviewCaption(1, "Görünüm 1");
    // After saving, the object is neither new nor designed. PAGEDESIGN is NULL because the preview
    // design is under 10 bytes, and REPORTID was assigned by the database.
    saved->SaveReport();
    EXPECT_FALSE(saved->isNew());
    EXPECT_FALSE(saved->isDesigned());
    EXPECT_TRUE(stored("PAGEDESIGN", saved->ReportId()).isNull());
    EXPECT_EQ(stored("REPORTTYPE", saved->ReportId()).toInt(), 1);
    EXPECT_GT(stored("REPORTID", saved->ReportId()).toInt(), 0) << "the database numbers rows";

    TVorReportDesigner loaded;
    loaded.setCnn(sdm().DB);
    loaded.setCnnList(sdm().DB);
    // The flag is set before loading so the check below shows that LoadReport clears it.
    loaded.SetDesigned(true);
    // With false, the load statement reads no VIEW columns, as the LoadSql texts below show.
    loaded.LoadReport(GuidText(saved->ReportId()), false);
    EXPECT_EQ(loaded.ReportId(), saved->ReportId());
    EXPECT_EQ(loaded.MasterGuid(), saved->MasterGuid());
    EXPECT_EQ(loaded.ReportCaption(), saved->ReportCaption());
    EXPECT_EQ(loaded.ReportSql(), saved->ReportSql());
    EXPECT_EQ(loaded.KeyFields(), "ODANO");
    EXPECT_EQ(loaded.GridStyleName(), "Klasik");
    EXPECT_EQ(loaded.RprName(), "ODALAR.RPR");
    EXPECT_EQ(loaded.DefaultReportType(), tvorRTExcel);
    EXPECT_EQ(loaded.Aktif_Modul, 3);
    EXPECT_EQ(loaded.GridDesign(), saved->GridDesign()) << "byte for byte, BOM included";
    EXPECT_EQ(loaded.FastReportDesign(), saved->FastReportDesign());
    EXPECT_EQ(loaded.PivotDesign(), "0123456789");
    EXPECT_TRUE(loaded.PreviewDesign().isEmpty());
    EXPECT_FALSE(loaded.isDesigned());

    // An edit of the loaded object updates the same row.
    loaded.setReportCaption("Yeni Başlık");
    loaded.SaveReport();
    EXPECT_EQ(sdm().DB->scalar("SELECT COUNT(*) FROM DARVOSETUP..RT_REPORTS").toInt(), 1);
    EXPECT_EQ(stored("TITLE", saved->ReportId()).toString(), "Yeni Başlık");
}

TEST_F(ReportStoreTest, SavedViewsKeepTheirCaptions)
{
    auto r = fullReport();
    r->SaveReport();
    TVorReportDesigner preview;
    preview.setCnn(sdm().DB);
    preview.setCnnList(sdm().DB);
    // With true, the VIEW1 to VIEW5 columns and their titles are read, so setting view 2 and its
    // caption saves them with the definition.
    preview.LoadReport(GuidText(r->ReportId()), true);
    preview.setPreview(2, "[VIEW]\r\nA=1\r\n");
    preview.setPreviewCaption(2, "Müşteri görünümü");
    preview.SaveReport();

    TVorReportDesigner again;
    again.setCnnList(sdm().DB);
    again.LoadReport(GuidText(r->ReportId()), true);
    EXPECT_EQ(again.Preview(2), "[VIEW]\r\nA=1\r\n");
    EXPECT_EQ(again.PreviewCaption(2), "Müşteri görünümü");
    // Only view 2 was set, so view 1 reads back empty.
    EXPECT_TRUE(again.Preview(1).isEmpty());
}

TEST_F(ReportStoreTest, FailedLoadRaisesAndLeavesTheObjectAsItWas)
{
    auto stored = fullReport();
    stored->SaveReport();
    auto r = fullReport();
    const QUuid id = r->ReportId();
    // A GUID text with quotes is a value, not SQL: it finds nothing.
    for (const QString &missing :
        { QUuid::createUuid().toString(), QString("' OR '1'='1"), QString() }) {
        try {
            r->LoadReport(missing, false);
            ADD_FAILURE() << "loaded " << missing.toStdString();
        } catch (const TVorReportError &e) {
            EXPECT_EQ(e.text(), "Rapor yüklemedi. (Rapor Yok)");
        }
    }
    // After every failed load the object still has its own ID, SQL and grid design, which equal
    // the stored one's because both came from fullReport.
    EXPECT_EQ(r->ReportId(), id);
    EXPECT_EQ(r->ReportSql(), stored->ReportSql());
    EXPECT_EQ(r->GridDesign(), stored->GridDesign());

    // A store without the table fails loudly too, and still changes nothing.
    r->setDBName("AUTOLOG");
    EXPECT_THROW(r->LoadReport(GuidText(stored->ReportId()), false), std::exception);
    EXPECT_EQ(r->ReportId(), id);
}

TEST_F(ReportStoreTest, SaveRefusesWithoutModuleOrRow)
{
    auto r = fullReport();
    // A module of -1 is refused before anything else is checked.
    r->Aktif_Modul = -1;
    try {
        r->SaveReport();
        ADD_FAILURE();
    } catch (const TVorReportError &e) {
        EXPECT_EQ(e.text(), "Aktif modül atanmamış.");
    }
    r->Aktif_Modul = 1;
    // Marked as not new, the save looks for an existing row; none exists, so it is refused with
    // "Rapor Yok". The count check shows neither attempt wrote a row.
    r->setNew(false);
    try {
        r->SaveReport();
        ADD_FAILURE();
    } catch (const TVorReportError &e) {
        EXPECT_EQ(e.text(), "Rapor yüklemedi. (Rapor Yok)");
    }
    EXPECT_EQ(sdm().DB->scalar("SELECT COUNT(*) FROM DARVOSETUP..RT_REPORTS").toInt(), 0);
}

TEST_F(ReportStoreTest, OverLongTextsAreRefusedBeforeAnythingIsWritten)
{
    auto r = fullReport();
    r->SaveReport();
    const QString title = stored("TITLE", r->ReportId()).toString();
    struct Case
    {
        std::function<void(TVorReportDesigner &)> change;
        const char *message;
    };
    // Each case is one character over a column's limit: TITLE 100, KEYFIELDS 50 and RPRNAME 50.
    // The limit counts characters, so 101 'Ş' is refused.
    const Case cases[] = {
        { [](TVorReportDesigner &d) { d.setReportCaption(QString(101, u'Ş')); },
            "TITLE en fazla 100 karakter olabilir." },
        { [](TVorReportDesigner &d) { d.setKeyFields(QString(51, u'K')); },
            "KEYFIELDS en fazla 50 karakter olabilir." },
        { [](TVorReportDesigner &d) { d.setRprName(QString(51, u'R')); },
            "RPRNAME en fazla 50 karakter olabilir." },
    };
    for (const Case &c : cases) {
        TVorReportDesigner d;
        d.setCnnList(sdm().DB);
        d.LoadReport(GuidText(r->ReportId()), false);
        c.change(d);
        // The SQL also changes, so the unchanged SQL column below shows the whole save was
        // refused, not just the long field.
        d.SetReportSql("SELECT 'değişti'");
        try {
            d.SaveReport();
            ADD_FAILURE() << c.message;
        } catch (const TVorReportError &e) {
            EXPECT_EQ(e.text(), c.message);
        }
        EXPECT_EQ(stored("TITLE", r->ReportId()).toString(), title);
        EXPECT_EQ(stored("SQL", r->ReportId()).toString(), r->ReportSql());
    }
    // At the limit it is stored whole.
    r->setReportCaption(QString(100, u'İ'));
    r->SaveReport();
    EXPECT_EQ(stored("TITLE", r->ReportId()).toString(), QString(100, u'İ'));
}

TEST_F(ReportStoreTest, CentralStoreGetsTheReportAndTheLocalObjectKeepsItsState)
{
    auto r = fullReport();
    r->SaveReport();
    // A caption change marks the saved object designed, and no central copy exists yet.
    r->setReportCaption("Merkez İçin");
    ASSERT_TRUE(r->isDesigned());
    EXPECT_FALSE(r->isThereServerCopy());

    // Missing there although not new locally: inserted.
    ASSERT_TRUE(r->SaveReportToDarvoServer());
    EXPECT_TRUE(r->isThereServerCopy());
    EXPECT_EQ(stored("TITLE", r->ReportId(), "STD_REPORTS").toString(), "Merkez İçin");
    // The column holds the layout as text, which read back as UTF-8 equals the layout bytes after
    // their 3-byte mark.
    EXPECT_EQ(stored("GRIDDESIGN", r->ReportId(), "STD_REPORTS").toString().toUtf8(),
        r->GridDesign().mid(3))
        << "the column holds the text, the mark is the stream's";
    // After sending, the connections, database name and new flag are the same as before the call.
    EXPECT_EQ(r->CnnList(), sdm().DB);
    EXPECT_EQ(r->Cnn(), sdm().DB);
    EXPECT_EQ(r->DBName(), "DARVOSETUP");
    EXPECT_FALSE(r->isNew());
    EXPECT_TRUE(r->isDesigned()) << "the local changes are still to be saved";
    EXPECT_EQ(stored("TITLE", r->ReportId()).toString(),
        r->ReportCaption().isEmpty() ? QString() : QString("Oda Listesi — İçeride Ğüşıöç"));

    // Present there: updated, not doubled.
    r->setReportCaption("İkinci");
    ASSERT_TRUE(r->SaveReportToDarvoServer());
    EXPECT_EQ(sdm().DB->scalar("SELECT COUNT(*) FROM STD_REPORTS..RT_REPORTS").toInt(), 1);
    EXPECT_EQ(stored("TITLE", r->ReportId(), "STD_REPORTS").toString(), "İkinci");

    // What is there loads back as a definition of the central store.
    TVorReportDesigner central;
    central.setCnnList(sdm().DB);
    central.setDBName("STD_REPORTS");
    central.LoadReport(GuidText(r->ReportId()), false);
    EXPECT_EQ(central.ReportCaption(), "İkinci");
    EXPECT_TRUE(central.FromCentralStore) << "its SQL is downloaded code";
}

TEST_F(ReportStoreTest, CentralStoreIsWrittenOnlyWithTheCodeAndTheRight)
{
    struct Case
    {
        const char *name;
        std::optional<QString> typed;
        bool mayDesign;
        const char *configured;
        QStringList messages;
    };
    // Cancel, a wrong code, an empty configured code answered with an empty entry, and a missing
    // design right must each leave STD_REPORTS empty. Only the wrong-code and empty-code cases
    // show "Hatalı şifre girildi!".
    const Case cases[] = {
        { "cancel", std::nullopt, true, "2468", {} },
        { "wrong code", QString("1234"), true, "2468", { "Hatalı şifre girildi!" } },
        { "no code set", QString(""), true, "", { "Hatalı şifre girildi!" } },
        { "no design right", QString("2468"), false, "2468", {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        recorder().clear();
        typed = c.typed;
        mayDesign = c.mayDesign;
        sdm().WriteConfig("Rapor Tasarim", "Rapor Gonderme Sifresi", c.configured);
        auto r = fullReport();
        EXPECT_FALSE(r->SaveReportToDarvoServer());
        EXPECT_EQ(sdm().DB->scalar("SELECT COUNT(*) FROM STD_REPORTS..RT_REPORTS").toInt(), 0);
        // For the missing right exactly one message is expected, without checking its wording.
        if (!c.mayDesign)
            EXPECT_EQ(recorder().texts().size(), 1) << "the missing right is said";
        else
            EXPECT_EQ(recorder().texts(), c.messages);
        // A refused send leaves the object on DARVOSETUP and still new.
        EXPECT_EQ(r->DBName(), "DARVOSETUP");
        EXPECT_TRUE(r->isNew());
    }
}

TEST_F(ReportStoreTest, FoundByRprNameWithAnApostrophe)
{
    auto r = fullReport();
    // An apostrophe and Turkish capitals in the RPR name; the lookup statement binds the name as a
    // parameter.
    r->setRprName("O'NUN LİSTESİ.RPR");
    r->SaveReport();
    auto found
        = TVorReportDesigner::GetByRprName(0, sdm().DB, "O'NUN LİSTESİ.RPR", "DARVOSETUP", false);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->ReportId(), r->ReportId());
    EXPECT_EQ(found->Aktif_Modul, 3) << "the module comes from the row";
    EXPECT_EQ(found->CnnList(), sdm().DB);
    EXPECT_FALSE(TVorReportDesigner::GetByRprName(0, sdm().DB, "YOK.RPR", "DARVOSETUP", false));
}

TEST_F(ReportStoreTest, TablesAreMadeOnceAndNumberTheirRows)
{
    db::Connection c;
    c.setBaseFolder(sdm().DB->baseFolder());
    // A new database made only for this test, so table creation and row numbering start from
    // nothing.
    c.setConnectionString(sdm().DBSetup->connectionString().replace("DARVOSETUP", "YENIKURULUM"));
    c.setCreateIfMissing(true);
    c.open();
    TVorReportDesigner::DBBakim(&c, "YENIKURULUM");
    c.execute("INSERT INTO RT_REPORTS ([GUID], TITLE) VALUES ('{A}', 'Bir')");
    c.execute("INSERT INTO RT_REPORTS ([GUID], TITLE) VALUES ('{B}', 'İki')");
    // REPORTID numbers rows from 1, so the second insert gets 2.
    EXPECT_EQ(c.scalar("SELECT REPORTID FROM RT_REPORTS WHERE [GUID] = '{B}'").toInt(), 2);
    // A duplicate GUID and a missing GUID are both rejected by the database.
    EXPECT_THROW(c.execute("INSERT INTO RT_REPORTS ([GUID]) VALUES ('{A}')"), db::Error);
    EXPECT_THROW(c.execute("INSERT INTO RT_REPORTS (TITLE) VALUES ('x')"), db::Error);
    c.execute("INSERT INTO RT_USERRIGHTS (USERCODE, RIGHTS, REPORTID) VALUES ('ALI', 1, 2)");
    EXPECT_EQ(c.scalar("SELECT RT_USERRIGHTSID FROM RT_USERRIGHTS").toInt(), 1);
    // This table has an RPRNAME column, unlike the SQL Server batch below.
    EXPECT_TRUE(c.fieldNames("RT_REPORTS").contains("RPRNAME"));
    // DBBakim does not skip existing tables; the database's error reaches the caller.
    EXPECT_THROW(TVorReportDesigner::DBBakim(&c, "YENIKURULUM"), db::Error)
        << "existing tables reach the caller";
}

// ---- texts and pure operations

TEST(ReportDesignerSql, StoreTextsAsGiven)
{
    // The load statement starts with a "---" comment line, names the database in front of
    // RT_REPORTS and binds the GUID as "?". The true form adds the five view columns and their
    // titles.
    EXPECT_EQ(TVorReportDesigner::LoadSql("DARVOSETUP", false),
        "--- Rapor yükle toplam 1 kayıt \r\nSELECT TITLE, SQL, GRIDDESIGN, FRDESIGN, REPORTTYPE,  "
        "     PAGEDESIGN, STYLESNAME, DEFAULTFORMAT, PIVOTDESIGN,        [GUID], MASTERGUID, "
        "KEYFIELDS, MODULEID, RPRNAME FROM DARVOSETUP..RT_REPORTS  WHERE [GUID] = ? ");
    EXPECT_EQ(TVorReportDesigner::LoadSql("STD_REPORTS", true),
        "--- Rapor yükle toplam 1 kayıt \r\nSELECT TITLE, SQL, GRIDDESIGN, FRDESIGN, REPORTTYPE,  "
        "     PAGEDESIGN, STYLESNAME, DEFAULTFORMAT, PIVOTDESIGN,        [GUID], MASTERGUID, "
        "KEYFIELDS, MODULEID, RPRNAME,        VIEW1, VIEW2, VIEW3, VIEW4, VIEW5,        "
        "VIEW1_TITLE, VIEW2_TITLE, VIEW3_TITLE, VIEW4_TITLE, VIEW5_TITLE FROM "
        "STD_REPORTS..RT_REPORTS  WHERE [GUID] = ? ");
    EXPECT_EQ(TVorReportDesigner::ServerCopySql(),
        "SELECT [GUID] FROM STD_REPORTS..RT_REPORTS WHERE GUID = ? ");
    EXPECT_EQ(TVorReportDesigner::RprNameSql("DARVOSETUP"),
        "SELECT [GUID] FROM DARVOSETUP..RT_REPORTS WHERE RPRNAME = ? ");
    // A database name carrying SQL is refused with TVorReportError instead of being placed into
    // the statement.
    EXPECT_THROW(TVorReportDesigner::LoadSql("X..Y; DROP TABLE Z --", false), TVorReportError);
}

TEST(ReportDesignerSql, ServerTablesInOneBatch)
{
    // For SQL Server all tables come as one batch naming [DARVOSETUP].[dbo], starting with
    // RT_USERRIGHTS.
    const QStringList sql = TVorReportDesigner::DBBakimSql(db::dialectFor(db::Engine::SqlServer));
    ASSERT_EQ(sql.size(), 1);
    const QString &batch = sql.first();
    EXPECT_TRUE(batch.startsWith("CREATE TABLE [DARVOSETUP].[dbo].[RT_USERRIGHTS] ( "
                                 "[RT_USERRIGHTSID] [int] IDENTITY (1, 1) NOT NULL, [USERCODE] "
                                 "[varchar] (15) NOT NULL, [RIGHTS] [smallint] NOT NULL, "
                                 "[REPORTID] [int] NULL, CONSTRAINT [PK_RT_USERRIGHTS] PRIMARY "
                                 "KEY CLUSTERED ([RT_USERRIGHTSID]) ON [PRIMARY] ) ON [PRIMARY]"));
    for (const char *part :
        { "[REPORTID] [int] IDENTITY (1, 1) NOT NULL", "[GUID] [nvarchar] (50) NOT NULL",
            "CONSTRAINT [PK_RT_REPORTS] PRIMARY KEY CLUSTERED ([GUID]) ON [PRIMARY]",
            "CREATE UNIQUE NONCLUSTERED INDEX [IX_RT_REPORTS] ON [DARVOSETUP].[dbo].[RT_REPORTS] "
            "([GUID]) ON [PRIMARY]",
            "[TITLE] [nvarchar] (100) NULL", "[SILINDI] [bit] NULL", "[PIVOT_VIEW5] [ntext] NULL" })
        EXPECT_TRUE(batch.contains(part)) << part;
    EXPECT_FALSE(batch.contains("RPRNAME"));
}

TEST(ReportDesignerMacros, BugunBecomesTheProgramDate)
{
    // BUGUN is replaced by this sub-query after "=", "<=", ">=", "<", "(" or ",", and inside
    // double quotes, which are dropped. It is left alone after "> " with a space and in lower
    // case.
    const QString date = "(SELECT MAX(P.TARIH) FROM PTARIH AS P)";
    struct Case
    {
        const char *sql;
        QString expected;
    };
    const Case cases[] = {
        { "WHERE T=BUGUN", "WHERE T=" + date },
        { "WHERE T<=BUGUN", "WHERE T<=" + date },
        { "WHERE T>=BUGUN AND U<BUGUN", "WHERE T>=" + date + " AND U<" + date },
        { "WHERE T> BUGUN", "WHERE T> BUGUN" },
        { "IN (BUGUN)", "IN (" + date + ")" },
        { "DATEADD(d,1,BUGUN)", "DATEADD(d,1," + date + ")" },
        { "SELECT \"BUGUN\" AS G", "SELECT " + date + " AS G" },
        { "WHERE T=bugun", "WHERE T=bugun" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(TVorReportDesigner::ReplaceBugunMacro(c.sql), c.expected) << c.sql;
}

TEST(ReportDesignerCopy, CopyIsIndependentAndSkipsEmptyDesigns)
{
    TVorReportDesigner source;
    source.setReportCaption("Kaynak");
    source.SetReportSql("SELECT 1");
    source.Aktif_Modul = 7;
    source.setNew(true);
    // Layouts are copied only when longer than 10 bytes. The 10-byte and shorter designs stay as
    // the target's own.
    source.GridDesign() = "[A]\r\nIndex=0\r\n"; // longer than 10
    source.FastReportDesign() = "0123456789"; // exactly 10: not copied
    source.PivotDesign() = "kısa"; // shorter: not copied
    source.setPreviewCaption(1, "Görünüm");
    source.SummaryItems << TVorGridSumItem::CreateItem("dbgTUTAR", "0.00", 1, 0);

    TVorReportDesigner target;
    target.FastReportDesign() = "target's own design";
    target.PivotDesign() = "target's own pivot";
    target.CopyFrom(source);
    EXPECT_EQ(target.ReportCaption(), "Kaynak");
    EXPECT_EQ(target.ReportSql(), "SELECT 1");
    EXPECT_EQ(target.Aktif_Modul, 7);
    EXPECT_TRUE(target.isNew());
    EXPECT_EQ(target.GridDesign(), source.GridDesign());
    EXPECT_EQ(target.FastReportDesign(), "target's own design");
    EXPECT_EQ(target.PivotDesign(), "target's own pivot");
    // Preview captions and summary items are not copied.
    EXPECT_TRUE(target.PreviewCaption(1).isEmpty());
    EXPECT_TRUE(target.SummaryItems.isEmpty());

    // Changing the copy leaves the source's layout and SQL as they were, so the two share no data.
    target.GridDesign()[1] = 'Z';
    target.SetReportSql("SELECT 2");
    EXPECT_EQ(source.GridDesign(), "[A]\r\nIndex=0\r\n");
    EXPECT_EQ(source.ReportSql(), "SELECT 1");
}

TEST(ReportDesignerNew, NewReportHasAFreshGuidAndItsModule)
{
    auto a = TVorReportDesigner::CreateNewReport(2, "Başlık", {});
    auto b = TVorReportDesigner::CreateNewReport(
        2, "Başlık", "{6f9619ff-8b86-d011-b42d-00c04fc964ff}");
    EXPECT_FALSE(a->ReportId().isNull());
    EXPECT_NE(a->ReportId(), b->ReportId());
    EXPECT_TRUE(a->MasterGuid().isNull());
    // A null master GUID prints as all zeros in braces.
    EXPECT_EQ(GuidText(a->MasterGuid()), "{00000000-0000-0000-0000-000000000000}");
    // A given master GUID is printed in upper case with braces: 38 characters, as checked for the
    // report ID.
    EXPECT_EQ(GuidText(b->MasterGuid()), "{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
    EXPECT_TRUE(a->isNew());
    EXPECT_FALSE(a->isDesigned());
    EXPECT_EQ(a->Aktif_Modul, 2);
    EXPECT_EQ(GuidText(a->ReportId()).size(), 38);
    a->setReportCaption("Başlık");
    // Setting a caption to the value it already has leaves the designed flag off; a different
    // value sets it.
    EXPECT_FALSE(a->isDesigned()) << "the same value marks nothing";
    a->setReportCaption("Yeni");
    EXPECT_TRUE(a->isDesigned());
}

TEST(ReportDesignerRpr, LegacyDesignBecomesLayoutSections)
{
    TempProgramFolder folder;
    auto pad = [](const QString &text, int width) { return text.leftJustified(width, ' '); };
    // The RPR file's first line is the SQL. The second is the title, with the spaces around it
    // trimmed. Then come column captions, a dash line and a field line whose names carry "^", "+",
    // "~" and ":", which the import strips to ODANO, ADI and TUTAR.
    const QString file = folder.writeFile("RPR/ODALAR.RPR",
        ("SELECT ODANO, ADI, TUTAR FROM REZKISI order by ODANO\r\n"
         "            O D A   L İ S T E S İ\r\n"
            + pad("Oda No", 7) + " " + pad("Misafir Adı", 15) + " Tutar\r\n"
            + "------- --------------- ------\r\n" + pad("^ODANO:", 7) + " " + pad("+ADI", 15)
            + " ~TUTAR\r\n"
            + "Toplam\r\n"
              "---\r\n")
            .toUtf8());
    auto r = TVorReportDesigner::CreateNewReportFromRprFile(4, file, {});
    ASSERT_TRUE(r);
    // The statement's own "order by" is removed even in lower case.
    EXPECT_EQ(r->ReportSql(), "SELECT ODANO, ADI, TUTAR FROM REZKISI");
    EXPECT_EQ(r->ReportCaption(), "O D A   L İ S T E S İ");
    EXPECT_EQ(r->RprName(), "ODALAR.RPR");
    EXPECT_TRUE(r->isNew());
    // An imported report is new and already designed, and the grid layout is written with the byte
    // order mark.
    EXPECT_TRUE(r->isDesigned());
    EXPECT_EQ(r->Aktif_Modul, 4);
    EXPECT_EQ(r->GridDesign().toStdString(),
        (Bom
            + QByteArray(
                "[ODANO]\r\nIndex=1\r\nID=2\r\nCaption=Oda No\r\nFieldName=ODANO\r\nVisible=1\r\n"
                "[ADI]\r\nIndex=7\r\nID=8\r\nCaption=Misafir Adı\r\nFieldName=ADI\r\nVisible=1\r\n"
                "[TUTAR]\r\nIndex=13\r\nID=14\r\nCaption=Tutar\r\nFieldName=TUTAR\r\nVisible="
                "1\r\n"))
            .toStdString());

    // A missing file gives no report instead of an exception.
    EXPECT_FALSE(TVorReportDesigner::CreateNewReportFromRprFile(4, folder.filePath("YOK.RPR"), {}));

    // Only the statement's own order goes, never a sub-query's.
    const QString inner = folder.writeFile("RPR/SON.RPR",
        QByteArray("SELECT ODANO FROM REZKISI WHERE KNO IN (SELECT TOP 1 KNO FROM RES ORDER BY "
                   "KNO DESC) ORDER BY ODANO\r\nSON\r\n"));
    auto last = TVorReportDesigner::CreateNewReportFromRprFile(4, inner, {});
    ASSERT_TRUE(last);
    EXPECT_EQ(last->ReportSql(),
        "SELECT ODANO FROM REZKISI WHERE KNO IN (SELECT TOP 1 KNO FROM RES ORDER BY KNO DESC)");
}

TEST(ReportLayoutStore, TheLayoutIsStoredWithItsByteOrderMark)
{
    const QByteArray layout = "\xEF\xBB\xBF[ADI]\r\nIndex=0\r\nCaption=Adı\r\n\r\n";
    for (db::Engine engine : { db::Engine::SqlServer, db::Engine::SQLite }) {
        // For both engines the stored value is text beginning with the character U+FEFF, followed
        // by the layout decoded after its three mark bytes.
        const QVariant stored = StoredLayoutValue(layout, db::dialectFor(engine));
        EXPECT_EQ(stored.toString(), QChar(0xFEFF) + QString::fromUtf8(layout.mid(3)))
            << int(engine);
    }
    // A layout below 10 bytes is stored as NULL.
    EXPECT_TRUE(StoredLayoutValue("short", db::dialectFor(db::Engine::SqlServer)).isNull());
}

} // namespace
