#pragma once
// TfrmTree: the report definitions of one module as a tree of categories (REPORTTYPE 0) and
// reports (1) read from RT_REPORTS of the report database, with the commands that arrange it.
// It keeps the focused report's definition, prepared with its filter frame, for its host to run
// or edit. The tree and all its writes use the list connection.

#include "reporting/ReportDesigner.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QTreeWidgetItem;
class TfrmDesign;

namespace Ui {
class TfrmTree;
}
namespace db {
class Connection;
}

class TfrmTree : public QWidget
{
    Q_OBJECT
public:
    enum Column { TITLE = 0 };
    // Data roles of a node: the row's values beside its title.
    enum Role { GuidRole = Qt::UserRole + 1, MasterGuidRole, ReportTypeRole, ReportIdRole };

    explicit TfrmTree(QWidget *parent = nullptr);
    ~TfrmTree() override;

    using TReportDesignEvent = std::function<void(TVorReportDesigner *)>;
    using TReportReportTypeClick = std::function<void(TVorReportTypes)>;
    TReportDesignEvent OnStartDesign;
    TReportDesignEvent OnNewReport;
    TReportReportTypeClick OnReportTypeClick;

    QString DatabaseName() const { return FDatabaseName; }
    void setDatabaseName(const QString &name) { FDatabaseName = name; }
    int Aktif_Modul() const { return FAktif_Modul; }

    // Binds the frame and reads the tree. A database name other than a plain name is refused.
    void PrepareReports(db::Connection *DB, TfrmDesign *AFrameDesign, int AAktif_Modul,
        const QString &ADatabaseName, db::Connection *ListDB, const QString &FUserG);
    // Reads the tree again from the database.
    void LoadTree();
    // The focused report's GUID text after preparing it; empty for a category or no focus.
    QString GetSelectedReportUUID(bool OnlyReport);
    // Puts a saved report into the tree (its title, or a new node); the database is not written.
    QTreeWidgetItem *ReportSaved(TVorReportDesigner *ADesigned);
    // Numbers ORDERNO of every row in the tree from the tree's order.
    void Reorder();
    void FreeAll();
    bool isLoading() const { return FLoading; }
    // Whether a title is being edited in place.
    bool isRenaming() const;
    // Whether PrepareReports bound the frame to a report database.
    bool isPrepared() const { return FListDB != nullptr; }

    // The texts the tree runs (T-SQL; GUIDs, titles and the user code are bound).
    static QString TreeSql(const QString &dbName);
    static QString CloneReportSql(const QString &dbName);

    // The search row (txtSearch, "Sonraki" btnSearchNext, "X" btnSearchClear), the tree TTree,
    // the right panel RPanel with the filter frame frmFilter1 and the six output types
    // btnRType1..6 in RTypeGroup (ids 0..5, tvorRTGrid .. tvorRTExcel), each named as its
    // component; callers reach them as ui->name (reporting/frmTreeUi.h gives the type).
    std::unique_ptr<Ui::TfrmTree> ui;
    TVorReportDesigner *dsg = nullptr; // the focused report's definition (owned)

    QAction *AEditReport = nullptr, *APreview = nullptr, *ANewReport = nullptr;
    QAction *APrepare = nullptr, *ATreeNewNode = nullptr, *ATreeNewSubNode = nullptr,
            *ATreeDeleteNode = nullptr, *ATreeExpand = nullptr, *ATreeColapse = nullptr,
            *ATreeMoveUp = nullptr, *ATreeMoveDown = nullptr, *ATreeMoveLeft = nullptr,
            *ATreeNewReport = nullptr, *ATreeRename = nullptr, *ATreeReorderAll = nullptr,
            *ATreeCloneReport = nullptr;

    static bool isReport(const QTreeWidgetItem *node);
    // The search text without its "%": what the titles show highlighted.
    QString SearchHighlight() const;
    // Drops the focused node on `target` at `position` (on the node: into it; above or below:
    // beside it; on the view: at the top level) and stores the move. False, and nothing moves,
    // for a drop into a report, into the node itself or one of its own branches.
    enum DropPlace { OnNode, AboveNode, BelowNode, OnView };
    bool DropNode(QTreeWidgetItem *target, DropPlace position);
    // The output type of the pressed type button.
    TVorReportTypes PressedReportType() const;

public slots:
    void AEditReportExecute();
    void APreviewExecute();
    void ANewReportExecute();
    void btnRTypeClick(int tag);
    void APrepareExecute();
    void ATreeNewNodeExecute();
    void ATreeNewSubNodeExecute();
    void ATreeNewReportExecute();
    void ATreeDeleteNodeExecute();
    void ATreeExpandExecute();
    void ATreeColapseExecute();
    void ATreeMoveUpExecute();
    void ATreeMoveDownExecute();
    void ATreeMoveLeftExecute();
    void ATreeRenameExecute();
    void ATreeReorderAllExecute();
    void ATreeCloneReportExecute();
    void txtSearchChange();
    void btnSearchNextClick();

private:
    void createActions();
    void connectSignals();
    QTreeWidgetItem *newNode(QTreeWidgetItem *parent, int type, const QString &title);
    void SaveNode(QTreeWidgetItem *node);
    void moveNode(QTreeWidgetItem *node, QTreeWidgetItem *newParent, int index);
    void moveCurrentAmongSiblings(int step);
    void renumberChildren(QTreeWidgetItem *parent);
    void ensurePrepared();
    void showInDesign(std::unique_ptr<TVorReportDesigner> designer);
    void pressTypeButton(int type);
    int absoluteIndex(const QTreeWidgetItem *node) const;
    QList<QTreeWidgetItem *> allNodes() const;
    bool search(int from);
    void updateActions();
    void itemEdited(QTreeWidgetItem *item, int column);

    db::Connection *FDB = nullptr;
    db::Connection *FListDB = nullptr;
    TfrmDesign *frmDesign = nullptr;
    QString FDatabaseName;
    QString FUserG;
    int FAktif_Modul = -1;
    // The definition the design frame shows from AEditReport or ANewReport.
    std::unique_ptr<TVorReportDesigner> FEditDsg;
    bool FLoading = false;
    bool FRenaming = false;
    bool FFilling = false;
};
