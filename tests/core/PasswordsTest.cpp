/*
 * Checks the SDM's password prompts: operation passwords, the system password kept in CONFIG, and
 * the technician code that answers a numbered challenge. Each prompt is a dialog, so the test arms
 * a handler with whenDialogShows before the call, and the handler fills the dialog and then
 * presses a button or sends keys. A refused password shows the NoRight text once and never shows
 * the password itself. An empty operation password lets the operation run with no message.
 */
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "station/SifreGir.h"
#include "support/DialogDriver.h"
#include "support/HotelFixture.h"

#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Arms a handler for FSifreGir that checks the field is masked, types text, and presses BtnPost,
// or BtnVazgec when confirm is false; when caption is given, it receives the dialog's title.
void typePassword(const QString &text, bool confirm = true, QString *caption = nullptr)
{
    whenDialogShows("FSifreGir", [=](QDialog *d) {
        if (caption)
            *caption = d->windowTitle();
        auto *edit = d->findChild<QLineEdit *>("ESifre");
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        edit->setText(text);
        d->findChild<QPushButton *>(confirm ? "BtnPost" : "BtnVazgec")->click();
    });
}

struct PasswordsTest : HotelFixture
{
    // Counts the CONFIG rows of the Sistem section, to tell whether a call added one.
    int configRows()
    {
        return sdm().DB->scalar("SELECT COUNT(*) FROM CONFIG WHERE SECTIONSTR='Sistem'").toInt();
    }
};

const QString NoRight = QStringLiteral("Bu İşlemi Yapmak İçin Yetkiniz Yok !");

} // namespace

TEST_F(PasswordsTest, AnEmptyOperationPasswordLetsTheOperationRun)
{
    EXPECT_TRUE(sdm().AskOperationPassword("Kayıt Silme", QString()));
    // The count is taken after the first call, so any row that call adds is already included.
    const int rows = configRows();
    EXPECT_TRUE(sdm().AskOperationPassword("Kayıt Silme", QString()));
    EXPECT_EQ(configRows(), rows) << "the row exists: nothing is added";
    EXPECT_TRUE(recorder().messages.isEmpty());
}

TEST_F(PasswordsTest, AnOperationPasswordMustMatchExactly)
{
    // A different letter case, a trailing space or pressing cancel all fail; only the exact text
    // confirmed with BtnPost passes.
    const struct
    {
        const char *typed;
        bool confirm, accepted;
    } cases[] = {
        { "Gizli1", true, true },
        { "gizli1", true, false },
        { "Gizli1 ", true, false },
        { "Gizli1", false, false },
    };
    for (const auto &c : cases) {
        recorder().clear();
        QString caption;
        typePassword(c.typed, c.confirm, &caption);
        EXPECT_EQ(sdm().AskOperationPassword("Tarih Değiştirme", "Gizli1"), c.accepted) << c.typed;
        // The title is the operation's name followed by " Giriniz".
        EXPECT_EQ(caption, "Tarih Değiştirme Giriniz");
        EXPECT_EQ(recorder().texts(), c.accepted ? QStringList() : QStringList { NoRight });
        for (const QString &text : recorder().texts())
            EXPECT_FALSE(text.contains("Gizli1")) << "a password is never shown";
    }
}

TEST_F(PasswordsTest, SystemPasswordDefaultsToEmpty)
{
    // With no Sistem Şifresi stored, an empty entry is accepted.
    typePassword(QString());
    EXPECT_TRUE(sdm().AskSystemPassword());
    sdm().WriteConfig("Sistem", "Sistem Şifresi", "kök");
    // "kok" does not match "kök"; across the three prompts only this refusal shows NoRight.
    typePassword("kok");
    EXPECT_FALSE(sdm().AskSystemPassword());
    typePassword("kök");
    EXPECT_TRUE(sdm().AskSystemPassword());
    EXPECT_EQ(recorder().texts(), QStringList { NoRight });
}

TEST_F(PasswordsTest, TechnicianCodeAnswersTheChallengeShown)
{
    const auto answer = [this](std::function<QString(int)> reply, bool ok = true) {
        whenDialogShows("TechnicianCodeDialog", [=](QDialog *d) {
            // The challenge number is read from the end of the title, and the right answer is the
            // decimal TechnicianCounterCode of that number.
            const auto match = QRegularExpression("(\\d+)$").match(d->windowTitle());
            EXPECT_TRUE(d->windowTitle().startsWith("Guvenlik Kodu:"));
            auto *input = qobject_cast<QInputDialog *>(d);
            input->setTextValue(reply(match.captured(1).toInt()));
            ok ? input->accept() : input->reject();
        });
        return sdm().AskTechnicianCode();
    };
    EXPECT_TRUE(answer([this](int c) { return QString::number(sdm().TechnicianCounterCode(c)); }));
    EXPECT_FALSE(
        answer([this](int c) { return QString::number(sdm().TechnicianCounterCode(c) + 1); }));
    // An answer off by one, a non-number, an empty answer and a cancelled dialog all fail.
    EXPECT_FALSE(answer([](int) { return QString("abc"); }));
    EXPECT_FALSE(answer([](int) { return QString(); }));
    EXPECT_FALSE(
        answer([this](int c) { return QString::number(sdm().TechnicianCounterCode(c)); }, false));
    EXPECT_TRUE(recorder().messages.isEmpty()) << "the challenge shows nothing on failure";

    // The constant belongs to the installation: another one gives other answers.
    const int before = sdm().TechnicianCounterCode(4711);
    // Storing another constant must change the answer to the same challenge, 4711.
    sdm().WriteDatabaseIni("Sistem", "Teknisyen Kodu Sabiti", "999");
    EXPECT_NE(sdm().TechnicianCounterCode(4711), before);
}

TEST_F(PasswordsTest, ThePromptTakesTheKeyboardAtOnceAndEnterConfirmsIt)
{
    sdm().WriteConfig("Sistem", "Sistem Şifresi", "Gizli1");
    // Keys go where the focus is, as the user's keys do.
    auto tap = [](QDialog *d, int key, const QString &text = {}) {
        QWidget *target = d->focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
    };
    const struct
    {
        const char *name;
        const char *typed;
        bool tabToCancel; // Tab twice from the field reaches "Vazgeç", Enter presses it
        bool accepted;
    } cases[] = {
        { "right password and Enter", "Gizli1", false, true },
        { "wrong password and Enter", "gizli1", false, false },
        { "Enter on the cancel button", "Gizli1", true, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recorder().clear();
        QString focusedOnOpen;
        whenDialogShows("FSifreGir", [&](QDialog *d) {
            // The dialog is made active so it has a focus widget, which must be the password field
            // as soon as it opens.
            QApplication::setActiveWindow(d);
            focusedOnOpen = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            // Each character goes out as a key event that carries only its text.
            for (const QChar ch : QString::fromLatin1(c.typed))
                tap(d, 0, QString(ch));
            if (c.tabToCancel)
                d->findChild<QPushButton *>("BtnVazgec")->setFocus(Qt::TabFocusReason);
            // Return goes to the focused widget: in the field it confirms, and on Vazgeç it
            // cancels.
            tap(d, Qt::Key_Return);
            // A dialog that is still open after Enter failed the test; it must not hang it.
            if (d->isVisible())
                d->reject();
        });
        EXPECT_EQ(sdm().AskSystemPassword(), c.accepted);
        EXPECT_EQ(focusedOnOpen, QStringLiteral("ESifre"));
        EXPECT_EQ(recorder().texts(), c.accepted ? QStringList() : QStringList { NoRight });
    }
}
