#pragma once
// A real FTP server for a test: python3-pyftpdlib on 127.0.0.1 at a free port over a folder of
// its own, in clear or with explicit TLS required for commands and data, anonymous or with one
// login. A file whose name starts with "kesik" is sent half before the server drops the
// connection. The TLS certificate is made by the fixture with openssl; caFile() is what the
// client must trust. Stopped when destroyed.
//
//   FtpServer server(FtpServer::Mode::Tls, "kullanici", "gizli");
//   server.put("FR3/STOK.FR3", "...");
//   ASSERT_TRUE(server.start()) << server.error();
//   ... connect to 127.0.0.1:server.port() ...
//   EXPECT_EQ(server.get("FR3/YENI.FR3"), "...");

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class FtpServer
{
public:
    enum class Mode { Plain, Tls };

    explicit FtpServer(
        Mode mode = Mode::Plain, const QString &user = {}, const QString &password = {});
    ~FtpServer();
    FtpServer(const FtpServer &) = delete;
    FtpServer &operator=(const FtpServer &) = delete;

    // The names the certificate is made for (before start); by default 127.0.0.1 and localhost.
    void setCertificateNames(const QString &altNames) { m_altNames = altNames; }
    // Off: the server refuses MLSD, as servers that list only with LIST do (before start).
    void setMlsd(bool on) { m_mlsd = on; }
    // The login's pyftpdlib rights (before start); "elrwm" is a user who may neither rename
    // ("f") nor delete ("d").
    void setPermissions(const QString &perm) { m_perm = perm; }

    bool start();
    void stop();
    QString error() const { return m_error; }

    int port() const { return m_port; }
    QString caFile() const;
    // The served folder and files in it, by their path on the site.
    QString root() const;
    QString path(const QString &remote) const;
    bool put(const QString &remote, const QByteArray &data) const;
    QByteArray get(const QString &remote) const;

private:
    Mode m_mode;
    QString m_user, m_password;
    QString m_altNames = QStringLiteral("IP:127.0.0.1,DNS:localhost");
    bool m_mlsd = true;
    QString m_perm = QStringLiteral("elradfmwMT");
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};
