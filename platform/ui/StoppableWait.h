#pragma once
// The station's one wait window: a wait on the window's thread (a lock another program holds, a
// server that is slow to answer, a long read, report run or export). Once it has lasted half a
// second the wait window shows its text and "Durdur" over the other windows; each poll then lets
// the windows paint. Input reaches only the wait window, so no other action can start in the
// middle of the wait.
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
    // An empty title reads "Lütfen Bekleyiniz..."; without a parent the window shows over the
    // active window.
    explicit StoppableWait(QString text, QString title = {}, QWidget *parent = nullptr);
    ~StoppableWait();
    StoppableWait(const StoppableWait &) = delete;
    StoppableWait &operator=(const StoppableWait &) = delete;

    // Called now and then while waiting; false once "Durdur" was pressed.
    bool poll();
    // The same for work that knows how far it is: the bar and the text show `done` of `total`.
    bool poll(qint64 done, qint64 total);
    // The same for work that words its own counts: `text` is shown as it is; a `total` of 0
    // (not known) keeps the bar busy.
    bool poll(const QString &text, qint64 done, qint64 total);
    bool stopped() const { return m_stopped; }
    qint64 elapsedMs() const { return m_started.elapsed(); }

    // The delay before the window shows (tests: 0).
    static int showAfterMs();
    static void setShowAfterMs(int milliseconds);

private:
    QString m_text;
    QString m_title;
    QPointer<QWidget> m_parent;
    QElapsedTimer m_started;
    QPointer<QWidget> m_window;
    bool m_stopped = false;
    qint64 m_done = -1;
    qint64 m_total = 0;
    bool m_countsInText = false;
};

} // namespace ui
