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
#include <QHash>
#include <functional>
#include <memory>
#include <exception>

#include "core/PasswordScramble.h"
#include "core/RightsCache.h"
#include "core/SettingsCache.h"
#include "core/TransactionLog.h"
#include "core/WaitState.h"

class QWidget;
class QTabBar;
class QModelIndex;
class QStyleOptionViewItem;
class QPainter;
class QComboBox;
class TVorlaneDB;
class TDDSet;
class TMailState;
struct TSchemaTable;
namespace db {
enum class Engine;
class Connection;
class Dialect;
class DataSet;
class DataSource;
class Query;
}
class QFont;
class QTimer;
class QPoint;
class QSize;

class TFSDM : public QObject
{
    Q_OBJECT
public:
    explicit TFSDM(QObject *parent = nullptr);
    ~TFSDM() override;
    // Gives the datasets and schema modules what they need of the module (data/DataHooks.h): the
    // connections of FSDM while it exists, the next key and the module's text rules. The module
    // installs them when it is created; a program that uses datasets without a module calls it.
    static void InstallDataHooks();

    // ---- Connections, Database.Ini, error log (SDM_Connections.cpp) ----
    // The folder every file of the station lives under: the executable's folder unless the main
    // block named another. Always ends with "/".
    static QString ProgramFolderPath();
    static void SetProgramFolderPath(const QString &folder);

    TVorlaneDB *DB = nullptr;        // company database; connects while the module is built
    TVorlaneDB *DBSetup = nullptr;   // DARVOSETUP on the company connection's server
    TVorlaneDB *DBEnt = nullptr;     // integration database of the login branch
    TVorlaneDB *DBAutoLog = nullptr; // AUTOLOG on the company connection's server
    TVorlaneDB *DBExcel = nullptr;
    db::Connection *dbVORLANE = nullptr; // the maker's central server; opened only on demand
    db::Connection *DBS = nullptr;
    db::Connection *DBD = nullptr;
    db::Connection *ADOdb = nullptr;

    // Filled from Database.Ini by LoadConnectionParams.
    QString ConnServer;
    QString ConnLogin;
    QString ConnPassword;
    QString ConnPasswordClause; // ";Password=...;Persist Security Info=True;" or the False form
    QString ConnStringOverride; // a complete connection text chosen by the database selection
    QString DefaultInstanceName = QStringLiteral("DARVOSQL");

    // Opens the database selection modally when no connection text can be built; it may give
    // the connection a text (it must not open it). Unset, or no text given: the connection fails
    // to open with a clear error. Static, so it can be installed before the module is built.
    static std::function<void(db::Connection &)> ShowDatabaseSelection;

    void DBBeforeConnect(db::Connection &connection);
    void DBSetupBeforeConnect(db::Connection &connection);
    void DBEntBeforeConnect(db::Connection &connection);
    void DBEntAfterConnect(db::Connection &connection);
    void DBAutoLogBeforeConnect(db::Connection &connection);
    void dbVORLANEBeforeConnect(db::Connection &connection);

    void LoadConnectionParams();
    // The SQL Server text for a database (Database.Ini's when empty); empty when login, database
    // or server is missing.
    QString BuildConnectionString(const QString &databaseName = {});
    // The single-file text for a file relative to the program folder.
    QString JetConnectionString(const QString &file) const;
    // The connection-text and password-scramble helpers forward to core/ConnectionText.h and
    // core/PasswordScramble.h.
    // A value as it may stand in an OLE DB text: quoted when it holds ';' or quotes.
    static QString ConnectionTextValue(const QString &value);
    bool SetDbConnection(db::Connection *connection, const QString &databaseName);
    static QString ConnectionDatabaseName(const db::Connection *connection);
    // Gives DB (or DBExcel) the company database's text; a company database the station cannot
    // write is refused with the engine's read-only error, so that no later use reopens it.
    void PrepareDbConnection(db::Connection *connection);
    // Set once the database selection was shown: later opens without a connection text fail at
    // once instead of asking again.
    bool DatabaseSelectionAsked = false;
    // The database file, or else its folder (where the engine keeps its journal files), that
    // the station cannot write; empty when both can be written. A file or folder without any
    // write permission counts as read-only even for an account the system would let write.
    static QString UnwritableDatabasePath(const QString &file);
    QString DefaultServerName();
    // The instances named by the installation setting [SQL Server Params] "Installed Instances"
    // (comma separated), as the registry's list would give them.
    void ReadInstalledInstances(QStringList &list);
    // Names of a NUL-separated list that ends with an empty name.
    static QStringList ParseInstanceList(const QString &buffer);
    QString DecodeIniPassword();
    // Reversible scrambling of the Database.Ini password: three digits per character, reversed.
    // EncodePassword throws std::invalid_argument for a character it cannot hold.
    static QString EncodePassword(const QString &text);
    static QString DecodePassword(const QString &text);
    static constexpr int PasswordScrambleOffset = scramble::PasswordScrambleOffset;
    // Characters of USER.SIFRESI: a scrambled password of up to 33 characters fits.
    static constexpr int PasswordColumnWidth = 100;
    // Index of the first character EncodePassword cannot hold (beyond three digits once
    // offset: Cyrillic, "€", ...), or -1 when every one can be stored.
    static qsizetype UnstorablePasswordChar(const QString &text);
    // Shows (and ends the operation) or records an error text, as "Error Handling" says. The
    // failed statement, when there is one, is never part of the shown text: it goes to the
    // message's details and to the error log.
    void HandleError(const QString &text, const QString &statement = {});
    // The same for a caught failure: `text` says what failed in the user's words
    // (FailureInWords); the engine's text, the file and `statement` are the message's details
    // and go to the error log, never into the text.
    void HandleError(const QString &text, const std::exception &error, const QString &statement);
    // Never raises.
    void WriteErrorLog(const QString &text);
    // "dd.mm.yyyy"; anything else raises std::invalid_argument.
    static QDate StrToDateDMY(const QString &text);
    // ---- end Connections ----

    // ---- Settings store (SDM_Settings.cpp) ----
    db::Query *qConfig = nullptr;

    // An empty program means RunningProgramName. Reads insert a missing row with its default.
    QString ReadConfigFor(const QString &section, const QString &key, const QString &def,
                          const QString &program = {});
    QString ReadConfig(const QString &section, const QString &key, const QString &def);
    void WriteConfigFor(const QString &section, const QString &key, const QString &value,
                        const QString &program = {});
    void WriteConfig(const QString &section, const QString &key, const QString &value);
    // Per-computer settings live under the section "<COMPUTER>-<section>".
    static QString ComputerSection(const QString &section);
    QString ReadComputerConfig(const QString &section, const QString &key, const QString &def);
    void WriteComputerConfig(const QString &section, const QString &key, const QString &value);

    // The cache answers only while CacheSettingsOn is set; entries are never overwritten.
    bool LookupConfigCache(const QString &section, const QString &key, QString &value,
                           const QString &program = {}) const;
    void CacheConfigValue(const QString &section, const QString &key, const QString &value,
                          const QString &program = {});
    void RemoveConfigCacheEntry(const QString &section, const QString &key,
                                const QString &program = {});
    // False when the cache was never used.
    bool ClearConfigCache();

    // "<name>.Ini" in the program folder; a missing key is written back with its default.
    QString ReadIniValue(const QString &fileName, const QString &section, const QString &key,
                         const QString &def);
    void WriteIniValue(const QString &fileName, const QString &section, const QString &key,
                       const QString &value);
    QString ReadDatabaseIni(const QString &section, const QString &key, const QString &def = {});
    void WriteDatabaseIni(const QString &section, const QString &key, const QString &value);
    // "Tnm/<name>.Tnm"; an empty value counts as missing.
    QString ReadTnmValue(const QString &name, const QString &section, const QString &key,
                         const QString &def);
    QString IniFilePath(const QString &fileName) const;
    QString TnmFilePath(const QString &name) const;

private:
    TSettingsCache m_settingsCache;

public:
    // ---- end Settings ----

    // ---- Query services and SQL text helpers (SDM_Query.cpp) ----
    // Shared work queries: a caller reads the rows right after the call that filled them.
    db::Query *q = nullptr;
    db::Query *q2 = nullptr;
    db::Query *q3 = nullptr;
    db::Query *q5 = nullptr;
    db::Query *q6 = nullptr;
    db::Query *qL = nullptr;
    db::Query *qRapor = nullptr;
    db::Query *qRapor4 = nullptr;
    db::Query *qRaporTarih = nullptr;

    // A connection of null means DB. OpenQuery and ExecQuery let errors through.
    std::unique_ptr<db::Query> OpenQuery(const QString &text, db::Connection *connection = nullptr);
    // Opens a query its caller keeps again, with the parameter values it holds now; the engine
    // reuses the prepared statement of its text.
    void OpenQuery(db::Query &query, db::Connection *connection = nullptr);
    int ExecQuery(const QString &text, db::Connection *connection = nullptr);
    void RunSql(const QString &text, db::Connection *connection = nullptr);
    void RunSqlTraced(const QString &text, db::Connection *connection = nullptr);
    void OpenLookupQuery(const QString &text, db::Connection *connection = nullptr);
    bool OpenReportQuery(const QString &text, db::Connection *connection = nullptr);
    bool OpenReportQuery4(const QString &text);
    bool OpenDateQuery(const QString &text);
    bool TryOpenReportQuery(const QString &text);
    std::function<void(const std::exception &)> reportErrorPolicy(
        db::Connection *c, const QString &text);
    // A null dataset gets a new query owned by the module.
    bool OpenQueryInto(db::DataSet *&dataset, const QString &text,
                       db::Connection *connection = nullptr);
    void RunSql2(const QString &text);
    void RunSql3(const QString &text);
    void RunSql5(const QString &text);
    void RunSql6(const QString &text);
    QString SqlLookupText(const QString &text, db::Connection *connection = nullptr);
    QDateTime SqlLookupDate(const QString &text, db::Connection *connection = nullptr);
    int SqlLookupInt(const QString &text);

    // "Raporlar" / "Zaman Asimi Suresi" in seconds; not a whole number raises std::invalid_argument.
    int ReportTimeout();
    // "SELECT" (case-sensitive) starting at character 1, 2 or 3.
    static bool IsSelectText(const QString &text);
    static bool IsConnectionLost(const std::exception &error);
    // The server's text of a database error, what() of any other.
    static QString ErrorText(const std::exception &error);
    // What failed, in a desk user's words: a message's text, where FailureDetails is its
    // details. A database, mail, FTP or report failure gets words; any other its what().
    static QString FailureInWords(const std::exception &error);
    // What lies behind a failure, for a message's details and the error log: a database error's
    // engine text, file, code and statement; the whole text of any other, unless `shown` (the
    // message's text) already says it; then `statement` when the error does not carry it.
    static QString FailureDetails(
        const std::exception &error, const QString &statement = {}, const QString &shown = {});

    // The SQL of the company connection's engine; before it has a text, of the engine the
    // connection settings name.
    const db::Dialect &Dialect() const;
    // The engine the connection settings name: SQLite for a server folder or a single file.
    db::Engine ConfiguredEngine() const;
    // The station module's Dialect(); without a module (a form on its own) the written T-SQL's.
    static const db::Dialect &CurrentDialect();
    // The SQL text helpers forward to core/SqlText.h; a caller that needs nothing else of the
    // module includes that instead.
    static QString SqlQuoted(const QString &text);
    QString SqlDateLiteral(const QDate &date) const;
    QString SqlProgramDate();
    QString SqlProgramDateLiteral();
    // format: hours "hh", minutes "nn" or "mm", seconds "ss".
    QString SqlTimeLiteral(const QString &format, const QTime &time) const;
    QString SqlDateTimeLiteral(const QDateTime &moment) const;
    static QString FloatToSqlText(double value);
    static QString BranchFilterSql(const QString &codes);
    static QString CodeListFilterSql(const QString &codes, const QString &column);
    static QString FoldTurkishLetters(const QString &text);
    // The check-list choice over the first column of a SELECT; Cancel keeps `current`.
    void PickCodesFromQuery(const QString &select, const QString &current, QString &result);
    QString PickBranchesSql() const;
    void PickBranches(const QString &current, QString &result);
    static bool HasProperty(const QObject *component, const QString &name);
    // Server, login, password and database asked in a dialog; empty when cancelled.
    QString EditConnectionString();
    // ---- end Query ----

    // ---- Start-up sequence (SDM_Startup.cpp) ----
    // Connects DB while the module is built. The station does not start without a company
    // database it can write: a failure is told once, with the Database.Ini setting or the file
    // to fix, and leaves DB closed.
    void ConnectCompanyDatabase();
    // The one message for a company database the station cannot start on.
    QString CompanyDatabaseFailureText(const std::exception &error);
    // Runs once, after DB has tried to connect: the globals, the settings that switch the
    // framework, the access and language tables, the skin and the interface translation.
    // An error skips only the steps after it; the caller shows it and goes on.
    void DataModuleCreate();
    // SQLite's locking is not safe over network file systems: a company database on one is
    // told once, as a warning, and the station goes on (SDM_NetworkFolder.cpp).
    void WarnOfNetworkDatabaseFolder();
    static QString NetworkDatabaseFolderText(const QString &folder, const QString &fileSystem);
    // The network file system a path lies on, empty for a local one; tests replace it. Unset:
    // the system's answer.
    static std::function<QString(const QString &path)> NetworkFileSystemOf;
    // Runs the start-up steps numbered first..last (1..41); the whole sequence is 1..41.
    void RunStartupSteps(int first, int last);
    void DataModuleDestroy();
    static QString GetLocalComputerName();
    static bool GetHostNameAndAddress(QString &host, QString &address, QString &errorText);
    static QString GetSystemLanguageName();
    static bool IsSystemLanguageTurkish();
    static bool IsTurkishLanguageName(const QString &name);
    Q_INVOKABLE void GorunumuAyarla();
    // The skin a day without a chosen theme gets.
    static QString SkinOfDay(const QDate &day);
    static QStringList SkinNames();
    void ApplySkin(const QString &skinName, bool nativeStyle);
    static bool SkinsForm(const QString &className);
    Q_INVOKABLE void BizeBildir() { }
    void CreateAccessTables();
    // Checks that have run once for a database and station version are stamped in CONFIG
    // "Guncelleme"; later starts read the stamp instead. The stamp is written quietly: a
    // read-only database checks at every start.
    bool CheckedForThisVersion(const QString &name);
    void MarkCheckedForThisVersion(const QString &name);
    void PrepareInterfaceLocalizer();
    int ReadEInvoiceWorkingMode();
    // Settings the sequence reads that no global holds.
    bool ShowSettingsTrace = false;
    bool LongSqlLogOn = false;
    int LongSqlMinSeconds = 3;
    bool ListContentBold = false;
    bool ExcelBackgroundColours = true;
    QString MenuFileName; // the user's or the computer's name, as "Menu" says
    QString SkinName;      // the skin in use
    bool NativeStyle = false;
    int EInvoiceWorkingMode = 0;
    int StartupStepsRun = 0; // the last step that completed (tests and diagnosis)

    // The module's work datasets (TDDSet unless noted) and the data sources other forms use;
    // created once, before the first step. A dataset without a connection of its own uses DB.
    void CreateModuleDataSets();
    TDDSet *qRapor2 = nullptr, *qRapor3 = nullptr, *qCount = nullptr, *qCombo = nullptr,
           *qDummy = nullptr, *qFRF = nullptr, *qXML = nullptr, *qXML2 = nullptr,
           *qAktar = nullptr, *qDept = nullptr, *tDestAdo = nullptr, *tSrcAdo = nullptr;
    TDDSet *qEnt = nullptr, *qConfigEnt = nullptr; // on DBEnt
    db::Query *ADOq = nullptr, *qSec = nullptr;    // qSec on ADOdb
    db::DataSet *tS = nullptr, *tD = nullptr;
    TDDSet *tUser = nullptr, *tUserD = nullptr, *tLog = nullptr, *tMesaj = nullptr,
           *tRehber = nullptr, *tKurGir = nullptr, *tDovizD = nullptr, *tDoviz = nullptr,
           *tKonfig = nullptr, *tCONFIG = nullptr, *tPtarih = nullptr, *tSube = nullptr,
           *tFaaliyetPlan = nullptr, *tLangCode = nullptr, *tLU_User = nullptr,
           *tHesapKod = nullptr, *TSAYACLAR = nullptr, *TTBL_NOTLAR = nullptr,
           *tSIRKETLER = nullptr, *TSABITLER = nullptr, *TILLER = nullptr, *tSehir = nullptr,
           *TULKE = nullptr, *TSEHIRLER = nullptr, *TILCE = nullptr, *TMAHALLE = nullptr,
           *TSEMT = nullptr, *TDESIGNES = nullptr, *TFORMLAR = nullptr;
    db::Query *TTransLog = nullptr; // on DBSetup
    db::DataSource *dsq = nullptr, *dsUser = nullptr, *dsDoviz = nullptr, *dsSube = nullptr,
                   *dsULKE = nullptr, *dsSEHIRLER = nullptr, *dsILCE = nullptr,
                   *dsMAHALLE = nullptr, *dsLangCode = nullptr;

private:
    // CreateModuleDataSets by family, in the order the module has always made them: tables are
    // created and the datasets freed in that order.
    void CreateWorkDataSets();
    void CreateCompanyDataSets();
    void CreateLookupDataSets();
    void CreatePlaceDataSets();

public:
    // Published fields, set at login.
    QString User;
    QString UserG;
    QString UserName;
    int UserID = 0;
    QString UserSifre; // kept only in memory for the password change; never logged
    bool UserMuhOnay = false;
    int SecilenDonemID = 0;
    QString TransLogId;
    bool StartedTramsLog = false;
    bool LogAktif = false;
    bool DeletingItems = false;
    bool RaporuMaileEmailAt = false;
    bool DatabaseGenelBakimYapilmali = false;
    double HafizadakiGirilenRakam = 0;
    // ---- end Startup ----

    // ---- Messages, status bar, wait cursor, translation wrappers (SDM_Messages.cpp) ----
    // The three error services show the message, then end the current operation silently.
    [[noreturn]] void ShowErrorAndAbort(const QString &message = {});
    [[noreturn]] void ShowErrorFmtAndAbort(const QString &message, const QVariantList &args);
    // The same for a caught failure: its own text and statement are the details (ShowErrorMsg).
    [[noreturn]] void ShowErrorFmtAndAbort(
        const QString &message, const QVariantList &args, const std::exception &error);
    // `details`: shown only on request (a failed statement), never in the message itself.
    [[noreturn]] void ShowErrorMsg(const QString &message, const QString &details = {});
    // The same for a caught failure: `message` says what failed in the user's words; the
    // error's own text and `statement` are the details and go to the error log.
    [[noreturn]] void ShowErrorMsg(
        const QString &message, const std::exception &error, const QString &statement = {});
    // An error message about a caught failure after which the caller goes on (no abort);
    // details and the error log as for ShowMsg below.
    void ShowFailureMsg(
        const QString &message, const std::exception &error, const QString &statement = {});
    // The same in FailureInWords' words, shown through the module when there is one and
    // straight to the screen otherwise (a window used without a running station).
    static void ShowCaughtFailure(const std::exception &error);
    void ShowMsg(const QString &message);
    // An information message about a caught failure; its details and the error log get what
    // HandleError gives them.
    void ShowMsg(
        const QString &message, const std::exception &error, const QString &statement = {});
    // An information message whose `details` (what lies behind failures it reports) are shown
    // on request and go to the error log.
    void ShowDetailedMsg(const QString &message, const QString &details);
    void ShowWarningMsg(const QString &message);
    void ShowWarningMsg(
        const QString &message, const std::exception &error, const QString &statement = {});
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
    QTimer *HintTimer = nullptr; // hides the hint balloon; the wait state makes it on first use
    Q_SLOT void HintTimerTimer();

private:
    TWaitState m_waitState { *this };
    // `kind`: a ui::MsgKind.
    void ShowFailure(
        int kind, const QString &message, const std::exception &error, const QString &statement);
    void ShowFailure(int kind, const QString &message, const QString &details);
    // `message` translated as a format, then filled with `args`.
    QString FilledMessage(const QString &message, const QVariantList &args);

public:
    // ---- end Wait ----

    // ---- Folders, files and small services (SDM_Folders.cpp) ----
    // A folder under the program folder, created when missing; the result ends with "/".
    // Known folder names keep their own case ("Tsr" is the folder "TSR").
    QString GetProgramFolder(const QString &name = {});
    QString GetRprFolder();
    QString GetFr3Folder();
    QString GetFrfFolder();
    QString GetRprTsrFolder();
    QString GetTsrFolder();
    QString GetDbSqlFolder();
    QString GetOptFolder();
    QString GetExportFolder();
    Q_INVOKABLE void FormBoyutlariniKaydet(QWidget *form);
    void LoadComboItems(QComboBox *combo, const QString &fileName = {});
    void EnsureLanguageFile(const QString &file, const QString &folder);
    // Upper-cases the file name (never its folders) and replaces the part after its last ".".
    static QString ReplaceFileExtension(const QString &file, const QString &extension);
    // Copies through a temporary file renamed into place: a failed copy leaves no partial file
    // and throws errors::FileError naming the files.
    static void CopyFileStream(const QString &source, const QString &destination);
    bool OpenInNotepad(const QString &file);
    bool RunCalculator();
    QString AskText(const QString &heading);
    Q_INVOKABLE double GirilenRakamiGetir(const QString &message = {});
    static QString AmountInWords(double amount);
    static void DrawStripedGridCell(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index, int recordNumber);
    QString GetCompanyTitle();
    // ---- end Folders ----

    // ---- Set-up database and utility routines (SDM_SetupDb.cpp) ----
    // DARVOSETUP with every table of TFDMSETUPTABLO; on SQLite the file DARVOSETUP.sqlite beside
    // the company database. Running it again adds only what is missing.
    void CreateSetupDatabase();
    void EnsureSetupDatabase();
    bool SetupDatabaseExists();
    void PrepareLanguageTables();
    // The table and language steps of the two above on an open set-up connection, for a tool
    // that makes one without a station (the server's counter procedure is the station's).
    static void CreateSetupTables(db::Connection &setup);
    static void SeedLanguageTables(db::Connection &setup);
    // The texts CreateSetupDatabase and PrepareLanguageTables run on SQL Server.
    static QStringList SetupDatabaseCreateSql();
    static QString SetupCounterTableSql();
    static QString LanguageIndexSql(bool sqlServer);
    static QString LanguageSeedSql(bool sqlServer);
    static QString NewGuidString();
    static QString GetExeVersion();
    static QString GetComputerNameText();
    static QString PickSaveFileName(const QString &filter, const QString &title);
    static QString PickOpenFileName(const QString &filter, const QString &title);
    // ---- end SetupDb ----

    // ---- Program date, login information, date helpers (SDM_ProgramDate.cpp) ----
    // The business date from PTARIH (seeded with today when empty), or today when the program
    // date does not follow the night audit.
    QDate GetProgramDate();
    // The statement that gives an empty PTARIH its first row, per engine.
    QString ProgramDateSeedSql(const QDate &today) const;
    void ShowLoginInfo();
    static QDate FirstDayOfMonth(const QDate &date);
    static QDate FirstDayOfYear(const QDate &date);
    static QDate LastDayOfYear(const QDate &date);
    static QDate LastDayOfMonth(const QDate &date);
    // One line in Actions/<file> under "Liste"; never fails visibly and never overwrites a line.
    void WriteActionLog(const QString &fileName, const QString &text);
    QString DbDataSourceName() const;
    QString ProgramVersionText; // shown in the login line; set at login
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
    // The create-when-missing services run in server mode (SqlServerMode: SQL Server, or an
    // SQLite server folder); in single-file mode they do nothing unless said otherwise. A null
    // connection means DB. SQL Server runs the fixed T-SQL texts below; SQLite runs the same
    // steps in its own SQL, and does in C++ what the server's procedures do.
    bool TableExists(const QString &table, db::Connection *connection = nullptr);
    // `columns` is the T-SQL column list after "CREATE TABLE [x] ( ", closing the parenthesis
    // itself. Errors are ignored.
    void CreateTableIfMissing(const QString &table, const QString &key, const QString &columns,
                              db::Connection *connection = nullptr);
    // A declared table and its indexes, when missing: the server through CreateTableIfMissing
    // with the table's fixed column text, SQLite with the dialect's statements for its fields.
    void CreateSchemaTable(const TSchemaTable &table, db::Connection *connection = nullptr);
    static QStringList SchemaTableSql(const TSchemaTable &table, const db::Dialect &dialect);
    // Adds the column once; the CONFIG flag is written only when the column is there.
    bool AddFieldIfMissing(const QString &table, const QString &field, const QString &type);
    // Widens a text column to `size` characters once per database; a column as wide already is
    // kept. The CONFIG flag is written only when the column has that size.
    bool WidenTextColumn(const QString &table, const QString &field, int size);
    // Adds every declared field the table lacks, then opens the dataset.
    void AddMissingFields(TDDSet *dataset);
    // Each creates its object once per version; true when it is current. The "done" flag in
    // CONFIG "Guncelleme" is written only after the creation succeeded.
    bool CreateVersionedView(const QString &version, const QString &name, const QString &body,
                             db::Connection *connection = nullptr, bool reportErrors = false);
    bool CreateVersionedFunction(const QString &version, const QString &name,
                                 const QString &body, db::Connection *connection = nullptr,
                                 bool dropFirst = false, bool reportErrors = false);
    bool CreateVersionedProcedure(const QString &version, const QString &name,
                                  const QString &body, db::Connection *connection = nullptr,
                                  bool dropFirst = false, bool reportErrors = false);
    void CreateTableFromDataSet(TDDSet *dataset);
    // M is a schema data module class (data/DMSchema.h): built, its tables created, freed.
    template <class M> void CreateTablesFromModule(db::Connection *connection = nullptr)
    {
        M module;
        CreateTablesFromModuleObject(module, connection);
    }
    // The module's datasets without a connection of their own get `connection` (null: DB).
    void CreateTablesFromModuleObject(QObject &module, db::Connection *connection = nullptr);
    void EnsureCounterProcedure(db::Connection *connection = nullptr);
    // The next number of a SAYACLAR counter, each number handed out once; a failure is
    // reported and ends the operation, it is never returned as a number.
    qint64 NextCounterValue(const QString &name, db::Connection *connection = nullptr);
    // SPREADID2: the next key of `table`; a missing counter starts after the largest `field`.
    static qint64 NextTableKey(db::Connection &connection, const QString &table,
                               const QString &field);
    void EnsureMenuAndConnectionTables();
    // SQL Server: the server lists the database; SQLite server folder: its file is there.
    bool DatabaseExists(const QString &name);
    // A new company database with every table of the schema modules, registered in SIRKETLER.
    bool DMDatabaseYarat(const QString &SK = {}, int Vers = 0, int Modul = 0);
    void AccessDBYarat() { } // a single-file database is never created by the station
    // A company database name the user typed: [A-Za-z0-9_]{1,64}.
    static bool IsValidDatabaseName(const QString &name);
    // Asks for the new company's name; tests replace it. Unset: AskText.
    static std::function<QString(const QString &prompt)> AskCompanyName;

    // The fixed SQL Server texts.
    static QString TableExistsSql(const QString &table);
    static QStringList CreateTableIfMissingSql(const QString &table, const QString &key,
                                               const QString &columns);
    // The SQLite statements for the same T-SQL column list (table, key, numbering triggers).
    static QStringList SqliteCreateTableSql(const QString &table, const QString &key,
                                            const QString &columns);
    static QString AddFieldIfMissingSql(const QString &table, const QString &field,
                                        const QString &type);
    static QString WidenTextColumnSql(const QString &table, const QString &field, int size);
    static QString WidenTextColumnKey(const QString &table, const QString &field, int size);
    enum VersionedKind { vkView, vkFunction, vkProcedure };
    static QString VersionedObjectKey(const QString &name, const QString &version);
    static QString VersionComment(VersionedKind kind, const QString &version,
                                  const QString &user, const QDateTime &moment);
    static QString DropVersionedObjectSql(VersionedKind kind, const QString &name);
    static QString CreateVersionedObjectSql(VersionedKind kind, const QString &name,
                                            const QString &body);
    // The key column text CreateTableFromDataSet creates a table with; empty for other types.
    static QString KeyColumnText(const QString &field, int type, int size);
    static QString CounterProcedureBody();
    static QString NextCounterValueSql(const db::Dialect &dialect);
    static QString MenuTableColumns();
    static QString ConnectionTableColumns();
    static QStringList CreateDatabaseSql(const QString &name);
    static QString RegisterCompanySql(bool sqlServer);
    // A connection text without its password, as SIRKETLER keeps it.
    static QString ConnectionTextWithoutPassword(const QString &text);

private:
    // Runs one schema statement through the reporting service (report) or the tracing one;
    // true when it ran.
    bool RunSchemaStatement(const QString &sql, db::Connection *connection, bool report);
    bool SchemaErrorsReported();
    bool CreateVersionedObject(VersionedKind kind, const QString &version, const QString &name,
                               const QString &body, db::Connection *connection, bool dropFirst,
                               bool reportErrors);

public:
    // ---- end Schema ----

    // ---- Audit, access and transaction logging (SDM_Logging.cpp) ----
    // One LOG row on DB: the change without quotes (100 characters), the operation (25).
    void WriteLog(const QString &table, const QString &recordNo, const QString &operation,
                  const QString &change);
    // First 5 characters of the user, "(", first 8 of the computer name, ")".
    static QString LogUserLabel(const QString &user, const QString &computer);
    // No log keeps a password. A column, setting or key is a password when its name (Turkish
    // letters folded) holds SIFRE, PAROLA, PASSWORD, PASSWD, PSWD or PWD.
    static bool IsPasswordName(const QString &name);
    // The text with every password it carries replaced by "***": the values of Password=, PWD=
    // (and the like) in connection texts, and quoted literals compared with or given to a
    // password column in SQL ("SIFRESI='1234'").
    static QString MaskPasswords(const QString &text);
    // After login: DB's user label and id for the dataset audit (cut to LOG.USER's width).
    void SetAuditUserLabel();
    static constexpr int AuditUserLabelWidth = 15;
    void PrepareUserFolder();
    // ERISIM row of the logged-in user: status "P" at the login window, "A" after login.
    void TrackUserAccess(const QString &status);
    // Adds the caption to Users.Cfg once (while SaveFormCaptionsOn).
    void RecordFormCaption(const QString &caption);
    // The same line added whatever the switch says, in the file's own code page and line ends.
    void AddFormCaptionLine(const QString &caption);

    // The connection events: DB's transactions and statements feed the transaction log,
    // DBSetup's statements the long-statement log. Called once, when the module is built.
    void InstallConnectionEvents();
    void DBBeginTransComplete(int depth);
    void DBCommitTransComplete(int depth);
    void DBRollbackTransComplete(int depth);
    void DBWillExecute(const QString &sql);
    void DBExecuteComplete(const QString &sql, qint64 elapsedMs, bool ok);
    void DBSetupWillExecute(const QString &sql);
    void DBSetupExecuteComplete(const QString &sql, qint64 elapsedMs, bool ok);
    // Closes the open TRANSACTION_LOG row with "Commit" or "Rollback" and the error, if any.
    void FinishTransactionLog(const QString &result, const std::exception *error = nullptr);
    static QString TransactionLogInsertSql();
    static QString TransactionLogUpdateSql();
    static QString LongStatementLogSql();
    // The threshold is exclusive: a statement of exactly that many seconds is not logged.
    static bool IsLongStatement(qint64 elapsedMs, int minSeconds);

private:
    TTransactionLog m_transactionLog { *this };
    bool m_connectionEventsInstalled = false;

public:
    // ---- end Logging ----

    // ---- Rights and form opening (SDM_Rights.cpp) ----
    // Right numbers of a USERD row: LISTE 1, EKLE 2, YENILE 3, SIL 4, SEC 5, COGALT 6, YAZDIR 7,
    // RAPOR 8, DETAY 9, GORUNTULE 10. A check asks for one number and gets exact membership.
    enum UserRight {
        rtList = 1,
        rtAdd = 2,
        rtUpdate = 3,
        rtDelete = 4,
        rtSelect = 5,
        rtCopy = 6,
        rtPrint = 7,
        rtReport = 8,
        rtDetail = 9,
        rtView = 10
    };
    // The USERD query for one user or group and one form caption.
    static QString RightsQuerySql(const QString &code, const QString &caption);
    void LoadUserRights(const QString &code, const QString &caption);
    // The right numbers held for code and caption, in the order of the rights text (loads them).
    QList<int> UserRights(const QString &code, const QString &caption);
    // The rights text: the right numbers written one after another ("1310").
    QString UserRightsText(const QString &code, const QString &caption);
    bool HasRight(const QString &code, const QString &caption, int right);
    bool HasListRight(const QString &code, const QString &caption);
    bool HasEditRight(const QString &code, const QString &caption);
    bool HasSelectRight(const QString &code, const QString &caption);
    bool ClearRightsCache();

    // The openers create the form, check the logged-in group's right on its caption, show it
    // and free it; `ref` points at the form while it lives.
    template <class F> int ShowFormWithRights(F *&ref, int page = 0, QWidget *opener = nullptr)
    {
        ref = new F();
        const int result = ShowCreatedFormWithRights(ref, page, opener);
        ref = nullptr;
        return result;
    }
    // mode: -1 new record, 0 list, 1 edit. A non-modal form (MDI mode) stays open with a tab.
    template <class F>
    int ShowChildForm(F *&ref, int mode, QWidget *opener = nullptr, bool modal = false,
                      const QString &filter = {})
    {
        return ShowChildFormOf(
                F::staticMetaObject.className(), []() -> QWidget * { return new F(); },
                [](void *slot) -> QWidget * { return *static_cast<F **>(slot); },
                [](void *slot, QWidget *w) { *static_cast<F **>(slot) = dynamic_cast<F *>(w); },
                &ref, mode, opener, modal, filter);
    }
    // The modal result, or 99 when a standard form's record was chosen.
    template <class F> int ShowModalFormFiltered(F *&ref, const QString &filter)
    {
        ref = new F();
        const int result = ShowCreatedFormFiltered(ref, filter);
        ref = nullptr;
        return result;
    }
    int ShowCreatedFormWithRights(QWidget *form, int page, QWidget *opener);
    int ShowCreatedFormFiltered(QWidget *form, const QString &filter);
    int ShowChildFormOf(const char *className, QWidget *(*create)(), QWidget *(*get)(void *),
                        void (*assign)(void *, QWidget *), void *ref, int mode, QWidget *opener,
                        bool modal, const QString &filter);
    // A table name or a SELECT text opened in the standard list form under the user's list right.
    int ShowTableList(const QString &text, const QString &filter = {}, const QString &title = {});
    // The branch condition of the standard forms for the login branch.
    static QString LoginBranchFilterFor(const QString &branchId);

    void EnsureOpenFormsBar();
    void AddFormTab(const QString &caption, QWidget *form);
    static QString FormTabCaption(const QString &caption);
    void SetFormTabCaption(const QString &caption, QWidget *form);
    void SelectFormTab(QWidget *form);
    void RemoveFormTab(QWidget *form);
    int FormTabIndex(QWidget *form) const;
    void CloseFormTab(int index);
    QString GetFormTabHint(int index) const;
    // `button`: the QAction of a bar button.
    void ApplyMenuShortcut(QObject *button);
    Q_SLOT void ShowNavForm(QObject *sender);
    Q_SLOT void PCFFormShow(int index);
    Q_SLOT void StdMenuReport() { } // kept for menus that name it; it has no work to do

private:
    TRightsCache m_rightsCache;
    // In MDI mode the open form of that name comes to the front with the list the opener asks
    // for; null when none is open.
    QWidget *RaiseOpenChildForm(const QString &name, int mode, const QString &filter);
    bool MayOpenChildForm(const QString &name, const QString &caption, bool standard, int mode);
    // Checks the right on the new form, prepares its list and shows it; `release` frees the
    // form and clears the caller's reference.
    int ShowNewChildForm(QWidget *form, const std::function<void()> &release, const QString &name,
        int mode, const QString &filter, bool showModal);

public:
    // ---- end Rights ----

    // ---- Balances, exchange rates, dataset events (SDM_Balances.cpp) ----
    // Dataset walks keep the current record and the open state; an empty credit field counts 0.
    double BakiyeHesapla(db::DataSet *dataset, const QString &borcField,
                         const QString &alacakField = {});
    // As BakiyeHesapla, but a record whose DeptTur is "A" adds no debit.
    double BorcHesapla(db::DataSet *dataset, const QString &borcField,
                       const QString &alacakField = {});
    void BorcHesapla2(db::DataSet *dataset, const QString &borcField, QString &result,
                      const QString &alacakField = {});
    void BABHesapla(db::DataSet *dataset, const QString &borcField, QString &result,
                    const QString &alacakField);
    // Table and field names must exist on DB; an unknown one raises std::invalid_argument.
    double SQLBakiyeHesapla(const QString &tableName, const QString &borcField,
                            const QString &whereStr = {}, const QString &alacakField = {});
    void SQLBakiyeHesaplaBA(const QString &tableName, const QString &borcField, QString &result,
                            const QString &whereStr = {}, const QString &alacakField = {});
    // The amount with the station's separators, 2 decimals, no currency symbol.
    static QString FormatCurrency(double amount);
    static QString FormatBalanceSide(int decimals, double amount);
    // The DOVIZISL column of a rate type (KUR1..KUR7, any case); empty for any other type.
    static QString ExchangeRateColumn(const QString &rateType);
    // 1 for an empty currency, a missing row or a stored 0; a failed lookup raises.
    double GetExchangeRate(const QString &currency, const QString &rateType, const QDate &date);

    bool DetailVar(db::DataSet *dTable);
    void DeleteDetails(db::DataSet *dTable);
    void DeleteDetailsSQL(db::DataSet *dTable, const QString &aStr);

    void tUserNewRecord(db::DataSet &dataset);
    void tUserBeforeDelete(db::DataSet &dataset);
    void tMesajNewRecord(db::DataSet &dataset);
    void tDovizAfterOpen(db::DataSet &dataset);
    void tDovizDNewRecord(db::DataSet &dataset);
    void tKurGirNewRecord(db::DataSet &dataset);
    // The branch choice items: one checkable item per SUBELER row, text SUBEADI, the code under
    // BranchCodeRole and the SUBEID under Qt::UserRole. Refilled whenever tSube opens.
    class QStandardItemModel *repSubeSec = nullptr;
    static constexpr int BranchCodeRole = Qt::UserRole + 1;
    void tSubeAfterOpen(db::DataSet &dataset);
    void tSIRKETLERBeforeOpen(db::DataSet &dataset);
    // REFTYPE of a new place is its level, the dataset's "Tag" property (country 1 .. district 5).
    void LocationOnNewRecord(db::DataSet &dataset);
    // A place with places under it in LOCATIONS is not deleted.
    void ForeignCheck(db::DataSet &dataset);
    static QString ForeignCheckSql(int childType, qint64 id);
    // Connects the handlers above to the module's datasets; called once they exist.
    void InstallModuleDataSetEvents();
    // ---- end Balances ----

    // ---- Translation (SDM_Translation.cpp) ----
    // The language dictionary (LANGDICT on the set-up connection "DBSetup"); its state and SQL
    // live in TLanguageDictionary (core/LanguageDictionary.h).
    QString GetDictionaryAppName() const;
    void LoadUiDictionary();
    QString LookupTranslation(const QString &text, bool isMessage);
    QString LookupMessageTranslation(const QString &key);
    void AddDictionaryWord(const QString &text, int kind, const QString &translation);
    void SaveDictionaryTranslation(const QString &text, int kind, const QString &translation);
    QString ReverseTranslate(const QString &text);
    // Translates the texts of every object under `root`; nothing while translation is off.
    void TranslateComponentTree(QObject *root);
    // Enters every word of a fresh instance of the form's class into LANGDICT.
    void CollectFormWords(QWidget *form);
    // The sentence dictionary (LANGSENT with LANGSENTD on DBSetup): the one key its writer
    // (TDDSet::DDSetExcStr) stores a sentence under and its reader looks it up by.
    static QString SentenceKey(const QString &sentence);
    // The sentence's translation into `language`; the sentence as given when there is none yet.
    QString LookupSentenceTranslation(const QString &sentence, const QString &language);
    // ---- end Translation ----

    // ---- Printing and export (SDM_Printing.cpp) ----
    // Prints a list or a record through the text template `TemplateName` of the folder "TSR", by
    // the template's kind and OutputKind. False only when the template was opened for editing;
    // a failed output raises (a failed text print, already shown, the silent abort).
    bool PrintList(const QString &TemplateName, db::DataSet *HeaderDataset,
                   db::DataSet *DetailDataset = nullptr, const QString &TargetPrinterName = {});
    // Writes "TSR/<first 8 of formName>.Rpf", one line per field, unless the file exists.
    void CreateRpfFieldList(db::DataSet *dataset, const QString &formName);
    // Excel and CSV exports (output/ExcelExport.h): the file written, empty when stopped.
    QString ExportDatasetToExcel(db::DataSet *dataset, const QString &title);
    QString ExportDatasetToExcelOrCsv(db::DataSet *dataset, const QString &title);
    // Designed reports (output/FastReport3.h): over one list, and over up to six datasets of a
    // record (the branch table as the sixth when none is given).
    void RunFastReportForList(const QString &designName, db::DataSet *dataset);
    void RunFastReportOnDatasets(const QString &designName, db::DataSet *dataSet1,
                                 db::DataSet *dataSet2 = nullptr, db::DataSet *dataSet3 = nullptr,
                                 db::DataSet *dataSet4 = nullptr, db::DataSet *dataSet5 = nullptr,
                                 db::DataSet *dataSet6 = nullptr);
    // The legacy report window's extra condition (its EkSQL) while that window is open; it goes
    // into the SQL line of a template. Unset or empty: no extra condition.
    static std::function<QString()> ReportWindowExtraSql;
    // ---- end Printing ----

    // ---- Mail (SDM_Mail.cpp) ----
    // Sends one mail; the compose dialog opens when `recipients` is empty. `lines`, when given,
    // replace `body`; `mailNo` counts the mails of a run from 1; `kind` 1 is an HTML body.
    // True when sent; a cancelled compose dialog returns false without a message.
    bool SendMail(const QString &recipients, const QString &subject, const QString &body,
                  const QStringList &lines = {}, bool raiseOnError = true, int mailNo = 1,
                  const QString &attachment = {}, int kind = 0);
    // Applies the "MailServer" settings and connects; false when no host is set.
    bool LoadMailSettings(bool raiseOnError = true);
    TMailState *Mail = nullptr; // the SMTP client, a child object made on first use
    TMailState &MailClient();
    // ---- end Mail ----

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
