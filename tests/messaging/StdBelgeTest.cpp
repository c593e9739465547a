// The record documents window and its scanner window, with SANE's test backend as the scanner.
#include "core/Openers.h"
#include "core/SDM.h"
#include "data/DMStdTablo.h"
#include "data/VorlaneDB.h"
#include "forms/StdBelgeUi.h"
#include "platform/db/Query.h"
#include "platform/scan/OptionDialog.h"
#include "platform/scan/Scanner.h"
#include "platform/ui/Application.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"
#include "tests/support/HotelFixture.h"
#include "tests/support/OpenCommandRecorder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// SANE reads its configuration from a dll.conf naming `backends` ("test", or nothing) while
// this lives. SANE keeps the folder it first read for the whole process, so every test shares
// one folder and only the file changes.
class SaneConfig
{
public:
    // Saves whatever SANE_CONFIG_DIR held before, so the destructor can put it back, then rewrites
    // dll.conf with the one backend line and points the variable at the folder.
    explicit SaneConfig(const QByteArray &backends)
        : m_previous(qgetenv("SANE_CONFIG_DIR"))
    {
        // A function-local static, so the first SaneConfig creates the folder and every later one
        // reuses the same path. It is removed only when the process ends.
        static QTemporaryDir folder;
        QFile f(folder.filePath(QStringLiteral("dll.conf")));
        // Truncate drops the line the previous test wrote. An empty `backends` therefore leaves a
        // file holding only a newline, so no backend is named.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(backends + '\n');
        f.close();
        // encodeName gives the path in the local 8-bit encoding that environment variables take.
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(folder.path()));
    }
    ~SaneConfig()
    {
        // An empty saved value is handled as "was unset", so a variable that was set to an empty
        // string before ends up unset rather than empty.
        if (m_previous.isEmpty())
            qunsetenv("SANE_CONFIG_DIR");
        else
            qputenv("SANE_CONFIG_DIR", m_previous);
    }

private:
    // The value of SANE_CONFIG_DIR before construction, or empty if it was not set.
    QByteArray m_previous;
};

// Each test gets the hotel fixture, the tables of TFDMSTDTABLO and the folder of record 7 of
// KARTLAR. The process-wide file chooser hook is saved in SetUp and put back in TearDown, so one
// test's replacement chooser never reaches the next test.
class Documents : public HotelFixture
{
protected:
    void SetUp() override
    {
        HotelFixture::SetUp();
        // Creates the tables before any window is opened.
        sdm().CreateTablesFromModule<TFDMSTDTABLO>();
        // OpenFileChooser() is assignable, so it hands out the shared hook itself. Keeping a copy
        // here is what lets TearDown undo whatever lambda a test installs.
        m_chooser = TFStdBelge::OpenFileChooser();
        // The path ends with a slash, and tests build file names by plain concatenation, e.g.
        // folderPath + "a.txt".
        folderPath = path(QStringLiteral("BELGELER/FKartlar/7/"));
    }
    void TearDown() override
    {
        // Restored before the base TearDown, while the fixture is still whole.
        TFStdBelge::OpenFileChooser() = m_chooser;
        HotelFixture::TearDown();
    }
    // With no mask, the window targets the record's own folder. With a mask it targets the shared
    // BELGELER folder and lists only names matching the mask, such as "125*" or "*.jpg".
    std::unique_ptr<TFStdBelge> dialog(const QString &mask = {})
    {
        auto d = std::make_unique<TFStdBelge>();
        // Set before show(), so the window is shown as modal from the start.
        d->Modal = true;
        d->HedefDizin = mask.isEmpty() ? folderPath : path(QStringLiteral("BELGELER/"));
        d->HdfFilterFileExt = mask;
        d->TableName = QStringLiteral("KARTLAR");
        d->RecordID = QStringLiteral("7");
        d->show();
        // Lets the show and the first queued events run before the test starts clicking.
        QApplication::processEvents();
        return d;
    }
    // The next add picks `file` without a dialog. Tests pass an empty string to check that nothing
    // is copied or logged.
    void chooseFile(const QString &file)
    {
        TFStdBelge::OpenFileChooser()
            = [file](QWidget *, const QString &, const QString &, const QString &) { return file; };
    }
    // Writes `data` into a file under "kaynak", outside the documents folder, replacing any
    // earlier file of that name. It returns the full path; the file is closed when `f` goes out of
    // scope after fileName() is read.
    QString source(const QString &name, const QByteArray &data)
    {
        QDir().mkpath(path(QStringLiteral("kaynak")));
        QFile f(path(QStringLiteral("kaynak/") + name));
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return f.fileName();
    }
    // The LOG rows of the documents, "ISLEM|TABLE|KAYITNO|DEGISIKLIK".
    QStringList logRows()
    {
        QStringList out;
        // LIKE 'BELGE%' keeps only document rows, and ORDER BY LOGID gives them in insertion
        // order, so tests can compare whole lists. TABLE is bracketed because it is an SQL
        // keyword.
        auto q
            = sdm().OpenQuery(QStringLiteral("SELECT ISLEM, [TABLE], KAYITNO, DEGISIKLIK FROM LOG "
                                             "WHERE DEGISIKLIK LIKE 'BELGE%' ORDER BY LOGID"));
        for (; !q->eof(); q->next())
            out << QStringList { q->field(0)->asString(), q->field(1)->asString(),
                q->field(2)->asString(), q->field(3)->asString() }
                       .join(u'|');
        return out;
    }
    // Returns "(no file)" for a missing file, so a failing expectation shows that plainly instead
    // of the empty content an empty file would also give.
    QByteArray read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
    }

    // The record's folder set in SetUp, with a trailing slash.
    QString folderPath;

private:
    // The chooser hook as it was before the test.
    TFStdBelge::FileChooser m_chooser;
};

// Clicking BBTara with the test backend must show the wait window once with its text, close it,
// and fill the device list.
TEST_F(Documents, ListingTheScannersShowsTheWaitWindowAndClosesIt)
{
    SaneConfig sane("test");
    // The hooks are restored right after the click, before any ASSERT can return. This ensures the
    // recording lambdas, which capture `seen` by reference, never outlive it.
    openers::WaitWindowFns saved = openers::WaitWindow();
    QStringList seen;
    openers::WaitWindow().show = [&](const QString &text) { seen << QStringLiteral("show ") + text; };
    openers::WaitWindow().close = [&] { seen << QStringLiteral("close"); };
    auto documents = dialog();
    documents->BBTara->click();
    QApplication::processEvents();
    openers::WaitWindow() = saved;
    ASSERT_TRUE(documents->FStdBelgeTara);
    EXPECT_EQ(seen, QStringList({ QStringLiteral("show Tarayıcılar aranıyor..."),
                        QStringLiteral("close") }));
    EXPECT_GE(documents->FStdBelgeTara->ui->CB_TARAYICISec->count(), 1);
}

// Covers the whole scan path: device list, scan, proposed name, the save question answered No and
// then Yes, numbering of the next scan, and names that must be refused.
TEST_F(Documents, ScanFromTheTestBackendSavesAJpegInTheRecordsFolderWithOneLogRow)
{
    SaneConfig sane("test");
    auto documents = dialog();
    documents->BBTara->click();
    ASSERT_TRUE(documents->FStdBelgeTara);
    TFStdBelgeTara &scanner = *documents->FStdBelgeTara;
    QApplication::processEvents();
    ASSERT_GE(scanner.ui->CB_TARAYICISec->count(), 1);
    // The first device of the test backend is the one chosen by default.
    EXPECT_EQ(scanner.ui->CB_TARAYICISec->currentData().toString(), u"test:0");

    scanner.ui->btntara->click();
    // On failure, prints the recorder's texts to show any message the scan raised.
    ASSERT_FALSE(scanner.Image.isNull()) << recorder().texts().join(u'\n').toStdString();
    // The proposed name is "Form1" followed by five digits, e.g. "Form100003".
    const QRegularExpression proposed(QStringLiteral("^Form1(\\d{5})$"));
    const auto match = proposed.match(scanner.ui->EFormAdi->text());
    ASSERT_TRUE(match.hasMatch()) << scanner.ui->EFormAdi->text().toStdString();

    // "No" saves nothing and logs nothing.
    recorder().answer(mrNo);
    scanner.ui->btnkaydet->click();
    EXPECT_TRUE(documents->ListedFiles().isEmpty());
    EXPECT_TRUE(logRows().isEmpty());

    recorder().answer(mrYes);
    scanner.ui->btnkaydet->click();
    // The saved file is named from the typed form name plus ".jpg", inside the record's folder.
    const QString file = folderPath + scanner.ui->EFormAdi->text() + QStringLiteral(".jpg");
    EXPECT_EQ(documents->ListedFiles(), QStringList { QFileInfo(file).fileName() });
    QImage saved(file);
    EXPECT_FALSE(saved.isNull());
    // One row per saved file: operation, table, record number and "BELGE -> " with the full path.
    EXPECT_EQ(logRows(), QStringList { QStringLiteral("EKLE|KARTLAR|7|BELGE -> ") + file });

    // The next scan takes the next number.
    scanner.ui->btntara->click();
    // captured(0) is the whole name. For "Form100003", mid(4) gives "100003", plus one is 100004,
    // so "Form100004" is expected.
    EXPECT_EQ(scanner.ui->EFormAdi->text(),
        QStringLiteral("Form%1").arg(match.captured(0).mid(4).toInt() + 1));

    // A typed name stays a name in the folder.
    for (const char *name : { "../kacak", "alt/kacak", "..", "" }) {
        // Cleared so the check below sees only this name's messages.
        recorder().clear();
        scanner.ui->EFormAdi->setText(QString::fromUtf8(name));
        recorder().answer(mrYes);
        scanner.ui->btnkaydet->click();
        EXPECT_FALSE(recorder().messages.isEmpty()) << name;
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("BELGELER/FKartlar/kacak.jpg"))));
    EXPECT_EQ(logRows().size(), 1);
}

TEST_F(Documents, WithoutADeviceTheListStaysEmptyAndScanningStopsWithTheMessage)
{
    // An empty dll.conf loads no backend, so the device list stays empty.
    SaneConfig sane("");
    auto documents = dialog();
    documents->BBTara->click();
    TFStdBelgeTara &scanner = *documents->FStdBelgeTara;
    QApplication::processEvents();
    EXPECT_EQ(scanner.ui->CB_TARAYICISec->count(), 0);
    // Called directly rather than through click(), so the SilentAbort it throws reaches
    // EXPECT_THROW instead of passing through Qt's event dispatch.
    EXPECT_THROW(scanner.btntaraClick(), ui::SilentAbort);
    EXPECT_EQ(recorder().messages.last().text, u"Önce Tarayıcı veya KamerayıSeçiniz");
    recorder().clear();
    // The save checks are tried in order: with no name the name message comes first, and only with
    // a name does the missing scan get reported.
    scanner.ui->btnkaydet->click();
    EXPECT_EQ(recorder().messages.last().text, u"Önce Form Adını Giriniz !");
    scanner.ui->EFormAdi->setText(QStringLiteral("Form1"));
    scanner.ui->btnkaydet->click();
    EXPECT_EQ(recorder().messages.last().text, u"Önce belgeyi taratınız.");
}

// Tab goes along the device row as "Tara" before "Ayar", whatever the row shows first.
TEST(ScannerWindow, TabGoesThroughTheFieldsInTheWindowsOrder)
{
    // The window is built without a parent and without being shown; the focus chain exists anyway.
    TFStdBelgeTara scanner(nullptr);
    QStringList order;
    // The chain is circular, so the walk stops when it comes back to the window. Only direct
    // children taking Tab focus are kept, which skips widgets nested deeper.
    for (QWidget *w = scanner.nextInFocusChain(); w != &scanner; w = w->nextInFocusChain())
        if (w->parentWidget() == &scanner && (w->focusPolicy() & Qt::TabFocus))
            order << w->objectName();
    EXPECT_EQ(order.join(u' ').toStdString(),
        "Label7 CB_TARAYICISec btntara BtnAyar PC EFormAdi btnkaydet btnKapat");
}

// Adding copies the chosen file under its own name and logs it. A second add of the same name asks
// first: No leaves the old copy and no row, Yes replaces it and logs a second row.
TEST_F(Documents, AddCopiesInAsksBeforeReplacingAndLogsOnlyWhatHappened)
{
    auto documents = dialog();
    const QString file = source(QStringLiteral("Sözleşme.pdf"), "ilk");
    // The chooser also checks the title and that the filter begins with the Word and Excel
    // entries, then returns the source file.
    TFStdBelge::OpenFileChooser()
        = [&](QWidget *, const QString &title, const QString &filter, const QString &) {
              EXPECT_EQ(title, u"Dosyayı Seçiniz");
              EXPECT_TRUE(filter.startsWith(u"Word Belge (*.doc*);;Excel Belge (*.xls*);;"))
                  << filter.toStdString();
              return file;
          };
    documents->BBEkle->click();
    EXPECT_EQ(read(folderPath + QStringLiteral("Sözleşme.pdf")), "ilk");
    EXPECT_EQ(logRows(),
        QStringList { QStringLiteral("EKLE|KARTLAR|7|BELGE -> ") + folderPath
            + QStringLiteral("Sözleşme.pdf") });

    // Rewrites the source with new content, so the later reads show which copy won.
    source(QStringLiteral("Sözleşme.pdf"), "ikinci");
    recorder().answer(mrNo);
    documents->BBEkle->click();
    EXPECT_EQ(read(folderPath + QStringLiteral("Sözleşme.pdf")), "ilk");
    EXPECT_EQ(logRows().size(), 1);
    recorder().answer(mrYes);
    documents->BBEkle->click();
    EXPECT_EQ(read(folderPath + QStringLiteral("Sözleşme.pdf")), "ikinci");
    EXPECT_EQ(logRows().size(), 2);

    // A file that went away before the copy: said, not logged.
    chooseFile(path(QStringLiteral("kaynak/yok.pdf")));
    recorder().clear();
    documents->BBEkle->click();
    EXPECT_FALSE(recorder().messages.isEmpty());
    EXPECT_EQ(logRows().size(), 2);
    // An empty choice adds and logs nothing.
    chooseFile(QString());
    documents->BBEkle->click();
    EXPECT_EQ(logRows().size(), 2);
}

// The add dialog's default extension: the record's mask in a shared folder, else the setting.
TEST_F(Documents, AddDialogDefaultsToTheSettingsDocumentType)
{
    sdm().WriteConfig(
        QStringLiteral("Belge"), QStringLiteral("Varsayilan Belge Turu"), QStringLiteral("pdf"));
    // Two passes: the record's folder (empty mask) and the shared folder with the mask "7_*".
    for (const QString &mask : { QString(), QStringLiteral("7_*") }) {
        SCOPED_TRACE(mask.toStdString());
        auto documents = dialog(mask);
        QString seen = QStringLiteral("(not asked)");
        TFStdBelge::OpenFileChooser()
            = [&](QWidget *parent, const QString &, const QString &, const QString &) {
                  // The chooser reads DefaultExt from the parent it is handed, so the window must
                  // pass itself as that parent.
                  seen = qobject_cast<TFStdBelge *>(parent)->DefaultExt;
                  // An empty answer ends the add without copying.
                  return QString();
              };
        documents->BBEkle->click();
        EXPECT_EQ(seen, mask.isEmpty() ? QStringLiteral("pdf") : mask);
    }
}

TEST_F(Documents, SharedFolderListsTheRecordsFilesWhateverTheirCaseAndNamesNewOnesForIt)
{
    // Empty files in the shared folder. "99.txt" does not match "125*"; the other three do, one of
    // them with an upper-case extension.
    QDir().mkpath(path(QStringLiteral("BELGELER")));
    for (const char *name : { "125a.JPG", "125-B.txt", "99.txt", "1250.txt" }) {
        QFile f(path(QStringLiteral("BELGELER/")) + QString::fromUtf8(name));
        f.open(QIODevice::WriteOnly);
    }
    auto documents = dialog(QStringLiteral("125*"));
    // The expected order puts '-' before '0' before 'a'.
    EXPECT_EQ(documents->ListedFiles(),
        (QStringList {
            QStringLiteral("125-B.txt"), QStringLiteral("1250.txt"), QStringLiteral("125a.JPG") }));
    chooseFile(source(QStringLiteral("rapor.pdf"), "r"));
    documents->BBEkle->click();
    // A file added to a shared folder is named for the record: "rapor.pdf" becomes
    // "125_rapor.pdf".
    EXPECT_TRUE(documents->ListedFiles().contains(u"125_rapor.pdf"));
    // A name already starting with the record's prefix is left as it is.
    EXPECT_EQ(documents->DocumentName(QStringLiteral("125x.pdf")), u"125x.pdf");

    auto pictures = dialog(QStringLiteral("*.jpg"));
    // The "*.jpg" mask matches "125a.JPG" regardless of case.
    EXPECT_EQ(pictures->ListedFiles(), QStringList { QStringLiteral("125a.JPG") });
}

// "Sil" works on the chosen files: it is offered only while some are chosen, and never by the
// older dialog.
TEST_F(Documents, DeleteIsOfferedOnlyWhileFilesAreChosen)
{
    QDir().mkpath(folderPath);
    QFile f(folderPath + QStringLiteral("a.txt"));
    f.open(QIODevice::WriteOnly);
    f.close();
    auto documents = dialog();
    // The file model fills in the background; this waits up to 200 rounds of 20 ms for the row to
    // appear.
    for (int i = 0; i < 200 && documents->Model->rowCount(documents->ui->SLV->rootIndex()) < 1; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(documents->BBSil->isEnabled());
    documents->SelectFiles({ QStringLiteral("a.txt") });
    EXPECT_TRUE(documents->BBSil->isEnabled());
    documents->ui->SLV->selectionModel()->clearSelection();
    EXPECT_FALSE(documents->BBSil->isEnabled());

    // The older dialog gets the same folder and the same selection, but its BBSil must stay
    // disabled.
    TFBelge older;
    older.Modal = true;
    older.HedefDizin = folderPath;
    older.show();
    for (int i = 0; i < 200 && older.Model->rowCount(older.ui->SLV->rootIndex()) < 1; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    older.SelectFiles({ QStringLiteral("a.txt") });
    // Confirms a selection exists, so the disabled button cannot be put down to an empty
    // selection.
    ASSERT_TRUE(older.ui->SLV->selectionModel()->hasSelection());
    EXPECT_FALSE(older.BBSil->isEnabled());
}

TEST_F(Documents, DeleteAsksOncePerFileAndLogsOnlyTheFilesDeleted)
{
    QDir().mkpath(folderPath);
    const QStringList names { QStringLiteral("a.txt"), QStringLiteral("b.txt"),
        QStringLiteral("c.txt") };
    for (const QString &name : names) {
        QFile f(folderPath + name);
        f.open(QIODevice::WriteOnly);
    }
    auto documents = dialog();
    // The list fills in the background.
    for (int i = 0; i < 200 && documents->Model->rowCount(documents->ui->SLV->rootIndex()) < 3; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    documents->SelectFiles(names);
    ASSERT_EQ(documents->ui->SLV->selectionModel()->selectedRows().size(), 3);
    // The answers are used in the order the files are asked about: a Yes, b No, c Yes.
    recorder().answer(mrYes);
    recorder().answer(mrNo);
    recorder().answer(mrYes);
    documents->BBSil->click();
    int asked = 0;
    for (const auto &m : recorder().messages) {
        EXPECT_EQ(m.text, u"Seçilen dosya(lar) silinecektir emin misiniz?");
        EXPECT_EQ(m.caption, u"Dikkat");
        ++asked;
    }
    // Counts the questions: one per chosen file, all with the same text and caption.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(documents->ListedFiles(), QStringList { QStringLiteral("b.txt") });
    // Only the two deleted files are logged, in deletion order.
    EXPECT_EQ(logRows(),
        (QStringList {
            QStringLiteral("SIL|KARTLAR|7|BELGE -> ") + folderPath + QStringLiteral("a.txt"),
            QStringLiteral("SIL|KARTLAR|7|BELGE -> ") + folderPath + QStringLiteral("c.txt") }));
}

// A click in the "Resim" and "Liste" views selects the file's name only, not the whole row of
// the file model; "Sil" still deletes what was clicked.
TEST_F(Documents, DeleteWorksOnWhatIsClickedInEveryView)
{
    // `rows` says whether the view selects whole rows of the file model, as the detail view does,
    // or only the name cell.
    struct Case
    {
        const char *view;
        bool rows;
    };
    for (const Case &c : { Case { "rgtipResim", false }, Case { "rgtipListe", false },
             Case { "rgtipDetay", true } }) {
        SCOPED_TRACE(c.view);
        QDir().mkpath(folderPath);
        for (const char *name : { "a.txt", "b.txt", "c.txt" }) {
            QFile f(folderPath + QString::fromLatin1(name));
            f.open(QIODevice::WriteOnly);
        }
        auto documents = dialog();
        // Switches the window to the view named by its radio button's objectName.
        documents->findChild<QRadioButton *>(QString::fromLatin1(c.view))->click();
        for (int i = 0; i < 200 && documents->Model->rowCount(documents->ui->SLV->rootIndex()) < 3;
             ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        for (const char *name : { "a.txt", "c.txt" }) {
            const QModelIndex index
                = documents->Model->index(folderPath + QString::fromLatin1(name));
            ASSERT_TRUE(index.isValid());
            // NoUpdate adds no flag, so in the Resim and Liste cases only the name cell is
            // selected, as a click there would do.
            documents->ui->SLV->selectionModel()->select(index,
                QItemSelectionModel::Select
                    | (c.rows ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
        }
        ASSERT_TRUE(documents->BBSil->isEnabled());
        recorder().clear();
        recorder().answer(mrYes);
        recorder().answer(mrYes);
        documents->BBSil->click();
        EXPECT_EQ(recorder().messages.size(), 2);
        EXPECT_EQ(documents->ListedFiles(), QStringList { QStringLiteral("b.txt") });
        // The window is destroyed before b.txt is removed, so the next pass opens a fresh window
        // on a folder with no files left from this one.
        documents.reset();
        QFile::remove(folderPath + QStringLiteral("b.txt"));
    }
    // Two deletions in each of the three views gives 6 rows.
    EXPECT_EQ(logRows().size(), 6);
}

TEST_F(Documents, ADoubleClickOpensTheDocumentWithTheDesktopsHandler)
{
    QDir().mkpath(folderPath);
    QFile f(folderPath + QStringLiteral("Sözleşme.pdf"));
    f.open(QIODevice::WriteOnly);
    f.close();
    // Records the command the window runs to open a document, with its arguments.
    OpenCommandRecorder opened(folder());
    auto documents = dialog();
    const QModelIndex index = documents->Model->index(folderPath + QStringLiteral("Sözleşme.pdf"));
    ASSERT_TRUE(index.isValid());
    // The signal is emitted directly rather than through simulated mouse events.
    emit documents->ui->SLV->doubleClicked(index);
    // trimmed() drops whitespace around the recorded argument, such as a trailing newline.
    EXPECT_EQ(QString::fromUtf8(opened.waitForArguments()).trimmed(),
        folderPath + QStringLiteral("Sözleşme.pdf"));
}

TEST_F(Documents, DeviceOptionsAreSetFromTheSettingsDialogAndUsedByTheScan)
{
    SaneConfig sane("test");
    // Without a device there is no "test:0" to open.
    ASSERT_FALSE(scan::devices().isEmpty());
    scan::Session session(QStringLiteral("test:0"));
    {
        scan::OptionDialog dialog(session);
        auto *mode = dialog.findChild<QComboBox *>(QStringLiteral("mode"));
        auto *resolution = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("resolution"));
        ASSERT_TRUE(mode && resolution);
        mode->setCurrentText(QStringLiteral("Color"));
        resolution->setValue(75);
        // An empty result from apply() is taken as success.
        EXPECT_TRUE(dialog.apply().isEmpty());
    }
    double resolution = 0;
    QString mode;
    for (const scan::Option &o : session.options()) {
        if (o.name == u"resolution")
            resolution = o.value.toDouble();
        if (o.name == u"mode")
            mode = o.value.toString();
    }
    EXPECT_EQ(resolution, 75.0);
    EXPECT_EQ(mode, u"Color");
    EXPECT_TRUE(session.setOption(QStringLiteral("test-picture"), QStringLiteral("Color pattern")));
    // An option the device does not have is refused with false.
    EXPECT_FALSE(session.setOption(QStringLiteral("yok-boyle-bir-ayar"), 1));
    int last = -1;
    // The callback returns true to go on; `last` keeps the final percent reported.
    const QImage page = session.acquire([&](int percent) {
        last = percent;
        return true;
    });
    EXPECT_EQ(page.format(), QImage::Format_RGB888);
    EXPECT_FALSE(page.isNull());
    EXPECT_EQ(last, 100);
    // Stopping from the progress ends the scan with an error, not with half a page.
    EXPECT_THROW(session.acquire([](int) { return false; }), scan::ScanError);
}

TEST(ScanCrop, WhiteBorderIsCutAroundWhatIsOnThePage)
{
    QImage page(100, 80, QImage::Format_RGB32);
    page.fill(Qt::white);
    // An all-white page has no content to crop to, so its size is unchanged.
    EXPECT_EQ(scan::cropWhiteBorder(page).size(), page.size()) << "an empty page stays whole";
    QPainter p(&page);
    p.fillRect(QRect(10, 20, 30, 30), Qt::black);
    p.fillRect(QRect(70, 60, 5, 5), QColor(200, 200, 200)); // light grey counts as content
    p.end();
    const QImage cropped = scan::cropWhiteBorder(page);
    // Content spans x 10 to 74 (70 + 5 − 1) and y 20 to 64, so the crop is 65 by 45, and its
    // top-left corner is the black square's corner.
    EXPECT_EQ(cropped.size(), QSize(65, 45));
    EXPECT_EQ(QColor(cropped.pixel(0, 0)), QColor(Qt::black));
}

TEST_F(Documents, EveryButtonOfTheDocumentWindowsAnswers)
{
    SaneConfig sane("test");
    // An empty choice, so the BBEkle click below adds nothing.
    chooseFile(QString());
    auto documents = dialog();
    for (QRadioButton *kind :
        { documents->ui->rgtipResim, documents->ui->rgtipDetay, documents->ui->rgtipListe }) {
        kind->click();
        // Only the Detay choice shows SLVDetay.
        EXPECT_EQ(documents->ui->SLVDetay->isVisible(), kind == documents->ui->rgtipDetay);
    }
    documents->BBEkle->click();
    documents->BBSil->click();
    documents->BBTara->click();
    ASSERT_TRUE(documents->FStdBelgeTara);
    TFStdBelgeTara &scanner = *documents->FStdBelgeTara;
    scanner.ui->Label7->click();
    EXPECT_GE(scanner.ui->CB_TARAYICISec->count(), 1);
    // The settings dialog is made from the device's options; it is closed as soon as it shows.
    QTimer::singleShot(0, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    scanner.ui->BtnAyar->click();
    // Declines the save question, so the scan is not stored.
    recorder().answer(mrNo);
    scanner.ui->btntara->click();
    scanner.ui->btnkaydet->click();
    scanner.ui->btnKapat->click();
    QApplication::processEvents();
    // Runs the deferred deletes, so the closed scanner window is really destroyed and
    // FStdBelgeTara reads false.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(documents->FStdBelgeTara);
    documents->BtnVazgec->click();
    EXPECT_FALSE(documents->isVisible());

    TFBelge older;
    older.Modal = true;
    older.HedefDizin = folderPath;
    older.show();
    // isVisibleTo checks against the older dialog itself, so the result is not decided by whether
    // the dialog is on screen.
    EXPECT_FALSE(older.BBSil->isEnabled());
    EXPECT_FALSE(older.BBTara->isVisibleTo(&older));
    const QString file = source(QStringLiteral("eski.txt"), "e");
    TFStdBelge::OpenFileChooser()
        = [&](QWidget *, const QString &, const QString &, const QString &ok) {
              // The older dialog passes this text for the chooser's accept button.
              EXPECT_EQ(ok, u"Seç ve Ekle");
              return file;
          };
    older.BBEkle->click();
    EXPECT_EQ(read(folderPath + QStringLiteral("eski.txt")), "e");
    // The file is copied, but no LOG row is written.
    EXPECT_TRUE(logRows().isEmpty()) << "the older dialog writes no log";
}

} // namespace
