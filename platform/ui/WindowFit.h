#pragma once
// Keeps a window on its screen: a stored or designed size and place that would put its title bar
// or its bottom out of reach is fitted into the screen's available area.

class QWidget;

namespace ui {

// Shrinks `window` to the available area of its screen (its frame included) and moves it inside.
// Maximised, full-screen and popup windows are left alone.
void fitIntoScreen(QWidget *window);

} // namespace ui
