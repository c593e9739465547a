/*
 * Exercises db::DataSet, with Query and DataSource, against a small SQL file that the fixture
 * builds and fills before each test: guests in MUSTERI and their stays in KONAKLAMA. Each test
 * opens a set through openSet or by hand, then drives the cursor, edits, posts, batches, filters
 * or master links. It checks the outcome twice: through the set's own fields, and straight from
 * the file through scalar on the shared connection. traceEvents hooks every event handler into a
 * string list, so tests can assert the exact order in which the set fires them. Turkish format
 * settings are applied first, so date, number and case-folding expectations follow Turkish rules.
 */
#include "platform/db/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/sys/FormatSettings.h"
#include "support/MessageRecorderGuard.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>

using namespace db;

namespace {

// A locate's fields, values and options, and the ID of the row it lands on.
struct LocateCase
{
    // Field names to search; several names are joined with ';', and the values are then a
    // QVariantList in the same order, as the ADI;SEHIR cases show.
    const char *fields;
    // One value, or a list for several fields; a null QVariant searches for a null column value,
    // as the GIRIS case does.
    QVariant values;
    LocateOptions options;
    int id; // 0: not found
};

// A small hotel-like file: guests with an engine-numbered key, and their stays.
class DataSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sys::FormatSettings::setTurkish();
        // The file lives under the fixture's own folder member, and gtest builds a new fixture for
        // every test.
        file = QDir(folder.path()).filePath(QStringLiteral("data.sqlite"));
        // Set before open, so the open can create the file that does not exist yet.
        conn.setCreateIfMissing(true);
        conn.setConnectionString(
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(file));
        // The connection must be open before the execute calls below build the schema.
        conn.open();
        // ID INTEGER PRIMARY KEY is numbered by the engine, so inserts below leave it out. The
        // declared column types are what the first test expects as field types. UNIQUE (ADI) is
        // what the "unique clash" posts run into.
        conn.execute(QStringLiteral(
            "CREATE TABLE MUSTERI (ID INTEGER PRIMARY KEY, ADI VARCHAR(30) NOT NULL, "
            "SEHIR NVARCHAR(20), BAKIYE MONEY DEFAULT 0, DOGUM DATE, GIRIS DATETIME, AKTIF BIT, "
            "NOTLAR TEXT, FOTO BLOB, ORAN REAL, UNIQUE (ADI))"));
        // Two-column primary key and no engine-numbered column, so a new stay must carry both KNO
        // and SIRA.
        conn.execute(QStringLiteral(
            "CREATE TABLE KONAKLAMA (KNO INTEGER NOT NULL, SIRA INTEGER NOT NULL, ODA "
            "VARCHAR(5), PRIMARY KEY (KNO, SIRA))"));
        // The engine numbers these rows 1 to 4 in this order. Every row gets the same DOGUM and
        // AKTIF = 1, and leaves GIRIS, NOTLAR, FOTO and ORAN null. "izmir" is lowercase for the
        // case-insensitive checks, and the balances are given as text.
        const char *rows[][3] = { { "Ayşe", "İstanbul", "100.5" }, { "Mehmet", "Ankara", "0" },
            { "Işıl", "izmir", "25" }, { "Zeynep", "Bursa", "-3" } };
        for (const auto &r : rows)
            conn.execute(QStringLiteral("INSERT INTO MUSTERI (ADI, SEHIR, BAKIYE, DOGUM, AKTIF) "
                                        "VALUES (?, ?, ?, '1990-05-17', 1)"),
                { QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2]) });
        // Guest k gets k stays numbered 1..k: one for guest 1, two for guest 2, three for guest 3,
        // none for guest 4, six in all. ODA joins the two numbers, so guest 3's first stay is room
        // "31".
        for (int k = 1; k <= 3; ++k)
            for (int s = 1; s <= k; ++s)
                conn.execute(QStringLiteral("INSERT INTO KONAKLAMA VALUES (?, ?, ?)"),
                    { k, s, QStringLiteral("%1%2").arg(k).arg(s) });
    }

    // A dataset over `sql` on the file, open; its changes held for a batch when `cached`.
    std::unique_ptr<DataSet> openSet(const QString &sql, bool cached = false)
    {
        // Connection, command text and cached mode are all set before open, which runs the command
        // with them.
        auto ds = std::make_unique<DataSet>();
        ds->setConnection(&conn);
        ds->setCommandText(sql);
        ds->setCachedUpdates(cached);
        ds->open();
        return ds;
    }

    // Reads through the connection rather than a dataset, so tests see what actually reached the
    // file.
    QVariant scalar(const QString &sql, const QVariantList &params = {})
    {
        return conn.scalar(sql, params);
    }

    // Records the platform steps in the order they run.
    void traceEvents(DataSet &ds, QStringList &log)
    {
        // add turns a name into a handler that appends that name; log is captured by reference, so
        // every event lands in the caller's list.
        auto add = [&log](const char *name) { return [&log, name](DataSet &) { log << name; }; };
        ds.BeforeOpen = add("BeforeOpen");
        ds.AfterOpen = add("AfterOpen");
        ds.BeforeEdit = add("BeforeEdit");
        ds.AfterEdit = add("AfterEdit");
        ds.BeforeInsert = add("BeforeInsert");
        ds.AfterInsert = add("AfterInsert");
        // Hooked like the rest so inserts log it; the insert test later replaces this handler with
        // one that also logs.
        ds.OnNewRecord = add("OnNewRecord");
        ds.BeforePost = add("BeforePost");
        ds.AfterPost = add("AfterPost");
        ds.BeforeCancel = add("BeforeCancel");
        ds.AfterCancel = add("AfterCancel");
        ds.BeforeDelete = add("BeforeDelete");
        ds.AfterDelete = add("AfterDelete");
        ds.BeforeScroll = add("BeforeScroll");
        ds.AfterScroll = add("AfterScroll");
        ds.BeforeClose = add("BeforeClose");
        ds.AfterClose = add("AfterClose");
    }

    // Members are destroyed in reverse declaration order, so conn is torn down before folder.
    TempProgramFolder folder;
    MessageRecorderGuard messages;
    // Full path of the database file, filled into the connection string's Data Source.
    QString file;
    Connection conn;
};

TEST_F(DataSetTest, FieldsAreTypedFromDeclaredColumns)
{
    // BAGIR is computed and has no declared column type, unlike every other column here.
    auto ds = openSet(QStringLiteral("SELECT *, ADI || '!' AS BAGIR FROM MUSTERI"));
    struct Case
    {
        const char *field;
        FieldType type;
        int size;
    } cases[] = {
        { "ID", ftAutoInc, 0 },
        { "ADI", ftString, 30 },
        { "SEHIR", ftWideString, 20 },
        { "BAKIYE", ftCurrency, 0 },
        { "DOGUM", ftDate, 0 },
        { "GIRIS", ftDateTime, 0 },
        { "AKTIF", ftBoolean, 0 },
        { "NOTLAR", ftMemo, 0 },
        { "FOTO", ftBlob, 0 },
        { "ORAN", ftFloat, 0 },
        { "BAGIR", ftWideString, 7 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        Field *f = ds->fieldByName(QString::fromLatin1(c.field));
        // Types are compared by their names, so a failure prints readable names instead of
        // numbers.
        EXPECT_EQ(fieldTypeName(f->dataType()), fieldTypeName(c.type));
        // Only the text columns expect a size: the declared 30 and 20, and 7 for BAGIR, the length
        // of the longest values "Mehmet!" and "Zeynep!".
        EXPECT_EQ(f->size(), c.size);
    }
    // The INTEGER PRIMARY KEY column is expected to be auto-increment and key at once.
    EXPECT_TRUE(ds->fieldByName(QStringLiteral("ID"))->isAutoIncrement());
    EXPECT_TRUE(ds->fieldByName(QStringLiteral("ID"))->isKey());
    // NOT NULL makes a field required, and the computed BAGIR cannot be written.
    EXPECT_TRUE(ds->fieldByName(QStringLiteral("ADI"))->required());
    EXPECT_TRUE(ds->fieldByName(QStringLiteral("BAGIR"))->readOnly());
    // DOGUM was stored as the text '1990-05-17', yet the field's value is a QDate.
    EXPECT_EQ(ds->fieldByName(QStringLiteral("DOGUM"))->value(), QVariant(QDate(1990, 5, 17)));
    // Under Turkish settings a date reads day.month.year and a decimal uses a comma.
    EXPECT_EQ(ds->fieldByName(QStringLiteral("DOGUM"))->asString(), QStringLiteral("17.05.1990"));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("BAKIYE"))->asString(), QStringLiteral("100,5"));
    EXPECT_TRUE(ds->fieldByName(QStringLiteral("AKTIF"))->asBoolean());
    // GIRIS was never set, and a null memo reads as an empty string.
    EXPECT_TRUE(ds->fieldByName(QStringLiteral("GIRIS"))->isNull());
    EXPECT_EQ(ds->fieldByName(QStringLiteral("NOTLAR"))->asString(), QString());
    // No column is ftSingle, yet fieldTypeName still names it.
    EXPECT_EQ(fieldTypeName(ftSingle), QStringLiteral("ftSingle"));
    // fieldByName throws Error for an unknown name.
    EXPECT_THROW(ds->fieldByName(QStringLiteral("YOK")), Error);
    // findField matches names whatever their case, and returns the very same Field object.
    EXPECT_EQ(ds->findField(QStringLiteral("adi")), ds->fieldByName(QStringLiteral("ADI")));
}

TEST_F(DataSetTest, CursorWalksAndReportsEnds)
{
    auto ds = openSet(QStringLiteral("SELECT ID, ADI FROM MUSTERI ORDER BY ID"));
    EXPECT_EQ(ds->state(), dsBrowse);
    EXPECT_EQ(ds->recordCount(), 4);
    // Right after open the cursor is on the first row, and bof is already true.
    EXPECT_TRUE(ds->bof());
    EXPECT_FALSE(ds->eof());
    QStringList names;
    for (ds->first(); !ds->eof(); ds->next())
        names << ds->fieldByName(QStringLiteral("ADI"))->asString();
    EXPECT_EQ(names.join(u','), QString::fromUtf8("Ayşe,Mehmet,Işıl,Zeynep"));
    // Once next has run past the last row, eof is true, yet recNo still reports row 4.
    EXPECT_EQ(ds->recNo(), 4);
    // From row 4 a move of -10 can only go back 3 rows; moveBy returns the rows it actually moved
    // and stops on the first row with bof set.
    EXPECT_EQ(ds->moveBy(-10), -3);
    EXPECT_TRUE(ds->bof());
    EXPECT_EQ(ds->recNo(), 1);
    // recNo counts from 1, so 3 is Işıl, whose ID is 3.
    ds->setRecNo(3);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("ID"))->asInteger(), 3);
    ds->last();
    // last sets eof at once, just as first sets bof.
    EXPECT_TRUE(ds->eof());
    // Already on the last row, a forward move goes nowhere and returns 0.
    EXPECT_EQ(ds->moveBy(1), 0);

    // WHERE 1=0 gives the columns but no rows.
    auto empty = openSet(QStringLiteral("SELECT * FROM MUSTERI WHERE 1=0"));
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_TRUE(empty->eof() && empty->bof());
    // An empty set reports recNo 0; its fields still exist and read as null.
    EXPECT_EQ(empty->recNo(), 0);
    EXPECT_TRUE(empty->fieldByName(QStringLiteral("ADI"))->isNull());
}

TEST_F(DataSetTest, AFailedOpenEndsClosedAndTheNextOpenStartsAfresh)
{
    // A set that builds its SELECT before each open and lets it go after each close.
    const struct
    {
        const char *name;
        const char *condition;
        bool connected;
    } cases[] = {
        { "unknown column", "NOSUCH = 1", true },
        { "broken condition", "ADI = ", true },
        { "no connection", "ID > 0", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A copy per case, captured by reference by BeforeOpen, so changing it before the second
        // open changes the SELECT that open builds.
        QString condition = QString::fromUtf8(c.condition);
        QStringList log;
        DataSet ds;
        // The "no connection" case leaves the set without one for its first open.
        if (c.connected)
            ds.setConnection(&conn);
        // Builds the SELECT only when the command text is empty; that holds again after each close
        // because AfterClose clears it.
        ds.BeforeOpen = [&](DataSet &s) {
            log << QStringLiteral("BeforeOpen");
            if (s.commandText().isEmpty())
                s.setCommandText(QStringLiteral("SELECT * FROM MUSTERI WHERE ") + condition);
        };
        ds.AfterOpen = [&](DataSet &) { log << QStringLiteral("AfterOpen"); };
        // Clearing here is what makes the next BeforeOpen build its SELECT afresh.
        ds.AfterClose = [&](DataSet &s) {
            log << QStringLiteral("AfterClose");
            s.setCommandText(QString());
        };

        // Every case fails on open: a bad column, a broken condition, or no connection.
        EXPECT_THROW(ds.open(), Error);
        EXPECT_FALSE(ds.active());
        // A failed open still runs AfterClose and never AfterOpen, so the cleanup in AfterClose
        // runs on failure too.
        EXPECT_EQ(log, QStringList({ "BeforeOpen", "AfterClose" }));
        EXPECT_TRUE(ds.commandText().isEmpty());

        condition = QStringLiteral("SEHIR = 'Ankara'");
        // Every case now has the connection, so the second open can succeed.
        ds.setConnection(&conn);
        ds.close(); // as callers do before they open again; a closed set ignores it
        ds.open();
        // SEHIR = 'Ankara' matches only Mehmet.
        EXPECT_EQ(ds.recordCount(), 1);
        EXPECT_EQ(ds.fieldByName(QStringLiteral("ADI"))->asString(), QStringLiteral("Mehmet"));
        // mid(2) skips the two entries from the failed open; the close just before added none.
        EXPECT_EQ(log.mid(2), QStringList({ "BeforeOpen", "AfterOpen" }));
    }
}

TEST_F(DataSetTest, EditPostsChangedColumnsByKeyWithOldValues)
{
    auto ds = openSet(QStringLiteral("SELECT * FROM MUSTERI ORDER BY ID"));
    QStringList log;
    traceEvents(*ds, log);
    // Moves to row 2, Mehmet of Ankara.
    ds->next();
    // Drops the scroll events of next, so the log holds only what edit and post fire.
    log.clear();
    ds->edit();
    EXPECT_EQ(ds->state(), dsEdit);
    ds->fieldByName(QStringLiteral("SEHIR"))->setAsString(QStringLiteral("Konya"));
    ds->fieldByName(QStringLiteral("GIRIS"))
        ->setAsDateTime(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    EXPECT_TRUE(ds->modified());
    // During the edit, oldValue keeps the stored value while asString shows the new one.
    EXPECT_EQ(
        ds->fieldByName(QStringLiteral("SEHIR"))->oldValue(), QVariant(QStringLiteral("Ankara")));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("SEHIR"))->asString(), QStringLiteral("Konya"));
    ds->post();
    EXPECT_EQ(ds->state(), dsBrowse);
    // The cursor did not move, so edit and post fire no scroll events.
    EXPECT_EQ(log.join(u' '), QStringLiteral("BeforeEdit AfterEdit BeforePost AfterPost"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SEHIR FROM MUSTERI WHERE ID=2")),
        QVariant(QStringLiteral("Konya")));
    // A moment is stored as the engine's text, never with a 'T'.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GIRIS FROM MUSTERI WHERE ID=2")),
        QVariant(QStringLiteral("2026-01-02 03:04:05")));
    // After a post, oldValue becomes the value just posted.
    EXPECT_EQ(
        ds->fieldByName(QStringLiteral("SEHIR"))->oldValue(), QVariant(QStringLiteral("Konya")));

    // Another station changes a column we do not touch: our post leaves it alone.
    conn.execute(QStringLiteral("UPDATE MUSTERI SET ORAN = 7 WHERE ID = 2"));
    ds->edit();
    ds->fieldByName(QStringLiteral("AKTIF"))->setAsBoolean(false);
    ds->post();
    // ORAN is REAL, so the 7 from the other UPDATE reads back as "7.0"; AKTIF false is stored as
    // 0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ORAN || '/' || AKTIF FROM MUSTERI WHERE ID=2")),
        QVariant(QStringLiteral("7.0/0")));

    // Leaving the row posts the pending edit.
    ds->edit();
    ds->fieldByName(QStringLiteral("SEHIR"))->setValue(QStringLiteral("Sivas"));
    // next posts the pending edit before it moves, which leaves the set in browse state.
    ds->next();
    EXPECT_EQ(ds->state(), dsBrowse);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SEHIR FROM MUSTERI WHERE ID=2")),
        QVariant(QStringLiteral("Sivas")));
}

TEST_F(DataSetTest, InsertReadsBackTheEngineKeyAndCancelLeavesNoRow)
{
    auto ds = openSet(QStringLiteral("SELECT * FROM MUSTERI ORDER BY ID"));
    QStringList log;
    traceEvents(*ds, log);
    // Replaces the handler from traceEvents but still logs, so the order check below holds; it
    // fills SEHIR the way a default would.
    ds->OnNewRecord = [&log](DataSet &d) {
        log << "OnNewRecord";
        d.fieldByName(QStringLiteral("SEHIR"))->setAsString(QStringLiteral("Van"));
    };
    // append adds the new row at the end.
    ds->append();
    EXPECT_EQ(ds->state(), dsInsert);
    EXPECT_FALSE(ds->modified()) << "values set by OnNewRecord are not a user change";
    // A new row's oldValue is null.
    EXPECT_TRUE(ds->fieldByName(QStringLiteral("ADI"))->oldValue().isNull());
    ds->fieldByName(QStringLiteral("ADI"))->setAsString(QStringLiteral("Ömer"));
    ds->post();
    // Insert runs its events in this order: BeforeInsert, BeforeScroll, OnNewRecord, AfterInsert,
    // AfterScroll; the post events follow.
    EXPECT_EQ(log.join(u' '),
        QStringLiteral(
            "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll BeforePost AfterPost"));
    // The table already held IDs 1..4, so the engine gives 5, and post reads it back into the
    // field.
    EXPECT_EQ(ds->fieldByName(QStringLiteral("ID"))->asInteger(), 5);
    EXPECT_EQ(ds->recordCount(), 5);
    // The appended row stays current at the end.
    EXPECT_EQ(ds->recNo(), 5);
    // Columns left alone get the table's defaults.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SEHIR || '/' || BAKIYE FROM MUSTERI WHERE ID=5")),
        QVariant(QStringLiteral("Van/0")));

    ds->first();
    log.clear();
    // insert puts the new row at the cursor: from row 1 it becomes recNo 1, and the count goes up
    // to 6 before any post.
    ds->insert();
    EXPECT_EQ(ds->recNo(), 1);
    EXPECT_EQ(ds->recordCount(), 6);
    ds->fieldByName(QStringLiteral("ADI"))->setAsString(QStringLiteral("Geçici"));
    // cancel removes the unposted row: the count is back to 5 and the cursor is on Ayşe, who is
    // again at position 1.
    ds->cancel();
    EXPECT_EQ(log.join(u' '),
        QStringLiteral("BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll BeforeCancel "
                       "AfterCancel"));
    EXPECT_EQ(ds->recordCount(), 5);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("ADI"))->asString(), QString::fromUtf8("Ayşe"));
    // The cancelled row never reached the file.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MUSTERI")).toInt(), 5);

    // Edit state discards its changes on cancel.
    ds->edit();
    ds->fieldByName(QStringLiteral("ADI"))->setAsString(QStringLiteral("X"));
    // In edit state, cancel brings back the stored ADI.
    ds->cancel();
    EXPECT_EQ(ds->fieldByName(QStringLiteral("ADI"))->asString(), QString::fromUtf8("Ayşe"));
}

TEST_F(DataSetTest, FailedPostKeepsTheRowInItsStateWithItsValues)
{
    auto ds = openSet(QStringLiteral("SELECT * FROM MUSTERI ORDER BY ID"));
    bool afterPost = false;
    ds->AfterPost = [&afterPost](DataSet &) { afterPost = true; };
    ds->edit();
    ds->fieldByName(QStringLiteral("ADI"))->setAsString(QStringLiteral("Mehmet")); // unique clash
    ds->fieldByName(QStringLiteral("SEHIR"))->setAsString(QStringLiteral("Rize"));
    // Post throws Error and AfterPost never runs.
    EXPECT_THROW(ds->post(), Error);
    EXPECT_FALSE(afterPost);
    // The set stays in edit with the user's values kept, so the row can be corrected and posted
    // again.
    EXPECT_EQ(ds->state(), dsEdit);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("SEHIR"))->asString(), QStringLiteral("Rize"));
    // A distinct name lets the same edit post, and it keeps SEHIR as Rize.
    ds->fieldByName(QStringLiteral("ADI"))->setAsString(QStringLiteral("Ayşe Nur"));
    ds->post();
    EXPECT_EQ(scalar(QStringLiteral("SELECT SEHIR FROM MUSTERI WHERE ID=1")),
        QVariant(QStringLiteral("Rize")));

    // Appends a row without ADI, which is NOT NULL.
    ds->append();
    ds->fieldByName(QStringLiteral("SEHIR"))->setAsString(QStringLiteral("Muş"));
    EXPECT_THROW(ds->post(), Error) << "ADI is required";
    // A failed insert stays in insert state and keeps its values.
    EXPECT_EQ(ds->state(), dsInsert);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("SEHIR"))->asString(), QString::fromUtf8("Muş"));

    // A row another station deleted is reported, not silently "saved".
    ds->cancel();
    ds->first();
    // Removes Ayşe behind the set's back; the set still shows her row.
    conn.execute(QStringLiteral("DELETE FROM MUSTERI WHERE ID=1"));
    ds->edit();
    ds->fieldByName(QStringLiteral("SEHIR"))->setAsString(QStringLiteral("Ordu"));
    // Posting an edit whose row is gone throws, and the set stays in edit.
    EXPECT_THROW(ds->post(), Error);
    EXPECT_EQ(ds->state(), dsEdit);
}

TEST_F(DataSetTest, DeleteMovesOnAndBookmarksSurvive)
{
    auto ds = openSet(QStringLiteral("SELECT * FROM MUSTERI ORDER BY ID"));
    QStringList log;
    traceEvents(*ds, log);
    ds->setRecNo(3);
    // Bookmark of Işıl at row 3; Zeynep's is taken on the last row.
    const Bookmark isil = ds->bookmark();
    ds->last();
    const Bookmark zeynep = ds->bookmark();
    ds->setRecNo(2);
    log.clear();
    // Deletes Mehmet at row 2.
    ds->deleteRecord();
    // The cursor moves on after a delete, so scroll events fire between BeforeDelete and
    // AfterDelete.
    EXPECT_EQ(log.join(u' '), QStringLiteral("BeforeDelete BeforeScroll AfterDelete AfterScroll"));
    // After the delete the cursor lands on the following row, Işıl.
    EXPECT_EQ(ds->fieldByName(QStringLiteral("ADI"))->asString(), QString::fromUtf8("Işıl"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MUSTERI WHERE ID=2")).toInt(), 0);
    ds->first();
    // Inserts a new row before Ayşe, which shifts every row down one place.
    ds->insert();
    ds->fieldByName(QStringLiteral("ADI"))->setAsString(QStringLiteral("Yeni"));
    ds->post();
    // The rows now read Yeni, Ayşe, Işıl, Zeynep; the bookmark still finds Işıl, now at recNo 3.
    ASSERT_TRUE(ds->bookmarkValid(isil));
    ds->gotoBookmark(isil);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("ADI"))->asString(), QString::fromUtf8("Işıl"));
    EXPECT_EQ(ds->recNo(), 3);
    // Negative because Işıl comes before Zeynep.
    EXPECT_LT(ds->compareBookmarks(isil, zeynep), 0);
    // Deleting the last record leaves the cursor at the end, so a delete loop stops.
    ds->gotoBookmark(zeynep);
    // Deletes Zeynep, the last row.
    ds->deleteRecord();
    EXPECT_TRUE(ds->eof());
    // The bookmark of a deleted row is no longer valid, and going to it throws.
    EXPECT_FALSE(ds->bookmarkValid(zeynep));
    EXPECT_THROW(ds->gotoBookmark(zeynep), Error);
    // Yeni, Ayşe and Işıl remain.
    EXPECT_EQ(ds->recordCount(), 3);
}

TEST_F(DataSetTest, LocateAndLookupHonourTheirOptions)
{
    auto ds = openSet(QStringLiteral("SELECT * FROM MUSTERI ORDER BY ID"));
    const LocateCase cases[] = {
        { "ADI", QString::fromUtf8("Işıl"), {}, 3 },
        { "ADI", QStringLiteral("ışıl"), {}, 0 },
        { "ADI", QString::fromUtf8("IŞIL"), loCaseInsensitive, 3 },
        { "SEHIR", QStringLiteral("istanbul"), loCaseInsensitive, 1 },
        { "SEHIR", QString::fromUtf8("İZMİR"), loCaseInsensitive, 3 },
        { "ADI", QStringLiteral("Meh"), {}, 0 },
        { "ADI", QStringLiteral("Meh"), loPartialKey, 2 },
        { "ADI", QStringLiteral("zey"), loPartialKey | loCaseInsensitive, 4 },
        { "ID", 4, {}, 4 },
        { "ID", QStringLiteral("2"), {}, 2 },
        { "ID", QStringLiteral("abc"), {}, 0 },
        { "ADI;SEHIR", QVariantList { QStringLiteral("Mehmet"), QStringLiteral("Ankara") }, {}, 2 },
        { "ADI;SEHIR", QVariantList { QStringLiteral("Mehmet"), QStringLiteral("Bursa") }, {}, 0 },
        { "BAKIYE", 25.0, {}, 3 },
        { "GIRIS", QVariant(), {}, 1 },
    };
    for (const LocateCase &c : cases) {
        SCOPED_TRACE(c.fields + (" = " + c.values.toString().toStdString()));
        // Each locate starts from the last row, so a failed locate must leave the cursor there;
        // the expected ID is then 4.
        ds->last();
        const bool found = ds->locate(QString::fromLatin1(c.fields), c.values, c.options);
        EXPECT_EQ(found, c.id != 0);
        EXPECT_EQ(ds->fieldByName(QStringLiteral("ID"))->asInteger(), c.id ? c.id : 4);
    }
    ds->first();
    // Several result fields come back as a QVariantList in the order asked for.
    EXPECT_EQ(ds->lookup(QStringLiteral("ID"), 4, QStringLiteral("ADI;SEHIR")),
        QVariant(QVariantList { QStringLiteral("Zeynep"), QStringLiteral("Bursa") }));
    EXPECT_EQ(ds->recNo(), 1) << "lookup does not move";
    // One value for two fields throws Error rather than counting as a miss.
    EXPECT_THROW(ds->locate(QStringLiteral("ADI;SEHIR"), QStringLiteral("x")), Error);
}

// Held texts are compared by their bytes where that decides: texts in place (up to 8 bytes) and
// in the text blocks, names alike but for their end, folding beyond ASCII, nulls, several fields.
TEST_F(DataSetTest, LocateFindsHeldTextsAsTextsCompare)
{
    // A table of its own, so its rows hold exactly the texts below.
    conn.execute(QStringLiteral("CREATE TABLE ARAMA (ID INTEGER PRIMARY KEY, AD NVARCHAR(20), "
                                "ODA VARCHAR(5))"));
    // These get IDs 1..8 in order; IDs 3 and 8 are null at first.
    const QVariant names[] = { QStringLiteral("Misafir 1"), QStringLiteral("Misafir 12"),
        QVariant(), QStringLiteral("Ali") + QChar(0x0307), QString::fromUtf8("ŞEHİR"),
        QStringLiteral("misafir 12"), QString::fromUtf8("Kısa"), QVariant() };
    int id = 0;
    for (const QVariant &name : names)
        conn.execute(QStringLiteral("INSERT INTO ARAMA VALUES (?, ?, ?)"),
            { ++id, name, QStringLiteral("%1").arg(100 + id % 3) });
    // Row 8 becomes an empty text, so a null search (row 3) and an empty search (row 8) must be
    // told apart.
    conn.execute(QStringLiteral("UPDATE ARAMA SET AD = '' WHERE ID = 8"));
    auto ds = openSet(QStringLiteral("SELECT * FROM ARAMA ORDER BY ID"));
    // "Misafir 1" exact finds row 1, not its longer neighbour 2; as a partial key it also finds
    // row 1 first, and "Misafir 123" is longer than any value. Case counts without the option, so
    // "misafir 12" finds 6; with it, "MISAFIR 12" and "MİSAFİR 12" find row 2 first. "Ali" misses
    // row 4 because of its extra combining mark. Partial keys still keep case. The AD;ODA case
    // picks row 6 over row 2 by ODA 100.
    const LocateCase cases[] = {
        { "AD", QStringLiteral("Misafir 12"), {}, 2 },
        { "AD", QStringLiteral("Misafir 1"), {}, 1 },
        { "AD", QStringLiteral("Misafir 1"), loPartialKey, 1 },
        { "AD", QStringLiteral("Misafir 12"), loPartialKey, 2 },
        { "AD", QStringLiteral("Misafir 123"), loPartialKey, 0 },
        { "AD", QStringLiteral("misafir 12"), {}, 6 },
        { "AD", QStringLiteral("MISAFIR 12"), loCaseInsensitive, 2 },
        { "AD", QString::fromUtf8("MİSAFİR 12"), loCaseInsensitive | loPartialKey, 2 },
        { "AD", QStringLiteral("Ali"), {}, 0 },
        { "AD", QStringLiteral("ALI"), loCaseInsensitive, 4 }, // the dot above folds away
        { "AD", QString::fromUtf8("şehir"), loCaseInsensitive, 5 },
        { "AD", QString::fromUtf8("ŞEH"), loPartialKey, 5 },
        { "AD", QString::fromUtf8("şeh"), loPartialKey, 0 },
        { "AD", QString::fromUtf8("KISA"), loCaseInsensitive, 7 },
        { "AD", QString::fromUtf8("Kıs"), loPartialKey, 7 },
        { "AD", QStringLiteral("Kis"), loPartialKey, 0 },
        { "AD", QVariant(), {}, 3 },
        { "AD", QStringLiteral(""), {}, 8 },
        { "AD", QStringLiteral("Misafir"), loPartialKey, 1 },
        { "AD;ODA", QVariantList { QStringLiteral("MISAFIR 12"), QStringLiteral("100") },
            loCaseInsensitive, 6 },
        { "ODA;AD", QVariantList { QStringLiteral("102"), QStringLiteral("Misafir 12") }, {}, 2 },
        { "ODA", 102, {}, 2 },
    };
    for (const LocateCase &c : cases) {
        SCOPED_TRACE(c.fields + (" = " + c.values.toString().toStdString()));
        // Starting from the last row, a failed locate leaves the cursor on row 8.
        ds->last();
        EXPECT_EQ(ds->locate(QString::fromLatin1(c.fields), c.values, c.options), c.id != 0);
        EXPECT_EQ(ds->fieldByName(QStringLiteral("ID"))->asInteger(), c.id ? c.id : 8);
    }
    // A lookup while a row is edited compares that row as it is being edited.
    ds->first();
    // Edits row 1 without posting.
    ds->edit();
    ds->fieldByName(QStringLiteral("AD"))->setAsString(QStringLiteral("Yeni"));
    // The lookup sees row 1's unposted value "Yeni".
    EXPECT_EQ(ds->lookup(QStringLiteral("AD"), QStringLiteral("Yeni"), QStringLiteral("ID")), 1);
    // Row 1's stored "Misafir 1" no longer counts and no other row holds it, so the lookup gives
    // null.
    EXPECT_TRUE(ds->lookup(QStringLiteral("AD"), QStringLiteral("Misafir 1"), QStringLiteral("ID"))
                    .isNull());
    // The lookup does not post or cancel the edit.
    EXPECT_EQ(ds->state(), dsEdit);
}

TEST_F(DataSetTest, ParametersBindValuesAndDates)
{
    auto ds = std::make_unique<DataSet>();
    ds->setConnection(&conn);
    // ':NOTAPARAM' sits inside quotes, so it is not a parameter; :AD appears twice.
    ds->setCommandText(QStringLiteral("SELECT ADI, ':NOTAPARAM' AS T FROM MUSTERI WHERE DOGUM = "
                                      ":GUN AND (ADI = :AD OR SEHIR = :AD)"));
    // Each name is listed once, in order of first appearance.
    EXPECT_EQ(
        ds->parameters().names(), (QStringList { QStringLiteral("GUN"), QStringLiteral("AD") }));
    // The lowercase "gun" reaches GUN, so parameter names match whatever their case.
    ds->parameters().setValue(QStringLiteral("gun"), QDate(1990, 5, 17));
    ds->paramByName(QStringLiteral("AD"))->setValue(QStringLiteral("Bursa"));
    ds->open();
    // Every DOGUM matches, and only Zeynep has Bursa as ADI or SEHIR.
    ASSERT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("ADI"))->asString(), QStringLiteral("Zeynep"));
    // The quoted text comes back untouched.
    EXPECT_EQ(ds->fieldByName(QStringLiteral("T"))->asString(), QStringLiteral(":NOTAPARAM"));
    // paramByName throws Error for an unknown name.
    EXPECT_THROW(ds->paramByName(QStringLiteral("YOK")), Error);

    Query q;
    q.setConnection(&conn);
    q.setSql(QStringLiteral("UPDATE MUSTERI SET GIRIS = :AN WHERE BAKIYE >= :ALT"));
    q.parameters().setValue(QStringLiteral("AN"), QDateTime(QDate(2026, 12, 16), QTime(4, 5, 6)));
    q.parameters().setValue(QStringLiteral("ALT"), 0);
    // execSQL returns the rows changed: balances 100.5, 0 and 25 are >= 0 and -3 is not, so 3.
    EXPECT_EQ(q.execSQL(), 3);
    // A QDateTime parameter is stored as text with a space before the time.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM MUSTERI WHERE GIRIS = '2026-12-16 04:05:06'"))
            .toInt(),
        3);

    // A text written with '?' takes its values in their order, at every open.
    DataSet positional;
    positional.setConnection(&conn);
    // The '?' inside quotes is a literal; only the two bare ones take values.
    positional.setCommandText(
        QStringLiteral("SELECT ADI, '?' AS Q FROM MUSTERI WHERE SEHIR = ? OR ADI = ? ORDER BY ID"));
    // Bound by position: Ankara finds Mehmet, and Işıl finds Işıl.
    positional.setBoundValues({ QStringLiteral("Ankara"), QStringLiteral("Işıl") });
    positional.open();
    ASSERT_EQ(positional.recordCount(), 2);
    EXPECT_EQ(positional.fieldByName(QStringLiteral("ADI"))->asString(), QStringLiteral("Mehmet"));
    EXPECT_EQ(positional.fieldByName(QStringLiteral("Q"))->asString(), QStringLiteral("?"));
    // refresh opens again with the same bound values, so the count stays 2.
    positional.refresh();
    EXPECT_EQ(positional.recordCount(), 2);
}

TEST_F(DataSetTest, ABatchRunsEveryStatementAndReadsTheLast)
{
    Query q;
    q.setConnection(&conn);
    // Two statements, separated by ';' and CRLF; open runs both and reads the rows of the last
    // one.
    q.setSql(QStringLiteral(
        "INSERT INTO MUSTERI (ADI) VALUES (:AD);\r\nSELECT last_insert_rowid() AS YENI"));
    q.parameters().setValue(QStringLiteral("AD"), QStringLiteral("Batu"));
    q.open();
    // The table held 4 rows, so the new one is 5.
    EXPECT_EQ(q.fieldByName(QStringLiteral("YENI"))->asInteger(), 5);
    q.close();
    q.setSql(QStringLiteral(
        "UPDATE MUSTERI SET ORAN=1 WHERE ID=1; UPDATE MUSTERI SET ORAN=2 WHERE ID>2"));
    // The counts of both statements add up: 1 row for ID=1, and 3 rows (IDs 3, 4, 5) for ID>2, so
    // 4.
    EXPECT_EQ(q.execSQL(), 4);
    // 1 + 3 × 2 = 7.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(ORAN) FROM MUSTERI")).toInt(), 7);
}

TEST_F(DataSetTest, FilterShowsMatchingRows)
{
    auto ds = openSet(QStringLiteral("SELECT * FROM MUSTERI ORDER BY ID"));
    struct Case
    {
        const char *filter;
        const char *ids;
    } cases[] = {
        { "SEHIR = 'ankara'", "2" },
        { "ID <> 1", "2,3,4" },
        { "BAKIYE > 0 AND AKTIF = 1", "1,3" },
        { "ADI LIKE 'M*' OR ADI LIKE '%ep'", "2,4" },
        { "SEHIR LIKE 'i*'", "1,3" },
        { "NOT (ID = 1 OR ID = 2)", "3,4" },
        { "GIRIS IS NULL AND [ADI] = 'Zeynep'", "4" },
        { "DOGUM = '1990-05-17'", "1,2,3,4" },
        { "DOGUM = '17.05.1990'", "1,2,3,4" },
    };
    // 'ankara' matches Ankara, so filters ignore case. In LIKE, '*' and '%' both act as wildcards,
    // and 'i*' matches both İstanbul and izmir. Mehmet's balance 0 fails > 0. A date matches in
    // ISO form and in the Turkish day.month.year form, and [ADI] is a bracketed name.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        ds->SetFilterText(QString::fromUtf8(c.filter));
        ds->SetFiltered(true);
        QStringList ids;
        for (ds->first(); !ds->eof(); ds->next())
            ids << ds->fieldByName(QStringLiteral("ID"))->asString();
        EXPECT_EQ(ids.join(u','), QString::fromLatin1(c.ids));
    }
    // The filter text changes while Filtered stays on.
    ds->SetFilterText(QStringLiteral("ID = 1"));
    // An unknown column or a broken expression throws at SetFilterText.
    EXPECT_THROW(ds->SetFilterText(QStringLiteral("NOSUCH = 1")), Error);
    EXPECT_THROW(ds->SetFilterText(QStringLiteral("ID = ")), Error);
    EXPECT_EQ(ds->filter(), QStringLiteral("ID = 1")) << "a bad filter leaves the old one";
    // recordCount counts only the rows that pass the filter, here ID 1.
    EXPECT_EQ(ds->recordCount(), 1);
    ds->SetFiltered(false);
    // Turning the filter off shows all four rows again.
    EXPECT_EQ(ds->recordCount(), 4);
}

TEST_F(DataSetTest, DetailFollowsItsMaster)
{
    // The master's field is named KNO, the same as the detail's :KNO parameter.
    auto master = openSet(QStringLiteral("SELECT ID AS KNO, ADI FROM MUSTERI ORDER BY ID"));
    DataSource source;
    source.setDataSet(master.get());
    DataSet detail;
    detail.setConnection(&conn);
    detail.setCommandText(QStringLiteral("SELECT * FROM KONAKLAMA WHERE KNO = :KNO ORDER BY SIRA"));
    detail.setMasterSource(&source);
    // Opens for the master's current row, guest 1, who has one stay.
    detail.open();
    EXPECT_EQ(detail.recordCount(), 1);
    // Each master move opens the detail again: guest 2 has two stays, guest 3 three.
    master->next();
    EXPECT_EQ(detail.recordCount(), 2);
    master->next();
    EXPECT_EQ(detail.recordCount(), 3);
    // The first stay in SIRA order is room 31.
    EXPECT_EQ(detail.fieldByName(QStringLiteral("ODA"))->asString(), QStringLiteral("31"));

    // A new detail row takes the master's link value.
    detail.append();
    // The new row takes KNO 3 from the master's current row.
    EXPECT_EQ(detail.fieldByName(QStringLiteral("KNO"))->asInteger(), 3);
    // SIRA 4 follows the existing 1..3, so the two-column key stays unique.
    detail.fieldByName(QStringLiteral("SIRA"))->setAsInteger(4);
    detail.post();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KONAKLAMA WHERE KNO=3")).toInt(), 4);

    // Held back while the master's controls are disabled, followed once on enable.
    int opens = 0;
    // Counts how often the detail opens again.
    detail.AfterOpen = [&opens](DataSet &) { ++opens; };
    master->disableControls();
    master->first();
    master->next();
    // While the master's controls are disabled, its moves do not reopen the detail.
    EXPECT_EQ(opens, 0);
    master->enableControls();
    // Enabling reopens the detail once, for where the master now stands, guest 2.
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(detail.recordCount(), 2);
    master->last();
    // Guest 4 has no stays.
    EXPECT_TRUE(detail.isEmpty());
}

TEST_F(DataSetTest, NewDetailRowFillsTheColumnComparedWithTheMaster)
{
    // Cities of a country: "REFID = :ID" gives the new city the country's ID as REFID; its own
    // ID stays free for the database.
    conn.execute(QStringLiteral(
        "CREATE TABLE SEHIR (ID INTEGER PRIMARY KEY, REFID INTEGER, ADI VARCHAR(20))"));
    // The master moves to row 2, ID 2, before the detail opens.
    auto master = openSet(QStringLiteral("SELECT ID, ADI FROM MUSTERI ORDER BY ID"));
    master->next();
    DataSource source;
    source.setDataSet(master.get());
    DataSet detail;
    detail.setConnection(&conn);
    // The parameter is compared with the aliased S.REFID, not with the detail's own ID.
    detail.setCommandText(QStringLiteral("SELECT * FROM SEHIR S WHERE S.REFID = :ID"));
    detail.setMasterSource(&source);
    detail.open();
    for (const char *name : { "Kars", "Van" }) {
        detail.append();
        // The detail's own ID stays null for the engine to fill.
        EXPECT_TRUE(detail.fieldByName(QStringLiteral("ID"))->isNull());
        // REFID takes the master's ID, 2.
        EXPECT_EQ(detail.fieldByName(QStringLiteral("REFID"))->asInteger(), 2);
        detail.fieldByName(QStringLiteral("ADI"))->setAsString(QString::fromLatin1(name));
        detail.post();
    }
    // Two distinct IDs show the engine numbered each new city itself.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(DISTINCT ID) FROM SEHIR WHERE REFID=2")).toInt(), 2);
}

TEST_F(DataSetTest, CachedUpdatesWaitForTheBatch)
{
    // Cached mode: posts are held until updateBatch.
    auto ds = openSet(QStringLiteral("SELECT * FROM MUSTERI ORDER BY ID"), true);
    ds->edit();
    ds->fieldByName(QStringLiteral("SEHIR"))->setAsString(QStringLiteral("Kars"));
    ds->post();
    ds->edit();
    ds->fieldByName(QStringLiteral("ORAN"))->setAsFloat(1.5);
    // Two posts on the same row.
    ds->post();
    // Both posts stay one modified change.
    EXPECT_EQ(ds->updateStatus(), usModified);
    // oldValue keeps the stored İstanbul across both posts, not the Kars of the first.
    EXPECT_EQ(ds->fieldByName(QStringLiteral("SEHIR"))->oldValue(),
        QVariant(QString::fromUtf8("İstanbul")));
    ds->next();
    // Deletes row 2 while it is still pending.
    ds->deleteRecord();
    ds->append();
    ds->fieldByName(QStringLiteral("ADI"))->setAsString(QStringLiteral("Can"));
    ds->post();
    EXPECT_EQ(ds->updateStatus(), usInserted);
    // Three pending changes: the edit of row 1, the delete of row 2 and the insert of Can.
    EXPECT_EQ(ds->pendingCount(), 3);
    // The three pending changes give two bookmarks.
    EXPECT_EQ(ds->pendingBookmarks().size(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MUSTERI")).toInt(), 4)
        << "nothing written yet";

    // cancelBatch drops every pending change and brings back the four stored rows.
    ds->cancelBatch();
    EXPECT_EQ(ds->pendingCount(), 0);
    EXPECT_EQ(ds->recordCount(), 4);
    ds->first();
    EXPECT_EQ(ds->fieldByName(QStringLiteral("SEHIR"))->asString(), QString::fromUtf8("İstanbul"));

    // Second batch: an edit of row 1, the delete of Zeynep (ID 4), and an insert that clashes on
    // ADI.
    ds->edit();
    ds->fieldByName(QStringLiteral("SEHIR"))->setAsString(QStringLiteral("Kars"));
    ds->post();
    ds->last();
    ds->deleteRecord();
    ds->append();
    ds->fieldByName(QStringLiteral("ADI"))->setAsString(QStringLiteral("Mehmet")); // unique clash
    ds->post();
    // The clash makes the whole batch throw.
    EXPECT_THROW(ds->updateBatch(), Error);
    // No transaction is left open after the failure.
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(ds->pendingCount(), 3) << "a failed batch keeps every change pending";
    // The edit of row 1 was not written either: the batch is all or nothing.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SEHIR FROM MUSTERI WHERE ID=1")),
        QVariant(QString::fromUtf8("İstanbul")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MUSTERI")).toInt(), 4);

    // The cursor is still on the appended row, so this edit renames the pending insert to Can.
    ds->edit();
    ds->fieldByName(QStringLiteral("ADI"))->setAsString(QStringLiteral("Can"));
    ds->post();
    ds->updateBatch();
    EXPECT_EQ(ds->pendingCount(), 0);
    // The engine reuses the number of the row deleted in the same batch.
    EXPECT_EQ(ds->fieldByName(QStringLiteral("ID"))->asInteger(), 4);
    // Final rows in ID order: the edit, the untouched rows, and Can in place of the deleted
    // Zeynep.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT group_concat(ID || ':' || ADI || ':' || IFNULL(SEHIR, '-')) "
                              "FROM (SELECT * FROM MUSTERI ORDER BY ID)")),
        QVariant(QString::fromUtf8("1:Ayşe:Kars,2:Mehmet:Ankara,3:Işıl:izmir,4:Can:-")));
}

TEST_F(DataSetTest, XmlKeepsValuesNullsAndPendingChanges)
{
    // Cached, so the edit and delete below are still pending when saved.
    auto ds = openSet(QStringLiteral("SELECT * FROM MUSTERI ORDER BY ID"), true);
    ds->edit();
    // Text with XML-special characters and a newline.
    ds->fieldByName(QStringLiteral("NOTLAR"))->setAsString(QStringLiteral("<çok> & 'özel'\nsatır"));
    // Three bytes including a zero; the size is given, so the zero does not end the array.
    ds->fieldByName(QStringLiteral("FOTO"))->setValue(QByteArray("\x00\x01\xff", 3));
    ds->fieldByName(QStringLiteral("GIRIS"))
        ->setAsDateTime(QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6)));
    ds->post();
    ds->next();
    // Deletes row 2, leaving a second pending change.
    ds->deleteRecord();
    const QString path = QDir(folder.path()).filePath(QStringLiteral("set.xml"));
    // Saves the rows together with their pending changes.
    ds->saveToFile(path);

    DataSet loaded;
    // Loaded with no connection at all.
    loaded.loadFromFile(path);
    ASSERT_TRUE(loaded.active());
    // The deleted row is not among the loaded rows.
    EXPECT_EQ(loaded.recordCount(), 3);
    EXPECT_EQ(loaded.fieldCount(), ds->fieldCount());
    ds->first();
    // Compares every field of the first row, including oldValue, so the edit's original values
    // survive the round trip.
    for (Field *f : ds->fields()) {
        SCOPED_TRACE(f->fieldName().toStdString());
        Field *g = loaded.fieldByName(f->fieldName());
        EXPECT_EQ(g->dataType(), f->dataType());
        EXPECT_EQ(g->size(), f->size());
        EXPECT_EQ(g->value(), f->value());
        EXPECT_EQ(g->isNull(), f->isNull());
        EXPECT_EQ(g->oldValue(), f->oldValue());
    }
    EXPECT_EQ(loaded.updateStatus(), usModified);
    // Both the edit and the delete are still pending after loading.
    EXPECT_EQ(loaded.pendingCount(), 2);

    // The loaded set writes its pending changes once it has a connection.
    loaded.setConnection(&conn);
    loaded.setCachedUpdates(true);
    // Writes the edit and the delete.
    loaded.updateBatch();
    EXPECT_EQ(scalar(QStringLiteral("SELECT NOTLAR FROM MUSTERI WHERE ID=1")),
        QVariant(QStringLiteral("<çok> & 'özel'\nsatır")));
    // Row 2's delete went through, so 3 remain.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MUSTERI")).toInt(), 3);

    // A file naming its table with SQL in it writes nothing.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The file still holds the two pending changes, so the forged set below has changes to
        // write; only its table attribute is changed.
        QByteArray xml = f.readAll();
        f.close();
        xml.replace("table=\"MUSTERI\"", "table=\"MUSTERI; DELETE FROM MUSTERI; --\"");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml);
    }
    DataSet forged;
    forged.loadFromFile(path);
    forged.setConnection(&conn);
    forged.setCachedUpdates(true);
    // updateBatch throws, and the row count below shows nothing was written.
    EXPECT_THROW(forged.updateBatch(), Error);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MUSTERI")).toInt(), 3);

    QFile bad(QDir(folder.path()).filePath(QStringLiteral("bad.xml")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Cut-off XML with no closing tags.
    bad.write("<dataset><rows><row><v>1</v>");
    bad.close();
    // Malformed XML and a missing file both throw Error.
    EXPECT_THROW(loaded.loadFromFile(bad.fileName()), Error);
    EXPECT_THROW(
        loaded.loadFromFile(QDir(folder.path()).filePath(QStringLiteral("none.xml"))), Error);
}

TEST_F(DataSetTest, CalculatedFieldsFollowTheRecord)
{
    DataSet ds;
    ds.setConnection(&conn);
    ds.setCommandText(QStringLiteral("SELECT * FROM MUSTERI ORDER BY ID"));
    // Added before open so open can fill it; it returns the Field to check later.
    Field *label = ds.addCalculatedField(QStringLiteral("ETIKET"), ftWideString, 60);
    // Runs per record and builds ETIKET from ADI and SEHIR.
    ds.OnCalcFields = [](DataSet &d) {
        d.fieldByName(QStringLiteral("ETIKET"))
            ->setAsString(d.fieldByName(QStringLiteral("ADI"))->asString() + u'/'
                + d.fieldByName(QStringLiteral("SEHIR"))->asString());
    };
    ds.open();
    EXPECT_EQ(label->fieldKind(), fkCalculated);
    EXPECT_EQ(label->asString(), QString::fromUtf8("Ayşe/İstanbul"));
    // rowValue counts rows from 0, unlike recNo, so 1 is Mehmet; the calculated value is held for
    // rows other than the current one.
    EXPECT_EQ(ds.rowValue(1, label->index()), QVariant(QStringLiteral("Mehmet/Ankara")));
    ds.edit();
    ds.fieldByName(QStringLiteral("SEHIR"))->setAsString(QStringLiteral("Urfa"));
    // Changing SEHIR during the edit recomputes the label at once.
    EXPECT_EQ(label->asString(), QString::fromUtf8("Ayşe/Urfa"));
    ds.post();
    ds.close();
    // After close and open the same Field object remains and is computed again from the stored
    // Urfa.
    ds.open();
    EXPECT_EQ(ds.findField(QStringLiteral("ETIKET")), label)
        << "calculated fields stay across opens";
    EXPECT_EQ(label->asString(), QString::fromUtf8("Ayşe/Urfa"));
}

TEST_F(DataSetTest, ResyncReadsTheRowAgain)
{
    auto ds = openSet(QStringLiteral("SELECT ID, ADI, SEHIR FROM MUSTERI ORDER BY ID"));
    // Row 2, Mehmet of Ankara.
    ds->setRecNo(2);
    conn.execute(QStringLiteral("UPDATE MUSTERI SET SEHIR='Edirne' WHERE ID=2"));
    // The change made outside the set is not seen until a resync.
    EXPECT_EQ(ds->fieldByName(QStringLiteral("SEHIR"))->asString(), QStringLiteral("Ankara"));
    // resyncCurrent reads the current row again from the file.
    ds->resyncCurrent();
    EXPECT_EQ(ds->fieldByName(QStringLiteral("SEHIR"))->asString(), QStringLiteral("Edirne"));
    // The resync does not change the column count.
    EXPECT_EQ(ds->fieldCount(), 3);
    conn.execute(QStringLiteral("DELETE FROM MUSTERI WHERE ID=2"));
    // After the row was deleted outside the set, resync drops it and moves to the next row, ID 3.
    ds->resyncCurrent();
    EXPECT_EQ(ds->recordCount(), 3);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("ID"))->asInteger(), 3);
    // refresh reads all rows again yet stays on ID 3.
    ds->refresh();
    EXPECT_EQ(ds->fieldByName(QStringLiteral("ID"))->asInteger(), 3) << "refresh keeps the record";
}

} // namespace

// A table without a primary key: rows are found by every stored value, and a write that would
// reach more than its own row is taken back.
TEST_F(DataSetTest, WithoutAPrimaryKeyAWriteReachesOnlyItsOwnRow)
{
    // No primary key and no engine-numbered column.
    conn.execute(QStringLiteral("CREATE TABLE LOGSATIR (KOD VARCHAR(10), ADET INTEGER, "
                                "ACIKLAMA NVARCHAR(20), NOTU TEXT)"));
    const struct
    {
        const char *kod;
        int adet;
        const char *aciklama;
    } rows[] = { { "GRP", 1, "Şükrü" }, { "GRP", 2, "Önbüro" }, { "GRP", 3, "İğde" },
        { "TEK", 9, "Ayşe" }, { "TEK", 9, "Ayşe" } };
    // The two TEK rows are equal in every column.
    for (const auto &r : rows)
        conn.execute(QStringLiteral("INSERT INTO LOGSATIR (KOD, ADET, ACIKLAMA, NOTU) VALUES "
                                    "(?, ?, ?, 'uzun not')"),
            { QString::fromLatin1(r.kod), r.adet, QString::fromUtf8(r.aciklama) });
    // Ordered as GRP 1, GRP 2, GRP 3, then the two TEK 9 rows.
    auto ds = openSet(QStringLiteral("SELECT * FROM LOGSATIR ORDER BY KOD, ADET"));

    // The second of three rows that share the first column is edited, the first deleted.
    ds->next();
    // The cursor is on GRP 2; KOD alone is shared by three rows, yet only this row may change.
    ds->edit();
    ds->fieldByName(QStringLiteral("ACIKLAMA"))->setAsString(QStringLiteral("Değişti"));
    ds->post();
    ds->first();
    // Deletes GRP 1 and leaves the other GRP rows.
    ds->deleteRecord();
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ADET || '=' || ACIKLAMA, ',') FROM "
                                    "(SELECT * FROM LOGSATIR WHERE KOD='GRP' ORDER BY ADET)")),
        QVariant(QStringLiteral("2=Değişti,3=İğde")));

    // Two rows alike in every value: an edit of one would change both, so nothing changes.
    ds->locate(QStringLiteral("KOD"), QStringLiteral("TEK"), {});
    // The first TEK row, whose twin matches it in every column.
    ds->edit();
    ds->fieldByName(QStringLiteral("ADET"))->setAsInteger(10);
    // The post must throw; reaching ADD_FAILURE means it did not.
    try {
        ds->post();
        ADD_FAILURE() << "an update of two rows was taken";
    } catch (const Error &e) {
        // The error text is expected to contain "geri alındı"; e.what() is printed on failure.
        EXPECT_TRUE(e.text().contains(QStringLiteral("geri alındı"))) << e.what();
    }
    // Leaves edit state before trying a delete.
    ds->cancel();
    // Deleting would hit both twins as well, so it throws.
    EXPECT_THROW(ds->deleteRecord(), Error);
    EXPECT_FALSE(conn.inTransaction());
    // Both twins still have ADET 9.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM LOGSATIR WHERE KOD='TEK' AND ADET=9")),
        QVariant(2));

    // The same in a batch: the whole batch is taken back.
    auto cached = openSet(QStringLiteral("SELECT * FROM LOGSATIR ORDER BY KOD, ADET"), true);
    // The rows are now GRP 2, GRP 3 and the two TEK rows; the edit of GRP 2 alone would reach one
    // row.
    cached->first();
    cached->edit();
    cached->fieldByName(QStringLiteral("ACIKLAMA"))->setAsString(QStringLiteral("Toplu"));
    cached->post();
    cached->last();
    // Deletes one TEK twin, which would hit both.
    cached->deleteRecord();
    // The twin delete makes the batch throw.
    EXPECT_THROW(cached->updateBatch(), Error);
    EXPECT_FALSE(conn.inTransaction());
    // Four rows remain, and the single-row edit from the same batch was not written either.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM LOGSATIR")), QVariant(4));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM LOGSATIR WHERE ACIKLAMA='Toplu'")),
        QVariant(0));
}
