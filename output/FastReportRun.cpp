// The two ways the station runs a designed report: over one list (the design's detail queries
// per row) and over up to six datasets of a record.
#include "output/FastReport3.h"

#include "core/SDM.h"
#include "data/DDSet.h"
#include "data/VorlaneDB.h"
#include "output/FastReportServices.h"
#include "output/RSor.h"
#include "platform/db/DataSet.h"

#include <QApplication>
#include <QFileInfo>
#include <memory>

namespace output {

namespace {

// Operation password name that mayDesign asks for before either run function opens the designer.
const QString DesignPasswordName = QString::fromUtf8("FR Rapor Tasarım");
// Shown through ShowErrorAndAbort whenever mayDesign returns false, in both run functions.
const QString NoDesignRight = QString::fromUtf8("Tasarım Degistirme Yetkiniz Sistemde Bulunamadı.");

// Language copy, the FTP refresh and the list right; a missing right ends the call.
void commonStart(TFSDM &sdm, const QString &designName)
{
    sdm.EnsureLanguageFile(designName, QStringLiteral("FR3"));
    UpdateReportFromFtp(sdm, designName, Fr3FolderName, QStringLiteral("1.0"));
    // The list right is checked only when this setting reads "1"; its default "0" lets every user
    // take every report.
    if (sdm.ReadConfig(QStringLiteral("Raporlar"),
            QStringLiteral("Menudeki Raporlar Liste Yetkisi Ile Sinirli"), QStringLiteral("0"))
            == QLatin1String("1")
        && !sdm.HasListRight(sdm.UserG, designName))
        sdm.ShowErrorAndAbort(
            QStringLiteral("%1 raporunu almaya yetkili degilsiniz.").arg(designName));
}

bool mayDesign(TFSDM &sdm)
{
    // MayDesignReport checks the level first, so the password prompt appears only for users above
    // level 5.
    return MayDesignReport(
        UserLevel, [&sdm] { return sdm.AskOperationPassword(DesignPasswordName); });
}

// Opens the branch table only when it is closed; returns null when the station has no tSube.
db::DataSet *openBranches(TFSDM &sdm)
{
    if (sdm.tSube && !sdm.tSube->active())
        sdm.tSube->open();
    return sdm.tSube;
}

int askOutput(TFSDM &sdm)
{
    TFRSor *choice = nullptr;
    // Returns the choice form's modal result for ReportActionFromChoice: 12 is cancel, 13 design,
    // 14 print and 15 mail. Any other value means preview.
    return sdm.ShowFormWithRights(choice);
}

// The dataset's controls come back however the call ends.
class ControlsOff
{
public:
    explicit ControlsOff(db::DataSet *set)
        : m_set(set)
    {
        if (m_set)
            m_set->disableControls();
    }
    ~ControlsOff()
    {
        if (m_set)
            m_set->enableControls();
    }

private:
    // QPointer reads null if the dataset is destroyed first, so the destructor then skips
    // enableControls.
    QPointer<db::DataSet> m_set;
};

} // namespace

void RunFastReportForList(TFSDM &sdm, const QString &designName, db::DataSet *dataSet)
{
    commonStart(sdm, designName);
    const QString path = ReportDesignPath(sdm.GetFr3Folder(), designName);
    // This call's own host: a host a caller prepared stays as it is.
    auto host = std::make_unique<TFFastReport3>();
    // Declared after host, so it is destroyed first and the controls come back before the host is
    // freed.
    ControlsOff controls(dataSet);
    host->bindDataSet(QStringLiteral("frDB"), dataSet);

    // A missing design needs the user's confirmation before the design right is checked; declining
    // just returns.
    if (!QFileInfo::exists(path)) {
        if (!sdm.ConfirmMsg(
                QString::fromUtf8("FR3 dizaynı bulunmadı; şimdi siz oluşturmak ister misiniz ? ")))
            return;
        if (!mayDesign(sdm))
            sdm.ShowErrorAndAbort(NoDesignRight);
        CreateEmptyDesign(path);
        host->LoadFromFile(path);
        // Holds the design name, not its path, while the designer or viewer runs.
        CurrentReportFile = designName;
        sdm.ShowMsg(QString::fromUtf8(
            "Dizayn Dosyası Yaratıldı ; Rapor İçin FSDM.q tablosunu kullanınız..."));
        host->DesignReport();
        return;
    }

    host->LoadFromFile(path);
    // Only this run wires the design's SQLD and SQLD2 detail queries to the station database.
    host->useDetailQueries(sdm.DB);
    CurrentReportFile = designName;
    // The List scope also sets the "Logo" picture.
    FillNamedObjects(host->fr, StationReportFill(sdm), FillScope::List);
    host->bindDataSet(QStringLiteral("frDB6"), openBranches(sdm));

    // The legacy report window shows its reports at once, as do users who may not design.
    const bool legacyWindow = static_cast<bool>(TFSDM::ReportWindowExtraSql);
    if (!legacyWindow && UserLevel >= 6) {
        switch (ReportActionFromChoice(askOutput(sdm))) {
        case ReportAction::Cancel:
            return;
        case ReportAction::Design:
            if (!mayDesign(sdm))
                sdm.ShowErrorAndAbort(NoDesignRight);
            // restoreOverrideCursor pops one level per call, so the loop clears every stacked busy
            // cursor before the designer opens.
            while (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
            host->DesignReport();
            return;
        // Preview, Print and Mail all reach ShowReport in this run.
        default:
            break;
        }
    }
    host->ShowReport();
}

void RunFastReportOnDatasets(
    TFSDM &sdm, const QString &designName, const std::array<db::DataSet *, 6> &dataSets)
{
    commonStart(sdm, designName);
    const QString path = ReportDesignPath(sdm.GetFr3Folder(), designName);
    // The global host is used when there is one and freed only by the call that made it.
    std::unique_ptr<TFFastReport3> own;
    // A host prepared elsewhere is reused with its earlier bindings; only slots given here are
    // rebound.
    TFFastReport3 *host = FFastReport3;
    if (!host) {
        own = std::make_unique<TFFastReport3>();
        host = own.get();
    }
    // Slots 0 to 4 map to frDB and frDB2 to frDB5, and null slots are skipped; frDB6 falls back to
    // the branch table.
    static const char *const names[] = { "frDB", "frDB2", "frDB3", "frDB4", "frDB5" };
    for (int i = 0; i < 5; ++i)
        if (dataSets[i])
            host->bindDataSet(QLatin1String(names[i]), dataSets[i]);
    host->bindDataSet(QStringLiteral("frDB6"), dataSets[5] ? dataSets[5] : openBranches(sdm));

    // Unlike the list run there is no confirmation: the right is checked and the designer opens at
    // once.
    if (!QFileInfo::exists(path)) {
        if (!mayDesign(sdm))
            sdm.ShowErrorAndAbort(NoDesignRight);
        CreateEmptyDesign(path);
        host->LoadFromFile(path);
        CurrentReportFile = designName;
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        host->DesignReport();
        return;
    }

    host->LoadFromFile(path);
    CurrentReportFile = designName;
    // Users at level 5 or below always get a preview without a choice form.
    ReportAction action = ReportAction::Preview;
    if (UserLevel > 5) {
        action = ReportActionFromChoice(askOutput(sdm));
        if (action == ReportAction::Cancel)
            return;
        if (action == ReportAction::Design) {
            if (!mayDesign(sdm))
                sdm.ShowErrorAndAbort(NoDesignRight);
            host->DesignReport();
            return;
        }
    }
    // Filling runs after the choice, and a filling fault is swallowed so the report still runs.
    try {
        FillNamedObjects(host->fr, StationReportFill(sdm), FillScope::Datasets);
    } catch (const std::exception &) {
    }
    switch (action) {
    case ReportAction::Mail:
        host->MailReport();
        break;
    case ReportAction::Print:
        host->Print({}, true);
        break;
    default:
        host->ShowReport();
        break;
    }
}

} // namespace output
