// The rights editor: the users' and groups' rows of a form and its menu entry, inserted once
// however often the commands run, graded by level, granted and revoked a row at a time, and
// closed to anyone below the administrator's level.

#include "forms/YetkiTDevUi.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "forms/StdDevUi.h"
#include "platform/db/Field.h"
#include "platform/grid/GridView.h"
#include "platform/ui/ModalResult.h"
#include "tests/forms/EditorsFixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

class RightsEditor : public EditorsFixture
{
protected:
    void SetUp() override
    {
        EditorsFixture::SetUp();
        RightsEditorFormCaption = QStringLiteral("Giriş Çıkış");
        // A second user, a group of level 2, and a rights row typed without a code: the last
        // must not stop the inserts.
        run("INSERT INTO [USER] (KODU,ADI,SIFRESI,YGRUBU,YETKISI) VALUES "
            "('AYŞE','Ayşe Kaya','gizli',NULL,1),('ÖNBÜRO','Ön Büro','x',1,2)");
        run("INSERT INTO USERD (KODU,FORM,LISTE) VALUES (NULL,'Giriş Çıkış',1)");
    }
    void TearDown() override
    {
        RightsEditorFormCaption.clear();
        EditorsFixture::TearDown();
    }

    std::unique_ptr<TFYetkiTDev> openEditor()
    {
        auto form = std::make_unique<TFYetkiTDev>();
        form->tDBG->seteFilter(QStringLiteral("(FORM='Giriş Çıkış' OR FORM='Giriş Çıkış Menu')"));
        show(*form);
        return form;
    }
    QStringList rightsRows()
    {
        return rows("SELECT KODU,FORM,LISTE,EKLE,YENILE,SIL,SEC,COGALT,YAZDIR,DETAY,RAPOR FROM "
                    "USERD WHERE KODU IS NOT NULL ORDER BY KODU,FORM");
    }
};

} // namespace

TEST_F(RightsEditor, UsersAndGroupsAreInsertedOnceForTheFormAndItsMenu)
{
    auto form = openEditor();
    EXPECT_EQ(form->rightsUi->Panel1->text(), "Giriş Çıkış Yetkileri");
    for (int run = 0; run < 2; ++run) {
        answer({ mrYes, mrYes });
        form->rightsUi->KullanclarEkle1->trigger();
        form->rightsUi->GruplarEkle1->trigger();
    }
    EXPECT_EQ(rightsRows(),
        QStringList({ "AYŞE|Giriş Çıkış|1|1|1|1|1|1|1|1|1",
            "AYŞE|Giriş Çıkış Menu|1|1|1|1|1|1|1|1|1", "DEMO|Giriş Çıkış|1|1|1|1|1|1|1|1|1",
            "DEMO|Giriş Çıkış Menu|1|1|1|1|1|1|1|1|1",
            // level 7: every right
            "GENEL|Giriş Çıkış|1|1|1|1|1|1|1|1|1", "GENEL|Giriş Çıkış Menu|1|1|1|1|1|1|1|1|1",
            // level 2: list, add, select, print, detail, report
            "ÖNBÜRO|Giriş Çıkış|1|1|0|0|1|0|1|1|1", "ÖNBÜRO|Giriş Çıkış Menu|1|1|0|0|1|0|1|1|1" }));
    // The list shows the names, never read beyond code and name.
    EXPECT_EQ(form->tDBG->recordCount(), 9);
    ASSERT_TRUE(form->tDBG->locate("KODU", "AYŞE"));
    EXPECT_EQ(form->tDBG->fieldByName("ADI")->asString(), "Ayşe Kaya");
}

// "İşlemler" and the list's menu hold the commands in their order, each found by its component
// name, and the caption stands above the list.
TEST_F(RightsEditor, TheCommandsAndTheCaptionKeepTheirNamesAndPlaces)
{
    TFYetkiTDev form;
    const QStringList commands = { "KullanclarEkle1", "GruplarEkle1", "HepsiniVer1",
        "mYetkileriAl1", "KullancTanmlarFormu1" };
    for (QMenu *menu : { form.ui->bbislem, form.ui->DBGPopup }) {
        QStringList names;
        for (QAction *a : menu->actions().mid(menu->actions().size() - commands.size()))
            names << a->objectName();
        EXPECT_EQ(names, commands) << menu->objectName().toStdString();
    }
    EXPECT_EQ(form.ui->bbislem->actions().size(), commands.size());
    for (const QString &name : commands)
        EXPECT_NE(form.findChild<QAction *>(name), nullptr) << name.toStdString();
    EXPECT_EQ(form.ui->TSGLayout->itemAt(0)->widget(), form.findChild<QLabel *>("Panel1"));
}

TEST_F(RightsEditor, TheStatementsAreTheFormsOwnAndQuoteTheCaption)
{
    EXPECT_EQ(TFYetkiTDev::UsersInsertSql("Kart'lar", true),
        "INSERT INTO USERD (KODU,FORM,LISTE,EKLE,YENILE,SIL,SEC,COGALT,YAZDIR,DETAY,RAPOR)  "
        "SELECT KODU,'Kart''lar Menu',1,1,1,1,1,1,1,1,1 FROM [USER] WHERE (YGRUBU=0 OR YGRUBU IS "
        "NULL ) AND ISNULL(KODU,'')<>'' AND  NOT EXISTS (SELECT KODU FROM USERD WHERE "
        "USERD.KODU=[USER].KODU AND FORM ='Kart''lar Menu')");
    EXPECT_EQ(TFYetkiTDev::GroupsInsertSql("Kart'lar", false),
        "INSERT INTO USERD (KODU,FORM,LISTE,EKLE,YENILE,SIL,SEC,COGALT,YAZDIR,DETAY,RAPOR)  "
        "SELECT KODU,'Kart''lar',CASE WHEN YETKISI>=1 THEN 1 ELSE 0 END, CASE WHEN YETKISI>=2 "
        "THEN 1 ELSE 0 END, CASE WHEN YETKISI>=3 THEN 1 ELSE 0 END, CASE WHEN YETKISI>=4 THEN 1 "
        "ELSE 0 END,1,CASE WHEN YETKISI>=3 THEN 1 ELSE 0 END,1,1,1 FROM [USER] WHERE "
        "ISNULL(YGRUBU,0)<>0 AND ISNULL(KODU,'')<>'' AND  NOT EXISTS (SELECT KODU FROM USERD "
        "WHERE USERD.KODU=[USER].KODU AND FORM ='Kart''lar')");
}

TEST_F(RightsEditor, GrantAndRevokeWalkDownTheList)
{
    auto form = openEditor();
    // The row without a code is the only one: revoking needs rows to act on, so add them.
    run("DELETE FROM USERD");
    form->tDBG->CloseOpen();
    form->rightsUi->mYetkileriAl1->trigger();
    EXPECT_EQ(recorder().texts().value(0), "Önce Grup ve Kullaıcıları Ekleyiniz...");

    answer({ mrYes });
    form->rightsUi->KullanclarEkle1->trigger();
    form->tDBG->first();
    form->rightsUi->mYetkileriAl1->trigger(); // AYŞE
    form->rightsUi->mYetkileriAl1->trigger(); // AYŞE Menu
    EXPECT_EQ(rightsRows().mid(0, 3),
        QStringList({ "AYŞE|Giriş Çıkış|0|0|0|0|0|0|0|0|0",
            "AYŞE|Giriş Çıkış Menu|0|0|0|0|0|0|0|0|0", "DEMO|Giriş Çıkış|1|1|1|1|1|1|1|1|1" }));
    form->tDBG->first();
    form->rightsUi->HepsiniVer1->trigger();
    EXPECT_EQ(rightsRows().value(0), "AYŞE|Giriş Çıkış|1|1|1|1|1|1|1|1|1");
    // A row typed into the list belongs to the edited form.
    form->tDBG->append();
    form->tDBG->fieldByName("KODU")->setAsString("YENİ");
    form->PostListDataSet();
    EXPECT_EQ(rows("SELECT FORM FROM USERD WHERE KODU='YENİ'"), QStringList { "Giriş Çıkış" });
}

TEST_F(RightsEditor, ARowWithoutACodeNamesNoUser)
{
    run("INSERT INTO [USER] (KODU,ADI,SIFRESI,YGRUBU,YETKISI) VALUES (NULL,'Kodsuz','x',NULL,1)");
    auto form = openEditor();
    form->tDBG->first();
    bool sawCodeless = false;
    for (; !form->tDBG->eof(); form->tDBG->next())
        if (form->tDBG->fieldByName("KODU")->isNull()) {
            sawCodeless = true;
            EXPECT_EQ(form->tDBG->fieldByName("ADI")->asString(), QString());
        }
    EXPECT_TRUE(sawCodeless);
}

TEST_F(RightsEditor, AnOperatorCanNeitherOpenNorChangeIt)
{
    UserLevel = 4;
    ShowRightsEditor(nullptr, QStringLiteral("(FORM='Giriş Çıkış')"));
    EXPECT_EQ(recorder().texts(), QStringList { "Bu İşlemi Yapmak İçin Yetkiniz Yok !" });

    // A window left open from an administrator's session still refuses the operator's posts.
    UserLevel = 5;
    auto form = openEditor();
    UserLevel = 4;
    recorder().clear();
    answer({ mrYes });
    form->rightsUi->KullanclarEkle1->trigger();
    form->tDBG->first();
    form->rightsUi->HepsiniVer1->trigger();
    EXPECT_TRUE(rightsRows().isEmpty());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USERD WHERE LISTE=1 AND EKLE=1"), QStringList { "0" });
}

// "İşlemler" holds the editor's commands: a click on its caption opens them, as on its arrow.
TEST_F(RightsEditor, TheCommandsButtonOpensItsMenuWhereverItIsClicked)
{
    auto form = openEditor();
    auto *button = qobject_cast<QToolButton *>(
        form->ui->BMBarCaption->widgetForAction(form->ui->bbislem->menuAction()));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    QWidget *opened = nullptr;
    QTimer::singleShot(0, [&opened] {
        opened = QApplication::activePopupWidget();
        if (opened)
            opened->close();
    });
    button->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, form->ui->bbislem);
}

// The login reads a user's rights under the user's group: the user's own rows do nothing, and
// the editor says so beside them.
TEST_F(RightsEditor, AUsersRowsOverriddenByTheGroupSaySo)
{
    run("UPDATE [USER] SET GRUBU='ÖNBÜRO' WHERE KODU='AYŞE'");
    run("INSERT INTO USERD (KODU,FORM,LISTE,EKLE) VALUES ('AYŞE','Giriş Çıkış',1,1),"
        "('ÖNBÜRO','Giriş Çıkış',1,0)");
    auto form = openEditor();
    QStringList notes;
    for (form->tDBG->first(); !form->tDBG->eof(); form->tDBG->next())
        if (!form->tDBG->fieldByName("KODU")->isNull())
            notes << form->tDBG->fieldByName("KODU")->asString() + QLatin1Char('=')
                    + form->tDBG->fieldByName("GECERSIZ")->asString();
    EXPECT_EQ(notes,
        (QStringList { QStringLiteral("AYŞE=Geçersiz: ÖNBÜRO grubunun yetkileri uygulanır"),
            QStringLiteral("ÖNBÜRO=") }));
    // The note is a column of the list.
    const int column = form->ui->DBG->columnOf(QStringLiteral("GECERSIZ"));
    ASSERT_GE(column, 0);
    EXPECT_TRUE(form->ui->DBG->columnVisible(column));
}
