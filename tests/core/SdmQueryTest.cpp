/*
 * Tests the data module's query helpers: which texts count as SELECTs, how RunSql, its numbered
 * variants, the lookups and the report queries open or execute text, and how their failures reach
 * the user, the error log and the caller. The fixture tests share the station's connection and the
 * module's queries, so they inspect query state after each call; showErrors switches between shown
 * and log-only handling through the same Error Handling setting HandleError reads. Further cases
 * pin per-engine SQL literals and dialect choice, the text helpers for quoting, number text,
 * branch and code filters and Turkish letter folding, and modal pickers driven through
 * whenDialogShows.
 */
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/FormatSettings.h"
#include "platform/ui/SilentAbort.h"
#include "tests/support/HotelFixture.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// SQL Server style text; setting it on a closed DB switches Dialect() to SQL Server without
// connecting.
const QString kSqlServerText = QStringLiteral(
    "Provider=SQLOLEDB;User ID=SA;Persist Security Info=False;Initial Catalog=OTEL;Data "
    "Source=SRV");

class SdmQuery : public HotelFixture
{
protected:
    // Writes the flag HandleError reads to choose between showing a message and only logging it.
    void showErrors(bool show)
    {
        sdm().WriteConfig("Error Handling", "Error Mesajlarini Goster", show ? "1" : "0");
    }
    // Whole log as text, or empty when the file does not exist, so checks can search it for
    // substrings.
    QString errorLog()
    {
        QFile f(path("Errors/ErrorLog.Txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Runs `answer` on the modal dialog as soon as it is shown.
    void whenDialogShows(std::function<void(QDialog *)> answer)
    {
        // A zero-delay timer fires once the dialog's own event loop is running, so the call that
        // opens the modal dialog can block in the test body while the answer is given.
        QTimer::singleShot(0, [answer] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            answer(dialog);
        });
    }
};

} // namespace

// Text counts as a query only when "SELECT" in capitals starts at one of the first three
// positions; any two leading characters work, as "(SELECT 1)" shows, while lower case or a SELECT
// further in does not.
TEST(SdmSelectTest, SelectMustStartWithinTheFirstThreeCharacters)
{
    const struct
    {
        const char *text;
        bool query;
    } cases[] = { { "SELECT 1", true }, { " SELECT 1", true }, { "  SELECT 1", true },
        { "   SELECT 1", false }, { "select 1", false }, { "UPDATE A SET B=(SELECT 1)", false },
        { "(SELECT 1)", true }, { "", false } };
    for (const auto &c : cases)
        EXPECT_EQ(TFSDM::IsSelectText(QString::fromLatin1(c.text)), c.query) << c.text;
}

// A query text opens q; other text is executed, so a SELECT with three leading spaces or in lower
// case is not opened as a query and leaves q closed.
TEST_F(SdmQuery, RunSqlOpensQueriesAndExecutesStatements)
{
    sdm().RunSql(QStringLiteral("  SELECT ODANO FROM RES WHERE KNO=1001"));
    ASSERT_TRUE(sdm().q->active());
    EXPECT_EQ(sdm().q->field(0)->asString(), QStringLiteral("101"));

    // Closing first lets the next checks prove that q stayed closed rather than keeping its
    // earlier rows.
    sdm().q->close();
    sdm().RunSql(QStringLiteral("   SELECT ODANO FROM RES WHERE KNO=1001"));
    EXPECT_FALSE(sdm().q->active());
    sdm().RunSql(QStringLiteral("select ODANO FROM RES"));
    EXPECT_FALSE(sdm().q->active());

    // The statement's effect is checked by reading the changed row back.
    sdm().RunSql(QStringLiteral("UPDATE RES SET ODANO='199' WHERE KNO=1005"));
    EXPECT_EQ(sdm().SqlLookupText(QStringLiteral("SELECT ODANO FROM RES WHERE KNO=1005")),
        QStringLiteral("199"));
    EXPECT_TRUE(recorder().messages.isEmpty());
}

TEST_F(SdmQuery, LookupQueryTrimsAndUpperCasesForItsTest)
{
    // OpenLookupQuery trims and upper-cases only for the SELECT test, so this lower-case text with
    // leading spaces still opens qL and returns its row.
    sdm().OpenLookupQuery(QStringLiteral("   select ODANO FROM RES WHERE KNO=1002"));
    ASSERT_TRUE(sdm().qL->active());
    EXPECT_EQ(sdm().qL->field(0)->asString(), QStringLiteral("102"));
}

// With showing on, a failed query gives one message led by "Query Calismadi : " and a SilentAbort;
// with showing off, a failed statement is only logged and the call returns.
TEST_F(SdmQuery, RunSqlErrorsGoToHandleError)
{
    EXPECT_THROW(sdm().RunSql(QStringLiteral("SELECT * FROM YOKTABLO")), ui::SilentAbort);
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_TRUE(recorder().messages.at(0).text.startsWith(QStringLiteral("Query Calismadi : ")));

    showErrors(false);
    recorder().clear();
    sdm().RunSql(QStringLiteral("UPDATE YOKTABLO SET A=1"));
    EXPECT_TRUE(recorder().messages.isEmpty());
    // The log holds the statement text preceded by a space.
    EXPECT_TRUE(errorLog().contains(QStringLiteral(" UPDATE YOKTABLO SET A=1")));
}

// A desk user reads what failed in words; the engine's text, the file and the statement are
// the message's details and go to the error log.
TEST_F(SdmQuery, FailedQueriesSpeakTheUsersWordsAndKeepTheEngineTextInTheDetails)
{
    // Each case runs one helper against a missing table and checks that the shown text, the
    // details and the log divide the error as the comment above says.
    const QString select = QStringLiteral("SELECT * FROM YOKTABLO");
    const QString statement = QStringLiteral("UPDATE YOKTABLO SET A=1");
    const struct
    {
        const char *name;
        std::function<void(TFSDM &)> run;
        QString statement;
        // Start of the shown text; empty where the message begins directly with the user's words.
        const char *lead;
        const char *table = "YOKTABLO"; // the one the engine finds missing
    } cases[] = {
        { "RunSql query", [&](TFSDM &m) { m.RunSql(select); }, select, "Query Calismadi : " },
        { "RunSql statement", [&](TFSDM &m) { m.RunSql(statement); }, statement, "" },
        { "lookup query", [&](TFSDM &m) { m.OpenLookupQuery(select); }, select,
            "Query Calismadi : " },
        { "report query", [&](TFSDM &m) { m.OpenReportQuery(select); }, select,
            "Query Calismadi : " },
        { "numbered run", [&](TFSDM &m) { m.RunSql2(select); }, select, "Query Calismadi : " },
        { "whole-number lookup", [&](TFSDM &m) { m.SqlLookupInt(select); }, select, "" },
        { "query into a dataset",
            [&](TFSDM &m) {
                // A null pointer asks OpenQueryInto to create the dataset.
                db::DataSet *dataset = nullptr;
                m.OpenQueryInto(dataset, select);
            },
            select, "" },
        { "audit row",
            [&](TFSDM &m) {
                // Dropping LOG makes WriteLog's insert fail, so the engine names LOG instead of
                // YOKTABLO.
                m.ExecQuery(QStringLiteral("DROP TABLE LOG"));
                m.WriteLog(QStringLiteral("RES"), QStringLiteral("1"), QStringLiteral("SIL"), {});
            },
            QStringLiteral("INSERT INTO LOG"), "Log Kaydedilemedi; ", "LOG" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recorder().clear();
        // Removing the log per case makes each errorLog check see only this case's entry.
        QFile::remove(path("Errors/ErrorLog.Txt"));
        // Some helpers abort after showing and others return, so the abort is swallowed and only
        // the message is checked.
        try {
            c.run(sdm());
        } catch (const ui::SilentAbort &) {
        }
        ASSERT_FALSE(recorder().messages.isEmpty());
        const ui::MessageRequest &m = recorder().messages.first();
        // The shown text starts with the case's lead and ends with the not-found sentence naming
        // the table.
        EXPECT_TRUE(m.text.startsWith(QString::fromUtf8(c.lead))) << m.text.toStdString();
        const QString table = QString::fromLatin1(c.table);
        // The missing table is named in words.
        EXPECT_TRUE(m.text.endsWith(table + QStringLiteral(" tablosu bulunamadı.")))
            << m.text.toStdString();
        // The engine's wording, the file extension and the engine's name stay out of the shown
        // text.
        for (const QString &hidden : { QStringLiteral("no such table"), QStringLiteral(".sqlite"),
                 QStringLiteral("SQLite") })
            EXPECT_FALSE(m.text.contains(hidden)) << m.text.toStdString();
        // The raw engine text is rebuilt so the checks can find it in the details and the log.
        const QString engineText = QStringLiteral("no such table: ") + table;
        EXPECT_TRUE(m.details.contains(engineText)) << m.details.toStdString();
        EXPECT_TRUE(m.details.contains(c.statement)) << m.details.toStdString();
        EXPECT_TRUE(m.details.contains(QStringLiteral(".sqlite"))) << m.details.toStdString();
        EXPECT_TRUE(errorLog().contains(engineText)) << errorLog().toStdString();
        EXPECT_TRUE(errorLog().contains(c.statement)) << errorLog().toStdString();
    }
}

TEST_F(SdmQuery, LostConnectionEndsTheOperation)
{
    // A company connection that cannot be made reads as lost: the caller must not go on with
    // an empty q, even when errors are only logged.
    showErrors(false);
    stopStation();
    QFile::remove(path("Database.Ini"));
    startStation();
    recorder().clear();
    // With ConnDatabase empty too, nothing lets RunSql reach a database, and it must abort even
    // though showErrors(false) would otherwise let it return.
    ConnDatabase.clear();
    EXPECT_THROW(sdm().RunSql(QStringLiteral("SELECT * FROM RES")), ui::SilentAbort);
    EXPECT_FALSE(sdm().DB->isOpen());
}

// A db::Error counts as a lost connection by SQLSTATE 08S01 or by its provider text, as the
// Turkish HY000 case shows; a syntax error does not.
TEST_F(SdmQuery, ConnectionLostIsRecognisedByCodeOrProviderText)
{
    const db::Error lost(db::Engine::SqlServer, "08S01", "Communication link failure");
    const db::Error turkish(db::Engine::SqlServer, "HY000", "Bağlantı koptu");
    const db::Error syntax(db::Engine::SqlServer, "42000", "Incorrect syntax near 'X'");
    EXPECT_TRUE(TFSDM::IsConnectionLost(lost));
    EXPECT_TRUE(TFSDM::IsConnectionLost(turkish));
    EXPECT_FALSE(TFSDM::IsConnectionLost(syntax));
    // A plain std::runtime_error is not a db::Error and never counts as lost, whatever its text.
    EXPECT_FALSE(TFSDM::IsConnectionLost(std::runtime_error("Bağlantısız")));
}

// RunSql2 shows a failed query as an Information message and returns; RunSql6 lets a statement's
// db::Error escape to the caller.
TEST_F(SdmQuery, NumberedRunSqlShowsQueryErrorsAndRaisesStatementErrors)
{
    sdm().RunSql2(QStringLiteral("SELECT * FROM YOKTABLO"));
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_EQ(recorder().messages.at(0).kind, ui::MsgKind::Information);
    EXPECT_THROW(sdm().RunSql6(QStringLiteral("DELETE FROM YOKTABLO")), db::Error);

    sdm().RunSql5(QStringLiteral("SELECT COUNT(*) FROM RES WHERE DURUM='I'"));
    // Greater than FixedInHouseStays - 1 means at least FixedInHouseStays rows, leaving room for
    // stays other tests add.
    EXPECT_GT(sdm().q5->field(0)->asInteger(), DemoDatabase::FixedInHouseStays - 1);
}

// Report opens return whether rows came: true for one row, false for an empty result.
TEST_F(SdmQuery, ReportQueriesTellWhetherRowsCame)
{
    EXPECT_TRUE(sdm().OpenReportQuery4(QStringLiteral(
        "SELECT TOP 1 RK.MKARTNO AS KARTNO FROM CIN AS R, REZKISI AS RK WHERE R.KNO=RK.KNO "
        "AND R.ODANO='101' ORDER BY KARTNO DESC")));
    EXPECT_EQ(sdm().qRapor4->fieldByName("KARTNO")->asString(), QStringLiteral("100002"));
    EXPECT_FALSE(sdm().OpenDateQuery(QStringLiteral("SELECT TARIH FROM PTARIH WHERE 1=0")));
    // The connection argument runs the query on DBSetup instead of DB.
    EXPECT_TRUE(sdm().OpenReportQuery(QStringLiteral("SELECT * FROM LANGCODE"), sdm().DBSetup));

    // TryOpenReportQuery fails quietly: false and no message.
    EXPECT_FALSE(sdm().TryOpenReportQuery(QStringLiteral("SELECT * FROM YOKTABLO")));
    EXPECT_TRUE(recorder().messages.isEmpty());

    showErrors(false);
    // With showing off, a failing OpenReportQuery returns false and the "Query Calismadi : " text
    // goes to the log.
    EXPECT_FALSE(sdm().OpenReportQuery(QStringLiteral("SELECT * FROM YOKTABLO")));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Query Calismadi : ")));
}

TEST_F(SdmQuery, OpenQueryIntoCreatesTheDatasetAndClosesTheConnectionOnError)
{
    db::DataSet *dataset = nullptr;
    EXPECT_TRUE(sdm().OpenQueryInto(dataset, QStringLiteral("SELECT * FROM RES")));
    ASSERT_NE(dataset, nullptr);
    // The created dataset is parented to the module, so the module's object tree owns and deletes
    // it.
    EXPECT_EQ(dataset->parent(), &sdm());

    showErrors(false);
    int closed = 0;
    // Counts disconnects: a failing OpenQueryInto closes DB exactly once.
    sdm().DB->AfterDisconnect = [&closed](db::Connection &) { ++closed; };
    EXPECT_FALSE(sdm().OpenQueryInto(dataset, QStringLiteral("SELECT * FROM YOKTABLO")));
    EXPECT_EQ(closed, 1);
    // Unhooked so the callback's reference to the local counter is not used after the test.
    sdm().DB->AfterDisconnect = nullptr;
    // The next use opens it again.
    EXPECT_TRUE(sdm().OpenQueryInto(dataset, QStringLiteral("SELECT * FROM RES")));
}

// A non-numeric report timeout makes RunSql throw invalid_argument before executing, so the row
// keeps its old value.
TEST_F(SdmQuery, BadReportTimeoutStopsBeforeTheStatementRuns)
{
    sdm().WriteConfig("Raporlar", "Zaman Asimi Suresi", "abc");
    // Confirms a database is set, so the throw can only come from the timeout setting.
    ASSERT_FALSE(ConnDatabase.isEmpty());
    EXPECT_THROW(sdm().RunSql(QStringLiteral("UPDATE RES SET ODANO='999' WHERE KNO=1001")),
        std::invalid_argument);
    EXPECT_EQ(sdm().SqlLookupText(QStringLiteral("SELECT ODANO FROM RES WHERE KNO=1001")),
        QStringLiteral("101"));
}

// Each lookup has an empty value: an empty text with qL left closed, a fixed date for no rows, and
// 0 plus one Information message for a failed whole-number lookup.
TEST_F(SdmQuery, SingleValueLookups)
{
    EXPECT_EQ(sdm().SqlLookupText(QStringLiteral("SELECT AD FROM REZKISI WHERE MKARTNO='100003'")),
        QStringLiteral("Şükrü"));
    EXPECT_EQ(sdm().SqlLookupText(QStringLiteral("SELECT AD FROM REZKISI WHERE 1=0")), QString());
    EXPECT_FALSE(sdm().qL->active());
    EXPECT_EQ(
        sdm().SqlLookupDate(QStringLiteral("SELECT TARIH FROM PTARIH")).date(), businessDate());
    EXPECT_EQ(sdm().SqlLookupDate(QStringLiteral("SELECT TARIH FROM PTARIH WHERE 1=0")).date(),
        QDate(1899, 12, 30));
    EXPECT_EQ(sdm().SqlLookupInt(QStringLiteral("SELECT COUNT(*) FROM RES WHERE KNO=1001")), 1);

    EXPECT_EQ(sdm().SqlLookupInt(QStringLiteral("SELECT * FROM YOKTABLO")), 0);
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_EQ(recorder().messages.at(0).kind, ui::MsgKind::Information);
}

// A failing lookup shows the error and stops the caller; with error messages off it gives its
// empty value and the error goes to the log. Either way the lookup query is left closed.
TEST_F(SdmQuery, FailedSingleValueLookupsSayWhyOrGiveTheirEmptyValue)
{
    const QString bad = QStringLiteral("SELECT AD FROM YOKTABLO");
    const struct
    {
        const char *lookup;
        std::function<bool()> givesEmpty;
    } cases[] = {
        { "text", [&] { return sdm().SqlLookupText(bad).isEmpty(); } },
        { "date", [&] { return sdm().SqlLookupDate(bad).date() == QDate(1899, 12, 30); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lookup);
        sdm().WriteConfig("Error Handling", "Error Mesajlarini Goster", "1");
        recorder().clear();
        // With showing on the lookup aborts, so givesEmpty never returns a value.
        EXPECT_THROW(c.givesEmpty(), ui::SilentAbort);
        EXPECT_FALSE(sdm().qL->active());
        ASSERT_EQ(recorder().messages.size(), 1);
        EXPECT_EQ(recorder().messages.at(0).kind, ui::MsgKind::Error);
        // The table name is checked in the details, where the engine's text goes.
        EXPECT_TRUE(recorder().messages.at(0).details.contains(QStringLiteral("YOKTABLO")))
            << recorder().messages.at(0).details.toStdString();

        // Switched off inside the loop and on again at the top of the next case, so each case sees
        // both settings.
        sdm().WriteConfig("Error Handling", "Error Mesajlarini Goster", "0");
        QFile::remove(path("Errors/ErrorLog.Txt"));
        recorder().clear();
        EXPECT_TRUE(c.givesEmpty());
        EXPECT_FALSE(sdm().qL->active());
        EXPECT_TRUE(recorder().messages.isEmpty());
        QFile log(path("Errors/ErrorLog.Txt"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(log.readAll().contains("YOKTABLO"));
    }
}

// OpenQuery returns a query already open for the caller, ExecQuery returns the affected row count
// (two REZKISI rows for 1001), and a failing OpenQuery lets its db::Error escape rather than going
// to HandleError.
TEST_F(SdmQuery, OwnedQueriesAndStatements)
{
    auto query
        = sdm().OpenQuery(QStringLiteral("SELECT KNO FROM RES WHERE DURUM='O' ORDER BY KNO"));
    ASSERT_TRUE(query->active());
    EXPECT_EQ(query->field(0)->asInteger(), 1005);
    EXPECT_EQ(sdm().ExecQuery(QStringLiteral("UPDATE REZKISI SET MKARTNO=NULL WHERE KNO=1001")), 2);
    EXPECT_THROW(sdm().OpenQuery(QStringLiteral("SELECT * FROM YOKTABLO")), db::Error);
}

TEST_F(SdmQuery, ProgramDateLiteral)
{
    // The business date quoted as a SQLite date literal; appended to a WHERE it matches PTARIH's
    // row.
    EXPECT_EQ(sdm().SqlProgramDate(), QStringLiteral("'2024-05-17'"));
    EXPECT_EQ(sdm().SqlLookupInt(QStringLiteral("SELECT COUNT(*) FROM PTARIH WHERE TARIH=")
                  + sdm().SqlProgramDate()),
        1);
}

// Literals follow Dialect(): SQLite gets a dashed date and a space before the time, SQL Server a
// compact date and 'T' before the time.
TEST_F(SdmQuery, LiteralsPerEngine)
{
    const QDate day(2024, 5, 17);
    const QDateTime moment(day, QTime(9, 5, 7));
    EXPECT_EQ(sdm().Dialect().engine(), db::Engine::SQLite);
    EXPECT_EQ(sdm().SqlDateLiteral(day), QStringLiteral("'2024-05-17'"));
    EXPECT_EQ(sdm().SqlDateTimeLiteral(moment), QStringLiteral("'2024-05-17 09:05:07'"));

    // Closing and then setting a SQL Server text switches the dialect without connecting.
    sdm().DB->close();
    sdm().DB->setConnectionString(kSqlServerText);
    EXPECT_EQ(sdm().Dialect().engine(), db::Engine::SqlServer);
    EXPECT_EQ(sdm().SqlDateLiteral(day), QStringLiteral("'20240517'"));
    EXPECT_EQ(sdm().SqlDateTimeLiteral(moment), QStringLiteral("'2024-05-17T09:05:07'"));
    // Both patterns are accepted; here MM means minutes, so 9:05:07 becomes '09:05'.
    EXPECT_EQ(sdm().SqlTimeLiteral("HH:MM", QTime(9, 5, 7)), QStringLiteral("'09:05'"));
    EXPECT_EQ(sdm().SqlTimeLiteral("hh:nn:ss", QTime(9, 5, 7)), QStringLiteral("'09:05:07'"));
}

// Before the company connection has a text, SQL is built for the engine the settings name: a
// server folder and the single file are SQLite, any other server name is SQL Server.
TEST_F(SdmQuery, DialectWithoutATextFollowsTheSettings)
{
    // SqlServerMode and ConnServer are shared state, saved here and restored at the end.
    const bool mode = SqlServerMode;
    const QString server = sdm().ConnServer;
    sdm().DB->close();
    // An empty text makes Dialect() fall back to ConfiguredEngine().
    sdm().DB->setConnectionString(QString());
    const struct
    {
        bool serverMode;
        const char *serverName;
        db::Engine engine;
    } cases[] = {
        { true, "sqlite:DB", db::Engine::SQLite },
        { true, "SQLITE:/srv/vorlane", db::Engine::SQLite },
        { true, "OTELSRV\\DARVOSQL", db::Engine::SqlServer },
        { false, "OTELSRV\\DARVOSQL", db::Engine::SQLite },
        { false, "", db::Engine::SQLite },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.serverName);
        SqlServerMode = c.serverMode;
        sdm().ConnServer = QString::fromUtf8(c.serverName);
        EXPECT_EQ(sdm().ConfiguredEngine(), c.engine);
        // Dialects are compared by address: Dialect() and CurrentDialect() return the very object
        // dialectFor gives.
        EXPECT_EQ(&sdm().Dialect(), &db::dialectFor(c.engine));
        EXPECT_EQ(&TFSDM::CurrentDialect(), &db::dialectFor(c.engine));
    }
    SqlServerMode = mode;
    sdm().ConnServer = server;
}

TEST(SdmTextHelpers, SqlQuoted)
{
    // Quotes are doubled and the text wrapped in single quotes, so "1' OR '1'='1" stays one
    // literal.
    const char *cases[][2] = { { "", "''" }, { "100001", "'100001'" }, { "O'Brien", "'O''Brien'" },
        { "''", "''''''" }, { "1' OR '1'='1", "'1'' OR ''1''=''1'" } };
    for (const auto &c : cases)
        EXPECT_EQ(TFSDM::SqlQuoted(QString::fromUtf8(c[0])), QString::fromUtf8(c[1])) << c[0];
}

TEST(SdmTextHelpers, FloatToSqlText)
{
    // In these cases '.' is the decimal separator, no trailing zeros appear and a whole value
    // shows without a fraction.
    EXPECT_EQ(TFSDM::FloatToSqlText(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(TFSDM::FloatToSqlText(-0.25), QStringLiteral("-0.25"));
    EXPECT_EQ(TFSDM::FloatToSqlText(1234567.125), QStringLiteral("1234567.125"));
    EXPECT_EQ(TFSDM::FloatToSqlText(800), QStringLiteral("800"));
}

// Comma-separated codes become an IN subquery on SUBELER; outer commas are ignored, blank or
// comma-only input gives " 1=1 ", quotes are doubled and a non-ASCII code gets the N prefix.
TEST(SdmTextHelpers, BranchFilterSql)
{
    // Expected text for the rows whose second column is null.
    const QString ab
        = QStringLiteral(" (SUBEID IN (SELECT SUBEID FROM SUBELER WHERE SUBEKODU IN ('A','B') )) ");
    const char *cases[][2] = {
        { "A,B", nullptr },
        { ",A,B,", nullptr },
        { "", " 1=1 " },
        { "   ", " 1=1 " },
        { ",", " 1=1 " },
        { "O'K", " (SUBEID IN (SELECT SUBEID FROM SUBELER WHERE SUBEKODU IN ('O''K') )) " },
        { "MERKEZ,ŞUBE",
            " (SUBEID IN (SELECT SUBEID FROM SUBELER WHERE SUBEKODU IN ('MERKEZ',N'ŞUBE') )) " },
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            TFSDM::BranchFilterSql(QString::fromUtf8(c[0])), c[1] ? QString::fromUtf8(c[1]) : ab)
            << c[0];
}

TEST(SdmTextHelpers, CodeListFilterSql)
{
    // Each code becomes a LIKE on ",code," and the list ends with an OR that accepts empty or null
    // columns; an empty list gives no filter at all.
    EXPECT_EQ(TFSDM::CodeListFilterSql(QString(), "COL"), QString());
    EXPECT_EQ(TFSDM::CodeListFilterSql("A", "COL"),
        QStringLiteral("(COL LIKE '%,A,%') OR  ISNULL(COL,'')=''"));
    EXPECT_EQ(TFSDM::CodeListFilterSql(",A,B,", "MASRAF"),
        QStringLiteral("(MASRAF LIKE '%,A,%') OR (MASRAF LIKE '%,B,%') OR  "
                       "ISNULL(MASRAF,'')=''"));
    EXPECT_EQ(TFSDM::CodeListFilterSql("X'Y", "C"),
        QStringLiteral("(C LIKE '%,X''Y,%') OR  ISNULL(C,'')=''"));
    // A code's "[" is itself, not the start of a set; Turkish letters keep a Unicode literal.
    EXPECT_EQ(TFSDM::CodeListFilterSql("A[1,Ş", "C"),
        QStringLiteral("(C LIKE '%,A[[]1,%') OR (C LIKE N'%,Ş,%') OR  ISNULL(C,'')=''"));
}

TEST(SdmTextHelpers, FoldTurkishLetters)
{
    // Turkish letters map to plain capitals, '&' is dropped while the spaces around it stay, the
    // ends are trimmed and the rest upper-cased; 'ß' is kept.
    const char *cases[][2] = { { "Şube & Kodu", "SUBE  KODU" }, { "çÇşŞıİğĞüÜöÖ", "CCSSIIGGUUOO" },
        { "  &Kaydet ", "KAYDET" }, { "Giriş Çıkış Listeleri", "GIRIS CIKIS LISTELERI" },
        { "straße", "STRAßE" }, { "", "" } };
    for (const auto &c : cases)
        EXPECT_EQ(TFSDM::FoldTurkishLetters(QString::fromUtf8(c[0])), QString::fromUtf8(c[1]))
            << c[0];
}

TEST(SdmTextHelpers, HasProperty)
{
    QObject plain;
    // objectName is a declared QObject property; an unknown name or a null object gives false.
    EXPECT_TRUE(TFSDM::HasProperty(&plain, "objectName"));
    EXPECT_FALSE(TFSDM::HasProperty(&plain, "eTableName"));
    EXPECT_FALSE(TFSDM::HasProperty(nullptr, "objectName"));
}

// On SQL Server the branch list uses ISNULL and +, and with UserBranchCodes set it adds CHARINDEX
// against the comma-wrapped codes.
TEST_F(SdmQuery, BranchListTextsPerEngine)
{
    sdm().DB->close();
    sdm().DB->setConnectionString(kSqlServerText);
    UserBranchCodes.clear();
    // A branch without a name (or code) still shows, not as NULL.
    EXPECT_EQ(sdm().PickBranchesSql(),
        QStringLiteral("SELECT ISNULL(SUBEKODU,'')+' '+ISNULL(SUBEADI,'') FROM SUBELER "));
    UserBranchCodes = QStringLiteral(",MRK,");
    EXPECT_EQ(sdm().PickBranchesSql(),
        QStringLiteral("SELECT ISNULL(SUBEKODU,'')+' '+ISNULL(SUBEADI,'') FROM SUBELER WHERE "
                       "CHARINDEX(','+SUBEKODU+',',',MRK,')>0"));

    // On SQLite the per-engine form runs and finds the user's branch only.
    stopStation();
    startStation();
    UserBranchCodes = QStringLiteral(",MRK,");
    sdm().DB->execute(QStringLiteral("INSERT INTO SUBELER (SUBEID,SUBEKODU,SUBEADI) VALUES "
                                     "(2,'SHL','Sahil')"));
    sdm().RunSql(sdm().PickBranchesSql());
    ASSERT_TRUE(sdm().q->active());
    EXPECT_EQ(sdm().q->recordCount(), 1);
    EXPECT_EQ(sdm().q->field(0)->asString(), QStringLiteral("MRK Merkez"));
    // A branch without a name is listed by its code.
    sdm().DB->execute(QStringLiteral("INSERT INTO SUBELER (SUBEID,SUBEKODU,SUBEADI) VALUES "
                                     "(3,'ADS',NULL)"));
    UserBranchCodes = QStringLiteral(",ADS,");
    sdm().RunSql(sdm().PickBranchesSql());
    ASSERT_EQ(sdm().q->recordCount(), 1);
    // The trailing space remains because only the missing name becomes empty.
    EXPECT_EQ(sdm().q->field(0)->asString(), QStringLiteral("ADS "));
    UserBranchCodes.clear();
}

// The picker shows one checkbox per row and ticks rows whose code is in the comma-wrapped list; OK
// rebuilds the list from the ticks in row order, and Cancel gives back the list passed in.
TEST_F(SdmQuery, PickCodesFromQueryRebuildsTheListFromTheTicks)
{
    sdm().DB->execute(QStringLiteral("INSERT INTO SUBELER (SUBEID,SUBEKODU,SUBEADI) VALUES "
                                     "(2,'SHL','Sahil')"));
    const QString select = QStringLiteral("SELECT SUBEKODU||' '||SUBEADI FROM SUBELER ORDER BY "
                                          "SUBEID");
    QString result;
    QStringList ticked;
    whenDialogShows([&](QDialog *dialog) {
        auto *list = dialog->findChild<QListWidget *>("CLB");
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                ticked << list->item(i)->text();
        // Ticking the second row adds SHL after MRK.
        list->item(1)->setCheckState(Qt::Checked);
        dialog->accept();
    });
    sdm().PickCodesFromQuery(select, QStringLiteral(",MRK,"), result);
    EXPECT_EQ(ticked, QStringList { "MRK Merkez" });
    EXPECT_EQ(result, QStringLiteral(",MRK,SHL,"));

    // Without the outer commas nothing is ticked; OK with nothing ticked empties the list.
    ticked.clear();
    whenDialogShows([&](QDialog *dialog) {
        auto *list = dialog->findChild<QListWidget *>("CLB");
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                ticked << list->item(i)->text();
        dialog->accept();
    });
    // Without the outer commas no code matches, so nothing starts ticked.
    sdm().PickCodesFromQuery(select, QStringLiteral("MRK,SHL"), result);
    EXPECT_TRUE(ticked.isEmpty());
    EXPECT_EQ(result, QString());

    whenDialogShows([](QDialog *dialog) { dialog->reject(); });
    sdm().PickCodesFromQuery(select, QStringLiteral(",SHL,"), result);
    // Cancelled, so result is the list passed in, not the empty text from before.
    EXPECT_EQ(result, QStringLiteral(",SHL,"));
}

// The editor's fields become the SQL Server text, the password field hides its input, and a ';' in
// the password is quoted; Cancel gives an empty text.
TEST_F(SdmQuery, ConnectionTextEditorBuildsTheServerText)
{
    whenDialogShows([](QDialog *dialog) {
        dialog->findChild<QLineEdit *>("edtServer")->setText("SRV\\INST");
        dialog->findChild<QLineEdit *>("edtLogin")->setText("otel");
        auto *password = dialog->findChild<QLineEdit *>("edtPassword");
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        password->setText("a;b");
        dialog->findChild<QLineEdit *>("edtDatabase")->setText("OTEL");
        dialog->accept();
    });
    EXPECT_EQ(sdm().EditConnectionString(),
        QStringLiteral("Provider=SQLOLEDB;User ID=otel;Password=\"a;b\";Persist Security "
                       "Info=True;Initial Catalog=OTEL;Data Source=SRV\\INST"));

    whenDialogShows([](QDialog *dialog) { dialog->reject(); });
    EXPECT_EQ(sdm().EditConnectionString(), QString());
}
