// The station's own services on the wire: TFSDM's query services, TDDSet's writes, the counter,
// the schema's texts and the failures a desk user is shown, against the scripted TDS server.

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/DDTransaction.h"
#include "data/VorlaneDB.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/sys/Clock.h"
#include "tests/support/WireFixture.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// Adds scripted customer and card tables to the wire fixture, a dataset opener, and a helper that
// turns a thrown failure into text.
class WireStation : public WireFixture
{
protected:
    // A customer table the datasets read: counter key MUSTERIID, or identity key ID.
    void customers()
    {
        // The optional brackets let both the dataset's [MUSTERI] and the transaction group's bare
        // MUSTERI reads match.
        server.rule(QStringLiteral("^SELECT .*FROM \\[?MUSTERI\\]?"),
            R"([{"columns": [["MUSTERIID", "int"], ["ADI", "nvarchar"]],
                 "rows": [[1, "Ali"], [2, "Can"]]}])");
        // The scripted metadata marks KART's ID as an identity column, which the identity-key test
        // relies on.
        server.rule(QStringLiteral("^SELECT .*FROM \\[?KART\\]?"),
            R"([{"columns": [["ID", "int", "identity"], ["KARTNO", "nvarchar"]],
                 "rows": [[10, "100001"]]}])");
        // The counter batch answers 42, then a done token.
        server.rule(QStringLiteral("SPREADID2"),
            R"([{"columns": [["", "int"]], "rows": [[42]]}, {"done": true}])");
    }
    // Requests are cleared after open, so only the writes that follow are counted.
    void openCustomers(TDDSet &ds, const QString &table = QStringLiteral("MUSTERI"))
    {
        ds.setConnection(sdm().DB);
        ds.seteTableName(table);
        ds.open();
        server.clearRequests();
    }
    // Returns the message of any std::exception that run throws, or an empty string when nothing
    // is thrown; other exception types are not caught.
    QString failure(const std::function<void()> &run)
    {
        try {
            run();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
};

} // namespace

TEST_F(WireStation, TheModuleOpensTheCompanyDatabaseWithItsSessionSettings)
{
    ASSERT_TRUE(sdm().DB->isOpen());
    // The test expects the login as the second recorded request, carrying the catalog and the
    // password from the connection string.
    const auto login = server.requests().value(1);
    EXPECT_EQ(login.kind, QStringLiteral("login"));
    EXPECT_EQ(login.raw.value(QStringLiteral("database")).toString(), QStringLiteral("OTEL"));
    EXPECT_EQ(login.raw.value(QStringLiteral("password")).toString(), QStringLiteral("gizli"));
    // The session settings go exactly once, as one plain batch that also sets QUOTED_IDENTIFIER.
    const auto session = server.statementsWith(QStringLiteral("SET DATEFORMAT mdy"));
    ASSERT_EQ(session.size(), 1);
    EXPECT_TRUE(session.first().isPlainBatch());
    EXPECT_TRUE(session.first().text.contains(QStringLiteral("SET QUOTED_IDENTIFIER ON")));
}

TEST_F(WireStation, QueryServicesSendTheTextAndReadTheAnswer)
{
    server.rule(QStringLiteral("^SELECT ODANO, ADI FROM KONUK"),
        R"([{"columns": [["ODANO", "nvarchar"], ["ADI", "nvarchar"]],
             "rows": [["101", "Ayşe Yılmaz"], ["102", "Çağla Öz"]]}])");
    server.rule(QStringLiteral("^SELECT COUNT\\(\\*\\) FROM KONUK"),
        R"([{"columns": [["", "int"]], "rows": [[2]]}])");
    server.rule(QStringLiteral("^UPDATE KONUK"), R"([{"count": 2}])");
    // Clears the setup traffic so only() sees just the service statements.
    server.clearRequests();

    // RunSql with a SELECT leaves the module's query open on its rows.
    sdm().RunSql(QStringLiteral("SELECT ODANO, ADI FROM KONUK"));
    ASSERT_TRUE(sdm().q->active());
    EXPECT_EQ(sdm().q->recordCount(), 2);
    EXPECT_EQ(sdm().q->fieldByName(QStringLiteral("ADI"))->asString(),
        QStringLiteral("Ayşe Yılmaz"));
    // A write goes to the server exactly as written.
    sdm().RunSql(QStringLiteral("UPDATE KONUK SET DURUM=1 WHERE ODANO='101'"));
    EXPECT_EQ(only(QStringLiteral("UPDATE KONUK")).text,
        QStringLiteral("UPDATE KONUK SET DURUM=1 WHERE ODANO='101'"));

    db::DataSet *into = nullptr;
    EXPECT_TRUE(sdm().OpenQueryInto(into, QStringLiteral("SELECT ODANO, ADI FROM KONUK")));
    ASSERT_NE(into, nullptr);
    // last() moves to the second scripted row.
    into->last();
    EXPECT_EQ(into->fieldByName(QStringLiteral("ADI"))->asString(), QStringLiteral("Çağla Öz"));
    EXPECT_EQ(sdm().SqlLookupInt(QStringLiteral("SELECT COUNT(*) FROM KONUK")), 2);
    // No query service showed the desk user a message.
    EXPECT_TRUE(recorder().messages.isEmpty());
    // None went through a server cursor.
    for (const auto &r : server.statements())
        EXPECT_FALSE(r.isCursor()) << r.rpc.toStdString() << " " << r.text.toStdString();
}

TEST_F(WireStation, ACounterKeyedInsertLeavesTheCountsOnForTheWritesAfterIt)
{
    customers();
    server.rule(QStringLiteral("^INSERT INTO \\[MUSTERI\\]"), R"([{"count": 1}])");
    // The row was changed by another station meanwhile: the server changes nothing.
    server.rule(QStringLiteral("^UPDATE \\[MUSTERI\\]"), R"([{"count": 0}])");
    TDDSet ds;
    openCustomers(ds);
    ds.append();
    // append() has already taken the key from the counter's answer of 42, before any post.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("MUSTERIID"))->asInteger(), 42);
    ds.fieldByName(QStringLiteral("ADI"))->setAsString(QStringLiteral("Deniz"));
    ds.post();

    const auto counter = only(QStringLiteral("SPREADID2"));
    EXPECT_TRUE(counter.isPlainBatch());
    EXPECT_TRUE(counter.text.trimmed().endsWith(QStringLiteral("SET NOCOUNT OFF")))
        << counter.text.toStdString();
    const auto insert = only(QStringLiteral("INSERT INTO [MUSTERI]"));
    EXPECT_EQ(insert.session.value(QStringLiteral("NOCOUNT")).toString(), QStringLiteral("OFF"));
    // Two parameters, the counter key first.
    ASSERT_EQ(insert.args.size(), 2);
    EXPECT_EQ(insert.args.at(0)[QStringLiteral("value")].toInt(), 42);

    // The edit that found no row is refused, as on SQLite.
    ds.edit();
    ds.fieldByName(QStringLiteral("ADI"))->setAsString(QStringLiteral("Deniz Kaya"));
    // The update counted 0 rows, so post throws and failure() returns its message.
    const QString refused = failure([&] { ds.post(); });
    EXPECT_TRUE(refused.contains(QStringLiteral("Güncellenecek kayıt bulunamadı")))
        << refused.toStdString();
    // The refused update went once, as a plain statement, with counts on.
    const auto update = only(QStringLiteral("UPDATE [MUSTERI]"));
    EXPECT_EQ(update.session.value(QStringLiteral("NOCOUNT")).toString(), QStringLiteral("OFF"));
    EXPECT_FALSE(update.isCursor());
}

TEST_F(WireStation, EditsAndDeletesTheServerCountsAreTakenAsCounted)
{
    customers();
    server.rule(QStringLiteral("^UPDATE \\[MUSTERI\\].*@P2"), R"([{"count": 1}])", 1);
    server.rule(QStringLiteral("^UPDATE \\[MUSTERI\\]"), R"([{"done": true}])");
    server.rule(QStringLiteral("^DELETE FROM \\[MUSTERI\\]"), R"([{"count": 0}])");
    TDDSet ds;
    openCustomers(ds);
    ds.edit();
    ds.fieldByName(QStringLiteral("ADI"))->setAsString(QStringLiteral("Ali Rıza"));
    ds.post();
    const auto update = only(QStringLiteral("UPDATE [MUSTERI]"));
    // sp_prepexec prepares and runs the statement in one call, without a cursor.
    EXPECT_EQ(update.rpc, QStringLiteral("sp_prepexec"));
    // The server names no primary key for the table: the row is found by every stored value.
    ASSERT_EQ(update.args.size(), 3);
    EXPECT_EQ(update.args.at(0)[QStringLiteral("value")].toString(), QStringLiteral("Ali Rıza"));
    EXPECT_EQ(update.args.at(1)[QStringLiteral("value")].toInt(), 1);
    EXPECT_EQ(update.args.at(2)[QStringLiteral("value")].toString(), QStringLiteral("Ali"));

    // An answer without a count is neither "no row" nor "done".
    ds.edit();
    ds.fieldByName(QStringLiteral("ADI"))->setAsString(QStringLiteral("Ali Veli"));
    // A reply with no count gets a message of its own, different from the no-row refusal.
    const QString unknown = failure([&] { ds.post(); });
    EXPECT_TRUE(unknown.contains(QStringLiteral("kayıt sayısını bildirmedi")))
        << unknown.toStdString();
    // cancel() leaves the failed edit, so the delete starts from a browsing row.
    ds.cancel();

    // The delete is counted 0, so it is refused as well.
    const QString gone = failure([&] { ds.deleteRecord(); });
    EXPECT_TRUE(gone.contains(QStringLiteral("Silinecek kayıt bulunamadı"))) << gone.toStdString();
    for (const auto &r : server.statements())
        EXPECT_FALSE(r.isCursor()) << r.rpc.toStdString() << " " << r.text.toStdString();
}

TEST_F(WireStation, AnIdentityKeyIsReadInTheInsertsOwnBatch)
{
    customers();
    // The insert's answer carries its count and then a bigint row of 57, in the same response.
    server.rule(QStringLiteral("^INSERT INTO \\[KART\\]"),
        R"([{"count": 1}, {"columns": [["", "bigint"]], "rows": [[57]]}])");
    TDDSet ds;
    openCustomers(ds, QStringLiteral("KART"));
    ds.append();
    ds.fieldByName(QStringLiteral("KARTNO"))->setAsString(QStringLiteral("100002"));
    ds.post();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ID"))->asInteger(), 57);
    const auto insert = only(QStringLiteral("INSERT INTO [KART]"));
    EXPECT_TRUE(insert.text.contains(QStringLiteral("SCOPE_IDENTITY()"))) << insert.text.toStdString();
    EXPECT_FALSE(insert.isCursor());
    EXPECT_TRUE(server.statementsWith(QStringLiteral("@@IDENTITY")).isEmpty());
}

TEST_F(WireStation, ABatchPostWritesInOneTransactionAndReadsItsCounts)
{
    customers();
    server.rule(QStringLiteral("^INSERT INTO MUSTERI"), R"([{"count": 1}])");
    server.rule(QStringLiteral("^UPDATE MUSTERI"), R"([{"count": 1}])");
    TDDTransaction group;
    group.SetCachedUpdates(true);
    TDDSet ds;
    ds.setConnection(sdm().DB);
    ds.seteTableName(QStringLiteral("MUSTERI"));
    // The dataset is joined to the group before Open, and its read traffic is then cleared.
    ds.seteTransaction(&group);
    group.Open();
    server.clearRequests();
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("ADI"))->setAsString(QStringLiteral("Ali Can"));
    ds.post();
    ds.append();
    ds.fieldByName(QStringLiteral("ADI"))->setAsString(QStringLiteral("Deniz"));
    ds.post();
    EXPECT_TRUE(server.statementsWith(QStringLiteral("UPDATE MUSTERI")).isEmpty());
    // Post sends the held update and insert together, and returns true.
    EXPECT_TRUE(group.Post());

    const auto update = only(QStringLiteral("UPDATE MUSTERI"));
    const auto insert = only(QStringLiteral("INSERT INTO MUSTERI"));
    EXPECT_TRUE(update.transaction);
    EXPECT_TRUE(insert.transaction);
    EXPECT_FALSE(update.isCursor());
    EXPECT_FALSE(insert.isCursor());
    // Collects the procedure names of the transaction-manager requests.
    QStringList tm;
    for (const auto &r : server.requests())
        if (r.kind == QLatin1String("tm"))
            tm << r.rpc;
    EXPECT_TRUE(tm.contains(QStringLiteral("commit"))) << tm.join(u',').toStdString();

    // An update the server counted 0 rows for rolls the group back.
    server.clearRules();
    customers();
    server.rule(QStringLiteral("^UPDATE MUSTERI"), R"([{"count": 0}])");
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("ADI"))->setAsString(QStringLiteral("Ali Kaya"));
    ds.post();
    // Cleared after the local post, so only Post's own traffic is checked for the rollback.
    server.clearRequests();
    // Post throws on the 0 count, and the group is rolled back.
    const QString refused = failure([&] { group.Post(); });
    EXPECT_TRUE(refused.contains(QStringLiteral("güncellenemedi"))) << refused.toStdString();
    tm.clear();
    for (const auto &r : server.requests())
        if (r.kind == QLatin1String("tm"))
            tm << r.rpc;
    EXPECT_TRUE(tm.contains(QStringLiteral("rollback"))) << tm.join(u',').toStdString();

    // And so does one the server answered without a count.
    server.clearRules();
    customers();
    server.rule(QStringLiteral("^UPDATE MUSTERI"), R"([{"done": true}])");
    // Another Post is made against this reply, and its message names the missing count.
    const QString unknown = failure([&] { group.Post(); });
    EXPECT_TRUE(unknown.contains(QStringLiteral("satır sayısını bildirmedi")))
        << unknown.toStdString();
}

TEST_F(WireStation, TheSchemasViewProcedureAndFunctionTextsReachTheServerWhole)
{
    // CONFIG is read empty, so no object counts as already made and all three are created.
    server.rule(QStringLiteral("FROM CONFIG"),
        R"([{"columns": [["SECTIONSTR", "nvarchar"], ["KEYNAME", "nvarchar"], ["VALUESTR", "nvarchar"]], "rows": []}])");
    server.rule(QStringLiteral("^DELETE FROM \\[CONFIG\\]"), R"([{"count": 0}])");
    server.rule(QStringLiteral("^INSERT INTO \\[CONFIG\\]"), R"([{"count": 1}])");
    server.clearRequests();
    const QString view = QStringLiteral("SELECT ODANO, ADI FROM KONUK WHERE DURUM=1");
    EXPECT_TRUE(sdm().CreateVersionedView(QStringLiteral("3"), QStringLiteral("VKONUK"), view));
    EXPECT_TRUE(sdm().CreateVersionedProcedure(QStringLiteral("3"), QStringLiteral("PKONUK"),
        QStringLiteral("@ODA NVARCHAR(10) AS SELECT * FROM KONUK WHERE ODANO=@ODA")));
    EXPECT_TRUE(sdm().CreateVersionedFunction(QStringLiteral("3"), QStringLiteral("FKONUK"),
        QStringLiteral("(@ODA NVARCHAR(10)) RETURNS INT AS BEGIN RETURN 1 END")));
    // Each object's expected start: the view and the function by bare name, the procedure as
    // [dbo].[PKONUK].
    const struct
    {
        const char *pattern;
        TFSDM::VersionedKind kind;
    } objects[] = { { "^\\s*CREATE\\s+VIEW\\s+VKONUK\\b", TFSDM::vkView },
        { "^\\s*CREATE\\s+PROCEDURE\\s+\\[dbo\\]\\.\\[PKONUK\\]", TFSDM::vkProcedure },
        { "^\\s*CREATE\\s+FUNCTION\\s+FKONUK\\b", TFSDM::vkFunction } };
    for (const auto &o : objects) {
        // Labels any failure in this pass with the pattern.
        SCOPED_TRACE(o.pattern);
        const QRegularExpression pattern(QString::fromLatin1(o.pattern));
        QList<TdsServer::Request> sent;
        for (const auto &r : server.statements())
            if (pattern.match(r.text).hasMatch())
                sent << r;
        // Exactly one statement creates each object.
        ASSERT_EQ(sent.size(), 1);
        // The object's statement stands alone in its request, never inside a cursor, and its
        // version comment reaches the server as written.
        EXPECT_FALSE(sent.first().isCursor());
        // The expected version comment is built for this kind, version, user and clock; it is
        // trimmed before the compare, so its surrounding whitespace does not matter.
        const QString comment
            = TFSDM::VersionComment(o.kind, QStringLiteral("3"), sdm().User, sys::Clock::now());
        EXPECT_TRUE(sent.first().text.contains(comment.trimmed()))
            << sent.first().text.toStdString() << "\n" << comment.toStdString();
    }
    // The view's body arrives whole inside its CREATE.
    EXPECT_TRUE(server.statementsWith(QStringLiteral("CREATE VIEW VKONUK")).value(0).text.contains(view));
    // Each one's "done" flag is stored after it.
    EXPECT_EQ(server.statementsWith(QStringLiteral("INSERT INTO [CONFIG]")).size(), 3);
    EXPECT_TRUE(recorder().messages.isEmpty());
}

TEST_F(WireStation, AServerErrorIsShownInWordsWithItsNumberAndTextUnderTheDetails)
{
    // A scripted reference-constraint error: number 547, class 16, with the server's wording.
    server.rule(QStringLiteral("^DELETE FROM ODA"),
        R"([{"error": {"number": 547, "state": 0, "class": 16,
             "message": "The DELETE statement conflicted with the REFERENCE constraint \"FK_KONUK_ODA\"."}}])");
    // The service throws after showing its message; the test checks only the message it recorded.
    try {
        sdm().RunSql(QStringLiteral("DELETE FROM ODA WHERE ODANO='101'"));
    } catch (const std::exception &) {
        // the service ends the operation after telling
    }
    ASSERT_EQ(recorder().messages.size(), 1);
    const ui::MessageRequest &m = recorder().messages.first();
    // The desk user gets words in place of the server's wording, while the details keep the error
    // number, the constraint name and the statement.
    EXPECT_FALSE(m.text.contains(QStringLiteral("conflicted"))) << m.text.toStdString();
    EXPECT_FALSE(m.text.isEmpty());
    EXPECT_TRUE(m.details.contains(QStringLiteral("547"))) << m.details.toStdString();
    EXPECT_TRUE(m.details.contains(QStringLiteral("FK_KONUK_ODA"))) << m.details.toStdString();
    EXPECT_TRUE(m.details.contains(QStringLiteral("DELETE FROM ODA WHERE ODANO='101'")));
}

TEST_F(WireStation, AServerThatNeverAnswersEndsTheWriteAndNothingIsReportedStored)
{
    customers();
    server.rule(QStringLiteral("^INSERT INTO \\[MUSTERI\\]"), R"([{"hang": true}])");
    TDDSet ds;
    openCustomers(ds);
    // A command timeout of 1 lets the hanging insert end instead of waiting on the server.
    sdm().DB->setCommandTimeout(1);
    ds.append();
    ds.fieldByName(QStringLiteral("ADI"))->setAsString(QStringLiteral("Deniz"));
    const QString refused = failure([&] { ds.post(); });
    EXPECT_FALSE(refused.isEmpty());
    // The dataset stays in insert state, so the unsaved row is still there to retry or cancel.
    EXPECT_EQ(ds.state(), db::dsInsert);
    // The insert was sent exactly once: no retry went out after the timeout.
    EXPECT_EQ(server.statementsWith(QStringLiteral("INSERT INTO [MUSTERI]")).size(), 1);
}
