/*
 * Dialog that picks the company database, either from the SQLite files of the program's DB folder
 * or from a SQL Server whose databases RServerClick lists into dbg. FormShow fills both pages from
 * Database.Ini and opens the page it names. BtnPostClick takes the selection and asks for
 * confirmation. It then proves the choice opens on a throwaway connection, writes it to the ini,
 * and either points Target at it or reopens FSDM->DB. DBC serves only the server listing, and
 * m_listLoaded ties a server-page selection to a completed listing.
 */
#include "core/DYSec.h"

#include "core/SDM.h"
#include "core/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/ui/Application.h"

#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kParams = QStringLiteral("SQL Server Params");

// Runs its callback on Return or Enter and consumes the key. Enter in the server name field then
// lists databases instead of reaching the line edit or the dialog's default button.
class EnterFilter : public QObject
{
public:
    EnterFilter(QObject *parent, std::function<void()> onEnter)
        : QObject(parent)
        , m_onEnter(std::move(onEnter))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onEnter();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
};

} // namespace

// Builds the two tab pages and the button row, parenting every widget so Qt deletes it with the
// form, DBC included. Turkish labels replace the English ones when the system language is Turkish.
// FormCreate runs last, after every widget exists.
TFDYSec::TFDYSec(QWidget *parent)
    : TFormML(parent)
{
    setObjectName(QStringLiteral("FDYSec"));
    setWindowTitle(QStringLiteral("Database Operations"));
    DBC = new db::Connection(this);
    DBC->setObjectName(QStringLiteral("DBC"));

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
    auto *serverLayout = new QVBoxLayout(tsSqlServer);
    serverLayout->addWidget(params);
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
    ESQLServerName->installEventFilter(
        new EnterFilter(this, [this] { ui::guarded([this] { RServerClick(); }); }));
    connect(
        BtnPost, &QPushButton::clicked, this, [this] { ui::guarded([this] { BtnPostClick(); }); });
    connect(BtnVazgec, &QPushButton::clicked, this, &QDialog::reject);

    if (TFSDM::IsSystemLanguageTurkish()) {
        lblServerName->setText(QStringLiteral("SQL Server Adı"));
        lblServerUser->setText(QStringLiteral("SQL Kullanıcı Adı"));
        lblServerPsd->setText(QStringLiteral("SQL Kullanıcı Şifresi"));
        RServer->setText(QStringLiteral("Göster"));
        BtnPost->setText(QStringLiteral("&Seç"));
        BtnVazgec->setText(QStringLiteral("&Vazgeç"));
    }
    FormCreate();
}

TFDYSec::~TFDYSec() = default;

void TFDYSec::InstallAsDatabaseSelection()
{
    // Each call opens a new modal form on the stack with Target set, so BtnPostClick hands the
    // choice to that connection instead of reopening FSDM->DB.
    TFSDM::ShowDatabaseSelection = [](db::Connection &connection) {
        TFDYSec form;
        form.Target = &connection;
        form.exec();
    };
}

QStringList TFDYSec::DatabaseFiles()
{
    // Only *.sqlite files directly in <program folder>DB, sorted by name.
    return QDir(TFSDM::ProgramFolderPath() + QStringLiteral("DB"))
        .entryList({ QStringLiteral("*.sqlite") }, QDir::Files, QDir::Name);
}

void TFDYSec::RGDBClick()
{
    // Refilled from disk on each call. The first file is preselected so Select has an item
    // whenever any file exists.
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
    // The stored password is decoded before it is shown in the masked field.
    ESQLServerPsd->setText(
        TFSDM::DecodePassword(FSDM->ReadDatabaseIni(kParams, QStringLiteral("Pswd Encrypted"))));
    // The page key defaults to "1". Any value other than the integer 0, for example a missing key
    // or "abc", opens the server page (index 1).
    bool ok = false;
    const int index = page.toInt(&ok);
    PC->setCurrentIndex(ok && index == 0 ? 0 : 1);
    if (PC->currentIndex() == 0) {
        // BtnPostClick stores the file as DB\name. section('\\', -1) takes the part after the last
        // backslash, and MatchFixedString compares it case-insensitively with the listed names.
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

// Example: user sa, password p, database master and server srv give Provider=SQLOLEDB;User
// ID=sa;Password=p;Persist Security Info=True;Initial Catalog=master;Data Source=srv, each value
// passed through TFSDM::ConnectionTextValue. An empty password gives the Persist Security
// Info=False form with no Password.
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
    // The login is checked as typed, without trimming, unlike the server name.
    if (ESQLServerUser->text().isEmpty()) {
        ESQLServerUser->setFocus();
        FSDM->ShowErrorAndAbort(FSDM->TranslateOrKeep(TFSDM::IsSystemLanguageTurkish()
                ? QStringLiteral("Lütfen SQL Server Kullanıcı Kodunu ve Şifresini Giriniz.")
                : QStringLiteral("Please Enter SQL User Name and Password")));
    }
    // Cleared before any connecting, so a listing that fails leaves no selectable rows.
    // BtnPostClick refuses the server page until a listing completes.
    m_listLoaded = false;
    dbg->setRowCount(0);
    QStringList names;
    try {
        DBC->close();
        DBC->setBaseFolder(TFSDM::ProgramFolderPath());
        // The text names master so the server's database catalog can be read.
        DBC->setConnectionString(serverText(QStringLiteral("master")));
        if (ESQLServerName->text().startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)) {
            // A folder of SQLite files stands in for the server: its files are the databases.
            const QString folder = ESQLServerName->text().mid(7);
            // mid(7) drops the 7 characters of sqlite:, so sqlite:Data lists <program folder>Data.
            // chopped(7) drops .sqlite, so ACME.sqlite is offered as ACME.
            for (const QString &file :
                QDir(TFSDM::ProgramFolderPath() + folder)
                    .entryList({ QStringLiteral("*.sqlite") }, QDir::Files, QDir::Name))
                names << file.chopped(7);
        } else {
            DBC->open();
            // Rows with dbid up to 4 are left out, and at most 1000 names are read.
            QSqlQuery rows
                = DBC->run(QStringLiteral("SELECT TOP 1000 name FROM sysdatabases WHERE dbid>4 "));
            while (rows.next())
                names << rows.value(0).toString();
            DBC->close();
        }
    } catch (const std::exception &e) {
        // Any failure is shown as a message, leaving the table empty and m_listLoaded false.
        FSDM->ShowMsg(QString::fromUtf8(e.what()));
        return;
    }
    dbg->setRowCount(int(names.size()));
    for (int i = 0; i < names.size(); ++i)
        dbg->setItem(i, 0, new QTableWidgetItem(names.at(i)));
    m_listLoaded = true;
    // The last saved database name (default SERVER) is selected when it is listed, else the first
    // row.
    const QString configured
        = FSDM->ReadDatabaseIni(kParams, QStringLiteral("Database Name"), QStringLiteral("SERVER"));
    const int at = int(names.indexOf(configured));
    dbg->setCurrentCell(at >= 0 ? at : 0, 0);
    dbg->setFocus();
}

void TFDYSec::tryOpen(const QString &text)
{
    // A local connection with the same base folder as DBC. It is closed before return and
    // destroyed during unwinding on any exception, leaving DBC and FSDM->DB untouched.
    db::Connection probe;
    probe.setBaseFolder(TFSDM::ProgramFolderPath());
    probe.setConnectionString(text);
    probe.open();
    probe.close();
}

void TFDYSec::BtnPostClick()
{
    // Tab index 1 is the server page, as in FormShow.
    const bool server = PC->currentIndex() == 1;
    QString name;
    if (server) {
        if (ESQLServerName->text().isEmpty())
            FSDM->ShowErrorAndAbort(
                FSDM->TranslateOrKeep(QStringLiteral("Önce Server Adını Yazınız")));
        if (ESQLServerUser->text().isEmpty())
            FSDM->ShowErrorAndAbort(
                FSDM->TranslateOrKeep(QStringLiteral("Önce User Adını Yazınız")));
        // A server choice needs a completed listing and a current row that holds an item.
        if (!m_listLoaded || dbg->currentRow() < 0 || !dbg->item(dbg->currentRow(), 0))
            FSDM->ShowErrorAndAbort(
                FSDM->TranslateOrKeep(QStringLiteral("Önce Databaseleri Seçiniz")));
        name = dbg->item(dbg->currentRow(), 0)->text();
    } else {
        if (!FLB->currentItem())
            FSDM->ShowErrorAndAbort(
                FSDM->TranslateOrKeep(QStringLiteral("Önce Databaseleri Seçiniz")));
        name = FLB->currentItem()->text();
    }
    // A negative answer returns before anything is tried or written.
    if (!FSDM->AskYesNoCancel(
            FSDM->TranslateOrKeep(QStringLiteral("Açılıştaki Varsayılan Olarak Seçilen Şirket : "))
            + name + QLatin1Char('\r')
            + FSDM->TranslateOrKeep(QStringLiteral("Tüm Kullanıcılar Sisteme Tekrar Girdiğinde Bu "
                                                   "Şirkette Çalışacaklar ! Emin misiniz ?"))))
        return;

    // Proven on a separate connection first: a choice that does not open changes nothing.
    const QString file = QStringLiteral("DB\\") + name;
    try {
        // The server side tries the chosen database name. The file side tries the Jet text FSDM
        // builds for DB\name, the same value written to the ini below.
        tryOpen(server ? serverText(name) : FSDM->JetConnectionString(file));
    } catch (const std::exception &e) {
        FSDM->ShowErrorAndAbort(QString::fromUtf8(e.what()));
    }

    // Without Target, the live database is closed before its settings change and reopened at the
    // end.
    if (!Target)
        FSDM->DB->close();
    FSDM->WriteDatabaseIni(QStringLiteral("Database"), QStringLiteral("SQL Server 2000"),
        server ? QStringLiteral("1") : QStringLiteral("0"));
    // SqlServerMode and DatabaseOverride are set for the new choice here, before the connection
    // parameters reload.
    SqlServerMode = server;
    DatabaseOverride.clear();
    if (server) {
        FSDM->WriteDatabaseIni(kParams, QStringLiteral("Server Name"), ESQLServerName->text());
        FSDM->WriteDatabaseIni(kParams, QStringLiteral("Database Name"), name);
        // The password is stored encoded, matching the DecodePassword read in FormShow.
        FSDM->WriteDatabaseIni(kParams, QStringLiteral("Pswd Encrypted"),
            TFSDM::EncodePassword(ESQLServerPsd->text()));
        FSDM->WriteDatabaseIni(kParams, QStringLiteral("Login Name"), ESQLServerUser->text());
        FSDM->WriteActionLog(QStringLiteral("Sistem.Act"),
            FSDM->User + QStringLiteral(" Db:") + name + QStringLiteral(" Degistirdi."));
    } else {
        FSDM->WriteDatabaseIni(QStringLiteral("XXX"), QStringLiteral("Veri Tabanı Dosyası"), file);
    }
    // The cache and the override are cleared first, so LoadConnectionParams starts from the values
    // just written.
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
    // Closes the dialog as accepted once the new settings are in place.
    accept();
}
