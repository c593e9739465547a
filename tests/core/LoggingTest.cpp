// Audit, access, caption and transaction logging on the demo hotel.

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/DDTransaction.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/FormatSettings.h"
#include "platform/sys/HostInfo.h"
#include "tests/support/AuditFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <functional>

class LoggingTest : public AuditFixture
{
protected:
    // Gives the tests direct references to the company connection (sdm().DB) and the setup
    // connection (sdm().DBSetup), so the fixture's SDM must already hold both.
    db::Connection &db() { return *sdm().DB; }
    db::Connection &setup() { return *sdm().DBSetup; }
    // Reads the first column of the first row as an int, which suits a COUNT(*) or an id lookup.
    int count(db::Connection &c, const QString &sql, const QVariantList &params = {})
    {
        return c.scalar(sql, params).toInt();
    }
};

TEST(LoggingLabelTest, UserLabelKeepsFiveLettersAndEightOfTheComputer)
{
    // "RECEPTN" keeps its first five letters, "RECEP", and "RECEPTION-PC-01" its first eight,
    // "RECEPTIO", giving "RECEP(RECEPTIO)"; shorter parts such as "AL" and "PC" stay whole.
    EXPECT_EQ(TFSDM::LogUserLabel("RECEPTN", "RECEPTION-PC-01"), "RECEP(RECEPTIO)");
    EXPECT_EQ(TFSDM::LogUserLabel("AL", "PC"), "AL(PC)");
    // A statement is long only when it runs strictly over the threshold: 3500 ms against 3 s is
    // long, while 3000 ms is exactly 3 s and is not.
    EXPECT_TRUE(TFSDM::IsLongStatement(3500, 3));
    EXPECT_FALSE(TFSDM::IsLongStatement(3000, 3));
}

TEST_F(LoggingTest, WriteLogStoresTheChangeWithoutQuotesAndCut)
{
    // The change is 14 characters of name, quotes and spaces plus 120 x's, 134 in all. Dropping
    // the apostrophe and both double quotes leaves "OBrien VIP " (11 characters) and the x's, 131
    // in total, of which the stored column keeps the first 100.
    const QString change = QStringLiteral("O'Brien \"VIP\" ") + QString(120, QLatin1Char('x'));
    // The operation text is 38 characters ("DEGISTIR" and 30 Z's), and the stored ISLEM keeps 25,
    // so it is cut as well.
    sdm().WriteLog(
        "RES", "1003", QStringLiteral("DEGISTIR") + QString(30, QLatin1Char('Z')), change);
    QSqlQuery q = db().run("SELECT TARIH,SAAT,[TABLE],[USER],ISLEM,KAYITNO,DEGISIKLIK FROM LOG");
    ASSERT_TRUE(q.next());
    // TARIH and SAAT are separate text columns, the date as yyyy-MM-dd and the time as HH:mm:ss.
    EXPECT_EQ(q.value(0).toString(), "2024-05-17");
    EXPECT_EQ(q.value(1).toString(), "10:30:00");
    EXPECT_EQ(q.value(2).toString(), "RES");
    // USER is not the raw user code but the LogUserLabel of the fixture's user DEMO and this
    // machine's name.
    EXPECT_EQ(q.value(3).toString(), TFSDM::LogUserLabel("DEMO", sys::computerName()));
    EXPECT_EQ(q.value(4).toString().size(), 25);
    EXPECT_EQ(q.value(5).toString(), "1003");
    const QString stored = q.value(6).toString();
    EXPECT_EQ(stored.size(), 100);
    EXPECT_TRUE(stored.startsWith("OBrien VIP x"));
    EXPECT_FALSE(q.next());

    // A failure is shown and the caller goes on.
    db().execute("DROP TABLE LOG");
    // With LOG dropped the insert fails; WriteLog must turn that into exactly one shown message
    // and return instead of throwing.
    sdm().WriteLog("RES", "1", "SIL", "x");
    ASSERT_EQ(recorder().texts().size(), 1);
    EXPECT_TRUE(recorder().texts().first().startsWith("Log Kaydedilemedi; "));
    // The statement is for whoever looks into it, not for the desk.
    EXPECT_FALSE(recorder().texts().first().contains("INSERT INTO LOG"));
    EXPECT_TRUE(recorder().messages.first().details.contains("INSERT INTO LOG"));
}

TEST_F(LoggingTest, EditAndDeleteThroughADatasetLeaveAuditRowsUnderTheLabel)
{
    // The label is built from User and LocalHostName and handed to the company connection along
    // with UserID; the audit rows below carry it in LOG.USER.
    sdm().User = QStringLiteral("RECEPTIONIST");
    sdm().UserID = 2;
    LocalHostName = QStringLiteral("FRONTDESK-PC-01");
    sdm().SetAuditUserLabel();
    // "RECEPTIONIST" is 12 characters; the following " (" and the "F" of the host name make 15, so
    // the rest is cut.
    EXPECT_EQ(sdm().DB->eUserCode(), "RECEPTIONIST (F"); // LOG.USER holds 15
    EXPECT_EQ(sdm().DB->eUserID(), 2);

    // The dataset is bound to the company connection and filtered to the TL row, so the edit and
    // the delete below each leave one audit row whose KAYITNO is that row's KODU.
    TDDSet set;
    set.setConnection(sdm().DB);
    set.seteTableName("DOVIZ");
    set.seteFilter("KODU='TL'");
    set.open();
    ASSERT_FALSE(set.isEmpty());
    set.edit();
    set.fieldByName("ADI")->setAsString("TÜRK LİRASI");
    set.post();
    set.deleteRecord();

    // In LOGID order the posted edit appears as YENILE and then the delete as SIL; opening and
    // editing alone add nothing, so there are exactly two rows.
    QSqlQuery q = db().run("SELECT ISLEM,[USER],[TABLE],KAYITNO FROM LOG ORDER BY LOGID");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "YENILE");
    EXPECT_EQ(q.value(1).toString(), "RECEPTIONIST (F");
    EXPECT_EQ(q.value(2).toString(), "DOVIZ");
    EXPECT_EQ(q.value(3).toString(), "TL");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "SIL");
    EXPECT_FALSE(q.next());

    // Switched off: the connection keeps no label, so nothing is audited.
    sdm().DB->setEUserCode({});
    sdm().WriteConfig("Log", "Database LogTut Aktif", "0");
    // The label was cleared before this call, so an empty result shows that SetAuditUserLabel sets
    // none while the setting is off, rather than keeping one left over from above.
    sdm().SetAuditUserLabel();
    EXPECT_TRUE(sdm().DB->eUserCode().isEmpty());
}

TEST_F(LoggingTest, AccessIsTrackedInOneRowPerUser)
{
    // TrackUserAccess reads the branch id at the time it writes, and it comes back as SUBEID 1.
    LoginBranchId = QStringLiteral("1");
    sdm().TrackUserAccess("P");
    const int id = count(db(), "SELECT USERID FROM [USER] WHERE KODU='DEMO'");
    QSqlQuery q = db().run("SELECT STATU,SUBEID,TARIH,SAAT FROM ERISIM WHERE USERID=?", { id });
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "P");
    EXPECT_EQ(q.value(1).toInt(), 1);
    EXPECT_EQ(q.value(2).toString(), "2024-05-17");
    // SAAT holds the time of day on a fixed date part, so it reads back as a full date-time.
    EXPECT_EQ(q.value(3).toString(), "1899-12-30 10:30:00");

    // A second call for the same user updates STATU in place, so there is still one row.
    sdm().TrackUserAccess("A");
    EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM ERISIM"), 1);
    EXPECT_EQ(db().scalar("SELECT STATU FROM ERISIM WHERE USERID=?", { id }).toString(), "A");

    // A user code with a quote is a value, not SQL.
    sdm().User = QStringLiteral("O'NEIL");
    sdm().TrackUserAccess("P");
    // O'NEIL gets a row of its own, the second one, and no message is shown, so the apostrophe
    // broke nothing.
    EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM ERISIM"), 2);
    EXPECT_TRUE(recorder().texts().isEmpty());

    // Not tracked when switched off, nor on a single file.
    db().execute("DELETE FROM ERISIM");
    // Each condition is tried against an emptied table and restored before the other is tried, so
    // the final zero shows that neither call wrote.
    sdm().WriteConfig("Sistem", "Erisimleri izle", "0");
    sdm().TrackUserAccess("P");
    sdm().WriteConfig("Sistem", "Erisimleri izle", "1");
    SqlServerMode = false;
    sdm().TrackUserAccess("P");
    SqlServerMode = true;
    EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM ERISIM"), 0);
}

TEST_F(LoggingTest, FormCaptionsAreListedOnceAndTheUserFolderIsMade)
{
    // With saving off, recording a caption does not even create the list file.
    const QString file = path("Users.Cfg");
    SaveFormCaptionsOn = false;
    sdm().RecordFormCaption("Giriş Çıkış");
    EXPECT_FALSE(QFile::exists(file));

    SaveFormCaptionsOn = true;
    // The same caption recorded twice leaves one line; each caption ends in CR LF, and a new list
    // is written as UTF-8.
    sdm().RecordFormCaption("Giriş Çıkış");
    sdm().RecordFormCaption("Giriş Çıkış");
    sdm().RecordFormCaption("Rehber");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "Giriş Çıkış\r\nRehber\r\n");
    f.close();

    // A list copied from a Windows station stays in its code page.
    QFile::remove(file);
    // The list is rewritten holding CP1254 bytes; new captions are appended in that same code
    // page, so decoding the whole file with CP1254 reads both lines.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(sys::encode("Kullanıcılar\r\n", "CP1254"));
    f.close();
    sdm().RecordFormCaption("Kullanıcılar");
    sdm().RecordFormCaption("Şirketler");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(sys::decode(f.readAll(), "CP1254"), "Kullanıcılar\r\nŞirketler\r\n");
    // Saving is switched back off so that later captions write no list.
    SaveFormCaptionsOn = false;

    sdm().User = QStringLiteral("DEMO");
    // UserFolder becomes Users/<user>/ under the fixture's folder, with a trailing slash, and the
    // folder is created on disk.
    sdm().PrepareUserFolder();
    EXPECT_EQ(UserFolder, path("Users/DEMO") + "/");
    EXPECT_TRUE(QFileInfo(path("Users/DEMO")).isDir());
    // A user code cannot lead out of the Users folder.
    sdm().User = QStringLiteral("../../x");
    // Once cleaned, the folder's parent must be Users itself, so "../../x" can neither climb above
    // it nor land deeper inside it.
    sdm().PrepareUserFolder();
    EXPECT_TRUE(UserFolder.startsWith(path("Users/")));
    EXPECT_EQ(QFileInfo(QDir::cleanPath(UserFolder)).dir().path(), QDir::cleanPath(path("Users")));
}

TEST_F(LoggingTest, TransactionsOfTheCompanyConnectionAreLoggedThroughItsEvents)
{
    // The events are installed before any transaction runs; the log rows go to the setup
    // connection, not to the company one.
    sdm().InstallConnectionEvents();
    sdm().WriteConfig("TransLog", "Transaction Log Aktif", "1");

    // Two nested begins and commits make one Commit row and the later rollback a second one; the
    // inner commit does not close the logged transaction.
    db().beginTrans();
    db().beginTrans(); // nested: part of the same logged transaction
    db().execute("UPDATE DOVIZ SET ADI=? WHERE KODU=?", { "gizli değer", "TL" });
    db().commitTrans();
    db().commitTrans();
    db().beginTrans();
    db().execute("DELETE FROM DOVIZ WHERE KODU='XX'");
    db().rollbackTrans();

    // Start times can be equal, so the row order is not relied on and the results are sorted
    // before they are compared; the write that switched logging on left no row, so exactly two
    // rows remain.
    QSqlQuery q = setup().run("SELECT UUID,PROGRAM,KULLANICI,BILGISAYAR,BASLANGIC,BITIS,SONUC "
                              "FROM TRANSACTION_LOG ORDER BY BASLANGIC, SONUC");
    QStringList results;
    QStringList ids;
    while (q.next()) {
        ids << q.value(0).toString();
        EXPECT_EQ(q.value(2).toString(), "DEMO");
        EXPECT_EQ(q.value(3).toString(), sys::computerName());
        EXPECT_EQ(q.value(4).toString(), "2024-05-17 10:30:00"); // filled at begin
        EXPECT_FALSE(q.value(5).isNull()); // every row is closed
        results << q.value(6).toString();
    }
    results.sort();
    EXPECT_EQ(results, QStringList({ "Commit", "Rollback" }));

    // The statements join their transaction by the same GUID text; bound values stay out.
    QSqlQuery s = setup().run("SELECT L.SONUC, S.SQL FROM TRANSACTION_SQLS S JOIN "
                              "TRANSACTION_LOG L ON L.UUID = S.UUID ORDER BY S.ID");
    QStringList joined;
    while (s.next())
        joined << s.value(0).toString() + ": " + s.value(1).toString();
    // S.ID order follows execution: the UPDATE belongs to the committed transaction and the DELETE
    // to the rolled-back one, and the UPDATE is stored with its ? placeholders.
    EXPECT_EQ(joined,
        QStringList({ "Commit: UPDATE DOVIZ SET ADI=? WHERE KODU=?",
            "Rollback: DELETE FROM DOVIZ WHERE KODU='XX'" }));
    // After the last commit or rollback, no logged transaction is left open.
    EXPECT_FALSE(sdm().StartedTramsLog);

    // Switched off: no row (the setting's own write is still a logged transaction).
    sdm().WriteConfig("TransLog", "Transaction Log Aktif", "0");
    // The count is taken after the switch-off write, whose own transaction was still logged, so
    // only the empty begin and commit below are measured.
    const int rows = count(setup(), "SELECT COUNT(*) FROM TRANSACTION_LOG");
    db().beginTrans();
    db().commitTrans();
    EXPECT_EQ(count(setup(), "SELECT COUNT(*) FROM TRANSACTION_LOG"), rows);
    EXPECT_TRUE(recorder().texts().isEmpty());
}

TEST_F(LoggingTest, ARollbackRecordsTheErrorThatCausedIt)
{
    // Creates the setup database that receives the result rows, then hooks the company connection.
    sdm().CreateSetupDatabase();
    sdm().InstallConnectionEvents();
    // NOTA starts with one row keyed 'A', which gives the batch case a key to collide with.
    db().execute("CREATE TABLE NOTA (KODU NVARCHAR(5) NOT NULL PRIMARY KEY, METIN NVARCHAR(20))");
    db().execute("INSERT INTO NOTA VALUES ('A','ilk')");
    sdm().WriteConfig("TransLog", "Transaction Log Aktif", "1");

    // Each case ends in exactly one rollback; recorded is the line expected in SONUC_LOG, or empty
    // when that log must stay empty.
    const struct
    {
        const char *name;
        std::function<void()> run;
        const char *recorded; // in the result log; empty: no error lines
    } cases[] = {
        { "failed statement",
            [&] {
                db().beginTrans();
                try {
                    db().execute("INSERT INTO NOSUCH VALUES (1)");
                } catch (const db::Error &) {
                    // The error is caught before the rollback runs, and the rollback still records
                    // it.
                    db().rollbackTrans();
                }
            },
            "Description : no such table: NOSUCH" },
        { "failed batch post",
            [&] {
                TDDTransaction group;
                // With cached updates the appended row is held until group.Post, which sends it,
                // collides on key A and throws; the loop then finds no open transaction and one
                // Rollback row, so the failed post rolled back by itself.
                group.SetCachedUpdates(true);
                TDDSet nota;
                nota.setConnection(sdm().DB);
                nota.seteTableName("NOTA");
                nota.seteTransaction(&group);
                nota.open();
                nota.append();
                nota.fieldByName("KODU")->setAsString("A");
                nota.post();
                EXPECT_THROW(group.Post(), db::Error);
            },
            "Description : UNIQUE constraint failed: NOTA.KODU" },
        { "error naming a connection text",
            [&] {
                db().beginTrans();
                try {
                    // The error text contains a connection text with a password; the recorded line
                    // shows only the password as *** and keeps the rest.
                    throw std::runtime_error(
                        "Bağlantı açılamadı: Provider=SQLOLEDB;Password=gizli;Data Source=SRV");
                } catch (const std::exception &) {
                    db().rollbackTrans();
                }
            },
            "Description : Bağlantı açılamadı: Provider=SQLOLEDB;Password=***;Data Source=SRV" },
        { "rollback without an error",
            [&] {
                // A rollback with no error before it leaves SONUC_LOG empty.
                db().beginTrans();
                db().rollbackTrans();
            },
            "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        // Every case must leave the connection outside a transaction, or the next case would run
        // nested inside it.
        EXPECT_FALSE(db().inTransaction());
        QSqlQuery q = setup().run("SELECT SONUC_LOG FROM TRANSACTION_LOG WHERE SONUC = 'Rollback'");
        ASSERT_TRUE(q.next());
        const QString log = q.value(0).toString();
        EXPECT_FALSE(q.next());
        // recorded is a C string; a non-empty one is a Description line that must appear together
        // with a Number line.
        if (*c.recorded) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.recorded))) << log.toStdString();
            EXPECT_TRUE(log.contains("Number : ")) << log.toStdString();
        } else {
            EXPECT_TRUE(log.isEmpty()) << log.toStdString();
        }
        // Emptying the table keeps the query above at a single Rollback row for each case.
        setup().execute("DELETE FROM TRANSACTION_LOG");
    }
    // Switched back off so that no later transaction is logged.
    sdm().WriteConfig("TransLog", "Transaction Log Aktif", "0");
}

TEST_F(LoggingTest, LongStatementsOfTheSetupConnectionBecomeLogRows)
{
    // Statements of the setup connection are timed through DBSetupWillExecute and
    // DBSetupExecuteComplete; LOG.USER gets the label set on the company connection, cut to 15
    // characters.
    sdm().InstallConnectionEvents();
    sdm().DB->setEUserCode("DEMO (FRONTDESK-PC-01)");
    sdm().LongSqlLogOn = true;
    sdm().LongSqlMinSeconds = 3;
    struct Case
    {
        const char *sql;
        qint64 ms;
        bool logged;
    };
    // Only the first case is logged: 3500 ms is over 3 s, 3000 ms equals it, and the statement
    // inserting into LOG is not logged even at 9000 ms.
    const Case cases[] = {
        { "SELECT 'a' FROM LANGCODE", 3500, true },
        { "SELECT 2 FROM LANGCODE", 3000, false }, // exactly the threshold
        { "INSERT INTO LOG (TARIH) VALUES (NULL)", 9000, false },
    };
    for (const Case &c : cases) {
        // Each statement is announced and then completed with its elapsed milliseconds and a
        // success flag.
        sdm().DBSetupWillExecute(c.sql);
        sdm().DBSetupExecuteComplete(c.sql, c.ms, true);
    }
    // A completion of another statement than the one started is not measured.
    sdm().DBSetupWillExecute("SELECT 3");
    sdm().DBSetupExecuteComplete("SELECT 4", 9000, true);

    QSqlQuery q = setup().run("SELECT [USER],ISLEM,[TABLE],KAYITNO,DEGISIKLIK,ICERIK1 FROM LOG");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "DEMO (FRONTDESK");
    EXPECT_EQ(q.value(1).toString(), "SQLTEST");
    EXPECT_EQ(q.value(2).toString(), "UZUNZAMAN");
    // KAYITNO is 0, and the duration is given in seconds with a decimal comma, so 3500 ms becomes
    // "3,5".
    EXPECT_EQ(q.value(3).toString(), "0");
    EXPECT_EQ(q.value(4).toString(), "Sure (sn): 3,5");
    // The single quotes of the statement are stored as double quotes.
    EXPECT_EQ(q.value(5).toString(), "SELECT \"a\" FROM LANGCODE");
    EXPECT_FALSE(q.next());

    // Through the connection's own hook: with no threshold any measurable statement counts.
    sdm().LongSqlMinSeconds = 0;
    // A recursive count to 300000 takes measurable time, so with a threshold of 0 at least one LOG
    // row starts with its text.
    setup().scalar("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<300000) "
                   "SELECT COUNT(*) FROM n");
    EXPECT_GE(count(setup(), "SELECT COUNT(*) FROM LOG WHERE ICERIK1 LIKE 'WITH RECURSIVE%'"), 1);
    sdm().LongSqlLogOn = false;
    // None of the logging above may show a message.
    EXPECT_TRUE(recorder().texts().isEmpty()) << qPrintable(recorder().texts().join('\n'));
}
