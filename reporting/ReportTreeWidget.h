#pragma once
// The report tree's view: its drops are the frame's to decide. A drop moves nothing itself; it
// tells where it fell, and the frame moves the focused node (TfrmTree::DropNode).

#include "reporting/frmTree.h"

#include <QPair>
#include <QTreeWidget>

namespace reporting {

class ReportTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit ReportTreeWidget(QWidget *parent = nullptr);

signals:
    void nodeDropped(QTreeWidgetItem *target, TfrmTree::DropPlace place);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Where a point of the viewport drops: on a node's upper or lower quarter beside it,
    // elsewhere on it into it, off the nodes on the view.
    QPair<QTreeWidgetItem *, TfrmTree::DropPlace> dropPlace(const QPoint &pos) const;
};

} // namespace reporting
