#include "platform/grid/FooterBar.h"

#include "platform/db/Field.h"
#include "platform/grid/GridView.h"
#include "platform/grid/GroupModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOption>
#include <QTableView>

namespace grid {

FooterBar::FooterBar(GridView *grid)
    : QWidget(grid)
    , m_grid(grid)
{
    setObjectName(QStringLiteral("footer"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

QSize FooterBar::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 8);
}

void FooterBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QTableView *view = m_grid->tableView();
    QHeaderView *header = view->horizontalHeader();
    const int left = view->frameWidth()
        + (view->verticalHeader()->isVisible() ? view->verticalHeader()->width() : 0);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    for (int col = 0; col < m_grid->columnCount(); ++col) {
        if (header->isSectionHidden(col))
            continue;
        db::Field *field = m_grid->columnField(col);
        if (!field)
            continue;
        const QVariant value = m_grid->footerValue(field->fieldName());
        if (!value.isValid())
            continue;
        const QRect cell(
            left + header->sectionViewportPosition(col), 1, header->sectionSize(col), height() - 2);
        if (cell.right() < left)
            continue;
        p.setClipRect(QRect(left, 0, width() - left, height()));
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(cell.adjusted(1, 1, -2, -2));
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
            GroupModel::summaryText(m_grid->columnSummary(field->fieldName()), value));
    }
}

} // namespace grid
