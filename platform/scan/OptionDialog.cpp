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
    auto *form = new QFormLayout(inner);
    for (const Option &o : session.options()) {
        if (o.type == Option::Type::Group) {
            auto *title
                = new QLabel(QStringLiteral("<b>%1</b>").arg(o.title.toHtmlEscaped()), inner);
            form->addRow(title);
            continue;
        }
        if (!o.settable || !o.active || o.type == Option::Type::Button || o.name.isEmpty())
            continue;
        QWidget *editor = nullptr;
        if (o.type == Option::Type::Bool) {
            auto *box = new QCheckBox(inner);
            box->setChecked(o.value.toBool());
            editor = box;
        } else if (!o.choices.isEmpty()) {
            auto *box = new QComboBox(inner);
            box->addItems(o.choices);
            box->setCurrentText(o.value.toString());
            editor = box;
        } else if (o.type == Option::Type::Int) {
            auto *box = new QSpinBox(inner);
            box->setRange(
                o.hasRange ? int(o.minimum) : -1000000, o.hasRange ? int(o.maximum) : 1000000);
            box->setValue(o.value.toInt());
            editor = box;
        } else if (o.type == Option::Type::Fixed) {
            auto *box = new QDoubleSpinBox(inner);
            box->setDecimals(2);
            box->setRange(o.hasRange ? o.minimum : -1e6, o.hasRange ? o.maximum : 1e6);
            box->setValue(o.value.toDouble());
            editor = box;
        } else {
            editor = new QLineEdit(o.value.toString(), inner);
        }
        editor->setObjectName(o.name);
        editor->setToolTip(o.description);
        editor->setProperty("initial", o.value);
        m_editors.insert(o.name, editor);
        form->addRow(o.title.isEmpty() ? o.name : o.title, editor);
    }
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

QStringList OptionDialog::apply()
{
    QStringList refused;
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
        if (value.toString() == it.value()->property("initial").toString())
            continue;
        if (!m_session.setOption(it.key(), value))
            refused << it.key();
    }
    return refused;
}

} // namespace scan
