/*
 * Runs the HTTP server script over a temporary folder that also carries data between the test and
 * the script. The test writes the answer table to replies.json and reads the recorded requests
 * back from requests.jsonl. start() makes the certificate in TLS mode, takes a free port and
 * starts the script. The destructor stops it.
 */
#include "tests/support/HttpServer.h"

#include "tests/support/LocalServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

HttpServer::HttpServer(Mode mode)
    : m_mode(mode)
{
}

HttpServer::~HttpServer()
{
    stop();
}

QString HttpServer::caFile() const
{
    return m_dir.filePath(QStringLiteral("cert.pem"));
}

QString HttpServer::url(const QString &path) const
{
    return (m_mode == Mode::Tls ? QStringLiteral("https://") : QStringLiteral("http://"))
        + QStringLiteral("127.0.0.1:") + QString::number(m_port) + path;
}

bool HttpServer::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString key = m_dir.filePath(QStringLiteral("key.pem"));
    // Unlike the FTP server, the certificate names are fixed here.
    if (m_mode == Mode::Tls
        && !testserver::makeCertificate(
            caFile(), key, QStringLiteral("IP:127.0.0.1,DNS:localhost"), &m_error))
        return false;
    m_port = testserver::freeLoopbackPort();
    const QStringList args { QString::number(m_port),
        m_mode == Mode::Tls ? QStringLiteral("tls") : QStringLiteral("plain"), m_dir.path(),
        caFile(), key };
    return testserver::startScript(m_process,
        QStringLiteral(VORLANE_SOURCE_DIR "/tests/support/http_server.py"), args,
        QStringLiteral("http server"), &m_error);
}

void HttpServer::stop()
{
    testserver::stopScript(m_process);
}

void HttpServer::reply(const QString &path, int status, const QString &body)
{
    // The whole table is kept in memory and rewritten on each call. A new reply for a path
    // replaces the old one, and the other paths keep theirs. Each entry is stored as a [status,
    // body] array under its path.
    m_replies[path] = { status, body };
    QJsonObject table;
    for (auto it = m_replies.cbegin(); it != m_replies.cend(); ++it)
        table.insert(it.key(), QJsonArray { it.value().first, it.value().second });
    testserver::writeWhole(m_dir.filePath(QStringLiteral("replies.json")), QJsonDocument(table));
}

QList<HttpServer::Request> HttpServer::requests() const
{
    QList<Request> out;
    for (const QJsonObject &o :
        testserver::readJsonLines(m_dir.filePath(QStringLiteral("requests.jsonl")))) {
        Request r;
        // Missing fields become empty. The body is decoded from base64, and a header value that is
        // not a string becomes an empty string.
        r.method = o.value(QStringLiteral("method")).toString().toLatin1();
        r.path = o.value(QStringLiteral("path")).toString();
        const QJsonObject headers = o.value(QStringLiteral("headers")).toObject();
        for (auto it = headers.begin(); it != headers.end(); ++it)
            r.headers.insert(it.key(), it.value().toString());
        r.body = QByteArray::fromBase64(o.value(QStringLiteral("body")).toString().toLatin1());
        out << r;
    }
    return out;
}

void HttpServer::clearRequests()
{
    // After this, requests() returns nothing until the script records another request.
    QFile::remove(m_dir.filePath(QStringLiteral("requests.jsonl")));
}
