/*
 * Turns the grid's grouped fields into a strip of removable buttons and accepts column headers
 * dropped onto it. A drop carrying the column mime format passes its column number to the grid's
 * groupByColumn. Clicking a button removes that field from the grid's grouped list. refresh
 * rebuilds the buttons from groupedFields, and the hint label shows only while nothing is grouped.
 */
#include "platform/grid/GroupByBox.h"

#include "platform/grid/GridView.h"

#include "platform/db/DataSetModel.h"

#include <QAbstractItemModel>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QTableView>
#include <QToolButton>

namespace grid {

GroupByBox::GroupByBox(GridView *grid)
    : QWidget(grid)
    , m_grid(grid)
    , m_layout(new QHBoxLayout(this))
    , m_hint(new QLabel(
          QStringLiteral("Gruplamak istediğiniz kolonun başlığını buraya sürükleyiniz"), this))
{
    setObjectName(QStringLiteral("groupByBox"));
    setAcceptDrops(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Dark);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_hint->setForegroundRole(QPalette::BrightText);
    m_layout->addWidget(m_hint);
    m_layout->addStretch(1);
}

void GroupByBox::refresh()
{
    // Buttons are inserted ahead of the hint and the trailing stretch, so the layout holds the
    // buttons, then the hint, then the stretch. Taking index 0 until two items remain clears every
    // button and keeps the hint and the stretch for reuse.
    while (m_layout->count() > 2) {
        QLayoutItem *item = m_layout->takeAt(0);
        if (item->widget() && item->widget() != m_hint)
            delete item->widget();
        delete item;
    }
    const QStringList fields = m_grid->groupedFields();
    m_hint->setVisible(fields.isEmpty());
    int at = 0;
    for (const QString &field : fields) {
        const int col = m_grid->columnOf(field);
        // When columnOf returns a negative column, the caption falls back to the raw field name.
        const QString caption
            = col >= 0 ? m_grid->model()->headerData(col, Qt::Horizontal).toString() : field;
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("group_") + field);
        button->setText(caption + QStringLiteral("  ✕"));
        button->setToolTip(QStringLiteral("Gruplamayı kaldırmak için tıklayınız"));
        // The lambda captures the field by value and reads the grouped list when the button is
        // clicked, so it removes only this field from whatever grouping is current then.
        connect(button, &QToolButton::clicked, this, [this, field] {
            QStringList rest = m_grid->groupedFields();
            rest.removeAll(field);
            m_grid->setGroupedFields(rest);
        });
        // at++ keeps the buttons in grouped order, all in front of the hint and the stretch.
        m_layout->insertWidget(at++, button);
    }
}

void GroupByBox::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(kColumnMime)))
        event->acceptProposedAction();
}

void GroupByBox::dropEvent(QDropEvent *event)
{
    bool ok = false;
    // The payload is the column number as Latin-1 text. If it does not parse, the drop is not
    // accepted and the grouping stays as it was.
    const int col
        = QString::fromLatin1(event->mimeData()->data(QString::fromLatin1(kColumnMime))).toInt(&ok);
    if (ok) {
        m_grid->groupByColumn(col);
        event->acceptProposedAction();
    }
}

} // namespace grid
