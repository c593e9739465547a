#pragma once
// Opens files and starts programs without a shell: the program and each argument go separately,
// so no file name can change what runs.

#include <QString>
#include <QStringList>

namespace sys {

// Opens `path` with the desktop's handler (the "open" command, xdg-open by default).
bool openFile(const QString &path);
// Opens a mailto: or web address with the mail/"open" command.
bool openUrl(const QString &url);
bool startProgram(const QString &program, const QStringList &args = {});

// The commands used; each is a program name, run with the file or address as its last argument.
QString openCommand();
void setOpenCommand(const QString &program);
QString mailCommand();
void setMailCommand(const QString &program);

} // namespace sys
