/*
 * Drives the database-selection window through its file page and its server page. Each test checks
 * what a choice leaves behind in Database.Ini, the open connection, the database folder and the
 * logged-in identity. The DYSec fixture reads Database.Ini back as single values or as raw bytes,
 * and takes a Station snapshot so that a refused choice can be compared against the state before
 * it. DYSecCreate adds the path that creates a new database. DYSecUser seeds a logged-in user and
 * a copy IKINCI.sqlite of OTEL.sqlite whose USER rows each case edits. Message boxes are recorded
 * through recorder(), and any answer must be set before the action that asks.
 */
#include "station/DYSec.h"
#include "station/BilgiSor.h"
#include "station/Login.h"
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "forms/FormMLU.h"
#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/ModalResult.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/HotelFixture.h"
#include "tests/support/WindowWatch.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A control of the window, found by its name as the dictionary and the rights find it.
template <class W> W *part(QWidget &form, const char *name)
{
    // findChild searches the whole child tree and returns null when no child of type W has that
    // object name; callers dereference the result directly.
    return form.findChild<W *>(QLatin1String(name));
}

class DYSec : public HotelFixture
{
protected:
    QString iniValue(const QString &section, const QString &key)
    {
        return ini::IniFile(path(QStringLiteral("Database.Ini")))
            .readString(section, key, QStringLiteral("<none>"));
    }
    QByteArray iniBytes()
    {
        // The raw bytes show that a refused choice did not rewrite the file at all, not even its
        // order or formatting; if the file cannot be opened the result is empty.
        QFile f(path(QStringLiteral("Database.Ini")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Picks `file` on the file page and presses "&Select".
    int choose(TFDYSec &form, const QString &file)
    {
        // FormShow fills the file list, so it must run before the lookup; page 0 is the file page.
        // The result is -1 with a recorded failure when the file is not listed, otherwise the
        // dialog's result.
        form.FormShow();
        part<QTabWidget>(form, "PC")->setCurrentIndex(0);
        const auto items = part<QListWidget>(form, "FLB")->findItems(file, Qt::MatchExactly);
        if (items.isEmpty()) {
            ADD_FAILURE() << "no file " << qPrintable(file);
            return -1;
        }
        part<QListWidget>(form, "FLB")->setCurrentItem(items.first());
        ui::guarded([&] { form.BtnPostClick(); });
        return form.result();
    }

    // What a refused choice must leave as it was.
    struct Station
    {
        QByteArray ini;
        QString connection;
        QStringList files;
    };
    Station station()
    {
        // The folder listing uses QDir's default sort, so comparing two listings catches any file
        // that was added or removed.
        return { iniBytes(), sdm().DB->connectionString(),
            QDir(path("DB")).entryList(QDir::Files) };
    }
    // Database.Ini, the database files and the open server connection are those of `before`.
    void expectServerStationAsBefore(const Station &before)
    {
        EXPECT_EQ(iniBytes(), before.ini);
        EXPECT_EQ(QDir(path("DB")).entryList(QDir::Files), before.files);
        EXPECT_TRUE(sdm().DB->isOpen());
        EXPECT_EQ(sdm().DB->connectionString(), before.connection);
        // Besides the files and the connection, the server mode flag must still be set and no
        // database override may be left behind.
        EXPECT_TRUE(SqlServerMode);
        EXPECT_TRUE(DatabaseOverride.isEmpty());
    }
};

TEST_F(DYSec, ChoosingAnotherSqliteFileSwitchesDbAndRewritesDatabaseIni)
{
    ASSERT_TRUE(sdm().DB->isOpen());
    // The copy is taken before the UPDATE, so IKINCI keeps room 101 while OTEL gets 999; the last
    // check proves the connection really reads the new file.
    ASSERT_TRUE(QFile::copy(path("DB/OTEL.sqlite"), path("DB/IKINCI.sqlite")));
    sdm().DB->execute(QStringLiteral("UPDATE RES SET ODANO='999' WHERE KNO=1001"));
    TFDYSec form;
    EXPECT_TRUE(TFDYSec::DatabaseFiles().contains(QStringLiteral("IKINCI.sqlite")));
    // The fixture has no logged-in user, so a successful switch must show the company login
    // exactly once.
    WindowWatch login("FLOGIN2");
    ASSERT_EQ(choose(form, QStringLiteral("IKINCI.sqlite")), QDialog::Accepted)
        << qPrintable(recorder().texts().join("\n"));
    EXPECT_EQ(login.shown, 1) << "nobody was logged in: the company login asks";

    // A file choice turns server mode off ("0") and stores the path relative to the station, with
    // a backslash, under section XXX.
    EXPECT_EQ(iniValue("Database", "SQL Server 2000"), QStringLiteral("0"));
    EXPECT_EQ(iniValue("XXX", "Veri Tabanı Dosyası"), QStringLiteral("DB\\IKINCI.sqlite"));
    EXPECT_FALSE(SqlServerMode);
    ASSERT_TRUE(sdm().DB->isOpen());
    EXPECT_EQ(TFSDM::ConnectionDatabaseName(sdm().DB), QStringLiteral("IKINCI.sqlite"));
    // The copy was made before the change, so the new DB shows the old room.
    EXPECT_EQ(sdm().SqlLookupText(QStringLiteral("SELECT ODANO FROM RES WHERE KNO=1001")),
        QStringLiteral("101"));
}

TEST_F(DYSec, AChoiceThatDoesNotOpenChangesNothing)
{
    // A file that is no database, and one refused at the question.
    QFile bad(path("DB/BOZUK.sqlite"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' carry no SQLite header, so the open fails after the question has been
    // answered yes.
    bad.write(QByteArray(4096, 'x'));
    bad.close();
    ASSERT_TRUE(QFile::copy(path("DB/OTEL.sqlite"), path("DB/IKINCI.sqlite")));
    const QByteArray before = iniBytes();
    const QString text = sdm().DB->connectionString();

    struct Case
    {
        const char *file;
        int answer;
    };
    // Answering yes on the broken file gives the question plus its error, 2 messages; No and
    // Cancel stop at the question, 1 message. All cases compare against the same snapshot, so a
    // stray rewrite in one case also fails the cases after it.
    for (const Case &c : { Case { "BOZUK.sqlite", mrYes }, Case { "IKINCI.sqlite", mrNo },
             Case { "IKINCI.sqlite", mrCancel } }) {
        SCOPED_TRACE(c.file);
        recorder().clear();
        recorder().answer(c.answer);
        TFDYSec form;
        EXPECT_NE(choose(form, QString::fromLatin1(c.file)), QDialog::Accepted);
        // The question, and for the broken file its error.
        EXPECT_EQ(recorder().messages.size(), c.answer == mrYes ? 2 : 1)
            << qPrintable(recorder().texts().join("\n"));
        EXPECT_EQ(iniBytes(), before);
        EXPECT_TRUE(sdm().DB->isOpen());
        EXPECT_EQ(sdm().DB->connectionString(), text);
        EXPECT_TRUE(SqlServerMode);
    }
}

TEST_F(DYSec, AsTheSelectionHookItOnlyGivesTheConnectionItsText)
{
    ASSERT_TRUE(QFile::copy(path("DB/OTEL.sqlite"), path("DB/IKINCI.sqlite")));
    db::Connection target;
    TFDYSec form;
    // With Target set, the chosen file becomes the connection text of target, target stays closed,
    // and Database.Ini still records the file.
    form.Target = &target;
    ASSERT_EQ(choose(form, QStringLiteral("IKINCI.sqlite")), QDialog::Accepted);
    EXPECT_FALSE(target.isOpen());
    EXPECT_EQ(TFSDM::ConnectionDatabaseName(&target), QStringLiteral("IKINCI.sqlite"));
    EXPECT_EQ(iniValue("XXX", "Veri Tabanı Dosyası"), QStringLiteral("DB\\IKINCI.sqlite"));
}

TEST_F(DYSec, ServerPageStopsOnMissingInputsAndListsTheSqliteFolder)
{
    TFDYSec form;
    form.FormShow();
    // In server mode FormShow opens on page 1, with the server name prefilled as "sqlite:DB".
    EXPECT_EQ(part<QTabWidget>(form, "PC")->currentIndex(), 1);
    EXPECT_EQ(part<QLineEdit>(form, "ESQLServerName")->text(), QStringLiteral("sqlite:DB"));
    // Listing the server folder selects the row of the database now open, OTEL.
    ui::guarded([&] { form.RServerClick(); });
    ASSERT_GT(part<QTableWidget>(form, "dbg")->rowCount(), 0);
    EXPECT_EQ(part<QTableWidget>(form, "dbg")
                  ->item(part<QTableWidget>(form, "dbg")->currentRow(), 0)
                  ->text(),
        QStringLiteral("OTEL"));

    // An empty user name stops the post with one message. An empty server name then stops the
    // listing with one message. A result of 0 means the window never closed.
    part<QLineEdit>(form, "ESQLServerUser")->clear();
    recorder().clear();
    ui::guarded([&] { form.BtnPostClick(); });
    EXPECT_EQ(recorder().texts(), QStringList { QStringLiteral("Önce User Adını Yazınız") });
    part<QLineEdit>(form, "ESQLServerName")->clear();
    recorder().clear();
    ui::guarded([&] { form.RServerClick(); });
    EXPECT_EQ(recorder().texts().size(), 1);
    EXPECT_EQ(form.result(), 0);
}

// The server page listed, IKINCI chosen or a new database named, and a password typed.
TEST_F(DYSec, APasswordTheScramblingCannotHoldIsRefusedBeforeAnythingChanges)
{
    // Each password holds a character the scrambling cannot store. The message gives its 1-based
    // position and its code point: in "abc€" the € is the 4th character, U+20AC. The emoji is
    // named as U+1F600, not as its two UTF-16 halves.
    ASSERT_TRUE(QFile::copy(path("DB/OTEL.sqlite"), path("DB/IKINCI.sqlite")));
    const Station before = station();
    const struct
    {
        const char *password;
        bool create;
        const char *named; // how the message names the character
    } cases[] = {
        { "Пароль", false, "1. karakteri \"П\" (U+041F)" },
        { "abc€", false, "4. karakteri \"€\" (U+20AC)" },
        { "xἀρχή", false, "2. karakteri \"ἀ\" (U+1F00)" },
        { "a\U0001F600b", false, "2. karakteri \"\U0001F600\" (U+1F600)" },
        { "gizli€", true, "6. karakteri \"€\" (U+20AC)" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.password);
        recorder().clear();
        // Because of the yes answer, a confirmation shown before the check would not stop the
        // case; exactly one message means the refusal came in its place.
        recorder().answer(mrYes); // should the question come first, it is answered yes
        TFDYSec form;
        form.FormShow();
        part<QTabWidget>(form, "PC")->setCurrentIndex(1);
        part<QLineEdit>(form, "ESQLServerPsd")->setText(QString::fromUtf8(c.password));
        if (c.create) {
            part<QLineEdit>(form, "EDBName")->setText("YENIOTEL");
            ui::guarded([&] { form.YSKurClick(); });
        } else {
            ui::guarded([&] { form.RServerClick(); });
            const auto found
                = part<QTableWidget>(form, "dbg")->findItems("IKINCI", Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty());
            part<QTableWidget>(form, "dbg")->setCurrentItem(found.first());
            ui::guarded([&] { form.BtnPostClick(); });
        }
        // The dialog stays open, and the folder, Database.Ini and connection are untouched for
        // both selecting and creating.
        EXPECT_NE(form.result(), int(QDialog::Accepted));
        ASSERT_EQ(recorder().texts().size(), 1) << qPrintable(recorder().texts().join("\n"));
        EXPECT_TRUE(recorder().texts().first().contains(QString::fromUtf8(c.named)))
            << qPrintable(recorder().texts().first());
        expectServerStationAsBefore(before);
    }

    // Turkish and Greek letters are within reach of the scrambling and come back as typed.
    const QString storable = QStringLiteral("Şifre İğ Ωμέγα");
    recorder().clear();
    recorder().answer(mrYes);
    TFDYSec form;
    form.FormShow();
    part<QTabWidget>(form, "PC")->setCurrentIndex(1);
    part<QLineEdit>(form, "ESQLServerPsd")->setText(storable);
    ui::guarded([&] { form.RServerClick(); });
    const auto found = part<QTableWidget>(form, "dbg")->findItems("IKINCI", Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty());
    part<QTableWidget>(form, "dbg")->setCurrentItem(found.first());
    WindowWatch login("FLOGIN2");
    ui::guarded([&] { form.BtnPostClick(); });
    EXPECT_EQ(form.result(), int(QDialog::Accepted)) << qPrintable(recorder().texts().join("\n"));
    // The value stored under Pswd Encrypted decodes back to exactly the typed text.
    EXPECT_EQ(TFSDM::DecodePassword(iniValue("SQL Server Params", "Pswd Encrypted")), storable);
    EXPECT_EQ(iniValue("SQL Server Params", "Database Name"), QStringLiteral("IKINCI"));
}

class DYSecCreate : public DYSec
{
protected:
    // The server page listed, a new name typed, "Create" pressed.
    int create(TFDYSec &form, const QString &name)
    {
        // Page 1 is made current and the name is typed before YSKurClick, and the dialog's result
        // is returned.
        form.FormShow();
        part<QTabWidget>(form, "PC")->setCurrentIndex(1);
        part<QLineEdit>(form, "EDBName")->setText(name);
        ui::guarded([&] { form.YSKurClick(); });
        return form.result();
    }
};

TEST_F(DYSecCreate, ANewCompanyDatabaseIsANewFileOfTheServerFolder)
{
    ASSERT_FALSE(QFile::exists(path("DB/YENIOTEL.sqlite")));
    recorder().answer(mrYes); // it becomes the database the station opens with
    TFDYSec form;
    ASSERT_EQ(create(form, "YENIOTEL"), QDialog::Accepted)
        << qPrintable(recorder().texts().join("\n"));
    // The file is created in the folder named by the server name "sqlite:DB", and server mode is
    // switched on ("1").
    EXPECT_TRUE(QFile::exists(path("DB/YENIOTEL.sqlite")));
    EXPECT_EQ(iniValue("SQL Server Params", "Database Name"), QStringLiteral("YENIOTEL"));
    EXPECT_EQ(iniValue("SQL Server Params", "Server Name"), QStringLiteral("sqlite:DB"));
    EXPECT_EQ(iniValue("Database", "SQL Server 2000"), QStringLiteral("1"));
    ASSERT_TRUE(sdm().DB->isOpen());
    EXPECT_EQ(TFSDM::ConnectionDatabaseName(sdm().DB), QStringLiteral("YENIOTEL"));
    // The new database opens with a USER table, is flagged for general maintenance, and the
    // progress bar ends at its maximum.
    EXPECT_TRUE(sdm().DB->tableExists("USER"));
    EXPECT_TRUE(sdm().DatabaseGenelBakimYapilmali);
    EXPECT_EQ(part<QProgressBar>(form, "PB")->value(), part<QProgressBar>(form, "PB")->maximum());
    EXPECT_TRUE(DatabaseOverride.isEmpty());
    // Registered in the company list, without a password.
    sdm().DBSetup->open();
    const QString text
        = sdm()
              .DBSetup->scalar("SELECT SIRKETCS FROM SIRKETLER WHERE SIRKETADI='YENIOTEL'")
              .toString();
    EXPECT_TRUE(text.contains("Initial Catalog=YENIOTEL")) << qPrintable(text);
    EXPECT_FALSE(text.contains("Password", Qt::CaseInsensitive)) << qPrintable(text);
}

TEST_F(DYSecCreate, ABadOrTakenNameChangesNothing)
{
    const Station before = station();
    const struct
    {
        const char *name, *message;
        bool cleared;
    } cases[] = {
        { "", "Please Enter New Database Name", false },
        { "otel", "Please Enter A Different Database Name", true },
        { "OTEL", "Please Enter A Different Database Name", true },
        { "YENI OTEL", "Şirket adı yalnızca harf", false },
        { "YENI;DROP", "Şirket adı yalnızca harf", false },
        { "../DIS", "Şirket adı yalnızca harf", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recorder().clear();
        TFDYSec form;
        EXPECT_NE(create(form, QString::fromUtf8(c.name)), QDialog::Accepted);
        ASSERT_EQ(recorder().texts().size(), 1) << qPrintable(recorder().texts().join("\n"));
        EXPECT_TRUE(recorder().texts().first().startsWith(QString::fromUtf8(c.message)))
            << qPrintable(recorder().texts().first());
        // Taken names clear the field. Names with bad characters keep it. An empty name stays
        // empty, hence the expected emptiness is cleared or name empty.
        EXPECT_EQ(part<QLineEdit>(form, "EDBName")->text().isEmpty(), c.cleared || !*c.name);
        expectServerStationAsBefore(before);
    }
}

TEST_F(DYSecCreate, TheNewNameTakesOnlyLettersAndDigits)
{
    TFDYSec form;
    form.show();
    part<QTabWidget>(form, "PC")->setCurrentIndex(1);
    const struct
    {
        Qt::Key key;
        const char *text;
    } keys[] = { { Qt::Key_Y, "Y" }, { Qt::Key_Space, " " }, { Qt::Key_E, "e" },
        { Qt::Key_BracketLeft, "[" }, { Qt::Key_Apostrophe, "'" }, { Qt::Key_2, "2" },
        { Qt::Key_Underscore, "_" }, { Qt::Key_Ccedilla, "ç" } };
    // Keys arrive as events, so the field's own filter runs. Of Y, space, e, [, ', 2, _ and ç only
    // "Ye2" passes: ç is refused like the punctuation, and the cursor ends at 3.
    for (const auto &k : keys) {
        QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier, QString::fromUtf8(k.text));
        QApplication::sendEvent(part<QLineEdit>(form, "EDBName"), &press);
    }
    EXPECT_EQ(part<QLineEdit>(form, "EDBName")->text(), QStringLiteral("Ye2"));
    EXPECT_EQ(part<QLineEdit>(form, "EDBName")->cursorPosition(), 3);
}

TEST_F(DYSec, ThePasswordLabelUnscramblesOnlyForTheSystemPassword)
{
    // Only this system password unlocks the decoding.
    sdm().WriteConfig("Sistem", "Sistem Şifresi", "kök");
    const QString scrambled = TFSDM::EncodePassword("gizli");
    int asked = 0;
    // The input query is replaced so that it counts its calls and hands back the scrambled
    // "gizli"; the original is restored at the end.
    TFormML::InputQuery saved = TFormML::inputQuery();
    TFormML::inputQuery()
        = [&](QWidget *, const QString &title, const QString &prompt, QString &value) {
              ++asked;
              EXPECT_EQ(title, "Decode Edilecek");
              EXPECT_EQ(prompt, "Sifre");
              value = scrambled;
              return true;
          };
    // The counter is shared across iterations, so the wrong password must come first: it leaves
    // asked at 0, and the right one brings it to 1.
    for (const char *typed : { "yanlış", "kök" }) {
        SCOPED_TRACE(typed);
        recorder().clear();
        whenDialogShows("FSifreGir", [typed](QDialog *d) {
            d->findChild<QLineEdit *>("ESifre")->setText(QString::fromUtf8(typed));
            d->findChild<QPushButton *>("BtnPost")->click();
        });
        TFDYSec form;
        QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        // A mouse release on the label asks for the password through FSifreGir. Only after the
        // right one is the input query shown and the decoded "gizli" reported as a message.
        QApplication::sendEvent(part<QLabel>(form, "lblYeniDBAdi"), &click);
        const bool right = QString::fromUtf8(typed) == QStringLiteral("kök");
        EXPECT_EQ(asked, right ? 1 : 0);
        EXPECT_EQ(recorder().texts().contains("gizli"), right)
            << qPrintable(recorder().texts().join("\n"));
    }
    TFormML::inputQuery() = saved;
}

// The station's user DEMO (password "1234", group GENEL) switches to a copy of the database
// whose USER rows a case changes.
class DYSecUser : public DYSec
{
protected:
    void SetUp() override
    {
        DYSec::SetUp();
        // DEMO of group GENEL is logged in with password "1234" and level 7, the identity each
        // case expects to keep or lose.
        sdm().User = "DEMO";
        sdm().UserG = "GENEL";
        sdm().UserName = "Demo Kullanıcı";
        sdm().UserSifre = "1234";
        UserLevel = 7;
        ASSERT_TRUE(QFile::copy(path("DB/OTEL.sqlite"), path("DB/IKINCI.sqlite")));
    }
    void TearDown() override
    {
        UserLevel = 0;
        DYSec::TearDown();
    }
    void changeCopy(const QString &sql)
    {
        db::Connection copy;
        // The connection text points at IKINCI in the station's folder, so the edit reaches only
        // the copy and never the open database.
        copy.setConnectionString("Provider=SQLOLEDB;User ID=SA;Initial Catalog=IKINCI;"
                                 "Data Source=sqlite:"
            + path("DB"));
        copy.open();
        copy.execute(sql);
    }
    // Chooses IKINCI on the server page.
    int chooseCopy(TFDYSec &form)
    {
        form.FormShow();
        // Page 1 is used and the server folder is listed first, because the table of databases is
        // empty until RServerClick runs.
        part<QTabWidget>(form, "PC")->setCurrentIndex(1);
        ui::guarded([&] { form.RServerClick(); });
        const auto found = part<QTableWidget>(form, "dbg")->findItems("IKINCI", Qt::MatchExactly);
        if (found.isEmpty()) {
            ADD_FAILURE() << "IKINCI is not listed";
            return -1;
        }
        part<QTableWidget>(form, "dbg")->setCurrentItem(found.first());
        ui::guarded([&] { form.BtnPostClick(); });
        return form.result();
    }
};

TEST_F(DYSecUser, TheUserStaysOnlyWhenTheNewDatabaseConfirmsTheLogin)
{
    const struct
    {
        const char *change;
        bool kept;
    } cases[] = {
        { "UPDATE [USER] SET YETKISI=4 WHERE KODU='GENEL'", true },
        { "UPDATE [USER] SET SIFRESI='%1', SIFRESIFRELI=1 WHERE KODU='DEMO'", true },
        { "UPDATE [USER] SET SIFRESI='4321' WHERE KODU='DEMO'", false },
        { "UPDATE [USER] SET SIFRESI=NULL WHERE KODU='DEMO'", false },
        { "UPDATE [USER] SET SIFRESI='' WHERE KODU='DEMO'", false },
        { "UPDATE [USER] SET PASIF=1 WHERE KODU='DEMO'", false },
        { "UPDATE [USER] SET YGRUBU=1 WHERE KODU='DEMO'", false },
        { "DELETE FROM [USER] WHERE KODU='DEMO'", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        // Each case needs a fresh copy and a start on OTEL, since the case before switched
        // Database Name to IKINCI and may have edited the copy.
        stopStation();
        QFile::remove(path("DB/IKINCI.sqlite"));
        ASSERT_TRUE(QFile::copy(path("DB/OTEL.sqlite"), path("DB/IKINCI.sqlite")));
        ini::IniFile(path("Database.Ini"))
            .writeString("SQL Server Params", "Database Name", "OTEL");
        startStation();
        changeCopy(QString::fromUtf8(c.change).replace("%1", TFSDM::EncodePassword("1234")));
        // The identity is set again after the restart, as SetUp did.
        sdm().User = "DEMO";
        sdm().UserG = "GENEL";
        sdm().UserSifre = "1234";
        UserLevel = 7;

        WindowWatch login("FLOGIN2");
        TFDYSec form;
        ASSERT_EQ(chooseCopy(form), QDialog::Accepted) << qPrintable(recorder().texts().join("\n"));
        EXPECT_EQ(TFSDM::ConnectionDatabaseName(sdm().DB), QStringLiteral("IKINCI"));
        EXPECT_EQ(login.shown, c.kept ? 0 : 1);
        if (c.kept) {
            EXPECT_EQ(sdm().User, QStringLiteral("DEMO"));
            EXPECT_EQ(sdm().UserG, QStringLiteral("GENEL"));
            // The level follows the group row of the new database: YETKISI=4 gives 4, and
            // otherwise it stays 7.
            EXPECT_EQ(UserLevel, QString::fromUtf8(c.change).contains("YETKISI=4") ? 4 : 7);
        } else {
            // The login window cleared the identity; nothing came from the refused row.
            EXPECT_TRUE(sdm().User.isEmpty());
            EXPECT_EQ(UserLevel, 0);
            EXPECT_FALSE(LoginSucceeded);
        }
    }
}

TEST_F(DYSec, TheNameQuestionClosesOnlyWithAName)
{
    TFBilgiSor question;
    // With the field empty the button shows one message and leaves result 0. With a name it
    // accepts, and the message count stays at 1.
    question.cxButton2->click();
    EXPECT_EQ(recorder().texts(), QStringList { "Lütfen Veritabanı Adını Giriniz." });
    EXPECT_EQ(question.result(), 0);
    question.TEdit->setText("YENIOTEL");
    question.cxButton2->click();
    EXPECT_EQ(question.result(), int(QDialog::Accepted));
    EXPECT_EQ(recorder().texts().size(), 1);
}

} // namespace

// A user and group whose codes have Turkish letters stay logged in on the database chosen, as
// the new database confirms them.
TEST_F(DYSecUser, AUserWithTurkishLettersStaysOnTheChosenDatabase)
{
    // DEMO becomes ŞÜKRÜ, the GENEL row becomes ÖNBÜRO, and rows whose group was GENEL move to
    // ÖNBÜRO.
    const char *rename = "UPDATE [USER] SET KODU=CASE KODU WHEN 'DEMO' THEN 'ŞÜKRÜ' ELSE 'ÖNBÜRO' "
                         "END, GRUBU=CASE WHEN GRUBU='GENEL' THEN 'ÖNBÜRO' ELSE GRUBU END "
                         "WHERE KODU IN ('DEMO','GENEL')";
    changeCopy(QString::fromUtf8(rename));
    // The same change is made to the open database, so both databases agree and only the switch
    // itself is under test.
    sdm().DB->execute(QString::fromUtf8(rename));
    sdm().User = QString::fromUtf8("ŞÜKRÜ");
    sdm().UserG = QString::fromUtf8("ÖNBÜRO");
    WindowWatch login("FLOGIN2");
    TFDYSec form;
    ASSERT_EQ(chooseCopy(form), QDialog::Accepted) << qPrintable(recorder().texts().join("\n"));
    EXPECT_EQ(TFSDM::ConnectionDatabaseName(sdm().DB), QStringLiteral("IKINCI"));
    EXPECT_EQ(login.shown, 0) << qPrintable(recorder().texts().join("\n"));
    EXPECT_EQ(sdm().User, QString::fromUtf8("ŞÜKRÜ"));
    EXPECT_EQ(sdm().UserG, QString::fromUtf8("ÖNBÜRO"));
    EXPECT_EQ(UserLevel, 7);
}
