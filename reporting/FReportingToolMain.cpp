#include "reporting/FReportingToolMain.h"

#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/SilentAbort.h"
#include "reporting/FReportRights.h"
#include "reporting/FReportingToolFilter.h"
#include "reporting/FReportingToolPreview.h"
#include "reporting/ReportGrid.h"
#include "reporting/frmDesign.h"
#include "reporting/frmFilter.h"
#include "reporting/frmTree.h"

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
        m_caption->setEnabled(false);
        if (!bar->actions().isEmpty())
            bar->addSeparator();
        bar->addWidget(this);
    }
    QToolButton *add(QAction *action)
    {
        auto *button = new QToolButton(this);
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
        m_grid->addWidget(widget, m_count % 2, m_count / 2, Qt::AlignLeft);
        ++m_count;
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
    static std::function<bool()> gate
        = [] { return MayDesignReports() || FSDM->AskTechnicianCode(); };
    return gate;
}

TFReportingToolMain::TFReportingToolMain(QWidget *parent)
    : TFormML(parent)
{
    setObjectName(QStringLiteral("FReportingToolMain"));
    setWindowTitle(ReportingToolCaption());
    setWindowFlag(Qt::Window);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    Ribbon = new QTabWidget(this);
    Ribbon->setObjectName(QStringLiteral("Ribbon"));
    Ribbon->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(Ribbon);

    PC = new QStackedWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    cxTabSheet1 = new QWidget(PC);
    cxTabSheet1->setObjectName(QStringLiteral("cxTabSheet1"));
    auto *treePage = new QVBoxLayout(cxTabSheet1);
    treePage->setContentsMargins(0, 0, 0, 0);
    frmTree1 = new TfrmTree(cxTabSheet1);
    frmTree1->setObjectName(QStringLiteral("frmTree1"));
    frmTree1->RPanel->setVisible(false);
    frmTree1->ATreeDeleteNode->setText(QStringLiteral("Kategori Sil"));
    frmTree1->ATreeNewReport->setText(QStringLiteral("Rapor Ekle"));
    treePage->addWidget(frmTree1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    cxButton1 = new QPushButton(QStringLiteral("Raporla"), cxTabSheet1);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    bottom->addWidget(cxButton1);
    treePage->addLayout(bottom);
    shtDesign = new QWidget(PC);
    shtDesign->setObjectName(QStringLiteral("shtDesign"));
    auto *designPage = new QVBoxLayout(shtDesign);
    designPage->setContentsMargins(0, 0, 0, 0);
    frmDesign1 = new TfrmDesign(shtDesign);
    frmDesign1->setObjectName(QStringLiteral("frmDesign1"));
    designPage->addWidget(frmDesign1);
    PC->addWidget(cxTabSheet1);
    PC->addWidget(shtDesign);
    layout->addWidget(PC, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    layout->addWidget(StatusBar);

    Action1 = new QAction(this);
    Action1->setObjectName(QStringLiteral("Action1"));
    Action1->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    Action1->setShortcutContext(Qt::WindowShortcut);
    addAction(Action1);
    connect(Action1, &QAction::triggered, this, &TFReportingToolMain::Action1Execute);

    buildRibbon();
    wireFrames();
    // The window fits the screen it opens on.
    const QRect screen
        = (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    resize(qMin(1240, screen.width() - 20), qMin(760, screen.height() - 40));
}

TFReportingToolMain::~TFReportingToolMain()
{
    if (instance() == this)
        instance() = nullptr;
    frmDesign1->FreeAll();
    frmTree1->FreeAll();
}

TFReportingToolMain *TFReportingToolMain::Instance()
{
    return instance();
}

QList<QAction *> TFReportingToolMain::RibbonActions(QToolBar *page)
{
    QList<QAction *> actions;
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
    const auto page
        = [this](QToolBar *&bar, const char *name, const QString &caption, int context) {
              bar = new QToolBar(Ribbon);
              bar->setObjectName(QString::fromLatin1(name));
              bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
              bar->setProperty(kContext, context);
              bar->setProperty(kShown, false);
              Ribbon->addTab(bar, caption);
          };
    page(rTabTreeMain, "rTabTreeMain", QStringLiteral("Tasarım"), -1);
    page(rTabDesign, "rTabDesign", QStringLiteral("Tasarım"), -1);
    page(rTabGridTasarim, "rTabGridTasarim", QStringLiteral("Grid Tasarım"), 0);
    page(rTabTree, "rTabTree", QStringLiteral("Rapor"), -1);
    page(rTabTreeDesign, "rTabTreeDesign", QStringLiteral("Ağaç Tasarım"), 1);
    page(rTabServis, "rTabServis", QStringLiteral("Servis"), -1);

    const auto own = [this](QAction *&a, const char *name, const QString &caption) {
        a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    own(mnuRaporla, "mnuRaporla", QStringLiteral("Raporla"));
    own(mnuRaporDuzenle, "mnuRaporDuzenle", QStringLiteral("Rapor Düzenle"));
    own(mnuRaporSil, "mnuRaporSil", QStringLiteral("Rapor Sil"));
    own(mnuDownload, "mnuDownload", QStringLiteral("Darvo Sunucudan Raporları İndir"));
    own(mnuBakimYap, "mnuBakimYap", QStringLiteral("Bakım Yap"));
    own(mnuYetkilendirme, "mnuYetkilendirme", QStringLiteral("Yetkilendirme"));
    connect(
        mnuYetkilendirme, &QAction::triggered, this, &TFReportingToolMain::mnuYetkilendirmeClick);
    connect(mnuRaporla, &QAction::triggered, this, &TFReportingToolMain::mnuRaporlaClick);
    connect(mnuRaporDuzenle, &QAction::triggered, this, &TFReportingToolMain::mnuRaporDuzenleClick);
    connect(mnuRaporSil, &QAction::triggered, frmTree1->ATreeDeleteNode, &QAction::trigger);
    connect(mnuDownload, &QAction::triggered, this, &TFReportingToolMain::mnuDownloadClick);
    connect(mnuBakimYap, &QAction::triggered, this, &TFReportingToolMain::mnuBakimYapClick);
    connect(cxButton1, &QPushButton::clicked, this, &TFReportingToolMain::mnuRaporlaClick);

    TfrmTree *t = frmTree1;
    RibbonGroup *g = new RibbonGroup(rTabTreeMain, QStringLiteral("Rapor"));
    for (QAction *a :
        { mnuRaporla, t->ATreeNewReport, mnuRaporDuzenle, mnuRaporSil, t->ATreeCloneReport })
        g->add(a);
    g = new RibbonGroup(rTabTreeMain, QStringLiteral("Rapor Ağacı Tasarımı"));
    for (QAction *a : { t->ATreeNewNode, t->ATreeNewSubNode, t->ATreeDeleteNode, t->ATreeExpand,
             t->ATreeColapse, t->ATreeMoveUp, t->ATreeMoveDown, t->ATreeMoveLeft,
             t->ATreeReorderAll, t->ATreeRename, mnuYetkilendirme })
        g->add(a);
    g = new RibbonGroup(rTabTreeMain, QStringLiteral("Darvo"));
    g->add(mnuDownload);

    TfrmDesign *d = frmDesign1;
    g = new RibbonGroup(rTabDesign, QStringLiteral("Tasarım"));
    QToolButton *save = g->add(d->ASaveReport);
    save->setObjectName(QStringLiteral("btnSaveReport"));
    auto *saveMenu = new QMenu(save);
    saveMenu->setObjectName(QStringLiteral("mnuSaveReport"));
    saveMenu->addAction(d->ASaveToServer);
    save->setMenu(saveMenu);
    save->setPopupMode(QToolButton::MenuButtonPopup);
    for (QAction *a : { d->ACloneReport, d->AUpdateFromServer, d->AOpenRpr })
        g->add(a);
    g = new RibbonGroup(rTabDesign, QString());
    g->add(d->AExecuteQuery);
    g = new RibbonGroup(rTabDesign, QStringLiteral("Yardımcı"));
    g->add(d->ASqlWizard);
    g->add(d->ABestFitAllColumns);
    g = new RibbonGroup(rTabDesign, QStringLiteral("  Raporlama  "));
    g->add(d->APageSetup);
    g->add(d->AShowGridPreview);
    QToolButton *showAs = g->add(d->AShowAsFR);
    showAs->setObjectName(QStringLiteral("btnShowAsFR"));
    auto *createMenu = new QMenu(showAs);
    createMenu->setObjectName(QStringLiteral("mnuCreateFRDesign"));
    createMenu->addAction(d->ACreateFRDesing);
    createMenu->addAction(d->ACreateFRDesingDM);
    showAs->setMenu(createMenu);
    showAs->setPopupMode(QToolButton::MenuButtonPopup);
    mnuDefaultTypeMenu = new QAction(QStringLiteral("Varsayılan Rapor Çıktısı"), this);
    mnuDefaultTypeMenu->setObjectName(QStringLiteral("mnuDefaultTypeMenu"));
    auto *typeMenu = new QMenu(this);
    typeMenu->setObjectName(QStringLiteral("mnuDefaultType"));
    DefaultTypeGroup = new QActionGroup(this);
    DefaultTypeGroup->setExclusive(true);
    const char *const types[] = { "Liste", "Liste Önizleme", "Özel", "Dinamik (Laser)",
        "Dinamik (Nokta Vuruşlu)", "Excel" };
    for (int i = 0; i < 6; ++i) {
        QAction *a = typeMenu->addAction(QString::fromUtf8(types[i]));
        a->setObjectName(QStringLiteral("mnuDefaultType%1").arg(i));
        a->setCheckable(true);
        a->setData(i);
        DefaultTypeGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] {
            frmDesign1->SetDefaultReportType(i);
            refreshDefaultType();
        });
    }
    connect(typeMenu, &QMenu::aboutToShow, this, &TFReportingToolMain::refreshDefaultType);
    mnuDefaultTypeMenu->setMenu(typeMenu);
    btnDefaultType = g->add(mnuDefaultTypeMenu);
    btnDefaultType->setObjectName(QStringLiteral("btnDefaultType"));
    btnDefaultType->setPopupMode(QToolButton::InstantPopup);
    g = new RibbonGroup(rTabDesign, QString());
    g->add(d->ADesignFR);
    g->add(d->AClearFRDesign);
    g = new RibbonGroup(rTabDesign, QStringLiteral("Sonuç"));
    g->add(d->AShowReport);

    g = new RibbonGroup(rTabGridTasarim, QStringLiteral("Liste Tasarımı"));
    for (QAction *a : { d->AShowAllColumns, d->AHideAllColumns, d->AResetColumns })
        g->add(a);
    txtColumnCaption = new QLineEdit;
    txtColumnCaption->setObjectName(QStringLiteral("txtColumnCaption"));
    txtColumnCaption->setPlaceholderText(QStringLiteral("Sütun Başlığı"));
    txtColumnCaption->setFixedWidth(164);
    g->add(new QLabel(QStringLiteral("Sütun Başlığı")));
    g->add(txtColumnCaption);
    for (QAction *a :
        { d->AFocusPreColumn, d->AFocusNextColumn, d->AMoveColumnLeft, d->AMoveColumnRight })
        g->add(a);
    connect(txtColumnCaption, &QLineEdit::textEdited, this,
        &TFReportingToolMain::txtColumnCaptionChange);

    // The tabs shown in no mode keep the commands of their groups.
    g = new RibbonGroup(rTabTree, QStringLiteral("Düzen"));
    g->add(t->ATreeRename);
    g = new RibbonGroup(rTabTree, QStringLiteral("Raporlama"));
    g->add(mnuRaporla);
    g = new RibbonGroup(rTabTreeDesign, QStringLiteral("Rapor Ağacı Tasarımı"));
    for (QAction *a : { t->ATreeNewNode, t->ATreeNewSubNode, t->ATreeMoveUp, t->ATreeMoveDown })
        g->add(a);
    g = new RibbonGroup(rTabServis, QStringLiteral("Custom 4"));
    g->add(mnuBakimYap);

    connect(Ribbon, &QTabWidget::currentChanged, this, &TFReportingToolMain::RibbonTabChanged);
    showTab(rTabTreeMain, true);
    for (QToolBar *bar : { rTabTree, rTabDesign, rTabGridTasarim, rTabTreeDesign, rTabServis })
        showTab(bar, false);
}

void TFReportingToolMain::wireFrames()
{
    frmTree1->OnStartDesign = [this](TVorReportDesigner *) {
        showTab(rTabDesign, true);
        Ribbon->setCurrentWidget(rTabDesign);
    };
    frmTree1->OnNewReport = [this](TVorReportDesigner *) {
        FStartNewReport = true;
        struct Clear
        {
            bool &flag;
            ~Clear() { flag = false; }
        } clear { FStartNewReport };
        showTab(rTabDesign, true);
        Ribbon->setCurrentWidget(rTabDesign);
    };
    frmDesign1->OnFocusedColumnChanged = [this](int column) { FocusedColumnChanged(column); };
    frmDesign1->OnReportSaved = [this](TVorReportDesigner *saved) {
        if (frmTree1->isPrepared())
            frmTree1->ReportSaved(saved);
    };
    frmDesign1->OnGridEnter = [this] {
        frmDesign1->cxGrid1Enter();
        setContextVisible(0, true);
    };
    frmDesign1->OnGridExit = [this] {
        // The ribbon's own controls (the caption box) take the focus without leaving the grid's
        // context.
        QWidget *focus = QApplication::focusWidget();
        if (focus && Ribbon->isAncestorOf(focus))
            return;
        if (isTabShown(rTabDesign))
            Ribbon->setCurrentWidget(rTabDesign);
        setContextVisible(0, false);
    };
    frmTree1->TTree->installEventFilter(this);
    connect(frmTree1->TTree, &QTreeWidget::itemDoubleClicked, this,
        &TFReportingToolMain::mnuRaporlaClick);
}

int TFReportingToolMain::tabOf(QToolBar *page) const
{
    return Ribbon->indexOf(page);
}

bool TFReportingToolMain::isTabShown(QToolBar *page) const
{
    return Ribbon->isTabVisible(tabOf(page));
}

void TFReportingToolMain::showTab(QToolBar *page, bool shown)
{
    page->setProperty(kShown, shown);
    const int context = page->property(kContext).toInt();
    const bool contextOn
        = context < 0 || property(QStringLiteral("context%1").arg(context).toLatin1()).toBool();
    Ribbon->setTabVisible(tabOf(page), shown && contextOn);
}

void TFReportingToolMain::setContextVisible(int context, bool visible)
{
    setProperty(QStringLiteral("context%1").arg(context).toLatin1(), visible);
    for (QToolBar *bar : { rTabGridTasarim, rTabTreeDesign }) {
        if (bar->property(kContext).toInt() == context)
            showTab(bar, bar->property(kShown).toBool());
    }
}

void TFReportingToolMain::setDatabaseName(const QString &name)
{
    FDatabaseName = name;
    frmTree1->setDatabaseName(name);
    frmDesign1->setDatabaseName(name);
}

TFReportingToolMain *TFReportingToolMain::ShowReports(db::Connection *_DB, int _Aktif_Modul,
    const QString &_DatabaseName, db::Connection *_ListDB, const QString &_FUserG)
{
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
    w->DBList = _ListDB ? _ListDB : _DB;
    w->setDatabaseName(_DatabaseName);
    if (_DatabaseName == u"STD_REPORTS")
        w->setWindowTitle(ReportingToolCaption() + QStringLiteral(" (Server Mod)"));
    try {
        w->frmTree1->PrepareReports(
            w->DB, w->frmDesign1, _Aktif_Modul, _DatabaseName, w->DBList, w->FUserG);
    } catch (const ui::SilentAbort &) {
    } catch (const std::exception &e) {
        // The window opens anyway; maintenance makes the report tables that were missing.
        FSDM->ShowMsg(db::errorText(e));
        try {
            if (ReportTablesMissing(w->DB, _DatabaseName)) {
                TVorReportDesigner::DBBakim(w->DB, _DatabaseName);
                w->frmTree1->LoadTree();
            }
        } catch (const std::exception &again) {
            FSDM->ShowMsg(db::errorText(again));
        }
    }
    w->PC->setCurrentWidget(w->cxTabSheet1);
    w->show();
    return w;
}

void TFReportingToolMain::DesignReport(TVorReportDesigner *dsg, const QString &ADatabaseName)
{
    if (!dsg)
        return;
    RequireDesignRight(dsg);
    TFReportingToolMain w;
    w.setProperty("Modal", true);
    w.DB = dsg->Cnn();
    w.DBList = dsg->CnnList() ? dsg->CnnList() : dsg->Cnn();
    w.setDatabaseName(ADatabaseName);
    w.showTab(w.rTabTreeMain, false);
    w.showTab(w.rTabTree, false);
    w.showTab(w.rTabDesign, true);
    w.showTab(w.rTabGridTasarim, true);
    w.Ribbon->setCurrentWidget(w.rTabDesign);
    w.PC->setCurrentWidget(w.shtDesign);
    std::exception_ptr loadError;
    try {
        w.frmDesign1->Load(dsg);
    } catch (...) {
        loadError = std::current_exception();
    }
    w.exec();
    w.frmDesign1->FreeAll();
    if (loadError)
        std::rethrow_exception(loadError);
}

QString TFReportingToolMain::DownloadSql(const QString &dbName, int module)
{
    return QStringLiteral("SELECT * FROM %1..RT_REPORTS WHERE MODULEID = %2")
        .arg(dbName)
        .arg(module);
}

void TFReportingToolMain::DownloadReportsFromServer(
    db::Connection *ServerCnn, db::Connection *LocalCnn, int Aktif_Modul)
{
    if (!FSDM->ConfirmMsg(QStringLiteral("Tüm raporlar sunucudan güncellenecek. Emin misiniz ?")))
        return;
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
    QHash<QString, QString> localMaster; // GUID -> MASTERGUID
    for (local.first(); !local.eof(); local.next())
        localMaster.insert(local.fieldByName(QStringLiteral("GUID"))->asString(),
            local.fieldByName(QStringLiteral("MASTERGUID"))->asString());
    // The columns both tables have, without the auto-numbered key the database gives.
    QList<QPair<db::Field *, QString>> shared;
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
            if (isBlob(field->dataType()) && (v.isNull() || v.toByteArray().isEmpty()))
                continue;
            names << db::writtenDialect().identifier(name);
            marks << QStringLiteral("?");
            values << v;
        }
        LocalCnn->execute(QStringLiteral("INSERT INTO DARVOSETUP..RT_REPORTS (%1) VALUES (%2)")
                              .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            values);
        localMaster.insert(guid, master);
    }
}

void TFReportingToolMain::FormCreate()
{
    TFormML::FormCreate();
}

void TFReportingToolMain::FormClose()
{
    frmDesign1->FreeAll();
    if (instance() == this)
        instance() = nullptr;
    TFormML::FormClose();
}

QString TFReportingToolMain::selectedReport()
{
    try {
        if (frmTree1->GetSelectedReportUUID(true).isEmpty())
            return {};
    } catch (const ui::SilentAbort &) {
        return {};
    } catch (const std::exception &) {
        // The first attempt's error is not shown: the second one below reports it.
    }
    return frmTree1->GetSelectedReportUUID(true);
}

void TFReportingToolMain::mnuRaporlaClick()
{
    const QString guid = selectedReport();
    if (guid.isEmpty())
        return;
    RunReportById(guid, DB, DBList);
}

void TFReportingToolMain::mnuRaporDuzenleClick()
{
    const QString guid = selectedReport();
    if (guid.isEmpty())
        return;
    TVorReportDesigner *designer = frmTree1->frmFilter1->Designer();
    if (!designer)
        return;
    RequireDesignRight(designer);
    DesignReport(designer, FDatabaseName);
    if (QTreeWidgetItem *node = frmTree1->TTree->currentItem())
        node->setText(TfrmTree::TITLE, designer->ReportCaption());
    // The filter follows the fields of the SQL as designed.
    frmTree1->APrepareExecute();
}

void TFReportingToolMain::mnuDownloadClick()
{
    if (FDatabaseName == u"STD_REPORTS")
        DownloadReportsFromServer(DBList, DB, frmTree1->Aktif_Modul());
    else
        DownloadReportsFromServer(FSDM->dbVORLANE, FSDM->DB, frmTree1->Aktif_Modul());
}

void TFReportingToolMain::mnuYetkilendirmeClick()
{
    QTreeWidgetItem *node = frmTree1->TTree->currentItem();
    const QVariant id = node ? node->data(TfrmTree::TITLE, TfrmTree::ReportIdRole) : QVariant();
    if (!TfrmTree::isReport(node) || !id.isValid() || id.isNull()) {
        FSDM->ShowMsg(QStringLiteral("Yetki vermek için kayıtlı bir rapor seçiniz."));
        return;
    }
    // Rights decide who sees a report: only report designers give them.
    if (!MayDesignReports())
        FSDM->ShowErrorAndAbort(NoRightMessage);
    if (TFReportRights::Edit(DBList, FDatabaseName, id.toInt(), node->text(TfrmTree::TITLE)))
        frmTree1->LoadTree();
}

void TFReportingToolMain::mnuBakimYapClick()
{
    if (!ReportTablesMissing(DB, FDatabaseName)) {
        FSDM->ShowMsg(QStringLiteral("Rapor tabloları yerinde; bakım gerekmiyor."));
        return;
    }
    TVorReportDesigner::DBBakim(DB, FDatabaseName);
    FSDM->ShowMsg(QStringLiteral("Rapor tabloları oluşturuldu."));
}

void TFReportingToolMain::Action1Execute()
{
    if (!CentralStoreGate() || !CentralStoreGate()())
        return;
    close();
    ShowReports(
        FSDM->DB, ActiveModuleNo, QStringLiteral("STD_REPORTS"), FSDM->dbVORLANE, FSDM->UserG);
}

void TFReportingToolMain::RibbonTabChanged(int index)
{
    QWidget *page = Ribbon->widget(index);
    if (page == rTabDesign || page == rTabGridTasarim)
        PC->setCurrentWidget(shtDesign);
    // The tree's own tab leads back to the tree after a report was designed in this window.
    else if (page == rTabTree || page == rTabTreeDesign || page == rTabTreeMain)
        PC->setCurrentWidget(cxTabSheet1);
}

void TFReportingToolMain::refreshDefaultType()
{
    const int type = frmDesign1->GetDefatulReportType();
    for (QAction *a : DefaultTypeGroup->actions())
        a->setChecked(a->data().toInt() == type);
}

void TFReportingToolMain::txtColumnCaptionChange(const QString &text)
{
    frmDesign1->SetColumnCaption(frmDesign1->FocusedColumn(), text);
}

void TFReportingToolMain::FocusedColumnChanged(int column)
{
    if (column >= 0)
        txtColumnCaption->setText(frmDesign1->ColumnCaption(column));
}

bool TFReportingToolMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == frmTree1->TTree) {
        if (event->type() == QEvent::FocusIn)
            setContextVisible(1, true);
        else if (event->type() == QEvent::FocusOut)
            setContextVisible(1, false);
        else if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Enter in a title's editor reaches the tree after the editor let it pass; it ends
            // the edit, which stores the title, and runs nothing.
            if (!frmTree1->isRenaming()
                && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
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
    designer->setCnn(ACnn ? ACnn : FSDM->DB);
    if (ACnnList) {
        designer->setCnnList(ACnnList);
        if (ACnnList->connectionString() != designer->Cnn()->connectionString())
            designer->setDBName(QStringLiteral("STD_REPORTS"));
    } else {
        designer->setCnnList(FSDM->DB);
    }
    designer->LoadReport(AReportId, true);
    // The definition owns its frame from here on, so every way out frees both.
    auto *frame = new TfrmFilter();
    designer->setFrameFilter(frame);
    frame->setDesigner(designer.get());
    frame->PrepareFilter(designer.get());
    return designer;
}

void RunReportById(const QString &AReportId, db::Connection *ACnn, db::Connection *ACnnList)
{
    std::unique_ptr<TVorReportDesigner> designer = LoadReportWithFilter(AReportId, ACnn, ACnnList);
    RequireRunRight(designer.get());
    if (designer->GetSql().trimmed().isEmpty()) {
        designer.reset();
        FSDM->ShowMsg(QStringLiteral("Raporun Sql i yok!"));
        return;
    }
    auto *frame = qobject_cast<TfrmFilter *>(designer->FrameFilter());
    // A query that does not open cannot be run with any criteria: say why, once.
    if (frame && !frame->PrepareError().isEmpty()) {
        const QString error = frame->PrepareError(), statement = frame->PrepareStatement();
        designer.reset();
        FSDM->ShowErrorMsg(QStringLiteral("Rapor çalıştırılamadı: %1").arg(error), statement);
    }
    if (!TFReportingToolFilter::ShowFilterForm(frame, true))
        return;
    const TVorReportTypes type = designer->SelectedReportType;
    TVorReportDesigner *owned = designer.release();
    TFReportingToolPreview::ShowReport(owned, frame, type, false);
}

std::unique_ptr<TVorReportDesigner> FindReportByRprName(const QString &ARprName, bool AFetch)
{
    std::unique_ptr<TVorReportDesigner> found = TVorReportDesigner::GetByRprName(
        ActiveModuleNo, FSDM->DB, ARprName, QStringLiteral("DARVOSETUP"), true);
    if (found || !AFetch)
        return found;
    // The local copy is read whole, so the row it becomes keeps the central design.
    found = TVorReportDesigner::GetByRprName(
        ActiveModuleNo, FSDM->dbVORLANE, ARprName, QStringLiteral("STD_REPORTS"), false);
    if (!found)
        return nullptr;
    found->setCnn(FSDM->DB);
    found->setCnnList(FSDM->DB);
    found->setDBName(QStringLiteral("DARVOSETUP"));
    found->setNew(true);
    found->SaveReport();
    return found;
}

void OpenReportingTool()
{
    if (!CentralStoreGate() || !CentralStoreGate()())
        return;
    TFReportingToolMain::ShowReports(
        FSDM->DB, ActiveModuleNo, QStringLiteral("STD_REPORTS"), FSDM->dbVORLANE, FSDM->UserG);
}

void OpenLocalReportingTool()
{
    if (!FSDM->HasListRight(FSDM->UserG, ReportingToolCaption()))
        FSDM->ShowErrorAndAbort(NoRightMessage);
    TFReportingToolMain::ShowReports(
        FSDM->DB, ActiveModuleNo, QStringLiteral("DARVOSETUP"), nullptr, FSDM->UserG);
}
