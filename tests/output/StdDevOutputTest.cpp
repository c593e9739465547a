// The standard form's exports of its grid, its framework Excel export and its printing entry.
#include "output/StdDevOutput.h"

#include "output/ExcelExport.h"
#include "output/GridPreview.h"
#include "output/GridPages.h"
#include "output/GridRows.h"

#include "core/Errors.h"
#include "core/Openers.h"
#include "forms/StdDevUi.h"
#include "output/FastReport3.h"
#include "output/LCTuru.h"
#include "output/RaporSecUi.h"
#include "platform/db/Field.h"
#include "platform/grid/FilterCell.h"
#include "platform/grid/FilterCriteria.h"
#include "platform/grid/FilterRow.h"
#include "platform/grid/GridView.h"
#include "platform/grid/Summary.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Launcher.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/StoppableWait.h"
#include "support/DialogDriver.h"
#include "support/OpenCommandRecorder.h"
#include "support/WindowWatch.h"
#include "tests/output/OutputFormFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// A Python script run by workbookRows. It opens the first worksheet with openpyxl and prints its
// rows as a JSON array of arrays, writing values JSON cannot hold, such as dates, as text.
const char *const WorkbookCells = R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(json.dumps([[c.value for c in row] for row in ws.iter_rows()], default=str))
)";

// Runs the script on the workbook with /usr/bin/python3 and waits up to 60 seconds. Output that is
// not a JSON array gives an empty array, so the row count checks that follow fail instead of the
// test crashing.
QJsonArray workbookRows(const QString &file)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"), QString::fromUtf8(WorkbookCells), file });
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// Returns the file as UTF-8 text, or an empty string when it cannot be opened, so a missing export
// fails the content checks that follow.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Adds the user folder of AYSE, where the list exports are written. It also keeps the password
// prompt, so a test that replaces the prompt leaves the next test the one it found.
class StdDevOutput : public OutputFormFixture
{
protected:
    void SetUp() override
    {
        OutputFormFixture::SetUp();
        // Saved after the base SetUp and put back before the base TearDown, the reverse order.
        savedPrompt = openers::PasswordPrompt();
        UserFolder = sdm().GetProgramFolder(QStringLiteral("Users/AYSE"));
    }
    void TearDown() override
    {
        UserFolder.clear();
        openers::PasswordPrompt() = savedPrompt;
        OutputFormFixture::TearDown();
    }
    openers::PasswordPromptFn savedPrompt;
    // The list shows KODU, FIYAT, ADI in that order; ID and EMAIL are hidden.
    void arrange(TFStdDev &form)
    {
        grid::GridView *view = form.ui->DBG;
        for (const char *hidden : { "ID", "EMAIL" })
            view->setColumnVisible(view->columnOf(QString::fromLatin1(hidden)), false);
        QHeaderView *header = view->tableView()->horizontalHeader();
        // moveSection changes only the visual order. The tests then check that the exports follow
        // what the header shows, not the model's column order.
        header->moveSection(header->visualIndex(view->columnOf(QStringLiteral("FIYAT"))),
            header->visualIndex(view->columnOf(QStringLiteral("ADI"))));
    }
    QStringList userFiles(const QString &pattern)
    {
        // Lists only plain files of the user folder, not folders.
        return QDir(UserFolder).entryList({ pattern }, QDir::Files);
    }
};

} // namespace

// A workbook name replaces '/' and '\' with '_' and cuts the caption to 25 characters. It then
// adds the year, month and day without zero padding and glues the number on with no separator, so
// number 42 ends the name in 742.xlsx. A caption that walks out of the folder must still give a
// name with no slash and no leading dot.
TEST(StdDevOutputNames, WorkbookAndExportNamesStayOneFileOfTheUserFolder)
{
    const QDate day(2024, 5, 7);
    struct Case
    {
        QString caption;
        int number;
        QString workbook;
    };
    // The second caption cut to 25 characters ends at "Başlığ".
    const Case cases[] = {
        { QStringLiteral("Kartlar/Ön\\Büro"), 42,
            QStringLiteral("Kartlar_Ön_Büro_2024_5_742.xlsx") },
        // Cut to 25 characters before the date.
        { QStringLiteral("Çok Uzun Bir Liste Başlığı Burada"), 0,
            QStringLiteral("Çok Uzun Bir Liste Başlığ_2024_5_70.xlsx") },
        { QStringLiteral("../../etc"), 5, QString() }, // only kept inside the folder
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        const QString name = output::GridWorkbookName(c.caption, day, c.number);
        EXPECT_FALSE(name.contains(QLatin1Char('/')));
        EXPECT_FALSE(name.startsWith(QLatin1Char('.')));
        EXPECT_TRUE(name.endsWith(QStringLiteral("_2024_5_7%1.xlsx").arg(c.number)));
        if (!c.workbook.isEmpty()) {
            EXPECT_EQ(name, c.workbook);
        }
    }
    // Export names must hold no slash or backslash and must not start with a dot, so they stay a
    // single file of the folder; the extension is added as given.
    for (const QString &caption :
        { QStringLiteral("a/b\\c"), QStringLiteral(".."), QStringLiteral("x:y*?\"<>|") }) {
        const QString name = output::GridExportName(caption, QStringLiteral("html"));
        EXPECT_FALSE(name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
            || name.startsWith(QLatin1Char('.')))
            << name.toStdString();
        EXPECT_TRUE(name.endsWith(QStringLiteral(".html")));
    }
}

// The workbook has the caption row and the three rows, without the hidden ID and EMAIL. The HTML
// escapes quotes and angle brackets and keeps the header order. The XML has 9 cell elements, three
// per data row, so captions are not cells. The text file is tab separated with one caption line
// and three rows.
TEST_F(StdDevOutput, EachSendWritesTheShownColumnsOfAllRowsAndOpensTheFile)
{
    auto form = newForm();
    show(*form);
    arrange(*form);
    OpenCommandRecorder opener(folder());

    form->ui->AExceleGonder->trigger();
    const QStringList books = userFiles(QStringLiteral("*.xlsx"));
    ASSERT_EQ(books.size(), 1) << recorder().texts().join('\n').toStdString();
    const QString book = QDir(UserFolder).filePath(books.first());
    // The opener must receive the workbook's file name among its arguments.
    EXPECT_TRUE(opener.waitForArguments().contains(books.first().toUtf8()));
    const QJsonArray rows = workbookRows(book);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].toArray(), (QJsonArray { "KODU", "FIYAT", "ADI" }));
    // The ADI value holds a comma, quotes and angle brackets, so each format's escaping is checked
    // on it.
    EXPECT_EQ(rows[1].toArray()[2].toString(), QStringLiteral("ŞÜKRÜ, \"Oda\" <1>"));
    // Numbers stay numbers; an empty value stays an empty cell.
    EXPECT_DOUBLE_EQ(rows[2].toArray()[1].toDouble(), 12.25);
    EXPECT_TRUE(rows[3].toArray()[1].isNull());

    // Cleared so the next wait sees only the opening of the HTML file.
    opener.clear();
    form->ui->AHTMLGonder->trigger();
    // Unlike the workbook, the HTML, XML and text exports carry a fixed name with no date or
    // number, so each send of a kind reuses it.
    const QString html
        = readText(QDir(UserFolder).filePath(QStringLiteral("Kartlar_Ön_Büro.html")));
    EXPECT_TRUE(html.contains(QStringLiteral("ŞÜKRÜ, &quot;Oda&quot; &lt;1&gt;")))
        << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("sukru@otel.example")));
    EXPECT_LT(html.indexOf(QStringLiteral("<th>FIYAT</th>")),
        html.indexOf(QStringLiteral("<th>ADI</th>")));
    EXPECT_TRUE(opener.waitForArguments().contains("Kartlar_Ön_Büro.html"));

    form->ui->AXMLGonder->trigger();
    QXmlStreamReader xml(
        readText(QDir(UserFolder).filePath(QStringLiteral("Kartlar_Ön_Büro.xml"))));
    QStringList cells;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("cell"))
            cells << xml.readElementText();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(cells.size(), 9);
    EXPECT_EQ(cells.value(2), QStringLiteral("ŞÜKRÜ, \"Oda\" <1>"));

    form->ui->ATextGonder->trigger();
    // Splitting on CR LF gives four lines only if the lines end that way.
    const QStringList lines
        = readText(QDir(UserFolder).filePath(QStringLiteral("Kartlar_Ön_Büro.txt")))
              .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.at(0), QStringLiteral("KODU\tFIYAT\tADI"));
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("K02\t")));
}

// Three sends on one day must give three workbooks, so each send picks a name no earlier workbook
// of the folder has.
TEST_F(StdDevOutput, TwoWorkbooksOfTheSameDayNeverOverwriteEachOther)
{
    auto form = newForm();
    show(*form);
    OpenCommandRecorder opener(folder());
    for (int i = 0; i < 3; ++i)
        form->ui->AExceleGonder->trigger();
    EXPECT_EQ(userFiles(QStringLiteral("*.xlsx")).size(), 3);
}

// With that computer setting at 1, the workbook is read from the export folder under
// ExcelSheetName of the caption. Its rows are four title rows, the captions at index 4, the three
// rows at 5 to 7 and the sums at 8.
TEST_F(StdDevOutput, FrameworkExcelWritesTheGridsColumnsInItsOrderUnderTheTitleBlock)
{
    sdm().WriteComputerConfig(
        QStringLiteral("Excel"), QStringLiteral("Exceli acmadan kaydet"), QStringLiteral("1"));
    auto form = newForm();
    show(*form);
    arrange(*form);
    output::RunStdDevOutput(*form, QStringLiteral("AVoExcel"));
    const QString book = sdm().GetExportFolder()
        + output::ExcelSheetName(form->ui->mnuFormCaption->text()) + QStringLiteral(".xlsx");
    const QJsonArray rows = workbookRows(book);
    // The title block, the captions in row 5, three rows and the sums.
    ASSERT_EQ(rows.size(), 9) << book.toStdString();
    EXPECT_EQ(rows[4].toArray(), (QJsonArray { "KODU", "FIYAT", "ADI" }));
    EXPECT_EQ(rows[5].toArray()[2].toString(), QStringLiteral("ŞÜKRÜ, \"Oda\" <1>"));
    EXPECT_DOUBLE_EQ(rows[6].toArray()[1].toDouble(), 12.25);
    // The grid is left as it was: its hidden columns stay hidden.
    EXPECT_FALSE(form->ui->DBG->columnVisible(form->ui->DBG->columnOf(QStringLiteral("EMAIL"))));
    EXPECT_TRUE(form->ui->DBG->columnVisible(form->ui->DBG->columnOf(QStringLiteral("ADI"))));
}

// The wait window shows at once, with delay 0, and the stopper presses Durdur on it, counted in
// stops. For each send, an existing export of the same name must keep its content, and no workbook
// and no partial file, hidden ones included, may stay. The folder then holds 1 file when an older
// one was there and 0 otherwise.
TEST_F(StdDevOutput, DurdurLeavesNoFileAndKeepsAnOlderOne)
{
    auto form = newForm();
    show(*form);
    OpenCommandRecorder opener(folder());
    ui::StoppableWait::setShowAfterMs(0);
    WaitStopper durdur(0);
    struct Case
    {
        QAction *action;
        const char *file; // an older export of the name; none for the workbook
    };
    const Case cases[]
        = { { form->ui->AExceleGonder, nullptr }, { form->ui->AHTMLGonder, "Kartlar_Ön_Büro.html" },
              { form->ui->AXMLGonder, "Kartlar_Ön_Büro.xml" },
              { form->ui->ATextGonder, "Kartlar_Ön_Büro.txt" } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action->objectName().toStdString());
        const QString older
            = c.file ? QDir(UserFolder).filePath(QString::fromUtf8(c.file)) : QString();
        if (c.file) {
            QFile file(older);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("eski");
        }
        const int before = durdur.stops;
        c.action->trigger();
        EXPECT_GT(durdur.stops, before) << "the wait window with \"Durdur\" showed";
        if (c.file) {
            EXPECT_EQ(readText(older), QStringLiteral("eski"));
        }
        EXPECT_TRUE(userFiles(QStringLiteral("*.xlsx")).isEmpty());
        // No part file stays beside it either.
        EXPECT_EQ(QDir(UserFolder).entryList(QDir::Files | QDir::Hidden).size(), c.file ? 1 : 0)
            << QDir(UserFolder).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
        if (c.file)
            QFile::remove(older);
    }
    // The stopper ends before the delay goes back to 500 ms, so neither carries into later tests.
    durdur.stop();
    ui::StoppableWait::setShowAfterMs(500);
    // Nothing was opened (the opener would have started by now).
    QThread::msleep(300);
    EXPECT_FALSE(QFileInfo::exists(opener.logPath()));
}

// Each writer gets a path inside the folder yok, which does not exist, so opening the file fails.
// Each must throw errors::FileError naming that path, with a text that starts with the file name,
// and must not create the folder.
TEST_F(StdDevOutput, AFileThatCannotBeWrittenIsAFileErrorNamingItAndLeavesNothing)
{
    auto form = newForm();
    show(*form);
    using Writer = std::function<bool(output::GridRows &, const QString &)>;
    const struct
    {
        const char *name;
        Writer write;
    } writers[] = {
        { "Liste.xlsx",
            [](output::GridRows &r, const QString &p) {
                return output::WriteGridWorkbook(r, p, false);
            } },
        { "Liste.html",
            [](output::GridRows &r, const QString &p) {
                return output::WriteGridHtml(r, p, QStringLiteral("Liste"));
            } },
        { "Liste.xml",
            [](output::GridRows &r, const QString &p) {
                return output::WriteGridXml(r, p, QStringLiteral("Liste"));
            } },
        { "Liste.txt",
            [](output::GridRows &r, const QString &p) { return output::WriteGridText(r, p); } },
    };
    const QString missing = QDir(UserFolder).filePath(QStringLiteral("yok"));
    for (const auto &w : writers) {
        SCOPED_TRACE(w.name);
        const QString path = missing + u'/' + QString::fromUtf8(w.name);
        // A new GridRows for each writer, so none starts from where the previous writer left the
        // rows.
        output::GridRows rows(*form->ui->DBG);
        try {
            w.write(rows, path);
            // Reached only when the writer returned without throwing.
            ADD_FAILURE() << "no error";
        } catch (const errors::FileError &e) {
            EXPECT_EQ(e.path(), path);
            EXPECT_TRUE(e.text().startsWith(QString::fromUtf8(w.name))) << e.what();
        }
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
}

// Rows 4 to 250 are added with codes S004 to S250, so together with K01 to K03 the list has 250
// rows and the preview at least three pages. Inside the preview, the page label is checked while
// moving to the last and the previous page. All pages are then printed to a PDF, and a print
// stopped by Durdur must return false and leave no PDF.
TEST_F(StdDevOutput, ThePreviewPagesEveryRowOnceAndPrintsThePagesItShows)
{
    // Codes are padded to three digits so each one matches the S\d{3} pattern below.
    for (int i = 4; i <= 250; ++i)
        run(QStringLiteral("INSERT INTO KARTLAR VALUES (?,?,?,?,?)"),
            { i, QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Ad"), i,
                QString() });
    auto form = newForm();
    show(*form);
    const QString pdf = QDir(UserFolder).filePath(QStringLiteral("onizleme.pdf"));
    int pages = 0;
    QStringList labels;
    WindowWatch preview(QStringLiteral("GridOnizleme"), [&](QDialog *dialog) {
        auto *grid = qobject_cast<output::GridPreview *>(dialog);
        ASSERT_TRUE(grid);
        pages = grid->pageCount();
        // The page is drawn as wide as its area, not at the width the area had before it
        // was laid out (a 200-pixel page nobody can read).
        QCoreApplication::processEvents();
        auto *area = dialog->findChild<QScrollArea *>(QStringLiteral("scrPage"));
        auto *page = dialog->findChild<QLabel *>(QStringLiteral("lblPage"));
        // The page must reach to within 40 pixels of the visible area.
        EXPECT_GE(page->width(), area->viewport()->width() - 40);
        EXPECT_GT(page->width(), 400);
        auto *label = dialog->findChild<QLabel *>(QStringLiteral("lblSayfa"));
        // The label is read on opening, after btnSon and after btnOnceki. With n pages these give
        // 1 / n, n / n and n-1 / n.
        labels << label->text();
        dialog->findChild<QPushButton *>(QStringLiteral("btnSon"))->click();
        labels << label->text();
        dialog->findChild<QPushButton *>(QStringLiteral("btnOnceki"))->click();
        labels << label->text();
        // The preview's own printer is pointed at a PDF file, so printAll runs without a device.
        grid->printer().setOutputFormat(QPrinter::PdfFormat);
        grid->printer().setOutputFileName(pdf);
        EXPECT_TRUE(grid->printAll());
        // "Durdur" in the middle leaves no PDF of part of the list.
        const QString stopped = QDir(UserFolder).filePath(QStringLiteral("durdu.pdf"));
        grid->printer().setOutputFileName(stopped);
        ui::StoppableWait::setShowAfterMs(0);
        WaitStopper durdur(0);
        EXPECT_FALSE(grid->printAll());
        durdur.stop();
        ui::StoppableWait::setShowAfterMs(500);
        EXPECT_FALSE(QFileInfo::exists(stopped));
    });
    output::RunStdDevOutput(*form, QStringLiteral("AListele"));
    // The callback ran exactly once, so the values gathered in it come from one preview.
    ASSERT_EQ(preview.shown, 1);
    ASSERT_GE(pages, 3);
    const QString n = QString::number(pages);
    EXPECT_EQ(labels,
        (QStringList { "1 / " + n, n + " / " + n, QString::number(pages - 1) + " / " + n }));
    // The printed pages hold every row once, in order, over as many pages as the preview has.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so their count is the PDF's page count, which
    // must equal the preview's.
    EXPECT_EQ(printed.count(QLatin1Char('\f')), pages);
    QStringList codes;
    // Matches only K01 to K03 and the added S codes, as whole words, in the order they appear in
    // the text.
    static const QRegularExpression code(QStringLiteral("\\b(K0[123]|S\\d{3})\\b"));
    for (auto it = code.globalMatch(printed); it.hasNext();)
        codes << it.next().captured(1);
    QStringList expected { "K01", "K02", "K03" };
    for (int i = 4; i <= 250; ++i)
        expected << QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(codes, expected);
    // Every page has the form's page header and footer: the date and time of the print, and
    // its number of the whole.
    const QString today = sys::Clock::today().toString(QStringLiteral("dd.MM.yyyy"));
    // Once per page: the header's date appears nowhere else.
    EXPECT_EQ(printed.count(today), pages) << printed.left(600).toStdString();
    for (int p = 1; p <= pages; ++p) {
        // (the PDF's text may lose the blanks around the slash)
        const QRegularExpression number(QStringLiteral("\\b%1 ?/ ?%2\\b").arg(p).arg(pages));
        EXPECT_TRUE(printed.contains(number)) << p;
    }
}

// The page is drawn as wide as the window shows it once the window is on screen, and again when
// the window is resized; a window that fits the screen as made (a 1280x800 desk) got a page of
// the width its scroll area had before it was laid out.
TEST_F(StdDevOutput, ThePreviewDrawsThePageAsWideAsItsWindow)
{
    // A 760 by 420 window is narrowed to 660. After each resize and its events, the page pixmap
    // must fit the viewport and be wider than the viewport less 40 pixels.
    auto form = newForm();
    show(*form);
    output::GridRows rows(*form->ui->DBG);
    output::GridPreview preview(rows, QStringLiteral("Kartlar"), form.get());
    preview.resize(760, 420);
    preview.show();
    auto *page = preview.findChild<QLabel *>(QStringLiteral("lblPage"));
    auto *area = preview.findChild<QScrollArea *>(QStringLiteral("scrPage"));
    ASSERT_TRUE(page && area);
    for (const int width : { 760, 660 }) {
        SCOPED_TRACE(width);
        preview.resize(width, 420);
        QCoreApplication::processEvents();
        const int room = area->viewport()->width();
        EXPECT_GT(page->pixmap().width(), room - 40);
        EXPECT_LE(page->pixmap().width(), room);
    }
}

// The designs go in FKartlar/Ozel under the report folder, the form is told to use Ozel, and the
// record's ADI is changed without saving. The chooser must open on that folder with A.fr3 current,
// get the form's grid and dataset, be modal and have a host serving the dataset as frDB. Printing
// A.fr3 to a PDF must show K01 with the changed name, and the table must hold it too.
TEST_F(StdDevOutput, PrintOpensTheChooserOnTheFormsFolderWithItsDatasetsAndSavesTheRecordFirst)
{
    auto form = newForm();
    // A control of its own keeps the record page.
    new QLineEdit(form->ui->Panel5);
    show(*form);
    ASSERT_NE(form->ui->TSR, nullptr);
    const QString folderPath = sdm().GetRprTsrFolder() + QStringLiteral("FKartlar/Ozel/");
    form->FOzelYazdirDizin = QStringLiteral("Ozel");
    QDir().mkpath(folderPath);
    QFile design(folderPath + QStringLiteral("A.fr3"));
    ASSERT_TRUE(design.open(QIODevice::WriteOnly));
    // A minimal design with one dataset, frDB, and one memo that prints the current row's KODU and
    // ADI after the word Seçili.
    design.write(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.9.72"><Datasets><item DataSetName="frDB"/></Datasets>
<TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
<TfrxReportTitle Name="ReportTitle1" Height="40" Left="0" Top="0" Width="718"><TfrxMemoView Name="Secili" Left="0" Top="0" Width="500" Height="18" Text="Seçili [frDB.&#34;KODU&#34;] [frDB.&#34;ADI&#34;]"/></TfrxReportTitle>
</TfrxReportPage></TfrxReport>)");
    design.close();
    // An empty second design, so the folder offers more than one choice.
    QFile(folderPath + QStringLiteral("B.fr3")).open(QIODevice::WriteOnly);

    // Printing from the record page stores the record first.
    form->AYenileExecute();
    // Changed in the dataset only; the table check below shows the print stored it.
    form->tDBG->fieldByName(QStringLiteral("ADI"))->setAsString(QStringLiteral("DEĞİŞTİ"));
    QStringList seen;
    whenDialogShows(QStringLiteral("FRaporSec"), [&](QDialog *dialog) {
        auto *chooser = qobject_cast<TFRaporSec *>(dialog);
        // Each check is turned into text, so all of them compare in one list.
        seen << QDir::cleanPath(chooser->folder()) << chooser->ui->RFLB->currentItem()->text()
             << QString::number(chooser->DBG == form->ui->DBG)
             << QString::number(chooser->ReportDataSets[0] == form->tDBG)
             << QString::number(chooser->Modal)
             << QString::number(chooser->Host && chooser->Host->dataSet("frDB") == form->tDBG);
        // The chosen design runs through the host over the form's current row.
        chooser->choosePrinter = [this](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path(QStringLiteral("secilen.pdf")));
            return true;
        };
        // Prints the current design, then closes the chooser so that trigger returns.
        chooser->SBYazdirClick();
        dialog->reject();
    });
    form->ui->AYazdir->trigger();
    EXPECT_EQ(seen,
        (QStringList { QDir::cleanPath(folderPath), QStringLiteral("A.fr3"), "1", "1", "1", "1" }));
    QProcess text;
    text.start(
        QStringLiteral("pdftotext"), { path(QStringLiteral("secilen.pdf")), QStringLiteral("-") });
    text.waitForFinished(60000);
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput())
                    .contains(QStringLiteral("Seçili K01 DEĞİŞTİ")))
        << recorder().texts().join('\n').toStdString();
    // The chooser's global pointer is cleared once it closes.
    EXPECT_EQ(FRaporSec, nullptr);
    EXPECT_FALSE(form->KaydettenSonraKapatma);
    EXPECT_EQ(sdm().DB->scalar(QStringLiteral("SELECT ADI FROM KARTLAR WHERE ID=1")).toString(),
        QStringLiteral("DEĞİŞTİ"));
    // The list dataset has its scroll handler back.
    EXPECT_TRUE(bool(form->tDBG->AfterScroll));
}

// printList is swapped for a recorder, and Restore puts it back when the test ends, also when an
// assertion returns early. Cancelling the kind dialog prints nothing. OK, with Yes to the
// question, prints FKartlar.Lst with the list dataset as both header and detail and sets
// ReportTitle to the caption.
TEST_F(StdDevOutput, ListReportAsksTheOutputKindThenPrintsTheFormsTemplate)
{
    auto form = newForm();
    show(*form);
    QStringList printed;
    const auto saved = openers::Printing().printList;
    openers::Printing().printList = [&](TFSDM &, const QString &name, db::DataSet *header,
                                        db::DataSet *detail, const QString &) {
        printed << name << QString::number(header == detail && header == form->tDBG);
        return true;
    };
    struct Restore
    {
        std::function<bool(TFSDM &, const QString &, db::DataSet *, db::DataSet *, const QString &)>
            saved;
        ~Restore() { openers::Printing().printList = saved; }
    } restore { saved };

    // Cancelled kind: nothing asked, nothing printed.
    whenDialogShows(QStringLiteral("FLCTuru"), [](QDialog *d) { d->done(mrCancel); });
    form->ReportClick();
    EXPECT_TRUE(printed.isEmpty());

    whenDialogShows(QStringLiteral("FLCTuru"), [](QDialog *d) { d->done(mrOk); });
    recorder().clear();
    // The recorder answers the confirmation question with Yes.
    recorder().answer(mrYes);
    form->ReportClick();
    EXPECT_EQ(printed, (QStringList { QStringLiteral("FKartlar.Lst"), "1" }));
    EXPECT_EQ(recorder().texts().value(0),
        form->ui->mnuFormCaption->text() + QStringLiteral(" Yazdırılacaktır. Emin misiniz ? "));
    EXPECT_EQ(ReportTitle, form->ui->mnuFormCaption->text());
    // Cleared so the global title does not carry into later tests.
    ReportTitle.clear();

    // An empty list stops with its message.
    run(QStringLiteral("DELETE FROM KARTLAR"));
    // Closed and reopened so the dataset reads the emptied table.
    form->tDBG->close();
    form->tDBG->open();
    whenDialogShows(QStringLiteral("FLCTuru"), [](QDialog *d) { d->done(mrOk); });
    recorder().clear();
    // An empty list ends in SilentAbort after its message, not in a normal return.
    EXPECT_THROW(form->ReportClick(), ui::SilentAbort);
    EXPECT_EQ(recorder().texts().value(0), QStringLiteral("Yazdırılacak Kayıt Yok ! "));
}

// Every output action of the form, with rows, without rows and over a table that is gone: the
// form lives, each dialog that opens is closed, and a failure is a message, never a crash.
TEST_F(StdDevOutput, ReportDesignOpensTheDesignerOverTheListAfterItsPassword)
{
    // With no password stored, the designer opens on the list's SELECT text and nothing is shown.
    // Once a password is stored, a prompt that types a wrong one keeps the designer shut and shows
    // the no-rights message; the right password opens it a second time.
    auto form = newForm();
    show(*form);
    QString memo;
    // Reads the text of the designer's MM memo each time the designer shows.
    WindowWatch designer(QStringLiteral("FRaporTas"), [&memo](QDialog *d) {
        memo = d->findChild<QPlainTextEdit *>(QStringLiteral("MM"))->toPlainText();
    });
    // No password stored: the designer opens with the list's SELECT as its first line.
    output::RunStdDevOutput(*form, QStringLiteral("ARaporlama"));
    EXPECT_EQ(designer.shown, 1);
    EXPECT_EQ(memo, form->tDBG->commandText());
    EXPECT_TRUE(memo.contains(QStringLiteral("KARTLAR"))) << memo.toStdString();
    EXPECT_TRUE(recorder().texts().isEmpty());

    // A stored password the user does not know keeps the designer shut.
    sdm().WriteConfig(QStringLiteral("Sistem"), QStringLiteral("Rapor Tasarıma Giriş Şifresi"),
        QStringLiteral("gizli"));
    // The prompt returns true, as if typed, with a wrong value.
    openers::PasswordPrompt() = [](const QString &, QString &typed) {
        typed = QStringLiteral("yanlis");
        return true;
    };
    output::RunStdDevOutput(*form, QStringLiteral("ARaporlama"));
    EXPECT_EQ(designer.shown, 1);
    EXPECT_EQ(
        recorder().texts(), QStringList { QStringLiteral("Bu İşlemi Yapmak İçin Yetkiniz Yok !") });
    openers::PasswordPrompt() = [](const QString &, QString &typed) {
        typed = QStringLiteral("gizli");
        return true;
    };
    output::RunStdDevOutput(*form, QStringLiteral("ARaporlama"));
    EXPECT_EQ(designer.shown, 2);
}

TEST_F(StdDevOutput, EveryOutputActionInEachStateEndsWithTheFormAlive)
{
    OpenCommandRecorder opener(folder());
    // The prompt returns false, so the designer stays shut. The watches close each chooser,
    // preview, kind and designer dialog that shows.
    openers::PasswordPrompt() = [](const QString &, QString &) { return false; };
    WindowWatch chooser(QStringLiteral("FRaporSec"));
    WindowWatch preview(QStringLiteral("GridOnizleme"));
    WindowWatch kind(QStringLiteral("FLCTuru"));
    WindowWatch designer(QStringLiteral("FRaporTas"));
    enum State { Browse, Empty, Error };
    for (State state : { Browse, Empty, Error }) {
        SCOPED_TRACE(int(state));
        // Empty deletes the rows before the form opens. Error drops the table after the form
        // opened, with its dataset closed first.
        if (state == Empty)
            run(QStringLiteral("DELETE FROM KARTLAR"));
        auto form = newForm();
        show(*form);
        if (state == Error) {
            form->tDBG->close();
            run(QStringLiteral("DROP TABLE KARTLAR"));
        }
        for (QAction *action : { form->ui->AYazdir, form->ui->AListele, form->ui->ARaporlama,
                 form->ui->AExceleGonder, form->ui->AHTMLGonder, form->ui->AXMLGonder,
                 form->ui->ATextGonder, form->ui->AVoExcel }) {
            SCOPED_TRACE(action->objectName().toStdString());
            recorder().clear();
            bool raised = false;
            try {
                output::RunStdDevOutput(*form, action->objectName());
            } catch (const ui::SilentAbort &) {
                raised = true;
            } catch (const std::exception &) {
                raised = true;
            }
            EXPECT_TRUE(form->isVisible());
            // An exception, SilentAbort included, is allowed only over the dropped table.
            if (raised && state != Error)
                ADD_FAILURE() << "raised without a reason";
        }
        // The other outputs are called by handler name rather than through an action. A
        // SilentAbort from them must carry the no-record message.
        for (const char *handler :
            { "Report", "RaporFormat1", "YazdrFormat1", "DetayRaporFormu1", "DetayYazdrFormu1" }) {
            recorder().clear();
            try {
                output::RunStdDevOutput(*form, QString::fromLatin1(handler));
            } catch (const ui::SilentAbort &) {
                // "Yazdırılacak Kayıt Yok ! " on an empty or missing list.
                EXPECT_EQ(recorder().texts().value(0), QStringLiteral("Yazdırılacak Kayıt Yok ! "));
            }
            EXPECT_TRUE(form->isVisible()) << handler;
        }
        EXPECT_EQ(FRaporSec, nullptr);
    }
    // The chooser shows once per state, three times in all, and the kind dialog at least once per
    // state.
    EXPECT_EQ(chooser.shown, 3);
    EXPECT_GE(kind.shown, 3);
}

namespace {

// Each cell as [value, is a date cell]; dates as their ISO text.
const char *const WorkbookCellKinds = R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(json.dumps([[[c.value.isoformat() if getattr(c, 'is_date', False) and c.value else c.value,
                    getattr(c, 'is_date', False)] for c in row]
                  for row in ws.iter_rows()]))
)";

// The same run as workbookRows, with the cell-kind script.
QJsonArray workbookCellKinds(const QString &file)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"), QString::fromUtf8(WorkbookCellKinds), file });
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

} // namespace

// SEHIR and TARIH are added: IDs below 3 get ANKARA at midnight, and ID 3 gets İZMİR at 14:30.
// Grouping by SEHIR hides its column in the grid, yet every output must carry it as the first
// column, put a group row before the rows of each group and write TARIH as date cells.
TEST_F(StdDevOutput, AGroupedListSendsItsGroupingColumnItsGroupRowsAndDatesAsDateCells)
{
    run(QStringLiteral("ALTER TABLE KARTLAR ADD SEHIR NVARCHAR(20)"));
    run(QStringLiteral("ALTER TABLE KARTLAR ADD TARIH DATETIME"));
    run(QStringLiteral("UPDATE KARTLAR SET SEHIR='ANKARA', TARIH='2026-12-17 00:00:00' "
                       "WHERE ID<3"));
    run(QStringLiteral("UPDATE KARTLAR SET SEHIR='İZMİR', TARIH='2026-12-18 14:30:00' WHERE ID=3"));
    auto form = newForm();
    show(*form);
    arrange(*form);
    form->ui->DBG->setGroupedFields({ QStringLiteral("SEHIR") });
    QApplication::processEvents();
    ASSERT_FALSE(form->ui->DBG->columnVisible(form->ui->DBG->columnOf(QStringLiteral("SEHIR"))));

    // The rows as the outputs read them: [group level, first cell].
    output::GridRows walk(*form->ui->DBG);
    ASSERT_FALSE(walk.captions().isEmpty());
    EXPECT_EQ(walk.captions().first(), QStringLiteral("SEHIR"));
    EXPECT_TRUE(walk.captions().contains(QStringLiteral("TARIH")));
    QList<std::pair<int, QString>> walked;
    // groupLevel is 0 on a group row, whose text is groupText, and -1 on a data row, read through
    // text(0), here the SEHIR value.
    while (walk.next())
        walked << std::pair(
            walk.groupLevel(), walk.groupLevel() >= 0 ? walk.groupText() : walk.text(0));
    // Two group rows, each before its rows: ANKARA (2), İZMİR (1).
    const QList<std::pair<int, QString>> expected { { 0, QStringLiteral("SEHIR : ANKARA (2)") },
        { -1, QStringLiteral("ANKARA") }, { -1, QStringLiteral("ANKARA") },
        { 0, QStringLiteral("SEHIR : İZMİR (1)") }, { -1, QStringLiteral("İZMİR") } };
    EXPECT_EQ(walked, expected);

    OpenCommandRecorder opener(folder());
    form->ui->AExceleGonder->trigger();
    const QStringList books = userFiles(QStringLiteral("*.xlsx"));
    ASSERT_EQ(books.size(), 1) << recorder().texts().join('\n').toStdString();
    const QJsonArray rows = workbookCellKinds(QDir(UserFolder).filePath(books.first()));
    // The caption row, two group rows and three data rows.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].toArray()[0].toArray()[0].toString(), QStringLiteral("SEHIR"));
    // The date column's index in the outputs, taken from the walk's captions.
    const int date = int(walk.captions().indexOf(QStringLiteral("TARIH")));
    EXPECT_TRUE(rows[1].toArray()[0].toArray()[0].toString().contains(QStringLiteral("ANKARA")));
    // A group row leaves the date column empty.
    EXPECT_TRUE(rows[1].toArray()[date].toArray()[0].isNull());
    const QJsonArray dayCell = rows[2].toArray()[date].toArray();
    EXPECT_TRUE(dayCell[1].toBool()) << "a date cell";
    EXPECT_EQ(dayCell[0].toString(), QStringLiteral("2026-12-17T00:00:00"));
    const QJsonArray momentCell = rows[5].toArray()[date].toArray();
    EXPECT_TRUE(momentCell[1].toBool());
    EXPECT_EQ(momentCell[0].toString(), QStringLiteral("2026-12-18T14:30:00"));

    // "Vorlane Excele Gönder" has the same columns and rows under its title block.
    sdm().WriteComputerConfig(
        QStringLiteral("Excel"), QStringLiteral("Exceli acmadan kaydet"), QStringLiteral("1"));
    // The sheet has title rows 0 to 3, captions at 4, the ANKARA group at 5 with its rows at 6 and
    // 7, the İZMİR group at 8 with its row at 9, and sums at 10.
    output::RunStdDevOutput(*form, QStringLiteral("AVoExcel"));
    const QJsonArray sheet = workbookCellKinds(sdm().GetExportFolder()
        + output::ExcelSheetName(form->ui->mnuFormCaption->text()) + QStringLiteral(".xlsx"));
    ASSERT_EQ(sheet.size(), 11); // title block, captions, 2 group rows, 3 rows, sums
    EXPECT_EQ(sheet[4].toArray()[0].toArray()[0].toString(), QStringLiteral("SEHIR"));
    EXPECT_EQ(sheet[5].toArray()[0].toArray()[0].toString(), QStringLiteral("SEHIR : ANKARA (2)"));
    EXPECT_EQ(sheet[6].toArray()[0].toArray()[0].toString(), QStringLiteral("ANKARA"));
    EXPECT_EQ(sheet[8].toArray()[0].toArray()[0].toString(), QStringLiteral("SEHIR : İZMİR (1)"));
    const QJsonArray stationMoment = sheet[9].toArray()[date].toArray();
    EXPECT_TRUE(stationMoment[1].toBool()) << "a date cell";
    EXPECT_EQ(stationMoment[0].toString(), QStringLiteral("2026-12-18T14:30:00"));

    // The print preview's pages show the same: the grouping column and a row per group.
    const QString pdf = QDir(UserFolder).filePath(QStringLiteral("liste.pdf"));
    {
        // The writer lives in its own block, so it is destroyed and its file closed before
        // pdftotext reads it.
        QPdfWriter writer(pdf);
        output::GridRows pages(*form->ui->DBG);
        ASSERT_TRUE(output::PaintGrid(pages, writer, form->windowTitle()));
    }
    QProcess text;
    // -layout keeps each printed row on one text line, so the order of the lines follows the page.
    text.start(
        QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    ASSERT_TRUE(text.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(text.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Index of the first line holding the text, or -1, for which lines.value gives an empty
    // string.
    auto lineOf = [&](const QString &needle) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines.at(i).contains(needle))
                return i;
        return -1;
    };
    // The caption line starts with the grouping column.
    EXPECT_TRUE(lines.value(lineOf(QStringLiteral("KODU"))).trimmed().startsWith("SEHIR"))
        << lines.join('\n').toStdString();
    EXPECT_LT(lineOf(QStringLiteral("ANKARA (2)")), lineOf(QStringLiteral("K01")));
    EXPECT_LT(lineOf(QStringLiteral("K02")), lineOf(QStringLiteral("İZMİR (1)")));
    EXPECT_LT(lineOf(QStringLiteral("İZMİR (1)")), lineOf(QStringLiteral("K03")));
}

// Without a program to open it, the file is still written: the message says where.
TEST_F(StdDevOutput, AnExportWithoutAViewerSaysWhereTheFileIs)
{
    auto form = newForm();
    show(*form);
    const QString previous = sys::openCommand();
    // The open command points at a program that does not exist. It is put back right after the
    // send, before any check can stop the test.
    sys::setOpenCommand(folder().filePath(QStringLiteral("no-such-viewer")));
    recorder().clear();
    form->ui->ATextGonder->trigger();
    sys::setOpenCommand(previous);
    const QString path = QDir(UserFolder).filePath(QStringLiteral("Kartlar_Ön_Büro.txt"));
    EXPECT_TRUE(QFileInfo::exists(path));
    // The message gives the path with native separators.
    EXPECT_EQ(recorder().texts(),
        QStringList { QStringLiteral("Dosya yazıldı: %1\nAçacak bir program bulunamadı.")
                          .arg(QDir::toNativeSeparators(path)) });
}

// Outputs carry what the list shows: the footer's totals under their columns, and a print of a
// filtered list says its filter under the title.
TEST_F(StdDevOutput, OutputsCarryTheFootersAndAPrintItsFilter)
{
    // The footer sums FIYAT, and the filter row keeps ID < 3, so two of the three rows remain.
    // GridRows must carry the footer texts at their captions' indices, plus a filter text. The
    // text export ends with the footer line, the HTML holds the escaped total, and the PDF shows
    // Filtre: with the filter text and the total, with no row K03.
    auto form = newForm();
    show(*form);
    grid::GridView *view = form->ui->DBG;
    view->setFooterVisible(true);
    view->setColumnSummary(QStringLiteral("FIYAT"), grid::SummaryKind::Sum);
    // "ID < 3" typed in the filter row, as a user filters.
    view->setFilterRowVisible(true);
    grid::FilterCell *id = view->filterRow()->cell(view->columnOf(QStringLiteral("ID")));
    ASSERT_TRUE(id);
    id->setOperator(grid::FilterOperator::Less);
    id->setText(QStringLiteral("3"));
    // post applies the typed filter and reports whether it took effect.
    ASSERT_TRUE(id->post());
    QApplication::processEvents();
    view = form->ui->DBG;
    ASSERT_EQ(form->tDBG->recordCount(), 2);
    const QString total = view->footerText(view->columnOf(QStringLiteral("FIYAT")));
    ASSERT_FALSE(total.isEmpty());

    output::GridRows rows(*view);
    ASSERT_TRUE(rows.hasFooter());
    const int fiyat = int(rows.captions().indexOf(QStringLiteral("FIYAT")));
    ASSERT_GE(fiyat, 0);
    EXPECT_EQ(rows.footers().at(fiyat), total);
    EXPECT_FALSE(rows.filterText().isEmpty());

    const QString txt = QDir(UserFolder).filePath(QStringLiteral("alt.txt"));
    output::WriteGridText(rows, txt);
    const QStringList lines = readText(txt).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The caption line, the two filtered rows and the footer line.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.last().split(u'\t').value(fiyat), total);
    // The text writer read the rows to their end, so they are rewound before the next output.
    rows.rewind();
    const QString html = QDir(UserFolder).filePath(QStringLiteral("alt.html"));
    output::WriteGridHtml(rows, html, QStringLiteral("Kartlar"));
    EXPECT_TRUE(readText(html).contains(total.toHtmlEscaped()));

    rows.rewind();
    const QString pdf = QDir(UserFolder).filePath(QStringLiteral("alt.pdf"));
    // A high-resolution printer writing a PDF file, so no device is needed.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(output::GridPages::print(rows, printer, QStringLiteral("Kartlar")));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Filtre: ") + rows.filterText()))
        << printed.toStdString();
    EXPECT_TRUE(printed.contains(total)) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("K03")));
}
