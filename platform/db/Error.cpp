#include "platform/db/Error.h"

#include "platform/db/Connection.h"

namespace db {

namespace {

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

bool isConnectionLost(const std::exception &error)
{
    if (errorText(error).contains(QStringLiteral("Bağlantı "))
        || QString::fromUtf8(error.what()).contains(QStringLiteral("Bağlantı ")))
        return true;
    const auto *dbError = dynamic_cast<const Error *>(&error);
    return dbError && dbError->nativeCode().startsWith(QLatin1String("08"));
}

} // namespace db
