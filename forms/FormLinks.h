#pragma once
// Windows the standard form opens that their own units provide: each is reached through one
// function here. A unit installs its opener; until then the call says the window is not there
// and reports failure, never a silent success.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
namespace db {
class DataSet;
}

namespace links {

// mode as ShowChildForm's: -1 new record, 0 list, 1 record page. Answers the modal result.
using FormOpener = std::function<int(QWidget *opener, int mode, const QString &filter)>;

// The form definitions list (FORMLAR rows).
FormOpener &FormListOpener();
int OpenFormList(QWidget *opener, int mode, const QString &filter);
// The settings editor (CONFIG rows).
FormOpener &ConfigOpener();
int OpenConfig(QWidget *opener, int mode, const QString &filter);
// The phone book, under the user's rights.
FormOpener &PhoneBookOpener();
int OpenPhoneBook(QWidget *opener);
// The program manual.
FormOpener &ManualOpener();
int OpenManual(QWidget *opener, int mode);
// The record-change log list.
FormOpener &RecordLogOpener();
int OpenRecordLog(QWidget *opener, int mode, const QString &filter);
// The constants list in selection mode; 99 when a row was chosen (SelectedRecordKey).
FormOpener &ConstantsOpener();
int OpenConstants(QWidget *opener, const QString &filter);

// The documents window on a folder, its files narrowed by a name filter.
using DocumentsOpenerFn
    = std::function<bool(QWidget *opener, const QString &folder, const QString &nameFilter)>;
DocumentsOpenerFn &DocumentsOpener();
bool OpenDocuments(QWidget *opener, const QString &folder, const QString &nameFilter);

// The check-list choice: `ticked` in and out; false when cancelled or not there.
using FieldChoiceFn = std::function<bool(
    QWidget *opener, const QString &title, const QStringList &items, QStringList &ticked)>;
FieldChoiceFn &FieldChoiceOpener();
bool ChooseFields(
    QWidget *opener, const QString &title, const QStringList &items, QStringList &ticked);

// The standard form's output work (print, send, list export, report design, column layouts):
// `action` is the action's name ("AYazdir", "AExceleGonder"...).
using FormActionFn = std::function<bool(QWidget *form, const QString &action)>;
FormActionFn &FormOutputHandler();
bool RunFormOutput(QWidget *form, const QString &action);

// A dataset exported to a spreadsheet, titled.
using DataSetExportFn
    = std::function<bool(QWidget *opener, db::DataSet *dataset, const QString &title)>;
DataSetExportFn &DataSetExporter();
bool ExportDataSet(QWidget *opener, db::DataSet *dataset, const QString &title);

// The output-kind choice before a list prints; false when cancelled or not there.
using OutputChoiceFn = std::function<bool(QWidget *opener)>;
OutputChoiceFn &ListOutputChooser();
bool ChooseListOutput(QWidget *opener);

// The report designer over a SELECT text.
using ReportDesignerFn = std::function<bool(QWidget *opener, const QString &sql)>;
ReportDesignerFn &ReportDesignerOpener();
bool OpenReportDesigner(QWidget *opener, const QString &sql);

// The text of the "not available" message for a window or service.
QString NotAvailableText(const QString &what);

} // namespace links
