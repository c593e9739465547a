#pragma once
// The grid pieces the reporting tool shares: grid views over a report's result, the report's
// grid layout (GRIDDESIGN: a UTF-8 INI text with BOM, one section per column) written and
// restored, lookup columns, and the SQL wrappers for a filter condition and an ORDER BY list.

#include "platform/grid/GridView.h"
#include "platform/grid/ServerModeModel.h"
#include "reporting/ReportDesigner.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <concepts>

namespace db {
class Connection;
class DataSet;
class DataSource;
class Query;
enum class Engine;
} // namespace db

class QPageLayout;

// Editor kinds a layout names by their stored class names.
enum class TVorColumnEditor { None, Text, Lookup, Date, Check, Number, Other };
TVorColumnEditor ColumnEditorOf(const QString &propertiesClass);

// One column of a report grid: what the layout keeps of it beyond what the grid shows.
struct TVorGridColumn
{
    QString FieldName;
    QString Name; // the column's unique name in its view: summaries refer to it
    int ID = 0;
    QString Caption;
    bool Visible = true;
    int Width = -1;
    int GroupIndex = -1;
    int SortOrder = 0; // 0 none, 1 ascending, 2 descending
    int SortIndex = -1;
    // Header hint; for a lookup column its source: a table or view name, or one SELECT.
    QString AlternateCaption;
    int Tag = 0; // 1: offered first by the filter
    QString DefaultValue1; // default first and last filter values (expressions)
    QString DefaultValue2;
    QString Properties; // editor class name, empty when none
    QString KeyFieldNames;
    QString ListFieldNames;
    QString DisplayFormat;
    int Kind = -1; // date editors: 0 date, 1 date and time
    int Alignment = -1; // 0 left, 1 right, 2 centre
    bool Bound = true; // false: the data has no such field
};

// The columns of a report's grid layout with their lookup lists, without a grid: what the
// filter reads of a layout. A report grid view holds them beside its grid.
class TVorReportColumns
{
public:
    virtual ~TVorReportColumns() = default;

    // Columns in view order; kept in step with the data by CreateGridColumns.
    QList<TVorGridColumn> Columns;
    int ColumnIndex(const QString &fieldName) const;
    TVorGridColumn *Column(const QString &fieldName);
    // Lookup lists of columns (field name -> data source of the list).
    QList<QPair<QString, QPointer<db::DataSource>>> LookupSources;
    db::DataSource *LookupSource(const QString &fieldName) const;
    // The list text shown for a key value of a lookup column (the key itself when not found).
    QString LookupText(const QString &fieldName, const QVariant &key) const;
    // What the columns' unique names start with: the grid's name ("grid" before it has one).
    virtual QString ColumnNameBase() const { return QStringLiteral("grid"); }
    // The data the columns show, when any.
    virtual db::DataSet *ColumnData() const { return nullptr; }

private:
    int m_nextId = 1;
    friend int NextColumnId(TVorReportColumns *columns);
};

// The grid of a report: the grid control with the layout's columns beside it.
class TVorReportGridView : public grid::GridView, public TVorReportColumns
{
    Q_OBJECT
public:
    explicit TVorReportGridView(QWidget *parent = nullptr);
    ~TVorReportGridView() override;

    // Server mode: rows, order, filter, totals and groups from the database page by page
    // (null for a view over a dataset); owned by the view.
    grid::ServerModeModel *ServerModel = nullptr;
    bool ServerMode() const { return ServerModel != nullptr; }
    // The data source this view made for itself (a dataset view), freed with the view.
    QPointer<db::DataSource> OwnSource;

    QString ColumnNameBase() const override;
    db::DataSet *ColumnData() const override { return dataSet(); }

    // Pushes Columns (order, captions, visibility, widths, sort, grouping) into the grid.
    void ApplyColumns();
    // Reads order, widths, visibility, sort and grouping back from the grid into Columns.
    void ReadColumns();
};

int NextColumnId(TVorReportColumns *columns);

// A view whose rows stay in the database: paged, sorted, filtered, totalled and grouped there.
TVorReportGridView *CreateServerModeGridView(QWidget *owner);
TVorReportGridView *CreateDatasetGridView(QWidget *owner, db::Query *query);
// Frees the view and the data source it made, and clears the variable.
void FreeGridView(TVorReportGridView *&view);

// The ORDER BY list of the sorted columns, by sort index ("A,B DESC "); empty when none.
QString GetGridSortSql(const QList<TVorGridColumn> &columns);
QString GetGridSortSql(TVorReportGridView *view);

// Adds a column for every field of the data that has none, then RemoveUnboundGridColumns.
void CreateGridColumns(TVorReportGridView *view);
// With the data open, drops the columns whose field is missing.
void RemoveUnboundGridColumns(TVorReportGridView *view);

// GRIDDESIGN text of columns and summaries (UTF-8 with BOM).
QByteArray WriteGridLayout(
    const QList<TVorGridColumn> &columns, const QList<TVorGridSumItem> &summaries);
// Writes the view's layout into the designer's GridDesign; nothing for no view or no columns.
void SaveGridLayoutToDesigner(TVorReportGridView *view, TVorReportDesigner *designer);
// Reads the designer's GridDesign into the view; nothing for no view or an empty text. A text
// that is no layout leaves the view and the stored text as they were and says so; a section that
// cannot be applied stops the reading with "Grid tasarım okunurken hata oluştu." and the field.
// False when the layout could not be read whole.
bool RestoreGridLayoutFromDesigner(TVorReportGridView *view, TVorReportDesigner *designer);
// The same into columns without a grid (the filter's): nothing is applied to a grid.
bool ReadGridLayoutFromDesigner(TVorReportColumns *columns, TVorReportDesigner *designer);

// Page settings of the grid's printing from the designer's PreviewDesign (over 10 bytes);
// false (settings unchanged) when there are none or they cannot be read.
bool LoadPageDesign(QPageLayout &layout, const TVorReportDesigner *designer);
QByteArray PageDesignOf(const QPageLayout &layout);

// Binds every lookup column that has a source to its lookup list (a grid's column shows the
// list text of its keys).
void PrepareLookupColumns(TVorReportColumns *columns, TVorReportDesigner *designer);
void PrepareLookupColumn(
    TVorReportColumns *columns, const TVorGridColumn &column, TVorReportDesigner *designer);
// The SQL of a lookup column: "SELECT KEY,LIST FROM source", or the source when it is a SELECT.
QString LookupColumnSql(const TVorGridColumn &column);

// The field names of the SQL's result (the statement is prepared, not run).
QStringList GetSqlFieldList(const QString &sql, db::Connection *connection);
// True when the SQL is one statement the engine accepts (prepared, never run).
bool IsSqlValid(const QString &sql, db::Connection *connection);
// True when the SQL is one SELECT the engine accepts: what a lookup column may run.
bool IsSingleSelect(const QString &sql, db::Connection *connection);

// Fills the variable with a new GUID; leaves it unchanged when none can be made.
void NewGuid(QUuid &guid);

// A derived table over the SQL is refused on the server when two of its columns share a name:
// db::Error naming them, in words, before such a wrapper is sent.
void RequireDistinctColumnNames(const QString &sql, db::Engine engine);

// The SQL restricted by a filter condition: "SELECT TOP 100 PERCENT * FROM (%s) T WHERE %s "
// on SQL Server (without TOP on SQLite); the SQL unchanged for an empty condition. The SQL's
// own trailing ORDER BY moves outside the derived table, which may not hold it.
QString WrapSqlWithFilter(const QString &sql, const QString &where, db::Engine engine);
// The same with the condition of a filter frame (its GetWhere()); a null frame keeps the SQL.
template <class Frame>
requires requires(Frame *f)
{
    {
        f->GetWhere()
        } -> std::convertible_to<QString>;
}
QString WrapSqlWithFilter(const QString &sql, Frame *frame, db::Engine engine)
{
    return frame ? WrapSqlWithFilter(sql, QString(frame->GetWhere()), engine) : sql;
}
// The SQL ordered by the list, which takes the place of the SQL's own trailing ORDER BY; the
// SQL unchanged for an empty list.
QString WrapSqlWithOrder(const QString &sql, const QString &orderBy, db::Engine engine);

// Puts the designer's summary items into the view's column summaries.
void ApplyGridSummaryItems(TVorReportGridView *view, const TVorReportDesigner *designer);

// ODA_NO reads "Oda No": lower case, then each word's first letter a to z upper-cased.
QString ReadableName(const QString &name);
void SetFieldDisplayLabels(db::DataSource *source);
void SetColumnCaptionsFromFieldNames(TVorReportGridView *view);
