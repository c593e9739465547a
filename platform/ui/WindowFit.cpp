#include "platform/ui/WindowFit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ui {

namespace {

// The frame the window manager puts around a window: the window's own once it is mapped, else
// that of another framed window on screen (before its first show a window has none yet).
QMargins frameOf(const QWidget *window)
{
    const auto margins = [](const QWidget *w) {
        const QRect frame = w->frameGeometry();
        const QRect inner = w->geometry();
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
            frame.right() - inner.right(), frame.bottom() - inner.bottom());
    };
    const QMargins own = margins(window);
    if (!own.isNull())
        return own;
    for (const QWidget *other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && other->windowType() != Qt::Popup
            && other->windowType() != Qt::ToolTip && !margins(other).isNull())
            return margins(other);
    return {};
}

} // namespace

void fitIntoScreen(QWidget *window)
{
    if (!window || !window->isWindow())
        return;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog)
        return;
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    const QSize room(area.width() - frame.left() - frame.right(),
        area.height() - frame.top() - frame.bottom());
    const QSize size = window->size().boundedTo(room);
    if (size != window->size())
        window->resize(size);
    // The frame's top-left, kept so that the whole frame lies in the area.
    const QRect outer(window->geometry().marginsAdded(frame));
    const int left = std::clamp(outer.left(), area.left(), std::max(area.left(), area.right() - outer.width() + 1));
    const int top = std::clamp(outer.top(), area.top(), std::max(area.top(), area.bottom() - outer.height() + 1));
    if (left != outer.left() || top != outer.top())
        window->move(left, top);
}

} // namespace ui
