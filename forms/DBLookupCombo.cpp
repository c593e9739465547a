/*
 * Binds a combo box to one field of a dataset and takes its choices from the rows of a second,
 * list dataset. relink ties the bound source's change, scroll and record signals to
 * showFieldValue, and the list source's change signal to refreshList. refreshList rebuilds a
 * one-column item model, with each row's shown text and its key under Qt::UserRole, then calls
 * showFieldValue to select the item whose key text equals the bound field's string. A user's
 * choice goes through choose into setKeyValue, which starts an edit and writes the key. The shared
 * m_showing flag keeps the two refresh paths from re-entering each other.
 */
#include "forms/DBLookupCombo.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

TDBLookupComboBox::TDBLookupComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // The form's key handling treats it as a data-aware control.
    setProperty("DataAware", true);
    // The drop-down is a table with whole-row selection and no row numbers, its one column
    // stretched to the width.
    auto *view = new QTableView(this);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->setVisible(false);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setShowGrid(false);
    // refreshList casts model() back to QStandardItemModel, so this model must stay the combo's
    // model.
    auto *items = new QStandardItemModel(0, 1, this);
    setModel(items);
    setView(view);
    // activated fires only on a user's choice, not on the setCurrentIndex calls of showFieldValue,
    // so showing the record never writes it back.
    connect(this, &QComboBox::activated, this, &TDBLookupComboBox::choose);
}

TDBLookupComboBox::~TDBLookupComboBox() = default;

void TDBLookupComboBox::setDataSource(db::DataSource *source)
{
    m_source = source;
    relink();
}

void TDBLookupComboBox::setDataField(const QString &name)
{
    m_dataField = name;
    showFieldValue();
}

void TDBLookupComboBox::setListSource(db::DataSource *source)
{
    m_listSource = source;
    relink();
}

void TDBLookupComboBox::setKeyField(const QString &name)
{
    m_keyField = name;
    refreshList();
}

void TDBLookupComboBox::setListField(const QString &name)
{
    m_listField = name;
    refreshList();
}

void TDBLookupComboBox::setListHeader(bool on)
{
    m_listHeader = on;
    if (auto *table = qobject_cast<QTableView *>(view()))
        table->horizontalHeader()->setVisible(on);
}

void TDBLookupComboBox::relink()
{
    // The old connections go first, so swapping a source leaves neither duplicate calls nor
    // signals from the previous source.
    for (const auto &link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    if (m_source) {
        m_links << connect(
            m_source, &db::DataSource::dataChanged, this, &TDBLookupComboBox::showFieldValue);
        m_links << connect(
            m_source, &db::DataSource::scrolled, this, &TDBLookupComboBox::showFieldValue);
        // A change of one field refreshes only when it is the bound one; a null field stands for
        // the whole record.
        m_links << connect(m_source, &db::DataSource::recordChanged, this, [this](db::Field *f) {
            if (!f || f == boundField())
                showFieldValue();
        });
    }
    if (m_listSource)
        m_links << connect(
            m_listSource, &db::DataSource::dataChanged, this, &TDBLookupComboBox::refreshList);
    // The list is rebuilt after every relink; refreshList ends by showing the field's value.
    refreshList();
}

db::Field *TDBLookupComboBox::boundField() const
{
    db::DataSet *ds = m_source ? m_source->dataSet() : nullptr;
    // An empty field name or a closed dataset gives null, which keyValue turns into an invalid
    // QVariant and setKeyValue into doing nothing.
    if (!ds || !ds->active() || m_dataField.isEmpty())
        return nullptr;
    return ds->findField(m_dataField);
}

QVariant TDBLookupComboBox::keyValue() const
{
    db::Field *f = boundField();
    return f ? f->value() : QVariant();
}

void TDBLookupComboBox::setKeyValue(const QVariant &key)
{
    db::Field *f = boundField();
    if (!f)
        return;
    db::DataSet *ds = f->dataSet();
    // Only a browsing dataset is put into edit; one already inserting or editing stays in that
    // state.
    if (ds->state() == db::dsBrowse)
        ds->edit();
    // A null key or an empty string clears the field; another string goes through setAsString so
    // the field converts it, and any other type is set as it is, e.g. QVariant(5) via setValue.
    if (key.isNull() || (key.typeId() == QMetaType::QString && key.toString().isEmpty()))
        f->clear();
    else if (key.typeId() == QMetaType::QString)
        f->setAsString(key.toString());
    else
        f->setValue(key);
    // The item is chosen again from the field as stored, not from the key passed in.
    showFieldValue();
}

void TDBLookupComboBox::refreshList()
{
    if (m_showing)
        return;
    m_showing = true;
    auto *items = qobject_cast<QStandardItemModel *>(model());
    items->removeRows(0, items->rowCount());
    db::DataSet *list = m_listSource ? m_listSource->dataSet() : nullptr;
    db::Field *key = list && list->active() ? list->findField(m_keyField) : nullptr;
    db::Field *shown = list && list->active() ? list->findField(m_listField) : nullptr;
    // Without a list field the key field's text is what is shown.
    if (!shown)
        shown = key;
    items->setHorizontalHeaderLabels({ shown ? shown->displayLabel() : QString() });
    // Without a key field the list stays empty; the header label is still set.
    if (key) {
        const int n = list->recordCount();
        for (int row = 0; row < n; ++row) {
            const QVariant k = list->rowValue(row, key->index());
            // The key goes under Qt::UserRole, where choose and showFieldValue read it.
            auto *item = new QStandardItem(shown->textOf(list->rowValue(row, shown->index())));
            item->setData(k, Qt::UserRole);
            item->setEditable(false);
            items->appendRow(item);
        }
    }
    // The flag is cleared first, or the guard in showFieldValue would skip the selection.
    m_showing = false;
    showFieldValue();
}

void TDBLookupComboBox::showFieldValue()
{
    if (m_showing)
        return;
    m_showing = true;
    db::Field *f = boundField();
    int at = -1;
    // Keys are compared as strings: a field holding 5 matches an item whose key reads "5". A null
    // field or no match gives -1, an empty selection.
    if (f && !f->isNull()) {
        const QString text = f->asString();
        for (int i = 0; i < count(); ++i) {
            if (itemData(i, Qt::UserRole).toString() == text) {
                at = i;
                break;
            }
        }
    }
    setCurrentIndex(at);
    m_showing = false;
}

void TDBLookupComboBox::choose(int index)
{
    // -1 means no row was chosen.
    if (index < 0)
        return;
    setKeyValue(itemData(index, Qt::UserRole));
}

void TDBLookupComboBox::showPopup()
{
    // Emitted before the rebuild, so an owner that narrows the list dataset here sees its rows in
    // this popup.
    emit popupAboutToShow();
    refreshList();
    QComboBox::showPopup();
}

void TDBLookupComboBox::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    emit entered();
}
