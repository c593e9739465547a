/*
 * Tests mail sending through sdm().SendMail against a local SmtpServer that records each delivered
 * message as a JSON object. The Mail fixture writes the "MailServer" config section that SendMail
 * reads, so each test starts a server, calls configure with that server's port and CA file, sends,
 * then checks server.waitForMessages and the messages the recorder captured. The cases cover TLS
 * setups, refusals before any mail is sent, reconnecting after a set number of mails, a server
 * that goes away, the compose dialog and how the password is stored. MailTlsKind checks the TLS
 * choice made from a kind number and a port alone.
 */
#include "core/MailState.h"
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "messaging/MailForm.h"
#include "platform/net/SmtpClient.h"
#include "platform/ui/MessagePresenter.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"
#include "tests/support/HotelFixture.h"
#include "tests/support/SmtpServer.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Mixes upper and lower case Turkish letters and is long enough that an encoded header has to be
// split into several encoded words. The server must decode it back to exactly this text.
const QString Subject = QStringLiteral("Oda 101 ğüşıöç İĞÜŞÖÇ raporu, uzun bir konu satırı ki "
                                       "birkaç kodlanmış kelimeye bölünsün");
// Holds newlines. The first test passes it as a list of lines and compares the received body after
// turning CRLF back into LF.
const QString Body = QStringLiteral("Sayın misafirimiz,\nçıkış işleminiz tamamlandı.\nĞÜŞİÖÇ");

class Mail : public HotelFixture
{
protected:
    // Writes every key SendMail is expected to read. Keys are looked up by their exact text, so
    // spellings such as "GÖnderen" must stay as they are. The ssl flag sets "SSL Aktif" and "TLS
    // Kullan" together. An empty user and password mean no login. A tlsKind of -1 is passed where
    // no numbered kind is wanted.
    void configure(const SmtpServer &server, int tlsKind, bool ssl, const QString &user = {},
        const QString &password = {})
    {
        set("Mail Server Host", QStringLiteral("127.0.0.1"));
        set("Mail Server Port", QString::number(server.port()));
        set("Mail Server UserName", user);
        set("Mail Server Password", password);
        set("Standart GÖnderen Email Adresi", QStringLiteral("resepsiyon@otel.example"));
        set("Standart GÖnderen Adı", QStringLiteral("Ön Büro Çalışanı"));
        set("SSL Turu (0=utNoTLSSupport,1=utUseImplicitTLS,2=utUseRequireTLS,3=utUseExplicitTLS)",
            QString::number(tlsKind));
        set("Mail Server SSL Aktif", ssl ? QStringLiteral("1") : QStringLiteral("0"));
        set("TLS Kullan", ssl ? QStringLiteral("1") : QStringLiteral("0"));
        set("Mail Server CA Sertifika Dosyası", server.caFile());
    }
    void set(const char *key, const QString &value)
    {
        // Keys are UTF-8 literals because several contain Turkish letters.
        sdm().WriteConfig(QStringLiteral("MailServer"), QString::fromUtf8(key), value);
    }
    // Collects the text of every message the recorder captured, in order. Tests clear the recorder
    // first when they need only the messages of one step.
    QStringList errors() const
    {
        QStringList out;
        for (const auto &m : const_cast<Mail *>(this)->recorder().messages)
            out << m.text;
        return out;
    }
    // Appends every byte value from 0 to 255, including the zero byte. Then comes the 7-byte
    // literal, which holds the SMTP end-of-data sequence CRLF dot CRLF plus a bare LF and a dot.
    // Then the 256 bytes follow again, giving 519 bytes in total.
    static QByteArray allBytes()
    {
        QByteArray bytes;
        for (int i = 0; i < 256; ++i)
            bytes += char(i);
        return bytes + "\r\n.\r\n\n." + bytes; // line ends and a lone dot must survive
    }
};

// name becomes the suffix of the test instance's name. mode is what the server speaks. tlsKind is
// the number written into the "SSL Turu" key.
struct TlsCase
{
    const char *name;
    SmtpServer::Mode mode;
    int tlsKind;
};

class MailTls : public Mail, public ::testing::WithParamInterface<TlsCase>
{
};

// Logs in with a password that has non-ASCII letters and a space. The mail goes to three
// recipients separated by both ";" and ",", and carries an attachment holding every byte value.
TEST_P(MailTls, LoginSendsTurkishMailWithAttachmentIntact)
{
    SmtpServer server(GetParam().mode, QStringLiteral("kullanici"), QStringLiteral("gİzli şifre"));
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    configure(server, GetParam().tlsKind, true, QStringLiteral("kullanici"),
        QStringLiteral("gİzli şifre"));
    // The file name has Turkish letters and must arrive unchanged as the attachment's filename.
    const QString file = path(QStringLiteral("Fatura ğüş.bin"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(allBytes());
    }

    // The HTML argument is empty, so the body comes from the list of lines. The sixth argument is
    // the mail's number.
    EXPECT_TRUE(sdm().SendMail(QStringLiteral("Ayşe Yılmaz <ayse@example.com>; bob@example.com,"
                                              "cem@example.com"),
        Subject, QString(), Body.split(QLatin1Char('\n')), true, 1, file, 0));

    const auto mails = server.waitForMessages(1);
    // If the send failed, no message arrives, and the captured errors are printed to show why.
    ASSERT_EQ(mails.size(), 1) << errors().join(QLatin1Char('\n')).toStdString();
    const QJsonObject m = mails.first();
    EXPECT_EQ(m["mail_from"].toString(), "resepsiyon@otel.example");
    // The three envelope recipients show that the list was split on both ";" and ",", and that the
    // display name was dropped from the address.
    EXPECT_EQ(m["rcpt_tos"].toArray(),
        QJsonArray({ "ayse@example.com", "bob@example.com", "cem@example.com" }));
    EXPECT_EQ(m["from"].toString(), QStringLiteral("Ön Büro Çalışanı <resepsiyon@otel.example>"));
    // Only the first entry of the To header is pinned, so it is checked as a prefix.
    EXPECT_TRUE(m["to"].toString().startsWith(QStringLiteral("Ayşe Yılmaz <ayse@example.com>")));
    EXPECT_EQ(m["subject"].toString(), Subject);
    EXPECT_EQ(m["body_charset"].toString(), "utf-8");
    // trimmed() removes the final line break, and the replace undoes the CRLF line ends that SMTP
    // uses.
    EXPECT_EQ(
        m["body"].toString().trimmed().replace(QLatin1String("\r\n"), QLatin1String("\n")), Body);
    const QJsonArray attachments = m["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(attachments[0]["filename"].toString(), QStringLiteral("Fatura ğüş.bin"));
    // Decoding the base64 and comparing it with allBytes() shows that no byte, line end or leading
    // dot was altered on the way.
    EXPECT_EQ(QByteArray::fromBase64(attachments[0]["data"].toString().toLatin1()), allBytes());
    // The raw message text the server holds must not contain the password in clear.
    EXPECT_FALSE(m["raw"].toString().contains(QStringLiteral("gİzli")));
    EXPECT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('\n')).toStdString();
}

// Runs two STARTTLS setups, with kind 3 and kind 2, and one implicit TLS setup with kind 1. The
// lambda names each instance after TlsCase::name, for example ".../StartTls".
INSTANTIATE_TEST_SUITE_P(Setups, MailTls,
    ::testing::Values(TlsCase { "StartTls", SmtpServer::Mode::StartTls, 3 },
        TlsCase { "RequiredTls", SmtpServer::Mode::StartTls, 2 },
        TlsCase { "ImplicitTls", SmtpServer::Mode::Tls, 1 }),
    [](const auto &info) { return std::string(info.param.name); });

// Sends with no login and ssl off to a plain server. Only HTML is given and there are no body
// lines, so the body goes out as text/html. The attachment path does not exist, and the mail still
// goes out with no attachment.
TEST_F(Mail, PlainServerWithoutLoginSendsHtmlAndSkipsMissingAttachment)
{
    SmtpServer server(SmtpServer::Mode::Plain);
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    configure(server, -1, false);
    EXPECT_TRUE(sdm().SendMail(QStringLiteral("misafir@example.com"), Subject,
        QStringLiteral("<p>Çıkış</p>"), {}, true, 1, path(QStringLiteral("yok.pdf")), 1));
    const auto mails = server.waitForMessages(1);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0]["body_type"].toString(), "text/html");
    EXPECT_EQ(mails[0]["body"].toString().trimmed(), QStringLiteral("<p>Çıkış</p>"));
    EXPECT_TRUE(mails[0]["attachments"].toArray().isEmpty());
}

// Each case must end with exactly one error message that starts with the fixed prefix and names
// its reason. The server must also have received no message.
TEST_F(Mail, RefusedBeforeAnythingIsSent)
{
    struct Case
    {
        const char *name;
        bool login;
        bool ssl;
        bool trustCa;
        QString recipients;
        QString reason;
    };
    // Logging in without TLS is refused. An empty CA file leaves the server's certificate
    // untrusted. A CR/LF in the recipient would inject a Bcc header. A space inside an address and
    // a second "@" are invalid.
    const QList<Case> cases {
        { "login without TLS", true, false, true, "a@example.com", "TLS" },
        { "certificate not trusted", true, true, false, "a@example.com",
            "güvenli bağlantı kurulamadı" },
        { "CR/LF in recipient", false, true, true,
            QStringLiteral("a@example.com\r\nBcc: b@example.com"), "satır sonu" },
        { "not one address", false, true, true, "a@example.com; iki adres@example.com",
            "Geçersiz e-posta adresi" },
        { "two at signs", false, true, true, "a@b@example.com", "Geçersiz e-posta adresi" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared each round so that errors() holds only this case's message.
        recorder().messages.clear();
        SmtpServer server(SmtpServer::Mode::StartTls, c.login ? QStringLiteral("u") : QString(),
            QStringLiteral("p"));
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        configure(server, 3, c.ssl, c.login ? QStringLiteral("u") : QString(), QStringLiteral("p"));
        if (!c.trustCa)
            set("Mail Server CA Sertifika Dosyası", QString());
        EXPECT_FALSE(sdm().SendMail(c.recipients, Subject, Body, {}, false, 1, {}, 0));
        ASSERT_EQ(errors().size(), 1);
        EXPECT_TRUE(errors()[0].startsWith(QStringLiteral("Mail Gönderilemedi. Nedeni:")));
        EXPECT_TRUE(errors()[0].contains(c.reason)) << errors()[0].toStdString();
        // The password "p" must not appear quoted in the error, for example as part of a printed
        // setting.
        EXPECT_FALSE(errors()[0].contains(QStringLiteral("p\"")));
        // Only delivered messages are checked, not connections, because the certificate case has
        // to connect before it can see the certificate.
        EXPECT_TRUE(server.messages().isEmpty());
    }
}

// Uses the default trailing arguments. The call throws SilentAbort after showing exactly one Error
// message. Zero connections shows that the login-without-TLS refusal happens before any
// connection.
TEST_F(Mail, RaiseOnErrorStopsTheCaller)
{
    SmtpServer server(SmtpServer::Mode::Plain, QStringLiteral("u"), QStringLiteral("p"));
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    configure(server, 0, false, QStringLiteral("u"), QStringLiteral("p"));
    EXPECT_THROW(sdm().SendMail(QStringLiteral("a@example.com"), Subject, Body), ui::SilentAbort);
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_EQ(recorder().messages[0].kind, ui::MsgKind::Error);
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(Mail, NoHostAsksForTheSettings)
{
    // With no host configured and false as the fifth argument, the call returns false and asks for
    // the settings. With the defaults, the same case throws.
    EXPECT_FALSE(sdm().SendMail(QStringLiteral("a@example.com"), Subject, Body, {}, false));
    EXPECT_EQ(errors(), QStringList { QStringLiteral("Mail Ayarlarınızı Yapınız") });
    EXPECT_THROW(sdm().SendMail(QStringLiteral("a@example.com"), Subject, Body), ui::SilentAbort);
}

TEST_F(Mail, ReconnectsEveryLimitMails)
{
    // limit -> connections for five mails numbered 1..5
    const QList<std::pair<int, int>> cases { { 0, 1 }, { 1, 5 }, { 3, 2 }, { 25, 1 } };
    for (const auto &[limit, expected] : cases) {
        SCOPED_TRACE(limit);
        SmtpServer server(SmtpServer::Mode::StartTls, QStringLiteral("u"), QStringLiteral("p"));
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        configure(server, 3, true, QStringLiteral("u"), QStringLiteral("p"));
        set("Mail Server Max Mail Sayısı", QString::number(limit));
        for (int n = 1; n <= 5; ++n)
            EXPECT_TRUE(
                sdm().SendMail(QStringLiteral("a@example.com"), Subject, Body, {}, false, n));
        EXPECT_EQ(server.waitForMessages(5).size(), 5);
        // Counts the connections this server accepted, so each round starts again from zero with
        // its own server.
        EXPECT_EQ(server.connections(), expected);
        EXPECT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('\n')).toStdString();
    }
}

// The client keeps a connection between mails. After the server is gone, the next send must fail
// once, and a later send to a new server must connect again instead of reusing the dead
// connection.
TEST_F(Mail, ConnectsAgainAfterTheServerWentAway)
{
    auto server = std::make_unique<SmtpServer>(SmtpServer::Mode::Plain);
    ASSERT_TRUE(server->start()) << server->error().toStdString();
    configure(*server, -1, false);
    EXPECT_TRUE(sdm().SendMail(QStringLiteral("a@example.com"), Subject, Body, {}, false, 1));
    // Destroying the server closes its listener and whatever connection the client still holds.
    server.reset();
    recorder().messages.clear();
    EXPECT_FALSE(sdm().SendMail(QStringLiteral("a@example.com"), Subject, Body, {}, false, 2));
    EXPECT_EQ(errors().size(), 1);

    SmtpServer again(SmtpServer::Mode::Plain);
    ASSERT_TRUE(again.start()) << again.error().toStdString();
    // The new server listens on its own port, so the config is written again.
    configure(again, -1, false);
    EXPECT_TRUE(sdm().SendMail(QStringLiteral("a@example.com"), Subject, Body, {}, false, 3));
    EXPECT_EQ(again.waitForMessages(1).size(), 1);
}

// The three TLS keys exist only in the "Rapor Mail" section. The send succeeding over STARTTLS
// shows they were read from there. Afterwards, "TLS Kullan" reads "1" from "MailServer", so the
// fallback value is also stored in that section.
TEST_F(Mail, TlsSettingsFallBackToTheReportMailSection)
{
    SmtpServer server(SmtpServer::Mode::StartTls, QStringLiteral("u"), QStringLiteral("p"));
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    const QString report = QStringLiteral("Rapor Mail");
    sdm().WriteConfig(report, QStringLiteral("Mail Server SSL Aktif"), QStringLiteral("1"));
    sdm().WriteConfig(report, QStringLiteral("TLS Kullan"), QStringLiteral("1"));
    sdm().WriteConfig(report,
        QStringLiteral("SSL Turu (0=utNoTLSSupport,1=utUseImplicitTLS,2=utUseRequireTLS,"
                       "3=utUseExplicitTLS)"),
        QStringLiteral("3"));
    set("Mail Server Host", QStringLiteral("127.0.0.1"));
    set("Mail Server Port", QString::number(server.port()));
    set("Mail Server UserName", QStringLiteral("u"));
    set("Mail Server Password", QStringLiteral("p"));
    set("Standart GÖnderen Email Adresi", QStringLiteral("resepsiyon@otel.example"));
    set("Mail Server CA Sertifika Dosyası", server.caFile());

    EXPECT_TRUE(sdm().SendMail(QStringLiteral("a@example.com"), Subject, Body, {}, false));
    EXPECT_EQ(server.waitForMessages(1).size(), 1)
        << errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sdm().ReadConfig(QStringLiteral("MailServer"), QStringLiteral("TLS Kullan"), {}),
        QStringLiteral("1"));
}

TEST(MailTlsKind, NumberedKindOrChosenByPort)
{
    using net::TlsKind;
    struct Case
    {
        int kind, port;
        TlsKind expected;
    };
    // For -1 the port decides: 465 gives Implicit, 587 gives Explicit and 25 gives Required. Kinds
    // 0 to 3 give None, Implicit, Required and Explicit whatever the port is. The out-of-range 7
    // gives Required.
    const Case cases[] { { -1, 465, TlsKind::Implicit }, { -1, 587, TlsKind::Explicit },
        { -1, 25, TlsKind::Required }, { 0, 465, TlsKind::None }, { 1, 25, TlsKind::Implicit },
        { 2, 587, TlsKind::Required }, { 3, 465, TlsKind::Explicit },
        { 7, 587, TlsKind::Required } };
    for (const Case &c : cases)
        EXPECT_EQ(net::SmtpClient::tlsKindFor(c.kind, c.port), c.expected)
            << c.kind << " " << c.port;
}

// Acts on the compose dialog once SendMail shows it.
void onCompose(std::function<void(TFMailForm *)> act)
{
    // A zero-delay timer runs once the event loop turns, which happens inside SendMail's modal
    // dialog, so activeModalWidget() is the compose form by then. The ASSERT_NE returns only from
    // this lambda.
    QTimer::singleShot(0, qApp, [act] {
        auto *form = qobject_cast<TFMailForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        act(form);
    });
}

TEST_F(Mail, ComposeDialog)
{
    SmtpServer server(SmtpServer::Mode::Plain);
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    configure(server, -1, false);

    // Cancelled: nothing sent, nothing said.
    onCompose([](TFMailForm *f) { f->BtnVazgec->click(); });
    // Each onCompose call queues one action for the next dialog, so every SendMail in this test is
    // preceded by its own onCompose.
    EXPECT_FALSE(sdm().SendMail(QString(), Subject, Body, {}, true, 1));
    EXPECT_TRUE(recorder().messages.isEmpty());

    // Confirmed without a recipient: the operation stops with the message.
    onCompose([](TFMailForm *f) { f->BtnPost->click(); });
    // With the default arguments after the number, confirming an empty recipient shows the message
    // and then throws.
    EXPECT_THROW(sdm().SendMail(QString(), Subject, Body, {}, false, 2), ui::SilentAbort);
    EXPECT_EQ(errors(), QStringList { QStringLiteral("Gönderilecek Kişi Bilgisi Mevcut Değil!") });

    // Filled in: the dialog's recipients, copies, subject and body go out.
    onCompose([](TFMailForm *f) {
        // The dialog opens with the subject passed to SendMail.
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Mail Form"));
        EXPECT_EQ(f->eKonu->text(), Subject);
        EXPECT_EQ(f->BtnPost->text(), QStringLiteral("&Gönder"));
        f->eKime->setText(QStringLiteral("ozge@example.com"));
        f->eCC->setText(QStringLiteral("mudur@example.com; muhasebe@example.com"));
        f->eKonu->setText(QStringLiteral("Düzeltilmiş konu"));
        f->eIcerik->setPlainText(QStringLiteral("Güncel içerik"));
        f->BtnPost->click();
    });
    // The dialog's values replace the arguments. The CC addresses follow the To address among the
    // envelope recipients and also appear in a Cc header.
    EXPECT_TRUE(sdm().SendMail(QString(), Subject, Body, {}, true, 3));
    const auto mails = server.waitForMessages(1);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0]["rcpt_tos"].toArray(),
        QJsonArray({ "ozge@example.com", "mudur@example.com", "muhasebe@example.com" }));
    EXPECT_EQ(mails[0]["subject"].toString(), QStringLiteral("Düzeltilmiş konu"));
    EXPECT_EQ(mails[0]["body"].toString().trimmed(), QStringLiteral("Güncel içerik"));
    EXPECT_FALSE(mails[0]["cc"].toString().isEmpty());
}

} // namespace

namespace {

// The mail password stays in CONFIG only scrambled: one found in clear logs in, is stored
// scrambled and cleared, and the scrambled one logs in on the next mail.
TEST_F(Mail, PasswordInClearIsKeptScrambledAndStillLogsIn)
{
    SmtpServer server(SmtpServer::Mode::StartTls, QStringLiteral("kullanici"),
        QStringLiteral("gİzli şifre"));
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    configure(server, 3, true, QStringLiteral("kullanici"), QStringLiteral("gİzli şifre"));
    // Reads VALUESTR straight from the CONFIG table rather than through ReadConfig, so the check
    // is on what is actually stored.
    const auto stored = [this](const char *key) {
        return sdm()
            .DB
            ->scalar(QStringLiteral("SELECT VALUESTR FROM [CONFIG] WHERE SECTIONSTR='MailServer' "
                                    "AND KEYNAME=?"),
                { QString::fromUtf8(key) })
            .toString();
    };
    for (int mail = 1; mail <= 2; ++mail) {
        SCOPED_TRACE(mail);
        EXPECT_TRUE(sdm().SendMail(QStringLiteral("a@example.com"), Subject, Body, {}, true))
            << errors().join(QLatin1Char('\n')).toStdString();
        // The server keeps earlier messages, so the count expected after mail n is n.
        EXPECT_EQ(server.waitForMessages(mail).size(), mail);
        EXPECT_EQ(stored("Mail Server Password"), QString());
        // EncodePassword of the clear password must equal the stored value, so the scrambling is
        // deterministic.
        EXPECT_EQ(stored("Mail Server Password Encrypted"),
            TFSDM::EncodePassword(QStringLiteral("gİzli şifre")));
        // Dropping the session makes the second mail log in again, this time from the scrambled
        // value alone.
        sdm().MailClient().client.disconnect();
    }
}

} // namespace
