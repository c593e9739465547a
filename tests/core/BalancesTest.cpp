/*
 * Checks TFSDM's balance sums and texts, exchange-rate lookups, dataset event handlers, location
 * delete checks and detail deletion against the hotel fixture's databases. The tests share the
 * fixture's sdm() module. recorder() collects the messages shown and supplies the answers to
 * questions, so confirmations are driven by setting an answer before the call. The global flags
 * that the code reads, DeletingItems and ActiveModuleNo, are set within a test and put back before
 * it ends.
 */
#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/sys/FormatSettings.h"
#include "platform/ui/MessagePresenter.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"
#include "tests/support/HotelFixture.h"

#include <QStandardItemModel>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class Balances : public HotelFixture
{
protected:
    void SetUp() override
    {
        HotelFixture::SetUp();
        // The Turkish settings give "." for thousands and "," for decimals, which every expected
        // text below relies on.
        sys::FormatSettings::setTurkish();
        // Debits total 1000 + 250.5 + 0 = 1250.5 and credits total 0 + 100 + 2000 = 2100, so the
        // balance is -849.5.
        sdm().DB->execute("CREATE TABLE HAREKET (ID INTEGER PRIMARY KEY, BORC REAL, ALACAK REAL, "
                          "DeptTur TEXT)");
        sdm().DB->execute("INSERT INTO HAREKET VALUES (1, 1000, 0, 'B'), (2, 250.5, 100, 'A'), "
                          "(3, 0, 2000, 'B')");
    }
    std::unique_ptr<db::Query> moves()
    {
        auto query = std::make_unique<db::Query>();
        query->setConnection(sdm().DB);
        query->setSql("SELECT * FROM HAREKET ORDER BY ID");
        return query;
    }
};

TEST_F(Balances, DatasetSumsKeepPositionAndOpenState)
{
    auto query = moves();
    // The query is closed at the call, and it is closed again afterwards. With no credit field the
    // result is the debit total alone.
    EXPECT_DOUBLE_EQ(sdm().BakiyeHesapla(query.get(), "BORC", "ALACAK"), 1250.5 - 2100);
    EXPECT_FALSE(query->active());
    EXPECT_DOUBLE_EQ(sdm().BakiyeHesapla(query.get(), "BORC"), 1250.5);

    query->open();
    query->next();
    // With the query open on ID 2, the expected figure pairs a debit of 1000 with the full credit
    // of 2100. The query stays open and on the same row.
    EXPECT_DOUBLE_EQ(sdm().BorcHesapla(query.get(), "BORC", "ALACAK"), 1000 - 2100);
    EXPECT_TRUE(query->active());
    EXPECT_EQ(query->fieldByName("ID")->asInteger(), 2);

    QString text;
    sdm().BABHesapla(query.get(), "BORC", text, "ALACAK");
    // BABHesapla gives debit, credit and balance in one text; BorcHesapla2 gives the balance only,
    // after a space.
    EXPECT_EQ(text, "Borç :1.250,50  Alacak :2.100,00  Bakiye :-849,50");
    sdm().BorcHesapla2(query.get(), "BORC", text, "ALACAK");
    EXPECT_EQ(text, "Bakiye : -849,50");

    // An unknown field throws, yet the cursor is back on ID 2 afterwards.
    EXPECT_ANY_THROW(sdm().BakiyeHesapla(query.get(), "YOK"));
    EXPECT_EQ(query->fieldByName("ID")->asInteger(), 2);

    // While DeletingItems is set, the sums give 0 and the text is left empty. The flag is cleared
    // again at the end of the test.
    sdm().DeletingItems = true;
    EXPECT_EQ(sdm().BakiyeHesapla(query.get(), "BORC", "ALACAK"), 0);
    sdm().BABHesapla(query.get(), "BORC", text, "ALACAK");
    EXPECT_TRUE(text.isEmpty());
    sdm().DeletingItems = false;
}

TEST_F(Balances, SqlSumsAndSides)
{
    // WHERE ID<3 keeps rows 1 and 2: debit 1000 + 250.5 = 1250.5 and credit 100, so the balance is
    // 1150.5.
    EXPECT_DOUBLE_EQ(sdm().SQLBakiyeHesapla("HAREKET", "BORC", "WHERE ID<3", "ALACAK"), 1150.5);
    QString text;
    // The whole table gives -849.5, shown as its size with (A) for the credit side. ID=1 gives
    // 1000 with (B). No matching rows gives "0,00 " with a blank side, unlike the "(-)" that
    // FormatBalanceSide writes for zero.
    sdm().SQLBakiyeHesaplaBA("HAREKET", "BORC", text, "", "ALACAK");
    EXPECT_EQ(text, "849,50 (A)");
    sdm().SQLBakiyeHesaplaBA("HAREKET", "BORC", text, "WHERE ID=1", "ALACAK");
    EXPECT_EQ(text, "1.000,00 (B)");
    sdm().SQLBakiyeHesaplaBA("HAREKET", "BORC", text, "WHERE ID=99", "ALACAK");
    EXPECT_EQ(text, "0,00 ");

    // Names are joined into SQL: unknown ones are refused before anything runs.
    for (const auto &[table, field] : std::initializer_list<std::pair<const char *, const char *>> {
             { "HAREKET; DROP TABLE HAREKET", "BORC" }, { "HAREKET", "BORC) FROM USER --" },
             { "NOPE", "BORC" } })
        EXPECT_THROW(sdm().SQLBakiyeHesapla(table, field), std::invalid_argument) << table;
    // The table is still there, so the injected DROP never ran.
    EXPECT_TRUE(sdm().DB->tableExists("HAREKET"));
}

TEST_F(Balances, FormatBalanceSide)
{
    struct Case
    {
        int decimals;
        double amount;
        const char *text;
    };
    // The amount is shown by its size at the given decimals. Positive amounts get (B), negative
    // ones (A) and zero (-); for example -0.5 at 3 decimals gives "0,500 (A)".
    for (const Case &c :
        { Case { 2, 1234567.891, "1.234.567,89 (B)" }, Case { 0, -1500, "1.500 (A)" },
            Case { 2, 0, "0,00 (-)" }, Case { 3, -0.5, "0,500 (A)" } })
        EXPECT_EQ(TFSDM::FormatBalanceSide(c.decimals, c.amount), c.text) << c.amount;
}

TEST_F(Balances, ExchangeRateColumns)
{
    struct Case
    {
        const char *type;
        const char *column;
    };
    // Rate types are matched without regard to case. KUR1–KUR4 name columns of the same name,
    // KUR5–KUR7 map to the MB… columns, and anything else, including injected text and the empty
    // string, gives "".
    for (const Case &c :
        { Case { "KUR1", "KUR1" }, Case { "kur4", "KUR4" }, Case { "KUR5", "MBDOVSATIS" },
            Case { "Kur6", "MBEFALIS" }, Case { "KUR7", "MBEFSATIS" }, Case { "KUR8", "" },
            Case { "KUR1 FROM USER;--", "" }, Case { "", "" } })
        EXPECT_EQ(TFSDM::ExchangeRateColumn(c.type), c.column) << c.type;
}

TEST_F(Balances, ExchangeRateLookup)
{
    const QDate day(2024, 5, 17);
    sdm().DB->execute(
        "CREATE TABLE DOVIZISL (DOVIZISLID INTEGER PRIMARY KEY, TARIH DATETIME, KODU TEXT, "
        "KUR1 REAL, KUR2 REAL, KUR3 REAL, KUR4 REAL, MBDOVSATIS REAL, MBEFALIS REAL, "
        "MBEFSATIS REAL)");
    // Only USD has rates on that day; the EURO row is all zeros.
    sdm().DB->execute(QStringLiteral("INSERT INTO DOVIZISL (TARIH, KODU, KUR1, KUR3, MBEFSATIS) "
                                     "VALUES (%1, 'USD', 31.5, 32.25, 33), (%1, 'EURO', 0, 0, 0)")
                          .arg(sdm().SqlDateLiteral(day)));
    // An empty or unknown type such as XYZ falls back to KUR3 (32.25). Another day, a zero rate,
    // an empty code or a code with a quote all give 1. KUR9 is refused with invalid_argument,
    // unlike XYZ.
    EXPECT_DOUBLE_EQ(sdm().GetExchangeRate("USD", "", day), 32.25);
    EXPECT_DOUBLE_EQ(sdm().GetExchangeRate("USD", "kur1", day), 31.5);
    EXPECT_DOUBLE_EQ(sdm().GetExchangeRate("USD", "KUR7", day), 33);
    EXPECT_DOUBLE_EQ(sdm().GetExchangeRate("USD", "XYZ", day), 32.25); // standard type KUR3
    EXPECT_DOUBLE_EQ(sdm().GetExchangeRate("USD", "KUR3", day.addDays(1)), 1);
    EXPECT_DOUBLE_EQ(sdm().GetExchangeRate("EURO", "KUR3", day), 1);
    EXPECT_DOUBLE_EQ(sdm().GetExchangeRate("", "KUR3", day), 1);
    EXPECT_DOUBLE_EQ(sdm().GetExchangeRate("O'NEIL", "KUR3", day), 1);
    EXPECT_THROW(sdm().GetExchangeRate("USD", "KUR9", day), std::invalid_argument);

    sdm().DB->execute("DROP TABLE DOVIZISL");
    // With no rate table the lookup throws runtime_error rather than giving 1.
    EXPECT_THROW(sdm().GetExchangeRate("USD", "KUR3", day), std::runtime_error);
}

} // namespace

namespace {

class ModuleEvents : public HotelFixture
{
};

TEST_F(ModuleEvents, CurrencyListSeedsOnlyWhenEmptyAndUnfiltered)
{
    sdm().DB->execute("CREATE TABLE PARA (ID INTEGER PRIMARY KEY, KODU TEXT, ADI TEXT)");
    db::Query list;
    list.setConnection(sdm().DB);
    list.setSql("SELECT * FROM PARA WHERE KODU='X'");
    list.open();
    // The list is empty but filtered by its SQL, so no currencies are added.
    sdm().tDovizAfterOpen(list);
    EXPECT_EQ(sdm().DB->scalar("SELECT COUNT(*) FROM PARA").toInt(), 0);
    list.close();
    list.setSql("SELECT * FROM PARA");
    list.open();
    // An empty, unfiltered list is seeded with the four codes in this order.
    sdm().tDovizAfterOpen(list);
    EXPECT_EQ(
        sdm().DB->scalar("SELECT GROUP_CONCAT(KODU, ',') FROM PARA").toString(), "TL,USD,EURO,GBP");
    list.close();
    list.open();
    // Opening the seeded table again adds nothing, and the count stays at 4.
    sdm().tDovizAfterOpen(list);
    EXPECT_EQ(sdm().DB->scalar("SELECT COUNT(*) FROM PARA").toInt(), 4);
}

TEST_F(ModuleEvents, DeletingUserTakesItsRightsOnlyWhenConfirmed)
{
    sdm().DB->execute("CREATE TABLE KUL (ID INTEGER PRIMARY KEY, KODU TEXT)");
    sdm().DB->execute("CREATE TABLE IF NOT EXISTS USERD (KODU TEXT)");
    sdm().DB->execute("DELETE FROM USERD");
    // The quote in O'NEIL checks that the code is quoted when the user's rights are deleted.
    sdm().DB->execute("INSERT INTO KUL VALUES (1, 'O''NEIL')");
    sdm().DB->execute("INSERT INTO USERD (KODU) VALUES ('O''NEIL'), ('ALI')");
    db::Query users;
    users.setConnection(sdm().DB);
    users.setSql("SELECT * FROM KUL");
    users.open();

    // Answering No makes the before-delete handler throw and both rights rows stay; answering Yes
    // removes only that user's row.
    recorder().answer(mrNo);
    EXPECT_ANY_THROW(sdm().tUserBeforeDelete(users));
    EXPECT_EQ(sdm().DB->scalar("SELECT COUNT(*) FROM USERD").toInt(), 2);

    recorder().answer(mrYes);
    sdm().tUserBeforeDelete(users);
    EXPECT_EQ(sdm().DB->scalar("SELECT GROUP_CONCAT(KODU) FROM USERD").toString(), "ALI");
}

TEST_F(ModuleEvents, BranchItemsAreRefilledFromTheBranchTableEachTimeItOpens)
{
    // Besides SHL, the fixture's branch table already holds Merkez (ID 1, MRK), so two items are
    // expected.
    sdm().CreateModuleDataSets();
    sdm().DB->execute("INSERT INTO SUBELER (SUBEID,SUBEKODU,SUBEADI) VALUES (7,'SHL','Sahil')");
    sdm().tSube->open();
    sdm().tSube->next();
    // Each item carries the name as its text, the code under BranchCodeRole, the ID under
    // Qt::UserRole and a check box.
    QStandardItemModel *items = sdm().repSubeSec;
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->rowCount(), 2);
    const struct
    {
        const char *name, *code;
        int id;
    } expected[] = { { "Merkez", "MRK", 1 }, { "Sahil", "SHL", 7 } };
    for (int row = 0; row < 2; ++row) {
        const QStandardItem *item = items->item(row);
        EXPECT_EQ(item->text(), expected[row].name);
        EXPECT_EQ(item->data(TFSDM::BranchCodeRole).toString(), expected[row].code);
        EXPECT_EQ(item->data(Qt::UserRole).toInt(), expected[row].id);
        EXPECT_TRUE(item->isCheckable());
    }
    EXPECT_EQ(sdm().tSube->fieldByName("SUBEID")->asInteger(), 7) << "the walk keeps the row";

    // Reopening refills the items, so the deleted branch drops out and one row is left.
    sdm().tSube->close();
    sdm().DB->execute("DELETE FROM SUBELER WHERE SUBEID=1");
    sdm().tSube->open();
    ASSERT_EQ(items->rowCount(), 1);
    EXPECT_EQ(items->item(0)->text(), "Sahil");
}

TEST_F(ModuleEvents, CompanyListShowsCompaniesOfNoModuleOrTheRunningOne)
{
    sdm().CreateModuleDataSets();
    sdm().DBSetup->open();
    sdm().DBSetup->execute("DELETE FROM SIRKETLER");
    sdm().DBSetup->execute("INSERT INTO SIRKETLER (SIRKETADI,MODUL) VALUES ('A',NULL), ('B',0), "
                           "('C',3)");
    // ActiveModuleNo is global; it is saved here and restored after the loop.
    const int saved = ActiveModuleNo;
    for (const auto &[module, names] :
        { std::pair { 0, QStringList { "A", "B" } }, std::pair { 3, QStringList { "A", "C" } } }) {
        ActiveModuleNo = module;
        TDDSet *list = sdm().tSIRKETLER;
        list->close();
        list->open();
        // Module 0 shows A (NULL) and B (0); module 3 shows A and C. B is hidden for module 3
        // because its MODUL is 0, not NULL.
        EXPECT_EQ(list->eFilter(), QStringLiteral("MODUL IS NULL OR MODUL=%1").arg(module));
        QStringList shown;
        for (list->first(); !list->eof(); list->next())
            shown << list->fieldByName("SIRKETADI")->asString();
        EXPECT_EQ(shown, names) << module;
    }
    ActiveModuleNo = saved;
    sdm().tSIRKETLER->close();
}

class Locations : public HotelFixture
{
protected:
    void SetUp() override
    {
        // LOCATIONS is dropped and rebuilt in the set-up database each time, so every test starts
        // from these four rows.
        HotelFixture::SetUp();
        sdm().CreateModuleDataSets();
        sdm().DBSetup->open();
        sdm().DBSetup->execute("DROP TABLE IF EXISTS LOCATIONS");
        sdm().DBSetup->execute("CREATE TABLE LOCATIONS (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "NAME NVARCHAR(50), REFID INT, REFTYPE SMALLINT)");
        // Türkiye (1) > Muğla (2) > Bodrum (3); Yunanistan (4) has nothing under it.
        sdm().DBSetup->execute("INSERT INTO LOCATIONS (ID,NAME,REFID,REFTYPE) VALUES "
                               "(1,'Türkiye',NULL,1), (2,'Muğla',1,2), (3,'Bodrum',2,3), "
                               "(4,'Yunanistan',-1,1)");
    }
    int count(const char *where)
    {
        // The where text is joined onto the SQL as written.
        return sdm()
            .DBSetup->scalar(QStringLiteral("SELECT COUNT(*) FROM LOCATIONS WHERE ") + where)
            .toInt();
    }
};

TEST_F(Locations, NewPlacesGetTheirLevelAsType)
{
    int level = 0;
    // The five location datasets carry the levels 1 to 5 as their Tag, in this order, and each has
    // a new-record handler.
    for (TDDSet *set : { sdm().TULKE, sdm().TSEHIRLER, sdm().TILCE, sdm().TMAHALLE, sdm().TSEMT }) {
        EXPECT_EQ(set->property("Tag").toInt(), ++level) << qPrintable(set->objectName());
        EXPECT_TRUE(set->OnNewRecord);
    }
    // A district list: its new rows are districts.
    db::Query districts;
    districts.setConnection(sdm().DBSetup);
    districts.setSql("SELECT * FROM LOCATIONS WHERE REFID=2");
    // A query with Tag 3 and TILCE's handler writes REFTYPE 3 into its new row, as the count of
    // the Milas row shows.
    districts.setProperty("Tag", 3);
    districts.OnNewRecord = sdm().TILCE->OnNewRecord;
    districts.open();
    districts.append();
    districts.fieldByName("NAME")->setAsString("Milas");
    districts.fieldByName("REFID")->setAsInteger(2);
    districts.post();
    EXPECT_EQ(count("NAME='Milas' AND REFID=2 AND REFTYPE=3"), 1);

    // Without the column there is nothing to set.
    db::Query other;
    other.setConnection(sdm().DB);
    other.setSql("SELECT KODU, ADI FROM DOVIZ");
    other.open();
    other.append();
    // A dataset with no REFTYPE column is left as it is, and no exception is raised.
    EXPECT_NO_THROW(sdm().LocationOnNewRecord(other));
    other.cancel();
}

TEST_F(Locations, APlaceWithPlacesUnderItIsNotDeleted)
{
    // The first argument becomes REFTYPE and the second REFID: here, a city under country 1.
    EXPECT_EQ(TFSDM::ForeignCheckSql(2, 1),
        "SELECT TOP 1 ID FROM LOCATIONS WHERE REFTYPE = 2 AND REFID = 1");
    const QString refused
        = QStringLiteral("Tanımlı alt kayıtlar olduğundan bu kaydı silemezsiniz.");
    sdm().TULKE->open();
    ASSERT_TRUE(sdm().TULKE->locate("ID", 1, {}));
    sdm().TSEHIRLER->open();
    sdm().TILCE->open();
    const struct
    {
        TDDSet *set;
        int id;
        bool kept;
    } cases[] = {
        { sdm().TULKE, 1, true }, // Muğla is under it
        { sdm().TSEHIRLER, 2, true }, // Bodrum is under it
        { sdm().TILCE, 3, false },
        { sdm().TULKE, 4, false },
    };
    // A delete refused with SilentAbort keeps the row and shows exactly the refusal text. Bodrum
    // and Yunanistan have nothing under them, so they go without any message.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        recorder().clear();
        ASSERT_TRUE(c.set->locate("ID", c.id, {}));
        EXPECT_EQ(c.kept, [&] {
            try {
                c.set->deleteRecord();
                return false;
            } catch (const ui::SilentAbort &) {
                return true;
            }
        }());
        EXPECT_EQ(count(qPrintable(QStringLiteral("ID=%1").arg(c.id))), c.kept ? 1 : 0);
        EXPECT_EQ(recorder().texts(), c.kept ? QStringList { refused } : QStringList());
    }
}

TEST_F(Locations, ACheckThatCannotRunKeepsTheRecord)
{
    sdm().TULKE->open();
    ASSERT_TRUE(sdm().TULKE->locate("ID", 4, {}));
    // With the table renamed, the check's query cannot run.
    sdm().DBSetup->execute("ALTER TABLE LOCATIONS RENAME TO LOCATIONS_ESKI");
    // Shown errors end the delete themselves; recorded ones must not let it go on either.
    for (const char *shown : { "1", "0" }) {
        SCOPED_TRACE(shown);
        // The setting picks the message: "1" shows the query error and "0" records the notice that
        // the check failed. Either way one message is made and SilentAbort ends the delete.
        sdm().WriteConfig("Error Handling", "Error Mesajlarini Goster", shown);
        recorder().clear();
        EXPECT_THROW(sdm().ForeignCheck(*sdm().TULKE), ui::SilentAbort);
        ASSERT_EQ(recorder().texts().size(), 1);
        EXPECT_TRUE(recorder().texts().first().startsWith(
            *shown == '1' ? "Query Calismadi" : "Alt kayıtlar kontrol edilemediğinden"))
            << qPrintable(recorder().texts().first());
    }

    // A dataset without an ID column is no parent of a place: nothing to check.
    db::Query forms;
    forms.setConnection(sdm().DB);
    forms.setSql("SELECT 'X' AS FORMADI");
    forms.open();
    recorder().clear();
    EXPECT_NO_THROW(sdm().ForeignCheck(forms));
    EXPECT_TRUE(recorder().texts().isEmpty());
}

} // namespace

namespace {

class Details : public HotelFixture
{
};

TEST_F(Details, DeleteDetailsEmptiesTheDetailOfTheCurrentMaster)
{
    sdm().DB->execute("CREATE TABLE ANA (ANAID INTEGER PRIMARY KEY)");
    sdm().DB->execute("CREATE TABLE ALT (ID INTEGER PRIMARY KEY, ANAID INTEGER)");
    sdm().DB->execute("INSERT INTO ANA VALUES (1), (2)");
    sdm().DB->execute("INSERT INTO ALT (ANAID) VALUES (1), (1), (1), (2)");
    db::Query master;
    master.setConnection(sdm().DB);
    master.setSql("SELECT * FROM ANA ORDER BY ANAID");
    master.open();
    db::DataSource source;
    source.setDataSet(&master);
    db::Query detail;
    detail.setConnection(sdm().DB);
    detail.setSql("SELECT * FROM ALT WHERE ANAID=:ANAID");
    detail.setMasterSource(&source);

    // ANAID 1, the current master, has three detail rows, so the detail counts as having some even
    // though it is closed.
    EXPECT_TRUE(sdm().DetailVar(&detail));
    EXPECT_FALSE(detail.active());
    // Only the current master's three rows go; ANAID 2's row is left. DeletingItems is false again
    // after the call.
    sdm().DeleteDetails(&detail);
    EXPECT_FALSE(sdm().DeletingItems);
    EXPECT_FALSE(sdm().DetailVar(&detail));
    EXPECT_EQ(sdm().DB->scalar("SELECT COUNT(*) FROM ALT").toInt(), 1);

    db::Query alone;
    alone.setConnection(sdm().DB);
    alone.setSql("SELECT * FROM ALT");
    // Without a master source nothing is deleted, and the error text is recorded instead.
    sdm().DeleteDetails(&alone);
    EXPECT_EQ(sdm().DB->scalar("SELECT COUNT(*) FROM ALT").toInt(), 1);
    EXPECT_TRUE(recorder().texts().contains("Master Source Yok, Detail Silinemez"));
}

} // namespace
