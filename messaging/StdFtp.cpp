/*
 * Runs FTP transfers for the program and reports them in a TFStdFtp window: files go down from the
 * site or up to it, a remote folder tree comes down, and a set-up archive is fetched and unpacked.
 * Each public service first checks the edit right and the operation password, then splits and
 * confirms the list, and then makes the window connect through ftpConnect. After that it sends
 * each entry through placeOfEntry and the _ftpSetup methods, which confine local paths to
 * LocalBase with localPath. Results go to the mmGeldi memo and failures to mmGelmedi, and the
 * services that own their window show its failures before it is destroyed.
 */
#include "messaging/StdFtp.h"

#include "core/SDM.h"
#include "platform/sys/Archive.h"
#include "platform/sys/Clock.h"
#include "platform/sys/PrivateFile.h"
#include "platform/ui/ModalResult.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <memory>

namespace {

// The config section that ftpConnect reads the local base folder and the per-module remote folders
// from.
const QString Params = QStringLiteral("ftp params");
constexpr int MaxEntries = 20;
constexpr int MaxEntryLength = 100;

// Falls back to the untranslated text when FSDM is null, so the window can be used without the
// data module.
QString tr_(const QString &text)
{
    return FSDM ? FSDM->TranslateOrKeep(text) : text;
}

// The reason a failure line gives: in the user's words; libcurl's and the server's texts go to
// the error log.
QString reason(const net::FtpError &e)
{
    // The text is logged only when it differs from the user's words, so the same text is not
    // written twice.
    const QString words = e.inWords();
    if (FSDM && words != e.text())
        FSDM->WriteErrorLog(words + QLatin1Char(' ') + e.text());
    return words;
}

QString withSlash(QString folder)
{
    // Backslashes are turned into slashes so local and remote folders join the same way. For
    // example, "FR3\Sub" becomes "FR3/Sub/", and an empty folder stays empty, so it adds nothing
    // when prefixed.
    folder.replace(u'\\', u'/');
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// "FR3\A.FR3" -> ("FR3\", "A.FR3"); a name alone has no folder.
QPair<QString, QString> splitEntry(const QString &entry)
{
    // The later of the two separators counts, so mixed paths split correctly. For "A/B\C.FR3" the
    // cut is at 3, giving ("A/B\", "C.FR3"). When neither separator is present, lastIndexOf gives
    // -1 for both.
    const int cut = std::max(entry.lastIndexOf(u'\\'), entry.lastIndexOf(u'/'));
    if (cut < 0)
        return { QString(), entry };
    return { entry.left(cut + 1), entry.mid(cut + 1) };
}

TFStdFtp *openDownloadWindow()
{
    // Only the shared download window named "FStdFtp" is reused. The upload and folder services
    // rename theirs, so those windows are never picked up here.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<TFStdFtp *>(w);
            window && window->objectName() == u"FStdFtp")
            return window;
    return new TFStdFtp(QApplication::activeWindow());
}

// The download window stays after the call; over a modal window it must be modal itself, or
// its "Kapat" could not be pressed.
void takeInputOverModals(TFStdFtp &window)
{
    // Called only while the window is still hidden, before show, so the modality set here takes
    // effect when it opens.
    if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != &window)
        window.setWindowModality(Qt::ApplicationModal);
}

} // namespace

QStringList SplitFileList(const QString &list, QStringList *notes)
{
    QStringList entries;
    for (const QString &part : list.split(u';')) {
        const QString entry = part.trimmed();
        if (entry.isEmpty())
            continue;
        // The count check comes before the length check, so once 20 entries are taken, every later
        // entry, long or not, gets the count note. Over-long entries are not counted toward the
        // 20. For example, with 25 short entries, the last 5 are noted.
        if (entries.size() == MaxEntries) {
            if (notes)
                *notes << entry
                        + QStringLiteral(" : listede en çok 20 dosya olabilir, aktarılmadı");
            continue;
        }
        if (entry.size() > MaxEntryLength) {
            if (notes)
                *notes << entry + QStringLiteral(" : 100 karakterden uzun, aktarılmadı");
            continue;
        }
        entries << entry;
    }
    return entries;
}

TFStdFtp::TFStdFtp(QWidget *parent)
    : TFormML(parent)
{
    setObjectName(QStringLiteral("FStdFtp"));
    setWindowTitle(QStringLiteral("ftp bağlantısı"));
    auto *layout = new QVBoxLayout(this);
    Image1 = new QProgressBar(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setTextVisible(false);
    // A range of 0 to 1 shows an idle bar; setBusy switches it to 0 to 0, which makes it an
    // indeterminate busy indicator.
    Image1->setRange(0, 1);
    layout->addWidget(Image1);

    auto *split = new QSplitter(Qt::Vertical, this);
    auto *arrived = new QWidget(split);
    auto *arrivedLayout = new QVBoxLayout(arrived);
    arrivedLayout->setContentsMargins(0, 0, 0, 0);
    arrivedLayout->addWidget(new QLabel(QStringLiteral("Aktarılanlar"), arrived));
    auto *failed = new QWidget(split);
    auto *failedLayout = new QVBoxLayout(failed);
    failedLayout->setContentsMargins(0, 0, 0, 0);
    failedLayout->addWidget(new QLabel(QStringLiteral("Aktarılamayanlar"), failed));
    mmGeldi = new QPlainTextEdit(arrived);
    mmGeldi->setObjectName(QStringLiteral("mmGeldi"));
    mmGeldi->setReadOnly(true);
    mmGelmedi = new QPlainTextEdit(failed);
    mmGelmedi->setObjectName(QStringLiteral("mmGelmedi"));
    mmGelmedi->setReadOnly(true);
    arrivedLayout->addWidget(mmGeldi);
    failedLayout->addWidget(mmGelmedi);
    layout->addWidget(split, 1);

    pnlStatus = new QWidget(this);
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    auto *status = new QHBoxLayout(pnlStatus);
    status->setContentsMargins(0, 0, 0, 0);
    lblStatus = new QLabel(pnlStatus);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    btnKapat = new QPushButton(QStringLiteral("&Kapat"), pnlStatus);
    btnKapat->setObjectName(QStringLiteral("btnKapat"));
    btnKapat->setAutoDefault(false);
    status->addWidget(lblStatus, 1);
    status->addWidget(btnKapat);
    layout->addWidget(pnlStatus);
    connect(btnKapat, &QPushButton::clicked, this, &TFStdFtp::btnKapatClick);
    resize(560, 420);
    // A provisional base so that localPath works even before ftpConnect runs; ftpConnect replaces
    // it from the config.
    if (FSDM)
        LocalBase = withSlash(FSDM->GetProgramFolder());
}

TFStdFtp::~TFStdFtp()
{
    // Disconnects here as well, because the upload and folder services destroy the window through
    // unique_ptr without pressing Kapat.
    if (ftp.connected())
        ftp.disconnect();
}

QString TFStdFtp::stamp()
{
    // Starts with an underscore so it can be appended straight to a file name as a suffix for a
    // kept copy.
    return sys::Clock::now().toString(QStringLiteral("_dd_MM_yyyy__hh_mm_ss"));
}

void TFStdFtp::setStatus(const QString &text)
{
    lblStatus->setText(text);
    // Transfers block the GUI thread, so events are pumped here to repaint the label. User input
    // is excluded so clicks cannot start another operation mid-transfer.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString TFStdFtp::statusText() const
{
    return lblStatus->text();
}

void TFStdFtp::clearMemos()
{
    mmGeldi->clear();
    mmGelmedi->clear();
    lblStatus->clear();
}

void TFStdFtp::setBusy(bool busy)
{
    Image1->setRange(0, busy ? 0 : 1);
}

void TFStdFtp::addDone(const QString &text)
{
    mmGeldi->appendPlainText(text);
}

void TFStdFtp::addFailed(const QString &text)
{
    mmGelmedi->appendPlainText(text);
}

QString TFStdFtp::localPath(const QString &relative) const
{
    QString rel = relative;
    rel.replace(u'\\', u'/');
    // Rejects empty paths, rooted paths and drive-qualified forms such as "C:x", whose second
    // character is a colon, before any joining.
    if (rel.isEmpty() || rel.startsWith(u'/') || QDir::isAbsolutePath(rel)
        || (rel.size() > 1 && rel[1] == u':'))
        return {};
    // Any ".." part is refused outright rather than resolved, so even a name that would end up
    // back inside the base is rejected.
    for (const QString &part : rel.split(u'/', Qt::SkipEmptyParts))
        if (part == QLatin1String(".."))
            return {};
    const QString base = QDir::cleanPath(LocalBase);
    const QString path = QDir::cleanPath(base + u'/' + rel);
    // The final prefix check also rejects paths that clean to the base itself. With LocalBase
    // "C:/P/", "FR3\A.FR3" gives "C:/P/FR3/A.FR3", while "." cleans to "C:/P" and yields an empty
    // result.
    return path.startsWith(base + u'/') ? path : QString();
}

bool TFStdFtp::ftpConnect(const QString &host, const QString &user, const QString &password)
{
    // Starts from the stored site settings each time; only arguments that are not empty override
    // them.
    Settings = FtpSiteSettings(*FSDM);
    if (!host.isEmpty())
        Settings.host = host;
    if (!user.isEmpty())
        Settings.userName = user;
    if (!password.isEmpty())
        Settings.password = password;
    const QString local = FSDM->ReadConfig(Params, QStringLiteral("Yerel Ana Klasor"), QString());
    LocalBase = withSlash(local.trimmed().isEmpty() ? FSDM->GetProgramFolder() : local.trimmed());
    // A module number above zero takes its remote folder from the config key for that module;
    // otherwise the running program's name is the remote folder.
    RemoteBase = ActiveModuleNo > 0 ? FSDM->ReadConfig(
                     Params, QStringLiteral("Modul %1 Klasoru").arg(ActiveModuleNo), QString())
                                    : RunningProgramName;
    RemoteBase = withSlash(RemoteBase.trimmed());

    setStatus(QStringLiteral("Ftp Server a bağlanılıyor..."));
    bool connected = false;
    try {
        // An empty host is thrown as an FtpError so it takes the same reporting path as a failed
        // connect.
        if (Settings.host.isEmpty())
            throw net::FtpError(QStringLiteral("[ftp params] \"host II\" boş"));
        ftp.setSettings(Settings);
        ftp.connect();
        connected = true;
    } catch (const net::FtpError &e) {
        addFailed(
            tr_(QStringLiteral("FTP ye bağlanılamadı....Nedeni: ")) + reason(e) + u' ' + RemoteBase);
    }
    // The status line reports the outcome either way; the failure reason itself is in mmGelmedi.
    setStatus(Settings.host + QStringLiteral(" FTP Server\"")
        + (connected ? QStringLiteral("ına Bağlanıldı. ") : QStringLiteral("ına Bağlanılamadı. ")));
    return connected;
}

bool TFStdFtp::DosyaYukle(const QString &remote, const QString &local)
{
    QString target = remote;
    target.replace(u'\\', u'/');
    setStatus(local + QStringLiteral(" internete gönderiliyor."));
    const QString folder = splitEntry(target).first;
    // The remote folder is created before the upload. If that fails silently, the upload fails in
    // its place and is reported there.
    if (!folder.isEmpty())
        ftpMakeDir(folder);
    try {
        if (!QFileInfo(local).isFile())
            throw net::FtpError(QStringLiteral("dosya yok"));
        // The copy on the site is kept beside it, and stays in place when the upload fails.
        UploadKeepingOld(ftp, local, target, stamp());
    } catch (const net::FtpError &e) {
        addFailed(local + tr_(QStringLiteral(" gönderilemedi.Nedeni: ")) + reason(e));
        return false;
    }
    addDone(local + tr_(QStringLiteral(" dosyasi yüklendi.")));
    return true;
}

bool TFStdFtp::DosyaIndir(const QString &remote, const QString &local)
{
    QString source = remote;
    source.replace(u'\\', u'/');
    setStatus(QFileInfo(local).fileName() + QStringLiteral(" ftp sitesinden indiriliyor."));
    try {
        // An existing local file is kept under its name plus stamp(). No copy is asked for when
        // nothing is there to replace.
        const QString keepOld = QFileInfo::exists(local) ? local + stamp() : QString();
        ftp.download(source, local, keepOld);
    } catch (const net::FtpError &e) {
        // The old file stays as it was; the partial download is gone with the client's
        // temporary file.
        addFailed(e.missingFile()
                ? local + tr_(QStringLiteral(" alınamadı..Nedeni: FTP sitesinde bu dosya yok "))
                : local + tr_(QStringLiteral(" alınamadı..Nedeni: ")) + reason(e));
        return false;
    }
    addDone(local + tr_(QStringLiteral(" dosyasi indirildi.")));
    return true;
}

bool TFStdFtp::DizinIndir(const QString &remoteFolder, const QString &localFolder)
{
    QString folder = remoteFolder;
    folder.replace(u'\\', u'/');
    try {
        if (!ftp.connected())
            throw net::FtpError(QStringLiteral("Bağlı Değil"));
        setStatus(folder + QStringLiteral(" dizini indiriliyor."));
        const net::FtpFolderResult result = ftp.downloadFolder(
            folder, localFolder, [](const QString &file) { return file + stamp(); });
        for (const QString &file : result.downloaded)
            addDone(file + tr_(QStringLiteral(" dosyasi indirildi.")));
        for (const net::FtpFailure &failure : result.failed) {
            addFailed(failure.remote + tr_(QStringLiteral(" indirilemedi")) + QStringLiteral(" (")
                + failure.reason + u')');
            if (FSDM && !failure.details.isEmpty())
                FSDM->WriteErrorLog(failure.remote + QLatin1Char(' ') + failure.details);
        }
        // Returns true even when some files failed, since those are listed one by one. False means
        // the whole folder could not be fetched.
        return true;
    } catch (const net::FtpError &e) {
        addFailed(folder + tr_(QStringLiteral(" alınamadı...Nedeni: ")) + reason(e));
        return false;
    }
}

bool TFStdFtp::ftpChangeDir(const QString &aPath)
{
    QString path = aPath;
    path.replace(u'\\', u'/');
    try {
        // Listing proves the folder exists before m_cwd changes. On failure, m_cwd keeps its
        // previous value and the result is still true.
        ftp.list(path); // the folder must be there
        m_cwd = withSlash(path);
    } catch (const net::FtpError &e) {
        addFailed(path + tr_(QStringLiteral(" alınamadı...Nedeni: ")) + reason(e));
    }
    return true;
}

bool TFStdFtp::ftpMakeDir(const QString &aPath)
{
    try {
        ftp.makeFolder(aPath);
    } catch (const net::FtpError &) {
        // A folder that cannot be made shows up as the transfer's own failure.
    }
    return true;
}

bool TFStdFtp::FTPdenVersiyonYukle(const QString &Ahost, const QString &Ausername,
    const QString &aSetupFile, const QString &aLocalPath, const QString &aFtpPath,
    const QString &Apassword)
{
    if (!ftpConnect(Ahost, Ausername, Apassword))
        return false;
    ftpChangeDir(aFtpPath);
    const QString setup = net::FtpClient::safeFileName(aSetupFile);
    const QString folder
        = aLocalPath.trimmed().isEmpty() ? QDir::cleanPath(LocalBase) : localPath(aLocalPath);
    // A set-up name that safeFileName had to alter is refused rather than used in its altered
    // form. An empty folder from localPath means the path led out of LocalBase.
    if (setup.isEmpty() || setup != aSetupFile.trimmed() || folder.isEmpty()) {
        addFailed(aLocalPath + u'/' + aSetupFile + tr_(QStringLiteral(" alınamadı")));
        return false;
    }
    QDir().mkpath(folder);
    const QString base = folder + u'/' + setup;
    const QString when = stamp();
    // Existing .exe and .rar files are renamed aside before the download. when.mid(1) drops the
    // stamp's leading underscore because one is added here, so "SETUP.exe" becomes
    // "SETUP.exe_dd_MM_yyyy__hh_mm_ss".
    for (const char *extension : { ".exe", ".rar" }) {
        const QString file = base + QLatin1String(extension);
        if (QFileInfo::exists(file))
            QFile::rename(file, file + u'_' + when.mid(1));
    }
    const QString archive = base + QStringLiteral(".rar");
    try {
        // m_cwd is empty unless ftpChangeDir succeeded, in which case the archive is looked up in
        // that folder.
        ftp.download(m_cwd + setup + QStringLiteral(".rar"), archive);
    } catch (const net::FtpError &e) {
        addFailed(setup + QStringLiteral(".rar") + tr_(QStringLiteral(" alınamadı"))
            + QStringLiteral(": ") + reason(e));
        return false;
    }
    try {
        for (const QString &file : sys::extractArchive(archive, folder))
            addDone(file);
    } catch (const sys::ArchiveError &e) {
        addFailed(e.text());
        return false;
    }
    return true;
}

bool TFStdFtp::DosyaYukle_ftpSetup(
    const QString &remoteName, const QString &localName, const QString &folder)
{
    // The folder prefix comes from placeOfEntry and ends with a separator, so "FR3\" plus "A.FR3"
    // becomes the relative path "FR3\A.FR3".
    const QString local = localPath(folder + localName);
    if (local.isEmpty()) {
        addFailed(folder + localName + tr_(QStringLiteral(" gönderilemedi.Nedeni: "))
            + QStringLiteral("geçersiz dosya yolu"));
        return false;
    }
    // The remote path mirrors the local one under RemoteBase, with the folder's backslashes turned
    // into slashes: RemoteBase + "FR3/" + name.
    return DosyaYukle(RemoteBase + withSlash(folder) + remoteName, local);
}

bool TFStdFtp::DosyaIndir_ftpSetup(
    const QString &remoteName, const QString &localName, const QString &folder)
{
    const QString local = localPath(folder + localName);
    if (local.isEmpty()) {
        addFailed(folder + localName + tr_(QStringLiteral(" alınamadı..Nedeni: "))
            + QStringLiteral("geçersiz dosya yolu"));
        return false;
    }
    return DosyaIndir(RemoteBase + withSlash(folder) + remoteName, local);
}

void TFStdFtp::btnKapatClick()
{
    if (ftp.connected())
        ftp.disconnect();
    close();
}

void TFStdFtp::FormDestroy()
{
    if (ftp.connected())
        ftp.disconnect();
    // Disconnects before the base class tears the form down, so the connection does not outlive
    // it.
    setStatus(QStringLiteral("İşlem Tamamlandı."));
    TFormML::FormDestroy();
}

// ---- the services ----

namespace {

QString confirmList(const QStringList &entries)
{
    return entries.join(u'\n');
}

// Folder and name of a list entry: the entry's own folder, or the default one.
QPair<QString, QString> placeOfEntry(const QString &entry, const QString &defaultFolder)
{
    // For example, "A.FR3" with the default "FR3" gives ("FR3\", "A.FR3"), and "X\B.FR3" keeps its
    // own folder "X\". With no default, the folder stays empty.
    auto [folder, name] = splitEntry(entry);
    if (folder.isEmpty())
        folder = defaultFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'\\') && !folder.endsWith(u'/'))
        folder += u'\\';
    return { folder, name };
}

// The failures of a window that goes away with the call, said before it does.
void reportFailures(TFStdFtp &window, const QString &success)
{
    // Must be called while the window still exists, since the callers' unique_ptr destroys it on
    // return.
    const QString failed = window.mmGelmedi->toPlainText().trimmed();
    if (failed.isEmpty())
        FSDM->ShowMsg(success);
    else
        FSDM->ShowMsg(QStringLiteral("Aktarılamayan dosyalar var:\n") + failed);
}

// The site's files change what every station runs, so beside the operation password (which
// lets anyone through while it is empty) the user needs the edit right on the FTP window.
void checkTransferRight(const QString &refusal)
{
    // This runs before the password question, so a user without the right is refused before being
    // asked for it.
    if (!FSDM->HasEditRight(FSDM->UserG, QStringLiteral("ftp bağlantısı")))
        FSDM->ShowErrorAndAbort(refusal);
}

} // namespace

bool FtpDownloadFiles(const QString &fileList, const QString &defaultFolder)
{
    checkTransferRight(QStringLiteral("Tasarım Degistirme Yetkiniz Sistemde Bulunamadı."));
    if (!FSDM->AskOperationPassword(QStringLiteral("İnternetten Güncelleme Şifreniz")))
        FSDM->ShowErrorAndAbort(QStringLiteral("Tasarım Degistirme Yetkiniz Sistemde Bulunamadı."));
    QStringList notes;
    const QStringList entries = SplitFileList(fileList, &notes);
    if (!FSDM->ConfirmMsg(QStringLiteral("ftp sitesinden dosyalar indirilecek. Emin misiniz?\n")
            + confirmList(entries)))
        return true;
    TFStdFtp *window = openDownloadWindow();
    if (!window->isVisible())
        takeInputOverModals(*window);
    window->clearMemos();
    // Kapat is hidden during the transfer so the window cannot be closed mid-run, and it is shown
    // again at the end. The shared window stays open afterwards to show the memos.
    window->btnKapat->hide();
    window->show();
    window->setBusy(true);
    bool result = true;
    if (window->ftpConnect()) {
        // List notes are added only after a successful connect. On a failed connect, only the
        // connect failure is listed.
        for (const QString &note : notes)
            window->mmGelmedi->appendPlainText(note);
        for (const QString &entry : entries) {
            const auto [folder, name] = placeOfEntry(entry, defaultFolder);
            // The site's own backups are never fetched.
            if (name.contains(QLatin1String("SIL_")))
                continue;
            window->DosyaIndir_ftpSetup(name, name, folder);
        }
        window->setStatus(QStringLiteral("Aktarım Bitti"));
    } else {
        window->setStatus(QStringLiteral("FTP ye bağlanılamadı"));
        result = false;
    }
    window->setBusy(false);
    window->btnKapat->show();
    return result;
}

bool FtpUploadFiles(const QString &fileList, const QString &defaultFolder)
{
    checkTransferRight(QStringLiteral("Tasarım Degistirme Yetkiniz Sistemde Bulunamadı."));
    if (!FSDM->AskOperationPassword(QStringLiteral("İnternete Yükleme Şifreniz")))
        FSDM->ShowErrorAndAbort(QStringLiteral("Tasarım Degistirme Yetkiniz Sistemde Bulunamadı."));
    QStringList notes;
    const QStringList entries = SplitFileList(fileList, &notes);
    if (!FSDM->ConfirmMsg(QStringLiteral("ftp sitesine dosyalar yüklecek. Emin misiniz?\n")
            + confirmList(entries)))
        return true;
    // A separate window is owned by this call and renamed so that openDownloadWindow never reuses
    // it. It is destroyed on return, which is why failures are shown in a message first.
    auto window = std::make_unique<TFStdFtp>(QApplication::activeWindow());
    window->setObjectName(QStringLiteral("FStdFtpYukle"));
    window->show();
    window->setBusy(true);
    if (!window->ftpConnect()) {
        // The window disappears right after this, so the connect failure is copied into the
        // message.
        FSDM->ShowMsg(QStringLiteral("ftp sitesine bağlanılamadı.\n")
            + window->mmGelmedi->toPlainText().trimmed());
        return false;
    }
    for (const QString &note : notes)
        window->mmGelmedi->appendPlainText(note);
    for (const QString &entry : entries) {
        const auto [folder, name] = placeOfEntry(entry, defaultFolder);
        window->DosyaYukle_ftpSetup(name, name, folder);
    }
    window->setBusy(false);
    reportFailures(*window, QStringLiteral("Dosyalar başarı ile yüklendi."));
    return true;
}

bool FtpDownloadDirectory(const QString &remoteFolder, const QString &localFolder)
{
    checkTransferRight(QStringLiteral("Dizin Indirme Yetkiniz Sistemde Bulunamadı."));
    if (!FSDM->AskOperationPassword(QStringLiteral("İnternetten Güncelleme Şifreniz")))
        FSDM->ShowErrorAndAbort(QStringLiteral("Dizin Indirme Yetkiniz Sistemde Bulunamadı."));
    if (!FSDM->ConfirmMsg(QStringLiteral("ftp sitesinden ") + remoteFolder
            + QStringLiteral(" dizini indirilecek. Emin misiniz?")))
        return true;
    auto window = std::make_unique<TFStdFtp>(QApplication::activeWindow());
    window->setObjectName(QStringLiteral("FStdFtpDizin"));
    window->show();
    window->setBusy(true);
    if (!window->ftpConnect()) {
        window->btnKapat->show();
        FSDM->ShowMsg(QStringLiteral("ftp sitesine bağlanılamadı.\n")
            + window->mmGelmedi->toPlainText().trimmed());
        return false;
    }
    // The local target must lie under LocalBase; otherwise nothing is downloaded and only the
    // refusal is listed.
    const QString local = window->localPath(localFolder);
    if (local.isEmpty())
        window->mmGelmedi->appendPlainText(
            localFolder + QStringLiteral(" alınamadı...Nedeni: geçersiz klasör yolu"));
    else
        window->DizinIndir(window->RemoteBase + withSlash(remoteFolder), local);
    window->setBusy(false);
    window->btnKapat->show();
    reportFailures(*window,
        QStringLiteral("ftp sitesinden ") + remoteFolder + QStringLiteral(" dizini indirildi."));
    return true;
}
