// Mail over SMTP: the "MailServer" settings, the reconnect rule and the compose dialog.

#include "core/SDM.h"

#include "core/MailState.h"
#include "core/PasswordScramble.h"
#include "core/Openers.h"
#include "platform/ui/SilentAbort.h"

#include <stdexcept>

namespace {

// SendMail reads this as a limit with a default of 25.
const QString MaxMailKey = QStringLiteral("Mail Server Max Mail Sayısı");
const QString FailedText = QStringLiteral("Mail Gönderilemedi. Nedeni:");

} // namespace

namespace {

const QString PlainPasswordKey = QStringLiteral("Mail Server Password");
const QString ScrambledPasswordKey = QStringLiteral("Mail Server Password Encrypted");

// The mail password is kept scrambled, as Database.Ini keeps its own. One found in clear (an
// older station's, or one an administrator typed into the settings) is the newer: it is used,
// stored scrambled and cleared.
QString mailPassword(TFSDM &sdm, const QString &plain)
{
    // Returns the password to use. A clear password is moved into the scrambled key; with no clear
    // password the scrambled one is decoded.
    const QString section = TMailState::settingsSection();
    if (!plain.isEmpty()) {
        // The password is moved only when the scramble can store each of its characters. Otherwise
        // the clear one stays in the settings and is used as it is.
        if (scramble::unstorablePasswordChar(plain) < 0) {
            sdm.WriteConfig(section, ScrambledPasswordKey, scramble::encodePassword(plain));
            // The clear copy is erased only after the scrambled value reads back equal, so a
            // failed write never loses the password.
            if (sdm.ReadConfig(section, ScrambledPasswordKey, QString())
                == scramble::encodePassword(plain))
                sdm.WriteConfig(section, PlainPasswordKey, QString());
        }
        // The clear password is returned whether or not it was moved.
        return plain;
    }
    const QString scrambled = sdm.ReadConfig(section, ScrambledPasswordKey, QString());
    try {
        return scrambled.isEmpty() ? QString() : scramble::decodePassword(scrambled);
    } catch (const std::invalid_argument &) {
        return QString(); // not a scramble: the server refuses the login and says so
    }
}

} // namespace

// Created on first use with this object as parent; later calls return the same object.
TMailState &TFSDM::MailClient()
{
    if (!Mail)
        Mail = new TMailState(this);
    return *Mail;
}

// Reads the SMTP settings through ReadConfig and connects. With no host, raiseOnError makes
// ShowErrorAndAbort throw SilentAbort, so the message below and the false return are reached only
// without it. A port that does not parse or lies outside 1 to 65535 throws SmtpError either way.
bool TFSDM::LoadMailSettings(bool raiseOnError)
{
    TMailState &mail = MailClient();
    QString portText;
    bool portOk = false;
    net::SmtpSettings s = TMailState::readSettings(
        [this](const QString &section, const QString &key, const QString &def) {
            return ReadConfig(section, key, def);
        },
        portText, portOk);
    if (s.host.isEmpty()) {
        if (raiseOnError)
            ShowErrorAndAbort(QStringLiteral("Mail Ayarlarınızı Yapınız"));
        ShowMsg(QStringLiteral("Mail Ayarlarınızı Yapınız"));
        return false;
    }
    if (!portOk || s.port <= 0 || s.port > 65535)
        throw net::SmtpError(QStringLiteral("Geçersiz mail sunucusu portu: ") + portText);
    s.password = mailPassword(*this, s.password);

    mail.connectWith(s);
    return true;
}

// Sends one message with a wait form open throughout. It reconnects first when needsReconnect says
// so, judged by the limit and mailNo. Empty recipients open the compose dialog. A failure becomes
// a message and false; with raiseOnError it becomes an error that throws SilentAbort, which always
// passes through.
bool TFSDM::SendMail(const QString &recipients, const QString &subject, const QString &body,
    const QStringList &lines, bool raiseOnError, int mailNo, const QString &attachment, int kind)
{
    ShowWaitForm(QStringLiteral("Mail Gönderimi Başlıyor."));
    struct CloseWait
    {
        TFSDM *sdm;
        // The destructor closes the wait form on every return and on every throw.
        ~CloseWait() { sdm->CloseWaitForm(); }
    } closeWait { this };

    // The reason in words; the server's and libcurl's texts are the details.
    auto fail = [&](const std::exception &error) {
        const QString text = FailedText + QLatin1Char(' ') + FailureInWords(error);
        // ShowErrorMsg throws, so ShowMsg and false are reached only when raiseOnError is off.
        if (raiseOnError)
            ShowErrorMsg(text, error);
        ShowMsg(text, error);
        return false;
    };

    TMailState &mail = MailClient();
    const QString section = TMailState::settingsSection();
    // A limit that is not a number reads as 0.
    const int limit = ReadConfig(section, MaxMailKey, QStringLiteral("25")).trimmed().toInt();
    if (mail.needsReconnect(limit, mailNo)) {
        try {
            mail.client.disconnect();
            SetWaitFormText(QStringLiteral("Sunucuya bağlanılıyor."));
            if (!LoadMailSettings(raiseOnError))
                return false;
            SetWaitFormText(QStringLiteral("Sunucuya bağlandı."));
        } catch (const ui::SilentAbort &) {
            throw;
        } catch (const std::exception &e) {
            return fail(e);
        }
    }

    net::MailMessage message;
    try {
        message.from.address
            = ReadConfig(section, QStringLiteral("Standart GÖnderen Email Adresi"), QString())
                  .trimmed();
        // With no configured sender, the SMTP user name is used.
        if (message.from.address.isEmpty())
            message.from.address = mail.client.settings().userName;
        message.from.name = ReadConfig(
            section, QStringLiteral("Standart GÖnderen Adı"), QStringLiteral("Darvo Bilişim"));
        message.subject = subject;
        // Non-empty lines override body, joined with '\n'.
        message.body = lines.isEmpty() ? body : lines.join(QLatin1Char('\n'));
        // kind 1 sends HTML; any other value sends plain text.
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
        // Copy recipients alone are enough to send.
        if (message.to.isEmpty() && message.cc.isEmpty())
            throw net::SmtpError(QStringLiteral("Alıcı adresi yok"));
        if (!attachment.isEmpty())
            message.attachments << attachment;

        SetWaitFormText(QStringLiteral("Mesaj Gönderiliyor."));
        mail.client.send(message);
        SetWaitFormText(QStringLiteral("Mesaj Gönderildi."));
    } catch (const ui::SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        return fail(e);
    }
    return true;
}
