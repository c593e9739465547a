/*
 * Tests the SOAP header records by having each write itself into the Header of an envelope built
 * by newEnvelope and headerOf. The written text is checked by xmllint, which is stricter than Qt's
 * DOM, and then parsed back with namespaces resolved, so element names and namespace URIs can be
 * compared. Several tests read the written header back through SOAPToObject and compare it with
 * what was set. Tests that write headers or look up types call RegisterSoapHeaderTypes first. The
 * covered records are the username token, the addressing headers with mustUnderstand and actor,
 * the timestamps and the type registry.
 */
#include "messaging/SoapHeaders.h"

#include <QDomDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace soap;

namespace {

// A strict parser: Qt's DOM accepts an attribute given twice, a SOAP peer does not.
void expectWellFormed(const QString &text)
{
    QProcess lint;
    // The "-" argument makes xmllint read from stdin, and --noout suppresses the echo, so only the
    // exit code and stderr matter.
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")});
    // ASSERT is allowed in this void helper. A missing tool fails the test with a note instead of
    // passing silently.
    ASSERT_TRUE(lint.waitForStarted()) << "xmllint (libxml2-utils) is needed";
    lint.write(text.toUtf8());
    // Closing the write channel gives xmllint end of input. Without it, xmllint would keep waiting
    // for more data.
    lint.closeWriteChannel();
    ASSERT_TRUE(lint.waitForFinished());
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString() << "\n"
                                  << text.toStdString();
}

// The envelope as it goes on the wire, checked strictly and read back with namespaces resolved.
QDomDocument roundTrip(const QDomDocument &envelope)
{
    expectWellFormed(envelope.toString());
    QDomDocument read;
    // The true argument turns on namespace processing, without which localName and namespaceURI
    // would be empty.
    EXPECT_TRUE(read.setContent(envelope.toString(), true));
    return read;
}

QDomElement firstHeaderChild(const QDomDocument &envelope)
{
    // Each test writes a single header, so the Header's first element is the one just written.
    return headerOf(envelope).firstChildElement();
}

} // namespace

TEST(SoapHeaders, UsernameTokenHeaderCarriesUserPasswordTextAndFreshTokenIds)
{
    RegisterSoapHeaderTypes();
    WSSecHeaderMdlIsl header;
    header.UserName = QStringLiteral("otel<&>");
    // The user and password hold characters that need escaping, a double quote and non-ASCII text.
    // Reading them back equal shows the escaping survives a round trip.
    header.PassWord = QStringLiteral("gizli\"şifre");

    QStringList ids;
    // The same record is written twice so the two token Ids can be compared, and the test expects
    // each write to make a new one.
    for (int i = 0; i < 2; ++i) {
        // A server that fails to start ends the test here, before any config points at it.
        QDomDocument envelope = newEnvelope();
        QDomElement head = headerOf(envelope);
        header.writeTo(head);
        const QDomDocument read = roundTrip(envelope);
        const QDomElement security = firstHeaderChild(read);
        EXPECT_EQ(security.localName(), u"Security");
        EXPECT_EQ(security.namespaceURI(), WsseSecext);
        const QDomElement token = security.firstChildElement();
        EXPECT_EQ(token.localName(), u"UsernameToken");
        const QString id = token.attributeNS(WsseUtility, QStringLiteral("Id"));
        // The Id is "SecurityToken-" followed by a braced 36-character UUID of lowercase hex and
        // dashes.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^SecurityToken-\\{[0-9a-f-]{36}\\}$"))
                        .match(id)
                        .hasMatch())
            << id.toStdString();
        ids << id;
        const QDomElement user = token.firstChildElement();
        EXPECT_EQ(user.localName(), u"Username");
        EXPECT_EQ(user.text(), header.UserName);
        const QDomElement password = user.nextSiblingElement();
        EXPECT_EQ(password.localName(), u"Password");
        EXPECT_EQ(password.text(), header.PassWord);
        EXPECT_EQ(password.attribute(QStringLiteral("Type")), PasswordTextType);
        // The prefixes are declared on the envelope's root too.
        const QString text = envelope.toString(-1);
        // This takes the text up to the first '>' after "Envelope", which is the root's opening
        // tag with its namespace declarations.
        const QString rootTag = text.left(text.indexOf(u'>', text.indexOf(u"Envelope")));
        EXPECT_TRUE(rootTag.contains(QStringLiteral("xmlns:wsse=\"") + WsseSecext + u'"'))
            << rootTag.toStdString();
        EXPECT_TRUE(rootTag.contains(QStringLiteral("xmlns:wsu=\"") + WsseUtility + u'"'));

        WSSecHeaderMdlIsl back;
        // The holder record is read from the whole Header element rather than from its Security
        // child.
        back.SOAPToObject(headerOf(read));
        EXPECT_EQ(back.UserName, header.UserName);
        EXPECT_EQ(back.PassWord, header.PassWord);
    }
    EXPECT_NE(ids[0], ids[1]);
}

// The flags decide the attribute. With MustUnderstand set it is "1", with only
// AlwaysMustUnderstand set it is "0", and with neither it is omitted. Both mustUnderstand and
// actor are written in the envelope namespace of the given SOAP version.
TEST(SoapHeaders, MustUnderstandAndActorFollowTheFlagsInTheCallsEnvelopeNamespace)
{
    RegisterSoapHeaderTypes();
    struct Case
    {
        bool must;
        bool always;
        Version version;
        const char *expected; // empty: no attribute
    } cases[] = {
        { true, false, Version::Soap11, "1" },
        { false, true, Version::Soap11, "0" },
        { true, true, Version::Soap12, "1" },
        { false, false, Version::Soap12, "" },
    };
    for (const Case &c : cases) {
        Action action;
        action.Value = QStringLiteral("urn:sendInvoice");
        action.MustUnderstand = c.must;
        action.AlwaysMustUnderstand = c.always;
        action.Actor = QStringLiteral("http://aracı.example/next");
        QDomDocument envelope = newEnvelope(c.version);
        QDomElement head = headerOf(envelope);
        action.writeTo(head, c.version);
        const QDomElement element = firstHeaderChild(roundTrip(envelope));
        const QString envNs = envelopeNamespace(c.version);
        SCOPED_TRACE(
            std::string("must=") + (c.must ? "1" : "0") + " always=" + (c.always ? "1" : "0"));
        EXPECT_EQ(element.localName(), u"Action");
        EXPECT_EQ(element.namespaceURI(), WsAddressing);
        EXPECT_EQ(element.text(), action.Value);
        EXPECT_EQ(
            element.hasAttributeNS(envNs, QStringLiteral("mustUnderstand")), *c.expected != 0);
        EXPECT_EQ(element.attributeNS(envNs, QStringLiteral("mustUnderstand")),
            QString::fromLatin1(c.expected));
        EXPECT_EQ(element.attributeNS(envNs, QStringLiteral("actor")), action.Actor);
    }
}

// On reading, "1" and "true" in any letter case mean true. Every other value, including "yes",
// means false.
TEST(SoapHeaders, IncomingMustUnderstandIsReadCaseInsensitively)
{
    struct Case
    {
        const char *value;
        bool must;
    } cases[] = { { "1", true }, { "TRUE", true }, { "true", true }, { "0", false },
        { "false", false }, { "yes", false } };
    for (const Case &c : cases) {
        const QString xml = QStringLiteral(
            "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Header>"
            "<a:MessageID xmlns:a=\"http://www.w3.org/2005/08/addressing\" "
            "s:mustUnderstand=\"%1\" s:actor=\"next\">uuid:42</a:MessageID>"
            "</s:Header><s:Body/></s:Envelope>")
                                .arg(QLatin1String(c.value));
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(xml, true));
        MessageID id;
        // The field is preset to the opposite of the expected value, so a pass shows that reading
        // set it rather than left it unchanged.
        id.MustUnderstand = !c.must;
        id.SOAPToObject(headerOf(doc).firstChildElement());
        EXPECT_EQ(id.MustUnderstand, c.must) << c.value;
        EXPECT_EQ(id.Value, u"uuid:42");
        EXPECT_EQ(id.Actor, u"next");
    }
}

TEST(SoapHeaders, SecurityRecordsWriteTheirNodeNamesAndOptionalAttributesOnlyWhenSet)
{
    RegisterSoapHeaderTypes();
    eFatura_Security security;
    security.UsernameToken.emplace();
    security.UsernameToken->Password_.emplace();
    security.UsernameToken->Password_->Value = QStringLiteral("p&w");
    // SHeaderNamespace replaces the record's registered namespace for the element written.
    security.SHeaderNamespace = QStringLiteral("urn:entegrator");

    QDomDocument envelope = newEnvelope();
    QDomElement head = headerOf(envelope);
    security.writeTo(head);
    const QDomElement element = firstHeaderChild(roundTrip(envelope));
    // The record's element is "Security" (its node name), in the overriding header namespace.
    EXPECT_EQ(element.localName(), u"Security");
    EXPECT_EQ(element.namespaceURI(), u"urn:entegrator");
    // This goes from Security to UsernameToken to Password.
    const QDomElement password = element.firstChildElement().firstChildElement();
    EXPECT_EQ(password.localName(), u"Password");
    EXPECT_EQ(password.text(), u"p&w");
    // Type and Id were never set here, so neither attribute may be written. The second write sets
    // both and reads them back.
    EXPECT_FALSE(password.hasAttribute(QStringLiteral("Type")));
    EXPECT_FALSE(password.hasAttributeNS(WsseUtility, QStringLiteral("Id")));

    security.UsernameToken->Password_->Type_ = PasswordTextType;
    security.UsernameToken->Password_->Id = QStringLiteral("pw-1");
    QDomDocument second = newEnvelope();
    QDomElement head2 = headerOf(second);
    security.writeTo(head2);
    const QDomDocument read = roundTrip(second);
    eFatura_Security back;
    back.SOAPToObject(firstHeaderChild(read));
    ASSERT_TRUE(back.UsernameToken && back.UsernameToken->Password_);
    EXPECT_EQ(back.UsernameToken->Password_->Value, u"p&w");
    EXPECT_EQ(back.UsernameToken->Password_->Type_.value_or(QString()), PasswordTextType);
    EXPECT_EQ(back.UsernameToken->Password_->Id.value_or(QString()), u"pw-1");
}

TEST(SoapHeaders, TimestampsAreWrittenAsGivenWithZ)
{
    RegisterSoapHeaderTypes();
    // 12:00 at UTC+3 goes as 12:00, not as 09:00 UTC.
    const QDateTime istanbul(QDate(2024, 5, 17), QTime(12, 0, 0), QTimeZone(3 * 3600));
    Security security;
    security.Timestamp.emplace();
    security.Timestamp->Created.emplace().setAsDateTime(istanbul);
    security.Timestamp->Expires.emplace().setAsDateTime(istanbul.addSecs(300));
    EXPECT_EQ(security.Timestamp->Created->NativeToXS(), u"2024-05-17T12:00:00Z");
    EXPECT_EQ(security.Timestamp->Created->asDateTime().time(), QTime(12, 0, 0));
    EXPECT_EQ(security.Timestamp->Created->asDateTime().date(), QDate(2024, 5, 17));

    QDomDocument envelope = newEnvelope();
    QDomElement head = headerOf(envelope);
    security.writeTo(head);
    const QDomElement element = firstHeaderChild(roundTrip(envelope));
    EXPECT_EQ(element.namespaceURI(), WsseSecext);
    const QDomElement stamp = element.firstChildElement();
    EXPECT_EQ(stamp.localName(), u"Timestamp");
    EXPECT_EQ(stamp.namespaceURI(), WsseUtility);
    EXPECT_EQ(stamp.firstChildElement().text(), u"2024-05-17T12:00:00Z");
    EXPECT_EQ(stamp.lastChildElement().text(), u"2024-05-17T12:05:00Z");
}

// The registry maps each class name to its element name and namespace. ToHeader is the one whose
// element is "To". The holder type is flagged and has no namespace, and createHeader makes only
// header types, not records such as Password.
TEST(SoapHeaders, StartUpRegistersEveryRecordWithItsElementAndNamespace)
{
    RegisterSoapHeaderTypes();
    struct Case
    {
        const char *className;
        const char *xmlName;
        const QString &ns;
    } cases[] = {
        { "Security", "Security", WsseSecext },
        { "eFatura_Security", "eFatura_Security", WsseSecext },
        { "Password", "Password", WsseSecext },
        { "Nonce", "Nonce", WsseSecext },
        { "Timestamp", "Timestamp", WsseUtility },
        { "Created", "Created", WsseUtility },
        { "Id", "Id", WsseUtility },
        { "ToHeader", "To", WsAddressing },
        { "MessageID", "MessageID", WsAddressing },
    };
    for (const Case &c : cases) {
        const TypeInfo *info = findType(QString::fromLatin1(c.className));
        ASSERT_TRUE(info) << c.className;
        EXPECT_EQ(info->xmlName, QString::fromLatin1(c.xmlName));
        EXPECT_EQ(info->ns, c.ns);
    }
    const TypeInfo *holder = findType(QStringLiteral("WSSecHeaderMdlIsl"));
    ASSERT_TRUE(holder);
    EXPECT_TRUE(holder->holder);
    EXPECT_TRUE(holder->ns.isEmpty());
    EXPECT_EQ(toXml(tTimestampFault::wsu_MessageExpired), u"wsu:MessageExpired");
    EXPECT_TRUE(createHeader(QStringLiteral("ReplyTo")));
    EXPECT_FALSE(createHeader(QStringLiteral("Password"))); // a record, not a header
}
