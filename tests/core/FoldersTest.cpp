/*
 * Tests of the station's file and folder helpers and its small dialogs, most of them run through
 * the HotelFixture's station and its temporary program folder. Folder paths are built and made on
 * demand, kept to the owner's permissions and held inside the program folder. Files are copied,
 * renamed and read as option lists in more than one encoding, and form sizes are saved to the
 * database. The number pad and the question window are answered by a timer queued before the call
 * that opens them. Process-wide settings that a test changes (translation globals, format
 * settings, TZ, the company-name asker) are set back within the same test.
 */
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "station/BilgiSor.h"
#include "support/HotelFixture.h"
#include "support/OpenCommandRecorder.h"

#include "core/Errors.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/FormatSettings.h"
#include "platform/sys/Launcher.h"
#include "platform/sys/SystemLocale.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QTimer>

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QThread>

#include <ctime>

#include <gtest/gtest.h>

namespace {

struct FoldersTest : HotelFixture
{
    // The expected paths are built on this, so each getter's result is compared with the prefix
    // TFSDM itself uses; "OPT/" is appended directly, so the prefix already ends in a separator.
    QString programFolder() const { return TFSDM::ProgramFolderPath(); }
};

} // namespace

TEST_F(FoldersTest, FoldersAreMadeOnDemandAndKeepTheirOwnCase)
{
    // The folder must not exist yet, so the next call is what makes it; asking a second time
    // returns the same path without failing on the folder that now exists.
    ASSERT_FALSE(QFileInfo::exists(path("OPT")));
    EXPECT_EQ(sdm().GetOptFolder(), programFolder() + "OPT/");
    EXPECT_TRUE(QFileInfo(path("OPT")).isDir());
    EXPECT_EQ(sdm().GetOptFolder(), programFolder() + "OPT/") << "asked again: the same folder";

    // Backslashes are taken as separators and the result ends in a slash; "Tsr\\" resolves to the
    // folder TSR, the same one GetTsrFolder gives, while "Rpr_tr\\Alt" keeps the case it was asked
    // in.
    EXPECT_EQ(sdm().GetProgramFolder("Tsr\\"), programFolder() + "TSR/");
    EXPECT_EQ(sdm().GetTsrFolder(), programFolder() + "TSR/");
    EXPECT_FALSE(QFileInfo::exists(path("Tsr"))) << "one folder, not two";
    EXPECT_EQ(sdm().GetProgramFolder(), programFolder());
    EXPECT_EQ(sdm().GetProgramFolder("Rpr_tr\\Alt"), programFolder() + "Rpr_tr/Alt/");

    // A name that climbs out with ".." throws FileError, and the next line checks that nothing was
    // made beside the program folder.
    EXPECT_THROW(sdm().GetProgramFolder("..\\dışarı"), errors::FileError);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(programFolder() + "../dışarı").absoluteFilePath()));
}

TEST_F(FoldersTest, FoldersWithGuestsNamesAreForTheOwnerOnly)
{
    // Group and other bits, for read, write and execute; every check below requires all of them to
    // be cleared.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
        | QFileDevice::ExeOther;
    // An export folder made before, open to every account, is closed on its next use.
    QDir().mkpath(path("EXPORT"));
    // The folder is opened to everyone before the station first uses it, so the check after
    // GetProgramFolder shows that the station narrows a folder that already exists, not only the
    // ones it makes.
    QFile::setPermissions(path("EXPORT"), QFile::permissions(path("EXPORT")) | others);
    for (const char *name : { "EXPORT", "Actions", "Errors", "Users" }) {
        const QString folder = sdm().GetProgramFolder(QString::fromLatin1(name));
        EXPECT_EQ(QFile::permissions(folder) & others, 0) << name;
    }
    // Writing an action log goes through the Actions folder again and must leave it closed.
    sdm().WriteActionLog(QStringLiteral("Sms_01.01.26.log"), QStringLiteral("Gönderilen: 555"));
    EXPECT_EQ(QFile::permissions(path("Actions")) & others, 0);
}

TEST(ReplaceFileExtension, UpperCasesOnlyTheFileName)
{
    const struct
    {
        const char *file, *extension, *expected;
    } cases[] = {
        { "report.txt", ".PDF", "REPORT.PDF" },
        { "readme", ".pdf", "README" },
        { "/home/otel/Rpr_tr/fatura.v2.rpr", ".pdf", "/home/otel/Rpr_tr/FATURA.V2.PDF" },
        { "/home/otel/a.b/liste", ".pdf", "/home/otel/a.b/LISTE" },
        { "Tsr\\kasa.lst", ".xls", "Tsr\\KASA.XLS" },
    };
    // Worked example: in "/home/otel/a.b/liste" the file name has no dot, so no extension is added
    // and only LISTE is upper-cased, and the dot in the folder a.b is not taken as one;
    // "fatura.v2.rpr" keeps .V2 and swaps only the last part.
    for (const auto &c : cases)
        EXPECT_EQ(TFSDM::ReplaceFileExtension(QString::fromUtf8(c.file), c.extension),
            QString::fromUtf8(c.expected))
            << c.file;
}

TEST_F(FoldersTest, CopyFileStreamCopiesOrLeavesTheDestinationAsItWas)
{
    // 200 KiB of a single byte, compared whole after the copy.
    const QByteArray content(200 * 1024, 'x');
    const QString source = folder().writeFile("kaynak.txt", content);
    const QString target = path("hedef.txt");
    TFSDM::CopyFileStream(source, target);
    EXPECT_EQ(folder().readFile("hedef.txt"), content);

    // A source that cannot be read midway (a folder) fails: the old copy stays, nothing partial.
    folder().writeFile("eski.txt", "eski içerik");
    // OPTX does not exist and klasor is a folder; both throw FileError, and eski.txt keeps its old
    // text.
    EXPECT_THROW(TFSDM::CopyFileStream(path("OPTX"), path("eski.txt")), errors::FileError);
    folder().makeFolder("klasor");
    EXPECT_THROW(TFSDM::CopyFileStream(path("klasor"), path("eski.txt")), errors::FileError);
    EXPECT_EQ(folder().readFile("eski.txt"), "eski içerik");
    // A leftover beside the destination, either a suffixed name or a hidden dot-prefixed one,
    // would show up here; only the original file may remain.
    const QStringList left
        = QDir(folder().path())
              .entryList({ "eski.txt*", ".eski.txt*" }, QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList { "eski.txt" });

    // A try/catch is used instead of EXPECT_THROW so that the error's path can be checked: it must
    // name the destination, not the source.
    try {
        TFSDM::CopyFileStream(source, path("yok/hedef.txt"));
        ADD_FAILURE() << "a copy into a missing folder succeeded";
    } catch (const errors::FileError &e) {
        EXPECT_EQ(e.path(), path("yok/hedef.txt"));
    }
}

TEST(AmountInWords, RoundsOnceToWholeKurus)
{
    const struct
    {
        double amount;
        const char *words;
    } cases[] = {
        { 1234.56, "Bin ikiyüz otuz dört TL- elli altı KR" },
        { 0.999, "Bir TL" },
        { 2.675, "İki TL- altmış sekiz KR" },
        { 1000000, "Bir milyon TL" },
        { 0.5, "TL- elli KR" },
        { 19.90, "On dokuz TL- doksan KR" },
    };
    // Each amount is rounded once to whole kuruş before it is put into words: 0.999 becomes 100
    // kuruş, which reads as one lira with no kuruş part, and 2.675 gives 68 kuruş. With zero lira,
    // as for 0.5, nothing stands before TL.
    for (const auto &c : cases)
        EXPECT_EQ(TFSDM::AmountInWords(c.amount).toStdString(), c.words) << c.amount;
}

TEST_F(FoldersTest, ComboItemsComeFromTheOptFolderOrStartIt)
{
    QComboBox combo;
    combo.setObjectName("cbCity");
    combo.addItems({ "İzmir", "Ankara" });
    // With no OPT/cbCity.txt yet, the combo's own items are written there in UTF-8, one per line,
    // each line ended by a newline.
    sdm().LoadComboItems(&combo);
    EXPECT_EQ(folder().readFile("OPT/cbCity.txt"), QString("İzmir\nAnkara\n").toUtf8());

    // Once the file exists it wins: its two lines replace the combo's items.
    folder().writeFile("OPT/cbCity.txt", QString("Muğla\nAntalya\n").toUtf8());
    sdm().LoadComboItems(&combo);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), "Muğla");

    // A list beside the program is copied into OPT the first time.
    folder().writeFile("Ulkeler.txt", "TR\nDE\n");
    // Given a list name, a file of that name beside the program is copied into OPT when OPT lacks
    // it, and its lines fill the combo.
    sdm().LoadComboItems(&combo, "Ulkeler");
    EXPECT_EQ(folder().readFile("OPT/Ulkeler.txt"), "TR\nDE\n");
    EXPECT_EQ(combo.itemText(1), "DE");
}

TEST_F(FoldersTest, OptionListsOfTheWindowsProgramsReadInTheirCodePage)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        { "UTF-8", QString("Muğla\nİzmir\nŞile\n").toUtf8() },
        { "UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + QString("Muğla\nİzmir\nŞile").toUtf8() },
        { "Windows-1254 with CR LF", sys::encode("Muğla\r\nİzmir\r\nŞile\r\n", "CP1254") },
    };
    // Each encoding, with or without a byte-order mark or CR LF endings, must yield the same three
    // items with no stray mark or carriage return, and the file's bytes must be unchanged
    // afterwards.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        folder().writeFile("OPT/cbIlce.txt", c.bytes);
        QComboBox combo;
        combo.setObjectName("cbIlce");
        sdm().LoadComboItems(&combo);
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items << combo.itemText(i);
        EXPECT_EQ(items, QStringList({ "Muğla", "İzmir", "Şile" }));
        EXPECT_EQ(folder().readFile("OPT/cbIlce.txt"), c.bytes) << "read, never rewritten";
    }
}

TEST_F(FoldersTest, LanguageFilesComeFromTheEnglishCopyFirst)
{
    folder().writeFile("TSR/fis.lst", "türkçe");
    folder().writeFile("TSR_en/fis.lst", "english");
    // Globals read by EnsureLanguageFile; they are set back before the expectations, so a failing
    // check cannot leave translation on for later tests.
    TranslationOn = true;
    UserLanguage = "de";
    // For "de", the file is copied into TSR_de from TSR_en, not from the Turkish TSR.
    sdm().EnsureLanguageFile("fis.lst", "TSR");
    UserLanguage = "../x"; // not a language code: no folder is made from it
    sdm().EnsureLanguageFile("fis.lst", "TSR");
    UserLanguage = "tr";
    TranslationOn = false;
    EXPECT_EQ(folder().readFile("TSR_de/fis.lst"), "english");
    EXPECT_FALSE(QFileInfo::exists(path("TSR_../x")));
}

TEST_F(FoldersTest, FormSizesAreSavedInOneRow)
{
    sdm().DB->execute("CREATE TABLE FORMLAR (FORMADI NVARCHAR(50) NOT NULL PRIMARY KEY, "
                      "WSTATE INT, WIDTH INT, HEIGHT INT, FLEFT INT, FTOP INT)");
    QMainWindow form;
    form.setGeometry(30, 40, 640, 480);
    // The window has no object name, and the expectations find its row under the class name
    // QMainWindow; the second save updates that row instead of adding one.
    sdm().FormBoyutlariniKaydet(&form);
    form.setGeometry(10, 20, 800, 600);
    sdm().FormBoyutlariniKaydet(&form);
    EXPECT_EQ(sdm().DB->scalar("SELECT COUNT(*) FROM FORMLAR").toInt(), 1);
    EXPECT_EQ(
        sdm().DB->scalar("SELECT WIDTH FROM FORMLAR WHERE FORMADI='QMainWindow'").toInt(), 800);
    EXPECT_EQ(sdm().DB->scalar("SELECT WSTATE FROM FORMLAR").toInt(), 0);
}

TEST_F(FoldersTest, NotepadGetsTheFileAsOneArgument)
{
    const OpenCommandRecorder opener(folder());
    // The name holds a semicolon, a space-separated command and $(...); the recorder must get the
    // whole path as one argument followed by one newline, so nothing in it was split or run by a
    // shell.
    const QString file = folder().writeFile("fatura; rm -rf x $(id).txt", "fatura");
    EXPECT_TRUE(sdm().OpenInNotepad(file));
    EXPECT_EQ(opener.waitForArguments(), (file + "\n").toUtf8());
}

TEST_F(FoldersTest, NumberPadAndQuestionGiveWhatWasTyped)
{
    const sys::FormatSettings saved = sys::FormatSettings::current();
    // Under Turkish settings "1.234,5" must read as 1234.5, with the dot grouping thousands and
    // the comma marking decimals; the earlier settings are put back at the end.
    sys::FormatSettings::setTurkish();
    // The number pad: what it shows as typed, then "Devam" or "Çık".
    const auto answer = [](const QString &name, const QString &typed, bool ok) {
        // Queued with zero delay, the step runs only once an event loop turns, which happens
        // inside the modal dialog that the following call opens; it fills the label as if the
        // value had been typed and presses the button.
        QTimer::singleShot(0, [=] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == name) {
                    d->findChild<QLabel *>("edtTutar")->setText(typed);
                    d->findChild<QPushButton *>(ok ? "BtnDevam" : "BtnCik")->click();
                }
        });
    };
    const struct
    {
        const char *typed;
        bool ok;
        double value;
    } cases[] = { { "1.234,5", true, 1234.5 }, { "12", true, 12 }, { "on iki", true, 0 },
        { "7", false, 0 } };
    // Text that is not a number ("on iki") and a cancel with "Çık" both give 0.
    for (const auto &c : cases) {
        answer("FRakamGir", c.typed, c.ok);
        EXPECT_DOUBLE_EQ(sdm().GirilenRakamiGetir("Tutar"), c.value) << c.typed;
    }
    sys::FormatSettings::current() = saved;
}

TEST_F(FoldersTest, QuestionWindowGivesWhatWasTypedAndRefusesNothing)
{
    // Runs `step` on the question window once it is up.
    const auto whenAsked = [](std::function<void(TFBilgiSor &)> step) {
        // Queued like the number pad's answer; the first visible question window gets the step,
        // and the test fails if none is up when the timer fires.
        QTimer::singleShot(0, [step] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<TFBilgiSor *>(w); d && d->isVisible())
                    return step(*d);
            ADD_FAILURE() << "no question window";
        });
    };
    whenAsked([](TFBilgiSor &d) {
        EXPECT_EQ(d.GBBaslik->title(), "Şehir");
        d.TEdit->setText("Muğla");
        // cxButton2 accepts the typed text and cxButton1 gives up, as the expectations of each
        // step show.
        d.cxButton2->click();
    });
    EXPECT_EQ(sdm().AskText("Şehir"), "Muğla");

    // An empty answer is refused and the window stays for another; "Vazgeç" gives nothing.
    const auto refuseThenCancel = [this](TFBilgiSor &d) {
        d.cxButton2->click();
        EXPECT_EQ(recorder().texts(), QStringList { "Lütfen Veritabanı Adını Giriniz." });
        EXPECT_TRUE(d.isVisible());
        d.TEdit->setText("Muğla");
        d.cxButton1->click();
    };
    whenAsked(refuseThenCancel);
    EXPECT_EQ(sdm().AskText("Şehir"), QString());

    // A new company database asks its name the same way.
    recorder().clear();
    const auto savedAsker = TFSDM::AskCompanyName;
    // With no asker installed, DMDatabaseYarat falls back to the question window; the asker is put
    // back before the last expectation, so a failure here cannot leave it null.
    TFSDM::AskCompanyName = nullptr;
    whenAsked([&](TFBilgiSor &d) {
        EXPECT_EQ(d.GBBaslik->title(), "Şirket Adını Giriniz ");
        refuseThenCancel(d);
    });
    EXPECT_FALSE(sdm().DMDatabaseYarat());
    TFSDM::AskCompanyName = savedAsker;
    EXPECT_EQ(recorder().texts(), QStringList { "Lütfen Veritabanı Adını Giriniz." });
}

TEST(SystemLocale, AProcessWithoutALocaleReadsAsATurkishDesk)
{
    // The test only has meaning when the process runs in the C locale; any other system locale
    // would already decide the answers.
    if (QLocale::system().language() != QLocale::C)
        GTEST_SKIP() << "the tests run in a locale of their own";
    EXPECT_TRUE(sys::processLocaleIsUnset());
    EXPECT_EQ(sys::systemLocale().language(), QLocale::Turkish);
    EXPECT_TRUE(TFSDM::IsSystemLanguageTurkish());
    const sys::FormatSettings saved = sys::FormatSettings::current();
    // With no locale set, formats follow Turkish rules: comma decimals and day.month.year dates.
    sys::FormatSettings::setFromSystemLocale();
    EXPECT_EQ(sys::FormatSettings::current().decimalSeparator, u',');
    EXPECT_TRUE(sys::FormatSettings::current().shortDateFormat.endsWith(QStringLiteral(".MM.yyyy")))
        << qPrintable(sys::FormatSettings::current().shortDateFormat);
    sys::FormatSettings::current() = saved;
}

TEST(SystemLocale, TheLocalZoneKeptLoadedGivesTheSameLocalTimes)
{
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        GTEST_SKIP() << "TZ is set for this run, or the system has no local zone file";
    QList<QDateTime> before;
    for (qint64 s : { 0LL, 1719792000LL, 1735689600LL, 1767225600LL })
        before << QDateTime::fromSecsSinceEpoch(s).toLocalTime();
    // The times before and after must agree, so keeping the zone loaded changes no result. The
    // call is expected to set TZ to ":/etc/localtime", which is read and then cleared with tzset,
    // so later tests get the zone as before.
    sys::keepLocalTimeZoneLoaded();
    const QByteArray tz = qgetenv("TZ");
    int i = 0;
    for (qint64 s : { 0LL, 1719792000LL, 1735689600LL, 1767225600LL }) {
        const QDateTime after = QDateTime::fromSecsSinceEpoch(s).toLocalTime();
        EXPECT_EQ(after.toString(Qt::ISODate), before.at(i++).toString(Qt::ISODate)) << s;
    }
    qunsetenv("TZ");
    tzset();
    EXPECT_EQ(tz, QByteArray(":/etc/localtime"));
}
