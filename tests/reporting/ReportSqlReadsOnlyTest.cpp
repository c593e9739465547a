// A report's SQL and its lookup columns' sources come with the definition, from the central
// store too: the filter frame learning the fields, the designer's query and a lookup column run
// them only when they read, and a refused text changes nothing.

#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/DataSource.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "reporting/ReportDesigner.h"
#include "reporting/ReportGrid.h"
#include "reporting/frmFilter.h"
#include "support/HotelFixture.h"

#include <gtest/gtest.h>

namespace {

struct ReportSqlReadsOnly : HotelFixture
{
    void SetUp() override
    {
        HotelFixture::SetUp();
        db = sdm().DB;
        db->open();
        db->execute("CREATE TABLE BIG (ID INTEGER PRIMARY KEY, ADI NVARCHAR(20))");
        for (int id = 1; id <= 50; ++id)
            db->execute("INSERT INTO BIG VALUES (?, ?)", { id, QStringLiteral("K%1").arg(id) });
        designer.setCnn(db);
        designer.setCnnList(db);
        designer.setReportCaption(QStringLiteral("Büyük"));
    }
    // True only while BIG still holds all 50 rows, no row has ADI 'X' and no table YENI exists.
    // These are the three traces the refused cases would leave: a DELETE, an UPDATE and a CREATE
    // TABLE AS.
    bool whole()
    {
        return db->scalar("SELECT COUNT(*) FROM BIG").toInt() == 50
            && db->scalar("SELECT COUNT(*) FROM BIG WHERE ADI = 'X'").toInt() == 0
            && !db->tableExists("YENI");
    }

    TVorlaneDB *db = nullptr;
    TVorReportDesigner designer;
};

// One SQL text and what it must yield: a row count when it only reads, or -1 when it must be
// refused.
struct Case
{
    const char *sql;
    int rows; // -1: refused
};

// The refused texts hide a write in several ways: alone, after a separator, after a line comment
// that ends before the separator, after a string literal that opens a block comment, or inside a
// WITH. The last two only read. Worked example: the WITH over IDs 1..50 with ID < 30 keeps IDs
// 1..29, so 29 rows.
const Case cases[] = {
    { "DELETE FROM BIG WHERE ID < 30", -1 },
    { "UPDATE BIG SET ADI = 'X'", -1 },
    { "SELECT ID, ADI FROM BIG; DELETE FROM BIG WHERE ID < 30", -1 },
    { "SELECT ID, ADI FROM BIG -- yorum\n; DELETE FROM BIG WHERE ID < 30", -1 },
    { "SELECT '/*' AS ID, ADI FROM BIG; DELETE FROM BIG WHERE ID < 30 --*/", -1 },
    { "WITH x AS (SELECT ID FROM BIG) DELETE FROM BIG WHERE ID IN (SELECT ID FROM x)", -1 },
    { "CREATE TABLE YENI AS SELECT ID, ADI FROM BIG", -1 },
    { "WITH x AS (SELECT ID, ADI FROM BIG WHERE ID < 30) SELECT ID, ADI FROM x", 29 },
    { "SELECT ID, ADI FROM BIG ORDER BY ADI", 50 },
};

// For a reading SQL the frame must learn exactly two fields: ID as an integer and ADI as a wide
// string. For a refused SQL it must report the refusal text and learn no field.
TEST_F(ReportSqlReadsOnly, TheFilterFrameLearnsFieldsOnlyOfAReportThatReads)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        designer.SetReportSql(QString::fromUtf8(c.sql));
        // A new frame for each case, so fields learned in an earlier case cannot carry over into a
        // refused one.
        TfrmFilter frame;
        frame.PrepareFilter(&designer);
        if (c.rows >= 0) {
            EXPECT_EQ(frame.PrepareError(), "");
            ASSERT_EQ(frame.Fields().size(), 2);
            EXPECT_EQ(frame.Fields()[0].name, "ID");
            EXPECT_EQ(frame.Fields()[0].type, db::ftInteger);
            EXPECT_EQ(frame.Fields()[1].type, db::ftWideString);
        } else {
            EXPECT_EQ(frame.PrepareError(), "Rapor SQL'i yalnızca okuyabilir");
            EXPECT_TRUE(frame.Fields().isEmpty());
        }
        EXPECT_TRUE(whole());
    }
}

// A reading SQL opens the designer's own query with its row count. A refused one must throw
// db::Error with the refusal text and leave the query inactive.
TEST_F(ReportSqlReadsOnly, TheDesignersQueryOpensOnlyAReportThatReads)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        designer.SetReportSql(QString::fromUtf8(c.sql));
        if (c.rows >= 0) {
            designer.PrepareAdoQuery();
            EXPECT_EQ(designer.AdoQuery()->recordCount(), c.rows);
        } else {
            try {
                designer.PrepareAdoQuery();
                // Reached only when PrepareAdoQuery returned for a refused text instead of
                // throwing.
                ADD_FAILURE() << "opened";
            } catch (const db::Error &e) {
                EXPECT_EQ(e.serverMessage(), "Rapor SQL'i yalnızca okuyabilir");
            }
            EXPECT_FALSE(designer.AdoQuery()->active());
        }
        // A query handed to the designer (the result window's) is held to the same rule.
        db::Query given;
        given.setConnection(db);
        // The designer is given an outside query. A refused text must still throw when that query
        // is prepared.
        designer.SetAdoQuery(&given);
        if (c.rows < 0) {
            EXPECT_THROW(designer.PrepareAdoQuery(), db::Error);
        }
        // The given query is a local that dies at the end of each iteration, so the designer's
        // pointer to it is dropped here.
        designer.SetAdoQuery(nullptr);
        EXPECT_TRUE(whole());
    }
}

// The report SQL itself reads. Only the lookup column's source changes from case to case.
TEST_F(ReportSqlReadsOnly, ALookupColumnListsOnlyFromASourceThatReads)
{
    designer.SetReportSql("SELECT ID, ADI FROM BIG");
    for (const Case &c : cases) {
        if (QByteArray(c.sql).contains('\n'))
            continue; // a layout's entry is one line
        SCOPED_TRACE(c.sql);
        TVorGridColumn column;
        column.FieldName = "ID";
        column.Caption = "Kod";
        column.Properties = "TcxLookupComboBoxProperties";
        column.KeyFieldNames = "ID";
        column.ListFieldNames = "ADI";
        // The case's SQL goes into AlternateCaption, which here carries the lookup's source text.
        column.AlternateCaption = QString::fromUtf8(c.sql);
        // The layout is written and read back, so the column reaches PrepareLookupColumns the way
        // a stored definition would.
        designer.GridDesign() = WriteGridLayout({ column }, {});
        TVorReportColumns columns;
        ReadGridLayoutFromDesigner(&columns, &designer);
        // Cleared so that only messages from PrepareLookupColumns are seen. A refused source must
        // leave at least one message and an inactive list; a reading source must leave none.
        recorder().clear();
        PrepareLookupColumns(&columns, &designer);
        db::DataSource *list = columns.LookupSource("ID");
        ASSERT_TRUE(list);
        EXPECT_EQ(list->dataSet()->active(), c.rows >= 0);
        EXPECT_EQ(recorder().texts().isEmpty(), c.rows >= 0)
            << recorder().texts().join('|').toStdString();
        if (c.rows >= 0) {
            // Key 7 lists as "K7" because SetUp stored each ADI as "K" followed by its ID.
            EXPECT_EQ(columns.LookupText("ID", 7), "K7");
        }
        EXPECT_TRUE(whole());
    }
}

} // namespace
