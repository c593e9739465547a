/*
 * Builds the password change dialog and, on confirmation, checks the typed user and old password
 * against that user's USER row and writes the new password back. FormShow refills the user code
 * from the module's current user whenever the dialog appears, and Enter walks the fields, posting
 * only from the button. BtnPostClick checks the two new entries, opens tUser on the module's
 * connection, locates the code and compares the old password, decoding it when the row's
 * SIFRESIFRELI flag is set. After the user confirms, it stores the new password. Failures go
 * through ShowErrorAndAbort, and tUser is cancelled and closed before any exception passes on.
 */
#include "core/SifreD.h"

#include "core/DDSet.h"
#include "core/SDM.h"
#include "core/VorlaneDB.h"
#include "platform/db/Field.h"
#include "platform/sys/Clock.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The global instance pointer; the destructor clears it only when it points at the dialog being
// destroyed.
TFSifreD *FSifreD = nullptr;

namespace {

QLineEdit *passwordEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

} // namespace

TFSifreD::TFSifreD(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FSifreD"));
    setWindowTitle(QStringLiteral("Şifre Değiştirme"));

    lblUser = label(QStringLiteral("lblUser"), QStringLiteral("Kullanıcı Kodu"), this);
    EUser = new QLineEdit(this);
    EUser->setObjectName(QStringLiteral("EUser"));
    lblEski = label(QStringLiteral("lblEski"), QStringLiteral("Eski Şifre"), this);
    EESifre = passwordEdit(QStringLiteral("EESifre"), this);
    lblYeni = label(QStringLiteral("lblYeni"), QStringLiteral("Yeni Şifre"), this);
    EYSifre = passwordEdit(QStringLiteral("EYSifre"), this);
    lblYeni2 = label(QStringLiteral("lblYeni2"), QStringLiteral("Yeni Şifre (Tekrar)"), this);
    EYSifre2 = passwordEdit(QStringLiteral("EYSifre2"), this);
    BtnPost = new QPushButton(QStringLiteral("&Değiştir"), this);
    BtnPost->setObjectName(QStringLiteral("BtnPost"));
    BtnVazgec = new QPushButton(QStringLiteral("&Vazgeç"), this);
    BtnVazgec->setObjectName(QStringLiteral("BtnVazgec"));
    // Neither button is auto-default, so Enter reaches keyPressEvent, which moves the focus
    // instead of posting.
    BtnPost->setAutoDefault(false);
    BtnVazgec->setAutoDefault(false);

    tUser = new TDDSet(this);
    tUser->setObjectName(QStringLiteral("tUser"));
    tUser->seteTableName(QStringLiteral("USER"));

    auto *grid = new QGridLayout;
    grid->addWidget(lblUser, 0, 0);
    grid->addWidget(EUser, 0, 1);
    grid->addWidget(lblEski, 1, 0);
    grid->addWidget(EESifre, 1, 1);
    grid->addWidget(lblYeni, 2, 0);
    grid->addWidget(EYSifre, 2, 1);
    grid->addWidget(lblYeni2, 3, 0);
    grid->addWidget(EYSifre2, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnPost);
    buttons->addWidget(BtnVazgec);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setMinimumWidth(340);

    connect(BtnPost, &QPushButton::clicked, this, &TFSifreD::BtnPostClick);
    connect(BtnVazgec, &QPushButton::clicked, this, &QDialog::reject);
}

TFSifreD::~TFSifreD()
{
    if (FSifreD == this)
        FSifreD = nullptr;
}

void TFSifreD::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs after the base show on each showing, so the user code is taken from FSDM->User
    // every time.
    FormShow();
}

void TFSifreD::FormShow()
{
    EUser->setText(FSDM->User);
    EESifre->setFocus();
}

void TFSifreD::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter posts only while the post button has focus; otherwise Shift+Enter moves back a
        // field and plain Enter moves forward, and the key is consumed in every case.
        if (BtnPost->hasFocus())
            BtnPostClick();
        else if (event->modifiers() & Qt::ShiftModifier)
            focusPreviousChild();
        else
            focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFSifreD::BtnPostClick()
{
    const QString code = EUser->text();
    if (code.isEmpty()) {
        EUser->setFocus();
        return;
    }
    // The mismatch is checked first and emptiness second, the latter only when MustChange is set;
    // both checks come before the table is opened.
    if (EYSifre->text() != EYSifre2->text())
        FSDM->ShowErrorAndAbort(FSDM->TranslateOrKeep(QStringLiteral(
            "Girdiğiniz yeni şifre ile tekrar girilen yeni şifre uyuşmamaktadır! Lütfen "
            "düzeltiniz.")));
    if (MustChange && EYSifre->text().isEmpty())
        FSDM->ShowErrorAndAbort(FSDM->TranslateOrKeep(QStringLiteral("Yeni Şifre Boş Olamaz")));

    tUser->setConnection(FSDM->DB);
    // Closing before opening makes each attempt read the USER rows afresh instead of reusing an
    // earlier opening.
    tUser->close();
    tUser->open();
    try {
        // The code is matched regardless of case, so a user typed as ali finds the row whose KODU
        // is ALI.
        if (!tUser->locate(QStringLiteral("KODU"), code, db::loCaseInsensitive))
            FSDM->ShowErrorAndAbort(QStringLiteral("Kullanıcı kodu geçersiz!"));
        // findField lets the flag column be absent; then flag is null, and the password is
        // compared and stored as plain text.
        db::Field *flag = tUser->findField(QStringLiteral("SIFRESIFRELI"));
        db::Field *stored = tUser->fieldByName(QStringLiteral("SIFRESI"));
        // The login's rule: the row's own flag says whether the stored text is scrambled.
        const bool scrambled = flag && !flag->isNull() && flag->asBoolean();
        const QString old
            = scrambled ? TFSDM::DecodePassword(stored->asString()) : stored->asString();
        if (old != EESifre->text())
            FSDM->ShowErrorAndAbort(QStringLiteral("Eski şifreniz hatalı!"));
        if (!FSDM->ConfirmMsg(
                QStringLiteral("Şifreniz yeni şifre ile değiştirilecektir. Onaylıyor musunuz?"))) {
            // Declining closes the table and leaves the dialog open with nothing written.
            tUser->close();
            return;
        }
        tUser->edit();
        // Where the flag column exists, the new password is always stored encoded and the flag
        // set, even when the row held plain text before.
        if (flag) {
            flag->setAsBoolean(true);
            stored->setAsString(TFSDM::EncodePassword(EYSifre->text()));
        } else {
            stored->setAsString(EYSifre->text());
        }
        tUser->post();
        tUser->close();
    } catch (...) {
        // Any failure inside the block leaves no pending edit: an edited row is cancelled and the
        // table closed before the exception is rethrown to the caller.
        if (tUser->active()) {
            if (tUser->state() != db::dsBrowse)
                tUser->cancel();
            tUser->close();
        }
        throw;
    }
    // With the monthly change rule on, a Login entry naming the two-digit month and the typed user
    // code is set to 1, e.g. "03. Ayda ALI Sifresi Degisti" in the third month for ALI.
    if (FSDM->ReadConfig(QStringLiteral("Login"), QStringLiteral("Aylik Sifre Degistirmek Zorunlu"),
            QStringLiteral("0"))
        == QLatin1String("1"))
        FSDM->WriteConfig(QStringLiteral("Login"),
            sys::Clock::today().toString(QStringLiteral("MM")) + QStringLiteral(". Ayda ") + code
                + QStringLiteral(" Sifresi Degisti"),
            QStringLiteral("1"));
    // The dialog is accepted before the success message is shown.
    accept();
    FSDM->ShowMsg(QStringLiteral("Şifreniz başarı ile değiştirildi."));
}
