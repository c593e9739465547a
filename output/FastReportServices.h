#pragma once
// The services that run a report design for the station: the standard objects a design may
// carry (logo, titles, conditions, signatures) filled, the gate on designing, the design's own
// detail SQL kept to one SELECT, and the export of a design straight to a PDF or HTML file.
#include <QString>
#include <functional>
#include <map>

#include <QStringList>
#include <array>
#include <memory>
#include <vector>

class TFSDM;

namespace db {
class Connection;
class DataSet;
} // namespace db

namespace net {
class FtpClient;
struct FtpSettings;
} // namespace net

namespace report {
class DataSource;
class DbDataSource;
class Engine;
class Report;
} // namespace report

namespace output {

// What the standard objects of a design are filled with; an empty value leaves the object's
// own text (the company title and the second title line are always set).
struct ReportFill
{
    QString logoFile; // used only when the file exists
    QString companyTitle; // Unvan1
    QString titleLine2; // Unvan2
    QString conditions; // Kosullar
    QString title; // Baslik
    QString userName; // YetkiliAdi, Yetkili, Yetkili2
};

enum class FillScope {
    List, // all four pictures and every signature
    Datasets, // the pictures without Logo
    Export, // Picture1 only, and YetkiliAdi only
};

// The station's fill: its logo, the company title, the report's title line, conditions and title,
// and the user's name.
ReportFill StationReportFill(TFSDM &sdm);

// Fills the objects of the design that bear the standard names; others are left alone.
void FillNamedObjects(report::Report &design, const ReportFill &fill, FillScope scope);

// True for one SELECT statement (a WITH ... SELECT too), nothing after it but a ";": the data
// layer's text rule (db::isSingleSelectText). A design's detail query runs only in this form and
// opens read-only: a design is data and never changes the database.
bool IsSingleSelect(const QString &sql);

// Designing a report (an existing design or a missing one created on the spot) needs a level
// above 5 and the operation password; `askPassword` is asked only for such a level.
bool MayDesignReport(int userLevel, const std::function<bool()> &askPassword);

// The list report's detail queries: the design's variables "SQLD" and "SQLD2" give the SQL of
// the datasets "frDB2" and "frDB3", "MFIELD" the master's fields and "DFIELD" the detail's
// fields that must equal them (";"-separated). Each detail runs again for every master row.
class DetailQueries
{
public:
    explicit DetailQueries(db::Connection *connection);
    ~DetailQueries();
    DetailQueries(const DetailQueries &) = delete;
    DetailQueries &operator=(const DetailQueries &) = delete;

    // Binds the details the design asks for to `engine`; returns the messages for a missing
    // "MFIELD" or "DFIELD" (that detail then runs once, unlinked). Throws errors::InvalidInput
    // for a detail SQL that is not one SELECT.
    QStringList bind(const report::Report &design, report::Engine &engine);
    // The detail query of "SQLD" (0) or "SQLD2" (1); null until bound.
    db::DataSet *query(int index) const;

private:
    db::Connection *m_connection;
    std::unique_ptr<db::DataSet> m_queries[2];
    std::unique_ptr<report::DbDataSource> m_sources[2];
};

// The design file of a name in the FR3 folder; the name is used as given, with or without an
// extension, but only as a file of that folder. Throws errors::FileError for a name that is
// empty or leaves the folder.
QString ReportDesignPath(const QString &fr3Folder, const QString &name);

// Saves an empty design (one A4 page, the list datasets named) under `path` for the designer;
// an existing file is never overwritten. Throws report::Error when it cannot be written.
void CreateEmptyDesign(const QString &path);

// The report datasets of a record report: "frDB" to "frDB5" over the datasets given (null:
// left unbound), "frDB6" over the sixth or, without it, over the branch table.
class DatasetBinding
{
public:
    DatasetBinding(const std::array<db::DataSet *, 6> &dataSets, db::DataSet *branches);
    ~DatasetBinding();
    DatasetBinding(const DatasetBinding &) = delete;
    DatasetBinding &operator=(const DatasetBinding &) = delete;
    void bind(report::Engine &engine) const;
    // The dataset bound to "frDB<n>" (1 for "frDB"), null when none.
    db::DataSet *dataSet(int n) const;

private:
    std::vector<std::unique_ptr<report::DbDataSource>> m_sources; // frDB .. frDB6
};

// What the output choice's answer asks for: 12 cancels, 13 designs, 14 prints, 15 mails, 11
// and any other answer previews.
enum class ReportAction { Preview, Cancel, Design, Print, Mail };
ReportAction ReportActionFromChoice(int modalResult);

enum class ExportType { Pdf, Html };
// "HTML" (any case) is HTML; any other text is PDF.
ExportType ExportTypeFromText(const QString &text);

// Loads the design, fills its standard objects for an export, binds the datasets by name
// ("frDB", ...), prepares it and writes it to `exportFolder`/`fileName` (the folder is created
// when missing). Returns the path written. Throws report::Error when the design cannot be read
// or the file cannot be written; errors::FileError for a folder that cannot be made or a file
// name that leaves the folder, errors::Stopped when the user stopped it.
QString ExportDesign(const QString &designPath, const QString &exportFolder,
    const QString &fileName, ExportType type,
    const std::map<QString, report::DataSource *> &dataSources, const ReportFill &fill);

// The module's export of a design without dialog: "FR3/<FRName>" of the program folder over
// `tFR`, `tFR2`, `tFR3` ("frDB" .. "frDB3") and the branch table ("frDB6"), with the company
// title, the report titles, the conditions and the user filled, written as HTML when
// `exportType` is "HTML", else as PDF, to `fileName` in the folder "Export". Returns the path.
QString FRExport(TFSDM &sdm, const QString &FRName, const QString &fileName,
    const QString &exportType, db::DataSet *tFR, db::DataSet *tFR2 = nullptr,
    db::DataSet *tFR3 = nullptr);

// What a design update from the FTP site did.
struct ReportUpdate
{
    bool needed = false; // the design was missing or its stored version differs
    bool replaced = false; // a new file is in place and its version stored
    QString localFile;
    QString message; // why nothing was replaced, empty otherwise
};

// The site of the design updates: the same "ftp params" site, port, TLS and CA file as the FTP
// window (FtpSiteSettings).
net::FtpSettings ReportFtpSettings(TFSDM &sdm);

// Refreshes the design `file` of `folder` (under the program folder) from the same path on the
// site when it is missing or its CONFIG "Rapor Versiyon" differs from `version`. The remote
// name becomes one safe file name of the folder; the old design is replaced only when the
// whole file arrived and is kept as a dated copy. "Raporlari Otomatik ftp sitesinden
// guncelle" at "0" turns this off.
ReportUpdate UpdateReportFromFtp(TFSDM &sdm, net::FtpClient &client, const QString &file,
    const QString &folder, const QString &version);
// The module's service over the configured site; a failure is shown. True when a download
// was needed.
bool UpdateReportFromFtp(
    TFSDM &sdm, const QString &file, const QString &folder, const QString &version);

} // namespace output
