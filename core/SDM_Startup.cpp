/*
 * Runs the station's start-up. It checks that the program folder and the company database can be
 * used, builds the module's datasets, sources and queries, and then runs numbered start-up steps.
 * These steps read settings into module state, create missing tables and apply the skin.
 * DataModuleCreate builds the datasets and warns about the database folder before the steps run.
 * Steps that create tables or seed data mark a per-version stamp in the Guncelleme section of
 * CONFIG, so later starts of the same version skip them. Skins map names to palettes, and a
 * fallback skin is chosen from the day number.
 */
#include "core/SDM.h"

#include "core/SchemaEngine.h"

#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "platform/db/DataSource.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/GridDelegate.h"
#include "platform/sys/Clock.h"
#include "platform/sys/HostInfo.h"
#include "platform/sys/SystemLocale.h"
#include "platform/ui/Application.h"
#include "platform/ui/QtLanguage.h"
#include "platform/ui/SilentAbort.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPalette>
#include <QRandomGenerator>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

namespace {

// Only the exact text "1" counts: "true", " 1" or "01" give false.
bool isOne(const QString &value)
{
    return value == QLatin1String("1");
}

// Whitespace is trimmed first, so " 42 " gives 42; empty or non-numeric text such as "abc" gives
// the fallback.
int toIntOr(const QString &value, int fallback)
{
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    return ok ? n : fallback;
}

// Returns the first top-level widget named FMain, or nullptr when there is none, so callers check
// for null.
QWidget *mainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("FMain"))
            return w;
    return nullptr;
}

// Select list for the LOGLISTESI view: it reads LOG with the NOLOCK hint and renames the USER and
// TABLE columns.
const char LogListView[] = " SELECT LOGID,TARIH,SAAT,[USER] AS KULLANICI,ISLEM,[TABLE] AS TABLOADI,"
                           "ICERIK1,KAYITNO,DEGISIKLIK FROM [LOG] WITH(NOLOCK) ";

// Column texts start at the first column and end with the closing parenthesis and ON [PRIMARY];
// they go to CreateTableIfMissing as they stand.
const char ErisimColumns[] = "[ERISIMID] [int] IDENTITY (1, 1) NOT NULL , [USERID] [int] NULL , "
                             "[SUBEID] [int] NULL , [TARIH] [datetime] NULL , [SAAT] [datetime] "
                             "NULL , [STATU] [nvarchar] (1) NULL ) ON [PRIMARY]";
const char OtelColumns[]
    = "[OTEL] [nvarchar] (50) NOT NULL , [ODASAYI] [int] NULL , [KISISAYI] [int] NULL , "
      "[UNVAN] [nvarchar] (250) NULL , [ADRES] [nvarchar] (250) NULL , [VD] [nvarchar] (30) "
      "NULL , [VDNO] [nvarchar] (15) NULL , [YETKILI] [nvarchar] (20) NULL , [TEL] [nvarchar] "
      "(20) NULL , [FAX] [nvarchar] (50) NULL , [CEP] [nvarchar] (20) NULL , [OTELADI] "
      "[nvarchar] (50) NULL ) ON [PRIMARY]";
// Palettes of the skins: window, base, button, highlight.
struct Skin
{
    // Compared exactly with the requested name in ApplySkin and listed by SkinNames in table
    // order.
    const char *name;
    // QRgb values written as 0xRRGGBB; a QColor built from a QRgb ignores the alpha byte, so the
    // zero top byte still gives opaque colours.
    QRgb window, base, button, highlight;
};
// SkinOfDay returns these names as literals, and ApplySkin changes nothing for a name that is
// missing here.
const Skin Skins[] = {
    { "Caramel", 0xf2e6cf, 0xfffaf0, 0xe8d2a6, 0xb5651d },
    { "Lilian", 0xf1ecf7, 0xffffff, 0xe2d9ef, 0x8a6bb8 },
    { "Office2010Blue", 0xd5e3f3, 0xffffff, 0xc6d9f1, 0x3d6fb6 },
    { "MoneyTwins", 0xdfe8f0, 0xffffff, 0xcbd8e6, 0x4a7aa8 },
    { "Xmas2008Blue", 0xcfe0f5, 0xf7fbff, 0xb9d1ef, 0x1f5fa8 },
};

// The application's style name before any skin, captured once in ApplySkin so that the native
// choice can return to it after Fusion has been set.
QString defaultStyleName;

// The module's datasets, sources and queries are its children, named as its components. A
// dataset without a connection of its own runs on DB.
TDDSet *newSet(QObject *module, const char *name, const QString &table = {},
    db::Connection *connection = nullptr)
{
    // The module is passed as parent; with no table given, the set's table name stays empty.
    auto *d = new TDDSet(module);
    d->setObjectName(QLatin1String(name));
    d->seteTableName(table);
    if (connection)
        d->setConnection(connection);
    return d;
}

db::DataSource *newSource(QObject *module, const char *name, db::DataSet *data)
{
    auto *s = new db::DataSource(module);
    s->setObjectName(QLatin1String(name));
    s->setDataSet(data);
    return s;
}

db::Query *newQuery(QObject *module, const char *name, db::Connection *connection)
{
    auto *q = new db::Query(module);
    q->setObjectName(QLatin1String(name));
    q->setConnection(connection);
    return q;
}

} // namespace

// ---- the company database at start-up ----

namespace {

// "A", "A" ve "B", "A", "B" ve "C".
QString quotedList(const QStringList &names)
{
    // names must not be empty, because takeLast needs at least one entry; every branch of
    // CompanyDatabaseFailureText adds at least one key.
    QStringList quoted;
    for (const QString &name : names)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    const QString last = quoted.takeLast();
    return quoted.isEmpty() ? last
                            : quoted.join(QStringLiteral(", ")) + QStringLiteral(" ve ") + last;
}

// The folder of the program the station cannot write: the program folder itself when a folder
// it keeps its files in (each login's under Users) is missing, or such a folder that exists;
// empty when all can be written. A folder without any write permission counts as read-only
// even for an account the system would let write.
QString unwritableProgramFolder()
{
    // Both the account's write access and at least one write bit in the stored permissions are
    // required.
    const auto canWrite = [](const QFileInfo &info) {
        return info.isWritable()
            && (info.permissions()
                & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
    };
    const QDir program(TFSDM::ProgramFolderPath());
    // A missing program folder gives no warning.
    if (!program.exists())
        return {};
    for (const char *name : { "Users", "Errors", "Temp", "EXPORT", "Actions" }) {
        const QFileInfo folder(program.filePath(QLatin1String(name)));
        // An existing subfolder must be writable itself. For a missing one, the program folder
        // must be writable and is reported instead. Folders are checked in the order listed and
        // the first failure wins.
        if (folder.isDir() ? !canWrite(folder) : !canWrite(QFileInfo(program.absolutePath())))
            return QDir::toNativeSeparators(
                folder.isDir() ? folder.absoluteFilePath() : program.absolutePath());
    }
    return {};
}

} // namespace

void TFSDM::ConnectCompanyDatabase()
{
    // Every login keeps files in the program folder: without write access no user could ever
    // log in, so this is said once, before anything else.
    if (const QString folder = unwritableProgramFolder(); !folder.isEmpty()) {
        ShowErrorMsg(QStringLiteral("Program klasörüne yazılamıyor:\n") + folder
            + QStringLiteral("\nBu klasörün bu kullanıcı için yazılabilir olması gerekir.")
            + QStringLiteral("\nProgram kapanıyor."));
    }
    try {
        DB->open();
    } catch (const ui::SilentAbort &) {
        // A silent abort is passed on without being logged or shown.
        throw;
    } catch (const std::exception &e) {
        // Other failures are written to the error log first and then shown with the text from
        // CompanyDatabaseFailureText.
        WriteErrorLog(QString::fromUtf8(e.what()));
        ShowErrorMsg(CompanyDatabaseFailureText(e));
    }
}

QString TFSDM::CompanyDatabaseFailureText(const std::exception &error)
{
    const QString closing = QStringLiteral("\nProgram kapanıyor.");
    const QString file = DB->databaseFile();
    // A database file or folder this account cannot write takes precedence over the driver's
    // message, and the text says which of the two it is.
    if (const QString locked = UnwritableDatabasePath(file); !locked.isEmpty()) {
        const bool isFile = QFileInfo(locked).isFile();
        return (isFile ? QStringLiteral("Şirket veri tabanı dosyasına yazılamıyor:\n")
                       : QStringLiteral("Şirket veri tabanının klasörüne yazılamıyor:\n"))
            + locked
            + QStringLiteral("\nDosyanın ve bulunduğu klasörün bu kullanıcı için yazılabilir "
                             "olması gerekir.")
            + closing;
    }

    const auto *dbError = dynamic_cast<const db::Error *>(&error);
    const bool noText = DB->connectionString().trimmed().isEmpty();
    QString reason;
    // An empty connection string is reported as missing settings, whatever the error says.
    if (noText)
        reason = QStringLiteral("bağlantı bilgileri eksik");
    else if (dbError)
        reason = dbError->serverMessage().trimmed()
            + (dbError->source().isEmpty()
                    ? QString()
                    : QStringLiteral(" (") + dbError->source() + QLatin1Char(')'));
    else
        reason = QString::fromUtf8(error.what());
    // Trailing full stops are removed because the message adds its own, so "Cannot open." does not
    // end with two stops.
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);

    // The setting to fix, by what failed.
    QString section = QStringLiteral("SQL Server Params");
    QStringList keys;
    // Chooses the ini keys to name. Outside SQL Server mode, it names the database-file key of
    // another section. With an empty connection text, it names the empty parts. For a database
    // file, it names Database Name when the file's folder exists and Server Name otherwise. Native
    // code 18456 selects the login and password keys, 4060 selects Database Name, and any other
    // error selects Server Name.
    if (!SqlServerMode) {
        section = QStringLiteral("XXX");
        keys << QStringLiteral("Veri Tabanı Dosyası");
    } else if (noText) {
        // A database given through DatabaseOverride counts as set; if all three parts are filled
        // but the text is still empty, all three are named.
        if (ConnServer.isEmpty())
            keys << QStringLiteral("Server Name");
        if (ConnLogin.isEmpty())
            keys << QStringLiteral("Login Name");
        if (ConnDatabase.isEmpty() && DatabaseOverride.isEmpty())
            keys << QStringLiteral("Database Name");
        if (keys.isEmpty())
            keys << QStringLiteral("Server Name") << QStringLiteral("Login Name")
                 << QStringLiteral("Database Name");
    } else if (!DB->databaseFile().isEmpty()) {
        // An SQLite server folder: the folder is the server, each file one database.
        keys << (QFileInfo(QFileInfo(file).absolutePath()).isDir() ? QStringLiteral("Database Name")
                                                                   : QStringLiteral("Server Name"));
    } else if (dbError && dbError->nativeCode() == QLatin1String("18456")) {
        keys << QStringLiteral("Login Name") << QStringLiteral("Pswd Encrypted");
    } else if (dbError && dbError->nativeCode() == QLatin1String("4060")) {
        keys << QStringLiteral("Database Name");
    } else {
        keys << QStringLiteral("Server Name");
    }
    // The keys Login Name and Pswd Encrypted give "Login Name" ve "Pswd Encrypted" with the plural
    // suffix, followed by the path of the Database ini file.
    return QStringLiteral("Şirket veri tabanı açılamadı: ") + reason
        + QStringLiteral(".\nDatabase.Ini dosyasında [") + section
        + QStringLiteral("] bölümündeki ") + quotedList(keys)
        + (keys.size() > 1 ? QStringLiteral(" ayarlarını") : QStringLiteral(" ayarını"))
        + QStringLiteral(" düzeltin:\n") + IniFilePath(QStringLiteral("Database")) + closing;
}

void TFSDM::CreateModuleDataSets()
{
    // tUser is made in CreateCompanyDataSets, so a second call returns without making duplicates.
    if (tUser)
        return;
    CreateWorkDataSets();
    CreateCompanyDataSets();
    CreateLookupDataSets();
    CreatePlaceDataSets();
    // TDESIGNES reads the set-up database; TFORMLAR has no connection given and so runs on DB.
    TDESIGNES = newSet(this, "TDESIGNES", QStringLiteral("DESIGNES"), DBSetup);
    TFORMLAR = newSet(this, "TFORMLAR", QStringLiteral("FORMLAR"));
    // Called last, once every set and source of the module exists.
    InstallModuleDataSetEvents();
}

void TFSDM::CreateWorkDataSets()
{
    // Each pair is a member and its object name; these sets get no table and no connection of
    // their own.
    for (auto [member, name] : { std::pair { &qRapor2, "qRapor2" }, { &qRapor3, "qRapor3" },
             { &qCount, "qCount" }, { &qCombo, "qCombo" }, { &qDummy, "qDummy" }, { &qFRF, "qFRF" },
             { &qXML, "qXML" }, { &qXML2, "qXML2" }, { &qAktar, "qAktar" }, { &qDept, "qDept" },
             { &tDestAdo, "tDestAdo" }, { &tSrcAdo, "tSrcAdo" } })
        *member = newSet(this, name);
    qEnt = newSet(this, "qEnt", {}, DBEnt);
    qConfigEnt = newSet(this, "qConfigEnt", {}, DBEnt);
    ADOq = newQuery(this, "ADOq", DB);
    qSec = newQuery(this, "qSec", ADOdb);
    tS = new db::DataSet(this);
    tS->setObjectName(QStringLiteral("tS"));
    tD = new db::DataSet(this);
    tD->setObjectName(QStringLiteral("tD"));
    dsq = newSource(this, "dsq", q);
}

void TFSDM::CreateCompanyDataSets()
{
    tUser = newSet(this, "tUser", QStringLiteral("USER"));
    dsUser = newSource(this, "dsUser", tUser);
    tUserD = newSet(this, "tUserD", QStringLiteral("USERD"));
    // tUserD takes dsUser as master source with a filter on :KODU; tDovizD below does the same
    // with dsDoviz.
    tUserD->seteFilter(QStringLiteral("KODU = :KODU"));
    tUserD->setMasterSource(dsUser);
    tLog = newSet(this, "tLog", QStringLiteral("LOG"));
    tLog->seteOrder(QStringLiteral("TARIH DESC,SAAT DESC"));
    tMesaj = newSet(this, "tMesaj", QStringLiteral("MESAJ"));
    tRehber = newSet(this, "tRehber", QStringLiteral("REHBER"));
    tRehber->seteOrder(QStringLiteral("ADISOYADI"));
    tKurGir = newSet(this, "tKurGir", QStringLiteral("DOVIZISL"));
    tDoviz = newSet(this, "tDoviz", QStringLiteral("DOVIZ"));
    dsDoviz = newSource(this, "dsDoviz", tDoviz);
    tDovizD = newSet(this, "tDovizD", QStringLiteral("DOVIZISL"));
    tDovizD->seteFilter(QStringLiteral("KODU = :KODU"));
    tDovizD->setMasterSource(dsDoviz);
    tKonfig = newSet(this, "tKonfig", QStringLiteral("CONFIG"));
    tCONFIG = newSet(this, "tCONFIG", QStringLiteral("CONFIG"));
    // The filter 1=0 matches no row, so opening tCONFIG reads nothing; TSAYACLAR and TTBL_NOTLAR
    // use the same filter.
    tCONFIG->seteFilter(QStringLiteral("1=0"));
    tPtarih = newSet(this, "tPtarih", QStringLiteral("PTARIH"));
    tSube = newSet(this, "tSube", QStringLiteral("SUBELER"));
    tSube->setCommandText(QStringLiteral("SELECT  * FROM [SUBELER] WITH(NOLOCK) "));
    tSube->seteNotClrCT(true);
    dsSube = newSource(this, "dsSube", tSube);
    tFaaliyetPlan = newSet(this, "tFaaliyetPlan", QStringLiteral("FAALIYET_PLAN"));
    tFaaliyetPlan->seteOrder(QStringLiteral("KODU"));
    // SQLite would add the texts as numbers: the code and its text are joined per engine.
    const db::Dialect &dialect = Dialect();
    // With KODU "100" and ACIKLAMA "Kasa", KODAD reads "100 Kasa"; a null part becomes empty
    // through ISNULL.
    tFaaliyetPlan->seteColumns(QStringLiteral("FAALIYETID,KODU,ACIKLAMA,")
        + dialect.concat(
            { QStringLiteral("ISNULL(KODU,'')"), QStringLiteral("' '"),
                QStringLiteral("ISNULL(ACIKLAMA,'')") })
        + QStringLiteral(" AS KODAD,DOVTURU"));
}

void TFSDM::CreateLookupDataSets()
{
    tLangCode = newSet(this, "tLangCode", QStringLiteral("LANGCODE"), DBSetup);
    dsLangCode = newSource(this, "dsLangCode", tLangCode);
    tLU_User = newSet(this, "tLU_User", QStringLiteral("USER"));
    // ISNULL(ADI,KODU) shows the code for a user without a name.
    tLU_User->seteColumns(QStringLiteral("USERID,KODU,ISNULL(ADI,KODU) AS ADI,GOREVI,GRUBU,DEPT"));
    tHesapKod = newSet(this, "tHesapKod", QStringLiteral("MUH_HESAP"));
    TSAYACLAR = newSet(this, "TSAYACLAR", QStringLiteral("SAYACLAR"));
    TSAYACLAR->seteFilter(QStringLiteral("1=0"));
    TTBL_NOTLAR = newSet(this, "TTBL_NOTLAR", QStringLiteral("TBL_NOTLAR"));
    TTBL_NOTLAR->seteFilter(QStringLiteral("1=0"));
    tSIRKETLER = newSet(this, "tSIRKETLER", QStringLiteral("SIRKETLER"), DBSetup);
    tSIRKETLER->seteOrder(QStringLiteral("SIRKETADI"));
    TTransLog = newQuery(this, "TTransLog", DBSetup);
    // WHERE 1=0 returns no rows, so the query gives the TRANSACTION_SQLS columns without reading
    // any data.
    TTransLog->setSql(QStringLiteral("SELECT * FROM TRANSACTION_SQLS\r\nWHERE 1=0"));
    TSABITLER = newSet(this, "TSABITLER", QStringLiteral("OPTIONS"), DBSetup);
    TSABITLER->seteOrder(QStringLiteral("NAME"));
    TILLER = newSet(this, "TILLER", QStringLiteral("CITIES"), DBSetup);
    TILLER->seteOrder(QStringLiteral("NAME"));
    tSehir = newSet(this, "tSehir", QStringLiteral("SEHIR"));
}

// The places are one table: each level is a detail of the one above it.
void TFSDM::CreatePlaceDataSets()
{
    TULKE = newSet(this, "TULKE", QStringLiteral("LOCATIONS"), DBSetup);
    // Top-level rows have REFID null or -1; each lower level matches REFID to :ID of the current
    // row one level up.
    TULKE->seteFilter(QStringLiteral("REFID IS NULL OR REFID = -1"));
    dsULKE = newSource(this, "dsULKE", TULKE);
    TSEHIRLER = newSet(this, "TSEHIRLER", QStringLiteral("LOCATIONS"), DBSetup);
    TSEHIRLER->seteFilter(QStringLiteral("REFID = :ID"));
    TSEHIRLER->setMasterSource(dsULKE);
    dsSEHIRLER = newSource(this, "dsSEHIRLER", TSEHIRLER);
    TILCE = newSet(this, "TILCE", QStringLiteral("LOCATIONS"), DBSetup);
    TILCE->seteFilter(QStringLiteral("REFID = :ID"));
    TILCE->setMasterSource(dsSEHIRLER);
    dsILCE = newSource(this, "dsILCE", TILCE);
    TMAHALLE = newSet(this, "TMAHALLE", QStringLiteral("LOCATIONS"), DBSetup);
    TMAHALLE->seteFilter(QStringLiteral("REFID = :ID AND REFTYPE=4"));
    TMAHALLE->setMasterSource(dsILCE);
    dsMAHALLE = newSource(this, "dsMAHALLE", TMAHALLE);
    // TSEMT is the last level, so no data source is made for it.
    TSEMT = newSet(this, "TSEMT", QStringLiteral("LOCATIONS"), DBSetup);
    TSEMT->seteFilter(QStringLiteral("REFID = :ID AND REFTYPE=5"));
    TSEMT->setMasterSource(dsMAHALLE);
}

void TFSDM::DataModuleCreate()
{
    // Datasets and the network-folder warning come before the steps, which all run in number order
    // from 1 to 41.
    CreateModuleDataSets();
    WarnOfNetworkDatabaseFolder();
    try {
        RunStartupSteps(1, 41);
    } catch (...) {
        // Shown like any escaped error (an abort silently); the steps after it are skipped and
        // the station starts anyway.
        ui::Application::handleException(std::current_exception());
    }
}

void TFSDM::RunStartupSteps(int first, int last)
{
    // Each guarded step ignores its own error: the rest of the start-up does not depend on it.
    const auto guarded = [](const std::function<void()> &step) {
        try {
            step();
        } catch (...) {
        }
    };
    // Cases run in loop order, not the order they are written in, so 12 follows 11.
    // StartupStepsRun is set after each step finishes; after an escaped error, it holds the last
    // step that completed.
    for (int step = first; step <= last; ++step) {
        switch (step) {
        // Step 1 resets the module's defaults; bounded(15) gives an index from 0 to 14.
        case 1:
            // Any colour will do: a generator seeded from the clock, where the global one would
            // first spend a third of a millisecond on the processor's random source.
            BarColourIndex
                = int(QRandomGenerator(quint32(QDateTime::currentMSecsSinceEpoch())).bounded(15));
            OpenFormsTabBar = nullptr;
            ConnStringOverride.clear();
            DatabaseOverride.clear();
            DefaultInstanceName = QStringLiteral("DARVOSQL");
            RprFolderName = QStringLiteral("RPR");
            Fr3FolderName = QStringLiteral("FR3");
            FrfFolderName = QStringLiteral("FRF");
            StdListRecordLimit = 1000;
            UserLevel = 0;
            break;
        case 2:
            LoadConnectionParams();
            break;
        case 3:
            CreateVersionedView(QStringLiteral("3"), QStringLiteral("LOGLISTESI"),
                QString::fromLatin1(LogListView));
            break;
        case 4:
            CloseWaitForm();
            break;
        case 5:
            RightsFormWord = QStringLiteral(" FORM ");
            break;
        case 6:
            // Only the first 30 characters of the login name are kept; a failure leaves
            // WindowsUserName as it was.
            guarded([] { WindowsUserName = sys::userName().left(30); });
            break;
        case 7:
            guarded([] {
                QString host, address, error;
                // When no host name is found, LocalHostName and LocalIpAddress keep their old
                // values.
                if (GetHostNameAndAddress(host, address, error)) {
                    LocalHostName = host;
                    LocalIpAddress = address;
                }
            });
            break;
        case 8:
            ExcelBackgroundColours = isOne(ReadConfig(QStringLiteral("Excel"),
                QStringLiteral("Excelde Background Renkleri Kullan"), QStringLiteral("1")));
            break;
        case 9:
            // A non-numeric value falls back to 0.
            OutputKind = toIntOr(ReadComputerConfig(QStringLiteral("Printer"),
                                     QStringLiteral("Listeden Çıktı Türü (0:EkranI 1:EkranII "
                                                    "2:Excel 3:Dosya 5:XML 9:Yazici)"),
                                     QStringLiteral("0")),
                0);
            break;
        case 10: {
            const bool byUser = isOne(ReadConfig(QStringLiteral("Menu"),
                QStringLiteral("Kullanıcı Tanımlı Raporlar Network User Name Gore"),
                QStringLiteral("0")));
            // Relies on WindowsUserName from step 6; otherwise the first 50 characters of the
            // computer name are used.
            MenuFileName = byUser ? WindowsUserName : GetLocalComputerName();
            break;
        }
        case 12:
            guarded([this] {
                // Relies on MenuFileName from step 10: a name PC1 gives PC1.MNU in the MNU program
                // folder.
                UserMenuFile = GetProgramFolder(QStringLiteral("MNU")) + MenuFileName
                    + QStringLiteral(".MNU");
            });
            break;
        case 11:
            ShowSettingsTrace = isOne(ReadConfig(QStringLiteral("Sistem"),
                QStringLiteral("Kullanılan konfigurasyon parametreleri ekranda "
                               "gorunsun"),
                QStringLiteral("0")));
            break;
        case 13:
            GetProgramDate();
            break;
        case 14:
            guarded([this] {
                // The code is upper-cased, so "tl" and "TL" look up the same DOVIZ row, while
                // MainCurrencyCode keeps the case it was read with.
                const QString lira = ReadConfig(
                    QStringLiteral("TL"), QStringLiteral("TL Kodu"), QStringLiteral("TL"))
                                         .toUpper();
                MainCurrencyCode = ReadConfig(
                    QStringLiteral("TL"), QStringLiteral("Ana Para Birimi"), QStringLiteral("TL"));
                // The code is a setting: it goes in as a bound value, never as SQL text.
                if (DB->scalar(QStringLiteral("SELECT KODU FROM DOVIZ WHERE KODU=?"), { lira })
                        .isNull())
                    DB->execute(QStringLiteral("INSERT INTO DOVIZ (KODU,ADI) VALUES (?,?)"),
                        { lira, QStringLiteral("TURK LIRASI") });
            });
            break;
        case 15:
            if (UserLanguage.isEmpty())
                UserLanguage = QStringLiteral("tr");
            // Any code other than tr turns translation on; the comparison ignores case.
            TranslationOn = UserLanguage.compare(QLatin1String("tr"), Qt::CaseInsensitive) != 0;
            break;
        case 16:
            GetRprFolder();
            GetTsrFolder();
            PrepareUserFolder();
            break;
        case 17:
            break; // the output dispatcher starts each run with its one-shot state cleared
        case 18:
            CompanyTitle = GetCompanyTitle();
            break;
        case 19:
            ReportTitleLine2 = ReadDatabaseIni(
                QStringLiteral("Rapor Tasarim"), QStringLiteral("Raporda Standart Unvan2"));
            break;
        case 20:
            ReportShowSqlFilters = isOne(ReadConfig(QStringLiteral("Rapor Tasarım"),
                QStringLiteral("Raporlarken SQL i Filitreleri ile Birlikte Göster"),
                QStringLiteral("0")));
            break;
        case 21:
            NoRightMessage = ReadConfig(
                QStringLiteral("Sistem"), QStringLiteral("Ozel Yetkiniz Yok Mesajı"), QString());
            break;
        case 22:
            // CacheSettingsOn is true while its own setting is read and then takes the value that
            // was read.
            CacheSettingsOn = true;
            CacheSettingsOn = isOne(ReadConfig(QStringLiteral("Sistem"),
                QStringLiteral("Parametreleri Hafızada Tut"), QStringLiteral("1")));
            break;
        case 23:
            // A value such as "abc" gives 1000.
            StdListRecordLimit = toIntOr(
                ReadConfig(QStringLiteral("DataSet"), QStringLiteral("Listelerde Std Kayit Sayisi"),
                    QStringLiteral("1000")),
                1000);
            break;
        case 24:
            // Form logging needs the setting at 1 and an empty eUserCode on DB.
            FormLogOn = isOne(ReadConfig(QStringLiteral("Sistem"),
                            QStringLiteral("Log Tutma Aktif"), QStringLiteral("1")))
                && DB->eUserCode().isEmpty();
            break;
        case 25:
            SaveFormCaptionsOn = isOne(ReadConfig(QStringLiteral("Sistem"),
                QStringLiteral("Form Adı Kaydet Modu"), QStringLiteral("0")));
            break;
        case 26:
            TrialBalanceDiffMode = isOne(ReadConfig(QStringLiteral("Genel Tanimlar"),
                QStringLiteral("Mizanda Bakiye Sutunlarini Fark Alarak Hesapla"),
                QStringLiteral("0")));
            break;
        case 27:
            ScreenOutputLocked = isOne(ReadConfig(QStringLiteral("Rapor Tasarim"),
                QStringLiteral("Ekran Ciktisina Mudahale Edilemesin"), QStringLiteral("1")));
            break;
        case 28:
            // The results are dropped; these reads run only for what ReadConfig does with a key
            // and its default, such as registering the key.
            ReadConfig(QStringLiteral("TL"), QStringLiteral("TL Std Kusurat"), QStringLiteral("2"));
            ReadConfig(QStringLiteral("Fatura"),
                QStringLiteral("Tutar alanlari kusurat basamak sayisi"), QStringLiteral("2"));
            ReadConfig(
                QStringLiteral("TL"), QStringLiteral("Borc Gosterim Simgesi"), QStringLiteral("B"));
            ReadConfig(QStringLiteral("TL"), QStringLiteral("Alacak Gosterim Simgesi"),
                QStringLiteral("A"));
            break;
        case 29: {
            const QString mdi = ReadConfig(QStringLiteral("Sistem"),
                QStringLiteral("MDI Sistem Std Olarak Aktif"), QStringLiteral("1"));
            // An empty value also turns MDI on, so only a value other than "" and "1" turns it
            // off.
            MdiModeOn = mdi.isEmpty() || isOne(mdi);
            break;
        }
        case 30:
            CreateAccessTables();
            break;
        case 31:
            BizeBildir();
            break;
        case 32:
            // Without a set-up database there is nothing to prepare; its errors never cost the
            // skin, the localizer and the switches that follow.
            guarded([this] {
                const QString stamp = QStringLiteral("DARVOSETUP DIL");
                // The stamp is tested first, so once it is marked, the set-up database is not
                // queried again for this version.
                if (CheckedForThisVersion(stamp) || !SetupDatabaseExists())
                    return;
                PrepareLanguageTables();
                // A language list that could not be seeded is tried again at the next start.
                if (DBSetup->scalar(QStringLiteral("SELECT COUNT(*) FROM LANGCODE")).toInt() > 0)
                    MarkCheckedForThisVersion(stamp);
            });
            break;
        case 33:
            // The menu and connection tables come from the server's fixed texts.
            if (schemaEngine(*DB).makesMenuAndConnectionTables())
                EnsureMenuAndConnectionTables();
            break;
        case 34:
            LongSqlLogOn = isOne(ReadConfig(QStringLiteral("Sistem"),
                QStringLiteral("UZUNSQL Log tutma aktif"), QStringLiteral("0")));
            // A non-numeric limit falls back to 3 seconds.
            LongSqlMinSeconds = toIntOr(
                ReadConfig(QStringLiteral("Sistem"),
                    QStringLiteral("UZUNSQL logu icin alt limit (3 sn.)"), QStringLiteral("3")),
                3);
            break;
        case 35:
            // A read kept only for ReadConfig's handling of the key, as in step 28.
            ReadConfig(QStringLiteral("Otel"), QStringLiteral("Hotel Database Name"), QString());
            break;
        case 36:
            ListContentBold = isOne(ReadConfig(QStringLiteral("Sistem"),
                QStringLiteral("Ekranda Listeler Koyu Formatta Gorunsun"), QStringLiteral("0")));
            grid::setListContentBold(ListContentBold);
            break;
        case 37:
            ReadConfig(QStringLiteral("Onburo Indexleri"),
                QStringLiteral("Iliskisel veritabani (Foreign Key) hatalarinin tumunde "
                               "Duzeltme Ekrani Gelsin"),
                QStringLiteral("0"));
            break;
        case 38:
            // Localizer errors are ignored so that the skin in step 39 still applies.
            guarded([this] { PrepareInterfaceLocalizer(); });
            break;
        case 39:
            GorunumuAyarla();
            break;
        case 40:
            EInvoiceWorkingMode = ReadEInvoiceWorkingMode();
            break;
        case 41:
            SolarCalendarOn = isOne(ReadConfig(QStringLiteral("Sistem"),
                QStringLiteral("Semsi Takvim Aktif"), QStringLiteral("0")));
            break;
        default:
            break;
        }
        StartupStepsRun = step;
    }
}

void TFSDM::DataModuleDestroy()
{
    if (DB)
        DB->setConnected(false);
}

bool TFSDM::CheckedForThisVersion(const QString &name)
{
    // Only a stored "1" counts and the default "0" reads as not done. The key joins the name with
    // GetExeVersion, so a new version runs the work again.
    return ReadConfig(QStringLiteral("Guncelleme"), VersionedObjectKey(name, GetExeVersion()),
               QStringLiteral("0"))
        == QLatin1String("1");
}

void TFSDM::MarkCheckedForThisVersion(const QString &name)
{
    const QString section = QStringLiteral("Guncelleme");
    const QString stamp = VersionedObjectKey(name, GetExeVersion());
    try {
        // CheckedForThisVersion has registered the key with "0".
        DB->execute(QStringLiteral("UPDATE CONFIG SET VALUESTR='1' WHERE PROGNAME=? AND "
                                   "SECTIONSTR=? AND KEYNAME=?"),
            { RunningProgramName.isNull() ? QStringLiteral("") : RunningProgramName, section,
                stamp });
        // The cache entry is replaced so that later cached reads see "1" without going to the
        // table.
        RemoveConfigCacheEntry(section, stamp);
        CacheConfigValue(section, stamp, QStringLiteral("1"));
    } catch (const ui::SilentAbort &) {
        throw;
    } catch (const std::exception &) {
    }
}

void TFSDM::CreateAccessTables()
{
    const QString stamp = QStringLiteral("ERISIM OTEL");
    if (CheckedForThisVersion(stamp))
        return;
    CreateTableIfMissing(
        QStringLiteral("ERISIM"), QStringLiteral("ERISIMID"), QString::fromLatin1(ErisimColumns));
    CreateTableIfMissing(
        QStringLiteral("OTEL"), QStringLiteral("OTEL"), QString::fromLatin1(OtelColumns));
    try {
        // The stamp is set only when both tables now exist; a failed or negative check returns
        // unstamped, and the work is retried at the next start.
        if (!TableExists(QStringLiteral("ERISIM")) || !TableExists(QStringLiteral("OTEL")))
            return;
    } catch (const ui::SilentAbort &) {
        throw;
    } catch (const std::exception &) {
        return;
    }
    MarkCheckedForThisVersion(stamp);
}

void TFSDM::PrepareInterfaceLocalizer()
{
    // Skipped when a language other than Turkish is in use, when the setting is off, or when
    // DB/Turkce.ini is missing from the program folder.
    if (TranslationOn
        || !isOne(ReadConfig(
            QStringLiteral("Genel"), QStringLiteral("Formlarda Turkce Aktif"), QStringLiteral("1")))
        || !QFileInfo::exists(ProgramFolderPath() + QStringLiteral("DB/Turkce.ini")))
        return;
    // Qt's own Turkish texts stand for the pack's localizer file: dialog buttons and the like.
    // They are the station's language until a login names the user's, which replaces them.
    ui::setQtLanguage(QStringLiteral("tr"));
}

int TFSDM::ReadEInvoiceWorkingMode()
{
    const QString integrator = ReadConfig(QStringLiteral("EFaturaEnt"),
        QStringLiteral("Entegrator Kullaniliyor"), QStringLiteral("0"));
    // The integrator value is the default of the mode key, so with integrator "1" and no mode
    // value stored, the mode is 1.
    return toIntOr(ReadConfig(QStringLiteral("EFatura"),
                       QStringLiteral("EFatura Calisma Yontemi (0=Yok,1=Entegrator,2=Portal,"
                                      "3=DirekEnt)"),
                       integrator),
        0);
}

QString TFSDM::GetLocalComputerName()
{
    return sys::computerName().left(50);
}

bool TFSDM::GetHostNameAndAddress(QString &host, QString &address, QString &errorText)
{
    // At most 100 characters; an empty name sets the error text and returns false with host and
    // address left unchanged.
    const QString name = sys::computerName().left(100);
    if (name.isEmpty()) {
        errorText = QStringLiteral("WSANotInitialised");
        return false;
    }
    host = name;
    address = sys::localIpAddress();
    return true;
}

QString TFSDM::GetSystemLanguageName()
{
    const QLocale system = sys::systemLocale();
    // Gives "language (territory)" from the system locale, such as "German (Germany)".
    return QLocale::languageToString(system.language()) + QStringLiteral(" (")
        + QLocale::territoryToString(system.territory()) + QStringLiteral(")");
}

bool TFSDM::IsTurkishLanguageName(const QString &name)
{
    // contains is case-sensitive, so upper-case and mixed-case forms are both listed; a lower-case
    // "turkish" is not found.
    static const QStringList words
        = { "TURKISH", "TURKEY", "TÜRKİYE", "TÜRKÇE", "Turkish", "Turkey", "Türkiye", "Türkçe" };
    for (const QString &w : words)
        if (name.contains(w))
            return true;
    return false;
}

bool TFSDM::IsSystemLanguageTurkish()
{
    return IsTurkishLanguageName(GetSystemLanguageName());
}

QStringList TFSDM::SkinNames()
{
    QStringList names;
    for (const Skin &s : Skins)
        names << QString::fromLatin1(s.name);
    return names;
}

QString TFSDM::SkinOfDay(const QDate &day)
{
    // The day number of the platform's date values (days from 30 December 1899).
    const qint64 dayNumber = QDate(1899, 12, 30).daysTo(day);
    // ((n % 5) + 5) % 5 keeps negative day numbers in 0..4: day -1 gives 4 (Xmas2008Blue), day 0
    // gives Caramel and day 1 gives Lilian.
    switch (((dayNumber % 5) + 5) % 5) {
    case 1:
        return QStringLiteral("Lilian");
    case 2:
        return QStringLiteral("Office2010Blue");
    case 3:
        return QStringLiteral("MoneyTwins");
    case 4:
        return QStringLiteral("Xmas2008Blue");
    default:
        return QStringLiteral("Caramel");
    }
}

bool TFSDM::SkinsForm(const QString &className)
{
    // False for classes starting with Tfrx and for TFGirisCikis; every other class takes the skin.
    return !className.startsWith(QLatin1String("Tfrx"))
        && className != QLatin1String("TFGirisCikis");
}

void TFSDM::ApplySkin(const QString &skinName, bool nativeStyle)
{
    // Without an application object, nothing is stored or changed.
    if (!qApp)
        return;
    // Captured before the first switch to Fusion, so it keeps the style the application started
    // with.
    if (defaultStyleName.isEmpty() && QApplication::style())
        defaultStyleName = QApplication::style()->name();
    SkinName = skinName;
    NativeStyle = nativeStyle;
    // The native choice keeps the given SkinName but restores the start-up style with that style's
    // standard palette.
    if (nativeStyle) {
        QApplication::setStyle(QStyleFactory::create(defaultStyleName));
        QApplication::setPalette(QApplication::style()->standardPalette());
        return;
    }
    // A name not found in Skins is still stored in SkinName but changes neither style nor palette.
    for (const Skin &s : Skins) {
        if (skinName != QLatin1String(s.name))
            continue;
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QPalette p = QApplication::style()->standardPalette();
        p.setColor(QPalette::Window, QColor(s.window));
        p.setColor(QPalette::Base, QColor(s.base));
        // AlternateBase is the window colour made 4% lighter.
        p.setColor(QPalette::AlternateBase, QColor(s.window).lighter(104));
        p.setColor(QPalette::Button, QColor(s.button));
        p.setColor(QPalette::Highlight, QColor(s.highlight));
        p.setColor(QPalette::HighlightedText, Qt::white);
        QApplication::setPalette(p);
        return;
    }
}

void TFSDM::GorunumuAyarla()
{
    // A right-to-left layout always gets the native style.
    if (QGuiApplication::layoutDirection() == Qt::RightToLeft) {
        ApplySkin(SkinName, true);
        return;
    }
    QComboBox *skins = nullptr;
    if (QWidget *main = mainWindow())
        skins = main->findChild<QComboBox *>(QStringLiteral("mnuSkins"));
    // The combo is filled only once, while it is empty.
    if (skins && skins->count() == 0)
        skins->addItems(SkinNames());

    const QString fallback
        = ReadConfig(QStringLiteral("Gorunum"), QStringLiteral("Varsayilan Tema"), QString());
    // Reads the per-user key "<User> Tema"; its default is the shared Varsayilan Tema, or the
    // current SkinName when that is empty.
    const QString theme = ReadConfig(QStringLiteral("Gorunum"), User + QStringLiteral(" Tema"),
        fallback.isEmpty() ? SkinName : fallback);
    if (theme == QLatin1String("Native"))
        ApplySkin(SkinName, true);
    else
        ApplySkin(theme.isEmpty() ? SkinOfDay(sys::Clock::today()) : theme, false);
    if (skins) {
        // findText gives -1 for a name not in the list, for example an empty SkinName after
        // Native, and the selection is then left as it was.
        const int at = skins->findText(SkinName);
        if (at >= 0)
            skins->setCurrentIndex(at);
    }
}
