/*
 * Drives the text report viewer TFCikti through its keys, toolbar buttons and dialogs, and checks
 * saved files, fonts kept in the computer config, page estimates, PDF printing, mail and raw
 * printing. Dialogs are answered by whenDialogShows callbacks and message boxes by the fixture's
 * recorder, so each callback or answer is set before the event that opens the dialog. Printed PDFs
 * are read back with pdftotext and pdfinfo. The Cikti fixture restores the global lock and
 * raw-print caption and ruler after each test, and CiktiCups adds a local print server and skips
 * when it cannot start.
 */
#include "output/CiktiUi.h"

#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "messaging/MailForm.h"
#include "output/DosCikti.h"
#include "output/PrnSetupUi.h"
#include "output/Tranprn.h"
#include "platform/sys/Launcher.h"
#include "platform/ui/ModalResult.h"
#include "support/DialogDriver.h"
#include "tests/support/CupsServer.h"
#include "tests/support/HotelFixture.h"
#include "tests/support/SmtpServer.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// All viewer and printer settings read and written here live in this config section.
const QString Printer = QStringLiteral("Printer");

// Only the press is sent, with no release; the handlers under test act on the press alone.
void pressKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
}

// Picks `path` in the file dialog named `name` once it shows; a dialog that refuses the name is
// cancelled, so no test waits on it.
void chooseFile(const QString &name, const QString &path, QString *folderShown = nullptr)
{
    // The lambda copies path by value; folderShown, when given, must outlive the dialog.
    whenDialogShows(name, [=](QDialog *d) {
        auto *fd = static_cast<QFileDialog *>(d);
        if (folderShown)
            *folderShown = fd->directory().absolutePath();
        fd->selectFile(path);
        d->accept();
        // A file dialog may stay open after accept() when it refuses the selection; rejecting it
        // then keeps the test from waiting forever.
        if (fd->isVisible()) {
            ADD_FAILURE() << "the dialog refused " << path.toStdString();
            fd->reject();
        }
    });
}

// The text of each page as poppler reads the file, blanks run together, one line a row.
QStringList pdfPages(const QString &pdf)
{
    QProcess p;
    // -layout keeps the columns in place and "-" sends the text to stdout; form feed (QChar 12)
    // separates pages, and the empty piece after the last one is dropped.
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    p.waitForFinished(30000);
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar(12));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    for (QString &page : pages) {
        QStringList rows = page.split(u'\n');
        for (QString &row : rows)
            row = row.simplified();
        page = rows.join(u'\n').trimmed();
    }
    return pages;
}

// The top of every `word` on the pages, per page (1-based).
QMultiMap<int, double> wordTops(const QString &pdf, const QString &word)
{
    QProcess p;
    // -bbox writes each word with its box. The regex matches either a page start, which bumps the
    // counter so the first page is 1, or a word, capturing yMin and its text.
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), pdf, QStringLiteral("-") });
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    QMultiMap<int, double> tops;
    int page = 0;
    static const QRegularExpression tag(
        QStringLiteral(R"re(<page |<word xMin="[^"]*" yMin="([^"]*)"[^>]*>([^<]*)</word>)re"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page")))
            ++page;
        else if (m.captured(2) == word)
            tops.insert(page, m.captured(1).toDouble());
    }
    return tops;
}

// Returns pdfinfo's report on the file, which later checks search for the job's text.
QString pdfInfo(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), { pdf });
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A heading, its ruler and numbered body lines up to index `last`.
QStringList reportLines(int last)
{
    // Index 0 is the heading and index 1 the ruler, so body labels start at 2 and match their
    // index: reportLines(159) holds 160 lines, from L002 to L159, with arg padding 2 to "002".
    QStringList lines { QStringLiteral("No   Ad"), QStringLiteral("---  ----------") };
    for (int i = 2; i <= last; ++i)
        lines << QStringLiteral("L%1  satır").arg(i, 3, 10, QLatin1Char('0'));
    return lines;
}

class Cikti : public HotelFixture
{
protected:
    void SetUp() override
    {
        HotelFixture::SetUp();
        // Every file the tests write goes under this folder, so a failure to create it stops the
        // test here.
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        // The saved* members capture these globals when the fixture is constructed, so a test that
        // changes them leaves no trace for the next one.
        ScreenOutputLocked = savedLocked;
        RawPrintCaptionLine = savedCaption;
        RawPrintRulerLine = savedRuler;
        HotelFixture::TearDown();
    }
    void setSetting(const QString &key, const QString &value)
    {
        sdm().WriteComputerConfig(Printer, key, value);
    }
    QString setting(const QString &key)
    {
        return sdm().ReadComputerConfig(Printer, key, u"<none>"_qs);
    }
    // A viewer as the text report opens it: lines set, then shown.
    std::unique_ptr<TFCikti> viewer(const QStringList &lines)
    {
        // FormShow fills the form from the settings; tests that need a visible window call show()
        // themselves.
        auto form = std::make_unique<TFCikti>();
        form->setLines(lines);
        form->FormShow();
        return form;
    }
    QString pdfPath(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    bool savedLocked = ScreenOutputLocked;
    QString savedCaption = RawPrintCaptionLine;
    QString savedRuler = RawPrintRulerLine;
};

TEST_F(Cikti, ShowsSettingsAndLocksTheTextWhenAsked)
{
    // ESS shows the Windows line count, while the screen font setting sets M's size and leaves EFB
    // at 9.
    setSetting(u"Windows Çıktısında Satır Sayısı"_qs, u"60"_qs);
    setSetting(u"Ekran Çıktı Font Büyüklüğü"_qs, u"13"_qs);
    // With the lock set, the text is read-only, but F1 still saves.
    ScreenOutputLocked = true;
    auto form = viewer({ u"Birinci"_qs, u"İkinci"_qs });
    EXPECT_EQ(form->windowTitle(), u"Rapor Çiktisi"_qs);
    EXPECT_EQ(form->ui->ESS->text(), u"60"_qs);
    EXPECT_EQ(form->ui->EFB->text(), u"9"_qs);
    EXPECT_EQ(form->ui->M->font().pointSize(), 13);
    EXPECT_EQ(form->ui->M->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_TRUE(form->ui->M->isReadOnly());
    // The mail action carries the current lines as its data.
    EXPECT_EQ(
        form->ui->SendMail1->data().toStringList(), (QStringList { u"Birinci"_qs, u"İkinci"_qs }));

    // Typing changes nothing; saving still works.
    pressKey(form->ui->M, Qt::Key_X);
    EXPECT_EQ(form->lines(), (QStringList { u"Birinci"_qs, u"İkinci"_qs }));
    // The dialog callback must be in place before F1 opens the dialog.
    chooseFile(u"SaveDialog1"_qs, dir.filePath(u"kilitli.txt"_qs));
    pressKey(form->ui->M, Qt::Key_F1);
    EXPECT_TRUE(QFile::exists(dir.filePath(u"kilitli.txt"_qs)));
}

TEST_F(Cikti, F1SavesAfterTheQuestionOnlyOnYes)
{
    // A name with no extension is saved with ".TXT" appended; No and Cancel both leave no file.
    struct Case
    {
        const char *name;
        int answer;
        const char *saved; // the file written, null when none
    } cases[] = {
        { "rapor", mrYes, "rapor.TXT" },
        { "liste.txt", mrYes, "liste.txt" },
        { "hayir.txt", mrNo, nullptr },
        { "vazgec.txt", mrCancel, nullptr },
    };
    auto form = viewer({ u"Başlık"_qs, QString(), u"Satır 2"_qs });
    for (const Case &c : cases) {
        // The recorder is reset for each case so the message count and the answer belong to that
        // case alone.
        recorder().clear();
        recorder().answer(c.answer);
        QString folderShown;
        chooseFile(u"SaveDialog1"_qs, dir.filePath(QString::fromLatin1(c.name)), &folderShown);
        pressKey(form->ui->M, Qt::Key_F1);
        // The dialog starts in the program's "Text" folder, which it creates.
        EXPECT_EQ(folderShown + u'/', sdm().GetProgramFolder(u"Text"_qs)) << c.name;
        ASSERT_EQ(recorder().messages.size(), 1) << c.name;
        EXPECT_TRUE(recorder().messages[0].text.endsWith(u" Kaydedilsin mi ?"_qs)) << c.name;
        EXPECT_EQ(recorder().messages[0].buttons, (QList<int> { mrYes, mrNo, mrCancel }));
        if (c.saved) {
            QFile f(dir.filePath(QString::fromLatin1(c.saved)));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
            // Every line ends in CR LF, the last and the empty middle line included.
            EXPECT_EQ(f.readAll(), QByteArray("Ba\xc5\x9fl\xc4\xb1k\r\n\r\nSat\xc4\xb1r 2\r\n"));
        } else {
            EXPECT_FALSE(QFile::exists(dir.filePath(QString::fromLatin1(c.name)))) << c.name;
        }
    }
}

TEST_F(Cikti, F1ReportsAFileThatCannotBeWritten)
{
    auto form = viewer({ u"x"_qs });
    // The folder goes away between the choice and the save.
    const QString folder = dir.filePath(u"gidecek"_qs);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString blocked = folder + u"/rapor.txt"_qs;
    whenDialogShows(u"SaveDialog1"_qs, [&](QDialog *d) {
        static_cast<QFileDialog *>(d)->selectFile(blocked);
        d->accept();
        // The folder is removed after the choice and before the write, so the save itself fails.
        QDir(folder).removeRecursively();
    });
    form->btnKaydetClick();
    // The first message is the save question; the second is the error, which must name the path.
    ASSERT_EQ(recorder().messages.size(), 2);
    EXPECT_EQ(recorder().messages[1].kind, ui::MsgKind::Error);
    EXPECT_TRUE(recorder().messages[1].text.contains(blocked));
}

TEST_F(Cikti, F3LoadsUtf8AndOlderWindowsFiles)
{
    struct Case
    {
        const char *file;
        QByteArray bytes;
    } cases[] = {
        { "utf8.txt", QByteArray("\xc3\x87\xc4\xb1kt\xc4\xb1\r\n\xc4\xb0kinci\r\n") },
        { "eski.txt", QByteArray("\xc7\xfdkt\xfd\r\n\xddkinci") },
    };
    auto form = viewer({ u"eski metin"_qs });
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        chooseFile(u"OD"_qs, path);
        pressKey(form->ui->M, Qt::Key_F3);
        // Loading a file replaces the text the viewer was opened with.
        EXPECT_EQ(form->lines(), (QStringList { u"Çıktı"_qs, u"İkinci"_qs })) << c.file;
    }
}

TEST_F(Cikti, FontDialogAppliesAndStoresTheFont)
{
    struct Case
    {
        const char *how;
        std::function<void(TFCikti &)> run;
        bool startsFromViewerFont;
    } cases[] = {
        { "F2", [](TFCikti &f) { pressKey(f.ui->M, Qt::Key_F2); }, true },
        { "popup", [](TFCikti &f) { f.ui->FontuDegistir1->trigger(); }, false },
    };
    int size = 11;
    for (const Case &c : cases) {
        auto form = viewer({ u"x"_qs });
        QFont start;
        whenDialogShows(u"FD"_qs, [&](QDialog *d) {
            auto *fd = static_cast<QFontDialog *>(d);
            start = fd->currentFont();
            fd->setCurrentFont(QFont(u"Liberation Mono"_qs, size));
            d->accept();
        });
        const int before = form->ui->M->font().pointSize();
        c.run(*form);
        EXPECT_EQ(start.pointSize() == before, c.startsFromViewerFont) << c.how;
        EXPECT_EQ(form->ui->M->font().pointSize(), size) << c.how;
        EXPECT_EQ(setting(u"Ekran Çıktı Font Büyüklüğü"_qs), QString::number(size)) << c.how;
        EXPECT_EQ(setting(u"Ekran Çıktı Font Adı"_qs), form->ui->M->font().family()) << c.how;
        // The size grows by 3 for each case, so a value left over from the previous case cannot
        // pass.
        size += 3;
    }
}

TEST_F(Cikti, KeysCloseShowTheFilterHintAndIgnoreAlt)
{
    // The form is created with new and watched through QPointer because closing it is expected to
    // delete it.
    auto *form = new TFCikti;
    QPointer<TFCikti> alive(form);
    form->setLines({ u"x"_qs });
    form->show();
    ASSERT_TRUE(form->isVisible());

    // F6 only shows the filter hint.
    pressKey(form->ui->M, Qt::Key_F6);
    EXPECT_EQ(recorder().texts(),
        QStringList { u"Filitreleme Ekranindayken Cikti Turu Olarak Excel Seciniz"_qs });
    // With Alt held, F9 is ignored and the form stays open.
    pressKey(form->ui->M, Qt::Key_F9, Qt::AltModifier);
    EXPECT_TRUE(form->isVisible());
    pressKey(form->ui->M, Qt::Key_F9);
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    // Running deferred deletes frees a form closed with deleteLater, so both the local pointer and
    // the global FCikti must then be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(FCikti.isNull());
}

// The keys reach their handlers without the buttons, so a button named or wired wrongly in the
// form's file would show only here: each shows its key and opens the window of its key.
TEST_F(Cikti, ToolBarButtonsShowTheirKeysAndOpenTheirWindows)
{
    // The user is given the right to the settings form, so F8's button opens FPrnSetup rather than
    // being turned away.
    sdm().UserG = u"GENEL"_qs;
    sdm().DB->execute(u"INSERT INTO USERD (KODU,FORM,LISTE) VALUES (?,?,1)"_qs,
        { u"GENEL"_qs, u"Ekran ve Yazici Ayarlari"_qs });
    struct Case
    {
        const char *button;
        const char *caption;
        const char *window;
    } cases[] = {
        { "btnKaydet", "F1 : Kaydet", "SaveDialog1" },
        { "btnBuyut", "F2 : Büyüt", "FD" },
        { "btnAc", "F3 : Aç", "OD" },
        { "btnGrafik", "F4 : Grafik", "PSD" },
        { "btnText", "F5 : Text", "FDosCikti" },
        { "btnAyarlar", "F8 : Ayarlar", "FPrnSetup" },
    };
    // Whatever window a button opens is noted and closed, so a wrong one fails the case rather
    // than waiting for a user.
    QStringList opened;
    // Every 10 ms, any modal dialog is recorded by object name and rejected.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            opened << d->objectName();
            d->reject();
        }
    });
    closer.start();
    auto form = viewer({ u"x"_qs });
    for (const Case &c : cases) {
        auto *button = form->findChild<QToolButton *>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        EXPECT_EQ(button->text(), QString::fromUtf8(c.caption));
        opened.clear();
        button->click();
        // Each button must open exactly its own window and no other.
        EXPECT_EQ(opened, QStringList { QString::fromLatin1(c.window) })
            << c.button << " opened " << opened.join(u',').toStdString();
    }
    // The mail button is checked for its caption only; clicking it would open the mail path.
    EXPECT_EQ(form->ui->btnEMail->text(), u"F7 EMail..."_qs);
    form->show();
    auto *close = form->findChild<QToolButton *>(u"btnKapat"_qs);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), u"F9 : Kapat"_qs);
    close->click();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(Cikti, ToolBarDoubleClickEstimatesPagesWithoutDividingByZero)
{
    struct Case
    {
        const char *dosLines;
        int count;
        const char *text;
    } cases[] = {
        { "55", 106, "Satir Sayisi:106  Yaklaşık Sayfa Sayısı:2" },
        { "3", 10, "Satir Sayisi:10  Yaklaşık Sayfa Sayısı:10" },
        { "2", 10, "Satir Sayisi:10  Yaklaşık Sayfa Sayısı:1" },
        { "1", 10, "Satir Sayisi:10  Yaklaşık Sayfa Sayısı:1" },
        { "yok", 10, "Satir Sayisi:10  Yaklaşık Sayfa Sayısı:1" },
        { "55", 0, "Satir Sayisi:0  Yaklaşık Sayfa Sayısı:0" },
    };
    for (const Case &c : cases) {
        setSetting(u"DOS Çıktı Satır Sayısı"_qs, QString::fromLatin1(c.dosLines));
        // The cache is cleared so the viewer reads the newly written setting.
        sdm().ClearConfigCache();
        QStringList lines;
        for (int i = 0; i < c.count; ++i)
            lines << QString::number(i);
        auto form = viewer(lines);
        recorder().clear();
        const QPointF at(5, 5);
        // A left double-click at (5, 5) on the toolbar itself, not on a button.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, form->ui->ToolBar1->mapToGlobal(at),
            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->ui->ToolBar1, &dbl);
        EXPECT_EQ(recorder().texts(), QStringList { QString::fromUtf8(c.text) }) << c.dosLines;
    }
}

TEST_F(Cikti, OrientationQuestionFollowsWidthLimitAndFontSize)
{
    struct Case
    {
        const char *name;
        int width; // of the widest of the first 16 lines
        bool widerLineAfter16;
        QPageLayout::Orientation start;
        const char *efb;
        int answer;
        bool asked;
        bool goesOn;
        QPageLayout::Orientation end;
    } cases[] = {
        { "106 wide", 106, false, QPageLayout::Portrait, "9", mrYes, true, true,
            QPageLayout::Landscape },
        { "106 wide, No", 106, false, QPageLayout::Portrait, "9", mrNo, true, true,
            QPageLayout::Portrait },
        { "106 wide, Cancel", 106, false, QPageLayout::Portrait, "9", mrCancel, true, false,
            QPageLayout::Portrait },
        { "105 wide", 105, false, QPageLayout::Portrait, "9", mrYes, false, true,
            QPageLayout::Portrait },
        { "wide line 17th", 80, true, QPageLayout::Portrait, "9", mrYes, false, true,
            QPageLayout::Portrait },
        { "narrow landscape", 80, false, QPageLayout::Landscape, "9", mrYes, true, true,
            QPageLayout::Portrait },
        { "narrow landscape, big font", 80, false, QPageLayout::Landscape, "10", mrYes, false, true,
            QPageLayout::Landscape },
    };
    for (const Case &c : cases) {
        QStringList lines(16, u"kısa"_qs);
        lines[7] = QString(c.width, u'x');
        if (c.widerLineAfter16)
            lines << QString(200, u'x');
        auto form = viewer(lines);
        form->ui->EFB->setText(QString::fromLatin1(c.efb));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageOrientation(c.start);
        recorder().clear();
        recorder().answer(c.answer);
        EXPECT_EQ(form->CheckPrintOrientation(printer), c.goesOn) << c.name;
        EXPECT_EQ(recorder().messages.size(), c.asked ? 1 : 0) << c.name;
        if (c.asked) {
            // The question opens with the measured width, then " : ".
            EXPECT_TRUE(
                recorder().messages[0].text.startsWith(QString::number(c.width) + u" : "_qs))
                << c.name;
        }
        EXPECT_EQ(printer.pageLayout().orientation(), c.end) << c.name;
    }
}

TEST_F(Cikti, PagePrintRepeatsCaptionsAndNumbersPages)
{
    // ESS sets the lines per page and EFB is fixed at 6; each call prints to the named PDF and
    // returns its page texts.
    auto print = [&](const QStringList &lines, const QString &file, const QString &ess,
                     QPageLayout::Orientation orientation) {
        auto form = viewer(lines);
        form->ui->ESS->setText(ess);
        form->ui->EFB->setText(u"6"_qs);
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath(file));
        printer.setPageOrientation(orientation);
        EXPECT_TRUE(form->PrintLinesToWindowsPrinter(printer));
        return pdfPages(pdfPath(file));
    };

    // 160 lines, 75 a page: footers after lines 75 and 144, the last page filled.
    const QStringList pages = print(reportLines(159), u"a.pdf"_qs, u"75"_qs, QPageLayout::Portrait);
    ASSERT_EQ(pages.size(), 3);
    struct Page
    {
        const char *first, *last, *footer;
    } expected[] = {
        { "L002", "L075", "Sayfa : 1" },
        { "L076", "L144", "Sayfa : 2" },
        { "L145", "L159", "Sayfa : 3" },
    };
    for (int p = 0; p < 3; ++p) {
        const QString &text = pages[p];
        // Each page repeats the heading and ruler, with blanks collapsed by pdfPages.
        EXPECT_TRUE(text.startsWith(u"No Ad\n--- ----------\n"_qs)) << p;
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected[p].first))) << p;
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected[p].last))) << p;
        // Each page closes with exactly one underscore line and one page number.
        EXPECT_TRUE(text.endsWith(u"___________\n"_qs + QString::fromLatin1(expected[p].footer)))
            << p;
        EXPECT_EQ(text.count(u"Sayfa"_qs), 1) << p;
        EXPECT_EQ(text.count(u"___________"_qs), 1) << p;
    }
    EXPECT_FALSE(pages[0].contains(u"L076"_qs));
    EXPECT_FALSE(pages[1].contains(u"L145"_qs));

    // The filled last page has its footer where a full page of lines puts it.
    print(reportLines(216), u"full.pdf"_qs, u"75"_qs, QPageLayout::Portrait);
    // The footer on the last, partly filled page must sit within half a point of where it sits on
    // a full page.
    const auto filled = wordTops(pdfPath(u"a.pdf"_qs), u"Sayfa"_qs);
    const auto full = wordTops(pdfPath(u"full.pdf"_qs), u"Sayfa"_qs);
    ASSERT_EQ(filled.values(3).size(), 1);
    ASSERT_EQ(full.values(3).size(), 1);
    EXPECT_NEAR(filled.value(3), full.value(3), 0.5);
    // Three page numbers in all: the line that fills the last page does not start a fourth.
    EXPECT_EQ(full.size(), 3); // the last line closing a page adds no empty page

    // Landscape takes 210/297 of the lines; no ruler or no page length means no footers.
    const QStringList wide = print(reportLines(100), u"b.pdf"_qs, u"75"_qs, QPageLayout::Landscape);
    ASSERT_GE(wide.size(), 2);
    // In landscape, 75 × 210 / 297 ≈ 53.03, so the first page ends at L053.
    EXPECT_TRUE(wide[0].contains(u"L053"_qs));
    EXPECT_FALSE(wide[0].contains(u"L054"_qs));
    EXPECT_TRUE(wide[0].endsWith(u"Sayfa : 1"_qs));

    // A page length of 0, 3 or -5 prints every line with no footers.
    for (const QString &ess : { u"0"_qs, u"3"_qs, u"-5"_qs }) {
        const QStringList plain = print(reportLines(159), u"c.pdf"_qs, ess, QPageLayout::Portrait);
        const QString all = plain.join(QString());
        EXPECT_FALSE(all.contains(u"Sayfa"_qs)) << ess.toStdString();
        EXPECT_TRUE(all.contains(u"L159"_qs)) << ess.toStdString();
    }
    QStringList noRuler = reportLines(159);
    // Removing index 1 drops the ruler, and with it the footers.
    noRuler.removeAt(1);
    const QString all
        = print(noRuler, u"d.pdf"_qs, u"75"_qs, QPageLayout::Portrait).join(QString());
    EXPECT_FALSE(all.contains(u"Sayfa"_qs));
    EXPECT_TRUE(all.contains(u"L159"_qs));
}

TEST_F(Cikti, F4AsksThePageSetupThenPrintsItselfOrThroughTheEditor)
{
    struct Case
    {
        const char *direct;
        bool accept;
        bool printed;
        bool footer;
    } cases[] = {
        { "0", true, true, true },
        { "1", true, true, false },
        { "0", false, false, false },
    };
    int n = 0;
    for (const Case &c : cases) {
        setSetting(u"Rich Editten Direk Yazdır"_qs, QString::fromLatin1(c.direct));
        sdm().ClearConfigCache();
        const QString pdf = pdfPath(QStringLiteral("f4_%1.pdf").arg(n++));
        auto form = viewer(reportLines(20));
        // The printer is pointed at a PDF file before F4, so the page setup dialog shows with that
        // printer.
        form->printer().setOutputFormat(QPrinter::PdfFormat);
        form->printer().setOutputFileName(pdf);
        whenDialogShows(u"PSD"_qs, [&](QDialog *d) {
            if (c.accept)
                d->accept();
            else
                d->reject();
        });
        pressKey(form->ui->M, Qt::Key_F4);
        EXPECT_EQ(QFile::exists(pdf), c.printed) << n;
        if (!c.printed)
            continue;
        const QString text = pdfPages(pdf).join(QString());
        EXPECT_TRUE(text.contains(u"L020 satır"_qs)) << n;
        EXPECT_EQ(text.contains(u"Sayfa : 1"_qs), c.footer) << n;
        // The job text reaches the PDF's metadata.
        EXPECT_TRUE(pdfInfo(pdf).contains(u"Ekrandan Yazıcıya"_qs)) << n;
    }
}

TEST_F(Cikti, F4ReportsAPrinterThatDoesNotStartOnce)
{
    const struct
    {
        const char *direct;
        const char *message;
    } cases[] = {
        { "0", "Yazıcı açılamadı: " },
        { "1", "Yazdırılamadı: " },
    };
    for (const auto &c : cases) {
        setSetting(u"Rich Editten Direk Yazdır"_qs, QString::fromLatin1(c.direct));
        sdm().ClearConfigCache();
        recorder().clear();
        // A file in a folder that is not there: the page printer cannot start.
        const QString pdf = pdfPath(QStringLiteral("yok/f4.pdf"));
        auto form = viewer(reportLines(5));
        form->printer().setOutputFormat(QPrinter::PdfFormat);
        form->printer().setOutputFileName(pdf);
        // done() keeps the printer as set; accept() would question the file name itself.
        whenDialogShows(u"PSD"_qs, [](QDialog *d) { d->done(QDialog::Accepted); });
        pressKey(form->ui->M, Qt::Key_F4);
        ASSERT_EQ(recorder().messages.size(), 1) << c.direct;
        EXPECT_EQ(recorder().messages[0].kind, ui::MsgKind::Error);
        // Each path has its own message prefix, followed by the path in native separators, and
        // neither leaves a file.
        EXPECT_EQ(recorder().messages[0].text,
            QString::fromUtf8(c.message) + QDir::toNativeSeparators(pdf));
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

TEST_F(Cikti, SettingsDialogRefreshesTheViewer)
{
    struct Case
    {
        const char *size;
        int shown;
    } cases[] = { { "12", 12 }, { "büyük", 9 } };
    sdm().UserG = u"GENEL"_qs;
    sdm().DB->execute(u"INSERT INTO USERD (KODU,FORM,LISTE) VALUES (?,?,1)"_qs,
        { u"GENEL"_qs, u"Ekran ve Yazici Ayarlari"_qs });
    for (const Case &c : cases) {
        auto form = viewer({ u"x"_qs });
        ASSERT_EQ(form->ui->M->font().pointSize(), 9);
        whenDialogShows(u"FPrnSetup"_qs, [&](QDialog *d) {
            auto *setup = static_cast<TFPrnSetup *>(d);
            setup->ui->EkranFontSize->setEditText(QString::fromUtf8(c.size));
            setup->ui->WinSatS->setEditText(u"60"_qs);
            // BtnPost saves the settings, and the viewer must take them on at once.
            setup->BtnPost->click();
        });
        pressKey(form->ui->M, Qt::Key_F8);
        EXPECT_EQ(form->ui->M->font().pointSize(), c.shown) << c.size;
        EXPECT_EQ(form->ui->ESS->text(), u"60"_qs) << c.size;
        // The defaults are written back so the next case starts from size 9.
        setSetting(u"Ekran Çıktı Font Büyüklüğü"_qs, u"9"_qs);
        setSetting(u"Windows Çıktısında Satır Sayısı"_qs, u"75"_qs);
        sdm().ClearConfigCache();
    }
}

TEST_F(Cikti, SettingsFontButtonsUseTheViewersFontDialog)
{
    auto form = viewer({ u"x"_qs });
    TFPrnSetup setup;
    setup.FormShow();
    whenDialogShows(u"FD"_qs, [&](QDialog *d) {
        // The font dialog is parented to the open viewer, which shows that the settings form
        // borrows the viewer's dialog.
        EXPECT_EQ(d->parent(), form.get());
        static_cast<QFontDialog *>(d)->setCurrentFont(QFont(u"Liberation Mono"_qs, 14));
        d->accept();
    });
    setup.ui->btnWinFont->click();
    EXPECT_EQ(setup.ui->WinFontSize->currentText(), u"14"_qs);
    // The family is compared through QFont, since the installed family name may differ from the
    // one asked for.
    EXPECT_EQ(setup.ui->WinFontName->text(), QFont(u"Liberation Mono"_qs).family());
}

TEST_F(Cikti, F7KeyOpensTheMailClient)
{
    const QString out = dir.filePath(u"mail.args"_qs);
    const QString script = dir.filePath(u"mailer.sh"_qs);
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script writes to a temporary file and renames it, so the poll below never reads half a
    // file.
    f.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                .arg(out)
                .toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString saved = sys::mailCommand();
    sys::setMailCommand(script);
    auto form = viewer({ u"x"_qs });
    pressKey(form->ui->M, Qt::Key_F7);
    // This waits up to 5 seconds (100 × 50 ms) for the script to run.
    for (int i = 0; i < 100 && !QFile::exists(out); ++i)
        QThread::msleep(50);
    // The mail command is restored before the checks, so a failed check cannot leave it set.
    sys::setMailCommand(saved);
    QFile args(out);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // The key opens the mail client with an empty mailto and shows no message.
    EXPECT_EQ(args.readAll().trimmed(), QByteArray("mailto:"));
    EXPECT_TRUE(recorder().messages.isEmpty());
}

TEST_F(Cikti, F7ButtonMailsTheViewerText)
{
    SmtpServer server(SmtpServer::Mode::Plain);
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    auto set = [&](const char *key, const QString &value) {
        sdm().WriteConfig(u"MailServer"_qs, QString::fromUtf8(key), value);
    };
    set("Mail Server Host", u"127.0.0.1"_qs);
    set("Mail Server Port", QString::number(server.port()));
    set("Standart GÖnderen Email Adresi", u"resepsiyon@otel.example"_qs);
    set("SSL Turu (0=utNoTLSSupport,1=utUseImplicitTLS,2=utUseRequireTLS,3=utUseExplicitTLS)",
        u"-1"_qs);
    set("Mail Server SSL Aktif", u"0"_qs);
    set("TLS Kullan", u"0"_qs);

    auto form = viewer({ u"Oda 101"_qs, u"Çıkış 17.05.2024"_qs });
    form->setWindowTitle(u"Misafir Listesi"_qs);
    QString shownBody;
    // The mail form shows the viewer's lines joined by newlines; the callback fills a recipient
    // and sends.
    whenDialogShows(u"FMailForm"_qs, [&](QDialog *d) {
        auto *mail = static_cast<TFMailForm *>(d);
        shownBody = mail->eIcerik->toPlainText();
        mail->eKime->setText(u"ozge@example.com"_qs);
        mail->BtnPost->click();
    });
    form->ui->btnEMail->click();
    EXPECT_EQ(shownBody, u"Oda 101\nÇıkış 17.05.2024"_qs);
    const auto mails = server.waitForMessages(1);
    ASSERT_EQ(mails.size(), 1) << recorder().texts().join(u'\n').toStdString();
    // The subject is the viewer's window title.
    EXPECT_EQ(mails[0][u"subject"_qs].toString(), u"Misafir Listesi"_qs);
    // Mail text travels with CR LF line ends.
    EXPECT_EQ(mails[0][u"body"_qs].toString().trimmed(), u"Oda 101\r\nÇıkış 17.05.2024"_qs);
}

class CiktiCups : public Cikti
{
protected:
    void SetUp() override
    {
        Cikti::SetUp();
        // The tests are skipped rather than failed when no local print server can start.
        if (!cups.start())
            GTEST_SKIP() << cups.error().toStdString();
    }
    CupsServer cups;
};

TEST_F(CiktiCups, F5PrintsRawOnTheChosenPrinterWithTheCaptions)
{
    // The raw page length is 4 lines, so the five lines break across pages with the caption and
    // ruler.
    setSetting(u"DOS Çıktı Satır Sayısı"_qs, u"4"_qs);
    RawPrintCaptionLine = u"BAŞ"_qs;
    RawPrintRulerLine = u"---"_qs;
    auto form = viewer({ u"Ç0"_qs, u"A1"_qs, u"A2"_qs, u"A3"_qs, u"A4"_qs });
    QString offered;
    whenDialogShows(u"FDosCikti"_qs, [&](QDialog *d) {
        auto *dlg = static_cast<TFDosCikti *>(d);
        offered = dlg->PCB->currentText();
        dlg->PCB->setCurrentText(u"RAW1"_qs);
        dlg->btnYazdir->click();
    });
    pressKey(form->ui->M, Qt::Key_F5);
    // RAW2 is offered first, and the test picks RAW1.
    EXPECT_EQ(offered, u"RAW2"_qs);
    const auto jobs = cups.waitForJobs(u"RAW1"_qs, 1);
    ASSERT_EQ(jobs.size(), 1);
    // The whole job is compared byte for byte, with its encoding and control bytes.
    EXPECT_EQ(jobs[0],
        QByteArray("\x80"
                   "0\x0f\r\nA1\r\nA2\r\nA3\x0c\r\nBA\x9e\r\n---\r\nA4\r\n\x0c\r\n"));
    EXPECT_TRUE(recorder().messages.isEmpty()) << recorder().texts().join(u'\n').toStdString();

    // Cancel prints nothing.
    whenDialogShows(
        u"FDosCikti"_qs, [](QDialog *d) { static_cast<TFDosCikti *>(d)->btnVazgec->click(); });
    form->ui->btnText->click();
    // The pause gives a job sent in error time to arrive before the counts are checked.
    QThread::msleep(300);
    EXPECT_EQ(cups.jobs(u"RAW1"_qs).size(), 1);
    EXPECT_TRUE(cups.jobs(u"RAW2"_qs).isEmpty());
}

TEST_F(CiktiCups, F5ReportsAFailedPrint)
{
    auto form = viewer({ u"x"_qs });
    whenDialogShows(u"FDosCikti"_qs, [](QDialog *d) {
        auto *dlg = static_cast<TFDosCikti *>(d);
        // Making the combo editable lets a printer name the server does not have be entered.
        dlg->PCB->setEditable(true);
        dlg->PCB->setEditText(u"YOK"_qs);
        dlg->btnYazdir->click();
    });
    form->ui->btnText->click();
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_EQ(recorder().messages[0].kind, ui::MsgKind::Error);
    EXPECT_TRUE(recorder().messages[0].text.contains(u"Error:OpenPrinter!"_qs));
}

} // namespace
