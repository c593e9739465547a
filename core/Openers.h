#pragma once
// Windows and work of the layers above the module, reached through one opener each. Each layer
// installs its openers at start-up (its Register...Openers function, called by the program's
// main and by the test main); a call before that throws openers::NotInstalled naming what is
// missing, never a silent success. The wait windows are only a courtesy: without them nothing
// is shown.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

class QObject;
class TFSDM;
namespace db {
class Connection;
class DataSet;
} // namespace db

namespace grid {
class GridView;
}

namespace openers {

class NotInstalled : public std::logic_error
{
public:
    explicit NotInstalled(const QString &what);
};

// ---- the station's windows ----

// The password prompt: true when confirmed, the typed text in `typed`.
using PasswordPromptFn = std::function<bool(const QString &caption, QString &typed)>;
PasswordPromptFn &PasswordPrompt();
bool AskPassword(const QString &caption, QString &typed);

// The one-line question window under `heading`: the answer, empty when cancelled.
using TextQuestionFn = std::function<QString(const QString &heading)>;
TextQuestionFn &TextQuestion();
QString AskText(const QString &heading);

// The number pad under `message`: the number typed, 0 when cancelled.
using NumberEntryFn = std::function<double(const QString &message)>;
NumberEntryFn &NumberEntry();
double AskNumber(const QString &message);

// The check list under `title`: `items` shown, those in `ticked` ticked; `ticked` holds the
// ticked items afterwards. False when cancelled (`ticked` unchanged).
using CheckListFn = std::function<bool(
    const QString &title, const QStringList &items, QStringList &ticked)>;
CheckListFn &CheckList();
bool ChooseFromList(const QString &title, const QStringList &items, QStringList &ticked);

// The wait form (one message line) and the loading window.
struct WaitWindowFns
{
    std::function<void(const QString &text)> show; // shows it, or puts the text on it
    std::function<void(const QString &text)> setText; // only while it is shown
    std::function<void()> close;
    std::function<void()> closeLoading; // one CloseWait of the loading window
};
WaitWindowFns &WaitWindow();
void ShowWaitWindow(const QString &text);
void SetWaitWindowText(const QString &text);
void CloseWaitWindow();
void CloseLoadingWindow();

// ---- the standard form ----

// The standard form as a modal selection list over `text` (a table name or a SELECT) on
// `connection`, narrowed by `filter`, under `caption`: the modal result.
using TableListFn = std::function<int(db::Connection *connection, const QString &text,
    const QString &filter, const QString &caption)>;
TableListFn &TableList();
int ShowTableList(
    db::Connection *connection, const QString &text, const QString &filter, const QString &caption);

// ---- the dictionary's walk over widgets ----

// Puts the translations `translate` gives on the objects under `root`, and on the root's own
// title with `rootTitle`.
using TranslateTreeFn = std::function<void(
    QObject *root, const std::function<QString(const QString &)> &translate, bool rootTitle)>;
TranslateTreeFn &TreeTranslator();
void TranslateTree(
    QObject *root, const std::function<QString(const QString &)> &translate, bool rootTitle);

// The design-time words of a fresh instance of a form class, in the order they are entered in
// the dictionary; false when no instance of the class can be made.
using FormWordsFn = std::function<bool(const QString &className, QStringList &words)>;
FormWordsFn &FormWords();
bool CollectFormWords(const QString &className, QStringList &words);

// ---- mail ----

// What the compose dialog shows and what the user leaves in it.
struct MailDraft
{
    QString to;
    QString cc;
    QString subject;
    QString body;
};
// Shows the compose dialog on `draft`; true when the user chose to send.
using MailComposerFn = std::function<bool(MailDraft &draft)>;
MailComposerFn &MailComposer();
bool ComposeMail(MailDraft &draft);

// ---- FTP transfer ----

// The FTP window's services: files of a ";" list (entries "folder\\name" or a name in the
// default folder) down or up, and a remote folder tree down. False when the site could not be
// reached; true when the user declined.
struct FtpTransferFns
{
    std::function<bool(const QString &fileList, const QString &defaultFolder)> downloadFiles;
    std::function<bool(const QString &fileList, const QString &defaultFolder)> uploadFiles;
    std::function<bool(const QString &remoteFolder, const QString &localFolder)> downloadDirectory;
};
FtpTransferFns &FtpTransfer();
bool FtpDownloadFiles(const QString &fileList, const QString &defaultFolder);
bool FtpUploadFiles(const QString &fileList, const QString &defaultFolder);
bool FtpDownloadDirectory(const QString &remoteFolder, const QString &localFolder);

// ---- printing and export ----

// The module's text-template printing and its exports (TFSDM::PrintList and its family).
struct PrintingFns
{
    std::function<bool(TFSDM &sdm, const QString &templateName, db::DataSet *header,
        db::DataSet *detail, const QString &printerName)>
        printList;
    std::function<void(TFSDM &sdm, db::DataSet *dataset, const QString &formName)> writeFieldList;
    std::function<QString(db::DataSet *dataset, const QString &title)> exportToExcel;
    std::function<QString(db::DataSet *dataset, const QString &title)> exportToExcelOrCsv;
    std::function<void(const QString &designName, db::DataSet *dataset)> runReportForList;
    // The record report: up to six datasets (null: not given).
    std::function<void(const QString &designName, const QList<db::DataSet *> &dataSets)>
        runReportOnDatasets;
};
PrintingFns &Printing();
bool PrintList(TFSDM &sdm, const QString &templateName, db::DataSet *header, db::DataSet *detail,
    const QString &printerName);
void WriteFieldList(TFSDM &sdm, db::DataSet *dataset, const QString &formName);
QString ExportToExcel(db::DataSet *dataset, const QString &title);
QString ExportToExcelOrCsv(db::DataSet *dataset, const QString &title);
// The grid's dataset with the columns the grid shows; the fields are all visible again after.
QString ExportGridToExcelOrCsv(grid::GridView *view, db::DataSet *dataset, const QString &title);
void RunReportForList(const QString &designName, db::DataSet *dataset);
void RunReportOnDatasets(const QString &designName, const QList<db::DataSet *> &dataSets);

} // namespace openers
