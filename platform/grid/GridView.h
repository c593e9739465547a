#pragma once
// The grid control of the forms: a table view over a data source with a filter row, a filter
// box, header sorting done by the database, grouping with footers, best fit and layouts.

#include "platform/grid/FilterCriteria.h"
#include "platform/grid/SortOrder.h"
#include "platform/grid/Summary.h"

#include <QColor>
#include <QHash>
#include <QKeyEvent>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;
class QTableView;

class QModelIndex;
class QAbstractItemModel;

namespace db {
class DataSource;
class DataSet;
class DataSetModel;
class Field;
} // namespace db

namespace ini {
class IniFile;
}

namespace grid {

class FilterRow;
class FilterBox;
class GroupModel;
class GroupByBox;
class FooterBar;
class GridTable;
class GridHeader;
class NavigatorBar;
class ServerModeModel;
class ServerGroupModel;

// Filter facts of a field from its type; lookup fields have no binding here (the owner adds it).
FilterColumn defaultFilterColumn(db::Field *field);

class GridView : public QWidget
{
    Q_OBJECT
public:
    explicit GridView(QWidget *parent = nullptr);
    ~GridView() override;

    QTableView *tableView() const;
    void setDataSource(db::DataSource *source);
    db::DataSource *dataSource() const;
    db::DataSet *dataSet() const;
    db::DataSetModel *model() const;

    // columns (indexes of the model's columns, the field order)
    int columnCount() const;
    db::Field *columnField(int col) const;
    int columnOf(const QString &field) const;
    void setColumnVisible(int col, bool visible);
    bool columnVisible(int col) const;
    int firstVisibleColumn() const;
    void focusFirstVisibleColumn();
    // The cursor on a cell of the current row that takes typing: the current cell when it does,
    // else the first visible one that does (the first visible column when none does).
    void focusWritableColumn();

    // Row stripes: record numbers (from 1) odd and even drawn in these colours; the text in the
    // window-text colour. Selected rows keep their highlight.
    void setRowStripes(const QColor &odd, const QColor &even);
    void clearRowStripes();
    // Invalid without stripes.
    QColor stripeColor(int recordNumber) const;
    // A column's own background (lookup, calculated and sort-marked columns); it wins over the
    // stripes. An invalid colour removes it.
    void setColumnColor(const QString &fieldName, const QColor &colour);
    QColor columnColor(int col) const;
    // A column's own title colour (lookup and calculated columns of detail grids); an invalid
    // colour gives the header's own again.
    void setColumnTitleColor(const QString &fieldName, const QColor &colour);
    QColor columnTitleColor(int col) const;
    // A column's own title alignment (number columns' titles over their right-aligned cells);
    // no alignment gives the header's own again.
    void setColumnTitleAlignment(const QString &fieldName, Qt::Alignment alignment);
    Qt::Alignment columnTitleAlignment(int col) const;
    // The text a cell of a model row shows (display values and formats applied).
    QString displayText(int row, int col) const;
    // A value of the column in the words its cells show: its own delegate's (a lookup's text, a
    // check box), else the field's display values and format.
    QString textOfValue(int col, const QVariant &value) const;

    // Lookup columns: the current cell's editor opened with its list dropped down (false when
    // the cell is no editable lookup cell); the current cell's lookup emptied (its key fields
    // cleared; false when there was nothing to empty).
    bool openLookupList();
    bool clearLookupCell();

    // editing options of the view
    void setEditing(bool on);
    bool editing() const;
    void setInserting(bool on);
    bool inserting() const;

    // filter row + filter box
    void setFilterRowVisible(bool visible);
    bool filterRowVisible() const;
    bool filterRowFocused() const;
    // The database compares (with its collation); the setting is kept for the owner's WHERE.
    void setFilterCaseInsensitive(bool on);
    bool filterCaseInsensitive() const { return m_filterCaseInsensitive; }
    FilterGroup filterCriteria() const;
    void setFilterCriteria(const FilterGroup &criteria);
    void clearFilter();
    bool filterActive() const;
    void setFilterActive(bool active);
    bool filterHasText() const;
    // Readable text of the criteria (filter box).
    QString filterDisplayText() const;
    enum class Visibility { Never, NonEmpty, Always };
    void setFilterBoxVisible(Visibility visibility);
    // Opens the criteria editor of the filter box; true when the user accepted.
    bool editFilter();
    // How a column's filter facts are made (default: defaultFilterColumn).
    std::function<FilterColumn(db::Field *)> filterColumnFor;
    FilterColumn filterColumn(int col) const;

    // sorting: header clicks sort on the database side; the view never sorts in memory
    QList<SortedColumn> sortedColumns() const;
    void setSortedColumns(const QList<SortedColumn> &columns);
    // What a header click does: the column alone, or added with Shift (a second click turns it
    // round); emits sortingChanged().
    void sortByColumn(int col, bool add, std::optional<Qt::SortOrder> order = std::nullopt);
    void removeSortColumn(int col);

    // grouping + footers
    void setGroupByBoxVisible(bool visible);
    bool groupByBoxVisible() const;
    void groupByColumn(int col);
    QStringList groupedFields() const;
    void setGroupedFields(const QStringList &fields);
    // Ungrouping shows the grouped columns again.
    void clearGrouping();
    void setFooterVisible(bool visible);
    bool footerVisible() const;
    // Group footers: Never, NonEmpty = under expanded groups, Always = under every group.
    void setGroupFooters(Visibility visibility);
    Visibility groupFooters() const;
    void setColumnSummary(const QString &field, SummaryKind kind);
    void clearColumnSummary(const QString &field);
    bool hasColumnSummary(const QString &field) const;
    SummaryKind columnSummary(const QString &field) const;
    // Footer totals asked of the owner (one aggregate over the same result on the database) in
    // place of summing the rows here, so a footer never reads the whole result; kept until the
    // rows change. An invalid value leaves the footer cell empty.
    // The source gets the summaries wanted by field name and answers the totals by field name.
    using SummarySource
        = std::function<QMap<QString, QVariant>(const QMap<QString, SummaryKind> &wanted)>;
    void setSummarySource(SummarySource source);
    // A summary's own format in the footer and in the group footers ("Toplam: #,##0.00"); empty
    // gives the label and the value in the column's display format.
    void setColumnSummaryFormat(
        const QString &field, const QString &footerFormat, const QString &groupFooterFormat);
    // What the footer shows (an invalid QVariant when the column has no summary).
    QVariant footerValue(const QString &field) const;
    // The footer's text under a column ("Toplam: 391,75"); empty without a summary.
    QString footerText(int col) const;
    // The menu of a column's summary, for the footer and the group footers: none, count, sum,
    // minimum, maximum, average (sum and average on number columns). Owned by `parent`.
    QMenu *summaryMenu(int col, QWidget *parent);
    // The summary of a group (0-based, in the order shown) of the first grouping level.
    QVariant groupFooterValue(int group, const QString &field) const;
    // Rows of the view: the group headers and footers, or the model's rows when not grouped.
    QAbstractItemModel *viewModel() const;

    // Server mode: the rows, their order, filter, totals and groups come from the database
    // through the model (owned by the caller), never read whole. The grid's fields are the
    // model's field set.
    void setServerModel(ServerModeModel *model);
    ServerModeModel *serverModel() const;

    // grid mode: rows fetched in batches as the view scrolls; off = all rows loaded
    void setGridMode(bool on);
    bool gridMode() const;

    // widths
    void applyBestFit();
    void setAutoColumnWidth(bool on);
    bool autoColumnWidth() const;

    // selection (rows of the model, whatever the grouping shows)
    void selectAll();
    void clearSelection();
    QList<int> selectedRows() const;
    // The same in the order the user chose them, the first chosen first.
    QList<int> selectedRowsInChosenOrder() const;
    int selectedRowCount() const;
    int focusedRow() const;
    void setFocusedRow(int row);
    void selectFocusedRow();
    // Selected rows (or all) as tab-separated text with a header line, to the clipboard.
    void copyToClipboard(bool allRows);
    QString rowsText(bool allRows) const;
    // True while the grid loads its data (AfterScroll handlers ignore the scroll then).
    bool dataProviderLocked() const;

    // the record navigator under the grid (buttons 0..15, see NavigatorBar)
    void setNavigatorVisible(bool visible);
    NavigatorBar *navigator() const;
    // Made when first asked for or shown.
    FilterRow *filterRow();
    FilterBox *filterBox() const;

    // A fixed column list: exactly these fields are shown, in this order, with these widths (0
    // keeps the width); any other field of the dataset stays hidden, also after a reopen. An
    // empty list shows no column at all.
    struct ColumnSpec
    {
        QString fieldName;
        int width = 0;
    };
    void setColumnLayout(const QList<ColumnSpec> &columns);
    // A title shown in place of the field's display label (empty: the label again).
    void setColumnCaption(const QString &fieldName, const QString &caption);
    QString columnCaption(int col) const;
    int columnWidth(int col) const;

    // layouts (column order, widths, visibility, sort, grouping, summaries) in an INI section
    void saveLayout(ini::IniFile &ini, const QString &section) const;
    // The saved sort is taken without sortingChanged(): the owner reads sortedColumns() after.
    bool restoreLayout(const ini::IniFile &ini, const QString &section);

signals:
    // The user changed the criteria: the owner builds its WHERE and reopens.
    void filterBeforeChange();
    // The user changed the sort: the owner sets the ORDER BY and reopens.
    void sortingChanged();
    void rowDoubleClicked(int row);
    // Keys in a cell editor or the filter row; the owner may handle them.
    void editKeyPressed(QKeyEvent *event, bool *handled);
    void focusedRowChanged(int row);
    // The current cell moved to another column.
    void columnEntered(int col);
    void groupingChanged();
    // A navigator button; setting *done keeps its own action from running.
    void navigatorButtonClicked(int button, bool *done);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class GridTable;
    friend class GridHeader;
    friend class NavigatorBar;
    friend class FilterRow;
    friend class FilterBox;
    friend class GroupByBox;
    friend class FooterBar;
    friend class GridDelegate;

    struct ColumnState
    {
        int width = -1;
        bool hidden = false;
    };

    void setUpTable();
    void connectModel();
    void connectTable();
    void onSectionResized();
    void setViewModel(QAbstractItemModel *model);
    void onModelReset();
    void onHeaderClicked(int col);
    void onFilterCellPosted(int col);
    void buildFilterRow();
    FilterRow *ensureFilterRow();
    void onDoubleClicked(const QModelIndex &index);
    void syncToDataSet();
    // The navigator's buttons follow the data, once there is a navigator.
    void updateNavigator();
    void recordColumnState();
    void applyColumnState();
    void relayoutStrips();
    // Keys of the table after the owner had them; true when used.
    bool handleTableKey(QKeyEvent *event);
    bool runGuarded(const std::function<void()> &work);
    void onCurrentChanged(const QModelIndex &current);
    void rebuildGrouping();
    // The server model after the user's sort or filter; a refused filter keeps the old rows.
    void applyServerSort();
    QString groupFooterText(int col, SummaryKind kind, const QVariant &value) const;
    // Asks the summary source for every footer total not kept yet, in one go.
    void askSourcedTotals() const;
    void applyServerFilter();
    void updateFilterBox();
    bool filterBoxWanted() const;
    // The strips most grids never show, made on first use.
    GroupByBox *groupByBox();
    FooterBar *footer();
    void updateFooter();
    void updateHeaderIndicators();
    void fitAutoWidth();
    void ensureAllRows();
    bool needsAllRows() const;
    void userChangedFilter(const FilterGroup &criteria);
    int viewRowOf(int modelRow) const;
    int modelRowOf(int viewRow) const;
    QList<int> visibleColumns() const;

    GridTable *m_table = nullptr;
    GridHeader *m_header = nullptr;
    NavigatorBar *m_navigator = nullptr;
    db::DataSetModel *m_model = nullptr;
    GroupModel *m_groupModel = nullptr;
    QPointer<ServerModeModel> m_server;
    ServerGroupModel *m_serverGroups = nullptr;
    db::DataSource *m_serverFields = nullptr;
    FilterRow *m_filterRow = nullptr;
    FilterBox *m_filterBox = nullptr;
    GroupByBox *m_groupByBox = nullptr;
    FooterBar *m_footer = nullptr;

    FilterGroup m_criteria;
    bool m_filterActive = true;
    bool m_filterCaseInsensitive = false;
    Visibility m_filterBoxVisibility = Visibility::NonEmpty;
    QList<SortedColumn> m_sorted;
    QStringList m_grouped;
    QStringList m_hiddenByGrouping;
    QMap<QString, SummaryKind> m_summaries; // by upper-case field name
    QHash<QString, QPair<QString, QString>> m_summaryFormats; // footer, group footer
    SummarySource m_summarySource;
    mutable QHash<QString, QVariant> m_sourcedTotals;
    Visibility m_groupFooters = Visibility::Never;
    bool m_footerVisible = false;
    bool m_gridMode = true;
    bool m_editing = true;
    bool m_inserting = true;
    bool m_autoWidth = false;
    bool m_filterRowVisible = false;
    bool m_filterRowStale = false;
    bool m_syncing = false;
    bool m_applyingColumns = false;
    bool m_fitting = false;
    bool m_refitQueued = false;
    int m_providerLock = 0;
    QHash<QString, ColumnState> m_columnState; // by upper-case field name
    QHash<QString, QString> m_captions; // by upper-case field name
    QHash<QString, QColor> m_columnColors; // by upper-case field name
    QHash<QString, QColor> m_titleColors; // by upper-case field name
    QHash<QString, Qt::Alignment> m_titleAlignments; // by upper-case field name
    QColor m_stripeOdd;
    QColor m_stripeEven;
    bool m_fixedColumns = false; // setColumnLayout: unlisted fields hidden
    QStringList m_columnOrder; // upper-case field names in the order shown
    QStringList m_columnNames; // the model's columns at the last reset
    QMetaObject::Connection m_viewReset;
    QMetaObject::Connection m_viewAboutToReset;
    bool m_viewResetting = false;
    int m_lastFocused = -1;
};

} // namespace grid
