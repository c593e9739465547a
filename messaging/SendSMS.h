#pragma once
// The SMS window: one message to one number, or to every selected phone-book row, through the
// provider route the "CRMSMS" settings choose (the TTMesaj SOAP service, a form post, an XML
// template post or the XML gateway), and the account's credit and originator names.
//
// Every route carries the account's password, so only https:// addresses are used, with the
// server's certificate checked. The password lives in the private settings file SMS.Ini, never
// in CONFIG, and no log line holds it.

#include "forms/FormMLU.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>
#include <memory>

namespace Ui {
class TFSendSMS;
}

class TFSendSMS : public TFormML
{
    Q_OBJECT
public:
    explicit TFSendSMS(QWidget *parent = nullptr);
    ~TFSendSMS() override;

    // The message (memMsg), the account (txtUser, txtPw, txtCompany), the credit and originator
    // with "Bilgileri İste" (txtCredit, cmbOriginator, btnGetCreditOriginator), the single send
    // (txtGSMNu, btnSend), "&Mesajı Gönder" (BitBtn1) and "&Vazgeç" (BtnVazgec), each named as
    // its component; callers reach them as ui->name (messaging/SendSMSUi.h gives the type).
    // SpeedButton1 is kept disabled for its place on the window: no route offers the name
    // parameter.
    std::unique_ptr<Ui::TFSendSMS> ui;

    // Read once when the window is made.
    bool URLPostAktif = false;
    bool XMLPostAktif = false;
    QString URLPostAdres;
    QString URLBakiyeAdres;
    QString XMLSablon;
    QString XMLKrediSablon;
    QString SMSFirma;
    QString TTMesajAdres; // the SOAP service's endpoint
    QString MobilusAdres; // the XML gateway's address
    QString TTMesajNamespace; // the service's namespace; the SOAP action is it + the operation
    QString CAFile; // extra trusted certificates; empty: the system's store
    QByteArray Charset; // of the form post's fields
    QString SmsLogFile; // the phone-book send's log, in Actions/

    // The mobile numbers of the phone book's selected rows, from the last selected to the first;
    // set by the phone book that opens this window.
    std::function<QStringList()> PhoneBookNumbers;

    static QString UserAgent();
    // What a gateway reply code means; empty for a reply that is no code.
    static QString GatewayCodeText(const QString &reply);

    // The provider's answers (empty for a failure already shown).
    QString TTMesajSendSMS(const QString &message, const QString &number, const QString &id);
    QString TTMesajSMSDurum(const QString &messageId);
    QString URLPostSMS(const QList<QPair<QString, QString>> &fields);
    QString XMLPOST(const QString &body, const QString &address);
    QString GetInfo(const QString &body);

public slots:
    void FormCreate() override;
    void btnGetCreditOriginatorClick();
    // True when the provider took the message.
    bool btnSendClick();
    void BitBtn1Click();
    void BtnVazgecClick();

private:
    void connectSignals();
    QString soapCall(const QString &operation, const QList<QPair<QString, QString>> &arguments);
    QString post(const QString &address, const QByteArray &method, const QByteArray &body,
        const QByteArray &contentType, const QList<QPair<QByteArray, QByteArray>> &headers = {});
    void checkAddress(const QString &address, const QString &key);
    void writeSmsLog(const QString &text);
    QString masked(const QString &text) const;
    // The answer's data; a refusal is shown with its reason and marks the call failed.
    QString judged(const QString &reply);
    bool m_lastFailed = false;
};
