/*
 * Lets the station choose its database: a local file on page 0 or a SQL Server database on page 1.
 * It can also create a new server database. A choice is proven on a separate connection, written
 * to Database.Ini and the connection parameters reloaded; the station connection is then reopened
 * and the logged-in user re-confirmed on it, or a company login shown. When opened through
 * TFSDM::ShowDatabaseSelection, Target is set: only that connection is configured, and FSDM->DB
 * and the login are left alone. On the server page, RServerClick must fill the list (m_listLoaded)
 * before BtnPostClick or YSKurClick can go on.
 */
#include "station/DYSec.h"

#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/ServerFolder.h"
#include "platform/ui/Application.h"
#include "platform/ui/SilentAbort.h"
#include "station/Login.h"
#include "station/Login2.h"
#include "station/ui_DYSec.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// Database.Ini section holding the server name, database name, login name and scrambled password.
const QString kParams = QStringLiteral("SQL Server Params");

// Hands one kind of event of a widget to a handler; true from the handler eats the event.
class EventHook : public QObject
{
public:
    EventHook(QObject *parent, QEvent::Type type, std::function<bool(QEvent *)> handler)
        : QObject(parent)
        , m_type(type)
        , m_handler(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only events of the watched type reach the handler; anything it does not eat goes on to
        // normal processing.
        if (event->type() == m_type && m_handler(event))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type m_type;
    std::function<bool(QEvent *)> m_handler;
};

// A missing column or a NULL value counts as false, so an older table without the column reads as
// "not set".
bool rowFlag(db::DataSet &row, const char *column)
{
    db::Field *f = row.findField(QString::fromLatin1(column));
    return f && !f->isNull() && f->asBoolean();
}

// Every Database.Ini value a choice or a creation rewrites, kept to put back after a failure.
struct IniSnapshot
{
    struct Entry
    {
        QString section, key, value;
    };
    QList<Entry> entries;
    // The mode is captured with the values so that restore() can put back both together.
    bool sqlServerMode = SqlServerMode;

    // Values are read with the same defaults FormShow uses ("1" for the mode key, empty for the
    // four server keys), so restore() writes a key that was absent back with that default.
    IniSnapshot()
    {
        const auto keep = [this](const QString &section, const QString &key, const QString &def) {
            entries.append({ section, key, FSDM->ReadDatabaseIni(section, key, def) });
        };
        keep(QStringLiteral("Database"), QStringLiteral("SQL Server 2000"), QStringLiteral("1"));
        for (const char *key : { "Server Name", "Database Name", "Pswd Encrypted", "Login Name" })
            keep(kParams, QString::fromLatin1(key), {});
    }
    // The ini is written first, then the cache is cleared and the parameters reloaded, so the
    // loaded parameters match the restored file rather than a cached attempt.
    void restore() const
    {
        for (const Entry &e : entries)
            FSDM->WriteDatabaseIni(e.section, e.key, e.value);
        SqlServerMode = sqlServerMode;
        FSDM->ClearConfigCache();
        FSDM->LoadConnectionParams();
    }
};

} // namespace

TFDYSec::TFDYSec(QWidget *parent)
    : TFormML(parent)
    , ui(std::make_unique<Ui::TFDYSec>())
{
    setObjectName(QStringLiteral("FDYSec"));
    DBC = new db::Connection(this);
    DBC->setObjectName(QStringLiteral("DBC"));
    DBC->setLoginTimeout(50);
    DBC->setCommandTimeout(100);
    qSec = new db::Query(this);
    qSec->setObjectName(QStringLiteral("qSec"));
    qSec->setConnection(DBC);

    // setupUi must come before connectControls and applySystemLanguage, which reach the ui
    // widgets.
    ui->setupUi(this);
    connectControls();
    applySystemLanguage();
    FormCreate();
}

void TFDYSec::connectControls()
{
    connect(ui->RServer, &QPushButton::clicked, this,
        [this] { ui::guarded([this] { RServerClick(); }); });
    // Return and Enter ask for the database list and are eaten, so they go no further than the
    // edit; other keys are typed normally.
    ui->ESQLServerName->installEventFilter(new EventHook(this, QEvent::KeyPress, [this](QEvent *e) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        ui::guarded([this, key] { ESQLServerNameKeyDown(key); });
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    }));
    connect(
        ui->YSKur, &QPushButton::clicked, this, [this] { ui::guarded([this] { YSKurClick(); }); });
    // Typing and pasting both pass through the same filter.
    connect(ui->EDBName, &QLineEdit::textEdited, this, &TFDYSec::EDBNameKeyUp);
    ui->lblYeniDBAdi->installEventFilter(
        new EventHook(this, QEvent::MouseButtonRelease, [this](QEvent *) {
            ui::guarded([this] { lblYeniDBAdiClick(); });
            return true;
        }));
    connect(ui->BtnPost, &QPushButton::clicked, this,
        [this] { ui::guarded([this] { BtnPostClick(); }); });
    // Cancel rejects and writes nothing.
    connect(ui->BtnVazgec, &QPushButton::clicked, this, &QDialog::reject);
}

void TFDYSec::applySystemLanguage()
{
    // Only a Turkish system language replaces these texts; otherwise the texts from the ui file
    // stay.
    if (!TFSDM::IsSystemLanguageTurkish())
        return;
    ui->lblServerName->setText(QStringLiteral("SQL Server Adı"));
    ui->lblServerUser->setText(QStringLiteral("SQL Kullanıcı Adı"));
    ui->lblServerPsd->setText(QStringLiteral("SQL Kullanıcı Şifresi"));
    ui->RServer->setText(QStringLiteral("Göster"));
    ui->gbCreateNewDatabase->setTitle(QStringLiteral("Yeni bir veritabanı yarat"));
    ui->lblYeniDBAdi->setText(QStringLiteral("Adı"));
    ui->BtnPost->setText(QStringLiteral("&Seç"));
    ui->BtnVazgec->setText(QStringLiteral("&Vazgeç"));
}

TFDYSec::~TFDYSec() = default;

void TFDYSec::InstallAsDatabaseSelection()
{
    // Each call builds a fresh form on the stack and runs it modally; setting Target makes the
    // choice configure that connection instead of the station's.
    TFSDM::ShowDatabaseSelection = [](db::Connection &connection) {
        TFDYSec form;
        form.Target = &connection;
        form.exec();
    };
}

QStringList TFDYSec::DatabaseFiles()
{
    return db::sqliteDatabaseFiles(TFSDM::ProgramFolderPath() + QStringLiteral("DB"));
}

// Refills the file list and selects its first row, so any file present is already a valid choice
// on page 0.
void TFDYSec::RGDBClick()
{
    ui->FLB->clear();
    ui->FLB->addItems(DatabaseFiles());
    if (ui->FLB->count() > 0)
        ui->FLB->setCurrentRow(0);
}

void TFDYSec::FormShow()
{
    TFormML::FormShow();
    RGDBClick();
    const QString page = FSDM->ReadDatabaseIni(
        QStringLiteral("Database"), QStringLiteral("SQL Server 2000"), QStringLiteral("1"));
    ui->ESQLServerName->setText(FSDM->ReadDatabaseIni(kParams, QStringLiteral("Server Name")));
    ui->ESQLServerUser->setText(FSDM->ReadDatabaseIni(kParams, QStringLiteral("Login Name")));
    ui->ESQLServerPsd->setText(
        TFSDM::DecodePassword(FSDM->ReadDatabaseIni(kParams, QStringLiteral("Pswd Encrypted"))));
    bool ok = false;
    const int index = page.toInt(&ok);
    // Only a value that parses as 0 opens the file page: "0" gives page 0, while "1", "abc" or an
    // empty value give the server page.
    ui->PC->setCurrentIndex(ok && index == 0 ? 0 : 1);
    if (ui->PC->currentIndex() == 0) {
        const QString file
            = FSDM->ReadDatabaseIni(QStringLiteral("XXX"), QStringLiteral("Veri Tabanı Dosyası"));
        // Only the part after the last backslash is matched: "DB\x" looks for the entry "x",
        // ignoring case as MatchFixedString does.
        const auto found
            = ui->FLB->findItems(file.section(QLatin1Char('\\'), -1), Qt::MatchFixedString);
        if (!found.isEmpty())
            ui->FLB->setCurrentItem(found.first());
    }
    if (ui->ESQLServerName->text().isEmpty())
        ui->ESQLServerName->setFocus();
}

// Each value passes through ConnectionTextValue. With an empty password, the text becomes
// "Provider=SQLOLEDB;User ID=u;Persist Security Info=False;Initial Catalog=master;Data Source=s".
QString TFDYSec::serverText(const QString &database) const
{
    const QString password = ui->ESQLServerPsd->text();
    return QStringLiteral("Provider=SQLOLEDB;User ID=")
        + TFSDM::ConnectionTextValue(ui->ESQLServerUser->text())
        + (password.isEmpty() ? QStringLiteral(";Persist Security Info=False;")
                              : QStringLiteral(";Password=") + TFSDM::ConnectionTextValue(password)
                    + QStringLiteral(";Persist Security Info=True;"))
        + QStringLiteral("Initial Catalog=") + TFSDM::ConnectionTextValue(database)
        + QStringLiteral(";Data Source=") + TFSDM::ConnectionTextValue(ui->ESQLServerName->text());
}

void TFDYSec::RServerClick()
{
    // The step stops on an empty server: there is nothing to connect to.
    if (ui->ESQLServerName->text().trimmed().isEmpty()) {
        ui->ESQLServerName->setFocus();
        FSDM->ShowErrorAndAbort(FSDM->TranslateOrKeep(TFSDM::IsSystemLanguageTurkish()
                ? QStringLiteral("Lütfen SQL Server Adını veya IP Adresini Giriniz")
                : QStringLiteral("Please Enter Server Name or IP Address")));
    }
    if (ui->ESQLServerUser->text().isEmpty()) {
        ui->ESQLServerUser->setFocus();
        FSDM->ShowErrorAndAbort(FSDM->TranslateOrKeep(TFSDM::IsSystemLanguageTurkish()
                ? QStringLiteral("Lütfen SQL Server Kullanıcı Kodunu ve Şifresini Giriniz.")
                : QStringLiteral("Please Enter SQL User Name and Password")));
    }
    // The grid is cleared and marked unloaded before the attempt, so after a failure BtnPostClick
    // and YSKurClick refuse to go on.
    m_listLoaded = false;
    ui->dbg->setRowCount(0);
    QStringList names;
    try {
        DBC->close();
        DBC->setBaseFolder(TFSDM::ProgramFolderPath());
        DBC->setConnectionString(serverText(QStringLiteral("master")));
        if (!db::serverFolderOf(*DBC).isEmpty()) {
            // A folder of SQLite files stands in for the server and has no master to ask.
            names = db::serverFolderDatabases(*DBC);
        } else {
            qSec->close();
            // Database ids 1 to 4 are SQL Server's system databases, so only user databases are
            // listed, up to 1000 of them.
            qSec->setSql(QStringLiteral("SELECT TOP 1000 name FROM sysdatabases WHERE dbid>4 "));
            qSec->open();
            for (qSec->first(); !qSec->eof(); qSec->next())
                names << qSec->fieldByName(QStringLiteral("name"))->asString();
            qSec->close();
            DBC->close();
        }
    } catch (const ui::SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        FSDM->ShowMsg(TFSDM::FailureInWords(e), e);
        return;
    }
    ui->dbg->setRowCount(int(names.size()));
    for (int i = 0; i < names.size(); ++i)
        ui->dbg->setItem(i, 0, new QTableWidgetItem(names.at(i)));
    m_listLoaded = true;
    const QString configured
        = FSDM->ReadDatabaseIni(kParams, QStringLiteral("Database Name"), QStringLiteral("SERVER"));
    const int at = int(names.indexOf(configured));
    // The configured database, or "SERVER" when none is set, is preselected; if it is absent, the
    // first row is taken. With no rows there is no current item, which BtnPostClick checks.
    ui->dbg->setCurrentCell(at >= 0 ? at : 0, 0);
    ui->dbg->setFocus();
}

// Returns the password scrambled for the ini, or stops the step naming the first character the ini
// cannot hold.
QString TFDYSec::storablePassword() const
{
    const QString password = ui->ESQLServerPsd->text();
    const qsizetype at = TFSDM::UnstorablePasswordChar(password);
    if (at < 0)
        return TFSDM::EncodePassword(password);
    // A character beyond the basic plane is two halves: it is shown whole and counted once.
    const qsizetype length = password.at(at).isHighSurrogate() && at + 1 < password.size() ? 2 : 1;
    const QString character = password.mid(at, length);
    // The position counts code points and is 1-based. With one surrogate pair before the bad
    // character at UTF-16 index 3, left(3) holds 2 code points, so the message says 3.
    const int position = int(QStringView(password).left(at).toUcs4().size()) + 1;
    ui->ESQLServerPsd->setFocus();
    FSDM->ShowErrorFmtAndAbort(
        QStringLiteral("Şifrenin %d. karakteri \"%s\" (U+%.4x) Database.Ini dosyasında "
                       "saklanamaz; lütfen bu karakteri içermeyen bir şifre giriniz."),
        { position, character, qlonglong(character.toUcs4().value(0)) });
}

void TFDYSec::ESQLServerNameKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        RServerClick();
}

// The probe is a local connection, so FSDM->DB and Target stay untouched whether or not it opens.
// An abort passes through, and other failures are reported with their details.
void TFDYSec::ProveConnectionText(const QString &text)
{
    try {
        db::Connection probe;
        probe.setBaseFolder(TFSDM::ProgramFolderPath());
        probe.setConnectionString(text);
        probe.open();
        probe.close();
    } catch (const ui::SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        FSDM->ShowErrorMsg(TFSDM::FailureInWords(e), db::failureDetails(e));
    }
}

void TFDYSec::BtnPostClick()
{
    const bool server = ui->PC->currentIndex() == 1;
    QString name;
    QString scrambled;
    if (server) {
        if (ui->ESQLServerName->text().isEmpty())
            FSDM->ShowErrorAndAbort(
                FSDM->TranslateOrKeep(QStringLiteral("Önce Server Adını Yazınız")));
        if (ui->ESQLServerUser->text().isEmpty())
            FSDM->ShowErrorAndAbort(
                FSDM->TranslateOrKeep(QStringLiteral("Önce User Adını Yazınız")));
        // A list from the current server must be loaded and a row with an item current; otherwise
        // item() below would be null.
        if (!m_listLoaded || ui->dbg->currentRow() < 0 || !ui->dbg->item(ui->dbg->currentRow(), 0))
            FSDM->ShowErrorAndAbort(
                FSDM->TranslateOrKeep(QStringLiteral("Önce Databaseleri Seçiniz")));
        name = ui->dbg->item(ui->dbg->currentRow(), 0)->text();
        // The password is checked before the confirmation question, so an unstorable one stops the
        // step before anything is asked or written.
        scrambled = storablePassword();
    } else {
        if (!ui->FLB->currentItem())
            FSDM->ShowErrorAndAbort(
                FSDM->TranslateOrKeep(QStringLiteral("Önce Databaseleri Seçiniz")));
        name = ui->FLB->currentItem()->text();
    }
    // Declining the question leaves the ini and the connections unchanged.
    if (!FSDM->AskYesNoCancel(
            FSDM->TranslateOrKeep(QStringLiteral("Açılıştaki Varsayılan Olarak Seçilen Şirket : "))
            + name + QLatin1Char('\r')
            + FSDM->TranslateOrKeep(QStringLiteral("Tüm Kullanıcılar Sisteme Tekrar Girdiğinde Bu "
                                                   "Şirkette Çalışacaklar ! Emin misiniz ?"))))
        return;

    // Proven on a separate connection first: a choice that does not open changes nothing.
    const QString file = QStringLiteral("DB\\") + name;
    ProveConnectionText(server ? serverText(name) : FSDM->JetConnectionString(file));

    // The password is looked up before FSDM->DB is closed, because the lookup queries the database
    // being left.
    const QString password = Target ? QString() : LoggedInUserPassword();
    if (!Target)
        FSDM->DB->close();
    FSDM->WriteDatabaseIni(QStringLiteral("Database"), QStringLiteral("SQL Server 2000"),
        server ? QStringLiteral("1") : QStringLiteral("0"));
    SqlServerMode = server;
    // Any override is dropped so that the values just written to the ini decide the connection.
    DatabaseOverride.clear();
    if (server) {
        FSDM->WriteDatabaseIni(kParams, QStringLiteral("Server Name"), ui->ESQLServerName->text());
        FSDM->WriteDatabaseIni(kParams, QStringLiteral("Database Name"), name);
        FSDM->WriteDatabaseIni(kParams, QStringLiteral("Pswd Encrypted"), scrambled);
        FSDM->WriteDatabaseIni(kParams, QStringLiteral("Login Name"), ui->ESQLServerUser->text());
        // Only a server choice is logged; a file choice only rewrites the file entry.
        FSDM->WriteActionLog(QStringLiteral("Sistem.Act"),
            FSDM->User + QStringLiteral(" Db:") + name + QStringLiteral(" Degistirdi."));
    } else {
        FSDM->WriteDatabaseIni(QStringLiteral("XXX"), QStringLiteral("Veri Tabanı Dosyası"), file);
    }
    // The cache and the connection-text override are cleared before LoadConnectionParams, so the
    // new parameters come from the ini just written.
    FSDM->ClearConfigCache();
    FSDM->ConnStringOverride.clear();
    FSDM->LoadConnectionParams();
    if (Target) {
        // The caller opens its connection itself.
        FSDM->SetDbConnection(Target, ConnDatabase);
    } else {
        FSDM->DB->open();
        FSDM->ShowLoginInfo();
    }
    // The dialog is accepted before the user check, so a login form appears once this form is
    // closed.
    accept();
    if (!Target)
        confirmUserOrLogin(password, true);
}

// Removes every character outside A-Z, a-z and 0-9, keeping the cursor after the same kept
// characters. For example, "ab-c" with the cursor at 3 becomes "abc" with the cursor at 2.
void TFDYSec::EDBNameKeyUp()
{
    // The name becomes a database or a file name: letters A-Z, a-z and digits only.
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9]"));
    const QString text = ui->EDBName->text();
    QString kept = text;
    kept.remove(other);
    // When nothing is removed the text is left alone, so the cursor and any selection stay as
    // typed.
    if (kept == text)
        return;
    const int cursor = ui->EDBName->cursorPosition();
    QString before = text.left(cursor);
    before.remove(other);
    ui->EDBName->setText(kept);
    ui->EDBName->setCursorPosition(int(before.size()));
}

// Shows the plain form of a scrambled password typed in, only after the system password is given.
void TFDYSec::lblYeniDBAdiClick()
{
    // Unscrambling a stored password is for whoever holds the system password only.
    if (!FSDM->AskSystemPassword())
        return;
    QString scrambled;
    if (!TFormML::inputQuery()(
            this, QStringLiteral("Decode Edilecek"), QStringLiteral("Sifre"), scrambled))
        return;
    FSDM->ShowMsg(TFSDM::DecodePassword(scrambled));
}

void TFDYSec::YSKurClick()
{
    // The list is read again first, so the duplicate check below sees the server's current names;
    // if it cannot be read, creation stops here.
    RServerClick();
    if (!m_listLoaded)
        return;
    const QString name = ui->EDBName->text().trimmed();
    if (name.isEmpty()) {
        ui->EDBName->setFocus();
        FSDM->ShowErrorAndAbort(QStringLiteral("Please Enter New Database Name"));
    }
    // Names are compared ignoring case, so "Sales" is refused when "SALES" exists.
    for (int row = 0; row < ui->dbg->rowCount(); ++row) {
        if (ui->dbg->item(row, 0)
            && ui->dbg->item(row, 0)->text().compare(name, Qt::CaseInsensitive) == 0) {
            ui->EDBName->clear();
            ui->EDBName->setFocus();
            FSDM->ShowErrorAndAbort(QStringLiteral("Please Enter A Different Database Name"));
        }
    }

    // Both passwords are taken before any ini value changes. An unstorable password therefore
    // stops creation with nothing written.
    const QString scrambled = storablePassword();
    const QString password = Target ? QString() : LoggedInUserPassword();
    const IniSnapshot before;
    ui->PB->setValue(0);
    try {
        FSDM->WriteDatabaseIni(
            QStringLiteral("Database"), QStringLiteral("SQL Server 2000"), QStringLiteral("1"));
        FSDM->WriteDatabaseIni(kParams, QStringLiteral("Server Name"), ui->ESQLServerName->text());
        FSDM->WriteDatabaseIni(kParams, QStringLiteral("Pswd Encrypted"), scrambled);
        FSDM->WriteDatabaseIni(kParams, QStringLiteral("Login Name"), ui->ESQLServerUser->text());
        SqlServerMode = true;
        FSDM->ClearConfigCache();
        ui->PB->setValue(ui->PB->value() + 1);
        // DatabaseOverride holds the new name only while the database is being made, and it is
        // cleared on success and on failure alike.
        DatabaseOverride = name;
        // Version and module stay unknown for a database made here.
        FSDM->DMDatabaseYarat(name, 0, 0);
        ui->PB->setValue(ui->PB->value() + 1);
    } catch (...) {
        // The station stays on the server and database it had.
        DatabaseOverride.clear();
        before.restore();
        ui->PB->setValue(0);
        if (!Target && !FSDM->DB->isOpen())
            ui::guarded([] { FSDM->DB->open(); });
        throw;
    }
    DatabaseOverride.clear();
    if (Target) {
        FSDM->SetDbConnection(Target, ConnDatabase);
    } else {
        FSDM->DB->open();
        // Language tables are prepared only on the station connection; a Target connection is left
        // for its caller to open.
        FSDM->PrepareLanguageTables();
        FSDM->ShowLoginInfo();
    }
    ui->PB->setValue(ui->PB->maximum());
    accept();
    FSDM->DatabaseGenelBakimYapilmali = true;
    // Unlike BtnPostClick, this passes false: when nobody is logged in, no login form follows the
    // creation.
    if (!Target)
        confirmUserOrLogin(password, false);
}

// Empty when no user or stored password is known. When SIFRESIFRELI is set on the user's row, the
// stored password is unscrambled; any failure reading the row also gives empty.
QString TFDYSec::LoggedInUserPassword()
{
    if (FSDM->User.isEmpty() || FSDM->UserSifre.isEmpty())
        return {};
    try {
        std::unique_ptr<db::Query> row
            = FSDM->OpenQuery(QStringLiteral("SELECT SIFRESIFRELI FROM [USER] WHERE KODU=")
                + db::Dialect::unicodeLiteral(FSDM->User));
        if (row->isEmpty())
            return {};
        return rowFlag(*row, "SIFRESIFRELI") ? TFSDM::DecodePassword(FSDM->UserSifre)
                                             : FSDM->UserSifre;
    } catch (const std::exception &) {
        return {}; // unknown: the new database will ask for the login again
    }
}

// Accepts only a user row with YGRUBU NULL or 0, not PASIF, and a non-empty SIFRESI equal to the
// password (unscrambled when SIFRESIFRELI is set). Only then are the session's user values
// replaced.
bool TFDYSec::ConfirmLoggedInUser(const QString &password)
{
    if (FSDM->User.isEmpty() || password.isEmpty())
        return false;
    std::unique_ptr<db::Query> user = FSDM->OpenQuery(
        QStringLiteral("SELECT * FROM [USER] WHERE ((YGRUBU IS NULL) OR (YGRUBU=0)) AND KODU=")
        + db::Dialect::unicodeLiteral(FSDM->User));
    if (user->isEmpty() || rowFlag(*user, "PASIF"))
        return false;
    db::Field *stored = user->fieldByName(QStringLiteral("SIFRESI"));
    // A row without a password proves nothing about who is at the keyboard.
    if (stored->isNull() || stored->asString().isEmpty())
        return false;
    const QString plain = rowFlag(*user, "SIFRESIFRELI") ? TFSDM::DecodePassword(stored->asString())
                                                         : stored->asString();
    if (plain != password)
        return false;

    // A user without a group is its own group. The group row's YETKISI sets UserLevel, and a
    // missing row gives 0.
    QString group = user->fieldByName(QStringLiteral("GRUBU"))->asString();
    if (group.isEmpty())
        group = FSDM->User;
    std::unique_ptr<db::Query> groupRow = FSDM->OpenQuery(
        QStringLiteral("SELECT * FROM [USER] WHERE KODU=") + db::Dialect::unicodeLiteral(group));
    UserLevel = groupRow->isEmpty()
        ? 0
        : groupRow->fieldByName(QStringLiteral("YETKISI"))->asString().toInt();
    FSDM->UserG = group;
    FSDM->UserName = user->fieldByName(QStringLiteral("ADI"))->asString();
    FSDM->UserSifre = stored->asString();
    // USERID is read only when the table has that column; otherwise UserID keeps its value.
    if (db::Field *id = user->findField(QStringLiteral("USERID")))
        FSDM->UserID = id->asString().toInt();
    FSDM->SetAuditUserLabel();
    FSDM->ClearRightsCache();
    CurrentDatabaseName = FSDM->DB->databaseName();
    return true;
}

// A confirmed user needs nothing more. When nobody is logged in and loginWithoutUser is false,
// nothing is shown; otherwise the company login opens.
void TFDYSec::confirmUserOrLogin(const QString &password, bool loginWithoutUser)
{
    if (ConfirmLoggedInUser(password))
        return;
    if (FSDM->User.isEmpty() && !loginWithoutUser)
        return;
    TFLogin2::ShowCompanyLogin(parentWidget());
}
