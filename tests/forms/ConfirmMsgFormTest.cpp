/*
 * Tests the confirmation and message window through the presenter that the message functions use.
 * The fixture installs the window's presenter and restores the previous one afterwards. Each test
 * queues a callback with onModalAs that inspects and answers the window once it opens modally,
 * then calls the static API and checks the returned answer or the SilentAbort, which parts were
 * visible, the clipboard, the sizes, and keys passed on to the focused field. One test uses a
 * recording presenter instead and checks what each call asked for.
 */
#include "forms/ConfirmMsgFormUi.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"
#include "tests/forms/FormsTestSupport.h"
#include "tests/support/MessageRecorderGuard.h"

#include <QClipboard>
#include <QLayout>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// The real message window as the station shows it.
class MessageWindow : public ::testing::Test
{
protected:
    // Keeps the presenter currently in effect and installs the window's own; the destructor puts
    // the saved one back so later tests see the usual presenter.
    MessageWindow()
        : m_previous(ui::presenter())
    {
        ui::setPresenter(ConfirmMsgPresenter());
    }
    ~MessageWindow() override { ui::setPresenter(m_previous); }

private:
    ui::MessagePresenter *m_previous;
};

// Escape rejects the dialog, as pressing the Escape key would, instead of clicking a button.
enum class Answer { Yes, No, Cancel, Escape };

// ASSERT_TRUE returns from this function early when no window was passed. BtnPost is the Yes/OK
// button.
void answer(TFConfirmMsgForm *f, Answer a)
{
    ASSERT_TRUE(f);
    switch (a) {
    case Answer::Yes:
        f->ui->BtnPost->click();
        break;
    case Answer::No:
        f->ui->btnNo->click();
        break;
    case Answer::Cancel:
        f->ui->btnCancel->click();
        break;
    case Answer::Escape:
        f->reject();
        break;
    }
}

} // namespace

// Caption edits and the dictionary find the window's parts by their component names.
TEST(MessageWindowParts, EveryPartKeepsItsComponentName)
{
    // findChild searches by object name, so a renamed part fails and the failure prints its name.
    TFConfirmMsgForm form;
    for (const char *name : { "pTop", "pBottom", "pLeft", "pRight", "cxScrollBox1", "Image1",
             "Image2", "Image3", "Image4", "cxScrollBox2", "lblmsg", "Panel2", "Panel1", "BitBtn1",
             "btnDetails", "BtnPost", "btnNo", "btnCancel", "memDetails" })
        EXPECT_NE(form.findChild<QWidget *>(QLatin1String(name)), nullptr) << name;
}

TEST_F(MessageWindow, ConfirmAnswers)
{
    struct Case
    {
        Answer answer;
        bool canCancel;
        bool result;
        bool aborts;
    } cases[] = {
        { Answer::Yes, false, true, false },
        { Answer::No, false, false, false },
        { Answer::Escape, false, false, false },
        { Answer::Yes, true, true, false },
        { Answer::Cancel, true, false, true },
        { Answer::Escape, true, false, true },
    };
    for (const Case &c : cases) {
        bool cancelShown = false;
        onModalAs<TFConfirmMsgForm>([&](TFConfirmMsgForm *f) {
            ASSERT_TRUE(f);
            // Cancel must be shown exactly when the caller allows cancelling.
            cancelShown = f->ui->btnCancel->isVisibleTo(f);
            answer(f, c.answer);
        });
        // Starts as the opposite of the expected answer, so a Confirm that never returned cannot
        // pass by chance.
        bool result = !c.result;
        bool aborted = false;
        try {
            result = TFConfirmMsgForm::Confirm(QStringLiteral("Silinsin mi?"), c.canCancel);
        } catch (const ui::SilentAbort &) {
            aborted = true;
        }
        EXPECT_EQ(cancelShown, c.canCancel);
        EXPECT_EQ(aborted, c.aborts) << int(c.answer);
        if (!c.aborts) {
            EXPECT_EQ(result, c.result) << int(c.answer);
        }
    }
}

// Enter answers a question with its default: Yes where none is named, No where the caller asks
// for No (a pass again within a minute must not be stored by the next Enter).
TEST_F(MessageWindow, EnterTakesTheQuestionsDefaultButton)
{
    // Runs once with Yes and once with No as the default. The callback clicks whichever button is
    // the default, as Enter would, and that answer must come back.
    for (const int def : { int(mrYes), int(mrNo) }) {
        onModalAs<TFConfirmMsgForm>([&](TFConfirmMsgForm *f) {
            ASSERT_TRUE(f);
            // Enter presses the default button; only one of the two may be it.
            QPushButton *yes = f->ui->BtnPost;
            QPushButton *no = f->ui->btnNo;
            EXPECT_NE(yes->isDefault(), no->isDefault()) << def;
            (no->isDefault() ? no : yes)->click();
        });
        const int got = ui::showMessage(ui::MsgKind::Confirmation, QStringLiteral("Kaydedilsin mi?"),
            QString(), { mrYes, mrNo }, def);
        EXPECT_EQ(got, def);
    }
}

TEST_F(MessageWindow, KindsShowTheirIconButtonsAndFrame)
{
    // Records what the window showed for each call; every field is overwritten by each look.
    struct Seen
    {
        QString post, caption;
        bool no = false, question = false, info = false, error = false, warning = false,
             frame = false;
    } seen;
    auto look = [&](TFConfirmMsgForm *f) {
        ASSERT_TRUE(f);
        seen.post = f->ui->BtnPost->text();
        seen.caption = f->windowTitle();
        seen.no = f->ui->btnNo->isVisibleTo(f);
        seen.question = f->ui->Image1->isVisibleTo(f);
        seen.info = f->ui->Image2->isVisibleTo(f);
        seen.error = f->ui->Image3->isVisibleTo(f);
        seen.warning = f->ui->Image4->isVisibleTo(f);
        // The frame counts as shown only when both the top and the left panels are visible.
        seen.frame = f->ui->pTop->isVisibleTo(f) && f->ui->pLeft->isVisibleTo(f);
        f->ui->BtnPost->click();
    };

    onModalAs<TFConfirmMsgForm>(look);
    // A plain message shows the OK caption, the information icon, no No button and no frame.
    TFConfirmMsgForm::ShowMsg(QStringLiteral("Kaydedildi"));
    EXPECT_EQ(seen.post, QStringLiteral("&Tamam"));
    EXPECT_EQ(seen.caption, QStringLiteral(" Message"));
    EXPECT_TRUE(seen.info && !seen.no && !seen.frame);

    onModalAs<TFConfirmMsgForm>(look);
    TFConfirmMsgForm::ShowWarning(QStringLiteral("Dikkat %s"), { QStringLiteral("x") });
    EXPECT_TRUE(seen.warning && !seen.info);

    onModalAs<TFConfirmMsgForm>(look);
    // ShowError raises SilentAbort after the window closes. Without arguments the frame shows; the
    // call with arguments on the next lines shows no frame.
    EXPECT_THROW(TFConfirmMsgForm::ShowError(QStringLiteral("Hata")), ui::SilentAbort);
    EXPECT_TRUE(seen.error && seen.frame);

    onModalAs<TFConfirmMsgForm>(look);
    EXPECT_THROW(TFConfirmMsgForm::ShowError(QStringLiteral("Hata %d"), { 5 }), ui::SilentAbort);
    EXPECT_TRUE(seen.error && !seen.frame);

    onModalAs<TFConfirmMsgForm>(look);
    TFConfirmMsgForm::Confirm(QStringLiteral("Emin misiniz?"));
    EXPECT_EQ(seen.post, QStringLiteral("&Evet"));
    EXPECT_TRUE(seen.question && seen.no);
}

TEST_F(MessageWindow, CopyButtonPutsTheShownTextOnTheClipboard)
{
    // Cleared first, so the later check cannot pass on text left by another test.
    QGuiApplication::clipboard()->clear();
    QString label;
    onModalAs<TFConfirmMsgForm>([&](TFConfirmMsgForm *f) {
        ASSERT_TRUE(f);
        // The copy button is pressed while the window is open, and the label shows the formatted
        // text, with %s replaced by 101.
        f->ui->BitBtn1->click();
        label = f->ui->lblmsg->text();
        f->ui->BtnPost->click();
    });
    TFConfirmMsgForm::ShowMsg(QStringLiteral("Oda %s boş"), { QStringLiteral("101") });
    EXPECT_EQ(label, QStringLiteral("Oda 101 boş"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), label);
}

// An error with what lay behind it (the failed statement) shows it on "Ayrıntılar", and the copy
// carries it; a message without details has no such button.
TEST_F(MessageWindow, DetailsShowOnRequestAndGoWithTheCopy)
{
    struct Case
    {
        const char *details;
        bool button;
    } cases[] = { { "SELECT * FROM [ODA] WHERE KODU = 'x'", true }, { "", false } };
    for (const Case &c : cases) {
        QGuiApplication::clipboard()->clear();
        bool hasButton = false, hiddenAtFirst = false, shownOnPress = false;
        onModalAs<TFConfirmMsgForm>([&](TFConfirmMsgForm *f) {
            ASSERT_TRUE(f);
            hasButton = f->ui->btnDetails->isVisibleTo(f);
            hiddenAtFirst = !f->ui->memDetails->isVisibleTo(f);
            if (hasButton) {
                const int before = f->height();
                f->ui->btnDetails->click();
                // Applies the layout at once, so the sizes read next include the shown details.
                f->layout()->activate();
                shownOnPress = f->ui->memDetails->isVisibleTo(f)
                    && f->ui->memDetails->toPlainText() == QString::fromUtf8(c.details);
                // The window grows for the details: neither they nor the message shrink away.
                EXPECT_GE(f->ui->memDetails->height(), 150);
                EXPECT_GT(f->height(), before);
                EXPECT_GE(f->ui->lblmsg->height(), f->ui->lblmsg->fontMetrics().height());
                // Hiding the details again must bring the window back to exactly its earlier
                // height.
                f->ui->btnDetails->click();
                EXPECT_EQ(f->height(), before);
            }
            f->ui->BitBtn1->click();
            f->ui->BtnPost->click();
        });
        ui::showDetailedMessage(
            ui::MsgKind::Error, QStringLiteral("Sorgu çalışmadı"), QString::fromUtf8(c.details));
        EXPECT_EQ(hasButton, c.button) << c.details;
        EXPECT_TRUE(hiddenAtFirst) << c.details;
        EXPECT_EQ(shownOnPress, c.button) << c.details;
        // With empty details contains("") is always true, so this only tests something in the case
        // with a statement.
        EXPECT_EQ(QGuiApplication::clipboard()->text().contains(QString::fromUtf8(c.details)),
            true)
            << c.details;
        EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Sorgu")));
    }
}

TEST_F(MessageWindow, LongMessageStaysOnTheScreen)
{
    QStringList lines;
    // Sixty lines, taller than the window could be at its natural size; the window must still fit
    // the primary screen's available area.
    for (int i = 0; i < 60; ++i)
        lines << QStringLiteral("Satır %1").arg(i);
    QSize size;
    onModalAs<TFConfirmMsgForm>([&](TFConfirmMsgForm *f) {
        ASSERT_TRUE(f);
        size = f->size();
        f->ui->BtnPost->click();
    });
    TFConfirmMsgForm::ShowMsg(lines.join(QLatin1Char('\n')));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(size.height(), screen.height());
    EXPECT_LE(size.width(), screen.width());
}

TEST_F(MessageWindow, PresenterAnswersInModalResults)
{
    struct Case
    {
        ui::MsgKind kind;
        QList<int> buttons;
        Answer answer;
        int result;
    } cases[] = {
        { ui::MsgKind::Confirmation, { mrYes, mrNo }, Answer::Yes, mrYes },
        { ui::MsgKind::Confirmation, { mrYes, mrNo }, Answer::No, mrNo },
        { ui::MsgKind::Confirmation, { mrYes, mrNo }, Answer::Escape, mrNo },
        { ui::MsgKind::Confirmation, { mrYes, mrNo, mrCancel }, Answer::Cancel, mrCancel },
        { ui::MsgKind::Information, { mrOk }, Answer::Yes, mrOk },
        { ui::MsgKind::Error, { mrOk }, Answer::Escape, mrOk },
    };
    for (const Case &c : cases) {
        onModalAs<TFConfirmMsgForm>([&](TFConfirmMsgForm *f) { answer(f, c.answer); });
        EXPECT_EQ(
            ui::showMessage(c.kind, QStringLiteral("Metin"), {}, c.buttons, c.buttons.first()),
            c.result);
    }
}

TEST_F(MessageWindow, PlatformBoxRequestIsThePlatformsBoxAsGiven)
{
    ui::MessageRequest request;
    request.kind = ui::MsgKind::Confirmation;
    request.caption = QStringLiteral("VorlaneGirisCikis");
    request.text = QStringLiteral("Kaydedilsin mi?");
    request.buttons = { mrYes, mrNo, mrCancel };
    request.defaultButton = mrYes;
    // Asks for the platform's message box instead of the window, so onModal receives a
    // QMessageBox.
    request.platformBox = true;
    // Each round clicks the button whose text is buttonText(result), and present must return that
    // same result.
    for (const int result : { mrYes, mrNo, mrCancel }) {
        onModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_TRUE(box) << "not the platform's box";
            EXPECT_EQ(box->windowTitle(), request.caption);
            EXPECT_EQ(box->text(), request.text);
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            ASSERT_EQ(box->buttons().size(), 3);
            for (QAbstractButton *b : box->buttons())
                if (b->text() == ui::buttonText(result))
                    return b->click();
            ADD_FAILURE() << "no button " << result;
        });
        EXPECT_EQ(ui::presenter()->present(request), result);
    }
}

TEST(MessageWindowRecorded, ClassMethodsGoThroughTheInstalledPresenter)
{
    // The recorder answers in place of any window: first No, then Cancel. The cancellable Confirm
    // throws, and ShowError throws without waiting for an answer.
    MessageRecorderGuard messages;
    messages->answer(mrNo);
    EXPECT_FALSE(TFConfirmMsgForm::Confirm(
        QStringLiteral("Oda %s silinsin mi?"), { QStringLiteral("101") }));
    messages->answer(mrCancel);
    EXPECT_THROW(TFConfirmMsgForm::Confirm(QStringLiteral("Devam?"), true), ui::SilentAbort);
    EXPECT_THROW(TFConfirmMsgForm::ShowError(QStringLiteral("Hata")), ui::SilentAbort);
    // Three calls recorded in order, the first with its %s already filled in.
    ASSERT_EQ(messages->messages.size(), 3);
    EXPECT_EQ(messages->messages.at(0).text, QStringLiteral("Oda 101 silinsin mi?"));
    EXPECT_EQ(messages->messages.at(0).kind, ui::MsgKind::Confirmation);
    EXPECT_TRUE(messages->messages.at(1).buttons.contains(mrCancel));
    EXPECT_EQ(messages->messages.at(2).kind, ui::MsgKind::Error);
}

TEST_F(MessageWindow, DetailsOpenAReadableAreaAndCloseAgain)
{
    const QString details = QStringLiteral("no such table: CARI\nSELECT * FROM CARI WHERE KODU=?\n"
                                           "[SQLite, /srv/DB/OTEL.sqlite]");
    QSize before, opened, closed;
    int detailsHeight = 0, lineHeight = 0;
    onModalAs<TFConfirmMsgForm>([&](TFConfirmMsgForm *f) {
        ASSERT_TRUE(f);
        // Lets pending layout and resize events run before each size is read, so the sizes match
        // what is on screen.
        QApplication::processEvents();
        before = f->size();
        f->ui->btnDetails->click();
        QApplication::processEvents();
        opened = f->size();
        detailsHeight = f->ui->memDetails->height();
        lineHeight = f->ui->memDetails->fontMetrics().lineSpacing();
        f->ui->btnDetails->click();
        QApplication::processEvents();
        closed = f->size();
        f->ui->BtnPost->click();
    });
    ui::showDetailedMessage(ui::MsgKind::Error, QStringLiteral("Cari kartlar okunamadı."), details);
    // Every line of the details can be read without scrolling, and the message stays as it was.
    EXPECT_GE(detailsHeight, 4 * lineHeight);
    EXPECT_GT(opened.height(), before.height());
    EXPECT_GE(opened.width(), before.width());
    EXPECT_EQ(closed.height(), before.height());
}

// A card read while a refusal shows goes to the field that had the focus, whole: the message
// takes its keys up to the Enter, closes and hands them on.
TEST_F(MessageWindow, KeysTypedIntoAMessageGoToTheFieldWithTheirEnter)
{
    // The field a card reader types into while the refusal shows.
    QWidget window;
    // Owned by window through its parent.
    auto *field = new QLineEdit(&window);
    int enters = 0;
    QObject::connect(field, &QLineEdit::returnPressed, [&] { ++enters; });
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    // Each case gives the keys typed, whether it asks a question, whether the keys alone close the
    // window, the field text afterwards, and how many Enters reach the field.
    const struct
    {
        const char *name;
        const char *typed; // "\r" is Enter
        bool question;
        bool closes;
        const char *fieldAfter;
        int enters;
    } cases[] = {
        { "a read closes the message with its Enter", "100003\r", false, true, "100003", 1 },
        { "letters likewise", "ab\r", false, true, "ab", 1 },
        { "keys without an Enter keep the message", "12", false, false, "", 0 },
        { "Enter alone closes and types nothing", "\r", false, true, "", 0 },
        { "a question keeps its window", "1", true, false, "", 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        field->clear();
        enters = 0;
        QApplication::setActiveWindow(&window);
        field->setFocus();
        bool closedByKeys = false;
        onModalAs<TFConfirmMsgForm>([&](TFConfirmMsgForm *f) {
            ASSERT_TRUE(f);
            // Each character becomes one key press sent to the window's focused widget, or to the
            // window itself when none has focus.
            for (const char *k = c.typed; *k; ++k) {
                QWidget *focus = f->focusWidget() ? f->focusWidget() : f;
                // '\r' maps to Return and letters to Key_A plus their offset, so 'b' becomes
                // Key_A+1. Digits are replaced on the next line, so '3' becomes Key_0+3.
                const int code = *k == '\r' ? int(Qt::Key_Return) : Qt::Key_A + (*k - 'a');
                const int digit = *k >= '0' && *k <= '9' ? Qt::Key_0 + (*k - '0') : code;
                QKeyEvent press(QEvent::KeyPress, digit, Qt::NoModifier, QString(QChar(*k)));
                QApplication::sendEvent(focus, &press);
            }
            // Read before any reject, so it reflects only what the typed keys did.
            closedByKeys = !f->isVisible();
            if (f->isVisible())
                f->reject();
        });
        if (c.question)
            TFConfirmMsgForm::Confirm(QStringLiteral("Emin misiniz ?"));
        else
            TFConfirmMsgForm::ShowMsg(QStringLiteral("Kart Sistemde Tanımlı Değil"));
        // Delivers the keys the closed window handed on, so the field's text and Enter count are
        // final before they are checked.
        QApplication::processEvents();
        EXPECT_EQ(closedByKeys, c.closes);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.fieldAfter));
        EXPECT_EQ(enters, c.enters);
    }
}

// A long one-line message wraps at a readable width instead of running across the screen.
TEST_F(MessageWindow, ALongLineWrapsAtAReadableWidth)
{
    const QString text = QStringLiteral(
        "Veritabanı dosyası yerinde değil: /srv/vorlane/DB/DEMO.sqlite. Dosya taşınmış, "
        "silinmiş ya da bağlı olduğu disk ayrılmış olabilir; dosyayı yerine koyup programı "
        "yeniden başlatınız. Bu sırada yapılan giriş ve çıkışlar kaydedilmedi.");
    int width = 0, widest = 0, lines = 0;
    onModalAs<TFConfirmMsgForm>([&](TFConfirmMsgForm *f) {
        ASSERT_TRUE(f);
        width = f->width();
        const QFontMetrics metrics(f->ui->lblmsg->font());
        // The bound is MessageLineChars average characters plus fixed pixel allowances; the window
        // may be no wider.
        widest = TFConfirmMsgForm::MessageLineChars * metrics.averageCharWidth() + 32 + 50 + 40;
        // The label's height at its current width divided by the line spacing gives the number of
        // wrapped lines; at least 2 shows the line wrapped.
        lines = f->ui->lblmsg->heightForWidth(f->ui->lblmsg->width()) / metrics.lineSpacing();
        EXPECT_TRUE(f->ui->lblmsg->wordWrap());
        f->ui->BtnPost->click();
    });
    TFConfirmMsgForm::ShowMsg(text);
    EXPECT_LE(width, widest);
    EXPECT_GE(lines, 2);
}
