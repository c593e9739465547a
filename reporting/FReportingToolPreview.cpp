/*
 * Runs one report definition and shows its result in a window with three pages: the grid, the band
 * report pane and a spreadsheet copy. ShowReport builds the window, takes or copies the
 * definition, prepares a filter frame of its own, and calls run(), which wraps the definition's
 * SQL with the filter, creates a dataset grid on QAdo or a server-mode grid, and opens the data.
 * finish() then acts on the output type, either showing the window or exporting and closing it. In
 * the dataset grid the header's sort and the filter row go to the database through AdoSql, which
 * wraps FFinalSql in a derived table. When grid mode is off, the remaining rows are read in chunks
 * by a zero-interval timer.
 */
#include "reporting/FReportingToolPreview.h"

#include "core/Errors.h"
#include "ui_FReportingToolPreview.h"

#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/SqlTokens.h"
#include "platform/grid/GridDelegate.h"
#include "platform/grid/GroupModel.h"
#include "platform/grid/ServerModeModel.h"
#include "platform/ini/IniFile.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/MessagePresenter.h"
#include "platform/ui/SilentAbort.h"
#include "platform/xlsx/Workbook.h"
#include "reporting/FReportingToolFilter.h"
#include "reporting/FReportingToolMain.h"
#include "reporting/ReportGrid.h"
#include "reporting/ReportToolDM.h"
#include "reporting/ReportingViews.h"
#include "reporting/frmFilter.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

namespace {

// The number of rows each timer tick reaches past those already fetched: with 12000 fetched,
// readChunk asks for row 16999, so at most 5000 more rows arrive per tick.
constexpr int ReadChunk = 5000;

// The layout of the grid's columns as shown: visible columns in their visual order.
QList<int> shownColumns(TVorReportGridView *view)
{
    // Holds logical (model) column numbers in display order, which is what the HTML and workbook
    // writers index the view model with.
    QList<int> columns;
    QHeaderView *header = view->tableView()->horizontalHeader();
    // Walks visual positions and maps each one to its logical column. If the user dragged logical
    // column 3 to the front, visual 0 yields 3, so the list starts with 3.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int col = header->logicalIndex(visual);
        // Hidden sections are dropped, so columns hidden with the grid bar never reach a print or
        // export.
        if (!header->isSectionHidden(col))
            columns << col;
    }
    return columns;
}

// A check-box column: a null reads as unchecked; an integer column's 1 is checked, its 0 not.
class CheckDelegate : public grid::GridDelegate
{
public:
    using grid::GridDelegate::GridDelegate;
    // The value is trimmed first, so " 1 " is checked.
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        const QString text = value.toString().trimmed();
        // "1", "True" and "Evet" match in any case, and any text whose toInt is nonzero also
        // counts. So "-1" and "2" are checked, while "0", "abc" and a null are not, because toInt
        // of non-numeric text is 0.
        const bool checked = !value.isNull() && !text.isEmpty()
            && (text == u'1' || text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0
                || text.compare(QStringLiteral("Evet"), Qt::CaseInsensitive) == 0
                || (text.toInt() != 0));
        return checked ? QStringLiteral("☑") : QStringLiteral("☐");
    }
};

// A report that did not run: the failure in the user's words; the server's text, the file and
// the statement are the details.
void tellRunFailure(const std::exception_ptr &failure, const QString &statement)
{
    // The failure is rethrown only to reach its std::exception. A failure of any other type leaves
    // this function uncaught.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        // The user's text wraps FailureInWords. FailureDetails gets the statement and that text,
        // so the details box can show the SQL behind the failure.
        const QString text
            = QStringLiteral("Rapor çalıştırılamadı: %1").arg(TFSDM::FailureInWords(e));
        // FSDM may be null, for example outside the full application. The detailed message box
        // below is shown in either case.
        if (FSDM)
            FSDM->ShowErrorMsg(text, e, statement);
        ui::showDetailedMessage(
            ui::MsgKind::Error, text, TFSDM::FailureDetails(e, statement, text));
    }
}

} // namespace

// Returns a reference to one static function object. Assigning through it changes what every later
// export does after writing its file; by default the path is opened with the desktop's handler.
std::function<void(const QString &path)> &TFReportingToolPreview::openFile()
{
    static std::function<void(const QString &)> open
        = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    return open;
}

// Like openFile, one static hook that can be replaced. By default it yields false when FSDM is
// null, so AMailExecute then reports the mail as not sent.
std::function<bool(const QString &, const QString &)> &TFReportingToolPreview::sendMail()
{
    static std::function<bool(const QString &, const QString &)> send
        = [](const QString &subject, const QString &attachment) {
              return FSDM && FSDM->SendMail(QString(), subject, QString(), {}, true, 1, attachment);
          };
    return send;
}

// The window is created without its definition; ShowReport supplies that before anything runs.
TFReportingToolPreview::TFReportingToolPreview(QWidget *parent)
    : TFormML(parent)
    , ui(std::make_unique<Ui::TFReportingToolPreview>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("FReportingToolPreview"));
    setWindowFlag(Qt::Window);
    // Closing deletes the window, so finish() returns null for the types that close it, and
    // callers keep no pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    // The query is a child of the window and is freed with it. All data of the grid page and the
    // band report's source statement pass through it or a query on its connection.
    QAdo = new db::Query(this);
    QAdo->setObjectName(QStringLiteral("QAdo"));
    // The report's SQL comes with its definition: it runs only as a statement that reads.
    QAdo->setReadOnlySql(true);
    // An interval of 0 makes the timer fire whenever the event loop is idle, so chunked reading
    // interleaves with painting and with clicks on "Durdur".
    FReadTimer = new QTimer(this);
    FReadTimer->setInterval(0);
    connect(FReadTimer, &QTimer::timeout, this, &TFReportingToolPreview::readChunk);
    ui->ZoomCB->setCurrentText(QStringLiteral("100%"));
    FSheet = new QStandardItemModel(this);
    ui->dxSpreadSheet1->setModel(FSheet);
    // The starting layout: A4 portrait with margins of 10 on each side. LoadPageDesign replaces it
    // from the definition when a run opens and before each print.
    PageLayout
        = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    connectCommands();
    connectGridBar();
    connectPageCommands();
    connect(ui->Ribbon, &QTabWidget::currentChanged, this, &TFReportingToolPreview::onTabChanged);
    // Designer is still null here, so all five view buttons start hidden.
    updateViewButtons();
}

// Every command wired here runs inside runGuarded, so an exception from a command becomes a
// message and a status of "Hata" instead of leaving the slot.
void TFReportingToolPreview::onClick(QAbstractButton *button, const std::function<void()> &work)
{
    connect(button, &QAbstractButton::clicked, this, [this, work] { runGuarded(work); });
}

// Each ribbon page has its own copy of several commands (the FR and Excel suffixes); all copies of
// a command call the same handler.
void TFReportingToolPreview::connectCommands()
{
    // The close buttons bypass runGuarded because QWidget::close raises nothing.
    for (QAbstractButton *close : { ui->AClose, ui->ACloseFR, ui->ACloseExcel })
        connect(close, &QAbstractButton::clicked, this, &QWidget::close);
    onClick(ui->ARefresh, [this] { ARefreshExecute(); });
    onClick(ui->ARefreshFR, [this] { ARefreshExecute(); });
    onClick(ui->APreview, [this] { APreviewExecute(); });
    onClick(ui->APreviewExcel, [this] { APreviewExecute(); });
    onClick(ui->APrint, [this] { APrintExecute(); });
    onClick(ui->APrintFR, [this] { APrintExecute(); });
    onClick(ui->APrintExcel, [this] { APrintExecute(); });
    onClick(ui->AExcel, [this] { AExcelExecute(); });
    onClick(ui->AExcelFR, [this] { AExcelExecute(); });
    onClick(ui->AHtml, [this] { AHtmlExecute(); });
    onClick(ui->APdf, [this] { APdfExecute(); });
    onClick(ui->APdfFR, [this] { APdfExecute(); });
    onClick(ui->APdfExcel, [this] { APdfExecute(); });
    onClick(ui->APageSetup, [this] { APageSetupExecute(); });
    onClick(ui->ASaveView, [this] { ASaveViewExecute(); });
    QAbstractButton *views[] = { ui->AView1, ui->AView2, ui->AView3, ui->AView4, ui->AView5 };
    // One view is shown at a time.
    auto *viewGroup = new QButtonGroup(this);
    viewGroup->setExclusive(true);
    // The buttons stand for the definition's view slots 1 to 5, so index i maps to slot i + 1.
    for (int i = 0; i < 5; ++i) {
        viewGroup->addButton(views[i]);
        onClick(views[i], [this, i] { AViewExecute(i + 1); });
    }
    onClick(ui->btnTasarla, [this] { ADesignExecute(); });
    onClick(ui->mnuShowFR, [this] { AShowFRExecute(); });
    onClick(ui->mnuCreateFRDesing, [this] { ACreateFRDesingExecute(false); });
    onClick(ui->mnuCreateFRDesingDM, [this] { ACreateFRDesingExecute(true); });
    onClick(ui->AStopFR, [this] { AStopExecute(); });
    onClick(ui->btnStop, [this] { AStopExecute(); });
    onClick(ui->AMailFR, [this] { AMailExecute(); });
    // The reload button forces a fresh workbook from the grid, unlike a tab change, which reuses
    // the existing file.
    onClick(ui->AReloadExcel, [this] { FillSpreadSheet(true); });
    onClick(ui->ASaveExcel, [this] { ASaveExcelExecute(); });
}

void TFReportingToolPreview::connectGridBar()
{
    // The button's checked state after the click is the mode asked for; SetGridMode ignores it in
    // server mode.
    onClick(ui->btnGridMode, [this] { SetGridMode(ui->btnGridMode->isChecked()); });
    onClick(ui->btnHideAll, [this] {
        for (int c = 0; c < cxGrid1->columnCount(); ++c)
            cxGrid1->setColumnVisible(c, false);
    });
    onClick(ui->btnShowAll, [this] {
        for (int c = 0; c < cxGrid1->columnCount(); ++c)
            cxGrid1->setColumnVisible(c, true);
    });
    onClick(ui->btnBestFit, [this] { cxGrid1->applyBestFit(); });
}

// The page buttons, the page number and the zoom act on the band report's preview.
void TFReportingToolPreview::connectPageCommands()
{
    // Each page command goes through pane(), which only writes a status line when no band report
    // is shown.
    onClick(ui->AFirstPage, [this] {
        if (pane())
            frxPreview1->firstPage();
    });
    onClick(ui->APriorPage, [this] {
        if (pane())
            frxPreview1->priorPage();
    });
    onClick(ui->ANextPage, [this] {
        if (pane())
            frxPreview1->nextPage();
    });
    onClick(ui->ALastPage, [this] {
        if (pane())
            frxPreview1->lastPage();
    });
    // The preview keeps the zoom within its range (25% to 400%).
    onClick(ui->AZoomIn, [this] {
        if (!pane())
            return;
        // Each click moves the zoom by a quarter: 1.0 becomes 1.25, which the box then shows as
        // "125%".
        frxPreview1->setZoom(frxPreview1->zoom() + 0.25);
        updateZoomBox();
    });
    onClick(ui->AZoomOut, [this] {
        if (!pane())
            return;
        frxPreview1->setZoom(frxPreview1->zoom() - 0.25);
        updateZoomBox();
    });
    // The box shows 1-based page numbers while the preview counts from 0, so a typed 3 selects
    // page index 2. Text that is not a number is ignored.
    connect(ui->FRPageNo, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const int page = ui->FRPageNo->text().trimmed().toInt(&ok);
        // Unlike the buttons, this checks the pointer directly, so with no pane nothing is said.
        if (ok && frxPreview1)
            frxPreview1->setCurrentPage(page - 1);
    });
    connect(ui->ZoomCB, &QComboBox::textActivated, this, &TFReportingToolPreview::ZoomChosen);
}

// The timer is stopped first, so no readChunk can run on a window being torn down.
TFReportingToolPreview::~TFReportingToolPreview()
{
    FReadTimer->stop();
    if (cxGrid1)
        FreeGridView(cxGrid1);
    // The filter frame is created by ShowReport without a parent, so it must be freed here.
    if (FFilter) {
        FFilter->FreeAll();
        delete FFilter;
    }
    // The definition was taken over (or copied) by this window.
    if (Designer && Designer->parent() != this)
        delete Designer;
    // The temporary workbook of FillSpreadSheet was made with auto-removal off; this is where it
    // goes.
    if (!FExcelFile.isEmpty())
        QFile::remove(FExcelFile);
}

// Returns true only when the work finished. A SilentAbort means the user was already told, so
// neither status nor message changes. Other std::exception failures set "Hata" and are shown, and
// any other type propagates.
bool TFReportingToolPreview::runGuarded(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const ui::SilentAbort &) {
        // already told
    } catch (const std::exception &e) {
        setStatus(QStringLiteral("Hata"));
        TFSDM::ShowCaughtFailure(e);
    }
    return false;
}

void TFReportingToolPreview::setStatus(const QString &text)
{
    ui->SBar0->setText(text);
}

// False before createGridView has run, so callers may ask at any time.
bool TFReportingToolPreview::ServerMode() const
{
    return cxGrid1 && cxGrid1->ServerMode();
}

// Every statement later built from FFinalSql (AdoSql, BandReportSql, the server model's SQL)
// starts from this replaced text.
void TFReportingToolPreview::setFinalSql(const QString &sql)
{
    FFinalSql = TVorReportDesigner::ReplaceBugunMacro(sql);
}

// Builds the statement the dataset grid opens. With no grid filter or order it is FFinalSql
// unchanged. With only a grid order, the body goes into a derived table T ordered by the grid.
// With only a filter, the report's columns over its ordered body are filtered and keep the
// report's order. With both, all columns of T are filtered, then ordered by the grid.
QString TFReportingToolPreview::AdoSql() const
{
    db::Connection *cnn = QAdo->connection();
    // The dialect's derivedTableTop text leads every wrapped select. There is no connection before
    // connectQuery has run.
    const QString top = cnn ? cnn->dialect().derivedTableTop() : QString();
    const grid::SplitSelect split = grid::splitOrderBy(FFinalSql);
    // The grid's sort takes the place of the report's own order; without it the report's
    // order stays, outside the derived table.
    const QString order = !FGridOrder.isEmpty() ? FGridOrder : split.orderBy;
    // T's columns are referred to by name in the filter and order, so the names are checked before
    // any wrapped form is built. SQLite is assumed when there is no connection.
    if (!FGridFilter.isEmpty() || !FGridOrder.isEmpty())
        RequireDistinctColumnNames(FFinalSql, cnn ? cnn->engine() : db::Engine::SQLite);
    if (!FGridFilter.isEmpty())
        return FGridOrder.isEmpty()
            ? QStringLiteral("SELECT %1%2 FROM (").arg(top, split.columns) + split.orderedBody
                + QStringLiteral(") T WHERE 1=1 AND ") + FGridFilter + QStringLiteral(" ")
                + (order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order)
            : QStringLiteral("SELECT %1* FROM (").arg(top) + split.body
                + QStringLiteral(") T WHERE 1=1 AND ") + FGridFilter + QStringLiteral(" ")
                + QStringLiteral(" ORDER BY ") + order;
    if (!FGridOrder.isEmpty())
        return QStringLiteral("SELECT %1* FROM (").arg(top) + split.body + QStringLiteral(") T ")
            + QStringLiteral(" ORDER BY ") + FGridOrder;
    // The trailing space matches the wrapped forms, which also end in a space before any order.
    return FFinalSql + QStringLiteral(" ");
}

QString TFReportingToolPreview::tempFolder() const
{
    // Per user and readable by the user alone: another user's run never sees these rows.
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // Without a cache location, the folder falls back under the home directory.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache/vorlane");
    const QString folder = base + QStringLiteral("/preview");
    // Made and restricted on every call, so a folder removed while the window is open is created
    // again.
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

QString TFReportingToolPreview::ExcelFile() const
{
    return FExcelFile;
}

// ---- running

TFReportingToolPreview *TFReportingToolPreview::ShowReport(
    TVorReportDesigner *ADesigner, TfrmFilter *AFilter, TVorReportTypes AType, bool AReload)
{
    // Without a definition there is nothing to run, and no window is made.
    if (!ADesigner)
        return nullptr;
    TfReportToolDM::Instance();
    auto *window = new TFReportingToolPreview();
    // With AReload the window works on its own copy and the caller keeps the original. Without it
    // the window takes the caller's definition and frees it on close.
    window->takeDefinition(ADesigner, AReload);
    window->Designer->SelectedReportType = AType;
    // The window always has a filter frame of its own, prepared from the definition. AFilter only
    // lends its settings, so the caller's frame is never used or freed here.
    window->FFilter = new TfrmFilter();
    window->FFilter->setObjectName(QStringLiteral("FFilter"));
    window->FFilter->setDesigner(window->Designer);
    window->FFilter->PrepareFilter(window->Designer);
    if (AFilter)
        window->FFilter->AssingSettings(AFilter);
    std::exception_ptr failure;
    QString statement;
    // Only a database error comes back as false. Any other exception from run leaves ShowReport.
    if (!window->run(AType, &failure, &statement)) {
        // Nothing to show: no window is left behind, and the user reads why.
        delete window;
        tellRunFailure(failure, statement);
        return nullptr;
    }
    // Types 1 and 5 did their work and closed the window.
    return window->finish(AType) ? window : nullptr;
}

void TFReportingToolPreview::takeDefinition(TVorReportDesigner *designer, bool copy)
{
    // OrgDesigner always names the caller's definition, so ASaveViewExecute can write saved views
    // back to it as well as to a copy.
    OrgDesigner = designer;
    if (copy) {
        // The copy is a child of this window. Its id, connections and database name are set one by
        // one after CopyFrom.
        Designer = new TVorReportDesigner(this);
        Designer->CopyFrom(*designer);
        Designer->setReportId(designer->ReportId());
        Designer->setCnn(designer->Cnn());
        Designer->setCnnList(designer->CnnList());
        Designer->setDBName(designer->DBName());
    } else {
        Designer = designer;
        // Reparenting makes Qt free the taken definition together with the window.
        designer->setParent(this);
    }
}

bool TFReportingToolPreview::run(
    TVorReportTypes type, std::exception_ptr *failure, QString *statement)
{
    // Step 2: the tab of the output type.
    showPageOfType(type);
    // Designer is set by now, so the buttons show the definition's saved views.
    updateViewButtons();
    // Step 4.
    showCaption();
    // The connection is chosen before the SQL is wrapped, because the wrapping and AdoSql depend
    // on its engine.
    db::Connection *cnn = connectQuery();
    showConditions();
    try {
        // Step 5 and 6: the data mode and the view.
        const QString where = FFilter->GetWhere();
        setFinalSql(
            WrapSqlWithFilter(Designer->GetSql(), where, cnn ? cnn->engine() : db::Engine::SQLite));
        createGridView(cnn);
        // Steps 7 and 8.
        openData();
    } catch (const db::Error &e) {
        *failure = std::current_exception();
        *statement = e.statement().isEmpty() ? FFinalSql : e.statement();
        return false;
    }
    // Step 9.
    LoadPageDesign(PageLayout, Designer);
    return true;
}

void TFReportingToolPreview::showPageOfType(TVorReportTypes type)
{
    // Only these three output types are band reports. Each of them shows ribbon tab 1 and PC page
    // 2; every other type shows tab 0 and page 0.
    const bool fastReport
        = type == tvorRTCustom || type == tvorRTDynLaser || type == tvorRTDynDotMatrix;
    {
        // With signals blocked, onTabChanged does not run for this switch, so the PC page is set
        // directly here using the same mapping.
        const QSignalBlocker block(ui->Ribbon);
        ui->Ribbon->setCurrentIndex(fastReport ? 1 : 0);
        ui->PC->setCurrentIndex(fastReport ? 2 : 0);
    }
    ui->barGrid->setVisible(!fastReport);
}

void TFReportingToolPreview::showCaption()
{
    setWindowTitle(Designer->ReportCaption());
    ui->grpReporTitle->setText(Designer->ReportCaption());
    ui->grpReporTitle2->setText(Designer->ReportCaption());
}

db::Connection *TFReportingToolPreview::connectQuery()
{
    // The definition's own connection comes first, then the application's DB. The result is null
    // when neither exists, and callers then assume SQLite.
    db::Connection *cnn = Designer->Cnn();
    if (!cnn && FSDM)
        cnn = FSDM->DB;
    QAdo->setConnection(cnn);
    Designer->SetAdoQuery(QAdo);
    return cnn;
}

void TFReportingToolPreview::showConditions()
{
    // The conditions in the filter's own words; the SQL stays out of sight.
    const QString words = ReportFilterText(FFilter);
    ui->lblConditions->setText(words);
    ui->lblConditions->setVisible(!words.isEmpty());
    // The words are also stored on the data module, which holds the filter text beside the grid
    // for the band reports it generates.
    TfReportToolDM::Instance()->FilterText = words;
}

void TFReportingToolPreview::createGridView(db::Connection *cnn)
{
    // Non-empty key fields select the server-mode grid, whose model reads rows by itself.
    // Otherwise a dataset grid shows QAdo.
    if (!Designer->KeyFields().trimmed().isEmpty()) {
        cxGrid1 = CreateServerModeGridView(this);
        cxGrid1->ServerModel->setConnection(cnn);
        cxGrid1->ServerModel->setKeyFields(Designer->KeyFields());
    } else {
        cxGrid1 = CreateDatasetGridView(this, QAdo);
        // Only the dataset grid's sort and filter-row changes are routed here. Both handlers also
        // return early in server mode.
        connect(cxGrid1, &grid::GridView::sortingChanged, this,
            &TFReportingToolPreview::onGridSortChanged);
        connect(cxGrid1, &grid::GridView::filterBeforeChange, this,
            &TFReportingToolPreview::onGridFilterChanged);
    }
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setEditing(false);
    cxGrid1->setInserting(false);
    cxGrid1->setFilterRowVisible(true);
    cxGrid1->setFooterVisible(true);
    ui->gridHost->addWidget(cxGrid1);
    // Grid mode is a setting of the dataset grid alone, so its button is hidden for a server-mode
    // grid.
    ui->btnGridMode->setVisible(!cxGrid1->ServerMode());
}

bool TFReportingToolPreview::finish(TVorReportTypes type)
{
    // Step 10.
    switch (type) {
    case tvorRTGridPre:
        // Only the print preview; the window goes with it.
        runGuarded([this] { APreviewExecute(); });
        close();
        return false;
    case tvorRTExcel:
        // The result goes to a workbook the user names, and the window with it.
        runGuarded([this] { AExcelExecute(); });
        close();
        return false;
    default:
        break;
    }
    // A result is read across the whole screen.
    setWindowState(windowState() | Qt::WindowMaximized);
    show();
    // The band pane is built only after show(), so its first page appears in a visible window.
    if (type == tvorRTCustom)
        runGuarded([this] { AShowFRExecute(); });
    else if (type == tvorRTDynLaser)
        runGuarded([this] { ACreateFRDesingExecute(false); });
    else if (type == tvorRTDynDotMatrix)
        runGuarded([this] { ACreateFRDesingExecute(true); });
    return true;
}

void TFReportingToolPreview::openData()
{
    // Both branches open the data and build columns; afterOpen then adds summaries, check boxes
    // and translated captions.
    if (cxGrid1->ServerMode())
        openServer();
    else
        openClassic();
    afterOpen();
}

void TFReportingToolPreview::openServer()
{
    grid::ServerModeModel *model = cxGrid1->ServerModel;
    // Closed first so a refresh replaces the old statement instead of running beside it.
    model->close();
    model->setSql(FFinalSql);
    model->open();
    // Columns come from the opened fields. The definition's layout is then applied, columns
    // without a field are removed, and field names serve as captions.
    CreateGridColumns(cxGrid1);
    RestoreGridLayoutFromDesigner(cxGrid1, Designer);
    RemoveUnboundGridColumns(cxGrid1);
    SetColumnCaptionsFromFieldNames(cxGrid1);
    cxGrid1->ApplyColumns();
    // UniqueConnection keeps a refresh, which opens again, from connecting the count update twice.
    connect(model, &QAbstractItemModel::modelReset, this, &TFReportingToolPreview::updateRowCount,
        Qt::UniqueConnection);
}

void TFReportingToolPreview::openClassic()
{
    // A running chunk read is stopped before the query it reads is closed.
    stopReading();
    QAdo->close();
    // The layout's sort goes to the database as the report's order.
    QAdo->setSql(FFinalSql);
    // The first open gives the fields the columns are built from. It runs the plain FFinalSql
    // because the layout and its sort are not known yet.
    QAdo->open();
    CreateGridColumns(cxGrid1);
    RestoreGridLayoutFromDesigner(cxGrid1, Designer);
    RemoveUnboundGridColumns(cxGrid1);
    SetColumnCaptionsFromFieldNames(cxGrid1);
    const QString sort = GetGridSortSql(cxGrid1);
    // Grid mode (rows read as the grid scrolls) unless the summaries need every row here.
    const bool gridMode = Designer->SummaryItems.isEmpty();
    cxGrid1->setGridMode(gridMode);
    ui->btnGridMode->setChecked(gridMode);
    FGridOrder = grid::orderByText(cxGrid1->sortedColumns());
    // The restored layout may carry a sort, or a filter may remain from earlier. The query is then
    // opened again with AdoSql so the database sorts and filters.
    if (!sort.isEmpty() || !FGridOrder.isEmpty() || !FGridFilter.isEmpty()) {
        QAdo->close();
        QAdo->setSql(AdoSql());
        QAdo->open();
    }
    // Grid mode reads as the grid scrolls; otherwise startReading reads the remaining rows.
    startReading();
}

void TFReportingToolPreview::startReading()
{
    // Without grid mode the rest is read in chunks, with progress and "Durdur".
    if (!cxGrid1->gridMode() && !QAdo->allFetched()) {
        FReading = true;
        // The range is kept at least 0 to 1, because a 0 to 0 range would make the bar a busy
        // indicator.
        ui->ProgressBar1->setRange(0, qMax(1, QAdo->recordCount()));
        ui->ProgressBar1->setValue(QAdo->fetchedCount());
        ui->ProgressBar1->show();
        ui->pnlProgress->show();
        ui->prgrs->setRange(0, qMax(1, QAdo->recordCount()));
        setStatus(QStringLiteral("Okunuyor..."));
        FReadTimer->start();
    }
}

void TFReportingToolPreview::readChunk()
{
    // The query may have been closed by a reopen between ticks, and a finished read ends the
    // timer.
    if (!QAdo->active() || QAdo->allFetched()) {
        stopReading();
        return;
    }
    try {
        (void)QAdo->hasRow(QAdo->fetchedCount() + ReadChunk - 1);
    } catch (const std::exception &e) {
        // A read failure ends the chunked read and is shown here, because nothing above a timer
        // slot would catch it.
        stopReading();
        TFSDM::ShowCaughtFailure(e);
        return;
    }
    ui->ProgressBar1->setValue(QAdo->fetchedCount());
    ui->prgrs->setValue(QAdo->fetchedCount());
    if (QAdo->allFetched())
        stopReading();
}

void TFReportingToolPreview::stopReading()
{
    FReadTimer->stop();
    // The timer stops on every call. Hiding the progress and recounting happen only when a read
    // was running, so a second call only stops the timer.
    if (!FReading)
        return;
    FReading = false;
    ui->ProgressBar1->hide();
    ui->pnlProgress->hide();
    setStatus(QStringLiteral("Hazır"));
    updateRowCount();
}

void TFReportingToolPreview::afterOpen()
{
    ApplyGridSummaryItems(cxGrid1, Designer);
    PrepareLookupColumns(cxGrid1, Designer);
    // Check boxes: null reads as unchecked; an integer column's 1 and 0 are the two states.
    for (int c = 0; c < cxGrid1->columnCount(); ++c) {
        db::Field *f = cxGrid1->columnField(c);
        // A column field that has no entry in the grid's Columns gets no check box.
        const TVorGridColumn *column = f ? cxGrid1->Column(f->fieldName()) : nullptr;
        // The dynamic_cast check keeps a refresh from stacking a second delegate on the same
        // column.
        if (column && ColumnEditorOf(column->Properties) == TVorColumnEditor::Check
            && !dynamic_cast<CheckDelegate *>(cxGrid1->tableView()->itemDelegateForColumn(c)))
            cxGrid1->tableView()->setItemDelegateForColumn(c, new CheckDelegate(cxGrid1));
    }
    // Captions are translated when FSDM exists, and each one is pushed to the grid's header as
    // well as to the column entry.
    if (FSDM)
        for (TVorGridColumn &c : cxGrid1->Columns) {
            c.Caption = FSDM->TranslateOrKeep(c.Caption, false);
            cxGrid1->setColumnCaption(c.FieldName, c.Caption);
        }
    updateRowCount();
    // While a chunked read runs, the status stays "Okunuyor..." until stopReading.
    if (!FReading)
        setStatus(QStringLiteral("Hazır"));
}

void TFReportingToolPreview::updateRowCount()
{
    qint64 rows = 0;
    // In server mode the model's row count is used; otherwise the query's count, or 0 when it is
    // closed.
    if (ServerMode())
        rows = cxGrid1->ServerModel->rowCount();
    else if (QAdo->active())
        rows = QAdo->recordCount();
    ui->SBar2->setText(QStringLiteral("Kayıt Sayısı : %1").arg(rows));
}

void TFReportingToolPreview::onGridSortChanged()
{
    if (cxGrid1->ServerMode())
        return;
    // Every sort the header shows is the database's, with or without grid mode.
    FGridOrder = grid::orderByText(cxGrid1->sortedColumns());
    runGuarded([this] { reopenClassic(); });
}

void TFReportingToolPreview::onGridFilterChanged()
{
    // Cleared before the server-mode check, so no old filter text outlives a change of mode.
    FGridFilter.clear();
    if (cxGrid1->ServerMode())
        return;
    // The filter row's condition goes to the database as well: the rows, the count and the
    // footer's sums are those of the filtered result.
    if (cxGrid1->filterActive()) {
        QStringList fields;
        // The field names let serverFilterWhere name the query's columns in the WHERE text.
        for (db::Field *f : QAdo->fields())
            fields << f->fieldName();
        // If the conversion fails, runGuarded shows why and FGridFilter stays empty, so the query
        // reopens unfiltered.
        runGuarded([&] {
            FGridFilter = grid::serverFilterWhere(
                cxGrid1->filterCriteria(), fields, QAdo->connection()->dialect());
        });
    }
    runGuarded([this] { reopenClassic(); });
}

void TFReportingToolPreview::reopenClassic()
{
    // The order of steps matters: the read stops before its query closes, and the new statement
    // comes from the current FGridOrder and FGridFilter.
    stopReading();
    QAdo->close();
    QAdo->setSql(AdoSql());
    QAdo->open();
    startReading();
    updateRowCount();
}

void TFReportingToolPreview::SetGridMode(bool on)
{
    // Ignored before the grid exists and for a server-mode grid, where the button is hidden.
    if (!cxGrid1 || cxGrid1->ServerMode())
        return;
    cxGrid1->setGridMode(on);
    ui->btnGridMode->setChecked(on);
    // Either way the database filters and sorts; without grid mode every row is read here.
    FGridOrder = grid::orderByText(cxGrid1->sortedColumns());
    reopenClassic();
}

// ---- commands of the grid page

void TFReportingToolPreview::ARefreshExecute()
{
    // FBusy is true while band report pages are being made; a refresh then would change the rows
    // under them.
    if (FBusy)
        return;
    // The window's own frame is edited, so the next refresh starts from these criteria.
    TfrmFilter *frame = FFilter;
    if (!TFReportingToolFilter::ShowFilterForm(frame, false))
        return; // cancelled: nothing changes
    const QString words = ReportFilterText(FFilter);
    ui->lblConditions->setText(words);
    ui->lblConditions->setVisible(!words.isEmpty());
    TfReportToolDM::Instance()->FilterText = words;
    db::Connection *cnn = QAdo->connection();
    setFinalSql(WrapSqlWithFilter(
        Designer->GetSql(), FFilter->GetWhere(), cnn ? cnn->engine() : db::Engine::SQLite));
    // The user's own grouping, sort and columns stay over the new rows.
    ini::IniFile kept = ini::IniFile::fromBytes({});
    const QString section = QStringLiteral("Filtrele");
    cxGrid1->saveLayout(kept, section);
    openData();
    cxGrid1->restoreLayout(kept, section);
    // The restored sort must reach the data again: the server model is given it, while the dataset
    // grid reopens through onGridSortChanged.
    if (cxGrid1->ServerMode())
        cxGrid1->ServerModel->setSort(cxGrid1->sortedColumns());
    else
        onGridSortChanged();
    // On the band report tab the pane is rebuilt the way it was last made, using the menu checks
    // set by AShowFRExecute and ACreateFRDesingExecute.
    if (ui->Ribbon->currentIndex() == 1) {
        if (ui->mnuShowFR->isChecked())
            AShowFRExecute();
        else
            ACreateFRDesingExecute(ui->mnuCreateFRDesingDM->isChecked());
    }
}

QString TFReportingToolPreview::askFile(
    const QString &caption, const QString &filter, const QString &extension)
{
    // chooseFile, when set, replaces the save dialog.
    QString path = chooseFile ? chooseFile(caption, filter)
                              : QFileDialog::getSaveFileName(this, caption, QString(), filter);
    if (path.isEmpty())
        return path;
    // A wrong or missing extension is replaced: "/x/rapor.txt" with "pdf" becomes "/x/rapor.pdf",
    // and "/x/a.b" becomes "/x/a.pdf" because completeBaseName keeps everything up to the last
    // dot.
    if (QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) != 0)
        path
            = QFileInfo(path).path() + u'/' + QFileInfo(path).completeBaseName() + u'.' + extension;
    return path;
}

// Builds one HTML table from the grid as shown: the caption, the conditions, the visible columns
// in their order, group headers, data rows and the footer. Printing and the HTML export both use
// it.
QString TFReportingToolPreview::gridHtml() const
{
    auto esc = [](const QString &t) { return t.toHtmlEscaped(); };
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>")
        + esc(Designer->ReportCaption()) + QStringLiteral("</title></head><body><h3>")
        + esc(Designer->ReportCaption()) + QStringLiteral("</h3>");
    if (!ui->lblConditions->text().isEmpty())
        html += QStringLiteral("<p>") + esc(ui->lblConditions->text()) + QStringLiteral("</p>");
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><tr>");
    // With no grid the document still closes its table and body.
    if (!cxGrid1)
        return html + QStringLiteral("</tr></table></body></html>");
    const QList<int> columns = shownColumns(cxGrid1);
    for (int c : columns)
        html += QStringLiteral("<th>") + esc(cxGrid1->columnCaption(c)) + QStringLiteral("</th>");
    html += QStringLiteral("</tr>");
    QAbstractItemModel *model = cxGrid1->viewModel();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QVariant kind = model->index(r, 0).data(grid::GroupModel::RowKindRole);
        // A group header becomes one bold cell spanning all shown columns.
        if (kind.isValid() && kind.toInt() == grid::GroupModel::GroupHeader) {
            const auto *groups = static_cast<grid::GroupModel *>(model);
            html += QStringLiteral("<tr><td colspan=\"%1\"><b>").arg(columns.size())
                + esc(groups->headerText(r).trimmed()) + QStringLiteral("</b></td></tr>");
            continue;
        }
        html += QStringLiteral("<tr>");
        // Only data rows go through textOfValue; other row kinds, and models without row kinds,
        // use the model's display text.
        const bool data = !kind.isValid() || kind.toInt() == grid::GroupModel::DataRow;
        for (int c : columns) {
            const QModelIndex cell = model->index(r, c);
            // A data cell as the grid shows it: a lookup's text, a check box, the format.
            const QString text
                = data ? cxGrid1->textOfValue(c, cell.data(Qt::EditRole)) : cell.data().toString();
            html += QStringLiteral("<td>") + esc(text) + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    // A footer row is added only when at least one shown column has footer text.
    if (cxGrid1->footerVisible()) {
        bool any = false;
        QString footer = QStringLiteral("<tr>");
        for (int c : columns) {
            const QString text = cxGrid1->footerText(c);
            any = any || !text.isEmpty();
            footer += QStringLiteral("<td><b>") + esc(text) + QStringLiteral("</b></td>");
        }
        if (any)
            html += footer + QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table></body></html>");
}

void TFReportingToolPreview::printGrid(QPrinter &printer)
{
    // The page layout and the document name come from the window, so the print uses the current
    // page setup.
    printer.setPageLayout(PageLayout);
    printer.setDocName(Designer->ReportCaption());
    QTextDocument doc;
    doc.setHtml(gridHtml());
    // QTextDocument paginates the table over the printer's pages.
    doc.print(&printer);
}

bool TFReportingToolPreview::writeGridPdf(const QString &path)
{
    // The print preview's pages, written to a file.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printGrid(printer);
    // Success is read from the file's existence after printing.
    return QFileInfo::exists(path);
}

bool TFReportingToolPreview::writeGridXlsx(const QString &path)
{
    // Row 0 holds the shown captions. Each model row, group headers included, takes one sheet row,
    // and the footer goes in the row after the last. With 2 columns and 3 data rows that is
    // captions in row 0, data in rows 1 to 3 and the footer in row 4.
    xlsx::Workbook book(path);
    xlsx::Sheet sheet = book.addSheet(QStringLiteral("Vorlane"));
    const QList<int> columns = cxGrid1 ? shownColumns(cxGrid1) : QList<int>();
    int row = 0;
    for (int i = 0; i < columns.size(); ++i)
        sheet.writeString(row, i, cxGrid1->columnCaption(columns.at(i)));
    ++row;
    if (cxGrid1) {
        QAbstractItemModel *model = cxGrid1->viewModel();
        for (int r = 0; r < model->rowCount(); ++r, ++row) {
            const QVariant kind = model->index(r, 0).data(grid::GroupModel::RowKindRole);
            // A group header's text goes in the first column of its row. The loop's increment
            // still advances row, so numbering stays in step with the model.
            if (kind.isValid() && kind.toInt() == grid::GroupModel::GroupHeader) {
                sheet.writeString(
                    row, 0, static_cast<grid::GroupModel *>(model)->headerText(r).trimmed());
                continue;
            }
            for (int i = 0; i < columns.size(); ++i) {
                // Values in their own types: numbers stay numbers.
                const QVariant v = model->index(r, columns.at(i)).data(Qt::EditRole);
                // Null or invalid cells are left empty instead of being written as text.
                if (v.isNull() || !v.isValid())
                    continue;
                // A lookup or check box column writes what its cells show, not its key.
                if (cxGrid1->tableView()->itemDelegateForColumn(columns.at(i))) {
                    sheet.writeString(row, i, cxGrid1->textOfValue(columns.at(i), v));
                    continue;
                }
                // Integers and doubles become numbers and booleans become booleans. Any other type
                // is written as its shown text.
                switch (v.typeId()) {
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::Double:
                    sheet.writeNumber(row, i, v.toDouble());
                    break;
                case QMetaType::Bool:
                    sheet.writeBoolean(row, i, v.toBool());
                    break;
                default:
                    sheet.writeString(row, i, cxGrid1->textOfValue(columns.at(i), v));
                }
            }
        }
        if (cxGrid1->footerVisible())
            for (int i = 0; i < columns.size(); ++i)
                if (const QString text = cxGrid1->footerText(columns.at(i)); !text.isEmpty())
                    sheet.writeString(row, i, text);
    }
    book.close();
    return QFileInfo::exists(path);
}

void TFReportingToolPreview::APreviewExecute()
{
    // On the band page its pane already is the preview, so nothing happens.
    if (ui->PC->currentIndex() == 2)
        return; // the band report's pane is its own preview
    // The page settings are read again from the definition, so a view or page setup chosen
    // meanwhile is used.
    LoadPageDesign(PageLayout, Designer);
    setStatus(QStringLiteral("Önizleniyor..."));
    QPrinter printer(QPrinter::HighResolution);
    // choosePrinter, when set, replaces the preview dialog and prints directly into the printer it
    // accepted.
    if (choosePrinter) {
        if (choosePrinter(printer))
            printGrid(printer);
    } else {
        QPrintPreviewDialog dialog(&printer, this);
        dialog.setWindowTitle(Designer->ReportCaption());
        // The dialog asks for pages on every repaint, and each request prints the grid again into
        // its printer.
        connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
            [this](QPrinter *target) { printGrid(*target); });
        dialog.exec();
    }
    setStatus(QStringLiteral("Hazır"));
}

void TFReportingToolPreview::APrintExecute()
{
    // On the band page the pane prints itself; otherwise the grid prints through a chosen printer.
    if (ui->PC->currentIndex() == 2) {
        if (pane())
            frxPreview1->printReport();
        return;
    }
    LoadPageDesign(PageLayout, Designer);
    QPrinter printer(QPrinter::HighResolution);
    const bool chosen = choosePrinter ? choosePrinter(printer)
                                      : QPrintDialog(&printer, this).exec() == QDialog::Accepted;
    // A declined printer dialog leaves the status unchanged.
    if (!chosen)
        return;
    setStatus(QStringLiteral("Yazdırılıyor..."));
    printGrid(printer);
    setStatus(QStringLiteral("Hazır"));
}

void TFReportingToolPreview::APdfExecute()
{
    // The pane has its own export dialog, so the band page asks for no file here.
    if (ui->PC->currentIndex() == 2) {
        if (pane())
            frxPreview1->exportReport(QStringLiteral("PDF"));
        return;
    }
    const QString path
        = askFile(QStringLiteral("PDF"), QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    LoadPageDesign(PageLayout, Designer);
    setStatus(QStringLiteral("Dışa Aktarılıyor..."));
    writeGridPdf(path);
    setStatus(QStringLiteral("Hazır - %1").arg(path));
}

void TFReportingToolPreview::AExcelExecute()
{
    if (ui->PC->currentIndex() == 2) {
        if (pane())
            frxPreview1->exportReport(QStringLiteral("XLSX"));
        return;
    }
    const QString path = askFile(QStringLiteral("Excel'e Gönder"),
        QStringLiteral("Excel Çalışma Kitabı (*.xlsx)"), QStringLiteral("xlsx"));
    if (path.isEmpty())
        return;
    setStatus(QStringLiteral("Dışa Aktarılıyor..."));
    // The workbook is opened only when it exists after writing.
    if (writeGridXlsx(path))
        openFile()(path);
    setStatus(QStringLiteral("Hazır - %1").arg(path));
}

void TFReportingToolPreview::AHtmlExecute()
{
    // Only the grid page exports HTML; on the band and sheet pages the command does nothing.
    if (ui->PC->currentIndex() != 0)
        return;
    const QString path = askFile(QStringLiteral("Web Sayfası"),
        QStringLiteral("Web Sayfası (*.html)"), QStringLiteral("html"));
    if (path.isEmpty())
        return;
    QFile file(path);
    // An unwritable path raises FileError, which runGuarded shows to the user.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw errors::FileError(
            QStringLiteral("%1 yazılamadı: %2").arg(path, file.errorString()), path);
    file.write(gridHtml().toUtf8());
    file.close();
    openFile()(path);
    setStatus(QStringLiteral("Hazır - %1").arg(path));
}

void TFReportingToolPreview::APageSetupExecute()
{
    LoadPageDesign(PageLayout, Designer);
    bool accepted = false;
    // choosePageSetup, when set, edits PageLayout directly in place of the dialog.
    if (choosePageSetup) {
        accepted = choosePageSetup(PageLayout);
    } else {
        QPrinter printer;
        printer.setPageLayout(PageLayout);
        QPageSetupDialog dialog(&printer, this);
        accepted = dialog.exec() == QDialog::Accepted;
        if (accepted)
            PageLayout = printer.pageLayout();
    }
    // An accepted layout is written to the definition in memory; this method saves nothing.
    if (accepted)
        Designer->PreviewDesign() = PageDesignOf(PageLayout);
}

// ---- saved views

void TFReportingToolPreview::updateViewButtons()
{
    QAbstractButton *views[] = { ui->AView1, ui->AView2, ui->AView3, ui->AView4, ui->AView5 };
    for (int i = 0; i < 5; ++i) {
        // A slot counts as held only when more than 10 bytes are stored in it. An empty or tiny
        // slot hides its button.
        const bool held = Designer && Designer->Preview(i + 1).size() > 10;
        views[i]->setVisible(held);
        views[i]->setEnabled(held);
        const QString caption = held ? Designer->PreviewCaption(i + 1) : QString();
        // An unnamed slot shows "Görünüm" with its number.
        views[i]->setText(caption.isEmpty() ? QStringLiteral("Görünüm %1").arg(i + 1) : caption);
    }
}

void TFReportingToolPreview::AViewExecute(int slot)
{
    const QByteArray stored = Designer->Preview(slot);
    // Too short a slot, or no grid yet, leaves the view unchanged.
    if (stored.size() <= 9 || !cxGrid1)
        return;
    // The grid layout, then the page settings after a line of their own.
    const qsizetype split = stored.indexOf("\n[Page]");
    // A temporary definition parses the stored parts, so Designer's own grid and page designs stay
    // untouched.
    TVorReportDesigner view;
    view.GridDesign() = split < 0 ? stored : stored.left(split + 1);
    if (split >= 0)
        view.PreviewDesign() = stored.mid(split + 1);
    RestoreGridLayoutFromDesigner(cxGrid1, &view);
    // The view's summaries replace Designer's, so they stay on a later refresh and in the next
    // saved view.
    Designer->SummaryItems = view.SummaryItems;
    ApplyGridSummaryItems(cxGrid1, Designer);
    LoadPageDesign(PageLayout, &view);
    QAbstractButton *views[] = { ui->AView1, ui->AView2, ui->AView3, ui->AView4, ui->AView5 };
    views[slot - 1]->setChecked(true);
    // The view's sort goes to the database just like a header click would.
    if (!cxGrid1->ServerMode())
        onGridSortChanged();
}

void TFReportingToolPreview::ASaveViewExecute()
{
    if (!cxGrid1)
        return;
    TFReportingViews dialog(this);
    QAbstractButton *views[] = { ui->AView1, ui->AView2, ui->AView3, ui->AView4, ui->AView5 };
    int checked = 0;
    // The dialog lists every slot with its caption and whether it holds a view. The checked button
    // is preselected, or slot 1 when none is checked.
    for (int i = 0; i < TFReportingViews::ViewCount; ++i) {
        dialog.SetView(i, Designer->PreviewCaption(i + 1), Designer->Preview(i + 1).size() > 10);
        if (views[i]->isChecked())
            checked = i;
    }
    dialog.SelectRow(checked);
    const bool accepted = chooseView ? chooseView(dialog) : dialog.exec() == QDialog::Accepted;
    const int chosen = accepted ? dialog.SelectedRow() : -1;
    if (chosen < 0 || chosen >= TFReportingViews::ViewCount)
        return;
    const int slot = chosen + 1;
    TVorReportDesigner view;
    view.SummaryItems = Designer->SummaryItems;
    SaveGridLayoutToDesigner(cxGrid1, &view);
    // The same layout that AViewExecute splits: the grid layout, a newline, then the page design.
    const QByteArray stored = view.GridDesign() + "\n" + PageDesignOf(PageLayout);
    // The name typed in the dialog is the button's caption; a slot left unnamed keeps its number.
    QString caption = dialog.ViewName(chosen).trimmed().left(50);
    if (caption.isEmpty())
        caption = QStringLiteral("Görünüm %1").arg(slot);
    // Written to the window's definition and the caller's. When the window took the caller's
    // definition, both name the same object.
    for (TVorReportDesigner *d : { Designer, OrgDesigner })
        if (d) {
            d->setPreview(slot, stored);
            d->setPreviewCaption(slot, caption);
        }
    updateViewButtons();
    views[slot - 1]->setChecked(true);
    // Only the window's definition is saved to the database.
    Designer->SaveReport();
    setStatus(QStringLiteral("Görünüm kaydedildi: %1").arg(caption));
}

// ---- design and the band report

void TFReportingToolPreview::ADesignExecute()
{
    if (FBusy)
        return;
    // The modal designer edits this window's definition in place. A load error raised after it
    // closes reaches runGuarded.
    TFReportingToolMain::DesignReport(Designer, QStringLiteral("DARVOSETUP"));
    // The edited definition runs in a fresh window as a copy with the same filter and type. This
    // window closes whether or not that run succeeded.
    if (TFReportingToolPreview *next
        = ShowReport(Designer, FFilter, Designer->SelectedReportType, true))
        next->OrgDesigner = next->Designer; // this window and its definition go now
    close();
}

void TFReportingToolPreview::hookPreview(report::PreviewWindow *preview)
{
    // Progress marks the window busy: other report commands wait, and "Durdur" is enabled.
    connect(preview, &report::PreviewWindow::progressed, this, [this](const report::Progress &) {
        FBusy = true;
        ui->pnlProgress->show();
        ui->AStopFR->setEnabled(true);
        setStatus(QStringLiteral("Hazırlanıyor..."));
    });
    // The end of preparation clears the busy state and shows the page count.
    connect(preview, &report::PreviewWindow::prepared, this, [this, preview] {
        FBusy = false;
        ui->pnlProgress->hide();
        ui->AStopFR->setEnabled(false);
        setStatus(QStringLiteral("Hazır - %1 / %2")
                      .arg(preview->currentPage() + 1)
                      .arg(preview->report().pageCount()));
    });
    // Page numbers are shown 1-based in both the status and the page box.
    connect(preview, &report::PreviewWindow::pageChanged, this, [this, preview](int page) {
        setStatus(
            QStringLiteral("Hazır - %1 / %2").arg(page + 1).arg(preview->report().pageCount()));
        ui->FRPageNo->setText(QString::number(page + 1));
    });
}

void TFReportingToolPreview::showFastReport(report::PreviewWindow *preview)
{
    // A previous pane is stopped before being deleted, so it does not keep making pages in the
    // background.
    if (frxPreview1 && frxPreview1 != preview) {
        frxPreview1->stop();
        frxPreview1->deleteLater();
    }
    frxPreview1 = preview;
    preview->setObjectName(QStringLiteral("frxPreview1"));
    preview->setParent(ui->tsFastReport);
    ui->frHost->addWidget(preview);
    // The ribbon's "Fast-Report" tab holds the pane's page, zoom, print and export commands.
    preview->setOwnCommandsVisible(false);
    preview->show();
    // The pane's save and print dialogs go through the window's hooks, so a replaced chooseFile or
    // choosePrinter also covers them. The suggested name is used only by the real dialog.
    preview->chooseSaveFile
        = [this](const QString &caption, const QString &filter, const QString &suggested) {
              return chooseFile ? chooseFile(caption, filter)
                                : QFileDialog::getSaveFileName(this, caption, suggested, filter);
          };
    preview->choosePrinter = [this](QPrinter &printer) {
        return choosePrinter ? choosePrinter(printer)
                             : QPrintDialog(&printer, this).exec() == QDialog::Accepted;
    };
    // Its own "Kapat" closes the whole window, not only the pane.
    if (auto *close = preview->findChild<QAbstractButton *>(QStringLiteral("btnClose"))) {
        // disconnect() drops every connection of the button, so its click no longer reaches the
        // pane's own handler.
        close->disconnect();
        connect(close, &QAbstractButton::clicked, this, &QWidget::close);
    }
    hookPreview(preview);
    {
        // Blocked so onTabChanged does not run for this switch; the page and bar are set directly
        // below.
        const QSignalBlocker block(ui->Ribbon);
        ui->Ribbon->setCurrentIndex(1);
    }
    ui->PC->setCurrentIndex(2);
    ui->barGrid->hide();
    setStatus(QStringLiteral("Hazır - %1 / %2")
                  .arg(preview->currentPage() + 1)
                  .arg(preview->report().pageCount()));
    ui->FRPageNo->setText(QString::number(preview->currentPage() + 1));
    updateZoomBox();
}

void TFReportingToolPreview::AShowFRExecute()
{
    if (FBusy)
        return;
    // A stored design of 10 bytes or fewer counts as none, the same threshold onTabChanged uses.
    if (Designer->FastReportDesign().size() <= 10) {
        // No design of its own: the one generated from the grid.
        ACreateFRDesingExecute(false);
        return;
    }
    // The menu checks record which kind of pane is shown; ARefreshExecute reads them to rebuild
    // the same kind.
    ui->mnuShowFR->setChecked(true);
    ui->mnuCreateFRDesing->setChecked(false);
    ui->mnuCreateFRDesingDM->setChecked(false);
    Designer->SetAdoQuery(QAdo);
    // A server-mode grid reads through its model, so QAdo is opened here with the plain FFinalSql
    // for the design to read from.
    if (ServerMode()) {
        QAdo->close();
        QAdo->setSql(FFinalSql);
        QAdo->open();
    }
    preparePane(
        [this](const auto &shown) { Designer->PreviewAsFastReport(ui->tsFastReport, shown); });
}

// NotBusy's destructor runs when make returns or throws, so the busy state and progress are always
// cleared. The window is busy from the moment the pane is first shown until make is done.
void TFReportingToolPreview::preparePane(
    const std::function<void(const std::function<void(report::PreviewWindow *)> &)> &make)
{
    // The pane is shown before its pages are made: the first page shows at once, and "Durdur"
    // stops the rest (the window's other report commands wait for the end).
    struct NotBusy
    {
        TFReportingToolPreview *w;
        ~NotBusy()
        {
            w->FBusy = false;
            w->ui->pnlProgress->hide();
            w->ui->AStopFR->setEnabled(false);
        }
    } notBusy { this };
    make([this](report::PreviewWindow *preview) {
        showFastReport(preview);
        FBusy = true;
        ui->pnlProgress->show();
        ui->AStopFR->setEnabled(true);
        setStatus(QStringLiteral("Hazırlanıyor..."));
    });
}

// Builds the statement the generated band report reads: the model's own select in server mode;
// otherwise AdoSql, with grouped fields in front of its order.
QString TFReportingToolPreview::BandReportSql() const
{
    // The band report reads the rows itself: the whole result with the grid's filter, grouped
    // fields first so each group's rows come together, then the grid's order.
    if (ServerMode())
        return cxGrid1->ServerModel->selectSql();
    const grid::SplitSelect split = grid::splitOrderBy(AdoSql());
    QStringList order;
    // Each grouped field takes its direction from the matching sorted column, compared without
    // case. Grouping by Region sorted descending, over an AdoSql ordered by Name, gives the
    // bracketed Region DESC followed by Name.
    for (const QString &field : cxGrid1->groupedFields()) {
        bool descending = false;
        for (const grid::SortedColumn &s : cxGrid1->sortedColumns())
            if (s.fieldName.compare(field, Qt::CaseInsensitive) == 0)
                descending = s.descending;
        order << grid::bracketed(field) + (descending ? QStringLiteral(" DESC") : QString());
    }
    if (!split.orderBy.isEmpty())
        order << split.orderBy;
    // A grouped field the order names again is ordered once (the server refuses twice).
    return order.isEmpty() ? AdoSql()
                           : QStringLiteral("SELECT %1 FROM (").arg(split.columns)
            + split.orderedBody + QStringLiteral(") T ORDER BY ") + db::joinOrderLists(order);
}

void TFReportingToolPreview::ACreateFRDesingExecute(bool dotMatrix)
{
    // Nothing runs while pages are being made or before the grid exists.
    if (FBusy || !cxGrid1)
        return;
    ui->mnuShowFR->setChecked(false);
    ui->mnuCreateFRDesing->setChecked(!dotMatrix);
    ui->mnuCreateFRDesingDM->setChecked(dotMatrix);
    TfReportToolDM *dm = TfReportToolDM::Instance();
    // The data module generates the design from the grid's columns and the window's page layout.
    dm->DBG = cxGrid1;
    dm->PageLayout = PageLayout;
    const QString sql = BandReportSql();
    // A separate query on the same connection reads the rows. QAdo, its chunked read and the grid
    // are left untouched.
    auto *rows = new db::Query(this);
    rows->setObjectName(QStringLiteral("QReport"));
    rows->setReadOnlySql(true);
    rows->setConnection(QAdo->connection());
    rows->setSql(sql);
    rows->open();
    preparePane([&](const auto &shown) {
        // The dot-matrix choice is passed as 1, laser as 0.
        dm->PreviewGenerated(Designer, rows, dotMatrix ? 1 : 0, ui->tsFastReport, shown);
    });
    // The prepared pages hold their values: the rows are not needed after.
    rows->deleteLater();
}

void TFReportingToolPreview::AStopExecute()
{
    // Stops both kinds of work, the grid's chunked read and the pane's page making, then clears
    // the busy state.
    stopReading();
    if (frxPreview1)
        frxPreview1->stop();
    FBusy = false;
}

void TFReportingToolPreview::AMailExecute()
{
    // The report as a PDF in a file of this run, attached to a mail the user completes.
    const QString path = tempFolder()
        + QStringLiteral("/%1-%2.pdf")
              .arg(SafeReportFileName(Designer->ReportCaption()))
              .arg(QCoreApplication::applicationPid());
    // The pane is exported when the band page shows one; otherwise the grid's printed pages are
    // written.
    if (ui->PC->currentIndex() == 2 && frxPreview1)
        frxPreview1->exportTo(QStringLiteral("PDF"), path);
    else
        writeGridPdf(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const bool sent = sendMail()(Designer->ReportCaption(), path);
    // The file is removed once sendMail returns, whether or not the mail was sent.
    QFile::remove(path);
    setStatus(sent ? QStringLiteral("Mail gönderildi") : QStringLiteral("Mail gönderilmedi"));
}

report::PreviewWindow *TFReportingToolPreview::pane()
{
    // Callers only need to test the result; the status line already tells the user why nothing
    // happened.
    if (!frxPreview1)
        setStatus(QStringLiteral("Gösterilen bir rapor yok"));
    return frxPreview1;
}

void TFReportingToolPreview::updateZoomBox()
{
    if (!frxPreview1)
        return;
    // Blocked so setting the text raises no combo box signal.
    const QSignalBlocker block(ui->ZoomCB);
    // The factor shows as a rounded percentage, 1.25 as "125%".
    ui->ZoomCB->setCurrentText(QStringLiteral("%1%").arg(qRound(frxPreview1->zoom() * 100)));
}

void TFReportingToolPreview::ZoomChosen(const QString &text)
{
    if (!frxPreview1)
        return;
    // The two named entries choose fit modes; any other text is read as a percentage.
    if (text == QStringLiteral("Sayfa Genişliği"))
        frxPreview1->setZoomMode(report::PreviewWindow::ZoomMode::PageWidth);
    else if (text == QStringLiteral("Tam Sayfa"))
        frxPreview1->setZoomMode(report::PreviewWindow::ZoomMode::WholePage);
    else {
        QString number = text;
        // The first "%" becomes a space and all spaces are then removed, so "150 %" reads 150 and
        // sets 1.5. Text that is not a number is ignored.
        number.replace(number.indexOf(u'%') >= 0 ? number.indexOf(u'%') : number.size(),
            number.contains(u'%') ? 1 : 0, u' ');
        number.remove(u' ');
        bool ok = false;
        const double zoom = number.toDouble(&ok);
        if (ok && !number.isEmpty())
            frxPreview1->setZoom(zoom / 100.0); // the preview keeps it within its range
    }
    // Queued so the box shows the zoom the preview actually kept after it applied its range.
    QMetaObject::invokeMethod(this, &TFReportingToolPreview::updateZoomBox, Qt::QueuedConnection);
}

// ---- spreadsheet page

void TFReportingToolPreview::FillSpreadSheet(bool force)
{
    // The file is created once per window, with auto-removal off so it outlives the QTemporaryFile
    // object. Its first use always writes it.
    if (FExcelFile.isEmpty()) {
        // One file per window: a later run with other criteria never shows these rows.
        QTemporaryFile file(tempFolder() + QStringLiteral("/rapor-XXXXXX.xlsx"));
        file.setAutoRemove(false);
        if (!file.open())
            throw errors::FileError(QString::fromUtf8("Geçici dosya açılamadı"), QString());
        FExcelFile = file.fileName();
        file.close();
        force = true;
    }
    // Later calls rewrite the workbook only when forced or when the file has gone. A plain tab
    // change shows what was written before.
    if (force || !QFileInfo::exists(FExcelFile)) {
        setStatus(QStringLiteral("Dışa Aktarılıyor..."));
        writeGridXlsx(FExcelFile);
        QFile::setPermissions(FExcelFile, QFile::ReadOwner | QFile::WriteOwner);
    }
    // The sheet page shows the workbook's contents, read back from the file.
    LoadWorkbookIntoModel(FExcelFile, FSheet);
    setStatus(QStringLiteral("Hazır"));
}

void TFReportingToolPreview::ASaveExcelExecute()
{
    QString path = chooseFile
        ? chooseFile(QStringLiteral("Kaydet"), QStringLiteral("MS Excel 2007-2013 (*.xlsx)"))
        : QFileDialog::getSaveFileName(this, QStringLiteral("Kaydet"), QString(),
            QStringLiteral("MS Excel 2007-2013 (*.xlsx)"));
    if (path.isEmpty())
        return;
    // Only .xlsx can be written: any other name gets that extension.
    if (QFileInfo(path).suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) != 0)
        path = QFileInfo(path).path() + u'/' + QFileInfo(path).completeBaseName()
            + QStringLiteral(".xlsx");
    // A window that never filled its sheet writes one first.
    if (FExcelFile.isEmpty() || !QFileInfo::exists(FExcelFile))
        FillSpreadSheet(true);
    // QFile::copy does not overwrite, so an existing file at the target is removed first.
    QFile::remove(path);
    if (!QFile::copy(FExcelFile, path))
        throw errors::FileError(QStringLiteral("%1 yazılamadı").arg(path), path);
    setStatus(QStringLiteral("Kaydedildi: %1").arg(path));
}

// ---- pages and lifetime

void TFReportingToolPreview::onTabChanged(int index)
{
    // Ribbon tabs map to PC pages 0 to 0, 1 to 2 and 2 to 3; the grid bar shows only on tab 0.
    ui->barGrid->setVisible(index == 0);
    const int page = index == 0 ? 0 : index == 1 ? 2 : 3;
    ui->PC->setCurrentIndex(page);
    // Before run() has created the grid and opened data, only the page changes.
    if (!Designer || !cxGrid1)
        return;
    runGuarded([this, index] {
        // The sheet is filled without forcing, so an existing workbook is reused.
        if (index == 2)
            FillSpreadSheet(false);
        else if (index == 1 && !frxPreview1) {
            if (Designer->FastReportDesign().size() < 11)
                ACreateFRDesingExecute(false);
            else
                AShowFRExecute();
        }
    });
}

void TFReportingToolPreview::showEvent(QShowEvent *event)
{
    TFormML::showEvent(event);
    // The caption is set again on every show, so the title always names the report shown.
    if (Designer)
        setWindowTitle(Designer->ReportCaption());
}

void TFReportingToolPreview::closeEvent(QCloseEvent *event)
{
    // A busy window stops its work first, then closes.
    if (FBusy || FReading)
        AStopExecute();
    TFormML::closeEvent(event);
}
