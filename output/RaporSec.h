#pragma once
// TFRaporSec "Rapor Seç": the designs of one folder, sent to the screen, a printer or mail once
// per selected row of the opener's list, and the folder's designs copied, deleted (kept under
// "SIL"), renamed, created, designed, refreshed from the FTP site and uploaded to it.

#include "forms/SIMPLE.h"
#include "platform/report/Design.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class QPrinter;
class TFFastReport3;
namespace Ui {
class TFRaporSec;
}
namespace db {
class DataSet;
}
namespace grid {
class GridView;
}
namespace report {
class PreparedReport;
}

class TFRaporSec : public TFSimple
{
    Q_OBJECT
public:
    explicit TFRaporSec(QWidget *parent = nullptr);
    ~TFRaporSec() override;

    // On Panel3: the designs RFLB, CBPrinter with SpeedButton1 ("Seçilen Yazıcıyı Sabitle"), the
    // routes btnekran, SBYazdir and SBMail, and TasPanel with the design buttons btnkopyala,
    // btnaddegistir, btnraporsil, btnyeni, btntasarla, btnguncelle and btnUpload, each named as
    // its component; callers reach them as ui->name (output/RaporSecUi.h gives the type).
    std::unique_ptr<Ui::TFRaporSec> ui;

    QString setup_altdizin; // the list's folder under the program folder
    grid::GridView *DBG = nullptr; // the opener's list view
    grid::GridView *RDBD = nullptr; // the opener's record-grid view
    // The report's datasets "frDB" .. "frDB6" as the opener bound them (null: unbound); the
    // sixth falls back on the branch table.
    std::array<db::DataSet *, 6> ReportDataSets {};
    db::DataSet *Branches = nullptr;
    // The report host the opener bound its datasets to: designs are loaded into it and run
    // with its functions and values. Without one the chooser runs over ReportDataSets.
    TFFastReport3 *Host = nullptr;
    // Frees the report host there is and makes a new one over ReportDataSets and Branches,
    // its designer working in `designFolder`; it becomes Host.
    void BindNewHost(const QString &designFolder);
    // The design loaded by RaporuYukle.
    report::Report Report;

    // The folder listed (every file of it, first one selected) and the printers offered.
    void setFolder(const QString &folder);
    QString folder() const { return m_folder; }
    void setPrinters(const QStringList &names);
    // The selected design's path, empty when none.
    QString selectedFile() const;
    // The setting key of the fixed printer for `file` (per report) or the computer's.
    static QString PrinterKey(
        const QString &computer, const QString &folder, const QString &file, bool perReport);
    // `path` with " <word> n" after it, the smallest n from 1 not taken.
    static QString FreeName(const QString &path, const QString &word);
    // True for one bare file name (no folder part, no "..", no control characters).
    static bool IsBareFileName(const QString &name);
    // True for one mail address with nothing around it.
    static bool IsSingleMailAddress(const QString &text);
    // Process-wide: printers fixed per report (read at the end of each showing).
    static bool PrinterPerReport;

    // Questions and the windows shown, replaceable by tests (empty: the dialogs).
    std::function<bool(const QString &caption, const QString &prompt, QString &text, bool secret)>
        askText;
    std::function<bool(QPrinter &printer)> choosePrinter;

public slots:
    void FormShow() override;
    virtual bool RaporuYukle();
    void RFLBChange();
    void btnekranClick();
    void SBYazdirClick();
    void SBMailClick();
    void KopyalaExecute();
    void RaporSilExecute();
    void YenidenAdlandirExecute();
    void YeniRaporExecute();
    void TasarimExecute();
    void PrnYaziciSabitleExecute();
    void btnguncelleClick();
    void btnUploadClick();

private:
    void connectSignals();
    // The engine's list of what a design holds that is not shown, told once for each design.
    void tellNotShown(const QString &file, const QString &notShown);
    enum class Route { Screen, Printer, Mail };
    void runRoute(Route route);
    // The rows a route runs over: -1 alone for "once, without the list".
    QList<int> routeRows(bool previewAll) const;
    void moveToRow(int row);
    bool prepare(report::PreparedReport &prepared);
    void preview(const report::PreparedReport &prepared);
    void print(const report::PreparedReport &prepared);
    void mail(const report::PreparedReport &prepared);
    void openDesigner(const report::Report &design, const QString &path);
    // The fields of the datasets the report runs over, by dataset name, for binding.
    QMap<QString, QStringList> reportFields() const;
    // The file of this folder a new design is saved as; empty when the user gives none.
    QString askDesignFile(const QString &suggested);
    // "Önizle" of the designer: `shown` runs on the screen over the same datasets.
    void previewDesign(const report::Report &shown);
    void refreshList(const QString &select = {});
    bool ask(const QString &prompt, QString &text, bool secret);
    void preselectPrinter(const QString &file);
    // The buttons that work on the chosen design are offered only while one is chosen.
    void enableDesignButtons();

    QString m_folder;
    // Designs whose "not shown" list was told.
    QSet<QString> m_toldNotShown;
    bool m_firstShow = true;
};

extern TFRaporSec *FRaporSec;
