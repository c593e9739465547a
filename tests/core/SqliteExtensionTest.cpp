// The station's databases in the sqlite3 shell: with the station's extension loaded, the tools of
// the trade check, sort and write them; without it, the Turkish collation is unknown.

#include "tests/support/TempProgramFolder.h"
#include "tools/demo/DemoDatabase.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Result of one shell run; exitCode stays -1 unless the process ended normally.
struct ShellRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the sqlite3 shell once on database with sql as its last argument. -bail makes the shell
// stop and exit non-zero at the first error, so a failing statement shows in exitCode and err.
// With withExtension, -cmd loads the extension file named at build time before the SQL runs.
ShellRun sqliteShell(const QString &database, const QString &sql, bool withExtension)
{
    QStringList args;
    if (withExtension)
        args << QStringLiteral("-cmd")
             << QStringLiteral(".load %1").arg(QStringLiteral(VORLANE_SQLITE_EXTENSION_FILE));
    args << QStringLiteral("-bail") << database << sql;
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), args);
    shell.waitForFinished(60000);
    // Both streams are read after the wait and trimmed, so a one-value result compares as plain
    // text such as "ok" or "1".
    return { shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1,
        QString::fromUtf8(shell.readAllStandardOutput()).trimmed(),
        QString::fromUtf8(shell.readAllStandardError()).trimmed() };
}

class SqliteShell : public ::testing::Test
{
protected:
    // Each test gets a fresh program folder holding both demo databases; without a sqlite3
    // executable on the path the test is skipped rather than failed.
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            GTEST_SKIP() << "the sqlite3 shell (Debian package sqlite3) is not installed";
        ASSERT_TRUE(folder.isValid());
        DemoDatabase::create(folder.path());
    }
    QString company() const { return folder.filePath(QStringLiteral("DB/OTEL.sqlite")); }
    QString setup() const { return folder.filePath(QStringLiteral("DB/DARVOSETUP.sqlite")); }

    TempProgramFolder folder;
};

} // namespace

TEST_F(SqliteShell, ChecksBothDemoDatabasesWithTheExtension)
{
    // Both files are checked with the extension loaded, since without it the collation their
    // schema names is unknown (see the last test).
    for (const QString &file : { company(), setup() }) {
        const ShellRun run = sqliteShell(file, QStringLiteral("PRAGMA integrity_check"), true);
        EXPECT_EQ(run.exitCode, 0) << qPrintable(file) << qPrintable(run.err);
        EXPECT_EQ(run.out, QStringLiteral("ok")) << qPrintable(file);
    }
}

TEST_F(SqliteShell, SortsAndWritesTurkishColumnsWithTheExtension)
{
    const ShellRun insert = sqliteShell(company(),
        QStringLiteral("INSERT INTO CONFIG (SECTIONSTR,KEYNAME) VALUES "
                       "('SIRA','çiğdem'),('SIRA','Cem'),('SIRA','ilknur'),"
                       "('SIRA','Irmak'),('SIRA','Şule'),('SIRA','sema');"),
        true);
    ASSERT_EQ(insert.exitCode, 0) << qPrintable(insert.err);

    const ShellRun sorted = sqliteShell(company(),
        QStringLiteral("SELECT group_concat(KEYNAME, ',') FROM (SELECT KEYNAME FROM CONFIG "
                       "WHERE SECTIONSTR = 'sıra' ORDER BY KEYNAME)"),
        true);
    ASSERT_EQ(sorted.exitCode, 0) << qPrintable(sorted.err);
    // ç after c, ı (of "Irmak") before i, ş after s; case does not count.
    EXPECT_EQ(sorted.out, QStringLiteral("Cem,çiğdem,Irmak,ilknur,sema,Şule"));

    // 'ÇİĞDEM' equals the stored 'çiğdem' only under Turkish case folding, where dotted İ matches
    // i.
    const ShellRun equal = sqliteShell(company(),
        QStringLiteral("SELECT COUNT(*) FROM CONFIG WHERE KEYNAME = 'ÇİĞDEM'"), true);
    EXPECT_EQ(equal.out, QStringLiteral("1")) << qPrintable(equal.err);
}

TEST_F(SqliteShell, WritesTheSetupDatabaseWithTheExtension)
{
    // Insert and read-back run in one shell call. The count of 1 needs APPNAME 'TEST' to match
    // 'test' and 'Giriş' to match 'GİRİŞ', so the setup database's columns carry the same
    // collation.
    const ShellRun insert = sqliteShell(setup(),
        QStringLiteral("INSERT INTO LANGDICT (APPNAME, TYPE, TR, EN) "
                       "VALUES ('TEST', 0, 'Giriş', 'Entry'); SELECT COUNT(*) FROM LANGDICT "
                       "WHERE APPNAME = 'test' AND TR = 'GİRİŞ';"),
        true);
    ASSERT_EQ(insert.exitCode, 0) << qPrintable(insert.err);
    EXPECT_EQ(insert.out, QStringLiteral("1"));
}

TEST_F(SqliteShell, WithoutTheExtensionTheCollationIsNamed)
{
    // Without the .load command, ordering by the collated column fails with the collation's name
    // in the error, and -bail turns that into a non-zero exit.
    const ShellRun run = sqliteShell(company(),
        QStringLiteral("SELECT KEYNAME FROM CONFIG ORDER BY KEYNAME"), false);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("no such collation sequence: TURKISH_CI")))
        << qPrintable(run.err);
}
