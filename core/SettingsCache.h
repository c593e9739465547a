#pragma once
// The module's cache of settings: CONFIG values by program, section and key, and the values of
// INI files by file, section and key. It answers only what was put in; whether it is asked at
// all (CacheSettingsOn, files that hold secrets) is the module's rule.

#include <QHash>
#include <QString>
#include <memory>

class TSettingsCache
{
public:
    bool lookupConfig(
        const QString &program, const QString &section, const QString &key, QString &value) const;
    // An entry already there is kept: the first value read wins.
    void cacheConfig(
        const QString &program, const QString &section, const QString &key, const QString &value);
    void removeConfig(const QString &program, const QString &section, const QString &key);

    bool lookupIni(
        const QString &fileName, const QString &section, const QString &key, QString &value) const;
    void cacheIni(
        const QString &fileName, const QString &section, const QString &key, const QString &value);
    void removeIni(const QString &fileName, const QString &section, const QString &key);

    // False when nothing was ever cached.
    bool clear();

private:
    bool lookup(const QString &entry, QString &value) const;
    void cache(const QString &entry, const QString &value);
    void remove(const QString &entry);

    // Null until the first value is cached.
    std::unique_ptr<QHash<QString, QString>> m_entries;
};
