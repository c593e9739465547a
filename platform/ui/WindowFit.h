#pragma once
// Keeps a window on its screen: a stored or designed size and place that would put its title bar
// or its bottom out of reach is fitted into the screen's available area.

#include <QRect>

class QWidget;

namespace ui {

// Shrinks `window` to the available area of its screen (its frame included) and moves it inside.
// Shown for the first time without a place of its own, it is centred over its opener (its
// parent's window, else the active one). Maximised, full-screen and popup windows are left alone.
void fitIntoScreen(QWidget *window);

// Once the window manager has framed `window`, its frame is known: it is fitted again, once.
// False when the window has no frame yet, or was fitted with its own frame already.
bool fitIntoScreenOnceFramed(QWidget *window);

// Where a window's frame goes: `frame` shrunk to `area` and moved inside it.
QRect frameInside(QRect frame, const QRect &area);
// A frame of `size` centred over `opener`'s frame.
QRect frameCentredOver(const QSize &size, const QRect &opener);

} // namespace ui
