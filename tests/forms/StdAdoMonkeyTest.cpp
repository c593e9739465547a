// Every button, popup entry and key of the older standard form in each state of its list
// (browsing, inserting, editing, empty, a table that cannot be opened, the detail page): nothing
// crashes, nothing waits on a window, the list shows the table's rows, and the messages are the
// form's own.

#include "core/Openers.h"
#include "core/SDM.h"
#include "data/DDSet.h"
#include "forms/FormLinks.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/grid/GridView.h"
#include "platform/ui/Application.h"
#include "tests/forms/FormsTestSupport.h"
#include "tests/forms/StdAdoFixture.h"
#include "tests/support/OpenCommandRecorder.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

namespace {

// Presses every named button, popup-menu action and listed key of the older standard form in six
// list states, one fresh form for each press. SetUp swaps the password prompt, input query and
// template chooser for stubs that refuse. The printing functions become stubs that note names in
// printed. A 50 ms timer closes any modal window and notes its class in stray, unless it is the
// lira converter. formIn builds the form in the wanted state, and checkRows then checks stray, the
// recorded messages and the listed codes against KARTLAR read directly. TearDown puts each swapped
// function back before the base fixture ends.
enum class State { Browse, Insert, Edit, Empty, Error, Detail };

// The names stand in the enum's order and are used only in trace text.
const char *stateName(State s)
{
    static const char *const names[] = { "browse", "insert", "edit", "empty", "error", "detail" };
    return nameIn(names, s);
}

class StdAdoMonkey : public StdAdoFixture
{
protected:
    void SetUp() override
    {
        StdAdoFixture::SetUp();
        // The program entry points at /bin/true, so launching it from its menu entry ends at once
        // and opens no window.
        sdm().WriteDatabaseIni("Programlar", "Hesap Makinesi", "/bin/true");
        // Each hook is saved before it is replaced, and TearDown restores all of them. The
        // refusing stubs mean no dialog waits for input.
        m_savedPrompt = openers::PasswordPrompt();
        openers::PasswordPrompt() = [](const QString &, QString &) { return false; };
        m_savedInput = TFormML::inputQuery();
        TFormML::inputQuery()
            = [](QWidget *, const QString &, const QString &, QString &) { return false; };
        m_savedChooser = TFStdAdo::templateChooser();
        TFStdAdo::templateChooser()
            = [](QWidget *, const QStringList &, const QStringList &, int &) { return false; };
        m_savedPrinting = openers::Printing();
        // The print and export stubs note the report name, or "excel:" plus the title, in printed
        // instead of making output; StatesGiveTheirOwnMessages reads that list.
        openers::Printing().printList
            = [this](TFSDM &, const QString &name, db::DataSet *, db::DataSet *, const QString &) {
                  printed << name;
                  return true;
              };
        openers::Printing().runReportForList
            = [this](const QString &name, db::DataSet *) { printed << name; };
        openers::Printing().runReportOnDatasets
            = [this](const QString &name, const QList<db::DataSet *> &) { printed << name; };
        openers::Printing().exportToExcel = [this](db::DataSet *, const QString &title) {
            printed << QStringLiteral("excel:") + title;
            return QString();
        };
        // A window that would wait on the user is closed and noted; the lira converter is the
        // window its menu entry opens.
        m_watch = new QTimer;
        QObject::connect(m_watch, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                if (modal->objectName() != QLatin1String("FYTLCevir"))
                    stray << modal->metaObject()->className();
                modal->close();
            }
        });
        // The timer polls every 50 ms while the event loop runs during clicks and processEvents.
        m_watch->start(50);
    }
    void TearDown() override
    {
        // The timer is deleted first, so it closes no windows while the hooks and the base fixture
        // are torn down.
        delete m_watch;
        openers::PasswordPrompt() = m_savedPrompt;
        TFormML::inputQuery() = m_savedInput;
        TFStdAdo::templateChooser() = m_savedChooser;
        openers::Printing() = m_savedPrinting;
        StdAdoFixture::TearDown();
    }

    // Clears the recorder, so the messages checked later come only from this form. The layout
    // turns the FRF design off, and a detail is always added. Error points the list at the table
    // YOKTABLO, which does not exist, and Empty sets a filter no row meets. Both are set before
    // show so that the first open already sees them. Insert, Edit and Detail are entered after
    // show, and Edit changes SEHIR so that the record holds an unsaved change.
    std::unique_ptr<TTestAdo> formIn(State state)
    {
        recorder().clear();
        QString text = layoutText("[Yazdır]\nFRF Dizaynı Kullan=0\n");
        writeLayout(text);
        auto form = newAdo();
        form->addDetail();
        if (state == State::Error)
            form->tDBG->seteTableName("YOKTABLO");
        if (state == State::Empty)
            form->tDBG->seteFilter("KODU='YOK'");
        show(*form);
        QApplication::setActiveWindow(form.get());
        if (state == State::Insert)
            form->NewRecClick();
        if (state == State::Detail)
            form->BtnDetayClick();
        if (state == State::Edit) {
            form->EditRecClick();
            form->tDBG->fieldByName("SEHIR")->setValue("BURSA");
        }
        return form;
    }

    // The list shows rows of the table only, and all of them while no filter is set.
    void checkRows(TTestAdo &form, State state, const QString &what)
    {
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(stateName(state), what).toStdString());
        EXPECT_TRUE(stray.isEmpty()) << stray.join(", ").toStdString();
        stray.clear();
        const QStringList texts = recorder().texts();
        for (const QString &t : texts) {
            EXPECT_FALSE(t.contains("syntax error", Qt::CaseInsensitive)) << t.toStdString();
            EXPECT_FALSE(t.contains("std::")) << t.toStdString();
        }
        // Outside the state with a broken table, a failure that escaped to the event boundary
        // is a fault, whatever its text.
        if (state != State::Error) {
            for (const ui::MessageRequest &m : recorder().messages)
                EXPECT_FALSE(m.unhandled) << (m.text + "\n" + m.details).toStdString();
        }
        // In the Error state the list may be shut or empty but must show nothing. Otherwise the
        // codes are compared only while browsing, since insert and edit hold a record the table
        // does not have yet.
        db::DataSet *list = form.listDataSet();
        if (state == State::Error) {
            EXPECT_TRUE(!list->active() || list->isEmpty());
            return;
        }
        if (!list->active() || list->state() != db::dsBrowse)
            return;
        QStringList table;
        // The table is read apart from the form, so a listed code that is not in KARTLAR fails.
        const auto q = sdm().OpenQuery("SELECT KODU FROM KARTLAR ORDER BY ID");
        for (q->first(); !q->eof(); q->next())
            table << q->field(0)->asString();
        for (const QString &code : codes(form))
            EXPECT_TRUE(table.contains(code)) << code.toStdString();
    }

    QStringList printed;
    QStringList stray;

private:
    TFormML::InputQuery m_savedInput;
    TFStdAdo::TemplateChooserFn m_savedChooser;
    openers::PrintingFns m_savedPrinting;
    openers::PasswordPromptFn m_savedPrompt;
    QTimer *m_watch = nullptr;
};

// The order in which both loop tests visit the states.
const State states[]
    = { State::Browse, State::Insert, State::Edit, State::Empty, State::Error, State::Detail };

TEST_F(StdAdoMonkey, EveryButtonAndPopupEntryInEveryState)
{
    OpenCommandRecorder editor(folder());
    LinkGuard<links::FormOpener> log(
        links::RecordLogOpener(), [](QWidget *, int, const QString &) { return 0; });
    LinkGuard<links::FormOpener> phone(
        links::PhoneBookOpener(), [](QWidget *, int, const QString &) { return 0; });
    LinkGuard<links::OutputChoiceFn> output(
        links::ListOutputChooser(), [](QWidget *) { return true; });
    // Collects the SQL handed to the report designer, which is checked after the loops.
    QStringList designed;
    LinkGuard<links::ReportDesignerFn> designer(
        links::ReportDesignerOpener(), [&designed](QWidget *, const QString &sql) {
            designed << sql;
            return true;
        });
    QStringList buttons;
    QStringList entries;
    {
        // A form in the Browse state gives the names of the buttons and popup actions. Qt's own
        // "qt_" buttons are left out, and the minimum counts keep an empty search from passing.
        auto probe = formIn(State::Browse);
        for (QAbstractButton *b : probe->findChildren<QAbstractButton *>())
            if (!b->objectName().isEmpty() && !b->objectName().startsWith("qt_"))
                buttons << b->objectName();
        for (QAction *a : probe->ui->PupM->actions())
            if (!a->objectName().isEmpty())
                entries << a->objectName();
    }
    ASSERT_GT(buttons.size(), 30);
    ASSERT_GT(entries.size(), 14);
    int pressed = 0;
    for (State state : states) {
        for (const QString &name : buttons) {
            auto form = formIn(state);
            auto *b = form->findChild<QAbstractButton *>(name);
            // A button hidden or disabled in this state is skipped, while every popup action is
            // triggered whatever the state.
            if (!b || !b->isVisibleTo(form.get()) || !b->isEnabled())
                continue;
            ++pressed;
            b->click();
            QApplication::processEvents();
            checkRows(*form, state, name);
        }
        for (const QString &name : entries) {
            auto form = formIn(state);
            QAction *a = form->findChild<QAction *>(name);
            ASSERT_TRUE(a) << name.toStdString();
            a->trigger();
            QApplication::processEvents();
            checkRows(*form, state, name);
        }
    }
    EXPECT_GT(pressed, 70); // the buttons a user sees on the page of each state
    // "Rapor Tasarımı" hands the designer the list's SELECT.
    ASSERT_FALSE(designed.isEmpty());
    EXPECT_TRUE(designed.first().contains(QStringLiteral("KARTLAR")))
        << designed.first().toStdString();
}

// Each key goes to up to four targets, on a fresh form for every pair. The detail search box is
// used only while the detail page is current, with "Ö" typed in. The record page control is used
// only while that page is current. An empty filter box gets "AL" first, so Enter has something to
// apply. The key code goes into the trace in hex.
TEST_F(StdAdoMonkey, EveryKeyInEveryState)
{
    OpenCommandRecorder editor(folder());
    LinkGuard<links::FormOpener> phone(
        links::PhoneBookOpener(), [](QWidget *, int, const QString &) { return 0; });
    const QList<QPair<int, Qt::KeyboardModifiers>> keys {
        { Qt::Key_Return, Qt::NoModifier },
        { Qt::Key_Enter, Qt::KeypadModifier },
        { Qt::Key_Home, Qt::NoModifier },
        { Qt::Key_End, Qt::NoModifier },
        { Qt::Key_Up, Qt::NoModifier },
        { Qt::Key_Down, Qt::NoModifier },
        { Qt::Key_Delete, Qt::NoModifier },
        { Qt::Key_Delete, Qt::ControlModifier },
        { Qt::Key_Insert, Qt::ControlModifier },
        { Qt::Key_Tab, Qt::NoModifier },
        { Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier },
        { Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier },
        { Qt::Key_A, Qt::NoModifier },
        { Qt::Key_Escape, Qt::NoModifier },
    };
    for (State state : states) {
        // Each key on the grid, in a filter box, on the record page's own control and in the
        // detail page's search box.
        for (const char *target : { "DBG", "ADI", "EADI", "EAraD" }) {
            for (const auto &key : keys) {
                auto form = formIn(state);
                QWidget *w = nullptr;
                if (QLatin1String(target) == QLatin1String("DBG"))
                    w = form->ui->DBG->tableView();
                else if (QLatin1String(target) == QLatin1String("ADI"))
                    w = form->FilterBox("ADI");
                else if (QLatin1String(target) == QLatin1String("EAraD")) {
                    if (form->ui->TSD && form->ui->PC->currentWidget() == form->ui->TSD) {
                        w = form->ui->EAraD;
                        form->ui->EAraD->setText("Ö");
                    }
                } else if (form->ui->TSR && form->ui->PC->currentWidget() == form->ui->TSR)
                    w = form->EADI;
                if (!w)
                    continue;
                w->setFocus();
                if (auto *edit = qobject_cast<QLineEdit *>(w);
                    edit && edit->text().isEmpty() && QLatin1String(target) == QLatin1String("ADI"))
                    edit->setText("AL");
                QKeyEvent press(QEvent::KeyPress, key.first, key.second);
                QApplication::sendEvent(w, &press);
                QApplication::processEvents();
                checkRows(
                    *form, state, QStringLiteral("%1 key %2").arg(target).arg(key.first, 0, 16));
            }
        }
    }
}

// Checks each state's own message. Error shows the table-open question while formIn builds the
// form. Empty refuses to print and leaves printed empty. A detail filtered by "1=0" makes
// BitBtn8Click report that nothing is left to send. With the recorder answering mrYes, ReportClick
// prints FKartLis.Lst once.
TEST_F(StdAdoMonkey, StatesGiveTheirOwnMessages)
{
    LinkGuard<links::OutputChoiceFn> output(
        links::ListOutputChooser(), [](QWidget *) { return true; });
    {
        auto form = formIn(State::Error);
        EXPECT_TRUE(recorder().texts().join("\n").contains(
            QString::fromUtf8("Table Açılamadı, Yapısı Kontrol Edilip Versiyon Düzeltilsin mi?")));
    }
    {
        auto form = formIn(State::Empty);
        EXPECT_TRUE(codes(*form).isEmpty());
        recorder().clear();
        ui::guarded([&] { form->ReportClick(); });
        EXPECT_TRUE(
            recorder().texts().join("\n").contains(QString::fromUtf8("Yazdırılacak Kayıt Yok ! ")));
        EXPECT_TRUE(printed.isEmpty());
    }
    {
        auto form = formIn(State::Browse);
        form->tDetay->seteFilter("1=0");
        form->BtnDetayClick();
        recorder().clear();
        ui::guarded([&] { form->BitBtn8Click(); });
        EXPECT_TRUE(
            recorder().texts().join("\n").contains(QString::fromUtf8("Gönderilecek Kayıt Yok ! ")));
        recorder().answer(mrYes);
        ui::guarded([&] { form->ReportClick(); });
        EXPECT_EQ(printed, QStringList({ "FKartLis.Lst" }));
    }
}

} // namespace
