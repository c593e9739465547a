#include "tools/demo/DemoDatabase.h"
#include "data/DDSet.h"
#include "data/DMSetupTablo.h"
#include "data/DMStdTablo.h"
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "tests/support/HotelFixture.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace {

class DemoHotel : public HotelFixture
{
protected:
    int count(const QString &sql) { return sdm().SqlLookupInt(sql); }
};

} // namespace

TEST_F(DemoHotel, CardOfAnInHouseGuestFindsTheStay)
{
    // The card check of the entry/exit window, as it stands.
    auto query = sdm().OpenQuery(
        "SELECT RK.REZKISIID,RK.AD,RK.SOYAD,R.ODANO,R.KNO,R.CITARIHI,R.COUTTARIHI FROM "
        "REZKISI AS RK, RES AS R WHERE RK.KNO=R.KNO AND R.DURUM='I' AND RK.MKARTNO="
        + TFSDM::SqlQuoted("100003") + " ");
    ASSERT_EQ(query->recordCount(), 1);
    EXPECT_EQ(query->fieldByName("ODANO")->asString(), QStringLiteral("102"));
    EXPECT_EQ(query->fieldByName("AD")->asString() + " " + query->fieldByName("SOYAD")->asString(),
        QStringLiteral("Şükrü Çağlar"));
    EXPECT_EQ(query->fieldByName("CITARIHI")->asDateTime().date(), businessDate().addDays(-2));
    EXPECT_EQ(query->fieldByName("COUTTARIHI")->asDateTime().date(), businessDate().addDays(3));

    EXPECT_EQ(count("SELECT COUNT(*) FROM REZKISI AS RK, RES AS R WHERE RK.KNO=R.KNO AND "
                    "R.DURUM='I' AND RK.MKARTNO='100005'"),
        0); // departed
}

TEST_F(DemoHotel, HoldsABelievableHotel)
{
    EXPECT_EQ(count("SELECT COUNT(*) FROM REZKISI"), options.guests);
    EXPECT_GT(count("SELECT COUNT(*) FROM RES WHERE DURUM='I'"), DemoDatabase::FixedInHouseStays);
    EXPECT_GT(count("SELECT COUNT(*) FROM RES WHERE DURUM='O'"), 1);
    // Every in-house stay occupies its own room, and only in-house stays are in CIN.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CIN"), count("SELECT COUNT(*) FROM RES WHERE DURUM='I'"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM CIN"), count("SELECT COUNT(DISTINCT ODANO) FROM CIN"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM REZKISI WHERE MKARTNO IS NULL"), 1);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT MKARTNO) FROM REZKISI"), options.guests - 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PTARIH"), 1);
    EXPECT_EQ(sdm().SqlLookupDate("SELECT TARIH FROM PTARIH").date(), businessDate());
    EXPECT_EQ(count("SELECT COUNT(*) FROM [USER] WHERE KODU='DEMO' AND SIFRESI='1234'"), 1);
    sdm().DBSetup->open();
    EXPECT_EQ(sdm().SqlLookupText("SELECT SIRKETCS FROM SIRKETLER", sdm().DBSetup),
        sdm().DB->connectionString());
}

TEST_F(DemoHotel, SetupDatabaseIsWhole)
{
    db::Connection &setup = *sdm().DBSetup;
    setup.open();
    for (const TFDMSETUPTABLO::TableDef &table : TFDMSETUPTABLO::Tables()) {
        QStringList declared;
        for (const TFDMSETUPTABLO::FieldDef &f : table.fields)
            declared << f.name;
        EXPECT_EQ(setup.fieldNames(table.name), declared) << table.name.toStdString();
    }
    EXPECT_EQ(setup.scalar("SELECT COUNT(*) FROM LANGCODE").toInt(), 10);

    // What start-up and the transaction log read of it opens and takes rows.
    sdm().CreateModuleDataSets();
    for (TDDSet *set : { sdm().TSABITLER, sdm().TULKE, sdm().TILLER, sdm().TDESIGNES }) {
        set->open();
        EXPECT_TRUE(set->active()) << set->objectName().toStdString();
        set->close();
    }
    sdm().InstallConnectionEvents();
    sdm().WriteConfig("TransLog", "Transaction Log Aktif", "1");
    sdm().DB->beginTrans();
    sdm().DB->execute("UPDATE DOVIZ SET ADI='TÜRK LİRASI' WHERE KODU='TL'");
    sdm().DB->commitTrans();
    sdm().WriteConfig("TransLog", "Transaction Log Aktif", "0");
    EXPECT_TRUE(recorder().texts().isEmpty()) << recorder().texts().join('\n').toStdString();
    EXPECT_EQ(sdm().SqlLookupText("SELECT SONUC FROM TRANSACTION_LOG", sdm().DBSetup), "Commit");
    EXPECT_EQ(setup.scalar("SELECT COUNT(*) FROM TRANSACTION_SQLS WHERE SQL LIKE 'UPDATE DOVIZ%'")
                  .toInt(),
        1);
}

// A demo program folder of its own, and a connection to its company database.
class DemoDatabaseSize : public ::testing::Test
{
protected:
    // The demo made with `options` in the folder, and the connection open on it.
    void make(const DemoOptions &options)
    {
        DemoDatabase::create(folder.path(), options);
        c.setBaseFolder(folder.path());
        c.setConnectionString(
            "Provider=SQLOLEDB;User ID=SA;Initial Catalog=OTEL;Data Source=sqlite:DB");
        c.open();
    }

    TempProgramFolder folder;
    db::Connection c;
};

TEST_F(DemoDatabaseSize, LargeHotelsKeepRoomsApart)
{
    DemoOptions options;
    options.guests = 3000;
    options.businessDate = QDate(2024, 5, 17);
    make(options);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM REZKISI").toInt(), 3000);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM CIN").toInt(),
        c.scalar("SELECT COUNT(DISTINCT ODANO) FROM CIN").toInt());
    EXPECT_LE(c.scalar("SELECT COUNT(*) FROM CIN").toInt(), 99);
    EXPECT_GT(c.scalar("SELECT COUNT(*) FROM RES WHERE DURUM='O'").toInt(), 1000);

    // Made again, the folder holds the same hotel, not two.
    c.close();
    DemoDatabase::create(folder.path(), options);
    c.open();
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM REZKISI").toInt(), 3000);
}

TEST_F(DemoDatabaseSize, ProgramFolderCarriesTheFrameworkTables)
{
    // The demo stands for a company database of the family, which the standard forms read their
    // definitions from.
    DemoOptions options;
    options.guests = 5;
    options.frameworkTables = true;
    make(options);
    for (const TSchemaTable &table : TFDMSTDTABLO::Tables())
        EXPECT_TRUE(c.tableExists(table.name)) << table.name.toStdString();
    EXPECT_EQ(c.fieldNames("FORMLAR").size(), 37);
    // The desk's group keeps its passes: no add, copy or delete on the pass list.
    const QString rights = QStringLiteral("SELECT LISTE,EKLE,SIL,COGALT FROM USERD WHERE KODU="
                                          "'GENEL' AND FORM='Giriş Çıkış Listeleri'");
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(rights)).toInt(), 1);
    EXPECT_EQ(c.scalar(rights).toInt(), 1);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT EKLE+SIL+COGALT FROM (%1)").arg(rights)).toInt(), 0);
}

TEST_F(DemoDatabaseSize, AHotelOfAGivenSizeHasThatManyGuestsInHouseWithCards)
{
    // Benchmarks check cards of a hotel this size, not the same few in-house guests at any size.
    DemoOptions options;
    options.inHouseWithCards = 500;
    options.guests = 20;
    options.businessDate = QDate(2024, 5, 17);
    make(options);
    const QString inHouse = "FROM REZKISI RK, RES R WHERE RK.KNO=R.KNO AND R.DURUM='I' AND "
                            "RK.MKARTNO IS NOT NULL";
    EXPECT_EQ(c.scalar("SELECT COUNT(*) " + inHouse).toInt(), 500);
    EXPECT_EQ(c.scalar("SELECT COUNT(DISTINCT RK.MKARTNO) " + inHouse).toInt(), 500);
    // Rooms beyond the small hotel's, still one stay to a room.
    EXPECT_GT(c.scalar("SELECT COUNT(*) FROM CIN").toInt(), 99);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM CIN").toInt(),
        c.scalar("SELECT COUNT(DISTINCT ODANO) FROM CIN").toInt());
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM CIN").toInt(),
        c.scalar("SELECT COUNT(*) FROM RES WHERE DURUM='I'").toInt());
    // The fixed guest without a card, the fixed departed one and the generated departed ones.
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM REZKISI").toInt(), 500 + 1 + 1 + 20);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM REZKISI RK, RES R WHERE RK.KNO=R.KNO AND "
                       "R.DURUM='O'")
                  .toInt(),
        1 + 20);
}
