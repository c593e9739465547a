#pragma once
// A real SMTP server for a test: python3-aiosmtpd on 127.0.0.1 at a free port, in clear, with
// STARTTLS or with implicit TLS, optionally requiring an AUTH LOGIN. The TLS certificate is made
// by the fixture with openssl; caFile() is what the client must trust. Stopped when destroyed.
//
//   SmtpServer server(SmtpServer::Mode::StartTls, "kullanici", "gizli");
//   ASSERT_TRUE(server.start()) << server.error();
//   ... send to 127.0.0.1:server.port() ...
//   auto mails = server.waitForMessages(1);  // what the server received, decoded by Python

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class SmtpServer
{
public:
    enum class Mode { Plain, StartTls, Tls };

    explicit SmtpServer(Mode mode, const QString &user = {}, const QString &password = {});
    ~SmtpServer();
    SmtpServer(const SmtpServer &) = delete;
    SmtpServer &operator=(const SmtpServer &) = delete;

    bool start();
    void stop();
    QString error() const { return m_error; }

    int port() const { return m_port; }
    QString caFile() const;
    // Connections accepted since start.
    int connections() const;
    // The messages received so far: mail_from, rcpt_tos, from, to, cc, subject, body,
    // body_type, body_charset, raw, attachments [{filename, type, data (base64)}].
    QList<QJsonObject> messages() const;
    // Waits until at least `count` messages arrived (or the time is up) and returns them all.
    QList<QJsonObject> waitForMessages(int count, int ms = 10000) const;

private:
    bool makeCertificate();

    Mode m_mode;
    QString m_user, m_password;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};
