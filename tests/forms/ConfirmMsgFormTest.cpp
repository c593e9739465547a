#include "forms/ConfirmMsgForm.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"
#include "tests/forms/FormsTestSupport.h"
#include "tests/support/MessageRecorderGuard.h"

#include <QClipboard>
#include <QLayout>
#include <QFrame>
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
    MessageWindow()
        : m_previous(ui::presenter())
    {
        ui::setPresenter(ConfirmMsgPresenter());
    }
    ~MessageWindow() override { ui::setPresenter(m_previous); }

private:
    ui::MessagePresenter *m_previous;
};

enum class Answer { Yes, No, Cancel, Escape };

void answer(TFConfirmMsgForm *f, Answer a)
{
    ASSERT_TRUE(f);
    switch (a) {
    case Answer::Yes:
        f->BtnPost->click();
        break;
    case Answer::No:
        f->btnNo->click();
        break;
    case Answer::Cancel:
        f->btnCancel->click();
        break;
    case Answer::Escape:
        f->reject();
        break;
    }
}

} // namespace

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
            cancelShown = f->btnCancel->isVisibleTo(f);
            answer(f, c.answer);
        });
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

TEST_F(MessageWindow, KindsShowTheirIconButtonsAndFrame)
{
    struct Seen
    {
        QString post, caption;
        bool no = false, question = false, info = false, error = false, warning = false,
             frame = false;
    } seen;
    auto look = [&](TFConfirmMsgForm *f) {
        ASSERT_TRUE(f);
        seen.post = f->BtnPost->text();
        seen.caption = f->windowTitle();
        seen.no = f->btnNo->isVisibleTo(f);
        seen.question = f->Image1->isVisibleTo(f);
        seen.info = f->Image2->isVisibleTo(f);
        seen.error = f->Image3->isVisibleTo(f);
        seen.warning = f->Image4->isVisibleTo(f);
        seen.frame = f->pTop->isVisibleTo(f) && f->pLeft->isVisibleTo(f);
        f->BtnPost->click();
    };

    onModalAs<TFConfirmMsgForm>(look);
    TFConfirmMsgForm::ShowMsg(QStringLiteral("Kaydedildi"));
    EXPECT_EQ(seen.post, QStringLiteral("&Tamam"));
    EXPECT_EQ(seen.caption, QStringLiteral(" Message"));
    EXPECT_TRUE(seen.info && !seen.no && !seen.frame);

    onModalAs<TFConfirmMsgForm>(look);
    TFConfirmMsgForm::ShowWarning(QStringLiteral("Dikkat %s"), { QStringLiteral("x") });
    EXPECT_TRUE(seen.warning && !seen.info);

    onModalAs<TFConfirmMsgForm>(look);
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
    QGuiApplication::clipboard()->clear();
    QString label;
    onModalAs<TFConfirmMsgForm>([&](TFConfirmMsgForm *f) {
        ASSERT_TRUE(f);
        f->BitBtn1->click();
        label = f->lblmsg->text();
        f->BtnPost->click();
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
            hasButton = f->btnDetails->isVisibleTo(f);
            hiddenAtFirst = !f->memDetails->isVisibleTo(f);
            if (hasButton) {
                const int before = f->height();
                f->btnDetails->click();
                f->layout()->activate();
                shownOnPress = f->memDetails->isVisibleTo(f)
                    && f->memDetails->toPlainText() == QString::fromUtf8(c.details);
                // The window grows for the details: neither they nor the message shrink away.
                EXPECT_GE(f->memDetails->height(), 150);
                EXPECT_GT(f->height(), before);
                EXPECT_GE(f->lblmsg->height(), f->lblmsg->fontMetrics().height());
                f->btnDetails->click();
                EXPECT_EQ(f->height(), before);
            }
            f->BitBtn1->click();
            f->BtnPost->click();
        });
        ui::showDetailedMessage(
            ui::MsgKind::Error, QStringLiteral("Sorgu çalışmadı"), QString::fromUtf8(c.details));
        EXPECT_EQ(hasButton, c.button) << c.details;
        EXPECT_TRUE(hiddenAtFirst) << c.details;
        EXPECT_EQ(shownOnPress, c.button) << c.details;
        EXPECT_EQ(QGuiApplication::clipboard()->text().contains(QString::fromUtf8(c.details)),
            true)
            << c.details;
        EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Sorgu")));
    }
}

TEST_F(MessageWindow, LongMessageStaysOnTheScreen)
{
    QStringList lines;
    for (int i = 0; i < 60; ++i)
        lines << QStringLiteral("Satır %1").arg(i);
    QSize size;
    onModalAs<TFConfirmMsgForm>([&](TFConfirmMsgForm *f) {
        ASSERT_TRUE(f);
        size = f->size();
        f->BtnPost->click();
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
    request.platformBox = true;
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
    MessageRecorderGuard messages;
    messages->answer(mrNo);
    EXPECT_FALSE(TFConfirmMsgForm::Confirm(
        QStringLiteral("Oda %s silinsin mi?"), { QStringLiteral("101") }));
    messages->answer(mrCancel);
    EXPECT_THROW(TFConfirmMsgForm::Confirm(QStringLiteral("Devam?"), true), ui::SilentAbort);
    EXPECT_THROW(TFConfirmMsgForm::ShowError(QStringLiteral("Hata")), ui::SilentAbort);
    ASSERT_EQ(messages->messages.size(), 3);
    EXPECT_EQ(messages->messages.at(0).text, QStringLiteral("Oda 101 silinsin mi?"));
    EXPECT_EQ(messages->messages.at(0).kind, ui::MsgKind::Confirmation);
    EXPECT_TRUE(messages->messages.at(1).buttons.contains(mrCancel));
    EXPECT_EQ(messages->messages.at(2).kind, ui::MsgKind::Error);
}
