// The reporting tool's window over the set-up database of a test station: the tree of a module's
// definitions with the user's rights, its commands and what they store, running a report through
// the filter dialog into its result, one definition in design mode, the download from the
// central store, the central store's gate; and every command pressed in each state.

#include "core/SDM.h"
#include "data/DMStdTablo.h"
#include "data/VorlaneDB.h"
#include "forms/FormMLU.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Dialect.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/grid/FilterCriteria.h"
#include "platform/grid/GridView.h"
#include "platform/report/Fr3.h"
#include "platform/report/PreviewWindow.h"
#include "platform/sys/FormatSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/ModalResult.h"
#include "reporting/FReportRights.h"
#include "reporting/FReportingToolFilter.h"
#include "reporting/FReportingToolMain.h"
#include "reporting/FReportingToolPreview.h"
#include "reporting/ReportGrid.h"
#include "reporting/ReportingTableWizard.h"
#include "reporting/frmDesign.h"
#include "reporting/frmFilterUi.h"
#include "reporting/frmTreeUi.h"
#include "tests/reporting/ReportingFixture.h"
#include "tests/support/DialogDriver.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A part of the window by its component name.
template <class T> T *part(const QWidget *w, const char *name)
{
    // Finds a descendant by object name. A missing part records a failure carrying the name and
    // still returns null.
    T *p = w->findChild<T *>(QLatin1String(name));
    EXPECT_TRUE(p) << name;
    return p;
}

// Fixed GUIDs for the RT_REPORTS rows that fillStore writes. Tree nodes are found again by them
// through GuidRole. kBroken is only inserted by the tests that need a failing report.
const char *const kCategory = "{11111111-1111-1111-1111-111111111111}";
const char *const kReport = "{22222222-2222-2222-2222-222222222222}";
const char *const kNoSql = "{33333333-3333-3333-3333-333333333333}";
const char *const kHidden = "{44444444-4444-4444-4444-444444444444}";
const char *const kOther = "{55555555-5555-5555-5555-555555555555}";
const char *const kBroken = "{66666666-6666-6666-6666-666666666666}";

// Sends one KeyPress per character, with key 0 and the character as text, so the widget receives
// typing rather than a setText call.
void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
    }
}

void closePreviews()
{
    // Previews are gathered as QPointers before any is deleted. If deleting one destroys another,
    // that pointer turns null and deleting null does nothing.
    QList<QPointer<QWidget>> previews;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<TFReportingToolPreview *>(top))
            previews << top;
    for (const QPointer<QWidget> &p : previews)
        delete p.data();
}

QTreeWidgetItem *node(QTreeWidget *tree, const QString &guid)
{
    // Walks every item, nested ones included, and returns the first whose GuidRole data equals
    // guid, or null when none does.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, TfrmTree::GuidRole).toString() == guid)
            return *it;
    return nullptr;
}

// Every command on the window's ribbon tabs, once each, and "Action1".
QList<QAction *> ribbonCommands(TFReportingToolMain *w)
{
    // Actions are collected bar by bar in a fixed order, so an index into the list names the same
    // command in another window built the same way. The every-command test depends on this.
    QList<QAction *> actions;
    for (QToolBar *bar : { part<QToolBar>(w, "rTabTreeMain"), part<QToolBar>(w, "rTabDesign"),
             part<QToolBar>(w, "rTabGridTasarim"), part<QToolBar>(w, "rTabTree"),
             part<QToolBar>(w, "rTabTreeDesign"), part<QToolBar>(w, "rTabServis") })
        for (QAction *a : TFReportingToolMain::RibbonActions(bar))
            if (!actions.contains(a))
                actions << a;
    // Action1 is appended after the ribbon commands, so it is always the last entry.
    actions << part<QAction>(w, "Action1");
    return actions;
}

struct ReportingToolTest : ReportingFixture
{
    void SetUp() override
    {
        ReportingFixture::SetUp();
        // G1 is the user the tool opens for, and the user fillStore's rights row hides kHidden
        // from.
        sdm().UserG = QStringLiteral("G1");
        // Three sales with ADET 5, 9 and 12, which add up to 26. The footer sum test checks that
        // number.
        db->execute("CREATE TABLE SATIS (ID INTEGER PRIMARY KEY, TARIH DATETIME, ADI NVARCHAR(30), "
                    "ADET INT)");
        db->execute("INSERT INTO SATIS VALUES (1,'2024-05-16 10:00:00','Ayşe',5)");
        db->execute("INSERT INTO SATIS VALUES (2,'2024-05-17 08:00:00','Ali',9)");
        db->execute("INSERT INTO SATIS VALUES (3,'2024-05-17 18:45:00','Can',12)");
        fillStore(QStringLiteral("DARVOSETUP"));
        // The input dialog is answered from `inputs` in order. Once the list is empty it returns
        // false, as a cancelled dialog would. Tests push a title, such as a copy's name, before
        // triggering the command that asks.
        TFormML::inputQuery() = [this](QWidget *, const QString &, const QString &, QString &v) {
            if (inputs.isEmpty())
                return false;
            v = inputs.takeFirst();
            return true;
        };
        // Free conditions, report design and the central store gate are all allowed here. The gate
        // reads centralAllowed each time it is called, so a test can flip it between presses.
        TfrmFilter::CanUseFreeCondition() = [] { return true; };
        TVorReportDesigner::CanDesignReports = [] { return true; };
        CentralStoreGate() = [this] { return centralAllowed; };
    }
    void TearDown() override
    {
        // Every TFormML window still open is deleted first. The hooks are then put back to their
        // station defaults, so a later test does not inherit this fixture's permissive answers or
        // its central connection.
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFormML *>(w))
                windows << w;
        for (const QPointer<QWidget> &w : windows)
            delete w.data();
        TFormML::inputQuery() = nullptr;
        TVorReportDesigner::CanDesignReports = nullptr;
        TVorReportDesigner::CentralConnection = nullptr;
        TVorReportDesigner::AskAccessCode = nullptr;
        TfrmFilter::CanUseFreeCondition() = [] { return MayDesignReports(); };
        CentralStoreGate() = [] { return MayDesignReports() || FSDM->AskTechnicianCode(); };
        // Calls HotelFixture::TearDown directly.
        HotelFixture::TearDown();
    }
    // A category with two reports (one without SQL), a report hidden from G1, a second category.
    void fillStore(const QString &dbName)
    {
        // A database-qualified name such as DARVOSETUP..RT_REPORTS, so the same code can fill the
        // set-up store or another one.
        const QString t = dbName + "..RT_REPORTS";
        // Both tables are emptied first, so each call starts from exactly these five rows and one
        // rights row, whatever a previous step moved or stored.
        db->execute("DELETE FROM " + t);
        db->execute("DELETE FROM " + dbName + "..RT_USERRIGHTS");
        // Every row gets MODULEID 0 and DEFAULTFORMAT 0. A null sql pointer binds a null QVariant,
        // which the categories use; kNoSql passes an empty text instead.
        const auto row = [&](const char *guid, const char *master, int type, const char *title,
                             const char *sql, int order) {
            db->execute("INSERT INTO " + t
                    + " (GUID, MASTERGUID, REPORTTYPE, TITLE, SQL, MODULEID, "
                      "ORDERNO, DEFAULTFORMAT) VALUES (?,?,?,?,?,0,?,0)",
                { guid, master, type, QString::fromUtf8(title),
                    sql ? QVariant(QString::fromUtf8(sql)) : QVariant(), order });
        };
        row(kCategory, "", 0, "Satış Raporları", nullptr, 1);
        row(kReport, kCategory, 1, "Günlük Satış", "SELECT ID, TARIH, ADI, ADET FROM SATIS", 2);
        row(kNoSql, kCategory, 1, "Boş Rapor", "", 3);
        row(kHidden, kCategory, 1, "Gizli Rapor", "SELECT 1 AS A", 4);
        row(kOther, "", 0, "Diğer", nullptr, 5);
        // The rights row refers to a report by its REPORTID, not its GUID, so the id is read back
        // after the insert.
        const int hidden
            = db->scalar("SELECT REPORTID FROM " + t + " WHERE GUID = ?", { kHidden }).toInt();
        // A RIGHTS 0 row for G1. This row is why the first test sees only two children under the
        // category.
        db->execute("INSERT INTO " + dbName
                + "..RT_USERRIGHTS (USERCODE, RIGHTS, REPORTID) "
                  "VALUES ('G1', 0, ?)",
            { hidden });
    }
    // Returns one column of the row with the given GUID as a string. A NULL column reads as an
    // empty string through QVariant::toString.
    QString value(const QString &column, const char *guid, const QString &dbName = "DARVOSETUP")
    {
        return db
            ->scalar(
                "SELECT " + column + " FROM " + dbName + "..RT_REPORTS WHERE GUID = ?", { guid })
            .toString();
    }
    // The where text is joined into the statement as it stands. Callers pass only literal
    // conditions.
    int count(const QString &where = "1=1", const QString &dbName = "DARVOSETUP")
    {
        return db->scalar("SELECT COUNT(*) FROM " + dbName + "..RT_REPORTS WHERE " + where).toInt();
    }
    // Opens the tool for module 0 on DARVOSETUP for user G1. The first test shows that a second
    // call returns the same window.
    TFReportingToolMain *open()
    {
        return TFReportingToolMain::ShowReports(db, 0, "DARVOSETUP", nullptr, "G1");
    }
    // The central store: a second set-up database file beside the first.
    void makeCentralStore()
    {
        // Both connections are closed before the copy, so no connection has the set-up file open
        // while it is duplicated.
        db->close();
        sdm().DBSetup->close();
        // QFile::copy does not overwrite an existing file, so a leftover STD_REPORTS file makes
        // this assertion stop the setup.
        ASSERT_TRUE(QFile::copy(path("DB/DARVOSETUP.sqlite"), path("DB/STD_REPORTS.sqlite")));
        db->open();
        // Any BeforeConnect hook on the central connection is dropped before it is repointed. One
        // test installs its own hook afterwards to count connects.
        sdm().dbVORLANE->BeforeConnect = nullptr;
        QString text = db->connectionString();
        // Only the Initial Catalog is swapped, so dbVORLANE reaches STD_REPORTS with every other
        // setting of the company connection.
        text.replace(QRegularExpression("Initial Catalog=[^;]*"), "Initial Catalog=STD_REPORTS");
        sdm().dbVORLANE->setConnectionString(text);
        sdm().dbVORLANE->open();
    }
    // The central store made, and the designer's connection to it going there.
    void connectToCentralStore()
    {
        makeCentralStore();
        const QString central = sdm().dbVORLANE->connectionString();
        // The factory captures the central connection string by value and builds a new connection,
        // based in the program folder, on every call.
        TVorReportDesigner::CentralConnection = [central] {
            auto c = std::make_unique<db::Connection>();
            c->setBaseFolder(TFSDM::ProgramFolderPath());
            c->setConnectionString(central);
            return c;
        };
    }

    QStringList inputs;
    bool centralAllowed = false;
};

TEST_F(ReportingToolTest, TheTreeShowsTheModulesReportsTheUserMaySee)
{
    TFReportingToolMain *w = open();
    EXPECT_EQ(w->windowTitle(), "Raporlama Aracı");
    QTreeWidget *tree = part<TfrmTree>(w, "frmTree1")->ui->TTree;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Satış Raporları");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "Diğer");
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2); // the hidden one is left out
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "Günlük Satış");
    // At start only the tree's main tab is shown; the design, grid, tree, tree-design and service
    // tabs stay hidden.
    EXPECT_TRUE(w->isTabShown(part<QToolBar>(w, "rTabTreeMain")));
    for (QToolBar *hidden : { part<QToolBar>(w, "rTabDesign"), part<QToolBar>(w, "rTabGridTasarim"),
             part<QToolBar>(w, "rTabTree"), part<QToolBar>(w, "rTabTreeDesign"),
             part<QToolBar>(w, "rTabServis") })
        EXPECT_FALSE(w->isTabShown(hidden)) << hidden->objectName().toStdString();
    // A second call only brings it forward.
    EXPECT_EQ(TFReportingToolMain::ShowReports(db, 7, "STD_REPORTS", nullptr, "X"), w);
    // The module, store and user of the second call are not applied: the title stays the local
    // tool's title.
    EXPECT_EQ(w->windowTitle(), "Raporlama Aracı");
    w->close();
    // Closing the window clears the single instance, so the next open() builds a new one.
    EXPECT_EQ(TFReportingToolMain::Instance(), nullptr);
}

// "Yukarı" and "Aşağı" move a node one place among its siblings, stored in that order, and
// leave the first and the last where they are.
TEST_F(ReportingToolTest, MovingUpOrDownStaysAmongTheSiblingsAndStopsAtTheirEnds)
{
    const QStringList categories = { "Satış Raporları", "Diğer" };
    const QStringList reports = { "Günlük Satış", "Boş Rapor" };
    const QStringList swappedCategories = { "Diğer", "Satış Raporları" };
    const QStringList swappedReports = { "Boş Rapor", "Günlük Satış" };
    // Each case names the node to move, the direction, and the expected titles of the top level
    // and of the category's children. For example, kReport down swaps "Günlük Satış" and "Boş
    // Rapor", and kOther down stays put because it is already last.
    const struct
    {
        const char *guid;
        bool up;
        QStringList top, children;
    } cases[] = {
        { kReport, true, categories, reports }, // the first stays
        { kReport, false, categories, swappedReports },
        { kNoSql, true, categories, swappedReports },
        { kNoSql, false, categories, reports }, // the last stays
        { kCategory, true, categories, reports },
        { kCategory, false, swappedCategories, reports },
        { kOther, false, categories, reports },
    };
    const auto titles = [](QTreeWidget *tree, QTreeWidgetItem *parent) {
        QStringList out;
        const int n = parent ? parent->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < n; ++i)
            out << (parent ? parent->child(i) : tree->topLevelItem(i))->text(0);
        return out;
    };
    // The store is refilled for each case, because the previous case stored its moved order.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.guid) + (c.up ? " up" : " down"));
        fillStore("DARVOSETUP");
        TFReportingToolMain *w = open();
        TfrmTree *t = part<TfrmTree>(w, "frmTree1");
        QTreeWidget *tree = t->ui->TTree;
        tree->setCurrentItem(node(tree, c.guid));
        (c.up ? t->ATreeMoveUp : t->ATreeMoveDown)->trigger();
        // After the move the same node stays current, so repeated presses keep moving it.
        EXPECT_EQ(tree->currentItem(), node(tree, c.guid));
        EXPECT_EQ(titles(tree, nullptr), c.top);
        EXPECT_EQ(titles(tree, node(tree, kCategory)), c.children);
        w->close();
        // Opened again, the tree reads back as it was shown.
        w = open();
        tree = part<TfrmTree>(w, "frmTree1")->ui->TTree;
        EXPECT_EQ(titles(tree, nullptr), c.top);
        EXPECT_EQ(titles(tree, node(tree, kCategory)), c.children);
        w->close();
    }
}

TEST_F(ReportingToolTest, ArrangingTheTreeStoresTitlesParentsAndOrder)
{
    TFReportingToolMain *w = open();
    TfrmTree *t = part<TfrmTree>(w, "frmTree1");
    QTreeWidget *tree = t->ui->TTree;

    // Move the second report up, then out of its category.
    tree->setCurrentItem(node(tree, kNoSql));
    t->ATreeMoveUp->trigger();
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "Boş Rapor");
    t->ATreeMoveLeft->trigger();
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Boş Rapor");
    // Moved out of its category, the report has no parent GUID and ORDERNO 0, since it is now the
    // first top-level node.
    EXPECT_EQ(value("MASTERGUID", kNoSql), "");
    EXPECT_EQ(value("ORDERNO", kNoSql), "0");
    t->ATreeMoveLeft->trigger(); // a top-level node stays
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Boş Rapor");

    // A new category is stored only when its title is given.
    tree->setCurrentItem(node(tree, kOther));
    const int before = count();
    t->ATreeNewSubNode->trigger();
    QTreeWidgetItem *fresh = tree->currentItem();
    ASSERT_TRUE(fresh && fresh->parent() == node(tree, kOther));
    // An untitled new sub-node adds no row yet.
    EXPECT_EQ(count(), before);
    t->ATreeRename->trigger();
    // Setting the text after ATreeRename is what stores the category, as REPORTTYPE 0 under
    // kOther.
    fresh->setText(0, "Aylık");
    EXPECT_EQ(count("TITLE = 'Aylık' AND REPORTTYPE = 0"), 1);
    EXPECT_EQ(value("MASTERGUID", fresh->data(0, TfrmTree::GuidRole).toString().toUtf8()), kOther);

    // Copy: a new row with every column, the typed title and no RPR name.
    db->execute(
        "UPDATE DARVOSETUP..RT_REPORTS SET RPRNAME = 'ESKI.RPR', KEYFIELDS = 'ID' WHERE GUID = ?",
        { kReport });
    tree->setCurrentItem(node(tree, kReport));
    inputs << "Günlük Satış (2)";
    t->ATreeCloneReport->trigger();
    EXPECT_EQ(recorder().texts().last(), "Kopya rapor oluşturuldu!");
    // The GUID <> condition leaves the source row out, so a count of 1 means exactly one new row
    // carries the copied SQL and KEYFIELDS with a null RPRNAME.
    EXPECT_EQ(count("TITLE = 'Günlük Satış (2)' AND RPRNAME IS NULL AND KEYFIELDS = 'ID' AND "
                    "SQL = 'SELECT ID, TARIH, ADI, ADET FROM SATIS' AND GUID <> '"
                  + QString(kReport) + "'"),
        1);

    // Delete asks; "No" leaves the row, "Yes" removes the category's row only.
    tree->setCurrentItem(node(tree, kCategory));
    // The delete question is answered No, so the category row must still be there.
    recorder().answer(mrNo);
    ui::guarded([&] { t->ATreeDeleteNode->trigger(); });
    EXPECT_EQ(count("GUID = '" + QString(kCategory) + "'"), 1);
    recorder().answer(mrYes);
    ui::guarded([&] { t->ATreeDeleteNode->trigger(); });
    EXPECT_EQ(count("GUID = '" + QString(kCategory) + "'"), 0);
    // The category's report keeps its row in the store, yet no node shows it in the tree after the
    // delete.
    EXPECT_EQ(count("GUID = '" + QString(kReport) + "'"), 1);
    EXPECT_FALSE(node(tree, kReport));

    // Re-numbering follows the tree.
    t->ATreeReorderAll->trigger();
    // Renumbering walks the tree. After the deletes, "Boş Rapor" is the first node (0) and "Diğer"
    // the second (1).
    EXPECT_EQ(value("ORDERNO", kNoSql), "0");
    EXPECT_EQ(value("ORDERNO", kOther), "1");
}

TEST_F(ReportingToolTest, RunningAReportAsksItsCriteriaAndShowsTheResult)
{
    TFReportingToolMain *w = open();
    QTreeWidget *tree = part<TfrmTree>(w, "frmTree1")->ui->TTree;

    tree->setCurrentItem(node(tree, kCategory));
    part<QAction>(w, "mnuRaporla")->trigger(); // a category runs nothing
    EXPECT_TRUE(recorder().messages.isEmpty());

    tree->setCurrentItem(node(tree, kNoSql));
    // cxButton1 is a second way to run the focused report. kNoSql stops with the no-SQL message
    // before any dialog opens.
    part<QPushButton>(w, "cxButton1")->click();
    EXPECT_EQ(recorder().texts().value(0), "Raporun Sql i yok!");

    bool asked = false;
    // The handler runs once the filter dialog goes modal. It sets the first criterion to ADET = 9,
    // shows the report, checks the preview and closes the dialog.
    whenModal("FReportingToolFilter", [&](QWidget *m) {
        auto *dialog = static_cast<TFReportingToolFilter *>(m);
        asked = true;
        EXPECT_EQ(dialog->windowTitle(), "Raporu Yenile");
        EXPECT_TRUE(part<QWidget>(dialog, "pnlReportFormats")->isVisibleTo(dialog));
        EXPECT_FALSE(part<QWidget>(dialog, "Panel1")->isVisibleTo(dialog));
        EXPECT_EQ(dialog->SelectedType(), 0);
        ASSERT_TRUE(dialog->FFilter->ChooseField(0, "ADET"));
        TfrmFilter::SetEditorValue(dialog->FFilter->FirstEditor(0), 9);
        part<QPushButton>(dialog, "btnShowReport")->click();
        // The result shown from the running dialog takes input before the dialog closes.
        // (Qt blocks every window but the modal one and the windows it parents.)
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TFReportingToolPreview *>(top); p && p->isVisible()) {
                EXPECT_EQ(p->parentWidget(), dialog) << "a window the modal dialog blocks";
            }
        // The preview belongs to the dialog while the dialog is open, yet it is a window of its
        // own and visible.
        const auto results = dialog->findChildren<TFReportingToolPreview *>();
        ASSERT_EQ(results.size(), 1);
        EXPECT_TRUE(results.front()->isWindow());
        EXPECT_TRUE(results.front()->isVisible());
        part<QPushButton>(dialog, "btnClose")->click();
    });
    tree->setCurrentItem(node(tree, kReport));
    part<QAction>(w, "mnuRaporla")->trigger();
    EXPECT_TRUE(asked);
    TFReportingToolPreview *preview = nullptr;
    // After the dialog is gone the preview is looked up among the top-level windows, which shows
    // it was not destroyed with the dialog.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TFReportingToolPreview *>(top))
            preview = p;
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isVisible()); // it outlives the dialog it was shown from
    // Only sale 2, Ali with ADET 9, meets the criterion, so the grid shows one row.
    EXPECT_TRUE(preview->FinalSql().contains("[ADET] = 9")) << preview->FinalSql().toStdString();
    ASSERT_TRUE(preview->cxGrid1);
    EXPECT_EQ(preview->cxGrid1->model()->rowCount(), 1);
    EXPECT_EQ(preview->windowTitle(), "Günlük Satış");
}

TEST_F(ReportingToolTest, DesignModeEditsOneDefinitionAndSavesIt)
{
    TVorReportDesigner designer;
    designer.setCnn(db);
    designer.setCnnList(db);
    designer.LoadReport(kReport, false);
    bool shown = false;
    // DesignReport shows the window modally. All editing happens in this handler, and the
    // handler's close ends DesignReport.
    whenModal("FReportingToolMain", [&](QWidget *m) {
        auto *w = static_cast<TFReportingToolMain *>(m);
        shown = true;
        TfrmDesign *d = part<TfrmDesign>(w, "frmDesign1");
        auto *memo = part<QPlainTextEdit>(d, "FMemo");
        EXPECT_TRUE(w->isTabShown(part<QToolBar>(w, "rTabDesign")));
        EXPECT_FALSE(w->isTabShown(part<QToolBar>(w, "rTabTreeMain")));
        EXPECT_FALSE(w->isTabShown(part<QToolBar>(w, "rTabGridTasarim")))
            << "only while the grid has the focus";
        EXPECT_EQ(part<QStackedWidget>(w, "PC")->currentWidget(), part<QWidget>(w, "shtDesign"));
        EXPECT_EQ(memo->toPlainText(), "SELECT ID, TARIH, ADI, ADET FROM SATIS");
        // Saving stays off until something in the definition changes.
        EXPECT_FALSE(d->ASaveReport->isEnabled());

        memo->setPlainText("SELECT ID, ADI FROM SATIS WHERE TARIH<BUGUN");
        d->AExecuteQuery->trigger();
        EXPECT_EQ(d->GridView()->model()->columnCount(), 2);
        EXPECT_EQ(d->GridView()->model()->rowCount(), 1);
        // Appended to the loaded title, giving "Günlük Satış Özet", the caption checked once
        // DesignReport returns.
        typeText(part<QLineEdit>(d, "txtReportTitle"), " Özet");
        // The grid's own tab comes with the grid's focus.
        d->GridView()->tableView()->setFocus();
        part<TfrmDesign>(w, "frmDesign1")->OnGridEnter();
        EXPECT_TRUE(w->isTabShown(part<QToolBar>(w, "rTabGridTasarim")));
        // Two moves to the next column leave column 1 focused, and the caption box edits that
        // column.
        d->AFocusNextColumn->trigger();
        d->AFocusNextColumn->trigger();
        EXPECT_EQ(d->FocusedColumn(), 1);
        // The box is cleared before typing, so the caption becomes exactly the typed text.
        part<QLineEdit>(w, "txtColumnCaption")->setText({});
        typeText(part<QLineEdit>(w, "txtColumnCaption"), "Müşteri Adı");
        EXPECT_EQ(d->ColumnCaption(1), "Müşteri Adı");
        // Default type 5 is stored in DEFAULTFORMAT, which is why "5" is read back.
        w->findChild<QAction *>("mnuDefaultType5")->trigger();
        EXPECT_EQ(d->GetDefatulReportType(), 5);
        ASSERT_TRUE(d->ASaveReport->isEnabled());
        d->ASaveReport->trigger();
        w->close();
    });
    TFReportingToolMain::DesignReport(&designer, "DARVOSETUP");
    ASSERT_TRUE(shown);
    EXPECT_EQ(designer.ReportCaption(), "Günlük Satış Özet");
    EXPECT_EQ(value("TITLE", kReport), "Günlük Satış Özet");
    EXPECT_EQ(value("SQL", kReport), "SELECT ID, ADI FROM SATIS WHERE TARIH<BUGUN");
    EXPECT_EQ(value("DEFAULTFORMAT", kReport), "5");
    EXPECT_TRUE(value("GRIDDESIGN", kReport).contains("Müşteri Adı"));
}

TEST_F(ReportingToolTest, LeavingADesignWithChangesAsksToSaveThem)
{
    // Esc (the only way out without a window manager) used to drop a typed SQL without a word.
    struct Case
    {
        int answer;
        bool stays; // the window stays open for more work
        bool stored;
    };
    // Cancel keeps the window and stores nothing. No closes it without storing. Yes closes it and
    // stores the typed SQL.
    const Case cases[]
        = { { mrCancel, true, false }, { mrNo, false, false }, { mrYes, false, true } };
    const QString typed = "SELECT ID, ADI FROM SATIS";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        fillStore("DARVOSETUP");
        TVorReportDesigner designer;
        designer.setCnn(db);
        designer.setCnnList(db);
        designer.LoadReport(kReport, false);
        recorder().clear();
        bool stayed = false;
        whenModal("FReportingToolMain", [&](QWidget *m) {
            auto *w = static_cast<TFReportingToolMain *>(m);
            part<QPlainTextEdit>(part<TfrmDesign>(w, "frmDesign1"), "FMemo")->setPlainText(typed);
            // This answer goes to the save question that Esc raises.
            recorder().answer(c.answer);
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            ui::guarded([&] { QCoreApplication::sendEvent(w, &esc); });
            stayed = w->isVisible();
            // When Cancel kept the window, closing it asks again. That question is answered No, so
            // the Cancel case still stores nothing.
            if (stayed) {
                recorder().answer(mrNo);
                w->close();
            }
        });
        TFReportingToolMain::DesignReport(&designer, "DARVOSETUP");
        EXPECT_EQ(stayed, c.stays);
        ASSERT_FALSE(recorder().messages.isEmpty());
        // The first message is the unsaved-changes question; it must have been asked in every
        // case.
        EXPECT_TRUE(recorder().messages.front().text.contains("kaydedilmedi"));
        EXPECT_EQ(value("SQL", kReport) == typed, c.stored);
    }
    // Nothing changed: no question.
    TVorReportDesigner designer;
    designer.setCnn(db);
    designer.setCnnList(db);
    designer.LoadReport(kReport, false);
    recorder().clear();
    // The window is closed untouched, so no question may come.
    whenModal("FReportingToolMain", [](QWidget *m) { m->close(); });
    TFReportingToolMain::DesignReport(&designer, "DARVOSETUP");
    EXPECT_TRUE(recorder().messages.isEmpty()) << recorder().texts().join("|").toStdString();
}

TEST_F(ReportingToolTest, DownloadCopiesMissingReportsAndMovesExistingOnes)
{
    makeCentralStore();
    // In the central store, kReport moves under kOther and gets a new title. The download must
    // adopt only the move.
    db->execute(
        "UPDATE STD_REPORTS..RT_REPORTS SET MASTERGUID = ?, TITLE = 'Merkez' WHERE GUID = ?",
        { kOther, kReport });
    // A report that exists only centrally, in module 0, with an empty GRIDDESIGN. It must be
    // copied.
    db->execute(
        "INSERT INTO STD_REPORTS..RT_REPORTS (GUID, MASTERGUID, REPORTTYPE, TITLE, SQL, "
        "MODULEID, KEYFIELDS, GRIDDESIGN) VALUES ('{66666666-6666-6666-6666-666666666666}', ?, "
        "1, 'Yeni', 'SELECT 2 AS B', 0, 'B', '')",
        { kOther });
    // A report of module 3. A download for module 0 must leave it behind.
    db->execute("INSERT INTO STD_REPORTS..RT_REPORTS (GUID, REPORTTYPE, TITLE, MODULEID) "
                "VALUES ('{77777777-7777-7777-7777-777777777777}', 1, 'Başka modül', 3)");
    const int before = count();

    // No to the download question copies nothing and moves nothing.
    recorder().answer(mrNo);
    TFReportingToolMain::DownloadReportsFromServer(sdm().dbVORLANE, db, 0);
    EXPECT_EQ(count(), before);
    EXPECT_EQ(value("MASTERGUID", kReport), kCategory);

    // The central server's connection is reached when the download needs it ("Bağlantı
    // kapalı" before).
    sdm().dbVORLANE->close();
    recorder().clear();
    recorder().answer(mrYes);
    TFReportingToolMain::DownloadReportsFromServer(sdm().dbVORLANE, db, 0);
    // With the central connection closed beforehand, the only message is the question, so the
    // download opened the connection itself.
    EXPECT_EQ(recorder().messages.size(), 1) << recorder().texts().join("|").toStdString();
    EXPECT_EQ(count(), before + 1);
    EXPECT_EQ(value("MASTERGUID", kReport), kOther);
    EXPECT_EQ(value("TITLE", kReport), "Günlük Satış") << "only the parent of a known report moves";
    // The copied row keeps its title, key field and SQL, gets a local REPORTID, and stores its
    // empty GRIDDESIGN as NULL.
    EXPECT_EQ(count("GUID = '{66666666-6666-6666-6666-666666666666}' AND TITLE = 'Yeni' AND "
                    "KEYFIELDS = 'B' AND SQL = 'SELECT 2 AS B' AND GRIDDESIGN IS NULL AND "
                    "REPORTID IS NOT NULL"),
        1);
    EXPECT_EQ(count("TITLE = 'Başka modül'"), 0);
    // The download reads every column of one module's rows from the named store.
    EXPECT_EQ(TFReportingToolMain::DownloadSql("STD_REPORTS", 12),
        "SELECT * FROM STD_REPORTS..RT_REPORTS WHERE MODULEID = 12");
}

TEST_F(ReportingToolTest, TheCentralStoreOpensOnlyThroughItsGate)
{
    makeCentralStore();
    TFReportingToolMain *w = open();
    QPointer<TFReportingToolMain> local(w);
    // With the gate closed, Action1 leaves the same window open and still the instance.
    centralAllowed = false;
    part<QAction>(w, "Action1")->trigger();
    EXPECT_EQ(TFReportingToolMain::Instance(), w);
    EXPECT_TRUE(local && local->isVisible());

    centralAllowed = true;
    part<QAction>(w, "Action1")->trigger();
    // Events are processed before the instance is read, so any work the command queued has run.
    QCoreApplication::processEvents();
    TFReportingToolMain *central = TFReportingToolMain::Instance();
    ASSERT_TRUE(central);
    EXPECT_NE(central, local.data());
    EXPECT_EQ(central->windowTitle(), "Raporlama Aracı (Server Mod)");
    // The central window shows the copied store's two categories.
    EXPECT_EQ(part<TfrmTree>(central, "frmTree1")->ui->TTree->topLevelItemCount(), 2);
}

TEST_F(ReportingToolTest, EveryCommandInEachStateLeavesAWorkingWindow)
{
    // The central store is a file beside the set-up database; its access code is not given.
    connectToCentralStore();
    // The access code question is answered with nothing, as if it were cancelled.
    TVorReportDesigner::AskAccessCode = [] { return std::optional<QString>(); };
    // Any modal window a command opens is answered by closing it.
    ModalCloser closer;
    // Besides the sound tree: a report whose SQL fails, and no definitions at all.
    const QStringList states = { "", kCategory, kReport, kNoSql, kBroken, "empty" };
    // Counts the commands actually triggered, enabled ones only, across all states.
    int pressed = 0;
    // A first window is used only to learn how many commands there are. Each iteration opens a
    // fresh window and takes index i from that window's own list, since the actions belong to the
    // window.
    TFReportingToolMain *first = open();
    const QList<QAction *> actions = ribbonCommands(first);
    const int actionCount = int(actions.size());
    first->close();
    for (int i = 0; i < actionCount; ++i) {
        for (const QString &state : states) {
            fillStore("DARVOSETUP");
            db->execute("INSERT INTO DARVOSETUP..RT_REPORTS (GUID, MASTERGUID, REPORTTYPE, TITLE, "
                        "SQL, MODULEID, ORDERNO, DEFAULTFORMAT) VALUES (?,?,1,'Bozuk',?,0,9,0)",
                { kBroken, kCategory, "SELECT * FROM YOKTABLO" });
            // "empty" deletes every definition, including the failing one just inserted, so no
            // node can be current.
            if (state == "empty")
                db->execute("DELETE FROM DARVOSETUP..RT_REPORTS");
            recorder().clear();
            TFReportingToolMain *w = open();
            QPointer<TFReportingToolMain> alive(w);
            const QList<QAction *> mine = ribbonCommands(w);
            // Both windows list the same number of commands, so index i names the same command in
            // each.
            ASSERT_EQ(mine.size(), actionCount);
            QAction *a = mine[i];
            SCOPED_TRACE(a->objectName().toStdString() + " on " + state.toStdString());
            // The state "" leaves no current node. Any other state selects that GUID's node, which
            // is null for "empty".
            part<TfrmTree>(w, "frmTree1")
                ->ui->TTree->setCurrentItem(state.isEmpty()
                        ? nullptr
                        : node(part<TfrmTree>(w, "frmTree1")->ui->TTree, state));
            recorder().clear();
            // Every question is answered No and every input with "Kopya", so commands that ask can
            // go on without a person.
            recorder().answer(mrNo);
            inputs = { "Kopya" };
            // Disabled commands are skipped and not counted.
            if (a->isEnabled()) {
                ui::guarded([&] { a->trigger(); });
                ++pressed;
            }
            QCoreApplication::processEvents();
            // The failing report may say why it did not run or open, and only that.
            for (const ui::MessageRequest &m : recorder().messages)
                if (state != kBroken || !m.text.contains("YOKTABLO tablosu bulunamadı")) {
                    EXPECT_NE(m.kind, ui::MsgKind::Error) << m.text.toStdString();
                }
            // Action1 may hand over to a central window, so only for the other commands is the
            // pressed window required to still be visible.
            if (a != part<QAction>(w, "Action1") && alive) {
                EXPECT_TRUE(alive->isVisible());
                alive->close();
            }
            // Closes whichever window is the instance now, such as a central one Action1 opened.
            if (TFReportingToolMain *other = TFReportingToolMain::Instance())
                other->close();
            closePreviews();
        }
    }
    // More presses than commands means commands were enabled, and pressed, in more than one state.
    EXPECT_GT(pressed, actionCount);

    // Design mode: each command of the design tabs on a loaded definition.
    QList<QAction *> design;
    {
        // A window built only to count the design tabs' commands plus ASaveToServer. Each
        // iteration takes index i from the real window's own list.
        TFReportingToolMain probe;
        for (QToolBar *bar :
            { part<QToolBar>(&probe, "rTabDesign"), part<QToolBar>(&probe, "rTabGridTasarim") })
            for (QAction *a : TFReportingToolMain::RibbonActions(bar))
                design << a;
        design << part<TfrmDesign>(&probe, "frmDesign1")->ASaveToServer;
    }
    const int designCount = int(design.size());
    for (int i = 0; i < designCount; ++i) {
        fillStore("DARVOSETUP");
        TVorReportDesigner designer;
        designer.setCnn(db);
        designer.setCnnList(db);
        designer.LoadReport(kReport, false);
        QString name;
        whenModal("FReportingToolMain", [&](QWidget *m) {
            auto *w = static_cast<TFReportingToolMain *>(m);
            QList<QAction *> mine;
            for (QToolBar *bar :
                { part<QToolBar>(w, "rTabDesign"), part<QToolBar>(w, "rTabGridTasarim") })
                for (QAction *a : TFReportingToolMain::RibbonActions(bar))
                    mine << a;
            mine << part<TfrmDesign>(w, "frmDesign1")->ASaveToServer;
            // QList::value gives null for an index past the end, which the null checks below allow
            // for.
            QAction *a = mine.value(i);
            name = a ? a->objectName() : QString();
            recorder().clear();
            recorder().answer(mrNo);
            inputs = { "Kopya" };
            // Row 0, column 1 of the result becomes the current cell, so column commands have a
            // focused column to act on.
            part<TfrmDesign>(w, "frmDesign1")
                ->GridView()
                ->tableView()
                ->setCurrentIndex(part<TfrmDesign>(w, "frmDesign1")
                                      ->GridView()
                                      ->tableView()
                                      ->model()
                                      ->index(0, 1));
            if (a && a->isEnabled()) {
                ui::guarded([&] { a->trigger(); });
                ++pressed;
            }
            QCoreApplication::processEvents();
            // The close is queued rather than called, so it runs once control is back in the modal
            // loop and DesignReport can then return.
            QTimer::singleShot(0, w, [w] { w->close(); });
        });
        ui::guarded([&] { TFReportingToolMain::DesignReport(&designer, "DARVOSETUP"); });
        SCOPED_TRACE(name.toStdString());
        for (const ui::MessageRequest &m : recorder().messages)
            EXPECT_NE(m.kind, ui::MsgKind::Error) << m.text.toStdString();
        closePreviews();
    }
}

} // namespace

namespace {

TEST_F(ReportingToolTest, TheStationOpensTheToolOnlyWithItsListRight)
{
    // Creates the station's tables, USERD among them, which holds the per-user form rights.
    sdm().CreateTablesFromModule<TFDMSTDTABLO>();
    // Puts UserLevel back when the test leaves, even when an ASSERT ends it early.
    struct KeepLevel
    {
        int level = UserLevel;
        ~KeepLevel() { UserLevel = level; }
    } keep;
    UserLevel = 0; // rights from USERD alone
    // The cache is cleared so the next check reads the rights again. It is cleared again after the
    // grant.
    sdm().ClearRightsCache();
    // Without a right the open is refused: guarded reports failure, no instance exists and a
    // message was shown.
    EXPECT_FALSE(ui::guarded([] { OpenLocalReportingTool(); }));
    EXPECT_EQ(TFReportingToolMain::Instance(), nullptr);
    ASSERT_FALSE(recorder().texts().isEmpty());

    // A USERD row for G1 on the tool's caption with LISTE 1 is the list right that lets the tool
    // open.
    db->execute(
        "INSERT INTO USERD (KODU,FORM,LISTE) VALUES ('G1',?,1)", { ReportingToolCaption() });
    sdm().ClearRightsCache();
    OpenLocalReportingTool();
    ASSERT_TRUE(TFReportingToolMain::Instance());
    EXPECT_EQ(TFReportingToolMain::Instance()->DatabaseName(), "DARVOSETUP");
    EXPECT_EQ(
        part<TfrmTree>(TFReportingToolMain::Instance(), "frmTree1")->ui->TTree->topLevelItemCount(),
        2);
}

} // namespace

namespace {

TEST_F(ReportingToolTest, ReportsOfAnRprNameComeFromTheCentralStoreOnlyWhenAskedFor)
{
    makeCentralStore();
    // The local kReport gets the name YEREL.RPR.
    db->execute(
        "UPDATE DARVOSETUP..RT_REPORTS SET RPRNAME = 'YEREL.RPR' WHERE GUID = ?", { kReport });
    // In the central store kOther gets MERKEZ.RPR and a design. kOther is then removed locally, so
    // MERKEZ.RPR exists only centrally.
    db->execute("UPDATE STD_REPORTS..RT_REPORTS SET RPRNAME = 'MERKEZ.RPR', "
                "FRDESIGN = '<TfrxReport/>' WHERE GUID = ?",
        { kOther });
    db->execute("DELETE FROM DARVOSETUP..RT_REPORTS WHERE GUID = ?", { kOther });
    sdm().dbVORLANE->close();
    int centralOpened = 0;
    // Counts every connect of the central connection, which is closed first so any use has to
    // connect.
    sdm().dbVORLANE->BeforeConnect = [&](db::Connection &) { ++centralOpened; };

    std::unique_ptr<TVorReportDesigner> local = FindReportByRprName("YEREL.RPR", true);
    ASSERT_TRUE(local);
    EXPECT_EQ(local->ReportCaption(), "Günlük Satış");
    // Without the fetch flag a name found only centrally gives nothing and opens no connection.
    EXPECT_FALSE(FindReportByRprName("MERKEZ.RPR", false));
    EXPECT_EQ(centralOpened, 0) << "without the fetch flag the central store is not touched";

    std::unique_ptr<TVorReportDesigner> fetched = FindReportByRprName("MERKEZ.RPR", true);
    ASSERT_TRUE(fetched);
    // The fetched report belongs to the local set-up store, where its row and design are now
    // stored.
    EXPECT_EQ(fetched->DBName(), "DARVOSETUP");
    EXPECT_EQ(count("RPRNAME = 'MERKEZ.RPR' AND FRDESIGN = '<TfrxReport/>'"), 1);
    // An RPR name that neither store has gives nothing, even with the fetch flag.
    EXPECT_FALSE(FindReportByRprName("YOK.RPR", true));
}

} // namespace

namespace {

TEST_F(ReportingToolTest, RightsOfAReportDecideWhoSeesIt)
{
    TFReportingToolMain *w = open();
    QTreeWidget *tree = part<TfrmTree>(w, "frmTree1")->ui->TTree;
    const QString rights = "DARVOSETUP..RT_USERRIGHTS";
    const int id
        = db->scalar("SELECT REPORTID FROM DARVOSETUP..RT_REPORTS WHERE GUID = ?", { kReport })
              .toInt();

    tree->setCurrentItem(node(tree, kCategory));
    // A category is not a report, so rights are refused with a message.
    part<QAction>(w, "mnuYetkilendirme")->trigger();
    EXPECT_EQ(recorder().texts().value(0), "Yetki vermek için kayıtlı bir rapor seçiniz.");

    // A row without a user is refused and nothing is stored; then G1 is hidden from it.
    tree->setCurrentItem(node(tree, kReport));
    whenModal("FReportRights", [&](QWidget *m) {
        auto *d = static_cast<TFReportRights *>(m);
        // kReport has no rights rows yet, so the grid starts empty.
        EXPECT_EQ(d->grdYetki->rowCount(), 0);
        d->btnEkle->click();
        // A row without a user is refused and the dialog stays open.
        EXPECT_FALSE(ui::guarded([&] { d->btnTamamClick(); }));
        EXPECT_TRUE(d->isVisible());
        d->grdYetki->removeRow(0);
        // G1 gets right 0, which hides the report from G1, and DEMO gets right 3.
        d->addRow("G1", 0);
        d->addRow("DEMO", 3);
        d->btnTamam->click();
    });
    part<QAction>(w, "mnuYetkilendirme")->trigger();
    // The two rows are stored, and the tree is reread without the report G1 may no longer see.
    EXPECT_EQ(
        db->scalar("SELECT COUNT(*) FROM " + rights + " WHERE REPORTID = ?", { id }).toInt(), 2);
    EXPECT_FALSE(node(tree, kReport)) << "the tree is read again without the hidden report";

    // Without the design right nobody's rights change.
    TVorReportDesigner::CanDesignReports = [] { return false; };
    tree->setCurrentItem(node(tree, kNoSql));
    // Calling the command directly is refused too.
    EXPECT_FALSE(ui::guarded([&] { w->mnuYetkilendirmeClick(); }));
}

} // namespace

namespace {

// Every column of every stored definition, to see that a failed run wrote nothing.
QString storedRows(TVorlaneDB *db)
{
    // Every column of every row is joined with '|' in REPORTID order, so any changed, added or
    // removed value changes the text.
    db::Query q;
    q.setConnection(db);
    q.setSql("SELECT * FROM DARVOSETUP..RT_REPORTS ORDER BY REPORTID");
    q.setFetchSize(0);
    q.open();
    QString text;
    for (q.first(); !q.eof(); q.next())
        for (db::Field *f : q.fields())
            text += f->asString() + QLatin1Char('|');
    return text;
}

TEST_F(ReportingToolTest, AReportWhoseSqlFailsSaysWhyOnceAndChangesNothing)
{
    const struct
    {
        const char *sql;
        const char *server; // what the server's text says
    } cases[] = { { "SELECT * FROM YOKTABLO", "no such table: YOKTABLO" },
        { "SELEC ID FROM SATIS", "syntax error" } };
    // Two failures: a missing table and a syntax error. Each case refills the store and adds
    // kBroken with the failing SQL.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        fillStore("DARVOSETUP");
        db->execute("INSERT INTO DARVOSETUP..RT_REPORTS (GUID, MASTERGUID, REPORTTYPE, TITLE, SQL, "
                    "MODULEID, ORDERNO, DEFAULTFORMAT) VALUES (?,?,1,'Bozuk',?,0,9,0)",
            { kBroken, kCategory, c.sql });
        const QString before = storedRows(db);
        TFReportingToolMain *w = open();
        QTreeWidget *tree = part<TfrmTree>(w, "frmTree1")->ui->TTree;
        bool dialogOpened = false;
        // Every 10 ms any modal dialog is rejected and counted as opened. No dialog may open for a
        // report whose SQL fails.
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                dialogOpened = true;
                d->reject();
            }
        });
        closer.start();
        // Exactly one Error message. Its text starts with the fixed prefix and leaves out the
        // server's text, the SQL and "[SQLite"; all three must be in the details instead.
        const auto expectOneError = [&](const char *path) {
            SCOPED_TRACE(path);
            ASSERT_EQ(recorder().messages.size(), 1);
            const ui::MessageRequest &m = recorder().messages.front();
            EXPECT_EQ(m.kind, ui::MsgKind::Error);
            EXPECT_TRUE(m.text.startsWith("Rapor çalıştırılamadı: ")) << m.text.toStdString();
            // What failed in words; the server's text, the file and the statement are details.
            for (const QString &hidden : { QString::fromUtf8(c.server), QString::fromUtf8(c.sql),
                     QStringLiteral("[SQLite") }) {
                EXPECT_FALSE(m.text.contains(hidden)) << m.text.toStdString();
                EXPECT_TRUE(m.details.contains(hidden)) << m.details.toStdString();
            }
            EXPECT_FALSE(m.text.contains("sqlite")) << m.text.toStdString();
        };
        // From the tree: choosing it says nothing, running it says why.
        recorder().clear();
        tree->setCurrentItem(node(tree, kBroken));
        // Preparing the failing report must neither throw nor say anything. Only running it
        // reports the failure.
        EXPECT_TRUE(ui::guarded([&] { part<TfrmTree>(w, "frmTree1")->APrepare->trigger(); }));
        EXPECT_TRUE(recorder().messages.isEmpty());
        ui::guarded([&] { part<QAction>(w, "mnuRaporla")->trigger(); });
        expectOneError("tree");
        // Through the station's entry routine.
        recorder().clear();
        // The same failure through RunReportById must also give exactly one error.
        ui::guarded([&] { RunReportById(kBroken, db, nullptr); });
        expectOneError("RunReportById");
        EXPECT_FALSE(dialogOpened);
        closer.stop();
        closePreviews();
        EXPECT_TRUE(w->isVisible());
        // Neither failed run changed any stored definition.
        EXPECT_EQ(storedRows(db), before);

        // The tool still runs a sound report.
        recorder().clear();
        // Shows and closes the filter dialog without criteria, so the sound report lists all three
        // sales.
        whenModal("FReportingToolFilter", [&](QWidget *m) {
            part<QPushButton>(m, "btnShowReport")->click();
            part<QPushButton>(m, "btnClose")->click();
        });
        tree->setCurrentItem(node(tree, kReport));
        EXPECT_TRUE(ui::guarded([&] { part<QAction>(w, "mnuRaporla")->trigger(); }));
        EXPECT_TRUE(recorder().messages.isEmpty());
        int shown = 0;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TFReportingToolPreview *>(top); p && p->cxGrid1)
                shown += p->cxGrid1->model()->rowCount();
        EXPECT_EQ(shown, 3);
        closePreviews();
        w->close();
    }
}

TEST_F(ReportingToolTest, ARunThatFailsFromTheFilterDialogSaysWhyAndKeepsTheDialog)
{
    // Sound when the dialog prepares it; the free condition breaks it, then the table goes.
    TFReportingToolMain *w = open();
    QTreeWidget *tree = part<TfrmTree>(w, "frmTree1")->ui->TTree;
    tree->setCurrentItem(node(tree, kReport));
    const QString before = storedRows(db);
    QStringList texts, details;
    whenModal("FReportingToolFilter", [&](QWidget *m) {
        auto *dialog = static_cast<TFReportingToolFilter *>(m);
        // Each press records the messages it raised. The dialog must stay open, and no preview may
        // hang under it.
        const auto press = [&] {
            recorder().clear();
            ui::guarded([&] { part<QPushButton>(dialog, "btnShowReport")->click(); });
            for (const ui::MessageRequest &r : recorder().messages) {
                texts << r.text;
                details << r.details;
            }
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(dialog->findChildren<TFReportingToolPreview *>().isEmpty());
        };
        // An invalid free condition makes the first run fail.
        dialog->FFilter->ui->txtEkKosul->setText("ADET ==== 1");
        press();
        dialog->FFilter->ui->txtEkKosul->clear();
        // The condition is cleared and the table renamed, so the second run fails on a missing
        // SATIS. The name is restored before the dialog closes.
        db->execute("ALTER TABLE SATIS RENAME TO SATIS_ESKI");
        press();
        db->execute("ALTER TABLE SATIS_ESKI RENAME TO SATIS");
        part<QPushButton>(dialog, "btnClose")->click();
    });
    ui::guarded([&] { part<QAction>(w, "mnuRaporla")->trigger(); });
    // Both failures start with the fixed prefix, keep the SQL out of the text, and carry the
    // statement in the details.
    ASSERT_EQ(texts.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(texts[i].startsWith("Rapor çalıştırılamadı: ")) << texts[i].toStdString();
        EXPECT_FALSE(texts[i].contains("SELECT")) << texts[i].toStdString();
        EXPECT_TRUE(details[i].contains("FROM SATIS")) << details[i].toStdString();
    }
    // In words; the server's text is a detail.
    EXPECT_TRUE(texts[1].contains("Veritabanında SATIS tablosu bulunamadı."))
        << texts[1].toStdString();
    EXPECT_FALSE(texts[1].contains("no such table")) << texts[1].toStdString();
    EXPECT_TRUE(details[1].contains("no such table: SATIS")) << details[1].toStdString();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(storedRows(db), before);
}

} // namespace

namespace {

// The reports of the store (REPORTTYPE 1), by GUID: no tree command may lose one.
QStringList storedReports(TVorlaneDB *db)
{
    db::Query q;
    q.setConnection(db);
    q.setSql("SELECT GUID FROM DARVOSETUP..RT_REPORTS WHERE REPORTTYPE = 1 ORDER BY GUID");
    q.setFetchSize(0);
    q.open();
    QStringList guids;
    for (q.first(); !q.eof(); q.next())
        guids << q.fieldByName("GUID")->asString();
    return guids;
}

// The titles of one level of the tree, as shown.
QStringList titles(QTreeWidget *tree, QTreeWidgetItem *parent = nullptr)
{
    QStringList out;
    const int n = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < n; ++i)
        out << (parent ? parent->child(i) : tree->topLevelItem(i))->text(0);
    return out;
}

TEST_F(ReportingToolTest, EnterAfterANewReportsNameStoresTheNameAndRunsNothing)
{
    TFReportingToolMain *w = open();
    QTreeWidget *tree = part<TfrmTree>(w, "frmTree1")->ui->TTree;
    tree->setCurrentItem(node(tree, kCategory));
    part<TfrmTree>(w, "frmTree1")->ATreeNewReport->trigger();
    QTreeWidgetItem *fresh = tree->currentItem();
    ASSERT_TRUE(fresh && fresh->parent() == node(tree, kCategory));
    // A new report opens an editor on its title, found as the index widget of the current item.
    auto *editor = qobject_cast<QLineEdit *>(tree->indexWidget(tree->currentIndex()));
    ASSERT_TRUE(editor) << "the title editor opens";
    // The default title is selected so the typed name replaces it.
    editor->selectAll();
    typeText(editor, "Aylık Satış");
    recorder().clear();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Enter is sent to the editor, not to the tree. It must commit the name and run nothing.
    QCoreApplication::sendEvent(editor, &enter);
    // Events are processed twice, so work queued by the first pass also runs before the checks.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder().messages.isEmpty()) << recorder().texts().value(0).toStdString();
    EXPECT_EQ(fresh->text(0), "Aylık Satış");
    // The name is stored as a report (REPORTTYPE 1) under the category.
    EXPECT_EQ(count("TITLE = 'Aylık Satış' AND REPORTTYPE = 1 AND MASTERGUID = '"
                  + QString(kCategory) + "'"),
        1);

    // Enter on the tree itself still runs the focused report.
    tree->setCurrentItem(node(tree, kNoSql));
    QKeyEvent run(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(tree, &run);
    // On the tree, Enter runs kNoSql, which stops with the no-SQL message.
    EXPECT_EQ(recorder().texts().value(0), "Raporun Sql i yok!");
}

TEST_F(ReportingToolTest, AReportSavedFromTheDesignFrameShowsInTheTreeAtOnce)
{
    TFReportingToolMain *w = open();
    QTreeWidget *tree = part<TfrmTree>(w, "frmTree1")->ui->TTree;
    tree->setCurrentItem(node(tree, kOther));
    bool newReport = false;
    // The hook records that ANewReport announced a new report to the host.
    part<TfrmTree>(w, "frmTree1")->OnNewReport = [&](TVorReportDesigner *) { newReport = true; };
    part<TfrmTree>(w, "frmTree1")->ANewReport->trigger();
    EXPECT_TRUE(newReport);
    TfrmDesign *d = part<TfrmDesign>(w, "frmDesign1");
    ASSERT_TRUE(d->Designer());
    auto *title = part<QLineEdit>(d, "txtReportTitle");
    // A new report starts with the default title.
    EXPECT_EQ(title->text(), "Yeni Rapor");
    part<QPlainTextEdit>(d, "FMemo")->setPlainText("SELECT ID, ADI FROM SATIS");
    d->AExecuteQuery->trigger();
    title->clear();
    typeText(title, "Satış Listesi");
    ASSERT_TRUE(d->ASaveReport->isEnabled());
    d->ASaveReport->trigger();
    // The saved report's id, turned into a GUID, is how its tree node is found.
    const QString guid = GuidText(d->Designer()->ReportId());
    QTreeWidgetItem *saved = node(tree, guid);
    ASSERT_TRUE(saved) << "the saved report is in the tree before any reload";
    EXPECT_EQ(saved->text(0), "Satış Listesi");
    EXPECT_EQ(saved->parent(), node(tree, kOther));
    EXPECT_EQ(value("MASTERGUID", guid.toUtf8()), kOther);

    // Back on the tree's tab the tree shows again.
    part<QTabWidget>(w, "Ribbon")->setCurrentWidget(part<QToolBar>(w, "rTabTreeMain"));
    // The main tree tab brings back the tree's page in the page stack.
    EXPECT_EQ(part<QStackedWidget>(w, "PC")->currentWidget(), part<QWidget>(w, "cxTabSheet1"));
}

TEST_F(ReportingToolTest, TheWindowFitsTheScreenAndEveryCommandShowsAt1280)
{
    TFReportingToolMain *w = open();
    // Both window sides fit the available screen area.
    const QRect screen = w->screen()->availableGeometry();
    EXPECT_LE(w->width(), screen.width());
    EXPECT_LE(w->height(), screen.height());
    // At 1280x800 no tool bar of the tree or the design hides a command in its overflow.
    w->resize(1280, 800);
    w->layout()->activate();
    // The design tab is made visible only so its bar can be measured.
    part<QTabWidget>(w, "Ribbon")->setTabVisible(w->tabOf(part<QToolBar>(w, "rTabDesign")), true);
    for (QToolBar *bar : { part<QToolBar>(w, "rTabTreeMain"), part<QToolBar>(w, "rTabDesign"),
             part<QToolBar>(w, "rTabGridTasarim") }) {
        SCOPED_TRACE(bar->objectName().toStdString());
        // Each bar's wanted width fits the ribbon with 8 pixels to spare, so no command falls into
        // an overflow.
        EXPECT_LE(bar->sizeHint().width(), part<QTabWidget>(w, "Ribbon")->width() - 8);
    }
    ASSERT_TRUE(part<QToolButton>(w, "btnDefaultType"));
    EXPECT_EQ(part<QToolButton>(w, "btnDefaultType")->defaultAction(),
        part<QAction>(w, "mnuDefaultTypeMenu"));
    // The default-type button carries a menu of six types.
    EXPECT_EQ(part<QAction>(w, "mnuDefaultTypeMenu")->menu()->actions().size(), 6);
}

// "Rapor Düzenle" opens a window of the tool's own size: it stands off the open one, not over it.
TEST_F(ReportingToolTest, TheDesignWindowStandsOffTheOpenToolWindow)
{
    TFReportingToolMain *tool = open();
    const QRect screen = tool->screen()->availableGeometry();
    // The tool window is placed at half the screen size near the top-left corner, so the offset
    // design window still fits on the screen.
    tool->resize(screen.width() / 2, screen.height() / 2);
    tool->move(screen.topLeft() + QPoint(10, 10));
    QApplication::processEvents();
    TVorReportDesigner designer;
    designer.setCnn(db);
    designer.setCnnList(db);
    designer.LoadReport(kReport, false);
    QRect shown;
    whenModal("FReportingToolMain", [&](QWidget *m) {
        shown = m->frameGeometry();
        m->close();
    });
    TFReportingToolMain::DesignReport(&designer, "DARVOSETUP");
    // The design window's corner is the tool's corner moved by DesignWindowOffset.
    EXPECT_EQ(shown.topLeft(),
        tool->frameGeometry().topLeft() + TFReportingToolMain::DesignWindowOffset);
    EXPECT_TRUE(screen.contains(shown));
}

TEST_F(ReportingToolTest, TheReportCommandsAreOnOnlyWhereTheyDoSomething)
{
    // "Raporla" over a category or no node runs nothing: the button is off there, as the tree's
    // own commands are; "Rapor Düzenle" and "Rapor Sil" follow the tree's edit and delete.
    struct Case
    {
        const char *guid; // null: no node
        bool design;
        bool run, edit, remove;
    };
    // With the design right: no node enables nothing, a category allows only delete, and a report
    // allows all three. Without the right, a report can only be run.
    const Case cases[] = {
        { nullptr, true, false, false, false },
        { kCategory, true, false, false, true },
        { kReport, true, true, true, true },
        { kReport, false, true, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.guid ? c.guid : "none") + (c.design ? " designer" : " user"));
        // The lambda captures c by reference; c stays alive for the whole iteration in which the
        // window is used.
        TVorReportDesigner::CanDesignReports = [&c] { return c.design; };
        TFReportingToolMain *w = open();
        QTreeWidget *tree = part<TfrmTree>(w, "frmTree1")->ui->TTree;
        tree->setCurrentItem(c.guid ? node(tree, c.guid) : nullptr);
        EXPECT_EQ(part<QAction>(w, "mnuRaporla")->isEnabled(), c.run);
        EXPECT_EQ(part<QPushButton>(w, "cxButton1")->isEnabled(), c.run);
        EXPECT_EQ(part<QAction>(w, "mnuRaporDuzenle")->isEnabled(), c.edit);
        EXPECT_EQ(part<QAction>(w, "mnuRaporSil")->isEnabled(), c.remove);
        delete w;
    }
}

TEST_F(ReportingToolTest, WithoutTheDesignRightTheToolOnlyBrowsesAndRuns)
{
    TVorReportDesigner::CanDesignReports = [] { return false; };
    TFReportingToolMain *w = open();
    TfrmTree *t = part<TfrmTree>(w, "frmTree1");
    QTreeWidget *tree = t->ui->TTree;
    tree->setCurrentItem(node(tree, kReport));
    // Every command that edits the tree or a definition is off without the design right.
    for (QAction *a : { t->ATreeNewNode, t->ATreeNewSubNode, t->ATreeNewReport, t->ATreeDeleteNode,
             t->ATreeMoveUp, t->ATreeMoveDown, t->ATreeMoveLeft, t->ATreeRename, t->ATreeReorderAll,
             t->ATreeCloneReport, t->AEditReport, t->ANewReport })
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // Previewing stays on.
    EXPECT_TRUE(t->APreview->isEnabled());
    const QStringList before = storedReports(db);

    // Pressed anyway (a shortcut, a script): refused with a message, nothing changes.
    const QList<std::function<void()>> presses
        = { [&] { t->ATreeDeleteNodeExecute(); }, [&] { t->ATreeMoveUpExecute(); },
              [&] { t->ATreeCloneReportExecute(); }, [&] { t->ATreeReorderAllExecute(); },
              [&] { w->mnuRaporDuzenleClick(); }, [&] { t->AEditReportExecute(); },
              [&] { t->DropNode(node(tree, kOther), TfrmTree::OnNode); } };
    // Each direct call is refused with exactly one message and changes nothing.
    for (const auto &press : presses) {
        recorder().clear();
        EXPECT_FALSE(ui::guarded(press));
        ASSERT_EQ(recorder().messages.size(), 1);
        EXPECT_EQ(recorder().texts().value(0), "Rapor tasarlama yetkiniz yok.");
    }
    EXPECT_EQ(storedReports(db), before);
    // The refused drop left kReport in its category.
    EXPECT_EQ(node(tree, kReport)->parent(), node(tree, kCategory));

    // The design frame and the filter dialog's "&Tasarla" refuse too.
    TVorReportDesigner designer;
    designer.setCnn(db);
    designer.setCnnList(db);
    designer.LoadReport(kReport, false);
    TfrmDesign frame;
    // The design frame refuses to load the report and keeps no designer.
    EXPECT_FALSE(ui::guarded([&] { frame.Load(&designer); }));
    EXPECT_FALSE(frame.Designer());
    EXPECT_FALSE(ui::guarded([&] { TFReportingToolMain::DesignReport(&designer, "DARVOSETUP"); }));

    // Running still works.
    bool asked = false;
    whenModal("FReportingToolFilter", [&](QWidget *m) {
        asked = true;
        auto *dialog = static_cast<TFReportingToolFilter *>(m);
        recorder().clear();
        // The filter dialog's design button refuses, and the dialog stays open for running.
        EXPECT_FALSE(ui::guarded([&] { dialog->btnDesignClick(); }));
        EXPECT_EQ(recorder().texts().value(0), "Rapor tasarlama yetkiniz yok.");
        EXPECT_TRUE(dialog->isVisible());
        part<QPushButton>(dialog, "btnClose")->click();
    });
    part<QAction>(w, "mnuRaporla")->trigger();
    EXPECT_TRUE(asked);
}

TEST_F(ReportingToolTest, AReportsRightsDecideWhoRunsAndWhoDesignsIt)
{
    const int id
        = db->scalar("SELECT REPORTID FROM DARVOSETUP..RT_REPORTS WHERE GUID = ?", { kReport })
              .toInt();
    const struct
    {
        // Worked cases: no row means the report runs and can be designed; rights 1 and 2 run only;
        // right 3 runs and designs. Right 0, which hides the report, is covered by kHidden below.
        int right; // -1: no row for G1
        bool runs;
        bool designs;
    } cases[] = { { -1, true, true }, { 1, true, false }, { 2, true, false }, { 3, true, true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.right);
        // The report's rights rows are removed before each case, so only that case's row counts.
        db->execute("DELETE FROM DARVOSETUP..RT_USERRIGHTS WHERE REPORTID = ?", { id });
        if (c.right >= 0)
            db->execute("INSERT INTO DARVOSETUP..RT_USERRIGHTS (USERCODE, RIGHTS, REPORTID) "
                        "VALUES ('G1', ?, ?)",
                { c.right, id });
        TVorReportDesigner designer;
        designer.setCnn(db);
        designer.setCnnList(db);
        designer.LoadReport(kReport, false);
        EXPECT_EQ(MayRunReport(&designer), c.runs);
        EXPECT_EQ(MayDesignReport(&designer), c.designs);
        TfrmDesign frame;
        recorder().clear();
        // Loading into the design frame succeeds exactly when the right allows design.
        EXPECT_EQ(ui::guarded([&] { frame.Load(&designer); }), c.designs);
    }
    // A report hidden from the user does not run from anywhere, its GUID bound.
    recorder().clear();
    // kHidden has a RIGHTS 0 row for G1, so running it by id is refused with a message.
    EXPECT_FALSE(ui::guarded([&] { RunReportById(kHidden, db, nullptr); }));
    EXPECT_EQ(recorder().texts().value(0), "Bu raporu çalıştırma yetkiniz yok.");
    // The quoted text finds no report and gives -1, the same answer as having no row.
    EXPECT_EQ(ReportRightOf(db, "DARVOSETUP", "x' OR '1'='1", "G1"), -1);
}

TEST_F(ReportingToolTest, TreeCommandsKeepEveryReportAndTheOrderShown)
{
    // A third report beside the two in the category, to move among.
    db->execute("INSERT INTO DARVOSETUP..RT_REPORTS (GUID, MASTERGUID, REPORTTYPE, TITLE, SQL, "
                "MODULEID, ORDERNO, DEFAULTFORMAT) VALUES (?,?,1,'Üçüncü','SELECT 3 AS C',0,9,0)",
        { kBroken, kCategory });
    TFReportingToolMain *w = open();
    TfrmTree *t = part<TfrmTree>(w, "frmTree1");
    QTreeWidget *tree = t->ui->TTree;
    const QStringList reports = storedReports(db);
    // LoadTree rebuilds the tree from the store, so this order is the stored ORDERNO.
    const auto reloaded = [&] {
        t->LoadTree();
        return titles(tree, node(tree, kCategory));
    };
    ASSERT_EQ(titles(tree, node(tree, kCategory)),
        QStringList({ "Günlük Satış", "Boş Rapor", "Üçüncü" }));

    // Moves: the siblings are renumbered, so a reload shows the order as it was on screen.
    tree->setCurrentItem(node(tree, kBroken));
    t->ATreeMoveUp->trigger();
    t->ATreeMoveUp->trigger();
    t->ATreeMoveUp->trigger(); // the first stays first
    EXPECT_EQ(reloaded(), QStringList({ "Üçüncü", "Günlük Satış", "Boş Rapor" }));
    // "Günlük Satış" is second here. One move down makes it last; the second does nothing.
    tree->setCurrentItem(node(tree, kReport));
    t->ATreeMoveDown->trigger();
    t->ATreeMoveDown->trigger(); // the last stays last
    EXPECT_EQ(reloaded(), QStringList({ "Üçüncü", "Boş Rapor", "Günlük Satış" }));
    // Moving changed no report's presence, only the order.
    EXPECT_EQ(storedReports(db), reports);

    // Drag and drop: into a category, beside a node; never into a report or its own branch.
    struct Drop
    {
        const char *dragged;
        const char *target;
        TfrmTree::DropPlace position;
        bool moves;
        const char *parent; // expected parent after the drop
    } drops[] = {
        { kNoSql, kOther, TfrmTree::OnNode, true, kOther },
        { kNoSql, kReport, TfrmTree::OnNode, false, kOther },
        { kCategory, kCategory, TfrmTree::OnNode, false, "" },
        { kNoSql, kReport, TfrmTree::AboveNode, true, kCategory },
        { kOther, nullptr, TfrmTree::OnView, true, "" },
    };
    for (const Drop &d : drops) {
        SCOPED_TRACE(std::string(d.dragged) + " on " + (d.target ? d.target : "the view"));
        tree->setCurrentItem(node(tree, d.dragged));
        // DropNode moves the current node. Its result says whether it moved.
        EXPECT_EQ(t->DropNode(d.target ? node(tree, d.target) : nullptr, d.position), d.moves);
        const QString parent = node(tree, d.dragged)->parent()
            ? node(tree, d.dragged)->parent()->data(0, TfrmTree::GuidRole).toString()
            : QString();
        EXPECT_EQ(parent, QString(d.parent));
        // The stored parent matches the one shown, empty at the top level.
        EXPECT_EQ(value("MASTERGUID", d.dragged), QString(d.parent));
    }
    // The drops left the category's order as it was shown.
    EXPECT_EQ(reloaded(), QStringList({ "Üçüncü", "Boş Rapor", "Günlük Satış" }));
    // A category dropped into its own child category is refused.
    tree->setCurrentItem(node(tree, kOther));
    t->ATreeNewSubNode->trigger();
    QTreeWidgetItem *sub = tree->currentItem();
    t->ATreeRename->trigger();
    sub->setText(0, "Alt");
    tree->setCurrentItem(node(tree, kOther));
    // kOther dropped onto its own new sub-category is refused.
    EXPECT_FALSE(t->DropNode(sub, TfrmTree::OnNode));

    // A report dragged onto another category moves into it.
    tree->setCurrentItem(node(tree, kNoSql));
    EXPECT_TRUE(t->DropNode(node(tree, kOther), TfrmTree::OnNode));
    EXPECT_EQ(value("MASTERGUID", kNoSql), kOther);

    // Copy adds one, delete asks by what the node is and takes one row only.
    tree->setCurrentItem(node(tree, kReport));
    inputs << "Kopya";
    t->ATreeCloneReport->trigger();
    // The copy adds exactly one report.
    EXPECT_EQ(storedReports(db).size(), reports.size() + 1);
    recorder().clear();
    recorder().answer(mrNo);
    tree->setCurrentItem(node(tree, kCategory));
    ui::guarded([&] { t->ATreeDeleteNode->trigger(); });
    // Deleting a category asks a category question, which says its reports are not deleted.
    EXPECT_TRUE(
        recorder().texts().value(0).startsWith("Kırılımı silmek istediğinizden emin misiniz ?"));
    EXPECT_TRUE(recorder().texts().value(0).contains("raporlar silinmez"));
    recorder().clear();
    recorder().answer(mrNo);
    tree->setCurrentItem(node(tree, kReport));
    ui::guarded([&] { t->ATreeDeleteNode->trigger(); });
    // Deleting a report asks a different question, answered No here.
    EXPECT_EQ(recorder().texts().value(0), "Rapor kaydını silmek istediğinizden emin misiniz ?");
    recorder().answer(mrYes);
    tree->setCurrentItem(node(tree, kCategory));
    ui::guarded([&] { t->ATreeDeleteNode->trigger(); });
    EXPECT_EQ(storedReports(db).size(), reports.size() + 1) << "a category's reports stay";
    t->LoadTree();
    // After the category is deleted and the tree reloaded, its reports show at the top level.
    EXPECT_TRUE(node(tree, kReport) && !node(tree, kReport)->parent()) << "at the top level";

    // Re-numbering follows the tree and keeps every report.
    t->ATreeReorderAll->trigger();
    EXPECT_EQ(storedReports(db).size(), reports.size() + 1);
    int at = 0;
    // Every stored node's ORDERNO equals its place in a full walk of the tree. Nodes without a
    // stored row are skipped.
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++at) {
        const QString guid = (*it)->data(0, TfrmTree::GuidRole).toString();
        if (count("GUID = '" + guid + "'") == 1) {
            EXPECT_EQ(value("ORDERNO", guid.toUtf8()).toInt(), at) << (*it)->text(0).toStdString();
        }
    }
}

TEST_F(ReportingToolTest, TheSearchFindsAndDrawsTheMatchAndCategoriesAreBold)
{
    TFReportingToolMain *w = open();
    w->resize(900, 600);
    TfrmTree *t = part<TfrmTree>(w, "frmTree1");
    QTreeWidget *tree = t->ui->TTree;
    tree->expandAll();
    // A new category is bold at once, a report is not.
    tree->setCurrentItem(node(tree, kOther));
    t->ATreeNewSubNode->trigger();
    // A category is drawn bold as soon as it is made; a report is not.
    EXPECT_TRUE(tree->currentItem()->font(0).bold());
    EXPECT_TRUE(node(tree, kCategory)->font(0).bold());
    EXPECT_FALSE(node(tree, kReport)->font(0).bold());

    tree->setCurrentItem(node(tree, kCategory));
    // The matched text kept for highlighting is "SATIŞ", without the leading %, and it matches
    // regardless of case.
    t->ui->txtSearch->setText("%SATIŞ");
    t->txtSearchChange();
    EXPECT_EQ(tree->currentItem(), node(tree, kCategory)) << "Satış Raporları, case folded";
    t->btnSearchNextClick();
    EXPECT_EQ(tree->currentItem(), node(tree, kReport));
    EXPECT_EQ(t->SearchHighlight(), "SATIŞ");
    // The match is drawn on blue for the focused node and on yellow for the others.
    QCoreApplication::processEvents();
    // The grabbed viewport is scanned for exact yellow and blue pixels, the two highlight colours.
    const QImage shot = tree->viewport()->grab().toImage();
    const auto has = [&](QRgb colour) {
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if ((shot.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                    return true;
        return false;
    };
    EXPECT_TRUE(has(qRgb(255, 255, 0)));
    EXPECT_TRUE(has(qRgb(0, 0, 255)));
    t->ui->btnSearchClear->click();
    // After the search is cleared, no yellow pixel is left.
    const QImage plain = tree->viewport()->grab().toImage();
    bool yellow = false;
    for (int y = 0; y < plain.height() && !yellow; ++y)
        for (int x = 0; x < plain.width() && !yellow; ++x)
            yellow = (plain.pixel(x, y) & 0xffffff) == 0xffff00;
    EXPECT_FALSE(yellow);
    // "Sonraki" with a text that matches nothing leaves the focus.
    t->ui->txtSearch->setText("yok böyle");
    t->btnSearchNextClick();
    EXPECT_EQ(tree->currentItem(), node(tree, kReport));
}

TEST_F(ReportingToolTest, TheTypeButtonsPreviewTheFocusedReportInTheirType)
{
    // DEFAULTFORMAT 1 checks btnRType2, since the buttons are numbered from 1 and the types from
    // 0.
    db->execute("UPDATE DARVOSETUP..RT_REPORTS SET DEFAULTFORMAT = 1 WHERE GUID = ?", { kReport });
    TFReportingToolMain *w = open();
    TfrmTree *t = part<TfrmTree>(w, "frmTree1");
    t->ui->TTree->setCurrentItem(node(t->ui->TTree, kReport));
    t->APrepare->trigger();
    EXPECT_TRUE(t->ui->btnRType2->isChecked()) << "the report's own type";
    EXPECT_TRUE(t->ui->btnRType2->font().bold());
    EXPECT_FALSE(t->ui->btnRType1->font().bold());
    QList<TVorReportTypes> clicked;
    t->OnReportTypeClick = [&](TVorReportTypes type) { clicked << type; };
    // The click reports grid output to the hook and previews the report in that type.
    t->ui->btnRType1->click();
    EXPECT_EQ(clicked, QList<TVorReportTypes>({ tvorRTGrid }));
    EXPECT_EQ(t->PressedReportType(), tvorRTGrid);
    int shown = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TFReportingToolPreview *>(top); p && p->cxGrid1)
            shown += p->cxGrid1->model()->rowCount();
    // The three sales show in the preview's grid.
    EXPECT_EQ(shown, 3);
    EXPECT_TRUE(t->dsg) << "the preview works on a copy";
    closePreviews();

    // "Raporu Düzenle" puts the report into the design frame and says so.
    TVorReportDesigner *started = nullptr;
    t->OnStartDesign = [&](TVorReportDesigner *d) { started = d; };
    t->AEditReport->trigger();
    ASSERT_TRUE(started);
    // The design frame now holds the designer that was announced.
    EXPECT_EQ(part<TfrmDesign>(w, "frmDesign1")->Designer(), started);
    EXPECT_EQ(part<QPlainTextEdit>(part<TfrmDesign>(w, "frmDesign1"), "FMemo")->toPlainText(),
        "SELECT ID, TARIH, ADI, ADET FROM SATIS");
    // Running another report meanwhile leaves the design alone.
    t->ui->TTree->setCurrentItem(node(t->ui->TTree, kNoSql));
    t->APrepare->trigger();
    // Preparing another report leaves the design frame's designer and its report id unchanged.
    EXPECT_EQ(part<TfrmDesign>(w, "frmDesign1")->Designer(), started);
    EXPECT_EQ(GuidText(started->ReportId()), kReport);
}

// Layouts and the host find the frames' widgets by name, also those no code touches; each type
// button stands for its output type by its id.
TEST(ReportTreeFrame, TheWidgetsKeepTheirNamesAndEachTypeButtonItsType)
{
    TfrmTree t;
    for (const char *name : { "txtSearch", "btnSearchNext", "btnSearchClear", "TTree", "RPanel",
             "frmFilter1", "lblReportTitle", "SpeedButton1", "GBKosul", "cxButton1", "txtEkKosul",
             "txtOtelAdi", "mnuProgress" })
        EXPECT_TRUE(t.findChild<QWidget *>(QLatin1String(name))) << name;
    const char *const captions[] = { "Liste (Grid)", "Liste (Önizle)", "Özel Tasarım",
        "Dinamik (Lazer)", "Dinamik (Nokta Vuruşlu)", "Excel'e Gönder" };
    // Button id n is type n, named btnRType followed by n + 1, with its caption from the list.
    for (int tag = 0; tag < 6; ++tag) {
        QAbstractButton *b = t.ui->RTypeGroup->button(tag);
        ASSERT_TRUE(b) << tag;
        EXPECT_EQ(b->objectName(), QStringLiteral("btnRType%1").arg(tag + 1));
        EXPECT_EQ(b->text(), QString::fromUtf8(captions[tag]));
    }
    // With no button pressed, the type is the grid.
    EXPECT_EQ(t.PressedReportType(), tvorRTGrid);
}

} // namespace

namespace {

// The design frame alone on a loaded definition, as the design tab shows it.
struct DesignFrameTest : ReportingToolTest
{
    void SetUp() override
    {
        ReportingToolTest::SetUp();
        // The design generator is saved here and put back in TearDown, since tests replace it.
        generator = TfrmDesign::DesignGenerator();
        designer.setCnn(db);
        designer.setCnnList(db);
        designer.LoadReport(kReport, false);
        // The frame is sized and shown before Load, as on the design tab.
        frame = std::make_unique<TfrmDesign>();
        frame->resize(1000, 600);
        frame->show();
        frame->Load(&designer);
    }
    void TearDown() override
    {
        // The frame is destroyed first, then the generator is restored and the base teardown runs.
        frame.reset();
        TfrmDesign::DesignGenerator() = generator;
        ReportingToolTest::TearDown();
    }
    TfrmDesign::TDesignGenerator generator;
    // Makes row 0 of the named field current and clicks its column without Ctrl, so the selection
    // is that column alone.
    void focus(const char *field)
    {
        TVorReportGridView *view = frame->GridView();
        const int col = view->columnOf(field);
        view->tableView()->setCurrentIndex(view->tableView()->model()->index(0, col));
        frame->ColumnClicked(col, false);
    }
    TVorReportDesigner designer;
    std::unique_ptr<TfrmDesign> frame;
};

TEST_F(DesignFrameTest, ColumnPropertiesApplyToTheSelectedColumnsAndAreStored)
{
    focus("ADI");
    EXPECT_EQ(frame->PropertyValue("Alan Adı"), "ADI");
    // The field name is read-only, so setting it fails.
    EXPECT_FALSE(frame->SetProperty("Alan Adı", "X")) << "the field name is read-only";
    EXPECT_TRUE(frame->SetProperty("Başlık", "Müşteri Adı"));
    EXPECT_EQ(frame->ColumnCaption(frame->GridView()->columnOf("ADI")), "Müşteri Adı");
    EXPECT_EQ(frame->AColCaption->text(), "Müşteri Adı");
    EXPECT_TRUE(frame->SetProperty("VarsayılanDeğer1", "'A'"));
    EXPECT_TRUE(frame->SetProperty("FiltredeOtomatikGörünür", "Evet"));
    // Alignment needs a typed column; ADI has none yet.
    EXPECT_FALSE(frame->SetProperty("Hizalama", "Ortalı")) << "only for a typed column";

    // A number editor brings its alignment and formats; the class name is what is stored.
    focus("ADET");
    EXPECT_TRUE(frame->SetProperty("Tip", "TcxCurrencyEditProperties"));
    EXPECT_EQ(frame->AColFilterCaption->text(), "TcxCurrencyEditProperties");
    EXPECT_TRUE(frame->SetProperty("Hizalama", "SağaDayalı"));
    EXPECT_TRUE(frame->SetProperty("GörüntüBiçimi", "#,##0.00"));
    // The date kind belongs only to a date column, not a currency one.
    EXPECT_FALSE(frame->SetProperty("Tür", "ckTarih")) << "a date's row";
    focus("TARIH");
    EXPECT_TRUE(frame->SetProperty("Tip", "TcxDateEditProperties"));
    EXPECT_TRUE(frame->SetProperty("Tür", "ckTarihSaat"));
    EXPECT_TRUE(frame->SetProperty("GörüntüBiçimi", "dd.MM.yyyy"));
    focus("ID");
    EXPECT_TRUE(frame->SetProperty("Tip", "TcxLookupComboBoxProperties"));
    EXPECT_TRUE(frame->SetProperty("Sorgu", "SATIS"));
    EXPECT_TRUE(frame->SetProperty("AnahtarAlan", "ID"));
    EXPECT_TRUE(frame->SetProperty("ListelenecekAlan", "ADI"));

    // Ctrl adds a column to the selection: one edit hides both.
    focus("ADI");
    // A click with Ctrl adds ADET to the selection, so one edit reaches both columns.
    frame->ColumnClicked(frame->GridView()->columnOf("ADET"), true);
    EXPECT_EQ(frame->SelectedColumns(), QStringList({ "ADI", "ADET" }));
    EXPECT_TRUE(frame->SetProperty("Görünürlük", "Hayır"));
    EXPECT_FALSE(frame->GridView()->columnVisible(frame->GridView()->columnOf("ADI")));
    EXPECT_FALSE(frame->GridView()->columnVisible(frame->GridView()->columnOf("ADET")));
    EXPECT_TRUE(frame->GridView()->columnVisible(frame->GridView()->columnOf("TARIH")));
    frame->ColumnClicked(frame->GridView()->columnOf("ADET"), true);
    EXPECT_EQ(frame->SelectedColumns(), QStringList({ "ADI" })) << "Ctrl toggles";

    ASSERT_TRUE(frame->ASaveReport->isEnabled());
    frame->ASaveReport->trigger();
    // The saved layout text holds each caption, editor class and format that was set.
    const QString layout = value("GRIDDESIGN", kReport);
    for (const char *stored : { "Müşteri Adı", "TcxCurrencyEditProperties", "TcxDateEditProperties",
             "TcxLookupComboBoxProperties", "#,##0.00", "dd.MM.yyyy" })
        EXPECT_TRUE(layout.contains(QString::fromUtf8(stored))) << stored;

    // Read back into a new frame: every property as set.
    TVorReportDesigner again;
    again.setCnn(db);
    again.setCnnList(db);
    again.LoadReport(kReport, false);
    // The same frame loads a freshly read designer, so every value below comes from the store.
    frame->Load(&again);
    focus("ADET");
    EXPECT_EQ(frame->PropertyValue("Tip"), "TcxCurrencyEditProperties");
    EXPECT_EQ(frame->PropertyValue("Hizalama"), "SağaDayalı");
    EXPECT_EQ(frame->PropertyValue("Görünürlük"), "Hayır");
    focus("ADI");
    EXPECT_EQ(frame->PropertyValue("VarsayılanDeğer1"), "'A'");
    EXPECT_EQ(frame->PropertyValue("FiltredeOtomatikGörünür"), "Evet");
    focus("TARIH");
    EXPECT_EQ(frame->PropertyValue("Tür"), "ckTarihSaat");
    focus("ID");
    EXPECT_EQ(frame->PropertyValue("Sorgu"), "SATIS");
    EXPECT_EQ(frame->PropertyValue("ListelenecekAlan"), "ADI");
}

TEST_F(DesignFrameTest, SummariesOfEachPositionAreKeptAndNoneRemovesThem)
{
    // Lists "column:kind:format" for each summary item at one position.
    const auto items = [&](int position) {
        QStringList out;
        for (const TVorGridSumItem &i : designer.SummaryItems)
            if (i.Position == position)
                out << QString("%1:%2:%3").arg(i.ColumnName).arg(i.Kind).arg(i.Format);
        return out;
    };
    focus("ADET");
    const QString adet = frame->GridView()->Column("ADET")->Name;
    frame->SetProperty("DipFormat", "#,##0.00");
    frame->SetSummaryKind(0, 1);
    // At position 0, kind 1 with the chosen format shows the sum of 5, 9 and 12, which is 26, and
    // reads back as "Toplam".
    EXPECT_EQ(items(0), QStringList({ adet + ":1:#,##0.00" }));
    EXPECT_TRUE(frame->GridView()->footerText(frame->GridView()->columnOf("ADET")).contains("26"))
        << frame->GridView()->footerText(frame->GridView()->columnOf("ADET")).toStdString();
    EXPECT_EQ(frame->PropertyValue("DipHesaplama"), "Toplam");

    // The footer menu acts on the selection: ADET and ID get counts.
    frame->ColumnClicked(frame->GridView()->columnOf("ID"), true);
    // The footer menu sets kind 4 for both selected columns at position 0. ADET's item is
    // replaced, so there are two items.
    frame->popFooterClick(4);
    EXPECT_EQ(items(0).size(), 2);
    EXPECT_TRUE(items(0).contains(adet + ":4:#,##0.00"));
    // The group row's summary is the focused column's alone.
    frame->SetSummaryKind(2, 5);
    EXPECT_EQ(items(2), QStringList({ adet + ":5:" }));
    frame->SetProperty("GrupDipHesaplama", "En Çok");
    // The group footer takes ID and ADET, so there are two items at position 1.
    EXPECT_EQ(items(1).size(), 2) << "the group footer takes the selection and the focused column";

    frame->ASaveReport->trigger();
    TVorReportDesigner again;
    again.setCnn(db);
    again.setCnnList(db);
    again.LoadReport(kReport, false);
    TVorReportColumns columns;
    ASSERT_TRUE(ReadGridLayoutFromDesigner(&columns, &again));
    // Reading the stored layout gives as many summary items as were set.
    EXPECT_EQ(again.SummaryItems.size(), designer.SummaryItems.size());

    // "Yok" removes the columns' items of that position only.
    frame->SetSummaryKind(0, 0);
    EXPECT_TRUE(items(0).isEmpty());
    EXPECT_EQ(items(1).size(), 2);
    EXPECT_EQ(items(2).size(), 1);
    EXPECT_TRUE(frame->GridView()->hasColumnSummary("ADET")) << "the group footer's";
    frame->SetSummaryKind(1, 0);
    EXPECT_TRUE(items(1).isEmpty());
    EXPECT_FALSE(frame->GridView()->hasColumnSummary("ADET"));
}

TEST_F(DesignFrameTest, TheFilterRowAndTheHeaderSortRunOnTheDatabase)
{
    TVorReportGridView *view = frame->GridView();
    ASSERT_EQ(view->model()->rowCount(), 3);
    focus("ADI");
    ASSERT_TRUE(frame->SetProperty("Başlık", "Müşteri Adı"));
    // The sort rewrites the query's SQL with ORDER BY, so Can, with the highest ADET of 12, comes
    // first.
    view->sortByColumn(view->columnOf("ADET"), false, Qt::DescendingOrder);
    EXPECT_TRUE(frame->Q->sql().contains("ORDER BY [ADET] DESC")) << frame->Q->sql().toStdString();
    EXPECT_EQ(view->displayText(0, view->columnOf("ADI")), "Can");

    grid::FilterCondition condition;
    condition.column.fieldName = "ADET";
    condition.column.kind = grid::ColumnKind::Integer;
    condition.op = grid::FilterOperator::Greater;
    condition.value = 6;
    // The filter ADET > 6 adds a WHERE and keeps sales 2 and 3. Can stays first because the sort
    // is kept.
    view->setFilterCriteria(grid::FilterGroup::leaf(condition));
    view->setFilterActive(true);
    emit view->filterBeforeChange();
    EXPECT_TRUE(frame->Q->sql().contains("WHERE")) << frame->Q->sql().toStdString();
    EXPECT_EQ(view->model()->rowCount(), 2);
    EXPECT_EQ(view->displayText(0, view->columnOf("ADI")), "Can") << "the sort stays";
    // Both the filter and the sort go to the query, never to the typed SQL.
    EXPECT_EQ(part<QPlainTextEdit>(frame.get(), "FMemo")->toPlainText(),
        "SELECT ID, TARIH, ADI, ADET FROM SATIS")
        << "the typed SQL is not changed";
}

TEST_F(DesignFrameTest, TheFooterSumIsOneAggregateOnTheDatabaseAndFollowsTheFilterAndSort)
{
    // Enough rows that reading them all into the grid would be seen.
    db->beginTrans();
    // 20000 more rows, IDs 10..20009, with ADET cycling 0..6. One transaction wraps the inserts.
    for (int i = 10; i < 20010; ++i)
        db->execute(
            "INSERT INTO SATIS VALUES (?, '2024-05-18 10:00:00', 'Misafir', ?)", { i, i % 7 });
    db->commitTrans();
    frame->AExecuteQuery->trigger();
    TVorReportGridView *view = frame->GridView();
    QStringList statements;
    // Records every statement the connection starts while the footer is worked.
    const auto watch = QObject::connect(db, &db::Connection::statementStarting, view,
        [&](const QString &sql) { statements << sql; });
    focus("ADET");
    frame->SetSummaryKind(0, 1);
    const auto sum = [&](const char *where) {
        return db->scalar(QStringLiteral("SELECT SUM(ADET) FROM SATIS") + where).toDouble();
    };
    // The footer total equals the database's own SUM.
    EXPECT_DOUBLE_EQ(view->footerValue("ADET").toDouble(), sum(""));
    view->sortByColumn(view->columnOf("ADET"), false, Qt::DescendingOrder);
    EXPECT_DOUBLE_EQ(view->footerValue("ADET").toDouble(), sum(""));
    grid::FilterCondition condition;
    condition.column.fieldName = "ADET";
    condition.column.kind = grid::ColumnKind::Integer;
    condition.op = grid::FilterOperator::Greater;
    condition.value = 4;
    view->setFilterCriteria(grid::FilterGroup::leaf(condition));
    view->setFilterActive(true);
    emit view->filterBeforeChange();
    // The filtered footer equals the SUM with the same condition.
    EXPECT_DOUBLE_EQ(view->footerValue("ADET").toDouble(), sum(" WHERE ADET > 4"));
    QObject::disconnect(watch);
    // One aggregate per result at most: the first, the sorted one and the filtered one.
    EXPECT_LE(statements.filter("SUM([ADET])").size(), 3) << statements.join("\n").toStdString();
    for (const QString &sql : statements.filter("SUM([ADET])"))
        EXPECT_FALSE(sql.contains("ORDER BY")) << "a total never sorts";
}

TEST_F(DesignFrameTest, TheCrossTableIsCountedByTheDatabase)
{
    // Rows, columns and data become SATIR, SUTUN and DEGER over the report's SQL as a derived
    // table, grouped and ordered by row and column.
    EXPECT_EQ(TfrmDesign::PivotSql(
                  "SELECT A, B, C FROM T", "A", "B", "C", 1, db::dialectFor(db::Engine::SqlServer)),
        "SELECT [A] AS SATIR, [B] AS SUTUN, SUM([C]) AS DEGER FROM (SELECT A, B, C FROM T) T "
        "GROUP BY [A], [B] ORDER BY [A], [B]");
    // The report's order leaves the derived table (the server refuses it there), and an average
    // of whole numbers keeps its fraction on the server as on SQLite.
    EXPECT_EQ(TfrmDesign::PivotSql("SELECT A, C FROM T ORDER BY A", "A", "", "C", 5,
                  db::dialectFor(db::Engine::SqlServer)),
        "SELECT [A] AS SATIR, '' AS SUTUN, AVG(1.0 * [C]) AS DEGER FROM (SELECT A, C FROM T) T "
        "GROUP BY [A] ORDER BY [A]");
    // A second sale for Ali on the 17th, so his cell adds 9 and 1 to 10.
    db->execute("INSERT INTO SATIS VALUES (4,'2024-05-17 20:00:00','Ali',1)");
    part<QPlainTextEdit>(frame.get(), "FMemo")
        ->setPlainText("SELECT ADI, substr(TARIH,1,10) AS GUN, ADET FROM SATIS");
    frame->AExecuteQuery->trigger();
    auto *pages = part<QTabWidget>(frame.get(), "DPage");
    pages->setCurrentIndex(1);
    EXPECT_EQ(pages->tabText(1), "Çapraz");
    auto *rows = part<QComboBox>(frame.get(), "cbPivotRows");
    auto *run = part<QPushButton>(frame.get(), "btnPivotRun");
    auto *pivot = part<QTableWidget>(frame.get(), "Pivot");
    rows->setCurrentText("ADI");
    part<QComboBox>(frame.get(), "cbPivotColumns")->setCurrentText("GUN");
    part<QComboBox>(frame.get(), "cbPivotData")->setCurrentText("ADET");
    part<QComboBox>(frame.get(), "cbPivotKind")->setCurrentText("Toplam");
    run->click();
    // Three names as rows (Ali, Ayşe, Can) and two days as columns. Ali has no sale on the 16th.
    ASSERT_EQ(pivot->rowCount(), 3);
    ASSERT_EQ(pivot->columnCount(), 2);
    EXPECT_EQ(pivot->verticalHeaderItem(0)->text(), "Ali");
    EXPECT_EQ(pivot->horizontalHeaderItem(1)->text(), "2024-05-17");
    EXPECT_EQ(pivot->item(0, 1)->text(), "10");
    EXPECT_FALSE(pivot->item(0, 0)) << "no sale of Ali on the 16th";
    // The pivot's settings are kept in the definition.
    EXPECT_TRUE(designer.PivotDesign().startsWith("[Pivot]"));
    // A row field is required; nothing else runs.
    rows->setCurrentIndex(0);
    recorder().clear();
    run->click();
    EXPECT_EQ(recorder().texts().value(0), "Çapraz tablo için bir satır alanı seçiniz.");
}

TEST_F(DesignFrameTest, TheKeyFieldIsOneOfTheResultsFieldsAndTheReportIdIsShown)
{
    auto *keys = part<QComboBox>(frame.get(), "cbKeyFields");
    QStringList listed;
    for (int i = 0; i < keys->count(); ++i)
        listed << keys->itemText(i);
    // The key field choices are the result's fields, in result order.
    EXPECT_EQ(listed, QStringList({ "ID", "TARIH", "ADI", "ADET" }));
    keys->setCurrentText("ADI");
    emit keys->textActivated("ADI");
    // Choosing ADI sets the key field and enables saving.
    EXPECT_EQ(designer.KeyFields(), "ADI");
    EXPECT_TRUE(frame->ASaveReport->isEnabled());
    auto *id = part<QLineEdit>(frame.get(), "txtReportId");
    // The report's GUID is shown read-only.
    EXPECT_EQ(id->text(), kReport);
    EXPECT_TRUE(id->isReadOnly());
}

TEST_F(DesignFrameTest, PageSetupShowsTheStoredPageAndKeepsWhatIsChosen)
{
    // Left, top, right, bottom: two boxes mixed up show in the stored page.
    const char *const boxes[] = { "spMargin0", "spMargin1", "spMargin2", "spMargin3" };
    const double chosen[] = { 5, 17.5, 12, 8 };
    whenModal("PageSetupDialog", [&](QWidget *m) {
        part<QComboBox>(m, "cbPaper")->setCurrentText("A5");
        part<QRadioButton>(m, "rbLandscape")->setChecked(true);
        for (int i = 0; i < 4; ++i)
            part<QDoubleSpinBox>(m, boxes[i])->setValue(chosen[i]);
        static_cast<QDialog *>(m)->accept();
    });
    frame->APageSetup->trigger();
    QPageLayout stored;
    // The stored page design holds A5, landscape and the four margins in millimetres.
    ASSERT_TRUE(LoadPageDesign(stored, &designer));
    EXPECT_TRUE(stored.pageSize().isEquivalentTo(QPageSize(QPageSize::A5)));
    EXPECT_EQ(stored.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(stored.margins(QPageLayout::Millimeter), QMarginsF(5, 17.5, 12, 8));

    // Opened again it shows the stored page; "İptal" keeps it.
    const QByteArray page = designer.PreviewDesign();
    QStringList shown;
    whenModal("PageSetupDialog", [&](QWidget *m) {
        shown << part<QComboBox>(m, "cbPaper")->currentText()
              << (part<QRadioButton>(m, "rbLandscape")->isChecked() ? "Yatay" : "Dikey");
        for (const char *box : boxes)
            shown << QString::number(part<QDoubleSpinBox>(m, box)->value());
        part<QComboBox>(m, "cbPaper")->setCurrentText("A3");
        static_cast<QDialog *>(m)->reject();
    });
    frame->APageSetup->trigger();
    // Reopened, the dialog shows the stored page.
    EXPECT_EQ(shown, QStringList({ "A5", "Yatay", "5", "17.5", "12", "8" }));
    // The A3 choice was rejected, so the stored design is unchanged.
    EXPECT_EQ(designer.PreviewDesign(), page);
}

TEST_F(DesignFrameTest, SettingsGoThroughTheClipboardAndTheWizardWritesTheSql)
{
    focus("ADI");
    frame->SetProperty("Başlık", "Alıcı");
    frame->ASaveReport->trigger();
    frame->ACopySettings->trigger();
    // Copying puts a fixed prefix and the report's GUID on the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("~copyReport:") + kReport);

    // Another report takes the layout.
    db->execute(
        "UPDATE DARVOSETUP..RT_REPORTS SET SQL = 'SELECT ID, ADI FROM SATIS' WHERE GUID = ?",
        { kNoSql });
    TVorReportDesigner other;
    other.setCnn(db);
    other.setCnnList(db);
    other.LoadReport(kNoSql, false);
    // The other report, now with SQL, is loaded into the same frame. Paste is enabled by the
    // copied settings.
    frame->Load(&other);
    frame->updateActions();
    ASSERT_TRUE(frame->APasteSettings->isEnabled());
    frame->APasteSettings->trigger();
    EXPECT_EQ(frame->ColumnCaption(frame->GridView()->columnOf("ADI")), "Alıcı");
    // Any other clipboard text turns paste off.
    QGuiApplication::clipboard()->setText("başka bir metin");
    frame->updateActions();
    EXPECT_FALSE(frame->APasteSettings->isEnabled());

    // The report id button.
    recorder().clear();
    frame->ACopyReportId->trigger();
    // The id command puts a ShowReport call with the report's GUID on the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("ShowReport('") + kNoSql + "')");
    EXPECT_EQ(recorder().texts().value(0), "Rapor Id bilgisi panoya kopyalandı.");

    // The SQL wizard's SELECT replaces the memo and becomes the definition's SQL.
    whenModal("FReportingTableWizard", [](QWidget *m) {
        auto *wizard = static_cast<TFReportingTableWizard *>(m);
        wizard->findChild<QComboBox *>("txtTables")->setCurrentText("SATIS");
        wizard->SetFieldChecked("ADI", true);
        wizard->SetFieldChecked("ADET", true);
        wizard->accept();
    });
    frame->ASqlWizard->trigger();
    auto *memo = part<QPlainTextEdit>(frame.get(), "FMemo");
    // The wizard's SELECT replaces the memo with exactly this text and becomes the definition's
    // SQL.
    EXPECT_EQ(memo->toPlainText(), "SELECT \n     ADI,ADET  \nFROM SATIS");
    EXPECT_EQ(other.ReportSql(), memo->toPlainText());
    frame->AExecuteQuery->trigger();
    EXPECT_EQ(frame->GridView()->model()->columnCount(), 2);
}

TEST_F(DesignFrameTest, ReportDesignsAreMadeOpenedAndCleared)
{
    // The station's generation makes the design from the grid's columns.
    recorder().clear();
    ASSERT_TRUE(frame->ACreateFRDesing->isEnabled());
    frame->ACreateFRDesing->trigger();
    // The default generator makes a design from the grid's columns that mentions ADI.
    EXPECT_GT(designer.FastReportDesign().size(), 10)
        << recorder().texts().join('\n').toStdString();
    EXPECT_TRUE(designer.FastReportDesign().contains("ADI"));
    // Clearing asks, and Yes removes the design.
    recorder().answer(mrYes);
    frame->AClearFRDesign->trigger();
    ASSERT_TRUE(designer.FastReportDesign().isEmpty());

    // Without the design generation the create command says so and stores nothing.
    TfrmDesign::DesignGenerator() = nullptr;
    recorder().clear();
    frame->ACreateFRDesing->trigger();
    EXPECT_TRUE(recorder().texts().value(0).contains("henüz kullanılamıyor"));
    EXPECT_TRUE(designer.FastReportDesign().isEmpty());

    int madeType = -1;
    // The generator is replaced to record the type it is given; the DM command passes type 1.
    TfrmDesign::DesignGenerator() = [&](TVorReportDesigner *, TVorReportGridView *view, int type) {
        madeType = type;
        EXPECT_GT(view->Columns.size(), 0);
        return report::writeDesign(report::emptyDesign());
    };
    frame->ACreateFRDesingDM->trigger();
    EXPECT_EQ(madeType, 1);
    EXPECT_GT(designer.FastReportDesign().size(), 10);
    // While a design exists, creating is off and designing is on.
    EXPECT_FALSE(frame->ACreateFRDesing->isEnabled()) << "a design exists";
    ASSERT_TRUE(frame->ADesignFR->isEnabled());
    bool opened = false;
    bool previewed = false;
    whenModal("FRTasarim", [&](QWidget *m) {
        opened = true;
        // "Önizle" of the designer shows the design in front of it (it did nothing).
        m->findChild<QAbstractButton *>("btnPreview")->click();
        for (auto *preview : m->findChildren<report::PreviewWindow *>("frxPreview"))
            previewed = preview->isVisible() && preview->isWindow();
        static_cast<QDialog *>(m)->reject();
    });
    frame->ADesignFR->trigger();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(previewed);
    recorder().answer(mrYes);
    frame->AClearFRDesign->trigger();
    EXPECT_TRUE(designer.FastReportDesign().isEmpty());
    EXPECT_TRUE(frame->ACreateFRDesing->isEnabled());
}

TEST_F(DesignFrameTest, EveryCommandOfTheFrameInEachStateLeavesItWorking)
{
    // The fixture's frame is dropped, so each iteration builds its own frame.
    frame.reset();
    connectToCentralStore();
    // The generator returns an empty design.
    TfrmDesign::DesignGenerator()
        = [](TVorReportDesigner *, TVorReportGridView *, int) { return QByteArray(); };
    ModalCloser closer;
    db->execute("INSERT INTO DARVOSETUP..RT_REPORTS (GUID, MASTERGUID, REPORTTYPE, TITLE, SQL, "
                "MODULEID, ORDERNO, DEFAULTFORMAT) VALUES (?,?,1,'Bozuk',?,0,9,0)",
        { kBroken, kCategory, "SELECT * FROM YOKTABLO" });
    TVorReportDesigner::AskAccessCode = [] { return std::optional<QString>(); };
    QStringList actions;
    {
        TfrmDesign probe;
        for (QAction *a : probe.actions())
            actions << a->objectName();
    }
    // More than 25 command names taken from a probe frame. Each iteration finds the action by name
    // in its own frame.
    ASSERT_GT(actions.size(), 25);
    // Four states: the sound report loaded, a new unsaved definition, the report whose SQL fails,
    // and the sound report without the design right.
    for (const char *state : { kReport, "none", kBroken, "noright" }) {
        for (const QString &name : actions) {
            SCOPED_TRACE(name.toStdString() + " on " + state);
            fillStore("DARVOSETUP");
            db->execute("INSERT INTO DARVOSETUP..RT_REPORTS (GUID, MASTERGUID, REPORTTYPE, "
                        "TITLE, SQL, MODULEID, ORDERNO, DEFAULTFORMAT) VALUES "
                        "(?,?,1,'Bozuk',?,0,9,0)",
                { kBroken, kCategory, "SELECT * FROM YOKTABLO" });
            // State is a pointer to a string literal, so the lambda's copy stays valid.
            TVorReportDesigner::CanDesignReports = [state] { return QString(state) != "noright"; };
            TVorReportDesigner d;
            d.setCnn(db);
            d.setCnnList(db);
            if (QString(state) == "none")
                d.setNew(true);
            else
                d.LoadReport(
                    QString(state) == "noright" ? QString(kReport) : QString(state), false);
            auto f = std::make_unique<TfrmDesign>();
            f->show();
            recorder().clear();
            // Load may be refused, as in "noright". The command is pressed on whatever the frame
            // then holds.
            ui::guarded([&] { f->Load(&d); });
            QAction *a = f->findChild<QAction *>(name);
            ASSERT_TRUE(a);
            recorder().clear();
            recorder().answer(mrNo);
            inputs = { "Kopya" };
            // A current cell is set only when the result has rows.
            if (f->GridView() && f->GridView()->model()->rowCount() > 0)
                f->GridView()->tableView()->setCurrentIndex(
                    f->GridView()->tableView()->model()->index(0, 1));
            if (a->isEnabled())
                ui::guarded([&] { a->trigger(); });
            QCoreApplication::processEvents();
            // The failing report may say why it does not run; one the central store lacks, that.
            for (const ui::MessageRequest &m : recorder().messages)
                if ((QString(state) != kBroken || !m.text.contains("YOKTABLO"))
                    && m.text != "Sunucuda kopyası bulunamadı!") {
                    EXPECT_NE(m.kind, ui::MsgKind::Error) << m.text.toStdString();
                }
            // After each command the frame is still shown.
            EXPECT_TRUE(f->isVisible());
            closePreviews();
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->objectName() == "frxPreview")
                    top->close();
        }
    }
}

} // namespace
