// Audit, access and transaction logging: LOG rows, ERISIM, Users.Cfg, the user folder, the
// transaction log of DB and the long-statement log of DBSetup.

#include "core/SDM.h"

#include "data/DMSetupTablo.h"
#include "data/DMStdTablo.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/sys/PasswordText.h"
#include "platform/db/Error.h"
#include "platform/sys/Clock.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/DateTimeValue.h"
#include "platform/sys/FormatSettings.h"
#include "platform/sys/HostInfo.h"
#include "platform/sys/StepTrace.h"
#include "platform/ui/SilentAbort.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <exception>

namespace {

// A date as the engine stores it when bound.
QVariant boundDate(const db::Connection &c, const QDate &day)
{
    return c.dialect().dateValue(day);
}

QVariant boundMoment(const db::Connection &c, const QDateTime &moment)
{
    return c.dialect().dateTimeValue(moment);
}

QString localTimeText(const QTime &time)
{
    return time.toString(sys::FormatSettings::current().longTimeFormat);
}

// The platform's comma text: an item with a blank, comma or quote goes in double quotes.
QString commaText(const QStringList &items)
{
    QStringList out;
    for (const QString &item : items) {
        if (item.contains(QLatin1Char(' ')) || item.contains(QLatin1Char(','))
            || item.contains(QLatin1Char('"')))
            out << QLatin1Char('"') + QString(item).replace(QLatin1Char('"'), QLatin1String("\"\""))
                    + QLatin1Char('"');
        else
            out << item;
    }
    return out.join(QLatin1Char(','));
}

// A user code as one folder name: it must not lead out of the Users folder.
QString folderNameOf(const QString &user)
{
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
    QString text = MaskPasswords(change);
    text.remove(QLatin1Char('\''));
    text.remove(QLatin1Char('"'));
    text.truncate(100);
    const QDateTime now = sys::Clock::now();
    const QString sql = QStringLiteral("INSERT INTO LOG (TARIH,SAAT,[TABLE],[USER],ISLEM,KAYITNO,"
                                       "DEGISIKLIK) VALUES  (?,?,?,?,?,?,?)");
    try {
        if (!DB->isOpen())
            DB->open();
        DB->execute(sql,
            { boundDate(*DB, now.date()), localTimeText(now.time()), table,
                LogUserLabel(User, sys::computerName()), operation.left(25), recordNo, text });
    } catch (const ui::SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        // The caller's operation goes on without its log row.
        ShowMsg(ErrorText(e) + QStringLiteral(" (") + sql + QLatin1Char(')'));
    }
}

void TFSDM::SetAuditUserLabel()
{
    // The transaction and long-statement logs follow the logged-in user's work.
    InstallConnectionEvents();
    if (ReadConfig(
            QStringLiteral("Log"), QStringLiteral("Database LogTut Aktif"), QStringLiteral("1"))
        != QLatin1String("1"))
        return;
    // LOG.USER holds 15 characters; a longer label would make every audit row fail.
    DB->setEUserCode(
        (User + QStringLiteral(" (") + LocalHostName + QLatin1Char(')')).left(AuditUserLabelWidth));
    if (UserID != 0)
        DB->setEUserID(UserID);
}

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
        const int branch = LoginBranchId.trimmed().toInt();
        sql = QStringLiteral("SELECT COUNT(*) FROM ERISIM WHERE USERID=?");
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
        HandleError(ErrorText(e), sql);
    }
}

void TFSDM::RecordFormCaption(const QString &caption)
{
    if (!SaveFormCaptionsOn)
        return;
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
    const bool windowsText = utf8.hasError();
    if (windowsText)
        content = sys::decode(bytes, "CP1254");
    QStringList lines = content.split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    if (lines.contains(line))
        return;
    QString add;
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        add += QStringLiteral("\r\n");
    add += line + QStringLiteral("\r\n");
    file.seek(file.size());
    file.write(windowsText ? sys::encode(add, "CP1254") : add.toUtf8());
}

// ---- connection events ----

void TFSDM::InstallConnectionEvents()
{
    if (m_connectionEventsInstalled)
        return;
    m_connectionEventsInstalled = true;
    connect(DB, &db::Connection::transactionBegun, this, &TFSDM::DBBeginTransComplete);
    connect(DB, &db::Connection::transactionCommitted, this, &TFSDM::DBCommitTransComplete);
    connect(DB, &db::Connection::transactionRolledBack, this, &TFSDM::DBRollbackTransComplete);
    connect(DB, &db::Connection::statementStarting, this, &TFSDM::DBWillExecute);
    connect(DB, &db::Connection::statementFinished, this, &TFSDM::DBExecuteComplete);
    connect(DBSetup, &db::Connection::statementStarting, this, &TFSDM::DBSetupWillExecute);
    connect(DBSetup, &db::Connection::statementFinished, this, &TFSDM::DBSetupExecuteComplete);
}

QString TFSDM::TransactionLogInsertSql()
{
    return QStringLiteral("INSERT INTO TRANSACTION_LOG (UUID, PROGRAM, KULLANICI, BILGISAYAR, "
                          "BASLANGIC) VALUES ")
        + QLatin1Char('\r') + QStringLiteral("(?,?,?,?,?)");
}

QString TFSDM::TransactionLogUpdateSql()
{
    return QStringLiteral(
        "UPDATE TRANSACTION_LOG SET BITIS = ?, SONUC = ?, SONUC_LOG = ? WHERE UUID = ? ");
}

QString TFSDM::LongStatementLogSql()
{
    return QStringLiteral("INSERT INTO LOG (TARIH,SAAT,[USER],ISLEM,[TABLE],KAYITNO,DEGISIKLIK,"
                          "ICERIK1) VALUES (?,?,?,?,?,?,?,?)");
}

bool TFSDM::IsLongStatement(qint64 elapsedMs, int minSeconds)
{
    return elapsedMs > qint64(minSeconds) * 1000;
}

void TFSDM::DBBeginTransComplete(int depth)
{
    // One row per outermost transaction: a nested begin belongs to it, so every row is closed.
    if (depth != 1 || m_writingTransactionLog)
        return;
    m_writingTransactionLog = true;
    try {
        if (ReadConfig(QStringLiteral("TransLog"), QStringLiteral("Transaction Log Aktif"),
                QStringLiteral("0"))
            == QLatin1String("1")) {
            TransLogId = NewGuidString();
            if (!DBSetup->isOpen())
                DBSetup->open();
            DBSetup->execute(TransactionLogInsertSql(),
                { TransLogId, QCoreApplication::applicationName(), User, sys::computerName(),
                    boundMoment(*DBSetup, sys::Clock::now()) });
            StartedTramsLog = true;
        }
    } catch (const std::exception &e) {
        // The transaction itself goes on; only its log is lost, and the user is told so.
        StartedTramsLog = false;
        ShowWarningMsg(TranslateOrKeep(QStringLiteral("İşlem Logu Kaydedilemedi"))
            + QStringLiteral("; ") + ErrorText(e));
    }
    m_writingTransactionLog = false;
}

void TFSDM::DBCommitTransComplete(int depth)
{
    if (depth == 1)
        FinishTransactionLog(QStringLiteral("Commit"));
}

void TFSDM::DBRollbackTransComplete(int)
{
    // A rollback at any level ends the whole transaction. Rollbacks are run while the error
    // that caused them is being handled; that error is the row's result log.
    if (const std::exception_ptr cause = std::current_exception()) {
        try {
            std::rethrow_exception(cause);
        } catch (const std::exception &e) {
            FinishTransactionLog(QStringLiteral("Rollback"), &e);
            return;
        } catch (...) {
        }
    }
    FinishTransactionLog(QStringLiteral("Rollback"));
}

void TFSDM::DBWillExecute(const QString &sql)
{
    if (UserLevel > 5 && SqlMonitorOn)
        SqlMonitorTrace(sql);
    if (StepTraceOn())
        StepTraceDefault(sql);
    if (!StartedTramsLog || m_writingTransactionLog)
        return;
    m_writingTransactionLog = true;
    try {
        DBSetup->execute(QStringLiteral("INSERT INTO TRANSACTION_SQLS (UUID, SQL, SAAT) VALUES "
                                        "(?,?,?)"),
            { TransLogId, MaskPasswords(sql), boundMoment(*DBSetup, sys::Clock::now()) });
    } catch (const std::exception &e) {
        ShowWarningMsg(TranslateOrKeep(QStringLiteral("İşlem Logu Kaydedilemedi"))
            + QStringLiteral("; ") + ErrorText(e));
    }
    m_writingTransactionLog = false;
}

void TFSDM::DBExecuteComplete(const QString &sql, qint64, bool)
{
    if (StepTraceOn())
        StepTraceDefault(sql);
}

void TFSDM::FinishTransactionLog(const QString &result, const std::exception *error)
{
    if (!StartedTramsLog)
        return;
    StartedTramsLog = false;
    QStringList lines;
    if (error) {
        const auto *dbError = dynamic_cast<const db::Error *>(error);
        const auto tick = [](QString s) { return s.replace(QLatin1Char('\''), QLatin1Char('`')); };
        lines << QStringLiteral("Number : ") + (dbError ? dbError->nativeCode() : QString());
        lines << QStringLiteral("Source : ") + tick(dbError ? dbError->source() : QString());
        lines << QStringLiteral("Description : ")
                + tick(MaskPasswords(
                    dbError ? dbError->serverMessage() : QString::fromUtf8(error->what())));
        lines << QStringLiteral("SQLState : ") + tick(dbError ? dbError->nativeCode() : QString());
    }
    const QString id = TransLogId;
    TransLogId.clear();
    m_writingTransactionLog = true;
    try {
        DBSetup->execute(TransactionLogUpdateSql(),
            { boundMoment(*DBSetup, sys::Clock::now()), result, commaText(lines), id });
    } catch (const std::exception &e) {
        ShowWarningMsg(TranslateOrKeep(QStringLiteral("İşlem Logu Kaydedilemedi"))
            + QStringLiteral("; ") + ErrorText(e));
    }
    m_writingTransactionLog = false;
}

void TFSDM::DBSetupWillExecute(const QString &sql)
{
    if (UserLevel > 5 && SqlMonitorOn)
        SqlMonitorTrace(sql);
    if (LongSqlLogOn && !m_writingLongSqlLog) {
        m_longSqlStarted = sys::Clock::now();
        m_longSqlText = sql;
    }
}

void TFSDM::DBSetupExecuteComplete(const QString &sql, qint64 elapsedMs, bool)
{
    if (!LongSqlLogOn || m_writingLongSqlLog || sql.contains(QLatin1String("INSERT INTO LOG")))
        return;
    // Only the statement last started is measured; the connection timed it.
    if (sql != m_longSqlText || !IsLongStatement(elapsedMs, LongSqlMinSeconds))
        return;
    QString statement = MaskPasswords(sql);
    statement.replace(QLatin1Char('\''), QLatin1Char('"'));
    QString seconds = QString::number(double(elapsedMs) / 1000.0, 'g', 15);
    seconds.replace(QLatin1Char('.'), sys::FormatSettings::current().decimalSeparator);
    const QDateTime now = sys::Clock::now();

    m_writingLongSqlLog = true;
    try {
        // The set-up database has no LOG of its own unless the station makes it.
        if (!DBSetup->tableExists(QStringLiteral("LOG"))) {
            for (const TSchemaTable &t : TFDMSTDTABLO::Tables()) {
                if (t.name != QLatin1String("LOG"))
                    continue;
                for (const QString &sql : DBSetup->dialect().createTableStatements(t.name, t.fields))
                    DBSetup->execute(sql);
            }
        }
        DBSetup->execute(LongStatementLogSql(),
            { boundDate(*DBSetup, now.date()), localTimeText(now.time()), DB->eUserCode().left(15),
                QStringLiteral("SQLTEST"), QStringLiteral("UZUNZAMAN"), QStringLiteral("0"),
                QStringLiteral("Sure (sn): ") + seconds, statement });
    } catch (const std::exception &e) {
        m_writingLongSqlLog = false;
        ShowMsg(TranslateOrKeep(QStringLiteral("SQL Loga Kaydedilemedi")) + QStringLiteral("; ")
            + LongStatementLogSql() + QLatin1Char('\r') + ErrorText(e));
        return;
    }
    m_writingLongSqlLog = false;
}
