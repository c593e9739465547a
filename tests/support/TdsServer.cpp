/*
 * Drives the scripted TDS server through files in one temporary folder. The test's rules and its
 * login refusal go into script.json, which is rewritten whole on every change. The server's record
 * comes back from requests.jsonl, one JSON object per line. start() also writes a freetds.conf
 * into that folder and points FREETDSCONF at it, keeping the earlier value so stop() can restore
 * it or unset the variable. requests() turns each record into a Request, statements() keeps the
 * requests that have a text, and statementsWith() filters those further by a substring.
 */
#include "tests/support/TdsServer.h"

#include "tests/support/LocalServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

TdsServer::TdsServer() = default;

TdsServer::~TdsServer()
{
    stop();
}

bool TdsServer::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    m_port = testserver::freeLoopbackPort();
    if (m_port == 0) {
        m_error = QStringLiteral("no free port on 127.0.0.1");
        return false;
    }
    // The driver's own settings for this server: the fixed protocol and no encryption (the
    // scripted server offers none).
    QFile conf(m_dir.filePath(QStringLiteral("freetds.conf")));
    if (!conf.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("freetds.conf could not be written");
        return false;
    }
    conf.write("[global]\n\ttds version = 7.4\n\tencryption = off\n");
    conf.close();
    // Whether the variable was set is kept apart from its value, so that stop() can tell an unset
    // variable from an empty one.
    m_hadConf = qEnvironmentVariableIsSet("FREETDSCONF");
    m_oldConf = qgetenv("FREETDSCONF");
    qputenv("FREETDSCONF", conf.fileName().toLocal8Bit());
    // This flag makes stop() restore the variable only after start() has changed it, and only
    // once; a second stop(), or a stop() after a failed start(), leaves the environment alone.
    m_confSet = true;
    // script.json exists, holding an empty rules array, before the process is started.
    writeScript();
    return testserver::startScript(m_process,
        QStringLiteral(VORLANE_SOURCE_DIR "/tests/support/tds_server.py"),
        { QString::number(m_port), m_dir.path() }, QStringLiteral("TDS server"), &m_error);
}

void TdsServer::stop()
{
    testserver::stopScript(m_process);
    if (m_confSet) {
        if (m_hadConf)
            qputenv("FREETDSCONF", m_oldConf);
        else
            qunsetenv("FREETDSCONF");
        m_confSet = false;
    }
}

QString TdsServer::serverName() const
{
    return QStringLiteral("127.0.0.1,%1").arg(m_port);
}

void TdsServer::rule(
    const QString &pattern, const QByteArray &results, int times, const QString &kind)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(results, &parseError);
    // A results text that is not a JSON array ends the whole test program through qFatal, with the
    // pattern and the parse error in the message.
    if (!doc.isArray())
        qFatal("TdsServer::rule: results for %s are no JSON array: %s", qPrintable(pattern),
            qPrintable(parseError.errorString()));
    QJsonObject r { { QStringLiteral("match"), pattern },
        { QStringLiteral("results"), doc.array() } };
    // A `times` of 0 or less, and an empty `kind`, leave their keys out of the rule.
    if (times > 0)
        r.insert(QStringLiteral("times"), times);
    if (!kind.isEmpty())
        r.insert(QStringLiteral("kind"), kind);
    m_rules.append(r);
    writeScript();
}

void TdsServer::clearRules()
{
    m_rules = {};
    writeScript();
}

void TdsServer::refuseLogins(int number, const QString &message)
{
    // A number of 0 clears the refusal; writeScript() then leaves out the empty object.
    m_loginError = number == 0 ? QJsonObject()
                               : QJsonObject { { QStringLiteral("number"), number },
                                     { QStringLiteral("message"), message } };
    writeScript();
}

void TdsServer::writeScript()
{
    QJsonObject script { { QStringLiteral("rules"), m_rules } };
    if (!m_loginError.isEmpty())
        script.insert(QStringLiteral("login_error"), m_loginError);
    // Every call writes all rules so far, in the order they were added, together with the current
    // login error.
    testserver::writeWhole(m_dir.filePath(QStringLiteral("script.json")), QJsonDocument(script));
}

QList<TdsServer::Request> TdsServer::requests() const
{
    QList<Request> out;
    for (const QJsonObject &o :
        testserver::readJsonLines(m_dir.filePath(QStringLiteral("requests.jsonl")))) {
        Request r;
        r.kind = o.value(QStringLiteral("kind")).toString();
        r.rpc = o.value(QStringLiteral("rpc")).toString();
        // For tm records the name comes from the "request" key, so `rpc` holds begin, commit or
        // rollback.
        if (r.kind == QLatin1String("tm"))
            r.rpc = o.value(QStringLiteral("request")).toString();
        r.text = o.value(QStringLiteral("text")).toString();
        r.params = o.value(QStringLiteral("params")).toArray();
        r.args = o.value(QStringLiteral("args")).toArray();
        r.transaction = o.value(QStringLiteral("transaction")).toBool();
        r.session = o.value(QStringLiteral("session")).toObject();
        r.raw = o;
        out << r;
    }
    return out;
}

QList<TdsServer::Request> TdsServer::statements() const
{
    QList<Request> out;
    for (const Request &r : requests())
        if (!r.text.isEmpty())
            out << r;
    return out;
}

QList<TdsServer::Request> TdsServer::statementsWith(const QString &needle) const
{
    QList<Request> out;
    for (const Request &r : statements())
        if (r.text.contains(needle, Qt::CaseInsensitive))
            out << r;
    return out;
}

void TdsServer::clearRequests()
{
    // Deletes the record file, so requests() afterwards shows only what is written after this
    // call.
    QFile::remove(m_dir.filePath(QStringLiteral("requests.jsonl")));
}
