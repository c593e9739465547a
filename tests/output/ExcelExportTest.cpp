// Excel and CSV exports, read back as the office's programs read them: workbooks through
// openpyxl, CSV files through Python's csv module.
#include "output/ExcelExport.h"

#include "core/Errors.h"
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/sys/FormatSettings.h"
#include "platform/ui/StoppableWait.h"
#include "support/HotelFixture.h"
#include "support/OpenCommandRecorder.h"
#include "support/WindowWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The interpreter is looked up at this fixed path, not on PATH. SetUp skips every fixture test
// when it is missing, because each check of a written file goes through it.
const QString Python = QStringLiteral("/usr/bin/python3");

// Every cell of the first sheet with what it looks like, the merged ranges and the widths.
const char *const WorkbookDump = R"(
import json, sys, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
def color(c):
    return c.rgb[-6:] if c is not None and c.type == 'rgb' and isinstance(c.rgb, str) else None
cells = {}
for row in ws.iter_rows():
    for c in row:
        v = c.value
        if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
            v = v.isoformat()
        cells[c.coordinate] = {
            'v': v, 't': c.data_type, 'fmt': c.number_format,
            'font': c.font.name, 'size': c.font.sz, 'bold': bool(c.font.b),
            'color': color(c.font.color),
            'fill': color(c.fill.fgColor) if c.fill.fill_type == 'solid' else None,
            'border': c.border.left.style, 'bottom': c.border.bottom.style,
            'align': c.alignment.horizontal, 'wrap': bool(c.alignment.wrap_text)}
widths = {k: d.width for k, d in ws.column_dimensions.items() if d.width}
print(json.dumps({'sheets': wb.sheetnames, 'cells': cells, 'widths': widths,
                  'merged': sorted(str(r) for r in ws.merged_cells.ranges),
                  'maxRow': ws.max_row}))
)";

// The 'utf-8-sig' encoding drops a leading byte-order mark instead of gluing it to the first
// caption. newline='' lets a quoted line break stay inside its value. Each row comes back as an
// array of strings, and an empty field becomes "".
const char *const CsvDump = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    print(json.dumps(list(csv.reader(f, delimiter=';'))))
)";

// Standard output is read before the exit code is checked, and standard error is attached to the
// failure message. EXPECT rather than ASSERT records a failure and still returns a document. Empty
// or broken output parses to a null document whose object() and array() are empty, so the callers
// then fail on missing cells instead of crashing.
QJsonDocument runPython(const char *script, const QString &file)
{
    QProcess python;
    python.start(Python, { QStringLiteral("-c"), QString::fromUtf8(script), file });
    EXPECT_TRUE(python.waitForFinished(60000));
    const QByteArray out = python.readAllStandardOutput();
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(out);
}

// Each test gets HotelFixture's database plus a LISTE table of three rows, Turkish formats, a
// company title and coloured backgrounds.
class ExcelExport : public HotelFixture
{
protected:
    void SetUp() override
    {
        // The skip comes before HotelFixture::SetUp, so no table is created when the files cannot
        // be read back.
        if (!QFileInfo::exists(Python))
            GTEST_SKIP() << "no python3 to read the files back";
        HotelFixture::SetUp();
        // Turkish formats make the CSV decimals "1234,5" and the dates "17.05.2024", as the CSV
        // test expects.
        sys::FormatSettings::setTurkish();
        // Saved because the stopped-export test sets the delay to 0 so that the progress window
        // shows at once; TearDown restores it.
        showAfter = ui::StoppableWait::showAfterMs();
        // CompanyTitle is global; it is printed in A2 of the title block and cleared again in
        // TearDown.
        CompanyTitle = QStringLiteral("Çınar Otel");
        // With this on, captions get fill 004080 with white text, data cells get FFFFCC and the
        // sums row gets 800040. The no-colour test turns it off.
        sdm().ExcelBackgroundColours = true;
        // The exports save without opening unless a test says otherwise.
        sdm().WriteConfig("Excel", "Exceli Açmadan Kaydet", "1");
        // The company key and this station key are both "1" here. The tests show that the file is
        // saved without opening only while both are "1": the first test sets this key to "0" and
        // the second sets the company key to "0", and each time the file opens.
        sdm().WriteComputerConfig("Excel", "Exceli acmadan kaydet", "1");
        // Nine columns cover every type the export maps: text, integer, money, float, date,
        // datetime and bit. list() hides GIZLI, so its workbook shows eight columns while its CSV
        // writes nine.
        sdm().DB->execute(
            "CREATE TABLE LISTE (KODU NVARCHAR(10), ADI NVARCHAR(60), ADET INTEGER, TUTAR MONEY, "
            "ORAN FLOAT, TARIH DATE, ZAMAN DATETIME, AKTIF BIT, GIZLI NVARCHAR(5))");
        // K1 carries ';', double quotes, a comma and both dotted and dotless I. K2 carries an
        // embedded line break and a character outside the BMP. K3 is NULL everywhere except KODU
        // and GIZLI. Together they check quoting, encoding and blank cells.
        sdm().DB->execute(
            "INSERT INTO LISTE VALUES "
            "('K1', 'Şükrü Çağlar; \"Oda\" 101, ığüşöç İĞÜŞÖÇ', 3, 1234.5, 0.125, '2024-05-17', "
            "'2024-05-17 13:45:10', 1, 'x'), "
            "('K2', 'Satır\nsonu ✓😀', -2, 10, 2.5, '1999-12-31', '2024-01-02 00:00:00', 0, 'y'), "
            "('K3', NULL, 7, NULL, NULL, NULL, NULL, NULL, 'z')");
    }
    void TearDown() override
    {
        // Cleared so that later tests do not print this title.
        CompanyTitle.clear();
        ui::StoppableWait::setShowAfterMs(showAfter);
        HotelFixture::TearDown();
    }

    // The StoppableWait delay in milliseconds as it was before the test.
    int showAfter = 0;

    // ORDER BY KODU puts K1, K2 and K3 in sheet rows 6, 7 and 8. The label changes only the
    // workbook caption B5; the CSV still writes the field name "ADI" and also writes the hidden
    // GIZLI.
    std::unique_ptr<db::DataSet> list()
    {
        auto data = std::make_unique<db::DataSet>();
        data->setConnection(sdm().DB);
        data->setCommandText("SELECT * FROM LISTE ORDER BY KODU");
        data->open();
        data->fieldByName("ADI")->setDisplayLabel("Adı Soyadı");
        data->fieldByName("GIZLI")->setVisible(false);
        return data;
    }

    // A failed read-back yields an empty object, so every later cell lookup fails its check.
    QJsonObject workbook(const QString &file) { return runPython(WorkbookDump, file).object(); }
};

// A coordinate that openpyxl did not report gives an empty object; the first test uses this to
// show that I1 was never written.
QJsonObject cell(const QJsonObject &book, const char *coordinate)
{
    return book["cells"].toObject()[QString::fromLatin1(coordinate)].toObject();
}

} // namespace

// Column numbers are 1-based, bijective base 26. 27 = 1×26+1 gives "AA", 702 = 26×26+26 gives
// "ZZ", and 703 starts "AAA". Numbers below 1 clamp to "A" and numbers above 16384 clamp to "XFD",
// the last column a sheet can have.
TEST(ExcelNames, ColumnLetters)
{
    const struct
    {
        int number;
        const char *letters;
    } cases[] = { { -5, "A" }, { 0, "A" }, { 1, "A" }, { 2, "B" }, { 26, "Z" }, { 27, "AA" },
        { 30, "AD" }, { 52, "AZ" }, { 53, "BA" }, { 702, "ZZ" }, { 703, "AAA" }, { 16384, "XFD" },
        { 16385, "XFD" } };
    for (const auto &c : cases)
        EXPECT_EQ(output::ExcelColumnLetters(c.number), QString::fromLatin1(c.letters)) << c.number;
}

// Sheet names lose the slash, backslash, asterisk, brackets, question mark, colon, comma, both
// quotes and parentheses. They are cut to 30 characters, and they fall back to the fixed default
// name when only stripped characters or spaces remain.
TEST(ExcelNames, SheetFileAndCsvNames)
{
    const struct
    {
        const char *title, *sheet;
    } sheets[] = {
        { "Gelir/Gider: Mayıs (2024)", "GelirGider Mayıs 2024" },
        { "a,b\\c/d*e[f]g?h(i)j:k\"l'm", "abcdefghijklm" },
        { "Çok uzun bir rapor başlığı, otuz karakteri aşan", "Çok uzun bir rapor başlığı otu" },
        { "KONUK.RPR", "KONUK.RPR" },
        { "", "Vorlane" },
        { "()/:", "Vorlane" },
        { "   ", "Vorlane" },
    };
    for (const auto &c : sheets) {
        const QString sheet = output::ExcelSheetName(QString::fromUtf8(c.title));
        EXPECT_EQ(sheet, QString::fromUtf8(c.sheet)) << c.title;
        // The cap is 30 characters, even for titles that only lose characters.
        EXPECT_LE(sheet.size(), 30);
    }

    const struct
    {
        const char *text, *file;
    } files[] = {
        { "Konuk Listesi", "Konuk Listesi" },
        { "../../etc/passwd", "etcpasswd" },
        { "..", "Vorlane" },
        { "a<b>c|d?e*f:g\"h\\i", "abcdefghi" },
        { "Şükrü\tÇağlar\n", "ŞükrüÇağlar" },
        { " .gizli. ", "gizli" },
    };
    // Path separators, '<>|?*:"' and control characters vanish. Surrounding spaces and dots are
    // trimmed, so " .gizli. " becomes "gizli", "../../etc/passwd" becomes one plain name, and ".."
    // leaves nothing and takes the default.
    for (const auto &c : files)
        EXPECT_EQ(output::SafeFileName(QString::fromUtf8(c.text)), QString::fromUtf8(c.file))
            << c.text;

    const struct
    {
        const char *name, *csv;
    } csvs[] = {
        { "/x/Dışa aktar/Konuk.rpr", "/x/Dışa aktar/KONUK.csv" },
        { "/x/export/liste.xls", "/x/export/LISTE.csv" },
        { "/x/y/rapor.xls.rpr", "/x/y/RAPOR.csv" },
        { "ad", "AD.csv" },
    };
    // The folder is kept and the name is cut at its first dot, upper-cased and given ".csv". For
    // example, "rapor.xls.rpr" becomes "RAPOR.csv", while "Dışa aktar" stays as written.
    for (const auto &c : csvs)
        EXPECT_EQ(output::CsvFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.csv))
            << c.name;
}

TEST_F(ExcelExport, VisibleFieldsWithTheirTypesStylesAndWidthsUnderTheTitleBlock)
{
    auto data = list();
    data->next(); // every row goes out, whatever the current one
    OpenCommandRecorder opener(folder());
    // The station key at "0" makes the export open the file, so the recorder sees its open
    // command.
    sdm().WriteComputerConfig("Excel", "Exceli acmadan kaydet", "0");

    // The file name trims the title and drops the slash and colon, giving "KonukListe Mayıs". The
    // sheet name drops the same characters but keeps the spaces, and A3 keeps the text as typed,
    // trimmed.
    const QString file = sdm().ExportDatasetToExcelOrCsv(data.get(), "  Konuk/Liste: Mayıs  ");
    EXPECT_EQ(file, sdm().GetExportFolder() + "KonukListe Mayıs.xlsx");
    // The export walks every row but leaves the cursor on row 2, where next() had put it.
    EXPECT_EQ(data->recNo(), 2);
    EXPECT_EQ(recorder().texts(), QStringList { "8" }); // the field-count event
    EXPECT_EQ(QString::fromUtf8(opener.waitForArguments()).trimmed(), file);

    // Readable as any new file of the user's, not only as the private temporary file it was.
    EXPECT_EQ(QFileInfo(file).permissions(),
        QFileInfo(folder().writeFile("EXPORT/yeni.txt", "x")).permissions());

    const QJsonObject book = workbook(file);
    EXPECT_EQ(book["sheets"].toArray(), QJsonArray { "  KonukListe Mayıs  " });

    // Title block: eight visible fields end at H.
    EXPECT_EQ(cell(book, "A1")["v"], "Vorlane");
    EXPECT_EQ(cell(book, "A1")["size"], 8);
    EXPECT_EQ(cell(book, "A2")["v"], "Çınar Otel");
    // The date and time of the title block go to the last field's column, H for eight fields,
    // right-aligned with these formats.
    EXPECT_EQ(cell(book, "H1")["v"], "2024-05-17T00:00:00");
    EXPECT_EQ(cell(book, "H1")["fmt"], "dd.mm.yyyy");
    EXPECT_EQ(cell(book, "H1")["align"], "right");
    EXPECT_EQ(cell(book, "H2")["v"], "10:30:00");
    EXPECT_EQ(cell(book, "H2")["fmt"], "hh:mm:ss");
    EXPECT_EQ(cell(book, "A3")["v"], "Konuk/Liste: Mayıs");
    EXPECT_EQ(cell(book, "A3")["size"], 14);
    EXPECT_EQ(cell(book, "A3")["color"], "000080");
    EXPECT_EQ(cell(book, "A3")["align"], "center");
    // The title spans every exported column, A to H.
    EXPECT_EQ(book["merged"].toArray(), QJsonArray { "A3:H3" });
    EXPECT_TRUE(cell(book, "I1").isEmpty());

    // Captions in row 5, the hidden field left out.
    const char *captions[]
        = { "KODU", "Adı Soyadı", "ADET", "TUTAR", "ORAN", "TARIH", "ZAMAN", "AKTIF" };
    const char *row5[] = { "A5", "B5", "C5", "D5", "E5", "F5", "G5", "H5" };
    // Every caption cell shares one style: Arial 10 bold, white on 004080, thin border.
    for (int i = 0; i < 8; ++i) {
        const QJsonObject caption = cell(book, row5[i]);
        EXPECT_EQ(caption["v"], QString::fromUtf8(captions[i]));
        EXPECT_EQ(caption["font"], "Arial");
        EXPECT_EQ(caption["size"], 10);
        EXPECT_TRUE(caption["bold"].toBool());
        EXPECT_EQ(caption["color"], "FFFFFF");
        EXPECT_EQ(caption["fill"], "004080");
        EXPECT_EQ(caption["border"], "thin");
    }

    // Data from row 6 with their types; Turkish letters, quotes and line breaks as they were.
    const struct
    {
        const char *at;
        QJsonValue value;
        const char *type, *format;
    } values[] = {
        { "A6", "K1", "s", "General" },
        { "B6", QString::fromUtf8("Şükrü Çağlar; \"Oda\" 101, ığüşöç İĞÜŞÖÇ"), "s", "General" },
        { "C6", 3, "n", "0" }, { "D6", 1234.5, "n", "#,##0.00" }, { "E6", 0.125, "n", "General" },
        { "F6", "2024-05-17T00:00:00", "d", "dd.mm.yyyy" },
        { "G6", "2024-05-17T13:45:10", "d", "dd.mm.yyyy hh:mm:ss" }, { "H6", true, "b", "General" },
        { "B7", QString::fromUtf8("Satır\nsonu ✓😀"), "s", "General" }, { "C7", -2, "n", "0" },
        { "F7", "1999-12-31T00:00:00", "d", "dd.mm.yyyy" }, { "H7", false, "b", "General" },
        { "A8", "K3", "s", "General" },
        { "B8", QJsonValue::Null, "n", "General" }, // NULL: a blank cell of the data's look
    };
    // Every data cell, the NULL one included, has the data font, fill and border. Only the type
    // and number format follow the field: integers "0", money "#,##0.00", float General, date,
    // datetime, and bit as a boolean.
    for (const auto &c : values) {
        const QJsonObject v = cell(book, c.at);
        EXPECT_EQ(v["v"], c.value) << c.at;
        EXPECT_EQ(v["t"], c.type) << c.at;
        EXPECT_EQ(v["fmt"], c.format) << c.at;
        EXPECT_EQ(v["font"], "Arial") << c.at;
        EXPECT_EQ(v["size"], 8) << c.at;
        EXPECT_FALSE(v["bold"].toBool()) << c.at;
        EXPECT_EQ(v["fill"], "FFFFCC") << c.at;
        EXPECT_EQ(v["border"], "thin") << c.at;
    }

    // Sums of the numbers after the data.
    EXPECT_EQ(cell(book, "C9")["v"], "=SUM(C6:C8)");
    EXPECT_EQ(cell(book, "D9")["v"], "=SUM(D6:D8)");
    EXPECT_EQ(cell(book, "E9")["v"], "=SUM(E6:E8)");
    EXPECT_EQ(cell(book, "C9")["size"], 11);
    EXPECT_TRUE(cell(book, "C9")["bold"].toBool());
    EXPECT_TRUE(cell(book, "C9")["wrap"].toBool());
    EXPECT_EQ(cell(book, "C9")["fill"], "800040");
    EXPECT_EQ(cell(book, "C9")["bottom"], "double");
    // B9 has no sum yet carries the totals fill.
    EXPECT_EQ(cell(book, "B9")["fill"], "800040");
    // Row 9, the sums row, is the last one written.
    EXPECT_EQ(book["maxRow"], 9);

    // Widths follow the contents: the long name is wider than the codes, no column is narrower
    // than its caption, and the date and time fit the last column.
    const QJsonObject widths = book["widths"].toObject();
    // One width per exported column, A to H, and none for I.
    ASSERT_EQ(widths.size(), 8);
    EXPECT_GT(widths["B"].toDouble(), 30);
    EXPECT_LT(widths["A"].toDouble(), widths["B"].toDouble() / 3);
    EXPECT_GT(widths["B"].toDouble(), widths["C"].toDouble());
    EXPECT_GE(widths["F"].toDouble(), 8); // "17.05.2024"
    // G holds the datetime, which is " 13:45:10" longer than F's date, so it must be at least 5
    // wider.
    EXPECT_GE(widths["G"].toDouble(), widths["F"].toDouble() + 5);
    EXPECT_GE(widths["H"].toDouble(), 8);
    for (const QString &key : widths.keys())
        EXPECT_LT(widths[key].toDouble(), 101) << key.toStdString();
}

TEST_F(ExcelExport, AllFieldsGoToTheSheetVorlaneAndTheWorkQueryIsClosed)
{
    // The work query q is reopened on a new statement; ExportDatasetToExcel must leave it closed
    // whatever happens.
    sdm().q->close();
    sdm().q->setSql("SELECT KODU, GIZLI FROM LISTE");
    sdm().q->open();
    sdm().q->fieldByName("GIZLI")->setVisible(false);
    OpenCommandRecorder opener(folder());

    // A null dataset is the work query.
    const QString file = sdm().ExportDatasetToExcel(nullptr, "Detay: Fatura/İade");
    // The colon and slash are dropped and the space is kept.
    EXPECT_EQ(file, sdm().GetExportFolder() + "Detay Faturaİade.xlsx");
    EXPECT_FALSE(sdm().q->active());
    EXPECT_FALSE(QFile::exists(opener.logPath())); // kept hidden: saved only

    const QJsonObject book = workbook(file);
    // This export names the sheet with the fixed default, whatever the title.
    EXPECT_EQ(book["sheets"].toArray(), QJsonArray { "Vorlane" });
    EXPECT_EQ(cell(book, "A5")["v"], "KODU");
    EXPECT_EQ(cell(book, "B5")["v"], "GIZLI"); // hidden fields too
    EXPECT_EQ(cell(book, "B8")["v"], "z");
    // With two columns, the title block's date sits in B1.
    EXPECT_EQ(cell(book, "B1")["fmt"], "dd.mm.yyyy");
    EXPECT_EQ(book["merged"].toArray(), QJsonArray { "A3:B3" });
    EXPECT_EQ(cell(book, "A3")["v"], "Detay: Fatura/İade");
    EXPECT_EQ(book["maxRow"], 8); // no numbers, no sums

    // Visible unless the company setting keeps it hidden.
    sdm().WriteConfig("Excel", "Exceli Açmadan Kaydet", "0");
    auto data = list();
    const QString shown = sdm().ExportDatasetToExcel(data.get(), QString());
    // An empty title gives the default file name.
    EXPECT_EQ(shown, sdm().GetExportFolder() + "Vorlane.xlsx");
    EXPECT_EQ(QString::fromUtf8(opener.waitForArguments()).trimmed(), shown);

    // A closed dataset is an error, and the work query is closed all the same.
    sdm().q->open();
    data->close();
    try {
        sdm().ExportDatasetToExcel(data.get(), "X");
        ADD_FAILURE() << "no error";
    } catch (const errors::InvalidInput &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Aktarılacak veri kümesi açık değil"))
            << e.what();
    }
    EXPECT_FALSE(sdm().q->active());
}

// With one column, the date, the time and the title all sit in A. A one-cell title makes no merged
// range, and the width still fits "17.05.2024".
TEST_F(ExcelExport, OneColumnGetsTheDateAndTimeInColumnA)
{
    sdm().q->close();
    sdm().q->setSql("SELECT KODU FROM LISTE");
    sdm().q->open();
    const QJsonObject book = workbook(sdm().ExportDatasetToExcel(nullptr, "Kodlar"));
    EXPECT_EQ(cell(book, "A1")["v"], "2024-05-17T00:00:00");
    EXPECT_EQ(cell(book, "A2")["v"], "10:30:00");
    EXPECT_EQ(cell(book, "A3")["v"], "Kodlar");
    EXPECT_TRUE(book["merged"].toArray().isEmpty());
    EXPECT_GE(book["widths"].toObject()["A"].toDouble(), 8);
}

// The boundaries are 30 = 1×26+4, giving "AD", and 52 = 1×26+26, giving "AZ". Field Fi holds i, so
// row 6 of the last column holds the field count.
TEST_F(ExcelExport, ThirtyAndFiftyTwoFieldsEndTheTitleBlockInAdAndAz)
{
    for (const int count : { 30, 52 }) {
        QStringList columns;
        for (int i = 1; i <= count; ++i)
            columns << QStringLiteral("%1 AS F%1").arg(i);
        sdm().q->close();
        sdm().q->setSql("SELECT " + columns.join(", "));
        sdm().q->open();
        const QJsonObject book = workbook(sdm().ExportDatasetToExcel(nullptr, "Geniş"));
        const QString last = output::ExcelColumnLetters(count);
        EXPECT_EQ(last, count == 30 ? "AD" : "AZ");
        EXPECT_EQ(book["cells"].toObject()[last + "1"].toObject()["v"], "2024-05-17T00:00:00");
        EXPECT_EQ(book["merged"].toArray(), QJsonArray { "A3:" + last + "3" });
        EXPECT_EQ(book["cells"].toObject()[last + "6"].toObject()["v"], count);
    }
}

TEST_F(ExcelExport, WithoutBackgroundColoursCellsAreWhiteAndTextsBlack)
{
    // Without background colours the fills are written white, not left out, and every text colour
    // is black.
    sdm().ExcelBackgroundColours = false;
    auto data = list();
    const QJsonObject book = workbook(sdm().ExportDatasetToExcelOrCsv(data.get(), "Liste"));
    for (const char *at : { "A5", "A6", "C9" })
        EXPECT_EQ(cell(book, at)["fill"], "FFFFFF") << at;
    EXPECT_EQ(cell(book, "A5")["color"], "000000");
    EXPECT_EQ(cell(book, "C9")["color"], "000000");
}

TEST_F(ExcelExport, TrialBalanceGetsBoldMainAccountsTotalsAndAlignment)
{
    // The columns are A HESAPKODU, B HESAPADI, C DUZEY, D BORC, E ALACAK, F BORCB and G ALACAKB.
    // Rows with DUZEY 1 are the main accounts.
    sdm().DB->execute("CREATE TABLE MIZAN (HESAPKODU NVARCHAR(20), HESAPADI NVARCHAR(40), "
                      "DUZEY INTEGER, BORC FLOAT, ALACAK FLOAT, BORCB FLOAT, ALACAKB FLOAT)");
    sdm().DB->execute("INSERT INTO MIZAN VALUES ('100', 'Kasa', 1, 50, 20, 30, 0), "
                      "('100.01', 'Merkez Kasa', 2, 50, 20, 30, 0), "
                      "('12', 'Alıcılar', 1, 7, 0, 7, 0)");
    db::DataSet mizan;
    mizan.setConnection(sdm().DB);
    mizan.setCommandText("SELECT * FROM MIZAN");
    mizan.open();
    // This station key gives the number format of the amount columns D to G.
    sdm().WriteComputerConfig("Excele Aktarım", "Sayı Formatı", "#,##0.000");

    // q5 carries the totals; the KT fields, where present, win over the T fields.
    sdm().q5->close();
    // The open q5 row turns the list into a trial balance. KTBORC 999.5 wins over TBORC 107, so D9
    // is 999.5. TALACAK 40 and TBORCB 67 have no KT field and go to E9 and F9. KTALACAKB is
    // present but NULL, so G9 is blank rather than TALACAKB's 0.
    sdm().q5->setSql("SELECT 107.0 AS TBORC, 40.0 AS TALACAK, 67.0 AS TBORCB, 0.0 AS TALACAKB, "
                     "999.5 AS KTBORC, NULL AS KTALACAKB");
    sdm().q5->open();
    const QJsonObject book = workbook(sdm().ExportDatasetToExcelOrCsv(&mizan, "Mizan"));

    // Rows 6 and 8 (accounts 100 and 12, level 1) are bold in every column; row 7 (100.01, level
    // 2) is not.
    for (const char *at : { "A6", "B6", "D6", "G6", "A8", "G8" })
        EXPECT_TRUE(cell(book, at)["bold"].toBool()) << at;
    for (const char *at : { "A7", "B7", "G7" })
        EXPECT_FALSE(cell(book, at)["bold"].toBool()) << at;
    // Codes, names and levels are left-aligned and amounts right-aligned, down to row 13, four
    // rows after the totals row.
    for (const char *at : { "A6", "B7", "C8", "A9", "C13" })
        EXPECT_EQ(cell(book, at)["align"], "left") << at;
    for (const char *at : { "D6", "G8", "E9", "D13", "G13" }) {
        EXPECT_EQ(cell(book, at)["align"], "right") << at;
        EXPECT_EQ(cell(book, at)["fmt"], "#,##0.000") << at;
    }
    EXPECT_EQ(cell(book, "D9")["v"], 999.5);
    EXPECT_EQ(cell(book, "E9")["v"], 40);
    EXPECT_EQ(cell(book, "F9")["v"], 67);
    EXPECT_EQ(cell(book, "G9")["v"], QJsonValue::Null); // present and empty
    // DUZEY has no q5 field, so C9 keeps the plain sum formula.
    EXPECT_EQ(cell(book, "C9")["v"], "=SUM(C6:C8)");
    EXPECT_EQ(book["maxRow"], 13);
    // Closed so that the next export finds no totals.
    sdm().q5->close();

    // Without q5 the same list is a plain one.
    const QJsonObject plain = workbook(sdm().ExportDatasetToExcelOrCsv(&mizan, "Mizan"));
    EXPECT_FALSE(cell(plain, "A6")["bold"].toBool());
    EXPECT_EQ(cell(plain, "D9")["v"], "=SUM(D6:D8)");
    EXPECT_EQ(plain["maxRow"], 9);
}

TEST_F(ExcelExport, CsvReadsBackEqualWithTurkishLettersQuotesAndLineBreaks)
{
    // The first key switches the export to CSV; with the second key the CSV is opened, as the
    // recorded open command shows.
    sdm().WriteComputerConfig("Excel", "CSV formatinda kaydet", "1");
    sdm().WriteComputerConfig("Excel", "CSV formatini Open Office ile ac", "1");
    OpenCommandRecorder opener(folder());
    auto data = list();
    data->last(); // every row goes out, whatever the current one

    // ".rpr" is dropped and the name is upper-cased without Turkish casing, so "listesi" becomes
    // "LISTESI" with a plain I.
    const QString file = sdm().ExportDatasetToExcelOrCsv(data.get(), "Konuk listesi.rpr");
    EXPECT_EQ(file, sdm().GetExportFolder() + "KONUK LISTESI.csv");
    EXPECT_EQ(QString::fromUtf8(opener.waitForArguments()).trimmed(), file);
    // The CSV route raises no field-count message, unlike the workbook route.
    EXPECT_TRUE(recorder().texts().isEmpty());
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The file starts with the UTF-8 byte-order mark.
    EXPECT_TRUE(csv.read(3) == "\xEF\xBB\xBF");

    // Each value is followed by ";", so every line ends with an empty value.
    const QJsonArray expected {
        QJsonArray {
            "KODU", "ADI", "ADET", "TUTAR", "ORAN", "TARIH", "ZAMAN", "AKTIF", "GIZLI", "" },
        QJsonArray { "K1", QString::fromUtf8("Şükrü Çağlar; \"Oda\" 101, ığüşöç İĞÜŞÖÇ"), "3",
            "1234,5", "0,125", "17.05.2024", "17.05.2024 13:45:10", "True", "x", "" },
        QJsonArray { "K2", QString::fromUtf8("Satır\nsonu ✓😀"), "-2", "10", "2,5", "31.12.1999",
            "02.01.2024", "False", "y", "" },
        QJsonArray { "K3", "", "7", "", "", "", "", "", "z", "" },
    };
    // Captions are field names, hidden GIZLI included. Decimals use commas, booleans are
    // "True"/"False", a midnight datetime prints as the date alone ("02.01.2024") and NULL prints
    // as an empty value. K1's ';' and quotes and K2's line break come back whole.
    EXPECT_EQ(runPython(CsvDump, file).array(), expected);
}

TEST_F(ExcelExport, CsvFileKeepsItsFolderAndAMissingFolderIsAnError)
{
    auto data = list();
    const QString folderName = folder().makeFolder("Dışa aktarım");
    // The folder is kept, ".XLS" is replaced, and "mayıs" becomes "MAYIS".
    const QString file = output::WriteCsvFile(folderName + "/mayıs.XLS", data.get());
    EXPECT_EQ(file, folderName + "/MAYIS.csv");
    EXPECT_TRUE(QFile::exists(file));

    // The text names the file; its folder is a detail.
    try {
        // The folder "yok" does not exist. Even on failure, the name is completed to "LISTE.csv",
        // and both the error text and its path use that name.
        output::WriteCsvFile(path("yok/liste"), data.get());
        ADD_FAILURE() << "no error";
    } catch (const errors::FileError &e) {
        EXPECT_TRUE(e.text().startsWith("LISTE.csv ")) << e.what();
        EXPECT_EQ(e.path(), path("yok/LISTE.csv"));
        EXPECT_TRUE(TFSDM::FailureDetails(e).contains(path("yok/LISTE.csv")))
            << TFSDM::FailureDetails(e).toStdString();
    }
    try {
        // The workbook writer keeps the given name's case, "liste.xlsx".
        output::WriteExcelWorkbook(path("yok/liste.xlsx"), *data, {});
        ADD_FAILURE() << "no error";
    } catch (const errors::FileError &e) {
        EXPECT_TRUE(e.text().startsWith("liste.xlsx ")) << e.what();
        EXPECT_EQ(e.path(), path("yok/liste.xlsx"));
        EXPECT_TRUE(TFSDM::FailureDetails(e).contains(path("yok/liste.xlsx")))
            << TFSDM::FailureDetails(e).toStdString();
    }
}

TEST_F(ExcelExport, StoppedExportsLeaveTheOldFileAsItWas)
{
    sdm().DB->execute("CREATE TABLE UZUN (NO INTEGER, ADI NVARCHAR(20))");
    // A recursive CTE writes rows 1 to 5000, enough for the writers to report progress more than
    // once.
    sdm().DB->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                      "5000) INSERT INTO UZUN SELECT i, 'Satır ' || i FROM n");
    db::DataSet data;
    data.setConnection(sdm().DB);
    data.setCommandText("SELECT * FROM UZUN");
    data.open();

    // Both files hold "eski"; a stopped export must leave them unchanged.
    const QString xlsxFile = folder().writeFile("EXPORT/UZUN.xlsx", "eski");
    const QString csvFile = folder().writeFile("EXPORT/UZUN.csv", "eski");
    QList<qint64> seen;
    // The callback gets (written, total) and returns false on its second call. Each writer
    // therefore reports exactly twice, at 0 and at 2000 rows, and then stops.
    const auto stopAtSecond = [&seen](qint64 written, qint64 total) {
        EXPECT_EQ(total, 5000);
        seen << written;
        return seen.size() < 2;
    };
    EXPECT_FALSE(output::WriteExcelWorkbook(xlsxFile, data, {}, stopAtSecond));
    EXPECT_EQ(seen, (QList<qint64> { 0, 2000 }));
    seen.clear();
    EXPECT_FALSE(output::WriteCsv(csvFile, data, stopAtSecond));
    EXPECT_EQ(folder().readFile("EXPORT/UZUN.xlsx"), "eski");
    EXPECT_EQ(folder().readFile("EXPORT/UZUN.csv"), "eski");
    // Only the two old files remain, hidden files included, so a stopped export leaves no
    // temporary file behind.
    EXPECT_EQ(QDir(sdm().GetExportFolder()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // The station's progress window stops the export with its button.
    ui::StoppableWait::setShowAfterMs(0);
    WaitStopper durdur(0);
    // A stopped export returns an empty name.
    EXPECT_EQ(sdm().ExportDatasetToExcelOrCsv(&data, "UZUN"), QString());
    EXPECT_GT(durdur.stops, 0);
    // Called before the export that must run to the end.
    durdur.stop();
    EXPECT_EQ(folder().readFile("EXPORT/UZUN.xlsx"), "eski");

    // Let through, the same export replaces the file.
    EXPECT_EQ(output::ExportDatasetToExcelOrCsv(&data, "UZUN"), xlsxFile);
    const QJsonObject book = workbook(xlsxFile);
    // 5000 data rows fill rows 6 to 5005, and the sum lands in row 5006.
    EXPECT_EQ(book["cells"].toObject()["B5005"].toObject()["v"], "Satır 5000");
    EXPECT_EQ(book["cells"].toObject()["A5006"].toObject()["v"], "=SUM(A6:A5005)");
}

TEST_F(ExcelExport, PrintListSendsAReportToExcel)
{
    // OutputKind 2 sends PrintList to the workbook export, which names the file after the report
    // with ".xlsx" added and keeps the dot in the sheet name.
    OutputKind = 2;
    auto data = list();
    EXPECT_TRUE(sdm().PrintList("KONUK.RPR", nullptr, data.get()));
    const QJsonObject book = workbook(sdm().GetExportFolder() + "KONUK.RPR.xlsx");
    EXPECT_EQ(book["sheets"].toArray(), QJsonArray { "KONUK.RPR" });
    EXPECT_EQ(cell(book, "A6")["v"], "K1");
    OutputKind = 0;
}
