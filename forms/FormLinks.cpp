/*
 * Each link to another window is a function slot kept as a function-local static, filled by
 * assigning through its accessor. Every Open, Choose, Run and Export call forwards its arguments
 * to the slot when it is set and returns that result; when it is empty, a warning naming the
 * window is shown and the call returns 0 or false.
 */
#include "forms/FormLinks.h"

#include "core/SDM.h"
#include "platform/ui/MessagePresenter.h"

namespace links {

QString NotAvailableText(const QString &what)
{
    // One wording for every missing window, taken from ui::notAvailableText.
    return ui::notAvailableText(what);
}

namespace {

void notAvailable(const QString &what)
{
    // Without FSDM nothing is shown, and the caller still gets 0 or false.
    if (FSDM)
        FSDM->ShowWarningMsg(NotAvailableText(what));
}

int openOrSay(
    const FormOpener &opener, const QString &what, QWidget *from, int mode, const QString &filter)
{
    // mode and filter reach the opener unchanged, and its result is returned as it is.
    if (opener)
        return opener(from, mode, filter);
    notAvailable(what);
    // 0 is returned when no window was opened.
    return 0;
}

} // namespace

FormOpener &FormListOpener()
{
    // Created empty on first use and kept until the program ends; an assignment through the
    // returned reference installs the opener for every later call.
    static FormOpener opener;
    return opener;
}

int OpenFormList(QWidget *opener, int mode, const QString &filter)
{
    return openOrSay(
        FormListOpener(), QStringLiteral("Form tanımları listesi"), opener, mode, filter);
}

FormOpener &ConfigOpener()
{
    static FormOpener opener;
    return opener;
}

int OpenConfig(QWidget *opener, int mode, const QString &filter)
{
    return openOrSay(ConfigOpener(), QStringLiteral("Ayar düzenleyicisi"), opener, mode, filter);
}

FormOpener &PhoneBookOpener()
{
    static FormOpener opener;
    return opener;
}

int OpenPhoneBook(QWidget *opener)
{
    // The phone book gets mode 0 and no filter.
    return openOrSay(PhoneBookOpener(), QStringLiteral("Telefon rehberi"), opener, 0, QString());
}

FormOpener &ManualOpener()
{
    static FormOpener opener;
    return opener;
}

int OpenManual(QWidget *opener, int mode)
{
    // The manual gets no filter.
    return openOrSay(ManualOpener(), QStringLiteral("Kullanım kılavuzu"), opener, mode, QString());
}

FormOpener &RecordLogOpener()
{
    static FormOpener opener;
    return opener;
}

int OpenRecordLog(QWidget *opener, int mode, const QString &filter)
{
    return openOrSay(RecordLogOpener(), QStringLiteral("Kayıt geçmişi"), opener, mode, filter);
}

FormOpener &ConstantsOpener()
{
    static FormOpener opener;
    return opener;
}

int OpenConstants(QWidget *opener, const QString &filter)
{
    // The constants list always gets mode 0.
    return openOrSay(ConstantsOpener(), QStringLiteral("Sabitler listesi"), opener, 0, filter);
}

DocumentsOpenerFn &DocumentsOpener()
{
    static DocumentsOpenerFn opener;
    return opener;
}

bool OpenDocuments(QWidget *opener, const QString &folder, const QString &nameFilter)
{
    // The slot is read again for the call itself, so it holds whatever was assigned at that
    // moment.
    if (DocumentsOpener())
        return DocumentsOpener()(opener, folder, nameFilter);
    notAvailable(QStringLiteral("Belgeler penceresi"));
    return false;
}

FieldChoiceFn &FieldChoiceOpener()
{
    static FieldChoiceFn opener;
    return opener;
}

bool ChooseFields(
    QWidget *opener, const QString &title, const QStringList &items, QStringList &ticked)
{
    // ticked is read and written by the chooser; without one it is left as it was.
    if (FieldChoiceOpener())
        return FieldChoiceOpener()(opener, title, items, ticked);
    notAvailable(QStringLiteral("Seçim listesi"));
    return false;
}

FormActionFn &FormOutputHandler()
{
    static FormActionFn handler;
    return handler;
}

bool RunFormOutput(QWidget *form, const QString &action)
{
    // The action text is passed on to the handler unchanged.
    if (FormOutputHandler())
        return FormOutputHandler()(form, action);
    notAvailable(QStringLiteral("Yazdırma ve liste aktarma"));
    return false;
}

DataSetExportFn &DataSetExporter()
{
    static DataSetExportFn exporter;
    return exporter;
}

bool ExportDataSet(QWidget *opener, db::DataSet *dataset, const QString &title)
{
    // The dataset pointer goes to the exporter as given; null is not checked here.
    if (DataSetExporter())
        return DataSetExporter()(opener, dataset, title);
    notAvailable(QStringLiteral("Excel'e aktarma"));
    return false;
}

OutputChoiceFn &ListOutputChooser()
{
    static OutputChoiceFn chooser;
    return chooser;
}

bool ChooseListOutput(QWidget *opener)
{
    // The chooser gets only the opening widget.
    if (ListOutputChooser())
        return ListOutputChooser()(opener);
    notAvailable(QStringLiteral("Çıktı türü seçimi"));
    return false;
}

ReportDesignerFn &ReportDesignerOpener()
{
    static ReportDesignerFn opener;
    return opener;
}

bool OpenReportDesigner(QWidget *opener, const QString &sql)
{
    // The statement reaches the designer as given.
    if (ReportDesignerOpener())
        return ReportDesignerOpener()(opener, sql);
    notAvailable(QStringLiteral("Rapor tasarımı"));
    return false;
}

} // namespace links
