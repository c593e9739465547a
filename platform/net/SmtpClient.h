#pragma once
// One SMTP client on libcurl. The connection opens on connect() and stays open between mails
// (libcurl keeps it in the handle's cache); disconnect() closes it with QUIT.

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace net {

enum class TlsKind { None, Implicit, Required, Explicit };

struct SmtpSettings
{
    QString host;
    int port = 587;
    QString userName;
    QString password; // never logged or shown
    TlsKind tls = TlsKind::None;
    QString caFile; // extra trusted certificates (PEM); empty: the system's store
    int connectTimeoutSeconds = 15; // to reach the server
    int timeoutSeconds = 60; // for each answer
};

struct MailAddress
{
    QString name;
    QString address;
};

struct MailMessage
{
    MailAddress from;
    QList<MailAddress> to;
    QList<MailAddress> cc;
    QString subject;
    QString body;
    bool html = false;
    QStringList attachments; // file paths
};

class SmtpError : public std::runtime_error
{
public:
    // `curlCode`: libcurl's code, 0 for a failure found before any transfer.
    explicit SmtpError(const QString &text, int curlCode = 0);
    QString text() const { return QString::fromUtf8(what()); }
    // What failed, in a desk user's words: the client's own text, or words for libcurl's code
    // (whose own text stays in text()).
    QString inWords() const;
    int curlCode() const { return m_curlCode; }

private:
    int m_curlCode;
};

class SmtpClient
{
public:
    SmtpClient();
    ~SmtpClient();
    SmtpClient(const SmtpClient &) = delete;
    SmtpClient &operator=(const SmtpClient &) = delete;

    void setSettings(const SmtpSettings &settings);
    const SmtpSettings &settings() const { return m_settings; }

    bool connected() const { return m_connected; }
    // Opens the connection: greeting, TLS and login. Throws SmtpError. A step that lasts over
    // half a second shows the wait window; its "Durdur" ends the step with an SmtpError.
    void connect();
    void disconnect();
    // Sends on the open connection (connecting first when closed). Throws SmtpError.
    void send(const MailMessage &message);

    // "a@b.c, Ad Soyad <d@e.f>; g@h.i": one entry per address; throws SmtpError on CR/LF or an
    // entry that is not one address.
    static QList<MailAddress> parseAddressList(const QString &text);
    static bool isValidAddress(const QString &address);
    // The numbered TLS kind of the settings (0 none, 1 implicit, 2 required, 3 explicit); below 0
    // the port decides: 465 implicit, 587 explicit, any other required.
    static TlsKind tlsKindFor(int kind, int port);
    // RFC 2047 encoded words when the text is not plain ASCII.
    static QByteArray encodeHeaderText(const QString &text);
    static QByteArray formatAddress(const MailAddress &address);
    // The raw header lines of the message (From, To, Cc, Subject, Date).
    static QList<QByteArray> headerLines(const MailMessage &message);

private:
    void setCommonOptions();
    void perform(const char *what);

    SmtpSettings m_settings;
    void *m_curl = nullptr;
    bool m_connected = false;
};

} // namespace net
