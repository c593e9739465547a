/*
 * Tests of PreviewWindow, driven through child widgets found by object name: page buttons and the
 * page box, find, the zoom box and buttons, the export menu, printing, button visibility, and
 * preparation that is watched or stopped. Each test reads the list fixture with 25 and 35 rows in
 * Turkish settings, and prepared() runs a new Engine over them. Save dialogs and printer choice go
 * through the window's chooseSaveFile and choosePrinter callbacks, so no dialog waits for a user.
 * The last test stops a PDF export and a preparation through RunProgress, without any window.
 */
#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/Export.h"
#include "platform/report/Fr3.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/RunProgress.h"
#include "platform/sys/FormatSettings.h"

#include "tests/platform/ReportFixtures.h"
#include "tests/support/TempProgramFolder.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace report;

namespace {

class ReportPreview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sys::FormatSettings::setTurkish();
        design = readDesign(QByteArray(reporttest::listDesign));
        reporttest::fillRows(rows, 25, 35);
    }

    // Each call binds a new Engine to the fixture's rows and returns its pages. rows is a member,
    // so it outlives the engine.
    PreparedReport prepared()
    {
        Engine engine(design);
        engine.setDataSource(QStringLiteral("frDB"), &rows);
        return engine.prepare();
    }

    // Looks the widget up by object name. If it is missing, the failure is recorded, but the null
    // pointer is still returned.
    template <class T> T *child(const char *name)
    {
        T *w = window.findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(w) << name;
        return w;
    }

    QString status() { return child<QLabel>("lblStatus")->text(); }

    Report design;
    TableSource rows;
    PreviewWindow window;
    TempProgramFolder folder;
};

} // namespace

// Walks the pages with the buttons and the page box, then uses find to jump to the page holding a
// text.
TEST_F(ReportPreview, PagesAreWalkedByButtonsAndThePageBox)
{
    window.setReport(prepared());
    window.show();
    // The label shows "/ 2" beside the page box, and the status pairs the ready text with the
    // page.
    EXPECT_EQ(child<QLabel>("lblPageCount")->text(), QStringLiteral("/ 2"));
    EXPECT_EQ(status(), QStringLiteral("Hazır - 1 / 2"));
    EXPECT_FALSE(child<QToolButton>("btnPriorPage")->isEnabled());
    child<QToolButton>("btnNextPage")->click();
    EXPECT_EQ(window.currentPage(), 1);
    EXPECT_EQ(child<QLineEdit>("FRPageNo")->text(), QStringLiteral("2"));
    EXPECT_EQ(status(), QStringLiteral("Hazır - 2 / 2"));
    EXPECT_FALSE(child<QToolButton>("btnNextPage")->isEnabled());
    child<QToolButton>("btnFirstPage")->click();
    EXPECT_EQ(window.currentPage(), 0);

    QLineEdit *pageNo = child<QLineEdit>("FRPageNo");
    const struct
    {
        const char *typed;
        int page;
    } typed[] = { { "2", 1 }, { "1", 0 }, { "99", 1 }, { "", 1 } };
    for (const auto &t : typed) {
        pageNo->setText(QLatin1String(t.typed));
        emit pageNo->editingFinished();
        EXPECT_EQ(window.currentPage(), t.page) << t.typed;
    }
    EXPECT_EQ(pageNo->text(), QStringLiteral("2")); // an empty box shows the page again

    // The search ignores case: "k003" finds K003 on page 1.
    child<QLineEdit>("txtFind")->setText(QStringLiteral("k003"));
    child<QToolButton>("btnFind")->click();
    EXPECT_EQ(window.currentPage(), 0);
    child<QLineEdit>("txtFind")->setText(QStringLiteral("Listelenen"));
    child<QToolButton>("btnFind")->click();
    EXPECT_EQ(window.currentPage(), 1);
    // When nothing matches, the page stays the same and the status says the text was not found.
    child<QLineEdit>("txtFind")->setText(QStringLiteral("yok böyle"));
    child<QToolButton>("btnFind")->click();
    EXPECT_EQ(window.currentPage(), 1);
    EXPECT_TRUE(status().contains(QString::fromUtf8("bulunamadı")));
}

// Typed zoom values are read with or without a space or '%' sign and kept between 0.25 and 4.0.
// Text that cannot be read keeps the previous zoom.
TEST_F(ReportPreview, ZoomIsReadFromTheBoxAndClamped)
{
    window.setReport(prepared());
    window.resize(800, 600);
    window.show();
    QComboBox *box = child<QComboBox>("ZoomCB");
    const struct
    {
        const char *typed;
        double zoom;
    } typed[] = { { "150 %", 1.5 }, { "", 1.5 }, { "abc", 1.5 }, { "75%", 0.75 }, { "1000%", 4.0 },
        { "10", 0.25 }, { "100", 1.0 } };
    for (const auto &t : typed) {
        box->setEditText(QLatin1String(t.typed));
        emit box->lineEdit()->editingFinished();
        EXPECT_DOUBLE_EQ(window.zoom(), t.zoom) << t.typed;
    }
    // After "100" is typed, the box shows it back in the "100%" form.
    EXPECT_EQ(box->currentText(), QStringLiteral("100%"));
    // Twenty clicks are more than enough to reach the 4.0 limit, where zoom-in is disabled.
    for (int i = 0; i < 20; ++i)
        child<QToolButton>("btnZoomIn")->click();
    EXPECT_DOUBLE_EQ(window.zoom(), 4.0);
    EXPECT_FALSE(child<QToolButton>("btnZoomIn")->isEnabled());
    child<QToolButton>("btnZoomOut")->click();
    // One step out from 4.0 gives 3.75, so each step changes the zoom by 0.25.
    EXPECT_DOUBLE_EQ(window.zoom(), 3.75);
    EXPECT_EQ(box->currentText(), QStringLiteral("375%"));

    // Choosing the entry at index 6 switches to page-width mode. The page view must then fit the
    // area's width and take more than half of it.
    box->setCurrentIndex(6);
    emit box->activated(6);
    EXPECT_EQ(window.zoomMode(), PreviewWindow::ZoomMode::PageWidth);
    QWidget *view = child<QWidget>("pageView");
    QWidget *area = child<QWidget>("pageArea");
    EXPECT_LE(view->width(), area->width());
    EXPECT_GT(view->width(), area->width() / 2);
    // Index 7 fits the whole page, so its height stays within the area.
    box->setCurrentIndex(7);
    emit box->activated(7);
    EXPECT_EQ(window.zoomMode(), PreviewWindow::ZoomMode::WholePage);
    EXPECT_LE(view->height(), area->height());
}

// Checks the caption, filter and suggested name each export asks for, that a cancelled choice
// writes nothing, and that printing goes to the chosen printer.
TEST_F(ReportPreview, ExportAndPrintGoWhereTheUserChose)
{
    window.setReport(prepared());
    window.documentName = QStringLiteral("Stok");
    QStringList asked;
    QString answer;
    window.chooseSaveFile
        = [&](const QString &caption, const QString &filter, const QString &suggested) {
              asked << caption + QLatin1Char('|') + filter + QLatin1Char('|') + suggested;
              return answer;
          };
    QMenu *menu = child<QToolButton>("btnExport")->menu();
    ASSERT_TRUE(menu);
    auto action = [&](const char *name) { return menu->findChild<QAction *>(QLatin1String(name)); };

    answer.clear(); // cancelled: nothing written
    action("actExportPDF")->trigger();
    ASSERT_EQ(asked.size(), 1);
    // The suggested name is documentName plus the kind's extension.
    EXPECT_EQ(asked[0], QStringLiteral("PDF|PDF Belgesi (*.pdf)|Stok.pdf"));

    answer = folder.filePath(QStringLiteral("stok.pdf"));
    action("actExportPDF")->trigger();
    EXPECT_TRUE(reporttest::pdfText(answer).contains(QStringLiteral("Sayfa : 2/2")));
    answer = folder.filePath(QStringLiteral("stok.xlsx"));
    action("actExportXLSX")->trigger();
    EXPECT_TRUE(QFile::exists(answer));
    EXPECT_EQ(asked.last().section(QLatin1Char('|'), 0, 0), QString::fromUtf8("Excel'e Gönder"));
    // A name typed without an extension gets the kind's own.
    answer = folder.filePath(QStringLiteral("liste"));
    action("actExportTXT")->trigger();
    EXPECT_TRUE(QFile::exists(answer + QStringLiteral(".txt")));
    EXPECT_FALSE(QFile::exists(answer));

    // Returning true goes on to print, with the printer set here to write a PDF file.
    window.choosePrinter = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath(QStringLiteral("printed.pdf")));
        return true;
    };
    child<QToolButton>("btnPrint")->click();
    EXPECT_EQ(reporttest::pdfPages(folder.filePath(QStringLiteral("printed.pdf"))), 2);
    // After printing, the status returns to the ready text for the current page.
    EXPECT_EQ(status(), QStringLiteral("Hazır - 1 / 2"));

    // Only the print button is hidden; the design button stays visible.
    window.setButtons(PreviewWindow::AllButtons & ~PreviewWindow::PrintButton);
    EXPECT_TRUE(child<QToolButton>("btnPrint")->isHidden());
    EXPECT_FALSE(child<QToolButton>("btnDesign")->isHidden());
}

// While the window prepares 6000 rows, the stop button is enabled, and closing the window is
// refused. Stopping keeps the pages made so far.
TEST_F(ReportPreview, StopDuringPreparationKeepsThePagesAndTheWindowOpen)
{
    rows.clear();
    reporttest::fillRows(rows, 3000, 3000);
    window.show();
    Engine engine(design);
    engine.setDataSource(QStringLiteral("frDB"), &rows);
    bool closeRefused = false, stopEnabled = false;
    QObject::connect(&window, &PreviewWindow::progressed, [&](const Progress &p) {
        // Acts only in the last pass, once at least two pages exist.
        if (p.pass < p.passes || p.pages < 2)
            return;
        stopEnabled = child<QToolButton>("btnStop")->isEnabled();
        // close() returns false while preparation is running.
        closeRefused = !window.close();
        child<QToolButton>("btnStop")->click();
    });
    window.prepare(engine);
    EXPECT_TRUE(stopEnabled);
    EXPECT_TRUE(closeRefused);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.report().stopped);
    EXPECT_GE(window.report().pageCount(), 2);
    // Preparation ends well before all of its pages are made.
    EXPECT_LT(window.report().pageCount(), 100);
    EXPECT_FALSE(child<QToolButton>("btnStop")->isEnabled());
    EXPECT_TRUE(status().endsWith(QStringLiteral("(durduruldu)"))) << status().toStdString();
}

// While preparation is still running, the first page is shown, the pages already made can be
// turned, and the page count reads "…" until it is known.
TEST_F(ReportPreview, TheFirstPageShowsWhileTheRestArePrepared)
{
    rows.clear();
    reporttest::fillRows(rows, 3000, 3000);
    window.show();
    Engine engine(design);
    engine.setDataSource(QStringLiteral("frDB"), &rows);
    int shownAt = -1, pagesWhenShown = -1;
    bool turned = false;
    QString footerWhileBusy, countWhileBusy;
    QObject::connect(&window, &PreviewWindow::progressed, [&](const Progress &) {
        // Only progress reports that come while the window is busy and already showing a page are
        // looked at.
        if (!window.isBusy() || window.shownPageCount() == 0)
            return;
        // Records the state at the first moment a page is shown, along with that page's footer
        // text.
        if (shownAt < 0) {
            shownAt = window.shownPageCount();
            pagesWhenShown = window.shownReport().pageCount();
            const QStringList texts = window.shownReport().pageTexts(0);
            for (const QString &t : texts)
                if (t.startsWith(QStringLiteral("Sayfa")))
                    footerWhileBusy = t;
        }
        // The pages made can be turned before the last is made.
        if (!turned && window.shownPageCount() >= 3) {
            child<QToolButton>("btnNextPage")->click();
            turned = window.currentPage() == 1;
            countWhileBusy = child<QLabel>("lblPageCount")->text();
        }
    });
    window.prepare(engine);
    const int pages = window.report().pageCount();
    ASSERT_GT(pages, 50);
    EXPECT_EQ(shownAt, 1);
    EXPECT_LE(pagesWhenShown, 2);
    EXPECT_TRUE(turned);
    // 0x2026 is the "…" character, which the label shows while the count is not yet known.
    EXPECT_TRUE(countWhileBusy.endsWith(QChar(0x2026))) << countWhileBusy.toStdString();
    // The page count reads "…" until it is known, then the page shows it.
    EXPECT_EQ(footerWhileBusy, QString::fromUtf8("Sayfa : 1/…"));
    EXPECT_TRUE(window.report().pageTexts(0).contains(QStringLiteral("Sayfa : 1/%1").arg(pages)));
    EXPECT_TRUE(
        window.report().pageTexts(pages - 1).contains(QStringLiteral("Sayfa : %1/%1").arg(pages)));
    // Once preparation ends, the page the user turned to stays, and the count label shows the
    // final total.
    EXPECT_EQ(window.currentPage(), 1); // where the user turned to
    EXPECT_EQ(child<QLabel>("lblPageCount")->text(), QStringLiteral("/ %1").arg(pages));
}

// With no preview, a RunProgress stop ends a PDF export after its first page without writing the
// file, and a stop made before prepare ends the preparation early.
TEST_F(ReportPreview, DurdurStopsPrintsAndExportsWithoutAPreview)
{
    const PreparedReport report = prepared();
    const QString path = folder.filePath(QStringLiteral("durdu.pdf"));
    RunProgress progress(QStringLiteral("PDF"));
    int told = 0;
    PdfOptions options;
    // The export's callback stops the run on page 1 and then passes on what the adapter returns,
    // which ends the export.
    const PageProgress pages = progress.pages(QStringLiteral("PDF"));
    options.progress = [&](int done, int total) {
        ++told;
        if (done == 1)
            progress.stop();
        return pages(done, total);
    };
    try {
        exportPdf(report, path, options);
        ADD_FAILURE() << "not stopped";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("durduruldu"))) << e.text().toStdString();
    }
    EXPECT_EQ(told, 1);
    // The stopped export leaves no file at the path.
    EXPECT_FALSE(QFile::exists(path));

    // The preparation itself.
    rows.clear();
    reporttest::fillRows(rows, 3000, 3000);
    Engine engine(design);
    engine.setDataSource(QStringLiteral("frDB"), &rows);
    RunProgress preparing(QStringLiteral("Rapor"));
    // watch links the engine to this progress. Stopping before prepare makes the preparation end
    // after only a few pages.
    preparing.watch(engine);
    preparing.stop();
    const PreparedReport stopped = engine.prepare();
    EXPECT_TRUE(stopped.stopped);
    EXPECT_LT(stopped.pageCount(), 5);
}
