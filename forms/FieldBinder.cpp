#include "forms/FieldBinder.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

TFieldBinder::TFieldBinder(db::DataSource *source, QObject *parent)
    : QObject(parent)
    , m_source(source)
{
    for (auto signal :
        { &db::DataSource::dataChanged, &db::DataSource::scrolled, &db::DataSource::stateChanged })
        connect(source, signal, this, &TFieldBinder::refresh);
    connect(source, &db::DataSource::recordChanged, this, &TFieldBinder::refresh);
}

db::DataSet *TFieldBinder::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void TFieldBinder::bindNegated(QWidget *checkBox, const QString &field)
{
    bind(checkBox, field);
    m_bindings.last().negated = true;
}

void TFieldBinder::bind(QWidget *editor, const QString &field)
{
    if (editor->objectName().isEmpty())
        editor->setObjectName(field);
    editor->setProperty("DataField", field);
    m_bindings.append({ editor, field });
    const qsizetype index = m_bindings.size() - 1;
    auto changed = [this, index] {
        if (!m_showing)
            ui::guarded([this, index] { write(m_bindings.at(index)); });
    };
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        connect(line, &QLineEdit::textEdited, this, changed);
    else if (auto *text = qobject_cast<QPlainTextEdit *>(editor))
        connect(text, &QPlainTextEdit::textChanged, this, changed);
    else if (auto *check = qobject_cast<QCheckBox *>(editor))
        connect(check, &QCheckBox::toggled, this, changed);
    else if (auto *spin = qobject_cast<QSpinBox *>(editor))
        connect(spin, &QSpinBox::valueChanged, this, changed);
}

void TFieldBinder::setReadOnly(const QString &field, bool readOnly)
{
    for (const Binding &b : std::as_const(m_bindings)) {
        if (b.field != field || !b.editor)
            continue;
        if (auto *line = qobject_cast<QLineEdit *>(b.editor.data()))
            line->setReadOnly(readOnly);
        else if (auto *text = qobject_cast<QPlainTextEdit *>(b.editor.data()))
            text->setReadOnly(readOnly);
        else
            b.editor->setEnabled(!readOnly);
    }
}

void TFieldBinder::write(const Binding &binding)
{
    db::DataSet *set = dataSet();
    if (!set || !set->active() || !binding.editor)
        return;
    db::Field *field = set->findField(binding.field);
    if (!field)
        return;
    // What the editor holds is taken first: starting the edit shows the record again in every
    // editor, and would put the old value back in this one.
    QWidget *editor = binding.editor;
    QString text;
    int number = 0;
    bool isText = true;
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        text = line->text();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(editor)) {
        text = plain->toPlainText();
    } else if (auto *check = qobject_cast<QCheckBox *>(editor)) {
        number = check->isChecked() != binding.negated ? 1 : 0;
        isText = false;
    } else if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
        number = spin->value();
        isText = false;
    } else {
        return;
    }
    if (set->state() == db::dsBrowse) {
        if (set->isEmpty())
            set->append();
        else
            set->edit();
    }
    if (isText)
        field->setAsString(text);
    else
        field->setAsInteger(number);
}

void TFieldBinder::refresh()
{
    db::DataSet *set = dataSet();
    m_showing = true;
    for (const Binding &b : std::as_const(m_bindings)) {
        if (!b.editor)
            continue;
        db::Field *field
            = set && set->active() && !set->isEmpty() ? set->findField(b.field) : nullptr;
        const QString text = field ? field->asString() : QString();
        if (auto *line = qobject_cast<QLineEdit *>(b.editor.data())) {
            if (line->text() != text)
                line->setText(text);
        } else if (auto *edit = qobject_cast<QPlainTextEdit *>(b.editor.data())) {
            if (edit->toPlainText() != text)
                edit->setPlainText(text);
        } else if (auto *check = qobject_cast<QCheckBox *>(b.editor.data())) {
            check->setChecked(b.negated ? !(field && !field->isNull() && field->asInteger() == 1)
                                        : field && !field->isNull() && field->asInteger() != 0);
        } else if (auto *spin = qobject_cast<QSpinBox *>(b.editor.data())) {
            spin->setValue(field && !field->isNull() ? int(field->asInteger()) : 0);
        }
    }
    m_showing = false;
}
