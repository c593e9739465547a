#pragma once
// The report windows' transfers with the FTP site: a design or a folder of designs fetched
// (replaced files kept as dated copies), a design uploaded (the remote one kept under a "SIL_"
// name first), and the installation's upload code that an upload needs.

#include <QString>
#include <QStringList>

class TFSDM;
namespace net {
class FtpClient;
}

namespace output {

// What a transfer did, in the window's words: one line per file.
struct FtpTransferResult
{
    bool connected = false;
    QStringList done;
    QStringList failed; // each reason in the user's words
    // What lies behind the failures (libcurl's and the server's texts): the message's details.
    QStringList details;
    QString text() const;
};

// The installation's upload code ([ftp params] "upload code" of the "Ftp" settings file): a
// plain code, or "sha256:" and the hex digest of one. Empty when none is set: uploads are off.
QString ReportUploadCode(TFSDM &sdm);
// True when `typed` is the code; the time taken does not depend on where they differ.
bool UploadCodeMatches(const QString &typed, const QString &stored);

// The remote folder `folder` (relative, "\" or "/") into the program folder's folder of the
// same name.
FtpTransferResult DownloadReportFolder(TFSDM &sdm, net::FtpClient &client, const QString &folder);
// The program folder's `file` (relative) to the same path on the site.
FtpTransferResult UploadReportFile(TFSDM &sdm, net::FtpClient &client, const QString &file);
// One design (relative path) from the site, the old one kept as a dated copy.
FtpTransferResult DownloadReportFile(TFSDM &sdm, net::FtpClient &client, const QString &file);

// The same over the site of the design updates, the result shown in one message.
bool DownloadReportFolder(TFSDM &sdm, const QString &folder);
bool UploadReportFile(TFSDM &sdm, const QString &file);
bool DownloadReportFile(TFSDM &sdm, const QString &file);
// Uploads `file` when `typed` is the installation's upload code; a wrong code does nothing.
// True when uploaded.
bool UploadReportFileWithCode(TFSDM &sdm, const QString &file, const QString &typed);

} // namespace output
