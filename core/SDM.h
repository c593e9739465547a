#pragma once
// TFSDM, the system data module: one instance (FSDM) for the whole process. It owns the
// connections, the shared work queries, the logged-in user and the station-wide services.
// The class is declared here once; each service family is defined in its own SDM_<Family>.cpp.
//
// Each family keeps its declarations between its own markers below, so that the families
// can grow independently.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QDate>
#include <QDateTime>

class QWidget;
class QTabBar;
class QSize;
class QPoint;
class QTimer;
class QFont;

class TFSDM : public QObject
{
    Q_OBJECT
public:
    explicit TFSDM(QObject *parent = nullptr);
    ~TFSDM() override;

    // ---- Connections, Database.Ini, error log (SDM_Connections.cpp) ----
    // ---- end Connections ----

    // ---- Settings store (SDM_Settings.cpp) ----
    // ---- end Settings ----

    // ---- Query services and SQL text helpers (SDM_Query.cpp) ----
    // ---- end Query ----

    // ---- Start-up sequence (SDM_Startup.cpp) ----
    // ---- end Startup ----

    // ---- Messages, status bar, wait cursor, translation wrappers (SDM_Messages.cpp) ----
    // The three error services show the message, then end the current operation silently.
    [[noreturn]] void ShowErrorAndAbort(const QString &message = {});
    [[noreturn]] void ShowErrorFmtAndAbort(const QString &message, const QVariantList &args);
    [[noreturn]] void ShowErrorMsg(const QString &message);
    void ShowMsg(const QString &message);
    void ShowWarningMsg(const QString &message);
    bool ConfirmMsg(const QString &question);
    // True only for Yes: Cancel answers the same as No.
    bool AskYesNoCancel(const QString &question);
    void SetStatusText(const QString &text, int index = 0);
    void BeginWait(const QString &message = {});
    void EndWait();
    QString TranslateOrKeep(const QString &text, bool isMessage = true);
    QString TranslateFmt(const QString &format, const QVariantList &args, bool isMessage = true);
    // The platform's Format: %s %d %u %x %f %g %n %e with width and precision, %% for a percent.
    static QString FormatText(const QString &format, const QVariantList &args);
    bool AskReplaceText(const QString &caption, const QString &prompt, QString &text,
                        bool &replaceAll);
    void SqlMonitorTrace(const QString &text, bool isError = false);
    static QSize AverageCharSize(const QFont &font);
    bool SqlMonitorOn = false; // nothing in this station switches the monitor on

    // BeginWait for a scope; EndWait when the scope ends, exception or not.
    class WaitScope
    {
    public:
        explicit WaitScope(TFSDM *sdm, const QString &message = {}) : m_sdm(sdm)
        {
            m_sdm->BeginWait(message);
        }
        ~WaitScope() { m_sdm->EndWait(); }
        WaitScope(const WaitScope &) = delete;
        WaitScope &operator=(const WaitScope &) = delete;

    private:
        TFSDM *m_sdm;
    };
    // ---- end Messages ----

    // ---- Wait windows (SDM_Wait.cpp) ----
    // A failing wait display never stops the work it accompanies: these swallow every error.
    void ShowWaitForm(const QString &text);
    void SetWaitFormText(const QString &text);
    void CloseWaitForm();
    // x or y of -1: the main window's width - 220 or height - 100.
    void ShowHintMessage(int x, int y, const QString &title, int width, int seconds,
                         const QString &text);
    QPoint HintPosition(int x, int y) const;
    QTimer *HintTimer = nullptr; // hides the hint balloon
    Q_SLOT void HintTimerTimer();
    // ---- end Wait ----

    // ---- Folders, files and small services (SDM_Folders.cpp) ----
    // ---- end Folders ----

    // ---- Set-up database and utility routines (SDM_SetupDb.cpp) ----
    // ---- end SetupDb ----

    // ---- Program date, login information, date helpers (SDM_ProgramDate.cpp) ----
    // ---- end ProgramDate ----

    // ---- Operation password prompts (SDM_Passwords.cpp) ----
    // An empty stored password leaves the operation free; a refusal shows
    // "Bu İşlemi Yapmak İçin Yetkiniz Yok !". Passwords are never logged.
    bool AskOperationPassword(const QString &operation, const QString &defaultPassword = {});
    bool AskSystemPassword();
    // A challenge number and its counter code: true when the answer fits the challenge.
    bool AskTechnicianCode();
    // The counter code that answers `challenge` with this installation's constant.
    int TechnicianCounterCode(int challenge);
    // ---- end Passwords ----

    // ---- Schema maintenance and counters (SDM_Schema.cpp) ----
    // ---- end Schema ----

    // ---- Audit, access and transaction logging (SDM_Logging.cpp) ----
    // ---- end Logging ----

    // ---- Rights and form opening (SDM_Rights.cpp) ----
    // ---- end Rights ----

    // ---- Balances, exchange rates, dataset events (SDM_Balances.cpp) ----
    // ---- end Balances ----

    // ---- Translation (SDM_Translation.cpp) ----
    // ---- end Translation ----

    // ---- Printing and export (SDM_Printing.cpp) ----
    // ---- end Printing ----

    // ---- Mail (SDM_Mail.cpp) ----
    // ---- end Mail ----

    // ---- FTP (SDM_Ftp.cpp) ----
    // ---- end Ftp ----
};

extern TFSDM *FSDM;

// Unit globals of the system data module: one process-wide value each (defined in SDM_Globals.cpp).
extern QString UserLanguage;          // "tr" until the login sets it
extern bool TranslationOn;
extern bool SolarCalendarOn;
extern bool SqlServerMode;            // true: a server holding the company databases; false: one file
extern int ActiveModuleNo;            // nothing sets it; stays 0
extern QString RunningProgramName;    // nothing sets it; stays empty
extern int OutputKind;
extern int UserLevel;
extern QString UserBranchCodes;
extern QString LoginBranchId;         // text of a whole number, or empty
extern QString LoginBranchCode;
extern QString LoginBranchName;
extern QString LoginBranchFilter;
extern QString UserFolder;
extern QString SelectedRecordKey;
extern QString TableListFormName;
extern QString RightsFormWord;        // " FORM "
extern QString RightsEditorFormCaption;
extern int StdListRecordLimit;
extern bool MdiModeOn;
extern bool SaveFormCaptionsOn;
extern bool FormLogOn;
extern bool CacheSettingsOn;
extern bool ScreenOutputLocked;
extern bool ReportShowSqlFilters;
extern bool TrialBalanceDiffMode;
extern bool ProgramDateFollowsAudit;
extern QString NoRightMessage;
extern QString MainCurrencyCode;
extern QString CompanyTitle;
extern QString UserMenuFile;
extern QString RprFolderName;
extern QString Fr3FolderName;
extern QString FrfFolderName;
extern QString WindowsUserName;
extern QString LocalHostName;
extern QString LocalIpAddress;
extern QString ConnDatabase;
extern QString DatabaseOverride;
extern QTabBar *OpenFormsTabBar;      // the main window's open-forms bar; null until created
extern int BarColourIndex;
extern QString ReportTitle;
extern QString ReportTitleLine2;
extern QString ReportConditions;
extern QString CurrentReportFile;
extern QString RawPrintCaptionLine;
extern QString RawPrintRulerLine;
extern QWidget *DictionaryCallerForm;
