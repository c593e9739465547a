#pragma once
// TfrmDesign: one report definition at work: its SQL run live into the report's grid, the title,
// the key field, the grid's columns (order, visibility, captions, widths), its page settings and
// its report design, with saving, copying and fetching the definition from the central store.

#include "reporting/ReportDesigner.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class TVorReportGridView;

namespace db {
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

    QPlainTextEdit *FMemo = nullptr;
    QLineEdit *txtReportTitle = nullptr;
    QComboBox *cbKeyFields = nullptr;
    QLineEdit *txtReportId = nullptr;
    QWidget *cxGrid1 = nullptr; // the place of the report grid
    db::Query *Q = nullptr;

    QAction *AExecuteQuery = nullptr, *ASaveReport = nullptr, *ASaveToServer = nullptr,
            *ACloneReport = nullptr, *AUpdateFromServer = nullptr, *AOpenRpr = nullptr,
            *ABestFitAllColumns = nullptr, *APageSetup = nullptr, *AShowAsFR = nullptr,
            *AClearFRDesign = nullptr, *AShowReport = nullptr, *AShowAllColumns = nullptr,
            *AHideAllColumns = nullptr, *AResetColumns = nullptr, *AFocusPreColumn = nullptr,
            *AFocusNextColumn = nullptr, *AMoveColumnLeft = nullptr, *AMoveColumnRight = nullptr;

    // Enables the actions for the definition's state (loaded, designed, its report design).
    void updateActions();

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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void releaseGridView();
    void makeGridView();
    void focusColumn(int visual);
    void moveFocusedColumn(int by);

    bool FLoading = false;
    TVorReportDesigner *FDesigner = nullptr;
    TVorReportGridView *FGridView = nullptr;
    QVBoxLayout *FGridPlace = nullptr;
    QString FDatabaseName = QStringLiteral("DARVOSETUP");
    // A definition made by "Rpr Dosyası Aç..." belongs to the frame while it is shown.
    std::unique_ptr<TVorReportDesigner> FImported;
};
