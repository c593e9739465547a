#include "output/DetailBlock.h"

#include "core/SDM.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/sys/FormatSettings.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace output;

namespace {

// Three stays in two groups, one more in a second group.
class DetailBlockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sys::FormatSettings::setTurkish();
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

    QStringList expand(const QStringList &lines, int at)
    {
        job.Lines = lines;
        job.LineIndex = at;
        PrintTemplateReport(job);
        return job.Lines;
    }

    QTemporaryDir folder;
    db::Connection conn;
    std::unique_ptr<db::DataSet> detail;
    TextPrintJob job;
};

TEST_F(DetailBlockTest, TwoGroupsWithSubtotalsAndGrandTotal)
{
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
    EXPECT_EQ(RawPrintCaptionLine, "No  Ad    Adet     Tutar");
    EXPECT_EQ(RawPrintRulerLine, "------------------------");
    EXPECT_EQ(job.LineIndex, 20);
}

TEST_F(DetailBlockTest, EmptyDataFillsToRowCount)
{
    detail->close();
    detail->setCommandText(QStringLiteral("SELECT * FROM KON WHERE 1 = 0"));
    detail->open();
    job.TemplateName = QStringLiteral("FIS.RPF");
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
    const QStringList out = expand({ QStringLiteral("{[ADI ]é[+ADET]}") }, 0);
    EXPECT_EQ(out.mid(0, 2), QStringList({ " Ali   ", "      2 " }));
}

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
    EXPECT_EQ(slot(4, 201), "       "); // beyond the totals table: no total
}

TEST_F(DetailBlockTest, NoDatasetLeavesOneBlankLine)
{
    job.DetailDataset = nullptr;
    EXPECT_EQ(expand({ "a", "{[ADI]}" }, 1), QStringList({ "a", " " }));
}

} // namespace
