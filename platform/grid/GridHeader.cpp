/*
 * Draws and drives the grid's horizontal header, leaving the bottom m_extra pixels of its height
 * to the filter row. Each section takes its caption, title alignment and title colour from
 * GridView, plus a sort mark taken from the grid's sorted list rather than from the header's own
 * sort state. A left press that is dragged well above or below the header while the group-by box
 * is shown becomes a drag carrying the column number; takeDragged then lets the grid skip the
 * click the header reports. The context menu only calls back into GridView for sorting, grouping,
 * widths and column visibility.
 */
#include "platform/grid/GridHeader.h"

#include "platform/grid/GridView.h"

#include "platform/db/Field.h"

#include "platform/grid/GroupByBox.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QTableView>

namespace grid {

GridHeader::GridHeader(GridView *grid)
    : QHeaderView(Qt::Horizontal, grid)
    , m_grid(grid)
{
    // Clickable sections give the sort clicks that GridView::onHeaderClicked handles; movable
    // sections let the user reorder columns, which the grid records as column state.
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setObjectName(QStringLiteral("gridHeader"));
}

void GridHeader::setExtraHeight(int height)
{
    // An unchanged height returns early, so the table is not laid out again for nothing.
    if (m_extra == height)
        return;
    m_extra = height;
    // updateGeometry makes the layout ask sizeHint again, which now adds the new extra height.
    updateGeometry();
    viewport()->update();
}

QSize GridHeader::sizeHint() const
{
    // The style's height plus the room kept for the filter row: a 24 pixel header with a 22 pixel
    // filter row asks for 46.
    QSize s = QHeaderView::sizeHint();
    s.setHeight(s.height() + m_extra);
    return s;
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    initStyleOptionForIndex(&opt, logicalIndex);
    // The caption is drawn in the top part only; the strip underneath belongs to the filter row's
    // editors.
    opt.rect = rect.adjusted(0, 0, 0, -m_extra);
    opt.text = m_grid->columnCaption(logicalIndex);
    // Only the horizontal bits of the grid's alignment replace the style's; the style's vertical
    // alignment is kept.
    if (const Qt::Alignment align = m_grid->columnTitleAlignment(logicalIndex))
        opt.textAlignment = align | (opt.textAlignment & Qt::AlignVertical_Mask);
    // Cleared first, so only the grid's own sorted list decides which sections show a mark.
    opt.sortIndicator = QStyleOptionHeader::None;
    const QList<SortedColumn> sorted = m_grid->sortedColumns();
    db::Field *field = m_grid->columnField(logicalIndex);
    // A sorted column is matched by its filter column's field name, case-insensitively; a section
    // without a field never shows a mark.
    for (int i = 0; field && i < sorted.size(); ++i) {
        if (sorted.at(i).fieldName.compare(
                m_grid->filterColumn(logicalIndex).fieldName, Qt::CaseInsensitive)
            != 0)
            continue;
        // The style draws "SortDown" for an ascending column.
        opt.sortIndicator
            = sorted.at(i).descending ? QStyleOptionHeader::SortUp : QStyleOptionHeader::SortDown;
        // The position is added only when several columns are sorted: the second of three shows
        // its caption followed by " (2)".
        if (sorted.size() > 1)
            opt.text += QStringLiteral(" (%1)").arg(i + 1);
        break;
    }
    // The outer save pairs with the restore on either path, so the pen set for a coloured title
    // does not leak to the next section.
    painter->save();
    const QColor title = m_grid->columnTitleColor(logicalIndex);
    if (!title.isValid()) {
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->restore();
        return;
    }
    // A style sheet's text colour would win over the palette: the caption is drawn here.
    const QString text = opt.text;
    // The style draws the section with an empty caption (background, frame and sort mark), then
    // the caption is drawn over it with the title colour.
    opt.text.clear();
    painter->save();
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
    opt.text = text;
    // The caption keeps 4 pixels from each edge and is cut with an ellipsis to the width left.
    const QRect label = opt.rect.adjusted(4, 0, -4, 0);
    painter->setPen(title);
    painter->drawText(label, int(opt.textAlignment) | Qt::AlignVCenter | Qt::TextSingleLine,
        fontMetrics().elidedText(text, Qt::ElideRight, label.width()));
    painter->restore();
}

QRect GridHeader::sectionRect(int logicalIndex) const
{
    // The height leaves out the filter row, so the drag picture shows only the caption part of the
    // section.
    return QRect(
        sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height() - m_extra);
}

bool GridHeader::takeDragged()
{
    // Reads and clears the flag, so it answers true once per drag.
    const bool dragged = m_dragged;
    m_dragged = false;
    return dragged;
}

void GridHeader::mousePressEvent(QMouseEvent *event)
{
    // The keys are taken at press and again at release; the grid reads them when the section click
    // arrives.
    m_modifiers = event->modifiers();
    m_pressPos = event->position().toPoint();
    // Only a left press on a section can become a group drag; any other press leaves -1.
    m_pressed = event->button() == Qt::LeftButton ? logicalIndexAt(m_pressPos) : -1;
    m_dragged = false;
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // The pointer must be more than 8 pixels above the top or below the bottom edge; moves along
    // the header still move sections.
    const bool outside = pos.y() < -8 || pos.y() > height() + 8;
    if (m_pressed >= 0 && (event->buttons() & Qt::LeftButton) && outside
        && m_grid->groupByBoxVisible()) {
        // Dragged off the header: a column for the group-by box, not a move of sections.
        const int col = m_pressed;
        // Cleared at once, so one press starts at most one drag.
        m_pressed = -1;
        m_dragged = true;
        // A release at the press point ends the header's own press and section move before the
        // drag takes over the mouse.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(m_pressPos),
            event->globalPosition(), Qt::LeftButton, Qt::NoButton, event->modifiers());
        QHeaderView::mouseReleaseEvent(&release);
        auto *drag = new QDrag(this);
        auto *mime = new QMimeData;
        // The logical column number travels as text under the group-by box's own mime type.
        mime->setData(QString::fromLatin1(GroupByBox::kColumnMime), QByteArray::number(col));
        drag->setMimeData(mime);
        drag->setPixmap(grab(sectionRect(col)));
        // exec runs the drag until it is dropped or cancelled.
        drag->exec(Qt::MoveAction);
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    m_modifiers = event->modifiers();
    QHeaderView::mouseReleaseEvent(event);
}

void GridHeader::contextMenuEvent(QContextMenuEvent *event)
{
    // -1 when the click is past the last section; the menu then offers only the items that need no
    // column.
    const int col = logicalIndexAt(event->pos());
    QMenu menu(this);
    if (col >= 0) {
        menu.addAction(QStringLiteral("Artan Sırala"), this,
            [this, col] { m_grid->sortByColumn(col, false, Qt::AscendingOrder); });
        menu.addAction(QStringLiteral("Azalan Sırala"), this,
            [this, col] { m_grid->sortByColumn(col, false, Qt::DescendingOrder); });
        menu.addAction(QStringLiteral("Sıralamayı Kaldır"), this, [this] {
            // setSortedColumns emits nothing by itself; sortingChanged is emitted here so the
            // owner sorts again.
            m_grid->setSortedColumns({});
            emit m_grid->sortingChanged();
        });
        menu.addSeparator();
        menu.addAction(QStringLiteral("Bu Kolona Göre Grupla"), this,
            [this, col] { m_grid->groupByColumn(col); });
    }
    if (!m_grid->groupedFields().isEmpty())
        menu.addAction(
            QStringLiteral("Gruplamayı Kaldır"), this, [this] { m_grid->clearGrouping(); });
    // The slot gets the action's new checked state, which shows or hides the group-by box.
    QAction *box = menu.addAction(QStringLiteral("Gruplama Kutusu"), this,
        [this](bool on) { m_grid->setGroupByBoxVisible(on); });
    box->setCheckable(true);
    box->setChecked(m_grid->groupByBoxVisible());
    menu.addSeparator();
    if (col >= 0) {
        menu.addAction(QStringLiteral("En Uygun Genişlik"), this,
            [this, col] { m_grid->tableView()->resizeColumnToContents(col); });
        menu.addAction(QStringLiteral("Kolonu Gizle"), this,
            [this, col] { m_grid->setColumnVisible(col, false); });
    }
    menu.addAction(QStringLiteral("Tüm Kolonlara En Uygun Genişlik"), this,
        [this] { m_grid->applyBestFit(); });
    QMenu *columns = menu.addMenu(QStringLiteral("Kolonlar"));
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        // Every column is listed, hidden ones too, under the model's header text rather than the
        // grid's caption; ticking one shows or hides it.
        QAction *a = columns->addAction(model()->headerData(c, Qt::Horizontal).toString(), this,
            [this, c](bool on) { m_grid->setColumnVisible(c, on); });
        a->setCheckable(true);
        a->setChecked(m_grid->columnVisible(c));
    }
    menu.exec(event->globalPos());
}

} // namespace grid
