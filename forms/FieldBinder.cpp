/*
 * Ties plain Qt editors to fields of a dataset's current record and turns what users type into
 * field values. bind records a Binding and connects the editor's change signals to write; refresh,
 * connected to every change of the data source, copies the field texts back into the editors.
 * Three flags keep the two directions apart: m_showing stops refresh's own value changes from
 * being written, m_writing keeps the editor being written from being overwritten by the refresh
 * its edit causes, and m_refusing stops the focus change of a refusal message from judging the
 * text again. The free functions parse typed numbers, find captions and mark refused texts so
 * RefusedText can name them.
 */
#include "forms/FieldBinder.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "core/SDM.h"

#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QScopedValueRollback>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

std::optional<double> ParseTypedNumber(const QString &typed)
{
    // Surrounding spaces are ignored; an empty text is no number.
    QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const qsizetype lastComma = text.lastIndexOf(QLatin1Char(','));
    const qsizetype lastPoint = text.lastIndexOf(QLatin1Char('.'));
    QChar decimal;
    QChar grouping;
    // With both separators the later one is the decimal: in "1.234,5" the last comma (5) follows
    // the last point (1), so ',' is decimal and '.' groups. A second decimal, as in "1,2.3,4",
    // gives none.
    if (lastComma >= 0 && lastPoint >= 0) {
        decimal = lastComma > lastPoint ? QLatin1Char(',') : QLatin1Char('.');
        grouping = lastComma > lastPoint ? QLatin1Char('.') : QLatin1Char(',');
        if (text.count(decimal) > 1)
            return std::nullopt;
    } else if (lastComma >= 0 || lastPoint >= 0) {
        // With one kind only, a single occurrence is the decimal ("3,5" is 3.5, "1.234" is 1.234)
        // and a repeated one groups ("1.234.567").
        const QChar separator = lastComma >= 0 ? QLatin1Char(',') : QLatin1Char('.');
        if (text.count(separator) == 1)
            decimal = separator;
        else
            grouping = separator;
    }
    if (!grouping.isNull()) {
        // Thousands come in groups of three digits after the first group.
        const QString whole = decimal.isNull() ? text : text.left(text.lastIndexOf(decimal));
        const QStringList groups = whole.split(grouping);
        for (qsizetype i = 1; i < groups.size(); ++i)
            if (groups.at(i).size() != 3)
                return std::nullopt;
        text.remove(grouping);
    }
    if (!decimal.isNull()) {
        // "3," is 3 while the fraction is still being typed.
        if (text.endsWith(decimal))
            text.chop(1);
        // The C locale reads only '.' as the decimal, whatever the system locale.
        text.replace(decimal, QLatin1Char('.'));
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    // Letters, a lone "-" and results that are not finite give none.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString EditorCaption(const QWidget *editor)
{
    if (!editor || !editor->parentWidget())
        return {};
    // The form-layout label wins; otherwise any label under the same parent whose buddy is the
    // editor. Mnemonic '&' and colons go, so "&Sayfa:" reads "Sayfa".
    QWidget *parent = editor->parentWidget();
    if (auto *form = qobject_cast<QFormLayout *>(parent->layout()))
        if (auto *label = qobject_cast<QLabel *>(form->labelForField(const_cast<QWidget *>(editor))))
            return label->text().remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed();
    for (const QLabel *label : parent->findChildren<QLabel *>())
        if (label->buddy() == editor)
            return label->text().remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed();
    return {};
}

void MarkRefusedText(QWidget *editor, bool refused)
{
    // An invalid QVariant removes the dynamic property rather than storing false.
    if (editor)
        editor->setProperty("RefusedText", refused ? QVariant(true) : QVariant());
}

QString RefusedText(const QWidget *root)
{
    if (!root)
        return {};
    // Only line edits are searched, and the first marked one found is named.
    for (const QLineEdit *line : root->findChildren<QLineEdit *>()) {
        if (!line->property("RefusedText").toBool())
            continue;
        QString caption = EditorCaption(line);
        // bind sets DataField on every bound editor, so this gives at least the field's name.
        if (caption.isEmpty())
            caption = line->property("DataField").toString();
        return QStringLiteral("\"%1\" %2 alanı için geçerli bir değer değil")
            .arg(line->text().trimmed(), caption);
    }
    return {};
}

bool WriteTypedText(db::Field &field, const QString &text, const QString &caption)
{
    // A caption passed in wins over the field's display label.
    const QString label = caption.isEmpty() ? field.displayLabel() : caption;
    if (!db::isNumberType(field.dataType())) {
        // A date or a time the field cannot read is the user's mistake, told in words; the
        // dataset's own error would name the column and the database file.
        if (!text.trimmed().isEmpty() && field.fromText(text).isNull()) {
            // With no FSDM the refusal is silent but still returns false.
            if (FSDM)
                FSDM->ShowWarningMsg(QStringLiteral("\"%1\" %2 alanı için geçerli bir değer değil.")
                                         .arg(text.trimmed(), label));
            return false;
        }
        field.setAsString(text);
        return true;
    }
    // An empty text clears a number field instead of storing zero.
    if (text.trimmed().isEmpty()) {
        field.clear();
        return true;
    }
    const std::optional<double> number = ParseTypedNumber(text);
    const bool whole = db::isIntegerType(field.dataType());
    // A whole-number field takes only a whole value: "3,0" is stored as 3, "3,5" is refused with
    // the "tam sayı" message.
    if (number && (!whole || *number == std::floor(*number))) {
        if (whole)
            field.setValue(qlonglong(*number));
        else
            field.setValue(*number);
        return true;
    }
    if (FSDM)
        FSDM->ShowWarningMsg(QStringLiteral("\"%1\" %2 alanı için geçerli bir %3 değil.")
                                 .arg(text.trimmed(), label,
                                     whole ? QStringLiteral("tam sayı") : QStringLiteral("sayı")));
    return false;
}

namespace {

// The string and memo types, which take the text exactly as typed.
bool isTextField(const db::Field &field)
{
    switch (field.dataType()) {
    case db::ftString:
    case db::ftFixedChar:
    case db::ftWideString:
    case db::ftFixedWideChar:
    case db::ftMemo:
    case db::ftWideMemo:
    case db::ftFmtMemo:
        return true;
    default:
        return false;
    }
}

// True for an empty text, which clears the field, and for a parsed number that an integer field
// can take; "-" and "3,5" on an integer field wait for the edit's end.
bool completeWhileTyping(const db::Field &field, const QString &text)
{
    if (text.trimmed().isEmpty())
        return true;
    const std::optional<double> number = ParseTypedNumber(text);
    return number && (!db::isIntegerType(field.dataType()) || *number == std::floor(*number));
}

} // namespace

TFieldBinder::TFieldBinder(db::DataSource *source, QObject *parent)
    : QObject(parent)
    , m_source(source)
{
    // The three signals share one signature, so one loop connects them; recordChanged carries a
    // field, which refresh ignores.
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
    // bind has just appended, so the last binding is this one.
    m_bindings.last().negated = true;
}

void TFieldBinder::bind(QWidget *editor, const QString &field)
{
    if (editor->objectName().isEmpty())
        editor->setObjectName(field);
    editor->setProperty("DataField", field);
    m_bindings.append({ editor, field });
    // The lambdas keep the index and look the binding up when called, because later appends may
    // move the list's elements; bindings are therefore never removed or reordered.
    const qsizetype index = m_bindings.size() - 1;
    auto changed = [this, index] {
        // Signals raised while refresh sets values are not written back; each write runs inside
        // ui::guarded.
        if (!m_showing)
            ui::guarded([this, index] { write(m_bindings.at(index), false); });
    };
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        // textEdited fires only for typing, never for refresh's setText.
        connect(line, &QLineEdit::textEdited, this, changed);
        // A value that is not yet one ("3,", "-") waits for the end of the edit to be judged.
        connect(line, &QLineEdit::editingFinished, this, [this, index, line] {
            // editingFinished also fires without any change, so only a modified text is judged;
            // m_refusing stops the second one caused by a refusal message.
            if (!m_showing && !m_refusing && line->isModified())
                ui::guarded([this, index] { write(m_bindings.at(index), true); });
        });
    } else if (auto *text = qobject_cast<QPlainTextEdit *>(editor))
        connect(text, &QPlainTextEdit::textChanged, this, changed);
    else if (auto *check = qobject_cast<QCheckBox *>(editor))
        connect(check, &QCheckBox::toggled, this, changed);
    else if (auto *spin = qobject_cast<QSpinBox *>(editor))
        connect(spin, &QSpinBox::valueChanged, this, changed);
    else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // A choice from the list, or a text typed into an editable box.
        connect(combo, &QComboBox::activated, this, changed);
        // An editable combo's line edit reports typed text as well as list choices.
        if (QLineEdit *typed = combo->lineEdit())
            connect(typed, &QLineEdit::textEdited, this, changed);
    }
}

void TFieldBinder::setReadOnly(const QString &field, bool readOnly)
{
    for (const Binding &b : std::as_const(m_bindings)) {
        // Every editor bound to the field is changed; destroyed editors are skipped.
        if (b.field != field || !b.editor)
            continue;
        // Text editors become read-only and stay selectable; the other kinds are disabled.
        if (auto *line = qobject_cast<QLineEdit *>(b.editor.data()))
            line->setReadOnly(readOnly);
        else if (auto *text = qobject_cast<QPlainTextEdit *>(b.editor.data()))
            text->setReadOnly(readOnly);
        else
            b.editor->setEnabled(!readOnly);
    }
}

void StartEditing(db::DataSet &set)
{
    // Inserting or editing datasets are left alone.
    if (set.state() != db::dsBrowse)
        return;
    // An empty dataset gets a new record, since there is none to edit.
    if (set.isEmpty())
        set.append();
    else
        set.edit();
}

void TFieldBinder::write(const Binding &binding, bool finished)
{
    db::DataSet *set = dataSet();
    // A missing or closed dataset, a destroyed editor or an unknown field writes nothing.
    if (!set || !set->active() || !binding.editor)
        return;
    db::Field *field = set->findField(binding.field);
    if (!field)
        return;
    QWidget *editor = binding.editor;
    // Starting the edit shows the record again: the editor keeps what is being typed.
    const QScopedValueRollback<QWidget *> writing(m_writing, editor);
    StartEditing(*set);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        if (!finished) {
            // Texts go in as typed. Other values go in only once complete ("3," is not yet a
            // number, "3,5" not a whole one); the rest is judged when the edit ends.
            if (isTextField(*field)) {
                // Text fields take each keystroke and drop any earlier refusal mark.
                field->setAsString(line->text());
                MarkRefusedText(line, false);
            } else if (db::isNumberType(field->dataType()) && completeWhileTyping(*field, line->text())) {
                if (WriteTypedText(*field, line->text()))
                    MarkRefusedText(line, false);
            }
            // Fields of other types, dates among them, are written only when the edit ends.
            return;
        }
        bool written = false;
        {
            // The message of a refusal takes the focus, which ends the edit once more.
            const QScopedValueRollback<bool> refusing(m_refusing, true);
            written = WriteTypedText(*field, line->text(), EditorCaption(line));
        }
        MarkRefusedText(line, !written);
        if (written) {
            // Cleared so a later editingFinished without new typing does not write the same text
            // again.
            line->setModified(false);
        } else {
            // The refused text stays, focused and selected, for the user to correct.
            line->setFocus(Qt::OtherFocusReason);
            line->selectAll();
        }
    } else if (auto *text = qobject_cast<QPlainTextEdit *>(editor))
        field->setAsString(text->toPlainText());
    else if (auto *check = qobject_cast<QCheckBox *>(editor))
        field->setAsInteger(check->isChecked() != binding.negated ? 1 : 0);
    else if (auto *spin = qobject_cast<QSpinBox *>(editor))
        field->setAsInteger(spin->value());
    else if (auto *combo = qobject_cast<QComboBox *>(editor))
        field->setAsString(combo->currentText());
}

void TFieldBinder::refresh()
{
    db::DataSet *set = dataSet();
    // Set across the loop because setChecked, setValue and setPlainText emit the signals bind
    // connected.
    m_showing = true;
    for (const Binding &b : std::as_const(m_bindings)) {
        // The editor being written keeps what the user gave it.
        if (!b.editor || b.editor == m_writing)
            continue;
        // A closed or empty dataset or an unknown field shows an empty text, an unchecked box and
        // 0.
        db::Field *field
            = set && set->active() && !set->isEmpty() ? set->findField(b.field) : nullptr;
        const QString text = field ? field->asString() : QString();
        if (auto *line = qobject_cast<QLineEdit *>(b.editor.data())) {
            // The record's own value replaces a refused text: that is what would be stored.
            MarkRefusedText(line, false);
            // The text is set only when it differs, so an unchanged editor keeps its cursor and
            // selection.
            if (line->text() != text)
                line->setText(text);
        } else if (auto *edit = qobject_cast<QPlainTextEdit *>(b.editor.data())) {
            if (edit->toPlainText() != text)
                edit->setPlainText(text);
        } else if (auto *check = qobject_cast<QCheckBox *>(b.editor.data())) {
            // Plain boxes are checked for any nonzero value; negated ones unless the field is
            // exactly 1, so a null field or a 2 shows checked.
            check->setChecked(b.negated ? !(field && !field->isNull() && field->asInteger() == 1)
                                        : field && !field->isNull() && field->asInteger() != 0);
        } else if (auto *spin = qobject_cast<QSpinBox *>(b.editor.data())) {
            spin->setValue(field && !field->isNull() ? int(field->asInteger()) : 0);
        } else if (auto *combo = qobject_cast<QComboBox *>(b.editor.data())) {
            // A value that is not one of the choices still shows in an editable box.
            combo->setCurrentIndex(combo->findText(text));
            if (combo->isEditable())
                combo->setEditText(text);
        }
    }
    m_showing = false;
}
