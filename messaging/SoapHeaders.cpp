/*
 * Builds SOAP envelopes with QDom and writes and reads their WS-Security and WS-Addressing
 * headers. A registry maps each header or record class name to its XML element name, namespace and
 * kind. RegisterSoapHeaderTypes fills it, and findType, TSOAPHeader::writeTo and createHeader read
 * it, so registration must run before any header is created, or createHeader returns null and
 * headers are written under their bare class names. Writing goes from writeTo to ObjectToSOAP,
 * which for TMndSOAPHeader adds the element and then calls writeContent. Reading matches child
 * elements and attributes by local name only, so any prefix or namespace is accepted.
 */
#include "messaging/SoapHeaders.h"

#include <QMap>
#include <QTimeZone>
#include <QUuid>

namespace soap {

namespace {

// A function-local static, built on first call, so add and findType never see it before
// construction. Every caller shares this one table.
QMap<QString, TypeInfo> &typeTable()
{
    static QMap<QString, TypeInfo> table;
    return table;
}

void add(const QString &className, const QString &xmlName, const QString &ns, TypeKind kind,
    bool holder = false)
{
    // Inserting an existing class name replaces its entry, so running RegisterSoapHeaderTypes
    // twice leaves the same table.
    typeTable().insert(className, TypeInfo { className, xmlName, ns, kind, holder });
}

QString envelopePrefix(Version version)
{
    // Both versions use the prefix "soap"; only the namespace from envelopeNamespace tells them
    // apart.
    Q_UNUSED(version);
    return QStringLiteral("soap");
}

QDomElement addChild(QDomElement &parent, const QString &ns, const QString &qualifiedName)
{
    // Created in the parent's own document, because a QDom node can only be appended within the
    // document that made it.
    QDomElement child = parent.ownerDocument().createElementNS(ns, qualifiedName);
    parent.appendChild(child);
    return child;
}

QDomElement addText(
    QDomElement &parent, const QString &ns, const QString &qualifiedName, const QString &text)
{
    QDomElement child = addChild(parent, ns, qualifiedName);
    child.appendChild(parent.ownerDocument().createTextNode(text));
    return child;
}

// The first child element with this local name, whatever its namespace.
QDomElement childNamed(const QDomElement &parent, const QString &localName)
{
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // The local name is empty for elements made or parsed without namespace processing, so the
        // text after the last colon is used instead: "wsse:Security" gives "Security", and "Body"
        // with no colon stays "Body".
        const QString name
            = e.localName().isEmpty() ? e.tagName().section(u':', -1) : e.localName();
        if (name == localName)
            return e;
    }
    // A null element when nothing matches; callers that chain .text() on it get an empty string.
    return {};
}

// An attribute by its local name, in any namespace or none.
std::optional<QString> attributeNamed(const QDomElement &element, const QString &localName)
{
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attr = attributes.item(i).toAttr();
        const QString name
            = attr.localName().isEmpty() ? attr.name().section(u':', -1) : attr.localName();
        // Namespace declarations are skipped, so a lookup of "wsu" never returns the URI that
        // "xmlns:wsu" declares.
        if (name == localName && !attr.name().startsWith(QLatin1String("xmlns")))
            return attr.value();
    }
    return std::nullopt;
}

QString prefixed(const QString &prefix, const QString &name)
{
    // prefixed("soap", "Body") gives "soap:Body"; an empty prefix gives "Body" alone.
    return prefix.isEmpty() ? name : prefix + u':' + name;
}

} // namespace

QString envelopeNamespace(Version version)
{
    // Every value other than Soap12 gets the SOAP 1.1 namespace.
    return version == Version::Soap12 ? Soap12Envelope : Soap11Envelope;
}

QDomDocument newEnvelope(Version version)
{
    QDomDocument doc;
    const QString ns = envelopeNamespace(version);
    const QString prefix = envelopePrefix(version);
    // Adding the declaration as the first node makes the document's text start with the XML
    // declaration.
    doc.appendChild(doc.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElementNS(ns, prefixed(prefix, QStringLiteral("Envelope")));
    doc.appendChild(root);
    // Header and Body are always present, even when empty, so headerOf and bodyOf find them in any
    // envelope made here.
    root.appendChild(doc.createElementNS(ns, prefixed(prefix, QStringLiteral("Header"))));
    root.appendChild(doc.createElementNS(ns, prefixed(prefix, QStringLiteral("Body"))));
    return doc;
}

// Null when the root has no Header child, which can happen in a received envelope.
QDomElement headerOf(const QDomDocument &envelope)
{
    return childNamed(envelope.documentElement(), QStringLiteral("Header"));
}

QDomElement bodyOf(const QDomDocument &envelope)
{
    return childNamed(envelope.documentElement(), QStringLiteral("Body"));
}

void RegisterSoapHeaderTypes()
{
    // The only entry with holder set and an empty namespace: its own element is never written.
    // ToHeader is registered under the XML name "To". Only the Header-kind entries can be built by
    // createHeader.
    add(QStringLiteral("WSSecHeaderMdlIsl"), QStringLiteral("WSSecHeaderMdlIsl"), QString(),
        TypeKind::Header, true);
    add(QStringLiteral("Security"), QStringLiteral("Security"), WsseSecext, TypeKind::Header);
    add(QStringLiteral("eFatura_Security"), QStringLiteral("eFatura_Security"), WsseSecext,
        TypeKind::Header);
    add(QStringLiteral("UsernameToken"), QStringLiteral("UsernameToken"), WsseSecext,
        TypeKind::Record);
    add(QStringLiteral("eFatura_UsernameToken"), QStringLiteral("eFatura_UsernameToken"),
        WsseSecext, TypeKind::Record);
    add(QStringLiteral("AttributedString"), QStringLiteral("AttributedString"), WsseSecext,
        TypeKind::Record);
    add(QStringLiteral("Password"), QStringLiteral("Password"), WsseSecext, TypeKind::Record);
    add(QStringLiteral("Timestamp"), QStringLiteral("Timestamp"), WsseUtility, TypeKind::Record);
    add(QStringLiteral("Created"), QStringLiteral("Created"), WsseUtility, TypeKind::Record);
    add(QStringLiteral("Expires"), QStringLiteral("Expires"), WsseUtility, TypeKind::Record);
    add(QStringLiteral("ReplyTo"), QStringLiteral("ReplyTo"), WsAddressing, TypeKind::Header);
    add(QStringLiteral("Action"), QStringLiteral("Action"), WsAddressing, TypeKind::Header);
    add(QStringLiteral("ToHeader"), QStringLiteral("To"), WsAddressing, TypeKind::Header);
    add(QStringLiteral("MessageID"), QStringLiteral("MessageID"), WsAddressing, TypeKind::Header);
    add(QStringLiteral("Nonce"), QStringLiteral("Nonce"), WsseSecext, TypeKind::SimpleType);
    add(QStringLiteral("Id"), QStringLiteral("Id"), WsseUtility, TypeKind::Attribute);
    add(QStringLiteral("tTimestampFault"), QStringLiteral("tTimestampFault"), WsseUtility,
        TypeKind::Enumeration);
}

// Null for any name not registered, including every name before RegisterSoapHeaderTypes has run.
const TypeInfo *findType(const QString &className)
{
    const auto it = typeTable().constFind(className);
    return it == typeTable().constEnd() ? nullptr : &it.value();
}

QStringList registeredTypes()
{
    // QMap keeps its keys sorted, so the list comes back in alphabetical order.
    return typeTable().keys();
}

QString toXml(tTimestampFault value)
{
    // The enumeration has a single value, so every call returns the same text.
    switch (value) {
    case tTimestampFault::wsu_MessageExpired:
        break;
    }
    return QStringLiteral("wsu:MessageExpired");
}

// ---- TXSDateTimeWSE ----

void TXSDateTimeWSE::setAsDateTime(const QDateTime &moment)
{
    // The service's peers read the clock time as the caller gave it, followed by "Z": it is
    // written without conversion.
    m_text = moment.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + u'Z';
}

// QDateTime::fromString gives a local-time value, so the trailing "Z" is dropped without shifting
// the clock time; text that does not match the pattern gives an invalid QDateTime.
QDateTime TXSDateTimeWSE::asDateTime() const
{
    // The clock time as written, the "Z" notwithstanding.
    QString text = m_text;
    if (text.endsWith(u'Z'))
        text.chop(1);
    const QDateTime moment = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    return moment.isValid() ? moment : QDateTime();
}

// ---- TSOAPHeader ----

void TSOAPHeader::writeTo(QDomElement &header, Version version) const
{
    // An unregistered class is written under its class name with no namespace.
    const TypeInfo *info = findType(className());
    ObjectToSOAP(header, info ? info->xmlName : className(), info ? info->ns : QString(), version);
}

// ---- WSSecHeaderMdlIsl ----

void WSSecHeaderMdlIsl::ObjectToSOAP(
    QDomElement &header, const QString &name, const QString &ns, Version version) const
{
    // A holder: its own element is not written, only its content.
    Q_UNUSED(name);
    Q_UNUSED(ns);
    Q_UNUSED(version);
    QDomElement root = header.ownerDocument().documentElement();
    // The prefixes are declared once on the Envelope root, so every element below can use wsse:
    // and wsu: without declaring them again.
    root.setAttribute(QStringLiteral("xmlns:wsse"), WsseSecext);
    root.setAttribute(QStringLiteral("xmlns:wsu"), WsseUtility);

    // Security and UsernameToken are written directly under the SOAP Header; the holder's own name
    // and namespace are ignored.
    QDomElement security = addChild(header, WsseSecext, QStringLiteral("wsse:Security"));
    QDomElement token = addChild(security, WsseSecext, QStringLiteral("wsse:UsernameToken"));
    // wsu is declared on the root above; declaring it again here would repeat the attribute.
    token.setAttributeNS(WsseUtility, QStringLiteral("wsu:Id"),
        QStringLiteral("SecurityToken-") + QUuid::createUuid().toString(QUuid::WithBraces));
    addText(token, WsseSecext, QStringLiteral("wsse:Username"), UserName);
    QDomElement password = addText(token, WsseSecext, QStringLiteral("wsse:Password"), PassWord);
    // The Type attribute is unqualified, as the WS-Security password type attribute is.
    password.setAttribute(QStringLiteral("Type"), PasswordTextType);
}

void WSSecHeaderMdlIsl::SOAPToObject(const QDomElement &element)
{
    // Accepts either the Security element itself or an element that contains it. When neither has
    // a UsernameToken, token is null and both fields are set empty.
    QDomElement security = element;
    if (childNamed(security, QStringLiteral("UsernameToken")).isNull())
        security = childNamed(element, QStringLiteral("Security"));
    const QDomElement token = childNamed(security, QStringLiteral("UsernameToken"));
    UserName = childNamed(token, QStringLiteral("Username")).text();
    PassWord = childNamed(token, QStringLiteral("Password")).text();
}

// ---- TMndSOAPHeader ----

void TMndSOAPHeader::ObjectToSOAP(
    QDomElement &header, const QString &name, const QString &ns, Version version) const
{
    // The first write fixes these namespaces; later writes with another ns keep them.
    if (SNodeNamespace.isEmpty())
        SNodeNamespace = ns;
    if (SChildNamespace.isEmpty())
        SChildNamespace = ns;
    const TypeInfo *info = findType(className());
    // Precedence: SHeaderNamespace when set, then the registered namespace, then the ns passed in.
    const QString headerNs = !SHeaderNamespace.isEmpty() ? SHeaderNamespace : info ? info->ns : ns;
    QDomElement self
        = header.ownerDocument().createElementNS(headerNs, SNodeName.isEmpty() ? name : SNodeName);
    header.appendChild(self);
    writeContent(self, SChildNamespace);

    const QString envNs = envelopeNamespace(version);
    const QString envPrefix = envelopePrefix(version);
    // MustUnderstand writes "1". When it is false, AlwaysMustUnderstand writes an explicit "0";
    // otherwise the attribute is left out. With SOAP 1.1 the attribute reads soap:mustUnderstand
    // in the 1.1 envelope namespace.
    if (MustUnderstand)
        self.setAttributeNS(
            envNs, prefixed(envPrefix, QStringLiteral("mustUnderstand")), QStringLiteral("1"));
    else if (AlwaysMustUnderstand)
        self.setAttributeNS(
            envNs, prefixed(envPrefix, QStringLiteral("mustUnderstand")), QStringLiteral("0"));
    if (!Actor.isEmpty())
        self.setAttributeNS(envNs, prefixed(envPrefix, QStringLiteral("actor")), Actor);
}

void TMndSOAPHeader::SOAPToObject(const QDomElement &element)
{
    readContent(element);
    const std::optional<QString> must = attributeNamed(element, QStringLiteral("mustUnderstand"));
    // True only for "1" or "true" in any case, such as "TRUE"; an absent attribute or any other
    // value gives false.
    MustUnderstand = must
        && (*must == QLatin1String("1")
            || must->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    // When the attribute is absent, Actor keeps its earlier value rather than being cleared.
    if (const std::optional<QString> actor = attributeNamed(element, QStringLiteral("actor")))
        Actor = *actor;
}

// ---- records ----

void AttributedString::write(QDomElement &self) const
{
    self.appendChild(self.ownerDocument().createTextNode(Value));
    // The wsu:Id attribute is written only when an Id is set.
    if (Id)
        self.setAttributeNS(WsseUtility, QStringLiteral("wsu:Id"), *Id);
}

void AttributedString::read(const QDomElement &self)
{
    // text() joins the text of every descendant, so nested markup is flattened into Value.
    Value = self.text();
    Id = attributeNamed(self, QStringLiteral("Id"));
}

void Password::write(QDomElement &self) const
{
    AttributedString::write(self);
    if (Type_)
        self.setAttribute(QStringLiteral("Type"), *Type_);
}

void Password::read(const QDomElement &self)
{
    AttributedString::read(self);
    Type_ = attributeNamed(self, QStringLiteral("Type"));
}

void UsernameToken::write(QDomElement &self, const QString &ns) const
{
    // Without a password the UsernameToken element is left empty.
    if (!Password_)
        return;
    QDomElement password = addChild(self, ns, QStringLiteral("Password"));
    Password_->write(password);
}

void UsernameToken::read(const QDomElement &self)
{
    const QDomElement password = childNamed(self, QStringLiteral("Password"));
    // A missing Password element clears any earlier value, so a second read does not keep stale
    // data.
    if (password.isNull()) {
        Password_.reset();
        return;
    }
    Password_.emplace();
    Password_->read(password);
}

void Timestamp::write(QDomElement &self) const
{
    // Created and Expires always go in the wsu namespace, whatever namespace their parent uses.
    if (Created)
        addText(self, WsseUtility, QStringLiteral("Created"), Created->NativeToXS());
    if (Expires)
        addText(self, WsseUtility, QStringLiteral("Expires"), Expires->NativeToXS());
}

void Timestamp::read(const QDomElement &self)
{
    // Both fields are cleared first, so an element that lacks one of them leaves that field empty.
    Created.reset();
    Expires.reset();
    const QDomElement created = childNamed(self, QStringLiteral("Created"));
    if (!created.isNull())
        Created.emplace().XSToNative(created.text());
    const QDomElement expires = childNamed(self, QStringLiteral("Expires"));
    if (!expires.isNull())
        Expires.emplace().XSToNative(expires.text());
}

namespace {

void writeToken(QDomElement &self, const std::optional<UsernameToken> &token, const QString &ns)
{
    if (!token)
        return;
    QDomElement element = addChild(self, ns, QStringLiteral("UsernameToken"));
    token->write(element, ns);
}

void readToken(const QDomElement &self, std::optional<UsernameToken> &token)
{
    const QDomElement element = childNamed(self, QStringLiteral("UsernameToken"));
    // Cleared before the lookup, so when the element is missing the token ends up empty.
    token.reset();
    if (!element.isNull())
        token.emplace().read(element);
}

} // namespace

void Security::writeContent(QDomElement &self, const QString &childNs) const
{
    // Timestamp is written before UsernameToken, in the wsu namespace; the token follows in the
    // child namespace.
    if (Timestamp) {
        QDomElement element = addChild(self, WsseUtility, QStringLiteral("Timestamp"));
        Timestamp->write(element);
    }
    writeToken(self, UsernameToken, childNs);
}

void Security::readContent(const QDomElement &self)
{
    const QDomElement element = childNamed(self, QStringLiteral("Timestamp"));
    Timestamp.reset();
    if (!element.isNull())
        Timestamp.emplace().read(element);
    readToken(self, UsernameToken);
}

void eFatura_Security::writeContent(QDomElement &self, const QString &childNs) const
{
    writeToken(self, UsernameToken, childNs);
}

void eFatura_Security::readContent(const QDomElement &self)
{
    readToken(self, UsernameToken);
}

void ReplyTo::writeContent(QDomElement &self, const QString &childNs) const
{
    // Address is written in the child namespace that the caller supplies.
    addText(self, childNs, QStringLiteral("Address"), Address);
}

void ReplyTo::readContent(const QDomElement &self)
{
    Address = childNamed(self, QStringLiteral("Address")).text();
}

void TSOAPHeaderChild::writeContent(QDomElement &self, const QString &childNs) const
{
    Q_UNUSED(childNs);
    // The value becomes the element's only text; childNs is not used, because there are no child
    // elements.
    self.appendChild(self.ownerDocument().createTextNode(Value));
}

void TSOAPHeaderChild::readContent(const QDomElement &self)
{
    Value = self.text();
}

std::unique_ptr<TSOAPHeader> createHeader(const QString &className)
{
    const TypeInfo *info = findType(className);
    // Names that are unregistered or registered with a kind other than Header, such as
    // UsernameToken, yield null.
    if (!info || info->kind != TypeKind::Header)
        return nullptr;
    // Built once, on the first call. Each of the seven Header-kind names registered above has a
    // maker here.
    static const QMap<QString, std::function<std::unique_ptr<TSOAPHeader>()>> makers {
        { QStringLiteral("WSSecHeaderMdlIsl"),
            [] { return std::make_unique<WSSecHeaderMdlIsl>(); } },
        { QStringLiteral("Security"), [] { return std::make_unique<Security>(); } },
        { QStringLiteral("eFatura_Security"), [] { return std::make_unique<eFatura_Security>(); } },
        { QStringLiteral("ReplyTo"), [] { return std::make_unique<ReplyTo>(); } },
        { QStringLiteral("Action"), [] { return std::make_unique<Action>(); } },
        { QStringLiteral("ToHeader"), [] { return std::make_unique<ToHeader>(); } },
        { QStringLiteral("MessageID"), [] { return std::make_unique<MessageID>(); } },
    };
    const auto it = makers.constFind(className);
    // The caller owns the new header. A name without a maker gives null.
    return it == makers.constEnd() ? nullptr : it.value()();
}

} // namespace soap
