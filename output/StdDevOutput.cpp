#include "output/StdDevOutput.h"

#include "core/Openers.h"
#include "core/SDM.h"
#include "data/DDSet.h"
#include "forms/FormLinks.h"
#include "forms/StdDevUi.h"
#include "output/ExcelExport.h"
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
#include "platform/ui/WaitCursor.h"
#include "platform/xlsx/Workbook.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTextDocument>
#include <QXmlStreamWriter>

#include <cmath>

namespace output {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("%1 yazılamadı: %2")
                                     .arg(native(path), file.errorString())
                                     .toStdString());
}

TFSDM &module()
{
    if (!FSDM)
        throw std::logic_error("the system data module is not there");
    return *FSDM;
}

// The export folder of the user, made when missing.
QString userFolder()
{
    QString folder = UserFolder;
    if (folder.isEmpty())
        folder = module().GetProgramFolder(QStringLiteral("Users/") + module().User);
    QDir().mkpath(folder);
    return folder;
}

void openExported(const QString &path)
{
    if (!sys::openFile(path))
        module().ShowMsg(QStringLiteral("%1 açılamadı").arg(native(path)));
}

// The grid of the page shown; null when the page has none.
grid::GridView *activeView(TFStdDev &form)
{
    form.AktifTblViewBul();
    return form.AktifTblView;
}

// A dataset's controls and its scroll handler put back when the scope ends.
class QuietDataSet
{
public:
    explicit QuietDataSet(db::DataSet *dataset, bool dropScroll)
        : m_dataset(dataset)
    {
        if (!m_dataset)
            return;
        m_dataset->disableControls();
        if (dropScroll)
            std::swap(m_scroll, m_dataset->AfterScroll);
    }
    ~QuietDataSet()
    {
        if (!m_dataset)
            return;
        if (m_scroll)
            m_dataset->AfterScroll = std::move(m_scroll);
        m_dataset->enableControls();
    }
    QuietDataSet(const QuietDataSet &) = delete;
    QuietDataSet &operator=(const QuietDataSet &) = delete;

private:
    db::DataSet *m_dataset;
    db::DataSet::Event m_scroll;
};

void sendGrid(TFStdDev &form, const QString &action)
{
    grid::GridView *view = activeView(form);
    if (!view || !view->dataSet())
        return;
    ui::WaitCursor wait;
    const GridContent content = ReadGridContent(*view);
    const QString caption = form.windowTitle();
    QString path;
    if (action == QLatin1String("AExceleGonder")) {
        const bool asShown
            = module().ReadConfig(QStringLiteral("Excel"),
                  QStringLiteral("Sayi Formati Griddeki Gibi Olsun"), QStringLiteral("0"))
            == QLatin1String("1");
        // Workbooks only: the stack has no writer of the old binary format.
        module().ReadConfig(
            QStringLiteral("Excel"), QStringLiteral("XLSX Formatinda Olsun"), QString());
        const QString folder = userFolder();
        // A name in use (an open workbook of the same day) is passed over.
        int number = QRandomGenerator::global()->bounded(100);
        path = QDir(folder).filePath(GridWorkbookName(caption, QDate::currentDate(), number));
        for (int tries = 0; QFileInfo::exists(path) && tries < 1000; ++tries)
            path = QDir(folder).filePath(GridWorkbookName(caption, QDate::currentDate(), ++number));
        WriteGridWorkbook(content, path, asShown);
    } else if (action == QLatin1String("AHTMLGonder")) {
        path = QDir(userFolder()).filePath(GridExportName(caption, QStringLiteral("html")));
        WriteGridHtml(content, path, caption);
    } else if (action == QLatin1String("AXMLGonder")) {
        path = QDir(userFolder()).filePath(GridExportName(caption, QStringLiteral("xml")));
        WriteGridXml(content, path, caption);
    } else {
        path = QDir(userFolder()).filePath(GridExportName(caption, QStringLiteral("txt")));
        WriteGridText(content, path);
    }
    openExported(path);
}

// "Vorlane Excele Gönder": the fields the view hides stay out of the workbook.
void frameworkExcel(TFStdDev &form)
{
    grid::GridView *view = activeView(form);
    db::DataSet *dataset = view ? view->dataSet() : nullptr;
    if (!dataset)
        return;
    ui::WaitCursor wait;
    openers::ExportGridToExcelOrCsv(view, dataset, form.ui->mnuFormCaption->text());
}

// "&Gönder": the grid as shown, in a print preview.
void previewGrid(TFStdDev &form)
{
    grid::GridView *view = activeView(form);
    if (!view || !view->dataSet())
        return;
    QuietDataSet quiet(form.tGrid, true);
    const QString html = GridHtml(ReadGridContent(*view), form.windowTitle());
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(form.windowTitle());
    QPrintPreviewDialog dialog(&printer, &form);
    dialog.setObjectName(QStringLiteral("GridOnizleme"));
    dialog.setWindowTitle(form.windowTitle());
    QObject::connect(
        &dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&html](QPrinter *target) {
            QTextDocument document;
            document.setHtml(html);
            document.print(target);
        });
    dialog.exec();
}

// "Ya&zdır": the report choice over the form's print folder and datasets.
void printEntry(TFStdDev &form)
{
    TFSDM &sdm = module();
    db::DataSet *list = form.tGrid;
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
    QuietDataSet quietList(list, true);
    QuietDataSet quietRecord(record, false);
    QuietDataSet quietDetail(detail, false);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    if (form.RaporDizin.isEmpty())
        form.RaporDizin = sdm.GetRprTsrFolder() + form.objectName() + QLatin1Char('/');
    QString folder = form.RaporDizin;
    if (!form.FOzelYazdirDizin.isEmpty())
        folder += form.FOzelYazdirDizin + QLatin1Char('/');
    if (!QDir().mkpath(folder))
        sdm.ShowErrorAndAbort(QStringLiteral("%1 oluşturulamadı").arg(native(folder)));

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
    FRaporSec->ReportDataSets = { list, record, detail,
        form.findChild<db::DataSet *>(QStringLiteral("QBAKIYE")), nullptr, nullptr };
    if (sdm.tSube && sdm.tSube->active())
        FRaporSec->Branches = sdm.tSube;
    // A fresh report host for each print, over the form's datasets.
    FRaporSec->BindNewHost(folder);
    FRaporSec->DBG = form.ui->DBG;
    FRaporSec->RDBD = record ? form.ui->RDBD : nullptr;
    FRaporSec->Modal = true;
    FRaporSec->exec();
}

// "Rapor Tasarım": the SQL report designer over the SELECT of the page's list.
void reportDesign(TFStdDev &form)
{
    if (!module().AskOperationPassword(QStringLiteral("Rapor Tasarıma Giriş Şifresi")))
        return;
    form.AktifTableBul();
    if (!form.AktifTable)
        return;
    links::OpenReportDesigner(&form, form.AktifTable->commandText());
}

// The published "Listele": the text template of the form through the output kind.
void listReport(TFStdDev &form)
{
    TFSDM &sdm = module();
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
    ReportTitle = caption;
    openers::PrintList(sdm, form.objectName().left(8) + QStringLiteral(".Lst"), list, list, {});
}

void templateInNotepad(TFStdDev &form, const QString &prefix, const QString &extension)
{
    TFSDM &sdm = module();
    if (!sdm.AskSystemPassword())
        return;
    const QString path = sdm.GetTsrFolder() + prefix + form.objectName().left(8) + extension;
    if (!sdm.OpenInNotepad(path))
        sdm.ShowMsg(QStringLiteral("%1 düzenleyicide açılamadı").arg(native(path)));
}

} // namespace

GridContent ReadGridContent(grid::GridView &view)
{
    using Kind = GridContent::Kind;
    GridContent content;
    db::DataSetModel *model = view.model();
    const QList<TsrColumn> columns = TsrColumnsOf(view);
    QList<int> modelColumns;
    for (const TsrColumn &column : columns) {
        const int col = model ? model->columnOf(column.fieldName) : -1;
        if (col < 0)
            continue;
        modelColumns << col;
        content.captions << column.caption;
        const db::Field *field = model->fieldAt(col);
        const db::FieldType type = field ? field->dataType() : db::ftUnknown;
        const Kind kind = field && db::isNumberType(type) ? Kind::Number
            : type == db::ftDate                          ? Kind::Date
            : type == db::ftTime                          ? Kind::Time
            : type == db::ftDateTime || type == db::ftTimeStamp ? Kind::DateTime
                                                                : Kind::Text;
        content.kinds << kind;
        content.numeric << (kind == Kind::Number);
    }
    if (!model)
        return content;
    // Every row, not only those the view has fetched.
    while (model->canFetchMore({}))
        model->fetchMore({});
    auto addRow = [&](int row) {
        QStringList texts;
        QList<QVariant> values;
        for (int i = 0; i < modelColumns.size(); ++i) {
            const QModelIndex index = model->index(row, modelColumns.at(i));
            texts << model->data(index, Qt::DisplayRole).toString();
            values << (content.kinds.at(i) != Kind::Text ? model->data(index, Qt::EditRole)
                                                         : QVariant());
        }
        content.texts << texts;
        content.values << values;
        content.groupLevels << -1;
    };
    // A grouped grid's rows as it shows them: each group's header, then its rows.
    auto *groups = view.groupedFields().isEmpty()
        ? nullptr
        : qobject_cast<grid::GroupModel *>(view.viewModel());
    if (!groups) {
        for (int row = 0; row < model->rowCount(); ++row)
            addRow(row);
        return content;
    }
    for (int row = 0; row < groups->rowCount(); ++row) {
        switch (groups->rowKind(row)) {
        case grid::GroupModel::DataRow:
            if (groups->sourceRow(row) >= 0)
                addRow(groups->sourceRow(row));
            break;
        case grid::GroupModel::GroupHeader: {
            QStringList texts(modelColumns.size());
            if (!texts.isEmpty())
                texts[0] = groups->headerText(row).trimmed();
            content.texts << texts;
            content.values << QList<QVariant>(modelColumns.size());
            content.groupLevels << groups->groupLevel(row);
            break;
        }
        case grid::GroupModel::GroupFooter:
            break;
        }
    }
    return content;
}

QString GridWorkbookName(const QString &caption, const QDate &day, int number)
{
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
    QString code = qtPattern.isEmpty() ? QStringLiteral("dd.MM.yyyy") : qtPattern;
    return code.replace(QLatin1Char('M'), QLatin1Char('m'));
}

// A date or time value as Excel's day count; a moment on the zero date is a time of day.
bool dateValue(const QVariant &value, double *days, bool *timeOnly)
{
    if (value.isNull() || !value.isValid())
        return false;
    QDateTime moment;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        moment = value.toDateTime();
        break;
    case QMetaType::QDate:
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
    return std::isfinite(*days);
}

} // namespace

void WriteGridWorkbook(const GridContent &content, const QString &path, bool numbersAsShown)
{
    const QString temporary = path + QStringLiteral(".part");
    try {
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
        QList<int> widths;
        for (int c = 0; c < content.captions.size(); ++c) {
            sheet.writeString(0, c, content.captions.at(c), head);
            widths << content.captions.at(c).size();
        }
        for (int r = 0; r < content.texts.size(); ++r) {
            const QStringList &texts = content.texts.at(r);
            if (content.isGroupRow(r)) {
                if (!texts.isEmpty())
                    sheet.writeString(r + 1, 0, texts.at(0).left(xlsx::MaxStringLength), group);
                continue;
            }
            for (int c = 0; c < texts.size(); ++c) {
                const QVariant value = content.values.at(r).at(c);
                const GridContent::Kind kind
                    = c < content.kinds.size() ? content.kinds.at(c) : GridContent::Kind::Text;
                bool ok = false;
                const double number = value.toDouble(&ok);
                double moment = 0;
                bool timeOnly = false;
                if (kind == GridContent::Kind::Number && !numbersAsShown && !value.isNull() && ok
                    && std::isfinite(number))
                    sheet.writeNumber(r + 1, c, number);
                else if (kind != GridContent::Kind::Text && kind != GridContent::Kind::Number
                    && !numbersAsShown && dateValue(value, &moment, &timeOnly))
                    sheet.writeNumber(r + 1, c, moment,
                        kind == GridContent::Kind::Time || timeOnly ? timeFormat
                            : kind == GridContent::Kind::Date      ? dateFormat
                                                                   : momentFormat);
                else if (!texts.at(c).isEmpty())
                    sheet.writeString(r + 1, c, texts.at(c).left(xlsx::MaxStringLength));
                widths[c] = std::max(widths.at(c), int(texts.at(c).size()));
            }
        }
        for (int c = 0; c < widths.size(); ++c)
            sheet.setColumnWidth(c, c, std::min(80, widths.at(c) + 2));
        book.close();
    } catch (const std::exception &e) {
        QFile::remove(temporary);
        throw std::runtime_error(QStringLiteral("%1 yazılamadı: %2")
                                     .arg(native(path), QString::fromUtf8(e.what()))
                                     .toStdString());
    }
    QFile::remove(path);
    if (!QFile::rename(temporary, path)) {
        QFile::remove(temporary);
        throw std::runtime_error(QStringLiteral("%1 yazılamadı").arg(native(path)).toStdString());
    }
}

QString GridHtml(const GridContent &content, const QString &title)
{
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>")
        + title.toHtmlEscaped() + QStringLiteral("</title></head><body>\n");
    html += QStringLiteral("<p style=\"font-family: Arial; font-size: 14pt\">")
        + title.toHtmlEscaped() + QStringLiteral("</p>\n");
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>");
    for (const QString &caption : content.captions)
        html += QStringLiteral("<th>") + caption.toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr>\n");
    for (int r = 0; r < content.texts.size(); ++r) {
        const QStringList &row = content.texts.at(r);
        if (content.isGroupRow(r)) {
            html += QStringLiteral("<tr><td colspan=\"%1\"><b>").arg(std::max(1, int(row.size())))
                + QString(content.groupLevels.at(r) * 4, QChar(0xA0))
                + row.value(0).toHtmlEscaped() + QStringLiteral("</b></td></tr>\n");
            continue;
        }
        html += QStringLiteral("<tr>");
        for (int c = 0; c < row.size(); ++c)
            html += (content.numeric.at(c) ? QStringLiteral("<td align=\"right\">")
                                           : QStringLiteral("<td>"))
                + row.at(c).toHtmlEscaped() + QStringLiteral("</td>");
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body></html>\n");
    return html;
}

void WriteGridHtml(const GridContent &content, const QString &path, const QString &title)
{
    writeWhole(path, GridHtml(content, title).toUtf8());
}

void WriteGridXml(const GridContent &content, const QString &path, const QString &title)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("list"));
    xml.writeAttribute(QStringLiteral("title"), title);
    xml.writeStartElement(QStringLiteral("columns"));
    for (int c = 0; c < content.captions.size(); ++c) {
        xml.writeStartElement(QStringLiteral("column"));
        xml.writeAttribute(QStringLiteral("caption"), content.captions.at(c));
        const GridContent::Kind kind
            = c < content.kinds.size() ? content.kinds.at(c) : GridContent::Kind::Text;
        xml.writeAttribute(QStringLiteral("type"),
            kind == GridContent::Kind::Number ? QStringLiteral("number")
                : kind == GridContent::Kind::Text ? QStringLiteral("text")
                                                  : QStringLiteral("date"));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    for (int r = 0; r < content.texts.size(); ++r) {
        const QStringList &row = content.texts.at(r);
        if (content.isGroupRow(r)) {
            xml.writeStartElement(QStringLiteral("group"));
            xml.writeAttribute(QStringLiteral("level"), QString::number(content.groupLevels.at(r)));
            xml.writeCharacters(row.value(0));
            xml.writeEndElement();
            continue;
        }
        xml.writeStartElement(QStringLiteral("row"));
        for (const QString &cell : row)
            xml.writeTextElement(QStringLiteral("cell"), cell);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    writeWhole(path, bytes);
}

void WriteGridText(const GridContent &content, const QString &path)
{
    // Tabs and line breaks inside a value would shift the columns.
    auto clean = [](QString text) {
        text.replace(QLatin1Char('\t'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return text;
    };
    QStringList lines;
    QStringList head;
    for (const QString &caption : content.captions)
        head << clean(caption);
    lines << head.join(QLatin1Char('\t'));
    for (int r = 0; r < content.texts.size(); ++r) {
        const QStringList &row = content.texts.at(r);
        if (content.isGroupRow(r)) {
            lines << QString(content.groupLevels.at(r) * 2, QLatin1Char(' ')) + clean(row.value(0));
            continue;
        }
        QStringList cells;
        for (const QString &cell : row)
            cells << clean(cell);
        lines << cells.join(QLatin1Char('\t'));
    }
    writeWhole(path, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

bool RunStdDevOutput(TFStdDev &form, const QString &action)
{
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
    links::FormOutputHandler() = [](QWidget *widget, const QString &action) {
        auto *form = qobject_cast<TFStdDev *>(widget);
        return form && RunStdDevOutput(*form, action);
    };
    links::DataSetExporter() = [](QWidget *, db::DataSet *dataset, const QString &title) {
        // A detail list not shown yet is read for its export.
        if (dataset && !dataset->active())
            dataset->open();
        return !openers::ExportToExcelOrCsv(dataset, title).isEmpty();
    };
}

} // namespace output
