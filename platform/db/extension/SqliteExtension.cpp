// The station's collation and T-SQL functions as a loadable SQLite extension, so that the sqlite3
// shell and other SQLite programs can check, query, repair and back up the station's databases:
//   sqlite3 -cmd ".load /path/to/vorlane_sqlite" OTEL.sqlite "PRAGMA integrity_check"
// Without it every text column's COLLATE TURKISH_CI is unknown to them.

#include "platform/db/SqliteApi.h"
#include "platform/db/SqliteTranslator.h"

SQLITE_EXTENSION_INIT1

extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(
    sqlite3 *handle, char **, const sqlite3_api_routines *api)
{
    SQLITE_EXTENSION_INIT2(api);
    db::registerSqliteExtensions(handle);
    return SQLITE_OK;
}
