#pragma once
// A scripted SQL Server for a test: tests/support/tds_server.py speaks TDS 7.4 on 127.0.0.1 at a
// free port, as the FreeTDS ODBC driver talks it, answers from the rules the test gives and
// records every request as it came (batch text, RPC name and parameters, in a transaction or
// not). start() writes the test's freetds.conf and points FREETDSCONF at it until stop().
//
//   TdsServer server;
//   ASSERT_TRUE(server.start()) << server.error();
//   server.rule("^SELECT ID", R"([{"columns": [["ID", "int"]], "rows": [[7]]}])");
//   ... connect to "127.0.0.1," + port ...
//   EXPECT_EQ(server.statements().last().text, "SELECT ID FROM T");

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class TdsServer
{
public:
    struct Request
    {
        QString kind; // prelogin, login, batch, rpc, tm, attention
        QString rpc; // sp_prepexec, sp_cursoropen... (RPCs), begin/commit/rollback (tm)
        QString text; // the batch, or the statement an RPC carries
        QJsonArray params; // every RPC parameter: {name, type, value, output}
        QJsonArray args; // the statement's own parameters
        bool transaction = false; // the request carried an open transaction
        QJsonObject session; // the session's SET state before the request
        QJsonObject raw;
        // A plain batch, or an RPC that runs its statement once (no cursor, nothing prepared
        // kept): the forms whose session SETs stay or end as the text says.
        bool isPlainBatch() const { return kind == QLatin1String("batch"); }
        bool isCursor() const { return rpc.startsWith(QLatin1String("sp_cursor")); }
    };

    TdsServer();
    ~TdsServer();
    TdsServer(const TdsServer &) = delete;
    TdsServer &operator=(const TdsServer &) = delete;

    bool start();
    void stop();
    QString error() const { return m_error; }
    int port() const { return m_port; }
    // "127.0.0.1,<port>", as Database.Ini's Server Name holds it.
    QString serverName() const;

    // Answers the requests whose text holds a match of `pattern` (case-insensitive) with
    // `results`, a JSON array of the items tds_server.py knows ({"columns", "rows"}, {"count"},
    // {"done"}, {"error"}, {"hang"}, {"stall"}). Earlier rules win; `times` > 0 answers that
    // many requests. `kind` limits the rule to "batch" or "rpc".
    void rule(const QString &pattern, const QByteArray &results, int times = 0,
        const QString &kind = {});
    void clearRules();
    // The next logins are refused with this error (none when number is 0).
    void refuseLogins(int number, const QString &message);

    QList<Request> requests() const;
    // The requests that carry a statement: batches and the RPCs with a text.
    QList<Request> statements() const;
    // The statements whose text holds `needle` (case-insensitive).
    QList<Request> statementsWith(const QString &needle) const;
    void clearRequests();

private:
    void writeScript();

    QTemporaryDir m_dir;
    QProcess m_process;
    QJsonArray m_rules;
    QJsonObject m_loginError;
    QByteArray m_oldConf;
    bool m_hadConf = false;
    bool m_confSet = false;
    int m_port = 0;
    QString m_error;
};
