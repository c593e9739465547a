#pragma once
// The footer under the grid: each column's summary over all rows, kept under its column.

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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    GridView *m_grid;
};

} // namespace grid
