#pragma once
// TFStdAdo, the older standard list, record and detail window. A descendant binds its datasets to
// the grids DBG, RDBD and DBD and puts its own controls on the record page; the columns, the
// required fields, the titles, the date filter and the tab strip come from the form's layout file
// "Tnm/<first 8 letters of the name>.Tnm", and the form builds the list's SELECT itself.

#include "forms/FormMLU.h"
#include "platform/db/Dialect.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QDateEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenuBar;
class TDDSet;

namespace db {
class DataSet;
class DataSource;
class Field;
} // namespace db
namespace grid {
class GridView;
}
namespace ini {
class IniFile;
}
namespace Ui {
class FStdAdo;
}

// What the list SELECT is built from: the dataset's settings, the filter-row texts by column, the
// tab and extra conditions and the sort column. Kept apart from the widgets so that the text can
// be checked for each engine.
struct TAdoListColumn
{
    QString fieldName; // the column's field ("HESAPKODU" filters and sorts as "KODU")
    int dataType = 0; // db::FieldType
    int fieldKind = 0; // db::FieldKind
    QString lookupResultField; // lookup fields: the result field of the lookup table
    QString keyFields; // lookup fields: the list's key field
    QString lookupKeyFields; // lookup fields: the lookup table's key field
    QString lookupTable; // lookup fields: the lookup table
    QString filterText; // the text of the column's filter box
};

struct TAdoListQuery
{
    QString tableName; // eTableName
    QString columns; // eColumns
    QString filter; // eFilter
    QString order; // eOrder
    bool distinct = false; // eDistinct
    int recordLimit = 0; // StdListRecordLimit
    QList<TAdoListColumn> listColumns;
    QString sortField; // the marked column's field, empty for none
    QString tabFilter; // TabFilitresi
    QString extraFilter; // EkFilitre
    bool dateFilterOn = false; // TarihFiltresiAktif
    QString dateFieldName; // TarihFilitrelemeAlani
    bool dateFieldHasTime = false; // TarihFiltreAlanSaatIceriyor
    bool hasMadi2 = false; // the list has a field MADI2
    bool searchBothNames = true; // "Listede Isim Ararken 1. ve 2. Kisi de Birlikte Ara"
};

struct TAdoListSql
{
    QString conditions; // the filter-row and tab conditions joined
    QString allFilter; // AllFilter: eFilter, the conditions and the extra filter
    QString top; // eTop: empty when there are conditions, else the limit
    QString select; // the whole SELECT
};

// The condition of one filter-row text (empty when the text adds none).
QString AdoColumnCondition(
    const TAdoListColumn &column, const TAdoListQuery &query, const db::Dialect &dialect);
TAdoListSql AdoListSql(const TAdoListQuery &query, const db::Dialect &dialect);
// A layout value "caption,width": the caption before the first comma and the width after it (30
// when no whole number); a value without comma is all width and no caption.
void AdoSplitColumnValue(const QString &value, QString &caption, int &width);
// The widths the column chooser gives to `count` chosen columns on a grid `gridWidth` wide.
QList<int> AdoChosenWidths(int count, int gridWidth);
// The default list template of a grid's columns (field, title, width in pixels, data type).
struct TAdoTemplateColumn
{
    QString fieldName;
    QString title;
    int width = 0;
    int dataType = 0;
};
QStringList AdoListTemplate(const QList<TAdoTemplateColumn> &columns, const QString &title,
    bool turkish, bool translationOn);
// The record template skeleton of a dataset's fields.
QStringList AdoRecordSkeleton(const QStringList &fieldNames);
// "Liste Başlığı"'s detail pattern with ":FIELD" replaced by the record's values, each text
// scanned once from left to right.
QString AdoExpandTitle(
    const QString &pattern, const std::function<bool(const QString &, QString &)> &valueOf);
// The tab condition's parts: false for the all-records tab; `numeric` for a caption with "::".
bool AdoTabValue(const QString &caption, QString &value, bool &numeric);

class TFStdAdo : public TFormML
{
    Q_OBJECT
    Q_PROPERTY(int AP MEMBER AP)
    Q_PROPERTY(bool Modal MEMBER Modal)
    Q_PROPERTY(bool SecModu MEMBER SecModu)
    Q_PROPERTY(bool Secildi MEMBER Secildi)
    Q_PROPERTY(QString OrgEFilter MEMBER OrgEFilter)
    Q_PROPERTY(QString CTSG MEMBER CTSG)
    Q_PROPERTY(QString CTSR MEMBER CTSR)
    Q_PROPERTY(QString CTSD MEMBER CTSD)
public:
    explicit TFStdAdo(QWidget *parent = nullptr);
    ~TFStdAdo() override;

    // The list's data source and dataset; the widgets are the form file's (ui).
    db::DataSource *dsDBG = nullptr;
    TDDSet *tDBG = nullptr;

    // ---- public fields ----
    bool Modal = false;
    QString AllFilter;
    QString ws;
    int PMargin = 0;
    QVariant OldRecord[301];
    QString FieldEditButton;
    QString FieldDown;
    QString FilitrelemeAlani;
    QString TabFilitresi;
    bool TarihFiltresiAktif = false;
    bool TarihFiltreAlanSaatIceriyor = false;
    QString TarihFilitresi;
    QString TarihFilitrelemeAlani;
    QString CTSG;
    QString CTSR;
    QString CTSD;
    int AP = 0; // 0 list, 1 record, 2 detail (-1: a new record, as the openers give it)
    bool tAcik = false;
    bool tAcikD = false;
    bool tAcikRD = false;
    bool SecModu = false;
    bool Secildi = false;
    QString User, UserAdi;
    bool DeletingItems = false, LogAktif = false;
    QString IslemMode;
    QString FormBaslik;
    QString AllTab;
    Qt::KeyboardModifiers ShiftDurumu;
    QString SonFilitre;
    QStringList ZorunluAlanlar;
    QString OrgEFilter;
    bool KaydetYeni = false;

    // ---- the datasets the grids show ----
    TDDSet *listSet() const; // DBG's dataset as a TDDSet, or null
    db::DataSet *listDataSet() const;
    db::DataSet *recordDetailSet() const; // RDBD's, or null
    db::DataSet *detailSet() const; // DBD's, or null

    // ---- layout file ----
    // "Tnm/<N8>.Tnm": N8 the first 8 letters of the name (of the caption for "FGeneric").
    QString LayoutName() const;
    QString LayoutFilePath() const;
    ini::IniFile &layout();
    // N8 and N7: the first 8 and 7 letters of the form name (print templates).
    QString TemplateName8() const;
    QString TemplateName7() const;

    // ---- list ----
    const db::Dialect &dialect() const;
    // The builder's input from the form as it is now.
    TAdoListQuery ListQuery() const;
    // The sort column ($BBFFFF), empty for none.
    QString SortField() const { return m_sortField; }
    // Column colours of the list grid by field (white, lookup $80FFFF, calculated $FFFF80 or the
    // sort marker $BBFFFF).
    QColor ColumnColour(const QString &field) const { return m_colours.value(field.toUpper()); }
    QLineEdit *FilterBox(const QString &field) const;
    QDateEdit *DatePicker() const { return m_datePicker; }
    // The text of the extra condition (the label EkFilitre).
    QString ExtraFilter() const;

    // ---- operations ----
    QString CTSD_Olustur() const;
    void Yetkilendirme(const QString &UG, const QString &FC, QMenuBar *SMenu);
    void CaptionKaydet();
    // The default list template of a grid, written to Tsr/<N8>.Lst.
    void RaporOlustur(grid::GridView *D);
    void LogTut();
    void IslemleriIleYazdir();
    void RecordShow();
    void RFOlustur();
    void Bul();
    void AlanlariOku();
    // Aborts (ui::SilentAbort after the message) when a required field is empty.
    void ZorunluAlanKontrol();
    int GetNumScrollLines() const;
    // The record-history and rights-editor filters.
    QString RecordHistoryFilter() const;
    QString RightsEditorFilter() const;
    // The LOG row of the current operation: the change and the content texts.
    void LogTexts(db::DataSet *dataset, QString &change, QString &content) const;

    // Save: false when the record could not be saved (the sequence that asked stops).
    bool Kaydet();
    // A list or record-detail record is being added or edited.
    bool HasEditInProgress() const;
    // Asked of a hidden form when the station closes: "yes" saves the edit, "no" lets go of it.
    // False when the save failed: the form shows again on the record, and the station stays.
    bool SaveEditBeforeExit();
    // The choice among the layout's record templates (titles and their files in, chosen index
    // out); false when cancelled. Tests replace it.
    using TemplateChooserFn
        = std::function<bool(QWidget *, const QStringList &, const QStringList &, int &)>;
    static TemplateChooserFn &templateChooser();
    // The file a record template prints from: "Tsr/<name>.Rpf", or the report design
    // "<name>.FR3" when `design`; empty for a name that is not a plain file name.
    QString recordTemplateFile(const QString &name, bool design) const;
    // A file of the templates' folder "Tsr".
    QString templatePath(const QString &name) const;
    void LClickEvent(QLabel *label);

public slots:
    virtual void RecordNoShow();
    virtual void PCChange(QObject *Sender = nullptr);
    virtual void Filitrele();

    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    void FormDeactivate();
    void BtnPostClick();
    void PCResize();
    void Panel4Resize();
    void Panel8Resize();

    // layout file commands
    void AlanlarListedenSe1Click();
    void ListeAlanlarnKaydet1Click();
    void ListeAlanlar1Click();
    void cbTarihFiltreVarClick();
    void dtpEFiltreCloseUp();

    // list
    void btnFilitreleClick() { Filitrele(); }
    void TabGChange(int index);
    void DBGTitleClick(int column);
    void SBEkFilitreClick();
    void PFilterDblClick();
    void SBSilClick() { PFilterDblClick(); }
    void BBulClick();
    void EAraChange();
    // "Bul" of the detail page: the detail row whose first column starts with EAraD's text.
    void SpeedButton2Click();
    void HepsiniSe1Click();

    // editing
    void NewRecClick();
    void EditRecClick();
    void KayitSil();
    void CloneRecClick();
    void SelectRecClick();
    void BtnKaydetClick();
    void BtnVazgecClick();
    void BitBtn10Click();
    void KYazClick();
    void SatirSil();
    void BtnDetayClick();
    void BtnAddClick();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn6Click();
    void BitBtn9Click();
    void BitBtn1Click();
    void RDBDEnter();
    void DBDExit();
    // A column of the record-detail grid or the list was entered: a lookup column drops its list
    // down (the record-detail grid's FieldDown column while its value is empty, any lookup
    // column of the list while the list record is edited).
    void RDBDColEnter(int column);
    void DBGColEnter(int column);
    void KaytTarihesiLog1Click();
    void YetkiTanmlar1Click();

    // printing and other commands
    void PrintRecClick();
    void ReportClick();
    void BitBtn7Click();
    void BitBtn8Click();
    void RaporFormat1Click();
    void ListektsnOtomaikDizaynEt1Click();
    void YazdrFormat1Click();
    void DetayRaporFormu1Click();
    void DetayYazdrFormu1Click();
    void LanguageDesign1Click();
    void AktifParametreler1Click();
    void elefonRehberi1Click();
    void HesapMakinesi1Click();
    void RaporTasarm1Click();
    void LOGOClick();
    void SBHelpClick();
    void Manual1Click();
    // The old-lira/new-lira converter, under the user's rights.
    void BtncevirClick();

protected:
    bool TranslatesOnShow() const override { return false; }
    bool SavesSizeOnClose() const override { return false; }
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;
    void closeEvent(QCloseEvent *event) override;
    // The form previews keys; true when the key was used.
    bool FormKeyDown(QWidget *focus, QKeyEvent *event);

    // The form file's widgets; a descendant puts its own controls on ui->Panel3.
    std::unique_ptr<Ui::FStdAdo> ui;

private:
    void setUpComponents();
    void connectButtons();
    void connectMenu();
    void connectGrids();
    void openListOnShow();
    // The search box's field and its button's caption: the list's first column.
    void showSearchField();
    void prunePages();
    void setTitle(const QString &text);
    void setTitleMaroon();
    QString detailTitle() const;
    void prepareRecordOperation();
    void storeOldRecord(db::DataSet *dataset);
    void clearOldRecord();
    // The "Genel" keys of the date filter.
    void readDateFilter(ini::IniFile &file);
    void buildListColumns(ini::IniFile &file);
    void buildDetailColumns(
        ini::IniFile &file, grid::GridView *view, const QString &section, bool recordDetail);
    void buildFilterBox(db::Field *field, int column, int width, bool first);
    // A column's mask and Boolean words; the columns' colours shown by the grid.
    void setUpField(db::Field *field);
    void showColumnColours(grid::GridView *view);
    void layoutFilterRow();
    void writeFirstLayout(ini::IniFile &file);
    void buildTabs(ini::IniFile &file);
    void openWithFieldsOnly(TDDSet *set, const std::function<void()> &work);
    void copyRow(db::DataSet *dataset, bool listRules);
    void deleteSelected(grid::GridView *view, db::DataSet *dataset);
    void printRecord();
    QList<TAdoTemplateColumn> templateColumns(grid::GridView *D) const;
    void designFile(const QString &name);
    bool saveRecord(bool finish);
    void cancelEdits();
    void finishRecord();
    bool openNotepad(const QString &file);
    bool isFilterRowWidget(QWidget *w) const;
    void dateBoxStep(QLineEdit *box, int days);
    void locate(grid::GridView *view, db::DataSet *set, db::Field *f, const QString &text);
    bool showBalances(); // false when the balance could not be worked out

    QString m_sortField;
    QHash<QString, QColor> m_colours;
    QDateEdit *m_datePicker = nullptr;
    QString m_tabValue; // the bound value of the tab condition
    bool m_tabNumeric = false;
    std::unique_ptr<ini::IniFile> m_layout;
    QString m_layoutPath;
    bool m_created = false;
    bool m_keepOpen = false; // a failed post on close keeps the form
    bool m_closeRan = false; // FormClose ran for the close under way
    bool m_savingAtExit = false; // a hidden form's edit is saved as the station closes
};
