/*
 * Opens the named library once, on the first resolve call from any thread, then looks up each
 * function in it. A load failure is kept and thrown again on every later call.
 */
#include "platform/sys/LazyLibrary.h"

#include <dlfcn.h>
#include <stdexcept>

namespace sys {

LazyLibrary::LazyLibrary(const char *soname)
    : m_soname(soname)
{
}

void *LazyLibrary::resolve(const char *name)
{
    std::call_once(m_once, [this] {
        // Local: the library's symbols must not take the place of the forwarders' own names.
        m_handle = dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
        if (!m_handle)
            m_error = QString::fromLocal8Bit(dlerror());
    });
    // m_handle is written only inside call_once, so every caller after it sees the same result.
    if (!m_handle)
        throw std::runtime_error(
            QStringLiteral("%1 yüklenemedi: %2").arg(QLatin1String(m_soname), m_error).toStdString());
    dlerror();
    void *symbol = dlsym(m_handle, name);
    if (!symbol)
        throw std::runtime_error(QStringLiteral("%1 içinde %2 bulunamadı")
                                     .arg(QLatin1String(m_soname), QLatin1String(name))
                                     .toStdString());
    return symbol;
}

} // namespace sys
