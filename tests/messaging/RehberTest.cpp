// The phone book over the hotel's REHBER table, and every button of the messaging windows.
#include "messaging/Rehber.h"
#include "core/Openers.h"
#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/DMStdTablo.h"
#include "data/VorlaneDB.h"
#include "forms/FormLinks.h"
#include "forms/StdDevUi.h"
#include "messaging/SendSMSUi.h"
#include "messaging/StdFtp.h"
#include "platform/db/Query.h"
#include "platform/grid/GridView.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/Application.h"
#include "platform/ui/ModalResult.h"
#include "tests/support/HotelFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class Rehber : public HotelFixture
{
protected:
    // Creates the tables of the TFDMSTDTABLO module, which include REHBER, and sets a user level
    // and user name for the forms. TearDown puts UserLevel back to 0 so later tests do not inherit
    // it.
    void SetUp() override
    {
        HotelFixture::SetUp();
        sdm().CreateTablesFromModule<TFDMSTDTABLO>();
        UserLevel = 5;
        sdm().UserG = QStringLiteral("TEST");
    }
    void TearDown() override
    {
        UserLevel = 0;
        HotelFixture::TearDown();
    }
    void run(const QString &sql) { sdm().DB->execute(sql); }
    // Lists every name in sorted order, with NULL names shown as "(boş)" so that nameless entries
    // are counted too.
    QStringList names()
    {
        QStringList out;
        std::unique_ptr<db::Query> q = (sdm().OpenQuery(
            QStringLiteral("SELECT IFNULL(ADISOYADI,'(boş)') FROM REHBER ORDER BY 1")));
        for (; !q->eof(); q->next())
            out << q->field(0)->asString();
        return out;
    }
};

// The first block runs with no CARI table. The copy must report the missing table under its own
// name, not the raw SQLite text, and the list must stay open.
TEST_F(Rehber, CustomerCardsAreCopiedOnceEvenBesideANamelessEntry)
{
    {
        // Without the customer table: the error is said and the book stays listed.
        TFRehber form;
        form.show();
        QApplication::processEvents();
        // Queues the answer to the confirmation question before MCariClick asks it.
        recorder().answer(mrYes);
        ui::guarded([&] { form.MCariClick(); });
        const QString said = recorder().texts().join(u'\n');
        EXPECT_TRUE(said.contains(u"Cari kartlar tablosu (CARI)")) << said.toStdString();
        EXPECT_FALSE(said.contains(u"no such table")) << said.toStdString();
        EXPECT_TRUE(form.tDBG->active());
        recorder().clear();
    }
    // The "IS NULL AND IS NULL" branch is needed because "=" never matches NULL. Without it, a
    // nameless card would be copied again on every run.
    EXPECT_EQ(TFRehber::CariImportSql(),
        u"INSERT INTO REHBER ( ADISOYADI, ISADRES, ISADRES2, EMAIL, CEPTEL, ISFAXNO, ISTEL, "
        u"ISTEL2,GRUBU,ISADRES3 )  SELECT CARI.UNVANI, CARI.ADRES1, CARI.ADRES2, CARI.EMAIL, "
        u"CARI.GSM, CARI.FAX, CARI.TEL1, CARI.TEL2,CARI.GRUBU,CARI.STATUSU FROM CARI WHERE  NOT "
        u"EXISTS (SELECT 1 FROM REHBER WHERE REHBER.ADISOYADI = CARI.UNVANI OR "
        u"(REHBER.ADISOYADI IS NULL AND CARI.UNVANI IS NULL) )");
    run(QStringLiteral(
        "CREATE TABLE CARI (UNVANI NVARCHAR(50), ADRES1 NVARCHAR(50), ADRES2 "
        "NVARCHAR(50), EMAIL NVARCHAR(50), GSM NVARCHAR(20), FAX NVARCHAR(20), TEL1 "
        "NVARCHAR(20), TEL2 NVARCHAR(20), GRUBU NVARCHAR(20), STATUSU NVARCHAR(20))"));
    run(QStringLiteral("INSERT INTO REHBER (ADISOYADI) VALUES (NULL), ('Var Olan')"));
    // 'Var Olan' already exists and is skipped. Both 'Yeni A' rows are copied, since the NOT
    // EXISTS check does not see rows added by the same statement. The NULL card matches the
    // existing nameless entry. That gives 2 old plus 2 new, which is 4.
    run(QStringLiteral("INSERT INTO CARI (UNVANI, GSM) VALUES ('Var Olan','1'), ('Yeni A','2'), "
                       "('Yeni A','3'), (NULL,'4')"));
    TFRehber form;
    form.show();
    QApplication::processEvents();
    recorder().answer(mrYes);
    ui::guarded([&] { form.MCariClick(); });
    EXPECT_EQ(names(),
        (QStringList { QStringLiteral("(boş)"), QStringLiteral("Var Olan"),
            QStringLiteral("Yeni A"), QStringLiteral("Yeni A") }));
    EXPECT_TRUE(form.tDBG->active());
    EXPECT_EQ(form.tDBG->recordCount(), 4);
    // A second run adds nothing: the untitled card is already in the book.
    recorder().answer(mrYes);
    ui::guarded([&] { form.MCariClick(); });
    EXPECT_EQ(form.tDBG->recordCount(), 4);
}

// The record page shows the entry the list stands on, wherever the list moves: its summary,
// its addresses and its notes; a choice in "Grubu" or "Cins." is an edit of that entry.
TEST_F(Rehber, TheRecordPageFollowsTheCurrentEntryAndItsChoicesEditIt)
{
    // Ali has every field, Ayşe has some, and Can has mostly NULLs. This shows that moving to a
    // row with fewer values clears the fields of the row before.
    run(QStringLiteral(
        "INSERT INTO REHBER (ADISOYADI, GRUBU, CINSIYETI, EVADRES, WEB, NOTLAR) VALUES "
        "('Ali', 'VIP', 'Bay', 'Ev 1', 'ali.example', 'Ali not'), "
        "('Ayşe', 'BASIN', 'Bayan', 'Ev 2', NULL, NULL), "
        "('Can', 'KULÜP', NULL, NULL, NULL, NULL)"));
    TFRehber form;
    form.show();
    QApplication::processEvents();
    ASSERT_EQ(form.tDBG->recordCount(), 3);
    auto *groups = form.findChild<QComboBox *>(QStringLiteral("DBGrup"));
    auto *sexes = form.findChild<QComboBox *>(QStringLiteral("DBCins"));
    auto *home = form.findChild<QLineEdit *>(QStringLiteral("edEVADRES"));
    auto *notes = form.findChild<QPlainTextEdit *>(QStringLiteral("memNOTLAR"));
    ASSERT_TRUE(groups && sexes && home && notes);

    // The pages the entry is read on.
    auto *summary = form.findChild<QGroupBox *>(QStringLiteral("GBOzet"));
    auto *pages = form.findChild<QTabWidget *>(QStringLiteral("PCRehber"));
    ASSERT_TRUE(summary && pages);
    EXPECT_EQ(summary->title(), u"Özet Bilgi");
    EXPECT_TRUE(summary->isAncestorOf(groups) && summary->isAncestorOf(sexes));
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(0), u"Adresler");
    EXPECT_EQ(pages->tabText(1), u"Notlar");
    // The web and e-mail buttons and the address edits must sit on the first page, "Adresler".
    for (const char *name : { "btnWeb", "btnEmail", "edEVADRES", "edISADRES" })
        EXPECT_TRUE(pages->widget(0)->isAncestorOf(form.findChild<QWidget *>(QLatin1String(name))))
            << name;
    EXPECT_TRUE(pages->widget(1)->isAncestorOf(notes));

    const struct
    {
        const char *name;
        const char *group;
        const char *sex;
        const char *home;
        const char *notes;
    } rows[] = { { "Ali", "VIP", "Bay", "Ev 1", "Ali not" },
        { "Ayşe", "BASIN", "Bayan", "Ev 2", "" }, { "Can", "KULÜP", "", "", "" } };
    QTableView *list = form.ui->DBG->tableView();
    const int nameColumn = form.ui->DBG->columnOf(QStringLiteral("ADISOYADI"));
    // The order 1, 2, 0 moves down and then back up to the first row. Every change of the current
    // row must refresh the fields, and NULL values are shown as empty text.
    for (int row : { 1, 2, 0 }) {
        SCOPED_TRACE(rows[row].name);
        // The user moves the list to the row, as with a click or the arrow keys.
        list->setCurrentIndex(list->model()->index(row, nameColumn));
        QApplication::processEvents();
        ASSERT_EQ(form.tDBG->fieldByName(QStringLiteral("ADISOYADI"))->asString(),
            QString::fromUtf8(rows[row].name));
        EXPECT_EQ(groups->currentText(), QString::fromUtf8(rows[row].group));
        EXPECT_EQ(sexes->currentText(), QString::fromUtf8(rows[row].sex));
        EXPECT_EQ(home->text(), QString::fromUtf8(rows[row].home));
        EXPECT_EQ(notes->toPlainText(), QString::fromUtf8(rows[row].notes));
    }
    // Only moving through the list must not start an edit.
    EXPECT_EQ(form.tDBG->state(), db::dsBrowse);

    // Choosing "Bayan" for Ali edits his entry, and the save stores it.
    sexes->setCurrentIndex(sexes->findText(QStringLiteral("Bayan")));
    // QComboBox::setCurrentIndex does not emit activated, which comes only from a user's choice,
    // so the test emits it. That signal is what puts the current entry, Ali, into edit mode.
    emit sexes->activated(sexes->currentIndex());
    EXPECT_EQ(form.tDBG->state(), db::dsEdit);
    form.tDBG->post();
    EXPECT_EQ(
        sdm().SqlLookupText(QStringLiteral("SELECT CINSIYETI FROM REHBER WHERE ADISOYADI='Ali'")),
        u"Bayan");
}

TEST_F(Rehber, MailAndWebLinksTakeOnlyPlainAddresses)
{
    // Empty entries are dropped and the rest are joined with commas.
    EXPECT_EQ(TFRehber::MailtoFor({ QStringLiteral("a@otel.example"), QString(),
                  QStringLiteral("b@otel.example") }),
        u"mailto:a@otel.example,b@otel.example");
    EXPECT_EQ(
        TFRehber::MailtoFor({ QStringLiteral("x@y.example?cc=z@w.example"),
            QStringLiteral("k@y.example&attach=/etc/passwd"), QStringLiteral("c@d.example") }),
        u"mailto:c@d.example");
    EXPECT_EQ(TFRehber::MailtoFor({ QStringLiteral("bozuk") }), QString());
    // The second argument becomes the body, percent-encoded from UTF-8. Spaces become %20 and "&"
    // becomes %26.
    EXPECT_EQ(TFRehber::MailtoFor({ QStringLiteral("a@b.example") }, QStringLiteral("Ali & Ayşe")),
        u"mailto:a@b.example?body=Ali%20%26%20Ay%C5%9Fe");
    struct Case
    {
        const char *value;
        const char *url;
    } cases[] = { { "www.otel.example", "http://www.otel.example" },
        { "https://otel.example/a b", "https://otel.example/a%20b" }, { "javascript:alert(1)", "" },
        { "file:///etc/passwd", "" }, { "ftp://x.example", "" }, { "", "" } };
    for (const Case &c : cases)
        EXPECT_EQ(TFRehber::WebUrlFor(QString::fromUtf8(c.value)), QString::fromUtf8(c.url))
            << c.value;
}

TEST_F(Rehber, SmsGoesToTheSelectedRowsLastFirstAndNoOpensNothing)
{
    run(QStringLiteral("INSERT INTO REHBER (ADISOYADI, CEPTEL) VALUES ('A','5551'), ('B',''), "
                       "('C','5553')"));
    QStringList numbers;
    int opened = 0;
    // The runner that opens the SMS window is replaced so nothing is shown. It counts the openings
    // and keeps the numbers it was given, and the previous runner is put back at the end.
    auto previous = TFRehber::SmsWindowRunner();
    TFRehber::SmsWindowRunner() = [&](TFSendSMS &sms) {
        ++opened;
        numbers = sms.PhoneBookNumbers();
        return int(mrCancel);
    };
    {
        TFRehber form;
        form.show();
        QApplication::processEvents();
        form.ui->DBG->selectAll();
        // Answering No to the question about the 3 selected rows must open no window.
        recorder().answer(mrNo);
        form.F2SMSGnder1Click();
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(recorder().messages.last().text,
            u"3 Adet Seçili Kayıda SMS Gönderilecektir. Emin misiniz ? ");
        recorder().answer(mrYes);
        form.F2SMSGnder1Click();
        EXPECT_EQ(opened, 1);
        // All three rows arrive, last row first, and B's empty number is kept in its place.
        EXPECT_EQ(
            numbers, (QStringList { QStringLiteral("5553"), QString(), QStringLiteral("5551") }));

        // Chosen one by one, C before A: A, the last chosen, goes first.
        QItemSelectionModel *selection = form.ui->DBG->tableView()->selectionModel();
        selection->clearSelection();
        // C is selected before A, so A comes first and the order follows selection, not row order.
        for (int row : { 2, 0 })
            selection->select(form.ui->DBG->tableView()->model()->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        recorder().answer(mrYes);
        form.F2SMSGnder1Click();
        EXPECT_EQ(opened, 2);
        EXPECT_EQ(numbers, (QStringList { QStringLiteral("5551"), QStringLiteral("5553") }));
    }
    TFRehber::SmsWindowRunner() = previous;
}

TEST_F(Rehber, ModuleOneHidesTheCustomerCardCopyAndTheListsComeFromOptionFiles)
{
    // The module number is global, so it is saved and put back before the second form is built.
    const int before = ActiveModuleNo;
    ActiveModuleNo = 1;
    {
        TFRehber form;
        form.show();
        QApplication::processEvents();
        EXPECT_FALSE(form.MCari->isVisible());
        auto *groups = form.findChild<QComboBox *>(QStringLiteral("DBGrup"));
        auto *sexes = form.findChild<QComboBox *>(QStringLiteral("DBCins"));
        ASSERT_TRUE(groups && sexes);
        // Only two sexes are offered. The ninth group, "ÖĞRENCİ", comes from the default
        // TelGrup.txt that the form writes into the option folder.
        EXPECT_EQ(sexes->count(), 2);
        EXPECT_EQ(groups->itemText(8), u"ÖĞRENCİ");
        EXPECT_TRUE(QFileInfo::exists(sdm().GetOptFolder() + QStringLiteral("TelGrup.txt")));
        auto previous = TFRehber::OptionFileEditor();
        // Stands in for the option editor by writing two groups into the file. The click must then
        // reload the combo box from that file.
        TFRehber::OptionFileEditor() = [](QWidget *, const QString &file) {
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            f.write("MISAFIR\nPERSONEL\n");
            return true;
        };
        form.findChild<QPushButton *>(QStringLiteral("SpeedButton1"))->click();
        TFRehber::OptionFileEditor() = previous;
        EXPECT_EQ(groups->count(), 2);
        EXPECT_EQ(groups->itemText(1), u"PERSONEL");
    }
    ActiveModuleNo = before;
    TFRehber form;
    form.show();
    QApplication::processEvents();
    EXPECT_TRUE(form.MCari->isVisible());
}

// The group list as a Windows program left it (Windows-1254, CRLF): its editor shows the Turkish
// letters, and what is saved stays in that code page and those line ends.
TEST_F(Rehber, GroupListEditorKeepsAWindowsListsLettersCodePageAndLineEnds)
{
    // Writes the group list in Windows-1254 with CRLF line ends, the way a Windows program would
    // leave it.
    const QString file = sdm().GetOptFolder() + QStringLiteral("TelGrup.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sys::encode(QStringLiteral("ÖĞRENCİ\r\nİŞADAMI\r\n"), "CP1254"));
    }
    TFRehber form;
    form.show();
    QApplication::processEvents();
    QString shown;
    QTimer edit;
    edit.setInterval(10);
    // The button click blocks inside the editor's modal loop, so a repeating timer watches for the
    // "FOptEditor" dialog. It stops on the first match, appends "ŞOFÖR" with no line end and
    // presses "Kaydet".
    QObject::connect(&edit, &QTimer::timeout, [&] {
        auto *dialog = QApplication::activeModalWidget();
        if (!dialog || dialog->objectName() != u"FOptEditor")
            return;
        edit.stop();
        auto *memo = dialog->findChild<QPlainTextEdit *>(QStringLiteral("memOpt"));
        shown = memo->toPlainText();
        memo->setPlainText(shown + QStringLiteral("ŞOFÖR"));
        for (auto *button : dialog->findChildren<QPushButton *>())
            if (button->text() == u"Kaydet")
                button->click();
    });
    edit.start();
    form.findChild<QPushButton *>(QStringLiteral("SpeedButton1"))->click();
    // The editor shows the text decoded and with LF line ends.
    EXPECT_EQ(shown, QStringLiteral("ÖĞRENCİ\nİŞADAMI\n"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The saved file is again Windows-1254 with CRLF, and a CRLF is added after the new last line.
    EXPECT_EQ(
        f.readAll(), sys::encode(QStringLiteral("ÖĞRENCİ\r\nİŞADAMI\r\nŞOFÖR\r\n"), "CP1254"));
    auto *groups = form.findChild<QComboBox *>(QStringLiteral("DBGrup"));
    // The combo box is reloaded from the saved file, so the new group is the third item.
    EXPECT_EQ(groups->count(), 3);
    EXPECT_EQ(groups->itemText(2), u"ŞOFÖR");
}

TEST_F(Rehber, TheStationOpensThePhoneBookDocumentsAndFtpThroughTheRegisteredOpeners)
{
    // The documents and FTP openers must be registered before the phone book is opened through
    // links.
    EXPECT_TRUE(links::DocumentsOpener());
    EXPECT_TRUE(openers::FtpTransfer().downloadFiles && openers::FtpTransfer().uploadFiles
        && openers::FtpTransfer().downloadDirectory);
    ASSERT_TRUE(links::PhoneBookOpener());
    // The phone book opens modally: it is looked at and closed once it is up.
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    // OpenPhoneBook blocks while the book is modal, so the check runs from a timer. The seen flag
    // keeps it from acting twice before the window closes.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *book = qobject_cast<TFRehber *>(QApplication::activeModalWidget());
        if (!book || !book->isVisible() || seen)
            return;
        poll.stop();
        seen = true;
        EXPECT_EQ(book->windowTitle(), u"Rehber");
        EXPECT_TRUE(book->tDBG->active());
        book->close();
    });
    poll.start();
    links::OpenPhoneBook(nullptr);
    EXPECT_TRUE(seen) << recorder().texts().join(u'\n').toStdString();
}

TEST_F(Rehber, OverAModalListThePhoneBookOpensModallySoItTakesInput)
{
    const bool mdi = MdiModeOn;
    // MDI mode is turned on to show that even then the book opens modally over a modal dialog. If
    // it did not, the dialog would keep the input.
    MdiModeOn = true;
    QDialog list;
    bool bookWasModal = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *book = qobject_cast<TFRehber *>(QApplication::activeModalWidget());
            book && book->isVisible()) {
            poll.stop();
            bookWasModal = true;
            book->close();
        }
    });
    // Once the list is up, the phone book is asked for from it; then the list goes.
    QTimer::singleShot(0, &list, [&] {
        poll.start();
        links::OpenPhoneBook(&list);
        poll.stop();
        list.close();
    });
    list.exec();
    MdiModeOn = mdi;
    EXPECT_TRUE(bookWasModal);
    // Deletes any phone book windows left at top level so that later tests do not find them.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TFRehber *>(w))
            delete w;
}

// Every button and command of the windows, pressed with nothing filled in and every question
// answered No: each answers with a message or does nothing, and the windows stay usable.
TEST_F(Rehber, EveryButtonOfTheMessagingWindowsAnswersWithoutHarm)
{
    auto previous = TFRehber::SmsWindowRunner();
    // Every SMS window the book opens is cancelled at once.
    TFRehber::SmsWindowRunner() = [](TFSendSMS &) { return int(mrCancel); };
    {
        TFRehber form;
        form.show();
        QApplication::processEvents();
        // Each command gets a queued No before it is triggered, so every question it asks is
        // declined.
        for (QAction *action : { form.ekEtiketBas1, form.KkZarfBas1, form.BykZarfBas1,
                 form.F2SMSGnder1, form.MCari, form.F4EMailAt1 }) {
            recorder().answer(mrNo);
            action->trigger();
        }
        for (const char *name : { "btnWeb", "btnEmail" })
            form.findChild<QPushButton *>(QLatin1String(name))->click();
        EXPECT_TRUE(form.isVisible());
        // A label design that is not there is said, not printed blank.
        recorder().clear();
        // Saying Yes to printing labels with no label design must produce at least two messages,
        // the question and the missing design, rather than a blank print.
        recorder().answer(mrYes);
        form.ekEtiketBas1->trigger();
        EXPECT_GE(recorder().messages.size(), 2) << recorder().texts().join(u'\n').toStdString();
        EXPECT_TRUE(form.isVisible());
    }
    TFRehber::SmsWindowRunner() = previous;

    TFSendSMS sms;
    sms.show();
    // Every button except Vazgec is pressed with the form empty. Each enabled button other than
    // BitBtn1 must say something, and Vazgec is pressed last to close the form with mrCancel.
    for (QPushButton *button : sms.findChildren<QPushButton *>()) {
        if (button == sms.ui->BtnVazgec)
            continue;
        recorder().clear();
        ui::guarded([&] { button->click(); });
        SCOPED_TRACE(button->objectName().toStdString());
        if (button->isEnabled() && button != sms.ui->BitBtn1) {
            EXPECT_FALSE(recorder().messages.isEmpty());
        }
    }
    sms.ui->BtnVazgec->click();
    EXPECT_EQ(sms.result(), mrCancel);

    TFStdFtp ftp;
    ftp.show();
    ftp.btnKapat->click();
    EXPECT_FALSE(ftp.isVisible());
}

} // namespace

// The phone book's record page with its twelve business address rows fits a 1280x800 screen
// under a window manager's title bar.
TEST_F(Rehber, TheWindowFitsAScreenOf800LinesUnderATitleBar)
{
    TFRehber form;
    form.show();
    QApplication::processEvents();
    // The height allowed for the title bar is assumed here, so 770 lines are left for the form.
    const int titleBar = 30;
    EXPECT_LE(form.minimumSizeHint().height(), 800 - titleBar);
    EXPECT_LE(form.minimumSizeHint().width(), 1280);
}

// With the solar calendar on, the record page's birth date (a line edit bound to a date field)
// is shown and picked in a Persian picker that follows the entry and writes what is picked.
TEST_F(Rehber, TheBirthDateOfTheRecordPageIsPickedInTheSolarCalendar)
{
    run(QStringLiteral("INSERT INTO REHBER (ADISOYADI, DTARIHI) VALUES "
                       "('Ali', '2025-03-20 00:00:00'), ('Ayşe', NULL)"));
    SolarCalendarOn = true;
    // The destructor turns the solar calendar off again even if an ASSERT ends the test early, so
    // later tests do not inherit it.
    struct Off
    {
        ~Off() { SolarCalendarOn = false; }
    } off;
    TFRehber form;
    form.show();
    QApplication::processEvents();
    auto *edit = form.findChild<QLineEdit *>(QStringLiteral("edDTARIHI"));
    auto *picker = form.findChild<QDateEdit *>(QStringLiteral("PERS_edDTARIHI"));
    ASSERT_TRUE(edit && picker);
    // With the solar calendar on, the bound line edit is hidden and a Jalali date picker takes its
    // place.
    EXPECT_TRUE(edit->isHidden());
    EXPECT_FALSE(picker->isHidden());
    EXPECT_EQ(picker->calendar().name(), QStringLiteral("Jalali"));

    ASSERT_TRUE(form.tDBG->locate(QStringLiteral("ADISOYADI"), QStringLiteral("Ali")));
    QApplication::processEvents();
    // 2025-03-20 is shown as 1403/12/30 in the solar calendar.
    EXPECT_EQ(picker->text(), QStringLiteral("1403/12/30"));
    ASSERT_TRUE(form.tDBG->locate(QStringLiteral("ADISOYADI"), QString::fromUtf8("Ayşe")));
    QApplication::processEvents();
    EXPECT_EQ(picker->text().trimmed(), QString()); // no date
    // Passing through without picking changes nothing; a picked date is stored.
    emit picker->editingFinished();
    EXPECT_EQ(form.tDBG->state(), db::dsBrowse);
    picker->setDate(QDate(2025, 3, 21));
    emit picker->editingFinished();
    form.tDBG->post();
    // substr keeps only the date part of the stored value.
    EXPECT_EQ(sdm().SqlLookupText(QStringLiteral(
                  "SELECT substr(DTARIHI,1,10) FROM REHBER WHERE ADISOYADI='Ayşe'")),
        QStringLiteral("2025-03-21"));
}
