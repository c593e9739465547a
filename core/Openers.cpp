/*
 * Each opener is a process-wide std::function held in a function-local static and returned by
 * reference, so a layer installs it at start-up by assigning to it. The Ask, Show, Compose, Ftp,
 * print and export wrappers call it through installed(), which throws NotInstalled while the slot
 * is empty. The wait-window calls instead do nothing when their function is unset.
 * ExportGridToExcelOrCsv copies a grid's column visibility onto its dataset's fields for one
 * export.
 */
#include "core/Openers.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/grid/GridView.h"

namespace openers {

NotInstalled::NotInstalled(const QString &what)
    : std::logic_error(
        QStringLiteral("%1 is not installed: its layer's openers were not registered at start-up")
            .arg(what)
            .toStdString())
{
}

namespace {

template <typename Fn> const Fn &installed(const Fn &fn, const char *what)
{
    // A std::function converts to false while empty; the error names the opener that was asked
    // for.
    if (!fn)
        throw NotInstalled(QLatin1String(what));
    // Returns the caller's reference, so the call that follows runs the installed function itself.
    return fn;
}

} // namespace

// ---- the station's windows ----

PasswordPromptFn &PasswordPrompt()
{
    // Built on the first call; an assignment lasts for the rest of the process.
    static PasswordPromptFn fn;
    return fn;
}

bool AskPassword(const QString &caption, QString &typed)
{
    return installed(PasswordPrompt(), "The password prompt")(caption, typed);
}

TextQuestionFn &TextQuestion()
{
    static TextQuestionFn fn;
    return fn;
}

QString AskText(const QString &heading)
{
    return installed(TextQuestion(), "The question window")(heading);
}

NumberEntryFn &NumberEntry()
{
    static NumberEntryFn fn;
    return fn;
}

double AskNumber(const QString &message)
{
    return installed(NumberEntry(), "The number pad")(message);
}

CheckListFn &CheckList()
{
    static CheckListFn fn;
    return fn;
}

bool ChooseFromList(const QString &title, const QStringList &items, QStringList &ticked)
{
    return installed(CheckList(), "The check list")(title, items, ticked);
}

WaitWindowFns &WaitWindow()
{
    static WaitWindowFns fns;
    return fns;
}

void ShowWaitWindow(const QString &text)
{
    // The wait window is optional: with no function installed, showing, retexting and closing are
    // skipped without error.
    if (WaitWindow().show)
        WaitWindow().show(text);
}

void SetWaitWindowText(const QString &text)
{
    if (WaitWindow().setText)
        WaitWindow().setText(text);
}

void CloseWaitWindow()
{
    if (WaitWindow().close)
        WaitWindow().close();
}

void CloseLoadingWindow()
{
    if (WaitWindow().closeLoading)
        WaitWindow().closeLoading();
}

// ---- the standard form ----

TableListFn &TableList()
{
    static TableListFn fn;
    return fn;
}

int ShowTableList(
    db::Connection *connection, const QString &text, const QString &filter, const QString &caption)
{
    return installed(TableList(), "The table list")(connection, text, filter, caption);
}

// ---- the dictionary's walk over widgets ----

TranslateTreeFn &TreeTranslator()
{
    static TranslateTreeFn fn;
    return fn;
}

void TranslateTree(
    QObject *root, const std::function<QString(const QString &)> &translate, bool rootTitle)
{
    installed(TreeTranslator(), "The translation of forms")(root, translate, rootTitle);
}

FormWordsFn &FormWords()
{
    static FormWordsFn fn;
    return fn;
}

bool CollectFormWords(const QString &className, QStringList &words)
{
    return installed(FormWords(), "The collection of form words")(className, words);
}

// ---- mail ----

MailComposerFn &MailComposer()
{
    static MailComposerFn fn;
    return fn;
}

bool ComposeMail(MailDraft &draft)
{
    return installed(MailComposer(), "The mail compose dialog")(draft);
}

// ---- FTP transfer ----

FtpTransferFns &FtpTransfer()
{
    static FtpTransferFns fns;
    return fns;
}

bool FtpDownloadFiles(const QString &fileList, const QString &defaultFolder)
{
    return installed(FtpTransfer().downloadFiles, "The FTP download")(fileList, defaultFolder);
}

bool FtpUploadFiles(const QString &fileList, const QString &defaultFolder)
{
    return installed(FtpTransfer().uploadFiles, "The FTP upload")(fileList, defaultFolder);
}

bool FtpDownloadDirectory(const QString &remoteFolder, const QString &localFolder)
{
    return installed(FtpTransfer().downloadDirectory, "The FTP folder download")(
        remoteFolder, localFolder);
}

// ---- printing and export ----

PrintingFns &Printing()
{
    static PrintingFns fns;
    return fns;
}

bool PrintList(TFSDM &sdm, const QString &templateName, db::DataSet *header, db::DataSet *detail,
    const QString &printerName)
{
    return installed(Printing().printList, "Text-template printing")(
        sdm, templateName, header, detail, printerName);
}

void WriteFieldList(TFSDM &sdm, db::DataSet *dataset, const QString &formName)
{
    installed(Printing().writeFieldList, "The template field list")(sdm, dataset, formName);
}

QString ExportToExcel(db::DataSet *dataset, const QString &title)
{
    return installed(Printing().exportToExcel, "The Excel export")(dataset, title);
}

QString ExportToExcelOrCsv(db::DataSet *dataset, const QString &title)
{
    return installed(Printing().exportToExcelOrCsv, "The Excel or CSV export")(dataset, title);
}

QString ExportGridToExcelOrCsv(grid::GridView *view, db::DataSet *dataset, const QString &title)
{
    // The guard's destructor runs on return and also when the export throws. It leaves every field
    // of the dataset visible, including fields that were hidden before the call.
    struct ShowAll
    {
        db::DataSet *dataset;
        ~ShowAll()
        {
            for (int i = 0; i < dataset->fieldCount(); ++i)
                dataset->field(i)->setVisible(true);
        }
    } showAll { dataset };
    // Columns with no field are skipped, and fields without a column keep their visibility. For a
    // grid hiding column B, B's field is hidden during the export and visible again afterwards.
    for (int col = 0; col < view->columnCount(); ++col)
        if (db::Field *field = view->columnField(col))
            field->setVisible(view->columnVisible(col));
    // Goes through the installed Excel-or-CSV opener, so it throws NotInstalled like the other
    // wrappers.
    return ExportToExcelOrCsv(dataset, title);
}

void RunReportForList(const QString &designName, db::DataSet *dataset)
{
    installed(Printing().runReportForList, "The report of a list")(designName, dataset);
}

void RunReportOnDatasets(const QString &designName, const QList<db::DataSet *> &dataSets)
{
    installed(Printing().runReportOnDatasets, "The report of a record")(designName, dataSets);
}

} // namespace openers
