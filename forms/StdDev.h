#pragma once
// TFStdDev, the standard list, record and detail window: one class serves any table, driven by
// its FORMLAR row (written from the design on first creation). The list is narrowed only on the
// database side: grid filter, sort, date range, group tab and branch become SQL of tDBG.

#include "forms/FormMLU.h"
#include "platform/db/DataSet.h"
#include "platform/db/Dialect.h"
#include "platform/grid/FilterCriteria.h"

#include <QColor>
#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <exception>
#include <functional>
#include <memory>

class QAction;
class QKeyEvent;
class QMenuBar;
class TDDSet;

namespace db {
class DataSource;
} // namespace db
namespace grid {
class GridView;
}
namespace ini {
class IniFile;
}
namespace Ui {
class TFStdDev;
}

// The bars' colour table of "Ayni Anda Acilan Programlarda Renk Ayrimi Kullaniliyor", as
// blue-green-red values; 0xFFFFFFFF stands for the grey text colour.
extern const unsigned StdBarColours[15];
// Entry `index` of that table (invalid outside 0..14).
QColor StdBarColour(int index);

class TFStdDev : public TFormML
{
    Q_OBJECT
    // What the openers set and read back (ShowChildForm, ShowModalFormFiltered, ShowTableList).
    Q_PROPERTY(QString FCSRFilitre MEMBER FCSRFilitre)
    Q_PROPERTY(QString OrgEFilter MEMBER OrgEFilter)
    Q_PROPERTY(int AP MEMBER AP)
    Q_PROPERTY(bool Modal MEMBER Modal)
    Q_PROPERTY(bool SecModu MEMBER SecModu)
    Q_PROPERTY(bool Secildi MEMBER Secildi)
    Q_PROPERTY(QString CTSG MEMBER CTSG)
    Q_PROPERTY(QString CTSR MEMBER CTSR)
    Q_PROPERTY(QString CTSD MEMBER CTSD)
    Q_PROPERTY(QString StdKayitFormCaption MEMBER StdKayitFormCaption)
    Q_PROPERTY(QString StdDetayFormCaption MEMBER StdDetayFormCaption)
    Q_PROPERTY(bool KaydettenSonraKapatma MEMBER KaydettenSonraKapatma)
public:
    explicit TFStdDev(QWidget *parent = nullptr);
    ~TFStdDev() override;

    // The form's widgets and actions, each named as its component; descendants and callers
    // reach them as ui->name (forms/StdDevUi.h gives the type). Pages removed on showing are
    // null here.
    std::unique_ptr<Ui::TFStdDev> ui;
    // The list and detail datasets, children of the form like its widgets.
    db::DataSource *dsDBG = nullptr;
    TDDSet *tDBG = nullptr;
    db::DataSource *dsDBD = nullptr;
    TDDSet *TDBD = nullptr;
    // Header and footer texts of the grid print, set when shown.
    QString dxStdCPLink1PageFooter;
    QString dxStdCPLink1PageHeader;
    // The items the bars hold their editors by, and the branch editor's button.
    QAction *BESubelerItem = nullptr;
    QAction *BESubelerButton = nullptr;
    QAction *SDTP1Item = nullptr;
    QAction *SDTP2Item = nullptr;
    // The range code of the date editors.
    int SDTP1Tag = 0;
    // "Bugün" .. "Bu Yıl" of the date range menu.
    QList<QAction *> mnuDatePeriods;
    // The form's standard actions, in its order.
    QList<QAction *> StdActList;

    // ---- public fields ----
    QString FBelgeBelgeNo;
    QString FOzelYazdirDizin;
    int YazdirRecId = 0;
    db::DataSet *qForm = nullptr; // the FORMLAR row
    ini::IniFile *IniFile = nullptr;
    bool YetkiEkle = true;
    bool YetkiYenile = true;
    bool YetkiSil = true;
    bool YetkiSec = true;
    bool YetkiCogalt = true;
    bool YetkiYazdir = true;
    bool YetkiListele = true;
    bool YetkiDetay = true;
    bool TasarimAktif = true;
    bool KayitSayfasiAktif = false;
    QString DETAYTABLO;
    QString DETAYKEY;
    QString MASTERKEY;
    QString FormMaxKayitSayisi;
    bool HareketEttir = false;
    bool BoyutunuDegistir = false;
    QString HareketEden;
    QPoint Pnesne, PNesneBoyut, PnesneLbl, Pilk, Pson;
    QObject *FBelge = nullptr;
    bool Modal = false;
    QString TnmFile;
    QString TnmFile2;
    QString RaporDizin;
    QString ws;
    int PMargin = 0;
    QString FieldEditButton;
    QString FieldDown;
    QString FCSRFilitre;
    QString FilitrelemeAlani;
    QString TarihFilitresi;
    QString TabFilitresi;
    int TabGenisligi = 0;
    QString TabSql;
    QString Tabs;
    bool TarihFiltresiAktif = false;
    bool TarihFiltreAlanSaatIceriyor = false;
    QString TarihFilitrelemeAlani;
    QString CTSG;
    QString CTSR;
    QString CTSD;
    int AP = 0; // 0 list page, 1 record page, 2 detail page
    bool tAcik = false;
    bool tAcikD = false;
    bool SecModu = false;
    bool Secildi = false;
    QString User;
    QString UserAdi;
    bool DeletingItems = false;
    bool LogAktif = false;
    QString IslemMode;
    QString FormBaslik;
    QString AllTab;
    Qt::KeyboardModifiers ShiftDurumu;
    QString SonFilitre;
    QString StdKayitFormCaption;
    QString StdDetayFormCaption;
    QString ZorunluAlan;
    // LGIRIS of the FORMLAR row is 1 (entry in the list grid allowed); true without a row.
    bool ListeGirisi = true;
    QStringList ZorunluAlanlar;
    QString OrgEFilter;
    bool KaydetYeni = false;
    bool Browser = false;
    TDDSet *tGrid = nullptr;
    // Captions of the list's columns by field name (upper case), for fields that have none of
    // their own once the list opens.
    QHash<QString, QString> FieldCaptions;
    TDDSet *tDetay = nullptr;
    QWidget *AktifGrid = nullptr;
    grid::GridView *AktifTblView = nullptr;
    db::DataSet *AktifTable = nullptr;
    bool KaydettenSonraKapatma = false;

    // The grid filter's WHERE text (also set by the filter handler).
    QString FGridFilter;

    // The FORMLAR key: the form name with a to z raised.
    QString FormKey() const;
    // The INSERT of a default FORMLAR row from the design.
    QString FormInsertSql() const;
    // "Form Boyutlarını Kaydet"'s UPDATE of the current size and state.
    QString FormSizeUpdateSql() const;
    // The CONFIG filter of "Form Çalışma Parametreleri".
    QString SettingsFilter() const;
    // True when `field` is one of the comma-separated names of `required`.
    static bool IsRequiredName(const QString &required, const QString &field);

    // The page shown (0 list, 1 record, 2 detail), whatever pages were removed.
    int pageIndex() const;
    // The widget of page 0/1/2, or null once removed.
    QWidget *page(int index) const;
    bool isListPage() const { return pageIndex() == 0; }
    bool isRecordPage() const { return pageIndex() == 1; }
    bool isDetailPage() const { return pageIndex() == 2; }
    // The record grid is shown on the record page.
    bool recordGridVisible() const;
    // Automatic editing of the list's data source: typing in a bound control starts an edit.
    void setListAutoEdit(bool on);
    bool listAutoEdit() const;

    // ---- list, filter and rights (StdDev_List.cpp) ----
    // The engine the SQL texts are written for (the company connection's).
    const db::Dialect &dialect() const;
    // The grid's criteria as WHERE text (the filter row and box of the list view).
    QString GridFilterSql(const db::Dialect &dialect) const;
    // The branch condition for the given codes on the list dataset's fields.
    QString BranchConditionFor(const QString &codes) const;
    // The branch codes as the editor shows them ("S1, S2") from their stored list (",S1,S2,").
    static QString BranchCodesShown(const QString &codes);
    // The editor's branches as the stored list (",S1,S2,"); empty without a choice.
    QString BranchCodes() const;
    // The branch condition of the editor, bounded by the user's branches when it is empty.
    QString BranchCondition() const;
    // The date-range condition of the two editors.
    QString DateCondition(const db::Dialect &dialect) const;
    // Grid filter, date and tab conditions joined (updates TarihFilitresi).
    QString UserCondition(const db::Dialect &dialect);
    // eTop for a user condition: empty (no limit) when there is one, else FormMaxKayitSayisi.
    QString RecordLimit(const QString &where) const;
    // The filter facts of a list column (the contains search of MADI1 and VNO).
    grid::FilterColumn FilterColumnOf(db::Field *field) const;
    // Sets SDTP1/SDTP2 from a range code (1 today, 2 this month, 3 this year, 4 rest of month).
    void SetDateRange(int code);
    // "Bugün", "Bu Hafta", "Bu Ay", "Geçen Ay", "Bu Yıl" as the two dates.
    static bool PeriodDates(const QString &period, const QDate &today, QDate &from, QDate &to);
    // The tab condition of one tab caption (empty for "HEPSI"/"ALL"); false when a numeric
    // value is not a number.
    bool TabCondition(const QString &caption, QString &condition, const db::Dialect &dialect) const;
    void PrepareTabs();
    void UpdateActionStates();
    void AktifGridBul();
    void AktifTblViewBul();
    void AktifTableBul();
    // Opened on the list page, a row being edited or inserted with changes is posted before the
    // list is read again; a failure stops with "Kayıt yapılamadı : %s".
    void PostBeforeFilter();
    // The text the show-SQL message gives.
    QString ShowSqlText() const;

    // ---- column layouts, form-design reset and spreadsheet paste (StdDev_Layout.cpp) ----
    static constexpr int MaxPastedCells = 50;
    static constexpr int MaxPastedCellLength = 100;
    // Tab-separated lines as cells, each cut to MaxPastedCellLength; a line with more than
    // MaxPastedCells cells throws errors::InvalidInput naming it.
    static QList<QStringList> PastedCells(const QString &text);
    // Stores the layouts of DBG, DBD and RDBD into TnmFile2 and the list's captions beside it.
    void ListeAlanlariniKaydet();
    void AKolonTasSifirlaExecute();
    void AFormSilExecute();
    void AExceldenOkuExecute();
    // Rows pasted from a spreadsheet into the record grid (record page) or the list, each added
    // and saved as "Ekle" and "Kaydet" do; all stored in one transaction or none.
    void ExceldenOku(const QString &pasted);
    // Restores the layouts of TnmFile2 (when there is one) on the form's views.
    void AlanlariOku();
    // The state name of the first status-bar panel.
    static QString DataSetStateText(int state);

public slots:
    // ---- the eight virtuals, in slot order (1, 2, 4, 5 live in StdDev_Record.cpp) ----
    virtual void BtnVazgecClick(QObject *Sender = nullptr);
    virtual void RecordShow();
    virtual void RecordNoShow();
    virtual void PCChange(QObject *Sender = nullptr);
    virtual void ADetayExecute(QObject *Sender = nullptr);
    virtual void Filitrele();
    virtual void UpdateBatch_DigerDetayTablolar() { }
    virtual void CancelBatch_DigerDetayTablolar() { }

    // ---- definitions and opening (StdDev.cpp) ----
    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    void FormDestroy() override;
    void FormResize();
    void FormDeactivate();
    // False keeps the form open.
    bool FormCloseQuery();
    void ReadFormValues();
    virtual void FormTasariminiYukle();
    void KapatExecute();
    void ADgeriExecute();
    void AFormTasAcExecute();
    void btnFormCalismaParametreleriClick();
    void btnFormBoyutlariniKaydetClick();
    void AFormDizaynExecute() { } // the design switch has no work in the base form
    // Bar colours of "Ayni Anda Acilan Programlarda Renk Ayrimi Kullaniliyor".
    void ApplyBarColours();

    // ---- list, filter and rights (StdDev_List.cpp) ----
    void AFilitreExecute();
    void DBGDataControllerFilterBeforeChange();
    void DBGDataControllerSortingChanged();
    void DBGDblClick();
    void DBGEditKeyDown(QKeyEvent *event, bool *handled);
    void DBGFocusedItemChanged();
    void tDBGAfterScroll();
    void tDBGAfterOpen();
    void dsDBGStateChange();
    void Yetkilendirme(const QString &UG, const QString &FC, QMenuBar *SMenu);
    void AIlkKayitExecute();
    void AOncekiExecute();
    void ASonrakiExecute();
    void ASonKayitExecute();
    void AGruplamaExecute();
    void AAltBilgiExecute();
    void AGrupAltBilgiExecute();
    void AGFilitreExecute();
    void AHizliModExecute();
    void AOtoKolonGenisExecute();
    void AEkranaSigExecute();
    void ATumunuSecExecute();
    void ATumBirakExecute();
    void ACopyClipExecute();
    void AOtoEditExecute();
    void BESubelerPropertiesButtonClick();
    void bbislemPopup();
    void ADilTabloExecute();
    void AShowSQLExecute();
    void AYetkilerExecute();
    void mnuDatePeriodsClick(QAction *item);
    void BBBuayClick();
    void bbOncekGunClick();
    void SDTP1Change();
    void TabGChange(int index);

    // ---- Record editing and details (StdDev_Record.cpp) ----
public:
    QVariant OldRecord[301];
    // The constants section ("DATASET.FIELD") the last lookup combo over TSABITLER asked for;
    // the constants form reads it.
    static QString ConstantsSection;
    // Field names "Kopyala" leaves empty.
    void AddCloneIgnore(const QString &name);
    // The record/detail caption: the text of the list field named CTSD, else CTSR.
    QString CTSD_Olustur() const;
    // The record grid's dataset (the dataset of RDBD); installs the insert hook.
    db::DataSet *recordDataSet() const { return FtRec; }
    void setRecordDataSet(db::DataSet *dataset);
    // The detail grid's dataset, or the design's detail dataset when it has a table or a
    // command; null for a form without a detail.
    db::DataSet *detailDataSet() const;
    // Wires the lookup combos over TSABITLER of the form, and the record and detail grids'
    // own signals and buttons (once).
    void WireConstantsLookups();
    // A post error of the list dataset: the counter repair offer and the message; always ends
    // the operation.
    [[noreturn]] void tDBGPostError(db::DataSet &dataset, const std::exception &error);
    // Posts the list dataset; a failure goes to tDBGPostError.
    void PostListDataSet();

    // What a database error is, by the engine's code.
    enum TDbFault { dfOther, dfReference, dfDuplicateKey };
    static TDbFault DbFaultOf(const std::exception &error);
    // The table whose rows refer to `table`, as the error or the catalogue names it.
    static QString ReferringTable(const std::exception &error, const QString &table);
    // A record key as one file-name component (no separators, wildcards or dot names).
    static QString SafeFileNameComponent(const QString &key);
    // The documents folder and name filter of the current record.
    void DocumentsPlace(QString &folder, QString &nameFilter);
    // The record-history filter of the first field of `dataset`.
    static QString RecordHistoryFilter(db::DataSet *dataset);
    // The condition that narrows TSABITLER to a combo's section.
    static QString ConstantsCondition(const QString &section);

public slots:
    void AEkleExecute();
    void AYenileExecute();
    void AGorExecute();
    void ASilExecute();
    void ACogaltExecute();
    void ASecExecute();
    void AKaydetExecute();
    void ZorunluAlanKontrol();
    void AZorunluExecute();
    void tDBGAfterCancel();
    void ADYenileExecute();
    void ADYazdirExecute();
    void ADexcelExecute();
    void RDBDDblClick();
    void ARecSatirSilExecute();
    void BBDosyadanOkuClick();
    void RDBDNavigatorButtonsButtonClick(int button, bool *done);
    void DBDNavigatorButtonsButtonClick(int button, bool *done);
    void AKayitGecmisiExecute();
    void ABelgelerExecute();
    // published handlers for descendants' designs
    void KayitSil();
    void CloneRecClick();
    void BtnDEkleClick();
    void BtnDSilClick();
    void BtnDCogaltClick();
    void BtnDExcelClick();
    void DBDExit();
    void RDBDEnter();
    void KYazClick();
    void DBGCellDblClick();
    void BtnPostClick();
    void SpeedButton2Click();
    void cxBtnHazirlaClick();
    void KaytTarihesiLog1Click();
    void YetkiTanmlar1Click();
    void elefonRehberi1Click();
    void HesapMakinesi1Click();
    void Manual1Click();
    void LanguageDesign1Click();
    void HepsiniSe1Click();
    void mnuTarihEsitleClick();
    void mnuilktarihesitleClick();
    void PersianDateExit();
    void RaporFormat1Click();
    void YazdrFormat1Click();
    void DetayRaporFormu1Click();
    void DetayYazdrFormu1Click();
    void ReportClick();
    void ADizaynExecute() { }
    void NavButtonDuzenle() { }

protected:
    QStringList FIgnoreList;
    db::DataSet *FtRec = nullptr;
    db::DataSet::Event tRecOrgBeforeInsert;
    void tRecBeforeInsert(db::DataSet &dataset);

private:
    // Copies the current row of `source` into a new row, as "Kopyala" does.
    void copyCurrentRow(db::DataSet *source, const QStringList &ignore, bool autoIncOnly);
    // Deletes the selected rows of the list after the count question.
    void deleteSelectedListRows();
    void deleteSelectedRows(grid::GridView *view, db::DataSet *dataset);
    void openRecordHistory(db::DataSet *dataset);
    void filterConstants(QObject *combo);
    void constantsKey(QObject *combo);
    void commitEditors();
    void clearOldRecord();
    bool m_recordWired = false;
    // ---- end Record ----

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;
    // The form previews keys; true when the key was used.
    bool FormKeyDown(QWidget *focus, QKeyEvent *event);
    // Mouse wheel over the form's grids steps the current row like Up/Down.
    bool AppEventMessage(QObject *watched, QEvent *event);

private:
    void setLayoutFileNames();
    void takeViewDataSets();
    void bindDetailTable();
    void applyMenuShortcuts();
    void keepDesignCaptions();
    // The FORMLAR row, written from the design when missing; false when there is none.
    bool openFormDefinition();
    void readPagesAndDetail();
    void applyStoredPlacement();
    void readCaptions();
    void readEntryModes();
    void readFilters();
    void hideNonModal();
    bool belongsHere(QObject *watched) const;
    static QWidget *firstFocusable(QWidget *container);
    void createDataSets();
    void prepareViews();
    void placeBarEditors();
    void collectActions();
    void wireDropDowns();
    void wireGridMenus();
    void connectActions();
    void connectControls();
    void openListOnShow();
    void pruneFormPages();
    void applyFormSize();
    void placeOverMainWindow();
    void applyLabels(const QString &labels);
    void markRequiredFields();
    // Enter as Tab, Home/End, Ctrl keys of the list.
    bool handleEnterKey(QWidget *focus, QKeyEvent *event);
    bool comboKey(QWidget *focus, QKeyEvent *event);
    void moveList(void (db::DataSet::*move)());

    bool m_formCreated = false;
    bool m_inResize = false;
    bool m_closing = false;
    bool m_gridModeBeforeFooter = true;
};
