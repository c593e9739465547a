#pragma once
// The transaction log of the company connection (a TRANSACTION_LOG row per outermost
// transaction, its statements in TRANSACTION_SQLS, on the set-up connection) and the
// long-statement log of the set-up connection (LOG rows "SQLTEST"/"UZUNZAMAN"). The module
// feeds it its connection events; the logged-in user, the switches and the open row's id stay
// the module's (TransLogId, StartedTramsLog, LongSqlLogOn, LongSqlMinSeconds).

#include <QDateTime>
#include <QString>
#include <exception>

class TFSDM;

class TTransactionLog
{
public:
    explicit TTransactionLog(TFSDM &sdm)
        : m_sdm(sdm)
    {
    }

    void transactionBegun(int depth);
    void transactionCommitted(int depth);
    void transactionRolledBack();
    void statementStarting(const QString &sql);
    // Closes the open TRANSACTION_LOG row with "Commit" or "Rollback" and the error, if any.
    void finish(const QString &result, const std::exception *error = nullptr);

    void setupStatementStarting(const QString &sql);
    void setupStatementFinished(const QString &sql, qint64 elapsedMs);

    static QString insertSql();
    static QString updateSql();
    static QString longStatementSql();
    // The threshold is exclusive: a statement of exactly that many seconds is not logged.
    static bool isLongStatement(qint64 elapsedMs, int minSeconds);

private:
    void warnNotLogged(const std::exception &error);

    TFSDM &m_sdm;
    QString m_longSqlText; // last statement started on DBSetup
    QDateTime m_longSqlStarted;
    bool m_writing = false; // the log's own statements are not logged
    bool m_writingLongSql = false;
};
