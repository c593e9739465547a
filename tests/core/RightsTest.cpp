/*
 * Tests the rights layer of TFSDM: the SQL that reads a USERD row, the branch-filter and
 * tab-caption helpers, rights taken from USERD rows or from the global UserLevel, and the rights
 * cache. It also covers the form openers, which refuse a form, free it and report through the
 * recorder. RightsDb adds a grant helper that writes USERD rows with the chosen right columns set
 * to 1. Openers logs in as GENEL at level 0 and resets NoRightMessage and the destroyed counter
 * around each test. Modal forms are closed by zero-delay timers, which fire inside the form's own
 * event loop, so each opener returns the chosen result.
 */
#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/DMStdTablo.h"
#include "data/VorlaneDB.h"
#include "forms/FormMLU.h"
#include "forms/StdDevUi.h"
#include "platform/db/DataSet.h"
#include "platform/grid/GridView.h"
#include "platform/ui/ModalResult.h"
#include "tests/support/HotelFixture.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QTabBar>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

TEST(RightsSql, QuotesCodeAndCaption)
{
    // Both the code and the caption have each single quote doubled, so a quote stays inside its
    // literal.
    EXPECT_EQ(TFSDM::RightsQuerySql(QStringLiteral("GENEL"), QStringLiteral("Misafir'in Listesi")),
        QStringLiteral("SELECT LISTE,EKLE,YENILE,SIL,SEC,COGALT,YAZDIR,RAPOR,DETAY,GORUNTULE "
                       "FROM USERD WHERE KODU = 'GENEL' AND  FORM  = 'Misafir''in Listesi'"));
    EXPECT_EQ(TFSDM::RightsQuerySql(QStringLiteral("O'NEIL"), QStringLiteral("X MENU")),
        QStringLiteral("SELECT LISTE,EKLE,YENILE,SIL,SEC,COGALT,YAZDIR,RAPOR,DETAY,GORUNTULE "
                       "FROM USERD WHERE KODU = 'O''NEIL' AND  FORM  = 'X MENU'"));
}

TEST(RightsBranchFilter, OnlyAWholeNumberReachesTheSql)
{
    const struct
    {
        const char *branchId;
        const char *filter;
    } cases[] = {
        { "", " 1=1 " },
        { "5", " (SUBEID=05 OR SUBEID IS NULL OR SUBEID=0) " },
        { "12", " (SUBEID=012 OR SUBEID IS NULL OR SUBEID=0) " },
        { "1 OR 1=1", " (SUBEID IS NULL OR SUBEID=0) " },
        { "3)--", " (SUBEID IS NULL OR SUBEID=0) " },
    };
    // Only a whole number is put into the SQL, with a 0 written before it ("5" gives SUBEID=05).
    // An empty id gives the always-true 1=1. Any other text leaves only the NULL-or-zero branch
    // test.
    for (const auto &c : cases)
        EXPECT_EQ(
            TFSDM::LoginBranchFilterFor(QString::fromUtf8(c.branchId)), QString::fromUtf8(c.filter))
            << c.branchId;
}

TEST(RightsFormTabs, CaptionKeepsTwentyCharactersFromTheFirstDash)
{
    const struct
    {
        const char *caption;
        const char *tab;
    } cases[] = {
        { "Misafir Listesi", "Misafir Listesi" },
        { "Kayıt - 1234", "Kayıt - 1234" },
        { "Oda-0123456789abcdefghijkl-x", "Oda-0123456789abcdefghi" },
        { "-", "-" },
    };
    // Text before the first dash is kept whole, and from the dash on at most twenty characters. In
    // the third case that is "Oda" plus "-0123456789abcdefghi", which is exactly 20 characters.
    for (const auto &c : cases)
        EXPECT_EQ(TFSDM::FormTabCaption(QString::fromUtf8(c.caption)), QString::fromUtf8(c.tab))
            << c.caption;
}

namespace {

class RightsDb : public HotelFixture
{
protected:
    void grant(const QString &code, const QString &form, const QString &columns)
    {
        // An empty column list adds no right columns, so the row grants nothing.
        QStringList names = columns.split(QLatin1Char(','), Qt::SkipEmptyParts);
        QStringList values(names.size(), QStringLiteral("1"));
        // Code and form go in as bound parameters, so a quote in a caption needs no escaping; only
        // the column names and 1s are spliced into the text.
        sdm().DB->execute(
            QStringLiteral("INSERT INTO USERD (KODU,FORM%1) VALUES (?,?%2)")
                .arg(names.isEmpty() ? QString() : QLatin1Char(',') + names.join(','),
                    names.isEmpty() ? QString() : QLatin1Char(',') + values.join(',')),
            { code, form });
    }
};

} // namespace

TEST_F(RightsDb, RowGivesExactlyItsRightNumbers)
{
    grant(QStringLiteral("GENEL"), QStringLiteral("Görüntü"), QStringLiteral("GORUNTULE"));
    grant(
        QStringLiteral("GENEL"), QStringLiteral("Liste"), QStringLiteral("LISTE,YENILE,GORUNTULE"));
    grant(QStringLiteral("GENEL"), QStringLiteral("Misafir'in Kartı"), QStringLiteral("SEC,DETAY"));
    grant(QStringLiteral("GENEL"), QStringLiteral("Hiçbiri"), QString());
    // A high level is set so the cases show that an existing row, not the level, decides the
    // rights.
    UserLevel = 7;

    const struct
    {
        const char *caption;
        QList<int> rights;
        const char *text;
    } cases[] = {
        { "Görüntü", { 10 }, "10" },
        { "Liste", { 1, 3, 10 }, "1310" },
        { "Misafir'in Kartı", { 5, 9 }, "59" },
        { "Hiçbiri", {}, "" },
    };
    // Rights are numbered in the column order of the USERD query: LISTE is 1, YENILE 3, SEC 5,
    // DETAY 9 and GORUNTULE 10. The text form joins the numbers, so LISTE, YENILE and GORUNTULE
    // give "1310".
    for (const auto &c : cases) {
        const QString caption = QString::fromUtf8(c.caption);
        EXPECT_EQ(sdm().UserRights(QStringLiteral("GENEL"), caption), c.rights) << c.caption;
        EXPECT_EQ(
            sdm().UserRightsText(QStringLiteral("GENEL"), caption), QString::fromUtf8(c.text));
        // Each of the ten numbers is checked both ways, so a right outside the row must read as
        // false.
        for (int right = 1; right <= 10; ++right)
            EXPECT_EQ(
                sdm().HasRight(QStringLiteral("GENEL"), caption, right), c.rights.contains(right))
                << c.caption << " right " << right;
    }
    // The view right alone does not let the user list.
    EXPECT_FALSE(sdm().HasListRight(QStringLiteral("GENEL"), QStringLiteral("Görüntü")));
}

TEST_F(RightsDb, WithoutARowTheLevelDecides)
{
    const struct
    {
        int level;
        const char *form;
        const char *menu;
    } cases[] = {
        { 0, "", "" },
        { 1, "1", "123456789" },
        { 2, "1256789", "123456789" },
        { 3, "12567893", "123456789" },
        { 4, "125678934", "123456789" },
        { 7, "125678934", "123456789" },
    };
    // DEMO has no USERD row, so the level alone decides. A caption ending in MENU gets 1 to 9 from
    // level 1 on. A form gets 1 at level 1, then 2 and 5 to 9, then 3, then 4 as the level rises
    // to 4, and nothing more above that.
    for (const auto &c : cases) {
        UserLevel = c.level;
        // Cleared on each pass, because otherwise the cached answers from the previous level would
        // come back.
        sdm().ClearRightsCache();
        EXPECT_EQ(sdm().UserRightsText(QStringLiteral("DEMO"), QStringLiteral("Kasa")),
            QString::fromLatin1(c.form))
            << "level " << c.level;
        EXPECT_EQ(sdm().UserRightsText(QStringLiteral("DEMO"), QStringLiteral("Kasa MENU")),
            QString::fromLatin1(c.menu))
            << "level " << c.level;
    }
    // Reset so the global level does not leak into later tests.
    UserLevel = 0;
}

TEST_F(RightsDb, CacheHoldsUntilCleared)
{
    UserLevel = 0;
    EXPECT_FALSE(sdm().HasListRight(QStringLiteral("GENEL"), QStringLiteral("Oda")));
    grant(QStringLiteral("GENEL"), QStringLiteral("Oda"), QStringLiteral("LISTE"));
    // The new row is not seen yet, because the first answer was cached.
    EXPECT_FALSE(sdm().HasListRight(QStringLiteral("GENEL"), QStringLiteral("Oda")));
    // Clearing reports true and makes the next check read USERD again.
    EXPECT_TRUE(sdm().ClearRightsCache());
    EXPECT_TRUE(sdm().HasListRight(QStringLiteral("GENEL"), QStringLiteral("Oda")));
}

namespace {

// A plain form titled Kasa that counts its destructions, so tests can see that a refused or closed
// form was freed.
class KasaForm : public TFormML
{
public:
    KasaForm() { setWindowTitle(QStringLiteral("Kasa")); }
    ~KasaForm() override { ++destroyed; }
    static int destroyed;
};
int KasaForm::destroyed = 0;

// Passed by reference to the openers, which are expected to leave it null again after each call.
KasaForm *Kasa = nullptr;

// Closes the modal window that opens next with `result`.
void closeNextModal(int result)
{
    // A zero delay runs the lambda on the next event-loop pass, which is the modal loop the opener
    // starts. If no dialog is modal by then, nothing is closed.
    QTimer::singleShot(0, [result] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->done(result);
    });
}

class Openers : public RightsDb
{
protected:
    void SetUp() override
    {
        RightsDb::SetUp();
        // Every rights lookup here uses the GENEL code at level 0, so only USERD rows grant
        // anything.
        sdm().UserG = QStringLiteral("GENEL");
        UserLevel = 0;
        NoRightMessage.clear();
        KasaForm::destroyed = 0;
    }
    void TearDown() override
    {
        NoRightMessage.clear();
        RightsDb::TearDown();
    }
};

} // namespace

TEST_F(Openers, RefusedFormIsFreedWithTheMessage)
{
    const QString ascii
        = QStringLiteral("GENEL Kodlu Grup veya Kullanicinin Kasa Formunu Acma Yetkisi Yok");
    const QString turkish
        = QStringLiteral("GENEL Kodlu Grup veya Kullanıcının Kasa Formunu Açma Yetkisi Yok");

    // With no USERD row, each opener refuses, returns 0 and destroys the form it made, which is
    // how destroyed reaches 3.
    EXPECT_EQ(sdm().ShowFormWithRights(Kasa, 0), 0);
    EXPECT_EQ(sdm().ShowModalFormFiltered(Kasa, QStringLiteral("KASAID=1")), 0);
    EXPECT_EQ(sdm().ShowChildForm(Kasa, 0), 0);
    // The first two openers word the refusal without Turkish letters; the child-form opener uses
    // the Turkish spelling.
    EXPECT_EQ(recorder().texts(), (QStringList { ascii, ascii, turkish }));
    EXPECT_EQ(KasaForm::destroyed, 3);
    EXPECT_EQ(Kasa, nullptr);

    recorder().clear();
    // A non-empty NoRightMessage replaces the wording used by the form opener.
    NoRightMessage = QStringLiteral("Yetkiniz yok");
    EXPECT_EQ(sdm().ShowFormWithRights(Kasa, 0), 0);
    EXPECT_EQ(sdm().ShowTableList(QStringLiteral("RES"), QString(), QStringLiteral("Kasa")), 0);
    // The table list keeps its own text.
    EXPECT_EQ(recorder().texts(), (QStringList { QStringLiteral("Yetkiniz yok"), turkish }));
}

TEST_F(Openers, PageAndModeAskForTheirOwnRight)
{
    grant(QStringLiteral("GENEL"), QStringLiteral("Kasa"), QStringLiteral("LISTE"));
    // Queued before the call, so the opened form is closed with 7, which the opener returns.
    closeNextModal(7);
    EXPECT_EQ(sdm().ShowFormWithRights(Kasa, 0), 7);
    // Another page edits: the list right is not enough.
    EXPECT_EQ(sdm().ShowFormWithRights(Kasa, 1), 0);
    // A form that is not a standard one needs the update right in every mode.
    EXPECT_EQ(sdm().ShowChildForm(Kasa, 0), 0);
    // Two refusals, but three forms destroyed: the one that opened and closed, plus the two
    // refused.
    EXPECT_EQ(recorder().texts().size(), 2);
    EXPECT_EQ(KasaForm::destroyed, 3);

    // Adding the update right to the existing row and clearing the cache lets the child-form
    // opener through in mode 1.
    sdm().DB->execute(QStringLiteral("UPDATE USERD SET YENILE=1 WHERE FORM='Kasa'"));
    sdm().ClearRightsCache();
    closeNextModal(3);
    EXPECT_EQ(sdm().ShowChildForm(Kasa, 1), 3);
    EXPECT_EQ(Kasa, nullptr);
}

namespace {

// A standard form on the stays, as a list opener makes one.
class StayList : public TFStdDev
{
public:
    // Binds the standard grid's dataset to the hotel connection and to RES before any opener shows
    // it. The window title is the caption under which rights are looked up.
    StayList()
    {
        setWindowTitle(QStringLiteral("Konaklamalar"));
        tDBG->setConnection(FSDM->DB);
        tDBG->seteTableName(QStringLiteral("RES"));
    }
};

StayList *Stays = nullptr;

} // namespace

// A standard form lists under the list right; a new or an edited record needs the update or
// the select right.
TEST_F(Openers, StandardFormAsksTheRightOfItsMode)
{
    // Makes sure the standard module's tables exist so the RES-bound form can open.
    sdm().CreateTablesFromModule<TFDMSTDTABLO>();
    const struct
    {
        const char *rights;
        int mode;
        bool opens;
    } cases[] = {
        { "LISTE", 0, true },
        { "LISTE", 1, false },
        { "LISTE", -1, false },
        { "SEC", 0, false },
        { "SEC", 1, true },
        { "YENILE", -1, true },
    };
    const QString refusal = QStringLiteral(
        "GENEL Kodlu Grup veya Kullanıcının Konaklamalar Formunu Açma Yetkisi Yok");
    // The cases show LISTE opening only mode 0, SEC only mode 1 and YENILE mode -1. Any other
    // pairing is refused with the Turkish message.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.rights) + " mode " + std::to_string(c.mode));
        // Each case starts from an empty USERD and a cleared cache, so only its own row counts.
        sdm().DB->execute(QStringLiteral("DELETE FROM USERD"));
        grant(
            QStringLiteral("GENEL"), QStringLiteral("Konaklamalar"), QString::fromLatin1(c.rights));
        sdm().ClearRightsCache();
        recorder().clear();
        recorder().answer(mrNo); // a question on closing keeps nothing
        // A refused case leaves this timer pending. The processEvents call at the end of the loop
        // runs it while no dialog is modal.
        closeNextModal(7);
        const int result
            = sdm().ShowChildForm(Stays, c.mode, nullptr, false, QStringLiteral("KNO=1002"));
        EXPECT_EQ(result, c.opens ? 7 : 0);
        EXPECT_EQ(recorder().texts().contains(refusal), !c.opens)
            << recorder().texts().join(u'\n').toStdString();
        EXPECT_EQ(Stays, nullptr);
        // The timer of a refused case must not close the next form.
        QApplication::processEvents();
    }

    // The record an edit opens on must be there.
    recorder().clear();
    // KNO=-5 matches no stay, so the edit is refused with a not-found message rather than a rights
    // message, and the form is still freed.
    EXPECT_EQ(sdm().ShowChildForm(Stays, 1, nullptr, false, QStringLiteral("KNO=-5")), 0);
    ASSERT_EQ(recorder().texts().size(), 1);
    EXPECT_TRUE(
        recorder().texts().first().startsWith(QStringLiteral("Aradığınız kayıt bulunmadı ! (")))
        << recorder().texts().first().toStdString();
    EXPECT_EQ(Stays, nullptr);
}

TEST_F(Openers, LoginWindowNeedsNoRight)
{
    closeNextModal(1);
    auto *login = new KasaForm;
    // The object name FLogin is what exempts the form from the rights check: no message is
    // recorded and the timer's 1 comes back.
    login->setObjectName(QStringLiteral("FLogin"));
    EXPECT_EQ(sdm().ShowCreatedFormWithRights(login, 0, nullptr), 1);
    EXPECT_TRUE(recorder().texts().isEmpty());
}

TEST_F(Openers, TableListShowsTheTableInTheStandardForm)
{
    sdm().CreateTablesFromModule<TFDMSTDTABLO>();
    grant(QStringLiteral("GENEL"), QStringLiteral("Konaklamalar"), QStringLiteral("LISTE"));
    int rows = -1;
    QString caption, name, published;
    bool selecting = false;
    // Runs inside the list's modal loop and captures its state while it is open. It then rejects
    // the list so ShowTableList returns.
    QTimer::singleShot(0, [&] {
        auto *list = qobject_cast<TFStdDev *>(QApplication::activeModalWidget());
        ASSERT_NE(list, nullptr);
        caption = list->windowTitle();
        name = list->objectName();
        selecting = list->SecModu;
        // TableListFormName holds the table name only while the list is open; it is empty again
        // after the call.
        published = TableListFormName;
        rows = list->ui->DBG->dataSet()->recordCount();
        list->reject();
    });
    sdm().ShowTableList(
        QStringLiteral("RES"), QStringLiteral("DURUM='I'"), QStringLiteral("Konaklamalar"));
    EXPECT_EQ(caption, QStringLiteral("Konaklamalar"));
    EXPECT_EQ(name, QStringLiteral("RES"));
    EXPECT_TRUE(selecting);
    EXPECT_EQ(published, QStringLiteral("RES"));
    EXPECT_EQ(
        rows, sdm().DB->scalar(QStringLiteral("SELECT COUNT(*) FROM RES WHERE DURUM='I'")).toInt());
    EXPECT_GT(rows, 0);
    EXPECT_EQ(TableListFormName, QString());
}

TEST_F(Openers, TableListOfASelectChoosesARecord)
{
    sdm().CreateTablesFromModule<TFDMSTDTABLO>();
    grant(QStringLiteral("GENEL"), QStringLiteral("Odalar"), QStringLiteral("LISTE,SEC"));
    QString name, caption;
    QTimer::singleShot(0, [&] {
        auto *list = qobject_cast<TFStdDev *>(QApplication::activeModalWidget());
        ASSERT_NE(list, nullptr);
        name = list->objectName();
        caption = list->CTSG;
        // Selecting the row with KNO 1002 and running the select action closes the list with 99
        // and publishes the key through SelectedRecordKey.
        ASSERT_TRUE(list->tDBG->locate(QStringLiteral("KNO"), 1002));
        list->ASecExecute();
    });
    // A SELECT text in place of a table name gives a form named FRES, with the caption held in
    // CTSG.
    EXPECT_EQ(sdm().ShowTableList(QStringLiteral("SELECT KNO, ODANO FROM RES WHERE DURUM='I'"),
                  QString(), QStringLiteral("Odalar")),
        99);
    EXPECT_EQ(name, QStringLiteral("FRES"));
    EXPECT_EQ(caption, QStringLiteral("Odalar"));
    EXPECT_EQ(SelectedRecordKey, QStringLiteral("1002"));
    // The definition row is keyed by the name published while the form was made.
    EXPECT_EQ(sdm()
                  .DB->scalar(QStringLiteral("SELECT COUNT(*) FROM FORMLAR WHERE FORMADI='SELECT'"))
                  .toInt(),
        1);
}

TEST_F(RightsDb, AHiddenFormsTabGoesAndComesBackWithItsNextShow)
{
    QMainWindow main;
    // The main window is named FMain before the tab is added; the PCForms tab bar is then looked
    // up under it.
    main.setObjectName(QStringLiteral("FMain"));
    main.show();
    QDialog kept(&main);
    kept.setWindowTitle(QStringLiteral("Giriş Çıkış Listesi"));
    kept.show();
    sdm().AddFormTab(kept.windowTitle(), &kept);
    auto *bar = main.findChild<QTabBar *>(QStringLiteral("PCForms"));
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->count(), 1);
    // "Kapat" on a form kept for its next opening only hides it: its tab goes with it.
    kept.hide();
    // Hiding the form removes its tab, and showing it again brings back a tab with the same title.
    EXPECT_EQ(bar->count(), 0);
    kept.show();
    ASSERT_EQ(bar->count(), 1);
    EXPECT_EQ(bar->tabText(0), QStringLiteral("Giriş Çıkış Listesi"));
    // The tab's close box closes the form, and the tab is gone.
    emit bar->tabCloseRequested(0);
    // The close request both hides the form and removes its tab.
    EXPECT_FALSE(kept.isVisible());
    EXPECT_EQ(bar->count(), 0);
}
