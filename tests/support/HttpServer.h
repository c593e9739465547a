#pragma once
// A real HTTP server for a test: python3's http.server on 127.0.0.1 at a free port, in clear or
// over TLS with a certificate the fixture makes (caFile() is what the client must trust). It
// records every request and answers each path from a table the test sets. Stopped when
// destroyed.
//
//   HttpServer server(HttpServer::Mode::Tls);
//   ASSERT_TRUE(server.start()) << server.error();
//   server.reply("/api", 200, "OK");
//   ... request https://127.0.0.1:<port>/api ...
//   EXPECT_EQ(server.requests().at(0).body, "...");

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class HttpServer
{
public:
    enum class Mode { Plain, Tls };
    struct Request
    {
        QByteArray method;
        QString path;
        QMap<QString, QString> headers; // names in lower case
        QByteArray body;
    };

    explicit HttpServer(Mode mode = Mode::Tls);
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    bool start();
    void stop();
    QString error() const { return m_error; }
    int port() const { return m_port; }
    QString caFile() const;
    // "https://127.0.0.1:<port>" + path (http:// in clear).
    QString url(const QString &path) const;

    // The answer for `path` from now on (an unknown path answers 404).
    void reply(const QString &path, int status, const QString &body);
    QList<Request> requests() const;
    void clearRequests();

private:
    Mode m_mode;
    QTemporaryDir m_dir;
    QProcess m_process;
    QMap<QString, QPair<int, QString>> m_replies;
    int m_port = 0;
    QString m_error;
};
