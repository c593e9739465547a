#pragma once
// TFReportingToolPreview: the result of one report run. The "Grid" page shows the rows (server
// mode over the database when the report has key fields, else a grid over the report's query
// that reads as it scrolls, with the grid's filter and sort sent to the database in grid mode),
// with re-filtering, five saved views, printing and exports; "Fast-Report" shows a band report
// (the stored design, or one generated from the grid); "Vorlane Excel" shows the exported
// workbook.

#include "forms/FormMLU.h"
#include "reporting/ReportDesigner.h"

#include <QPageLayout>
#include <QPointer>
#include <QTemporaryDir>

#include <exception>
#include <memory>

class QAbstractButton;
class QPrinter;
class QTimer;
class QStandardItemModel;
class TfrmFilter;
class TFReportingViews;
class TVorReportGridView;

namespace db {
class Connection;
class Query;
}
namespace report {
class PreviewWindow;
}
namespace Ui {
class TFReportingToolPreview;
}

class TFReportingToolPreview : public TFormML
{
    Q_OBJECT
public:
    explicit TFReportingToolPreview(QWidget *parent = nullptr);
    ~TFReportingToolPreview() override;

    // Runs the report of ADesigner with the criteria of AFilter in the given type. With AReload
    // the window works on a copy of the definition (the caller keeps its own); without it the
    // window takes ADesigner over and frees it when it closes. Gives the window (shown, or
    // closing for the types that show none), null when nothing could be run.
    static TFReportingToolPreview *ShowReport(
        TVorReportDesigner *ADesigner, TfrmFilter *AFilter, TVorReportTypes AType, bool AReload);

    // The SQL that runs (the filter, the sort and BUGUN applied). Writing applies BUGUN.
    QString FinalSql() const { return FFinalSql; }
    void setFinalSql(const QString &sql);
    // The classic grid's query text as it opens (grid filter and sort around FinalSql).
    QString AdoSql() const;
    // The statement the generated band report reads its rows with.
    QString BandReportSql() const;
    QString FGridFilter;
    QString FGridOrder;
    bool FBusy = false;

    TVorReportDesigner *Designer = nullptr; // owned
    TVorReportDesigner *OrgDesigner = nullptr;
    TfrmFilter *Filter() const { return FFilter; }
    TVorReportGridView *cxGrid1 = nullptr; // the view shown (FGridView)
    db::Query *QAdo = nullptr;
    QPointer<report::PreviewWindow> frxPreview1; // the band report's pane, when one is shown
    QPageLayout PageLayout; // the grid's printing
    bool ServerMode() const;
    // The workbook the spreadsheet page shows: unique to this window, in a folder only the
    // user reads.
    QString ExcelFile() const;

    // Commands (the ribbon's buttons call them).
    void ARefreshExecute();
    void APreviewExecute();
    void APrintExecute();
    void AExcelExecute();
    void AHtmlExecute();
    void APdfExecute();
    void APageSetupExecute();
    void ASaveViewExecute();
    void AViewExecute(int slot);
    void ADesignExecute();
    void AShowFRExecute();
    void ACreateFRDesingExecute(bool dotMatrix);
    void AStopExecute();
    void AMailExecute();
    void FillSpreadSheet(bool force);
    void ASaveExcelExecute();
    void SetGridMode(bool on);
    void ZoomChosen(const QString &text);

    // The windows' questions, answered by tests without dialogs (unset: the dialogs): a file to
    // write (empty: cancelled), a printer or page setup (false: cancelled), the filled views
    // dialog acted on in place of its modal run (false: cancelled), how a file is opened with its
    // program, and the mail of a report's PDF (true when sent).
    static inline std::function<QString(const QString &caption, const QString &filter)> chooseFile;
    static inline std::function<bool(QPrinter &printer)> choosePrinter;
    static inline std::function<bool(QPageLayout &layout)> choosePageSetup;
    static inline std::function<bool(TFReportingViews &dialog)> chooseView;
    static std::function<void(const QString &path)> &openFile();
    static std::function<bool(const QString &subject, const QString &attachment)> &sendMail();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void connectCommands();
    void connectGridBar();
    void connectPageCommands();
    // A click runs `work`; what it throws is shown, and the window stays.
    void onClick(QAbstractButton *button, const std::function<void()> &work);
    // Works on a copy of `designer`, or takes it over.
    void takeDefinition(TVorReportDesigner *designer, bool copy);
    // False when the report's SQL did not open: `failure` is why, `statement` what was run.
    bool run(TVorReportTypes type, std::exception_ptr *failure, QString *statement);
    void showPageOfType(TVorReportTypes type);
    void showCaption();
    // The report's connection (the module's when the report names none), given to the query.
    db::Connection *connectQuery();
    void showConditions();
    // Server mode over the database when the report has key fields, else a grid over QAdo.
    void createGridView(db::Connection *cnn);
    // Shows the window for its type; false for the types that close it after their work.
    bool finish(TVorReportTypes type);
    void openData();
    void openClassic();
    void openServer();
    void afterOpen();
    void readChunk();
    void stopReading();
    void startReading();
    // The classic grid's statement again with the grid's filter and sort.
    void reopenClassic();
    // Makes the band report's pane through `make`, which hands the pane on before preparing it.
    void preparePane(
        const std::function<void(const std::function<void(report::PreviewWindow *)> &)> &make);
    void setStatus(const QString &text);
    void updateRowCount();
    void updateViewButtons();
    void onTabChanged(int index);
    void onGridSortChanged();
    void onGridFilterChanged();
    void showFastReport(report::PreviewWindow *preview);
    void hookPreview(report::PreviewWindow *preview);
    void updateZoomBox();
    // The band report's pane; says so and gives null when none is shown yet.
    report::PreviewWindow *pane();
    QString askFile(const QString &caption, const QString &filter, const QString &extension);
    bool runGuarded(const std::function<void()> &work);
    QString gridHtml() const;
    bool writeGridPdf(const QString &path);
    bool writeGridXlsx(const QString &path);
    void printGrid(QPrinter &printer);
    QString tempFolder() const;

    std::unique_ptr<Ui::TFReportingToolPreview> ui;
    TfrmFilter *FFilter = nullptr; // owned
    QString FFinalSql;
    QTimer *FReadTimer = nullptr;
    bool FReading = false;
    QString FExcelFile;
    QStandardItemModel *FSheet = nullptr;
};
