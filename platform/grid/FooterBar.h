#pragma once
// The footer under the grid: each column's summary over all rows, kept under its column; a
// right click chooses the summary of the column under the mouse.

#include <QWidget>

namespace grid {

class GridView;

class FooterBar : public QWidget
{
    Q_OBJECT
public:
    explicit FooterBar(GridView *grid);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The column shown at x of the bar, -1 for none.
    int columnAt(int x) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Where the bar's cells start: the table's frame and row numbers.
    int leftEdge() const;

    GridView *m_grid;
};

} // namespace grid
