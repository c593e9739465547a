/*
 * Installs an SQLite VFS that wraps the process's default one and becomes the new default. Every
 * file opened through it is a File that forwards each call to the real file stored right after it
 * in the same allocation. Writes, syncs, and lock requests, including WAL shared-memory locks,
 * first ask fault(), which reads one process-wide armed State: arm picks the kind, which call of
 * that kind fails, the error returned, and whether later calls keep failing. Only one fault is
 * armed at a time, and the destructor disarms and unregisters.
 */
#include "FaultVfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace {

// Atomics, since SQLite may call the VFS from several threads while the test arms it; kind -1
// means disarmed.
struct State
{
    sqlite3_vfs *real = nullptr;
    sqlite3_vfs vfs {};
    std::atomic<int> kind { -1 };
    std::atomic<int> remaining { 0 };
    std::atomic<int> error { SQLITE_OK };
    std::atomic<bool> persistent { false };
    std::atomic<bool> fired { false };
};

State state;

// Whether this call of `kind` is the one to fail (and the ones after it while persistent).
int fault(FaultVfs::Kind kind)
{
    // Example: arm(Write, 3, err, false) lets writes 1 and 2 through (remaining 3 to 2, then 2 to
    // 1), fails write 3 when remaining drops from 1 and sets fired, then lets every later write
    // through; with persistent set, every write from the third on fails. An n below 1 never
    // reaches 1, so it never fires.
    if (state.kind.load() != kind)
        return SQLITE_OK;
    if (state.fired.load() && state.persistent.load())
        return state.error.load();
    if (state.fired.load())
        return SQLITE_OK;
    if (state.remaining.fetch_sub(1) == 1) {
        state.fired = true;
        return state.error.load();
    }
    return SQLITE_OK;
}

// Our file holds the real VFS's file right behind it.
struct File
{
    sqlite3_file base;
    sqlite3_file *real;
};

// Valid because xOpen places the real file immediately after the File header, inside the szOsFile
// bytes SQLite allocated.
sqlite3_file *realOf(sqlite3_file *f) { return reinterpret_cast<File *>(f)->real; }

int xClose(sqlite3_file *f)
{
    sqlite3_file *r = realOf(f);
    // The real file has methods only if its open succeeded; clearing our pMethods stops SQLite
    // from closing this file twice.
    const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    f->pMethods = nullptr;
    return rc;
}

// Reads, truncation, size, unlocks and the other calls below pass straight through; only write,
// sync and lock can be faulted.
int xRead(sqlite3_file *f, void *p, int n, sqlite3_int64 off)
{
    return realOf(f)->pMethods->xRead(realOf(f), p, n, off);
}

int xWrite(sqlite3_file *f, const void *p, int n, sqlite3_int64 off)
{
    if (const int rc = fault(FaultVfs::Write))
        return rc;
    return realOf(f)->pMethods->xWrite(realOf(f), p, n, off);
}

int xTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}

int xSync(sqlite3_file *f, int flags)
{
    if (const int rc = fault(FaultVfs::Sync))
        return rc;
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}

int xFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}

int xLock(sqlite3_file *f, int level)
{
    if (const int rc = fault(FaultVfs::Lock))
        return rc;
    return realOf(f)->pMethods->xLock(realOf(f), level);
}

int xUnlock(sqlite3_file *f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }

int xCheckReservedLock(sqlite3_file *f, int *out)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}

int xFileControl(sqlite3_file *f, int op, void *arg)
{
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}

int xSectorSize(sqlite3_file *f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }

int xDeviceCharacteristics(sqlite3_file *f)
{
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}

int xShmMap(sqlite3_file *f, int page, int size, int extend, void volatile **out)
{
    return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}

int xShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    // WAL databases take their write and read locks here.
    if (flags & SQLITE_SHM_LOCK)
        if (const int rc = fault(FaultVfs::Lock))
            return rc;
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}

void xShmBarrier(sqlite3_file *f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }

int xShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}

int xFetch(sqlite3_file *f, sqlite3_int64 off, int n, void **out)
{
    return realOf(f)->pMethods->xFetch(realOf(f), off, n, out);
}

int xUnfetch(sqlite3_file *f, sqlite3_int64 off, void *p)
{
    return realOf(f)->pMethods->xUnfetch(realOf(f), off, p);
}

// One table per version of the real file's methods, so SQLite sees the same abilities.
sqlite3_io_methods methodsOfVersion(int version)
{
    // The shared-memory entries exist only from version 2 and the fetch entries only from version
    // 3, so SQLite never calls through to a method the real file lacks.
    sqlite3_io_methods m {};
    m.iVersion = version;
    m.xClose = xClose;
    m.xRead = xRead;
    m.xWrite = xWrite;
    m.xTruncate = xTruncate;
    m.xSync = xSync;
    m.xFileSize = xFileSize;
    m.xLock = xLock;
    m.xUnlock = xUnlock;
    m.xCheckReservedLock = xCheckReservedLock;
    m.xFileControl = xFileControl;
    m.xSectorSize = xSectorSize;
    m.xDeviceCharacteristics = xDeviceCharacteristics;
    if (version >= 2) {
        m.xShmMap = xShmMap;
        m.xShmLock = xShmLock;
        m.xShmBarrier = xShmBarrier;
        m.xShmUnmap = xShmUnmap;
    }
    if (version >= 3) {
        m.xFetch = xFetch;
        m.xUnfetch = xUnfetch;
    }
    return m;
}

const sqlite3_io_methods methods[3]
    = { methodsOfVersion(1), methodsOfVersion(2), methodsOfVersion(3) };

int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    auto *file = reinterpret_cast<File *>(f);
    // SQLite allocated szOsFile bytes, our header plus the real VFS's own file size, so the real
    // file sits just past the header.
    file->real = reinterpret_cast<sqlite3_file *>(file + 1);
    // Left null when the real open fails, so SQLite will not call xClose on a file that never
    // opened.
    file->base.pMethods = nullptr;
    const int rc = state.real->xOpen(state.real, name, file->real, flags, outFlags);
    if (rc == SQLITE_OK && file->real->pMethods) {
        const int version = file->real->pMethods->iVersion;
        // The version is clamped into the table: below 1 uses methods[0], above 3 uses methods[2],
        // so a real version 3 file gets methods[2].
        file->base.pMethods = &methods[version < 1 ? 0 : version > 3 ? 2 : version - 1];
    }
    return rc;
}

int xDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    return state.real->xDelete(state.real, name, syncDir);
}

int xAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return state.real->xAccess(state.real, name, flags, out);
}

int xFullPathname(sqlite3_vfs *, const char *name, int n, char *out)
{
    return state.real->xFullPathname(state.real, name, n, out);
}

void *xDlOpen(sqlite3_vfs *, const char *name) { return state.real->xDlOpen(state.real, name); }

void xDlError(sqlite3_vfs *, int n, char *out) { state.real->xDlError(state.real, n, out); }

void (*xDlSym(sqlite3_vfs *, void *lib, const char *symbol))(void)
{
    return state.real->xDlSym(state.real, lib, symbol);
}

void xDlClose(sqlite3_vfs *, void *lib) { state.real->xDlClose(state.real, lib); }

int xRandomness(sqlite3_vfs *, int n, char *out)
{
    return state.real->xRandomness(state.real, n, out);
}

int xSleep(sqlite3_vfs *, int micro) { return state.real->xSleep(state.real, micro); }

int xCurrentTime(sqlite3_vfs *, double *out) { return state.real->xCurrentTime(state.real, out); }

int xGetLastError(sqlite3_vfs *, int n, char *out)
{
    return state.real->xGetLastError(state.real, n, out);
}

int xCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return state.real->xCurrentTimeInt64(state.real, out);
}

} // namespace

FaultVfs::FaultVfs()
{
    // The default VFS is captured before registering ours, since afterwards the default is this
    // wrapper.
    state.real = sqlite3_vfs_find(nullptr);
    sqlite3_vfs &v = state.vfs;
    v = sqlite3_vfs {};
    // Version 2 makes SQLite use xCurrentTimeInt64; the system-call override fields stay empty.
    v.iVersion = 2;
    v.szOsFile = int(sizeof(File)) + state.real->szOsFile;
    v.mxPathname = state.real->mxPathname;
    v.zName = "vorlane-fault";
    v.xOpen = xOpen;
    v.xDelete = xDelete;
    v.xAccess = xAccess;
    v.xFullPathname = xFullPathname;
    v.xDlOpen = xDlOpen;
    v.xDlError = xDlError;
    v.xDlSym = xDlSym;
    v.xDlClose = xDlClose;
    v.xRandomness = xRandomness;
    v.xSleep = xSleep;
    v.xCurrentTime = xCurrentTime;
    v.xGetLastError = xGetLastError;
    v.xCurrentTimeInt64 = xCurrentTimeInt64;
    // Starts disarmed, so no call fails until arm.
    disarm();
    // The second argument 1 makes this the default VFS for connections opened without naming one.
    sqlite3_vfs_register(&state.vfs, 1);
}

FaultVfs::~FaultVfs()
{
    disarm();
    sqlite3_vfs_unregister(&state.vfs);
}

void FaultVfs::arm(Kind kind, int n, int error, bool persistent)
{
    // kind is stored last, so fault() never sees the new kind paired with an old count, error or
    // fired flag.
    state.fired = false;
    state.remaining = n;
    state.error = error;
    state.persistent = persistent;
    state.kind = kind;
}

void FaultVfs::disarm()
{
    // Clearing kind first makes every call return SQLITE_OK at once; fired keeps its value for
    // fired().
    state.kind = -1;
    state.remaining = 0;
}

bool FaultVfs::fired() const { return state.fired.load(); }

// Before any FaultVfs has been constructed there is no real VFS yet, so the name falls back to
// unix.
const char *FaultVfs::realVfsName() { return state.real ? state.real->zName : "unix"; }

const char *FaultVfs::kindName(Kind kind)
{
    switch (kind) {
    case Write:
        return "write";
    case Sync:
        return "sync";
    case Lock:
        return "lock";
    }
    // Reached only for a value outside the three kinds.
    return "?";
}
