#pragma once
// The grid's column header: sort marks of every sorted column, room for the filter row under
// the captions, and the column menu.

#include <QHeaderView>

namespace grid {

class GridView;

class GridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeader(GridView *grid);

    // Height under the captions kept for the filter row (0 without it).
    void setExtraHeight(int height);
    QSize sizeHint() const override;
    // The keys held at the last click (Shift adds a sort column).
    Qt::KeyboardModifiers clickModifiers() const { return m_modifiers; }
    // True once after a press that became a drag to the group-by box (no sort click then).
    bool takeDragged();

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QRect sectionRect(int logicalIndex) const;

    GridView *m_grid;
    int m_extra = 0;
    Qt::KeyboardModifiers m_modifiers;
    QPoint m_pressPos;
    int m_pressed = -1;
    bool m_dragged = false;
};

} // namespace grid
