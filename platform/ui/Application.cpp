#include "platform/ui/Application.h"

#include "platform/db/Error.h"
#include "platform/ui/MessagePresenter.h"
#include "platform/ui/SilentAbort.h"

#include <QDebug>

namespace ui {

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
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
        // The desk user reads what failed and where; the statement is only a detail.
        text = db::Error(e.engine(), e.nativeCode(), e.serverMessage(), {}, e.source()).text();
        details = e.statement();
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("Bilinmeyen bir hata oluştu.");
    }
    qWarning().noquote() << "Unhandled error:" << text << details;
    try {
        showDetailedMessage(MsgKind::Error, text, details);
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
