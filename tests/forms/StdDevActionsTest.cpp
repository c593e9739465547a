// Every action of the standard form pressed once in each state (browse, insert, edit), on forms
// with and without record and detail pages: the pass list as the main window opens it (no record
// page, no detail page), the company list (a record page) and a card list with a record page and
// a detail page. The window and the process stay alive, and the database holds what the action
// stores: a save keeps the new or changed row, a cancel keeps nothing, a delete removes the row.

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "forms/StdDevUi.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessagePresenter.h"
#include "station/Main.h"
#include "station/SIRKETLER.h"
#include "tests/forms/FormsTestSupport.h"
#include "tests/forms/StdDevFixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace {

enum class State { Browse, Insert, Edit };
const char *stateName(State s)
{
    static const char *const names[] = { "browse", "insert", "edit" };
    return nameIn(names, s);
}

// What an action leaves in the list's table.
enum class Effect {
    Nothing, // every row as before
    Added, // the row being inserted is stored
    Changed, // the row being edited is stored with its change
    Deleted, // the current row is gone
};

// The forms under test.
enum Kind { PassList = 1, Companies = 2, CardsWithDetail = 4, AnyKind = 7 };

// An action's outcome that differs from "nothing stored, the window stays".
struct Outcome
{
    int kinds;
    State state;
    const char *action;
    Effect effect;
    bool closes = false; // the window closes (or hides) as the action's own work
};

// Everything not listed here stores nothing and leaves the window open.
const Outcome outcomes[] = {
    // Delete asks (answered yes) and removes the current row.
    { AnyKind, State::Browse, "ASil", Effect::Deleted },
    // Save stores the record and goes back to the list; cancel ("Vazgeç", and "Kapat" on a
    // record page) asks and stores nothing.
    { AnyKind, State::Insert, "AKaydet", Effect::Added },
    { AnyKind, State::Edit, "AKaydet", Effect::Changed },
    // Moving to another record saves the one being typed first.
    { AnyKind, State::Insert, "AIlkKayit", Effect::Added },
    { AnyKind, State::Insert, "AOnceki", Effect::Added },
    { AnyKind, State::Insert, "ASonraki", Effect::Added },
    { AnyKind, State::Insert, "ASonKayit", Effect::Added },
    { AnyKind, State::Edit, "AIlkKayit", Effect::Changed },
    { AnyKind, State::Edit, "AOnceki", Effect::Changed },
    { AnyKind, State::Edit, "ASonraki", Effect::Changed },
    { AnyKind, State::Edit, "ASonKayit", Effect::Changed },
    // The pass list changes a row on the list page and makes none there: a new filter stores the
    // row being changed, and closing asks to store it (answered yes).
    { PassList, State::Edit, "AFilitre", Effect::Changed },
    { PassList, State::Edit, "Kapat", Effect::Changed, true },
    // Printing from a record page stores the record first.
    { Companies | CardsWithDetail, State::Insert, "AYazdir", Effect::Added },
    { Companies | CardsWithDetail, State::Edit, "AYazdir", Effect::Changed },
    { CardsWithDetail, State::Insert, "ADYazdir", Effect::Added },
    { CardsWithDetail, State::Edit, "ADYazdir", Effect::Changed },
    // Closing the list; the pass list is a selection list, so "Seç" chooses and closes.
    { AnyKind, State::Browse, "Kapat", Effect::Nothing, true },
    { PassList, State::Browse, "ASec", Effect::Nothing, true },
};

const Outcome *outcomeOf(Kind kind, State state, const QString &action)
{
    for (const Outcome &o : outcomes)
        if ((o.kinds & kind) && o.state == state && action == QLatin1String(o.action))
            return &o;
    return nullptr;
}

const char *effectName(Effect e)
{
    static const char *const names[]
        = { "nothing stored", "the new row stored", "the change stored", "the row deleted" };
    return nameIn(names, e);
}

// Rows of a table by their first column, each as the text of all its columns.
using Rows = std::map<QString, QString>;

Rows rowsOf(db::Connection &connection, const QString &table)
{
    db::Query q;
    q.setConnection(&connection);
    q.setSql(QStringLiteral("SELECT * FROM ") + table);
    q.open();
    Rows rows;
    for (; !q.eof(); q.next()) {
        QStringList values;
        for (int i = 0; i < q.fieldCount(); ++i)
            values << (q.field(i)->isNull() ? QStringLiteral("<null>") : q.field(i)->asString());
        rows[values.first()] = values.join(u'|');
    }
    return rows;
}

// Keeps a table's rows beside it, to start every case from the same data.
void keepCopy(db::Connection &connection, const QString &table)
{
    connection.execute(QStringLiteral("CREATE TABLE ") + table
        + QStringLiteral("_KOPYA AS SELECT * FROM ") + table);
}

void restore(db::Connection &connection, const QString &table)
{
    connection.execute(QStringLiteral("DELETE FROM ") + table);
    connection.execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" SELECT * FROM ")
        + table + QStringLiteral("_KOPYA"));
}

// What happened to the table; nullopt when it is none of the effects (rows lost, another row
// changed...).
std::optional<Effect> effectOf(const Rows &before, const Rows &after, const QString &key)
{
    if (after == before)
        return Effect::Nothing;
    Rows without = before;
    without.erase(key);
    if (after == without)
        return Effect::Deleted;
    Rows same = after;
    if (after.size() == before.size() + 1) {
        for (const auto &[k, row] : after)
            if (!before.count(k) && row.contains(QStringLiteral("Yeni Kayıt")))
                same.erase(k);
        if (same == before)
            return Effect::Added;
    }
    if (after.size() == before.size() && after.count(key)
        && after.at(key).contains(QStringLiteral("Değişen"))) {
        same[key] = before.count(key) ? before.at(key) : QString();
        if (same == before)
            return Effect::Changed;
    }
    return std::nullopt;
}

const char *effectName(std::optional<Effect> e)
{
    return e ? effectName(*e) : "an unexpected change";
}

std::string describe(const Rows &rows)
{
    QStringList list;
    for (const auto &[key, row] : rows)
        list << row;
    return list.join(u'\n').toStdString();
}

// Rejects every dialog an action opens over the form (password prompts, file dialogs), so each
// action comes back; the form under test itself is left alone.
class ForeignDialogs
{
public:
    explicit ForeignDialogs(std::function<QWidget *()> form)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [form] {
            if (!form())
                return; // not up yet
            QList<QPointer<QWidget>> windows;
            for (QWidget *w : QApplication::topLevelWidgets())
                windows << w;
            for (const QPointer<QWidget> &w : windows) {
                auto *dialog = qobject_cast<QDialog *>(w.data());
                if (dialog && dialog != form() && dialog->isVisible() && dialog->isModal())
                    dialog->reject();
            }
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

} // namespace

class StdDevActions : public StdDevFixture
{
protected:
    void SetUp() override
    {
        StdDevFixture::SetUp();
        main = std::make_unique<TFMain>();
        main->OpenGirisCikis();
        const char *pass = "INSERT INTO RESGIRISCIKIS (KNO,ODANO,MISAFIR,GECISTURU,TARIH,SAAT) "
                           "VALUES (?,?,?,?,'2024-05-17','1899-12-30 08:00:00')";
        run(QString::fromLatin1(pass), { 11, "101", "Ayşe Kaya", "GIRIS" });
        run(QString::fromLatin1(pass), { 12, "102", "Liam O'Brien", "GIRIS" });
        run(QString::fromLatin1(pass), { 11, "101", "Ayşe Kaya", "CIKIS" });

        run(QStringLiteral("CREATE TABLE KARTHAR (HARID INT NOT NULL PRIMARY KEY, KARTID INT, "
                           "NOTU NVARCHAR(20))"));
        run(QStringLiteral("INSERT INTO KARTHAR VALUES (1,1,'a'),(2,1,'b'),(3,2,'c')"));
        run(QStringLiteral(
            "INSERT INTO FORMLAR (FORMADI, LBASLIK, KBASLIK, DETAYTABLO, DETAYKEY, MASTERKEY, "
            "KAYITSAYFASIAKTIF) VALUES ('FKARTDETAY','Kartlar','Kart','KARTHAR','KARTID','ID',1)"));
        run(QStringLiteral("INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES ('KARTLAR', 7)"));
        sdm().DBSetup->open();
        sdm().DBSetup->execute(QStringLiteral(
            "INSERT INTO SIRKETLER (SIRKETADI,SIRKETCS) VALUES ('Deneme Otel','Data Source=X')"));
        for (Kind kind : { PassList, Companies, CardsWithDetail })
            keepCopy(connectionOf(kind), tableOf(kind));
    }
    void TearDown() override
    {
        main.reset();
        StdDevFixture::TearDown();
    }

    // The form of a kind, opened as its opener does; `body` runs while it is up.
    void withForm(Kind kind, const std::function<void(TFStdDev &)> &body)
    {
        QPointer<TFStdDev> form;
        ForeignDialogs dialogs([&form] { return form.data(); });
        if (kind == CardsWithDetail) {
            auto cards = newForm(QStringLiteral("FKartDetay"));
            cards->TDBD->setConnection(sdm().DB);
            form = cards.get();
            show(*cards);
            body(*cards);
            leave(form);
            return;
        }
        // The pass list and the company list open modally: the case runs once the window is up.
        bool ran = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *shown = qobject_cast<TFStdDev *>(QApplication::activeModalWidget());
            if (!shown || !shown->isVisible() || ran)
                return;
            poll.stop();
            ran = true;
            form = shown;
            body(*shown);
            leave(form);
        });
        poll.start();
        if (kind == PassList) {
            main->findChild<QAction *>(QStringLiteral("GirikListesi1"))->trigger();
        } else {
            // As the company choice opens it.
            TFSIRKETLER *companies = nullptr;
            sdm().ShowChildForm(companies, 0);
        }
        ASSERT_TRUE(ran) << "the list did not open: " << qPrintable(recorder().texts().join(u'\n'));
        EXPECT_TRUE(form.isNull()) << "the list is freed when it closes";
    }

    // Leaves whatever the case left: nothing pending is stored on the way out.
    static void leave(QPointer<TFStdDev> &form)
    {
        if (!form || !form->isVisible())
            return;
        if (form->tDBG->active() && form->tDBG->state() != db::dsBrowse)
            form->tDBG->cancel();
        form->reject();
        QApplication::processEvents();
    }

    db::Connection &connectionOf(Kind kind)
    {
        return kind == Companies ? *sdm().DBSetup : company();
    }
    static QString tableOf(Kind kind)
    {
        return kind == PassList ? QStringLiteral("RESGIRISCIKIS")
            : kind == Companies ? QStringLiteral("SIRKETLER")
                                : QStringLiteral("KARTLAR");
    }
    // The field a new or edited row gets its recognisable text in.
    static QString markerOf(Kind kind)
    {
        return kind == PassList ? QStringLiteral("MISAFIR")
            : kind == Companies ? QStringLiteral("SIRKETADI")
                                : QStringLiteral("ADI");
    }

    std::unique_ptr<TFMain> main;

    QList<QAction *> actionsOf(TFStdDev &form)
    {
        QList<QAction *> list = form.StdActList;
        list << form.ui->btnVazgec << form.ui->btnFormCalismaParametreleri
             << form.ui->btnFormBoyutlariniKaydet << form.ui->BBDosyadanOku;
        return list;
    }

    // Brings a freshly opened form into `state` as a user would: the first row, "Ekle" and
    // typing a new row, or "Yenile" and changing the first row.
    void reach(Kind kind, State state, TFStdDev &form)
    {
        ASSERT_TRUE(form.tDBG->active());
        ASSERT_GE(form.tDBG->recordCount(), 2);
        form.tDBG->first();
        if (state == State::Browse)
            return;
        QAction *start = state == State::Insert ? form.ui->AEkle : form.ui->AYenile;
        ASSERT_TRUE(start->isEnabled()) << start->objectName().toStdString();
        ASSERT_TRUE(ui::guarded([start] { start->trigger(); }));
        ASSERT_EQ(form.tDBG->state(), state == State::Insert ? db::dsInsert : db::dsEdit);
        auto set = [&form](const char *name, const QVariant &v) {
            form.tDBG->fieldByName(QString::fromLatin1(name))->setValue(v);
        };
        if (state == State::Edit) {
            set(markerOf(kind).toLatin1().constData(), QStringLiteral("Değişen"));
            return;
        }
        switch (kind) {
        case PassList:
            set("KNO", 13);
            set("ODANO", QStringLiteral("103"));
            set("GECISTURU", QStringLiteral("GIRIS"));
            set("TARIH", QDate(2024, 5, 17));
            break;
        case Companies:
            set("SIRKETCS", QStringLiteral("Data Source=Y"));
            break;
        default:
            set("KODU", QStringLiteral("K07"));
            break;
        }
        set(markerOf(kind).toLatin1().constData(), QStringLiteral("Yeni Kayıt"));
    }

    // Opens the form, brings it into the state and presses the action once.
    void pressOnce(Kind kind, State state, const QString &name)
    {
        restore(connectionOf(kind), tableOf(kind));
        withForm(kind, [&](TFStdDev &form) {
            reach(kind, state, form);
            if (HasFatalFailure())
                return;
            db::Connection &connection = connectionOf(kind);
            const Rows before = rowsOf(connection, tableOf(kind));
            const Rows details = rowsOf(company(), QStringLiteral("KARTHAR"));
            const QString key = form.tDBG->field(0)->asString();
            QAction *action = form.findChild<QAction *>(name);
            ASSERT_NE(action, nullptr);
            ASSERT_TRUE(action->isEnabled());
            recorder().clear();
            // The paste from a spreadsheet and the form-design reset have their own tests; here
            // they are declined, so that the next form is made from the same definition.
            if (name == u"AExceldenOku" || name == u"AFormSil")
                recorder().answer(mrNo);

            QPointer<TFStdDev> alive(&form);
            ui::guarded([action] { action->trigger(); });
            QApplication::processEvents();
            ASSERT_FALSE(alive.isNull()) << "the window is gone";
            // A saved column layout would be the next form's.
            if (name == u"AFormTasKaydet") {
                QFile::remove(form.TnmFile2);
                QFile::remove(form.TnmFile2 + QStringLiteral(".ini"));
            }

            QStringList shown;
            for (const ui::MessageRequest &m : recorder().messages)
                shown << m.text;
            const Outcome *outcome = outcomeOf(kind, state, name);
            const Effect effect = outcome ? outcome->effect : Effect::Nothing;
            EXPECT_EQ(form.isVisible(), !(outcome && outcome->closes))
                << qPrintable(shown.join(u'\n'));

            // No state here expects an error: neither a refusal nor a failure that reached the
            // event boundary (inside a dialog the action opened included).
            QStringList errors;
            for (const ui::MessageRequest &m : recorder().messages)
                if (m.kind == ui::MsgKind::Error || m.unhandled)
                    errors << m.text + (m.details.isEmpty() ? QString() : u'\n' + m.details);
            EXPECT_EQ(errors.join(u'\n').toStdString(), "");
            if (!outcome || !outcome->closes) {
                EXPECT_GE(form.pageIndex(), 0) << "no page shown";
            }
            if (name == u"btnVazgec" || name == u"AKaydet") {
                EXPECT_TRUE(form.isListPage()) << "back on the list";
            }
            // The counter follows whatever the action did to the list.
            if (form.isVisible() && form.tDBG->active() && form.tDBG->state() == db::dsBrowse) {
                EXPECT_EQ(form.ui->mnuRecInfo->text(),
                    QStringLiteral("%1 / %2")
                        .arg(form.tDBG->recNo())
                        .arg(form.tDBG->recordCount()));
            }
            const Rows after = rowsOf(connection, tableOf(kind));
            EXPECT_EQ(std::string(effectName(effectOf(before, after, key))), effectName(effect))
                << "before:\n"
                << describe(before) << "\nafter:\n"
                << describe(after) << "\nmessages: " << qPrintable(shown.join(u'\n'));
            EXPECT_EQ(describe(rowsOf(company(), QStringLiteral("KARTHAR"))), describe(details));
        });
    }

    // Every action enabled in every state, each on a freshly opened form.
    void pressEveryAction(Kind kind)
    {
        for (State state : { State::Browse, State::Insert, State::Edit }) {
            // Passes are made at the desk only: the pass list offers no "Ekle".
            if (kind == PassList && state == State::Insert)
                continue;
            QStringList enabled;
            withForm(kind, [&](TFStdDev &form) {
                reach(kind, state, form);
                for (QAction *a : actionsOf(form))
                    if (a->isEnabled() && a->isVisible())
                        enabled << a->objectName();
            });
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(enabled.contains(QStringLiteral("btnVazgec")));
            // Detail commands are offered only where there is a detail.
            if (kind != CardsWithDetail) {
                for (const char *detail : { "ADetay", "ADYenile", "ADexcel", "ADYazdir" })
                    EXPECT_FALSE(enabled.contains(QLatin1String(detail))) << detail;
            }
            for (const QString &name : std::as_const(enabled)) {
                SCOPED_TRACE(std::string(stateName(state)) + " " + name.toStdString());
                pressOnce(kind, state, name);
                if (HasFatalFailure())
                    return;
            }
        }
    }
};

TEST_F(StdDevActions, PassListOpenedFromTheMainMenu)
{
    pressEveryAction(PassList);
}

TEST_F(StdDevActions, CompanyListWithARecordPage)
{
    pressEveryAction(Companies);
}

TEST_F(StdDevActions, CardListWithRecordAndDetailPages)
{
    pressEveryAction(CardsWithDetail);
}
