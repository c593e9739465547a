#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/net/FtpClient.h"
#include "platform/net/HttpClient.h"
#include "platform/net/SmtpClient.h"
#include "support/WindowWatch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <arpa/inet.h>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A server on 127.0.0.1 that takes connections (the system does, into the backlog) and never
// says a word, as a hung server or a firewall's half-open port does.
class SilentServer
{
public:
    SilentServer()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_socket < 0
            || ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_socket, 16) != 0)
            return;
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

TEST(SilentServer, MailGivesUpAfterItsAnswerTimeoutInWordsAndSendsNothing)
{
    SilentServer server;
    ASSERT_GT(server.port(), 0);
    net::SmtpClient client;
    net::SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = server.port();
    s.tls = net::TlsKind::None;
    s.timeoutSeconds = 2;
    client.setSettings(s);
    net::MailMessage m;
    m.from = { QStringLiteral("Resepsiyon"), QStringLiteral("resepsiyon@otel.example") };
    m.to = { { QString(), QStringLiteral("misafir@otel.example") } };
    m.subject = QStringLiteral("Fatura");
    m.body = QStringLiteral("Ekte");
    QElapsedTimer took;
    took.start();
    try {
        client.send(m);
        FAIL() << "a mail was reported as sent to a server that said nothing";
    } catch (const net::SmtpError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("2 sn içinde yanıt vermedi"))) << e.what();
        EXPECT_FALSE(e.text().contains(QStringLiteral("timed out"))) << e.what();
    }
    EXPECT_LT(took.elapsed(), 10000);
    EXPECT_FALSE(client.connected());
}

TEST(SilentServer, HttpGivesUpAfterItsTimeoutInWordsOrEndsWithDurdur)
{
    SilentServer server;
    ASSERT_GT(server.port(), 0);
    net::HttpRequest request;
    request.url = QStringLiteral("http://127.0.0.1:%1/sms").arg(server.port());
    request.body = "numara=05321234567";
    request.timeoutMs = 1500;
    QElapsedTimer took;
    took.start();
    try {
        net::sendHttp(request);
        FAIL() << "a silent server gave a reply";
    } catch (const net::HttpError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("yanıt vermedi"))) << e.what();
        EXPECT_FALSE(e.text().contains(QStringLiteral("timed out"))) << e.what();
        EXPECT_FALSE(e.cancelled());
    }
    EXPECT_LT(took.elapsed(), 10000);

    // A long wait shows the wait window, the windows go on, and "Durdur" ends it at once.
    request.timeoutMs = 600000;
    WaitStopper presser(20, 700);
    took.restart();
    try {
        net::sendHttp(request);
        FAIL() << "a silent server gave a reply";
    } catch (const net::HttpError &e) {
        EXPECT_TRUE(e.cancelled()) << e.what();
        EXPECT_TRUE(e.text().contains(QStringLiteral("durduruldu"))) << e.what();
    }
    EXPECT_GT(presser.shown, 0);
    EXPECT_LT(took.elapsed(), 10000);
}

// Whatever libcurl is waiting for, the wait window shows after its half second, not at
// libcurl's next progress call about a second later; "Durdur" then ends the wait.
TEST(SilentServer, WaitWindowShowsWithinHalfASecondOfAnyWait)
{
    SilentServer server;
    ASSERT_GT(server.port(), 0);
    const QString host = QStringLiteral("127.0.0.1");
    const struct
    {
        const char *name;
        std::function<void()> wait;
    } cases[] = {
        { "mail",
            [&] {
                net::SmtpClient client;
                net::SmtpSettings s;
                s.host = host;
                s.port = server.port();
                s.tls = net::TlsKind::None;
                s.timeoutSeconds = 600;
                client.setSettings(s);
                client.connect();
            } },
        { "http",
            [&] {
                net::HttpRequest request;
                request.url = QStringLiteral("http://127.0.0.1:%1/sms").arg(server.port());
                request.timeoutMs = 600000;
                net::sendHttp(request);
            } },
        { "ftp",
            [&] {
                net::FtpClient client;
                net::FtpSettings s;
                s.host = host;
                s.port = server.port();
                s.tls = false;
                s.connectTimeoutSeconds = 600;
                s.timeoutSeconds = 600;
                client.setSettings(s);
                client.connect();
            } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WaitStopper durdur(10, 0);
        QElapsedTimer took;
        took.start();
        EXPECT_THROW(c.wait(), std::exception);
        durdur.stop();
        EXPECT_GT(durdur.shown, 0);
        // Half a second and the stopper's own ticks; libcurl's pace gave 1.25 s and more.
        EXPECT_GE(durdur.firstShownMs, 400);
        EXPECT_LT(durdur.firstShownMs, 1000);
        EXPECT_LT(took.elapsed(), 5000);
    }
}

// A new FTP connection that the server never greets ends after the connect timeout, and says
// so: not after the answer timeout, nor naming it.
TEST(SilentServer, FtpConnectGivesUpAfterTheConnectTimeoutAndNamesIt)
{
    SilentServer server;
    ASSERT_GT(server.port(), 0);
    net::FtpClient client;
    net::FtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = server.port();
    s.tls = false;
    s.connectTimeoutSeconds = 2;
    s.timeoutSeconds = 60;
    client.setSettings(s);
    QElapsedTimer took;
    took.start();
    try {
        client.connect();
        FAIL() << "connected to a server that said nothing";
    } catch (const net::FtpError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("2 sn içinde bağlantı kurulamadı")))
            << e.what();
        EXPECT_FALSE(e.text().contains(QStringLiteral("60 sn"))) << e.what();
    }
    EXPECT_LT(took.elapsed(), 20000);
    EXPECT_FALSE(client.connected());
}

// The server's login never answers: the open gives up after the login timeout, names the
// server, and says what happened in words.
TEST(SilentServer, SqlServerOpenGivesUpAfterTheLoginTimeoutNamingTheServer)
{
    SilentServer server;
    ASSERT_GT(server.port(), 0);
    db::Connection c;
    c.setLoginTimeout(2);
    const QString source = QStringLiteral("127.0.0.1,%1").arg(server.port());
    c.setConnectionString(QStringLiteral("Provider=SQLOLEDB;User ID=SA;Password=x;"
                                         "Initial Catalog=OTEL;Data Source=")
        + source);
    QElapsedTimer took;
    took.start();
    try {
        c.open();
        FAIL() << "a silent server was opened";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.source(), source);
        EXPECT_TRUE(e.text().contains(QStringLiteral("Bağlantı "))) << e.what();
    }
    EXPECT_LT(took.elapsed(), 15000);
    EXPECT_FALSE(c.isOpen());
}

} // namespace
