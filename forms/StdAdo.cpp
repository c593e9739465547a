#include "forms/StdAdo.h"

#include "core/LanguageDictionary.h"
#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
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
#include <QHBoxLayout>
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
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

QFrame *frame(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    return f;
}

QPushButton *button(
    QWidget *parent, const char *name, const QString &caption, const QString &hint = {})
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setProperty("Tag", 1);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::StrongFocus);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    b->resize(75, 27);
    return b;
}

QToolButton *picture(QWidget *parent, const char *name, const QString &hint, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setText(text);
    b->setAutoRaise(true);
    return b;
}

} // namespace

TFStdAdo::TFStdAdo(QWidget *parent)
    : TFormML(parent)
{
    setObjectName(QStringLiteral("FStdAdo"));
    setWindowTitle(QStringLiteral("FStdAdo"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(820, 560);
    buildComponents();
    buildMenus();
    connectHandlers();
}

TFStdAdo::~TFStdAdo()
{
    // Nothing the datasets still signal may reach a form on its way out.
    for (grid::GridView *view : { DBG, RDBD, DBD })
        if (view)
            view->setDataSource(nullptr);
    if (dsDBG)
        dsDBG->disconnect(this);
}

void TFStdAdo::buildComponents()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    StdMenu = new QMenuBar(this);
    StdMenu->setObjectName(QStringLiteral("StdMenu"));
    root->setMenuBar(StdMenu);

    Panel1 = frame(this, "Panel1");
    Panel1->setFixedHeight(34);
    Panel1->setAutoFillBackground(true);
    auto *title = new QHBoxLayout(Panel1);
    title->setContentsMargins(4, 2, 4, 2);
    LOGO = picture(Panel1, "LOGO", QString(), QStringLiteral("SQL"));
    Panel1Caption = new QLabel(QStringLiteral("Formun Adı"), Panel1);
    Panel1Caption->setObjectName(QStringLiteral("Panel1Caption"));
    Panel1Caption->setAlignment(Qt::AlignCenter);
    QFont big = Panel1Caption->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 3);
    Panel1Caption->setFont(big);
    LogImage = picture(Panel1, "LogImage",
        QStringLiteral("Log Tutma Aktif ; Kayıt Geçmişi İçin Tıklayınız"), QStringLiteral("Log"));
    GuvenlikImage = picture(Panel1, "GuvenlikImage",
        QStringLiteral("Güvenlik Sistemi Devrede, Yetkiler İçin Tıklayınız"),
        QStringLiteral("Yetki"));
    RapImg = picture(Panel1, "RapImg", QStringLiteral("Rapor Hazırlamak İçin Tıklayınız"),
        QStringLiteral("Rapor"));
    btncevir = button(Panel1, "btncevir", QStringLiteral("TL-YTL"));
    btncevir->setProperty("Tag", QVariant());
    btncevir->hide();
    LogImage->hide();
    GuvenlikImage->hide();
    title->addWidget(LOGO);
    title->addWidget(Panel1Caption, 1);
    title->addWidget(LogImage);
    title->addWidget(GuvenlikImage);
    title->addWidget(RapImg);
    title->addWidget(btncevir);
    root->addWidget(Panel1);

    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    root->addWidget(PC, 1);

    // ---- list page
    TSG = new QWidget;
    TSG->setObjectName(QStringLiteral("TSG"));
    auto *listLayout = new QVBoxLayout(TSG);
    listLayout->setContentsMargins(2, 2, 2, 2);
    listLayout->setSpacing(2);
    Panel2 = frame(TSG, "Panel2");
    auto *p2 = new QVBoxLayout(Panel2);
    p2->setContentsMargins(0, 0, 0, 0);
    p2->setSpacing(1);
    TabG = new QTabBar(Panel2);
    TabG->setObjectName(QStringLiteral("TabG"));
    TabG->setExpanding(false);
    TabG->hide();
    p2->addWidget(TabG);
    PFilter = frame(Panel2, "PFilter");
    PFilter->setFixedHeight(32);
    PFilter->installEventFilter(this);
    SBSil = new QToolButton(PFilter);
    SBSil->setObjectName(QStringLiteral("SBSil"));
    SBSil->setText(QStringLiteral("X"));
    SBSil->setToolTip(QStringLiteral("Filtreleri temizler"));
    SBSil->setGeometry(0, 5, 12, 22);
    p2->addWidget(PFilter);
    DBG = new grid::GridView(Panel2);
    DBG->setObjectName(QStringLiteral("DBG"));
    DBG->setContextMenuPolicy(Qt::CustomContextMenu);
    p2->addWidget(DBG, 1);
    GBALt = frame(Panel2, "GBALt");
    auto *alt = new QHBoxLayout(GBALt);
    alt->setContentsMargins(2, 2, 2, 2);
    LBul = new QLabel(GBALt);
    LBul->setObjectName(QStringLiteral("LBul"));
    LBul->hide();
    LCount = new QLabel(GBALt);
    LCount->setObjectName(QStringLiteral("LCount"));
    LCount->setToolTip(QStringLiteral("Tüm Kayıtlar İçin % Yazıp Filitreleyiniz..."));
    EkFilitre = new QLabel(GBALt);
    EkFilitre->setObjectName(QStringLiteral("EkFilitre"));
    EkFilitre->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EkFilitre->setStyleSheet(QStringLiteral("color: maroon"));
    EkFilitre->hide();
    EAra = new QLineEdit(GBALt);
    EAra->setObjectName(QStringLiteral("EAra"));
    cbTarihFiltreVar = new QCheckBox(QStringLiteral("Tari&h Filtresi Var"), GBALt);
    cbTarihFiltreVar->setObjectName(QStringLiteral("cbTarihFiltreVar"));
    cbTarihFiltreVar->setChecked(true);
    cbTarihFiltreVar->hide();
    BBul = button(GBALt, "BBul", QStringLiteral("&Bul"));
    BBul->setProperty("Tag", QVariant());
    SBEkFilitre = new QToolButton(GBALt);
    SBEkFilitre->setObjectName(QStringLiteral("SBEkFilitre"));
    SBEkFilitre->setText(QStringLiteral("..."));
    alt->addWidget(LBul);
    alt->addWidget(LCount, 1);
    alt->addWidget(EkFilitre);
    alt->addWidget(cbTarihFiltreVar);
    alt->addWidget(EAra);
    alt->addWidget(BBul);
    alt->addWidget(SBEkFilitre);
    p2->addWidget(GBALt);
    listLayout->addWidget(Panel2, 1);
    Panel4 = frame(TSG, "Panel4");
    Panel4->setFixedHeight(38);
    Panel4->installEventFilter(this);
    BtnPost = button(Panel4, "BtnPost", QStringLiteral("Kapa&t"), QStringLiteral("Formu kapatır"));
    NewRec
        = button(Panel4, "NewRec", QStringLiteral("&Ekle"), QStringLiteral("Yeni bir kayıt ekler"));
    EditRec = button(
        Panel4, "EditRec", QStringLiteral("&Yenile"), QStringLiteral("Seçili kaydı yeniler"));
    DeleteRec = button(
        Panel4, "DeleteRec", QStringLiteral(" &Sil"), QStringLiteral("Seçili kaydı siler"));
    SelectRec = button(
        Panel4, "SelectRec", QStringLiteral(" Se&ç"), QStringLiteral("Seçili kaydı gösterir"));
    CloneRec = button(Panel4, "CloneRec", QStringLiteral("Ç&oğalt"),
        QStringLiteral("Seçili kaydın kopyasını çıkarır"));
    PrintRec = button(
        Panel4, "PrintRec", QStringLiteral("Ya&z"), QStringLiteral("Seçili kaydı yazdırır"));
    Report = button(Panel4, "Report", QStringLiteral("&Listele"),
        QStringLiteral("Listede olan kayıtları yazdırır"));
    BtnDetay = button(Panel4, "BtnDetay", QStringLiteral("&Detay"),
        QStringLiteral("Seçili kaydın detayını gösterir"));
    SelectRecBYKCHE = button(Panel4, "SelectRecBYKCHE", QStringLiteral(" Se&Ç "));
    SelectRecBYKCHE->hide();
    btnFilitrele = button(Panel4, "btnFilitrele", QStringLiteral("&Filtrele"),
        QStringLiteral("Filtre koşullarını yazıp tıklayınız"));
    listLayout->addWidget(Panel4);
    PC->addTab(TSG, QStringLiteral("Liste"));

    // ---- record page: Panel3 is centred by PCResize; the descendant's controls go on it
    TSR = new QWidget;
    TSR->setObjectName(QStringLiteral("TSR"));
    TSR->installEventFilter(this);
    Panel3 = frame(TSR, "Panel3");
    Panel3->resize(640, 400);
    Panel3->installEventFilter(this);
    RDBD = new grid::GridView(Panel3);
    RDBD->setObjectName(QStringLiteral("RDBD"));
    RDBD->hide();
    PAltToplam = frame(Panel3, "PAltToplam");
    PAltToplam->hide();
    SCB = new QScrollArea(Panel3);
    SCB->setObjectName(QStringLiteral("SCB"));
    SCB->hide();
    Panel5 = frame(TSR, "Panel5");
    Panel5->setFixedHeight(38);
    Panel6 = frame(Panel5, "Panel6");
    auto *p6 = new QHBoxLayout(Panel6);
    p6->setContentsMargins(0, 0, 0, 0);
    BtnVazgec = button(Panel6, "BtnVazgec", QStringLiteral("&Vazgeç"));
    BtnKaydet = button(Panel6, "BtnKaydet", QStringLiteral("&Kaydet"));
    p6->addWidget(BtnKaydet);
    p6->addWidget(BtnVazgec);
    auto *p5 = new QHBoxLayout(Panel5);
    p5->setContentsMargins(4, 4, 4, 4);
    BitBtn10 = button(Panel5, "BitBtn10", QStringLiteral("Kaydet ve &Yeni"));
    BitBtn22 = button(Panel5, "BitBtn22", QStringLiteral("Satır &Sil  "));
    KYaz = button(Panel5, "KYaz", QStringLiteral("Kaydet ve Ya&zdır"));
    for (QPushButton *b : { BitBtn10, BitBtn22, KYaz })
        b->setMinimumWidth(110);
    p5->addWidget(BitBtn22);
    p5->addStretch(1);
    p5->addWidget(BitBtn10);
    p5->addWidget(KYaz);
    p5->addWidget(Panel6);
    PC->addTab(TSR, QStringLiteral("Kayit"));

    // ---- detail page
    TSD = new QWidget;
    TSD->setObjectName(QStringLiteral("TSD"));
    auto *detailLayout = new QVBoxLayout(TSD);
    detailLayout->setContentsMargins(2, 2, 2, 2);
    Panel7 = frame(TSD, "Panel7");
    auto *p7 = new QVBoxLayout(Panel7);
    p7->setContentsMargins(0, 0, 0, 0);
    DBD = new grid::GridView(Panel7);
    DBD->setObjectName(QStringLiteral("DBD"));
    p7->addWidget(DBD, 1);
    GB1 = frame(Panel7, "GB1");
    auto *gb1 = new QHBoxLayout(GB1);
    gb1->setContentsMargins(2, 2, 2, 2);
    LCountD = new QLabel(GB1);
    LCountD->setObjectName(QStringLiteral("LCountD"));
    DBakiye = new QLabel(GB1);
    DBakiye->setObjectName(QStringLiteral("DBakiye"));
    DBakiye->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EAraD = new QLineEdit(GB1);
    EAraD->setObjectName(QStringLiteral("EAraD"));
    SpeedButton2 = button(GB1, "SpeedButton2", QStringLiteral("&Bul"));
    gb1->addWidget(LCountD);
    gb1->addWidget(DBakiye, 1);
    gb1->addWidget(EAraD);
    gb1->addWidget(SpeedButton2);
    p7->addWidget(GB1);
    detailLayout->addWidget(Panel7, 1);
    Panel8 = frame(TSD, "Panel8");
    Panel8->setFixedHeight(38);
    Panel8->installEventFilter(this);
    BitBtn1 = button(Panel8, "BitBtn1", QStringLiteral("&Kapat"));
    BtnAdd = button(Panel8, "BtnAdd", QStringLiteral("&Ekle"));
    BitBtn3 = button(Panel8, "BitBtn3", QStringLiteral("&Yenile"));
    BitBtn4 = button(Panel8, "BitBtn4", QStringLiteral(" &Sil  "));
    BitBtn5 = button(Panel8, "BitBtn5", QStringLiteral(" Se&ç "));
    BitBtn6 = button(Panel8, "BitBtn6", QStringLiteral("Ç&oğalt"));
    BitBtn7 = button(Panel8, "BitBtn7", QStringLiteral("Ya&zdır"));
    BitBtn8 = button(Panel8, "BitBtn8", QStringLiteral("&Excel"));
    BitBtn9 = button(Panel8, "BitBtn9", QStringLiteral("&Yenile"));
    for (QPushButton *b :
        { BitBtn1, BtnAdd, BitBtn3, BitBtn4, BitBtn5, BitBtn6, BitBtn7, BitBtn8, BitBtn9 })
        b->setProperty("Tag", QVariant());
    // The detail page's "Seç" has no work of its own: choosing is done on the list.
    BitBtn5->hide();
    detailLayout->addWidget(Panel8);
    PC->addTab(TSD, QStringLiteral("Detay"));

    dsDBG = new db::DataSource(this);
    dsDBG->setObjectName(QStringLiteral("dsDBG"));
    tDBG = new TDDSet(this);
    tDBG->setObjectName(QStringLiteral("tDBG"));
    if (FSDM)
        tDBG->setConnection(FSDM->DB);
    dsDBG->setDataSet(tDBG);
    DBG->setDataSource(dsDBG);
    DBG->setEditing(true);
    DBD->setEditing(true);
    // Title colours of the three grids: list maroon, detail navy, record detail blue.
    auto titles = [](grid::GridView *view, const char *background, bool bold) {
        view->tableView()->horizontalHeader()->setStyleSheet(
            QStringLiteral("QHeaderView::section { background: %1; color: white; %2 }")
                .arg(QLatin1String(background),
                    bold ? QStringLiteral("font-weight: bold;")
                         : QStringLiteral("font-size: 9pt;")));
    };
    titles(DBG, "maroon", true);
    titles(DBD, "navy", false);
    titles(RDBD, "blue", false);
    // Rows in stripes: odd record numbers in the window colour.
    const QColor window = DBG->palette().color(QPalette::Base);
    DBG->setRowStripes(window, QColor(0xE6, 0xE6, 0xE6));
    DBD->setRowStripes(window, QColor(0xE6, 0xE6, 0xE6));
    RDBD->setRowStripes(window, QColor(0xFE, 0xEB, 0xF0));

    for (grid::GridView *view : { DBG, RDBD, DBD })
        view->tableView()->viewport()->installEventFilter(this);
    qApp->installEventFilter(this);
}

void TFStdAdo::buildMenus()
{
    PupM = new QMenu(this);
    PupM->setObjectName(QStringLiteral("PupM"));
    auto add = [this](QAction *&action, const char *name, const QString &caption) {
        action = PupM->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
    };
    add(AlanlarListedenSe1, "AlanlarListedenSe1", QStringLiteral("Formda Gözükecek Alanları Seç"));
    add(ListeAlanlarnKaydet1, "ListeAlanlarnKaydet1", QStringLiteral("Form Tasarımını Kaydet"));
    add(ListeAlanlar1, "ListeAlanlar1", QStringLiteral("Form Tasarım Dosyasını Aç"));
    PupM->addSeparator();
    add(HepsiniSe1, "HepsiniSe1", QStringLiteral("Tüm Kayıtları Seçili Yap"));
    add(KaytTarihesiLog1, "KaytTarihesiLog1", QStringLiteral("Kayıt Tarihçesi (Log)"));
    add(YetkiTanmlar1, "YetkiTanmlar1", QStringLiteral("Yetki Tanımları"));
    PupM->addSeparator();
    add(RaporFormat1, "RaporFormat1", QStringLiteral("Liste Çıktısı Dizaynını Göster"));
    add(ListektsnOtomaikDizaynEt1, "ListektsnOtomaikDizaynEt1",
        QStringLiteral("Liste Çıktısını Otomaik Dizayn Et"));
    add(YazdrFormat1, "YazdrFormat1", QStringLiteral("Kayıt Yaz Formu Dizaynı"));
    add(DetayRaporFormu1, "DetayRaporFormu1", QStringLiteral("Detay Listesi Rapor Dizaynı"));
    add(DetayYazdrFormu1, "DetayYazdrFormu1", QStringLiteral("Detay Listesi Kayıt Yaz Formu "));
    add(RaporTasarm1, "RaporTasarm1", QStringLiteral("Rapor Tasarımı"));
    PupM->addSeparator();
    add(LanguageDesign1, "LanguageDesign1", QStringLiteral("Language Design"));
    add(AktifParametreler1, "AktifParametreler1", QStringLiteral("Aktif Parametreler"));
    add(elefonRehberi1, "elefonRehberi1", QStringLiteral("Telefon Rehberi"));
    add(HesapMakinesi1, "HesapMakinesi1", QStringLiteral("Hesap Makinesi"));
    HesapMakinesi1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
    HesapMakinesi1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    add(TLYTLDnsm1, "TLYTLDnsm1", QStringLiteral("TL-YTL Dönüsüm"));
    addActions(PupM->actions());
}

// Every control is bound here, once. A handler's failure is shown and ends that operation only.
void TFStdAdo::connectHandlers()
{
    auto on = [this](QPushButton *b, void (TFStdAdo::*slot)()) {
        connect(b, &QPushButton::clicked, this,
            [this, slot] { ui::guarded([&] { (this->*slot)(); }); });
    };
    auto onTool = [this](QToolButton *b, void (TFStdAdo::*slot)()) {
        connect(b, &QToolButton::clicked, this,
            [this, slot] { ui::guarded([&] { (this->*slot)(); }); });
    };
    auto onAction = [this](QAction *a, void (TFStdAdo::*slot)()) {
        connect(
            a, &QAction::triggered, this, [this, slot] { ui::guarded([&] { (this->*slot)(); }); });
    };
    on(BtnPost, &TFStdAdo::BtnPostClick);
    on(NewRec, &TFStdAdo::NewRecClick);
    on(EditRec, &TFStdAdo::EditRecClick);
    on(DeleteRec, &TFStdAdo::KayitSil);
    on(SelectRec, &TFStdAdo::SelectRecClick);
    on(SelectRecBYKCHE, &TFStdAdo::SelectRecClick);
    on(CloneRec, &TFStdAdo::CloneRecClick);
    on(Report, &TFStdAdo::ReportClick);
    on(BtnDetay, &TFStdAdo::BtnDetayClick);
    on(btnFilitrele, &TFStdAdo::btnFilitreleClick);
    on(BBul, &TFStdAdo::BBulClick);
    on(SpeedButton2, &TFStdAdo::SpeedButton2Click);
    connect(EAraD, &QLineEdit::returnPressed, this,
        [this] { ui::guarded([this] { SpeedButton2Click(); }); });
    // The list's "Yaz" prints the selected record, as "Kaydet ve Yazdır" does.
    on(PrintRec, &TFStdAdo::PrintRecClick);
    on(BtnKaydet, &TFStdAdo::BtnKaydetClick);
    on(BtnVazgec, &TFStdAdo::BtnVazgecClick);
    on(BitBtn10, &TFStdAdo::BitBtn10Click);
    on(BitBtn22, &TFStdAdo::SatirSil);
    on(KYaz, &TFStdAdo::KYazClick);
    on(BitBtn1, &TFStdAdo::BitBtn1Click);
    on(BtnAdd, &TFStdAdo::BtnAddClick);
    on(BitBtn3, &TFStdAdo::BitBtn3Click);
    on(BitBtn4, &TFStdAdo::BitBtn4Click);
    on(BitBtn6, &TFStdAdo::BitBtn6Click);
    on(BitBtn7, &TFStdAdo::BitBtn7Click);
    on(BitBtn8, &TFStdAdo::BitBtn8Click);
    on(BitBtn9, &TFStdAdo::BitBtn9Click);
    onTool(SBSil, &TFStdAdo::SBSilClick);
    onTool(SBEkFilitre, &TFStdAdo::SBEkFilitreClick);
    onTool(LOGO, &TFStdAdo::LOGOClick);
    onTool(LogImage, &TFStdAdo::KaytTarihesiLog1Click);
    onTool(GuvenlikImage, &TFStdAdo::YetkiTanmlar1Click);
    onTool(RapImg, &TFStdAdo::RaporTasarm1Click);
    onAction(AlanlarListedenSe1, &TFStdAdo::AlanlarListedenSe1Click);
    onAction(ListeAlanlarnKaydet1, &TFStdAdo::ListeAlanlarnKaydet1Click);
    onAction(ListeAlanlar1, &TFStdAdo::ListeAlanlar1Click);
    onAction(HepsiniSe1, &TFStdAdo::HepsiniSe1Click);
    onAction(KaytTarihesiLog1, &TFStdAdo::KaytTarihesiLog1Click);
    onAction(YetkiTanmlar1, &TFStdAdo::YetkiTanmlar1Click);
    onAction(RaporFormat1, &TFStdAdo::RaporFormat1Click);
    onAction(ListektsnOtomaikDizaynEt1, &TFStdAdo::ListektsnOtomaikDizaynEt1Click);
    onAction(YazdrFormat1, &TFStdAdo::YazdrFormat1Click);
    onAction(DetayRaporFormu1, &TFStdAdo::DetayRaporFormu1Click);
    onAction(DetayYazdrFormu1, &TFStdAdo::DetayYazdrFormu1Click);
    onAction(RaporTasarm1, &TFStdAdo::RaporTasarm1Click);
    onAction(LanguageDesign1, &TFStdAdo::LanguageDesign1Click);
    onAction(AktifParametreler1, &TFStdAdo::AktifParametreler1Click);
    onAction(elefonRehberi1, &TFStdAdo::elefonRehberi1Click);
    onAction(HesapMakinesi1, &TFStdAdo::HesapMakinesi1Click);
    onAction(TLYTLDnsm1, &TFStdAdo::BtncevirClick);
    on(btncevir, &TFStdAdo::BtncevirClick);

    connect(cbTarihFiltreVar, &QCheckBox::clicked, this,
        [this] { ui::guarded([this] { cbTarihFiltreVarClick(); }); });
    connect(TabG, &QTabBar::currentChanged, this,
        [this](int i) { ui::guarded([this, i] { TabGChange(i); }); });
    connect(EAra, &QLineEdit::textEdited, this, [this] { ui::guarded([this] { EAraChange(); }); });
    connect(DBG, &grid::GridView::rowDoubleClicked, this,
        [this] { ui::guarded([this] { EditRecClick(); }); });
    connect(DBD, &grid::GridView::rowDoubleClicked, this,
        [this] { ui::guarded([this] { BitBtn3Click(); }); });
    connect(RDBD, &grid::GridView::columnEntered, this,
        [this](int col) { ui::guarded([this, col] { RDBDColEnter(col); }); });
    connect(DBG, &grid::GridView::columnEntered, this,
        [this](int col) { ui::guarded([this, col] { DBGColEnter(col); }); });
    // A reopened set may bring new fields: their masks, words and colours again.
    for (grid::GridView *view : { DBG, RDBD, DBD })
        connect(view->model(), &QAbstractItemModel::modelReset, this, [this, view] {
            if (db::DataSet *set = view->dataSet())
                for (db::Field *f : set->fields())
                    if (view != DBG || ColumnColour(f->fieldName()).isValid())
                        setUpField(f);
            showColumnColours(view);
        });
    connect(DBG, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { PupM->popup(DBG->mapToGlobal(at)); });
    // Title clicks sort through the form's own marker, never the grid's sort.
    QHeaderView *header = DBG->tableView()->horizontalHeader();
    header->setSectionsClickable(true);
    connect(DBG, &grid::GridView::sortingChanged, this, [this] {
        const QList<grid::SortedColumn> sorted = DBG->sortedColumns();
        if (sorted.isEmpty())
            return;
        const int col = DBG->columnOf(sorted.first().fieldName);
        DBG->setSortedColumns({});
        ui::guarded([this, col] { DBGTitleClick(col); });
    });
    connect(header, &QHeaderView::sectionResized, this, [this] { layoutFilterRow(); });
    connect(header, &QHeaderView::sectionMoved, this, [this] { layoutFilterRow(); });
    connect(DBG->tableView()->horizontalScrollBar(), &QScrollBar::valueChanged, this,
        [this] { layoutFilterRow(); });
    connect(PC, &QTabWidget::currentChanged, this, [this] { PCResize(); });
}

// ---- the datasets

TDDSet *TFStdAdo::listSet() const
{
    return qobject_cast<TDDSet *>(listDataSet());
}

db::DataSet *TFStdAdo::listDataSet() const
{
    return DBG && DBG->dataSource() ? DBG->dataSource()->dataSet() : nullptr;
}

db::DataSet *TFStdAdo::recordDetailSet() const
{
    return RDBD && RDBD->dataSource() ? RDBD->dataSource()->dataSet() : nullptr;
}

db::DataSet *TFStdAdo::detailSet() const
{
    return TSD && DBD && DBD->dataSource() ? DBD->dataSource()->dataSet() : nullptr;
}

const db::Dialect &TFStdAdo::dialect() const
{
    if (db::DataSet *set = listDataSet(); set && set->connection())
        return set->connection()->dialect();
    return TFSDM::CurrentDialect();
}

// ---- creation and showing

int TFStdAdo::GetNumScrollLines() const
{
    return qMax(1, QApplication::wheelScrollLines());
}

void TFStdAdo::FormCreate()
{
    if (m_created)
        return;
    m_created = true;
    TFormML::FormCreate();
    if (!FSDM)
        return;
    const QString name = LayoutName();
    if (FSDM->ReadTnmValue(name, QStringLiteral("Gorunum"),
            QStringLiteral("Ilk Form Buyuklugu (1:Normal,2:Max)"), QStringLiteral("1"))
        == QLatin1String("2"))
        setWindowState(windowState() | Qt::WindowMaximized);
    // One form's limit becomes every later list's limit for the rest of the run, as the family's
    // programs have always done.
    bool ok = false;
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
    TabFilitresi.clear();
    m_tabValue.clear();
    TarihFilitresi.clear();
    AllTab = TLanguageDictionary::isTurkishOrEmpty(UserLanguage) ? QStringLiteral("&0 HEPSI")
                                                                 : QStringLiteral("&0 ALL");
    if (BtnVazgec)
        BtnVazgec->setVisible(true);

    try {
        AlanlariOku();
    } catch (const ui::SilentAbort &) {
    } catch (const std::exception &e) {
        if (FSDM)
            FSDM->ShowMsg(TFSDM::ErrorText(e));
    }
    openListOnShow();

    // record-detail grid
    if (TSR && recordDetailSet()) {
        db::DataSet *rd = recordDetailSet();
        tAcikRD = rd->active();
        try {
            if (PC->currentWidget() == TSR || AP == 1)
                rd->open();
            else if (!tAcikRD)
                rd->close();
        } catch (const std::exception &e) {
            if (FSDM)
                FSDM->ShowMsg(TFSDM::ErrorText(e) + QStringLiteral(" :  Table Açılamadı"));
        }
    }

    Secildi = false;
    prunePages();
    if (TSR)
        RDBD->setVisible(RDBD->dataSource() != nullptr);

    QWidget *target = AP == 1 ? TSR : AP == 2 ? TSD : TSG;
    if (!target)
        target = TSG;
    PC->setCurrentWidget(target);
    if (target == TSG) {
        setTitle(CTSG);
    } else if (target == TSR) {
        if (!CTSR.isEmpty())
            setTitle(CTSR);
        try {
            prepareRecordOperation();
        } catch (const std::exception &e) {
            if (FSDM)
                FSDM->ShowMsg(TFSDM::ErrorText(e));
        }
    } else {
        setTitle(detailTitle());
        ui::guarded([this] { BtnDetayClick(); });
    }

    if (FSDM) {
        try {
            Yetkilendirme(FSDM->UserG, windowTitle(), StdMenu);
        } catch (const ui::SilentAbort &) {
        } catch (const std::exception &e) {
            FSDM->ShowMsg(TFSDM::ErrorText(e));
        }
    }
    PCResize();
    Panel4Resize();
    Panel8Resize();

    if (DBG->columnCount() > 0) {
        const int first = DBG->firstVisibleColumn();
        if (db::Field *f = DBG->columnField(first)) {
            LBul->setText(f->fieldName());
            BBul->setText((TranslationOn ? QStringLiteral("&Find ") : QStringLiteral("&Bul  "))
                + DBG->columnCaption(first));
        }
    }
    CaptionKaydet();
    PC->tabBar()->hide(); // pages are switched by the program
    if (TranslationOn)
        setWindowTitle(QStringLiteral("PELVAN"));
    if (TDDSet *t = listSet())
        OrgEFilter = t->eFilter();
    GuvenlikImage->setVisible(true);
    auto *connection
        = FSDM && FSDM->DB ? qobject_cast<TVorlaneDB *>(static_cast<QObject *>(FSDM->DB)) : nullptr;
    LogImage->setVisible(connection && !connection->eUserCode().isEmpty());

    // focus, once the page is in place
    if (AP == 0 && EAra->isVisibleTo(this))
        EAra->setFocus();
    else if (AP == 1 && TSR) {
        for (QWidget *w = TSR->nextInFocusChain(); w && w != TSR; w = w->nextInFocusChain())
            if (TSR->isAncestorOf(w) && w->focusPolicy() != Qt::NoFocus && w->isEnabled()) {
                w->setFocus();
                break;
            }
    } else if (AP == 2 && EAraD->isVisibleTo(this))
        EAraD->setFocus();
}

void TFStdAdo::openListOnShow()
{
    TDDSet *t = listSet();
    db::DataSet *list = listDataSet();
    if (!list)
        return;
    try {
        if (!list->active()) {
            tAcik = false;
            if (t) {
                if (!t->filter().isEmpty() || t->filtered()) {
                    t->SetFilterText(QString());
                    t->SetFiltered(false);
                }
                if (!t->eNotClrCT() && t->eFilter() != QLatin1String(" 1=1 "))
                    t->setCommandText(QString());
            }
            try {
                Filitrele();
            } catch (const ui::SilentAbort &) {
                throw;
            } catch (const std::exception &e) {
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
        const QString question
            = FSDM->TranslateOrKeep(
                  QStringLiteral("Table Açılamadı, Yapısı Kontrol Edilip Versiyon Düzeltilsin mi?"))
            + QLatin1Char('\n') + FSDM->TranslateOrKeep(QStringLiteral("Hata Mesajı"))
            + QStringLiteral(" : ") + TFSDM::ErrorText(e);
        if (FSDM->AskYesNoCancel(question) && t) {
            try {
                FSDM->AddMissingFields(t);
            } catch (const std::exception &fix) {
                FSDM->ShowMsg(TFSDM::ErrorText(fix));
            }
        }
    }
}

void TFStdAdo::prunePages()
{
    // A removed page stays a hidden child, so that its grids live on for the code that asks.
    if (TSD && !DBD->dataSource()) {
        PC->removeTab(PC->indexOf(TSD));
        TSD->setParent(this);
        TSD->hide();
        TSD = nullptr;
    }
    if (TSR) {
        bool content = false;
        for (QObject *child : Panel3->children()) {
            auto *w = qobject_cast<QWidget *>(child);
            if (!w || w == SCB || w == RDBD || w == PAltToplam)
                continue;
            content = true;
            break;
        }
        if (!content) {
            PC->removeTab(PC->indexOf(TSR));
            TSR->setParent(this);
            TSR->hide();
            TSR = nullptr;
        }
    }
}

void TFStdAdo::setTitle(const QString &text)
{
    Panel1Caption->setText(text);
}

void TFStdAdo::setTitleMaroon()
{
    Panel1->setStyleSheet(
        QStringLiteral("#Panel1 { background: maroon; } QLabel { color: white; }"));
}

QString TFStdAdo::detailTitle() const
{
    return CTSD_Olustur();
}

void TFStdAdo::prepareRecordOperation()
{
    db::DataSet *list = listDataSet();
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
    for (QVariant &v : OldRecord)
        v = QVariant();
}

void TFStdAdo::storeOldRecord(db::DataSet *dataset)
{
    clearOldRecord();
    if (!dataset || !dataset->active())
        return;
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
    if (RightsFormWord.isEmpty())
        RightsFormWord = QStringLiteral(" FORM ");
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
    auto flag = [q](const char *column) {
        db::Field *f = q->findField(QString::fromLatin1(column));
        return f && !f->isNull() && f->asBoolean();
    };
    const bool row = FSDM->OpenReportQuery(sql(key)) && q->active() && !q->isEmpty();
    if (row) {
        NewRec->setEnabled(flag("EKLE"));
        EditRec->setEnabled(flag("YENILE"));
        DeleteRec->setEnabled(flag("SIL"));
        SelectRec->setEnabled(flag("SEC"));
        CloneRec->setEnabled(flag("COGALT"));
        PrintRec->setEnabled(flag("YAZDIR"));
        Report->setEnabled(flag("RAPOR"));
        BtnDetay->setEnabled(flag("DETAY"));
    } else {
        for (QPushButton *b : { NewRec, SelectRec, CloneRec, PrintRec, Report, BtnDetay })
            b->setEnabled(UserLevel >= 2);
        EditRec->setEnabled(UserLevel >= 3);
        DeleteRec->setEnabled(UserLevel >= 4);
    }
    // A form without a detail page has no detail to show.
    if (!TSD)
        BtnDetay->setEnabled(false);
    if (!EditRec->isEnabled())
        DBG->setEditing(false);

    if (!SMenu)
        return;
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
    const int page = PC->currentWidget() == TSG ? 0 : PC->currentWidget() == TSR ? 1 : 2;
    bool skipRecordGrid = false;
    if (db::DataSet *d = detailSet()) {
        if (page == 2) {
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
    if (TSR && !skipRecordGrid) {
        if (db::DataSet *rd = recordDetailSet()) {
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
    if (!d || !FSDM)
        return true;
    const bool borc = d->findField(QStringLiteral("BORC"));
    const bool alacak = d->findField(QStringLiteral("ALACAK"));
    try {
        if (borc && alacak) {
            QString text;
            FSDM->BABHesapla(d, QStringLiteral("BORC"), text, QStringLiteral("ALACAK"));
            DBakiye->setText(text);
        } else if (borc) {
            DBakiye->setText(QStringLiteral("Bakiye : ")
                + TFSDM::FormatCurrency(FSDM->BakiyeHesapla(d, QStringLiteral("BORC"))));
        }
    } catch (const std::exception &) {
        DBakiye->setText(QStringLiteral("Bakiye Hesaplanamadı "));
        return false;
    }
    LCountD->setText(QStringLiteral("Toplam : %1 Kayıt")
                         .arg(QLocale().toString(d->active() ? d->recordCount() : 0)));
    return true;
}

QString TFStdAdo::CTSD_Olustur() const
{
    db::DataSet *list = listDataSet();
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
    const int a = Panel4->width() / 10;
    const int x = (a - NewRec->width()) / 2;
    const QList<QPushButton *> order { NewRec, EditRec, DeleteRec, SelectRec, CloneRec, BtnDetay,
        PrintRec, Report, btnFilitrele, BtnPost };
    for (int k = 0; k < order.size(); ++k)
        order.at(k)->move(x + k * a, (Panel4->height() - order.at(k)->height()) / 2);
}

void TFStdAdo::Panel8Resize()
{
    const int a = Panel8->width() / 9;
    const int x = (a - BtnAdd->width()) / 2;
    const QList<QPushButton *> order { BtnAdd, BitBtn3, BitBtn4, BitBtn5, BitBtn6, BitBtn7, BitBtn9,
        BitBtn8, BitBtn1 };
    for (int k = 0; k < order.size(); ++k)
        order.at(k)->move(x + k * a, (Panel8->height() - order.at(k)->height()) / 2);
}

void TFStdAdo::PCResize()
{
    if (!TSR)
        return;
    Panel5->setGeometry(0, TSR->height() - Panel5->height(), TSR->width(), Panel5->height());
    const int left = (TSR->width() - Panel3->width()) / 2;
    const int top = (TSR->height() - Panel4->height() - Panel3->height()) / 2;
    Panel3->move(qMax(0, left), qMax(0, top));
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
    m_keepOpen = false;
    if (list && list->active() && list->state() != db::dsBrowse) {
        try {
            list->post();
        } catch (const std::exception &e) {
            // The record would be lost: the form stays open on it.
            if (FSDM)
                FSDM->ShowMsg(TFSDM::ErrorText(e)
                    + QStringLiteral(" : Form Kapanacaktır ! Kayıt Yapılamadı."));
            m_keepOpen = true;
            return;
        }
    }
    try {
        if (list && list->filtered()) {
            const db::Bookmark at = list->active() ? list->bookmark() : db::Bookmark();
            list->SetFiltered(false);
            if (!at.isEmpty() && list->bookmarkValid(at))
                list->gotoBookmark(at);
        }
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
            FSDM->ShowMsg(TFSDM::ErrorText(e) + QStringLiteral(" : Table Kapatılamıyor"));
    }
    SecModu = false;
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
    FormClose();
    m_closeRan = true;
    if (m_keepOpen) {
        m_keepOpen = false;
        m_closeRan = false;
        event->ignore();
        return;
    }
    QPointer<TFStdAdo> self(this);
    QDialog::closeEvent(event);
    if (self)
        m_closeRan = false;
}

void TFStdAdo::done(int result)
{
    if (!m_closeRan)
        FormClose();
    if (m_keepOpen) {
        m_keepOpen = false;
        return;
    }
    QDialog::done(result);
}

void TFStdAdo::FormDeactivate()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w))
            if (auto *tabs = w->findChild<QTabBar *>(QStringLiteral("PCForms")))
                tabs->setCurrentIndex(-1);
}

void TFStdAdo::BtnPostClick()
{
    close();
    QApplication::restoreOverrideCursor();
}
