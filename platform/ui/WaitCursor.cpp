/*
 * Pushes Qt's override wait cursor in the constructor and pops it once, in release or the
 * destructor; without a GUI application it does nothing.
 */
#include "platform/ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace ui {

WaitCursor::WaitCursor()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        m_active = false;
}

WaitCursor::~WaitCursor()
{
    release();
}

void WaitCursor::release()
{
    if (!m_active)
        return;
    m_active = false;
    QGuiApplication::restoreOverrideCursor();
}

} // namespace ui
