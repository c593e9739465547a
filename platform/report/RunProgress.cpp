#include "platform/report/RunProgress.h"

#include "platform/report/Engine.h"

#include <QApplication>
#include <QProgressDialog>

namespace report {

namespace {

// A run shorter than this shows no window.
constexpr int showAfterMs = 400;
constexpr int sliceMs = 40;

} // namespace

RunProgress::RunProgress(const QString &caption, QWidget *parent)
    : m_caption(caption)
    , m_parent(parent)
{
    m_clock.start();
    m_slice.start();
}

RunProgress::~RunProgress()
{
    if (m_engine)
        m_engine->setProgress({});
    delete m_dialog;
}

void RunProgress::watch(Engine &engine)
{
    m_engine = &engine;
    engine.setProgress([this](const Progress &p) {
        serve(QString::fromUtf8("Hazırlanıyor... %1 sayfa").arg(p.pages), 0, 0);
        if (m_stopped && m_engine)
            m_engine->stop();
    });
}

PageProgress RunProgress::pages(const QString &what)
{
    return [this, what](int done, int total) {
        serve(QStringLiteral("%1... %2 / %3").arg(what).arg(done).arg(total), done, total);
        return !m_stopped;
    };
}

void RunProgress::stop()
{
    m_stopped = true;
    if (m_engine)
        m_engine->stop();
}

void RunProgress::serve(const QString &text, int done, int total)
{
    if (m_slice.elapsed() < sliceMs)
        return;
    m_slice.restart();
    // Only a program with windows gets one.
    if (!m_dialog && m_clock.elapsed() >= showAfterMs
        && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        m_dialog = new QProgressDialog(m_caption, QStringLiteral("Durdur"), 0, 0, m_parent);
        m_dialog->setObjectName(QStringLiteral("RunProgress"));
        m_dialog->setWindowTitle(m_caption);
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        connect(m_dialog, &QProgressDialog::canceled, this, &RunProgress::stop);
        m_dialog->show();
    }
    if (m_dialog) {
        m_dialog->setLabelText(text);
        m_dialog->setMaximum(total > 0 ? total : 0);
        if (total > 0)
            m_dialog->setValue(std::min(done, total));
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
}

} // namespace report
