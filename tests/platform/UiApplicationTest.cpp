/*
 * Runs the desktop layer's shared pieces inside a live ui::Application and checks their behaviour.
 * These are the exception boundary that events, queued calls, timers and library callbacks pass
 * through; the mapping of database failures to user sentences, with the engine text kept in the
 * details; Qt's own button translations; the scripted message recorder and the real message-box
 * presenter; the nested wait cursor; and window placement. The UiApplication fixture first checks
 * that the running instance is the program's class. It then holds a MessageRecorderGuard, so every
 * box a test raises is recorded in messages->messages and not shown.
 */
#include "platform/ui/Application.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/ui/MessagePresenter.h"
#include "platform/ui/QtLanguage.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/StoppableWait.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowFit.h"

#include "tests/support/MessageRecorderGuard.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Presses and releases the mouse on the button, so the click travels through the event loop's
// notify as a user's click does.
void clickThroughEvents(QPushButton &button)
{
    // The press point is the button's centre in its own coordinates, and the global point is that
    // same spot mapped to the screen; a QMouseEvent carries both.
    const QPointF at = button.rect().center();
    const QPointF global = button.mapToGlobal(at);
    QMouseEvent press(
        QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The release carries Qt::NoButton as its button state, because no button is held once it is
    // released.
    QMouseEvent release(
        QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers each event synchronously through QCoreApplication::notify, so anything
    // the clicked slot throws has passed the application's boundary before sendEvent returns.
    QCoreApplication::sendEvent(&button, &press);
    QCoreApplication::sendEvent(&button, &release);
}

} // namespace

// A base for the tests that depend on ui::Application's handling. SetUp stops a test at once when
// the QCoreApplication instance is some other class, since no boundary check would then mean
// anything.
class UiApplication : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dynamic_cast<ui::Application *>(QCoreApplication::instance()))
            << "the test program must run inside ui::Application";
    }
    // Replaces the message presenter for the fixture's lifetime, so error boxes land in
    // messages->messages and no window waits for a user.
    MessageRecorderGuard messages;
};

TEST_F(UiApplication, SilentAbortInASlotEndsOnlyThatOperation)
{
    QPushButton button("GİRİŞ");
    button.resize(80, 30);
    button.show();
    int started = 0, finished = 0;
    // Only the first click aborts. The flag is cleared before abortSilently is called, so the
    // second click runs the slot to its end.
    bool abortNext = true;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ++started;
        if (abortNext) {
            abortNext = false;
            // Control does not reach the next line on this click, which is why finished stays at
            // 0.
            ui::abortSilently();
        }
        ++finished;
    });

    clickThroughEvents(button);
    EXPECT_EQ(started, 1);
    // One entry and no exit show that the slot was cut at the abort; the empty message list shows
    // that a silent abort raises no box.
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(messages->messages.isEmpty());
    // The button is not left pressed and the next click is handled in full.
    EXPECT_FALSE(button.isDown());
    // The flag is now false, so this click is counted in full, giving 2 started and 1 finished.
    clickThroughEvents(button);
    EXPECT_EQ(started, 2);
    EXPECT_EQ(finished, 1);

    // Queued calls and timers reach their slots through the same boundary.
    int queued = 0;
    // Three calls are queued in order: a SilentAbort thrown from a functor, then a counting call,
    // then a zero-delay timer. The two later ones must still run, so an abort must not stop event
    // processing.
    QMetaObject::invokeMethod(
        &button, [] { throw ui::SilentAbort("Kart Sistemde Tanımlı Değil"); },
        Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        &button, [&] { ++queued; }, Qt::QueuedConnection);
    QTimer::singleShot(0, &button, [&] { ++queued; });
    // A second pass gives its turn to anything posted during the first, before the count is
    // checked.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(queued, 2);
    EXPECT_TRUE(messages->messages.isEmpty());
}

TEST_F(UiApplication, OtherExceptionsReachTheErrorBoxWithTheirText)
{
    QObject target;
    int handled = 0;
    // The three queued calls are delivered in one processEvents. The first two throw different
    // kinds of value, and the third only counts, so a throw must not cut the queue short.
    QMetaObject::invokeMethod(
        &target, [] { throw std::runtime_error("Sunucuya bağlanılamadı: 127.0.0.1\\DARVOSQL"); },
        Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        &target, [] { throw 42; }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        &target, [&] { ++handled; }, Qt::QueuedConnection);
    QCoreApplication::processEvents();

    // A std::exception's what() text is shown verbatim in an Error box with a single OK button. A
    // thrown int carries no text, yet its box still gets some non-empty text.
    ASSERT_EQ(messages->messages.size(), 2);
    EXPECT_EQ(messages->messages[0].kind, ui::MsgKind::Error);
    EXPECT_EQ(messages->messages[0].text,
        QString::fromUtf8("Sunucuya bağlanılamadı: 127.0.0.1\\DARVOSQL"));
    EXPECT_EQ(messages->messages[0].buttons, QList<int>({ mrOk }));
    EXPECT_FALSE(messages->messages[1].text.isEmpty());
    EXPECT_EQ(handled, 1);

    // Code that runs outside an event (a callback of a library) uses the same handling.
    EXPECT_TRUE(ui::guarded([] {}));
    // guarded runs code that no event delivers and returns true when it ran to its end and false
    // when it was aborted. The silent abort adds no third box, so the count stays at two.
    EXPECT_FALSE(ui::guarded([] { ui::abortSilently(); }));
    EXPECT_EQ(messages->messages.size(), 2);
}

TEST_F(UiApplication, DatabaseFailuresSpeakTheUsersWordsAndKeepTheEngineTextInTheDetails)
{
    QStringList logged;
    // Every database failure's full text is collected here. The sink is unset at the end because
    // its lambda refers to logged, which is a local of this test.
    ui::setErrorLog([&logged](const QString &text) { logged << text; });
    // Each case pairs an engine, its error code and the server's text with the sentence the user
    // must see. A code alone is not enough: on SQLite, code '1' is either a missing table or a
    // syntax error, told apart by the server text. 'CLOSED' with the program's own text shows that
    // text as it is. An empty code shows the server text without its leading prefix.
    const struct
    {
        const char *name;
        db::Engine engine;
        const char *code;
        const char *server;
        const char *shown;
    } cases[] = {
        { "missing table", db::Engine::SQLite, "1", "no such table: CARI",
            "Veritabanında CARI tablosu bulunamadı." },
        { "missing table on the server", db::Engine::SqlServer, "42S02",
            "[Microsoft][ODBC Driver 18 for SQL Server]Invalid object name 'dbo.CARI'.",
            "Veritabanında CARI tablosu bulunamadı." },
        { "syntax", db::Engine::SQLite, "1", "near \")\": syntax error",
            "Veritabanı işlemi yapılamadı." },
        { "locked file", db::Engine::SQLite, "5", "database is locked",
            "Veritabanı şu anda başka bir işlem tarafından kullanılıyor; biraz sonra yeniden "
            "deneyiniz." },
        { "duplicate key", db::Engine::SQLite, "2067", "UNIQUE constraint failed: CARI.KODU",
            "Kayıt kaydedilemedi: aynı bilgilerle bir kayıt var ya da zorunlu bir alan boş." },
        { "lost server", db::Engine::SqlServer, "08S01", "Communication link failure",
            "Veritabanı sunucusuyla bağlantı kurulamadı." },
        { "our own text", db::Engine::SQLite, "CLOSED", "Bağlantı kapalı", "Bağlantı kapalı" },
        { "a dataset's own text", db::Engine::SQLite, "",
            "tDBG: 'a' değeri SAYFANO alanı için geçerli değil",
            "'a' değeri SAYFANO alanı için geçerli değil" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists are cleared per case, so the size checks below count only this case's box and
        // log line.
        messages->clear();
        logged.clear();
        // The path and the SQL, together with the server text, are the three pieces that must stay
        // out of the shown sentence but reach the details and the log.
        const QString path = QStringLiteral("/srv/vorlane/DB/OTEL.sqlite");
        const QString sql = QStringLiteral("SELECT * FROM CARI WHERE KODU=?");
        ui::guarded([&] {
            throw db::Error(c.engine, QString::fromLatin1(c.code), QString::fromUtf8(c.server),
                sql, path);
        });
        ASSERT_EQ(messages->messages.size(), 1);
        const ui::MessageRequest &m = messages->messages.first();
        EXPECT_EQ(m.text, QString::fromUtf8(c.shown));
        for (const QString &hidden : { QString::fromUtf8(c.server), path, sql }) {
            // This is skipped when the shown text is itself part of the hidden piece. In the
            // own-text cases the server text contains the whole sentence, so the check would fail
            // by construction.
            if (!hidden.contains(m.text)) {
                EXPECT_FALSE(m.text.contains(hidden)) << hidden.toStdString();
            }
            EXPECT_TRUE(m.details.contains(hidden)) << hidden.toStdString();
            // Exactly one log line per failure, and it must hold every hidden piece.
            ASSERT_EQ(logged.size(), 1);
            EXPECT_TRUE(logged.first().contains(hidden)) << hidden.toStdString();
        }
    }
    ui::setErrorLog(nullptr);
}

TEST(UiQtLanguage, QtsOwnButtonsSpeakTheStationsLanguage)
{
    // Builds a fresh button box on each call, so the Cancel text is read under the translator
    // installed at that moment.
    auto cancelText = [] {
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text();
    };
    // Clearing the language first records the untranslated text that every case is compared with.
    ui::setQtLanguage(QString());
    const QString english = cancelText();
    // The languages are applied in sequence, each replacing the last. 'tr' and 'DE' install a
    // translation in any letter case, and qtLanguage reports it in lower case. 'EN' installs none
    // and leaves the English text. A repeated 'tr' works again, and an empty name clears the
    // translation.
    const struct
    {
        const char *language;
        bool translated;
    } cases[] = { { "tr", true }, { "DE", true }, { "EN", false }, { "tr", true }, { "", false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(ui::setQtLanguage(QString::fromLatin1(c.language)), c.translated);
        EXPECT_EQ(cancelText() != english, c.translated) << cancelText().toStdString();
        EXPECT_EQ(ui::qtLanguage(),
            c.translated ? QString::fromLatin1(c.language).toLower() : QString());
    }
    // Turkish is checked against its exact Cancel label, then cleared so that later tests see Qt's
    // English texts.
    EXPECT_EQ(ui::setQtLanguage(QStringLiteral("tr")), true);
    EXPECT_EQ(cancelText(), QStringLiteral("İptal"));
    ui::setQtLanguage(QString());
}

TEST(UiMessages, RecorderAnswersQuestionsFromItsScript)
{
    MessageRecorderGuard guard;
    ui::MessageRecorder &r = guard.recorder;
    // Two answers are queued, and each question consumes the next one in order.
    r.answer(mrNo);
    r.answer(mrCancel);

    // An information box takes no scripted answer.
    EXPECT_EQ(ui::showMessage(ui::MsgKind::Information, "Kayıt edildi"), mrOk);
    // This question gets the first scripted answer, mrNo, even though its default is mrYes; the
    // next one gets mrCancel.
    EXPECT_EQ(
        ui::showMessage(ui::MsgKind::Confirmation, "Silinsin mi?", "Onay", { mrYes, mrNo }, mrYes),
        mrNo);
    EXPECT_EQ(ui::showMessage(ui::MsgKind::Confirmation, "Kaydedilsin mi?", {},
                  { mrYes, mrNo, mrCancel }, mrYes),
        mrCancel);
    // Once the script is used up a question gets its default button; a default that is not
    // one of the buttons falls back to the first.
    EXPECT_EQ(ui::showMessage(ui::MsgKind::Confirmation, "Çıkılsın mı?", {}, { mrYes, mrNo }, mrNo),
        mrNo);
    EXPECT_EQ(ui::showMessage(ui::MsgKind::Warning, "Devam?", {}, { mrOk, mrCancel }, mrYes), mrOk);

    EXPECT_EQ(r.texts(),
        QStringList(
            { "Kayıt edildi", "Silinsin mi?", "Kaydedilsin mi?", "Çıkılsın mı?", "Devam?" }));
    EXPECT_EQ(r.messages[1].caption, "Onay");
    // The recorded request holds the corrected default, mrOk, not the mrYes the caller passed.
    EXPECT_EQ(r.messages[4].defaultButton, int(mrOk));
    // Both scripted answers were used up; pendingAnswers counts only those still waiting.
    EXPECT_EQ(r.pendingAnswers(), 0);
}

TEST(UiMessages, StandardBoxButtonsSpeakTurkish)
{
    struct Case
    {
        int result;
        const char *text;
    } cases[] = { { mrOk, "Tamam" }, { mrCancel, "İptal" }, { mrYes, "Evet" }, { mrNo, "Hayır" },
        { mrAbort, "Durdur" }, { mrRetry, "Yeniden Dene" }, { mrIgnore, "Yoksay" },
        { mrAll, "Tümü" }, { mrYesToAll, "Tümüne Evet" }, { mrNoToAll, "Tümüne Hayır" },
        { mrClose, "Kapat" } };
    // buttonText maps each modal result code to the label shown on standard boxes. The code is
    // streamed on failure so that the failing case can be named.
    for (const Case &c : cases)
        EXPECT_EQ(ui::buttonText(c.result), QString::fromUtf8(c.text)) << c.result;
}

TEST(UiWaitCursor, GuardsNestAndSurviveExceptions)
{
    // The test starts with no override cursor, so anything left after the try block was leaked by
    // the guards.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    try {
        ui::WaitCursor outer;
        {
            ui::WaitCursor inner;
            // release pops this guard's own cursor once; the second call must do nothing, or it
            // would pop outer's cursor.
            inner.release();
            inner.release(); // a second release must not pop the outer guard's cursor
            ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
        // Leaving the try block by an exception must still run outer's destructor, which pops the
        // last cursor.
        throw std::runtime_error("x");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(UiMessages, StandardBoxShowsTheRequestAndReturnsTheButtonChosen)
{
    ui::QMessageBoxPresenter box;
    ui::MessageRequest request;
    request.kind = ui::MsgKind::Confirmation;
    request.caption = "Onay";
    request.text = QString::fromUtf8("Kayıt silinsin mi?");
    request.buttons = { mrYes, mrNo, mrCancel };
    request.defaultButton = mrNo;

    struct Case
    {
        const char *press; // a button's text, or "" to close the box with Escape
        int expected;
    } cases[] = { { "Evet", mrYes }, { "Hayır", mrNo }, { "", mrCancel } };
    for (const Case &c : cases) {
        QStringList seen;
        QString title, text, defaultText;
        // present runs the box's own modal loop, so the pressing is done from a zero-delay timer
        // that fires inside that loop. The timer finds the visible message box, records its title,
        // text, default and button labels, and then clicks the button whose label matches, or
        // rejects the box for the empty case.
        QTimer::singleShot(0, [&] {
            QMessageBox *shown = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
                    shown = b;
            ASSERT_NE(shown, nullptr);
            title = shown->windowTitle();
            text = shown->text();
            defaultText = shown->defaultButton() ? shown->defaultButton()->text() : QString();
            for (QAbstractButton *b : shown->buttons()) {
                seen << b->text();
                if (b->text() == QString::fromUtf8(c.press))
                    b->click();
            }
            // Rejecting the box stands for Escape, and the presenter must turn it into mrCancel.
            if (!*c.press)
                shown->reject();
        });
        EXPECT_EQ(box.present(request), c.expected) << c.press;
        EXPECT_EQ(title, "Onay");
        EXPECT_EQ(text, request.text);
        // The request's default, mrNo, must appear as the box's default button under its Turkish
        // label.
        EXPECT_EQ(defaultText, QString::fromUtf8("Hayır"));
        // Sorting makes the check independent of the order in which the box lays out its buttons.
        seen.sort();
        EXPECT_EQ(seen, QStringList({ "Evet", "Hayır", "İptal" }));
    }
}

// The wait window (a lock wait, a long export) stands over the window the user works in, or in
// the middle of the screen without one, never at the screen's corner.
TEST(StoppableWaitWindow, StandsOverTheActiveWindow)
{
    // A zero delay makes the first poll show the window. The delay belongs to every StoppableWait,
    // so it is set back to 500 at the end.
    ui::StoppableWait::setShowAfterMs(0);
    // Finds the visible top-level window named FStoppableWait. The (-1,-1) returned when none is
    // shown fails the distance checks.
    const auto centreOfWait = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("FStoppableWait") && w->isVisible())
                return w->frameGeometry().center();
        return QPoint(-1, -1);
    };
    QWidget desk;
    desk.setGeometry(500, 300, 600, 400);
    desk.show();
    // The desk window is made active so that the wait has a window to stand over.
    QApplication::setActiveWindow(&desk);
    {
        ui::StoppableWait wait(QStringLiteral("Kayıt kilidi bekleniyor"));
        // Polling is what gives the wait its chance to show itself; nothing has stopped it, and
        // the result is true.
        EXPECT_TRUE(wait.poll());
        const QPoint centre = centreOfWait();
        // The centres may differ by at most 40 pixels, counted as the x distance plus the y
        // distance.
        EXPECT_LE((centre - desk.frameGeometry().center()).manhattanLength(), 40)
            << centre.x() << "," << centre.y();
    }
    desk.hide();
    // With the desk hidden and no active window, the second wait must centre on the primary
    // screen's available area.
    QApplication::setActiveWindow(nullptr);
    {
        ui::StoppableWait wait(QStringLiteral("Kayıt kilidi bekleniyor"));
        EXPECT_TRUE(wait.poll());
        const QPoint screen = QGuiApplication::primaryScreen()->availableGeometry().center();
        EXPECT_LE((centreOfWait() - screen).manhattanLength(), 40);
    }
    ui::StoppableWait::setShowAfterMs(500);
}

TEST(UiWindowFit, FramesGoWholeIntoTheAreaAndCentreOverTheirOpener)
{
    const QRect area(0, 0, 1280, 770); // 1280x800 less a 30-pixel panel
    // Each case is one rule of frameInside. A frame already inside is unchanged. One that sticks
    // out moves just enough: 589 wide at x=700 ends at 1289, so it moves left 9 to x=691, and 400
    // high at y=600 ends at 1000, so it moves up to 770-400=370. One larger than the area is cut
    // to the area's size and placed at its edge.
    const struct
    {
        const char *name;
        QRect frame;
        QRect fitted;
    } cases[] = {
        { "inside stays", QRect(100, 100, 600, 400), QRect(100, 100, 600, 400) },
        { "title bar above the area", QRect(200, -22, 600, 400), QRect(200, 0, 600, 400) },
        { "off the right edge", QRect(700, 50, 589, 400), QRect(691, 50, 589, 400) },
        { "off the bottom", QRect(10, 600, 800, 400), QRect(10, 370, 800, 400) },
        { "taller than the area", QRect(0, 0, 900, 830), QRect(0, 0, 900, 770) },
        { "wider and left of it", QRect(-50, 10, 1400, 300), QRect(0, 10, 1280, 300) },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ui::frameInside(c.frame, area), c.fitted) << c.name;
    // 600x400 at (100,100) has its centre at (400,300), so a 200x100 frame centred over it starts
    // at (300,250).
    EXPECT_EQ(ui::frameCentredOver(QSize(200, 100), QRect(100, 100, 600, 400)),
        QRect(300, 250, 200, 100));

    // On screen: a window opened without a place of its own is centred over its opener; one that
    // was given a place keeps it; both lie inside the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget opener;
    // The opener sits near the corner of the available area, with room for a centred child to lie
    // wholly on screen.
    opener.setGeometry(screen.left() + 40, screen.top() + 30, 500, 400);
    opener.show();
    QWidget child(&opener, Qt::Window); // a window Qt itself does not place
    child.resize(200, 120);
    child.show();
    // The child was shown without a position of its own, so the application places its centre on
    // the opener's centre.
    EXPECT_EQ(child.frameGeometry().center(), opener.frameGeometry().center());
    QDialog placed(&opener);
    placed.resize(200, 120);
    // A dialog moved before it is shown must keep that place and not be re-centred.
    placed.move(screen.left() + 5, screen.top() + 6);
    placed.show();
    EXPECT_EQ(placed.frameGeometry().topLeft(), QPoint(screen.left() + 5, screen.top() + 6));
    QDialog huge(&opener);
    // Larger than the screen both ways, the dialog must be cut down until its whole frame, title
    // bar included, fits the available area.
    huge.resize(screen.width() + 300, screen.height() + 200);
    huge.show();
    EXPECT_TRUE(screen.contains(huge.frameGeometry())) << huge.frameGeometry().width();
}
