/*
 * Tests how the station's data module reads Database.Ini and turns its [SQL Server Params] into
 * connection texts, how it scrambles and moves stored passwords, and how start-up behaves when the
 * file is absent or selects single-file mode. Most fixture tests rewrite Database.Ini through
 * writeIni, then call the module directly or stop and start the station, and check the returned
 * text, the keys left in the file, or the messages the recorder caught. Further cases cover which
 * catalog each extra connection opens, parsing of installed instance lists, the error log, the
 * error handling settings and day-month-year date parsing.
 */
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/Error.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/FormatSettings.h"
#include "platform/sys/HostInfo.h"
#include "platform/ui/SilentAbort.h"
#include "tests/support/HotelFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Section name shared by writeIni and the checks, so both always address the same keys.
const QString kParams = QStringLiteral("SQL Server Params");

// Replaces Database.Ini by the given keys of [SQL Server Params] (and [Database] when given).
void writeIni(const QString &path, const QList<QPair<QString, QString>> &params,
    const QString &sqlServer2000 = QStringLiteral("1"))
{
    // Removing the file first means it holds only the keys given here, so in a loop no key from an
    // earlier case carries over into the next one.
    QFile::remove(path);
    ini::IniFile file(path);
    // The [Database] flag is written on every call; it defaults to "1", and of the calls here only
    // the single-file test passes "0".
    file.writeString(QStringLiteral("Database"), QStringLiteral("SQL Server 2000"), sqlServer2000);
    for (const auto &p : params)
        file.writeString(kParams, p.first, p.second);
}

class SdmConnections : public HotelFixture
{
protected:
    // Database.Ini is looked up in the fixture's folder through its path() helper.
    QString iniPath() const { return path(QStringLiteral("Database.Ini")); }
    QString iniValue(const QString &section, const QString &key)
    {
        return ini::IniFile(iniPath()).readString(section, key, QStringLiteral("<none>"));
    }
};

} // namespace

// Each case writes a fresh file and compares the exact text BuildConnectionString returns; an
// empty expected text means the settings were not enough to build one.
TEST_F(SdmConnections, BuildConnectionStringGivesTheServerTextsExactly)
{
    // Scrambled form of "4711", stored under "Pswd Encrypted" so the built text must show it
    // decoded as Password=4711.
    const QString scrambled = TFSDM::EncodePassword(QStringLiteral("4711"));
    // The rows show that an absent Login Name gives User ID=SA while an empty one gives no text at
    // all, that a password switches Persist Security Info to True, that for PC7\DARVOSQL the plain
    // numeric key wins over the scrambled one and with neither key the password comes from the
    // installation, and that a password holding ';' is wrapped in double quotes.
    struct Case
    {
        const char *name;
        QList<QPair<QString, QString>> params;
        // When not empty, used as Initial Catalog in place of the file's Database Name, as the
        // "named database" case shows.
        QString argument;
        QString expected;
    } cases[] = {
        { "password",
            { { "Server Name", "SRV\\INST" }, { "Login Name", "sa" },
                { "Pswd Encrypted", scrambled }, { "Database Name", "OTEL" } },
            {},
            "Provider=SQLOLEDB;User ID=sa;Password=4711;Persist Security Info=True;Initial "
            "Catalog=OTEL;Data Source=SRV\\INST" },
        { "no password", { { "Server Name", "SRV" }, { "Database Name", "OTEL" } }, {},
            "Provider=SQLOLEDB;User ID=SA;Persist Security Info=False;Initial Catalog=OTEL;Data "
            "Source=SRV" },
        { "named database", { { "Server Name", "SRV" }, { "Database Name", "OTEL" } }, "DARVOSETUP",
            "Provider=SQLOLEDB;User ID=SA;Persist Security Info=False;Initial Catalog=DARVOSETUP;"
            "Data Source=SRV" },
        { "default instance takes the numeric key unchanged",
            { { "Server Name", "PC7\\DARVOSQL" }, { "Pswd Encrypted", scrambled },
                { "Numeric Pswd Encrypted", "12345" }, { "Database Name", "OTEL" } },
            {},
            "Provider=SQLOLEDB;User ID=SA;Password=12345;Persist Security Info=True;Initial "
            "Catalog=OTEL;Data Source=PC7\\DARVOSQL" },
        { "default instance password is the installation setting",
            { { "Server Name", "PC7\\DARVOSQL" }, { "Database Name", "OTEL" } }, {},
            "Provider=SQLOLEDB;User ID=SA;Password=64829137;Persist Security Info=True;Initial "
            "Catalog=OTEL;Data Source=PC7\\DARVOSQL" },
        { "a semicolon in the password cannot add attributes",
            { { "Server Name", "SRV" }, { "Numeric Pswd Encrypted", "1;Trusted_Connection=yes" },
                { "Database Name", "OTEL" } },
            {},
            "Provider=SQLOLEDB;User ID=SA;Password=\"1;Trusted_Connection=yes\";Persist Security "
            "Info=True;Initial Catalog=OTEL;Data Source=SRV" },
        { "no database", { { "Server Name", "SRV" } }, {}, "" },
        { "no server", { { "Database Name", "OTEL" } }, {}, "" },
        { "no login",
            { { "Server Name", "SRV" }, { "Login Name", "" }, { "Database Name", "OTEL" } }, {},
            "" },
    };
    for (const Case &c : cases) {
        // Names the failing case, since all cases share one EXPECT_EQ.
        SCOPED_TRACE(c.name);
        // Rewrites the file from scratch for this case only.
        writeIni(iniPath(), c.params);
        EXPECT_EQ(sdm().BuildConnectionString(c.argument), c.expected);
    }
}

TEST_F(SdmConnections, PasswordScramblingRoundTrips)
{
    // A fixed expected text pins the scheme itself, not just that decoding undoes encoding.
    EXPECT_EQ(TFSDM::EncodePassword(QStringLiteral("12")), QStringLiteral("033032"));
    for (const QString &text : { QString(), QStringLiteral("0"), QStringLiteral("1234"),
             QStringLiteral("9876543210"), QStringLiteral("Şifre;'x") }) {
        const QString scrambled = TFSDM::EncodePassword(text);
        // Every character becomes exactly three digits, so an empty text scrambles to an empty
        // text; the set includes ';', a quote and non-ASCII letters.
        EXPECT_EQ(scrambled.size(), text.size() * 3) << qPrintable(text);
        EXPECT_EQ(TFSDM::DecodePassword(scrambled), text);
    }
    // Characters just above the offset still make whole groups of three digits.
    const QString low = QString(QChar(TFSDM::PasswordScrambleOffset + 1));
    EXPECT_EQ(TFSDM::DecodePassword(TFSDM::EncodePassword(low)), low);
    // A trailing digit that does not complete a group of three is dropped rather than rejected:
    // "0330329" still gives "12".
    EXPECT_EQ(TFSDM::DecodePassword(QStringLiteral("0330329")), QStringLiteral("12"));
    // A non-digit inside a group throws std::invalid_argument instead of giving a partial text.
    EXPECT_THROW(TFSDM::DecodePassword(QStringLiteral("03a032")), std::invalid_argument);
    // A tab cannot be scrambled, and encoding throws rather than writing something that would not
    // decode.
    EXPECT_THROW(TFSDM::EncodePassword(QStringLiteral("\t")), std::invalid_argument);
}

// Loading with only the plain key moves the password to the scrambled key, deletes the plain key
// and narrows the file's permissions.
TEST_F(SdmConnections, PlainPasswordMovesToTheScrambledKeyAndLeavesTheFile)
{
    writeIni(iniPath(),
        { { "Server Name", "SRV" }, { "Numeric Pswd Encrypted", "4711" },
            { "Database Name", "OTEL" } });
    // The password in memory is the plain text even though the file now holds only the scrambled
    // form.
    sdm().LoadConnectionParams();
    EXPECT_EQ(sdm().ConnPassword, QStringLiteral("4711"));
    EXPECT_EQ(iniValue(kParams, "Pswd Encrypted"), TFSDM::EncodePassword("4711"));
    EXPECT_EQ(iniValue(kParams, "Numeric Pswd Encrypted"), QStringLiteral("<none>"));
    // Group and other read/write bits; after the rewrite none may remain, so only the owner's bits
    // grant access.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther;
    EXPECT_FALSE(QFileInfo(iniPath()).permissions() & others);

    // The next start reads the scrambled key and does not bring the plain one back.
    sdm().LoadConnectionParams();
    EXPECT_EQ(sdm().ConnPassword, QStringLiteral("4711"));
    EXPECT_EQ(iniValue(kParams, "Numeric Pswd Encrypted"), QStringLiteral("<none>"));
}

// A Database.Ini marked read-only keeps its plain password key: the connection still gets the
// password, and the file is left as it was.
TEST_F(SdmConnections, ReadOnlyDatabaseIniKeepsItsPlainPasswordAndStillConnects)
{
    writeIni(iniPath(),
        { { "Server Name", "SRV" }, { "Numeric Pswd Encrypted", "4711" },
            { "Database Name", "OTEL" } });
    // Raw bytes are kept so the check after loading compares the whole file, not just the password
    // keys.
    QFile file(iniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Owner-read only leaves the file unwritable, so loading must use the plain key without
    // rewriting anything.
    ASSERT_TRUE(QFile::setPermissions(iniPath(), QFileDevice::ReadOwner));
    sdm().LoadConnectionParams();
    EXPECT_EQ(sdm().ConnPassword, QStringLiteral("4711"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// For a default-instance server the plain key stays and no scrambled key is written, matching
// BuildConnectionString's preference for the numeric key on such servers.
TEST_F(SdmConnections, DefaultInstanceKeepsItsPlainKey)
{
    writeIni(iniPath(),
        { { "Server Name", "PC7\\DARVOSQL" }, { "Numeric Pswd Encrypted", "4711" },
            { "Database Name", "OTEL" } });
    sdm().LoadConnectionParams();
    EXPECT_EQ(sdm().ConnPassword, QStringLiteral("4711"));
    EXPECT_EQ(iniValue(kParams, "Numeric Pswd Encrypted"), QStringLiteral("4711"));
    EXPECT_EQ(iniValue(kParams, "Pswd Encrypted"), QStringLiteral("<none>"));
}

// Without Database.Ini start-up writes a template file, shows an error naming it, and carries on
// with DB closed.
TEST_F(SdmConnections, MissingDatabaseIniIsCreatedAndStartUpGoesOn)
{
    // Stopping and starting reruns the start-up path so the removed file is noticed.
    stopStation();
    QFile::remove(iniPath());
    startStation();
    EXPECT_FALSE(sdm().DB->isOpen());
    ASSERT_FALSE(recorder().messages.isEmpty());
    EXPECT_EQ(recorder().messages.at(0).kind, ui::MsgKind::Error);
    EXPECT_TRUE(recorder().messages.at(0).text.contains(QStringLiteral("Database.Ini")));
    EXPECT_EQ(iniValue(kParams, "Server Name"), QString());
    EXPECT_EQ(iniValue(kParams, "Login Name"), QStringLiteral("SA"));
    EXPECT_EQ(iniValue("Database", "SQL Server 2000"), QStringLiteral("1"));
    EXPECT_EQ(iniValue(kParams, "Database Name"), QString());
    EXPECT_EQ(iniValue("Otel", "Program Tarihi Gece Raporu Alınca Değişsin"), QStringLiteral("1"));
}

// With the file absent and ShowDatabaseSelection set, start-up calls it once and opens DB with the
// text it sets, showing no message.
TEST_F(SdmConnections, DatabaseSelectionGivesTheConnectionItsText)
{
    stopStation();
    QFile::remove(iniPath());
    int asked = 0;
    // The callback fills the connection text; "sqlite:DB" as Data Source makes the server-style
    // text reach the fixture's SQLite database.
    TFSDM::ShowDatabaseSelection = [&](db::Connection &c) {
        ++asked;
        c.setConnectionString(
            QStringLiteral("Provider=SQLOLEDB;User ID=SA;Persist Security Info=False;Initial "
                           "Catalog=OTEL;Data Source=sqlite:DB"));
    };
    startStation();
    // ShowDatabaseSelection is a static member, so it is reset straight away to keep later tests
    // from calling this lambda after its captures are gone.
    TFSDM::ShowDatabaseSelection = nullptr;
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(sdm().DB->isOpen());
    EXPECT_TRUE(recorder().messages.isEmpty()) << qPrintable(recorder().texts().join("\n"));
}

// With the SQL Server flag at "0" start-up uses single-file mode: SqlServerMode turns false, a
// default file name is written to [XXX], and DB opens that file under the program folder.
TEST_F(SdmConnections, SingleFileModeOpensTheFileNamedInDatabaseIni)
{
    stopStation();
    // The fixture's SQLite file is copied to the default single-file name so that opening it
    // succeeds.
    ASSERT_TRUE(QFile::copy(path("DB/OTEL.sqlite"), path("DB/VORLANE.MDB")));
    writeIni(iniPath(), {}, QStringLiteral("0"));
    startStation();
    EXPECT_FALSE(SqlServerMode);
    // Stored with a backslash, while the connection text below joins it to ProgramFolderPath with
    // a forward slash.
    EXPECT_EQ(iniValue("XXX", "Veri Tabanı Dosyası"), QStringLiteral("DB\\VORLANE.MDB"));
    EXPECT_EQ(sdm().DB->connectionString(),
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + TFSDM::ProgramFolderPath()
            + QStringLiteral("DB/VORLANE.MDB;Persist Security Info=False"));
    ASSERT_TRUE(sdm().DB->isOpen());
    EXPECT_EQ(sdm().SqlLookupText(QStringLiteral("SELECT ODANO FROM RES WHERE KNO=1001")),
        QStringLiteral("101"));
    // For a single-file connection the database name is the file name without its folder.
    EXPECT_EQ(TFSDM::ConnectionDatabaseName(sdm().DB), QStringLiteral("VORLANE.MDB"));
}

// DB names OTEL; DBExcel takes DB's text without disturbing it; DBSetup opens DARVOSETUP; a null
// connection or one without a text gives an empty name.
TEST_F(SdmConnections, EachConnectionPreparesItself)
{
    ASSERT_TRUE(sdm().DB->isOpen());
    EXPECT_EQ(TFSDM::ConnectionDatabaseName(sdm().DB), QStringLiteral("OTEL"));

    // Opening the Excel connection leaves the company connection and its datasets alone.
    sdm().DBExcel->open();
    EXPECT_TRUE(sdm().DB->isOpen());
    EXPECT_EQ(sdm().DBExcel->connectionString(), sdm().DB->connectionString());

    sdm().DBSetup->open();
    EXPECT_EQ(TFSDM::ConnectionDatabaseName(sdm().DBSetup), QStringLiteral("DARVOSETUP"));
    // Ten LANGCODE rows show the query really ran on the DARVOSETUP catalog and not on OTEL.
    EXPECT_EQ(sdm().DBSetup->scalar(QStringLiteral("SELECT COUNT(*) FROM LANGCODE")).toInt(), 10);

    EXPECT_EQ(TFSDM::ConnectionDatabaseName(nullptr), QString());
    db::Connection plain;
    EXPECT_EQ(TFSDM::ConnectionDatabaseName(&plain), QString());
}

TEST_F(SdmConnections, AutoLogUsesTheCompanyServer)
{
    try {
        sdm().DBAutoLog->open();
    } catch (const std::exception &) {
        // The demo has no AUTOLOG database; the text is what matters here.
    }
    // Only Initial Catalog differs from DB's text; the text is set before the open is tried, so it
    // can be checked even when the open failed.
    EXPECT_EQ(sdm().DBAutoLog->connectionString(),
        QStringLiteral("Provider=SQLOLEDB;User ID=SA;Persist Security Info=False;Initial "
                       "Catalog=AUTOLOG;Data Source=sqlite:DB"));
}

// DBEnt opens only for a branch id that is a whole number; empty, non-numeric and negative ids
// each give one message and a SilentAbort.
TEST_F(SdmConnections, IntegrationDatabaseNeedsAWholeBranchNumber)
{
    for (const QString &branch : { QString(), QStringLiteral("1 OR 1=1"), QStringLiteral("-1") }) {
        recorder().clear();
        LoginBranchId = branch;
        EXPECT_THROW(sdm().DBEnt->open(), ui::SilentAbort) << qPrintable(branch);
        EXPECT_EQ(recorder().texts(),
            QStringList { QStringLiteral("Kullanıcı Şubesi Belirlenmemiş ! Ent DB Açılamaz.") });
    }

    // Branch 1's HOTELCONNSTR is pointed at DB's own text, so DBEnt opens the same database.
    sdm().DB->execute(QStringLiteral("UPDATE SUBELER SET HOTELCONNSTR=? WHERE SUBEID=1"),
        { sdm().DB->connectionString() });
    LoginBranchId = QStringLiteral("1");
    recorder().clear();
    sdm().DBEnt->open(); // the column additions fail on this database and are ignored
    EXPECT_TRUE(sdm().DBEnt->isOpen());
    EXPECT_EQ(sdm().DBEnt->connectionString(), sdm().DB->connectionString());
    EXPECT_TRUE(recorder().messages.isEmpty()) << qPrintable(recorder().texts().join("\n"));
    // LoginBranchId is global state; clearing it keeps later tests from running as branch 1.
    LoginBranchId.clear();
}

TEST_F(SdmConnections, InstalledInstancesComeFromTheInstallationSetting)
{
    // Names are separated by NUL characters and an empty entry ends the list, so "B" after the
    // double NUL is ignored.
    EXPECT_EQ(TFSDM::ParseInstanceList(QStringLiteral("MSSQLSERVER%1DARVOSQL%1%1").arg(QChar(0))),
        (QStringList { "MSSQLSERVER", "DARVOSQL" }));
    EXPECT_EQ(
        TFSDM::ParseInstanceList(QStringLiteral("A%1%1B%1").arg(QChar(0))), QStringList { "A" });
    EXPECT_TRUE(TFSDM::ParseInstanceList(QString()).isEmpty());

    // DefaultServerName reads the file on each call, so keys written here take effect at once.
    ini::IniFile file(iniPath());
    EXPECT_EQ(sdm().DefaultServerName(), QString());
    file.writeString(kParams, "Installed Instances", "DARVOSQL2");
    // A list without DARVOSQL gives no default server either.
    EXPECT_EQ(sdm().DefaultServerName(), QString());
    file.writeString(kParams, "Installed Instances", "MSSQLSERVER, DARVOSQL");
    // Once the setting names DARVOSQL the default is the computer name followed by \DARVOSQL.
    EXPECT_EQ(sdm().DefaultServerName(), sys::computerName() + QStringLiteral("\\DARVOSQL"));
}

// Two errors of the same second by the same user get separate keys, the second one suffixed "
// (2)", and a newline in the message becomes a space.
TEST_F(SdmConnections, ErrorLogKeepsTwoErrorsOfOneSecond)
{
    // Turkish format settings name the log section as day.month.year.
    sys::FormatSettings::setTurkish();
    sdm().User = QStringLiteral("DEMO");
    sdm().WriteErrorLog(QStringLiteral("ilk hata"));
    sdm().WriteErrorLog(QStringLiteral("ikinci\nhata"));
    ini::IniFile log(path("Errors/ErrorLog.Txt"));
    EXPECT_EQ(log.readSectionValues(QStringLiteral("17.05.2024")),
        (QStringList { "10:30:00 : DEMO=ilk hata", "10:30:00 : DEMO (2)=ikinci hata" }));
}

// By default HandleError shows the message and aborts without logging; with showing off it logs
// and returns; with recording also off nothing is written.
TEST_F(SdmConnections, HandleErrorShowsOrRecordsAsTheSettingsSay)
{
    sys::FormatSettings::setTurkish();
    EXPECT_THROW(sdm().HandleError(QStringLiteral("görünen hata")), ui::SilentAbort);
    EXPECT_EQ(recorder().texts(), QStringList { QStringLiteral("görünen hata") });
    EXPECT_FALSE(QFile::exists(path("Errors/ErrorLog.Txt")));

    sdm().WriteConfig(QStringLiteral("Error Handling"), QStringLiteral("Error Mesajlarini Goster"),
        QStringLiteral("0"));
    recorder().clear();
    sdm().HandleError(QStringLiteral("kayıtlı hata"));
    EXPECT_TRUE(recorder().messages.isEmpty());
    // With User empty, the key ends right after the time and " : ".
    EXPECT_EQ(ini::IniFile(path("Errors/ErrorLog.Txt"))
                  .readString(QStringLiteral("17.05.2024"), QStringLiteral("10:30:00 : ")),
        QStringLiteral("kayıtlı hata"));

    sdm().WriteConfig(QStringLiteral("Error Handling"), QStringLiteral("Error Mesajlarini Kaydet"),
        QStringLiteral("0"));
    QFile::remove(path("Errors/ErrorLog.Txt"));
    sdm().HandleError(QStringLiteral("yok sayılan hata"));
    EXPECT_FALSE(QFile::exists(path("Errors/ErrorLog.Txt")));
}

// Both '.' and '/' separate the parts; impossible days, 29 February in a non-leap year, text, an
// empty string and unpadded day or month are rejected.
TEST(SdmStrToDateDMY, ReadsDayMonthYear)
{
    EXPECT_EQ(TFSDM::StrToDateDMY(QStringLiteral("17.05.2024")), QDate(2024, 5, 17));
    EXPECT_EQ(TFSDM::StrToDateDMY(QStringLiteral("29/02/2024")), QDate(2024, 2, 29));
    for (const char *bad : { "32.01.2024", "29.02.2023", "abc", "", "1.5.2024" })
        EXPECT_THROW(TFSDM::StrToDateDMY(QString::fromLatin1(bad)), std::invalid_argument) << bad;
}
