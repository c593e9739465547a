// The module's counter as a dataset draws its keys: SAYACLAR seeded from the table's largest
// key, one number per draw whichever station draws it.

#include "support/DDSetFixture.h"

#include "data/DDSet.h"

namespace {

class DDSetCounterTest : public DDSetFixture
{
protected:
    void SetUp() override
    {
        DDSetFixture::SetUp();
        exec("INSERT INTO MUSTERI (MUSTERIID,ADI,FIYAT,SUBEID) VALUES (1,'Ali',10,1)");
        exec("INSERT INTO MUSTERI (MUSTERIID,ADI,FIYAT,SUBEID) VALUES (2,'Can',20,1)");
        ds.setConnection(db.get());
        ds.seteTableName("MUSTERI");
        ds.seteOrder("MUSTERIID");
    }

    TDDSet ds;
};

} // namespace

TEST_F(DDSetCounterTest, SeedsFromTheLargestKeyAndNeverRepeats)
{
    ds.open();
    ds.append();
    EXPECT_EQ(ds.fieldByName("MUSTERIID")->asInteger(), 3);
    ds.fieldByName("ADI")->setAsString("Deniz");
    ds.post();
    EXPECT_EQ(scalar("SELECT SIRANO FROM SAYACLAR WHERE TABLENAME='MUSTERI'").toInt(), 4);

    // Two stations drawing by turns get distinct numbers.
    auto other = openSecondConnection();
    QList<qint64> drawn;
    for (int i = 0; i < 3; ++i) {
        drawn << DDSetNextCounter(*db, "MUSTERI", "MUSTERIID");
        drawn << DDSetNextCounter(*other, "MUSTERI", "MUSTERIID");
    }
    EXPECT_EQ(drawn, (QList<qint64> { 4, 5, 6, 7, 8, 9 }));

    // A counter of no table starts at 1; a null counter row is seeded again.
    EXPECT_EQ(DDSetNextCounter(*db, "BELGE", QString()), 1);
    EXPECT_EQ(DDSetNextCounter(*db, "BELGE", QString()), 2);
    exec("UPDATE SAYACLAR SET SIRANO=NULL WHERE TABLENAME='MUSTERI'");
    EXPECT_EQ(DDSetNextCounter(*db, "MUSTERI", "MUSTERIID"), 4);
}
