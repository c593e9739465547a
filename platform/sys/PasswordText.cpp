#include "platform/sys/PasswordText.h"

#include "platform/sys/TurkishText.h"

#include <QRegularExpression>

namespace sys {

namespace {

const QString kPasswordWords = QStringLiteral("SIFRE|PAROLA|PASSWORD|PASSWD|PSWD|PWD");
const QString kMaskedPassword = QStringLiteral("***");

} // namespace

bool isPasswordName(const QString &name)
{
    static const QRegularExpression word(kPasswordWords);
    return word.match(turkish::asciiKey(name).toUpper()).hasMatch();
}

QString maskPasswords(const QString &text)
{
    // A connection-text key and its value: quoted ("..." or '...' with the quote doubled),
    // braced (ODBC, "}}" inside) or plain up to the next ';' (or a quote that ends the SQL
    // literal the text stands in).
    static const QRegularExpression connectionValue(
        QStringLiteral(
            "(?<![\\w])((?:password|passwd|pswd|pwd)\\s*=\\s*)"
            "(\"(?:[^\"]|\"\")*\"|'(?:[^']|'')*'|\\{(?:[^}]|\\}\\})*\\}|[^;'\"\\r\\n]*)"),
        QRegularExpression::CaseInsensitiveOption);
    // A password column of an SQL text with the literal it is compared with or set to.
    static const QRegularExpression columnLiteral(
        QStringLiteral("(\\b\\w*(?:%1)\\w*\\]?\\s*(?:=|<>|!=)\\s*N?)'(?:[^']|'')*'")
            .arg(kPasswordWords),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    masked.replace(connectionValue, QStringLiteral("\\1") + kMaskedPassword);
    masked.replace(columnLiteral, QStringLiteral("\\1'") + kMaskedPassword + QLatin1Char('\''));
    return masked;
}

} // namespace sys
