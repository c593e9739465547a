/*
 * Implements a modal password change dialog: a user code and three password edits in a grid, with
 * the post button rewired to BtnPostClick. A click first checks the entries. It then opens the
 * USER table on the company connection and finds the code case-insensitively. It compares the old
 * password, decoded when the row's flag says so, and checks the new one against the column width.
 * After a confirmation it writes and posts the row. Any failure on the way cancels and closes the
 * table and passes the error on. On success it may note the change in the config before the dialog
 * accepts.
 */
#include "station/SifreD.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "platform/db/Field.h"
#include "platform/sys/Clock.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The open instance; the destructor clears it only while it still points to this dialog.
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
    : TFSimple(parent)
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
    BtnPost->setText(QStringLiteral("&Değiştir"));
    // Always waited on by its opener, which frees it.
    Modal = true;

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
    Panel3->setLayout(grid);
    setMinimumWidth(340);

    // All links from the post button to this dialog are dropped first, so a click runs only
    // BtnPostClick.
    disconnect(BtnPost, &QPushButton::clicked, this, nullptr);
    connect(BtnPost, &QPushButton::clicked, this, &TFSifreD::BtnPostClick);
    FormCreate();
}

TFSifreD::~TFSifreD()
{
    if (FSifreD == this)
        FSifreD = nullptr;
}

void TFSifreD::FormShow()
{
    TFSimple::FormShow();
    // The code starts as the logged-in user and focus goes to the old password; the code can still
    // be edited.
    EUser->setText(FSDM->User);
    EESifre->setFocus();
}

bool TFSifreD::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in widgets of this dialog are handled here; all others go on to the base
    // filter.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & Qt::ShiftModifier)) {
            // Shift+Enter moves focus back one field; a plain Enter is left to the base filter.
            focusPreviousChild();
            return true;
        }
    }
    return TFSimple::eventFilter(watched, event);
}

void TFSifreD::BtnPostClick()
{
    const QString code = EUser->text();
    // An empty code returns focus to the code field with no message.
    if (code.isEmpty()) {
        EUser->setFocus();
        return;
    }
    // Both new-password checks run before the table opens, so a mismatch costs no database access.
    if (EYSifre->text() != EYSifre2->text())
        FSDM->ShowErrorAndAbort(FSDM->TranslateOrKeep(QStringLiteral(
            "Girdiğiniz yeni şifre ile tekrar girilen yeni şifre uyuşmamaktadır! Lütfen "
            "düzeltiniz.")));
    // A blank new password is accepted unless MustChange is set.
    if (MustChange && EYSifre->text().isEmpty())
        FSDM->ShowErrorAndAbort(FSDM->TranslateOrKeep(QStringLiteral("Yeni Şifre Boş Olamaz")));

    tUser->setConnection(FSDM->DB);
    // Closing first makes the open read the table's current rows.
    tUser->close();
    tUser->open();
    try {
        if (!tUser->locate(QStringLiteral("KODU"), code, db::loCaseInsensitive))
            FSDM->ShowErrorAndAbort(QStringLiteral("Kullanıcı kodu geçersiz!"));
        // The flag column may be absent: flag is then null, scrambled is false and the new text is
        // stored plain.
        db::Field *flag = tUser->findField(QStringLiteral("SIFRESIFRELI"));
        db::Field *stored = tUser->fieldByName(QStringLiteral("SIFRESI"));
        // The login's rule: the row's own flag says whether the stored text is scrambled.
        const bool scrambled = flag && !flag->isNull() && flag->asBoolean();
        const QString old
            = scrambled ? TFSDM::DecodePassword(stored->asString()) : stored->asString();
        if (old != EESifre->text())
            FSDM->ShowErrorAndAbort(QStringLiteral("Eski şifreniz hatalı!"));
        // SQLite holds any length; the server's column its declared width.
        const int width = FSDM->DB->dialect().holdsTextToItsSize() && stored->size() > 0
            ? stored->size()
            : TFSDM::PasswordColumnWidth;
        // With a flag column each character counts three. For a width of 30 a new password may
        // have 30 / 3 = 10 characters, and the message shows 10.
        const int perChar = flag ? 3 : 1;
        if (EYSifre->text().size() * perChar > width) {
            EYSifre->setFocus();
            FSDM->ShowErrorFmtAndAbort(
                QStringLiteral("Yeni şifre en fazla %d karakter olabilir."), { width / perChar });
        }
        if (!FSDM->ConfirmMsg(
                QStringLiteral("Şifreniz yeni şifre ile değiştirilecektir. Onaylıyor musunuz?"))) {
            // Declining closes the table and keeps the dialog open with nothing changed.
            tUser->close();
            return;
        }
        tUser->edit();
        if (flag) {
            // With a flag column the new password is always stored encoded and the flag set, even
            // when the old one was plain.
            flag->setAsBoolean(true);
            stored->setAsString(TFSDM::EncodePassword(EYSifre->text()));
        } else {
            stored->setAsString(EYSifre->text());
        }
        tUser->post();
        tUser->close();
    } catch (...) {
        // On any failure, the aborts above included, a row still being edited is cancelled and the
        // table closed. The error then goes on and accept is never reached.
        if (tUser->active()) {
            if (tUser->state() != db::dsBrowse)
                tUser->cancel();
            tUser->close();
        }
        throw;
    }
    // Only when "Aylik Sifre Degistirmek Zorunlu" is "1" the change is noted in the Login section,
    // under a key built from the month and the code. For example, month 03 and code ADMIN give
    // "03. Ayda ADMIN Sifresi Degisti" with the value "1".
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
