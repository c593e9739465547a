// Detail block rules that depend on the computer's settings and on the user's answers.
#include "output/DetailBlock.h"

#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/DataSet.h"
#include "platform/sys/FormatSettings.h"
#include "platform/ui/ModalResult.h"
#include "support/HotelFixture.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <memory>

using namespace output;

namespace {

// Escape character (code 27); the bold on and off codes are expected to follow it around the bold
// row.
const QString Esc(QChar(27));

// Two stays in one group and one in another; the second row is marked bold.
class DetailBlockSettingsTest : public HotelFixture
{
protected:
    // Turkish format settings are set before the data is read. The ORDER BY yields the rows Ali,
    // Banu, Cem, so Banu, with Font 1, is always the second output line. The fixture owns the
    // dataset, and job holds only a pointer to it.
    void SetUp() override
    {
        HotelFixture::SetUp();
        sys::FormatSettings::setTurkish();
        // Font holds 0, 1 and NULL, so the bold rule is checked against zero, one and an empty
        // value.
        sdm().DB->execute("CREATE TABLE KONB (GRUP VARCHAR(5), ADI VARCHAR(5), Font INTEGER)");
        sdm().DB->execute("INSERT INTO KONB VALUES ('A', 'Ali', 0), ('A', 'Banu', 1), "
                          "('B', 'Cem', NULL)");
        detail = std::make_unique<db::DataSet>();
        detail->setConnection(sdm().DB);
        detail->setCommandText("SELECT * FROM KONB ORDER BY GRUP, ADI");
        detail->open();
        job.DetailDataset = detail.get();
        job.TemplateName = "KONB.LST";
    }

    // Writes one value under the Printer section of the computer configuration, which is where the
    // detail block's bold settings are written.
    void printer(const QString &key, const QString &value)
    {
        sdm().WriteComputerConfig("Printer", key, value);
    }

    // Expands a single template line at index 0 and returns what the job holds afterwards: the
    // expanded rows followed by the lines printed after them.
    QStringList expand(const QString &line)
    {
        job.Lines = QStringList { line };
        job.LineIndex = 0;
        PrintTemplateReport(job);
        return job.Lines;
    }

    std::unique_ptr<db::DataSet> detail;
    TextPrintJob job;
};

} // namespace

TEST_F(DetailBlockSettingsTest, RowsOfFontOneAreBoldWhenTheSettingSaysSo)
{
    // With bold set to "0" the codes are ignored and Banu prints plain. With "1" the on code opens
    // the row and the off code closes it, and the last two cases show a change of code pair
    // changes the letters after Esc.
    const struct
    {
        const char *bold, *on, *off;
        QString banu; // the second row
    } cases[] = {
        { "0", "71", "72", " Banu  " },
        { "1", "71", "72", Esc + "G Banu  " + Esc + "H" },
        { "1", "69", "70", Esc + "E Banu  " + Esc + "F" },
    };
    for (const auto &c : cases) {
        printer("FONT Alanina Göre Koyu Yaz", c.bold);
        printer("Dos Çıktısında Koyu Yazı Modu", c.on);
        printer("Dos Çıktısında Koyu Yazı Modu İptali", c.off);
        const QStringList out = expand("{[ADI]}");
        // ASSERT ends the test before at() could read past a short result.
        ASSERT_GE(out.size(), 3);
        EXPECT_EQ(out.at(0), " Ali   ") << c.bold << c.on; // Font 0
        EXPECT_EQ(out.at(1), c.banu) << c.bold << c.on;
        EXPECT_EQ(out.at(2), " Cem   ") << c.bold << c.on; // Font empty
    }
}

TEST_F(DetailBlockSettingsTest, JournalGroupHeadersShowTheKeyAlone)
{
    const struct
    {
        const char *name, *bold;
        QString header;
    } cases[] = {
        { "KONB.RPR", "1", " Grup : A" },
        { "YEVDEF.RPR", "0", " A" },
        { "YEVDEF.RPR", "1", Esc + "G A" + Esc + "H" },
    };
    for (const auto &c : cases) {
        job.TemplateName = c.name;
        printer("FONT Alanina Göre Koyu Yaz", c.bold);
        // GRUP is a group slot, so each change of its value prints a header line and a dotted line
        // before the rows.
        const QStringList out = expand("{[^GRUP][ADI]}");
        ASSERT_GE(out.size(), 2);
        EXPECT_EQ(out.at(0), c.header) << c.name << c.bold;
        // The dotted line has the width of the visible header, escape codes excluded: 9 characters
        // under " Grup : A" and 2 under " A".
        EXPECT_EQ(out.at(1), c.name == QLatin1String("KONB.RPR") ? " ........" : " .")
            << c.name << c.bold;
    }
}

TEST_F(DetailBlockSettingsTest, ListedCountFollowsItsSetting)
{
    sdm().WriteComputerConfig("Rapor Ciktisi", "Listelenen Kismi Yazsin", "0");
    // The six lines are the three rows, a ruler, the grand total and a closing blank; turning the
    // setting on inserts a blank, a ruler and the count 3 from index 5 on.
    EXPECT_EQ(expand("{[ADI]}").size(), 6); // 3 rows, ruler, grand total, closing blank
    sdm().WriteComputerConfig("Rapor Ciktisi", "Listelenen Kismi Yazsin", "1");
    EXPECT_EQ(
        expand("{[ADI]}").mid(5, 3), QStringList({ " ", " _______________", " Listelenen    3" }));
}

TEST_F(DetailBlockSettingsTest, AFieldThatCannotBeReadAsksOnce)
{
    const QString question = "YOK isimli alan hatali ; Devam Edilsin mi ?";
    // Yes: the slot stays empty on every row, and the question comes once.
    recorder().answer(mrYes);
    // YOK is not a column of KONB, so every row keeps its slot as blanks after the single Yes.
    QStringList out = expand("{[ADI][YOK ]}");
    EXPECT_EQ(out.mid(0, 3), QStringList({ " Ali         ", " Banu        ", " Cem         " }));
    EXPECT_EQ(recorder().texts(), QStringList { question });

    // A name starting with "3" is left empty without a question.
    recorder().clear();
    out = expand("{[ADI][3YOK]}");
    EXPECT_EQ(out.at(0), " Ali         ");
    EXPECT_TRUE(recorder().texts().isEmpty());

    // No and Cancel end the output; the rows are back at the first and the controls enabled.
    for (const int answer : { int(mrNo), int(mrCancel) }) {
        recorder().clear();
        recorder().answer(answer);
        // The dataset is moved to the last row first, so a record number of 1 afterwards shows the
        // failed output rewound it.
        detail->last();
        EXPECT_ANY_THROW(expand("{[ADI][YOK ]}")) << answer;
        EXPECT_EQ(recorder().texts(), QStringList { question });
        EXPECT_EQ(detail->recNo(), 1);
        EXPECT_FALSE(detail->controlsDisabled());
    }
}
