#pragma once
// TFReportingToolMain ("Raporlama Aracı"): the report definitions of RT_REPORTS in a category
// tree (tree mode: browse, run, edit, copy, arrange, download from the central store), or one
// definition in the design frame (design mode, modal). The ribbon is a tab widget of tool bars;
// its design tabs come and go with the focus as the contextual tabs did.
// Beside it, the entry routines through which the station runs a report definition.

#include "forms/FormMLU.h"
#include "reporting/ReportDesigner.h"

#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QActionGroup;
class QLineEdit;
class QToolBar;
class TfrmFilter;

namespace db {
class Connection;
}
namespace Ui {
class TFReportingToolMain;
}

class TFReportingToolMain : public TFormML
{
    Q_OBJECT
public:
    explicit TFReportingToolMain(QWidget *parent = nullptr);
    ~TFReportingToolMain() override;

    // Opens the tree-mode window, or brings the open one forward (its arguments then ignored).
    static TFReportingToolMain *ShowReports(db::Connection *_DB, int _Aktif_Modul,
        const QString &_DatabaseName, db::Connection *_ListDB, const QString &_FUserG);
    // Edits one definition in a modal window; the caller keeps dsg, which holds the edited state.
    // A load error is raised after the window closed. Over an open tool window it stands
    // DesignWindowOffset down and right of it.
    static void DesignReport(TVorReportDesigner *dsg, const QString &ADatabaseName);
    static constexpr QPoint DesignWindowOffset { 32, 32 };
    // Copies the central definitions of a module that the set-up database lacks, and moves
    // existing ones under the central parent. Nothing when the user declines.
    static void DownloadReportsFromServer(
        db::Connection *ServerCnn, db::Connection *LocalCnn, int Aktif_Modul);
    static QString DownloadSql(const QString &dbName, int module);
    // The open tree-mode window, or null.
    static TFReportingToolMain *Instance();
    // The commands a ribbon page offers: its buttons' and their drop-downs' (the output-type
    // list aside).
    static QList<QAction *> RibbonActions(QToolBar *page);

    QString DatabaseName() const { return FDatabaseName; }
    void setDatabaseName(const QString &name);

    bool FStartNewReport = false;
    db::Connection *DB = nullptr;
    db::Connection *DBList = nullptr;
    QString FDatabaseName;
    QString FUserG;

    // The tab of each ribbon page, -1 when missing.
    int tabOf(QToolBar *page) const;
    bool isTabShown(QToolBar *page) const;
    void setContextVisible(int context, bool visible);

public slots:
    void mnuRaporlaClick();
    void mnuRaporDuzenleClick();
    void mnuDownloadClick();
    void mnuYetkilendirmeClick();
    void mnuBakimYapClick();
    void Action1Execute();
    void RibbonTabChanged(int index);
    void txtColumnCaptionChange(const QString &text);
    void FocusedColumnChanged(int column);
    void FormCreate() override;
    void FormClose() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildRibbon();
    void connectCommands();
    void buildTreeTab();
    void buildDesignTab();
    void buildDefaultTypeMenu();
    void buildGridTab();
    void buildSpareTabs();
    void wireFrames();
    void showTab(QToolBar *page, bool shown);
    void refreshDefaultType();
    QString selectedReport();

    std::unique_ptr<Ui::TFReportingToolMain> ui;
    QActionGroup *DefaultTypeGroup = nullptr;
    QLineEdit *txtColumnCaption = nullptr;
};

// Runs the report with that GUID: loads it, asks for its criteria and output type, shows it.
// Null connections stand for the company connection (the definitions then come from DARVOSETUP).
void RunReportById(const QString &AReportId, db::Connection *ACnn, db::Connection *ACnnList);
// A loaded definition with its prepared filter frame (FrameFilter, freed with the definition).
std::unique_ptr<TVorReportDesigner> LoadReportWithFilter(
    const QString &AReportId, db::Connection *ACnn, db::Connection *ACnnList);
// The definition that an RPR file of that name became; with AFetch a missing one is copied
// from the central store into the set-up database. Null when none.
std::unique_ptr<TVorReportDesigner> FindReportByRprName(const QString &ARprName, bool AFetch);
// The tree of the central store. It writes the maker's rows, so it opens only for a user with
// the report design right or the technician's code.
void OpenReportingTool();
// The tree of this installation's set-up database, for users with the tool's right.
void OpenLocalReportingTool();
// Whether the report database lacks RT_REPORTS or RT_USERRIGHTS (what maintenance creates).
bool ReportTablesMissing(db::Connection *cnn, const QString &dbName);
// The caption rights of the tool are kept under.
QString ReportingToolCaption();
// Whether the central store's tree may open: the report design right, else the technician's
// counter code. Tests replace it.
std::function<bool()> &CentralStoreGate();
