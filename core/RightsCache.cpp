/*
 * Caches right-number lists under a key joining code and caption with "-", and derives such lists
 * from a USERD row or a user level. contains and store set the used flag; clear empties the map
 * and reports the flag without resetting it.
 */
#include "core/RightsCache.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

QString TRightsCache::entry(const QString &code, const QString &caption)
{
    return code + QLatin1Char('-') + caption;
}

bool TRightsCache::contains(const QString &code, const QString &caption)
{
    m_used = true;
    return m_rights.contains(entry(code, caption));
}

QList<int> TRightsCache::rights(const QString &code, const QString &caption) const
{
    // A missing entry gives an empty list, the same as an entry with no rights; only contains
    // tells them apart.
    return m_rights.value(entry(code, caption));
}

void TRightsCache::store(const QString &code, const QString &caption, const QList<int> &rights)
{
    m_used = true;
    m_rights.insert(entry(code, caption), rights);
}

bool TRightsCache::clear()
{
    m_rights.clear();
    return m_used;
}

QList<int> TRightsCache::fromRow(db::DataSet &row)
{
    static const char *const columns[] = { "LISTE", "EKLE", "YENILE", "SIL", "SEC", "COGALT",
        "YAZDIR", "RAPOR", "DETAY", "GORUNTULE" };
    QList<int> rights;
    for (int i = 0; i < 10; ++i) {
        const QVariant v = row.fieldByName(QString::fromLatin1(columns[i]))->value();
        // A null column counts as unticked. Column i gives right i + 1, so a row with only EKLE
        // ticked gives [2].
        if (!v.isNull() && v.toBool())
            rights.append(i + 1);
    }
    return rights;
}

QList<int> TRightsCache::fromLevel(int level)
{
    QList<int> rights;
    // Each level adds to those below: level 2 gives 1, 2, 5, 6, 7, 8, 9, and level 4 and above
    // adds 3 and 4. Right 10 is never granted, and zero or less grants nothing.
    if (level > 0)
        rights << 1;
    if (level > 1)
        rights << 2 << 5 << 6 << 7 << 8 << 9;
    if (level > 2)
        rights << 3;
    if (level > 3)
        rights << 4;
    return rights;
}
