#pragma once
// What the module's wait services keep between calls: whether the busy cursor is its own, and
// the timer that hides the hint balloon. The wait windows themselves are the station's
// (core/Openers.h).

#include <QString>

class QObject;
class QPoint;
class QTimer;
class QWidget;

class TWaitState
{
public:
    // Timers are made as children of `owner`.
    explicit TWaitState(QObject &owner)
        : m_owner(owner)
    {
    }

    // One busy cursor however often it is begun; the end also closes the loading window.
    void beginWait();
    void endWait();

    // Shows the balloon at `global` over `window` and (re)starts the timer that hides it after
    // `seconds`; the timer is made on the first hint and answered.
    QTimer *showHint(const QPoint &global, const QString &html, QWidget *window, int seconds);
    void hideHint();

private:
    QObject &m_owner;
    QTimer *m_hintTimer = nullptr;
    bool m_cursorSet = false;
};
