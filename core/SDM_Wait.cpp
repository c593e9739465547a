/*
 * Runs the wait window, hint balloon and busy state for TFSDM. Wait-window calls go to openers and
 * swallow every exception, so the work goes on; hints and the busy state go through m_waitState.
 * Hints are placed relative to the main window, found first by the object name FMain and otherwise
 * as the first QMainWindow.
 */
#include "core/SDM.h"

#include "core/Openers.h"
#include "core/WaitState.h"

#include <QApplication>
#include <QMainWindow>

namespace {

QWidget *mainWindow()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets)
        if (w->objectName() == QLatin1String("FMain"))
            return w;
    for (QWidget *w : widgets)
        if (qobject_cast<QMainWindow *>(w))
            return w;
    return nullptr;
}

} // namespace

void TFSDM::ShowWaitForm(const QString &text)
{
    try {
        // Only the opening text is translated; SetWaitFormText passes its text unchanged.
        openers::ShowWaitWindow(TranslateOrKeep(text));
    } catch (...) {
        // The wait form is only a courtesy; the work goes on without it.
    }
}

void TFSDM::SetWaitFormText(const QString &text)
{
    try {
        openers::SetWaitWindowText(text);
    } catch (...) {
        // as above
    }
}

void TFSDM::CloseWaitForm()
{
    try {
        openers::CloseWaitWindow();
        // EndWait runs only when closing the window did not throw.
        EndWait();
    } catch (...) {
        // as above
    }
}

QPoint TFSDM::HintPosition(int x, int y) const
{
    QWidget *main = mainWindow();
    // -1 places the hint relative to the main window's size: a 1024×768 window gives (804, 668);
    // with no main window the point is (-220, -100).
    if (x == -1)
        x = (main ? main->width() : 0) - 220;
    if (y == -1)
        y = (main ? main->height() : 0) - 100;
    return QPoint(x, y);
}

void TFSDM::ShowHintMessage(
    int x, int y, const QString &title, int width, int seconds, const QString &text)
{
    QWidget *main = mainWindow();
    const QPoint at = HintPosition(x, y);
    // The point is relative to the main window and is mapped to screen coordinates; with no main
    // window it is used as a screen point directly.
    const QPoint global = main ? main->mapToGlobal(at) : at;
    const QString html = QStringLiteral("<div style=\"max-width:%1px\"><b>%2</b><br>%3</div>")
                             .arg(width)
                             .arg(title.toHtmlEscaped(), text.toHtmlEscaped());
    // Title and text are HTML-escaped, so markup in them shows literally; HintTimerTimer hides the
    // hint again.
    HintTimer = m_waitState.showHint(global, html, main, seconds);
}

void TFSDM::HintTimerTimer()
{
    m_waitState.hideHint();
}

void TFSDM::BeginWait(const QString &)
{
    m_waitState.beginWait();
}

void TFSDM::EndWait()
{
    m_waitState.endWait();
}
