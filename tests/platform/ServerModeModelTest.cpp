// The server-mode grid over a result of 50,000 rows: every page, order, filter, total and group
// it shows is what the same SQL gives, while it holds only a few pages.

#include "platform/grid/ServerModeModel.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/grid/FooterBar.h"
#include "platform/grid/GridView.h"
#include "platform/grid/ServerGroupModel.h"
#include "support/MessageRecorderGuard.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QProxyStyle>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

using namespace grid;

namespace {

constexpr int Rows = 50000;
const QString ReportSql = QStringLiteral(
    "SELECT K.ID, K.SEHIR, K.TUTAR, K.TARIH, K.AKTIF FROM KONAK K ORDER BY K.ID DESC;");

class ServerModeModelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new TempProgramFolder();
        conn = new db::Connection();
        conn->setCreateIfMissing(true);
        conn->setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;")
                                      .arg(QDir(folder->path()).filePath("big.sqlite")));
        conn->open();
        conn->execute(QStringLiteral("CREATE TABLE KONAK (ID INTEGER PRIMARY KEY, SEHIR "
                                     "VARCHAR(20), TUTAR FLOAT, TARIH DATETIME, AKTIF BIT)"));
        // The city list holds an apostrophe and a non-ASCII letter, so the filters below meet
        // quoting and Unicode; row i takes cities[i % 5], and every eleventh row gets NULL instead
        // (i = 11 is NULL, i = 12 is "Bursa").
        static const char *const cities[] = { "Ankara", "İzmir", "Bursa", "O'Neil", "Antalya" };
        conn->beginTrans();
        for (int i = 1; i <= Rows; ++i) {
            // TARIH steps 1537 seconds a row and wraps after 60 days, so the values spread over
            // two months: i = 1 gives 2024-01-01 00:25:37.
            const QDateTime moment = QDateTime(QDate(2024, 1, 1), QTime(0, 0))
                                         .addSecs(qint64(i) * 1537 % (86400LL * 60));
            // TUTAR is (i * 37 % 1000) / 4, a quarter step from 0 to 249.75 (i = 3 gives 27.75).
            // AKTIF is 1 for every third row. TARIH goes in as "yyyy-MM-dd HH:mm:ss" text, so the
            // day bounds in the filter cases compare as text.
            conn->execute(QStringLiteral("INSERT INTO KONAK VALUES (?, ?, ?, ?, ?)"),
                { i, i % 11 == 0 ? QVariant() : QVariant(QString::fromUtf8(cities[i % 5])),
                    (i * 37 % 1000) / 4.0, moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                    i % 3 == 0 ? 1 : 0 });
        }
        // All 50,000 inserts share one transaction, committed here before any test reads the
        // table.
        conn->commitTrans();
    }
    static void TearDownTestSuite()
    {
        // The connection is deleted before the folder that holds its database file.
        delete conn;
        delete folder;
    }

    // Each test gets a model opened on the report. The key field is the tie-breaker the model
    // appends to a user's sort, as the expected ORDER BY texts below show.
    void SetUp() override
    {
        model.setConnection(conn);
        model.setSql(ReportSql);
        model.setKeyFields(QStringLiteral("ID"));
        model.open();
    }

    // The rows of the raw SQL as text, one line a row.
    static QStringList raw(const QString &sql, const QVariantList &values = {})
    {
        // Cells go out as text joined by '|', with NULL written "<null>", so that row() can build
        // the same line from the model.
        QStringList lines;
        QSqlQuery q = conn->run(sql, values);
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.record().count(); ++c)
                cells << (q.value(c).isNull() ? QStringLiteral("<null>") : q.value(c).toString());
            lines << cells.join(u'|');
        }
        return lines;
    }
    // The model's row as the raw text would give it.
    QString row(int r) const
    {
        // Each cell is made into the text SQLite returns for it, so that one string comparison
        // checks a whole row.
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c) {
            const QVariant v = model.value(r, c);
            cells << (v.isNull() ? QStringLiteral("<null>") : raw1(v));
        }
        return cells.join(u'|');
    }
    static QString raw1(const QVariant &v)
    {
        // Date-times go back to the stored text form, and Booleans go back to the 0/1 the table
        // holds.
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        return v.toString();
    }

    // Builds one leaf condition. Only the Between cases here use value2.
    static FilterCondition condition(
        const QString &field, ColumnKind kind, FilterOperator op, QVariant v, QVariant v2 = {})
    {
        FilterCondition c;
        c.column.fieldName = field;
        c.column.kind = kind;
        c.op = op;
        c.value = std::move(v);
        c.value2 = std::move(v2);
        return c;
    }

    static inline TempProgramFolder *folder = nullptr;
    static inline db::Connection *conn = nullptr;
    // A model for each test, so a sort, filter or grouping set in one test never reaches the next.
    ServerModeModel model;
};

// The report's columns with no alias and no order, so each test can add its own WHERE, ORDER BY
// and LIMIT.
const QString Columns = QStringLiteral("SELECT ID, SEHIR, TUTAR, TARIH, AKTIF FROM KONAK");

TEST_F(ServerModeModelTest, PagesAreTheRowsOfTheSqlAtTheirPlaceAndFewAreHeld)
{
    EXPECT_EQ(model.rowCount(), Rows);
    // Positions run from the first row to the last and include neighbouring pairs, so that reads
    // fall on more than one page.
    for (int at : { 0, 1, 199, 200, 12345, 25000, Rows - 201, Rows - 1 }) {
        // LIMIT 1 OFFSET at returns exactly the row at that position in SQLite's own ordering.
        const QStringList expected = raw(Columns + " ORDER BY ID DESC LIMIT 1 OFFSET ?", { at });
        ASSERT_EQ(expected.size(), 1);
        EXPECT_EQ(row(at), expected.first()) << "row " << at;
    }
    // Reading every 997th row touches 51 places across the whole result. Only if older pages are
    // dropped does the cache stay within five pages.
    for (int r = 0; r < Rows; r += 997)
        (void)model.value(r, 0);
    EXPECT_LE(model.cachedRowCount(), 5 * model.pageSize());
    // One past the last row gives an invalid value rather than a fetch.
    EXPECT_FALSE(model.value(Rows, 0).isValid());
    // The report's own ORDER BY came outside the derived table, its alias dropped, and the key
    // it already orders by is not named twice (the server refuses that).
    EXPECT_TRUE(model.selectSql().endsWith("ORDER BY ID DESC")) << model.selectSql().toStdString();
    // The count statement needs no order, and it carries none.
    EXPECT_FALSE(model.countSql().contains("ORDER BY"));
}

// The server pages by OFFSET ... FETCH over an order each field is in once; a result with no
// key and no order of its own is ordered by every column, so a row keeps its page.
TEST_F(ServerModeModelTest, EveryOrderNamesEachFieldOnce)
{
    // The group field comes first in the order. The sort names ID again, but it appears once,
    // still descending.
    model.setGroupFields({ "ID" }, { true });
    model.setSort({ { "ID", true, true }, { "SEHIR", false, true } });
    EXPECT_TRUE(model.serverSelectSql().endsWith(" ORDER BY [ID] DESC, [SEHIR]"))
        << model.serverSelectSql().toStdString();
    // With no sort, the report's own order follows the group field, kept as the report wrote it,
    // without brackets.
    model.setGroupFields({ "SEHIR" });
    model.setSort({});
    EXPECT_TRUE(model.serverSelectSql().endsWith(" ORDER BY [SEHIR], ID DESC"))
        << model.serverSelectSql().toStdString();

    // With no key fields and no ORDER BY, every column orders the pages. ID < 100 leaves 99 rows.
    ServerModeModel bare;
    bare.setConnection(conn);
    bare.setSql(QStringLiteral("SELECT SEHIR, AKTIF FROM KONAK WHERE ID < 100"));
    bare.open();
    EXPECT_TRUE(bare.serverSelectSql().endsWith(" ORDER BY [SEHIR], [AKTIF]"))
        << bare.serverSelectSql().toStdString();
    EXPECT_FALSE(bare.serverSelectSql().contains("SELECT NULL"));
    EXPECT_EQ(bare.rowCount(), 99);
}

// Every statement of the model reads the report as a derived table, which the server refuses
// when two columns share a name: the model says which before it sends one.
TEST_F(ServerModeModelTest, ColumnsThatShareANameAreRefusedInWords)
{
    // The first query repeats ID by naming it twice; the second repeats it through *.
    for (const char *sql : { "SELECT K.ID, L.ID, K.SEHIR FROM KONAK K JOIN KONAK L ON L.ID = K.ID",
             "SELECT * FROM KONAK K JOIN KONAK L ON L.ID = K.ID ORDER BY K.ID" }) {
        SCOPED_TRACE(sql);
        ServerModeModel twice;
        twice.setConnection(conn);
        twice.setSql(QString::fromUtf8(sql));
        try {
            twice.open();
            ADD_FAILURE() << "opened";
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.serverMessage().contains("aynı adlı birden çok sütun var: ID"))
                << e.serverMessage().toStdString();
        }
        // A refused open leaves the model closed.
        EXPECT_FALSE(twice.isOpen());
    }
    ServerModeModel renamed;
    renamed.setConnection(conn);
    // An alias makes the names differ, so the same join opens.
    renamed.setSql("SELECT K.ID, L.ID AS ID2 FROM KONAK K JOIN KONAK L ON L.ID = K.ID");
    EXPECT_NO_THROW(renamed.open());
}

// A report ordered by a column it does not show still comes in that order, and shows only its
// own columns.
TEST_F(ServerModeModelTest, AnOrderOnAColumnNotShownIsKept)
{
    ServerModeModel hidden;
    hidden.setConnection(conn);
    // TUTAR orders the rows but is not selected.
    hidden.setSql("SELECT K.ID FROM KONAK K WHERE K.ID <= 20 ORDER BY K.TUTAR DESC, K.ID");
    hidden.open();
    // The ordering column is not added to the fields the model shows.
    EXPECT_EQ(hidden.fieldNames(), QStringList({ "ID" }));
    const QStringList expected
        = raw("SELECT K.ID FROM KONAK K WHERE K.ID <= 20 ORDER BY K.TUTAR DESC, K.ID");
    QStringList shown;
    for (int r = 0; r < hidden.rowCount(); ++r)
        shown << hidden.value(r, 0).toString();
    EXPECT_EQ(shown, expected);
}

TEST_F(ServerModeModelTest, SortIsTheDatabasesWithTheKeyLast)
{
    // A user sort replaces the report's ID DESC. The key is then appended in ascending order, as
    // the expected ORDER BY shows.
    model.setSort({ { "SEHIR", false, true }, { "TUTAR", true, true } });
    const QString order = " ORDER BY SEHIR, TUTAR DESC, ID LIMIT 1 OFFSET ?";
    // Positions 4545 and 4546 are neighbours, so the tie-breaking on ID is checked across them.
    for (int at : { 0, 4545, 4546, 30001, Rows - 1 })
        EXPECT_EQ(row(at), raw(Columns + order, { at }).value(0)) << "row " << at;
    // A calculated column the database cannot sort leaves the order to the others.
    model.setSort({ { "HESAP", false, false } });
    // The first row follows the report's ID DESC, since HESAP gives the server nothing to sort.
    EXPECT_EQ(row(0), raw(Columns + " ORDER BY ID DESC LIMIT 1").value(0));
}

TEST_F(ServerModeModelTest, FilterCountsAndRowsAreThoseOfTheSameWhere)
{
    struct Case
    {
        const char *name;
        FilterCondition condition;
        const char *where;
    };
    const QDate day(2024, 1, 20);
    // Each case pairs a condition with the WHERE it must equal. Text Equal means "starts with". A
    // lower-case field name still finds SEHIR, and a quote is doubled. A date becomes a half-open
    // day range: LessEqual 3 Jan gives "< 4 Jan", and Between 5 and 6 Jan runs up to 7 Jan. The
    // text "True" counts as true for a Boolean column.
    const Case cases[] = {
        { "text by its start", condition("SEHIR", ColumnKind::Text, FilterOperator::Equal, "Ank"),
            "SEHIR LIKE 'Ank%'" },
        { "a quote in the value",
            condition("sehir", ColumnKind::Text, FilterOperator::Equal, "O'Neil"),
            "SEHIR LIKE 'O''Neil%'" },
        { "null", condition("SEHIR", ColumnKind::Text, FilterOperator::Equal, QVariant()),
            "SEHIR IS NULL" },
        { "number range",
            condition("TUTAR", ColumnKind::Float, FilterOperator::Between, 10.5, 20.25),
            "TUTAR BETWEEN 10.5 AND 20.25" },
        { "a day on a date-time column",
            condition(
                "TARIH", ColumnKind::Date, FilterOperator::Equal, QDateTime(day, QTime(0, 0))),
            "TARIH >= '2024-01-20' AND TARIH < '2024-01-21'" },
        { "up to a day, that day included",
            condition("TARIH", ColumnKind::Date, FilterOperator::LessEqual, QDate(2024, 1, 3)),
            "TARIH < '2024-01-04'" },
        { "days between, the last whole",
            condition("TARIH", ColumnKind::Date, FilterOperator::Between, QDate(2024, 1, 5),
                QDate(2024, 1, 6)),
            "TARIH >= '2024-01-05' AND TARIH < '2024-01-07'" },
        { "not that day",
            condition("TARIH", ColumnKind::Date, FilterOperator::NotEqual, QDate(2024, 1, 20)),
            "TARIH < '2024-01-20' OR TARIH >= '2024-01-21'" },
        { "boolean true", condition("AKTIF", ColumnKind::Boolean, FilterOperator::Equal, "True"),
            "AKTIF <> 0" },
        { "boolean false", condition("AKTIF", ColumnKind::Boolean, FilterOperator::Equal, false),
            "AKTIF = 0" },
    };
    for (const Case &c : cases) {
        model.setFilter(FilterGroup::leaf(c.condition));
        const QString where = QStringLiteral(" WHERE ") + c.where;
        // The expected count is that of the same WHERE run directly on the table.
        const int expected = raw("SELECT COUNT(*) FROM KONAK" + where).value(0).toInt();
        EXPECT_EQ(model.rowCount(), expected) << c.name << ": " << model.whereText().toStdString();
        // A filter that matches nothing has no first or last row to compare.
        if (expected > 0) {
            EXPECT_EQ(row(0), raw(Columns + where + " ORDER BY ID DESC LIMIT 1").value(0))
                << c.name;
            // The last filtered row, at offset expected - 1, checks the far end of the paging
            // under the filter.
            EXPECT_EQ(row(expected - 1),
                raw(Columns + where + " ORDER BY ID DESC LIMIT 1 OFFSET ?", { expected - 1 })
                    .value(0))
                << c.name;
        }
    }
    // A text that only looks Boolean in another column is no Boolean comparison.
    model.setFilter(FilterGroup::leaf(
        condition("SEHIR", ColumnKind::Text, FilterOperator::Equal, "false alarm")));
    EXPECT_TRUE(model.whereText().contains("'false alarm%'")) << model.whereText().toStdString();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ServerModeModelTest, AFieldTheResultLacksIsRefusedAndTheRowsStay)
{
    // A group with one valid leaf, whose count and WHERE text serve as the state to keep.
    FilterGroup both;
    both.items << FilterGroup::leaf(
        condition("SEHIR", ColumnKind::Text, FilterOperator::Equal, "Bur"));
    model.setFilter(both);
    const int before = model.rowCount();
    const QString where = model.whereText();
    // The added leaf names a field that is not a column of the result.
    FilterGroup bad = both;
    bad.items << FilterGroup::leaf(
        condition("1=1) OR (1", ColumnKind::Text, FilterOperator::Equal, "x"));
    EXPECT_THROW(model.setFilter(bad), db::Error);
    EXPECT_EQ(model.rowCount(), before);
    EXPECT_EQ(model.whereText(), where);
    // The refused group is not stored either: the earlier single-leaf filter stays.
    EXPECT_EQ(model.filter().items.size(), 1);
}

TEST_F(ServerModeModelTest, TotalsAreAggregateQueriesOverTheFilteredRows)
{
    model.setFilter(
        FilterGroup::leaf(condition("AKTIF", ColumnKind::Boolean, FilterOperator::Equal, true)));
    // Totals are asked for by column index (2 TUTAR, 0 ID, 3 TARIH, 1 SEHIR), and the map comes
    // back keyed the same way.
    const QMap<int, QVariant> totals = model.summaries({ { 2, SummaryKind::Sum },
        { 0, SummaryKind::Count }, { 3, SummaryKind::Max }, { 1, SummaryKind::Min } });
    const QStringList expected
        = raw("SELECT SUM(TUTAR), COUNT(ID), MAX(TARIH), MIN(SEHIR) FROM KONAK WHERE AKTIF <> 0")
              .value(0)
              .split(u'|');
    // The sum is compared as a double, the maximum date through raw1's text form, and the minimum
    // city as text.
    EXPECT_DOUBLE_EQ(totals.value(2).toDouble(), expected.at(0).toDouble());
    EXPECT_EQ(totals.value(0).toString(), expected.at(1));
    EXPECT_EQ(raw1(totals.value(3)), expected.at(2));
    EXPECT_EQ(totals.value(1).toString(), expected.at(3));
    // A single summary gives the average. The tolerance allows for small floating-point
    // differences between the two sums.
    EXPECT_NEAR(model.summary(2, SummaryKind::Average).toDouble(),
        raw("SELECT AVG(TUTAR) FROM KONAK WHERE AKTIF <> 0").value(0).toDouble(), 1e-9);
}

TEST_F(ServerModeModelTest, GroupsAreGroupByQueriesAndAnOpenGroupShowsItsOwnRows)
{
    ServerGroupModel groups(&model);
    // The model groups by field name, and the group model by the same fields' column indexes, 1
    // SEHIR and 4 AKTIF, both ascending, with a TUTAR sum in the footers of open groups.
    model.setGroupFields({ "SEHIR", "AKTIF" });
    groups.setServerGrouping(
        { 1, 4 }, { false, false }, { { 2, SummaryKind::Sum } }, GroupModel::Footers::Expanded);
    const QStringList top
        = raw("SELECT SEHIR, COUNT(*), SUM(TUTAR) FROM KONAK GROUP BY SEHIR ORDER BY SEHIR");
    // GROUP BY makes the NULL cities a group of their own, so the header count must include it.
    ASSERT_EQ(groups.topGroupCount(), top.size());
    ASSERT_EQ(groups.rowCount(), top.size()); // closed at first
    for (int g = 0; g < top.size(); ++g) {
        const QStringList cells = top.at(g).split(u'|');
        EXPECT_EQ(groups.rowKind(g), GroupModel::GroupHeader);
        // Each header ends with its group's row count in parentheses, as counted by GROUP BY.
        EXPECT_TRUE(groups.headerText(g).endsWith(QStringLiteral(" (%1)").arg(cells.at(1))))
            << groups.headerText(g).toStdString();
        EXPECT_DOUBLE_EQ(groups.topGroupSummary(g, 2).toDouble(), cells.at(2).toDouble());
    }
    // Bursa: its two AKTIF groups, then the rows of one.
    int bursa = 0;
    while (bursa < groups.rowCount() && !groups.headerText(bursa).contains("Bursa"))
        ++bursa;
    ASSERT_LT(bursa, groups.rowCount());
    // Opening Bursa puts its AKTIF 0 and AKTIF 1 headers right after it, in ascending order.
    groups.setExpanded(bursa, true);
    const QStringList inner = raw(
        "SELECT AKTIF, COUNT(*) FROM KONAK WHERE SEHIR = 'Bursa' GROUP BY AKTIF ORDER BY AKTIF");
    ASSERT_EQ(inner.size(), 2);
    EXPECT_EQ(groups.groupRowCount(bursa + 1), inner.at(0).section(u'|', 1).toInt());
    // The AKTIF 1 header is at bursa + 2, so its rows begin at bursa + 3.
    groups.setExpanded(bursa + 2, true); // Bursa, AKTIF 1
    const QStringList rows = raw(Columns + " WHERE SEHIR = 'Bursa' AND AKTIF = 1 ORDER BY ID DESC");
    ASSERT_EQ(groups.rowKind(bursa + 3), GroupModel::DataRow);
    // The first, second and last rows of the open group are mapped to model rows and back again.
    for (int i : { 0, 1, int(rows.size()) - 1 }) {
        const int source = groups.sourceRow(bursa + 3 + i);
        EXPECT_EQ(row(source), rows.at(i)) << "row " << i;
        EXPECT_EQ(groups.rowOfSource(source), bursa + 3 + i);
    }
    // The open inner group ends with its footer, and the Bursa group with its own.
    const int footer = bursa + 3 + int(rows.size());
    EXPECT_EQ(groups.rowKind(footer), GroupModel::GroupFooter);
    EXPECT_DOUBLE_EQ(groups.data(groups.index(footer, 2), Qt::EditRole).toDouble(),
        raw("SELECT SUM(TUTAR) FROM KONAK WHERE SEHIR = 'Bursa' AND AKTIF = 1")
            .value(0)
            .toDouble());
    EXPECT_EQ(groups.rowKind(footer + 1), GroupModel::GroupFooter);
    // Only the groups shown or opened are loaded, not one query for each possible group.
    EXPECT_LT(groups.loadedGroupCount(), 20);
}

TEST_F(ServerModeModelTest, TheGridSortsFiltersAndTotalsThroughTheModel)
{
    // The guard records the messages shown during the test. The test ends by requiring that there
    // were none.
    MessageRecorderGuard messages;
    GridView view;
    view.setServerModel(&model);
    ASSERT_EQ(view.tableView()->model(), &model);
    ASSERT_EQ(view.columnCount(), 5);
    view.sortByColumn(view.columnOf("TUTAR"), false, Qt::DescendingOrder);
    // A column sort gives the database's order with ID ascending as the tie-breaker.
    EXPECT_EQ(row(0), raw(Columns + " ORDER BY TUTAR DESC, ID LIMIT 1").value(0));
    FilterGroup criteria
        = FilterGroup::leaf(condition("SEHIR", ColumnKind::Text, FilterOperator::Equal, "İzm"));
    view.setFilterCriteria(criteria);
    // The signal is what applies the criteria, so the count is checked after it is emitted.
    emit view.filterBeforeChange();
    EXPECT_EQ(model.rowCount(),
        raw("SELECT COUNT(*) FROM KONAK WHERE SEHIR LIKE 'İzm%'").value(0).toInt());
    view.setColumnSummary("TUTAR", SummaryKind::Sum);
    // The footer sum is taken over the filtered rows only.
    EXPECT_DOUBLE_EQ(view.footerValue("TUTAR").toDouble(),
        raw("SELECT SUM(TUTAR) FROM KONAK WHERE SEHIR LIKE 'İzm%'").value(0).toDouble());
    // Grouping swaps the table's model for a group model whose two closed headers are AKTIF 0 and
    // 1. Clearing the grouping puts the server model back.
    view.setGroupedFields({ "AKTIF" });
    ASSERT_NE(view.tableView()->model(), &model);
    EXPECT_EQ(view.tableView()->model()->rowCount(), 2);
    view.setGroupedFields({});
    EXPECT_EQ(view.tableView()->model(), &model);
    EXPECT_TRUE(messages->texts().isEmpty());
}

TEST_F(ServerModeModelTest, AClassicGridReadsASortedResultToTheEndInOneStatement)
{
    MessageRecorderGuard messages;
    db::Query query;
    query.setConnection(conn);
    query.setSql(QStringLiteral("SELECT ID, TUTAR FROM KONAK ORDER BY TUTAR DESC, ID"));
    query.open();
    db::DataSource source;
    source.setDataSet(&query);
    GridView view;
    view.setDataSource(&source);
    int reads = 0;
    // The view is the connection's context: the count ends with the test.
    QObject::connect(
        conn, &db::Connection::statementStarting, &view, [&](const QString &) { ++reads; });
    // A footer summed here needs every row: they come in one read, not one sort per part.
    view.setColumnSummary("TUTAR", SummaryKind::Sum);
    // Showing a footer with a sum makes the grid fetch every row.
    view.setFooterVisible(true);
    EXPECT_TRUE(query.allFetched());
    EXPECT_EQ(view.tableView()->model()->rowCount(), Rows);
    // All 50,000 rows come in at most one statement.
    EXPECT_LE(reads, 1);
    EXPECT_DOUBLE_EQ(view.footerValue("TUTAR").toDouble(),
        raw("SELECT SUM(TUTAR) FROM KONAK").value(0).toDouble());
    // The last row shown is the first row of the reverse order, TUTAR ascending with ID
    // descending.
    EXPECT_EQ(view.displayText(Rows - 1, 0),
        raw(Columns + " ORDER BY TUTAR, ID DESC LIMIT 1").value(0).section(u'|', 0, 0));

    // A column too narrow for its footer's "Toplam: ..." is widened to show it whole.
    const int tutar = view.columnOf("TUTAR");
    QHeaderView *header = view.tableView()->horizontalHeader();
    view.resize(600, 300);
    view.show();
    // A 30-pixel section is too narrow for the footer's text.
    header->resizeSection(tutar, 30);
    auto *footer = view.findChild<FooterBar *>();
    ASSERT_TRUE(footer);
    // Grabbing the footer forces a paint, and processEvents lets the widening that follows take
    // effect before the width is checked.
    footer->grab();
    QApplication::processEvents();
    EXPECT_GE(header->sectionSize(tutar),
        footer->fontMetrics().horizontalAdvance(view.footerText(tutar)) + 8);
    EXPECT_TRUE(messages->texts().isEmpty());
}

// Records the check boxes the style is asked to draw.
class CheckBoxRecorder : public QProxyStyle
{
public:
    // Records only item-view check indicators, with their rectangle and ticked state, and then
    // draws as usual.
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget) const override
    {
        if (element == PE_IndicatorItemViewItemCheck)
            drawn.append({ option->rect, bool(option->state & State_On) });
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    struct Box
    {
        QRect rect;
        bool ticked;
    };
    // Mutable, because drawPrimitive is const.
    mutable QList<Box> drawn;
};

TEST_F(ServerModeModelTest, EveryCheckBoxIsDrawnFromItsOwnRowAfterASortAndAScroll)
{
    MessageRecorderGuard messages;
    CheckBoxRecorder style;
    GridView view;
    view.resize(700, 500);
    view.setServerModel(&model);
    QTableView *t = view.tableView();
    t->setStyle(&style);
    view.show();
    const int aktif = view.columnOf("AKTIF");
    // The sort makes the drawn rows differ from the table order, so a box drawn from a stale row
    // would show.
    view.sortByColumn(view.columnOf("TUTAR"), false, Qt::AscendingOrder);
    for (const int top : { 0, 1000, 31337 }) {
        SCOPED_TRACE(top);
        t->scrollTo(t->model()->index(top, 0), QAbstractItemView::PositionAtTop);
        // Cleared before each grab, so only this paint's boxes are checked.
        style.drawn.clear();
        t->viewport()->grab();
        int ticked = 0, clear = 0;
        for (const auto &box : std::as_const(style.drawn)) {
            // Each box is mapped to its cell by its centre, and only the AKTIF column may draw
            // one.
            const QModelIndex cell = t->indexAt(box.rect.center());
            ASSERT_EQ(cell.column(), aktif);
            // The tick must match the model's value for that very row.
            EXPECT_EQ(box.ticked, model.value(cell.row(), aktif).toBool()) << cell.row();
            ++(box.ticked ? ticked : clear);
        }
        // A third of the rows are ticked: both kinds are on every page.
        EXPECT_GT(ticked, 0);
        EXPECT_GT(clear, 0);
    }
    // Detaches the recorder from the table before the test's locals go.
    t->setStyle(nullptr);
}

TEST(ServerModeSql, TheReportsOwnOrderByLeavesTheDerivedTable)
{
    struct Case
    {
        const char *sql;
        const char *body;
        const char *orderBy;
    };
    // An ORDER BY inside parentheses, inside a string or after a line comment stays in the body. A
    // line comment gets a trailing line break, so text appended after it is not commented out.
    // Table qualifiers are dropped ("A.X" becomes "X", "[B].[Y]" becomes "[Y]") and a trailing
    // semicolon goes. With TOP, the body keeps its ORDER BY and the order is still reported.
    const Case cases[] = {
        { "SELECT * FROM A", "SELECT * FROM A", "" },
        { "SELECT * FROM A ORDER BY X;", "SELECT * FROM A", "X" },
        { "SELECT A.X, B.Y FROM A JOIN B ON 1=1 order by A.X desc, [B].[Y]",
            "SELECT A.X, B.Y FROM A JOIN B ON 1=1", "X desc, [Y]" },
        { "SELECT * FROM (SELECT TOP 5 * FROM A ORDER BY X) Q",
            "SELECT * FROM (SELECT TOP 5 * FROM A ORDER BY X) Q", "" },
        { "SELECT 'ORDER BY Z' AS T FROM A -- ORDER BY W",
            "SELECT 'ORDER BY Z' AS T FROM A -- ORDER BY W\r\n", "" },
        { "SELECT TOP 10 * FROM A ORDER BY X DESC", "SELECT TOP 10 * FROM A ORDER BY X DESC",
            "X DESC" },

    };
    for (const Case &c : cases) {
        const SplitSelect split = splitOrderBy(QString::fromUtf8(c.sql));
        EXPECT_EQ(split.body.toStdString(), c.body) << c.sql;
        EXPECT_EQ(split.orderBy.toStdString(), c.orderBy) << c.sql;
    }
    // A closing bracket inside a name is doubled.
    EXPECT_EQ(bracketed("A]B"), "[A]]B]");
    // An offset of 400 skips two pages of 200. SQL Server takes OFFSET/FETCH after the ORDER BY,
    // while SQLite takes LIMIT before OFFSET.
    EXPECT_EQ(pagedSql(db::Engine::SqlServer, "SELECT * FROM (Q) T ORDER BY [ID]", 400, 200),
        "SELECT * FROM (Q) T ORDER BY [ID] OFFSET 400 ROWS FETCH NEXT 200 ROWS ONLY");
    EXPECT_EQ(pagedSql(db::Engine::SQLite, "SELECT * FROM (Q) T", 400, 200),
        "SELECT * FROM (Q) T LIMIT 200 OFFSET 400");
}

} // namespace
