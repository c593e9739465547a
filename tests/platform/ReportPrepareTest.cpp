/*
 * Tests that run an Engine over a design and TableSource rows, then check the prepared pages,
 * their primitives and the files each exporter writes. Designs come from the list fixture read
 * with readDesign, or are built in code. Each test runs with Turkish format settings and a clock
 * held at 17.05.2024 09:30, so dates read "17.05.2024" and amounts read "2.257,50". Workbooks are
 * read back by running python3 with openpyxl, which prints their cells. PDFs are read back through
 * the reporttest page and text helpers.
 */
#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/Export.h"
#include "platform/report/Fr3.h"
#include "platform/report/Functions.h"
#include "platform/report/TableSource.h"
#include "platform/sys/FormatSettings.h"

#include "tests/platform/ReportFixtures.h"
#include "tests/support/ClockGuard.h"
#include "tests/support/TempProgramFolder.h"

#include <QImage>
#include <QPrinter>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Every test gets its own instance, so the clock and the folder are set up again for each one.
class ReportPrepare : public ::testing::Test
{
protected:
    // The expected texts below use a decimal comma and a dot between thousands, so the Turkish
    // settings must be in place before anything is prepared.
    void SetUp() override { sys::FormatSettings::setTurkish(); }

    // Holds the time the report reads as "now" while the test runs, which makes the "Tarih:
    // 17.05.2024" line fixed.
    ClockGuard clock { QDateTime(QDate(2024, 5, 17), QTime(9, 30, 0)) };
    TempProgramFolder folder;
};

// Joins one page's texts with '|' in the order pageTexts returns them, so a whole page can be
// compared as one string.
QString text(const PreparedReport &r, int page)
{
    return r.pageTexts(page).join(QLatin1Char('|'));
}

// The hand-written list design over 25 rows of group A and 35 of group B.
PreparedReport preparedList()
{
    // Parses the fixture's list design from its bytes; the design names the data set frDB that the
    // rows are bound to below.
    const Report design = readDesign(QByteArray(reporttest::listDesign));
    TableSource rows;
    // The 60 rows show codes K001 to K060, and the tests below rely on that. Their amounts follow
    // 1.5 × row number; for example, the A total is 1.5 × 325 = 487,50.
    reporttest::fillRows(rows, 25, 35);
    Engine engine(design);
    // The engine keeps only a pointer to rows, and rows are local, so everything must be prepared
    // before this function returns.
    engine.setDataSource(QStringLiteral("frDB"), &rows);
    return engine.prepare();
}

// Walks the pages in order and returns the first text primitive whose text matches exactly, or
// nullptr if none does. The pointer points into r, so r must outlive it.
const Primitive *findText(const PreparedReport &r, const QString &t)
{
    for (const PreparedPage &p : r.pages)
        for (const Primitive &item : p.items)
            if (item.kind == Primitive::Text && item.text == t)
                return &item;
    return nullptr;
}

// A master list of customers with their invoices as details.
Report masterDetailDesign()
{
    // Builds the design in code: master rows from frDB, details from frDB2, a footer after each
    // master's details, and a report summary.
    Report r;
    r.dataSets = QStringList { QStringLiteral("frDB"), QStringLiteral("frDB2") };
    auto page = std::make_unique<Page>();
    Band *master = page->addBand(BandKind::MasterData, QStringLiteral("MasterData1"), 20, 20);
    master->dataSet = QStringLiteral("frDB");
    Memo *name = master->add<Memo>(QStringLiteral("MName"));
    name->geometry = QRectF(0, 0, 200, 18);
    // [Line] counts printed master rows. With empty masters hidden, Çiğdem becomes 2 rather than
    // 3.
    name->text = QStringLiteral("[Line]. [frDB.\"AD\"]");
    Band *detail = page->addBand(BandKind::DetailData, QStringLiteral("DetailData1"), 50, 18);
    detail->dataSet = QStringLiteral("frDB2");
    Memo *no = detail->add<Memo>(QStringLiteral("DNo"));
    no->geometry = QRectF(20, 0, 200, 16);
    // Inside the detail band, [Line] starts again at 1 for each master, giving "Fatura 101 (1)"
    // and "Fatura 102 (2)" for Ayşe.
    no->text = QStringLiteral("Fatura [frDB2.\"NO\"] ([Line])");
    Band *footer = page->addBand(BandKind::Footer, QStringLiteral("Footer2"), 80, 18);
    Memo *sum = footer->add<Memo>(QStringLiteral("DSum"));
    sum->geometry = QRectF(20, 0, 300, 16);
    // Sums and counts the detail rows of the current master only. For Ayşe, 10 + 5,5 = 15,5 over 2
    // rows.
    sum->text = QStringLiteral(
        "[frDB.\"AD\"]: [SUM(<frDB2.\"TUTAR\">, DetailData1)] / [COUNT(DetailData1)]");
    Band *summary = page->addBand(BandKind::ReportSummary, QStringLiteral("Summary1"), 120, 18);
    Memo *all = summary->add<Memo>(QStringLiteral("All"));
    all->geometry = QRectF(0, 0, 300, 16);
    // Placed in the summary, the same SUM adds the details of every master: 10 + 5,5 + 7 = 22,5.
    all->text = QStringLiteral("Genel [SUM(<frDB2.\"TUTAR\">, DetailData1)]");
    r.pages.push_back(std::move(page));
    return r;
}

} // namespace

// Prepares the fixture list, exports it as PDF, and checks each page's text, the row highlight and
// the numeric value kept on an amount.
TEST_F(ReportPrepare, HandWrittenDesignGivesGroupsTotalsCountAndPageNumbers)
{
    const PreparedReport prepared = preparedList();
    // The 60 rows plus the group bands need exactly two pages, and the engine is not stopped.
    ASSERT_EQ(prepared.pageCount(), 2);
    EXPECT_FALSE(prepared.stopped);

    const QString pdf = folder.filePath(QStringLiteral("liste.pdf"));
    exportPdf(prepared, pdf);
    EXPECT_EQ(reporttest::pdfPages(pdf), 2);
    const QString all = reporttest::pdfText(pdf);
    // The PDF text helper separates pages with form feeds.
    const QStringList pages = all.split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 2);
    // Page 2 carries the B total 1.5 × (26 + … + 60) = 2.257,50 and the grand total 1.5 × (1 + … +
    // 60) = 2.745,00.
    const struct
    {
        int page;
        const char *text;
    } expected[] = {
        { 0, "Stok Listesi" },
        { 0, "Tarih: 17.05.2024" },
        { 0, "Kodu" },
        { 0, "Grup: A" },
        { 0, "K001" },
        { 0, "A toplamı" },
        { 0, "487,50" }, // 1.5 × (1 + … + 25)
        { 0, "Grup: B" },
        { 0, "Sayfa : 1/2" },
        { 1, "Kodu" }, // no repeat asked: the column header stays on page 1 only
        { 1, "K060" },
        { 1, "B toplamı" },
        { 1, "2.257,50" },
        { 1, "2.745,00" },
        { 1, "Listelenen 60" },
        { 1, "Sayfa : 2/2" },
        { 1, "Tarih: 17.05.2024" },
    };
    for (const auto &e : expected) {
        // Only the "Kodu" entry for page 2 must be absent; every other entry must be found on its
        // page.
        const bool wanted = !(e.page == 1 && QLatin1String(e.text) == QLatin1String("Kodu"));
        EXPECT_EQ(pages[e.page].contains(QString::fromUtf8(e.text)), wanted)
            << "page " << e.page + 1 << ": " << e.text << "\n"
            << pages[e.page].toStdString();
    }
    // The title band prints on the first page only.
    EXPECT_FALSE(pages[1].contains(QStringLiteral("Stok Listesi")));

    // Every second row takes the highlight's red font on its grey fill.
    const Primitive *odd = findText(prepared, QStringLiteral("K001"));
    const Primitive *even = findText(prepared, QStringLiteral("K002"));
    ASSERT_TRUE(odd && even);
    // The first row keeps the default black font, while the second takes the red highlight.
    EXPECT_EQ(QColor::fromRgba(odd->color), QColor(Qt::black));
    EXPECT_EQ(QColor::fromRgba(even->color), QColor(Qt::red));
    // The amount keeps its number for spreadsheets.
    const Primitive *amount = findText(prepared, QStringLiteral("2.257,50"));
    ASSERT_TRUE(amount);
    // The displayed text is formatted, but number() still returns the raw value 2257.5.
    EXPECT_TRUE(amount->flags & Primitive::HasNumber);
    EXPECT_DOUBLE_EQ(amount->number(), 2257.5);
}

// Checks that the detail binder is called once for each master row, in order, and how
// printIfDetailEmpty decides whether a master with no details prints.
TEST_F(ReportPrepare, DetailQueryRunsAgainForEachMasterRow)
{
    const Report design = masterDetailDesign();
    TableSource customers({ QStringLiteral("ID"), QStringLiteral("AD") });
    customers.addRow({ 1, QString::fromUtf8("Ayşe") });
    customers.addRow({ 2, QStringLiteral("Bora") }); // no invoices
    customers.addRow({ 3, QString::fromUtf8("Çiğdem") });
    // Each invoice row gives MID, NO and TUTAR. Customer 2 has no invoices.
    const std::vector<QVariantList> invoices
        = { { 1, 101, 10.0 }, { 1, 102, 5.5 }, { 3, 301, 7.0 } };
    TableSource details({ QStringLiteral("MID"), QStringLiteral("NO"), QStringLiteral("TUTAR") });
    QList<int> asked;

    for (bool printEmpty : { false, true }) {
        // A fresh copy of the design is made for each pass, so the flag set here does not carry
        // into the next pass.
        Report d = design;
        d.findBand(QStringLiteral("MasterData1"))->printIfDetailEmpty = printEmpty;
        asked.clear();
        Engine engine(d);
        engine.setDataSource(QStringLiteral("frDB"), &customers);
        engine.setDataSource(QStringLiteral("frDB2"), &details);
        // The engine hands the binder the master source positioned on the current row. The binder
        // reloads details with that master's invoices before the detail band reads them.
        engine.setDetailBinder(QStringLiteral("frDB2"), [&](const DataSource &master) {
            const int id = master.value(QStringLiteral("ID")).toInt();
            asked.append(id);
            // Without this clear, the previous master's invoices would be printed again under the
            // next master.
            details.clear();
            for (const QVariantList &row : invoices)
                if (row[0].toInt() == id)
                    details.addRow(row);
        });
        const PreparedReport r = engine.prepare();
        // Bora is asked for as well, even though his details come back empty and, in the first
        // pass, nothing of his prints.
        EXPECT_EQ(asked, QList<int>({ 1, 2, 3 }));
        QString expected
            = QString::fromUtf8("1. Ayşe|Fatura 101 (1)|Fatura 102 (2)|Ayşe: 15,5 / 2|");
        // An empty master prints its own band only when the flag is set. Its footer ("Bora: …")
        // prints in neither pass.
        if (printEmpty)
            expected += QStringLiteral("2. Bora|");
        expected += QString::fromUtf8("%1. Çiğdem|Fatura 301 (1)|Çiğdem: 7 / 1|Genel 22,5")
                        .arg(printEmpty ? 3 : 2);
        EXPECT_EQ(text(r, 0), expected) << "printIfDetailEmpty " << printEmpty;
    }
}

// Stops preparation from inside the progress callback once three pages exist, and checks that
// those pages are kept.
TEST_F(ReportPrepare, StopKeepsThePagesMadeAndProgressIsReported)
{
    Report design = readDesign(QByteArray(reporttest::listDesign));
    // Without the page count the report needs one pass only.
    static_cast<Memo *>(design.findObject(QStringLiteral("Memo36")))->text
        = QStringLiteral("Sayfa [Page#]");
    TableSource rows;
    // 6000 rows make far more pages than the stop lets through.
    reporttest::fillRows(rows, 3000, 3000);
    Engine engine(design);
    engine.setDataSource(QStringLiteral("frDB"), &rows);
    int calls = 0, lastRows = 0;
    engine.setProgress([&](const Progress &p) {
        ++calls;
        // The row count reported never goes down between calls.
        EXPECT_GE(p.rows, lastRows);
        lastRows = p.rows;
        // stop() is called from inside the callback, and the test expects preparation to end with
        // exactly three pages and no fourth.
        if (p.pages >= 3)
            engine.stop();
    });
    const PreparedReport r = engine.prepare();
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.pageCount(), 3);
    EXPECT_GE(calls, 3);
    // Fewer than all 6000 rows are reported, so preparation stopped before reaching the end of the
    // data.
    EXPECT_LT(lastRows, 6000);
}

// Exports the list to XLSX, then lists every filled cell through openpyxl to check the values,
// types and number formats.
TEST_F(ReportPrepare, SpreadsheetCellsKeepNumbersAndThePageBandsOnce)
{
    const PreparedReport prepared = preparedList();
    const QString xlsx = folder.filePath(QStringLiteral("liste.xlsx"));
    exportXlsx(prepared, xlsx);

    QProcess python;
    // Debian's interpreter, where python3-openpyxl lives.
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"), QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for row in ws.iter_rows():
    for c in row:
        if isinstance(c.value, (int, float)):
            print(f"{c.coordinate}\tnumber\t{c.value:g}\t{c.number_format}")
        elif c.value is not None:
            print(f"{c.coordinate}\t{type(c.value).__name__}\t{c.value}\t{c.number_format}")
)"),
            xlsx });
    // The child process gets up to 60 seconds. If it is slower or exits with an error, the test
    // fails and shows the script's stderr.
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList cells = QString::fromUtf8(python.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Returns the lines whose third field, the cell value, equals value exactly.
    auto find = [&](const QString &value) {
        QStringList found;
        for (const QString &c : cells)
            if (c.section(QLatin1Char('\t'), 2, 2) == value)
                found.append(c);
        return found;
    };
    ASSERT_EQ(find(QStringLiteral("Listelenen 60")).size(), 1);
    // The footer appears once, with the last page's number. Page 1's footer and the repeated page
    // bands are left out of the sheet.
    ASSERT_EQ(find(QStringLiteral("Sayfa : 2/2")).size(), 1);
    EXPECT_TRUE(find(QStringLiteral("Sayfa : 1/2")).isEmpty());
    EXPECT_EQ(find(QStringLiteral("Kodu")).size(), 1);
    // Group totals and the grand total are numbers with the design's format.
    for (const char *total : { "487.5", "2257.5", "2745" }) {
        const QStringList hits = find(QLatin1String(total));
        ASSERT_EQ(hits.size(), 1) << total;
        EXPECT_EQ(hits[0].section(QLatin1Char('\t'), 1, 1), QStringLiteral("number"));
        EXPECT_EQ(hits[0].section(QLatin1Char('\t'), 3, 3), QStringLiteral("#,##0.00"));
    }
    // Codes and amounts share their columns on every row.
    const QString codeColumn = find(QStringLiteral("K001"))[0]
                                   .section(QLatin1Char('\t'), 0, 0)
                                   .remove(QRegularExpression("\\d"));
    EXPECT_EQ(find(QStringLiteral("K060"))[0]
                  .section(QLatin1Char('\t'), 0, 0)
                  .remove(QRegularExpression("\\d")),
        codeColumn);
    // The group total sits in a different column from the codes.
    EXPECT_NE(find(QStringLiteral("487.5"))[0]
                  .section(QLatin1Char('\t'), 0, 0)
                  .remove(QRegularExpression("\\d")),
        codeColumn);
}

// Writes the same prepared report as CSV, HTML, text, PNG, JPEG and a printed PDF, and checks that
// two calls report Error.
TEST_F(ReportPrepare, ExportsAndPrintingWriteEveryFormat)
{
    const Report design = readDesign(QByteArray(reporttest::listDesign));
    TableSource rows;
    reporttest::fillRows(rows, 25, 35);
    // The added group C row holds a semicolon, double quotes and angle brackets, which test
    // quoting in CSV and escaping in HTML. Its amount 1.0 shows as 1,00.
    rows.addRow({ QStringLiteral("C"), QString::fromUtf8("Çınar; \"Işık\" <ü>"), 1.0 });
    Engine engine(design);
    engine.setDataSource(QStringLiteral("frDB"), &rows);
    const PreparedReport r = engine.prepare();

    const QString csv = folder.filePath(QStringLiteral("liste.csv"));
    exportCsv(r, csv);
    const QByteArray csvBytes = folder.readFile(QStringLiteral("liste.csv"));
    // By default the CSV starts with the UTF-8 byte order mark EF BB BF.
    EXPECT_TRUE(csvBytes.startsWith("\xEF\xBB\xBF"));
    const QString csvText = QString::fromUtf8(csvBytes);
    // Lines end in CRLF and fields are separated by semicolons.
    EXPECT_TRUE(csvText.contains(QStringLiteral("\r\nKodu;Tutar\r\n")))
        << csvText.left(300).toStdString();
    // A field holding the separator or quotes is wrapped in quotes, and each inner quote is
    // doubled.
    EXPECT_TRUE(csvText.contains(QString::fromUtf8("\r\n\"Çınar; \"\"Işık\"\" <ü>\";1,00\r\n")));
    // As in the sheet, the page footer is written only once.
    EXPECT_EQ(csvText.count(QStringLiteral("Sayfa :")), 1);

    const QString html = folder.filePath(QStringLiteral("liste.html"));
    exportHtml(r, html);
    const QString htmlText = QString::fromUtf8(folder.readFile(QStringLiteral("liste.html")));
    EXPECT_TRUE(htmlText.contains(QString::fromUtf8("Çınar; &quot;Işık&quot; &lt;ü&gt;")));
    // Each of the two pages gets one element with class "page".
    EXPECT_EQ(htmlText.count(QStringLiteral("class=\"page\"")), 2);

    const QString txt = folder.filePath(QStringLiteral("liste.txt"));
    exportText(r, txt);
    const QString plain = QString::fromUtf8(folder.readFile(QStringLiteral("liste.txt")));
    // The two pages of the text file are separated by a single form feed.
    EXPECT_EQ(plain.count(QLatin1Char('\f')), 1);
    // The layout is checked on the lines textLines builds from the prepared report; the text file
    // is printed only if the check fails.
    const QStringList lines = textLines(r);
    const int totalLine
        = lines.indexOf(QRegularExpression(QStringLiteral("^\\s*A toplamı\\s+487,50$")));
    EXPECT_GE(totalLine, 0) << plain.left(2000).toStdString();
    // The amounts stand right-aligned in one column.
    const QString k1 = lines.filter(QStringLiteral("K001")).value(0);
    const QString k10 = lines.filter(QStringLiteral("K010")).value(0);
    // Lines of equal length for K001 and K010 mean their amounts end in the same column, so the
    // amounts are right-aligned.
    EXPECT_EQ(k1.size(), k10.size()) << k1.toStdString() << " / " << k10.toStdString();
    EXPECT_TRUE(k1.endsWith(QStringLiteral("1,50")));

    const QStringList pngs
        = exportImages(r, folder.filePath(QStringLiteral("sayfa.png")), "PNG", 72);
    ASSERT_EQ(pngs.size(), 2);
    EXPECT_TRUE(pngs[1].endsWith(QStringLiteral("sayfa_2.png")));
    const QImage png(pngs[0]);
    // An A4 page at 72 dpi: 210 / 25.4 × 72 = 595.28, which rounds to 595 pixels.
    EXPECT_EQ(png.width(), qRound(210 / 25.4 * 72));
    EXPECT_FALSE(png.isNull());
    const QStringList jpgs
        = exportImages(r, folder.filePath(QStringLiteral("sayfa.jpg")), "JPEG", 50, 80);
    ASSERT_EQ(jpgs.size(), 2);
    EXPECT_FALSE(QImage(jpgs[1]).isNull());

    // The printer writes to a PDF file, so the printed pages can be counted and searched.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = folder.filePath(QStringLiteral("yazdir.pdf"));
    printer.setOutputFileName(printed);
    r.print(printer);
    EXPECT_EQ(reporttest::pdfPages(printed), 2);
    EXPECT_TRUE(reporttest::pdfText(printed).contains(QStringLiteral("Sayfa : 2/2")));

    // A report with no pages cannot be exported, and neither can a path inside a folder that does
    // not exist.
    EXPECT_THROW(exportPdf(PreparedReport(), folder.filePath(QStringLiteral("bos.pdf"))), Error);
    EXPECT_THROW(exportXlsx(r, folder.filePath(QStringLiteral("yok/liste.xlsx"))), Error);
}

// Checks that every filled cell of the workbook sits at the same row and column as the matching
// non-empty CSV field, and that a stopped export leaves the existing workbook untouched.
TEST_F(ReportPrepare, SpreadsheetCellsStandWhereTheCsvTablePutsThemAndAStopLeavesTheOldFile)
{
    const PreparedReport prepared = preparedList();
    const QString xlsx = folder.filePath(QStringLiteral("liste.xlsx"));
    const QString csv = folder.filePath(QStringLiteral("liste.csv"));
    exportXlsx(prepared, xlsx);
    TableOptions plain;
    // Without the byte order mark, the first CSV field is not changed by extra bytes, so empty and
    // filled fields compare the same way as in the sheet.
    plain.byteOrderMark = false;
    exportCsv(prepared, csv, plain);

    // The filled cells of both, as "row,column".
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"), QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for row in ws.iter_rows():
    for c in row:
        if c.value is not None:
            print(f"{c.row - 1},{c.column - 1}")
)"),
            xlsx });
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList inBook = QString::fromUtf8(python.readAllStandardOutput())
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList inCsv;
    const QStringList lines
        = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (int r = 0; r < lines.size(); ++r) {
        // The list's texts hold no separator, so a plain split gives the fields.
        const QStringList fields = lines.at(r).split(QLatin1Char(';'));
        for (int c = 0; c < fields.size(); ++c)
            if (!fields.at(c).isEmpty())
                inCsv << QStringLiteral("%1,%2").arg(r).arg(c);
    }
    // Requires more cells than there are data rows, so two empty or nearly empty results cannot
    // pass as equal.
    ASSERT_GT(inCsv.size(), 60);
    EXPECT_EQ(inBook, inCsv);

    // Stopped after its first page: an error, and the workbook of before stays as it was.
    const QByteArray before = [&] {
        QFile f(xlsx);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    TableOptions stopping;
    int told = 0;
    // On the first call, ++told gives 1, and 1 < 1 is false, so the export is told to stop after
    // its first page.
    stopping.progress = [&](int, int) { return ++told < 1; };
    EXPECT_THROW(exportXlsx(prepared, xlsx, stopping), Error);
    EXPECT_EQ(told, 1);
    QFile again(xlsx);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // The stopped export throws, leaves the old bytes in place, and leaves no ".part" file next to
    // them.
    EXPECT_EQ(again.readAll(), before);
    EXPECT_FALSE(QFileInfo::exists(xlsx + QStringLiteral(".part")));
}

// For each text that cannot be evaluated, prepare throws an Error whose text starts with the
// memo's name and the reason.
TEST_F(ReportPrepare, TextsThatCannotBeEvaluatedNameTheirObject)
{
    const struct
    {
        const char *text;
        const char *message;
    } cases[] = {
        { "[frDB.\"YOK\"]", "Memo9: frDB veri kümesinde YOK alanı yok" },
        { "[frDB3.\"X\"]", "Memo9: frDB3 veri kümesi bağlı değil" },
        { "[frDB.\"KODU\" * 2]", "Memo9: 'K001' sayıya çevrilemez" },
        { "[Kimse]", "Memo9: Bilinmeyen ad: Kimse" },
        { "[SUM(<frDB.\"TUTAR\">, Yok1)]", "Memo9: SUM burada hesaplanamaz (bant Yok1)" },
    };
    for (const auto &c : cases) {
        Report design = readDesign(QByteArray(reporttest::listDesign));
        Memo *memo
            = design.findBand(QStringLiteral("MasterData1"))->add<Memo>(QStringLiteral("Memo9"));
        memo->geometry = QRectF(450, 0, 50, 15);
        memo->text = QString::fromUtf8(c.text);
        TableSource rows;
        reporttest::fillRows(rows, 2, 2);
        Engine engine(design);
        engine.setDataSource(QStringLiteral("frDB"), &rows);
        // prepare must throw. Reaching ADD_FAILURE means a case was evaluated without an error.
        try {
            engine.prepare();
            ADD_FAILURE() << c.text;
        } catch (const Error &e) {
            // Only the start of the message is compared, so any text that follows it does not
            // matter.
            EXPECT_TRUE(e.text().startsWith(QString::fromUtf8(c.message)))
                << c.text << ": " << e.text().toStdString();
        }
    }
}

// Prepares the list with no frDB bound, using a host variable, a registered function and a value
// provider, and then evaluates an expression on the engine directly.
TEST_F(ReportPrepare, HostValuesFunctionsAndUnboundBands)
{
    Report design = readDesign(QByteArray(reporttest::listDesign));
    // The trailing '|' belongs to the memo's text. After the texts are joined with '|', it shows
    // as "||" in the expected page.
    static_cast<Memo *>(design.findObject(QStringLiteral("Kosullar")))->text
        = QStringLiteral("[USER] [Yaziyla(12)] [ReportFilterText]|");
    FunctionRegistry functions;
    functions.add(
        QStringLiteral("Yaziyla"), QStringLiteral("Vorlane"), 1, 1,
        [](const QVariantList &a) {
            // Returns "on iki:" followed by the integer value of the first argument, so
            // Yaziyla(12) prints "on iki:12".
            return QVariant(QStringLiteral("on iki:%1").arg(a[0].toInt()));
        },
        QStringLiteral("function Yaziyla(Sayi:Extended):string"),
        QString::fromUtf8("Sayıyı yazıya çevirir."));
    Engine engine(design);
    engine.setFunctions(&functions);
    engine.setVariable(QStringLiteral("USER"), QStringLiteral("AYSE"));
    // Answers only ReportFilterText, matched without regard to case, by giving an empty string.
    // For every other name it returns false and sets nothing.
    engine.setValueProvider([](const QString &name, QVariant &value) {
        if (name.compare(QLatin1String("ReportFilterText"), Qt::CaseInsensitive) != 0)
            return false;
        value = QString();
        return true;
    });
    // frDB is not bound: its band, header, groups and footer print nothing; the rest prints.
    const PreparedReport r = engine.prepare();
    ASSERT_EQ(r.pageCount(), 1);
    // With no rows, the count shows "Listelenen 0", and the report fits on one page numbered 1/1.
    EXPECT_EQ(text(r, 0), QStringLiteral("Stok Listesi|AYSE on iki:12 ||Listelenen 0|Sayfa : 1/1"));
    // After prepare, evaluate still resolves Baslik from the design and USER from the variables.
    EXPECT_EQ(engine.evaluate(QStringLiteral("Baslik + ' / ' + USER")).toString(),
        QStringLiteral("Stok Listesi / AYSE"));
}

// Rows whose amounts read alike once rounded keep their own values (a spreadsheet gets them),
// and a text that repeats is kept once.
TEST_F(ReportPrepare, AmountsShowingTheSameTextKeepTheirOwnValues)
{
    // Builds a one-band design in code, so the amount texts and the note texts are the only text
    // primitives on the page.
    Report design;
    design.dataSets = QStringList { QStringLiteral("frDB") };
    auto page = std::make_unique<Page>();
    Band *data = page->addBand(BandKind::MasterData, QStringLiteral("MasterData1"), 0, 16);
    data->dataSet = QStringLiteral("frDB");
    Memo *amount = data->add<Memo>(QStringLiteral("Tutar"));
    amount->geometry = QRectF(0, 0, 120, 16);
    amount->text = QStringLiteral("[frDB.\"TUTAR\"]");
    amount->displayFormat.kind = DisplayFormat::Numeric;
    // With two decimals, both 1234.501 and 1234.499 display as "1.234,50".
    amount->displayFormat.formatStr = QStringLiteral("%2.2n");
    Memo *note = data->add<Memo>(QStringLiteral("Not"));
    note->geometry = QRectF(150, 0, 120, 16);
    note->text = QStringLiteral("aynı not");
    design.pages.push_back(std::move(page));
    TableSource rows({ QStringLiteral("TUTAR") });
    const double values[] = { 1234.501, 1234.499, 1234.499, 7.0 };
    for (double v : values)
        rows.addRow({ v });
    Engine engine(design);
    engine.setDataSource(QStringLiteral("frDB"), &rows);
    const PreparedReport r = engine.prepare();
    std::vector<const Primitive *> amounts, notes;
    for (const Primitive &item : r.pages.at(0).items)
        if (item.kind == Primitive::Text)
            (item.flags & Primitive::HasNumber ? amounts : notes).push_back(&item);
    ASSERT_EQ(amounts.size(), 4u);
    for (std::size_t i = 0; i < amounts.size(); ++i) {
        // Each amount keeps its own value, even where three of them display the same text.
        EXPECT_DOUBLE_EQ(amounts[i]->number(), values[i]) << i;
        EXPECT_EQ(amounts[i]->text.toString(), i < 3 ? QStringLiteral("1.234,50") : QStringLiteral("7,00"));
    }
    ASSERT_EQ(notes.size(), 4u);
    for (const Primitive *n : notes)
        EXPECT_EQ(n->text.constData(), notes[0]->text.constData());
}
