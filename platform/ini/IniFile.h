#pragma once
// INI files with the Windows profile rules: sections and keys case-insensitive, a missing key gives
// the default, order kept on write, keys with blanks and Turkish letters kept as they are. Reads
// UTF-8 (with or without BOM) or, when the file is not valid UTF-8, Windows-1254; writes a file
// back in the code page and line ends it was read in (UTF-8 for a new file, or when a new text
// has letters Windows-1254 lacks). Writing the value a key already holds leaves the file as it is.
// Each write saves at once through a temporary file renamed into place, so a crash never leaves a
// half-written file. A rewrite keeps every byte of the lines it does not change (comments, stray
// text, text after a section header, blanks around "=", each line's own line end); a changed value
// keeps its line's key and blanks.

#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace ini {

class Error : public std::runtime_error
{
public:
    Error(const QString &fileName, const QString &message);
    QString fileName() const { return m_fileName; }
    QString message() const { return m_message; }

private:
    QString m_fileName;
    QString m_message;
};

class IniFile
{
public:
    explicit IniFile(const QString &path);
    // An INI held in memory, read from `bytes` as a file's text would be: no file is read or
    // written (writes stay in memory, updateFile() is refused).
    static IniFile fromBytes(const QByteArray &bytes);

    QString fileName() const { return m_path; }

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    // Throws ini::Error for a name or value that would read back as other entries (line breaks,
    // "=" or a leading "[" or ";" in a key, "]" in a section name).
    void writeString(const QString &section, const QString &key, const QString &value);
    // A value that is not a whole number gives the default, as the profile API does.
    int readInteger(const QString &section, const QString &key, int def = 0) const;
    void writeInteger(const QString &section, const QString &key, int value);
    // "0" is false, any other whole number true; anything else gives the default. Writes "1"/"0".
    bool readBool(const QString &section, const QString &key, bool def = false) const;
    void writeBool(const QString &section, const QString &key, bool value);

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList readSection(const QString &section) const; // keys
    QStringList readSections() const; // section names
    QStringList readSectionValues(const QString &section) const; // "key=value"
    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);

    // Writes the file now (needed only with auto-save off).
    void updateFile();
    void setAutoSave(bool on) { m_autoSave = on; }
    // The file exists and is marked read-only, or this account may not write it: a save is
    // refused (also for root, whom the system lets write anything).
    bool isReadOnly() const;
    bool autoSave() const { return m_autoSave; }

    // Permissions the file gets on every save (e.g. owner-only for a file holding a password);
    // without it a rewrite keeps the file's current permissions.
    void setFilePermissions(QFileDevice::Permissions permissions) { m_permissions = permissions; }

    // Re-reads the file from disk, dropping unsaved changes.
    void reload();

private:
    struct Line
    {
        QString key; // empty for a line kept verbatim
        QString text; // the value, or the verbatim line
        // As read from the file, without its line end; empty for a line made by a write.
        std::optional<QByteArray> raw;
        QByteArray eol; // the line end it was read with ("" for a last line without one)
        bool edited = false; // its value was written since it was read
    };
    struct Section
    {
        QString name; // empty for lines before the first header
        bool hasHeader = false;
        std::optional<QByteArray> headerRaw; // the header line as read
        QByteArray headerEol;
        QList<Line> lines;
    };

    IniFile() = default;
    void loadIfChanged() const;
    void load() const;
    void parse(QByteArray bytes) const;
    void changed();
    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    static int findKey(const Section &s, const QString &key);

    QString m_path;
    bool m_autoSave = true;
    bool m_inMemory = false;
    QByteArray m_memoryBytes;
    std::optional<QFileDevice::Permissions> m_permissions;
    mutable QList<Section> m_sections;
    mutable bool m_loaded = false;
    mutable bool m_dirty = false;
    mutable bool m_crlf = false;
    mutable bool m_bom = false;
    mutable bool m_cp1254 = false;
    mutable qint64 m_loadedSize = -1;
    mutable qint64 m_loadedTime = -1;
};

} // namespace ini
