// A desk user reads what failed in words; the engine's, the library's and the system's own texts,
// the statement and the files go to the message's details and to the error log.

#include "core/Errors.h"
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/ui/Application.h"
#include "platform/ui/SilentAbort.h"
#include "tests/support/HotelFixture.h"
#include "tests/support/LocalServer.h"

#include <QFile>

#include <functional>
#include <gtest/gtest.h>

namespace {

class FailureMessages : public HotelFixture
{
protected:
    QString errorLog()
    {
        QFile f(path("Errors/ErrorLog.Txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(FailureMessages, TheTextSaysWhatFailedAndTheDetailsHowItFailed)
{
    const struct
    {
        const char *name;
        std::function<void(TFSDM &)> run;
        const char *shown; // what the user reads, at the start of the text
        QStringList hidden; // in the details and the error log, never in the text
    } cases[] = {
        { "mail to a closed port",
            [](TFSDM &m) {
                m.WriteConfig("MailServer", "Mail Server Host", "127.0.0.1");
                m.WriteConfig("MailServer", "Mail Server Port", QString::number(testserver::freeLoopbackPort()));
                m.SendMail("a@b.example", "Konu", "Metin", {}, false);
            },
            "Mail Gönderilemedi. Nedeni: sunucuya bağlanılamadı", { "127.0.0.1", "connect" } },
        { "mail that must stop the operation",
            [](TFSDM &m) {
                m.WriteConfig("MailServer", "Mail Server Host", "127.0.0.1");
                m.WriteConfig("MailServer", "Mail Server Port", QString::number(testserver::freeLoopbackPort()));
                m.SendMail("a@b.example", "Konu", "Metin", {}, true);
            },
            "Mail Gönderilemedi. Nedeni: sunucuya bağlanılamadı", { "127.0.0.1", "connect" } },
        { "exchange rate without its table",
            [](TFSDM &m) { m.GetExchangeRate("USD", "KUR3", QDate(2024, 5, 17)); },
            "Kur okunamadı (USD KUR3) : Veritabanında DOVIZISL tablosu bulunamadı.",
            { "no such table: DOVIZISL", ".sqlite", "SELECT KUR3" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        stopStation();
        startStation();
        recorder().clear();
        QFile::remove(path("Errors/ErrorLog.Txt"));
        // As at the event boundary: a failure that escapes is shown there.
        ui::guarded([&] { c.run(sdm()); });
        ASSERT_EQ(recorder().messages.size(), 1) << recorder().texts().join('\n').toStdString();
        const ui::MessageRequest &m = recorder().messages.front();
        EXPECT_TRUE(m.text.startsWith(QString::fromUtf8(c.shown))) << m.text.toStdString();
        for (const QString &engine : c.hidden) {
            EXPECT_FALSE(m.text.contains(engine)) << m.text.toStdString();
            EXPECT_TRUE(m.details.contains(engine)) << m.details.toStdString();
        }
        EXPECT_FALSE(m.text.contains("curl") || m.text.contains("[SQLite")) << m.text.toStdString();
        // A failure shown where it was caught is in the error log too.
        if (!m.unhandled) {
            EXPECT_TRUE(errorLog().contains(c.hidden.first())) << errorLog().toStdString();
        }
    }
}

// The details of a failure: what the text does not already say, and the cause it was thrown over.
TEST_F(FailureMessages, DetailsHoldWhatTheTextDoesNotSay)
{
    const auto over = [](const QString &text, const QString &cause) {
        try {
            errors::throwWithCause(errors::StationError(text), cause);
        } catch (const std::exception &e) {
            return TFSDM::FailureDetails(e, {}, TFSDM::FailureInWords(e));
        }
        return QString();
    };
    EXPECT_EQ(over("Dosya yazılamadı.", "/tmp/x: Permission denied"), "/tmp/x: Permission denied");
    // Our own text already shown whole has no details, but the statement it ran.
    const errors::StationError own(QStringLiteral("Oda bulunamadı"));
    EXPECT_EQ(TFSDM::FailureDetails(own, {}, TFSDM::FailureInWords(own)), QString());
    EXPECT_EQ(TFSDM::FailureDetails(own, "SELECT 1", "Oda bulunamadı"), "SQL: SELECT 1");
    // A library's text that the message gives in words stays in the details.
    const std::runtime_error library("Failed to connect to 127.0.0.1 port 9: Connection refused");
    EXPECT_EQ(TFSDM::FailureDetails(library, {}, "Mail gönderilemedi."),
        "Failed to connect to 127.0.0.1 port 9: Connection refused");
}

} // namespace
