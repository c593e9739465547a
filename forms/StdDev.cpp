#include "forms/StdDev.h"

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
    // Children go in creation order: nothing may reopen or redraw over a dataset on its way out.
    for (grid::GridView *view : { DBG, RDBD, DBD })
        if (view)
            view->setDataSource(nullptr);
    TDBD->setMasterSource(nullptr);
    // The datasets go with the children, after this part of the form: what they still signal
    // must not reach it.
    for (QObject *source : { static_cast<QObject *>(dsDBG), static_cast<QObject *>(dsDBD) })
        if (source)
            source->disconnect(this);
    if (FtRec)
        FtRec->AfterOpen = nullptr;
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
    DBG->filterColumnFor = [this](db::Field *field) { return FilterColumnOf(field); };
    // The list is narrowed from its filter row.
    DBG->setFilterRowVisible(true);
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
    Panel5 = newFrame(Panel3, QStringLiteral("Panel5"));
    panel3Layout->insertWidget(0, Panel5);
    LC = new QWidget(TSR);
    LC->setObjectName(QStringLiteral("LC"));
    LCLayout = new QGridLayout(LC);
    LC->setVisible(false);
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
    // Its caption names the date column of a new FORMLAR row: empty in the base form.
    PStdT = new QToolBar(this);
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
    SDTP1Item = PStdT->addWidget(SDTP1);
    auto *lastLabel = new QLabel(QStringLiteral("Son Tarih"), PStdT);
    lastLabel->setObjectName(QStringLiteral("SDTP2Caption"));
    PStdT->addWidget(lastLabel);
    SDTP2 = new QDateEdit(PStdT);
    SDTP2->setObjectName(QStringLiteral("SDTP2"));
    SDTP2->setCalendarPopup(true);
    SDTP2->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    SDTP2Item = PStdT->addWidget(SDTP2);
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
    for (QAction *a :
        { AExceleGonder, ATextGonder, AHTMLGonder, AXMLGonder, AVoExcel, ARaporlama })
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
        // Copies: clang 14 cannot capture a structured binding.
        QMenu *m = menu;
        grid::GridView *v = view;
        v->tableView()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(v->tableView(), &QWidget::customContextMenuRequested, m,
            [m, v](const QPoint &at) { m->popup(v->tableView()->viewport()->mapToGlobal(at)); });
    }
}

// Every action and control of the form is bound here, once.
void TFStdDev::connectHandlers()
{
    auto on = [this](QAction *action, void (TFStdDev::*slot)()) {
        connect(action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    };
    on(AEkle, &TFStdDev::AEkleExecute);
    on(AYenile, &TFStdDev::AYenileExecute);
    on(ASil, &TFStdDev::ASilExecute);
    on(ASec, &TFStdDev::ASecExecute);
    on(ACogalt, &TFStdDev::ACogaltExecute);
    connect(ADetay, &QAction::triggered, this, [this] { ADetayExecute(ADetay); });
    connect(AYazdir, &QAction::triggered, this,
        [this] { links::RunFormOutput(this, QStringLiteral("AYazdir")); });
    connect(AListele, &QAction::triggered, this,
        [this] { links::RunFormOutput(this, QStringLiteral("AListele")); });
    on(AFilitre, &TFStdDev::AFilitreExecute);
    on(Kapat, &TFStdDev::KapatExecute);
    on(AYetkiler, &TFStdDev::AYetkilerExecute);
    on(AYetkiler2, &TFStdDev::AYetkilerExecute);
    on(AKayitGecmisi, &TFStdDev::AKayitGecmisiExecute);
    on(AKayitGecmisi2, &TFStdDev::AKayitGecmisiExecute);
    // Printing and the exports belong to the output unit of the form.
    for (QAction *a :
        { ARaporlama, AExceleGonder, ATextGonder, AHTMLGonder, AXMLGonder, AVoExcel }) {
        connect(a, &QAction::triggered, this,
            [this, a] { links::RunFormOutput(this, a->objectName()); });
    }
    on(AFormTasKaydet, &TFStdDev::ListeAlanlariniKaydet);
    on(AKolonTasSifirla, &TFStdDev::AKolonTasSifirlaExecute);
    on(AFormSil, &TFStdDev::AFormSilExecute);
    on(AExceldenOku, &TFStdDev::AExceldenOkuExecute);
    on(AFormTasAc, &TFStdDev::AFormTasAcExecute);
    on(ATumunuSec, &TFStdDev::ATumunuSecExecute);
    on(ATumBirak, &TFStdDev::ATumBirakExecute);
    on(AOtoKolonGenis, &TFStdDev::AOtoKolonGenisExecute);
    on(ARecSatirSil, &TFStdDev::ARecSatirSilExecute);
    on(AKaydet, &TFStdDev::AKaydetExecute);
    on(AEkranaSig, &TFStdDev::AEkranaSigExecute);
    on(ADexcel, &TFStdDev::ADexcelExecute);
    on(ADgeri, &TFStdDev::ADgeriExecute);
    on(ADYenile, &TFStdDev::ADYenileExecute);
    on(ADYazdir, &TFStdDev::ADYazdirExecute);
    on(AZorunlu, &TFStdDev::AZorunluExecute);
    on(AFormDizayn, &TFStdDev::AFormDizaynExecute);
    on(AShowSQL, &TFStdDev::AShowSQLExecute);
    on(AOnceki, &TFStdDev::AOncekiExecute);
    on(ASonraki, &TFStdDev::ASonrakiExecute);
    on(ACopyClip, &TFStdDev::ACopyClipExecute);
    on(AOtoEdit, &TFStdDev::AOtoEditExecute);
    on(ADilTablo, &TFStdDev::ADilTabloExecute);
    on(AIlkKayit, &TFStdDev::AIlkKayitExecute);
    on(ASonKayit, &TFStdDev::ASonKayitExecute);
    on(AGor, &TFStdDev::AGorExecute);
    on(AGruplama, &TFStdDev::AGruplamaExecute);
    on(AAltBilgi, &TFStdDev::AAltBilgiExecute);
    on(AGrupAltBilgi, &TFStdDev::AGrupAltBilgiExecute);
    on(AGFilitre, &TFStdDev::AGFilitreExecute);
    on(ABelgeler, &TFStdDev::ABelgelerExecute);
    on(AHizliMod, &TFStdDev::AHizliModExecute);
    on(AFormCalismaParametreleri, &TFStdDev::btnFormCalismaParametreleriClick);
    on(AFormBoyutlariniKaydet, &TFStdDev::btnFormBoyutlariniKaydetClick);
    on(BBDosyadanOku, &TFStdDev::BBDosyadanOkuClick);
    connect(btnVazgec, &QAction::triggered, this, [this] { BtnVazgecClick(btnVazgec); });

    connect(BESubelerButton, &QAction::triggered, this, &TFStdDev::BESubelerPropertiesButtonClick);
    connect(bbislem, &QMenu::aboutToShow, this, &TFStdDev::bbislemPopup);
    connect(mnuDateSetter, &QMenu::triggered, this, &TFStdDev::mnuDatePeriodsClick);
    connect(BBBuay, &QAction::triggered, this, &TFStdDev::BBBuayClick);
    connect(bbOncekGun, &QAction::triggered, this, &TFStdDev::bbOncekGunClick);
    connect(SDTP1, &QDateEdit::dateChanged, this, &TFStdDev::SDTP1Change);
    connect(TabG, &QTabBar::currentChanged, this, &TFStdDev::TabGChange);

    connect(DBG, &grid::GridView::filterBeforeChange, this,
        &TFStdDev::DBGDataControllerFilterBeforeChange);
    connect(DBG, &grid::GridView::sortingChanged, this, &TFStdDev::DBGDataControllerSortingChanged);
    connect(DBG, &grid::GridView::rowDoubleClicked, this, &TFStdDev::DBGDblClick);
    connect(DBG, &grid::GridView::editKeyPressed, this, &TFStdDev::DBGEditKeyDown);
    for (grid::GridView *view : { DBG, RDBD, DBD })
        connect(view, &grid::GridView::focusedRowChanged, this, &TFStdDev::DBGFocusedItemChanged);

    tDBG->AfterScroll = [this](db::DataSet &) { tDBGAfterScroll(); };
    tDBG->AfterOpen = [this](db::DataSet &) { tDBGAfterOpen(); };
    tDBG->AfterCancel = [this](db::DataSet &) { tDBGAfterCancel(); };
    connect(dsDBG, &db::DataSource::stateChanged, this, &TFStdDev::dsDBGStateChange);
    connect(dsDBG, &db::DataSource::stateChanged, this, &TFStdDev::UpdateActionStates);
    connect(dsDBG, &db::DataSource::scrolled, this, &TFStdDev::UpdateActionStates);
    connect(dsDBG, &db::DataSource::dataChanged, this, &TFStdDev::UpdateActionStates);
    connect(PC, &QTabWidget::currentChanged, this, &TFStdDev::UpdateActionStates);
    qApp->installEventFilter(this);
}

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

namespace {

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
    return FSDM ? FSDM->ReadConfig(section, key, def) : def;
}

void trace(const QString &step)
{
    if (FSDM)
        FSDM->SqlMonitorTrace(step);
}

QString text(db::DataSet *row, const char *column)
{
    db::Field *f = row ? row->findField(QString::fromLatin1(column)) : nullptr;
    return f ? f->asString() : QString();
}

int number(db::DataSet *row, const char *column)
{
    db::Field *f = row ? row->findField(QString::fromLatin1(column)) : nullptr;
    return f && !f->isNull() ? f->asInteger() : 0;
}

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
    return sys::turkish::asciiUpper(objectName());
}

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
    const bool on = config(QStringLiteral("Genel"),
                        QStringLiteral("Ayni Anda Acilan Programlarda Renk Ayrimi Kullaniliyor"),
                        QStringLiteral("0"))
        == QLatin1String("1");
    const QColor colour = on ? StdBarColour(BarColourIndex) : QColor();
    for (QToolBar *bar : { BMBarSmlStd, BMBarCaption }) {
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
    if (m_formCreated)
        return;
    m_formCreated = true;
    trace(QStringLiteral("FormCreate_1 "));
    TRecDDSET = tDBG;
    PC->setCurrentIndex(0);
    trace(QStringLiteral("FormCreate_2 "));
    if (FormKey() == QLatin1String("FSTDDEV") && !TableListFormName.isEmpty())
        setObjectName(TableListFormName);

    trace(QStringLiteral("FormCreate_3 "));
    SetDateRange(SDTP1Tag);
    if (db::DataSource *source = DBG->dataSource())
        if (auto *listSet = qobject_cast<TDDSet *>(source->dataSet()))
            tGrid = listSet;
    if (tGrid != tDBG && tDBG->connection() && tGrid->connection() != tDBG->connection())
        tGrid->setConnection(tDBG->connection());
    if (RDBD->dataSource() && RDBD->dataSource()->dataSet())
        setRecordDataSet(RDBD->dataSource()->dataSet());
    if (DBD->dataSource() && DBD->dataSource()->dataSet())
        tDetay = qobject_cast<TDDSet *>(DBD->dataSource()->dataSet());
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
    if (!DETAYTABLO.isEmpty()) {
        TDBD->close();
        TDBD->seteTableName(DETAYTABLO);
        TDBD->setMasterSource(dsDBG);
        TDBD->seteFilter(DETAYKEY + QStringLiteral("=:") + MASTERKEY);
        dsDBD->setDataSet(TDBD);
        DBD->setDataSource(dsDBD);
        tDetay = TDBD;
    }
    FormTasariminiYukle();

    trace(QStringLiteral("FormCreate_6 "));
    PrepareTabs();

    trace(QStringLiteral("FormCreate_7 "));
    TFormML::FormCreate();
    if (FSDM)
        for (QAction *button : { mnuSInsert, mnuSEdit, mnuSPrint, mnuSDelete, mnuSSelectRecord,
                 mnuSClone, mnuSDetail, btnKaydet, btnVazgec, mnuMenuItem3 })
            FSDM->ApplyMenuShortcut(button);

    trace(QStringLiteral("FormCreate_8 "));
    WireConstantsLookups();
    ApplyBarColours();
}

void TFStdDev::FormTasariminiYukle()
{
    // Read so that the setting exists; the base form has no design to load.
    config(QStringLiteral("Tasarim"), QStringLiteral("Form Tasarimi Aktif"), QStringLiteral("1"));
}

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
           << QString::number(DBG->editing() ? 1 : 0)
           << QString::number(DBD && DBD->editing() ? 1 : 0) << q(tGrid->eTableName())
           << q(tGrid->eFilter().left(150)) << q(tGrid->eColumns().left(100))
           << q(tGrid->eOrder().left(15)) << TFSDM::FloatToSqlText(width())
           << TFSDM::FloatToSqlText(height()) << q(PStdT->windowTitle())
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
    if (StdKayitFormCaption.isNull())
        StdKayitFormCaption = windowTitle();
    if (StdDetayFormCaption.isNull())
        StdDetayFormCaption = windowTitle();

    delete qForm;
    qForm = new db::Query(this);
    qForm->setObjectName(QStringLiteral("qForm"));
    // The design's captions, until a definition row gives its own.
    if (CTSG.isEmpty())
        CTSG = windowTitle();
    if (CTSR.isEmpty())
        CTSR = StdKayitFormCaption;
    if (CTSD.isEmpty())
        CTSD = StdDetayFormCaption;

    db::DataSet *row = qForm;
    // A definition row that cannot be read or written (a database without FORMLAR, a locked
    // file) has been reported by the query services; the form still opens on its design.
    try {
        bool found = FSDM->OpenQueryInto(row,
            QStringLiteral("SELECT * FROM FORMLAR WITH(NOLOCK) WHERE FORMADI=")
                + TFSDM::SqlQuoted(FormKey()));
        if (!found) {
            if (!qForm->active() && qForm->connection() && !qForm->connection()->isOpen())
                return; // the table could not be read: the design values stay
            FSDM->RunSqlTraced(FormInsertSql());
            found = FSDM->OpenQueryInto(row,
                QStringLiteral("SELECT  * FROM FORMLAR WITH(NOLOCK) WHERE FORMADI=")
                    + TFSDM::SqlQuoted(FormKey()));
            if (!found)
                return;
        }
    } catch (const ui::SilentAbort &) {
        return;
    } catch (const std::exception &e) {
        FSDM->ShowMsg(TFSDM::ErrorText(e));
        return;
    }

    KayitSayfasiAktif = number(qForm, "KAYITSAYFASIAKTIF") == 1;
    DETAYTABLO = text(qForm, "DETAYTABLO");
    DETAYKEY = text(qForm, "DETAYKEY");
    MASTERKEY = text(qForm, "MASTERKEY");
    db::Field *design = qForm->findField(QStringLiteral("TASARIMAKTIF"));
    TasarimAktif = !design || design->isNull() || design->asInteger() == 1;

    const int state = number(qForm, "WSTATE");
    if (state == 2) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        const int w = number(qForm, "WIDTH");
        const int h = number(qForm, "HEIGHT");
        if (w > 100 && h > 100)
            resize(w, h);
        else if (w > 100)
            resize(w, height());
        else if (h > 100)
            resize(width(), h);
        if (!QCoreApplication::applicationFilePath().contains(QLatin1String("YBX"))
            && config(QStringLiteral("Sistem"),
                   QStringLiteral("Ana Ekranda Formlar ToolBar Altinda Kalsın"),
                   QStringLiteral("1"))
                == QLatin1String("1")) {
            QMainWindow *main = stationMainWindow();
            if (main && main->findChild<QWidget *>(QStringLiteral("MainImage")))
                move(50, 150);
        }
    }

    const QString list = text(qForm, "LBASLIK");
    const QString record = text(qForm, "KBASLIK");
    const QString detail = text(qForm, "DBASLIK");
    CTSG = FSDM->TranslateOrKeep(list, false);
    CTSR = record != list ? FSDM->TranslateOrKeep(record, false) : CTSG;
    CTSD = detail != list ? FSDM->TranslateOrKeep(detail, false) : CTSG;

    FormMaxKayitSayisi = text(qForm, "MAXKAYIT");
    ListeGirisi = number(qForm, "LGIRIS") == 1;
    DBG->setEditing(ListeGirisi);
    DBG->setInserting(ListeGirisi);
    if (DBD) {
        DBD->setEditing(number(qForm, "DGIRIS") == 1);
        DBD->setInserting(number(qForm, "DGIRIS") == 1);
    }

    TarihFilitrelemeAlani = text(qForm, "TARIHALANI");
    TarihFiltresiAktif = !TarihFilitrelemeAlani.isEmpty();
    SDTP1Tag = number(qForm, "TARIHARALIGI");
    SetDateRange(SDTP1Tag);
    PStdT->setVisible(TarihFiltresiAktif);

    FilitrelemeAlani = text(qForm, "TABALAN");
    TabGenisligi = number(qForm, "TABGENISLIK");
    TabSql = text(qForm, "TABSQL");
    Tabs = text(qForm, "TABS");

    ZorunluAlan = text(qForm, "ZORUNLUALAN");
    markRequiredFields();
    applyLabels(text(qForm, "ETIKETLER"));
}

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
    if (!tGrid || !tGrid->active())
        return;
    const auto fields = tGrid->fields();
    for (db::Field *f : fields)
        f->setRequired(IsRequiredName(ZorunluAlan, f->fieldName()));
}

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
        if (QObject *control = findChild<QObject *>(name))
            setControlText(control, pair.mid(eq + 1));
    }
}

void TFStdDev::FormShow()
{

    trace(QStringLiteral("FormShow_1  "));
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
        BESubeler->setText(UserBranchCodes);
    PC->tabBar()->hide();

    trace(QStringLiteral("FormShow_4  "));
    openListOnShow();

    trace(QStringLiteral("FormShow_5  "));
    AlanlariOku();

    trace(QStringLiteral("FormShow_6  "));
    Secildi = false;
    pruneFormPages();

    trace(QStringLiteral("FormShow_7  "));
    QWidget *target = page(AP);
    if (!target)
        target = TSG;
    PC->setCurrentWidget(target);
    const int shown = pageIndex();
    mnuFormCaption->setText(shown == 0 ? CTSG : CTSD_Olustur());
    if (shown == 0) {
        DBG->focusFirstVisibleColumn();
        // With the filter row shown, typing starts a filter.
        if (DBG->filterRowVisible())
            for (QWidget *w : DBG->findChildren<QWidget *>())
                if (w->inherits("grid::FilterRow")) {
                    if (QWidget *first = firstFocusable(w))
                        first->setFocus();
                    break;
                }
    } else if (shown == 1) {
        setListAutoEdit(true);
        if (QWidget *first = firstFocusable(TSR))
            first->setFocus();
    }
    if (shown == 2)
        ADetayExecute(this);

    trace(QStringLiteral("FormShow_8  "));
    if (FSDM)
        Yetkilendirme(FSDM->UserG, windowTitle(), StdMenu);

    trace(QStringLiteral("FormShow_9  "));
    TFormML::FormShow();
    if (FSDM)
        FSDM->RecordFormCaption(windowTitle());
    trace(QStringLiteral("FormShow_10  "));
    UpdateActionStates();
}

QWidget *TFStdDev::firstFocusable(QWidget *container)
{
    const auto children = container->findChildren<QWidget *>();
    for (QWidget *w : children)
        if (w->focusPolicy() & Qt::TabFocus && w->isEnabled() && w->isVisibleTo(container))
            return w;
    return nullptr;
}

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
        resize(std::max(width(), target->width()), std::max(height(), target->height()));
        move(target->mapToGlobal(QPoint(0, 0)).x(),
            target->mapToGlobal(QPoint(0, 0)).y() + captionHeight);
        return;
    }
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
    if (tGrid->active() || (tGrid->commandText().isEmpty() && tGrid->eTableName().isEmpty()))
        return;
    tGrid->SetFiltered(false);
    tGrid->SetFilterText(QString());
    if (!tGrid->eNotClrCT())
        tGrid->setCommandText(QString());

    QString failure;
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
                    failure = TFSDM::ErrorText(again);
                }
                return false;
            }
            // Shown, then the opening ends like a silent stop.
            const QString message = TFSDM::ErrorText(e);
            if (FSDM)
                FSDM->ShowMsg(message);
            failure = ui::SilentAbort().message();
        }
        return false;
    };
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
    if (TnmFile2.isEmpty() || !QFile::exists(TnmFile2))
        return;
    ini::IniFile layouts(TnmFile2);
    // A form shown again has lost its empty record and detail pages.
    for (grid::GridView *view : { DBG, RDBD, DBD }) {
        if (!view || !view->dataSource() || !view->dataSource()->dataSet())
            continue;
        const QString section = view->objectName();
        if (!layouts.sectionExists(section))
            continue;
        view->restoreLayout(layouts, section);
        // The footers come back with the totals they show.
        if (layouts.valueExists(section, QStringLiteral("Footer"))) {
            const bool footer = layouts.readBool(section, QStringLiteral("Footer"));
            if (view == DBG) {
                AAltBilgi->setChecked(footer);
                AAltBilgiExecute();
            } else {
                view->setFooterVisible(footer);
            }
        }
        if (view == DBG && layouts.valueExists(section, QStringLiteral("GroupFooters"))) {
            AGrupAltBilgi->setChecked(layouts.readBool(section, QStringLiteral("GroupFooters")));
            AGrupAltBilgiExecute();
        }
    }
}

void TFStdDev::pruneFormPages()
{
    if (DETAYTABLO.isEmpty() && TSD && DBD && !DBD->dataSource()) {
        // The detail grid goes with its page.
        delete TSD;
        TSD = nullptr;
        cxStdDGrid = nullptr;
        DBD = nullptr;
    }
    if (TSR && !KayitSayfasiAktif) {
        auto widgets = [](QWidget *w) {
            int n = 0;
            for (QObject *c : w->children())
                if (c->isWidgetType())
                    ++n;
            return n;
        };
        // Only the design's own controls: Panel3 holds the record grid, PAltToplam and
        // Panel5; the page holds Panel3 and LC. Controls put in Panel5 keep the page too.
        if (widgets(Panel3) <= 4 && widgets(TSR) <= 2 && LC->isHidden() && widgets(Panel5) == 0) {
            delete TSR;
            TSR = nullptr;
            Panel3 = nullptr;
            cxStdRGrid = nullptr;
            RDBD = nullptr;
            PAltToplam = nullptr;
            Panel5 = nullptr;
            LC = nullptr;
            LCLayout = nullptr;
        }
    }
    if (cxStdRGrid && RDBD)
        cxStdRGrid->setVisible(RDBD->dataSource() != nullptr);
}

void TFStdDev::FormResize()
{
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
    move(10, 100);
    QMainWindow *main = stationMainWindow();
    if (!main)
        return;
    int h = height();
    int w = width();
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
    if (QMainWindow *main = stationMainWindow())
        if (auto *tabs = main->findChild<QTabBar *>(QStringLiteral("PCForms")))
            tabs->setCurrentIndex(-1);
}

bool TFStdDev::FormCloseQuery()
{
    if (!isRecordPage() || !tGrid->active() || tGrid->state() == db::dsBrowse)
        return true;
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
    if (tGrid->active() && tGrid->state() != db::dsBrowse && FSDM) {
        if (FSDM->ConfirmMsg(
                QStringLiteral("Yaptığınız değişiklik kaydedilecektir emin misiniz?"))) {
            try {
                tGrid->post();
            } catch (const ui::SilentAbort &) {
            } catch (const std::exception &e) {
                FSDM->ShowMsg(TFSDM::ErrorText(e)
                    + QStringLiteral(" : Form Kapanacaktır ! Kayıt Yapılamadı."));
            }
        }
    }
    tGrid->close();
    if (FSDM)
        FSDM->SetStatusText(QString(), 0);
    if (TSD && DBD && DBD->dataSource() && tDetay) {
        try {
            if (tDetay->active() && tDetay->state() != db::dsBrowse)
                tDetay->cancel();
            tDetay->close();
        } catch (const std::exception &e) {
            if (FSDM)
                FSDM->ShowMsg(TFSDM::ErrorText(e) + QStringLiteral(" : Table Kapatılamıyor"));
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
    QPointer<TFStdDev> self(this);
    done(QDialog::Rejected);
    if (self && isVisible())
        event->ignore();
    else
        event->accept();
}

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
            BtnVazgecClick(Kapat);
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
    if (AP != 2) {
        PC->setCurrentWidget(TSG);
        PCChange(ADgeri);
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
    if (!FSDM || !FSDM->AskSystemPassword())
        return;
    links::OpenFormList(this, 1, QStringLiteral("FORMADI=") + TFSDM::SqlQuoted(FormKey()));
}

QString TFStdDev::SettingsFilter() const
{
    return QStringLiteral("PROGNAME=") + TFSDM::SqlQuoted(RunningProgramName)
        + QStringLiteral(" AND SECTIONSTR LIKE ")
        + TFSDM::SqlQuoted(windowTitle() + QLatin1Char('%'));
}

void TFStdDev::btnFormCalismaParametreleriClick()
{
    if (!FSDM || !FSDM->AskSystemPassword())
        return;
    links::OpenConfig(this, 0, SettingsFilter());
    FSDM->ClearConfigCache();
}

QString TFStdDev::FormSizeUpdateSql() const
{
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
    if (isVisible())
        FormResize();
}

void TFStdDev::changeEvent(QEvent *event)
{
    TFormML::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        FormDeactivate();
}

bool TFStdDev::belongsHere(QObject *watched) const
{
    auto *w = qobject_cast<QWidget *>(watched);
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
    for (QWidget *w = static_cast<QWidget *>(watched); w && w != this; w = w->parentWidget()) {
        if (auto *grid = qobject_cast<grid::GridView *>(w)) {
            // Also while the filter row has the keys.
            db::DataSet *set = grid->dataSet();
            if (!set || !set->active() || set->isEmpty())
                return true;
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
    QKeyEvent key(QEvent::KeyPress, delta > 0 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &key);
    return true;
}
