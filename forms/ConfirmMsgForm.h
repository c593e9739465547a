#pragma once
// TFConfirmMsgForm, the one window through which information, warnings, errors and yes/no
// questions are shown. Each call creates a window, shows it modally and frees it. The texts are
// translated as messages when translation is on; OrgMsg keeps the untranslated text.

#include "forms/FormMLU.h"
#include "platform/ui/MessagePresenter.h"

#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QVariantList>

#include <memory>

namespace Ui {
class TFConfirmMsgForm;
}

// A key as typed, to be typed again elsewhere.
struct HeldKey
{
    int code;
    Qt::KeyboardModifiers modifiers;
    QString text;
    static HeldKey of(const QKeyEvent &key);
};

// The keys a message took (a card read up to its Enter) and every key typed after them until
// the operation that showed the message has ended: held in order, then handed to the field that
// had the focus, so a read reaches the card field whole, after the field is made ready for it.
class KeyHandover : public QObject
{
    Q_OBJECT
public:
    static KeyHandover &instance();
    // Holds `keys` and every key after them until `window` is gone and its operation has ended.
    void hold(QWidget *target, const QList<HeldKey> &keys, QObject *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void flush();
    QList<HeldKey> m_keys;
    QPointer<QWidget> m_target;
    QPointer<QObject> m_window;
    bool m_holding = false;
};

class TFConfirmMsgForm : public TFormML
{
    Q_OBJECT
public:
    enum class Icon { Question, Information, Error, Warning };

    explicit TFConfirmMsgForm(QWidget *parent = nullptr);
    ~TFConfirmMsgForm() override;

    // True when the answer is the first button ("&Evet").
    static bool Confirm(const QString &msg);
    static bool Confirm(const QString &msg, const QVariantList &args);
    // With canCancel a third button shows; Cancel ends the operation with the silent abort.
    static bool Confirm(const QString &msg, bool canCancel);
    static bool Confirm(const QString &msg, bool canCancel, const QVariantList &args);
    static void ShowMsg(const QString &msg);
    static void ShowMsg(const QString &msg, const QVariantList &args);
    static void ShowWarning(const QString &msg);
    static void ShowWarning(const QString &msg, const QVariantList &args);
    // Both end the operation with the silent abort after the window closes; the plain one has
    // the red frame.
    [[noreturn]] static void ShowError(const QString &msg);
    [[noreturn]] static void ShowError(const QString &msg, const QVariantList &args);

    // Fills a window for one message: the icon, the buttons, the (translated) text.
    void Prepare(Icon icon, const QString &msg, const QVariantList *args, bool yesNo,
        bool canCancel, bool redFrame);
    // What lies behind the message (a failed statement, the server's own text), shown on
    // "Ayrıntılar"; empty: no such button.
    void SetDetails(const QString &details);

    // The icons Image1..Image4 (question, information, error, warning), the red frame (pTop,
    // pBottom, pLeft, pRight), the text lblmsg, the copy button BitBtn1, "Ayrıntılar"
    // (btnDetails) over memDetails, and BtnPost, btnNo, btnCancel, each named as its component;
    // callers reach them as ui->name (forms/ConfirmMsgFormUi.h gives the type). The text and the
    // details are translated as a message, never as interface words (vorlaneNoTranslate).
    std::unique_ptr<Ui::TFConfirmMsgForm> ui;

    // Characters of a message line at most; a longer one wraps.
    static constexpr int MessageLineChars = 80;

    // Escape: Cancel when it shows, else No.
    void reject() override;

public slots:
    void FormCreate() override;
    void FormShow() override;
    void BitBtn1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A message (no question) takes Enter, Escape and a click; other keys it collects until an
    // Enter, then closes and hands them on to the field that had the focus, so a card read
    // while it shows is not lost.
    bool passKeyOn(QEvent *event);
    void setStyleIcons();
    void connectSignals();
    void showDetails(bool shown);

    bool m_question = false;
    QPointer<QWidget> m_returnFocus;
    QList<HeldKey> m_typed;

    // Shows the message in this window, or hands it to the installed presenter (a test's
    // recorder) when that is not this window's presenter. Returns a ModalResult.
    static int run(Icon icon, const QString &msg, const QVariantList *args, bool yesNo,
        bool canCancel, bool redFrame);
};

// The presenter that shows every message of the station in TFConfirmMsgForm; the start-up
// installs it with ui::setPresenter(ConfirmMsgPresenter()).
class TConfirmMsgPresenter : public ui::MessagePresenter
{
public:
    int present(const ui::MessageRequest &request) override;
};
ui::MessagePresenter *ConfirmMsgPresenter();
