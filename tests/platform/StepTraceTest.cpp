/*
 * Tests the step trace, which adds nothing while it is off and, once on, adds one line per step
 * with a kind and a text padded to a fixed width, followed by clock stamps and durations. Each
 * test fixes the clock with ClockGuard so the stamps are exact. TraceReset clears the shared trace
 * list before the test and turns tracing off afterwards, because the trace state is global and
 * would otherwise leak into the next test.
 */
#include "platform/sys/StepTrace.h"

#include "support/ClockGuard.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct TraceReset
{
    // Starts from an empty list so earlier tests cannot add to the line counts.
    TraceReset() { ClearStepTrace(); }
    ~TraceReset()
    {
        // Turned off before clearing, so nothing can add a line after the clear.
        SetStepTraceOn(false);
        ClearStepTrace();
    }
};

} // namespace

TEST(StepTrace, RecordsNothingWhileOff)
{
    TraceReset reset;
    ASSERT_FALSE(StepTraceOn());
    // With tracing off, the call must not touch the list at all.
    StepTraceDefault(QStringLiteral("SELECT 1"));
    EXPECT_TRUE(StepTraceLines().isEmpty());
}

TEST(StepTrace, LinesCarryTimesSinceStartAndPreviousStep)
{
    TraceReset reset;
    const QDateTime start(QDate(2026, 1, 5), QTime(10, 0, 0, 0));
    ClockGuard clock(start);
    // Tracing is turned on after the clock is fixed, so the first line's stamps are both the fixed
    // start.
    SetStepTraceOn(true);

    StepTraceDefault(QStringLiteral("first"));
    // 2250 ms later, the second line shows 2 sn 250 sl, and the same span again in clock form as
    // 00:00:02.250.
    clock.set(start.addMSecs(2250));
    const QString longText(40, QLatin1Char('x'));
    // The kind is passed in here; StepTraceDefault gives kind 1.
    StepTrace(longText, 2);

    const QList<TStepTraceLine> &lines = StepTraceLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).kind, 1);
    EXPECT_EQ(lines.at(0).text,
        QStringLiteral("first                         ~10:00:00.000/10:00:00.000 ~ Süre: 0 "
                       "sn 0 sl   Kayıp Süre : 00:00:00.000"));
    EXPECT_EQ(lines.at(1).kind, 2);
    // Texts longer than the padding width are kept whole.
    EXPECT_EQ(lines.at(1).text,
        longText
            + QStringLiteral("~10:00:00.000/10:00:02.250 ~ Süre: 2 sn 250 sl   Kayıp "
                             "Süre : 00:00:02.250"));
}

TEST(StepTrace, ActiveWindowChangeAddsAKindThreeLine)
{
    TraceReset reset;
    ClockGuard clock(QDateTime(QDate(2026, 1, 5), QTime(10, 0)));
    QWidget window;
    window.setObjectName(QStringLiteral("FTest"));
    window.setWindowTitle(QStringLiteral("Deneme"));
    window.show();
    QApplication::setActiveWindow(&window);
    // Offscreen platform plugins may ignore activation; without an active window there is no kind
    // 3 line to check.
    if (QApplication::activeWindow() != &window)
        GTEST_SKIP() << "the platform plugin does not activate windows";

    // Tracing starts only after the window is active, so the first step sees the window change.
    SetStepTraceOn(true);
    StepTraceDefault(QStringLiteral("a"));
    StepTraceDefault(QStringLiteral("b"));
    const QList<TStepTraceLine> &lines = StepTraceLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0).kind, 3);
    EXPECT_EQ(lines.at(0).text, QStringLiteral("FTest - Deneme"));
    EXPECT_EQ(lines.at(1).kind, 1);
    // Three lines in all: the window line, then one line for each of the two steps.
    EXPECT_EQ(lines.at(2).kind, 1); // the same window again adds no line
}
