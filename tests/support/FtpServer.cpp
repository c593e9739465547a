/*
 * Keeps a served folder inside a temporary directory, lets the test place and read files there
 * directly, and runs the FTP server script over that folder through the shared testserver helpers.
 * start() passes every setting to the script as positional arguments, so the setters only take
 * effect when they are called before it. The destructor stops the script.
 */
#include "tests/support/FtpServer.h"

#include "tests/support/LocalServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

FtpServer::FtpServer(Mode mode, const QString &user, const QString &password)
    : m_mode(mode)
    , m_user(user)
    , m_password(password)
{
    // The site folder is made here, at construction, so put() can fill it before start().
    QDir(m_dir.path()).mkpath(QStringLiteral("site"));
}

FtpServer::~FtpServer()
{
    stop();
}

QString FtpServer::caFile() const
{
    return m_dir.filePath(QStringLiteral("cert.pem"));
}

QString FtpServer::root() const
{
    return m_dir.filePath(QStringLiteral("site"));
}

QString FtpServer::path(const QString &remote) const
{
    return root() + QLatin1Char('/') + remote;
}

bool FtpServer::put(const QString &remote, const QByteArray &data) const
{
    const QString file = path(remote);
    // Parent folders are made first, so put("FR3/STOK.FR3") works on an empty site.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    // A short write counts as failure.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray FtpServer::get(const QString &remote) const
{
    QFile f(path(remote));
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool FtpServer::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString key = m_dir.filePath(QStringLiteral("key.pem"));
    // Plain mode makes no certificate, but caFile() is still passed to the script as a path.
    if (m_mode == Mode::Tls && !testserver::makeCertificate(caFile(), key, m_altNames, &m_error))
        return false;
    m_port = testserver::freeLoopbackPort();
    // Empty strings stand in for absent values: the user and password when none were given, and
    // the MLSD flag when MLSD is on.
    const QStringList args { QString::number(m_port),
        m_mode == Mode::Tls ? QStringLiteral("tls") : QStringLiteral("plain"), root(), caFile(),
        key, m_user, m_password, m_mlsd ? QString() : QStringLiteral("nomlsd"), m_perm };
    return testserver::startScript(m_process,
        QStringLiteral(VORLANE_SOURCE_DIR "/tests/support/ftp_server.py"), args,
        QStringLiteral("ftp server"), &m_error);
}

void FtpServer::stop()
{
    testserver::stopScript(m_process);
}
