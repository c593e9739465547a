#include "platform/grid/FilterRow.h"

#include "platform/db/Field.h"
#include "platform/grid/FilterCell.h"
#include "platform/grid/GridView.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>

namespace grid {

FilterRow::FilterRow(GridView *grid, QHeaderView *header)
    : QWidget(header->viewport())
    , m_grid(grid)
    , m_header(header)
{
    setObjectName(QStringLiteral("filterRow"));
    setAutoFillBackground(true);
}

int FilterRow::rowHeight() const
{
    return QLineEdit().sizeHint().height() + 2;
}

void FilterRow::rebuild()
{
    // Leaving a typed cell applies it, and the list's reopen makes the row anew from inside that
    // cell's own handler: the old cells leave the row now and are deleted once it returns.
    for (FilterCell *old : std::as_const(m_cells)) {
        old->disconnect(this);
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    m_cells.clear();
    for (int col = 0; col < m_grid->columnCount(); ++col) {
        db::Field *field = m_grid->columnField(col);
        auto *cell = new FilterCell(m_grid->filterColumn(col), field, this);
        // The database has no such column: a condition on it could only fail the reopen.
        if (field && field->isCalculated()) {
            cell->setEnabled(false);
            cell->setToolTip(QStringLiteral("Hesaplanan alanda filitre yapılamaz"));
        }
        connect(cell, &FilterCell::posted, this, [this, col] { emit cellPosted(col); });
        connect(cell, &FilterCell::reverted, this,
            [this, cell] { cell->setCondition(topCondition(m_shown, cell->column().fieldName)); });
        connect(cell, &FilterCell::keyPressed, this, &FilterRow::cellKeyPressed);
        m_cells << cell;
        cell->show();
    }
    showCriteria(m_shown);
    relayout();
}

void FilterRow::relayout()
{
    QWidget *port = m_header->viewport();
    const int h = rowHeight();
    setGeometry(0, port->height() - h, port->width(), h);
    for (int col = 0; col < m_cells.size(); ++col) {
        FilterCell *cell = m_cells.at(col);
        if (col >= m_header->count() || m_header->isSectionHidden(col)) {
            cell->hide();
            continue;
        }
        cell->setGeometry(m_header->sectionViewportPosition(col), 0, m_header->sectionSize(col), h);
        cell->show();
    }
}

std::optional<FilterCondition> FilterRow::topCondition(
    const FilterGroup &criteria, const QString &fieldName)
{
    if (criteria.condition)
        return criteria.condition->column.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0
            ? criteria.condition
            : std::nullopt;
    if (criteria.op != GroupOperator::And)
        return std::nullopt;
    for (const FilterGroup &item : criteria.items)
        if (item.condition
            && item.condition->column.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return item.condition;
    return std::nullopt;
}

void FilterRow::showCriteria(const FilterGroup &criteria)
{
    m_shown = criteria;
    for (FilterCell *cell : std::as_const(m_cells))
        cell->setCondition(topCondition(criteria, cell->column().fieldName));
}

FilterCell *FilterRow::cell(int column) const
{
    return column >= 0 && column < m_cells.size() ? m_cells.at(column) : nullptr;
}

bool FilterRow::event(QEvent *event)
{
    // Keys a cell's editor left end here: the owner has had them, the rows must not act on them.
    if (event->type() == QEvent::KeyPress) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool FilterRow::hasFocusInside() const
{
    QWidget *w = QApplication::focusWidget();
    return w && isAncestorOf(w);
}

} // namespace grid
