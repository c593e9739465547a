/*
 * Builds the data layer's one exception and turns it into texts for people. The constructor fixes
 * what() from every part of the failure, while failureInWords picks a Turkish sentence by native
 * code. SQLite result codes are matched by their low byte and server SQLSTATEs by class, and a
 * missing table is recognised from the engine's message. failureDetails and errorText give the log
 * and display forms, and isConnectionLost combines a text marker with SQLSTATE class 08.
 */
#include "platform/db/Error.h"

#include "platform/db/Connection.h"

#include <QRegularExpression>

#include <algorithm>

namespace db {

namespace {

// Builds what() once, in the constructor. The trimmed message comes first, or a fixed Turkish text
// when it is blank, then a bracket of engine name, source and "kod <code>", then the statement on
// its own line. Example: code "19" and source "a.db" give "<message> [<engine>, a.db, kod 19]".
std::string describe(Engine engine, const QString &code, const QString &message,
    const QString &statement, const QString &source)
{
    QString text
        = message.trimmed().isEmpty() ? QStringLiteral("Veritabanı hatası") : message.trimmed();
    QStringList details;
    details << engineName(engine);
    if (!source.isEmpty())
        details << source;
    if (!code.isEmpty())
        details << QStringLiteral("kod %1").arg(code);
    text += QStringLiteral(" [%1]").arg(details.join(QStringLiteral(", ")));
    if (!statement.isEmpty())
        text += QStringLiteral("\nSQL: %1").arg(statement);
    return text.toStdString();
}

// The table a statement names that the database does not have: SQLite gives only its generic
// error code with "no such table: NAME"; the server its SQLSTATE with the name in quotes.
QString missingTable(const Error &e)
{
    static const QRegularExpression sqlite(QStringLiteral("^no such table: ([^\\s]+)"));
    static const QRegularExpression server(QStringLiteral("'([^']+)'"));
    const QString message = e.serverMessage().trimmed();
    QRegularExpressionMatch match;
    // Masking with 0xff keeps the primary result code, so an extended code counts as its low byte
    // (261 & 0xff is 5). Only primary code 1 is searched for the "no such table" text.
    if (e.engine() == Engine::SQLite && (e.nativeCode().toInt() & 0xff) == 1)
        match = sqlite.match(message);
    else if (e.engine() != Engine::SQLite && e.nativeCode() == QLatin1String("42S02"))
        match = server.match(message);
    if (!match.hasMatch())
        return {};
    // "main.CARI" or "DARVOSETUP.dbo.LANGCODE": the table's own name.
    return match.captured(1).section(QLatin1Char('.'), -1);
}

QString databaseFailureText(const Error &e)
{
    const QString code = e.nativeCode();
    // A code with no digit, the empty code included, marks a failure raised by the data layer
    // itself; std::none_of is true on an empty range.
    const bool ownCode
        = std::none_of(code.cbegin(), code.cend(), [](QChar c) { return c.isDigit(); });
    // The data layer's own failures (no code, or a code of letters) carry texts written for the
    // user; the dataset's internal name they start with ("tDBG: ") is left to the details.
    if (ownCode && !e.serverMessage().trimmed().isEmpty()) {
        // Only a leading identifier followed by ": " is removed, so "Q1: Kayıt yok" becomes "Kayıt
        // yok". A text without that prefix is returned trimmed.
        static const QRegularExpression internalName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*: "));
        return e.serverMessage().trimmed().remove(internalName);
    }
    // A missing table is named: it tells the user what the database lacks, not how it failed.
    if (const QString table = missingTable(e); !table.isEmpty())
        return QStringLiteral("Veritabanında %1 tablosu bulunamadı.").arg(table);
    if (e.engine() == Engine::SQLite) {
        // A code that is not a number reads as 0 here and so reaches the generic sentence at the
        // end.
        switch (code.toInt() & 0xff) {
        case 5: // busy
        case 6: // locked
            return QStringLiteral("Veritabanı şu anda başka bir işlem tarafından kullanılıyor; "
                                  "biraz sonra yeniden deneyiniz.");
        case 8:
            return QStringLiteral("Veritabanına yazılamıyor: dosya salt okunur.");
        case 10:
        case 13:
            return QStringLiteral(
                "Veritabanı dosyasına yazılamadı (disk dolu ya da erişilemiyor).");
        case 11:
        case 26:
            return QStringLiteral("Veritabanı dosyası bozuk ya da bir veritabanı dosyası değil.");
        case 14:
            return QStringLiteral("Veritabanı dosyası açılamadı.");
        case 19:
            return QStringLiteral("Kayıt kaydedilemedi: aynı bilgilerle bir kayıt var ya da "
                                  "zorunlu bir alan boş.");
        default:
            break;
        }
    } else if (code.startsWith(QLatin1String("08"))) {
        return QStringLiteral("Veritabanı sunucusuyla bağlantı kurulamadı.");
    } else if (code.startsWith(QLatin1String("23"))) {
        return QStringLiteral("Kayıt kaydedilemedi: aynı bilgilerle bir kayıt var ya da "
                              "zorunlu bir alan boş.");
    }
    return QStringLiteral("Veritabanı işlemi yapılamadı.");
}

} // namespace

Error::Error(Engine engine, const QString &nativeCode, const QString &serverMessage,
    const QString &statement, const QString &source)
    : std::runtime_error(describe(engine, nativeCode, serverMessage, statement, source))
    , m_engine(engine)
    , m_nativeCode(nativeCode)
    , m_serverMessage(serverMessage)
    , m_statement(statement)
    , m_source(source)
{
}

QString Error::text() const
{
    return QString::fromStdString(what());
}

QString errorText(const std::exception &error)
{
    if (const auto *dbError = dynamic_cast<const Error *>(&error))
        return dbError->serverMessage().isEmpty() ? dbError->text() : dbError->serverMessage();
    return QString::fromUtf8(error.what());
}

QString failureInWords(const std::exception &error)
{
    if (const auto *dbError = dynamic_cast<const Error *>(&error))
        return databaseFailureText(*dbError);
    return QString::fromUtf8(error.what());
}

QString failureDetails(const std::exception &error, const QString &statement)
{
    const auto *dbError = dynamic_cast<const Error *>(&error);
    QString details = dbError ? dbError->text() : QString();
    // The given statement is added only when the error does not already carry that same SQL, so it
    // is never written twice. A non-database error gets only this "SQL:" line.
    if (!statement.isEmpty() && !(dbError && dbError->statement() == statement)) {
        if (!details.isEmpty())
            details += QLatin1Char('\n');
        details += QStringLiteral("SQL: %1").arg(statement);
    }
    return details;
}

bool isConnectionLost(const std::exception &error)
{
    // Both texts are searched because, for a database error, errorText may give only the server
    // message, while what() carries the full text. The trailing space is part of the marker.
    if (errorText(error).contains(QStringLiteral("Bağlantı "))
        || QString::fromUtf8(error.what()).contains(QStringLiteral("Bağlantı ")))
        return true;
    const auto *dbError = dynamic_cast<const Error *>(&error);
    return dbError && dbError->nativeCode().startsWith(QLatin1String("08"));
}

} // namespace db
