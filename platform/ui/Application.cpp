#include "platform/ui/Application.h"

#include "platform/db/Error.h"
#include "platform/ui/MessagePresenter.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/WindowFit.h"

#include "platform/db/BusyWait.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSetModel.h"
#include "platform/ui/StoppableWait.h"

#include <QDebug>
#include <QEvent>
#include <QWidget>

namespace ui {

namespace {

std::function<void(const QString &)> &errorLogWriter()
{
    static std::function<void(const QString &)> writer;
    return writer;
}

} // namespace

void setErrorLog(std::function<void(const QString &)> writer)
{
    errorLogWriter() = std::move(writer);
}

namespace {

// The lock wait of a connection, shown as every other wait of the station.
class WindowedBusyWait : public db::BusyWait
{
public:
    explicit WindowedBusyWait(const QString &text)
        : m_wait(text)
    {
    }
    bool poll() override { return m_wait.poll(); }

private:
    StoppableWait m_wait;
};

} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // The data layer builds no window: its waits and refused cell writes are shown from here.
    db::setBusyWaitFactory(
        [](const QString &text) { return std::make_unique<WindowedBusyWait>(text); });
    db::DataSetModel::setWriteFailureHandler(
        [](const QString &message) { showMessage(MsgKind::Error, message); });
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        const bool handled = QApplication::notify(receiver, event);
        // After the window's own show step, which may have given it a stored size, and before
        // the window system maps it.
        if (event->type() == QEvent::Show && receiver->isWidgetType()
            && static_cast<QWidget *>(receiver)->isWindow())
            fitIntoScreen(static_cast<QWidget *>(receiver));
        // The window manager's frame is known only once it has framed the window, which then
        // moves: the fit is made again with the real frame.
        if (event->type() == QEvent::Move && receiver->isWidgetType()
            && static_cast<QWidget *>(receiver)->isWindow())
            fitIntoScreenOnceFramed(static_cast<QWidget *>(receiver));
        return handled;
    } catch (...) {
        handleException(std::current_exception());
    }
    return false;
}

void Application::handleException(std::exception_ptr error)
{
    QString text;
    QString details;
    try {
        std::rethrow_exception(error);
    } catch (const SilentAbort &) {
        // The user has already been told; the operation simply ends.
        return;
    } catch (const db::Error &e) {
        // The desk user reads what failed; the engine's text, the file and the statement are
        // details, for whoever looks into it.
        text = db::failureInWords(e);
        details = db::failureDetails(e);
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
        // A failure thrown over its cause: the cause's text is the details.
        try {
            std::rethrow_if_nested(e);
        } catch (const db::Error &cause) {
            details = db::failureDetails(cause);
        } catch (const std::exception &cause) {
            details = QString::fromUtf8(cause.what());
        } catch (...) {
            // a cause that is not an exception says nothing more
        }
    } catch (...) {
        text = QStringLiteral("Bilinmeyen bir hata oluştu.");
    }
    qWarning().noquote() << "Unhandled error:" << text << details;
    if (errorLogWriter()) {
        try {
            errorLogWriter()(details.isEmpty() ? text : text + QLatin1Char(' ') + details);
        } catch (...) {
            // The log is a record of the failure; failing to keep it must not hide the failure.
        }
    }
    try {
        MessageRequest request;
        request.kind = MsgKind::Error;
        request.text = text;
        request.details = details;
        request.unhandled = true;
        presenter()->present(request);
    } catch (...) {
        // A failing error box must not take the event loop down with it.
    }
}

bool guarded(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (...) {
        Application::handleException(std::current_exception());
    }
    return false;
}

} // namespace ui
