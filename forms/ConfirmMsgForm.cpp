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
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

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

    m_returnFocus = QApplication::focusWidget();
    if (!m_returnFocus && QApplication::activeWindow())
        m_returnFocus = QApplication::activeWindow()->focusWidget();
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
    const int room = 10 * ui->memDetails->fontMetrics().lineSpacing() + 12;
    ui->memDetails->setMinimumHeight(shown ? room : 0);
    ui->memDetails->setVisible(shown);
    const QRect screen
        = (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    const int wanted = height() + (shown ? room : -room);
    resize(std::max(width(), shown ? 560 : 0), std::clamp(wanted, 120, screen.height()));
}

bool TFConfirmMsgForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && passKeyOn(event))
        return true;
    return TFormML::eventFilter(watched, event);
}

bool TFConfirmMsgForm::passKeyOn(QEvent *event)
{
    if (m_question)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Keys typed on while the window goes away still reach it; they belong to the field too,
    // the reader's Enter included.
    const bool closing = !isVisible();
    if (!closing
        && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
            || key->key() == Qt::Key_Escape))
        return false;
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
    if (!closing && (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QPointer<QWidget> target = m_returnFocus;
    const int code = key->key();
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    const QString text = key->text();
    if (!closing)
        done(mrOk);
    // Once the operation that showed the message has ended and given the focus back.
    QTimer::singleShot(0, qApp, [target, code, modifiers, text] {
        QWidget *to = target ? target.data() : QApplication::focusWidget();
        if (!to)
            return;
        QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
        QApplication::sendEvent(to, &press);
    });
    return true;
}

void TFConfirmMsgForm::FormCreate()
{
    TFormML::FormCreate();
    NoShowInWindowList = true;
}

void TFConfirmMsgForm::Prepare(Icon icon, const QString &msg, const QVariantList *args, bool yesNo,
    bool canCancel, bool redFrame)
{
    ui->Image1->setVisible(icon == Icon::Question);
    ui->Image2->setVisible(icon == Icon::Information);
    ui->Image3->setVisible(icon == Icon::Error);
    ui->Image4->setVisible(icon == Icon::Warning);
    for (QFrame *p : { ui->pTop, ui->pBottom, ui->pLeft, ui->pRight })
        p->setVisible(redFrame);
    m_question = yesNo;
    ui->BtnPost->setText(yesNo ? QStringLiteral("&Evet") : QStringLiteral("&Tamam"));
    ui->btnNo->setVisible(yesNo);
    ui->btnCancel->setVisible(canCancel);

    OrgMsg = msg;
    QString shown = formatted(msg, args);
    const QString key = TFSDM::FoldTurkishLetters(msg).toUpper();
    if (TranslationOn && FSDM) {
        QString translation = FSDM->LookupTranslation(key, true);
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
        if (ui->BtnPost->text() == QLatin1String("&Evet"))
            ui->BtnPost->setText(QStringLiteral("&Yes"));
        else if (ui->BtnPost->text() == QLatin1String("&Tamam"))
            ui->BtnPost->setText(QStringLiteral("&OK"));
        ui->btnNo->setText(QStringLiteral("&No"));
    }
    setWindowTitle(RunningProgramName + QStringLiteral(" Message"));

    // The window grows with its text up to the screen; beyond that the text scrolls.
    const QFontMetrics metrics(ui->lblmsg->font());
    const QString text = ui->lblmsg->text();
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    const QRect textRect = metrics.boundingRect(QRect(0, 0, 100000, 100000), 0, text);
    const QRect screen
        = (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    int width = 424;
    const int needed = textRect.width() + 32 + 50 + 40;
    if (needed > 450)
        width = needed;
    if (width > screen.width() - 100)
        width = screen.width() - 100;
    int height = 120 + lines * metrics.height() + 2;
    if (height > screen.height())
        height = screen.height();
    resize(width, height);
}

void TFConfirmMsgForm::reject()
{
    done(ui->btnCancel->isVisibleTo(this) ? mrCancel : mrNo);
}

void TFConfirmMsgForm::SetDetails(const QString &details)
{
    ui->memDetails->setPlainText(details);
    ui->btnDetails->setVisible(!details.isEmpty());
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
    return form.exec();
}

bool TFConfirmMsgForm::Confirm(const QString &msg)
{
    return Confirm(msg, false);
}

bool TFConfirmMsgForm::Confirm(const QString &msg, const QVariantList &args)
{
    return run(Icon::Question, msg, &args, true, false, false) == mrOk;
}

bool TFConfirmMsgForm::Confirm(const QString &msg, bool canCancel)
{
    const int answer = run(Icon::Question, msg, nullptr, true, canCancel, false);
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
    if (request.platformBox)
        return ui::QMessageBoxPresenter().present(request);
    using Icon = TFConfirmMsgForm::Icon;
    const bool question = request.kind == ui::MsgKind::Confirmation;
    const Icon icon = question                 ? Icon::Question
        : request.kind == ui::MsgKind::Warning ? Icon::Warning
        : request.kind == ui::MsgKind::Error   ? Icon::Error
                                               : Icon::Information;
    const bool canCancel = question && request.buttons.contains(mrCancel);
    TFConfirmMsgForm form;
    form.Prepare(
        icon, request.text, nullptr, question, canCancel, request.kind == ui::MsgKind::Error);
    form.SetDetails(request.details);
    const int answer = form.exec();
    if (!question)
        return mrOk;
    if (answer == mrOk)
        return request.buttons.contains(mrYes) ? mrYes : mrOk;
    if (answer == mrNo)
        return mrNo;
    return canCancel ? mrCancel : mrNo;
}

ui::MessagePresenter *ConfirmMsgPresenter()
{
    static TConfirmMsgPresenter presenter;
    return &presenter;
}
