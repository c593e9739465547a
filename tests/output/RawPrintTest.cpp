/*
 * Tests the raw printing path. ConvertPrinterCodes turns <...> spans of decimal codes into control
 * characters, LayoutRawPrintLines splits lines into pages and repeats table captions,
 * EncodeRawPrintLines turns the lines into bytes, and TTranPrn sends a file to a print queue. The
 * CUPS tests use a CupsServer fixture that offers the queues RAW1 and RAW2, with RAW2 as the
 * default, and they are skipped when that server cannot start. MessageRecorderGuard collects the
 * messages the code shows, so a test can check that a case stayed silent or showed exactly one
 * text.
 */
#include "output/RawPrint.h"
#include "output/DosCikti.h"
#include "output/Tranprn.h"
#include "tests/support/CupsServer.h"
#include "tests/support/MessageRecorderGuard.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Form feed, shift in and escape: the control characters the expected outputs are built from.
const QString FF(QChar(12));
const QString SI(QChar(15));
const QString Esc(QChar(27));

// Writes the bytes to job.bin in the given folder and returns its path, so a second call in the
// same folder replaces the same file.
QString writeTemp(QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("job.bin"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

} // namespace

// Each span is replaced by the characters its three-digit codes name, then by as many blanks as
// the span had characters, so the text after it keeps its column. For example, "<027 015>" has 9
// characters and becomes Esc, SI and 9 blanks, while "<012>" has 5 and becomes FF and 5 blanks.
TEST(RawPrintCodes, SpansBecomeControlCharactersKeepingColumns)
{
    struct Case
    {
        QString in, out;
    } cases[] = {
        { QStringLiteral("AB<027 015>CD"),
            QStringLiteral("AB") + Esc + SI + QString(9, u' ') + QStringLiteral("CD") },
        { QStringLiteral("<027071>X<027072>"),
            Esc + QChar(71) + QString(8, u' ') + QStringLiteral("X") + Esc + QChar(72)
                + QString(8, u' ') },
        // A '>' before any '<' is left as it stands.
        { QStringLiteral("a>b"), QStringLiteral("a>b") },
        { QStringLiteral("a>b<012>"), QStringLiteral("a>b") + FF + QString(5, u' ') },
        // Codes that insert '<' and '>' form no new span.
        { QStringLiteral("<060>x<062>"), QStringLiteral("<     x>     ") },
        { QStringLiteral("<062060>y"), QStringLiteral("><        y") },
    };
    // Valid spans must show no message at all.
    MessageRecorderGuard messages;
    for (const Case &c : cases) {
        QString line = c.in;
        ConvertPrinterCodes(line);
        EXPECT_EQ(line, c.out) << c.in.toStdString();
    }
    EXPECT_TRUE(messages.recorder.messages.isEmpty());
}

// In "<027AB1>", 027 is read as Esc and then AB1 fails. The format message is shown once, the Esc
// already read stays, and the 8-character span still leaves 8 blanks.
TEST(RawPrintCodes, BadGroupShowsFormatAndKeepsWhatWasRead)
{
    MessageRecorderGuard messages;
    QString line = QStringLiteral("<027AB1>z");
    ConvertPrinterCodes(line);
    EXPECT_EQ(line, Esc + QString(8, u' ') + QStringLiteral("z"));
    EXPECT_EQ(messages.recorder.texts(),
        QStringList {
            QStringLiteral("Yazıcı Komutları Hatalı; Formatı <027015> Şeklinde Olmalı") });
}

// Five heading lines have the captions at index 3 and their ruler at index 4, and 195 rows follow,
// giving 200 lines. With default settings the first line gets SI appended and a closing line
// holding only FF is added. Feeds fall at output indices 54, 108 and 162, and the two caption
// lines follow each one, so the size is 200 + 2 × 3 + 1 = 207.
TEST(RawPrintLayout, PagesRepeatCaptionsAndCloseWithFormFeed)
{
    QStringList lines;
    lines << QStringLiteral("RAPOR") << QStringLiteral("") << QStringLiteral("")
          << QStringLiteral("Ad   Tutar") << QStringLiteral("----- -- --");
    for (int i = 0; i < 195; ++i)
        lines << QStringLiteral("satır %1").arg(i);
    RawPrintSettings s;
    s.pageLength = 55;
    const QStringList out = LayoutRawPrintLines(lines, {}, {}, s);

    EXPECT_TRUE(out.first().endsWith(SI));
    // Collects the lines that end a page, leaving out the last line, which is the closing FF.
    QList<int> feeds;
    for (int i = 0; i < out.size() - 1; ++i)
        if (out[i].endsWith(FF))
            feeds << i;
    EXPECT_EQ(feeds, (QList<int> { 54, 108, 162 }));
    for (int at : feeds) {
        EXPECT_EQ(out[at + 1], QStringLiteral("Ad   Tutar"));
        EXPECT_EQ(out[at + 2], QStringLiteral("----- -- --"));
    }
    EXPECT_EQ(out.last(), FF);
    EXPECT_EQ(out.size(), 200 + 2 * feeds.size() + 1);
}

// Without a ruler line nothing is inserted: the 20 lines stay 20, and FF is appended to existing
// lines. A page length of 2 or less, including a negative one, gives no paging. Twenty lines in
// pages of 6 give three feeds.
TEST(RawPrintLayout, ShortPagesAndMissingRulerMeanNoRepeats)
{
    QStringList lines;
    for (int i = 0; i < 20; ++i)
        lines << QStringLiteral("l%1").arg(i);
    struct Case
    {
        int pageLength;
        int feeds;
    } cases[] = { { 0, 0 }, { 1, 0 }, { 2, 0 }, { -5, 0 }, { 6, 3 } };
    for (const Case &c : cases) {
        RawPrintSettings s;
        s.pageLength = c.pageLength;
        s.condensed = false;
        s.formFeedAtEnd = false;
        const QStringList out = LayoutRawPrintLines(lines, {}, {}, s);
        EXPECT_EQ(out.size(), 20) << c.pageLength; // no ruler found: nothing inserted
        EXPECT_EQ(out.filter(FF).size(), c.feeds) << c.pageLength;
        EXPECT_FALSE(out.last().endsWith(FF)) << c.pageLength;
    }
    // A ruler at index 2 is part of the heading, not the captions of a table.
    QStringList early = lines;
    early[2] = QStringLiteral("-- --");
    RawPrintSettings s;
    s.pageLength = 6;
    // 21 is the 20 lines plus the closing FF line of the default settings; no captions are
    // repeated.
    EXPECT_EQ(LayoutRawPrintLines(early, {}, {}, s).size(), 21);
    // An empty list stays empty, without even the closing FF line.
    EXPECT_TRUE(LayoutRawPrintLines({}, {}, {}, s).isEmpty());
}

// Captions passed in are repeated after each feed even though the lines hold no ruler. With 5 per
// page, the first page holds l0 to l4, and the second holds the two caption lines plus l5 and l6,
// one line fewer than the first.
TEST(RawPrintLayout, GivenCaptionsAreRepeated)
{
    QStringList lines;
    for (int i = 0; i < 8; ++i)
        lines << QStringLiteral("l%1").arg(i);
    RawPrintSettings s;
    s.pageLength = 5;
    s.condensed = false;
    s.formFeedAtEnd = false;
    const QStringList out
        = LayoutRawPrintLines(lines, QStringLiteral("CAP"), QStringLiteral("==="), s);
    EXPECT_EQ(out,
        (QStringList { "l0", "l1", "l2", "l3", "l4" + FF, "CAP", "===", "l5", "l6" + FF, "CAP",
            "===", "l7" }));
}

// Each line is encoded into the printer's single-byte code page and ended with CR LF. A character
// the code page lacks, such as the euro sign, becomes '?'.
TEST(RawPrintFile, EncodesOemWithCrLf)
{
    EXPECT_EQ(EncodeRawPrintLines({ QStringLiteral("Şığ"), QStringLiteral("€") }),
        QByteArray("\x9e\x8d\xa7\r\n?\r\n"));
}

// ChooseRawWorkFile tries Dokum0.Txt, Dokum1.Txt and so on in the folder, which need not exist
// yet. The second argument bounds how many numbers are tried: with Dokum0 to Dokum2 taken, a bound
// of 5 gives Dokum3.Txt and a bound of 3 gives an empty string.
TEST(RawPrintFile, WorkFileNumberingIsBounded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sub = dir.filePath(QStringLiteral("Temp"));
    EXPECT_EQ(ChooseRawWorkFile(sub), sub + QStringLiteral("/Dokum0.Txt"));
    // Names that are folders cannot be opened: the next number is taken, and after the bound none.
    for (int i = 0; i < 3; ++i)
        QDir(dir.path()).mkdir(QStringLiteral("Dokum%1.Txt").arg(i));
    EXPECT_EQ(ChooseRawWorkFile(dir.path(), 5), dir.filePath(QStringLiteral("Dokum3.Txt")));
    EXPECT_TRUE(ChooseRawWorkFile(dir.path(), 3).isEmpty());
}

// Each test gets its own CUPS server and temporary folder. Without a running server the test is
// skipped rather than failed.
class RawPrintCups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!cups.start())
            GTEST_SKIP() << "cupsd cannot start here: " << cups.error().toStdString();
    }
    CupsServer cups;
    QTemporaryDir dir;
};

// The 10000 bytes cycle through all 256 values, so any byte altered on the way shows up.
// OnAfterReadByte must fire once per byte and OnAfterPrint once, and only RAW1 may get a job.
TEST_F(RawPrintCups, PrintSendsTheFileBytesUnchanged)
{
    QByteArray bytes;
    for (int i = 0; i < 10000; ++i)
        bytes += char(i % 256);
    TTranPrn prn;
    prn.DefaultMessage = false;
    prn.FileName = writeTemp(dir, bytes);
    prn.PrinterName = QStringLiteral("RAW1");
    int read = 0, after = 0;
    prn.OnAfterReadByte = [&](QObject *) { ++read; };
    prn.OnAfterPrint = [&](QObject *) { ++after; };
    ASSERT_TRUE(prn.Print()) << prn.lastError().toStdString();
    EXPECT_EQ(read, bytes.size());
    EXPECT_EQ(after, 1);
    const auto jobs = cups.waitForJobs(QStringLiteral("RAW1"), 1);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0], bytes);
    EXPECT_TRUE(cups.jobs(QStringLiteral("RAW2")).isEmpty());
}

// With DefaultMessage off, a failure is silent; with it on, the unknown queue shows
// Error:OpenPrinter!. Once OnOpenFileError is set, a missing file goes to that handler with the
// printer as sender and sets lastError. No second message is shown, even though DefaultMessage is
// still on.
TEST_F(RawPrintCups, FailuresAreReportedByEventOrMessageOrNotAtAll)
{
    MessageRecorderGuard messages;
    TTranPrn prn;
    prn.FileName = writeTemp(dir, "x");
    prn.PrinterName = QStringLiteral("YOK");
    prn.DefaultMessage = false;
    EXPECT_FALSE(prn.Print());
    EXPECT_TRUE(messages.recorder.messages.isEmpty());

    prn.DefaultMessage = true;
    EXPECT_FALSE(prn.Print());
    EXPECT_EQ(messages.recorder.texts(), QStringList { QStringLiteral("Error:OpenPrinter!") });

    int fileErrors = 0;
    prn.OnOpenFileError = [&](QObject *sender) {
        EXPECT_EQ(sender, &prn);
        ++fileErrors;
    };
    prn.PrinterName = QStringLiteral("RAW1");
    prn.FileName = dir.filePath(QStringLiteral("yok.txt"));
    EXPECT_FALSE(prn.Print());
    EXPECT_EQ(fileErrors, 1);
    EXPECT_EQ(prn.lastError(), QStringLiteral("Error:OpenFile!"));
    EXPECT_EQ(messages.recorder.messages.size(), 1);
}

// A zero-byte file still counts as a print: Print returns true and OnAfterPrint fires.
TEST_F(RawPrintCups, EmptyFileIsAnEmptyJob)
{
    TTranPrn prn;
    prn.DefaultMessage = false;
    prn.FileName = writeTemp(dir, {});
    prn.PrinterName = QStringLiteral("RAW1");
    bool after = false;
    prn.OnAfterPrint = [&](QObject *) { after = true; };
    EXPECT_TRUE(prn.Print()) << prn.lastError().toStdString();
    EXPECT_TRUE(after);
}

// PrintLinesRaw lays out, encodes and sends the lines. The job holds the first line with SI
// appended, then the converted Esc E line with its 8 blanks, each ended with CR LF, and then a
// closing line holding only FF. An unknown queue returns false with one message naming the open
// failure.
TEST_F(RawPrintCups, PrintLinesRawSendsPagedOemText)
{
    MessageRecorderGuard messages;
    QStringList lines { QStringLiteral("Başlık"), QStringLiteral("<027069>Koyu") };
    // The span is converted here, so PrintLinesRaw is given text with the control characters
    // already in place.
    ConvertPrinterCodes(lines[1]);
    ASSERT_TRUE(PrintLinesRaw(lines, {}, {}, QStringLiteral("RAW1")));
    const auto jobs = cups.waitForJobs(QStringLiteral("RAW1"), 1);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0],
        QByteArray("Ba\x9fl\x8dk\x0f\r\n\x1b"
                   "E        Koyu\r\n\x0c\r\n"));

    EXPECT_FALSE(PrintLinesRaw(lines, {}, {}, QStringLiteral("YOK")));
    ASSERT_EQ(messages.recorder.messages.size(), 1);
    EXPECT_TRUE(messages.recorder.texts()[0].contains(QStringLiteral("Error:OpenPrinter!")));
}

// The box lists the server's queues and starts on the default one, which GetDefaultPrinter also
// returns.
TEST_F(RawPrintCups, PrinterBoxListsQueuesWithDefaultSelected)
{
    TPrnComboBox box;
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    EXPECT_EQ(items, (QStringList { QStringLiteral("RAW1"), QStringLiteral("RAW2") }));
    EXPECT_EQ(box.currentText(), QStringLiteral("RAW2"));
    EXPECT_EQ(TPrnComboBox::GetDefaultPrinter(), QStringLiteral("RAW2"));
}

// The print choice dialog keeps its printer box under the name PCB, preselects the default queue
// and turns off TTranPrn's own messages. btnYazdir accepts the dialog and btnVazgec rejects it.
TEST_F(RawPrintCups, PrinterChoiceOffersDefaultAndAnswers)
{
    TFDosCikti dlg;
    EXPECT_EQ(dlg.PCB->objectName(), QStringLiteral("PCB"));
    EXPECT_EQ(dlg.PCB->currentText(), QStringLiteral("RAW2"));
    EXPECT_FALSE(dlg.TranPrn1->DefaultMessage);
    dlg.btnYazdir->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    dlg.btnVazgec->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}
