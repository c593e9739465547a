#include "platform/grid/GridDelegate.h"

#include "platform/grid/GridView.h"

#include <QKeyEvent>

namespace grid {

GridDelegate::GridDelegate(GridView *grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{
}

bool GridDelegate::eventFilter(QObject *editor, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        bool handled = false;
        emit m_grid->editKeyPressed(static_cast<QKeyEvent *>(event), &handled);
        if (handled)
            return true;
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}

} // namespace grid
