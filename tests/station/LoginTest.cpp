/*
 * Tests the station's login form (TFLogin) and its password-change dialog (TFSifreD) against the
 * hotel database that HotelFixture prepares. Each test fills the code and password fields and
 * presses OK through logIn. It then checks the login globals (LoginSucceeded, UserLevel,
 * LastLoginUser, UserLanguage), the sdm() user fields and the exact messages the recorder caught.
 * A refusal shows one message and then throws ui::SilentAbort. When the login opens the
 * password-change dialog modally, whenPasswordChangeOpens must be called before logIn, so that its
 * answer is queued and runs inside the dialog's own event loop.
 */
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"
#include "station/Login.h"
#include "station/SifreD.h"
#include "tests/support/HotelFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class Login : public HotelFixture
{
protected:
    // The login globals outlive a test, so they are reset here; without this, a pass left by the
    // previous test would make every EXPECT_FALSE(LoginSucceeded) and UserLevel check meaningless.
    void SetUp() override
    {
        HotelFixture::SetUp();
        LoginSucceeded = false;
        LastLoginUser.clear();
        UserLevel = 0;
    }

    // One press of OK with a code and a password typed.
    void logIn(const QString &code, const QString &password)
    {
        // A fresh form for each attempt, so no typed text or state carries over; it is destroyed
        // at the end of the scope, also when BtnOkClick throws.
        TFLogin login;
        login.EUserKodu->setText(code);
        login.ESifre->setText(password);
        login.BtnOkClick();
    }

    // The tests compare exact texts, so both wordings are given and the one matching the system
    // language is expected.
    QString message(const char *turkish, const char *english)
    {
        return TFSDM::IsSystemLanguageTurkish() ? QString::fromUtf8(turkish)
                                                : QString::fromUtf8(english);
    }

    // Writes the row directly with group GENEL, YETKISI 3 and branch 1. When scrambled, SIFRESI
    // holds EncodePassword(password) and SIFRESIFRELI is 1; otherwise SIFRESI holds the plain text
    // and the flag is 0. Setting closed puts 1 in PASIF, which the login refuses.
    void addUser(const QString &code, const QString &password, bool scrambled, bool closed = false)
    {
        sdm().DB->execute(
            QStringLiteral("INSERT INTO [USER] (KODU,ADI,SIFRESI,SIFRESIFRELI,GRUBU,"
                           "YGRUBU,YETKISI,SUBEID,PASIF) VALUES (?,?,?,?,'GENEL',0,3,1,?)"),
            { code, code, scrambled ? TFSDM::EncodePassword(password) : password, scrambled ? 1 : 0,
                closed ? 1 : 0 });
    }

    // Reads the raw column, so a check compares it either with the plain text or with what
    // EncodePassword produces.
    QString storedPassword(const QString &code)
    {
        return sdm()
            .DB->scalar(QStringLiteral("SELECT SIFRESI FROM [USER] WHERE KODU=?"), { code })
            .toString();
    }

    // Answers the password change dialog that opens inside the login.
    void whenPasswordChangeOpens(std::function<void(TFSifreD &)> answer)
    {
        // A zero-delay timer fires only when an event loop turns, which here is the modal loop the
        // dialog opens inside BtnOkClick. A failed ASSERT_NE returns from this lambda only, so the
        // dialog is then left unanswered.
        QTimer::singleShot(0, [answer] {
            ASSERT_NE(FSifreD, nullptr);
            answer(*FSifreD);
        });
    }
};

} // namespace

TEST_F(Login, PassingLoginFillsTheLoginState)
{
    logIn(QStringLiteral("DEMO"), QStringLiteral("1234"));
    EXPECT_TRUE(LoginSucceeded);
    EXPECT_EQ(sdm().User, QStringLiteral("DEMO"));
    EXPECT_EQ(sdm().UserG, QStringLiteral("GENEL"));
    EXPECT_EQ(sdm().UserName, QStringLiteral("Demo Kullanıcı"));
    EXPECT_GT(sdm().UserID, 0);
    EXPECT_EQ(UserLevel, 7);
    EXPECT_EQ(LoginBranchId, QStringLiteral("1"));
    EXPECT_EQ(LoginBranchCode, QStringLiteral("MRK"));
    // Only the start is compared, since the connection's user code may carry more than the login
    // code.
    EXPECT_TRUE(sdm().DB->eUserCode().startsWith(QStringLiteral("DEMO")));
    EXPECT_EQ(sdm().DB->eSUBEID(), QStringLiteral("1"));
    EXPECT_EQ(LastLoginUser, QStringLiteral("DEMO"));
    EXPECT_EQ(UserLanguage, QStringLiteral("tr"));
    // The typed password must appear in none of the recorded messages.
    EXPECT_FALSE(recorder().texts().join(QLatin1Char('\n')).contains(QStringLiteral("1234")));
}

TEST_F(Login, RefusalsLeaveNobodyLoggedIn)
{
    addUser(QStringLiteral("KAPALI"), QStringLiteral("1"), false, true);
    addUser(QStringLiteral("GIZLI"), QStringLiteral("4321"), true);
    const struct
    {
        const char *code;
        const char *password;
        QString message;
    } cases[] = {
        { "YOK", "1234", message("Kullanıcı Kodu Hatalı !", "Wrong User Code !") },
        { "GENEL", "", message("Kullanıcı Kodu Hatalı !", "Wrong User Code !") },
        { "D'EMO", "1234", message("Kullanıcı Kodu Hatalı !", "Wrong User Code !") },
        { "DEMO", "4321", message("Kullanıcı Şifresi Hatalı !", "Wrong User Password !") },
        { "DEMO", "", message("Kullanıcı Şifresi Hatalı !", "Wrong User Password !") },
        { "KAPALI", "1", QStringLiteral("Kullanıcının Sisteme Girişi Kapatılmış") },
        // The stored text of a scrambled password is not the password.
        { "GIZLI", "", message("Kullanıcı Şifresi Hatalı !", "Wrong User Password !") },
    };
    // The recorder is cleared on each round, so every refusal must produce exactly its one message
    // and nothing more. A quote inside the code ("D'EMO") must end as a plain wrong-code refusal.
    for (const auto &c : cases) {
        recorder().clear();
        EXPECT_THROW(
            logIn(QString::fromUtf8(c.code), QString::fromUtf8(c.password)), ui::SilentAbort)
            << c.code;
        EXPECT_EQ(recorder().texts(), QStringList { c.message }) << c.code;
        EXPECT_FALSE(LoginSucceeded) << c.code;
        EXPECT_EQ(sdm().User, QString()) << c.code;
        EXPECT_EQ(UserLevel, 0) << c.code;
    }
    recorder().clear();
    // The scrambled row does accept its real password, which shows the typed text is encoded
    // before it is compared. UserLevel comes out as 7 even though addUser wrote YETKISI 3.
    logIn(QStringLiteral("GIZLI"), QStringLiteral("4321"));
    EXPECT_TRUE(LoginSucceeded);
    EXPECT_EQ(UserLevel, 7); // the group's level
}

TEST_F(Login, FirstUserMustSetAPasswordBeforeTheStationOpens)
{
    // With no users at all, logging in as "S" makes the login create the first rows and then force
    // a password.
    sdm().DB->execute(QStringLiteral("DELETE FROM [USER]"));
    // Queued for the confirmation the dialog asks for before it saves the new password.
    recorder().answer(mrYes); // the confirmation of the change
    whenPasswordChangeOpens([](TFSifreD &d) {
        EXPECT_EQ(d.EUser->text(), QStringLiteral("S"));
        d.EYSifre->setText(QStringLiteral("2468"));
        d.EYSifre2->setText(QStringLiteral("2468"));
        d.BtnPostClick();
    });
    logIn(QStringLiteral("S"), QString());

    EXPECT_TRUE(LoginSucceeded);
    EXPECT_EQ(sdm().User, QStringLiteral("S"));
    EXPECT_EQ(UserLevel, 7);
    EXPECT_EQ(recorder().texts().first(),
        message(
            "İlk Kullanıcı Kodu S Olarak Eklenmiştir !", "As the first User Code \"S\" Added!"));
    // Exactly one group row GENEL with YGRUBU=1 must exist after the first login.
    EXPECT_EQ(
        sdm()
            .DB
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM [USER] WHERE KODU='GENEL' AND YGRUBU=1"))
            .toInt(),
        1);
    // Stored scrambled, and the new password opens the next login.
    EXPECT_EQ(storedPassword(QStringLiteral("S")), TFSDM::EncodePassword(QStringLiteral("2468")));
    logIn(QStringLiteral("S"), QStringLiteral("2468"));
    EXPECT_TRUE(LoginSucceeded);
}

TEST_F(Login, CancelledForcedChangeEndsTheLogin)
{
    // An empty stored password forces the change dialog; rejecting it must leave nobody logged in.
    sdm().ExecQuery(QStringLiteral("UPDATE [USER] SET SIFRESI='' WHERE KODU='DEMO'"));
    whenPasswordChangeOpens([](TFSifreD &d) { d.reject(); });
    logIn(QStringLiteral("DEMO"), QString());
    EXPECT_FALSE(LoginSucceeded);
    EXPECT_EQ(sdm().User, QString());

    // An empty new password is no way out of the change either.
    recorder().clear();
    // Posting with the new-password fields empty throws after its message, and the stored password
    // stays empty.
    whenPasswordChangeOpens([this](TFSifreD &d) {
        EXPECT_THROW(d.BtnPostClick(), ui::SilentAbort);
        EXPECT_EQ(recorder().texts().last(), QStringLiteral("Yeni Şifre Boş Olamaz"));
        d.reject();
    });
    logIn(QStringLiteral("DEMO"), QString());
    EXPECT_FALSE(LoginSucceeded);
    EXPECT_EQ(storedPassword(QStringLiteral("DEMO")), QString());
}

TEST_F(Login, TemporaryPasswordForcesAChange)
{
    // The configured temporary password equals DEMO's stored one, so logging in with it shows a
    // notice and then opens the change, where the old password is typed again.
    sdm().WriteConfig(
        QStringLiteral("Login"), QStringLiteral("Gecici Sifre"), QStringLiteral("555"));
    sdm().ExecQuery(QStringLiteral("UPDATE [USER] SET SIFRESI='555' WHERE KODU='DEMO'"));
    recorder().answer(mrYes);
    whenPasswordChangeOpens([](TFSifreD &d) {
        d.EESifre->setText(QStringLiteral("555"));
        d.EYSifre->setText(QStringLiteral("9876"));
        d.EYSifre2->setText(QStringLiteral("9876"));
        d.BtnPostClick();
    });
    logIn(QStringLiteral("DEMO"), QStringLiteral("555"));
    EXPECT_TRUE(LoginSucceeded);
    EXPECT_TRUE(recorder().texts().contains(
        QStringLiteral("Geçiçi olarak verilmiş şifreyi değiştirmek zorundasınız.")));
    EXPECT_EQ(
        storedPassword(QStringLiteral("DEMO")), TFSDM::EncodePassword(QStringLiteral("9876")));
}

TEST_F(Login, PasswordChangeChecksTheOldPasswordByTheRowsFlag)
{
    // The dialogs below are opened directly for the logged-in DEMO, whose row holds "1234" as
    // plain text.
    logIn(QStringLiteral("DEMO"), QStringLiteral("1234"));
    ASSERT_TRUE(LoginSucceeded);

    const struct
    {
        const char *old;
        const char *first;
        const char *second;
        const char *message;
    } refusals[] = {
        { "1234", "1111", "2222",
            "Girdiğiniz yeni şifre ile tekrar girilen yeni şifre uyuşmamaktadır! Lütfen "
            "düzeltiniz." },
        { "9999", "1111", "1111", "Eski şifreniz hatalı!" },
    };
    // Mismatched new passwords and a wrong old password are each refused with one message, and the
    // plain password stays unchanged.
    for (const auto &r : refusals) {
        recorder().clear();
        TFSifreD d;
        d.FormShow();
        d.EESifre->setText(QString::fromUtf8(r.old));
        d.EYSifre->setText(QString::fromUtf8(r.first));
        d.EYSifre2->setText(QString::fromUtf8(r.second));
        EXPECT_THROW(d.BtnPostClick(), ui::SilentAbort);
        EXPECT_EQ(recorder().texts(), QStringList { QString::fromUtf8(r.message) });
        EXPECT_EQ(storedPassword(QStringLiteral("DEMO")), QStringLiteral("1234"));
    }

    // Saying no keeps the old password.
    {
        recorder().clear();
        // Answering No to the save confirmation stores nothing.
        recorder().answer(mrNo);
        TFSifreD d;
        d.FormShow();
        d.EESifre->setText(QStringLiteral("1234"));
        d.EYSifre->setText(QStringLiteral("1111"));
        d.EYSifre2->setText(QStringLiteral("1111"));
        d.BtnPostClick();
        EXPECT_EQ(storedPassword(QStringLiteral("DEMO")), QStringLiteral("1234"));
    }

    // The row holds a plain password (no flag): the change accepts it and stores the new one
    // scrambled.
    recorder().clear();
    recorder().answer(mrYes);
    TFSifreD d;
    d.FormShow();
    d.EESifre->setText(QStringLiteral("1234"));
    d.EYSifre->setText(QStringLiteral("8642"));
    d.EYSifre2->setText(QStringLiteral("8642"));
    d.BtnPostClick();
    EXPECT_EQ(recorder().texts().last(), QStringLiteral("Şifreniz başarı ile değiştirildi."));
    EXPECT_EQ(
        storedPassword(QStringLiteral("DEMO")), TFSDM::EncodePassword(QStringLiteral("8642")));
    // The new password appears in no recorded message.
    EXPECT_FALSE(recorder().texts().join(QLatin1Char('\n')).contains(QStringLiteral("8642")));

    // The next login must accept the scrambled new password.
    logIn(QStringLiteral("DEMO"), QStringLiteral("8642"));
    EXPECT_TRUE(LoginSucceeded);
}

TEST_F(Login, LongPasswordsAreStoredUpToWhatTheColumnHolds)
{
    logIn(QStringLiteral("DEMO"), QStringLiteral("1234"));
    ASSERT_TRUE(LoginSucceeded);
    // The demo's USER declares 15 characters, as older databases do; the login widened it once.
    // Three digits a character: 100 characters hold 33 of a password.
    EXPECT_EQ(sdm()
                  .DB
                  ->scalar(QStringLiteral(
                      "SELECT type FROM pragma_table_info('USER') WHERE name='SIFRESI'"))
                  .toString(),
        QStringLiteral("NVARCHAR(100)"));

    const auto change = [](const QString &old, const QString &typed) {
        TFSifreD d;
        d.FormShow();
        d.EESifre->setText(old);
        d.EYSifre->setText(typed);
        d.EYSifre2->setText(typed);
        d.BtnPostClick();
    };
    recorder().clear();
    // Three stored digits per character: 34 characters would need 102 and overflow the 100-wide
    // column, while 33 need only 99, so the limit is 33.
    EXPECT_THROW(change(QStringLiteral("1234"), QString(34, u'x')), ui::SilentAbort);
    EXPECT_EQ(recorder().texts(),
        QStringList { QStringLiteral("Yeni şifre en fazla 33 karakter olabilir.") });
    EXPECT_EQ(storedPassword(QStringLiteral("DEMO")), QStringLiteral("1234"));

    const struct
    {
        QString old;
        QString typed;
    } changes[] = {
        { QStringLiteral("1234"), QStringLiteral("gizli6") },
        { QStringLiteral("gizli6"), QStringLiteral("Çok uzun ama sığan bir şifre 33!") + u'.' },
    };
    // "gizli6" is short; the second text is 32 characters plus '.', exactly 33 including Turkish
    // letters, so it must still fit and log in.
    for (const auto &c : changes) {
        recorder().clear();
        recorder().answer(mrYes);
        change(c.old, c.typed);
        EXPECT_EQ(storedPassword(QStringLiteral("DEMO")), TFSDM::EncodePassword(c.typed));
        logIn(QStringLiteral("DEMO"), c.typed);
        EXPECT_TRUE(LoginSucceeded) << c.typed.toStdString();
    }
}

TEST_F(Login, LanguageListThatCannotBeReadIsPreparedAndReadAgain)
{
    {
        // The set-up connection closed: preparing the language tables opens it.
        sdm().DBSetup->close();
        // With the setup connection closed, showing the form must reopen it and fill the
        // ten-language list.
        TFLogin login;
        login.FormShow();
        EXPECT_EQ(login.DBLLang->count(), 10);
        EXPECT_GE(login.DBLLang->findData(QStringLiteral("EN")), 0);
    }
    // No language table at all: the preparation says what to do, and the login goes on in
    // Turkish.
    sdm().DBSetup->execute(QStringLiteral("DROP TABLE LANGCODE"));
    recorder().clear();
    TFLogin login;
    login.FormShow();
    EXPECT_EQ(login.DBLLang->count(), 0);
    EXPECT_EQ(recorder().texts(),
        QStringList { QStringLiteral("Tablo bulunamadı önce genel bakımı çalıştırınız.") });
    login.EUserKodu->setText(QStringLiteral("DEMO"));
    login.ESifre->setText(QStringLiteral("1234"));
    login.BtnOkClick();
    EXPECT_TRUE(LoginSucceeded);
    EXPECT_EQ(UserLanguage, QStringLiteral("tr"));
}

// A plain TEST with no fixture: only the statements built for the language argument are compared,
// the group row first and then user "S" in group GENEL.
TEST(LoginSql, FirstGroupAndUser)
{
    EXPECT_EQ(TFLogin::FirstUserSql(QStringLiteral("TR")),
        (QStringList {
            QStringLiteral("INSERT INTO [USER] (KODU,ADI,YETKISI,YGRUBU,SUBEID,ONBURO,STOK,"
                           "SANTRAL,POS,MUHASEBE,ORK,PERSONEL,RAPORLAR,SATINALMA,TICSET,"
                           "PARVENIX) VALUES  ('GENEL','GENEL',7,1,1,1,1,1,1,1,1,1,1,1,1,1)"),
            QStringLiteral("INSERT INTO [USER] (KODU,ADI,DIL,GRUBU,YETKISI,SUBEID,ONBURO,ORK,"
                           "PERSONEL,YGRUBU,MUHONAY) VALUES  ('S','Supervisor','TR','GENEL',"
                           "7,1,1,1,1,0,7)") }));
}

// The language list codes Turkish as "TR": choosing it keeps the session untranslated, so the
// login's own messages and Qt's buttons stay Turkish.
TEST_F(Login, ChoosingALanguageSwitchesTranslationOnlyForOtherLanguages)
{
    TFLogin login;
    login.FormShow();
    const struct
    {
        const char *code;
        const char *language;
        bool translated;
    } cases[] = {
        { "EN", "EN", true },
        { "TR", "tr", false },
        { "DE", "DE", true },
        { "tr", "tr", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // MatchFixedString matches case-insensitively, so "TR" and "tr" find the same entry. Both
        // give "tr" with translation off, while other codes keep their own text and turn
        // translation on.
        const int index = login.DBLLang->findData(
            QString::fromLatin1(c.code), Qt::UserRole, Qt::MatchFixedString);
        ASSERT_GE(index, 0);
        login.DBLLang->setCurrentIndex(index);
        login.DBLLangPropertiesChange();
        EXPECT_EQ(UserLanguage, QString::fromLatin1(c.language));
        EXPECT_EQ(TranslationOn, c.translated);
    }
    // These globals outlive the test and SetUp does not reset them, so Turkish without translation
    // is restored here.
    UserLanguage = QStringLiteral("tr");
    TranslationOn = false;
}

// Codes with Turkish letters: the user and group rows and the unread messages are found, and
// each code goes into the statement once as a Unicode literal (N'...' on both engines' texts).
TEST_F(Login, CodesWithTurkishLettersLogIn)
{
    // Group rows with YGRUBU=1 whose codes carry Turkish letters; a user's level must come from
    // its group.
    sdm().DB->execute(QStringLiteral("INSERT INTO [USER] (KODU,ADI,YGRUBU,YETKISI) VALUES "
                                     "('ÖNBÜRO','Ön Büro',1,5),('İĞDE','İğde Grubu',1,4)"));
    sdm().DB->execute(QStringLiteral("CREATE TABLE IF NOT EXISTS MESAJ (ID INTEGER PRIMARY KEY, "
                                     "TARIH DATETIME, OKUNDU BOOLEAN, GONDEREN NVARCHAR(15), "
                                     "ALAN NVARCHAR(15), MESAJ NTEXT)"));
    // Turns on the unread-message check at login, which leaves its result in sdm().q.
    sdm().WriteConfig(QStringLiteral("Mesaj"), QStringLiteral("Login Yaptığında Mesajları Kontrol Et"),
        QStringLiteral("1"));
    const struct
    {
        const char *code;
        const char *group;
        int level;
    } cases[] = { { "ŞÜKRÜ", "ÖNBÜRO", 5 }, { "İĞDE", "İĞDE", 4 }, { "ÖNBÜRO2", "ÖNBÜRO", 5 } };
    for (const auto &c : cases) {
        const QString code = QString::fromUtf8(c.code);
        SCOPED_TRACE(c.code);
        addUser(code, QStringLiteral("1234"), true);
        sdm().DB->execute(QStringLiteral("UPDATE [USER] SET GRUBU=? WHERE KODU=?"),
            { QString::fromUtf8(c.group), code });
        // Two unread and one read message per user, so the query must hold exactly 2 rows.
        sdm().DB->execute(QStringLiteral("INSERT INTO MESAJ (OKUNDU,GONDEREN,ALAN,MESAJ) VALUES "
                                         "(0,'DEMO',?,'a'),(0,'DEMO',?,'b'),(1,'DEMO',?,'c')"),
            { code, code, code });
        QStringList statements;
        // Every statement the connection starts is captured during the login only; the connection
        // is disconnected right after.
        const auto watch = QObject::connect(sdm().DB, &db::Connection::statementStarting,
            [&statements](const QString &sql) { statements << sql; });
        recorder().clear();
        // The loop logs in several times under one SetUp, so the globals are reset for each case.
        LoginSucceeded = false;
        UserLevel = 0;
        logIn(code, QStringLiteral("1234"));
        QObject::disconnect(watch);
        EXPECT_TRUE(LoginSucceeded) << qPrintable(recorder().texts().join(u'\n'));
        EXPECT_EQ(sdm().User, code);
        EXPECT_EQ(sdm().UserG, QString::fromUtf8(c.group));
        EXPECT_EQ(UserLevel, c.level);
        ASSERT_TRUE(sdm().q->active());
        EXPECT_EQ(sdm().q->recordCount(), 2); // the unread messages
        const QString joined = statements.join(u'\n');
        EXPECT_TRUE(joined.contains(QStringLiteral("KODU=N'") + code + u'\''))
            << qPrintable(joined);
        EXPECT_TRUE(joined.contains(QStringLiteral("ALAN=N'") + code + u'\''));
        // "NN'" would mean the Unicode prefix was added twice to one literal.
        EXPECT_FALSE(joined.contains(QStringLiteral("NN'"))) << qPrintable(joined);
        // Clears the user so the next case's user check can only pass through its own login.
        sdm().User.clear();
    }
}
