#pragma once
// Watching for a window that a call under test may open modally, so the call always comes back.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

// Watches, while it lives, for a window named `name`: each one that shows is handed to `act`
// (when given), then rejected and counted.
class WindowWatch
{
public:
    explicit WindowWatch(const QString &name, std::function<void(QDialog *)> act = {})
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, name, act] {
            // Acting on one window may free others: only live ones are looked at.
            QList<QPointer<QWidget>> windows;
            for (QWidget *w : QApplication::topLevelWidgets())
                windows << w;
            for (const QPointer<QWidget> &w : windows) {
                auto *dialog = qobject_cast<QDialog *>(w.data());
                if (dialog && dialog->objectName() == name && dialog->isVisible()) {
                    ++shown;
                    if (act)
                        act(dialog);
                    dialog->reject();
                }
            }
        });
        m_timer.start();
    }
    int shown = 0;

private:
    QTimer m_timer;
};

// Presses "Durdur" on the stoppable wait window each time it is up, while it lives (every
// `intervalMs`; from `pressAfterMs` after it was made) or until stop(): `shown` counts the times
// the window was seen up, `stops` the presses.
class WaitStopper
{
public:
    explicit WaitStopper(int intervalMs = 20, int pressAfterMs = 0)
    {
        m_timer.setInterval(intervalMs);
        m_started.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this, pressAfterMs] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->objectName() != u"FStoppableWait" || !w->isVisible())
                    continue;
                if (shown++ == 0)
                    firstShownMs = m_started.elapsed();
                if (m_started.elapsed() < pressAfterMs)
                    continue;
                if (auto *stop = w->findChild<QPushButton *>(QStringLiteral("btnDurdur"))) {
                    ++stops;
                    stop->click();
                }
            }
        });
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    int shown = 0;
    int stops = 0;
    qint64 firstShownMs = -1; // from the stopper's start to the first sight of the window

private:
    QTimer m_timer;
    QElapsedTimer m_started;
};
