/*
 * Hosts the reporting tool's main window: a report tree page and a design page under a ribbon of
 * QToolBar tabs, each filled with RibbonGroup grids of the tree and design frames' actions.
 * ShowReports keeps one non-modal window through instance(), while DesignReport opens a separate
 * modal copy that shows only the design tabs. Tab visibility combines two properties in showTab:
 * kShown on each tab and "contextN" on the window, with context 0 following grid focus and context
 * 1 following tree focus. The free functions at the end load a definition with its filter frame,
 * check the run right, show the criteria and hand the designer to the preview, and copy central
 * definitions into the local database.
 */
#include "reporting/FReportingToolMain.h"
#include "ui_FReportingToolMain.h"

#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessagePresenter.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SilentAbort.h"
#include "reporting/FReportRights.h"
#include "reporting/FReportingToolFilter.h"
#include "reporting/FReportingToolPreview.h"
#include "reporting/ReportGrid.h"
#include "reporting/frmDesign.h"
#include "reporting/frmFilter.h"
#include "reporting/frmTreeUi.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

QPointer<TFReportingToolMain> &instance()
{
    // QPointer turns null once the window is deleted; the destructor and FormClose also reset it.
    static QPointer<TFReportingToolMain> window;
    return window;
}

// Which context a contextual tab belongs to (-1: none), and whether the tab is on at all.
const char *const kContext = "vorlaneRibbonContext";
const char *const kShown = "vorlaneRibbonShown";

// A group of a ribbon page: its commands in two rows over its caption, as the ribbon showed
// them, so a page's commands fit the window's width.
class RibbonGroup : public QWidget
{
public:
    // The object name is "grp" plus the caption without spaces, e.g. "Rapor Ağacı Tasarımı" gives
    // "grpRaporAğacıTasarımı"; every group with an empty caption is named plain "grp".
    RibbonGroup(QToolBar *bar, const QString &caption)
        : QWidget(bar)
    {
        setObjectName(QStringLiteral("grp") + QString(caption).remove(QLatin1Char(' ')));
        m_grid = new QGridLayout(this);
        m_grid->setContentsMargins(2, 0, 2, 0);
        m_grid->setHorizontalSpacing(2);
        m_grid->setVerticalSpacing(0);
        m_caption = new QLabel(caption, this);
        m_caption->setAlignment(Qt::AlignCenter);
        QFont f = m_caption->font();
        f.setItalic(true);
        m_caption->setFont(f);
        // The disabled label draws the caption greyed.
        m_caption->setEnabled(false);
        // A separator goes only between groups, never before a page's first group.
        if (!bar->actions().isEmpty())
            bar->addSeparator();
        bar->addWidget(this);
    }
    QToolButton *add(QAction *action)
    {
        auto *button = new QToolButton(this);
        // The button takes its text and enabled state from the action, and is returned so withMenu
        // can add a drop-down.
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        add(static_cast<QWidget *>(button));
        return button;
    }
    void add(QWidget *widget)
    {
        widget->setParent(this);
        // Cells fill column by column: item 0 at (0,0), 1 at (1,0), 2 at (0,1), and so on.
        m_grid->addWidget(widget, m_count % 2, m_count / 2, Qt::AlignLeft);
        ++m_count;
        // The caption is re-placed after every add to span all used columns: after 5 items it
        // spans (5+1)/2 = 3 columns in row 2.
        m_grid->addWidget(m_caption, 2, 0, 1, (m_count + 1) / 2);
    }

private:
    QGridLayout *m_grid = nullptr;
    QLabel *m_caption = nullptr;
    int m_count = 0;
};

} // namespace

bool ReportTablesMissing(db::Connection *cnn, const QString &dbName)
{
    // Names are matched case-insensitively, and the result is true when either table is absent; an
    // error from tableNames reaches the caller.
    const QStringList tables = cnn->tableNames(dbName);
    const auto has = [&](const char *name) {
        return tables.contains(QString::fromLatin1(name), Qt::CaseInsensitive);
    };
    return !has("RT_REPORTS") || !has("RT_USERRIGHTS");
}

QString ReportingToolCaption()
{
    return QStringLiteral("Raporlama Aracı");
}

std::function<bool()> &CentralStoreGate()
{
    // The gate is returned by reference so it can be replaced; by default it lets report designers
    // through, or anyone who passes AskTechnicianCode.
    static std::function<bool()> gate
        = [] { return MayDesignReports() || FSDM->AskTechnicianCode(); };
    return gate;
}

TFReportingToolMain::TFReportingToolMain(QWidget *parent)
    : TFormML(parent)
    , ui(std::make_unique<Ui::TFReportingToolMain>())
{
    // The form's name comes from its Designer file, as its widgets' names do.
    setObjectName(QString());
    ui->setupUi(this);
    setWindowTitle(ReportingToolCaption());
    setWindowFlag(Qt::Window);
    ui->frmTree1->ATreeDeleteNode->setText(QStringLiteral("Kategori Sil"));
    ui->frmTree1->ATreeNewReport->setText(QStringLiteral("Rapor Ekle"));
    // The tree's right panel goes after its page was measured with it; the measures on the way
    // up are dropped, so the window's minimum size leaves the panel out.
    ui->frmTree1->ui->RPanel->setVisible(false);
    // Each ancestor from the panel's parent up to, but not including, PC drops its cached size
    // hint.
    for (QWidget *w = ui->frmTree1->ui->RPanel->parentWidget(); w != ui->PC; w = w->parentWidget())
        w->updateGeometry();
    connect(ui->Action1, &QAction::triggered, this, &TFReportingToolMain::Action1Execute);

    buildRibbon();
    wireFrames();
    // The window fits the screen it opens on.
    const QRect screen
        = (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // On a 1366x768 available area the window becomes 1240 x 728.
    resize(qMin(1240, screen.width() - 20), qMin(760, screen.height() - 40));
}

TFReportingToolMain::~TFReportingToolMain()
{
    if (instance() == this)
        instance() = nullptr;
    // The frames free their definitions while ui and its widgets still exist.
    ui->frmDesign1->FreeAll();
    ui->frmTree1->FreeAll();
}

TFReportingToolMain *TFReportingToolMain::Instance()
{
    return instance();
}

QList<QAction *> TFReportingToolMain::RibbonActions(QToolBar *page)
{
    QList<QAction *> actions;
    // Each named action is collected once, from buttons and from their menus; separators, submenu
    // entries and actions in an action group (such as the default-type entries) are skipped.
    for (QToolButton *b : page->findChildren<QToolButton *>()) {
        QAction *a = b->defaultAction();
        if (a && !a->objectName().isEmpty() && !actions.contains(a))
            actions << a;
        if (b->menu())
            for (QAction *m : b->menu()->actions())
                if (!m->isSeparator() && !m->menu() && !m->objectName().isEmpty()
                    && !m->actionGroup() && !actions.contains(m))
                    actions << m;
    }
    return actions;
}

void TFReportingToolMain::buildRibbon()
{
    const std::pair<QToolBar *, int> contexts[]
        = { { ui->rTabTreeMain, -1 }, { ui->rTabDesign, -1 }, { ui->rTabGridTasarim, 0 },
              { ui->rTabTree, -1 }, { ui->rTabTreeDesign, 1 }, { ui->rTabServis, -1 } };
    for (const auto &[bar, context] : contexts) {
        bar->setProperty(kContext, context);
        bar->setProperty(kShown, false);
    }
    connectCommands();
    buildTreeTab();
    buildDesignTab();
    buildGridTab();
    buildSpareTabs();

    connect(ui->Ribbon, &QTabWidget::currentChanged, this, &TFReportingToolMain::RibbonTabChanged);
    // At start only the main tree tab is visible.
    showTab(ui->rTabTreeMain, true);
    for (QToolBar *bar :
        { ui->rTabTree, ui->rTabDesign, ui->rTabGridTasarim, ui->rTabTreeDesign, ui->rTabServis })
        showTab(bar, false);
}

void TFReportingToolMain::connectCommands()
{
    connect(ui->mnuYetkilendirme, &QAction::triggered, this,
        &TFReportingToolMain::mnuYetkilendirmeClick);
    connect(ui->mnuRaporla, &QAction::triggered, this, &TFReportingToolMain::mnuRaporlaClick);
    connect(
        ui->mnuRaporDuzenle, &QAction::triggered, this, &TFReportingToolMain::mnuRaporDuzenleClick);
    // Sil on the ribbon fires the tree's own delete action.
    connect(ui->mnuRaporSil, &QAction::triggered, ui->frmTree1->ATreeDeleteNode, &QAction::trigger);
    connect(ui->mnuDownload, &QAction::triggered, this, &TFReportingToolMain::mnuDownloadClick);
    connect(ui->mnuBakimYap, &QAction::triggered, this, &TFReportingToolMain::mnuBakimYapClick);
    connect(ui->cxButton1, &QPushButton::clicked, this, &TFReportingToolMain::mnuRaporlaClick);
}

void TFReportingToolMain::buildTreeTab()
{
    TfrmTree *t = ui->frmTree1;
    RibbonGroup *g = new RibbonGroup(ui->rTabTreeMain, QStringLiteral("Rapor"));
    for (QAction *a : { ui->mnuRaporla, t->ATreeNewReport, ui->mnuRaporDuzenle, ui->mnuRaporSil,
             t->ATreeCloneReport })
        g->add(a);
    g = new RibbonGroup(ui->rTabTreeMain, QStringLiteral("Rapor Ağacı Tasarımı"));
    for (QAction *a : { t->ATreeNewNode, t->ATreeNewSubNode, t->ATreeDeleteNode, t->ATreeExpand,
             t->ATreeColapse, t->ATreeMoveUp, t->ATreeMoveDown, t->ATreeMoveLeft,
             t->ATreeReorderAll, t->ATreeRename, ui->mnuYetkilendirme })
        g->add(a);
    g = new RibbonGroup(ui->rTabTreeMain, QStringLiteral("Darvo"));
    g->add(ui->mnuDownload);
}

// The tabs shown in no mode keep the commands of their groups.
void TFReportingToolMain::buildSpareTabs()
{
    TfrmTree *t = ui->frmTree1;
    // An action may sit in several groups; each button follows the same action.
    RibbonGroup *g = new RibbonGroup(ui->rTabTree, QStringLiteral("Düzen"));
    g->add(t->ATreeRename);
    g = new RibbonGroup(ui->rTabTree, QStringLiteral("Raporlama"));
    g->add(ui->mnuRaporla);
    g = new RibbonGroup(ui->rTabTreeDesign, QStringLiteral("Rapor Ağacı Tasarımı"));
    for (QAction *a : { t->ATreeNewNode, t->ATreeNewSubNode, t->ATreeMoveUp, t->ATreeMoveDown })
        g->add(a);
    g = new RibbonGroup(ui->rTabServis, QStringLiteral("Custom 4"));
    g->add(ui->mnuBakimYap);
}

// A button of a group with the drop-down of its other commands.
static QToolButton *withMenu(QToolButton *button, const char *buttonName, const char *menuName,
    const QList<QAction *> &actions)
{
    button->setObjectName(QLatin1String(buttonName));
    auto *menu = new QMenu(button);
    menu->setObjectName(QLatin1String(menuName));
    menu->addActions(actions);
    button->setMenu(menu);
    // A click runs the default action and the arrow opens the menu.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    return button;
}

void TFReportingToolMain::buildDesignTab()
{
    TfrmDesign *d = ui->frmDesign1;
    RibbonGroup *g = new RibbonGroup(ui->rTabDesign, QStringLiteral("Tasarım"));
    withMenu(g->add(d->ASaveReport), "btnSaveReport", "mnuSaveReport", { d->ASaveToServer });
    for (QAction *a : { d->ACloneReport, d->AUpdateFromServer, d->AOpenRpr })
        g->add(a);
    g = new RibbonGroup(ui->rTabDesign, QString());
    g->add(d->AExecuteQuery);
    g = new RibbonGroup(ui->rTabDesign, QStringLiteral("Yardımcı"));
    g->add(d->ASqlWizard);
    g->add(d->ABestFitAllColumns);
    g = new RibbonGroup(ui->rTabDesign, QStringLiteral("  Raporlama  "));
    g->add(d->APageSetup);
    g->add(d->AShowGridPreview);
    withMenu(g->add(d->AShowAsFR), "btnShowAsFR", "mnuCreateFRDesign",
        { d->ACreateFRDesing, d->ACreateFRDesingDM });
    buildDefaultTypeMenu();
    QToolButton *type = g->add(ui->mnuDefaultTypeMenu);
    type->setObjectName(QStringLiteral("btnDefaultType"));
    // The button opens its menu on any click, as it has no action of its own to run.
    type->setPopupMode(QToolButton::InstantPopup);
    g = new RibbonGroup(ui->rTabDesign, QString());
    g->add(d->ADesignFR);
    g->add(d->AClearFRDesign);
    g = new RibbonGroup(ui->rTabDesign, QStringLiteral("Sonuç"));
    g->add(d->AShowReport);
}

// "Varsayılan Rapor Çıktısı": the output a definition runs to unless the user chooses another.
void TFReportingToolMain::buildDefaultTypeMenu()
{
    auto *typeMenu = new QMenu(this);
    typeMenu->setObjectName(QStringLiteral("mnuDefaultType"));
    DefaultTypeGroup = new QActionGroup(this);
    // Exclusive, so at most one output type is checked.
    DefaultTypeGroup->setExclusive(true);
    const char *const types[] = { "Liste", "Liste Önizleme", "Özel", "Dinamik (Laser)",
        "Dinamik (Nokta Vuruşlu)", "Excel" };
    for (int i = 0; i < 6; ++i) {
        QAction *a = typeMenu->addAction(QString::fromUtf8(types[i]));
        a->setObjectName(QStringLiteral("mnuDefaultType%1").arg(i));
        a->setCheckable(true);
        // The data is the type number 0..5 that refreshDefaultType compares with the frame's.
        a->setData(i);
        DefaultTypeGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] {
            // The frame stores the choice first and the checks are then re-read from it, so the
            // menu shows what was stored rather than what was clicked.
            ui->frmDesign1->SetDefaultReportType(i);
            refreshDefaultType();
        });
    }
    // Refreshed before every showing, since another definition may be loaded by then.
    connect(typeMenu, &QMenu::aboutToShow, this, &TFReportingToolMain::refreshDefaultType);
    ui->mnuDefaultTypeMenu->setMenu(typeMenu);
}

void TFReportingToolMain::buildGridTab()
{
    TfrmDesign *d = ui->frmDesign1;
    RibbonGroup *g = new RibbonGroup(ui->rTabGridTasarim, QStringLiteral("Liste Tasarımı"));
    for (QAction *a : { d->AShowAllColumns, d->AHideAllColumns, d->AResetColumns })
        g->add(a);
    // Created without a parent; RibbonGroup::add re-parents it.
    txtColumnCaption = new QLineEdit;
    txtColumnCaption->setObjectName(QStringLiteral("txtColumnCaption"));
    txtColumnCaption->setPlaceholderText(QStringLiteral("Sütun Başlığı"));
    txtColumnCaption->setFixedWidth(164);
    g->add(new QLabel(QStringLiteral("Sütun Başlığı")));
    g->add(txtColumnCaption);
    for (QAction *a :
        { d->AFocusPreColumn, d->AFocusNextColumn, d->AMoveColumnLeft, d->AMoveColumnRight })
        g->add(a);
    // textEdited ignores setText, so FocusedColumnChanged filling the box does not write a caption
    // back.
    connect(txtColumnCaption, &QLineEdit::textEdited, this,
        &TFReportingToolMain::txtColumnCaptionChange);
}

void TFReportingToolMain::wireFrames()
{
    ui->frmTree1->OnStartDesign = [this](TVorReportDesigner *) {
        showTab(ui->rTabDesign, true);
        ui->Ribbon->setCurrentWidget(ui->rTabDesign);
    };
    ui->frmTree1->OnNewReport = [this](TVorReportDesigner *) {
        FStartNewReport = true;
        // The guard's destructor clears FStartNewReport when the handler ends, even through an
        // exception, so the flag is true only while the design tab is being shown.
        struct Clear
        {
            bool &flag;
            ~Clear() { flag = false; }
        } clear { FStartNewReport };
        showTab(ui->rTabDesign, true);
        ui->Ribbon->setCurrentWidget(ui->rTabDesign);
    };
    ui->frmDesign1->OnFocusedColumnChanged = [this](int column) { FocusedColumnChanged(column); };
    ui->frmDesign1->OnReportSaved = [this](TVorReportDesigner *saved) {
        // The tree is told of the save only once it was prepared with reports.
        if (ui->frmTree1->isPrepared())
            ui->frmTree1->ReportSaved(saved);
    };
    ui->frmDesign1->OnGridEnter = [this] {
        ui->frmDesign1->cxGrid1Enter();
        // Entering the grid turns context 0 on, which shows the grid design tab.
        setContextVisible(0, true);
    };
    ui->frmDesign1->OnGridExit = [this] {
        // The ribbon's own controls (the caption box) take the focus without leaving the grid's
        // context.
        QWidget *focus = QApplication::focusWidget();
        if (focus && ui->Ribbon->isAncestorOf(focus))
            return;
        // The current tab moves to the design tab before the grid tab is hidden, so the ribbon
        // does not land on another page.
        if (isTabShown(ui->rTabDesign))
            ui->Ribbon->setCurrentWidget(ui->rTabDesign);
        setContextVisible(0, false);
    };
    // The window's own report commands are on where the tree's are, so none is offered that
    // would do nothing (a category or no node chosen).
    const auto follow = [](QAction *source, QObject *target) {
        const auto sync = [source, target] {
            if (auto *a = qobject_cast<QAction *>(target))
                a->setEnabled(source->isEnabled());
            else if (auto *w = qobject_cast<QWidget *>(target))
                w->setEnabled(source->isEnabled());
        };
        // The connection has target as its context, so it ends when the target is destroyed; the
        // call below sets the starting state.
        connect(source, &QAction::changed, target, sync);
        sync();
    };
    follow(ui->frmTree1->APrepare, ui->mnuRaporla);
    follow(ui->frmTree1->APrepare, ui->cxButton1);
    follow(ui->frmTree1->AEditReport, ui->mnuRaporDuzenle);
    follow(ui->frmTree1->ATreeDeleteNode, ui->mnuRaporSil);
    // The filter lets eventFilter follow tree focus and catch Enter.
    ui->frmTree1->ui->TTree->installEventFilter(this);
    connect(ui->frmTree1->ui->TTree, &QTreeWidget::itemDoubleClicked, this,
        &TFReportingToolMain::mnuRaporlaClick);
}

int TFReportingToolMain::tabOf(QToolBar *page) const
{
    return ui->Ribbon->indexOf(page);
}

bool TFReportingToolMain::isTabShown(QToolBar *page) const
{
    return ui->Ribbon->isTabVisible(tabOf(page));
}

void TFReportingToolMain::showTab(QToolBar *page, bool shown)
{
    page->setProperty(kShown, shown);
    const int context = page->property(kContext).toInt();
    // The property names are built as "context0" or "context1"; an unset property reads false, so
    // the grid tab, though kShown, stays hidden until the grid is entered.
    const bool contextOn
        = context < 0 || property(QStringLiteral("context%1").arg(context).toLatin1()).toBool();
    ui->Ribbon->setTabVisible(tabOf(page), shown && contextOn);
}

void TFReportingToolMain::setContextVisible(int context, bool visible)
{
    setProperty(QStringLiteral("context%1").arg(context).toLatin1(), visible);
    // Only these two tabs carry a context, so only they are re-evaluated.
    for (QToolBar *bar : { ui->rTabGridTasarim, ui->rTabTreeDesign }) {
        if (bar->property(kContext).toInt() == context)
            showTab(bar, bar->property(kShown).toBool());
    }
}

void TFReportingToolMain::setDatabaseName(const QString &name)
{
    FDatabaseName = name;
    ui->frmTree1->setDatabaseName(name);
    ui->frmDesign1->setDatabaseName(name);
}

TFReportingToolMain *TFReportingToolMain::ShowReports(db::Connection *_DB, int _Aktif_Modul,
    const QString &_DatabaseName, db::Connection *_ListDB, const QString &_FUserG)
{
    // A second call only raises the open window; its arguments are ignored.
    if (TFReportingToolMain *open = instance()) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    auto *w = new TFReportingToolMain();
    instance() = w;
    w->DB = _DB;
    w->FUserG = _FUserG;
    // Without a list connection the main connection serves both.
    w->DBList = _ListDB ? _ListDB : _DB;
    w->setDatabaseName(_DatabaseName);
    if (_DatabaseName == u"STD_REPORTS")
        w->setWindowTitle(ReportingToolCaption() + QStringLiteral(" (Server Mod)"));
    try {
        w->ui->frmTree1->PrepareReports(
            w->DB, w->ui->frmDesign1, _Aktif_Modul, _DatabaseName, w->DBList, w->FUserG);
    } catch (const ui::SilentAbort &) {
    } catch (const std::exception &e) {
        // The window opens anyway; maintenance makes the report tables that were missing.
        FSDM->ShowMsg(TFSDM::FailureInWords(e), e);
        try {
            // Maintenance runs only when a report table is absent; any other failure is only
            // reported.
            if (ReportTablesMissing(w->DB, _DatabaseName)) {
                TVorReportDesigner::DBBakim(w->DB, _DatabaseName);
                w->ui->frmTree1->LoadTree();
            }
        } catch (const std::exception &again) {
            FSDM->ShowMsg(TFSDM::FailureInWords(again), again);
        }
    }
    w->ui->PC->setCurrentWidget(w->ui->cxTabSheet1);
    w->show();
    return w;
}

void TFReportingToolMain::DesignReport(TVorReportDesigner *dsg, const QString &ADatabaseName)
{
    if (!dsg)
        return;
    // The design right is checked before the window is built.
    RequireDesignRight(dsg);
    TFReportingToolMain w;
    w.setProperty("Modal", true);
    w.DB = dsg->Cnn();
    w.DBList = dsg->CnnList() ? dsg->CnnList() : dsg->Cnn();
    w.setDatabaseName(ADatabaseName);
    // Tree tabs are hidden; the grid tab is asked shown but still waits for context 0 from grid
    // focus.
    w.showTab(w.ui->rTabTreeMain, false);
    w.showTab(w.ui->rTabTree, false);
    w.showTab(w.ui->rTabDesign, true);
    w.showTab(w.ui->rTabGridTasarim, true);
    w.ui->Ribbon->setCurrentWidget(w.ui->rTabDesign);
    w.ui->PC->setCurrentWidget(w.ui->shtDesign);
    // The design window is the tool's own size: set off from the open tool window, both show.
    if (TFReportingToolMain *open = instance(); open && open->isVisible()) {
        w.resize(open->size());
        // DesignWindowOffset shifts the copy so the tool window beneath stays in sight.
        w.move(open->frameGeometry().topLeft() + DesignWindowOffset);
    }
    // A load failure is held until the window has closed and its frame freed, then rethrown, so
    // the window still opens and nothing is left loaded.
    std::exception_ptr loadError;
    try {
        w.ui->frmDesign1->Load(dsg);
    } catch (...) {
        loadError = std::current_exception();
    }
    w.exec();
    w.ui->frmDesign1->FreeAll();
    if (loadError)
        std::rethrow_exception(loadError);
}

QString TFReportingToolMain::DownloadSql(const QString &dbName, int module)
{
    // The database name goes in as text and the module as a number: ("STD_REPORTS", 3) gives
    // "SELECT * FROM STD_REPORTS..RT_REPORTS WHERE MODULEID = 3".
    return QStringLiteral("SELECT * FROM %1..RT_REPORTS WHERE MODULEID = %2")
        .arg(dbName)
        .arg(module);
}

void TFReportingToolMain::DownloadReportsFromServer(
    db::Connection *ServerCnn, db::Connection *LocalCnn, int Aktif_Modul)
{
    // Declining changes nothing.
    if (!FSDM->ConfirmMsg(QStringLiteral("Tüm raporlar sunucudan güncellenecek. Emin misiniz ?")))
        return;
    // The central server is reached on demand; one that cannot be reached changes nothing.
    if (!ServerCnn->isOpen()) {
        try {
            ServerCnn->open();
        } catch (const ui::SilentAbort &) {
            // A silent abort passes through unreported.
            throw;
        } catch (const std::exception &e) {
            FSDM->ShowWarningMsg(
                QStringLiteral("Merkezi rapor sunucusuna bağlanılamadı; raporlar indirilmedi."), e,
                QString());
            return;
        }
    }
    db::Query central;
    central.setConnection(ServerCnn);
    central.setSql(DownloadSql(QStringLiteral("STD_REPORTS"), Aktif_Modul));
    central.setFetchSize(0);
    central.open();
    db::Query local;
    local.setConnection(LocalCnn);
    local.setSql(DownloadSql(QStringLiteral("DARVOSETUP"), Aktif_Modul));
    local.setFetchSize(0);
    local.open();
    // Filled from the local rows; a GUID found here is updated rather than inserted, and each
    // insert is added so later rows see it.
    QHash<QString, QString> localMaster; // GUID -> MASTERGUID
    for (local.first(); !local.eof(); local.next())
        localMaster.insert(local.fieldByName(QStringLiteral("GUID"))->asString(),
            local.fieldByName(QStringLiteral("MASTERGUID"))->asString());
    // The columns both tables have, without the auto-numbered key the database gives.
    QList<QPair<db::Field *, QString>> shared;
    // The list keeps the central field and the local name, so the local query can close once it is
    // built; read-only, auto-increment and REPORTID columns are left out.
    for (db::Field *f : local.fields()) {
        if (f->readOnly() || f->dataType() == db::ftAutoInc
            || f->fieldName().compare(QLatin1String("REPORTID"), Qt::CaseInsensitive) == 0)
            continue;
        if (db::Field *c = central.findField(f->fieldName()))
            shared << qMakePair(c, f->fieldName());
    }
    local.close();
    const auto isBlob = [](db::FieldType t) {
        return t == db::ftBlob || t == db::ftMemo || t == db::ftWideMemo || t == db::ftGraphic
            || t == db::ftFmtMemo || t == db::ftBytes || t == db::ftVarBytes;
    };
    for (central.first(); !central.eof(); central.next()) {
        const QString guid = central.fieldByName(QStringLiteral("GUID"))->asString();
        const QString master = central.fieldByName(QStringLiteral("MASTERGUID"))->asString();
        if (localMaster.contains(guid)) {
            // A definition already present keeps its local row; only a differing MASTERGUID is
            // written.
            if (localMaster.value(guid) != master)
                LocalCnn->execute(QStringLiteral("UPDATE DARVOSETUP..RT_REPORTS SET MASTERGUID = ? "
                                                 "WHERE GUID = ?"),
                    { master, guid });
            continue;
        }
        QStringList names, marks;
        QVariantList values;
        for (const auto &[field, name] : shared) {
            const QVariant v = field->value();
            // Null or empty binary and memo values are left out of the column list, so those
            // columns take the database default.
            if (isBlob(field->dataType()) && (v.isNull() || v.toByteArray().isEmpty()))
                continue;
            // Column names are quoted through the dialect the connection writes.
            names << db::writtenDialect().identifier(name);
            marks << QStringLiteral("?");
            values << v;
        }
        LocalCnn->execute(QStringLiteral("INSERT INTO DARVOSETUP..RT_REPORTS (%1) VALUES (%2)")
                              .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            values);
        // A GUID repeated in the central rows is inserted once; a later repeat only updates
        // MASTERGUID when it differs.
        localMaster.insert(guid, master);
    }
}

void TFReportingToolMain::FormCreate()
{
    TFormML::FormCreate();
}

void TFReportingToolMain::FormClose()
{
    // A design with changes is not dropped by a close or an Esc without a word: it is saved,
    // let go, or the window stays.
    if (isVisible() && ui->frmDesign1->HasUnsavedChanges()) {
        ui::MessageRequest question;
        question.kind = ui::MsgKind::Confirmation;
        question.text = QStringLiteral(
            "Raporda yaptığınız değişiklikler kaydedilmedi. Kaydetmek ister misiniz ?");
        question.buttons = { mrYes, mrNo, mrCancel };
        question.defaultButton = mrYes;
        const int answer = ui::presenter()->present(question);
        if (answer != mrYes && answer != mrNo)
            ui::abortSilently();
        if (answer == mrYes)
            ui->frmDesign1->ASaveReportExecute();
    }
    ui->frmDesign1->FreeAll();
    // Cleared so the next ShowReports builds a new window instead of raising this one.
    if (instance() == this)
        instance() = nullptr;
    TFormML::FormClose();
}

QString TFReportingToolMain::selectedReport()
{
    // The first call returns empty on an empty GUID or a silent abort; any other error falls
    // through to the second call, whose exception reaches the caller.
    try {
        if (ui->frmTree1->GetSelectedReportUUID(true).isEmpty())
            return {};
    } catch (const ui::SilentAbort &) {
        return {};
    } catch (const std::exception &) {
        // The first attempt's error is not shown: the second one below reports it.
    }
    return ui->frmTree1->GetSelectedReportUUID(true);
}

void TFReportingToolMain::mnuRaporlaClick()
{
    const QString guid = selectedReport();
    if (guid.isEmpty())
        return;
    // Runs with this window's own connections.
    RunReportById(guid, DB, DBList);
}

void TFReportingToolMain::mnuRaporDuzenleClick()
{
    const QString guid = selectedReport();
    if (guid.isEmpty())
        return;
    // The definition is the one loaded into the tree's filter frame.
    TVorReportDesigner *designer = ui->frmTree1->ui->frmFilter1->Designer();
    if (!designer)
        return;
    RequireDesignRight(designer);
    DesignReport(designer, FDatabaseName);
    // The title is refreshed, since the caption may have changed in the design.
    if (QTreeWidgetItem *node = ui->frmTree1->ui->TTree->currentItem())
        node->setText(TfrmTree::TITLE, designer->ReportCaption());
    // The filter follows the fields of the SQL as designed.
    ui->frmTree1->APrepareExecute();
}

void TFReportingToolMain::mnuDownloadClick()
{
    // In server mode DBList is the central store and DB the local one; otherwise FSDM's central
    // and local connections are used.
    if (FDatabaseName == u"STD_REPORTS")
        DownloadReportsFromServer(DBList, DB, ui->frmTree1->Aktif_Modul());
    else
        DownloadReportsFromServer(FSDM->dbVORLANE, FSDM->DB, ui->frmTree1->Aktif_Modul());
}

void TFReportingToolMain::mnuYetkilendirmeClick()
{
    QTreeWidgetItem *node = ui->frmTree1->ui->TTree->currentItem();
    const QVariant id = node ? node->data(TfrmTree::TITLE, TfrmTree::ReportIdRole) : QVariant();
    // Only a tree item that is a report and carries a non-null id qualifies; categories and empty
    // selections get the message.
    if (!TfrmTree::isReport(node) || !id.isValid() || id.isNull()) {
        FSDM->ShowMsg(QStringLiteral("Yetki vermek için kayıtlı bir rapor seçiniz."));
        return;
    }
    // Rights decide who sees a report: only report designers give them.
    if (!MayDesignReports())
        FSDM->ShowErrorAndAbort(NoRightMessage);
    // The tree is reloaded only when the rights were stored.
    if (TFReportRights::Edit(DBList, FDatabaseName, id.toInt(), node->text(TfrmTree::TITLE)))
        ui->frmTree1->LoadTree();
}

void TFReportingToolMain::mnuBakimYapClick()
{
    // Maintenance runs only when a report table is absent.
    if (!ReportTablesMissing(DB, FDatabaseName)) {
        FSDM->ShowMsg(QStringLiteral("Rapor tabloları yerinde; bakım gerekmiyor."));
        return;
    }
    TVorReportDesigner::DBBakim(DB, FDatabaseName);
    FSDM->ShowMsg(QStringLiteral("Rapor tabloları oluşturuldu."));
}

void TFReportingToolMain::Action1Execute()
{
    // An empty gate or a refusal keeps this window as it is.
    if (!CentralStoreGate() || !CentralStoreGate()())
        return;
    close();
    ShowReports(
        FSDM->DB, ActiveModuleNo, QStringLiteral("STD_REPORTS"), FSDM->dbVORLANE, FSDM->UserG);
}

void TFReportingToolMain::RibbonTabChanged(int index)
{
    QWidget *page = ui->Ribbon->widget(index);
    // The design tabs show the design page and the tree tabs the tree page; rTabServis changes
    // neither.
    if (page == ui->rTabDesign || page == ui->rTabGridTasarim)
        ui->PC->setCurrentWidget(ui->shtDesign);
    // The tree's own tab leads back to the tree after a report was designed in this window.
    else if (page == ui->rTabTree || page == ui->rTabTreeDesign || page == ui->rTabTreeMain)
        ui->PC->setCurrentWidget(ui->cxTabSheet1);
}

void TFReportingToolMain::refreshDefaultType()
{
    const int type = ui->frmDesign1->GetDefatulReportType();
    for (QAction *a : DefaultTypeGroup->actions())
        a->setChecked(a->data().toInt() == type);
}

void TFReportingToolMain::txtColumnCaptionChange(const QString &text)
{
    // The caption goes to whichever column the grid has focused.
    ui->frmDesign1->SetColumnCaption(ui->frmDesign1->FocusedColumn(), text);
}

void TFReportingToolMain::FocusedColumnChanged(int column)
{
    // A negative column leaves the box as it is.
    if (column >= 0)
        txtColumnCaption->setText(ui->frmDesign1->ColumnCaption(column));
}

bool TFReportingToolMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->frmTree1->ui->TTree) {
        // Context 1 follows tree focus, which shows or hides the tree design tab.
        if (event->type() == QEvent::FocusIn)
            setContextVisible(1, true);
        else if (event->type() == QEvent::FocusOut)
            setContextVisible(1, false);
        else if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Enter in a title's editor reaches the tree after the editor let it pass; it ends
            // the edit, which stores the title, and runs nothing.
            if (!ui->frmTree1->isRenaming()
                && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                // Returning true keeps the tree from also handling the key; ui::guarded wraps the
                // run.
                ui::guarded([this] { mnuRaporlaClick(); });
                return true;
            }
        }
    }
    return TFormML::eventFilter(watched, event);
}

std::unique_ptr<TVorReportDesigner> LoadReportWithFilter(
    const QString &AReportId, db::Connection *ACnn, db::Connection *ACnnList)
{
    auto designer = std::make_unique<TVorReportDesigner>();
    // With no connection FSDM->DB serves; a list connection that differs from the main one by
    // connection string marks a central definition, named STD_REPORTS.
    designer->setCnn(ACnn ? ACnn : FSDM->DB);
    if (ACnnList) {
        designer->setCnnList(ACnnList);
        if (ACnnList->connectionString() != designer->Cnn()->connectionString())
            designer->setDBName(QStringLiteral("STD_REPORTS"));
    } else {
        designer->setCnnList(FSDM->DB);
    }
    // If loading throws, the unique_ptr frees the designer before the error leaves.
    designer->LoadReport(AReportId, true);
    // The definition owns its frame from here on, so every way out frees both.
    auto *frame = new TfrmFilter();
    designer->setFrameFilter(frame);
    // Frame and designer point at each other before PrepareFilter reads the definition's fields.
    frame->setDesigner(designer.get());
    frame->PrepareFilter(designer.get());
    return designer;
}

void RunReportById(const QString &AReportId, db::Connection *ACnn, db::Connection *ACnnList)
{
    std::unique_ptr<TVorReportDesigner> designer = LoadReportWithFilter(AReportId, ACnn, ACnnList);
    // The run right is checked before the SQL is looked at, so a hidden report is refused even
    // when empty.
    RequireRunRight(designer.get());
    if (designer->GetSql().trimmed().isEmpty()) {
        // The designer, and with it its frame, is freed before the message.
        designer.reset();
        FSDM->ShowMsg(QStringLiteral("Raporun Sql i yok!"));
        return;
    }
    auto *frame = qobject_cast<TfrmFilter *>(designer->FrameFilter());
    // A query that does not open cannot be run with any criteria: say why, once.
    if (frame && !frame->PrepareError().isEmpty()) {
        // The texts are copied out first, since the frame is freed with the designer.
        const QString error = frame->PrepareError(), details = frame->PrepareDetails();
        designer.reset();
        const QString text = QStringLiteral("Rapor çalıştırılamadı: %1").arg(error);
        FSDM->WriteErrorLog(text + QLatin1Char(' ') + details);
        FSDM->ShowErrorMsg(text, details);
    }
    // Cancel returns, and the unique_ptr frees the designer and its frame.
    if (!TFReportingToolFilter::ShowFilterForm(frame, true))
        return;
    const TVorReportTypes type = designer->SelectedReportType;
    // Ownership passes to the preview from here.
    TVorReportDesigner *owned = designer.release();
    TFReportingToolPreview::ShowReport(owned, frame, type, false);
}

std::unique_ptr<TVorReportDesigner> FindReportByRprName(const QString &ARprName, bool AFetch)
{
    // The local DARVOSETUP store is searched first; with AFetch false its result, or null, is
    // final.
    std::unique_ptr<TVorReportDesigner> found = TVorReportDesigner::GetByRprName(
        ActiveModuleNo, FSDM->DB, ARprName, QStringLiteral("DARVOSETUP"), true);
    if (found || !AFetch)
        return found;
    // The local copy is read whole, so the row it becomes keeps the central design.
    found = TVorReportDesigner::GetByRprName(
        ActiveModuleNo, FSDM->dbVORLANE, ARprName, QStringLiteral("STD_REPORTS"), false);
    if (!found)
        return nullptr;
    // The central copy is pointed at the local connection and store and saved as a new local row.
    found->setCnn(FSDM->DB);
    found->setCnnList(FSDM->DB);
    found->setDBName(QStringLiteral("DARVOSETUP"));
    found->setNew(true);
    found->SaveReport();
    return found;
}

void OpenReportingTool()
{
    // The central store opens only past CentralStoreGate.
    if (!CentralStoreGate() || !CentralStoreGate()())
        return;
    TFReportingToolMain::ShowReports(
        FSDM->DB, ActiveModuleNo, QStringLiteral("STD_REPORTS"), FSDM->dbVORLANE, FSDM->UserG);
}

void OpenLocalReportingTool()
{
    // The local tool needs the list right named by the tool's caption.
    if (!FSDM->HasListRight(FSDM->UserG, ReportingToolCaption()))
        FSDM->ShowErrorAndAbort(NoRightMessage);
    // Without a list connection, ShowReports uses FSDM->DB for the lists too.
    TFReportingToolMain::ShowReports(
        FSDM->DB, ActiveModuleNo, QStringLiteral("DARVOSETUP"), nullptr, FSDM->UserG);
}
