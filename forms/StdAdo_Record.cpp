// The older standard form's editing: add, edit, copy, delete, save and cancel, the record-detail
// and detail grids, the keyboard, selection mode and the change-log row.

#include "forms/FieldBinder.h"
#include "forms/StdAdo.h"
#include "ui_StdAdo.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "forms/DBLookupCombo.h"
#include "forms/FormLinks.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/ColumnFormat.h"
#include "platform/grid/GridView.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QWheelEvent>

namespace {

// An editor open in a grid cell: a child of the grid's viewport.
bool inCellEditor(const QWidget *focus)
{
    // Walks up from the focused widget to the nearest item view. The answer is true only when the
    // focus is a widget inside that view's viewport, such as an open cell editor, and not the view
    // itself. A focus with no item view above it gives false.
    for (const QWidget *w = focus; w; w = w->parentWidget())
        if (auto *view = qobject_cast<const QAbstractItemView *>(w))
            return w != focus && view->viewport()->isAncestorOf(focus);
    return false;
}

// Reads the literal as UTF-8, so the non-ASCII letters in the form's messages reach the translator
// and the dialogs unchanged.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

bool isData(const db::Field *f)
{
    // Only plain data fields pass. Other kinds, such as the lookup fields handled in
    // addRecordField, are skipped when copyRow copies a row.
    return f->fieldKind() == db::fkData;
}

QString firstFieldText(db::DataSet *dataset)
{
    // Gives an empty string for a missing, closed, empty or fieldless dataset. Otherwise it gives
    // the text of the current record's first field, which serves as the record key for
    // SelectedRecordKey and the log's KAYITNO.
    if (!dataset || !dataset->active() || dataset->isEmpty() || dataset->fieldCount() == 0)
        return {};
    return dataset->field(0)->asString();
}

bool canDo(db::DataSet *dataset, TDDSet::TUpdateKind kind)
{
    // A dataset that is not a TDDSet allows every kind of update. A TDDSet allows only the kinds
    // set in its eAllowedUpdateKinds.
    auto *t = qobject_cast<TDDSet *>(dataset);
    return !t || t->eAllowedUpdateKinds().testFlag(kind);
}

bool isEditing(db::DataSet *dataset)
{
    return dataset && dataset->active()
        && (dataset->state() == db::dsEdit || dataset->state() == db::dsInsert);
}

QString tableOf(db::DataSet *dataset)
{
    // A TDDSet names its table through TableNameFind, any other dataset through updateTable, and a
    // null dataset gives an empty name.
    if (auto *t = qobject_cast<TDDSet *>(dataset))
        return t->TableNameFind();
    return dataset ? dataset->updateTable() : QString();
}

} // namespace

// ---- add, edit, copy, delete

void TFStdAdo::NewRecClick()
{
    db::DataSet *list = listDataSet();
    if (!list)
        return;
    // The mode is read later by LogTexts and LogTut. Clearing the old record means an added record
    // has no old values to compare against.
    IslemMode = QStringLiteral("EKLE");
    clearOldRecord();
    // When inserting is not allowed, no blank record is made, but the record page is still shown.
    if (canDo(list, TDDSet::ukInsert)) {
        if (!list->active())
            list->open();
        list->insert();
    }
    RecordShow();
    // The save, save-and-new, print and BitBtn22 buttons are enabled only when the record page
    // exists; RFOlustur can remove that page.
    if (ui->TSR)
        for (QPushButton *b : { ui->BtnKaydet, ui->BitBtn10, ui->KYaz, ui->BitBtn22 })
            b->setEnabled(true);
}

void TFStdAdo::EditRecClick()
{
    db::DataSet *list = listDataSet();
    if (!ui->EditRec->isEnabled() || !list || !list->active() || list->isEmpty())
        return;
    // The values stored before the edit starts are what LogTexts compares against in the "YENILE"
    // mode, so storeOldRecord must come before edit().
    IslemMode = QStringLiteral("YENILE");
    storeOldRecord(list);
    // A record already in edit or insert state is left as it is; only a browsed record is put into
    // edit.
    if (canDo(list, TDDSet::ukModify) && list->state() == db::dsBrowse)
        list->edit();
    RecordShow();
}

void TFStdAdo::copyRow(db::DataSet *dataset, bool listRules)
{
    if (!dataset || !dataset->active() || dataset->isEmpty())
        return;
    // The values are captured before insert(), because insert() moves the dataset to a new blank
    // record. At most 256 fields are copied.
    QVariantList values;
    for (int i = 0; i < dataset->fieldCount() && i < 256; ++i)
        values << dataset->field(i)->value();
    clearOldRecord();
    IslemMode = QStringLiteral("COGALT");
    dataset->insert();
    for (int i = 0; i < values.size(); ++i) {
        db::Field *f = dataset->field(i);
        // A field is never copied when it is not a data field, when its source value is null, when
        // it is auto-increment or when it is read-only.
        if (!isData(f) || values.at(i).isNull() || f->isAutoIncrement() || f->readOnly())
            continue;
        const QString upper = f->fieldName().toUpper();
        // Keys are new for the copy: ID, the OTOID counters and a first "...ID" field. A detail
        // row keeps a key its new record was given, so the copy never repeats the original's.
        const bool key = upper == QLatin1String("ID") || upper.contains(QLatin1String("OTOID"))
            || (i == 0 && upper.contains(QLatin1String("ID")));
        // For the list, a key field is always left as the new record sets it. For a detail row, a
        // key the insert already filled is kept, and a key still null takes the source value. For
        // example, copying a list record with ID=5, OTOID2=3 and NAME="A" fills only NAME. A field
        // "STOKID" counts as a key only when it is at index 0.
        if (key && (listRules || !f->isNull()))
            continue;
        f->setValue(values.at(i));
    }
}

void TFStdAdo::CloneRecClick()
{
    db::DataSet *list = listDataSet();
    if (!list || !list->active() || list->isEmpty())
        return;
    // The list rules apply here, so the clone gets fresh keys.
    copyRow(list, true);
    RecordShow();
}

void TFStdAdo::deleteSelected(grid::GridView *view, db::DataSet *dataset)
{
    // Nothing is deleted without FSDM, because the confirmation needs it.
    if (!dataset || !dataset->active() || dataset->isEmpty() || !FSDM)
        return;
    IslemMode = QStringLiteral("SIL");
    clearOldRecord();
    // recNo is 1-based and grid rows are 0-based: record 3 is row 2. When the current record is
    // not among the selected rows, it is added to the selection so that at least it is deleted.
    if (view->focusedRow() < 0 || !view->selectedRows().contains(dataset->recNo() - 1)) {
        const int current = dataset->recNo() - 1;
        QItemSelectionModel *selection = view->tableView()->selectionModel();
        const QModelIndex index
            = view->viewModel()->index(current, qMax(0, view->firstVisibleColumn()));
        if (index.isValid())
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    const QList<int> rows = view->selectedRows();
    const QString question = QString::number(rows.size()) + QLatin1Char(' ')
        + FSDM->TranslateOrKeep(s("Adet Seçili Kayıt Silinecektir. Emin misiniz ? "));
    // A refusal returns early and leaves the selection as it is.
    if (!FSDM->AskYesNoCancel(question))
        return;
    // Bookmarks are taken first, because each delete shifts the row numbers. A bookmark that stops
    // being valid during the loop is skipped.
    QList<db::Bookmark> marks;
    for (int row : rows) {
        dataset->setRecNo(row + 1);
        marks << dataset->bookmark();
    }
    for (const db::Bookmark &mark : marks) {
        if (!dataset->bookmarkValid(mark))
            continue;
        dataset->gotoBookmark(mark);
        dataset->deleteRecord();
    }
    // With cached updates the deletes exist only locally until this batch sends them all together.
    if (dataset->cachedUpdates())
        dataset->updateBatch();
    view->clearSelection();
}

void TFStdAdo::KayitSil()
{
    db::DataSet *list = listDataSet();
    // Deleting works only from the grid page, and only when the list allows deletes.
    if (ui->PC->currentWidget() != ui->TSG || !canDo(list, TDDSet::ukDelete))
        return;
    struct Count
    {
        TFStdAdo *form;
        // The destructor runs on every way out of deleteSelected, exceptions included, so the
        // record count display is always refreshed.
        ~Count() { form->RecordNoShow(); }
    } count { this };
    deleteSelected(ui->DBG, list);
}

// ---- the record page

void TFStdAdo::RecordShow()
{
    RecordNoShow();
    // A form whose record page was removed by RFOlustur edits in the grid, so only the focus
    // moves.
    if (!ui->TSR) {
        ui->DBG->setFocus();
        return;
    }
    ui->BtnVazgec->setVisible(true);
    ui->PC->setCurrentWidget(ui->TSR);
    PCChange();
    if (db::DataSet *rd = recordDetailSet()) {
        try {
            ui::WaitCursor wait;
            // tAcikRD records whether the record-detail set was already open. saveRecord,
            // KYazClick and cancelEdits close the set afterwards only when this call opened it.
            tAcikRD = rd->active();
            rd->open();
        } catch (const std::exception &e) {
            // Without FSDM the open failure is dropped silently.
            if (!FSDM)
                return;
            const QString question
                = FSDM->TranslateOrKeep(
                      s("Table Açılamadı, Yapısı Kontrol Edilip Versiyon Düzeltilsin mi?"))
                + QLatin1Char('\n') + FSDM->TranslateOrKeep(s("Hata Mesajı"))
                + QStringLiteral(" : ") + TFSDM::FailureInWords(e);
            // The question shows the failure in words; the error log keeps the engine's text.
            FSDM->WriteErrorLog(TFSDM::FailureInWords(e) + QLatin1Char(' ')
                + TFSDM::FailureDetails(e, {}, TFSDM::FailureInWords(e)));
            // On a yes, a TDDSet gets its missing fields added. A dataset of any other type gets
            // nothing.
            if (FSDM->AskYesNoCancel(question))
                if (auto *t = qobject_cast<TDDSet *>(rd))
                    FSDM->AddMissingFields(t);
        }
    }
}

void TFStdAdo::ZorunluAlanKontrol()
{
    db::DataSet *list = listDataSet();
    // The check is skipped while the form is hidden, except during the save that
    // SaveEditBeforeExit runs at exit.
    if ((!isVisible() && !m_savingAtExit) || !list || !list->active() || !FSDM)
        return;
    for (const QString &name : std::as_const(ZorunluAlanlar)) {
        db::Field *f = list->findField(name);
        // A null value, or an empty text in a string field, counts as missing. The abort ends the
        // check at the first missing field in ZorunluAlanlar order.
        if (f && (f->isNull() || (f->dataType() == db::ftString && f->asString().isEmpty())))
            FSDM->ShowErrorAndAbort(name
                + FSDM->TranslateOrKeep(s(" Alanı Doldurulması Zorunludur\rLütfen Kaydetmeden "
                                          "Önce Bu Alanı Doldurunuz")));
    }
}

bool TFStdAdo::Kaydet()
{
    // Saves the record and then finishes it: the dialog may close or the grid page comes back.
    return saveRecord(true);
}

bool TFStdAdo::saveRecord(bool finish)
{
    // Returns true only when every post and batch went through. Callers such as BitBtn10Click and
    // KYazClick go on only after a true.
    db::DataSet *list = listDataSet();
    if (!list || !FSDM)
        return false;
    // What a bound editor still holds goes to the record first.
    if (QWidget *focus = QApplication::focusWidget())
        if (isAncestorOf(focus))
            focus->clearFocus(), ui->Panel3->setFocus();
    // The refusal has been told; the field's old value must not go in for the refused text.
    if (!RefusedText(this).isEmpty())
        return false;
    // The required-field check runs outside the try below, so its abort leaves this method and
    // reaches the caller.
    ZorunluAlanKontrol();
    db::DataSet *rd = recordDetailSet();
    try {
        if (list->active() && list->state() != db::dsBrowse) {
            // With cached updates on the list, the record-detail rows are posted and their batch
            // is sent before the list record is posted and sent.
            if (list->cachedUpdates()) {
                if (rd && rd->active() && rd->cachedUpdates()) {
                    if (rd->state() != db::dsBrowse)
                        rd->post();
                    rd->updateBatch();
                }
                list->post();
                list->updateBatch();
            } else {
                list->post();
            }
        }
    } catch (const ui::SilentAbort &) {
        // A silent abort has already been reported, so this only reports failure.
        return false;
    } catch (const std::exception &e) {
        FSDM->ShowMsg(s("Kayıt yapılamadı : ") + TFSDM::FailureInWords(e), e);
        return false;
    }
    // Without cached updates on the list, the record-detail batch is sent after the list post.
    if (!list->cachedUpdates() && rd && rd->active() && rd->cachedUpdates()) {
        try {
            rd->updateBatch();
        } catch (const std::exception &e) {
            FSDM->ShowMsg(s("Detay kaydı yapılamadı : ") + TFSDM::FailureInWords(e), e);
            return false;
        }
    }
    // The record-detail set is closed only when RecordShow opened it.
    if (rd && !tAcikRD)
        rd->close();
    if (finish)
        finishRecord();
    return true;
}

void TFStdAdo::finishRecord()
{
    db::DataSet *list = listDataSet();
    // With AP at 1 or -1, the first field becomes SelectedRecordKey and the dialog closes as
    // accepted. While KaydetYeni is set, the dialog stays open. Any other AP returns to the grid
    // page.
    if (AP == 1 || AP == -1) {
        SelectedRecordKey = firstFieldText(list);
        if (!KaydetYeni)
            done(QDialog::Accepted);
    } else {
        ui->PC->setCurrentWidget(ui->TSG);
        PCChange();
    }
    QApplication::restoreOverrideCursor();
}

void TFStdAdo::BtnKaydetClick()
{
    Kaydet();
}

void TFStdAdo::cancelEdits()
{
    // The record-detail set is rolled back first, as a whole batch when cached, and then closed if
    // this form opened it. The list is rolled back after it.
    if (db::DataSet *rd = recordDetailSet(); rd && rd->active()) {
        if (rd->cachedUpdates())
            rd->cancelBatch();
        else
            rd->cancel();
        if (!tAcikRD)
            rd->close();
    }
    if (db::DataSet *list = listDataSet(); list && list->active()) {
        if (list->cachedUpdates())
            list->cancelBatch();
        else
            list->cancel();
    }
}

bool TFStdAdo::HasEditInProgress() const
{
    // A set counts as editing in any active state other than browse; a closed or missing set never
    // counts.
    auto editing
        = [](db::DataSet *set) { return set && set->active() && set->state() != db::dsBrowse; };
    return editing(listDataSet()) || editing(recordDetailSet());
}

bool TFStdAdo::SaveEditBeforeExit()
{
    // A true return lets the exit go ahead. With no pending edit there is nothing to ask.
    if (!FSDM || !HasEditInProgress())
        return true;
    // A no discards every pending change and still allows the exit.
    if (!FSDM->ConfirmMsg(FSDM->TranslateOrKeep(
            s("Yaptığınız Değişiklikler Kaydedilmedi; Kaydetmek İster misiniz ?")))) {
        cancelEdits();
        return true;
    }
    bool saved = false;
    // The flag lets ZorunluAlanKontrol check the fields although the form may already be hidden.
    m_savingAtExit = true;
    try {
        // A record-detail row still in its editor goes in with the record.
        if (db::DataSet *rd = recordDetailSet();
            rd && rd->active() && rd->state() != db::dsBrowse && !rd->cachedUpdates())
            rd->post();
        // With false, the save does not close the dialog or switch pages; the exit decides what
        // happens next.
        saved = saveRecord(false);
    } catch (const ui::SilentAbort &) {
        // The required-field check has told the user what is missing.
    } catch (const std::exception &e) {
        FSDM->ShowMsg(s("Detay kaydı yapılamadı : ") + TFSDM::FailureInWords(e), e);
    }
    m_savingAtExit = false;
    // After a failed save the form is shown and raised so the user can correct it, and the exit is
    // refused.
    if (saved)
        return true;
    show();
    raise();
    return false;
}

void TFStdAdo::BtnVazgecClick()
{
    cancelEdits();
    // With AP at 1, cancelling also closes the dialog as rejected.
    if (AP == 1) {
        done(QDialog::Rejected);
        return;
    }
    ui->PC->setCurrentWidget(ui->TSG);
    PCChange();
}

void TFStdAdo::BitBtn10Click()
{
    // AP is set to 0 so that the save returns to the grid instead of closing the dialog. AP stays
    // 0 after this.
    AP = 0;
    KaydetYeni = true;
    struct Reset
    {
        bool &flag;
        // The destructor clears KaydetYeni on every exit, an exception from the save included.
        ~Reset() { flag = false; }
    } reset { KaydetYeni };
    // A record that was not saved stays on the page; no new one starts over it.
    if (Kaydet())
        NewRecClick();
}

void TFStdAdo::KYazClick()
{
    db::DataSet *list = listDataSet();
    if (!list || !list->active())
        return;
    // A browsed record is put into edit so that saveRecord, which posts only outside browse, still
    // goes through its save path before the print.
    if (list->state() == db::dsBrowse && !list->isEmpty())
        list->edit();
    // Nothing is printed for a record that could not be saved.
    if (!saveRecord(false))
        return;
    printRecord();
    if (db::DataSet *rd = recordDetailSet(); rd && !tAcikRD)
        rd->close();
    // Only AP 1 closes the dialog here, with the first field as SelectedRecordKey; any other value
    // returns to the grid.
    if (AP == 1) {
        SelectedRecordKey = firstFieldText(list);
        done(QDialog::Accepted);
    } else {
        ui->PC->setCurrentWidget(ui->TSG);
        PCChange();
    }
    QApplication::restoreOverrideCursor();
}

void TFStdAdo::SelectRecClick()
{
    // Outside selection mode the button only focuses the grid.
    if (!SecModu) {
        ui->DBG->setFocus();
        return;
    }
    // When a line edit inside the form has text, the click filters the list instead of choosing a
    // record.
    if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        edit && isAncestorOf(edit) && !edit->text().isEmpty()) {
        Filitrele();
        return;
    }
    SelectedRecordKey = firstFieldText(listDataSet());
    SecModu = false;
    Secildi = true;
    // The result code 99 tells the caller that a record was chosen, which differs from
    // QDialog::Accepted.
    done(99);
}

// ---- record-detail and detail grids

void TFStdAdo::RDBDEnter()
{
    db::DataSet *list = listDataSet();
    // Acts only while the master record is new and not yet posted.
    if (!list || !list->active() || list->state() != db::dsInsert)
        return;
    // Detail rows always belong to a saved master record.
    try {
        ZorunluAlanKontrol();
        list->post();
    } catch (const ui::SilentAbort &) {
        // On a failed post the focus moves back out of the record-detail grid, and the master
        // record stays in insert.
        focusPreviousChild();
        return;
    } catch (const std::exception &e) {
        if (FSDM)
            FSDM->ShowMsg(TFSDM::FailureInWords(e), e);
        focusPreviousChild();
        return;
    }
    // The record goes back into edit so the page stays editable after the post.
    list->edit();
}

void TFStdAdo::RDBDColEnter(int column)
{
    db::Field *f = ui->RDBD ? ui->RDBD->columnField(column) : nullptr;
    // Only the column whose field name, upper-cased, equals FieldDown is handled, so FieldDown
    // must hold an upper-case name.
    if (!f || FieldDown.isEmpty() || f->fieldName().toUpper() != FieldDown)
        return;
    const auto lookup = grid::lookupOf(f);
    db::DataSet *set = f->dataSet();
    // The list opens by itself only for a lookup field that is still empty.
    if (!lookup || !set->active() || !f->asString().isEmpty())
        return;
    // The choices come in the order of their texts.
    if (auto *choices = qobject_cast<TDDSet *>(lookup->lookupSet.data());
        choices && choices->eOrder().compare(lookup->resultField, Qt::CaseInsensitive) != 0) {
        try {
            const bool wasOpen = choices->active();
            choices->seteOrder(lookup->resultField);
            // The new order takes effect on a set that is already open only after it is reopened;
            // a closed set gets it when it next opens.
            if (wasOpen) {
                choices->close();
                choices->open();
            }
        } catch (const std::exception &) {
            // an unsorted list is still a list
        }
    }
    // After the view has settled on the new cell.
    QMetaObject::invokeMethod(
        ui->RDBD, [view = ui->RDBD] { view->openLookupList(); }, Qt::QueuedConnection);
}

void TFStdAdo::DBGColEnter(int column)
{
    db::Field *f = ui->DBG->columnField(column);
    db::DataSet *list = listDataSet();
    // In the list grid, a lookup list opens by itself only while the list record is being edited.
    if (!f || !list || !list->active() || list->state() == db::dsBrowse || !grid::lookupOf(f))
        return;
    QMetaObject::invokeMethod(
        ui->DBG, [view = ui->DBG] { view->openLookupList(); }, Qt::QueuedConnection);
}

void TFStdAdo::SatirSil()
{
    db::DataSet *rd = recordDetailSet();
    if (!rd || !rd->active() || rd->isEmpty() || !FSDM)
        return;
    // Deletes only the current record-detail row, and only after confirmation.
    if (FSDM->ConfirmMsg(s("Seçili Satır Silinecektir ; Emin misiniz ?")))
        rd->deleteRecord();
}

void TFStdAdo::BtnDetayClick()
{
    if (!ui->TSD)
        return;
    ui->PC->setCurrentWidget(ui->TSD);
    PCChange();
    setTitle(detailTitle());
}

void TFStdAdo::BtnAddClick()
{
    db::DataSet *d = detailSet();
    if (!d)
        return;
    if (!d->active())
        d->open();
    // append() adds the new row at the end of the detail set.
    d->append();
    ui->DBD->setFocus();
}

void TFStdAdo::BitBtn3Click()
{
    db::DataSet *d = detailSet();
    if (!d || !d->active() || d->isEmpty())
        return;
    // A row that is already in edit or insert state is left as it is.
    if (d->state() == db::dsBrowse)
        d->edit();
    ui->DBD->setFocus();
}

void TFStdAdo::BitBtn4Click()
{
    db::DataSet *d = detailSet();
    if (!d)
        return;
    // The delete rules are the same as the list's, without the allowed-update check. The balances
    // are refreshed after it, whether or not anything was deleted.
    deleteSelected(ui->DBD, d);
    showBalances();
}

void TFStdAdo::BitBtn6Click()
{
    // With the detail rules, key fields the new row already holds are kept.
    copyRow(detailSet(), false);
    ui->DBD->setFocus();
}

void TFStdAdo::BitBtn9Click()
{
    if (db::DataSet *d = detailSet()) {
        // Closing and reopening reads the detail rows again before the balances are recomputed.
        d->close();
        d->open();
        showBalances();
    }
}

void TFStdAdo::BitBtn1Click()
{
    // With AP at 2, leaving the detail page closes the dialog as accepted.
    if (AP == 2) {
        done(QDialog::Accepted);
        return;
    }
    ui->PC->setCurrentWidget(ui->TSG);
    PCChange();
}

void TFStdAdo::DBDExit()
{
    db::DataSet *d = detailSet();
    // Only a modified row still in edit or insert state is asked about. A no leaves the row as it
    // is, still unposted.
    if (!isEditing(d) || !d->modified() || !FSDM)
        return;
    if (FSDM->ConfirmMsg(s("Yaptığınız Değişiklikler Kaydedilmedi; Kaydetmek İster misiniz ?")))
        d->post();
}

// ---- history and rights

QString TFStdAdo::RecordHistoryFilter() const
{
    db::DataSet *list = listDataSet();
    // Selects the log rows of the current record by its first-field text and its table name, both
    // quoted by SqlQuoted.
    return QStringLiteral("KAYITNO=") + TFSDM::SqlQuoted(firstFieldText(list))
        + QStringLiteral(" AND [TABLOADI]=") + TFSDM::SqlQuoted(tableOf(list));
}

QString TFStdAdo::RightsEditorFilter() const
{
    // Matches the rights of both the form's window title and that title followed by " Menu". For a
    // title "Cari", it matches FORM values "Cari" and "Cari Menu", each quoted by SqlQuoted.
    return QStringLiteral("(FORM=") + TFSDM::SqlQuoted(windowTitle()) + QStringLiteral(" OR FORM=")
        + TFSDM::SqlQuoted(windowTitle() + QStringLiteral(" Menu")) + QLatin1Char(')');
}

void TFStdAdo::KaytTarihesiLog1Click()
{
    if (!listDataSet())
        return;
    links::OpenRecordLog(this, 0, RecordHistoryFilter());
}

void TFStdAdo::YetkiTanmlar1Click()
{
    // The rights editor opens only after the system password is asked for and accepted.
    if (!FSDM || !FSDM->AskSystemPassword())
        return;
    // The caption is stored before the opener runs. Without an opener, the user gets a
    // not-available message.
    RightsEditorFormCaption = windowTitle();
    if (RightsEditorOpener())
        RightsEditorOpener()(this, RightsEditorFilter());
    else
        FSDM->ShowMsg(links::NotAvailableText(QStringLiteral("Yetki düzenleyicisi")));
}

// ---- the change log

void TFStdAdo::LogTexts(db::DataSet *dataset, QString &change, QString &content) const
{
    // Both texts are rebuilt from scratch on every call. A missing or fieldless dataset leaves
    // both empty.
    change.clear();
    content.clear();
    if (!dataset || dataset->fieldCount() == 0)
        return;
    auto start = [](const QString &name) {
        // Pads the name to 12 characters without cutting it, so "ID" becomes "ID" plus ten spaces,
        // followed by a tab and a colon.
        return name.leftJustified(12, QLatin1Char(' ')) + QStringLiteral("\t:");
    };
    auto text = [](const QVariant &v) { return v.isNull() ? QString() : v.toString(); };
    db::Field *first = dataset->field(0);
    // The first field is always written, even when empty, because it identifies the record.
    content = start(first->fieldName()) + QLatin1Char('"') + first->asString() + QLatin1Char('"');
    for (int i = 1; i < dataset->fieldCount(); ++i) {
        db::Field *f = dataset->field(i);
        // A password never goes into the log in clear.
        if (TFSDM::IsPasswordName(f->fieldName()))
            continue;
        // Old values are looked up only below index 301; any field past that has no old value.
        const QVariant old = i < 301 ? OldRecord[i] : QVariant();
        const QString current = f->isNull() ? QString() : f->asString();
        const QString oldText = text(old);
        // A field empty both before and now adds no line.
        if (current.isEmpty() && oldText.isEmpty())
            continue;
        QString line = QStringLiteral("\r\n") + start(f->fieldName());
        // An old date that is invalid, or on or before the cut-off day in the code, counts as
        // empty, so no before-and-after pair is shown for it.
        const bool emptyDate = (f->dataType() == db::ftDateTime || f->dataType() == db::ftDate)
            && (!old.toDateTime().isValid() || old.toDateTime().date() <= QDate(1899, 12, 31));
        // Only the "YENILE" mode shows changes, and only for fields with a stored old value.
        if (IslemMode == QLatin1String("YENILE") && !old.isNull() && !emptyDate) {
            // Compare as the field shows them.
            QString shownOld = oldText;
            if (old.typeId() == QMetaType::QDateTime || old.typeId() == QMetaType::QDate)
                shownOld = old.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
            // Both sides are formatted the same way as date and time, so the same instant held as
            // a date in one and as a date-time in the other does not count as a change.
            const QString shownNew = f->dataType() == db::ftDateTime || f->dataType() == db::ftDate
                ? f->asDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                : current;
            if (shownOld != shownNew) {
                // Each changed field adds "old->new " to the change text, and its content line
                // reads old --> new.
                change += shownOld + QStringLiteral("->") + shownNew + QLatin1Char(' ');
                line += QStringLiteral(" \"") + shownOld + QStringLiteral("\"\t-->\t");
            }
        }
        line += QStringLiteral(" \"") + current + QLatin1Char('"');
        content += line;
    }
    // The host name and IP are appended only when a host name is known.
    if (!LocalHostName.isEmpty())
        content += QStringLiteral("\r\nHost and IP : ") + LocalHostName + QLatin1Char(' ')
            + LocalIpAddress;
}

void TFStdAdo::LogTut()
{
    if (!FormLogOn || !FSDM)
        return;
    // While the detail page is shown the detail row is logged; otherwise the list row is.
    db::DataSet *dataset
        = ui->TSD && ui->PC->currentWidget() == ui->TSD ? detailSet() : listDataSet();
    if (!dataset || dataset->fieldCount() == 0)
        return;
    try {
        QString change;
        QString content;
        LogTexts(dataset, change, content);
        const QDateTime now = sys::Clock::now();
        // The day goes in as midnight of today and the time as "HH:mm:ss" text. The change text is
        // cut to its first 100 characters.
        FSDM->DB->execute(QStringLiteral("INSERT INTO LOG (TARIH, SAAT, [USER], ISLEM, [TABLE], "
                                         "KAYITNO, ICERIK1, DEGISIKLIK) VALUES (?,?,?,?,?,?,?,?)"),
            { QDateTime(now.date(), QTime(0, 0)), now.time().toString(QStringLiteral("HH:mm:ss")),
                FSDM->User, IslemMode, tableOf(dataset), firstFieldText(dataset), content,
                change.left(100) });
    } catch (const std::exception &e) {
        // A failed log write is only reported; it does not undo or stop the action being logged.
        FSDM->ShowMsg(QStringLiteral("Log Tutulamıyor; ") + TFSDM::FailureInWords(e), e);
    }
}

// ---- the automatic record page

namespace {

// The automatic record page's editors, each bound to one field of the list record.
void addBooleanEditor(QWidget *inner, db::DataSource *source, db::DataSet *list,
    const QString &fieldName, int left, int top)
{
    auto *box = new QCheckBox(inner);
    box->setObjectName(QStringLiteral("E") + fieldName);
    box->setGeometry(left, top + 3, 100, 17);
    // Redraws the box from the record. A closed set, a missing field or a null value all show as
    // unchecked.
    auto show = [box, list, fieldName] {
        db::Field *bound = list->active() ? list->findField(fieldName) : nullptr;
        // The blocker keeps the redraw from firing toggled, which would write the value back and
        // put the record into edit.
        QSignalBlocker block(box);
        box->setChecked(bound && !bound->isNull() && bound->asBoolean());
    };
    // Each change of the data, of the state or of the current record redraws the box.
    QObject::connect(source, &db::DataSource::dataChanged, box, show);
    QObject::connect(source, &db::DataSource::stateChanged, box, show);
    QObject::connect(source, &db::DataSource::scrolled, box, show);
    QObject::connect(box, &QCheckBox::toggled, box, [list, fieldName](bool on) {
        ui::guarded([&] {
            if (!list->active())
                return;
            // A browsed record is put into edit before the value is written; a closed set ignores
            // the click.
            if (list->state() == db::dsBrowse)
                list->edit();
            list->fieldByName(fieldName)->setValue(on);
        });
    });
    show();
}

void addTextEditor(
    QWidget *inner, db::DataSource *source, db::DataSet *list, db::Field *f, int left, int top)
{
    const QString fieldName = f->fieldName();
    auto *edit = new QLineEdit(inner);
    edit->setObjectName(QStringLiteral("E") + fieldName);
    edit->setGeometry(left, top, 250, 22);
    // Read-only and calculated fields get a read-only editor.
    edit->setReadOnly(f->readOnly() || f->isCalculated());
    auto show = [edit, list, fieldName] {
        db::Field *bound = list->active() ? list->findField(fieldName) : nullptr;
        // Text the user has typed but not yet written stays in the editor, so a refresh or a
        // scroll does not overwrite it. setText also clears the modified flag.
        if (!edit->isModified()) {
            MarkRefusedText(edit, false);
            edit->setText(bound ? bound->asString() : QString());
        }
    };
    QObject::connect(source, &db::DataSource::dataChanged, edit, show);
    QObject::connect(source, &db::DataSource::stateChanged, edit, show);
    QObject::connect(source, &db::DataSource::scrolled, edit, show);
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, list, fieldName] {
        if (!edit->isModified())
            return;
        // The flag is cleared before the write so that a refresh during the write can replace the
        // text.
        edit->setModified(false);
        ui::guarded([&] {
            if (!list->active())
                return;
            if (list->state() == db::dsBrowse)
                list->edit();
            // A number in either form; a value the field cannot take is refused
            // once, in words, and the editor keeps it for correcting.
            const bool written = WriteTypedText(*list->fieldByName(fieldName), edit->text());
            MarkRefusedText(edit, !written);
            // A refused text keeps its modified flag, so the next refresh leaves it in place, and
            // RefusedText makes saveRecord stop until the text is corrected.
            if (!written)
                edit->setModified(true);
        });
    });
    show();
}

// One field's label (its caption edited by a click, watched by `labels`) and editor.
void addRecordField(QWidget *inner, QObject *labels, db::DataSource *source, db::DataSet *list,
    db::Field *f, int left, int top)
{
    // Each label is 110 pixels wide, and its editor starts just right of it. A press on the label
    // reaches eventFilter through the LClickEvent property and runs LClickEvent.
    auto *label = new QLabel(f->displayLabel() + QLatin1Char(' '), inner);
    label->setObjectName(QStringLiteral("L") + f->fieldName());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    label->setGeometry(left, top + 3, 110, 17);
    label->installEventFilter(labels);
    label->setProperty("LClickEvent", true);
    left += 110;
    // A lookup field gets a combo bound straight to the data source, a boolean field gets a check
    // box, and every other field gets a line edit.
    if (f->fieldKind() == db::fkLookup) {
        auto *combo = new TDBLookupComboBox(inner);
        combo->setObjectName(QStringLiteral("E") + f->fieldName());
        combo->setGeometry(left, top, 250, 22);
        combo->setDataSource(source);
        combo->setDataField(f->fieldName());
    } else if (f->dataType() == db::ftBoolean) {
        addBooleanEditor(inner, source, list, f->fieldName(), left, top);
    } else {
        addTextEditor(inner, source, list, f, left, top);
    }
}

} // namespace

void TFStdAdo::RFOlustur()
{
    static const QStringList allowed { QStringLiteral("RDBD"), QStringLiteral("PAltToplam"),
        QStringLiteral("LOrnek"), QStringLiteral("EnabledEditOrnek"),
        QStringLiteral("DisabledEditOrnek"), QStringLiteral("SCB") };
    if (!ui->TSR)
        return;
    // The page is built only when Panel3 holds no widget outside the allowed list, so a page laid
    // out by hand is never replaced.
    for (QObject *child : ui->Panel3->children())
        if (child->isWidgetType() && !allowed.contains(child->objectName()))
            return;
    db::DataSet *list = listDataSet();
    if (!list)
        return;
    // A list with four fields or fewer loses its record page. After this, ui->TSR is null, and
    // RecordShow edits in the grid instead.
    if (list->fieldCount() <= 4) {
        ui->PC->removeTab(ui->PC->indexOf(ui->TSR));
        ui->TSR->hide();
        ui->TSR = nullptr;
        return;
    }
    ui->SCB->setGeometry(ui->Panel3->rect());
    ui->SCB->setVisible(true);
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("SCBInner"));
    int c = 0;
    // Fields tagged 99 are hidden from the page and do not count.
    for (int i = 0; i < list->fieldCount(); ++i)
        if (list->field(i)->property("Tag").toInt() != 99)
            ++c;
    // Centres the rows vertically in 400 pixels, at 12.5 pixels per field, but never starts above
    // 15. For 20 fields, (400 - 250) / 2 = 75. For 40 fields the result is negative, so it starts
    // at 15.
    int top = qMax(15, int(qRound((400 - c * 12.5) / 2)));
    int left = 15;
    int bottom = 0;
    for (int i = 0; i < list->fieldCount(); ++i) {
        db::Field *f = list->field(i);
        const int tag = f->property("Tag").toInt();
        if (tag != 99) {
            // Tag 98 starts a new row. At the start of a row (left at most 100) it adds a 10-pixel
            // gap; in the middle of a row it drops 35 to clear the half-filled row.
            if (tag == 98) {
                top += left <= 100 ? 10 : 35;
                left = 15;
            }
            addRecordField(inner, this, ui->DBG->dataSource(), list, f, left, top);
            // The fields sit in two columns, at 15 and 385. A left past 500 wraps to the next row,
            // 25 pixels lower.
            left += 370;
        }
        bottom = qMax(bottom, top + 25);
        if (left > 500) {
            top += 25;
            left = 15;
        }
    }
    // The inner widget is at least the panel size minus a 20-pixel margin, and tall enough to show
    // the last row plus 15 pixels.
    inner->resize(ui->Panel3->width() - 20, qMax(bottom + 15, ui->Panel3->height() - 20));
    ui->SCB->setWidget(inner);
    update();
}

void TFStdAdo::LClickEvent(QLabel *label)
{
    if (!label || !FSDM)
        return;
    QString text = label->text();
    // Only an accepted and different text replaces the caption, and only the label on the screen
    // changes.
    if (inputQuery()(this, FSDM->TranslateOrKeep(QStringLiteral("Label Adı"), false),
            FSDM->TranslateOrKeep(QStringLiteral("Adını Giriniz"), false), text)
        && text != label->text())
        label->setText(text);
}

// ---- keys, wheel and the layout handlers

bool TFStdAdo::isFilterRowWidget(QWidget *w) const
{
    // Only direct children of the filter row count; widgets nested deeper do not.
    return w && (w->parentWidget() == ui->PFilter);
}

void TFStdAdo::dateBoxStep(QLineEdit *box, int days)
{
    // Reads the first ten characters as "dd.MM.yyyy". An unreadable text is replaced by today's
    // date instead of being stepped.
    const QDate d = QDate::fromString(box->text().left(10), QStringLiteral("dd.MM.yyyy"));
    box->setText((d.isValid() ? d.addDays(days) : QDate::currentDate())
                     .toString(QStringLiteral("dd.MM.yyyy")));
}

bool TFStdAdo::FormKeyDown(QWidget *focus, QKeyEvent *event)
{
    // A true return means the key was used up, and eventFilter then stops it.
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    db::DataSet *list = listDataSet();
    const bool browsing = !list || !list->active() || list->state() == db::dsBrowse;
    QWidget *page = ui->PC->currentWidget();

    // Ctrl+Delete is swallowed so it reaches no widget.
    if (key == Qt::Key_Delete && mods == Qt::ControlModifier)
        return true;
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_F12) {
        HesapMakinesi1Click();
        return true;
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_F11) {
        elefonRehberi1Click();
        return true;
    }
    // Escape in a cell editor leaves the cell, not the form.
    if (key == Qt::Key_Escape && browsing && !inCellEditor(focus)) {
        if (page == ui->TSG || AP == 1 || AP == 2)
            close();
        else {
            ui->PC->setCurrentWidget(ui->TSG);
            PCChange();
        }
        return true;
    }
    // Home and End jump to the first and last list records, except in a line edit, where they move
    // the cursor.
    if (page == ui->TSG && list && list->active() && !qobject_cast<QLineEdit *>(focus)) {
        if (key == Qt::Key_End) {
            list->last();
            return true;
        }
        if (key == Qt::Key_Home) {
            list->first();
            return true;
        }
    }
    auto *box = qobject_cast<QLineEdit *>(focus);
    // In a filter box tagged 99, the arrows step the date: up goes one day back and down one day
    // forward. An empty box gets today's date.
    if (box && isFilterRowWidget(box) && box->property("Tag").toInt() == 99
        && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        if (box->text().isEmpty())
            box->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        else
            dateBoxStep(box, key == Qt::Key_Up ? -1 : 1);
        return true;
    }
    // Enter in the filter row runs the filter. From a date picker, the picked date is first copied
    // into the box of the date filter field.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && isFilterRowWidget(focus)) {
        auto *picker = qobject_cast<QDateEdit *>(focus);
        if (picker && TarihFiltresiAktif)
            if (QLineEdit *dateBox = FilterBox(TarihFilitrelemeAlani))
                dateBox->setText(picker->date().toString(QStringLiteral("dd.MM.yyyy")));
        Filitrele();
        // The key is used up only for a picker or for a box with text; otherwise it goes on as
        // usual.
        return picker || (box && !box->text().isEmpty());
    }
    // The search groups of the list and the detail keep their keys: Enter searches there.
    if (ui->GBALt->isAncestorOf(focus) || ui->GB1->isAncestorOf(focus))
        return false;
    // Ctrl+Insert on the record page checks the required fields, posts the record and starts a new
    // one. The listed forms are left to handle the key themselves.
    if (key == Qt::Key_Insert && mods == Qt::ControlModifier && page == ui->TSR && list
        && list->active()) {
        static const QStringList own { QStringLiteral("FAdisyon"), QStringLiteral("FMuhFisi"),
            QStringLiteral("FStokFis"), QStringLiteral("FFaturaT"), QStringLiteral("FSiparis"),
            QStringLiteral("FUretimTalep") };
        if (own.contains(objectName()))
            return false;
        if (list->state() == db::dsBrowse && !list->isEmpty())
            list->edit();
        ZorunluAlanKontrol(); // the quick save checks the required fields too
        if (list->state() != db::dsBrowse)
            list->post();
        list->insert();
        return true;
    }
    if (auto *combo = qobject_cast<TDBLookupComboBox *>(focus)) {
        // Up and down open the closed list of a lookup combo, and Delete clears its chosen key.
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && mods == Qt::NoModifier
            && !combo->view()->isVisible()) {
            combo->showPopup();
            return true;
        }
        if (key == Qt::Key_Delete && mods == Qt::NoModifier && combo->keyValue().isValid()
            && !combo->keyValue().isNull()) {
            combo->setKeyValue(QVariant());
            combo->hidePopup();
            return true;
        }
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // In selection mode, Enter on the select button closes the dialog as accepted without
        // setting SelectedRecordKey.
        if (page == ui->TSG && SecModu && focus == ui->SelectRec) {
            SecModu = false;
            done(QDialog::Accepted);
            return true;
        }
        for (grid::GridView *view : { ui->DBG, ui->RDBD, ui->DBD }) {
            if (!view || !view->isAncestorOf(focus))
                continue;
            QTableView *table = view->tableView();
            if (focus != table)
                return false; // a cell editor has the key: it commits first
            QHeaderView *header = table->horizontalHeader();
            const QModelIndex current = table->currentIndex();
            // Looks for the next visible column in the order shown on screen, not the model order.
            // With column 3 hidden and the current cell at position 2, the cursor moves to the
            // column shown at position 4.
            int visual = current.isValid() ? header->visualIndex(current.column()) : -1;
            int next = -1;
            for (int v = visual + 1; v < header->count(); ++v)
                if (!header->isSectionHidden(header->logicalIndex(v))) {
                    next = header->logicalIndex(v);
                    break;
                }
            db::DataSet *set = view->dataSet();
            if (next >= 0 && current.isValid()) {
                table->setCurrentIndex(current.sibling(current.row(), next));
            } else if (set && set->active()) {
                if (view->editing() && set->objectName() != QLatin1String("tHESAPISL"))
                    set->append();
                view->focusFirstVisibleColumn();
            }
            if (view == ui->DBG)
                RecordNoShow();
            return true;
        }
        // Text editors keep Enter for new lines.
        if (qobject_cast<QPlainTextEdit *>(focus) || qobject_cast<QTextEdit *>(focus))
            return false;
        if (qobject_cast<QAbstractButton *>(focus))
            return false; // Enter presses a button
        // Anywhere else, Enter moves the focus to the next widget.
        focusNextChild();
        return true;
    }
    return false;
}

bool TFStdAdo::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *w = qobject_cast<QWidget *>(watched);
        // Handles keys only for the form and its children, and only while the form's window is
        // active.
        if (!w || (w != this && !isAncestorOf(w)) || !isActiveWindow())
            break;
        if (w != QApplication::focusWidget() && w != this)
            break; // one look at a key, by the widget that has it
        bool used = false;
        // FormKeyDown runs inside ui::guarded, and only a key it reports as used is stopped here.
        ui::guarded([&] { used = FormKeyDown(w, static_cast<QKeyEvent *>(event)); });
        if (used)
            return true;
        break;
    }
    case QEvent::Move:
    case QEvent::Resize:
        // The row numbers widen with the rows: the filter boxes move with the titles.
        if (watched == ui->DBG->tableView()->horizontalHeader()) {
            layoutFilterRow();
            break;
        }
        if (event->type() == QEvent::Move)
            break;
        if (watched == ui->Panel4)
            Panel4Resize();
        else if (watched == ui->Panel8)
            Panel8Resize();
        else if (watched == ui->TSR || watched == ui->Panel3) {
            PCResize();
            if (watched == ui->Panel3) {
                // The record-detail grid fills the lower half of Panel3, and the automatic record
                // page, when it is visible, fills the whole panel.
                ui->RDBD->setGeometry(
                    0, ui->Panel3->height() / 2, ui->Panel3->width(), ui->Panel3->height() / 2);
                if (ui->SCB->isVisible())
                    ui->SCB->setGeometry(ui->Panel3->rect());
            }
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == ui->PFilter) {
            ui::guarded([this] { PFilterDblClick(); });
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
        if (watched->property("LClickEvent").toBool()) {
            ui::guarded([&] { LClickEvent(qobject_cast<QLabel *>(watched)); });
            return true;
        }
        // The modifiers held while a grid row is clicked are stored in ShiftDurumu.
        if (watched == ui->DBG->tableView()->viewport())
            ShiftDurumu = static_cast<QMouseEvent *>(event)->modifiers();
        break;
    case QEvent::FocusIn:
        // Entering the record-detail grid first posts a new master record through RDBDEnter.
        if (ui->RDBD && watched == ui->RDBD->tableView())
            ui::guarded([this] { RDBDEnter(); });
        break;
    case QEvent::FocusOut:
        // Leaving the detail grid offers to save a modified row through DBDExit.
        if (ui->DBD && watched == ui->DBD->tableView())
            ui::guarded([this] { DBDExit(); });
        break;
    case QEvent::Wheel:
        // The wheel moves the dataset's current record, not the view. A turn up (positive delta)
        // moves back by GetNumScrollLines rows. The event is used up even when the set is closed,
        // so the view never scrolls by itself.
        for (grid::GridView *view : { ui->DBG, ui->RDBD, ui->DBD }) {
            if (!view || watched != view->tableView()->viewport())
                continue;
            const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
            db::DataSet *set = view->dataSet();
            if (delta != 0 && set && set->active())
                ui::guarded(
                    [&] { set->moveBy(delta > 0 ? -GetNumScrollLines() : GetNumScrollLines()); });
            view->update();
            return true;
        }
        break;
    case QEvent::WindowDeactivate:
        if (watched == this)
            FormDeactivate();
        break;
    default:
        break;
    }
    // Every event not stopped above goes on to the base form's filter.
    return TFormML::eventFilter(watched, event);
}
