#include "forms/SIMPLE.h"
#include "core/SDM.h"
#include "core/VorlaneDB.h"
#include "forms/Help.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"
#include "tests/forms/FormsTestSupport.h"
#include "tests/support/HotelFixture.h"

#include <QCalendar>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

void pressEnter(QWidget *w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

class SimpleDialog : public HotelFixture
{
protected:
    void TearDown() override
    {
        SolarCalendarOn = false;
        UserLevel = 0;
        if (QWidget *help = helpViewer())
            delete help;
        HotelFixture::TearDown();
    }
    db::Connection &company()
    {
        if (!sdm().DB->isOpen())
            sdm().DB->open();
        return *sdm().DB;
    }
    static TFHelp *helpViewer()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *help = qobject_cast<TFHelp *>(w))
                return help;
        return nullptr;
    }
};

} // namespace

TEST_F(SimpleDialog, PostAndCancelGiveTheirModalResults)
{
    for (const auto &[button, result] :
        { std::pair { "BtnPost", int(mrOk) }, std::pair { "BtnVazgec", int(mrCancel) } }) {
        TFSimple dialog;
        dialog.setWindowTitle(QStringLiteral("Deneme"));
        QString title;
        onModal([&, name = QString::fromLatin1(button)](QWidget *w) {
            ASSERT_EQ(w, &dialog);
            title = dialog.Panel2->title();
            dialog.findChild<QPushButton *>(name)->click();
        });
        EXPECT_EQ(dialog.exec(), result);
        EXPECT_EQ(title, QStringLiteral("Deneme"));
    }
}

TEST_F(SimpleDialog, EnterMovesToTheNextFieldExceptInADataGrid)
{
    TFSimple dialog;
    auto *first = new QLineEdit(dialog.Panel3);
    auto *second = new QLineEdit(dialog.Panel3);
    auto *grid = new QTableView(dialog.Panel3);
    grid->setProperty("DBGrid", true);
    auto *layout = new QVBoxLayout(dialog.Panel3);
    for (QWidget *w : { static_cast<QWidget *>(first), static_cast<QWidget *>(second),
             static_cast<QWidget *>(grid) })
        layout->addWidget(w);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    first->setFocus();
    pressEnter(first);
    EXPECT_EQ(dialog.focusWidget(), second);
    grid->setFocus();
    pressEnter(grid);
    EXPECT_EQ(dialog.focusWidget(), grid);
    EXPECT_TRUE(dialog.isVisible()); // Enter never posts the dialog
}

TEST_F(SimpleDialog, RightsDecideThePostButton)
{
    sdm().WriteConfig(
        QStringLiteral("Sipmle Formlar"), QStringLiteral("Yetkilendirme"), QStringLiteral("1"));
    sdm().UserG = QStringLiteral("O'NEIL");
    struct Case
    {
        const char *name;
        int ekle; // -1: no row
        int level;
        bool dropTable;
        bool enabled;
    } cases[] = {
        { "row allows", 1, 0, false, true },
        { "row denies", 0, 5, false, false },
        { "no row, level 1", -1, 1, false, true },
        { "no row, level 0", -1, 0, false, false },
        { "query fails", -1, 5, true, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        recorder().clear();
        company().execute(QStringLiteral("DELETE FROM USERD"));
        if (c.ekle >= 0)
            company().execute(QStringLiteral("INSERT INTO USERD (KODU,FORM,EKLE) VALUES (?,?,?)"),
                { sdm().UserG, QStringLiteral("ODA KARTI"), c.ekle });
        UserLevel = c.level;
        TFSimple dialog;
        dialog.setWindowTitle(QStringLiteral("Oda Kartı"));
        auto *field = new QLineEdit(dialog.Panel3);
        field->setProperty("DataAware", true);
        auto *plain = new QLineEdit(dialog.Panel3);
        if (c.dropTable) {
            // Shown first, then the table goes: the check itself meets the failure.
            dialog.show();
            recorder().clear();
            company().execute(QStringLiteral("ALTER TABLE USERD RENAME TO USERD_X"));
            try {
                dialog.Yetkilendirme(sdm().UserG, dialog.windowTitle());
            } catch (const ui::SilentAbort &) {
                // the failed query was shown and the operation ended
            }
            company().execute(QStringLiteral("ALTER TABLE USERD_X RENAME TO USERD"));
        } else {
            dialog.show();
        }
        EXPECT_EQ(dialog.BtnPost->isEnabled(), c.enabled);
        EXPECT_EQ(recorder().messages.size(), c.dropTable ? 1 : 0);
        EXPECT_EQ(field->isEnabled(), c.enabled);
        EXPECT_TRUE(plain->isEnabled());
        EXPECT_TRUE(dialog.BtnVazgec->isEnabled());
    }
    EXPECT_EQ(TFSimple::RightsSql(QStringLiteral("A'B"), QStringLiteral("Oda Kartı")),
        QStringLiteral("SELECT KODU,FORM,LISTE,EKLE,YENILE,SIL,SEC,COGALT,YAZDIR,RAPOR,DETAY "
                       "FROM USERD WHERE KODU = 'A''B' AND  FORM  = 'ODA KARTI'"));
}

TEST_F(SimpleDialog, CaptionIsRecordedOnceInUsersCfg)
{
    sdm().WriteConfig(
        QStringLiteral("Sistem"), QStringLiteral("Form Adı Kaydet Modu"), QStringLiteral("1"));
    for (int i = 0; i < 2; ++i) {
        TFSimple dialog;
        dialog.setWindowTitle(QStringLiteral("Şifre Değiştir"));
        dialog.show();
        dialog.hide();
    }
    QFile file(path(QStringLiteral("Users.Cfg")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()).count(QStringLiteral("Şifre Değiştir")), 1);
}

TEST_F(SimpleDialog, SolarPickerStandsInForAVisibleDateEdit)
{
    SolarCalendarOn = true;
    TFSimple dialog;
    auto *layout = new QVBoxLayout(dialog.Panel3);
    auto *date = new QDateEdit(QDate(2025, 3, 20), dialog.Panel3);
    date->setObjectName(QStringLiteral("txtTarih"));
    layout->addWidget(date);
    auto *hidden = new QDateEdit(dialog.Panel3);
    hidden->setObjectName(QStringLiteral("txtGizli"));
    hidden->hide();
    dialog.show();

    auto *picker = dialog.findChild<QDateEdit *>(QStringLiteral("PERS_txtTarih"));
    ASSERT_TRUE(picker);
    EXPECT_FALSE(date->isVisible());
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->calendar().name(), QStringLiteral("Jalali"));
    EXPECT_EQ(picker->text(), QStringLiteral("1403/12/30"));
    EXPECT_FALSE(dialog.findChild<QDateEdit *>(QStringLiteral("PERS_txtGizli")));
    picker->setDate(QDate(2025, 3, 21));
    EXPECT_EQ(date->date(), QDate(2025, 3, 21)); // the hidden edit follows the picker
}

TEST_F(SimpleDialog, NonModalDialogFreesItselfWhenClosed)
{
    QPointer<TFSimple> child = new TFSimple;
    child->show();
    child->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(child.isNull());

    TFSimple modal;
    modal.Modal = true;
    modal.show();
    modal.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(modal.testAttribute(Qt::WA_DeleteOnClose));
}

TEST_F(SimpleDialog, HelpShowsTheManualAndNotesOfTheForm)
{
    folder().writeFile(QStringLiteral("Help/FSifreGir"), "Şifre kılavuzu");
    folder().writeFile(QStringLiteral("Help/FSifreGirEk"), "<b>Not</b> <i>bir</i>");
    TFSimple dialog;
    dialog.setObjectName(QStringLiteral("FSifreGir"));
    dialog.SBHelp->click();
    TFHelp *help = helpViewer();
    ASSERT_TRUE(help);
    EXPECT_EQ(help->LDosya->text(), QStringLiteral("FSifreGir"));
    EXPECT_EQ(help->HelpText->toPlainText(), QStringLiteral("Şifre kılavuzu"));
    EXPECT_TRUE(help->HelpText->isReadOnly());
    EXPECT_EQ(help->KullaniciText->toPlainText(), QStringLiteral("Not bir"));

    // A manual in RTF reads as its text.
    folder().writeFile(QStringLiteral("Help/FRtf"),
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Birinci\\par "
        "\\'c7\\u305? ikinci}");
    dialog.setObjectName(QStringLiteral("FRtf"));
    dialog.SBHelp->click();
    EXPECT_EQ(helpViewer(), help); // one shared viewer
    EXPECT_EQ(help->HelpText->toPlainText(), QStringLiteral("Birinci\nÇı ikinci"));
    EXPECT_TRUE(help->KullaniciText->toPlainText().isEmpty());
}

TEST_F(SimpleDialog, HelpNotesAreKeptWhenSavingFailsOrTheUserSaysNo)
{
    TFSimple dialog;
    dialog.setObjectName(QStringLiteral("FNotlar"));
    // A folder where the notes file should be makes every save fail.
    QDir().mkpath(path(QStringLiteral("Help/FNotlarEk")));
    dialog.SBHelp->click();
    TFHelp *help = helpViewer();
    ASSERT_TRUE(help);
    help->KullaniciText->textCursor().insertText(QStringLiteral("önemli not")); // typed

    recorder().answer(mrNo);
    help->BtnKapat->click();
    EXPECT_TRUE(help->isVisible());

    recorder().clear();
    recorder().answer(mrYes);
    help->BtnKapat->click();
    EXPECT_TRUE(help->isVisible());
    ASSERT_EQ(recorder().messages.size(), 2);
    EXPECT_EQ(recorder().messages.at(1).kind, ui::MsgKind::Error);
    EXPECT_TRUE(recorder().messages.at(1).text.contains(QStringLiteral("FNotlarEk")));
    EXPECT_EQ(help->KullaniciText->toPlainText(), QStringLiteral("önemli not"));

    // Saved where it can be, the viewer closes.
    QDir(path(QStringLiteral("Help/FNotlarEk"))).removeRecursively();
    recorder().clear();
    recorder().answer(mrYes);
    help->BtnKapat->click();
    EXPECT_FALSE(help->isVisible());
    EXPECT_EQ(folder().readFile(QStringLiteral("Help/FNotlarEk")), QByteArray("önemli not"));
}
