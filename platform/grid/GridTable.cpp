#include "platform/grid/GridTable.h"

#include "platform/grid/GridView.h"

#include <QKeyEvent>

namespace grid {

GridTable::GridTable(GridView *grid)
    : QTableView(grid)
    , m_grid(grid)
{
}

void GridTable::keyPressEvent(QKeyEvent *event)
{
    // Keys the filter row's editors left are not the rows' keys (the owner had them already).
    if (m_grid->filterRowFocused()) {
        event->ignore();
        return;
    }
    bool handled = false;
    emit m_grid->editKeyPressed(event, &handled);
    if (handled || m_grid->handleTableKey(event))
        return;
    QTableView::keyPressEvent(event);
}

} // namespace grid
