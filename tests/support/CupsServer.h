#pragma once
// A private cupsd for a test on 127.0.0.1 at a free port, with two raw queues whose backend (the
// fixture's own) saves every job's bytes to a file. "RAW1" is a plain queue, "RAW2" the default.
// While it runs the process's CUPS client talks to it. Stopped when destroyed.
//
//   CupsServer cups;
//   if (!cups.start()) GTEST_SKIP() << cups.error();
//   ... print to "RAW1" ...
//   QList<QByteArray> jobs = cups.waitForJobs("RAW1", 1);

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class CupsServer
{
public:
    CupsServer();
    ~CupsServer();
    CupsServer(const CupsServer &) = delete;
    CupsServer &operator=(const CupsServer &) = delete;

    bool start();
    void stop();
    QString error() const { return m_error; }
    int port() const { return m_port; }

    // The bytes of each finished job of the queue, in job order; waits for `count` of them.
    QList<QByteArray> waitForJobs(const QString &queue, int count, int ms = 15000) const;
    QList<QByteArray> jobs(const QString &queue) const;

private:
    bool lpadmin(const QStringList &args);

    QTemporaryDir m_dir;
    QProcess m_cupsd;
    int m_port = 0;
    QString m_error;
    QByteArray m_oldServer;
    bool m_hadServer = false;
};
