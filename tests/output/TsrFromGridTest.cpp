// The default list template written from a grid's shown columns.
#include "output/TsrFromGrid.h"

#include "core/Errors.h"
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "output/PrintDispatcher.h"
#include "output/TextTemplate.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/GridView.h"
#include "support/HotelFixture.h"

#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <gtest/gtest.h>

using output::TsrColumn;

namespace {

const QString Heading1 = QStringLiteral(" Vorlane Bilisim") + QString(71, u' ');
const QString Unvan1 = QStringLiteral(" [UNVAN1") + QString(77, u' ') + QStringLiteral("] ");
const QString Unvan2 = QStringLiteral(" [UNVAN2") + QString(77, u' ') + QStringLiteral("] ");

// A list of stays shown in a grid: ADI 40 px wide, TARIH 48 px, TUTAR and ADET numbers, NOTU
// hidden, captions in Turkish.
class TsrFromGrid : public HotelFixture
{
protected:
    void SetUp() override
    {
        HotelFixture::SetUp();
        // NOTU gets no display label and is hidden below; AKTIF is a bit column given a narrow
        // 20-pixel width.
        sdm().DB->execute("CREATE TABLE KONT (ADI VARCHAR(30), TARIH DATETIME, TUTAR FLOAT, "
                          "ADET INTEGER, NOTU VARCHAR(200), AKTIF BIT)");
        ds.setConnection(sdm().DB);
        ds.setCommandText("SELECT ADI, TARIH, TUTAR, ADET, NOTU, AKTIF FROM KONT");
        ds.open();
        ds.fieldByName("ADI")->setDisplayLabel("Adı Soyadı");
        ds.fieldByName("TARIH")->setDisplayLabel("Tarih");
        ds.fieldByName("TUTAR")->setDisplayLabel("Tutar");
        ds.fieldByName("ADET")->setDisplayLabel("Kişi Sayısı");
        ds.fieldByName("AKTIF")->setDisplayLabel("Aktif");
        source.setDataSet(&ds);
        grid.setDataSource(&source);
        const struct
        {
            const char *field;
            int width;
        } widths[] = { { "ADI", 40 }, { "TARIH", 48 }, { "TUTAR", 100 }, { "ADET", 50 },
            { "NOTU", 300 }, { "AKTIF", 20 } };
        // Widths are set in pixels through each field's logical column, and the template turns
        // them into characters.
        for (const auto &w : widths)
            header()->resizeSection(grid.columnOf(w.field), w.width);
        grid.setColumnVisible(grid.columnOf("NOTU"), false);
    }

    void TearDown() override
    {
        // Restores the language and translation globals that the English test changes, before the
        // base fixture tears down.
        UserLanguage = QStringLiteral("tr");
        TranslationOn = false;
        HotelFixture::TearDown();
    }

    QHeaderView *header() { return grid.tableView()->horizontalHeader(); }

    QStringList fileLines(const QString &name)
    {
        QFile f(sdm().GetTsrFolder() + name);
        // A missing file yields a marker line instead of an empty list, so the comparison shows
        // what went wrong.
        if (!f.open(QIODevice::ReadOnly))
            return { "(no file)" };
        // Splitting on CRLF leaves an empty last entry after the file's final line break.
        return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    }

    db::DataSet ds;
    db::DataSource source;
    grid::GridView grid;
};

} // namespace

TEST_F(TsrFromGrid, WritesTheShownColumnsInTheirOrderWithWidthsCaptionsAndMarkers)
{
    // The user dragged ADET before TUTAR.
    header()->moveSection(header()->visualIndex(grid.columnOf("ADET")),
        header()->visualIndex(grid.columnOf("TUTAR")));

    ASSERT_TRUE(output::CreateTsrTemplateFromGrid(grid, "DKONAKLA.Lst", "Konaklama Listesi"));
    const QStringList expected = {
        "", Heading1 + "Tarih : [BUGUN   ]", Unvan1 + "Saat  : [>BUSAAT ]",
        Unvan2 + "Yetki.: [PYETKILI]", " Konaklama Listesi", "",
        // ADI 40/8=5; TARIH at least 10; ADET 50/8=6 < ">ADET"+2=7; TUTAR 100/8=12; AKTIF 20/8=2
        // < ">AKTIF"+2=8.
        " Adı S Tarih      Kişi Sa Tutar        Aktif   ",
        " ----- ---------- ------- ------------ --------",
        "{[ADI] [TARIH   ] [>ADET] [>TUTAR    ] [>AKTIF]}",
        "", // the last line's end
    };
    EXPECT_EQ(fileLines("DKONAKLA.Lst"), expected);
    for (int i : { 1, 2, 3 })
        EXPECT_EQ(expected[i].size(), 105) << i;

    // PrintList reads it from the same folder, slot by slot.
    output::TextPrintJob job;
    // The lower-case name still finds the file written as "DKONAKLA.Lst". The loaded list has 9
    // lines because the empty entry after the last CRLF is not kept.
    job.TemplateName = "dkonakla.lst";
    output::LoadTemplateFile(job, sdm().GetTsrFolder());
    ASSERT_EQ(job.Lines.size(), 9);
    const QString line = job.Lines.at(8);
    QStringList names;
    // Each search restarts one past the last slot's start. slotName strips the brackets and
    // padding but keeps the alignment prefix.
    for (auto span = output::findSlot(line); span; span = output::findSlot(line, span->start + 1))
        names << output::slotName(line.mid(span->start, span->length));
    EXPECT_EQ(names, (QStringList { "ADI", "TARIH", ">ADET", ">TUTAR", ">AKTIF" }));
}

TEST_F(TsrFromGrid, EnglishLabelsAndTheTranslationMarker)
{
    // With English labels and translation on, right-aligned numeric slots are marked with "|"
    // instead of ">". With no column moved, TUTAR precedes ADET.
    UserLanguage = QStringLiteral("EN");
    TranslationOn = true;
    ASSERT_TRUE(output::CreateTsrTemplateFromGrid(grid, "DKONAKLA.Lst", "Stays"));
    const QStringList lines = fileLines("DKONAKLA.Lst");
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[1], Heading1 + "Date  : [BUGUN   ]");
    EXPECT_EQ(lines[2], Unvan1 + "Time  : [>BUSAAT ]");
    EXPECT_EQ(lines[3], Unvan2 + "User  : [PYETKILI]");
    EXPECT_EQ(lines[4], " Stays");
    EXPECT_EQ(lines[8], "{[ADI] [TARIH   ] [|TUTAR    ] [|ADET] [|AKTIF]}");
}

TEST_F(TsrFromGrid, AnExistingTemplateIsLeftAsTheUserEditedIt)
{
    // The file is written under an upper-case name, and the form below asks for a mixed-case one.
    QFile edited(sdm().GetTsrFolder() + "DKONAKLA.LST");
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    edited.write("elle düzenlendi\r\n");
    edited.close();
    // The name as the form gives it, in another case than the file's.
    EXPECT_FALSE(output::CreateTsrTemplateFromGrid(grid, "DKonakla.Lst", "Konaklama Listesi"));
    EXPECT_EQ(fileLines("DKONAKLA.LST"), (QStringList { "elle düzenlendi", "" }));
    EXPECT_FALSE(QFile::exists(sdm().GetTsrFolder() + "DKonakla.Lst"));
}

TEST_F(TsrFromGrid, NoShownColumnOrAWayOutOfTheFolderIsRefused)
{
    // With every column hidden the width total is 0; the call throws before any file is written.
    for (int col = 0; col < grid.columnCount(); ++col)
        grid.setColumnVisible(col, false);
    try {
        output::CreateTsrTemplateFromGrid(grid, "DBOS.Lst", "Boş");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("genişlik toplamı 0")) << e.what();
    }
    EXPECT_FALSE(QFile::exists(sdm().GetTsrFolder() + "DBOS.Lst"));
    EXPECT_THROW(output::TsrTemplateLines({}, "Boş", true, false), errors::InvalidInput);

    grid.setColumnVisible(0, true);
    // A name that climbs out of the template folder throws FileError, and nothing lands in the
    // program folder.
    EXPECT_THROW(
        output::CreateTsrTemplateFromGrid(grid, "../DKACAK.Lst", "Dışarı"), errors::FileError);
    EXPECT_FALSE(QFile::exists(sdm().GetProgramFolder() + "DKACAK.Lst"));
}

// Pixel widths divide by 8 and round down, and captions are cut or padded to the slot's width. A 0
// width still yields 5 characters for NO and 10 for TARİH, and the 48-pixel TARIH is raised from 6
// to 10. Numeric columns gain ">" in the slot, so 80 pixels gives "[>TUTAR  ]", 10 wide.
TEST(TsrTemplateLines, ColumnWidthRules)
{
    const struct
    {
        TsrColumn column;
        const char *caption, *ruler, *slot;
    } cases[] = {
        { { "ADI", "Adı", 40, false }, " Adı  ", " -----", "[ADI]" },
        { { "ADI", "Adı Soyadı", 40, false }, " Adı S", " -----", "[ADI]" },
        { { "TARIH", "Tarih", 48, false }, " Tarih     ", " ----------", "[TARIH   ]" },
        { { "tarih", "Tarih", 96, false }, " Tarih       ", " ------------", "[tarih     ]" },
        { { "TARİH", "Tarih", 0, false }, " Tarih     ", " ----------", "[TARİH   ]" },
        { { "TUTAR", "Tutar", 80, true }, " Tutar     ", " ----------", "[>TUTAR  ]" },
        { { "NO", "Numara", 0, true }, " Numar", " -----", "[>NO]" },
    };
    for (const auto &c : cases) {
        const QStringList lines = output::TsrTemplateLines({ c.column }, "T", true, false);
        EXPECT_EQ(lines[6], QString::fromUtf8(c.caption)) << c.column.fieldName.toStdString();
        EXPECT_EQ(lines[7], QString::fromUtf8(c.ruler)) << c.column.fieldName.toStdString();
        EXPECT_EQ(lines[8], u'{' + QString::fromUtf8(c.slot) + u'}')
            << c.column.fieldName.toStdString();
    }
}
