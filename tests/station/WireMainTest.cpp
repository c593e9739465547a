// The entry/exit window on the scripted SQL Server: the card check and the pass stored, read on
// the wire.

#include "station/Main.h"
#include "station/Login.h"
#include "data/VorlaneDB.h"
#include "platform/ui/Application.h"
#include "tests/support/WireFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Fixture for the entry/exit window: SetUp scripts the server's answers, then builds the window
// and opens its pass view; edit and readCard find and drive its fields by object name.
class WireMain : public WireFixture
{
protected:
    void SetUp() override
    {
        WireFixture::SetUp();
        // A fatal failure in the base SetUp returns before any rule or window exists; window stays
        // null, which TearDown's reset accepts.
        if (HasFatalFailure())
            return;
        // The business date the window reads; the Giris test expects this day, as a whole day,
        // among the inserted pass's values.
        server.rule(QStringLiteral("^SELECT TARIH FROM PTARIH"),
            R"([{"columns": [["TARIH", "datetime"]], "rows": [["2024-05-17 00:00:00"]]}])");
        // The day's passes: none at first, the stored one after.
        server.rule(QStringLiteral("^SELECT .*FROM \\[?RESGIRISCIKIS"),
            R"([{"columns": [["ID", "int", "identity"], ["KNO", "int"], ["ODANO", "nvarchar"],
                             ["MISAFIR", "nvarchar"], ["GECISTURU", "nvarchar"],
                             ["TARIH", "datetime"], ["SAAT", "datetime"]], "rows": []}])", 1);
        // Once the empty answer above is used up, each later read of the day's passes gets this
        // row with ID 77, the same key the Giris test's INSERT rule hands back.
        server.rule(QStringLiteral("^SELECT .*FROM \\[?RESGIRISCIKIS"),
            R"([{"columns": [["ID", "int", "identity"], ["KNO", "int"], ["ODANO", "nvarchar"],
                             ["MISAFIR", "nvarchar"], ["GECISTURU", "nvarchar"],
                             ["TARIH", "datetime"], ["SAAT", "datetime"]],
                 "rows": [[77, 1002, "102", "Şükrü Çağlar", "GIRIS", "2024-05-17 00:00:00",
                           "1899-12-30 10:30:00"]]}])");
        // The stay found by card: whatever card is sent, this answers room 102 and KNO 1002, which
        // the tests then expect in txtOdaNo and among the stored values.
        server.rule(QStringLiteral("MKARTNO=@P1"),
            R"([{"columns": [["REZKISIID", "int"], ["AD", "nvarchar"], ["SOYAD", "nvarchar"],
                             ["ODANO", "nvarchar"], ["KNO", "int"], ["CITARIHI", "datetime"],
                             ["COUTTARIHI", "datetime"]],
                 "rows": [[5, "Şükrü", "Çağlar", "102", 1002, "2024-05-15 00:00:00",
                           "2024-05-20 00:00:00"]]}])");
        // Built only after every rule is in place, so any query the window makes while opening
        // already has an answer.
        window = std::make_unique<TFMain>();
        window->OpenGirisCikis();
    }
    void TearDown() override
    {
        // The window goes before the base TearDown, while everything the fixture set up for it
        // still exists.
        window.reset();
        WireFixture::TearDown();
    }

    QLineEdit *edit(const char *name)
    {
        return window->findChild<QLineEdit *>(QString::fromLatin1(name));
    }
    // The card reader types the number and Enter.
    void readCard(const QString &card)
    {
        // findChild returns null for a missing name, so a renamed field stops the test here.
        QLineEdit *field = edit("txtKartNo");
        field->setText(card);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // sendEvent delivers the key press synchronously, so the card lookup has run and the
        // fields are filled when readCard returns.
        QApplication::sendEvent(field, &enter);
    }

    std::unique_ptr<TFMain> window;
};

class WireLogin : public WireFixture
{
protected:
    void SetUp() override
    {
        WireFixture::SetUp();
        if (HasFatalFailure())
            return;
        // These outcome globals outlive a single test, so each case starts from not logged in and
        // level 0.
        LoginSucceeded = false;
        UserLevel = 0;
        // The user count answers 1; the pattern is anchored at both ends, so it matches only the
        // bare count statement.
        server.rule(QStringLiteral("^SELECT COUNT\\(\\*\\) FROM \\[USER\\]\\s*$"),
            R"([{"columns": [["", "int"]], "rows": [[1]]}])");
        // The single user row: code DEMO with USERID 5, stored password 1234 with SIFRESIFRELI 0,
        // and YETKISI 7; of the two passwords the test types, only 1234 matches it.
        server.rule(QStringLiteral("^SELECT \\* FROM \\[USER\\] WHERE"),
            R"([{"columns": [["USERID", "int"], ["KODU", "nvarchar"], ["ADI", "nvarchar"],
                             ["SIFRESI", "nvarchar"], ["SIFRESIFRELI", "bit"], ["PASIF", "bit"],
                             ["GRUBU", "nvarchar"], ["YETKISI", "int"], ["SUBEID", "int"]],
                 "rows": [[5, "DEMO", "Demo Kullanıcı", "1234", 0, 0, "GENEL", 7, 1]]}])");
    }
    void logIn(const QString &code, const QString &password)
    {
        // A fresh login form for each attempt, so nothing typed before carries over.
        TFLogin login;
        login.EUserKodu->setText(code);
        login.ESifre->setText(password);
        // Under ui::guarded, as at the button's event boundary, so an exception from the click is
        // handled there instead of leaving the test.
        ui::guarded([&] { login.BtnOkClick(); });
    }
};

} // namespace

TEST_F(WireLogin, TheUsersRowDecidesAndThePasswordNeverTravels)
{
    // Cleared once, before both attempts, so the final loop checks every statement either attempt
    // sent.
    server.clearRequests();
    logIn(QStringLiteral("DEMO"), QStringLiteral("4321"));
    EXPECT_FALSE(LoginSucceeded);
    EXPECT_TRUE(recorder().texts().join(u'\n').contains(QStringLiteral("Şifresi Hatalı")))
        << recorder().texts().join(u'\n').toStdString();
    // The user lookup for the wrong attempt: exactly one such statement, the code inlined as a
    // literal at its end, not opened as a cursor.
    const auto user = server.statementsWith(QStringLiteral("WHERE ((YGRUBU IS NULL)"));
    ASSERT_EQ(user.size(), 1);
    EXPECT_TRUE(user.first().text.endsWith(QStringLiteral("KODU=N'DEMO'")))
        << user.first().text.toStdString();
    EXPECT_FALSE(user.first().isCursor());

    // Only the recorded messages are cleared; the statements keep accumulating for the check
    // below.
    recorder().clear();
    logIn(QStringLiteral("DEMO"), QStringLiteral("1234"));
    EXPECT_TRUE(LoginSucceeded) << recorder().texts().join(u'\n').toStdString();
    // Both come from the scripted user row.
    EXPECT_EQ(sdm().User, QStringLiteral("DEMO"));
    EXPECT_EQ(sdm().UserID, 5);
    // The typed password is compared here; no statement carries it.
    for (const auto &r : server.statements()) {
        // 4321 is what gets searched because 1234 already arrives from the server inside the user
        // row; the wrong password can only appear on the wire if the station sent what was typed.
        EXPECT_FALSE(r.text.contains(QStringLiteral("4321"))) << r.text.toStdString();
        for (const auto &a : r.args)
            EXPECT_NE(a.toObject().value(QStringLiteral("value")).toString(),
                QStringLiteral("4321"));
    }
}

TEST_F(WireMain, ACardFindsItsStayAndGirisStoresThePassReadingItsNewKeyInItsOwnBatch)
{
    // The insert answers an affected count of 1 and then a one-row result holding the new key 77,
    // the shape of one batch that also selects SCOPE_IDENTITY().
    server.rule(QStringLiteral("^INSERT INTO \\[?RESGIRISCIKIS"),
        R"([{"count": 1}, {"columns": [["", "bigint"]], "rows": [[77]]}])");
    server.clearRequests();
    readCard(QStringLiteral("100003"));
    EXPECT_EQ(edit("txtOdaNo")->text(), QStringLiteral("102"));
    EXPECT_EQ(edit("txtMisafir")->text(), QStringLiteral("Şükrü Çağlar"));
    // The card goes as the single parameter @P1 with value 100003, not spliced into the statement
    // text.
    const auto check = only(QStringLiteral("MKARTNO=@P1"));
    EXPECT_FALSE(check.isCursor());
    ASSERT_EQ(check.args.size(), 1);
    EXPECT_EQ(check.args.at(0)[QStringLiteral("value")].toString(), QStringLiteral("100003"));

    window->findChild<QPushButton *>(QStringLiteral("btnGiris"))->click();
    // The new key must come from SCOPE_IDENTITY() within the insert's own batch; no statement may
    // fall back to @@IDENTITY.
    const auto insert = only(QStringLiteral("INSERT INTO [RESGIRISCIKIS]"));
    EXPECT_TRUE(insert.text.contains(QStringLiteral("SCOPE_IDENTITY()"))) << insert.text.toStdString();
    EXPECT_FALSE(insert.isCursor());
    EXPECT_TRUE(server.statementsWith(QStringLiteral("@@IDENTITY")).isEmpty());
    QStringList values;
    // Each argument's value is turned to text through QVariant, so the integer KNO compares as
    // 1002.
    for (const auto &a : insert.args)
        values << a.toObject().value(QStringLiteral("value")).toVariant().toString();
    EXPECT_TRUE(values.contains(QStringLiteral("1002"))) << values.join(u'|').toStdString();
    EXPECT_TRUE(values.contains(QStringLiteral("GIRIS"))) << values.join(u'|').toStdString();
    EXPECT_TRUE(values.contains(QStringLiteral("Şükrü Çağlar"))) << values.join(u'|').toStdString();
    // The business date as a whole day.
    EXPECT_TRUE(values.contains(QStringLiteral("2024-05-17"))
        || values.contains(QStringLiteral("2024-05-17 00:00:00")))
        << values.join(u'|').toStdString();
    // Stored: the stay is cleared and nothing was said.
    EXPECT_EQ(edit("txtOdaNo")->text(), QString());
    EXPECT_TRUE(recorder().messages.isEmpty()) << recorder().messages.value(0).text.toStdString();
}

TEST_F(WireMain, AServerThatNeverAnswersThePassEndsWithTheTimeoutAndNothingPassesForStored)
{
    // Every pass insert hangs, so only the command timeout can end the press.
    server.rule(QStringLiteral("^INSERT INTO \\[?RESGIRISCIKIS"), R"([{"hang": true}])");
    readCard(QStringLiteral("100003"));
    // Set after the card read, so only the insert runs under this short timeout.
    sdm().DB->setCommandTimeout(1);
    // At the event boundary, as the button's press is in the station.
    EXPECT_FALSE(ui::guarded([&] { window->btnGirisClick(); }));
    // The stay stays for another press, and the failure was said.
    EXPECT_EQ(edit("txtOdaNo")->text(), QStringLiteral("102"));
    EXPECT_FALSE(recorder().messages.isEmpty());
}
