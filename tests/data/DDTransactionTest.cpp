/*
 * Tests a group that collects cached changes from several datasets and writes them to the database
 * in one Post. The fixture adds rows to two tables and opens one dataset on each, both joined to a
 * group with cached updates on. Edits, appends and deletes therefore stay in memory until
 * group.Post writes them together, and Cancel throws them away. The cases cover key edits that
 * address the row as it was first read, an insert then delete that leaves nothing, and a failed
 * Post that rolls every member back and keeps its changes. They also cover identity keys read
 * back, a read-only group, a group without caching, and a member on a second connection.
 */
#include "support/DDSetFixture.h"

#include "data/DDSet.h"
#include "data/DDTransaction.h"
#include "platform/db/Error.h"
#include "platform/ui/SilentAbort.h"

class DDTransactionTest : public DDSetFixture
{
protected:
    // The order matters: the base fixture opens the database, the rows are inserted next, and only
    // then does the group open, so both datasets read the rows.
    void SetUp() override
    {
        DDSetFixture::SetUp();
        // Two customers with keys 1 and 2. A row appended later gets a key from the dataset, and
        // the tests read that key back rather than assuming it.
        exec("INSERT INTO MUSTERI (MUSTERIID,ADI,FIYAT,SUBEID) VALUES (1,'Ali',10,1)");
        exec("INSERT INTO MUSTERI (MUSTERIID,ADI,FIYAT,SUBEID) VALUES (2,'Can',20,1)");
        exec("CREATE TABLE KISI (KODU NVARCHAR(20) NOT NULL PRIMARY KEY, ADI NVARCHAR(20))");
        // The key holds an apostrophe, written doubled in SQL. Writing that row back only works if
        // the key is quoted or bound, not pasted into the statement as it is.
        exec("INSERT INTO KISI VALUES ('O''NEIL','Sean')");
        exec("INSERT INTO KISI VALUES ('AB','Ayla')");
        // Inserts need no audit and the stamps would only add columns to every change.
        db->setEUserID(0);

        // Caching is switched on before any member joins or opens, so every later change is held
        // until group.Post.
        group.SetCachedUpdates(true);
        // Each tuple sets up one member: the object name that FindDataSet looks for, the
        // connection, the table, the key column and the group it belongs to.
        for (auto [ds, name, table, order] :
            { std::tuple { &musteri, "tMusteri", "MUSTERI", "MUSTERIID" },
                std::tuple { &kisi, "tKisi", "KISI", "KODU" } }) {
            ds->setObjectName(name);
            ds->setConnection(db.get());
            ds->seteTableName(table);
            ds->seteOrder(order);
            ds->seteTransaction(&group);
        }
        // Opening the group opens every member; the first test checks that both are active.
        group.Open();
    }

    // Reads straight from the database, bypassing the datasets, so it shows only what Post has
    // actually written.
    QString adiOf(int id)
    {
        return scalar("SELECT ADI FROM MUSTERI WHERE MUSTERIID=?", { id }).toString();
    }

    // Declared before the two datasets, so it is destroyed after them.
    TDDTransaction group;
    TDDSet musteri;
    TDDSet kisi;
};

TEST_F(DDTransactionTest, PostWritesTheChangesOfEveryMemberTogether)
{
    EXPECT_EQ(group.DatasetCount(), 2);
    EXPECT_EQ(group.FindDataSet("tKisi"), &kisi);
    // The name match is exact: "tkisi" does not find "tKisi".
    EXPECT_EQ(group.FindDataSet("tkisi"), nullptr);
    ASSERT_TRUE(musteri.active() && kisi.active());

    musteri.edit();
    musteri.fieldByName("ADI")->setAsString("Veli");
    musteri.post();
    musteri.append();
    // The appended row already has a key before it is posted; that key is kept to find the row
    // after Post.
    const int newId = musteri.fieldByName("MUSTERIID")->asInteger();
    musteri.fieldByName("ADI")->setAsString("Deniz");
    musteri.fieldByName("FIYAT")->setAsFloat(5);
    musteri.post();
    ASSERT_TRUE(kisi.locate("KODU", "O'NEIL"));
    kisi.edit();
    kisi.fieldByName("ADI")->setAsString("Sean O'Neil");
    // Left in edit state: Post posts it first.

    EXPECT_TRUE(group.HasChanges());
    EXPECT_EQ(adiOf(1), "Ali") << "nothing reaches the database before Post";

    // kisi is still in edit state, so Post first posts it and then writes all three changes: an
    // update, an insert and an update.
    group.Post();
    EXPECT_EQ(adiOf(1), "Veli");
    EXPECT_EQ(adiOf(newId), "Deniz");
    EXPECT_EQ(scalar("SELECT FIYAT FROM MUSTERI WHERE MUSTERIID=?", { newId }).toInt(), 5);
    EXPECT_EQ(scalar("SELECT ADI FROM KISI WHERE KODU='O''NEIL'").toString(), "Sean O'Neil");
    EXPECT_FALSE(group.HasChanges());
    EXPECT_FALSE(group.HasUncommittedChanges());
    // Two fixture rows plus the appended one make 3, and the row's status is back to unmodified
    // after Post.
    EXPECT_EQ(musteri.recordCount(), 3);
    EXPECT_EQ(musteri.updateStatus(), db::usUnmodified);
}

TEST_F(DDTransactionTest, DeletesAndEditedKeysAddressTheRowsTheyHadBeforeTheEdit)
{
    ASSERT_TRUE(kisi.locate("KODU", "O'NEIL"));
    kisi.deleteRecord();
    ASSERT_TRUE(musteri.locate("MUSTERIID", 2));
    musteri.edit();
    // The key changes from 2 to 200, so the update must find the row by its old key 2. The row
    // with 200 carrying "Cem" and no row 2 left prove this.
    musteri.fieldByName("MUSTERIID")->setAsInteger(200);
    musteri.post();
    // Edited twice: written once, with everything changed since the read.
    musteri.edit();
    musteri.fieldByName("ADI")->setAsString("Cem");
    musteri.post();

    group.Post();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KISI").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MUSTERI WHERE MUSTERIID=2").toInt(), 0);
    EXPECT_EQ(adiOf(200), "Cem");
    // Row 1 is untouched, so the update reached only the one row it addressed.
    EXPECT_EQ(adiOf(1), "Ali");
}

TEST_F(DDTransactionTest, AnInsertedThenDeletedRowLeavesNothing)
{
    // No key is set here. The row is posted and then deleted while still cached, so Post writes
    // neither an insert nor a delete, and the count stays at the fixture's 2.
    musteri.append();
    musteri.fieldByName("ADI")->setAsString("Geçici");
    musteri.post();
    musteri.deleteRecord();
    group.Post();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MUSTERI").toInt(), 2);
}

TEST_F(DDTransactionTest, AnInsertedRowIsWrittenWholeWithEveryLaterEdit)
{
    // An id of 0 keeps the key the dataset assigned on append; any other id overwrites it.
    const auto insertDeniz = [](TDDSet &ds, int id) {
        ds.append();
        if (id)
            ds.fieldByName("MUSTERIID")->setAsInteger(id);
        ds.fieldByName("ADI")->setAsString("Deniz");
        ds.fieldByName("FIYAT")->setAsFloat(5);
        ds.post();
    };
    const auto editField = [](TDDSet &ds, const char *name, int value) {
        ds.edit();
        ds.fieldByName(name)->setAsInteger(value);
        ds.post();
    };
    // Each case makes its changes and returns the key where the finished row must end up; the loop
    // then checks ADI, FIYAT and SUBEID there.
    const struct
    {
        const char *name;
        // Makes the changes before the Post that must write the row; gives the row's key.
        std::function<int(TDDSet &, TDDTransaction &)> change;
    } cases[] = {
        { "edited once",
            [&](TDDSet &ds, TDDTransaction &) {
                insertDeniz(ds, 0);
                editField(ds, "SUBEID", 4);
                return ds.fieldByName("MUSTERIID")->asInteger();
            } },
        { "edited twice",
            [&](TDDSet &ds, TDDTransaction &) {
                insertDeniz(ds, 0);
                editField(ds, "SUBEID", 9);
                editField(ds, "SUBEID", 4);
                return ds.fieldByName("MUSTERIID")->asInteger();
            } },
        { "key fixed after a failed Post",
            [&](TDDSet &ds, TDDTransaction &g) {
                // Key 1 clashes with the existing row, so the first Post throws. After the key
                // becomes 50, the loop's Post must still insert the whole row, including the
                // fields set before the failure.
                insertDeniz(ds, 1); // taken by Ali
                editField(ds, "SUBEID", 4);
                EXPECT_THROW(g.Post(), db::Error);
                editField(ds, "MUSTERIID", 50);
                return 50;
            } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Deletes rows from the previous case and reopens the dataset, so each case starts from
        // the two fixture rows; the count of 3 means exactly one row was added.
        exec("DELETE FROM MUSTERI WHERE MUSTERIID > 2");
        musteri.close();
        musteri.open();
        const int id = c.change(musteri, group);
        group.Post();
        EXPECT_EQ(adiOf(id), "Deniz");
        EXPECT_EQ(scalar("SELECT FIYAT FROM MUSTERI WHERE MUSTERIID=?", { id }).toInt(), 5);
        EXPECT_EQ(scalar("SELECT SUBEID FROM MUSTERI WHERE MUSTERIID=?", { id }).toInt(), 4);
        EXPECT_EQ(adiOf(1), "Ali");
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM MUSTERI").toInt(), 3);
        EXPECT_FALSE(group.HasUncommittedChanges());
    }
}

TEST_F(DDTransactionTest, AnUpdateThatFindsNoRowRollsEverythingBack)
{
    kisi.append();
    kisi.fieldByName("KODU")->setAsString("YENI");
    kisi.post();
    musteri.edit();
    musteri.fieldByName("ADI")->setAsString("Veli");
    musteri.post();
    // Another station deletes the row meanwhile.
    openSecondConnection()->execute("DELETE FROM MUSTERI WHERE MUSTERIID=1");

    // The failed update ends the whole transaction: nothing stays open, and the KISI insert made
    // in the same Post is gone as well.
    EXPECT_THROW(group.Post(), db::Error);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KISI WHERE KODU='YENI'").toInt(), 0);
    EXPECT_TRUE(group.HasUncommittedChanges()) << "the changes stay pending for a later Post";

    // Once the row is back the same changes go through.
    exec("INSERT INTO MUSTERI (MUSTERIID,ADI) VALUES (1,'Ali')");
    group.Post();
    EXPECT_EQ(adiOf(1), "Veli");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KISI WHERE KODU='YENI'").toInt(), 1);
}

TEST_F(DDTransactionTest, AnIdentityKeyIsReadBack)
{
    // The first note takes key 1 from the database, so the row inserted through the dataset must
    // get 2. Post has to read that key back into the dataset.
    exec("CREATE TABLE NOTLAR (NOTID INTEGER PRIMARY KEY AUTOINCREMENT, METIN NVARCHAR(50))");
    exec("INSERT INTO NOTLAR (METIN) VALUES ('ilk')");
    TDDSet notlar;
    notlar.setConnection(db.get());
    notlar.seteTableName("NOTLAR");
    notlar.seteTransaction(&group);
    notlar.open();
    notlar.append();
    notlar.fieldByName("METIN")->setAsString("ikinci");
    notlar.post();
    group.Post();
    EXPECT_EQ(notlar.fieldByName("METIN")->asString(), "ikinci");
    EXPECT_EQ(notlar.fieldByName("NOTID")->asInteger(), 2);
}

TEST_F(DDTransactionTest, CancelThrowsTheChangesAway)
{
    musteri.edit();
    musteri.fieldByName("ADI")->setAsString("Veli");
    musteri.post();
    // Deletes whichever KISI row is current. After Cancel, recordCount is back to 2 and the edited
    // name is back to its read value.
    kisi.deleteRecord();
    group.Cancel();
    EXPECT_FALSE(group.HasChanges());
    EXPECT_EQ(musteri.fieldByName("ADI")->asString(), "Ali");
    EXPECT_EQ(kisi.recordCount(), 2);
    // After Cancel there is nothing left to write, so this Post leaves both tables as the fixture
    // made them.
    group.Post();
    EXPECT_EQ(adiOf(1), "Ali");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KISI").toInt(), 2);
}

TEST_F(DDTransactionTest, AReadOnlyGroupRefusesChangesAndDoesNothing)
{
    musteri.edit();
    musteri.fieldByName("ADI")->setAsString("Veli");
    musteri.post();
    // The edit was posted to the cache before the group became read-only. From here on the group
    // reports no changes, Post and Cancel return false, and the database keeps the old value.
    group.SetReadOnly(true);
    EXPECT_FALSE(group.HasChanges());
    EXPECT_FALSE(group.HasUncommittedChanges());
    EXPECT_FALSE(group.Post());
    EXPECT_FALSE(group.Cancel());
    EXPECT_EQ(adiOf(1), "Ali");
    // Every new change is refused with SilentAbort.
    EXPECT_THROW(musteri.edit(), ui::SilentAbort);
    EXPECT_THROW(kisi.append(), ui::SilentAbort);
    EXPECT_THROW(kisi.deleteRecord(), ui::SilentAbort);
}

TEST_F(DDTransactionTest, WithoutCachingPostOnlyPostsPendingEdits)
{
    // A group without caching: d is left in edit state, and Post only posts that edit, which
    // writes straight to the database without leaving a transaction open.
    TDDTransaction plain;
    TDDSet d;
    d.setConnection(db.get());
    d.seteTableName("MUSTERI");
    d.seteTransaction(&plain);
    // Joining d to plain has left musteri in its own group.
    EXPECT_EQ(musteri.eTransaction(), &group);
    d.open();
    d.edit();
    d.fieldByName("ADI")->setAsString("Veli");
    plain.Post();
    EXPECT_EQ(d.state(), db::dsBrowse);
    EXPECT_EQ(adiOf(1), "Veli");
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(DDTransactionTest, MembersOnAnotherConnectionCommitWithTheGroup)
{
    // A second database file in the fixture's folder, created if it is missing, holding its own
    // KISI table.
    auto setup = std::make_unique<TVorlaneDB>();
    setup->setCreateIfMissing(true);
    setup->setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source="
        + folder.filePath("DARVOSETUP.sqlite") + ";");
    setup->open();
    setup->execute("CREATE TABLE KISI (KODU NVARCHAR(20) NOT NULL PRIMARY KEY, ADI NVARCHAR(20))");
    setup->execute("INSERT INTO KISI VALUES ('AB','Ayla')");
    TDDSet other;
    other.setConnection(setup.get());
    other.seteTableName("KISI");
    other.seteTransaction(&group);
    other.open();
    other.edit();
    other.fieldByName("ADI")->setAsString("Aylin");
    other.post();
    musteri.edit();
    musteri.fieldByName("ADI")->setAsString("Veli");
    musteri.post();
    // One Post writes to both connections and ends both transactions, so neither connection is
    // left inside one.
    group.Post();
    EXPECT_FALSE(setup->inTransaction());
    EXPECT_EQ(adiOf(1), "Veli");
    EXPECT_EQ(setup->scalar("SELECT ADI FROM KISI WHERE KODU='AB'").toString(), "Aylin");
}
