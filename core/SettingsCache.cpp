/*
 * Builds the text keys for CONFIG and INI values and keeps a hash from key to value that is made
 * on the first cache(). Before that first cache(), lookups and removals find nothing and change
 * nothing.
 */
#include "core/SettingsCache.h"

QString TSettingsCache::configEntry(
    const QString &program, const QString &section, const QString &key)
{
    // The leading CONFIG or INI line keeps the two kinds apart. Program and section are each
    // followed by a newline, and section and key are joined by a space.
    return QStringLiteral("CONFIG\n") + program + QLatin1Char('\n') + section + QLatin1Char(' ')
        + key;
}

QString TSettingsCache::iniEntry(
    const QString &fileName, const QString &section, const QString &key)
{
    // The file name is upper-cased, so reading app.ini and APP.INI shares one entry, while section
    // and key keep their case.
    return QStringLiteral("INI\n") + fileName.toUpper() + QLatin1Char('\n') + section
        + QLatin1Char(' ') + key;
}

bool TSettingsCache::clear()
{
    if (!m_entries)
        return false;
    m_entries->clear();
    return true;
}

bool TSettingsCache::lookup(const QString &entry, QString &value) const
{
    if (!m_entries)
        return false;
    const auto it = m_entries->constFind(entry);
    if (it == m_entries->constEnd())
        return false;
    value = it.value();
    return true;
}

void TSettingsCache::cache(const QString &entry, const QString &value)
{
    if (!m_entries)
        m_entries = std::make_unique<QHash<QString, QString>>();
    if (!m_entries->contains(entry))
        m_entries->insert(entry, value);
}

void TSettingsCache::remove(const QString &entry)
{
    if (m_entries)
        m_entries->remove(entry);
}
