#pragma once
// SQL Server cannot run beside the tests, so the server texts the station builds are checked as
// text. While VORLANE_SQL_CAPTURE names a file, every server text handed here is appended to it,
// one JSON line each ({"run":"prepared"|"direct"|"built","sql":...}), once per process; without
// it nothing is kept and the calls cost a test of one flag.

#include <QString>
#include <QStringList>

class QObject;

namespace db {

enum class ServerRun {
    Prepared, // prepared and executed with bound values (sp_prepexec on the server)
    Direct, // executed as it stands (one batch)
    Built, // built for the server, not run here
};

// Whether texts are being kept.
bool capturingServerTexts();
// While one lives on this thread nothing is kept: a text only looked at (a typed statement
// checked before it is refused) is no statement of the station.
class ServerTextCapturePause
{
public:
    ServerTextCapturePause();
    ~ServerTextCapturePause();
    ServerTextCapturePause(const ServerTextCapturePause &) = delete;
    ServerTextCapturePause &operator=(const ServerTextCapturePause &) = delete;
};
// Keeps one server text.
void captureServerText(const QString &sql, ServerRun run);
// The station's own connections: what they run is a server text as the station wrote it (the
// tests' bare connections run their fixtures' SQLite texts).
void captureRunsOf(const QObject *connection);
// A text a connection runs: kept for a connection of the station when it is T-SQL as written,
// not a text the SQLite side built for itself (those carry a piece noted by noteSqliteForm).
void captureRunText(const QObject *connection, const QString &sql, ServerRun run);
// The server's form of a statement built beside the one an SQLite connection runs: kept unless
// it holds SQLite's own words (the SQL it wraps is then a test's SQLite text).
void captureServerForm(const QString &sql, ServerRun run);
// A piece of SQL only the SQLite side writes (its dialect's forms); the texts holding one are
// SQLite's, and their server forms are kept where they are built.
void noteSqliteForm(const QString &piece);

} // namespace db
