/*
 * Builds a scrolling form from the open session's option list, with a bold title per group and one
 * editor per option the device lets the user set. Each editor is named after its option and
 * remembers the value it started with. apply later reads every editor back by its widget type,
 * skips the unchanged ones and writes the rest through the session, collecting the names the
 * device refused.
 */
#include "platform/scan/OptionDialog.h"

#include "platform/scan/Scanner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace scan {

namespace {

// A check box, list, number box or text field with the option's present value.
QWidget *optionEditor(const Option &o, QWidget *parent)
{
    if (o.type == Option::Type::Bool) {
        auto *box = new QCheckBox(parent);
        box->setChecked(o.value.toBool());
        return box;
    }
    // A choice list wins over the number boxes, so an Int or Fixed option with a word list becomes
    // a combo box and comes back from apply as text.
    if (!o.choices.isEmpty()) {
        auto *box = new QComboBox(parent);
        box->addItems(o.choices);
        box->setCurrentText(o.value.toString());
        return box;
    }
    if (o.type == Option::Type::Int) {
        auto *box = new QSpinBox(parent);
        // Without a device range the box allows -1000000..1000000, because a spin box always
        // clamps to some range.
        box->setRange(
            o.hasRange ? int(o.minimum) : -1000000, o.hasRange ? int(o.maximum) : 1000000);
        box->setValue(o.value.toInt());
        return box;
    }
    if (o.type == Option::Type::Fixed) {
        auto *box = new QDoubleSpinBox(parent);
        // Two decimals, so a device step finer than 0.01 is rounded in the box.
        box->setDecimals(2);
        box->setRange(o.hasRange ? o.minimum : -1e6, o.hasRange ? o.maximum : 1e6);
        box->setValue(o.value.toDouble());
        return box;
    }
    return new QLineEdit(o.value.toString(), parent);
}

} // namespace

OptionDialog::OptionDialog(Session &session, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("ScanOptionDialog"));
    setWindowTitle(QStringLiteral("Ayar"));
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget(scroll);
    // The rows go into inner, which lives inside the scroll area, so a long option list scrolls
    // while the buttons stay visible.
    addOptionRows(new QFormLayout(inner), inner);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Tamam"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("İptal"));
    outer->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(420, 480);
}

void OptionDialog::addOptionRows(QFormLayout *form, QWidget *inner)
{
    for (const Option &o : m_session.options()) {
        if (o.type == Option::Type::Group) {
            auto *title
                = new QLabel(QStringLiteral("<b>%1</b>").arg(o.title.toHtmlEscaped()), inner);
            form->addRow(title);
            continue;
        }
        // Also skips options the device marks inactive or read-only, buttons, and nameless options
        // that setOption could not find again by name.
        if (!o.settable || !o.active || o.type == Option::Type::Button || o.name.isEmpty())
            continue;
        QWidget *editor = optionEditor(o, inner);
        editor->setObjectName(o.name);
        editor->setToolTip(o.description);
        // Kept on the widget so apply can tell a changed value from the one the device reported.
        editor->setProperty("initial", o.value);
        m_editors.insert(o.name, editor);
        // Falls back to the option's name when the device gives no title.
        form->addRow(o.title.isEmpty() ? o.name : o.title, editor);
    }
}

QStringList OptionDialog::apply()
{
    QStringList refused;
    // Walks the editors in QHash order, not in the device's option order.
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it) {
        QVariant value;
        if (auto *b = qobject_cast<QCheckBox *>(it.value()))
            value = b->isChecked();
        else if (auto *c = qobject_cast<QComboBox *>(it.value()))
            value = c->currentText();
        else if (auto *s = qobject_cast<QSpinBox *>(it.value()))
            value = s->value();
        else if (auto *d = qobject_cast<QDoubleSpinBox *>(it.value()))
            value = d->value();
        else if (auto *l = qobject_cast<QLineEdit *>(it.value()))
            value = l->text();
        // Compares as text, so a combo reading "300" equals an initial int 300 and is skipped.
        if (value.toString() == it.value()->property("initial").toString())
            continue;
        if (!m_session.setOption(it.key(), value))
            refused << it.key();
    }
    return refused;
}

} // namespace scan
