#pragma once
// Plain editors of a record page tied to fields of a dataset: each shows its field's text of the
// current record, and typing in it starts an edit of the record and sets the field.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
namespace db {
class DataSet;
class DataSource;
} // namespace db

class TFieldBinder : public QObject
{
    Q_OBJECT
public:
    TFieldBinder(db::DataSource *source, QObject *parent);

    // A QLineEdit, QPlainTextEdit, QCheckBox or QSpinBox for `field`. Its objectName becomes the
    // field's name unless it has one already.
    void bind(QWidget *editor, const QString &field);
    // A check box that says the opposite of its field ("... Yapılamasın" over a field that is 1
    // when it may): checked unless the field is 1; checking it stores 0, clearing it 1.
    void bindNegated(QWidget *checkBox, const QString &field);
    void setReadOnly(const QString &field, bool readOnly);
    // Shows the current record in every editor.
    void refresh();

private:
    struct Binding
    {
        QPointer<QWidget> editor;
        QString field;
        bool negated = false;
    };
    db::DataSet *dataSet() const;
    void write(const Binding &binding);
    db::DataSource *m_source;
    QList<Binding> m_bindings;
    bool m_showing = false;
};
