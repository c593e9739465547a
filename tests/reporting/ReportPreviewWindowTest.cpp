// The result window of a report: every command pressed in each data mode (rows paged from the
// database with key fields, or the report's query read as it scrolls) and each output type, over
// rows, over an empty result and after the SQL began to fail; the window stays, says what it
// does, and "Kapat" closes it. Then the grid mode's filter and sort, the types that show no
// window, the zoom, the spreadsheet page and the generated band report read back from its PDF.

#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/SqlTokens.h"
#include "platform/grid/GridView.h"
#include "platform/grid/GroupModel.h"
#include "platform/grid/ServerModeModel.h"
#include "platform/report/DesignerWindow.h"
#include "platform/report/PreviewWindow.h"
#include "platform/sys/FormatSettings.h"
#include "platform/ui/Application.h"
#include "reporting/FReportingToolPreview.h"
#include "reporting/ReportGrid.h"
#include "reporting/ReportToolDM.h"
#include "reporting/ReportingViews.h"
#include "reporting/frmFilter.h"
#include "tests/reporting/ReportingFixture.h"
#include "tests/support/DialogDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QProxyStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QStandardItemModel>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Runs pdftotext with -layout and waits up to 30 seconds for it. The result is whatever the tool
// printed, so a missing or failing tool gives an empty or partial text and the callers' contains
// checks fail instead of crashing.
QString pdfText(const QString &path)
{
    QProcess p;
    // "-" as the output file sends the text to standard output, which is read back below instead
    // of a file on disk.
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Fixture for the result window. It seeds SATIS with six sales. It also replaces every dialog and
// outside program the window would open with hooks that write into a per-test folder and count or
// record what was asked, so each test runs without a user.
struct PreviewWindowTest : ReportingFixture
{
    void SetUp() override
    {
        ReportingFixture::SetUp();
        db->execute("CREATE TABLE SATIS (ID INTEGER PRIMARY KEY, TARIH DATETIME, ADI NVARCHAR(30), "
                    "ADET INT, TUTAR FLOAT)");
        // The names repeat so grouping and filtering have something to find: Ali has IDs 2, 4 and
        // 6, Ayşe has 1 and 5, and Can has 3.
        const char *const names[] = { "Ayşe", "Ali", "Can", "Ali", "Ayşe", "Ali" };
        // Row i+1 gets ADET (i+1)*3 and TUTAR (i+1)*12.5. ID 6 therefore has ADET 18 and TUTAR 75,
        // the largest of each. The expected sums and first rows in the tests below come from these
        // values.
        for (int i = 0; i < 6; ++i)
            db->execute("INSERT INTO SATIS VALUES (?, ?, ?, ?, ?)",
                { i + 1, QStringLiteral("2024-05-%1 10:00:00").arg(16 + i),
                    QString::fromUtf8(names[i]), (i + 1) * 3, (i + 1) * 12.5 });
        // Every file the hooks name lands in this folder, so a test can find its exports and
        // prints by name.
        folder = QDir(path("out"));
        QDir().mkpath(folder.path());
        // Each file request raises asked and is named out<asked>, with the extension taken from
        // the dialog filter. An "html" filter gives html; otherwise any "pdf" in any case gives
        // pdf; anything else gives xls. For example, the third request with a PDF filter returns
        // out3.pdf. Tests rebuild the last file's name from asked.
        TFReportingToolPreview::chooseFile = [this](const QString &, const QString &filter) {
            ++asked;
            const QString ext = filter.contains("html")       ? "html"
                : filter.contains("pdf", Qt::CaseInsensitive) ? "pdf"
                                                              : "xls";
            return folder.filePath(QStringLiteral("out%1.%2").arg(asked).arg(ext));
        };
        // A print becomes PDF output at print<n>.pdf, with n counting prints from 1, so pdftotext
        // can read it back. Returning true plays a confirmed print dialog.
        TFReportingToolPreview::choosePrinter = [this](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(
                folder.filePath(QStringLiteral("print%1.pdf").arg(++printed)));
            return true;
        };
        // Confirms the page setup with a landscape layout instead of showing the dialog.
        TFReportingToolPreview::choosePageSetup = [](QPageLayout &layout) {
            layout.setOrientation(QPageLayout::Landscape);
            return true;
        };
        // By default the views dialog picks row 1 and confirms. A test that needs another choice
        // assigns its own hook.
        TFReportingToolPreview::chooseView = [](TFReportingViews &dialog) {
            dialog.SelectRow(1);
            return true;
        };
        // Nothing is launched: files the window would open and mails it would send are only
        // recorded. The mail hook checks that the attachment exists at the moment of sending.
        TFReportingToolPreview::openFile() = [this](const QString &p) { opened << p; };
        TFReportingToolPreview::sendMail() = [this](const QString &, const QString &attachment) {
            mailed << attachment;
            EXPECT_TRUE(QFile::exists(attachment));
            return true;
        };
    }
    // Deletes every result window the test left open before clearing the static hooks, so no
    // window outlives the fixture its hooks capture.
    void TearDown() override
    {
        // The windows are gathered first, as QPointers, because deleting one can destroy another
        // while the top-level list is being walked. A pointer already cleared by an earlier delete
        // makes its delete do nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFReportingToolPreview *>(w))
                windows << w;
        for (const QPointer<QWidget> &w : windows)
            delete w.data();
        // These hooks are static and outlive the fixture. Clearing them keeps later tests from
        // calling lambdas that capture this finished fixture.
        TFReportingToolPreview::chooseFile = nullptr;
        TFReportingToolPreview::choosePrinter = nullptr;
        TFReportingToolPreview::choosePageSetup = nullptr;
        TFReportingToolPreview::chooseView = nullptr;
        HotelFixture::TearDown();
    }
    // Builds a report definition on the test database with the caption "Günlük Satış", the given
    // SQL and the given key fields. The tests pass "ID" as key for the paged server mode and an
    // empty list for the classic mode.
    std::unique_ptr<TVorReportDesigner> designer(const QString &sql, const QString &keys)
    {
        auto d = std::make_unique<TVorReportDesigner>();
        d->setCnn(db);
        d->setCnnList(db);
        d->setReportCaption(QStringLiteral("Günlük Satış"));
        d->SetReportSql(sql);
        d->setKeyFields(keys);
        return d;
    }
    // Opens the result window the way the filter frame does. The frame is prepared from the
    // definition, handed to ShowReport, and dropped when show returns. The result is null when
    // ShowReport opens no window, as for a SQL that does not open or a type that only prints or
    // exports.
    TFReportingToolPreview *show(TVorReportDesigner *d, TVorReportTypes type)
    {
        TfrmFilter frame;
        frame.setDesigner(d);
        frame.PrepareFilter(d);
        TFReportingToolPreview *w = nullptr;
        ui::guarded([&] { w = TFReportingToolPreview::ShowReport(d, &frame, type, true); });
        return w;
    }
    // Looks a command up by object name. A missing one fails the current test through the
    // expectation, and the null it returns lets callers skip that command.
    static QAbstractButton *button(QWidget *w, const char *name)
    {
        auto *b = w->findChild<QAbstractButton *>(QString::fromLatin1(name));
        EXPECT_TRUE(b) << name;
        return b;
    }
    // SBar0 holds the window's status message; SBar2 holds the "Kayıt Sayısı : n" row count.
    static QString status(QWidget *w) { return w->findChild<QLabel *>("SBar0")->text(); }
    static QString rowCountText(QWidget *w) { return w->findChild<QLabel *>("SBar2")->text(); }

    QDir folder;
    // asked is the n in out<n>, and printed is the n in print<n>.pdf. Both start at 0, so the
    // first file is out1 and the first print is print1.pdf.
    int asked = 0;
    int printed = 0;
    // Paths the window asked to open and attachments it asked to mail, in call order.
    QStringList opened;
    QStringList mailed;
};

// ORDER BY ID gives the report an order of its own. Several tests check that a grid sort replaces
// this order rather than being added to it inside the query.
const QString Sql = QStringLiteral("SELECT ID, TARIH, ADI, ADET, TUTAR FROM SATIS ORDER BY ID");

TEST_F(PreviewWindowTest, EveryCommandInEachModeAndTypeKeepsTheWindowAndKapatClosesIt)
{
    // Two modes × three data cases × four types make 24 windows. Each is opened, driven through
    // every ribbon page and command, then closed.
    struct Mode
    {
        const char *name;
        const char *keys;
    };
    // "ID" as key field gives the server mode; no key gives the classic mode.
    const Mode modes[] = { { "server", "ID" }, { "classic", "" } };
    struct Data
    {
        const char *name;
        QString sql;
        bool breaks; // the table goes away once the window is open
    };
    // Only the failing case renames the table. The empty case takes its SQL from the branch below,
    // not from this list.
    const Data datas[]
        = { { "rows", Sql, false }, { "empty", Sql + "", false }, { "failing", Sql, true } };
    const char *const commands[] = { "APreview", "APrint", "AExcel", "AHtml", "APdf", "APageSetup",
        "ASaveView", "AView2", "btnHideAll", "btnShowAll", "btnBestFit", "btnGridMode",
        "mnuCreateFRDesing", "mnuCreateFRDesingDM", "mnuShowFR", "AFirstPage", "ANextPage",
        "APriorPage", "ALastPage", "AZoomIn", "AZoomOut", "APrintFR", "AMailFR", "AExcelFR",
        "APdfFR", "AStopFR", "btnStop", "AReloadExcel", "ASaveExcel", "APreviewExcel",
        "APrintExcel", "APdfExcel" };
    for (const Mode &mode : modes)
        for (const Data &data : datas)
            for (TVorReportTypes type :
                { tvorRTGrid, tvorRTCustom, tvorRTDynLaser, tvorRTDynDotMatrix }) {
                SCOPED_TRACE(std::string(mode.name) + "/" + data.name + "/" + std::to_string(type));
                // The recorder is cleared per run, so the failing case's check sees only messages
                // from this run.
                recorder().clear();
                // The empty case opens a query with WHERE 1=0, which has the columns and no row.
                const QString sql = QString::fromLatin1(data.name) == "empty"
                    ? "SELECT ID, TARIH, ADI, ADET, TUTAR FROM SATIS WHERE 1=0"
                    : data.sql;
                auto d = designer(sql, mode.keys);
                QPointer<TFReportingToolPreview> w = show(d.get(), type);
                ASSERT_TRUE(w);
                ASSERT_TRUE(w->isVisible());
                EXPECT_FALSE(status(w).isEmpty());
                EXPECT_TRUE(rowCountText(w).startsWith("Kayıt Sayısı : "));
                // Renaming the table after the window opened makes every later read of the
                // report's SQL fail while the window still holds what it read first.
                if (data.breaks)
                    db->execute("ALTER TABLE SATIS RENAME TO SATIS_X");
                auto *tabs = w->findChild<QTabWidget *>("Ribbon");
                // Visits ribbon pages 0, 1 and 2, then returns to 0. Showing a page may load its
                // content, such as the spreadsheet from the current rows, and none of this may
                // take the window down.
                for (int tab : { 0, 1, 2, 0 }) {
                    ui::guarded([&] { tabs->setCurrentIndex(tab); });
                    ASSERT_TRUE(w);
                }
                // "Filtrele" asks again; confirmed, the rows are read again.
                whenModal(
                    "FReportingToolFilter",
                    [](QWidget *m) { m->findChild<QAbstractButton *>("btnOk")->click(); },
                    ModalActFailure::Expected);
                // ARefresh opens the filter dialog, which the hook above confirms, so the report
                // is read again in this mode and data case.
                ui::guarded([&] { button(w, "ARefresh")->click(); });
                ASSERT_TRUE(w);
                // Each command, including those that would open file, print, page setup or view
                // dialogs now answered by the fixture hooks, must leave the window alive with a
                // non-empty status.
                for (const char *name : commands) {
                    SCOPED_TRACE(name);
                    QAbstractButton *b = button(w, name);
                    // A missing command has already failed the test inside button. Skipping it
                    // lets the loop still try the rest.
                    if (!b)
                        continue;
                    ui::guarded([&] { b->click(); });
                    ASSERT_TRUE(w) << "the window went with " << name;
                    EXPECT_FALSE(status(w).isEmpty());
                }
                // The table gets its name back before the window closes, so the next run starts
                // from the seeded table.
                if (data.breaks) {
                    EXPECT_FALSE(recorder().texts().isEmpty()) << "a failing read says so";
                    db->execute("ALTER TABLE SATIS_X RENAME TO SATIS");
                }
                // The grid type closes with AClose; the band report types close with ACloseFR.
                button(w, type == tvorRTGrid ? "AClose" : "ACloseFR")->click();
                // Flushing DeferredDelete events lets a close that deletes the window later finish
                // before the QPointer is checked.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_FALSE(w) << "Kapat closes the window";
            }
}

TEST_F(PreviewWindowTest, TheWindowFitsA1280By800ScreenOnEveryRibbonPage)
{
    // The widest ribbon page sets the window's least width: wider than the screen, its right
    // side (the band report's page commands, the status bar's column commands) is out of reach.
    auto d = designer(Sql, "");
    QPointer<TFReportingToolPreview> w = show(d.get(), tvorRTDynLaser);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized) << "a result opens on the whole screen";
    // The band report's commands are on the ribbon once, not again on the pane.
    auto *pane = w->findChild<report::PreviewWindow *>("frxPreview1");
    ASSERT_TRUE(pane);
    // The pane's own page, zoom, print and export buttons stay hidden inside the pane; only its
    // search field shows.
    for (const char *name : { "btnFirstPage", "btnNextPage", "ZoomCB", "btnPrint", "btnExport" })
        EXPECT_FALSE(pane->findChild<QWidget *>(name)->isVisibleTo(pane)) << name;
    EXPECT_TRUE(pane->findChild<QWidget *>("txtFind")->isVisibleTo(pane)) << "only the pane finds";
    auto *tabs = w->findChild<QTabWidget *>("Ribbon");
    // For each ribbon page, the least size the layout allows is the larger of the minimum size
    // hint and any set minimum. Both its width and height must fit 1280×800.
    for (int tab = 0; tab < tabs->count(); ++tab) {
        SCOPED_TRACE(tab);
        tabs->setCurrentIndex(tab);
        const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
        EXPECT_LE(least.width(), 1280);
        EXPECT_LE(least.height(), 800);
    }
}

TEST_F(PreviewWindowTest, ALongBandReportShowsItsFirstPagesAtOnceAndDurdurStopsTheRest)
{
    // The pane used to join the window only once every page was made: till then the user saw
    // the last report, no progress, and a "Durdur" that stopped nothing.
    db->execute("WITH RECURSIVE n(i) AS (SELECT 7 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
                "INSERT INTO SATIS SELECT i, '2024-05-16 10:00:00', 'Ali', i, i * 1.5 FROM n");
    auto d = designer(Sql, "");
    QPointer<TFReportingToolPreview> w = show(d.get(), tvorRTGrid);
    ASSERT_TRUE(w);
    struct Seen
    {
        bool paneWithPages = false;
        bool stopOn = false;
        bool busy = false;
    } seen;
    // A zero-interval timer fires on the passes of the event loop made while the pages are built.
    // The first pass that finds the pane busy and already showing a page records what the user
    // sees at that moment.
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *pane = w->findChild<report::PreviewWindow *>("frxPreview1");
        if (!pane || !pane->isBusy() || pane->shownPageCount() == 0)
            return;
        seen.paneWithPages = pane->isVisibleTo(w);
        seen.stopOn = button(w, "AStopFR")->isEnabled();
        seen.busy = w->FBusy;
        // Stopping the timer before the click keeps the record to that first moment and the stop
        // to a single click.
        poll.stop();
        button(w, "AStopFR")->click();
    });
    poll.start();
    // The click returns only after page making has ended, whether by the stop or by running to the
    // last page.
    ui::guarded([&] { button(w, "mnuCreateFRDesing")->click(); });
    ASSERT_TRUE(w);
    EXPECT_TRUE(seen.paneWithPages);
    EXPECT_TRUE(seen.stopOn);
    EXPECT_TRUE(seen.busy) << "the other report commands wait while pages are made";
    auto *pane = w->findChild<report::PreviewWindow *>("frxPreview1");
    ASSERT_TRUE(pane);
    // After the stop, the report is marked stopped and holds some pages but fewer than 100. The
    // window is no longer busy and the stop command is disabled again.
    EXPECT_TRUE(pane->report().stopped);
    EXPECT_GT(pane->report().pageCount(), 0);
    EXPECT_LT(pane->report().pageCount(), 100) << "30,000 rows make some 600 pages";
    EXPECT_FALSE(w->FBusy);
    EXPECT_FALSE(button(w, "AStopFR")->isEnabled());
}

TEST_F(PreviewWindowTest, TasarlaDesignsTheDefinitionAndRunsItAgainInANewWindow)
{
    // "Tasarla" is for a user with the tool's design right.
    const auto savedRight = TVorReportDesigner::CanDesignReports;
    // CanDesignReports is a static check, replaced here so the user has the design right.
    TVorReportDesigner::CanDesignReports = [] { return true; };
    // Restore puts the previous check back in its destructor, so the right is reset even when an
    // ASSERT leaves the test early.
    struct Restore
    {
        std::function<bool()> right;
        ~Restore() { TVorReportDesigner::CanDesignReports = right; }
    } restore { savedRight };
    auto d = designer(Sql, "");
    QPointer<TFReportingToolPreview> w = show(d.get(), tvorRTGrid);
    ASSERT_TRUE(w);
    bool designed = false;
    // The design window opens modally. The hook notes that it appeared and closes it, which is
    // what leads to the new run.
    whenModal(
        "TFReportingToolMain",
        [&](QWidget *m) {
            designed = true;
            m->close();
        },
        ModalActFailure::Expected);
    ui::guarded([&] { button(w, "btnTasarla")->click(); });
    // The old window is removed through deferred deletion, so those events are flushed before the
    // QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(designed);
    EXPECT_FALSE(w) << "the old window goes";
    // Exactly one visible result window must remain: the new run, with the report's caption and
    // all six rows.
    int shown = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TFReportingToolPreview *>(top); p && p->isVisible()) {
            ++shown;
            EXPECT_EQ(p->windowTitle(), "Günlük Satış");
            EXPECT_EQ(p->QAdo->recordCount(), 6);
        }
    EXPECT_EQ(shown, 1);
}

TEST_F(PreviewWindowTest, ASqlThatDoesNotOpenLeavesNoWindowAndSaysWhy)
{
    // The refusal is checked in both server and classic mode.
    for (const char *keys : { "ID", "" }) {
        recorder().clear();
        auto d = designer("SELECT * FROM YOK_TABLO", keys);
        EXPECT_EQ(show(d.get(), tvorRTGrid), nullptr);
        ASSERT_FALSE(recorder().texts().isEmpty());
        // The message starts with the fixed prefix and carries no SELECT, so the SQL text stays
        // out of what the user is shown.
        EXPECT_TRUE(recorder().texts().first().startsWith("Rapor çalıştırılamadı: "));
        EXPECT_FALSE(recorder().texts().first().contains("SELECT"));
    }
}

TEST_F(PreviewWindowTest, GridModeSendsTheGridsSortAndFilterToTheDatabase)
{
    auto d = designer(Sql, "");
    TFReportingToolPreview *w = show(d.get(), tvorRTGrid);
    ASSERT_TRUE(w);
    TVorReportGridView *grid = w->cxGrid1;
    // With no summaries, the classic mode starts in grid mode.
    ASSERT_TRUE(grid->gridMode()) << "no summaries: grid mode on";
    // ADI ascending is set first, then ADET descending. The second call's true keeps ADI as the
    // first key, as the expected "ADI,ADET DESC" shows.
    grid->sortByColumn(grid->columnOf("ADI"), false);
    grid->sortByColumn(grid->columnOf("ADET"), true, Qt::DescendingOrder);
    EXPECT_EQ(w->FGridOrder, "ADI,ADET DESC");
    // The grid's order goes at the end of the outer SQL, and the report's own ORDER BY ID no
    // longer closes the inner query.
    EXPECT_TRUE(w->AdoSql().endsWith(" ORDER BY ADI,ADET DESC")) << w->AdoSql().toStdString();
    EXPECT_FALSE(w->AdoSql().contains("ORDER BY ID)")) << "the report's order left the inside";
    // Under ADI, ADET DESC the first row is Ali (Ali sorts before Ayşe and Can) with ADET 18 from
    // ID 6.
    EXPECT_EQ(w->QAdo->fieldByName("ADET")->asInteger(), 18); // Ali with the most
    grid::FilterCondition c;
    c.column = grid->filterColumn(grid->columnOf("ADI"));
    c.value = QStringLiteral("Ay");
    grid->setFilterCriteria(grid::FilterGroup::leaf(c));
    // Emitting filterBeforeChange is how the grid hands its criteria to the window, which turns
    // them into SQL and reads the rows again.
    emit grid->filterBeforeChange();
    // The value "Ay" becomes a prefix LIKE on ADI. Only Ayşe's IDs 1 and 5 match, hence two
    // records.
    EXPECT_TRUE(w->FGridFilter.simplified().contains("[ADI] LIKE 'Ay%'"))
        << w->FGridFilter.toStdString();
    EXPECT_EQ(w->QAdo->recordCount(), 2);
    EXPECT_EQ(rowCountText(w), "Kayıt Sayısı : 2");
    // Grid mode off reads every row, still of the filter and the sort it shows.
    button(w, "btnGridMode")->click();
    EXPECT_FALSE(grid->gridMode());
    EXPECT_EQ(w->QAdo->recordCount(), 2);
    EXPECT_EQ(rowCountText(w), "Kayıt Sayısı : 2");
    EXPECT_EQ(w->QAdo->fieldByName("ADET")->asInteger(), 15);
}

TEST_F(PreviewWindowTest, EveryFilterAndSortShownIsAppliedInEveryModeWithAndWithoutSummaries)
{
    // A grid design that gives TUTAR a footer sum, used by the cases with summaries.
    const QByteArray footerSum = "\xEF\xBB\xBF[TUTAR]\r\nIndex=4\r\nFieldName=TUTAR\r\n"
                                 "Summary.FooterKind=1\r\n\r\n";
    const struct
    {
        const char *mode;
        const char *keys;
        bool summaries;
        bool gridModeOff; // "Grid Mod" switched off by the user
    } cases[] = {
        { "server", "ID", false, false },
        { "server with a sum", "ID", true, false },
        { "grid mode", "", false, false },
        { "classic with a sum", "", true, false },
        { "classic, Grid Mod off", "", false, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        auto d = designer(Sql, QString::fromLatin1(c.keys));
        if (c.summaries)
            d->GridDesign() = footerSum;
        TFReportingToolPreview *w = show(d.get(), tvorRTGrid);
        ASSERT_TRUE(w);
        TVorReportGridView *grid = w->cxGrid1;
        if (c.gridModeOff)
            button(w, "btnGridMode")->click();
        // Only the classic cases fix grid mode: it is on only when there are no summaries and the
        // user has not switched it off.
        if (!*c.keys) {
            EXPECT_EQ(grid->gridMode(), !c.summaries && !c.gridModeOff);
        }
        grid::FilterCondition condition;
        condition.column = grid->filterColumn(grid->columnOf("ADI"));
        condition.value = QStringLiteral("Ay");
        grid->setFilterCriteria(grid::FilterGroup::leaf(condition));
        grid->setFilterActive(true);
        // The criteria reach the window's query through filterBeforeChange, and processEvents lets
        // any queued reload finish before the rows are read.
        emit grid->filterBeforeChange();
        grid->sortByColumn(grid->columnOf("TUTAR"), false, Qt::DescendingOrder);
        QApplication::processEvents();

        // Ayşe's two rows, the later first.
        EXPECT_EQ(rowCountText(w), "Kayıt Sayısı : 2");
        // Ayşe's rows by TUTAR descending are ID 5 (62.5) then ID 1 (12.5). The footer sums only
        // these filtered rows: 62.5 + 12.5 = 75.
        ASSERT_EQ(grid->viewModel()->rowCount(), 2);
        EXPECT_EQ(grid->displayText(0, grid->columnOf("ID")), "5");
        EXPECT_EQ(grid->displayText(1, grid->columnOf("ID")), "1");
        if (c.summaries) {
            EXPECT_EQ(grid->footerText(grid->columnOf("TUTAR")), "Toplam: 75");
        }
        delete w;
    }
}

TEST_F(PreviewWindowTest, ASavedViewIsNamedInTheViewsDialogAndComesBackInTheNextRun)
{
    // The setup data is opened before the definition is created and stored, so it can be loaded
    // back by its id.
    sdm().DBSetup->open();
    auto stored = TVorReportDesigner::CreateNewReport(3, QStringLiteral("Günlük Satış"), {});
    stored->setCnn(db);
    stored->setCnnList(db);
    stored->SetReportSql(Sql);
    stored->SaveReport();
    // The definition as a run loads it.
    auto loaded = [&] {
        auto d = std::make_unique<TVorReportDesigner>();
        d->setCnn(db);
        d->setCnnList(db);
        d->LoadReport(GuidText(stored->ReportId()), true);
        return d;
    };
    // The empty key runs first and saves into row 2 of an empty list. The "ID" run then finds that
    // view already in row 2, so only the second pass offers row 2 as saved.
    for (const char *keys : { "", "ID" }) {
        SCOPED_TRACE(keys);
        auto first = loaded();
        first->setKeyFields(QString::fromLatin1(keys));
        QPointer<TFReportingToolPreview> w = show(first.get(), tvorRTGrid);
        ASSERT_TRUE(w);
        TVorReportGridView *grid = w->cxGrid1;
        grid->sortByColumn(grid->columnOf("ADET"), false, Qt::DescendingOrder);
        grid->setColumnVisible(grid->columnOf("ADI"), false);
        QList<bool> offered;
        // The hook records which of the ViewCount rows already hold a view, names row 2 "Adet
        // sırası" and picks it.
        TFReportingToolPreview::chooseView = [&](TFReportingViews &dialog) {
            for (int row = 0; row < TFReportingViews::ViewCount; ++row)
                offered << dialog.ViewSaved(row);
            dialog.SetView(2, QStringLiteral("Adet sırası"), false);
            dialog.SelectRow(2);
            return true;
        };
        button(w, "ASaveView")->click();
        // The second run finds the view the first one saved.
        const bool savedBefore = *keys != 0;
        EXPECT_EQ(offered, QList<bool>({ false, false, savedBefore, false, false }));
        // Row 2 is the third view, so its button is AView3.
        EXPECT_TRUE(button(w, "AView3")->isVisible());
        delete w.data();

        // The next run shows the stored view's button; a click brings the sort and the hidden
        // column back.
        auto again = loaded();
        again->setKeyFields(QString::fromLatin1(keys));
        w = show(again.get(), tvorRTGrid);
        ASSERT_TRUE(w);
        QAbstractButton *view = button(w, "AView3");
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(view->text(), u"Adet sırası");
        EXPECT_FALSE(button(w, "AView1")->isVisible());
        grid = w->cxGrid1;
        // A fresh run shows ADI; the stored view hides it again only when its button is clicked.
        EXPECT_TRUE(grid->columnVisible(grid->columnOf("ADI")));
        view->click();
        EXPECT_FALSE(grid->columnVisible(grid->columnOf("ADI")));
        ASSERT_EQ(grid->sortedColumns().size(), 1);
        EXPECT_EQ(grid->sortedColumns().at(0).fieldName, "ADET");
        EXPECT_TRUE(grid->sortedColumns().at(0).descending);
        // The restored ADET descending sort puts ID 6, with 18, on top.
        EXPECT_EQ(grid->displayText(0, grid->columnOf("ADET")), "18");
        delete w.data();
    }
}

// Records the text and alignment of every cell the style draws, by the cell's model index.
class CellRecorder : public QProxyStyle
{
public:
    // Catches each item-view cell just before it is drawn and stores its text and horizontal
    // alignment. A cell drawn again overwrites its earlier entry.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget) const override
    {
        if (element == CE_ItemViewItem)
            if (const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option))
                cells.insert({ item->index.row(), item->index.column() },
                    { item->text, item->displayAlignment & Qt::AlignHorizontal_Mask });
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    struct Cell
    {
        QString text;
        Qt::Alignment alignment;
    };
    // mutable because drawControl is const yet must record into the map.
    mutable QMap<std::pair<int, int>, Cell> cells;
};

TEST_F(PreviewWindowTest, TheLayoutsFormatAlignmentAndFooterFormatReachTheGridInEveryMode)
{
    for (const char *keys : { "ID", "" }) {
        SCOPED_TRACE(keys);
        // TUTAR * 100 puts the values in the thousands so the grouping separator shows. For
        // example, ID 2 gives 25 * 100 = 2500.
        auto d = designer("SELECT ID, ADI, TUTAR * 100 AS TUTAR FROM SATIS ORDER BY ID", keys);
        // The design gives TUTAR a currency display format, an alignment value, a footer sum and a
        // footer format.
        d->GridDesign() = "\xEF\xBB\xBF[TUTAR]\r\nIndex=2\r\nFieldName=TUTAR\r\n"
                          "Properties=TcxCurrencyEditProperties\r\n"
                          "Properties.DisplayFormat=#,##0.00\r\nProperties.Alignment=2\r\n"
                          "Summary.FooterKind=1\r\nSummary.FooterFormat=Toplam: #,##0.00\r\n\r\n";
        TFReportingToolPreview *w = show(d.get(), tvorRTGrid);
        ASSERT_TRUE(w);
        TVorReportGridView *grid = w->cxGrid1;
        const int tutar = grid->columnOf("TUTAR");
        CellRecorder style;
        // grab paints the viewport offscreen, so the recording style sees every visible cell.
        grid->tableView()->setStyle(&style);
        grid->tableView()->viewport()->grab();
        const auto cell = style.cells.value({ 1, tutar });
        // Row index 1 is ID 2. The expected text uses '.' for thousands and ',' for decimals, as
        // the format settings in force give.
        EXPECT_EQ(cell.text, "2.500,00");
        EXPECT_EQ(cell.alignment, Qt::AlignHCenter);
        EXPECT_EQ(grid->displayText(0, tutar), "1.250,00") << "what prints and exports read";
        // The footer sums all six rows: 262.5 * 100 = 26250, written as "Toplam: 26.250,00".
        EXPECT_EQ(grid->footerText(tutar), "Toplam: 26.250,00");
        // The recording style is a local object, so the view is set back to the application style
        // before the local goes out of scope.
        grid->tableView()->setStyle(nullptr);
        delete w;
    }
}

TEST_F(PreviewWindowTest, TheGridsPdfIsItsPrintPreviewWrittenToAFile)
{
    // Reads the "Pages:" line of pdfinfo's output; mid(6) skips that six-character label. A
    // missing line gives 0.
    const auto pages = [](const QString &path) {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), { path });
        p.waitForFinished(30000);
        for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
            if (line.startsWith(u"Pages:"))
                return line.mid(6).trimmed().toInt();
        return 0;
    };
    // 216 rows: several pages.
    auto d = designer("SELECT A.ID, A.ADI, B.TUTAR FROM SATIS A, SATIS B, SATIS C", "");
    TFReportingToolPreview *w = show(d.get(), tvorRTGrid);
    ASSERT_TRUE(w);
    // The preview goes through the printer hook to print1.pdf. The PDF export goes through the
    // file hook to out<asked>.pdf.
    button(w, "APreview")->click();
    button(w, "APdf")->click();
    const QString preview = folder.filePath("print1.pdf");
    const QString pdf = folder.filePath(QStringLiteral("out%1.pdf").arg(asked));
    ASSERT_TRUE(QFile::exists(preview));
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_GT(pages(preview), 2);
    EXPECT_EQ(pages(pdf), pages(preview));
    // The same page count and text show the export is the preview written to a file.
    EXPECT_EQ(pdfText(pdf), pdfText(preview));
}

TEST_F(PreviewWindowTest, TheMailedReportsFileKeepsTheCaptionsTurkishLetters)
{
    auto d = designer(Sql, "");
    d->setReportCaption(QStringLiteral("Küçük Liste: İğne/Şiş"));
    TFReportingToolPreview *w = show(d.get(), tvorRTGrid);
    ASSERT_TRUE(w);
    button(w, "AMailFR")->click();
    ASSERT_EQ(mailed.size(), 1);
    // ':' and '/' in the caption each become '_' while the Turkish letters stay; a '-' and more
    // follow in the name.
    EXPECT_TRUE(QFileInfo(mailed.first()).fileName().startsWith(u"Küçük Liste_ İğne_Şiş-"))
        << mailed.first().toStdString();
}

TEST_F(PreviewWindowTest, FiltreleKeepsTheUsersGroupingAndSortInEveryMode)
{
    for (const char *keys : { "ID", "" }) {
        SCOPED_TRACE(keys);
        auto d = designer(Sql, keys);
        TFReportingToolPreview *w = show(d.get(), tvorRTGrid);
        ASSERT_TRUE(w);
        TVorReportGridView *grid = w->cxGrid1;
        // The grouping and sort are set before ARefresh reads the rows again, and must still be in
        // place afterwards with all six rows.
        grid->setGroupedFields({ QStringLiteral("ADI") });
        grid->sortByColumn(grid->columnOf("TUTAR"), false, Qt::DescendingOrder);
        whenModal("FReportingToolFilter",
            [](QWidget *m) { m->findChild<QAbstractButton *>("btnOk")->click(); });
        button(w, "ARefresh")->click();
        EXPECT_EQ(grid->groupedFields(), QStringList({ "ADI" }));
        ASSERT_EQ(grid->sortedColumns().size(), 1);
        EXPECT_EQ(grid->sortedColumns().at(0).fieldName, "TUTAR");
        EXPECT_EQ(rowCountText(w), "Kayıt Sayısı : 6");
        delete w;
    }
}

TEST_F(PreviewWindowTest, ExportsAndGroupHeadersShowALookupsTextAndACheckBoxAsTheGridDoes)
{
    // A seller table for the lookup: key 1 shows "Birinci", key 2 shows "İkinci".
    db->execute("CREATE TABLE SATICI (KODU INT, ADI NVARCHAR(20))");
    db->execute("INSERT INTO SATICI VALUES (1, 'Birinci'), (2, 'İkinci')");
    for (const char *keys : { "ID", "" }) {
        SCOPED_TRACE(keys);
        auto d = designer(
            "SELECT ID, ID % 2 + 1 AS SATICI, ID % 2 AS AKTIF FROM SATIS ORDER BY ID", keys);
        // The design makes SATICI a lookup on KODU showing ADI, and AKTIF a checkbox.
        d->GridDesign() = "\xEF\xBB\xBF[SATICI]\r\nProperties=TcxLookupComboBoxProperties\r\n"
                          "AlternateCaption=SATICI\r\nProperties.KeyFieldNames=KODU\r\n"
                          "Properties.ListFieldNames=ADI\r\n\r\n"
                          "[AKTIF]\r\nProperties=TcxCheckBoxProperties\r\n\r\n";
        TFReportingToolPreview *w = show(d.get(), tvorRTGrid);
        ASSERT_TRUE(w);
        TVorReportGridView *grid = w->cxGrid1;
        const int satici = grid->columnOf("SATICI"), aktif = grid->columnOf("AKTIF");
        // Row 1 (ID 1): seller 2, ticked.
        EXPECT_EQ(grid->displayText(0, satici), "İkinci");
        EXPECT_EQ(grid->displayText(0, aktif), "☑");
        button(w, "AHtml")->click();
        QFile html(folder.filePath(QStringLiteral("out%1.html").arg(asked)));
        ASSERT_TRUE(html.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(html.readAll());
        EXPECT_TRUE(page.contains("<td>İkinci</td>")) << page.toStdString();
        EXPECT_TRUE(page.contains("<td>☑</td>"));
        // A cell pair "2" then "1" would be ID 1's raw seller key and flag instead of their words.
        EXPECT_FALSE(page.contains("<td>2</td><td>1</td>")) << "no keys where the grid shows words";
        grid->setGroupedFields({ QStringLiteral("SATICI") });
        // Grouping swaps the view's model for a group model; its first header must name one of the
        // two sellers.
        const auto *groups = qobject_cast<grid::GroupModel *>(grid->viewModel());
        ASSERT_TRUE(groups);
        EXPECT_TRUE(
            groups->headerText(0).contains("Birinci") || groups->headerText(0).contains("İkinci"))
            << groups->headerText(0).toStdString();
        // The band report made from the grid prints the same words.
        ui::guarded([&] { button(w, "mnuCreateFRDesing")->click(); });
        auto *pane = w->findChild<report::PreviewWindow *>("frxPreview1");
        ASSERT_TRUE(pane);
        ASSERT_GT(pane->report().pageCount(), 0);
        const QStringList texts = pane->report().pageTexts(0);
        // The band report made from the grouped grid prints both sellers' names in the group
        // headers and both box marks on page 1, never the raw keys or flags.
        EXPECT_TRUE(texts.contains("Satici : Birinci")) << texts.join(" | ").toStdString();
        EXPECT_TRUE(texts.contains("Satici : İkinci"));
        EXPECT_TRUE(texts.contains("☑"));
        EXPECT_TRUE(texts.contains("☐"));
        for (const char *raw : { "True", "False", "Satici : 1", "Satici : 2" })
            EXPECT_FALSE(texts.contains(raw)) << raw;
        delete w;
    }
}

TEST_F(PreviewWindowTest, ServerModePagesFromTheDatabaseAndCountsOnce)
{
    auto d = designer(Sql, "ID");
    TFReportingToolPreview *w = show(d.get(), tvorRTGrid);
    ASSERT_TRUE(w && w->ServerMode());
    // In server mode the table view reads directly from the grid's ServerModel.
    EXPECT_EQ(w->cxGrid1->tableView()->model(), w->cxGrid1->ServerModel);
    EXPECT_EQ(rowCountText(w), "Kayıt Sayısı : 6");
    w->cxGrid1->sortByColumn(w->cxGrid1->columnOf("TUTAR"), false, Qt::DescendingOrder);
    // Sorting by TUTAR descending puts ID 6 first, whose TUTAR of 75 is the highest.
    EXPECT_EQ(w->cxGrid1->ServerModel->value(0, 0).toInt(), 6);
    EXPECT_FALSE(w->cxGrid1->ServerModel->selectSql().contains("ORDER BY ID)"));
}

TEST_F(PreviewWindowTest, ACheckBoxColumnReadsNullAsUncheckedAndOneAsChecked)
{
    for (const char *keys : { "ID", "" }) {
        // ID 1 gives 0, ID 2 gives 1, ID 3 gives NULL and ID 4 gives 1, so the expected boxes are
        // empty, ticked, empty, ticked.
        auto d = designer("SELECT ID, CASE WHEN ID % 2 = 0 THEN 1 WHEN ID = 3 THEN NULL ELSE 0 "
                          "END AS AKTIF FROM SATIS ORDER BY ID",
            keys);
        d->GridDesign() = "\xEF\xBB\xBF[AKTIF]\r\nProperties=TcxCheckBoxProperties\r\n\r\n";
        TFReportingToolPreview *w = show(d.get(), tvorRTGrid);
        ASSERT_TRUE(w);
        QTableView *table = w->cxGrid1->tableView();
        const int col = w->cxGrid1->columnOf("AKTIF");
        // The checkbox column has its own styled delegate. Its displayText turns each stored value
        // into a box mark and is asked directly for the first four rows.
        auto *delegate = qobject_cast<QStyledItemDelegate *>(table->itemDelegateForColumn(col));
        ASSERT_TRUE(delegate) << keys;
        QStringList shown;
        for (int r = 0; r < 4; ++r)
            shown << delegate->displayText(table->model()->index(r, col).data(), QLocale());
        EXPECT_EQ(shown, QStringList({ "☐", "☑", "☐", "☑" })) << keys;
        delete w;
    }
}

TEST_F(PreviewWindowTest, TheTypesWithoutAWindowDoTheirWorkAndClose)
{
    auto d = designer(Sql, "");
    // tvorRTGridPre prints without keeping a window. The printer hook writes print1.pdf and the
    // window goes after the deferred deletes.
    QPointer<TFReportingToolPreview> w = show(d.get(), tvorRTGridPre);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    ASSERT_EQ(printed, 1);
    const QString text = pdfText(folder.filePath("print1.pdf"));
    EXPECT_TRUE(text.contains("Günlük Satış")) << text.toStdString();
    EXPECT_TRUE(text.contains("Ayşe")) << text.toStdString();

    // tvorRTExcel writes a workbook, hands it to the open hook and closes. The same definition is
    // reused.
    w = show(d.get(), tvorRTExcel);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().endsWith(".xlsx")) << "an .xls name is written as .xlsx";
    EXPECT_TRUE(QFile::exists(opened.first()));
}

TEST_F(PreviewWindowTest, ZoomIsClampedAndReadFromTheBox)
{
    auto d = designer(Sql, "");
    TFReportingToolPreview *w = show(d.get(), tvorRTDynLaser);
    ASSERT_TRUE(w && w->frxPreview1);
    auto *box = w->findChild<QComboBox *>("ZoomCB");
    ASSERT_TRUE(box);
    QStringList choices;
    for (int i = 0; i < box->count(); ++i)
        choices << box->itemText(i);
    EXPECT_EQ(choices,
        QStringList(
            { "25%", "50%", "75%", "100%", "150%", "200%", "Sayfa Genişliği", "Tam Sayfa" }));
    // Item 7 is "Tam Sayfa", which sets the whole-page zoom mode.
    emit box->textActivated(box->itemText(7));
    EXPECT_EQ(w->frxPreview1->zoomMode(), report::PreviewWindow::ZoomMode::WholePage);
    // "150 %", with its space, is read as 1.5. An empty text leaves the zoom as it was.
    w->ZoomChosen("150 %");
    EXPECT_DOUBLE_EQ(w->frxPreview1->zoom(), 1.5);
    w->ZoomChosen("");
    EXPECT_DOUBLE_EQ(w->frxPreview1->zoom(), 1.5);
    // Twenty zoom-out steps from 1.5 must stop at no less than 0.25, the smallest choice in the
    // box.
    for (int i = 0; i < 20; ++i)
        button(w, "AZoomOut")->click();
    EXPECT_GT(w->frxPreview1->zoom(), 0.0);
    EXPECT_GE(w->frxPreview1->zoom(), 0.25);
}

TEST_F(PreviewWindowTest, TheSpreadsheetShowsThisRunsRowsFromAPrivateFile)
{
    auto d = designer(Sql, "");
    TFReportingToolPreview *w = show(d.get(), tvorRTGrid);
    ASSERT_TRUE(w);
    // Ribbon page 2 holds the spreadsheet, filled with this window's rows when shown.
    w->findChild<QTabWidget *>("Ribbon")->setCurrentIndex(2);
    auto *sheet = w->findChild<QTableView *>("dxSpreadSheet1");
    // Row 0 holds the captions.
    ASSERT_EQ(sheet->model()->rowCount(), 7); // captions and six rows
    // Row 1 is ID 1; column 2 is ADI and column 4 is TUTAR.
    EXPECT_EQ(sheet->model()->index(1, 2).data().toString(), "Ayşe");
    // Numbers come back as numbers, not as their text.
    const QVariant amount = sheet->model()->index(1, 4).data();
    EXPECT_EQ(amount.typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(amount.toDouble(), 12.5);
    // Checks the folder holding ExcelFile. Permission bits of 0700 let only the owner read, write
    // or enter it.
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFileInfo(w->ExcelFile()).path().toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A second window has a file of its own.
    auto d2 = designer("SELECT ID, ADI FROM SATIS WHERE ID = 1", "");
    TFReportingToolPreview *w2 = show(d2.get(), tvorRTGrid);
    w2->findChild<QTabWidget *>("Ribbon")->setCurrentIndex(2);
    EXPECT_NE(w2->ExcelFile(), w->ExcelFile());
    EXPECT_EQ(w2->findChild<QTableView *>("dxSpreadSheet1")->model()->rowCount(), 2);
    // "Kaydet" with an .xls name writes .xlsx.
    TFReportingToolPreview::chooseFile
        = [this](const QString &, const QString &) { return folder.filePath("kayit.xls"); };
    button(w, "ASaveExcel")->click();
    EXPECT_TRUE(QFile::exists(folder.filePath("kayit.xlsx")));
}

TEST_F(PreviewWindowTest, TheGeneratedBandReportPrintsCaptionsGroupsTotalsAndPages)
{
    auto d = designer(Sql, "");
    TFReportingToolPreview *w = show(d.get(), tvorRTGrid);
    ASSERT_TRUE(w);
    TVorReportGridView *grid = w->cxGrid1;
    // Renames ADI, hides TARIH, groups by ADI and sums ADET with footers shown, all of which the
    // generated band report must follow.
    grid->setColumnCaption("ADI", "Müşteri");
    grid->setColumnVisible(grid->columnOf("TARIH"), false);
    grid->setGroupedFields({ "ADI" });
    grid->setColumnSummary("ADET", grid::SummaryKind::Sum);
    grid->setFooterVisible(true);
    grid->setGroupFooters(grid::GridView::Visibility::Always);
    // ADET's Tag is read before generation and compared after, since generation must leave it
    // unchanged.
    const int tagBefore = grid->Column("ADET")->Tag;
    // A grouped field the grid also sorts by is ordered once (the server refuses it twice).
    grid->sortByColumn(grid->columnOf("ADI"), false, Qt::DescendingOrder);
    const QString band = w->BandReportSql();
    // +10 skips " ORDER BY ", which has ten characters, leaving the column list after its last
    // occurrence.
    const QString order = band.mid(band.lastIndexOf(" ORDER BY ") + 10);
    EXPECT_TRUE(order.startsWith("[ADI] DESC")) << band.toStdString();
    // repeatedOrderColumns lists columns named more than once in the order; this list must be
    // empty.
    EXPECT_TRUE(db::repeatedOrderColumns(order).isEmpty()) << band.toStdString();
    button(w, "mnuCreateFRDesing")->click();
    ASSERT_TRUE(w->frxPreview1);
    EXPECT_EQ(grid->Column("ADET")->Tag, tagBefore) << "the filter's tags stay";
    EXPECT_TRUE(TfReportToolDM::Instance()->ColumnLeft.contains("ADET"));
    const QString pdf = folder.filePath("band.pdf");
    // The generated pages are exported to PDF so their text can be read back with pdftotext.
    w->frxPreview1->exportTo("PDF", pdf);
    const QString text = pdfText(pdf);
    for (const char *expected : { "Günlük Satış", "Müşteri", "Adet", "Müşteri : Ali",
             "Müşteri : Ayşe", "Listelenen 6", "Sayfa : 1/1" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
    // Ali's rows sum as shown below. The other groups are Ayşe with 3 + 15 = 18 and Can with 9,
    // for 63 in all.
    EXPECT_FALSE(text.contains("Tarih")) << "a hidden column is not printed";
    // Ali's three rows sum to 3*2 + 3*4 + 3*6 = 36; the whole to 63.
    EXPECT_TRUE(text.contains("36")) << text.toStdString();
    EXPECT_TRUE(text.contains("63")) << text.toStdString();

    // For design: the definition holds the generated design, and the designer's save stores
    // what it was given.
    w->Designer->FastReportDesign().clear();
    TfReportToolDM::Instance()->ACreateFRDesingExecute(w->Designer, 0, true);
    EXPECT_GT(w->Designer->FastReportDesign().size(), 10);
    EXPECT_TRUE(w->Designer->FastReportDesign().contains("Listelenen"));
    // Generation opened one designer window. Its save handler, called with the window's design,
    // must write that design back into the definition.
    QList<QPointer<QWidget>> designers;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<report::DesignerWindow *>(top))
            designers << top;
    ASSERT_EQ(designers.size(), 1);
    auto *window = static_cast<report::DesignerWindow *>(designers.first().data());
    ASSERT_TRUE(window->saveHandler);
    w->Designer->FastReportDesign().clear();
    EXPECT_TRUE(window->saveHandler(window->design()));
    EXPECT_TRUE(w->Designer->FastReportDesign().contains("MasterData"));
    // The window is deleted and the shared DM's design target reset, so the next test does not
    // start with this definition.
    delete window;
    TfReportToolDM::Instance()->SetReportDesign(nullptr);
}

TEST_F(PreviewWindowTest, SavingAGeneratedDesignWithoutADefinitionIsRefused)
{
    TfReportToolDM *dm = TfReportToolDM::Instance();
    // With no target definition, saving is refused and the user is told.
    dm->SetReportDesign(nullptr);
    EXPECT_FALSE(dm->frxDesigner1SaveReport(report::Report(), false));
    EXPECT_FALSE(recorder().texts().isEmpty());
    auto d = designer(Sql, "");
    // With a target set, the same call stores the design into that definition.
    dm->SetReportDesign(d.get());
    EXPECT_TRUE(dm->frxDesigner1SaveReport(report::Report(), false));
    EXPECT_GT(d->FastReportDesign().size(), 10);
    dm->SetReportDesign(nullptr);
}

// A workbook another program left in the report's place: a cell reference past an Excel sheet,
// or one that would make the grid the size of the sheet, is refused in words; the rest reads.
TEST(WorkbookReader, CellReferencesStayWithinASheet)
{
    // The test workbook is packed with the zip program, so the test is skipped without it.
    if (QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty())
        GTEST_SKIP() << "zip is not installed";
    // Each case is the sheetData of one sheet, and read says whether it must load or be refused.
    const struct
    {
        const char *name;
        const char *rows;
        bool read;
    } cases[] = {
        { "two cells", "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>",
            true },
        { "rows without numbers", "<row><c><v>1</v></c></row><row><c r=\"C2\"><v>2</v></c></row>",
            true },
        { "column past XFD", "<row r=\"1\"><c r=\"ZZZZZZZZZZZZ1\"><v>1</v></c></row>", false },
        { "row past the sheet", "<row r=\"999999999\"><c r=\"A999999999\"><v>1</v></c></row>",
            false },
        { "last cell of a sheet", "<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>",
            false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // Builds a minimal workbook: one sheet XML under xl/worksheets, packed as k.xlsx.
        QDir().mkpath(dir.filePath("xl/worksheets"));
        QFile sheet(dir.filePath("xl/worksheets/sheet1.xml"));
        ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
        sheet.write(QByteArray("<?xml version=\"1.0\"?><worksheet><sheetData>") + c.rows
            + "</sheetData></worksheet>");
        sheet.close();
        QProcess zip;
        zip.setWorkingDirectory(dir.path());
        // zip runs inside the temporary folder, so archive paths start at xl/.
        zip.start(QStringLiteral("zip"), { QStringLiteral("-qr"), QStringLiteral("k.xlsx"),
                                             QStringLiteral("xl") });
        ASSERT_TRUE(zip.waitForFinished(30000));
        QStandardItemModel model;
        if (c.read) {
            EXPECT_NO_THROW(LoadWorkbookIntoModel(dir.filePath("k.xlsx"), &model));
            // "two cells" reads as one row. "rows without numbers" reads as two, the second from
            // C2; the first letter of the case name picks which.
            EXPECT_EQ(model.rowCount(), c.name[0] == 't' ? 1 : 2);
        } else {
            // A refused workbook must throw with "sınırlarını aşıyor" in its message and leave the
            // model without rows.
            try {
                LoadWorkbookIntoModel(dir.filePath("k.xlsx"), &model);
                ADD_FAILURE() << "read";
            } catch (const std::exception &e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains("sınırlarını aşıyor")) << e.what();
            }
            EXPECT_EQ(model.rowCount(), 0);
        }
    }
}

} // namespace
