#pragma once
// One FTP client on libcurl. The connection opens with the first operation (or connect()) and
// stays open between operations in the handle's cache; disconnect() closes it.
//
// Remote paths are relative to the folder the login starts in ("FR3/STOK.FR3"); "\" counts as
// "/", as the station writes them, and a leading "/" makes a path absolute on the site.

#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <stdexcept>

namespace net {

struct FtpSettings
{
    QString host;
    int port = 21;
    QString userName; // empty: anonymous
    QString password; // never logged or shown
    bool passive = true;
    // AUTH TLS: the login, the commands and every transfer go encrypted, or nothing happens.
    // The server's certificate and host name are checked.
    bool tls = true;
    QString caFile; // extra trusted certificates (PEM); empty: the system's store
    int connectTimeoutSeconds = 15; // to reach the server
    int timeoutSeconds = 60; // for each answer, and for a transfer that stalls
};

struct FtpEntry
{
    QString name;
    qint64 size = -1; // -1 when the listing gives none
    bool folder = false;
};

class FtpError : public std::runtime_error
{
public:
    FtpError(const QString &text, int curlCode = 0, int replyCode = 0);
    QString text() const { return QString::fromUtf8(what()); }
    // What failed, in a desk user's words: the client's own text for a failure found before
    // any transfer, else words for libcurl's code (whose own text stays in text()).
    QString inWords() const;
    // libcurl's code (0 for a failure found before any transfer) and the server's last reply
    // code (0 when it gave none).
    int curlCode() const { return m_curlCode; }
    int replyCode() const { return m_replyCode; }
    // The site has no such file or folder.
    bool missingFile() const;
    bool loginRefused() const;
    // Stopped by the progress callback.
    bool cancelled() const;

private:
    int m_curlCode;
    int m_replyCode;
};

// One file of a folder download that did not arrive.
struct FtpFailure
{
    QString remote;
    QString reason; // in a desk user's words
    QString details; // libcurl's and the server's texts, when there are any
};

struct FtpFolderResult
{
    QStringList downloaded; // local paths
    QList<FtpFailure> failed;
};

class FtpClient
{
public:
    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient &) = delete;
    FtpClient &operator=(const FtpClient &) = delete;

    void setSettings(const FtpSettings &settings);
    const FtpSettings &settings() const { return m_settings; }

    // Bytes moved so far and the size of the whole transfer (0 when not known); returning false
    // stops it with a cancelled() error. The callback may run the event loop. Apart from it, an
    // operation that lasts over half a second shows the wait window, whose "Durdur" stops it
    // the same way.
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    bool connected() const { return m_connected; }
    // Opens the connection and logs in. Throws FtpError.
    void connect();
    void disconnect();

    // Fetches into a temporary file beside `localFile` and puts it in place only when the whole
    // file arrived; until then, and after any failure, the old file stays as it was. With
    // `keepOldAs`, an existing local file is kept under that name rather than replaced. The
    // local folder is created when missing. Throws FtpError.
    void download(const QString &remote, const QString &localFile, const QString &keepOldAs = {});
    // Stores the file, creating missing remote folders; an existing remote file is overwritten.
    void upload(const QString &localFile, const QString &remote);
    // The files and folders of a remote folder, without "." and "..".
    QList<FtpEntry> list(const QString &remoteFolder);
    // Every file of the remote folder and its subfolders into `localFolder`, each remote name
    // made one safe file name there. A file that fails is listed and the rest go on; a folder
    // that cannot be listed, a lost connection or a stop throw. `oldCopyName` gives, for an
    // existing local file, the name to keep it under (empty: it is replaced).
    FtpFolderResult downloadFolder(const QString &remoteFolder, const QString &localFolder,
        const std::function<QString(const QString &localFile)> &oldCopyName = {});
    void rename(const QString &from, const QString &to);
    void remove(const QString &remote);
    // Creates the folder and every missing folder above it; an existing one is no error.
    void makeFolder(const QString &remoteFolder);

    // A name from the site as one file name of a local folder: its last part, without control
    // characters; empty when nothing usable is left ("", ".", "..") or when it begins with ":".
    static QString safeFileName(const QString &remoteName);
    // Entries of an MLSD reply, or of a LIST reply in the Unix or the Windows layout.
    static QList<FtpEntry> parseListing(const QByteArray &text, bool mlsd);

private:
    enum class Step { Connect, Download, Upload, List, Rename, MakeFolder, Remove };
    void prepare(const QString &remote, bool folder);
    void perform(Step step, const QString &remote);
    QByteArray urlFor(const QString &remote, bool folder) const;
    QByteArray fetchListing(const QString &remoteFolder, bool mlsd);
    void downloadTree(const QString &remoteFolder, const QString &localFolder,
        const std::function<QString(const QString &)> &oldCopyName, int depth,
        FtpFolderResult &result);

    FtpSettings m_settings;
    Progress m_progress;
    void *m_curl = nullptr;
    bool m_connected = false;
    QString m_lastReply; // the server's last reply line
};

} // namespace net
