// The FTP window and its services against a real pyftpdlib server on 127.0.0.1.
#include "messaging/StdFtp.h"
#include "core/Openers.h"
#include "core/SDM.h"
#include "platform/sys/Archive.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"
#include "tests/support/FtpServer.h"
#include "tests/support/HotelFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

namespace {

// The login the test server is started with and that configure writes into the settings.
const QString User = QStringLiteral("vorlane");
const QString Password = QStringLiteral("Site-Sifre-14c");
// Suffix added to the names of replaced copies.
const QString Stamp = QStringLiteral("_17_05_2024__10_30_00"); // the fixture's clock

// One archive member: a regular file with `data`, or a link when `symlink` is set.
struct Entry
{
    QByteArray name;
    QByteArray data;
    QByteArray symlink; // non-empty: a link to this
};

// An archive made with libarchive in the format given ("zip", "tar").
void makeArchive(const QString &file, const char *format, const QList<Entry> &entries)
{
    archive *a = archive_write_new();
    archive_write_set_format_by_name(a, format);
    // ASSERT inside a void function returns early, so a file that cannot be opened leaves the rest
    // unwritten.
    ASSERT_EQ(archive_write_open_filename(a, QFile::encodeName(file).constData()), ARCHIVE_OK);
    for (const Entry &e : entries) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.constData());
        if (!e.symlink.isEmpty()) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.symlink.constData());
            archive_entry_set_perm(entry, 0777);
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_size(entry, e.data.size());
        }
        archive_write_header(a, entry);
        if (e.symlink.isEmpty())
            archive_write_data(a, e.data.constData(), size_t(e.data.size()));
        // The entry is freed after each member; the header has already been written from it.
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
}

class StdFtp : public HotelFixture
{
protected:
    // Deletes every FTP window still open, so the next test's downloadWindow() starts from none.
    // It also puts back the password prompt and the user level changed in SetUp.
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFStdFtp *>(w))
                delete w;
        openers::PasswordPrompt() = m_prompt;
        UserLevel = 0;
        HotelFixture::TearDown();
    }
    void SetUp() override
    {
        HotelFixture::SetUp();
        m_prompt = openers::PasswordPrompt();
        // Level 5 is used by every test unless a test lowers it, as the rights check does.
        UserLevel = 5;
    }

    // Writes host, port, user name, TLS switch and CA file under "ftp params", and the password
    // into the separate "Ftp" ini file. The CA file is left empty when TLS is off.
    void configure(const FtpServer &server, bool tls, const QString &password = Password)
    {
        const QString p = QStringLiteral("ftp params");
        sdm().WriteConfig(p, QStringLiteral("host II"), QStringLiteral("127.0.0.1"));
        sdm().WriteConfig(p, QStringLiteral("port II"), QString::number(server.port()));
        sdm().WriteConfig(p, QStringLiteral("username II"), User);
        sdm().WriteConfig(
            p, QStringLiteral("TLS Kullan"), tls ? QStringLiteral("1") : QStringLiteral("0"));
        sdm().WriteConfig(
            p, QStringLiteral("CA Sertifika Dosyası"), tls ? server.caFile() : QString());
        sdm().WriteIniValue(QStringLiteral("Ftp"), p, QStringLiteral("password II"), password);
    }

    // Finds the open download window by objectName, or returns null. Tests use it to see whether a
    // service opened its window at all.
    static TFStdFtp *downloadWindow()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<TFStdFtp *>(w);
                window && window->objectName() == u"FStdFtp")
                return window;
        return nullptr;
    }
    // Returns "(no file)" for a missing file, which no test file contains.
    QByteArray local(const QString &relative) const
    {
        QFile f(path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
    }
    void writeLocal(const QString &relative, const QByteArray &data) const
    {
        // Creates the parent folders first, so nested paths such as "FR3/A.FR3" can be written.
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QStringList localFiles(const QString &folder) const
    {
        // Hidden files are listed too, so a leftover temporary file would show up in the
        // comparisons.
        return QDir(path(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QString lastMessage()
    {
        // Empty when nothing was said.
        return recorder().messages.isEmpty() ? QString() : recorder().messages.last().text;
    }

private:
    openers::PasswordPromptFn m_prompt;
};

// Runs the download test once over plain FTP and once over TLS.
class StdFtpModes : public StdFtp, public ::testing::WithParamInterface<FtpServer::Mode>
{
};

TEST_P(StdFtpModes, DownloadKeepsTheOldCopyListsTheMissingFileAndSkipsSiteBackups)
{
    // The site holds a newer A.FR3 and the backup SIL_B.FR3. Locally there is an older A.FR3 and a
    // YOK.FR3 the site lacks.
    FtpServer server(GetParam(), User, Password);
    server.put(QStringLiteral("FR3/A.FR3"), "yeni tasarım");
    server.put(QStringLiteral("FR3/SIL_B.FR3"), "yedek");
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    configure(server, GetParam() == FtpServer::Mode::Tls);
    writeLocal(QStringLiteral("FR3/A.FR3"), "eski tasarım");
    writeLocal(QStringLiteral("FR3/YOK.FR3"), "yerelde kalan");

    recorder().answer(mrYes);
    // One entry carries its own folder with a backslash; the bare names are taken inside the
    // folder argument.
    EXPECT_TRUE(
        FtpDownloadFiles(QStringLiteral("FR3\\A.FR3;YOK.FR3;SIL_B.FR3"), QStringLiteral("FR3")));

    EXPECT_EQ(local(QStringLiteral("FR3/A.FR3")), "yeni tasarım");
    // The replaced local copy is kept beside the new one, with Stamp added to its name.
    EXPECT_EQ(local(QStringLiteral("FR3/A.FR3") + Stamp), "eski tasarım");
    // The missing one stays as it was, and the site's backup was never asked for.
    EXPECT_EQ(local(QStringLiteral("FR3/YOK.FR3")), "yerelde kalan");
    EXPECT_EQ(localFiles(QStringLiteral("FR3")),
        (QStringList {
            QStringLiteral("A.FR3"), QStringLiteral("A.FR3") + Stamp, QStringLiteral("YOK.FR3") }));

    TFStdFtp *window = downloadWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(
        window->mmGeldi->toPlainText(), path(QStringLiteral("FR3/A.FR3")) + " dosyasi indirildi.");
    // The missing file gets a line in mmGelmedi saying why.
    EXPECT_EQ(window->mmGelmedi->toPlainText(),
        path(QStringLiteral("FR3/YOK.FR3")) + " alınamadı..Nedeni: FTP sitesinde bu dosya yok ");
    EXPECT_EQ(window->statusText(), u"Aktarım Bitti");
    // The close button is shown once the transfer ends.
    EXPECT_TRUE(window->btnKapat->isVisibleTo(window));

    // The same window serves the next download, its memos emptied.
    server.put(QStringLiteral("FR3/C.FR3"), "c");
    recorder().answer(mrYes);
    EXPECT_TRUE(FtpDownloadFiles(QStringLiteral("C.FR3"), QStringLiteral("FR3")));
    EXPECT_EQ(downloadWindow(), window);
    EXPECT_EQ(window->mmGelmedi->toPlainText(), QString());
}

// The third argument names the two instances "Plain" and "Tls".
INSTANTIATE_TEST_SUITE_P(PlainAndTls, StdFtpModes,
    ::testing::Values(FtpServer::Mode::Plain, FtpServer::Mode::Tls),
    [](const auto &info) { return info.param == FtpServer::Mode::Tls ? "Tls" : "Plain"; });

TEST_F(StdFtp, DownloadCutOffMidwayKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    FtpServer server(FtpServer::Mode::Plain, User, Password);
    server.put(QStringLiteral("FR3/kesik.FR3"), QByteArray(200000, 'y'));
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    configure(server, false);
    writeLocal(QStringLiteral("FR3/kesik.FR3"), "eski");

    recorder().answer(mrYes);
    // An empty folder argument, since the entry names its own folder.
    FtpDownloadFiles(QStringLiteral("FR3\\kesik.FR3"), QString());
    EXPECT_EQ(local(QStringLiteral("FR3/kesik.FR3")), "eski");
    // The old content is intact and FR3 holds only the one name, hidden files included, so neither
    // a partial file nor a temporary one is left.
    EXPECT_EQ(localFiles(QStringLiteral("FR3")), QStringList { QStringLiteral("kesik.FR3") });
    ASSERT_TRUE(downloadWindow());
    EXPECT_TRUE(downloadWindow()->mmGelmedi->toPlainText().startsWith(
        path(QStringLiteral("FR3/kesik.FR3")) + " alınamadı..Nedeni: "));
    // Nothing is reported as downloaded.
    EXPECT_TRUE(downloadWindow()->mmGeldi->toPlainText().isEmpty());
}

TEST_F(StdFtp, UploadRenamesTheSiteCopyBesideItAndSaysWhenAFileFailed)
{
    FtpServer server(FtpServer::Mode::Plain, User, Password);
    server.put(QStringLiteral("FR3/A.FR3"), "sitedeki");
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    configure(server, false);
    writeLocal(QStringLiteral("FR3/A.FR3"), "benim");
    writeLocal(QStringLiteral("FR3/YENI.FR3"), "yeni");

    recorder().answer(mrYes);
    // The list includes FR3\YOK.FR3, which does not exist locally, so one entry must fail while
    // the others go up.
    EXPECT_TRUE(
        FtpUploadFiles(QStringLiteral("FR3\\A.FR3;FR3\\YOK.FR3;YENI.FR3"), QStringLiteral("FR3")));
    EXPECT_EQ(server.get(QStringLiteral("FR3/A.FR3")), "benim");
    // The replaced copy sits in the file's own folder.
    EXPECT_EQ(server.get(QStringLiteral("FR3/SIL_A.FR3") + Stamp), "sitedeki");
    EXPECT_EQ(server.get(QStringLiteral("FR3/YENI.FR3")), "yeni");
    // When any file fails, the message opens with the failure list.
    EXPECT_TRUE(lastMessage().startsWith(u"Aktarılamayan dosyalar var:\n"))
        << lastMessage().toStdString();
    EXPECT_TRUE(
        lastMessage().contains(path(QStringLiteral("FR3/YOK.FR3")) + " gönderilemedi.Nedeni: "));
    // No success wording when a file failed.
    EXPECT_FALSE(lastMessage().contains(u"başarı"));

    // A list that fully arrives says so; an upload of a site backup's name is not skipped.
    writeLocal(QStringLiteral("FR3/SIL_C.FR3"), "c");
    recorder().answer(mrYes);
    EXPECT_TRUE(FtpUploadFiles(QStringLiteral("SIL_C.FR3"), QStringLiteral("FR3")));
    EXPECT_EQ(server.get(QStringLiteral("FR3/SIL_C.FR3")), "c");
    EXPECT_EQ(lastMessage(), u"Dosyalar başarı ile yüklendi.");
}

TEST_F(StdFtp, UploadToASiteThatRefusesRenamesOverwritesAndLeavesNoTemporaryFile)
{
    // A login that may store and list but neither rename nor delete.
    FtpServer server(FtpServer::Mode::Plain, User, Password);
    // The permission letters the test server is given for this login.
    server.setPermissions(QStringLiteral("elrwm"));
    server.put(QStringLiteral("FR3/A.FR3"), "sitedeki");
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    configure(server, false);
    writeLocal(QStringLiteral("FR3/A.FR3"), "benim");
    writeLocal(QStringLiteral("FR3/B.FR3"), "yeni");

    recorder().answer(mrYes);
    EXPECT_TRUE(FtpUploadFiles(QStringLiteral("FR3\\A.FR3;FR3\\B.FR3"), QStringLiteral("FR3")));
    EXPECT_EQ(lastMessage(), u"Dosyalar başarı ile yüklendi.");
    EXPECT_EQ(server.get(QStringLiteral("FR3/A.FR3")), "benim");
    EXPECT_EQ(server.get(QStringLiteral("FR3/B.FR3")), "yeni");
    // Only the two uploaded names are on the site, so no backup or temporary file remains.
    EXPECT_EQ(QDir(server.path(QStringLiteral("FR3"))).entryList(QDir::Files, QDir::Name),
        QStringList({ QStringLiteral("A.FR3"), QStringLiteral("B.FR3") }));
}

TEST_F(StdFtp, FolderDownloadCopiesTheTreeAndRefusesATargetOutsideTheProgramFolder)
{
    FtpServer server(FtpServer::Mode::Plain, User, Password);
    server.put(QStringLiteral("TSR/a.tsr"), "a");
    server.put(QStringLiteral("TSR/alt/b.tsr"), "b");
    server.put(QStringLiteral("TSR/alt/daha/c.tsr"), "c");
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    configure(server, false);
    writeLocal(QStringLiteral("TSR/a.tsr"), "eski a");

    recorder().answer(mrYes);
    // Downloads the site's TSR tree, with nested folders, into the local TSR.
    EXPECT_TRUE(FtpDownloadDirectory(QStringLiteral("TSR"), QStringLiteral("TSR")));
    EXPECT_EQ(
        recorder().messages.first().text, u"ftp sitesinden TSR dizini indirilecek. Emin misiniz?");
    EXPECT_EQ(local(QStringLiteral("TSR/a.tsr")), "a");
    // The replaced local file is kept with Stamp, as with single files.
    EXPECT_EQ(local(QStringLiteral("TSR/a.tsr") + Stamp), "eski a");
    EXPECT_EQ(local(QStringLiteral("TSR/alt/b.tsr")), "b");
    EXPECT_EQ(local(QStringLiteral("TSR/alt/daha/c.tsr")), "c");
    EXPECT_EQ(lastMessage(), u"ftp sitesinden TSR dizini indirildi.");

    // Three targets outside the program folder: a parent step, an absolute path, and a path that
    // climbs out through "..". Each must be refused with the message.
    for (const char *outside : { "../dışarı", "/tmp/dışarı", "TSR/../../dışarı" }) {
        recorder().clear();
        recorder().answer(mrYes);
        FtpDownloadDirectory(QStringLiteral("TSR"), QString::fromUtf8(outside));
        EXPECT_TRUE(lastMessage().contains(u"geçersiz klasör yolu")) << outside;
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("../dışarı"))));
}

// Qt reads a name that begins with ":" as one of its resources: such a file from the site would
// land beside the program's current folder, outside the target.
TEST_F(StdFtp, FolderDownloadRefusesSiteNamesThatBeginWithAColon)
{
    FtpServer server(FtpServer::Mode::Plain, User, Password);
    server.put(QStringLiteral("TSR/a.tsr"), "a");
    server.put(QStringLiteral("TSR/:kaynak.tsr"), "site");
    server.put(QStringLiteral("TSR/:alt/b.tsr"), "b");
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    configure(server, false);
    // The current folder is moved to DB, so a name resolved against the current folder would land
    // there and show up in the check below.
    const QString current = QDir::currentPath();
    QDir::setCurrent(path(QStringLiteral("DB")));

    recorder().answer(mrYes);
    FtpDownloadDirectory(QStringLiteral("TSR"), QStringLiteral("TSR"));
    // Restored before the checks, so later tests resolve relative paths as before.
    QDir::setCurrent(current);
    EXPECT_EQ(local(QStringLiteral("TSR/a.tsr")), "a");
    EXPECT_EQ(localFiles(QStringLiteral("TSR")), QStringList { QStringLiteral("a.tsr") });
    // No name beginning with ":" reached DB.
    EXPECT_TRUE(QDir(path(QStringLiteral("DB"))).entryList({ QStringLiteral(":*") }).isEmpty());
    // Said as refused, not as downloaded.
    const QString said = lastMessage();
    EXPECT_TRUE(said.startsWith(u"Aktarılamayan dosyalar var:")) << said.toStdString();
    EXPECT_TRUE(said.contains(u"TSR/:kaynak.tsr indirilemedi")) << said.toStdString();
    EXPECT_TRUE(said.contains(u"TSR/:alt indirilemedi")) << said.toStdString();
}

TEST_F(StdFtp, ListEntriesThatLeadOutOfTheProgramFolderAreRefused)
{
    FtpServer server(FtpServer::Mode::Plain, User, Password);
    server.put(QStringLiteral("x.txt"), "x");
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    configure(server, false);
    recorder().answer(mrYes);
    // A parent step and an absolute path in the list; each must give its own line ending in the
    // refusal text.
    FtpDownloadFiles(QStringLiteral("..\\x.txt;/etc/x.txt"), QString());
    ASSERT_TRUE(downloadWindow());
    const QStringList failed = downloadWindow()->mmGelmedi->toPlainText().split(u'\n');
    ASSERT_EQ(failed.size(), 2);
    for (const QString &line : failed)
        EXPECT_TRUE(line.endsWith(u"geçersiz dosya yolu")) << line.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("../x.txt"))));
}

TEST_F(StdFtp, DeclinedWrongPasswordAndUnreachableSiteTransferNothing)
{
    FtpServer server(FtpServer::Mode::Plain, User, Password);
    server.put(QStringLiteral("A.FR3"), "site");
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    configure(server, false);

    // Declining returns true, but nothing is fetched and no window opens.
    recorder().answer(mrNo);
    EXPECT_TRUE(FtpDownloadFiles(QStringLiteral("A.FR3"), QString()));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("A.FR3"))));
    EXPECT_FALSE(downloadWindow());

    // The site refuses the login: the window says why, and the service says it failed.
    configure(server, false, QStringLiteral("yanlis"));
    recorder().answer(mrYes);
    EXPECT_FALSE(FtpDownloadFiles(QStringLiteral("A.FR3"), QString()));
    ASSERT_TRUE(downloadWindow());
    EXPECT_EQ(downloadWindow()->statusText(), u"FTP ye bağlanılamadı");
    EXPECT_TRUE(
        downloadWindow()->mmGelmedi->toPlainText().startsWith(u"FTP ye bağlanılamadı....Nedeni: "));
    // The window's reason must not contain the password that was typed.
    EXPECT_FALSE(downloadWindow()->mmGelmedi->toPlainText().contains(u"yanlis"));
    // The ini file that holds the password has no read or write bits for group or others.
    EXPECT_EQ(QFile::permissions(sdm().IniFilePath(QStringLiteral("Ftp")))
            & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
        QFile::Permissions());
    recorder().answer(mrYes);
    EXPECT_FALSE(FtpUploadFiles(QStringLiteral("A.FR3"), QString()));
    EXPECT_TRUE(lastMessage().startsWith(u"ftp sitesine bağlanılamadı."));

    // A user without the edit right on the FTP window is refused, even with no password set.
    UserLevel = 2;
    sdm().ClearRightsCache();
    recorder().clear();
    EXPECT_THROW(FtpUploadFiles(QStringLiteral("A.FR3"), QString()), ui::SilentAbort);
    EXPECT_EQ(lastMessage(), u"Tasarım Degistirme Yetkiniz Sistemde Bulunamadı.");
    // A single message shows the refusal came before the confirmation question.
    EXPECT_EQ(recorder().messages.size(), 1) << "refused before any question";
    UserLevel = 5;
    sdm().ClearRightsCache();

    // The operation password guards each service.
    sdm().WriteConfigFor(QStringLiteral("Sistem"),
        QStringLiteral("İnternetten Güncelleme Şifreniz"), QStringLiteral("doğru"));
    openers::PasswordPrompt() = [](const QString &, QString &typed) {
        typed = QStringLiteral("yanlış");
        return true;
    };
    recorder().clear();
    EXPECT_THROW(FtpDownloadFiles(QStringLiteral("A.FR3"), QString()), ui::SilentAbort);
    EXPECT_EQ(lastMessage(), u"Tasarım Degistirme Yetkiniz Sistemde Bulunamadı.");
    EXPECT_THROW(
        FtpDownloadDirectory(QStringLiteral("TSR"), QStringLiteral("TSR")), ui::SilentAbort);
    EXPECT_EQ(lastMessage(), u"Dizin Indirme Yetkiniz Sistemde Bulunamadı.");
}

TEST(SplitFileList, KeepsTwentyEntriesOfAHundredCharactersAndSaysWhatItLeftOut)
{
    QStringList many;
    // 25 entries, five more than the twenty that are kept.
    for (int i = 1; i <= 25; ++i)
        many << QStringLiteral("FR3\\R%1.FR3").arg(i);
    // 4 + 120 = 124 characters, over the hundred allowed, so this entry is dropped with a note.
    const QString longEntry = QStringLiteral("FR3\\") + QString(120, u'x');
    struct Case
    {
        QString list;
        int kept;
        int notes;
        QString first;
    } cases[] = {
        { many.join(u';'), 20, 5, QStringLiteral("FR3\\R1.FR3") },
        { QStringLiteral(";A.FR3;; B.FR3 ;"), 2, 0, QStringLiteral("A.FR3") },
        { longEntry + QStringLiteral(";C.FR3"), 1, 1, QStringLiteral("C.FR3") },
        { QString(), 0, 0, QString() },
    };
    for (const Case &c : cases) {
        QStringList notes;
        const QStringList entries = SplitFileList(c.list, &notes);
        EXPECT_EQ(entries.size(), c.kept) << c.list.toStdString();
        EXPECT_EQ(notes.size(), c.notes) << c.list.toStdString();
        if (c.kept) {
            EXPECT_EQ(entries.first(), c.first);
        }
    }
    QStringList notes;
    SplitFileList(many.join(u';'), &notes);
    // The first note names the 21st entry, the first one left out.
    EXPECT_TRUE(notes.first().startsWith(u"FR3\\R21.FR3 : "));
}

TEST_F(StdFtp, SetupArchiveIsFetchedAndUnpackedInsideItsFolderOnly)
{
    FtpServer server(FtpServer::Mode::Plain, User, Password);
    const QString good = path(QStringLiteral("good.zip"));
    // Zip archives served under the name Kurulum.rar; the evil one has a member that climbs two
    // folders up.
    makeArchive(good, "zip", { { "KURULUM/oku.txt", "merhaba", {} }, { "setup.ini", "[a]", {} } });
    const QString evil = path(QStringLiteral("evil.zip"));
    makeArchive(evil, "zip", { { "zararsiz.txt", "1", {} }, { "../../disari.txt", "kötü", {} } });
    QFile g(good), e(evil);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly) && e.open(QIODevice::ReadOnly));
    server.put(QStringLiteral("setup/Kurulum.rar"), g.readAll());
    server.put(QStringLiteral("kotu/Kurulum.rar"), e.readAll());
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    configure(server, false);
    writeLocal(QStringLiteral("Guncelleme/Kurulum.exe"), "eski exe");

    TFStdFtp window;
    // Fetches setup/Kurulum.rar and unpacks it into Guncelleme.
    EXPECT_TRUE(window.FTPdenVersiyonYukle(QString(), QString(), QStringLiteral("Kurulum"),
        QStringLiteral("Guncelleme"), QStringLiteral("setup"), QString()));
    EXPECT_EQ(local(QStringLiteral("Guncelleme/KURULUM/oku.txt")), "merhaba");
    EXPECT_EQ(local(QStringLiteral("Guncelleme/setup.ini")), "[a]");
    // The old exe is kept as "Kurulum.exe_" plus Stamp without its leading underscore, so only one
    // underscore separates the two.
    EXPECT_EQ(local(QStringLiteral("Guncelleme/Kurulum.exe_") + Stamp.mid(1)), "eski exe");
    EXPECT_TRUE(window.mmGelmedi->toPlainText().isEmpty())
        << window.mmGelmedi->toPlainText().toStdString();

    // A path out of the folder refuses the whole archive: not even the harmless file lands.
    TFStdFtp second;
    // The second window fetches the archive from the "kotu" folder on the site, unpacking into
    // Kotu.
    EXPECT_FALSE(second.FTPdenVersiyonYukle(QString(), QString(), QStringLiteral("Kurulum"),
        QStringLiteral("Kotu"), QStringLiteral("kotu"), QString()));
    EXPECT_TRUE(second.mmGelmedi->toPlainText().contains(u"Arşiv reddedildi"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Kotu/zararsiz.txt"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("../disari.txt"))));
}

TEST_F(StdFtp, ArchivesLeadingOutOfTheTargetAreRefusedWhole)
{
    const QString target = path(QStringLiteral("hedef"));
    struct Case
    {
        const char *name;
        QList<Entry> entries;
        bool refused;
    } cases[] = {
        { "plain tar", { { "a/b.txt", "b", {} } }, false },
        { "dot-dot", { { "ok.txt", "1", {} }, { "a/../../x.txt", "x", {} } }, true },
        { "absolute", { { "/tmp/vorlane-x.txt", "x", {} } }, true },
        { "link out", { { "baglanti", {}, "../../etc" } }, true },
        { "link in", { { "a/ic", {}, "../ok.txt" }, { "ok.txt", "1", {} } }, false },
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString file = path(QStringLiteral("t%1.tar").arg(++n));
        // "pax" is libarchive's name for the POSIX tar format, which keeps links and long names.
        makeArchive(file, "pax", c.entries);
        // Each case unpacks into its own folder, hedef1, hedef2 and so on, so one case's files
        // cannot affect another's check.
        const QString into = target + QString::number(n);
        bool refused = false;
        QString why;
        try {
            sys::extractArchive(file, into);
        } catch (const sys::ArchiveError &e) {
            refused = true;
            why = e.text();
        }
        EXPECT_EQ(refused, c.refused) << c.name << " " << why.toStdString();
        if (c.refused) {
            // A refused archive leaves its target without any file.
            EXPECT_TRUE(QDir(into).isEmpty()) << c.name;
        }
    }
    // The first case, unpacked with its subfolder.
    EXPECT_EQ(local(QStringLiteral("hedef1/a/b.txt")), "b");
    // The absolute member was not written at its absolute path.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/vorlane-x.txt")));
}

} // namespace
