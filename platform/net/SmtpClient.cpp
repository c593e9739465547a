/*
 * Sends mail over SMTP with libcurl, keeping one easy handle in m_curl between mails. connect()
 * checks the host, builds the handle, applies setCommonOptions() and runs a NOOP so greeting, TLS
 * and login happen at once. send() connects when needed, then builds the recipient list, the
 * header lines and a MIME tree of a text part plus attachments. It points the handle at them,
 * performs, and clears those pointers again before the local lists are freed. A failed perform()
 * closes the connection, so the next send() starts over. The static helpers check, parse and
 * encode addresses and header text.
 */
#include "platform/net/SmtpClient.h"

#include "platform/net/CurlSupport.h"
#include "platform/ui/StoppableWait.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>
#include <memory>

namespace net {

namespace {

using curl::handle;
using curl::Slist;

// Throws rather than letting a list with a missing line reach libcurl.
void append(Slist &list, const QByteArray &line)
{
    if (!curl::appendLine(list, line))
        throw SmtpError(QStringLiteral("Bellek yetersiz"));
}

// Frees the whole MIME tree, including part headers handed over with ownership in send().
struct MimeDeleter
{
    void operator()(curl_mime *mime) const { curl_mime_free(mime); }
};

// Only printable ASCII 0x20–0x7e counts. A tab or any control character sends the text down the
// encoded path. Example: "Fatura" is true, "Şube" is false.
bool isAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0x7e || c.unicode() < 0x20)
            return false;
    return true;
}

// Header text cannot hold a line break; a subject typed on two lines becomes one.
QString oneLine(const QString &text)
{
    QString out = text;
    // "\r\n" is replaced first so a Windows line break becomes one space, not two.
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

// Turns every line break into CRLF, as SMTP lines need. Folding CRLF and CR to LF first keeps CRLF
// from doubling. Example: "a\r\nb\rc" becomes "a\nb\nc", then "a\r\nb\r\nc".
QByteArray crlfLines(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t.toUtf8();
}

// A quote or backslash would end or escape the quoted name, so either one forces the encoded form.
// Example: "rapor.pdf" gives filename="rapor.pdf"; "çek.pdf" gives filename*=UTF-8''%C3%A7ek.pdf.
QByteArray contentDisposition(const QString &fileName)
{
    bool plain = true;
    for (QChar c : fileName)
        plain = plain && c.unicode() >= 0x20 && c.unicode() <= 0x7e && c != QLatin1Char('"')
            && c != QLatin1Char('\\');
    if (plain)
        return "Content-Disposition: attachment; filename=\"" + fileName.toLatin1() + '"';
    // Readers take the RFC 2231 form over a plain fallback unreliably; give only the exact one.
    return "Content-Disposition: attachment; filename*=UTF-8''" + QUrl::toPercentEncoding(fileName);
}

} // namespace

SmtpError::SmtpError(const QString &text, int curlCode)
    : std::runtime_error(text.toStdString())
    , m_curlCode(curlCode)
{
}

// Code 0 means the failure was found before libcurl ran, so the client's own text is the clearest
// wording.
QString SmtpError::inWords() const
{
    return m_curlCode == 0 ? text() : curl::failureInWords(m_curlCode);
}

SmtpClient::SmtpClient()
{
    // Sets up libcurl before any handle of this client is created.
    curl::initOnce();
}

SmtpClient::~SmtpClient()
{
    disconnect();
}

void SmtpClient::setSettings(const SmtpSettings &settings)
{
    m_settings = settings;
}

// connect() and every failed perform() pass through here.
void SmtpClient::disconnect()
{
    curl::closeHandle(m_curl, m_connected);
}

void SmtpClient::setCommonOptions()
{
    CURL *c = handle(m_curl);
    const bool login = !m_settings.userName.isEmpty();
    // Refuses a login over a connection that can never be encrypted.
    if (login && m_settings.tls == TlsKind::None)
        throw SmtpError(QStringLiteral("Kullanıcı adı ve şifre şifresiz bağlantıda gönderilmez; "
                                       "sunucu için TLS ayarlarını açınız."));
    const QByteArray scheme = m_settings.tls == TlsKind::Implicit ? "smtps" : "smtp";
    QUrl url;
    url.setScheme(QString::fromLatin1(scheme));
    url.setHost(m_settings.host);
    url.setPort(m_settings.port);
    // A host holding "/" could slip a path into the URL, so it is refused along with any host QUrl
    // rejects.
    if (!url.isValid() || m_settings.host.contains(QLatin1Char('/')))
        throw SmtpError(QStringLiteral("Geçersiz mail sunucusu: ") + m_settings.host);
    curl_easy_setopt(c, CURLOPT_URL, url.toString().toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");

    // Implicit stays NONE because the smtps scheme is encrypted from the first byte. Required
    // makes STARTTLS mandatory.
    long useSsl = CURLUSESSL_NONE;
    if (m_settings.tls == TlsKind::Required)
        useSsl = CURLUSESSL_ALL;
    else if (m_settings.tls == TlsKind::Explicit)
        // STARTTLS when offered; a login never goes over a connection left in clear.
        useSsl = login ? CURLUSESSL_ALL : CURLUSESSL_TRY;
    curl_easy_setopt(c, CURLOPT_USE_SSL, useSsl);
    // TLS 1.2 is the lowest version accepted.
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_settings.caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, QFile::encodeName(m_settings.caFile).constData());
    if (login) {
        curl_easy_setopt(c, CURLOPT_USERNAME, m_settings.userName.toUtf8().constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, m_settings.password.toUtf8().constData());
    }
    // Kept at one second or more, because 0 would mean libcurl's own default.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(qMax(1, m_settings.connectTimeoutSeconds)));
    // A server that stops answering must not hold the station forever.
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(m_settings.timeoutSeconds));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Without this, libcurl's default write callback would print the server's replies to standard
    // output.
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &curl::discard);
}

// The error buffer is set only for this call and cleared afterwards, because the local array dies
// on return. On failure the text gains the reply code, e.g. "Gönderim: … (sunucu yanıtı 550)", and
// the connection is closed before the throw.
void SmtpClient::perform(const char *what)
{
    char errorText[CURL_ERROR_SIZE] = {};
    CURL *c = handle(m_curl);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    ui::StoppableWait wait(QStringLiteral("Mail sunucusu bekleniyor: ") + m_settings.host);
    const CURLcode rc = curl::performWaiting(c, wait);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    if (rc == CURLE_OK)
        return;
    long reply = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply);
    QString text = rc == CURLE_ABORTED_BY_CALLBACK ? QStringLiteral("bekleme durduruldu")
        : rc == CURLE_OPERATION_TIMEDOUT
        ? curl::noAnswerText(qint64(m_settings.timeoutSeconds) * 1000)
        : QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(rc));
    if (reply > 0)
        text += QStringLiteral(" (sunucu yanıtı %1)").arg(reply);
    disconnect();
    throw SmtpError(QString::fromUtf8(what) + QStringLiteral(": ") + text, int(rc));
}

void SmtpClient::connect()
{
    // Starts from a closed state, so calling connect() twice never leaves an old handle open.
    disconnect();
    if (m_settings.host.trimmed().isEmpty())
        throw SmtpError(QStringLiteral("Mail sunucusu tanımlı değil"));
    m_curl = curl_easy_init();
    if (!m_curl)
        throw SmtpError(QStringLiteral("SMTP istemcisi başlatılamadı"));
    try {
        setCommonOptions();
        // A NOOP runs greeting, TLS and login now; the connection stays cached for the mails.
        curl_easy_setopt(handle(m_curl), CURLOPT_CUSTOMREQUEST, "NOOP");
        perform("Bağlantı");
        // Cleared so the later perform() in send() transfers the mail instead of repeating NOOP.
        curl_easy_setopt(handle(m_curl), CURLOPT_CUSTOMREQUEST, nullptr);
    } catch (...) {
        disconnect();
        throw;
    }
    // Set only after the NOOP succeeded; any failure above leaves the client disconnected.
    m_connected = true;
}

void SmtpClient::send(const MailMessage &message)
{
    // The message is checked before connecting, so a bad one costs no connection.
    if (message.to.isEmpty() && message.cc.isEmpty())
        throw SmtpError(QStringLiteral("Alıcı adresi yok"));
    if (!isValidAddress(message.from.address))
        throw SmtpError(QStringLiteral("Geçersiz gönderen adresi: ") + message.from.address);
    if (!m_connected)
        connect();
    CURL *c = handle(m_curl);

    Slist recipients;
    // Every To and Cc address becomes an envelope recipient. Each is wrapped in angle brackets.
    for (const MailAddress &a : message.to + message.cc)
        append(recipients, '<' + a.address.toUtf8() + '>');
    Slist headers;
    for (const QByteArray &line : headerLines(message))
        append(headers, line);

    std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(c));
    curl_mimepart *bodyPart = curl_mime_addpart(mime.get());
    const QByteArray body = crlfLines(message.body);
    curl_mime_data(bodyPart, body.constData(), size_t(body.size()));
    curl_mime_type(
        bodyPart, message.html ? "text/html; charset=UTF-8" : "text/plain; charset=UTF-8");
    // Quoted-printable keeps mostly-ASCII text readable and wraps long lines.
    curl_mime_encoder(bodyPart, "quoted-printable");
    QMimeDatabase types;
    for (const QString &path : message.attachments) {
        const QFileInfo info(path);
        if (!info.isFile())
            continue; // a missing attachment leaves the mail without it
        curl_mimepart *part = curl_mime_addpart(mime.get());
        if (curl_mime_filedata(part, QFile::encodeName(info.absoluteFilePath()).constData())
            != CURLE_OK)
            throw SmtpError(QStringLiteral("Ek dosya okunamadı: ") + path);
        curl_mime_type(part, types.mimeTypeForFile(info).name().toLatin1().constData());
        curl_mime_encoder(part, "base64");
        Slist partHeaders;
        append(partHeaders, contentDisposition(info.fileName()));
        // Ownership passes to the MIME part (flag 1). release() keeps the Slist from freeing the
        // list a second time.
        curl_mime_headers(part, partHeaders.release(), 1);
    }

    curl_easy_setopt(c, CURLOPT_MAIL_FROM, ('<' + message.from.address.toUtf8() + '>').constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    // recipients, headers and mime are locals freed when send() ends. Declared after them, this
    // guard is destroyed first and clears the handle's pointers, on success or throw. That way no
    // later perform on the cached handle reads freed lists. It checks m_curl because a failed
    // perform() may already have closed the handle.
    struct Unset
    {
        SmtpClient *client;
        ~Unset()
        {
            if (client->m_curl) {
                CURL *c = handle(client->m_curl);
                curl_easy_setopt(c, CURLOPT_MIMEPOST, nullptr);
                curl_easy_setopt(c, CURLOPT_MAIL_RCPT, nullptr);
                curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
            }
        }
    } unset { this };
    perform("Gönderim");
}

QList<MailAddress> SmtpClient::parseAddressList(const QString &text)
{
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        throw SmtpError(QStringLiteral("Alıcı adresi satır sonu içeremez"));
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    static const QRegularExpression named(QStringLiteral("^(.*)<([^<>]*)>$"));
    QList<MailAddress> out;
    for (const QString &raw : text.split(separators, Qt::SkipEmptyParts)) {
        const QString entry = raw.trimmed();
        if (entry.isEmpty())
            continue;
        MailAddress a;
        const auto m = named.match(entry);
        if (m.hasMatch()) {
            a.name = m.captured(1).trimmed();
            if (a.name.size() >= 2 && a.name.startsWith(QLatin1Char('"'))
                && a.name.endsWith(QLatin1Char('"')))
                a.name = a.name.mid(1, a.name.size() - 2);
            a.address = m.captured(2).trimmed();
        } else {
            a.address = entry;
        }
        if (!isValidAddress(a.address))
            throw SmtpError(QStringLiteral("Geçersiz e-posta adresi: \"%1\"").arg(entry));
        out << a;
    }
    return out;
}

// Kinds 0–3 map directly. A negative kind picks by port: 465 gives Implicit and 587 gives
// Explicit. Everything else, such as kind -1 on port 25 or kind 7, gives Required.
TlsKind SmtpClient::tlsKindFor(int kind, int port)
{
    switch (kind) {
    case 0:
        return TlsKind::None;
    case 1:
        return TlsKind::Implicit;
    case 2:
        return TlsKind::Required;
    case 3:
        return TlsKind::Explicit;
    default:
        break;
    }
    if (kind < 0 && port == 465)
        return TlsKind::Implicit;
    if (kind < 0 && port == 587)
        return TlsKind::Explicit;
    return TlsKind::Required;
}

// Accepts only an ASCII dot-atom local part, with no leading, trailing or doubled dot. Each domain
// label is letters and digits with inner hyphens, and a single label such as "localhost" passes.
// The whole address may be at most 254 characters.
bool SmtpClient::isValidAddress(const QString &address)
{
    static const QRegularExpression re(QStringLiteral(
        "^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
        "@[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    return address.size() <= 254 && re.match(address).hasMatch();
}

// A chunk of at most 45 bytes gives 60 base64 characters, plus 12 for "=?UTF-8?B?" and "?=", so 72
// in all. The size check runs before a letter's bytes are added, and a surrogate pair is taken as
// one letter, so a 4-byte character never spans two words.
QByteArray SmtpClient::encodeHeaderText(const QString &text)
{
    const QString t = oneLine(text);
    if (isAscii(t))
        return t.toLatin1();
    // Encoded words of at most 75 characters, never splitting a letter's bytes.
    QList<QByteArray> words;
    QByteArray chunk;
    for (int i = 0; i < t.size(); ++i) {
        int len = t.at(i).isHighSurrogate() && i + 1 < t.size() ? 2 : 1;
        const QByteArray bytes = t.mid(i, len).toUtf8();
        i += len - 1;
        if (chunk.size() + bytes.size() > 45) {
            words << chunk;
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        words << chunk;
    QByteArray out;
    for (const QByteArray &w : words) {
        // Readers drop the space between adjacent encoded words, so the joined text reads back
        // unbroken.
        if (!out.isEmpty())
            out += ' ';
        out += "=?UTF-8?B?" + w.toBase64() + "?=";
    }
    return out;
}

QByteArray SmtpClient::formatAddress(const MailAddress &address)
{
    const QByteArray addr = '<' + address.address.toUtf8() + '>';
    const QString name = oneLine(address.name).trimmed();
    if (name.isEmpty())
        return addr;
    if (isAscii(name)) {
        QByteArray quoted = name.toLatin1();
        quoted.replace('\\', "\\\\").replace('"', "\\\"");
        return '"' + quoted + "\" " + addr;
    }
    return encodeHeaderText(name) + ' ' + addr;
}

// send() passes these lines to libcurl as the message's top headers. To and Cc appear only when
// non-empty, and the Date is local time in RFC 2822 form.
QList<QByteArray> SmtpClient::headerLines(const MailMessage &message)
{
    auto list = [](const QList<MailAddress> &addresses) {
        QByteArray out;
        for (const MailAddress &a : addresses) {
            if (!out.isEmpty())
                out += ", ";
            out += formatAddress(a);
        }
        return out;
    };
    QList<QByteArray> lines;
    lines << "From: " + formatAddress(message.from);
    if (!message.to.isEmpty())
        lines << "To: " + list(message.to);
    if (!message.cc.isEmpty())
        lines << "Cc: " + list(message.cc);
    lines << "Subject: " + encodeHeaderText(message.subject);
    lines << "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1();
    return lines;
}

} // namespace net
