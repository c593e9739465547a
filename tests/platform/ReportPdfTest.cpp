// The report's own PDF writer beside QPdfWriter: the same texts for pdftotext, Turkish letters,
// fonts embedded as subsets (composite glyphs with their parts), and the reports it leaves to
// QPdfWriter.

#include "platform/report/Design.h"
#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/Export.h"
#include "platform/report/PdfWriter.h"
#include "platform/report/TableSource.h"
#include "platform/sys/Archive.h"
#include "platform/sys/FormatSettings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRawFont>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Mixes letters inside Latin-1 (ü ö ç Ü Ö Ç) with ones outside it (ğ ş ı İ Ğ Ş), so a text check
// fails if either kind is lost.
const QString turkish = QString::fromUtf8("ğüşıöç İĞÜŞÖÇ");

// Adds a memo with a 9-point font and no word wrap, and returns it so callers can set bold, italic
// or HTML on it. Wrapped text is one of the cases the own writer leaves to QPdfWriter, so wrapping
// stays off by default to keep the base design on the own writer.
Memo *memo(Band *band, const QString &name, QRectF geometry, const QString &text,
    HAlign align = HAlign::Left)
{
    Memo *m = band->add<Memo>(name);
    m->geometry = geometry;
    m->text = text;
    m->font.size = 9;
    m->wordWrap = false;
    m->hAlign = align;
    return m;
}

// A list of `rows` rows: a page header, a group header, three columns, page numbers.
Report listDesign(const std::function<void(Band *header, Band *data)> &extra = {})
{
    Report r;
    // The data set name must match the one `prepare` registers the rows under.
    r.dataSets = QStringList { QStringLiteral("frDB") };
    auto page = std::make_unique<Page>();
    Band *header = page->addBand(BandKind::PageHeader, QStringLiteral("PageHeader1"), 0, 24);
    Memo *title = memo(header, QStringLiteral("Baslik"), QRectF(0, 0, 400, 18),
        QString::fromUtf8("Müşteri Listesi ") + turkish);
    title->font.bold = true;
    Band *group = page->addBand(BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 30, 20);
    // The group breaks on GRUP, which `listRows` sets to i / 40, so a new group header comes every
    // 40 rows.
    group->condition = QStringLiteral("frDB.\"GRUP\"");
    memo(group, QStringLiteral("G"), QRectF(0, 2, 300, 16), QStringLiteral("Grup [frDB.\"GRUP\"]"))
        ->font.italic = true;
    Band *data = page->addBand(BandKind::MasterData, QStringLiteral("MasterData1"), 60, 16);
    data->dataSet = QStringLiteral("frDB");
    memo(data, QStringLiteral("Kodu"), QRectF(0, 0, 80, 16), QStringLiteral("[frDB.\"KODU\"]"));
    memo(data, QStringLiteral("Adi"), QRectF(90, 0, 250, 16), QStringLiteral("[frDB.\"ADI\"]"));
    Memo *amount = memo(data, QStringLiteral("Tutar"), QRectF(350, 0, 120, 16),
        QStringLiteral("[frDB.\"TUTAR\"]"), HAlign::Right);
    amount->displayFormat.kind = DisplayFormat::Numeric;
    // The amount is formatted as a number under the format settings chosen in `SetUp`.
    amount->displayFormat.formatStr = QStringLiteral("%2.2n");
    Band *footer = page->addBand(BandKind::PageFooter, QStringLiteral("PageFooter1"), 100, 20);
    // Combines the current page and the page total, so on the last page of an N-page report the
    // text reads "Sayfa N/N", which the tests look for.
    memo(footer, QStringLiteral("Sayfa"), QRectF(418, 0, 300, 18),
        QStringLiteral("Sayfa [Page#]/[TotalPages#]"), HAlign::Right);
    // Runs after the base bands exist and before the page moves into the report, so a case can add
    // items to the header and data bands.
    if (extra)
        extra(header, data);
    r.pages.push_back(std::move(page));
    return r;
}

// Row i gets GRUP i / 40, KODU as a zero-padded four-digit code, NAME as `name` followed by i, and
// TUTAR as i * 1234.5. For example, i = 7 gives "K0007", "… 7" and 8641.5.
TableSource listRows(int count, const QString &name = turkish)
{
    TableSource rows({ QStringLiteral("GRUP"), QStringLiteral("KODU"), QStringLiteral("ADI"),
        QStringLiteral("TUTAR") });
    for (int i = 0; i < count; ++i)
        rows.addRow({ QStringLiteral("%1").arg(i / 40), QStringLiteral("K%1").arg(i, 4, 10,
                          QLatin1Char('0')),
            QStringLiteral("%1 %2").arg(name).arg(i), i * 1234.5 });
    return rows;
}

QByteArray pdfText(const QString &path)
{
    // Runs pdftotext in raw mode with "-" as the output, so the text arrives on standard output.
    // It waits up to 60 seconds and returns whatever was read.
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), { QStringLiteral("-raw"), path, QStringLiteral("-") });
    tool.waitForFinished(60000);
    // pdftotext ends each page with a form feed, which the tests count to check the page total.
    return tool.readAllStandardOutput();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // An unreadable or missing file gives empty bytes, so `ownWriterWrote` is false for it.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The report's own writer names its font subsets so.
bool ownWriterWrote(const QString &path)
{
    // QPdfWriter's files never carry this base-font prefix, and the tests assert exactly that, so
    // the prefix tells which writer made a file.
    return fileBytes(path).contains("/BaseFont /VRLN");
}

class ReportPdf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fixes the format settings before any report is prepared, so formatted amounts come out
        // the same in every run.
        sys::FormatSettings::setTurkish();
        // A skip inside SetUp skips the test body as well.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }

    // `rows` is handed to the engine by address, so callers keep it as a named local that outlives
    // `prepare`.
    PreparedReport prepare(const Report &design, TableSource &rows)
    {
        Engine engine(design);
        engine.setDataSource(QStringLiteral("frDB"), &rows);
        return engine.prepare();
    }

    // Both writers' files of `report`: its own (or QPdfWriter's where it leaves it) and QPdfWriter's.
    std::pair<QString, QString> both(const PreparedReport &report, const QString &name)
    {
        const QString own = dir.filePath(name + QStringLiteral("-own.pdf"));
        const QString qt = dir.filePath(name + QStringLiteral("-qt.pdf"));
        // Default options: the own writer is tried first, and it falls back to QPdfWriter for
        // reports it does not draw.
        exportPdf(report, own);
        PdfOptions options;
        options.ownWriter = false;
        exportPdf(report, qt, options);
        return { own, qt };
    }

    // gtest builds a new fixture per test, so each test gets its own temporary directory, removed
    // when the fixture is destroyed.
    QTemporaryDir dir;
};

} // namespace

TEST_F(ReportPdf, OwnWriterGivesTheTextsQPdfWriterGives)
{
    const struct
    {
        const char *name;
        Report design;
        int rows;
        int pages;
    } cases[] = {
        { "one-page", listDesign(), 10, 1 },
        { "many-pages", listDesign(), 400, 7 },
        // Frames, fills, a dashed line and a text wider than its memo (drawn clipped).
        { "frames", listDesign([](Band *header, Band *data) {
             Memo *boxed = memo(header, QStringLiteral("Kutu"), QRectF(480, 0, 100, 18),
                 QStringLiteral("Çerçeveli"));
             boxed->frame.sides = Frame::All;
             boxed->fill = QColor(230, 230, 250);
             Memo *under = data->add<Memo>(QStringLiteral("Alt"));
             under->geometry = QRectF(480, 0, 40, 16);
             under->text = QStringLiteral("çok uzun bir açıklama [frDB.\"KODU\"]");
             under->wordWrap = false;
             under->frame.sides = Frame::Bottom;
             under->frame.style = Qt::DashLine;
             Line *line = header->add<Line>(QStringLiteral("Cizgi"));
             line->geometry = QRectF(0, 20, 700, 0);
         }),
            120, 2 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TableSource rows = listRows(c.rows);
        const PreparedReport report = prepare(c.design, rows);
        // An ASSERT inside the loop ends the whole test, so the later cases do not run on a wrong
        // page count.
        ASSERT_EQ(report.pageCount(), c.pages);
        const auto [own, qt] = both(report, QLatin1String(c.name));
        // The own file must carry the writer's subset names and the Qt file must not, otherwise
        // the two texts could come from the same writer.
        EXPECT_TRUE(ownWriterWrote(own));
        EXPECT_FALSE(ownWriterWrote(qt));
        const QByteArray text = pdfText(own);
        // The extracted texts must match byte for byte, including order and line breaks from
        // `-raw`.
        EXPECT_EQ(text, pdfText(qt));
        EXPECT_TRUE(QString::fromUtf8(text).contains(turkish)) << text.left(300).toStdString();
        // The last page's footer, for example "Sayfa 7/7" for the 400-row case.
        EXPECT_TRUE(text.contains(QStringLiteral("Sayfa %1/%1").arg(c.pages).toUtf8()));
        // One form feed per page, so the count equals the page total.
        EXPECT_EQ(text.count('\f'), c.pages);
    }
}

TEST_F(ReportPdf, ReportsWithWhatItDoesNotDrawGoToQPdfWriter)
{
    // An 8×8 red PNG built in memory, so the picture case needs no image file.
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    const struct
    {
        const char *name;
        Report design;
        QString names;
    } cases[] = {
        { "picture", listDesign([&](Band *header, Band *) {
             Picture *p = header->add<Picture>(QStringLiteral("Logo"));
             p->geometry = QRectF(600, 0, 16, 16);
             p->imageData = png;
         }),
            turkish },
        { "wrapped", listDesign([](Band *, Band *data) {
             Memo *m = memo(data, QStringLiteral("Not"), QRectF(480, 0, 60, 16),
                 QStringLiteral("bir iki üç dört beş altı"));
             m->wordWrap = true;
         }),
            turkish },
        { "html", listDesign([](Band *header, Band *) {
             memo(header, QStringLiteral("Kalin"), QRectF(480, 0, 200, 18),
                 QStringLiteral("<b>kalın</b> yazı"))
                 ->allowHtml
                 = true;
         }),
            turkish },
        // Letters Arial's face lacks: Qt draws them from another font.
        { "other-letters", listDesign(), QString::fromUtf8("Ürün ✓ 漢字") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // 80 rows are expected to fill two pages, as the "Sayfa 2/2" check below requires.
        TableSource rows = listRows(80, c.names);
        const PreparedReport report = prepare(c.design, rows);
        const auto [own, qt] = both(report, QLatin1String(c.name));
        // No subset names in the default export means `exportPdf` handed the report to QPdfWriter.
        EXPECT_FALSE(ownWriterWrote(own));
        EXPECT_EQ(pdfText(own), pdfText(qt));
        EXPECT_TRUE(QString::fromUtf8(pdfText(own)).contains(QStringLiteral("Sayfa 2/2")));
    }
}

TEST_F(ReportPdf, FontsAreCutToTheGlyphsUsed)
{
    TableSource rows = listRows(10);
    const PreparedReport report = prepare(listDesign(), rows);
    const QString own = dir.filePath(QStringLiteral("kucuk.pdf"));
    exportPdf(report, own);
    // Three faces of Liberation Sans are some 400 kB each.
    EXPECT_LT(QFileInfo(own).size(), 60 * 1024);
    QProcess fonts;
    // pdffonts prints two header lines and then one line per font, so the loop below skips the
    // first two lines.
    fonts.start(QStringLiteral("pdffonts"), { own });
    fonts.waitForFinished(60000);
    const QList<QByteArray> lines = fonts.readAllStandardOutput().split('\n');
    int embedded = 0;
    for (const QByteArray &line : lines.mid(2)) {
        if (line.trimmed().isEmpty())
            continue;
        // The last three columns of pdffonts are embedded, subset and ToUnicode, so every font
        // must be embedded, cut to a subset and mapped back to text.
        EXPECT_TRUE(line.contains("CID TrueType") && line.contains("yes yes yes")) << line.data();
        ++embedded;
    }
    // The title is bold, the group line is italic and the rest is regular, giving three faces.
    EXPECT_EQ(embedded, 3); // regular, bold, italic
}

// A composite glyph (an accented capital) keeps the glyphs it is drawn from; others go.
TEST_F(ReportPdf, SubsetKeepsTheGlyphsACompositeIsMadeOf)
{
    QFont font(QStringLiteral("Arial"));
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    FontTables t;
    t.head = raw.fontTable("head");
    t.hhea = raw.fontTable("hhea");
    t.maxp = raw.fontTable("maxp");
    t.hmtx = raw.fontTable("hmtx");
    t.loca = raw.fontTable("loca");
    t.glyf = raw.fontTable("glyf");
    ASSERT_FALSE(t.glyf.isEmpty());
    // indexToLocFormat sits at byte 50 of the head table; a value of 1 means loca holds 32-bit
    // offsets.
    const bool longLoca = qFromBigEndian<quint16>(t.head.constData() + 50) == 1;
    // Returns glyph g's start and end byte in glyf from entries g and g + 1. The short form stores
    // half the offset, so entries 10 and 25 give bytes 20 to 50.
    auto span = [](const QByteArray &loca, bool longForm, int g) {
        if (longForm)
            return std::make_pair(qFromBigEndian<quint32>(loca.constData() + 4 * g),
                qFromBigEndian<quint32>(loca.constData() + 4 * (g + 1)));
        return std::make_pair(quint32(qFromBigEndian<quint16>(loca.constData() + 2 * g)) * 2,
            quint32(qFromBigEndian<quint16>(loca.constData() + 2 * (g + 1))) * 2);
    };
    const QChar letters[] = { QChar(0x0130), QChar(0x00DC), QChar(0x015E), QChar(u'A') }; // İ Ü Ş A
    quint32 glyphs[4] = {};
    int count = 4;
    // Maps the four letters to glyph ids in one call; A is kept as a glyph that is not asked for.
    ASSERT_TRUE(raw.glyphIndexesForChars(letters, 4, glyphs, &count));
    // The first of İ Ü Ş that the font makes of parts.
    int composite = -1;
    for (int k = 0; k < 3 && composite < 0; ++k) {
        const auto [start, end] = span(t.loca, longLoca, int(glyphs[k]));
        // A non-empty glyph whose contour count is negative is composite; an empty span has no
        // header to read.
        if (end > start && qFromBigEndian<qint16>(t.glyf.constData() + start) < 0)
            composite = int(glyphs[k]);
    }
    if (composite < 0)
        GTEST_SKIP() << "the font draws İ Ü Ş without composites";
    const auto [start, end] = span(t.loca, longLoca, composite);
    // Skips the 10-byte glyph header and the 2-byte flags of the first component to read its glyph
    // id. Only this first part is checked.
    const quint16 part = qFromBigEndian<quint16>(t.glyf.constData() + start + 12);

    // Only the composite is requested, so keeping its part and .notdef must come from the
    // subsetter itself.
    const QByteArray subset = subsetTrueType(t, { quint16(composite) });
    ASSERT_GT(subset.size(), 12);
    // The subset's loca and glyf, found by its table directory.
    QByteArray loca, glyf;
    // The table count is at byte 4. Sixteen-byte records start at byte 12, each with the offset at
    // +8 and the length at +12.
    const int tables = qFromBigEndian<quint16>(subset.constData() + 4);
    for (int i = 0; i < tables; ++i) {
        const char *record = subset.constData() + 12 + 16 * i;
        const QByteArray data = subset.mid(qFromBigEndian<quint32>(record + 8),
            qFromBigEndian<quint32>(record + 12));
        if (QByteArray(record, 4) == "loca")
            loca = data;
        else if (QByteArray(record, 4) == "glyf")
            glyf = data;
    }
    // Reads the subset's loca in long form and by the original glyph ids. A glyph counts as kept
    // when its span is not empty, so dropped glyphs keep their ids but have empty spans.
    auto kept = [&](int g) {
        const auto [s, e] = span(loca, true, g);
        return e > s;
    };
    EXPECT_TRUE(kept(composite));
    EXPECT_TRUE(kept(part));
    EXPECT_TRUE(kept(0)); // .notdef
    EXPECT_FALSE(kept(int(glyphs[3]))); // A, not asked for
    // The whole subset must be under a tenth of the full glyf table alone.
    EXPECT_LT(subset.size(), raw.fontTable("glyf").size() / 10);
    const auto [s, e] = span(loca, true, composite);
    // The composite's bytes are copied unchanged, so the part ids inside it still point at the
    // kept part.
    EXPECT_EQ(glyf.mid(s, e - s), t.glyf.mid(start, end - start));
}

TEST_F(ReportPdf, StoppedExportWritesNoFile)
{
    TableSource rows = listRows(400);
    const PreparedReport report = prepare(listDesign(), rows);
    const QString path = dir.filePath(QStringLiteral("durdu.pdf"));
    PdfOptions options;
    int told = 0;
    // Returns false once `done` reaches 3, asking the export to stop. Three calls and no file at
    // `path` show that it stopped there and wrote nothing.
    options.progress = [&](int done, int total) {
        ++told;
        EXPECT_EQ(total, report.pageCount());
        return done < 3;
    };
    try {
        exportPdf(report, path, options);
        ADD_FAILURE() << "no error";
    } catch (const Error &e) {
        // The stop is reported as an `Error` whose message names it; reaching the next line means
        // no error was thrown.
        EXPECT_TRUE(e.message().contains(QStringLiteral("durduruldu")));
    }
    EXPECT_EQ(told, 3);
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A previewed report is packed: printed, shown and exported from its packed pages it gives what
// it gave as it was made, pages asked for in any order and more of them than are kept unpacked.
TEST_F(ReportPdf, PackedReportGivesTheSameOutputs)
{
    const Report design = listDesign();
    // Two identical row sets, so each report is prepared from a source of its own.
    TableSource rows = listRows(1500);
    const PreparedReport made = prepare(design, rows);
    TableSource again = listRows(1500);
    PreparedReport packed = prepare(design, again);
    // More than 20 pages, so page 13 exists and the page list below reaches past the pages kept
    // unpacked.
    ASSERT_GT(made.pageCount(), 20);
    packed.compact();
    EXPECT_TRUE(packed.pages.front().isPacked() && packed.pages.front().items.empty());
    // Packing must cut the report's memory to less than a third.
    EXPECT_LT(packed.memoryBytes() * 3, made.memoryBytes());

    const auto outputs = [&](const PreparedReport &r, const QString &name) {
        // The same file names, as the PDF's title and the sheet's come from them.
        QDir().mkpath(dir.filePath(name));
        const QString base = dir.filePath(name + QStringLiteral("/Liste"));
        std::vector<QByteArray> out;
        exportPdf(r, base + QStringLiteral(".pdf"));
        out.push_back(fileBytes(base + QStringLiteral(".pdf")));
        PdfOptions qt;
        qt.ownWriter = false;
        exportPdf(r, base + QStringLiteral("-qt.pdf"), qt);
        out.push_back(pdfText(base + QStringLiteral("-qt.pdf")));
        exportCsv(r, base + QStringLiteral(".csv"));
        out.push_back(fileBytes(base + QStringLiteral(".csv")));
        exportHtml(r, base + QStringLiteral(".html"), QStringLiteral("Liste"));
        out.push_back(fileBytes(base + QStringLiteral(".html")));
        exportText(r, base + QStringLiteral(".txt"));
        out.push_back(fileBytes(base + QStringLiteral(".txt")));
        // The workbook's sheet and texts; its properties carry the time it was written.
        exportXlsx(r, base + QStringLiteral(".xlsx"));
        const QString unpacked = dir.filePath(name + QStringLiteral("/xlsx"));
        sys::extractArchive(base + QStringLiteral(".xlsx"), unpacked);
        out.push_back(fileBytes(unpacked + QStringLiteral("/xl/worksheets/sheet1.xml")));
        out.push_back(fileBytes(unpacked + QStringLiteral("/xl/sharedStrings.xml")));
        // Asks for pages out of order and page 0 twice, so images must come out the same whichever
        // pages were unpacked before.
        for (int page : { r.pageCount() - 1, 0, 13, 3, 0 }) {
            const QImage image = r.pageImage(page, 48);
            out.emplace_back(reinterpret_cast<const char *>(image.constBits()),
                qsizetype(image.sizeInBytes()));
        }
        // Texts are read from the last page back to the first, again against the packed order.
        for (int page = r.pageCount() - 1; page >= 0; --page)
            out.push_back(r.pageTexts(page).join(QLatin1Char('\n')).toUtf8());
        out.push_back(QByteArray::number(r.findText(QStringLiteral("K1200"))));
        return out;
    };
    const std::vector<QByteArray> expected = outputs(made, QStringLiteral("made"));
    // Outputs 5 and 6 are the sheet and the shared strings. The code "K1200" must appear in one of
    // them, or an empty read would compare equal.
    ASSERT_TRUE(expected[5].contains("K1200") || expected[6].contains("K1200"))
        << "the workbook's sheet was read";
    const auto same = [&](const PreparedReport &r, const char *name) {
        const std::vector<QByteArray> got = outputs(r, QString::fromLatin1(name));
        ASSERT_EQ(got.size(), expected.size()) << name;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(got[i] == expected[i]) << name << ": output " << i << " differs";
    };
    same(packed, "packed");
    // A copy of the packed report must give the same outputs as the original.
    const PreparedReport copy = packed;
    same(copy, "copy");
    // Unpacking again must restore the outputs as the report was first made.
    same(packed.unpacked(), "unpacked");
}
