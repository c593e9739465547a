/*
 * Extends the plain login with a company choice, read from the set-up database's SIRKETLER table.
 * Before the inherited login runs, it switches the main database connection to the chosen
 * company's connection text. OpenCompanyList fills the combo and creates the table when the first
 * open fails. FormShow shows the choice only in SqlServerMode with the computer setting on. A
 * click or Enter applies the company, then runs the base login. SBTanimla opens the company editor
 * under a temporary supervisor identity; when that window is destroyed, the identity is restored
 * and the list reloaded.
 */
#include "station/Login2.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "station/DYSec.h"
#include "station/SIRKETLER.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// Searches the top-level widgets for the one named "FMain"; null when there is none.
QWidget *stationMainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("FMain"))
            return w;
    }
    return nullptr;
}

// Without a login the station does not run, wherever the login was asked for.
void endStationWithoutLogin()
{
    if (LoginSucceeded)
        return;
    // With no main window found, nothing is closed and no quit is queued. The quit is queued with
    // a zero timer, so it runs after the close has been handled.
    if (QWidget *main = stationMainWindow()) {
        main->close();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
}

} // namespace

TFLogin2::TFLogin2(QWidget *parent)
    : TFLogin(parent)
{
    setObjectName(QStringLiteral("FLogin2"));
    setWindowTitle(QStringLiteral("Login"));

    lblSIRKET = new QLabel(QStringLiteral("Şirket"), this);
    lblSIRKET->setObjectName(QStringLiteral("lblSIRKET"));
    DBLSIRKET = new QComboBox(this);
    DBLSIRKET->setObjectName(QStringLiteral("DBLSIRKET"));
    DBLSIRKET->setToolTip(QStringLiteral("Çalışılacak Şirket"));
    SBTanimla = new QPushButton(QStringLiteral("&Tanımla"), this);
    SBTanimla->setObjectName(QStringLiteral("SBTanimla"));
    SBTanimla->setAutoDefault(false);

    tSIRKETLER = new TDDSet(this);
    tSIRKETLER->setObjectName(QStringLiteral("tSIRKETLER"));
    tSIRKETLER->setConnection(FSDM->DBSetup);
    tSIRKETLER->seteTableName(QStringLiteral("SIRKETLER"));
    tSIRKETLER->setCommandText(QStringLiteral("SELECT  * FROM [SIRKETLER]"));
    tSIRKETLER->seteNotClrCT(true);

    // The company row is inserted above the inherited rows only when the form's layout is a box
    // layout; otherwise its widgets are created but laid out by nothing.
    if (auto *box = qobject_cast<QBoxLayout *>(layout())) {
        auto *row = new QHBoxLayout;
        row->addWidget(lblSIRKET);
        row->addWidget(DBLSIRKET, 1);
        row->addWidget(SBTanimla);
        box->insertLayout(0, row);
    }

    // The button runs this class's login, with the company step first.
    disconnect(BtnOk, &QPushButton::clicked, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &TFLogin2::BtnOkClick);
    connect(SBTanimla, &QPushButton::clicked, this, &TFLogin2::SBTanimlaClick);
    // A company change runs the same handler as a language change.
    connect(DBLSIRKET, &QComboBox::currentIndexChanged, this, &TFLogin::DBLLangPropertiesChange);
}

void TFLogin2::ShowCompanyLogin(QWidget *opener)
{
    TFLogin2 *form = nullptr;
    // If ShowChildForm returns with form still null, no child window stays open, so the outcome is
    // checked here at once.
    FSDM->ShowChildForm(form, 0, opener);
    if (form) // a child window: the outcome is known when it goes away
        connect(form, &QObject::destroyed, qApp, [] { endStationWithoutLogin(); });
    else
        endStationWithoutLogin();
}

QStringList TFLogin2::CreateCompanyTableSql(const db::Dialect &dialect)
{
    return { dialect.pick(
        QStringLiteral(
            " CREATE TABLE [dbo].[SIRKETLER] ( \t[SIRKETID] [int] IDENTITY(1,1) NOT NULL,\t"
            "[SIRKETADI] [nvarchar](50) NULL,        \t[SIRKETCS] [nvarchar](500) NULL,         "
            ") ON [PRIMARY] "),
        QStringLiteral("CREATE TABLE IF NOT EXISTS SIRKETLER (SIRKETID INTEGER PRIMARY KEY "
                       "AUTOINCREMENT, SIRKETADI TEXT, SIRKETCS TEXT)")) };
}

QString TFLogin2::CompanyInsertSql(const QString &name, const QString &connectionText)
{
    // Both values pass through SqlQuoted before being joined into the INSERT text.
    return QStringLiteral("INSERT INTO SIRKETLER (SIRKETADI,SIRKETCS) VALUES (")
        + TFSDM::SqlQuoted(name) + QLatin1Char(',') + TFSDM::SqlQuoted(connectionText)
        + QLatin1Char(')');
}

void CreateCompanyTable()
{
    try {
        db::Connection *setup = FSDM->DBSetup;
        // The set-up connection is opened if needed, since the statements below run on it
        // directly.
        if (!setup->isOpen())
            setup->open();
        for (const QString &sql : TFLogin2::CreateCompanyTableSql(setup->dialect()))
            setup->execute(sql);
        // The list is shared by every station: the text goes in without its password.
        setup->execute(TFLogin2::CompanyInsertSql(TFSDM::ConnectionDatabaseName(FSDM->DB),
            TFSDM::ConnectionTextWithoutPassword(FSDM->DB->connectionString())));
    } catch (const std::exception &e) {
        // The failure is shown, not rethrown, so OpenCompanyList's second open decides whether the
        // list can be read.
        FSDM->ShowMsg(TFSDM::FailureInWords(e), e);
    }
}

QString TFLogin2::CompanyConnectionText(const QString &stored)
{
    QString login;
    bool hasPassword = false;
    // Keys are compared against the lower-case names shown; any "password" or "pwd" key means the
    // stored text already carries one.
    for (const auto &[key, value] : db::parseConnectionText(stored)) {
        if (key == QLatin1String("user id"))
            login = value;
        else if (key == QLatin1String("password") || key == QLatin1String("pwd"))
            hasPassword = true;
    }
    FSDM->LoadConnectionParams();
    // Example: stored "Data Source=X;User ID=sa;" with the station's login "sa" and a password set
    // becomes "Data Source=X;User ID=sa;Password=" plus the quoted password. With another login,
    // or no station password, the stored text is returned unchanged.
    if (hasPassword || login.isEmpty() || FSDM->ConnPassword.isEmpty()
        || login.compare(FSDM->ConnLogin, Qt::CaseInsensitive) != 0)
        return stored;
    QString text = stored;
    // Trailing semicolons are dropped first, so the appended pair never follows an empty one.
    while (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    return text + QStringLiteral(";Password=") + TFSDM::ConnectionTextValue(FSDM->ConnPassword);
}

void TFLogin2::OpenCompanyList()
{
    // The chosen company's SIRKETID is kept because clear() loses the selection. Signals stay
    // blocked so clearing and refilling do not run the change handler.
    const QVariant chosen = DBLSIRKET->currentData();
    DBLSIRKET->blockSignals(true);
    DBLSIRKET->clear();
    const auto open = [this] {
        tSIRKETLER->close();
        if (!FSDM->DBSetup->isOpen())
            FSDM->DBSetup->open();
        tSIRKETLER->open();
    };
    try {
        try {
            // A first failure is taken as a missing table. If the open after creating it fails
            // too, the outer catch shows the error.
            open();
        } catch (const std::exception &) {
            // A set-up database without the list gets it, with this company in it.
            CreateCompanyTable();
            open();
        }
        for (tSIRKETLER->first(); !tSIRKETLER->eof(); tSIRKETLER->next()) {
            DBLSIRKET->addItem(tSIRKETLER->fieldByName(QStringLiteral("SIRKETADI"))->asString(),
                tSIRKETLER->fieldByName(QStringLiteral("SIRKETID"))->asLargeInt());
            DBLSIRKET->setItemData(DBLSIRKET->count() - 1,
                tSIRKETLER->fieldByName(QStringLiteral("SIRKETCS"))->asString(), CompanyTextRole);
        }
    } catch (const std::exception &e) {
        FSDM->ShowMsg(TFSDM::FailureInWords(e), e);
    }
    // The earlier company is found again by its id. If that row is gone, or nothing was chosen,
    // the combo is left with no selection (-1).
    DBLSIRKET->setCurrentIndex(chosen.isValid() ? DBLSIRKET->findData(chosen) : -1);
    DBLSIRKET->blockSignals(false);
}

void TFLogin2::FormShow()
{
    bool companies = false;
    // The default "1" means the choice shows unless this computer's configuration says otherwise.
    if (SqlServerMode) {
        OpenCompanyList();
        companies = FSDM->ReadComputerConfig(QStringLiteral("LOGIN"),
                        QStringLiteral("LOGINDE SIRKET SECIMI AKTIF"), QStringLiteral("1"))
            == QLatin1String("1");
    }
    // Without the choice the window is the plain login.
    lblSIRKET->setVisible(companies);
    DBLSIRKET->setVisible(companies);
    SBTanimla->setVisible(companies);
    TFLogin::FormShow();
    raise();
    activateWindow();
}

void TFLogin2::applyCompany()
{
    // isVisibleTo(this) follows the visibility set in FormShow, not whether the window itself is
    // on screen.
    if (!DBLSIRKET->isVisibleTo(this) || DBLSIRKET->currentIndex() < 0)
        return;
    const QString stored = DBLSIRKET->currentData(CompanyTextRole).toString();
    if (stored.trimmed().isEmpty())
        return; // the connection already set stays
    const QString text = CompanyConnectionText(stored);
    // Proven first, so a company that does not open leaves DB where it was.
    TFDYSec::ProveConnectionText(text);
    FSDM->ConnStringOverride = text;
    FSDM->DB->close();
    FSDM->DB->setConnectionString(QString());
    FSDM->DB->open();
}

void TFLogin2::BtnOkClick()
{
    // Only a login that goes ahead switches the company; Enter on the code just moves on.
    if (!EUserKodu->text().isEmpty() && !EUserKodu->hasFocus())
        applyCompany();
    // If applyCompany throws, this line is not reached and the base login does not run.
    TFLogin::BtnOkClick();
}

void TFLogin2::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const auto popupShown
        = [](QComboBox *combo) { return combo->view() && combo->view()->isVisible(); };
    // Enter while a combo's list is open picks an item instead. It logs in only from the password
    // field or the OK button.
    if (enter && !popupShown(DBLLang) && !popupShown(DBLSIRKET)
        && (ESifre->hasFocus() || BtnOk->hasFocus())) {
        BtnOkClick();
        return;
    }
    TFLogin::keyPressEvent(event);
}

void TFLogin2::SBTanimlaClick()
{
    // Nothing about the identity changes until the system password has been given.
    if (!FSDM->AskSystemPassword())
        return;
    // Supervisor rights for the company list only: they end when its window closes.
    const int level = UserLevel;
    const QString user = FSDM->User;
    const int userId = FSDM->UserID;
    const auto restore = [level, user, userId] {
        if (LoginSucceeded)
            return; // a real login came meanwhile and set its own identity
        UserLevel = level;
        FSDM->User = user;
        FSDM->UserID = userId;
        FSDM->ClearRightsCache();
    };
    UserLevel = 7;
    FSDM->User = QStringLiteral("S");
    FSDM->UserID = 0;
    // The rights cache is cleared after every identity change, so rights are checked again for the
    // identity now set.
    FSDM->ClearRightsCache();
    TFSIRKETLER *form = nullptr;
    try {
        FSDM->ShowChildForm(form, 0, this);
    } catch (...) {
        // The identity is restored before the exception travels on, so a failed open leaves no
        // supervisor rights behind.
        restore();
        throw;
    }
    // A null form means no editor window stays open, so restoring and reloading happen at once.
    if (!form) {
        restore();
        OpenCompanyList();
        return;
    }
    // The login window may be destroyed before the editor. QPointer reports that, and the handler
    // is bound to qApp so it still runs.
    QPointer<TFLogin2> self(this);
    connect(form, &QObject::destroyed, qApp, [restore, self] {
        restore();
        if (self)
            self->OpenCompanyList();
    });
}
