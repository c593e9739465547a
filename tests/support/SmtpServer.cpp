/*
 * Runs the SMTP test server as a Python script in its own temporary folder and reads back what
 * that script leaves there. start() makes a certificate unless the mode is Plain, picks a loopback
 * port and hands the script the port, the mode's name, the folder, the certificate, the key and
 * the credentials. stop() ends the process, and the destructor calls it too. Results are read from
 * files in the same folder: a connection count, and one msg-N.json per message numbered from 1,
 * which messages() reads in order and waitForMessages() polls.
 */
#include "tests/support/SmtpServer.h"

#include "tests/support/LocalServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>

namespace {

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
    return testserver::makeCertificate(caFile(), m_dir.filePath(QStringLiteral("key.pem")),
        QStringLiteral("IP:127.0.0.1,DNS:localhost"), &m_error);
}

bool SmtpServer::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // Only StartTls and Tls need a certificate; when making one fails, m_error already holds the
    // reason from makeCertificate().
    if (m_mode != Mode::Plain && !makeCertificate())
        return false;
    m_port = testserver::freeLoopbackPort();
    // Indexed by the enum's value (Plain 0, StartTls 1, Tls 2), so this order must follow the
    // order of Mode's declaration.
    const char *modes[] = { "plain", "starttls", "tls" };
    const QStringList args { QString::number(m_port), QString::fromLatin1(modes[int(m_mode)]),
        m_dir.path(), caFile(), m_dir.filePath(QStringLiteral("key.pem")), m_user, m_password };
    return testserver::startScript(
        m_process, serverScript(), args, QStringLiteral("smtp server"), &m_error);
}

void SmtpServer::stop()
{
    testserver::stopScript(m_process);
}

int SmtpServer::connections() const
{
    QFile f(m_dir.filePath(QStringLiteral("connections")));
    // A missing file reads as 0 connections, as it does before the first connection is counted.
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().trimmed().toInt();
}

QList<QJsonObject> SmtpServer::messages() const
{
    QList<QJsonObject> out;
    // Reads msg-1.json, msg-2.json and so on, and stops at the first number whose file cannot be
    // opened, so any files after a gap are not read.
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
    // Polls every 20 ms. When the time runs out it returns what arrived, which may be fewer than
    // `count`, so the caller checks the size.
    while (got.size() < count && timer.elapsed() < ms) {
        QThread::msleep(20);
        got = messages();
    }
    return got;
}
