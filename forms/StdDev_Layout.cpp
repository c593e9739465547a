// The standard form's column layouts, its form-design reset and the paste from a spreadsheet.

#include "forms/StdDevUi.h"

#include "core/Errors.h"
#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/grid/GridView.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QSaveFile>
#include <QTableView>

#include <memory>

namespace {

// Reads a configuration value through FSDM. When FSDM is null, the given default comes back
// unchanged.
QString setting(const QString &section, const QString &key, const QString &def)
{
    return FSDM ? FSDM->ReadConfig(section, key, def) : def;
}

// The grid's columns as the user sees them: shown ones, in the order shown.
QList<int> shownColumns(const grid::GridView *view)
{
    QList<int> columns;
    const QHeaderView *header = view->tableView()->horizontalHeader();
    // Walks the header by visual position and maps each position to its model column with
    // logicalIndex. If the user dragged model column 3 to the front, v = 0 yields 3, so the list
    // follows the screen order, not the model order.
    for (int v = 0; v < header->count(); ++v) {
        const int col = header->logicalIndex(v);
        // Hidden columns and columns without a bound field are left out. Every returned column
        // therefore has a non-null columnField, which callers dereference without checking.
        if (view->columnVisible(col) && view->columnField(col))
            columns << col;
    }
    return columns;
}

// Prefers the model's header text. Only when there is no model or no valid header does it fall
// back to the field's display label, and that needs columnField(col) to be non-null.
QString columnCaption(const grid::GridView *view, int col)
{
    const QVariant caption = view->tableView()->model()
        ? view->tableView()->model()->headerData(col, Qt::Horizontal, Qt::DisplayRole)
        : QVariant();
    return caption.isValid() ? caption.toString() : view->columnField(col)->displayLabel();
}

} // namespace

// Splits the text into rows on LF and each row into cells on tab. Blank lines in the middle stay
// as one-cell rows, and rows may differ in width. For A, tab, B, CR, LF, C, CR, LF the lines are
// "A tab B CR", "C CR" and an empty line. The trailing blank is dropped and the CRs are chopped,
// giving [[A, B], [C]].
QList<QStringList> TFStdDev::PastedCells(const QString &text)
{
    QList<QStringList> rows;
    QStringList lines = text.split(QLatin1Char('\n'));
    // A spreadsheet ends its copy with a line break.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        QStringList cells = line.split(QLatin1Char('\t'));
        // A row wider than MaxPastedCells stops the whole parse with InvalidInput. The row is
        // reported as i + 1, so the second pasted line reads as 2.
        if (cells.size() > MaxPastedCells)
            throw errors::InvalidInput(QStringLiteral("Satır %1: en fazla %2 hücre aktarılabilir "
                                                      "(%3 hücre var).")
                                           .arg(i + 1)
                                           .arg(MaxPastedCells)
                                           .arg(cells.size()));
        // Overlong cells are cut to MaxPastedCellLength characters without any message, unlike the
        // cell-count limit above.
        for (QString &cell : cells)
            cell = cell.left(MaxPastedCellLength);
        rows << cells;
    }
    return rows;
}

void TFStdDev::ListeAlanlariniKaydet()
{
    if (!FSDM)
        return;
    // When this setting is exactly "1", the system password must be given first. A refused
    // password returns before any file is touched.
    if (setting(QStringLiteral("Genel"), QStringLiteral("Form Tasarımını Kaydet Şifreli"),
            QStringLiteral("0"))
            == QLatin1String("1")
        && !FSDM->AskSystemPassword())
        return;
    // Both files below take their names from TnmFile2, so an empty name leads to
    // setLayoutFileNames first.
    if (TnmFile2.isEmpty())
        setLayoutFileNames();
    // mkpath creates any missing folders on the way, so the file can be created where its folder
    // did not exist yet.
    QDir().mkpath(QFileInfo(TnmFile2).absolutePath());
    ini::IniFile layouts(TnmFile2);
    // Auto-save is off, so the writes for all three grids reach disk once, in updateFile below.
    layouts.setAutoSave(false);
    for (grid::GridView *view : { ui->DBG, ui->DBD, ui->RDBD }) {
        if (!view)
            continue;
        view->saveLayout(layouts, view->objectName());
        layouts.writeBool(view->objectName(), QStringLiteral("Footer"), view->footerVisible());
        // GroupFooters is stored as a bool: any visibility other than Never is saved as true.
        layouts.writeBool(view->objectName(), QStringLiteral("GroupFooters"),
            view->groupFooters() != grid::GridView::Visibility::Never);
    }
    layouts.updateFile();

    QStringList lines;
    for (int col : shownColumns(ui->DBG))
        lines << ui->DBG->columnField(col)->fieldName() + QLatin1Char('=')
                + columnCaption(ui->DBG, col);
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed open,
    // a short write or a failed commit leaves the old captions file in place and goes to
    // ShowErrorAndAbort with the path and the error text.
    QSaveFile captions(TnmFile2 + QStringLiteral(".ini"));
    // Lines are UTF-8 with CRLF, and the last one ends with CRLF too. Columns STOKID captioned
    // Stok and ADI captioned Ad give STOKID=Stok, CRLF, ADI=Ad, CRLF.
    const QByteArray bytes = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    if (!captions.open(QIODevice::WriteOnly) || captions.write(bytes) != bytes.size()
        || !captions.commit())
        FSDM->ShowErrorAndAbort(
            QStringLiteral("%1 yazılamadı: %2")
                .arg(QDir::toNativeSeparators(captions.fileName()), captions.errorString()));
}

// Deletes the saved layout file TnmFile2, then runs AlanlariOku. Only TnmFile2 is removed; the
// captions file with .ini appended stays. A file that exists but cannot be removed goes to
// ShowErrorAndAbort when FSDM is present.
void TFStdDev::AKolonTasSifirlaExecute()
{
    if (!TnmFile2.isEmpty() && QFile::exists(TnmFile2) && !QFile::remove(TnmFile2) && FSDM)
        FSDM->ShowErrorAndAbort(
            QStringLiteral("%1 silinemedi").arg(QDir::toNativeSeparators(TnmFile2)));
    AlanlariOku();
}

// After a confirmation, deletes this form's rows from FORMDETAY and FORMLAR, and optionally the
// layout file. Without FSDM or with a refused confirmation, nothing happens.
void TFStdDev::AFormSilExecute()
{
    if (!FSDM
        || !FSDM->ConfirmMsg(QStringLiteral("Kullanıcı Form Dizaynı Silinecektir; Emin misiniz ?")))
        return;
    // Each step is tried; the closing advice comes whatever failed.
    auto step = [](const std::function<void()> &work) {
        // Each step runs on its own. A SilentAbort is dropped without a message, any other
        // std::exception is shown through ShowMsg, and the next step still runs either way.
        try {
            work();
        } catch (const ui::SilentAbort &) {
        } catch (const std::exception &e) {
            FSDM->ShowMsg(TFSDM::FailureInWords(e), e);
        }
    };
    const QString key = TFSDM::SqlQuoted(FormKey());
    // FORMDETAY rows are deleted before the FORMLAR row; a failure in the first delete does not
    // stop the second.
    step([&] { FSDM->RunSql(QStringLiteral("DELETE FROM FORMDETAY WHERE FORMADI=") + key); });
    step([&] { FSDM->RunSql(QStringLiteral("DELETE FROM FORMLAR WHERE FORMADI=") + key); });
    step([&] {
        // The layout file is deleted only on a positive answer. A file that cannot be removed
        // gives a plain message, not an abort.
        if (FSDM->AskYesNoCancel(QStringLiteral("Kolon Tasarımları da Silinsin mi ?"))
            && QFile::exists(TnmFile2) && !QFile::remove(TnmFile2))
            FSDM->ShowMsg(QStringLiteral("%1 silinemedi").arg(QDir::toNativeSeparators(TnmFile2)));
    });
    FSDM->ShowMsg(QStringLiteral("Lütfen Formu Kapatıp Tekrar Açınız"));
}

void TFStdDev::AExceldenOkuExecute()
{
    ExceldenOku(QGuiApplication::clipboard()->text());
}

// Imports tab-separated lines into tGrid through DBG, or into FtRec through RDBD on the record
// page. Each line is added by AEkleExecute and stored by AKaydetExecute or post. Where the dataset
// has a connection, one transaction holds them all, so a failure rolls back every line stored
// before it.
void TFStdDev::ExceldenOku(const QString &pasted)
{
    if (!FSDM)
        return;
    if (!FSDM->ConfirmMsg(
            QStringLiteral("Excelden Kolon Başlıkları ile  Hafızaya Aldığınız Satırları ")
            + ui->mnuFormCaption->text() + QStringLiteral(" ne  Kopyalacaktır ; Emin misiniz ?")))
        return;
    // A row being typed is stored first, as before a new filter.
    if (isRecordPage() && FtRec && FtRec->active() && FtRec->state() != db::dsBrowse)
        FtRec->post();
    else
        PostBeforeFilter();
    // onRecord needs the record page, RDBD and FtRec together. Otherwise even the record page
    // pastes into DBG and tGrid.
    const bool onRecord = isRecordPage() && ui->RDBD && FtRec;
    grid::GridView *view = onRecord ? ui->RDBD : ui->DBG;
    db::DataSet *target = onRecord ? FtRec : static_cast<db::DataSet *>(tGrid);
    if (!view || !target)
        return;
    // Rows come in as "Ekle" makes them, so where it is off nothing is pasted.
    UpdateActionStates();
    // UpdateActionStates has just refreshed AEkle for the current page and dataset. If adding is
    // off, the import stops here with a rights message.
    if (!ui->AEkle->isEnabled())
        FSDM->ShowErrorAndAbort(QStringLiteral("Yetkiniz Yok"));

    if (pasted.trimmed().isEmpty())
        FSDM->ShowErrorAndAbort(QStringLiteral("Önce aktarmak istediğiniz satırları excelden kolon "
                                               "başlıkları ile birlikte hafızaya kopyalayınız!"));
    QList<QStringList> rows;
    try {
        // A row with too many cells becomes an abort carrying the InvalidInput text. No row has
        // been touched yet.
        rows = PastedCells(pasted);
    } catch (const errors::InvalidInput &e) {
        FSDM->ShowErrorAndAbort(QString::fromUtf8(e.what()));
    }
    // A yes makes the first pasted row the header row: data starts at row index 1 and cells are
    // matched by header text. Otherwise cells are matched by position.
    const bool withHeaders
        = FSDM->AskYesNoCancel(QStringLiteral("İlk satırda kolon başlıkları var mı?"));

    // Where each cell goes: a field name, or empty to skip it.
    QStringList targets;
    QString missing;
    if (withHeaders) {
        // Each header is tried in order: a field name equal to the trimmed header, then a display
        // label equal to the untrimmed header, then a grid column caption. targets keeps one entry
        // per header, so cell k goes to targets[k].
        for (const QString &header : rows.first()) {
            QString name;
            if (db::Field *f = target->findField(header.trimmed()))
                name = f->fieldName();
            for (int i = 0; name.isEmpty() && i < target->fieldCount(); ++i)
                if (target->field(i)->displayLabel() == header)
                    name = target->field(i)->fieldName();
            for (int col = 0; name.isEmpty() && col < view->columnCount(); ++col)
                if (view->columnField(col) && columnCaption(view, col) == header)
                    name = view->columnField(col)->fieldName();
            // The two stock headers stand for STOKID when the dataset has that field. Their cells
            // are not stored as text but turned into an id by stockId further down.
            if (name.isEmpty()
                && (header == QStringLiteral("Stok Adı") || header == QLatin1String("Stok Kodu")))
                if (target->findField(QStringLiteral("STOKID")))
                    name = QStringLiteral("STOKID");
            // Keys the database gives and fields that take no value are not written.
            if (!name.isEmpty()) {
                const db::Field *f = target->findField(name);
                // A read-only or auto-increment match gets an empty target, so its cells are
                // skipped without being listed as missing.
                if (f->readOnly() || f->isAutoIncrement())
                    name.clear();
            } else {
                // Unmatched headers are collected as ", [name]". mid(1) below drops the first
                // comma, so headers X and Y show as " [X], [Y]".
                missing += QStringLiteral(", [") + header + QLatin1Char(']');
            }
            targets << name;
        }
        // Asked once, before anything is stored: the answer is the same for every line.
        if (!missing.isEmpty()
            && !FSDM->AskYesNoCancel(
                QStringLiteral("Aşağıdaki alanlar bulunamadı. Bu alanlar aktarılmadan devam "
                               "edilsin mi ?")
                + QStringLiteral("\r\r") + missing.mid(1)))
            FSDM->ShowErrorAndAbort(QStringLiteral("Kullanıcı İsteği İle İptal Edildi."));
    } else {
        // Without headers, cells follow the grid's shown columns in screen order. With KOD, an
        // auto-increment ID and ADI shown, targets are KOD, empty and ADI. The second cell is
        // skipped and a fourth cell has no target.
        for (int col : shownColumns(view)) {
            const db::Field *f = view->columnField(col);
            targets << (f->readOnly() || f->isAutoIncrement() ? QString() : f->fieldName());
        }
    }

    // The lookup query exists only when the dataset has STOKID and a STOK table exists. Otherwise
    // stockId returns an empty value and STOKID stays as AEkleExecute left it.
    std::unique_ptr<db::Query> stock;
    if (target->findField(QStringLiteral("STOKID")) && FSDM->TableExists(QStringLiteral("STOK"))) {
        stock = std::make_unique<db::Query>();
        stock->setConnection(FSDM->DB);
    }
    // A stock name or code as its STOKID; an empty value when none matches.
    auto stockId = [&](const QString &column, const QString &value) -> QVariant {
        if (!stock)
            return {};
        // One query serves every cell, so it is closed before its SQL is replaced. The column is
        // ADI or KODU from the caller, and the cell text is bound as V.
        stock->close();
        stock->setSql(
            QStringLiteral("SELECT STOKID FROM STOK WHERE ") + column + QStringLiteral(" = :V"));
        stock->parameters().setValue(QStringLiteral("V"), value);
        stock->open();
        return stock->isEmpty() ? QVariant() : stock->field(0)->value();
    };

    db::Connection *connection = target->connection();
    FSDM->ShowWaitForm(QStringLiteral("Excelden Veriler Okunuyor"));
    // The destructor closes the wait form on every way out of this method, including the aborts
    // and rethrows below.
    struct CloseWait
    {
        ~CloseWait() { FSDM->CloseWaitForm(); }
    } closeWait;
    if (!target->active())
        target->open();
    // All rows or none: a bad row rolls back the rows before it.
    if (connection)
        connection->beginTrans();
    // Declared outside the try so the handler can name the failing line.
    int line = 0;
    try {
        for (line = withHeaders ? 1 : 0; line < rows.size(); ++line) {
            const QStringList &cells = rows.at(line);
            // Each line is a row of "Ekle": its right, the form's own new-row rules, and the
            // save of "Kaydet" with its required fields.
            if (!onRecord && !isListPage()) {
                // On the list side, each row first sets PC back to TSG and runs PCChange, so every
                // AEkleExecute starts from that page.
                ui->PC->setCurrentWidget(ui->TSG);
                PCChange(this);
            }
            AEkleExecute();
            // AEkleExecute can decline without throwing. A dataset not in insert state afterwards
            // counts as a refused row and ends the loop through a SilentAbort.
            if (target->state() != db::dsInsert)
                ui::abortSilently(); // "Ekle" said why it made no row
            // k stops at the shorter of the line and targets. Extra cells are ignored, and fields
            // past a short line keep the values AEkleExecute gave them.
            for (int k = 0; k < cells.size() && k < targets.size(); ++k) {
                if (targets.at(k).isEmpty())
                    continue;
                db::Field *f = target->findField(targets.at(k));
                // With headers, k is below the header count because targets has one entry per
                // header, so this index is in range.
                const QString header = withHeaders ? rows.first().at(k) : QString();
                if (f->fieldName().compare(QLatin1String("STOKID"), Qt::CaseInsensitive) == 0
                    && (header == QStringLiteral("Stok Adı")
                        || header == QLatin1String("Stok Kodu"))) {
                    const QVariant id
                        = stockId(header == QStringLiteral("Stok Adı") ? QStringLiteral("ADI")
                                                                       : QStringLiteral("KODU"),
                            cells.at(k));
                    // A name or code with no match, or a null id, leaves STOKID untouched instead
                    // of stopping the import.
                    if (id.isValid() && !id.isNull())
                        f->setValue(id);
                    continue;
                }
                // An empty cell clears the field rather than storing an empty string.
                if (cells.at(k).isEmpty())
                    f->clear();
                else
                    f->setAsString(cells.at(k));
            }
            // The record grid posts the row directly. The list goes through AKaydetExecute, so the
            // form's save rules and required fields apply.
            if (onRecord) {
                target->post();
            } else {
                // The save keeps the form open on its page whatever mode it was opened in.
                KaydettenSonraKapatma = true;
                AKaydetExecute();
            }
            // The total counts the header row: a header plus ten data lines shows 1/11 up to
            // 10/11.
            FSDM->SetWaitFormText(
                QStringLiteral("Excelden Satırlar Alınıyor %1/%2").arg(line).arg(rows.size()));
            // Lets the wait form repaint while holding back keys and clicks until the import ends.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        // Cached updates are applied inside the transaction, before the commit, so they succeed or
        // fail with it.
        if (target->cachedUpdates())
            target->updateBatch();
        if (connection)
            connection->commitTrans();
        if (!onRecord && !isListPage()) {
            ui->PC->setCurrentWidget(ui->TSG);
            PCChange(this);
        }
    } catch (const std::exception &e) {
        // A SilentAbort is a refusal already explained to the user. Anything else is described
        // through FailureInWords.
        const bool stopped = dynamic_cast<const ui::SilentAbort *>(&e);
        // A row that stopped silently was refused by "Ekle" or "Kaydet", which said why.
        const QString reason
            = stopped ? QStringLiteral("satır eklenemedi") : TFSDM::FailureInWords(e);
        // The half-made row is cancelled and pending cached updates are dropped before the
        // rollback, so nothing of the failed import stays in the dataset.
        if (target->state() != db::dsBrowse)
            target->cancel();
        if (target->cachedUpdates())
            target->cancelBatch();
        // Rolls back only while a transaction is still open, since the failure may have come from
        // the commit itself.
        if (connection && connection->inTransaction())
            connection->rollbackTrans();
        // The rows shown must be the rows stored.
        target->close();
        target->open();
        if (!onRecord && !isListPage()) {
            ui->PC->setCurrentWidget(ui->TSG);
            PCChange(this);
        }
        const QString text
            = QStringLiteral("Excelden aktarma durdu, hiçbir satır kaydedilmedi. Satır %1: %2")
                  .arg(line + 1)
                  .arg(reason);
        // A silent stop is reported through ShowErrorAndAbort; other errors go to ShowErrorMsg
        // together with the exception.
        if (stopped)
            FSDM->ShowErrorAndAbort(text);
        FSDM->ShowErrorMsg(text, e); // the engine's text and the statement are the details
    }
}
