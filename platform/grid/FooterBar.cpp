/*
 * Paints each visible column's footer text in a box lined up with the table's header sections, and
 * opens the grid's summary menu for the column under a right click. Painting and hit testing share
 * leftEdge, so the bar's x positions match the table's sections even when the table scrolls or
 * shows row numbers. When a column is narrower than its footer text, the paint queues a widening
 * of that header section instead of resizing while painting.
 */
#include "platform/grid/FooterBar.h"

#include "platform/grid/GridView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QTableView>

namespace grid {

FooterBar::FooterBar(GridView *grid)
    : QWidget(grid)
    , m_grid(grid)
{
    setObjectName(QStringLiteral("footer"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setToolTip(QStringLiteral("Kolonun toplamını seçmek için sağ tıklayınız"));
}

QSize FooterBar::sizeHint() const
{
    // One text line plus 8 pixels of padding; the width of 100 is only nominal.
    return QSize(100, fontMetrics().height() + 8);
}

int FooterBar::leftEdge() const
{
    QTableView *view = m_grid->tableView();
    // With a frame of 1 and a shown row-number header 30 wide, the cells start at x = 31.
    return view->frameWidth()
        + (view->verticalHeader()->isVisible() ? view->verticalHeader()->width() : 0);
}

int FooterBar::columnAt(int x) const
{
    if (x < leftEdge())
        return -1;
    // Shifted into the header's viewport; logicalIndexAt gives -1 past the last section, so both
    // outside cases give -1.
    return m_grid->tableView()->horizontalHeader()->logicalIndexAt(x - leftEdge());
}

void FooterBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QHeaderView *header = m_grid->tableView()->horizontalHeader();
    const int left = leftEdge();
    p.setPen(palette().color(QPalette::Mid));
    // Drawn before the clip, so the top line also spans the row-number area.
    p.drawLine(0, 0, width(), 0);
    // The clip keeps cells scrolled partly left from painting over the row-number area.
    p.setClipRect(QRect(left, 0, width() - left, height()));
    for (int col = 0; col < m_grid->columnCount(); ++col) {
        if (header->isSectionHidden(col))
            continue;
        const QString text = m_grid->footerText(col);
        if (text.isEmpty())
            continue;
        const QRect cell(
            left + header->sectionViewportPosition(col), 1, header->sectionSize(col), height() - 2);
        if (cell.right() < left)
            continue;
        // A column is at least as wide as its footer's text: "Toplam: 1.234,50" is read whole.
        const int wanted = fontMetrics().horizontalAdvance(text) + 12;
        // Queued so the section changes after this paint; for text 80 pixels wide, wanted is 92
        // and a 70-pixel section becomes 92.
        if (cell.width() < wanted)
            QMetaObject::invokeMethod(
                header,
                [header, col, wanted] {
                    // Checked again at run time: another queued call or the user may already have
                    // widened the section.
                    if (header->sectionSize(col) < wanted)
                        header->resizeSection(col, wanted);
                },
                Qt::QueuedConnection);
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(cell.adjusted(1, 1, -2, -2));
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    }
}

void FooterBar::contextMenuEvent(QContextMenuEvent *event)
{
    const int col = columnAt(event->pos().x());
    if (col < 0)
        return;
    QMenu *menu = m_grid->summaryMenu(col, this);
    // popup returns at once, so the menu frees itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace grid
