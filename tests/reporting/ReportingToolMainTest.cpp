// The reporting tool's window over the set-up database of a test station: the tree of a module's
// definitions with the user's rights, its commands and what they store, running a report through
// the filter dialog into its result, one definition in design mode, the download from the
// central store, the central store's gate; and every command pressed in each state.

#include "core/SDM.h"
#include "data/DMStdTablo.h"
#include "data/VorlaneDB.h"
#include "forms/FormMLU.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/grid/GridView.h"
#include "platform/sys/FormatSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/ModalResult.h"
#include "reporting/FReportRights.h"
#include "reporting/FReportingToolFilter.h"
#include "reporting/FReportingToolMain.h"
#include "reporting/FReportingToolPreview.h"
#include "reporting/ReportGrid.h"
#include "reporting/frmDesign.h"
#include "reporting/frmFilter.h"
#include "reporting/frmTree.h"
#include "support/HotelFixture.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

const char *const kCategory = "{11111111-1111-1111-1111-111111111111}";
const char *const kReport = "{22222222-2222-2222-2222-222222222222}";
const char *const kNoSql = "{33333333-3333-3333-3333-333333333333}";
const char *const kHidden = "{44444444-4444-4444-4444-444444444444}";
const char *const kOther = "{55555555-5555-5555-5555-555555555555}";
const char *const kBroken = "{66666666-6666-6666-6666-666666666666}";

// Runs `act` once on the modal window named `name` (object name or class) when it is up.
void whenModal(const QString &name, std::function<void(QWidget *)> act)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [name, act, poll] {
        QWidget *m = QApplication::activeModalWidget();
        if (m && (m->objectName() == name || m->inherits(name.toLatin1().constData()))) {
            // A failure inside must not leave the modal window waiting for a user.
            if (!ui::guarded([&] { act(m); })) {
                ADD_FAILURE() << "the act on " << name.toStdString() << " failed";
                m->close();
            }
            return;
        }
        QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
    }
}

void closePreviews()
{
    QList<QPointer<QWidget>> previews;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<TFReportingToolPreview *>(top))
            previews << top;
    for (const QPointer<QWidget> &p : previews)
        delete p.data();
}

QTreeWidgetItem *node(QTreeWidget *tree, const QString &guid)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, TfrmTree::GuidRole).toString() == guid)
            return *it;
    return nullptr;
}

struct ReportingToolTest : HotelFixture
{
    void SetUp() override
    {
        HotelFixture::SetUp();
        sys::FormatSettings::setTurkish();
        db = sdm().DB;
        db->open();
        sdm().UserG = QStringLiteral("G1");
        db->execute("CREATE TABLE SATIS (ID INTEGER PRIMARY KEY, TARIH DATETIME, ADI NVARCHAR(30), "
                    "ADET INT)");
        db->execute("INSERT INTO SATIS VALUES (1,'2024-05-16 10:00:00','Ayşe',5)");
        db->execute("INSERT INTO SATIS VALUES (2,'2024-05-17 08:00:00','Ali',9)");
        db->execute("INSERT INTO SATIS VALUES (3,'2024-05-17 18:45:00','Can',12)");
        fillStore(QStringLiteral("DARVOSETUP"));
        TFormML::inputQuery() = [this](QWidget *, const QString &, const QString &, QString &v) {
            if (inputs.isEmpty())
                return false;
            v = inputs.takeFirst();
            return true;
        };
        TfrmFilter::CanUseFreeCondition() = [] { return true; };
        TVorReportDesigner::CanDesignReports = [] { return true; };
        CentralStoreGate() = [this] { return centralAllowed; };
    }
    void TearDown() override
    {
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
        HotelFixture::TearDown();
    }
    // A category with two reports (one without SQL), a report hidden from G1, a second category.
    void fillStore(const QString &dbName)
    {
        const QString t = dbName + "..RT_REPORTS";
        db->execute("DELETE FROM " + t);
        db->execute("DELETE FROM " + dbName + "..RT_USERRIGHTS");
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
        const int hidden
            = db->scalar("SELECT REPORTID FROM " + t + " WHERE GUID = ?", { kHidden }).toInt();
        db->execute("INSERT INTO " + dbName
                + "..RT_USERRIGHTS (USERCODE, RIGHTS, REPORTID) "
                  "VALUES ('G1', 0, ?)",
            { hidden });
    }
    QString value(const QString &column, const char *guid, const QString &dbName = "DARVOSETUP")
    {
        return db
            ->scalar(
                "SELECT " + column + " FROM " + dbName + "..RT_REPORTS WHERE GUID = ?", { guid })
            .toString();
    }
    int count(const QString &where = "1=1", const QString &dbName = "DARVOSETUP")
    {
        return db->scalar("SELECT COUNT(*) FROM " + dbName + "..RT_REPORTS WHERE " + where).toInt();
    }
    TFReportingToolMain *open()
    {
        return TFReportingToolMain::ShowReports(db, 0, "DARVOSETUP", nullptr, "G1");
    }
    // The central store: a second set-up database file beside the first.
    void makeCentralStore()
    {
        db->close();
        sdm().DBSetup->close();
        ASSERT_TRUE(QFile::copy(path("DB/DARVOSETUP.sqlite"), path("DB/STD_REPORTS.sqlite")));
        db->open();
        sdm().dbVORLANE->BeforeConnect = nullptr;
        QString text = db->connectionString();
        text.replace(QRegularExpression("Initial Catalog=[^;]*"), "Initial Catalog=STD_REPORTS");
        sdm().dbVORLANE->setConnectionString(text);
        sdm().dbVORLANE->open();
    }

    TVorlaneDB *db = nullptr;
    QStringList inputs;
    bool centralAllowed = false;
};

TEST_F(ReportingToolTest, TheTreeShowsTheModulesReportsTheUserMaySee)
{
    TFReportingToolMain *w = open();
    EXPECT_EQ(w->windowTitle(), "Raporlama Aracı");
    QTreeWidget *tree = w->frmTree1->TTree;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Satış Raporları");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "Diğer");
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2); // the hidden one is left out
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "Günlük Satış");
    EXPECT_TRUE(w->isTabShown(w->rTabTreeMain));
    for (QToolBar *hidden :
        { w->rTabDesign, w->rTabGridTasarim, w->rTabTree, w->rTabTreeDesign, w->rTabServis })
        EXPECT_FALSE(w->isTabShown(hidden)) << hidden->objectName().toStdString();
    // A second call only brings it forward.
    EXPECT_EQ(TFReportingToolMain::ShowReports(db, 7, "STD_REPORTS", nullptr, "X"), w);
    EXPECT_EQ(w->windowTitle(), "Raporlama Aracı");
    w->close();
    EXPECT_EQ(TFReportingToolMain::Instance(), nullptr);
}

TEST_F(ReportingToolTest, ArrangingTheTreeStoresTitlesParentsAndOrder)
{
    TFReportingToolMain *w = open();
    TfrmTree *t = w->frmTree1;
    QTreeWidget *tree = t->TTree;

    // Move the second report up, then out of its category.
    tree->setCurrentItem(node(tree, kNoSql));
    t->ATreeMoveUp->trigger();
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "Boş Rapor");
    t->ATreeMoveLeft->trigger();
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Boş Rapor");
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
    EXPECT_EQ(count(), before);
    t->ATreeRename->trigger();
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
    EXPECT_EQ(count("TITLE = 'Günlük Satış (2)' AND RPRNAME IS NULL AND KEYFIELDS = 'ID' AND "
                    "SQL = 'SELECT ID, TARIH, ADI, ADET FROM SATIS' AND GUID <> '"
                  + QString(kReport) + "'"),
        1);

    // Delete asks; "No" leaves the row, "Yes" removes the category's row only.
    tree->setCurrentItem(node(tree, kCategory));
    recorder().answer(mrNo);
    ui::guarded([&] { t->ATreeDeleteNode->trigger(); });
    EXPECT_EQ(count("GUID = '" + QString(kCategory) + "'"), 1);
    recorder().answer(mrYes);
    ui::guarded([&] { t->ATreeDeleteNode->trigger(); });
    EXPECT_EQ(count("GUID = '" + QString(kCategory) + "'"), 0);
    EXPECT_EQ(count("GUID = '" + QString(kReport) + "'"), 1);
    EXPECT_FALSE(node(tree, kReport));

    // Re-numbering follows the tree.
    t->ATreeReorderAll->trigger();
    EXPECT_EQ(value("ORDERNO", kNoSql), "0");
    EXPECT_EQ(value("ORDERNO", kOther), "1");
}

TEST_F(ReportingToolTest, RunningAReportAsksItsCriteriaAndShowsTheResult)
{
    TFReportingToolMain *w = open();
    QTreeWidget *tree = w->frmTree1->TTree;

    tree->setCurrentItem(node(tree, kCategory));
    w->mnuRaporla->trigger(); // a category runs nothing
    EXPECT_TRUE(recorder().messages.isEmpty());

    tree->setCurrentItem(node(tree, kNoSql));
    w->cxButton1->click();
    EXPECT_EQ(recorder().texts().value(0), "Raporun Sql i yok!");

    bool asked = false;
    whenModal("FReportingToolFilter", [&](QWidget *m) {
        auto *dialog = static_cast<TFReportingToolFilter *>(m);
        asked = true;
        EXPECT_EQ(dialog->windowTitle(), "Raporu Yenile");
        EXPECT_TRUE(dialog->pnlReportFormats->isVisibleTo(dialog));
        EXPECT_FALSE(dialog->Panel1->isVisibleTo(dialog));
        EXPECT_EQ(dialog->SelectedType(), 0);
        ASSERT_TRUE(dialog->frmFilter1->ChooseField(0, "ADET"));
        TfrmFilter::SetEditorValue(dialog->frmFilter1->FirstEditor(0), 9);
        dialog->btnShowReport->click();
        // The result shown from the running dialog takes input before the dialog closes.
        // (Qt blocks every window but the modal one and the windows it parents.)
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TFReportingToolPreview *>(top); p && p->isVisible()) {
                EXPECT_EQ(p->parentWidget(), dialog) << "a window the modal dialog blocks";
            }
        const auto results = dialog->findChildren<TFReportingToolPreview *>();
        ASSERT_EQ(results.size(), 1);
        EXPECT_TRUE(results.front()->isWindow());
        EXPECT_TRUE(results.front()->isVisible());
        dialog->btnClose->click();
    });
    tree->setCurrentItem(node(tree, kReport));
    w->mnuRaporla->trigger();
    EXPECT_TRUE(asked);
    TFReportingToolPreview *preview = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TFReportingToolPreview *>(top))
            preview = p;
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isVisible()); // it outlives the dialog it was shown from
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
    whenModal("FReportingToolMain", [&](QWidget *m) {
        auto *w = static_cast<TFReportingToolMain *>(m);
        shown = true;
        TfrmDesign *d = w->frmDesign1;
        EXPECT_TRUE(w->isTabShown(w->rTabDesign));
        EXPECT_FALSE(w->isTabShown(w->rTabTreeMain));
        EXPECT_FALSE(w->isTabShown(w->rTabGridTasarim)) << "only while the grid has the focus";
        EXPECT_EQ(w->PC->currentWidget(), w->shtDesign);
        EXPECT_EQ(d->FMemo->toPlainText(), "SELECT ID, TARIH, ADI, ADET FROM SATIS");
        EXPECT_FALSE(d->ASaveReport->isEnabled());

        d->FMemo->setPlainText("SELECT ID, ADI FROM SATIS WHERE TARIH<BUGUN");
        d->AExecuteQuery->trigger();
        EXPECT_EQ(d->GridView()->model()->columnCount(), 2);
        EXPECT_EQ(d->GridView()->model()->rowCount(), 1);
        typeText(d->txtReportTitle, " Özet");
        // The grid's own tab comes with the grid's focus.
        d->GridView()->tableView()->setFocus();
        w->frmDesign1->OnGridEnter();
        EXPECT_TRUE(w->isTabShown(w->rTabGridTasarim));
        d->AFocusNextColumn->trigger();
        d->AFocusNextColumn->trigger();
        EXPECT_EQ(d->FocusedColumn(), 1);
        w->txtColumnCaption->setText({});
        typeText(w->txtColumnCaption, "Müşteri Adı");
        EXPECT_EQ(d->ColumnCaption(1), "Müşteri Adı");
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

TEST_F(ReportingToolTest, DownloadCopiesMissingReportsAndMovesExistingOnes)
{
    makeCentralStore();
    db->execute(
        "UPDATE STD_REPORTS..RT_REPORTS SET MASTERGUID = ?, TITLE = 'Merkez' WHERE GUID = ?",
        { kOther, kReport });
    db->execute(
        "INSERT INTO STD_REPORTS..RT_REPORTS (GUID, MASTERGUID, REPORTTYPE, TITLE, SQL, "
        "MODULEID, KEYFIELDS, GRIDDESIGN) VALUES ('{66666666-6666-6666-6666-666666666666}', ?, "
        "1, 'Yeni', 'SELECT 2 AS B', 0, 'B', '')",
        { kOther });
    db->execute("INSERT INTO STD_REPORTS..RT_REPORTS (GUID, REPORTTYPE, TITLE, MODULEID) "
                "VALUES ('{77777777-7777-7777-7777-777777777777}', 1, 'Başka modül', 3)");
    const int before = count();

    recorder().answer(mrNo);
    TFReportingToolMain::DownloadReportsFromServer(sdm().dbVORLANE, db, 0);
    EXPECT_EQ(count(), before);
    EXPECT_EQ(value("MASTERGUID", kReport), kCategory);

    recorder().answer(mrYes);
    TFReportingToolMain::DownloadReportsFromServer(sdm().dbVORLANE, db, 0);
    EXPECT_EQ(count(), before + 1);
    EXPECT_EQ(value("MASTERGUID", kReport), kOther);
    EXPECT_EQ(value("TITLE", kReport), "Günlük Satış") << "only the parent of a known report moves";
    EXPECT_EQ(count("GUID = '{66666666-6666-6666-6666-666666666666}' AND TITLE = 'Yeni' AND "
                    "KEYFIELDS = 'B' AND SQL = 'SELECT 2 AS B' AND GRIDDESIGN IS NULL AND "
                    "REPORTID IS NOT NULL"),
        1);
    EXPECT_EQ(count("TITLE = 'Başka modül'"), 0);
    EXPECT_EQ(TFReportingToolMain::DownloadSql("STD_REPORTS", 12),
        "SELECT * FROM STD_REPORTS..RT_REPORTS WHERE MODULEID = 12");
}

TEST_F(ReportingToolTest, TheCentralStoreOpensOnlyThroughItsGate)
{
    makeCentralStore();
    TFReportingToolMain *w = open();
    QPointer<TFReportingToolMain> local(w);
    centralAllowed = false;
    w->Action1->trigger();
    EXPECT_EQ(TFReportingToolMain::Instance(), w);
    EXPECT_TRUE(local && local->isVisible());

    centralAllowed = true;
    w->Action1->trigger();
    QCoreApplication::processEvents();
    TFReportingToolMain *central = TFReportingToolMain::Instance();
    ASSERT_TRUE(central);
    EXPECT_NE(central, local.data());
    EXPECT_EQ(central->windowTitle(), "Raporlama Aracı (Server Mod)");
    EXPECT_EQ(central->frmTree1->TTree->topLevelItemCount(), 2);
}

TEST_F(ReportingToolTest, EveryCommandInEachStateLeavesAWorkingWindow)
{
    // The central store is a file beside the set-up database; its access code is not given.
    makeCentralStore();
    const QString central = sdm().dbVORLANE->connectionString();
    TVorReportDesigner::CentralConnection = [central] {
        auto c = std::make_unique<db::Connection>();
        c->setBaseFolder(TFSDM::ProgramFolderPath());
        c->setConnectionString(central);
        return c;
    };
    TVorReportDesigner::AskAccessCode = [] { return std::optional<QString>(); };
    // Any modal window a command opens is answered by closing it.
    QTimer closer;
    closer.setInterval(15);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            if (auto *d = qobject_cast<QDialog *>(m))
                d->reject();
            else
                m->close();
        }
    });
    closer.start();
    // Besides the sound tree: a report whose SQL fails, and no definitions at all.
    const QStringList states = { "", kCategory, kReport, kNoSql, kBroken, "empty" };
    int pressed = 0;
    TFReportingToolMain *first = open();
    QList<QAction *> actions;
    for (QToolBar *bar : { first->rTabTreeMain, first->rTabDesign, first->rTabGridTasarim,
             first->rTabTree, first->rTabTreeDesign, first->rTabServis })
        for (QAction *a : bar->actions())
            if (!a->isSeparator() && !a->objectName().isEmpty() && !actions.contains(a))
                actions << a;
    actions << first->Action1;
    const int actionCount = int(actions.size());
    first->close();
    for (int i = 0; i < actionCount; ++i) {
        for (const QString &state : states) {
            fillStore("DARVOSETUP");
            db->execute("INSERT INTO DARVOSETUP..RT_REPORTS (GUID, MASTERGUID, REPORTTYPE, TITLE, "
                        "SQL, MODULEID, ORDERNO, DEFAULTFORMAT) VALUES (?,?,1,'Bozuk',?,0,9,0)",
                { kBroken, kCategory, "SELECT * FROM YOKTABLO" });
            if (state == "empty")
                db->execute("DELETE FROM DARVOSETUP..RT_REPORTS");
            recorder().clear();
            TFReportingToolMain *w = open();
            QPointer<TFReportingToolMain> alive(w);
            QList<QAction *> mine;
            for (QToolBar *bar : { w->rTabTreeMain, w->rTabDesign, w->rTabGridTasarim, w->rTabTree,
                     w->rTabTreeDesign, w->rTabServis })
                for (QAction *a : bar->actions())
                    if (!a->isSeparator() && !a->objectName().isEmpty() && !mine.contains(a))
                        mine << a;
            mine << w->Action1;
            ASSERT_EQ(mine.size(), actionCount);
            QAction *a = mine[i];
            SCOPED_TRACE(a->objectName().toStdString() + " on " + state.toStdString());
            w->frmTree1->TTree->setCurrentItem(
                state.isEmpty() ? nullptr : node(w->frmTree1->TTree, state));
            recorder().clear();
            recorder().answer(mrNo);
            inputs = { "Kopya" };
            if (a->isEnabled()) {
                ui::guarded([&] { a->trigger(); });
                ++pressed;
            }
            QCoreApplication::processEvents();
            // The failing report may say why it did not run or open, and only that.
            for (const ui::MessageRequest &m : recorder().messages)
                if (state != kBroken || !m.text.contains("no such table: YOKTABLO"))
                    EXPECT_NE(m.kind, ui::MsgKind::Error) << m.text.toStdString();
            if (a != w->Action1 && alive) {
                EXPECT_TRUE(alive->isVisible());
                alive->close();
            }
            if (TFReportingToolMain *other = TFReportingToolMain::Instance())
                other->close();
            closePreviews();
        }
    }
    EXPECT_GT(pressed, actionCount);

    // Design mode: each command of the design tabs on a loaded definition.
    QList<QAction *> design;
    {
        TFReportingToolMain probe;
        for (QToolBar *bar : { probe.rTabDesign, probe.rTabGridTasarim })
            for (QAction *a : bar->actions())
                if (!a->isSeparator() && !a->objectName().isEmpty())
                    design << a;
        design << probe.frmDesign1->ASaveToServer;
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
            for (QToolBar *bar : { w->rTabDesign, w->rTabGridTasarim })
                for (QAction *a : bar->actions())
                    if (!a->isSeparator() && !a->objectName().isEmpty())
                        mine << a;
            mine << w->frmDesign1->ASaveToServer;
            QAction *a = mine.value(i);
            name = a ? a->objectName() : QString();
            recorder().clear();
            recorder().answer(mrNo);
            inputs = { "Kopya" };
            w->frmDesign1->GridView()->tableView()->setCurrentIndex(
                w->frmDesign1->GridView()->tableView()->model()->index(0, 1));
            if (a && a->isEnabled()) {
                ui::guarded([&] { a->trigger(); });
                ++pressed;
            }
            QCoreApplication::processEvents();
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
    sdm().CreateTablesFromModule<TFDMSTDTABLO>();
    struct KeepLevel
    {
        int level = UserLevel;
        ~KeepLevel() { UserLevel = level; }
    } keep;
    UserLevel = 0; // rights from USERD alone
    sdm().ClearRightsCache();
    EXPECT_FALSE(ui::guarded([] { OpenLocalReportingTool(); }));
    EXPECT_EQ(TFReportingToolMain::Instance(), nullptr);
    ASSERT_FALSE(recorder().texts().isEmpty());

    db->execute(
        "INSERT INTO USERD (KODU,FORM,LISTE) VALUES ('G1',?,1)", { ReportingToolCaption() });
    sdm().ClearRightsCache();
    OpenLocalReportingTool();
    ASSERT_TRUE(TFReportingToolMain::Instance());
    EXPECT_EQ(TFReportingToolMain::Instance()->DatabaseName(), "DARVOSETUP");
    EXPECT_EQ(TFReportingToolMain::Instance()->frmTree1->TTree->topLevelItemCount(), 2);
}

} // namespace

namespace {

TEST_F(ReportingToolTest, ReportsOfAnRprNameComeFromTheCentralStoreOnlyWhenAskedFor)
{
    makeCentralStore();
    db->execute(
        "UPDATE DARVOSETUP..RT_REPORTS SET RPRNAME = 'YEREL.RPR' WHERE GUID = ?", { kReport });
    db->execute("UPDATE STD_REPORTS..RT_REPORTS SET RPRNAME = 'MERKEZ.RPR', "
                "FRDESIGN = '<TfrxReport/>' WHERE GUID = ?",
        { kOther });
    db->execute("DELETE FROM DARVOSETUP..RT_REPORTS WHERE GUID = ?", { kOther });
    sdm().dbVORLANE->close();
    int centralOpened = 0;
    sdm().dbVORLANE->BeforeConnect = [&](db::Connection &) { ++centralOpened; };

    std::unique_ptr<TVorReportDesigner> local = FindReportByRprName("YEREL.RPR", true);
    ASSERT_TRUE(local);
    EXPECT_EQ(local->ReportCaption(), "Günlük Satış");
    EXPECT_FALSE(FindReportByRprName("MERKEZ.RPR", false));
    EXPECT_EQ(centralOpened, 0) << "without the fetch flag the central store is not touched";

    std::unique_ptr<TVorReportDesigner> fetched = FindReportByRprName("MERKEZ.RPR", true);
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->DBName(), "DARVOSETUP");
    EXPECT_EQ(count("RPRNAME = 'MERKEZ.RPR' AND FRDESIGN = '<TfrxReport/>'"), 1);
    EXPECT_FALSE(FindReportByRprName("YOK.RPR", true));
}

} // namespace

namespace {

TEST_F(ReportingToolTest, RightsOfAReportDecideWhoSeesIt)
{
    TFReportingToolMain *w = open();
    QTreeWidget *tree = w->frmTree1->TTree;
    const QString rights = "DARVOSETUP..RT_USERRIGHTS";
    const int id
        = db->scalar("SELECT REPORTID FROM DARVOSETUP..RT_REPORTS WHERE GUID = ?", { kReport })
              .toInt();

    tree->setCurrentItem(node(tree, kCategory));
    w->mnuYetkilendirme->trigger();
    EXPECT_EQ(recorder().texts().value(0), "Yetki vermek için kayıtlı bir rapor seçiniz.");

    // A row without a user is refused and nothing is stored; then G1 is hidden from it.
    tree->setCurrentItem(node(tree, kReport));
    whenModal("FReportRights", [&](QWidget *m) {
        auto *d = static_cast<TFReportRights *>(m);
        EXPECT_EQ(d->grdYetki->rowCount(), 0);
        d->btnEkle->click();
        EXPECT_FALSE(ui::guarded([&] { d->btnTamamClick(); }));
        EXPECT_TRUE(d->isVisible());
        d->grdYetki->removeRow(0);
        d->addRow("G1", 0);
        d->addRow("DEMO", 3);
        d->btnTamam->click();
    });
    w->mnuYetkilendirme->trigger();
    EXPECT_EQ(
        db->scalar("SELECT COUNT(*) FROM " + rights + " WHERE REPORTID = ?", { id }).toInt(), 2);
    EXPECT_FALSE(node(tree, kReport)) << "the tree is read again without the hidden report";

    // Without the design right nobody's rights change.
    TVorReportDesigner::CanDesignReports = [] { return false; };
    tree->setCurrentItem(node(tree, kNoSql));
    EXPECT_FALSE(ui::guarded([&] { w->mnuYetkilendirmeClick(); }));
}

} // namespace

namespace {

// Every column of every stored definition, to see that a failed run wrote nothing.
QString storedRows(TVorlaneDB *db)
{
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
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        fillStore("DARVOSETUP");
        db->execute("INSERT INTO DARVOSETUP..RT_REPORTS (GUID, MASTERGUID, REPORTTYPE, TITLE, SQL, "
                    "MODULEID, ORDERNO, DEFAULTFORMAT) VALUES (?,?,1,'Bozuk',?,0,9,0)",
            { kBroken, kCategory, c.sql });
        const QString before = storedRows(db);
        TFReportingToolMain *w = open();
        QTreeWidget *tree = w->frmTree1->TTree;
        bool dialogOpened = false;
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                dialogOpened = true;
                d->reject();
            }
        });
        closer.start();
        const auto expectOneError = [&](const char *path) {
            SCOPED_TRACE(path);
            ASSERT_EQ(recorder().messages.size(), 1);
            const ui::MessageRequest &m = recorder().messages.front();
            EXPECT_EQ(m.kind, ui::MsgKind::Error);
            EXPECT_TRUE(m.text.startsWith("Rapor çalıştırılamadı: ")) << m.text.toStdString();
            EXPECT_TRUE(m.text.contains(c.server)) << m.text.toStdString();
            EXPECT_FALSE(m.text.contains(c.sql)) << m.text.toStdString();
            EXPECT_FALSE(m.text.contains("sqlite")) << m.text.toStdString();
            EXPECT_TRUE(m.details.contains(c.sql)) << m.details.toStdString();
        };
        // From the tree: choosing it says nothing, running it says why.
        recorder().clear();
        tree->setCurrentItem(node(tree, kBroken));
        EXPECT_TRUE(ui::guarded([&] { w->frmTree1->APrepare->trigger(); }));
        EXPECT_TRUE(recorder().messages.isEmpty());
        ui::guarded([&] { w->mnuRaporla->trigger(); });
        expectOneError("tree");
        // Through the station's entry routine.
        recorder().clear();
        ui::guarded([&] { RunReportById(kBroken, db, nullptr); });
        expectOneError("RunReportById");
        EXPECT_FALSE(dialogOpened);
        closer.stop();
        closePreviews();
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(storedRows(db), before);

        // The tool still runs a sound report.
        recorder().clear();
        whenModal("FReportingToolFilter", [&](QWidget *m) {
            static_cast<TFReportingToolFilter *>(m)->btnShowReport->click();
            static_cast<TFReportingToolFilter *>(m)->btnClose->click();
        });
        tree->setCurrentItem(node(tree, kReport));
        EXPECT_TRUE(ui::guarded([&] { w->mnuRaporla->trigger(); }));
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
    QTreeWidget *tree = w->frmTree1->TTree;
    tree->setCurrentItem(node(tree, kReport));
    const QString before = storedRows(db);
    QStringList texts, details;
    whenModal("FReportingToolFilter", [&](QWidget *m) {
        auto *dialog = static_cast<TFReportingToolFilter *>(m);
        const auto press = [&] {
            recorder().clear();
            ui::guarded([&] { dialog->btnShowReport->click(); });
            for (const ui::MessageRequest &r : recorder().messages) {
                texts << r.text;
                details << r.details;
            }
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(dialog->findChildren<TFReportingToolPreview *>().isEmpty());
        };
        dialog->frmFilter1->txtEkKosul->setText("ADET ==== 1");
        press();
        dialog->frmFilter1->txtEkKosul->clear();
        db->execute("ALTER TABLE SATIS RENAME TO SATIS_ESKI");
        press();
        db->execute("ALTER TABLE SATIS_ESKI RENAME TO SATIS");
        dialog->btnClose->click();
    });
    ui::guarded([&] { w->mnuRaporla->trigger(); });
    ASSERT_EQ(texts.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(texts[i].startsWith("Rapor çalıştırılamadı: ")) << texts[i].toStdString();
        EXPECT_FALSE(texts[i].contains("SELECT")) << texts[i].toStdString();
        EXPECT_TRUE(details[i].contains("FROM SATIS")) << details[i].toStdString();
    }
    EXPECT_TRUE(texts[1].contains("no such table: SATIS")) << texts[1].toStdString();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(storedRows(db), before);
}

} // namespace
