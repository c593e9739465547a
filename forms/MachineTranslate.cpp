/*
 * Turns a dictionary text into a machine translation. LoadTranslationService fills a
 * TTranslationService from the database settings and the key file. MachineTranslateWith sends one
 * form-encoded POST over HTTPS and checks the reply, and MachineTranslateText chains the two. None
 * of these functions throws on failure: each reports through the optional why text, with the key
 * masked, and returns false or an empty text. FormatPlaceholders and ExtractTranslatedText are the
 * reply checks, and EscapeTurkishForUrl encodes every value of the request body.
 */
#include "forms/MachineTranslate.h"

#include "core/SDM.h"
#include "platform/net/HttpClient.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

const QString Section = QStringLiteral("Makine Ceviri");

// Reads one key of the "Makine Ceviri" section, trimmed; without FSDM the default comes back
// unchanged.
QString setting(const QString &key, const QString &def)
{
    return FSDM ? FSDM->ReadDatabaseIni(Section, key, def).trimmed() : def;
}

// Stores the reason only when the caller asked for one and returns false, so a check can end with
// "return fail(...)".
bool fail(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return false;
}

// Depth-first search: an object's own string "translatedText" wins over its children, and children
// are visited in the object's or array's order. A v2 reply
// {"data":{"translations":[{"translatedText":"Merhaba"}]}} yields "Merhaba". A null text means
// none was found.
QString findTranslated(const QJsonValue &value)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        const auto it = object.constFind(QLatin1String("translatedText"));
        if (it != object.constEnd() && it->isString())
            return it->toString();
        for (const QJsonValue &child : object)
            if (QString found = findTranslated(child); !found.isNull())
                return found;
    } else if (value.isArray()) {
        for (const QJsonValue &child : value.toArray())
            if (QString found = findTranslated(child); !found.isNull())
                return found;
    }
    return QString();
}

} // namespace

QStringList FormatPlaceholders(const QString &text)
{
    // Matches "%%", or a percent followed by an optional minus, width, ".precision" and one
    // conversion letter. "%5.2f of %s, 100%%" gives "%5.2f", "%s", "%%", while a percent before a
    // blank matches nothing.
    static const QRegularExpression pattern(
        QStringLiteral("%(?:%|-?\\d*(?:\\.\\d+)?[sdSDuUxXfFgGnNeE])"));
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found << it.next().captured(0);
    return found;
}

QString EscapeTurkishForUrl(const QString &text)
{
    // Qt's percent-encoding keeps only the unreserved characters, so "ş" becomes "%C5%9F" and a
    // blank "%20".
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

QString ExtractTranslatedText(const QString &reply)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8());
    if (document.isNull())
        return QString();
    return findTranslated(
        document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
}

bool LoadTranslationService(TTranslationService &service, QString *why)
{
    service.url = setting(QStringLiteral("Adres"),
        QStringLiteral("https://translation.googleapis.com/language/translate/v2"));
    service.caFile = setting(QStringLiteral("CA Dosyasi"), QString());
    bool ok = false;
    const int seconds = setting(QStringLiteral("Zaman Asimi"), QStringLiteral("20")).toInt(&ok);
    // A missing, non-numeric or non-positive value falls back to 20: "abc" or "0" gives 20, "45"
    // gives 45.
    service.timeoutSeconds = ok && seconds > 0 ? seconds : 20;
    service.replyFormat = setting(QStringLiteral("Yanit Bicimi"), QStringLiteral("json")).toLower();
    const QString keyFile = TFSDM::ProgramFolderPath() + QStringLiteral("Ceviri.key");
    QFile file(keyFile);
    if (!file.exists())
        return fail(why, QStringLiteral("Çeviri servisinin anahtar dosyası yok: ") + keyFile);
    // A key others can read is a key others can use.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // Any read or write bit for group or others refuses the key, so 0640 fails and 0600 passes.
    if (file.permissions() & others)
        return fail(why,
            QStringLiteral("Çeviri anahtarı dosyasını başkaları da okuyabiliyor; izinleri yalnız "
                           "sahibine açık olmalı (0600): ")
                + keyFile);
    if (!file.open(QIODevice::ReadOnly))
        return fail(why, QStringLiteral("Çeviri anahtarı okunamadı: ") + file.errorString());
    service.key = QString::fromUtf8(file.readLine()).trimmed();
    if (service.key.isEmpty())
        return fail(why, QStringLiteral("Çeviri anahtarı dosyası boş: ") + keyFile);
    return true;
}

QString MachineTranslateWith(const TTranslationService &service, const QString &source,
    const QString &target, const QString &text, QString *why)
{
    // Cleared first, so after an empty result an empty why means there was nothing to translate
    // rather than a failure.
    if (why)
        why->clear();
    if (source.trimmed().isEmpty() || target.trimmed().isEmpty() || text.trimmed().isEmpty())
        return QString();
    const QString query = QStringLiteral("format=text&source=")
        + EscapeTurkishForUrl(source.trimmed().toLower()) + QStringLiteral("&target=")
        + EscapeTurkishForUrl(target.trimmed().toLower()) + QStringLiteral("&q=")
        + EscapeTurkishForUrl(text);
    // The trace holds the query without the key, which is added only to the body below.
    if (FSDM)
        FSDM->SqlMonitorTrace(service.url + QLatin1Char('?') + query);
    // Checked after the trace, so a refused address still appears in it; the message shows the
    // address cut at the first "?".
    if (!service.url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        fail(why,
            QStringLiteral("Çeviri servisinin adresi https ile başlamalı: ")
                + service.url.section(u'?', 0, 0));
        return QString();
    }
    net::HttpRequest request;
    request.url = service.url;
    request.method = "POST";
    request.contentType = "application/x-www-form-urlencoded; charset=utf-8";
    // The key goes in the body, not the address, so no proxy or server log records it.
    request.body = (query + QStringLiteral("&key=") + EscapeTurkishForUrl(service.key)).toUtf8();
    request.caFile = service.caFile;
    request.timeoutMs = service.timeoutSeconds * 1000;
    // Every failure after the request is built goes through here, so "***" replaces the key in any
    // reason, including transport error texts and echoed replies.
    auto refuse = [&](QString reason) {
        if (!service.key.isEmpty())
            reason.replace(service.key, QStringLiteral("***"));
        fail(why, reason);
        return QString();
    };
    net::HttpReply reply;
    try {
        reply = net::sendHttp(request);
    } catch (const net::HttpError &error) {
        return refuse(QStringLiteral("Çeviri servisine ulaşılamadı: ") + error.text());
    }
    const QString body = QString::fromUtf8(reply.body);
    if (reply.status < 200 || reply.status >= 300) {
        QString reason = QStringLiteral("HTTP %1").arg(reply.status);
        // Reads an {"error":{"message":...}} body when there is one, so a refusal reads like "HTTP
        // 403: ..."; any other body leaves just the status.
        const QJsonObject error
            = QJsonDocument::fromJson(reply.body).object().value(QLatin1String("error")).toObject();
        if (const QString message = error.value(QLatin1String("message")).toString();
            !message.isEmpty())
            reason += QStringLiteral(": ") + message;
        return refuse(
            QStringLiteral("Çeviri servisi isteği geri çevirdi (") + reason + QLatin1Char(')'));
    }
    const QString translated = service.replyFormat == QLatin1String("text")
        ? body.trimmed()
        : ExtractTranslatedText(body);
    if (translated.isEmpty())
        return refuse(QStringLiteral("Çeviri servisinin yanıtında çeviri yok"));
    // The lists are compared in order, so a reply that turns "%s ... %d" into "%d ... %s" is
    // refused, as is one that drops a placeholder.
    if (FormatPlaceholders(translated) != FormatPlaceholders(text))
        return refuse(
            QStringLiteral("Çeviri, metnin yer tutucularını (%s, %d...) korumadı: ") + translated);
    return translated;
}

QString MachineTranslateText(
    const QString &source, const QString &target, const QString &text, QString *why)
{
    // Checked here too, so an empty text never reads the key file or its permissions.
    if (source.trimmed().isEmpty() || target.trimmed().isEmpty() || text.trimmed().isEmpty())
        return QString();
    TTranslationService service;
    if (!LoadTranslationService(service, why))
        return QString();
    return MachineTranslateWith(service, source, target, text, why);
}
