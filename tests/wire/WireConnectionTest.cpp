// The server path on the wire: db::Connection, Query and DataSet through QODBC, unixODBC and
// FreeTDS against the scripted TDS server of tests/support. Each test reads what went on the
// wire and what the station made of the answer.

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "tests/support/TdsServer.h"
#include "tests/support/WireFixture.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// A lighter fixture than WireFixture: only the scripted server and a bare db::Connection, with no
// program folder and no TFSDM.
class WireConnection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << "the scripted TDS server did not start: "
                                    << server.error().toStdString();
        connection.setConnectionString(
            QStringLiteral("Provider=SQLOLEDB;User ID=otel;Password=gizli;Persist Security "
                           "Info=True;Initial Catalog=OTEL;Data Source=")
            + server.serverName());
    }
    void TearDown() override
    {
        // The connection is closed while the server still runs, before the session-SET check reads
        // the record.
        connection.close();
        wire::expectNoSessionSetInCalls(server);
        server.stop();
    }

    // Opening writes the login and session batches to the record; clearing them lets a test count
    // only its own statements.
    void openClean()
    {
        connection.open();
        server.clearRequests();
    }

    TdsServer server;
    db::Connection connection;
};

// A query on the connection with the text set.
struct WireQuery
{
    explicit WireQuery(db::Connection &c, const QString &sql)
    {
        q.setConnection(&c);
        q.setSql(sql);
    }
    db::Query q;
};

} // namespace

TEST_F(WireConnection, OpenLogsInAndSetsTheSessionInAPlainBatch)
{
    connection.open();
    const auto all = server.requests();
    // At least the prelogin, the login and one session batch must be in the record.
    ASSERT_GE(all.size(), 3);
    EXPECT_EQ(all.at(0).kind, QStringLiteral("prelogin"));
    const TdsServer::Request &login = all.at(1);
    EXPECT_EQ(login.kind, QStringLiteral("login"));
    EXPECT_EQ(login.raw.value(QStringLiteral("user")).toString(), QStringLiteral("otel"));
    EXPECT_EQ(login.raw.value(QStringLiteral("password")).toString(), QStringLiteral("gizli"));
    EXPECT_EQ(login.raw.value(QStringLiteral("database")).toString(), QStringLiteral("OTEL"));
    // The login record's version string is compared exactly as the script reports it.
    EXPECT_EQ(login.raw.value(QStringLiteral("tds_version")).toString(),
        QStringLiteral("74000004"));

    const auto dateFormat = server.statementsWith(QStringLiteral("SET DATEFORMAT mdy"));
    // The station sends DATEFORMAT exactly once per open, and as a plain batch, so that it stays
    // on the session.
    ASSERT_EQ(dateFormat.size(), 1);
    EXPECT_TRUE(dateFormat.first().isPlainBatch()) << dateFormat.first().rpc.toStdString();
    // The station's own; Qt's ODBC driver sends one of its own before it.
    const auto quoted = server.statementsWith(QStringLiteral("SET QUOTED_IDENTIFIER ON"));
    // Qt's driver sends its own copy first, so the last one is the station's.
    ASSERT_FALSE(quoted.isEmpty());
    EXPECT_TRUE(quoted.last().isPlainBatch()) << quoted.last().rpc.toStdString();

    // The next statement finds both in force on the session.
    server.clearRequests();
    // A request's `session` is the state before it ran, so this UPDATE shows what the open left in
    // force.
    connection.execute(QStringLiteral("UPDATE T SET A=1"));
    const auto next = server.statements();
    ASSERT_EQ(next.size(), 1);
    EXPECT_EQ(next.first().session.value(QStringLiteral("DATEFORMAT")).toString(),
        QStringLiteral("MDY"));
    EXPECT_EQ(next.first().session.value(QStringLiteral("QUOTED_IDENTIFIER")).toString(),
        QStringLiteral("ON"));
}

TEST_F(WireConnection, ARefusedLoginSaysWhyInTheServersWords)
{
    // Set before open(), so the very first login is refused with this number and text.
    server.refuseLogins(18456, QStringLiteral("Login failed for user 'otel'."));
    try {
        connection.open();
        FAIL() << "the login was refused";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.serverMessage().contains(QStringLiteral("Login failed for user 'otel'")))
            << e.text().toStdString();
    }
    // After a refused login the connection is not left marked open.
    EXPECT_FALSE(connection.isOpen());
}

TEST_F(WireConnection, ScalarsAndQueriesReadEveryTypeOfTheServer)
{
    // The rule has no `times`, so it answers every text starting with "SELECT ID": both the scalar
    // below and the query with BUYUK.
    server.rule(QStringLiteral("^SELECT ID"),
        R"([{"columns": [["ID", "int"], ["BUYUK", "bigint"], ["VAR", "bit"], ["ORAN", "float"],
                         ["TUTAR", "decimal", 2], ["ADI", "nvarchar"], ["NOT", "ntext"],
                         ["ZAMAN", "datetime"], ["GUN", "date"]],
            "rows": [[7, 9000000000, 1, 0.25, "1234.56", "Çağrı Şık", "uzun metin",
                      "2024-05-17 10:30:00", "2024-05-17"],
                     [8, null, 0, null, null, null, null, null, null]]}])");
    openClean();
    // scalar() takes the first column of the first row: 7.
    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT ID FROM KONUK")).toInt(), 7);

    WireQuery w(connection, QStringLiteral("SELECT ID, BUYUK FROM KONUK WHERE ODANO=:ODA"));
    // A non-ASCII value checks that the parameter reaches the server unchanged.
    w.q.parameters().setValue(QStringLiteral("ODA"), QStringLiteral("Şık 101"));
    w.q.open();
    ASSERT_EQ(w.q.recordCount(), 2);
    EXPECT_EQ(w.q.fieldByName(QStringLiteral("BUYUK"))->value().toLongLong(), 9000000000LL);
    EXPECT_TRUE(w.q.fieldByName(QStringLiteral("VAR"))->value().toBool());
    EXPECT_DOUBLE_EQ(w.q.fieldByName(QStringLiteral("ORAN"))->value().toDouble(), 0.25);
    // The decimal comes as the text "1234.56" with a scale of 2, and reads back as the double
    // 1234.56.
    EXPECT_DOUBLE_EQ(w.q.fieldByName(QStringLiteral("TUTAR"))->value().toDouble(), 1234.56);
    EXPECT_EQ(w.q.fieldByName(QStringLiteral("ADI"))->value().toString(),
        QStringLiteral("Çağrı Şık"));
    EXPECT_EQ(w.q.fieldByName(QStringLiteral("NOT"))->value().toString(),
        QStringLiteral("uzun metin"));
    EXPECT_EQ(w.q.fieldByName(QStringLiteral("ZAMAN"))->value().toDateTime(),
        QDateTime(QDate(2024, 5, 17), QTime(10, 30)));
    EXPECT_EQ(w.q.fieldByName(QStringLiteral("GUN"))->value().toDate(), QDate(2024, 5, 17));
    w.q.next();
    EXPECT_TRUE(w.q.fieldByName(QStringLiteral("ADI"))->value().isNull());
    EXPECT_TRUE(w.q.fieldByName(QStringLiteral("GUN"))->value().isNull());

    // Reads go forward only: no server cursor, the parameter bound by its type.
    const auto sent = server.statementsWith(QStringLiteral("WHERE ODANO"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_FALSE(sent.first().isCursor()) << sent.first().rpc.toStdString();
    ASSERT_EQ(sent.first().args.size(), 1);
    // `args` holds only the statement's own parameters, here the single :ODA.
    EXPECT_EQ(sent.first().args.at(0)[QStringLiteral("value")].toString(), QStringLiteral("Şık 101"));
    // Matching "varchar" accepts both varchar and nvarchar as the bound type.
    EXPECT_TRUE(sent.first().args.at(0)[QStringLiteral("type")].toString().contains(
        QStringLiteral("varchar")));
}

TEST_F(WireConnection, AWriteGivesTheServersCountAndAnUnknownCountIsNoNumber)
{
    // The three rules give three forms of answer: a count of 2, a count of 0, and a done with no
    // count.
    server.rule(QStringLiteral("WHERE ODANO='101'"), R"([{"count": 2}])");
    server.rule(QStringLiteral("WHERE ODANO='102'"), R"([{"count": 0}])");
    server.rule(QStringLiteral("WHERE ODANO='103'"), R"([{"done": true}])");
    openClean();
    const struct
    {
        const char *room;
        int count;
    } cases[] = { { "101", 2 }, { "102", 0 }, { "103", -1 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.room);
        const QString sql
            = QStringLiteral("UPDATE KONUK SET DURUM=1 WHERE ODANO='%1'").arg(c.room);
        // Each case goes through three paths: execute(), execSQL() on a query without parameters,
        // and execSQL() with a bound parameter.
        EXPECT_EQ(connection.execute(sql), c.count);
        WireQuery w(connection, sql);
        EXPECT_EQ(w.q.execSQL(), c.count);
        // The appended condition does not stop the rule from matching, because the text still
        // holds "WHERE ODANO='<room>'".
        WireQuery bound(connection, sql + QStringLiteral(" AND DURUM<>:D"));
        bound.q.parameters().setValue(QStringLiteral("D"), 1);
        EXPECT_EQ(bound.q.execSQL(), c.count);
    }
    // Every write went forward only: a plain batch or a prepared call, never a server cursor.
    for (const auto &r : server.statements())
        EXPECT_FALSE(r.isCursor()) << r.rpc.toStdString() << " " << r.text.toStdString();
}

TEST_F(WireConnection, AServerErrorCarriesItsNumberAndText)
{
    // The error item carries number, state, class and message, as the server would send them.
    server.rule(QStringLiteral("^DELETE FROM ODA"),
        R"([{"error": {"number": 547, "state": 0, "class": 16,
             "message": "The DELETE statement conflicted with the REFERENCE constraint \"FK_KONUK_ODA\"."}}])");
    openClean();
    WireQuery w(connection, QStringLiteral("DELETE FROM ODA WHERE ODANO=:O"));
    w.q.parameters().setValue(QStringLiteral("O"), QStringLiteral("101"));
    try {
        w.q.execSQL();
        FAIL() << "the server refused the delete";
    } catch (const db::Error &e) {
        // The native code is compared as text.
        EXPECT_EQ(e.nativeCode(), QStringLiteral("547"));
        EXPECT_TRUE(e.serverMessage().contains(QStringLiteral("FK_KONUK_ODA")))
            << e.text().toStdString();
        // statement() carries the text that was sent, so a failure can be traced to its statement.
        EXPECT_TRUE(e.statement().contains(QStringLiteral("DELETE FROM ODA")));
    }
}

TEST_F(WireConnection, ATransactionKeepsItsTemporaryTableOnTheSession)
{
    // Patterns are regular expressions, so ( and * are escaped. The INSERT text does not match
    // this pattern, so the order of the two rules does not matter here.
    server.rule(QStringLiteral("SELECT COUNT\\(\\*\\) FROM #SECIM"),
        R"([{"columns": [["", "int"]], "rows": [[3]]}])");
    server.rule(QStringLiteral("INSERT INTO #SECIM"), R"([{"count": 3}])");
    openClean();
    connection.beginTrans();
    connection.execute(QStringLiteral("CREATE TABLE #SECIM (ID INT)"));
    EXPECT_EQ(connection.execute(QStringLiteral("INSERT INTO #SECIM SELECT ID FROM KONUK")), 3);
    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT COUNT(*) FROM #SECIM")).toInt(), 3);
    connection.execute(QStringLiteral("DROP TABLE #SECIM"));
    connection.commitTrans();

    const auto all = server.requests();
    QStringList tm;
    // tm records carry begin, commit or rollback in `rpc`, as requests() maps them.
    for (const auto &r : all)
        if (r.kind == QLatin1String("tm"))
            tm << r.rpc;
    ASSERT_FALSE(tm.isEmpty());
    EXPECT_EQ(tm.first(), QStringLiteral("begin"));
    EXPECT_TRUE(tm.contains(QStringLiteral("commit"))) << tm.join(u',').toStdString();
    const auto temp = server.statementsWith(QStringLiteral("#SECIM"));
    // Four statements: the create, the insert, the count and the drop.
    ASSERT_EQ(temp.size(), 4);
    for (const auto &r : temp) {
        SCOPED_TRACE(r.text.toStdString());
        // Made, filled and read on the session itself, inside the transaction.
        EXPECT_TRUE(r.isPlainBatch()) << r.rpc.toStdString();
        // Each of the four must also carry the open transaction.
        EXPECT_TRUE(r.transaction);
    }
}

TEST_F(WireConnection, TheDescribeTurnsFormatOnlyOnAndOffOnTheSession)
{
    server.rule(QStringLiteral("^SELECT ODANO, ADI FROM KONUK"),
        R"([{"columns": [["ODANO", "nvarchar"], ["ADI", "nvarchar"]], "rows": []}])");
    openClean();
    // describe() sends three plain batches: FMTONLY ON, the query, then FMTONLY OFF.
    const db::Described d
        = connection.dialect().describe(connection, QStringLiteral("SELECT ODANO, ADI FROM KONUK"));
    EXPECT_TRUE(d.ok) << d.error.toStdString();
    EXPECT_EQ(d.columns, (QStringList { QStringLiteral("ODANO"), QStringLiteral("ADI") }));
    const auto sent = server.statements();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent.at(0).text.trimmed(), QStringLiteral("SET FMTONLY ON"));
    // The query's `session` is the state before it ran, so it shows FMTONLY ON left by the first
    // batch.
    EXPECT_EQ(sent.at(1).session.value(QStringLiteral("FMTONLY")).toString(), QStringLiteral("ON"));
    EXPECT_EQ(sent.at(2).text.trimmed(), QStringLiteral("SET FMTONLY OFF"));
    for (const auto &r : sent)
        EXPECT_TRUE(r.isPlainBatch()) << r.text.toStdString();
    // Nothing of the describe stays on the session.
    server.clearRequests();
    connection.execute(QStringLiteral("UPDATE T SET A=1"));
    // The first statement after the describe finds FMTONLY OFF again.
    EXPECT_EQ(server.statements().first().session.value(QStringLiteral("FMTONLY")).toString(),
        QStringLiteral("OFF"));
}

TEST_F(WireConnection, AServerThatNeverAnswersEndsWithTheCommandTimeout)
{
    // The "hang" item keeps the UPDATE from ever being answered, so only the command timeout can
    // end the call.
    server.rule(QStringLiteral("^UPDATE KONUK"), R"([{"hang": true}])");
    openClean();
    connection.setCommandTimeout(1);
    QElapsedTimer timer;
    timer.start();
    WireQuery w(connection, QStringLiteral("UPDATE KONUK SET DURUM=:D"));
    w.q.parameters().setValue(QStringLiteral("D"), 1);
    EXPECT_THROW(w.q.execSQL(), db::Error);
    // The driver waits one timeout for the answer and one for the cancel's.
    EXPECT_LT(timer.elapsed(), 30000);
}
