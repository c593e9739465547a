/*
 * Collects timed trace lines in one function-local state shared by every function here. StepTrace
 * adds a window line when the active window has changed, then a step line with its times. The
 * other functions switch recording on, read the lines or reset them; the lines keep growing until
 * ClearStepTrace.
 */
#include "platform/sys/StepTrace.h"

#include "platform/sys/Clock.h"

#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <QTime>
#include <QWidget>

namespace {

struct TraceState
{
    bool on = false;
    bool started = false;
    QList<TStepTraceLine> lines;
    QPointer<QWidget> lastWindow;
    QDateTime start;
    QDateTime previous;
};

TraceState &state()
{
    static TraceState s;
    return s;
}

QString clockText(const QDateTime &moment)
{
    return moment.time().toString(QStringLiteral("HH:mm:ss.zzz"));
}

} // namespace

void StepTrace(const QString &text, int kind)
{
    TraceState &s = state();
    if (!s.on)
        return;
    const QDateTime now = sys::Clock::now();
    // The first step after start-up or ClearStepTrace sets both start and previous to now, so it
    // reports 0 sn 0 sl and no lost time.
    if (!s.started) {
        s.started = true;
        s.start = now;
        s.previous = now;
    }
    QWidget *active = QApplication::activeWindow();
    // A QPointer becomes null once its window is destroyed, so a new window at the same address
    // still counts as a change.
    if (active && active != s.lastWindow) {
        s.lastWindow = active;
        s.lines.append({ active->objectName() + QStringLiteral(" - ") + active->windowTitle(), 3 });
    }
    const qint64 sinceStart = s.start.msecsTo(now);
    const qint64 sincePrevious = s.previous.msecsTo(now);
    // The text is padded to 30 columns, followed by the previous and current clock times, the time
    // since start split into seconds and milliseconds (1234 ms gives "1 sn 234 sl"), and the gap
    // since the previous step written as a time of day.
    const QString line = text.leftJustified(30, QLatin1Char(' ')) + QLatin1Char('~')
        + clockText(s.previous) + QLatin1Char('/') + clockText(now) + QStringLiteral(" ~ Süre: ")
        + QString::number(sinceStart / 1000) + QStringLiteral(" sn ")
        + QString::number(sinceStart % 1000) + QStringLiteral(" sl   Kayıp Süre : ")
        + QTime(0, 0).addMSecs(int(sincePrevious)).toString(QStringLiteral("HH:mm:ss.zzz"));
    s.lines.append({ line, kind });
    s.previous = now;
}

void StepTraceDefault(const QString &text)
{
    StepTrace(text, 1);
}

void SetStepTraceOn(bool on)
{
    state().on = on;
}

bool StepTraceOn()
{
    return state().on;
}

const QList<TStepTraceLine> &StepTraceLines()
{
    return state().lines;
}

void ClearStepTrace()
{
    TraceState &s = state();
    s.lines.clear();
    s.lastWindow = nullptr;
    // start and previous are left as they are, because started=false makes the next step overwrite
    // them; on is unchanged.
    s.started = false;
}
