#pragma once
// Machine translation of dictionary texts through an HTTPS translation service (the REST form
// of Google's v2 API: POST format, source, target, q and key; a JSON reply whose
// "translatedText" is the result). The service's address is an installation setting and its
// key lives in a file only the station's account can read; the key is never traced or shown.

#include <QString>
#include <QStringList>

struct TTranslationService
{
    QString url; // https only
    QString key;
    QString caFile; // empty: the system's certificates
    int timeoutSeconds = 20;
    QString replyFormat = QStringLiteral("json"); // "json", or "text" for a bare reply body
};

// Database.Ini section "Makine Ceviri": "Adres", "CA Dosyasi", "Zaman Asimi", "Yanit Bicimi";
// the key is the first line of "Ceviri.key" in the program folder, which must not be readable
// by group or others. False, with the reason, when the service cannot be used.
bool LoadTranslationService(TTranslationService &service, QString *why = nullptr);

// The translation of `text` from `source` into `target` (language codes), or an empty text with
// the reason in `why`. Format placeholders (%s, %d, %5.2f, %%) go to the service as they are
// and a reply that lost or changed any of them is refused, so a translated message still
// formats.
QString MachineTranslateText(
    const QString &source, const QString &target, const QString &text, QString *why = nullptr);
QString MachineTranslateWith(const TTranslationService &service, const QString &source,
    const QString &target, const QString &text, QString *why = nullptr);

// The text as a URL query value: the UTF-8 of every character but A-Z a-z 0-9 - . _ ~
// percent-encoded (Turkish letters in either case, blanks, "&", "#", "+", "%"...).
QString EscapeTurkishForUrl(const QString &text);
// The first "translatedText" value of the reply's JSON, escapes decoded; empty when the reply
// is empty, not JSON or has none.
QString ExtractTranslatedText(const QString &reply);
// The format placeholders of a text, in order.
QStringList FormatPlaceholders(const QString &text);
