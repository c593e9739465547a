/*
 * Drives TDDSet inside the hotel fixture's running station. A new REZKISI row gets the largest
 * existing key plus one as its ID. After one append and one edit, exactly one YENILE entry is
 * logged for the table under the user code set on the database. With the user language set to EN,
 * translating a sentence gives it back in capitals.
 */
#include "tests/support/HotelFixture.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"

// The dataset layer inside a running station: datasets without a connection of their own use
// the module's DB, and the sentence dictionary goes to the set-up database.
class DDSetHotelTest : public HotelFixture
{
};

TEST_F(DDSetHotelTest, DatasetsWithoutAConnectionUseTheCompanyDatabase)
{
    ASSERT_TRUE(FSDM && FSDM->DB && FSDM->DB->isOpen());
    TVorlaneDB &db = *FSDM->DB;
    db.setEUserCode("ADMIN");
    const qint64 largest = db.scalar("SELECT MAX(REZKISIID) FROM REZKISI").toLongLong();

    TDDSet guests;
    guests.seteTableName("REZKISI");
    guests.seteOrder("REZKISIID");
    guests.open();
    EXPECT_EQ(guests.connection(), &db);
    const int before = guests.recordCount();
    ASSERT_GT(before, 0);

    guests.append();
    // The key drawn on append is one past the largest REZKISIID read before the dataset opened.
    EXPECT_EQ(guests.fieldByName("REZKISIID")->asLargeInt(), largest + 1);
    guests.fieldByName("AD")->setAsString("Zeynep");
    guests.post();
    guests.first();
    guests.edit();
    guests.fieldByName("SOYAD")->setAsString("Denemeoğlu");
    guests.post();

    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM REZKISI").toInt(), before + 1);
    // The recorded messages are printed when the count is wrong, to show what went astray.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM LOG WHERE ISLEM='YENILE' AND [TABLE]='REZKISI' AND "
                        "[USER]='ADMIN'")
                  .toInt(),
        1)
        << recorder().texts().join('|').toStdString();
}

TEST_F(DDSetHotelTest, SentenceTranslationFillsTheSetupDatabase)
{
    ASSERT_TRUE(FSDM->DBSetup);
    FSDM->DB->setEUserLang("EN");
    TDDSet any;
    any.setConnection(FSDM->DB);
    EXPECT_EQ(any.DDSetExcStr("Kayıt bulunamadı"), "KAYIT BULUNAMADI");
    ASSERT_TRUE(FSDM->DBSetup->isOpen());
    EXPECT_EQ(
        FSDM->DBSetup->scalar("SELECT COUNT(*) FROM LANGSENT WHERE LANGSENT='KAYIT BULUNAMADI'")
            .toInt(),
        1);
    // The dictionary row lives only in the set-up database; the company database gets no LANGSENT
    // table.
    EXPECT_FALSE(FSDM->DB->tableExists("LANGSENT"));
}
