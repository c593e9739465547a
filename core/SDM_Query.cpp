/*
 * Runs queries and statements for the module over db::Connection and builds SQL text for its
 * dialect. openOn reopens one of the module's shared datasets (q, qL, qRapor and the others) with
 * new text, and executeOn runs a statement. Each service chooses the connection (the passed one or
 * DB), the timeout and what a failure does: report it through HandleError or ShowMsg, close a lost
 * connection, show it in the status bar, or swallow it. FailureInWords and FailureDetails turn
 * exceptions into text for those reports. Every service lets ui::SilentAbort pass unchanged.
 */
#include "core/SDM.h"

#include "core/ConnectionText.h"
#include "core/Openers.h"
#include "core/SqlText.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/net/FtpClient.h"
#include "platform/net/HttpClient.h"
#include "platform/net/SmtpClient.h"
#include "platform/report/Error.h"
#include "platform/sys/DateTimeValue.h"
#include "platform/sys/TurkishText.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <stdexcept>

namespace {

// A timeout of 0 leaves the connection's own.
int timeoutOr(db::Connection *connection, int seconds)
{
    // Example: 0 with a connection whose own timeout is 30 gives 30, while 3000 gives 3000.
    return seconds > 0 ? seconds : connection->commandTimeout();
}

// An ADO dataset opens its connection when it is closed; the services keep that habit.
void ensureConnected(db::Connection *connection)
{
    if (!connection->isOpen())
        connection->open();
}

void openOn(db::DataSet *query, db::Connection *connection, const QString &text, int timeout = 0)
{
    // Closing first lets the new connection and text take effect; an open dataset would keep its
    // old rows.
    query->close();
    query->setConnection(connection);
    query->setCommandText(text);
    ensureConnected(connection);
    // The scope object lives until the function returns, so the timeout it sets covers the open.
    db::CommandTimeoutScope scope(connection, timeoutOr(connection, timeout));
    query->open();
}

void executeOn(db::Connection *connection, const QString &text, int timeout = 0)
{
    ensureConnected(connection);
    db::CommandTimeoutScope scope(connection, timeoutOr(connection, timeout));
    connection->execute(text);
}

QWidget *mainWindow()
{
    // Without a window named "FMain" this returns null, and a dialog built on it has no parent.
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets)
        if (w->objectName() == QLatin1String("FMain"))
            return w;
    return nullptr;
}

} // namespace

// ---- errors and tests on texts ----

bool TFSDM::IsSelectText(const QString &text)
{
    return sqltext::isSelectText(text);
}

QString TFSDM::ErrorText(const std::exception &error)
{
    return db::errorText(error);
}

QString TFSDM::FailureInWords(const std::exception &error)
{
    // The network and report error types are tested before the database fallback, which handles
    // everything else.
    if (const auto *ftp = dynamic_cast<const net::FtpError *>(&error))
        return ftp->inWords();
    if (const auto *smtp = dynamic_cast<const net::SmtpError *>(&error))
        return smtp->inWords();
    if (const auto *http = dynamic_cast<const net::HttpError *>(&error))
        return http->inWords();
    // The engine's message is ours; the object or design file it names is a detail.
    if (const auto *report = dynamic_cast<const report::Error *>(&error))
        return report->message();
    return db::failureInWords(error);
}

QString TFSDM::FailureDetails(
    const std::exception &error, const QString &statement, const QString &shown)
{
    // Database errors carry their own details together with the statement.
    if (dynamic_cast<const db::Error *>(&error))
        return db::failureDetails(error, statement);
    QString own = QString::fromUtf8(error.what());
    // The exception's own text is dropped when the shown message already contains it, so it is not
    // printed twice.
    if (shown.contains(own))
        own.clear();
    // A failure thrown over its cause (errors::throwWithCause): the cause says how it failed.
    if (const auto *nested = dynamic_cast<const std::nested_exception *>(&error);
        nested && nested->nested_ptr()) {
        QString cause;
        try {
            // The cause is described recursively, so a chain of nested failures lists each level's
            // details, the outermost first.
            nested->rethrow_nested();
        } catch (const std::exception &e) {
            cause = FailureDetails(e, statement, shown);
        } catch (...) {
            // a cause that is not an exception says nothing more
        }
        if (!cause.isEmpty())
            return own.isEmpty() ? cause : own + QLatin1Char('\n') + cause;
    }
    const QString sql = db::failureDetails(error, statement); // the statement alone
    if (own.isEmpty())
        return sql;
    return sql.isEmpty() ? own : own + QLatin1Char('\n') + sql;
}

bool TFSDM::IsConnectionLost(const std::exception &error)
{
    return db::isConnectionLost(error);
}

int TFSDM::ReportTimeout()
{
    // The timeout defaults to 300 seconds. A non-integer setting throws, and since callers read it
    // outside their try blocks, that exception reaches their own callers.
    const QString text = ReadConfigFor(
        QStringLiteral("Raporlar"), QStringLiteral("Zaman Asimi Suresi"), QStringLiteral("300"));
    bool ok = false;
    const int seconds = text.toInt(&ok);
    if (!ok)
        throw std::invalid_argument(
            QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return seconds;
}

// ---- query services ----

std::unique_ptr<db::Query> TFSDM::OpenQuery(const QString &text, db::Connection *connection)
{
    auto query = std::make_unique<db::Query>();
    query->setSql(text);
    // The query's own SQL text is reused, so the two overloads run the same path.
    OpenQuery(*query, connection);
    return query;
}

void TFSDM::OpenQuery(db::Query &query, db::Connection *connection)
{
    db::Connection *c = connection ? connection : DB;
    ui::WaitCursor wait;
    // OpenQuery and ExecQuery use a fixed 3000-second timeout instead of the report setting, and
    // they let any failure propagate.
    openOn(&query, c, query.sql(), 3000);
}

int TFSDM::ExecQuery(const QString &text, db::Connection *connection)
{
    db::Connection *c = connection ? connection : DB;
    ui::WaitCursor wait;
    ensureConnected(c);
    db::CommandTimeoutScope scope(c, 3000);
    return c->execute(text);
}

void TFSDM::RunSql(const QString &text, db::Connection *connection)
{
    db::Connection *c = connection ? connection : DB;
    ui::WaitCursor wait;
    // The report timeout is read only when ConnDatabase is set; otherwise 0 keeps the connection's
    // own timeout.
    const int timeout = ConnDatabase.isEmpty() ? 0 : ReportTimeout();
    if (IsSelectText(text)) {
        try {
            openOn(q, c, text, timeout);
        } catch (const ui::SilentAbort &) {
            throw;
        } catch (const std::exception &e) {
            // A lost connection is closed so that ensureConnected reopens it on the next use.
            const bool lost = IsConnectionLost(e);
            if (lost)
                c->close(); // the next use reconnects
            HandleError(TranslateOrKeep(QStringLiteral("Query Calismadi")) + QStringLiteral(" : ")
                    + FailureInWords(e),
                e, text);
            // A caller must never read a lost query's rows as an empty result.
            if (lost)
                ui::abortSilently();
        }
    } else {
        try {
            executeOn(c, text, timeout);
        } catch (const ui::SilentAbort &) {
            throw;
        } catch (const std::exception &e) {
            // A failed statement goes to HandleError without the lost-connection handling of the
            // select branch.
            HandleError(FailureInWords(e), e, text);
        }
    }
}

void TFSDM::RunSqlTraced(const QString &text, db::Connection *connection)
{
    db::Connection *c = connection ? connection : DB;
    ui::WaitCursor wait;
    try {
        // No timeout is given, and every ordinary failure is swallowed, so the caller sees only
        // what q or the database holds afterwards.
        if (IsSelectText(text))
            openOn(q, c, text);
        else
            executeOn(c, text);
    } catch (const ui::SilentAbort &) {
        throw;
    } catch (const std::exception &) {
        // Callers use this for statements that may fail harmlessly (a column that exists...).
    }
}

void TFSDM::OpenLookupQuery(const QString &text, db::Connection *connection)
{
    db::Connection *c = connection ? connection : DB;
    ui::WaitCursor wait;
    // The trimmed, upper-cased copy is used only for the test; the text as given is what runs.
    if (IsSelectText(text.trimmed().toUpper())) {
        try {
            openOn(qL, c, text);
        } catch (const ui::SilentAbort &) {
            throw;
        } catch (const std::exception &e) {
            // A lost connection is closed so the next lookup reconnects.
            if (IsConnectionLost(e))
                c->close();
            else
                HandleError(TranslateOrKeep(QStringLiteral("Query Calismadi"))
                        + QStringLiteral(" : ") + FailureInWords(e),
                    e, text);
            HandleError(FailureInWords(e), e, text);
        }
    } else {
        try {
            executeOn(c, text);
        } catch (const ui::SilentAbort &) {
            throw;
        } catch (const std::exception &e) {
            HandleError(FailureInWords(e), e, text);
        }
    }
}

namespace {

// The report queries share one policy: true when rows came back, errors end as false.
// The "Tamam"/"İptal" pair of the module's small dialogs, wired to accept and reject.
QDialogButtonBox *okCancelButtons(QDialog &dialog)
{
    // The button box is a child of the dialog, which owns it.
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("Tamam"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("btnTamam"));
    buttons->addButton(QStringLiteral("İptal"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnIptal"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

// The result is true only when the query opened and holds rows. An empty result and a failure that
// onError handled both give false.
template <class OnError>
bool openReport(db::Query *query, db::Connection *connection, const QString &text, OnError onError)
{
    ui::WaitCursor wait;
    try {
        openOn(query, connection, text);
        return !query->isEmpty();
    } catch (const ui::SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        onError(e);
        return false;
    }
}

} // namespace

// The report queries' policy: a lost connection is closed (the caller sees false); any other
// failure goes through the error handling.
std::function<void(const std::exception &)> TFSDM::reportErrorPolicy(
    db::Connection *c, const QString &text)
{
    // The lambda keeps copies of c and text, but it uses this, so it must not run after the module
    // is gone.
    return [this, c, text](const std::exception &e) {
        if (IsConnectionLost(e))
            c->close();
        else
            HandleError(TranslateOrKeep(QStringLiteral("Query Calismadi")) + QStringLiteral(" : ")
                    + FailureInWords(e),
                e, text);
    };
}

bool TFSDM::OpenReportQuery(const QString &text, db::Connection *connection)
{
    db::Connection *c = connection ? connection : DB;
    // The report queries open without a timeout of their own, so the connection's setting applies.
    return openReport(qRapor, c, text, reportErrorPolicy(c, text));
}

bool TFSDM::OpenReportQuery4(const QString &text)
{
    // This variant always uses DB and qRapor4.
    return openReport(qRapor4, DB, text, reportErrorPolicy(DB, text));
}

bool TFSDM::OpenDateQuery(const QString &text)
{
    return openReport(qRaporTarih, DB, text, reportErrorPolicy(DB, text));
}

bool TFSDM::TryOpenReportQuery(const QString &text)
{
    // Here a failure only shows in the status bar, and a lost connection is left as it is.
    return openReport(
        qRapor, DB, text, [this](const std::exception &e) { SetStatusText(FailureInWords(e), 0); });
}

bool TFSDM::OpenQueryInto(db::DataSet *&dataset, const QString &text, db::Connection *connection)
{
    db::Connection *c = connection ? connection : DB;
    // When the caller passes no dataset, a query owned by the module is created and stored in the
    // caller's pointer, so later calls reuse it.
    if (!dataset) {
        auto *query = new db::Query(this);
        query->setConnection(c);
        dataset = query;
    }
    ui::WaitCursor wait;
    // The timeout is read before the try, so a bad timeout setting throws out of this call instead
    // of returning false.
    const int timeout = ReportTimeout();
    try {
        openOn(dataset, c, text, timeout);
        return !dataset->isEmpty();
    } catch (const ui::SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        // The dataset's connection is closed after any failure here, not only after a lost
        // connection.
        if (dataset->connection())
            dataset->connection()->close();
        HandleError(FailureInWords(e), e, text);
        return false;
    }
}

namespace {

// Carries the module, the query to reopen, and whether the report timeout applies (RunSql2 and
// RunSql3 yes, RunSql5 and RunSql6 no). A failing select is shown with ShowMsg, while a failing
// statement propagates.
struct ShowingRun
{
    TFSDM *sdm;
    db::Query *query;
    bool reportTimeout;

    void operator()(const QString &text) const
    {
        ui::WaitCursor wait;
        const int timeout = reportTimeout ? sdm->ReportTimeout() : 0;
        if (TFSDM::IsSelectText(text)) {
            try {
                openOn(query, sdm->DB, text, timeout);
            } catch (const ui::SilentAbort &) {
                throw;
            } catch (const std::exception &e) {
                sdm->ShowMsg(sdm->TranslateOrKeep(QStringLiteral("Query Calismadi"))
                        + QStringLiteral(" : ") + TFSDM::FailureInWords(e),
                    e, text);
            }
        } else {
            executeOn(sdm->DB, text, timeout); // statement errors reach the caller
        }
    }
};

} // namespace

void TFSDM::RunSql2(const QString &text)
{
    ShowingRun { this, q2, true }(text);
}

void TFSDM::RunSql3(const QString &text)
{
    ShowingRun { this, q3, true }(text);
}

void TFSDM::RunSql5(const QString &text)
{
    ShowingRun { this, q5, false }(text);
}

void TFSDM::RunSql6(const QString &text)
{
    ShowingRun { this, q6, false }(text);
}

namespace {

// The first field of the lookup's first row, as `read` takes it; `none` when there is no row or
// the lookup fails, which is told with `where` for whoever reads the log. The lookup query is
// left closed.
template <class T, class Read>
T firstLookupValue(TFSDM &sdm, const QString &text, db::Connection *connection, T none, Read read,
    const std::function<QString()> &where)
{
    T result = none;
    try {
        sdm.OpenLookupQuery(text, connection);
        // OpenLookupQuery handles its own errors, so qL can be inactive after a failure; this
        // check then leaves the result at none.
        if (sdm.qL->active() && !sdm.qL->isEmpty())
            result = read(sdm.qL->field(0));
    } catch (const ui::SilentAbort &) {
        sdm.qL->close();
        throw;
    } catch (const std::exception &e) {
        sdm.qL->close();
        // where() is called only here, so the log text is built only when a lookup fails.
        sdm.HandleError(sdm.TranslateOrKeep(QStringLiteral("Query Calismadi"))
                + QStringLiteral(" : ") + TFSDM::FailureInWords(e),
            e, where());
        return none;
    }
    sdm.qL->close();
    return result;
}

} // namespace

QString TFSDM::SqlLookupText(const QString &text, db::Connection *connection)
{
    db::Connection *c = connection ? connection : DB;
    // The capture by reference holds because firstLookupValue calls it before this function
    // returns.
    return firstLookupValue(
        *this, text, c, QString(), [](db::Field *f) { return f->asString(); },
        [&] {
            // The database and the lookup's name are for whoever reads the log.
            return QStringLiteral("DB : ") + conntext::connectionDatabaseName(c)
                + QStringLiteral(" SQLLookup: ") + text;
        });
}

QDateTime TFSDM::SqlLookupDate(const QString &text, db::Connection *connection)
{
    db::Connection *c = connection ? connection : DB;
    // On no row or a failure, the result is the date-time that sys::fromDateTimeValue(0) gives.
    return firstLookupValue(
        *this, text, c, sys::fromDateTimeValue(0), [](db::Field *f) { return f->asDateTime(); },
        [&] { return QStringLiteral("SQLLookup: ") + text; });
}

// Unlike the other lookups, this one always uses DB, tests recordCount, and reports through
// ShowMsg instead of HandleError.
int TFSDM::SqlLookupInt(const QString &text)
{
    ui::WaitCursor wait;
    int result = 0;
    try {
        openOn(qL, DB, text);
        if (qL->recordCount() > 0)
            result = qL->field(0)->asInteger();
    } catch (const ui::SilentAbort &) {
        qL->close();
        throw;
    } catch (const std::exception &e) {
        qL->close();
        ShowMsg(FailureInWords(e), e, text);
        return 0;
    }
    qL->close();
    return result;
}

// ---- SQL text helpers ----

const db::Dialect &TFSDM::Dialect() const
{
    // A live connection with a connection string decides the dialect; before connecting, the
    // configured engine decides it.
    if (DB && !DB->connectionString().isEmpty())
        return DB->dialect();
    return db::dialectFor(ConfiguredEngine());
}

db::Engine TFSDM::ConfiguredEngine() const
{
    // The one mode branch that names an engine: a single file is always SQLite.
    return SqlServerMode ? db::engineOfServerName(ConnServer) : db::Engine::SQLite;
}

const db::Dialect &TFSDM::CurrentDialect()
{
    // Without a module, the fallback is db::writtenDialect.
    return FSDM ? FSDM->Dialect() : db::writtenDialect();
}

QString TFSDM::SqlQuoted(const QString &text)
{
    return sqltext::sqlQuoted(text);
}

QString TFSDM::SqlDateLiteral(const QDate &date) const
{
    return Dialect().dateLiteral(date);
}

QString TFSDM::SqlProgramDate()
{
    // This and SqlProgramDateLiteral give the same text.
    return SqlDateLiteral(GetProgramDate());
}

QString TFSDM::SqlProgramDateLiteral()
{
    return SqlDateLiteral(GetProgramDate());
}

QString TFSDM::SqlTimeLiteral(const QString &format, const QTime &time) const
{
    return Dialect().timeLiteral(format, time);
}

QString TFSDM::SqlDateTimeLiteral(const QDateTime &moment) const
{
    return Dialect().dateTimeLiteral(moment);
}

QString TFSDM::FloatToSqlText(double value)
{
    return sqltext::floatToSqlText(value);
}

QString TFSDM::BranchFilterSql(const QString &codes)
{
    return sqltext::branchFilterSql(codes);
}

QString TFSDM::CodeListFilterSql(const QString &codes, const QString &column)
{
    return sqltext::codeListFilterSql(codes, column);
}

QString TFSDM::FoldTurkishLetters(const QString &text)
{
    return sys::turkish::asciiKey(text);
}

void TFSDM::PickCodesFromQuery(const QString &select, const QString &current, QString &result)
{
    // The result starts as current, so a cancelled choice leaves it unchanged.
    result = current;
    // RunSqlTraced swallows failures, so a failed select leaves q inactive and the list empty.
    RunSqlTraced(select);
    // Each line is "<code> <text>"; the code is what the result lists.
    QStringList items;
    QStringList codes;
    QStringList ticked;
    if (q->active()) {
        for (q->first(); !q->eof(); q->next()) {
            const QString text = q->field(0)->asString();
            // The code is the text up to the first space: "01 Merkez" gives "01".
            const QString code = text.section(QLatin1Char(' '), 0, 0);
            items << text;
            codes << code;
            // current is comma-wrapped: ",01,02," ticks "01 Merkez" but not "010 Depo".
            if (current.contains(QLatin1Char(',') + code + QLatin1Char(',')))
                ticked << text;
        }
    }
    if (!openers::ChooseFromList(TranslateOrKeep(QStringLiteral("Seçiniz"), false), items, ticked))
        return;
    // The result is rebuilt in list order. For example, ticking 03 and 01 gives ",01,03,", and
    // ticking nothing gives an empty result.
    result.clear();
    for (int i = 0; i < items.size(); ++i)
        if (ticked.contains(items.at(i)))
            result += QLatin1Char(',') + codes.at(i);
    if (!result.isEmpty())
        result += QLatin1Char(',');
}

QString TFSDM::PickBranchesSql() const
{
    const db::Dialect &dialect = Dialect();
    // Each row is "<code> <name>", with missing columns read as empty, which is the form
    // PickCodesFromQuery splits.
    const QString select = QStringLiteral("SELECT ")
        + dialect.concat(
            { QStringLiteral("ISNULL(SUBEKODU,'')"), QStringLiteral("' '"),
                QStringLiteral("ISNULL(SUBEADI,'')") })
        + QStringLiteral(" FROM SUBELER ");
    if (UserBranchCodes.isEmpty())
        return select;
    // A branch is kept when ",<code>," occurs in the user's list. With ",01,03," the codes 01 and
    // 03 are kept and 02 is left out.
    return select + QStringLiteral("WHERE ")
        + dialect.charIndex(dialect.concat({ QStringLiteral("','"), QStringLiteral("SUBEKODU"),
                                QStringLiteral("','") }),
            sqltext::sqlQuoted(UserBranchCodes))
        + QStringLiteral(">0");
}

void TFSDM::PickBranches(const QString &current, QString &result)
{
    PickCodesFromQuery(PickBranchesSql(), current, result);
}

bool TFSDM::HasProperty(const QObject *component, const QString &name)
{
    // A null component gives false; the name is looked up as Latin-1.
    return component && component->metaObject()->indexOfProperty(name.toLatin1().constData()) >= 0;
}

QString TFSDM::EditConnectionString()
{
    // The edit fields are children of the dialog, which owns them and frees them on return.
    QDialog dialog(mainWindow());
    dialog.setObjectName(QStringLiteral("FConnectionString"));
    dialog.setWindowTitle(TranslateOrKeep(QStringLiteral("Veri Baglantisi"), false));
    auto *server = new QLineEdit(&dialog);
    server->setObjectName(QStringLiteral("edtServer"));
    server->setText(ConnServer);
    auto *login = new QLineEdit(&dialog);
    login->setObjectName(QStringLiteral("edtLogin"));
    login->setText(ConnLogin);
    auto *password = new QLineEdit(&dialog);
    password->setObjectName(QStringLiteral("edtPassword"));
    password->setEchoMode(QLineEdit::Password); // a password is never shown on screen
    auto *database = new QLineEdit(&dialog);
    database->setObjectName(QStringLiteral("edtDatabase"));
    QDialogButtonBox *buttons = okCancelButtons(dialog);
    auto *form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("Sunucu"), server);
    form->addRow(QStringLiteral("Kullanıcı"), login);
    form->addRow(QStringLiteral("Şifre"), password);
    form->addRow(QStringLiteral("Veri Tabanı"), database);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // The password goes through passwordClause. The database field starts empty, while the server
    // and login fields start from the current settings.
    return conntext::sqlServerText(login->text(), conntext::passwordClause(password->text()),
        database->text(), server->text());
}
