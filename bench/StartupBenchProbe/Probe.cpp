// Preloaded into a Qt program by StartupBench: when the window named in VORLANE_PROBE_WINDOW (any
// window when unset) is first painted, it writes the marker line to standard output and ends the
// process at once, so the measured time stops when the window is on screen.

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <unistd.h>

namespace {

class Probe : public QObject
{
public:
    explicit Probe(const QByteArray &window)
        : m_window(QString::fromUtf8(window))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        const auto *widget = static_cast<const QWidget *>(watched);
        if (!widget->isWindow() || (!m_window.isEmpty() && widget->objectName() != m_window))
            return false;
        static const char marker[] = "\nVORLANE_PROBE_SHOWN\n";
        // A short pipe write is whole; nothing else is left to do in this process.
        if (write(STDOUT_FILENO, marker, sizeof marker - 1) < 0)
            _exit(3);
        _exit(0);
    }

private:
    QString m_window;
};

void installProbe()
{
    qApp->installEventFilter(new Probe(qgetenv("VORLANE_PROBE_WINDOW")));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
