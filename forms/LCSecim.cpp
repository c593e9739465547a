/*
 * TFLCSecim is a modal check-list dialog. addItem fills CLB with checkable rows, the tick-all box
 * sets every row at once, and the two buttons accept or reject. ChooseFromCheckList builds one on
 * the stack, pre-ticks the items already in `ticked`, and on acceptance replaces `ticked` with the
 * checked texts in list order.
 */
#include "forms/LCSecim.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFLCSecim::TFLCSecim(QWidget *parent)
    : TFormML(parent)
{
    setObjectName(QStringLiteral("FLCSecim"));
    setWindowTitle(QStringLiteral("Liste"));
    GroupBox1 = new QGroupBox(QStringLiteral("Listeden Seçip Aktar Tuşuna Basınız"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    CLB = new QListWidget(GroupBox1);
    CLB->setObjectName(QStringLiteral("CLB"));
    auto *inner = new QVBoxLayout(GroupBox1);
    inner->addWidget(CLB);
    CBTumu = new QCheckBox(QStringLiteral("&Tümünü Seç"), this);
    CBTumu->setObjectName(QStringLiteral("CBTumu"));
    SB1 = new QPushButton(QStringLiteral("Seçili Olanları &Aktar"), this);
    SB1->setObjectName(QStringLiteral("SB1"));
    SB1->setDefault(true);
    BtnPost = new QPushButton(QStringLiteral("&Kapat"), this);
    BtnPost->setObjectName(QStringLiteral("BtnPost"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CBTumu);
    buttons->addStretch();
    buttons->addWidget(SB1);
    buttons->addWidget(BtnPost);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttons);
    resize(360, 420);
    connect(SB1, &QPushButton::clicked, this, &TFLCSecim::SB1Click);
    connect(BtnPost, &QPushButton::clicked, this, &TFLCSecim::BtnPostClick);
    connect(CBTumu, &QCheckBox::clicked, this, &TFLCSecim::CBTumuClick);
    // FormCreate runs last, after every widget and connection exists.
    FormCreate();
}

void TFLCSecim::addItem(const QString &text, bool checked, const QVariant &data)
{
    auto *item = new QListWidgetItem(text, CLB);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    // An invalid QVariant leaves Qt::UserRole unset.
    if (data.isValid())
        item->setData(Qt::UserRole, data);
}

// Texts come in row order; a text checked on two rows appears twice.
QStringList TFLCSecim::checkedTexts() const
{
    QStringList texts;
    for (int i = 0; i < CLB->count(); ++i)
        if (CLB->item(i)->checkState() == Qt::Checked)
            texts << CLB->item(i)->text();
    return texts;
}

void TFLCSecim::SB1Click()
{
    accept();
}

void TFLCSecim::BtnPostClick()
{
    reject();
}

// The box's new state is applied to every row; ticking rows by hand does not update the box.
void TFLCSecim::CBTumuClick()
{
    const Qt::CheckState state = CBTumu->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < CLB->count(); ++i)
        CLB->item(i)->setCheckState(state);
}

// With items {A,B,C} and ticked {B}, B starts ticked; if the user also ticks C and accepts, ticked
// becomes {B,C}. Entries of ticked that are not among the items are dropped on acceptance. On
// rejection the result is false and ticked is unchanged, and an empty title keeps the
// constructor's title.
bool ChooseFromCheckList(
    QWidget *opener, const QString &title, const QStringList &items, QStringList &ticked)
{
    TFLCSecim dialog(opener);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    for (const QString &item : items)
        dialog.addItem(item, ticked.contains(item));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ticked = dialog.checkedTexts();
    return true;
}
