/*
 * Carries out the output actions of TFStdDev forms. RunStdDevOutput maps an action name to
 * printing through the report chooser, a print preview of the grid, the report designer, an export
 * to a workbook, HTML, XML or text, the station's Excel export, the text list report, or editing a
 * template; RegisterStdDevOutput installs it and a dataset exporter in the links hooks. The export
 * writers share one pattern: they walk a GridRows once and in order, report progress through
 * RowSteps, and stop when it returns false. HTML, XML and text go through StreamedFile, so a
 * stopped or failed export leaves an older file as it was, while the workbook is written to a
 * ".part" file and renamed over the target once whole.
 */
#include "output/StdDevOutput.h"

#include "core/Errors.h"
#include "core/Openers.h"
#include "core/SDM.h"
#include "data/DDSet.h"
#include "forms/FormLinks.h"
#include "forms/StdDevUi.h"
#include "output/ExcelExport.h"
#include "output/GridPages.h"
#include "output/GridPreview.h"
#include "output/GridRows.h"
#include "output/LCTuru.h"
#include "output/RaporSec.h"
#include "output/TsrFromGrid.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/grid/GridView.h"
#include "platform/grid/GroupModel.h"
#include "platform/sys/DateTimeValue.h"
#include "platform/sys/FormatSettings.h"
#include "platform/sys/Launcher.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/StoppableWait.h"
#include "platform/ui/WaitCursor.h"
#include "platform/xlsx/Workbook.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <cmath>

namespace output {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A file written as the rows come, in place of the old one only once it is whole.
class StreamedFile
{
public:
    // A file that cannot be opened throws at once, so a StreamedFile never exists without an open
    // QSaveFile.
    explicit StreamedFile(const QString &path)
        : m_file(path)
    {
        if (!m_file.open(QIODevice::WriteOnly))
            failed();
    }
    // Gives the file itself, for writers that write straight to it (XML) instead of through
    // bytes().
    QIODevice &device() { return m_file; }
    QByteArray &bytes() { return m_bytes; }
    // Writers append their UTF-8 to bytes() and call this; the buffer is written once it holds 1
    // MiB (1 << 20 bytes), which keeps memory bounded on long lists.
    void flushIfFull()
    {
        if (m_bytes.size() >= (1 << 20))
            flush();
    }
    // The last buffered bytes go out first; QSaveFile's commit then puts the file in place of any
    // old one, and it fails when an earlier write to the device failed.
    void commit()
    {
        flush();
        if (!m_file.commit())
            failed();
    }
    // Stopped: nothing is written and an older file stays as it was.
    bool cancel()
    {
        // Returns false so a writer can end with return file.cancel() as its stopped result.
        m_file.cancelWriting();
        return false;
    }

private:
    void flush()
    {
        // A short write throws; the buffer is cleared only after a whole write.
        if (m_file.write(m_bytes) != m_bytes.size())
            failed();
        m_bytes.clear();
    }
    [[noreturn]] void failed()
    {
        // Never returns: the file name and QSaveFile's error text go into the thrown failure.
        errors::throwFileFailure(
            m_file.fileName(), QStringLiteral("yazılamadı."), m_file.errorString());
    }
    QSaveFile m_file;
    QByteArray m_bytes;
};

// The progress of a walk over the rows, told every so many rows.
class RowSteps
{
public:
    // m_progress is held by reference, so the ExportProgress must outlive the walk; the writers
    // keep it as a parameter.
    RowSteps(const GridRows &rows, const ExportProgress &progress)
        : m_progress(progress)
        , m_total(rows.count())
    {
    }
    // False once the progress stopped the walk.
    bool step()
    {
        ++m_done;
        // Progress is asked only on every 1000th row, and an empty progress never stops. The total
        // is at least the number of rows done, so a count of 500 still gives (1000, 1000) on the
        // 1000th row.
        return !m_progress || m_done % 1000 != 0 || m_progress(m_done, std::max(m_total, m_done));
    }
    // The closing call reports done of done and can still stop the export, which the writers treat
    // like a stop in mid-walk.
    bool finish() { return !m_progress || m_progress(m_done, m_done); }
    qint64 done() const { return m_done; }

private:
    const ExportProgress &m_progress;
    qint64 m_total;
    qint64 m_done = 0;
};

TFSDM &module()
{
    // Every helper that needs settings or messages goes through here, so a missing system data
    // module throws instead of being dereferenced as null.
    if (!FSDM)
        throw std::logic_error("the system data module is not there");
    return *FSDM;
}

// The export folder of the user, made when missing.
QString userFolder()
{
    // UserFolder wins when set; otherwise the folder is Users/<user> under the program folder.
    QString folder = UserFolder;
    if (folder.isEmpty())
        folder = module().GetProgramFolder(QStringLiteral("Users/") + module().User);
    QDir().mkpath(folder);
    return folder;
}

void openExported(const QString &path)
{
    // A file the system cannot open still exists, so the message only says it was exported but not
    // opened.
    if (!sys::openFile(path))
        module().ShowMsg(ExportedButNotOpenedText(path));
}

// The grid of the page shown; null when the page has none.
grid::GridView *activeView(TFStdDev &form)
{
    // AktifTblViewBul sets AktifTblView, which is read right after.
    form.AktifTblViewBul();
    return form.AktifTblView;
}

// A dataset's controls and its scroll handler put back when the scope ends.
class QuietDataSet
{
public:
    // A null dataset makes the guard do nothing, both here and in the destructor.
    explicit QuietDataSet(db::DataSet *dataset, bool dropScroll)
        : m_dataset(dataset)
    {
        if (!m_dataset)
            return;
        m_dataset->disableControls();
        // Swapping takes the handler out and leaves the dataset with the empty handler that
        // m_scroll started with.
        if (dropScroll)
            std::swap(m_scroll, m_dataset->AfterScroll);
    }
    ~QuietDataSet()
    {
        if (!m_dataset)
            return;
        // Only a handler that was taken is put back, so a guard built with dropScroll false leaves
        // AfterScroll alone; controls are enabled again after the handler is back.
        if (m_scroll)
            m_dataset->AfterScroll = std::move(m_scroll);
        m_dataset->enableControls();
    }
    // Copies are barred because each copy would put the handler back and enable controls again.
    QuietDataSet(const QuietDataSet &) = delete;
    QuietDataSet &operator=(const QuietDataSet &) = delete;

private:
    db::DataSet *m_dataset;
    db::DataSet::Event m_scroll;
};

void sendGrid(TFStdDev &form, const QString &action)
{
    // A page with no grid, or a grid with no dataset, ends the action silently.
    grid::GridView *view = activeView(form);
    if (!view || !view->dataSet())
        return;
    GridRows rows(*view);
    const QString caption = form.windowTitle();
    QString path;
    if (action == QLatin1String("AExceleGonder")) {
        const QString folder = userFolder();
        // A name in use (an open workbook of the same day) is passed over.
        int number = QRandomGenerator::global()->bounded(100);
        path = QDir(folder).filePath(GridWorkbookName(caption, QDate::currentDate(), number));
        for (int tries = 0; QFileInfo::exists(path) && tries < 1000; ++tries)
            path = QDir(folder).filePath(GridWorkbookName(caption, QDate::currentDate(), ++number));
    } else {
        // Any action other than HTML and XML, ATextGonder included, gets "txt".
        const char *extension = action == QLatin1String("AHTMLGonder") ? "html"
            : action == QLatin1String("AXMLGonder")                    ? "xml"
                                                                       : "txt";
        // These names carry no date or number, so the same caption gives the same file, which is
        // replaced when a new export is whole.
        path = QDir(userFolder()).filePath(GridExportName(caption, QString::fromLatin1(extension)));
    }
    ui::StoppableWait wait(QStringLiteral("Liste aktarılıyor: %1").arg(QFileInfo(path).fileName()));
    // Each progress report polls the wait window, and its false ("Durdur") stops the writer.
    const ExportProgress progress
        = [&wait](qint64 done, qint64 total) { return wait.poll(done, total); };
    bool whole = false;
    if (action == QLatin1String("AExceleGonder")) {
        // Only a stored "1" writes numbers as text, the way the grid shows them.
        const bool asShown
            = module().ReadConfig(QStringLiteral("Excel"),
                  QStringLiteral("Sayi Formati Griddeki Gibi Olsun"), QStringLiteral("0"))
            == QLatin1String("1");
        // Workbooks only: the stack has no writer of the old binary format.
        module().ReadConfig(
            QStringLiteral("Excel"), QStringLiteral("XLSX Formatinda Olsun"), QString());
        whole = WriteGridWorkbook(rows, path, asShown, progress);
    } else if (action == QLatin1String("AHTMLGonder")) {
        whole = WriteGridHtml(rows, path, caption, progress);
    } else if (action == QLatin1String("AXMLGonder")) {
        whole = WriteGridXml(rows, path, caption, progress);
    } else {
        whole = WriteGridText(rows, path, progress);
    }
    // "Durdur": nothing was written, so nothing opens.
    if (whole)
        openExported(path);
}

// "Vorlane Excele Gönder": the grid's columns and rows as it shows them, in the station's sheet.
void frameworkExcel(TFStdDev &form)
{
    grid::GridView *view = activeView(form);
    if (!view || !view->dataSet())
        return;
    ui::WaitCursor wait;
    // The form's caption label, not the window title, names the export.
    ExportGridToExcelOrCsv(*view, form.ui->mnuFormCaption->text());
}

// "&Gönder": the grid as shown, in a print preview that draws each page as it is shown.
void previewGrid(TFStdDev &form)
{
    grid::GridView *view = activeView(form);
    if (!view || !view->dataSet())
        return;
    // The list's scroll handler is held back and its controls stay disabled for as long as the
    // preview runs.
    QuietDataSet quiet(form.tGrid, true);
    GridRows rows(*view);
    GridPreview preview(rows, form.windowTitle(), &form);
    // The page header and footer come from the form; the third text stays empty.
    preview.setPageTexts({ form.dxStdCPLink1PageHeader, form.dxStdCPLink1PageFooter, {} });
    preview.exec();
}

// "Ya&zdır": the report choice over the form's print folder and datasets.
void printEntry(TFStdDev &form)
{
    TFSDM &sdm = module();
    db::DataSet *list = form.tGrid;
    // An open list with rows but no selection gets its focused row selected (row 0 when the focus
    // is on the filter row), so the chooser has a row to run over.
    if (list && list->active() && !list->isEmpty() && form.ui->DBG->selectedRowCount() == 0) {
        if (form.ui->DBG->filterRowFocused())
            form.ui->DBG->setFocusedRow(0);
        form.ui->DBG->selectFocusedRow();
    }
    if (form.isRecordPage()) {
        // The save keeps the page and the record grid open for the print.
        form.KaydettenSonraKapatma = true;
        form.AKaydetExecute();
    }
    db::DataSet *record = form.recordDataSet();
    db::DataSet *detail = form.tDetay;
    // Record and detail are quieted but keep their scroll handlers; only the list loses its
    // handler.
    QuietDataSet quietList(list, true);
    QuietDataSet quietRecord(record, false);
    QuietDataSet quietDetail(detail, false);
    // Pending events other than user input are handled once the datasets are quiet and before the
    // chooser opens.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // The report folder is worked out once and kept on the form: the design folder plus the form's
    // object name and a slash. FOzelYazdirDizin adds a subfolder under it.
    if (form.RaporDizin.isEmpty())
        form.RaporDizin = sdm.GetRprTsrFolder() + form.objectName() + QLatin1Char('/');
    QString folder = form.RaporDizin;
    if (!form.FOzelYazdirDizin.isEmpty())
        folder += form.FOzelYazdirDizin + QLatin1Char('/');
    // A folder that cannot be made is reported through ShowErrorAndAbort with its native path.
    if (!QDir().mkpath(folder))
        sdm.ShowErrorAndAbort(QStringLiteral("%1 oluşturulamadı").arg(native(folder)));

    // The guard is declared after the quiet guards, so on any exit, a thrown one included, the
    // chooser is deleted, FRaporSec is cleared and PCChange runs before the datasets get their
    // controls and handler back.
    struct Chooser
    {
        TFStdDev &form;
        ~Chooser()
        {
            delete FRaporSec;
            FRaporSec = nullptr;
            form.PCChange(&form);
        }
    } chooser { form };
    FRaporSec = new TFRaporSec;
    FRaporSec->setFolder(folder);
    FRaporSec->setPrinters(QPrinterInfo::availablePrinterNames());
    // The first three report datasets are the list, the record and the detail; the fourth is the
    // form's child QBAKIYE (null when there is none) and the last two stay unbound.
    FRaporSec->ReportDataSets = { list, record, detail,
        form.findChild<db::DataSet *>(QStringLiteral("QBAKIYE")), nullptr, nullptr };
    // The branch table is passed only while it is open.
    if (sdm.tSube && sdm.tSube->active())
        FRaporSec->Branches = sdm.tSube;
    // A fresh report host for each print, over the form's datasets.
    FRaporSec->BindNewHost(folder);
    FRaporSec->DBG = form.ui->DBG;
    // The record grid is offered only when there is a record dataset.
    FRaporSec->RDBD = record ? form.ui->RDBD : nullptr;
    FRaporSec->Modal = true;
    // exec blocks until the chooser closes, and the guard above then tears it down.
    FRaporSec->exec();
}

// "Rapor Tasarım": the SQL report designer over the SELECT of the page's list.
void reportDesign(TFStdDev &form)
{
    // The designer needs the operation password; a refusal, or a page without an active table,
    // does nothing.
    if (!module().AskOperationPassword(QStringLiteral("Rapor Tasarıma Giriş Şifresi")))
        return;
    form.AktifTableBul();
    if (!form.AktifTable)
        return;
    // The designer opens over the SQL text of the page's active table.
    links::OpenReportDesigner(&form, form.AktifTable->commandText());
}

// The published "Listele": the text template of the form through the output kind.
void listReport(TFStdDev &form)
{
    TFSDM &sdm = module();
    // The output kind window must close with OK, and an empty or closed list is refused before the
    // question.
    if (sdm.ShowFormWithRights(FLCTuru, 0, &form) != mrOk)
        return;
    db::DataSet *list = form.tGrid;
    if (!list || !list->active() || list->isEmpty())
        sdm.ShowErrorAndAbort(QStringLiteral("Yazdırılacak Kayıt Yok ! "));
    const QString caption = form.ui->mnuFormCaption->text();
    if (!sdm.AskYesNoCancel(caption + QLatin1Char(' ')
            + sdm.TranslateOrKeep(QStringLiteral("Yazdırılacaktır. Emin misiniz ? "))))
        return;
    QuietDataSet quiet(list, false);
    // ReportTitle is process-wide and is set before the list prints. The template name is the
    // first 8 characters of the form's object name plus ".Lst", so "ABCDEFGHIJ" gives
    // "ABCDEFGH.Lst".
    ReportTitle = caption;
    openers::PrintList(sdm, form.objectName().left(8) + QStringLiteral(".Lst"), list, list, {});
}

void templateInNotepad(TFStdDev &form, const QString &prefix, const QString &extension)
{
    TFSDM &sdm = module();
    if (!sdm.AskSystemPassword())
        return;
    // The template path joins the template folder, the prefix, the first 8 characters of the
    // object name and the extension: "D" and ".Rpf" give "D", those 8 characters and ".Rpf".
    const QString path = sdm.GetTsrFolder() + prefix + form.objectName().left(8) + extension;
    if (!sdm.OpenInNotepad(path))
        sdm.ShowMsg(QStringLiteral("%1 düzenleyicide açılamadı").arg(native(path)));
}

} // namespace

QString GridWorkbookName(const QString &caption, const QDate &day, int number)
{
    // Slashes become underscores before the cut to 25 characters, and SafeFileName handles the
    // rest. Month and day are not zero-padded and the number follows the day with nothing between
    // them, so day 5 and number 42 end the name in "_542.xlsx" after the month.
    QString name = caption;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    name = SafeFileName(name.left(25));
    return name
        + QStringLiteral("_%1_%2_%3%4.xlsx")
              .arg(day.year())
              .arg(day.month())
              .arg(day.day())
              .arg(number);
}

QString GridExportName(const QString &caption, const QString &extension)
{
    // As for the workbook: a slash in the caption becomes an underscore, not a folder.
    QString name = caption;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return SafeFileName(name) + QLatin1Char('.') + extension;
}

namespace {

// Excel's code for a Qt date pattern: the same letters, months in lower case.
QString excelDateFormat(const QString &qtPattern)
{
    // An empty pattern falls back to dd.MM.yyyy, and every M becomes m, so "dd.MM.yyyy" gives
    // "dd.mm.yyyy".
    QString code = qtPattern.isEmpty() ? QStringLiteral("dd.MM.yyyy") : qtPattern;
    return code.replace(QLatin1Char('M'), QLatin1Char('m'));
}

// A date or time value as Excel's day count; a moment on the zero date is a time of day.
bool dateValue(const QVariant &value, double *days, bool *timeOnly)
{
    // A null or invalid value is no date; any type other than those below is read as text in
    // SQLite's date-time form.
    if (value.isNull() || !value.isValid())
        return false;
    QDateTime moment;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        moment = value.toDateTime();
        break;
    case QMetaType::QDate:
        // A date alone is midnight of that day, and a time alone sits on sys::zeroDate(), so
        // timeOnly comes out true for it.
        moment = QDateTime(value.toDate(), QTime(0, 0));
        break;
    case QMetaType::QTime:
        moment = QDateTime(sys::zeroDate(), value.toTime());
        break;
    default:
        moment = sys::parseSqliteDateTime(value.toString());
        break;
    }
    if (!moment.isValid())
        return false;
    *timeOnly = moment.date() == sys::zeroDate();
    *days = sys::toDateTimeValue(moment);
    // A day count that is not finite is refused, and the caller then writes the value as text.
    return std::isfinite(*days);
}

} // namespace

bool WriteGridWorkbook(
    GridRows &rows, const QString &path, bool numbersAsShown, const ExportProgress &progress)
{
    using Kind = GridRows::Kind;
    // The workbook is built next to the target as "<path>.part" and renamed over it only once
    // closed, so a failed export leaves an older file in place.
    const QString temporary = path + QStringLiteral(".part");
    try {
        // Constant memory: each row leaves memory once the next starts, so rows go in order.
        xlsx::Workbook book(temporary);
        xlsx::Sheet sheet = book.addSheet(QStringLiteral("Sheet1"));
        xlsx::FormatSpec headSpec;
        headSpec.bold = true;
        headSpec.border = xlsx::Border::Thin;
        const xlsx::Format head = book.addFormat(headSpec);
        xlsx::FormatSpec groupSpec;
        groupSpec.bold = true;
        const xlsx::Format group = book.addFormat(groupSpec);
        // Dates and times are date cells, shown in the station's own forms.
        const QString day = excelDateFormat(sys::FormatSettings::current().shortDateFormat);
        xlsx::FormatSpec dateSpec;
        dateSpec.numberFormat = day;
        const xlsx::Format dateFormat = book.addFormat(dateSpec);
        dateSpec.numberFormat = QStringLiteral("hh:mm:ss");
        const xlsx::Format timeFormat = book.addFormat(dateSpec);
        dateSpec.numberFormat = day + QStringLiteral(" hh:mm:ss");
        const xlsx::Format momentFormat = book.addFormat(dateSpec);
        const int columns = rows.columnCount();
        QList<int> widths;
        for (int c = 0; c < columns; ++c) {
            // Row 0 holds the captions, bold with thin borders. Each column's width starts at its
            // caption's length and is set on close as the widest length plus 2, at most 80: a
            // widest text of 10 gives 12.
            sheet.writeString(0, c, rows.captions().at(c), head);
            widths << rows.captions().at(c).size();
        }
        RowSteps steps(rows, progress);
        int r = 0;
        while (rows.next()) {
            // Row 0 is the header, so a sheet takes at most MaxRows - 1 list rows; one more throws
            // in the user's words.
            if (++r >= xlsx::MaxRows)
                throw errors::InvalidInput(
                    QStringLiteral("Excel sayfasına en çok %1 satır sığar").arg(xlsx::MaxRows - 1));
            // A group row writes only its text, in bold, in the first column.
            if (rows.groupLevel() >= 0) {
                if (columns > 0)
                    sheet.writeString(r, 0, rows.groupText(), group);
            } else {
                for (int c = 0; c < columns; ++c) {
                    const Kind kind = rows.kind(c);
                    const QVariant value = rows.value(c);
                    // Text columns, and every column when numbers go as shown, are written as the
                    // grid's text; an empty text writes no cell but still counts toward the width.
                    if (kind == Kind::Text || numbersAsShown) {
                        const QString text = rows.fields().at(c)->textOf(value);
                        if (!text.isEmpty())
                            sheet.writeString(r, c, text);
                        widths[c] = std::max(widths.at(c), int(text.size()));
                        continue;
                    }
                    double number = 0;
                    bool timeOnly = false;
                    if (kind == Kind::Number) {
                        bool ok = false;
                        number = value.toDouble(&ok);
                        // A number column gets a number cell only for a non-null, convertible,
                        // finite value. Otherwise it falls through to the text below, as does a
                        // value that dateValue refuses.
                        if (!value.isNull() && ok && std::isfinite(number)) {
                            sheet.writeNumber(r, c, number);
                            widths[c] = std::max(
                                widths.at(c), int(rows.fields().at(c)->textOf(value).size()));
                            continue;
                        }
                    } else if (dateValue(value, &number, &timeOnly)) {
                        // Time columns and values on the zero date use the time format, Date
                        // columns use the day format, and every other kind uses day and time.
                        sheet.writeNumber(r, c, number,
                            kind == Kind::Time || timeOnly ? timeFormat
                                : kind == Kind::Date       ? dateFormat
                                                           : momentFormat);
                        // Date cells widen their column to at least 19 for date-time columns and
                        // 10 for the rest, not to the length of the text.
                        widths[c] = std::max(widths.at(c), kind == Kind::DateTime ? 19 : 10);
                        continue;
                    }
                    const QString text = rows.fields().at(c)->textOf(value);
                    if (!text.isEmpty())
                        sheet.writeString(r, c, text);
                    widths[c] = std::max(widths.at(c), int(text.size()));
                }
            }
            // A stop throws the workbook away and returns false; nothing is renamed, so the target
            // is untouched.
            if (!steps.step()) {
                book.discard();
                return false;
            }
        }
        if (!steps.finish()) {
            book.discard();
            return false;
        }
        // The footer's totals, as the grid shows them under its columns.
        if (rows.hasFooter()) {
            // The footer takes the row after the last list row, in the header's format, and only
            // in columns that have a total.
            ++r;
            for (int c = 0; c < columns; ++c)
                if (!rows.footers().at(c).isEmpty())
                    sheet.writeString(r, c, rows.footers().at(c), head);
        }
        // Widths go into the sheet's head when it closes, so they may come after the rows.
        for (int c = 0; c < widths.size(); ++c)
            sheet.setColumnWidth(c, c, std::min(80, widths.at(c) + 2));
        book.close();
    } catch (const errors::InvalidInput &) {
        // Both failure paths remove the .part file. An InvalidInput (the row limit) passes on as
        // it is, and anything else becomes a file failure naming the target.
        QFile::remove(temporary);
        throw; // in the user's words already
    } catch (const std::exception &e) {
        QFile::remove(temporary);
        errors::throwFileFailure(path, QStringLiteral("yazılamadı."), QString::fromUtf8(e.what()));
    }
    // QFile::rename does not replace an existing file, so the target is removed first.
    QFile::remove(path);
    if (!QFile::rename(temporary, path)) {
        QFile::remove(temporary);
        errors::throwFileFailure(path, QStringLiteral("yazılamadı."),
            QStringLiteral("geçici dosyanın adı değiştirilemedi"));
    }
    return true;
}

bool WriteGridHtml(
    GridRows &rows, const QString &path, const QString &title, const ExportProgress &progress)
{
    // The page is built as a QString and moved to the file's buffer as UTF-8 once it reaches 1 <<
    // 18 characters, so a long list never sits in memory whole.
    StreamedFile file(path);
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>")
        + title.toHtmlEscaped() + QStringLiteral("</title></head><body>\n");
    html += QStringLiteral("<p style=\"font-family: Arial; font-size: 14pt\">")
        + title.toHtmlEscaped() + QStringLiteral("</p>\n");
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>");
    for (const QString &caption : rows.captions())
        html += QStringLiteral("<th>") + caption.toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr>\n");
    const int columns = rows.columnCount();
    RowSteps steps(rows, progress);
    while (rows.next()) {
        if (rows.groupLevel() >= 0) {
            // A group row is one bold cell across all columns (at least one), indented by four
            // non-breaking spaces per group level, so level 2 gives eight.
            html += QStringLiteral("<tr><td colspan=\"%1\"><b>").arg(std::max(1, columns))
                + QString(rows.groupLevel() * 4, QChar(0xA0)) + rows.groupText().toHtmlEscaped()
                + QStringLiteral("</b></td></tr>\n");
        } else {
            html += QStringLiteral("<tr>");
            // Number columns are right-aligned, and every value is HTML-escaped.
            for (int c = 0; c < columns; ++c)
                html += (rows.kind(c) == GridRows::Kind::Number
                                ? QStringLiteral("<td align=\"right\">")
                                : QStringLiteral("<td>"))
                    + rows.text(c).toHtmlEscaped() + QStringLiteral("</td>");
            html += QStringLiteral("</tr>\n");
        }
        if (html.size() >= 1 << 18) {
            file.bytes() += html.toUtf8();
            html.clear();
            file.flushIfFull();
        }
        // A stop cancels the save file, so an older export of the same name stays.
        if (!steps.step())
            return file.cancel();
    }
    if (!steps.finish())
        return file.cancel();
    // Footer totals come as header cells after the rows.
    if (rows.hasFooter()) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < columns; ++c)
            html += (rows.kind(c) == GridRows::Kind::Number ? QStringLiteral("<th align=\"right\">")
                                                            : QStringLiteral("<th>"))
                + rows.footers().at(c).toHtmlEscaped() + QStringLiteral("</th>");
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body></html>\n");
    file.bytes() += html.toUtf8();
    file.commit();
    return true;
}

bool WriteGridXml(
    GridRows &rows, const QString &path, const QString &title, const ExportProgress &progress)
{
    StreamedFile file(path);
    // The writer goes straight to the save file, so bytes() stays empty and commit has only the
    // QSaveFile commit left to do.
    QXmlStreamWriter xml(&file.device());
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("list"));
    xml.writeAttribute(QStringLiteral("title"), title);
    xml.writeStartElement(QStringLiteral("columns"));
    for (int c = 0; c < rows.columnCount(); ++c) {
        xml.writeStartElement(QStringLiteral("column"));
        xml.writeAttribute(QStringLiteral("caption"), rows.captions().at(c));
        const GridRows::Kind kind = rows.kind(c);
        // The column type is number, text, or date for every other kind.
        xml.writeAttribute(QStringLiteral("type"),
            kind == GridRows::Kind::Number     ? QStringLiteral("number")
                : kind == GridRows::Kind::Text ? QStringLiteral("text")
                                               : QStringLiteral("date"));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    RowSteps steps(rows, progress);
    while (rows.next()) {
        // A group row becomes a group element with its level, and any other row becomes a row of
        // cell elements in column order.
        if (rows.groupLevel() >= 0) {
            xml.writeStartElement(QStringLiteral("group"));
            xml.writeAttribute(QStringLiteral("level"), QString::number(rows.groupLevel()));
            xml.writeCharacters(rows.groupText());
            xml.writeEndElement();
        } else {
            xml.writeStartElement(QStringLiteral("row"));
            for (int c = 0; c < rows.columnCount(); ++c)
                xml.writeTextElement(QStringLiteral("cell"), rows.text(c));
            xml.writeEndElement();
        }
        // A write error ends the walk early; the rest still runs down to the commit.
        if (xml.hasError())
            break;
        if (!steps.step())
            return file.cancel();
    }
    if (!steps.finish())
        return file.cancel();
    if (rows.hasFooter()) {
        xml.writeStartElement(QStringLiteral("footer"));
        for (int c = 0; c < rows.columnCount(); ++c)
            xml.writeTextElement(QStringLiteral("cell"), rows.footers().at(c));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    file.commit(); // a failed write of the device fails the commit
    return true;
}

bool WriteGridText(GridRows &rows, const QString &path, const ExportProgress &progress)
{
    // Tabs and line breaks inside a value would shift the columns.
    auto clean = [](QString text) {
        text.replace(QLatin1Char('\t'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return text;
    };
    StreamedFile file(path);
    QString lines;
    // The first line holds the cleaned captions separated by tabs, and every line ends in CR LF.
    for (int c = 0; c < rows.columnCount(); ++c)
        lines += (c ? QStringLiteral("\t") : QString()) + clean(rows.captions().at(c));
    lines += QStringLiteral("\r\n");
    RowSteps steps(rows, progress);
    while (rows.next()) {
        if (rows.groupLevel() >= 0) {
            // A group row is one field, indented by two blanks per level, with no tabs.
            lines += QString(rows.groupLevel() * 2, QLatin1Char(' ')) + clean(rows.groupText());
        } else {
            for (int c = 0; c < rows.columnCount(); ++c) {
                if (c)
                    lines += QLatin1Char('\t');
                lines += clean(rows.text(c));
            }
        }
        lines += QStringLiteral("\r\n");
        // As in the HTML writer, text moves to the file's buffer every 1 << 18 characters.
        if (lines.size() >= 1 << 18) {
            file.bytes() += lines.toUtf8();
            lines.clear();
            file.flushIfFull();
        }
        if (!steps.step())
            return file.cancel();
    }
    if (!steps.finish())
        return file.cancel();
    if (rows.hasFooter()) {
        for (int c = 0; c < rows.columnCount(); ++c)
            lines += (c ? QStringLiteral("\t") : QString()) + clean(rows.footers().at(c));
        lines += QStringLiteral("\r\n");
    }
    file.bytes() += lines.toUtf8();
    file.commit();
    return true;
}

bool PaintGrid(GridRows &rows, QPagedPaintDevice &device, const QString &title,
    const ExportProgress &progress, double titlePoints)
{
    // Paging and painting are left to GridPages.
    return GridPages::print(rows, device, title, progress, titlePoints);
}

bool RunStdDevOutput(TFStdDev &form, const QString &action)
{
    // Each known action runs and gives true, even when the action returns early for want of a grid
    // or a password; only unknown names give false.
    if (action == QLatin1String("AYazdir"))
        printEntry(form);
    else if (action == QLatin1String("AListele"))
        previewGrid(form);
    else if (action == QLatin1String("ARaporlama"))
        reportDesign(form);
    else if (action == QLatin1String("AExceleGonder") || action == QLatin1String("AHTMLGonder")
        || action == QLatin1String("AXMLGonder") || action == QLatin1String("ATextGonder"))
        sendGrid(form, action);
    else if (action == QLatin1String("AVoExcel"))
        frameworkExcel(form);
    else if (action == QLatin1String("Report"))
        listReport(form);
    else if (action == QLatin1String("RaporFormat1"))
        templateInNotepad(form, {}, QStringLiteral(".Lst"));
    else if (action == QLatin1String("YazdrFormat1"))
        templateInNotepad(form, {}, QStringLiteral(".Rpf"));
    else if (action == QLatin1String("DetayRaporFormu1"))
        templateInNotepad(form, QStringLiteral("D"), QStringLiteral(".Lst"));
    else if (action == QLatin1String("DetayYazdrFormu1"))
        templateInNotepad(form, QStringLiteral("D"), QStringLiteral(".Rpf"));
    else
        return false;
    return true;
}

void RegisterStdDevOutput()
{
    // A widget that is not a TFStdDev form, or an unknown action, gives false through the hook.
    links::FormOutputHandler() = [](QWidget *widget, const QString &action) {
        auto *form = qobject_cast<TFStdDev *>(widget);
        return form && RunStdDevOutput(*form, action);
    };
    links::DataSetExporter() = [](QWidget *, db::DataSet *dataset, const QString &title) {
        // A detail list not shown yet is read for its export.
        if (dataset && !dataset->active())
            dataset->open();
        // The result is true when the export gives a non-empty result.
        return !openers::ExportToExcelOrCsv(dataset, title).isEmpty();
    };
}

} // namespace output
