/*
 * Tests TDDSet, a dataset that builds its own SELECT from properties such as table name, filters,
 * columns, order and top, and that stamps and audits the rows it writes. The plain tests check the
 * built text, the counter batch and the bookmark number. The fixture tests open MUSTERI through db
 * and check what posting, deleting, cloning, refreshing and reopening do to the table and to LOG.
 * Stamps come out as the fixture's fixed moment, user 7 and branch 3.
 */
#include "support/DDSetFixture.h"

#include "data/DDSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Error.h"
#include "platform/ui/SilentAbort.h"

#include <QDateTime>

namespace {

// One named case: setUp sets properties on a fresh dataset, and expected is the whole text
// BuildSelectText must give.
struct SelectCase
{
    const char *name;
    std::function<void(TDDSet &)> setUp;
    QString expected;
};

} // namespace

TEST(DDSetSelect, BuildsTheTextFromItsProperties)
{
    // A table name of up to 30 characters is put in brackets; from 31 on it is left bare.
    const QString name30(30, QLatin1Char('A'));
    const QString name31(31, QLatin1Char('A'));
    // Spacing is part of the expected text. An empty DISTINCT/TOP slot leaves two spaces after
    // SELECT, each condition is wrapped in its own brackets, and the conditions are joined with
    // AND.
    const SelectCase cases[] = {
        { "filter only",
            [](TDDSet &d) {
                d.seteTableName("CONFIG");
                d.seteFilter("1=0");
            },
            "SELECT  * FROM [CONFIG] WITH(NOLOCK)  WHERE ( (1=0) )" },
        { "empty table name", [](TDDSet &) {}, "SELECT  * FROM [] WITH(NOLOCK) " },
        { "30 characters are bracketed", [&](TDDSet &d) { d.seteTableName(name30); },
            "SELECT  * FROM [" + name30 + "] WITH(NOLOCK) " },
        { "31 characters stand as written", [&](TDDSet &d) { d.seteTableName(name31); },
            "SELECT  * FROM " + name31 + " WITH(NOLOCK) " },
        { "master/detail condition alone",
            [](TDDSet &d) {
                d.seteTableName("USERD");
                d.seteMasterDetayFilter("KODU=:KODU");
            },
            "SELECT  * FROM [USERD] WITH(NOLOCK)  WHERE ( (KODU=:KODU) )" },
        { "switched-off filter gives no WHERE",
            [](TDDSet &d) {
                d.seteTableName("T");
                d.seteFilter("A=1");
                d.seteFilterOptions(TDDSet::foNotUseFilter);
            },
            "SELECT  * FROM [T] WITH(NOLOCK) " },
        { "blank conditions are skipped",
            [](TDDSet &d) {
                d.seteTableName("T");
                d.seteFilter("   ");
                d.seteFilterSube("SUBEID=3");
            },
            "SELECT  * FROM [T] WITH(NOLOCK)  WHERE ( (SUBEID=3) )" },
        { "top without columns",
            [](TDDSet &d) {
                d.seteTableName("T");
                d.seteTop("10");
            },
            "SELECT TOP 10  * FROM [T] WITH(NOLOCK) " },
        { "everything",
            [](TDDSet &d) {
                // The master/detail condition comes first, then the filter, user and branch
                // conditions; seteNotUseWithNoLock drops WITH(NOLOCK).
                d.seteTableName("T");
                d.seteDistinct(true);
                d.seteTop("5");
                d.seteColumns("A,B");
                d.seteMasterDetayFilter("K=:K");
                d.seteFilter("X=1");
                d.seteFilterUser("U=2");
                d.seteFilterSube("S=3");
                d.seteOrder("A");
                d.seteNotUseWithNoLock(true);
            },
            "SELECT DISTINCT TOP 5 A,B FROM [T] WHERE ( (K=:K)  AND  (X=1)  AND  (U=2)  AND  (S=3) "
            ") "
            "ORDER BY A " },
        // The server refuses DISTINCT rows ordered by a column they do not show.
        { "distinct keeps the order it shows",
            [](TDDSet &d) {
                d.seteTableName("T");
                d.seteDistinct(true);
                d.seteColumns("A, B AS C");
                // X DESC is dropped because X is not among the shown columns; C is kept by its
                // alias and A by its name, in the given order.
                d.seteOrder("X DESC, C, A");
            },
            "SELECT DISTINCT A, B AS C FROM [T] WITH(NOLOCK)  ORDER BY C, A " },
        { "distinct ordered outside its list alone has no order",
            [](TDDSet &d) {
                d.seteTableName("T");
                d.seteDistinct(true);
                d.seteColumns("A");
                // When no order term is shown, ORDER BY goes entirely.
                d.seteOrder("X");
            },
            "SELECT DISTINCT A FROM [T] WITH(NOLOCK) " },
        { "user and branch filters switched off",
            [](TDDSet &d) {
                d.seteTableName("T");
                d.seteFilter("X=1");
                d.seteFilterUser("U=2");
                d.seteFilterSube("S=3");
                // The switches combine as flags; the main filter still applies.
                d.seteFilterOptions(TDDSet::foNotUseUserFilter | TDDSet::foNotUseSubeFilter);
            },
            "SELECT  * FROM [T] WITH(NOLOCK)  WHERE ( (X=1) )" },
    };
    for (const auto &c : cases) {
        TDDSet d;
        c.setUp(d);
        EXPECT_EQ(d.BuildSelectText(), c.expected) << c.name;
    }
}

TEST(DDSetSelect, FixedServerTexts)
{
    // The statements are separated by carriage returns; a quote in the table name is doubled, so
    // O'T becomes O''T.
    EXPECT_EQ(DDSetCounterBatch("MUSTERI", "MUSTERIID"),
        "DECLARE @ID INT\rEXEC SPREADID2 'MUSTERI','MUSTERIID', @ID OUTPUT\rSELECT @ID");
    EXPECT_EQ(DDSetCounterBatch("O'T", "ID"),
        "DECLARE @ID INT\rEXEC SPREADID2 'O''T','ID', @ID OUTPUT\rSELECT @ID");
}

// The expected numbers fix DDSetBookmarkValue's output. It stays within signed 32 bits, so it can
// be negative, as for five 'c' bytes.
TEST(DDSetBookmark, FoldsTheBytesIntoASigned32BitNumber)
{
    const struct
    {
        QByteArray bytes;
        qint64 expected;
    } cases[] = {
        { {}, 1 },
        { QByteArray(1, '\0'), 10 },
        { QByteArray("\x09\xc8\x00\x4d\x0d", 5), 1920007713 },
        { QByteArray(4, '\xff'), 1124804823 },
        { QByteArray(5, 'c'), -1474836481 },
        { QByteArray(5, 'c') + '\x05', -1863462927 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(DDSetBookmarkValue(c.bytes), c.expected) << c.bytes.toHex().constData();
}

class DDSetTest : public DDSetFixture
{
protected:
    void SetUp() override
    {
        DDSetFixture::SetUp();
        // Two MUSTERI rows, IDs 1 and 2, both in branch 1; ds reads them ordered by MUSTERIID.
        exec("INSERT INTO MUSTERI (MUSTERIID,ADI,FIYAT,SUBEID) VALUES (1,'Ali',10,1)");
        exec("INSERT INTO MUSTERI (MUSTERIID,ADI,FIYAT,SUBEID) VALUES (2,'Can',20,1)");
        ds.setObjectName("tMusteri");
        ds.setConnection(db.get());
        ds.seteTableName("MUSTERI");
        ds.seteOrder("MUSTERIID");
    }

    TDDSet ds;
};

TEST_F(DDSetTest, OpensWithTheBuiltTextAndRebuildsItAfterClose)
{
    ds.seteFilter("MUSTERIID=2");
    ds.open();
    EXPECT_EQ(ds.commandText(),
        "SELECT  * FROM [MUSTERI] WITH(NOLOCK)  WHERE ( (MUSTERIID=2) ) ORDER BY MUSTERIID ");
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.fieldByName("ADI")->asString(), "Can");

    // Closing clears the built text, so the next open builds it again from the changed filter.
    ds.close();
    EXPECT_TRUE(ds.commandText().isEmpty());
    ds.seteFilter("MUSTERIID=1");
    ds.open();
    EXPECT_EQ(ds.fieldByName("ADI")->asString(), "Ali");

    ds.close();
    ds.seteFilter(QString());
    ds.seteTop("1");
    ds.seteDistinct(true);
    ds.seteColumns("SUBEID");
    // Top 1, distinct and a single column together give one row of one field.
    ds.open();
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.fieldCount(), 1);
}

TEST_F(DDSetTest, HandWrittenTextIsKeptOnlyWithNotClrCT)
{
    ds.setCommandText("SELECT * FROM MUSTERI WHERE MUSTERIID=1");
    // With eNotClrCT, the hand-written text survives close and is reused. Once the switch is off,
    // close clears it and the next open builds the default select over both rows.
    ds.seteNotClrCT(true);
    ds.open();
    ds.close();
    EXPECT_EQ(ds.commandText(), "SELECT * FROM MUSTERI WHERE MUSTERIID=1");
    ds.open();
    EXPECT_EQ(ds.recordCount(), 1);
    ds.close();

    ds.seteNotClrCT(false);
    ds.close();
    ds.open();
    ds.close();
    EXPECT_TRUE(ds.commandText().isEmpty());
    ds.open();
    EXPECT_EQ(ds.recordCount(), 2);
}

TEST_F(DDSetTest, TableNameComesFromTheCommandWhenNotSet)
{
    TDDSet q;
    q.setCommandText("select a,b from SUBELER S where 1=1");
    // With no table name set, TableNameFind takes the name after FROM in the command text; a set
    // name takes precedence.
    EXPECT_EQ(q.TableNameFind(), "SUBELER");
    q.seteTableName("X");
    EXPECT_EQ(q.TableNameFind(), "X");
}

TEST_F(DDSetTest, FirstFieldNumberingFollowsItsNameAndKind)
{
    // Of these five first fields, only KNOID, a plain INT key, is given a number on append. The
    // IDNO and IDKNOID names, an AUTOINCREMENT key and a text key are all left null.
    const struct
    {
        const char *create;
        bool numbered;
    } cases[] = {
        { "CREATE TABLE K1 (KNOID INT NOT NULL PRIMARY KEY, A NVARCHAR(5))", true },
        { "CREATE TABLE K2 (IDNO INT NOT NULL PRIMARY KEY, A NVARCHAR(5))", false },
        { "CREATE TABLE K3 (IDKNOID INT NOT NULL PRIMARY KEY, A NVARCHAR(5))", false },
        { "CREATE TABLE K4 (KNOID INTEGER PRIMARY KEY AUTOINCREMENT, A NVARCHAR(5))", false },
        { "CREATE TABLE K5 (KODID NVARCHAR(5) NOT NULL PRIMARY KEY, A NVARCHAR(5))", false },
    };
    int n = 0;
    for (const auto &c : cases) {
        exec(c.create);
        TDDSet t;
        t.setConnection(db.get());
        // The tables are K1 to K5 in case order, matching the create statements.
        t.seteTableName(QStringLiteral("K%1").arg(++n));
        t.open();
        t.append();
        EXPECT_EQ(t.firstFieldTakesCounter(), c.numbered) << c.create;
        EXPECT_EQ(!t.field(0)->isNull(), c.numbered) << c.create;
        t.cancel();
    }
}

TEST_F(DDSetTest, InsertStampsBranchUserAndDateAndNormalisesValues)
{
    // With eSubeZorunlu, the branch is filled with the fixture's branch 3. The empty name is
    // stored as null and the unset price as 0.
    ds.seteSubeZorunlu(true);
    ds.open();
    ds.append();
    ds.fieldByName("ADI")->setAsString("");
    ds.post();
    const QVariant id = ds.fieldByName("MUSTERIID")->value();
    EXPECT_EQ(scalar("SELECT SUBEID FROM MUSTERI WHERE MUSTERIID=?", { id }).toInt(), 3);
    EXPECT_EQ(scalar("SELECT ADD_USERID FROM MUSTERI WHERE MUSTERIID=?", { id }).toInt(), 7);
    EXPECT_EQ(scalar("SELECT ADD_DATE FROM MUSTERI WHERE MUSTERIID=?", { id }).toString(),
        "2026-03-14 10:20:30");
    EXPECT_TRUE(scalar("SELECT ADI FROM MUSTERI WHERE MUSTERIID=?", { id }).isNull());
    EXPECT_EQ(scalar("SELECT FIYAT FROM MUSTERI WHERE MUSTERIID=?", { id }).toInt(), 0);
    EXPECT_TRUE(scalar("SELECT EDIT_USERID FROM MUSTERI WHERE MUSTERIID=?", { id }).isNull());
    EXPECT_EQ(logRows(), 0) << "inserts are not audited";
}

TEST_F(DDSetTest, NullNumbersNamedIdStayNullAndTheSwitchKeepsEverything)
{
    ds.open();
    ds.append();
    ds.post();
    QVariant id = ds.fieldByName("MUSTERIID")->value();
    // Without eSubeZorunlu, SUBEID stays null although numeric, while FIYAT is set to 0.
    EXPECT_TRUE(scalar("SELECT SUBEID FROM MUSTERI WHERE MUSTERIID=?", { id }).isNull());
    EXPECT_EQ(scalar("SELECT FIYAT FROM MUSTERI WHERE MUSTERIID=?", { id }).toInt(), 0);

    // eNotSetNumFZero keeps the null price and the empty name as given.
    ds.seteNotSetNumFZero(true);
    ds.append();
    ds.fieldByName("ADI")->setAsString("");
    ds.post();
    id = ds.fieldByName("MUSTERIID")->value();
    EXPECT_TRUE(scalar("SELECT FIYAT FROM MUSTERI WHERE MUSTERIID=?", { id }).isNull());
    EXPECT_EQ(scalar("SELECT ADI FROM MUSTERI WHERE MUSTERIID=?", { id }), QVariant(QString()));
}

TEST_F(DDSetTest, EditKeepsAnEditorAlreadyThereAndRenewsTheDate)
{
    exec("UPDATE MUSTERI SET EDIT_USERID=5, EDIT_DATE='2020-01-01 00:00:00' WHERE MUSTERIID=1");
    ds.open();
    ds.edit();
    ds.fieldByName("ADI")->setAsString("Veli");
    ds.post();
    // An editor already stored (5) is kept while the edit date is renewed; the row without an
    // editor gets the current user 7.
    EXPECT_EQ(scalar("SELECT EDIT_USERID FROM MUSTERI WHERE MUSTERIID=1").toInt(), 5);
    EXPECT_EQ(scalar("SELECT EDIT_DATE FROM MUSTERI WHERE MUSTERIID=1").toString(),
        "2026-03-14 10:20:30");
    ds.next();
    ds.edit();
    ds.fieldByName("ADI")->setAsString("Cem");
    ds.post();
    EXPECT_EQ(scalar("SELECT EDIT_USERID FROM MUSTERI WHERE MUSTERIID=2").toInt(), 7);
}

TEST_F(DDSetTest, AnEditWritesOneAuditRowWithTheChange)
{
    // SIFRESI is changed too, yet it appears in neither the change text nor the content.
    exec("UPDATE MUSTERI SET SIFRESI='gizli', ADD_USERID=1, EDIT_USERID=1 WHERE MUSTERIID=1");
    ds.open();
    ds.edit();
    ds.fieldByName("ADI")->setAsString("O'Neil \"Jr\"");
    ds.fieldByName("SIFRESI")->setAsString("yeni");
    ds.post();
    ASSERT_EQ(logRows(), 1);
    EXPECT_EQ(scalar("SELECT ISLEM FROM LOG").toString(), "YENILE");
    EXPECT_EQ(scalar("SELECT [TABLE] FROM LOG").toString(), "MUSTERI");
    EXPECT_EQ(scalar("SELECT KAYITNO FROM LOG").toString(), "1");
    EXPECT_EQ(scalar("SELECT [USER] FROM LOG").toString(), "AYSE");
    EXPECT_EQ(scalar("SELECT TARIH FROM LOG").toString(), "2026-03-14");
    EXPECT_EQ(scalar("SELECT SAAT FROM LOG").toString(), "10:20:30");
    // In the audit texts, quotes of both kinds become spaces. The change list holds only changed
    // fields, EDIT_DATE's renewal in day.month.year form, each ended by " / " after a "BP : "
    // lead.
    EXPECT_EQ(scalar("SELECT DEGISIKLIK FROM LOG").toString(),
        "BP : ADI:Ali->O Neil  Jr  / EDIT_DATE:->14.03.2026 10:20:30 / ");
    // ICERIK1 lists the row's fields with names padded to 12 characters, each line ended by a
    // carriage return; a changed value shows old and new split by a tab and an arrow.
    const QString content = scalar("SELECT ICERIK1 FROM LOG").toString();
    EXPECT_TRUE(content.startsWith("MUSTERIID   : 1\r")) << content.toStdString();
    EXPECT_TRUE(content.contains("ADI         : Ali\t--> O Neil  Jr \r")) << content.toStdString();
    EXPECT_FALSE(content.contains("SIFRESI"));
}

TEST_F(DDSetTest, UnchangedEditsAndAnonymousEditsWriteNoAuditRow)
{
    // EDIT_DATE already equals the fixed moment, so setting ADI to its own value changes nothing
    // and writes no row.
    exec("UPDATE MUSTERI SET ADD_USERID=1, EDIT_USERID=1, EDIT_DATE='2026-03-14 10:20:30'");
    ds.open();
    ds.edit();
    ds.fieldByName("ADI")->setAsString("Ali");
    ds.post();
    EXPECT_EQ(logRows(), 0);

    // With an empty user code, the change is saved but not audited.
    db->setEUserCode(QString());
    ds.edit();
    ds.fieldByName("ADI")->setAsString("Veli");
    ds.post();
    EXPECT_EQ(logRows(), 0);
    EXPECT_EQ(scalar("SELECT ADI FROM MUSTERI WHERE MUSTERIID=1").toString(), "Veli");
}

TEST_F(DDSetTest, ADeleteWritesItsAuditRowWithAQuotedTextKey)
{
    exec("CREATE TABLE KISI (KODU NVARCHAR(20) NOT NULL PRIMARY KEY, ADI NVARCHAR(20))");
    // The key holds a quote: KAYITNO keeps it as stored, while the content text turns it into a
    // space.
    exec("INSERT INTO KISI VALUES ('O''NEIL','Sean \"S\"')");
    TDDSet k;
    k.setConnection(db.get());
    k.seteTableName("KISI");
    k.open();
    k.deleteRecord();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KISI").toInt(), 0);
    ASSERT_EQ(logRows(), 1);
    EXPECT_EQ(scalar("SELECT ISLEM FROM LOG").toString(), "SIL");
    EXPECT_EQ(scalar("SELECT DEGISIKLIK FROM LOG").toString(), "BD");
    EXPECT_EQ(scalar("SELECT KAYITNO FROM LOG").toString(), "O'NEIL");
    EXPECT_EQ(scalar("SELECT ICERIK1 FROM LOG").toString(),
        "KODU        : O NEIL\rADI         : Sean \"S\"\r");
}

TEST_F(DDSetTest, AFailingAuditRowIsReportedAndThePostGoesOn)
{
    // Without LOG the audit insert fails. The error is shown once with the "Log Kaydedilemedi; "
    // prefix and the edit is still saved.
    exec("DROP TABLE LOG");
    ds.open();
    ds.edit();
    ds.fieldByName("ADI")->setAsString("Veli");
    ds.post();
    ASSERT_EQ(messages->messages.size(), 1);
    EXPECT_TRUE(messages->texts().first().startsWith("Log Kaydedilemedi; "));
    EXPECT_EQ(scalar("SELECT ADI FROM MUSTERI WHERE MUSTERIID=1").toString(), "Veli");
}

TEST_F(DDSetTest, RefusedKindsOfChangeAbortSilently)
{
    const struct
    {
        TDDSet::TUpdateKind missing;
        std::function<void(TDDSet &)> act;
    } cases[] = {
        { TDDSet::ukModify, [](TDDSet &d) { d.edit(); } },
        { TDDSet::ukInsert, [](TDDSet &d) { d.append(); } },
        { TDDSet::ukDelete, [](TDDSet &d) { d.deleteRecord(); } },
    };
    for (const auto &c : cases) {
        TDDSet d;
        d.setConnection(db.get());
        d.seteTableName("MUSTERI");
        // Each case removes one kind from the allowed set. The matching action throws SilentAbort,
        // shows no message and leaves the dataset in browse state with both rows untouched.
        TDDSet::TUpdateKinds kinds(TDDSet::ukModify | TDDSet::ukInsert | TDDSet::ukDelete);
        kinds.setFlag(c.missing, false);
        d.seteAllowedUpdateKinds(kinds);
        d.open();
        EXPECT_THROW(c.act(d), ui::SilentAbort) << int(c.missing);
        EXPECT_EQ(d.state(), db::dsBrowse);
    }
    EXPECT_TRUE(messages->messages.isEmpty());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MUSTERI").toInt(), 2);
}

TEST_F(DDSetTest, CloneCopiesTheRecordUnderANewKey)
{
    ds.open();
    // Clone puts a copy of the current row in insert state under a fresh key above the existing
    // IDs.
    ds.Clone();
    EXPECT_EQ(ds.state(), db::dsInsert);
    EXPECT_EQ(ds.fieldByName("ADI")->asString(), "Ali");
    EXPECT_EQ(ds.fieldByName("FIYAT")->asFloat(), 10.0);
    EXPECT_GT(ds.fieldByName("MUSTERIID")->asInteger(), 2);
    ds.post();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MUSTERI WHERE ADI='Ali'").toInt(), 2);
}

TEST_F(DDSetTest, RefreshRecordRereadsTheCurrentRow)
{
    ds.open();
    ds.next();
    // A second connection changes rows without going through ds.
    auto other = openSecondConnection();
    other->execute("UPDATE MUSTERI SET ADI='Cemil' WHERE MUSTERIID=2");
    EXPECT_EQ(ds.fieldByName("ADI")->asString(), "Can");
    // RefreshRecord rereads only the current row and stays on it.
    ds.RefreshRecord();
    EXPECT_EQ(ds.fieldByName("ADI")->asString(), "Cemil");
    EXPECT_EQ(ds.fieldByName("MUSTERIID")->asInteger(), 2);

    other->execute("UPDATE MUSTERI SET ADI='Alp' WHERE MUSTERIID=1");
    // RefreshWithoutBlink rereads the whole set and keeps the position on ID 2.
    ds.RefreshWithoutBlink();
    EXPECT_EQ(ds.fieldByName("MUSTERIID")->asInteger(), 2);
    ds.first();
    EXPECT_EQ(ds.fieldByName("ADI")->asString(), "Alp");
}

TEST_F(DDSetTest, CloseOpenRebuildsTheSelect)
{
    ds.seteFilter("MUSTERIID=1");
    ds.open();
    ds.seteFilter("MUSTERIID=2");
    // CloseOpen rebuilds the select from the changed filter and reports that the reopen succeeded.
    EXPECT_TRUE(ds.CloseOpen());
    EXPECT_EQ(ds.fieldByName("ADI")->asString(), "Can");
}

TEST_F(DDSetTest, AFailedOpenBuildsItsSelectAnewOnTheNextOpen)
{
    // The list's way: a bad condition fails, the condition is put right (or cleared) and the
    // list is opened again.
    const struct
    {
        const char *name;
        std::function<void(TDDSet &)> spoil;
        std::function<void(TDDSet &)> mend;
        bool notClrCT;
        std::function<bool(TDDSet &)> reopen;
        int rows;
    } cases[] = {
        { "filter cleared", [](TDDSet &d) { d.seteFilter("NOSUCH=1"); },
            [](TDDSet &d) { d.seteFilter(QString()); }, false,
            [](TDDSet &d) { return d.CloseOpen(); }, 2 },
        { "user condition put right", [](TDDSet &d) { d.seteFilterUser("(ADI LIKE 'A%'"); },
            [](TDDSet &d) { d.seteFilterUser("ADI LIKE 'A%'"); }, false,
            [](TDDSet &d) {
                d.open();
                return d.active();
            },
            1 },
        { "order put right, text kept between opens", [](TDDSet &d) { d.seteOrder("NOSUCH"); },
            [](TDDSet &d) { d.seteOrder("ADI"); }, true,
            [](TDDSet &d) {
                d.close();
                d.open();
                return d.active();
            },
            2 },
    };
    // In each case a broken condition makes open throw db::Error and leaves the list closed. After
    // the mend the reopen succeeds and commandText equals a fresh build, even with eNotClrCT on,
    // so the failed text is not kept.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TDDSet list;
        list.setConnection(db.get());
        list.seteTableName("MUSTERI");
        list.seteNotClrCT(c.notClrCT);
        c.spoil(list);
        EXPECT_THROW(list.open(), db::Error);
        EXPECT_FALSE(list.active());
        c.mend(list);
        EXPECT_TRUE(c.reopen(list));
        EXPECT_EQ(list.recordCount(), c.rows);
        EXPECT_EQ(list.commandText(), list.BuildSelectText());
    }

    // A text given by hand is the caller's: a failed open leaves it as it was.
    TDDSet hand;
    hand.setConnection(db.get());
    hand.seteNotClrCT(true);
    hand.setCommandText("SELECT NOSUCH FROM MUSTERI");
    EXPECT_THROW(hand.open(), db::Error);
    EXPECT_EQ(hand.commandText(), "SELECT NOSUCH FROM MUSTERI");
}

TEST_F(DDSetTest, FilterSettersAreRefusedUnderATransaction)
{
    TDDTransaction group;
    ds.seteTransaction(&group);
    ds.open();
    // Both setters are refused while a transaction group is set, each showing the message once,
    // and the dataset stays unfiltered over both rows.
    ds.SetFilterText("ADI = 'Ali'");
    ds.SetFiltered(true);
    EXPECT_EQ(messages->texts(),
        QStringList({ "Transaction kullanıldığında filtre kullanılamaz.!",
            "Transaction kullanıldığında filtre kullanılamaz.!" }));
    EXPECT_TRUE(ds.filter().isEmpty());
    EXPECT_FALSE(ds.filtered());
    EXPECT_EQ(ds.recordCount(), 2);

    // Setting the transaction to null takes ds out of the group, whose dataset count falls to 0,
    // and filtering then works.
    ds.seteTransaction(nullptr);
    EXPECT_EQ(group.DatasetCount(), 0);
    ds.SetFilterText("ADI = 'Ali'");
    ds.SetFiltered(true);
    EXPECT_EQ(ds.recordCount(), 1);
}

TEST_F(DDSetTest, ReadsColumnDefaultsOnce)
{
    exec("CREATE TABLE VARSAY (VID INT NOT NULL PRIMARY KEY, AD NVARCHAR(10) DEFAULT 'yok', "
         "ADET INT DEFAULT 0, AKTIF BIT DEFAULT 0, T DATETIME DEFAULT (getdate()))");
    TDDSet v;
    v.setConnection(db.get());
    v.seteTableName("VARSAY");
    v.seteInitDefaultValues(true);
    v.open();
    // Opening reads the defaults and turns the switch off, so they are read only once. A bit
    // default of 0 is given as False and the getdate default is kept as an expression.
    EXPECT_FALSE(v.eInitDefaultValues());
    EXPECT_EQ(v.fieldByName("AD")->defaultExpression(), "yok");
    EXPECT_EQ(v.fieldByName("ADET")->defaultExpression(), "0");
    EXPECT_EQ(v.fieldByName("AKTIF")->defaultExpression(), "False");
    EXPECT_TRUE(v.fieldByName("T")->defaultExpression().contains("getdate", Qt::CaseInsensitive));

    // Under a transaction a new record takes them.
    TDDTransaction group;
    v.seteTransaction(&group);
    // Under a transaction group, append fills in the defaults, with getdate giving the fixture's
    // fixed time.
    v.append();
    EXPECT_EQ(v.fieldByName("AD")->asString(), "yok");
    EXPECT_EQ(v.fieldByName("T")->asDateTime(), QDateTime(QDate(2026, 3, 14), QTime(10, 20, 30)));
    v.cancel();
}

TEST_F(DDSetTest, ADetailTakesItsMastersKeyAndStartsAnEmptyMaster)
{
    exec("CREATE TABLE SIPARIS (SIPARISID INT NOT NULL PRIMARY KEY, MID INT, URUN NVARCHAR(20))");
    // The master is opened empty through the 1=0 filter.
    ds.seteFilter("1=0");
    ds.open();
    db::DataSource source;
    source.setDataSet(&ds);
    TDDSet detail;
    detail.setConnection(db.get());
    detail.seteTableName("SIPARIS");
    detail.seteMasterDetayFilter("MID=:MUSTERIID");
    detail.setMasterSource(&source);
    detail.open();

    // Appending a detail under an empty master first posts a new master row with ID 3. The detail
    // takes its MID from the master's MUSTERIID through the :MUSTERIID parameter.
    detail.append();
    EXPECT_EQ(ds.state(), db::dsBrowse) << "the new master row was posted first";
    EXPECT_EQ(ds.recordCount(), 1);
    const int masterId = ds.fieldByName("MUSTERIID")->asInteger();
    EXPECT_EQ(masterId, 3);
    detail.fieldByName("URUN")->setAsString("Kahvaltı");
    detail.post();
    EXPECT_EQ(scalar("SELECT MID FROM SIPARIS").toInt(), masterId);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MUSTERI").toInt(), 3);
}

TEST_F(DDSetTest, StartTransBeginsOnlyWhenNoneIsOpen)
{
    // StartTrans returns 0 both times and the level stays 1, so the second call opens nothing; one
    // rollback undoes the delete.
    EXPECT_EQ(db->StartTrans(), 0);
    EXPECT_EQ(db->StartTrans(), 0);
    EXPECT_EQ(db->transactionLevel(), 1);
    exec("DELETE FROM MUSTERI");
    db->rollbackTrans();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MUSTERI").toInt(), 2);
}
