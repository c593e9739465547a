/*
 * Draws and edits grid cells on top of QStyledItemDelegate. dataField maps a view index to the
 * grid's data row and field, and the other methods act on their own only when it finds a field;
 * otherwise they fall back to Qt's behaviour. Check-box fields are painted as an indicator and
 * toggled in place by editorEvent with no editor. Lookup fields, fields with boolean words and
 * masked fields get editors of their own, named so that setEditorData and setModelData can tell
 * them apart. These editors record what they were shown, and setModelData writes nothing when it
 * is unchanged. A failed write sets m_refused, which commitEditor reports.
 */
#include "platform/grid/GridDelegate.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/grid/ColumnFormat.h"
#include "platform/grid/GridView.h"
#include "platform/grid/GroupModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <algorithm>

namespace grid {

namespace {

// The editors this delegate makes itself, as opposed to the default ones it leaves to Qt.
bool isOwnEditor(const QWidget *editor)
{
    // These object names are set only by createEditor; an editor that Qt made has none of them.
    const QString name = editor->objectName();
    return name == QLatin1String("lookupEditor") || name == QLatin1String("booleanEditor")
        || name == QLatin1String("maskedEditor");
}

// One flag for the whole process, shared by every grid.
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
    // Turning the flag off later returns here and leaves an already bold view as it is.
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

db::Field *GridDelegate::dataField(const QModelIndex &index, int *row, QVariant *value) const
{
    // A model without the role gives an invalid kind, and its rows count as data rows.
    const QVariant kind = index.data(GroupModel::RowKindRole);
    if (kind.isValid() && kind.toInt() != GroupModel::DataRow)
        return nullptr;
    // A negative row means the view row has no data row behind it.
    const int r = m_grid->modelRowOf(index.row());
    if (r < 0)
        return nullptr;
    if (m_grid->serverModel()) {
        // The field set holds one row, not the painted one: the value comes from the cell.
        db::Field *f = m_grid->columnField(index.column());
        if (f && value)
            *value = f->typed(index.data(Qt::EditRole));
        if (row)
            *row = r;
        return f;
    }
    db::DataSet *ds = m_grid->dataSet();
    // An inactive data set or a row it does not hold gives no field, so the cell is drawn and
    // edited the default way.
    if (!ds || !ds->active() || !ds->hasRow(r))
        return nullptr;
    db::Field *f = m_grid->columnField(index.column());
    if (row)
        *row = r;
    if (f && value)
        *value = ds->rowValue(r, f->index());
    return f;
}

void GridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant kind = index.data(GroupModel::RowKindRole);
    // Rows of other kinds keep the normal weight.
    if (contentBold && (!kind.isValid() || kind.toInt() == GroupModel::DataRow))
        option->font.setBold(true);
    int row = -1;
    QVariant value;
    db::Field *f = dataField(index, &row, &value);
    if (!f)
        return;
    // Only a field's own words or format replace the text: a column's own delegate may have
    // given it (a lookup of a report grid, a time of day).
    if (const QString shown = cellText(f, value); shown != f->textOf(value))
        option->text = shown;
    // A layout's own alignment: 0 left, 1 right, 2 centre.
    if (const QVariant alignment = f->property("Alignment"); alignment.isValid()) {
        static const Qt::Alignment sides[] = { Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter };
        const int side = alignment.toInt();
        // Any other value keeps the default alignment.
        if (side >= 0 && side <= 2)
            option->displayAlignment = sides[side] | Qt::AlignVCenter;
    }
    // A selected row keeps the grid's own drawing.
    if (option->state & QStyle::State_Selected)
        return;
    QColor background = m_grid->columnColor(index.column());
    // With no column colour, the stripe colour is asked for the data row counted from 1.
    if (!background.isValid())
        background = m_grid->stripeColor(row + 1);
    if (!background.isValid())
        return;
    option->backgroundBrush = background;
    // On a custom background the text takes the window text colour instead of the view's base text
    // colour.
    option->palette.setColor(QPalette::Text, option->palette.color(QPalette::WindowText));
}

db::Field *GridDelegate::checkBoxField(const QModelIndex &index, bool *checked) const
{
    QVariant value;
    db::Field *f = dataField(index, nullptr, &value);
    if (!isCheckBoxField(f))
        return nullptr;
    // A null value counts as unticked.
    if (checked)
        *checked = !value.isNull() && f->typed(value).toBool();
    return f;
}

QRect GridDelegate::checkBoxRect(const QStyleOptionViewItem &option)
{
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget),
        style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget));
    // A square the size of the style's indicator, centred in the cell.
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, size, option.rect);
}

void GridDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    bool checked = false;
    if (!checkBoxField(index, &checked)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // Without text, drawControl paints only the background, selection and focus.
    cell.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The cell's background, selection and focus as any cell's; then the box over it.
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    QStyleOptionViewItem box = cell;
    box.rect = checkBoxRect(cell);
    // Every check state is cleared first so that only one of on and off is set.
    box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
    box.state |= checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    bool checked = false;
    db::Field *f = checkBoxField(index, &checked);
    if (!f)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    bool toggle = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // The release ticks; the press and a double click only keep the view from editing.
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Returning true takes the event, so the view does not start an editor; a press outside
        // the box goes on as usual.
        return mouse->button() == Qt::LeftButton
            && checkBoxRect(option).contains(mouse->position().toPoint());
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        toggle = mouse->button() == Qt::LeftButton
            && checkBoxRect(option).contains(mouse->position().toPoint());
        break;
    }
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Space or Select with no modifier other than the keypad one.
        toggle = (key->key() == Qt::Key_Space || key->key() == Qt::Key_Select)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        break;
    }
    default:
        break;
    }
    if (!toggle)
        return false;
    // The toggle is still taken, so the view does nothing with it.
    if (!m_grid->editing() || f->readOnly() || !(index.flags() & Qt::ItemIsEditable))
        return true; // a box of a cell that cannot be edited stays as it is
    // The negation of the shown state, so a null value becomes true.
    model->setData(index, !checked);
    return true;
}

GridDelegate::GridDelegate(GridView *grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{
}

QWidget *GridDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    db::Field *f = dataField(index);
    // A check box is ticked in place; it has no editor of its own.
    if (isCheckBoxField(f))
        return nullptr;
    QString yes, no;
    QWidget *editor = nullptr;
    // Checked in this order: a field that is both a lookup and boolean gets the lookup list.
    if (const auto lookup = lookupOf(f)) {
        auto *combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("lookupEditor"));
        // The item's data is the key that is compared in setEditorData and written in
        // setModelData.
        for (const LookupChoice &c : lookupChoices(*lookup))
            combo->addItem(c.text, c.key);
        editor = combo;
    } else if (booleanWords(f, yes, no)) {
        auto *combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("booleanEditor"));
        combo->addItem(yes, true);
        combo->addItem(no, false);
        editor = combo;
    } else if (const QString mask = fieldInputMask(f); !mask.isEmpty()) {
        auto *line = new QLineEdit(parent);
        line->setObjectName(QStringLiteral("maskedEditor"));
        line->setFrame(false);
        line->setInputMask(mask);
        editor = line;
    }
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        combo->setFrame(false);
        // A choice is the edit: it is written at once, as the list closes.
        connect(combo, &QComboBox::activated, this, [this, combo] {
            emit const_cast<GridDelegate *>(this)->commitData(combo);
            emit const_cast<GridDelegate *>(this)->closeEditor(combo);
        });
    }
    if (!editor)
        editor = QStyledItemDelegate::createEditor(parent, option, index);
    m_editor = editor;
    return editor;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    int row = -1;
    db::Field *f = dataField(index, &row);
    if (!f || !isOwnEditor(editor)) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    db::DataSet *ds = f->dataSet();
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        QVariant key;
        if (const auto lookup = lookupOf(f)) {
            QVariantList parts;
            // Every key field must hold a value: a null part empties the whole key, and no item is
            // chosen.
            for (const QString &keyName : lookup->keyFields) {
                db::Field *k = ds->findField(keyName);
                const QVariant v = k ? k->typed(ds->rowValue(row, k->index())) : QVariant();
                if (v.isNull()) {
                    parts.clear();
                    break;
                }
                parts << v;
            }
            // One key field gives its value; two or more give a list of values, in keyFields
            // order.
            key = parts.isEmpty()   ? QVariant()
                : parts.size() == 1 ? parts.first()
                                    : QVariant(parts);
        } else {
            key = f->typed(ds->rowValue(row, f->index()));
        }
        int at = -1;
        // The string form and the list form must both agree, so a single key matches by its value
        // and a composite key by its parts.
        for (int i = 0; i < combo->count() && at < 0 && !key.isNull(); ++i)
            if (combo->itemData(i).toString() == key.toString()
                && combo->itemData(i).toList() == key.toList())
                at = i;
        // No match gives -1, an empty choice.
        combo->setCurrentIndex(at);
        // Recorded so that setModelData skips writing when the choice stays the same.
        combo->setProperty("shownIndex", at);
        return;
    }
    auto *line = static_cast<QLineEdit *>(editor);
    const QString text = f->textOf(ds->rowValue(row, f->index()));
    line->setText(text);
    // A value without the literals is put into the mask's places as typed.
    const bool typedOnly = !maskKeepsLiterals(f->property("EditMask").toString());
    // When the mask changed the text, the mask is dropped and the stored text is shown as it is.
    if (!typedOnly && line->text() != text && !text.isEmpty()) {
        // A value the mask cannot hold whole is edited as it is.
        line->setInputMask(QString());
        line->setText(text);
    }
    // Recorded after the mask has been applied, since that is the text the user sees.
    line->setProperty("shownText", line->text());
}

void GridDelegate::setModelData(
    QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    int row = -1;
    db::Field *f = dataField(index, &row);
    if (!f || !isOwnEditor(editor)) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const int at = combo->currentIndex();
        if (at < 0 || at == combo->property("shownIndex").toInt())
            return; // nothing chosen: the record stays as it was
        const QVariant value = combo->itemData(at);
        if (editor->objectName() == QLatin1String("booleanEditor")) {
            // A boolean choice goes through the model; a lookup choice sets the key fields of the
            // edited row.
            m_refused = !model->setData(index, value);
            return;
        }
        // runGuarded returning false marks the edit refused.
        m_refused = !m_grid->runGuarded([&] {
            m_grid->model()->setCurrentRow(row);
            setLookupKey(f, value);
        });
        return;
    }
    auto *line = static_cast<QLineEdit *>(editor);
    QString text = line->text();
    if (text == line->property("shownText").toString())
        return; // a value the mask cannot show whole is not cut by looking at it
    const QString mask = f->property("EditMask").toString();
    // Only masks that do not keep their literals have them removed from the typed text; the
    // editor's last mask character is passed to unmaskedText.
    if (!line->inputMask().isEmpty() && !maskKeepsLiterals(mask))
        text = unmaskedText(mask, line->displayText(), line->inputMask().back());
    // A text with no letter or digit, such as "__.__.____", is written as null.
    const bool blank
        = std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
    m_refused = !model->setData(index, blank ? QVariant() : QVariant(text));
}

bool GridDelegate::commitEditor(QWidget *editor)
{
    // Cleared before the emission, since a failed write inside it sets the flag.
    m_refused = false;
    emit commitData(editor);
    return !m_refused;
}

bool GridDelegate::eventFilter(QObject *editor, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        bool handled = false;
        // The grid's listeners see each key first and can take it.
        emit m_grid->editKeyPressed(key, &handled);
        if (handled)
            return true;
        auto *combo = qobject_cast<QComboBox *>(editor);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (combo && mods == Qt::NoModifier
            && (combo->objectName() == QLatin1String("lookupEditor")
                || combo->objectName() == QLatin1String("booleanEditor"))) {
            // Up and Down open the closed list instead of moving the choice.
            if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
                && !combo->view()->isVisible()) {
                combo->showPopup();
                return true;
            }
            if (key->key() == Qt::Key_Delete
                && combo->objectName() == QLatin1String("lookupEditor")) {
                // Delete empties the lookup: its key fields are cleared.
                emit closeEditor(combo, QAbstractItemDelegate::RevertModelCache);
                m_grid->clearLookupCell();
                return true;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}

} // namespace grid
