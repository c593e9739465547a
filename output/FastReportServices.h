#pragma once
// The services that run a report design for the station: the standard objects a design may
// carry (logo, titles, conditions, signatures) filled, the gate on designing, the design's own
// detail SQL kept to one SELECT, and the export of a design straight to a PDF or HTML file.
#include <QString>
#include <functional>
#include <map>

namespace report {
class DataSource;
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

// Fills the objects of the design that bear the standard names; others are left alone.
void FillNamedObjects(report::Report &design, const ReportFill &fill, FillScope scope);

// True for one SELECT statement (a WITH ... SELECT too), nothing after it but a ";". A design's
// detail query runs only in this form: a design is data and never changes the database.
bool IsSingleSelect(const QString &sql);

// Designing a report (an existing design or a missing one created on the spot) needs a level
// above 5 and the operation password; `askPassword` is asked only for such a level.
bool MayDesignReport(int userLevel, const std::function<bool()> &askPassword);

enum class ExportType { Pdf, Html };
// "HTML" (any case) is HTML; any other text is PDF.
ExportType ExportTypeFromText(const QString &text);

// Loads the design, fills its standard objects for an export, binds the datasets by name
// ("frDB", ...), prepares it and writes it to `exportFolder`/`fileName` (the folder is created
// when missing). Returns the path written. Throws report::Error when the design cannot be read
// or the file cannot be written; std::runtime_error for a folder that cannot be made or a file
// name that leaves the folder.
QString ExportDesign(const QString &designPath, const QString &exportFolder,
    const QString &fileName, ExportType type,
    const std::map<QString, report::DataSource *> &dataSources, const ReportFill &fill);

} // namespace output
