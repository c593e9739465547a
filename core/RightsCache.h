#pragma once
// The rights the module has read, by user or group code and form caption, for as long as the
// module lives; the rights editor empties it. What a USERD row or a user level grants is here too.

#include <QHash>
#include <QList>
#include <QString>

namespace db {
class DataSet;
}

class TRightsCache
{
public:
    // Asking marks the cache as used, found or not.
    bool contains(const QString &code, const QString &caption);
    QList<int> rights(const QString &code, const QString &caption) const;
    void store(const QString &code, const QString &caption, const QList<int> &rights);
    // False when the cache was never asked.
    bool clear();

    // The right numbers a USERD row ticks, in column order (LISTE 1 .. GORUNTULE 10).
    static QList<int> fromRow(db::DataSet &row);
    // What a user level grants a form without a USERD row.
    static QList<int> fromLevel(int level);

private:
    static QString entry(const QString &code, const QString &caption);

    QHash<QString, QList<int>> m_rights;
    bool m_used = false;
};
