/*
 * Works out where a drag over the report tree would land and reports it through nodeDropped,
 * without moving any item itself. Drags from this view or from outside the application are
 * accepted, and a drop into a report node is refused.
 */
#include "reporting/ReportTreeWidget.h"

#include <QDropEvent>

namespace reporting {

ReportTreeWidget::ReportTreeWidget(QWidget *parent)
    : QTreeWidget(parent)
{
    // An item view receives drops on its viewport, so that is where drops must be accepted for
    // these handlers to run.
    viewport()->setAcceptDrops(true);
}

QPair<QTreeWidgetItem *, TfrmTree::DropPlace> ReportTreeWidget::dropPlace(const QPoint &pos) const
{
    QTreeWidgetItem *target = itemAt(pos);
    if (!target)
        return { nullptr, TfrmTree::OnView };
    const QRect r = visualItemRect(target);
    // The bands are a quarter of the row height, at least 2 px: a 20 px row gives offsets 0–4
    // above, 15–19 below and 5–14 on the node.
    const int margin = qMax(2, r.height() / 4);
    if (pos.y() - r.top() < margin)
        return { target, TfrmTree::AboveNode };
    if (r.bottom() - pos.y() < margin)
        return { target, TfrmTree::BelowNode };
    return { target, TfrmTree::OnNode };
}

void ReportTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->source() == this || !event->source())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ReportTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    QTreeWidget::dragMoveEvent(event);
    // This runs after the base handler, so this accept or ignore decides the drag.
    const auto [target, position] = dropPlace(event->position().toPoint());
    if (position == TfrmTree::OnNode && TfrmTree::isReport(target))
        event->ignore();
    else
        event->acceptProposedAction();
}

void ReportTreeWidget::dropEvent(QDropEvent *event)
{
    const auto [target, position] = dropPlace(event->position().toPoint());
    // IgnoreAction keeps Qt from moving or removing any item; the event is still accepted so the
    // drag ends as handled.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    emit nodeDropped(target, position);
}

} // namespace reporting
