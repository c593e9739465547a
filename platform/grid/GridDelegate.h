#pragma once
// Cell editors of the grid: their keys go to the grid's owner before the editor sees them.

#include <QStyledItemDelegate>

class QAbstractItemView;

namespace grid {

class GridView;

// Lists show their rows in bold when the station's settings ask for it; column captions and
// group rows keep their own fonts.
void setListContentBold(bool bold);
bool listContentBold();
// The same for an item view outside the grid control: its rows bold, its header as it was.
void applyListContentFont(QAbstractItemView *view);

class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(GridView *grid);

protected:
    bool eventFilter(QObject *editor, QEvent *event) override;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    GridView *m_grid;
};

} // namespace grid
