// Mail over SMTP: the "MailServer" settings, the reconnect rule and the compose dialog.

#include "core/SDM.h"

#include "core/Openers.h"
#include "platform/net/SmtpClient.h"
#include "platform/ui/SilentAbort.h"

class TFSDM::MailState : public QObject
{
public:
    explicit MailState(QObject *parent)
        : QObject(parent)
    {
    }
    net::SmtpClient client;
};

namespace {

const QString MailSection = QStringLiteral("MailServer");
const QString ReportMailSection = QStringLiteral("Rapor Mail");
const QString TlsKindKey = QStringLiteral(
    "SSL Turu (0=utNoTLSSupport,1=utUseImplicitTLS,2=utUseRequireTLS,3=utUseExplicitTLS)");
const QString SslOnKey = QStringLiteral("Mail Server SSL Aktif");
const QString UseTlsKey = QStringLiteral("TLS Kullan");
const QString MaxMailKey = QStringLiteral("Mail Server Max Mail Sayısı");
const QString FailedText = QStringLiteral("Mail Gönderilemedi. Nedeni:");

} // namespace

bool TFSDM::LoadMailSettings(bool raiseOnError)
{
    if (!Mail)
        Mail = new MailState(this);
    auto cfg = [this](const QString &key, const QString &def) {
        return ReadConfig(MailSection, key, def);
    };
    // These keys take their default from the older "Rapor Mail" section.
    auto inherited = [&](const QString &key, const QString &def) {
        return cfg(key, ReadConfig(ReportMailSection, key, def));
    };

    net::SmtpSettings s;
    s.host = cfg(QStringLiteral("Mail Server Host"), QString()).trimmed();
    const QString portText = cfg(QStringLiteral("Mail Server Port"), QStringLiteral("587"));
    bool portOk = false;
    s.port = portText.trimmed().toInt(&portOk);
    s.userName = cfg(QStringLiteral("Mail Server UserName"), QString()).trimmed();
    s.password = cfg(QStringLiteral("Mail Server Password"), QString());
    cfg(QStringLiteral("Standart GÖnderen Email Adresi"), QString());
    cfg(QStringLiteral("Standart GÖnderen Adı"), QStringLiteral("Darvo Bilişim"));
    s.caFile = cfg(QStringLiteral("Mail Server CA Sertifika Dosyası"), QString()).trimmed();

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
    s.tls = sslOn && useTls ? net::SmtpClient::tlsKindFor(tlsKind, s.port) : net::TlsKind::None;

    if (s.host.isEmpty()) {
        if (raiseOnError)
            ShowErrorAndAbort(QStringLiteral("Mail Ayarlarınızı Yapınız"));
        ShowMsg(QStringLiteral("Mail Ayarlarınızı Yapınız"));
        return false;
    }
    if (!portOk || s.port <= 0 || s.port > 65535)
        throw net::SmtpError(QStringLiteral("Geçersiz mail sunucusu portu: ") + portText);

    Mail->client.setSettings(s);
    if (!Mail->client.connected())
        Mail->client.connect();
    return true;
}

bool TFSDM::SendMail(const QString &recipients, const QString &subject, const QString &body,
    const QStringList &lines, bool raiseOnError, int mailNo, const QString &attachment, int kind)
{
    ShowWaitForm(QStringLiteral("Mail Gönderimi Başlıyor."));
    struct CloseWait
    {
        TFSDM *sdm;
        ~CloseWait() { sdm->CloseWaitForm(); }
    } closeWait { this };

    auto fail = [&](const QString &reason) {
        const QString text = FailedText + QLatin1Char(' ') + reason;
        if (raiseOnError)
            ShowErrorAndAbort(text);
        ShowMsg(text);
        return false;
    };

    if (!Mail)
        Mail = new MailState(this);
    const int limit = ReadConfig(MailSection, MaxMailKey, QStringLiteral("25")).trimmed().toInt();
    // Connect whenever closed (also after a dropped connection); a limit of 0 or less never
    // forces a reconnect.
    const bool reconnect = !Mail->client.connected() || (limit > 0 && (mailNo - 1) % limit == 0);
    if (reconnect) {
        try {
            Mail->client.disconnect();
            SetWaitFormText(QStringLiteral("Sunucuya bağlanılıyor."));
            if (!LoadMailSettings(raiseOnError))
                return false;
            SetWaitFormText(QStringLiteral("Sunucuya bağlandı."));
        } catch (const ui::SilentAbort &) {
            throw;
        } catch (const std::exception &e) {
            return fail(QString::fromUtf8(e.what()));
        }
    }

    net::MailMessage message;
    try {
        message.from.address
            = ReadConfig(MailSection, QStringLiteral("Standart GÖnderen Email Adresi"), QString())
                  .trimmed();
        if (message.from.address.isEmpty())
            message.from.address = Mail->client.settings().userName;
        message.from.name = ReadConfig(
            MailSection, QStringLiteral("Standart GÖnderen Adı"), QStringLiteral("Darvo Bilişim"));
        message.subject = subject;
        message.body = lines.isEmpty() ? body : lines.join(QLatin1Char('\n'));
        message.html = kind == 1;

        if (recipients.trimmed().isEmpty()) {
            openers::MailDraft draft;
            draft.subject = subject;
            draft.body = message.body;
            CloseWaitForm(); // it would sit over the dialog
            const bool send = openers::ComposeMail(draft);
            ShowWaitForm(QStringLiteral("Mail Gönderimi Başlıyor."));
            if (!send)
                return false; // the user chose not to send
            if (draft.to.trimmed().isEmpty())
                ShowErrorAndAbort(QStringLiteral("Gönderilecek Kişi Bilgisi Mevcut Değil!"));
            message.to = net::SmtpClient::parseAddressList(draft.to);
            message.cc = net::SmtpClient::parseAddressList(draft.cc);
            message.subject = draft.subject;
            message.body = draft.body;
        } else {
            message.to = net::SmtpClient::parseAddressList(recipients);
        }
        if (message.to.isEmpty() && message.cc.isEmpty())
            throw net::SmtpError(QStringLiteral("Alıcı adresi yok"));
        if (!attachment.isEmpty())
            message.attachments << attachment;

        SetWaitFormText(QStringLiteral("Mesaj Gönderiliyor."));
        Mail->client.send(message);
        SetWaitFormText(QStringLiteral("Mesaj Gönderildi."));
    } catch (const ui::SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
    return true;
}
