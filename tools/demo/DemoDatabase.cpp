/*
 * Builds a demo program folder: two SQLite database files under its DB folder and a Database.Ini
 * that points at them. create removes any old files, opens a fresh connection for each database
 * through openNewFile, and fills the company database first: its schema, then fixed reference rows
 * and the fixed and generated stays inside one transaction. The set-up database comes second, and
 * its company list names the company database. Filler holds the only running state, a guest
 * counter that both numbers REZKISI rows and drives the generation loop. Every generated value
 * comes from the stay number or that counter, so equal options and business date give equal rows.
 */
#include "tools/demo/DemoDatabase.h"

#include "core/SDM.h"
#include "data/DMSetupTablo.h"
#include "data/DMStdTablo.h"
#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DateTimeValue.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <stdexcept>

namespace {

// Run in array order by runAll, outside any transaction, so each index follows the table it
// covers. [USER], [TABLE] and the USER column are bracketed because they are SQL keywords.
const char *const companyTables[] = {
    "CREATE TABLE RES (KNO INT NOT NULL PRIMARY KEY, ODANO VARCHAR(20), DURUM VARCHAR(1), "
    "CITARIHI DATETIME, COUTTARIHI DATETIME)",
    "CREATE TABLE REZKISI (REZKISIID INT NOT NULL PRIMARY KEY, KNO INT, AD VARCHAR(30), "
    "SOYAD VARCHAR(30), MKARTNO VARCHAR(20))",
    "CREATE INDEX REZKISI_MKARTNO ON REZKISI (MKARTNO)",
    "CREATE INDEX REZKISI_KNO ON REZKISI (KNO)",
    "CREATE TABLE CIN (CINID INTEGER PRIMARY KEY AUTOINCREMENT, KNO INT, ODANO VARCHAR(20))",
    "CREATE INDEX CIN_ODANO ON CIN (ODANO)",
    "CREATE TABLE PTARIH (TARIH DATETIME)",
    "CREATE TABLE CONFIG (CONFIGID INTEGER PRIMARY KEY AUTOINCREMENT, "
    "PROGNAME NVARCHAR(50) COLLATE TURKISH_CI, SECTIONSTR NVARCHAR(250) COLLATE TURKISH_CI, "
    "KEYNAME NVARCHAR(250) COLLATE TURKISH_CI, VALUESTR NVARCHAR(2000), TYPES NVARCHAR(20), "
    "ALTERNATIVES NVARCHAR(1000))",
    "CREATE TABLE SAYACLAR (TABLENAME NVARCHAR(50) NOT NULL PRIMARY KEY, SIRANO INT)",
    "CREATE TABLE SUBELER (SUBEID INT NOT NULL PRIMARY KEY, SUBEKODU NVARCHAR(10), "
    "SUBEADI NVARCHAR(50), HOTELCONNSTR NVARCHAR(500), PERSONELCONNSTR NVARCHAR(500), "
    "ORKCONNSTR NVARCHAR(500))",
    "CREATE TABLE [USER] (USERID INTEGER PRIMARY KEY AUTOINCREMENT, "
    "KODU NVARCHAR(15) COLLATE TURKISH_CI, ADI NVARCHAR(30), GOREVI NVARCHAR(15), "
    "DEPT NVARCHAR(15), SIFRESI NVARCHAR(15), SIFRESIFRELI BIT, DIL NVARCHAR(15), "
    "GRUBU NVARCHAR(15), YGRUBU BIT, YETKISI SMALLINT, YETKISIOTEL SMALLINT, "
    "YETKISIPOS SMALLINT, YETKISIORK SMALLINT, YETKISIPERSONEL SMALLINT, "
    "YETKISIPARVENIX SMALLINT, SKODU NVARCHAR(100), SUBEID INT, ONBURO SMALLINT, "
    "STOK SMALLINT, SANTRAL SMALLINT, POS SMALLINT, DOLMEX SMALLINT, MUHASEBE SMALLINT, "
    "PERSONEL SMALLINT, RAPORLAR SMALLINT, ORK INT, SATINALMA INT, TICSET INT, PARVENIX INT, "
    "DEPOID INT, MUHONAY INT, DEPARTID INT, USERGRUPID INT, COKLUCALISMA TINYINT, "
    "MASRAFMERKEZLERI NVARCHAR(500), OZELKODLAR NVARCHAR(500), PASIF BIT)",
    "CREATE TABLE USERD (USERDID INTEGER PRIMARY KEY AUTOINCREMENT, USERID INT, "
    "FGRUBU NVARCHAR(15), KODU NVARCHAR(15) COLLATE TURKISH_CI, "
    "FORM NVARCHAR(100) COLLATE TURKISH_CI, LISTE BIT, EKLE BIT, YENILE BIT, SIL BIT, SEC BIT, "
    "COGALT BIT, YAZDIR BIT, DETAY BIT, RAPOR BIT, GORUNTULE BIT)",
    "CREATE TABLE LOG (LOGID INTEGER PRIMARY KEY AUTOINCREMENT, TARIH DATETIME, "
    "SAAT NVARCHAR(11), [USER] NVARCHAR(50), ISLEM NVARCHAR(50), [TABLE] NVARCHAR(50), "
    "ICERIK1 NTEXT, KAYITNO NVARCHAR(25), DEGISIKLIK NVARCHAR(100))",
    "CREATE TABLE DOVIZ (KODU NVARCHAR(5) NOT NULL PRIMARY KEY, ADI NVARCHAR(50))",
};

// The standard tables the demo's own statements did not make.
void addFrameworkTables(db::Connection &c)
{
    // Runs after companyTables, so a framework table whose name the demo already created is
    // skipped rather than created twice.
    for (const TSchemaTable &table : TFDMSTDTABLO::Tables()) {
        if (c.tableExists(table.name))
            continue;
        // One table can need several statements, and the connection's dialect supplies them.
        for (const QString &sql : c.dialect().createTableStatements(table.name, table.fields))
            c.execute(sql);
    }
}

// Holds UTF-16 literals (u"...") so Turkish letters need no encoding step; they become QStrings
// through QString::fromUtf16.
struct Guest
{
    const char16_t *first;
    const char16_t *last;
};

// Names the generated guests are drawn from, in turn.
const Guest names[] = {
    { u"Elif", u"Şahin" },
    { u"Mustafa", u"Koç" },
    { u"Fatma", u"Arslan" },
    { u"Emre", u"Doğan" },
    { u"Hülya", u"Kılıç" },
    { u"Burak", u"Aydın" },
    { u"Selin", u"Özdemir" },
    { u"Oğuz", u"Çelik" },
    { u"Derya", u"Güneş" },
    { u"Hans", u"Müller" },
    { u"Anna", u"Schmidt" },
    { u"John", u"Smith" },
    { u"Irina", u"Petrova" },
    { u"Gökhan", u"Erdoğan" },
    { u"İlknur", u"Yıldız" },
};

// Every date written to RES and PTARIH passes through this one conversion, so all stored dates
// share one format.
QString day(const QDate &date)
{
    return sys::sqliteDate(date);
}

// Writes stays and their guests for fillCompanyDatabase; it must be used on the connection's open
// transaction, and one instance must write all guests so the counter stays consecutive.
class Filler
{
public:
    explicit Filler(db::Connection &c)
        : m_c(c)
    {
    }

    // Writes one RES row; in-house stays (state "I") also get a CIN row, and departed ones ("O")
    // do not.
    void stay(int kno, const QString &room, const QString &state, const QDate &in, const QDate &out)
    {
        m_c.execute(QStringLiteral("INSERT INTO RES (KNO,ODANO,DURUM,CITARIHI,COUTTARIHI) "
                                   "VALUES (?,?,?,?,?)"),
            { kno, room, state, day(in), day(out) });
        if (state == QLatin1String("I"))
            m_c.execute(QStringLiteral("INSERT INTO CIN (KNO,ODANO) VALUES (?,?)"), { kno, room });
    }

    // The id is pre-incremented, so the first guest gets REZKISIID 1. A null QVariant card stores
    // NULL in MKARTNO, as for Zeynep Kaya.
    void guest(int kno, const QString &first, const QString &last, const QVariant &card)
    {
        m_c.execute(QStringLiteral("INSERT INTO REZKISI (REZKISIID,KNO,AD,SOYAD,MKARTNO) "
                                   "VALUES (?,?,?,?,?)"),
            { ++m_guestId, kno, first, last, card });
    }

    // Equals the last id handed out, so it counts guests written so far: 6 after the fixed rows.
    int guestsWritten() const { return m_guestId; }

private:
    db::Connection &m_c;
    // Shared counter that numbers REZKISI rows and drives the generation loop's stop tests.
    int m_guestId = 0;
};

// Executes each statement on its own and stops at the first one that throws.
void runAll(db::Connection &c, const char *const *statements, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        c.execute(QString::fromUtf8(statements[i]));
}

void openNewFile(db::Connection &c, const QString &folder, const QString &database)
{
    // The file is <folder>/DB/<database>.sqlite; create makes the DB folder first.
    const QString file
        = QDir(folder).filePath(QStringLiteral("DB/") + database + QStringLiteral(".sqlite"));
    // Removes the database and its SQLite write-ahead, shared-memory and rollback-journal side
    // files, so no earlier content or pending log survives into the new database.
    for (const char *suffix : { "", "-wal", "-shm", "-journal" })
        QFile::remove(file + QLatin1String(suffix));
    c.setBaseFolder(folder);
    // Lets open make the file that was just removed.
    c.setCreateIfMissing(true);
    c.setConnectionString(QStringLiteral("Provider=SQLOLEDB;User ID=SA;Persist Security "
                                         "Info=False;Initial Catalog=%1;Data Source=sqlite:DB")
                              .arg(database));
    c.open();
}

} // namespace

// Schema statements run before the transaction, so on failure the tables stay and only the rows
// are rolled back.
void DemoDatabase::fillCompanyDatabase(db::Connection &c, const DemoOptions &options)
{
    // An invalid date means today. All stay dates are offsets from this day.
    const QDate business
        = options.businessDate.isValid() ? options.businessDate : sys::Clock::today();
    runAll(c, companyTables, std::size(companyTables));
    if (options.frameworkTables) {
        // Only then does the USERD row below have a form caption to refer to.
        addFrameworkTables(c);
        // The pass list a desk opens: it shows passes, it takes none in its grid.
        TFDMSTDTABLO::MakePassListForm(c, 1000);
    }

    // One transaction for all rows, committed once after the generation loop.
    c.beginTrans();
    try {
        c.execute(QStringLiteral("INSERT INTO PTARIH (TARIH) VALUES (?)"), { day(business) });
        c.execute(QStringLiteral("INSERT INTO SUBELER (SUBEID,SUBEKODU,SUBEADI) VALUES "
                                 "(1,'MRK','Merkez')"));
        c.execute(QStringLiteral("INSERT INTO DOVIZ (KODU,ADI) VALUES ('TL','TURK LIRASI')"));
        c.execute(QStringLiteral(
            "INSERT INTO [USER] (KODU,ADI,YETKISI,YGRUBU,SUBEID,ONBURO,STOK,SANTRAL,POS,"
            "MUHASEBE,ORK,PERSONEL,RAPORLAR,SATINALMA,TICSET,PARVENIX,COKLUCALISMA) VALUES "
            "('GENEL','GENEL',7,1,1,1,1,1,1,1,1,1,1,1,1,1,1)"));
        c.execute(QStringLiteral(
            "INSERT INTO [USER] (KODU,ADI,GOREVI,SIFRESI,DIL,GRUBU,YGRUBU,YETKISI,SUBEID,"
            "ONBURO,ORK,PERSONEL,MUHASEBE,MUHONAY,COKLUCALISMA) VALUES "
            "('DEMO','Demo Kullanıcı','Resepsiyon','1234','TR','GENEL',0,7,1,1,1,1,1,7,1)"));
        // A pass is made by a card read and removed by nobody at the desk: the group lists,
        // picks, prints and edits passes, and adds, copies or deletes none.
        if (options.frameworkTables)
            c.execute(QStringLiteral("INSERT INTO USERD (KODU,FORM,LISTE,EKLE,YENILE,SIL,SEC,"
                                     "COGALT,YAZDIR,DETAY,RAPOR,GORUNTULE) VALUES "
                                     "('GENEL',?,1,0,1,0,1,0,1,1,1,1)"),
                { TFDMSTDTABLO::PassListCaption() });

        // After the fixed rows the counter is 6: five in-house guests (four with cards) and Mehmet
        // Demir, who has departed.
        Filler fill(c);
        const QDate in = business.addDays(-2);
        const QDate out = business.addDays(3);
        fill.stay(1001, QStringLiteral("101"), QStringLiteral("I"), in, out);
        fill.guest(
            1001, QStringLiteral("Ahmet"), QStringLiteral("Yılmaz"), QStringLiteral("100001"));
        fill.guest(
            1001, QStringLiteral("Ayşe"), QStringLiteral("Yılmaz"), QStringLiteral("100002"));
        fill.stay(1002, QStringLiteral("102"), QStringLiteral("I"), in, out);
        fill.guest(
            1002, QStringLiteral("Şükrü"), QStringLiteral("Çağlar"), QStringLiteral("100003"));
        fill.stay(1003, QStringLiteral("103"), QStringLiteral("I"), in, out);
        fill.guest(
            1003, QStringLiteral("Liam"), QStringLiteral("O'Brien"), QStringLiteral("100004"));
        fill.stay(1004, QStringLiteral("104"), QStringLiteral("I"), in, out);
        fill.guest(1004, QStringLiteral("Zeynep"), QStringLiteral("Kaya"), QVariant());
        fill.stay(1005, QStringLiteral("105"), QStringLiteral("O"), business.addDays(-9),
            business.addDays(-4));
        fill.guest(
            1005, QStringLiteral("Mehmet"), QStringLiteral("Demir"), QStringLiteral("100005"));

        // Generated stays use rooms 106 to 520 (95 rooms): in house while rooms and two thirds of
        // the guests last, departed afterwards. A hotel of a given in-house size numbers further
        // rooms on from 1001 and has its departed guests after all the in-house ones.
        QStringList rooms;
        // Floor 1 skips 101 to 105, which the fixed stays use: 15 rooms on floor 1 plus 20 on each
        // of floors 2 to 5 gives 95.
        for (int floor = 1; floor <= 5; ++floor)
            for (int n = 1; n <= 20; ++n)
                if (floor > 1 || n > 5)
                    rooms.append(QString::number(floor * 100 + n));
        // Counts of guests written so far, the fixed ones included.
        const bool sized = options.inHouseWithCards >= FixedInHouseCards;
        // Sized case: with inHouseWithCards 10, in-house guests end at 6 + 10 - 4 = 12, so 6
        // generated in-house guests with cards join the 4 fixed ones (Zeynep and Mehmet count in
        // the 6 but hold no in-house card). Unsized with guests 60: 60 * 2 / 3 = 40.
        const int inHouseGuests = sized
            ? fill.guestsWritten() + options.inHouseWithCards - FixedInHouseCards
            : options.guests * 2 / 3;
        // Sized with guests 5: 12 + 5 = 17. Unsized, guests is the total, fixed guests included.
        const int allGuests = sized ? inHouseGuests + options.guests : options.guests;
        int kno = 1006;
        int card = 100100;
        int room = 0;
        // Each pass writes one stay with one or two guests, until the total is reached.
        while (fill.guestsWritten() < allGuests) {
            // Unsized, stays turn departed once all 95 rooms are used, even below the in-house
            // count. Sized, the room count sets no limit.
            const bool inHouse
                = fill.guestsWritten() < inHouseGuests && (sized || room < rooms.size());
            // Sized in-house stays past the 95 small-hotel rooms take 1001 onward (room index 95
            // gives "1001"). Departed stays cycle through the 95 room numbers again.
            const QString roomNo = inHouse && sized && room >= rooms.size()
                ? QString::number(1001 + room - rooms.size())
                : rooms.at(room % rooms.size());
            const int k = kno;
            // In house at k = 1006: arrival 1006 % 7 = 5 days back, departure 1 + 1006 % 5 = 2
            // days ahead, so every such stay spans the business date.
            if (inHouse)
                fill.stay(k, roomNo, QStringLiteral("I"), business.addDays(-(k % 7)),
                    business.addDays(1 + k % 5));
            else
                fill.stay(k, roomNo, QStringLiteral("O"), business.addDays(-20 - k % 300),
                    business.addDays(-15 - k % 300));
            // Odd stay numbers get two guests and even ones one: 1006 gets 1, 1007 gets 2.
            const int people = 1 + k % 2;
            // Sized in-house stays stop exactly at the in-house count so it is not overshot.
            // Unsized, a two-guest stay can pass it by one, for example 39 to 41.
            const int last = sized && inHouse ? inHouseGuests : allGuests;
            for (int p = 0; p < people && fill.guestsWritten() < last; ++p) {
                // Steps through the name list by 7 per guest: with 6 written and p = 0, 42 % 15 =
                // 12 picks Irina Petrova.
                const Guest &g = names[(fill.guestsWritten() * 7 + p) % std::size(names)];
                // Generated cards run on from 100100, one per generated guest.
                fill.guest(k, QString::fromUtf16(g.first), QString::fromUtf16(g.last),
                    QString::number(card++));
            }
            ++kno;
            ++room;
        }
        c.commitTrans();
    } catch (...) {
        // Rolls back only when the failure came after beginTrans left a transaction open, then
        // rethrows the same exception.
        if (c.inTransaction())
            c.rollbackTrans();
        throw;
    }
}

void DemoDatabase::fillSetupDatabase(db::Connection &c, const QString &companyDatabase)
{
    // Made whole by the station's own set-up services, as a new server gets it.
    TFSDM::CreateSetupTables(c);
    // Table creation must come before seeding and before the SIRKETLER insert.
    TFSDM::SeedLanguageTables(c);
    // The company connection string names the company database in Initial Catalog, the same name
    // create gives openNewFile for the company file.
    c.execute(QStringLiteral("INSERT INTO SIRKETLER (SIRKETADI,SIRKETCS,ORKVERSION,MODUL) VALUES "
                             "(?,?,0,0)"),
        { QStringLiteral("Demo Otel"),
            QStringLiteral("Provider=SQLOLEDB;User ID=SA;Persist Security Info=False;Initial "
                           "Catalog=%1;Data Source=sqlite:DB")
                .arg(companyDatabase) });
}

void DemoDatabase::addDemoReports(db::Connection &setup)
{
    // A category of the reporting tool with two reports over the company's own tables, so the
    // tool shows something to run on a fresh demo.
    const struct
    {
        // Reports point through their master to the category row's guid, and the category itself
        // has an empty master.
        const char *guid;
        const char *master;
        // 0 marks the category row and 1 the two reports below it.
        int type;
        const char *title;
        // Null for the category, which is stored as SQL NULL.
        const char *sql;
        int order;
    } rows[] = {
        { "{0D3E0000-0000-4000-8000-000000000001}", "", 0, "Ön Büro", nullptr, 1 },
        { "{0D3E0000-0000-4000-8000-000000000002}", "{0D3E0000-0000-4000-8000-000000000001}", 1,
            "Günün Geçişleri",
            "SELECT ID, ODANO, MISAFIR, GECISTURU, TARIH, SAAT FROM RESGIRISCIKIS WHERE "
            "TARIH=BUGUN ORDER BY ID",
            2 },
        { "{0D3E0000-0000-4000-8000-000000000003}", "{0D3E0000-0000-4000-8000-000000000001}", 1,
            "Konaklayan Misafirler",
            "SELECT R.ODANO, K.AD, K.SOYAD, K.MKARTNO, R.CITARIHI, R.COUTTARIHI FROM RES R "
            "INNER JOIN REZKISI K ON K.KNO = R.KNO WHERE R.DURUM = 'I' ORDER BY R.ODANO",
            3 },
    };
    // Each insert stands alone, outside any transaction.
    for (const auto &r : rows)
        setup.execute(QStringLiteral("INSERT INTO RT_REPORTS (GUID, MASTERGUID, REPORTTYPE, TITLE, "
                                     "SQL, MODULEID, ORDERNO, DEFAULTFORMAT) "
                                     "VALUES (?,?,?,?,?,0,?,0)"),
            { QString::fromLatin1(r.guid), QString::fromLatin1(r.master), r.type,
                QString::fromUtf8(r.title),
                r.sql ? QVariant(QString::fromUtf8(r.sql)) : QVariant(), r.order });
}

void DemoDatabase::writeDatabaseIni(const QString &programFolder, const QString &companyDatabase)
{
    // Written into the program folder itself, beside DB.
    const QString path = QDir(programFolder).filePath(QStringLiteral("Database.Ini"));
    // Removing the old file first keeps keys from an earlier file out of the new one.
    QFile::remove(path);
    ini::IniFile file(path);
    // Readable and writable by the owner only.
    file.setFilePermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Every write stays in memory until updateFile writes the file once.
    file.setAutoSave(false);
    file.writeString(
        QStringLiteral("Database"), QStringLiteral("SQL Server 2000"), QStringLiteral("1"));
    const QString params = QStringLiteral("SQL Server Params");
    file.writeString(params, QStringLiteral("Server Name"), QStringLiteral("sqlite:DB"));
    file.writeString(params, QStringLiteral("Login Name"), QStringLiteral("SA"));
    // Both password entries are written empty.
    file.writeString(params, QStringLiteral("Pswd Encrypted"), QString());
    file.writeString(params, QStringLiteral("Numeric Pswd Encrypted"), QString());
    file.writeString(params, QStringLiteral("Database Name"), companyDatabase);
    file.writeString(QStringLiteral("Otel"),
        QStringLiteral("Program Tarihi Gece Raporu Alınca Değişsin"), QStringLiteral("1"));
    // Without this call nothing reaches disk, because autosave is off.
    file.updateFile();
}

void DemoDatabase::create(const QString &programFolder, const DemoOptions &options)
{
    // mkpath also succeeds when the folder exists, so only a real failure throws.
    if (!QDir().mkpath(QDir(programFolder).filePath(QStringLiteral("DB"))))
        throw std::runtime_error(
            QStringLiteral("cannot create %1/DB").arg(programFolder).toStdString());
    // An absolute path, so both connections and the ini use the same base however the argument was
    // given.
    const QString folder = QDir(programFolder).absolutePath();
    {
        // Each connection lives in its own block and goes out of scope before the next database is
        // opened.
        db::Connection company;
        openNewFile(company, folder, options.companyDatabase);
        // The company database is filled before the set-up database whose company list names it.
        fillCompanyDatabase(company, options);
    }
    {
        db::Connection setup;
        openNewFile(setup, folder, QStringLiteral("DARVOSETUP"));
        fillSetupDatabase(setup, options.companyDatabase);
        // The reports query framework tables, so they are added only when those tables exist.
        if (options.frameworkTables)
            addDemoReports(setup);
    }
    // Written last, after both databases have been filled.
    writeDatabaseIni(folder, options.companyDatabase);
}
