/*
 * Tests for the report grid. They cover how a grid layout is written to a designer's text and read
 * back, and how SQL is wrapped for a filter or sort, checked and turned into field lists, lookup
 * columns, captions and page settings, and the report preview. ReportGridTest creates RAPOR_T with
 * two rows, opens a query over its three columns and gives the designer the same connection.
 * newView builds a grid over that open query, so each fixture test calls it only after SetUp has
 * run. Tests that need no database use plain TEST and build their inputs directly.
 */
#include "reporting/ReportGrid.h"
#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/DataSource.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/report/DbDataSource.h"
#include "platform/report/Fr3.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/Application.h"
#include "reporting/ReportDesigner.h"
#include "support/HotelFixture.h"

#include <QPageLayout>
#include <QPageSize>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A result of three columns in the company database and a report grid over it.
struct ReportGridTest : HotelFixture
{
    // The database must be open before the table is created, and the query must be opened before
    // any test calls newView, which builds its columns from the query's fields.
    void SetUp() override
    {
        HotelFixture::SetUp();
        sdm().DB->open();
        // Both rows carry non-ASCII names, so the tests can check encoding and ordering of such
        // text: "Ayşe" and "Işık".
        sdm().DB->execute("CREATE TABLE RAPOR_T (ODANO INTEGER, ADI NVARCHAR(50), TUTAR FLOAT)");
        sdm().DB->execute("INSERT INTO RAPOR_T VALUES (101, 'Ayşe', 10.5)");
        sdm().DB->execute("INSERT INTO RAPOR_T VALUES (102, 'Işık', 20)");
        // The query is constructed with owner as its parent, and each view built in newView uses
        // the same owner.
        query = new db::Query(&owner);
        query->setConnection(sdm().DB);
        query->setSql("SELECT ODANO, ADI, TUTAR FROM RAPOR_T");
        query->open();
        // Lookup columns and the preview use the designer's own connection, so it must point at
        // the same database as the query.
        designer.setCnn(sdm().DB);
    }
    TVorReportGridView *newView()
    {
        // The view comes without columns; CreateGridColumns then adds one per field of the open
        // query, which gives three here.
        TVorReportGridView *view = CreateDatasetGridView(&owner, query);
        view->setObjectName("dbgRapor");
        CreateGridColumns(view);
        return view;
    }
    // Counts the rows of a table through the connection, so a test can show that a statement it
    // passed in was never executed.
    int rows(const QString &table)
    {
        return sdm().DB->scalar("SELECT COUNT(*) FROM " + table).toInt();
    }

    QWidget owner;
    db::Query *query = nullptr;
    TVorReportDesigner designer;
};

// Sets every column property, writes the layout, checks the text's shape, then reads it into a
// second designer and grid and compares them. Writing again from the restored grid must give the
// same bytes.
TEST_F(ReportGridTest, LayoutWrittenAndReadBackEqual)
{
    TVorReportGridView *view = newView();
    ASSERT_EQ(view->Columns.size(), 3);
    TVorGridColumn *oda = view->Column("ODANO");
    TVorGridColumn *adi = view->Column("ADI");
    TVorGridColumn *tutar = view->Column("TUTAR");
    oda->Caption = "Oda Numarası";
    oda->Tag = 1;
    oda->Properties = "TcxLookupComboBoxProperties";
    oda->AlternateCaption = "OTEL";
    oda->KeyFieldNames = "KODU";
    oda->ListFieldNames = "ADI";
    adi->Caption = "Misafir Adı Soyadı — ĞÜŞİÖÇ ğüşıöç";
    adi->Visible = false;
    adi->SortOrder = 2;
    adi->SortIndex = 0;
    tutar->Caption = "Tutar";
    tutar->Width = 140;
    tutar->SortOrder = 1;
    tutar->SortIndex = 1;
    tutar->Properties = "TcxCurrencyEditProperties";
    tutar->DisplayFormat = "#,##0.00";
    tutar->Alignment = 1;
    view->ApplyColumns();
    // The first summary writes the Footer keys (kind 1) and the second the Group keys (kind 4), as
    // the text checked below shows.
    designer.SummaryItems << TVorGridSumItem::CreateItem(tutar->Name, "Toplam: 0.00", 1, 0)
                          << TVorGridSumItem::CreateItem(tutar->Name, "0", 4, 2);
    TVorReportDesigner::SetDefaultValue(designer.DefaultValues(), "ODANO", "100");
    TVorReportDesigner::SetDefaultValue(designer.DefaultValues2(), "ODANO", "199");

    SaveGridLayoutToDesigner(view, &designer);
    const QByteArray written = designer.GridDesign();
    // The layout text begins with a UTF-8 byte-order mark; the three bytes are skipped before the
    // rest is decoded.
    ASSERT_TRUE(written.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(written.mid(3));
    // Width's value is left unchecked for ODANO because the test never sets it.
    EXPECT_TRUE(text.startsWith("[ODANO]\r\nIndex=0\r\nID=1\r\nCaption=Oda Numarası\r\n"
                                "FieldName=ODANO\r\nVisible=1\r\nWidth="));
    EXPECT_TRUE(text.contains("\r\n\r\n[ADI]\r\n")) << "a blank line after each section";
    EXPECT_TRUE(text.endsWith("\r\n\r\n"));
    // Each summary becomes a Kind line and a Format line in the section of the column it sums.
    EXPECT_TRUE(text.contains("Summary.FooterKind=1\r\nSummary.FooterFormat=Toplam: 0.00\r\n"
                              "Summary.GroupKind=4\r\nSummary.GroupFormat=0\r\n"));
    EXPECT_FALSE(text.contains("Summary.GroupFooterKind")) << "only the summaries there are";

    // Another grid over the same result reads it back.
    TVorReportDesigner other;
    // Only the written bytes are handed over, so the restore cannot draw on anything else the
    // first designer holds.
    other.GridDesign() = written;
    TVorReportGridView *restored = newView();
    ASSERT_TRUE(RestoreGridLayoutFromDesigner(restored, &other));
    ASSERT_EQ(restored->Columns.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const TVorGridColumn &a = view->Columns.at(i);
        const TVorGridColumn &b = restored->Columns.at(i);
        SCOPED_TRACE(a.FieldName.toStdString());
        EXPECT_EQ(b.FieldName, a.FieldName);
        EXPECT_EQ(b.Caption, a.Caption);
        EXPECT_EQ(b.Visible, a.Visible);
        EXPECT_EQ(b.SortOrder, a.SortOrder);
        EXPECT_EQ(b.SortIndex, a.SortIndex);
        EXPECT_EQ(b.Tag, a.Tag);
        EXPECT_EQ(b.AlternateCaption, a.AlternateCaption);
        EXPECT_EQ(b.Properties, a.Properties);
        EXPECT_EQ(b.KeyFieldNames, a.KeyFieldNames);
        EXPECT_EQ(b.ListFieldNames, a.ListFieldNames);
        EXPECT_EQ(b.DisplayFormat, a.DisplayFormat);
        EXPECT_EQ(b.Alignment, a.Alignment);
    }
    EXPECT_EQ(restored->Column("TUTAR")->Width, 140);
    EXPECT_EQ(other.SummaryItems, designer.SummaryItems);
    EXPECT_EQ(other.DefaultValues().value(0), (QPair<QString, QString>("ODANO", "100")));
    EXPECT_EQ(other.DefaultValues2().value(0), (QPair<QString, QString>("ODANO", "199")));
    // Only ODANO was given a default, yet three entries come back, one per column.
    EXPECT_EQ(other.DefaultValues().size(), 3) << "every column's entry, empty ones too";

    // The grid itself shows what the layout says.
    EXPECT_EQ(restored->model()->headerData(restored->columnOf("ADI"), Qt::Horizontal).toString(),
        "Misafir Adı Soyadı — ĞÜŞİÖÇ ğüşıöç");
    EXPECT_FALSE(restored->columnVisible(restored->columnOf("ADI")));
    // ADI has SortIndex 0 and SortOrder 2, so it comes first and descending; TUTAR has SortIndex 1
    // and SortOrder 1, so it comes second and ascending.
    ASSERT_EQ(restored->sortedColumns().size(), 2);
    EXPECT_EQ(restored->sortedColumns().at(0).fieldName, "ADI");
    EXPECT_TRUE(restored->sortedColumns().at(0).descending);
    // A descending column is written as "NAME DESC " with a trailing space, so the list reads "ADI
    // DESC ,TUTAR".
    EXPECT_EQ(GetGridSortSql(restored), "ADI DESC ,TUTAR");
    // FooterKind 1 on TUTAR shows as a sum in the footer, and a footer summary makes the footer
    // visible.
    EXPECT_EQ(restored->columnSummary("TUTAR"), grid::SummaryKind::Sum);
    EXPECT_TRUE(restored->footerVisible());

    // Written again from the restored grid: the same text.
    SaveGridLayoutToDesigner(restored, &other);
    // Compares decoded strings, so a difference in any byte, the mark included, fails the check.
    EXPECT_EQ(QString::fromUtf8(other.GridDesign()), QString::fromUtf8(written));
}

TEST_F(ReportGridTest, IndexKeyMovesColumnsAndMissingFieldsGoWhenDataIsOpen)
{
    // The layout names TUTAR at Index 0 and ESKI_ALAN at Index 1; ESKI_ALAN is not a field of the
    // query.
    designer.GridDesign() = "\xEF\xBB\xBF[TUTAR]\r\nIndex=0\r\nCaption=Tutar\r\n\r\n"
                            "[ESKI_ALAN]\r\nIndex=1\r\nCaption=Eski\r\n\r\n";
    TVorReportGridView *view = newView();
    ASSERT_TRUE(RestoreGridLayoutFromDesigner(view, &designer));
    QStringList order;
    for (const TVorGridColumn &c : view->Columns)
        order << c.FieldName + (c.Bound ? "" : "?");
    // Layout sections come first in their Index order, and the query's other fields follow in
    // their own order.
    EXPECT_EQ(order, QStringList({ "TUTAR", "ESKI_ALAN?", "ODANO", "ADI" }));
    EXPECT_EQ(
        view->model()->headerData(view->columnOf("TUTAR"), Qt::Horizontal).toString(), "Tutar");
    // Dropping unbound columns leaves only the query's three fields.
    RemoveUnboundGridColumns(view);
    EXPECT_EQ(view->ColumnIndex("ESKI_ALAN"), -1);
    EXPECT_EQ(view->Columns.size(), 3);
}

// A stored layout that cannot be parsed must survive loading, a failed restore and a save made for
// another reason. The byte array is built with an explicit length, so its zero bytes stay in it.
TEST_F(ReportGridTest, UnreadableOldLayoutIsKeptUntouched)
{
    // A layout the Windows grid stored as a binary stream.
    const QByteArray old("TPF0\x00\x01\x02\xFF\xFE"
                         "cxGridDBTableView\x00\x10",
        29);
    // The report is saved to the database and loaded back by the text form of its id, so the check
    // covers storage as well as memory.
    auto report = TVorReportDesigner::CreateNewReport(1, "Eski", {});
    report->setCnn(sdm().DB);
    report->setCnnList(sdm().DB);
    report->GridDesign() = old;
    report->SaveReport();

    TVorReportDesigner loaded;
    loaded.setCnnList(sdm().DB);
    loaded.LoadReport(GuidText(report->ReportId()), false);
    ASSERT_EQ(loaded.GridDesign(), old);
    TVorReportGridView *view = newView();
    // Cleared here, so the only message recorded is the one from the failed restore.
    recorder().clear();
    // The restore returns false, shows one message and leaves the grid with its default columns
    // from newView.
    EXPECT_FALSE(RestoreGridLayoutFromDesigner(view, &loaded));
    EXPECT_EQ(recorder().texts(),
        QStringList { "Grid tasarımı okunamadı; varsayılan görünüm kullanılıyor." });
    EXPECT_EQ(loaded.GridDesign(), old);
    EXPECT_EQ(view->Columns.size(), 3) << "the default layout";

    // Saving the definition for another reason writes the old text back as it was.
    loaded.setReportCaption("Eski (düzeltildi)");
    // Changing only the caption and saving must not rewrite the layout bytes.
    loaded.SaveReport();
    TVorReportDesigner again;
    again.setCnnList(sdm().DB);
    again.LoadReport(GuidText(report->ReportId()), false);
    EXPECT_EQ(again.GridDesign(), old);

    // Only a layout the user saves replaces it.
    SaveGridLayoutToDesigner(view, &again);
    // An explicit layout save replaces the old bytes with text that starts with the mark and the
    // first column's section.
    EXPECT_TRUE(again.GridDesign().startsWith("\xEF\xBB\xBF[ODANO]"));
}

// Index 1 gets SortOrder 2 and so is written with DESC. Sorting by the number keeps F10 and F11
// after F9, where a text sort would put them after F1.
TEST(ReportGridSort, SortedColumnsComeOutInIndexOrder)
{
    QList<TVorGridColumn> columns;
    // Twelve sorted columns in scrambled order; indexes 10 and 11 must follow 9.
    const int indexes[] = { 11, 3, 0, 10, 7, 1, 9, 2, 5, 8, 4, 6 };
    for (int i = 0; i < 12; ++i) {
        TVorGridColumn c;
        c.FieldName = QString("F%1").arg(indexes[i]);
        c.SortOrder = indexes[i] == 1 ? 2 : 1;
        c.SortIndex = indexes[i];
        columns << c;
    }
    TVorGridColumn unsorted;
    unsorted.FieldName = "X";
    // The column without sort settings is left out; a list holding only it gives an empty string.
    columns << unsorted;
    EXPECT_EQ(GetGridSortSql(columns), "F0,F1 DESC ,F2,F3,F4,F5,F6,F7,F8,F9,F10,F11");
    EXPECT_EQ(GetGridSortSql(QList<TVorGridColumn> { unsorted }), "");
}

TEST(ReportGridSql, WrappersAsGivenPerEngine)
{
    const QString sql = "SELECT * FROM RES";
    // On SqlServer the wrapper adds TOP 100 PERCENT and names the derived table T. The filter goes
    // in exactly as given, spaces included, followed by one space.
    EXPECT_EQ(WrapSqlWithFilter(sql, "  ( 1=1  AND (ODANO = '101') )", db::Engine::SqlServer),
        "SELECT TOP 100 PERCENT * FROM (SELECT * FROM RES) T WHERE   ( 1=1  AND (ODANO = '101') "
        ") ");
    EXPECT_EQ(WrapSqlWithFilter(sql, "(A=1)", db::Engine::SQLite),
        "SELECT * FROM (SELECT * FROM RES) T WHERE (A=1) ");
    // A filter that is only whitespace returns the statement unchanged.
    EXPECT_EQ(WrapSqlWithFilter(sql, "  ", db::Engine::SqlServer), sql);
    // The order wrapper adds no trailing space, unlike the filter wrapper.
    EXPECT_EQ(WrapSqlWithOrder(sql, "ADI DESC ,ODANO", db::Engine::SqlServer),
        "SELECT TOP 100 PERCENT * FROM (SELECT * FROM RES) T ORDER BY ADI DESC ,ODANO");
    EXPECT_EQ(WrapSqlWithOrder(sql, "ODANO", db::Engine::SQLite),
        "SELECT * FROM (SELECT * FROM RES) T ORDER BY ODANO");
    EXPECT_EQ(WrapSqlWithOrder(sql, "", db::Engine::SQLite), sql);
    // A comment on the last line must not swallow the closing bracket.
    EXPECT_EQ(WrapSqlWithOrder("SELECT 1 AS A -- tek\r\n", "A", db::Engine::SQLite),
        "SELECT * FROM (SELECT 1 AS A -- tek\r\n) T ORDER BY A");
    // When the text ends in a line comment with no line break, a CRLF is added before the closing
    // bracket, so the comment cannot swallow it.
    EXPECT_EQ(WrapSqlWithOrder("SELECT 1 AS A -- tek", "A", db::Engine::SQLite),
        "SELECT * FROM (SELECT 1 AS A -- tek\r\n) T ORDER BY A");
    // The report's own text goes in as stored; only a closing ';' would end it inside.
    EXPECT_EQ(WrapSqlWithFilter("SELECT * FROM RES \r\n", "(A=1)", db::Engine::SqlServer),
        "SELECT TOP 100 PERCENT * FROM (SELECT * FROM RES \r\n) T WHERE (A=1) ");
    // The ';' is removed together with the whitespace and CRLF around it, giving "SELECT * FROM
    // RES".
    EXPECT_EQ(WrapSqlWithFilter("SELECT * FROM RES ; \r\n", "(A=1)", db::Engine::SQLite),
        "SELECT * FROM (SELECT * FROM RES) T WHERE (A=1) ");
    // The server refuses a derived table whose columns share a name: said in words first, on
    // both engines, and nothing is wrapped without a filter or an order.
    const QString twice = "SELECT K.ID, R.ID, R.ADI FROM K JOIN R ON R.KNO = K.ID";
    // Each lambda is held in its own std::function, so the initializer list has one element type.
    for (const db::Engine engine : { db::Engine::SqlServer, db::Engine::SQLite }) {
        for (const auto &wrap : { std::function([&] { WrapSqlWithFilter(twice, "(1=1)", engine); }),
                 std::function([&] { WrapSqlWithOrder(twice, "ADI", engine); }) }) {
            try {
                wrap();
                ADD_FAILURE() << "wrapped";
            } catch (const db::Error &e) {
                // Both wrappers throw a db::Error whose server message names the repeated column
                // ID.
                EXPECT_TRUE(e.serverMessage().contains("aynı adlı birden çok sütun var: ID."))
                    << e.serverMessage().toStdString();
            }
        }
        // With a blank filter nothing is wrapped, so the duplicate names pass without an error.
        EXPECT_EQ(WrapSqlWithFilter(twice, " ", engine), twice);
    }
}

TEST_F(ReportGridTest, TheReportsOwnOrderByNeverStaysInsideTheDerivedTable)
{
    // SQL Server refuses an ORDER BY in a derived table (Msg 1033): the filter's wrapper moves
    // it outside, and the grid's sort takes its place.
    const QString sql = "SELECT R.ODANO, R.ADI FROM RAPOR_T R ORDER BY R.ODANO DESC";
    // The inner ORDER BY R.ODANO DESC moves outside without its R. qualifier, because outside the
    // derived table the column is only ODANO.
    const QString filtered = WrapSqlWithFilter(sql, "(ODANO > 0)", db::Engine::SqlServer);
    EXPECT_EQ(filtered,
        "SELECT TOP 100 PERCENT * FROM (SELECT R.ODANO, R.ADI FROM RAPOR_T R) T WHERE (ODANO > 0) "
        "ORDER BY ODANO DESC");
    // Wrapping the filtered text for the grid's sort drops its outer ORDER BY, and ADI takes its
    // place.
    EXPECT_EQ(WrapSqlWithOrder(filtered, "ADI", db::Engine::SqlServer),
        "SELECT TOP 100 PERCENT * FROM (SELECT TOP 100 PERCENT * FROM (SELECT R.ODANO, R.ADI "
        "FROM RAPOR_T R) T WHERE (ODANO > 0)) T ORDER BY ADI");
    // SQLite also gets the inner ORDER BY removed, but no TOP is added.
    EXPECT_EQ(WrapSqlWithOrder(sql, "ADI", db::Engine::SQLite),
        "SELECT * FROM (SELECT R.ODANO, R.ADI FROM RAPOR_T R) T ORDER BY ADI");
    // A TOP that picks rows keeps the order that picks them.
    EXPECT_EQ(WrapSqlWithFilter(
                  "SELECT TOP 1 * FROM RAPOR_T ORDER BY ODANO", "(1=1)", db::Engine::SqlServer),
        "SELECT TOP 100 PERCENT * FROM (SELECT TOP 1 * FROM RAPOR_T ORDER BY ODANO) T WHERE (1=1) "
        "ORDER BY ODANO");
    // And the texts run, in the order asked.
    db::Query q;
    q.setConnection(sdm().DB);
    // The outer ORDER BY ODANO DESC puts 102 first, ahead of 101.
    q.setSql(WrapSqlWithFilter(sql, "(ODANO > 0)", db::Engine::SQLite));
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName("ODANO")->asInteger(), 102);
    q.close();
    // Descending text order puts "Işık" before "Ayşe", since 'I' sorts after 'A'.
    q.setSql(WrapSqlWithOrder(sql, "ADI DESC", db::Engine::SQLite));
    q.open();
    EXPECT_EQ(q.fieldByName("ADI")->asString(), "Işık");
    q.close();

    // An order on a column the report does not show comes along for the outer query alone.
    const QString unseen = "SELECT R.ADI FROM RAPOR_T R ORDER BY R.TUTAR DESC";
    // TUTAR is added to the inner select under its own name for the outer ORDER BY, while the
    // outer select lists only [ADI].
    EXPECT_EQ(WrapSqlWithFilter(unseen, "(ADI <> '')", db::Engine::SqlServer),
        "SELECT TOP 100 PERCENT [ADI] FROM (SELECT R.ADI, R.TUTAR AS [TUTAR] FROM RAPOR_T R) T "
        "WHERE (ADI <> '') ORDER BY [TUTAR] DESC");
    q.setSql(WrapSqlWithFilter(unseen, "(ADI <> '')", db::Engine::SQLite));
    q.open();
    // One field only, and TUTAR 20 before 10.5 puts "Işık" first.
    EXPECT_EQ(q.fieldCount(), 1);
    EXPECT_EQ(q.fieldByName("ADI")->asString(), "Işık");
}

TEST_F(ReportGridTest, SqlIsCheckedByPreparingItNeverRun)
{
    // Statements are only prepared: the INSERT counts as valid, yet the row count stays at two.
    EXPECT_TRUE(IsSqlValid("SELECT ODANO FROM RAPOR_T", sdm().DB));
    EXPECT_TRUE(IsSqlValid("INSERT INTO RAPOR_T (ODANO) VALUES (999)", sdm().DB));
    EXPECT_EQ(rows("RAPOR_T"), 2) << "checking ran nothing";
    // A leading line comment does not make the text invalid.
    EXPECT_TRUE(IsSqlValid("--- yorum\r\nSELECT 1", sdm().DB));
    EXPECT_FALSE(IsSqlValid("SELEC ODANO FROM RAPOR_T", sdm().DB));
    EXPECT_FALSE(IsSqlValid("SELECT * FROM YOK_TABLO", sdm().DB));
    // Two statements in one text fail, just as bad syntax, a missing table or an empty text do.
    EXPECT_FALSE(IsSqlValid("SELECT 1; DELETE FROM RAPOR_T", sdm().DB));
    EXPECT_FALSE(IsSqlValid("", sdm().DB));
    EXPECT_FALSE(IsSingleSelect("DELETE FROM RAPOR_T", sdm().DB));
    // IsSingleSelect accepts a SELECT that uses TOP and refuses a DELETE.
    EXPECT_TRUE(IsSingleSelect("SELECT TOP 5 ODANO FROM RAPOR_T", sdm().DB));
    EXPECT_EQ(rows("RAPOR_T"), 2);

    // The field list uses the alias where there is one, bracketed non-ASCII names included, and
    // the bare column name otherwise.
    EXPECT_EQ(GetSqlFieldList(
                  "SELECT ODANO, ADI AS [Misafir Adı], TUTAR*2 AS CIFT FROM RAPOR_T", sdm().DB),
        QStringList({ "ODANO", "Misafir Adı", "CIFT" }));
    // Unlike IsSqlValid, the field list throws a db::Error when the text does not prepare.
    EXPECT_THROW(GetSqlFieldList("SELECT * FROM YOK_TABLO", sdm().DB), db::Error);
}

// The designer's field list of a statement that does not prepare: the user reads what failed in
// words; the server's text, the database file and the statement are the details.
TEST_F(ReportGridTest, AFieldListThatFailsSaysWhyInWords)
{
    const struct
    {
        // The statement given to GetSqlFieldList.
        const char *sql;
        // The exact text the user is shown.
        const char *shown;
        // Part of the server's own message, which must appear only in the details.
        const char *server;
    } cases[] = {
        { "SELECT * FROM YOK_TABLO", "Veritabanında YOK_TABLO tablosu bulunamadı.",
            "no such table: YOK_TABLO" },
        { "SELEC ODANO FROM RAPOR_T", "Veritabanı işlemi yapılamadı.", "syntax error" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        recorder().clear();
        // guarded runs the call and turns the thrown error into exactly one message, as the next
        // line checks.
        ui::guarded([&] { GetSqlFieldList(c.sql, sdm().DB); });
        ASSERT_EQ(recorder().messages.size(), 1);
        const ui::MessageRequest &m = recorder().messages.front();
        // A missing table gets a message naming the table; a syntax error gets a general one.
        EXPECT_EQ(m.text, QString::fromUtf8(c.shown));
        for (const QString &hidden :
            { QString::fromUtf8(c.server), QStringLiteral("[SQLite"), QString::fromUtf8(c.sql) }) {
            EXPECT_FALSE(m.text.contains(hidden)) << m.text.toStdString();
            EXPECT_TRUE(m.details.contains(hidden)) << m.details.toStdString();
        }
        // The details also name the connection's source, so the database in use can be identified.
        EXPECT_TRUE(m.details.contains(sdm().DB->sourceName())) << m.details.toStdString();
    }
}

TEST_F(ReportGridTest, LookupColumnsRunOneSelectOnly)
{
    struct Case
    {
        const char *source;
        const char *keys;
        const char *list;
        const char *sql;
    };
    // A bare source gives "SELECT keys,list FROM source" with no space after the comma. A padded
    // source is trimmed, and an empty list gives SELECT *. A full SELECT is used as written.
    const Case cases[] = {
        { "OTEL", "KODU", "ADI", "SELECT KODU,ADI FROM OTEL" },
        { " OTEL ", "KODU", "", "SELECT * FROM OTEL" },
        { "select KODU, ADI from OTEL", "KODU", "ADI", "select KODU, ADI from OTEL" },
    };
    for (const Case &c : cases) {
        TVorGridColumn column;
        column.AlternateCaption = c.source;
        column.KeyFieldNames = c.keys;
        column.ListFieldNames = c.list;
        EXPECT_EQ(LookupColumnSql(column), c.sql) << c.source;
    }

    sdm().DB->execute("CREATE TABLE ODATIP (KODU NVARCHAR(5), ADI NVARCHAR(30))");
    sdm().DB->execute("INSERT INTO ODATIP VALUES ('101', 'Deniz Manzaralı')");
    TVorReportGridView *view = newView();
    TVorGridColumn *oda = view->Column("ODANO");
    oda->Caption = "Oda";
    oda->Properties = "TcxLookupComboBoxProperties";
    // ODATIP keys are text ('101') while ODANO holds integers; the lookup still has to match them.
    oda->AlternateCaption = "ODATIP";
    oda->KeyFieldNames = "KODU";
    oda->ListFieldNames = "ADI";
    TVorGridColumn *adi = view->Column("ADI");
    adi->Caption = "Misafir";
    adi->Properties = "TcxLookupComboBoxProperties";
    // With no key or list names this becomes "SELECT * FROM ODATIP; DELETE FROM RAPOR_T", which
    // must be refused and never run.
    adi->AlternateCaption = "ODATIP; DELETE FROM RAPOR_T";
    recorder().clear();
    PrepareLookupColumns(view, &designer);
    EXPECT_EQ(view->LookupText("ODANO", "101"), "Deniz Manzaralı");
    // A key with no row in the list is shown as the key itself.
    EXPECT_EQ(view->LookupText("ODANO", "999"), "999");
    // The grid's cells show the list text.
    QAbstractItemDelegate *cells
        = view->tableView()->itemDelegateForColumn(view->columnOf("ODANO"));
    ASSERT_TRUE(dynamic_cast<QStyledItemDelegate *>(cells));
    EXPECT_EQ(
        static_cast<QStyledItemDelegate *>(cells)->displayText(101, QLocale()), "Deniz Manzaralı");
    // The refusal is reported once, with the column's caption and the generated SQL.
    EXPECT_EQ(recorder().texts(),
        QStringList { "Misafir için oluşturulan SQL: Rapor SQL'i yalnızca okuyabilir\n\nSELECT * "
                      "FROM ODATIP; DELETE FROM RAPOR_T" });
    // Two rows prove the DELETE never ran.
    EXPECT_EQ(rows("RAPOR_T"), 2);
    ASSERT_TRUE(view->LookupSource("ADI")) << "bound, though its list stays closed";
    EXPECT_FALSE(view->LookupSource("ADI")->dataSet()->active());
    // Each lookup's dataset and data source are registered in the designer under the field name
    // and the column's ID, and FreeAllDatasets removes them.
    EXPECT_TRUE(designer.FindDataSetByName(QString("Q_ODANO_%1").arg(oda->ID)));
    EXPECT_TRUE(designer.FindDataSourceByName(QString("DS_ODANO_%1").arg(oda->ID)));
    designer.FreeAllDatasets();
    EXPECT_FALSE(designer.FindDataSetByName(QString("Q_ODANO_%1").arg(oda->ID)));
}

TEST(ReportGridNames, ReadableCaptions)
{
    // Underscores become spaces, two underscores giving two spaces. Each word keeps its first
    // letter and lowercases the rest, so "MISAFIR ADI" gives "Misafir Adi". A trailing underscore
    // stays, so "ODA_" gives "Oda_".
    const std::pair<const char *, const char *> cases[]
        = { { "ODA_NO", "Oda No" }, { "ODA_", "Oda_" }, { "MISAFIR ADI", "Misafir Adi" },
              { "_X", " X" }, { "1_KAT", "1 Kat" }, { "", "" }, { "A__B", "A  B" } };
    for (const auto &[name, readable] : cases)
        EXPECT_EQ(ReadableName(QString::fromUtf8(name)), QString::fromUtf8(readable)) << name;
}

TEST(ReportGridPage, PageSettingsRoundTripAndForeignOnesAreIgnored)
{
    // Landscape A4 with margins that differ on three sides, so orientation, size and each margin
    // are each checked.
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Landscape,
        QMarginsF(10, 12.5, 10, 20), QPageLayout::Millimeter);
    TVorReportDesigner designer;
    designer.PreviewDesign() = PageDesignOf(a4);
    QPageLayout read;
    ASSERT_TRUE(LoadPageDesign(read, &designer));
    EXPECT_EQ(read.orientation(), QPageLayout::Landscape);
    EXPECT_TRUE(read.pageSize().isEquivalentTo(a4.pageSize()));
    EXPECT_EQ(read.margins(QPageLayout::Millimeter), a4.margins(QPageLayout::Millimeter));

    QPageLayout untouched = a4;
    // Bytes that are not a page design make LoadPageDesign return false and leave the layout
    // unchanged.
    designer.PreviewDesign() = QByteArray("\x00\x01TdxPrintSettings....", 22);
    EXPECT_FALSE(LoadPageDesign(untouched, &designer));
    EXPECT_TRUE(untouched.isEquivalentTo(a4));
}

} // namespace

namespace {

TEST_F(ReportGridTest, ReportDesignIsShownOverTheReportsData)
{
    designer.SetReportSql("SELECT ODANO, ADI FROM RAPOR_T WHERE 1=1");
    // Without a stored design no window is returned.
    EXPECT_EQ(designer.PreviewAsFastReport(&owner), nullptr) << "no design stored";
    designer.FastReportDesign() = report::writeDesign(report::emptyDesign());
    // Showing the preview opens the designer's query over the report SQL, and the report dataset
    // wraps that query with its two rows.
    report::PreviewWindow *shown = designer.PreviewAsFastReport(&owner);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(designer.AdoQuery()->active());
    EXPECT_EQ(designer.FRDataSet()->recordCount(), 2);
    EXPECT_EQ(designer.FRDataSet()->dataSet(), designer.AdoQuery());

    auto *own = new report::PreviewWindow(&owner);
    // Once a preview object has been set, the same object is returned.
    designer.SetFrxPreviewObject(own);
    EXPECT_EQ(designer.PreviewAsFastReport(&owner), own);
}

TEST_F(ReportGridTest, AStoredDesignPrintsTheUserAsTheStationsReportsDo)
{
    // A design made for the station's own reports names the user ([USER]) and reads "frDB";
    // the tool's preview stopped on the first ("Bilinmeyen ad: USER") and left the second empty.
    sdm().User = QStringLiteral("KASIYER7");
    designer.SetReportSql("SELECT ODANO, ADI FROM RAPOR_T");
    // The design reads the dataset frDB and prints [USER]. The &#34; entities are XML quotes
    // around the field name ADI.
    designer.FastReportDesign() = QByteArray(R"FR3(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.15">
  <Datasets>
    <item DataSet="frxListe" DataSetName="frDB"/>
  </Datasets>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297">
    <TfrxReportTitle Name="ReportTitle1" Height="20" Left="0" Top="0" Width="700">
      <TfrxMemoView Name="Yazan" Left="0" Top="0" Width="300" Height="18" Text="Yazdıran: [USER]"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Height="18" Left="0" Top="40" Width="700" DataSet="frxListe" DataSetName="frDB" RowCount="0">
      <TfrxMemoView Name="Ad" Left="0" Top="0" Width="300" Height="18" Text="Misafir [frDB.&#34;ADI&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>)FR3");
    recorder().clear();
    report::PreviewWindow *shown = designer.PreviewAsFastReport(&owner);
    ASSERT_TRUE(shown);
    // Any message would mean a name in the design could not be resolved.
    EXPECT_TRUE(recorder().messages.isEmpty()) << recorder().texts().join("|").toStdString();
    EXPECT_FALSE(shown->report().stopped);
    // [USER] is filled from sdm().User, set above.
    EXPECT_TRUE(shown->find(QStringLiteral("Yazdıran: KASIYER7")));
    // Its one dataset, named as the station's reports name it, is the definition's rows.
    EXPECT_TRUE(shown->find(QStringLiteral("Misafir Işık")));
}

} // namespace
