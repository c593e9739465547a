#pragma once
// TfrmFilter: the criteria a report runs with. Seven rows each name a result field with a first
// and a last value, then a free condition (for users who may design reports) and a typed hotel
// list; GetWhere joins them into the condition WrapSqlWithFilter puts around the report's SQL.
// Each row's editors follow the report's grid layout: the column's editor kind, else the
// field's type. Default values in the layout are expressions of reporting/FilterExpression.

#include "platform/db/Field.h"
#include "reporting/ReportGrid.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QKeyEvent;
class QPushButton;

namespace Ui {
class TfrmFilter;
}
namespace db {
class Query;
}

class TVorReportDesigner;

// Whether the logged-in user may design reports: the definitions' own rule when installed, else
// the edit right on the reporting tool. Free SQL conditions and the central store need it.
bool MayDesignReports();

// A fixed criterion of a report run: a field and its value.
class TFixFilterCriteria
{
public:
    QString FFieldName;
    QString FValue;
    void SetFieldName(const QString &value) { FFieldName = value; }
    void SetValue(const QString &value) { FValue = value; }
    static TFixFilterCriteria CreateCriteria(const QString &AFieldName, const QString &AValue);
};

class TfrmFilter : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RowCount = 7;

    explicit TfrmFilter(QWidget *parent = nullptr);
    ~TfrmFilter() override;

    TVorReportDesigner *Designer() const { return FDesigner; }
    void setDesigner(TVorReportDesigner *designer) { FDesigner = designer; }

    // Binds the frame to a report: its field list (from the report's statement, prepared and
    // never run), its grid layout, and the rows the layout offers first (columns tagged 1).
    void PrepareFilter(TVorReportDesigner *ADesigner);
    // The condition of the rows, the free condition and the hotels; empty when none counts. A
    // value that is not a number or date of its field is shown and ends the operation.
    QString GetWhere();
    // Takes the other frame's rows, values, free condition and hotel list.
    void AssingSettings(TfrmFilter *AMaster);
    // Shares the other frame's designer and layout columns.
    void CopyFrom(TfrmFilter *Source);
    // Opens a query; an error is shown (the server's text, the statement as its details), not
    // raised. False when it did not open.
    bool OpenQ(db::Query *Q);
    // Why the report's SQL did not open in the last PrepareFilter (the server's text), empty
    // when it opened; the statement is kept apart for the message's details. PrepareFilter
    // shows nothing: who runs the report says it once.
    QString PrepareError() const { return FPrepareError; }
    QString PrepareStatement() const { return FPrepareStatement; }
    // The engine's text, the file and the statement behind PrepareError (which is in words).
    QString PrepareDetails() const { return FPrepareDetails; }
    void FreeAll();

    // Result fields of the report in result order, with their layout column (null when none).
    struct FieldEntry
    {
        QString name;
        db::FieldType type = db::ftUnknown;
        QString caption;
        bool hasColumn = false;
        TVorGridColumn column; // the layout's column, when hasColumn
    };
    const QList<FieldEntry> &Fields() const { return FFieldList; }
    // The report's layout columns and lookup lists as the frame read them.
    TVorReportColumns *Layout() const { return FLayout.get(); }
    QList<TFixFilterCriteria> FixedFilterCriteria;

    // Row access for the dialog and tests: the field box and the two editors (null when none).
    // A row's widgets are made when it is first needed or the frame is first shown: a frame that
    // only carries a run's criteria never makes the rows it leaves empty.
    QComboBox *TableCB(int row) const { return ensureRow(row).box; }
    QWidget *FirstEditor(int row) const { return FRows[row].first; }
    QWidget *LastEditor(int row) const { return FRows[row].last; }
    QPushButton *JoinButton(int row) const { return ensureRow(row).join; }
    // The editor's value as the condition reads it: a QDate, QTime, number, bool, key or text;
    // an invalid QVariant when the editor is empty.
    static QVariant EditorValue(const QWidget *editor);
    static void SetEditorValue(QWidget *editor, const QVariant &value);
    // Chooses a field in a row by caption or field name (as a user picking it); false when the
    // field list has no such entry.
    bool ChooseField(int row, const QString &captionOrName);

    // Whether the user may type a free SQL condition; by default the report design right.
    static std::function<bool()> &CanUseFreeCondition();

    // The report's title (lblReportTitle), the hidden rights button SpeedButton1, the criteria
    // box GBKosul over its grid of rows, the join button cxButton1, the free condition
    // txtEkKosul, the hotel list txtOtelAdi and the hidden mnuProgress, each named as its
    // component; callers reach them as ui->name (reporting/frmFilterUi.h gives the type).
    std::unique_ptr<Ui::TfrmFilter> ui;
    db::Query *Q = nullptr;

public slots:
    void repFieldsPropertiesEditValueChanged();
    void BtnCopyClick();
    void butOp1Click();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row
    {
        QComboBox *box = nullptr;
        QWidget *firstPanel = nullptr;
        QWidget *lastPanel = nullptr;
        QPushButton *copy = nullptr;
        QPushButton *join = nullptr; // butOpN; none on row 0
        QWidget *first = nullptr;
        QWidget *last = nullptr;
        int field = -1; // index in FFieldList
    };
    Row &ensureRow(int row) const;
    void buildRow(int row);
    void fillFieldBox(QComboBox *box);
    void orderTabs();
    void fieldChosen(int row);
    QWidget *createEditor(const FieldEntry &field, QWidget *panel, bool first);
    void applyDefault(int row, bool first);
    bool DateEditKeyDown(QWidget *editor, QKeyEvent *event);
    bool TextEditKeyDown(QWidget *editor, QKeyEvent *event);
    void clearRows();
    void fillFieldBoxes();
    void updateFreeConditionAccess();

    TVorReportDesigner *FDesigner = nullptr;
    QHash<QString, int> FFields; // field name -> index in FFieldList
    QList<FieldEntry> FFieldList;
    std::shared_ptr<TVorReportColumns> FLayout; // shared after CopyFrom
    mutable std::array<Row, RowCount> FRows; // box null: the row is not made yet
    QString FSql; // the report's SQL as Q runs it
    int FStepLimit = 1; // rows Q holds for stepping: 1 until a text row steps first
    QString FPrepareError;
    QString FPrepareStatement;
    QString FPrepareDetails;
};
