/*
 * Runs the SMS window: settings from the CRMSMS section are read on creation, credit and
 * originators are asked for on request, and one message goes out per click or per phone-book
 * number in BitBtn1Click. Sending picks the SOAP service when SMS Firma is ttmesaj, otherwise a
 * form post, an XML post from a template or the gateway's XML-in-GET, by the route flags. Every
 * route passes its address through checkAddress, which lets only https through. Refusals set
 * m_lastFailed; callers clear it before a request and read it afterwards, so it carries each
 * route's outcome back to btnSendClick and the bulk loop.
 */
#include "messaging/SendSMS.h"

#include "core/Openers.h"
#include "core/SDM.h"
#include "messaging/SoapHeaders.h"
#include "platform/net/HttpClient.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DateTimeValue.h"
#include "platform/sys/PrivateFile.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"

#include "messaging/ui_SendSMS.h"

#include <QApplication>
#include <QComboBox>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

const QString Crm = QStringLiteral("CRMSMS");
const QString SmsSection = QStringLiteral("SMS");

// toHtmlEscaped covers &, <, > and the double quote; the apostrophe is added too, so O'Neil & Co
// becomes O&apos;Neil &amp; Co.
QString xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped().replace(u'\'', QStringLiteral("&apos;"));
}

// The template with each placeholder replaced by its value, XML-escaped so that no value can
// change the request's structure. One pass over the template: a value that holds a placeholder
// ("[TELNO]" in the message) goes out as it was typed.
QString fillTemplate(const QString &text, const QList<QPair<QString, QString>> &values)
{
    // At each position the first listed placeholder that matches wins, and an empty key never
    // matches; with [MESAJ] set to a&b, "<metin>[MESAJ]</metin>" becomes "<metin>a&amp;b</metin>".
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const QStringView rest = QStringView(text).mid(i);
        const auto placeholder = std::find_if(values.begin(), values.end(), [&](const auto &value) {
            return !value.first.isEmpty() && rest.startsWith(value.first);
        });
        if (placeholder == values.end()) {
            // Text outside placeholders is copied unescaped, so the template's own markup stays as
            // written.
            out += text.at(i++);
            continue;
        }
        out += xmlEscaped(placeholder->second);
        // Skipping the whole placeholder keeps the inserted value from being scanned again.
        i += placeholder->first.size();
    }
    return out;
}

// A provider's answer in the form <SONUC><KOD>n</KOD><ACIKLAMA>why</ACIKLAMA>…</SONUC>: a code
// other than 0 is a refusal. Plain text, or XML without a code, is the answer itself.
struct ProviderAnswer
{
    // Set only when a KOD element exists and does not hold the number 0.
    bool refused = false;
    QString reason; // of a refusal
    QString value; // the answer's data: the credit, a message id
};

ProviderAnswer judgeReply(const QString &reply)
{
    ProviderAnswer out;
    const QString text = reply.trimmed();
    QDomDocument doc;
    // Text not starting with '<' or not parsing as XML is the value as it stands: a reply of 1500
    // gives the value 1500.
    if (!text.startsWith(u'<') || !doc.setContent(text)) {
        out.value = text;
        return out;
    }
    const QDomElement root = doc.documentElement();
    // The code may be the root itself, as in <KOD>3</KOD>, or a direct child of it; deeper KOD
    // elements are not looked at.
    const QDomElement code
        = root.tagName() == u"KOD" ? root : root.firstChildElement(QStringLiteral("KOD"));
    const QString codeText = code.text().trimmed();
    bool numeric = false;
    const int n = codeText.toInt(&numeric);
    // A non-numeric code is a refusal too: <KOD>x</KOD> is refused, <KOD> 0 </KOD> is not.
    if (!code.isNull() && (!numeric || n != 0)) {
        out.refused = true;
        QString why;
        // The reason joins the text of every other non-empty child:
        // <SONUC><KOD>5</KOD><ACIKLAMA>yetersiz</ACIKLAMA></SONUC> gives "Kod 5: yetersiz".
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            if (e != code && !e.text().trimmed().isEmpty())
                why += (why.isEmpty() ? QString() : QStringLiteral(" ")) + e.text().trimmed();
        out.reason = QStringLiteral("Kod ") + codeText
            + (why.isEmpty() ? QString() : QStringLiteral(": ") + why);
        return out;
    }
    // The data is the first element besides the code that holds text.
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e != code && e.firstChildElement().isNull() && !e.text().trimmed().isEmpty()) {
            // Only leaf elements count: <SONUC><KOD>0</KOD><KREDI>120</KREDI></SONUC> gives 120.
            out.value = e.text().trimmed();
            return out;
        }
    // Without such a child the root's own text is used only when it has no child elements, so
    // <SONUC>OK</SONUC> gives OK; otherwise the value is empty.
    out.value = root.firstChildElement().isNull() ? root.text().trimmed() : QString();
    return out;
}

} // namespace

// The UI is set up and the buttons connected before FormCreate fills the fields from the settings.
TFSendSMS::TFSendSMS(QWidget *parent)
    : TFormML(parent ? parent : QApplication::activeWindow())
    , ui(std::make_unique<Ui::TFSendSMS>())
{
    setObjectName(QStringLiteral("FSendSMS"));
    ui->setupUi(this);
    connectSignals();
    FormCreate();
}

TFSendSMS::~TFSendSMS() = default;

void TFSendSMS::connectSignals()
{
    connect(ui->btnGetCreditOriginator, &QPushButton::clicked, this,
        &TFSendSMS::btnGetCreditOriginatorClick);
    // Only the Gönder button reports success here; the bulk send calls btnSendClick directly and
    // shows no message per number.
    connect(ui->btnSend, &QPushButton::clicked, this, [this] {
        if (btnSendClick())
            FSDM->ShowMsg(QStringLiteral("SMS gönderildi: ") + ui->txtGSMNu->text().trimmed());
    });
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TFSendSMS::BitBtn1Click);
    connect(ui->BtnVazgec, &QPushButton::clicked, this, &TFSendSMS::BtnVazgecClick);
}

QString TFSendSMS::UserAgent()
{
    return QStringLiteral("Mozilla/3.0 (compatible; Indy Library)");
}

// Every field is cleared first, so without a data module the form opens empty and no setting is
// read.
void TFSendSMS::FormCreate()
{
    TFormML::FormCreate();
    ui->txtUser->clear();
    ui->txtPw->clear();
    ui->txtCompany->clear();
    ui->txtGSMNu->clear();
    ui->txtCredit->clear();
    ui->memMsg->clear();
    ui->cmbOriginator->clear();
    if (!FSDM)
        return;
    auto read = [](const char *key, const QString &def = {}) {
        return FSDM->ReadConfig(Crm, QString::fromUtf8(key), def);
    };
    // A route is on only when its setting is exactly 1; the default 0 leaves it off.
    URLPostAktif = read("URL Post SMS Aktif", QStringLiteral("0")) == u"1";
    XMLPostAktif = read("XML Post SMS Aktif", QStringLiteral("0")) == u"1";
    URLPostAdres = read("URL Post SMS Adresi");
    // The credit address falls back to the send address when it is not set.
    URLBakiyeAdres = read("URL Bakiye SMS Adresi", URLPostAdres);
    XMLSablon = read("SMS Mesaj XML Sablon",
        QStringLiteral("<SMS><oturum><kullanici>[UNAME]</kullanici><sifre>[PWD]</sifre></oturum>"
                       "<mesaj><baslik>[KONU]</baslik><metin>[MESAJ]</metin><alicilar>[TELNO]"
                       "</alicilar></mesaj></SMS>"));
    XMLKrediSablon = read("SMS Get Kredit XML Sablon",
        QStringLiteral("<RAPOR><oturum><kullanici>[UNAME]</kullanici><sifre>[PWD]</sifre>"
                       "</oturum></RAPOR>"));
    SMSFirma = read("SMS Firma");
    TTMesajAdres = read("TTMesaj Servis Adresi");
    MobilusAdres = read("Mobilus Gateway Adresi");
    TTMesajNamespace = read("TTMesaj Servis Namespace", QStringLiteral("http://tempuri.org/"));
    CAFile = read("SMS CA Sertifika Dosyası");
    // The form-post charset is trimmed and kept as Latin-1 bytes, UTF-8 when not set.
    Charset = read("URL Post Karakter Kümesi", QStringLiteral("UTF-8")).trimmed().toLatin1();
    // Only the gateway lists the account's originators; on the form post it is typed.
    ui->cmbOriginator->setEditable(URLPostAktif
        && SMSFirma.trimmed().compare(QLatin1String("ttmesaj"), Qt::CaseInsensitive) != 0);
}

// Returns the answer's value, or an empty string after showing the refusal and setting
// m_lastFailed; an empty success and a refusal differ only by that flag.
QString TFSendSMS::judged(const QString &reply)
{
    const ProviderAnswer answer = judgeReply(reply);
    if (answer.refused) {
        m_lastFailed = true;
        FSDM->ShowMsg(QStringLiteral("SMS servisi isteği reddetti: ") + answer.reason);
        return {};
    }
    return answer.value;
}

// Maps a reply of exactly two digits to the gateway's text for that code: 02 gives "Yetersiz
// kredi". Anything else, including 00, 17 or a single 2, gives an empty string, meaning the reply
// is not a code.
QString TFSendSMS::GatewayCodeText(const QString &reply)
{
    static const QStringList texts {
        QStringLiteral("Hatalı Kullanıcı Adı/Parola"),
        QStringLiteral("Yetersiz kredi"),
        QStringLiteral("Tanımsız Action değeri"),
        QStringLiteral("Gelen XML Yok"),
        QStringLiteral("XML Düğümü eksik ve ya hatalı"),
        QStringLiteral("Tanımsız Originator"),
        QStringLiteral("MsgId yok"),
        QStringLiteral("Verilen tarihlerde gönderilmiş rapor yok"),
        QStringLiteral("Tarih alanları boş hatalı"),
        QStringLiteral("SMS gönderilemedi"),
        QStringLiteral("Tanımlanamayan hata!!!"),
        QStringLiteral("Admin yetkisiyle ulaşılan bir alana Adminden başkası ulaşmaya çalıştı"),
        QStringLiteral("Rapor istenen User yok"),
        QStringLiteral("Eksik bilgi girişi.Yeni User oluşturulamadı"),
        QStringLiteral("Eklenmeye çalışılan User mevcut"),
        QStringLiteral("User başarıyla eklendi"),
    };
    const QString code = reply.trimmed();
    if (code.size() != 2 || !code[0].isDigit() || !code[1].isDigit())
        return {};
    const int n = code.toInt();
    return n >= 1 && n <= texts.size() ? texts[n - 1] : QString();
}

void TFSendSMS::checkAddress(const QString &address, const QString &key)
{
    if (address.trimmed().isEmpty())
        FSDM->ShowErrorAndAbort(
            QStringLiteral("SMS adresi ayarlanmamış: [CRMSMS] \"%1\"").arg(key));
    const QUrl url(address.trimmed());
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0
        || url.host().isEmpty())
        FSDM->ShowErrorAndAbort(QStringLiteral("<%1> güvenli bir adres değil: kullanıcı bilgileri "
                                               "yalnız https:// adreslerine gönderilir.")
                                    .arg(address));
}

// Sends one request with a five-second timeout and the configured CA file and returns the body as
// UTF-8 text; a status outside 200 to 299 is reported with at most 200 characters of the body.
QString TFSendSMS::post(const QString &address, const QByteArray &method, const QByteArray &body,
    const QByteArray &contentType, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    net::HttpRequest request;
    request.url = address.trimmed();
    request.method = method;
    request.body = body;
    request.contentType = contentType;
    request.headers = headers;
    request.userAgent = UserAgent().toLatin1();
    request.caFile = CAFile;
    request.timeoutMs = 5000;
    net::HttpReply reply;
    try {
        reply = net::sendHttp(request);
    } catch (const net::HttpError &e) {
        FSDM->ShowErrorMsg(
            QStringLiteral("<") + address + QStringLiteral("> Sayfa Açılamadı.") + e.inWords(), e);
    }
    const QString text = QString::fromUtf8(reply.body);
    if (reply.status < 200 || reply.status >= 300)
        FSDM->ShowErrorAndAbort(QStringLiteral("<") + address + QStringLiteral("> Sayfa Açılamadı.")
            + QStringLiteral("HTTP ") + QString::number(reply.status) + u' ' + text.left(200));
    return text;
}

// Replaces the typed password in log text, both XML-escaped and as typed, since requests carry the
// escaped form; an empty password changes nothing.
QString TFSendSMS::masked(const QString &text) const
{
    QString out = text;
    const QString password = ui->txtPw->text();
    if (!password.isEmpty()) {
        out.replace(xmlEscaped(password), QStringLiteral("****"));
        out.replace(password, QStringLiteral("****"));
    }
    return out;
}

void TFSendSMS::writeSmsLog(const QString &text)
{
    // Without a phone-book send there is no log file to write to; the entry is dropped.
    if (!SmsLogFile.isEmpty())
        FSDM->WriteActionLog(SmsLogFile, masked(text));
}

// ---- routes ----

QString TFSendSMS::soapCall(
    const QString &operation, const QList<QPair<QString, QString>> &arguments)
{
    // The SOAP route has its own address setting, and the operation and every argument element are
    // created in the configured namespace.
    checkAddress(TTMesajAdres, QStringLiteral("TTMesaj Servis Adresi"));
    QDomDocument envelope = soap::newEnvelope();
    QDomElement body = soap::bodyOf(envelope);
    QDomElement call = envelope.createElementNS(TTMesajNamespace, operation);
    body.appendChild(call);
    for (const auto &argument : arguments) {
        QDomElement element = envelope.createElementNS(TTMesajNamespace, argument.first);
        element.appendChild(envelope.createTextNode(argument.second));
        call.appendChild(element);
    }
    // SOAPAction is the namespace followed by the operation name, inside double quotes.
    const QString reply
        = post(TTMesajAdres, "POST", envelope.toByteArray(-1), "text/xml; charset=utf-8",
            { { "SOAPAction", '"' + (TTMesajNamespace + operation).toUtf8() + '"' } });
    QDomDocument answer;
    // The reply is parsed namespace-aware, so the result is found by namespace and the name
    // operation plus Result, such as sendSingleSMSResult.
    if (!answer.setContent(reply, true))
        FSDM->ShowErrorAndAbort(
            QStringLiteral("SMS servisinin cevabı okunamadı: ") + reply.left(200));
    const QDomNodeList results
        = answer.elementsByTagNameNS(TTMesajNamespace, operation + QStringLiteral("Result"));
    // No result element means a fault: the SOAP Fault's text is shown, or the first 200 characters
    // of the reply when there is none.
    if (results.isEmpty()) {
        const QDomNodeList faults
            = answer.elementsByTagNameNS(soap::Soap11Envelope, QStringLiteral("Fault"));
        const QString why = faults.isEmpty() ? reply.left(200) : faults.at(0).toElement().text();
        FSDM->ShowErrorAndAbort(QStringLiteral("SMS servisi hata bildirdi: ") + why);
    }
    return results.at(0).toElement().text();
}

QString TFSendSMS::TTMesajSendSMS(const QString &message, const QString &number, const QString &id)
{
    // The id is not sent on this route.
    Q_UNUSED(id);
    const QString answer = soapCall(QStringLiteral("sendSingleSMS"),
        { { QStringLiteral("username"), ui->txtUser->text() },
            { QStringLiteral("password"), ui->txtPw->text() },
            { QStringLiteral("numbers"), number }, { QStringLiteral("message"), message },
            { QStringLiteral("origin"), ui->txtCompany->text() },
            { QStringLiteral("sd"), QStringLiteral("0") },
            { QStringLiteral("ed"), QStringLiteral("0") } });
    if (answer.startsWith(QLatin1String("WP:"))) {
        // The service refused the message: said and logged as such, never as sent.
        m_lastFailed = true;
        writeSmsLog(number + u' ' + answer);
        FSDM->ShowMsg(QStringLiteral("SMS gönderilemedi: ") + number + u' ' + answer);
        return {};
    }
    // On success the *OK* marker is removed; what remains is logged beside the number by
    // btnSendClick.
    return QString(answer).remove(QStringLiteral("*OK*"));
}

QString TFSendSMS::TTMesajSMSDurum(const QString &messageId)
{
    return soapCall(QStringLiteral("getSmsDetailFromID"),
        { { QStringLiteral("username"), ui->txtUser->text() },
            { QStringLiteral("password"), ui->txtPw->text() },
            { QStringLiteral("msgid"), messageId } });
}

// Encoding the fields in a charset the encoder does not know throws, and that is reported naming
// the setting.
QString TFSendSMS::URLPostSMS(const QList<QPair<QString, QString>> &fields)
{
    checkAddress(URLPostAdres, QStringLiteral("URL Post SMS Adresi"));
    QByteArray body;
    try {
        body = net::formBody(fields, Charset);
    } catch (const std::exception &) {
        FSDM->ShowErrorAndAbort(QStringLiteral("[CRMSMS] \"URL Post Karakter Kümesi\" bilinmiyor: ")
            + QString::fromLatin1(Charset));
    }
    // The content type names the charset the body was encoded in, UTF-8 when the setting is empty.
    return post(URLPostAdres, "POST", body,
        "application/x-www-form-urlencoded; charset=" + (Charset.isEmpty() ? "UTF-8" : Charset));
}

QString TFSendSMS::XMLPOST(const QString &body, const QString &address)
{
    checkAddress(address, QStringLiteral("URL Post SMS Adresi"));
    // The XML route logs to a file per day, Sms_ plus the date as dd.MM.yy, with the password
    // masked in both the request and the reply.
    const QString log = QStringLiteral("Sms_")
        + sys::Clock::now().date().toString(QStringLiteral("dd.MM.yy")) + QStringLiteral(".log");
    FSDM->WriteActionLog(log, QStringLiteral("Gönderilen :") + masked(body));
    const QString reply = post(address, "POST", body.toUtf8(), "text/xml; charset=UTF-8");
    FSDM->WriteActionLog(log, QStringLiteral("Sms Sonuç:") + masked(reply));
    return reply;
}

QString TFSendSMS::GetInfo(const QString &body)
{
    checkAddress(MobilusAdres, QStringLiteral("Mobilus Gateway Adresi"));
    // The gateway reads the XML from the body of a GET.
    net::HttpRequest request;
    request.url = MobilusAdres.trimmed();
    request.method = "GET";
    request.body = body.toUtf8();
    request.contentType = "text/xml; charset=UTF-8";
    request.userAgent = UserAgent().toLatin1();
    request.caFile = CAFile;
    request.timeoutMs = 5000;
    net::HttpReply answer;
    try {
        answer = net::sendHttp(request);
    } catch (const net::HttpError &e) {
        // The message names the stage that failed: connecting, sending the query or reading the
        // answer.
        FSDM->ShowErrorMsg(
            (e.connectFailed()       ? QStringLiteral("HTTP isteği yapılamadı. (283)")
                    : e.sendFailed() ? QStringLiteral("Sorgu bilgisi gönderilemedi. (285)")
                                     : QStringLiteral("Dönüş bilgisi alınamadı. (287)"))
                + u'\n' + e.inWords(),
            e);
    }
    if (answer.status < 200 || answer.status >= 300)
        FSDM->ShowErrorAndAbort(QStringLiteral("Dönüş bilgisi alınamadı. (287)")
            + QStringLiteral("\nHTTP ") + QString::number(answer.status));
    const QString reply = QString::fromUtf8(answer.body);
    // A bare two-digit code is the gateway's error answer; any other reply goes back to the caller
    // to read.
    const QString meaning = GatewayCodeText(reply);
    if (!meaning.isEmpty()) {
        // "16" answers only the user-creation action; for everything here a code is a refusal.
        m_lastFailed = true;
        FSDM->ShowMsg(meaning);
        return {};
    }
    return reply;
}

// ---- buttons ----

void TFSendSMS::btnGetCreditOriginatorClick()
{
    // All three connection fields are needed before any route is asked, though the form and XML
    // credit requests send no company.
    if (ui->txtUser->text().isEmpty() || ui->txtPw->text().isEmpty()
        || ui->txtCompany->text().isEmpty()) {
        FSDM->ShowMsg(
            QStringLiteral("Bağlantı parametreleri eksik.Lütfen bilgilerinizi kontrol ediniz"));
        return;
    }
    m_lastFailed = false;
    // The credit request follows the flags in order: form post with apiNo 2, then the XML credit
    // template to the balance address, then the gateway's Action 4 report. The SOAP setting is not
    // consulted here.
    if (URLPostAktif) {
        const QString credit = judged(URLPostSMS({ { QStringLiteral("apiNo"), QStringLiteral("2") },
            { QStringLiteral("user"), ui->txtUser->text() },
            { QStringLiteral("pass"), ui->txtPw->text() } }));
        // The credit box is written only when the reply was not refused.
        if (!m_lastFailed)
            ui->txtCredit->setText(credit);
        return;
    }
    if (XMLPostAktif) {
        const QString credit
            = judged(XMLPOST(fillTemplate(XMLKrediSablon,
                                 { { QStringLiteral("[UNAME]"), ui->txtUser->text() },
                                     { QStringLiteral("[PWD]"), ui->txtPw->text() } }),
                URLBakiyeAdres));
        if (!m_lastFailed)
            ui->txtCredit->setText(credit);
        return;
    }
    // The gateway's user name is user and company joined by a hyphen: user u1 and company c1 give
    // u1-c1.
    const QString request = QStringLiteral("<MainReportRoot><UserName>")
        + xmlEscaped(ui->txtUser->text() + u'-' + ui->txtCompany->text())
        + QStringLiteral("</UserName>") + QStringLiteral("<PassWord>")
        + xmlEscaped(ui->txtPw->text()) + QStringLiteral("</PassWord>")
        + QStringLiteral("<Action>4</Action>") + QStringLiteral("</MainReportRoot>");
    m_lastFailed = false;
    QString answer;
    try {
        answer = GetInfo(request);
    } catch (const ui::SilentAbort &) {
        throw;
    } catch (const std::exception &) {
        FSDM->ShowErrorAndAbort(QStringLiteral("Sunucudan bilgi alınamıyor. (393)"));
    }
    // An empty answer, a refusal already shown, leaves the credit and originators as they were.
    if (answer.isEmpty())
        return;
    // The first line is the credit: a reply of "120\nACME\nBETA\n" gives credit 120 and
    // originators ACME and BETA.
    const int firstBreak = answer.indexOf(u'\n');
    ui->txtCredit->setText((firstBreak < 0 ? answer : answer.left(firstBreak)).trimmed());
    ui->cmbOriginator->clear();
    // Every further line that ends with a line feed is one originator.
    int from = firstBreak + 1;
    // A last line without a line feed is not taken, so "120\nACME\nBETA" yields only ACME; with no
    // line feed at all the list stays empty.
    while (firstBreak >= 0 && from < answer.size()) {
        const int end = answer.indexOf(u'\n', from);
        if (end < 0)
            break;
        const QString name = answer.mid(from, end - from).trimmed();
        if (!name.isEmpty())
            ui->cmbOriginator->addItem(name);
        from = end + 1;
    }
    // The first originator is chosen so that a send can go out without picking one.
    if (ui->cmbOriginator->count() > 0)
        ui->cmbOriginator->setCurrentIndex(0);
}

bool TFSendSMS::btnSendClick()
{
    // Cleared first because each route below reports a refusal only by setting this flag.
    m_lastFailed = false;
    // The company is required on every route except the XML post.
    if (ui->txtUser->text().isEmpty() || ui->txtPw->text().isEmpty()
        || (!XMLPostAktif && ui->txtCompany->text().isEmpty())) {
        FSDM->ShowMsg(QStringLiteral("Lütfen kullanıcı bilgilerinizi tam olarak giriniz"));
        return false;
    }
    // The SOAP route is chosen by SMS Firma alone and is tried before the flags, so it sends even
    // when form or XML post is also on.
    const bool soap
        = SMSFirma.trimmed().compare(QLatin1String("ttmesaj"), Qt::CaseInsensitive) == 0;
    // The SOAP route sends the company as its origin, so it needs no originator of the list.
    if (!XMLPostAktif
        && (ui->txtCredit->text().isEmpty()
            || (!soap && ui->cmbOriginator->currentText().isEmpty()))) {
        // Outside the XML route a credit must have been fetched first; the form route with an
        // empty credit box stops here.
        FSDM->ShowMsg(QStringLiteral("Lütfen \"Bilgileri İste\" butonuna basarak\n"
                                     "Kredi ve Originator bilgilerinizi ayarlayınız"));
        return false;
    }
    const QString message = ui->memMsg->toPlainText();
    if (message.isEmpty()) {
        FSDM->ShowMsg(QStringLiteral("Lütfen mesajınızı giriniz"));
        return false;
    }
    // The number is trimmed, so " 555 " is sent as "555".
    const QString number = ui->txtGSMNu->text().trimmed();
    if (number.isEmpty()) {
        FSDM->ShowMsg(QStringLiteral("Lütfen telefon numarasını giriniz"));
        return false;
    }

    if (soap) {
        const QString result = TTMesajSendSMS(message, number, QStringLiteral("0"));
        if (m_lastFailed)
            return false;
        writeSmsLog(number + u' ' + result);
        return true;
    }
    if (URLPostAktif) {
        const QString reply = URLPostSMS({ { QStringLiteral("apiNo"), QStringLiteral("1") },
            { QStringLiteral("user"), ui->txtUser->text() },
            { QStringLiteral("pass"), ui->txtPw->text() }, { QStringLiteral("mesaj"), message },
            { QStringLiteral("numaralar"), number },
            { QStringLiteral("baslik"), ui->cmbOriginator->currentText() } });
        // A refusal logs the raw reply, a success the answer's value, such as a message id.
        const QString result = judged(reply);
        writeSmsLog(number + u' ' + (m_lastFailed ? reply.trimmed() : result));
        return !m_lastFailed;
    }
    if (XMLPostAktif) {
        const QString reply = XMLPOST(fillTemplate(XMLSablon,
                                          { { QStringLiteral("[UNAME]"), ui->txtUser->text() },
                                              { QStringLiteral("[PWD]"), ui->txtPw->text() },
                                              { QStringLiteral("[KONU]"), ui->txtCompany->text() },
                                              { QStringLiteral("[MESAJ]"), message },
                                              { QStringLiteral("[TELNO]"), number } }),
            URLPostAdres);
        // Only a refusal matters on the XML route; a success logs just the number.
        judged(reply);
        writeSmsLog(m_lastFailed ? number + u' ' + reply.trimmed() : number);
        return !m_lastFailed;
    }
    // Gateway send, Action 0, with empty originator and send-date fields; every value is
    // XML-escaped.
    const QString request = QStringLiteral("<MainmsgBody><UserName>")
        + xmlEscaped(ui->txtUser->text() + u'-' + ui->txtCompany->text())
        + QStringLiteral("</UserName>") + QStringLiteral("<PassWord>")
        + xmlEscaped(ui->txtPw->text()) + QStringLiteral("</PassWord>")
        + QStringLiteral("<Action>0</Action>") + QStringLiteral("<Mesgbody>") + xmlEscaped(message)
        + QStringLiteral("</Mesgbody>") + QStringLiteral("<Numbers>") + xmlEscaped(number)
        + QStringLiteral("</Numbers>") + QStringLiteral("<Originator></Originator>")
        + QStringLiteral("<SDate></SDate>") + QStringLiteral("</MainmsgBody>");
    // The reply is not read; only a refusal code, through m_lastFailed, decides the result.
    GetInfo(request);
    if (m_lastFailed)
        return false;
    writeSmsLog(number);
    return true;
}

void TFSendSMS::BitBtn1Click()
{
    if (!PhoneBookNumbers)
        return; // opened without a phone book: only "Gönder" sends
    if (ui->memMsg->toPlainText().isEmpty()) {
        FSDM->ShowMsg(QStringLiteral("Lütfen mesajınızı giriniz"));
        return;
    }
    if (!FSDM->ConfirmMsg(QStringLiteral("Mesaj Seçili Tüm Kişilere Gönderilecektir")))
        return;
    // Bulk sending takes the user and company from the SMS section and the password from the
    // private SMS ini file, replacing whatever was typed.
    ui->txtUser->setText(
        FSDM->ReadConfig(SmsSection, QStringLiteral("SMS Kullanıcı Kodu"), QString()));
    ui->txtCompany->setText(FSDM->ReadConfig(SmsSection, QStringLiteral("SMS Şirket"), QString()));
    const QString store = FSDM->IniFilePath(QStringLiteral("SMS"));
    sys::createPrivateFile(store);
    QFile::setPermissions(store, sys::privateFilePermissions()); // one made before, too
    QString password = FSDM->ReadIniValue(
        QStringLiteral("SMS"), SmsSection, QStringLiteral("SMS Şifre"), QString());
    if (password.isEmpty()) {
        // Asked for this send only; the typed password is not stored.
        const QString caption = FSDM->TranslateOrKeep(QStringLiteral("Şifre"));
        if (!openers::AskPassword(caption, password) || password.isEmpty())
            return;
    }
    ui->txtPw->setText(password);
    // Credit and originators are fetched first, since outside the XML route btnSendClick will not
    // send without them.
    btnGetCreditOriginatorClick();

    // The log is named SMS plus the floored current time value times 1000; the message goes in
    // first, then one line per number sent or refused.
    SmsLogFile = QStringLiteral("SMS")
        + QString::number(qint64(std::floor(sys::toDateTimeValue(sys::Clock::now()) * 1000)))
        + QStringLiteral(".Txt");
    writeSmsLog(ui->memMsg->toPlainText());
    int sent = 0;
    bool failed = false;
    // Blank numbers are skipped and not counted.
    for (const QString &number : PhoneBookNumbers()) {
        if (number.trimmed().isEmpty())
            continue;
        ui->txtGSMNu->setText(number.trimmed());
        // A failure stops the remaining rows; it has been shown by then.
        if (!btnSendClick()) {
            failed = true;
            break;
        }
        ++sent;
    }
    // The log is opened whether the run finished or stopped.
    FSDM->OpenInNotepad(FSDM->GetProgramFolder(QStringLiteral("Actions")) + SmsLogFile);
    if (failed) {
        FSDM->ShowMsg(QString::number(sent)
            + QStringLiteral(" kişiye gönderildi; gönderim bir hata "
                             "yüzünden durdu."));
        return;
    }
    // Only a run without a failure closes the window with mrOk; after a failure it stays open with
    // the count shown.
    done(mrOk);
}

void TFSendSMS::BtnVazgecClick()
{
    done(mrCancel);
}
