#include "platform/grid/GridView.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/GridTable.h"
#include "platform/ini/IniFile.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QVBoxLayout>

namespace grid {

FilterColumn defaultFilterColumn(db::Field *field)
{
    FilterColumn c;
    if (!field)
        return c;
    c.fieldName = field->fieldName();
    switch (field->dataType()) {
    case db::ftSmallint:
    case db::ftInteger:
    case db::ftWord:
    case db::ftAutoInc:
    case db::ftLargeint:
    case db::ftLongWord:
    case db::ftShortint:
    case db::ftByte:
        c.kind = ColumnKind::Integer;
        break;
    case db::ftFloat:
    case db::ftCurrency:
    case db::ftBCD:
    case db::ftFMTBcd:
    case db::ftExtended:
    case db::ftSingle:
        c.kind = ColumnKind::Float;
        break;
    case db::ftBoolean:
        c.kind = ColumnKind::Boolean;
        break;
    case db::ftDate:
    case db::ftDateTime:
    case db::ftTimeStamp:
        c.kind = ColumnKind::Date;
        break;
    case db::ftTime:
        c.kind = ColumnKind::Time;
        break;
    default:
        c.kind = ColumnKind::Text;
        break;
    }
    return c;
}

GridView::GridView(QWidget *parent)
    : QWidget(parent)
    , m_table(new GridTable(this))
    , m_model(new db::DataSetModel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_table);
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

GridView::~GridView() = default;

QTableView *GridView::tableView() const
{
    return m_table;
}
void GridView::setDataSource(db::DataSource *source)
{
    m_model->setDataSource(source);
}
db::DataSource *GridView::dataSource() const
{
    return m_model->dataSource();
}
db::DataSet *GridView::dataSet() const
{
    return m_model->dataSet();
}
db::DataSetModel *GridView::model() const
{
    return m_model;
}

int GridView::columnCount() const
{
    return m_model->columnCount();
}
db::Field *GridView::columnField(int col) const
{
    return m_model->fieldAt(col);
}
int GridView::columnOf(const QString &field) const
{
    return m_model->columnOf(field);
}
void GridView::setColumnVisible(int col, bool visible)
{
    m_table->setColumnHidden(col, !visible);
}
bool GridView::columnVisible(int col) const
{
    return col >= 0 && col < columnCount() && !m_table->isColumnHidden(col);
}
int GridView::firstVisibleColumn() const
{
    for (int v = 0; v < columnCount(); ++v) {
        const int col = m_table->horizontalHeader()->logicalIndex(v);
        if (columnVisible(col))
            return col;
    }
    return -1;
}
void GridView::focusFirstVisibleColumn()
{
    const int col = firstVisibleColumn();
    if (col < 0)
        return;
    const int row = qMax(0, m_table->currentIndex().row());
    m_table->setCurrentIndex(m_table->model()->index(row, col));
    m_table->setFocus();
}

void GridView::setEditing(bool on)
{
    m_editing = on;
}
bool GridView::editing() const
{
    return m_editing;
}
void GridView::setInserting(bool on)
{
    m_inserting = on;
}
bool GridView::inserting() const
{
    return m_inserting;
}

void GridView::setFilterRowVisible(bool) { }
bool GridView::filterRowVisible() const
{
    return false;
}
bool GridView::filterRowFocused() const
{
    return false;
}
void GridView::setFilterCaseInsensitive(bool on)
{
    m_filterCaseInsensitive = on;
}
bool GridView::filterCaseInsensitive() const
{
    return m_filterCaseInsensitive;
}
FilterGroup GridView::filterCriteria() const
{
    return m_criteria;
}
void GridView::setFilterCriteria(const FilterGroup &criteria)
{
    m_criteria = criteria;
}
void GridView::clearFilter()
{
    m_criteria = {};
}
bool GridView::filterActive() const
{
    return m_filterActive;
}
void GridView::setFilterActive(bool active)
{
    m_filterActive = active;
}
bool GridView::filterHasText() const
{
    return !filterWhere(m_criteria).isEmpty();
}
QString GridView::filterDisplayText() const
{
    return filterWhere(m_criteria).trimmed();
}
void GridView::setFilterBoxVisible(Visibility visibility)
{
    m_filterBoxVisibility = visibility;
}
GridView::Visibility GridView::filterBoxVisible() const
{
    return m_filterBoxVisibility;
}
bool GridView::editFilter()
{
    return false;
}
FilterColumn GridView::filterColumn(int col) const
{
    db::Field *f = columnField(col);
    return filterColumnFor ? filterColumnFor(f) : defaultFilterColumn(f);
}

QList<SortedColumn> GridView::sortedColumns() const
{
    return m_sorted;
}
void GridView::setSortedColumns(const QList<SortedColumn> &columns)
{
    m_sorted = columns;
}
void GridView::sortByColumn(int, bool) { }

void GridView::setGroupByBoxVisible(bool) { }
bool GridView::groupByBoxVisible() const
{
    return false;
}
void GridView::groupByColumn(int) { }
QStringList GridView::groupedFields() const
{
    return m_grouped;
}
void GridView::setGroupedFields(const QStringList &fields)
{
    m_grouped = fields;
}
void GridView::clearGrouping()
{
    m_grouped.clear();
}
void GridView::setFooterVisible(bool visible)
{
    m_footerVisible = visible;
}
bool GridView::footerVisible() const
{
    return m_footerVisible;
}
void GridView::setGroupFooters(Visibility visibility)
{
    m_groupFooters = visibility;
}
GridView::Visibility GridView::groupFooters() const
{
    return m_groupFooters;
}
void GridView::setColumnSummary(const QString &field, SummaryKind kind)
{
    m_summaries.insert(field.toUpper(), kind);
}
void GridView::clearColumnSummary(const QString &field)
{
    m_summaries.remove(field.toUpper());
}
QVariant GridView::footerValue(const QString &) const
{
    return {};
}
QVariant GridView::groupFooterValue(int, const QString &) const
{
    return {};
}
QAbstractItemModel *GridView::viewModel() const
{
    return m_table->model();
}

void GridView::setGridMode(bool on)
{
    m_gridMode = on;
}
bool GridView::gridMode() const
{
    return m_gridMode;
}

void GridView::applyBestFit()
{
    m_table->resizeColumnsToContents();
}
void GridView::setAutoColumnWidth(bool on)
{
    m_autoWidth = on;
}
bool GridView::autoColumnWidth() const
{
    return m_autoWidth;
}

void GridView::selectAll()
{
    m_table->selectAll();
}
void GridView::clearSelection()
{
    m_table->clearSelection();
}
QList<int> GridView::selectedRows() const
{
    return {};
}
int GridView::selectedRowCount() const
{
    return 0;
}
int GridView::focusedRow() const
{
    return m_table->currentIndex().row();
}
void GridView::setFocusedRow(int) { }
void GridView::selectFocusedRow() { }
void GridView::copyToClipboard(bool allRows)
{
    QApplication::clipboard()->setText(rowsText(allRows));
}
QString GridView::rowsText(bool) const
{
    return {};
}
bool GridView::dataProviderLocked() const
{
    return m_providerLock > 0;
}

void GridView::saveLayout(ini::IniFile &, const QString &) const { }
bool GridView::restoreLayout(const ini::IniFile &, const QString &)
{
    return false;
}

} // namespace grid
