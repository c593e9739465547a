#pragma once
// A wait on something outside the station (a lock another program holds, a server that is slow
// to answer) on the window's thread. Once it has lasted half a second the wait window shows its
// text and "Durdur" over the other windows; each poll then lets the windows paint. Input reaches
// only the wait window, so no other action can start in the middle of the wait.
//
//   ui::StoppableWait wait(QStringLiteral("Veritabanı kilidi bekleniyor..."));
//   while (!done)
//       if (!wait.poll()) // "Durdur" pressed
//           break;

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QWidget;

namespace ui {

class StoppableWait
{
public:
    explicit StoppableWait(QString text);
    ~StoppableWait();
    StoppableWait(const StoppableWait &) = delete;
    StoppableWait &operator=(const StoppableWait &) = delete;

    // Called now and then while waiting; false once "Durdur" was pressed.
    bool poll();
    // The same for work that knows how far it is: the bar and the text show `done` of `total`.
    bool poll(qint64 done, qint64 total);
    bool stopped() const { return m_stopped; }
    qint64 elapsedMs() const { return m_started.elapsed(); }

    // The delay before the window shows (tests: 0).
    static int showAfterMs();
    static void setShowAfterMs(int milliseconds);

private:
    QString m_text;
    QElapsedTimer m_started;
    QPointer<QWidget> m_window;
    bool m_stopped = false;
    qint64 m_done = -1;
    qint64 m_total = 0;
};

} // namespace ui
