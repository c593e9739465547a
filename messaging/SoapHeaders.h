#pragma once
// SOAP header blocks for the e-invoice integrators' web services: a hand-written WS-Security
// UsernameToken header and header records for WS-Security and WS-Addressing on one base with
// mustUnderstand and actor handling. They write themselves into the Header element of an
// envelope (QDom) and read themselves back from one.
//
// PasswordText puts the password in the header as it is: only ever send these over HTTPS with a
// verified certificate.

#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace soap {

enum class Version { Soap11, Soap12 };

inline const QString Soap11Envelope = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString Soap12Envelope = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
inline const QString WsseSecext = QStringLiteral(
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd");
inline const QString WsseUtility = QStringLiteral(
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd");
inline const QString WsAddressing = QStringLiteral("http://www.w3.org/2005/08/addressing");
inline const QString PasswordTextType
    = QStringLiteral("http://docs.oasis-open.org/wss/2004/01/"
                     "oasis-200401-wss-username-token-profile-1.0#PasswordText");

QString envelopeNamespace(Version version);

// An envelope with an empty Header and Body, "soap" the envelope's prefix.
QDomDocument newEnvelope(Version version = Version::Soap11);
QDomElement headerOf(const QDomDocument &envelope);
QDomElement bodyOf(const QDomDocument &envelope);

// ---- the type table the runtime looks names up in ----

enum class TypeKind { Header, Record, SimpleType, Attribute, Enumeration };
struct TypeInfo
{
    QString className;
    QString xmlName; // the registered element or type name
    QString ns; // empty: no namespace
    TypeKind kind = TypeKind::Record;
    bool holder = false; // serialized without its own element
};
// Registers every record of this unit (again: nothing changes).
void RegisterSoapHeaderTypes();
const TypeInfo *findType(const QString &className);
QStringList registeredTypes();

// "wsu:MessageExpired", the one value of the utility's timestamp fault.
enum class tTimestampFault { wsu_MessageExpired };
QString toXml(tTimestampFault value);

// ---- date-time as WS-Security writes it ----

class TXSDateTimeWSE
{
public:
    // Stores the clock time as given: "yyyy-MM-ddTHH:mm:ssZ", without converting it to UTC.
    void setAsDateTime(const QDateTime &moment);
    QDateTime asDateTime() const;
    // The XML form, read and written as it stands.
    QString NativeToXS() const { return m_text; }
    void XSToNative(const QString &text) { m_text = text; }

private:
    QString m_text;
};

// ---- the headers ----

class TSOAPHeader
{
public:
    virtual ~TSOAPHeader() = default;
    bool MustUnderstand = false;
    QString Actor;
    // The class name the type table knows it by.
    virtual QString className() const = 0;
    // Writes the record under `header` (the envelope's Header element) as `name` in `ns`, as
    // the runtime passes them from the type table.
    virtual void ObjectToSOAP(
        QDomElement &header, const QString &name, const QString &ns, Version version) const = 0;
    virtual void SOAPToObject(const QDomElement &element) = 0;
    // Writes with the name and namespace registered for the class.
    void writeTo(QDomElement &header, Version version = Version::Soap11) const;
};

// wsse:Security/wsse:UsernameToken with a fresh "SecurityToken-{GUID}" each time it is written.
class WSSecHeaderMdlIsl : public TSOAPHeader
{
public:
    QString UserName;
    QString PassWord;
    QString className() const override { return QStringLiteral("WSSecHeaderMdlIsl"); }
    void ObjectToSOAP(QDomElement &header, const QString &name, const QString &ns,
        Version version) const override;
    void SOAPToObject(const QDomElement &element) override;
};

class TMndSOAPHeader : public TSOAPHeader
{
public:
    bool AlwaysMustUnderstand = false;
    QString SNodeName;
    mutable QString SNodeNamespace;
    mutable QString SChildNamespace;
    QString SHeaderNamespace;
    void ObjectToSOAP(QDomElement &header, const QString &name, const QString &ns,
        Version version) const override;
    void SOAPToObject(const QDomElement &element) override;

protected:
    virtual void writeContent(QDomElement &self, const QString &childNs) const = 0;
    virtual void readContent(const QDomElement &self) = 0;
};

// Optional attributes are written only when set.
class AttributedString
{
public:
    virtual ~AttributedString() = default;
    QString Value;
    std::optional<QString> Id;
    virtual void write(QDomElement &self) const;
    virtual void read(const QDomElement &self);
};

class Password : public AttributedString
{
public:
    std::optional<QString> Type_; // written as "Type"
    void write(QDomElement &self) const override;
    void read(const QDomElement &self) override;
};

struct UsernameToken
{
    std::optional<Password> Password_;
    void write(QDomElement &self, const QString &ns) const;
    void read(const QDomElement &self);
};
using eFatura_UsernameToken = UsernameToken;

struct Timestamp
{
    std::optional<TXSDateTimeWSE> Created;
    std::optional<TXSDateTimeWSE> Expires;
    void write(QDomElement &self) const;
    void read(const QDomElement &self);
};

class Security : public TMndSOAPHeader
{
public:
    std::optional<soap::Timestamp> Timestamp;
    std::optional<soap::UsernameToken> UsernameToken;
    QString className() const override { return QStringLiteral("Security"); }

protected:
    void writeContent(QDomElement &self, const QString &childNs) const override;
    void readContent(const QDomElement &self) override;
};

class eFatura_Security : public TMndSOAPHeader
{
public:
    eFatura_Security() { SNodeName = QStringLiteral("Security"); }
    std::optional<soap::UsernameToken> UsernameToken;
    QString className() const override { return QStringLiteral("eFatura_Security"); }

protected:
    void writeContent(QDomElement &self, const QString &childNs) const override;
    void readContent(const QDomElement &self) override;
};

class ReplyTo : public TMndSOAPHeader
{
public:
    QString Address;
    QString className() const override { return QStringLiteral("ReplyTo"); }

protected:
    void writeContent(QDomElement &self, const QString &childNs) const override;
    void readContent(const QDomElement &self) override;
};

// A header holding one text value.
class TSOAPHeaderChild : public TMndSOAPHeader
{
public:
    QString Value;

protected:
    void writeContent(QDomElement &self, const QString &childNs) const override;
    void readContent(const QDomElement &self) override;
};

class Action : public TSOAPHeaderChild
{
public:
    QString className() const override { return QStringLiteral("Action"); }
};
class ToHeader : public TSOAPHeaderChild
{
public:
    QString className() const override { return QStringLiteral("ToHeader"); }
};
class MessageID : public TSOAPHeaderChild
{
public:
    QString className() const override { return QStringLiteral("MessageID"); }
};

// A header record of a registered class, empty; null for an unknown or non-header class.
std::unique_ptr<TSOAPHeader> createHeader(const QString &className);

} // namespace soap
