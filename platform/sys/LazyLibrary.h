#pragma once
// A shared library loaded on its first use instead of at start-up. Libraries that pull in many
// others (libcurl's TLS and Kerberos, CUPS, the workbook writer's crypto) would otherwise be
// mapped and relocated before the login window can paint, though most sessions never call them.
// The units that forward a library's calls define the library's own function names and resolve
// each on its first call, so callers include the library's header and call it as usual.

#include <QString>
#include <mutex>

namespace sys {

class LazyLibrary
{
public:
    // `soname` is the name the dynamic loader knows (e.g. "libcurl.so.4").
    explicit LazyLibrary(const char *soname);

    // The library's function `name`; throws std::runtime_error naming the library and the loader's
    // reason when the library or the function is missing.
    void *resolve(const char *name);

    template <typename F> F function(const char *name)
    {
        return reinterpret_cast<F>(resolve(name));
    }

private:
    const char *m_soname;
    std::once_flag m_once;
    void *m_handle = nullptr;
    QString m_error;
};

} // namespace sys

// Defines `name` with the library's own signature, forwarding to the library's definition.
#define VORLANE_LAZY_FORWARD(library, ret, name, params, args)                                  \
    extern "C" ret name params                                                                 \
    {                                                                                          \
        static const auto target_ = (library).function<decltype(&::name)>(#name);                 \
        return target_ args;                                                                    \
    }
