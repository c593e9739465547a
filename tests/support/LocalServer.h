#pragma once
// What the test servers on 127.0.0.1 share: a free port, a certificate made with openssl, and a
// Python script started until it says READY and stopped by closing its input.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class QJsonDocument;
class QProcess;

namespace testserver {

// A port nobody listens on now, on the loopback interface; 0 when none could be had.
int freeLoopbackPort();

// A self-signed certificate for `altNames` ("IP:127.0.0.1,DNS:localhost"), valid two days, with
// an unencrypted key; false with the reason in `error`.
bool makeCertificate(
    const QString &certFile, const QString &keyFile, const QString &altNames, QString *error);

// Starts Debian's python3 (where the packaged server libraries live) on the script and waits for
// its READY line; false with the script's error output in `error`.
bool startScript(QProcess &process, const QString &script, const QStringList &args,
    const QString &what, QString *error);

// The scripts stop at the end of their input; one that does not is killed.
void stopScript(QProcess &process);

// A script's answers, written whole or not at all: the script reads them while a request comes in.
void writeWhole(const QString &path, const QJsonDocument &document);

// The requests a script recorded, one JSON object a line; none when it wrote nothing yet.
QList<QJsonObject> readJsonLines(const QString &path);

} // namespace testserver
