/*
 * Tests that FillHeaderFields fills bracketed slots in a header line with values from a one-row
 * header dataset, with macros, or with amounts in words, and keeps each slot at the width its
 * template draws. The fixture builds a fresh table in a temporary folder, opens it as the job's
 * header dataset and stubs three macro callbacks. fill() puts one line into the job, runs the fill
 * and returns the result. Each test walks a table of template lines and expected outputs. Turkish
 * formatting is in force, so "." separates thousands and "," marks decimals.
 */
#include "output/TextTemplate.h"

#include "core/Errors.h"
#include "core/SDM.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/sys/FormatSettings.h"
#include "support/ClockGuard.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace output;

namespace {

// One header record with a text, a money, a float and a date-time column.
class TextTemplateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Turkish settings are set again at the start of every test, so the date and time formats
        // changed by the locale test reach no other test.
        sys::FormatSettings::setTurkish();
        conn.setCreateIfMissing(true);
        conn.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;")
                                     .arg(QDir(folder.path()).filePath("h.sqlite")));
        conn.open();
        conn.execute(QStringLiteral(
            "CREATE TABLE FIS (ADI VARCHAR(30), TUTAR MONEY, ORAN REAL, "
            "GIRIS DATETIME, KOD INTEGER, GIRISSAAT DATETIME, SAATNOT VARCHAR(20))"));
        // The name holds brackets, GIRIS and GIRISSAAT hold the same date-time, and SAATNOT hides
        // a time inside text; the slot cases below depend on each of these.
        conn.execute(QStringLiteral("INSERT INTO FIS VALUES ('Ayşe [A]', 1234567.5, 2.5, "
                                    "'2026-12-16 14:35:00', 7, "
                                    "'2026-12-16 14:35:00', 'saat 11:20 de')"));
        header = std::make_unique<db::DataSet>();
        header->setConnection(&conn);
        header->setCommandText(QStringLiteral("SELECT * FROM FIS"));
        header->open();
        job.HeaderDataset = header.get();
        // The stubs fix the user, the program date and the report title: BUGUN counts from 1
        // December while GTARIH follows the clock.
        job.Macros.userCode = [] { return QStringLiteral("ADM"); };
        job.Macros.programDate = [] { return QDate(2026, 12, 1); };
        job.Macros.reportTitle = [] { return QStringLiteral("DEMO OTEL"); };
    }

    // fill() replaces the job's lines with a single line and sets the index to 0, so each call
    // fills only that line and leaves nothing over from the last case.
    std::string fill(const QString &line)
    {
        job.Lines = QStringList { line };
        job.LineIndex = 0;
        FillHeaderFields(job);
        return job.Lines.at(0).toStdString();
    }

    QTemporaryDir folder;
    db::Connection conn;
    std::unique_ptr<db::DataSet> header;
    TextPrintJob job;
};

struct Case
{
    const char *line;
    const char *out;
};

TEST_F(TextTemplateTest, FieldSlotsKeepTheirWidthAndAlignment)
{
    // A slot's width counts its brackets: "[TUTAR          ]" is 17 wide and "1.234.567,50" is
    // padded to 17. The "*M" and "/M" suffixes scale by a million: 2.5*M gives 2.500.000, and
    // 1234567.5/M gives 1.2345675, shown to four decimals as 1,2346.
    const Case cases[] = {
        { "Ad:[ADI         ]|", "Ad:Ayşe [A]      |" }, // brackets of the value are data
        { "[ADI]", "Ayşe " }, // cut to the slot's width, brackets included
        { "[:ADI          ]", "    Ayşe [A]    " }, // centred, odd remainder on the left
        { "[>KOD  ]", "       7" }, // integer header fields are text, right-aligned
        { "[TUTAR          ]", "1.234.567,50     " }, // currency field: 2 decimals
        { "[$TUTAR          ]", "      1.234.567,50" },
        { "[~0ORAN ]", "        3" }, // 2.5 rounds away from zero
        { "[~ORAN  ]", "     2,50" },
        { "[~3ORAN  ]", "     2,500" },
        { "[>ORAN*M    ]", "    2.500.000" },
        { "[~4ORAN/M   ]", "       0,0000" },
        { "[~4T:xUTAR/M  ]", "         1,2346" }, // ":" drops itself and the next character
        { "[.0    ]", "Ayşe [A]" }, // by position
        { "[>GIRISSAAT ]", "        14:35" }, // the time of a date-time field
        { "[SAATNOT]", "11:20    " }, // the time inside a text
        { "[YOK      ]", "UNDEFINED  " },
        { "[YOK  ]", "UNDEFIN" },
        { "[ADI] [KOD]", "Ayşe  7    " },
        { "[ADI        ][KOD]", "Ayşe [A]     7    " }, // a value's "]" closes no slot
    };
    // Streaming c.line names the failing template in the message.
    for (const auto &c : cases)
        EXPECT_EQ(fill(QString::fromUtf8(c.line)), c.out) << c.line;
}

TEST_F(TextTemplateTest, MacrosAndAmountInWords)
{
    // The fixed clock pins GTARIH to 16.12.2026 and BUSAAT to 09:05:07, while BUGUN+30 adds to the
    // program date: 1 December plus 30 days is 31.12.2026.
    ClockGuard clock(QDateTime(QDate(2026, 12, 16), QTime(9, 5, 7)));
    // These globals feed the UNVAN1 and UNVAN2 slots. The lower-case "unvan1" case below shows
    // that this lookup ignores case.
    CompanyTitle = QStringLiteral("Vorlane Otel A.Ş.");
    ReportTitleLine2 = QStringLiteral("Şube");
    // FILITRE gives blanks of its slot's width, %TUTAR spells the money in Turkish words with TL
    // and KR, and % on a text field gives UNDEFINED.
    const Case cases[] = {
        { "[PYETKILI]", "ADM       " },
        { "[GTARIH   ]", "16.12.2026 " },
        { "[BUGUN    ]", "01.12.2026 " },
        { "[BUGUN+30 ]", "31.12.2026 " },
        { "[FILITRE]|", "         |" },
        { "[unvan1            ]", "Vorlane Otel A.Ş.   " },
        { "[UNVAN2]", "Şube    " },
        { "[BUSAAT  ]", "09:05:07  " },
        { "[:Vorlane    ]", "   DEMO OTEL  " },
        { "[pyetkili]", "UNDEFINED " }, // only upper case is a macro
        { "[%TUTAR                                                                  ]",
            "Bir milyon ikiyüz otuz dört bin beşyüz altmış yedi TL- elli KR            " },
        { "[%ADI     ]", "UNDEFINED  " },
    };
    for (const auto &c : cases)
        EXPECT_EQ(fill(QString::fromUtf8(c.line)), c.out) << c.line;
}

TEST_F(TextTemplateTest, DateAndTimeMacrosShowWholeWhateverTheLocalesFormat)
{
    // The list header's slots are drawn for dd.MM.yyyy; a longer format widens them, only them.
    ClockGuard clock(QDateTime(QDate(2026, 12, 16), QTime(21, 5, 7)));
    // format is a reference to the current settings, so each case's assignment changes what the
    // fill reads.
    auto &format = sys::FormatSettings::current();
    struct LocaleCase
    {
        const char *date;
        const char *time;
        const char *line;
        const char *out;
    };
    // The 10-wide "[GTARIH  ]" takes all 11 characters of "16 Dec 2026", whereas the field slot
    // "[GIRIS   ]" stays at 10 and cuts its date to "Wednesday,".
    const LocaleCase cases[] = {
        { "d MMM yyyy", "h:mm:ss AP", "Date  : [GTARIH  ]", "Date  : 16 Dec 2026" },
        { "d MMM yyyy", "h:mm:ss AP", "Time  : [>BUSAAT ]", "Time  : 9:05:07 PM" },
        { "d MMM yyyy", "h:mm:ss AP", "[BUGUN+15]|[ADI]|", "16 Dec 2026|Ayşe |" },
        // A field's slot keeps the width its template gives it.
        { "dddd, d MMMM yyyy", "HH:mm:ss", "[BUGUN   ] [GIRIS   ]",
            "Tuesday, 1 December 2026 Wednesday," },
        // A format that fits keeps the slot's width and padding.
        { "dd.MM.yyyy", "HH:mm:ss", "[BUGUN     ]|[>BUSAAT  ]|", "01.12.2026  |   21:05:07|" },
    };
    for (const LocaleCase &c : cases) {
        SCOPED_TRACE(c.line);
        format.shortDateFormat = QString::fromLatin1(c.date);
        format.longTimeFormat = QString::fromLatin1(c.time);
        EXPECT_EQ(fill(QString::fromUtf8(c.line)), c.out);
    }
}

TEST_F(TextTemplateTest, MalformedSlotsStayAsWritten)
{
    // Text with no matching bracket stays as written. "[]" is a 2-wide slot with no name, so
    // UNDEFINED is cut to "UN".
    const Case cases[] = {
        { "a ] b [ADI ] c", "a ] b Ayşe [ c" }, { "open [ADI", "open [ADI" },
        { "[ADI ] then [", "Ayşe [ then [" }, { "[]", "UN" }, { "[", "[" }, { "]]][[[", "]]][[[" },
        { "{[ADI]} detail", "{[ADI]} detail" }, // detail lines are not header lines
    };
    for (const auto &c : cases)
        EXPECT_EQ(fill(QString::fromUtf8(c.line)), c.out) << c.line;
}

TEST_F(TextTemplateTest, MissingHeaderAndBadPosition)
{
    // The FIS row has seven fields, at positions 0 to 6, so position 9 is rejected. With no header
    // dataset, fields become UNDEFINED but the date macro still fills.
    EXPECT_THROW(fill(QStringLiteral("[.9  ]")), errors::InvalidInput);
    job.HeaderDataset = nullptr;
    EXPECT_EQ(fill(QStringLiteral("[ADI      ] [BUGUN    ]")), "UNDEFINED   01.12.2026 ");
}

TEST(TextTemplateNumbers, FormatNumberUsesStationSeparators)
{
    sys::FormatSettings::setTurkish();
    // -0.001 rounds to zero and loses its sign. A thousands separator appears only from 1000
    // upward.
    EXPECT_EQ(formatNumber(-1234.5, 2).toStdString(), "-1.234,50");
    EXPECT_EQ(formatNumber(-0.001, 2).toStdString(), "0,00");
    EXPECT_EQ(formatNumber(999, 0).toStdString(), "999");
    EXPECT_EQ(formatNumber(1000, 0).toStdString(), "1.000");
}

} // namespace
