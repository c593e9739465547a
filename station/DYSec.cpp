#include "station/DYSec.h"

#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/ServerFolder.h"
#include "platform/ui/Application.h"
#include "platform/ui/SilentAbort.h"
#include "station/Login.h"
#include "station/Login2.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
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
#include <QVBoxLayout>

namespace {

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
        if (event->type() == m_type && m_handler(event))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type m_type;
    std::function<bool(QEvent *)> m_handler;
};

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
    bool sqlServerMode = SqlServerMode;

    IniSnapshot()
    {
        const auto keep = [this](const QString &section, const QString &key, const QString &def) {
            entries.append({ section, key, FSDM->ReadDatabaseIni(section, key, def) });
        };
        keep(QStringLiteral("Database"), QStringLiteral("SQL Server 2000"), QStringLiteral("1"));
        for (const char *key : { "Server Name", "Database Name", "Pswd Encrypted", "Login Name" })
            keep(kParams, QString::fromLatin1(key), {});
    }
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
{
    setObjectName(QStringLiteral("FDYSec"));
    setWindowTitle(QStringLiteral("Database Operations"));
    DBC = new db::Connection(this);
    DBC->setObjectName(QStringLiteral("DBC"));
    DBC->setLoginTimeout(50);
    DBC->setCommandTimeout(100);
    qSec = new db::Query(this);
    qSec->setObjectName(QStringLiteral("qSec"));
    qSec->setConnection(DBC);

    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    tsAccess = new QWidget;
    tsAccess->setObjectName(QStringLiteral("tsAccess"));
    FLB = new QListWidget(tsAccess);
    FLB->setObjectName(QStringLiteral("FLB"));
    (new QVBoxLayout(tsAccess))->addWidget(FLB);
    PC->addTab(tsAccess, QStringLiteral("MS Access"));

    tsSqlServer = new QWidget;
    tsSqlServer->setObjectName(QStringLiteral("tsSqlServer"));
    auto *params = new QGroupBox(QStringLiteral("MS SQL Server Params"), tsSqlServer);
    auto *form = new QFormLayout(params);
    lblServerName = new QLabel(QStringLiteral("SQL Server Name / IP"), params);
    lblServerUser = new QLabel(QStringLiteral("SQL User Name"), params);
    lblServerPsd = new QLabel(QStringLiteral("SQL User Password"), params);
    ESQLServerName = new QLineEdit(params);
    ESQLServerName->setObjectName(QStringLiteral("ESQLServerName"));
    ESQLServerUser = new QLineEdit(params);
    ESQLServerUser->setObjectName(QStringLiteral("ESQLServerUser"));
    ESQLServerPsd = new QLineEdit(params);
    ESQLServerPsd->setObjectName(QStringLiteral("ESQLServerPsd"));
    ESQLServerPsd->setEchoMode(QLineEdit::Password);
    RServer = new QPushButton(QStringLiteral("Show &DBs "), params);
    RServer->setObjectName(QStringLiteral("RServer"));
    form->addRow(lblServerName, ESQLServerName);
    form->addRow(lblServerUser, ESQLServerUser);
    form->addRow(lblServerPsd, ESQLServerPsd);
    form->addRow(QString(), RServer);
    dbg = new QTableWidget(0, 1, tsSqlServer);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setHorizontalHeaderLabels({ QStringLiteral("NAME") });
    dbg->horizontalHeader()->setStretchLastSection(true);
    dbg->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbg->setSelectionMode(QAbstractItemView::SingleSelection);
    dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gbCreateNewDatabase = new QGroupBox(QStringLiteral("Create A New Database"), tsSqlServer);
    gbCreateNewDatabase->setObjectName(QStringLiteral("gbCreateNewDatabase"));
    lblYeniDBAdi = new QLabel(QStringLiteral("Name"), gbCreateNewDatabase);
    lblYeniDBAdi->setObjectName(QStringLiteral("lblYeniDBAdi"));
    EDBName = new QLineEdit(gbCreateNewDatabase);
    EDBName->setObjectName(QStringLiteral("EDBName"));
    EDBName->setMaxLength(64);
    YSKur = new QPushButton(QStringLiteral("Create"), gbCreateNewDatabase);
    YSKur->setObjectName(QStringLiteral("YSKur"));
    PB = new QProgressBar(gbCreateNewDatabase);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setRange(0, 3);
    PB->setValue(0);
    auto *create = new QGridLayout(gbCreateNewDatabase);
    create->addWidget(lblYeniDBAdi, 0, 0);
    create->addWidget(EDBName, 0, 1);
    create->addWidget(YSKur, 0, 2);
    create->addWidget(PB, 1, 0, 1, 3);
    auto *serverLayout = new QVBoxLayout(tsSqlServer);
    serverLayout->addWidget(params);
    serverLayout->addWidget(gbCreateNewDatabase);
    serverLayout->addWidget(dbg);
    PC->addTab(tsSqlServer, QStringLiteral("MS SQL Server"));

    BtnPost = new QPushButton(QStringLiteral("&Select"), this);
    BtnPost->setObjectName(QStringLiteral("BtnPost"));
    BtnVazgec = new QPushButton(QStringLiteral("&Cancel"), this);
    BtnVazgec->setObjectName(QStringLiteral("BtnVazgec"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnPost);
    buttons->addWidget(BtnVazgec);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PC);
    layout->addLayout(buttons);

    connect(
        RServer, &QPushButton::clicked, this, [this] { ui::guarded([this] { RServerClick(); }); });
    ESQLServerName->installEventFilter(new EventHook(this, QEvent::KeyPress, [this](QEvent *e) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        ui::guarded([this, key] { ESQLServerNameKeyDown(key); });
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    }));
    connect(YSKur, &QPushButton::clicked, this, [this] { ui::guarded([this] { YSKurClick(); }); });
    // Typing and pasting both pass through the same filter.
    connect(EDBName, &QLineEdit::textEdited, this, &TFDYSec::EDBNameKeyUp);
    lblYeniDBAdi->installEventFilter(
        new EventHook(this, QEvent::MouseButtonRelease, [this](QEvent *) {
            ui::guarded([this] { lblYeniDBAdiClick(); });
            return true;
        }));
    connect(
        BtnPost, &QPushButton::clicked, this, [this] { ui::guarded([this] { BtnPostClick(); }); });
    connect(BtnVazgec, &QPushButton::clicked, this, &QDialog::reject);

    if (TFSDM::IsSystemLanguageTurkish()) {
        lblServerName->setText(QStringLiteral("SQL Server Adı"));
        lblServerUser->setText(QStringLiteral("SQL Kullanıcı Adı"));
        lblServerPsd->setText(QStringLiteral("SQL Kullanıcı Şifresi"));
        RServer->setText(QStringLiteral("Göster"));
        gbCreateNewDatabase->setTitle(QStringLiteral("Yeni bir veritabanı yarat"));
        lblYeniDBAdi->setText(QStringLiteral("Adı"));
        BtnPost->setText(QStringLiteral("&Seç"));
        BtnVazgec->setText(QStringLiteral("&Vazgeç"));
    }
    FormCreate();
}

TFDYSec::~TFDYSec() = default;

void TFDYSec::InstallAsDatabaseSelection()
{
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

void TFDYSec::RGDBClick()
{
    FLB->clear();
    FLB->addItems(DatabaseFiles());
    if (FLB->count() > 0)
        FLB->setCurrentRow(0);
}

void TFDYSec::FormShow()
{
    TFormML::FormShow();
    RGDBClick();
    const QString page = FSDM->ReadDatabaseIni(
        QStringLiteral("Database"), QStringLiteral("SQL Server 2000"), QStringLiteral("1"));
    ESQLServerName->setText(FSDM->ReadDatabaseIni(kParams, QStringLiteral("Server Name")));
    ESQLServerUser->setText(FSDM->ReadDatabaseIni(kParams, QStringLiteral("Login Name")));
    ESQLServerPsd->setText(
        TFSDM::DecodePassword(FSDM->ReadDatabaseIni(kParams, QStringLiteral("Pswd Encrypted"))));
    bool ok = false;
    const int index = page.toInt(&ok);
    PC->setCurrentIndex(ok && index == 0 ? 0 : 1);
    if (PC->currentIndex() == 0) {
        const QString file
            = FSDM->ReadDatabaseIni(QStringLiteral("XXX"), QStringLiteral("Veri Tabanı Dosyası"));
        const auto found
            = FLB->findItems(file.section(QLatin1Char('\\'), -1), Qt::MatchFixedString);
        if (!found.isEmpty())
            FLB->setCurrentItem(found.first());
    }
    if (ESQLServerName->text().isEmpty())
        ESQLServerName->setFocus();
}

QString TFDYSec::serverText(const QString &database) const
{
    const QString password = ESQLServerPsd->text();
    return QStringLiteral("Provider=SQLOLEDB;User ID=")
        + TFSDM::ConnectionTextValue(ESQLServerUser->text())
        + (password.isEmpty() ? QStringLiteral(";Persist Security Info=False;")
                              : QStringLiteral(";Password=") + TFSDM::ConnectionTextValue(password)
                    + QStringLiteral(";Persist Security Info=True;"))
        + QStringLiteral("Initial Catalog=") + TFSDM::ConnectionTextValue(database)
        + QStringLiteral(";Data Source=") + TFSDM::ConnectionTextValue(ESQLServerName->text());
}

void TFDYSec::RServerClick()
{
    // The step stops on an empty server: there is nothing to connect to.
    if (ESQLServerName->text().trimmed().isEmpty()) {
        ESQLServerName->setFocus();
        FSDM->ShowErrorAndAbort(FSDM->TranslateOrKeep(TFSDM::IsSystemLanguageTurkish()
                ? QStringLiteral("Lütfen SQL Server Adını veya IP Adresini Giriniz")
                : QStringLiteral("Please Enter Server Name or IP Address")));
    }
    if (ESQLServerUser->text().isEmpty()) {
        ESQLServerUser->setFocus();
        FSDM->ShowErrorAndAbort(FSDM->TranslateOrKeep(TFSDM::IsSystemLanguageTurkish()
                ? QStringLiteral("Lütfen SQL Server Kullanıcı Kodunu ve Şifresini Giriniz.")
                : QStringLiteral("Please Enter SQL User Name and Password")));
    }
    m_listLoaded = false;
    dbg->setRowCount(0);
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
    dbg->setRowCount(int(names.size()));
    for (int i = 0; i < names.size(); ++i)
        dbg->setItem(i, 0, new QTableWidgetItem(names.at(i)));
    m_listLoaded = true;
    const QString configured
        = FSDM->ReadDatabaseIni(kParams, QStringLiteral("Database Name"), QStringLiteral("SERVER"));
    const int at = int(names.indexOf(configured));
    dbg->setCurrentCell(at >= 0 ? at : 0, 0);
    dbg->setFocus();
}

QString TFDYSec::storablePassword() const
{
    const QString password = ESQLServerPsd->text();
    const qsizetype at = TFSDM::UnstorablePasswordChar(password);
    if (at < 0)
        return TFSDM::EncodePassword(password);
    // A character beyond the basic plane is two halves: it is shown whole and counted once.
    const qsizetype length = password.at(at).isHighSurrogate() && at + 1 < password.size() ? 2 : 1;
    const QString character = password.mid(at, length);
    const int position = int(QStringView(password).left(at).toUcs4().size()) + 1;
    ESQLServerPsd->setFocus();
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
    const bool server = PC->currentIndex() == 1;
    QString name;
    QString scrambled;
    if (server) {
        if (ESQLServerName->text().isEmpty())
            FSDM->ShowErrorAndAbort(
                FSDM->TranslateOrKeep(QStringLiteral("Önce Server Adını Yazınız")));
        if (ESQLServerUser->text().isEmpty())
            FSDM->ShowErrorAndAbort(
                FSDM->TranslateOrKeep(QStringLiteral("Önce User Adını Yazınız")));
        if (!m_listLoaded || dbg->currentRow() < 0 || !dbg->item(dbg->currentRow(), 0))
            FSDM->ShowErrorAndAbort(
                FSDM->TranslateOrKeep(QStringLiteral("Önce Databaseleri Seçiniz")));
        name = dbg->item(dbg->currentRow(), 0)->text();
        scrambled = storablePassword();
    } else {
        if (!FLB->currentItem())
            FSDM->ShowErrorAndAbort(
                FSDM->TranslateOrKeep(QStringLiteral("Önce Databaseleri Seçiniz")));
        name = FLB->currentItem()->text();
    }
    if (!FSDM->AskYesNoCancel(
            FSDM->TranslateOrKeep(QStringLiteral("Açılıştaki Varsayılan Olarak Seçilen Şirket : "))
            + name + QLatin1Char('\r')
            + FSDM->TranslateOrKeep(QStringLiteral("Tüm Kullanıcılar Sisteme Tekrar Girdiğinde Bu "
                                                   "Şirkette Çalışacaklar ! Emin misiniz ?"))))
        return;

    // Proven on a separate connection first: a choice that does not open changes nothing.
    const QString file = QStringLiteral("DB\\") + name;
    ProveConnectionText(server ? serverText(name) : FSDM->JetConnectionString(file));

    const QString password = Target ? QString() : LoggedInUserPassword();
    if (!Target)
        FSDM->DB->close();
    FSDM->WriteDatabaseIni(QStringLiteral("Database"), QStringLiteral("SQL Server 2000"),
        server ? QStringLiteral("1") : QStringLiteral("0"));
    SqlServerMode = server;
    DatabaseOverride.clear();
    if (server) {
        FSDM->WriteDatabaseIni(kParams, QStringLiteral("Server Name"), ESQLServerName->text());
        FSDM->WriteDatabaseIni(kParams, QStringLiteral("Database Name"), name);
        FSDM->WriteDatabaseIni(kParams, QStringLiteral("Pswd Encrypted"), scrambled);
        FSDM->WriteDatabaseIni(kParams, QStringLiteral("Login Name"), ESQLServerUser->text());
        FSDM->WriteActionLog(QStringLiteral("Sistem.Act"),
            FSDM->User + QStringLiteral(" Db:") + name + QStringLiteral(" Degistirdi."));
    } else {
        FSDM->WriteDatabaseIni(QStringLiteral("XXX"), QStringLiteral("Veri Tabanı Dosyası"), file);
    }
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
    accept();
    if (!Target)
        confirmUserOrLogin(password, true);
}

void TFDYSec::EDBNameKeyUp()
{
    // The name becomes a database or a file name: letters A-Z, a-z and digits only.
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9]"));
    const QString text = EDBName->text();
    QString kept = text;
    kept.remove(other);
    if (kept == text)
        return;
    const int cursor = EDBName->cursorPosition();
    QString before = text.left(cursor);
    before.remove(other);
    EDBName->setText(kept);
    EDBName->setCursorPosition(int(before.size()));
}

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
    RServerClick();
    if (!m_listLoaded)
        return;
    const QString name = EDBName->text().trimmed();
    if (name.isEmpty()) {
        EDBName->setFocus();
        FSDM->ShowErrorAndAbort(QStringLiteral("Please Enter New Database Name"));
    }
    for (int row = 0; row < dbg->rowCount(); ++row) {
        if (dbg->item(row, 0)
            && dbg->item(row, 0)->text().compare(name, Qt::CaseInsensitive) == 0) {
            EDBName->clear();
            EDBName->setFocus();
            FSDM->ShowErrorAndAbort(QStringLiteral("Please Enter A Different Database Name"));
        }
    }

    const QString scrambled = storablePassword();
    const QString password = Target ? QString() : LoggedInUserPassword();
    const IniSnapshot before;
    PB->setValue(0);
    try {
        FSDM->WriteDatabaseIni(
            QStringLiteral("Database"), QStringLiteral("SQL Server 2000"), QStringLiteral("1"));
        FSDM->WriteDatabaseIni(kParams, QStringLiteral("Server Name"), ESQLServerName->text());
        FSDM->WriteDatabaseIni(kParams, QStringLiteral("Pswd Encrypted"), scrambled);
        FSDM->WriteDatabaseIni(kParams, QStringLiteral("Login Name"), ESQLServerUser->text());
        SqlServerMode = true;
        FSDM->ClearConfigCache();
        PB->setValue(PB->value() + 1);
        DatabaseOverride = name;
        // Version and module stay unknown for a database made here.
        FSDM->DMDatabaseYarat(name, 0, 0);
        PB->setValue(PB->value() + 1);
    } catch (...) {
        // The station stays on the server and database it had.
        DatabaseOverride.clear();
        before.restore();
        PB->setValue(0);
        if (!Target && !FSDM->DB->isOpen())
            ui::guarded([] { FSDM->DB->open(); });
        throw;
    }
    DatabaseOverride.clear();
    if (Target) {
        FSDM->SetDbConnection(Target, ConnDatabase);
    } else {
        FSDM->DB->open();
        FSDM->PrepareLanguageTables();
        FSDM->ShowLoginInfo();
    }
    PB->setValue(PB->maximum());
    accept();
    FSDM->DatabaseGenelBakimYapilmali = true;
    if (!Target)
        confirmUserOrLogin(password, false);
}

QString TFDYSec::LoggedInUserPassword()
{
    if (FSDM->User.isEmpty() || FSDM->UserSifre.isEmpty())
        return {};
    try {
        std::unique_ptr<db::Query> row
            = FSDM->OpenQuery(QStringLiteral("SELECT SIFRESIFRELI FROM [USER] WHERE KODU=N")
                + TFSDM::SqlQuoted(FSDM->User));
        if (row->isEmpty())
            return {};
        return rowFlag(*row, "SIFRESIFRELI") ? TFSDM::DecodePassword(FSDM->UserSifre)
                                             : FSDM->UserSifre;
    } catch (const std::exception &) {
        return {}; // unknown: the new database will ask for the login again
    }
}

bool TFDYSec::ConfirmLoggedInUser(const QString &password)
{
    if (FSDM->User.isEmpty() || password.isEmpty())
        return false;
    std::unique_ptr<db::Query> user = FSDM->OpenQuery(
        QStringLiteral("SELECT * FROM [USER] WHERE ((YGRUBU IS NULL) OR (YGRUBU=0)) AND KODU=N")
        + TFSDM::SqlQuoted(FSDM->User));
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

    QString group = user->fieldByName(QStringLiteral("GRUBU"))->asString();
    if (group.isEmpty())
        group = FSDM->User;
    std::unique_ptr<db::Query> groupRow = FSDM->OpenQuery(
        QStringLiteral("SELECT * FROM [USER] WHERE KODU=N") + TFSDM::SqlQuoted(group));
    UserLevel = groupRow->isEmpty()
        ? 0
        : groupRow->fieldByName(QStringLiteral("YETKISI"))->asString().toInt();
    FSDM->UserG = group;
    FSDM->UserName = user->fieldByName(QStringLiteral("ADI"))->asString();
    FSDM->UserSifre = stored->asString();
    if (db::Field *id = user->findField(QStringLiteral("USERID")))
        FSDM->UserID = id->asString().toInt();
    FSDM->SetAuditUserLabel();
    FSDM->ClearRightsCache();
    CurrentDatabaseName = FSDM->DB->databaseName();
    return true;
}

void TFDYSec::confirmUserOrLogin(const QString &password, bool loginWithoutUser)
{
    if (ConfirmLoggedInUser(password))
        return;
    if (FSDM->User.isEmpty() && !loginWithoutUser)
        return;
    TFLogin2::ShowCompanyLogin(parentWidget());
}
