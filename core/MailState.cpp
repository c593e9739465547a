/*
 * Builds the SMTP client's settings from the "MailServer" section through a reader the caller
 * gives, and decides when a run of mails reconnects. The TLS kind, SSL-on and TLS-use keys take
 * their defaults from the older "Rapor Mail" section, read through the same reader.
 */
#include "core/MailState.h"

namespace {

const QString ReportMailSection = QStringLiteral("Rapor Mail");
const QString TlsKindKey = QStringLiteral(
    "SSL Turu (0=utNoTLSSupport,1=utUseImplicitTLS,2=utUseRequireTLS,3=utUseExplicitTLS)");
const QString SslOnKey = QStringLiteral("Mail Server SSL Aktif");
const QString UseTlsKey = QStringLiteral("TLS Kullan");

} // namespace

QString TMailState::settingsSection()
{
    return QStringLiteral("MailServer");
}

net::SmtpSettings TMailState::readSettings(
    const ConfigReader &config, QString &portText, bool &portOk)
{
    const QString section = settingsSection();
    auto cfg = [&](const QString &key, const QString &def) { return config(section, key, def); };
    // These keys take their default from the older "Rapor Mail" section.
    auto inherited = [&](const QString &key, const QString &def) {
        // The inner read supplies the older section's value, or `def`, as the default of the new
        // section's key.
        return cfg(key, config(ReportMailSection, key, def));
    };

    net::SmtpSettings s;
    s.host = cfg(QStringLiteral("Mail Server Host"), QString()).trimmed();
    portText = cfg(QStringLiteral("Mail Server Port"), QStringLiteral("587"));
    portOk = false;
    // A port that is not a number leaves portOk false and s.port 0, since QString::toInt gives 0
    // on failure. portText lets the caller report the text as it was set.
    s.port = portText.trimmed().toInt(&portOk);
    s.userName = cfg(QStringLiteral("Mail Server UserName"), QString()).trimmed();
    s.password = cfg(QStringLiteral("Mail Server Password"), QString());
    // The sender's address and name are read, but they do not enter the client's settings.
    cfg(QStringLiteral("Standart GÖnderen Email Adresi"), QString());
    cfg(QStringLiteral("Standart GÖnderen Adı"), QStringLiteral("Darvo Bilişim"));
    s.caFile = cfg(QStringLiteral("Mail Server CA Sertifika Dosyası"), QString()).trimmed();
    // A server that does not answer must not hold the window for long.
    bool connectOk = false;
    const int connectSeconds = cfg(QStringLiteral("Mail Server Baglanti Zaman Asimi Suresi"),
        QString::number(s.connectTimeoutSeconds))
                                   .trimmed()
                                   .toInt(&connectOk);
    // "0", a negative number or non-numeric text keeps the client's default timeout.
    if (connectOk && connectSeconds > 0)
        s.connectTimeoutSeconds = connectSeconds;

    // A missing key reads as -1; non-numeric text reads as 0.
    const int tlsKind = inherited(TlsKindKey, QStringLiteral("-1")).trimmed().toInt();
    const bool sslOn = inherited(SslOnKey, QStringLiteral("0")).trimmed() == QLatin1String("1");
    // Every method key means TLS 1.2 or later, the oldest the TLS library still accepts; the
    // mode keys have no counterpart in a client. They are kept so the settings list stays whole.
    for (const char *method :
        { "sslvSSLv23", "sslvSSLv3", "sslvTLSv1", "sslvTLSv1_1", "sslvTLSv1_2" })
        cfg(QStringLiteral("Mail Server SSL Method %1 Aktif").arg(QLatin1String(method)),
            QStringLiteral("0"));
    cfg(QStringLiteral("Mail Server SSL Method sslvSSLv2 Aktif"), QStringLiteral("1"));
    for (const char *mode : { "sslmClient", "sslmBoth", "sslmServer" })
        cfg(QStringLiteral("Mail Server SSL Mode %1 Aktif").arg(QLatin1String(mode)),
            QStringLiteral("0"));
    cfg(QStringLiteral("Mail Server SSL Mode sslmUnassigned Aktif"), QStringLiteral("1"));
    const bool useTls = inherited(UseTlsKey, QStringLiteral("0")).trimmed() == QLatin1String("1");
    // TLS is chosen only when both flags are exactly "1" after trimming; "true" or "2" turns it
    // off.
    s.tls = sslOn && useTls ? net::SmtpClient::tlsKindFor(tlsKind, s.port) : net::TlsKind::None;
    return s;
}

bool TMailState::needsReconnect(int limit, int mailNo) const
{
    // With a limit of 10, mails 1, 11 and 21 reconnect: (11 - 1) % 10 == 0.
    return !client.connected() || (limit > 0 && (mailNo - 1) % limit == 0);
}

void TMailState::connectWith(const net::SmtpSettings &settings)
{
    client.setSettings(settings);
    // The settings are given even to a connected client; connect is called only when it is not
    // connected.
    if (!client.connected())
        client.connect();
}
