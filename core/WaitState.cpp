/*
 * Wraps the application's override cursor and tooltip so that repeated waits and hints don't pile
 * up. beginWait pushes the busy cursor only when this object has none pushed, and endWait pops
 * only that one; both skip the cursor when no QApplication exists. showHint reuses one single-shot
 * timer, owned by m_owner, to hide the tooltip.
 */
#include "core/WaitState.h"

#include "core/Openers.h"

#include <QApplication>
#include <QTimer>
#include <QToolTip>

void TWaitState::beginWait()
{
    if (!qApp || m_cursorSet)
        return;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_cursorSet = true;
}

void TWaitState::endWait()
{
    if (qApp && m_cursorSet) {
        QApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
    openers::CloseLoadingWindow();
}

QTimer *TWaitState::showHint(
    const QPoint &global, const QString &html, QWidget *window, int seconds)
{
    QToolTip::showText(global, html, window);
    if (!m_hintTimer) {
        m_hintTimer = new QTimer(&m_owner);
        m_hintTimer->setObjectName(QStringLiteral("HintTimer"));
        m_hintTimer->setSingleShot(true);
        QObject::connect(m_hintTimer, &QTimer::timeout, &m_owner, [this] { hideHint(); });
    }
    m_hintTimer->stop();
    // For example, 4 seconds gives 4000 ms; stopping first means a new hint always gets its full
    // time.
    m_hintTimer->setInterval(seconds * 1000);
    m_hintTimer->start();
    return m_hintTimer;
}

void TWaitState::hideHint()
{
    if (m_hintTimer)
        m_hintTimer->stop();
    QToolTip::hideText();
}
