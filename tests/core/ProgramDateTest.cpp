/*
 * Checks how TFSDM finds the program date, seeds an empty PTARIH table, works out month and year
 * bounds, writes action logs and names the data source, all against the demo hotel database that
 * HotelFixture opens for each test. ProgramDateTest turns the global ProgramDateFollowsAudit on so
 * the date is read from PTARIH. It puts back the process's own value afterwards so later tests are
 * unaffected. The clock is fixed, so default dates and log stamps can be predicted.
 */
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "support/HotelFixture.h"

#include "platform/ini/IniFile.h"
#include "platform/sys/FormatSettings.h"
#include "platform/ui/SilentAbort.h"

#include <gtest/gtest.h>

namespace {

struct ProgramDateTest : HotelFixture
{
    void SetUp() override
    {
        HotelFixture::SetUp();
        // Saved before the change so TearDown can restore whatever value the process had.
        saved = ProgramDateFollowsAudit;
        ProgramDateFollowsAudit = true;
    }
    void TearDown() override
    {
        ProgramDateFollowsAudit = saved;
        HotelFixture::TearDown();
    }
    // Reads a single-value query such as COUNT(*) as an int.
    int rows(const QString &sql) { return sdm().DB->scalar(sql).toInt(); }
    bool saved = false;
};

} // namespace

TEST_F(ProgramDateTest, ComesFromPtarihAsAWholeDay)
{
    EXPECT_EQ(sdm().GetProgramDate(), businessDate());
    // Only the date part counts: a stored 23:15 on 1 June still gives 1 June.
    sdm().DB->execute("UPDATE PTARIH SET TARIH='2024-06-01 23:15:00'");
    EXPECT_EQ(sdm().GetProgramDate(), QDate(2024, 6, 1));

    // With the flag off, PTARIH is ignored and the fixed clock's date is used instead.
    ProgramDateFollowsAudit = false;
    sys::Clock::setFixed(QDateTime(QDate(2024, 7, 9), QTime(8, 0)));
    EXPECT_EQ(sdm().GetProgramDate(), QDate(2024, 7, 9)) << "the computer's date";
}

TEST_F(ProgramDateTest, AnEmptyPtarihGetsTodayOnceWithALogRow)
{
    sdm().DB->execute("DELETE FROM PTARIH");
    // Counted first so that exactly one new LOG row can be checked after the calls.
    const int logRows = rows("SELECT COUNT(*) FROM LOG");
    EXPECT_EQ(sdm().GetProgramDate(), clockTime().date());
    // The second call finds the seeded row, so it neither inserts nor logs again.
    EXPECT_EQ(sdm().GetProgramDate(), clockTime().date());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM PTARIH"), 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM LOG"), logRows + 1);
    EXPECT_EQ(
        sdm().DB->scalar("SELECT ISLEM FROM LOG ORDER BY LOGID DESC").toString(), "SETPROGDATE");
    EXPECT_TRUE(sdm()
                    .DB->scalar("SELECT DEGISIKLIK FROM LOG ORDER BY LOGID DESC")
                    .toString()
                    .endsWith(" ONBURO"));
}

// Without the table the failure is told once and ends the work that needed the date.
TEST_F(ProgramDateTest, AMissingPtarihIsToldOnce)
{
    // Without the table the read fails: one message is shown, then SilentAbort ends the caller.
    sdm().DB->execute("DROP TABLE PTARIH");
    recorder().clear();
    EXPECT_THROW(sdm().GetProgramDate(), ui::SilentAbort);
    EXPECT_EQ(recorder().messages.size(), 1) << recorder().texts().join(u'\n').toStdString();
}

TEST_F(ProgramDateTest, SeedStatementPerEngine)
{
    EXPECT_EQ(sdm().ProgramDateSeedSql(QDate(2024, 5, 17)),
        "INSERT INTO PTARIH (TARIH) SELECT '2024-05-17' WHERE NOT EXISTS (SELECT 1 FROM PTARIH)");
    // The seed text follows the engine named by the connection string. The fixture's connection
    // gets an ISO date and NOT EXISTS. A SQLOLEDB string gets yyyymmdd and an IF COUNT(*)=0 guard.
    sdm().DB->close();
    sdm().DB->setConnectionString(
        "Provider=SQLOLEDB;User ID=sa;Initial Catalog=OTEL;Data Source=SUNUCU\\DARVOSQL");
    EXPECT_EQ(sdm().ProgramDateSeedSql(QDate(2024, 5, 17)),
        "IF (SELECT COUNT(*) FROM PTARIH)=0 \r\nINSERT INTO PTARIH (TARIH) VALUES('20240517')");
}

TEST(DateHelpers, FirstAndLastDays)
{
    const struct
    {
        QDate day, lastOfMonth;
    } cases[] = {
        { QDate(2024, 2, 10), QDate(2024, 2, 29) },
        { QDate(2023, 2, 28), QDate(2023, 2, 28) },
        { QDate(1900, 2, 1), QDate(1900, 2, 28) },
        { QDate(2000, 2, 1), QDate(2000, 2, 29) },
        { QDate(2024, 4, 30), QDate(2024, 4, 30) },
        { QDate(2024, 12, 5), QDate(2024, 12, 31) },
    };
    // The cases cover the leap rules: 2024 and 2000 have 29 February, while 1900 and 2023 do not.
    // 30 April is already its month's last day, and December checks the year's last month.
    for (const auto &c : cases) {
        EXPECT_EQ(TFSDM::LastDayOfMonth(c.day), c.lastOfMonth) << c.day.toString().toStdString();
        EXPECT_EQ(TFSDM::FirstDayOfMonth(c.day), QDate(c.day.year(), c.day.month(), 1));
        EXPECT_EQ(TFSDM::FirstDayOfYear(c.day), QDate(c.day.year(), 1, 1));
        EXPECT_EQ(TFSDM::LastDayOfYear(c.day), QDate(c.day.year(), 12, 31));
    }
}

TEST_F(ProgramDateTest, ActionLogNeverOverwritesALine)
{
    // Thirty entries in one fixed second share a time stamp, yet each must still survive as its
    // own key.
    for (int i = 0; i < 30; ++i) // all in the same (fixed) second
        sdm().WriteActionLog("kasa/gun.txt", QString("satır %1").arg(i));
    // The slash in the log name becomes a dot in the file kept under Actions.
    ini::IniFile file(path("Actions/kasa.gun.txt"));
    const QStringList keys = file.readSection("Liste");
    EXPECT_EQ(keys.size(), 30);
    // Guards keys.first() below in case nothing was written.
    ASSERT_FALSE(keys.isEmpty());
    const auto &format = sys::FormatSettings::current();
    // The key starts with the clock time in the current short date and long time formats, followed
    // by " (" and text that tells same-second entries apart.
    const QString stamp
        = clockTime().toString(format.shortDateFormat + ' ' + format.longTimeFormat);
    EXPECT_TRUE(keys.first().startsWith(stamp + " (")) << keys.first().toStdString();
}

TEST_F(ProgramDateTest, DataSourceNameFromTheConnectionText)
{
    const struct
    {
        const char *text, *name;
    } cases[] = {
        { "", "No Database Selected" },
        { "Provider=SQLOLEDB;Initial Catalog=OTEL", "No Database Selected" },
        { "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=otel.mdb;Persist Security Info=False",
            "otel.mdb" },
        { "Provider=SQLOLEDB;Data Source=SUNUCU\\DARVOSQL", "SUNUCU\\DARVOSQL" },
    };
    sdm().DB->close();
    for (const auto &c : cases) {
        sdm().DB->setConnectionString(c.text);
        // Text without a Data Source part, the empty string included, gives "No Database
        // Selected". Otherwise the Data Source value comes back as written, backslash and all.
        EXPECT_EQ(sdm().DbDataSourceName(), c.name) << c.text;
    }
}
