#pragma once
// What the datasets and schema modules need of the system module above them: its company and
// set-up connections and the next key of a table. The module installs these when it is created
// (TFSDM::InstallDataHooks); a next key asked before that throws a clear error, while the
// connections are simply absent. The rules for passwords, error texts and sentence keys are
// plain calls into the units below.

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
};

ModuleHooks &moduleHooks();

// What the installed hooks answer.
TVorlaneDB *companyConnection();
TVorlaneDB *setupConnection();
qint64 nextTableKey(db::Connection &connection, const QString &table, const QString &field);

// The module's rules the data layer uses, from the units below it.
bool isPasswordName(const QString &name); // sys::isPasswordName
QString maskPasswords(const QString &text); // sys::maskPasswords
QString errorText(const std::exception &error); // db::errorText
// The key a sentence is stored and looked up under: folded and upper-cased, so "Kayıt
// bulunamadı" and "KAYIT BULUNAMADI" are one sentence.
QString sentenceKey(const QString &sentence);

} // namespace data
