/*
 * Drives one wait window for a report run: watch routes each engine progress report into a poll of
 * the window, and pages gives exports and prints a callback that polls it too. A refused poll or
 * stop latches m_stopped, which both paths then honour.
 */
#include "platform/report/RunProgress.h"

#include "platform/report/Engine.h"

namespace report {

RunProgress::RunProgress(const QString &caption, QWidget *parent)
    : m_wait(caption, caption, parent)
{
}

RunProgress::~RunProgress()
{
    // The engine's callback captures this, so it is cleared before the object goes.
    if (m_engine)
        m_engine->setProgress({});
}

void RunProgress::watch(Engine &engine)
{
    m_engine = &engine;
    engine.setProgress([this](const Progress &p) {
        if (!m_wait.poll(QString::fromUtf8("Hazırlanıyor... %1 sayfa").arg(p.pages), 0, 0)
            || m_stopped)
            stop();
    });
}

PageProgress RunProgress::pages(const QString &what)
{
    return [this, what](int done, int total) {
        if (!m_wait.poll(
                QStringLiteral("%1... %2 / %3").arg(what).arg(done).arg(total), done, total))
            m_stopped = true;
        return !m_stopped;
    };
}

void RunProgress::stop()
{
    m_stopped = true;
    if (m_engine)
        m_engine->stop();
}

} // namespace report
