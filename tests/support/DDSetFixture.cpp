/*
 * Builds a SQLite company file in a temporary program folder for the dataset tests: SetUp installs
 * a table-key generator when no module has one, sets Turkish formats, opens a TVorlaneDB that
 * creates the file, makes the LOG, SAYACLAR and MUSTERI tables, and logs in as user 7 at branch 3.
 * exec and scalar go straight to that connection, openSecondConnection opens another one on the
 * same file, and TearDown closes the first.
 */
#include "DDSetFixture.h"

#include "data/DataHooks.h"
#include "platform/db/Connection.h"
#include "platform/sys/FormatSettings.h"

#include <QHash>

void DDSetFixture::SetUp()
{
    // Where no module is linked (the data layer's own tests), a key is the table's largest + 1
    // (a sequence of its own for a counter of no field); the module's counter is tested with
    // the module.
    if (data::ModuleHooks &hooks = data::moduleHooks(); !hooks.nextTableKey)
        hooks.nextTableKey
            = [](db::Connection &c, const QString &table, const QString &field) -> qint64 {
            // Static, so the per-table counters keep counting across tests in the process; keys
            // are upper-cased, so differently cased names share one counter.
            static QHash<QString, qint64> drawn;
            if (field.isEmpty())
                return ++drawn[table.toUpper()];
            // An empty table gives a null maximum, which toLongLong turns into 0, so its first key
            // is 1.
            return c.scalar(QStringLiteral("SELECT MAX([%1]) FROM [%2]").arg(field, table))
                       .toLongLong()
                + 1;
        };
    sys::FormatSettings::setTurkish();
    file = folder.filePath(QStringLiteral("OTEL.sqlite"));
    db = std::make_unique<TVorlaneDB>();
    db->setObjectName(QStringLiteral("DB"));
    db->setCreateIfMissing(true);
    db->setConnectionString(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(file));
    db->open();
    exec(
        QStringLiteral("CREATE TABLE LOG (LOGID INTEGER PRIMARY KEY AUTOINCREMENT, TARIH DATETIME, "
                       "SAAT NVARCHAR(11), [USER] NVARCHAR(15), ISLEM NVARCHAR(50), "
                       "[TABLE] NVARCHAR(50), ICERIK1 NTEXT, KAYITNO NVARCHAR(25), "
                       "DEGISIKLIK NVARCHAR(100))"));
    // SAYACLAR holds one counter row per table name.
    exec(QStringLiteral("CREATE TABLE SAYACLAR (TABLENAME NVARCHAR(50) NOT NULL PRIMARY KEY, "
                        "SIRANO INT NULL)"));
    exec(QStringLiteral(
        "CREATE TABLE MUSTERI (MUSTERIID INT NOT NULL PRIMARY KEY, ADI NVARCHAR(30), "
        "FIYAT FLOAT, SUBEID INT, ADD_USERID INT, ADD_DATE DATETIME, "
        "EDIT_USERID INT, EDIT_DATE DATETIME, SIFRESI NVARCHAR(10))"));
    // The logged-in identity that the dataset layer records on the rows it writes.
    db->setEUserCode(QStringLiteral("AYSE"));
    db->setEUserID(7);
    db->setESUBEID(QStringLiteral("3"));
}

void DDSetFixture::TearDown()
{
    db.reset();
}

// A separate TVorlaneDB on the same connection string, so it shares the file but not the first
// connection's state.
std::unique_ptr<TVorlaneDB> DDSetFixture::openSecondConnection() const
{
    auto other = std::make_unique<TVorlaneDB>();
    other->setConnectionString(db->connectionString());
    other->open();
    return other;
}

int DDSetFixture::exec(const QString &sql, const QVariantList &params)
{
    return db->execute(sql, params);
}

QVariant DDSetFixture::scalar(const QString &sql, const QVariantList &params)
{
    return db->scalar(sql, params);
}
