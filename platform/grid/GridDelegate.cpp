#include "platform/grid/GridDelegate.h"

#include "platform/grid/GridView.h"
#include "platform/grid/GroupModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

namespace grid {

namespace {

bool contentBold = false;

} // namespace

void setListContentBold(bool bold)
{
    contentBold = bold;
}

bool listContentBold()
{
    return contentBold;
}

void applyListContentFont(QAbstractItemView *view)
{
    if (!view || !contentBold)
        return;
    // The captions are children of the view and would take its weight.
    if (auto *table = qobject_cast<QTableView *>(view)) {
        for (QHeaderView *header : { table->horizontalHeader(), table->verticalHeader() }) {
            QFont caption = header->font();
            caption.setBold(false);
            header->setFont(caption);
        }
    }
    QFont font = view->font();
    font.setBold(true);
    view->setFont(font);
}

void GridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant kind = index.data(GroupModel::RowKindRole);
    if (contentBold && (!kind.isValid() || kind.toInt() == GroupModel::DataRow))
        option->font.setBold(true);
}

GridDelegate::GridDelegate(GridView *grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{
}

bool GridDelegate::eventFilter(QObject *editor, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        bool handled = false;
        emit m_grid->editKeyPressed(static_cast<QKeyEvent *>(event), &handled);
        if (handled)
            return true;
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}

} // namespace grid
