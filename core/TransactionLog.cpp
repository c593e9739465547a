/*
 * Writes two logs through the module's set-up connection. For the company connection,
 * transactionBegun inserts a TRANSACTION_LOG row when the TransLog setting is on.
 * statementStarting adds each statement to TRANSACTION_SQLS under the same UUID, and a depth-1
 * commit or any rollback calls finish, which fills in the end time, result and error text. For the
 * set-up connection itself, setupStatementStarting remembers the last statement, and
 * setupStatementFinished writes a LOG row when that statement took too long. m_writing and
 * m_writingLongSql keep each log's own writes out of it; a std::exception thrown while logging is
 * shown to the user and not passed on.
 */
#include "core/TransactionLog.h"

#include "core/SDM.h"
#include "data/DMStdTablo.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/sys/Clock.h"
#include "platform/sys/FormatSettings.h"
#include "platform/sys/HostInfo.h"
#include "platform/sys/PasswordText.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

QVariant boundMoment(const db::Connection &c, const QDateTime &moment)
{
    // The connection's dialect decides how a timestamp is bound, so every time column here gets
    // the same form.
    return c.dialect().dateTimeValue(moment);
}

// The platform's comma text: an item with a blank, comma or quote goes in double quotes.
QString commaText(const QStringList &items)
{
    QStringList out;
    for (const QString &item : items) {
        // For example, the items a"b and x give "a""b",x: the quote is doubled and the item
        // wrapped, while x stays bare.
        if (item.contains(QLatin1Char(' ')) || item.contains(QLatin1Char(','))
            || item.contains(QLatin1Char('"')))
            out << QLatin1Char('"') + QString(item).replace(QLatin1Char('"'), QLatin1String("\"\""))
                    + QLatin1Char('"');
        else
            out << item;
    }
    return out.join(QLatin1Char(','));
}

} // namespace

QString TTransactionLog::insertSql()
{
    // The five placeholders are bound in column order: UUID, program, user, computer, start time.
    return QStringLiteral("INSERT INTO TRANSACTION_LOG (UUID, PROGRAM, KULLANICI, BILGISAYAR, "
                          "BASLANGIC) VALUES ")
        + QLatin1Char('\r') + QStringLiteral("(?,?,?,?,?)");
}

QString TTransactionLog::updateSql()
{
    return QStringLiteral(
        "UPDATE TRANSACTION_LOG SET BITIS = ?, SONUC = ?, SONUC_LOG = ? WHERE UUID = ? ");
}

QString TTransactionLog::longStatementSql()
{
    return QStringLiteral("INSERT INTO LOG (TARIH,SAAT,[USER],ISLEM,[TABLE],KAYITNO,DEGISIKLIK,"
                          "ICERIK1) VALUES (?,?,?,?,?,?,?,?)");
}

bool TTransactionLog::isLongStatement(qint64 elapsedMs, int minSeconds)
{
    // Worked case: minSeconds 3 gives 3000, so 3000 ms is not logged and 3001 ms is; the cast
    // makes the product 64-bit.
    return elapsedMs > qint64(minSeconds) * 1000;
}

void TTransactionLog::warnNotLogged(const std::exception &error)
{
    // The translated heading comes first, then the failure in words; the error object goes along
    // for the details.
    m_sdm.ShowWarningMsg(m_sdm.TranslateOrKeep(QStringLiteral("İşlem Logu Kaydedilemedi"))
            + QStringLiteral("; ") + TFSDM::FailureInWords(error),
        error);
}

void TTransactionLog::transactionBegun(int depth)
{
    // One row per outermost transaction: a nested begin belongs to it, so every row is closed.
    if (depth != 1 || m_writing)
        return;
    // Set before the connection is touched, so a begin raised by the log's own work returns at the
    // check above.
    m_writing = true;
    try {
        // The setting is read again for each outermost begin; only the exact text "1" turns
        // logging on, and the default is "0".
        if (m_sdm.ReadConfig(QStringLiteral("TransLog"), QStringLiteral("Transaction Log Aktif"),
                QStringLiteral("0"))
            == QLatin1String("1")) {
            m_sdm.TransLogId = TFSDM::NewGuidString();
            db::Connection *setup = m_sdm.DBSetup;
            // The set-up connection is opened on demand the first time a row is written.
            if (!setup->isOpen())
                setup->open();
            setup->execute(insertSql(),
                { m_sdm.TransLogId, QCoreApplication::applicationName(), m_sdm.User,
                    sys::computerName(), boundMoment(*setup, sys::Clock::now()) });
            // Set only after the INSERT succeeds, so statementStarting and finish do nothing for a
            // transaction whose row was never written.
            m_sdm.StartedTramsLog = true;
        }
    } catch (const std::exception &e) {
        // The transaction itself goes on; only its log is lost, and the user is told so.
        m_sdm.StartedTramsLog = false;
        warnNotLogged(e);
    }
    m_writing = false;
}

void TTransactionLog::transactionCommitted(int depth)
{
    // Inner commits are ignored; only the outermost one closes the row.
    if (depth == 1)
        finish(QStringLiteral("Commit"));
}

void TTransactionLog::transactionRolledBack()
{
    // A rollback at any level ends the whole transaction. Rollbacks are run while the error
    // that caused them is being handled; that error is the row's result log.
    if (const std::exception_ptr cause = std::current_exception()) {
        // current_exception is non-null only inside a handler; rethrowing recovers the typed
        // error, and an exception of another type falls through to a plain Rollback.
        try {
            std::rethrow_exception(cause);
        } catch (const std::exception &e) {
            finish(QStringLiteral("Rollback"), &e);
            return;
        } catch (...) {
        }
    }
    finish(QStringLiteral("Rollback"));
}

void TTransactionLog::statementStarting(const QString &sql)
{
    // Statements are recorded only while a row is open and the log is not itself writing.
    if (!m_sdm.StartedTramsLog || m_writing)
        return;
    m_writing = true;
    try {
        // Passwords are masked before storage, and each statement is stamped with the time it
        // started.
        m_sdm.DBSetup->execute(
            QStringLiteral("INSERT INTO TRANSACTION_SQLS (UUID, SQL, SAAT) VALUES (?,?,?)"),
            { m_sdm.TransLogId, sys::maskPasswords(sql),
                boundMoment(*m_sdm.DBSetup, sys::Clock::now()) });
    } catch (const std::exception &e) {
        warnNotLogged(e);
    }
    m_writing = false;
}

void TTransactionLog::finish(const QString &result, const std::exception *error)
{
    if (!m_sdm.StartedTramsLog)
        return;
    // Cleared first, so a second rollback or commit for the same transaction returns at the check
    // above instead of closing the row twice.
    m_sdm.StartedTramsLog = false;
    QStringList lines;
    if (error) {
        const auto *dbError = dynamic_cast<const db::Error *>(error);
        // Single quotes become backticks in the source, description and state texts.
        const auto tick = [](QString s) { return s.replace(QLatin1Char('\''), QLatin1Char('`')); };
        lines << QStringLiteral("Number : ") + (dbError ? dbError->nativeCode() : QString());
        lines << QStringLiteral("Source : ") + tick(dbError ? dbError->source() : QString());
        lines << QStringLiteral("Description : ")
                + tick(sys::maskPasswords(
                    dbError ? dbError->serverMessage() : QString::fromUtf8(error->what())));
        lines << QStringLiteral("SQLState : ") + tick(dbError ? dbError->nativeCode() : QString());
    }
    // The id is taken and cleared before the UPDATE, so even a failed update leaves no open row
    // for the next transaction.
    const QString id = m_sdm.TransLogId;
    m_sdm.TransLogId.clear();
    m_writing = true;
    try {
        // Each error line contains a blank, so commaText quotes it; for example "Number :
        // 42","Source : x",… is stored in SONUC_LOG.
        m_sdm.DBSetup->execute(updateSql(),
            { boundMoment(*m_sdm.DBSetup, sys::Clock::now()), result, commaText(lines), id });
    } catch (const std::exception &e) {
        warnNotLogged(e);
    }
    m_writing = false;
}

void TTransactionLog::setupStatementStarting(const QString &sql)
{
    // A statement started while the long-statement log is writing is not recorded, so
    // m_longSqlText keeps the one being measured.
    if (m_sdm.LongSqlLogOn && !m_writingLongSql) {
        m_longSqlStarted = sys::Clock::now();
        m_longSqlText = sql;
    }
}

void TTransactionLog::setupStatementFinished(const QString &sql, qint64 elapsedMs)
{
    // Any statement containing INSERT INTO LOG is skipped, so the log's own insert never logs
    // itself.
    if (!m_sdm.LongSqlLogOn || m_writingLongSql || sql.contains(QLatin1String("INSERT INTO LOG")))
        return;
    // Only the statement last started is measured; the connection timed it.
    if (sql != m_longSqlText || !isLongStatement(elapsedMs, m_sdm.LongSqlMinSeconds))
        return;
    QString statement = sys::maskPasswords(sql);
    // Single quotes become double quotes so the statement text reads plainly in the log.
    statement.replace(QLatin1Char('\''), QLatin1Char('"'));
    // For example, 7250 ms gives 7.25, which becomes 7,25 where the decimal separator is a comma.
    QString seconds = QString::number(double(elapsedMs) / 1000.0, 'g', 15);
    seconds.replace(QLatin1Char('.'), sys::FormatSettings::current().decimalSeparator);
    const QDateTime now = sys::Clock::now();
    TVorlaneDB *setup = m_sdm.DBSetup;

    m_writingLongSql = true;
    try {
        // The set-up database has no LOG of its own unless the station makes it.
        if (!setup->tableExists(QStringLiteral("LOG"))) {
            // The LOG definition comes from the standard table list, and the dialect turns it into
            // the CREATE statements.
            for (const TSchemaTable &t : TFDMSTDTABLO::Tables()) {
                if (t.name != QLatin1String("LOG"))
                    continue;
                for (const QString &sql : setup->dialect().createTableStatements(t.name, t.fields))
                    setup->execute(sql);
            }
        }
        // The user code is cut to 15 characters; the record number is always "0".
        setup->execute(longStatementSql(),
            { setup->dialect().dateValue(now.date()),
                now.time().toString(sys::FormatSettings::current().longTimeFormat),
                m_sdm.DB->eUserCode().left(15), QStringLiteral("SQLTEST"),
                QStringLiteral("UZUNZAMAN"), QStringLiteral("0"),
                QStringLiteral("Sure (sn): ") + seconds, statement });
    } catch (const std::exception &e) {
        // The flag is cleared before the message is shown, just as on the success path.
        m_writingLongSql = false;
        m_sdm.ShowMsg(m_sdm.TranslateOrKeep(QStringLiteral("SQL Loga Kaydedilemedi"))
                + QStringLiteral("; ") + TFSDM::FailureInWords(e),
            e, longStatementSql());
        return;
    }
    m_writingLongSql = false;
}
