#pragma once
// Plain editors of a record page tied to fields of a dataset: each shows its field's text of the
// current record, and typing in it starts an edit of the record and sets the field.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QWidget;
namespace db {
class DataSet;
class DataSource;
class Field;
} // namespace db

// A number as a user types it, in either form: a comma or a point as the decimal separator. When
// both appear, the last one is the decimal separator; one that repeats groups thousands; a
// separator with nothing after it ("3,") is still being typed. None for anything else ("a",
// "1,2,3.4,5").
std::optional<double> ParseTypedNumber(const QString &text);

// Puts what the user typed into `field`: a number field takes ParseTypedNumber's value (a whole
// number field only a whole one), an empty text clears it, other fields take the text. A value
// the field cannot take is refused with one message naming the field's caption; false then,
// and the field keeps its value.
bool WriteTypedText(db::Field &field, const QString &text, const QString &caption = {});
// A text the field refused stays in its editor for correcting; the record must not be posted
// while one does, or the field's old value would be stored in its place. `MarkRefusedText` says
// whether `editor` holds such a text; `RefusedText` names the first editor under `root` that
// does ("\"abc\" Sayfa alanı için geçerli bir değer değil"), empty when none does.
void MarkRefusedText(QWidget *editor, bool refused);
QString RefusedText(const QWidget *root);
// The caption a user reads beside an editor: its form-layout label or a label whose buddy it is.
QString EditorCaption(const QWidget *editor);
// A browsing dataset put into editing as a typing user starts it: its record, or a new one when it
// has none. Any other state is left as it is.
void StartEditing(db::DataSet &set);

class TFieldBinder : public QObject
{
    Q_OBJECT
public:
    TFieldBinder(db::DataSource *source, QObject *parent);

    // A QLineEdit, QPlainTextEdit, QCheckBox, QSpinBox or QComboBox (its text is the value) for
    // `field`. Its objectName becomes the field's name unless it has one already.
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
    void write(const Binding &binding, bool finished);
    db::DataSource *m_source;
    QList<Binding> m_bindings;
    bool m_showing = false;
    // The editor whose text is being written: it keeps what the user typed ("3," stays "3,").
    QWidget *m_writing = nullptr;
    bool m_refusing = false;
};
