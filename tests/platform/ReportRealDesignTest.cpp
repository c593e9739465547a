// Designs as other programs save them: decimal commas, stored pictures, Windows code pages.

#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/Export.h"
#include "platform/report/Fr3.h"
#include "platform/report/TableSource.h"

#include "tests/platform/ReportFixtures.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Builds an absolute path from the compile-time VORLANE_SOURCE_DIR prefix, so the fixtures are
// found whatever the working directory of the test run is.
QString fixture(const char *name)
{
    return QStringLiteral(VORLANE_SOURCE_DIR "/tests/platform/fixtures/report/")
        + QLatin1String(name);
}

// Builds a design with one page, one master data band that prints one row, and one memo. The three
// strings are spliced in as raw attribute text, so an empty string adds no attributes. The
// encoding only changes the XML declaration: the bytes are always UTF-8, and callers that need
// other bytes replace a placeholder afterwards.
QByteArray minimalDesign(
    const QString &page, const QString &band, const QString &memo, const char *encoding = "utf-8")
{
    // The four-argument arg() fills %1 to %4 in a single pass, so a value that itself holds "%2"
    // is not substituted again.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n"
                          "<TfrxReport Version=\"5.0\">\n"
                          " <TfrxReportPage Name=\"Page1\" %2>\n"
                          "  <TfrxMasterData Name=\"MasterData1\" %3 RowCount=\"1\">\n"
                          "   <TfrxMemoView Name=\"Memo1\" %4/>\n"
                          "  </TfrxMasterData>\n"
                          " </TfrxReportPage>\n"
                          "</TfrxReport>\n")
        .arg(QLatin1String(encoding), page, band, memo)
        .toUtf8();
}

// Precondition: the design has at least one page, band and object, and the first object is a Memo.
// The static_cast does not check the type.
const Memo &firstMemo(const Report &r)
{
    return static_cast<const Memo &>(*r.pages.at(0)->bands.at(0)->objects.at(0));
}

// Encodes an 8 by 6 image of one colour in the given format. If Qt cannot write that format,
// save() fails and the result stays empty; the GIF check further down relies on this.
QByteArray imageBytes(const char *format, QColor color)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Little-endian 32-bit encoding, lowest byte first: 0x01020304 becomes 04 03 02 01. It matches the
// size fields that imageFromPropData reads.
QByteArray le32(quint32 v)
{
    QByteArray out(4, 0);
    for (int i = 0; i < 4; ++i)
        out[i] = char((v >> (8 * i)) & 0xFF);
    return out;
}

// A picture stream as the layout stores it: "Data", the binary value type, the length, the
// picture class and the picture (a bitmap or JPEG behind its own size).
QByteArray storedStream(const QByteArray &cls, const QByteArray &image, bool sized)
{
    // The class name is preceded by a single length byte, so names are limited to 255 characters.
    // Example: "TBitmap" (7 bytes) with a 60-byte sized bitmap gives 1 + 7 + 4 + 60 = 72 bytes.
    QByteArray value
        = char(cls.size()) + cls + (sized ? le32(quint32(image.size())) : QByteArray()) + image;
    // The literal is split after \x04 so the hex escape cannot also consume the hex letters "Da".
    // The explicit length 5 takes exactly the length byte and the four letters. The type byte and
    // the 32-bit length of the value follow.
    return QByteArray("\x04"
                      "Data",
               5)
        + char(0x0A) + le32(quint32(value.size())) + value;
}

// The character references decode to "<" and ">" when the XML is read. The memo text therefore
// holds a sup tag, which the reader does not draw, and a b tag, which it does. The last test of
// the HTML group expects the memo to be named for the sup tag.
QByteArray oneHtmlMemo()
{
    return "<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxMasterData Name=\"M\" RowCount=\"1\">"
           "<TfrxMemoView Name=\"HtmlNot\" AllowHTMLTags=\"True\" "
           "Text=\"m&#60;sup&#62;2&#60;/sup&#62; "
           "&#60;b&#62;kal&#60;/b&#62;\"/></TfrxMasterData></TfrxReportPage></TfrxReport>";
}

} // namespace

// Each case puts the text into the memo's Left attribute. The page margin and band attributes use
// commas in every iteration, so they are also checked while the memo value varies.
TEST(ReportRealDesign, NumbersReadWithEitherDecimalSeparatorNeverAThousandsOne)
{
    // "1.234,5" and "1,234,5" fail because a second separator is never read as a thousands one.
    // "12,5e1" shows that a comma decimal still takes an exponent (12.5 × 10 = 125). "nan" and
    // "inf" are refused like plain words.
    const struct
    {
        const char *text;
        double expected; // the memo's left, 7 when the text is no number
    } cases[] = {
        { "18,89765", 18.89765 },
        { "18.89765", 18.89765 },
        { " 22,5 ", 22.5 },
        { "-3,25", -3.25 },
        { "40", 40 },
        { "1.234,5", 7 },
        { "1,234,5", 7 },
        { "12,5e1", 125 },
        { "nan", 7 },
        { "inf", 7 },
        { "abc", 7 },
    };
    for (const auto &c : cases) {
        Report r = readDesign(minimalDesign(QStringLiteral("LeftMargin=\"12,5\""),
            QStringLiteral("Height=\"22,5\" Top=\"18,89765\""),
            QStringLiteral("Left=\"%1\"").arg(QLatin1String(c.text))));
        const double left = r.pages[0]->bands[0]->objects[0]->geometry.left();
        // The sentinel 7 stands for "not a number". The reader is then expected to leave the
        // memo's left at its default of 0.
        EXPECT_DOUBLE_EQ(left, c.expected == 7 ? 0.0 : c.expected) << c.text;
        EXPECT_DOUBLE_EQ(r.pages[0]->leftMargin, 12.5);
        EXPECT_DOUBLE_EQ(r.pages[0]->bands[0]->height, 22.5);
    }
}

TEST(ReportRealDesign, ADesignSavedWithCommasLaysOutAsDesignedAndIsWrittenWithPoints)
{
    QString notShown;
    // Loads the design from disk. The out string collects what the reader skipped; here it is not
    // checked.
    const Report r = loadDesign(fixture("list-comma.fr3"), &notShown);
    const Page &page = *r.pages.at(0);
    EXPECT_DOUBLE_EQ(page.leftMargin, 12.5);
    EXPECT_DOUBLE_EQ(page.topMargin, 15.25);
    const Band *data = page.findBand(QStringLiteral("MasterData1"));
    // findBand can return null; the assertion stops the test before the pointer is dereferenced.
    ASSERT_TRUE(data);
    EXPECT_DOUBLE_EQ(data->top, 215.43321);
    EXPECT_DOUBLE_EQ(data->height, 18.89765);
    EXPECT_DOUBLE_EQ(data->objects.at(1)->geometry.left(), 94.48825);

    // Bands in their places: the group footer is tied to the data band, so its SUM works.
    TableSource rows;
    // The field order here fixes the order of the values in each addRow call below.
    rows.setFields({ QStringLiteral("GRUP"), QStringLiteral("KODU"), QStringLiteral("ADI"),
        QStringLiteral("ORAN"), QStringLiteral("TUTAR") });
    // Sixty rows. Rows 1 to 30 are in group "Gıda" and the rest in "Temizlik". Codes are
    // zero-padded to three digits. The rate is 8 on every third row and 18 otherwise, and the
    // amount is i × 10.5. Example: i = 3 gives "S003", 8.0, 31.5.
    for (int i = 1; i <= 60; ++i)
        rows.addRow({ i <= 30 ? QStringLiteral("Gıda") : QStringLiteral("Temizlik"),
            QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Ürün %1").arg(i),
            i % 3 ? 18.0 : 8.0, i * 10.5 });
    Engine engine(r);
    // The rows are registered under the name frDB; the fixture's bands are expected to read their
    // fields through that name.
    engine.setDataSource(QStringLiteral("frDB"), &rows);
    const PreparedReport prepared = engine.prepare();
    // Later steps read pages 0 and 1, so the test stops here if fewer than two pages were
    // produced.
    ASSERT_GE(prepared.pageCount(), 2);
    const QStringList first = prepared.pageTexts(0);
    EXPECT_TRUE(first.contains(QString::fromUtf8("STOK LİSTESİ")));
    EXPECT_TRUE(first.contains(QStringLiteral("S001")));
    // The group footer can land on either page, so both pages' texts are searched.
    const QStringList all = prepared.pageTexts(0) + prepared.pageTexts(1);
    // Group "Gıda": 10.5 * (1 + .. + 30) = 4882.5.
    EXPECT_TRUE(all.contains(QStringLiteral("4.882,50")))
        << all.join(QLatin1Char('|')).toStdString();
    // Rows stand one under the other, not on top of each other.
    std::vector<float> tops;
    // Picks the code texts by their shape: an "S" followed by three digits makes four characters.
    // Longer texts such as the title are left out.
    for (const Primitive &p : prepared.pages[0].items)
        if (p.kind == Primitive::Text && p.text.startsWith(QLatin1Char('S')) && p.text.size() == 4)
            tops.push_back(p.y);
    ASSERT_GE(tops.size(), 10u);
    for (std::size_t i = 1; i < 10; ++i) // all in the first group
        EXPECT_NEAR(tops[i] - tops[i - 1], 18.89765, 0.01);

    // Comma numbers must come out with points, and reading the written bytes must give back the
    // same band position.
    const QByteArray written = writeDesign(r);
    EXPECT_TRUE(written.contains("Left=\"94.48825\"")) << written.left(2000).toStdString();
    EXPECT_TRUE(written.contains("LeftMargin=\"12.5\""));
    EXPECT_FALSE(written.contains("18,89765"));
    const Report again = readDesign(written);
    EXPECT_DOUBLE_EQ(again.findBand(QStringLiteral("MasterData1"))->top, 215.43321);
}

TEST(ReportRealDesign, StoredPicturesAreReadForEachClassAndWrittenTheSameWay)
{
    const QByteArray png = imageBytes("PNG", Qt::red);
    const QByteArray bmp = imageBytes("BMP", Qt::green);
    const QByteArray jpg = imageBytes("JPEG", Qt::blue);
    // PNG is stored without a size under both class names. The bitmap is stored with its size, and
    // JPEG in both forms, so the reader must handle the size field being present or absent.
    const struct
    {
        const char *cls;
        QByteArray image;
        bool sized;
    } cases[] = {
        { "TPNGObject", png, false },
        { "TPngImage", png, false },
        { "TBitmap", bmp, true },
        { "TJPEGImage", jpg, true },
        { "TJPEGImage", jpg, false },
    };
    for (const auto &c : cases) {
        const QByteArray stream = storedStream(c.cls, c.image, c.sized);
        QString cls;
        // imageFromPropData returns only the picture bytes and reports the class name through its
        // second parameter.
        EXPECT_EQ(imageFromPropData(stream, &cls), c.image) << c.cls;
        EXPECT_EQ(cls, QLatin1String(c.cls));
        // The older form, starting at the class name.
        const QByteArray older = char(qstrlen(c.cls)) + QByteArray(c.cls)
            + (c.sized ? le32(quint32(c.image.size())) : QByteArray()) + c.image;
        EXPECT_EQ(imageFromPropData(older), c.image) << c.cls;

        // The stream goes into Picture.PropData as uppercase hex, as a design would hold it.
        const QByteArray design = QStringLiteral(
            "<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxMasterData Name=\"M\" RowCount=\"1\" "
            "Height=\"50\"><TfrxPictureView Name=\"Pic\" Left=\"0\" Top=\"0\" Width=\"40\" "
            "Height=\"30\" "
            "Picture.PropData=\"%1\"/></TfrxMasterData></TfrxReportPage></TfrxReport>")
                                      .arg(QString::fromLatin1(stream.toHex().toUpper()))
                                      .toUtf8();
        QString notShown;
        const Report r = readDesign(design, &notShown);
        // An empty notShown means the reader skipped nothing in this design.
        EXPECT_TRUE(notShown.isEmpty()) << notShown.toStdString();
        const auto &picture = static_cast<const Picture &>(*r.pages[0]->bands[0]->objects[0]);
        EXPECT_EQ(picture.imageData, c.image);
        Engine engine(r);
        const PreparedReport prepared = engine.prepare();
        // The prepared report holds the decoded picture, which keeps the 8 by 6 size given by
        // imageBytes.
        ASSERT_EQ(prepared.images.size(), 1u) << c.cls;
        EXPECT_EQ(prepared.images[0].size(), QSize(8, 6));
    }

    // Pictures of the engine's own go in as the layout stores them.
    for (const QByteArray &image : { png, bmp, jpg }) {
        const QByteArray stream = propDataForImage(image);
        // Expects the full header: the length byte, "Data" and the binary type byte, split for the
        // same hex-escape reason as in storedStream.
        EXPECT_TRUE(stream.startsWith(QByteArray("\x04"
                                                 "Data\x0A",
            6)));
        EXPECT_EQ(imageFromPropData(stream), image);
    }
    const QByteArray gif = imageBytes("GIF", Qt::yellow);
    // Only runs when this Qt build can write GIF. The check asks only that the round trip loads as
    // an image, not that the bytes are equal.
    if (!gif.isEmpty()) {
        QImage back;
        EXPECT_TRUE(back.loadFromData(imageFromPropData(propDataForImage(gif))));
    }

    // A stream that holds no picture is named, with its class.
    QString notShown;
    // "BMxx" is four bytes after a valid header, so the stream is well formed but holds no
    // readable bitmap. The hex is lowercase here and uppercase above, so both cases are accepted.
    readDesign(QStringLiteral("<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxMasterData "
                              "Name=\"M\"><TfrxPictureView Name=\"Bozuk\" Picture.PropData=\"%1\"/>"
                              "</TfrxMasterData></TfrxReportPage></TfrxReport>")
                   .arg(QString::fromLatin1(storedStream("TBitmap", "BMxx", true).toHex()))
                   .toUtf8(),
        &notShown);
    // The skipped-content text must name both the object and the stored class, so a user can find
    // the broken picture.
    EXPECT_TRUE(notShown.contains(QStringLiteral("Bozuk"))) << notShown.toStdString();
    EXPECT_TRUE(notShown.contains(QStringLiteral("TBitmap")));
}

TEST(ReportRealDesign, TheStoredPicturesOfAnInvoiceShowInItsPdf)
{
    QString notShown;
    const Report r = loadDesign(fixture("invoice-1254.fr3"), &notShown);
    EXPECT_TRUE(notShown.isEmpty()) << notShown.toStdString();
    for (const char *name : { "PictureLogo", "Kase", "Foto" }) {
        // findObject returning null gives a null pointer after the cast, which the assertion
        // catches.
        const auto *picture = static_cast<const Picture *>(r.findObject(QLatin1String(name)));
        ASSERT_TRUE(picture) << name;
        QImage image;
        EXPECT_TRUE(image.loadFromData(picture->imageData)) << name;
        EXPECT_EQ(image.size(), QSize(60, 30)) << name;
    }
    EXPECT_EQ(static_cast<const Memo *>(r.findObject(QStringLiteral("Unvan1")))->text,
        QString::fromUtf8("SATIŞ FATURASI"));
}

TEST(ReportRealDesign, DesignsAreDecodedAsUtf8ElseTheirDeclaredCodePageElseWindows1254)
{
    const QString turkish = QString::fromUtf8("Şirket Ünvanı ğüşiöç");
    // The code page's bytes of the Turkish text (the same in Windows-1254 and ISO-8859-9).
    const QByteArray codePage = "\xDE"
                                "irket \xDCnvan\xFD \xF0\xFC\xFEi\xF6\xE7";
    // utf8 chooses which bytes replace the placeholder, and prefix is put before the XML
    // declaration. The last two cases declare UTF-8 or an unknown code page while holding
    // code-page bytes; the reader has to fall back to Windows-1254.
    const struct
    {
        const char *what;
        const char *declared;
        bool utf8;
        const char *prefix;
    } cases[] = {
        { "utf-8", "utf-8", true, "" },
        { "utf-8 with its mark", "utf-8", true, "\xEF\xBB\xBF" },
        { "declared windows-1254", "windows-1254", false, "" },
        { "declared ISO-8859-9", "ISO-8859-9", false, "" },
        { "declared utf-8, saved in 1254", "utf-8", false, "" },
        { "an unknown code page, saved in 1254", "x-nothing", false, "" },
    };
    for (const auto &c : cases) {
        // The memo's Text holds "@" as a placeholder. It is replaced after minimalDesign builds
        // the UTF-8 bytes, so the declaration and the real bytes can disagree.
        QByteArray bytes = QByteArray(c.prefix)
            + minimalDesign({}, {}, QStringLiteral("Text=\"@\""), c.declared);
        bytes.replace("@", c.utf8 ? turkish.toUtf8() : codePage);
        const Report r = readDesign(bytes);
        EXPECT_EQ(firstMemo(r).text, turkish) << c.what;
    }

    // A file that is no XML says where and why.
    const QByteArray broken = "<?xml version=\"1.0\"?>\n<TfrxReport>\n  <TfrxReportPage Name=\"P\" "
                              "Left=\"1\" Left=\"2\"/>\n</TfrxReport>\n";
    try {
        // The third argument is the source name, which the error carries back through source().
        readDesign(broken, nullptr, QStringLiteral("bozuk.fr3"));
        // Only reached if readDesign returned instead of throwing.
        ADD_FAILURE() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("satır 3"))) << e.text().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("sütun"))) << e.text().toStdString();
        EXPECT_EQ(e.source(), QStringLiteral("bozuk.fr3"));
    }
    try {
        // Whitespace-only input is not a design and must throw with a non-empty message.
        readDesign("   ");
        ADD_FAILURE() << "no error";
    } catch (const Error &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    // The invoice fixture is saved in Windows-1254 and says so.
    EXPECT_EQ(static_cast<const Memo *>(
                  loadDesign(fixture("invoice-1254.fr3")).findObject(QStringLiteral("DAd")))
                  ->text,
        QStringLiteral("[frDB2.\"URUN\"]"));
}

TEST(ReportRealDesign, EverySystemColourHasItsLightDesktopColour)
{
    // Names, and the signed decimals of system colour numbers, are both accepted. A high byte of
    // 0x80 or 0xFF selects the same entry. Plain numbers and $-hex keep red in the low byte: 255
    // gives 0xFF0000, and 16711680 (0xFF0000) gives 0x0000FF.
    const struct
    {
        const char *text;
        QRgb rgb;
    } cases[] = {
        { "clScrollBar", 0xC8C8C8 },
        { "-2147483648", 0xC8C8C8 }, // 0x80000000
        { "-16777216", 0xC8C8C8 }, // 0xFF000000
        { "clMenu", 0xF0F0F0 },
        { "clWindow", 0xFFFFFF },
        { "clWindowText", 0x000000 },
        { "clActiveCaption", 0x99B4D1 },
        { "clHighlight", 0x0078D7 },
        { "clHighlightText", 0xFFFFFF },
        { "-16777201", 0xF0F0F0 }, // clBtnFace
        { "-2147483633", 0xF0F0F0 },
        { "clBtnShadow", 0xA0A0A0 },
        { "clGrayText", 0x6D6D6D },
        { "-16777200", 0xA0A0A0 },
        { "cl3DDkShadow", 0x696969 },
        { "cl3DLight", 0xE3E3E3 },
        { "clInfoText", 0x000000 },
        { "clInfoBk", 0xFFFFE1 },
        { "-16777192", 0xFFFFE1 }, // 0xFF000018
        { "-2147483624", 0xFFFFE1 }, // 0x80000018
        { "clMaroon", 0x800000 },
        { "$0000FF", 0xFF0000 },
        { "255", 0xFF0000 },
        { "16711680", 0x0000FF },
    };
    for (const auto &c : cases) {
        QColor color;
        ASSERT_TRUE(colorFromText(QLatin1String(c.text), color)) << c.text;
        // Alpha is masked off, so only the RGB part is compared.
        EXPECT_EQ(color.rgb() & 0xFFFFFF, c.rgb) << c.text;
    }
    // Starting from red shows that clNone overwrites the colour with an invalid one while still
    // returning true. An unknown name returns false instead.
    QColor none = Qt::red;
    ASSERT_TRUE(colorFromText(QStringLiteral("clNone"), none));
    EXPECT_FALSE(none.isValid());
    QColor unknown;
    EXPECT_FALSE(colorFromText(QStringLiteral("clNoSuchColour"), unknown));

    // A header filled with clBtnFace keeps its black text readable.
    const Report r = loadDesign(fixture("list-comma.fr3"));
    const auto *header = static_cast<const Memo *>(r.findObject(QStringLiteral("HKod")));
    // The fixture's header fill is expected to resolve to the clBtnFace value from the table
    // above.
    EXPECT_EQ(header->fill, QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(header->font.color, QColor(Qt::black));
}

TEST(ReportRealDesign, FormatsWithAPercentSignShowTheValue)
{
    // The percent cases show the value is not multiplied by 100: 12.5 with "#%" rounds to 13%.
    // Formats starting with "%" are read printf-style instead, and "%%" gives a literal percent
    // sign.
    const struct
    {
        const char *format;
        QVariant value;
        const char *expected;
    } cases[] = {
        { "#%", 12.5, "13%" },
        { "0.0%", 12.5, "12.5%" },
        { "0%", 0, "0%" },
        { "#,##0.00 %", 1234.5, "1,234.50 %" },
        { "%2.2n", 12.5, "12.50" },
        { "%d%%", 7, "7%" },
        { "%.1f", 2.24, "2.2" },
    };
    for (const auto &c : cases) {
        // A numeric format with '.' as the decimal separator and ',' as the thousands separator.
        // For this reason 1234.5 becomes "1,234.50 %".
        DisplayFormat f { DisplayFormat::Numeric, QLatin1String(c.format), QLatin1Char('.'),
            QLatin1Char(',') };
        EXPECT_EQ(formatValue(c.value, f), QLatin1String(c.expected)) << c.format;
    }
}

TEST(ReportRealDesign, WrappedTextStopsAtTheEdgeOfItsMemo)
{
    // Sixty words in a 120 by 30 memo wrap to far more lines than fit. The margins and band
    // offsets are zero, so the memo starts at (10, 10) on the page.
    const Report r = readDesign(QStringLiteral(
        "<TfrxReport><TfrxReportPage Name=\"Page1\" LeftMargin=\"0\" TopMargin=\"0\">"
        "<TfrxMasterData Name=\"M\" RowCount=\"1\" Height=\"200\" Left=\"0\" Top=\"0\">"
        "<TfrxMemoView Name=\"Uzun\" Left=\"10\" Top=\"10\" Width=\"120\" Height=\"30\" "
        "Font.Height=\"-16\" Text=\"%1\"/></TfrxMasterData></TfrxReportPage></TfrxReport>")
                                    .arg(QStringLiteral("kelime ").repeated(60))
                                    .toUtf8());
    Engine engine(r);
    const PreparedReport prepared = engine.prepare();
    // Rendered at 96 dpi. The pixel rectangles below take design units and pixels at this
    // resolution as the same.
    const QImage page = prepared.pageImage(0, 96);
    // Counts pixels darker than mid-grey inside a rectangle, with both edges included.
    auto inked = [&](const QRect &area) {
        int dark = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(page.pixel(x, y)) < 128)
                    ++dark;
        return dark;
    };
    EXPECT_GT(inked(QRect(10, 10, 120, 30)), 50);
    // This area runs from y 45 to 194, leaving five pixels below the memo's bottom at 40 for
    // anti-aliasing. No ink there means the wrapped lines are clipped at the memo's edge.
    EXPECT_EQ(inked(QRect(10, 45, 120, 150)), 0);
}

TEST(ReportRealDesign, SimpleHtmlTagsAreDrawnAsStylesAndOthersAreNamed)
{
    // firstStyle is a bit set: bold alone gives 1, italic with underline together gives 6. A
    // firstColor of 0 means no colour. The sup tag, the img tag and the entities produce no span,
    // and a bare "<" followed by a space stays literal text.
    const struct
    {
        const char *tagged;
        const char *plain;
        int spans;
        quint8 firstStyle;
        QRgb firstColor;
    } cases[] = {
        { "<b>Not:</b> düz", "Not: düz", 1, 1, 0 },
        { "a<br>b<br/>c", "a\nb\nc", 0, 0, 0 },
        { "<i><u>iu</u></i>", "iu", 1, 6, 0 },
        { "<font color=\"#C00000\">kırmızı</font> siyah", "kırmızı siyah", 1, 0, 0xFFC00000 },
        { "<font color=red><b>k</b></font>", "k", 1, 1, 0xFFFF0000 },
        { "1 &lt; 2 &amp;&amp; <sup>x</sup>", "1 < 2 && x", 0, 0, 0 },
        { "<img src=\"/dev/zero\">resim", "resim", 0, 0, 0 },
        { "a < b", "a < b", 0, 0, 0 },
    };
    for (const auto &c : cases) {
        QString plain;
        // The plain text comes back through the out parameter, and the spans cover ranges of it.
        const RichText rich = parseSimpleHtml(QString::fromUtf8(c.tagged), &plain);
        EXPECT_EQ(plain, QString::fromUtf8(c.plain)) << c.tagged;
        ASSERT_EQ(int(rich.spans.size()), c.spans) << c.tagged;
        if (c.spans) {
            EXPECT_EQ(rich.spans[0].style, c.firstStyle) << c.tagged;
            EXPECT_EQ(rich.spans[0].color, c.firstColor) << c.tagged;
        }
    }

    // In a prepared design the memo's text is plain (for find and the exports), its styles kept.
    const Report r = loadDesign(fixture("list-comma.fr3"));
    TableSource rows({ QStringLiteral("GRUP"), QStringLiteral("KODU"), QStringLiteral("ADI"),
        QStringLiteral("ORAN"), QStringLiteral("TUTAR") });
    rows.addRow({ QStringLiteral("A"), QStringLiteral("S1"), QStringLiteral("Bir"), 18.0, 10.0 });
    Engine engine(r);
    engine.setDataSource(QStringLiteral("frDB"), &rows);
    const PreparedReport prepared = engine.prepare();
    bool found = false;
    // Only the memo whose text starts with "Not:" is checked.
    for (const Primitive &p : prepared.pages[0].items) {
        if (p.kind != Primitive::Text || !p.text.startsWith(QStringLiteral("Not:")))
            continue;
        found = true;
        EXPECT_EQ(p.text,
            QString::fromUtf8("Not: fiyatlar KDV hariçtir.\nKırmızı satırlar kampanyalıdır."));
        EXPECT_TRUE(p.flags & Primitive::Html);
        // For HTML text, the primitive's image field indexes richTexts rather than images, so it
        // must be non-negative.
        ASSERT_GE(p.image, 0);
        EXPECT_EQ(prepared.richTexts[std::size_t(p.image)].spans.size(), 4u);
    }
    EXPECT_TRUE(found);

    QString notShown;
    // The reader must report the memo by name together with the tag it could not draw.
    readDesign(oneHtmlMemo(), &notShown);
    EXPECT_TRUE(notShown.contains(QStringLiteral("HtmlNot"))) << notShown.toStdString();
    EXPECT_TRUE(notShown.contains(QStringLiteral("<sup>"))) << notShown.toStdString();
}

TEST(ReportRealDesign, AMemosLaterFormatsAreKeptAndUsedByItsLaterExpressions)
{
    const Report r = loadDesign(fixture("list-comma.fr3"));
    // GSay has one later format; its first format stays in displayFormat.
    const auto *memo = static_cast<const Memo *>(r.findObject(QStringLiteral("GSay")));
    ASSERT_EQ(memo->moreFormats.size(), 1);
    EXPECT_EQ(memo->moreFormats[0].formatStr, QStringLiteral("%2.2n"));
    TableSource rows({ QStringLiteral("GRUP"), QStringLiteral("KODU"), QStringLiteral("ADI"),
        QStringLiteral("ORAN"), QStringLiteral("TUTAR") });
    rows.addRow({ QStringLiteral("A"), QStringLiteral("S1"), QStringLiteral("Bir"), 18.0, 1234.5 });
    rows.addRow({ QStringLiteral("A"), QStringLiteral("S2"), QStringLiteral("İki"), 8.0, 99.0 });
    Engine engine(r);
    engine.setDataSource(QStringLiteral("frDB"), &rows);
    // Two rows with the largest amount 1234.5. The later expression uses the "%2.2n" format and
    // prints 1.234,50, with the fixture's separators.
    const QStringList texts = engine.prepare().pageTexts(0);
    EXPECT_TRUE(texts.contains(QString::fromUtf8("2 kalem, en büyük 1.234,50")))
        << texts.join(QLatin1Char('|')).toStdString();

    // After a write and a read, both the extra format and the main format must compare equal.
    const QByteArray written = writeDesign(r);
    const Report again = readDesign(written);
    const auto *back = static_cast<const Memo *>(again.findObject(QStringLiteral("GSay")));
    ASSERT_EQ(back->moreFormats.size(), 1);
    EXPECT_EQ(back->moreFormats[0], memo->moreFormats[0]);
    EXPECT_EQ(back->displayFormat, memo->displayFormat);
}

namespace {

// Each element of a design by its path (tags with names, or their place among like siblings),
// with its attributes.
QMap<QString, QMap<QString, QString>> elements(const QByteArray &xml)
{
    // Maps each element path to its attributes. Two siblings with the same Name produce the same
    // key, and the later one replaces the earlier.
    QMap<QString, QMap<QString, QString>> out;
    // decodeDesign is used so that the code-page fixtures are decoded the same way readDesign
    // decodes them.
    QXmlStreamReader r(decodeDesign(xml));
    QStringList path;
    // A stack with one counter map per open element, starting with one for the document level.
    // Each map counts the unnamed children of that element by tag.
    QList<QMap<QString, int>> seen { {} };
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString tag = r.name().toString();
            const QString name = r.attributes().value(QLatin1String("Name")).toString();
            // Named elements are keyed by their Name. Unnamed ones are keyed by position among
            // unnamed siblings with the same tag, so two unnamed Item children become Item#0 and
            // Item#1.
            QString step = tag;
            if (!name.isEmpty())
                step += QLatin1Char('[') + name + QLatin1Char(']');
            else
                step += QLatin1Char('#') + QString::number(seen.last()[tag]++);
            path << step;
            // A fresh counter map for the children of the element just opened.
            seen << QMap<QString, int>();
            QMap<QString, QString> attributes;
            for (const QXmlStreamAttribute &a : r.attributes())
                attributes.insert(a.name().toString(), a.value().toString());
            out.insert(path.join(QLatin1Char('/')), attributes);
        } else if (r.isEndElement()) {
            // Closing an element pops its path step and its children's counters, keeping both
            // stacks the same depth.
            path.removeLast();
            seen.removeLast();
        }
    }
    // A parse error would leave the map incomplete, so it fails the test here.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

} // namespace

TEST(ReportRealDesign, AWrittenDesignKeepsEveryAttributeItWasRead)
{
    for (const char *name : { "list-comma.fr3", "invoice-1254.fr3", "master-detail-comma.fr3" }) {
        SCOPED_TRACE(name);
        QFile file(fixture(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray original = file.readAll();
        const QByteArray written = writeDesign(readDesign(original));
        const auto before = elements(original);
        const auto after = elements(written);
        // Every element and attribute of the original must exist after the write, with the same
        // value.
        for (auto element = before.begin(); element != before.end(); ++element) {
            ASSERT_TRUE(after.contains(element.key())) << element.key().toStdString();
            const QMap<QString, QString> &now = after[element.key()];
            for (auto a = element->begin(); a != element->end(); ++a) {
                ASSERT_TRUE(now.contains(a.key()))
                    << element.key().toStdString() << " lost " << a.key().toStdString();
                QString was = a.value();
                double number = 0;
                // Only the decimal separator of a number may change.
                if (designNumber(was, number) && !was.contains(QLatin1Char('.')))
                    was.replace(QLatin1Char(','), QLatin1Char('.'));
                EXPECT_EQ(now[a.key()], was)
                    << element.key().toStdString() << " " << a.key().toStdString();
            }
        }
        // What is written reads back to the same design.
        EXPECT_EQ(writeDesign(readDesign(written)), written);
    }
}

namespace {

// Where the fixtures' PDFs go: a folder named by VORLANE_REPORT_PDF_DIR (to look at them), or a
// temporary one.
QString pdfFolder(QTemporaryDir &temporary)
{
    // When the variable is set and the folder can be made, the PDFs are kept there. Otherwise they
    // go into the temporary folder, which is removed when QTemporaryDir is destroyed.
    const QString kept = qEnvironmentVariable("VORLANE_REPORT_PDF_DIR");
    if (!kept.isEmpty() && QDir().mkpath(kept))
        return kept;
    return temporary.path();
}

} // namespace

TEST(ReportRealDesign, EachFixtureDesignLoadsNamesWhatItSkipsAndPrintsAsDesigned)
{
    QTemporaryDir temporary;
    const QString folder = pdfFolder(temporary);

    // A list with groups and totals.
    {
        QString notShown;
        const Report r = loadDesign(fixture("list-comma.fr3"), &notShown);
        EXPECT_TRUE(notShown.isEmpty()) << notShown.toStdString();
        TableSource rows({ QStringLiteral("GRUP"), QStringLiteral("KODU"), QStringLiteral("ADI"),
            QStringLiteral("ORAN"), QStringLiteral("TUTAR") });
        // Long product names test that text too wide for its column is cut instead of spilling.
        for (int i = 1; i <= 60; ++i)
            rows.addRow({ i <= 30 ? QStringLiteral("Gıda") : QStringLiteral("Temizlik"),
                QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')),
                QString::fromUtf8("Ürün %1 uzun bir ad ki sütununa sığmaz ve kesilir").arg(i),
                i % 3 ? 18.0 : 8.0, i * 10.5 });
        Engine engine(r);
        engine.setDataSource(QStringLiteral("frDB"), &rows);
        const PreparedReport prepared = engine.prepare();
        const QString pdf = folder + QStringLiteral("/list-comma.pdf");
        exportPdf(prepared, pdf);
        // The PDF's text is extracted again, so the checks below cover the export as well as the
        // layout.
        const QString text = reporttest::pdfText(pdf);
        EXPECT_TRUE(text.contains(QString::fromUtf8("STOK LİSTESİ")));
        EXPECT_TRUE(text.contains(QStringLiteral("4.882,50"))) << text.toStdString();
        // Either decimal separator is accepted for the rate column.
        EXPECT_TRUE(text.contains(QStringLiteral("18,0%")) || text.contains(QStringLiteral("18.0%")));
        // The page footer must show the final page count, which is only known after preparing.
        EXPECT_TRUE(text.contains(QStringLiteral("Sayfa 1 / %1").arg(prepared.pageCount())));
        // HTML memos must reach the PDF as styled text, not with their tags.
        EXPECT_FALSE(text.contains(QStringLiteral("<b>")));
    }
    // Invoices, one a page, with their lines and stored pictures.
    {
        QString notShown;
        const Report r = loadDesign(fixture("invoice-1254.fr3"), &notShown);
        EXPECT_TRUE(notShown.isEmpty()) << notShown.toStdString();
        TableSource invoices({ QStringLiteral("FATNO"), QStringLiteral("UNVAN"),
            QStringLiteral("TARIH"), QStringLiteral("ADRES") });
        invoices.addRow({ QStringLiteral("A-1001"), QString::fromUtf8("Çınar Turizm Ltd. Şti."),
            QDate(2024, 5, 17), QString::fromUtf8("Atatürk Cad. No 5\nİzmir") });
        invoices.addRow({ QStringLiteral("A-1002"), QString::fromUtf8("Göl Otelcilik A.Ş."),
            QDate(2024, 5, 18), QStringLiteral("Sahil Yolu 12, Antalya") });
        TableSource lines(
            { QStringLiteral("URUN"), QStringLiteral("MIKTAR"), QStringLiteral("FIYAT") });
        Engine engine(r);
        engine.setDataSource(QStringLiteral("frDB"), &invoices);
        engine.setDataSource(QStringLiteral("frDB2"), &lines);
        // Called for each master row to refill the detail source. The clear() is needed, or each
        // invoice would also list the previous invoice's lines.
        engine.setDetailBinder(QStringLiteral("frDB2"), [&](const DataSource &master) {
            lines.clear();
            // The first invoice has quantities 2 and 4: 2 × 1500 + 4 × 125.5 = 3502. The second
            // has 1 and 2, giving 1751.
            const bool first = master.value(0).toString() == QLatin1String("A-1001");
            lines.addRow({ QString::fromUtf8("Oda konaklama"), first ? 2 : 1, 1500.0 });
            lines.addRow({ QString::fromUtf8("Kahvaltı"), first ? 4 : 2, 125.5 });
        });
        const PreparedReport prepared = engine.prepare();
        // One page per invoice.
        EXPECT_EQ(prepared.pageCount(), 2);
        EXPECT_EQ(prepared.images.size(), 3u);
        const QString pdf = folder + QStringLiteral("/invoice-1254.pdf");
        exportPdf(prepared, pdf);
        const QString text = reporttest::pdfText(pdf);
        EXPECT_TRUE(text.contains(QString::fromUtf8("SATIŞ FATURASI")));
        // 3502 is the first invoice's total, accepted with either separator style.
        EXPECT_TRUE(text.contains(QStringLiteral("Genel Toplam: 3,502.00 TL"))
            || text.contains(QStringLiteral("Genel Toplam: 3.502,00 TL")))
            << text.toStdString();
    }
    // Orders, their lines and each line's lots; the sub-report is named and its page not printed.
    {
        QString notShown;
        const Report r = loadDesign(fixture("master-detail-comma.fr3"), &notShown);
        // The sub-report is not supported, so the reader must name it in notShown.
        EXPECT_TRUE(notShown.contains(QStringLiteral("Subreport1"))) << notShown.toStdString();
        // The footer keeps the skipped sub-report element as XML text; that text refers to Page2.
        ASSERT_EQ(r.findBand(QStringLiteral("PageFooter1"))->keptXml.size(), 1);
        EXPECT_TRUE(r.findBand(QStringLiteral("PageFooter1"))
                        ->keptXml[0]
                        .contains(QStringLiteral("Page=\"Page2\"")))
            << r.findBand(QStringLiteral("PageFooter1"))->keptXml[0].toStdString();
        TableSource orders({ QStringLiteral("NO"), QStringLiteral("MUSTERI") });
        for (int i = 1; i <= 3; ++i)
            orders.addRow({ i, QStringLiteral("Müşteri %1").arg(i) });
        TableSource lines({ QStringLiteral("URUN"), QStringLiteral("MIKTAR") });
        TableSource lots({ QStringLiteral("LOT"), QStringLiteral("ADET") });
        Engine engine(r);
        engine.setDataSource(QStringLiteral("frDB"), &orders);
        engine.setDataSource(QStringLiteral("frDB2"), &lines);
        engine.setDataSource(QStringLiteral("frDB3"), &lots);
        // For each order n there are two lines, "Ürün n.k", with quantity n × 10 + k.
        engine.setDetailBinder(QStringLiteral("frDB2"), [&](const DataSource &master) {
            lines.clear();
            const int no = master.value(0).toInt();
            for (int k = 1; k <= 2; ++k)
                lines.addRow({ QStringLiteral("Ürün %1.%2").arg(no).arg(k), no * 10 + k });
        });
        engine.setDetailBinder(QStringLiteral("frDB3"), [&](const DataSource &master) {
            lots.clear();
            const QString product = master.value(0).toString();
            for (int k = 1; k <= 2; ++k)
                lots.addRow({ product + QStringLiteral("-L%1").arg(k), k * 3 });
        });
        const PreparedReport prepared = engine.prepare();
        const QString pdf = folder + QStringLiteral("/master-detail-comma.pdf");
        exportPdf(prepared, pdf);
        const QString text = reporttest::pdfText(pdf);
        EXPECT_TRUE(text.contains(QString::fromUtf8("Vorlane Otel - Sipariş Dökümü")));
        EXPECT_TRUE(text.contains(QString::fromUtf8("Sipariş 2 - Müşteri 2")));
        EXPECT_TRUE(text.contains(QString::fromUtf8("Lot Ürün 3.2-L2 (6 adet)")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8("Sipariş satırları toplamı")));
        // Text from the sub-report's page must not appear, since that page is not printed.
        EXPECT_FALSE(text.contains(QStringLiteral("Alt rapor notu")));
        // The first prepared page is expected to be 297 mm wide.
        EXPECT_EQ(prepared.pages[0].widthMm, 297);
    }
}
