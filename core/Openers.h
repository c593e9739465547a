#pragma once
// Windows and work of the layers above the module, reached through one opener each. Each layer
// installs its openers at start-up (its Register...Openers function, called by the program's
// main and by the test main); a call before that throws openers::NotInstalled naming what is
// missing, never a silent success. The wait windows are only a courtesy: without them nothing
// is shown.

#include <QString>
#include <functional>
#include <stdexcept>

namespace openers {

class NotInstalled : public std::logic_error
{
public:
    explicit NotInstalled(const QString &what);
};

// ---- the station's windows ----

// The password prompt: true when confirmed, the typed text in `typed`.
using PasswordPromptFn = std::function<bool(const QString &caption, QString &typed)>;
PasswordPromptFn &PasswordPrompt();
bool AskPassword(const QString &caption, QString &typed);

// The one-line question window under `heading`: the answer, empty when cancelled.
using TextQuestionFn = std::function<QString(const QString &heading)>;
TextQuestionFn &TextQuestion();
QString AskText(const QString &heading);

// The wait form (one message line) and the loading window.
struct WaitWindowFns
{
    std::function<void(const QString &text)> show; // shows it, or puts the text on it
    std::function<void(const QString &text)> setText; // only while it is shown
    std::function<void()> close;
    std::function<void()> closeLoading; // one CloseWait of the loading window
};
WaitWindowFns &WaitWindow();
void ShowWaitWindow(const QString &text);
void SetWaitWindowText(const QString &text);
void CloseWaitWindow();
void CloseLoadingWindow();

} // namespace openers
