/*
 * Appends the SQL Server texts the station runs to the file named by VORLANE_SQL_CAPTURE, one JSON
 * line per distinct pair of run kind and text. All callers share one process-wide Capture whose
 * sets are guarded by its mutex. Texts from connections registered by captureRunsOf go through
 * captureRunText, and texts built beside an SQLite statement go through captureServerForm. Both
 * filters drop texts that hold a piece noted by noteSqliteForm or words only SQLite uses, then
 * hand the rest to captureServerText. A thread-local count raised by ServerTextCapturePause
 * silences that thread while any pause lives.
 */
#include "platform/db/ServerTextCapture.h"

#include "platform/db/SqlTokens.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QSet>

#include <fcntl.h>
#include <unistd.h>

namespace db {

namespace {

// Built once, on the first call to capture(), so the environment variable is read at that moment
// only and setting it later changes nothing.
struct Capture
{
    QByteArray file = qgetenv("VORLANE_SQL_CAPTURE");
    // Guards the three sets below; the file name never changes after construction and is read
    // without it.
    QMutex mutex;
    // Run name, a newline and the text, as already written, so each pair reaches the file once per
    // process.
    QSet<QString> kept;
    // Pieces from noteSqliteForm; a text containing any of them is not written.
    QSet<QString> sqliteForms;
    // Registered connections by address, each removed again when its object is destroyed.
    QSet<const QObject *> connections;
};

Capture &capture()
{
    static Capture c;
    return c;
}

const char *runName(ServerRun run)
{
    switch (run) {
    case ServerRun::Prepared:
        return "prepared";
    case ServerRun::Direct:
        return "direct";
    case ServerRun::Built:
        break;
    }
    return "built";
}

// A text in SQLite's own words, which the server never gets: the SQLite side of a step the
// station does per engine (PRAGMA, AUTOINCREMENT, "||", INSERT OR ..., CREATE ... IF NOT EXISTS,
// a trigger's RAISE) or a test's SQLite fixture.
bool sqliteOnly(const QString &sql)
{
    // Any one of these as a Word token marks the whole text as SQLite's, wherever it stands.
    static const char *const words[]
        = { "PRAGMA", "AUTOINCREMENT", "RETURNING", "ATTACH", "DETACH", "GROUP_CONCAT", "IFNULL",
              "TURKISH_CI", "NOCASE", "RAISE", "LIMIT", "GLOB", "STRFTIME", "JULIANDAY" };
    const QList<SqlToken> t = sqlTokens(sql);
    auto solid = [&t](int i) {
        for (++i; i < t.size(); ++i)
            if (!t.at(i).trivia())
                return i;
        return -1;
    };
    for (int i = 0; i < t.size(); ++i) {
        const SqlToken &tok = t.at(i);
        // The tokenizer gives each punctuation character its own token, so two adjacent '|' tokens
        // are SQLite's concatenation operator.
        if (tok.isPunct(u'|') && i + 1 < t.size() && t.at(i + 1).isPunct(u'|'))
            return true;
        if (tok.kind != SqlToken::Word)
            continue;
        for (const char *w : words)
            if (tok.isWord(w))
                return true;
        const int next = solid(i);
        if (next < 0)
            continue;
        // INSERT OR REPLACE / INSERT OR IGNORE: the next solid token after INSERT is OR.
        if (tok.isWord("INSERT") && t.at(next).isWord("OR"))
            return true;
        if (tok.isWord("IF") && t.at(next).isWord("NOT")) {
            const int before = [&t, i] {
                for (int k = i - 1; k >= 0; --k)
                    if (!t.at(k).trivia())
                        return k;
                return -1;
            }();
            // CREATE TABLE/INDEX/TRIGGER/VIEW x IF NOT EXISTS is SQLite's; the server's
            // "IF NOT EXISTS (SELECT ...)" starts a statement.
            if (before >= 0 && t.at(before).kind == SqlToken::Word
                && (t.at(before).isWord("TABLE") || t.at(before).isWord("INDEX")
                    || t.at(before).isWord("TRIGGER") || t.at(before).isWord("VIEW")))
                return true;
        }
        // DROP INDEX in a text with no " ON " anywhere counts as SQLite's form; a text holding "
        // ON " is left to the other checks.
        if (tok.isWord("DROP") && t.at(next).isWord("INDEX")
            && !sql.contains(QLatin1String(" ON "), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

namespace {
// Per thread, so a pause on one thread does not stop capture on another.
thread_local int pauses = 0;
} // namespace

ServerTextCapturePause::ServerTextCapturePause()
{
    ++pauses;
}

ServerTextCapturePause::~ServerTextCapturePause()
{
    --pauses;
}

bool capturingServerTexts()
{
    return pauses == 0 && !capture().file.isEmpty();
}

void captureServerText(const QString &sql, ServerRun run)
{
    Capture &c = capture();
    // A pause, an unset variable or a blank text writes nothing.
    if (pauses > 0 || c.file.isEmpty() || sql.trimmed().isEmpty())
        return;
    // The same text under another run kind is another key and is written again.
    const QString key = QLatin1String(runName(run)) + u'\n' + sql;
    QMutexLocker lock(&c.mutex);
    // Checked and inserted under one lock, so two threads with the same text write it only once.
    if (c.kept.contains(key))
        return;
    c.kept.insert(key);
    const QByteArray line
        = QJsonDocument(QJsonObject { { QStringLiteral("run"), QLatin1String(runName(run)) },
                            { QStringLiteral("sql"), sql } })
              .toJson(QJsonDocument::Compact)
        + '\n';
    // Test programs run side by side and append to the same file: one write each, in append
    // mode, keeps their lines whole.
    const int fd = ::open(c.file.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // The key is already in kept, so a text whose line could not be written is not tried again.
    if (fd < 0)
        return;
    const ssize_t written = ::write(fd, line.constData(), size_t(line.size()));
    Q_UNUSED(written); // a lost line shows as a missing text, never as a failed statement
    ::close(fd);
}

void captureRunsOf(const QObject *connection)
{
    Capture &c = capture();
    if (c.file.isEmpty() || !connection)
        return;
    QMutexLocker lock(&c.mutex);
    c.connections.insert(connection);
    // The connection itself is the context, so the handler runs when it is destroyed; an object
    // later created at the same address must register again.
    QObject::connect(connection, &QObject::destroyed, connection, [connection] {
        Capture &c = capture();
        QMutexLocker lock(&c.mutex);
        c.connections.remove(connection);
    });
}

void captureRunText(const QObject *connection, const QString &sql, ServerRun run)
{
    Capture &c = capture();
    if (c.file.isEmpty())
        return;
    {
        QMutexLocker lock(&c.mutex);
        // Texts run by unregistered connections, such as a test's bare connection, are never
        // written.
        if (!c.connections.contains(connection))
            return;
        for (const QString &piece : std::as_const(c.sqliteForms))
            if (sql.contains(piece))
                return;
    }
    // sqliteOnly only tokenizes the text, so it runs outside the lock.
    if (sqliteOnly(sql))
        return;
    captureServerText(sql, run);
}

void captureServerForm(const QString &sql, ServerRun run)
{
    Capture &c = capture();
    if (c.file.isEmpty())
        return;
    {
        QMutexLocker lock(&c.mutex);
        for (const QString &piece : std::as_const(c.sqliteForms))
            if (sql.contains(piece))
                return;
    }
    if (!sqliteOnly(sql))
        captureServerText(sql, run);
}

void noteSqliteForm(const QString &piece)
{
    Capture &c = capture();
    // A piece shorter than three characters once trimmed is not kept, since every text containing
    // it would then be dropped.
    if (c.file.isEmpty() || piece.trimmed().size() < 3)
        return;
    QMutexLocker lock(&c.mutex);
    c.sqliteForms.insert(piece);
}

} // namespace db
