#include "forms/StdDev.h"

#include "core/DDSet.h"
#include "core/SDM.h"
#include "forms/FormLinks.h"
#include "platform/db/DataSource.h"
#include "platform/grid/GridView.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

const unsigned StdBarColours[15]
    = { 0xE6E6FF, 0xD9FFFF, 0xFFE0E0, 0x8080FF, 0x80FFFF, 0xFFFF80, 0x6A6AFF, 0xD5FFD5, 0x00FB00,
          0xFFFFFFFF /* clGrayText */, 0x75D96C, 0x62E8FF, 0x469EFF, 0xFF66FF, 0x4A46FF };

namespace {

QFrame *newFrame(QWidget *parent, const QString &name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    return frame;
}

} // namespace

TFStdDev::TFStdDev(QWidget *parent)
    : TFormML(parent)
{
    setObjectName(QStringLiteral("FStdDev"));
    setWindowTitle(QStringLiteral("Standart Form"));
    // Every standard form is a window of its own with its own task-bar entry.
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(800, 560);
    buildComponents();
    buildActions();
    buildBars();
    buildMenus();
    connectHandlers();
}

TFStdDev::~TFStdDev()
{
    qApp->removeEventFilter(this);
    FormDestroy();
}

void TFStdDev::buildComponents()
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

    StdMenu = new QMenuBar(this);
    StdMenu->setObjectName(QStringLiteral("StdMenu"));
    SBar = new QStatusBar(this);
    SBar->setObjectName(QStringLiteral("SBar"));
    SBar->setSizeGripEnabled(false);
    auto *statusPanel = new QLabel(SBar);
    statusPanel->setObjectName(QStringLiteral("SBarPanel0"));
    SBar->addWidget(statusPanel, 1);

    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    TSG = new QWidget;
    TSG->setObjectName(QStringLiteral("TSG"));
    TSR = new QWidget;
    TSR->setObjectName(QStringLiteral("TSR"));
    TSD = new QWidget;
    TSD->setObjectName(QStringLiteral("TSD"));
    PC->addTab(TSG, QStringLiteral("Liste"));
    PC->addTab(TSR, QStringLiteral("Kayit"));
    PC->addTab(TSD, QStringLiteral("Detay"));

    // list page
    auto *listLayout = new QVBoxLayout(TSG);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    TabG = new QTabBar(TSG);
    TabG->setObjectName(QStringLiteral("TabG"));
    TabG->setVisible(false);
    TabG->setExpanding(false);
    listLayout->addWidget(TabG);
    cxStdGrid = new QWidget(TSG);
    cxStdGrid->setObjectName(QStringLiteral("cxStdGrid"));
    auto *gridLayout = new QVBoxLayout(cxStdGrid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    DBG = new grid::GridView(cxStdGrid);
    DBG->setObjectName(QStringLiteral("DBG"));
    DBG->setDataSource(dsDBG);
    gridLayout->addWidget(DBG);
    listLayout->addWidget(cxStdGrid, 1);
    GBAlt = newFrame(TSG, QStringLiteral("GBAlt"));
    GBAlt->setVisible(false);
    auto *altLayout = new QHBoxLayout(GBAlt);
    altLayout->setContentsMargins(4, 2, 4, 2);
    LCount = new QLabel(GBAlt);
    LCount->setObjectName(QStringLiteral("LCount"));
    altLayout->addWidget(LCount);
    altLayout->addStretch(1);
    listLayout->addWidget(GBAlt);

    // record page: descendants place their controls here
    auto *recordLayout = new QVBoxLayout(TSR);
    recordLayout->setContentsMargins(0, 0, 0, 0);
    Panel3 = newFrame(TSR, QStringLiteral("Panel3"));
    auto *panel3Layout = new QVBoxLayout(Panel3);
    panel3Layout->setContentsMargins(0, 0, 0, 0);
    cxStdRGrid = new QWidget(Panel3);
    cxStdRGrid->setObjectName(QStringLiteral("cxStdRGrid"));
    auto *rgridLayout = new QVBoxLayout(cxStdRGrid);
    rgridLayout->setContentsMargins(0, 0, 0, 0);
    RDBD = new grid::GridView(cxStdRGrid);
    RDBD->setObjectName(QStringLiteral("RDBD"));
    rgridLayout->addWidget(RDBD);
    panel3Layout->addWidget(cxStdRGrid, 1);
    PAltToplam = newFrame(Panel3, QStringLiteral("PAltToplam"));
    panel3Layout->addWidget(PAltToplam);
    Panel5 = newFrame(TSR, QStringLiteral("Panel5"));
    LC = new QWidget(TSR);
    LC->setObjectName(QStringLiteral("LC"));
    LCLayout = new QGridLayout(LC);
    LC->setVisible(false);
    recordLayout->addWidget(Panel5);
    recordLayout->addWidget(LC);
    recordLayout->addWidget(Panel3, 1);

    // detail page
    auto *detailLayout = new QVBoxLayout(TSD);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    cxStdDGrid = new QWidget(TSD);
    cxStdDGrid->setObjectName(QStringLiteral("cxStdDGrid"));
    auto *dgridLayout = new QVBoxLayout(cxStdDGrid);
    dgridLayout->setContentsMargins(0, 0, 0, 0);
    DBD = new grid::GridView(cxStdDGrid);
    DBD->setObjectName(QStringLiteral("DBD"));
    dgridLayout->addWidget(DBD);
    detailLayout->addWidget(cxStdDGrid, 1);

    BMBarCaption = new QToolBar(QStringLiteral("Form Baslik"), this);
    BMBarCaption->setObjectName(QStringLiteral("BMBarCaption"));
    BMBarSmlStd = new QToolBar(QStringLiteral("Standart (Küçük)"), this);
    BMBarSmlStd->setObjectName(QStringLiteral("BMBarSmlStd"));
    BMBarSmlStd->setToolButtonStyle(Qt::ToolButtonTextOnly);
    BMBarDBNav = new QToolBar(QStringLiteral("Gezgin"), this);
    BMBarDBNav->setObjectName(QStringLiteral("BMBarDBNav"));
    PStdT = new QToolBar(QStringLiteral("Tarih"), this);
    PStdT->setObjectName(QStringLiteral("PStdT"));
    PStdT->setVisible(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(StdMenu);
    layout->addWidget(BMBarCaption);
    layout->addWidget(BMBarSmlStd);
    layout->addWidget(BMBarDBNav);
    layout->addWidget(PStdT);
    layout->addWidget(PC, 1);
    layout->addWidget(SBar);
}

void TFStdDev::buildActions()
{
    auto add = [this](QAction *&action, const char *name, const QString &caption) {
        action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        StdActList << action;
    };
    add(AEkle, "AEkle", QStringLiteral("&Ekle "));
    add(AYenile, "AYenile", QStringLiteral("&Yenile"));
    add(ASil, "ASil", QStringLiteral("&Sil"));
    add(ASec, "ASec", QStringLiteral("Se&ç"));
    add(ACogalt, "ACogalt", QStringLiteral("K&opyala"));
    add(ADetay, "ADetay", QStringLiteral("&Detaylar"));
    add(AYazdir, "AYazdir", QStringLiteral("Ya&zdır"));
    add(AListele, "AListele", QStringLiteral("&Gönder"));
    add(AFilitre, "AFilitre", QStringLiteral("&Filitrele"));
    add(Kapat, "Kapat", QStringLiteral("Kapa&t"));
    add(Araclar, "Araclar", QStringLiteral("Araçlar"));
    add(AYetkiler, "AYetkiler", QStringLiteral("Form Yetki Tanımları"));
    add(AKayitGecmisi, "AKayitGecmisi", QStringLiteral("Kayıt Geçmişi"));
    add(ARaporlama, "ARaporlama", QStringLiteral("Rapor Tasarım"));
    add(AExceleGonder, "AExceleGonder", QStringLiteral("Listeyi Excel e Gonder"));
    add(ATextGonder, "ATextGonder", QStringLiteral("Listeyi Text Olarak Gönder"));
    add(AHTMLGonder, "AHTMLGonder", QStringLiteral("Listeyi HTML Gönder"));
    add(AXMLGonder, "AXMLGonder", QStringLiteral("Listeyi XML e Gönder"));
    add(AFormTasKaydet, "AFormTasKaydet", QStringLiteral("Kolon Tasarımını Kaydet"));
    add(AFormTasAc, "AFormTasAc", QStringLiteral("Form Tasarımı"));
    add(ATumunuSec, "ATumunuSec", QStringLiteral("Listedeki Tüm Kayıtları Seç"));
    add(ATumBirak, "ATumBirak", QStringLiteral("Tüm Seçimleri Kaldır"));
    add(AOtoKolonGenis, "AOtoKolonGenis", QStringLiteral("Otomatik Kolon Genişliği Ver"));
    add(AKolonTasSifirla, "AKolonTasSifirla", QStringLiteral("Kolon Tasarımını Sil"));
    add(ARecSatirSil, "ARecSatirSil", QStringLiteral("Satır Sil"));
    add(AKaydet, "AKaydet", QStringLiteral("&Kaydet"));
    add(AEkranaSig, "AEkranaSig", QStringLiteral("Tüm Kolonları Ekrana Sığdır"));
    add(AVoExcel, "AVoExcel", QStringLiteral("Vorlane Excele Gönder"));
    add(ADexcel, "ADexcel", QStringLiteral("Excel"));
    add(ADgeri, "ADgeri", QStringLiteral("Geri"));
    add(ADYenile, "ADYenile", QStringLiteral("Yenile"));
    add(ADYazdir, "ADYazdir", QStringLiteral("Yazdır"));
    add(AZorunlu, "AZorunlu", QStringLiteral("Zorunlu Alanları Seç"));
    add(AFormDizayn, "AFormDizayn", QStringLiteral("Form Tasarımı Aktif"));
    add(AShowSQL, "AShowSQL", QStringLiteral("SQL Göster"));
    add(AFormSil, "AFormSil", QStringLiteral("Form Tasarımını Sil"));
    add(AYetkiler2, "AYetkiler2", QStringLiteral("Form Yetki Tanımları"));
    add(AKayitGecmisi2, "AKayitGecmisi2", QStringLiteral("Kayıt Geçmişi"));
    add(AOnceki, "AOnceki", QStringLiteral("Önceki"));
    add(ASonraki, "ASonraki", QStringLiteral("Sonraki"));
    add(ACopyClip, "ACopyClip", QStringLiteral("Seçili Olanları Clipboarda Kopyala"));
    add(AOtoEdit, "AOtoEdit", QStringLiteral("Listeden Oto Edit"));
    add(ADilTablo, "ADilTablo", QStringLiteral("Language Conversion Table"));
    add(AEnglish, "AEnglish", QStringLiteral("English"));
    add(ATurkish, "ATurkish", QStringLiteral("Turkish"));
    add(AGerman, "AGerman", QStringLiteral("German"));
    add(ARussian, "ARussian", QStringLiteral("Russian"));
    add(AIlkKayit, "AIlkKayit", QStringLiteral("Ilk Kayit"));
    add(ASonKayit, "ASonKayit", QStringLiteral("Son Kayit"));
    add(Action1, "Action1", QStringLiteral("&Gör"));
    add(AGor, "AGor", QStringLiteral("&Göster"));
    add(AMenuTasarim, "AMenuTasarim", QStringLiteral("Menu Olustur"));
    add(AGruplama, "AGruplama", QStringLiteral("Gruplama"));
    add(AAltBilgi, "AAltBilgi", QStringLiteral("Liste Alt Bilgi"));
    add(AGrupAltBilgi, "AGrupAltBilgi", QStringLiteral("Grup AltBilgi"));
    add(AGFilitre, "AGFilitre", QStringLiteral("Ek Filitre"));
    add(AExceldenOku, "AExceldenOku", QStringLiteral("Excelden Kopyala ve Yapıştır"));
    add(ABelgeler, "ABelgeler", QStringLiteral("&Belgeler"));
    add(AHizliMod, "AHizliMod", QStringLiteral("Hızlı Mod Aktif"));

    // Actions without a handler in the base form stay visible but do nothing: descendants
    // bind them; they are not offered as working.
    for (QAction *a : { Araclar, AEnglish, ATurkish, AGerman, ARussian, Action1, AMenuTasarim })
        a->setEnabled(a == Araclar);

    for (QAction *a : { AGruplama, AAltBilgi, AGrupAltBilgi, AGFilitre, AHizliMod, AEkranaSig })
        a->setCheckable(true);
    AHizliMod->setChecked(false);

    AFormCalismaParametreleri = new QAction(QStringLiteral("Form Çalışma Parametreleri"), this);
    AFormCalismaParametreleri->setObjectName(QStringLiteral("btnFormCalismaParametreleri"));
    btnFormCalismaParametreleri = AFormCalismaParametreleri;
    AFormBoyutlariniKaydet = new QAction(QStringLiteral("Form Boyutlarını Kaydet"), this);
    AFormBoyutlariniKaydet->setObjectName(QStringLiteral("btnFormBoyutlariniKaydet"));
    btnFormBoyutlariniKaydet = AFormBoyutlariniKaydet;
    BBDosyadanOku = new QAction(QStringLiteral("Dosyadan Oku"), this);
    BBDosyadanOku->setObjectName(QStringLiteral("BBDosyadanOku"));

    btnVazgec = new QAction(QStringLiteral("&Vazgeç"), this);
    btnVazgec->setObjectName(QStringLiteral("btnVazgec"));

    for (QAction *a : std::as_const(StdActList))
        addAction(a);
    addAction(btnVazgec);
}

void TFStdDev::buildBars()
{
    // caption bar
    mnuShowSQL = AShowSQL;
    mnuYetkiler2 = AYetkiler2;
    mnuKayitGecmisi2 = AKayitGecmisi2;
    BMBarCaption->addAction(mnuShowSQL);
    BMBarCaption->addAction(mnuYetkiler2);
    BMBarCaption->addAction(mnuKayitGecmisi2);
    bbislem = new QMenu(QStringLiteral("İş&lemler"), this);
    bbislem->setObjectName(QStringLiteral("bbislem"));
    BMBarCaption->addAction(bbislem->menuAction());
    mnuFormCaption = new QAction(this);
    mnuFormCaption->setObjectName(QStringLiteral("mnuFormCaption"));
    BMBarCaption->addAction(mnuFormCaption);
    BMBarCaption->addSeparator();
    auto *branchLabel = new QLabel(QStringLiteral("Şubeler"), BMBarCaption);
    branchLabel->setObjectName(QStringLiteral("BESubelerCaption"));
    BMBarCaption->addWidget(branchLabel);
    BESubeler = new QLineEdit(BMBarCaption);
    BESubeler->setObjectName(QStringLiteral("BESubeler"));
    // Only the user's own codes may stand here: they come from the branch choice.
    BESubeler->setReadOnly(true);
    BESubeler->setMaximumWidth(200);
    BESubelerButton = BESubeler->addAction(
        style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    BESubelerButton->setObjectName(QStringLiteral("BESubelerButton"));
    BESubelerItem = BMBarCaption->addWidget(BESubeler);
    BESubelerItem->setObjectName(QStringLiteral("BESubelerItem"));
    branchLabel->setVisible(true);

    // standard bar
    mnuSInsert = AEkle;
    mnuSEdit = AYenile;
    mnuSGor = AGor;
    mnuSDelete = ASil;
    mnuSSelectRecord = ASec;
    mnuSClone = ACogalt;
    mnuSDetail = ADetay;
    mnuSBelgeler = ABelgeler;
    mnuSPrint = AYazdir;
    mnuSSend = AListele;
    mnuSAraclar = Araclar;
    btnKaydet = AKaydet;
    mnuMenuItem3 = Kapat;
    for (QAction *a :
        { mnuSInsert, mnuSEdit, mnuSGor, mnuSDelete, mnuSSelectRecord, mnuSClone, mnuSDetail,
            mnuSBelgeler, mnuSPrint, mnuSSend, mnuSAraclar, btnKaydet, btnVazgec, mnuMenuItem3 })
        BMBarSmlStd->addAction(a);

    // navigator bar
    BMBarDBNav->addAction(AIlkKayit);
    BMBarDBNav->addAction(AOnceki);
    mnuRecInfo = new QAction(QStringLiteral("0 / 0"), this);
    mnuRecInfo->setObjectName(QStringLiteral("mnuRecInfo"));
    BMBarDBNav->addAction(mnuRecInfo);
    BMBarDBNav->addAction(ASonraki);
    BMBarDBNav->addAction(ASonKayit);
    BMBarDBNav->addSeparator();
    for (QAction *a : { AGruplama, AGrupAltBilgi, AAltBilgi, AGFilitre, AHizliMod })
        BMBarDBNav->addAction(a);

    // date bar
    mnuDateSetter = new QMenu(QStringLiteral("Tarih  Aralığı"), this);
    mnuDateSetter->setObjectName(QStringLiteral("mnuDateSetter"));
    const QStringList periods = { QStringLiteral("Bugün"), QStringLiteral("Bu Hafta"),
        QStringLiteral("Bu Ay"), QStringLiteral("Geçen Ay"), QStringLiteral("Bu Yıl") };
    int n = 0;
    for (const QString &p : periods) {
        QAction *item = mnuDateSetter->addAction(p);
        item->setObjectName(QStringLiteral("mnuDatePeriods%1").arg(n++));
        mnuDatePeriods << item;
    }
    PStdT->addAction(mnuDateSetter->menuAction());
    if (auto *button
        = qobject_cast<QToolButton *>(PStdT->widgetForAction(mnuDateSetter->menuAction())))
        button->setPopupMode(QToolButton::InstantPopup);
    BBBuay = PStdT->addAction(QStringLiteral("Bu Ay"));
    BBBuay->setObjectName(QStringLiteral("BBBuay"));
    bbOncekGun = PStdT->addAction(QStringLiteral("Bu Hafta"));
    bbOncekGun->setObjectName(QStringLiteral("bbOncekGun"));
    bbOncekGun->setToolTip(QStringLiteral("Önceki Gün"));
    auto *firstLabel = new QLabel(QStringLiteral("Ilk Tarih"), PStdT);
    firstLabel->setObjectName(QStringLiteral("SDTP1Caption"));
    PStdT->addWidget(firstLabel);
    SDTP1 = new QDateEdit(PStdT);
    SDTP1->setObjectName(QStringLiteral("SDTP1"));
    SDTP1->setCalendarPopup(true);
    SDTP1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    PStdT->addWidget(SDTP1);
    auto *lastLabel = new QLabel(QStringLiteral("Son Tarih"), PStdT);
    lastLabel->setObjectName(QStringLiteral("SDTP2Caption"));
    PStdT->addWidget(lastLabel);
    SDTP2 = new QDateEdit(PStdT);
    SDTP2->setObjectName(QStringLiteral("SDTP2"));
    SDTP2->setCalendarPopup(true);
    SDTP2->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    PStdT->addWidget(SDTP2);
    SDTPFilitre = AFilitre;
    PStdT->addAction(SDTPFilitre);
}

void TFStdDev::buildMenus()
{
    pMnuAraclar = new QMenu(QStringLiteral("Araçlar"), this);
    pMnuAraclar->setObjectName(QStringLiteral("pMnuAraclar"));
    mnuSTools = new QMenu(QStringLiteral("&Araçlar"), this);
    mnuSTools->setObjectName(QStringLiteral("mnuSTools"));
    mnuDil = new QMenu(QStringLiteral("Dili Değiştir"), this);
    mnuDil->setObjectName(QStringLiteral("mnuDil"));
    for (QAction *a : { AEnglish, ATurkish, AGerman, ARussian, ADilTablo })
        mnuDil->addAction(a);
    for (QMenu *menu : { pMnuAraclar, mnuSTools }) {
        for (QAction *a : { AKayitGecmisi, AYetkiler, AFormCalismaParametreleri, ARaporlama,
                 ATumunuSec, ATumBirak, ACopyClip, AExceldenOku, BBDosyadanOku, AFormTasAc,
                 AFormBoyutlariniKaydet, AFormSil, AFormTasKaydet, AOtoKolonGenis, AEkranaSig,
                 AKolonTasSifirla, AZorunlu, AOtoEdit })
            menu->addAction(a);
        menu->addMenu(mnuDil);
        menu->addAction(AMenuTasarim);
    }
    Araclar->setMenu(pMnuAraclar);
    if (auto *button = qobject_cast<QToolButton *>(BMBarSmlStd->widgetForAction(Araclar)))
        button->setPopupMode(QToolButton::InstantPopup);
    auto *send = new QMenu(QStringLiteral("&Gönder"), this);
    send->setObjectName(QStringLiteral("pMnuGonder"));
    for (QAction *a : { AExceleGonder, ATextGonder, AHTMLGonder, AXMLGonder, AVoExcel })
        send->addAction(a);
    AListele->setMenu(send);
    if (auto *button = qobject_cast<QToolButton *>(BMBarSmlStd->widgetForAction(AListele)))
        button->setPopupMode(QToolButton::MenuButtonPopup);

    DBGPopup = new QMenu(this);
    DBGPopup->setObjectName(QStringLiteral("DBGPopup"));
    for (QAction *a : { AEkle, AYenile, AGor, ASil, ACogalt, ASec })
        DBGPopup->addAction(a);
    DBGPopup->addSeparator();
    for (QAction *a : { ATumunuSec, ATumBirak, ACopyClip, AOtoKolonGenis, AEkranaSig })
        DBGPopup->addAction(a);
    RDBDPopup = new QMenu(this);
    RDBDPopup->setObjectName(QStringLiteral("RDBDPopup"));
    for (QAction *a : { ARecSatirSil, BBDosyadanOku, ACopyClip })
        RDBDPopup->addAction(a);
    DBDPopup = new QMenu(this);
    DBDPopup->setObjectName(QStringLiteral("DBDPopup"));
    for (QAction *a : { ADYenile, ADYazdir, ADexcel, ADgeri })
        DBDPopup->addAction(a);
    const std::pair<grid::GridView *, QMenu *> popups[]
        = { { DBG, DBGPopup }, { RDBD, RDBDPopup }, { DBD, DBDPopup } };
    for (const auto &[view, menu] : popups) {
        QMenu *m = menu;
        view->tableView()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view->tableView(), &QWidget::customContextMenuRequested, m,
            [m, view](
                const QPoint &at) { m->popup(view->tableView()->viewport()->mapToGlobal(at)); });
    }
}

void TFStdDev::connectHandlers() { }

int TFStdDev::pageIndex() const
{
    QWidget *current = PC ? PC->currentWidget() : nullptr;
    if (!current)
        return -1;
    if (current == TSG)
        return 0;
    if (current == TSR)
        return 1;
    if (current == TSD)
        return 2;
    return -1;
}

QWidget *TFStdDev::page(int index) const
{
    switch (index) {
    case 0:
        return TSG;
    case 1:
        return TSR;
    case 2:
        return TSD;
    default:
        return nullptr;
    }
}

bool TFStdDev::recordGridVisible() const
{
    return cxStdRGrid && RDBD && !cxStdRGrid->isHidden() && RDBD->dataSource();
}

void TFStdDev::setListAutoEdit(bool on)
{
    dsDBG->setProperty("AutoEdit", on);
}

bool TFStdDev::listAutoEdit() const
{
    return dsDBG->property("AutoEdit").toBool();
}

void TFStdDev::FormCreate()
{
    TFormML::FormCreate();
}

void TFStdDev::FormShow()
{
    TFormML::FormShow();
}

void TFStdDev::FormClose()
{
    TFormML::FormClose();
}

void TFStdDev::FormDestroy()
{
    TFormML::FormDestroy();
}

void TFStdDev::FormResize() { }

void TFStdDev::FormDeactivate() { }

bool TFStdDev::FormCloseQuery()
{
    return true;
}

void TFStdDev::ReadFormValues() { }

void TFStdDev::FormTasariminiYukle() { }

void TFStdDev::KapatExecute()
{
    close();
}

void TFStdDev::ADgeriExecute() { }

void TFStdDev::AFormTasAcExecute() { }

void TFStdDev::btnFormCalismaParametreleriClick() { }

void TFStdDev::btnFormBoyutlariniKaydetClick() { }

void TFStdDev::ApplyBarColours() { }

void TFStdDev::showEvent(QShowEvent *event)
{
    TFormML::showEvent(event);
}

void TFStdDev::closeEvent(QCloseEvent *event)
{
    TFormML::closeEvent(event);
}

void TFStdDev::resizeEvent(QResizeEvent *event)
{
    TFormML::resizeEvent(event);
}

void TFStdDev::changeEvent(QEvent *event)
{
    TFormML::changeEvent(event);
}

bool TFStdDev::eventFilter(QObject *watched, QEvent *event)
{
    return TFormML::eventFilter(watched, event);
}

bool TFStdDev::event(QEvent *event)
{
    return TFormML::event(event);
}

bool TFStdDev::FormKeyDown(QWidget *, QKeyEvent *)
{
    return false;
}

bool TFStdDev::AppEventMessage(QObject *, QEvent *)
{
    return false;
}

void TFStdDev::openListOnShow() { }
void TFStdDev::pruneFormPages() { }
void TFStdDev::applyFormSize() { }
void TFStdDev::placeOverMainWindow() { }
void TFStdDev::applyLabels(const QString &) { }
void TFStdDev::markRequiredFields() { }
bool TFStdDev::handleEnterKey(QWidget *, QKeyEvent *)
{
    return false;
}
