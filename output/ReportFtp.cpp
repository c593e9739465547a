/*
 * Moves report designs between the program folder and the FTP site through net::FtpClient. Each
 * transfer checks that the relative path stays inside the program folder, connects, transfers,
 * disconnects and gathers one line per file in an FtpTransferResult. When the connect step fails
 * it reports its own failure and the transfer is skipped. The overloads without a client build one
 * from FtpSiteSettings and show the result in one detailed message. UploadReportFileWithCode
 * compares the typed code with the installation's stored one before any upload.
 */
#include "output/ReportFtp.h"

#include "core/FtpSiteSettings.h"
#include "core/SDM.h"
#include "platform/net/FtpClient.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace output {

namespace {

// The suffix of kept copies, day_month_year__hour_minute_second of the local clock, so copies made
// in different seconds get different names.
QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("_dd_MM_yyyy__hh_mm_ss"));
}

QString remotePath(QString relative)
{
    // Paths may use either slash; the site gets "/" and no leading slash, so "\A\B" and "/A/B"
    // both become "A/B".
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    return relative;
}

// A relative path that stays inside the program folder.
bool insideProgramFolder(const QString &relative)
{
    // An empty or absolute path, or one with a ".." part such as "A/../B", is refused before any
    // connection.
    const QString path = remotePath(relative);
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return false;
    for (const QString &part : path.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

// libcurl's and the server's texts of a failure that the result line gives in words.
void keepDetails(FtpTransferResult &result, const std::exception &error)
{
    // An empty details text adds nothing, so the message's details hold only failures that have
    // some.
    const QString details = TFSDM::FailureDetails(error, {}, TFSDM::FailureInWords(error));
    if (!details.isEmpty())
        result.details << details;
}

bool connect(TFSDM &sdm, net::FtpClient &client, FtpTransferResult &result)
{
    // A failed connection gives one failure line and leaves connected false; callers then return
    // without calling disconnect.
    try {
        client.connect();
        result.connected = true;
    } catch (const std::exception &e) {
        result.failed << sdm.TranslateOrKeep(QStringLiteral("FTP ye bağlanılamadı....Nedeni: "))
                + TFSDM::FailureInWords(e);
        keepDetails(result, e);
    }
    return result.connected;
}

bool showResult(TFSDM &sdm, const FtpTransferResult &result)
{
    // The message is shown after every transfer, success included. The result is true only when
    // the connection was made and no line failed, so a path refused before connecting also gives
    // false.
    sdm.ShowDetailedMsg(result.text(), result.details.join(QLatin1Char('\n')));
    return result.connected && result.failed.isEmpty();
}

} // namespace

QString FtpTransferResult::text() const
{
    // Lines for files done come before lines for failures.
    return (done + failed).join(QLatin1Char('\n'));
}

QString ReportUploadCode(TFSDM &sdm)
{
    // The stored code is trimmed, so blanks around it do not count; the typed code is not trimmed.
    return sdm
        .ReadIniValue(QStringLiteral("Ftp"), QStringLiteral("ftp params"),
            QStringLiteral("upload code"), QString())
        .trimmed();
}

bool UploadCodeMatches(const QString &typed, const QString &stored)
{
    // An empty stored code turns uploads off, and an empty typed code never matches.
    if (stored.isEmpty() || typed.isEmpty())
        return false;
    // Digests of equal length are compared whole, so the time tells nothing of the code.
    const QByteArray given = QCryptographicHash::hash(typed.toUtf8(), QCryptographicHash::Sha256);
    QByteArray wanted;
    // After a "sha256:" prefix, in any letter case, the rest is read as hex, and text that does
    // not decode to 32 bytes fails the size check below. A plain stored code is hashed so that
    // both sides are compared as digests.
    if (stored.startsWith(QLatin1String("sha256:"), Qt::CaseInsensitive))
        wanted = QByteArray::fromHex(stored.mid(7).trimmed().toLatin1());
    else
        wanted = QCryptographicHash::hash(stored.toUtf8(), QCryptographicHash::Sha256);
    if (wanted.size() != given.size())
        return false;
    // Differences are gathered over all bytes before the answer, with no early exit.
    unsigned char diff = 0;
    for (int i = 0; i < given.size(); ++i)
        diff |= static_cast<unsigned char>(given.at(i) ^ wanted.at(i));
    return diff == 0;
}

FtpTransferResult DownloadReportFolder(TFSDM &sdm, net::FtpClient &client, const QString &folder)
{
    FtpTransferResult result;
    if (!insideProgramFolder(folder)) {
        result.failed << QStringLiteral("\"%1\" program klasörünün içinde değil.").arg(folder);
        return result;
    }
    if (!connect(sdm, client, result))
        return result;
    // The local folder has the same relative path under the program folder.
    const QString local = sdm.GetProgramFolder(remotePath(folder));
    try {
        // A local file that would be replaced is first renamed to its name with the stamp added.
        // Failures of single files come back in got.failed, and the other files still go through.
        const net::FtpFolderResult got = client.downloadFolder(
            remotePath(folder), local, [](const QString &old) { return old + stamp(); });
        for (const QString &file : got.downloaded)
            result.done << QDir::toNativeSeparators(file)
                    + sdm.TranslateOrKeep(QStringLiteral(" dosyasi indirildi."));
        for (const net::FtpFailure &f : got.failed) {
            result.failed << f.remote + sdm.TranslateOrKeep(QStringLiteral(" alınamadı..Nedeni: "))
                    + f.reason;
            if (!f.details.isEmpty())
                result.details << f.details;
        }
    } catch (const std::exception &e) {
        // A throw from the folder download as a whole becomes one failure line naming the folder.
        result.failed << remotePath(folder)
                + sdm.TranslateOrKeep(QStringLiteral(" alınamadı..Nedeni: "))
                + TFSDM::FailureInWords(e);
        keepDetails(result, e);
    }
    client.disconnect();
    return result;
}

FtpTransferResult DownloadReportFile(TFSDM &sdm, net::FtpClient &client, const QString &file)
{
    FtpTransferResult result;
    if (!insideProgramFolder(file)) {
        result.failed << QStringLiteral("\"%1\" program klasörünün içinde değil.").arg(file);
        return result;
    }
    if (!connect(sdm, client, result))
        return result;
    const QString remote = remotePath(file);
    const QString local = sdm.GetProgramFolder() + remote;
    try {
        // When the local file exists, the third argument names its dated copy; otherwise it is
        // empty and no copy is asked for.
        client.download(remote, local, QFileInfo::exists(local) ? local + stamp() : QString());
        result.done << QDir::toNativeSeparators(local)
                + sdm.TranslateOrKeep(QStringLiteral(" dosyasi indirildi."));
    } catch (const net::FtpError &e) {
        result.failed << QDir::toNativeSeparators(local)
                + (e.missingFile()
                        ? sdm.TranslateOrKeep(
                            QStringLiteral(" alınamadı..Nedeni: FTP sitesinde bu dosya yok "))
                        : sdm.TranslateOrKeep(QStringLiteral(" alınamadı..Nedeni: "))
                            + e.inWords());
        keepDetails(result, e);
    }
    client.disconnect();
    return result;
}

FtpTransferResult UploadReportFile(TFSDM &sdm, net::FtpClient &client, const QString &file)
{
    FtpTransferResult result;
    const QString remote = remotePath(file);
    const QString local = sdm.GetProgramFolder() + remote;
    // The local file must exist before a connection is made, and both refusals read "dosya yok".
    if (!insideProgramFolder(file) || !QFileInfo(local).isFile()) {
        result.failed << QDir::toNativeSeparators(local)
                + sdm.TranslateOrKeep(QStringLiteral(" gönderilemedi.Nedeni: "))
                + QStringLiteral("dosya yok");
        return result;
    }
    if (!connect(sdm, client, result))
        return result;
    try {
        // The remote parent folder is made first; a file with no folder part needs none, since
        // remotePath has removed any leading slash.
        const int slash = remote.lastIndexOf(QLatin1Char('/'));
        if (slash > 0)
            client.makeFolder(remote.left(slash));
        // The site keeps the design it had, and keeps it in place when the upload fails.
        UploadKeepingOld(client, local, remote, stamp());
        result.done << QDir::toNativeSeparators(local)
                + sdm.TranslateOrKeep(QStringLiteral(" dosyasi yüklendi."));
    } catch (const std::exception &e) {
        result.failed << QDir::toNativeSeparators(local)
                + sdm.TranslateOrKeep(QStringLiteral(" gönderilemedi.Nedeni: "))
                + TFSDM::FailureInWords(e);
        keepDetails(result, e);
    }
    client.disconnect();
    return result;
}

bool DownloadReportFolder(TFSDM &sdm, const QString &folder)
{
    // Each call uses a client of its own, set from the site settings of sdm.
    net::FtpClient client;
    client.setSettings(FtpSiteSettings(sdm));
    return showResult(sdm, DownloadReportFolder(sdm, client, folder));
}

bool UploadReportFile(TFSDM &sdm, const QString &file)
{
    net::FtpClient client;
    client.setSettings(FtpSiteSettings(sdm));
    return showResult(sdm, UploadReportFile(sdm, client, file));
}

bool DownloadReportFile(TFSDM &sdm, const QString &file)
{
    net::FtpClient client;
    client.setSettings(FtpSiteSettings(sdm));
    return showResult(sdm, DownloadReportFile(sdm, client, file));
}

bool UploadReportFileWithCode(TFSDM &sdm, const QString &file, const QString &typed)
{
    // A wrong or missing code returns false with no message and no connection; a right code
    // returns the upload's own result.
    if (!UploadCodeMatches(typed, ReportUploadCode(sdm)))
        return false;
    return UploadReportFile(sdm, file);
}

} // namespace output
