/*
 * Tests of TFormML: Ctrl+Shift+click caption editing for foreign-language users, the Ctrl+Alt+L
 * dictionary key, show and destroy notices to an opener, a title taken from a menu item, and
 * fitting oversized windows onto the screen. FormBase replaces TFormML's input prompt with a
 * lambda that records each title and prompt, and the mouse grabber at that moment. The lambda
 * answers with typed, or cancels when typed is null. captionClick schedules an OK on the password
 * prompt before sending the modified press, so the answer is ready when the prompt opens. TearDown
 * restores the prompt, the dictionary opener and Turkish.
 */
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "forms/ConfirmMsgFormUi.h"
#include "forms/FormMLU.h"
#include "forms/LangDict.h"
#include "tests/forms/FormsTestSupport.h"
#include "tests/support/HotelFixture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

class FormBase : public HotelFixture
{
protected:
    void SetUp() override
    {
        HotelFixture::SetUp();
        // The prompt is a shared slot reached by reference, so its previous value is kept for
        // TearDown to restore.
        previousQuery = TFormML::inputQuery();
        TFormML::inputQuery()
            = [this](QWidget *, const QString &title, const QString &prompt, QString &value) {
                  asked << title + QLatin1Char('|') + prompt;
                  grabbersAtPrompts << QWidget::mouseGrabber();
                  // A null typed string cancels the prompt, while an empty but non-null one would
                  // be returned as the answer.
                  if (typed.isNull())
                      return false;
                  value = typed;
                  return true;
              };
    }
    void TearDown() override
    {
        TFormML::inputQuery() = previousQuery;
        DictionaryEditorOpener() = nullptr;
        UserLanguage = QStringLiteral("tr");
        TranslationOn = false;
        HotelFixture::TearDown();
    }
    // English with translation on and a freshly loaded dictionary is the state in which caption
    // editing is offered.
    void foreignLanguage()
    {
        UserLanguage = QStringLiteral("EN");
        TranslationOn = true;
        sdm().LoadUiDictionary();
    }
    int rows(const QString &where)
    {
        if (!sdm().DBSetup->isOpen())
            sdm().DBSetup->open();
        return sdm()
            .DBSetup->scalar(QStringLiteral("SELECT COUNT(*) FROM LANGDICT WHERE ") + where)
            .toInt();
    }
    // Ctrl+Shift and a click, answering the system password prompt the first time it comes.
    void answerPasswordPrompt()
    {
        // Runs in the next event-loop pass. With no modal window, or no BtnPost on it, nothing is
        // clicked, so an answer that is not needed does no harm.
        onModal([this](QWidget *prompt) {
            if (auto *ok
                = prompt ? prompt->findChild<QPushButton *>(QStringLiteral("BtnPost")) : nullptr) {
                grabbersAtPrompts << QWidget::mouseGrabber();
                ok->click();
            }
        });
    }
    void captionClick(QWidget *w, bool release = false)
    {
        answerPasswordPrompt();
        const Qt::KeyboardModifiers keys = Qt::ControlModifier | Qt::ShiftModifier;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)),
            Qt::LeftButton, Qt::LeftButton, keys);
        QApplication::sendEvent(w, &press);
        // Only the button gets a release, so a press that is not taken by caption editing becomes
        // a counted click.
        if (release) {
            QMouseEvent up(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)),
                Qt::LeftButton, Qt::NoButton, keys);
            QApplication::sendEvent(w, &up);
        }
        QCoreApplication::processEvents(); // an unused password answer must not linger
    }

    TFormML::InputQuery previousQuery;
    QStringList asked;
    QString typed;
    QList<QWidget *> grabbersAtPrompts; // who had the mouse when each prompt opened
};

} // namespace

// Caption editing needs a non-Turkish language and the Language setting at 1. Otherwise
// Ctrl+Shift+click stays an ordinary click: the button counts one click and no prompt is asked.
// When editing is on, both controls get the typed text and the button's click is swallowed.
TEST_F(FormBase, CtrlShiftClickIsTheControlsOwnWithoutCaptionEditing)
{
    const struct
    {
        const char *name, *language, *setting;
        bool edits;
    } cases[] = {
        { "Turkish user", "tr", "1", false },
        { "no language", "", "1", false },
        { "caption editing turned off", "EN", "0", false },
        { "caption editing on", "EN", "1", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UserLanguage = QString::fromLatin1(c.language);
        // Written before the form is built, so each case's form sees its own setting.
        sdm().WriteConfig(QStringLiteral("Language"),
            QStringLiteral("Etikete DblClick Ile Translation Gir"), QString::fromLatin1(c.setting));
        asked.clear();
        typed = QStringLiteral("Find room");
        TFormML form;
        auto *label = new QLabel(QStringLiteral("Oda Ara"), &form);
        auto *button = new QPushButton(QStringLiteral("Oda Ara"), &form);
        button->move(0, 40);
        int clicks = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
        form.show();

        captionClick(label);
        captionClick(button, true);
        EXPECT_EQ(clicks, c.edits ? 0 : 1);
        EXPECT_EQ(asked.size(), c.edits ? 2 : 0);
        EXPECT_EQ(label->text(), c.edits ? typed : QStringLiteral("Oda Ara"));
        EXPECT_EQ(button->text(), c.edits ? typed : QStringLiteral("Oda Ara"));
    }
}

TEST_F(FormBase, CaptionPromptsOpenWithTheMouseFree)
{
    foreignLanguage();
    TFormML form;
    auto *label = new QLabel(QStringLiteral("Oda"), &form);
    form.show();
    captionClick(label);
    // A control holding the mouse would take every click meant for the prompts.
    ASSERT_FALSE(grabbersAtPrompts.isEmpty());
    // Every prompt counts, including the password prompt's grabber recorded by
    // answerPasswordPrompt.
    for (QWidget *grabber : std::as_const(grabbersAtPrompts))
        EXPECT_EQ(grabber, nullptr);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// A cancelled prompt leaves the label and the table untouched. An answered one sets the label and
// stores ODA as type 0 with the English text. The prompt's title is 'Yeni Etiket' and its text is
// the current caption.
TEST_F(FormBase, CaptionEditStoresTheTranslation)
{
    foreignLanguage();
    TFormML form;
    auto *label = new QLabel(QStringLiteral("Oda"), &form);
    auto *button = new QPushButton(QStringLiteral("Kaydet"), &form);
    form.show();

    typed = QString(); // cancelled: nothing changes
    captionClick(label);
    EXPECT_EQ(label->text(), QStringLiteral("Oda"));
    EXPECT_EQ(rows("EN = 'Room'"), 0);

    typed = QStringLiteral("Room");
    captionClick(label);
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last(), QStringLiteral("Yeni Etiket|Oda"));
    EXPECT_EQ(label->text(), QStringLiteral("Room"));
    EXPECT_EQ(rows("TR = 'ODA' AND [TYPE] = 0 AND EN = 'Room'"), 1);

    // A plain click without both keys is an ordinary click.
    asked.clear();
    // Only Ctrl is held here, so this press must not open a prompt.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), button->mapToGlobal(QPointF(2, 2)),
        Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(button, &press);
    EXPECT_TRUE(asked.isEmpty());
    // The handles were shown around the control and are hidden again.
    EXPECT_FALSE(form.findChild<QWidget *>(QStringLiteral("Node0"))->isVisible());
}

// For a message window, EtiketOku edits the message label, and the entry is stored as type 1 under
// the folded message text.
TEST_F(FormBase, MessageWindowCaptionEditStoresAMessageEntry)
{
    foreignLanguage();
    TFConfirmMsgForm form;
    form.Prepare(TFConfirmMsgForm::Icon::Information, QStringLiteral("Kayıt bulunamadı"), nullptr,
        false, false, false);
    typed = QStringLiteral("No record");
    answerPasswordPrompt();
    form.EtiketOku(form.ui->lblmsg);
    QCoreApplication::processEvents();
    EXPECT_EQ(rows("TR = 'KAYIT BULUNAMADI' AND [TYPE] = 1 AND EN = 'No record'"), 1);
    EXPECT_EQ(form.ui->lblmsg->text(), QStringLiteral("No record"));
}

// Ctrl+Alt+L opens the dictionary editor with this form and records it as DictionaryCallerForm;
// the same key with Shift added must not.
TEST_F(FormBase, DictionaryKeyNeedsExactlyCtrlAndAlt)
{
    QWidget *opened = nullptr;
    DictionaryEditorOpener() = [&](QWidget *form) { opened = form; };
    TFormML form;
    form.FormKeyUp(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(opened, nullptr);
    form.FormKeyUp(Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(opened, &form);
    EXPECT_EQ(DictionaryCallerForm, &form);
}

// The form's FCSRSender is a widget inside the opener, and the opener's handlers are expected to
// hear the form's show and its destruction. The inner scope makes the destructor run before the
// check.
TEST_F(FormBase, OpenerHearsOfShowAndDestroy)
{
    TFormML opener;
    QStringList heard;
    opener.StdFormOnShow = [&](QWidget *f) { heard << QStringLiteral("show ") + f->objectName(); };
    opener.StdFormOnDestroy
        = [&](QWidget *f) { heard << QStringLiteral("destroy ") + f->objectName(); };
    auto *frame = new QWidget(&opener); // opened from a frame of the opener
    {
        TFormML form;
        form.setObjectName(QStringLiteral("FChild"));
        form.setProperty("FCSRSender", QVariant::fromValue<QObject *>(frame));
        form.show();
        form.hide();
    }
    EXPECT_EQ(heard, QStringList({ "show FChild", "destroy FChild" }));
}

// A QAction named mnuFormCaption supplies the window title once the form is shown.
TEST_F(FormBase, CaptionOfTheMenuItemBecomesTheTitle)
{
    TFormML form;
    auto *item = new QAction(QStringLiteral("Oda Listesi"), &form);
    item->setObjectName(QStringLiteral("mnuFormCaption"));
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Oda Listesi"));
}

// Each case puts the frame partly outside the primary screen's available area, or makes it taller
// than the area by 45 pixels. After show, the whole frame must lie inside the area.
TEST_F(FormBase, WindowsLargerThanTheScreenAreFittedIntoIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        const char *name;
        QSize size;
        QPoint place;
    } cases[] = {
        { "taller than the screen", QSize(600, area.height() + 45), QPoint(20, 20) },
        { "title bar above the screen", QSize(400, 300), QPoint(10, area.top() - 60) },
        { "right part off the screen", QSize(500, 300), QPoint(area.right() - 100, 50) },
        { "fits as it is", QSize(400, 300), QPoint(area.left() + 30, area.top() + 40) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TFormML form;
        form.resize(c.size);
        form.move(c.place);
        form.show();
        QApplication::processEvents();
        EXPECT_TRUE(area.contains(form.frameGeometry()))
            << form.frameGeometry().x() << "," << form.frameGeometry().y() << " "
            << form.frameGeometry().width() << "x" << form.frameGeometry().height();
        // Of the four cases only 'fits as it is' passes this check; the others may be moved or
        // resized freely, as long as the frame ends up inside the area.
        if (area.contains(QRect(c.place, c.size))) {
            EXPECT_EQ(form.size(), c.size);
            EXPECT_EQ(form.pos(), c.place);
        }
        form.hide();
    }
}
