#pragma once
// Stands in for the desktop's file opener while it lives: a script in the test's folder that
// writes the arguments it was started with, one per line, to "args.txt". The file appears
// whole (written beside it, then renamed), so a test that sees it never reads it half-written.

#include "platform/sys/Launcher.h"
#include "tests/support/TempProgramFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

class OpenCommandRecorder
{
public:
    explicit OpenCommandRecorder(const TempProgramFolder &folder)
        : m_folder(folder)
        , m_log(folder.filePath(QStringLiteral("args.txt")))
        , m_previous(sys::openCommand())
    {
        const QString script = folder.writeFile(QStringLiteral("stub.sh"),
            QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + m_log + ".part' && mv '" + m_log
                + ".part' '" + m_log + "'\n")
                .toUtf8());
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        sys::setOpenCommand(script);
    }
    ~OpenCommandRecorder() { sys::setOpenCommand(m_previous); }

    QString logPath() const { return m_log; }
    // The arguments of the last start, once the script wrote them (at most 5 s).
    QByteArray waitForArguments() const
    {
        QElapsedTimer wait;
        wait.start();
        while (!QFileInfo::exists(m_log) && wait.elapsed() < 5000)
            QThread::msleep(20);
        return m_folder.readFile(QStringLiteral("args.txt"));
    }
    void clear() const { QFile::remove(m_log); }

private:
    const TempProgramFolder &m_folder;
    QString m_log;
    QString m_previous;
};
