#include "core/FtpSiteSettings.h"

#include "core/SDM.h"
#include "platform/sys/PrivateFile.h"

#include <QFile>
#include <algorithm>

net::FtpSettings FtpSiteSettings(TFSDM &sdm)
{
    const QString params = QStringLiteral("ftp params");
    net::FtpSettings settings;
    settings.host = sdm.ReadConfig(params, QStringLiteral("host II"), QString()).trimmed();
    settings.userName = sdm.ReadConfig(params, QStringLiteral("username II"), QString());
    // The file holds the site's password: for the station's own account only.
    const QString store = sdm.IniFilePath(QStringLiteral("Ftp"));
    sys::createPrivateFile(store);
    QFile::setPermissions(store, sys::privateFilePermissions()); // one made before, too
    settings.password
        = sdm.ReadIniValue(QStringLiteral("Ftp"), params, QStringLiteral("password II"), QString());
    bool ok = false;
    const int port
        = sdm.ReadConfig(params, QStringLiteral("port II"), QStringLiteral("21")).toInt(&ok);
    settings.port = ok && port > 0 && port < 65536 ? port : 21;
    // FTPS unless switched off for a site that has none.
    settings.tls
        = sdm.ReadConfig(params, QStringLiteral("TLS Kullan"), QStringLiteral("1")) != u"0";
    settings.caFile = sdm.ReadConfig(params, QStringLiteral("CA Sertifika Dosyası"), QString());
    // A site that does not answer must not hold the window for long.
    const int connectSeconds = sdm.ReadConfig(params, QStringLiteral("Baglanti Zaman Asimi Suresi"),
                                      QString::number(settings.connectTimeoutSeconds))
                                   .trimmed()
                                   .toInt(&ok);
    if (ok && connectSeconds > 0)
        settings.connectTimeoutSeconds = connectSeconds;
    return settings;
}

void UploadKeepingOld(
    net::FtpClient &client, const QString &localFile, const QString &remote, const QString &stamp)
{
    const int slash = int(remote.lastIndexOf(u'/'));
    const QString folder = remote.left(slash + 1); // empty for a name alone
    const QString name = remote.mid(slash + 1);
    const QList<net::FtpEntry> entries = client.list(slash > 0 ? remote.left(slash) : folder);
    const bool hadOld = std::any_of(entries.begin(), entries.end(),
        [&](const net::FtpEntry &entry) { return !entry.folder && entry.name == name; });
    const QString kept = folder + QStringLiteral("SIL_") + name + stamp;
    if (!hadOld) {
        // Nothing to keep, so no temporary file that a site might not let us rename or remove.
        client.upload(localFile, remote);
        return;
    }
    try {
        client.rename(remote, kept);
    } catch (const net::FtpError &) {
        // A site that refuses renames still takes the file over the old one.
        client.upload(localFile, remote);
        return;
    }
    // A transfer that breaks off leaves only the temporary file behind.
    const QString incoming = folder + QStringLiteral("YENI_") + name + stamp;
    const auto putOldBack = [&] {
        try {
            client.rename(kept, remote);
        } catch (const net::FtpError &) {
            // The old file stays under its kept name; the first error says why.
        }
    };
    try {
        client.upload(localFile, incoming);
    } catch (const net::FtpError &) {
        putOldBack();
        throw;
    }
    try {
        client.rename(incoming, remote);
    } catch (const net::FtpError &) {
        putOldBack();
        client.upload(localFile, remote);
        try {
            client.remove(incoming);
        } catch (const net::FtpError &) {
            // The file is in place; a site that keeps the temporary copy is the site's choice.
        }
    }
}
