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
        const int n = count();
        QList<int> sections;
        int first = 0;
        for (int checked = 0; first < n && checked < kEnds; ++first)
            if (!isSectionHidden(first)) {
                sections << first;
                ++checked;
            }
        for (int i = n - 1, checked = 0; i >= first && checked < kEnds; --i)
            if (!isSectionHidden(i)) {
                sections << i;
                ++checked;
            }
        // The view asks again at every change of its geometry; measuring the same numbers in
        // the same font again gives the same answer, and measuring is what costs.
        QVariantList key;
        key.reserve(sections.size() * 2);
        for (int section : std::as_const(sections)) {
            key << (model() ? model()->headerData(section, orientation()) : QVariant());
            key << (model()
                    ? model()->headerData(section, orientation(), Qt::DecorationRole).isValid()
                    : false);
        }
        if (m_hintValid && key == m_hintKey)
            return m_hint;
        QSize hint(0, 0);
        for (int section : std::as_const(sections))
            hint = hint.expandedTo(sectionSizeFromContents(section));
        m_hintKey = key;
        m_hint = hint;
        m_hintValid = true;
        return hint;
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_hintValid = false;
        QHeaderView::changeEvent(event);
    }

private:
    mutable QVariantList m_hintKey;
    mutable QSize m_hint;
    mutable bool m_hintValid = false;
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
