/*
 * Drives a shown GridView over an SQLite table of eight guests through its filter row, filter box
 * and filter dialog, header sorting, grouping and group footers, footer totals and their menus,
 * grid-mode fetching, selection and copying, saved layouts, and strips made on first use. The
 * fixture fills and opens the dataset, hands it to the grid through a DataSource, and counts the
 * grid's filterBeforeChange and sortingChanged signals, which the tests read. Filtering and
 * sorting only produce criteria and an ORDER BY text, and the grid keeps every row the dataset
 * gives. Where the owner would act, the tests close and reopen the dataset themselves. Turkish
 * formats and a pinned clock make the expected texts exact.
 */
#include "platform/grid/GridView.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/FilterBox.h"
#include "platform/grid/FilterCell.h"
#include "platform/grid/FilterDialog.h"
#include "platform/grid/FilterRow.h"
#include "platform/grid/FooterBar.h"
#include "platform/grid/GroupModel.h"
#include "platform/grid/NavigatorBar.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/Clock.h"
#include "platform/sys/FormatSettings.h"
#include "support/ClockGuard.h"
#include "support/DialogDriver.h"
#include "support/SqliteFileTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QHeaderView>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

using namespace grid;

namespace {

// Eight guests: two cities and a guest without one, a null room and a null amount.
class GridViewTest : public SqliteFileTest<>
{
protected:
    // Builds the table, fills it with bound parameters and opens the dataset before the grid is
    // attached, so the grid gets a dataset that already has its rows.
    void SetUp() override
    {
        // Turkish formats give the decimal commas and dd.MM.yyyy dates found in every expected
        // display text below.
        sys::FormatSettings::setTurkish();
        openFile(QStringLiteral("g"));
        // The column types cover each filter kind the tests reach: text, integer, float, bit, date
        // and date-time.
        conn.execute(QStringLiteral("CREATE TABLE KONUK (ID INTEGER PRIMARY KEY, ADI VARCHAR(30), "
                                    "ODANO INTEGER, TUTAR FLOAT, AKTIF BIT, GIRIS DATE, "
                                    "SAAT DATETIME, SEHIR VARCHAR(20))"));
        // Row 6 has no city, and row 4 has neither room nor amount. Row 3's name holds a tab,
        // which a copy later shows as a space.
        const QVariantList rows[] = {
            { 1, "ALİ", 101, 100.5, 1, "2024-01-05", "2024-01-05 14:30:00", "ANKARA" },
            { 2, "AYŞE", 102, 200.0, 0, "2024-01-20", "2024-01-20 09:00:00", "İZMİR" },
            { 3, "CAN\tKAYA", 101, 50.0, 1, "2024-02-01", "2024-02-01 10:15:00", "ANKARA" },
            { 4, "DENİZ", QVariant(), QVariant(), 0, "2024-02-11", "2024-02-11 08:00:00", "İZMİR" },
            { 5, "EMRE", 103, 25.25, 1, "2024-03-01", "2024-03-01 12:00:00", "ANKARA" },
            { 6, "FATMA", 104, 10.0, 1, "2024-03-02", "2024-03-02 13:00:00", QVariant() },
            { 7, "GÜL", 105, 5.0, 0, "2024-03-03", "2024-03-03 14:00:00", "İZMİR" },
            { 8, "HAKAN", 106, 1.0, 1, "2024-03-04", "2024-03-04 15:00:00", "ANKARA" },
        };
        for (const QVariantList &r : rows)
            conn.execute(QStringLiteral("INSERT INTO KONUK VALUES (?, ?, ?, ?, ?, ?, ?, ?)"), r);
        ds.setConnection(&conn);
        ds.setCommandText(QStringLiteral("SELECT * FROM KONUK ORDER BY ID"));
        ds.open();
        source.setDataSet(&ds);
        // Every field gets the default filter column, and only SAAT becomes a time-of-day column,
        // whose conditions compare the HH:mm part of the value.
        grid.filterColumnFor = [](db::Field *f) {
            FilterColumn c = defaultFilterColumn(f);
            // The owner knows which date column is shown as a time of day.
            if (f && f->fieldName() == QStringLiteral("SAAT"))
                c.kind = ColumnKind::Time;
            return c;
        };
        grid.setDataSource(&source);
        // A fixed size and a shown window give the header sections real geometry for the clicks,
        // grabs and pixel checks.
        grid.resize(900, 400);
        grid.show();
        // Both counters start at zero in each test, and tests compare them with the number of
        // posts or clicks they made.
        QObject::connect(&grid, &GridView::filterBeforeChange, [this] { ++filterChanges; });
        QObject::connect(&grid, &GridView::sortingChanged, [this] { ++sortChanges; });
    }

    // Many rows, for the batches of grid mode.
    void fillThousand()
    {
        // One transaction covers the 992 inserts of IDs 9 to 1000. AKTIF, GIRIS and SAAT stay null
        // in these rows.
        conn.beginTrans();
        for (int i = 9; i <= 1000; ++i)
            conn.execute(QStringLiteral("INSERT INTO KONUK (ID, ADI, ODANO, TUTAR, SEHIR) "
                                        "VALUES (?, ?, ?, ?, ?)"),
                { i, QStringLiteral("K%1").arg(i), i, 1.0, QStringLiteral("ANKARA") });
        conn.commitTrans();
        // The reopen lets the grid see the thousand rows. Tests that set a batch size reopen once
        // more so the size applies.
        ds.close();
        ds.open();
    }

    FilterCell *cell(const char *field)
    {
        // Finds a filter-row cell through the grid's column number for the field name.
        return grid.filterRow()->cell(grid.columnOf(QString::fromLatin1(field)));
    }

    // Sends a press and a release straight to the header's viewport. Both events carry the same
    // modifiers, which is how Shift and Control clicks reach the sorting.
    void clickHeader(int col, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QHeaderView *h = grid.tableView()->horizontalHeader();
        // The point is the middle of the section, five pixels down, taken in viewport coordinates
        // so it follows moved sections.
        const QPointF at(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, h->viewport()->mapToGlobal(at),
            Qt::LeftButton, Qt::LeftButton, mods);
        QMouseEvent release(QEvent::MouseButtonRelease, at, h->viewport()->mapToGlobal(at),
            Qt::LeftButton, Qt::NoButton, mods);
        QApplication::sendEvent(h->viewport(), &press);
        QApplication::sendEvent(h->viewport(), &release);
    }

    // Only a key press is sent, with no release, and the tests expect every effect from the press
    // alone.
    static void key(QWidget *w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(w, &press);
    }

    // Reads each row's display text from grid.model() rather than viewModel(), so the values come
    // in the order the database gave.
    QStringList column(const QString &field)
    {
        QStringList values;
        const int col = grid.columnOf(field);
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            values << grid.model()->index(r, col).data().toString();
        return values;
    }

    // The clock is pinned to 10 May 2024, 11:00. Date keys count from that day, and a date typed
    // without a year takes 2024.
    ClockGuard clock { QDateTime(QDate(2024, 5, 10), QTime(11, 0)) };
    // Members are destroyed in reverse order, so the grid goes first, then the source, then the
    // dataset it reads.
    db::DataSet ds;
    db::DataSource source;
    GridView grid;
    // These count filterBeforeChange and sortingChanged emissions since SetUp. A test zeroes one
    // where it counts from a later point.
    int filterChanges = 0;
    int sortChanges = 0;
};

// Holds one filter-row case: the operator, whether it is a null test, the one or two texts typed,
// and the exact WHERE text expected, spaces included.
struct RowCase
{
    const char *name;
    const char *field;
    FilterOperator op;
    // When this is set, the texts are empty and the expected WHERE is IS NULL or IS NOT NULL.
    bool nullTest;
    const char *text;
    const char *text2;
    const char *sql; // SQL Server text of the condition
};

} // namespace

TEST_F(GridViewTest, FilterRowGivesConditionsByKindAndNeverFiltersInMemory)
{
    using O = FilterOperator;
    // Equal on text becomes a prefix LIKE, while NotEqual and Less stay exact. Values with Turkish
    // letters carry the N prefix. Integers are quoted, floats go bare with a dot, and dates become
    // yyyyMMdd. The uneven spacing in the expected texts is compared exactly.
    const RowCase cases[] = {
        { "text is a prefix search", "ADI", O::Equal, false, "AL", "", " (ADI  LIKE  'AL%')" },
        { "text not equal stays exact", "ADI", O::NotEqual, false, "ALİ", "", " (ADI <> N'ALİ')" },
        { "text less compares", "ADI", O::Less, false, "Şükrü", "", " (ADI < N'Şükrü')" },
        { "integer is quoted", "ODANO", O::Greater, false, "5", "", " (ODANO > '5')" },
        { "float with the Turkish decimal comma", "TUTAR", O::GreaterEqual, false, "12,5", "",
            " (TUTAR >= 12.5)" },
        { "float range", "TUTAR", O::Between, false, "1", "2,75", " (TUTAR BETWEEN 1 AND 2.75)" },
        { "boolean yes", "AKTIF", O::Equal, false, "Evet", "", " (AKTIF <> 0 )" },
        { "boolean no", "AKTIF", O::Equal, false, "Hayır", "", " (AKTIF = '0')" },
        { "date range", "GIRIS", O::Between, false, "01.01.2024", "31.01.2024",
            " (GIRIS BETWEEN '20240101' AND '20240131')" },
        { "single date", "GIRIS", O::Less, false, "05.01.2024", "", " (GIRIS< '20240105')" },
        { "time of day", "SAAT", O::Greater, false, "14:30", "",
            " ( SUBSTRING(CONVERT(NVARCHAR(10),SAAT,8),1,5)> '14:30')" },
        { "null equal", "SEHIR", O::Equal, true, "", "", " (SEHIR IS NULL)" },
        { "null not equal", "ODANO", O::NotEqual, true, "", "", " (ODANO IS NOT NULL)" },
    };
    // The row is shown once, and each case reuses its cells after clearFilter.
    grid.setFilterRowVisible(true);
    const int rows = grid.model()->rowCount();
    for (const RowCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing drops the previous case's condition, so each WHERE holds one condition. The
        // counter is zeroed after the clear, which may itself count as a change.
        grid.clearFilter();
        filterChanges = 0;
        FilterCell *f = cell(c.field);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->isEnabled());
        f->setOperator(c.op, c.nullTest);
        f->setText(QString::fromUtf8(c.text), QString::fromUtf8(c.text2));
        // An accepted post returns true and emits filterBeforeChange exactly once.
        ASSERT_TRUE(f->post());
        EXPECT_EQ(filterChanges, 1);
        EXPECT_EQ(filterWhere(grid.filterCriteria()), QString::fromUtf8(c.sql));
        EXPECT_TRUE(grid.filterHasText());
        // The owner reopens with the WHERE; the grid itself shows every row still.
        EXPECT_EQ(grid.model()->rowCount(), rows);
    }
    // None of the cases may raise a message.
    EXPECT_TRUE(messages.recorder.messages.isEmpty());
}

TEST_F(GridViewTest, FilterRowRejectsBadValuesAndKeepsTheText)
{
    // These are texts that do not parse as the column's kind, plus a range with one end missing.
    const struct
    {
        const char *field;
        FilterOperator op;
        const char *text;
        const char *text2;
    } cases[] = {
        { "ODANO", FilterOperator::Equal, "12a", "" },
        { "TUTAR", FilterOperator::Greater, "bir", "" },
        { "TUTAR", FilterOperator::Between, "1", "" },
        // Read as doubles, they are no number: nothing may reach the WHERE as "nan".
        { "TUTAR", FilterOperator::Equal, "nan", "" },
        { "TUTAR", FilterOperator::Less, "-inf", "" },
        { "TUTAR", FilterOperator::Between, "1", "INF" },
    };
    grid.setFilterRowVisible(true);
    QStringList said;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared for each case, so exactly one warning can be checked.
        messages.recorder.messages.clear();
        FilterCell *f = cell(c.field);
        f->setOperator(c.op);
        f->setText(QString::fromLatin1(c.text), QString::fromLatin1(c.text2));
        // A rejected post emits nothing and leaves the WHERE empty. The counter is never zeroed
        // here, so zero must hold across all the cases.
        EXPECT_FALSE(f->post());
        EXPECT_EQ(filterChanges, 0);
        ASSERT_EQ(messages.recorder.messages.size(), 1);
        EXPECT_EQ(messages.recorder.messages.at(0).kind, ui::MsgKind::Warning);
        // The typed text stays in the editor, and the cell still counts as modified.
        EXPECT_EQ(f->findChild<QLineEdit *>(QStringLiteral("value"))->text(),
            QString::fromLatin1(c.text));
        EXPECT_TRUE(f->modified());
        EXPECT_TRUE(filterWhere(grid.filterCriteria()).isEmpty());
        said << messages.recorder.texts();
        // Each case ends by giving the cell no condition, so the next case starts from a fresh
        // cell.
        f->setCondition(std::nullopt);
    }
    // Bad numbers and infinities get the same message quoting the text, and the missing range end
    // gets a message of its own.
    EXPECT_EQ(said,
        QStringList(
            { "'12a' bir sayı değil.", "'bir' bir sayı değil.", "Aralığın iki ucunu da giriniz.",
                "'nan' bir sayı değil.", "'-inf' bir sayı değil.", "'INF' bir sayı değil." }));
}

TEST_F(GridViewTest, AWrongNumberIsSaidOnceWhenTheCellIsLeftAfterEnter)
{
    grid.setFilterRowVisible(true);
    FilterCell *f = cell("TUTAR");
    f->setText(QStringLiteral("abc"));
    // The failing post says the message once.
    EXPECT_FALSE(f->post());
    auto *value = f->findChild<QLineEdit *>(QStringLiteral("value"));
    ASSERT_TRUE(value);
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    // Leaving the cell with the same wrong text says nothing more, so there is one message in all.
    QApplication::sendEvent(value, &leave);
    EXPECT_EQ(messages.recorder.texts(), QStringList { "'abc' bir sayı değil." });
    // Another wrong text is said again, and a right one applies.
    f->setText(QStringLiteral("x1"));
    QApplication::sendEvent(value, &leave);
    // A different wrong text is said on leaving, which makes two messages.
    EXPECT_EQ(messages.recorder.texts().size(), 2);
    // A valid amount is applied on leaving: no message is added, and the cell is no longer
    // modified.
    f->setText(QStringLiteral("12"));
    QApplication::sendEvent(value, &leave);
    EXPECT_FALSE(f->modified());
    EXPECT_EQ(messages.recorder.texts().size(), 2);
}

// Leaving a typed cell applies it, and the list reopens under the new filter, which makes the
// row anew: the cell being left must outlive its own handler.
TEST_F(GridViewTest, LeavingATypedCellThatReopensTheListKeepsTheStationUp)
{
    grid.setFilterRowVisible(true);
    // The owner's reopen runs inside filterBeforeChange, which is inside the focus-out handler of
    // the cell being left.
    QObject::connect(&grid, &GridView::filterBeforeChange, [this] {
        ds.close();
        ds.open();
    });
    // QPointer turns null when the cell is deleted, so the check below sees it gone without
    // touching freed memory.
    QPointer<FilterCell> left = cell("ADI");
    left->setText(QStringLiteral("zzz"));
    QPointer<QLineEdit> value = left->findChild<QLineEdit *>(QStringLiteral("value"));
    ASSERT_TRUE(value);
    QFocusEvent leave(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(value, &leave);
    // The cell's deletion is deferred, and flushing the DeferredDelete events runs it now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(left) << "the old row's cell goes once its handler is done";
    EXPECT_EQ(filterChanges, 1);
    // The new row's ADI cell shows the posted text again.
    EXPECT_EQ(cell("ADI")->findChild<QLineEdit *>(QStringLiteral("value"))->text(), u"zzz");
}

TEST_F(GridViewTest, FilterRowCellReplacesItsConditionAndKeepsTheBoxList)
{
    grid.setFilterRowVisible(true);
    // A list from the filter box, joined by OR, stays whole beside the row's condition.
    FilterGroup orList;
    orList.op = GroupOperator::Or;
    for (const char *city : { "ANKARA", "İZMİR" }) {
        FilterCondition c;
        c.column = grid.filterColumn(grid.columnOf(QStringLiteral("SEHIR")));
        c.op = FilterOperator::NotEqual;
        c.value = QString::fromUtf8(city);
        orList.items << FilterGroup::leaf(c);
    }
    // Setting criteria from code emits no filterBeforeChange.
    grid.setFilterCriteria(orList);
    EXPECT_EQ(filterChanges, 0);

    // The row's condition is ANDed after the OR list, which stays whole in its parentheses.
    cell("ADI")->setText(QStringLiteral("A"));
    ASSERT_TRUE(cell("ADI")->post());
    EXPECT_EQ(filterWhere(grid.filterCriteria()),
        QStringLiteral("( (SEHIR <> 'ANKARA') OR  (SEHIR <> N'İZMİR')) AND  (ADI  LIKE  'A%')"));
    // A second post on the same cell replaces its condition instead of adding a second LIKE.
    cell("ADI")->setText(QStringLiteral("AY"));
    ASSERT_TRUE(cell("ADI")->post());
    EXPECT_EQ(filterWhere(grid.filterCriteria()),
        QStringLiteral("( (SEHIR <> 'ANKARA') OR  (SEHIR <> N'İZMİR')) AND  (ADI  LIKE  'AY%')"));
    // Emptying the cell takes its condition out; posting the same again changes nothing.
    cell("ADI")->setText(QString());
    ASSERT_TRUE(cell("ADI")->post());
    EXPECT_EQ(filterWhere(grid.filterCriteria()),
        QStringLiteral("( (SEHIR <> 'ANKARA') OR  (SEHIR <> N'İZMİR'))"));
    // Three posts give three changes: A, AY, and the emptying.
    EXPECT_EQ(filterChanges, 3);
    // Posting again with nothing changed emits nothing.
    ASSERT_TRUE(cell("ADI")->post());
    EXPECT_EQ(filterChanges, 3);
}

TEST_F(GridViewTest, FilterRowCellsFollowTheColumns)
{
    // A calculated column has no database column to filter on.
    ds.close();
    // The calculated field is added while the dataset is closed. It gets a grid column, but its
    // filter cell is disabled.
    ds.addCalculatedField(QStringLiteral("GECE"), db::ftInteger);
    ds.open();
    QHeaderView *h = grid.tableView()->horizontalHeader();
    // Showing the filter row makes the header taller, and hiding it brings back this height.
    const int plain = h->height();
    grid.setFilterRowVisible(true);
    EXPECT_GT(h->height(), plain);
    const int adi = grid.columnOf(QStringLiteral("ADI"));
    const int oda = grid.columnOf(QStringLiteral("ODANO"));
    // Widening ADI and moving ODANO to the front must carry their cells along, so each cell's x
    // and width equal its section's.
    h->resizeSection(adi, 150);
    h->moveSection(h->visualIndex(oda), 0);
    grid.setColumnVisible(grid.columnOf(QStringLiteral("SAAT")), false);
    for (int col : { adi, oda }) {
        const QRect r = grid.filterRow()->cell(col)->geometry();
        EXPECT_EQ(r.x(), h->sectionViewportPosition(col));
        EXPECT_EQ(r.width(), h->sectionSize(col));
    }
    EXPECT_FALSE(cell("SAAT")->isVisibleTo(&grid));
    EXPECT_FALSE(cell("GECE")->isEnabled());

    // A posted value is still shown after the owner reopens the list with it.
    cell("ADI")->setText(QStringLiteral("AY"));
    cell("ADI")->post();
    ds.close();
    ds.open();
    EXPECT_EQ(qobject_cast<QLineEdit *>(cell("ADI")->editor())->text(), QStringLiteral("AY"));
    grid.setFilterRowVisible(false);
    EXPECT_EQ(h->height(), plain);
}

TEST_F(GridViewTest, FilterRowKeys)
{
    grid.setFilterRowVisible(true);
    // Down on an empty date counts from today; Up goes back a day; each posts at once.
    QWidget *date = cell("GIRIS")->editor();
    // With the clock at 10 May, Down gives 11 May and posts it. Two Ups then give 9 May, which
    // makes three posts in all.
    key(date, Qt::Key_Down);
    EXPECT_EQ(filterWhere(grid.filterCriteria()), QStringLiteral(" (GIRIS= '20240511')"));
    key(date, Qt::Key_Up);
    key(date, Qt::Key_Up);
    EXPECT_EQ(filterWhere(grid.filterCriteria()), QStringLiteral(" (GIRIS= '20240509')"));
    EXPECT_EQ(filterChanges, 3);
    // Delete empties the date; Enter takes the condition out.
    key(date, Qt::Key_Delete);
    key(date, Qt::Key_Return);
    // Delete and Return together add one change, the fourth.
    EXPECT_FALSE(grid.filterHasText());
    EXPECT_EQ(filterChanges, 4);

    // Enter posts a modified text only; an unmodified Enter goes on to the grid's owner.
    auto *text = qobject_cast<QLineEdit *>(cell("ADI")->editor());
    // The editor and the cell are both set to CA, which leaves the cell holding CA as unposted
    // text.
    text->setText(QStringLiteral("CA"));
    cell("ADI")->setText(QStringLiteral("CA"));
    int ownerKeys = 0;
    // Counts the Return keys passed to the owner. The handled flag is left alone, so the cell
    // still acts on the key.
    QObject::connect(&grid, &GridView::editKeyPressed, [&](QKeyEvent *e, bool *) {
        if (e->key() == Qt::Key_Return)
            ++ownerKeys;
    });
    // The first Return posts CA as a prefix search, which is change five. The second Return, with
    // nothing modified, posts nothing. Both reach the owner, hence two owner keys.
    key(text, Qt::Key_Return);
    EXPECT_EQ(filterChanges, 5);
    EXPECT_TRUE(grid.filterDisplayText().contains(QStringLiteral("'CA%'")));
    key(text, Qt::Key_Return);
    EXPECT_EQ(filterChanges, 5);
    EXPECT_EQ(ownerKeys, 2);

    // An owner that handles the key keeps the cell from acting on it.
    QObject::connect(
        &grid, &GridView::editKeyPressed, [](QKeyEvent *, bool *handled) { *handled = true; });
    key(date, Qt::Key_Down);
    EXPECT_EQ(filterChanges, 5);
}

TEST_F(GridViewTest, FilterBoxShowsTogglesAndClears)
{
    EXPECT_FALSE(grid.filterBox()->isVisibleTo(&grid)); // empty filter, shown when not empty
    grid.setFilterRowVisible(true);
    cell("ADI")->setText(QStringLiteral("A"));
    cell("ADI")->post();
    // The operator is set before the text. The comma amount is read as 12.5 but shown back as
    // typed.
    cell("TUTAR")->setOperator(FilterOperator::Greater);
    cell("TUTAR")->setText(QStringLiteral("12,5"));
    cell("TUTAR")->post();
    EXPECT_TRUE(grid.filterBox()->isVisibleTo(&grid));
    // The box joins conditions with VE and shows a text Equal as Benzer with its LIKE pattern.
    EXPECT_EQ(grid.filterBox()->text(), QStringLiteral("ADI Benzer 'A%' VE TUTAR > 12,5"));

    filterChanges = 0;
    // Unticking the active box switches the filter off: one change, with the conditions kept.
    grid.filterBox()->activeCheck()->click();
    EXPECT_FALSE(grid.filterActive());
    EXPECT_EQ(filterChanges, 1);
    EXPECT_TRUE(grid.filterHasText()); // switched off, kept

    // The clear button empties the criteria, switches the filter back on, empties the cell editors
    // and hides the now empty box.
    grid.filterBox()->clearButton()->click();
    EXPECT_EQ(filterChanges, 2);
    EXPECT_FALSE(grid.filterHasText());
    EXPECT_TRUE(grid.filterActive());
    EXPECT_TRUE(qobject_cast<QLineEdit *>(cell("ADI")->editor())->text().isEmpty());
    EXPECT_FALSE(grid.filterBox()->isVisibleTo(&grid));

    // Always shows the box even when it is empty, and Never keeps it hidden even with a condition.
    grid.setFilterBoxVisible(GridView::Visibility::Always);
    EXPECT_TRUE(grid.filterBox()->isVisibleTo(&grid));
    grid.setFilterBoxVisible(GridView::Visibility::Never);
    cell("ADI")->setText(QStringLiteral("A"));
    cell("ADI")->post();
    EXPECT_FALSE(grid.filterBox()->isVisibleTo(&grid));
}

TEST_F(GridViewTest, FilterDialogEditsNestedLists)
{
    FilterGroup start;
    FilterCondition adi;
    adi.column = grid.filterColumn(grid.columnOf(QStringLiteral("ADI")));
    adi.value = QStringLiteral("A");
    start.items << FilterGroup::leaf(adi);
    // The dialog starts from a group holding one ADI condition, which is shown as the single child
    // of the tree's root.
    FilterDialog dialog(&grid, start);
    QTreeWidget *tree = dialog.tree();
    QTreeWidgetItem *root = tree->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 1);

    // A NOT OR list of two room conditions under the root.
    QTreeWidgetItem *list = dialog.addGroup(root, GroupOperator::NotOr);
    for (const char *room : { "101", "102" }) {
        FilterCondition c;
        c.column = grid.filterColumn(grid.columnOf(QStringLiteral("ODANO")));
        // The room value is an int, and its integer column quotes it in the WHERE.
        c.value = QString::fromLatin1(room).toInt();
        dialog.addCondition(list, c);
    }
    // criteria() returns an optional, which holds a group here because every row parses.
    auto criteria = dialog.criteria();
    ASSERT_TRUE(criteria);
    EXPECT_EQ(filterWhere(*criteria),
        QStringLiteral(" (ADI  LIKE  'A%') AND NOT ( (ODANO = '101') OR  (ODANO = '102'))"));

    // A bad number keeps the dialog open with a message and the typed text.
    QWidget *row = tree->itemWidget(list->child(1), 0);
    row->findChild<QLineEdit *>(QStringLiteral("value"))->setText(QStringLiteral("yüz"));
    dialog.show();
    // Accepting with a text that is not a number shows one message and leaves the dialog shown
    // with the text intact.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(messages.recorder.messages.size(), 1);
    EXPECT_EQ(row->findChild<QLineEdit *>(QStringLiteral("value"))->text(), QStringLiteral("yüz"));
    messages.recorder.clear();
    // So does a number that reads as a double but is none.
    FilterCondition tutar;
    tutar.column = grid.filterColumn(grid.columnOf(QStringLiteral("TUTAR")));
    tutar.value = 5.0;
    QWidget *amount = tree->itemWidget(dialog.addCondition(root, tutar), 0);
    // The room row is made valid again, so the only bad value left is the nan amount, and the
    // message names its column.
    row->findChild<QLineEdit *>(QStringLiteral("value"))->setText(QStringLiteral("102"));
    amount->findChild<QLineEdit *>(QStringLiteral("value"))->setText(QStringLiteral("nan"));
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(messages.recorder.texts(),
        QStringList { QStringLiteral("TUTAR için girilen değer geçerli değil.") });
    dialog.reject();

    // Through the grid: accepting hands the tree over and asks the owner to reopen.
    whenDialogShows(QStringLiteral("FilterDialog"), [](QDialog *d) {
        auto *dlg = static_cast<FilterDialog *>(d);
        QTreeWidgetItem *top = dlg->tree()->topLevelItem(0);
        dlg->tree()->itemWidget(top, 0)->findChild<QComboBox *>()->setCurrentIndex(1); // VEYA
        FilterCondition c;
        // Only fieldName is set on this column, and the WHERE still names SEHIR.
        c.column.fieldName = QStringLiteral("SEHIR");
        c.op = FilterOperator::NotEqual;
        c.value = QStringLiteral("ANKARA");
        dlg->addCondition(top, c);
        dlg->accept();
    });
    grid.setFilterCriteria(start);
    // editFilter returns true on accept. One change is counted, because setFilterCriteria added
    // none.
    EXPECT_TRUE(grid.editFilter());
    EXPECT_EQ(filterChanges, 1);
    EXPECT_EQ(filterWhere(grid.filterCriteria()),
        QStringLiteral(" (ADI  LIKE  'A%') OR  (SEHIR <> 'ANKARA')"));
}

TEST_F(GridViewTest, FilterDialogGivesBackTheConditionItShows)
{
    // Each row shows its value as text in the column's kind and reads it back from that text.
    using O = FilterOperator;
    const struct
    {
        const char *name;
        const char *field;
        O op;
        QVariant value;
        QVariant value2;
        const char *where;
    } cases[] = {
        { "decimal comma", "TUTAR", O::Between, 10.5, 200.25, " (TUTAR BETWEEN 10.5 AND 200.25)" },
        { "date", "GIRIS", O::Less, QDate(2024, 2, 1), {}, " (GIRIS< '20240201')" },
        { "time of day", "SAAT", O::Greater, QTime(9, 30), {},
            " ( SUBSTRING(CONVERT(NVARCHAR(10),SAAT,8),1,5)> '09:30')" },
        { "stored null test", "SEHIR", O::NotEqual, {}, {}, " (SEHIR IS NOT NULL)" },
    };
    // Each condition goes into a fresh dialog and comes straight back through criteria(), so the
    // text the row shows must parse into the same value.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FilterCondition condition;
        condition.column = grid.filterColumn(grid.columnOf(QString::fromLatin1(c.field)));
        condition.op = c.op;
        condition.value = c.value;
        condition.value2 = c.value2;
        FilterDialog dialog(&grid, FilterGroup::leaf(condition));
        const auto criteria = dialog.criteria();
        ASSERT_TRUE(criteria);
        EXPECT_EQ(filterWhere(*criteria), QString::fromLatin1(c.where));
    }
}

TEST_F(GridViewTest, HeaderClicksSortOnTheDatabaseSide)
{
    // Taken before any click, to show that sorting never moves the rows.
    const QStringList before = column(QStringLiteral("ADI"));
    const int adi = grid.columnOf(QStringLiteral("ADI"));
    const int oda = grid.columnOf(QStringLiteral("ODANO"));
    // A plain click makes the column the only sort key, and clicking it again flips it. Shift adds
    // or flips a further key, and Control takes the column out of the order. Each click emits
    // sortingChanged once.
    const struct
    {
        int col;
        Qt::KeyboardModifiers mods;
        const char *order;
    } steps[] = {
        { adi, Qt::NoModifier, "ADI" },
        { adi, Qt::NoModifier, "ADI DESC" },
        { oda, Qt::ShiftModifier, "ADI DESC,ODANO" },
        { oda, Qt::ShiftModifier, "ADI DESC,ODANO DESC" },
        { adi, Qt::ControlModifier, "ODANO DESC" },
        { adi, Qt::NoModifier, "ADI" },
    };
    int expected = 0;
    for (const auto &s : steps) {
        SCOPED_TRACE(s.order);
        clickHeader(s.col, s.mods);
        EXPECT_EQ(sortChanges, ++expected);
        // orderByText joins the keys with commas and adds DESC to the descending ones.
        EXPECT_EQ(orderByText(grid.sortedColumns()), QString::fromLatin1(s.order));
    }
    // The rows stay in the order the database gave.
    EXPECT_EQ(column(QStringLiteral("ADI")), before);
}

TEST_F(GridViewTest, GroupingShowsGroupsWithCountsAndFooters)
{
    // The footer totals cover all eight rows. 391.75 is the sum of the seven amounts, with DENİZ's
    // null left out.
    grid.setColumnSummary(QStringLiteral("TUTAR"), SummaryKind::Sum);
    grid.setColumnSummary(QStringLiteral("ODANO"), SummaryKind::Count);
    grid.setFooterVisible(true);
    EXPECT_DOUBLE_EQ(grid.footerValue(QStringLiteral("TUTAR")).toDouble(), 391.75);
    EXPECT_EQ(grid.footerValue(QStringLiteral("ODANO")).toInt(), 7); // the null room left out
    // A column with no summary set has an invalid footer value.
    EXPECT_FALSE(grid.footerValue(QStringLiteral("ADI")).isValid());

    grid.setGroupFooters(GridView::Visibility::Always);
    // Grouping hides the grouping column and leaves grid mode off.
    grid.groupByColumn(grid.columnOf(QStringLiteral("SEHIR")));
    EXPECT_EQ(grid.groupedFields(), QStringList { QStringLiteral("SEHIR") });
    EXPECT_FALSE(grid.columnVisible(grid.columnOf(QStringLiteral("SEHIR"))));
    EXPECT_FALSE(grid.gridMode());

    // While grouped, viewModel() returns a GroupModel over the plain model.
    auto *groups = qobject_cast<GroupModel *>(grid.viewModel());
    ASSERT_NE(groups, nullptr);
    // Null city first, then by value; each group: header, its rows, footer.
    QStringList shape;
    // Builds a short picture of the view: [value:count] for a header, the 1-based source row for a
    // data row, and = for a footer.
    for (int r = 0; r < groups->rowCount(); ++r)
        switch (groups->rowKind(r)) {
        case GroupModel::GroupHeader:
            shape << QStringLiteral("[%1:%2]")
                         .arg(groups->groupValue(r).toString())
                         .arg(groups->groupRowCount(r));
            break;
        case GroupModel::DataRow:
            shape << QString::number(groups->sourceRow(r) + 1);
            break;
        case GroupModel::GroupFooter:
            shape << QStringLiteral("=");
            break;
        }
    // The null city comes first, then ANKARA and İZMİR by value. The rows inside a group keep the
    // dataset's order.
    EXPECT_EQ(shape.join(u' '), QStringLiteral("[:1] 6 = [ANKARA:4] 1 3 5 8 = [İZMİR:3] 2 4 7 ="));
    // Group indexes count from the null group. Group 1 is ANKARA: 100.5 + 50 + 25.25 + 1 = 176.75.
    // Group 2 is İZMİR, where DENİZ's nulls leave a room count of 2 and a sum of 200 + 5 = 205.
    EXPECT_DOUBLE_EQ(grid.groupFooterValue(1, QStringLiteral("TUTAR")).toDouble(), 176.75);
    EXPECT_EQ(grid.groupFooterValue(2, QStringLiteral("ODANO")).toInt(), 2);
    EXPECT_DOUBLE_EQ(grid.groupFooterValue(2, QStringLiteral("TUTAR")).toDouble(), 205.0);

    // Collapsed groups keep their footer only when footers show always.
    groups->setAllExpanded(false);
    EXPECT_EQ(groups->rowCount(), 6);
    // Changing the footer setting is followed by fetching the model again. Collapsed with
    // NonEmpty, only the three headers remain.
    grid.setGroupFooters(GridView::Visibility::NonEmpty);
    groups = qobject_cast<GroupModel *>(grid.viewModel());
    groups->setAllExpanded(false);
    EXPECT_EQ(groups->rowCount(), 3);

    // Selection and focus speak of dataset rows, whatever the grouping shows.
    groups->setAllExpanded(true);
    // Row 6 is a dataset row, GÜL, whatever view row shows it. recNo counts from 1, so it is 7.
    grid.setFocusedRow(6);
    EXPECT_EQ(grid.focusedRow(), 6);
    EXPECT_EQ(ds.recNo(), 7);
    EXPECT_EQ(grid.selectedRows(), QList<int> { 6 });

    // The group header names the column, the value and the count.
    EXPECT_EQ(groups->index(3, grid.firstVisibleColumn()).data().toString(),
        QStringLiteral("- SEHIR : ANKARA (4)"));

    // The column's button in the group-by box ungroups; the column shows again.
    grid.setGroupByBoxVisible(true);
    // The buttons in the group-by box are named group_ followed by the field.
    auto *button = grid.findChild<QToolButton *>(QStringLiteral("group_SEHIR"));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_TRUE(grid.groupedFields().isEmpty());
    EXPECT_TRUE(grid.columnVisible(grid.columnOf(QStringLiteral("SEHIR"))));
    // With no grouping left, the view shows the plain model again.
    EXPECT_EQ(grid.viewModel(), grid.model());
}

TEST_F(GridViewTest, GridModeFetchesInBatchesAndFootersLoadEveryRow)
{
    fillThousand();
    // With grid mode on, a batch size of 100 fetches only the first hundred rows. The reopen makes
    // the size apply.
    grid.model()->setFetchBatchSize(100);
    ds.close();
    ds.open();
    ASSERT_TRUE(grid.gridMode());
    EXPECT_EQ(grid.model()->rowCount(), 100);
    // A footer total needs every row, so showing the footer loads all thousand.
    grid.setColumnSummary(QStringLiteral("ID"), SummaryKind::Count);
    grid.setFooterVisible(true);
    EXPECT_EQ(grid.model()->rowCount(), 1000);
    EXPECT_EQ(grid.footerValue(QStringLiteral("ID")).toInt(), 1000);

    // Hiding the footer and reopening brings batch fetching back.
    grid.setFooterVisible(false);
    ds.close();
    ds.open();
    EXPECT_EQ(grid.model()->rowCount(), 100);
    // Turning grid mode off fetches the remaining rows at once.
    grid.setGridMode(false);
    EXPECT_EQ(grid.model()->rowCount(), 1000);
    // Reopened without grid mode, every row is there at once.
    ds.close();
    ds.open();
    EXPECT_EQ(grid.model()->rowCount(), 1000);
}

TEST_F(GridViewTest, SelectionCopyAndFocus)
{
    fillThousand();
    grid.model()->setFetchBatchSize(50);
    ds.close();
    ds.open();
    // selectAll counts all thousand rows, though only fifty are fetched.
    grid.selectAll();
    EXPECT_EQ(grid.selectedRowCount(), 1000); // not only the rows fetched so far
    grid.clearSelection();
    EXPECT_EQ(grid.selectedRowCount(), 0);

    // The hidden SAAT is left out of the copy, and the moved SEHIR comes second, in visual order.
    grid.setColumnVisible(grid.columnOf(QStringLiteral("SAAT")), false);
    QHeaderView *h = grid.tableView()->horizontalHeader();
    h->moveSection(h->visualIndex(grid.columnOf(QStringLiteral("SEHIR"))), 1);
    auto *sel = grid.tableView()->selectionModel();
    // Rows 2 and 0 are selected in that order, yet selectedRows comes back ascending.
    for (int r : { 2, 0 })
        sel->select(
            grid.model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(grid.selectedRows(), (QList<int> { 0, 2 }));
    // With false, only the selected rows are copied, after a header line of field names. Floats
    // use the comma, the bit shows as a tick box, and the tab in CAN KAYA becomes a space.
    grid.copyToClipboard(false);
    EXPECT_EQ(QApplication::clipboard()->text(),
        QStringLiteral("ID\tSEHIR\tADI\tODANO\tTUTAR\tAKTIF\tGIRIS\n"
                       "1\tANKARA\tALİ\t101\t100,5\t\u2611\t05.01.2024\n"
                       "3\tANKARA\tCAN KAYA\t101\t50\t\u2611\t01.02.2024\n"));
    // With true, every row is written: a header line plus 1000 rows gives 1001 newlines.
    EXPECT_EQ(grid.rowsText(true).count(u'\n'), 1001);

    // Focus follows the dataset and moves it.
    ds.setRecNo(900);
    EXPECT_EQ(grid.focusedRow(), 899);
    grid.setFocusedRow(3);
    EXPECT_EQ(ds.recNo(), 4);
    grid.selectFocusedRow();
    EXPECT_TRUE(grid.selectedRows().contains(3));
}

TEST_F(GridViewTest, LayoutRoundTripAndSurvivesReopen)
{
    QHeaderView *h = grid.tableView()->horizontalHeader();
    const int sehir = grid.columnOf(QStringLiteral("SEHIR"));
    const int tutar = grid.columnOf(QStringLiteral("TUTAR"));
    // Arranges the grid: SEHIR first, TUTAR 133 pixels wide, SAAT hidden, sorted by ADI descending
    // then ID, and grouped by AKTIF.
    h->moveSection(h->visualIndex(sehir), 0);
    h->resizeSection(tutar, 133);
    grid.setColumnVisible(grid.columnOf(QStringLiteral("SAAT")), false);
    // With false, ADI starts a new sort order, and with true, ID is added after it, giving ADI
    // DESC,ID.
    grid.sortByColumn(grid.columnOf(QStringLiteral("ADI")), false, Qt::DescendingOrder);
    grid.sortByColumn(grid.columnOf(QStringLiteral("ID")), true);
    grid.groupByColumn(grid.columnOf(QStringLiteral("AKTIF")));

    // The owner's reopen (after a sort or filter) keeps what the user arranged.
    ds.close();
    ds.open();
    EXPECT_EQ(h->logicalIndex(0), sehir);
    EXPECT_EQ(h->sectionSize(tutar), 133);
    EXPECT_FALSE(grid.columnVisible(grid.columnOf(QStringLiteral("SAAT"))));

    // The layout is written to an ini file in the test's folder, under the section DBG.
    ini::IniFile ini(QDir(folder.path()).filePath(QStringLiteral("F2.tnm")));
    grid.saveLayout(ini, QStringLiteral("DBG"));

    GridView other;
    other.setDataSource(&source);
    other.resize(900, 400);
    other.show();
    // Restoring from a section the file does not have returns false.
    EXPECT_FALSE(other.restoreLayout(ini, QStringLiteral("YOK")));
    ASSERT_TRUE(other.restoreLayout(ini, QStringLiteral("DBG")));
    QHeaderView *oh = other.tableView()->horizontalHeader();
    EXPECT_EQ(oh->logicalIndex(0), sehir);
    EXPECT_EQ(oh->sectionSize(tutar), 133);
    EXPECT_FALSE(other.columnVisible(other.columnOf(QStringLiteral("SAAT"))));
    EXPECT_EQ(orderByText(other.sortedColumns()), QStringLiteral("ADI DESC,ID"));
    EXPECT_EQ(other.groupedFields(), QStringList { QStringLiteral("AKTIF") });
    // Ungrouping shows the grouped column, as it was shown before grouping.
    other.clearGrouping();
    EXPECT_TRUE(other.columnVisible(other.columnOf(QStringLiteral("AKTIF"))));

    // Restored before the dataset opens, the layout applies once it has its columns.
    ds.close();
    // The dataset is closed, so this grid has no columns yet. restoreLayout still returns true,
    // and the layout, grouping included, applies on open. AKTIF holds only 0 and 1, which gives
    // two top groups.
    GridView early;
    early.setDataSource(&source);
    early.show();
    ASSERT_TRUE(early.restoreLayout(ini, QStringLiteral("DBG")));
    ds.open();
    EXPECT_EQ(early.tableView()->horizontalHeader()->logicalIndex(0), sehir);
    EXPECT_EQ(early.tableView()->horizontalHeader()->sectionSize(tutar), 133);
    EXPECT_FALSE(early.columnVisible(early.columnOf(QStringLiteral("AKTIF"))));
    EXPECT_EQ(qobject_cast<GroupModel *>(early.viewModel())->topGroupCount(), 2);

    // A field the dataset no longer has is passed over.
    ini.writeString(
        QStringLiteral("DBG"), QStringLiteral("Column0"), QStringLiteral("YOKALAN,90,1"));
    // Column0 now names a field the dataset lacks. Restoring passes over that entry, and the grid
    // keeps its full set of columns.
    GridView third;
    third.setDataSource(&source);
    EXPECT_TRUE(third.restoreLayout(ini, QStringLiteral("DBG")));
    EXPECT_EQ(third.columnCount(), grid.columnCount());
}

TEST_F(GridViewTest, NavigatorFilterButtonAndOwnerOverride)
{
    grid.setNavigatorVisible(true);
    NavigatorBar *nav = grid.navigator();
    // The Filter button shows the filter row. Last moves to record 8, which is focused row 7.
    nav->click(NavigatorBar::Filter);
    EXPECT_TRUE(grid.filterRowVisible());
    nav->click(NavigatorBar::Last);
    EXPECT_EQ(ds.recNo(), 8);
    EXPECT_EQ(grid.focusedRow(), 7);

    bool autoWidth = false;
    // The owner takes two buttons by setting done. Button 13 toggles auto column width here, and
    // Filter is taken so the filter row stays shown after a second click.
    QObject::connect(&grid, &GridView::navigatorButtonClicked, [&](int button, bool *done) {
        if (button == 13) {
            autoWidth = !autoWidth;
            grid.setAutoColumnWidth(autoWidth);
            *done = true;
        }
        if (button == NavigatorBar::Filter)
            *done = true;
    });
    nav->click(NavigatorBar::Filter);
    EXPECT_TRUE(grid.filterRowVisible());
    nav->click(13);
    EXPECT_TRUE(grid.autoColumnWidth());
    int total = 0;
    // With auto width, the visible sections together fill the viewport exactly.
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.columnVisible(c))
            total += grid.tableView()->horizontalHeader()->sectionSize(c);
    EXPECT_EQ(total, grid.tableView()->viewport()->width());
}

TEST_F(GridViewTest, RowKeysInsertOnlyWhenInsertingIsOn)
{
    // Row 7 is the last of eight. With inserting on, Down there starts an insert, as Insert does
    // anywhere, while Down on row 3 only moves. With inserting off, neither key leaves browse
    // state.
    const struct
    {
        bool inserting;
        int key;
        int focusRow;
        db::DataSetState state;
    } cases[] = {
        { true, Qt::Key_Insert, 2, db::dsInsert },
        { true, Qt::Key_Down, 7, db::dsInsert },
        { true, Qt::Key_Down, 3, db::dsBrowse }, // not the last row: only moves
        { false, Qt::Key_Insert, 2, db::dsBrowse },
        { false, Qt::Key_Down, 7, db::dsBrowse },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.inserting << " " << c.key << " " << c.focusRow);
        grid.setInserting(c.inserting);
        grid.setFocusedRow(c.focusRow);
        key(grid.tableView(), c.key);
        EXPECT_EQ(ds.state(), c.state);
        // cancel() ends any insert, so each case starts in browse state.
        ds.cancel();
    }
}

namespace {

// Right-clicks `w` at `at` and runs `action` of the menu that opens; false without one.
bool chooseFromMenu(QWidget *w, const QPoint &at, const QString &action, QMenu **shown = nullptr)
{
    // The menu must open during sendEvent and be the active popup afterwards, or the function
    // returns false.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return false;
    // The menu is handed out before the action is looked up, so a caller gets it even when no
    // action has the name.
    if (shown)
        *shown = menu;
    // Actions are found by object name. A missing or disabled action closes the menu and returns
    // false, which tests use to show that a choice is not offered.
    QAction *a = menu->findChild<QAction *>(action);
    if (!a || !a->isEnabled()) {
        menu->close();
        return false;
    }
    a->trigger();
    menu->close();
    return true;
}

} // namespace

TEST_F(GridViewTest, FooterMenuChoosesTotalsThatTheLayoutKeeps)
{
    grid.setFooterVisible(true);
    auto *footer = grid.findChild<FooterBar *>(QStringLiteral("footer"));
    ASSERT_NE(footer, nullptr);
    QHeaderView *h = grid.tableView()->horizontalHeader();
    // The point of the footer under a column's header.
    auto under = [&](const char *field) {
        const int col = grid.columnOf(QString::fromLatin1(field));
        const QPoint inHeader(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, 2);
        return QPoint(
            footer->mapFromGlobal(h->viewport()->mapToGlobal(inHeader)).x(), footer->height() / 2);
    };
    auto text = [&](const char *field) {
        return grid.footerText(grid.columnOf(QString::fromLatin1(field)));
    };
    // Checks the mapping first: the footer reports TUTAR at that x.
    EXPECT_EQ(footer->columnAt(under("TUTAR").x()), grid.columnOf(QStringLiteral("TUTAR")));

    // A fresh grid has no totals: "Yok" is ticked; sum and average need a number column.
    QMenu *menu = nullptr;
    ASSERT_TRUE(chooseFromMenu(footer, under("TUTAR"), QStringLiteral("summarySum"), &menu));
    EXPECT_EQ(text("TUTAR"), QStringLiteral("Toplam: 391,75"));
    // None removes the total and leaves an empty footer text.
    ASSERT_TRUE(chooseFromMenu(footer, under("TUTAR"), QStringLiteral("summaryNone"), &menu));
    EXPECT_EQ(text("TUTAR"), QString());
    // Sum and average are disabled on a text column, so choosing them returns false.
    EXPECT_FALSE(chooseFromMenu(footer, under("ADI"), QStringLiteral("summarySum")));
    EXPECT_FALSE(chooseFromMenu(footer, under("ADI"), QStringLiteral("summaryAverage")));
    // The average of IDs 1 to 8 is 36 / 8 = 4.5, shown with two decimals. Max on names gives
    // HAKAN, and dates and date-times show in the list's format.
    const struct
    {
        const char *field;
        const char *action;
        const char *text;
    } choices[] = {
        { "TUTAR", "summarySum", "Toplam: 391,75" },
        { "ODANO", "summaryCount", "Adet: 7" }, // the null room left out
        { "ADI", "summaryMax", "En Çok: HAKAN" },
        { "GIRIS", "summaryMin", "En Az: 05.01.2024" },
        { "SAAT", "summaryMax", "En Çok: 04.03.2024 15:00:00" },
        { "ID", "summaryAverage", "Ortalama: 4,50" },
    };
    for (const auto &c : choices) {
        SCOPED_TRACE(c.field);
        ASSERT_TRUE(chooseFromMenu(footer, under(c.field), QString::fromLatin1(c.action)));
        EXPECT_EQ(text(c.field), QString::fromUtf8(c.text));
    }
    // The menu shows the column's choice.
    chooseFromMenu(footer, under("ODANO"), QStringLiteral("nothing"), &menu);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->findChild<QAction *>(QStringLiteral("summaryCount"))->isChecked());
    EXPECT_FALSE(menu->findChild<QAction *>(QStringLiteral("summaryNone"))->isChecked());

    // Kept with the layout: another grid restored from it totals the same columns.
    ini::IniFile ini(QDir(folder.path()).filePath(QStringLiteral("F2.tnm")));
    grid.saveLayout(ini, QStringLiteral("DBG"));
    GridView other;
    other.setDataSource(&source);
    other.resize(900, 400);
    other.show();
    // This grid starts with its own AKTIF count, which the restored totals replace.
    other.setColumnSummary(QStringLiteral("AKTIF"), SummaryKind::Count);
    ASSERT_TRUE(other.restoreLayout(ini, QStringLiteral("DBG")));
    for (const auto &c : choices)
        EXPECT_EQ(other.footerText(other.columnOf(QString::fromLatin1(c.field))),
            QString::fromUtf8(c.text))
            << c.field;
    EXPECT_FALSE(other.hasColumnSummary(QStringLiteral("AKTIF")));
    // A layout from before totals were kept leaves the grid's own.
    ini.deleteKey(QStringLiteral("DBG"), QStringLiteral("Summaries"));
    GridView older;
    older.setDataSource(&source);
    older.setColumnSummary(QStringLiteral("AKTIF"), SummaryKind::Count);
    ASSERT_TRUE(older.restoreLayout(ini, QStringLiteral("DBG")));
    EXPECT_TRUE(older.hasColumnSummary(QStringLiteral("AKTIF")));
    EXPECT_FALSE(older.hasColumnSummary(QStringLiteral("TUTAR")));
}

TEST_F(GridViewTest, GroupFootersTotalEachGroupAndTheirMenuChooses)
{
    grid.setGroupFooters(GridView::Visibility::Always);
    grid.groupByColumn(grid.columnOf(QStringLiteral("SEHIR")));
    auto *groups = qobject_cast<GroupModel *>(grid.viewModel());
    ASSERT_NE(groups, nullptr);
    // The sum is chosen after grouping, and the group footers show it.
    grid.setColumnSummary(QStringLiteral("TUTAR"), SummaryKind::Sum);
    const int tutar = grid.columnOf(QStringLiteral("TUTAR"));
    // Collects the TUTAR text of each group footer row, in view order.
    auto footers = [&] {
        QStringList texts;
        for (int r = 0; r < groups->rowCount(); ++r)
            if (groups->rowKind(r) == GroupModel::GroupFooter)
                texts << groups->index(r, tutar).data().toString();
        return texts;
    };
    // Groups: no city (FATMA 10), ANKARA, İZMİR (DENİZ has no amount).
    EXPECT_EQ(footers(), QStringList({ "Toplam: 10", "Toplam: 176,75", "Toplam: 205" }));

    // A right click on a group footer row chooses that column's total.
    QTableView *table = grid.tableView();
    // The first footer row belongs to the null-city group.
    int footerRow = -1;
    for (int r = 0; r < groups->rowCount() && footerRow < 0; ++r)
        if (groups->rowKind(r) == GroupModel::GroupFooter)
            footerRow = r;
    // Scrolling gives the cell a visible rectangle to click.
    table->scrollTo(groups->index(footerRow, tutar));
    const QPoint at = table->visualRect(groups->index(footerRow, tutar)).center();
    ASSERT_TRUE(chooseFromMenu(table->viewport(), at, QStringLiteral("summaryAverage")));
    // Averages skip nulls: 10 / 1 = 10, 176.75 / 4 = 44.1875 shown as 44,19, and 205 / 2 = 102.5.
    EXPECT_EQ(footers(), QStringList({ "Ortalama: 10", "Ortalama: 44,19", "Ortalama: 102,50" }));
    ASSERT_TRUE(chooseFromMenu(table->viewport(), at, QStringLiteral("summaryMin")));
    EXPECT_EQ(footers(), QStringList({ "En Az: 10", "En Az: 1", "En Az: 5" }));
    // None removes the total, and with it every group footer row, although footers are set to
    // Always.
    ASSERT_TRUE(chooseFromMenu(table->viewport(), at, QStringLiteral("summaryNone")));
    EXPECT_FALSE(grid.hasColumnSummary(QStringLiteral("TUTAR")));
    for (int r = 0; r < groups->rowCount(); ++r)
        EXPECT_NE(groups->rowKind(r), GroupModel::GroupFooter);
}

TEST_F(GridViewTest, GroupCaptionCrossesTheRowWhateverTheColumns)
{
    // Columns moved and the first one narrow: the caption is the row's, not its first cell's.
    QHeaderView *h = grid.tableView()->horizontalHeader();
    const int adi = grid.columnOf(QStringLiteral("ADI"));
    // TUTAR is moved first and narrowed to 24 pixels, so a caption drawn in the first cell alone
    // would be cut off.
    h->moveSection(h->visualIndex(grid.columnOf(QStringLiteral("TUTAR"))), 0);
    h->resizeSection(grid.columnOf(QStringLiteral("TUTAR")), 24);
    grid.groupByColumn(adi);
    auto *groups = qobject_cast<GroupModel *>(grid.viewModel());
    ASSERT_NE(groups, nullptr);
    // Finds ALİ's group header, since the group values come from the grouped ADI column.
    int row = -1;
    for (int r = 0; r < groups->rowCount() && row < 0; ++r)
        if (groups->groupValue(r).toString() == QStringLiteral("ALİ"))
            row = r;
    ASSERT_GE(row, 0);
    EXPECT_EQ(groups->headerText(row), QStringLiteral("- ADI : ALİ (1)"));

    QTableView *table = grid.tableView();
    // Clearing the selection and the current index keeps highlight colours out of the grab.
    table->clearSelection();
    table->setCurrentIndex({});
    const QImage shot = table->viewport()->grab().toImage();
    const int top = table->rowViewportPosition(row);
    // Dark caption pixels right of the narrow first column (grid lines are light).
    int dark = 0;
    // Counts dark pixels on the header row from 30 pixels right of the first section's left edge,
    // past the narrow column. More than 20 means the caption is drawn there.
    for (int y = top; y < top + table->rowHeight(row) - 1; ++y)
        for (int x = h->sectionViewportPosition(h->logicalIndex(0)) + 30; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 100)
                ++dark;
    EXPECT_GT(dark, 20);
}

TEST_F(GridViewTest, RegroupingKeepsTheArrangedColumnsWhenTheViewIsFilled)
{
    // Filling the view resizes the header's fresh sections while the groups are rebuilt (a
    // total chosen, group footers switched on); that is no arrangement of the user's.
    QHeaderView *h = grid.tableView()->horizontalHeader();
    grid.setFilterRowVisible(true);
    grid.setAutoColumnWidth(true);
    grid.groupByColumn(grid.columnOf(QStringLiteral("ODANO")));
    h->moveSection(h->visualIndex(grid.columnOf(QStringLiteral("TUTAR"))), 0);
    // Lists the fields in visual order and marks hidden ones with a trailing dash.
    auto arranged = [&] {
        QStringList order;
        for (int v = 0; v < h->count(); ++v)
            order << grid.columnField(h->logicalIndex(v))->fieldName()
                    + (h->isSectionHidden(h->logicalIndex(v)) ? QStringLiteral("-") : QString());
        return order.join(u',');
    };
    const QString before = arranged();
    // TUTAR is first and the grouped ODANO is hidden. The rest keep field order.
    EXPECT_EQ(before, QStringLiteral("TUTAR,ID,ADI,ODANO-,AKTIF,GIRIS,SAAT,SEHIR"));
    // Choosing a total, switching on group footers and reopening each rebuild the groups, and the
    // order and the hidden columns must come out unchanged.
    grid.setColumnSummary(QStringLiteral("SAAT"), SummaryKind::Max);
    EXPECT_EQ(arranged(), before);
    grid.setGroupFooters(GridView::Visibility::Always);
    EXPECT_EQ(arranged(), before);
    ds.close();
    ds.open();
    EXPECT_EQ(arranged(), before);
    // The view is still filled.
    int total = 0;
    // Auto width still fills the viewport exactly after the rebuilds.
    for (int c = 0; c < grid.columnCount(); ++c)
        total += grid.columnVisible(c) ? h->sectionSize(c) : 0;
    EXPECT_EQ(total, grid.tableView()->viewport()->width());
}

TEST_F(GridViewTest, ColumnTitleAlignmentMovesOnlyThatColumnsCaption)
{
    // Where a section's caption is drawn: the leftmost and rightmost dark pixel in it.
    QHeaderView *h = grid.tableView()->horizontalHeader();
    const int tutar = grid.columnOf(QStringLiteral("TUTAR"));
    const int adi = grid.columnOf(QStringLiteral("ADI"));
    // Both sections are 240 pixels wide, so a centred caption ends before 170 and a right-aligned
    // one starts after it.
    h->resizeSection(tutar, 240);
    h->resizeSection(adi, 240);
    // For each x across the section, two pixels in from each side, scans down for a pixel with
    // gray below 100. Returns the first and last such x relative to the section's left edge, or -1
    // when there is none.
    auto ink = [&](int col) {
        const QImage shot = h->viewport()->grab().toImage();
        const int left = h->sectionViewportPosition(col);
        int first = -1;
        int last = -1;
        for (int x = left + 2; x < left + h->sectionSize(col) - 2; ++x)
            for (int y = 2; y < h->height() - 2; ++y)
                if (qGray(shot.pixel(x, y)) < 100) {
                    if (first < 0)
                        first = x - left;
                    last = x - left;
                    break;
                }
        return std::pair { first, last };
    };
    struct Case
    {
        const char *name;
        QColor titleColour; // the header draws coloured captions itself
    };
    const Case cases[]
        = { { "style's caption", QColor() }, { "coloured caption", QColor(Qt::darkBlue) } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        grid.setColumnTitleColor(QStringLiteral("TUTAR"), c.titleColour);
        grid.setColumnTitleColor(QStringLiteral("ADI"), c.titleColour);
        // An empty alignment leaves the caption to the header's own alignment.
        grid.setColumnTitleAlignment(QStringLiteral("TUTAR"), {});
        // The header's own captions stand in the middle.
        const auto plain = ink(tutar);
        ASSERT_GE(plain.first, 0);
        EXPECT_LT(plain.second, 170);

        // The field name is given in lower case and still reaches TUTAR.
        grid.setColumnTitleAlignment(QStringLiteral("tutar"), Qt::AlignRight);
        EXPECT_EQ(grid.columnTitleAlignment(tutar), Qt::AlignRight);
        const auto right = ink(tutar);
        ASSERT_GE(right.first, 0);
        EXPECT_GT(right.first, 170);
        EXPECT_GT(right.second, 220);
        // The other columns keep the header's own alignment.
        EXPECT_EQ(grid.columnTitleAlignment(adi), Qt::Alignment());
        EXPECT_LT(ink(adi).second, 170);

        // Survives a reopen, as the layouts are applied before the data comes.
        ds.close();
        ds.open();
        EXPECT_GT(ink(tutar).first, 170);
    }
    grid.setColumnTitleAlignment(QStringLiteral("TUTAR"), {});
    EXPECT_EQ(grid.columnTitleAlignment(tutar), Qt::Alignment());
}

TEST_F(GridViewTest, OperatorButtonNamesTheComparisonTheFilterBoxShows)
{
    // A typed text under "=" is searched by its start: the button must not say "=" while the
    // filter box and the database say "Benzer". ">" compares, and says so.
    using O = FilterOperator;
    // Symbol is the button's text and caption is its tooltip. The filter box text starts with the
    // field, the tooltip and a space.
    const struct
    {
        O op;
        const char *text;
        const char *text2;
        const char *symbol;
        const char *caption;
    } cases[] = {
        { O::Equal, "A", "", "~", "Benzer" },
        { O::Equal, "A%", "", "~", "Benzer" },
        { O::Greater, "A", "", ">", ">" },
        { O::NotEqual, "ALİ", "", "<>", "<>" },
        { O::NotLike, "A", "", "!~", "Benzemez" },
        { O::Between, "A", "C", "[]", "Arasında" },
    };
    grid.setFilterRowVisible(true);
    auto *button = cell("ADI")->findChild<QToolButton *>(QStringLiteral("operator"));
    ASSERT_NE(button, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        grid.clearFilter();
        cell("ADI")->setOperator(c.op);
        cell("ADI")->setText(QString::fromUtf8(c.text), QString::fromUtf8(c.text2));
        // Shown while typing already, and kept once the filter holds it.
        EXPECT_EQ(button->text(), QString::fromUtf8(c.symbol));
        ASSERT_TRUE(cell("ADI")->post());
        EXPECT_EQ(button->text(), QString::fromUtf8(c.symbol));
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.caption));
        EXPECT_TRUE(
            grid.filterDisplayText().startsWith(QStringLiteral("ADI ") + button->toolTip() + u' '))
            << qPrintable(grid.filterDisplayText());
    }

    // An emptied cell compares nothing: the operator chosen shows again.
    grid.clearFilter();
    cell("ADI")->setOperator(O::Equal);
    cell("ADI")->setText(QStringLiteral("AY"));
    // Typing a text and then emptying it brings back the plain = symbol.
    cell("ADI")->setText(QString());
    EXPECT_EQ(button->text(), QStringLiteral("="));

    // Criteria given from outside (the filter box's editor, an owner) show the same way.
    FilterCondition equal;
    equal.column = grid.filterColumn(grid.columnOf(QStringLiteral("ADI")));
    equal.value = QStringLiteral("AY");
    // Criteria set from code show Benzer too, and the box shows the LIKE pattern.
    grid.setFilterCriteria(FilterGroup::leaf(equal));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Benzer"));
    EXPECT_EQ(grid.filterDisplayText(), QStringLiteral("ADI Benzer 'AY%'"));
}

TEST_F(GridViewTest, StripsMadeOnFirstUseKeepTheirPlaces)
{
    // None of the strips exists before it is used.
    for (const char *name : { "filterRow", "groupByBox", "footer", "filterBox" })
        EXPECT_EQ(grid.findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;

    // A filter box first asked for after the filter was set shows that filter, hidden as told.
    grid.setFilterBoxVisible(GridView::Visibility::Never);
    FilterCondition room;
    room.column = grid.filterColumn(grid.columnOf(QStringLiteral("ODANO")));
    room.op = FilterOperator::Greater;
    room.value = 101;
    grid.setFilterCriteria(FilterGroup::leaf(room));
    // Setting the criteria does not make the box. filterBox() makes it and fills it from the
    // filter already set.
    EXPECT_EQ(grid.findChild<QWidget *>(QStringLiteral("filterBox")), nullptr);
    ASSERT_NE(grid.filterBox(), nullptr);
    EXPECT_EQ(grid.filterBox()->text(), QStringLiteral("ODANO > 101"));
    EXPECT_FALSE(grid.filterBox()->isVisibleTo(&grid));

    // Made in the reverse of their order, each strip still takes its own place.
    grid.setNavigatorVisible(true);
    grid.setFilterBoxVisible(GridView::Visibility::Always);
    grid.setFooterVisible(true);
    grid.setGroupByBoxVisible(true);
    EXPECT_TRUE(grid.groupByBoxVisible());
    EXPECT_TRUE(grid.footerVisible());
    grid.layout()->activate();
    // This is the expected order from top to bottom, and no strip's bottom may pass the next
    // strip's top.
    const QWidget *order[] = { grid.findChild<QWidget *>(QStringLiteral("groupByBox")),
        grid.tableView(), grid.findChild<QWidget *>(QStringLiteral("footer")), grid.filterBox(),
        grid.navigator() };
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(order[i], nullptr) << i;
        EXPECT_TRUE(order[i]->isVisibleTo(&grid)) << i;
        if (i > 0) {
            EXPECT_LE(order[i - 1]->geometry().bottom(), order[i]->geometry().top()) << i;
        }
    }

    // Hiding what was never made makes nothing.
    GridView plain;
    // Hiding a strip that was never made leaves it unmade and reports it hidden.
    plain.setGroupByBoxVisible(false);
    plain.setFooterVisible(false);
    EXPECT_FALSE(plain.groupByBoxVisible());
    EXPECT_FALSE(plain.footerVisible());
    EXPECT_EQ(plain.findChild<QWidget *>(QStringLiteral("groupByBox")), nullptr);
    EXPECT_EQ(plain.findChild<QWidget *>(QStringLiteral("footer")), nullptr);
}

// The date cell takes a date as the list shows it, or shorter, typed key by key; a wrong one is
// said once, and the calendar opens on the station's working day.
TEST_F(GridViewTest, DateCellTakesDatesTypedAsTheListShowsThem)
{
    grid.setFilterRowVisible(true);
    FilterCell *f = cell("GIRIS");
    auto *edit = qobject_cast<QLineEdit *>(f->editor());
    ASSERT_TRUE(edit);
    // Selects all, then types each character as a key press carrying its text, then presses
    // Return, so the cell parses the text as typed.
    const auto type = [&](const QString &text) {
        edit->setFocus();
        edit->selectAll();
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
        }
        key(edit, Qt::Key_Return);
    };
    // A two-digit year 24 gives 2024, and a missing year takes the clock's 2024. Slashes are taken
    // too, and each date is shown back as dd.MM.yyyy.
    const struct
    {
        const char *typed;
        const char *shown; // once applied, as the list shows dates
        const char *sql;
    } dates[] = {
        { "17.12.2026", "17.12.2026", " (GIRIS= '20261217')" },
        { "7.1.24", "07.01.2024", " (GIRIS= '20240107')" },
        { "5.1.1999", "05.01.1999", " (GIRIS= '19990105')" },
        { "05.01", "05.01.2024", " (GIRIS= '20240105')" }, // this year
        { "1/2/2024", "01.02.2024", " (GIRIS= '20240201')" },
    };
    for (const auto &d : dates) {
        SCOPED_TRACE(d.typed);
        type(QString::fromLatin1(d.typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(d.shown));
        EXPECT_EQ(filterWhere(grid.filterCriteria()), QString::fromLatin1(d.sql));
    }
    EXPECT_TRUE(messages.recorder.messages.isEmpty());

    // A day or month out of range, digits without separators, and a word are each refused with one
    // message on leaving. The text stays, and the last good date, 1 February 2024, stays in the
    // WHERE.
    for (const char *wrong : { "32.01.2024", "17.13.2024", "17122026", "bugün" }) {
        SCOPED_TRACE(wrong);
        messages.recorder.messages.clear();
        type(QString::fromUtf8(wrong));
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &leave);
        EXPECT_EQ(messages.recorder.texts(),
            QStringList { QStringLiteral("'%1' bir tarih değil (örnek: 10.05.2024).")
                              .arg(QString::fromUtf8(wrong)) });
        EXPECT_EQ(edit->text(), QString::fromUtf8(wrong));
        EXPECT_EQ(filterWhere(grid.filterCriteria()), QStringLiteral(" (GIRIS= '20240201')"));
    }

    // The calendar opens on the working day when the cell has no date, and a pick is typed in.
    sys::Clock::setWorkingDaySource([] { return QDate(2024, 5, 17); });
    edit->clear();
    f->openCalendar();
    auto *calendar = f->findChild<QCalendarWidget *>();
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 5, 17));
    // Emitting activated acts as a pick. The date is written into the editor in the list's format,
    // and Return posts it.
    emit calendar->activated(QDate(2024, 5, 16));
    EXPECT_EQ(edit->text(), QStringLiteral("16.05.2024"));
    key(edit, Qt::Key_Return);
    EXPECT_EQ(filterWhere(grid.filterCriteria()), QStringLiteral(" (GIRIS= '20240516')"));
    // With a date in the cell it opens there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f->findChild<QCalendarWidget *>()) << "a pick closes the calendar";
    f->openCalendar();
    calendar = f->findChild<QCalendarWidget *>();
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 5, 16));
    calendar->close();
    sys::Clock::setWorkingDaySource({});
}

// A grouped list shows its grouping column's value in its group rows: a copy carries it.
TEST_F(GridViewTest, ACopyOfAGroupedListKeepsTheGroupedColumn)
{
    // Grouping by SEHIR hides its column. Yet the copy puts SEHIR first, once only, and each data
    // row starts with its group value.
    grid.setGroupedFields({ QStringLiteral("SEHIR") });
    ASSERT_FALSE(grid.columnVisible(grid.columnOf(QStringLiteral("SEHIR"))));
    grid.selectAll();
    // Nine lines: the header and the eight guests. Group rows give no lines of their own.
    const QStringList lines = grid.rowsText(false).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 9);
    const QStringList header = lines.first().split(u'\t');
    EXPECT_EQ(header.first(), QStringLiteral("SEHIR"));
    EXPECT_EQ(header.count(QStringLiteral("SEHIR")), 1);
    EXPECT_TRUE(lines.contains(QStringLiteral("ANKARA\t1\tALİ\t101\t100,5\t☑\t05.01.2024\t"
                                              "05.01.2024 14:30:00")))
        << lines.join(u'\n').toStdString();
}

// A grouped list numbers its rows as it lists them; its group rows carry no number.
TEST_F(GridViewTest, AGroupedListNumbersItsRowsWhereTheyStand)
{
    // The vertical header numbers the data rows in view order, and the group header rows show an
    // empty string. No footer rows appear here.
    grid.setGroupedFields({ QStringLiteral("SEHIR") });
    QAbstractItemModel *shown = grid.viewModel();
    QStringList numbers;
    for (int r = 0; r < shown->rowCount(); ++r)
        numbers << shown->headerData(r, Qt::Vertical).toString();
    // No city (FATMA), then ANKARA (four guests), then İZMİR (three).
    EXPECT_EQ(numbers,
        (QStringList { "", "1", "", "2", "3", "4", "5", "", "6", "7", "8" }));
    grid.setGroupedFields({});
    // Ungrouped, view row 2 is numbered 3 again.
    EXPECT_EQ(grid.viewModel()->headerData(2, Qt::Vertical).toString(), QStringLiteral("3"));
}
