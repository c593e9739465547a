#pragma once
// TfrmDesign: one report definition at work: its SQL run live into the report's grid, the title,
// the key field, the grid's columns (order, visibility, captions, widths), its page settings and
// its report design, with saving, copying and fetching the definition from the central store.

#include "platform/grid/Summary.h"
#include "reporting/ReportDesigner.h"

#include <QMap>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QTreeWidgetItem;
class TVorReportGridView;
struct TVorGridColumn;
namespace Ui {
class TfrmDesign;
}

namespace db {
class Dialect;
class Query;
}

class TfrmDesign : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmDesign(QWidget *parent = nullptr);
    ~TfrmDesign() override;

    std::function<void(TVorReportDesigner *)> OnReportSaved;
    // The model column of the report grid that took the focus.
    std::function<void(int column)> OnFocusedColumnChanged;
    // The report grid took or lost the keyboard focus.
    std::function<void()> OnGridEnter;
    std::function<void()> OnGridExit;

    // The band design made from the grid's columns: type 0 laser, 1 dot matrix. The report
    // tool's design generation installs it; until then the create actions say it is missing.
    using TDesignGenerator
        = std::function<QByteArray(TVorReportDesigner *, TVorReportGridView *, int type)>;
    static TDesignGenerator &DesignGenerator();

    QString DatabaseName() const { return FDatabaseName; }
    void setDatabaseName(const QString &name) { FDatabaseName = name; }

    // Shows a definition (not owned) and runs its SQL; the frame keeps what it could show when
    // the SQL fails, and the error reaches the caller.
    void Load(TVorReportDesigner *ADesigner);
    void ExecuteQuery();
    void FreeAll();
    bool isLoading() const { return FLoading; }
    TVorReportDesigner *Designer() const { return FDesigner; }
    void SetDefaultReportType(int type);
    int GetDefatulReportType() const;
    void cxGrid1Enter();

    TVorReportGridView *GridView() const { return FGridView; }
    // The focused column of the grid (model column), -1 when none.
    int FocusedColumn() const;
    QString ColumnCaption(int column) const;
    void SetColumnCaption(int column, const QString &caption);

    // Columns (field names) that property and summary edits apply to. A click without Ctrl
    // makes the clicked column the only one; with Ctrl it toggles it.
    QStringList SelectedColumns() const { return FSelectedCells; }
    void ColumnClicked(int column, bool ctrl);
    // Fills the property grid for the focused column.
    void ShowColumnProperties();
    // Edits a row of the property grid as a user would ("Başlık", "Tip", ...); false when the
    // focused column has no such row.
    bool SetProperty(const QString &row, const QString &value);
    QString PropertyValue(const QString &row) const;
    // Summary of the selected (footer, group footer) or focused (group) columns: position 0
    // footer, 1 group footer, 2 group; kind 0 none .. 5 average.
    void SetSummaryKind(int position, int kind);
    void SetSummaryFormat(int position, const QString &format);
    // The report SQL as the grid runs it: the typed SQL with the filter row's condition and the
    // header's sort.
    QString GridSql() const;
    // The cross table of the report SQL: rows, columns and one aggregate by GROUP BY.
    static QString PivotSql(const QString &sql, const QString &rowField, const QString &columnField,
        const QString &dataField, int kind, const db::Dialect &dialect);
    void RunPivot();

    // The editor types of the property grid: description and stored class name.
    static QList<QPair<QString, QString>> EditorTypes();
    static QStringList CurrencyFormats();
    static QStringList DateFormats();
    db::Query *Q = nullptr; // the report's rows as the grid shows them

    QAction *AExecuteQuery = nullptr, *ASaveReport = nullptr, *ASaveToServer = nullptr,
            *ACloneReport = nullptr, *AUpdateFromServer = nullptr, *AOpenRpr = nullptr,
            *ABestFitAllColumns = nullptr, *APageSetup = nullptr, *AShowAsFR = nullptr,
            *AClearFRDesign = nullptr, *AShowReport = nullptr, *AShowAllColumns = nullptr,
            *AHideAllColumns = nullptr, *AResetColumns = nullptr, *AFocusPreColumn = nullptr,
            *AFocusNextColumn = nullptr, *AMoveColumnLeft = nullptr, *AMoveColumnRight = nullptr,
            *ASqlWizard = nullptr, *ACreateFRDesing = nullptr, *ACreateFRDesingDM = nullptr,
            *ADesignFR = nullptr, *AShowGridPreview = nullptr, *AColCaption = nullptr,
            *AColFilterCaption = nullptr, *ACopySettings = nullptr, *APasteSettings = nullptr,
            *ACopyReportId = nullptr;

    // Enables the actions for the definition's state (loaded, designed, its report design).
    void updateActions();
    // True when what "Kaydet" would store differs from what was loaded or saved last (the
    // "designed" flag also comes on by merely entering the grid).
    bool HasUnsavedChanges();

public slots:
    void ASaveReportExecute();
    void ASaveToServerExecute();
    void ACloneReportExecute();
    void AUpdateFromServerExecute();
    void AOpenRprExecute();
    void ABestFitAllColumnsExecute();
    void APageSetupExecute();
    void AShowAsFRExecute();
    void AClearFRDesignExecute();
    void AShowReportExecute();
    void AShowAllColumnsExecute();
    void AHideAllColumnsExecute();
    void AResetColumnsExecute();
    void AFocusPreColumnExecute();
    void AFocusNextColumnExecute();
    void AMoveColumnLeftExecute();
    void AMoveColumnRightExecute();
    void ASqlWizardExecute();
    void ACreateFRDesingExecute();
    void ACreateFRDesingDMExecute();
    void ADesignFRExecute();
    void AShowGridPreviewExecute();
    void ACopySettingsExecute();
    void APasteSettingsExecute();
    void ACopyReportIdExecute();
    void popFooterClick(int kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The title, the SQL text (FMemo), "Liste" (DPage's tsListe: the grid's place cxGrid1, the key
    // field, the report id and the property grid cxVerticalGrid1) and "Çapraz" (tsCapraz: the
    // cbPivot boxes, btnPivotRun and the table Pivot), each named as its component.
    std::unique_ptr<Ui::TfrmDesign> ui;
    QMenu *popFooter = nullptr, *popContent = nullptr; // the footer's and the grid's menus
    QAction *addCommand(const char *name, const QString &caption, void (TfrmDesign::*slot)());
    void createReportActions();
    void createColumnActions();
    void createDesignActions();
    void createFooterMenu();
    void createContentMenu();
    void connectSignals();
    QByteArray designState();
    void releaseGridView();
    void makeGridView();
    void focusColumn(int visual);
    void moveFocusedColumn(int by);
    void buildPropertyGrid();
    QTreeWidgetItem *addPropertyRow(QTreeWidgetItem *parent, const QString &row, QWidget *editor);
    QLineEdit *textEditor(const QString &row, const QString &value, bool readOnly = false);
    QComboBox *choiceEditor(
        const QString &row, const QStringList &items, const QString &value, bool editable = false);
    void addColumnRows(const TVorGridColumn &c, const QString &field);
    void addEditorRows(const TVorGridColumn &c);
    void addLookupRows(QTreeWidgetItem *typeRow, const TVorGridColumn &c);
    void addSummaryRows(const TVorGridColumn &c);
    void applyProperty(const QString &row, const QString &value);
    QStringList propertyTargets() const;
    QString focusedField() const;
    void paintSelection();
    void createFRDesign(int type);
    void reopenGrid();
    // The footer's totals as one aggregate over the grid's filtered result on the database.
    QMap<QString, QVariant> footerTotals(const QMap<QString, grid::SummaryKind> &wanted) const;
    QString filteredSql() const;
    void loadPivotFields(const QStringList &fields);
    // Aborts with the user's message unless the chosen fields make a cross table.
    void checkPivotChoice() const;
    void showFooterMenu(int column, bool groupFooter, const QPoint &at);

    bool FLoading = false;
    TVorReportDesigner *FDesigner = nullptr;
    TVorReportGridView *FGridView = nullptr;
    QString FDatabaseName = QStringLiteral("DARVOSETUP");
    QStringList FSelectedCells;
    bool FDestroying = false;
    bool FFillingProperties = false;
    bool FFooterMenuGroup = false; // the footer menu was opened over a group footer
    // A definition made by "Rpr Dosyası Aç..." belongs to the frame while it is shown.
    std::unique_ptr<TVorReportDesigner> FImported;
    QByteArray FSavedState; // designState() as loaded or last saved
};
