/*
 * Tests the system helpers: the conversion between moments and day-count values and the texts that
 * SQLite stores, the fixed test clock, the format settings, the encoding of Windows code pages,
 * the launching of documents without a shell, host names, and the detection of network file
 * systems. Tests that change global state (the clock, the format settings, the open command) save
 * and restore it.
 */
#include "platform/sys/Clock.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/DateTimeValue.h"
#include "platform/sys/FileSystem.h"
#include "platform/sys/FormatSettings.h"
#include "platform/sys/HostInfo.h"
#include "platform/sys/Launcher.h"

#include "tests/support/ClockGuard.h"
#include "tests/support/TempProgramFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <limits>

namespace {

QString str(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Builds a local-time moment; the values below are all computed from such moments.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

} // namespace

TEST(SysDateTimeValue, ConvertsBothWays)
{
    struct Case
    {
        QDateTime moment;
        double value;
    } cases[] = {
        { at(1899, 12, 30), 0.0 },
        { at(1899, 12, 30, 6), 0.25 },
        { at(1900, 1, 1), 2.0 },
        { at(1900, 3, 1), 61.0 }, // no phantom 29 February 1900
        { at(2026, 12, 16, 18), 46372.75 },
        { at(2000, 1, 1, 12, 0, 0, 500), 36526.5 + 0.5 / 86400.0 },
        // Before the zero date the fraction still counts forward from midnight.
        { at(1899, 12, 29), -1.0 },
        { at(1899, 12, 29, 6), -1.25 },
        { at(1899, 12, 28, 18), -2.75 },
        { at(1800, 1, 1, 12), -36522.5 },
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(sys::toDateTimeValue(c.moment), c.value)
            << c.moment.toString().toStdString();
        EXPECT_EQ(sys::fromDateTimeValue(c.value), c.moment) << c.value;
    }
    EXPECT_DOUBLE_EQ(sys::toDateTimeValue(QDate(2026, 12, 16)), 46372.0);
    // A value a hair short of midnight is the next day, not 23:59:59.999 plus a rounding carry.
    EXPECT_EQ(sys::fromDateTimeValue(46372.0 - 1e-10), at(2026, 12, 16));
    // 1e-9 of a day is far below one millisecond, so this value also rounds to midnight.
    EXPECT_EQ(sys::fromDateTimeValue(46371.999999999), at(2026, 12, 16));
    EXPECT_FALSE(sys::fromDateTimeValue(std::numeric_limits<double>::quiet_NaN()).isValid());
    // An invalid moment converts to 0.0, the value of the zero date itself.
    EXPECT_EQ(sys::toDateTimeValue(QDateTime()), 0.0);
}

TEST(SysDateTimeValue, SqliteTextsHaveNoT)
{
    EXPECT_EQ(sys::sqliteDate(QDate(2026, 3, 5)), "2026-03-05");
    // The milliseconds are dropped, not rounded: .999 still gives 09 seconds.
    EXPECT_EQ(sys::sqliteDateTime(at(2026, 3, 5, 7, 8, 9, 999)), "2026-03-05 07:08:09");
    // A time of day alone is stored on the zero date.
    EXPECT_EQ(sys::sqliteTimeOfDay(QTime(23, 59, 1)), "1899-12-30 23:59:01");
    EXPECT_TRUE(sys::sqliteDate(QDate()).isNull());

    struct Case
    {
        const char *text;
        QDateTime expected;
    } cases[] = {
        { "2026-03-05", at(2026, 3, 5) },
        { "2026-03-05 07:08:09", at(2026, 3, 5, 7, 8, 9) },
        { "2026-03-05T07:08:09", at(2026, 3, 5, 7, 8, 9) },
        { "2026-03-05 07:08:09.250", at(2026, 3, 5, 7, 8, 9, 250) },
        { "1899-12-30 10:30:00", at(1899, 12, 30, 10, 30) },
        { "05.03.2026", QDateTime() },
        { "2026-02-30", QDateTime() },
        { "", QDateTime() },
    };
    for (const Case &c : cases)
        EXPECT_EQ(sys::parseSqliteDateTime(str(c.text)), c.expected) << c.text;
}

TEST(SysClock, FixedTimeHoldsUntilCleared)
{
    {
        ClockGuard clock(at(2026, 1, 31, 23, 59, 59));
        EXPECT_EQ(sys::Clock::now(), at(2026, 1, 31, 23, 59, 59));
        EXPECT_EQ(sys::Clock::today(), QDate(2026, 1, 31));
        // Moving the fixed clock past midnight checks that today() follows it and is not cached.
        clock.set(at(2026, 2, 1, 0, 0, 1));
        EXPECT_EQ(sys::Clock::today(), QDate(2026, 2, 1));
    }
    EXPECT_FALSE(sys::Clock::isFixed());
    // Once the guard is gone, now() follows the real clock again; five seconds allow for a slow
    // machine.
    EXPECT_LE(qAbs(sys::Clock::now().secsTo(QDateTime::currentDateTime())), 5);
}

TEST(SysFormatSettings, TurkishFormats)
{
    const sys::FormatSettings saved = sys::FormatSettings::current();
    sys::FormatSettings::setTurkish();
    const sys::FormatSettings &s = sys::FormatSettings::current();
    EXPECT_EQ(s.shortDateFormat, "dd.MM.yyyy");
    EXPECT_EQ(s.longTimeFormat, "HH:mm:ss");
    EXPECT_EQ(s.decimalSeparator, QLatin1Char(','));
    EXPECT_EQ(s.thousandSeparator, QLatin1Char('.'));
    // Reading the system locale must still give a four-digit year and no 't', which in Qt formats
    // is the time-zone letter.
    sys::FormatSettings::setFromSystemLocale();
    EXPECT_TRUE(sys::FormatSettings::current().shortDateFormat.contains("yyyy"));
    EXPECT_FALSE(sys::FormatSettings::current().longTimeFormat.contains('t'));
    // current() returns a writable reference, so assigning the saved settings restores the global
    // state.
    sys::FormatSettings::current() = saved;
}

TEST(SysCodePage, RoundTripsTurkishAndMarksMissingCharacters)
{
    const QString turkish = str("ÇĞİÖŞÜ çğıöşü Aa1");
    struct Case
    {
        const char *codePage;
        QByteArray turkishBytes;
    } cases[] = {
        { "CP857", QByteArray("\x80\xA6\x98\x99\x9E\x9A \x87\xA7\x8D\x94\x9F\x81 Aa1") },
        { "CP1254", QByteArray("\xC7\xD0\xDD\xD6\xDE\xDC \xE7\xF0\xFD\xF6\xFE\xFC Aa1") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(sys::encode(turkish, c.codePage), c.turkishBytes);
        EXPECT_EQ(sys::decode(c.turkishBytes, c.codePage), turkish);
        // Characters the page lacks become one '?' each, the rest stays in place.
        EXPECT_EQ(sys::encode(str("a→b😀c"), c.codePage), QByteArray("a?b?c"));
    }
    // The euro sign exists in only one of the two pages: one code page gives '?', the other gives
    // a single byte.
    EXPECT_EQ(sys::encode(str("€5"), "CP857"), QByteArray("?5"));
    EXPECT_EQ(sys::encode(str("€5"), "CP1254"),
        QByteArray("\x80"
                   "5"));
    EXPECT_EQ(sys::decode(QByteArray("a\x81z"), "CP1254"), "a?z"); // 0x81 is unassigned
    EXPECT_TRUE(sys::encode(QString(), "CP857").isEmpty());

    EXPECT_TRUE(sys::codePageKnown("CP857"));
    EXPECT_FALSE(sys::codePageKnown("CP99999"));
    // An unknown page is an error, not a silent '?' for every character, and the error message
    // names the page.
    try {
        sys::encode("x", "CP99999");
        FAIL() << "an unknown code page was accepted";
    } catch (const sys::CodePageError &e) {
        EXPECT_NE(std::string(e.what()).find("CP99999"), std::string::npos) << e.what();
    }
}

TEST(SysLauncher, PassesPathsAsOneArgumentWithoutAShell)
{
    TempProgramFolder folder;
    // The recorder script writes its argument count and arguments to a .part file, then renames
    // it. The test therefore waits for .out and never reads a half-written file.
    const QString recorder = folder.writeFile("opener.sh",
        "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.out\"\n");
    QFile::setPermissions(
        recorder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString saved = sys::openCommand();
    sys::setOpenCommand(recorder);

    // If a shell saw this name, the substitution would create x and the words would split into
    // several arguments. The check below expects exactly one argument and no x.
    const QString document = folder.writeFile(str("Rapor $(touch x); ve `id` Özet.txt"), "x");
    // A missing file is refused before any program starts.
    EXPECT_FALSE(sys::openFile(folder.filePath("yok.txt")));
    ASSERT_TRUE(sys::openFile(document));

    const QString out = recorder + ".out";
    QElapsedTimer waited;
    waited.start();
    // The opener may run detached, so its output is polled for up to ten seconds.
    while (!QFile::exists(out) && waited.elapsed() < 10000)
        QThread::msleep(20);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the opener did not run";
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "1\n" + document + "\n");
    EXPECT_FALSE(QFile::exists(folder.filePath("x")));
    sys::setOpenCommand(saved);

    EXPECT_FALSE(sys::startProgram(""));
    EXPECT_FALSE(sys::openUrl("-not-an-address"));
}

TEST(SysHostInfo, ComputerNameLeavesTheDomainOut)
{
    const struct
    {
        const char *host;
        const char *name;
    } cases[] = {
        { "resepsiyon.otel.local", "resepsiyon" },
        { "RESEPSIYON", "RESEPSIYON" },
        { "kasa-2.example.com.", "kasa-2" },
        { " pc1.lan\n", "pc1" },
        { "10.0.0.5", "10.0.0.5" },
        { "fe80::1", "fe80::1" },
        { ".hidden", ".hidden" },
        { "", "" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(sys::shortHostName(QString::fromUtf8(c.host)), QString::fromUtf8(c.name))
            << c.host;
    const QString name = sys::computerName();
    EXPECT_EQ(name, sys::shortHostName(QSysInfo::machineHostName()));
}

TEST(SysFileSystem, NetworkFileSystemsAreToldApart)
{
    const struct
    {
        unsigned long type;
        const char *name;
    } cases[] = {
        { 0x6969, "NFS" },
        { 0x517B, "SMB/CIFS" },
        { 0xFF534D42, "SMB/CIFS" },
        { 0xFE534D42, "SMB/CIFS" },
        { 0xEF53, "" }, // ext4
        { 0x01021994, "" }, // tmpfs
        { 0x58465342, "" }, // xfs
    };
    // Each type number maps to the name the test expects, and any other number maps to empty text.
    for (const auto &c : cases)
        EXPECT_EQ(sys::networkFileSystemOfType(c.type), QString::fromLatin1(c.name)) << c.type;
    TempProgramFolder folder;
    EXPECT_EQ(sys::networkFileSystem(folder.path()), QString());
    // A path that does not exist also gives empty text rather than an error.
    EXPECT_EQ(sys::networkFileSystem(folder.filePath("yok/yok")), QString());
}

TEST(SysHostInfo, NamesAreNeverEmpty)
{
    EXPECT_FALSE(sys::computerName().isEmpty());
    EXPECT_FALSE(sys::userName().isEmpty());
    // The local address must be IPv4 in dotted form, with one to three digits per part.
    const QRegularExpression dottedQuad(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    EXPECT_TRUE(dottedQuad.match(sys::localIpAddress()).hasMatch())
        << sys::localIpAddress().toStdString();
}
