/*
 * Exercises db::Connection and its helpers against real SQLite files in a temporary program
 * folder. It covers turning OLE DB texts into ODBC texts, opening server folders and single files,
 * and the errors given for bad, locked, moved or unreachable targets. It also covers nested
 * transactions and their signals, the server-style functions and collation registered on SQLite,
 * and several processes sharing one file. The fixture makes a DATA folder for each test;
 * createDatabase makes and fills a file, connect opens an existing one, and errorOf hands back the
 * db::Error a callable throws. Two tests are worker bodies that skip unless environment variables
 * are set; their partner tests start this same executable with a gtest filter to run them as child
 * processes.
 */
#include "support/ClockGuard.h"
#include "support/TempProgramFolder.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/ServerFolder.h"
#include "platform/db/SqliteTranslator.h"
#include "platform/sys/FormatSettings.h"
#include "platform/sys/TurkishText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <arpa/inet.h>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using db::Connection;

namespace {

// A program folder with an SQLite server folder "DATA" holding empty databases.
class DbConnection : public ::testing::Test
{
protected:
    // Every relative Data Source below, the "sqlite:DATA" folder and the Jet file paths alike, is
    // resolved against this folder's path through setBaseFolder.
    TempProgramFolder folder;

    // Each server text from serverText points at DATA, so the folder is made before any test opens
    // or lists a database there.
    void SetUp() override { folder.makeFolder(QStringLiteral("DATA")); }

    // Builds an OLE DB style text whose Data Source carries the "sqlite:" prefix, so the catalog
    // maps to a file in DATA; for "OTEL" that file is DATA/OTEL.sqlite, as the first opening test
    // checks.
    QString serverText(const QString &database) const
    {
        return QStringLiteral("Provider=SQLOLEDB;User ID=SA;Persist Security Info=False;"
                              "Initial Catalog=%1;Data Source=sqlite:DATA")
            .arg(database);
    }
    // Opens with create-if-missing so the file is made, then runs each ';'-separated statement;
    // SkipEmptyParts lets the SQL end in ';'. A ';' inside a string literal would split the
    // statement, so setup SQL must not contain one.
    void createDatabase(const QString &name, const QString &sql = {}) const
    {
        // The Connection is a local, so it is destroyed when this returns, before the test opens
        // the same file through connect.
        Connection c;
        c.setBaseFolder(folder.path());
        c.setCreateIfMissing(true);
        c.setConnectionString(serverText(name));
        c.open();
        for (const QString &statement : sql.split(u';', Qt::SkipEmptyParts))
            c.execute(statement);
    }
    // Opens without create-if-missing, so a missing file raises a db::Error rather than being
    // made. Connection is used with QObject::connect, so it is a QObject and cannot be copied; it
    // is returned by pointer, which also lets a test close it early with reset().
    std::unique_ptr<Connection> connect(const QString &name) const
    {
        auto c = std::make_unique<Connection>();
        c->setBaseFolder(folder.path());
        c->setConnectionString(serverText(name));
        c->open();
        return c;
    }
};

// Returns the db::Error that f throws so the caller can check its engine, source, code and text.
// If f returns normally, a non-fatal failure is recorded and a placeholder SQLite error with empty
// fields is returned, so the caller's checks fail instead of crashing. Exceptions of any other
// type pass through.
template <typename F> db::Error errorOf(F &&f)
{
    try {
        f();
    } catch (const db::Error &e) {
        return e;
    }
    ADD_FAILURE() << "no db::Error";
    return db::Error(db::Engine::SQLite, {}, {});
}

} // namespace

// Each OLE DB value lands in braces under its ODBC key. The output order is DRIVER, SERVER,
// DATABASE, UID, PWD whatever the input order: the fourth case gives Password first. Persist
// Security Info is dropped, and Integrated Security=SSPI becomes Trusted_Connection=Yes.
TEST(DbOdbcText, BraceQuotesEveryValue)
{
    // The second driver's case ends in ClientCharset=UTF-8 alone, so only FreeTDS texts get this
    // TDS version and charset tail.
    const QString tail = QStringLiteral(";TDS_Version=7.4;ClientCharset=UTF-8");
    struct Case
    {
        const char *oledb;
        const char *driver;
        const char *odbc; // FreeTDS texts end with `tail`
    } cases[] = {
        { "Provider=SQLOLEDB;User ID=SA;Password=64829137;Persist Security Info=True;"
          "Initial Catalog=OTEL2026;Data Source=HOST\\DARVOSQL",
            "FreeTDS",
            "DRIVER={FreeTDS};SERVER={HOST\\DARVOSQL};DATABASE={OTEL2026};UID={SA};PWD={"
            "64829137}" },
        { "Provider=SQLOLEDB;User ID=SA;Persist Security Info=False;Initial Catalog=DARVOSETUP;"
          "Data Source=10.0.0.5,1433",
            "FreeTDS", "DRIVER={FreeTDS};SERVER={10.0.0.5,1433};DATABASE={DARVOSETUP};UID={SA}" },
        // ';' inside a quoted OLE DB value; FreeTDS takes '}' as it stands
        { "Provider=SQLOLEDB;User ID=o}tel;Password=\"a;b}c\"\"d\";Initial Catalog=X;Data Source=S",
            "FreeTDS", "DRIVER={FreeTDS};SERVER={S};DATABASE={X};UID={o}tel};PWD={a;b}c\"d}" },
        { "Provider=SQLOLEDB;Password='p=1;2}';User ID=SA;Data Source=S;Initial Catalog=X",
            "FreeTDS", "DRIVER={FreeTDS};SERVER={S};DATABASE={X};UID={SA};PWD={p=1;2}}" },
        { "Provider=SQLOLEDB;Integrated Security=SSPI;Initial Catalog=X;Data Source=S;"
          "Application Name=Vorlane",
            "FreeTDS",
            "DRIVER={FreeTDS};SERVER={S};DATABASE={X};Trusted_Connection=Yes;APP={Vorlane}" },
        // the ODBC rule of the vendor's driver: '}' doubled
        { "Provider=SQLOLEDB;User ID=o}tel;Password=\"a;b}c\";Initial Catalog=X;Data Source=S",
            "ODBC Driver 18 for SQL Server",
            "DRIVER={ODBC Driver 18 for SQL Server};SERVER={S};DATABASE={X};UID={o}}tel};"
            "PWD={a;b}}c};ClientCharset=UTF-8" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.oledb);
        const QString driver = QString::fromUtf8(c.driver);
        // The expected text is the case's ODBC text plus the tail only when the driver is FreeTDS,
        // matching the rule shown by the last case.
        const QString expected
            = QString::fromUtf8(c.odbc) + (driver == u"FreeTDS" ? tail : QString());
        EXPECT_EQ(db::odbcConnectionString(QString::fromUtf8(c.oledb), driver).toStdString(),
            expected.toStdString());
    }
    // With no driver given, the static form uses FreeTDS. Keys missing from the input, such as the
    // catalog and user here, are left out of the output rather than written empty.
    EXPECT_EQ(db::Connection::odbcConnectionString(QStringLiteral("Data Source=S")),
        QStringLiteral("DRIVER={FreeTDS};SERVER={S}") + tail);
    // FreeTDS cannot take "};" inside a value; the error must not show the password.
    const db::Error e = errorOf([] {
        // Since FreeTDS does not double '}', a value holding "};" would end its braced value
        // early, so the conversion throws. The check below keeps the password text out of the
        // error.
        db::odbcConnectionString(QStringLiteral("User ID=SA;Password=\"x};y\";Data Source=S"));
    });
    EXPECT_FALSE(e.text().contains(QStringLiteral("x};y")));
}

// quoteConnectionValue must produce a text that parseConnectionText reads back as the exact value,
// including ';', both quote kinds and spaces at both ends.
TEST(DbOdbcText, QuotedValuesSurviveTheRoundTrip)
{
    for (const QString &password : { QStringLiteral("a;b"), QStringLiteral("x\"y;z"),
             QStringLiteral("q'r"), QStringLiteral(" sp "), QStringLiteral("plain") }) {
        const QString text = QStringLiteral("User ID=SA;Password=%1;Data Source=S")
                                 .arg(db::quoteConnectionValue(password));
        const auto pairs = db::parseConnectionText(text);
        // A ';' in the password must stay inside the value; splitting there would give four pairs
        // and move the password out of position 1.
        ASSERT_EQ(pairs.size(), 3) << text.toStdString();
        EXPECT_EQ(pairs.at(1).second, password) << text.toStdString();
    }
}

// Opening a server-folder catalog reports the SQLite engine, the catalog as database name and the
// file under DATA. WAL journal mode is expected here, and later tests rely on it for readers
// beside a writer and for the -wal and -shm files.
TEST_F(DbConnection, OpensServerFolderAndSingleFile)
{
    createDatabase(QStringLiteral("OTEL"), QStringLiteral("CREATE TABLE RES (ODANO TEXT)"));
    auto c = connect(QStringLiteral("OTEL"));
    EXPECT_EQ(c->engine(), db::Engine::SQLite);
    EXPECT_FALSE(c->isSqlServer());
    EXPECT_EQ(c->databaseName(), QStringLiteral("OTEL"));
    EXPECT_EQ(c->databaseFile(), folder.filePath(QStringLiteral("DATA/OTEL.sqlite")));
    EXPECT_EQ(c->scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(c->tableNames(), QStringList { QStringLiteral("RES") });

    // The Jet text opens any file as SQLite, a folder written with backslashes included.
    Connection jet;
    jet.setBaseFolder(folder.path());
    jet.setConnectionString(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=DATA\\OTEL.sqlite;"
                       "Persist Security Info=False"));
    jet.open();
    // The table was made as RES, so this lookup ignores letter case.
    EXPECT_TRUE(jet.tableExists(QStringLiteral("res")));
    EXPECT_EQ(jet.databaseName(), QStringLiteral("OTEL"));
    // Each Connection needs its own Qt connection name, because Qt keeps one QSqlDatabase per
    // name.
    EXPECT_NE(jet.database().connectionName(), c->database().connectionName());
}

TEST_F(DbConnection, ADatabaseItMakesAndItsCompanionFilesAreTheOwnersOnly)
{
    // The usual umask would leave a new file readable by every local account.
    const mode_t umaskBefore = ::umask(022);
    // Group and other read and write bits; each file the connection made must have none of them.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther;
    const struct
    {
        const char *text, *file;
    } cases[] = {
        { "Provider=SQLOLEDB;User ID=SA;Initial Catalog=YENI;Data Source=sqlite:DATA",
            "DATA/YENI.sqlite" },
        { "Provider=SQLOLEDB;User ID=SA;Initial Catalog=AUTOLOG;Data Source=sqlite:YENIKLASOR",
            "YENIKLASOR/AUTOLOG.sqlite" },
        { "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=DATA\\TEK.sqlite", "DATA/TEK.sqlite" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        Connection made;
        made.setBaseFolder(folder.path());
        made.setCreateIfMissing(true);
        made.setConnectionString(QString::fromLatin1(c.text));
        made.open();
        // A table and a row are written while the connection stays open, so SQLite's -wal and -shm
        // companion files exist and can be checked too.
        made.execute(QStringLiteral("CREATE TABLE SIFRE (DEGER TEXT)"));
        made.execute(QStringLiteral("INSERT INTO SIFRE VALUES (?)"), { QStringLiteral("gizli") });
        const QString file = folder.filePath(QString::fromLatin1(c.file));
        // Open with a write behind it: the write-ahead log and its index are there.
        for (const QString &path : { file, file + "-wal", file + "-shm" }) {
            ASSERT_TRUE(QFileInfo::exists(path)) << qPrintable(path);
            EXPECT_FALSE(QFileInfo(path).permissions() & others) << qPrintable(path);
        }
        made.close();
        // After close only the main file is checked, since the companion files need not remain.
        EXPECT_FALSE(QFileInfo(file).permissions() & others);
    }

    // A database that is there already keeps the permissions its administrator gave it.
    createDatabase(QStringLiteral("ORTAK"));
    const QString shared = folder.filePath(QStringLiteral("DATA/ORTAK.sqlite"));
    const auto groupRead = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
        | QFileDevice::WriteGroup;
    ASSERT_TRUE(QFile::setPermissions(shared, groupRead));
    Connection existing;
    existing.setBaseFolder(folder.path());
    // Create-if-missing is set on purpose: the file already exists, so the connection must open it
    // and must not reset its rights as it would for a file it makes.
    existing.setCreateIfMissing(true);
    existing.setConnectionString(serverText(QStringLiteral("ORTAK")));
    existing.open();
    existing.execute(QStringLiteral("CREATE TABLE T (A INT)"));
    // Masked with group and other bits, the rights must still be exactly owner and group read and
    // write: no group bit removed and no other bit added.
    EXPECT_EQ(QFile::permissions(shared) & (groupRead | others), groupRead);
    ::umask(umaskBefore);
}

// "master" has no file here, and listing must not need one.
TEST_F(DbConnection, AServerFolderListsItsDatabasesWithoutAMaster)
{
    createDatabase(QStringLiteral("OTEL"));
    createDatabase(QStringLiteral("DARVOSETUP"));
    // A .sqlite file whose name has spaces and a non-.sqlite file are both left out of the
    // database list. The space rule is the one tested next.
    folder.writeFile(QStringLiteral("DATA/not a name.sqlite"), QByteArray());
    folder.writeFile(QStringLiteral("DATA/NOTLAR.txt"), QByteArray("x"));
    Connection server;
    server.setBaseFolder(folder.path());
    server.setConnectionString(serverText(QStringLiteral("master")));
    EXPECT_EQ(db::serverFolderOf(server), folder.filePath(QStringLiteral("DATA")));
    // Names come back sorted and without the .sqlite suffix.
    EXPECT_EQ(db::serverFolderDatabases(server),
        QStringList({ QStringLiteral("DARVOSETUP"), QStringLiteral("OTEL") }));
    EXPECT_FALSE(server.isOpen()) << "listing a folder opens nothing";
    // The raw file listing keeps every .sqlite file, whatever its name. The lowercase "not a name"
    // follows the uppercase names, so the order is not case-insensitive.
    EXPECT_EQ(db::sqliteDatabaseFiles(folder.filePath(QStringLiteral("DATA"))),
        QStringList({ QStringLiteral("DARVOSETUP.sqlite"), QStringLiteral("OTEL.sqlite"),
            QStringLiteral("not a name.sqlite") }));

    // A missing folder is named; a real server or a single file is no server folder.
    server.setConnectionString(QStringLiteral("User ID=SA;Data Source=sqlite:YOK"));
    // A server folder that does not exist is an error whose source is its absolute path under the
    // base folder.
    const db::Error missing = errorOf([&] { db::serverFolderDatabases(server); });
    EXPECT_EQ(missing.source(), folder.filePath(QStringLiteral("YOK")));
    // A network server text and a Jet single-file text give empty results, not errors, from both
    // helpers.
    for (const char *text : { "Provider=SQLOLEDB;User ID=SA;Data Source=HOST\\DARVOSQL",
             "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=DATA\\OTEL.sqlite" }) {
        server.setConnectionString(QString::fromLatin1(text));
        EXPECT_TRUE(db::serverFolderOf(server).isEmpty()) << text;
        EXPECT_TRUE(db::serverFolderDatabases(server).isEmpty()) << text;
    }
}

// A database of a server folder is a file name: letters and digits of any script, '_', '$'
// and '-' are taken; anything else is refused before a file is looked for.
TEST_F(DbConnection, ServerFolderDatabaseNamesAreLettersDigitsAndFewMarks)
{
    // Accepted names: underscore, '$' and '-', Turkish letters with dots and cedillas, Greek
    // capitals and an Arabic-Indic digit.
    for (const QString &name : { QStringLiteral("OTEL_2"), QStringLiteral("ŞİRKET$Öğe-1"),
             QStringLiteral("ΒΑΣΗ٣") }) {
        createDatabase(name, QStringLiteral("CREATE TABLE T (A INT)"));
        EXPECT_TRUE(connect(name)->tableExists(QStringLiteral("T"))) << qPrintable(name);
    }
    createDatabase(QStringLiteral("DARVOSETUP"));
    // Refused names: space, a path climbing out of DATA, a dot, comma, apostrophe, no-break space,
    // and an emoji, which is neither a letter nor a digit.
    for (const QString &name : { QStringLiteral("a b"), QStringLiteral("../DATA/OTEL_2"),
             QStringLiteral("OTEL_2.x"), QStringLiteral("a,b"), QStringLiteral("a'b"),
             QStringLiteral("a\u00A0b"), QStringLiteral("\U0001F600") }) {
        const db::Error refused = errorOf([&] { connect(name); });
        // Opening under a refused name fails with code NOCATALOG before any file is looked for.
        EXPECT_EQ(refused.nativeCode(), QStringLiteral("NOCATALOG")) << qPrintable(name);
        const auto c = connect(QStringLiteral("DARVOSETUP"));
        // The same name rule holds when the name is given to tableNames as a sibling database,
        // with code NAME there.
        const db::Error listed = errorOf([&] { c->tableNames(name); });
        EXPECT_EQ(listed.nativeCode(), QStringLiteral("NAME")) << qPrintable(name);
    }
}

// Each case is a file that is not a usable database: missing, empty, text, a non-SQLite binary
// file, and a valid SQLite header followed by 0xff bytes. An empty file is refused too, though
// SQLite itself would take a zero-length file as a new database.
TEST_F(DbConnection, BadFilesGiveAClearErrorAndStayAsTheyWere)
{
    struct Case
    {
        const char *name;
        QByteArray bytes; // empty name + no bytes = missing
        bool exists;
    } cases[] = {
        { "MISSING", {}, false },
        { "EMPTY", QByteArray(), true },
        { "TEXT", QByteArray("Provider=SQLOLEDB;\r\nnot a database\r\n"), true },
        { "JETFILE", QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2000, 'j'),
            true },
        { "CORRUPT", QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\xff'), true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString relative = QStringLiteral("DATA/%1.sqlite").arg(QLatin1String(c.name));
        // MISSING is never written, so connect must fail on a path with no file.
        if (c.exists)
            folder.writeFile(relative, c.bytes);
        const db::Error e = errorOf([&] { connect(QString::fromLatin1(c.name)); });
        EXPECT_EQ(e.engine(), db::Engine::SQLite);
        // Both the source field and what() must carry the absolute file path, so a user can see
        // which file failed.
        EXPECT_EQ(e.source(), folder.filePath(relative));
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(folder.filePath(relative)));
        // Opening without create-if-missing must neither create the missing file nor change an
        // existing one; each byte is compared below. Opening therefore must not write a header or
        // switch the file to WAL.
        EXPECT_EQ(QFile::exists(folder.filePath(relative)), c.exists);
        if (c.exists) {
            EXPECT_EQ(folder.readFile(relative), c.bytes);
        }
    }
}

TEST_F(DbConnection, LockedFileNamesTheFile)
{
    createDatabase(QStringLiteral("OTEL"), QStringLiteral("CREATE TABLE T (A INT)"));
    const QString file = folder.filePath(QStringLiteral("DATA/OTEL.sqlite"));

    // Another program holds the file in exclusive locking mode.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &other), SQLITE_OK);
    // A raw sqlite3 handle in DELETE journal mode, exclusive locking mode and an open write
    // transaction holds the file locked against any other open.
    ASSERT_EQ(sqlite3_exec(other,
                  "PRAGMA journal_mode=DELETE; PRAGMA locking_mode=EXCLUSIVE; "
                  "BEGIN EXCLUSIVE; INSERT INTO T VALUES (1);",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    Connection c;
    c.setBaseFolder(folder.path());
    // A one-second command timeout keeps the busy wait of the open short.
    c.setCommandTimeout(1);
    c.setConnectionString(serverText(QStringLiteral("OTEL")));
    const db::Error e = errorOf([&] { c.open(); });
    // The native code is the extended SQLite result code as text; masking with 0xff keeps the
    // primary code, so any extended busy code still matches SQLITE_BUSY.
    EXPECT_EQ(e.nativeCode().toInt() & 0xff, SQLITE_BUSY);
    EXPECT_TRUE(e.text().contains(QStringLiteral("kilitli"))) << e.what();
    EXPECT_EQ(e.source(), file);
    // A failed open leaves the connection closed, so the same object can open again later.
    EXPECT_FALSE(c.isOpen());
    // Committing and closing the other handle drops its lock; the second open then works and sees
    // the row it inserted.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    c.open();
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
}

TEST_F(DbConnection, WriterWaitsThenFailsWhileAnotherStationHoldsTheLock)
{
    createDatabase(QStringLiteral("OTEL"), QStringLiteral("CREATE TABLE T (A INT)"));
    auto first = connect(QStringLiteral("OTEL"));
    auto second = connect(QStringLiteral("OTEL"));
    // Only the second connection gets the one-second timeout, so its blocked write fails quickly.
    second->setCommandTimeout(1);
    first->beginTrans();
    first->execute(QStringLiteral("INSERT INTO T VALUES (1)"));
    // Readers are not blocked by a writer under WAL.
    EXPECT_EQ(second->scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);
    const db::Error e
        = errorOf([&] { second->execute(QStringLiteral("INSERT INTO T VALUES (2)")); });
    EXPECT_TRUE(e.text().contains(QStringLiteral("kilitli"))) << e.what();
    // The error records the exact statement that failed, not only the text.
    EXPECT_EQ(e.statement(), QStringLiteral("INSERT INTO T VALUES (2)"));
    first->commitTrans();
    second->execute(QStringLiteral("INSERT INTO T VALUES (2)"));
    // After the commit the retried insert works: 1 + 2 = 3, read through the first connection.
    EXPECT_EQ(first->scalar(QStringLiteral("SELECT SUM(A) FROM T")).toInt(), 3);
}

TEST_F(DbConnection, ClosedConnectionAndUnreachableServer)
{
    Connection closed;
    closed.setBaseFolder(folder.path());
    closed.setConnectionString(serverText(QStringLiteral("OTEL")));
    // Running a statement on a connection never opened fails with a connection error that still
    // names the statement.
    const db::Error e = errorOf([&] { closed.execute(QStringLiteral("DELETE FROM T")); });
    // Callers treat a text with "Bağlantı " as a lost connection and reconnect.
    EXPECT_TRUE(e.text().contains(QStringLiteral("Bağlantı "))) << e.what();
    EXPECT_EQ(e.statement(), QStringLiteral("DELETE FROM T"));

    Connection server;
    server.setLoginTimeout(3);
    server.setConnectionString(QStringLiteral("Provider=SQLOLEDB;User ID=SA;Password=x;"
                                              "Initial Catalog=OTEL;Data Source=127.0.0.1,9"));
    // The engine is taken from the text before any open.
    EXPECT_EQ(server.engine(), db::Engine::SqlServer);
    // A loopback port with nothing expected to listen fails the open. The source is the Data
    // Source text, and the text must not hold "PWD", so the ODBC text with the password is not
    // echoed.
    const db::Error s = errorOf([&] { server.open(); });
    EXPECT_EQ(s.engine(), db::Engine::SqlServer);
    EXPECT_EQ(s.source(), QStringLiteral("127.0.0.1,9"));
    EXPECT_TRUE(s.text().contains(QStringLiteral("Bağlantı "))) << s.what();
    EXPECT_FALSE(s.text().contains(QStringLiteral("PWD"))) << s.what();
    EXPECT_FALSE(server.isOpen());

    // A host that takes the connection and never answers: the login timeout ends the wait.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), length), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    Connection silent;
    // The two-second login timeout is all that ends this wait; the error must still be a
    // connection error.
    silent.setLoginTimeout(2);
    silent.setConnectionString(QStringLiteral("Provider=SQLOLEDB;User ID=SA;Initial Catalog=OTEL;"
                                              "Data Source=127.0.0.1,%1")
                                   .arg(ntohs(address.sin_port)));
    const db::Error t = errorOf([&] { silent.open(); });
    EXPECT_TRUE(t.text().contains(QStringLiteral("Bağlantı "))) << t.what();
    ::close(listener);
}

TEST_F(DbConnection, NestedTransactionsAndHooks)
{
    createDatabase(QStringLiteral("OTEL"), QStringLiteral("CREATE TABLE T (A INT)"));
    auto c = connect(QStringLiteral("OTEL"));
    // A second connection reads only committed rows, so count() shows what really reached the
    // engine.
    auto other = connect(QStringLiteral("OTEL"));
    QStringList events;
    QObject::connect(c.get(), &Connection::statementStarting,
        [&](const QString &sql) { events << "start " + sql; });
    QObject::connect(
        c.get(), &Connection::statementFinished, [&](const QString &sql, qint64, bool ok) {
            events << QStringLiteral("end %1 %2").arg(sql, ok ? "ok" : "failed");
        });
    QObject::connect(c.get(), &Connection::transactionBegun,
        [&](int depth) { events << QStringLiteral("begin %1").arg(depth); });
    QObject::connect(c.get(), &Connection::transactionCommitted,
        [&](int depth) { events << QStringLiteral("commit %1").arg(depth); });
    QObject::connect(c.get(), &Connection::transactionRolledBack,
        [&](int depth) { events << QStringLiteral("rollback %1").arg(depth); });
    auto count = [&] { return other->scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(); };

    // beginTrans returns the new depth: 1, then 2.
    EXPECT_EQ(c->beginTrans(), 1);
    EXPECT_EQ(c->beginTrans(), 2);
    c->execute(QStringLiteral("INSERT INTO T VALUES (1)"));
    c->commitTrans();
    EXPECT_EQ(c->transactionLevel(), 1);
    // Only the outermost commit reaches the engine: after the inner one the level is 1 and the
    // other connection still counts 0.
    EXPECT_EQ(count(), 0) << "an inner commit must not commit on the engine";
    c->commitTrans();
    EXPECT_FALSE(c->inTransaction());
    EXPECT_EQ(count(), 1);

    c->beginTrans();
    c->beginTrans();
    c->execute(QStringLiteral("INSERT INTO T VALUES (2)"));
    // One rollback from depth 2 ends the whole transaction at level 0 and emits a single "rollback
    // 2". A commit at level 0 then throws without emitting anything.
    c->rollbackTrans();
    EXPECT_EQ(c->transactionLevel(), 0);
    EXPECT_THROW(c->commitTrans(), db::Error);
    EXPECT_EQ(count(), 1);
    EXPECT_THROW(c->execute(QStringLiteral("INSERT INTO NOPE VALUES (1)")), db::Error);

    // Begin signals carry the new depth and commit signals the depth being left. A failing
    // statement still gets its finished signal, with ok false.
    EXPECT_EQ(events,
        QStringList({ "begin 1", "begin 2", "start INSERT INTO T VALUES (1)",
            "end INSERT INTO T VALUES (1) ok", "commit 2", "commit 1", "begin 1", "begin 2",
            "start INSERT INTO T VALUES (2)", "end INSERT INTO T VALUES (2) ok", "rollback 2",
            "start INSERT INTO NOPE VALUES (1)", "end INSERT INTO NOPE VALUES (1) failed" }));
}

TEST_F(DbConnection, ExecuteScalarAndRunWithParameters)
{
    createDatabase(QStringLiteral("OTEL"), QStringLiteral("CREATE TABLE T (A INT, B TEXT)"));
    auto c = connect(QStringLiteral("OTEL"));
    EXPECT_EQ(
        c->execute(QStringLiteral("INSERT INTO T VALUES (?, ?)"), { 1, QStringLiteral("x'y") }), 1);
    // An N'' literal is taken as in the server dialect.
    c->execute(QStringLiteral("INSERT INTO T VALUES (2, N'Şişli')"));
    // A>=1 matches both rows, so 2 comes back even though no value changes.
    EXPECT_EQ(c->execute(QStringLiteral("UPDATE T SET B=B WHERE A>=?"), { 1 }), 2);
    // A statement that returns rows gives -1 instead of a count.
    EXPECT_EQ(c->execute(QStringLiteral("SELECT * FROM T")), -1);
    // No row gives an invalid QVariant, not a null or zero.
    EXPECT_FALSE(c->scalar(QStringLiteral("SELECT A FROM T WHERE A=99")).isValid());
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT B FROM T WHERE A=?"), { 1 }).toString(),
        QStringLiteral("x'y"));
    // TOP 1, the dbo schema and WITH(NOLOCK) are server dialect; run must turn them into something
    // SQLite takes. The newest row by A is the Şişli row.
    QSqlQuery q = c->run(QStringLiteral("SELECT TOP 1 B FROM dbo.T WITH(NOLOCK) ORDER BY A DESC"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Şişli"));
}

TEST_F(DbConnection, AttachesSiblingDatabasesNamedInSql)
{
    createDatabase(QStringLiteral("DARVOSETUP"),
        QStringLiteral("CREATE TABLE LANGCODE (KOD TEXT, ADI TEXT);"
                       "INSERT INTO LANGCODE VALUES ('tr', 'Türkçe')"));
    createDatabase(QStringLiteral("OTEL"), QStringLiteral("CREATE TABLE RES (ODANO TEXT)"));
    auto c = connect(QStringLiteral("OTEL"));
    // DARVOSETUP.dbo.LANGCODE names a table in the sibling file DATA/DARVOSETUP.sqlite. The file
    // is attached for the query, and the "db..table" form reaches it too, for writes as well as
    // reads.
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT ADI FROM DARVOSETUP.dbo.LANGCODE WHERE KOD=N'tr'"))
                  .toString(),
        QStringLiteral("Türkçe"));
    c->execute(
        QStringLiteral("INSERT INTO DARVOSETUP..LANGCODE (KOD, ADI) VALUES ('en', 'English')"));
    // OTEL is the connection's own database, so OTEL.dbo.RES is its main RES table, which the
    // plain count then sees.
    c->execute(QStringLiteral("INSERT INTO OTEL.dbo.RES (ODANO) VALUES ('101')"));
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT COUNT(*) FROM RES")).toInt(), 1);
    EXPECT_TRUE(c->tableExists(QStringLiteral("DARVOSETUP.dbo.LANGCODE")));
    // With a sibling prefix, tableExists looks only in that file; RES is in OTEL, not DARVOSETUP.
    EXPECT_FALSE(c->tableExists(QStringLiteral("DARVOSETUP..RES")));
    // fieldNames keeps the order the columns were declared in.
    EXPECT_EQ(c->fieldNames(QStringLiteral("DARVOSETUP..LANGCODE")), QStringList({ "KOD", "ADI" }));
    EXPECT_EQ(c->tableNames(QStringLiteral("DARVOSETUP")), QStringList { "LANGCODE" });
    EXPECT_THROW(c->fieldNames(QStringLiteral("NOPE")), db::Error);

    const db::Error missing
        = errorOf([&] { c->scalar(QStringLiteral("SELECT * FROM AUTOLOG..LOG")); });
    EXPECT_EQ(missing.source(), folder.filePath(QStringLiteral("DATA/AUTOLOG.sqlite")));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("DATA/AUTOLOG.sqlite"))));
}

TEST_F(DbConnection, RegisteredFunctions)
{
    createDatabase(QStringLiteral("OTEL"));
    auto c = connect(QStringLiteral("OTEL"));
    // The GETDATE case expects exactly the time handed to ClockGuard. setTurkish makes DATEVALUE
    // read day.month.year.
    ClockGuard clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    sys::FormatSettings::setTurkish();
    struct Case
    {
        const char *expression;
        QVariant expected;
    } cases[] = {
        { "GETDATE()", "2026-03-04 05:06:07" },
        { "LEN(N'Şişli  ')", 5 },
        { "LEN(NULL)", QVariant() },
        { "CHARINDEX('İŞ', 'Bir işlem')", 5 },
        { "CHARINDEX(',B,', ',A,B,', 3)", 3 },
        { "CHARINDEX('x', 'abc')", 0 },
        { "DATEVALUE('16.12.2026')", "2026-12-16" },
        { "TIMEVALUE('08:30:00')", "1899-12-30 08:30:00" },
        { "REVERSE('abç')", "çba" },
        { "UPPER('işlem ılık')", "İŞLEM ILIK" },
        { "LOWER('İŞLEM ILIK')", "işlem ılık" },
        { "LEFT('Vorlane', 3)", "Vor" },
        { "RIGHT('Vorlane', 4)", "lane" },
        { "REPLICATE('ab', 3)", "ababab" },
        { "ISNULL(NULL, 'x')", "x" },
        { "DATEADD(day, 1, '2026-02-28')", "2026-03-01" },
        { "DATEADD(month, 1, '2026-01-31')", "2026-02-28" },
        { "DATEADD(hour, 2, '2026-01-01 23:30:00')", "2026-01-02 01:30:00" },
        { "DATEDIFF(day, '2026-01-01 23:59:00', '2026-01-02 00:01:00')", 1 },
        { "DATEDIFF(month, '2025-12-31', '2026-01-01')", 1 },
        { "DATEPART(weekday, '2026-12-13')", 1 },
        { "YEAR('2026-12-16') * 100 + MONTH('2026-12-16')", 202612 },
        { "CAST('2026-12-16' AS DATETIME)", "2026-12-16 00:00:00" },
        { "CAST('2026-12-16 10:11:12' AS DATE)", "2026-12-16" },
        { "CAST(2 AS DATETIME)", "1900-01-03 00:00:00" },
        { "CAST(12.345 AS DECIMAL(10,2))", 12.35 },
        { "CAST('abcdef' AS VARCHAR(3))", "abc" },
        { "SUBSTRING('abcdef', 2, 3)", "bcd" },
        { "LTRIM(RTRIM('  a  '))", "a" },
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.expression);
        const QVariant v = c->scalar(QStringLiteral("SELECT ") + QString::fromUtf8(k.expression));
        // Cases that expect no value need a null result. Doubles are compared with
        // EXPECT_DOUBLE_EQ, and everything else as text, so integer 5 matches the text "5".
        if (!k.expected.isValid())
            EXPECT_TRUE(v.isNull());
        else if (k.expected.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(v.toDouble(), k.expected.toDouble());
        else
            EXPECT_EQ(v.toString().toStdString(), k.expected.toString().toStdString());
    }
    // An impossible day is an error rather than rolling over into the next month.
    EXPECT_THROW(c->scalar(QStringLiteral("SELECT DATEVALUE('31.02.2026')")), db::Error);

    struct Like
    {
        const char *text;
        const char *pattern;
        bool matches;
    } likes[] = {
        { "İŞLEM", "iş%", true },
        { "ılık", "IL_K", true },
        { "ILIK", "il%", false },
        { "Oda 101", "%[0-9][0-9]1", true },
        { "A-5", "A[^0-9]5", true },
        { "A15", "A[^0-9]5", false },
        { "50%", "50!%", true },
        { "500", "50!%", false },
        { "çay", "[c-d]ay", true },
        { "", "%", true },
        // many '%' against a long text must not backtrack without end
        { "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
            "%a%a%a%a%a%a%a%a%a%a%a%a%b", false },
        { "ab", "a", false },
    };
    for (const auto &l : likes) {
        SCOPED_TRACE(std::string(l.text) + " LIKE " + l.pattern);
        // Text and pattern are bound as parameters, so the pattern reaches LIKE unchanged.
        EXPECT_EQ(c->scalar(QStringLiteral("SELECT ? LIKE ? ESCAPE '!'"),
                       { QString::fromUtf8(l.text), QString::fromUtf8(l.pattern) })
                      .toBool(),
            l.matches);
    }
    // A pattern that changes from row to row is compiled for each row.
    EXPECT_EQ(c->scalar(QStringLiteral(
                  "SELECT COUNT(*) FROM (SELECT 'İŞLEM' AS T, 'iş%' AS P UNION ALL SELECT "
                  "'ILIK', 'il%' UNION ALL SELECT 'ılık', 'IL_K') WHERE T LIKE P"))
                  .toInt(),
        2);
}

TEST_F(DbConnection, RegisteredFunctionsNeverWrapRound)
{
    // Numbers at the ends of 64 bits give a clear error or the server's own answer, never a
    // result that silently wrapped round (an hour added that lands in the past, a long text
    // that comes back empty).
    createDatabase(QStringLiteral("OTEL"));
    auto c = connect(QStringLiteral("OTEL"));
    struct Case
    {
        const char *expression;
        const char *error; // a part of the error text, or null when `expected` is the result
        QVariant expected;
    } cases[] = {
        { "DATEADD(hour, 9223372036854775807, '2026-01-01 00:00:00')", "aralık dışında", {} },
        { "DATEADD(second, -9223372036854775808, '2026-01-01')", "aralık dışında", {} },
        { "DATEADD(day, 1e300, '2026-01-01')", "aralık dışında", {} },
        { "DATEADD(quarter, 1073741824, '2026-01-01')", "tarih aralığı dışında", {} },
        { "DATEADD(month, 2147483647, '2026-01-01')", "tarih aralığı dışında", {} },
        { "DATEADD(day, 2147483647, '2026-01-01')", "tarih aralığı dışında", {} },
        { "DATEADD(year, -2026, '2026-01-01')", "tarih aralığı dışında", {} },
        { "DATEADD(day, 1, 1e300)", "bir tarih değil", {} },
        { "DATEADD(year, 7973, '2026-01-01')", nullptr, "9999-01-01" },
        { "DATEADD(second, -2147483648, '2026-01-01 00:00:00')", nullptr, "1957-12-13 20:45:52" },
        { "REPLICATE('ab', 9223372036854775807)", "çok uzun", {} },
        { "REPLICATE('ab', 4611686018427387904)", "çok uzun", {} },
        { "REPLICATE('', 9223372036854775807)", nullptr, "" },
        { "LEN(REPLICATE('ab', 4000))", nullptr, 8000 },
        { "CHARINDEX('a', 'banana', -9223372036854775808)", nullptr, 2 },
        { "CHARINDEX('a', 'banana', 9223372036854775807)", nullptr, 0 },
        { "CHARINDEX('a', 'banana', 3)", nullptr, 4 },
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.expression);
        const QString sql = QStringLiteral("SELECT ") + QString::fromUtf8(k.expression);
        if (k.error) {
            const db::Error e = errorOf([&] { c->scalar(sql); });
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(k.error))) << e.text().toStdString();
        } else {
            EXPECT_EQ(c->scalar(sql).toString().toStdString(), k.expected.toString().toStdString());
        }
    }
}

TEST_F(DbConnection, TurkishCollation)
{
    createDatabase(QStringLiteral("OTEL"),
        QStringLiteral("CREATE TABLE CONFIG (KEYNAME TEXT COLLATE TURKISH_CI)"));
    auto c = connect(QStringLiteral("OTEL"));
    for (const char *k : { "işlem", "Çay", "cam", "ılık", "İnce", "dal", "Ünye", "us" })
        c->execute(QStringLiteral("INSERT INTO CONFIG VALUES (?)"), { QString::fromUtf8(k) });
    EXPECT_EQ(
        c->scalar(QStringLiteral("SELECT COUNT(*) FROM CONFIG WHERE KEYNAME='İŞLEM'")).toInt(), 1);
    EXPECT_EQ(
        c->scalar(QStringLiteral("SELECT COUNT(*) FROM CONFIG WHERE KEYNAME='ILIK'")).toInt(), 1);
    // 'İ' lowers to 'i', not 'ı', so 'ILİK' does not equal 'ılık'.
    EXPECT_EQ(
        c->scalar(QStringLiteral("SELECT COUNT(*) FROM CONFIG WHERE KEYNAME='ILİK'")).toInt(), 0);
    // The collation can also be applied to a literal comparison.
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT CASE WHEN 'işlem' = 'İŞLEM' COLLATE TURKISH_CI "
                                       "THEN 1 ELSE 0 END"))
                  .toInt(),
        1);
    QStringList order;
    QSqlQuery q = c->run(QStringLiteral("SELECT KEYNAME FROM CONFIG ORDER BY KEYNAME"));
    while (q.next())
        order << q.value(0).toString();
    // Turkish order with case ignored: c, ç, d; ı before i; u before ü.
    EXPECT_EQ(order, QStringList({ "cam", "Çay", "dal", "ılık", "İnce", "işlem", "us", "Ünye" }));
    EXPECT_EQ(sys::turkish::compareCaseInsensitive(QStringLiteral("I"), QStringLiteral("ı")), 0);
    // A text that is a prefix of another sorts first.
    EXPECT_LT(sys::turkish::compareCaseInsensitive(QStringLiteral("ab"), QStringLiteral("abc")), 0);
}

TEST_F(DbConnection, CommandTimeoutInterruptsAndConnectionGoesOn)
{
    createDatabase(QStringLiteral("OTEL"));
    auto c = connect(QStringLiteral("OTEL"));
    // The recursive query never ends by itself; the one-second timeout must interrupt it.
    c->setCommandTimeout(1);
    const db::Error e = errorOf([&] {
        c->scalar(QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I+1 FROM N) "
                                 "SELECT COUNT(*) FROM N"));
    });
    EXPECT_TRUE(e.text().contains(QStringLiteral("zaman aşımı"))) << e.what();
    // After the timeout the same connection still runs statements.
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT 1")).toInt(), 1);
}

// Run by the test below in two processes of this program at once.
TEST_F(DbConnection, ConcurrentInsertWorker)
{
    // The file and tag come from environment variables set by the parent test; a normal run has
    // neither and skips.
    const QString file = qEnvironmentVariable("VORLANE_DB_WORKER_FILE");
    if (file.isEmpty())
        GTEST_SKIP() << "only run as a worker process";
    const QString tag = qEnvironmentVariable("VORLANE_DB_WORKER_TAG");
    Connection c;
    // An absolute file path in a Jet text needs no base folder.
    c.setConnectionString(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(file));
    c.open();
    // 200 steps: odd steps insert alone; even steps read the row count and insert it as SEEN
    // inside one transaction, 100 transactions per process.
    for (int i = 0; i < 200; ++i) {
        if (i % 2) {
            c.execute(QStringLiteral("INSERT INTO T (TAG, N) VALUES (?, ?)"), { tag, i });
        } else {
            c.beginTrans();
            // The parent requires each SEEN to differ, so no two transactions in either process
            // may read the same count before inserting. Any error fails the worker's exit code.
            const int next = c.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt();
            c.execute(
                QStringLiteral("INSERT INTO T (TAG, N, SEEN) VALUES (?, ?, ?)"), { tag, i, next });
            c.commitTrans();
        }
    }
}

TEST_F(DbConnection, TwoProcessesInsertingLoseNoRow)
{
    createDatabase(QStringLiteral("OTEL"),
        QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, TAG TEXT, N INT, SEEN INT)"));
    const QString file = folder.filePath(QStringLiteral("DATA/OTEL.sqlite"));
    std::vector<std::unique_ptr<QProcess>> workers;
    for (const char *tag : { "A", "B" }) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VORLANE_DB_WORKER_FILE"), file);
        env.insert(QStringLiteral("VORLANE_DB_WORKER_TAG"), QString::fromLatin1(tag));
        p->setProcessEnvironment(env);
        // Forwarded channels send the workers' gtest output into this test's output.
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=DbConnection.ConcurrentInsertWorker") });
        workers.push_back(std::move(p));
    }
    for (auto &p : workers) {
        // Each worker gets up to 120 seconds and must end normally with exit code 0.
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }
    auto c = connect(QStringLiteral("OTEL"));
    // 2 processes × 200 inserts = 400 rows, none lost.
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 400);
    // TAG is one letter and N runs from 0 to 199, so 400 distinct TAG||N texts means no row was
    // written twice or dropped.
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT COUNT(DISTINCT TAG || N) FROM T")).toInt(), 400);
    // Each transaction saw every row committed before it: the counts it read are all different.
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT COUNT(DISTINCT SEEN) FROM T WHERE SEEN IS NOT NULL"))
                  .toInt(),
        200);
}

// Run by the test below as another program on the station's files, as the sqlite3 shell is:
// reads each file, prints what it counted, and closes once told to on its input.
TEST_F(DbConnection, OtherProgramReaderWorker)
{
    // The file list comes from an environment variable set by the parent; normal runs skip.
    const QStringList files
        = qEnvironmentVariable("VORLANE_DB_READER_FILES").split(u';', Qt::SkipEmptyParts);
    if (files.isEmpty())
        GTEST_SKIP() << "only run as a worker process";
    std::vector<sqlite3 *> handles;
    for (const QString &file : files) {
        sqlite3 *h = nullptr;
        // Raw sqlite3 handles opened read-write, not Connection, stand for another program on the
        // station's files.
        ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
        // A 5-second busy timeout lets the read wait while the station is writing.
        sqlite3_busy_timeout(h, 5000);
        sqlite3_stmt *stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT COUNT(*) FROM T", -1, &stmt, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        std::printf("counted=%d\n", sqlite3_column_int(stmt, 0));
        sqlite3_finalize(stmt);
        handles.push_back(h);
    }
    // Flushing is needed so the parent sees the counts while this process waits on its input.
    std::fflush(stdout);
    // Any line, or the end of input once the parent closes the channel, makes the worker close its
    // handles; each close must succeed.
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        ADD_FAILURE() << "no word to close";
    for (sqlite3 *h : handles)
        EXPECT_EQ(sqlite3_close(h), SQLITE_OK);
}

// The station re-checks files its connections hold (a second connection on the company file, an
// ATTACH of the set-up file that another connection holds) while another program reads them and
// closes; that program's close must not take the station's WAL away. The second reader stays
// open while the station closes, so the station cannot fold its WAL into the file at its end.
TEST_F(DbConnection, AnotherProgramReadingTheFilesLosesNoWriteOfTheStation)
{
    createDatabase(QStringLiteral("OTEL"), QStringLiteral("CREATE TABLE T (N INT)"));
    createDatabase(QStringLiteral("DARVOSETUP"), QStringLiteral("CREATE TABLE T (N INT)"));
    const QString files = folder.filePath(QStringLiteral("DATA/OTEL.sqlite")) + u';'
        + folder.filePath(QStringLiteral("DATA/DARVOSETUP.sqlite"));
    struct Reader
    {
        QProcess process;
        QStringList counts;
    };
    auto startReader = [&](Reader &reader) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VORLANE_DB_READER_FILES"), files);
        reader.process.setProcessEnvironment(env);
        reader.process.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=DbConnection.OtherProgramReaderWorker") });
        // Reads until both "counted=" lines have arrived or 30 seconds pass without output, then
        // keeps the text after the 8-character prefix of each line.
        QByteArray out;
        while (out.count("counted=") < 2 && reader.process.waitForReadyRead(30000))
            out += reader.process.readAllStandardOutput();
        for (const QByteArray &line : out.split('\n'))
            if (line.startsWith("counted="))
                reader.counts << QString::fromLatin1(line.mid(8));
    };
    // Closing the write channel means fgets returns even if the line were lost. The exit code
    // shows whether every sqlite3_close succeeded.
    auto endReader = [](Reader &reader) {
        reader.process.write("close\n");
        reader.process.closeWriteChannel();
        ASSERT_TRUE(reader.process.waitForFinished(30000));
        EXPECT_EQ(reader.process.exitCode(), 0) << reader.process.readAll().toStdString();
    };

    auto station = connect(QStringLiteral("OTEL"));
    auto setup = connect(QStringLiteral("DARVOSETUP"));
    int written = 0;
    // Two rounds, each with two writes to each file; written ends at 4.
    for (int round = 0; round < 2; ++round) {
        station->execute(QStringLiteral("INSERT INTO T VALUES (?)"), { ++written });
        setup->execute(QStringLiteral("INSERT INTO T VALUES (?)"), { written });
        // The reporting tool's own connection on the company file; an ATTACH of the set-up file.
        auto tool = connect(QStringLiteral("OTEL"));
        EXPECT_TRUE(tool->tableExists(QStringLiteral("DARVOSETUP.dbo.T")));
        EXPECT_EQ(station->scalar(QStringLiteral("SELECT COUNT(*) FROM DARVOSETUP.dbo.T")).toInt(),
            written);
        Reader reader;
        startReader(reader);
        // One count for each file, both equal to the rows written so far.
        EXPECT_EQ(reader.counts, QStringList(2, QString::number(written)));
        endReader(reader);
        // These writes come after the reader closed, so they show the station still writes after
        // that close.
        station->execute(QStringLiteral("INSERT INTO T VALUES (?)"), { ++written });
        setup->execute(QStringLiteral("INSERT INTO T VALUES (?)"), { written });
    }
    Reader last;
    startReader(last);
    // Every commit of the station is what another program reads.
    EXPECT_EQ(last.counts, QStringList(2, QString::number(written)));
    // Closing the station's connections while the last reader still holds both files.
    station.reset();
    setup.reset();
    endReader(last);

    // Fresh connections must find all 4 rows in each file.
    for (const char *name : { "OTEL", "DARVOSETUP" }) {
        auto c = connect(QString::fromLatin1(name));
        EXPECT_EQ(c->scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), written) << name;
    }
}

// A write into a file removed or replaced since the connection opened it would be lost with that
// file; the connection refuses it, naming the file, and stores nothing in the old file either.
TEST_F(DbConnection, WriteIntoAMovedFileIsRefusedAndStoresNothing)
{
    struct Case
    {
        // cases below: a lone statement, beginning a transaction, and writing and committing a
        // transaction begun before the move.
        const char *name;
        bool transactionFirst; // begun before the folder went
        std::function<void(Connection &)> write;
    } cases[] = {
        { "a statement on its own", false,
            [](Connection &c) { c.execute(QStringLiteral("INSERT INTO T VALUES (2)")); } },
        { "a transaction", false, [](Connection &c) { c.beginTrans(); } },
        { "a transaction begun before", true,
            [](Connection &c) {
                c.execute(QStringLiteral("INSERT INTO T VALUES (2)"));
                c.commitTrans();
            } },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Each case makes OTEL again in DATA, which the previous case renamed back, so the old
        // table is dropped first to start from one row.
        createDatabase(QStringLiteral("OTEL"),
            QStringLiteral(
                "DROP TABLE IF EXISTS T;CREATE TABLE T (A INT);INSERT INTO T VALUES (1)"));
        const QString file = folder.filePath(QStringLiteral("DATA/OTEL.sqlite"));
        auto c = connect(QStringLiteral("OTEL"));
        // movedFile is empty while the file is still at its path.
        EXPECT_TRUE(c->movedFile().isEmpty());
        if (k.transactionFirst)
            c->beginTrans();
        // Renaming the whole folder leaves the open file handle on the same file, now under
        // another name, so writes would go there and not to DATA.
        ASSERT_TRUE(QDir().rename(folder.filePath(QStringLiteral("DATA")),
            folder.filePath(QStringLiteral("KALDIRILDI"))));
        // The connection notices the move and reports the original path.
        EXPECT_EQ(c->movedFile(), file);
        const db::Error e = errorOf([&] { k.write(*c); });
        EXPECT_EQ(e.nativeCode(), QStringLiteral("MOVED"));
        EXPECT_EQ(e.source(), file);
        EXPECT_TRUE(e.serverMessage().contains(file)) << e.what();
        // The rollback succeeds in every case, including the first, where no transaction was
        // begun, and leaves no transaction open.
        c->rollbackTrans();
        EXPECT_FALSE(c->inTransaction());
        // No other file is there to open anew.
        EXPECT_THROW(c->reopenIfMoved(), db::Error);
        // The connection is closed before the folder is renamed back.
        c.reset();
        ASSERT_TRUE(QDir().rename(folder.filePath(QStringLiteral("KALDIRILDI")),
            folder.filePath(QStringLiteral("DATA"))));
        auto again = connect(QStringLiteral("OTEL"));
        // Only the setup row is there, so no refused write reached the old file.
        EXPECT_EQ(again->scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
    }
}

// A file put back in place is a new file: the connection opens anew on it.
TEST_F(DbConnection, ConnectionOpensAnewOnAFilePutBackInPlace)
{
    createDatabase(QStringLiteral("OTEL"), QStringLiteral("CREATE TABLE T (A INT)"));
    auto c = connect(QStringLiteral("OTEL"));
    // The file is still in place, so there is nothing to reopen and false comes back.
    EXPECT_FALSE(c->reopenIfMoved());
    const QString file = folder.filePath(QStringLiteral("DATA/OTEL.sqlite"));
    ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".eski")));
    // The old file is renamed aside and a new file is made at the same path, which is a different
    // file to the open connection.
    createDatabase(QStringLiteral("OTEL"), QStringLiteral("CREATE TABLE T (A INT)"));
    EXPECT_EQ(c->movedFile(), file);
    // reopenIfMoved returns true once it opens the file now at the path, and movedFile is empty
    // again.
    EXPECT_TRUE(c->reopenIfMoved());
    EXPECT_TRUE(c->movedFile().isEmpty());
    c->execute(QStringLiteral("INSERT INTO T VALUES (7)"));
    // The new file started with an empty T, so a sum of 7 through a fresh connection shows the
    // insert landed in it.
    EXPECT_EQ(
        connect(QStringLiteral("OTEL"))->scalar(QStringLiteral("SELECT SUM(A) FROM T")).toInt(), 7);
}
