#include "platform/ui/WindowFit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace ui {

namespace {

// Set once a window was placed on its first show, and once it was fitted with its own frame.
constexpr char PlacedProperty[] = "vorlaneWindowPlaced";
constexpr char FramedProperty[] = "vorlaneWindowFramed";

QMargins marginsOf(const QWidget *w)
{
    const QRect frame = w->frameGeometry();
    const QRect inner = w->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
        frame.right() - inner.right(), frame.bottom() - inner.bottom());
}

bool placeable(const QWidget *window)
{
    if (!window || !window->isWindow())
        return false;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog)
        return false;
    return !(window->windowState()
        & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

// The frame the window manager puts around a window: the window's own once it is framed, else
// that of another framed window on screen (before its first show a window has none yet).
QMargins frameOf(const QWidget *window)
{
    const QMargins own = marginsOf(window);
    if (!own.isNull())
        return own;
    for (const QWidget *other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && other->windowType() != Qt::Popup
            && other->windowType() != Qt::ToolTip && !marginsOf(other).isNull())
            return marginsOf(other);
    return {};
}

const QWidget *openerOf(const QWidget *window)
{
    const QWidget *opener = window->parentWidget() ? window->parentWidget()->window()
                                                   : QApplication::activeWindow();
    if (!opener || opener == window || !opener->isVisible())
        return nullptr;
    return opener;
}

void place(QWidget *window, bool centre)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QMargins frame = frameOf(window);
    QRect outer = window->geometry().marginsAdded(frame);
    const QWidget *opener = centre ? openerOf(window) : nullptr;
    if (opener)
        outer = frameCentredOver(outer.size(), opener->frameGeometry());
    else
        centre = false;
    const QRect fitted = frameInside(outer, screen->availableGeometry());
    const QSize size = fitted.size().shrunkBy(frame);
    if (size != window->size())
        window->resize(size);
    // A window's place is its frame's top-left.
    if (fitted.topLeft() != outer.topLeft() || centre)
        window->move(fitted.topLeft());
}

} // namespace

QRect frameInside(QRect frame, const QRect &area)
{
    frame.setSize(frame.size().boundedTo(area.size()));
    frame.moveLeft(std::clamp(
        frame.left(), area.left(), std::max(area.left(), area.right() - frame.width() + 1)));
    frame.moveTop(std::clamp(
        frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height() + 1)));
    return frame;
}

QRect frameCentredOver(const QSize &size, const QRect &opener)
{
    QRect frame(QPoint(), size);
    frame.moveCenter(opener.center());
    return frame;
}

void fitIntoScreen(QWidget *window)
{
    if (!placeable(window))
        return;
    // A window that was given a place keeps it, inside the screen; any other is centred over
    // its opener the first time it shows.
    const bool centre
        = !window->property(PlacedProperty).toBool() && !window->testAttribute(Qt::WA_Moved);
    window->setProperty(PlacedProperty, true);
    place(window, centre);
    if (!marginsOf(window).isNull())
        window->setProperty(FramedProperty, true);
}

bool fitIntoScreenOnceFramed(QWidget *window)
{
    if (!placeable(window) || !window->isVisible() || window->property(FramedProperty).toBool()
        || marginsOf(window).isNull())
        return false;
    window->setProperty(FramedProperty, true);
    place(window, false);
    return true;
}

} // namespace ui
