#include "platform/ui/Application.h"

#include "platform/db/Error.h"
#include "platform/ui/MessagePresenter.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/WindowFit.h"

#include "platform/db/Connection.h"

#include <QDebug>
#include <QEvent>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>

namespace ui {

namespace {

// What failed, in the desk user's words, decided by the engine's code; the engine's own text,
// the statement and the file go to the details.
QString databaseFailureText(const db::Error &e)
{
    const QString code = e.nativeCode();
    const bool ownCode
        = std::none_of(code.cbegin(), code.cend(), [](QChar c) { return c.isDigit(); });
    // The data layer's own failures (no code, or a code of letters) carry texts written for the
    // user; the dataset's internal name they start with ("tDBG: ") is left to the details.
    if (ownCode && !e.serverMessage().trimmed().isEmpty()) {
        static const QRegularExpression internalName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*: "));
        return e.serverMessage().trimmed().remove(internalName);
    }
    if (e.engine() == db::Engine::SQLite) {
        switch (code.toInt() & 0xff) {
        case 5: // busy
        case 6: // locked
            return QStringLiteral("Veritabanı şu anda başka bir işlem tarafından kullanılıyor; "
                                  "biraz sonra yeniden deneyiniz.");
        case 8:
            return QStringLiteral("Veritabanına yazılamıyor: dosya salt okunur.");
        case 10:
        case 13:
            return QStringLiteral("Veritabanı dosyasına yazılamadı (disk dolu ya da erişilemiyor).");
        case 11:
        case 26:
            return QStringLiteral("Veritabanı dosyası bozuk ya da bir veritabanı dosyası değil.");
        case 14:
            return QStringLiteral("Veritabanı dosyası açılamadı.");
        case 19:
            return QStringLiteral("Kayıt kaydedilemedi: aynı bilgilerle bir kayıt var ya da "
                                  "zorunlu bir alan boş.");
        default:
            break;
        }
    } else if (code.startsWith(QLatin1String("08"))) {
        return QStringLiteral("Veritabanı sunucusuyla bağlantı kurulamadı.");
    } else if (code.startsWith(QLatin1String("23"))) {
        return QStringLiteral("Kayıt kaydedilemedi: aynı bilgilerle bir kayıt var ya da "
                              "zorunlu bir alan boş.");
    }
    return QStringLiteral("Veritabanı işlemi yapılamadı.");
}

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

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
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
        text = databaseFailureText(e);
        details = e.text();
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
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
