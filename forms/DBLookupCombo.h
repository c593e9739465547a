#pragma once
// TDBLookupComboBox: a combo box bound to a field of a dataset whose choices are the rows of a
// list dataset (a key field stored, a list field shown), in place of the designs' data-aware
// lookup combo. Choosing a row puts the bound dataset in edit and writes the key.

#include "platform/db/DataSource.h"

#include <QComboBox>
#include <QPointer>
#include <QVariant>

namespace db {
class Field;
} // namespace db

class TDBLookupComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString KeyField READ keyField WRITE setKeyField)
    Q_PROPERTY(QString ListField READ listField WRITE setListField)
    Q_PROPERTY(bool ListHeader READ listHeader WRITE setListHeader)
public:
    explicit TDBLookupComboBox(QWidget *parent = nullptr);
    ~TDBLookupComboBox() override;

    void setDataSource(db::DataSource *source);
    db::DataSource *dataSource() const { return m_source; }
    void setDataField(const QString &name);
    QString dataField() const { return m_dataField; }
    // The rows offered: the list dataset's current rows (its filter applies).
    void setListSource(db::DataSource *source);
    db::DataSource *listSource() const { return m_listSource; }
    void setKeyField(const QString &name);
    QString keyField() const { return m_keyField; }
    void setListField(const QString &name);
    QString listField() const { return m_listField; }
    // A header line over the choices with the list field's label.
    void setListHeader(bool on);
    bool listHeader() const { return m_listHeader; }

    // The bound field, or null while the dataset is closed or lacks it.
    db::Field *boundField() const;
    QVariant keyValue() const;
    // Writes the key into the bound field (the dataset goes into edit first).
    void setKeyValue(const QVariant &key);
    // Reads the choices again from the list dataset.
    void refreshList();

    void showPopup() override;

signals:
    // Before the choices are read for the drop-down (owners narrow the list dataset here).
    void popupAboutToShow();
    // The control got the focus.
    void entered();

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    void showFieldValue();
    void choose(int index);
    void relink();

    QPointer<db::DataSource> m_source;
    QPointer<db::DataSource> m_listSource;
    QString m_dataField;
    QString m_keyField;
    QString m_listField;
    bool m_listHeader = true;
    bool m_showing = false;
    QList<QMetaObject::Connection> m_links;
};
