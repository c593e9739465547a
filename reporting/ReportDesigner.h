#pragma once
// TVorReportDesigner: one report definition of the reporting tool, the in-memory form of an
// RT_REPORTS row (SQL, grid layout, report design, page and pivot settings, saved views), with
// the datasets a run of it needs. Rows are read and written through CnnList in the database
// FDBName names; the report's SQL and its lookups run on Cnn.

#include "core/Errors.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace db {
class Connection;
class DataSource;
class Dialect;
class Query;
} // namespace db

namespace report {
class DbDataSource;
class Report;
class PreviewWindow;
} // namespace report

// Output type of a report; stored as its ordinal in DEFAULTFORMAT.
enum TVorReportTypes {
    tvorRTGrid = 0,
    tvorRTGridPre = 1,
    tvorRTCustom = 2,
    tvorRTDynLaser = 3,
    tvorRTDynDotMatrix = 4,
    tvorRTExcel = 5,
    tvorRTPivot = 6
};
constexpr int TVorReportTypeCount = 7;

// The caption the windows show for an output type ("Liste (Grid)", ...).
QString ReportTypeCaption(TVorReportTypes type);
// A stored ordinal; anything out of range reads as the grid.
TVorReportTypes ReportTypeOf(int ordinal);

// One summary of a grid layout. Kind: 0 none, 1 sum, 2 minimum, 3 maximum, 4 count, 5 average.
// Position: 0 column footer, 1 group footer, 2 group row.
class TVorGridSumItem
{
public:
    QString ColumnName;
    QString Format;
    int Kind = 0;
    int Position = 0;

    static TVorGridSumItem CreateItem(
        const QString &AColumnName, const QString &AFormat, int AKind, int APosition);
    bool operator==(const TVorGridSumItem &other) const = default;
};

// A report definition that cannot be loaded or saved, with the text the user reads.
class TVorReportError : public errors::StationError
{
public:
    explicit TVorReportError(const QString &message);
};

// The registry form of a GUID: 38 characters, braces, upper-case hexadecimal.
QString GuidText(const QUuid &guid);
// The column value a grid layout (or a saved view) is stored as: its text with the byte-order
// mark it carries; NULL below the least size of a design.
QVariant StoredLayoutValue(const QByteArray &layout, const db::Dialect &dialect);
// A GUID text in registry form (braces optional, any case); the null GUID for empty or bad text.
QUuid GuidFromText(const QString &text);

class TVorReportDesigner : public QObject
{
    Q_OBJECT
public:
    explicit TVorReportDesigner(QObject *parent = nullptr);
    ~TVorReportDesigner() override;

    // ---- properties
    bool New() const { return FNew; }
    void setNew(bool value) { FNew = value; }
    QUuid ReportId() const { return FReportId; }
    void setReportId(const QUuid &value) { FReportId = value; }
    QUuid MasterGuid() const { return FMasterGuid; }
    void setMasterGuid(const QUuid &value);
    QString ReportCaption() const { return FReportCaption; }
    void setReportCaption(const QString &value);
    QString ReportDescription() const { return FReportDescription; }
    void setReportDescription(const QString &value);
    TVorReportTypes DefaultReportType() const { return FDefaultReportType; }
    void setDefaultReportType(TVorReportTypes value);
    QString KeyFields() const { return FKeyFields; }
    void setKeyFields(const QString &value);
    QString GridStyleName() const { return FGridStyleName; }
    void setGridStyleName(const QString &value);
    QString RprName() const { return FRprName; }
    void setRprName(const QString &value) { FRprName = value; }

    // The SQL text as stored (BUGUN not replaced); see GetSql.
    QString ReportSql() const { return FReportSql; }
    void SetReportSql(const QString &value);

    // Design texts, as stored (UTF-8). Writers change them in place.
    QByteArray &GridDesign() { return FGridDesign; }
    const QByteArray &GridDesign() const { return FGridDesign; }
    QByteArray &PreviewDesign() { return FPreviewDesign; }
    const QByteArray &PreviewDesign() const { return FPreviewDesign; }
    QByteArray &FastReportDesign() { return FFastReportDesign; }
    const QByteArray &FastReportDesign() const { return FFastReportDesign; }
    QByteArray &PivotDesign() { return FPivotDesign; }
    const QByteArray &PivotDesign() const { return FPivotDesign; }
    // Saved views 1..5 (VIEWn) and their captions (VIEWn_TITLE).
    QByteArray &Preview(int n);
    const QByteArray &Preview(int n) const;
    void setPreview(int n, const QByteArray &value);
    QString PreviewCaption(int n) const;
    void setPreviewCaption(int n, const QString &value);

    db::Connection *Cnn() const { return FCnn; }
    void setCnn(db::Connection *value) { FCnn = value; }
    db::Connection *CnnList() const { return FCnnList; }
    void setCnnList(db::Connection *value) { FCnnList = value; }
    // The database that holds RT_REPORTS: "DARVOSETUP", or "STD_REPORTS" for the central store.
    QString DBName() const { return FDBName; }
    void setDBName(const QString &value) { FDBName = value; }

    // The report's main query: made on first use (on Cnn, with the stored SQL when closed)
    // unless a caller's query was set; a query the caller set stays the caller's.
    db::Query *AdoQuery();
    void SetAdoQuery(db::Query *value);
    // The main query as the report design's "MasterDataSet", made on first use.
    report::DbDataSource *FRDataSet();
    static QString FRDataSetName() { return QStringLiteral("MasterDataSet"); }

    // The filter frame attached to this report; the designer frees it with itself.
    QObject *FrameFilter() const { return FFrameFilter; }
    void setFrameFilter(QObject *frame);

    // Default first and last filter values per grid column (field name -> expression), read from
    // the grid layout's DefaultValue1/DefaultValue2, in layout order.
    QList<QPair<QString, QString>> &DefaultValues() { return FDefaultValues; }
    const QList<QPair<QString, QString>> &DefaultValues() const { return FDefaultValues; }
    QList<QPair<QString, QString>> &DefaultValues2() { return FDefaultValues2; }
    const QList<QPair<QString, QString>> &DefaultValues2() const { return FDefaultValues2; }
    // Stores one column's default value, replacing an earlier one of the same column.
    static void SetDefaultValue(
        QList<QPair<QString, QString>> &list, const QString &column, const QString &value);

    QList<TVorGridSumItem> SummaryItems;
    // The output type chosen in the filter dialog for the current run.
    TVorReportTypes SelectedReportType = tvorRTGrid;
    // MODULEID; -1 while no module is assigned.
    int Aktif_Modul = -1;
    bool ForPreview() const { return FForPreview; }

    // Whether the definition came from the central store (downloaded SQL and lookups are run
    // only after the user confirmed them).
    bool FromCentralStore = false;

    // ---- operations
    // Reads the row with that GUID text. Throws (nothing of the object changed) when the row is
    // missing ("Rapor yüklemedi. (Rapor Yok)") or cannot be read.
    void LoadReport(const QString &AReportId, bool AForPreview);
    // Writes the object into its row (inserts it when new, or when the central store lacks it).
    void SaveReport();
    // Asks for the report access code and writes the object into the central store; the local
    // object keeps its own connections and state. False when nothing was written (cancel, wrong
    // code, no right), with the message shown.
    bool SaveReportToDarvoServer();
    // Whether the central store holds a row with this report's GUID.
    bool isThereServerCopy();

    // The SQL text with the BUGUN macro replaced by the program date.
    QString GetSql() const;
    static QString ReplaceBugunMacro(const QString &sql);
    // Closes the main query, gives it the stored SQL text and opens it.
    void PrepareAdoQuery();

    // The lookup query "Q_" + AName and its data source "DS_" + AName, made when missing.
    void CreateDataset(db::Query *&Q, db::DataSource *&DS, const QString &AName);
    db::Query *FindDataSetByName(const QString &AName) const;
    db::DataSource *FindDataSourceByName(const QString &AName) const;
    void FreeAllDatasets();

    bool isNew() const { return FNew; }
    bool isDesigned() const { return FDesigned; }
    void SetDesigned(bool AValue) { FDesigned = AValue; }

    // The stored report design (an empty one when none is stored); throws report::Error for a
    // design that cannot be read.
    report::Report LoadFRDesign(QString *notShown = nullptr) const;
    // Shows the stored design over the report's data in a preview window (none below 10 bytes);
    // the window is given back for the caller to show, owned by `parent`; `shown` gets it
    // before its pages are made, so they show while the rest are prepared.
    report::PreviewWindow *PreviewAsFastReport(
        QWidget *parent = nullptr, const std::function<void(report::PreviewWindow *)> &shown = {});
    // Makes PreviewAsFastReport show the design in the given window (a preview window's own).
    void SetFrxPreviewObject(report::PreviewWindow *preview);

    // Copies the definition of another object; design streams only when longer than 10 bytes.
    void CopyFrom(const TVorReportDesigner &Source);

    // ---- class operations
    // Creates RT_USERRIGHTS and RT_REPORTS in DARVOSETUP on Cnn; errors (existing tables) reach
    // the caller.
    // dbName: the database the tables go into ("STD_REPORTS" makes the central store's).
    static void DBBakim(db::Connection *Cnn, const QString &dbName = QStringLiteral("DARVOSETUP"));
    // The statements DBBakim runs on an engine's connection: SQL Server one batch, SQLite one
    // statement each.
    static QStringList DBBakimSql(
        const db::Dialect &dialect, const QString &dbName = QStringLiteral("DARVOSETUP"));
    static std::unique_ptr<TVorReportDesigner> CreateNewReport(
        int AAktif_Modul, const QString &AReportTitle, const QString &AMasterGuid);
    // Without a file name the user picks one; none when no .rpr file was chosen or it cannot be
    // read.
    static std::unique_ptr<TVorReportDesigner> CreateNewReportFromRprFile(
        int AAktif_Modul, const QString &AFileName, const QString &AMasterGuid);
    // The definition an .rpr file of that name became; none when no row has that RPR name.
    static std::unique_ptr<TVorReportDesigner> GetByRprName(int AAktif_Modul, db::Connection *ADB,
        const QString &ARprName, const QString &ADBName, bool AForPreview);

    // The texts the store is read and written by (T-SQL as run on SQL Server; the GUID and the
    // RPR name are bound as the one parameter).
    static QString LoadSql(const QString &dbName, bool forPreview);
    static QString ServerCopySql();
    static QString RprNameSql(const QString &dbName);

    // Hooks for the central store; tests replace them. AskAccessCode: the text typed in the
    // "Rapor Şifresi" box, none on cancel. CentralConnection: a new connection to the central
    // server (not yet open). ConfirmDownloadedSql: whether downloaded SQL may run.
    static std::function<std::optional<QString>()> AskAccessCode;
    static std::function<std::unique_ptr<db::Connection>()> CentralConnection;
    // The installation's report access code; empty means none is set and nothing is sent.
    static QString ReportAccessCode();
    // Whether the logged-in user may design reports (and so write the central store).
    static std::function<bool()> CanDesignReports;

private:
    void readRow(const db::Query &q, bool forPreview);

    bool FLoading = false;
    QString FReportSql;
    QByteArray FFastReportDesign;
    QUuid FReportId;
    QString FReportCaption;
    QByteArray FGridDesign;
    QByteArray FPivotDesign;
    QByteArray FPreviewDesign;
    TVorReportTypes FDefaultReportType = tvorRTGrid;
    db::Connection *FCnn = nullptr;
    QString FReportDescription;
    QString FGridStyleName;
    QUuid FMasterGuid;
    bool FDesigned = false;
    QString FKeyFields;
    QPointer<db::Query> FAdoQuery;
    bool FOwnsAdoQuery = false;
    std::unique_ptr<report::DbDataSource> FFRDataSet;
    QByteArray FPreviews[5];
    QString FPreviewCaptions[5];
    QPointer<QObject> FFrameFilter;
    QPointer<report::PreviewWindow> FPreviewWindow;
    QString FRprName;
    bool FNew = false;
    db::Connection *FCnnList = nullptr;
    QList<QPair<QString, QString>> FDefaultValues;
    QList<QPair<QString, QString>> FDefaultValues2;
    QList<db::Query *> Datasets;
    QList<db::DataSource *> Datasources;
    bool FForPreview = false;
    QString FDBName = QStringLiteral("DARVOSETUP");
};
