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
    bool handled = false;
    emit m_grid->editKeyPressed(event, &handled);
    if (handled)
        return;
    QTableView::keyPressEvent(event);
}

} // namespace grid
