#pragma once
// A test VFS over the default one that fails the n-th write, sync or lock of a database, its
// journal or its WAL, as SQLite's own fault tests do. While it lives it is the default VFS, so
// every connection opened after it (the station's included) goes through it; a connection that
// must see the file as it is opens with `realVfsName()`.
//
//   FaultVfs vfs;                       // before the station opens its databases
//   vfs.arm(FaultVfs::Write, 3, SQLITE_FULL);
//   ... the operation ...
//   bool hit = vfs.fired(); vfs.disarm();

#include <QString>

class FaultVfs
{
public:
    enum Kind { Write, Sync, Lock };

    FaultVfs();
    ~FaultVfs();
    FaultVfs(const FaultVfs &) = delete;
    FaultVfs &operator=(const FaultVfs &) = delete;

    // The n-th call (from 1) of `kind` after this one fails with `error`; so do the calls
    // after it while `persistent` (a full disk stays full).
    void arm(Kind kind, int n, int error, bool persistent = false);
    void disarm();
    bool fired() const;

    static const char *realVfsName();
    static const char *kindName(Kind kind);
};
