/*
 * Builds the standard list, record and detail form. The list grid shows one dataset, and a second
 * dataset follows it through a master source for the detail grid. The constructor creates the
 * datasets before setupUi, then places the bar editors, gathers the actions and binds each action
 * and control to its handler. FormCreate reads the form's FORMLAR definition row, inserting one
 * built from the current design when none exists, and applies captions, entry modes, filters,
 * required fields and labels. FormShow sizes and places the window, opens the list, restores saved
 * column layouts, removes unused pages and focuses the start page. Closing goes through done(),
 * which asks FormCloseQuery and then lets FormClose post or cancel pending edits.
 */
#include "forms/StdDevUi.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "forms/FormLinks.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/grid/GridView.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/SystemLocale.h"
#include "platform/sys/TurkishText.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/WaitCursor.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

// Fifteen bar colours stored as blue-green-red integers and read only through StdBarColour. The
// all-ones entry is a marker for the palette's disabled text colour, not a colour value.
const unsigned StdBarColours[15]
    = { 0xE6E6FF, 0xD9FFFF, 0xFFE0E0, 0x8080FF, 0x80FFFF, 0xFFFF80, 0x6A6AFF, 0xD5FFD5, 0x00FB00,
          0xFFFFFFFF /* clGrayText */, 0x75D96C, 0x62E8FF, 0x469EFF, 0xFF66FF, 0x4A46FF };

// The wiring steps depend on each other's order. placeBarEditors needs the widgets that setupUi
// builds, and connectControls connects BESubelerButton, which placeBarEditors creates.
TFStdDev::TFStdDev(QWidget *parent)
    : TFormML(parent)
    , ui(std::make_unique<Ui::TFStdDev>())
{
    // FormKey derives the FORMLAR key from this name. FormCreate replaces the name with
    // TableListFormName only while the key is still FSTDDEV.
    setObjectName(QStringLiteral("FStdDev"));
    // Every standard form is a window of its own with its own task-bar entry.
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // The datasets come first: children go in creation order, and the views are let go of
    // before them in the destructor.
    createDataSets();
    ui->setupUi(this);
    // Binds the list grid to dsDBG. takeViewDataSets later reads the grid's data source back to
    // decide which dataset tGrid is.
    prepareViews();
    placeBarEditors();
    collectActions();
    wireDropDowns();
    wireGridMenus();
    connectActions();
    connectControls();
}

TFStdDev::~TFStdDev()
{
    // Goes first so that no application event reaches the form while its parts are taken down.
    qApp->removeEventFilter(this);
    FormDestroy();
    // Children go in creation order: nothing may reopen or redraw over a dataset on its way out.
    for (grid::GridView *view : { ui->DBG, ui->RDBD, ui->DBD })
        if (view)
            view->setDataSource(nullptr);
    // Stops TDBD from following dsDBG, so a closing list cannot drive the detail dataset.
    TDBD->setMasterSource(nullptr);
    // The datasets go with the children, after this part of the form: what they still signal
    // must not reach it.
    for (QObject *source : { static_cast<QObject *>(dsDBG), static_cast<QObject *>(dsDBD) })
        if (source)
            source->disconnect(this);
    // Clears the AfterOpen hook of the record dataset, when there is one, before the form goes.
    if (FtRec)
        FtRec->AfterOpen = nullptr;
}

// Both datasets and their sources are children of the form. tGrid starts as the list dataset, and
// takeViewDataSets may replace it with whatever dataset the list grid actually shows.
void TFStdDev::createDataSets()
{
    tDBG = new TDDSet(this);
    tDBG->setObjectName(QStringLiteral("tDBG"));
    dsDBG = new db::DataSource(this);
    dsDBG->setObjectName(QStringLiteral("dsDBG"));
    dsDBG->setDataSet(tDBG);
    TDBD = new TDDSet(this);
    TDBD->setObjectName(QStringLiteral("TDBD"));
    dsDBD = new db::DataSource(this);
    dsDBD->setObjectName(QStringLiteral("dsDBD"));
    dsDBD->setDataSet(TDBD);
    tGrid = tDBG;
}

void TFStdDev::prepareViews()
{
    ui->DBG->setDataSource(dsDBG);
    // The grid asks the form which filter column belongs to a field. The answer comes from
    // FilterColumnOf.
    ui->DBG->filterColumnFor = [this](db::Field *field) { return FilterColumnOf(field); };
    // The list is narrowed from its filter row.
    ui->DBG->setFilterRowVisible(true);
}

// The menu bar and the editors that live on the bars are placed here; the file draws the rest.
void TFStdDev::placeBarEditors()
{
    ui->formLayout->setMenuBar(ui->StdMenu);
    // Stretch 1 lets the first panel take the status bar's free width.
    ui->SBar->addWidget(ui->SBarPanel0, 1);

    ui->BMBarCaption->addWidget(ui->BESubelerCaption);
    // Only the user's own codes may stand here: they come from the branch choice.
    BESubelerButton = ui->BESubeler->addAction(
        style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    BESubelerButton->setObjectName(QStringLiteral("BESubelerButton"));
    // addWidget returns the bar's action for the editor. FormShow tests that action's visibility
    // before it fills the editor with branch codes.
    BESubelerItem = ui->BMBarCaption->addWidget(ui->BESubeler);
    BESubelerItem->setObjectName(QStringLiteral("BESubelerItem"));
    ui->BESubelerCaption->setVisible(true);

    // The date editors stand before the bar's filter button.
    QToolBar *bar = ui->PStdT;
    // Each widget goes in before the same action, so the bar ends up in insertion order: first
    // caption, SDTP1, second caption, SDTP2, then the filter button.
    bar->insertWidget(ui->AFilitre, ui->SDTP1Caption);
    SDTP1Item = bar->insertWidget(ui->AFilitre, ui->SDTP1);
    bar->insertWidget(ui->AFilitre, ui->SDTP2Caption);
    SDTP2Item = bar->insertWidget(ui->AFilitre, ui->SDTP2);
}

void TFStdDev::collectActions()
{
    // The form's standard actions, in the order listed here.
    StdActList = { ui->AEkle, ui->AYenile, ui->ASil, ui->ASec, ui->ACogalt, ui->ADetay, ui->AYazdir,
        ui->AListele, ui->AFilitre, ui->Kapat, ui->Araclar, ui->AYetkiler, ui->AKayitGecmisi,
        ui->ARaporlama, ui->AExceleGonder, ui->ATextGonder, ui->AHTMLGonder, ui->AXMLGonder,
        ui->AFormTasKaydet, ui->AFormTasAc, ui->ATumunuSec, ui->ATumBirak, ui->AOtoKolonGenis,
        ui->AKolonTasSifirla, ui->ARecSatirSil, ui->AKaydet, ui->AEkranaSig, ui->AVoExcel,
        ui->ADexcel, ui->ADgeri, ui->ADYenile, ui->ADYazdir, ui->AZorunlu, ui->AFormDizayn,
        ui->AShowSQL, ui->AFormSil, ui->AYetkiler2, ui->AKayitGecmisi2, ui->AOnceki, ui->ASonraki,
        ui->ACopyClip, ui->AOtoEdit, ui->ADilTablo, ui->AEnglish, ui->ATurkish, ui->AGerman,
        ui->ARussian, ui->AIlkKayit, ui->ASonKayit, ui->Action1, ui->AGor, ui->AMenuTasarim,
        ui->AGruplama, ui->AAltBilgi, ui->AGrupAltBilgi, ui->AGFilitre, ui->AExceldenOku,
        ui->ABelgeler, ui->AHizliMod };
    mnuDatePeriods = { ui->mnuDatePeriods0, ui->mnuDatePeriods1, ui->mnuDatePeriods2,
        ui->mnuDatePeriods3, ui->mnuDatePeriods4 };
    // The actions left disabled in the file have no handler in the base form: descendants
    // bind them; they are not offered as working.
}

void TFStdDev::wireDropDowns()
{
    // widgetForAction gives the button the bar made for the action. If the action is not on that
    // bar, no button is found and nothing changes.
    auto popupMode = [](QToolBar *bar, QAction *action, QToolButton::ToolButtonPopupMode mode) {
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action)))
            button->setPopupMode(mode);
    };
    popupMode(ui->PStdT, ui->mnuDateSetter->menuAction(), QToolButton::InstantPopup);
    ui->Araclar->setMenu(ui->pMnuAraclar);
    popupMode(ui->BMBarSmlStd, ui->Araclar, QToolButton::InstantPopup);
    ui->AListele->setMenu(ui->pMnuGonder);
    // MenuButtonPopup splits the button. Its face triggers AListele, and its arrow opens
    // pMnuGonder.
    popupMode(ui->BMBarSmlStd, ui->AListele, QToolButton::MenuButtonPopup);
    // "İşlemler" has no command of its own: a click on its caption opens its menu too.
    popupMode(ui->BMBarCaption, ui->bbislem->menuAction(), QToolButton::InstantPopup);
}

void TFStdDev::wireGridMenus()
{
    // Each grid is paired with its own popup menu.
    const std::pair<grid::GridView *, QMenu *> popups[]
        = { { ui->DBG, ui->DBGPopup }, { ui->RDBD, ui->RDBDPopup }, { ui->DBD, ui->DBDPopup } };
    for (const auto &popup : popups) {
        grid::GridView *view = popup.first;
        QMenu *menu = popup.second;
        view->tableView()->setContextMenuPolicy(Qt::CustomContextMenu);
        // For a scroll area the requested position is in viewport coordinates, so the viewport
        // maps it to the screen.
        connect(view->tableView(), &QWidget::customContextMenuRequested, menu,
            [menu, view](
                const QPoint &at) { menu->popup(view->tableView()->viewport()->mapToGlobal(at)); });
    }
}

// Every action of the form is bound here, once.
void TFStdDev::connectActions()
{
    using Handler = void (TFStdDev::*)();
    // AYetkiler2 and AKayitGecmisi2 share handlers with AYetkiler and AKayitGecmisi, so either
    // action runs the same code.
    const std::pair<QAction *, Handler> handlers[] = { { ui->AEkle, &TFStdDev::AEkleExecute },
        { ui->AYenile, &TFStdDev::AYenileExecute }, { ui->ASil, &TFStdDev::ASilExecute },
        { ui->ASec, &TFStdDev::ASecExecute }, { ui->ACogalt, &TFStdDev::ACogaltExecute },
        { ui->AFilitre, &TFStdDev::AFilitreExecute }, { ui->Kapat, &TFStdDev::KapatExecute },
        { ui->AYetkiler, &TFStdDev::AYetkilerExecute },
        { ui->AYetkiler2, &TFStdDev::AYetkilerExecute },
        { ui->AKayitGecmisi, &TFStdDev::AKayitGecmisiExecute },
        { ui->AKayitGecmisi2, &TFStdDev::AKayitGecmisiExecute },
        { ui->AFormTasKaydet, &TFStdDev::ListeAlanlariniKaydet },
        { ui->AKolonTasSifirla, &TFStdDev::AKolonTasSifirlaExecute },
        { ui->AFormSil, &TFStdDev::AFormSilExecute },
        { ui->AExceldenOku, &TFStdDev::AExceldenOkuExecute },
        { ui->AFormTasAc, &TFStdDev::AFormTasAcExecute },
        { ui->ATumunuSec, &TFStdDev::ATumunuSecExecute },
        { ui->ATumBirak, &TFStdDev::ATumBirakExecute },
        { ui->AOtoKolonGenis, &TFStdDev::AOtoKolonGenisExecute },
        { ui->ARecSatirSil, &TFStdDev::ARecSatirSilExecute },
        { ui->AKaydet, &TFStdDev::AKaydetExecute },
        { ui->AEkranaSig, &TFStdDev::AEkranaSigExecute },
        { ui->ADexcel, &TFStdDev::ADexcelExecute }, { ui->ADgeri, &TFStdDev::ADgeriExecute },
        { ui->ADYenile, &TFStdDev::ADYenileExecute }, { ui->ADYazdir, &TFStdDev::ADYazdirExecute },
        { ui->AZorunlu, &TFStdDev::AZorunluExecute },
        { ui->AFormDizayn, &TFStdDev::AFormDizaynExecute },
        { ui->AShowSQL, &TFStdDev::AShowSQLExecute }, { ui->AOnceki, &TFStdDev::AOncekiExecute },
        { ui->ASonraki, &TFStdDev::ASonrakiExecute },
        { ui->ACopyClip, &TFStdDev::ACopyClipExecute },
        { ui->AOtoEdit, &TFStdDev::AOtoEditExecute },
        { ui->ADilTablo, &TFStdDev::ADilTabloExecute },
        { ui->AIlkKayit, &TFStdDev::AIlkKayitExecute },
        { ui->ASonKayit, &TFStdDev::ASonKayitExecute }, { ui->AGor, &TFStdDev::AGorExecute },
        { ui->AGruplama, &TFStdDev::AGruplamaExecute },
        { ui->AAltBilgi, &TFStdDev::AAltBilgiExecute },
        { ui->AGrupAltBilgi, &TFStdDev::AGrupAltBilgiExecute },
        { ui->AGFilitre, &TFStdDev::AGFilitreExecute },
        { ui->ABelgeler, &TFStdDev::ABelgelerExecute },
        { ui->AHizliMod, &TFStdDev::AHizliModExecute },
        { ui->btnFormCalismaParametreleri, &TFStdDev::btnFormCalismaParametreleriClick },
        { ui->btnFormBoyutlariniKaydet, &TFStdDev::btnFormBoyutlariniKaydetClick },
        { ui->BBDosyadanOku, &TFStdDev::BBDosyadanOkuClick } };
    for (const auto &[action, handler] : handlers) {
        // The handler is copied into a plain variable because, before C++20, a lambda cannot
        // capture a structured binding.
        const Handler slot = handler;
        connect(action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    }
    // ADetayExecute and BtnVazgecClick take a sender, so they are bound one by one with their own
    // action as the sender.
    connect(ui->ADetay, &QAction::triggered, this, [this] { ADetayExecute(ui->ADetay); });
    connect(ui->btnVazgec, &QAction::triggered, this, [this] { BtnVazgecClick(ui->btnVazgec); });
    // Printing and the exports belong to the output unit of the form.
    for (QAction *a : { ui->AYazdir, ui->AListele, ui->ARaporlama, ui->AExceleGonder,
             ui->ATextGonder, ui->AHTMLGonder, ui->AXMLGonder, ui->AVoExcel }) {
        // The output unit receives only the action's object name. Renaming one of these actions
        // changes what the output unit is asked to do.
        connect(a, &QAction::triggered, this,
            [this, a] { links::RunFormOutput(this, a->objectName()); });
    }
}

// The bars' controls, the grids and the list's data source.
void TFStdDev::connectControls()
{
    connect(BESubelerButton, &QAction::triggered, this, &TFStdDev::BESubelerPropertiesButtonClick);
    connect(ui->bbislem, &QMenu::aboutToShow, this, &TFStdDev::bbislemPopup);
    // The menu's triggered signal hands the chosen period entry to mnuDatePeriodsClick.
    connect(ui->mnuDateSetter, &QMenu::triggered, this, &TFStdDev::mnuDatePeriodsClick);
    connect(ui->BBBuay, &QAction::triggered, this, &TFStdDev::BBBuayClick);
    connect(ui->bbOncekGun, &QAction::triggered, this, &TFStdDev::bbOncekGunClick);
    // Only the first date editor is watched here. A change in SDTP2 reaches no handler from this
    // method.
    connect(ui->SDTP1, &QDateEdit::dateChanged, this, &TFStdDev::SDTP1Change);
    connect(ui->TabG, &QTabBar::currentChanged, this, &TFStdDev::TabGChange);

    grid::GridView *list = ui->DBG;
    connect(list, &grid::GridView::filterBeforeChange, this,
        &TFStdDev::DBGDataControllerFilterBeforeChange);
    connect(
        list, &grid::GridView::sortingChanged, this, &TFStdDev::DBGDataControllerSortingChanged);
    connect(list, &grid::GridView::rowDoubleClicked, this, &TFStdDev::DBGDblClick);
    connect(list, &grid::GridView::editKeyPressed, this, &TFStdDev::DBGEditKeyDown);
    // All three grids share one focused-row handler.
    for (grid::GridView *view : { ui->DBG, ui->RDBD, ui->DBD })
        connect(view, &grid::GridView::focusedRowChanged, this, &TFStdDev::DBGFocusedItemChanged);

    // These are dataset callbacks, not signals. They capture the form and are called by the
    // dataset itself.
    tDBG->AfterScroll = [this](db::DataSet &) { tDBGAfterScroll(); };
    tDBG->AfterOpen = [this](db::DataSet &) { tDBGAfterOpen(); };
    tDBG->AfterCancel = [this](db::DataSet &) { tDBGAfterCancel(); };
    connect(dsDBG, &db::DataSource::stateChanged, this, &TFStdDev::dsDBGStateChange);
    // Action states are recomputed when the list's state, cursor or data changes, and when the
    // page changes.
    connect(dsDBG, &db::DataSource::stateChanged, this, &TFStdDev::UpdateActionStates);
    connect(dsDBG, &db::DataSource::scrolled, this, &TFStdDev::UpdateActionStates);
    connect(dsDBG, &db::DataSource::dataChanged, this, &TFStdDev::UpdateActionStates);
    connect(ui->PC, &QTabWidget::currentChanged, this, &TFStdDev::UpdateActionStates);
    // An application-wide filter sees every object's events. eventFilter narrows them to widgets
    // of this window.
    qApp->installEventFilter(this);
}

// Maps the current page to 0 for the list, 1 for the record and 2 for the detail. It gives -1 when
// there is no page or the page is some other one.
int TFStdDev::pageIndex() const
{
    QWidget *current = ui->PC ? ui->PC->currentWidget() : nullptr;
    if (!current)
        return -1;
    if (current == ui->TSG)
        return 0;
    if (current == ui->TSR)
        return 1;
    if (current == ui->TSD)
        return 2;
    return -1;
}

// Returns null for pages that pruneFormPages has deleted, because their pointers are nulled there.
QWidget *TFStdDev::page(int index) const
{
    switch (index) {
    case 0:
        return ui->TSG;
    case 1:
        return ui->TSR;
    case 2:
        return ui->TSD;
    default:
        return nullptr;
    }
}

// Each pointer is tested first, because pruneFormPages may have deleted the record page and nulled
// these members.
bool TFStdDev::recordGridVisible() const
{
    return ui->cxStdRGrid && ui->RDBD && !ui->cxStdRGrid->isHidden() && ui->RDBD->dataSource();
}

void TFStdDev::setListAutoEdit(bool on)
{
    // AutoEdit is stored as a dynamic property on the list's data source and is read back from
    // there.
    dsDBG->setProperty("AutoEdit", on);
}

bool TFStdDev::listAutoEdit() const
{
    return dsDBG->property("AutoEdit").toBool();
}

namespace {

// Returns the first QMainWindow among the top-level widgets, or null when there is none.
QMainWindow *stationMainWindow()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets)
        if (auto *main = qobject_cast<QMainWindow *>(w))
            return main;
    return nullptr;
}

QString config(const QString &section, const QString &key, const QString &def)
{
    // Without FSDM every setting read through here takes its default. For example, bar colours
    // stay off and per-user layouts stay on.
    return FSDM ? FSDM->ReadConfig(section, key, def) : def;
}

void trace(const QString &step)
{
    if (FSDM)
        FSDM->SqlMonitorTrace(step);
}

// Gives an empty string when the row or the column is missing.
QString text(db::DataSet *row, const char *column)
{
    db::Field *f = row ? row->findField(QString::fromLatin1(column)) : nullptr;
    return f ? f->asString() : QString();
}

// Gives 0 for a missing row, a missing column or a null value. Checks such as WSTATE 2 therefore
// fail quietly on partial rows.
int number(db::DataSet *row, const char *column)
{
    db::Field *f = row ? row->findField(QString::fromLatin1(column)) : nullptr;
    return f && !f->isNull() ? f->asInteger() : 0;
}

// Chooses the text property by type, in the order tested. A window widget gets its title, and any
// other object gets a "text" property, which setProperty creates as a dynamic property when the
// class has none.
void setControlText(QObject *control, const QString &value)
{
    if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(value);
    else if (auto *button = qobject_cast<QAbstractButton *>(control))
        button->setText(value);
    else if (auto *action = qobject_cast<QAction *>(control))
        action->setText(value);
    else if (auto *box = qobject_cast<QGroupBox *>(control))
        box->setTitle(value);
    else if (auto *menu = qobject_cast<QMenu *>(control))
        menu->setTitle(value);
    else if (auto *widget = qobject_cast<QWidget *>(control); widget && widget->isWindow())
        widget->setWindowTitle(value);
    else
        control->setProperty("text", value);
}

} // namespace

QString TFStdDev::FormKey() const
{
    // This is the FORMADI value used by every FORMLAR query and insert in this form.
    return sys::turkish::asciiUpper(objectName());
}

// Any index outside 0 to 14 gives an invalid colour, and ApplyBarColours then restores the default
// palette.
QColor StdBarColour(int index)
{
    if (index < 0 || index >= 15)
        return QColor();
    const unsigned bgr = StdBarColours[index];
    if (bgr == 0xFFFFFFFFu)
        return QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    // The table holds blue-green-red values.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

void TFStdDev::ApplyBarColours()
{
    // The setting must be exactly "1". With any other value, or with no FSDM, the colour is
    // invalid and both bars return to the default palette without auto-fill.
    const bool on = config(QStringLiteral("Genel"),
                        QStringLiteral("Ayni Anda Acilan Programlarda Renk Ayrimi Kullaniliyor"),
                        QStringLiteral("0"))
        == QLatin1String("1");
    const QColor colour = on ? StdBarColour(BarColourIndex) : QColor();
    for (QToolBar *bar : { ui->BMBarSmlStd, ui->BMBarCaption }) {
        if (colour.isValid()) {
            QPalette palette = bar->palette();
            palette.setColor(QPalette::Window, colour);
            palette.setColor(QPalette::Button, colour);
            bar->setPalette(palette);
            bar->setAutoFillBackground(true);
        } else {
            bar->setPalette(QPalette());
            bar->setAutoFillBackground(false);
        }
    }
}

// The layout files are <objectName>.tnm and <objectName>2.tnm. They sit in a per-user folder when
// per-user designs are on and a user is known, and in the shared Tnm folder otherwise. AlanlariOku
// reads the second one.
void TFStdDev::setLayoutFileNames()
{
    if (!FSDM)
        return;
    const bool perUser
        = config(QStringLiteral("Formlar"),
              QStringLiteral("Kolon Dizaynlari Kullaniciya Gore Degissin"), QStringLiteral("1"))
        == QLatin1String("1");
    QString folder = FSDM->GetProgramFolder(QStringLiteral("Tnm"));
    if (perUser && !FSDM->User.isEmpty())
        folder = FSDM->GetProgramFolder(QStringLiteral("Tnm/") + FSDM->User);
    QDir().mkpath(folder);
    TnmFile = folder + objectName() + QStringLiteral(".tnm");
    TnmFile2 = folder + objectName() + QStringLiteral("2.tnm");
}

void TFStdDev::FormCreate()
{
    // FormCreate runs at most once per form, however often it is called.
    if (m_formCreated)
        return;
    m_formCreated = true;
    trace(QStringLiteral("FormCreate_1 "));
    TRecDDSET = tDBG;
    ui->PC->setCurrentIndex(0);
    trace(QStringLiteral("FormCreate_2 "));
    // The rename comes before setLayoutFileNames and ReadFormValues, because both use the object
    // name and FormKey.
    if (FormKey() == QLatin1String("FSTDDEV") && !TableListFormName.isEmpty())
        setObjectName(TableListFormName);

    trace(QStringLiteral("FormCreate_3 "));
    // Sets the default date range for the initial tag. readFilters sets it again once the stored
    // TARIHARALIGI is known.
    SetDateRange(SDTP1Tag);
    // Must come before ReadFormValues: markRequiredFields and FormInsertSql work on tGrid.
    takeViewDataSets();
    try {
        setLayoutFileNames();
    } catch (const std::exception &) {
        // An unusable user folder only costs the column layouts.
    }
    TarihFilitresi.clear();
    TabFilitresi.clear();

    trace(QStringLiteral("FormCreate_4 "));
    ReadFormValues();

    trace(QStringLiteral("FormCreate_5 "));
    // Only after ReadFormValues, which reads DETAYTABLO, DETAYKEY and MASTERKEY from the
    // definition row.
    if (!DETAYTABLO.isEmpty())
        bindDetailTable();
    FormTasariminiYukle();

    trace(QStringLiteral("FormCreate_6 "));
    PrepareTabs();

    trace(QStringLiteral("FormCreate_7 "));
    // The base form's creation runs after the tabs are prepared, followed by the menu shortcuts
    // and lookups.
    TFormML::FormCreate();
    applyMenuShortcuts();

    trace(QStringLiteral("FormCreate_8 "));
    WireConstantsLookups();
    ApplyBarColours();
}

void TFStdDev::takeViewDataSets()
{
    if (db::DataSource *source = ui->DBG->dataSource())
        if (auto *listSet = qobject_cast<TDDSet *>(source->dataSet()))
            tGrid = listSet;
    // A list dataset other than tDBG is given tDBG's connection when the two connections differ.
    if (tGrid != tDBG && tDBG->connection() && tGrid->connection() != tDBG->connection())
        tGrid->setConnection(tDBG->connection());
    if (ui->RDBD->dataSource() && ui->RDBD->dataSource()->dataSet())
        setRecordDataSet(ui->RDBD->dataSource()->dataSet());
    if (ui->DBD->dataSource() && ui->DBD->dataSource()->dataSet())
        tDetay = qobject_cast<TDDSet *>(ui->DBD->dataSource()->dataSet());
}

// The dataset is closed before its table, master and filter change. With DETAYKEY "FISNO" and
// MASTERKEY "ID", the filter text becomes "FISNO=:ID".
void TFStdDev::bindDetailTable()
{
    TDBD->close();
    TDBD->seteTableName(DETAYTABLO);
    TDBD->setMasterSource(dsDBG);
    TDBD->seteFilter(DETAYKEY + QStringLiteral("=:") + MASTERKEY);
    dsDBD->setDataSet(TDBD);
    ui->DBD->setDataSource(dsDBD);
    tDetay = TDBD;
}

void TFStdDev::applyMenuShortcuts()
{
    if (!FSDM)
        return;
    // Shortcuts come from FSDM for ten of the form's actions.
    for (QAction *button : { ui->AEkle, ui->AYenile, ui->AYazdir, ui->ASil, ui->ASec, ui->ACogalt,
             ui->ADetay, ui->AKaydet, ui->btnVazgec, ui->Kapat })
        FSDM->ApplyMenuShortcut(button);
}

void TFStdDev::FormTasariminiYukle()
{
    // Read so that the setting exists; the base form has no design to load.
    config(QStringLiteral("Tasarim"), QStringLiteral("Form Tasarimi Aktif"), QStringLiteral("1"));
}

// Builds the first definition row from the current design. There are eighteen values in the column
// order of the statement. WSTATE is 2 when maximized and 0 otherwise. The filter, columns and
// order are cut to 150, 100 and 15 characters. Null record and detail captions fall back to the
// window title.
QString TFStdDev::FormInsertSql() const
{
    const QString caption = windowTitle();
    auto q = [](const QString &t) { return TFSDM::SqlQuoted(t); };
    QStringList values;
    values << q(FormKey()) << QStringLiteral("1") << q(caption)
           << QString::number(windowState().testFlag(Qt::WindowMaximized) ? 2 : 0)
           << QString::number(StdListRecordLimit) << q(caption)
           << q(StdKayitFormCaption.isNull() ? caption : StdKayitFormCaption)
           << q(StdDetayFormCaption.isNull() ? caption : StdDetayFormCaption)
           << QString::number(ui->DBG->editing() ? 1 : 0)
           << QString::number(ui->DBD && ui->DBD->editing() ? 1 : 0) << q(tGrid->eTableName())
           << q(tGrid->eFilter().left(150)) << q(tGrid->eColumns().left(100))
           << q(tGrid->eOrder().left(15)) << TFSDM::FloatToSqlText(width())
           << TFSDM::FloatToSqlText(height()) << q(ui->PStdT->windowTitle())
           << QString::number(SDTP1Tag);
    return QStringLiteral("INSERT INTO FORMLAR (FORMADI, TASARIMAKTIF,CAPTION, WSTATE, MAXKAYIT, "
                          "LBASLIK, KBASLIK, DBASLIK, LGIRIS, DGIRIS, ETABLENAME, EFILTER, "
                          "ECOLUMNS, EORDER,WIDTH,HEIGHT,TARIHALANI,TARIHARALIGI )VALUES (")
        + values.join(QLatin1Char(',')) + QLatin1Char(')');
}

void TFStdDev::ReadFormValues()
{
    if (!FSDM)
        return;
    // Runs before the definition is opened, so a missing or unreadable row leaves the design's
    // captions in place.
    keepDesignCaptions();
    if (!openFormDefinition())
        return;
    readPagesAndDetail();
    applyStoredPlacement();
    readCaptions();
    readEntryModes();
    readFilters();
    // Read before markRequiredFields, which matches each field against this list.
    ZorunluAlan = text(qForm, "ZORUNLUALAN");
    markRequiredFields();
    applyLabels(text(qForm, "ETIKETLER"));
}

void TFStdDev::keepDesignCaptions()
{
    // The record and detail captions are tested with isNull, not isEmpty, so a caption explicitly
    // set to empty is kept. The CTS captions are refilled whenever they are empty.
    if (StdKayitFormCaption.isNull())
        StdKayitFormCaption = windowTitle();
    if (StdDetayFormCaption.isNull())
        StdDetayFormCaption = windowTitle();
    // The design's captions, until a definition row gives its own.
    if (CTSG.isEmpty())
        CTSG = windowTitle();
    if (CTSR.isEmpty())
        CTSR = StdKayitFormCaption;
    if (CTSD.isEmpty())
        CTSD = StdDetayFormCaption;
}

bool TFStdDev::openFormDefinition()
{
    // Any earlier definition query is discarded before a new one is made.
    delete qForm;
    qForm = new db::Query(this);
    qForm->setObjectName(QStringLiteral("qForm"));
    db::DataSet *row = qForm;
    // A definition row that cannot be read or written (a database without FORMLAR, a locked
    // file) has been reported by the query services; the form still opens on its design.
    try {
        // When no row is found and the table is readable, a row built by FormInsertSql is inserted
        // and read again. A new form therefore gets its definition from its design the first time
        // it opens.
        bool found = FSDM->OpenQueryInto(row,
            QStringLiteral("SELECT * FROM FORMLAR WITH(NOLOCK) WHERE FORMADI=")
                + TFSDM::SqlQuoted(FormKey()));
        if (!found) {
            // Gives up without inserting when the query did not open and its connection is closed.
            if (!qForm->active() && qForm->connection() && !qForm->connection()->isOpen())
                return false; // the table could not be read: the design values stay
            FSDM->RunSqlTraced(FormInsertSql());
            found = FSDM->OpenQueryInto(row,
                QStringLiteral("SELECT  * FROM FORMLAR WITH(NOLOCK) WHERE FORMADI=")
                    + TFSDM::SqlQuoted(FormKey()));
        }
        return found;
    } catch (const ui::SilentAbort &) {
        return false;
    } catch (const std::exception &e) {
        FSDM->ShowMsg(TFSDM::FailureInWords(e), e);
        return false;
    }
}

void TFStdDev::readPagesAndDetail()
{
    // The record page counts as active only for exactly 1. The design flag counts as active for 1,
    // for a null value and when the column is missing.
    KayitSayfasiAktif = number(qForm, "KAYITSAYFASIAKTIF") == 1;
    DETAYTABLO = text(qForm, "DETAYTABLO");
    DETAYKEY = text(qForm, "DETAYKEY");
    MASTERKEY = text(qForm, "MASTERKEY");
    db::Field *design = qForm->findField(QStringLiteral("TASARIMAKTIF"));
    TasarimAktif = !design || design->isNull() || design->asInteger() == 1;
}

void TFStdDev::applyStoredPlacement()
{
    // A stored WSTATE of 2 maximizes the form and skips both the stored size and the move below.
    if (number(qForm, "WSTATE") == 2) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    const int w = number(qForm, "WIDTH");
    const int h = number(qForm, "HEIGHT");
    // Sizes of 100 or less are ignored one dimension at a time. WIDTH 800 with HEIGHT 0 gives
    // resize(800, current height).
    if (w > 100 && h > 100)
        resize(w, h);
    else if (w > 100)
        resize(w, height());
    else if (h > 100)
        resize(width(), h);
    // Programs whose path contains "YBX" skip this; FormShow places those over the main window
    // instead. The move to (50,150) happens only when the main window has a MainImage child.
    if (!QCoreApplication::applicationFilePath().contains(QLatin1String("YBX"))
        && config(QStringLiteral("Sistem"),
               QStringLiteral("Ana Ekranda Formlar ToolBar Altinda Kalsın"), QStringLiteral("1"))
            == QLatin1String("1")) {
        QMainWindow *main = stationMainWindow();
        if (main && main->findChild<QWidget *>(QStringLiteral("MainImage")))
            move(50, 150);
    }
}

void TFStdDev::readCaptions()
{
    const QString list = text(qForm, "LBASLIK");
    const QString record = text(qForm, "KBASLIK");
    const QString detail = text(qForm, "DBASLIK");
    CTSG = FSDM->TranslateOrKeep(list, false);
    // A record or detail caption equal to the list caption reuses the translated list caption
    // instead of being translated again.
    CTSR = record != list ? FSDM->TranslateOrKeep(record, false) : CTSG;
    CTSD = detail != list ? FSDM->TranslateOrKeep(detail, false) : CTSG;
}

void TFStdDev::readEntryModes()
{
    FormMaxKayitSayisi = text(qForm, "MAXKAYIT");
    // LGIRIS 1 lets the list be both edited and inserted into in the grid; any other value turns
    // both off.
    ListeGirisi = number(qForm, "LGIRIS") == 1;
    ui->DBG->setEditing(ListeGirisi);
    ui->DBG->setInserting(ListeGirisi);
    // DBD can already be null here once pruneFormPages has removed the detail page.
    if (ui->DBD) {
        ui->DBD->setEditing(number(qForm, "DGIRIS") == 1);
        ui->DBD->setInserting(number(qForm, "DGIRIS") == 1);
    }
}

void TFStdDev::readFilters()
{
    TarihFilitrelemeAlani = text(qForm, "TARIHALANI");
    TarihFiltresiAktif = !TarihFilitrelemeAlani.isEmpty();
    SDTP1Tag = number(qForm, "TARIHARALIGI");
    SetDateRange(SDTP1Tag);
    // The date bar is shown only when the row names a date field.
    ui->PStdT->setVisible(TarihFiltresiAktif);

    FilitrelemeAlani = text(qForm, "TABALAN");
    TabGenisligi = number(qForm, "TABGENISLIK");
    TabSql = text(qForm, "TABSQL");
    Tabs = text(qForm, "TABS");
}

// Names are trimmed and compared without case. With "KODU, ADI", the field "adi" is required,
// while "KOD" and "XKODU" are not.
bool TFStdDev::IsRequiredName(const QString &required, const QString &field)
{
    // Whole names only: "KODU," does not make "KOD" or "XKODU" required.
    const QStringList names = required.split(QLatin1Char(','));
    for (const QString &n : names)
        if (!n.trimmed().isEmpty() && n.trimmed().compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TFStdDev::markRequiredFields()
{
    // Only an open list has fields to mark. A closed list keeps its fields' flags untouched.
    if (!tGrid || !tGrid->active())
        return;
    const auto fields = tGrid->fields();
    // Every field is set, so fields not in the list lose any earlier required flag.
    for (db::Field *f : fields)
        f->setRequired(IsRequiredName(ZorunluAlan, f->fieldName()));
}

// The format is "Name=Text;Name=Text;". The name is trimmed, but the text is not, and the text may
// itself contain "=". With "A=x;B=y", both are set; with "A=x;B=y" where "B=y" has no closing ";",
// only A is set. Pairs with no "=" or an empty name are skipped.
void TFStdDev::applyLabels(const QString &labels)
{
    // Each pair ends with ";": a last pair without it is not complete.
    int start = 0;
    while (true) {
        const int end = labels.indexOf(QLatin1Char(';'), start);
        if (end < 0)
            break;
        const QString pair = labels.mid(start, end - start);
        start = end + 1;
        const int eq = pair.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = pair.left(eq).trimmed();
        if (name.isEmpty())
            continue;
        // findChild searches the whole widget tree by object name, so a label anywhere in the form
        // can be renamed.
        if (QObject *control = findChild<QObject *>(name))
            setControlText(control, pair.mid(eq + 1));
    }
}

void TFStdDev::FormShow()
{

    trace(QStringLiteral("FormShow_1  "));
    // The print header and footer texts follow the system language, Turkish or English.
    if (sys::systemLocale().language() == QLocale::Turkish) {
        dxStdCPLink1PageFooter = QStringLiteral("[Sayfa #] / [Toplam Sayfalar]");
        dxStdCPLink1PageHeader = QStringLiteral("[Tarih Yazdırma]\r[Saat Yazdırma]");
    } else {
        dxStdCPLink1PageFooter = QStringLiteral("[Page #] / [Total Pages]");
        dxStdCPLink1PageHeader = QStringLiteral("[Date Printed]\r[Time Printed]");
    }

    trace(QStringLiteral("FormShow_2  "));
    applyFormSize();
    if (QCoreApplication::applicationFilePath().contains(QLatin1String("YBX")))
        placeOverMainWindow();
    if (FSDM) {
        try {
            RaporDizin = FSDM->GetRprTsrFolder() + objectName() + QLatin1Char('/');
        } catch (const std::exception &) {
            RaporDizin.clear();
        }
    }

    trace(QStringLiteral("FormShow_3  "));
    ui::WaitCursor wait;
    if (BESubelerItem->isVisible())
        ui->BESubeler->setText(BranchCodesShown(UserBranchCodes));
    // The page tabs are hidden; pages change only through code such as ADgeriExecute and FormShow.
    ui->PC->tabBar()->hide();

    trace(QStringLiteral("FormShow_4  "));
    // The list is opened before layouts are restored and pages are pruned, so those steps see its
    // data source and fields.
    openListOnShow();

    trace(QStringLiteral("FormShow_5  "));
    AlanlariOku();

    trace(QStringLiteral("FormShow_6  "));
    Secildi = false;
    // Runs after the layouts are read, so a deleted page's grid is no longer touched afterwards.
    pruneFormPages();

    trace(QStringLiteral("FormShow_7  "));
    // An unknown start page, or one that was removed, falls back to the list page.
    QWidget *target = page(AP);
    if (!target)
        target = ui->TSG;
    ui->PC->setCurrentWidget(target);
    const int shown = pageIndex();
    ui->mnuFormCaption->setText(shown == 0 ? CTSG : CTSD_Olustur());
    if (shown == 0) {
        ui->DBG->focusFirstVisibleColumn();
        // With the filter row shown, typing starts a filter.
        if (ui->DBG->filterRowVisible())
            for (QWidget *w : ui->DBG->findChildren<QWidget *>())
                if (w->inherits("grid::FilterRow")) {
                    // Focus moves to the first focusable control of the filter row, so typing goes
                    // into a filter at once.
                    if (QWidget *first = firstFocusable(w))
                        first->setFocus();
                    break;
                }
    } else if (shown == 1) {
        // On the record page the list source turns AutoEdit on, so typing in a field starts
        // editing.
        setListAutoEdit(true);
        if (QWidget *first = firstFocusable(ui->TSR))
            first->setFocus();
    }
    // A form that starts on the detail page runs the detail action at once, with the form as
    // sender.
    if (shown == 2)
        ADetayExecute(this);

    trace(QStringLiteral("FormShow_8  "));
    // User permissions are applied to the menu before the base form's show runs.
    if (FSDM)
        Yetkilendirme(FSDM->UserG, windowTitle(), ui->StdMenu);

    trace(QStringLiteral("FormShow_9  "));
    TFormML::FormShow();
    if (FSDM)
        FSDM->RecordFormCaption(windowTitle());
    trace(QStringLiteral("FormShow_10  "));
    UpdateActionStates();
}

// Picks the first child, in findChildren order, that takes tab focus, is enabled and would be
// visible inside the container. It returns null when there is none.
QWidget *TFStdDev::firstFocusable(QWidget *container)
{
    const auto children = container->findChildren<QWidget *>();
    for (QWidget *w : children)
        if (w->focusPolicy() & Qt::TabFocus && w->isEnabled() && w->isVisibleTo(container))
            return w;
    return nullptr;
}

// Reads the size again at show time and clamps it to the screen's free area. A stored 2000×1200 on
// a 1920×1040 area becomes 1920×1040. A width or height of 0 leaves the current size.
void TFStdDev::applyFormSize()
{
    if (!FSDM)
        return;
    db::DataSet *row = nullptr;
    std::unique_ptr<db::Query> query;
    try {
        query = FSDM->OpenQuery(QStringLiteral("SELECT WIDTH ,HEIGHT, WSTATE FROM FORMLAR "
                                               "WITH(NOLOCK) WHERE FORMADI=")
            + TFSDM::SqlQuoted(FormKey()));
        row = query.get();
    } catch (const ui::SilentAbort &) {
        // A silent stop is passed on to the caller. Any other error only means there is no size
        // row to apply.
        throw;
    } catch (const std::exception &) {
        return; // no FORMLAR table: the design size stays
    }
    if (!row || row->isEmpty())
        return;
    if (number(row, "WSTATE") == 2) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    int w = number(row, "WIDTH");
    int h = number(row, "HEIGHT");
    if (w == 0 || h == 0)
        return;
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        w = std::min(w, area.width());
        h = std::min(h, area.height());
    }
    resize(w, h);
}

// The target is the main window's MainGB child when there is one, otherwise the main window
// itself. The caption height is used to shift positions below a title bar.
void TFStdDev::placeOverMainWindow()
{
    QMainWindow *main = stationMainWindow();
    if (!main)
        return;
    QWidget *target = main->findChild<QWidget *>(QStringLiteral("MainGB"));
    if (!target)
        target = main;
    const int captionHeight = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QPoint origin = target->mapToGlobal(QPoint(0, captionHeight));
    const int x = origin.x();
    const int y = origin.y();
    if (config(
            QStringLiteral("StdForm"), QStringLiteral("Form Boyutu Max Olsun"), QStringLiteral("1"))
        == QLatin1String("1")) {
        // The form grows to at least the target's size and never shrinks, then sits at the
        // target's top-left corner below the caption height.
        resize(std::max(width(), target->width()), std::max(height(), target->height()));
        move(target->mapToGlobal(QPoint(0, 0)).x(),
            target->mapToGlobal(QPoint(0, 0)).y() + captionHeight);
        return;
    }
    // Centres the form horizontally on the target. A target 1000 wide at x 100 with a 600-wide
    // form gives left 300. A form wider than the target falls back to x.
    int left = (target->width() - width()) / 2 + x;
    int top = (target->height() - height()) / 2 + y / 2;
    if (left + width() > x + target->width())
        left = x;
    if (top + height() > y + target->height())
        top = y;
    move(left, top);
}

void TFStdDev::openListOnShow()
{
    // Nothing is done when the list is already open or has neither a command text nor a table
    // name.
    if (tGrid->active() || (tGrid->commandText().isEmpty() && tGrid->eTableName().isEmpty()))
        return;
    tGrid->SetFiltered(false);
    tGrid->SetFilterText(QString());
    // The command text is kept only when eNotClrCT says so. Otherwise Filitrele builds it anew.
    if (!tGrid->eNotClrCT())
        tGrid->setCommandText(QString());

    QString failure;
    // Tries one open. On a lost connection it closes the database and tries once more. Every
    // failure leaves its text in failure and returns false.
    auto openOnce = [this, &failure]() -> bool {
        try {
            Filitrele();
            return true;
        } catch (const ui::SilentAbort &abort) {
            failure = abort.message();
        } catch (const std::exception &e) {
            if (TFSDM::IsConnectionLost(e) && FSDM && FSDM->DB) {
                FSDM->DB->close();
                try {
                    Filitrele();
                    return true;
                } catch (const ui::SilentAbort &abort) {
                    failure = abort.message();
                } catch (const std::exception &again) {
                    // The question below gives it in words; the log keeps the engine's text.
                    failure = TFSDM::FailureInWords(again);
                    FSDM->WriteErrorLog(
                        failure + QLatin1Char(' ') + TFSDM::FailureDetails(again, {}, failure));
                }
                return false;
            }
            // Shown, then the opening ends like a silent stop.
            if (FSDM)
                FSDM->ShowMsg(TFSDM::FailureInWords(e), e);
            failure = ui::SilentAbort().message();
        }
        return false;
    };
    // The repair question is asked only when opening failed and FSDM exists. Answering yes lets
    // FSDM add the missing fields to the list dataset.
    if (openOnce() || !FSDM)
        return;
    const QString question
        = FSDM->TranslateOrKeep(QStringLiteral("Table Açılamadı, Yapısı Kontrol Edilip Versiyon "
                                               "Düzeltilsin mi?"))
        + QLatin1Char('\r') + FSDM->TranslateOrKeep(QStringLiteral("Hata Mesajı"))
        + QStringLiteral(" : ") + failure + QLatin1Char(' ') + tGrid->objectName();
    if (FSDM->AskYesNoCancel(question))
        FSDM->AddMissingFields(tGrid);
}

void TFStdDev::AlanlariOku()
{
    // Only the second layout file is read, one section per grid named after the grid's object
    // name.
    if (TnmFile2.isEmpty() || !QFile::exists(TnmFile2))
        return;
    ini::IniFile layouts(TnmFile2);
    // A form shown again has lost its empty record and detail pages.
    for (grid::GridView *view : { ui->DBG, ui->RDBD, ui->DBD }) {
        if (!view || !view->dataSource() || !view->dataSource()->dataSet())
            continue;
        const QString section = view->objectName();
        if (!layouts.sectionExists(section))
            continue;
        view->restoreLayout(layouts, section);
        // The footers come back with the totals they show.
        if (layouts.valueExists(section, QStringLiteral("Footer"))) {
            const bool footer = layouts.readBool(section, QStringLiteral("Footer"));
            // The list's footer is set through its action, so the checked state and the footer's
            // totals change together.
            if (view == ui->DBG) {
                ui->AAltBilgi->setChecked(footer);
                AAltBilgiExecute();
            } else {
                view->setFooterVisible(footer);
            }
        }
        if (view == ui->DBG && layouts.valueExists(section, QStringLiteral("GroupFooters"))) {
            ui->AGrupAltBilgi->setChecked(
                layouts.readBool(section, QStringLiteral("GroupFooters")));
            AGrupAltBilgiExecute();
        }
    }
}

void TFStdDev::pruneFormPages()
{
    // The detail page is removed only when no detail table is defined and its grid has no data
    // source. Every pointer into the deleted widgets is nulled, because other methods test them.
    if (DETAYTABLO.isEmpty() && ui->TSD && ui->DBD && !ui->DBD->dataSource()) {
        // The detail grid goes with its page.
        delete ui->TSD;
        ui->TSD = nullptr;
        ui->TSDLayout = nullptr;
        ui->cxStdDGrid = nullptr;
        ui->cxStdDGridLayout = nullptr;
        ui->DBD = nullptr;
    }
    if (ui->TSR && !KayitSayfasiAktif) {
        // Counts only direct widget children of a container.
        auto widgets = [](QWidget *w) {
            int n = 0;
            for (QObject *c : w->children())
                if (c->isWidgetType())
                    ++n;
            return n;
        };
        // Only the design's own controls: Panel3 holds the record grid, PAltToplam and
        // Panel5; the page holds Panel3 and LC. Controls put in Panel5 keep the page too.
        if (widgets(ui->Panel3) <= 4 && widgets(ui->TSR) <= 2 && ui->LC->isHidden()
            && widgets(ui->Panel5) == 0) {
            delete ui->TSR;
            ui->TSR = nullptr;
            ui->Panel3 = nullptr;
            ui->cxStdRGrid = nullptr;
            ui->RDBD = nullptr;
            ui->PAltToplam = nullptr;
            ui->Panel5 = nullptr;
            ui->LC = nullptr;
            ui->LCLayout = nullptr;
            ui->TSRLayout = nullptr;
            ui->Panel3Layout = nullptr;
            ui->cxStdRGridLayout = nullptr;
        }
    }
    // The record grid is shown only while it has a data source.
    if (ui->cxStdRGrid && ui->RDBD)
        ui->cxStdRGrid->setVisible(ui->RDBD->dataSource() != nullptr);
}

void TFStdDev::FormResize()
{
    // The flag stops the resize below from starting this method again through resizeEvent. The
    // Done guard clears it on every return.
    if (m_inResize || isMaximized() || !FSDM)
        return;
    if (config(QStringLiteral("Sistem"),
            QStringLiteral("Standart Ekran Boyutu %70 den kucukse buyut"), QStringLiteral("1"))
        != QLatin1String("1"))
        return;
    m_inResize = true;
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done { m_inResize };
    // The form is moved to (10,100) on every call that gets this far, even when no main window is
    // found.
    move(10, 100);
    QMainWindow *main = stationMainWindow();
    if (!main)
        return;
    int h = height();
    int w = width();
    // In a 1000×800 main window, the minimum is 700×560 and the height cap is 690. A 500×400 form
    // becomes 700×560.
    const int minH = int(main->height() * 0.7);
    const int minW = int(main->width() * 0.7);
    if (h < minH)
        h = minH;
    if (w < minW)
        w = minW;
    if (h > main->height() - 110)
        h = main->height() - 110;
    if (h != height() || w != width())
        resize(w, h);
}

void TFStdDev::FormDeactivate()
{
    // Clears the selected tab of the main window's PCForms bar when this form loses activation.
    if (QMainWindow *main = stationMainWindow())
        if (auto *tabs = main->findChild<QTabBar *>(QStringLiteral("PCForms")))
            tabs->setCurrentIndex(-1);
}

bool TFStdDev::FormCloseQuery()
{
    // Asks only on the record page while the list is being edited or inserted. Everywhere else
    // closing may go on.
    if (!isRecordPage() || !tGrid->active() || tGrid->state() == db::dsBrowse)
        return true;
    // Without FSDM, or when the user declines, the close is refused.
    if (!FSDM || !FSDM->ConfirmMsg(QStringLiteral("Kaydetmeden kapatıyorsunuz. Emin misiniz?")))
        return false;
    if (FtRec && FtRec->active() && FtRec->state() == db::dsInsert)
        FtRec->cancel();
    else
        BtnVazgecClick(this);
    return true;
}

void TFStdDev::FormClose()
{
    // Pending list changes are posted when the user agrees. A failed post is shown, and the form
    // closes anyway.
    if (tGrid->active() && tGrid->state() != db::dsBrowse && FSDM) {
        if (FSDM->ConfirmMsg(
                QStringLiteral("Yaptığınız değişiklik kaydedilecektir emin misiniz?"))) {
            try {
                tGrid->post();
            } catch (const ui::SilentAbort &) {
            } catch (const std::exception &e) {
                FSDM->ShowMsg(TFSDM::FailureInWords(e)
                        + QStringLiteral(" : Form Kapanacaktır ! Kayıt Yapılamadı."),
                    e);
            }
        }
    }
    // The list is closed whether or not the post worked or was confirmed.
    tGrid->close();
    if (FSDM)
        FSDM->SetStatusText(QString(), 0);
    // The detail dataset is cancelled and closed only while the detail page and its data source
    // still exist.
    if (ui->TSD && ui->DBD && ui->DBD->dataSource() && tDetay) {
        try {
            if (tDetay->active() && tDetay->state() != db::dsBrowse)
                tDetay->cancel();
            tDetay->close();
        } catch (const std::exception &e) {
            if (FSDM)
                FSDM->ShowMsg(
                    TFSDM::FailureInWords(e) + QStringLiteral(" : Table Kapatılamıyor"), e);
        }
    }
    SecModu = false;
    TFormML::FormClose();
}

void TFStdDev::FormDestroy()
{
    TFormML::FormDestroy();
}

void TFStdDev::done(int result)
{
    // The flag stops a second done() that starts while FormClose is running; the Done guard resets
    // it when this call ends.
    if (m_closing)
        return;
    if (!FormCloseQuery())
        return;
    m_closing = true;
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } reset { m_closing };
    FormClose();
    TFormML::done(result);
    // In MDI mode a closed standard form is freed; otherwise it is only hidden.
    if (MdiModeOn && !isShownModally())
        deleteLater();
}

void TFStdDev::closeEvent(QCloseEvent *event)
{
    // done() runs the close question and FormClose once, for every way of closing.
    if (!isVisible()) {
        event->accept();
        return;
    }
    // The pointer is checked because done() may have scheduled the form for deletion. A form that
    // FormCloseQuery kept open is still visible, so the close event is ignored.
    QPointer<TFStdDev> self(this);
    done(QDialog::Rejected);
    if (self && isVisible())
        event->ignore();
    else
        event->accept();
}

// With the default setting "1", the close button only hides the form so it can be shown again.
// Otherwise the form is closed.
void TFStdDev::hideNonModal()
{
    if (config(QStringLiteral("Sistem"),
            QStringLiteral("Formlar Kapata Bastıgında Hafizada Kalsın"), QStringLiteral("1"))
        == QLatin1String("1"))
        hide();
    else
        close();
}

void TFStdDev::KapatExecute()
{
    ui::WaitCursor wait;
    // The close action works per page: it leaves the list, cancels or abandons the record, steps
    // back from the detail, or closes the form on any other page.
    switch (pageIndex()) {
    case 0:
        if (Modal || isModal())
            done(QDialog::Rejected);
        else
            hideNonModal();
        break;
    case 1:
        if (FtRec && FtRec->active() && FtRec->state() == db::dsInsert)
            FtRec->cancel();
        else
            BtnVazgecClick(ui->Kapat);
        break;
    case 2:
        ADgeriExecute();
        break;
    default:
        close();
        break;
    }
}

void TFStdDev::ADgeriExecute()
{
    ui::WaitCursor wait;
    // AP is not 2 when the form was not opened on the detail page, so "Geri" returns to the list.
    if (AP != 2) {
        ui->PC->setCurrentWidget(ui->TSG);
        PCChange(ui->ADgeri);
        return;
    }
    if (Modal || isModal()) {
        done(QDialog::Accepted);
        return;
    }
    // Opened on the detail page, "Geri" leaves the form; hidden when forms stay in memory.
    hideNonModal();
}

void TFStdDev::AFormTasAcExecute()
{
    // Both the form list and the settings below open only after the system password is given.
    if (!FSDM || !FSDM->AskSystemPassword())
        return;
    links::OpenFormList(this, 1, QStringLiteral("FORMADI=") + TFSDM::SqlQuoted(FormKey()));
}

QString TFStdDev::SettingsFilter() const
{
    // Filters settings to the running program and to every section whose name starts with the
    // window title.
    return QStringLiteral("PROGNAME=") + TFSDM::SqlQuoted(RunningProgramName)
        + QStringLiteral(" AND SECTIONSTR LIKE ")
        + TFSDM::SqlQuoted(windowTitle() + QLatin1Char('%'));
}

void TFStdDev::btnFormCalismaParametreleriClick()
{
    if (!FSDM || !FSDM->AskSystemPassword())
        return;
    links::OpenConfig(this, 0, SettingsFilter());
    // The settings cache is cleared afterwards, so values edited there are read anew.
    FSDM->ClearConfigCache();
}

QString TFStdDev::FormSizeUpdateSql() const
{
    // 2 means maximized, 1 minimized and 0 normal. applyStoredPlacement and applyFormSize act only
    // on 2.
    const int state = isMaximized() ? 2 : (isMinimized() ? 1 : 0);
    return QStringLiteral("UPDATE FORMLAR SET WSTATE=") + QString::number(state)
        + QStringLiteral(", WIDTH = ") + QString::number(width()) + QStringLiteral(",HEIGHT = ")
        + QString::number(height()) + QStringLiteral(" WHERE FORMADI=")
        + TFSDM::SqlQuoted(FormKey());
}

void TFStdDev::btnFormBoyutlariniKaydetClick()
{
    if (!FSDM
        || !FSDM->ConfirmMsg(QStringLiteral("Form Boyutları Değiştirilecektir; Emin misiniz ?")))
        return;
    FSDM->RunSql(FormSizeUpdateSql());
}

void TFStdDev::showEvent(QShowEvent *event)
{
    TFormML::showEvent(event);
}

void TFStdDev::resizeEvent(QResizeEvent *event)
{
    TFormML::resizeEvent(event);
    // The size rules apply only to a visible form, not to resizes made before it is shown.
    if (isVisible())
        FormResize();
}

void TFStdDev::changeEvent(QEvent *event)
{
    TFormML::changeEvent(event);
    // Only losing activation, while visible, runs FormDeactivate.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        FormDeactivate();
}

bool TFStdDev::belongsHere(QObject *watched) const
{
    auto *w = qobject_cast<QWidget *>(watched);
    // Requires the widget's window to be this form, so widgets inside dialogs parented to the form
    // are left out.
    return w && (w == this || isAncestorOf(w)) && w->window() == this;
}

bool TFStdDev::eventFilter(QObject *watched, QEvent *event)
{
    // Installed on the application: other windows' events are not this form's business.
    if (watched == this || !belongsHere(watched))
        return watched == this ? TFormML::eventFilter(watched, event) : false;
    if (event->type() == QEvent::Wheel && AppEventMessage(watched, event))
        return true;
    if (event->type() == QEvent::KeyPress) {
        // A key passes each parent on its way up: the form looks at it once, at the focus.
        QWidget *focus = QApplication::focusWidget();
        // A key press travels up through the parents. Only the event delivered to the focus widget
        // is handled, and the later deliveries to its parents are passed over.
        if (focus && focus != watched)
            return false;
        if (FormKeyDown(static_cast<QWidget *>(watched), static_cast<QKeyEvent *>(event)))
            return true;
    }
    return TFormML::eventFilter(watched, event);
}

bool TFStdDev::AppEventMessage(QObject *watched, QEvent *event)
{
    // A wheel turn steps the grid cursor one record, like the arrow keys.
    auto *wheel = static_cast<QWheelEvent *>(event);
    const int delta = wheel->angleDelta().y();
    if (delta == 0)
        return false;
    QTableView *view = nullptr;
    // Walks up from the event's widget to the form. The first grid found takes the wheel, even
    // when its dataset is closed or empty.
    for (QWidget *w = static_cast<QWidget *>(watched); w && w != this; w = w->parentWidget()) {
        if (auto *grid = qobject_cast<grid::GridView *>(w)) {
            // Also while the filter row has the keys.
            db::DataSet *set = grid->dataSet();
            if (!set || !set->active() || set->isEmpty())
                return true;
            // A dataset record number of 5 gives row 4, and an upward turn then moves to row 3.
            // The result is clamped to 0 through the record count minus 1. Without a record
            // number, the grid's focused row is used.
            const int current = set->recNo() > 0 ? set->recNo() - 1 : grid->focusedRow();
            grid->setFocusedRow(
                std::clamp(current + (delta > 0 ? -1 : 1), 0, set->recordCount() - 1));
            return true;
        }
        if (!view)
            view = qobject_cast<QTableView *>(w);
    }
    if (!view)
        return false;
    // A plain table view outside any grid is sent a made-up Up or Down key, so it moves as the
    // arrow keys would.
    QKeyEvent key(QEvent::KeyPress, delta > 0 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &key);
    return true;
}
