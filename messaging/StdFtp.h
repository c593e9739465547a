#pragma once
// The FTP window: files down from the site (the replaced local file kept as a dated copy), up to
// it (the replaced remote file renamed first), a remote folder tree down, and a set-up archive
// fetched and unpacked. What arrived and what did not are listed in its two memos.
//
// Every local path lies under the local base folder: names from a list or from the site that
// would lead out of it are refused and listed as failures.

#include "core/FtpSiteSettings.h"
#include "forms/FormMLU.h"
#include "platform/net/FtpClient.h"

#include <QStringList>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;
class TFSDM;


// At most 20 entries of at most 100 characters; what was left out or cut is said in `notes`.
QStringList SplitFileList(const QString &list, QStringList *notes = nullptr);

class TFStdFtp : public TFormML
{
    Q_OBJECT
public:
    explicit TFStdFtp(QWidget *parent = nullptr);
    ~TFStdFtp() override;

    QProgressBar *Image1 = nullptr; // moves while a transfer runs
    QPlainTextEdit *mmGeldi = nullptr;
    QPlainTextEdit *mmGelmedi = nullptr;
    QWidget *pnlStatus = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *btnKapat = nullptr;
    net::FtpClient ftp;

    // Filled by ftpConnect.
    QString LocalBase; // ends with "/"
    QString RemoteBase; // empty or ends with "/"
    // Settings the connection uses; the default from FtpSiteSettings.
    net::FtpSettings Settings;

    void setStatus(const QString &text);
    QString statusText() const;
    void clearMemos();
    void setBusy(bool busy);

    bool ftpConnect(
        const QString &host = {}, const QString &user = {}, const QString &password = {});
    bool DosyaYukle(const QString &remote, const QString &local);
    bool DosyaIndir(const QString &remote, const QString &local);
    bool DizinIndir(const QString &remoteFolder, const QString &localFolder);
    bool FTPdenVersiyonYukle(const QString &Ahost, const QString &Ausername,
        const QString &aSetupFile, const QString &aLocalPath, const QString &aFtpPath,
        const QString &Apassword);
    bool ftpChangeDir(const QString &aPath);
    bool ftpMakeDir(const QString &aPath);
    bool DosyaYukle_ftpSetup(
        const QString &remoteName, const QString &localName, const QString &folder);
    bool DosyaIndir_ftpSetup(
        const QString &remoteName, const QString &localName, const QString &folder);

    // A path under LocalBase for `relative` ("FR3\\A.FR3"); empty when it would lead out.
    QString localPath(const QString &relative) const;
    static QString stamp();

public slots:
    void btnKapatClick();
    void FormDestroy() override;

private:
    void addDone(const QString &text);
    void addFailed(const QString &text);
    QString m_cwd; // the folder ftpChangeDir went into, relative to the login folder
};

// The three services (also installed as the module's openers).
bool FtpDownloadFiles(const QString &fileList, const QString &defaultFolder);
bool FtpUploadFiles(const QString &fileList, const QString &defaultFolder);
bool FtpDownloadDirectory(const QString &remoteFolder, const QString &localFolder);
