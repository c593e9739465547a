/*
 * Checks a user code and password against the [USER] table, chooses the session language and, on
 * success, fills the user, group, level, branch and language state on FSDM and in this file's
 * globals. The constructor runs FormCreate once, which adds user columns and applies one-time
 * updates. Each FormShow clears the previous user, runs the one-time user-table upgrade, prefills
 * the last code and reloads the language list. BtnOkClick validates the code, activity and
 * password in turn, then reads the user and group rows and accepts. It can then require a password
 * change, which undoes the login when refused. Closing goes only through done, which runs
 * FormClose once per showing and restarts or stops the main window's idle timer.
 */
#include "station/Login.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "platform/db/Dialect.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/sys/Clock.h"
#include "station/SifreD.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// The open login window, or null; the destructor clears it only when it still points at that
// instance.
TFLogin *FLogin = nullptr;

// Set true by a successful BtnOkClick just before accept. It is set false on each show, on
// confirmed cancel, and when the forced password change is not made.
bool LoginSucceeded = false;
QString LastLoginUser;
QString UserCostCentres;
QString UserSpecialCodes;
QString UserDuty;
// The name of FSDM->DB's database at the last successful login.
QString CurrentDatabaseName;

namespace {

// False when the column is missing or null, so a table without PASIF or SIFRESIFRELI treats every
// user as active and unscrambled.
bool rowFlag(db::DataSet &row, const char *column)
{
    db::Field *f = row.findField(QString::fromLatin1(column));
    return f && !f->isNull() && f->asBoolean();
}

// Empty for a missing column as well as for null, so callers cannot tell the two apart.
QString rowText(db::DataSet &row, const char *column)
{
    db::Field *f = row.findField(QString::fromLatin1(column));
    return f && !f->isNull() ? f->asString() : QString();
}

QMainWindow *stationMainWindow()
{
    // Finds the main window by its object name "FMain". It gives null when no such window exists
    // or it is not a QMainWindow.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("FMain"))
            return qobject_cast<QMainWindow *>(w);
    }
    return nullptr;
}

} // namespace

TFLogin::TFLogin(QWidget *parent)
    : TFormML(parent)
{
    setObjectName(QStringLiteral("FLogin"));
    setWindowTitle(QStringLiteral("Darvo Login"));
    // Always waited on by its opener, which frees it.
    setProperty("Modal", true);

    lblKodu = new QLabel(this);
    lblKodu->setObjectName(QStringLiteral("lblKodu"));
    EUserKodu = new QLineEdit(this);
    EUserKodu->setObjectName(QStringLiteral("EUserKodu"));
    // Fifteen characters, the longest code the login accepts.
    EUserKodu->setMaxLength(15);
    EUserKodu->installEventFilter(this);
    lblPwd = new QLabel(this);
    lblPwd->setObjectName(QStringLiteral("lblPwd"));
    ESifre = new QLineEdit(this);
    ESifre->setObjectName(QStringLiteral("ESifre"));
    ESifre->setEchoMode(QLineEdit::Password);
    lblDil = new QLabel(this);
    lblDil->setObjectName(QStringLiteral("lblDil"));
    DBLLang = new QComboBox(this);
    DBLLang->setObjectName(QStringLiteral("DBLLang"));
    BtnOk = new QPushButton(this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter is handled by the form itself: on the code it moves on, on the password it logs in.
    BtnOk->setAutoDefault(false);
    btnCancel->setAutoDefault(false);

    tlangCode = new TDDSet(this);
    tlangCode->setObjectName(QStringLiteral("tlangCode"));
    // The language list's table; loadLanguages points it at FSDM->DBSetup before each open.
    tlangCode->seteTableName(QStringLiteral("LangCode"));

    auto *grid = new QGridLayout;
    grid->addWidget(lblKodu, 0, 0);
    grid->addWidget(EUserKodu, 0, 1);
    grid->addWidget(lblPwd, 1, 0);
    grid->addWidget(ESifre, 1, 1);
    grid->addWidget(lblDil, 2, 0);
    grid->addWidget(DBLLang, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    connect(BtnOk, &QPushButton::clicked, this, &TFLogin::BtnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFLogin::btnCancelClick);
    connect(EUserKodu, &QLineEdit::editingFinished, this, &TFLogin::EUserKoduExit);
    connect(DBLLang, &QComboBox::currentIndexChanged, this, &TFLogin::DBLLangPropertiesChange);

    FormCreate();
}

TFLogin::~TFLogin()
{
    if (FLogin == this)
        FLogin = nullptr;
}

QString TFLogin::TemporaryPassword()
{
    return FSDM->ReadConfig(QStringLiteral("Login"), QStringLiteral("Gecici Sifre"), QString());
}

// Two inserts for an empty [USER] table. The first is group row GENEL: YGRUBU 1, level 7, every
// module flag 1. The second is user S, "Supervisor", in group GENEL with the given language and
// YGRUBU 0, so the login query finds it. S gets no password, so it logs in with an empty one and
// is then made to set one.
QStringList TFLogin::FirstUserSql(const QString &language)
{
    return {
        QStringLiteral("INSERT INTO [USER] (KODU,ADI,YETKISI,YGRUBU,SUBEID,ONBURO,STOK,SANTRAL,POS,"
                       "MUHASEBE,ORK,PERSONEL,RAPORLAR,SATINALMA,TICSET,PARVENIX) VALUES  (")
            + TFSDM::SqlQuoted(QStringLiteral("GENEL")) + QLatin1Char(',')
            + TFSDM::SqlQuoted(QStringLiteral("GENEL"))
            + QStringLiteral(",7,1,1,1,1,1,1,1,1,1,1,1,1,1)"),
        QStringLiteral("INSERT INTO [USER] (KODU,ADI,DIL,GRUBU,YETKISI,SUBEID,ONBURO,ORK,PERSONEL,"
                       "YGRUBU,MUHONAY) VALUES  (")
            + TFSDM::SqlQuoted(QStringLiteral("S")) + QLatin1Char(',')
            + TFSDM::SqlQuoted(QStringLiteral("Supervisor")) + QLatin1Char(',')
            + TFSDM::SqlQuoted(language) + QLatin1Char(',')
            + TFSDM::SqlQuoted(QStringLiteral("GENEL")) + QStringLiteral(",7,1,1,1,1,0,7)"),
    };
}

void TFLogin::addUserColumnIfMissing(const QString &column, const QString &type)
{
    FSDM->AddFieldIfMissing(QStringLiteral("USER"), column, type);
}

void TFLogin::FormCreate()
{
    TFormML::FormCreate();
    // The base FormCreate runs on every call. Column work, the update and the captions run only on
    // the first.
    if (m_created)
        return;
    m_created = true;
    addUserColumnIfMissing(QStringLiteral("DEPARTID"), QStringLiteral("INT"));
    addUserColumnIfMissing(QStringLiteral("MUHONAY"), QStringLiteral("INT"));
    addUserColumnIfMissing(QStringLiteral("USERGRUPID"), QStringLiteral("INT"));
    addUserColumnIfMissing(QStringLiteral("COKLUCALISMA"), QStringLiteral("TINYINT"));
    // The scrambled form takes three digits a character.
    FSDM->WidenTextColumn(
        QStringLiteral("USER"), QStringLiteral("SIFRESI"), TFSDM::PasswordColumnWidth);
    // Runs once per configuration: after the flag is "1", rows with a null COKLUCALISMA are left
    // as they are.
    if (FSDM->ReadConfig(QStringLiteral("Guncelleme"), QStringLiteral("User Tablosu CokluCalisma"),
            QStringLiteral("0"))
        == QLatin1String("0")) {
        FSDM->RunSql(QStringLiteral("UPDATE [USER] SET COKLUCALISMA=1 WHERE COKLUCALISMA IS NULL"));
        FSDM->WriteConfig(QStringLiteral("Guncelleme"), QStringLiteral("User Tablosu CokluCalisma"),
            QStringLiteral("1"));
    }
    FSDM->User.clear();
    FSDM->UserG.clear();

    // Captions follow the system language, not the language chosen on the form.
    const bool turkish = TFSDM::IsSystemLanguageTurkish();
    lblKodu->setText(turkish ? QStringLiteral("Kodu") : QStringLiteral("User"));
    lblPwd->setText(turkish ? QStringLiteral("Şifre") : QStringLiteral("Password"));
    lblDil->setText(turkish ? QStringLiteral("Dil") : QStringLiteral("Lang"));
    BtnOk->setText(turkish ? QStringLiteral("&Tamam") : QStringLiteral("&Ok"));
    btnCancel->setText(turkish ? QStringLiteral("&Vazgeç") : QStringLiteral("&Cancel"));
}

void TFLogin::runOnceUserUpdates()
{
    const QString flag = QStringLiteral("User Tablosu 5Guncellendi");
    // Checked on every FormShow; the work below repeats until the flag is written at the end.
    if (FSDM->ReadConfig(QStringLiteral("Guncelleme"), flag, QStringLiteral("0"))
        != QLatin1String("0"))
        return;
    if (SqlServerMode) {
        addUserColumnIfMissing(
            QStringLiteral("USERID"), QStringLiteral("int NOT NULL IDENTITY (1, 1)"));
        addUserColumnIfMissing(QStringLiteral("ORK"), QStringLiteral("tinyint"));
    } else {
        FSDM->RunSqlTraced(QStringLiteral("ALTER TABLE [USER] ADD COLUMN MUHONAY INT "));
        FSDM->RunSqlTraced(QStringLiteral("ALTER TABLE [USER] ADD COLUMN USERID COUNTER "));
        FSDM->RunSqlTraced(QStringLiteral("ALTER TABLE [USER] ADD COLUMN ORK SMALLINT "));
    }
    if (FSDM->tUser)
        FSDM->AddMissingFields(FSDM->tUser);
    // Each of the four module flags that is null becomes 1.
    for (const char *column : { "ORK", "ONBURO", "PERSONEL", "MUHASEBE" })
        FSDM->RunSqlTraced(QStringLiteral("UPDATE [USER] SET %1=1 WHERE %1 IS NULL ")
                               .arg(QString::fromLatin1(column)));
    FSDM->WriteConfig(QStringLiteral("Guncelleme"), flag, QStringLiteral("1"));
}

void TFLogin::loadLanguages()
{
    // Remembered so the same language code is selected again after the list is rebuilt.
    const QString current = comboLanguage();
    // Blocks signals so clearing and refilling do not reach DBLLangPropertiesChange and overwrite
    // UserLanguage.
    DBLLang->blockSignals(true);
    DBLLang->clear();
    // Without SqlServerMode the language row is hidden, which also makes EUserKoduExit do nothing.
    if (!SqlServerMode) {
        lblDil->hide();
        DBLLang->hide();
        DBLLang->blockSignals(false);
        return;
    }
    const auto readList = [this] {
        DBLLang->clear();
        tlangCode->close();
        tlangCode->setConnection(FSDM->DBSetup);
        tlangCode->open();
        for (tlangCode->first(); !tlangCode->eof(); tlangCode->next())
            DBLLang->addItem(tlangCode->fieldByName(QStringLiteral("LANGNAME"))->asString(),
                tlangCode->fieldByName(QStringLiteral("LANGCODE"))->asString());
    };
    try {
        readList();
    } catch (const std::exception &) {
        // The language tables are prepared and the list read again; when that fails too (the
        // preparation has said why), the station runs in Turkish.
        try {
            FSDM->PrepareLanguageTables();
            readList();
        } catch (const std::exception &) {
            DBLLang->clear();
        }
    }
    // Reselects by code, ignoring case. When the code is gone the index is -1, which comboLanguage
    // reads as empty and BtnOkClick as Turkish.
    const int index = DBLLang->findData(current, Qt::UserRole, Qt::MatchFixedString);
    DBLLang->setCurrentIndex(index);
    DBLLang->blockSignals(false);
}

void TFLogin::FormShow()
{
    TFormML::FormShow();
    // Cleared so the next done runs FormClose again for this showing.
    m_formClosed = false;
    QMainWindow *main = stationMainWindow();
    if (main) {
        // Stops the idle timer while login is open; FormClose decides whether it restarts.
        if (auto *timer = main->findChild<QTimer *>(QStringLiteral("TimerIdle")))
            timer->stop();
    }
    runOnceUserUpdates();
    FSDM->ShowLoginInfo();
    // The last code of this session comes first. After it comes text already in the box, and then
    // the last code saved for this Windows user.
    if (!LastLoginUser.isEmpty())
        EUserKodu->setText(LastLoginUser);
    else if (EUserKodu->text().isEmpty())
        EUserKodu->setText(FSDM->ReadConfig(QStringLiteral("Login"),
            WindowsUserName + QStringLiteral(" Son Kullanici"), QString()));
    FSDM->TrackUserAccess(QStringLiteral("P"));
    EUserKodu->setFocus();
    // All login results are cleared, so a cancelled or failed attempt leaves no earlier user,
    // group, level or success flag behind.
    ESifre->clear();
    UserLevel = 0;
    FSDM->User.clear();
    FSDM->UserG.clear();
    FSDM->UserName.clear();
    LoginSucceeded = false;
    loadLanguages();
}

bool TFLogin::eventFilter(QObject *watched, QEvent *event)
{
    // editingFinished also calls EUserKoduExit; a second run only selects the same index again.
    if (watched == EUserKodu && event->type() == QEvent::FocusOut)
        EUserKoduExit();
    return TFormML::eventFilter(watched, event);
}

void TFLogin::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // While the combo's popup is open, Enter picks an item and does not log in.
        if (DBLLang->view() && DBLLang->view()->isVisible())
            return TFormML::keyPressEvent(event);
        // Enter on the password or OK logs in; on any other field it moves focus, so the first
        // Enter on the code goes to the password.
        if (ESifre->hasFocus() || BtnOk->hasFocus())
            BtnOkClick();
        else
            focusNextChild();
        return;
    }
    if (event->key() == Qt::Key_Escape)
        return btnCancelClick();
    TFormML::keyPressEvent(event);
}

void TFLogin::EUserKoduExit()
{
    const QString code = EUserKodu->text();
    // Does nothing without a code or when the language row is hidden.
    if (code.isEmpty() || !DBLLang->isVisible())
        return;
    const QString language = FSDM->SqlLookupText(
        QStringLiteral("SELECT DIL FROM [USER] WHERE KODU=") + db::Dialect::unicodeLiteral(code));
    const int index = DBLLang->findData(language, Qt::UserRole, Qt::MatchFixedString);
    // A language not in the list, such as one for an unknown code, leaves the selection unchanged.
    if (index >= 0)
        DBLLang->setCurrentIndex(index);
}

QString TFLogin::comboLanguage() const
{
    // The item data is the LANGCODE, or empty when nothing is selected.
    return DBLLang->currentIndex() >= 0 ? DBLLang->currentData().toString() : QString();
}

void TFLogin::DBLLangPropertiesChange()
{
    // Always the language combo: the company combo shares the handler but not the value.
    const QString value = comboLanguage();
    if (!value.isEmpty())
        UserLanguage = value;
    // The language list codes Turkish as "TR": choosing it must not switch translation on, or
    // the login's own messages would read "&OK" in a Turkish session.
    if (value.isEmpty() || value.compare(QLatin1String("TURKISH"), Qt::CaseInsensitive) == 0
        || value.compare(QLatin1String("TR"), Qt::CaseInsensitive) == 0)
        UserLanguage = QStringLiteral("tr");
    // Translation is off only for "tr". For example, "TR" gives "tr" with translation off, and
    // "EN" gives "EN" with it on.
    TranslationOn = UserLanguage != QLatin1String("tr");
}

void TFLogin::readBranch(db::DataSet &user)
{
    // Branch state is reset first, so a user without a valid branch works with no branch id and
    // filter "1=1".
    FSDM->DB->setESUBEID(QString());
    LoginBranchId.clear();
    LoginBranchCode.clear();
    LoginBranchName.clear();
    LoginBranchFilter = QStringLiteral("1=1");
    if (!FSDM->DB->tableExists(QStringLiteral("SUBELER")))
        return;
    db::Field *branchField = user.findField(QStringLiteral("SUBEID"));
    const QString branch = branchField && !branchField->isNull()
        ? QString::number(branchField->asLargeInt())
        : QString();
    // "SUBEID=0" is followed by the digits of the branch id. Branch 12 gives "SUBEID=012", which
    // compares as 12; a user with no branch gives "SUBEID=0".
    std::unique_ptr<db::Query> row
        = FSDM->OpenQuery(QStringLiteral("SELECT * FROM SUBELER WHERE  SUBEID=0") + branch);
    if (!row->isEmpty()) {
        LoginBranchId = row->fieldByName(QStringLiteral("SUBEID"))->asString();
        LoginBranchCode = rowText(*row, "SUBEKODU");
        LoginBranchName = rowText(*row, "SUBEADI");
        FSDM->DB->setESUBEID(LoginBranchId);
    } else if (branchField && !branchField->isNull()) {
        // A branch that no longer exists is forgotten, so the user works without one.
        user.edit();
        branchField->clear();
        user.post();
    }
}

void TFLogin::BtnOkClick()
{
    // Reset first, so any failed check leaves level 0.
    UserLevel = 0;
    const QString code = EUserKodu->text();
    if (code.isEmpty()) {
        EUserKodu->setFocus();
        FSDM->ShowErrorAndAbort(FSDM->TranslateOrKeep(QStringLiteral("Kullanıcı Kodunu Giriniz")));
    }
    // OK pressed with focus still on the code only moves on to the password.
    if (EUserKodu->hasFocus()) {
        ESifre->setFocus();
        return;
    }
    // These columns are checked on every OK click, before the user row is read with SELECT *.
    addUserColumnIfMissing(QStringLiteral("MASRAFMERKEZLERI"), QStringLiteral("NVARCHAR(500)"));
    addUserColumnIfMissing(QStringLiteral("OZELKODLAR"), QStringLiteral("NVARCHAR(500)"));

    const bool turkish = TFSDM::IsSystemLanguageTurkish();
    // On an empty table the first rows are inserted. Their language is "TR" on a Turkish system
    // and "EN" otherwise, and UserLanguage takes the same value.
    if (FSDM->DB->scalar(QStringLiteral("SELECT COUNT(*) FROM [USER] ")).toInt() == 0) {
        const QString language = turkish ? QStringLiteral("TR") : QStringLiteral("EN");
        for (const QString &sql : FirstUserSql(language))
            FSDM->ExecQuery(sql);
        FSDM->ShowMsg(turkish ? QStringLiteral("İlk Kullanıcı Kodu S Olarak Eklenmiştir !")
                              : QStringLiteral("As the first User Code \"S\" Added!"));
        UserLanguage = language;
    }

    // Only rows with YGRUBU null or 0 are users; group rows such as GENEL, with YGRUBU 1, cannot
    // log in.
    std::unique_ptr<db::Query> user = FSDM->OpenQuery(
        QStringLiteral("SELECT * FROM [USER] WHERE ((YGRUBU IS NULL) OR (YGRUBU=0)) AND KODU=")
        + db::Dialect::unicodeLiteral(code));
    if (user->isEmpty()) {
        EUserKodu->setFocus();
        FSDM->ShowErrorAndAbort(turkish ? QStringLiteral("Kullanıcı Kodu Hatalı !")
                                        : QStringLiteral("Wrong User Code !"));
    }
    if (rowFlag(*user, "PASIF"))
        FSDM->ShowErrorAndAbort(QStringLiteral("Kullanıcının Sisteme Girişi Kapatılmış"));

    const QString stored = rowText(*user, "SIFRESI");
    // When SIFRESIFRELI is set the stored value is decoded before comparing; UserSifre later keeps
    // the stored form unchanged.
    const QString password
        = rowFlag(*user, "SIFRESIFRELI") ? TFSDM::DecodePassword(stored) : stored;
    const QString typed = ESifre->text();
    if (typed != password) {
        ESifre->setFocus();
        ESifre->selectAll();
        FSDM->ShowErrorAndAbort(turkish ? QStringLiteral("Kullanıcı Şifresi Hatalı !")
                                        : QStringLiteral("Wrong User Password !"));
    }

    // Language.
    QString language = comboLanguage();
    // Same mapping as DBLLangPropertiesChange. left(2) then cuts a longer code, so "ENG" becomes
    // "EN".
    if (language.isEmpty() || language.compare(QLatin1String("TURKISH"), Qt::CaseInsensitive) == 0
        || language.compare(QLatin1String("TR"), Qt::CaseInsensitive) == 0)
        language = QStringLiteral("tr");
    UserLanguage = language.left(2);
    TranslationOn = UserLanguage != QLatin1String("tr");
    // A default program language of "EN" in the configuration overrides the user's choice and
    // forces translation on.
    if (FSDM->ReadConfig(QStringLiteral("Sistem"), QStringLiteral("Varsayilan Program Dili"),
            QStringLiteral("TR"))
        == QLatin1String("EN")) {
        TranslationOn = true;
        UserLanguage = QStringLiteral("EN");
    }
    FSDM->DB->setEUserLang(UserLanguage);
    FSDM->LoadUiDictionary();

    // With UserLanguage "EN" the folders become RPR_en, FR3_en and FRF_en. With translation off
    // they stay RPR, FR3 and FRF.
    const QString suffix = TranslationOn ? QLatin1Char('_') + UserLanguage.toLower() : QString();
    RprFolderName = QStringLiteral("RPR") + suffix;
    Fr3FolderName = QStringLiteral("FR3") + suffix;
    FrfFolderName = QStringLiteral("FRF") + suffix;

    FSDM->User = rowText(*user, "KODU");
    // UserID changes only on a database whose user table has USERID; otherwise the previous value
    // stays.
    if (user->findField(QStringLiteral("USERID")))
        FSDM->UserID = rowText(*user, "USERID").toInt();
    LastLoginUser = code;
    FSDM->PrepareUserFolder();
    FSDM->SetAuditUserLabel();
    FSDM->UserG = rowText(*user, "GRUBU");
    // A user without a group is their own group, so the level below comes from their own row.
    if (FSDM->UserG.isEmpty())
        FSDM->UserG = FSDM->User;
    FSDM->UserSifre = stored;

    {
        std::unique_ptr<db::Query> group
            = FSDM->OpenQuery(QStringLiteral("SELECT * FROM [USER] WHERE KODU=")
                + db::Dialect::unicodeLiteral(FSDM->UserG));
        // Two one-time preparations. Each runs only while its feature flag is "1" and its done
        // flag is "0". The first sets each null module login flag to 1. If no user then has a
        // module's flag at 1, it sets that flag for every user.
        if (FSDM->ReadConfig(QStringLiteral("Yetkilendirme"),
                QStringLiteral("Modul Bazinda Giris Sinirlamasi Devrede"), QStringLiteral("0"))
                == QLatin1String("1")
            && FSDM->ReadConfig(QStringLiteral("Yetkilendirme"),
                   QStringLiteral("Modul Bazinda Giris Yetkisi On Hazirlik Yapildi v2"),
                   QStringLiteral("0"))
                == QLatin1String("0")) {
            for (const char *c : { "ORK", "ONBURO", "POS", "PARVENIX", "PERSONEL" }) {
                const QString column = QString::fromLatin1(c);
                FSDM->ExecQuery(
                    QStringLiteral("UPDATE [USER] SET %1=1 WHERE %1 IS NULL").arg(column));
                if (FSDM->DB
                        ->scalar(
                            QStringLiteral("SELECT COUNT(*) FROM [USER] WHERE %1=1").arg(column))
                        .toInt()
                    == 0)
                    FSDM->ExecQuery(QStringLiteral("UPDATE [USER] SET %1=1").arg(column));
            }
            FSDM->WriteConfig(QStringLiteral("Yetkilendirme"),
                QStringLiteral("Modul Bazinda Giris Yetkisi On Hazirlik Yapildi v2"),
                QStringLiteral("1"));
        }
        if (FSDM->ReadConfig(QStringLiteral("Yetkilendirme"),
                QStringLiteral("Modul Bazinda Yetki Seviyeleri Devrede"), QStringLiteral("0"))
                == QLatin1String("1")
            && FSDM->ReadConfig(QStringLiteral("Yetkilendirme"),
                   QStringLiteral("Modul Bazinda Yetki Seviyesi On Hazirlik Yapildi v1"),
                   QStringLiteral("0"))
                == QLatin1String("0")) {
            // Copies the general level YETKISI into each null per-module level.
            for (const char *c :
                { "YETKISIOTEL", "YETKISIPOS", "YETKISIORK", "YETKISIPERSONEL", "YETKISIPARVENIX" })
                FSDM->ExecQuery(QStringLiteral("UPDATE [USER] SET %1=YETKISI WHERE %1 IS NULL")
                                    .arg(QString::fromLatin1(c)));
            FSDM->WriteConfig(QStringLiteral("Yetkilendirme"),
                QStringLiteral("Modul Bazinda Yetki Seviyesi On Hazirlik Yapildi v1"),
                QStringLiteral("1"));
        }
        // The level comes from the group's row, and is 0 when that row is missing or YETKISI is
        // empty.
        UserLevel = group->isEmpty() ? 0 : rowText(*group, "YETKISI").toInt();
    }

    UserBranchCodes = rowText(*user, "SKODU");
    UserCostCentres = rowText(*user, "MASRAFMERKEZLERI");
    UserSpecialCodes = rowText(*user, "OZELKODLAR");
    readBranch(*user);
    UserDuty = rowText(*user, "GOREVI");
    FSDM->UserName = rowText(*user, "ADI");
    // Non-zero MUHONAY gives true; null reads as empty, then 0, giving false.
    FSDM->UserMuhOnay = rowText(*user, "MUHONAY").toInt() != 0;

    if (!FSDM->User.isEmpty())
        FSDM->WriteComputerConfig(
            QStringLiteral("Login"), QStringLiteral("Son Kullanici"), FSDM->User);
    LoginSucceeded = true;
    CurrentDatabaseName = FSDM->DB->databaseName();

    if (FSDM->ReadConfig(QStringLiteral("Mesaj"),
            QStringLiteral("Login Yaptığında Mesajları Kontrol Et"), QStringLiteral("0"))
        == QLatin1String("1")) {
        FSDM->RunSql(QStringLiteral("SELECT * FROM MESAJ WHERE ALAN=")
            + db::Dialect::unicodeLiteral(code) + QStringLiteral(" AND OKUNDU = 0 "));
        // Reads the count from FSDM->q, which RunSql filled; it counts 0 when that query is not
        // active.
        const int unread = FSDM->q->active() ? FSDM->q->recordCount() : 0;
        FSDM->ShowHintMessage(-1, -1, QStringLiteral("Mesaj Sistemi"), 200, 10,
            QString::number(unread) + QLatin1Char(' ')
                + FSDM->TranslateOrKeep(QStringLiteral("Adet Okunmamış Mesajınız Var")));
    }

    FSDM->TrackUserAccess(QStringLiteral("A"));
    FSDM->ShowLoginInfo();
    if (QMainWindow *main = stationMainWindow()) {
        if (auto *label = main->findChild<QLabel *>(QStringLiteral("LBLGirisKullanici")))
            label->setText(QStringLiteral("Kullanıcı : ") + FSDM->User);
        if (auto *label = main->findChild<QLabel *>(QStringLiteral("LBLLoginSaati")))
            label->setText(QStringLiteral("Login Saati : ")
                + sys::Clock::now().time().toString(QStringLiteral("HH:mm:ss")));
    }

    // accept runs done, so the login window is closed and FormClose has run before any password
    // change dialog opens.
    accept();

    // No password yet, or the temporary one: the user sets a personal one before working.
    const QString temporary = TemporaryPassword();
    // A change is required when the stored password is empty or the typed one equals the
    // configured temporary password. An empty temporary password never matches.
    if (password.isEmpty() || (!temporary.isEmpty() && typed == temporary)) {
        // On refusal the user is cleared, and translation, the rights cache and the saved last
        // code below are skipped.
        if (!forcePasswordChange()) {
            LoginSucceeded = false;
            FSDM->User.clear();
            FSDM->UserG.clear();
            return;
        }
    }

    if (QMainWindow *main = stationMainWindow())
        FSDM->TranslateComponentTree(main);
    FSDM->TranslateComponentTree(FSDM);

    FSDM->ClearRightsCache();
    // The per-Windows-user last code, which FormShow reads back to prefill the box.
    FSDM->WriteConfig(
        QStringLiteral("Login"), WindowsUserName + QStringLiteral(" Son Kullanici"), FSDM->User);
    SolarCalendarOn = FSDM->ReadConfig(QStringLiteral("Sistem"),
                          QStringLiteral("Semsi Takvim Aktif"), QStringLiteral("0"))
        == QLatin1String("1");
}

bool TFLogin::forcePasswordChange()
{
    if (!ESifre->text().isEmpty())
        FSDM->ShowMsg(QStringLiteral("Geçiçi olarak verilmiş şifreyi değiştirmek zorundasınız."));
    // Opened without a rights check: a user without the right must still change the password.
    TFSifreD dialog;
    // FSifreD points at the local dialog only while exec runs, and is cleared before the dialog
    // goes out of scope.
    FSifreD = &dialog;
    dialog.MustChange = true;
    const bool changed = dialog.exec() == QDialog::Accepted;
    FSifreD = nullptr;
    return changed;
}

void TFLogin::btnCancelClick()
{
    UserLevel = 0;
    // Nothing changes unless the user confirms; only then is the dialog rejected.
    if (FSDM->ConfirmMsg(QStringLiteral("Program Kapanacaktır ; Emin misiniz ?"))) {
        LoginSucceeded = false;
        reject();
    }
}

void TFLogin::closeEvent(QCloseEvent *event)
{
    // The window closes only through its buttons; Alt+F4 and the title bar are ignored.
    if (!m_closing) {
        event->ignore();
        return;
    }
    TFormML::closeEvent(event);
}

void TFLogin::done(int result)
{
    // Lets closeEvent pass while done runs. It is reset afterwards, so later close requests are
    // ignored again.
    m_closing = true;
    TFormML::done(result);
    // FormClose runs once per showing: FormClose sets m_formClosed and FormShow clears it.
    if (!m_formClosed)
        FormClose();
    m_closing = false;
}

void TFLogin::FormClose()
{
    m_formClosed = true;
    TFormML::FormClose();
    if (QMainWindow *main = stationMainWindow()) {
        if (auto *timer = main->findChild<QTimer *>(QStringLiteral("TimerIdle"))) {
            // The main window's idle timer restarts after login only when this setting is "1";
            // otherwise it stays stopped.
            if (FSDM->ReadConfig(QStringLiteral("Login"),
                    QStringLiteral("Uzun Sure Kullanilmadiginda LOGIN ekrani gelsin"),
                    QStringLiteral("0"))
                == QLatin1String("1"))
                timer->start();
            else
                timer->stop();
        }
    }
}
