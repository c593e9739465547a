/*
 * Helpers shared by the test servers. They probe for a loopback port, make a self-signed
 * certificate with the openssl command, start a Python script and wait for READY on its output,
 * stop it, and swap JSON files with it. A server makes its certificate and port before
 * startScript. It then writes answers with writeWhole and reads records with readJsonLines.
 */
#include "tests/support/LocalServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QProcess>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testserver {

// Binding to port 0 lets the system choose the port, and getsockname reads it back. The socket is
// closed again, so another process may take the port before the server binds it.
int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    // The port stays 0 if either bind or getsockname fails.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

bool makeCertificate(
    const QString &certFile, const QString &keyFile, const QString &altNames, QString *error)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
        { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
            QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
            QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
            QStringLiteral("-addext"), QStringLiteral("subjectAltName=") + altNames,
            QStringLiteral("-keyout"), keyFile, QStringLiteral("-out"), certFile });
    // A run over 30 s, a failed start or a non-zero exit gives false with openssl's error output.
    // `error` must not be null.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        *error
            = QStringLiteral("openssl: ") + QString::fromLocal8Bit(openssl.readAllStandardError());
        return false;
    }
    return true;
}

bool startScript(QProcess &process, const QString &script, const QStringList &args,
    const QString &what, QString *error)
{
    // Separate channels, so READY is looked for only on standard output while error output is kept
    // for the message.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral("/usr/bin/python3"), QStringList { script } + args);
    QElapsedTimer timer;
    timer.start();
    QByteArray out;
    // Polls in steps of up to 200 ms for at most 20 s, adding to `out` so a READY split across two
    // reads is still found.
    while (timer.elapsed() < 20000) {
        process.waitForReadyRead(200);
        out += process.readAllStandardOutput();
        if (out.contains("READY"))
            return true;
        // A script that has exited ends the wait at once instead of after 20 s.
        if (process.state() == QProcess::NotRunning)
            break;
    }
    *error = what + QStringLiteral(" did not start: ")
        + QString::fromLocal8Bit(process.readAllStandardError());
    // A script that never said READY is stopped, so it does not outlive the failed call.
    stopScript(process);
    return false;
}

void stopScript(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // Closing standard input is the stop signal; a script still running after 5 s is killed and
    // given 2 s more.
    process.closeWriteChannel();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

void writeWhole(const QString &path, const QJsonDocument &document)
{
    // QSaveFile writes beside the file and replaces it on commit; if the open fails, the old file
    // stays as it was and nothing is reported.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(document.toJson());
        file.commit();
    }
}

QList<QJsonObject> readJsonLines(const QString &path)
{
    QList<QJsonObject> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    // Each non-blank line is parsed on its own. A line that is not a JSON object yields an empty
    // object and is not skipped.
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            out << QJsonDocument::fromJson(line).object();
    return out;
}

} // namespace testserver
