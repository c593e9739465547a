/*
 * The standard three-page list form: the list grid DBG on TSG, the record page TSR with RDBD, and
 * the detail page TSD with DBD. Each grid reads its dataset through its data source. The
 * constructor builds the widgets from the form file, then binds every control. FormShow opens the
 * list, drops pages that have no content, picks the page given by AP and applies the USERD rights
 * to the buttons and the menu. tAcik and tAcikRD remember whether the opener already had a set
 * open, so that leaving a page or closing the form closes only what this form opened. closeEvent
 * and done share FormClose through m_closeRan and m_keepOpen.
 */
#include "forms/StdAdo.h"
#include "ui_StdAdo.h"

#include "core/LanguageDictionary.h"
#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "forms/FieldBinder.h"
#include "forms/FormLinks.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/grid/GridView.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QWheelEvent>

TFStdAdo::TFStdAdo(QWidget *parent)
    : TFormML(parent)
    , ui(std::make_unique<Ui::FStdAdo>())
{
    // setupUi must run first, because the following steps reach the widgets through ui.
    ui->setupUi(this);
    // The flags make the dialog a resizable top-level window with minimise, maximise and close
    // buttons.
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setUpComponents();
    connectButtons();
    connectMenu();
    connectGrids();
}

TFStdAdo::~TFStdAdo()
{
    // Nothing the datasets still signal may reach a form on its way out.
    for (grid::GridView *view : { ui->DBG, ui->RDBD, ui->DBD })
        if (view)
            view->setDataSource(nullptr);
    // Drops every connection from the list's data source to this form.
    if (dsDBG)
        dsDBG->disconnect(this);
}

// What the form file cannot say: the menu bar, the title's size, the list's datasets, the grids'
// title colours and stripes, and the events the form watches.
void TFStdAdo::setUpComponents()
{
    QWidget::layout()->setMenuBar(ui->StdMenu);
    QFont big = ui->Panel1Caption->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 3);
    ui->Panel1Caption->setFont(big);
    // The popup's entries and their shortcuts belong to the whole form.
    addActions(ui->PupM->actions());

    // The chain is tDBG → dsDBG → DBG. tDBG gets FSDM's main connection only when FSDM exists.
    dsDBG = new db::DataSource(this);
    dsDBG->setObjectName(QStringLiteral("dsDBG"));
    tDBG = new TDDSet(this);
    tDBG->setObjectName(QStringLiteral("tDBG"));
    if (FSDM)
        tDBG->setConnection(FSDM->DB);
    dsDBG->setDataSet(tDBG);
    ui->DBG->setDataSource(dsDBG);
    ui->DBG->setEditing(true);
    ui->DBD->setEditing(true);
    // Title colours of the three grids: list maroon, detail navy, record detail blue.
    auto titles = [](grid::GridView *view, const char *background, bool bold) {
        view->tableView()->horizontalHeader()->setStyleSheet(
            QStringLiteral("QHeaderView::section { background: %1; color: white; %2 }")
                .arg(QLatin1String(background),
                    bold ? QStringLiteral("font-weight: bold;")
                         : QStringLiteral("font-size: 9pt;")));
    };
    titles(ui->DBG, "maroon", true);
    titles(ui->DBD, "navy", false);
    titles(ui->RDBD, "blue", false);
    // Rows in stripes: odd record numbers in the window colour.
    const QColor window = ui->DBG->palette().color(QPalette::Base);
    ui->DBG->setRowStripes(window, QColor(0xE6, 0xE6, 0xE6));
    ui->DBD->setRowStripes(window, QColor(0xE6, 0xE6, 0xE6));
    ui->RDBD->setRowStripes(window, QColor(0xFE, 0xEB, 0xF0));

    // The panels whose buttons and boxes the form places itself, and the grids' cells.
    for (QWidget *w : std::initializer_list<QWidget *> {
             ui->PFilter, ui->Panel4, ui->TSR, ui->Panel3, ui->Panel8 })
        w->installEventFilter(this);
    // Mouse and wheel events over a grid's cells reach its viewport, not the view, so the viewport
    // is what gets watched.
    for (grid::GridView *view : { ui->DBG, ui->RDBD, ui->DBD })
        view->tableView()->viewport()->installEventFilter(this);
    // An application-wide filter lets the form see events before the widget they are aimed at.
    qApp->installEventFilter(this);
}

// Every control is bound once, here and in the two functions after it.
void TFStdAdo::connectButtons()
{
    const auto clicked = &QAbstractButton::clicked;
    ui::connectGuarded(ui->BtnPost, clicked, this, &TFStdAdo::BtnPostClick);
    ui::connectGuarded(ui->NewRec, clicked, this, &TFStdAdo::NewRecClick);
    ui::connectGuarded(ui->EditRec, clicked, this, &TFStdAdo::EditRecClick);
    ui::connectGuarded(ui->DeleteRec, clicked, this, &TFStdAdo::KayitSil);
    ui::connectGuarded(ui->SelectRec, clicked, this, &TFStdAdo::SelectRecClick);
    // Both select buttons run the same command.
    ui::connectGuarded(ui->SelectRecBYKCHE, clicked, this, &TFStdAdo::SelectRecClick);
    ui::connectGuarded(ui->CloneRec, clicked, this, &TFStdAdo::CloneRecClick);
    ui::connectGuarded(ui->Report, clicked, this, &TFStdAdo::ReportClick);
    ui::connectGuarded(ui->BtnDetay, clicked, this, &TFStdAdo::BtnDetayClick);
    ui::connectGuarded(ui->btnFilitrele, clicked, this, &TFStdAdo::btnFilitreleClick);
    ui::connectGuarded(ui->BBul, clicked, this, &TFStdAdo::BBulClick);
    ui::connectGuarded(ui->SpeedButton2, clicked, this, &TFStdAdo::SpeedButton2Click);
    // Enter in the detail search box runs the same search as SpeedButton2.
    ui::connectGuarded(ui->EAraD, &QLineEdit::returnPressed, this, &TFStdAdo::SpeedButton2Click);
    // The list's "Yaz" has no command of its own: a record prints through "Kaydet ve Yazdır",
    // which saves it first.
    ui::connectGuarded(ui->BtnKaydet, clicked, this, &TFStdAdo::BtnKaydetClick);
    ui::connectGuarded(ui->BtnVazgec, clicked, this, &TFStdAdo::BtnVazgecClick);
    ui::connectGuarded(ui->BitBtn10, clicked, this, &TFStdAdo::BitBtn10Click);
    ui::connectGuarded(ui->BitBtn22, clicked, this, &TFStdAdo::SatirSil);
    ui::connectGuarded(ui->KYaz, clicked, this, &TFStdAdo::KYazClick);
    ui::connectGuarded(ui->BitBtn1, clicked, this, &TFStdAdo::BitBtn1Click);
    ui::connectGuarded(ui->BtnAdd, clicked, this, &TFStdAdo::BtnAddClick);
    ui::connectGuarded(ui->BitBtn3, clicked, this, &TFStdAdo::BitBtn3Click);
    ui::connectGuarded(ui->BitBtn4, clicked, this, &TFStdAdo::BitBtn4Click);
    ui::connectGuarded(ui->BitBtn6, clicked, this, &TFStdAdo::BitBtn6Click);
    ui::connectGuarded(ui->BitBtn7, clicked, this, &TFStdAdo::BitBtn7Click);
    ui::connectGuarded(ui->BitBtn8, clicked, this, &TFStdAdo::BitBtn8Click);
    ui::connectGuarded(ui->BitBtn9, clicked, this, &TFStdAdo::BitBtn9Click);
    ui::connectGuarded(ui->btncevir, clicked, this, &TFStdAdo::BtncevirClick);
    ui::connectGuarded(ui->SBSil, clicked, this, &TFStdAdo::SBSilClick);
    ui::connectGuarded(ui->SBEkFilitre, clicked, this, &TFStdAdo::SBEkFilitreClick);
    ui::connectGuarded(ui->LOGO, clicked, this, &TFStdAdo::LOGOClick);
    ui::connectGuarded(ui->LogImage, clicked, this, &TFStdAdo::KaytTarihesiLog1Click);
    ui::connectGuarded(ui->GuvenlikImage, clicked, this, &TFStdAdo::YetkiTanmlar1Click);
    ui::connectGuarded(ui->RapImg, clicked, this, &TFStdAdo::RaporTasarm1Click);
    ui::connectGuarded(ui->cbTarihFiltreVar, clicked, this, &TFStdAdo::cbTarihFiltreVarClick);
    // textEdited fires only for the user's own typing, so setting EAra's text from code does not
    // start a search.
    ui::connectGuarded(ui->EAra, &QLineEdit::textEdited, this, &TFStdAdo::EAraChange);
}

void TFStdAdo::connectMenu()
{
    const auto triggered = &QAction::triggered;
    ui::connectGuarded(ui->AlanlarListedenSe1, triggered, this, &TFStdAdo::AlanlarListedenSe1Click);
    ui::connectGuarded(
        ui->ListeAlanlarnKaydet1, triggered, this, &TFStdAdo::ListeAlanlarnKaydet1Click);
    ui::connectGuarded(ui->ListeAlanlar1, triggered, this, &TFStdAdo::ListeAlanlar1Click);
    ui::connectGuarded(ui->HepsiniSe1, triggered, this, &TFStdAdo::HepsiniSe1Click);
    ui::connectGuarded(ui->KaytTarihesiLog1, triggered, this, &TFStdAdo::KaytTarihesiLog1Click);
    ui::connectGuarded(ui->YetkiTanmlar1, triggered, this, &TFStdAdo::YetkiTanmlar1Click);
    ui::connectGuarded(ui->RaporFormat1, triggered, this, &TFStdAdo::RaporFormat1Click);
    ui::connectGuarded(
        ui->ListektsnOtomaikDizaynEt1, triggered, this, &TFStdAdo::ListektsnOtomaikDizaynEt1Click);
    ui::connectGuarded(ui->YazdrFormat1, triggered, this, &TFStdAdo::YazdrFormat1Click);
    ui::connectGuarded(ui->DetayRaporFormu1, triggered, this, &TFStdAdo::DetayRaporFormu1Click);
    ui::connectGuarded(ui->DetayYazdrFormu1, triggered, this, &TFStdAdo::DetayYazdrFormu1Click);
    ui::connectGuarded(ui->RaporTasarm1, triggered, this, &TFStdAdo::RaporTasarm1Click);
    ui::connectGuarded(ui->LanguageDesign1, triggered, this, &TFStdAdo::LanguageDesign1Click);
    ui::connectGuarded(ui->AktifParametreler1, triggered, this, &TFStdAdo::AktifParametreler1Click);
    ui::connectGuarded(ui->elefonRehberi1, triggered, this, &TFStdAdo::elefonRehberi1Click);
    ui::connectGuarded(ui->HesapMakinesi1, triggered, this, &TFStdAdo::HesapMakinesi1Click);
    // The menu item and the btncevir button share one command.
    ui::connectGuarded(ui->TLYTLDnsm1, triggered, this, &TFStdAdo::BtncevirClick);
}

void TFStdAdo::connectGrids()
{
    connect(ui->TabG, &QTabBar::currentChanged, this,
        [this](int i) { ui::guarded([this, i] { TabGChange(i); }); });
    // A double click edits a list row; a double click on the detail grid runs BitBtn3Click.
    connect(ui->DBG, &grid::GridView::rowDoubleClicked, this,
        [this] { ui::guarded([this] { EditRecClick(); }); });
    connect(ui->DBD, &grid::GridView::rowDoubleClicked, this,
        [this] { ui::guarded([this] { BitBtn3Click(); }); });
    connect(ui->RDBD, &grid::GridView::columnEntered, this,
        [this](int col) { ui::guarded([this, col] { RDBDColEnter(col); }); });
    connect(ui->DBG, &grid::GridView::columnEntered, this,
        [this](int col) { ui::guarded([this, col] { DBGColEnter(col); }); });
    // A reopened set may bring new fields: their masks, words and colours again.
    for (grid::GridView *view : { ui->DBG, ui->RDBD, ui->DBD })
        connect(view->model(), &QAbstractItemModel::modelReset, this, [this, view] {
            // After a reset, DBG sets up only the fields that have a column colour, while the
            // other two grids set up every field. The colours are then shown again.
            if (db::DataSet *set = view->dataSet())
                for (db::Field *f : set->fields())
                    if (view != ui->DBG || ColumnColour(f->fieldName()).isValid())
                        setUpField(f);
            showColumnColours(view);
        });
    connect(ui->DBG, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { ui->PupM->popup(ui->DBG->mapToGlobal(at)); });
    // Title clicks sort through the form's own marker, never the grid's sort.
    QHeaderView *header = ui->DBG->tableView()->horizontalHeader();
    header->setSectionsClickable(true);
    // The first sorted column is handed to DBGTitleClick and the grid's own sort marker is
    // cleared. An empty list returns at once, which also covers any signal that clearing sends.
    connect(ui->DBG, &grid::GridView::sortingChanged, this, [this] {
        const QList<grid::SortedColumn> sorted = ui->DBG->sortedColumns();
        if (sorted.isEmpty())
            return;
        const int col = ui->DBG->columnOf(sorted.first().fieldName);
        ui->DBG->setSortedColumns({});
        ui::guarded([this, col] { DBGTitleClick(col); });
    });
    // The filter row is realigned whenever a list column is resized, moved or scrolled sideways.
    connect(header, &QHeaderView::sectionResized, this, [this] { layoutFilterRow(); });
    connect(header, &QHeaderView::sectionMoved, this, [this] { layoutFilterRow(); });
    connect(ui->DBG->tableView()->horizontalScrollBar(), &QScrollBar::valueChanged, this,
        [this] { layoutFilterRow(); });
    connect(ui->PC, &QTabWidget::currentChanged, this, [this] { PCResize(); });
}

// ---- the datasets

TDDSet *TFStdAdo::listSet() const
{
    // Null when the list has no data source or its dataset is not a TDDSet.
    return qobject_cast<TDDSet *>(listDataSet());
}

db::DataSet *TFStdAdo::listDataSet() const
{
    return ui->DBG && ui->DBG->dataSource() ? ui->DBG->dataSource()->dataSet() : nullptr;
}

db::DataSet *TFStdAdo::recordDetailSet() const
{
    return ui->RDBD && ui->RDBD->dataSource() ? ui->RDBD->dataSource()->dataSet() : nullptr;
}

db::DataSet *TFStdAdo::detailSet() const
{
    // Null once the detail page has been pruned (ui->TSD set to null), even though DBD itself
    // still exists.
    return ui->TSD && ui->DBD && ui->DBD->dataSource() ? ui->DBD->dataSource()->dataSet() : nullptr;
}

const db::Dialect &TFStdAdo::dialect() const
{
    // The list's own connection decides the dialect; without an active list connection, the
    // program's current dialect is used.
    if (db::DataSet *set = listDataSet(); set && set->connection())
        return set->connection()->dialect();
    return TFSDM::CurrentDialect();
}

// ---- creation and showing

int TFStdAdo::GetNumScrollLines() const
{
    // Never below 1, even when the system reports 0 wheel lines.
    return qMax(1, QApplication::wheelScrollLines());
}

void TFStdAdo::FormCreate()
{
    // Later calls return at once, so the settings below are read only once per form.
    if (m_created)
        return;
    m_created = true;
    TFormML::FormCreate();
    if (!FSDM)
        return;
    const QString name = LayoutName();
    // Only the value "2" maximises the window; anything else keeps the normal size.
    if (FSDM->ReadTnmValue(name, QStringLiteral("Gorunum"),
            QStringLiteral("Ilk Form Buyuklugu (1:Normal,2:Max)"), QStringLiteral("1"))
        == QLatin1String("2"))
        setWindowState(windowState() | Qt::WindowMaximized);
    // One form's limit becomes every later list's limit for the rest of the run, as the family's
    // programs have always done.
    bool ok = false;
    // The current limit is the default, so a missing entry keeps it. " 500 " is trimmed and sets
    // the limit to 500; "abc" fails toInt and leaves the limit unchanged.
    const int limit
        = FSDM->ReadTnmValue(name, QStringLiteral("Max"), QStringLiteral("Açılırken Max Kayıt"),
                  QString::number(StdListRecordLimit))
              .trimmed()
              .toInt(&ok);
    if (ok)
        StdListRecordLimit = limit;
}

void TFStdAdo::FormShow()
{
    ui::WaitCursor wait;
    TFormML::FormShow(); // the opener's callback; this form translates nothing on show
    // Filters left over from an earlier showing of the same form are dropped.
    TabFilitresi.clear();
    m_tabValue.clear();
    TarihFilitresi.clear();
    AllTab = TLanguageDictionary::isTurkishOrEmpty(UserLanguage) ? QStringLiteral("&0 HEPSI")
                                                                 : QStringLiteral("&0 ALL");
    if (ui->BtnVazgec)
        ui->BtnVazgec->setVisible(true);

    // A silent abort from AlanlariOku is swallowed, and any other failure is shown; either way the
    // show goes on.
    try {
        AlanlariOku();
    } catch (const ui::SilentAbort &) {
    } catch (const std::exception &e) {
        if (FSDM)
            FSDM->ShowMsg(TFSDM::FailureInWords(e), e);
    }
    openListOnShow();

    // record-detail grid
    if (ui->TSR && recordDetailSet()) {
        db::DataSet *rd = recordDetailSet();
        // Remembers whether the opener had the record set open, so that the form closes it later
        // only if it found it closed.
        tAcikRD = rd->active();
        try {
            // The set opens when the record page is current or AP asks for it. Otherwise it is
            // closed, but only if it was not already open when the form found it.
            if (ui->PC->currentWidget() == ui->TSR || AP == 1)
                rd->open();
            else if (!tAcikRD)
                rd->close();
        } catch (const std::exception &e) {
            if (FSDM)
                FSDM->ShowMsg(TFSDM::FailureInWords(e) + QStringLiteral(" :  Table Açılamadı"), e);
        }
    }

    Secildi = false;
    // Pruning runs before the page is chosen, so a removed page's null pointer sends the choice
    // back to TSG. For example, AP 2 with no detail data source shows the list.
    prunePages();
    if (ui->TSR)
        ui->RDBD->setVisible(ui->RDBD->dataSource() != nullptr);

    QWidget *target = AP == 1 ? ui->TSR : AP == 2 ? ui->TSD : ui->TSG;
    if (!target)
        target = ui->TSG;
    ui->PC->setCurrentWidget(target);
    if (target == ui->TSG) {
        setTitle(CTSG);
    } else if (target == ui->TSR) {
        if (!CTSR.isEmpty())
            setTitle(CTSR);
        try {
            prepareRecordOperation();
        } catch (const std::exception &e) {
            if (FSDM)
                FSDM->ShowMsg(TFSDM::FailureInWords(e), e);
        }
    } else {
        setTitle(detailTitle());
        ui::guarded([this] { BtnDetayClick(); });
    }

    if (FSDM) {
        try {
            // Rights are applied after the page is chosen, because Yetkilendirme checks ui->TSD,
            // which pruning may have cleared.
            Yetkilendirme(FSDM->UserG, windowTitle(), ui->StdMenu);
        } catch (const ui::SilentAbort &) {
        } catch (const std::exception &e) {
            FSDM->ShowMsg(TFSDM::FailureInWords(e), e);
        }
    }
    // The hand-placed panels are laid out only after rights and pages have settled.
    PCResize();
    Panel4Resize();
    Panel8Resize();

    showSearchField();
    CaptionKaydet();
    ui->PC->tabBar()->hide(); // pages are switched by the program
    if (TranslationOn)
        setWindowTitle(QStringLiteral("PELVAN"));
    // OrgEFilter keeps the list's filter as it stood when the form was shown.
    if (TDDSet *t = listSet())
        OrgEFilter = t->eFilter();
    ui->GuvenlikImage->setVisible(true);
    // The log icon shows only when the main connection is a TVorlaneDB with a user code.
    auto *connection
        = FSDM && FSDM->DB ? qobject_cast<TVorlaneDB *>(static_cast<QObject *>(FSDM->DB)) : nullptr;
    ui->LogImage->setVisible(connection && !connection->eUserCode().isEmpty());

    // focus, once the page is in place
    if (AP == 0 && ui->EAra->isVisibleTo(this))
        ui->EAra->setFocus();
    else if (AP == 1 && ui->TSR) {
        // Focus goes to the first enabled, focusable widget inside TSR, in focus-chain order.
        for (QWidget *w = ui->TSR->nextInFocusChain(); w && w != ui->TSR; w = w->nextInFocusChain())
            if (ui->TSR->isAncestorOf(w) && w->focusPolicy() != Qt::NoFocus && w->isEnabled()) {
                w->setFocus();
                break;
            }
    } else if (AP == 2 && ui->EAraD->isVisibleTo(this))
        ui->EAraD->setFocus();
}

void TFStdAdo::showSearchField()
{
    // A grid with no columns leaves LBul and BBul as they were.
    if (ui->DBG->columnCount() == 0)
        return;
    // The search works on the first visible column: LBul takes its field name and BBul its
    // caption.
    const int first = ui->DBG->firstVisibleColumn();
    if (db::Field *f = ui->DBG->columnField(first)) {
        ui->LBul->setText(f->fieldName());
        ui->BBul->setText((TranslationOn ? QStringLiteral("&Find ") : QStringLiteral("&Bul  "))
            + ui->DBG->columnCaption(first));
    }
}

void TFStdAdo::openListOnShow()
{
    TDDSet *t = listSet();
    db::DataSet *list = listDataSet();
    if (!list)
        return;
    try {
        // An already active list is left as it is, and tAcik = true stops FormClose from closing
        // it.
        if (!list->active()) {
            tAcik = false;
            if (t) {
                // A client-side filter left from an earlier use would hide rows of the fresh list.
                if (!t->filter().isEmpty() || t->filtered()) {
                    t->SetFilterText(QString());
                    t->SetFiltered(false);
                }
                // The command text is kept when the set asks for it (eNotClrCT) or when its
                // eFilter is exactly " 1=1 ".
                if (!t->eNotClrCT() && t->eFilter() != QLatin1String(" 1=1 "))
                    t->setCommandText(QString());
            }
            try {
                Filitrele();
            } catch (const ui::SilentAbort &) {
                // Passed on to the outer handler, which swallows it without a message.
                throw;
            } catch (const std::exception &e) {
                // Only a connection failure is retried: the text contains "Bağlantı " or, in any
                // case, "CONNECTION", or IsConnectionLost says so. The connection is then closed
                // and reopened, the title turns maroon as a sign and the list is opened directly.
                // Every other failure goes to the outer handler.
                const QString text = TFSDM::ErrorText(e);
                if (!(text.contains(QLatin1String("Bağlantı "))
                        || text.toUpper().contains(QLatin1String("CONNECTION"))
                        || TFSDM::IsConnectionLost(e))
                    || !FSDM || !FSDM->DB)
                    throw;
                FSDM->DB->close();
                FSDM->DB->open();
                FSDM->SetStatusText(QStringLiteral("Bağlantı Açılıp Kapatıldı"));
                setTitleMaroon();
                list->open();
            }
        } else {
            tAcik = true;
        }
    } catch (const ui::SilentAbort &) {
    } catch (const std::exception &e) {
        if (!FSDM)
            return;
        // Any failure that reaches this point is logged, and the user is asked whether to repair
        // the table. Only a TDDSet list can have its missing fields added.
        const QString question
            = FSDM->TranslateOrKeep(
                  QStringLiteral("Table Açılamadı, Yapısı Kontrol Edilip Versiyon Düzeltilsin mi?"))
            + QLatin1Char('\n') + FSDM->TranslateOrKeep(QStringLiteral("Hata Mesajı"))
            + QStringLiteral(" : ") + TFSDM::FailureInWords(e);
        // The question shows the failure in words; the error log keeps the engine's text.
        FSDM->WriteErrorLog(TFSDM::FailureInWords(e) + QLatin1Char(' ')
            + TFSDM::FailureDetails(e, {}, TFSDM::FailureInWords(e)));
        if (FSDM->AskYesNoCancel(question) && t) {
            try {
                FSDM->AddMissingFields(t);
            } catch (const std::exception &fix) {
                FSDM->ShowMsg(TFSDM::FailureInWords(fix), fix);
            }
        }
    }
}

// The detail page goes when DBD has no data source. The record page goes when Panel3 holds no
// widget besides SCB, RDBD and PAltToplam. A null ui pointer is how the rest of the form learns
// that a page is gone.
void TFStdAdo::prunePages()
{
    // A removed page stays a hidden child, so that its grids live on for the code that asks.
    if (ui->TSD && !ui->DBD->dataSource()) {
        ui->PC->removeTab(ui->PC->indexOf(ui->TSD));
        ui->TSD->setParent(this);
        ui->TSD->hide();
        ui->TSD = nullptr;
    }
    if (ui->TSR) {
        bool content = false;
        // children() also returns non-widgets, such as layouts; qobject_cast skips those.
        for (QObject *child : ui->Panel3->children()) {
            auto *w = qobject_cast<QWidget *>(child);
            if (!w || w == ui->SCB || w == ui->RDBD || w == ui->PAltToplam)
                continue;
            content = true;
            break;
        }
        if (!content) {
            ui->PC->removeTab(ui->PC->indexOf(ui->TSR));
            ui->TSR->setParent(this);
            ui->TSR->hide();
            ui->TSR = nullptr;
        }
    }
}

void TFStdAdo::setTitle(const QString &text)
{
    ui->Panel1Caption->setText(text);
}

void TFStdAdo::setTitleMaroon()
{
    ui->Panel1->setStyleSheet(
        QStringLiteral("#Panel1 { background: maroon; } QLabel { color: white; }"));
}

QString TFStdAdo::detailTitle() const
{
    return CTSD_Olustur();
}

void TFStdAdo::prepareRecordOperation()
{
    db::DataSet *list = listDataSet();
    // A list in insert state starts "EKLE" with an empty old record. Every other state is
    // "YENILE", with the current row kept for comparison.
    if (list && list->state() == db::dsInsert) {
        IslemMode = QStringLiteral("EKLE");
        clearOldRecord();
    } else {
        IslemMode = QStringLiteral("YENILE");
        storeOldRecord(list);
    }
}

void TFStdAdo::clearOldRecord()
{
    // Each slot is emptied in place, so OldRecord keeps its size.
    for (QVariant &v : OldRecord)
        v = QVariant();
}

void TFStdAdo::storeOldRecord(db::DataSet *dataset)
{
    clearOldRecord();
    if (!dataset || !dataset->active())
        return;
    // At most the first 301 fields (indexes 0–300) are kept; an inactive or missing set leaves
    // every slot empty.
    for (int i = 0; i < dataset->fieldCount() && i < 301; ++i)
        OldRecord[i] = dataset->field(i)->value();
}

// ---- rights

void TFStdAdo::Yetkilendirme(const QString &UG, const QString &FC, QMenuBar *SMenu)
{
    if (!FSDM)
        return;
    FSDM->SetStatusText(QStringLiteral("User : ") + UG + QStringLiteral("    Form : ") + FC
        + QStringLiteral("  ve  ") + FC + QStringLiteral(" Menu "));
    // The spaces around FORM keep the word apart from " AND " and " = " in the query.
    if (RightsFormWord.isEmpty())
        RightsFormWord = QStringLiteral(" FORM ");
    // The caption is folded, its accelerator marks are removed and it is upper-cased. For a
    // caption without Turkish letters, "&Cari" becomes "CARI".
    QString key = TFSDM::FoldTurkishLetters(FC);
    key.remove(QLatin1Char('&'));
    key = key.toUpper();
    auto sql = [&UG](const QString &formKey) {
        return QStringLiteral("SELECT KODU,FORM,LISTE,EKLE,YENILE,SIL,SEC,COGALT,YAZDIR,RAPOR,"
                              "DETAY FROM USERD WHERE KODU = ")
            + TFSDM::SqlQuoted(UG) + QStringLiteral(" AND ") + RightsFormWord
            + QStringLiteral(" = ") + TFSDM::SqlQuoted(formKey);
    };
    db::Query *q = FSDM->qRapor;
    // A missing column or a NULL counts as denied.
    auto flag = [q](const char *column) {
        db::Field *f = q->findField(QString::fromLatin1(column));
        return f && !f->isNull() && f->asBoolean();
    };
    // A rights row exists only if the query opened, is active and returned at least one record.
    const bool row = FSDM->OpenReportQuery(sql(key)) && q->active() && !q->isEmpty();
    if (row) {
        ui->NewRec->setEnabled(flag("EKLE"));
        ui->EditRec->setEnabled(flag("YENILE"));
        ui->DeleteRec->setEnabled(flag("SIL"));
        ui->SelectRec->setEnabled(flag("SEC"));
        ui->CloneRec->setEnabled(flag("COGALT"));
        ui->PrintRec->setEnabled(flag("YAZDIR"));
        ui->Report->setEnabled(flag("RAPOR"));
        ui->BtnDetay->setEnabled(flag("DETAY"));
    } else {
        // Without a row, the user level decides: 2 for most buttons, 3 for editing, 4 for
        // deleting. A level-3 user gets everything except DeleteRec.
        for (QPushButton *b :
            { ui->NewRec, ui->SelectRec, ui->CloneRec, ui->PrintRec, ui->Report, ui->BtnDetay })
            b->setEnabled(UserLevel >= 2);
        ui->EditRec->setEnabled(UserLevel >= 3);
        ui->DeleteRec->setEnabled(UserLevel >= 4);
    }
    // A form without a detail page has no detail to show.
    if (!ui->TSD)
        ui->BtnDetay->setEnabled(false);
    // When editing is denied, in-grid editing of the list is turned off as well.
    if (!ui->EditRec->isEnabled())
        ui->DBG->setEditing(false);

    if (!SMenu)
        return;
    // Menu rights come from a second USERD row, whose form key is the caption key plus " MENU".
    const bool menuRow
        = FSDM->OpenReportQuery(sql(key + QStringLiteral(" MENU"))) && q->active() && !q->isEmpty();
    const QList<QAction *> items = SMenu->actions();
    for (int i = 0; i < items.size(); ++i) {
        bool on = UserLevel >= 2;
        if (menuRow) {
            // LISTE .. DETAY for the first nine items, RAPOR for the rest.
            db::Field *f = i <= 8 ? (i + 2 < q->fieldCount() ? q->field(i + 2) : nullptr)
                                  : q->findField(QStringLiteral("RAPOR"));
            on = f && !f->isNull() && f->asBoolean();
        }
        items.at(i)->setEnabled(on);
    }
}

void TFStdAdo::CaptionKaydet()
{
    if (FSDM && SaveFormCaptionsOn)
        FSDM->RecordFormCaption(windowTitle());
}

// ---- pages

void TFStdAdo::PCChange(QObject *)
{
    ui::WaitCursor wait;
    // TSG is 0, TSR is 1, and any other page counts as the detail page, 2.
    const int page = ui->PC->currentWidget() == ui->TSG ? 0
        : ui->PC->currentWidget() == ui->TSR            ? 1
                                                        : 2;
    bool skipRecordGrid = false;
    if (db::DataSet *d = detailSet()) {
        if (page == 2) {
            // A TDDSet detail set that fails to open gets its missing fields added and is opened
            // once more; any other set lets the failure through. Leaving the detail page closes
            // the set.
            try {
                if (!d->active())
                    d->open();
            } catch (const std::exception &) {
                auto *dd = qobject_cast<TDDSet *>(d);
                if (!dd || !FSDM)
                    throw;
                FSDM->AddMissingFields(dd);
                d->open();
            }
            // A failed debit-and-credit balance also leaves the record grid as it is.
            skipRecordGrid = !showBalances() && d->findField(QStringLiteral("ALACAK"));
        } else {
            d->close();
        }
    }
    if (ui->TSR && !skipRecordGrid) {
        if (db::DataSet *rd = recordDetailSet()) {
            // Entering the record page remembers whether the set was open. Leaving closes it only
            // if it was closed before.
            if (page == 1) {
                tAcikRD = rd->active();
                rd->open();
            } else if (!tAcikRD) {
                rd->close();
            }
        }
    }
    setTitle(page == 0 ? CTSG : page == 1 ? CTSR : detailTitle());
    RecordNoShow();
}

bool TFStdAdo::showBalances()
{
    db::DataSet *d = detailSet();
    // With nothing to balance, the result counts as success.
    if (!d || !FSDM)
        return true;
    // With both BORC and ALACAK, BABHesapla fills the text. With BORC alone, the text is "Bakiye :
    // " followed by the formatted balance. With neither, DBakiye is left as it was.
    const bool borc = d->findField(QStringLiteral("BORC"));
    const bool alacak = d->findField(QStringLiteral("ALACAK"));
    try {
        if (borc && alacak) {
            QString text;
            FSDM->BABHesapla(d, QStringLiteral("BORC"), text, QStringLiteral("ALACAK"));
            ui->DBakiye->setText(text);
        } else if (borc) {
            ui->DBakiye->setText(QStringLiteral("Bakiye : ")
                + TFSDM::FormatCurrency(FSDM->BakiyeHesapla(d, QStringLiteral("BORC"))));
        }
    } catch (const std::exception &) {
        ui->DBakiye->setText(QStringLiteral("Bakiye Hesaplanamadı "));
        return false;
    }
    // An inactive set counts as 0 records.
    ui->LCountD->setText(QStringLiteral("Toplam : %1 Kayıt")
                             .arg(QLocale().toString(d->active() ? d->recordCount() : 0)));
    return true;
}

QString TFStdAdo::CTSD_Olustur() const
{
    db::DataSet *list = listDataSet();
    // A name resolves to the list field's text. An unknown field or an inactive list drops ":NAME"
    // from the title.
    return AdoExpandTitle(CTSD, [list](const QString &name, QString &value) {
        if (!list || !list->active())
            return false;
        db::Field *f = list->findField(name);
        if (!f)
            return false;
        value = f->asString();
        return true;
    });
}

QString AdoExpandTitle(
    const QString &pattern, const std::function<bool(const QString &, QString &)> &valueOf)
{
    // One pass from left to right: an inserted value is never scanned again, so a value such
    // as "12:30" stays whole and ":NAME" in a value cannot loop.
    QString out;
    int i = 0;
    // A name runs from just after the colon to the next space, up to 255 characters. With "Cari
    // :KODU hareket" and KODU = "120 01", the output becomes "Cari 120 01". i then moves to the
    // space after KODU, and the next pass appends " hareket".
    while (i < pattern.size()) {
        const int colon = pattern.indexOf(QLatin1Char(':'), i);
        if (colon < 0) {
            out += pattern.mid(i);
            break;
        }
        out += pattern.mid(i, colon - i);
        int end = pattern.indexOf(QLatin1Char(' '), colon + 1);
        if (end < 0)
            end = int(pattern.size());
        const QString name = pattern.mid(colon + 1, qMin(end - colon - 1, 255));
        QString value;
        if (valueOf(name, value))
            out += value;
        i = colon + 1 + int(name.size());
    }
    return out;
}

void TFStdAdo::Panel4Resize()
{
    // Ten equal slots across Panel4, with NewRec's width centred in the first one. At width 1000
    // and button width 80, a = 100 and x = 10, so the buttons sit at 10, 110, … 910, each centred
    // vertically.
    const int a = ui->Panel4->width() / 10;
    const int x = (a - ui->NewRec->width()) / 2;
    const QList<QPushButton *> order { ui->NewRec, ui->EditRec, ui->DeleteRec, ui->SelectRec,
        ui->CloneRec, ui->BtnDetay, ui->PrintRec, ui->Report, ui->btnFilitrele, ui->BtnPost };
    for (int k = 0; k < order.size(); ++k)
        order.at(k)->move(x + k * a, (ui->Panel4->height() - order.at(k)->height()) / 2);
}

void TFStdAdo::Panel8Resize()
{
    // The same placement with nine slots, in the order of the list below.
    const int a = ui->Panel8->width() / 9;
    const int x = (a - ui->BtnAdd->width()) / 2;
    const QList<QPushButton *> order { ui->BtnAdd, ui->BitBtn3, ui->BitBtn4, ui->BitBtn5,
        ui->BitBtn6, ui->BitBtn7, ui->BitBtn9, ui->BitBtn8, ui->BitBtn1 };
    for (int k = 0; k < order.size(); ++k)
        order.at(k)->move(x + k * a, (ui->Panel8->height() - order.at(k)->height()) / 2);
}

void TFStdAdo::PCResize()
{
    if (!ui->TSR)
        return;
    // Panel5 spans the bottom of TSR. Panel3 is centred in the height left after Panel4, and never
    // moves above or left of 0.
    ui->Panel5->setGeometry(
        0, ui->TSR->height() - ui->Panel5->height(), ui->TSR->width(), ui->Panel5->height());
    const int left = (ui->TSR->width() - ui->Panel3->width()) / 2;
    const int top = (ui->TSR->height() - ui->Panel4->height() - ui->Panel3->height()) / 2;
    ui->Panel3->move(qMax(0, left), qMax(0, top));
}

void TFStdAdo::resizeEvent(QResizeEvent *event)
{
    TFormML::resizeEvent(event);
    PCResize();
}

// ---- closing

void TFStdAdo::FormClose()
{
    db::DataSet *list = listDataSet();
    // Reset on every run, so only a refusal or a failed post in this run keeps the form open.
    m_keepOpen = false;
    if (list && list->active() && list->state() != db::dsBrowse) {
        // What the editor in use still holds is judged first.
        if (QWidget *focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
            focus->clearFocus();
        // Answering no discards the edits and the close goes on. Answering yes checks RefusedText
        // and then posts.
        if (FSDM
            && !FSDM->ConfirmMsg(
                QStringLiteral("Yaptığınız değişiklik kaydedilecektir emin misiniz?"))) {
            cancelEdits();
        } else if (const QString refused = RefusedText(this); !refused.isEmpty()) {
            // Posted now, the field's old value would be stored for the refused text.
            if (FSDM)
                FSDM->ShowMsg(refused + QStringLiteral(" : Form Kapanacaktır ! Kayıt Yapılamadı."));
            m_keepOpen = true;
            return;
        } else {
            try {
                list->post();
            } catch (const std::exception &e) {
                // The record would be lost: the form stays open on it.
                if (FSDM)
                    FSDM->ShowMsg(TFSDM::FailureInWords(e)
                            + QStringLiteral(" : Form Kapanacaktır ! Kayıt Yapılamadı."),
                        e);
                m_keepOpen = true;
                return;
            }
        }
    }
    try {
        if (list && list->filtered()) {
            // The current record is found again after unfiltering, so the cursor stays on the same
            // row when that row still exists.
            const db::Bookmark at = list->active() ? list->bookmark() : db::Bookmark();
            list->SetFiltered(false);
            if (!at.isEmpty() && list->bookmarkValid(at))
                list->gotoBookmark(at);
        }
        // The list is closed only if the form opened it (tAcik false).
        if (list && !tAcik)
            list->close();
        if (FSDM)
            FSDM->SetStatusText(QString());
        if (db::DataSet *d = detailSet()) {
            if (d->active() && d->state() != db::dsBrowse)
                d->cancel();
            if (!tAcikD)
                d->close();
        }
    } catch (const std::exception &e) {
        if (FSDM)
            FSDM->ShowMsg(TFSDM::FailureInWords(e) + QStringLiteral(" : Table Kapatılamıyor"), e);
    }
    SecModu = false;
    // In MDI mode a form shown without exec leaves its tab and is deleted once it closes.
    if (MdiModeOn && !isShownModally()) {
        if (FSDM)
            FSDM->RemoveFormTab(this);
        setAttribute(Qt::WA_DeleteOnClose);
    }
}

// Closing by the window and by a button both run FormClose once; a record that could not be
// posted keeps the form open.
void TFStdAdo::closeEvent(QCloseEvent *event)
{
    // m_closeRan stops the done() that QDialog::closeEvent reaches through reject() from running
    // FormClose a second time.
    FormClose();
    m_closeRan = true;
    if (m_keepOpen) {
        m_keepOpen = false;
        m_closeRan = false;
        event->ignore();
        return;
    }
    // self guards the flag reset in case the form was destroyed during the base close.
    QPointer<TFStdAdo> self(this);
    QDialog::closeEvent(event);
    if (self)
        m_closeRan = false;
}

void TFStdAdo::done(int result)
{
    // A button-driven done runs FormClose; a done reached from closeEvent skips it.
    if (!m_closeRan)
        FormClose();
    // A refused or failed save cancels done, and the dialog stays open with no result.
    if (m_keepOpen) {
        m_keepOpen = false;
        return;
    }
    QDialog::done(result);
}

void TFStdAdo::FormDeactivate()
{
    // Deselects the PCForms tab bar in every main window.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w))
            if (auto *tabs = w->findChild<QTabBar *>(QStringLiteral("PCForms")))
                tabs->setCurrentIndex(-1);
}

void TFStdAdo::BtnPostClick()
{
    // close() goes through closeEvent and therefore FormClose; then one override cursor is taken
    // off the stack.
    close();
    QApplication::restoreOverrideCursor();
}
