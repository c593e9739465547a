/*
 * Keeps program settings in the CONFIG table, keyed by program, section and key, behind the
 * in-memory m_settingsCache. It also handles INI files in the program folder and .Tnm files under
 * its Tnm subfolder. When a read finds no stored value, the default is written back, so any
 * setting that has been asked for once shows up in its store. Per-computer settings are ordinary
 * CONFIG rows whose section starts with the computer name. Cache lookups happen only while
 * CacheSettingsOn is set, and every write removes or replaces the matching cache entry.
 */
#include "core/SDM.h"

#include "core/SettingsCache.h"
#include "data/VorlaneDB.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/HostInfo.h"
#include "platform/sys/PrivateFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Sentinel that tells a missing key from a stored empty value; a stored value equal to it is read
// as missing.
const QString kMissing = QStringLiteral("xyz123");

QString orXXX(const QString &name)
{
    // An empty section or key becomes "XXX" on both read and write, so the two still find each
    // other.
    return name.isEmpty() ? QStringLiteral("XXX") : name;
}

QString programOrRunning(const QString &program)
{
    // An empty program name stands for the running program.
    return program.isEmpty() ? RunningProgramName : program;
}

QString configEntry(const QString &section, const QString &key, const QString &program)
{
    return TSettingsCache::configEntry(programOrRunning(program), section, key);
}

// A bound text: a null QString would be bound as NULL, where the literal was ''.
QVariant boundText(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

// Database.Ini and its kind hold the connection password, SMS.Ini and FTP.Ini the gateway's
// and the site's: owner-only.
bool holdsSecrets(const QString &fileName)
{
    const QString upper = fileName.toUpper();
    // Prefix match without case: "Database", "DataX", "SMS" and "FTP" all match.
    return upper.startsWith(QLatin1String("DATA")) || upper.startsWith(QLatin1String("SMS"))
        || upper.startsWith(QLatin1String("FTP"));
}

void prepareFile(ini::IniFile &file, const QString &fileName)
{
    if (holdsSecrets(fileName))
        file.setFilePermissions(sys::privateFilePermissions());
}

} // namespace

// ---- CONFIG ----

QString TFSDM::ReadConfigFor(
    const QString &section, const QString &key, const QString &def, const QString &program)
{
    const QString prog = programOrRunning(program);
    QString result;
    // A cached value is returned without querying; lookups honour CacheSettingsOn.
    if (LookupConfigCache(section, key, result, prog))
        return result;

    result = def;
    try {
        // The shared query is closed and rebound to DB before each use.
        qConfig->close();
        qConfig->setConnection(DB);
        if (!DB->isOpen())
            DB->open();
        // Bound values: a setting may be a password, and statement texts reach the logs.
        qConfig->setSql(QStringLiteral("SELECT SECTIONSTR,KEYNAME,VALUESTR FROM CONFIG WHERE "
                                       "PROGNAME=:PROGNAME AND SECTIONSTR=:SECTIONSTR AND "
                                       "KEYNAME=:KEYNAME"));
        qConfig->parameters().setValue(QStringLiteral("PROGNAME"), boundText(prog));
        qConfig->parameters().setValue(QStringLiteral("SECTIONSTR"), boundText(section));
        qConfig->parameters().setValue(QStringLiteral("KEYNAME"), boundText(key));
        qConfig->open();
        // A missing row is inserted with the default. If the insert fails, only a status text
        // appears; the default is still returned and cached.
        if (qConfig->isEmpty()) {
            try {
                DB->execute(QStringLiteral("INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,"
                                           "VALUESTR) VALUES (?,?,?,?)"),
                    { boundText(prog), boundText(section), boundText(key), boundText(def) });
            } catch (const std::exception &e) {
                SetStatusText(QStringLiteral("Config tablosuna yazilamadi: ") + FailureInWords(e));
            }
        } else {
            result = qConfig->fieldByName(QStringLiteral("VALUESTR"))->asString();
        }
    } catch (const std::exception &) {
        // An unreadable CONFIG gives the default and leaves the cache alone.
        qConfig->close();
        return def;
    }
    // Reached on both the found and the missing path, so the cache holds the value read or the
    // default.
    CacheConfigValue(section, key, result, prog);
    qConfig->close();
    return result;
}

QString TFSDM::ReadConfig(const QString &section, const QString &key, const QString &def)
{
    return ReadConfigFor(section, key, def, RunningProgramName);
}

void TFSDM::WriteConfigFor(
    const QString &section, const QString &key, const QString &value, const QString &program)
{
    const QString prog = programOrRunning(program);
    try {
        // Delete and insert commit together, so a failed insert keeps the old value.
        DB->beginTrans();
        try {
            // Bound values: the value may be a password, and the transaction log keeps the
            // statement text.
            DB->execute(QStringLiteral("DELETE FROM [CONFIG] WHERE PROGNAME=? AND SECTIONSTR=? "
                                       "AND KEYNAME=?"),
                { boundText(prog), boundText(section), boundText(key) });
            RemoveConfigCacheEntry(section, key, prog);
            DB->execute(
                QStringLiteral("INSERT INTO [CONFIG] (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) "
                               "VALUES (?,?,?,?)"),
                { boundText(prog), boundText(section), boundText(key), boundText(value) });
            DB->commitTrans();
        } catch (...) {
            if (DB->inTransaction())
                DB->rollbackTrans();
            throw;
        }
        // Cached only after the commit succeeds; any failure is shown as a message and not
        // rethrown.
        CacheConfigValue(section, key, value, prog);
    } catch (const std::exception &e) {
        ShowMsg(FailureInWords(e), e);
    }
}

void TFSDM::WriteConfig(const QString &section, const QString &key, const QString &value)
{
    WriteConfigFor(section, key, value, RunningProgramName);
}

QString TFSDM::ComputerSection(const QString &section)
{
    // For example, a section "Database Islemleri" on computer PC1 becomes "PC1-Database
    // Islemleri".
    return sys::computerName() + QLatin1Char('-') + section;
}

QString TFSDM::ReadComputerConfig(const QString &section, const QString &key, const QString &def)
{
    return ReadConfig(ComputerSection(section), key, def);
}

void TFSDM::WriteComputerConfig(const QString &section, const QString &key, const QString &value)
{
    const QString computerSection = ComputerSection(section);
    WriteConfig(computerSection, key, value);
    // Drops the entry that WriteConfig has just cached, so the next ReadComputerConfig reads the
    // table.
    RemoveConfigCacheEntry(computerSection, key);
}

// ---- cache ----

bool TFSDM::LookupConfigCache(
    const QString &section, const QString &key, QString &value, const QString &program) const
{
    // Only lookups check CacheSettingsOn; CacheConfigValue stores an entry whatever its value.
    return CacheSettingsOn && m_settingsCache.lookup(configEntry(section, key, program), value);
}

void TFSDM::CacheConfigValue(
    const QString &section, const QString &key, const QString &value, const QString &program)
{
    m_settingsCache.cache(configEntry(section, key, program), value);
}

void TFSDM::RemoveConfigCacheEntry(
    const QString &section, const QString &key, const QString &program)
{
    m_settingsCache.remove(configEntry(section, key, program));
}

bool TFSDM::ClearConfigCache()
{
    return m_settingsCache.clear();
}

// ---- INI and .Tnm files ----

QString TFSDM::IniFilePath(const QString &fileName) const
{
    // The file name gets ".Ini" added and sits directly in the program folder; "SMS" gives
    // SMS.Ini.
    return ProgramFolderPath() + fileName + QStringLiteral(".Ini");
}

QString TFSDM::TnmFilePath(const QString &name) const
{
    return ProgramFolderPath() + QStringLiteral("Tnm/") + name + QStringLiteral(".Tnm");
}

QString TFSDM::ReadIniValue(
    const QString &fileName, const QString &section, const QString &key, const QString &def)
{
    const QString sec = orXXX(section);
    const QString k = orXXX(key);
    // Files whose names start with DATA are never cached, so each read of Database.Ini goes to the
    // file.
    const bool cacheable = !fileName.toUpper().startsWith(QLatin1String("DATA"));
    const QString entry = TSettingsCache::iniEntry(fileName, sec, k);
    QString cached;
    if (cacheable && CacheSettingsOn && m_settingsCache.lookup(entry, cached))
        return cached;
    try {
        ini::IniFile file(IniFilePath(fileName));
        prepareFile(file, fileName);
        QString result = file.readString(sec, k, kMissing);
        // A missing key is filled with the default in the file, and the default is returned.
        if (result == kMissing) {
            result = def;
            file.writeString(sec, k, def);
        }
        if (cacheable && CacheSettingsOn)
            m_settingsCache.cache(entry, result);
        return result;
    } catch (const std::exception &) {
        return def;
    }
}

void TFSDM::WriteIniValue(
    const QString &fileName, const QString &section, const QString &key, const QString &value)
{
    // No exception is caught here, so a write failure reaches the caller.
    ini::IniFile file(IniFilePath(fileName));
    prepareFile(file, fileName);
    file.writeString(orXXX(section), orXXX(key), value);
    // The next read of this file sees the new value, not the one cached before.
    m_settingsCache.remove(TSettingsCache::iniEntry(fileName, orXXX(section), orXXX(key)));
}

QString TFSDM::ReadDatabaseIni(const QString &section, const QString &key, const QString &def)
{
    return ReadIniValue(QStringLiteral("Database"), section, key, def);
}

void TFSDM::WriteDatabaseIni(const QString &section, const QString &key, const QString &value)
{
    WriteIniValue(QStringLiteral("Database"), section, key, value);
}

QString TFSDM::ReadTnmValue(
    const QString &name, const QString &section, const QString &key, const QString &def)
{
    const QString sec = orXXX(section);
    const QString k = orXXX(key);
    const QString path = TnmFilePath(name);
    ini::IniFile file(path);
    // Unlike INI reads, .Tnm reads use no sentinel and no cache: an empty value counts as missing.
    QString result = file.readString(sec, k);
    if (result.isEmpty())
        result = file.readString(sec, k); // a file being rewritten may read empty once
    if (result.isEmpty()) {
        result = def;
        // The Tnm folder is created before the default is written.
        QDir().mkpath(QFileInfo(path).absolutePath());
        try {
            file.writeString(sec, k, def);
        } catch (const ini::Error &) {
            // A layout file marked read-only is read as it is; its missing keys give defaults.
        }
    }
    return result;
}
