/*
 * Tests the settings layer of the SDM object: values kept in the CONFIG table, the optional
 * settings cache switched by CacheSettingsOn, sections tied to the computer, and values kept in
 * INI and .Tnm files. The fixture's helpers query and change CONFIG through the same connection
 * SDM uses, bypassing SDM. Each test can then compare what the API returns with what the table
 * holds, and tell a cached answer from a fresh one. Messages meant for the user are captured by
 * recorder(), so a test can check that none were shown or what one said.
 */
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/HostInfo.h"
#include "tests/support/HotelFixture.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class SdmSettings : public HotelFixture
{
protected:
    // Counts the CONFIG rows for one section and key, with both bound as parameters; tests use it
    // to prove that a read or write leaves exactly one row rather than a duplicate.
    int rows(const QString &section, const QString &key)
    {
        return sdm()
            .DB
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM CONFIG WHERE SECTIONSTR=? AND "
                                    "KEYNAME=?"),
                { section, key })
            .toInt();
    }
    QString stored(const QString &section, const QString &key)
    {
        return sdm()
            .DB
            ->scalar(QStringLiteral("SELECT VALUESTR FROM CONFIG WHERE SECTIONSTR=? AND "
                                    "KEYNAME=?"),
                { section, key })
            .toString();
    }
    // Changes the stored value without going through SDM, so the next SDM read returns the old
    // value only if it came from the cache.
    void changeBehindItsBack(const QString &section, const QString &key, const QString &value)
    {
        sdm().DB->execute(QStringLiteral("UPDATE CONFIG SET VALUESTR=? WHERE SECTIONSTR=? AND "
                                         "KEYNAME=?"),
            { value, section, key });
    }
    void TearDown() override
    {
        // CacheSettingsOn is not a fixture member, so it is reset here before the base teardown;
        // otherwise a test that enabled caching would leave it on for the next test.
        CacheSettingsOn = false;
        HotelFixture::TearDown();
    }
};

} // namespace

// With caching on, the first read of a missing key returns the default and inserts it, and the
// second read adds no second row.
TEST_F(SdmSettings, MissingKeyIsInsertedOnceAndThenServedFromTheCache)
{
    CacheSettingsOn = true;
    EXPECT_EQ(sdm().ReadConfig("Sistem", "Deneme Anahtarı", "7"), QStringLiteral("7"));
    EXPECT_EQ(sdm().ReadConfig("Sistem", "Deneme Anahtarı", "7"), QStringLiteral("7"));
    EXPECT_EQ(rows("Sistem", "Deneme Anahtarı"), 1);

    changeBehindItsBack("Sistem", "Deneme Anahtarı", "8");
    // The table now holds 8, but the cached 7 is still returned; only after ClearConfigCache,
    // which returns true because an entry existed, does the read see 8.
    EXPECT_EQ(sdm().ReadConfig("Sistem", "Deneme Anahtarı", "7"), QStringLiteral("7"));
    EXPECT_TRUE(sdm().ClearConfigCache());
    EXPECT_EQ(sdm().ReadConfig("Sistem", "Deneme Anahtarı", "7"), QStringLiteral("8"));
}

TEST_F(SdmSettings, WithoutCachingEveryReadAsksTheDatabase)
{
    EXPECT_FALSE(sdm().ClearConfigCache()); // nothing was cached yet
    sdm().ReadConfig("Sistem", "K", "1");
    changeBehindItsBack("Sistem", "K", "2");
    // Caching is off here, so the value changed in the table is seen at once without any cache
    // clearing.
    EXPECT_EQ(sdm().ReadConfig("Sistem", "K", "1"), QStringLiteral("2"));
}

TEST_F(SdmSettings, StoredValuesComeBackAsTheyAre)
{
    // An empty stored value is returned as empty rather than replaced by the default, so an empty
    // row and a missing row are told apart.
    sdm().WriteConfig("Sistem", "Boş", "");
    EXPECT_EQ(sdm().ReadConfig("Sistem", "Boş", "varsayılan"), QString());
    // The apostrophes check that values pass through SQL unharmed rather than breaking the
    // statement's quoting.
    sdm().WriteConfig("Sistem", "Tırnak", "O'Brien'ın");
    EXPECT_EQ(sdm().ReadConfig("Sistem", "Tırnak", ""), QStringLiteral("O'Brien'ın"));
    // Keys compare without regard to letter case, with the Turkish pairs I/ı and İ/i.
    EXPECT_EQ(sdm().ReadConfig("sistem", "TIRNAK", ""), QStringLiteral("O'Brien'ın"));
}

// Two programs write the same section and key and each reads back only its own value; a read with
// no program sees neither and gets the default "yok".
TEST_F(SdmSettings, CacheKeepsProgramsApart)
{
    CacheSettingsOn = true;
    sdm().WriteConfigFor("Rapor", "Başlık", "Otel", "ONBURO");
    sdm().WriteConfigFor("Rapor", "Başlık", "Muhasebe", "MUHASEBE");
    EXPECT_EQ(sdm().ReadConfigFor("Rapor", "Başlık", "", "ONBURO"), QStringLiteral("Otel"));
    EXPECT_EQ(sdm().ReadConfigFor("Rapor", "Başlık", "", "MUHASEBE"), QStringLiteral("Muhasebe"));
    EXPECT_EQ(sdm().ReadConfig("Rapor", "Başlık", "yok"), QStringLiteral("yok"));
}

TEST_F(SdmSettings, WriteReplacesTheRowAndTheCachedValue)
{
    // The first read caches 1, so the final read returning 3 shows that a write also replaces the
    // cached value, not just the row.
    CacheSettingsOn = true;
    sdm().ReadConfig("Sistem", "Sayı", "1");
    sdm().WriteConfig("Sistem", "Sayı", "2");
    sdm().WriteConfig("Sistem", "Sayı", "3");
    EXPECT_EQ(rows("Sistem", "Sayı"), 1);
    EXPECT_EQ(stored("Sistem", "Sayı"), QStringLiteral("3"));
    EXPECT_EQ(sdm().ReadConfig("Sistem", "Sayı", "1"), QStringLiteral("3"));
    EXPECT_TRUE(recorder().messages.isEmpty());
}

TEST_F(SdmSettings, FailedInsertKeepsTheOldValue)
{
    // The trigger refuses only inserts whose value is 'yeni', so the old row 'eski' must be
    // written before it is created.
    sdm().WriteConfig("Sistem", "Korunan", "eski");
    sdm().DB->execute(QStringLiteral(
        "CREATE TRIGGER CONFIG_REFUSE BEFORE INSERT ON CONFIG WHEN NEW.VALUESTR='yeni' "
        "BEGIN SELECT RAISE(ABORT, 'yazma reddedildi'); END"));
    sdm().WriteConfig("Sistem", "Korunan", "yeni");
    // Exactly one Information message is expected; the engine's text may appear only in its
    // details.
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_EQ(recorder().messages.at(0).kind, ui::MsgKind::Information);
    // The engine's refusal is a detail of the message.
    EXPECT_FALSE(recorder().messages.at(0).text.contains(QStringLiteral("yazma reddedildi")));
    EXPECT_TRUE(recorder().messages.at(0).details.contains(QStringLiteral("yazma reddedildi")));
    // One row still holding 'eski', with no transaction left open, shows that whatever the failed
    // write did before the refused insert was undone.
    EXPECT_EQ(rows("Sistem", "Korunan"), 1);
    EXPECT_EQ(stored("Sistem", "Korunan"), QStringLiteral("eski"));
    EXPECT_FALSE(sdm().DB->inTransaction());
}

TEST_F(SdmSettings, UnreadableConfigGivesTheDefault)
{
    // With the table gone the read fails inside SDM, and the caller gets the default instead of an
    // error.
    sdm().DB->execute(QStringLiteral("DROP TABLE CONFIG"));
    EXPECT_EQ(sdm().ReadConfig("Sistem", "K", "varsayılan"), QStringLiteral("varsayılan"));
}

TEST_F(SdmSettings, ComputerSettingsLiveUnderTheComputersSection)
{
    CacheSettingsOn = true;
    // The section is the computer's name joined to the given name by a hyphen; on a computer named
    // PC1 it would be "PC1-Printer".
    const QString section = sys::computerName() + QStringLiteral("-Printer");
    EXPECT_EQ(TFSDM::ComputerSection("Printer"), section);
    // Reading a missing computer key inserts its default under that section, just as ReadConfig
    // does.
    EXPECT_EQ(sdm().ReadComputerConfig("Printer", "Çıktı", "0"), QStringLiteral("0"));
    EXPECT_EQ(rows(section, "Çıktı"), 1);
    sdm().WriteComputerConfig("Printer", "Çıktı", "2");
    EXPECT_EQ(stored(section, "Çıktı"), QStringLiteral("2"));
    // After a computer write the next read asks the database again.
    changeBehindItsBack(section, "Çıktı", "9");
    EXPECT_EQ(sdm().ReadComputerConfig("Printer", "Çıktı", "0"), QStringLiteral("9"));
}

TEST_F(SdmSettings, IniValuesAreWrittenBackAndCachedPerFile)
{
    CacheSettingsOn = true;
    // The first argument names the file without its extension; the missing key's default is
    // written back into Ayarlar.Ini, as the next check reads it from the file.
    EXPECT_EQ(sdm().ReadIniValue("Ayarlar", "Genel", "Yazıcı", "LPT1"), QStringLiteral("LPT1"));
    EXPECT_EQ(
        ini::IniFile(path("Ayarlar.Ini")).readString("Genel", "Yazıcı"), QStringLiteral("LPT1"));
    ini::IniFile(path("Diger.Ini")).writeString("Genel", "Yazıcı", "LPT2");
    // A value written to a different file is read from that file, so the cache is not shared
    // across files.
    EXPECT_EQ(sdm().ReadIniValue("Diger", "Genel", "Yazıcı", ""), QStringLiteral("LPT2"));

    // A cached value is not read again, except from files whose names begin with "DATA".
    ini::IniFile(path("Ayarlar.Ini")).writeString("Genel", "Yazıcı", "LPT3");
    EXPECT_EQ(sdm().ReadIniValue("Ayarlar", "Genel", "Yazıcı", ""), QStringLiteral("LPT1"));
    sdm().ReadDatabaseIni("Otel", "Deneme", "a");
    ini::IniFile(path("Database.Ini")).writeString("Otel", "Deneme", "b");
    // Database.Ini begins with "DATA", so its value is read from the file again and the direct
    // change to b is seen.
    EXPECT_EQ(sdm().ReadDatabaseIni("Otel", "Deneme", "a"), QStringLiteral("b"));

    // An INI key and a CONFIG key of the same names do not meet in the cache.
    sdm().WriteConfig("Genel", "Yazıcı", "CONFIG");
    // The INI read above cached Genel/Yazıcı, yet the CONFIG read returns the CONFIG value.
    EXPECT_EQ(sdm().ReadConfig("Genel", "Yazıcı", ""), QStringLiteral("CONFIG"));
}

TEST_F(SdmSettings, EmptyIniAndTnmValues)
{
    ini::IniFile(path("Ayarlar.Ini")).writeString("Genel", "Boş", "");
    // In an .Ini file an empty value is returned as empty, unlike the .Tnm case below.
    EXPECT_EQ(sdm().ReadIniValue("Ayarlar", "Genel", "Boş", "x"), QString());
    EXPECT_EQ(sdm().ReadIniValue("Ayarlar", "", "", "y"), QStringLiteral("y"));
    // Empty section and key names are stored as XXX/XXX, where the default y ends up in the file.
    EXPECT_EQ(ini::IniFile(path("Ayarlar.Ini")).readString("XXX", "XXX"), QStringLiteral("y"));

    // In a .Tnm file an empty value counts as missing and gets the default.
    folder().writeFile("Tnm/FSTDADO.Tnm", "[Kolonlar]\r\nKODU=\r\n");
    EXPECT_EQ(
        sdm().ReadTnmValue("FSTDADO", "Kolonlar", "KODU", "Kodu,80"), QStringLiteral("Kodu,80"));
    // The default that replaced the empty value is also written back into the .Tnm file.
    EXPECT_EQ(ini::IniFile(path("Tnm/FSTDADO.Tnm")).readString("Kolonlar", "KODU"),
        QStringLiteral("Kodu,80"));
    // A .Tnm file that does not exist yet is created when a default is stored in it.
    EXPECT_EQ(sdm().ReadTnmValue("YENI", "Kolonlar", "ADI", "Adı,120"), QStringLiteral("Adı,120"));
    EXPECT_TRUE(QFile::exists(path("Tnm/YENI.Tnm")));
}

// Settings files marked read-only (an administrator froze them) are read as they are: the
// defaults of missing keys are used without being stored, and a change the user asks for is
// refused naming the file, which stays as it was.
TEST_F(SdmSettings, ReadOnlySettingsFilesGiveTheirValuesAndDefaultsAndRefuseChanges)
{
    // No write bit for owner, group or others; the ASSERTs stop the test if the platform will not
    // apply these permissions.
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QByteArray tnm = "[Kolonlar]\r\nKODU=Kodu,80\r\n";
    const QString tnmPath = folder().writeFile("Tnm/FKILIT.Tnm", tnm);
    ASSERT_TRUE(QFile::setPermissions(tnmPath, readOnly));
    EXPECT_EQ(sdm().ReadTnmValue("FKILIT", "Kolonlar", "KODU", "x"), QStringLiteral("Kodu,80"));
    EXPECT_EQ(sdm().ReadTnmValue("FKILIT", "Kolonlar", "ADI", "Adı,120"), QStringLiteral("Adı,120"));
    // The file's bytes are unchanged, so the default for the missing ADI key was returned without
    // being stored.
    EXPECT_EQ(folder().readFile("Tnm/FKILIT.Tnm"), tnm);

    const QByteArray ini = "[Genel]\r\nRenk=Mavi\r\n";
    const QString iniPath = folder().writeFile("Ayarlar.Ini", ini);
    ASSERT_TRUE(QFile::setPermissions(iniPath, readOnly));
    EXPECT_EQ(sdm().ReadIniValue("Ayarlar", "Genel", "Yazı", "Arial"), QStringLiteral("Arial"));
    try {
        // The write must throw ini::Error; reaching FAIL means the frozen file accepted a change.
        sdm().WriteIniValue("Ayarlar", "Genel", "Renk", "Kırmızı");
        FAIL() << "a read-only settings file was written";
    } catch (const ini::Error &e) {
        EXPECT_EQ(QFileInfo(e.fileName()).fileName(), QStringLiteral("Ayarlar.Ini"));
        // The message is expected to include the Turkish phrase for read-only, and the error's
        // file name must point to Ayarlar.Ini.
        EXPECT_TRUE(e.message().contains(QStringLiteral("salt okunur"))) << e.what();
    }
    // After the refusal the file is byte-for-byte unchanged and still gives its old value.
    EXPECT_EQ(folder().readFile("Ayarlar.Ini"), ini);
    EXPECT_EQ(sdm().ReadIniValue("Ayarlar", "Genel", "Renk", ""), QStringLiteral("Mavi"));
}

TEST_F(SdmSettings, AValueNeverEntersTheTextOfAStatement)
{
    // Statement texts reach the transaction and long-statement logs as they are run.
    QStringList texts;
    // Every statement text the connection starts is collected here, so each one can be searched
    // for the value.
    QObject::connect(
        sdm().DB, &db::Connection::statementStarting, [&](const QString &sql) { texts << sql; });
    const struct
    {
        const char *section, *key, *value;
        bool write;
    } cases[] = {
        { "Mail", "Mail Server Password", "gizli'Şifre", true },
        { "Sistem", "Silme Şifresi", "varsayılanGizli", false }, // a missing key's default
        { "", "", "", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        texts.clear();
        const QString section = QString::fromUtf8(c.section);
        const QString key = QString::fromUtf8(c.key);
        const QString value = QString::fromUtf8(c.value);
        if (c.write)
            sdm().WriteConfig(section, key, value);
        EXPECT_EQ(sdm().ReadConfig(section, key, value), value);
        EXPECT_EQ(rows(section, key), 1);
        EXPECT_EQ(stored(section, key), value);
        ASSERT_FALSE(texts.isEmpty());
        // The search is skipped for an empty value because every text contains the empty string.
        if (!value.isEmpty()) {
            for (const QString &sql : std::as_const(texts))
                EXPECT_FALSE(sql.contains(value)) << qPrintable(sql);
        }
        // No message of any kind may be shown for these reads and writes.
        EXPECT_TRUE(recorder().texts().isEmpty()) << qPrintable(recorder().texts().join("\n"));
    }
}

TEST_F(SdmSettings, DatabaseIniStaysPrivate)
{
    // Database.Ini holds connection settings such as the login name, so after a write no group or
    // other read or write bit may be set.
    sdm().WriteDatabaseIni("SQL Server Params", "Login Name", "sa");
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther;
    EXPECT_FALSE(QFileInfo(path("Database.Ini")).permissions() & others);
}
