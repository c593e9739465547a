// The server-mode grid on the wire: the count, the pages, the footer totals and the groups the
// model sends through QODBC and FreeTDS, and what it makes of the scripted server's answers.

#include "platform/db/Connection.h"
#include "platform/grid/ServerModeModel.h"
#include "tests/support/TdsServer.h"
#include "tests/support/WireFixture.h"

#include <gtest/gtest.h>

namespace {

using grid::ServerModeModel;
using grid::SummaryKind;

// The report as the tests give it, and Derived the same text wrapped as a derived table named T,
// which every generated statement is expected to read from, e.g. the count becomes "SELECT
// COUNT(*) FROM (" + report + ") T".
const QString Report = QStringLiteral("SELECT ID, ADI, TUTAR, TARIH FROM KONAK WHERE AKTIF = 1");
const QString Derived
    = QStringLiteral("(SELECT ID, ADI, TUTAR, TARIH FROM KONAK WHERE AKTIF = 1) T");

// Each test gets a started scripted server with two rules: one answers the first-row probe with
// four typed columns, and one answers any count over a derived table with 5; an open connection;
// and an empty request log.
class WireServerMode : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test at once, so no test body runs against a server that is
        // not listening.
        ASSERT_TRUE(server.start())
            << "the scripted TDS server did not start: " << server.error().toStdString();
        // The Data Source is the scripted server's own name, so the connection string reaches it
        // and no real server.
        connection.setConnectionString(
            QStringLiteral("Provider=SQLOLEDB;User ID=otel;Password=gizli;Persist Security "
                           "Info=True;Initial Catalog=OTEL;Data Source=")
            + server.serverName());
        // The report's fields from its first row, and five rows in all.
        server.rule(QStringLiteral("^SELECT TOP 1 "), R"([{"columns": [["ID", "int"],
            ["ADI", "nvarchar"], ["TUTAR", "decimal", 2], ["TARIH", "datetime"]],
            "rows": [[1, "Ayşe", "10.50", "2024-05-01 00:00:00"]]}])");
        // The count answers 5 for every test, so with pages of 2 the grid holds three pages: rows
        // 0-1, 2-3 and 4.
        server.rule(QStringLiteral("^SELECT COUNT\\(\\*\\) FROM \\("),
            R"([{"columns": [["", "int"]], "rows": [[5]]}])");
        connection.open();
        // The connection's login and session traffic is cleared here, so sent() and only() see
        // only the statements the model itself sends.
        server.clearRequests();
    }
    void TearDown() override
    {
        // On failure, every recorded request is printed with its kind, procedure, text,
        // transaction flag and arguments, to show what actually went over the wire.
        if (HasFailure())
            for (const auto &r : server.requests())
                qInfo().noquote() << r.kind << r.rpc << r.text << r.transaction << r.args;
        // Read failures reported by the model fail the test here, even when every other
        // expectation in its body passed.
        EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
        // The model is closed before its connection, and the check for session settings inside
        // calls runs only after all traffic has ended.
        model.close();
        connection.close();
        wire::expectNoSessionSetInCalls(server);
        server.stop();
    }

    // Keys default to ID; pass an empty string for a result with no key. The page size of 2 fixes
    // the offsets the rules match on, e.g. row 2 sits on the page fetched at OFFSET 2.
    void openModel(const QString &sql, const QString &keys = QStringLiteral("ID"))
    {
        model.setConnection(&connection);
        model.setSql(sql);
        model.setKeyFields(keys);
        model.setPageSize(2);
        // Connected before open(), so a failure while opening is caught too.
        QObject::connect(
            &model, &ServerModeModel::readFailed, [this](const QString &m) { failures << m; });
        model.open();
    }
    // The one statement sent whose text holds `needle`, read forward only.
    TdsServer::Request only(const QString &needle)
    {
        // Exactly one match is expected. value(0) gives a default Request when there is none, so
        // the checks that follow run on empty text instead of crashing.
        const auto found = server.statementsWith(needle);
        EXPECT_EQ(found.size(), 1) << needle.toStdString();
        const TdsServer::Request r = found.value(0);
        // Forward only means a plain statement, not one sent through a server cursor.
        EXPECT_FALSE(r.isCursor()) << r.rpc.toStdString() << " " << r.text.toStdString();
        return r;
    }

    // The text of that statement, to compare with what the model should have sent.
    std::string sent(const QString &needle) { return only(needle).text.toStdString(); }

    TdsServer server;
    db::Connection connection;
    ServerModeModel model;
    QStringList failures; // what the model reported failing under the grid
};

} // namespace

// Row 2 is fetched as the second page, and the model answers from the server's rows and its count.
TEST_F(WireServerMode, TheCountAndAPageAreTheServersTextsAndItsRows)
{
    // The $ anchors the rule to the page that ends the text, starting at offset 2; it answers rows
    // 2 and 3 of the five.
    server.rule(QStringLiteral("OFFSET 2 ROWS FETCH NEXT 2 ROWS ONLY$"),
        R"([{"columns": [["ID", "int"], ["ADI", "nvarchar"], ["TUTAR", "decimal", 2],
             ["TARIH", "datetime"]],
            "rows": [[3, "Çağla", "7.25", "2024-05-03 00:00:00"],
                     [4, "Deniz", null, "2024-05-04 12:15:00"]]}])");
    // The report's own order is its key: the key is not ordered by a second time.
    openModel(Report + QStringLiteral(" ORDER BY ID"));
    EXPECT_EQ(sent(QStringLiteral("SELECT TOP 1")),
        (QStringLiteral("SELECT TOP 1 * FROM ") + Derived).toStdString());
    EXPECT_EQ(sent(QStringLiteral("COUNT(*)")),
        (QStringLiteral("SELECT COUNT(*) FROM ") + Derived).toStdString());
    // The row count comes from the count answer, not from rows fetched.
    EXPECT_EQ(model.rowCount(), 5);

    // Reading row 2 loads the page that holds rows 2 and 3: 2 / 2 = page 1, offset 2.
    EXPECT_EQ(model.value(2, 1).toString(), QStringLiteral("Çağla"));
    // The decimal arrives as the text "7.25" and is read as a number.
    EXPECT_DOUBLE_EQ(model.value(2, 2).toDouble(), 7.25);
    EXPECT_EQ(model.value(3, 0).toInt(), 4);
    // The server's NULL number is no value, not 0.
    EXPECT_TRUE(model.value(3, 2).isNull()) << model.value(3, 2).toString().toStdString();
    EXPECT_EQ(model.value(3, 3).toDateTime(), QDateTime(QDate(2024, 5, 4), QTime(12, 15)));
    EXPECT_EQ(sent(QStringLiteral("OFFSET")),
        (QStringLiteral("SELECT * FROM ") + Derived
            + QStringLiteral(" ORDER BY ID OFFSET 2 ROWS FETCH NEXT 2 ROWS ONLY"))
            .toStdString());
    // Only the fetched page is cached; the probe's row is not counted.
    EXPECT_EQ(model.cachedRowCount(), 2);
}

// With no key and no ORDER BY, the page is ordered by every probed column, bracketed, in column
// order.
TEST_F(WireServerMode, AResultWithoutKeyOrOrderIsPagedByItsColumns)
{
    server.rule(QStringLiteral("OFFSET 0 ROWS"), R"([{"columns": [["ID", "int"],
        ["ADI", "nvarchar"], ["TUTAR", "decimal", 2], ["TARIH", "datetime"]],
        "rows": [[1, "Ayşe", "10.50", "2024-05-01 00:00:00"]]}])");
    // An empty key list, unlike the default ID.
    openModel(Report, QString());
    EXPECT_EQ(model.value(0, 1).toString(), QStringLiteral("Ayşe"));
    EXPECT_EQ(sent(QStringLiteral("OFFSET")),
        (QStringLiteral("SELECT * FROM ") + Derived
            + QStringLiteral(" ORDER BY [ID], [ADI], [TUTAR], [TARIH] OFFSET 0 ROWS FETCH NEXT 2 "
                             "ROWS ONLY"))
            .toStdString());
}

// The totals for several columns go in one statement, and each answer is read by its column's
// kind.
TEST_F(WireServerMode, FooterTotalsAreOneAggregateQueryReadByKind)
{
    server.rule(QStringLiteral("^SELECT COUNT\\(\\[ID\\]\\), SUM\\("), R"([{"columns": [["", "int"],
        ["", "decimal", 2], ["", "datetime"]], "rows": [[4, "1234.50", "2024-05-04 12:15:00"]]}])");
    server.rule(QStringLiteral("^SELECT AVG\\("),
        R"([{"columns": [["", "decimal", 6]], "rows": [["2.500000"]]}])");
    openModel(Report);
    const QMap<int, QVariant> totals = model.summaries(
        { { 2, SummaryKind::Sum }, { 0, SummaryKind::Count }, { 3, SummaryKind::Max } });
    EXPECT_EQ(sent(QStringLiteral("SUM(")),
        (QStringLiteral("SELECT COUNT([ID]), SUM([TUTAR]), MAX([TARIH]) FROM ") + Derived)
            .toStdString());
    EXPECT_DOUBLE_EQ(totals.value(2).toDouble(), 1234.5);
    EXPECT_EQ(totals.value(0).toInt(), 4);
    EXPECT_EQ(totals.value(3).toDateTime(), QDateTime(QDate(2024, 5, 4), QTime(12, 15)));

    // The average of whole numbers keeps its fraction on the server.
    EXPECT_DOUBLE_EQ(model.summary(0, SummaryKind::Average).toDouble(), 2.5);
    // Multiplying by 1.0 makes the server average decimals, so ids averaging 2.5 do not come back
    // truncated to the whole number 2.
    EXPECT_EQ(sent(QStringLiteral("AVG(")),
        (QStringLiteral("SELECT AVG(1.0 * [ID]) FROM ") + Derived).toStdString());
}

TEST_F(WireServerMode, GroupsAreGroupByTextsAndAGroupsValueIsBound)
{
    // The query inside the group also begins like the top-level one, so it matches both rules; the
    // test expects this rule's one-row answer for it.
    server.rule(QStringLiteral("WHERE \\[ADI\\] = "),
        R"([{"columns": [["ADI", "nvarchar"], ["", "int"], ["", "decimal", 2]],
            "rows": [["Ayşe", 2, "21.00"]]}])");
    server.rule(QStringLiteral("^SELECT \\[ADI\\], COUNT\\(\\*\\)"),
        R"([{"columns": [["ADI", "nvarchar"], ["", "int"], ["", "decimal", 2]],
            "rows": [["Ayşe", 2, "21.00"], ["Çağla", 3, null]]}])");
    openModel(Report);
    // Groups on column 1 (ADI) with no outer filter; COUNT(*) is always sent, and SUM is sent for
    // column 2.
    const QList<ServerModeModel::Group> top = model.groups(1, {}, { { 2, SummaryKind::Sum } });
    EXPECT_EQ(sent(QStringLiteral("GROUP BY")),
        (QStringLiteral("SELECT [ADI], COUNT(*), SUM([TUTAR]) FROM ") + Derived
            + QStringLiteral(" GROUP BY [ADI] ORDER BY [ADI]"))
            .toStdString());
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top.at(1).value.toString(), QStringLiteral("Çağla"));
    EXPECT_EQ(top.at(1).count, 3);
    // A NULL sum stays null, not 0.
    EXPECT_TRUE(top.at(1).summaries.value(2).isNull());
    EXPECT_DOUBLE_EQ(top.at(0).summaries.value(2).toDouble(), 21.0);

    // Inside a group: its value goes as a parameter, not into the text.
    server.clearRequests();
    const QList<ServerModeModel::Group> inner
        = model.groups(1, { { 1, QStringLiteral("Ayşe") } }, { { 2, SummaryKind::Sum } }, true);
    const auto request = only(QStringLiteral("GROUP BY"));
    EXPECT_TRUE(request.text.startsWith(QStringLiteral("SELECT [ADI], COUNT(*), SUM([TUTAR]) FROM ")
        + Derived + QStringLiteral(" WHERE [ADI] = @P")))
        << request.text.toStdString();
    EXPECT_TRUE(request.text.endsWith(QStringLiteral(" GROUP BY [ADI] ORDER BY [ADI] DESC")));
    // The only parameter is the group's value, bound as @P.
    ASSERT_EQ(request.args.size(), 1);
    EXPECT_EQ(request.args.at(0)[QStringLiteral("value")].toString(), QStringLiteral("Ayşe"));
    ASSERT_EQ(inner.size(), 1);
    EXPECT_EQ(inner.at(0).count, 2);
}
