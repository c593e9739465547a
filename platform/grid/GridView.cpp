/*
 * Combines a GridTable with a DataSetModel and strips made on first use (group-by box, filter row,
 * footer, filter box, navigator) in one vertical layout. The table shows the DataSetModel, a
 * GroupModel over it when fields are grouped, or a ServerModeModel or ServerGroupModel once a
 * server model is set; viewRowOf and modelRowOf translate rows between the view and the dataset.
 * The user's column order, widths and hidden columns are kept by upper-cased field name, so they
 * can be put back after every reset of the model shown. Filters are a FilterGroup tree changed
 * from the filter row or dialog and announced by filterBeforeChange; sorts are a list of
 * SortedColumn announced by sortingChanged. The flags m_applyingColumns, m_viewResetting,
 * m_fitting, m_refitQueued and m_syncing break the loops between header signals, width fitting and
 * dataset sync, and m_providerLock counts nested rebuilds for dataProviderLocked.
 */
#include "platform/grid/GridView.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/DataSource.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/grid/ColumnFormat.h"
#include "platform/grid/FilterBox.h"
#include "platform/grid/FilterCell.h"
#include "platform/grid/FilterDialog.h"
#include "platform/grid/FilterRow.h"
#include "platform/grid/FooterBar.h"
#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridHeader.h"
#include "platform/grid/GridTable.h"
#include "platform/grid/GroupByBox.h"
#include "platform/grid/GroupModel.h"
#include "platform/grid/NavigatorBar.h"
#include "platform/grid/ReadProgress.h"
#include "platform/grid/ServerGroupModel.h"
#include "platform/grid/ServerModeModel.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/FormatSettings.h"
#include "platform/ui/MessagePresenter.h"
#include "platform/ui/SilentAbort.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace grid {

// Derives a filter column from the field's data type; a null field gives a default FilterColumn
// with no field name.
FilterColumn defaultFilterColumn(db::Field *field)
{
    FilterColumn c;
    if (!field)
        return c;
    c.fieldName = field->fieldName();
    const db::FieldType type = field->dataType();
    // The integer test comes first, so a type that both tests accept is an Integer column.
    if (db::isIntegerType(type))
        c.kind = ColumnKind::Integer;
    else if (db::isNumberType(type))
        c.kind = ColumnKind::Float;
    else if (type == db::ftBoolean)
        c.kind = ColumnKind::Boolean;
    else if (type == db::ftDate || type == db::ftDateTime || type == db::ftTimeStamp)
        c.kind = ColumnKind::Date;
    else if (type == db::ftTime)
        c.kind = ColumnKind::Time;
    else
        c.kind = ColumnKind::Text;
    return c;
}

namespace {

// The filter bar shows a text value as the user would type it in a condition: in single quotes,
// its own quotes doubled, whatever letters it holds.
QString shownText(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString valueText(const FilterCondition &c, const QVariant &v)
{
    const sys::FormatSettings &fs = sys::FormatSettings::current();
    switch (c.column.kind) {
    case ColumnKind::Date: {
        // A QDate is taken as midnight, and a midnight value shows the date alone; any other time
        // adds the long time format, so a date with 14:30 shows both parts.
        const QDateTime m
            = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        return m.time() == QTime(0, 0) ? m.date().toString(fs.shortDateFormat)
                                       : m.toString(fs.shortDateFormat + u' ' + fs.longTimeFormat);
    }
    case ColumnKind::Time:
        // Times always show as hours and minutes, whatever the format settings say.
        return (v.typeId() == QMetaType::QTime ? v.toTime() : v.toDateTime().time())
            .toString(QStringLiteral("HH:mm"));
    case ColumnKind::Boolean:
        return v.toBool() ? QStringLiteral("Evet") : QStringLiteral("Hayır");
    case ColumnKind::Float: {
        // The number text uses a point, which is swapped for the station's separator: 12.5 shows
        // as "12,5" when the separator is a comma.
        QString t = numberText(v.toDouble());
        t.replace(u'.', fs.decimalSeparator);
        return t;
    }
    case ColumnKind::Integer:
        return v.toString();
    case ColumnKind::Text:
        break;
    }
    // Text columns, and any value not handled above, are quoted: O'Neil shows as 'O''Neil'.
    return shownText(v.toString());
}

// The top-level conditions of one field give way to `condition` (none: removed).
FilterGroup withTopCondition(const FilterGroup &criteria, const QString &field,
    const std::optional<FilterCondition> &condition)
{
    // Given CITY='A' AND NAME='B' and a new NAME='C', the AND list is copied, the NAME leaf
    // dropped and the new leaf appended; a lone leaf of another field becomes the first item of a
    // new list, and a lone leaf of this field is dropped.
    FilterGroup root;
    if (criteria.condition) {
        if (criteria.condition->column.fieldName.compare(field, Qt::CaseInsensitive) != 0)
            root.items << criteria;
    } else if (criteria.op == GroupOperator::And) {
        root = criteria;
        root.items.erase(
            std::remove_if(root.items.begin(), root.items.end(),
                [&](const FilterGroup &g) {
                    return g.condition
                        && g.condition->column.fieldName.compare(field, Qt::CaseInsensitive) == 0;
                }),
            root.items.end());
    } else if (!criteria.items.isEmpty())
        root.items << criteria; // an OR or NOT list stays whole beside the new condition
    // Without a condition the field's top-level leaves are only removed; nested groups that
    // mention the field stay.
    if (condition)
        root.items << FilterGroup::leaf(*condition);
    return root;
}

// Compares two trees item by item in order, with field names case-insensitive; only field name,
// operator and both values of a leaf count, not its column kind.
bool sameCriteria(const FilterGroup &a, const FilterGroup &b)
{
    if (a.condition.has_value() != b.condition.has_value() || a.op != b.op
        || a.items.size() != b.items.size())
        return false;
    if (a.condition) {
        const FilterCondition &x = *a.condition;
        const FilterCondition &y = *b.condition;
        // The extra isNull test makes a null value differ from a non-null one even where QVariant
        // equality would call them the same.
        if (x.column.fieldName.compare(y.column.fieldName, Qt::CaseInsensitive) != 0 || x.op != y.op
            || x.value != y.value || x.value2 != y.value2 || x.value.isNull() != y.value.isNull())
            return false;
    }
    for (int i = 0; i < a.items.size(); ++i)
        if (!sameCriteria(a.items.at(i), b.items.at(i)))
            return false;
    return true;
}

QString cellText(QString text)
{
    // Tabs and line breaks inside a value would break the rows apart.
    text.replace(u'\t', u' ');
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// Summary kinds in a layout: 1 sum, 2 minimum, 3 maximum, 4 count, 5 average (0 none).
int summaryCode(SummaryKind kind)
{
    switch (kind) {
    case SummaryKind::Sum:
        return 1;
    case SummaryKind::Min:
        return 2;
    case SummaryKind::Max:
        return 3;
    case SummaryKind::Count:
        return 4;
    case SummaryKind::Average:
        return 5;
    }
    return 0;
}

// The reverse of summaryCode for restoreLayout; 0 and unknown codes give no kind, so their entries
// are skipped.
std::optional<SummaryKind> summaryOfCode(int code)
{
    switch (code) {
    case 1:
        return SummaryKind::Sum;
    case 2:
        return SummaryKind::Min;
    case 3:
        return SummaryKind::Max;
    case 4:
        return SummaryKind::Count;
    case 5:
        return SummaryKind::Average;
    default:
        return std::nullopt;
    }
}

} // namespace

GridView::GridView(QWidget *parent)
    : QWidget(parent)
    , m_table(new GridTable(this))
    , m_model(new db::DataSetModel(this))
{
    setObjectName(QStringLiteral("grid"));
    // setUpTable must come before setViewModel and connectTable, which both use the header it
    // makes.
    new ReadProgress(m_model);
    setUpTable();
    m_groupModel = new GroupModel(this);
    // Group footers and group captions are worded by the grid, so they follow the column formats
    // and delegates set on it.
    m_groupModel->setSummaryWords([this](int col, SummaryKind kind, const QVariant &value) {
        return groupFooterText(col, kind, value);
    });
    m_groupModel->setValueWords(
        [this](int col, const QVariant &value) { return textOfValue(col, value); });

    // The filter row, the group box, the footer and the filter box are made when first shown or
    // asked for; the strips in their places above and below the table.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_table, 1);

    // The data model is shown first with editing on; the filter box is made now only if its
    // visibility asks for it.
    setViewModel(m_model);
    setEditing(true);
    updateFilterBox();
    connectModel();
    connectTable();
}

void GridView::setUpTable()
{
    m_header = new GridHeader(this);
    m_table->setHorizontalHeader(m_header);
    // The header replaces the table's own so sort marks, the filter row strip and the column menu
    // come from the grid.
    m_table->setItemDelegate(new GridDelegate(this));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view never sorts by itself; header clicks go to onHeaderClicked, which changes the
    // grid's sort list.
    m_table->setSortingEnabled(false);
    // Rows are 6 pixels taller than a line of the table's font.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    // The row header measures up to 1000 sections when asked to size to its contents.
    m_table->verticalHeader()->setResizeContentsPrecision(1000);
}

void GridView::connectModel()
{
    // A full reset goes through onModelReset; the lambdas below handle smaller changes.
    connect(m_model, &QAbstractItemModel::modelReset, this, &GridView::onModelReset);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] {
        updateFooter();
        updateNavigator();
    });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] {
        // Totals from the summary source are thrown away when rows go or values change, so the
        // next footer paint asks again.
        m_sourcedTotals.clear();
        updateFooter();
        updateNavigator();
    });
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] {
        m_sourcedTotals.clear();
        updateFooter();
    });
}

void GridView::connectTable()
{
    // Clicks sort, resizes record widths and may refit, and moves record the order and move the
    // filter row's cells.
    connect(m_header, &QHeaderView::sectionClicked, this, &GridView::onHeaderClicked);
    connect(m_header, &QHeaderView::sectionResized, this, &GridView::onSectionResized);
    connect(m_header, &QHeaderView::sectionMoved, this, [this] {
        recordColumnState();
        // The group captions are drawn in the first visible column, which a move may change.
        relayoutStrips();
        if (m_table->model() == m_groupModel)
            m_groupModel->setTextColumn(firstVisibleColumn());
    });
    connect(m_header, &QHeaderView::geometriesChanged, this, &GridView::relayoutStrips);
    connect(
        m_table->horizontalScrollBar(), &QScrollBar::valueChanged, this, &GridView::relayoutStrips);
    connect(m_table, &QTableView::doubleClicked, this, &GridView::onDoubleClicked);
    // Both viewports are watched for resizes, and the table's also for its context menu and first
    // paint.
    m_header->viewport()->installEventFilter(this);
    m_table->viewport()->installEventFilter(this);
}

void GridView::onSectionResized()
{
    recordColumnState();
    relayoutStrips();
    // A column the user widened keeps its larger share once the view is filled again.
    if (m_autoWidth && !m_fitting && !m_applyingColumns && !m_refitQueued) {
        m_refitQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_refitQueued = false;
                fitAutoWidth();
            },
            Qt::QueuedConnection);
    }
}

GridView::~GridView()
{
    // The server model's field set may go before the data source that shows it.
    if (m_serverFields)
        m_serverFields->setDataSet(nullptr);
    // The children and the data source outlive this part of the grid: what they still signal on
    // their way out must not reach it.
    if (db::DataSource *source = dataSource())
        source->disconnect(this);
    // Each child object, however deep, drops its connections to the grid.
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
}

bool GridView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu && watched == m_table->viewport()
        && m_table->model() == m_groupModel) {
        // A group footer row offers its column's summary, not the rows' menu of the owner.
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        const QModelIndex at = m_table->indexAt(menuEvent->pos());
        if (at.isValid() && m_groupModel->rowKind(at.row()) == GroupModel::GroupFooter) {
            // The menu is deleted when closed; true keeps the event from reaching the table and
            // the owner's row menu.
            QMenu *menu = summaryMenu(at.column(), this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(menuEvent->globalPos());
            return true;
        }
    }
    if (event->type() == QEvent::Resize) {
        // Only a table viewport resize refits the widths; any watched resize moves the filter row
        // and repaints the footer.
        if (watched == m_table->viewport())
            fitAutoWidth();
        relayoutStrips();
    }
    // The first rows are on the screen: the count the model put off follows them.
    if (event->type() == QEvent::Paint && watched == m_table->viewport() && m_model->countPending())
        QMetaObject::invokeMethod(m_model, &db::DataSetModel::countRows, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void GridView::relayoutStrips()
{
    // The flag is only true once setFilterRowVisible has made the row, so the pointer is set here.
    if (m_filterRowVisible)
        m_filterRow->relayout();
    if (m_footer && m_footer->isVisible())
        m_footer->update();
}

void GridView::setViewModel(QAbstractItemModel *model)
{
    if (m_table->model() == model)
        return;
    // Setting the model makes the header rebuild its sections; the flag keeps those changes out of
    // the recorded column state.
    m_applyingColumns = true;
    m_table->setModel(model);
    m_applyingColumns = false;
    // Each model gets a new selection model, so the current-row and current-column handlers are
    // connected again for it.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex &current) { onCurrentChanged(current); });
    connect(m_table->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
        [this](const QModelIndex &current) {
            if (current.isValid())
                emit columnEntered(current.column());
        });
    // A reset of the rows shown (data reopened, groups opened or closed) resets the header's
    // sections; connected after the header, so the columns are put back once it has.
    disconnect(m_viewReset);
    disconnect(m_viewAboutToReset);
    // Until then the header's fresh sections (all shown, in field order) are no state of the
    // user's: the widths that filling the view gives them must not be recorded.
    m_viewAboutToReset = connect(
        model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_viewResetting = true; });
    m_viewReset = connect(model, &QAbstractItemModel::modelReset, this, [this] {
        m_viewResetting = false;
        applyColumnState();
        if (m_table->model() == m_groupModel)
            m_groupModel->setTextColumn(firstVisibleColumn());
        fitAutoWidth();
        syncToDataSet();
    });
    // The new model's header gets the saved order, widths and hidden columns at once.
    applyColumnState();
}

QTableView *GridView::tableView() const
{
    return m_table;
}

void GridView::setDataSource(db::DataSource *source)
{
    // Only the old source's connections to this grid are removed.
    if (dataSource())
        disconnect(dataSource(), nullptr, this, nullptr);
    m_model->setDataSource(source);
    if (source) {
        // The dataset moving its current row moves the grid's row; a state change updates the
        // navigator's buttons.
        connect(source, &db::DataSource::scrolled, this, &GridView::syncToDataSet);
        connect(source, &db::DataSource::stateChanged, this, &GridView::updateNavigator);
    }
    updateNavigator();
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

QAbstractItemModel *GridView::viewModel() const
{
    return m_table->model();
}

FilterBox *GridView::filterBox() const
{
    // Made on first use: most grids never have a filter to show.
    if (!m_filterBox) {
        // The box is made in a const call, hence the cast; it goes just under the footer, or under
        // the table when there is no footer yet.
        auto *self = const_cast<GridView *>(this);
        self->m_filterBox = new FilterBox(self);
        auto *layout = static_cast<QVBoxLayout *>(self->layout());
        layout->insertWidget(
            layout->indexOf(m_footer ? static_cast<QWidget *>(m_footer) : m_table) + 1,
            m_filterBox);
        // A new box reads the filter itself, so it only needs its visibility here.
        m_filterBox->setVisible(filterBoxWanted());
    }
    return m_filterBox;
}

GroupByBox *GridView::groupByBox()
{
    if (!m_groupByBox) {
        // The group-by box goes above the table, hidden until asked for.
        m_groupByBox = new GroupByBox(this);
        m_groupByBox->hide();
        static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_groupByBox);
    }
    return m_groupByBox;
}

FooterBar *GridView::footer()
{
    if (!m_footer) {
        m_footer = new FooterBar(this);
        m_footer->hide();
        auto *layout = static_cast<QVBoxLayout *>(this->layout());
        // The footer goes right under the table, above a filter box made earlier.
        layout->insertWidget(layout->indexOf(m_table) + 1, m_footer);
    }
    return m_footer;
}

void GridView::updateFooter()
{
    // Totals from the source are asked here, not while the footer paints: the wait window
    // may show.
    if (m_summarySource && m_footerVisible && dataSet() && dataSet()->active())
        askSourcedTotals();
    if (m_footer)
        m_footer->update();
}

NavigatorBar *GridView::navigator() const
{
    // Made on first use: most grids never show it.
    if (!m_navigator) {
        auto *self = const_cast<GridView *>(this);
        self->m_navigator = new NavigatorBar(self);
        self->m_navigator->hide();
        static_cast<QVBoxLayout *>(self->layout())->addWidget(m_navigator);
        // The navigator is appended at the bottom of the layout, so it sits under every other
        // strip.
        m_navigator->updateStates();
    }
    return m_navigator;
}

void GridView::updateNavigator()
{
    if (m_navigator)
        m_navigator->updateStates();
}

void GridView::onModelReset()
{
    // m_providerLock stays raised for the whole reset, so dataProviderLocked answers true while
    // grouping, fetching and syncing run below.
    m_sourcedTotals.clear();
    ++m_providerLock;
    QStringList names;
    for (int c = 0; c < columnCount(); ++c)
        names << columnField(c)->fieldName().toUpper();
    // The filter row is rebuilt only when the set or order of columns changed; while hidden it is
    // only marked stale and built when next shown.
    if (names != m_columnNames) {
        m_columnNames = names;
        // The cells are made when the row is first shown: most lists never show it.
        m_filterRowStale = true;
        if (m_filterRowVisible)
            buildFilterRow();
    }
    // The saved column state goes on first, then rows are fetched if needed, then grouping is
    // rebuilt over them.
    applyColumnState();
    if (needsAllRows())
        ensureAllRows();
    if (!m_grouped.isEmpty())
        rebuildGrouping();
    syncToDataSet();
    fitAutoWidth();
    updateFooter();
    updateNavigator();
    --m_providerLock;
}

// ---- columns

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
    // Column numbers outside the model are ignored.
    if (col < 0 || col >= columnCount())
        return;
    m_table->setColumnHidden(col, !visible);
    if (visible)
        m_hiddenByGrouping.removeAll(columnField(col)->fieldName().toUpper());
    recordColumnState();
    relayoutStrips();
    fitAutoWidth();
    // Hiding or showing a column may change which one carries the group captions.
    if (!m_grouped.isEmpty())
        m_groupModel->setTextColumn(firstVisibleColumn());
}

bool GridView::columnVisible(int col) const
{
    // False for any number outside the model's columns as well as for hidden sections.
    return col >= 0 && col < columnCount() && !m_header->isSectionHidden(col);
}

QList<int> GridView::visibleColumns() const
{
    QList<int> cols;
    // Visual order, left to right, so the first entry is the leftmost shown column.
    for (int v = 0; v < m_header->count(); ++v) {
        const int col = m_header->logicalIndex(v);
        if (columnVisible(col))
            cols << col;
    }
    return cols;
}

int GridView::firstVisibleColumn() const
{
    const QList<int> cols = visibleColumns();
    return cols.isEmpty() ? -1 : cols.first();
}

void GridView::focusFirstVisibleColumn()
{
    const int col = firstVisibleColumn();
    if (col < 0)
        return;
    // The row is the current one, else the dataset's current row seen in the view, else the first;
    // a row outside the view also falls back to 0.
    int row = m_table->currentIndex().row();
    if (row < 0) {
        const int wanted = dataSet() && dataSet()->active() ? dataSet()->currentRow() : -1;
        row = wanted >= 0 ? viewRowOf(wanted) : 0;
    }
    if (row < 0 || row >= viewModel()->rowCount())
        row = 0;
    m_table->setCurrentIndex(viewModel()->index(row, col));
    m_table->setFocus();
}

void GridView::focusWritableColumn()
{
    // The cell before the move is kept if it is shown and editable and still on the row focused
    // now.
    const QModelIndex before = m_table->currentIndex();
    focusFirstVisibleColumn();
    const QModelIndex first = m_table->currentIndex();
    if (!first.isValid())
        return;
    const auto writable = [this](const QModelIndex &at) {
        return at.isValid() && !m_header->isSectionHidden(at.column())
            && (viewModel()->flags(at) & Qt::ItemIsEditable);
    };
    if (writable(before) && before.row() == first.row()) {
        m_table->setCurrentIndex(before);
        return;
    }
    // Otherwise the leftmost editable shown column of that row; if none is editable, the first
    // visible column stays current.
    for (int col : visibleColumns()) {
        const QModelIndex at = viewModel()->index(first.row(), col);
        if (writable(at)) {
            m_table->setCurrentIndex(at);
            return;
        }
    }
}

void GridView::recordColumnState()
{
    // Changes made while saved state is applied or while the view is reset are not the user's, so
    // they are not recorded.
    if (m_applyingColumns || m_viewResetting)
        return;
    QStringList order;
    for (int v = 0; v < m_header->count(); ++v) {
        const int col = m_header->logicalIndex(v);
        db::Field *f = columnField(col);
        if (!f)
            continue;
        const QString key = f->fieldName().toUpper();
        order << key;
        ColumnState &st = m_columnState[key];
        st.hidden = m_header->isSectionHidden(col);
        // Hidden or zero-width sections keep their last width, so showing them again restores it.
        if (!st.hidden && m_header->sectionSize(col) > 0)
            st.width = m_header->sectionSize(col);
    }
    // Fields not shown now keep their place after the ones shown.
    for (const QString &key : std::as_const(m_columnOrder))
        if (!order.contains(key))
            order << key;
    // Shown [A, B] with an earlier order [C, A, B] gives [A, B, C]: fields not in the model now
    // keep a place at the end.
    m_columnOrder = order;
}

void GridView::applyColumnState()
{
    // While the header's sections do not match the model's columns, nothing is applied; the next
    // reset applies it.
    if (m_header->count() != columnCount())
        return;
    // The flag keeps the moves and resizes below from being recorded or queuing a refit.
    m_applyingColumns = true;
    // The saved order first, then columns never placed in their field order.
    int target = 0;
    for (const QString &key : std::as_const(m_columnOrder)) {
        const int col = columnOf(key);
        if (col < 0)
            continue;
        const int from = m_header->visualIndex(col);
        // With order [B, A] over columns A and B, B moves from visual place 1 to 0 and A is then
        // in place already; names the model lacks take no place.
        if (from != target)
            m_header->moveSection(from, target);
        ++target;
    }
    for (int col = 0; col < columnCount(); ++col) {
        const auto it = m_columnState.constFind(columnField(col)->fieldName().toUpper());
        if (it == m_columnState.cend()) {
            // In a fixed layout from setColumnLayout, columns it did not name are hidden;
            // otherwise they keep their current state.
            if (m_fixedColumns)
                m_header->setSectionHidden(col, true);
            continue;
        }
        m_header->setSectionHidden(col, it->hidden);
        if (it->width > 0)
            m_header->resizeSection(col, it->width);
    }
    m_applyingColumns = false;
    relayoutStrips();
}

void GridView::setColumnLayout(const QList<ColumnSpec> &columns)
{
    QStringList order;
    QHash<QString, ColumnState> state;
    for (const ColumnSpec &c : columns) {
        // Blank names and repeats are skipped; the first entry of a field wins.
        const QString key = c.fieldName.trimmed().toUpper();
        if (key.isEmpty() || state.contains(key))
            continue;
        order << key;
        // A width of 0 in the spec keeps the width the field had before; every listed field is
        // shown.
        ColumnState st = m_columnState.value(key);
        st.hidden = false;
        if (c.width > 0)
            st.width = c.width;
        state.insert(key, st);
    }
    // The layout replaces the whole state, and m_fixedColumns makes applyColumnState hide every
    // column it does not name.
    m_columnState = state;
    m_columnOrder = order;
    m_fixedColumns = true;
    applyColumnState();
    fitAutoWidth();
}

void GridView::setColumnCaption(const QString &fieldName, const QString &caption)
{
    const QString key = fieldName.trimmed().toUpper();
    // Captions are keyed by the trimmed upper-case field name; an empty caption brings back the
    // model's header text.
    if (caption.isEmpty())
        m_captions.remove(key);
    else
        m_captions.insert(key, caption);
    // Only the header is repainted; the model's header data stays as it is.
    m_header->viewport()->update();
}

QString GridView::columnCaption(int col) const
{
    db::Field *f = columnField(col);
    if (!f)
        return m_model->headerData(col, Qt::Horizontal).toString();
    const auto it = m_captions.constFind(f->fieldName().toUpper());
    return it != m_captions.cend() ? *it : m_model->headerData(col, Qt::Horizontal).toString();
}

int GridView::columnWidth(int col) const
{
    // 0 for a column number outside the model.
    return col >= 0 && col < columnCount() ? m_header->sectionSize(col) : 0;
}

// ---- cell drawing

void GridView::setRowStripes(const QColor &odd, const QColor &even)
{
    // Invalid colours mean no stripes for that parity.
    m_stripeOdd = odd;
    m_stripeEven = even;
    m_table->viewport()->update();
}

void GridView::clearRowStripes()
{
    setRowStripes({}, {});
}

QColor GridView::stripeColor(int recordNumber) const
{
    // Record 3 takes the odd colour and 4 the even one; a negative number has a non-zero remainder
    // and takes the odd colour.
    return recordNumber % 2 != 0 ? m_stripeOdd : m_stripeEven;
}

void GridView::setColumnColor(const QString &fieldName, const QColor &colour)
{
    const QString key = fieldName.trimmed().toUpper();
    // An invalid colour removes the column's colour.
    if (colour.isValid())
        m_columnColors.insert(key, colour);
    else
        m_columnColors.remove(key);
    m_table->viewport()->update();
}

QColor GridView::columnColor(int col) const
{
    db::Field *f = columnField(col);
    return f ? m_columnColors.value(f->fieldName().toUpper()) : QColor();
}

void GridView::setColumnTitleColor(const QString &fieldName, const QColor &colour)
{
    const QString key = fieldName.trimmed().toUpper();
    if (colour.isValid())
        m_titleColors.insert(key, colour);
    else
        m_titleColors.remove(key);
    m_header->viewport()->update();
}

QColor GridView::columnTitleColor(int col) const
{
    db::Field *f = columnField(col);
    return f ? m_titleColors.value(f->fieldName().toUpper()) : QColor();
}

void GridView::setColumnTitleAlignment(const QString &fieldName, Qt::Alignment alignment)
{
    const QString key = fieldName.trimmed().toUpper();
    // Only the horizontal bits are kept: AlignRight | AlignTop stores AlignRight, and an alignment
    // without a horizontal bit removes the entry.
    if (alignment & Qt::AlignHorizontal_Mask)
        m_titleAlignments.insert(key, alignment & Qt::AlignHorizontal_Mask);
    else
        m_titleAlignments.remove(key);
    m_header->viewport()->update();
}

Qt::Alignment GridView::columnTitleAlignment(int col) const
{
    db::Field *f = columnField(col);
    return f ? m_titleAlignments.value(f->fieldName().toUpper()) : Qt::Alignment();
}

QString GridView::displayText(int row, int col) const
{
    // In server mode the raw value is read from the server model's edit role, not from the
    // dataset.
    if (m_server)
        return textOfValue(col, m_server->data(m_server->index(row, col), Qt::EditRole));
    db::DataSet *ds = dataSet();
    db::Field *f = columnField(col);
    // Empty when the dataset is closed, the column has no field or the row does not exist.
    if (!ds || !ds->active() || !f || !ds->hasRow(row))
        return {};
    return textOfValue(col, ds->rowValue(row, f->index()));
}

QString GridView::textOfValue(int col, const QVariant &value) const
{
    // A column's own delegate words its cells (a lookup's text, a check box): prints, exports
    // and group headers read them so too.
    if (auto *own = qobject_cast<QStyledItemDelegate *>(m_table->itemDelegateForColumn(col))) {
        static const QStyledItemDelegate plain;
        const QString text = own->displayText(value, locale());
        if (text != plain.displayText(value, locale()))
            return text;
    }
    // Else as the cell shows it: the field's format, display values and check box.
    db::Field *f = columnField(col);
    // The free grid::cellText with a field gives the cell's text, not the local overload that only
    // strips tabs and line breaks.
    return f ? grid::cellText(f, f->typed(value)) : value.toString();
}

bool GridView::openLookupList()
{
    const QModelIndex index = m_table->currentIndex();
    db::Field *f = columnField(index.column());
    // Only for a current, editable lookup cell while editing is on.
    if (!index.isValid() || !m_editing || !lookupOf(f) || !(index.flags() & Qt::ItemIsEditable))
        return false;
    m_table->edit(index);
    auto *delegate = static_cast<GridDelegate *>(m_table->itemDelegate());
    auto *combo = qobject_cast<QComboBox *>(delegate->currentEditor());
    // edit may not open an editor, or the editor may not be a combo box; the list then stays shut
    // and false tells the caller.
    if (!combo || !m_table->isEditing())
        return false;
    combo->setFocus();
    combo->showPopup();
    return true;
}

bool GridView::clearLookupCell()
{
    const QModelIndex index = m_table->currentIndex();
    db::Field *f = columnField(index.column());
    const int row = modelRowOf(index.row());
    db::DataSet *ds = dataSet();
    // The row must exist in the dataset and the field must be writable.
    if (!index.isValid() || !m_editing || !lookupOf(f) || f->readOnly() || !ds || !ds->active()
        || row < 0)
        return false;
    bool emptied = false;
    runGuarded([&] {
        // The dataset moves to the row before the key is cleared, so the change goes to that
        // record.
        m_model->setCurrentRow(row);
        // An empty key is left alone and false lets Delete go on to the table.
        if (lookupKey(f).isNull())
            return;
        setLookupKey(f, {});
        emptied = true;
    });
    return emptied;
}

// ---- editing

void GridView::setEditing(bool on)
{
    m_editing = on;
    // With editing on, a click on a selected cell, the edit key or any typed key opens the editor.
    m_table->setEditTriggers(on ? QAbstractItemView::SelectedClicked
                | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                : QAbstractItemView::NoEditTriggers);
    updateNavigator();
}

bool GridView::editing() const
{
    return m_editing;
}

void GridView::setInserting(bool on)
{
    m_inserting = on;
    updateNavigator();
}

bool GridView::inserting() const
{
    return m_inserting;
}

bool GridView::runGuarded(const std::function<void()> &work)
{
    // A refused insert or post is shown and changes nothing else.
    try {
        // True only when the work ran to the end; ui::SilentAbort is dropped with no message, any
        // other std::exception is shown as an error, and other exceptions pass through.
        work();
        return true;
    } catch (const ui::SilentAbort &) {
    } catch (const std::exception &e) {
        ui::showMessage(ui::MsgKind::Error, db::errorText(e));
    }
    return false;
}

bool GridView::handleTableKey(QKeyEvent *event)
{
    const int viewRow = m_table->currentIndex().row();
    // On a group caption, Right or Plus opens the group, Left or Minus closes it, and Return,
    // Enter or Space toggles it.
    if (!m_grouped.isEmpty() && m_groupModel->rowKind(viewRow) == GroupModel::GroupHeader) {
        switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Plus:
            m_groupModel->setExpanded(viewRow, true);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Minus:
            m_groupModel->setExpanded(viewRow, false);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            m_groupModel->setExpanded(viewRow, !m_groupModel->isExpanded(viewRow));
            return true;
        default:
            break;
        }
    }
    // Delete alone, or with only the keypad modifier, empties a lookup cell; when nothing was
    // emptied it goes on.
    if (event->key() == Qt::Key_Delete
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && clearLookupCell())
        return true;
    db::DataSet *ds = dataSet();
    // Insert and append keys work only while inserting is on, over an open dataset, with no
    // modifier held.
    if (!m_inserting || !ds || !ds->active() || event->modifiers() != Qt::NoModifier)
        return false;
    if (event->key() == Qt::Key_Insert) {
        runGuarded([ds] { ds->insert(); });
        return true;
    }
    // With the focus on row 9 and no row 10, Down appends a new record, but only in browse state,
    // so a record being edited is not followed by another.
    const bool lastRow = ds->isEmpty() || !ds->hasRow(focusedRow() + 1);
    if (event->key() == Qt::Key_Down && lastRow && ds->state() == db::dsBrowse) {
        runGuarded([ds] { ds->append(); });
        return true;
    }
    return false;
}

void GridView::onDoubleClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // A double click on a group caption toggles it, one on a group footer does nothing, and one on
    // a data row is reported with its dataset row.
    if (!m_grouped.isEmpty() && m_groupModel->rowKind(index.row()) != GroupModel::DataRow) {
        if (m_groupModel->rowKind(index.row()) == GroupModel::GroupHeader)
            m_groupModel->setExpanded(index.row(), !m_groupModel->isExpanded(index.row()));
        return;
    }
    emit rowDoubleClicked(modelRowOf(index.row()));
}

// ---- filter row and filter box

void GridView::buildFilterRow()
{
    // The stale flag is cleared before rebuilding; the new cells then show the current criteria.
    m_filterRowStale = false;
    ensureFilterRow()->rebuild();
    m_filterRow->showCriteria(m_criteria);
}

FilterRow *GridView::ensureFilterRow()
{
    if (!m_filterRow) {
        m_filterRow = new FilterRow(this, m_header);
        m_filterRow->hide();
        connect(m_filterRow, &FilterRow::cellPosted, this, &GridView::onFilterCellPosted);
        // Keys from the filter row's editors reach the owner through the same signal as the
        // table's keys.
        connect(m_filterRow, &FilterRow::cellKeyPressed, this, &GridView::editKeyPressed);
        // A new row has no cells yet, so the first show or filterRow call builds them.
        m_filterRowStale = true; // its cells are made for the columns there are now
    }
    return m_filterRow;
}

FilterRow *GridView::filterRow()
{
    ensureFilterRow();
    if (m_filterRowStale)
        buildFilterRow();
    return m_filterRow;
}

void GridView::setFilterRowVisible(bool visible)
{
    // Hiding a row never made only clears the flag, so no row is made for it.
    if (!visible && !m_filterRow) {
        m_filterRowVisible = false;
        return;
    }
    if (visible)
        ensureFilterRow();
    if (visible && m_filterRowStale)
        buildFilterRow();
    m_filterRowVisible = visible;
    // The header grows by the filter row's height before the table lays out again, so the first
    // data row starts below the row's editors.
    m_header->setExtraHeight(visible ? m_filterRow->rowHeight() : 0);
    m_table->refreshGeometries();
    m_filterRow->setVisible(visible);
    m_filterRow->relayout();
}

bool GridView::filterRowVisible() const
{
    return m_filterRowVisible;
}

bool GridView::filterRowFocused() const
{
    // The row exists whenever the flag is set, so only its focus is tested.
    return m_filterRowVisible && m_filterRow->hasFocusInside();
}

void GridView::setFilterCaseInsensitive(bool on)
{
    m_filterCaseInsensitive = on;
}

FilterGroup GridView::filterCriteria() const
{
    return m_criteria;
}

void GridView::setFilterCriteria(const FilterGroup &criteria)
{
    // Set from code, the criteria are shown but neither made active nor announced, unlike a change
    // by the user.
    m_criteria = criteria;
    if (m_filterRow)
        m_filterRow->showCriteria(m_criteria);
    updateFilterBox();
}

void GridView::clearFilter()
{
    setFilterCriteria({});
}

bool GridView::filterActive() const
{
    return m_filterActive;
}

void GridView::setFilterActive(bool active)
{
    m_filterActive = active;
    updateFilterBox();
}

bool GridView::filterHasText() const
{
    // True when the criteria give a non-empty WHERE text.
    return !filterWhere(m_criteria).isEmpty();
}

void GridView::onFilterCellPosted(int col)
{
    FilterCell *cell = m_filterRow ? m_filterRow->cell(col) : nullptr;
    if (!cell)
        return;
    // The posted cell's condition replaces the top-level conditions of its field; an empty cell
    // removes them.
    userChangedFilter(withTopCondition(m_criteria, cell->column().fieldName, cell->condition()));
}

void GridView::userChangedFilter(const FilterGroup &criteria)
{
    // Criteria equal to the current ones are only shown again in the row, so nothing is announced
    // and nothing reloads.
    if (sameCriteria(criteria, m_criteria)) {
        if (m_filterRow)
            m_filterRow->showCriteria(m_criteria);
        return;
    }
    m_criteria = criteria;
    // A filter the user just gave is meant to apply.
    m_filterActive = true;
    if (m_filterRow)
        m_filterRow->showCriteria(m_criteria);
    updateFilterBox();
    // filterBeforeChange lets the owner filter again; in server mode it is connected to
    // applyServerFilter.
    emit filterBeforeChange();
}

bool GridView::editFilter()
{
    FilterDialog dialog(this, m_criteria, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // True for an accepted dialog even when it gave no criteria, which leaves the filter as it
    // was.
    if (auto criteria = dialog.criteria())
        userChangedFilter(*criteria);
    return true;
}

FilterColumn GridView::filterColumn(int col) const
{
    db::Field *f = columnField(col);
    // An owner hook, when set, decides the filter column instead of the field's data type.
    return filterColumnFor ? filterColumnFor(f) : defaultFilterColumn(f);
}

QString GridView::filterDisplayText() const
{
    std::function<QString(const FilterGroup &, bool)> text
        = [&](const FilterGroup &g, bool top) -> QString {
        if (g.condition) {
            const FilterCondition &c = *g.condition;
            const int col = columnOf(c.column.fieldName);
            const QString label = col >= 0 ? columnField(col)->displayLabel() : c.column.fieldName;
            // A null value shows as the label and the operator's null caption for Equal and
            // NotEqual, is left out for other operators, and NotLike goes on to the cases below.
            if (c.value.isNull() && c.op != FilterOperator::NotLike) {
                if (c.op == FilterOperator::Equal || c.op == FilterOperator::NotEqual)
                    return label + u' ' + operatorCaption(c.op, true);
                return {};
            }
            // A condition that gives no SQL is left out of the text as well.
            if (conditionSql(c).isEmpty())
                return {};
            // A range shows both ends, as "label operator first - second".
            if (isRangeOperator(c.op))
                return label + u' ' + operatorCaption(c.op) + u' ' + valueText(c, c.value)
                    + QStringLiteral(" - ") + valueText(c, c.value2);
            if (isPrefixSearch(c)) {
                // A typed text is searched by its start, as the database is asked.
                QString v = c.column.containsPrefix + c.value.toString();
                if (!v.endsWith(u'%'))
                    v += u'%';
                return label + u' ' + operatorCaption(FilterOperator::Like) + u' ' + shownText(v);
            }
            return label + u' ' + operatorCaption(c.op) + u' ' + valueText(c, c.value);
        }
        // Empty parts are dropped and the rest joined with VE or VEYA; a negated group is wrapped
        // in DEĞİL ( ), and a nested group of two or more parts is put in brackets, as in CITY =
        // 'X' VE (NAME = 'a' VEYA NAME = 'b').
        const bool orList = g.op == GroupOperator::Or || g.op == GroupOperator::NotOr;
        QStringList parts;
        for (const FilterGroup &item : g.items) {
            const QString part = text(item, false);
            if (!part.isEmpty())
                parts << part;
        }
        if (parts.isEmpty())
            return {};
        QString joined = parts.join(orList ? QStringLiteral(" VEYA ") : QStringLiteral(" VE "));
        const bool negated = g.op == GroupOperator::NotAnd || g.op == GroupOperator::NotOr;
        if (negated)
            return QStringLiteral("DEĞİL (") + joined + u')';
        return top || parts.size() == 1 ? joined : u'(' + joined + u')';
    };
    return text(m_criteria, true);
}

void GridView::setFilterBoxVisible(Visibility visibility)
{
    m_filterBoxVisibility = visibility;
    updateFilterBox();
}

bool GridView::filterBoxWanted() const
{
    // Always shows the box; NonEmpty shows it only while the filter has some text.
    return m_filterBoxVisibility == Visibility::Always
        || (m_filterBoxVisibility == Visibility::NonEmpty && !filterDisplayText().isEmpty());
}

void GridView::updateFilterBox()
{
    const bool show = filterBoxWanted();
    // No box is made just to be hidden.
    if (!show && !m_filterBox)
        return;
    // A box made here has read the filter already.
    if (m_filterBox)
        m_filterBox->refresh();
    filterBox()->setVisible(show);
}

// ---- sorting

QList<SortedColumn> GridView::sortedColumns() const
{
    return m_sorted;
}

void GridView::setSortedColumns(const QList<SortedColumn> &columns)
{
    // setSortedColumns announces nothing; grouping is rebuilt because group order follows the sort
    // direction of grouped fields.
    m_sorted = columns;
    m_header->viewport()->update();
    if (!m_grouped.isEmpty())
        rebuildGrouping();
}

void GridView::onHeaderClicked(int col)
{
    // A press that became a group drag is no sort click.
    if (m_header->takeDragged())
        return;
    const Qt::KeyboardModifiers mods = m_header->clickModifiers();
    // Ctrl removes the column from the sort, Shift adds it or turns it round, and a plain click
    // sorts by it alone.
    if (mods & Qt::ControlModifier)
        removeSortColumn(col);
    else
        sortByColumn(col, mods & Qt::ShiftModifier);
}

void GridView::sortByColumn(int col, bool add, std::optional<Qt::SortOrder> order)
{
    db::Field *f = columnField(col);
    if (!f)
        return;
    SortedColumn column;
    column.fieldName = f->fieldName();
    column.dataField = f->fieldKind() == db::fkData;
    int at = -1;
    for (int i = 0; i < m_sorted.size() && at < 0; ++i)
        if (m_sorted.at(i).fieldName.compare(column.fieldName, Qt::CaseInsensitive) == 0)
            at = i;
    // A given order wins; otherwise a column already sorted turns round and a new one sorts
    // ascending.
    column.descending
        = order ? *order == Qt::DescendingOrder : (at >= 0 ? !m_sorted.at(at).descending : false);
    QList<SortedColumn> sorted = m_sorted;
    if (add) {
        // Adding replaces the column's entry in place, keeping its position among the sort keys.
        if (at >= 0)
            sorted[at] = column;
        else
            sorted << column;
    } else {
        // Clicking the only sorted column turns it round; any other column sorts alone.
        if (at >= 0 && m_sorted.size() > 1 && !order)
            column.descending = false;
        // From [A asc, B asc] a plain click on B gives [B asc]; a second click gives [B desc].
        sorted = { column };
    }
    setSortedColumns(sorted);
    emit sortingChanged();
}

void GridView::removeSortColumn(int col)
{
    db::Field *f = columnField(col);
    if (!f)
        return;
    QList<SortedColumn> sorted = m_sorted;
    sorted.erase(std::remove_if(sorted.begin(), sorted.end(),
                     [&](const SortedColumn &s) {
                         return s.fieldName.compare(f->fieldName(), Qt::CaseInsensitive) == 0;
                     }),
        sorted.end());
    // When the column was not sorted, nothing changes and nothing is emitted.
    if (sorted.size() == m_sorted.size())
        return;
    setSortedColumns(sorted);
    emit sortingChanged();
}

// ---- grouping and footers

void GridView::setGroupByBoxVisible(bool visible)
{
    // Hiding a box never made does not make one.
    if (!visible && !m_groupByBox)
        return;
    groupByBox()->setVisible(visible);
    if (visible)
        m_groupByBox->refresh();
}

bool GridView::groupByBoxVisible() const
{
    return m_groupByBox && !m_groupByBox->isHidden();
}

void GridView::groupByColumn(int col)
{
    db::Field *f = columnField(col);
    // Fields already grouped, compared case-insensitively, are not added again.
    if (!f || m_grouped.contains(f->fieldName(), Qt::CaseInsensitive))
        return;
    setGroupedFields(QStringList(m_grouped) << f->fieldName());
}

QStringList GridView::groupedFields() const
{
    return m_grouped;
}

void GridView::setGroupedFields(const QStringList &fields)
{
    QStringList wanted;
    // Blank names and case-insensitive repeats are dropped, keeping the first spelling and the
    // order.
    for (const QString &field : fields)
        if (!field.isEmpty() && !wanted.contains(field, Qt::CaseInsensitive))
            wanted << field;
    // The list is compared as written, so a change of case alone still goes on.
    if (wanted == m_grouped)
        return;
    // Grouped columns leave the rows (their value is in the group header) and come back after;
    // a column the closed dataset does not have yet is hidden once it opens.
    for (const QString &field : std::as_const(m_grouped)) {
        const QString key = field.toUpper();
        // A field leaving the grouping is shown again only when grouping hid it; one the user hid
        // stays hidden.
        if (wanted.contains(field, Qt::CaseInsensitive) || m_hiddenByGrouping.removeAll(key) == 0)
            continue;
        m_columnState[key].hidden = false;
        if (const int col = columnOf(field); col >= 0)
            m_table->setColumnHidden(col, false);
    }
    for (const QString &field : std::as_const(wanted)) {
        const QString key = field.toUpper();
        if (m_grouped.contains(field, Qt::CaseInsensitive))
            continue;
        const int col = columnOf(field);
        // A column the model lacks counts as shown unless its saved state hides it, so it is
        // hidden once the dataset opens.
        const bool shown = col >= 0 ? columnVisible(col) : !m_columnState.value(key).hidden;
        if (!shown)
            continue;
        m_hiddenByGrouping << key;
        m_columnState[key].hidden = true;
        if (col >= 0)
            m_table->setColumnHidden(col, true);
    }
    m_grouped = wanted;
    // Grid mode is turned off because grouping needs every row.
    if (!m_grouped.isEmpty() && m_gridMode)
        setGridMode(false); // groups need every row
    // The hidden grouped columns are recorded before the grouping is built, so the reset that
    // follows puts them back hidden.
    recordColumnState();
    rebuildGrouping();
    if (m_groupByBox)
        m_groupByBox->refresh();
    relayoutStrips();
    fitAutoWidth();
    emit groupingChanged();
}

void GridView::clearGrouping()
{
    setGroupedFields({});
}

void GridView::rebuildGrouping()
{
    // The focused dataset row is kept across the model swap and focused again at the end.
    ++m_providerLock;
    const int focused = focusedRow();
    if (m_server) {
        QList<int> cols;
        QList<bool> descending;
        QStringList fields;
        for (const QString &field : std::as_const(m_grouped)) {
            const int col = m_server->columnOf(field);
            if (col < 0)
                continue;
            cols << col;
            // The server model's own field name is passed, in its spelling, with the direction of
            // the last sort entry for that field, ascending when it is not sorted.
            fields << m_server->fieldNames().at(col);
            bool desc = false;
            for (const SortedColumn &s : std::as_const(m_sorted))
                if (s.fieldName.compare(field, Qt::CaseInsensitive) == 0)
                    desc = s.descending;
            descending << desc;
        }
        m_server->setGroupFields(fields, descending);
        if (cols.isEmpty()) {
            // With no grouped field the server model has, its plain model is shown and the group
            // model is cleared.
            m_serverGroups->setServerGrouping({}, {}, {}, GroupModel::Footers::Never);
            setViewModel(m_server);
        } else {
            QMap<int, SummaryKind> summaries;
            for (auto it = m_summaries.cbegin(); it != m_summaries.cend(); ++it)
                if (const int col = m_server->columnOf(it.key()); col >= 0)
                    summaries.insert(col, it.value());
            // NonEmpty group footers show only under open groups; Always shows them under closed
            // groups too.
            const GroupModel::Footers footers = m_groupFooters == Visibility::Always
                ? GroupModel::Footers::Always
                : m_groupFooters == Visibility::NonEmpty ? GroupModel::Footers::Expanded
                                                         : GroupModel::Footers::Never;
            m_serverGroups->setServerGrouping(cols, descending, summaries, footers);
            setViewModel(m_serverGroups);
            m_serverGroups->setTextColumn(firstVisibleColumn());
        }
    } else if (m_grouped.isEmpty()) {
        // Without grouping the group model is detached from the data model and the data model is
        // shown directly.
        m_groupModel->setSourceModel(nullptr);
        m_groupModel->setGrouping({});
        setViewModel(m_model);
    } else {
        // Every row is read first, so each group holds all its records.
        ensureAllRows();
        QList<int> cols;
        QList<bool> descending;
        for (const QString &field : std::as_const(m_grouped)) {
            const int col = columnOf(field);
            if (col < 0)
                continue;
            cols << col;
            bool desc = false;
            for (const SortedColumn &s : std::as_const(m_sorted))
                if (s.fieldName.compare(field, Qt::CaseInsensitive) == 0)
                    desc = s.descending;
            descending << desc;
        }
        QMap<int, SummaryKind> summaries;
        for (auto it = m_summaries.cbegin(); it != m_summaries.cend(); ++it)
            if (const int col = columnOf(it.key()); col >= 0)
                summaries.insert(col, it.value());
        const GroupModel::Footers footers = m_groupFooters == Visibility::Always
            ? GroupModel::Footers::Always
            : m_groupFooters == Visibility::NonEmpty ? GroupModel::Footers::Expanded
                                                     : GroupModel::Footers::Never;
        // One reset: the settings first, the source last.
        m_groupModel->setSourceModel(nullptr);
        m_groupModel->setGrouping(cols, descending);
        m_groupModel->setSummaries(summaries);
        m_groupModel->setFooters(footers);
        m_groupModel->setSourceModel(m_model);
        setViewModel(m_groupModel);
        // Once the header has its columns again, the first one shown takes the group captions.
        m_groupModel->setTextColumn(firstVisibleColumn());
    }
    if (focused >= 0)
        setFocusedRow(focused);
    --m_providerLock;
}

void GridView::setFooterVisible(bool visible)
{
    // The wish is kept even without a footer, so updateFooter and needsAllRows follow it.
    m_footerVisible = visible;
    if (!visible && !m_footer)
        return;
    footer()->setVisible(visible);
    // A shown footer totals the local rows, so all of them are read.
    if (visible)
        ensureAllRows();
    m_footer->update();
}

bool GridView::footerVisible() const
{
    return m_footerVisible;
}

void GridView::setGroupFooters(Visibility visibility)
{
    // An unchanged setting does not rebuild the grouping.
    if (m_groupFooters == visibility)
        return;
    m_groupFooters = visibility;
    if (!m_grouped.isEmpty())
        rebuildGrouping();
}

GridView::Visibility GridView::groupFooters() const
{
    return m_groupFooters;
}

void GridView::setColumnSummary(const QString &field, SummaryKind kind)
{
    // Kept by upper-case field name; the grouping is rebuilt so group footers show the new kind.
    m_summaries.insert(field.toUpper(), kind);
    if (!m_grouped.isEmpty())
        rebuildGrouping();
    updateFooter();
}

void GridView::clearColumnSummary(const QString &field)
{
    // A field without a summary changes nothing.
    if (m_summaries.remove(field.toUpper()) == 0)
        return;
    if (!m_grouped.isEmpty())
        rebuildGrouping();
    updateFooter();
}

bool GridView::hasColumnSummary(const QString &field) const
{
    return m_summaries.contains(field.toUpper());
}

SummaryKind GridView::columnSummary(const QString &field) const
{
    // Sum is only the answer when no summary is set, so callers test hasColumnSummary first.
    return m_summaries.value(field.toUpper(), SummaryKind::Sum);
}

QVariant GridView::footerValue(const QString &field) const
{
    const auto it = m_summaries.constFind(field.toUpper());
    const int col = columnOf(field);
    // Invalid when the field has no summary or no column.
    if (it == m_summaries.cend() || col < 0)
        return {};
    // The server model totals in the database; a set summary source is asked next; else the loaded
    // rows are totalled here.
    if (m_server)
        return m_server->summary(m_server->columnOf(field), *it);
    if (m_summarySource) {
        // A footer asks on every paint: the total is kept until the rows change.
        const QString key = field.toUpper() + u':' + QString::number(int(*it));
        if (!m_sourcedTotals.contains(key))
            askSourcedTotals();
        return m_sourcedTotals.value(key);
    }
    return summarize(*m_model, col, *it);
}

QString GridView::footerText(int col) const
{
    db::Field *f = columnField(col);
    if (!f)
        return {};
    const QVariant value = footerValue(f->fieldName());
    if (!value.isValid())
        return {};
    // The footer uses the first of the field's summary formats and the field's DisplayFormat
    // property.
    return GroupModel::summaryText(columnSummary(f->fieldName()), value,
        m_summaryFormats.value(f->fieldName().toUpper()).first,
        f->property("DisplayFormat").toString());
}

QString GridView::groupFooterText(int col, SummaryKind kind, const QVariant &value) const
{
    db::Field *f = columnField(col);
    if (!f)
        return GroupModel::summaryText(kind, value);
    // Group footers use the second format; a column without a field gets the plain wording.
    return GroupModel::summaryText(kind, value,
        m_summaryFormats.value(f->fieldName().toUpper()).second,
        f->property("DisplayFormat").toString());
}

void GridView::setSummarySource(SummarySource source)
{
    // A new source starts with no kept totals.
    m_summarySource = std::move(source);
    m_sourcedTotals.clear();
    if (m_footer)
        m_footer->update();
}

void GridView::askSourcedTotals() const
{
    if (!m_summarySource)
        return;
    QMap<QString, SummaryKind> wanted;
    // Only summaries whose field has a column and whose total is not kept yet are asked, all in
    // one call.
    for (auto it = m_summaries.cbegin(); it != m_summaries.cend(); ++it) {
        const int col = columnOf(it.key());
        if (col >= 0
            && !m_sourcedTotals.contains(it.key() + u':' + QString::number(int(it.value()))))
            wanted.insert(columnField(col)->fieldName(), it.value());
    }
    if (wanted.isEmpty())
        return;
    // The source gets the field names spelt as the grid's fields are, with their summary kinds.
    const QMap<QString, QVariant> totals = m_summarySource(wanted);
    // A total the source did not give stays empty until the rows change.
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        m_sourcedTotals.insert(
            it.key().toUpper() + u':' + QString::number(int(it.value())), totals.value(it.key()));
}

void GridView::setColumnSummaryFormat(
    const QString &field, const QString &footerFormat, const QString &groupFooterFormat)
{
    // Two empty formats remove the field's entry.
    if (footerFormat.isEmpty() && groupFooterFormat.isEmpty())
        m_summaryFormats.remove(field.toUpper());
    else
        m_summaryFormats.insert(field.toUpper(), { footerFormat, groupFooterFormat });
    if (m_footer)
        m_footer->update();
}

QMenu *GridView::summaryMenu(int col, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("summaryMenu"));
    db::Field *f = columnField(col);
    if (!f)
        return menu;
    const QString field = f->fieldName();
    const ColumnKind kind = filterColumn(col).kind;
    // Sum and Average are offered only for Integer and Float columns; the other kinds are offered
    // for every column.
    const bool number = kind == ColumnKind::Integer || kind == ColumnKind::Float;
    struct Item
    {
        const char *name;
        const char *caption;
        std::optional<SummaryKind> kind;
        bool numbersOnly;
    };
    const Item items[] = {
        { "summaryNone", "Yok", std::nullopt, false },
        { "summaryCount", "Adet", SummaryKind::Count, false },
        { "summarySum", "Toplam", SummaryKind::Sum, true },
        { "summaryMin", "En Az", SummaryKind::Min, false },
        { "summaryMax", "En Çok", SummaryKind::Max, false },
        { "summaryAverage", "Ortalama", SummaryKind::Average, true },
    };
    // The action group makes the choices exclusive; "Yok" is ticked when the field has no summary.
    auto *choice = new QActionGroup(menu);
    for (const Item &item : items) {
        QAction *a = menu->addAction(QString::fromUtf8(item.caption));
        a->setObjectName(QString::fromLatin1(item.name));
        a->setCheckable(true);
        a->setActionGroup(choice);
        a->setEnabled(!item.numbersOnly || number);
        a->setChecked(item.kind ? hasColumnSummary(field) && columnSummary(field) == *item.kind
                                : !hasColumnSummary(field));
        const std::optional<SummaryKind> chosen = item.kind;
        // The field name is captured, so the menu acts on that field even if the columns move
        // meanwhile.
        connect(a, &QAction::triggered, this, [this, field, chosen] {
            if (chosen)
                setColumnSummary(field, *chosen);
            else
                clearColumnSummary(field);
        });
    }
    // The caller owns the menu through its parent.
    return menu;
}

QVariant GridView::groupFooterValue(int group, const QString &field) const
{
    const int col = columnOf(field);
    if (m_grouped.isEmpty() || col < 0 || !hasColumnSummary(field))
        return {};
    // The value of the top-level group with that index, and only for a field that has a summary.
    return m_groupModel->topGroupSummary(group, col);
}

// ---- grid mode

bool GridView::needsAllRows() const
{
    if (m_server)
        return false; // the database counts, sums and groups
    // Local data needs every row when grid mode is off, fields are grouped, or the footer totals
    // the rows itself.
    return !m_gridMode || !m_grouped.isEmpty() || (m_footerVisible && !m_summarySource);
}

void GridView::ensureAllRows()
{
    db::DataSet *ds = dataSet();
    if (!ds || !ds->active())
        return;
    // One read on to the end: a sorted result read part by part would be sorted again for
    // each part.
    if (!ds->allFetched()) {
        // The dataset reads to its end first; a failure is shown and the model still fetches what
        // was read.
        try {
            ds->fetchAll();
        } catch (const ui::SilentAbort &) {
        } catch (const std::exception &e) {
            ui::showMessage(ui::MsgKind::Error, db::errorText(e));
        }
    }
    if (!m_model->canFetchMore({}))
        return;
    ++m_providerLock;
    const int batch = m_model->fetchBatchSize();
    // With a batch of 100, 5000 records and 300 rows in the model, the batch is set to 5000 so one
    // fetchMore loads the rest; the old size comes back after.
    m_model->setFetchBatchSize(ds->recordCount());
    m_model->fetchMore({});
    m_model->setFetchBatchSize(batch);
    --m_providerLock;
}

void GridView::setGridMode(bool on)
{
    m_gridMode = on;
    // Turning grid mode on fetches nothing; turning it off reads every row.
    if (needsAllRows())
        ensureAllRows();
}

ServerModeModel *GridView::serverModel() const
{
    return m_server;
}

void GridView::setServerModel(ServerModeModel *model)
{
    if (m_server == model)
        return;
    // The old server model's connections to the grid are dropped; a null model leaves the grid's
    // data source as it was.
    if (m_server)
        m_server->disconnect(this);
    m_server = model;
    if (!model)
        return;
    if (!m_serverFields)
        m_serverFields = new db::DataSource(this);
    // The server model's field set is shown through the grid's own data source, so columns,
    // captions and fields come from it.
    m_serverFields->setDataSet(model->fieldSet());
    setDataSource(m_serverFields);
    // The previous server group model is replaced, and m_groupModel points to the new one from now
    // on.
    delete m_serverGroups;
    m_serverGroups = new ServerGroupModel(model, this);
    m_serverGroups->setSummaryWords([this](int col, SummaryKind kind, const QVariant &value) {
        return groupFooterText(col, kind, value);
    });
    m_serverGroups->setValueWords(
        [this](int col, const QVariant &value) { return textOfValue(col, value); });
    m_groupModel = m_serverGroups;
    // A server model is shown read-only: no editing and no inserting.
    setEditing(false);
    setInserting(false);
    setViewModel(model);
    // UniqueConnection keeps a second server model from connecting the sort and filter handlers
    // twice.
    connect(
        this, &GridView::sortingChanged, this, &GridView::applyServerSort, Qt::UniqueConnection);
    connect(this, &GridView::filterBeforeChange, this, &GridView::applyServerFilter,
        Qt::UniqueConnection);
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        updateFooter();
        // After the server model reloads, its groups are read again while they are shown.
        if (!m_grouped.isEmpty() && m_table->model() == m_serverGroups)
            m_serverGroups->reload();
    });
    connect(model, &ServerModeModel::readFailed, this,
        [](const QString &message) { ui::showMessage(ui::MsgKind::Error, message); });
}

void GridView::applyServerSort()
{
    if (!m_server)
        return;
    // The server reads again in the grid's sort order; its groups follow the new directions.
    m_server->setSort(m_sorted);
    if (!m_grouped.isEmpty())
        rebuildGrouping();
}

void GridView::applyServerFilter()
{
    if (!m_server)
        return;
    try {
        // An inactive filter sends an empty group, which shows every row; an error is shown with
        // the exception's own text.
        m_server->setFilter(m_filterActive ? m_criteria : FilterGroup());
    } catch (const std::exception &e) {
        ui::showMessage(ui::MsgKind::Error, QString::fromUtf8(e.what()));
    }
}

bool GridView::gridMode() const
{
    return m_gridMode;
}

// ---- widths

void GridView::applyBestFit()
{
    // The flag keeps each column's resize from being recorded and queuing a refit; the state is
    // recorded once afterwards.
    m_applyingColumns = true;
    for (int col : visibleColumns())
        m_table->resizeColumnToContents(col);
    m_applyingColumns = false;
    recordColumnState();
    fitAutoWidth();
}

void GridView::setAutoColumnWidth(bool on)
{
    m_autoWidth = on;
    // Columns fill the view, so there is never a horizontal scroll bar.
    m_table->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    fitAutoWidth();
}

bool GridView::autoColumnWidth() const
{
    return m_autoWidth;
}

void GridView::fitAutoWidth()
{
    // m_fitting also stops onSectionResized from queuing a refit while the widths below change.
    if (!m_autoWidth || m_fitting || m_viewResetting)
        return;
    const QList<int> cols = visibleColumns();
    const int avail = m_table->viewport()->width();
    int total = 0;
    for (int col : cols)
        total += m_header->sectionSize(col);
    if (cols.isEmpty() || total <= 0 || avail <= 0)
        return;
    // Widths keep their proportions and fill the view; the last column takes the rounding.
    m_fitting = true;
    int used = 0;
    for (int i = 0; i < cols.size(); ++i) {
        // With 500 pixels and widths 100, 100 and 200, the first two get 125 each and the last 500
        // - 250 = 250.
        const int w = i + 1 == cols.size()
            ? avail - used
            : int(qint64(m_header->sectionSize(cols.at(i))) * avail / total);
        // Each width is raised to the header's minimum, while used adds the unraised width, so the
        // last column's share ignores that raise.
        m_header->resizeSection(cols.at(i), qMax(m_header->minimumSectionSize(), w));
        used += w;
    }
    m_fitting = false;
}

// ---- selection and focus

int GridView::viewRowOf(int modelRow) const
{
    // A server group model is also held in m_groupModel, so the same mapping serves both.
    if (m_table->model() == m_groupModel)
        return m_groupModel->rowOfSource(modelRow);
    return modelRow;
}

int GridView::modelRowOf(int viewRow) const
{
    if (viewRow < 0)
        return -1;
    // A group caption or footer row may map to no dataset row, which callers test for.
    if (m_table->model() == m_groupModel)
        return m_groupModel->sourceRow(viewRow);
    return viewRow;
}

void GridView::selectAll()
{
    // Every row, not only those fetched so far.
    ensureAllRows();
    // All rows are read first, so the selection holds every record.
    m_table->selectAll();
}

void GridView::clearSelection()
{
    m_table->clearSelection();
}

QList<int> GridView::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows()) {
        // Rows that map to no dataset row are dropped, and the rest sorted with repeats removed.
        const int r = modelRowOf(index.row());
        if (r >= 0)
            rows << r;
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QList<int> GridView::selectedRowsInChosenOrder() const
{
    QList<int> rows;
    QSet<int> seen;
    // The selection keeps its ranges in the order they were added.
    const QItemSelection selection = m_table->selectionModel()->selection();
    // Each model row is listed once, at its first place in the selection.
    for (const QItemSelectionRange &range : selection)
        for (int r = range.top(); r <= range.bottom(); ++r) {
            const int row = modelRowOf(r);
            if (row >= 0 && !seen.contains(row)) {
                seen.insert(row);
                rows << row;
            }
        }
    return rows;
}

int GridView::selectedRowCount() const
{
    return int(selectedRows().size());
}

int GridView::focusedRow() const
{
    return modelRowOf(m_table->currentIndex().row());
}

void GridView::setFocusedRow(int row)
{
    db::DataSet *ds = dataSet();
    if (m_server) {
        // Rows outside the server model, or that the open dataset lacks, are ignored.
        if (row < 0 || row >= m_server->rowCount())
            return;
    } else if (!ds || !ds->active() || !ds->hasRow(row))
        return;
    // The model fetches more until the row is loaded.
    while (!m_server && row >= m_model->rowCount() && m_model->canFetchMore({}))
        m_model->fetchMore({});
    const int viewRow = viewRowOf(row);
    if (viewRow < 0)
        return;
    // The current column is kept when shown, else the first visible column; without one nothing
    // moves.
    int col = m_table->currentIndex().column();
    if (!columnVisible(col))
        col = firstVisibleColumn();
    if (col < 0)
        return;
    const QModelIndex index = viewModel()->index(viewRow, col);
    // ClearAndSelect with Rows leaves that whole row as the only selection.
    m_table->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_table->scrollTo(index);
}

void GridView::selectFocusedRow()
{
    const QModelIndex current = m_table->currentIndex();
    if (current.isValid())
        m_table->selectionModel()->select(
            current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void GridView::onCurrentChanged(const QModelIndex &current)
{
    const int row = modelRowOf(current.row());
    // A move to another column of the same row does nothing more.
    if (row == m_lastFocused)
        return;
    m_lastFocused = row;
    // A change that came from the dataset is not written back to it, and in server mode the
    // dataset is not moved.
    if (!m_syncing && row >= 0 && !m_server) {
        db::DataSet *ds = dataSet();
        // A dataset that refuses to move schedules a sync that puts the view back on its row once
        // this change is handled.
        if (!runGuarded([this, row] { m_model->setCurrentRow(row); }) && ds) {
            // The dataset could not leave its row (a refused post): the view goes back to it.
            QMetaObject::invokeMethod(this, &GridView::syncToDataSet, Qt::QueuedConnection);
            return;
        }
    }
    updateNavigator();
    emit focusedRowChanged(row);
}

void GridView::syncToDataSet()
{
    db::DataSet *ds = dataSet();
    if (m_server || !ds || !ds->active())
        return;
    const int row = ds->currentRow();
    // Nothing moves when the dataset has no row or the view already shows it.
    if (row < 0 || row == focusedRow())
        return;
    // m_syncing keeps onCurrentChanged from writing the row back to the dataset.
    m_syncing = true;
    setFocusedRow(row);
    m_syncing = false;
    updateNavigator();
}

QString GridView::rowsText(bool allRows) const
{
    db::DataSet *ds = dataSet();
    if (!ds || !ds->active())
        return {};
    // The grouped columns first: the grid shows their values in its group rows.
    QList<int> cols;
    // Grouped columns hidden by grouping come first, then the visible columns in visual order.
    for (const QString &field : m_grouped)
        if (const int col = columnOf(field); col >= 0 && columnField(col)
            && m_hiddenByGrouping.contains(field.toUpper()))
            cols << col;
    cols << visibleColumns();
    QStringList lines;
    QStringList header;
    for (int col : cols)
        header << cellText(m_model->headerData(col, Qt::Horizontal).toString());
    lines << header.join(u'\t');
    QList<int> rows;
    // All rows means every server row or every record of the dataset; otherwise the selected rows
    // in order.
    const int count = m_server ? m_server->rowCount() : ds->recordCount();
    if (allRows)
        for (int r = 0; r < count; ++r)
            rows << r;
    else
        rows = selectedRows();
    for (int r : std::as_const(rows)) {
        QStringList cells;
        if (m_server) {
            for (int col : cols)
                cells << cellText(displayText(r, col));
            lines << cells.join(u'\t');
            continue;
        }
        for (int col : cols) {
            db::Field *f = columnField(col);
            // As the cell shows it: display values, formats and lookups.
            cells << cellText(grid::cellText(f, ds->rowValue(r, f->index())));
        }
        lines << cells.join(u'\t');
    }
    // Cells are joined by tabs and rows by line breaks, with one at the end:
    // "NAME\tCITY\nAli\tAnkara\n".
    return lines.join(u'\n') + u'\n';
}

void GridView::copyToClipboard(bool allRows)
{
    QApplication::clipboard()->setText(rowsText(allRows));
}

bool GridView::dataProviderLocked() const
{
    // True while any counted rebuild, reset or fetch is running, however deeply they nest.
    return m_providerLock > 0;
}

// ---- navigator

void GridView::setNavigatorVisible(bool visible)
{
    // Hiding a navigator never made does not make one.
    if (!visible && !m_navigator)
        return;
    navigator()->setVisible(visible);
    m_navigator->updateStates();
}

// ---- layouts

void GridView::saveLayout(ini::IniFile &ini, const QString &section) const
{
    const bool autoSave = ini.autoSave();
    // Auto-save is off while writing, so the file is written once at the end and only if it was
    // on.
    ini.setAutoSave(false);
    // The section is erased first, so columns the grid no longer has leave no entries.
    ini.eraseSection(section);
    int i = 0;
    for (int v = 0; v < m_header->count(); ++v) {
        const int col = m_header->logicalIndex(v);
        db::Field *f = columnField(col);
        if (!f)
            continue;
        // A column hidden only for grouping is a shown column of the layout.
        const bool visible
            = columnVisible(col) || m_hiddenByGrouping.contains(f->fieldName().toUpper());
        // A hidden column saves its last recorded width, so an entry reads as NAME,120,0.
        const int width = m_header->isSectionHidden(col)
            ? m_columnState.value(f->fieldName().toUpper()).width
            : m_header->sectionSize(col);
        // Columns are written in visual order; ColumnCount below tells restoreLayout how many to
        // read.
        ini.writeString(section, QStringLiteral("Column%1").arg(i++),
            QStringLiteral("%1,%2,%3").arg(f->fieldName()).arg(width).arg(visible ? 1 : 0));
    }
    ini.writeInteger(section, QStringLiteral("ColumnCount"), i);
    QStringList sort;
    for (const SortedColumn &s : m_sorted)
        sort << s.fieldName + (s.descending ? QStringLiteral(" DESC") : QString());
    ini.writeString(section, QStringLiteral("Sort"), sort.join(u','));
    ini.writeString(section, QStringLiteral("Grouping"), m_grouped.join(u','));
    QStringList summaries;
    for (auto it = m_summaries.cbegin(); it != m_summaries.cend(); ++it) {
        const int col = columnOf(it.key());
        const QString name = col >= 0 ? columnField(col)->fieldName() : it.key();
        // Summaries read as "PRICE:1", with the codes of summaryCode.
        summaries << name + u':' + QString::number(summaryCode(it.value()));
    }
    ini.writeString(section, QStringLiteral("Summaries"), summaries.join(u','));
    ini.setAutoSave(autoSave);
    if (autoSave)
        ini.updateFile();
}

bool GridView::restoreLayout(const ini::IniFile &ini, const QString &section)
{
    // A missing section returns false and changes nothing.
    if (!ini.sectionExists(section))
        return false;
    // Fields the layout names that the dataset no longer has are passed over.
    const int count = ini.readInteger(section, QStringLiteral("ColumnCount"), 0);
    QStringList order;
    for (int i = 0; i < count; ++i) {
        const QStringList parts
            = ini.readString(section, QStringLiteral("Column%1").arg(i)).split(u',');
        // Entries with fewer than three parts or no field name are skipped.
        if (parts.size() < 3 || parts.at(0).trimmed().isEmpty())
            continue;
        const QString key = parts.at(0).trimmed().toUpper();
        bool ok = false;
        const int width = parts.at(1).toInt(&ok);
        ColumnState &st = m_columnState[key];
        // A width that is missing, unreadable or not positive keeps the width known before.
        st.width = ok && width > 0 ? width : st.width;
        // Only a third part of "0" hides the column.
        st.hidden = parts.at(2).trimmed() == u'0';
        order << key;
    }
    // Fields the layout does not name keep their order after the ones it does.
    for (const QString &key : std::as_const(m_columnOrder))
        if (!order.contains(key))
            order << key;
    m_columnOrder = order;
    // The old grouping is cleared and forgotten before the saved state goes on, so columns it hid
    // are not shown again by the grouping restored below.
    clearGrouping();
    m_hiddenByGrouping.clear();
    applyColumnState();

    QList<SortedColumn> sorted;
    for (const QString &item :
        ini.readString(section, QStringLiteral("Sort")).split(u',', Qt::SkipEmptyParts)) {
        SortedColumn s;
        const QString text = item.trimmed();
        // A trailing " DESC" in any case marks a descending column; its five characters are cut
        // off.
        s.descending = text.endsWith(QStringLiteral(" DESC"), Qt::CaseInsensitive);
        s.fieldName = s.descending ? text.left(text.size() - 5).trimmed() : text;
        const int col = columnOf(s.fieldName);
        if (col >= 0) {
            // A known field takes the grid's own spelling; an unknown one is kept as written.
            s.fieldName = columnField(col)->fieldName();
            s.dataField = columnField(col)->fieldKind() == db::fkData;
        }
        if (!s.fieldName.isEmpty())
            sorted << s;
    }
    setSortedColumns(sorted);
    QStringList grouped;
    // Grouped fields are kept only when the grid has them, or all of them while the grid has no
    // columns yet.
    for (const QString &field :
        ini.readString(section, QStringLiteral("Grouping")).split(u',', Qt::SkipEmptyParts))
        if (columnOf(field.trimmed()) >= 0 || columnCount() == 0)
            grouped << field.trimmed();
    // Layouts written before summaries were kept leave the grid's own.
    if (ini.valueExists(section, QStringLiteral("Summaries"))) {
        QMap<QString, SummaryKind> summaries;
        for (const QString &item :
            ini.readString(section, QStringLiteral("Summaries")).split(u',', Qt::SkipEmptyParts)) {
            const QString field = item.section(u':', 0, 0).trimmed();
            bool ok = false;
            const auto kind = summaryOfCode(item.section(u':', 1).trimmed().toInt(&ok));
            // Entries with unknown codes or no field are dropped; fields the grid lacks are
            // dropped unless it has no columns.
            if (ok && kind && !field.isEmpty() && (columnOf(field) >= 0 || columnCount() == 0))
                summaries.insert(field.toUpper(), *kind);
        }
        // The summaries are in place before setGroupedFields builds the groups with them.
        m_summaries = summaries; // the grouping below is built with them
        updateFooter();
    }
    // Grouping goes on last, after the columns and sorts it depends on.
    setGroupedFields(grouped);
    fitAutoWidth();
    return true;
}

} // namespace grid
