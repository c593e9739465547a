#pragma once
// The table view inside a GridView: hands its keys to the grid before editing them, and draws
// group captions across the whole row.

#include <QTableView>

namespace grid {

class GridView;

class GridTable : public QTableView
{
    Q_OBJECT
public:
    explicit GridTable(GridView *grid);
    // The header's height changed (filter row shown or hidden).
    void refreshGeometries() { updateGeometries(); }
    bool isEditing() const { return state() == EditingState; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    GridView *m_grid;
};

} // namespace grid
