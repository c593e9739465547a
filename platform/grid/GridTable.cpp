#include "platform/grid/GridTable.h"

#include "platform/grid/GridView.h"
#include "platform/grid/GroupModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace grid {

namespace {

// The row numbers down the left side. The widest is among the last rows (the most digits), so
// its width comes from a few rows at each end, not from the two hundred the header measures.
class RowHeader : public QHeaderView
{
public:
    explicit RowHeader(QWidget *parent)
        : QHeaderView(Qt::Vertical, parent)
    {
    }
    QSize sizeHint() const override
    {
        constexpr int kEnds = 8;
        QSize hint(0, 0);
        const int n = count();
        int first = 0;
        for (int checked = 0; first < n && checked < kEnds; ++first)
            if (!isSectionHidden(first)) {
                hint = hint.expandedTo(sectionSizeFromContents(first));
                ++checked;
            }
        for (int i = n - 1, checked = 0; i >= first && checked < kEnds; --i)
            if (!isSectionHidden(i)) {
                hint = hint.expandedTo(sectionSizeFromContents(i));
                ++checked;
            }
        return hint;
    }
};

} // namespace

GridTable::GridTable(GridView *grid)
    : QTableView(grid)
    , m_grid(grid)
{
    auto *rows = new RowHeader(this);
    rows->setSectionsClickable(true);
    rows->setHighlightSections(true);
    setVerticalHeader(rows);
}

void GridTable::keyPressEvent(QKeyEvent *event)
{
    // Keys the filter row's editors left are not the rows' keys (the owner had them already).
    if (m_grid->filterRowFocused()) {
        event->ignore();
        return;
    }
    bool handled = false;
    emit m_grid->editKeyPressed(event, &handled);
    if (handled || m_grid->handleTableKey(event))
        return;
    QTableView::keyPressEvent(event);
}

void GridTable::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    auto *groups = qobject_cast<GroupModel *>(model());
    if (!groups || groups->groupColumns().isEmpty())
        return;
    // A caption belongs to the row, not to a column: drawn from the left edge over the whole
    // width, it shows whole whatever the column order, widths and horizontal scroll.
    const int first = rowAt(event->rect().top());
    if (first < 0)
        return;
    int last = rowAt(event->rect().bottom());
    if (last < 0)
        last = groups->rowCount() - 1;
    const int textColumn = m_grid->firstVisibleColumn();
    QPainter p(viewport());
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    for (int r = first; r <= last; ++r) {
        if (groups->rowKind(r) != GroupModel::GroupHeader || isRowHidden(r))
            continue;
        const QRect band(
            0, rowViewportPosition(r), viewport()->width(), rowHeight(r) - (showGrid() ? 1 : 0));
        const QModelIndex cell = model()->index(r, qMax(0, textColumn));
        const bool selected = selectionModel() && selectionModel()->isSelected(cell);
        p.fillRect(band, palette().brush(selected ? QPalette::Highlight : QPalette::Button));
        p.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::ButtonText));
        p.drawText(band.adjusted(4, 0, -4, 0),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, groups->headerText(r));
        if (hasFocus() && currentIndex().row() == r) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = band;
            focus.backgroundColor
                = palette().color(selected ? QPalette::Highlight : QPalette::Button);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    }
}

} // namespace grid
