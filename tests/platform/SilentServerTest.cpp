#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/net/HttpClient.h"
#include "platform/net/SmtpClient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <arpa/inet.h>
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

// Presses "Durdur" of the wait window once it shows; tells whether it showed.
class DurdurPresser
{
public:
    explicit DurdurPresser(int afterMs)
    {
        m_timer.setInterval(20);
        m_started.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this, afterMs] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->objectName() != u"FStoppableWait" || !w->isVisible())
                    continue;
                m_shown = true;
                if (m_started.elapsed() < afterMs)
                    continue;
                if (auto *stop = w->findChild<QPushButton *>(QStringLiteral("btnDurdur")))
                    stop->click();
            }
        });
        m_timer.start();
    }
    bool shown() const { return m_shown; }

private:
    QTimer m_timer;
    QElapsedTimer m_started;
    bool m_shown = false;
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
    DurdurPresser presser(700);
    took.restart();
    try {
        net::sendHttp(request);
        FAIL() << "a silent server gave a reply";
    } catch (const net::HttpError &e) {
        EXPECT_TRUE(e.cancelled()) << e.what();
        EXPECT_TRUE(e.text().contains(QStringLiteral("durduruldu"))) << e.what();
    }
    EXPECT_TRUE(presser.shown());
    EXPECT_LT(took.elapsed(), 10000);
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
