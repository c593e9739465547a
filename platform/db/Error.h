#pragma once

#include <QString>
#include <stdexcept>

namespace db {

enum class Engine;

// The one failure type of the data layer. Callers decide by nativeCode(), never by the text.
class Error : public std::runtime_error
{
public:
    Error(Engine engine, const QString &nativeCode, const QString &serverMessage,
        const QString &statement = {}, const QString &source = {});

    Engine engine() const { return m_engine; }
    // The engine's own code: an SQLSTATE or server error number, or an SQLite result code.
    QString nativeCode() const { return m_nativeCode; }
    QString serverMessage() const { return m_serverMessage; }
    QString statement() const { return m_statement; }
    // The file or server the failure concerns.
    QString source() const { return m_source; }
    // what() as a QString.
    QString text() const;

private:
    Engine m_engine;
    QString m_nativeCode;
    QString m_serverMessage;
    QString m_statement;
    QString m_source;
};

// The text a user is shown for an error: a database error's server message (its whole text when
// it has none), what() of any other.
QString errorText(const std::exception &error);
// What failed, in a desk user's words: for a database error, words chosen by its code (the data
// layer's own texts as they are, less the dataset's internal name they start with); what() of
// any other error.
QString failureInWords(const std::exception &error);
// What lies behind a failure, for a message's details and the error log: a database error's
// engine text, file, code and statement, then `statement` when the error does not carry it.
QString failureDetails(const std::exception &error, const QString &statement = {});
// A lost or missing link: "Bağlantı " in the text (the connection's and the Turkish provider's
// marker) or an SQLSTATE of class 08.
bool isConnectionLost(const std::exception &error);

} // namespace db
