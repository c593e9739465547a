/*
 * The strip's widgets only mirror and drive the GridView that owns it: refresh reads the grid's
 * filter text and active flag, and the check, the clear button, the edit button and a double click
 * call back into the grid. Only the constructor calls refresh here.
 */
#include "platform/grid/FilterBox.h"

#include "platform/grid/GridView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace grid {

FilterBox::FilterBox(GridView *grid)
    : QWidget(grid)
    , m_grid(grid)
    , m_active(new QCheckBox(this))
    , m_text(new QLabel(this))
    , m_edit(new QToolButton(this))
    , m_clear(new QToolButton(this))
{
    setObjectName(QStringLiteral("filterBox"));
    m_active->setObjectName(QStringLiteral("filterActive"));
    m_active->setToolTip(QStringLiteral("Filitre açık / kapalı"));
    m_text->setObjectName(QStringLiteral("filterText"));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_edit->setObjectName(QStringLiteral("filterEdit"));
    m_edit->setText(QStringLiteral("Düzenle..."));
    m_edit->setToolTip(QStringLiteral("Filitreyi düzenle"));
    m_clear->setObjectName(QStringLiteral("filterClear"));
    m_clear->setText(QStringLiteral("✕"));
    m_clear->setToolTip(QStringLiteral("Filitreyi temizle"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_clear);
    layout->addWidget(m_active);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_edit);

    // refresh sets the check with signals blocked, so this runs for the user's clicks, and the
    // grid is told only when the state really differs.
    connect(m_active, &QCheckBox::toggled, this, [this](bool on) {
        if (on == m_grid->filterActive())
            return;
        m_grid->setFilterActive(on);
        emit m_grid->filterBeforeChange();
    });
    // With neither items nor a condition there is nothing to clear; otherwise empty criteria go
    // through userChangedFilter.
    connect(m_clear, &QToolButton::clicked, this, [this] {
        if (m_grid->filterCriteria().items.isEmpty() && !m_grid->filterCriteria().condition)
            return;
        m_grid->userChangedFilter({});
    });
    connect(m_edit, &QToolButton::clicked, this, [this] { m_grid->editFilter(); });
    refresh();
}

QString FilterBox::text() const
{
    return m_text->text();
}

void FilterBox::refresh()
{
    const QString text = m_grid->filterDisplayText();
    m_text->setText(text);
    m_text->setToolTip(text);
    m_text->setEnabled(m_grid->filterActive());
    const QSignalBlocker block(m_active);
    m_active->setChecked(m_grid->filterActive());
    // With no filter text, the check and the clear button have nothing to act on and are disabled.
    m_active->setEnabled(!text.isEmpty());
    m_clear->setEnabled(!text.isEmpty());
}

void FilterBox::mouseDoubleClickEvent(QMouseEvent *)
{
    m_grid->editFilter();
}

} // namespace grid
