/*
 * Connects report SQL, the grid view's column list and the report designer's stored layout. Free
 * helpers check statements through the connection, list their columns, wrap a query in a derived
 * table to add a filter or an order, and build ORDER BY text from the columns' sort settings. The
 * view keeps a list of TVorGridColumn. ApplyColumns pushes that list into the grid through an INI
 * section held in memory, and ReadColumns pulls the grid's state back the same way.
 * WriteGridLayout and readLayoutSections turn the columns and the designer's summary items into
 * INI text with one section per field, and back, kept in GridDesign. Page settings go as a [Page]
 * section into PreviewDesign, and lookup columns get a designer query plus a delegate that shows
 * the list text.
 */
#include "reporting/ReportGrid.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/DataSource.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/ReadOnlySql.h"
#include "platform/db/SqlTokens.h"

#include "platform/ini/IniFile.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/MessagePresenter.h"

#include "platform/grid/GridDelegate.h"
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QRegularExpression>
#include <QTableView>

namespace {

// The statement as the engine prepares it without running it, or why it cannot.
db::Described prepareSql(db::Connection *connection, const QString &sql)
{
    // Describes the statement through the connection's dialect once the connection is open. On a
    // missing connection or a failed open, only the error text is set, plus the engine's code when
    // the failure is a db::Error.
    db::Described result;
    if (!connection) {
        result.error = QStringLiteral("Bağlantı yok");
        return result;
    }
    // A closed connection is opened here, and an exception thrown while opening becomes the
    // returned error instead of leaving this function.
    try {
        if (!connection->isOpen())
            connection->open();
    } catch (const db::Error &e) {
        result.error = e.serverMessage();
        result.code = e.nativeCode();
        return result;
    } catch (const std::exception &e) {
        result.error = QString::fromUtf8(e.what());
        return result;
    }
    return connection->dialect().describe(*connection, sql);
}

} // namespace

QStringList GetSqlFieldList(const QString &sql, db::Connection *connection)
{
    // A leading SQL line comment is put before the statement, and the names come from the describe
    // step's columns.
    const db::Described p = prepareSql(
        connection, QStringLiteral("--- Field listesini getir toplam 1 kayıt\r\n") + sql);
    // Without a connection nothing is thrown, and whatever columns the result holds are returned.
    if (!p.ok && connection)
        // With the engine's code, so the user reads what failed in words and its text is a detail.
        throw db::Error(connection->engine(), p.code, p.error, sql, connection->sourceName());
    return p.columns;
}

// Valid here means only that the engine could prepare and describe the statement.
bool IsSqlValid(const QString &sql, db::Connection *connection)
{
    return prepareSql(connection, sql).ok;
}

// True only when the statement prepares and the read-only check then classifies it as reading. The
// check runs only after a successful prepare.
bool IsSingleSelect(const QString &sql, db::Connection *connection)
{
    if (!prepareSql(connection, sql).ok)
        return false;
    return db::checkReadOnlySql(*connection, sql).reading == db::SqlReading::Reads;
}

// If the created value is null, the caller's guid is left as it was.
void NewGuid(QUuid &guid)
{
    const QUuid made = QUuid::createUuid();
    if (!made.isNull())
        guid = made;
}

// A query wrapped in a derived table needs each column name once, so any name that repeats stops
// the wrap with a db::Error listing those names.
void RequireDistinctColumnNames(const QString &sql, db::Engine engine)
{
    const QStringList repeated = db::repeatedColumnNames(sql);
    if (!repeated.isEmpty())
        throw db::Error(engine, QString(), db::repeatedNamesText(repeated), sql);
}

// Puts the query inside a derived table T and filters it from outside. Its ORDER BY, split off by
// splitOrderBy, moves outside the wrapper. A blank filter returns the SQL untouched and skips the
// name check.
QString WrapSqlWithFilter(const QString &sql, const QString &where, db::Engine engine)
{
    if (where.trimmed().isEmpty())
        return sql;
    RequireDistinctColumnNames(sql, engine);
    // The dialect's derivedTableTop text goes right after SELECT, with no space added here, so it
    // is engine specific and may be empty.
    const QString top = db::dialectFor(engine).derivedTableTop();
    const grid::SplitSelect split = grid::splitOrderBy(sql);
    QString text = QStringLiteral("SELECT %1%2 FROM (%3) T WHERE %4 ")
                       .arg(top, split.columns, split.orderedBody, where);
    if (!split.orderBy.isEmpty())
        text += QStringLiteral("ORDER BY ") + split.orderBy;
    return text;
}

// Same wrapping as the filter, but it uses the body part from splitOrderBy rather than
// orderedBody, and the given orderBy is put outside. A blank orderBy returns the SQL untouched.
QString WrapSqlWithOrder(const QString &sql, const QString &orderBy, db::Engine engine)
{
    if (orderBy.trimmed().isEmpty())
        return sql;
    RequireDistinctColumnNames(sql, engine);
    const QString top = db::dialectFor(engine).derivedTableTop();
    return QStringLiteral("SELECT ") + top + QStringLiteral("* FROM (")
        + grid::splitOrderBy(sql).body + QStringLiteral(") T ORDER BY ") + orderBy;
}

// Columns with SortOrder 0 are skipped, and only SortOrder 2 adds DESC. Example: A (order 1, index
// 1) and B (order 2, index 0) sort to B, A, giving "B DESC ,A" after the trailing comma is
// chopped. No sorted column gives an empty string.
QString GetGridSortSql(const QList<TVorGridColumn> &columns)
{
    // By sort index as a number: eleven or more sorted columns keep their order.
    QList<const TVorGridColumn *> sorted;
    // The pointers point into the caller's list and are used only inside this call.
    for (const TVorGridColumn &c : columns)
        if (c.SortOrder != 0)
            sorted << &c;
    // A stable sort, so columns with equal SortIndex keep their order in the list.
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const TVorGridColumn *a, const TVorGridColumn *b) {
            return a->SortIndex < b->SortIndex;
        });
    QString text;
    for (const TVorGridColumn *c : sorted) {
        text += c->FieldName;
        if (c->SortOrder == 2)
            text += QStringLiteral(" DESC ");
        text += u',';
    }
    if (!text.isEmpty())
        text.chop(1);
    return text;
}

// Lowercases the name, then upper-cases ASCII a–z at the start and after each space or underscore,
// turning underscores into spaces. Example: "CUSTOMER_NAME" gives "Customer Name". The last
// character is never examined, so a trailing underscore stays, and "_x" gives " X".
QString ReadableName(const QString &name)
{
    QString text = name.toLower();
    auto isAz = [](QChar c) { return c >= u'a' && c <= u'z'; };
    if (!text.isEmpty() && isAz(text.at(0)))
        text[0] = text.at(0).toUpper();
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) == u' ' || text.at(i) == u'_') {
            text[i] = u' ';
            if (isAz(text.at(i + 1)))
                text[i + 1] = text.at(i + 1).toUpper();
        }
    }
    return text;
}

// ---- editor kinds

TVorColumnEditor ColumnEditorOf(const QString &propertiesClass)
{
    // A blank class name means no editor, a listed class matched case-insensitively gives its
    // kind, and any other name gives Other.
    const QString name = propertiesClass.trimmed();
    if (name.isEmpty())
        return TVorColumnEditor::None;
    struct Kind
    {
        const char *name;
        TVorColumnEditor editor;
    };
    static const Kind kinds[] = { { "TcxLookupComboBoxProperties", TVorColumnEditor::Lookup },
        { "TcxTextEditProperties", TVorColumnEditor::Text },
        { "TcxMaskEditProperties", TVorColumnEditor::Text },
        { "TcxDateEditProperties", TVorColumnEditor::Date },
        { "TcxCheckBoxProperties", TVorColumnEditor::Check },
        { "TcxCurrencyEditProperties", TVorColumnEditor::Number },
        { "TcxCalcEditProperties", TVorColumnEditor::Number },
        { "TcxSpinEditProperties", TVorColumnEditor::Number } };
    for (const Kind &k : kinds)
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
            return k.editor;
    return TVorColumnEditor::Other;
}

// ---- the view

TVorReportGridView::TVorReportGridView(QWidget *parent)
    : grid::GridView(parent)
{
}

// Deletes the data source that CreateDatasetGridView stored in OwnSource, even though that source
// was created with the owner widget as its parent.
TVorReportGridView::~TVorReportGridView()
{
    delete OwnSource.data();
}

// Returns the first column whose field name matches case-insensitively, or -1 if none does.
int TVorReportColumns::ColumnIndex(const QString &fieldName) const
{
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns.at(i).FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The pointer points into Columns and is only good until the list is changed.
TVorGridColumn *TVorReportColumns::Column(const QString &fieldName)
{
    const int i = ColumnIndex(fieldName);
    return i >= 0 ? &Columns[i] : nullptr;
}

// LookupSources is a list of field name and source pairs, and the first case-insensitive match
// wins.
db::DataSource *TVorReportColumns::LookupSource(const QString &fieldName) const
{
    for (const auto &entry : LookupSources)
        if (entry.first.compare(fieldName, Qt::CaseInsensitive) == 0)
            return entry.second;
    return nullptr;
}

// Falls back to the key's own text when the column is missing, when there is no active lookup data
// set, when the first key or list field is blank, or when the lookup finds nothing. Example: with
// KeyFieldNames "ID;CODE" and ListFieldNames "NAME", the key is looked up in ID and NAME is
// returned.
QString TVorReportColumns::LookupText(const QString &fieldName, const QVariant &key) const
{
    const int i = ColumnIndex(fieldName);
    db::DataSource *source = LookupSource(fieldName);
    db::DataSet *list = source ? source->dataSet() : nullptr;
    if (i < 0 || !list || !list->active())
        return key.toString();
    const TVorGridColumn &c = Columns.at(i);
    const QString keyField = c.KeyFieldNames.section(u';', 0, 0).trimmed();
    const QString listField = c.ListFieldNames.section(u';', 0, 0).trimmed();
    if (keyField.isEmpty() || listField.isEmpty())
        return key.toString();
    const QVariant text = list->lookup(keyField, key, listField);
    return text.isNull() ? key.toString() : text.toString();
}

// Column names start with the view's object name, or with "dbg" when that is empty.
QString TVorReportGridView::ColumnNameBase() const
{
    return objectName().isEmpty() ? QStringLiteral("dbg") : objectName();
}

// Returns the larger of m_nextId and the highest column ID plus one, then moves m_nextId past it.
// Example: m_nextId 3 with IDs 1 and 7 returns 8 and leaves 9. So an ID never repeats among the
// current columns or across calls.
int NextColumnId(TVorReportColumns *columns)
{
    int id = columns->m_nextId;
    for (const TVorGridColumn &c : std::as_const(columns->Columns))
        id = std::max(id, c.ID + 1);
    columns->m_nextId = id + 1;
    return id;
}

namespace {

// The grid control keeps its layout in an INI section of its own; the view's columns go through
// one such section held in memory.
const QString ViewSection = QStringLiteral("Grid");

// Every character outside A–Z, a–z, 0–9 and the underscore becomes an underscore. Example: base
// "dbg" with field "Net Sum" gives "dbgNet_Sum".
QString columnName(const TVorReportColumns *view, const QString &fieldName)
{
    static const QRegularExpression notInName(QStringLiteral("[^A-Za-z0-9_]"));
    QString name = view->ColumnNameBase() + fieldName;
    name.replace(notInName, QStringLiteral("_"));
    return name;
}

// A name is taken only when a column of a different field holds it, so a field's own column keeps
// its name. Example: fields "A B" and "A_B" both map to dbgA_B, so the second one gets dbgA_B1.
QString uniqueColumnName(const TVorReportColumns *view, const QString &fieldName)
{
    const QString base = columnName(view, fieldName);
    QString name = base;
    for (int n = 1;; ++n) {
        bool taken = false;
        for (const TVorGridColumn &c : view->Columns)
            if (c.Name.compare(name, Qt::CaseInsensitive) == 0
                && c.FieldName.compare(fieldName, Qt::CaseInsensitive) != 0)
                taken = true;
        if (!taken)
            return name;
        name = base + QString::number(n);
    }
}

} // namespace

// Writes each column as a "field,width,visible" entry, then the count, the sort list and the
// grouping list, into an empty INI. restoreLayout then reads that INI into the grid. Before that,
// each column that has a field sets the field's label, display format and alignment.
void TVorReportGridView::ApplyColumns()
{
    ini::IniFile ini = ini::IniFile::fromBytes({});
    int i = 0;
    QList<const TVorGridColumn *> grouped;
    QList<const TVorGridColumn *> sorted;
    for (const TVorGridColumn &c : std::as_const(Columns)) {
        // A column with no matching field still gets its Column entry, and only the field settings
        // are skipped.
        if (db::Field *f = dataSet() ? dataSet()->findField(c.FieldName) : nullptr) {
            if (!c.Caption.isEmpty())
                f->setDisplayLabel(c.Caption);
            // The cells, the footers and the exports show the layout's format and alignment.
            if (!c.DisplayFormat.isEmpty()
                && ColumnEditorOf(c.Properties) != TVorColumnEditor::Check)
                f->setProperty("DisplayFormat", c.DisplayFormat);
            // Only alignments 0 to 2 reach the field, and any other value leaves the field's
            // alignment as it was.
            if (c.Alignment >= 0 && c.Alignment <= 2)
                f->setProperty("Alignment", c.Alignment);
        }
        ini.writeString(ViewSection, QStringLiteral("Column%1").arg(i++),
            QStringLiteral("%1,%2,%3").arg(c.FieldName).arg(c.Width).arg(c.Visible ? 1 : 0));
        if (c.GroupIndex >= 0)
            grouped << &c;
        if (c.SortOrder != 0)
            sorted << &c;
    }
    ini.writeInteger(ViewSection, QStringLiteral("ColumnCount"), i);
    // The sort follows SortIndex and the grouping follows GroupIndex. Ties keep the list order.
    std::stable_sort(
        sorted.begin(), sorted.end(), [](auto *a, auto *b) { return a->SortIndex < b->SortIndex; });
    std::stable_sort(grouped.begin(), grouped.end(),
        [](auto *a, auto *b) { return a->GroupIndex < b->GroupIndex; });
    QStringList sort, grouping;
    for (const TVorGridColumn *c : sorted)
        sort << c->FieldName + (c->SortOrder == 2 ? QStringLiteral(" DESC") : QString());
    for (const TVorGridColumn *c : grouped)
        grouping << c->FieldName;
    ini.writeString(ViewSection, QStringLiteral("Sort"), sort.join(u','));
    ini.writeString(ViewSection, QStringLiteral("Grouping"), grouping.join(u','));
    restoreLayout(ini, ViewSection);
    // A sort the layout holds is the database's to apply, as a header click's is.
    if (ServerModel)
        ServerModel->setSort(sortedColumns());
}

// The reverse of ApplyColumns: saveLayout dumps the grid's current state, and the columns are
// reordered to match it, taking width, visibility and the field's label from the grid. Sort and
// group settings are then rebuilt only from what the grid reports.
void TVorReportGridView::ReadColumns()
{
    ini::IniFile ini = ini::IniFile::fromBytes({});
    saveLayout(ini, ViewSection);
    QList<TVorGridColumn> ordered;
    const int count = ini.readInteger(ViewSection, QStringLiteral("ColumnCount"), 0);
    for (int i = 0; i < count; ++i) {
        const QStringList parts
            = ini.readString(ViewSection, QStringLiteral("Column%1").arg(i)).split(u',');
        // An entry with fewer than three comma-separated parts is skipped.
        if (parts.size() < 3)
            continue;
        const int at = ColumnIndex(parts.at(0));
        if (at < 0)
            continue;
        // takeAt removes the column, so a field listed twice is matched only once, and the columns
        // left over are exactly those the grid did not list.
        TVorGridColumn c = Columns.takeAt(at);
        c.Width = parts.at(1).toInt();
        // Only a third part of "0" hides the column. Example: "Amount,120,1" gives width 120 and
        // visible.
        c.Visible = parts.at(2).trimmed() != u'0';
        if (db::Field *f = dataSet() ? dataSet()->findField(c.FieldName) : nullptr)
            c.Caption = f->displayLabel();
        ordered << c;
    }
    ordered << Columns; // columns the grid does not show (no such field) keep their place last
    Columns = ordered;
    // Every column is cleared first, so a column the grid no longer sorts or groups loses its old
    // indexes.
    for (TVorGridColumn &c : Columns) {
        c.SortOrder = 0;
        c.SortIndex = -1;
        c.GroupIndex = -1;
    }
    const QList<grid::SortedColumn> sortedColumns = this->sortedColumns();
    for (int i = 0; i < sortedColumns.size(); ++i)
        if (TVorGridColumn *c = Column(sortedColumns.at(i).fieldName)) {
            c->SortOrder = sortedColumns.at(i).descending ? 2 : 1;
            c->SortIndex = i;
        }
    const QStringList grouped = groupedFields();
    for (int i = 0; i < grouped.size(); ++i)
        if (TVorGridColumn *c = Column(grouped.at(i)))
            c->GroupIndex = i;
}

// The view keeps the model in ServerModel, so ApplyColumns can hand a restored sort to it.
TVorReportGridView *CreateServerModeGridView(QWidget *owner)
{
    auto *view = new TVorReportGridView(owner);
    view->ServerModel = new grid::ServerModeModel(view);
    view->ServerModel->setObjectName(QStringLiteral("Q"));
    view->setServerModel(view->ServerModel);
    return view;
}

TVorReportGridView *CreateDatasetGridView(QWidget *owner, db::Query *query)
{
    // Rows are read as the view scrolls, so a large result shows its first rows at once.
    auto *view = new TVorReportGridView(owner);
    view->setGridMode(true);
    // A report's filtered result is counted by reading all of it: its first rows come first.
    view->model()->setCountAfterFirstRows(true);
    // The source has the owner as its parent, but OwnSource makes the view's destructor delete it.
    auto *source = new db::DataSource(owner);
    source->setDataSet(query);
    view->OwnSource = source;
    view->setDataSource(source);
    return view;
}

// Clears the caller's pointer before the delete, so that pointer never refers to a deleted view.
// The data source is detached from the view first.
void FreeGridView(TVorReportGridView *&view)
{
    if (!view)
        return;
    TVorReportGridView *v = view;
    view = nullptr;
    v->setDataSource(nullptr);
    delete v;
}

// Reads the grid's current state first, so header clicks count. Doing so also reorders the view's
// Columns.
QString GetGridSortSql(TVorReportGridView *view)
{
    if (!view)
        return {};
    view->ReadColumns();
    return GetGridSortSql(view->Columns);
}

// Adds one column for each field that has none yet, taking the field's label and visibility.
// Columns already there are left as they are. The removal call then drops columns whose field is
// gone, but only when the data set is active.
void CreateGridColumns(TVorReportGridView *view)
{
    db::DataSet *data = view ? view->dataSet() : nullptr;
    if (!data)
        return;
    for (db::Field *f : data->fields()) {
        if (view->ColumnIndex(f->fieldName()) >= 0)
            continue;
        TVorGridColumn c;
        c.FieldName = f->fieldName();
        c.Caption = f->displayLabel();
        c.Visible = f->visible();
        c.Name = uniqueColumnName(view, c.FieldName);
        c.ID = NextColumnId(view);
        view->Columns << c;
    }
    RemoveUnboundGridColumns(view);
}

void RemoveUnboundGridColumns(TVorReportGridView *view)
{
    db::DataSet *data = view ? view->dataSet() : nullptr;
    if (!data || !data->active())
        return;
    // The loop runs backwards, so a removal does not shift the indexes still to be visited.
    for (qsizetype i = view->Columns.size() - 1; i >= 0; --i)
        if (!data->findField(view->Columns.at(i).FieldName))
            view->Columns.removeAt(i);
}

// ---- GRIDDESIGN

namespace {

// A value on one INI line: a line break would start another entry.
QString oneLine(QString value)
{
    // The CRLF pair is replaced first, so it becomes one space rather than two.
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

// Returns the first summary with this position and column name, matched case-insensitively.
const TVorGridSumItem *summaryOf(
    const QList<TVorGridSumItem> &summaries, const QString &columnName, int position)
{
    for (const TVorGridSumItem &s : summaries)
        if (s.Position == position && s.ColumnName.compare(columnName, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

} // namespace

// Writes one INI section per column, named by its field, with CRLF line ends and in list order.
// Entries that do not fit the column's editor are blanked. Lookup fields are written only for
// Lookup. The display format is blank for None and Check. Kind is written only for Date and is -1
// otherwise. Alignment is -1 when there is no editor. SortIndex is -1 when the column is unsorted.
QByteArray WriteGridLayout(
    const QList<TVorGridColumn> &columns, const QList<TVorGridSumItem> &summaries)
{
    QString text;
    auto key = [&text](const char *name, const QString &value) {
        text += QLatin1String(name) + u'=' + oneLine(value) + QStringLiteral("\r\n");
    };
    auto number = [&key](const char *name, int value) { key(name, QString::number(value)); };
    for (int i = 0; i < columns.size(); ++i) {
        const TVorGridColumn &c = columns.at(i);
        text += u'[' + oneLine(c.FieldName) + QStringLiteral("]\r\n");
        number("Index", i);
        number("ID", c.ID);
        key("Caption", c.Caption);
        key("FieldName", c.FieldName);
        number("Visible", c.Visible ? 1 : 0);
        number("Width", c.Width);
        number("GroupIndex", c.GroupIndex);
        number("SortOrder", c.SortOrder);
        number("SortIndex", c.SortOrder == 0 ? -1 : c.SortIndex);
        key("AlternateCaption", c.AlternateCaption);
        number("Tag", c.Tag);
        key("DefaultValue1", c.DefaultValue1);
        key("DefaultValue2", c.DefaultValue2);
        key("Properties", c.Properties);
        const bool lookup = ColumnEditorOf(c.Properties) == TVorColumnEditor::Lookup;
        key("Properties.KeyFieldNames", lookup ? c.KeyFieldNames : QString());
        key("Properties.ListFieldNames", lookup ? c.ListFieldNames : QString());
        const TVorColumnEditor editor = ColumnEditorOf(c.Properties);
        key("Properties.DisplayFormat",
            editor == TVorColumnEditor::None || editor == TVorColumnEditor::Check
                ? QString()
                : c.DisplayFormat);
        number("Properties.Kind", editor == TVorColumnEditor::Date ? c.Kind : -1);
        number("Properties.Alignment", editor == TVorColumnEditor::None ? -1 : c.Alignment);
        static const char *const kindKeys[]
            = { "Summary.FooterKind", "Summary.GroupFooterKind", "Summary.GroupKind" };
        static const char *const formatKeys[]
            = { "Summary.FooterFormat", "Summary.GroupFooterFormat", "Summary.GroupFormat" };
        // Positions 0, 1 and 2 pick the footer, group footer and group keys, and a summary is
        // matched by the column's Name, not its field.
        for (int position = 0; position < 3; ++position)
            if (const TVorGridSumItem *s = summaryOf(summaries, c.Name, position)) {
                number(kindKeys[position], s->Kind);
                key(formatKeys[position], s->Format);
            }
        text += QStringLiteral("\r\n");
    }
    // The INI text is encoded as UTF-8 with a fixed three-byte prefix in front.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// Leaves the designer untouched when there are no columns. Otherwise it takes the grid's current
// state and copies the designer's default values into the columns, where the last matching entry
// wins. It then replaces GridDesign and marks the designer as designed.
void SaveGridLayoutToDesigner(TVorReportGridView *view, TVorReportDesigner *designer)
{
    if (!view || !designer)
        return;
    CreateGridColumns(view);
    if (view->Columns.isEmpty())
        return;
    view->ReadColumns();
    for (TVorGridColumn &c : view->Columns) {
        for (const auto &entry : designer->DefaultValues())
            if (entry.first.compare(c.FieldName, Qt::CaseInsensitive) == 0)
                c.DefaultValue1 = entry.second;
        for (const auto &entry : designer->DefaultValues2())
            if (entry.first.compare(c.FieldName, Qt::CaseInsensitive) == 0)
                c.DefaultValue2 = entry.second;
    }
    designer->GridDesign() = WriteGridLayout(view->Columns, designer->SummaryItems);
    designer->SetDesigned(true);
}

namespace {

// A layout of the Windows grid was a binary stream; only INI text with sections is ours.
bool isLayoutText(const QByteArray &bytes)
{
    // Any NUL byte means binary. Otherwise the first line that is neither blank nor a ';' comment
    // decides, and it must be a [section] header. Text with no such line is rejected.
    if (bytes.contains('\0'))
        return false;
    const QString text = sys::decodeUtf8OrWindows1254(bytes);
    for (const QString &line : text.split(u'\n')) {
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(u';'))
            continue;
        return t.startsWith(u'[') && t.endsWith(u']');
    }
    return false;
}

// Whether the designer's layout is there to read; an unreadable one is said so.
bool layoutToRead(const TVorReportDesigner *designer)
{
    // An empty layout is simply absent and shows no warning.
    if (designer->GridDesign().isEmpty())
        return false;
    if (!isLayoutText(designer->GridDesign())) {
        // The stored text stays as it is until the user saves a layout of this grid.
        ui::showMessage(ui::MsgKind::Warning,
            QStringLiteral("Grid tasarımı okunamadı; varsayılan görünüm kullanılıyor."));
        return false;
    }
    return true;
}

// The layout's sections into the columns (and the designer's summaries and default values).
bool readLayoutSections(TVorReportColumns *view, TVorReportDesigner *designer)
{
    // Each section name is taken as a field. A field with no column gets a new one with a fresh
    // ID. Missing entries keep the column's current value, and Index moves the column. Summary
    // items are rebuilt from scratch. If one section throws, a message is shown and reading stops,
    // so earlier sections stay applied and the result is false.
    const ini::IniFile ini = ini::IniFile::fromBytes(designer->GridDesign());
    designer->SummaryItems.clear();
    bool whole = true;
    db::DataSet *data = view->ColumnData();
    const QStringList sections = ini.readSections();
    for (const QString &field : sections) {
        try {
            int at = view->ColumnIndex(field);
            if (at < 0) {
                TVorGridColumn c;
                c.FieldName = field;
                c.Caption = field;
                c.ID = NextColumnId(view);
                view->Columns << c;
                at = int(view->Columns.size()) - 1;
            }
            TVorGridColumn c = view->Columns.at(at);
            c.FieldName = field;
            // With no data set, or an inactive one, the field cannot be checked, so the column
            // counts as bound.
            c.Bound = !data || !data->active() || data->findField(field);
            c.Name = uniqueColumnName(view, field);
            auto text = [&](const char *key, const QString &def = {}) {
                return ini.readString(field, QLatin1String(key), def);
            };
            auto number = [&](const char *key, int def) {
                return ini.readInteger(field, QLatin1String(key), def);
            };
            // A missing entry reads as the column's own value.
            const int index = number("Index", at);
            c.Caption = text("Caption", c.Caption);
            c.Visible = ini.readBool(field, QStringLiteral("Visible"), c.Visible);
            c.Width = number("Width", c.Width);
            c.GroupIndex = number("GroupIndex", c.GroupIndex);
            // SortOrder is clamped to 0 to 2, so an out-of-range value becomes unsorted or
            // descending.
            c.SortOrder = qBound(0, number("SortOrder", c.SortOrder), 2);
            c.SortIndex = number("SortIndex", c.SortIndex);
            c.AlternateCaption = text("AlternateCaption", c.AlternateCaption);
            c.Tag = number("Tag", c.Tag);
            // A missing default-value entry gives an empty string, which replaces the column's
            // value and also reaches the designer's maps.
            c.DefaultValue1 = text("DefaultValue1");
            c.DefaultValue2 = text("DefaultValue2");
            TVorReportDesigner::SetDefaultValue(designer->DefaultValues(), field, c.DefaultValue1);
            TVorReportDesigner::SetDefaultValue(designer->DefaultValues2(), field, c.DefaultValue2);
            // An empty entry keeps what the column had.
            const auto keep = [&](const char *key, QString &into) {
                const QString value = text(key);
                if (!value.isEmpty())
                    into = value;
            };
            keep("Properties", c.Properties);
            keep("Properties.KeyFieldNames", c.KeyFieldNames);
            keep("Properties.ListFieldNames", c.ListFieldNames);
            keep("Properties.DisplayFormat", c.DisplayFormat);
            // Kind is taken only when the value is not negative and the editor read so far is
            // Date. Any alignment that is not negative is taken, though ApplyColumns passes on
            // only 0 to 2.
            if (const int kind = number("Properties.Kind", -1);
                kind >= 0 && ColumnEditorOf(c.Properties) == TVorColumnEditor::Date)
                c.Kind = kind;
            if (const int alignment = number("Properties.Alignment", -1); alignment >= 0)
                c.Alignment = alignment;
            static const char *const kindKeys[]
                = { "Summary.FooterKind", "Summary.GroupFooterKind", "Summary.GroupKind" };
            static const char *const formatKeys[]
                = { "Summary.FooterFormat", "Summary.GroupFooterFormat", "Summary.GroupFormat" };
            // A kind of 0, or a missing kind, adds no summary for that position.
            for (int position = 0; position < 3; ++position) {
                const int kind = number(kindKeys[position], 0);
                if (kind != 0)
                    designer->SummaryItems << TVorGridSumItem::CreateItem(
                        c.Name, text(formatKeys[position]), kind, position);
            }
            // Example: a column at place 3 with Index 0 is moved to the front. An Index past the
            // end is clamped to the last place.
            view->Columns.removeAt(at);
            view->Columns.insert(qBound(0, index, int(view->Columns.size())), c);
        } catch (const std::exception &) {
            ui::showMessage(ui::MsgKind::Error,
                QStringLiteral("Grid tasarım okunurken hata oluştu.\n   Alan : ") + field);
            whole = false;
            break;
        }
    }
    return whole;
}

} // namespace

// Returns true when there is nothing to read, and false for an unreadable layout or a section that
// failed. CreateGridColumns runs first so every field has a named column for the layout to
// override. Summaries are applied last because they match columns by the Names set while reading.
bool RestoreGridLayoutFromDesigner(TVorReportGridView *view, TVorReportDesigner *designer)
{
    if (!view || !designer)
        return true;
    if (!layoutToRead(designer))
        return designer->GridDesign().isEmpty();
    CreateGridColumns(view);
    const bool whole = readLayoutSections(view, designer);
    view->ApplyColumns();
    ApplyGridSummaryItems(view, designer);
    return whole;
}

// The same reading for a column list with no grid: nothing is applied to a view and no summaries
// are shown.
bool ReadGridLayoutFromDesigner(TVorReportColumns *columns, TVorReportDesigner *designer)
{
    if (!columns || !designer)
        return true;
    if (!layoutToRead(designer))
        return designer->GridDesign().isEmpty();
    return readLayoutSections(columns, designer);
}

// ---- page settings

QByteArray PageDesignOf(const QPageLayout &layout)
{
    // Sizes and margins are written in millimetres, and Orientation is 1 for landscape and 0
    // otherwise. LoadPageDesign does not read the PageSize key back.
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    QString text = QStringLiteral("[Page]\r\n");
    text += QStringLiteral("PageSize=%1\r\n").arg(QPageSize::key(layout.pageSize().id()));
    text += QStringLiteral("Width=%1\r\nHeight=%2\r\n")
                .arg(layout.pageSize().size(QPageSize::Millimeter).width())
                .arg(layout.pageSize().size(QPageSize::Millimeter).height());
    text += QStringLiteral("Orientation=%1\r\n")
                .arg(layout.orientation() == QPageLayout::Landscape ? 1 : 0);
    text += QStringLiteral("Margins=%1,%2,%3,%4\r\n")
                .arg(m.left())
                .arg(m.top())
                .arg(m.right())
                .arg(m.bottom());
    return text.toUtf8();
}

bool LoadPageDesign(QPageLayout &layout, const TVorReportDesigner *designer)
{
    // Ten bytes or fewer count as no settings.
    if (!designer || designer->PreviewDesign().size() <= 10)
        return false;
    const QString text = QString::fromUtf8(designer->PreviewDesign());
    if (!text.startsWith(QStringLiteral("[Page]")))
        return false; // the settings of another printing component: not ours to read
    QHash<QString, QString> values;
    // Lines are split on LF only, and trimming removes any CR. Lines with no '=' or starting with
    // '=' are ignored. A repeated key keeps its last value.
    for (const QString &line : text.split(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    bool okW = false, okH = false;
    const double w = values.value(QStringLiteral("Width")).toDouble(&okW);
    const double h = values.value(QStringLiteral("Height")).toDouble(&okH);
    const QStringList margins = values.value(QStringLiteral("Margins")).split(u',');
    // Width and height must be positive numbers and Margins must have exactly four parts, or the
    // layout passed in is left unchanged.
    if (!okW || !okH || w <= 0 || h <= 0 || margins.size() != 4)
        return false;
    QMarginsF m;
    bool ok[4];
    m.setLeft(margins.at(0).toDouble(&ok[0]));
    m.setTop(margins.at(1).toDouble(&ok[1]));
    m.setRight(margins.at(2).toDouble(&ok[2]));
    m.setBottom(margins.at(3).toDouble(&ok[3]));
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3])
        return false;
    // The page is built as a custom size from Width and Height, and only "1" selects landscape.
    const QPageSize size(QSizeF(w, h), QPageSize::Millimeter);
    const auto orientation = values.value(QStringLiteral("Orientation")) == u'1'
        ? QPageLayout::Landscape
        : QPageLayout::Portrait;
    layout = QPageLayout(size, orientation, m, QPageLayout::Millimeter);
    return true;
}

// ---- lookups

QString LookupColumnSql(const TVorGridColumn &column)
{
    // AlternateCaption holds the lookup source. Example: source "CUSTOMERS", keys "ID", list
    // "NAME" gives "SELECT ID,NAME FROM CUSTOMERS". If either field list is blank, "SELECT * FROM
    // CUSTOMERS" is used. A source containing SELECT anywhere, in any case, is used as it stands.
    const QString source = column.AlternateCaption.trimmed();
    const QString keys = column.KeyFieldNames.trimmed();
    const QString list = column.ListFieldNames.trimmed();
    const QString fields
        = !keys.isEmpty() && !list.isEmpty() ? keys + u',' + list : QStringLiteral("*");
    if (!source.toUpper().contains(QStringLiteral("SELECT")))
        return QStringLiteral("SELECT ") + fields + QStringLiteral(" FROM ") + source;
    return source;
}

namespace {

// A lookup column shows the list text of its key.
class LookupDelegate : public grid::GridDelegate
{
public:
    LookupDelegate(TVorReportGridView *view, const QString &fieldName)
        : grid::GridDelegate(view)
        , m_view(view)
        , m_field(fieldName)
    {
    }
    // A null value gets the base delegate's text, and any other value goes through the view's
    // LookupText.
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        if (value.isNull())
            return grid::GridDelegate::displayText(value, locale);
        return m_view->LookupText(m_field, value);
    }

private:
    TVorReportGridView *m_view;
    QString m_field;
};

} // namespace

// Asks the designer for a query and source named by the field and the column ID. A failed open
// shows a message with the SQL, but the source is still registered, and LookupText then falls back
// to the raw key because the list is not active.
void PrepareLookupColumn(
    TVorReportColumns *view, const TVorGridColumn &column, TVorReportDesigner *designer)
{
    db::Query *q = nullptr;
    db::DataSource *ds = nullptr;
    designer->CreateDataset(q, ds, column.FieldName + u'_' + QString::number(column.ID));
    const QString sql = LookupColumnSql(column);
    // A layout may come from the central store: the designer's lookup queries only read.
    q->setSql(sql);
    try {
        q->open();
    } catch (const std::exception &e) {
        // A read-only refusal is told apart from other errors by its native code, so the message
        // says why.
        const auto *error = dynamic_cast<const db::Error *>(&e);
        const QString why = error && error->nativeCode() == QLatin1String(db::ReadOnlyRefusedCode)
            ? QStringLiteral(" için oluşturulan SQL: ") + db::readOnlyRefusalText()
            : QStringLiteral(" için oluşturulan SQL hatalı.");
        ui::showMessage(ui::MsgKind::Error, column.Caption + why + QStringLiteral("\n\n") + sql);
    }
    // Columns without a grid (the filter's) only keep the list.
    if (auto *grid = dynamic_cast<TVorReportGridView *>(view)) {
        const int col = grid->columnOf(column.FieldName);
        // A column that already has a LookupDelegate is not given a second one.
        if (col >= 0
            && !dynamic_cast<LookupDelegate *>(grid->tableView()->itemDelegateForColumn(col)))
            grid->tableView()->setItemDelegateForColumn(
                col, new LookupDelegate(grid, column.FieldName));
    }
    // An existing entry for the field, matched case-insensitively, is replaced. Otherwise the pair
    // is appended.
    for (auto &entry : view->LookupSources)
        if (entry.first.compare(column.FieldName, Qt::CaseInsensitive) == 0) {
            entry.second = ds;
            return;
        }
    view->LookupSources.append({ column.FieldName, ds });
}

void PrepareLookupColumns(TVorReportColumns *view, TVorReportDesigner *designer)
{
    if (!view || !designer)
        return;
    // Only lookup columns with a source are prepared, and each is passed as a copy. Here
    // Properties must match exactly, not case-insensitively as in ColumnEditorOf.
    for (qsizetype i = view->Columns.size() - 1; i >= 0; --i) {
        const TVorGridColumn c = view->Columns.at(i);
        if (!c.AlternateCaption.trimmed().isEmpty()
            && c.Properties == QLatin1String("TcxLookupComboBoxProperties"))
            PrepareLookupColumn(view, c, designer);
    }
}

// ---- summaries and captions

void ApplyGridSummaryItems(TVorReportGridView *view, const TVorReportDesigner *designer)
{
    // Kinds 1 to 5 map to Sum, Min, Max, Count and Average, and other kinds are skipped. A footer
    // item always sets the column's summary. A group-footer item sets it only when the column has
    // none, so the footer's kind wins. A footer item shows the footer, and a group-footer item
    // shows group footers always.
    if (!view || !designer)
        return;
    // The grid keeps one summary per column, shown in the footer and the group footers; a
    // group-row summary stays in the layout only.
    for (const TVorGridSumItem &item : designer->SummaryItems) {
        if (item.Kind == 0 || item.Position > 1)
            continue;
        // The loop does not stop at a match, so the last column with a matching Name is used.
        const TVorGridColumn *column = nullptr;
        for (const TVorGridColumn &c : std::as_const(view->Columns))
            if (c.Name.compare(item.ColumnName, Qt::CaseInsensitive) == 0)
                column = &c;
        if (!column)
            continue;
        static const grid::SummaryKind kinds[] = { grid::SummaryKind::Sum, grid::SummaryKind::Min,
            grid::SummaryKind::Max, grid::SummaryKind::Count, grid::SummaryKind::Average };
        if (item.Kind < 1 || item.Kind > 5)
            continue;
        const grid::SummaryKind kind = kinds[item.Kind - 1];
        if (item.Position == 0 || !view->hasColumnSummary(column->FieldName)) {
            if (!view->hasColumnSummary(column->FieldName)
                || view->columnSummary(column->FieldName) != kind)
                view->setColumnSummary(column->FieldName, kind);
        }
        // Both formats of the column are gathered, so setting one position does not clear the
        // other.
        if (!item.Format.isEmpty()) {
            QString footer, groupFooter;
            for (const TVorGridSumItem &other : designer->SummaryItems)
                if (other.ColumnName.compare(item.ColumnName, Qt::CaseInsensitive) == 0
                    && other.Position <= 1)
                    (other.Position == 0 ? footer : groupFooter) = other.Format;
            view->setColumnSummaryFormat(column->FieldName, footer, groupFooter);
        }
        if (item.Position == 0)
            view->setFooterVisible(true);
        else
            view->setGroupFooters(grid::GridView::Visibility::Always);
    }
}

// Every field's label becomes its readable name, replacing any label it had.
void SetFieldDisplayLabels(db::DataSource *source)
{
    db::DataSet *data = source ? source->dataSet() : nullptr;
    if (!data)
        return;
    for (db::Field *f : data->fields())
        f->setDisplayLabel(ReadableName(f->fieldName()));
}

// Only captions equal to the field name, compared case-sensitively, are replaced, so custom
// captions stay. The matching field's label is updated too.
void SetColumnCaptionsFromFieldNames(TVorReportGridView *view)
{
    if (!view)
        return;
    for (TVorGridColumn &c : view->Columns)
        if (!c.Caption.isEmpty() && c.Caption == c.FieldName) {
            c.Caption = ReadableName(c.FieldName);
            if (db::Field *f = view->dataSet() ? view->dataSet()->findField(c.FieldName) : nullptr)
                f->setDisplayLabel(c.Caption);
        }
}
