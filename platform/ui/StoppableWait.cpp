#include "platform/ui/StoppableWait.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace ui {

StoppableWait::StoppableWait(QString text)
    : m_text(std::move(text))
{
    m_started.start();
}

StoppableWait::~StoppableWait()
{
    delete m_window.data();
}

bool StoppableWait::poll()
{
    if (m_stopped)
        return false;
    if (m_started.elapsed() < ShowAfterMs)
        return true;
    // Without widgets (a tool, a test without a window) the wait goes on unseen.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return true;
    if (!m_window) {
        auto *window = new QWidget(QApplication::activeWindow(), Qt::Dialog);
        window->setObjectName(QStringLiteral("FStoppableWait"));
        window->setWindowTitle(QStringLiteral("Lütfen Bekleyiniz..."));
        window->setWindowModality(Qt::ApplicationModal);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        auto *label = new QLabel(m_text, window);
        label->setObjectName(QStringLiteral("lblMessage"));
        label->setWordWrap(true);
        auto *bar = new QProgressBar(window);
        bar->setRange(0, 0);
        auto *stop = new QPushButton(QStringLiteral("Durdur"), window);
        stop->setObjectName(QStringLiteral("btnDurdur"));
        QObject::connect(stop, &QPushButton::clicked, window, [this] { m_stopped = true; });
        auto *layout = new QVBoxLayout(window);
        layout->addWidget(label);
        layout->addWidget(bar);
        layout->addWidget(stop, 0, Qt::AlignHCenter);
        window->resize(360, window->sizeHint().height());
        m_window = window;
        window->show();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Closing the window stops the wait as "Durdur" does.
    if (!m_window || !m_window->isVisible())
        m_stopped = true;
    return !m_stopped;
}

} // namespace ui
