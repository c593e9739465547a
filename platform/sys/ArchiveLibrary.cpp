// libarchive, loaded on the first archive unpacked: it and its compression libraries stay out of
// the station's start-up. Every libarchive call the station makes is forwarded here; a call
// missing from this list fails at link time, as the library itself is not linked.

#include "platform/sys/LazyLibrary.h"

#include <archive.h>
#include <archive_entry.h>

namespace {
// One LazyLibrary instance serves every forward below. It is named by the fixed soname
// "libarchive.so.13", so the system's library must carry that name.
sys::LazyLibrary libarchive("libarchive.so.13");
}

// Each line gives the library, the return type, the function's libarchive name, its parameter list
// and the argument list the call passes on. No-argument calls use (void) and (). The definitions
// must match the declarations in archive.h and archive_entry.h included above. That is why the
// header types la_int64_t, la_ssize_t and __LA_MODE_T are used rather than plain integers. The set
// matches the read, disk-write and entry calls that extractArchive and its helpers make.
VORLANE_LAZY_FORWARD(libarchive, struct archive *, archive_read_new, (void), ())
VORLANE_LAZY_FORWARD(libarchive, int, archive_read_support_filter_all, (struct archive * a), (a))
VORLANE_LAZY_FORWARD(libarchive, int, archive_read_support_format_all, (struct archive * a), (a))
VORLANE_LAZY_FORWARD(libarchive, int, archive_read_open_filename,
    (struct archive * a, const char *file, size_t block), (a, file, block))
VORLANE_LAZY_FORWARD(libarchive, int, archive_read_next_header,
    (struct archive * a, struct archive_entry **entry), (a, entry))
VORLANE_LAZY_FORWARD(libarchive, int, archive_read_data_block,
    (struct archive * a, const void **buffer, size_t *size, la_int64_t *offset),
    (a, buffer, size, offset))
VORLANE_LAZY_FORWARD(libarchive, int, archive_read_data_skip, (struct archive * a), (a))
VORLANE_LAZY_FORWARD(libarchive, int, archive_read_free, (struct archive * a), (a))
VORLANE_LAZY_FORWARD(libarchive, const char *, archive_error_string, (struct archive * a), (a))
VORLANE_LAZY_FORWARD(libarchive, struct archive *, archive_write_disk_new, (void), ())
VORLANE_LAZY_FORWARD(libarchive, int, archive_write_disk_set_options,
    (struct archive * a, int flags), (a, flags))
VORLANE_LAZY_FORWARD(libarchive, int, archive_write_disk_set_standard_lookup,
    (struct archive * a), (a))
VORLANE_LAZY_FORWARD(libarchive, int, archive_write_header,
    (struct archive * a, struct archive_entry *entry), (a, entry))
VORLANE_LAZY_FORWARD(libarchive, la_ssize_t, archive_write_data_block,
    (struct archive * a, const void *buffer, size_t size, la_int64_t offset),
    (a, buffer, size, offset))
VORLANE_LAZY_FORWARD(libarchive, int, archive_write_finish_entry, (struct archive * a), (a))
VORLANE_LAZY_FORWARD(libarchive, int, archive_write_close, (struct archive * a), (a))
VORLANE_LAZY_FORWARD(libarchive, int, archive_write_free, (struct archive * a), (a))
VORLANE_LAZY_FORWARD(libarchive, __LA_MODE_T, archive_entry_filetype,
    (struct archive_entry * e), (e))
VORLANE_LAZY_FORWARD(libarchive, const char *, archive_entry_pathname,
    (struct archive_entry * e), (e))
VORLANE_LAZY_FORWARD(libarchive, const char *, archive_entry_pathname_utf8,
    (struct archive_entry * e), (e))
VORLANE_LAZY_FORWARD(libarchive, void, archive_entry_set_pathname,
    (struct archive_entry * e, const char *path), (e, path))
VORLANE_LAZY_FORWARD(libarchive, const char *, archive_entry_hardlink,
    (struct archive_entry * e), (e))
VORLANE_LAZY_FORWARD(libarchive, void, archive_entry_set_hardlink,
    (struct archive_entry * e, const char *path), (e, path))
VORLANE_LAZY_FORWARD(libarchive, const char *, archive_entry_symlink,
    (struct archive_entry * e), (e))
