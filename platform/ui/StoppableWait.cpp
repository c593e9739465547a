/*
 * Shows the wait window lazily: the first poll after the delay builds it. Each later poll
 * refreshes the bar and label from the counts that the overloaded polls store, runs pending events
 * for up to 20 ms and returns false once stopped. Stopping is sticky: "Durdur" or closing the
 * window sets m_stopped, and no later poll clears it.
 */
#include "platform/ui/StoppableWait.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace ui {

namespace {
// Shared by every wait; setShowAfterMs turns a negative delay into 0.
int g_showAfterMs = 500;
}

int StoppableWait::showAfterMs()
{
    return g_showAfterMs;
}

void StoppableWait::setShowAfterMs(int milliseconds)
{
    g_showAfterMs = std::max(0, milliseconds);
}

StoppableWait::StoppableWait(QString text, QString title, QWidget *parent)
    : m_text(std::move(text))
    , m_title(title.isEmpty() ? QStringLiteral("Lütfen Bekleyiniz...") : std::move(title))
    , m_parent(parent)
{
    // The delay counts from construction, not from the first poll.
    m_started.start();
}

StoppableWait::~StoppableWait()
{
    // The window has another parent (or none), so this object deletes it itself; the QPointer is
    // null if the window was destroyed elsewhere.
    delete m_window.data();
}

bool StoppableWait::poll()
{
    // Once stopped, a poll returns at once without showing anything or processing events.
    if (m_stopped)
        return false;
    if (m_started.elapsed() < g_showAfterMs)
        return true;
    // Without widgets (a tool, a test without a window) the wait goes on unseen.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return true;
    if (!m_window) {
        auto *window
            = new QWidget(m_parent ? m_parent.data() : QApplication::activeWindow(), Qt::Dialog);
        window->setObjectName(QStringLiteral("FStoppableWait"));
        window->setWindowTitle(m_title);
        window->setWindowModality(Qt::ApplicationModal);
        // A closed window is then only hidden and m_window stays set, so the visibility check
        // after processEvents turns the close into a stop.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        auto *label = new QLabel(m_text, window);
        label->setObjectName(QStringLiteral("lblMessage"));
        label->setWordWrap(true);
        auto *bar = new QProgressBar(window);
        bar->setObjectName(QStringLiteral("pbProgress"));
        // A 0–0 range makes the bar a busy indicator until counts arrive.
        bar->setRange(0, 0);
        auto *stop = new QPushButton(QStringLiteral("Durdur"), window);
        stop->setObjectName(QStringLiteral("btnDurdur"));
        // The lambda captures this; the destructor deletes the window and with it this connection.
        QObject::connect(stop, &QPushButton::clicked, window, [this] { m_stopped = true; });
        auto *layout = new QVBoxLayout(window);
        layout->addWidget(label);
        layout->addWidget(bar);
        layout->addWidget(stop, 0, Qt::AlignHCenter);
        window->resize(360, window->sizeHint().height());
        // Over the window the user works in (the screen's middle without one), not at the
        // screen's corner where a window without a place of its own opens.
        const QWidget *over = window->parentWidget();
        const QRect screen
            = (over ? over->screen() : QGuiApplication::primaryScreen())->availableGeometry();
        QRect place(QPoint(), window->size());
        // Example: on a screen 0–1919 wide, a 360-wide window centred at x 1980 has left 1800,
        // which the next step moves back to 1919 - 360 = 1559.
        place.moveCenter(over ? over->frameGeometry().center() : screen.center());
        place.moveLeft(
            std::max(screen.left(), std::min(place.left(), screen.right() - place.width())));
        place.moveTop(
            std::max(screen.top(), std::min(place.top(), screen.bottom() - place.height())));
        window->move(place.topLeft());
        m_window = window;
        window->show();
    }
    // m_done stays -1 until a counting poll, so a plain poll leaves the bar and the text as built.
    if (m_done >= 0) {
        if (auto *bar = m_window->findChild<QProgressBar *>(QStringLiteral("pbProgress"))) {
            // The bar counts in thousandths, so counts past an int fit.
            if (m_total > 0) {
                bar->setRange(0, 1000);
                // Example: done 3 of total 7 gives 3 * 1000 / 7 = 428; done past total is clamped
                // to a full bar.
                bar->setValue(int(std::min<qint64>(m_done, m_total) * 1000 / m_total));
            } else if (m_countsInText) {
                bar->setRange(0, 0);
            } else {
                // Reached when both counts are 0 in poll(done, total): an empty bar, not a busy
                // one.
                bar->setRange(0, 1000);
                bar->setValue(0);
            }
        }
        if (auto *label = m_window->findChild<QLabel *>(QStringLiteral("lblMessage")))
            label->setText(m_countsInText
                    ? m_text
                    : QStringLiteral("%1\n%L2 / %L3").arg(m_text).arg(m_done).arg(m_total));
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Closing the window stops the wait as "Durdur" does.
    if (!m_window || !m_window->isVisible())
        m_stopped = true;
    return !m_stopped;
}

bool StoppableWait::poll(qint64 done, qint64 total)
{
    m_done = std::max<qint64>(0, done);
    // Total is never below done: done 12 of total 10 stores total 12, a full bar.
    m_total = std::max(total, m_done);
    m_countsInText = false;
    return poll();
}

bool StoppableWait::poll(const QString &text, qint64 done, qint64 total)
{
    m_text = text;
    m_done = std::max<qint64>(0, done);
    // Total is not raised to done here; a total of 0 keeps the bar busy.
    m_total = std::max<qint64>(0, total);
    m_countsInText = true;
    return poll();
}

} // namespace ui
