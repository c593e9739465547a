// The SMS window's four routes against a local HTTPS server that records each request.
#include "core/Openers.h"
#include "core/SDM.h"
#include "messaging/SendSMSUi.h"
#include "platform/ui/Application.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/HotelFixture.h"
#include "tests/support/HttpServer.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OpenCommandRecorder.h"

#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

int testserverPortNobodyUses()
{
    return testserver::freeLoopbackPort();
}

const QString Message = QStringLiteral("Sayın misafir <b> & 'özel' indirim");

class SendSMS : public HotelFixture
{
protected:
    void SetUp() override
    {
        HotelFixture::SetUp();
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        set("SMS CA Sertifika Dosyası", server.caFile());
        // The global prompt function is saved by value, so TearDown can put it back even after a
        // test body installs a lambda that captures its own locals.
        m_prompt = openers::PasswordPrompt();
    }
    void TearDown() override
    {
        // This is restored before the base TearDown, so the phone-book test's lambda, which
        // captures `asked` by reference, is never left installed after its stack frame is gone.
        openers::PasswordPrompt() = m_prompt;
        HotelFixture::TearDown();
    }
    // Every route switch and address the tests change is written under this one CRMSMS section.
    // Values persist from one loop iteration to the next, which is why looping tests reset each
    // flag first.
    void set(const char *key, const QString &value)
    {
        sdm().WriteConfig(QStringLiteral("CRMSMS"), QString::fromUtf8(key), value);
    }
    // A window on the account, with the message and number typed.
    std::unique_ptr<TFSendSMS> window()
    {
        auto form = std::make_unique<TFSendSMS>();
        form->ui->txtUser->setText(QStringLiteral("otel"));
        // The password holds <, & and >, so the XML routes must show it as p&lt;&amp;&gt;w and the
        // form route must decode back to p<&>w.
        form->ui->txtPw->setText(QStringLiteral("p<&>w"));
        // The company is one of the required fields. The gateway joins it to the user as
        // "otel-DV1", and the checks test clears it to provoke the missing-fields message.
        form->ui->txtCompany->setText(QStringLiteral("DV1"));
        form->ui->memMsg->setPlainText(Message);
        form->ui->txtGSMNu->setText(QStringLiteral("5321112233"));
        return form;
    }
    // The window on the form-post route to the test server, its credit (450) asked for.
    std::unique_ptr<TFSendSMS> formPostWindow()
    {
        set("URL Post SMS Aktif", QStringLiteral("1"));
        set("URL Post SMS Adresi", server.url(QStringLiteral("/api-center/")));
        // The reply is set before the credit request is made, so in every test using this helper
        // request 0 is the credit request with apiNo=2 and request 1 is the send.
        server.reply(QStringLiteral("/api-center/"), 200, QStringLiteral("450"));
        auto form = window();
        form->btnGetCreditOriginatorClick();
        // This uses EXPECT, not ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_EQ(form->ui->txtCredit->text(), u"450");
        return form;
    }
    // Fills the credit and an originator as "Bilgileri İste" would. The send checks then pass
    // without a credit request, so the server sees only the send and its reply decides the
    // outcome.
    static void withCredit(TFSendSMS &form)
    {
        form.ui->txtCredit->setText(QStringLiteral("100"));
        form.ui->cmbOriginator->addItem(QStringLiteral("OTEL"));
    }
    QString lastMessage() const
    {
        // recorder() is not const, hence the cast. An empty list gives an empty string, so an
        // expectation fails with a readable value instead of indexing past the end.
        const auto &messages = const_cast<SendSMS *>(this)->recorder().messages;
        return messages.isEmpty() ? QString() : messages.last().text;
    }
    QString actionLog(const QString &name) const
    {
        QFile f(path(QStringLiteral("Actions/") + name));
        // A missing log file reads as an empty string, so a contains-check fails plainly instead
        // of the test stopping on a file error.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The server runs in TLS mode, paired with the CA file set in SetUp. A plain http address on
    // the same port is refused by the window before any request, as the checks test shows.
    HttpServer server { HttpServer::Mode::Tls };

private:
    openers::PasswordPromptFn m_prompt;
};

// With neither post flag set, the gateway route applies. Its credit request is a GET with XML in
// the body and Action 4. The reply is read line by line: "120\nSAHIL\nOTEL\n" gives credit 120 and
// two originators, the trailing newline adds no empty item, and the first line after the credit is
// selected.
TEST_F(SendSMS, GatewayGetsItsXmlInAGetBodyAndSplitsCreditAndOriginators)
{
    set("Mobilus Gateway Adresi", server.url(QStringLiteral("/com.mobilus")));
    server.reply(QStringLiteral("/com.mobilus"), 200, QStringLiteral("120\nSAHIL\nOTEL\n"));
    auto form = window();
    form->btnGetCreditOriginatorClick();
    EXPECT_EQ(form->ui->txtCredit->text(), u"120");
    ASSERT_EQ(form->ui->cmbOriginator->count(), 2);
    EXPECT_EQ(form->ui->cmbOriginator->itemText(1), u"OTEL");
    EXPECT_EQ(form->ui->cmbOriginator->currentText(), u"SAHIL");

    // One path answers both requests, so the reply is swapped before sending and only request
    // order tells the two apart.
    server.reply(QStringLiteral("/com.mobilus"), 200, QStringLiteral("MSGID-77"));
    EXPECT_TRUE(form->btnSendClick());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(QString::fromUtf8(requests[0].body),
        u"<MainReportRoot><UserName>otel-DV1</UserName><PassWord>p&lt;&amp;&gt;w</PassWord>"
        u"<Action>4</Action></MainReportRoot>");
    // The send uses Action 0. Every value is escaped, with apostrophes as &apos;, and an empty
    // SDate element is still written.
    EXPECT_EQ(QString::fromUtf8(requests[1].body),
        u"<MainmsgBody><UserName>otel-DV1</UserName><PassWord>p&lt;&amp;&gt;w</PassWord>"
        u"<Action>0</Action><Mesgbody>Sayın misafir &lt;b&gt; &amp; &apos;özel&apos; indirim"
        u"</Mesgbody><Numbers>5321112233</Numbers><Originator></Originator><SDate></SDate>"
        u"</MainmsgBody>");
    EXPECT_TRUE(requests[1].headers.value(QStringLiteral("content-type")).startsWith(u"text/xml"));
}

// A two-digit reply is a gateway code, not a credit. Sending returns false and the shown message
// is exactly the code's meaning, for example "02" gives "Yetersiz kredi".
TEST_F(SendSMS, GatewayCodesAreShownWithTheirMeaningNeverAsSuccess)
{
    set("Mobilus Gateway Adresi", server.url(QStringLiteral("/com.mobilus")));
    struct Case
    {
        const char *reply;
        const char *meaning;
    } cases[] = { { "01", "Hatalı Kullanıcı Adı/Parola" }, { "02", "Yetersiz kredi" },
        { "10", "SMS gönderilemedi" }, { "15", "Eklenmeye çalışılan User mevcut" } };
    for (const Case &c : cases) {
        server.reply(QStringLiteral("/com.mobilus"), 200, QString::fromLatin1(c.reply));
        auto form = window();
        withCredit(*form);
        // The recorder is cleared for each case, so lastMessage belongs to this case's send alone.
        recorder().clear();
        EXPECT_FALSE(form->btnSendClick()) << c.reply;
        EXPECT_EQ(lastMessage(), QString::fromUtf8(c.meaning));
        // A credit request answered with a code leaves the "100" from withCredit in place instead
        // of showing the code as credit.
        form->btnGetCreditOriginatorClick();
        EXPECT_EQ(form->ui->txtCredit->text(), u"100") << "a code is no credit";
    }
    // A value missing from the code table, such as a credit of "120", maps to an empty string.
    EXPECT_EQ(TFSendSMS::GatewayCodeText(QStringLiteral("120")), QString());

    // A gateway that is not there, or that fails, stops with the step's message.
    server.reply(QStringLiteral("/com.mobilus"), 500, QStringLiteral("hata"));
    auto form = window();
    withCredit(*form);
    // An error status and an unreachable port fail differently. A 500 reply gives message 287 and
    // a refused connection gives 283, and both show the message and then throw SilentAbort rather
    // than return false.
    EXPECT_THROW(form->btnSendClick(), ui::SilentAbort);
    EXPECT_TRUE(lastMessage().startsWith(u"Dönüş bilgisi alınamadı. (287)"))
        << lastMessage().toStdString();
    set("Mobilus Gateway Adresi",
        QStringLiteral("https://127.0.0.1:%1/").arg(testserverPortNobodyUses()));
    auto gone = window();
    withCredit(*gone);
    EXPECT_THROW(gone->btnSendClick(), ui::SilentAbort);
    EXPECT_TRUE(lastMessage().startsWith(u"HTTP isteği yapılamadı. (283)"))
        << lastMessage().toStdString();
}

// On the form-post route the credit request sends apiNo=2 and the send sends apiNo=1. The fields
// are URL-encoded, so decoding gives back p<&>w, the full message and "OTEL & SPA" unchanged.
TEST_F(SendSMS, FormPostSendsEncodedFieldsWithTheUserAgentAndAnErrorStatusIsAFailure)
{
    auto form = formPostWindow();
    form->ui->cmbOriginator->addItem(QStringLiteral("OTEL & SPA"));
    EXPECT_TRUE(form->btnSendClick());
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    // The body is read as Latin-1 because its percent-encoded form is plain ASCII. The decoding
    // happens inside QUrlQuery.
    const QUrlQuery credit(QString::fromLatin1(requests[0].body));
    EXPECT_EQ(credit.queryItemValue(QStringLiteral("apiNo")), u"2");
    EXPECT_EQ(credit.queryItemValue(QStringLiteral("pass"), QUrl::FullyDecoded), u"p<&>w");
    EXPECT_EQ(requests[1].headers.value(QStringLiteral("user-agent")), TFSendSMS::UserAgent());
    QUrlQuery send;
    send.setQuery(QString::fromLatin1(requests[1].body));
    EXPECT_EQ(send.queryItemValue(QStringLiteral("apiNo")), u"1");
    EXPECT_EQ(send.queryItemValue(QStringLiteral("mesaj"), QUrl::FullyDecoded), Message);
    EXPECT_EQ(send.queryItemValue(QStringLiteral("numaralar")), u"5321112233");
    // The originator added here becomes the current item, since the credit reply "450" filled the
    // box with nothing before it.
    EXPECT_EQ(send.queryItemValue(QStringLiteral("baslik"), QUrl::FullyDecoded), u"OTEL & SPA");

    server.reply(QStringLiteral("/api-center/"), 500, QStringLiteral("sunucu hatası"));
    // Here an error status is not a false return but an abort after a message that names the page
    // failure and carries the status code.
    EXPECT_THROW(form->btnSendClick(), ui::SilentAbort);
    EXPECT_TRUE(lastMessage().contains(u"Sayfa Açılamadı.")) << lastMessage().toStdString();
    EXPECT_TRUE(lastMessage().contains(u"500"));
}

TEST_F(SendSMS, FormPostTakesATypedOriginatorAndGonderSaysWhatWasSent)
{
    auto form = formPostWindow();
    // The credit request fills no originator on this route: the user types it.
    ASSERT_TRUE(form->ui->cmbOriginator->isEditable());
    form->ui->cmbOriginator->setEditText(QStringLiteral("OTEL"));
    server.reply(QStringLiteral("/api-center/"), 200, QStringLiteral("MSG-1"));
    // Clicking the button goes through its signal rather than calling btnSendClick directly. The
    // success message then names the number it sent to.
    form->ui->btnSend->click();
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    QUrlQuery send;
    send.setQuery(QString::fromLatin1(requests[1].body));
    EXPECT_EQ(send.queryItemValue(QStringLiteral("baslik")), u"OTEL");
    EXPECT_TRUE(lastMessage().contains(u"gönderildi")) << lastMessage().toStdString();
    EXPECT_TRUE(lastMessage().contains(u"5321112233"));

    // The gateway lists the originators; there the box is a choice.
    set("URL Post SMS Aktif", QStringLiteral("0"));
    // With the form-post flag off, the gateway route applies and a newly made window shows the
    // originator box as a fixed choice.
    EXPECT_FALSE(window()->ui->cmbOriginator->isEditable());
}

// Both post routes read a SONUC reply. KOD 0 with KREDI 320 shows 320 as the credit. A nonzero KOD
// is a refusal whose message carries both the code and ACIKLAMA. On the XML route a bare " 75\n"
// is trimmed to 75.
TEST_F(SendSMS, FormAndXmlPostRepliesAreJudgedAndARefusalIsShownWithItsReason)
{
    struct Case
    {
        const char *route;
        const char *reply;
        const char *credit; // shown after "Bilgileri İste"; null: refused
        bool sent;
    };
    const Case cases[] = {
        { "URL Post SMS Aktif", "<SONUC><KOD>87</KOD><ACIKLAMA>Hatalı kullanıcı</ACIKLAMA></SONUC>",
            nullptr, false },
        { "XML Post SMS Aktif", "<SONUC><KOD>87</KOD><ACIKLAMA>Hatalı kullanıcı</ACIKLAMA></SONUC>",
            nullptr, false },
        { "URL Post SMS Aktif", "<SONUC><KOD>0</KOD><KREDI>320</KREDI></SONUC>", "320", true },
        { "XML Post SMS Aktif", "<SONUC><KOD>0</KOD><KREDI>320</KREDI></SONUC>", "320", true },
        { "XML Post SMS Aktif", " 75\n", "75", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.route) + " " + c.reply);
        set("URL Post SMS Aktif", QStringLiteral("0"));
        set("XML Post SMS Aktif", QStringLiteral("0"));
        set(c.route, QStringLiteral("1"));
        set("URL Post SMS Adresi", server.url(QStringLiteral("/sms")));
        set("URL Bakiye SMS Adresi", server.url(QStringLiteral("/sms")));
        server.reply(QStringLiteral("/sms"), 200, QString::fromUtf8(c.reply));
        recorder().messages.clear();
        auto form = window();
        form->btnGetCreditOriginatorClick();
        if (c.credit) {
            EXPECT_EQ(form->ui->txtCredit->text(), QString::fromUtf8(c.credit));
        } else {
            EXPECT_TRUE(form->ui->txtCredit->text().isEmpty())
                << form->ui->txtCredit->text().toStdString();
            EXPECT_TRUE(lastMessage().contains(u"87")) << lastMessage().toStdString();
            EXPECT_TRUE(lastMessage().contains(u"Hatalı kullanıcı"));
        }
        // After a refusal the credit stays empty, so it is filled again here. The send step is
        // then reached and judged on its own reply.
        withCredit(*form);
        form->ui->cmbOriginator->setCurrentText(QStringLiteral("OTEL"));
        recorder().messages.clear();
        EXPECT_EQ(form->btnSendClick(), c.sent);
        if (!c.sent) {
            EXPECT_TRUE(lastMessage().contains(u"87")) << lastMessage().toStdString();
            EXPECT_TRUE(lastMessage().contains(u"Hatalı kullanıcı"));
        }
    }
}

// The XML-post route fills the template's placeholders with escaped values, every occurrence of
// each ([PWD] appears twice) and [KONU] as empty. It makes no credit request, so the server sees
// one request.
TEST_F(SendSMS, XmlPostEscapesEveryValueAndLogsWithoutThePassword)
{
    set("XML Post SMS Aktif", QStringLiteral("1"));
    set("URL Post SMS Adresi", server.url(QStringLiteral("/xml")));
    set("SMS Mesaj XML Sablon",
        QStringLiteral("<SMS><u>[UNAME]</u><p>[PWD]</p><k>[KONU]</k><m>[MESAJ]</m><t>[TELNO]</t>"
                       "<yine>[PWD]</yine></SMS>"));
    server.reply(QStringLiteral("/xml"), 200, QStringLiteral("<OK/>"));
    auto form = window();
    // This route needs no credit, originator or company.
    form->ui->txtCompany->clear();
    // The company was cleared just before, so this passing shows the required-company check does
    // not apply on this route.
    EXPECT_TRUE(form->btnSendClick());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(QString::fromUtf8(requests[0].body),
        u"<SMS><u>otel</u><p>p&lt;&amp;&gt;w</p><k></k><m>Sayın misafir &lt;b&gt; &amp; "
        u"&apos;özel&apos; indirim</m><t>5321112233</t><yine>p&lt;&amp;&gt;w</yine></SMS>");
    QDomDocument parsed;
    // Parsing the body shows that the escaped substitution still yields well-formed XML.
    EXPECT_TRUE(parsed.setContent(requests[0].body));
    const QString log = actionLog(QStringLiteral("Sms_17.05.24.log"));
    EXPECT_TRUE(log.contains(u"Gönderilen :")) << log.toStdString();
    EXPECT_TRUE(log.contains(u"Sms Sonuç:<OK/>"));
    // The log keeps what was sent and the raw reply but neither the escaped nor the plain
    // password.
    EXPECT_FALSE(log.contains(u"p&lt;&amp;&gt;w"));
    EXPECT_FALSE(log.contains(u"p<&>w"));
}

// Substitution does not rescan what it inserted. A user named "[MESAJ]" stays literal, and
// placeholders typed into the message are sent as typed rather than filled with other fields.
TEST_F(SendSMS, AValueHoldingAPlaceholderGoesOutAsTyped)
{
    set("XML Post SMS Aktif", QStringLiteral("1"));
    set("URL Post SMS Adresi", server.url(QStringLiteral("/xml")));
    set("SMS Mesaj XML Sablon",
        QStringLiteral("<SMS><u>[UNAME]</u><p>[PWD]</p><m>[MESAJ]</m><t>[TELNO]</t></SMS>"));
    server.reply(QStringLiteral("/xml"), 200, QStringLiteral("<OK/>"));
    auto form = window();
    form->ui->txtUser->setText(QStringLiteral("[MESAJ]"));
    form->ui->memMsg->setPlainText(QStringLiteral("Sizi arayalım: [TELNO] [PWD] [UNAME]"));
    EXPECT_TRUE(form->btnSendClick());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(QString::fromUtf8(requests[0].body),
        u"<SMS><u>[MESAJ]</u><p>p&lt;&amp;&gt;w</p><m>Sizi arayalım: [TELNO] [PWD] [UNAME]</m>"
        u"<t>5321112233</t></SMS>");
}

// With "SMS Firma" set to ttmesaj the send goes to the SOAP service even though the form-post flag
// is on. A "*OK*" result is success, and a result starting "WP:" is a failure shown with the
// number.
TEST_F(SendSMS, SoapRouteCallsSendSingleSmsAndAWpAnswerIsAFailure)
{
    set("SMS Firma", QStringLiteral("ttmesaj"));
    set("URL Post SMS Aktif", QStringLiteral("1")); // the SOAP route still sends
    set("TTMesaj Servis Adresi", server.url(QStringLiteral("/service1.asmx")));
    const QString reply = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
        "<sendSingleSMSResponse xmlns=\"http://tempuri.org/\"><sendSingleSMSResult>%1"
        "</sendSingleSMSResult></sendSingleSMSResponse></soap:Body></soap:Envelope>");
    server.reply(QStringLiteral("/service1.asmx"), 200, reply.arg(QStringLiteral("*OK*4711")));
    auto form = window();
    withCredit(*form);
    EXPECT_TRUE(form->btnSendClick());
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].headers.value(QStringLiteral("soapaction")),
        u"\"http://tempuri.org/sendSingleSMS\"");
    QDomDocument sent;
    ASSERT_TRUE(sent.setContent(requests[0].body, true));
    // This walks from Envelope past its first child (the Header) to the Body, then to the Body's
    // first element, which is the call.
    const QDomElement call
        = sent.documentElement().firstChildElement().nextSiblingElement().firstChildElement();
    EXPECT_EQ(call.localName(), u"sendSingleSMS");
    EXPECT_EQ(call.namespaceURI(), u"http://tempuri.org/");
    QStringList fields;
    for (QDomElement e = call.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        fields << e.localName() + u'=' + e.text();
    // The origin field carries the company, not the originator from the box. The password and
    // message go out unescaped as element text, and sd and ed are both 0.
    EXPECT_EQ(fields,
        (QStringList { QStringLiteral("username=otel"), QStringLiteral("password=p<&>w"),
            QStringLiteral("numbers=5321112233"), QStringLiteral("message=") + Message,
            QStringLiteral("origin=DV1"), QStringLiteral("sd=0"), QStringLiteral("ed=0") }));
    // Called directly, the method returns the part of the result after the "*OK*" prefix.
    EXPECT_EQ(form->TTMesajSendSMS(Message, QStringLiteral("1"), QStringLiteral("0")), u"4711");

    server.reply(
        QStringLiteral("/service1.asmx"), 200, reply.arg(QStringLiteral("WP:Numara hatalı")));
    recorder().clear();
    EXPECT_FALSE(form->btnSendClick());
    EXPECT_EQ(lastMessage(), u"SMS gönderilemedi: 5321112233 WP:Numara hatalı");
}

// Six route combinations are covered. The credit request follows the post flags (gateway, form
// post or XML), while with ttmesaj set the send always goes to the SOAP path. Each case expects
// exactly one credit request and one send.
TEST_F(SendSMS, EveryProviderSendsOnEveryRouteAfterBilgileriIste)
{
    const QString soapReply = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
        "<sendSingleSMSResponse xmlns=\"http://tempuri.org/\"><sendSingleSMSResult>*OK*4711"
        "</sendSingleSMSResult></sendSingleSMSResponse></soap:Body></soap:Envelope>");
    const struct
    {
        const char *firma;
        bool urlPost, xmlPost;
        const char *creditPath, *sendPath;
    } cases[] = {
        { "", false, false, "/com.mobilus", "/com.mobilus" },
        { "", true, false, "/api-center/", "/api-center/" },
        { "", false, true, "/xml", "/xml" },
        { "ttmesaj", false, false, "/com.mobilus", "/service1.asmx" },
        { "ttmesaj", true, false, "/api-center/", "/service1.asmx" },
        { "ttmesaj", false, true, "/xml", "/service1.asmx" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.firma) + (c.urlPost ? " url" : "") + (c.xmlPost ? " xml" : ""));
        set("SMS Firma", QString::fromLatin1(c.firma));
        set("URL Post SMS Aktif", c.urlPost ? QStringLiteral("1") : QStringLiteral("0"));
        set("XML Post SMS Aktif", c.xmlPost ? QStringLiteral("1") : QStringLiteral("0"));
        set("URL Post SMS Adresi", server.url(QLatin1String(c.xmlPost ? "/xml" : "/api-center/")));
        set("URL Bakiye SMS Adresi",
            server.url(QLatin1String(c.xmlPost ? "/xml" : "/api-center/")));
        set("Mobilus Gateway Adresi", server.url(QStringLiteral("/com.mobilus")));
        set("TTMesaj Servis Adresi", server.url(QStringLiteral("/service1.asmx")));
        server.reply(QStringLiteral("/com.mobilus"), 200, QStringLiteral("120\nOTEL\n"));
        server.reply(QStringLiteral("/api-center/"), 200, QStringLiteral("450"));
        server.reply(
            QStringLiteral("/xml"), 200, QStringLiteral("<RAPOR><KREDI>300</KREDI></RAPOR>"));
        server.reply(QStringLiteral("/service1.asmx"), 200, soapReply);
        // Requests and messages are cleared per case, so the count of two and their paths belong
        // to this combination only.
        server.clearRequests();
        recorder().clear();

        auto form = window();
        // Where the credit reply listed originators, the box is a choice and already holds OTEL.
        // Where it is editable, the value is typed in below.
        form->ui->btnGetCreditOriginator->click();
        // Where the box is typed into, the user types the originator.
        if (form->ui->cmbOriginator->isEditable())
            form->ui->cmbOriginator->setEditText(QStringLiteral("OTEL"));
        EXPECT_TRUE(form->btnSendClick()) << lastMessage().toStdString();
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 2);
        EXPECT_EQ(requests[0].path, QLatin1String(c.creditPath));
        EXPECT_EQ(requests[1].path, QLatin1String(c.sendPath));
    }
}

// Each case empties one field from a window that would otherwise send, and expects the check's
// exact message with a false return. The server's request list is checked only after the credit
// attempt and the plain-http send, to show that neither made a request.
TEST_F(SendSMS, ChecksStopBeforeAnyRequestAndPlainHttpIsRefused)
{
    set("Mobilus Gateway Adresi", server.url(QStringLiteral("/com.mobilus")));
    struct Case
    {
        std::function<void(TFSendSMS &)> change;
        const char *message;
    } cases[] = {
        { [](TFSendSMS &f) { f.ui->txtPw->clear(); },
            "Lütfen kullanıcı bilgilerinizi tam olarak giriniz" },
        { [](TFSendSMS &f) { f.ui->txtCompany->clear(); },
            "Lütfen kullanıcı bilgilerinizi tam olarak giriniz" },
        { [](TFSendSMS &f) { f.ui->txtCredit->clear(); },
            "Lütfen \"Bilgileri İste\" butonuna basarak\nKredi ve Originator bilgilerinizi "
            "ayarlayınız" },
        { [](TFSendSMS &f) { f.ui->memMsg->clear(); }, "Lütfen mesajınızı giriniz" },
        { [](TFSendSMS &f) { f.ui->txtGSMNu->clear(); }, "Lütfen telefon numarasını giriniz" },
    };
    for (const Case &c : cases) {
        auto form = window();
        withCredit(*form);
        c.change(*form);
        recorder().clear();
        EXPECT_FALSE(form->btnSendClick());
        EXPECT_EQ(lastMessage(), QString::fromUtf8(c.message));
    }
    auto form = window();
    form->ui->txtCompany->clear();
    // A credit request without the company stops with a parameters message and sends nothing.
    form->btnGetCreditOriginatorClick();
    EXPECT_EQ(lastMessage(), u"Bağlantı parametreleri eksik.Lütfen bilgilerinizi kontrol ediniz");
    EXPECT_TRUE(server.requests().isEmpty());

    set("Mobilus Gateway Adresi",
        QStringLiteral("http://127.0.0.1:%1/com.mobilus").arg(server.port()));
    auto plain = window();
    withCredit(*plain);
    EXPECT_THROW(plain->btnSendClick(), ui::SilentAbort);
    EXPECT_TRUE(lastMessage().contains(u"güvenli bir adres değil")) << lastMessage().toStdString();
    EXPECT_TRUE(server.requests().isEmpty());
}

// The window sends to each phone-book number in turn after one credit request. The user and
// company come from the SMS section and the password is asked for once, neither stored nor logged.
// The SMS log is opened afterwards and the ini file is kept unreadable to group and others.
TEST_F(SendSMS, PhoneBookSendGoesLastSelectedFirstSkipsEmptyNumbersAndAsksThePasswordOnce)
{
    set("Mobilus Gateway Adresi", server.url(QStringLiteral("/com.mobilus")));
    server.reply(QStringLiteral("/com.mobilus"), 200, QStringLiteral("50\nOTEL\n"));
    sdm().WriteConfig(
        QStringLiteral("SMS"), QStringLiteral("SMS Kullanıcı Kodu"), QStringLiteral("otel"));
    sdm().WriteConfig(QStringLiteral("SMS"), QStringLiteral("SMS Şirket"), QStringLiteral("DV1"));
    int asked = 0;
    // The prompt receives the caption and fills `typed`. Returning true means the user confirmed.
    openers::PasswordPrompt() = [&](const QString &caption, QString &typed) {
        ++asked;
        EXPECT_EQ(caption, u"Şifre");
        typed = QStringLiteral("gizli");
        return true;
    };
    OpenCommandRecorder opened(folder());
    auto form = window();
    form->PhoneBookNumbers = [] {
        // The list gives 5553, an empty entry and then 5551. The requests come in that order and
        // the empty entry is skipped without a request.
        return QStringList { QStringLiteral("5553"), QString(), QStringLiteral("5551") };
    };
    // Answers the confirmation question with Yes so the sending goes ahead.
    recorder().answer(mrYes);
    form->BitBtn1Click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(form->result(), mrOk);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3); // credit, then two numbers
    EXPECT_TRUE(requests[1].body.contains("<Numbers>5553</Numbers>"));
    EXPECT_TRUE(requests[2].body.contains("<Numbers>5551</Numbers>"));
    // The password the user typed is not kept.
    EXPECT_EQ(sdm().ReadIniValue(QStringLiteral("SMS"), QStringLiteral("SMS"),
                  QStringLiteral("SMS Şifre"), QString()),
        QString());
    EXPECT_TRUE(form->SmsLogFile.startsWith(u"SMS")) << form->SmsLogFile.toStdString();
    const QString log = actionLog(form->SmsLogFile);
    EXPECT_TRUE(log.contains(Message));
    EXPECT_TRUE(log.contains(u"5553"));
    EXPECT_FALSE(log.contains(u"gizli"));
    // The log file's name has to appear among the arguments the opener received.
    EXPECT_TRUE(opened.waitForArguments().contains(form->SmsLogFile.toUtf8()));
    EXPECT_EQ(QFile::permissions(sdm().IniFilePath(QStringLiteral("SMS")))
            & (QFile::ReadGroup | QFile::ReadOther),
        QFile::Permissions());

    // A refused number stops the rest and keeps the window open.
    server.clearRequests();
    // The "02" code answers the credit request too, so the refusal there stops the run before any
    // number. The window stays open with a result other than mrOk.
    server.reply(QStringLiteral("/com.mobilus"), 200, QStringLiteral("02"));
    auto second = window();
    second->PhoneBookNumbers = form->PhoneBookNumbers;
    second->ui->txtCredit->setText(QStringLiteral("1"));
    recorder().answer(mrYes);
    second->BitBtn1Click();
    EXPECT_NE(second->result(), mrOk);
    EXPECT_EQ(server.requests().size(), 1); // the credit request only: it refused already
}

// Every button of the window in each state: nothing typed, an account the server answers, and
// a server that is not there. Each press ends in the window, with a message in words where it
// cannot go on; "Vazgeç" closes it.
TEST_F(SendSMS, EveryButtonInEachStateAnswersInWords)
{
    // Nothing answers at this port, so the "no server" state fails on connecting, not with an
    // error status.
    const QString closed
        = QStringLiteral("https://127.0.0.1:%1/api-center/").arg(testserverPortNobodyUses());
    const struct
    {
        const char *name;
        QString address; // empty: nothing typed
    } states[] = {
        { "empty", QString() },
        { "answering", server.url(QStringLiteral("/api-center/")) },
        { "no server", closed },
    };
    server.reply(QStringLiteral("/api-center/"), 200, QStringLiteral("450"));
    // Closes any prompt or window that opens on top during a press, so a click never waits for
    // input.
    ModalCloser closer; // a password prompt or another window that opens on top
    for (const auto &state : states) {
        SCOPED_TRACE(state.name);
        recorder().clear();
        set("URL Post SMS Aktif", QStringLiteral("1"));
        set("URL Post SMS Adresi", state.address);
        auto form = std::make_unique<TFSendSMS>();
        form->show();
        if (!state.address.isEmpty()) {
            form->ui->txtUser->setText(QStringLiteral("otel"));
            form->ui->txtPw->setText(QStringLiteral("pw"));
            form->ui->txtCompany->setText(QStringLiteral("DV1"));
            form->ui->memMsg->setPlainText(Message);
            form->ui->txtGSMNu->setText(QStringLiteral("5321112233"));
        }
        for (QPushButton *b : form->findChildren<QPushButton *>()) {
            // Vazgeç is pressed only at the end because it closes the window. Disabled buttons are
            // skipped since clicking them does nothing.
            if (b == form->ui->BtnVazgec || !b->isEnabled())
                continue;
            recorder().answer(mrYes);
            // As the event loop would: an abort after its message ends that press only.
            ui::guarded([&] { b->click(); });
            // Pending events run before the check, so a close posted by the press has taken effect
            // and would be caught.
            QApplication::processEvents();
            ASSERT_TRUE(form->isVisible()) << b->objectName().toStdString();
        }
        for (const ui::MessageRequest &m : recorder().messages) {
            // Every message must be a handled one, with any library error text kept in its details
            // rather than in the message itself.
            EXPECT_FALSE(m.unhandled) << m.text.toStdString() << "\n" << m.details.toStdString();
            // libcurl's own text is a detail, not the message.
            EXPECT_FALSE(m.text.contains(u"Failed to") || m.text.contains(u"Couldn't"))
                << m.text.toStdString();
        }
        // In the empty and no-server states at least one press has to say why it cannot go on.
        if (std::string(state.name) != "answering") {
            EXPECT_FALSE(recorder().messages.isEmpty()) << "a press that cannot go on says so";
        }
        form->ui->BtnVazgec->click();
        EXPECT_EQ(form->result(), mrCancel);
    }
}

} // namespace
