/*
 * Keeps the open and mail commands in two mutex-guarded records and starts them detached, with the
 * file path or address passed as a single argument. A blank command resets a record to its
 * built-in program name. openFile and openUrl refuse a missing file or an address without a valid
 * scheme before anything starts.
 */
#include "platform/sys/Launcher.h"

#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QUrl>

namespace sys {

namespace {

QMutex mutex;

// fallback is what setCommand restores for a blank name; program is the current command, read and
// written only under mutex.
struct Command
{
    const char *fallback;
    QString program;
};
Command opener { "xdg-open", QStringLiteral("xdg-open") };
Command mailer { "xdg-email", QStringLiteral("xdg-email") };

QString commandOf(const Command &c)
{
    QMutexLocker lock(&mutex);
    return c.program;
}

void setCommand(Command &c, const QString &program)
{
    QMutexLocker lock(&mutex);
    // A blank name such as "  " restores the fallback; any other name is stored untrimmed.
    c.program = program.trimmed().isEmpty() ? QString::fromLatin1(c.fallback) : program;
}

} // namespace

QString openCommand()
{
    return commandOf(opener);
}

void setOpenCommand(const QString &program)
{
    setCommand(opener, program);
}

QString mailCommand()
{
    return commandOf(mailer);
}

void setMailCommand(const QString &program)
{
    setCommand(mailer, program);
}

bool startProgram(const QString &program, const QStringList &args)
{
    if (program.trimmed().isEmpty())
        return false;
    // The child runs on its own; the station neither waits for it nor owns it. False when it could
    // not be started.
    return QProcess::startDetached(program, args);
}

bool openFile(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return false;
    // An absolute path cannot be taken for an option of the opener.
    return startProgram(openCommand(), { info.absoluteFilePath() });
}

bool openUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    // StrictMode rejects malformed text, and a relative text like "report.pdf" has no scheme, so
    // neither one launches anything.
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return false;
    const QString program
        = parsed.scheme() == QLatin1String("mailto") ? mailCommand() : openCommand();
    return startProgram(program, { parsed.toString(QUrl::FullyEncoded) });
}

} // namespace sys
