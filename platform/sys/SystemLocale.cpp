#include "platform/sys/SystemLocale.h"

namespace sys {

bool processLocaleIsUnset()
{
    return QLocale::system().language() == QLocale::C;
}

QLocale systemLocale()
{
    return processLocaleIsUnset() ? QLocale(QLocale::Turkish, QLocale::Turkey) : QLocale::system();
}

void adoptSystemLocale()
{
    if (processLocaleIsUnset())
        QLocale::setDefault(systemLocale());
}

} // namespace sys
