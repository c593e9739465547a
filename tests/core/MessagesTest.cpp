/*
 * Checks the SDM's message services through the recorder that HotelFixture supplies. Error
 * services record one Error message and then throw ui::SilentAbort, information and warning return
 * to the caller, and questions take the reply set on the recorder beforehand. A formatted error is
 * translated by its format through LANGDICT before its arguments are filled in, and FormatText
 * fills formats with widths, precision and indexed arguments. Further tests drive the status bar
 * panels, the replace dialog through whenDialogShows, the wait cursor with the loading window, and
 * the average character size. Tests that change globals such as TranslationOn or UserLanguage set
 * them back at the end.
 */
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "station/LoadingForm.h"
#include "support/DialogDriver.h"
#include "support/HotelFixture.h"

#include "platform/ui/SilentAbort.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Keeps a pointer to the fixture's recorder and empties it after the base setup, so messages
// raised while setting up are not counted.
struct MessagesTest : HotelFixture
{
    void SetUp() override
    {
        HotelFixture::SetUp();
        messages = &recorder();
        messages->clear();
    }
    ui::MessageRecorder *messages = nullptr;
};

} // namespace

TEST_F(MessagesTest, ErrorServicesShowTheTextThenAbortSilently)
{
    // An empty abort text shows "Program Akışı Durduruldu". ShowErrorMsg has no such default: it
    // shows an empty text and still aborts.
    struct Case
    {
        const char *name;
        std::function<void()> call;
        QString shown;
    } cases[] = {
        { "empty abort text", [&] { sdm().ShowErrorAndAbort(); }, "Program Akışı Durduruldu" },
        { "own abort text", [&] { sdm().ShowErrorAndAbort("Oda bulunamadı"); }, "Oda bulunamadı" },
        { "formatted",
            [&] {
                sdm().ShowErrorFmtAndAbort("%s odası %d kişilik", { "A12", 3 });
            },
            "A12 odası 3 kişilik" },
        { "error message has no default", [&] { sdm().ShowErrorMsg(QString()); }, QString() },
    };
    for (const Case &c : cases) {
        messages->clear();
        // SilentAbort is caught here so each case can check that it was thrown while the loop goes
        // on.
        bool aborted = false;
        try {
            c.call();
        } catch (const ui::SilentAbort &) {
            aborted = true;
        }
        EXPECT_TRUE(aborted) << c.name;
        ASSERT_EQ(messages->messages.size(), 1) << c.name;
        EXPECT_EQ(messages->messages.at(0).kind, ui::MsgKind::Error) << c.name;
        EXPECT_EQ(messages->messages.at(0).text, c.shown) << c.name;
    }
}

TEST_F(MessagesTest, AFormattedErrorIsTranslatedByItsFormatThenFilled)
{
    if (!sdm().DBSetup->isOpen())
        sdm().DBSetup->open();
    // Dictionary keys are the format in upper case with Turkish letters written as plain ones, so
    // "%s odası %d kişilik" is found as "%S ODASI %D KISILIK".
    const auto word = [&](const char *tr, const char *en) {
        sdm().DBSetup->execute(QStringLiteral("INSERT INTO LANGDICT ([TYPE],TR,EN) VALUES (1,?,?)"),
            { QString::fromUtf8(tr), QString::fromUtf8(en) });
    };
    word("%S ODASI %D KISILIK", "Room %s sleeps %d");
    word("YANLIS CEVIRI %S", "Broken %d %d"); // does not fit its arguments
    word("PROGRAM AKISI DURDURULDU", "Program stopped");
    UserLanguage = QStringLiteral("EN");
    TranslationOn = true;
    sdm().LoadUiDictionary();
    // A translation that does not fit its arguments falls back to the original format, an unknown
    // format stays as given, and an empty format becomes the default text, which is itself
    // translated.
    const struct
    {
        const char *format;
        QVariantList args;
        const char *shown;
    } cases[] = {
        { "%s odası %d kişilik", { "A12", 3 }, "Room A12 sleeps 3" },
        { "Yanlış çeviri %s", { "x" }, "Yanlış çeviri x" },
        { "Sözlükte olmayan %s", { "metin" }, "Sözlükte olmayan metin" },
        { "", {}, "Program stopped" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        messages->clear();
        EXPECT_THROW(
            sdm().ShowErrorFmtAndAbort(QString::fromUtf8(c.format), c.args), ui::SilentAbort);
        EXPECT_EQ(messages->texts(), QStringList { QString::fromUtf8(c.shown) });
    }
    // Globals are set back so that other tests see Turkish with no translation.
    TranslationOn = false;
    UserLanguage = QStringLiteral("tr");
}

TEST_F(MessagesTest, InformationAndWarningLetTheCallerGoOn)
{
    sdm().ShowMsg("Kayıt tamam");
    sdm().ShowWarningMsg("Dikkat");
    ASSERT_EQ(messages->messages.size(), 2);
    EXPECT_EQ(messages->messages.at(0).kind, ui::MsgKind::Information);
    EXPECT_EQ(messages->messages.at(1).kind, ui::MsgKind::Warning);
    EXPECT_EQ(messages->texts(), QStringList({ "Kayıt tamam", "Dikkat" }));
}

TEST_F(MessagesTest, QuestionsAreTrueOnlyForYes)
{
    const struct
    {
        int answer;
        bool confirm;
        bool yesNoCancel;
    } cases[] = { { mrYes, true, true }, { mrNo, false, false }, { mrCancel, false, false } };
    // The answer is set before each of the two questions; only mrYes makes either one true, so
    // AskYesNoCancel returns false for both No and Cancel.
    for (const auto &c : cases) {
        messages->answer(c.answer);
        EXPECT_EQ(sdm().ConfirmMsg("Silinsin mi?"), c.confirm) << c.answer;
        messages->answer(c.answer);
        EXPECT_EQ(sdm().AskYesNoCancel("Kaydedilsin mi?"), c.yesNoCancel) << c.answer;
    }
    ASSERT_FALSE(messages->messages.isEmpty());
    const ui::MessageRequest &yesNoCancel = messages->messages.last();
    EXPECT_EQ(yesNoCancel.buttons, QList<int>({ mrYes, mrNo, mrCancel }));
    // The platform's box under the application's title, not the station's message window.
    EXPECT_TRUE(yesNoCancel.platformBox);
    EXPECT_EQ(yesNoCancel.caption, QGuiApplication::applicationDisplayName());
    EXPECT_EQ(yesNoCancel.kind, ui::MsgKind::Confirmation);
    // The ConfirmMsg request is the one before the last, and its caption " Message" starts with a
    // space.
    const ui::MessageRequest &confirm = messages->messages.at(messages->messages.size() - 2);
    EXPECT_FALSE(confirm.platformBox);
    EXPECT_EQ(confirm.caption, " Message");
}

TEST(FormatText, FollowsThePlatformFormat)
{
    // %5d and %-5s pad to five characters, right and left aligned; %.3d pads with zeros; %x gives
    // upper-case hex; %% is a percent sign; %1:s picks the second argument; a missing argument
    // gives empty text; a lone % at the end is kept.
    const struct
    {
        const char *format;
        QVariantList args;
        const char *expected;
    } cases[] = {
        { "%s - %d", { "Oda", 12 }, "Oda - 12" },
        { "%5d|%-5s|", { 42, "ab" }, "   42|ab   |" },
        { "%.3d %x", { 7, 255 }, "007 FF" },
        { "%.2f %%", { 3.14159 }, "3.14 %" },
        { "%1:s %0:s", { "a", "b" }, "b a" },
        { "eksik %s %s", { "bir" }, "eksik bir " },
        { "sonda %", {}, "sonda %" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            TFSDM::FormatText(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected))
            << c.format;
}

TEST_F(MessagesTest, StatusTextGoesToTheMainWindowsPanels)
{
    QMainWindow main;
    main.setObjectName("FMain");
    auto *bar = new QStatusBar(&main);
    bar->setObjectName("SB");
    main.setStatusBar(bar);
    auto *first = new QLabel("eski", bar);
    auto *second = new QLabel(bar);
    bar->addWidget(first);
    bar->addWidget(second);

    // The second argument is the panel index; left out, it is 0, the first panel.
    sdm().SetStatusText("Giriş yapıldı", 1);
    EXPECT_EQ(second->text(), "Giriş yapıldı");
    sdm().SetStatusText("Hazır");
    EXPECT_EQ(first->text(), "Hazır");
    sdm().SetStatusText("yok", 7); // out of range: ignored
    EXPECT_EQ(first->text(), "Hazır");

    TranslationOn = true;
    sdm().SetStatusText("Hazır", 0);
    TranslationOn = false;
    EXPECT_EQ(first->text(), QString()) << "the first panel stays blank while translating";
}

TEST_F(MessagesTest, ReplaceDialogReturnsTheTextAndTheChoiceOnlyOnOk)
{
    QString text = "eski";
    bool all = false;
    // The handler is armed before AskReplaceText opens the dialog; it checks the caption, fills
    // the edit and the check box, and presses OK.
    whenDialogShows("ReplaceTextDialog", [](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), "EN Translation");
        d->findChild<QLineEdit *>("Edit")->setText("new");
        d->findChild<QCheckBox *>("ReplaceAll")->setChecked(true);
        d->findChild<QPushButton *>("OK")->click();
    });
    // On OK the typed text and the check box state come back through text and all.
    EXPECT_TRUE(sdm().AskReplaceText("EN Translation", "Metin", text, all));
    EXPECT_EQ(text, "new");
    EXPECT_TRUE(all);

    whenDialogShows("ReplaceTextDialog", [](QDialog *d) {
        d->findChild<QLineEdit *>("Edit")->setText("vazgeçildi");
        d->findChild<QPushButton *>("Cancel")->click();
    });
    // Cancel returns false and leaves text and all as the first call set them, not "vazgeçildi".
    EXPECT_FALSE(sdm().AskReplaceText("EN Translation", "Metin", text, all));
    EXPECT_EQ(text, "new");
    EXPECT_TRUE(all);
}

TEST_F(MessagesTest, EndWaitRestoresTheCursorAndClosesTheLoadingWindow)
{
    sdm().BeginWait();
    sdm().BeginWait(); // a second BeginWait needs no second EndWait
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    // The loading window shown after the wait began is closed by the same EndWait.
    TFLoadingForm::ShowWait("Yükleniyor", true);
    sdm().EndWait();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(TFLoadingForm::isShowing());

    {
        // WaitScope sets the wait cursor for its lifetime and clears it when the block is left.
        TFSDM::WaitScope wait(&sdm());
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(AverageCharSize, IsTheMeanLetterWidthAndTheFontHeight)
{
    const QFont font = QApplication::font();
    // The mean letter width lies between zero and the advance of "W", and the height equals the
    // font's full line height.
    const QSize size = TFSDM::AverageCharSize(font);
    const QFontMetrics metrics(font);
    EXPECT_GT(size.width(), 0);
    EXPECT_LE(size.width(), metrics.horizontalAdvance("W"));
    EXPECT_EQ(size.height(), metrics.height());
}
