/*
 * Makes a uniquely named folder under the system temp path for one test and gives helpers that
 * make folders, write files and read files relative to it. Every failure throws std::runtime_error
 * naming the path, instead of returning an error value.
 */
#include "tests/support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

TempProgramFolder::TempProgramFolder()
    : m_dir(QDir::tempPath() + QStringLiteral("/vorlane-XXXXXX"))
{
    // Throwing here means a constructed object always starts with a usable folder.
    if (!m_dir.isValid())
        throw std::runtime_error(
            "cannot create a temporary program folder: " + m_dir.errorString().toStdString());
}

QString TempProgramFolder::makeFolder(const QString &relative) const
{
    const QString path = filePath(relative);
    if (!QDir().mkpath(path))
        throw std::runtime_error("cannot create folder " + path.toStdString());
    return path;
}

QString TempProgramFolder::writeFile(const QString &relative, const QByteArray &bytes) const
{
    const QString path = filePath(relative);
    // The result of mkpath is not checked: if the folder is missing, the open below fails and
    // reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write is treated as a failure, the same as a failed open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

QByteArray TempProgramFolder::readFile(const QString &relative) const
{
    QFile file(filePath(relative));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + file.fileName().toStdString());
    return file.readAll();
}
