/*
 * Checks PrintTemplateReport, which replaces a template line of bracketed slots inside braces with
 * the detail dataset's rows, their group headers, subtotals, grand total and listed count, and
 * leaves job.LineIndex on the last line it wrote. The fixture opens a connection to a file in a
 * temporary folder, fills table KON and opens a dataset sorted by GRUP and ADI. useData swaps in
 * another table, and expand feeds the template lines and reads back the result.
 * RawPrintCaptionLine, RawPrintRulerLine, TrialBalanceDiffMode and ReportConditions are globals
 * the report reads or sets; the tests that set the last two reset them afterwards.
 */
#include "output/DetailBlock.h"

#include "core/Errors.h"
#include "core/SDM.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/sys/FormatSettings.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

using namespace output;

namespace {

// A template line and the first output line it should give.
struct Case
{
    const char *line;
    const char *out;
};

// Three stays in two groups, one more in a second group.
class DetailBlockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sys::FormatSettings::setTurkish();
        // Create-if-missing lets open() make the file inside the temporary folder.
        conn.setCreateIfMissing(true);
        conn.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;")
                                     .arg(QDir(folder.path()).filePath("d.sqlite")));
        conn.open();
        conn.execute(QStringLiteral("CREATE TABLE KON (GRUP VARCHAR(5), ADI VARCHAR(10), ADET "
                                    "INTEGER, TUTAR FLOAT)"));
        conn.execute(QStringLiteral("INSERT INTO KON VALUES ('A', 'Ayşe', 1, 10.5), "
                                    "('A', 'Ali', 2, 20), ('B', 'Banu', 3, 1000)"));
        detail = std::make_unique<db::DataSet>();
        detail->setConnection(&conn);
        detail->setCommandText(QStringLiteral("SELECT * FROM KON ORDER BY GRUP, ADI"));
        detail->open();
        job.DetailDataset = detail.get();
        job.TemplateName = QStringLiteral("TEST.LST");
    }

    // Replaces the detail rows with the table the SQL makes.
    void useData(const QString &create, const QString &rows, const QString &select)
    {
        conn.execute(create);
        conn.execute(rows);
        detail->close();
        detail->setCommandText(select);
        detail->open();
    }

    // at is the index of the template line; the lines above it are kept and serve as captions.
    QStringList expand(const QStringList &lines, int at)
    {
        job.Lines = lines;
        job.LineIndex = at;
        PrintTemplateReport(job);
        return job.Lines;
    }

    // Members are destroyed in reverse order, so the dataset closes before the connection and the
    // connection before the folder is removed.
    QTemporaryDir folder;
    db::Connection conn;
    std::unique_ptr<db::DataSet> detail;
    TextPrintJob job;
};

TEST_F(DetailBlockTest, TwoGroupsWithSubtotalsAndGrandTotal)
{
    // "~2" gives two decimals, "+" adds a column to the totals and "^GRUP" groups by GRUP. Each
    // subtotal line shows the row count and then the sums: group A gives 2 rows, 1+2 = 3 and
    // 10,50+20 = 30,50.
    const QStringList out = expand({ "No  Ad    Adet     Tutar", "------------------------",
                                       "{[>#][ADI ][+ADET][~2TUTAR  ][^GRUP]}", "son" },
        2);
    const QStringList expected = {
        "No  Ad    Adet     Tutar",
        "------------------------",
        " Grup : A",
        " ........",
        "    1Ali         2      20,00A       ",
        "    2Ayşe        1      10,50A       ",
        " ___________________________________",
        " Adet :    2     3      30,50        ",
        "",
        " Grup : B",
        " ........",
        "    3Banu        3   1.000,00B       ",
        " ___________________________________",
        " Adet :    1     3   1.000,00        ",
        "",
        " ====================================",
        "                 6   1.030,50        ",
        " ",
        " _______________",
        " Listelenen    3",
        " ",
        "son",
    };
    EXPECT_EQ(out, expected) << out.join('\n').toStdString();
    // The two lines above the template line are recorded as caption and ruler.
    EXPECT_EQ(RawPrintCaptionLine, "No  Ad    Adet     Tutar");
    EXPECT_EQ(RawPrintRulerLine, "------------------------");
    // Index 20 is the closing blank, the last generated line; "son" moves on to index 21.
    EXPECT_EQ(job.LineIndex, 20);
}

TEST_F(DetailBlockTest, EmptyDataFillsToRowCount)
{
    detail->close();
    detail->setCommandText(QStringLiteral("SELECT * FROM KON WHERE 1 = 0"));
    detail->open();
    job.TemplateName = QStringLiteral("FIS.RPF");
    // "03 " after the brace sets a row count of 3, so with no rows three empty lines pad the block
    // after the zero grand total.
    const QStringList out = expand({ "{[ADI ][$TUTAR ]}03 " }, 0);
    const QStringList expected = { " ================", "            0,00 ", "", "", "", " " };
    EXPECT_EQ(out, expected) << out.join('\n').toStdString();
}

TEST_F(DetailBlockTest, RowCountNeedsThreeCharactersAfterTheBrace)
{
    const struct
    {
        const char *line;
        int lines; // 3 rows, ruler, grand total, listed count (3 lines), closing blank
    } cases[] = { { "{[ADI ]}05", 9 }, { "{[ADI ]}05 ", 11 }, { "{[ADI ]}xy ", 9 } };
    for (const auto &c : cases)
        EXPECT_EQ(expand({ QString::fromLatin1(c.line) }, 0).size(), c.lines) << c.line;
}

TEST_F(DetailBlockTest, RowsSplitAtTheLineBreakMark)
{
    // The mark é splits each row into two output lines.
    const QStringList out = expand({ QStringLiteral("{[ADI ]é[+ADET]}") }, 0);
    EXPECT_EQ(out.mid(0, 2), QStringList({ " Ali   ", "      2 " }));
    // The rulers end before the mark, counting columns from 1.
    EXPECT_EQ(out.mid(6, 3), QStringList({ " =======", "       ", "      6 " }));
    const QStringList grouped = expand({ QStringLiteral("{[^GRUP]é[+ADET]}") }, 0);
    // The count overwrites the mark when it stands within the first 12 columns.
    EXPECT_EQ(grouped.mid(6, 3), QStringList({ " _______", " Adet :    2   3 ", "" }));
}

// Each "[+ADET]" is 7 characters wide, so slot n starts at column 1 + (n - 1) * 7 after the
// leading space; slot 205 starts at 1429.
TEST_F(DetailBlockTest, ManySlotsStayInsideTheTotals)
{
    QString line = QStringLiteral("{");
    for (int i = 0; i < 205; ++i)
        line += QStringLiteral("[+ADET]");
    line += u'}';
    const QStringList out = expand({ line }, 0);
    ASSERT_GE(out.size(), 5);
    const auto slot = [&](int row, int number) {
        return out.at(row).mid(1 + (number - 1) * 7, 7).toStdString();
    };
    EXPECT_EQ(slot(0, 205), "      2"); // every slot prints its value
    EXPECT_EQ(slot(4, 200), "      6"); // grand total line
    // The totals hold 200 slots, so slot 201 gets blanks on the grand total line, while every row
    // still prints all 205 values.
    EXPECT_EQ(slot(4, 201), "       "); // beyond the totals table: no total
}

// Without a dataset the template line becomes a single space and nothing else changes.
TEST_F(DetailBlockTest, NoDatasetLeavesOneBlankLine)
{
    job.DetailDataset = nullptr;
    EXPECT_EQ(expand({ "a", "{[ADI]}" }, 1), QStringList({ "a", " " }));
}

TEST_F(DetailBlockTest, SubgroupsWithTheirSubtotalsInsideGroups)
{
    useData("CREATE TABLE S (GRUP VARCHAR(5), ALT VARCHAR(5), ADI VARCHAR(5), TUTAR FLOAT)",
        "INSERT INTO S VALUES ('A','x','a1',1), ('A','x','a2',2), ('A','y','a3',4), "
        "('B','y','b1',8)",
        "SELECT * FROM S ORDER BY GRUP, ALT, ADI");
    // "_ALT" opens a subgroup within each GRUP group, with its own header, dotted ruler and count
    // line.
    const QStringList out = expand({ "{[^GRUP][_ALT][ADI][+TUTAR]}" }, 0);
    const QStringList expected = {
        " Grup : A",
        " ........",
        "   Alt Grup : x............",
        " A      x     a1          1 ",
        " A      x     a2          2 ",
        "   ........................",
        "   Adet:   2              3 ", // the subgroup closes before the row that opens the next
        "",
        "   Alt Grup : y............",
        " A      y     a3          4 ",
        "   ........................",
        "   Adet:   1              4 ", // the group change closes the subgroup first
        "",
        " __________________________",
        " Adet :    3              7 ",
        "",
        " Grup : B",
        " ........",
        "   Alt Grup : y............", // same key, new group: a new subgroup
        " B      y     b1          8 ",
        "   ........................",
        "   Adet:   1              8 ",
        "",
        " __________________________",
        " Adet :    1              8 ",
        "",
        " ===========================",
        "                         15 ",
        " ",
        " _______________",
        " Listelenen    4",
        " ",
    };
    EXPECT_EQ(out, expected) << out.join('\n').toStdString();
}

TEST_F(DetailBlockTest, FormulaSlotsWithBalanceSides)
{
    useData("CREATE TABLE F (GRUP VARCHAR(5), BORC FLOAT, ALACAK FLOAT)",
        "INSERT INTO F VALUES ('A', 10, 4), ('A', 3, 6), ('B', 0, 0)",
        "SELECT * FROM F ORDER BY GRUP, BORC DESC");
    // 4: 2 - 3 per row; 5: 2 / 3 per row; 6: difference of the totals of 2 and 3.
    const QStringList out
        = expand({ "{[^GRUP][+BORC][+ALACAK][+&02-03BA    ][>&02/03 ][+&&02*03BA  ]}" }, 0);
    const QStringList expected = {
        " Grup : A",
        " ........",
        " A           10        4       6,00 (B)      2,50      6,00 (B) ",
        " A            3        6      -3,00 (A)      0,50      3,00 (B) ",
        " ______________________________________________________________",
        " Adet :    2 13       10       3,00 (B)                3,00 (B) ",
        "",
        " Grup : B",
        " ........",
        " B            0        0       0,00 (-)      0,00      0,00 (-) ", // 0 / 0 gives 0
        " ______________________________________________________________",
        " Adet :    1  0        0       0,00 (-)                0,00 (-) ",
        "",
        " ===============================================================",
        "             13       10       3,00 (B)                3,00 (B) ",
        " ",
        " _______________",
        " Listelenen    3",
        " ",
    };
    EXPECT_EQ(out, expected) << out.join('\n').toStdString();
}

TEST_F(DetailBlockTest, TrialBalanceTemplatesTotalMainAccountsOnly)
{
    useData("CREATE TABLE M (KODU VARCHAR(10), ADI VARCHAR(10), B FLOAT, A FLOAT, BB FLOAT, "
            "BA FLOAT)",
        "INSERT INTO M VALUES ('100','Kasa',100,40,60,0), ('100.01','TL',100,40,60,0), "
        "('320','Satici',10,50,0,40)",
        "SELECT * FROM M ORDER BY KODU");
    const struct
    {
        const char *name;
        bool diffMode;
        const char *grandTotal;
    } cases[] = {
        { "LISTE.LST", false, "                   210  130  120   40 " },
        { "LISTE.LST", true, "                   210  130  120   40 " },
        { "FMIZAN.LST", false, "                   110   90   60   40 " },
        { "FMIZAN.LST", true, "                   110   90   20    0 " }, // 5 and 6 from 3 and 4
        { "fmizan0.lst", true, "                   110   90   60   40 " }, // no difference
        { "YEVDEF.RPR", false, "                   110   90   60   40 " },
    };
    for (const auto &c : cases) {
        // The global is reset before any assertion, so an ASSERT that ends the case cannot leave
        // difference mode on for later cases.
        TrialBalanceDiffMode = c.diffMode;
        job.TemplateName = QString::fromLatin1(c.name);
        const QStringList out = expand({ "{[KODU  ][ADI   ][+B ][+A ][+BB][+BA]}" }, 0);
        TrialBalanceDiffMode = false;
        ASSERT_GE(out.size(), 5) << c.name;
        EXPECT_EQ(out.at(1), " 100.01  TL        100   40   60    0 ") << c.name; // still printed
        EXPECT_EQ(out.at(4), c.grandTotal) << c.name << " " << c.diffMode;
    }
}

TEST_F(DetailBlockTest, ReportConditionsStandAboveTheCaptions)
{
    const struct
    {
        const char *name;
        QStringList head;
    } cases[] = {
        { "KON.LST", { " Grup = A ve Tutar > 5 ", "", "Ad", "--" } }, // cut to the line - 1
        { "RAPOR.RPR", { " Grup = A ve Tutar > 5 ", "", "Ad", "--" } },
        { "FIS.RPF", { "Ad", "--", " Ali                    ", " Ayşe                   " } },
    };
    for (const auto &c : cases) {
        // Leading and trailing spaces are dropped before the text is placed above the captions.
        // FIS.RPF prints no conditions, so its captions come first.
        ReportConditions = QStringLiteral("   Grup = A ve Tutar > 5 ve daha   ");
        job.TemplateName = QString::fromLatin1(c.name);
        const QStringList out = expand({ "Ad", "--", "{[ADI ]                }" }, 2);
        EXPECT_EQ(out.mid(0, 4), c.head) << c.name;
        EXPECT_EQ(RawPrintCaptionLine, "Ad") << c.name;
    }
    // Later tests would otherwise print these conditions.
    ReportConditions.clear();
}

TEST_F(DetailBlockTest, DetailValuesByPositionTimeAndScale)
{
    useData("CREATE TABLE V (ADI VARCHAR(10), GIRISSAAT VARCHAR(20), NOT1 VARCHAR(10), "
            "TUTAR FLOAT)",
        "INSERT INTO V VALUES ('Ali', '2024-05-17 14:35:10', 'saat', 2.5)", "SELECT * FROM V");
    // "*M" multiplies by a million (2,5 gives 2.500.000) and "/M" divides by one, so 0,0000025
    // shows as 0,000 with three decimals.
    const Case cases[] = {
        { "{[.0  ]}", " Ali    " }, // by position
        { "{[GIRISSAAT ]}", " 14:35        " }, // a date-time text shows its time of day
        { "{[:ADI     ]}", "     Ali     " },
        { "{[|2TUTAR ]}", "       2,50 " },
        { "{[|TUTAR  ]}", "          3 " }, // no digit: no decimals
        { "{[>TUTAR*M  ]}", "    2.500.000 " },
        { "{[~3TUTAR/M  ]}", "         0,000 " },
        { "{[>#][ADI]}", "    1Ali   " },
    };
    for (const auto &c : cases)
        EXPECT_EQ(expand({ QString::fromUtf8(c.line) }, 0).at(0).toStdString(), c.out) << c.line;
    // Position 9 is past V's four columns and raises InvalidInput.
    EXPECT_THROW(expand({ "{[.9  ]}" }, 0), errors::InvalidInput);
}

TEST_F(DetailBlockTest, BracketsInDataArePrintedAsTheyStand)
{
    useData("CREATE TABLE B (ADI VARCHAR(20), KOD VARCHAR(5))",
        "INSERT INTO B VALUES ('1''A [x]', '[K]')", "SELECT * FROM B");
    EXPECT_EQ(expand({ QStringLiteral("{[ADI      ][KOD]}") }, 0).at(0).toStdString(),
        " 1'A [x]    [K]   ");
}

} // namespace
