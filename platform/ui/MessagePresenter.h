#pragma once
// Every modal message and question goes through one presenter. The default shows a QMessageBox
// with Turkish button texts; tests install a MessageRecorder so no test waits on a window.

#include "platform/ui/ModalResult.h"
#include <QList>
#include <QString>
#include <QStringList>

namespace ui {

enum class MsgKind { Information, Warning, Error, Confirmation };

struct MessageRequest
{
    MsgKind kind = MsgKind::Information;
    QString caption;
    QString text;
    QList<int> buttons { mrOk }; // ModalResult values
    int defaultButton = mrOk;
    // Shown only on request, never in the text itself: the statement of a database error.
    QString details;
    // The platform's own box with the caption and text as given, never the station's
    // translated message window.
    bool platformBox = false;
    // A failure nobody handled: an exception that reached the event boundary.
    bool unhandled = false;
};

class MessagePresenter
{
public:
    virtual ~MessagePresenter();
    // Shows the request and returns the ModalResult of the button chosen.
    virtual int present(const MessageRequest &request) = 0;
};

// The presenter in use; never null (a QMessageBox presenter unless one was installed).
MessagePresenter *presenter();
// Installs `p` (not owned); null restores the QMessageBox presenter.
void setPresenter(MessagePresenter *p);

// The button text the standard box shows for a ModalResult ("Tamam", "İptal", "Evet", ...).
QString buttonText(int modalResult);

class QMessageBoxPresenter : public MessagePresenter
{
public:
    int present(const MessageRequest &request) override;
};

// Keeps every message and answers questions from a script; an unscripted question gets its
// default button.
class MessageRecorder : public MessagePresenter
{
public:
    int present(const MessageRequest &request) override;

    void answer(int modalResult) { m_answers.append(modalResult); }
    QStringList texts() const;
    int pendingAnswers() const { return int(m_answers.size()); }
    void clear()
    {
        messages.clear();
        m_answers.clear();
    }

    QList<MessageRequest> messages;

private:
    QList<int> m_answers;
};

int showMessage(MsgKind kind, const QString &text, const QString &caption = {},
    QList<int> buttons = { mrOk }, int def = mrOk);
// A message with an "OK" button and a details part (empty: none).
void showDetailedMessage(
    MsgKind kind, const QString &text, const QString &details, const QString &caption = {});

// The one text for a part of the station that this installation does not have yet.
QString notAvailableText(const QString &what);

} // namespace ui
