// No log of the station keeps a password, and its databases and error log are for the account
// that runs it only.

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/FormatSettings.h"
#include "tests/support/AuditFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <sys/stat.h>

namespace {

// Group and other read and write bits; the files and folders checked below must have none of them.
const auto kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
    | QFileDevice::WriteOther;

class LogPasswords : public AuditFixture
{
protected:
    // Every text the company LOG holds.
    QString logTexts()
    {
        // Each row is joined as change, content and record number separated by '|', so a secret in
        // any of the three columns shows up in one search.
        QString all;
        QSqlQuery q = sdm().DB->run(
            QStringLiteral("SELECT DEGISIKLIK, ICERIK1, KAYITNO FROM LOG ORDER BY LOGID"));
        while (q.next())
            all += q.value(0).toString() + QLatin1Char('|') + q.value(1).toString()
                + QLatin1Char('|') + q.value(2).toString() + QLatin1Char('\n');
        return all;
    }
};

} // namespace

TEST_F(LogPasswords, TheDatasetAuditKeepsEveryOtherChangeButNoPassword)
{
    // The user code under which the audited changes are made.
    sdm().DB->setEUserCode(QStringLiteral("DEMO (PC)"));
    db::Connection &db = *sdm().DB;
    // The existing connection string holds an old password, so the audit's before-value is checked
    // as well as its after-value.
    db.execute(QStringLiteral("UPDATE SUBELER SET HOTELCONNSTR=? WHERE SUBEID=1"),
        { QStringLiteral("Provider=SQLOLEDB;User ID=sa;Password=eskiSifre;Initial Catalog=OTEL;"
                         "Data Source=MERKEZ") });
    // The MAIL_PASSWORD, PAROLA and DB_PWD columns are each expected to be masked, while SUNUCU is
    // kept.
    db.execute(QStringLiteral("CREATE TABLE MAILAYAR (AYARID INT NOT NULL PRIMARY KEY, "
                              "SUNUCU NVARCHAR(50), MAIL_PASSWORD NVARCHAR(50), "
                              "PAROLA NVARCHAR(20), DB_PWD NVARCHAR(20))"));
    db.execute(QStringLiteral("INSERT INTO MAILAYAR VALUES (1,'smtp.eski','eskiMail',"
                              "'eskiParola','eskiPwd')"));
    // Two CONFIG rows: only the one whose key names a password has its value kept out of the log.
    db.execute(QStringLiteral("INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) VALUES "
                              "('', 'Mail', 'Mail Server Password', 'eskiConfig'), "
                              "('', 'Mail', 'Mail Server', 'eski.sunucu')"));

    const struct
    {
        const char *table, *filter;
        QList<QPair<QString, QString>> edits;
    } cases[] = {
        { "SUBELER", "SUBEID=1",
            { { "HOTELCONNSTR",
                  "Provider=SQLOLEDB;User ID=sa;Password=\"yeni;Sifre\";Initial Catalog=OTEL" },
                { "SUBEADI", "Merkez Şube" } } },
        { "MAILAYAR", "AYARID=1",
            { { "SUNUCU", "smtp.yeni" }, { "MAIL_PASSWORD", "yeniMail" },
                { "PAROLA", "yeniParola" }, { "DB_PWD", "yeniPwd" } } },
        { "CONFIG", "KEYNAME='Mail Server Password'", { { "VALUESTR", "yeniConfig" } } },
        { "CONFIG", "KEYNAME='Mail Server'", { { "VALUESTR", "yeni.sunucu" } } },
    };
    // Each case opens a filtered set, edits it, posts it and then deletes the row, which gives two
    // audit rows per case: four cases make eight rows.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        TDDSet set;
        set.setConnection(sdm().DB);
        set.seteTableName(QString::fromLatin1(c.table));
        set.seteFilter(QString::fromLatin1(c.filter));
        set.open();
        ASSERT_FALSE(set.isEmpty());
        set.edit();
        for (const auto &[field, value] : c.edits)
            set.fieldByName(field)->setAsString(value);
        set.post();
        set.deleteRecord();
    }

    const QString logged = logTexts();
    EXPECT_EQ(sdm().DB->scalar(QStringLiteral("SELECT COUNT(*) FROM LOG")).toInt(), 8)
        << qPrintable(logged);
    // Worked example: the new string quotes "yeni;Sifre", so masking must take the whole quoted
    // value with its semicolon; the kept text "Password=***;Initial Catalog=OTEL" below shows that
    // nothing of it was left.
    for (const char *secret : { "eskiSifre", "yeni;Sifre", "yeni Sifre", "eskiMail", "yeniMail",
             "eskiParola", "yeniParola", "eskiPwd", "yeniPwd", "eskiConfig", "yeniConfig" })
        EXPECT_FALSE(logged.contains(QString::fromLatin1(secret))) << secret << "\n"
                                                                   << qPrintable(logged);
    // What is no password is still there.
    for (const char *kept : { "Password=***;Initial Catalog=OTEL", "Merkez Şube", "smtp.eski",
             "smtp.yeni", "eski.sunucu", "yeni.sunucu" })
        EXPECT_TRUE(logged.contains(QString::fromUtf8(kept))) << kept << "\n" << qPrintable(logged);
}

TEST_F(LogPasswords, StatementsAndChangesReachTheirLogsMasked)
{
    // Makes the set-up database whose TRANSACTION_SQLS table receives each statement while the log
    // is switched on.
    sdm().CreateSetupDatabase(); // the transaction log tables
    sdm().InstallConnectionEvents();
    sdm().WriteConfig(
        QStringLiteral("TransLog"), QStringLiteral("Transaction Log Aktif"), QStringLiteral("1"));

    sdm().DB->beginTrans();
    sdm().DB->execute(QStringLiteral("UPDATE SUBELER SET HOTELCONNSTR='Provider=SQLOLEDB;"
                                     "Password=sqlGizli;Data Source=S' WHERE SUBEID=1"));
    sdm().DB->commitTrans();
    // The free text of a LOG row is masked as well: Password=logGizli becomes Password=*** and the
    // rest stays.
    sdm().WriteLog(QStringLiteral("SUBELER"), QStringLiteral("1"), QStringLiteral("YENILE"),
        QStringLiteral("Bağlantı: User ID=sa;Password=logGizli;Data Source=S"));

    QString statements;
    QSqlQuery q = sdm().DBSetup->run(QStringLiteral("SELECT SQL FROM TRANSACTION_SQLS"));
    while (q.next())
        statements += q.value(0).toString() + QLatin1Char('\n');
    EXPECT_TRUE(statements.contains(QStringLiteral("Password=***;Data Source=S")))
        << qPrintable(statements);
    EXPECT_FALSE(statements.contains(QStringLiteral("sqlGizli")));
    EXPECT_EQ(sdm().DB->scalar(QStringLiteral("SELECT DEGISIKLIK FROM LOG")).toString(),
        QStringLiteral("Bağlantı: User ID=sa;Password=***;Data Source=S"));
    // The statement itself ran as written.
    EXPECT_TRUE(sdm()
                    .DB->scalar(QStringLiteral("SELECT HOTELCONNSTR FROM SUBELER WHERE SUBEID=1"))
                    .toString()
                    .contains(QStringLiteral("sqlGizli")));
}

TEST_F(LogPasswords, TheErrorLogAndTheDatabasesTheStationMakesAreItsOwnersOnly)
{
    // A umask of 022 leaves group and other read bits on new files, so the checks pass only if the
    // station clears those bits itself; the old mask is put back at the end.
    const mode_t umaskBefore = ::umask(022);
    sdm().WriteErrorLog(QStringLiteral("Bağlanılamadı: User ID=sa;Password=hataGizli;Data "
                                       "Source=S"));
    const QString log = path(QStringLiteral("Errors/ErrorLog.Txt"));
    EXPECT_FALSE(QFileInfo(log).permissions() & kOthers);
    // The folder too, made by the log's first line as by any other use.
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("Errors"))).permissions() & kOthers);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains("hataGizli")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("Password=***")) << bytes.constData();

    // A new company database, and a set-up database made again where it went missing.
    ASSERT_TRUE(sdm().DMDatabaseYarat(QStringLiteral("YENIOTEL"), 0, 0))
        << qPrintable(recorder().texts().join("\n"));
    // A write that changes nothing, so that the new company database has been written before its
    // files are checked.
    sdm().DB->execute(QStringLiteral("UPDATE [USER] SET ADI=ADI"));
    sdm().DBSetup->close();
    // The set-up database and its -wal and -shm files are removed while it is closed, so
    // CreateSetupDatabase must make it anew.
    for (const char *name :
        { "DARVOSETUP.sqlite", "DARVOSETUP.sqlite-wal", "DARVOSETUP.sqlite-shm" })
        QFile::remove(path(QStringLiteral("DB/") + QLatin1String(name)));
    sdm().CreateSetupDatabase();
    // Deletes no row but still writes through the set-up connection before the checks.
    sdm().DBSetup->execute(QStringLiteral("DELETE FROM SIRKETLER WHERE 1=0"));
    // Each file, the main one and its side files alike, must exist and grant neither group nor
    // other access.
    for (const char *name : { "YENIOTEL.sqlite", "YENIOTEL.sqlite-wal", "YENIOTEL.sqlite-shm",
             "DARVOSETUP.sqlite", "DARVOSETUP.sqlite-wal", "DARVOSETUP.sqlite-shm" }) {
        const QString file = path(QStringLiteral("DB/") + QLatin1String(name));
        ASSERT_TRUE(QFileInfo::exists(file)) << name;
        EXPECT_FALSE(QFileInfo(file).permissions() & kOthers) << name;
    }
    ::umask(umaskBefore);
}
