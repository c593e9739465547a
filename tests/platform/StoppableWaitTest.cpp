/*
 * Tests the shared wait window that ui::StoppableWait shows while work polls it. The test sets the
 * show delay to zero, so the first poll shows the window at once. Each poll passes either counts,
 * which the wait renders under its own text, or the work's own text. After the Durdur button is
 * clicked, the next poll returns false and stopped() reports it. Destroying a wait also removes
 * its window.
 */
#include "platform/ui/StoppableWait.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The window is looked up by its object name and visibility, so a hidden leftover window does not
// count as shown.
QWidget *waitWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("FStoppableWait") && w->isVisible())
            return w;
    return nullptr;
}

// What the one wait window shows for each kind of work: its text with the counts under it, or
// the work's own words as they are, with the bar full-range or busy when the total is unknown.
TEST(StoppableWait, ShowsTheCountsOrTheWorksOwnWords)
{
    const int showAfter = ui::StoppableWait::showAfterMs();
    // The delay is a static setting; it is saved above and restored at the end of the test.
    ui::StoppableWait::setShowAfterMs(0);
    struct Case
    {
        const char *name;
        std::function<bool(ui::StoppableWait &)> poll;
        QString label;
        // A zero maximum means a busy bar. Its value is not checked; the test only expects -1.
        int maximum; // 0: busy
        int value;
    } cases[] = {
        { "counts", [](ui::StoppableWait &w) { return w.poll(1, 4); },
            QStringLiteral("Aktarılıyor\n1 / 4"), 1000, 250 },
        { "own words",
            [](ui::StoppableWait &w) {
                return w.poll(QStringLiteral("Kayıtlar okunuyor: 3 / 4"), 3, 4);
            },
            QStringLiteral("Kayıtlar okunuyor: 3 / 4"), 1000, 750 },
        { "own words, no total",
            [](ui::StoppableWait &w) {
                return w.poll(QStringLiteral("Hazırlanıyor... 2 sayfa"), 0, 0);
            },
            QStringLiteral("Hazırlanıyor... 2 sayfa"), 0, -1 },
    };
    // Each case gets a fresh wait in its own loop scope, so its window is gone before the next
    // case starts.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui::StoppableWait wait(QStringLiteral("Aktarılıyor"), QStringLiteral("Rapor"));
        EXPECT_TRUE(c.poll(wait));
        QWidget *window = waitWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Rapor"));
        EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("lblMessage"))->text(), c.label);
        auto *bar = window->findChild<QProgressBar *>(QStringLiteral("pbProgress"));
        // With a total, the bar runs from 0 to 1000: 1 of 4 gives 250, and 3 of 4 gives 750.
        EXPECT_EQ(bar->maximum(), c.maximum);
        if (c.maximum > 0) {
            EXPECT_EQ(bar->value(), c.value);
        }
        auto *stop = window->findChild<QPushButton *>(QStringLiteral("btnDurdur"));
        EXPECT_EQ(stop->text(), QStringLiteral("Durdur"));
        // The click alone does not end the work; the stop shows up at the next poll.
        stop->click();
        EXPECT_FALSE(c.poll(wait));
        EXPECT_TRUE(wait.stopped());
    }
    // All three waits went out of scope inside the loop, so no visible wait window may remain.
    EXPECT_EQ(waitWindow(), nullptr) << "each wait takes its window along";
    ui::StoppableWait::setShowAfterMs(showAfter);
}

} // namespace
