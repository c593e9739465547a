/*
 * Runs the grid's record-navigation buttons against its data set. Each click is first offered to
 * the grid's owner through navigatorButtonClicked, and the bar's own action runs only if the owner
 * leaves done false. The Button enum indexes the button list, the face table and the enabled-state
 * array alike. After every click, updateStates works out which buttons are enabled from the data
 * set's state and position and the grid's inserting and editing flags.
 */
#include "platform/grid/NavigatorBar.h"

#include "platform/db/DataSet.h"
#include "platform/db/Error.h"
#include "platform/grid/GridView.h"
#include "platform/ui/MessagePresenter.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QToolButton>

namespace grid {

namespace {

struct ButtonFace
{
    const char *text;
    const char *hint;
};

// The entries must follow the Button enum order, because the constructor indexes this table by
// button number.
const ButtonFace kFaces[NavigatorBar::ButtonCount] = { { "|◀", "İlk Kayıt" },
    { "◀◀", "Önceki Sayfa" }, { "◀", "Önceki Kayıt" }, { "▶", "Sonraki Kayıt" },
    { "▶▶", "Sonraki Sayfa" }, { "▶|", "Son Kayıt" }, { "+", "Ekle" }, { "+|", "Sona Ekle" },
    { "−", "Sil" }, { "✎", "Düzelt" }, { "✔", "Kaydet" }, { "✘", "İptal" }, { "⟳", "Yenile" },
    { "⚑", "İşaretle" }, { "⚐", "İşarete Git" }, { "▼", "Filitre Satırı" } };

} // namespace

NavigatorBar::NavigatorBar(GridView *grid)
    : QWidget(grid)
    , m_grid(grid)
{
    setObjectName(QStringLiteral("navigator"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(1);
    for (int i = 0; i < ButtonCount; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("nav%1").arg(i));
        b->setText(QString::fromUtf8(kFaces[i].text));
        b->setToolTip(QString::fromUtf8(kFaces[i].hint));
        b->setAutoRaise(true);
        // i is captured by value, so each button reports its own index.
        connect(b, &QToolButton::clicked, this, [this, i] { click(i); });
        layout->addWidget(b);
        m_buttons << b;
    }
    layout->addStretch(1);
    // Sets the enabled states once before any click happens.
    updateStates();
}

QToolButton *NavigatorBar::button(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

void NavigatorBar::click(int index)
{
    bool done = false;
    // The owner sets done to true to replace the built-in action.
    emit m_grid->navigatorButtonClicked(index, &done);
    if (!done)
        run(index);
    // The states are refreshed even when the owner handled the click.
    updateStates();
}

void NavigatorBar::run(int index)
{
    // The filter row toggles even when no data set is open.
    if (index == Filter) {
        m_grid->setFilterRowVisible(!m_grid->filterRowVisible());
        return;
    }
    db::DataSet *ds = m_grid->dataSet();
    if (!ds || !ds->active())
        return;
    // The page size is how many default-height rows fit in the viewport, and it is at least 1. For
    // example, a 300-pixel viewport with 22-pixel rows gives 13.
    const int page = qMax(1,
        m_grid->tableView()->viewport()->height()
            / qMax(1, m_grid->tableView()->verticalHeader()->defaultSectionSize()));
    // A refused post or delete is shown; the grid stays where it was.
    try {
        switch (index) {
        case First:
            ds->first();
            break;
        case PriorPage:
            ds->moveBy(-page);
            break;
        case Prior:
            ds->prior();
            break;
        case Next:
            ds->next();
            break;
        case NextPage:
            ds->moveBy(page);
            break;
        case Last:
            ds->last();
            break;
        case Insert:
            ds->insert();
            break;
        case Append:
            ds->append();
            break;
        case Delete:
            // The confirmation defaults to No, so deletion needs an explicit Yes.
            if (ui::showMessage(ui::MsgKind::Confirmation,
                    QStringLiteral("Kayıt Silinecektir. Emin misiniz ?"), {}, { mrYes, mrNo }, mrNo)
                == mrYes)
                ds->deleteRecord();
            break;
        case Edit:
            ds->edit();
            break;
        case Post:
            ds->post();
            break;
        case Cancel:
            ds->cancel();
            break;
        case Refresh:
            ds->refresh();
            break;
        case SaveBookmark:
            // The bookmark stays in the bar, and GotoBookmark later uses the same stored value.
            m_bookmark = ds->bookmark();
            break;
        case GotoBookmark:
            if (!m_bookmark.isEmpty() && ds->bookmarkValid(m_bookmark))
                ds->gotoBookmark(m_bookmark);
            break;
        default:
            break;
        }
    } catch (const ui::SilentAbort &) {
    } catch (const std::exception &e) {
        // A SilentAbort ends the action with no message. Any other exception is shown as an error,
        // and the data set stays where it was.
        ui::showMessage(ui::MsgKind::Error, db::errorText(e));
    }
}

void NavigatorBar::updateStates()
{
    db::DataSet *ds = m_grid->dataSet();
    const bool open = ds && ds->active();
    const bool browsing = open && ds->state() == db::dsBrowse;
    const bool editing = open && (ds->state() == db::dsEdit || ds->state() == db::dsInsert);
    const bool rows = open && !ds->isEmpty();
    // A record number of 1 or less counts as the start, just as bof does.
    const bool atStart = !rows || ds->bof() || ds->recNo() <= 1;
    // The row after the current one is asked for, not the count: that could mean a full scan.
    const bool atEnd = !rows || ds->eof() || !ds->hasRow(ds->recNo());
    // The order follows the Button enum. The three backward buttons need a row before, and the
    // three forward buttons need a row after. Insert and Append follow the grid's inserting flag.
    // Delete needs rows while browsing, and Edit also needs the grid's editing flag. Post and
    // Cancel work only while editing or inserting. Refresh needs browsing, the two bookmark
    // buttons need rows, and Filter is always enabled.
    const bool states[ButtonCount] = { !atStart, !atStart, !atStart, !atEnd, !atEnd, !atEnd,
        open && m_grid->inserting(), open && m_grid->inserting(), rows && browsing,
        rows && browsing && m_grid->editing(), editing, editing, browsing, rows, rows, true };
    for (int i = 0; i < ButtonCount; ++i)
        m_buttons.at(i)->setEnabled(states[i]);
}

} // namespace grid
