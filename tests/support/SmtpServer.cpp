#include "tests/support/SmtpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

QString serverScript()
{
    return QStringLiteral(VORLANE_SOURCE_DIR "/tests/support/smtp_server.py");
}

} // namespace

SmtpServer::SmtpServer(Mode mode, const QString &user, const QString &password)
    : m_mode(mode)
    , m_user(user)
    , m_password(password)
{
}

SmtpServer::~SmtpServer()
{
    stop();
}

QString SmtpServer::caFile() const
{
    return m_dir.filePath(QStringLiteral("cert.pem"));
}

bool SmtpServer::makeCertificate()
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
        { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
            QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
            QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
            QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"),
            QStringLiteral("-keyout"), m_dir.filePath(QStringLiteral("key.pem")),
            QStringLiteral("-out"), caFile() });
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        m_error
            = QStringLiteral("openssl: ") + QString::fromLocal8Bit(openssl.readAllStandardError());
        return false;
    }
    return true;
}

bool SmtpServer::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    if (m_mode != Mode::Plain && !makeCertificate())
        return false;
    m_port = freePort();
    const char *modes[] = { "plain", "starttls", "tls" };
    QStringList args { serverScript(), QString::number(m_port),
        QString::fromLatin1(modes[int(m_mode)]), m_dir.path(), caFile(),
        m_dir.filePath(QStringLiteral("key.pem")), m_user, m_password };
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // Debian's interpreter, where python3-aiosmtpd lives.
    m_process.start(QStringLiteral("/usr/bin/python3"), args);
    QElapsedTimer timer;
    timer.start();
    QByteArray out;
    while (timer.elapsed() < 20000) {
        m_process.waitForReadyRead(200);
        out += m_process.readAllStandardOutput();
        if (out.contains("READY"))
            return true;
        if (m_process.state() == QProcess::NotRunning)
            break;
    }
    m_error = QStringLiteral("smtp server did not start: ")
        + QString::fromLocal8Bit(m_process.readAllStandardError());
    stop();
    return false;
}

void SmtpServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel(); // the script stops on the end of its input
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

int SmtpServer::connections() const
{
    QFile f(m_dir.filePath(QStringLiteral("connections")));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().trimmed().toInt();
}

QList<QJsonObject> SmtpServer::messages() const
{
    QList<QJsonObject> out;
    for (int n = 1;; ++n) {
        QFile f(m_dir.filePath(QStringLiteral("msg-%1.json").arg(n)));
        if (!f.open(QIODevice::ReadOnly))
            break;
        out << QJsonDocument::fromJson(f.readAll()).object();
    }
    return out;
}

QList<QJsonObject> SmtpServer::waitForMessages(int count, int ms) const
{
    QElapsedTimer timer;
    timer.start();
    QList<QJsonObject> got = messages();
    while (got.size() < count && timer.elapsed() < ms) {
        QThread::msleep(20);
        got = messages();
    }
    return got;
}
