/*
 * Drives the station's start-up on a hotel fixture and checks the result: the full run of numbered
 * steps, the globals they fill, the settings they register in CONFIG and the tables they make.
 * Single steps are rerun through RunStartupSteps(first, last) after a setting is changed with
 * setConfig. Other tests cover how a failing step stops the run, the once-per-version stamps kept
 * under the Guncelleme section, skins, Qt's own dialog texts and the work datasets.
 */
#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/QtLanguage.h"
#include "support/HotelFixture.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStyle>

#include <gtest/gtest.h>

namespace {

struct StartupTest : HotelFixture
{
    // Reads a setting straight from CONFIG by section and key with bound parameters, so the stored
    // value is seen rather than a cached one.
    QString config(const QString &section, const QString &key)
    {
        return sdm()
            .DB
            ->scalar(
                "SELECT VALUESTR FROM CONFIG WHERE SECTIONSTR=? AND KEYNAME=?", { section, key })
            .toString();
    }
    bool configExists(const QString &section, const QString &key)
    {
        return sdm()
                   .DB
                   ->scalar("SELECT COUNT(*) FROM CONFIG WHERE SECTIONSTR=? AND KEYNAME=?",
                       { section, key })
                   .toInt()
            > 0;
    }
    // Writes, then clears the config cache, so a step run afterwards reads the value from the
    // table.
    void setConfig(const QString &section, const QString &key, const QString &value)
    {
        sdm().WriteConfig(section, key, value);
        sdm().ClearConfigCache();
    }
    // Used as it stands, Turkish letters and code list included; it must match the key the printer
    // step registers character for character.
    const QString outputKindKey
        = QStringLiteral("Listeden Çıktı Türü (0:EkranI 1:EkranII 2:Excel 3:Dosya 5:XML 9:Yazici)");
};

} // namespace

TEST_F(StartupTest, RunsEveryStepAndFillsTheGlobals)
{
    // Cleared so the check below shows that start-up itself set the language, not the global's
    // start value.
    UserLanguage.clear();
    sdm().DataModuleCreate();
    // 41 is the step count of a full run with none failing; the failure test below stops at 12.
    EXPECT_EQ(sdm().StartupStepsRun, 41);
    // A clean start records no message at all; the join puts every recorded text into the failure
    // output.
    EXPECT_TRUE(recorder().messages.isEmpty()) << recorder().texts().join('\n').toStdString();

    EXPECT_EQ(UserLanguage, "tr");
    EXPECT_FALSE(TranslationOn);
    EXPECT_EQ(RightsFormWord, " FORM ");
    // Only the range 0 to 14 is fixed, not which value is picked.
    EXPECT_GE(BarColourIndex, 0);
    EXPECT_LE(BarColourIndex, 14);
    EXPECT_EQ(StdListRecordLimit, 1000);
    EXPECT_TRUE(MdiModeOn);
    EXPECT_TRUE(CacheSettingsOn);
    EXPECT_EQ(MainCurrencyCode, "TL");
    EXPECT_EQ(sdm().LongSqlMinSeconds, 3);
    EXPECT_FALSE(WindowsUserName.isEmpty());
    EXPECT_FALSE(LocalHostName.isEmpty());
    // The menu file's base name is checked in SettingsAreReadAsTheyStand.
    EXPECT_TRUE(UserMenuFile.startsWith(TFSDM::ProgramFolderPath() + "MNU/"));
    EXPECT_TRUE(UserMenuFile.endsWith(".MNU"));
    EXPECT_TRUE(QFileInfo(path("RPR")).isDir());
    EXPECT_TRUE(QFileInfo(path("TSR")).isDir());

    // Settings are registered with their defaults.
    EXPECT_EQ(config("TL", "TL Std Kusurat"), "2");
    EXPECT_EQ(config("Rapor Tasarim", "Ekran Ciktisina Mudahale Edilemesin"), "1");
    // The output kind key lives under a section built by ComputerSection rather than under a fixed
    // name.
    EXPECT_TRUE(configExists(TFSDM::ComputerSection("Printer"), outputKindKey));
    EXPECT_TRUE(configExists("Otel", "Hotel Database Name"));

    EXPECT_TRUE(sdm().DB->tableExists("ERISIM"));
    EXPECT_TRUE(sdm().DB->tableExists("OTEL"));
    EXPECT_EQ(sdm().DB->scalar("SELECT COUNT(*) FROM LOGLISTESI").toInt(),
        sdm().DB->scalar("SELECT COUNT(*) FROM LOG").toInt());
    EXPECT_EQ(sdm().DB->scalar("SELECT ADI FROM DOVIZ WHERE KODU='TL'").toString(), "TURK LIRASI");
    EXPECT_EQ(sdm().DBSetup->scalar("SELECT COUNT(*) FROM LANGCODE").toInt() > 0, true);
}

TEST_F(StartupTest, DatabaseFolderOnANetworkFileSystemIsToldOnceAndStartUpGoesOn)
{
    QStringList asked;
    // NetworkFileSystemOf is a replaceable function; it is saved here and put back after each run.
    const auto saved = TFSDM::NetworkFileSystemOf;
    const auto fileSystem = [&](const QString &answer) {
        // The replacement records each folder it is asked about and answers with the given
        // file-system name. An empty answer stands for a local folder, as the second half shows.
        TFSDM::NetworkFileSystemOf = [&asked, answer](const QString &folder) {
            asked << folder;
            return answer;
        };
    };
    fileSystem(QStringLiteral("NFS"));
    sdm().DataModuleCreate();
    TFSDM::NetworkFileSystemOf = saved;
    // Only the absolute path of the DB folder is asked about, once per start-up.
    EXPECT_EQ(asked, QStringList { QFileInfo(path("DB")).absoluteFilePath() });
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_EQ(recorder().messages.at(0).kind, ui::MsgKind::Warning);
    const QString text = recorder().messages.at(0).text;
    EXPECT_EQ(
        text, TFSDM::NetworkDatabaseFolderText(QFileInfo(path("DB")).absoluteFilePath(), "NFS"));
    EXPECT_TRUE(text.contains("(NFS)") && text.contains("SQL Server")) << text.toStdString();
    EXPECT_EQ(sdm().StartupStepsRun, 41); // every step after it ran

    // A local folder says nothing.
    recorder().clear();
    asked.clear();
    fileSystem(QString());
    sdm().DataModuleCreate();
    TFSDM::NetworkFileSystemOf = saved;
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(recorder().texts().isEmpty()) << recorder().texts().join('\n').toStdString();
}

TEST_F(StartupTest, SettingsAreReadAsTheyStand)
{
    const struct
    {
        const char *value;
        int outputKind;
    } cases[] = { { "2", 2 }, { "abc", 0 }, { "", 0 }, { " 9 ", 9 } };
    for (const auto &c : cases) {
        setConfig(TFSDM::ComputerSection("Printer"), outputKindKey, c.value);
        // Only step 9 is rerun for each value.
        sdm().RunStartupSteps(9, 9);
        EXPECT_EQ(OutputKind, c.outputKind) << c.value;
    }
    // An empty MDI setting counts as on, like 1; an explicit 0 turns it off.
    for (const char *value : { "", "1" }) {
        setConfig("Sistem", "MDI Sistem Std Olarak Aktif", value);
        sdm().RunStartupSteps(29, 29);
        EXPECT_TRUE(MdiModeOn) << "stored as '" << value << "'";
    }
    setConfig("Sistem", "MDI Sistem Std Olarak Aktif", "0");
    sdm().RunStartupSteps(29, 29);
    EXPECT_FALSE(MdiModeOn);

    // With this switch on, steps 10 to 12 name the menu file after WindowsUserName.
    setConfig("Menu", "Kullanıcı Tanımlı Raporlar Network User Name Gore", "1");
    WindowsUserName = "resepsiyon";
    sdm().RunStartupSteps(10, 12);
    EXPECT_EQ(UserMenuFile, TFSDM::ProgramFolderPath() + "MNU/resepsiyon.MNU");

    // The lira code is a setting: a quote in it cannot change the statement.
    setConfig("TL", "TL Kodu", "T'L");
    sdm().RunStartupSteps(14, 14);
    // After step 14, a DOVIZ row whose code is T'L, apostrophe included, carries the lira's name;
    // the doubled quote is SQL's escape for it.
    EXPECT_EQ(
        sdm().DB->scalar("SELECT ADI FROM DOVIZ WHERE KODU='T''L'").toString(), "TURK LIRASI");
}

TEST_F(StartupTest, WithoutASetupDatabaseTheLaterStepsStillRun)
{
    // The station is stopped before the file is removed and started again, so the setup database
    // is absent when start-up runs.
    stopStation();
    QFile::remove(path("DB/DARVOSETUP.sqlite"));
    startStation();
    // The solar-calendar setting is read after the setup database step, so its being on shows that
    // the later steps still ran.
    setConfig("Sistem", "Semsi Takvim Aktif", "1");
    sdm().DataModuleCreate();
    EXPECT_EQ(sdm().StartupStepsRun, 41);
    EXPECT_TRUE(SolarCalendarOn);
    // Reset by hand, since the global outlives the test.
    SolarCalendarOn = false;
    EXPECT_FALSE(QFileInfo::exists(path("DB/DARVOSETUP.sqlite"))) << "nothing was created";
}

TEST_F(StartupTest, AFailingStepSkipsOnlyTheStepsAfterIt)
{
    // Step 13 cannot seed a business date without PTARIH: the error is shown, the rest skipped.
    sdm().DB->execute("DROP TABLE PTARIH");
    // Set off first, so its staying off shows that the solar-calendar step was skipped.
    SolarCalendarOn = false;
    setConfig("Sistem", "Semsi Takvim Aktif", "1");
    sdm().DataModuleCreate(); // does not throw: start-up goes on with the main window
    // Steps 1 to 12 ran; step 13 failed and none after it ran.
    EXPECT_EQ(sdm().StartupStepsRun, 12);
    EXPECT_FALSE(SolarCalendarOn);
    ASSERT_FALSE(recorder().messages.isEmpty());
    EXPECT_EQ(recorder().messages.last().kind, ui::MsgKind::Error);
    // The missing table is named in words; the engine's text is a detail for whoever looks into
    // it.
    EXPECT_TRUE(recorder().messages.last().details.contains("no such table: PTARIH"))
        << recorder().messages.last().details.toStdString();
    const QString told = recorder().messages.last().text;
    EXPECT_TRUE(told.endsWith(u"Veritabanında PTARIH tablosu bulunamadı.")) << told.toStdString();
    EXPECT_EQ(recorder().messages.size(), 1); // told once, not once per reading

    // A guarded step's own error does not stop the sequence.
    sdm().DB->execute("DROP TABLE DOVIZ");
    // Steps 14 to 16 run with DOVIZ gone. The count reaching 16 shows each guarded step's error
    // was caught inside the step.
    sdm().RunStartupSteps(14, 16);
    EXPECT_EQ(sdm().StartupStepsRun, 16);
}

TEST_F(StartupTest, AccessTablesAreCheckedOncePerVersion)
{
    // The first start makes the tables and stamps the database with the station's version; a
    // later start of the same version takes the stamp for the check.
    const QString stamp = TFSDM::VersionedObjectKey("ERISIM OTEL", TFSDM::GetExeVersion());
    sdm().RunStartupSteps(30, 30);
    EXPECT_TRUE(sdm().DB->tableExists("ERISIM"));
    EXPECT_TRUE(sdm().DB->tableExists("OTEL"));
    EXPECT_EQ(config("Guncelleme", stamp), "1");

    // With the stamp at 1, step 30 skips its check, so the dropped table stays dropped. The cache
    // is cleared first so the stamp is read from the table.
    sdm().DB->execute("DROP TABLE OTEL");
    sdm().ClearConfigCache();
    sdm().RunStartupSteps(30, 30);
    EXPECT_FALSE(sdm().DB->tableExists("OTEL")) << "checked again despite the stamp";

    // Without the stamp (a new version) the tables are checked and made again.
    setConfig("Guncelleme", stamp, "0");
    sdm().RunStartupSteps(30, 30);
    EXPECT_TRUE(sdm().DB->tableExists("OTEL"));
    EXPECT_EQ(config("Guncelleme", stamp), "1");
    EXPECT_TRUE(recorder().messages.isEmpty()) << recorder().texts().join('\n').toStdString();
}

TEST_F(StartupTest, LanguageTablesAreCheckedOncePerVersion)
{
    const QString stamp = TFSDM::VersionedObjectKey("DARVOSETUP DIL", TFSDM::GetExeVersion());
    const auto languages
        = [this] { return sdm().DBSetup->scalar("SELECT COUNT(*) FROM LANGCODE").toInt(); };
    // The setup database is made sure to exist and opened before its languages are deleted.
    sdm().EnsureSetupDatabase();
    if (!sdm().DBSetup->isOpen())
        sdm().DBSetup->open();
    sdm().DBSetup->execute("DELETE FROM LANGCODE");
    // Step 32 finds LANGCODE empty, seeds it and writes the stamp as 1.
    sdm().RunStartupSteps(32, 32);
    EXPECT_GT(languages(), 0);
    EXPECT_EQ(config("Guncelleme", stamp), "1");

    sdm().DBSetup->execute("DELETE FROM LANGCODE");
    sdm().ClearConfigCache();
    sdm().RunStartupSteps(32, 32);
    EXPECT_EQ(languages(), 0) << "checked again despite the stamp";

    // A new version checks and seeds again.
    setConfig("Guncelleme", stamp, "0");
    sdm().RunStartupSteps(32, 32);
    EXPECT_GT(languages(), 0);
    EXPECT_EQ(config("Guncelleme", stamp), "1");
    EXPECT_TRUE(recorder().messages.isEmpty()) << recorder().texts().join('\n').toStdString();
}

TEST_F(StartupTest, SkinsFollowTheThemeOrTheDay)
{
    const struct
    {
        QDate day;
        const char *skin;
    } days[] = { { QDate(1899, 12, 30), "Caramel" }, { QDate(1899, 12, 31), "Lilian" },
        { QDate(1900, 1, 1), "Office2010Blue" }, { QDate(1900, 1, 2), "MoneyTwins" },
        { QDate(1900, 1, 3), "Xmas2008Blue" }, { QDate(2024, 5, 17), "Xmas2008Blue" } };
    for (const auto &d : days)
        EXPECT_EQ(TFSDM::SkinOfDay(d.day).toStdString(), d.skin) << d.day.toString().toStdString();

    // With no theme set, the skin follows the business date and the Qt style is Fusion.
    sdm().GorunumuAyarla();
    EXPECT_EQ(sdm().SkinName, TFSDM::SkinOfDay(businessDate()));
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");

    // A theme setting overrides the day; the key is stored with its leading space.
    setConfig("Gorunum", " Tema", "MoneyTwins");
    sdm().GorunumuAyarla();
    EXPECT_EQ(sdm().SkinName, "MoneyTwins");
    // The theme value Native sets NativeStyle.
    setConfig("Gorunum", " Tema", "Native");
    sdm().GorunumuAyarla();
    EXPECT_TRUE(sdm().NativeStyle);

    // SkinsForm tells which form classes take the skin; the preview and entry/exit forms are left
    // out.
    EXPECT_FALSE(TFSDM::SkinsForm("TfrxPreviewForm"));
    EXPECT_FALSE(TFSDM::SkinsForm("TFGirisCikis"));
    EXPECT_TRUE(TFSDM::SkinsForm("TFMain"));
}

// The grid pack's Turkish file gives Qt's own texts in Turkish until a login names its user's
// language; an English user then reads Qt's dialogs in English.
TEST_F(StartupTest, QtsOwnTextsFollowTheLoggedInUsersLanguageOverTheTurkishFormsFile)
{
    // Builds a fresh box each time, so the text reflects whichever Qt translation is installed at
    // that moment.
    auto cancelText = [] {
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text();
    };
    // With an empty language, Qt's texts are read as the English baseline compared later.
    ui::setQtLanguage(QString());
    const QString english = cancelText();
    QDir().mkpath(path("DB"));
    // An empty Turkce.ini in the DB folder is enough for PrepareInterfaceLocalizer to give Qt's
    // texts in Turkish.
    QFile file(path("DB/Turkce.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const bool translationOn = TranslationOn;
    // TranslationOn is switched off for the call and put back afterwards, so the global is left as
    // it was found.
    TranslationOn = false;
    sdm().PrepareInterfaceLocalizer();
    TranslationOn = translationOn;
    EXPECT_EQ(cancelText(), QStringLiteral("İptal"));
    // What the entry/exit window does once an English user has logged in.
    ui::setQtLanguage(QStringLiteral("EN"));
    EXPECT_EQ(cancelText(), english);
    // Reset so later tests start without a Qt language.
    ui::setQtLanguage(QString());
}

TEST(StartupLanguage, TurkishSystemLanguageNames)
{
    // Turkish is recognised by its English or Turkish name, in any case; an empty name is not
    // Turkish.
    for (const char *name : { "Turkish (Turkey)", "Türkçe (Türkiye)", "TURKISH" })
        EXPECT_TRUE(TFSDM::IsTurkishLanguageName(QString::fromUtf8(name))) << name;
    for (const char *name : { "English (United States)", "Deutsch", "" })
        EXPECT_FALSE(TFSDM::IsTurkishLanguageName(QString::fromUtf8(name))) << name;
}

TEST_F(StartupTest, WorkDatasetsReadTheirTables)
{
    // The datasets are created and the setup database made before the work datasets are read.
    sdm().CreateModuleDataSets();
    sdm().CreateSetupDatabase();
    // The column list joins code and description with ||, with ISNULL turning a null part into
    // empty text.
    EXPECT_TRUE(sdm().tFaaliyetPlan->eColumns().contains("ISNULL(KODU,'')||' '||ISNULL(ACIKLAMA,'') AS KODAD"))
        << sdm().tFaaliyetPlan->eColumns().toStdString();

    sdm().tLU_User->open();
    ASSERT_TRUE(sdm().tLU_User->locate("KODU", "DEMO"));
    EXPECT_FALSE(sdm().tLU_User->fieldByName("ADI")->asString().isEmpty());

    // Places: each level lists the children of the row above it.
    auto *setup = sdm().DBSetup;
    setup->execute("INSERT INTO LOCATIONS (NAME,REFID,REFTYPE) VALUES ('Türkiye',-1,1)");
    const int country = setup->scalar("SELECT ID FROM LOCATIONS WHERE NAME='Türkiye'").toInt();
    setup->execute("INSERT INTO LOCATIONS (NAME,REFID,REFTYPE) VALUES ('Muğla',?,2)", { country });
    setup->execute("INSERT INTO LOCATIONS (NAME,REFID,REFTYPE) VALUES ('Bodrum',-2,2)");
    sdm().TULKE->open();
    sdm().TSEHIRLER->open();
    EXPECT_EQ(sdm().TULKE->recordCount(), 1);
    ASSERT_EQ(sdm().TSEHIRLER->recordCount(), 1);
    EXPECT_EQ(sdm().TSEHIRLER->fieldByName("NAME")->asString(), "Muğla");

    sdm().TTransLog->open();
    EXPECT_TRUE(sdm().TTransLog->isEmpty());
    EXPECT_NE(sdm().TTransLog->findField("SQL"), nullptr);
}
