/*
 * Keeps the one process-wide hook table the system module fills in, and forwards each call either
 * to those hooks or straight to the sys and db units. The connection getters return null for an
 * empty hook, while nextTableKey throws through installed.
 */
#include "data/DataHooks.h"

#include "platform/db/Error.h"
#include "platform/sys/PasswordText.h"
#include "platform/sys/TurkishText.h"

#include <stdexcept>
#include <string>

namespace data {

ModuleHooks &moduleHooks()
{
    // A function-local static, so installing and reading always reach the same instance.
    static ModuleHooks hooks;
    return hooks;
}

namespace {

template <typename Fn> const Fn &installed(const Fn &fn, const char *what)
{
    // An empty std::function tests false; the thrown message names the hook that is missing.
    if (!fn)
        throw std::logic_error(std::string("The data layer's hook \"") + what
            + "\" is not installed: no system module has installed its hooks");
    return fn;
}

} // namespace

TVorlaneDB *companyConnection()
{
    return moduleHooks().companyConnection ? moduleHooks().companyConnection() : nullptr;
}

TVorlaneDB *setupConnection()
{
    return moduleHooks().setupConnection ? moduleHooks().setupConnection() : nullptr;
}

qint64 nextTableKey(db::Connection &connection, const QString &table, const QString &field)
{
    return installed(moduleHooks().nextTableKey, "nextTableKey")(connection, table, field);
}

bool isPasswordName(const QString &name)
{
    return sys::isPasswordName(name);
}

QString maskPasswords(const QString &text)
{
    return sys::maskPasswords(text);
}

QString errorText(const std::exception &error)
{
    return db::errorText(error);
}

QString sentenceKey(const QString &sentence)
{
    return sys::turkish::asciiKey(sentence);
}

} // namespace data
