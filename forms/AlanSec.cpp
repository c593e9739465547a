#include "forms/AlanSec.h"

#include "core/SDM.h"
#include "platform/db/Connection.h"
#include "platform/ui/Application.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

TFAlanSec::TFAlanSec(QWidget *parent)
    : TFormML(parent)
{
    setObjectName(QStringLiteral("FAlanSec"));
    setWindowTitle(QStringLiteral("Alan Seçimi"));
    auto list = [this](const char *name) {
        auto *l = new QListWidget(this);
        l->setObjectName(QLatin1String(name));
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        return l;
    };
    SrcList = list("SrcList");
    DstList = list("DstList");
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    IncludeBtn = button("IncludeBtn", QStringLiteral(">"));
    IncAllBtn = button("IncAllBtn", QStringLiteral(">>"));
    ExcludeBtn = button("ExcludeBtn", QStringLiteral("<"));
    ExAllBtn = button("ExAllBtn", QStringLiteral("<<"));
    UpBtn = button("UpBtn", QStringLiteral("^"));
    DownBtn = button("DownBtn", QStringLiteral("v"));
    OkBtn = button("OkBtn", QStringLiteral("&Aktar"));
    OkBtn->setDefault(true);
    BtnVazgec = button("BtnVazgec", QStringLiteral("&Vazgeç"));
    cbSiralama = new QComboBox(this);
    cbSiralama->setObjectName(QStringLiteral("cbSiralama"));
    Hepsi = new QCheckBox(QStringLiteral("Tüm Alanları Seç (*)"), this);
    Hepsi->setObjectName(QStringLiteral("Hepsi"));

    auto *moves = new QVBoxLayout;
    moves->addStretch();
    for (QPushButton *b : { IncludeBtn, IncAllBtn, ExcludeBtn, ExAllBtn })
        moves->addWidget(b);
    moves->addStretch();
    auto *order = new QVBoxLayout;
    order->addStretch();
    auto *orderLabel = new QLabel(QStringLiteral("Sıralama"), this);
    orderLabel->setObjectName(QStringLiteral("Label3"));
    order->addWidget(orderLabel);
    order->addWidget(UpBtn);
    order->addWidget(DownBtn);
    order->addStretch();
    auto *lists = new QGridLayout;
    auto *srcLabel = new QLabel(QStringLiteral("Alan Seçenekleri"), this);
    srcLabel->setObjectName(QStringLiteral("SrcLabel"));
    auto *dstLabel = new QLabel(QStringLiteral("Seçilenler"), this);
    dstLabel->setObjectName(QStringLiteral("DstLabel"));
    lists->addWidget(srcLabel, 0, 0);
    lists->addWidget(dstLabel, 0, 2);
    lists->addWidget(SrcList, 1, 0);
    lists->addLayout(moves, 1, 1);
    lists->addWidget(DstList, 1, 2);
    lists->addLayout(order, 1, 3);
    auto *bottom = new QHBoxLayout;
    auto *sortLabel = new QLabel(QStringLiteral("Sıra"), this);
    sortLabel->setObjectName(QStringLiteral("Label4"));
    bottom->addWidget(sortLabel);
    bottom->addWidget(cbSiralama, 1);
    bottom->addWidget(Hepsi);
    bottom->addStretch();
    bottom->addWidget(OkBtn);
    bottom->addWidget(BtnVazgec);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(bottom);
    resize(520, 380);

    connect(IncludeBtn, &QPushButton::clicked, this, &TFAlanSec::IncludeBtnClick);
    connect(IncAllBtn, &QPushButton::clicked, this, &TFAlanSec::IncAllBtnClick);
    connect(ExcludeBtn, &QPushButton::clicked, this, &TFAlanSec::ExcludeBtnClick);
    connect(ExAllBtn, &QPushButton::clicked, this, &TFAlanSec::ExcAllBtnClick);
    connect(UpBtn, &QPushButton::clicked, this, &TFAlanSec::UpBtnClick);
    connect(DownBtn, &QPushButton::clicked, this, &TFAlanSec::DownBtnClick);
    connect(SrcList, &QListWidget::itemDoubleClicked, this, &TFAlanSec::SrcListDblClick);
    connect(DstList, &QListWidget::itemDoubleClicked, this, &TFAlanSec::DstListDblClick);
    connect(OkBtn, &QPushButton::clicked, this, [this] {
        if (ui::guarded([this] { OKBtnClick(); }))
            accept();
    });
    connect(BtnVazgec, &QPushButton::clicked, this, &QDialog::reject);
    SetButtons();
    FormCreate();
}

void TFAlanSec::FormShow()
{
    TFormML::FormShow();
    SrcList->clear();
    cbSiralama->clear();
    cbSiralama->addItem(QString());
    if (!Connection || TableName.isEmpty()) {
        SetButtons();
        return;
    }
    // Only the table's field list is read, never its rows.
    const QStringList names = Connection->fieldNames(TableName);
    SrcList->addItems(names);
    cbSiralama->addItems(names);
    SetButtons();
}

int TFAlanSec::GetFirstSelection(QListWidget *list)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            return i;
    return -1;
}

void TFAlanSec::SetItem(QListWidget *list, int index)
{
    list->setFocus();
    if (list->count() > 0) {
        if (index < 0)
            index = 0;
        if (index >= list->count())
            index = list->count() - 1;
        list->clearSelection();
        list->setCurrentRow(index);
        list->item(index)->setSelected(true);
    }
    SetButtons();
}

void TFAlanSec::SetButtons()
{
    const bool source = SrcList->count() > 0;
    const bool chosen = DstList->count() > 0;
    IncludeBtn->setEnabled(source);
    IncAllBtn->setEnabled(source);
    ExcludeBtn->setEnabled(chosen);
    ExAllBtn->setEnabled(chosen);
}

void TFAlanSec::MoveSelected(QListWidget *list, QListWidget *target)
{
    // The item moves as it is, with the object it carries.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            target->addItem(list->item(i)->clone());
    for (int i = list->count() - 1; i >= 0; --i)
        if (list->item(i)->isSelected())
            delete list->takeItem(i);
    for (int i = 0; i < target->count(); ++i)
        target->item(i)->setSelected(false);
}

void TFAlanSec::IncludeBtnClick()
{
    const int index = GetFirstSelection(SrcList);
    MoveSelected(SrcList, DstList);
    SetItem(SrcList, index);
}

void TFAlanSec::ExcludeBtnClick()
{
    const int index = GetFirstSelection(DstList);
    MoveSelected(DstList, SrcList);
    SetItem(DstList, index);
}

void TFAlanSec::moveAll(QListWidget *from, QListWidget *to)
{
    for (int i = 0; i < from->count(); ++i) {
        QListWidgetItem *copy = from->item(i)->clone();
        copy->setSelected(false);
        to->addItem(copy);
    }
    from->clear();
    SetItem(from, 0);
}

void TFAlanSec::IncAllBtnClick()
{
    moveAll(SrcList, DstList);
}

void TFAlanSec::ExcAllBtnClick()
{
    moveAll(DstList, SrcList);
}

void TFAlanSec::moveChosen(int step)
{
    const int index = GetFirstSelection(DstList);
    const int to = index + step;
    if (index < 0 || to < 0 || to >= DstList->count())
        return;
    QListWidgetItem *item = DstList->takeItem(index);
    DstList->insertItem(to, item);
    DstList->clearSelection();
    DstList->setCurrentRow(to);
    item->setSelected(true);
}

void TFAlanSec::UpBtnClick()
{
    moveChosen(-1);
}

void TFAlanSec::DownBtnClick()
{
    moveChosen(1);
}

QString TFAlanSec::SelectText(
    const QStringList &fields, bool all, const QString &table, const QString &order)
{
    // No field chosen would give "SELECT  FROM", which no engine runs: it means every field.
    const QString list = all || fields.isEmpty() ? QStringLiteral("*")
                                                 : fields.join(QLatin1Char(',')) + QLatin1Char(' ');
    QString text = QStringLiteral("SELECT ") + list + QStringLiteral(" FROM ") + table
        + QStringLiteral(" WHERE 1=1 ");
    if (!order.isEmpty())
        text += QStringLiteral(" ORDER BY ") + order;
    return text;
}

void TFAlanSec::OKBtnClick()
{
    QStringList fields;
    for (int i = 0; i < DstList->count(); ++i)
        fields << DstList->item(i)->text();
    const QString text
        = SelectText(fields, Hepsi->isChecked(), TableName, cbSiralama->currentText());
    if (!MM)
        return;
    QTextCursor cursor(MM->document()->firstBlock());
    cursor.select(QTextCursor::BlockUnderCursor);
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
}
