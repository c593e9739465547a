/*
 * Tests the TFSimple dialog. One group covers how Post and Cancel end it, how Enter and Tab move
 * through its fields and buttons, and that each way of closing runs its close handler once and
 * saves its size. Another covers how user rights enable the post button and data-aware fields, how
 * captions are recorded in Users.Cfg, and the solar date picker. The rest covers the shared TFHelp
 * viewer and its notes files. Globals that change the dialog's behaviour (SolarCalendarOn,
 * UserLevel) and the top-level help viewer outlive a single dialog, so the fixture resets them
 * after every test. Dialogs run under exec get their keys and clicks from an onModal callback,
 * because exec does not return until the dialog closes.
 */
#include "forms/SIMPLE.h"
#include "core/Openers.h"
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "forms/Help.h"
#include "platform/sys/CodePage.h"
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
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Sends only a key press, with no release; sendEvent delivers it at once, so its effect can be
// checked on the next line.
void pressEnter(QWidget *w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Two fields, "first" and "last", in the dialog's client area.
std::pair<QLineEdit *, QLineEdit *> addTwoFields(TFSimple &dialog)
{
    // Both edits live in Panel3, the client area, and the layout adds them in order, so Enter and
    // Tab reach first before last.
    auto *first = new QLineEdit(dialog.Panel3);
    first->setObjectName(QStringLiteral("first"));
    auto *last = new QLineEdit(dialog.Panel3);
    last->setObjectName(QStringLiteral("last"));
    auto *layout = new QVBoxLayout(dialog.Panel3);
    layout->addWidget(first);
    layout->addWidget(last);
    return { first, last };
}

class SimpleDialog : public HotelFixture
{
protected:
    void TearDown() override
    {
        // These globals change how every later dialog behaves, so they go back to off and level 0.
        SolarCalendarOn = false;
        UserLevel = 0;
        // The viewer is one top-level window shared by all dialogs, so it is deleted to keep notes
        // and state from leaking into the next test.
        if (QWidget *help = helpViewer())
            delete help;
        HotelFixture::TearDown();
    }
    db::Connection &company()
    {
        // Opens the company connection on first use only.
        if (!sdm().DB->isOpen())
            sdm().DB->open();
        return *sdm().DB;
    }
    static TFHelp *helpViewer()
    {
        // Returns the first top-level TFHelp found, or null when no viewer has been opened.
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
        // The button name is copied into a QString because the lambda runs later, inside exec.
        onModal([&, name = QString::fromLatin1(button)](QWidget *w) {
            ASSERT_EQ(w, &dialog);
            // The title is read while the dialog is up, to check that Panel2 shows the window
            // title.
            title = dialog.Panel2->title();
            dialog.findChild<QPushButton *>(name)->click();
        });
        EXPECT_EQ(dialog.exec(), result);
        EXPECT_EQ(title, QStringLiteral("Deneme"));
    }
}

TEST_F(SimpleDialog, EnterMovesToTheNextFieldExceptInAGridOrAMultiLineEditor)
{
    TFSimple dialog;
    auto *first = new QLineEdit(QStringLiteral("Konu"), dialog.Panel3);
    auto *body = new QPlainTextEdit(QStringLiteral("Sayın"), dialog.Panel3);
    auto *rich = new QTextEdit(QStringLiteral("Not"), dialog.Panel3);
    auto *shown = new QTextEdit(QStringLiteral("Bilgi"), dialog.Panel3);
    shown->setReadOnly(true);
    auto *grid = new QTableView(dialog.Panel3);
    // Marked with the DBGrid property; the data grid case expects Enter to leave both the focus
    // and the contents alone.
    grid->setProperty("DBGrid", true);
    auto *layout = new QVBoxLayout(dialog.Panel3);
    for (QWidget *w : std::initializer_list<QWidget *> { first, body, rich, shown, grid })
        layout->addWidget(w);
    auto text = [](QWidget *w) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text();
        if (auto *e = qobject_cast<QPlainTextEdit *>(w))
            return e->toPlainText();
        if (auto *e = qobject_cast<QTextEdit *>(w))
            return e->toPlainText();
        return QString();
    };
    const struct
    {
        const char *name;
        QWidget *field, *focusAfter;
        QString textAfter;
    } cases[] = {
        { "line edit", first, body, QStringLiteral("Konu") },
        { "mail body", body, body, QStringLiteral("Sayın\n") },
        { "rich text", rich, rich, QStringLiteral("Not\n") },
        { "read-only text", shown, grid, QStringLiteral("Bilgi") },
        { "data grid", grid, grid, QString() },
    };
    dialog.show();
    // The dialog is made the active window so that setFocus and the focus moves caused by Enter
    // apply as they do in use.
    QApplication::setActiveWindow(&dialog);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.field->setFocus();
        // The cursor goes to the end so the newline that Enter types lands after the text, giving
        // "Sayın\n".
        if (auto *e = qobject_cast<QPlainTextEdit *>(c.field))
            e->moveCursor(QTextCursor::End);
        if (auto *e = qobject_cast<QTextEdit *>(c.field))
            e->moveCursor(QTextCursor::End);
        pressEnter(c.field);
        // Editable multi-line editors keep the focus and gain a newline; the read-only editor
        // passes the focus on to the grid and stays unchanged.
        EXPECT_EQ(dialog.focusWidget(), c.focusAfter);
        EXPECT_EQ(text(c.field), c.textAfter);
    }
    EXPECT_TRUE(dialog.isVisible()); // Enter never posts the dialog
}

TEST_F(SimpleDialog, EnterOnTheLastFieldOrOnAButtonPressesIt)
{
    const struct
    {
        const char *name;
        const char *focus; // the widget that has the focus when Enter comes
        bool closed;
        int result;
    } cases[] = {
        { "first field moves on", "first", false, 0 },
        { "last field confirms", "last", true, int(mrOk) },
        { "cancel button cancels", "BtnVazgec", true, int(mrCancel) },
        { "post button posts", "BtnPost", true, int(mrOk) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TFSimple dialog;
        // Only the second field is kept, because a first-field Enter must land on it.
        QLineEdit *last = addTwoFields(dialog).second;
        bool closed = false;
        QWidget *focusAfter = nullptr;
        onModal([&](QWidget *) {
            QApplication::setActiveWindow(&dialog);
            auto *target = dialog.findChild<QWidget *>(QString::fromLatin1(c.focus));
            target->setFocus();
            pressEnter(target);
            // Read straight after the key, since Enter on the last field or a button closes the
            // dialog at once.
            closed = !dialog.isVisible();
            focusAfter = dialog.focusWidget();
            // A dialog left open is rejected so that exec returns and the loop can go on.
            if (!closed)
                dialog.reject();
        });
        const int result = dialog.exec();
        EXPECT_EQ(closed, c.closed);
        if (c.closed)
            EXPECT_EQ(result, c.result);
        else
            EXPECT_EQ(focusAfter, last);
    }
}

// Tab walks the fields the dialog adds, then its buttons, the help button last: from a password
// field the first Tab reaches "Tamam", not "Help".
TEST_F(SimpleDialog, TabGoesFromTheFieldsToTheButtonsAndTheHelpButtonLast)
{
    TFSimple dialog;
    QLineEdit *first = addTwoFields(dialog).first;
    QStringList visited;
    onModal([&](QWidget *) {
        QApplication::setActiveWindow(&dialog);
        first->setFocus();
        // Five Tabs from the first of two fields go through the two buttons and the help button
        // and wrap back to the first field.
        for (int i = 0; i < 5; ++i) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            // Each Tab is sent to whichever widget has the focus at that moment, as a real key
            // would be.
            QApplication::sendEvent(dialog.focusWidget(), &tab);
            visited << (dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString());
        }
        dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(visited, (QStringList { "last", "BtnPost", "BtnVazgec", "SBHelp", "first" }));
}

// Counts the runs of the close handler.
class CountedDialog : public TFSimple
{
public:
    // Points at a counter the test owns; it must be set before the dialog can close, because
    // FormClose dereferences it.
    int *closes = nullptr;
    void FormClose() override
    {
        // Counts the run first, then calls the base handler so its work, saving the form size,
        // still happens.
        ++*closes;
        TFSimple::FormClose();
    }
};

TEST_F(SimpleDialog, EveryWayOfClosingRunsTheCloseHandlerOnce)
{
    // Turns on automatic saving of form sizes, so each close should write a row to FORMLAR.
    sdm().WriteConfig(QStringLiteral("StdForm"), QStringLiteral("Form Boyutlarını Otomatik Kaydet"),
        QStringLiteral("1"));
    company().execute(QStringLiteral("CREATE TABLE IF NOT EXISTS FORMLAR (FORMADI NVARCHAR(50) "
                                     "NOT NULL PRIMARY KEY, WSTATE INT, WIDTH INT, HEIGHT INT, "
                                     "FLEFT INT, FTOP INT)"));
    const struct
    {
        const char *name;
        void (*close)(TFSimple &);
    } ways[] = {
        { "Kaydet", [](TFSimple &d) { d.BtnPost->click(); } },
        { "Vazgeç", [](TFSimple &d) { d.BtnVazgec->click(); } },
        { "Escape",
            [](TFSimple &d) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&d, &escape);
            } },
        { "the window's close box", [](TFSimple &d) { d.close(); } },
    };
    auto savedWidth
        = [this] { return company().scalar(QStringLiteral("SELECT WIDTH FROM FORMLAR")).toInt(); };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        int closes = 0;
        {
            // Opened without waiting, as a child window: it frees itself.
            company().execute(QStringLiteral("DELETE FROM FORMLAR"));
            // QPointer becomes null when the dialog deletes itself, which is how the test sees the
            // self-deletion.
            QPointer<CountedDialog> child = new CountedDialog;
            child->closes = &closes;
            child->resize(431, 287);
            child->show();
            // The width is read after show, and this is the value expected in FORMLAR.
            const int width = child->width();
            way.close(*child);
            // Delivers the deferred deletion queued on close, so the child is really gone before
            // the pointer is checked.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(child.isNull());
            EXPECT_EQ(closes, 1);
            EXPECT_EQ(savedWidth(), width);
        }
        {
            // Shown modally: its opener frees it.
            company().execute(QStringLiteral("DELETE FROM FORMLAR"));
            closes = 0;
            CountedDialog modal;
            modal.closes = &closes;
            // Marked modal, so it must not delete itself on close: it lives on the stack and would
            // otherwise be freed twice.
            modal.Modal = true;
            modal.resize(433, 289);
            int width = 0;
            onModal([&](QWidget *) {
                width = modal.width();
                way.close(modal);
            });
            modal.exec();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The flag stays off after every way of closing, which is why the stack object is not
            // freed twice.
            EXPECT_FALSE(modal.testAttribute(Qt::WA_DeleteOnClose));
            EXPECT_EQ(closes, 1);
            EXPECT_EQ(savedWidth(), width);
        }
    }
}

TEST_F(SimpleDialog, RightsDecideThePostButton)
{
    // Turns on the rights check, so that showing a dialog looks up the user's USERD row for its
    // caption.
    sdm().WriteConfig(
        QStringLiteral("Sipmle Formlar"), QStringLiteral("Yetkilendirme"), QStringLiteral("1"));
    // The quote in the group code tests escaping: RightsSql doubles it, as the last check shows
    // with 'A''B'.
    sdm().UserG = QStringLiteral("O'NEIL");
    struct Case
    {
        const char *name;
        // The case list shows that a USERD row decides whatever the level, and that without a row
        // level 1 enables the post button and level 0 does not.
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
        // Only fields marked DataAware follow the post button; the plain edit must stay enabled in
        // every case.
        field->setProperty("DataAware", true);
        auto *plain = new QLineEdit(dialog.Panel3);
        if (c.dropTable) {
            // Shown first, then the table goes: the check itself meets the failure.
            dialog.show();
            recorder().clear();
            // Renaming the table makes the rights query fail; it is renamed back before the checks
            // so later cases find it.
            company().execute(QStringLiteral("ALTER TABLE USERD RENAME TO USERD_X"));
            try {
                // show has already run the check against the intact table, so the check is called
                // again to meet the failure.
                dialog.Yetkilendirme(sdm().UserG, dialog.windowTitle());
            } catch (const ui::SilentAbort &) {
                // the failed query was shown and the operation ended
            }
            company().execute(QStringLiteral("ALTER TABLE USERD_X RENAME TO USERD"));
        } else {
            dialog.show();
        }
        EXPECT_EQ(dialog.BtnPost->isEnabled(), c.enabled);
        // Only the failing query shows a message; a denial by a row or by the level is silent.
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
    // Turns on recording of form captions in Users.Cfg.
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
    // The same caption shown twice appears in the file once.
    EXPECT_EQ(QString::fromUtf8(file.readAll()).count(QStringLiteral("Şifre Değiştir")), 1);
    file.close();

    // A list copied from a Windows station keeps its code page, its lines and their ends.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is rewritten in code page 1254 with CRLF line ends; after two more dialogs, only
    // the caption that was missing is added, in the same encoding and with the same line ends.
    file.write(sys::encode(QStringLiteral("Kullanıcılar\r\nŞifre Değiştir\r\n"), "CP1254"));
    file.close();
    for (const char *caption : { "Şifre Değiştir", "Oda Kartı Ayarları" }) {
        TFSimple dialog;
        dialog.setWindowTitle(QString::fromUtf8(caption));
        dialog.show();
        dialog.hide();
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
        sys::encode(
            QStringLiteral("Kullanıcılar\r\nŞifre Değiştir\r\nOda Kartı Ayarları\r\n"), "CP1254"));
}

TEST_F(SimpleDialog, SolarPickerStandsInForAVisibleDateEdit)
{
    // With the solar calendar on, each visible QDateEdit gets a Jalali picker named with "PERS_"
    // before its own name.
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
    // 2025-03-20 is the last day of the leap year 1403, the same date PersianDateTest checks.
    EXPECT_EQ(picker->text(), QStringLiteral("1403/12/30"));
    // A hidden date edit gets no picker.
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
    // A dialog that does not wait deletes itself once the deferred deletion is delivered.
    EXPECT_TRUE(child.isNull());

    TFSimple modal;
    modal.Modal = true;
    modal.show();
    modal.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A modal dialog keeps the delete-on-close flag off, so its owner frees it.
    EXPECT_FALSE(modal.testAttribute(Qt::WA_DeleteOnClose));
}

TEST_F(SimpleDialog, HelpShowsTheManualAndNotesOfTheForm)
{
    // The manual is read from Help/<object name> and the notes from the same name with "Ek" added.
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
    // The HTML notes are rendered, so their plain text has no tags.
    EXPECT_EQ(help->KullaniciText->toPlainText(), QStringLiteral("Not bir"));

    // A manual in RTF reads as its text.
    folder().writeFile(QStringLiteral("Help/FRtf"),
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Birinci\\par "
        "\\'c7\\u305? ikinci}");
    dialog.setObjectName(QStringLiteral("FRtf"));
    dialog.SBHelp->click();
    EXPECT_EQ(helpViewer(), help); // one shared viewer
    // The RTF manual is shown as its text, with the paragraph break as a newline; no notes file
    // exists for FRtf, so the notes pane is empty.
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

    // Answering No to the question asked on close keeps the viewer open with the notes.
    recorder().answer(mrNo);
    help->BtnKapat->click();
    EXPECT_TRUE(help->isVisible());

    recorder().clear();
    recorder().answer(mrYes);
    help->BtnKapat->click();
    EXPECT_TRUE(help->isVisible());
    // Two messages: the question, then an error that names the notes file.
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
    // The save writes the plain text as UTF-8 bytes.
    EXPECT_EQ(folder().readFile(QStringLiteral("Help/FNotlarEk")), QByteArray("önemli not"));
}

TEST_F(SimpleDialog, HelpWritesOnlyAnEditedNoteAndInTheFormatItWasRead)
{
    const struct
    {
        const char *name;
        QByteArray file;
        QString shown;
    } cases[] = {
        { "HTML", "<p><b>Kasa</b> sabah sayılır</p>", QStringLiteral("Kasa sabah sayılır") },
        { "RTF",
            "{\\rtf1\\ansi\\ansicpg1254{\\fonttbl{\\f0 Arial;}}\\f0 Kasa\\par "
            "sabah say\\u305?l\\u305?r}",
            QStringLiteral("Kasa\nsabah sayılır") },
        { "plain UTF-8", QStringLiteral("Kasa sabah sayılır").toUtf8(),
            QStringLiteral("Kasa sabah sayılır") },
        { "plain Windows-1254", sys::encode(QStringLiteral("Kasa sabah sayılır"), "CP1254"),
            QStringLiteral("Kasa sabah sayılır") },
    };
    TFSimple dialog;
    dialog.setObjectName(QStringLiteral("FKasa"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recorder().clear();
        folder().writeFile(QStringLiteral("Help/FKasaEk"), c.file);
        dialog.SBHelp->click();
        TFHelp *help = helpViewer();
        ASSERT_TRUE(help);
        EXPECT_EQ(help->KullaniciText->toPlainText(), c.shown);

        // Read and closed: the file stays as it was, and nobody is asked.
        help->BtnKapat->click();
        EXPECT_FALSE(help->isVisible());
        EXPECT_EQ(folder().readFile(QStringLiteral("Help/FKasaEk")), c.file);
        EXPECT_TRUE(recorder().messages.isEmpty());

        // Edited: saved in the format it came in, and read back with the edit.
        dialog.SBHelp->click();
        QTextCursor cursor(help->KullaniciText->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral(" (Şule)"));
        recorder().answer(mrYes);
        help->BtnKapat->click();
        EXPECT_FALSE(help->isVisible());
        const QByteArray saved = folder().readFile(QStringLiteral("Help/FKasaEk"));
        // HTML is written back as markup and RTF as RTF; both plain cases, the 1254 one included,
        // are written back as UTF-8 text.
        if (c.file.startsWith("<"))
            EXPECT_TRUE(Qt::mightBeRichText(QString::fromUtf8(saved)));
        else if (c.file.startsWith("{"))
            EXPECT_TRUE(saved.startsWith("{\\rtf"));
        else
            EXPECT_EQ(saved, (c.shown + QStringLiteral(" (Şule)")).toUtf8());
        dialog.SBHelp->click();
        EXPECT_EQ(help->KullaniciText->toPlainText(), c.shown + QStringLiteral(" (Şule)"));
        if (c.file.startsWith("<")) {
            QTextCursor first(help->KullaniciText->document());
            // Position 1 lies inside "Kasa", which was bold in the HTML, so the saved markup kept
            // its formatting.
            first.setPosition(1);
            EXPECT_EQ(first.charFormat().fontWeight(), QFont::Bold) << "the markup is kept";
        }
        // Hidden so that the next case opens the viewer afresh.
        help->hide();
    }
}

TEST_F(SimpleDialog, HelpOfADialogThatWaitsCanBeReadAndClosed)
{
    folder().writeFile(QStringLiteral("Help/FSifreGir"), "Şifre kılavuzu");
    TFSimple dialog;
    dialog.setObjectName(QStringLiteral("FSifreGir"));
    dialog.Modal = true;
    QWidget *onTop = nullptr;
    QWidget *afterClose = nullptr;
    onModal([&](QWidget *) {
        dialog.SBHelp->click();
        // Opened from a dialog that waits, the viewer becomes the active modal widget, so it is
        // not blocked beneath the dialog.
        onTop = QApplication::activeModalWidget();
        if (TFHelp *help = helpViewer())
            help->BtnKapat->click();
        // After the viewer closes, the waiting dialog is modal again.
        afterClose = QApplication::activeModalWidget();
        dialog.BtnVazgec->click();
    });
    dialog.exec();
    // The waiting dialog would block a viewer below it; the viewer goes on top instead.
    ASSERT_TRUE(helpViewer());
    EXPECT_EQ(onTop, helpViewer());
    EXPECT_EQ(afterClose, &dialog);

    // Opened from a dialog that does not wait, the viewer blocks nothing.
    TFSimple child;
    child.setObjectName(QStringLiteral("FCocuk"));
    child.show();
    child.SBHelp->click();
    EXPECT_TRUE(helpViewer()->isVisible());
    // Opened from a dialog that does not wait, the viewer is shown without being modal.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(SimpleDialog, HelpAsksBeforeEditedNotesGiveWayToAnotherForm)
{
    TFSimple first;
    first.setObjectName(QStringLiteral("FBir"));
    TFSimple second;
    second.setObjectName(QStringLiteral("FIki"));
    first.SBHelp->click();
    TFHelp *help = helpViewer();
    ASSERT_TRUE(help);
    // Typing into the notes marks them edited, so switching to another form must ask first.
    help->KullaniciText->textCursor().insertText(QStringLiteral("yarım not"));

    recorder().answer(mrNo); // the edits stay on screen with their form
    second.SBHelp->click();
    EXPECT_EQ(help->LDosya->text(), QStringLiteral("FBir"));
    EXPECT_EQ(help->KullaniciText->toPlainText(), QStringLiteral("yarım not"));

    recorder().answer(mrYes);
    second.SBHelp->click();
    EXPECT_EQ(help->LDosya->text(), QStringLiteral("FIki"));
    // Answering Yes saves the first form's notes before the viewer loads the second form; the two
    // messages are the two questions.
    EXPECT_EQ(folder().readFile(QStringLiteral("Help/FBirEk")), QByteArray("yarım not"));
    EXPECT_EQ(recorder().messages.size(), 2);
}

// A Turkish desk reads the help button, the help viewer and the system password prompt in
// Turkish; another desk in English.
TEST_F(SimpleDialog, TheHelpAndThePasswordPromptSpeakTheDesksLanguage)
{
    // The expected texts depend on the system language, so the test passes on a Turkish desk and
    // on any other.
    const bool turkish = TFSDM::IsSystemLanguageTurkish();
    TFSimple dialog;
    EXPECT_EQ(dialog.SBHelp->text(), turkish ? QStringLiteral("&Yardım") : QStringLiteral("&Help"));
    dialog.SBHelpClick();
    ASSERT_TRUE(helpViewer());
    EXPECT_EQ(helpViewer()->windowTitle(),
        turkish ? QStringLiteral("Yardım") : QStringLiteral("Help"));

    QString caption;
    const openers::PasswordPromptFn saved = openers::PasswordPrompt();
    // The prompt is swapped for a function that records the caption it is asked with and refuses,
    // so AskSystemPassword returns false without any input.
    openers::PasswordPrompt() = [&caption](const QString &asked, QString &) {
        caption = asked;
        return false;
    };
    EXPECT_FALSE(sdm().AskSystemPassword());
    // The saved prompt is put back so that later tests get the real one.
    openers::PasswordPrompt() = saved;
    EXPECT_EQ(caption,
        turkish ? QStringLiteral("Lütfen Sistem Şifresini Giriniz")
                : QStringLiteral("Please Enter System Password"));
}
