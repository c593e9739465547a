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
    // The entry of a CONFIG value and of an INI file's value; the two never meet.
    static QString configEntry(const QString &program, const QString &section, const QString &key);
    static QString iniEntry(const QString &fileName, const QString &section, const QString &key);

    bool lookup(const QString &entry, QString &value) const;
    // An entry already there is kept: the first value read wins.
    void cache(const QString &entry, const QString &value);
    void remove(const QString &entry);
    // False when nothing was ever cached.
    bool clear();

private:
    // Null until the first value is cached.
    std::unique_ptr<QHash<QString, QString>> m_entries;
};
