/*
 * Checks that report designs survive the trip from the model to XML and back, and that bad files
 * fail cleanly. A design built in code is written with writeDesign, read with readDesign and
 * written again, and the two byte arrays must match. A hand-written design and one holding unknown
 * object kinds must also load. The parts the model cannot show are named in the notice text that
 * readDesign fills, yet writeDesign still writes them back. Files that are not designs must make
 * loadDesign throw a design Error that carries the file path.
 */
#include "platform/report/Error.h"
#include "platform/report/Fr3.h"

#include "tests/platform/ReportFixtures.h"
#include "tests/support/TempProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace report;

namespace {

// A design with one of everything the model holds.
Report fullDesign()
{
    // Each property set here is checked again after reading, either field by field or through the
    // byte comparison of the two writes. A property that writeDesign never writes would pass that
    // comparison unnoticed.
    Report r;
    r.dataSets = QStringList { QStringLiteral("frDB"), QStringLiteral("frDB2") };
    // The first variable has a name that starts with a blank and has an empty value. Only the
    // second variable is checked field by field below.
    r.variables.push_back({ QStringLiteral(" Rapor"), {}, QStringLiteral("Rapor") });
    r.variables.push_back({ QStringLiteral("SQLD"),
        QStringLiteral("'SELECT * FROM DETAY WHERE ID = :ID'"), QStringLiteral("Rapor") });
    // The script is never run, but it must come back unchanged, and its presence must be named in
    // the notice.
    r.scriptText = QStringLiteral("begin\n  // kept, never run\nend.");
    auto page = std::make_unique<Page>();
    // The test below expects a paperWidth of 297 after reading, so setting landscape also changes
    // the stored paper size, not just the flag.
    page->setLandscape(true);
    page->leftMargin = 15;
    // The arguments after the name are the band's top and height. Here the band covers 0 to 40,
    // and the bands below start further down the page.
    Band *title = page->addBand(BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 0, 40);
    // The child band is linked by its name only, so the string must match the name given to the
    // Child band added below.
    title->child = QStringLiteral("Child1");
    Memo *m = title->add<Memo>(QStringLiteral("Unvan1"));
    m->geometry = QRectF(0, 0, 400, 32);
    // The text mixes non-ASCII letters, a line break and a bracketed expression, all of which must
    // survive escaping in the XML.
    m->text = QString::fromUtf8("Çınar Otel\n[Date]");
    m->font.name = QStringLiteral("Tahoma");
    m->font.size = 12;
    m->font.bold = true;
    m->font.color = QColor(0x80, 0, 0);
    // The sides are bit flags combined with |, and the read-back check compares the whole Frame
    // with ==.
    m->frame.sides = Frame::Top | Frame::Bottom;
    m->frame.width = 2;
    m->frame.style = Qt::DashLine;
    m->hAlign = HAlign::Center;
    m->vAlign = VAlign::Center;
    m->wordWrap = false;
    m->fill = QColor(0xF0, 0xF0, 0xF0);
    Picture *logo = title->add<Picture>(QStringLiteral("PictureLogo"));
    logo->geometry = QRectF(600, 0, 80, 40);
    logo->fileLink = QStringLiteral("LOGO/LOGO.JPG");
    logo->center = true;
    Band *child = page->addBand(BandKind::Child, QStringLiteral("Child1"), 45, 10);
    Line *line = child->add<Line>(QStringLiteral("Line1"));
    line->geometry = QRectF(0, 5, 700, 0);
    Band *group = page->addBand(BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 60, 20);
    group->condition = QStringLiteral("frDB.\"GRUP\"");
    group->reprintOnNewPage = true;
    Band *data = page->addBand(BandKind::MasterData, QStringLiteral("MasterData1"), 90, 18);
    data->dataSet = QStringLiteral("frDB");
    data->stretched = true;
    Memo *d = data->add<Memo>(QStringLiteral("Memo4"));
    // Fractional geometry makes sure that neither the writer nor the reader rounds positions to
    // whole units.
    d->geometry = QRectF(10.5, 1, 120.25, 15);
    d->text = QStringLiteral("[frDB.\"TUTAR\"]");
    // The initializer's fields are the kind, the format string, the decimal separator ',' and the
    // thousands separator '.'.
    d->displayFormat
        = { DisplayFormat::Numeric, QStringLiteral("%2.2n"), QLatin1Char(','), QLatin1Char('.') };
    d->stretch = Memo::Stretch::ActualHeight;
    d->hideZeros = true;
    Highlight h;
    h.condition = QStringLiteral("<Line> mod 2 = 0");
    // The highlight starts from the memo's own font and changes only the colour, so the compared
    // Highlight differs from the memo in colour and fill alone.
    h.font = d->font;
    h.font.color = Qt::red;
    h.fill = QColor(0xEE, 0xEE, 0xEE);
    d->highlights.append(h);
    Shape *box = data->add<Shape>(QStringLiteral("Shape1"));
    box->geometry = QRectF(200, 0, 30, 15);
    box->form = Shape::Form::Ellipse;
    box->fill = Qt::yellow;
    Band *detail = page->addBand(BandKind::DetailData, QStringLiteral("DetailData1"), 120, 16);
    detail->dataSet = QStringLiteral("frDB2");
    detail->printIfDetailEmpty = true;
    Band *footer = page->addBand(BandKind::PageFooter, QStringLiteral("PageFooter1"), 200, 20);
    footer->printOnFirstPage = false;
    // The report takes ownership of the page through the moved unique_ptr, so page must not be
    // used after this line.
    r.pages.push_back(std::move(page));
    return r;
}

} // namespace

TEST(ReportDesign, WrittenDesignReadsBackWhole)
{
    const Report original = fullDesign();
    // The first write is the reference for the byte comparison of the second write.
    const QByteArray first = writeDesign(original);
    QString notShown;
    const Report read = readDesign(first, &notShown);
    // Equal bytes show that everything written was read back and then written the same way again.
    EXPECT_EQ(writeDesign(read), first);
    // A script is listed as not shown even though it is kept and saved.
    EXPECT_TRUE(notShown.contains(QStringLiteral("betik (PascalScript)")))
        << notShown.toStdString();

    EXPECT_EQ(read.dataSets, original.dataSets);
    ASSERT_EQ(read.variables.size(), 2u);
    EXPECT_EQ(read.variables[1].value, QStringLiteral("'SELECT * FROM DETAY WHERE ID = :ID'"));
    EXPECT_EQ(read.variables[1].category, QStringLiteral("Rapor"));
    EXPECT_EQ(read.scriptText, original.scriptText);
    ASSERT_EQ(read.pages.size(), 1u);
    const Page &page = *read.pages[0];
    EXPECT_TRUE(page.landscape);
    EXPECT_DOUBLE_EQ(page.paperWidth, 297);
    EXPECT_DOUBLE_EQ(page.leftMargin, 15);
    // findObject returns the base object type, so the cast relies on Unvan1 being a Memo. The
    // ASSERT catches the case where the lookup fails.
    const auto *m = static_cast<const Memo *>(read.findObject(QStringLiteral("Unvan1")));
    ASSERT_TRUE(m);
    const auto *o = static_cast<const Memo *>(original.findObject(QStringLiteral("Unvan1")));
    EXPECT_EQ(m->text, o->text);
    EXPECT_EQ(m->font, o->font);
    EXPECT_EQ(m->frame, o->frame);
    EXPECT_EQ(m->fill, o->fill);
    EXPECT_EQ(m->hAlign, HAlign::Center);
    EXPECT_EQ(m->vAlign, VAlign::Center);
    EXPECT_FALSE(m->wordWrap);
    const auto *d = static_cast<const Memo *>(read.findObject(QStringLiteral("Memo4")));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->geometry, QRectF(10.5, 1, 120.25, 15));
    EXPECT_EQ(d->displayFormat.formatStr, QStringLiteral("%2.2n"));
    EXPECT_EQ(d->displayFormat.decimalSeparator, QLatin1Char(','));
    EXPECT_EQ(d->stretch, Memo::Stretch::ActualHeight);
    EXPECT_TRUE(d->hideZeros);
    ASSERT_EQ(d->highlights.size(), 1);
    // Highlight is compared with == as a whole: condition, font and fill.
    EXPECT_EQ(d->highlights[0],
        static_cast<const Memo *>(original.findObject(QStringLiteral("Memo4")))->highlights[0]);
    const auto *logo = static_cast<const Picture *>(read.findObject(QStringLiteral("PictureLogo")));
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->fileLink, QStringLiteral("LOGO/LOGO.JPG"));
    EXPECT_TRUE(logo->center);
    EXPECT_EQ(static_cast<const Shape *>(read.findObject(QStringLiteral("Shape1")))->form,
        Shape::Form::Ellipse);
    EXPECT_EQ(
        read.findBand(QStringLiteral("GroupHeader1"))->condition, QStringLiteral("frDB.\"GRUP\""));
    EXPECT_TRUE(read.findBand(QStringLiteral("GroupHeader1"))->reprintOnNewPage);
    EXPECT_EQ(read.findBand(QStringLiteral("ReportTitle1"))->child, QStringLiteral("Child1"));
    EXPECT_EQ(read.findBand(QStringLiteral("Child1"))->kind, BandKind::Child);
    EXPECT_TRUE(read.findBand(QStringLiteral("MasterData1"))->stretched);
    EXPECT_TRUE(read.findBand(QStringLiteral("DetailData1"))->printIfDetailEmpty);
    EXPECT_FALSE(read.findBand(QStringLiteral("PageFooter1"))->printOnFirstPage);
}

TEST(ReportDesign, HandWrittenDesignLoadsAndNamesWhatItCannotShow)
{
    QString notShown;
    // listDesign is the shared hand-written fixture holding a script, an OLE object and a dialog
    // page.
    const Report r = readDesign(QByteArray(reporttest::listDesign), &notShown);
    for (const char *expected : { "betik (PascalScript)", "OLE nesnesi OleObject1 (TfrxOLEView)",
             "iletişim sayfası DialogPage1" })
        EXPECT_TRUE(notShown.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                    << notShown.toStdString();
    // The notice is one text that starts with a heading and then lists each item, so the items are
    // matched by substring.
    EXPECT_TRUE(notShown.startsWith(QString::fromUtf8("Tasarımın şu bölümleri gösterilmeyecek:")));

    ASSERT_EQ(r.pages.size(), 1u);
    // The fixture's nine bands all load even though the OLE object inside one of them does not.
    EXPECT_EQ(r.pages[0]->bands.size(), 9u);
    const Band *data = r.findBand(QStringLiteral("MasterData1"));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->dataSet, QStringLiteral("frDB"));
    EXPECT_EQ(data->objects.size(), 2u); // the OLE object is skipped
    // The skipped OLE element is held as raw XML on its band, which is how it gets written back
    // later.
    EXPECT_EQ(data->keptXml.size(), 1);
    const auto *memo = static_cast<const Memo *>(data->findObject(QStringLiteral("Memo4")));
    ASSERT_TRUE(memo);
    ASSERT_EQ(memo->highlights.size(), 1);
    EXPECT_EQ(memo->highlights[0].condition, QStringLiteral("<Line> mod 2 = 0"));
    EXPECT_EQ(memo->highlights[0].font.color, QColor(Qt::red));
    EXPECT_EQ(memo->highlights[0].fill, QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(memo->font.size, 8); // 11 pixels
    const auto *header = static_cast<const Memo *>(r.findObject(QStringLiteral("HKodu")));
    EXPECT_EQ(header->fill, QColor(0x80, 0, 0)); // Delphi's 128 is maroon
    EXPECT_EQ(header->font.color, QColor(Qt::white));
    EXPECT_EQ(
        r.findBand(QStringLiteral("GroupHeader1"))->condition, QStringLiteral("frDB.\"GRUP\""));
    EXPECT_EQ(r.findVariable(QStringLiteral("Baslik"))->value, QStringLiteral("'Stok Listesi'"));

    // Saved back, the script, the dialog page and the OLE object are all still there.
    const QByteArray saved = writeDesign(r);
    QString again;
    const Report reread = readDesign(saved, &again);
    // An identical notice after the save and reload shows that every part that could not be shown
    // was kept in its unshown form.
    EXPECT_EQ(again, notShown);
    EXPECT_EQ(reread.scriptText, r.scriptText);
    EXPECT_TRUE(reread.scriptText.contains(QStringLiteral("OnAfterPrint")));
    EXPECT_TRUE(saved.contains("<TfrxDialogPage Name=\"DialogPage1\""));
    EXPECT_TRUE(saved.contains("<TfrxOLEView Name=\"OleObject1\""));
    // This report attribute is not part of the model, yet it still appears in the saved bytes.
    EXPECT_TRUE(saved.contains("PreviewOptions.Buttons=\"4095\""));
    // A second save must give the same bytes, so a saved design does not drift from one save to
    // the next.
    EXPECT_EQ(writeDesign(reread), saved);
}

TEST(ReportDesign, UnknownObjectKindIsListedSkippedAndKept)
{
    // Gauge1 is an unknown kind with a nested element, Memo1 has an event handler, and Rich1 sits
    // on the page outside any band. The script holds only begin and end.
    const QByteArray xml = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;&#13;&#10;end.">
  <TfrxReportPage Name="Page1">
    <TfrxMasterData Name="MasterData1" Top="20" Height="20" DataSetName="frDB">
      <TfrxGaugeView Name="Gauge1" Left="0" Top="0" Width="100" Height="20" Expression="&lt;frDB.&quot;KODU&quot;&gt;"><Extra A="1"/></TfrxGaugeView>
      <TfrxMemoView Name="Memo1" Left="120" Top="0" Width="100" Height="18" Text="[frDB.&#34;KODU&#34;]" OnBeforePrint="Memo1OnBeforePrint"/>
    </TfrxMasterData>
    <TfrxRichView Name="Rich1" Left="0" Top="0" Width="10" Height="10"/>
  </TfrxReportPage>
</TfrxReport>)";
    QString notShown;
    const Report r = readDesign(xml, &notShown);
    // An unknown kind is named with both its object name and its element name.
    EXPECT_TRUE(notShown.contains(QStringLiteral("tanınmayan nesne Gauge1 (TfrxGaugeView)")))
        << notShown.toStdString();
    EXPECT_TRUE(notShown.contains(QStringLiteral("RTF nesnesi Rich1 (TfrxRichView)")));
    EXPECT_TRUE(notShown.contains(QString::fromUtf8("betik olayları: Memo1.OnBeforePrint")));
    // An empty script is not worth a word.
    EXPECT_FALSE(notShown.contains(QStringLiteral("betik (")));
    const Band *band = r.findBand(QStringLiteral("MasterData1"));
    // Gauge1 is dropped from the band's objects, so only Memo1 remains at index 0.
    ASSERT_EQ(band->objects.size(), 1u);
    EXPECT_EQ(band->objects[0]->name, QStringLiteral("Memo1"));
    const QByteArray saved = writeDesign(r);
    EXPECT_TRUE(saved.contains("<TfrxGaugeView Name=\"Gauge1\""));
    // The nested element of the unknown object is written back word for word, not just its opening
    // tag.
    EXPECT_TRUE(saved.contains("<Extra A=\"1\"/>"));
    EXPECT_TRUE(saved.contains("OnBeforePrint=\"Memo1OnBeforePrint\""));
}

TEST(ReportDesign, FilesThatAreNoDesignGiveClearErrors)
{
    TempProgramFolder folder;
    // Each case pairs the file bytes with a fragment that the Error message must contain.
    const struct
    {
        QByteArray bytes;
        const char *message;
    } cases[] = {
        { "", "boş ya da XML değil" },
        { "<html><body/></html>", "Tasarım değil: kök öğe html" },
        { "\x1f\x8b\x08\x00rest", "Sıkıştırılmış tasarım açılamaz" },
        { "<TfrxReport><TfrxReportPage Name=\"P\"><TfrxMasterData", "XML okunamadı" },
    };
    for (const auto &c : cases) {
        // Each case overwrites the same file name, so the path checked against e.source() is the
        // same for every case.
        const QString path = folder.writeFile(QStringLiteral("x.fr3"), c.bytes);
        try {
            loadDesign(path);
            // This line is reached only if loadDesign did not throw, and the message tells which
            // case passed wrongly.
            ADD_FAILURE() << c.message;
        } catch (const Error &e) {
            EXPECT_EQ(e.kind(), Error::Design);
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message)))
                << e.text().toStdString();
            EXPECT_EQ(e.source(), path);
        }
    }
    // For a missing file only the Error type is checked, not its kind or message.
    EXPECT_THROW(loadDesign(folder.filePath(QStringLiteral("yok.fr3"))), Error);

    // A save that cannot be written is an error, not a half file.
    const QString folderPath = folder.makeFolder(QStringLiteral("sub"));
    // The target is an existing folder, so the file cannot be opened for writing and saveDesign
    // must throw.
    EXPECT_THROW(saveDesign(emptyDesign(), folderPath), Error);
    // The parent folder does not exist, and saveDesign throws rather than creating it.
    EXPECT_THROW(saveDesign(emptyDesign(), folder.filePath(QStringLiteral("yok/yeni.fr3"))), Error);
}
