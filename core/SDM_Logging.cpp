// Audit, access and transaction logging: LOG rows, ERISIM, Users.Cfg, the user folder, the
// transaction log of DB and the long-statement log of DBSetup.

#include "core/SDM.h"

#include "core/TransactionLog.h"
#include "data/DMSetupTablo.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/sys/Clock.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/DateTimeValue.h"
#include "platform/sys/FormatSettings.h"
#include "platform/sys/HostInfo.h"
#include "platform/sys/PasswordText.h"
#include "platform/sys/StepTrace.h"
#include "platform/ui/SilentAbort.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <exception>

namespace {

// A date as the engine stores it when bound.
QVariant boundDate(const db::Connection &c, const QDate &day)
{
    // The dialect chooses the bound form of a date, so callers need not know the engine's date
    // type.
    return c.dialect().dateValue(day);
}

QString localTimeText(const QTime &time)
{
    // The time is written in the current long time format.
    return time.toString(sys::FormatSettings::current().longTimeFormat);
}

// A user code as one folder name: it must not lead out of the Users folder.
QString folderNameOf(const QString &user)
{
    // "a/b" becomes "a_b", and "." or ".." becomes "_"; an empty user code stays empty.
    QString name = user;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("_");
    return name;
}

} // namespace

QString TFSDM::LogUserLabel(const QString &user, const QString &computer)
{
    // At most 5 plus 8 characters plus the brackets, 15 in all. Example: "mehmet" on
    // "OFFICE-PC-01" gives "mehme(OFFICE-P)".
    return user.left(5) + QLatin1Char('(') + computer.left(8) + QLatin1Char(')');
}

bool TFSDM::IsPasswordName(const QString &name)
{
    return sys::isPasswordName(name);
}

QString TFSDM::MaskPasswords(const QString &text)
{
    return sys::maskPasswords(text);
}

void TFSDM::WriteLog(
    const QString &table, const QString &recordNo, const QString &operation, const QString &change)
{
    // Passwords are masked on the whole text, before quotes are removed and the text is cut to 100
    // characters.
    QString text = MaskPasswords(change);
    text.remove(QLatin1Char('\''));
    text.remove(QLatin1Char('"'));
    text.truncate(100);
    const QDateTime now = sys::Clock::now();
    // TABLE and USER are bracketed because they are reserved words.
    const QString sql = QStringLiteral("INSERT INTO LOG (TARIH,SAAT,[TABLE],[USER],ISLEM,KAYITNO,"
                                       "DEGISIKLIK) VALUES  (?,?,?,?,?,?,?)");
    try {
        if (!DB->isOpen())
            DB->open();
        DB->execute(sql,
            { boundDate(*DB, now.date()), localTimeText(now.time()), table,
                LogUserLabel(User, sys::computerName()), operation.left(25), recordNo, text });
    } catch (const ui::SilentAbort &) {
        // A SilentAbort means a message was already shown and the flow is stopping, so it must
        // keep unwinding rather than be reported as a log failure.
        throw;
    } catch (const std::exception &e) {
        // The caller's operation goes on without its log row.
        ShowMsg(QStringLiteral("Log Kaydedilemedi; ") + FailureInWords(e), e, sql);
    }
}

void TFSDM::SetAuditUserLabel()
{
    // The transaction and long-statement logs follow the logged-in user's work.
    InstallConnectionEvents();
    // Connection events are installed even when this setting is off; only the audit label then
    // stays unset.
    if (ReadConfig(
            QStringLiteral("Log"), QStringLiteral("Database LogTut Aktif"), QStringLiteral("1"))
        != QLatin1String("1"))
        return;
    // LOG.USER holds 15 characters; a longer label would make every audit row fail.
    DB->setEUserCode(
        (User + QStringLiteral(" (") + LocalHostName + QLatin1Char(')')).left(AuditUserLabelWidth));
    // A zero UserID leaves the connection's user ID as it was.
    if (UserID != 0)
        DB->setEUserID(UserID);
}

// Sets UserFolder, always ending in '/', to Users/<user>/. Users is a private folder, so the
// user's folder is made inside it. An empty user code leaves UserFolder at the Users folder
// itself.
void TFSDM::PrepareUserFolder()
{
    const QString users = GetProgramFolder(QStringLiteral("Users"));
    const QString name = folderNameOf(User);
    if (name.isEmpty()) {
        UserFolder = users;
        return;
    }
    QDir().mkpath(users + name);
    UserFolder = users + name + QLatin1Char('/');
}

void TFSDM::TrackUserAccess(const QString &status)
{
    // Only in SQL Server mode and only while "Erisimleri izle" is "1", the default.
    if (!SqlServerMode)
        return;
    if (ReadConfig(QStringLiteral("Sistem"), QStringLiteral("Erisimleri izle"), QStringLiteral("1"))
        != QLatin1String("1"))
        return;
    CreateAccessTables();

    // Errors go to the error handling, as the plain statement service does.
    QString sql = QStringLiteral("SELECT USERID FROM [USER] WHERE KODU=?");
    try {
        const int id = DB->scalar(sql, { User }).toInt(); // no such user reads as 0
        const QDateTime now = sys::Clock::now();
        const QVariant day = boundDate(*DB, now.date());
        const QVariant time = DB->dialect().timeOfDayValue(now.time());
        // A branch ID that is not a number reads as 0.
        const int branch = LoginBranchId.trimmed().toInt();
        // sql is reassigned before each statement so that the handler below reports the statement
        // that failed.
        sql = QStringLiteral("SELECT COUNT(*) FROM ERISIM WHERE USERID=?");
        // Keeps one ERISIM row per user: it is updated when it exists and inserted otherwise.
        if (DB->scalar(sql, { id }).toInt() > 0) {
            sql = QStringLiteral(
                "UPDATE ERISIM SET TARIH=?,SAAT=?,SUBEID=?,STATU=? WHERE USERID=?");
            DB->execute(sql, { day, time, branch, status, id });
        } else {
            sql = QStringLiteral("INSERT INTO ERISIM (USERID,TARIH,SAAT,SUBEID,STATU) VALUES "
                                 "(?,?,?,?,?) ");
            DB->execute(sql, { id, day, time, branch, status });
        }
    } catch (const ui::SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        HandleError(FailureInWords(e), e, sql);
    }
}

void TFSDM::RecordFormCaption(const QString &caption)
{
    if (SaveFormCaptionsOn)
        AddFormCaptionLine(caption);
}

// Appends the caption to Users.Cfg once, as a single line ending in CRLF, in the file's own
// encoding. ReadWrite creates the file when it is missing. An open failure goes to the error log
// instead of being thrown.
void TFSDM::AddFormCaptionLine(const QString &caption)
{
    QString line = caption;
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (line.isEmpty())
        return;
    const QString path = ProgramFolderPath() + QStringLiteral("Users.Cfg");
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        WriteErrorLog(QStringLiteral("%1: %2").arg(path, file.errorString()));
        return;
    }
    const QByteArray bytes = file.readAll();
    // A list copied from a Windows station is in its code page; ours is UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString content = utf8(bytes);
    // One UTF-8 decoding error marks the whole file as CP1254. The new line is then written in
    // CP1254 as well, so the file keeps a single encoding. An empty file counts as UTF-8.
    const bool windowsText = utf8.hasError();
    if (windowsText)
        content = sys::decode(bytes, "CP1254");
    QStringList lines = content.split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // The match is exact and case-sensitive, so a caption that differs only in case is added.
    if (lines.contains(line))
        return;
    QString add;
    // When the last line has no ending, a CRLF goes first so the caption starts a line of its own.
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        add += QStringLiteral("\r\n");
    add += line + QStringLiteral("\r\n");
    file.seek(file.size());
    file.write(windowsText ? sys::encode(add, "CP1254") : add.toUtf8());
}

// ---- connection events ----

void TFSDM::InstallConnectionEvents()
{
    // Each signal is connected only once; without the flag, later calls would run each handler
    // several times per event.
    if (m_connectionEventsInstalled)
        return;
    m_connectionEventsInstalled = true;
    connect(DB, &db::Connection::transactionBegun, this, &TFSDM::DBBeginTransComplete);
    connect(DB, &db::Connection::transactionCommitted, this, &TFSDM::DBCommitTransComplete);
    connect(DB, &db::Connection::transactionRolledBack, this, &TFSDM::DBRollbackTransComplete);
    connect(DB, &db::Connection::statementStarting, this, &TFSDM::DBWillExecute);
    connect(DB, &db::Connection::statementFinished, this, &TFSDM::DBExecuteComplete);
    // DBSetup reports only statements, and they feed the long-statement log.
    connect(DBSetup, &db::Connection::statementStarting, this, &TFSDM::DBSetupWillExecute);
    connect(DBSetup, &db::Connection::statementFinished, this, &TFSDM::DBSetupExecuteComplete);
}

QString TFSDM::TransactionLogInsertSql()
{
    return TTransactionLog::insertSql();
}

QString TFSDM::TransactionLogUpdateSql()
{
    return TTransactionLog::updateSql();
}

QString TFSDM::LongStatementLogSql()
{
    return TTransactionLog::longStatementSql();
}

bool TFSDM::IsLongStatement(qint64 elapsedMs, int minSeconds)
{
    return TTransactionLog::isLongStatement(elapsedMs, minSeconds);
}

void TFSDM::DBBeginTransComplete(int depth)
{
    m_transactionLog.transactionBegun(depth);
}

void TFSDM::DBCommitTransComplete(int depth)
{
    m_transactionLog.transactionCommitted(depth);
}

// The depth is not needed for a rollback.
void TFSDM::DBRollbackTransComplete(int)
{
    m_transactionLog.transactionRolledBack();
}

void TFSDM::DBWillExecute(const QString &sql)
{
    // The SQL monitor shows statements only for user levels above 5.
    if (UserLevel > 5 && SqlMonitorOn)
        SqlMonitorTrace(sql);
    // The step trace records each statement both before and after it runs.
    if (StepTraceOn())
        StepTraceDefault(sql);
    m_transactionLog.statementStarting(sql);
}

void TFSDM::DBExecuteComplete(const QString &sql, qint64, bool)
{
    if (StepTraceOn())
        StepTraceDefault(sql);
}

// error may be null when the transaction ended without one.
void TFSDM::FinishTransactionLog(const QString &result, const std::exception *error)
{
    m_transactionLog.finish(result, error);
}

void TFSDM::DBSetupWillExecute(const QString &sql)
{
    if (UserLevel > 5 && SqlMonitorOn)
        SqlMonitorTrace(sql);
    m_transactionLog.setupStatementStarting(sql);
}

void TFSDM::DBSetupExecuteComplete(const QString &sql, qint64 elapsedMs, bool)
{
    // The elapsed time lets the transaction log decide whether the statement was long.
    m_transactionLog.setupStatementFinished(sql, elapsedMs);
}
