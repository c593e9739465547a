#pragma once
// The filter row: one filter cell per column, kept under the column headers.

#include "platform/grid/FilterCriteria.h"

#include <QKeyEvent>
#include <QList>
#include <QWidget>

class QHeaderView;

namespace grid {

class FilterCell;
class GridView;

class FilterRow : public QWidget
{
    Q_OBJECT
public:
    FilterRow(GridView *grid, QHeaderView *header);

    // One cell per column of the grid, made again when the columns change.
    void rebuild();
    // Cells follow the sections (width, order, hidden, scrolling).
    void relayout();
    // The cells show the top-level conditions of the criteria, one per column.
    void showCriteria(const FilterGroup &criteria);
    FilterCell *cell(int column) const;
    int rowHeight() const;
    bool hasFocusInside() const;

    // The condition of a criteria's top level that a column's cell shows.
    static std::optional<FilterCondition> topCondition(
        const FilterGroup &criteria, const QString &fieldName);

signals:
    void cellPosted(int column);
    void cellKeyPressed(QKeyEvent *event, bool *handled);

protected:
    bool event(QEvent *event) override;

private:
    GridView *m_grid;
    QHeaderView *m_header;
    QList<FilterCell *> m_cells;
    FilterGroup m_shown;
};

} // namespace grid
