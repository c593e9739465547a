#pragma once
// The silent abort: thrown after a user error has already been shown. The application's event
// boundary swallows it, so the current operation ends and the program goes on. It lives below the
// windows because the data layer ends a stopped read with it too.

#include <QString>
#include <exception>

namespace ui {

class SilentAbort : public std::exception
{
public:
    explicit SilentAbort(const QString &message = QStringLiteral("Program Akışı Durduruldu"));
    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

[[noreturn]] void abortSilently();

} // namespace ui
