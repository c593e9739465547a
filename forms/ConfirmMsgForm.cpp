/*
 * Shows messages and yes/no questions and turns every answer into mrOk, mrNo or mrCancel. When the
 * installed presenter is TConfirmMsgPresenter, run builds this dialog, Prepare sets its icon,
 * buttons and possibly translated text, and FormShow sizes it to the text; otherwise run hands a
 * ui::MessageRequest to the presenter. Non-question windows collect the keys typed at them and,
 * through the single KeyHandover, hold further keys application-wide until the window is
 * destroyed, then replay them to the widget that had focus before. A cancelled Confirm and every
 * ShowError end by throwing ui::SilentAbort.
 */
#include "forms/ConfirmMsgForm.h"

#include "core/SDM.h"
#include "forms/LangDict.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"

#include "ui_ConfirmMsgForm.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <utility>

namespace {

// Without arguments the text is shown as given and FormatText is not called.
QString formatted(const QString &format, const QVariantList *args)
{
    return args ? TFSDM::FormatText(format, *args) : format;
}

} // namespace

TFConfirmMsgForm::TFConfirmMsgForm(QWidget *parent)
    : TFormML(parent)
    , ui(std::make_unique<Ui::TFConfirmMsgForm>())
{
    setObjectName(QStringLiteral("FConfirmMsgForm"));
    setWindowFlags(
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setProperty("Modal", true);
    ui->setupUi(this);
    setStyleIcons();
    // Only a button already inside the window becomes the window's default.
    ui->BtnPost->setDefault(true);
    connectSignals();

    // The focus widget is taken at construction, before this window takes focus, and becomes the
    // target for handed-over keys; the active window's focus widget is the fallback.
    m_returnFocus = QApplication::focusWidget();
    if (!m_returnFocus && QApplication::activeWindow())
        m_returnFocus = QApplication::activeWindow()->focusWidget();
    // The filter sits on the window and on every child that exists now, so a key press reaches
    // passKeyOn whichever of them has focus.
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

TFConfirmMsgForm::~TFConfirmMsgForm() = default;

// The style's standard icons, which a Designer file cannot name.
void TFConfirmMsgForm::setStyleIcons()
{
    const std::pair<QLabel *, QStyle::StandardPixmap> icons[]
        = { { ui->Image1, QStyle::SP_MessageBoxQuestion },
              { ui->Image2, QStyle::SP_MessageBoxInformation },
              { ui->Image3, QStyle::SP_MessageBoxCritical },
              { ui->Image4, QStyle::SP_MessageBoxWarning } };
    for (const auto &[label, pixmap] : icons)
        label->setPixmap(style()->standardIcon(pixmap).pixmap(32, 32));
    ui->BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
}

void TFConfirmMsgForm::connectSignals()
{
    connect(ui->btnDetails, &QPushButton::toggled, this, &TFConfirmMsgForm::showDetails);
    connect(ui->BtnPost, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(ui->btnNo, &QPushButton::clicked, this, [this] { done(mrNo); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TFConfirmMsgForm::BitBtn1Click);
}

// Room for the details below the message, up to the screen; closing them gives it back.
void TFConfirmMsgForm::showDetails(bool shown)
{
    // Ten lines of the details plus 12 pixels: with a line spacing of 16 that is 172.
    const int room = 10 * ui->memDetails->fontMetrics().lineSpacing() + 12;
    ui->memDetails->setMinimumHeight(shown ? room : 0);
    ui->memDetails->setVisible(shown);
    const QRect screen
        = (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    const int wanted = height() + (shown ? room : -room);
    // Shown details widen the window to at least 560 and keep the height within 120 and the
    // screen's height: 200 high with a room of 172 becomes 372.
    resize(std::max(width(), shown ? 560 : 0), std::clamp(wanted, 120, screen.height()));
}

bool TFConfirmMsgForm::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true swallows the key, so the window's buttons never see a key passKeyOn kept.
    if (event->type() == QEvent::KeyPress && passKeyOn(event))
        return true;
    return TFormML::eventFilter(watched, event);
}

bool TFConfirmMsgForm::passKeyOn(QEvent *event)
{
    // In a question window every key takes the normal way, so typing cannot answer it.
    if (m_question)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Keys typed on while the window goes away still reach it; they belong to the field too,
    // the reader's Enter included.
    const bool closing = !isVisible();
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // A key arriving after the window is hidden goes straight to the handover, and from then on
    // the application-wide filter collects the following keys.
    if (closing) {
        KeyHandover::instance().hold(m_returnFocus, { HeldKey::of(*key) }, this);
        return true;
    }
    // Escape closes and drops what was typed; Enter alone is the window's own "Tamam".
    if (key->key() == Qt::Key_Escape || (enter && m_typed.isEmpty()))
        return false;
    // Modifier keys alone are not stored; they stay with the window.
    switch (key->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return false;
    default:
        break;
    }
    // Ctrl+C and the like are the window's own.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // The window keeps the focus while a read comes in (a window closing in the middle of it
    // would lose the keys typed meanwhile), and hands the whole read over on its Enter.
    m_typed << HeldKey::of(*key);
    // Keys other than Enter are stored and swallowed, so the window stays open while the read
    // comes in.
    if (!enter)
        return true;
    // Typing "123" and Enter hands four keys (1, 2, 3, Enter) to the former focus widget, empties
    // m_typed and closes with mrOk.
    KeyHandover::instance().hold(m_returnFocus, std::exchange(m_typed, {}), this);
    done(mrOk);
    return true;
}

KeyHandover &KeyHandover::instance()
{
    // A function-local static: one handover, shared by every message window in the application.
    static KeyHandover handover;
    return handover;
}

HeldKey HeldKey::of(const QKeyEvent &key)
{
    return { key.key(), key.modifiers(), key.text() };
}

// Keys accumulate across windows, and the first target stays until flush clears it. Each new
// window gets a destroyed connection that queues a flush, and the application-wide filter is
// installed only once per holding period.
void KeyHandover::hold(QWidget *target, const QList<HeldKey> &keys, QObject *window)
{
    m_keys << keys;
    if (!m_target)
        m_target = target;
    if (m_window != window) {
        m_window = window;
        connect(window, &QObject::destroyed, this, [this] {
            QMetaObject::invokeMethod(this, &KeyHandover::flush, Qt::QueuedConnection);
        });
    }
    if (!m_holding) {
        m_holding = true;
        qApp->installEventFilter(this);
    }
}

bool KeyHandover::eventFilter(QObject *watched, QEvent *event)
{
    // Widgets only: a key reaches the window first and then its widget.
    if (!m_holding || !watched->isWidgetType())
        return false;
    // While holding, each press to any widget is recorded and eaten, and its release is eaten too,
    // so nothing typed reaches a widget before flush.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        m_keys << HeldKey::of(*key);
        return true;
    }
    return event->type() == QEvent::KeyRelease;
}

void KeyHandover::flush()
{
    // Still inside the message's own loop: the operation has not ended yet.
    if (m_window) {
        // Flush re-queues itself until m_window reads null, so replay starts only after the window
        // is gone.
        QMetaObject::invokeMethod(this, &KeyHandover::flush, Qt::QueuedConnection);
        return;
    }
    if (!m_holding)
        return;
    m_holding = false;
    qApp->removeEventFilter(this);
    const QList<HeldKey> keys = std::exchange(m_keys, {});
    const QPointer<QWidget> target = std::exchange(m_target, nullptr);
    // Each key is sent as a press and a release to the target, or to the current focus widget once
    // the target is gone; with neither, the remaining keys are dropped.
    for (const HeldKey &k : keys) {
        QWidget *to = target ? target.data() : QApplication::focusWidget();
        if (!to)
            return;
        QKeyEvent press(QEvent::KeyPress, k.code, k.modifiers, k.text);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, k.code, k.modifiers, k.text);
        QApplication::sendEvent(to, &release);
    }
}

void TFConfirmMsgForm::FormCreate()
{
    TFormML::FormCreate();
    NoShowInWindowList = true;
}

void TFConfirmMsgForm::Prepare(Icon icon, const QString &msg, const QVariantList *args, bool yesNo,
    bool canCancel, bool redFrame)
{
    // Only the label that matches the icon is shown.
    ui->Image1->setVisible(icon == Icon::Question);
    ui->Image2->setVisible(icon == Icon::Information);
    ui->Image3->setVisible(icon == Icon::Error);
    ui->Image4->setVisible(icon == Icon::Warning);
    for (QFrame *p : { ui->pTop, ui->pBottom, ui->pLeft, ui->pRight })
        p->setVisible(redFrame);
    // The flag also makes passKeyOn leave every key to the window.
    m_question = yesNo;
    ui->BtnPost->setText(yesNo ? QStringLiteral("&Evet") : QStringLiteral("&Tamam"));
    ui->btnNo->setVisible(yesNo);
    ui->btnCancel->setVisible(canCancel);

    // OrgMsg keeps the message before formatting and translation.
    OrgMsg = msg;
    QString shown = formatted(msg, args);
    // The lookup key is the unformatted message passed through FoldTurkishLetters and upper-cased,
    // so the format, not the filled-in text, is what gets translated.
    const QString key = TFSDM::FoldTurkishLetters(msg).toUpper();
    if (TranslationOn && FSDM) {
        QString translation = FSDM->LookupTranslation(key, true);
        // A blank translation becomes the key and is then used only if folding and upper-casing it
        // changes it; a translation that folds back to the key is not used.
        if (translation.trimmed().isEmpty())
            translation = key;
        // A translated format comes from the database: it is used only when it fits the
        // arguments, otherwise the Turkish text is shown.
        if (TFSDM::FoldTurkishLetters(translation).toUpper() != key
            && (!args || FormatFitsArguments(translation, *args)))
            shown = formatted(translation, args);
    }
    ui->lblmsg->setText(shown);
}

void TFConfirmMsgForm::FormShow()
{
    TFormML::FormShow();
    if (TranslationOn) {
        // Only the two Turkish captions that Prepare sets are swapped; btnNo is always renamed,
        // visible or not.
        if (ui->BtnPost->text() == QLatin1String("&Evet"))
            ui->BtnPost->setText(QStringLiteral("&Yes"));
        else if (ui->BtnPost->text() == QLatin1String("&Tamam"))
            ui->BtnPost->setText(QStringLiteral("&OK"));
        ui->btnNo->setText(QStringLiteral("&No"));
    }
    setWindowTitle(RunningProgramName + QStringLiteral(" Message"));

    // The window grows with its text up to a readable line length, where the text wraps, and
    // up to the screen's height; beyond that the text scrolls.
    const QFontMetrics metrics(ui->lblmsg->font());
    const QString text = ui->lblmsg->text();
    const QRect screen
        = (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // 122 pixels are added to the text's width for everything beside it.
    constexpr int besideText = 32 + 50 + 40;
    // MessageLineChars average characters, but never more than the screen width minus 222: on a
    // 1920-wide screen that cap is 1698.
    const int readable = std::min(MessageLineChars * metrics.averageCharWidth(),
        screen.width() - 100 - besideText);
    ui->lblmsg->setWordWrap(true);
    // The very tall rectangle lets the text wrap at the readable width with no height limit, so
    // the returned height is that of the wrapped text.
    const QRect textRect
        = metrics.boundingRect(QRect(0, 0, readable, 100000), Qt::TextWordWrap, text);
    // A text 300 wide needs 422 and keeps the default 424; a text 400 wide needs 522, which is
    // used, capped at the screen width minus 100.
    int width = 424;
    const int needed = textRect.width() + besideText;
    if (needed > 450)
        width = needed;
    if (width > screen.width() - 100)
        width = screen.width() - 100;
    // The height is the text's plus 122, capped at the screen's height.
    int height = 120 + textRect.height() + 2;
    if (height > screen.height())
        height = screen.height();
    resize(width, height);
}

void TFConfirmMsgForm::reject()
{
    // Escape or closing gives Cancel only when the cancel button is shown, otherwise No, so
    // closing a question without Cancel counts as No.
    done(ui->btnCancel->isVisibleTo(this) ? mrCancel : mrNo);
}

void TFConfirmMsgForm::SetDetails(const QString &details)
{
    ui->memDetails->setPlainText(details);
    ui->btnDetails->setVisible(!details.isEmpty());
    // The details start collapsed, and the button shows only when there are details.
    ui->btnDetails->setChecked(false);
}

void TFConfirmMsgForm::BitBtn1Click()
{
    // The copy carries the details too: they are what a support call needs.
    const QString details = ui->memDetails->toPlainText();
    QGuiApplication::clipboard()->setText(details.isEmpty()
            ? ui->lblmsg->text()
            : ui->lblmsg->text() + QStringLiteral("\n\n") + details);
}

int TFConfirmMsgForm::run(Icon icon, const QString &msg, const QVariantList *args, bool yesNo,
    bool canCancel, bool redFrame)
{
    // Only when the installed presenter is TConfirmMsgPresenter is this dialog built; on the other
    // path the red frame, the translation and the key handover do not apply. Yes or OK become
    // mrOk, Cancel stays mrCancel and any other answer becomes mrNo.
    if (!dynamic_cast<TConfirmMsgPresenter *>(ui::presenter())) {
        ui::MessageRequest request;
        request.kind = icon == Icon::Question ? ui::MsgKind::Confirmation
            : icon == Icon::Warning           ? ui::MsgKind::Warning
            : icon == Icon::Error             ? ui::MsgKind::Error
                                              : ui::MsgKind::Information;
        request.caption = RunningProgramName + QStringLiteral(" Message");
        request.text = formatted(msg, args);
        if (yesNo) {
            request.buttons = { mrYes, mrNo };
            if (canCancel)
                request.buttons << mrCancel;
            request.defaultButton = mrYes;
        }
        const int answer = ui::presenter()->present(request);
        if (answer == mrYes || answer == mrOk)
            return mrOk;
        return answer == mrCancel ? mrCancel : mrNo;
    }
    TFConfirmMsgForm form;
    form.Prepare(icon, msg, args, yesNo, canCancel, redFrame);
    // The local form returns whatever code done set: mrOk, mrNo or mrCancel.
    return form.exec();
}

bool TFConfirmMsgForm::Confirm(const QString &msg)
{
    // No cancel button, so this overload never throws.
    return Confirm(msg, false);
}

bool TFConfirmMsgForm::Confirm(const QString &msg, const QVariantList &args)
{
    return run(Icon::Question, msg, &args, true, false, false) == mrOk;
}

bool TFConfirmMsgForm::Confirm(const QString &msg, bool canCancel)
{
    const int answer = run(Icon::Question, msg, nullptr, true, canCancel, false);
    // A cancel unwinds the caller with ui::SilentAbort instead of returning false, so code after
    // the call does not run.
    if (canCancel && answer == mrCancel)
        throw ui::SilentAbort();
    return answer == mrOk;
}

bool TFConfirmMsgForm::Confirm(const QString &msg, bool canCancel, const QVariantList &args)
{
    const int answer = run(Icon::Question, msg, &args, true, canCancel, false);
    if (canCancel && answer == mrCancel)
        throw ui::SilentAbort();
    return answer == mrOk;
}

void TFConfirmMsgForm::ShowMsg(const QString &msg)
{
    run(Icon::Information, msg, nullptr, false, false, false);
}

void TFConfirmMsgForm::ShowMsg(const QString &msg, const QVariantList &args)
{
    run(Icon::Information, msg, &args, false, false, false);
}

void TFConfirmMsgForm::ShowWarning(const QString &msg)
{
    run(Icon::Warning, msg, nullptr, false, false, false);
}

void TFConfirmMsgForm::ShowWarning(const QString &msg, const QVariantList &args)
{
    run(Icon::Warning, msg, &args, false, false, false);
}

void TFConfirmMsgForm::ShowError(const QString &msg)
{
    // The call always throws after the window closes, so code after it never runs; only this
    // overload draws the red frame.
    run(Icon::Error, msg, nullptr, false, false, true);
    throw ui::SilentAbort();
}

void TFConfirmMsgForm::ShowError(const QString &msg, const QVariantList &args)
{
    run(Icon::Error, msg, &args, false, false, false);
    throw ui::SilentAbort();
}

int TConfirmMsgPresenter::present(const ui::MessageRequest &request)
{
    // A request that asks for the platform box goes to QMessageBoxPresenter untouched.
    if (request.platformBox)
        return ui::QMessageBoxPresenter().present(request);
    using Icon = TFConfirmMsgForm::Icon;
    const bool question = request.kind == ui::MsgKind::Confirmation;
    const Icon icon = question                 ? Icon::Question
        : request.kind == ui::MsgKind::Warning ? Icon::Warning
        : request.kind == ui::MsgKind::Error   ? Icon::Error
                                               : Icon::Information;
    // Cancel is offered only for a question whose request lists mrCancel.
    const bool canCancel = question && request.buttons.contains(mrCancel);
    TFConfirmMsgForm form;
    form.Prepare(
        icon, request.text, nullptr, question, canCancel, request.kind == ui::MsgKind::Error);
    form.SetDetails(request.details);
    // A question whose safe answer is No (a pass again within a minute) takes Enter as No.
    if (question && request.defaultButton == mrNo)
        if (auto *no = form.findChild<QPushButton *>(QStringLiteral("btnNo"))) {
            // The Ok button gives up the default first, so No is the only default button.
            form.findChild<QPushButton *>(QStringLiteral("BtnPost"))->setDefault(false);
            no->setDefault(true);
            no->setFocus();
        }
    const int answer = form.exec();
    // A message that is not a question answers mrOk however it was closed.
    if (!question)
        return mrOk;
    if (answer == mrOk)
        return request.buttons.contains(mrYes) ? mrYes : mrOk;
    if (answer == mrNo)
        return mrNo;
    // Any other answer, such as Cancel from Escape, becomes mrCancel when cancelling was allowed,
    // otherwise mrNo.
    return canCancel ? mrCancel : mrNo;
}

ui::MessagePresenter *ConfirmMsgPresenter()
{
    // One presenter for the application; once it is installed, run takes the path that builds the
    // dialog.
    static TConfirmMsgPresenter presenter;
    return &presenter;
}
