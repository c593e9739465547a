#pragma once
// The SQLite calls of the station's functions and collation. In the station they are the
// library's own; in the loadable extension (VORLANE_SQLITE_EXTENSION) they go through the table
// of routines the loading program hands over, so they reach the SQLite that program runs, even
// one linked into it statically.

#ifdef VORLANE_SQLITE_EXTENSION
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif
