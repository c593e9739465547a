/*
 * Lets the user pick fields of TableName and build a SELECT from them. On each show the source
 * list and cbSiralama are refilled with the field names Connection reports, so Connection and
 * TableName must be set before showing, and MM must be set before OK for anything to be written.
 * Names travel between SrcList and DstList as cloned items, and after every move SetItem or
 * SetButtons enables only the arrows whose list has something to move. OK joins DstList's names in
 * their shown order, asks SelectText for the statement and puts it in place of MM's first line.
 */
#include "forms/AlanSec.h"

#include "core/SDM.h"
#include "platform/db/Connection.h"
#include "platform/ui/Application.h"

#include "ui_AlanSec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>

TFAlanSec::TFAlanSec(QWidget *parent)
    : TFormML(parent)
    , ui(std::make_unique<Ui::TFAlanSec>())
{
    setObjectName(QStringLiteral("FAlanSec"));
    ui->setupUi(this);
    connect(ui->IncludeBtn, &QPushButton::clicked, this, &TFAlanSec::IncludeBtnClick);
    connect(ui->IncAllBtn, &QPushButton::clicked, this, &TFAlanSec::IncAllBtnClick);
    connect(ui->ExcludeBtn, &QPushButton::clicked, this, &TFAlanSec::ExcludeBtnClick);
    connect(ui->ExAllBtn, &QPushButton::clicked, this, &TFAlanSec::ExcAllBtnClick);
    connect(ui->UpBtn, &QPushButton::clicked, this, &TFAlanSec::UpBtnClick);
    connect(ui->DownBtn, &QPushButton::clicked, this, &TFAlanSec::DownBtnClick);
    connect(ui->SrcList, &QListWidget::itemDoubleClicked, this, &TFAlanSec::SrcListDblClick);
    connect(ui->DstList, &QListWidget::itemDoubleClicked, this, &TFAlanSec::DstListDblClick);
    connect(ui->OkBtn, &QPushButton::clicked, this, [this] {
        // The dialog closes only when ui::guarded returns true for the OKBtnClick run; otherwise
        // it stays open with the lists as they were.
        if (ui::guarded([this] { OKBtnClick(); }))
            accept();
    });
    connect(ui->BtnVazgec, &QPushButton::clicked, this, &QDialog::reject);
    // Both lists are empty at construction, so all four move buttons start disabled until FormShow
    // fills the source list.
    SetButtons();
    FormCreate();
}

TFAlanSec::~TFAlanSec() = default;

void TFAlanSec::FormShow()
{
    TFormML::FormShow();
    ui->SrcList->clear();
    ui->cbSiralama->clear();
    // This empty first entry is the "no order" choice: SelectText adds ORDER BY only for a
    // non-empty order text.
    ui->cbSiralama->addItem(QString());
    // Without a connection or table the lists stay empty and the move buttons stay disabled.
    if (!Connection || TableName.isEmpty()) {
        SetButtons();
        return;
    }
    // Only the table's field list is read, never its rows.
    const QStringList names = Connection->fieldNames(TableName);
    ui->SrcList->addItems(names);
    ui->cbSiralama->addItems(names);
    SetButtons();
}

// Returns -1 when nothing is selected; SetItem then clamps that to row 0.
int TFAlanSec::GetFirstSelection(QListWidget *list)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            return i;
    return -1;
}

// The index is clamped into the list, so a removed last row selects the new last one: including
// row 3 of 4 names leaves 3, and 3 becomes 2. On an empty list only the focus and the buttons
// change.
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

// Up and Down are never disabled here; moveChosen checks its own bounds instead.
void TFAlanSec::SetButtons()
{
    const bool source = ui->SrcList->count() > 0;
    const bool chosen = ui->DstList->count() > 0;
    ui->IncludeBtn->setEnabled(source);
    ui->IncAllBtn->setEnabled(source);
    ui->ExcludeBtn->setEnabled(chosen);
    ui->ExAllBtn->setEnabled(chosen);
}

void TFAlanSec::MoveSelected(QListWidget *list, QListWidget *target)
{
    // The item moves as it is, with the object it carries.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            target->addItem(list->item(i)->clone());
    // Removal runs from the end so the indexes of selected items not yet removed stay valid; the
    // copies were appended first, in list order, so the target keeps their relative order.
    for (int i = list->count() - 1; i >= 0; --i)
        if (list->item(i)->isSelected())
            delete list->takeItem(i);
    // The moved items arrive unselected, so a following move in the other direction does not take
    // them straight back.
    for (int i = 0; i < target->count(); ++i)
        target->item(i)->setSelected(false);
}

void TFAlanSec::IncludeBtnClick()
{
    const int index = GetFirstSelection(ui->SrcList);
    MoveSelected(ui->SrcList, ui->DstList);
    SetItem(ui->SrcList, index);
}

void TFAlanSec::ExcludeBtnClick()
{
    const int index = GetFirstSelection(ui->DstList);
    MoveSelected(ui->DstList, ui->SrcList);
    SetItem(ui->DstList, index);
}

void TFAlanSec::moveAll(QListWidget *from, QListWidget *to)
{
    // Each clone is deselected before it lands, then the source is cleared; SetItem on the now
    // empty list only sets focus and refreshes the buttons.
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
    moveAll(ui->SrcList, ui->DstList);
}

void TFAlanSec::ExcAllBtnClick()
{
    moveAll(ui->DstList, ui->SrcList);
}

void TFAlanSec::moveChosen(int step)
{
    // With 4 chosen names, Up on row 0 gives -1 and Down on row 3 gives 4, and both return
    // unchanged; nothing selected gives -1 and also returns.
    const int index = GetFirstSelection(ui->DstList);
    const int to = index + step;
    if (index < 0 || to < 0 || to >= ui->DstList->count())
        return;
    QListWidgetItem *item = ui->DstList->takeItem(index);
    ui->DstList->insertItem(to, item);
    ui->DstList->clearSelection();
    ui->DstList->setCurrentRow(to);
    // The moved item stays selected, so repeated clicks keep moving the same name.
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

// Fields A and B of table T ordered by A give "SELECT A,B  FROM T WHERE 1=1  ORDER BY A"; WHERE
// 1=1 is always true and filters no row.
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
    for (int i = 0; i < ui->DstList->count(); ++i)
        fields << ui->DstList->item(i)->text();
    // The field order is DstList's order after any Up and Down moves, and the order is the combo's
    // current text, empty for its first entry.
    const QString text
        = SelectText(fields, ui->Hepsi->isChecked(), TableName, ui->cbSiralama->currentText());
    // Without MM the statement is built but written nowhere.
    if (!MM)
        return;
    QTextCursor cursor(MM->document()->firstBlock());
    cursor.select(QTextCursor::BlockUnderCursor);
    // The cursor spans from the start to the end of the first block without its line break, so
    // only the first line is replaced and the rest of the SQL stays; an empty document receives
    // the statement as its only line.
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
}
