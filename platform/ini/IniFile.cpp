#include "platform/ini/IniFile.h"

#include "platform/sys/CodePage.h"
#include "platform/sys/TurkishText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace ini {

namespace {

// Names match without regard to case; the Turkish dotted and dotless i count as one letter, so
// "DOSYASI", "Dosyası" and "dosyasi" are the same key whichever locale wrote them.
QString foldName(const QString &name)
{
    return sys::turkish::foldForIniName(name);
}

bool sameName(const QString &a, const QString &b)
{
    return foldName(a) == foldName(b);
}

bool isComment(const QString &trimmed)
{
    return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

struct FileStamp
{
    qint64 size = -1;
    qint64 stamp = -1;
    qint64 modified = -1; // nanoseconds since the epoch
};

// Size plus inode and change time: a save replaces the file (new inode), so another object's
// save is seen even within one clock tick.
FileStamp stampOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    FileStamp s;
    s.size = st.st_size;
    s.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.stamp = qint64(st.st_ino) * 1000003 ^ s.modified;
    return s;
}

QMutex readFilesMutex;

} // namespace

Error::Error(const QString &fileName, const QString &message)
    : std::runtime_error(
        QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(fileName), message).toStdString())
    , m_fileName(fileName)
    , m_message(message)
{
}

IniFile::IniFile(const QString &path)
    : m_path(path)
{
    if (path.isEmpty())
        throw Error(path, QStringLiteral("INI dosyasının adı boş."));
}

IniFile IniFile::fromBytes(const QByteArray &bytes)
{
    IniFile ini;
    ini.m_inMemory = true;
    ini.m_autoSave = false;
    ini.m_memoryBytes = bytes;
    return ini;
}

void IniFile::loadIfChanged() const
{
    if (m_inMemory) {
        if (!m_loaded)
            load();
        return;
    }
    if (m_dirty && m_loaded)
        return;
    const FileStamp s = stampOf(m_path);
    if (m_loaded && s.size == m_loadedSize && s.stamp == m_loadedTime)
        return;
    load();
}

void IniFile::reload()
{
    m_dirty = false;
    load();
}

void IniFile::load() const
{
    m_sections.clear();
    m_sections.append(Section {});
    m_loaded = true;
    m_dirty = false;
    m_crlf = false;
    m_bom = false;
    m_cp1254 = false;
    if (m_inMemory) {
        parse(m_memoryBytes);
        return;
    }
    // The text of each file last read, by its stamp: the start reads the same INI file some
    // dozens of times, each through a new object.
    struct ReadFile
    {
        FileStamp stamp;
        QList<Section> sections;
        bool crlf = false;
        bool bom = false;
        bool cp1254 = false;
    };
    static QHash<QString, ReadFile> readFiles;

    const FileStamp s = stampOf(m_path);
    m_loadedSize = s.size;
    m_loadedTime = s.stamp;
    if (s.size >= 0) {
        QMutexLocker lock(&readFilesMutex);
        const auto it = readFiles.constFind(m_path);
        if (it != readFiles.constEnd() && it->stamp.size == s.size && it->stamp.stamp == s.stamp) {
            m_sections = it->sections;
            m_crlf = it->crlf;
            m_bom = it->bom;
            m_cp1254 = it->cp1254;
            return;
        }
    }

    QFile file(m_path);
    if (!file.exists())
        return; // a missing file reads as empty; the first write creates it
    if (QFileInfo(m_path).isDir())
        throw Error(m_path, QStringLiteral("Bu ad bir klasörün; INI dosyası okunamadı."));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(m_path, QStringLiteral("INI dosyası okunamadı: %1").arg(file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(m_path, QStringLiteral("INI dosyası okunamadı: %1").arg(file.errorString()));
    parse(bytes);
    // A file's time moves in clock ticks of some milliseconds: one written in place twice within
    // a tick keeps its stamp. Only a file unchanged for longer than that is kept.
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const qint64 settled = qint64(now.tv_sec) * 1000000000 + now.tv_nsec - 100000000;
    if (s.size >= 0 && s.modified < settled) {
        QMutexLocker lock(&readFilesMutex);
        readFiles.insert(m_path, ReadFile { s, m_sections, m_crlf, m_bom, m_cp1254 });
    }
}

void IniFile::parse(QByteArray bytes) const
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_bom = true;
        bytes.remove(0, 3);
    }
    QString text;
    {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(bytes);
        if (utf8.hasError()) {
            text = sys::decode(bytes, "CP1254"); // written by the Windows station
            m_cp1254 = true;
        }
    }
    m_crlf = text.contains(QLatin1String("\r\n"));

    // Both encodings write a line end as the same bytes, so the text's lines and the file's
    // lines pair up one to one; each line keeps its bytes for the rewrite.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QList<QByteArray> rawLines = bytes.split('\n');
    const bool endsWithEol = bytes.endsWith('\n');
    const int count = int(qMin(lines.size(), rawLines.size())) - (endsWithEol ? 1 : 0);
    for (int i = 0; i < count; ++i) {
        QString line = lines.at(i);
        QByteArray raw = rawLines.at(i);
        QByteArray eol = (i + 1 < count || endsWithEol) ? QByteArray("\n") : QByteArray();
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (raw.endsWith('\r')) {
            raw.chop(1);
            eol.prepend('\r');
        }
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.contains(QLatin1Char(']'))) {
            Section s;
            s.name = trimmed.mid(1, trimmed.indexOf(QLatin1Char(']')) - 1).trimmed();
            s.hasHeader = true;
            s.headerRaw = raw;
            s.headerEol = eol;
            m_sections.append(s);
            continue;
        }
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        if (trimmed.isEmpty() || isComment(trimmed) || eq <= 0) {
            m_sections.last().lines.append(Line { QString(), line, raw, eol });
            continue;
        }
        m_sections.last().lines.append(
            Line { trimmed.left(eq).trimmed(), trimmed.mid(eq + 1).trimmed(), raw, eol });
    }
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    for (const Section &s : m_sections)
        if (s.hasHeader && sameName(s.name, name))
            return &s;
    return nullptr;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    return const_cast<Section *>(std::as_const(*this).findSection(name));
}

int IniFile::findKey(const Section &s, const QString &key)
{
    const QString folded = foldName(key);
    for (int i = 0; i < s.lines.size(); ++i)
        if (!s.lines.at(i).key.isEmpty() && foldName(s.lines.at(i).key) == folded)
            return i;
    return -1;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    loadIfChanged();
    const Section *s = findSection(section);
    if (!s)
        return def;
    const int i = findKey(*s, key);
    return i < 0 ? def : s->lines.at(i).text;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString name = section.trimmed();
    const QString k = key.trimmed();
    auto hasBreak = [](const QString &t) {
        return t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r'));
    };
    // Such names or values would read back as other sections or keys.
    if (name.isEmpty() || name.contains(QLatin1Char(']')) || hasBreak(name))
        throw Error(m_path, QStringLiteral("Geçersiz bölüm adı: \"%1\"").arg(section));
    if (k.isEmpty() || k.contains(QLatin1Char('=')) || hasBreak(k) || k.startsWith(QLatin1Char('['))
        || isComment(k))
        throw Error(m_path, QStringLiteral("Geçersiz anahtar adı: \"%1\"").arg(key));
    if (hasBreak(value))
        throw Error(m_path, QStringLiteral("[%1] %2 değeri satır sonu içeremez.").arg(name, k));

    loadIfChanged();
    Section *s = findSection(name);
    if (!s) {
        Section added;
        added.name = name;
        added.hasHeader = true;
        m_sections.append(added);
        s = &m_sections.last();
    }
    const int i = findKey(*s, k);
    if (i >= 0) {
        if (s->lines.at(i).text == value.trimmed())
            return;
        s->lines[i].text = value.trimmed();
        s->lines[i].edited = true;
    } else {
        // A new key goes after the section's last key; in a section without keys, before the
        // blank lines that separate it from the next one.
        int at = int(s->lines.size());
        int lastKey = at - 1;
        while (lastKey >= 0 && s->lines.at(lastKey).key.isEmpty())
            --lastKey;
        if (lastKey >= 0) {
            at = lastKey + 1;
        } else {
            while (at > 0 && s->lines.at(at - 1).text.trimmed().isEmpty())
                --at;
        }
        s->lines.insert(at, Line { k, value.trimmed(), std::nullopt, QByteArray() });
    }
    changed();
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    const QString text = readString(section, key, QString()).trimmed();
    if (text.isEmpty())
        return def;
    bool ok = false;
    int v = text.toInt(&ok, 10);
    if (ok)
        return v;
    if (text.startsWith(QLatin1Char('$')))
        v = text.mid(1).toInt(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = text.mid(2).toInt(&ok, 16);
    return ok ? v : def;
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::sectionExists(const QString &section) const
{
    loadIfChanged();
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    loadIfChanged();
    const Section *s = findSection(section);
    return s && findKey(*s, key) >= 0;
}

QStringList IniFile::readSection(const QString &section) const
{
    loadIfChanged();
    QStringList keys;
    if (const Section *s = findSection(section)) {
        for (const Line &l : s->lines)
            if (!l.key.isEmpty() && findKey(*s, l.key) == int(&l - s->lines.constData()))
                keys << l.key;
    }
    return keys;
}

QStringList IniFile::readSections() const
{
    loadIfChanged();
    QStringList names;
    for (const Section &s : m_sections)
        if (s.hasHeader && findSection(s.name) == &s)
            names << s.name;
    return names;
}

QStringList IniFile::readSectionValues(const QString &section) const
{
    loadIfChanged();
    QStringList out;
    if (const Section *s = findSection(section)) {
        for (const Line &l : s->lines)
            if (!l.key.isEmpty() && findKey(*s, l.key) == int(&l - s->lines.constData()))
                out << l.key + QLatin1Char('=') + l.text;
    }
    return out;
}

void IniFile::eraseSection(const QString &section)
{
    loadIfChanged();
    bool removed = false;
    for (int i = int(m_sections.size()) - 1; i >= 0; --i) {
        if (m_sections.at(i).hasHeader && sameName(m_sections.at(i).name, section)) {
            m_sections.removeAt(i);
            removed = true;
        }
    }
    if (removed)
        changed();
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    loadIfChanged();
    Section *s = findSection(section);
    if (!s)
        return;
    const int i = findKey(*s, key);
    if (i < 0)
        return;
    s->lines.removeAt(i);
    changed();
}

bool IniFile::isReadOnly() const
{
    if (m_inMemory)
        return false;
    QFileInfo target(m_path);
    if (target.isSymLink() && target.exists())
        target = QFileInfo(target.canonicalFilePath());
    const QByteArray name = QFile::encodeName(target.absoluteFilePath());
    struct stat st;
    return ::stat(name.constData(), &st) == 0
        && ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0
            || ::access(name.constData(), W_OK) != 0);
}

void IniFile::changed()
{
    m_dirty = true;
    if (!m_autoSave || m_inMemory)
        return;
    try {
        updateFile();
    } catch (...) {
        // What was not saved is not kept either: the next read finds the file's text, and the
        // same write tries the file again.
        m_dirty = false;
        m_loaded = false;
        throw;
    }
}

void IniFile::updateFile()
{
    if (m_inMemory)
        throw Error(m_path, QStringLiteral("Bellekteki INI bir dosyaya yazılmaz."));
    if (!m_loaded)
        loadIfChanged();
    const QByteArray eol = m_crlf ? QByteArray("\r\n") : QByteArray("\n");
    auto isKept = [](const Line &l) { return l.raw && !l.edited; };
    // A new text with a letter Windows-1254 lacks turns the file into UTF-8 rather than lose it;
    // otherwise the file stays in the code page it was read in.
    bool toUtf8 = !m_cp1254;
    if (!toUtf8) {
        for (const Section &s : std::as_const(m_sections)) {
            QString made = s.hasHeader && !s.headerRaw ? s.name : QString();
            for (const Line &l : s.lines)
                if (!isKept(l))
                    made += l.key + l.text;
            if (sys::decode(sys::encode(made, "CP1254"), "CP1254") != made) {
                toUtf8 = true;
                break;
            }
        }
    }
    auto encoded = [&](const QString &t) { return toUtf8 ? t.toUtf8() : sys::encode(t, "CP1254"); };
    // Bytes as read, in the file's new encoding when it changes.
    auto kept = [&](const QByteArray &raw) {
        return toUtf8 && m_cp1254 ? sys::decode(raw, "CP1254").toUtf8() : raw;
    };
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };

    QByteArray bytes;
    bool open = false; // the last line written has no line end yet
    auto append = [&](const QByteArray &line, const QByteArray &end) {
        // A last line read with a lone CR ends there only for us: Windows reads on to the next
        // line feed, so the line after it would join it.
        if (open)
            bytes += bytes.endsWith('\r') ? QByteArray("\n") : eol;
        bytes += line;
        bytes += end;
        open = !end.endsWith('\n');
    };
    for (const Section &s : std::as_const(m_sections)) {
        if (s.hasHeader) {
            if (s.headerRaw)
                append(kept(*s.headerRaw), s.headerEol);
            else
                append(encoded(QLatin1Char('[') + s.name + QLatin1Char(']')), eol);
        }
        for (const Line &l : s.lines) {
            if (isKept(l)) {
                append(kept(*l.raw), l.eol);
            } else if (l.raw) {
                // The key, "=" and the blanks around the value stay as they were.
                const QByteArray raw = *l.raw;
                qsizetype start = raw.indexOf('=') + 1;
                while (start < raw.size() && isBlank(raw.at(start)))
                    ++start;
                qsizetype end = raw.size();
                while (end > start && isBlank(raw.at(end - 1)))
                    --end;
                append(kept(raw.left(start)) + encoded(l.text) + kept(raw.mid(end)), l.eol);
            } else {
                append(encoded(l.key + QLatin1Char('=') + l.text), eol);
            }
        }
    }
    if (m_bom)
        bytes.prepend("\xEF\xBB\xBF");

    // Write beside the target and rename over it: the old file stays whole until the new one is.
    QFileInfo target(m_path);
    if (target.isSymLink() && target.exists())
        target = QFileInfo(target.canonicalFilePath());
    const QString finalPath = target.absoluteFilePath();
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir())
        throw Error(m_path,
            QStringLiteral("INI dosyasının klasörü yok: %1").arg(QDir::toNativeSeparators(folder)));

    QFileDevice::Permissions permissions;
    if (m_permissions)
        permissions = *m_permissions;
    else if (target.exists())
        permissions = QFile::permissions(finalPath);
    else
        permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
            | QFileDevice::ReadOther;

    QTemporaryFile temp(folder + QLatin1Char('/') + target.fileName() + QStringLiteral(".XXXXXX"));
    temp.setAutoRemove(true);
    auto fail = [&](const QString &why) {
        return Error(m_path, QStringLiteral("INI dosyası yazılamadı: %1").arg(why));
    };
    // The rename would replace a file marked read-only (by an administrator, or a Windows
    // peer's read-only flag on a share) as long as its folder may be written.
    if (isReadOnly())
        throw fail(QStringLiteral("dosya salt okunur, değişiklik kaydedilmedi"));
    if (!temp.open())
        throw fail(temp.errorString());
    if (temp.write(bytes) != bytes.size() || !temp.flush())
        throw fail(temp.errorString());
    if (::fsync(temp.handle()) != 0)
        throw fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!temp.setPermissions(permissions))
        throw fail(QStringLiteral("dosya izinleri verilemedi"));
    // The replacement keeps the old file's owner and group where this user may give them.
    if (struct stat old; ::stat(QFile::encodeName(finalPath).constData(), &old) == 0) {
        const bool kept = ::fchown(temp.handle(), old.st_uid, old.st_gid) == 0
            || ::fchown(temp.handle(), uid_t(-1), old.st_gid) == 0;
        Q_UNUSED(kept); // a file this user cannot hand over becomes this user's
    }
    const QByteArray from = QFile::encodeName(temp.fileName());
    const QByteArray to = QFile::encodeName(finalPath);
    if (::rename(from.constData(), to.constData()) != 0)
        throw fail(QString::fromLocal8Bit(std::strerror(errno)));
    temp.setAutoRemove(false);
    // The rename itself must reach the disk too.
    if (int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }

    m_dirty = false;
    const FileStamp s = stampOf(m_path);
    m_loadedSize = s.size;
    m_loadedTime = s.stamp;
}

} // namespace ini
