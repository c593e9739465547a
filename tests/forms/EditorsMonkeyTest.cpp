// Every window of the framework editors and small dialogs, shown offscreen in each state of its
// list (rows, empty, a new row, an edited row, the table gone) with every one of its own buttons
// and commands pressed: nothing escapes, no window is left waiting, and only the state with the
// table gone may answer with a database error.

#include "forms/AlanSec.h"
#include "forms/Config.h"
#include "forms/FormList.h"
#include "forms/KolonD.h"
#include "forms/LCSecim.h"
#include "forms/LangDictEditor.h"
#include "forms/Manual.h"
#include "forms/RPFSec.h"
#include "forms/RakamGir.h"
#include "forms/Sabitler.h"
#include "forms/YTLCevir.h"
#include "forms/YetkiTDev.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/DMStdTablo.h"
#include "data/VorlaneDB.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "tests/forms/EditorsFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace {

enum class State { Browse, Empty, Insert, Edit, Error };
const char *name(State s)
{
    switch (s) {
    case State::Browse:
        return "browse";
    case State::Empty:
        return "empty";
    case State::Insert:
        return "insert";
    case State::Edit:
        return "edit";
    case State::Error:
        return "error";
    }
    return "?";
}

struct Window
{
    const char *className;
    std::function<QWidget *()> create;
    const char *table; // the list's table, on the company database unless `setup`
    bool setup = false;
};

class EditorsMonkey : public EditorsFixture
{
protected:
    void SetUp() override
    {
        EditorsFixture::SetUp();
        promptConfirms = false;
        m_chooser = TFLangDict::fileChooser();
        TFLangDict::fileChooser()
            = [](bool, const QString &, const QString &) { return QString(); };
        UserLanguage = "EN";
        TranslationOn = true;
        run("INSERT INTO USERD (KODU,FORM,LISTE) VALUES ('DEMO','Manual',1)");
        if (!sdm().DBSetup->isOpen())
            sdm().DBSetup->open();
        sdm().DBSetup->execute("INSERT INTO OPTIONS (NAME,VALUE,SECTION,ACTIVE,DELETED) VALUES "
                               "('VIP','VIP','T.G',1,0)");
        run("INSERT INTO FORMLAR (FORMADI,CAPTION) VALUES ('FX','X')");
        run("INSERT INTO DOVIZISL (DOVIZISLID,KODU) VALUES (1,'USD')");
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QApplication::clipboard()->setImage(image);
        m_watch = new QTimer;
        QObject::connect(m_watch, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                stray << modal->objectName();
                modal->close();
            }
        });
        m_watch->start(20);
    }
    void TearDown() override
    {
        delete m_watch;
        TFLangDict::fileChooser() = m_chooser;
        UserLanguage = "tr";
        TranslationOn = false;
        EditorsFixture::TearDown();
    }

    db::DataSet *listOf(QWidget *w)
    {
        if (auto *f = qobject_cast<TFStdDev *>(w))
            return f->tDBG;
        if (auto *f = qobject_cast<TFStdAdo *>(w))
            return f->tDBG;
        return nullptr;
    }

    void putInto(QWidget *w, State state)
    {
        db::DataSet *list = listOf(w);
        if (!list || !list->active())
            return;
        if (state == State::Insert)
            list->append();
        else if (state == State::Edit && !list->isEmpty())
            list->edit();
    }

    // The window's own commands and buttons: not the standard form's.
    QList<QObject *> controls(QWidget *w)
    {
        static const QStringList own = { "KullanclarEkle1", "GruplarEkle1", "HepsiniVer1",
            "mYetkileriAl1", "KullancTanmlarFormu1", "SifreleriGoster1", "FormdakiKelimeleriEkle1",
            "SunucudanBul1", "AnaFormdakiKelimeleriEkle1", "DataModldekiKelimeleriEkle1",
            "XMLOlarakSakla1", "XMLdenGncelle1", "FixDictonary1", "SeiliOlanlarGoogledanevir1",
            "Seillikelimelerisunucudagncelle1" };
        QList<QObject *> found;
        for (QAction *a : w->findChildren<QAction *>())
            if (own.contains(a->objectName()))
                found << a;
        const bool standard = listOf(w) != nullptr;
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
            // Of a standard form only the buttons its descendant added.
            if (standard && !QStringList({ "cxButton1", "BitBtn22" }).contains(b->objectName()))
                continue;
            found << b;
        }
        return found;
    }

    QStringList stray;

private:
    QTimer *m_watch = nullptr;
    TFLangDict::FileChooser m_chooser;
};

} // namespace

TEST_F(EditorsMonkey, EveryButtonInEveryStateEndsCleanly)
{
    const Window windows[] = {
        { "TFYetkiTDev", [] { return new TFYetkiTDev; }, "USERD" },
        { "TFConfig", [] { return new TFConfig; }, "CONFIG" },
        { "TFFormList", [] { return new TFFormList; }, "FORMDETAY" },
        { "TFSabitler", [] { return new TFSabitler; }, "OPTIONS", true },
        { "TFManual", [] { return new TFManual; }, "MANUAL" },
        { "TFAlanSec", [] { return new TFAlanSec; }, nullptr },
        { "TFKolonD", [] { return new TFKolonD; }, nullptr },
        { "TFLCSecim", [] { return new TFLCSecim; }, nullptr },
        { "TFRakamGir", [] { return new TFRakamGir; }, nullptr },
        { "TFRPFSec", [] { return new TFRPFSec; }, nullptr },
        { "TFYTLCevir", [] { return new TFYTLCevir; }, "DOVIZISL" },
        // Last: every window is translated through this table while translation is on.
        { "TFLangDict", [] { return new TFLangDict; }, "LANGDICT", true },
    };
    // The states that empty or drop tables come last: the files outlive the station.
    for (const State state :
        { State::Browse, State::Insert, State::Edit, State::Empty, State::Error }) {
        for (const Window &window : windows) {
            SCOPED_TRACE(std::string(window.className) + " " + name(state));
            // Each window sees its own tables as the state has them.
            stopStation();
            startStation();
            UserLevel = 5;
            sdm().UserG = "TEST";
            sdm().CreateTablesFromModule<TFDMSTDTABLO>();
            if (window.table && (state == State::Empty || state == State::Error)) {
                db::Connection &c = window.setup ? *sdm().DBSetup : company();
                if (!c.isOpen())
                    c.open();
                c.execute(
                    QString(state == State::Empty ? "DELETE FROM %1" : "DROP TABLE IF EXISTS %1")
                        .arg(window.table));
            }
            recorder().clear();
            QPointer<QWidget> w = window.create();
            w->setProperty("Modal", true);
            // As the event loop would: what escapes a step ends that step only.
            ui::guarded([&] { w->show(); });
            QApplication::processEvents();
            ui::guarded([&] { putInto(w, state); });
            for (QObject *control : controls(w)) {
                if (!w)
                    break;
                if (auto *a = qobject_cast<QAction *>(control))
                    a->trigger();
                else if (auto *b = qobject_cast<QAbstractButton *>(control); b && b->isEnabled())
                    b->click();
                QApplication::processEvents();
                if (w)
                    ui::guarded([&] { putInto(w, state); });
            }
            for (const ui::MessageRequest &m : recorder().messages) {
                EXPECT_FALSE(m.text.contains("not installed")) << qPrintable(m.text);
                // A database error's text names its engine ("[SQLite, ...", "[SQL Server, ...");
                // a message for the desk user keeps it in the details.
                if (state != State::Error) {
                    EXPECT_FALSE(m.text.contains("[SQL")) << qPrintable(m.text);
                    // Only the state with the table gone may fail; elsewhere a failure that
                    // escaped to the event boundary is a fault, whatever it says.
                    EXPECT_FALSE(m.unhandled) << qPrintable(m.text + "\n" + m.details);
                }
            }
            delete w.data();
            QApplication::processEvents();
        }
    }
    // What opened on top was closed by the watch: the password and technician prompts only.
    stray.removeDuplicates();
    for (const QString &s : stray)
        EXPECT_TRUE(s == "FSifreGir" || s == "TechnicianCodeDialog" || s.isEmpty())
            << qPrintable(s);
}
