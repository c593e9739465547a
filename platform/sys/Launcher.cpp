#include "platform/sys/Launcher.h"

#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QUrl>

namespace sys {

namespace {
QMutex mutex;
QString openProgram = QStringLiteral("xdg-open");
QString mailProgram = QStringLiteral("xdg-email");
} // namespace

QString openCommand()
{
    QMutexLocker lock(&mutex);
    return openProgram;
}

void setOpenCommand(const QString &program)
{
    QMutexLocker lock(&mutex);
    openProgram = program.isEmpty() ? QStringLiteral("xdg-open") : program;
}

QString mailCommand()
{
    QMutexLocker lock(&mutex);
    return mailProgram;
}

void setMailCommand(const QString &program)
{
    QMutexLocker lock(&mutex);
    mailProgram = program.isEmpty() ? QStringLiteral("xdg-email") : program;
}

bool startProgram(const QString &program, const QStringList &args)
{
    if (program.trimmed().isEmpty())
        return false;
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
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return false;
    const QString program
        = parsed.scheme() == QLatin1String("mailto") ? mailCommand() : openCommand();
    return startProgram(program, { parsed.toString(QUrl::FullyEncoded) });
}

} // namespace sys
