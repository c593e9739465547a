/*
 * Runs a private cupsd for tests. start builds a temporary server root with its own config, spool,
 * log and bin folders and a shell capture backend, launches cupsd in the foreground on a loopback
 * port, waits until that port accepts connections, points CUPS_SERVER and this process's CUPS
 * client at it, and creates the RAW1 and RAW2 queues through lpadmin. A finished job lands as
 * <queue>/<job number>.out under the root, which jobs and waitForJobs read back. stop ends the
 * daemon and restores the earlier server setting; a failing step of start leaves its reason in
 * m_error.
 */
#include "tests/support/CupsServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Binds port 0 so the kernel assigns a free port, reads it back with getsockname and closes the
// socket; returns 0 if either call fails.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// True once something listens on the loopback port, which is how start tells that cupsd is up.
bool accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = loopback(port);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Fails on an open error or a short write; empty perms leave the file's permissions as created.
bool writeFile(const QString &path, const QByteArray &text, QFile::Permissions perms = {})
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        return false;
    f.close();
    return perms ? f.setPermissions(perms) : true;
}

// Saves the job (a file argument or standard input) as <dir>/<job number>.out; the rename makes
// a finished job appear at once.
const char *const BackendScript = R"(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct capture "Unknown" "Test capture"'; exit 0; fi
dir="${DEVICE_URI#capture:}"
if [ -n "$6" ]; then cat "$6" > "$dir/$1.part"; else cat > "$dir/$1.part"; fi || exit 1
mv "$dir/$1.part" "$dir/$1.out"
exit 0
)";

} // namespace

CupsServer::CupsServer() = default;

CupsServer::~CupsServer()
{
    stop();
}

bool CupsServer::start()
{
    if (!QFile::exists(QStringLiteral("/usr/sbin/cupsd"))) {
        m_error = QStringLiteral("cupsd is not installed (cups-daemon)");
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString root = m_dir.path();
    // The backend runs as lp and must reach the capture folders.
    ::chmod(QFile::encodeName(root).constData(), 0755);
    // The layout the configuration below points at, plus one capture folder per queue.
    for (const char *sub : { "conf", "spool", "spool/tmp", "cache", "state", "log", "bin",
             "bin/backend", "RAW1", "RAW2" })
        QDir(root).mkpath(QString::fromLatin1(sub));
    // World-writable with the sticky bit, so the backend, running as another user, can write its
    // .part and .out files.
    for (const char *sub : { "RAW1", "RAW2", "spool/tmp" })
        ::chmod(QFile::encodeName(root + u'/' + QLatin1String(sub)).constData(), 01777);
    // ServerBin is under the private root, so the system daemon and notifier helpers are linked in
    // beside the private backend.
    QFile::link(QStringLiteral("/usr/lib/cups/daemon"), root + QStringLiteral("/bin/daemon"));
    QFile::link(QStringLiteral("/usr/lib/cups/notifier"), root + QStringLiteral("/bin/notifier"));
    // Owner read/write/execute and read/execute for everyone else, so cupsd can run the backend as
    // lp.
    if (!writeFile(root + QStringLiteral("/bin/backend/capture"), BackendScript,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther)) {
        m_error = QStringLiteral("cannot write the capture backend");
        return false;
    }

    m_port = freePort();
    // Only when running as root is cupsd told to run as lp; otherwise it keeps the current user.
    const QByteArray user = ::geteuid() == 0 ? "lp" : QByteArray();
    // Every writable path is kept under the temporary root; only DataDir uses the system's shared
    // CUPS data.
    QByteArray files = "ServerRoot " + QFile::encodeName(root)
        + "/conf\n"
          "RequestRoot "
        + QFile::encodeName(root)
        + "/spool\n"
          "TempDir "
        + QFile::encodeName(root)
        + "/spool/tmp\n"
          "CacheDir "
        + QFile::encodeName(root)
        + "/cache\n"
          "StateDir "
        + QFile::encodeName(root)
        + "/state\n"
          "ServerBin "
        + QFile::encodeName(root)
        + "/bin\n"
          "DataDir /usr/share/cups\n"
          "AccessLog "
        + QFile::encodeName(root)
        + "/log/access_log\n"
          "ErrorLog "
        + QFile::encodeName(root)
        + "/log/error_log\n"
          "PageLog "
        + QFile::encodeName(root)
        + "/log/page_log\n"
          "Sandboxing Relaxed\n";
    if (!user.isEmpty())
        files += "User " + user + "\nGroup lp\n";
    // Listens on the loopback port alone, with no browsing and no authentication, and allows every
    // request.
    const QByteArray conf = "Listen 127.0.0.1:" + QByteArray::number(m_port)
        + "\n"
          "Browsing Off\nLogLevel info\nDefaultAuthType None\n"
          "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
          "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
          "</Policy>\n";
    if (!writeFile(root + QStringLiteral("/conf/cups-files.conf"), files)
        || !writeFile(root + QStringLiteral("/conf/cupsd.conf"), conf)) {
        m_error = QStringLiteral("cannot write the cupsd configuration");
        return false;
    }

    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground so QProcess owns it; -c and -s name the two private config
    // files.
    m_cupsd.start(QStringLiteral("/usr/sbin/cupsd"),
        { QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/conf/cupsd.conf"),
            QStringLiteral("-s"), root + QStringLiteral("/conf/cups-files.conf") });
    if (!m_cupsd.waitForStarted(5000)) {
        m_error = QStringLiteral("cupsd did not start: %1").arg(m_cupsd.errorString());
        return false;
    }
    // Polls every 100 ms for up to 10 seconds, stopping early if cupsd exits.
    QDeadlineTimer deadline(10000);
    bool up = false;
    while (!deadline.hasExpired() && m_cupsd.state() == QProcess::Running) {
        if (accepts(m_port)) {
            up = true;
            break;
        }
        QThread::msleep(100);
    }
    // The error joins cupsd's merged output with its error log.
    if (!up) {
        QFile log(root + QStringLiteral("/log/error_log"));
        log.open(QIODevice::ReadOnly);
        m_error = QStringLiteral("cupsd did not listen on 127.0.0.1:%1: %2 %3")
                      .arg(m_port)
                      .arg(QString::fromLocal8Bit(m_cupsd.readAll()),
                          QString::fromLocal8Bit(log.readAll()));
        stop();
        return false;
    }

    // Remembered so stop can put CUPS_SERVER back, or unset it if it was absent.
    m_hadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    m_oldServer = qgetenv("CUPS_SERVER");
    const QByteArray server = "127.0.0.1:" + QByteArray::number(m_port);
    // The environment variable covers child processes; cupsSetServer switches this process's
    // already loaded CUPS client.
    qputenv("CUPS_SERVER", server);
    cupsSetServer(server.constData());

    // Each queue is enabled with the raw model and a capture:<root>/<queue> URI, from which the
    // backend strips the prefix to find its folder.
    for (const char *queue : { "RAW1", "RAW2" })
        if (!lpadmin({ QStringLiteral("-p"), QLatin1String(queue), QStringLiteral("-E"),
                QStringLiteral("-v"),
                QStringLiteral("capture:%1/%2").arg(root, QLatin1String(queue)),
                QStringLiteral("-m"), QStringLiteral("raw") })) {
            stop();
            return false;
        }
    // RAW2 becomes the default destination.
    if (!lpadmin({ QStringLiteral("-d"), QStringLiteral("RAW2") })) {
        stop();
        return false;
    }
    return true;
}

// Runs lpadmin against the private server's port; a timeout after 15 seconds, a crash or a
// non-zero exit records its output in m_error.
bool CupsServer::lpadmin(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("/usr/sbin/lpadmin"),
        QStringList { QStringLiteral("-h"), QStringLiteral("127.0.0.1:%1").arg(m_port) } + args);
    if (!p.waitForFinished(15000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("lpadmin %1 failed: %2")
                      .arg(args.join(u' '), QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

// Asks cupsd to terminate and kills it if it has not exited after 5 seconds.
void CupsServer::stop()
{
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(5000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(2000);
        }
    }
    // Zeroing m_port here makes a later stop, such as the destructor's, leave the environment
    // alone.
    if (m_port != 0) {
        if (m_hadServer)
            qputenv("CUPS_SERVER", m_oldServer);
        else
            qunsetenv("CUPS_SERVER");
        // A null server makes the CUPS client return to its default.
        cupsSetServer(nullptr);
        m_port = 0;
    }
}

// Only .out files count, so a job still being written as .part is not seen; an unreadable file is
// skipped.
QList<QByteArray> CupsServer::jobs(const QString &queue) const
{
    QDir dir(m_dir.path() + u'/' + queue);
    QStringList names = dir.entryList({ QStringLiteral("*.out") }, QDir::Files);
    // Sorted by the number before the dot, so 10.out follows 9.out, unlike a text sort.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.section(u'.', 0, 0).toInt() < b.section(u'.', 0, 0).toInt();
    });
    QList<QByteArray> out;
    for (const QString &name : names) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out << f.readAll();
    }
    return out;
}

// Polls every 50 ms until at least count jobs exist or ms elapses, then returns what it has, which
// may be fewer than count.
QList<QByteArray> CupsServer::waitForJobs(const QString &queue, int count, int ms) const
{
    QDeadlineTimer deadline(ms);
    QList<QByteArray> found = jobs(queue);
    while (found.size() < count && !deadline.hasExpired()) {
        QThread::msleep(50);
        found = jobs(queue);
    }
    return found;
}
