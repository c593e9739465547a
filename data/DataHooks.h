#pragma once
// What the datasets and schema modules need of the system module above them: its company and
// set-up connections, the next key of a table, and the module's rules for passwords, error texts
// and sentence keys. The module installs these when it is created (TFSDM::InstallDataHooks);
// a rule asked before that throws a clear error, while the connections are simply absent.

#include <QString>
#include <QtGlobal>
#include <exception>
#include <functional>

class TVorlaneDB;
namespace db {
class Connection;
}

namespace data {

struct ModuleHooks
{
    // The company connection a dataset without its own falls back to; null when none.
    std::function<TVorlaneDB *()> companyConnection;
    // The set-up connection (the sentence dictionary); null when none.
    std::function<TVorlaneDB *()> setupConnection;
    std::function<qint64(db::Connection &connection, const QString &table, const QString &field)>
        nextTableKey;
    // True for a column or setting name that names a password.
    std::function<bool(const QString &name)> isPasswordName;
    // The text with every password in it masked.
    std::function<QString(const QString &text)> maskPasswords;
    // The text a user is shown for an error (a database error's server message).
    std::function<QString(const std::exception &error)> errorText;
    // The key a sentence is stored and looked up under.
    std::function<QString(const QString &sentence)> sentenceKey;
};

ModuleHooks &moduleHooks();

// What the installed hooks answer.
TVorlaneDB *companyConnection();
TVorlaneDB *setupConnection();
qint64 nextTableKey(db::Connection &connection, const QString &table, const QString &field);
bool isPasswordName(const QString &name);
QString maskPasswords(const QString &text);
QString errorText(const std::exception &error);
QString sentenceKey(const QString &sentence);

} // namespace data
