#pragma once
// A temporary program folder for one test, removed with the object.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TempProgramFolder
{
public:
    TempProgramFolder();

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    // The absolute path of `relative` inside the folder.
    QString filePath(const QString &relative) const { return m_dir.filePath(relative); }
    // Creates the sub-folder (and its parents) and returns its path.
    QString makeFolder(const QString &relative) const;
    // Writes `bytes` to `relative` (creating folders) and returns the file's path.
    QString writeFile(const QString &relative, const QByteArray &bytes) const;
    QByteArray readFile(const QString &relative) const;

private:
    QTemporaryDir m_dir;
};
