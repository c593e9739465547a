#pragma once
// The strip above the grid that lists the grouped columns; a column dropped on it (or chosen in
// the header's menu) groups the rows.

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace grid {

class GridView;

class GroupByBox : public QWidget
{
    Q_OBJECT
public:
    explicit GroupByBox(GridView *grid);
    // Shows the grouped columns again.
    void refresh();

    static constexpr const char *kColumnMime = "application/x-vorlane-grid-column";

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    GridView *m_grid;
    QHBoxLayout *m_layout;
    QLabel *m_hint;
};

} // namespace grid
