// The FTP client against a real pyftpdlib server on 127.0.0.1, in clear and over TLS.
#include "platform/net/FtpClient.h"

#include "support/FtpServer.h"
#include "support/WindowWatch.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using net::FtpClient;
using net::FtpEntry;
using net::FtpError;
using net::FtpSettings;

namespace {

// The server is started with these credentials and the client logs in with them. Several tests
// check that an error text never contains this password.
const QString User = QStringLiteral("vorlane");
const QString Password = QStringLiteral("Gizli-Sifre-42");
// The text has non-ASCII letters and is repeated 2000 times, so a transfer spans many buffers and
// a size check is meaningful. The server's kesik.FR3 holds the same bytes, yet its download is
// expected to end with a partial-file error.
const QByteArray Design = QStringLiteral("<TfrxReport Name=\"Stok Listesi\" Başlık=\"Ürünler\"/>\n")
                              .toUtf8()
                              .repeated(2000);

// Returns the marker "(no file)" rather than an empty array when the file cannot be opened, so a
// missing file never equals an expected content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
}

// Creates the parent folders first, because targets such as FR3/YOK.FR3 sit in folders the
// temporary directory does not yet have. ASSERT_TRUE inside a void helper returns only from this
// helper, not from the calling test.
void write(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Hidden files are included and names are sorted, so a leftover temporary or backup file beside a
// target shows up in the comparison.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Builds a plain connection to loopback with a 20-second timeout. Passing another password lets
// the login tests reuse the same server.
FtpSettings settingsFor(const FtpServer &server, const QString &password = Password)
{
    FtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = server.port();
    s.userName = User;
    s.password = password;
    s.tls = false;
    s.timeoutSeconds = 20;
    return s;
}

// What the call threw, or an error saying it did not throw.
template <class F> FtpError failureOf(F &&call)
{
    // Only FtpError is caught. Any other exception, such as one thrown from a progress callback,
    // passes straight out to the test.
    try {
        call();
    } catch (const FtpError &e) {
        return e;
    }
    // The two -1 codes cannot match any expected reply or curl code, so a call that unexpectedly
    // succeeds fails the test's checks instead of passing them.
    return FtpError(QStringLiteral("(no error)"), -1, -1);
}

class FtpClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Everything local is written under this temporary folder, so its creation must have
        // worked.
        ASSERT_TRUE(local.isValid());
        // Remote files are placed before start(). The client gets its settings only afterwards, so
        // server.port() is read from the running server.
        server.put(QStringLiteral("FR3/STOK.FR3"), Design);
        server.put(QStringLiteral("FR3/kesik.FR3"), Design);
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        client.setSettings(settingsFor(server));
    }

    QString localPath(const QString &relative) const { return local.filePath(relative); }

    // Members are built in order: server, local folder, client. They are destroyed in reverse, so
    // the client goes before the server and the folder.
    FtpServer server { FtpServer::Mode::Plain, User, Password };
    QTemporaryDir local;
    FtpClient client;
};

} // namespace

TEST_F(FtpClientTest, DownloadsUploadsListsAndRenamesInPassiveAndActiveMode)
{
    // One client is reused for both passes. Each pass changes only the passive flag through
    // setSettings.
    for (const bool passive : { true, false }) {
        SCOPED_TRACE(passive ? "passive" : "active");
        FtpSettings s = settingsFor(server);
        s.passive = passive;
        client.setSettings(s);
        const QString target = localPath(QStringLiteral("FR3/STOK.FR3"));
        // The remote path uses a backslash while the local one uses slashes, and the download must
        // still reach FR3/STOK.FR3 on the server.
        client.download(QStringLiteral("FR3\\STOK.FR3"), target);
        EXPECT_EQ(readAll(target), Design);
        // After a transfer the client keeps its connection open.
        EXPECT_TRUE(client.connected());

        // Folders that do not exist yet, a blank and Turkish letters in the name.
        const QString remote = passive ? QStringLiteral("YENİ/ALT/Şablon ödeme.FR3")
                                       : QStringLiteral("AKTIF/Şablon ödeme.FR3");
        // Each pass uploads to its own remote folder, so the active pass cannot pass by finding
        // the file the passive pass left.
        client.upload(target, remote);
        EXPECT_EQ(server.get(remote), Design);

        // The connection stands in FR3/ after the download; the rename still means the
        // login folder.
        server.put(QStringLiteral("eski.txt"), "eski");
        client.rename(QStringLiteral("eski.txt"), QStringLiteral("SIL_eski.txt"));
        EXPECT_EQ(server.get(QStringLiteral("SIL_eski.txt")), "eski");
        EXPECT_FALSE(QFile::exists(server.path(QStringLiteral("eski.txt"))));
        // The renamed file is removed so the next pass can put and rename eski.txt again without a
        // clash on the server.
        QFile::remove(server.path(QStringLiteral("SIL_eski.txt")));
    }

    // The folder is added after the loop, so the listing holds exactly the two set-up files and
    // this folder.
    server.put(QStringLiteral("FR3/ALT/C.FR3"), "c");
    QList<FtpEntry> entries = client.list(QStringLiteral("FR3"));
    // The order comes from the server, so entries are sorted. QString compares UTF-16 code units,
    // so 'A' (65) < 'S' (83) < 'k' (107) gives ALT, STOK.FR3, kesik.FR3.
    std::sort(entries.begin(), entries.end(),
        [](const FtpEntry &a, const FtpEntry &b) { return a.name < b.name; });
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].name, QStringLiteral("ALT"));
    EXPECT_TRUE(entries[0].folder);
    EXPECT_EQ(entries[1].name, QStringLiteral("STOK.FR3"));
    // The size in the listing must be the full byte count of Design.
    EXPECT_EQ(entries[1].size, Design.size());
    EXPECT_FALSE(entries[1].folder);
    EXPECT_EQ(entries[2].name, QStringLiteral("kesik.FR3"));

    // Both levels of a new nested folder are created in one call.
    client.makeFolder(QStringLiteral("BOS/IC"));
    EXPECT_TRUE(QFileInfo(server.path(QStringLiteral("BOS/IC"))).isDir());
    client.makeFolder(QStringLiteral("BOS/IC")); // an existing folder is no error
    client.disconnect();
    EXPECT_FALSE(client.connected());
}

TEST_F(FtpClientTest, MissingFileOrFolderKeepsTheLocalFileAndSaysSo)
{
    const QString target = localPath(QStringLiteral("FR3/YOK.FR3"));
    write(target, "yerel");
    // One missing file sits in an existing folder and one in a missing folder. Both must come out
    // as reply 550 and leave the prepared local file untouched.
    for (const char *remote : { "FR3/YOK.FR3", "YOKKLASOR/YOK.FR3" }) {
        SCOPED_TRACE(remote);
        const FtpError e = failureOf([&] { client.download(QString::fromLatin1(remote), target); });
        EXPECT_TRUE(e.missingFile()) << e.text().toStdString();
        EXPECT_EQ(e.replyCode(), 550);
        EXPECT_TRUE(e.text().contains(QString::fromLatin1(remote))) << e.text().toStdString();
        // The message is expected to quote the server's reply code after the word "sunucu".
        EXPECT_TRUE(e.text().contains(QStringLiteral("sunucu: 550"))) << e.text().toStdString();
        EXPECT_EQ(readAll(target), "yerel");
        // Only YOK.FR3 is left in the local folder, so no partial or temporary file stays beside
        // it.
        EXPECT_EQ(filesIn(localPath(QStringLiteral("FR3"))), QStringList { "YOK.FR3" });
    }
    // The connection survives a missing file.
    client.download(QStringLiteral("FR3/STOK.FR3"), localPath(QStringLiteral("FR3/STOK.FR3")));
    EXPECT_EQ(readAll(localPath(QStringLiteral("FR3/STOK.FR3"))), Design);
}

TEST_F(FtpClientTest, WrongPasswordIsRefusedWithTheServersReplyAndWithoutThePassword)
{
    const QString wrong = QStringLiteral("Yanlis-Sifre-99");
    client.setSettings(settingsFor(server, wrong));
    const FtpError e = failureOf([&] { client.connect(); });
    EXPECT_TRUE(e.loginRefused()) << e.text().toStdString();
    EXPECT_EQ(e.replyCode(), 530);
    EXPECT_TRUE(e.text().contains(QStringLiteral("530"))) << e.text().toStdString();
    // Neither the wrong password nor the configured one may appear in the message.
    EXPECT_FALSE(e.text().contains(wrong));
    EXPECT_FALSE(e.text().contains(Password));
    EXPECT_FALSE(client.connected());

    // A download with the refused settings also fails at login and creates no local file.
    const FtpError d = failureOf([&] {
        client.download(QStringLiteral("FR3/STOK.FR3"), localPath(QStringLiteral("STOK.FR3")));
    });
    EXPECT_TRUE(d.loginRefused());
    EXPECT_FALSE(d.text().contains(wrong));
    EXPECT_FALSE(QFile::exists(localPath(QStringLiteral("STOK.FR3"))));

    // A password that is a piece of other words is masked only where it stands alone.
    client.setSettings(settingsFor(server, QStringLiteral("u")));
    // With the password "u", the letter inside words such as "sunucu" must stay, and no "***" mask
    // may appear, since "u" never stands alone in the reply.
    const FtpError u = failureOf([&] { client.connect(); });
    EXPECT_TRUE(u.loginRefused());
    EXPECT_TRUE(u.text().contains(QStringLiteral("sunucu"))) << u.text().toStdString();
    EXPECT_FALSE(u.text().contains(QStringLiteral("***"))) << u.text().toStdString();
}

TEST_F(FtpClientTest, InterruptedOrStoppedTransferKeepsTheOldFile)
{
    const QString target = localPath(QStringLiteral("FR3/kesik.FR3"));
    // This old content must survive every failing download below.
    write(target, "eski tasarım");

    // The server sends half the file and drops the connection.
    FtpError e = failureOf([&] {
        // The third argument is where the old file would be kept. After the failure no such backup
        // exists either, since only kesik.FR3 is listed.
        client.download(QStringLiteral("FR3/kesik.FR3"), target,
            localPath(QStringLiteral("FR3/kesik.FR3_eski")));
    });
    EXPECT_EQ(e.curlCode(), CURLE_PARTIAL_FILE) << e.text().toStdString();
    EXPECT_EQ(readAll(target), "eski tasarım");
    EXPECT_EQ(filesIn(localPath(QStringLiteral("FR3"))), QStringList { "kesik.FR3" });

    // The progress callback stops a whole file part way.
    qint64 seenTotal = 0;
    // Returning true lets the transfer go on, as the callback at 221 shows. Here only calls with
    // done == 0 return true, so the first call with received bytes stops the download. seenTotal
    // keeps the last total reported, which must equal Design.size().
    client.setProgress([&](qint64 done, qint64 total) {
        seenTotal = total;
        return done == 0;
    });
    e = failureOf([&] { client.download(QStringLiteral("FR3/STOK.FR3"), target); });
    EXPECT_TRUE(e.cancelled()) << e.text().toStdString();
    EXPECT_EQ(seenTotal, Design.size());
    EXPECT_EQ(readAll(target), "eski tasarım");
    EXPECT_EQ(filesIn(localPath(QStringLiteral("FR3"))), QStringList { "kesik.FR3" });

    // An error thrown by the callback comes out of the call as it was.
    client.setProgress([](qint64, qint64) -> bool { throw std::logic_error("pencere kapandı"); });
    // The callback's own exception type reaches the caller rather than being turned into an
    // FtpError, and the old file is still in place.
    EXPECT_THROW(client.download(QStringLiteral("FR3/STOK.FR3"), target), std::logic_error);
    EXPECT_EQ(readAll(target), "eski tasarım");

    // A whole file replaces it; asked to, the old one is kept beside it.
    client.setProgress([](qint64, qint64) { return true; });
    // With a backup path given, a complete download puts the old content at that path and the new
    // content at the target.
    client.download(QStringLiteral("FR3/STOK.FR3"), target,
        localPath(QStringLiteral("FR3/kesik.FR3_17_05_2024__10_30_00")));
    EXPECT_EQ(readAll(target), Design);
    EXPECT_EQ(
        readAll(localPath(QStringLiteral("FR3/kesik.FR3_17_05_2024__10_30_00"))), "eski tasarım");
}

TEST_F(FtpClientTest, FolderDownloadTakesTheTreeAndListsWhatFailed)
{
    // Two nested levels under FR3 mean the folder download must recurse.
    server.put(QStringLiteral("FR3/ALT/C.FR3"), "c");
    server.put(QStringLiteral("FR3/ALT/DERIN/D.FR3"), "d");
    const QString folder = localPath(QStringLiteral("indirilen"));
    // An existing local STOK.FR3 brings in the backup-name callback, which maps folder/STOK.FR3 to
    // folder/STOK.FR3_eski.
    write(folder + QStringLiteral("/STOK.FR3"), "eski");

    const net::FtpFolderResult result = client.downloadFolder(QStringLiteral("FR3"), folder,
        [](const QString &file) { return file + QStringLiteral("_eski"); });

    // A sorted copy is used because the download order is not fixed. kesik.FR3 is absent from the
    // list because its transfer fails.
    QStringList downloaded = result.downloaded;
    downloaded.sort();
    EXPECT_EQ(downloaded,
        (QStringList { folder + "/ALT/C.FR3", folder + "/ALT/DERIN/D.FR3", folder + "/STOK.FR3" }));
    EXPECT_EQ(readAll(folder + "/STOK.FR3"), Design);
    EXPECT_EQ(readAll(folder + "/STOK.FR3_eski"), "eski");
    EXPECT_EQ(readAll(folder + "/ALT/DERIN/D.FR3"), "d");
    // The cut-short kesik.FR3 is the only failure. It is reported by its remote path and leaves no
    // local file, while the other files still arrive.
    ASSERT_EQ(result.failed.size(), 1);
    EXPECT_EQ(result.failed[0].remote, QStringLiteral("FR3/kesik.FR3"));
    EXPECT_FALSE(QFile::exists(folder + "/kesik.FR3"));

    // A missing top folder throws rather than returning an empty result.
    const FtpError e = failureOf([&] { client.downloadFolder(QStringLiteral("YOK"), folder); });
    EXPECT_TRUE(e.missingFile()) << e.text().toStdString();
}

TEST(FtpClientListing, ServerWithoutMlsdIsListedWithList)
{
    FtpServer server(FtpServer::Mode::Plain, User, Password);
    // With MLSD turned off on the server, the client must fall back to LIST and parse its text
    // lines.
    server.setMlsd(false);
    server.put(QStringLiteral("FR3/Stok Listesi.FR3"), "12345");
    server.put(QStringLiteral("FR3/ALT/C.FR3"), "c");
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    FtpClient client;
    client.setSettings(settingsFor(server));
    QList<FtpEntry> entries = client.list(QStringLiteral("FR3"));
    std::sort(entries.begin(), entries.end(),
        [](const FtpEntry &a, const FtpEntry &b) { return a.name < b.name; });
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].name, QStringLiteral("ALT"));
    EXPECT_TRUE(entries[0].folder);
    EXPECT_EQ(entries[1].name, QStringLiteral("Stok Listesi.FR3"));
    // The size is the five bytes of "12345".
    EXPECT_EQ(entries[1].size, 5);
}

TEST(FtpClientListing, ParsesMlsdAndBothListLayouts)
{
    // Each row holds raw listing text, whether it is MLSD, and the single expected entry. A null
    // name means nothing may be parsed from the text.
    const struct
    {
        const char *text;
        bool mlsd;
        const char *name;
        // A size of -1 is expected for folders and links, even where the LIST line shows 4096 or
        // 10 bytes. MLSD fact names match in either case, as in "Type" and "Modify".
        qint64 size;
        bool folder;
    } cases[] = {
        { "type=file;size=1234;modify=20240517103000; Stok Listesi.FR3\r\n", true,
            "Stok Listesi.FR3", 1234, false },
        { "Type=dir;Modify=20240517103000;perm=el; ALT\r\n", true, "ALT", -1, true },
        { "type=cdir; .\r\ntype=pdir; ..\r\ntype=OS.unix=slink:/x; bag\r\n", true, nullptr, 0,
            false },
        { "-rw-r--r--   1 ftp      ftp          1234 May 17 10:30 Stok Listesi.FR3\r\n", false,
            "Stok Listesi.FR3", 1234, false },
        { "-rw-r--r--   1 1000     5678 Jan  2  2023 GRUPSUZ.FR3\n", false, "GRUPSUZ.FR3", 5678,
            false },
        { "drwxr-xr-x   2 ftp      ftp          4096 May 17 10:30 ALT\r\n", false, "ALT", -1,
            true },
        { "lrwxrwxrwx   1 ftp      ftp            10 May 17 10:30 SON.FR3 -> STOK.FR3\r\n", false,
            "SON.FR3", -1, false },
        { "total 12\r\ndrwxr-xr-x 2 ftp ftp 4096 May 17 10:30 .\r\n", false, nullptr, 0, false },
        { "05-17-24  10:30AM                 1234 Stok Listesi.FR3\r\n", false, "Stok Listesi.FR3",
            1234, false },
        { "05-17-2024  02:15PM       <DIR>          ALT\r\n", false, "ALT", -1, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The cases cover Unix lines with and without a group column, a link whose name ends
        // before " -> ", and DOS-style lines with AM/PM times and <DIR>.
        const QList<FtpEntry> got = FtpClient::parseListing(QByteArray(c.text), c.mlsd);
        if (!c.name) {
            // This is reached for texts whose every line must be skipped: the "." and ".."
            // entries, an MLSD link, and the "total" line.
            EXPECT_TRUE(got.isEmpty());
            continue;
        }
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got[0].name, QString::fromUtf8(c.name));
        EXPECT_EQ(got[0].size, c.size);
        EXPECT_EQ(got[0].folder, c.folder);
    }
}

TEST(FtpClientNames, RemoteNamesBecomeOneFileNameAndPathsCannotCarryCommands)
{
    const struct
    {
        const char *remote;
        const char *local;
    } cases[] = { { "STOK.FR3", "STOK.FR3" }, { "FR3/STOK.FR3", "STOK.FR3" },
        { "..\\..\\etc\\passwd", "passwd" }, { "../", "" }, { "..", "" }, { ".", "" }, { "", "" },
        { "a\r\nDELE b", "aDELE b" }, { "Şablon ödeme.FR3", "Şablon ödeme.FR3" },
        { ":STOK.FR3", "" }, { "FR3/:qt/STOK.FR3", "STOK.FR3" }, { "FR3/:STOK.FR3", "" },
        { "STOK:1.FR3", "STOK:1.FR3" } };
    // Only the last path part survives, and backslashes count as separators: "..\\..\\etc\\passwd"
    // gives "passwd". "..", "." and "" give "". CR and LF are dropped, so "a\r\nDELE b" gives
    // "aDELE b". A ':' at the start of the last part gives "", but one inside a name stays.
    for (const auto &c : cases)
        EXPECT_EQ(FtpClient::safeFileName(QString::fromUtf8(c.remote)), QString::fromUtf8(c.local))
            << c.remote;

    // Refused before any connection: no server is needed to see it.
    FtpClient client;
    FtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    // Port 1 on loopback. A curl code of 0 in the checks below shows the error came from the
    // client's own check and not from curl.
    s.port = 1;
    s.tls = false;
    client.setSettings(s);
    QTemporaryDir dir;
    // The same paths, one with CR LF and one with a lone LF, must also be refused as a rename
    // target.
    for (const char *remote : { "FR3/A.FR3\r\nDELE STOK.FR3", "A\nB" }) {
        const FtpError e = failureOf(
            [&] { client.download(QString::fromLatin1(remote), dir.filePath("A.FR3")); });
        EXPECT_EQ(e.curlCode(), 0) << e.text().toStdString();
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Geçersiz uzak yol")))
            << e.text().toStdString();
        const FtpError r
            = failureOf([&] { client.rename(QStringLiteral("A"), QString::fromLatin1(remote)); });
        EXPECT_EQ(r.curlCode(), 0) << r.text().toStdString();
    }
    // An empty host, one with a slash and one with a user part are each refused without curl being
    // involved.
    for (const char *host : { "", "a/b", "kullanici@host" }) {
        s.host = QString::fromLatin1(host);
        client.setSettings(s);
        EXPECT_EQ(failureOf([&] { client.connect(); }).curlCode(), 0) << host;
    }
    // Uploading a local file that does not exist fails with the client's own message containing
    // "okunamadı".
    const FtpError u = failureOf([&] { client.upload(dir.filePath("yok.FR3"), "A.FR3"); });
    EXPECT_TRUE(u.text().contains(QStringLiteral("okunamadı"))) << u.text().toStdString();
}

TEST(FtpClientTls, EncryptedSessionWorksOnlyWithATrustedCertificateForTheHost)
{
    FtpServer server(FtpServer::Mode::Tls, User, Password);
    server.put(QStringLiteral("FR3/STOK.FR3"), Design);
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("STOK.FR3"));

    FtpSettings s = settingsFor(server);
    s.tls = true;
    // The server's own CA file is trusted, so the download, upload and listing must all work over
    // TLS.
    s.caFile = server.caFile();
    FtpClient client;
    client.setSettings(s);
    client.download(QStringLiteral("FR3/STOK.FR3"), target);
    EXPECT_EQ(readAll(target), Design);
    client.upload(target, QStringLiteral("YUKLENEN/STOK.FR3"));
    EXPECT_EQ(server.get(QStringLiteral("YUKLENEN/STOK.FR3")), Design);
    // The listing of FR3 shows only STOK.FR3.
    EXPECT_EQ(client.list(QStringLiteral("FR3")).size(), 1);

    // The system's store does not know the test certificate.
    s.caFile.clear();
    client.setSettings(s);
    FtpError e = failureOf([&] { client.connect(); });
    EXPECT_EQ(e.curlCode(), CURLE_PEER_FAILED_VERIFICATION) << e.text().toStdString();
    // The failed verification must not leak the password into the message either.
    EXPECT_FALSE(e.text().contains(Password));

    // In clear the server refuses the login.
    s.tls = false;
    client.setSettings(s);
    e = failureOf([&] { client.connect(); });
    // Only some curl failure is required here, whatever its code.
    EXPECT_NE(e.curlCode(), CURLE_OK) << e.text().toStdString();
}

TEST(FtpClientTls, CertificateOfAnotherHostIsRefused)
{
    FtpServer server(FtpServer::Mode::Tls, User, Password);
    // The certificate names only another DNS name, so a trusted CA is not enough and the host-name
    // check must fail.
    server.setCertificateNames(QStringLiteral("DNS:baska.example"));
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    FtpSettings s = settingsFor(server);
    s.tls = true;
    s.caFile = server.caFile();
    FtpClient client;
    client.setSettings(s);
    const FtpError e = failureOf([&] { client.connect(); });
    EXPECT_EQ(e.curlCode(), CURLE_PEER_FAILED_VERIFICATION) << e.text().toStdString();
}

TEST(FtpClientTls, TlsSettingRefusesAPlainServer)
{
    FtpServer server(FtpServer::Mode::Plain, User, Password);
    server.put(QStringLiteral("STOK.FR3"), Design);
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    FtpSettings s = settingsFor(server);
    // TLS is required against a server without it. curl reports that SSL could not be used, and no
    // local file is created.
    s.tls = true;
    FtpClient client;
    client.setSettings(s);
    QTemporaryDir dir;
    const FtpError e = failureOf(
        [&] { client.download(QStringLiteral("STOK.FR3"), dir.filePath(QStringLiteral("S"))); });
    EXPECT_EQ(e.curlCode(), CURLE_USE_SSL_FAILED) << e.text().toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("S"))));
}

// A server that takes the connection and never says a word: the wait window shows, the windows
// go on taking events, and its "Durdur" ends the wait at once.
TEST(FtpClientWait, SilentServerIsLeftWithDurdur)
{
    // The listening socket never accepts, but the kernel completes connections into the backlog,
    // so the client connects and then waits for a greeting that never comes.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed address has port 0, so the system picks a free port, which getsockname reads
    // back.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);

    FtpClient client;
    FtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = ntohs(address.sin_port);
    s.tls = false;
    // The 600-second timeout means only the stop button, not the timeout, can end the wait within
    // the test.
    s.timeoutSeconds = 600;
    client.setSettings(s);
    // The stopper is created before connect() blocks. A shown count above zero proves the wait
    // window appeared.
    WaitStopper durdur;
    const FtpError e = failureOf([&] { client.connect(); });
    durdur.stop();
    ::close(listener);
    EXPECT_GT(durdur.shown, 0);
    // The wait ends as a cancellation, not as a timeout or connection error.
    EXPECT_TRUE(e.cancelled()) << e.text().toStdString();
    EXPECT_FALSE(client.connected());
}
