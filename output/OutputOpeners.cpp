/*
 * Installs the module's printing functions into the openers table and the list output chooser.
 * printList reads the template's extension and OutputKind to decide what to do. It can open the
 * template in an editor, export to Excel, or convert it to Fast Report. Otherwise it expands the
 * template line by line and sends the lines to the output ChooseTextOutput picks. writeFieldList
 * writes a starter record template listing a dataset's fields when none exists, and shows its own
 * failures instead of passing them on.
 */
#include "output/OutputOpeners.h"

#include "core/Errors.h"
#include "core/Openers.h"
#include "core/SDM.h"
#include "forms/FormLinks.h"
#include "output/DetailBlock.h"
#include "output/ExcelExport.h"
#include "output/FastReport3.h"
#include "output/LCTuru.h"
#include "output/PrintDispatcher.h"
#include "output/RawPrint.h"
#include "output/StdDevOutput.h"
#include "output/TextTemplate.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/ModalResult.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// A template line holding this marker is removed. The line after it is the SQL statement that then
// supplies the detail rows.
const QString SqlMarker = QStringLiteral(">>>>>>>>>>>>>>>");

// The text is trimmed before parsing, so " 2 " gives 2. Anything that is not an integer, including
// empty text, gives def.
int toIntOr(const QString &text, int def)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : def;
}

bool printList(TFSDM &sdm, const QString &TemplateName, db::DataSet *HeaderDataset,
    db::DataSet *DetailDataset, const QString &TargetPrinterName)
{
    // Extensions are matched by containment in the upper-cased name, so .Lst and .LST count alike.
    const QString upper = TemplateName.toUpper();
    const bool record = upper.contains(QLatin1String(".RPF"));
    const bool list = upper.contains(QLatin1String(".LST"));
    const bool report = upper.contains(QLatin1String(".RPR"));
    const QString folder = sdm.GetTsrFolder();

    // A record prints on the screen or on the text printer only.
    if (record && OutputKind != 9)
        OutputKind = 0;
    // On a list, kind 4 is the design choice. After the operation password, the template opens in
    // the editor, nothing prints, and false is returned.
    if (list && OutputKind == 4
        && sdm.AskOperationPassword(QStringLiteral("Liste Çıktı Tasarımı"))) {
        const QString path = output::TemplatePath(folder, TemplateName);
        if (!QFileInfo::exists(path)) {
            // The editor starts on an empty template rather than refusing a missing file.
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                sdm.ShowErrorMsg(
                    QStringLiteral("%1 oluşturulamadı.").arg(QFileInfo(path).fileName()),
                    QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString());
        }
        if (!sdm.OpenInNotepad(path))
            sdm.ShowMsg(
                QStringLiteral("%1 düzenleyicide açılamadı").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    if (report && OutputKind == 2) {
        // The workbook and its sheet carry the report's title, as its other outputs do.
        const QString title = ReportTitle.trimmed();
        sdm.ExportDatasetToExcelOrCsv(DetailDataset, title.isEmpty() ? TemplateName : title);
        return true;
    }

    output::TextPrintJob job;
    job.TemplateName = TemplateName;
    job.HeaderDataset = HeaderDataset;
    job.DetailDataset = DetailDataset;
    job.TargetPrinterName = TargetPrinterName;
    // On a report, kind 1 converts straight away, before the template file is read.
    if (report && OutputKind == 1) {
        output::ConvertTsrToFastReport(job);
        return true;
    }

    // Throws when the template is missing or unreadable, and the exception leaves printList.
    output::LoadTemplateFile(job, folder);
    // The index resumes one past job.LineIndex as PrintTemplateReport leaves it, so that call
    // decides how many lines it used.
    for (int i = 0; i < job.Lines.size();) {
        if (job.Lines.at(i).contains(SqlMarker)) {
            // Both the marker and the SQL line are removed, so the loop continues at the same i
            // with the line after them. A marker on the last line simply disappears.
            job.Lines.removeAt(i);
            if (i < job.Lines.size()) {
                const QString extra
                    = TFSDM::ReportWindowExtraSql ? TFSDM::ReportWindowExtraSql() : QString();
                const QString sql
                    = output::PrepareTemplateSql(job.Lines.at(i), sdm.SqlProgramDate(), extra);
                // The shared query is closed and reopened with the prepared statement. It becomes
                // the detail dataset for the rest of the template and for the chosen output.
                sdm.q->close();
                sdm.q->setSql(sql);
                // The template file carries the SQL: it runs only as a statement that reads.
                sdm.q->openReadOnly();
                job.DetailDataset = sdm.q;
                job.Lines.removeAt(i);
            }
            // The removals can leave i at the end, where no line is left to print.
            if (i >= job.Lines.size())
                break;
        }
        job.LineIndex = i;
        // The detail line is expanded from the template as written, codes included.
        if (!output::isDetailLine(job.Lines.at(i))) {
            // Only the other lines have their printer codes converted and header fields filled in
            // place before they are printed.
            ConvertPrinterCodes(job.Lines[i]);
            output::FillHeaderFields(job);
        }
        output::PrintTemplateReport(job);
        i = job.LineIndex + 1;
    }

    // Only folio and invoice templates read the computer's setting. A value that is not a number
    // falls back to 0, the viewer.
    int folioSetting = 0;
    if (output::IsFolioOrInvoiceTemplate(TemplateName))
        folioSetting
            = toIntOr(sdm.ReadComputerConfig(QStringLiteral("Printer"),
                          QStringLiteral("Folyo ve Fatura Çıktısı (0:Ekran 1:DOS 2:Windows "
                                         "3:Excel 4 :Dosya)"),
                          QStringLiteral("0")),
                0);
    switch (output::ChooseTextOutput(TemplateName, OutputKind, folioSetting)) {
    case output::TextOutput::Viewer:
        output::ShowTextReport(job);
        break;
    case output::TextOutput::FastReportOfDesign:
        output::ConvertTsrToFastReport(job);
        break;
    case output::TextOutput::ExcelCsv:
        sdm.ExportDatasetToExcelOrCsv(job.DetailDataset, TemplateName);
        break;
    case output::TextOutput::TextFile:
        output::SaveTextReportToFile(job);
        break;
    case output::TextOutput::XmlFile:
        sdm.ShowMsg(sdm.TranslateOrKeep(QStringLiteral("XML dosyası kaydedildi: "))
            + QDir::toNativeSeparators(output::SaveDatasetAsXml(job)));
        break;
    case output::TextOutput::FastReportForList: {
        // The design name replaces .LST with .FR3 in the upper-cased name, so FRezerv.Lst runs
        // FREZERV.FR3.
        QString design = upper;
        design.replace(QLatin1String(".LST"), QLatin1String(".FR3"));
        sdm.RunFastReportForList(design, job.DetailDataset);
        break;
    }
    case output::TextOutput::TextPrinter:
        output::PrintTextReportRaw(job);
        break;
    case output::TextOutput::None:
        break;
    }
    // Every path past the design editor returns true, including None.
    return true;
}

void writeFieldList(TFSDM &sdm, db::DataSet *dataset, const QString &formName)
{
    try {
        // The template takes the first eight characters of the form's name, so FRezervasyon gets
        // FRezerva.Rpf.
        const QString path
            = output::TemplatePath(sdm.GetTsrFolder(), formName.left(8) + QStringLiteral(".Rpf"));
        // An existing template is never overwritten. Without a dataset there is nothing to list.
        if (QFileInfo::exists(path) || !dataset)
            return;
        QByteArray text;
        for (int i = 0; i < dataset->fieldCount(); ++i) {
            const QString name = dataset->field(i)->fieldName();
            // A field ADI gives a line with ADI, a colon and [ADI], ended by CR LF.
            text += (name + QStringLiteral("       :        [") + name + QStringLiteral("]\r\n"))
                        .toUtf8();
        }
        QSaveFile file(path);
        // QSaveFile replaces the target only on commit, so a failed write leaves no partial
        // template behind.
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
            errors::throwFileFailure(path, QStringLiteral("yazılamadı."), file.errorString());
    } catch (const std::exception &error) {
        sdm.ShowMsg(TFSDM::FailureInWords(error), error);
    }
}

} // namespace

void RegisterOutputOpeners()
{
    // The older standard form asks the output kind before its list prints.
    links::ListOutputChooser() = [](QWidget *opener) {
        // True only when FSDM exists and the form closes with mrOk, that is, when Raporla was
        // pressed.
        return FSDM && FSDM->ShowFormWithRights(FLCTuru, 0, opener) == mrOk;
    };
    output::RegisterStdDevOutput();
    openers::Printing() = {
        printList,
        writeFieldList,
        output::ExportDatasetToExcel,
        output::ExportDatasetToExcelOrCsv,
        [](const QString &designName, db::DataSet *dataset) {
            output::RunFastReportForList(*FSDM, designName, dataset);
        },
        [](const QString &designName, const QList<db::DataSet *> &dataSets) {
            // Up to six datasets fill the fixed array. Extra ones are dropped, and missing slots
            // stay null.
            std::array<db::DataSet *, 6> sets {};
            for (int i = 0; i < 6 && i < dataSets.size(); ++i)
                sets[i] = dataSets.at(i);
            output::RunFastReportOnDatasets(*FSDM, designName, sets);
        },
    };
}
