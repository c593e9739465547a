/*
 * Tests the waiting windows. TFLoadingForm keeps one window with a show count: counted ShowWait
 * calls each need their own CloseWait, while uncounted ones only change the message. An idle timer
 * closes the window. The wait form FBekle is reached through sdm and is shown once and reused. The
 * hint balloon has a default position and a timer that hides it after its seconds. TearDown clears
 * any window a test leaves so later tests start with none.
 */
#include "core/SDM.h"
#include "station/Bekle.h"
#include "station/LoadingForm.h"
#include "support/HotelFixture.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct WaitTest : HotelFixture
{
    void TearDown() override
    {
        // Loops because each counted show needs its own close.
        while (TFLoadingForm::isShowing())
            TFLoadingForm::CloseWait();
        sdm().CloseWaitForm();
        HotelFixture::TearDown();
    }
};

} // namespace

TEST_F(WaitTest, NestedShowWaitNeedsOneCloseWaitEach)
{
    TFLoadingForm::ShowWait("Birinci", true);
    // The second counted show reuses the same window and raises its count to two.
    TFLoadingForm::ShowWait("İkinci", true);
    TFLoadingForm *form = TFLoadingForm::current();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form->size(), QSize(324, 53));

    // After one close the count is still one, so the window stays.
    TFLoadingForm::CloseWait();
    EXPECT_TRUE(TFLoadingForm::isShowing());
    TFLoadingForm::CloseWait();
    EXPECT_FALSE(TFLoadingForm::isShowing());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WaitTest, ShowWaitWithoutCountOnlyUpdatesTheMessage)
{
    TFLoadingForm::ShowWait("Birinci");
    TFLoadingForm *form = TFLoadingForm::current();
    TFLoadingForm::ShowWait("İkinci");
    EXPECT_EQ(TFLoadingForm::current(), form) << "one window";
    EXPECT_EQ(form->lblMessage->text(), "İkinci");
    TFLoadingForm::CloseWait();
    EXPECT_FALSE(TFLoadingForm::isShowing());

    TFLoadingForm::CloseWait(); // with no window: nothing happens
    EXPECT_FALSE(TFLoadingForm::isShowing());
}

TEST_F(WaitTest, IdleTimerClosesTheWindow)
{
    TFLoadingForm::ShowWait("Bekleniyor", true);
    // IdleApp starts Timer1 at 2000 ms; calling Timer1Timer directly closes the window without
    // waiting.
    TFLoadingForm::IdleApp();
    TFLoadingForm *form = TFLoadingForm::current();
    ASSERT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer1->interval(), 2000);
    form->Timer1Timer();
    EXPECT_FALSE(TFLoadingForm::isShowing());

    TFLoadingForm::ShowWait("Yeniden", true);
    TFLoadingForm::IdleApp();
    TFLoadingForm::ShowWait("Devam");
    EXPECT_FALSE(TFLoadingForm::current()->Timer1->isActive()) << "a new ShowWait stops it";
}

TEST_F(WaitTest, WaitFormShowsOnceAndClosesWithTheWaitCursor)
{
    sdm().SetWaitFormText("hiç"); // no wait form: nothing happens
    EXPECT_EQ(FBekle, nullptr);

    sdm().ShowWaitForm("Tablolar kontrol ediliyor");
    ASSERT_NE(FBekle, nullptr);
    TFBekle *form = FBekle;
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "Lütfen Bekleyiniz...");
    EXPECT_EQ(form->Lmsg->text(), "Tablolar kontrol ediliyor");

    sdm().ShowWaitForm("LOG is checked now...");
    // A second ShowWaitForm keeps the existing form.
    EXPECT_EQ(FBekle, form);
    sdm().SetWaitFormText("ikinci");
    EXPECT_EQ(form->Lmsg->text(), "ikinci");

    // With the wait cursor set, CloseWaitForm must also restore the cursor.
    sdm().BeginWait();
    sdm().CloseWaitForm();
    EXPECT_EQ(FBekle, nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(WaitTest, HintBalloonSitsNearTheLowerRightAndHidesAfterItsSeconds)
{
    QMainWindow main;
    main.setObjectName("FMain");
    // A main window that fits the screen (a larger one is fitted into it when shown).
    main.resize(780, 700);
    main.show();
    // With -1, -1 the default lands 220 and 100 short of the window's 780 by 700; explicit
    // coordinates pass through unchanged.
    EXPECT_EQ(sdm().HintPosition(-1, -1), QPoint(560, 600));
    EXPECT_EQ(sdm().HintPosition(10, 20), QPoint(10, 20));

    sdm().ShowHintMessage(-1, -1, "Mesaj", 200, 3, "Okunmamış 2 mesajınız var");
    ASSERT_NE(sdm().HintTimer, nullptr);
    EXPECT_TRUE(sdm().HintTimer->isActive());
    // The seconds argument 3 becomes an interval of 3000 ms.
    EXPECT_EQ(sdm().HintTimer->interval(), 3000);
    // The timeout handler, called directly, stops the timer.
    sdm().HintTimerTimer();
    EXPECT_FALSE(sdm().HintTimer->isActive());
}
