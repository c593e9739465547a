#pragma once
// Where the lines of a text template go, and the outputs that take them: the viewer, the text
// printer, a text file and an XML file of the data.
#include "core/Errors.h"
#include "output/TextTemplate.h"

#include <QByteArray>
#include <QString>
#include <stdexcept>

class QComboBox;

namespace output {

// An output this installation does not have yet: raised instead of doing nothing.
class OutputNotAvailable : public errors::StationError
{
public:
    explicit OutputNotAvailable(const QString &output);
};

enum class TextOutput {
    None,
    Viewer,
    FastReportOfDesign,
    ExcelCsv,
    TextFile,
    XmlFile,
    FastReportForList,
    TextPrinter,
};

// The output for a template name and output kind; `folioSetting` is the computer's choice for
// folio and invoice templates (0 and 2 viewer, 1 text printer, 3 Excel/CSV, 4 text file).
TextOutput ChooseTextOutput(const QString &templateName, int outputKind, int folioSetting);
bool IsFolioOrInvoiceTemplate(const QString &templateName);

// A template's text: a byte-order mark names its Unicode encoding; otherwise UTF-8 when the bytes
// are valid UTF-8, else Windows-1254 (files written by the Windows station).
QString DecodeTemplateText(const QByteArray &bytes);
// The template's full path in `folder`; a name that would leave the folder raises an error. A
// file whose name differs only in case is the template when no file has the exact name.
QString TemplatePath(const QString &folder, const QString &templateName);
// Reads the template into Lines; a missing or unreadable file raises "%s Form Dosyasi Bulunamadi".
void LoadTemplateFile(TextPrintJob &job, const QString &folder);

// The statement of an SQL marker line: every "BUGUN" becomes `dateLiteral`; a non-empty
// `extraCondition` goes in once, after the statement's first WHERE outside brackets and quotes,
// as "(extra) AND (own condition)"; a statement without one raises an error rather than run
// unfiltered.
QString PrepareTemplateSql(QString sql, const QString &dateLiteral, const QString &extraCondition);

// The printer box item for `target`: the one equal to it, else the last containing it; -1 for none.
int PreselectPrinter(const QComboBox &box, const QString &target);

void ShowTextReport(TextPrintJob &job);
// A failed print shows its message and ends the caller's operation with the silent abort.
void PrintTextReportRaw(TextPrintJob &job);
void ConvertTsrToFastReport(TextPrintJob &job);
void SaveTextReportToFile(TextPrintJob &job);
// Saves the detail rows in the data-access XML format as "XMLDosya.XML" in the user's export
// folder; returns the path.
QString SaveDatasetAsXml(TextPrintJob &job);

} // namespace output
