// The record-change log viewer over a test station: a record deleted through the dataset layer
// is put back from its LOG row whole (Turkish letters, dates, a time of day, a long memo); bad
// log rows stop with the reason and change nothing; the window is read-only, opens from the
// standard forms' "Kayıt Geçmişi" for one record, and sends a logged statement to the designer.

#include "core/Openers.h"
#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "forms/FormLinks.h"
#include "forms/StdDevUi.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/grid/GridView.h"
#include "platform/sys/FormatSettings.h"
#include "platform/ui/Application.h"
#include "reporting/Log.h"
#include "reporting/RaporTas.h"
#include "tests/reporting/ReportingFixture.h"
#include "tests/support/DialogDriver.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Fixture for the log tests. It adds a LOGLISTESI view over LOG if the database lacks one, and a
// MUSTERI2 table with one column of each kind a restore must rebuild. It also sets a system
// password and a rights row that lets group G1 open "Log Listesi". The password prompt is replaced
// by a hook that answers with the password field, so a test can change that field to make the next
// entry wrong.
struct RecordLogTest : ReportingFixture
{
    void SetUp() override
    {
        ReportingFixture::SetUp();
        db->setEUserCode("DEMO");
        // The view renames USER and TABLE to KULLANICI and TABLOADI. The record filter in the
        // first test and the "Table" label check both use the renamed TABLOADI column.
        if (!db->viewNames().contains("LOGLISTESI", Qt::CaseInsensitive))
            db->execute("CREATE VIEW LOGLISTESI AS SELECT LOGID,TARIH,SAAT,[USER] AS KULLANICI,"
                        "ISLEM,[TABLE] AS TABLOADI,ICERIK1,KAYITNO,DEGISIKLIK FROM [LOG]");
        // ID is left to AUTOINCREMENT, so a restore that omits the key still gets row 1 back. SAAT
        // is a DATETIME that holds only a time of day. NOTLAR allows 2000 characters, room for a
        // memo over 1000. ADI allows 30, which the overflow case exceeds.
        db->execute("CREATE TABLE MUSTERI2 (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                    "ADI NVARCHAR(30), DOGUM DATE, GIRIS DATETIME, SAAT DATETIME, BAKIYE FLOAT, "
                    "ADET INT, AKTIF BIT, NOTLAR NVARCHAR(2000))");
        sdm().WriteConfig("Sistem", "Sistem Şifresi", "gizli");
        sdm().UserG = "G1";
        db->execute("INSERT INTO USERD (KODU,FORM,LISTE) VALUES ('G1','Log Listesi',1)");
        // Rights are cached, so the cache is cleared after the USERD row is added; otherwise an
        // answer read before the row existed could be reused.
        sdm().ClearRightsCache();
        // PasswordPrompt() returns an assignable shared hook, so the previous one is kept here and
        // put back in TearDown.
        savedPrompt = openers::PasswordPrompt();
        // The hook reads password through this when it is called, not when it is set, and always
        // reports that an entry was made.
        openers::PasswordPrompt() = [this](const QString &, QString &typed) {
            typed = password;
            return true;
        };
    }
    void TearDown() override
    {
        openers::PasswordPrompt() = savedPrompt;
        HotelFixture::TearDown();
    }
    // Every column but the key, as the dataset layer reads them.
    QString rowText(const QString &where)
    {
        db::Query q;
        q.setConnection(db);
        q.setSql("SELECT ADI, DOGUM, GIRIS, SAAT, BAKIYE, ADET, AKTIF, NOTLAR FROM MUSTERI2 WHERE "
            + where);
        q.setFetchSize(0);
        q.open();
        QString text;
        // Each field is followed by '|' and rows are concatenated, so comparing two results
        // compares every column of every matching row in order.
        for (q.first(); !q.eof(); q.next())
            for (db::Field *f : q.fields())
                text += f->asString() + '|';
        return text;
    }
    int count(const QString &sql) { return db->scalar(sql).toInt(); }
    // Deletes the rows of MUSTERI2 through the dataset layer, which logs each one.
    void deleteAll()
    {
        TDDSet k;
        k.setConnection(db);
        k.seteTableName("MUSTERI2");
        k.open();
        // Rows are deleted one at a time through deleteRecord, so each deletion writes its own LOG
        // row; the tests then expect exactly one SIL row for the single record.
        while (!k.isEmpty())
            k.deleteRecord();
    }
    QString password = "gizli";
    openers::PasswordPromptFn savedPrompt;
};

TEST_F(RecordLogTest, ADeletedRecordComesBackWholeFromItsLogRow)
{
    QString notes;
    // 55 repetitions of a line with Turkish letters make a memo whose length is checked to lie
    // between 1000 and 2000, over 1000 yet within NVARCHAR(2000).
    for (int i = 0; i < 55; ++i)
        notes += QString("Satır %1 çığ öşü İĞÜŞÇÖ ıi; ").arg(i);
    ASSERT_GT(notes.size(), 1000);
    ASSERT_LT(notes.size(), 2000);
    // Date, datetime and time-of-day values go through the dialect so they are stored in the
    // engine's own form; 29 February 1980 is a leap-day date.
    db->execute("INSERT INTO MUSTERI2 (ADI, DOGUM, GIRIS, SAAT, BAKIYE, ADET, AKTIF, NOTLAR) "
                "VALUES (?,?,?,?,?,?,?,?)",
        { "Şükrü Çığ İnce", db->dialect().dateValue(QDate(1980, 2, 29)),
            db->dialect().dateTimeValue(QDateTime(QDate(2024, 5, 16), QTime(14, 5, 9))),
            db->dialect().timeOfDayValue(QTime(8, 15, 0)), 1234.5, 7, 1, notes });
    // Snapshot of every non-key column. After the restore the row must read back to exactly this
    // text.
    const QString original = rowText("1=1");
    ASSERT_TRUE(original.contains("Şükrü Çığ İnce"));
    deleteAll();
    ASSERT_EQ(count("SELECT COUNT(*) FROM MUSTERI2"), 0);
    ASSERT_EQ(count("SELECT COUNT(*) FROM LOG WHERE ISLEM='SIL' AND [TABLE]='MUSTERI2'"), 1);

    // From "Kayıt Geçmişi": the list of that record's rows, read-only.
    const QString filter = "KAYITNO='1' AND [TABLOADI]='MUSTERI2'";
    bool shown = false;
    // The handler runs when the TFLog modal opens during OpenRecordLog below. All window checks
    // sit inside it, and shown proves it actually ran.
    whenModal("TFLog", [&](QWidget *m) {
        auto *log = static_cast<TFLog *>(m);
        // The log's own ui holds its record page; the list's widgets are the standard form's.
        TFStdDev *list = log;
        shown = true;
        EXPECT_EQ(log->windowTitle(), "Log Listesi");
        // Add, delete and duplicate are all disabled: the log list is read-only.
        EXPECT_FALSE(list->ui->AEkle->isEnabled());
        EXPECT_FALSE(list->ui->ASil->isEnabled());
        EXPECT_FALSE(list->ui->ACogalt->isEnabled());
        ASSERT_EQ(list->ui->DBG->model()->rowCount(), 1);
        EXPECT_EQ(list->ui->mnuRecInfo->text(), "1 / 1") << "the counter counts the row listed";
        EXPECT_EQ(log->tDBG->fieldByName("ISLEM")->asString(), "SIL");
        EXPECT_EQ(log->tDBG->fieldByName("TABLOADI")->displayLabel(), "Table");
        // Emitting the grid's signal acts as a double-click on row 0, which switches to the record
        // page, tab index 1.
        emit list->ui->DBG->rowDoubleClicked(0);
        EXPECT_EQ(list->ui->PC->currentIndex(), 1) << "opening a row shows its record page";
        EXPECT_TRUE(
            log->findChild<QPlainTextEdit *>("memICERIK1")->toPlainText().contains("Şükrü"));

        // A wrong system password restores nothing.
        password = "yanlış";
        recorder().clear();
        log->findChild<QPushButton *>("SpeedButton1")->click();
        EXPECT_EQ(count("SELECT COUNT(*) FROM MUSTERI2"), 0);
        password = "gizli";
        recorder().clear();
        log->findChild<QPushButton *>("SpeedButton1")->click();
        EXPECT_EQ(recorder().texts().value(0), "Silinen kayıt tabloya tekrar eklendi.");
        // Closing ends the modal, so OpenRecordLog returns and the checks after it run.
        log->close();
    });
    links::OpenRecordLog(nullptr, 0, filter);
    ASSERT_TRUE(shown) << recorder().texts().join(" | ").toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM MUSTERI2"), 1);
    // The restored row must match the snapshot in every column, including the Turkish letters, the
    // leap-day date, the time of day and the long memo.
    EXPECT_EQ(rowText("1=1"), original);
    EXPECT_EQ(count("SELECT COUNT(*) FROM LOG WHERE ISLEM='GERIAL' AND [TABLE]='MUSTERI2'"), 1)
        << "the restore writes its own log row";
}

TEST_F(RecordLogTest, RowsThatCannotComeBackSayWhyAndChangeNothing)
{
    // Each case is one log row a restore must refuse. They are: an operation other than SIL, an
    // unknown table, a table name carrying SQL, a non-numeric ADET, the impossible date 31.02, and
    // an ADI over 30 characters. says is a fragment that must appear in the single message shown.
    const struct
    {
        const char *operation;
        const char *table;
        const char *content;
        const char *says;
    } cases[] = {
        { "YENILE", "MUSTERI2", "ADI         : Ali\r", "Sadece Silinen LOG kayıtları" },
        { "SIL", "YOKTABLO", "ADI         : Ali\r", "YOKTABLO tablosu bulunamadı." },
        { "SIL", "MUSTERI2]; DROP TABLE MUSTERI2; --", "ADI         : Ali\r",
            "tablosu bulunamadı." },
        { "SIL", "MUSTERI2", "ADI         : Ali\rADET        : yedi\r",
            "ADET alanının değeri sayı değil" },
        { "SIL", "MUSTERI2", "ADI         : Ali\rDOGUM       : 31.02.2024\r",
            "DOGUM alanının değeri geçerli bir tarih değil" },
        { "SIL", "MUSTERI2", "ADI         : Bu ad otuz karakterden çok daha uzun bir ad\r",
            "ADI alanına sığmayan değer" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        // LOG is emptied so the dialog's dataset holds only this case's row, which is then the
        // current row.
        db->execute("DELETE FROM LOG");
        db->execute("INSERT INTO LOG (TARIH, SAAT, [USER], ISLEM, [TABLE], KAYITNO, DEGISIKLIK, "
                    "ICERIK1) VALUES ('2024-05-17','10:30:00','DEMO',?,?,'1','BD',?)",
            { c.operation, c.table, c.content });
        TFLog log;
        log.tDBG->open();
        ASSERT_FALSE(log.tDBG->isEmpty());
        recorder().clear();
        // The click handler runs inside ui::guarded. Exactly one message must be recorded for the
        // refusal.
        ui::guarded([&] { log.SpeedButton1Click(); });
        ASSERT_EQ(recorder().messages.size(), 1);
        EXPECT_TRUE(recorder().texts().value(0).contains(QString::fromUtf8(c.says)))
            << recorder().texts().value(0).toStdString();
        // Nothing was inserted, and LOG still holds only the case's row: no restore row (GERIAL)
        // is written for a refused restore.
        EXPECT_EQ(count("SELECT COUNT(*) FROM MUSTERI2"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM LOG"), 1);
    }
    // The case whose table name carries a DROP TABLE must not have removed MUSTERI2.
    EXPECT_TRUE(db->tableExists("MUSTERI2"));
}

TEST_F(RecordLogTest, ContentLinesFollowTheirColumns)
{
    // The key is left to the database, empty values and lines without ":" are left out, the
    // zero date in front of a time of day is dropped, and "True" reads as a Boolean.
    const TFLog::Restore r = TFLog::RestoreStatement(db, "musteri2",
        "ID          : 41\rADI         : O'Brien: Ayşe\rBAKIYE      : 12,75\rSAAT        : "
        "30.12.1899 08:15:00\rADET        : \rbozuk satır\rAKTIF       : True\r");
    EXPECT_EQ(r.sql, " INSERT INTO [MUSTERI2]([ADI],[BAKIYE],[SAAT],[AKTIF]) VALUES (?,?,?,?) ");
    ASSERT_EQ(r.values.size(), 4);
    EXPECT_EQ(r.values[0].toString(), "O'Brien: Ayşe");
    EXPECT_DOUBLE_EQ(r.values[1].toDouble(), 12.75);
    EXPECT_EQ(r.values[2], db->dialect().timeOfDayValue(QTime(8, 15)));
    EXPECT_EQ(r.values[3].toInt(), 1);
    // Executing the statement proves the four parameters fit the real MUSTERI2 columns.
    db->execute(r.sql, r.values);
    EXPECT_TRUE(rowText("1=1").startsWith("O'Brien: Ayşe|")) << rowText("1=1").toStdString();
}

TEST_F(RecordLogTest, ALoggedStatementGoesToTheReportDesigner)
{
    // The SQLTEST row is dated a day later than the SIL row. Its ICERIK1 uses double quotes, which
    // must reach the designer as single quotes.
    db->execute("INSERT INTO LOG (TARIH, SAAT, [USER], ISLEM, [TABLE], KAYITNO, DEGISIKLIK, "
                "ICERIK1) VALUES ('2024-05-17','10:30:00','DEMO','SQLTEST','UZUNZAMAN','0',"
                "'Sure (sn): 12','SELECT * FROM ODA WHERE KODU=\"101\"')");
    db->execute("INSERT INTO LOG (TARIH, SAAT, [USER], ISLEM, [TABLE], KAYITNO, DEGISIKLIK, "
                "ICERIK1) VALUES ('2024-05-16','10:30:00','DEMO','SIL','ODA','1','BD','x')");
    TFLog log;
    log.tDBG->open();
    // The list is ordered newest first, so the SQLTEST row is current after open.
    ASSERT_EQ(log.tDBG->fieldByName("ISLEM")->asString(), "SQLTEST") << "newest first";
    QString memo;
    // The handler copies the designer's memo text, marks the memo saved and closes the window.
    whenModal("TFRaporTas", [&](QWidget *m) {
        memo = m->findChild<QPlainTextEdit *>(QStringLiteral("MM"))->toPlainText();
        static_cast<TFRaporTas *>(m)->markMemoSaved();
        m->close();
    });
    log.RaporTasarmaGnder1->trigger();
    EXPECT_TRUE(memo.contains("SELECT * FROM ODA WHERE KODU='101'")) << memo.toStdString();

    // Other rows send nothing.
    log.tDBG->next();
    memo.clear();
    log.RaporTasarmaGnder1->trigger();
    EXPECT_TRUE(memo.isEmpty());
}

} // namespace
