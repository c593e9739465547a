#pragma once
// The station's application object. No exception crosses the event loop: a silent abort ends the
// current operation quietly, any other exception is shown in the standard error box.

#include <QApplication>
#include <exception>
#include <functional>

namespace ui {

class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The handling notify() applies to an escaped exception; usable by other event boundaries
    // (timers, callbacks of libraries) that must not let an exception through either.
    static void handleException(std::exception_ptr error);
};

// Where the event boundary records an escaped failure (the station's error log); unset: nowhere.
void setErrorLog(std::function<void(const QString &)> writer);

// Runs `work` and handles any exception the way the event boundary does. Returns true when
// `work` finished without an exception.
bool guarded(const std::function<void()> &work);

} // namespace ui
