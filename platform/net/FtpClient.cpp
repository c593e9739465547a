/*
 * Runs FTP operations through one libcurl easy handle kept between calls, so libcurl's connection
 * cache reuses the logged-in control connection. Each operation calls prepare(), which builds the
 * URL from the settings and the remote path, resets the handle and sets the shared options. The
 * operation then adds its own callbacks or commands and calls perform(), which runs the transfer
 * under a wait window and turns a failure into an FtpError with the password masked.
 * downloadFolder() walks a remote tree with list(), which tries MLSD and falls back to LIST, and
 * with parseListing(). It records failures file by file but rethrows those after which the site is
 * out of reach; setSettings() and disconnect() drop the handle.
 */
#include "platform/net/FtpClient.h"

#include "platform/net/CurlSupport.h"
#include "platform/ui/StoppableWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <memory>
#include <utility>

namespace net {

namespace {

using curl::handle;
using curl::Slist;

// A listing larger than this is not a folder of designs but a server gone wrong.
constexpr qsizetype MaxListing = 16 * 1024 * 1024;
// Links on the site can make a folder its own descendant.
constexpr int MaxDepth = 16;

// Header callback: libcurl passes each server reply line, and the last non-empty one is kept
// trimmed, so after a failure m_lastReply holds the server's final reply. Returning the full count
// lets the transfer go on.
size_t keepReply(char *data, size_t size, size_t count, void *user)
{
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (!line.isEmpty())
        *static_cast<QString *>(user) = QString::fromUtf8(line);
    return size * count;
}

// A short write makes libcurl end with CURLE_WRITE_ERROR, which download() extends with the save
// file's own error text.
size_t writeToFile(char *data, size_t size, size_t count, void *user)
{
    const qint64 n = qint64(size * count);
    return static_cast<QSaveFile *>(user)->write(data, n) == n ? size_t(n) : 0;
}

// tooLong lets fetchListing tell its own refusal from a server failure, since both end the
// transfer as a write error.
struct Listing
{
    QByteArray data;
    bool tooLong = false;
};

size_t writeToListing(char *data, size_t size, size_t count, void *user)
{
    auto *listing = static_cast<Listing *>(user);
    const qsizetype n = qsizetype(size * count);
    // The chunk that would pass 16 MiB is refused whole: with 16 MiB minus 10 bytes held, a
    // 20-byte chunk ends the listing and keeps only what came before.
    if (listing->data.size() + n > MaxListing) {
        listing->tooLong = true;
        return 0;
    }
    listing->data.append(data, n);
    return size_t(n);
}

// On a read error, CURL_READFUNC_ABORT ends the upload; a read of 0 at the end of the file tells
// libcurl the data is complete.
size_t readFromFile(char *data, size_t size, size_t count, void *user)
{
    const qint64 n = static_cast<QFile *>(user)->read(data, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

// Throws rather than send a command list with a line missing.
void append(Slist &list, const QByteArray &line)
{
    if (!curl::appendLine(list, line))
        throw FtpError(QStringLiteral("Bellek yetersiz"));
}

// Backslashes become slashes, so "a\b.txt" splits into the levels "a" and "b.txt".
QString remoteText(const QString &path)
{
    QString out = path;
    out.replace(u'\\', u'/');
    return out;
}

// C0 control characters and DEL.
bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// A remote path becomes command text: a line break in it would start a command of its own.
QString checkedRemote(const QString &path)
{
    const QString out = remoteText(path);
    for (QChar c : out)
        if (isControl(c)) {
            QString shown = out;
            for (QChar &s : shown)
                if (isControl(s))
                    s = u'?';
            throw FtpError(QStringLiteral("Geçersiz uzak yol: ") + shown);
        }
    return out;
}

// Indexed by int(step), so the order of the names must follow the Step values.
const char *stepName(int step)
{
    static const char *names[] = { "Bağlantı", "İndirme", "Yükleme", "Listeleme", "Ad değiştirme",
        "Klasör oluşturma", "Silme" };
    return names[step];
}

// Failures after which the site is out of reach, so further files need not be tried.
bool siteLost(const FtpError &error)
{
    // Other failures, such as a missing file or a refused access, concern one file only; a cancel
    // also ends the whole walk.
    switch (error.curlCode()) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_LOGIN_DENIED:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_WEIRD_SERVER_REPLY:
        return true;
    default:
        return error.cancelled();
    }
}

} // namespace

// A curl code of 0 marks an error raised here before any transfer; replyCode is the server's last
// reply code, or 0.
FtpError::FtpError(const QString &text, int curlCode, int replyCode)
    : std::runtime_error(text.toStdString())
    , m_curlCode(curlCode)
    , m_replyCode(replyCode)
{
}

// Errors with no curl code already say what happened; the others get libcurl's code in plain words
// while text() keeps the full message.
QString FtpError::inWords() const
{
    return m_curlCode == 0 ? text() : curl::failureInWords(m_curlCode);
}

bool FtpError::missingFile() const
{
    // A missing file fails its RETR; a missing folder fails the CWD into it.
    return m_curlCode == CURLE_REMOTE_FILE_NOT_FOUND
        || (m_replyCode == 550 && m_curlCode == CURLE_REMOTE_ACCESS_DENIED);
}

bool FtpError::loginRefused() const
{
    return m_curlCode == CURLE_LOGIN_DENIED;
}

bool FtpError::cancelled() const
{
    return m_curlCode == CURLE_ABORTED_BY_CALLBACK;
}

// libcurl's global state must be set up before the first handle is made.
FtpClient::FtpClient()
{
    curl::initOnce();
}

FtpClient::~FtpClient()
{
    disconnect();
}

void FtpClient::setSettings(const FtpSettings &settings)
{
    // Another site or login must not reuse the cached connection.
    disconnect();
    m_settings = settings;
}

// The next prepare() makes a fresh handle, and with it a new connection.
void FtpClient::disconnect()
{
    curl::closeHandle(m_curl, m_connected);
}

QByteArray FtpClient::urlFor(const QString &remote, bool folder) const
{
    const QString host = m_settings.host.trimmed();
    QUrl server;
    server.setScheme(QStringLiteral("ftp"));
    server.setHost(host);
    if (host.isEmpty())
        throw FtpError(QStringLiteral("FTP sunucusu tanımlı değil"));
    // A "/" or "@" in the host would turn part of it into a path or a login.
    if (!server.isValid() || host.contains(u'/') || host.contains(u'@'))
        throw FtpError(QStringLiteral("Geçersiz FTP sunucusu: ") + host);
    if (m_settings.port < 1 || m_settings.port > 65535)
        throw FtpError(QStringLiteral("Geçersiz FTP portu: %1").arg(m_settings.port));
    server.setPort(m_settings.port);

    const QString path = checkedRemote(remote);
    // Empty levels drop out, so "a//b/" has the levels "a" and "b"; a file path of only slashes
    // has none and is refused.
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (!folder && parts.isEmpty())
        throw FtpError(QStringLiteral("Uzak dosya adı yok: ") + remote);
    QByteArray url = server.toEncoded() + '/';
    if (path.startsWith(u'/'))
        url += "%2F"; // the first CWD goes to the site's root, not the login folder
    QByteArrayList encoded;
    for (const QString &part : parts)
        encoded << QUrl::toPercentEncoding(part);
    url += encoded.join('/');
    // The trailing slash makes libcurl take the last level as a folder to enter, not a file.
    if (folder && !url.endsWith('/'))
        url += '/';
    return url;
}

// Every operation calls this first: perform() works on m_curl as it is left here.
void FtpClient::prepare(const QString &remote, bool folder)
{
    const QByteArray url = urlFor(remote, folder);
    if (!m_curl) {
        m_curl = curl_easy_init();
        if (!m_curl)
            throw FtpError(QStringLiteral("FTP istemcisi başlatılamadı"));
    }
    CURL *c = handle(m_curl);
    // The last operation's options go; its connection stays in the handle's cache.
    curl_easy_reset(c);
    // libcurl copies string options, so the temporary byte arrays below may go at the end of each
    // statement.
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    // CURLUSESSL_ALL fails the operation instead of falling back to plain FTP; the server's
    // certificate and host name are checked.
    if (m_settings.tls) {
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!m_settings.caFile.isEmpty())
            curl_easy_setopt(c, CURLOPT_CAINFO, QFile::encodeName(m_settings.caFile).constData());
    }
    if (!m_settings.userName.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, m_settings.userName.toUtf8().constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, m_settings.password.toUtf8().constData());
    }
    // Active mode: the server connects back to the address of the control connection.
    curl_easy_setopt(c, CURLOPT_FTPPORT, m_settings.passive ? nullptr : "-");
    // A zero or negative setting becomes 1 s; the same value bounds each reply, an active-mode
    // accept (30 s gives 30000 ms) and a stall.
    const long timeout = qMax(1, m_settings.timeoutSeconds);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(qMax(1, m_settings.connectTimeoutSeconds)));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    curl_easy_setopt(c, CURLOPT_ACCEPTTIMEOUT_MS, timeout * 1000);
    // A transfer that stalls ends, as a server that stops answering does.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, timeout);
    // The transfer runs on a thread of its own, where libcurl's timeouts must not use signals.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &keepReply);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &m_lastReply);
    // Discarding stops any body from going to libcurl's default output; operations that receive
    // data set their own write function.
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &curl::discard);
}

void FtpClient::perform(Step step, const QString &remote)
{
    // The buffer lives on this stack, so it is unset on both ways out before libcurl could write
    // to it again.
    char errorText[CURL_ERROR_SIZE] = {};
    CURL *c = handle(m_curl);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    // A reply left from the previous operation must not show in this one's error.
    m_lastReply.clear();
    ui::StoppableWait wait(QStringLiteral("FTP sunucusu bekleniyor: ") + m_settings.host);
    // Taken before the transfer, as the timeout wording depends on whether the connection was new.
    const bool wasConnected = m_connected;
    CURLcode rc = CURLE_OK;
    try {
        rc = curl::performWaiting(c, wait, m_progress);
    } catch (...) {
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
        m_connected = false;
        throw;
    }
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    if (rc == CURLE_OK) {
        m_connected = true;
        return;
    }
    // The last FTP reply code, 0 when the server gave none.
    long reply = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply);
    // A new connection is bounded by the connect timeout until the server has greeted and
    // taken the login: a timeout sooner than an answer's is that one.
    const qint64 answerMs = qint64(qMax(1, m_settings.timeoutSeconds)) * 1000;
    const qint64 connectMs = qint64(qMax(1, m_settings.connectTimeoutSeconds)) * 1000;
    // With 30 s for an answer and 10 s to connect, a new connection that times out after 10.2 s
    // names the 10 s connect timeout; after 30.1 s it names the answer timeout. With connect at or
    // above answer the two cannot be told apart and the answer text is used.
    const bool connectTimedOut
        = !wasConnected && connectMs < answerMs && wait.elapsedMs() < answerMs;
    QString text = rc == CURLE_ABORTED_BY_CALLBACK ? QStringLiteral("aktarım durduruldu")
        : rc == CURLE_OPERATION_TIMEDOUT
        ? (connectTimedOut ? curl::noConnectionText(connectMs) : curl::noAnswerText(answerMs))
        : QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(rc));
    text += QStringLiteral(" (curl %1)").arg(int(rc));
    // An earlier positive reply says nothing about this failure.
    if (reply >= 400 && !m_lastReply.isEmpty())
        text += QStringLiteral("; sunucu: ") + m_lastReply;
    QString message = QString::fromUtf8(stepName(int(step)));
    if (!remote.isEmpty())
        message += u' ' + remoteText(remote);
    message += QStringLiteral(": ") + text;
    // Masked once the message is whole, as libcurl's or the server's text may repeat the password.
    message = curl::maskWord(message, m_settings.password);
    const FtpError error(message, int(rc), int(reply));
    // Besides lost sites, a broken transfer leaves the connection in doubt, so the next timeout is
    // worded as a new connection's.
    if (siteLost(error) || rc == CURLE_PARTIAL_FILE || rc == CURLE_RECV_ERROR
        || rc == CURLE_SEND_ERROR)
        m_connected = false;
    throw error;
}

// A folder URL with no body logs in and enters the login folder without a transfer, which proves
// the site and the login.
void FtpClient::connect()
{
    prepare(QString(), true);
    curl_easy_setopt(handle(m_curl), CURLOPT_NOBODY, 1L);
    perform(Step::Connect, QString());
}

// Data goes to a QSaveFile, so the target keeps its old contents until commit(). With keepOldAs,
// the existing file is first renamed, or copied when the rename fails, to that name; a failed
// commit after a rename puts it back.
void FtpClient::download(const QString &remote, const QString &localFile, const QString &keepOldAs)
{
    const QFileInfo target(localFile);
    if (localFile.isEmpty() || target.isDir())
        throw FtpError(QStringLiteral("Geçersiz yerel dosya: ") + localFile);
    // The local parent folders are made before anything is fetched.
    if (!QDir().mkpath(target.absolutePath()))
        throw FtpError(QStringLiteral("Klasör oluşturulamadı: ")
            + QDir::toNativeSeparators(target.absolutePath()));
    prepare(remote, false);

    const QString path = target.absoluteFilePath();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FtpError(QStringLiteral("%1 yazılamadı: %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()));
    CURL *c = handle(m_curl);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeToFile);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &file);
    try {
        perform(Step::Download, remote);
    } catch (const FtpError &error) {
        // Drops the partial data; the target is untouched.
        file.cancelWriting();
        if (error.curlCode() == CURLE_WRITE_ERROR)
            throw FtpError(error.text() + QStringLiteral(": ") + file.errorString(),
                error.curlCode(), error.replyCode());
        throw;
    }

    bool movedOld = false;
    // After a copy the old file still stands at path, and the commit replaces it.
    if (!keepOldAs.isEmpty() && QFileInfo::exists(path)) {
        movedOld = QFile::rename(path, keepOldAs);
        if (!movedOld && !QFile::copy(path, keepOldAs))
            throw FtpError(
                QStringLiteral("Eski dosya %1 olarak saklanamadı; %2 değiştirilmedi")
                    .arg(QDir::toNativeSeparators(keepOldAs), QDir::toNativeSeparators(path)));
    }
    if (!file.commit()) {
        if (movedOld)
            QFile::rename(keepOldAs, path);
        throw FtpError(QStringLiteral("%1 yazılamadı: %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
}

// The size lets libcurl report progress against the file's length; CREATE_DIR_RETRY makes remote
// folders that are missing on the way.
void FtpClient::upload(const QString &localFile, const QString &remote)
{
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly))
        throw FtpError(QStringLiteral("%1 okunamadı: %2")
                           .arg(QDir::toNativeSeparators(localFile), file.errorString()));
    prepare(remote, false);
    CURL *c = handle(m_curl);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &readFromFile);
    curl_easy_setopt(c, CURLOPT_READDATA, &file);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
    perform(Step::Upload, remote);
}

// A folder URL makes libcurl list the folder with LIST; the custom request sends MLSD in its
// place.
QByteArray FtpClient::fetchListing(const QString &remoteFolder, bool mlsd)
{
    prepare(remoteFolder, true);
    Listing listing;
    CURL *c = handle(m_curl);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeToListing);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &listing);
    if (mlsd)
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "MLSD");
    try {
        perform(Step::List, remoteFolder);
    } catch (const FtpError &error) {
        // A listing over the limit ends as a write error; it is reported as too long, keeping the
        // codes.
        if (listing.tooLong)
            throw FtpError(
                QStringLiteral("Listeleme %1: liste çok uzun").arg(remoteText(remoteFolder)),
                error.curlCode(), error.replyCode());
        throw;
    }
    return listing.data;
}

// MLSD is tried first for its machine-readable facts; reply 500, 502 or 504 means the command is
// unknown, and any other failure, such as a missing folder, is thrown as it is.
QList<FtpEntry> FtpClient::list(const QString &remoteFolder)
{
    try {
        return parseListing(fetchListing(remoteFolder, true), true);
    } catch (const FtpError &error) {
        // Servers without MLSD (vsftpd among them) refuse it as unknown; they all know LIST.
        const int reply = error.replyCode();
        if (reply != 500 && reply != 502 && reply != 504)
            throw;
    }
    return parseListing(fetchListing(remoteFolder, false), false);
}

// oldCopyName gives the name to keep an existing local file under; when empty, files are
// overwritten.
FtpFolderResult FtpClient::downloadFolder(const QString &remoteFolder, const QString &localFolder,
    const std::function<QString(const QString &)> &oldCopyName)
{
    FtpFolderResult result;
    downloadTree(remoteFolder, localFolder, oldCopyName, 0, result);
    return result;
}

// The top folder is depth 0. Below it, a folder too deep throws with curl code 0, which its
// parent's loop records as a failure before going on.
void FtpClient::downloadTree(const QString &remoteFolder, const QString &localFolder,
    const std::function<QString(const QString &)> &oldCopyName, int depth, FtpFolderResult &result)
{
    if (depth > MaxDepth)
        throw FtpError(
            QStringLiteral("Listeleme %1: klasör ağacı çok derin").arg(remoteText(remoteFolder)));
    // Listed before the local folder is made, so a missing remote folder leaves no empty local
    // one.
    const QList<FtpEntry> entries = list(remoteFolder);
    if (!QDir().mkpath(localFolder))
        throw FtpError(
            QStringLiteral("Klasör oluşturulamadı: ") + QDir::toNativeSeparators(localFolder));
    // An empty base keeps entries relative to the login folder; "a" becomes "a/".
    QString base = remoteText(remoteFolder);
    if (!base.isEmpty() && !base.endsWith(u'/'))
        base += u'/';
    for (const FtpEntry &entry : entries) {
        const QString remote = base + entry.name;
        // Only the last part of the name, without control characters, is used, so a remote name
        // cannot write outside localFolder.
        const QString name = safeFileName(entry.name);
        if (name.isEmpty()) {
            result.failed << FtpFailure { remote, QStringLiteral("geçersiz dosya adı"), {} };
            continue;
        }
        const QString local = QDir(localFolder).filePath(name);
        try {
            if (entry.folder) {
                downloadTree(remote, local, oldCopyName, depth + 1, result);
                continue;
            }
            // A name for the old copy is asked for only when a local file is there to keep.
            const QString old
                = oldCopyName && QFileInfo::exists(local) ? oldCopyName(local) : QString();
            download(remote, local, old);
            result.downloaded << local;
        } catch (const FtpError &error) {
            // A lost site or a cancel leaves the whole walk at once.
            if (siteLost(error))
                throw;
            // The full text is kept as detail only when it says more than the plain words.
            result.failed << FtpFailure { remote, error.inWords(),
                error.inWords() == error.text() ? QString() : error.text() };
        }
    }
}

// RNFR and RNTO go as post-transfer commands on a bodiless transfer of the login folder. An empty
// name, including one that is only a backslash turned to "/"... is checked as given after the
// conversion.
void FtpClient::rename(const QString &from, const QString &to)
{
    const QString oldName = checkedRemote(from);
    const QString newName = checkedRemote(to);
    if (oldName.isEmpty() || newName.isEmpty())
        throw FtpError(QStringLiteral("Ad değiştirme: dosya adı yok"));
    prepare(QString(), true);
    Slist commands;
    append(commands, "RNFR " + oldName.toUtf8());
    append(commands, "RNTO " + newName.toUtf8());
    CURL *c = handle(m_curl);
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    // After the transfer's CWD back to the login folder, so relative names mean the same on
    // a reused connection as on a new one.
    curl_easy_setopt(c, CURLOPT_POSTQUOTE, commands.get());
    // Declared after commands so it is destroyed first: the handle never keeps a pointer to the
    // freed list, even when perform() throws.
    struct Unset
    {
        CURL *c;
        ~Unset() { curl_easy_setopt(c, CURLOPT_POSTQUOTE, nullptr); }
    } unset { c };
    perform(Step::Rename, from);
}

// DELE goes as a post-transfer command, as rename() sends its pair.
void FtpClient::remove(const QString &remote)
{
    const QString name = checkedRemote(remote);
    if (name.isEmpty())
        throw FtpError(QStringLiteral("Silme: dosya adı yok"));
    prepare(QString(), true);
    Slist commands;
    append(commands, "DELE " + name.toUtf8());
    CURL *c = handle(m_curl);
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_POSTQUOTE, commands.get());
    // Destroyed before commands, for the same reason as in rename().
    struct Unset
    {
        CURL *c;
        ~Unset() { curl_easy_setopt(c, CURLOPT_POSTQUOTE, nullptr); }
    } unset { c };
    perform(Step::Remove, remote);
}

void FtpClient::makeFolder(const QString &remoteFolder)
{
    // A folder URL makes libcurl enter each level in turn.
    prepare(remoteFolder, true);
    CURL *c = handle(m_curl);
    // The CWD into each level makes the ones that are missing.
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
    perform(Step::MakeFolder, remoteFolder);
}

// Keeps the last part only and removes control characters: "../x/a.txt" gives "a.txt", "a\rb"
// gives "ab", and "x/.." gives an empty name, which the caller refuses.
QString FtpClient::safeFileName(const QString &remoteName)
{
    QString name = remoteText(remoteName);
    name = name.mid(name.lastIndexOf(u'/') + 1);
    name.removeIf(isControl);
    // Qt takes a path that begins with ":" for one of its resources, not a file of the folder.
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.startsWith(u':'))
        return QString();
    return name;
}

// Reads MLSD facts, or a LIST line in the Unix or the Windows layout. Lines that name no file or
// folder are skipped, and in LIST output folders and links get size -1.
QList<FtpEntry> FtpClient::parseListing(const QByteArray &text, bool mlsd)
{
    // -rw-r--r--   1 owner group   1234 May 17 10:30 name (the group may be missing)
    static const QRegularExpression unixLine(QStringLiteral(
        "^([-dlcbps])[-rwxsStTl+.@]{9}\\S*\\s+\\d+\\s+\\S+\\s+(?:\\S+\\s+)?(\\d+)\\s+"
        "\\S+\\s+\\d{1,2}\\s+(?:\\d{1,2}:\\d{2}|\\d{4})\\s(.+)$"));
    // 05-17-24  10:30AM       <DIR>          name   /   05-17-24  10:30AM   1234 name
    static const QRegularExpression windowsLine(QStringLiteral(
        "^\\d{2}-\\d{2}-\\d{2,4}\\s+\\d{1,2}:\\d{2}(?:[AaPp][Mm])?\\s+(<DIR>|\\d+)\\s+(.+)$"));
    QList<FtpEntry> out;
    // Splitting on "\n" and dropping a trailing "\r" reads both line ends.
    for (QByteArray raw : text.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = QString::fromUtf8(raw);
        if (line.trimmed().isEmpty())
            continue;
        FtpEntry entry;
        if (mlsd) {
            // type=file;size=1234;modify=20240517103000; name
            const int space = line.indexOf(u' ');
            if (space < 0)
                continue;
            // The name is all after the first space, so names with spaces are kept whole.
            entry.name = line.mid(space + 1);
            QString type;
            for (const QString &fact : line.left(space).split(u';', Qt::SkipEmptyParts)) {
                const int eq = fact.indexOf(u'=');
                const QString key = fact.left(eq).toLower();
                const QString value = fact.mid(eq + 1);
                if (key == QLatin1String("type"))
                    type = value.toLower();
                else if (key == QLatin1String("size"))
                    entry.size = value.toLongLong();
            }
            if (type == QLatin1String("dir"))
                entry.folder = true;
            else if (type != QLatin1String("file"))
                continue; // cdir, pdir and the links and devices of the server's own system
        } else if (const auto m = unixLine.match(line); m.hasMatch()) {
            // Only plain files, folders and links are kept; devices, pipes and sockets are
            // skipped.
            const QChar kind = m.captured(1).at(0);
            if (kind != u'-' && kind != u'd' && kind != u'l')
                continue;
            entry.folder = kind == u'd';
            entry.name = m.captured(3);
            if (kind == u'l') {
                // "lib -> ../lib" gives "lib"; with no " -> " the whole name stays.
                entry.name = entry.name.left(entry.name.indexOf(QLatin1String(" -> ")));
                entry.size = -1; // the link's own size, not its file's
            } else if (!entry.folder) {
                entry.size = m.captured(2).toLongLong();
            }
        } else if (const auto w = windowsLine.match(line); w.hasMatch()) {
            // The Windows layout puts "<DIR>" where a file's size would be.
            entry.folder = w.captured(1) == QLatin1String("<DIR>");
            entry.size = entry.folder ? -1 : w.captured(1).toLongLong();
            entry.name = w.captured(2);
        } else {
            continue; // "total 12" and other lines of no file
        }
        // "." and ".." would make the walk enter the folder itself or its parent.
        if (entry.name.isEmpty() || entry.name == QLatin1String(".")
            || entry.name == QLatin1String(".."))
            continue;
        out << entry;
    }
    return out;
}

} // namespace net
