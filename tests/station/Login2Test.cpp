/*
 * Tests the company login window. The company list comes from the setup database's SIRKETLER
 * table, which is rebuilt when it is missing. The connection is switched to the chosen company
 * before the user is checked, the station password is added to a company's connection text, and
 * the company editor is guarded by the system password. The Login2 fixture opens the setup
 * database in SetUp and resets the global login state in TearDown, so no case leaks a logged-in
 * user into the next. addCompany inserts rows with bound values, and sqliteText builds the text
 * for a database in the sqlite:DB folder.
 */
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Application.h"
#include "station/Login2.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/HotelFixture.h"
#include "tests/support/WindowWatch.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class Login2 : public HotelFixture
{
protected:
    void SetUp() override
    {
        HotelFixture::SetUp();
        // addCompany and the window both read the setup database, so it is opened before any test
        // body runs.
        sdm().DBSetup->open();
    }
    void TearDown() override
    {
        // These are globals, so each test starts logged out whatever the one before it did.
        LoginSucceeded = false;
        LastLoginUser.clear();
        UserLevel = 0;
        HotelFixture::TearDown();
    }
    void addCompany(const QString &name, const QString &text)
    {
        sdm().DBSetup->execute(
            "INSERT INTO SIRKETLER (SIRKETADI,SIRKETCS) VALUES (?,?)", { name, text });
    }
    static QString sqliteText(const QString &database)
    {
        return "Provider=SQLOLEDB;User ID=SA;Persist Security Info=False;Initial Catalog="
            + database + ";Data Source=sqlite:DB";
    }
    static QStringList companies(TFLogin2 &form)
    {
        QStringList names;
        for (int i = 0; i < form.DBLSIRKET->count(); ++i)
            names << form.DBLSIRKET->itemText(i);
        return names;
    }
    // Chooses `company` and logs in as DEMO.
    void login(TFLogin2 &form, const QString &company, const QString &password = "1234")
    {
        form.FormShow();
        // findText gives -1 for an unknown company, which leaves no company chosen.
        form.DBLSIRKET->setCurrentIndex(form.DBLSIRKET->findText(company));
        form.EUserKodu->setText("DEMO");
        form.ESifre->setText(password);
        ui::guarded([&] { form.BtnOkClick(); });
    }
};

TEST_F(Login2, TheCompanyListComesFromTheSetupDatabase)
{
    addCompany("İkinci Otel", sqliteText("IKINCI"));
    TFLogin2 form;
    form.FormShow();
    // "Demo Otel" is the row already in the fixture's setup database; the new row follows it.
    EXPECT_EQ(companies(form), (QStringList { "Demo Otel", "İkinci Otel" }));
    EXPECT_EQ(form.DBLSIRKET->currentIndex(), -1) << "no company is chosen for the user";
    for (QWidget *w :
        { (QWidget *)form.lblSIRKET, (QWidget *)form.DBLSIRKET, (QWidget *)form.SBTanimla })
        EXPECT_FALSE(w->isHidden()) << qPrintable(w->objectName());

    // Switched off on this computer, the window is the plain login.
    sdm().WriteComputerConfig("LOGIN", "LOGINDE SIRKET SECIMI AKTIF", "0");
    // FormShow is called again on the same form, which reads the setting afresh and hides the
    // company controls.
    form.FormShow();
    for (QWidget *w :
        { (QWidget *)form.lblSIRKET, (QWidget *)form.DBLSIRKET, (QWidget *)form.SBTanimla })
        EXPECT_TRUE(w->isHidden()) << qPrintable(w->objectName());
}

TEST_F(Login2, AMissingCompanyTableIsMadeWithThisCompanyAndNoPassword)
{
    EXPECT_EQ(TFLogin2::CreateCompanyTableSql(db::dialectFor(db::Engine::SqlServer)),
        QStringList { " CREATE TABLE [dbo].[SIRKETLER] ( \t[SIRKETID] [int] IDENTITY(1,1) NOT "
                      "NULL,\t[SIRKETADI] [nvarchar](50) NULL,        \t[SIRKETCS] "
                      "[nvarchar](500) NULL,         ) ON [PRIMARY] " });
    // The single quote in O'TEL is doubled in the generated insert.
    EXPECT_EQ(TFLogin2::CompanyInsertSql("O'TEL", "Data Source=x"),
        "INSERT INTO SIRKETLER (SIRKETADI,SIRKETCS) VALUES ('O''TEL','Data Source=x')");

    stopStation();
    // The station password goes in first, so the station's connection text carries "gizli". After
    // the table is dropped, the window must rebuild it with one row for the open database, OTEL,
    // keep the password out of it, and show no message.
    ini::IniFile(path("Database.Ini"))
        .writeString("SQL Server Params", "Pswd Encrypted", TFSDM::EncodePassword("gizli"));
    startStation();
    ASSERT_TRUE(sdm().DB->connectionString().contains("gizli"));
    sdm().DBSetup->open();
    sdm().DBSetup->execute("DROP TABLE SIRKETLER");

    TFLogin2 form;
    form.FormShow();
    EXPECT_EQ(companies(form), QStringList { "OTEL" });
    const QString stored = form.DBLSIRKET->itemData(0, TFLogin2::CompanyTextRole).toString();
    EXPECT_TRUE(stored.contains("Initial Catalog=OTEL")) << qPrintable(stored);
    EXPECT_FALSE(stored.contains("gizli")) << qPrintable(stored);
    EXPECT_TRUE(recorder().texts().isEmpty()) << qPrintable(recorder().texts().join("\n"));
}

TEST_F(Login2, AChosenCompanySwitchesDbBeforeTheLogin)
{
    ASSERT_TRUE(QFile::copy(path("DB/OTEL.sqlite"), path("DB/IKINCI.sqlite")));
    addCompany("İkinci Otel", sqliteText("IKINCI"));
    addCompany("Kayıp Otel", sqliteText("YOK"));
    addCompany("Bağlantısız", QString());
    const struct
    {
        const char *company;
        const char *database;
        bool loggedIn;
    } cases[] = {
        { "İkinci Otel", "IKINCI", true },
        { "Kayıp Otel", "OTEL", false }, // does not open: nothing changes
        { "Bağlantısız", "OTEL", true }, // no text: the connection already set
    };
    // IKINCI opens and the login succeeds. YOK has no file, so the open fails with one message,
    // the connection stays on OTEL and nobody logs in. An empty text keeps the current connection
    // and the login succeeds.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.company);
        // Reopening with no override undoes the switch made by the case before.
        sdm().DB->close();
        sdm().ConnStringOverride.clear();
        sdm().DB->open();
        recorder().clear();
        LoginSucceeded = false;
        TFLogin2 form;
        login(form, QString::fromUtf8(c.company));
        EXPECT_EQ(LoginSucceeded, c.loggedIn) << qPrintable(recorder().texts().join("\n"));
        EXPECT_TRUE(sdm().DB->isOpen());
        EXPECT_EQ(TFSDM::ConnectionDatabaseName(sdm().DB), QString::fromLatin1(c.database));
        if (!c.loggedIn) {
            EXPECT_EQ(recorder().texts().size(), 1);
        }
    }
}

TEST_F(Login2, TheStationPasswordGoesOnlyWithTheStationLogin)
{
    stopStation();
    ini::IniFile(path("Database.Ini"))
        .writeString("SQL Server Params", "Pswd Encrypted", TFSDM::EncodePassword("gizli"));
    startStation();
    // ";Password=gizli" is added only for User ID SA in either case. A trailing ";" is not
    // doubled, so "sa;" becomes "sa;Password=gizli". Other users, and a text that already has its
    // own password, are left alone.
    const QString base = "Provider=SQLOLEDB;User ID=%1;Persist Security Info=False;Initial "
                         "Catalog=OTEL;Data Source=SRV";
    const struct
    {
        QString stored, expected;
    } cases[] = {
        { base.arg("SA"), base.arg("SA") + ";Password=gizli" },
        { base.arg("sa") + ";", base.arg("sa") + ";Password=gizli" },
        { base.arg("BASKA"), base.arg("BASKA") },
        { base.arg("SA") + ";Password=kendi", base.arg("SA") + ";Password=kendi" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(TFLogin2::CompanyConnectionText(c.stored), c.expected) << qPrintable(c.stored);
}

TEST_F(Login2, DefiningCompaniesGivesSupervisorRightsOnlyWhileTheListIsOpen)
{
    sdm().WriteConfig("Sistem", "Sistem Şifresi", "kök");
    // With the wrong password the list never opens. With the right one it opens as user "S" at
    // level 7. Either way user, level and UserID are empty or 0 afterwards.
    for (const char *typed : { "yanlış", "kök" }) {
        SCOPED_TRACE(typed);
        const bool right = QString::fromUtf8(typed) == "kök";
        TFLogin2 form;
        form.FormShow();
        QString userWhileOpen;
        int levelWhileOpen = -1;
        WindowWatch list("FSIRKETLER", [&](QDialog *) {
            userWhileOpen = sdm().User;
            levelWhileOpen = UserLevel;
        });
        whenDialogShows("FSifreGir", [typed](QDialog *d) {
            // One line to type into, no empty frame above it.
            EXPECT_FALSE(d->findChild<QWidget *>("Panel2")->isVisible());
            EXPECT_TRUE(d->findChild<QLineEdit *>("ESifre")->isVisible());
            d->findChild<QLineEdit *>("ESifre")->setText(QString::fromUtf8(typed));
            d->findChild<QPushButton *>("BtnPost")->click();
        });
        ui::guarded([&] { form.SBTanimlaClick(); });
        EXPECT_EQ(list.shown, right ? 1 : 0) << qPrintable(recorder().texts().join("\n"));
        if (right) {
            EXPECT_EQ(userWhileOpen, "S");
            EXPECT_EQ(levelWhileOpen, 7);
        }
        EXPECT_TRUE(sdm().User.isEmpty());
        EXPECT_EQ(UserLevel, 0);
        EXPECT_EQ(sdm().UserID, 0);
    }
}

} // namespace
