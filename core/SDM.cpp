#include "core/SDM.h"

#include "data/DataHooks.h"
#include "data/VorlaneDB.h"
#include "platform/db/Query.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Application.h"

// Construction and destruction of the module; the services live in SDM_<Family>.cpp.
void TFSDM::InstallDataHooks()
{
    data::ModuleHooks &hooks = data::moduleHooks();
    hooks.companyConnection = [] { return FSDM ? FSDM->DB : nullptr; };
    hooks.setupConnection = [] { return FSDM ? FSDM->DBSetup : nullptr; };
    hooks.nextTableKey = &TFSDM::NextTableKey;
    // Calendars of the lists open on the business date.
    sys::Clock::setWorkingDaySource([]() -> QDate {
        if (!FSDM)
            return {};
        try {
            return FSDM->GetProgramDate();
        } catch (const std::exception &) {
            return {}; // a calendar that cannot read the date opens on today
        }
    });
}

TFSDM::TFSDM(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("FSDM"));
    InstallDataHooks();
    // The module is reachable as FSDM while it is being built, as its connection events need.
    if (!FSDM)
        FSDM = this;

    const QString folder = ProgramFolderPath();
    auto connection = [&folder](auto *c, const char *name, int loginTimeout) {
        c->setObjectName(QLatin1String(name));
        c->setBaseFolder(folder);
        if (loginTimeout > 0)
            c->setLoginTimeout(loginTimeout);
        return c;
    };
    DB = connection(new TVorlaneDB(this), "DB", 45);
    DB->setCommandTimeout(300);
    DBSetup = connection(new TVorlaneDB(this), "DBSetup", 45);
    DBEnt = connection(new TVorlaneDB(this), "DBEnt", 0);
    DBAutoLog = connection(new TVorlaneDB(this), "DBAutoLog", 45);
    DBExcel = connection(new TVorlaneDB(this), "DBExcel", 45);
    dbVORLANE = connection(new db::Connection(this), "dbVORLANE", 100);
    DBS = connection(new db::Connection(this), "DBS", 150);
    DBS->setCommandTimeout(600);
    DBD = connection(new db::Connection(this), "DBD", 0);
    ADOdb = connection(new db::Connection(this), "ADOdb", 0);

    DB->BeforeConnect = [this](db::Connection &c) { DBBeforeConnect(c); };
    DBExcel->BeforeConnect = [this](db::Connection &c) { DBBeforeConnect(c); };
    DBSetup->BeforeConnect = [this](db::Connection &c) { DBSetupBeforeConnect(c); };
    DBEnt->BeforeConnect = [this](db::Connection &c) { DBEntBeforeConnect(c); };
    DBEnt->AfterConnect = [this](db::Connection &c) { DBEntAfterConnect(c); };
    DBAutoLog->BeforeConnect = [this](db::Connection &c) { DBAutoLogBeforeConnect(c); };
    dbVORLANE->BeforeConnect = [this](db::Connection &c) { dbVORLANEBeforeConnect(c); };

    auto query = [this](const char *name) {
        auto *query = new db::Query(this);
        query->setObjectName(QLatin1String(name));
        query->setConnection(DB);
        return query;
    };
    q = query("q");
    q2 = query("q2");
    q3 = query("q3");
    q5 = query("q5");
    q6 = query("q6");
    qL = query("qL");
    qRapor = query("qRapor");
    qRapor4 = query("qRapor4");
    qRaporTarih = query("qRaporTarih");
    qConfig = query("qConfig");

    // DB is stored as connected: it connects while the module is loaded. A failure is told once
    // and loading goes on with DB closed; the station's start ends there.
    InstallConnectionEvents();
    ui::guarded([this] { ConnectCompanyDatabase(); });
}

TFSDM::~TFSDM()
{
    DataModuleDestroy();
    // The datasets go before the connections they run on.
    qDeleteAll(findChildren<db::DataSet *>(Qt::FindDirectChildrenOnly));
    if (FSDM == this)
        FSDM = nullptr;
}
