/*
 * Extracts an archive in two passes, each through a fresh reader. The first pass reads only
 * headers and checks each entry name, symlink target and hard-link target against the canonical
 * target folder. It throws before any byte is written. The second pass rewrites each entry's path,
 * and any hard-link target, to its absolute place under the target and streams the data to a disk
 * writer. Reader and Writer are unique_ptrs with the matching free call, so any thrown
 * ArchiveError still releases the libarchive handles.
 */
#include "platform/sys/Archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace sys {

namespace {

// Read and write handles need different free functions, hence two deleter types.
struct ReadDeleter
{
    void operator()(archive *a) const { archive_read_free(a); }
};
struct WriteDeleter
{
    void operator()(archive *a) const { archive_write_free(a); }
};
using Reader = std::unique_ptr<archive, ReadDeleter>;
using Writer = std::unique_ptr<archive, WriteDeleter>;

// libarchive may have no message for an error, so a fixed Turkish text stands in for it.
QString errorOf(archive *a)
{
    const char *text = archive_error_string(a);
    return text ? QString::fromUtf8(text) : QStringLiteral("bilinmeyen hata");
}

// Every filter and format is enabled, so compressed tars as well as ZIP and RAR are recognised
// from the file's content, read in 64 KiB blocks. A failed open throws with the file name and the
// library's message.
Reader openReader(const QString &file)
{
    Reader reader(archive_read_new());
    if (!reader)
        throw ArchiveError("arşiv okuyucu hazırlanamadı");
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(file).constData(), 64 * 1024)
        != ARCHIVE_OK)
        throw ArchiveError((QStringLiteral("Arşiv açılamadı: ") + file + QStringLiteral(": ")
            + errorOf(reader.get()))
                               .toStdString());
    return reader;
}

// The UTF-8 form of the name is preferred. When the library cannot give it, the raw name is read
// in the local 8-bit encoding.
QString entryName(archive_entry *entry)
{
    const char *utf8 = archive_entry_pathname_utf8(entry);
    return utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(entry));
}

// The entry's place under `target`, or empty when it would lie outside.
QString placeOf(const QString &name, const QDir &target)
{
    QString relative = name;
    // Backslashes become slashes, so Windows-style names go through the same checks.
    relative.replace(u'\\', u'/');
    // Empty, rooted and absolute names are refused, and so are names whose second character is ':'
    // (a drive such as "C:x").
    if (relative.isEmpty() || relative.startsWith(u'/') || QDir::isAbsolutePath(relative)
        || (relative.size() > 1 && relative[1] == u':'))
        return {};
    // Any ".." component is refused, even one that cleaning would keep inside: "a/../b" is
    // rejected as well.
    for (const QString &part : relative.split(u'/', Qt::SkipEmptyParts))
        if (part == QLatin1String(".."))
            return {};
    // The cleaned path must start with the root plus '/'. A sibling folder such as "out2"
    // therefore does not pass for "out". An entry naming the target itself ("." cleans to the
    // target without the slash) is also refused, and so the whole archive is.
    const QString path = QDir::cleanPath(target.absoluteFilePath(relative));
    const QString root = QDir::cleanPath(target.absolutePath()) + u'/';
    return path.startsWith(root) ? path : QString();
}

// Always throws. The message carries only the archive's file name, not its folder.
void refuse(const QString &archiveFile, const QString &name)
{
    throw ArchiveError((QStringLiteral("Arşiv reddedildi: ") + QFileInfo(archiveFile).fileName()
        + QStringLiteral(" hedef klasörün dışına yazmak istiyor (") + name + u')')
                           .toStdString());
}

} // namespace

QStringList extractArchive(const QString &archiveFile, const QString &targetFolder)
{
    // The folder is created first, because canonicalFilePath needs an existing path.
    // Canonicalising resolves links in the target's own path, so the prefix checks compare real
    // paths.
    if (!QDir().mkpath(targetFolder))
        throw ArchiveError(
            (QStringLiteral("Klasör oluşturulamadı: ") + targetFolder).toStdString());
    const QDir target(QFileInfo(targetFolder).canonicalFilePath());

    // First every name is checked, so a refused archive leaves nothing behind.
    {
        Reader reader = openReader(archiveFile);
        archive_entry *entry = nullptr;
        // A header read with ARCHIVE_WARN is still handled as an entry; any other code ends the
        // loop.
        int rc;
        while ((rc = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK
            || rc == ARCHIVE_WARN) {
            const QString name = entryName(entry);
            if (placeOf(name, target).isEmpty())
                refuse(archiveFile, name);
            // A symlink target is resolved against the link's own folder. For example, "a/l"
            // pointing to "../../x" resolves above the target and is refused. An absolute link
            // target is refused outright.
            if (const char *link = archive_entry_symlink(entry)) {
                const QString linkTarget = QString::fromUtf8(link);
                const QString base = QFileInfo(placeOf(name, target)).path();
                const QString resolved = QDir::cleanPath(QDir(base).absoluteFilePath(linkTarget));
                if (QDir::isAbsolutePath(linkTarget)
                    || !resolved.startsWith(QDir::cleanPath(target.absolutePath()) + u'/'))
                    refuse(archiveFile, name + QStringLiteral(" -> ") + linkTarget);
            }
            // A hard-link target names another entry, so it goes through the same placeOf check as
            // entry names.
            if (const char *hard = archive_entry_hardlink(entry))
                if (placeOf(QString::fromUtf8(hard), target).isEmpty())
                    refuse(archiveFile, name);
            // The entry's data is skipped, so the next header can be read without writing or
            // keeping anything.
            archive_read_data_skip(reader.get());
        }
        // Anything other than end of archive is a read error. Throwing here still leaves nothing
        // written.
        if (rc != ARCHIVE_EOF)
            throw ArchiveError(
                (QStringLiteral("Arşiv okunamadı: ") + errorOf(reader.get())).toStdString());
    }

    // The archive is opened again because the first reader has already been consumed to its end.
    Reader reader = openReader(archiveFile);
    Writer writer(archive_write_disk_new());
    archive_write_disk_set_options(writer.get(),
        // Each entry's path is made absolute here, after the check above; the library still
        // refuses ".." and writing through links.
        ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    // Looks up owner and group names on this system when files are written.
    archive_write_disk_set_standard_lookup(writer.get());
    QStringList written;
    archive_entry *entry = nullptr;
    int rc;
    while (
        (rc = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK || rc == ARCHIVE_WARN) {
        // The place is computed again here, since this pass reads the archive afresh.
        const QString path = placeOf(entryName(entry), target);
        if (path.isEmpty())
            refuse(archiveFile, entryName(entry));
        // The path is given to the writer in the file system's encoding.
        const QByteArray native = QFile::encodeName(path);
        archive_entry_set_pathname(entry, native.constData());
        // The hard-link target gets the same absolute form, so it names the file an earlier entry
        // wrote under the target.
        if (const char *hard = archive_entry_hardlink(entry)) {
            const QByteArray linked = QFile::encodeName(placeOf(QString::fromUtf8(hard), target));
            archive_entry_set_hardlink(entry, linked.constData());
        }
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK)
            throw ArchiveError((QStringLiteral("Yazılamadı: ") + path + QStringLiteral(": ")
                + errorOf(writer.get()))
                                   .toStdString());
        const void *block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        // Each data block comes with its offset in the file, and the writer places it there.
        int data;
        while ((data = archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK)
            if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK)
                throw ArchiveError((QStringLiteral("Yazılamadı: ") + path + QStringLiteral(": ")
                    + errorOf(writer.get()))
                                       .toStdString());
        // Only ARCHIVE_EOF marks a complete entry; an error in the middle of the data throws.
        if (data != ARCHIVE_EOF)
            throw ArchiveError(
                (QStringLiteral("Arşiv okunamadı: ") + errorOf(reader.get())).toStdString());
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK)
            throw ArchiveError((QStringLiteral("Yazılamadı: ") + path).toStdString());
        // Only regular files are returned. Directories and links are created but not listed.
        if (archive_entry_filetype(entry) == AE_IFREG)
            written << path;
    }
    if (rc != ARCHIVE_EOF)
        throw ArchiveError(
            (QStringLiteral("Arşiv okunamadı: ") + errorOf(reader.get())).toStdString());
    archive_write_close(writer.get());
    return written;
}

} // namespace sys
