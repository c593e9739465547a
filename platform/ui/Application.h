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

// Runs `form`'s `handler` whenever `sender` emits `signal`, inside the event boundary, so an
// abort or an error ends with that command.
template <class Sender, class Signal, class Form>
void connectGuarded(Sender *sender, Signal signal, Form *form, void (Form::*handler)())
{
    QObject::connect(
        sender, signal, form, [form, handler] { guarded([&] { (form->*handler)(); }); });
}

} // namespace ui
