#pragma once
// The report host every designed report of the station runs through: the design (`fr`), the
// report datasets "frDB" .. "frDB7" and "Subeler" bound by the caller, the design's detail
// queries, the station's report functions (category "Vorlane") and the variable USER, the
// preview, printing, mail and the designer. It also turns a text list design into a banded
// report (Duzenle). Windows it opens are watched through QPointer: a preview the user closed is
// simply gone, and a preview outlives the host that made it.

#include "platform/report/Design.h"
#include "platform/report/Engine.h"
#include "platform/report/Functions.h"
#include "platform/report/Prepared.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class QWidget;
class TFSDM;

namespace db {
class Connection;
class DataSet;
} // namespace db

namespace report {
class DesignerWindow;
class Engine;
class PreviewWindow;
} // namespace report

namespace output {
class DetailQueries;
}

class TFFastReport3 : public QObject
{
    Q_OBJECT

public:
    explicit TFFastReport3(QObject *parent = nullptr);
    ~TFFastReport3() override;

    // The global host: made when there is none (or it is going), then given the record id that
    // GetRecordId returns.
    static TFFastReport3 *PrepareForm(int ACurrentRecordId = 0);

    // ---- the design ----
    report::Report fr;
    // The file the design was loaded from or saved to; the designer saves there.
    QString designPath;
    // The folder the designer opens and saves new designs in (a form's print folder).
    QString designFolder;
    // Throws report::Error when the file cannot be read; what it cannot show is told once.
    void LoadFromFile(const QString &path);
    void SaveToFile(const QString &path);

    // ---- datasets ----
    // "frDB" .. "frDB7" and "Subeler"; null unbinds. A dataset freed by its owner simply
    // drops out.
    static const QStringList &DataSetNames();
    void bindDataSet(const QString &userName, db::DataSet *dataSet);
    db::DataSet *dataSet(const QString &userName) const;
    // The design's "SQLD" and "SQLD2" run as the detail queries "frDB2" and "frDB3" (qFRD,
    // QFRD2) over `connection`; null turns them off.
    void useDetailQueries(db::Connection *connection);

    // ---- the station's report functions and values ----
    const report::FunctionRegistry &functions() const { return m_functions; }
    int currentRecordId() const { return FCurrentRecordId; }
    // What SetMailExportInfo left for the next mail ("." : not given).
    struct MailExportInfo
    {
        QString address = QStringLiteral(".");
        QString subject = QStringLiteral(".");
        QString text = QStringLiteral(".");
        QString fromAddress = QStringLiteral(".");
        QString fromName = QStringLiteral(".");
    };
    MailExportInfo mailExport;

    // The preview's buttons: all of them when "FR Rapor Görüntüleri Değiştirilebilsin" is "1",
    // otherwise all but the design button.
    int previewButtons() const;

    // ---- output ----
    // Prepares the design over the bound datasets. Throws report::Error (a text that cannot be
    // evaluated) or errors::InvalidInput (a detail SQL that is not one SELECT).
    report::PreparedReport PrepareReport();
    // The bounds of one run from the settings "Raporlar" / "Rapor Metin Siniri (Karakter)",
    // "Rapor Sayfa Siniri" and "Rapor Satir Siniri" (defaults 1 MB, 50,000, 5,000,000).
    static report::Limits RunLimits();
    // Prepares in a new preview window (progress and "Durdur" while it runs) and leaves it
    // open; the window is freed when closed. Null when preparing failed (the error is raised).
    report::PreviewWindow *ShowReport();
    report::PreviewWindow *ShowPreparedReport(report::PreparedReport prepared);
    // Prints on `printerName`; the print dialog opens when the name is empty or unknown, or
    // when `askPrinter` is set. False when cancelled.
    bool Print(const QString &printerName = {}, bool askPrinter = false);
    bool PrintPrepared(
        const report::PreparedReport &prepared, const QString &printerName, bool askPrinter);
    // Exports the report to PDF and hands it to the user's mail program (xdg-email) with the
    // recipients, subject and text of the mail route; without xdg-email, through the station's
    // mail. False (the error shown) when it could not be sent.
    bool MailReport();
    bool MailPrepared(const report::PreparedReport &prepared);
    // Opens the band designer on the design, modal, with the bound datasets' fields; its
    // preview runs over the same datasets.
    void DesignReport();
    // The windows open now (closed ones are gone from these lists).
    QList<report::PreviewWindow *> previews() const;
    report::DesignerWindow *designer() const;

    // ---- text design to banded report ----
    // The text design "Tsr/<TSRFile>" as a banded report on the FR3 folder's "Sablon.FR3" (the
    // built-in design when that is missing). Throws errors::InvalidInput for a missing text
    // design or one whose columns have no width.
    QString TSRFile;
    void Duzenle();
    // The built-in template of Duzenle.
    static report::Report BuiltInTemplate();

    // The mail route's recipients, subject, body and attachment for an exported file.
    struct MailMessage
    {
        QStringList to;
        QString subject;
        QString body;
        QString attachment;
    };
    MailMessage mailMessage(const QString &attachment) const;
    // Sends through xdg-email; the error box "Error sending mail (<code>)." on a non-zero exit.
    // `started` is false when xdg-email could not be run at all.
    static bool sendThroughMailProgram(const MailMessage &message, bool *started = nullptr);

signals:
    void previewOpened(report::PreviewWindow *preview);

private:
    friend class TFFastReport3Test;
    struct Bound;
    void registerFunctions();
    QList<db::DataSet *> boundDataSets() const;
    // A copy of the design as it is run: the branch bands hidden when the setting asks.
    report::Report designToRun() const;
    void setUpEngine(report::Engine &engine);
    void previewDesignRequested();
    // A preview with the host's buttons and mail; a child window of `parent` when given, so a
    // modal designer does not block it.
    report::PreviewWindow *makePreview(QWidget *parent);

    int FCurrentRecordId = 0;
    report::FunctionRegistry m_functions;
    std::vector<std::unique_ptr<Bound>> m_bound;
    db::Connection *m_detailConnection = nullptr;
    std::unique_ptr<output::DetailQueries> m_details;
    bool m_detailMessagesShown = false;
    QList<QPointer<report::PreviewWindow>> m_previews;
    QPointer<report::DesignerWindow> m_designer;
};

// The host of the latest PrepareForm; null once it is freed.
extern QPointer<TFFastReport3> FFastReport3;

namespace output {

// The column table of the text design converter: one entry per field marker.
struct TsrMarkerColumn
{
    QString caption;
    QString fieldName;
    bool alignRight = false;
    QString displayFormat;
    int width = 0;
    bool sum = false;
};

struct TsrLayout
{
    std::vector<TsrMarkerColumn> columns;
    QString title;
    QString groupField;
};

// Reads the columns, the title and the group field of a text design's lines, up to and with
// the line holding ">>>>>>>>>". `fieldNameAt` gives the name of the field with an index of
// the first report dataset (for a marker ".NN"), empty when there is none.
TsrLayout ReadTsrLayout(
    const QStringList &lines, const std::function<QString(int index)> &fieldNameAt = {});

// Lays the columns out on `design` (a template with the bands of the built-in one); `dataSet`
// gives the field types. Throws errors::InvalidInput when the columns have no width.
void BuildListReport(report::Report &design, const TsrLayout &layout, db::DataSet *dataSet,
    const QString &userCode, const QString &userName, const QString &companyTitle,
    const QString &conditions, const QString &designName);

// The list report on one dataset (the design's detail queries run per row): the list right,
// the output choice, the preview or the designer; a missing design is made on the spot.
void RunFastReportForList(TFSDM &sdm, const QString &designName, db::DataSet *dataSet);
// The record report on up to six datasets (the branch table as the sixth when none is given):
// preview, print or mail as chosen, or the designer.
void RunFastReportOnDatasets(
    TFSDM &sdm, const QString &designName, const std::array<db::DataSet *, 6> &dataSets);

} // namespace output
