#pragma once
// Cell editors of the grid: their keys go to the grid's owner before the editor sees them.

#include <QStyledItemDelegate>

namespace grid {

class GridView;

class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(GridView *grid);

protected:
    bool eventFilter(QObject *editor, QEvent *event) override;

private:
    GridView *m_grid;
};

} // namespace grid
