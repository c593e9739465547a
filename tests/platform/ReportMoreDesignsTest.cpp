// Designs saved by other programs that the engine once refused or printed wrong: mixed code
// pages, a bare ampersand, inline formats, script names, patterns without a kind, page-level
// objects, group footers of a master, bar codes and sub-reports; and texts kept to their boxes.

#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/Export.h"
#include "platform/report/Fr3.h"
#include "platform/report/TableSource.h"

#include "tests/platform/ReportFixtures.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Path of a stored design in the report fixture folder, built the same way as in the limits test.
QString fixture(const char *name)
{
    return QStringLiteral(VORLANE_SOURCE_DIR "/tests/platform/fixtures/report/")
        + QLatin1String(name);
}

// One page, one band of `rows` rows (no dataset), the memos given as XML.
QByteArray bandDesign(const QString &memos, const QString &root = {}, int rows = 1)
{
    // Three placeholders filled in turn: %1 takes extra attributes for the root element, such as a
    // script, %2 the RowCount and %3 the memo XML. With no dataset on the band, RowCount alone
    // decides how often it prints.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<TfrxReport Version=\"6.0\" %1>\n"
                          " <TfrxReportPage Name=\"Page1\">\n"
                          "  <TfrxMasterData Name=\"MasterData1\" Height=\"20\" Top=\"20\" "
                          "Width=\"700\" RowCount=\"%2\">\n"
                          "%3\n"
                          "  </TfrxMasterData>\n"
                          " </TfrxReportPage>\n"
                          "</TfrxReport>\n")
        .arg(root)
        .arg(rows)
        .arg(memos)
        .toUtf8();
}

QString memoXml(const QString &name, const QString &attributes)
{
    // Every memo gets the same 300 by 18 box at the band's origin and the same font, so a test
    // passes only what differs, such as Text or a format.
    return QStringLiteral("   <TfrxMemoView Name=\"%1\" Left=\"0\" Top=\"0\" Width=\"300\" "
                          "Height=\"18\" Font.Name=\"Arial\" Font.Height=\"-11\" %2/>")
        .arg(name, attributes);
}

const Memo &memoOf(const Report &r, const char *name)
{
    // The named object must exist and be a memo, because the result of findObject is dereferenced
    // and cast without a check.
    return static_cast<const Memo &>(*r.findObject(QLatin1String(name)));
}

QStringList allTexts(const PreparedReport &p)
{
    // Texts of all pages in page order, so positions in the list follow the printed order.
    QStringList out;
    for (int i = 0; i < p.pageCount(); ++i)
        out += p.pageTexts(i);
    return out;
}

// VORLANE_REPORT_PDF_DIR keeps the files to look at.
QString pdfOf(const PreparedReport &p, const QTemporaryDir &dir, const char *name,
    bool ownWriter = true)
{
    // When the variable is set and its folder can be made, the PDF is written there; otherwise it
    // goes into the temporary folder and is removed with it.
    const QString kept = qEnvironmentVariable("VORLANE_REPORT_PDF_DIR");
    const QString path = (!kept.isEmpty() && QDir().mkpath(kept) ? QDir(kept) : QDir(dir.path()))
                             .filePath(QLatin1String(name));
    PdfOptions options;
    options.ownWriter = ownWriter;
    // ownWriter passes through to the export options; every test here keeps the default true.
    exportPdf(p, path, options);
    // The test reads back the text pdftotext lays out, not the drawing.
    return reporttest::pdfText(path);
}

} // namespace

TEST(ReportMoreDesigns, AnAmpersandThatStartsNoEntityIsTheCharacterItself)
{
    // Each case gives the attribute as written and the text as it should read after loading. A
    // known entity is decoded, while a bare & or an & that starts no known entity stays itself.
    // &#x26; is the hexadecimal form of &.
    const struct
    {
        const char *written;
        const char *read;
    } cases[] = {
        { "&amp;Rapor", "&Rapor" },
        { "&#38;Rapor", "&Rapor" },
        { "&Rapor", "&Rapor" },
        { "Ay &x; Yıl", "Ay &x; Yıl" },
        { "Kâr &amp; Zarar &", "Kâr & Zarar &" },
        { "A&B &#x26; C", "A&B & C" },
    };
    for (const auto &c : cases) {
        const QByteArray xml = bandDesign(
            memoXml(QStringLiteral("Memo1"), QStringLiteral("Text=\"%1\"").arg(QString::fromUtf8(c.written))));
        Report r;
        // Assigned inside ASSERT_NO_THROW, so a throwing reader fails this case instead of ending
        // the whole test run.
        ASSERT_NO_THROW(r = readDesign(xml)) << c.written;
        EXPECT_EQ(memoOf(r, "Memo1").text, QString::fromUtf8(c.read)) << c.written;
        // Written back, it reads the same.
        EXPECT_EQ(memoOf(readDesign(writeDesign(r)), "Memo1").text, QString::fromUtf8(c.read));
    }
    // A dialog page's button caption, as the other program writes it, no longer refuses the file.
    const QByteArray dialog = QByteArray(reporttest::listDesign)
                                  .replace("<TfrxDialogPage Name=\"DialogPage1\" Height=\"200\" "
                                           "Left=\"0\" Top=\"0\" Width=\"300\"/>",
                                      "<TfrxDialogPage Name=\"DialogPage1\" Height=\"200\" "
                                      "Width=\"300\"><TfrxButtonControl Name=\"Button1\" "
                                      "Caption=\"&Rapor\"/></TfrxDialogPage>");
    QString notShown;
    // The design above swaps in a dialog page holding a button whose caption has a bare ampersand;
    // the searched text must match the design exactly, or replace changes nothing. The second
    // argument collects what the report does not show, and the dialog page is listed there.
    const Report r = readDesign(dialog, &notShown);
    EXPECT_TRUE(notShown.contains(QStringLiteral("DialogPage1")));
    // On writing, the bare ampersand becomes &amp;, so the written file is well-formed XML.
    EXPECT_TRUE(QString::fromUtf8(writeDesign(r)).contains(QStringLiteral("Caption=\"&amp;Rapor\"")));
}

TEST(ReportMoreDesigns, EachValueOfAMixedFileIsReadInItsOwnCodePage)
{
    QString notShown;
    // The file mixes UTF-8 values with values in the Windows code page 1254, and each must come
    // out as the same Unicode text.
    const Report r = loadDesign(fixture("mixed-utf8-1254.fr3"), &notShown);
    EXPECT_EQ(memoOf(r, "Baslik").text, QString::fromUtf8("AMBAR GİRİŞ FİŞİ"));
    EXPECT_EQ(memoOf(r, "BrutBaslik").text, QString::fromUtf8("BÜRÜT"));
    QString printer, name;
    // The root's extra attributes are kept as key and value pairs; for a key that appears twice
    // the last one wins.
    for (const auto &[key, value] : r.extra) {
        if (key == QLatin1String("PrintOptions.Printer"))
            printer = value;
        if (key == QLatin1String("ReportOptions.Name"))
            name = value;
    }
    EXPECT_EQ(printer, QString::fromUtf8("Muhasebe Yazıcısı Şube"));
    EXPECT_EQ(name, QString::fromUtf8("Ambar Fişi"));
    // The list of what is not shown says which value needed the code page; the report does not.
    EXPECT_TRUE(notShown.contains(QStringLiteral("PrintOptions.Printer (TfrxReport)")))
        << notShown.toStdString();
    // The note names the attribute with its element and the code page it was read in, and no Text
    // value needed that code page.
    EXPECT_TRUE(notShown.contains(QStringLiteral("CP1254")));
    EXPECT_FALSE(notShown.contains(QStringLiteral("Text")));
    TableSource rows({ QStringLiteral("URUN"), QStringLiteral("BRUT") });
    rows.addRow({ QString::fromUtf8("Şeker çuvalı"), 1250.5 });
    Engine engine(r);
    engine.setDataSource(QStringLiteral("frDB"), &rows);
    const QStringList texts = allTexts(engine.prepare());
    EXPECT_TRUE(texts.contains(QString::fromUtf8("AMBAR GİRİŞ FİŞİ")));
    EXPECT_TRUE(texts.contains(QString::fromUtf8("BÜRÜT")));
    // Notes stay out of the printed texts.
    EXPECT_FALSE(texts.join(QLatin1Char(' ')).contains(QStringLiteral("CP1254")));

    // A Cyrillic design falls back to the Cyrillic code page.
    QByteArray cyrillic = bandDesign(memoXml(QStringLiteral("Memo1"),
        QStringLiteral("Text=\"Накладная\" Hint=\"@\"")));
    // The raw single-byte bytes go in after the string has become UTF-8, since a byte replace is
    // the only way to put non-UTF-8 bytes into the design. The rest of the file stays UTF-8, and
    // '@' occurs nowhere else in it.
    cyrillic.replace("@", QByteArray("\xCF\xF0\xE8\xED\xF2\xE5\xF0")); // "Принтер" in 1251
    QString cyrillicNotes;
    const Report c = readDesign(cyrillic, &cyrillicNotes);
    EXPECT_EQ(memoOf(c, "Memo1").text, QString::fromUtf8("Накладная"));
    QString hint;
    for (const auto &[key, value] : memoOf(c, "Memo1").extra)
        if (key == QLatin1String("Hint"))
            hint = value;
    EXPECT_EQ(hint, QString::fromUtf8("Принтер"));
    // The note names the code page the reader chose for this file.
    EXPECT_TRUE(cyrillicNotes.contains(QStringLiteral("CP1251"))) << cyrillicNotes.toStdString();
}

TEST(ReportMoreDesigns, AUtf8MemoIsReadByWhatItHoldsAndWrittenAsByteEntities)
{
    // Memo.UTF8 may hold its letters as one numeric entity per UTF-8 byte or as plain UTF-8 text;
    // both forms read to the same text.
    const struct
    {
        const char *attribute;
        const char *text;
    } cases[] = {
        { "Ba&#197;&#159;l&#196;&#177;k &#196;&#176;&#197;&#158;", "Başlık İŞ" },
        { "Başlık İŞ ğüşıöç", "Başlık İŞ ğüşıöç" },
        { "Café crème", "Café crème" },
        { "Toplam: [frDB.&#34;X&#34;] &#226;&#130;&#172;", "Toplam: [frDB.\"X\"] €" },
    };
    for (const auto &c : cases) {
        const Report r = readDesign(bandDesign(memoXml(QStringLiteral("Memo1"),
            QStringLiteral("Memo.UTF8=\"%1\"").arg(QString::fromUtf8(c.attribute)))));
        EXPECT_EQ(memoOf(r, "Memo1").text, QString::fromUtf8(c.text)) << c.attribute;
        const QByteArray written = writeDesign(r);
        // As the other program writes it: UTF-8 bytes as entities, no letter past ASCII.
        const qsizetype at = written.indexOf("Memo.UTF8=\"");
        ASSERT_GE(at, 0);
        // 11 is the length of Memo.UTF8=", so the search for the closing quote starts inside the
        // value; value runs from the name through the last byte before that quote.
        const QByteArray value = written.mid(at, written.indexOf('"', at + 11) - at);
        EXPECT_TRUE(std::all_of(value.begin(), value.end(), [](char ch) { return quint8(ch) < 0x80; }))
            << value.toStdString();
        // What was written reads back to the same text.
        EXPECT_EQ(memoOf(readDesign(written), "Memo1").text, QString::fromUtf8(c.text));
    }
    const QByteArray written = writeDesign(readDesign(bandDesign(
        memoXml(QStringLiteral("Memo1"), QStringLiteral("Memo.UTF8=\"Ağ\"")))));
    // A letter of two UTF-8 bytes is written as two byte entities.
    EXPECT_TRUE(written.contains("Memo.UTF8=\"A&#196;&#159;\"")) << written.toStdString();
}

TEST(ReportMoreDesigns, AFormatInsideTheBracketsFormatsItsExpression)
{
    // After # the next letter picks the kind (n number, d date, b boolean) and the rest is the
    // pattern. #000 pads 7 to 007, #ddd-mm-yy is kind d with pattern dd-mm-yy, and #bEvet,Hayır
    // prints the part before the comma for true. A # inside a quoted string, or after an operator
    // where #65 is the character with code 65, is not a format.
    const struct
    {
        const char *text;
        QVariant value;
        const char *shown;
    } cases[] = {
        { "[&lt;frDB.&#34;V&#34;&gt; #n%2,2n]", 1234.5, "1.234,50" },
        { "[&lt;frDB.&#34;V&#34;&gt; #n%2.2f]", 1234.5, "1234.50" },
        { "No [frDB.&#34;V&#34; #n#000]", 7, "No 007" },
        { "[frDB.&#34;V&#34; #d dd.mm.yyyy]", QDate(2024, 5, 17), "17.05.2024" },
        { "[frDB.&#34;V&#34; #ddd-mm-yy]", QDate(2024, 5, 17), "17-05-24" },
        { "[frDB.&#34;V&#34; #bEvet,Hayır]", true, "Evet" },
        { "['a #n' + frDB.&#34;V&#34;]", QStringLiteral("b"), "a #nb" },
        { "[frDB.&#34;V&#34; + #65]", QStringLiteral("b"), "bA" },
    };
    for (const auto &c : cases) {
        const Report r = readDesign(bandDesign(memoXml(QStringLiteral("Memo1"),
            QStringLiteral("Text=\"%1\"").arg(QString::fromUtf8(c.text)))));
        TableSource rows({ QStringLiteral("V") });
        rows.addRow({ c.value });
        Engine engine(r);
        engine.setDataSource(QStringLiteral("frDB"), &rows);
        PreparedReport p;
        ASSERT_NO_THROW(p = engine.prepare()) << c.text;
        // The first text is the single memo on the single row.
        EXPECT_EQ(allTexts(p).value(0), QString::fromUtf8(c.shown)) << c.text;
    }
}

TEST(ReportMoreDesigns, ANameTheScriptDeclaresPrintsEmptyAndAnUndeclaredOneIsRefused)
{
    // The script declares cidade, uf and cep at top level and yerel inside a procedure; gizli
    // appears only inside a { } comment, so it is not declared.
    const QString script = QStringLiteral(
        "ScriptText.Text=\"var&#13;&#10;  cidade: variant;&#13;&#10;  uf, cep : String;&#13;&#10;"
        "procedure MemoOnBeforePrint(Sender: TfrxComponent);&#13;&#10;var yerel: Integer;&#13;&#10;"
        "begin&#13;&#10;  cidade := &#39;Recife&#39;; { var gizli: Integer; }&#13;&#10;end;&#13;&#10;"
        "begin&#13;&#10;end.\"");
    // Names match without regard to case, so Cidade and UF count as cidade and uf; the procedure's
    // local yerel is accepted as well.
    for (const char *name : { "cidade", "Cidade", "UF", "cep", "yerel" }) {
        QString notShown;
        const Report r = readDesign(bandDesign(memoXml(QStringLiteral("Memo1"),
                                                    QStringLiteral("Text=\"Şehir: [%1]\"")
                                                        .arg(QLatin1String(name))),
                                        script),
            &notShown);
        // Exactly one note containing that word per design, whatever name the memo uses.
        EXPECT_EQ(notShown.count(QStringLiteral("betik")), 1) << notShown.toStdString();
        Engine engine(r);
        PreparedReport p;
        ASSERT_NO_THROW(p = engine.prepare()) << name;
        // The script is not run, so a declared name prints as empty and only the fixed text
        // remains.
        EXPECT_EQ(allTexts(p).value(0), QString::fromUtf8("Şehir: ")) << name;
    }
    // gizli is only in a comment and bairro appears nowhere; preparing either must throw, and
    // ADD_FAILURE marks the case when it does not.
    for (const char *name : { "gizli", "bairro" }) {
        const Report r = readDesign(bandDesign(memoXml(QStringLiteral("Memo1"),
                                                    QStringLiteral("Text=\"[%1]\"").arg(QLatin1String(name))),
            script));
        Engine engine(r);
        try {
            engine.prepare();
            ADD_FAILURE() << name;
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Bilinmeyen ad"))) << e.message().toStdString();
        }
    }
}

TEST(ReportMoreDesigns, APatternWithoutItsKindFormatsDatesTimesAndNumbersByItsLetters)
{
    // No DisplayFormat.Kind is given, so the kind stays Text and the pattern's letters decide.
    // hh:mm shows the time of a time or date-time, dd.mm.yyyy a date, and #,##0.00 and %2.2n a
    // number with the given separators. A value the pattern does not fit, such as a string, is
    // shown as it is.
    const struct
    {
        const char *pattern;
        QVariant value;
        const char *shown;
    } cases[] = {
        { "hh:mm", QTime(14, 5, 30), "14:05" },
        { "hh:mm", QDateTime(QDate(2024, 5, 17), QTime(9, 30)), "09:30" },
        { "dd.mm.yyyy", QDate(2024, 5, 17), "17.05.2024" },
        { "hh:mm", QStringLiteral("öğlen"), "öğlen" },
        { "#,##0.00", 1234.5, "1,234.50" },
        { "%2.2n", 1234.5, "1,234.50" },
        { "#,##0.00", QStringLiteral("yok"), "yok" },
    };
    for (const auto &c : cases) {
        const Report r = readDesign(bandDesign(memoXml(QStringLiteral("Memo1"),
            QStringLiteral("DisplayFormat.FormatStr=\"%1\" DisplayFormat.DecimalSeparator=\".\" "
                           "DisplayFormat.ThousandSeparator=\",\" Text=\"[frDB.&#34;V&#34;]\"")
                .arg(QLatin1String(c.pattern)))));
        // The reader leaves the kind as Text rather than deriving one from the pattern.
        EXPECT_EQ(memoOf(r, "Memo1").displayFormat.kind, DisplayFormat::Text);
        TableSource rows({ QStringLiteral("V") });
        rows.addRow({ c.value });
        Engine engine(r);
        engine.setDataSource(QStringLiteral("frDB"), &rows);
        EXPECT_EQ(allTexts(engine.prepare()).value(0), QString::fromUtf8(c.shown)) << c.pattern;
        // Written back without a kind the file did not have.
        EXPECT_FALSE(writeDesign(r).contains("DisplayFormat.Kind"));
    }
}

TEST(ReportMoreDesigns, TextsStayInTheirBoxesAndValuesAreNeverCutByANeighbour)
{
    // A long name beside an amount, and an amount wider than its box in the text grid.
    const QString memos
        = QStringLiteral("   <TfrxMemoView Name=\"Ad\" Left=\"0\" Top=\"0\" Width=\"70\" Height=\"16\" "
                         "Font.Name=\"Arial\" Font.Height=\"-11\" WordWrap=\"False\" "
                         "Text=\"Çay bardağı takımı altılı\"/>\n"
                         "   <TfrxMemoView Name=\"Tutar\" Left=\"70\" Top=\"0\" Width=\"60\" Height=\"16\" "
                         "Font.Name=\"Arial\" Font.Height=\"-11\" HAlign=\"haRight\" "
                         "DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"%2.2n\" "
                         "DisplayFormat.DecimalSeparator=\",\" DisplayFormat.ThousandSeparator=\".\" "
                         "Text=\"[frDB.&#34;T&#34;]\"/>\n"
                         "   <TfrxMemoView Name=\"Kisa\" Left=\"200\" Top=\"0\" Width=\"48\" Height=\"16\" "
                         "Font.Name=\"Arial\" Font.Height=\"-11\" HAlign=\"haRight\" "
                         "DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"%2.2n\" "
                         "DisplayFormat.DecimalSeparator=\",\" DisplayFormat.ThousandSeparator=\".\" "
                         "Text=\"[frDB.&#34;K&#34;]\"/>");
    // Ad is 70 wide and does not wrap; Tutar starts where Ad ends and is 60 wide; Kisa is 48 wide,
    // narrower than its amount needs in the text grid.
    const Report r = readDesign(bandDesign(memos));
    TableSource rows({ QStringLiteral("T"), QStringLiteral("K") });
    // With , as decimal and . as thousands separator, 1906.92 shows as 1.906,92 and 1251.25 as
    // 1.251,25.
    rows.addRow({ 1906.92, 1251.25 });
    Engine engine(r);
    engine.setDataSource(QStringLiteral("frDB"), &rows);
    const PreparedReport p = engine.prepare();

    // The text output keeps each amount whole, right-aligned ones growing to the left.
    const QString lines = textLines(p).join(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("1.906,92"))) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("1.251,25"))) << lines.toStdString();
    // The name is cut where the page cuts it, never run into the amount.
    EXPECT_FALSE(lines.contains(QStringLiteral("altılı"))) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QString::fromUtf8("Çay"))) << lines.toStdString();

    QTemporaryDir dir;
    // The PDF must hold the same: the whole amount present and the tail of the name absent.
    const QString pdf = pdfOf(p, dir, "kutu.pdf");
    EXPECT_TRUE(pdf.contains(QStringLiteral("1.906,92"))) << pdf.toStdString();
    EXPECT_FALSE(pdf.contains(QStringLiteral("altılı"))) << pdf.toStdString();
    EXPECT_FALSE(pdf.contains(QStringLiteral("takımı altılı"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QString::fromUtf8("Çay"))) << pdf.toStdString();
}

TEST(ReportMoreDesigns, ObjectsOnThePagePrintOnEveryPageBehindTheBands)
{
    const Report r = loadDesign(fixture("page-objects.fr3"));
    TableSource rows({ QStringLiteral("AD") });
    // 120 rows, more than one page holds, so the checks below run on at least two pages.
    for (int i = 1; i <= 120; ++i)
        rows.addRow({ QStringLiteral("Misafir %1").arg(i) });
    Engine engine(r);
    engine.setDataSource(QStringLiteral("frDB"), &rows);
    const PreparedReport p = engine.prepare();
    ASSERT_GE(p.pageCount(), 2);
    for (int i = 0; i < p.pageCount(); ++i) {
        const QStringList texts = p.pageTexts(i);
        EXPECT_TRUE(texts.contains(QStringLiteral("TASLAK"))) << i;
        // The page-number text counts from 1, so page index i shows i + 1.
        EXPECT_TRUE(texts.contains(QString::fromUtf8("Vorlane Otel · Sayfa %1").arg(i + 1))) << i;
        // Behind the bands: drawn before the first row of the page.
        const auto &items = p.pages[std::size_t(i)].items;
        const auto first = std::find_if(items.begin(), items.end(), [](const Primitive &item) {
            return item.kind == Primitive::Text && item.text.startsWith(QStringLiteral("Misafir"));
        });
        const auto mark = std::find_if(items.begin(), items.end(), [](const Primitive &item) {
            return item.kind == Primitive::Text && item.text == QStringLiteral("TASLAK");
        });
        ASSERT_NE(first, items.end());
        // An earlier position in the item list means drawn earlier, underneath whatever follows.
        EXPECT_LT(mark - items.begin(), first - items.begin());
        // 10 mm of margin at 96 dpi is 10 * 96 / 25.4 ≈ 37.8 px; adding 500 and 2 puts the mark
        // near y = 539.8, within 2 px.
        EXPECT_NEAR(mark->y, 10 * 96 / 25.4 + 500 + 2, 2); // the margin, its place, the gap
        // The page's shape object is drawn on each page as well.
        EXPECT_TRUE(std::any_of(items.begin(), items.end(),
            [](const Primitive &item) { return item.kind == Primitive::Shape; }));
    }
}

TEST(ReportMoreDesigns, GroupFootersOfAMasterGroupPrintAroundItsRowsAndSumTheirDetails)
{
    const Report r = loadDesign(fixture("master-group-detail.fr3"));
    // Orders 1 and 2 share one customer and order 3 has another, which gives the design two
    // groups.
    TableSource orders({ QStringLiteral("NO"), QStringLiteral("MUSTERI") });
    orders.addRow({ 1, QString::fromUtf8("Çınar Turizm") });
    orders.addRow({ 2, QString::fromUtf8("Çınar Turizm") });
    orders.addRow({ 3, QString::fromUtf8("Göl Otelcilik") });
    TableSource lines({ QStringLiteral("URUN"), QStringLiteral("TUTAR") });
    Engine engine(r);
    engine.setDataSource(QStringLiteral("frDB"), &orders);
    engine.setDataSource(QStringLiteral("frDB2"), &lines);
    // Called with the current order row before its lines print: it empties lines and adds `no`
    // rows worth no * 100 + k. Worked totals: 101 + 201 + 202 = 504 for the first customer, 301 +
    // 302 + 303 = 906 for the second, and 1410 in all.
    engine.setDetailBinder(QStringLiteral("frDB2"), [&](const DataSource &master) {
        lines.clear();
        const int no = master.value(0).toInt();
        for (int k = 1; k <= no; ++k)
            lines.addRow({ QStringLiteral("Ürün %1.%2").arg(no).arg(k), no * 100.0 + k });
    });
    const QStringList texts = allTexts(engine.prepare());
    const QStringList expected = { QString::fromUtf8("Müşteri Sipariş Listesi"),
        QString::fromUtf8("Müşteri: Çınar Turizm"), QString::fromUtf8("Sipariş 1"),
        QString::fromUtf8("Ürün 1.1"), QStringLiteral("101,00"), QString::fromUtf8("Sipariş 2"),
        QString::fromUtf8("Ürün 2.1"), QStringLiteral("201,00"), QString::fromUtf8("Ürün 2.2"),
        QStringLiteral("202,00"), QString::fromUtf8("Çınar Turizm toplamı"),
        QStringLiteral("504,00"), QString::fromUtf8("Müşteri: Göl Otelcilik"),
        QString::fromUtf8("Sipariş 3"), QString::fromUtf8("Ürün 3.1"), QStringLiteral("301,00"),
        QString::fromUtf8("Ürün 3.2"), QStringLiteral("302,00"), QString::fromUtf8("Ürün 3.3"),
        QStringLiteral("303,00"), QString::fromUtf8("Göl Otelcilik toplamı"),
        QStringLiteral("906,00"), QStringLiteral("Genel toplam"), QStringLiteral("1.410,00") };
    // An exact list, so any text that is missing, doubled or out of order fails.
    EXPECT_EQ(texts, expected) << texts.join(QStringLiteral(" | ")).toStdString();
}

TEST(ReportMoreDesigns, BarCodesOfEachSymbologyAreDrawnInTheirBoxes)
{
    QString notShown;
    const Report r = loadDesign(fixture("barcodes.fr3"), &notShown);
    // Every bar-code object is read, so none lands in the list of what is not shown.
    EXPECT_FALSE(notShown.contains(QStringLiteral("TfrxBarCodeView"))) << notShown.toStdString();
    TableSource rows({ QStringLiteral("KOD") });
    rows.addRow({ QStringLiteral("ODA101") });
    Engine engine(r);
    engine.setDataSource(QStringLiteral("frDB"), &rows);
    const PreparedReport p = engine.prepare();
    ASSERT_EQ(p.pageCount(), 1);
    const auto &items = p.pages[0].items;
    // The page margin of 10 mm in pixels at 96 per inch; the box positions below are relative to
    // it.
    const double left = 10 * 96 / 25.4, top = 10 * 96 / 25.4;
    // Each case gives the box from the design, the least number of bars expected, and the readable
    // text when the symbology prints one beside its bars.
    const struct
    {
        const char *name;
        double x, y, w, h;
        int minBars;
        const char *text;
    } codes[] = {
        { "Code128", 0, 0, 200, 50, 10, "ODA101" },
        { "Code39", 240, 0, 200, 50, 10, "VOR-2024" },
        { "Ean13", 480, 0, 200, 60, 20, "8690123456789" },
        { "Ean8", 0, 100, 150, 60, 15, "96385074" },
        { "UpcA", 240, 100, 200, 60, 20, nullptr },
        { "Itf", 480, 100, 200, 50, 10, "12345670" },
        { "Qr", 0, 200, 80, 80, 40, nullptr },
        { "DataMatrix", 240, 200, 80, 80, 20, nullptr },
        { "Pdf417", 480, 200, 200, 60, 40, nullptr },
        { "Aztec", 0, 300, 80, 80, 20, nullptr },
    };
    const QStringList texts = p.pageTexts(0);
    for (const auto &c : codes) {
        const QRectF box(left + c.x, top + c.y, c.w, c.h);
        int bars = 0;
        QRectF covered;
        for (const Primitive &item : items) {
            // Only rectangles whose fill colour is visible count as bars.
            if (item.kind != Primitive::Rect || qAlpha(item.fill) == 0)
                continue;
            const QRectF rect = item.rect();
            // A bar belongs to the box its centre falls in, with half a pixel of slack for
            // rounding.
            if (!box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect.center()))
                continue;
            ++bars;
            // The union of the bars is the area the code covers.
            covered = covered.united(rect);
        }
        EXPECT_GE(bars, c.minBars) << c.name;
        // Scaled to the box: 1D across its width, 2D to its shorter side.
        EXPECT_TRUE(box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(covered)) << c.name;
        // The code must fill at least 90 percent of its box in one direction: the width for a 1D
        // code, the shorter side for a 2D one.
        EXPECT_GT(std::max(covered.width() / c.w, covered.height() / c.h), 0.9) << c.name;
        if (c.text) {
            EXPECT_TRUE(texts.contains(QLatin1String(c.text)))
                << c.name << " " << texts.join(QLatin1Char('|')).toStdString();
        }
    }
    // A value the symbology cannot take leaves the frame and names the object.
    const QRectF bad(left + 240, top + 300, 200, 60);
    // The message for the bad value begins with the object's name and a colon.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString &t) {
        return t.startsWith(QStringLiteral("BozukEan:"));
    })) << texts.join(QLatin1Char('|')).toStdString();
    // A rectangle with a visible outline colour at the bad box's left edge and width is the frame
    // that still prints.
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [&](const Primitive &item) {
        return item.kind == Primitive::Rect && qAlpha(item.color) != 0
            && std::abs(item.x - bad.x()) < 0.5 && std::abs(item.w - bad.width()) < 0.5;
    }));
    // Vector in the PDF: the engine's own writer takes the page (rectangles), and the texts read.
    QTemporaryDir dir;
    const QString pdf = pdfOf(p, dir, "barkod.pdf");
    EXPECT_TRUE(pdf.contains(QStringLiteral("8690123456789"))) << pdf.toStdString();
    const QString kept = qEnvironmentVariable("VORLANE_REPORT_PDF_DIR");
    // Reopened at the path pdfOf wrote, to check the file's raw bytes.
    QFile file(QDir(kept.isEmpty() ? dir.path() : kept).filePath(QStringLiteral("barkod.pdf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // No image object in the file, so the bars are vector rectangles.
    EXPECT_FALSE(file.readAll().contains("/Subtype /Image"));
}

TEST(ReportMoreDesigns, ASubreportPrintsItsPageInItsPlaceAcrossPageBreaks)
{
    QString notShown;
    const Report r = loadDesign(fixture("subreport-rows.fr3"), &notShown);
    EXPECT_FALSE(notShown.contains(QStringLiteral("alt rapor"))) << notShown.toStdString();
    TableSource invoices({ QStringLiteral("NO") });
    for (int i = 1; i <= 2; ++i)
        invoices.addRow({ QStringLiteral("F-%1").arg(i) });
    TableSource items({ QStringLiteral("URUN") });
    TableSource lots({ QStringLiteral("LOT") });
    Engine engine(r);
    engine.setDataSource(QStringLiteral("frDB"), &invoices);
    engine.setDataSource(QStringLiteral("frDB2"), &items);
    engine.setDataSource(QStringLiteral("frDB3"), &lots);
    // Runs for each invoice: F-1 gets 60 items, more than the first page holds, and F-2 gets 3.
    engine.setDetailBinder(QStringLiteral("frDB2"), [&](const DataSource &master) {
        items.clear();
        const QString no = master.value(0).toString();
        const int count = no == QLatin1String("F-1") ? 60 : 3;
        for (int k = 1; k <= count; ++k)
            items.addRow({ QStringLiteral("%1 kalem %2").arg(no).arg(k) });
    });
    // Runs for each item and gives it one lot, the item's text plus /L, so each lot can be matched
    // to its item.
    engine.setDetailBinder(QStringLiteral("frDB3"), [&](const DataSource &master) {
        lots.clear();
        lots.addRow({ master.value(0).toString() + QStringLiteral("/L") });
    });
    const PreparedReport p = engine.prepare();
    // Sixty rows of the first invoice's items run on to a second page.
    ASSERT_GE(p.pageCount(), 2);
    const QStringList texts = allTexts(p);
    // Each of the 60 items appears exactly once, so the page break neither drops nor repeats a
    // row.
    for (int k = 1; k <= 60; ++k)
        EXPECT_EQ(texts.count(QStringLiteral("F-1 kalem %1").arg(k)), 1) << k;
    EXPECT_TRUE(texts.contains(QStringLiteral("Lot F-1 kalem 60/L")));
    EXPECT_TRUE(texts.contains(QStringLiteral("60 kalem")));
    EXPECT_TRUE(texts.contains(QStringLiteral("3 kalem")));
    EXPECT_TRUE(texts.contains(QStringLiteral("F-2 kalem 3")));
    // The 60th item is not on the first page; it ran on to the second.
    EXPECT_FALSE(p.pageTexts(0).contains(QStringLiteral("F-1 kalem 60")));
    EXPECT_TRUE(p.pageTexts(1).contains(QStringLiteral("Sayfa 2")));
    // In order: the invoice, its items (each with its lot beside it), then the next invoice.
    const qsizetype f1 = texts.indexOf(QStringLiteral("Fatura F-1"));
    // Positions in the combined list are the printed order, so a smaller index printed first.
    const qsizetype last = texts.indexOf(QStringLiteral("60 kalem"));
    const qsizetype f2 = texts.indexOf(QStringLiteral("Fatura F-2"));
    EXPECT_LT(f1, texts.indexOf(QStringLiteral("Kalem")));
    EXPECT_LT(last, f2);
    EXPECT_LT(f2, texts.indexOf(QStringLiteral("F-2 kalem 1")));
    EXPECT_LT(texts.indexOf(QStringLiteral("3 kalem")), texts.indexOf(QString::fromUtf8("Döküm sonu")));
    // At the sub-report's place: the band's margin and left, the sub-report's left.
    const double margin = 10 * 96 / 25.4;
    // About 37.8 px of margin plus 40 and 2 gives 79.8 px for the item, and 320 more for its lot,
    // each within half a pixel.
    for (const Primitive &item : p.pages[0].items) {
        if (item.kind != Primitive::Text)
            continue;
        if (item.text == QStringLiteral("F-1 kalem 1")) {
            EXPECT_NEAR(item.x, margin + 40 + 2, 0.5);
        }
        if (item.text == QStringLiteral("Lot F-1 kalem 1/L")) {
            EXPECT_NEAR(item.x, margin + 40 + 320 + 2, 0.5);
        }
    }
    // The item list starts where the sub-report stands in its band.
    const auto &page1 = p.pages[0].items;
    const auto number = std::find_if(page1.begin(), page1.end(),
        [](const Primitive &i) { return i.kind == Primitive::Text && i.text == QStringLiteral("Fatura F-1"); });
    const auto header = std::find_if(page1.begin(), page1.end(),
        [](const Primitive &i) { return i.kind == Primitive::Text && i.text == QStringLiteral("Kalem"); });
    ASSERT_NE(number, page1.end());
    ASSERT_NE(header, page1.end());
    // 20 px from the invoice number down to the header of the item list.
    EXPECT_NEAR(header->y - number->y, 20, 0.5);
}

TEST(ReportMoreDesigns, ASubreportThatShowsItselfStopsAtTheDepthLimit)
{
    // Page2's band holds a sub-report that shows Page2 again, so without a bound the nesting would
    // never end.
    const QByteArray xml = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.0">
 <TfrxReportPage Name="Page1">
  <TfrxMasterData Name="M1" Height="20" Top="20" Width="700" RowCount="1">
   <TfrxMemoView Name="A" Left="0" Top="0" Width="100" Height="18" Text="Dış"/>
   <TfrxSubreport Name="S1" Left="0" Top="20" Width="300" Height="20" Page="Page2"/>
  </TfrxMasterData>
 </TfrxReportPage>
 <TfrxReportPage Name="Page2">
  <TfrxMasterData Name="M2" Height="20" Top="20" Width="700" RowCount="1">
   <TfrxMemoView Name="B" Left="0" Top="0" Width="100" Height="18" Text="İç"/>
   <TfrxSubreport Name="S2" Left="10" Top="0" Width="300" Height="20" Page="Page2"/>
  </TfrxMasterData>
 </TfrxReportPage>
</TfrxReport>)";
    const Report r = readDesign(xml);
    Engine engine(r);
    // prepare returns without throwing, even though the nesting is cut short.
    const QStringList texts = allTexts(engine.prepare());
    EXPECT_EQ(texts.count(QString::fromUtf8("Dış")), 1);
    // The outer text prints once and the inner page's text 8 times before the nesting stops.
    EXPECT_EQ(texts.count(QString::fromUtf8("İç")), 8);
}

TEST(ReportMoreDesigns, AHugeMemoKeepsWhatItsBoxShowsForEveryOutput)
{
    const QString memos = QStringLiteral(
        "   <TfrxMemoView Name=\"Uzun\" Left=\"0\" Top=\"0\" Width=\"300\" Height=\"18\" "
        "Font.Name=\"Arial\" Font.Height=\"-11\" Text=\"[frDB.&#34;M&#34;]\"/>\n"
        "   <TfrxMemoView Name=\"Sag\" Left=\"320\" Top=\"0\" Width=\"100\" Height=\"18\" "
        "Font.Name=\"Arial\" Font.Height=\"-11\" HAlign=\"haRight\" WordWrap=\"False\" "
        "Text=\"[frDB.&#34;M&#34;]\"/>");
    const Report r = readDesign(bandDesign(memos));
    QString text;
    // 40000 words kelime0 to kelime39999, each followed by a space, then SON: 80 + 810 + 9000 +
    // 99000 + 360000 + 3 = 468893 characters. That is under the default cap of 1048576, so only
    // the boxes limit what is kept.
    for (int i = 0; i < 40000; ++i)
        text += QStringLiteral("kelime%1 ").arg(i);
    text += QStringLiteral("SON");
    TableSource rows({ QStringLiteral("M") });
    rows.addRow({ text });
    Engine engine(r);
    engine.setDataSource(QStringLiteral("frDB"), &rows);
    const PreparedReport p = engine.prepare();
    const QStringList texts = p.pageTexts(0);
    // Two texts, one per memo; neither memo is split into more.
    ASSERT_EQ(texts.size(), 2);
    // The box shows its first lines (wrapped) or its right end (one right-aligned line).
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("kelime0 kelime1 ")));
    // Each text is under 20000 characters, far less than the 468893 of the value.
    EXPECT_LT(texts[0].size(), 20000);
    // The right-aligned line keeps the end of the value, not its start.
    EXPECT_TRUE(texts[1].endsWith(QStringLiteral("kelime39999 SON")));
    EXPECT_LT(texts[1].size(), 20000);
}
