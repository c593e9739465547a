/*
 * Runs the record cycle of a standard data form: adding, editing, copying, deleting, saving and
 * cancelling rows of the list dataset tGrid, of the record grid's dataset FtRec and of a detail
 * dataset, plus page changes, required-field checks, record history, document folders and
 * constants lookups. Editor values are pushed into fields by commitEditors, posted through
 * PostListDataSet or AKaydetExecute, and post failures go to tDBGPostError, which sorts them by
 * engine code through DbFaultOf. The current tab of PC decides which dataset an action works on,
 * and PCChange opens the datasets of the page shown and closes the others. setRecordDataSet chains
 * a BeforeInsert hook so the list row is posted before any record-grid row is made. Handlers
 * rethrow ui::SilentAbort untouched and turn other exceptions into messages.
 */
#include "forms/StdDevUi.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "forms/DBLookupCombo.h"
#include "forms/FormLinks.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/GridView.h"
#include "platform/ui/Application.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

#include <algorithm>

// Shared by every form: filterConstants and constantsKey set it to the section last used, built as
// dataset name, a dot, then the combo's data field.
QString TFStdDev::ConstantsSection;

namespace {

// A list the user may only read: a dataset that allows no kind of change.
bool readOnlyDataSet(const db::DataSet *ds)
{
    // qobject_cast gives null for a dataset that is not a TDDSet, so such a dataset never counts
    // as read-only; an empty set of update kinds means no insert, edit or delete is allowed.
    const auto *dd = qobject_cast<const TDDSet *>(ds);
    return dd && dd->eAllowedUpdateKinds() == TDDSet::TUpdateKinds();
}

// Only fields of kind fkData are copied by copyCurrentRow and named by the required-field message
// in tDBGPostError.
bool isDataField(const db::Field *f)
{
    return f->fieldKind() == db::fkData;
}

bool hasRecord(const db::DataSet *ds)
{
    // A null, closed or empty dataset all count as having no record, so callers may pass the
    // result of detailDataSet without a null check.
    return ds && ds->active() && !ds->isEmpty();
}

QString firstFieldText(const db::DataSet *ds)
{
    // The first field's text serves as the record key for SelectedRecordKey, the history filter
    // and the documents folder; with no record or no fields it is empty.
    return hasRecord(ds) && ds->fieldCount() > 0 ? ds->field(0)->asString() : QString();
}

QString tableOf(const db::DataSet *ds)
{
    // A TDDSet reports its table through TableNameFind, any other dataset through its update
    // table, and null gives an empty name.
    if (const auto *dd = qobject_cast<const TDDSet *>(ds))
        return dd->TableNameFind();
    return ds ? ds->updateTable() : QString();
}

// Opens a dataset; one whose table lacks declared columns gets them and opens again.
void openOrRepair(db::DataSet *ds)
{
    // Only the open is guarded; a failure after AddMissingFields is not caught here.
    try {
        ds->open();
    } catch (const ui::SilentAbort &) {
        // A user abort passes through, so it is never mistaken for a table that lacks columns.
        throw;
    } catch (const std::exception &) {
        // Any other failure of a TDDSet is taken as missing columns; for other datasets there is
        // no repair and the error goes on.
        if (auto *dd = qobject_cast<TDDSet *>(ds))
            FSDM->AddMissingFields(dd);
        else
            throw;
    }
}

void reopen(db::DataSet *ds)
{
    if (!ds)
        return;
    // A TDDSet reopens through its own CloseOpen; any other dataset is closed and opened, and null
    // is ignored.
    if (auto *dd = qobject_cast<TDDSet *>(ds)) {
        dd->CloseOpen();
        return;
    }
    ds->close();
    ds->open();
}

// Example: "12;34 56" splits into "12", "34" and "56"; runs of separators leave no empty parts.
QStringList codesOf(const QString &nativeCode)
{
    // ODBC gives every diagnostic record's number, joined.
    return nativeCode.split(QRegularExpression(QStringLiteral("[;,\\s]+")), Qt::SkipEmptyParts);
}

} // namespace

// ---- faults by code ----

TFStdDev::TDbFault TFStdDev::DbFaultOf(const std::exception &error)
{
    // Only a db::Error carries the engine and native codes needed for the lookup; every other
    // exception is dfOther.
    const auto *e = dynamic_cast<const db::Error *>(&error);
    if (!e)
        return dfOther;
    const db::Dialect &dialect = db::dialectFor(e->engine());
    // The first code the dialect recognises decides: with a reference code listed before a
    // duplicate-key code the result is dfReference.
    for (const QString &code : codesOf(e->nativeCode())) {
        switch (dialect.constraintFault(code)) {
        case db::Dialect::ConstraintFault::Reference:
            return dfReference;
        case db::Dialect::ConstraintFault::DuplicateKey:
            return dfDuplicateKey;
        case db::Dialect::ConstraintFault::None:
            break;
        }
    }
    return dfOther;
}

QString TFStdDev::ReferringTable(const std::exception &error, const QString &table)
{
    const auto *e = dynamic_cast<const db::Error *>(&error);
    if (!e)
        return {};
    // The dialect reads the table name out of the server's text; when it finds one, no catalogue
    // query is run.
    const QString named = db::dialectFor(e->engine()).referringTable(e->serverMessage());
    if (!named.isEmpty())
        return named;
    // An engine that does not name the table: the catalogue tells which tables refer to this one.
    if (!FSDM || !FSDM->DB || table.isEmpty())
        return {};
    // The catalogue query gets the table through parameter T and every row's first column is
    // collected; two referring tables A and B give "A, B", and none gives an empty string.
    try {
        QStringList referring;
        db::Query keys;
        keys.setConnection(FSDM->DB);
        keys.setSql(FSDM->DB->dialect().referringTablesSql());
        keys.parameters().setValue(QStringLiteral("T"), table);
        keys.open();
        for (; !keys.eof(); keys.next())
            referring << keys.field(0)->asString();
        return referring.join(QStringLiteral(", "));
    } catch (const std::exception &) {
        // The message goes out without the table rather than not at all.
        return {};
    }
}

// ---- small pieces ----

void TFStdDev::AddCloneIgnore(const QString &name)
{
    // ACogaltExecute skips these names when copying, matched without regard to case; CloneRecClick
    // passes an empty list and so ignores them.
    FIgnoreList << name;
}

// An empty CTSD gives an empty caption, not CTSR; otherwise the text of the list field named by
// CTSD is used, falling back to CTSR when that field is missing, empty or the list is closed.
QString TFStdDev::CTSD_Olustur() const
{
    if (CTSD.isEmpty())
        return {};
    if (tGrid && tGrid->active()) {
        if (db::Field *f = tGrid->findField(CTSD)) {
            const QString text = f->asString();
            if (!text.isEmpty())
                return text;
        }
    }
    return CTSR;
}

void TFStdDev::setRecordDataSet(db::DataSet *dataset)
{
    // Setting the same dataset again returns here; wrapping it twice would save tRecBeforeInsert
    // as the original and call itself on every insert.
    if (FtRec == dataset)
        return;
    // The previous dataset gets its own BeforeInsert back before the switch, so it no longer calls
    // this form.
    if (FtRec)
        FtRec->BeforeInsert = tRecOrgBeforeInsert;
    FtRec = dataset;
    tRecOrgBeforeInsert = nullptr;
    if (FtRec) {
        // The new dataset's own handler is kept and called by tRecBeforeInsert after the list
        // post; a null dataset only restores the old one.
        tRecOrgBeforeInsert = FtRec->BeforeInsert;
        FtRec->BeforeInsert = [this](db::DataSet &ds) { tRecBeforeInsert(ds); };
    }
}

void TFStdDev::tRecBeforeInsert(db::DataSet &dataset)
{
    // The rows of the record grid belong to the record: it must exist before they do. A master
    // that fails to post stops the insert, so no row points at a record that is not there.
    if (tGrid && tGrid->active() && tGrid->state() == db::dsInsert)
        PostListDataSet();
    // The dataset's own handler runs after the list post, so it sees the master saved.
    if (tRecOrgBeforeInsert)
        tRecOrgBeforeInsert(dataset);
}

void TFStdDev::commitEditors()
{
    // Pending editor values reach their fields when the editor loses the focus.
    if (QWidget *focus = QApplication::focusWidget()) {
        // Only a focus inside this form is cleared; another window's editor keeps its focus.
        if (focus == this || isAncestorOf(focus))
            focus->clearFocus();
    }
    // The record and detail grids may be gone, so each null grid is skipped.
    for (grid::GridView *view : { ui->DBG, ui->RDBD, ui->DBD }) {
        if (!view)
            continue;
        QTableView *table = view->tableView();
        // A cell editor shown as the index widget of the current cell loses focus so its value is
        // written back.
        if (QWidget *editor = table->indexWidget(table->currentIndex()))
            editor->clearFocus();
    }
}

void TFStdDev::clearOldRecord()
{
    // The slots stay; only their values are emptied.
    for (QVariant &v : OldRecord)
        v = QVariant();
}

void TFStdDev::PostListDataSet()
{
    // Nothing is posted when there is no list, it is closed, or it is browsing.
    if (!tGrid || !tGrid->active() || tGrid->state() == db::dsBrowse)
        return;
    try {
        tGrid->post();
    } catch (const ui::SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        // The failure is turned into messages by tDBGPostError instead of going on to the caller.
        tDBGPostError(*tGrid, e);
    }
}

void TFStdDev::tDBGPostError(db::DataSet &dataset, const std::exception &error)
{
    // What failed in words; the engine's text, the file and the statement are the details.
    const QString message = TFSDM::FailureInWords(error);
    auto *dd = qobject_cast<TDDSet *>(&dataset);

    // A key taken from a counter that fell behind the table: the counter is rebuilt from the
    // table and the record gets the next free key.
    if (DbFaultOf(error) == dfDuplicateKey && dd && dd->firstFieldTakesCounter()
        && dataset.state() != db::dsBrowse
        && FSDM->AskYesNoCancel(QStringLiteral("Sayaç Otomatik Düzeltilsin mi ?"))) {
        try {
            FSDM->RunSql(QStringLiteral("DELETE FROM SAYACLAR WHERE [TABLENAME] = ")
                + TFSDM::SqlQuoted(dd->TableNameFind()));
            // The new key is written while the row is still in insert or edit, so the next save
            // tries it.
            dataset.field(0)->setAsInteger(dd->SayacBul());
        } catch (const ui::SilentAbort &) {
            throw;
        } catch (const std::exception &repair) {
            FSDM->ShowErrorMsg(
                message + QStringLiteral("\n") + TFSDM::FailureInWords(repair), repair);
        }
        FSDM->ShowMsg(message + FSDM->TranslateOrKeep(QStringLiteral(" Hatası Düzeltildi")));
        // The silent abort ends the save without the general message below; the row stays in edit
        // with its new key.
        ui::abortSilently();
    }

    // The dataset's own refusal of an empty required field names the field.
    if (dataset.active() && dataset.state() != db::dsBrowse) {
        // Every empty required data field that is not auto-increment gets its own message, and
        // then the general message follows.
        for (db::Field *f : dataset.fields()) {
            if (isDataField(f) && f->required() && !f->isAutoIncrement() && f->isNull())
                FSDM->ShowErrorMsg(f->displayLabel()
                    + FSDM->TranslateOrKeep(QStringLiteral(" alanını doldurmak zorundasınız!")));
        }
    }
    FSDM->ShowErrorMsg(message, error);
}

// ---- record cycle ----

void TFStdDev::AEkleExecute()
{
    // Also run by a paste and by descendants, so the right and the definition are asked here
    // and not only by the button's state.
    if (!YetkiEkle)
        FSDM->ShowErrorAndAbort(QStringLiteral("Yetkiniz Yok"));
    // A list that takes no entry and has no record page makes no row (Enter in its last column
    // runs this too).
    if (isListPage() && !ListeGirisi && !ui->TSR)
        return;
    // On the record page with its grid shown, a new row goes to FtRec and not to the list; the
    // grid gets focus first and the dataset is opened on demand.
    if (isRecordPage() && recordGridVisible() && FtRec) {
        ui->RDBD->tableView()->setFocus();
        if (!FtRec->active())
            openOrRepair(FtRec);
        FtRec->append();
        ui->RDBD->focusWritableColumn();
        return;
    }
    // A pending list edit on the record page is saved first; declining the question leaves it and
    // adds nothing.
    if (isRecordPage() && tGrid->active() && tGrid->state() != db::dsBrowse) {
        if (!FSDM->ConfirmMsg(QStringLiteral(
                "Girdiğiniz bilgiler kaydedilerek yeni bir kayıt açılacaktır. Emin misiniz?")))
            return;
        AKaydetExecute();
    }
    // With Browser cleared, the save that ends this entry closes the form when AP is 1 or -1 and
    // otherwise returns to the list page.
    Browser = false;
    if (!tGrid->active())
        tGrid->open();
    // A read-only list gets a message and no row; the message does not abort.
    if (readOnlyDataSet(tGrid)) {
        FSDM->ShowMsg(QStringLiteral("Sadece Okuma Modu Aktif"));
        return;
    }
    tGrid->insert();
    RecordShow();
}

void TFStdDev::AYenileExecute()
{
    Browser = false;
    // The right decides, not the action's momentary state (an empty list disables it too).
    if (!YetkiYenile)
        FSDM->ShowErrorAndAbort(QStringLiteral("Yetkiniz Yok"));
    // An empty or closed list aborts, except in insert state, where the new row is the one edited.
    if ((!tGrid->active() || tGrid->isEmpty()) && tGrid->state() != db::dsInsert)
        FSDM->ShowErrorAndAbort(QStringLiteral("Kayıt Yok!"));
    if (readOnlyDataSet(tGrid)) {
        FSDM->ShowMsg(QStringLiteral("Sadece Okuma Modu"));
        return;
    }
    tGrid->edit();
    RecordShow();
}

void TFStdDev::AGorExecute()
{
    if (!hasRecord(tGrid))
        FSDM->ShowErrorAndAbort(QStringLiteral("Kayıt Yok!"));
    // Viewing turns the list's auto-edit off so the row is shown without entering edit.
    setListAutoEdit(false);
    RecordShow();
}

void TFStdDev::RecordShow()
{
    // The record page is used only while TSR still exists and is a tab of PC; PCChange is called
    // directly so datasets and caption are refreshed even when TSR was already current.
    if (ui->TSR && ui->PC->indexOf(ui->TSR) >= 0) {
        ui->PC->setCurrentWidget(ui->TSR);
        PCChange(this);
    } else {
        // The row is edited in the list: the cursor goes where typing is taken, the clicked
        // cell when it takes it (a key column would drop every key).
        ui->DBG->focusWritableColumn();
    }
}

// View rows count from 0 and recNo from 1; with nothing selected the current record is the one
// deleted.
void TFStdDev::deleteSelectedRows(grid::GridView *view, db::DataSet *dataset)
{
    QList<int> rows = view->selectedRows();
    if (rows.isEmpty() && hasRecord(dataset))
        rows << dataset->recNo() - 1;
    // Deleting from the highest row keeps lower numbers valid: rows 2 and 5 delete 5 then 2, while
    // in rising order the old row 5 would have moved to 4 after deleting 2.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : std::as_const(rows)) {
        dataset->setRecNo(row + 1);
        dataset->deleteRecord();
    }
}

void TFStdDev::deleteSelectedListRows()
{
    if (!hasRecord(tGrid))
        FSDM->ShowErrorAndAbort(QStringLiteral("Kayıt Yok!"));
    // With at most one row selected the focused row is selected, so the count asked about matches
    // what is deleted.
    if (ui->DBG->selectedRowCount() <= 1)
        ui->DBG->selectFocusedRow();
    // The question never names fewer than one row.
    const int count = qMax(1, ui->DBG->selectedRowCount());
    if (!FSDM->AskYesNoCancel(QString::number(count) + QLatin1Char(' ')
            + FSDM->TranslateOrKeep(
                QStringLiteral("Adet Seçili Kayıt Silinecektir. Emin misiniz ? "))))
        return;
    try {
        deleteSelectedRows(ui->DBG, tGrid);
        // Cached changes are sent to the server at once, so a server refusal is caught here
        // together with the delete.
        if (tGrid->cachedUpdates())
            tGrid->updateBatch();
    } catch (const ui::SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        // In SqlServerMode a reference fault names the referring tables; other failures get the
        // general message.
        if (SqlServerMode && DbFaultOf(e) == dfReference)
            FSDM->ShowErrorFmtAndAbort(
                QStringLiteral("Silinen kayıtla ilişkili kayıtlar olduğu için kayıt silinemiyor! "
                               "İlişkili tablo: %s"),
                { ReferringTable(e, tableOf(tGrid)) }, e);
        FSDM->ShowErrorMsg(TFSDM::FailureInWords(e), e);
    }
}

void TFStdDev::ASilExecute()
{
    // Record-grid rows are deleted without a question, unlike list rows.
    if (isRecordPage() && recordGridVisible() && FtRec) {
        if (hasRecord(FtRec))
            deleteSelectedRows(ui->RDBD, FtRec);
    } else if (!readOnlyDataSet(tGrid) && !isDetailPage()) {
        deleteSelectedListRows();
    }
    RecordNoShow();
}

void TFStdDev::KayitSil()
{
    // Unlike ASilExecute, this always works on the list, after setting IslemMode and emptying
    // OldRecord.
    IslemMode = QStringLiteral("SIL");
    clearOldRecord();
    if (!readOnlyDataSet(tGrid))
        deleteSelectedListRows();
    RecordNoShow();
}

void TFStdDev::copyCurrentRow(db::DataSet *source, const QStringList &ignore, bool autoIncOnly)
{
    // Values are read before insert, because insert moves to a new empty row; they are saved by
    // position so index i matches the field.
    const QList<db::Field *> all = source->fields();
    QVariantList saved;
    saved.reserve(all.size());
    for (db::Field *f : all)
        saved << f->value();
    source->insert();
    for (int i = 0; i < all.size(); ++i) {
        db::Field *f = all.at(i);
        // Non-data, null, auto-increment and read-only fields are never copied, whatever
        // autoIncOnly says.
        if (!isDataField(f) || saved.at(i).isNull() || f->isAutoIncrement() || f->readOnly())
            continue;
        // With autoIncOnly true the name rules below are skipped, so key-like fields are copied
        // too.
        if (!autoIncOnly) {
            const QString up = f->fieldName().toUpper();
            // Keys are never copied: the new row gets its own.
            if (ignore.contains(f->fieldName(), Qt::CaseInsensitive) || up == u"ID"
                || up.contains(QLatin1String("OTOID")) || (i == 0 && up.contains(u"ID")))
                continue;
        }
        f->setValue(saved.at(i));
    }
}

void TFStdDev::ACogaltExecute()
{
    db::DataSet *source = nullptr;
    // The list is copied on the list page; the record grid on the record page with its grid shown;
    // anything else does nothing.
    if (isListPage() && hasRecord(tGrid))
        source = tGrid;
    else if (isRecordPage() && recordGridVisible() && hasRecord(FtRec))
        source = FtRec;
    if (!source)
        return;
    // Only a list copy needs the right and the list entry rule that AEkleExecute also keeps.
    if (source == tGrid && !YetkiCogalt)
        FSDM->ShowErrorAndAbort(QStringLiteral("Yetkiniz Yok"));
    if (source == tGrid && !ListeGirisi && !ui->TSR)
        return;
    copyCurrentRow(source, FIgnoreList, false);
    if (source == tGrid) {
        RecordShow();
    } else {
        ui->RDBD->tableView()->setFocus();
        ui->RDBD->focusWritableColumn();
    }
}

void TFStdDev::CloneRecClick()
{
    // Unlike ACogaltExecute, no right is checked and FIgnoreList is not used.
    IslemMode = QStringLiteral("COGALT");
    clearOldRecord();
    if (!hasRecord(tGrid))
        return;
    copyCurrentRow(tGrid, {}, false);
    RecordShow();
}

void TFStdDev::ASecExecute()
{
    // Outside selection mode the button only shows the record page.
    if (!SecModu) {
        RecordShow();
        return;
    }
    // The current list row's key and result 99 go back to the caller that opened this form for
    // selection.
    SelectedRecordKey = firstFieldText(tGrid);
    SecModu = false;
    Secildi = true;
    done(99);
}

void TFStdDev::AKaydetExecute()
{
    ui::WaitCursor wait;
    // A print asks for one save that keeps the page; the request ends with this save.
    struct ResetAfterSave
    {
        bool &flag;
        ~ResetAfterSave() { flag = false; }
    } reset { KaydettenSonraKapatma };

    // Editor values must reach their fields before the required check and the post read them.
    commitEditors();
    // The list grid's own dataset becomes tGrid when it is a TDDSet; a dataset other than tDBG
    // without a connection borrows tDBG's.
    if (auto *viewSet = qobject_cast<TDDSet *>(ui->DBG->dataSet()))
        tGrid = viewSet;
    if (tGrid != tDBG && !tGrid->connection())
        tGrid->setConnection(tDBG->connection());
    // A missing required field aborts here, before anything is posted.
    ZorunluAlanKontrol();

    // The list is posted and its batch sent before FtRec, so the master exists before its rows.
    if (tGrid->active()) {
        PostListDataSet();
        if (tGrid->cachedUpdates())
            tGrid->updateBatch();
    }
    if (FtRec && FtRec->active()) {
        if (FtRec->state() != db::dsBrowse)
            FtRec->post();
        if (FtRec->cachedUpdates()) {
            // The filter is off during updateBatch so changes to hidden rows are sent too, and it
            // is restored on both success and failure.
            const bool wasFiltered = FtRec->filtered();
            FtRec->SetFiltered(false);
            try {
                FtRec->updateBatch();
            } catch (...) {
                FtRec->SetFiltered(wasFiltered);
                throw;
            }
            FtRec->SetFiltered(wasFiltered);
        }
        // FtRec is closed after the save unless the page is kept, so PCChange reopens it fresh.
        if (!KaydettenSonraKapatma)
            FtRec->close();
    }
    UpdateBatch_DigerDetayTablolar();

    if (!KaydettenSonraKapatma) {
        // AP of 1 or -1, or Browser, records the key; unless Browser, the form then ends, a modal
        // one with Accepted; other cases return to the list page.
        if (AP == 1 || AP == -1 || Browser) {
            SelectedRecordKey = firstFieldText(tGrid);
            if (!Browser) {
                if (Modal)
                    done(QDialog::Accepted);
                else
                    close();
            }
        } else {
            ui->PC->setCurrentWidget(ui->TSG);
            PCChange(this);
        }
    }
}

void TFStdDev::BtnVazgecClick(QObject *)
{
    commitEditors();
    // A change counts when fields are unsaved, a new row is open or cached changes wait.
    const bool changed = tGrid->active()
        && (tGrid->HasUncommittedChanges() || (tGrid->state() == db::dsInsert)
            || tGrid->pendingCount() > 0);
    if (changed
        && !FSDM->ConfirmMsg(
            QStringLiteral("Yaptığınız değişiklikler kaydedilmeyecek ! Emin misiniz ?")))
        return;
    // The record page, and with it the record grid, may have been removed as empty.
    if (ui->RDBD && ui->RDBD->dataSource() && FtRec && FtRec->active()) {
        FtRec->cancel();
        if (FtRec->cachedUpdates())
            FtRec->cancelBatch();
        FtRec->close();
    }
    if (tGrid->active()) {
        tGrid->cancel();
        if (tGrid->cachedUpdates())
            tGrid->cancelBatch();
    }
    // AP of 1 closes the form; any other value returns to the list page.
    if (AP == 1) {
        close();
    } else {
        ui->PC->setCurrentWidget(ui->TSG);
        PCChange(this);
    }
}

void TFStdDev::tDBGAfterCancel()
{
    // Cancelling the list also drops the other detail tables' batches.
    CancelBatch_DigerDetayTablolar();
}

// ---- required fields ----

void TFStdDev::ZorunluAlanKontrol()
{
    // "AD, SOYAD,," gives "AD" and "SOYAD"; the list is refreshed even when the check below is
    // skipped.
    ZorunluAlanlar = ZorunluAlan.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString &name : ZorunluAlanlar)
        name = name.trimmed();
    if (!isVisible() || !tGrid->active())
        return;
    // The first empty field aborts; names that match no field are ignored, and an empty text
    // counts as missing.
    for (const QString &name : std::as_const(ZorunluAlanlar)) {
        db::Field *f = tGrid->findField(name);
        if (f && (f->isNull() || f->asString().isEmpty()))
            FSDM->ShowErrorFmtAndAbort(
                QStringLiteral("%s Alanı Doldurulması Zorunludur. Lütfen Kaydetmeden Önce Bu "
                               "Alanı Doldurunuz"),
                { f->displayLabel() });
    }
}

void TFStdDev::AZorunluExecute()
{
    // A UserLevel below 5 is refused.
    if (UserLevel < 5)
        FSDM->ShowErrorAndAbort(
            QStringLiteral("Yetki Seviyesi 5 ten küçük olduğu için yapılamaz."));
    if (!tGrid->active())
        tGrid->open();
    QStringList names;
    QStringList ticked;
    for (db::Field *f : tGrid->fields()) {
        names << f->fieldName();
        if (f->required())
            ticked << f->fieldName();
    }
    // The dialog changes ticked in place; a cancel leaves every field as it was.
    if (!links::ChooseFields(this, ui->AZorunlu->text(), names, ticked))
        return;
    QString list;
    // Each field gets its required flag, and the names are stored with a trailing comma, as in
    // "AD,SOYAD,", keyed by FormKey.
    for (db::Field *f : tGrid->fields()) {
        const bool required = ticked.contains(f->fieldName());
        f->setRequired(required);
        if (required)
            list += f->fieldName() + QLatin1Char(',');
    }
    FSDM->RunSql(QStringLiteral("UPDATE FORMLAR SET ZORUNLUALAN=") + TFSDM::SqlQuoted(list)
        + QStringLiteral(" WHERE FORMADI=") + TFSDM::SqlQuoted(FormKey()));
}

// ---- pages ----

void TFStdDev::PCChange(QObject *)
{
    const bool list = isListPage();
    // Grouping, footer and filter actions are shown only on the list page.
    for (QAction *a : { ui->AGruplama, ui->AAltBilgi, ui->AGrupAltBilgi, ui->AGFilitre })
        a->setVisible(list);
    ui::WaitCursor wait;

    // PStdT shows on the list page only with TarihFiltresiAktif, always on the detail page, and
    // never on the record page.
    ui->PStdT->setVisible(false);
    if (list) {
        ui->PStdT->setVisible(TarihFiltresiAktif);
    } else if (isDetailPage()) {
        ui->PStdT->setVisible(true);
        if (!DETAYTABLO.isEmpty())
            reopen(TDBD);
    }
    update();

    // Without a detail table the detail page and its grid are gone.
    if (ui->DBD && ui->DBD->dataSource() && tDetay) {
        if (isDetailPage()) {
            if (!tDetay->active())
                openOrRepair(tDetay);
            tDetay->last();
        } else if (tDetay->active()) {
            tDetay->close();
        }
    }
    // FtRec is likewise open only on the record page, so leaving it drops its unsaved state.
    if (FtRec) {
        if (isRecordPage()) {
            if (!FtRec->active())
                openOrRepair(FtRec);
        } else if (FtRec->active()) {
            FtRec->close();
        }
    }
    ui->mnuFormCaption->setText(list ? CTSG : CTSD_Olustur());
}

void TFStdDev::ADetayExecute(QObject *)
{
    if (ui->TSD && ui->PC->indexOf(ui->TSD) >= 0) {
        ui->PC->setCurrentWidget(ui->TSD);
        PCChange(this);
    }
}

// ---- detail page ----

db::DataSet *TFStdDev::detailDataSet() const
{
    // tDetay is preferred; TDBD is used only when it has a table name or command text, and null
    // makes every detail action below do nothing or abort.
    if (tDetay)
        return tDetay;
    // The design's own detail dataset, when a descendant gave it something to read.
    if (!TDBD->eTableName().isEmpty() || !TDBD->commandText().isEmpty())
        return TDBD;
    return nullptr;
}

void TFStdDev::ADYenileExecute()
{
    reopen(detailDataSet());
}

void TFStdDev::cxBtnHazirlaClick()
{
    reopen(detailDataSet());
}

void TFStdDev::ADYazdirExecute()
{
    // The detail page prints through the form's own print action.
    ui->AYazdir->trigger();
}

void TFStdDev::ADexcelExecute()
{
    if (db::DataSet *detail = detailDataSet())
        links::ExportDataSet(this, detail, ui->mnuFormCaption->text());
}

void TFStdDev::BtnDExcelClick()
{
    db::DataSet *detail = detailDataSet();
    // Unlike ADexcelExecute, an empty detail aborts with a message instead of exporting nothing.
    if (!hasRecord(detail))
        FSDM->ShowErrorAndAbort(QStringLiteral("Gönderilecek Kayıt Yok ! "));
    links::ExportDataSet(this, detail, ui->mnuFormCaption->text());
}

void TFStdDev::BtnDEkleClick()
{
    db::DataSet *detail = detailDataSet();
    if (!detail)
        return;
    if (!detail->active())
        openOrRepair(detail);
    detail->append();
}

void TFStdDev::BtnDSilClick()
{
    db::DataSet *detail = detailDataSet();
    if (!ui->DBD || !hasRecord(detail))
        return;
    // As on the list, a single or empty selection takes the focused row.
    if (ui->DBD->selectedRowCount() <= 1)
        ui->DBD->selectFocusedRow();
    const int count = qMax(1, ui->DBD->selectedRowCount());
    if (!FSDM->AskYesNoCancel(QString::number(count) + QLatin1Char(' ')
            + FSDM->TranslateOrKeep(
                QStringLiteral("Adet Seçili Kayıt Silinecektir. Emin misiniz ? "))))
        return;
    // No cached batch is sent here; the deletes wait for a save.
    deleteSelectedRows(ui->DBD, detail);
}

void TFStdDev::BtnDCogaltClick()
{
    db::DataSet *detail = detailDataSet();
    // Only auto-increment and the general skips apply, so key-named detail fields are copied.
    if (hasRecord(detail))
        copyCurrentRow(detail, {}, true);
}

void TFStdDev::DBDExit()
{
    db::DataSet *detail = detailDataSet();
    // Only a modified row in edit is offered for posting; a declined question leaves the edit
    // pending.
    if (detail && detail->active() && detail->state() != db::dsBrowse && detail->modified()
        && FSDM->ConfirmMsg(
            QStringLiteral("Yaptığınız Değişiklikler Kaydedilmedi; Kaydetmek İster misiniz ?")))
        detail->post();
}

void TFStdDev::DBDNavigatorButtonsButtonClick(int button, bool *done)
{
    if (!ui->DBD)
        return;
    // Button 13 toggles auto column width; button 15 is only marked handled here.
    if (button == 13)
        ui->DBD->setAutoColumnWidth(!ui->DBD->autoColumnWidth());
    // done tells the caller that buttons 13 and 15 were handled.
    if ((button == 13 || button == 15) && done)
        *done = true;
}

// ---- record grid ----

void TFStdDev::RDBDDblClick()
{
    if (!FtRec)
        return;
    // A double-click adds a row, opening FtRec on demand.
    if (!FtRec->active())
        openOrRepair(FtRec);
    FtRec->append();
}

void TFStdDev::ARecSatirSilExecute()
{
    if (!ui->RDBD || !ui->RDBD->dataSource() || !hasRecord(FtRec))
        return;
    // Only the current row is deleted, after a question.
    if (FSDM->ConfirmMsg(QStringLiteral("Seçili Satır Silinecektir ; Emin misiniz ?")))
        FtRec->deleteRecord();
}

void TFStdDev::BBDosyadanOkuClick()
{
    if (!FtRec)
        return;
    // The filter pairs a caption and a pattern separated by "|".
    const QString file = TFSDM::PickOpenFileName(
        QStringLiteral("XML Dosyaları (*.xml)|*.xml|Tüm Dosyalar (*.*)|*.*"),
        ui->BBDosyadanOku->text());
    if (file.isEmpty())
        return;
    try {
        FtRec->loadFromFile(file);
    } catch (const ui::SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        FSDM->ShowErrorMsg(TFSDM::FailureInWords(e), e);
    }
}

void TFStdDev::RDBDNavigatorButtonsButtonClick(int button, bool *done)
{
    if (!ui->RDBD)
        return;
    if (button == 13) {
        ui->RDBD->setAutoColumnWidth(!ui->RDBD->autoColumnWidth());
    } else if (button == 15) {
        // Showing the filter row turns grid mode off and the filter on, without regard to case;
        // hiding reverses both.
        const bool shown = !ui->RDBD->filterRowVisible();
        ui->RDBD->setFilterRowVisible(shown);
        ui->RDBD->setGridMode(!shown);
        ui->RDBD->setFilterActive(shown);
        if (shown)
            ui->RDBD->setFilterCaseInsensitive(true);
    }
    if ((button == 13 || button == 15) && done)
        *done = true;
}

void TFStdDev::RDBDEnter()
{
    // Only a new list row matters: it must be saved before the record grid takes rows that refer
    // to it.
    if (!tGrid->active() || tGrid->state() != db::dsInsert)
        return;
    ZorunluAlanKontrol();
    try {
        PostListDataSet();
    } catch (const ui::SilentAbort &) {
        // The message is shown; the user goes on with the record.
        if (ui->TSR)
            ui->TSR->setFocus();
        throw;
    }
    // After the post the row goes back into edit so the user keeps working on it.
    tGrid->edit();
}

// ---- history and documents ----

QString TFStdDev::RecordHistoryFilter(db::DataSet *dataset)
{
    // The record's key and its table are each passed through SqlQuoted.
    return QStringLiteral("KAYITNO=") + TFSDM::SqlQuoted(firstFieldText(dataset))
        + QStringLiteral(" AND [TABLOADI]=") + TFSDM::SqlQuoted(tableOf(dataset));
}

void TFStdDev::openRecordHistory(db::DataSet *dataset)
{
    if (!dataset)
        return;
    links::OpenRecordLog(this, 0, RecordHistoryFilter(dataset));
}

void TFStdDev::AKayitGecmisiExecute()
{
    // AktifTableBul sets AktifTable; without one the list's record is used.
    AktifTableBul();
    openRecordHistory(AktifTable ? AktifTable : tGrid);
}

void TFStdDev::KaytTarihesiLog1Click()
{
    openRecordHistory(tGrid);
}

QString TFStdDev::SafeFileNameComponent(const QString &key)
{
    QString name;
    // Example: "A/B: c." becomes "A_B_ c." and the trailing dot is dropped, giving "A_B_ c"; a key
    // of only dots gives an empty name.
    for (const QChar c : key.trimmed()) {
        if (c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.' || c == u' ')
            name += c;
        else
            name += u'_';
    }
    // No dot names and no trailing dots or blanks: the name stays one plain folder.
    while (name.startsWith(u'.') || name.startsWith(u' '))
        name.remove(0, 1);
    while (name.endsWith(u'.') || name.endsWith(u' '))
        name.chop(1);
    return name.left(100);
}

void TFStdDev::DocumentsPlace(QString &folder, QString &nameFilter)
{
    const QString key = firstFieldText(tGrid);
    FBelgeBelgeNo = key;
    const QString part = SafeFileNameComponent(key);
    // Unless the setting is "1", each record gets a folder BELGELER/form/key, with "00" for an
    // empty key, and no name filter.
    if (FSDM->ReadConfig(QStringLiteral("Belgeler"),
            QStringLiteral("Belgeler Sabit Bir Klasorde Kullaniliyor"), QStringLiteral("0"))
        != u"1") {
        const QString form = SafeFileNameComponent(objectName());
        folder = FSDM->GetProgramFolder(QStringLiteral("BELGELER/") + form + QLatin1Char('/')
            + (part.isEmpty() ? QStringLiteral("00") : part));
        nameFilter.clear();
        return;
    }
    folder = FSDM->ReadConfig(QStringLiteral("Belgeler"), QStringLiteral("Belgeler Klasoru"),
        FSDM->GetProgramFolder(QStringLiteral("BELGELER")));
    // In the shared folder backslashes become slashes and a trailing slash is added before files
    // are matched by name.
    folder.replace(u'\\', u'/');
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // The record's own files: its key, then anything but a letter or digit ("1" is not "10").
    nameFilter = part.isEmpty() ? QStringLiteral("00[!0-9A-Za-z]*")
                                : part + QStringLiteral("[!0-9A-Za-z]*");
}

void TFStdDev::ABelgelerExecute()
{
    QString folder;
    QString nameFilter;
    DocumentsPlace(folder, nameFilter);
    // mkpath also succeeds when the folder exists.
    if (!QDir().mkpath(folder))
        FSDM->ShowErrorAndAbort(QStringLiteral("Klasör oluşturulamadı: ") + folder);
    links::OpenDocuments(this, folder, nameFilter);
}

// ---- constants lookups ----

QString TFStdDev::ConstantsCondition(const QString &section)
{
    // The section is upper-cased, so "tCari.Il" looks for "TCARI.IL".
    return QStringLiteral("SECTION = ") + TFSDM::SqlQuoted(section.toUpper())
        + QStringLiteral(" AND ACTIVE = 1 AND DELETED = 0");
}

namespace {

QString comboSection(const TDBLookupComboBox *combo)
{
    db::DataSet *ds = combo->dataSource() ? combo->dataSource()->dataSet() : nullptr;
    // A combo without a data source gives a section beginning with the dot.
    return (ds ? ds->objectName() : QString()) + QLatin1Char('.') + combo->dataField();
}

bool overConstants(const TDBLookupComboBox *combo)
{
    db::DataSet *list = combo->listSource() ? combo->listSource()->dataSet() : nullptr;
    // A combo counts as a constants lookup when its list dataset's name contains TSABITLER, in any
    // case.
    return list && list->objectName().contains(QLatin1String("TSABITLER"), Qt::CaseInsensitive);
}

// Sends F3 of a constants combo to the form.
class ConstantsKeys : public QObject
{
public:
    // Parented to the form, so it goes with it; one instance serves every constants combo.
    ConstantsKeys(TFStdDev *form, std::function<void(QObject *)> onF3)
        : QObject(form)
        , m_onF3(std::move(onF3))
    {
        setObjectName(QStringLiteral("ConstantsKeys"));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F3) {
            // The key is consumed so the combo does not also act on F3.
            ui::guarded([&] { m_onF3(watched); });
            return true;
        }
        // Every other event goes on to the combo.
        return false;
    }

private:
    std::function<void(QObject *)> m_onF3;
};

} // namespace

void TFStdDev::filterConstants(QObject *object)
{
    auto *combo = qobject_cast<TDBLookupComboBox *>(object);
    // One TSABITLER serves every combo, so it is filtered to this combo's section before the list
    // shows.
    if (!combo || !FSDM->TSABITLER)
        return;
    const QString section = comboSection(combo);
    FSDM->TSABITLER->SetFilterText(ConstantsCondition(section));
    FSDM->TSABITLER->SetFiltered(true);
    ConstantsSection = section;
}

void TFStdDev::constantsKey(QObject *object)
{
    auto *combo = qobject_cast<TDBLookupComboBox *>(object);
    if (!combo || !FSDM->TSABITLER)
        return;
    const QString condition = ConstantsCondition(comboSection(combo));
    ConstantsSection = comboSection(combo);
    // Result 99 is what ASecExecute returns on a selection; then the server filter is set, the
    // table reopened and the combo takes SelectedRecordKey; otherwise it is only reopened.
    if (links::OpenConstants(this, condition) == 99) {
        FSDM->TSABITLER->seteFilter(condition);
        FSDM->TSABITLER->CloseOpen();
        combo->setKeyValue(SelectedRecordKey);
    } else {
        FSDM->TSABITLER->CloseOpen();
    }
}

void TFStdDev::WireConstantsLookups()
{
    // A second call returns here, so no signal is connected twice and no menu item is added twice.
    if (m_recordWired)
        return;
    m_recordWired = true;

    connect(ui->RDBD, &grid::GridView::rowDoubleClicked, this, &TFStdDev::RDBDDblClick);
    // The record and detail grids' navigator buttons: 13 auto width, 15 filter row.
    auto navigator = [this](QMenu *menu, const QString &name, int button, const QString &caption,
                         void (TFStdDev::*handler)(int, bool *)) {
        // Each action belongs to the form even when the menu is null.
        auto *item = new QAction(caption, this);
        item->setObjectName(name);
        connect(item, &QAction::triggered, this, [this, button, handler] {
            // done is local and dropped; the menu needs no answer.
            bool done = false;
            (this->*handler)(button, &done);
        });
        if (menu)
            menu->addAction(item);
    };
    navigator(ui->RDBDPopup, QStringLiteral("RDBDNavigatorButton13"), 13,
        QStringLiteral("Otomatik Kolon Genişliği"), &TFStdDev::RDBDNavigatorButtonsButtonClick);
    navigator(ui->RDBDPopup, QStringLiteral("RDBDNavigatorButton15"), 15,
        QStringLiteral("Filtre Satırı"), &TFStdDev::RDBDNavigatorButtonsButtonClick);
    navigator(ui->DBDPopup, QStringLiteral("DBDNavigatorButton13"), 13,
        QStringLiteral("Otomatik Kolon Genişliği"), &TFStdDev::DBDNavigatorButtonsButtonClick);

    QList<TDBLookupComboBox *> combos;
    for (TDBLookupComboBox *combo : findChildren<TDBLookupComboBox *>()) {
        if (overConstants(combo))
            combos << combo;
    }
    // With no constants combo TSABITLER is not opened.
    if (combos.isEmpty() || !FSDM->TSABITLER)
        return;
    if (!FSDM->TSABITLER->active())
        FSDM->TSABITLER->open();
    auto *keys = new ConstantsKeys(this, [this](QObject *combo) { constantsKey(combo); });
    for (TDBLookupComboBox *combo : std::as_const(combos)) {
        combo->setListHeader(false);
        combo->setToolTip(QStringLiteral("Kayıt seçimi için F3 e basınız"));
        connect(combo, &TDBLookupComboBox::popupAboutToShow, this,
            [this, combo] { filterConstants(combo); });
        connect(
            combo, &TDBLookupComboBox::entered, this, [this, combo] { filterConstants(combo); });
        combo->installEventFilter(keys);
    }
}

// ---- published handlers ----

void TFStdDev::KYazClick()
{
    // A browsing list row is put into edit so the save posts it before the print runs.
    if (tGrid->active() && tGrid->state() == db::dsBrowse && hasRecord(tGrid))
        tGrid->edit();
    AKaydetExecute();
    ui->AYazdir->trigger();
}

void TFStdDev::DBGCellDblClick()
{
    AYenileExecute();
}

void TFStdDev::BtnPostClick()
{
    close();
    // Restores an override cursor set before the close.
    QApplication::restoreOverrideCursor();
}

void TFStdDev::SpeedButton2Click()
{
    Filitrele();
}

void TFStdDev::YetkiTanmlar1Click()
{
    AYetkilerExecute();
}

void TFStdDev::elefonRehberi1Click()
{
    links::OpenPhoneBook(this);
}

void TFStdDev::HesapMakinesi1Click()
{
    FSDM->RunCalculator();
}

void TFStdDev::Manual1Click()
{
    links::OpenManual(this, 0);
}

void TFStdDev::LanguageDesign1Click()
{
    // The file is the Lng folder plus the form's safe name and ".Lng".
    FSDM->OpenInNotepad(FSDM->GetProgramFolder(QStringLiteral("Lng"))
        + SafeFileNameComponent(objectName()) + QStringLiteral(".Lng"));
}

void TFStdDev::HepsiniSe1Click()
{
    ui->DBG->selectAll();
}

void TFStdDev::mnuTarihEsitleClick()
{
    // The end date is set to the start date; the next handler does the reverse.
    ui->SDTP2->setDate(ui->SDTP1->date());
}

void TFStdDev::mnuilktarihesitleClick()
{
    ui->SDTP1->setDate(ui->SDTP2->date());
}

void TFStdDev::PersianDateExit()
{
    auto *picker = qobject_cast<QDateEdit *>(sender());
    if (!picker || picker->text().trimmed().isEmpty() || !tGrid->active())
        return;
    // The picker's tooltip names the list field it writes; an empty picker, a closed list or an
    // unknown field changes nothing.
    db::Field *f = tGrid->findField(picker->toolTip());
    if (!f)
        return;
    // A browsing list is put into edit so the date can be written.
    if (tGrid->state() == db::dsBrowse)
        tGrid->edit();
    f->setValue(picker->date());
}

void TFStdDev::RaporFormat1Click()
{
    links::RunFormOutput(this, QStringLiteral("RaporFormat1"));
}

void TFStdDev::YazdrFormat1Click()
{
    links::RunFormOutput(this, QStringLiteral("YazdrFormat1"));
}

void TFStdDev::DetayRaporFormu1Click()
{
    links::RunFormOutput(this, QStringLiteral("DetayRaporFormu1"));
}

void TFStdDev::DetayYazdrFormu1Click()
{
    links::RunFormOutput(this, QStringLiteral("DetayYazdrFormu1"));
}

void TFStdDev::ReportClick()
{
    links::RunFormOutput(this, QStringLiteral("Report"));
}
