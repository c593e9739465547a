#pragma once
// What a server text must hold beyond its grammar, for faults no SQLite run and no parser shows:
// each rule names a text the server takes but reads otherwise than the tests do.

#include "platform/db/ServerTextCapture.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace servertext {

// Rule names, as the faults carry them.
inline constexpr const char OrderInDerivedTable[] = "ORDER BY in a derived table";
inline constexpr const char LiteralWithoutN[] = "text outside ASCII without N'...'";
inline constexpr const char UnsafeDateLiteral[] = "date literal a DATEFORMAT reads otherwise";
inline constexpr const char SessionInPrepared[] = "session SET or #temp table prepared";
inline constexpr const char LikeBracketOpen[] = "LIKE pattern with an unescaped [";
inline constexpr const char OrderColumnTwice[] = "a column twice in one ORDER BY";
inline constexpr const char DerivedRepeatsName[] = "derived table whose columns repeat a name";
inline constexpr const char DistinctOrderOutside[]
    = "DISTINCT ordered by a column outside its list";

// The rules a text breaks, each as "<rule>: <the piece>"; empty when it keeps them all. The
// rules on literals (N'...', date forms) hold for built texts: a text run in the tests may carry
// a fixture's literals.
QStringList faults(const QString &sql, db::ServerRun run);

struct CapturedText
{
    QString sql;
    db::ServerRun run;
};
// The texts of a capture file, in the order written.
QList<CapturedText> readCapture(const QString &path);

} // namespace servertext
