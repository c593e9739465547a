/*
 * Shows messages through one presenter: the one installed by setPresenter, otherwise a static
 * QMessageBox-based one. showMessage and showDetailedMessage build a MessageRequest. The box
 * presenter turns each modal result into a labelled button with a role and maps the clicked button
 * back to its result. MessageRecorder keeps every request and answers questions from a queue, so
 * code that asks the user can run without windows.
 */
#include "platform/ui/MessagePresenter.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

MessagePresenter::~MessagePresenter() = default;

namespace {

// Not owned: setPresenter stores the pointer as given, and the caller must keep the object alive
// while it is installed; null brings back the standard box.
MessagePresenter *installed = nullptr;

MessagePresenter *standardPresenter()
{
    // Built on first use and kept until the process ends.
    static QMessageBoxPresenter box;
    return &box;
}

QMessageBox::Icon iconOf(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Information:
        return QMessageBox::Information;
    case MsgKind::Warning:
        return QMessageBox::Warning;
    case MsgKind::Error:
        return QMessageBox::Critical;
    case MsgKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The roles decide which buttons accept or reject and how Qt orders them; mrRetry, mrIgnore and
// any unlisted value become action buttons.
QMessageBox::ButtonRole roleOf(int modalResult)
{
    switch (modalResult) {
    case mrOk:
    case mrYes:
    case mrYesToAll:
    case mrAll:
        return QMessageBox::AcceptRole;
    case mrNo:
    case mrNoToAll:
        return QMessageBox::NoRole;
    case mrCancel:
    case mrClose:
    case mrAbort:
        return QMessageBox::RejectRole;
    default:
        return QMessageBox::ActionRole;
    }
}

QString defaultCaption(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Information:
        return QStringLiteral("Bilgi");
    case MsgKind::Warning:
        return QStringLiteral("Uyarı");
    case MsgKind::Error:
        return QStringLiteral("Hata");
    case MsgKind::Confirmation:
        return QStringLiteral("Onay");
    }
    return {};
}

} // namespace

MessagePresenter *presenter()
{
    return installed ? installed : standardPresenter();
}

void setPresenter(MessagePresenter *p)
{
    installed = p;
}

QString buttonText(int modalResult)
{
    switch (modalResult) {
    case mrOk:
        return QStringLiteral("Tamam");
    case mrCancel:
        return QStringLiteral("İptal");
    case mrAbort:
        return QStringLiteral("Durdur");
    case mrRetry:
        return QStringLiteral("Yeniden Dene");
    case mrIgnore:
        return QStringLiteral("Yoksay");
    case mrYes:
        return QStringLiteral("Evet");
    case mrNo:
        return QStringLiteral("Hayır");
    case mrAll:
        return QStringLiteral("Tümü");
    case mrNoToAll:
        return QStringLiteral("Tümüne Hayır");
    case mrYesToAll:
        return QStringLiteral("Tümüne Evet");
    case mrClose:
        return QStringLiteral("Kapat");
    default:
        // An unknown result is labelled with its number, so 42 shows as a button "42".
        return QString::number(modalResult);
    }
}

int QMessageBoxPresenter::present(const MessageRequest &request)
{
    // A command-line tool has no windows: the message goes to the log and takes its default.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning().noquote() << request.caption << request.text << request.details;
        // A default of zero means none is set, so mrOk is returned.
        return request.defaultButton ? request.defaultButton : mrOk;
    }
    // Parented to the active window so it shows over it; when no window is active it has no
    // parent.
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(iconOf(request.kind));
    box.setWindowTitle(request.caption.isEmpty() ? defaultCaption(request.kind) : request.caption);
    box.setText(request.text);
    if (!request.details.isEmpty())
        box.setDetailedText(request.details);
    // An empty list still gets a single OK button.
    const QList<int> buttons = request.buttons.isEmpty() ? QList<int> { mrOk } : request.buttons;
    // Maps each button that was created back to the modal result it stands for.
    QHash<QAbstractButton *, int> results;
    QAbstractButton *escape = nullptr;
    for (int result : buttons) {
        QPushButton *b = box.addButton(buttonText(result), roleOf(result));
        results.insert(b, result);
        if (result == request.defaultButton)
            box.setDefaultButton(b);
        // Cancel always takes the escape key; otherwise the first No or Close takes it. With [Yes,
        // No, Cancel] escape is Cancel; with [Yes, No] it is No.
        if (result == mrCancel || (!escape && (result == mrNo || result == mrClose)))
            escape = b;
    }
    if (escape)
        box.setEscapeButton(escape);
    else if (buttons.size() == 1)
        box.setEscapeButton(results.key(buttons.first()));
    box.exec();
    // Closing the window without a button counts as its escape button, or as Cancel.
    if (QAbstractButton *clicked = box.clickedButton(); clicked && results.contains(clicked))
        return results.value(clicked);
    return escape ? results.value(escape) : mrCancel;
}

int MessageRecorder::present(const MessageRequest &request)
{
    messages.append(request);
    // Only a request with more than one button counts as a question, so a one-button message never
    // uses up a queued answer.
    const bool question = request.buttons.size() > 1;
    // Queued answers are taken in order. Once they run out, the default answers, or else the first
    // button, or else mrOk.
    if (question && !m_answers.isEmpty())
        return m_answers.takeFirst();
    return request.defaultButton ? request.defaultButton
                                 : (request.buttons.isEmpty() ? mrOk : request.buttons.first());
}

QStringList MessageRecorder::texts() const
{
    QStringList out;
    for (const MessageRequest &m : messages)
        out << m.text;
    return out;
}

int showMessage(
    MsgKind kind, const QString &text, const QString &caption, QList<int> buttons, int def)
{
    MessageRequest request;
    request.kind = kind;
    request.text = text;
    request.caption = caption;
    request.buttons = buttons.isEmpty() ? QList<int> { mrOk } : buttons;
    // A default that is not among the buttons falls back to the first one: buttons {mrYes, mrNo}
    // with def mrOk give mrYes.
    request.defaultButton = request.buttons.contains(def) ? def : request.buttons.first();
    return presenter()->present(request);
}

void showDetailedMessage(
    MsgKind kind, const QString &text, const QString &details, const QString &caption)
{
    MessageRequest request;
    request.kind = kind;
    request.text = text;
    request.caption = caption;
    request.details = details;
    // No buttons are set, so the presenter offers its single OK, and its result is dropped.
    presenter()->present(request);
}

QString notAvailableText(const QString &what)
{
    return QStringLiteral("%1 bu kurulumda henüz kullanılamıyor.").arg(what);
}

} // namespace ui
