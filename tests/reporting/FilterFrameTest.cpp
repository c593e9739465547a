// The filter frame over a report of the company database: the rows the layout offers, the
// editors by column kind and field type, default values, Up/Down stepping, the WHERE it builds
// (and what that WHERE selects), the free condition's right, copies between frames, bad input.

#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/Query.h"
#include "platform/sys/FormatSettings.h"
#include "platform/ui/SilentAbort.h"
#include "reporting/ReportDesigner.h"
#include "reporting/ReportGrid.h"
#include "reporting/frmFilterUi.h"
#include "tests/reporting/ReportingFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

// Drives the report filter frame TfrmFilter over a SQLite table SATIS of four sales rows. Each
// test writes grid columns into a TVorReportDesigner's layout, calls PrepareFilter so the frame
// reads the report's SQL, caption and layout, and then fills row editors through ChooseField and
// SetEditorValue. GetWhere is compared as text and is also run, wrapped around the report SQL by
// WrapSqlWithFilter, so the IDs it selects show whether its literals compare correctly. A refusal
// is a thrown ui::SilentAbort with one message captured by recorder(). column builds one layout
// column from plain strings, and a Tag of 1 asks for the column to take a filter row.
TVorGridColumn column(const char *field, const char *caption, int tag = 0,
    const char *properties = "", const char *default1 = "", const char *default2 = "")
{
    TVorGridColumn c;
    c.FieldName = QString::fromUtf8(field);
    c.Name = QStringLiteral("col") + c.FieldName;
    c.Caption = QString::fromUtf8(caption);
    c.Tag = tag;
    c.Properties = QString::fromUtf8(properties);
    c.DefaultValue1 = QString::fromUtf8(default1);
    c.DefaultValue2 = QString::fromUtf8(default2);
    return c;
}

// SATIS has one column for each kind of editor: date-time, text, integer, money, float, bit and
// blob. Its four dates straddle midnight around 17 May 2024, so a one-day filter on TARIH must
// take row 2 at 08:00 and row 3 at 18:45, but not row 1 at 23:59:59 the day before or row 4 at
// midnight after.
struct FilterFrameTest : ReportingFixture
{
    void SetUp() override
    {
        ReportingFixture::SetUp();
        db->execute("CREATE TABLE SATIS (ID INTEGER PRIMARY KEY, TARIH DATETIME, ADI NVARCHAR(30), "
                    "ADET INT, TUTAR MONEY, ORAN FLOAT, AKTIF BIT, NOTU BLOB)");
        // The doubled quote in 'O''Neil' stores the name O'Neil, which later tests filter for and
        // step through.
        const char *rows[] = {
            "(1,'2024-05-16 23:59:59','Ayşe',5,10.5,0.5,1,NULL)",
            "(2,'2024-05-17 08:00:00','O''Neil',9,1234.5,1.5,0,NULL)",
            "(3,'2024-05-17 18:45:00','Ali',12,99,2.5,1,NULL)",
            "(4,'2024-05-18 00:00:00','Can',7,5,3.5,0,NULL)",
        };
        for (const char *r : rows)
            db->execute(QStringLiteral("INSERT INTO SATIS VALUES %1").arg(QString::fromUtf8(r)));
        // Both connections point at the test database.
        designer.setCnn(db);
        designer.setCnnList(db);
        designer.setReportCaption(QStringLiteral("Satışlar"));
        designer.SetReportSql(
            QStringLiteral("SELECT ID, TARIH, ADI, ADET, TUTAR, ORAN, AKTIF, NOTU "
                           "FROM SATIS"));
        // Replaces the right check with the fixture's flag, which the lambda reads each time the
        // check is called, so a test grants or withholds the free condition by setting
        // freeConditionRight before preparing a frame. TearDown restores the check on
        // MayDesignReports so later tests get the normal rule.
        TfrmFilter::CanUseFreeCondition() = [this] { return freeConditionRight; };
    }
    void TearDown() override
    {
        TfrmFilter::CanUseFreeCondition() = [] { return MayDesignReports(); };
        HotelFixture::TearDown();
    }
    void layout(const QList<TVorGridColumn> &columns)
    {
        // An empty list stores an empty QByteArray rather than a written layout with no columns,
        // so no row is pre-filled and the captions are the result's field names.
        designer.GridDesign() = columns.isEmpty() ? QByteArray() : WriteGridLayout(columns, {});
    }
    // Runs the report SQL with the given WHERE wrapped in and returns the matching IDs in ID
    // order, joined by commas, for example "2,3"; an empty string means no row matched.
    QString ids(const QString &where)
    {
        db::Query q;
        q.setConnection(db);
        q.setSql(WrapSqlWithFilter(designer.GetSql(), where, db->engine()) + " ORDER BY ID");
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.fieldByName("ID")->asString();
        return out.join(',');
    }
    // Delivers a bare key press straight to the editor, so stepping can be tested with no window
    // shown and no focus.
    static void key(QWidget *editor, int k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &press);
    }

    TVorReportDesigner designer;
    // False by default, so the free condition box starts disabled unless a test grants the right.
    bool freeConditionRight = false;
};

TEST_F(FilterFrameTest, TaggedColumnsTakeTheFirstRowsAndEditorsFollowKindOrType)
{
    // Only the columns with Tag 1 take rows, and they take them in the order of the report's
    // result rather than the layout: ADET comes before TUTAR even though the layout lists it last,
    // and the untagged ADI gets no row.
    layout({ column("TARIH", "Tarih", 1), column("ADI", "Müşteri"),
        column("TUTAR", "Tutar", 1, "TcxCurrencyEditProperties"), column("AKTIF", "Aktif", 1),
        column("ADET", "Adet", 1) });
    TfrmFilter frame;
    frame.PrepareFilter(&designer);
    EXPECT_EQ(frame.ui->lblReportTitle->text(), "Satışlar");
    // Field list in result order: the layout's caption, else the field name.
    QStringList items;
    // Index 0 is skipped because it is the item that remains when the field list is empty.
    for (int i = 1; i < frame.TableCB(0)->count(); ++i)
        items << frame.TableCB(0)->itemText(i);
    EXPECT_EQ(items.join('|'), "ID|Tarih|Müşteri|Adet|Tutar|ORAN|Aktif|NOTU");
    const struct
    {
        const char *caption;
        const char *editorClass;
    } rows[] = { { "Tarih", "QDateEdit" }, { "Adet", "QSpinBox" }, { "Tutar", "QDoubleSpinBox" },
        { "Aktif", "QCheckBox" }, { "", "" } };
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(frame.TableCB(r)->currentText(), QString::fromUtf8(rows[r].caption));
        if (*rows[r].editorClass) {
            // The first and last editors of a row share one class, so a range is entered with two
            // editors of the same kind.
            ASSERT_TRUE(frame.FirstEditor(r));
            EXPECT_STREQ(frame.FirstEditor(r)->metaObject()->className(), rows[r].editorClass);
            EXPECT_STREQ(frame.LastEditor(r)->metaObject()->className(), rows[r].editorClass);
        } else {
            EXPECT_FALSE(frame.FirstEditor(r));
        }
    }
    // Nothing typed yet: no row counts.
    EXPECT_EQ(frame.GetWhere(), "");
    // Choosing the untagged text field fills the empty row 4 and gives it a line editor.
    ASSERT_TRUE(frame.ChooseField(4, "Müşteri"));
    EXPECT_STREQ(frame.FirstEditor(4)->metaObject()->className(), "QLineEdit");
}

TEST_F(FilterFrameTest, GetWhereOverTheRowsSelectsWhatTheUserAskedFor)
{
    layout({});
    TfrmFilter frame;
    frame.PrepareFilter(&designer);
    // Only rows 0, 2, 3 and 5 are filled; the empty rows 1 and 4 add nothing to the WHERE.
    ASSERT_TRUE(frame.ChooseField(0, "TARIH"));
    TfrmFilter::SetEditorValue(frame.FirstEditor(0), QDate(2024, 5, 17));
    ASSERT_TRUE(frame.ChooseField(2, "ADI"));
    // The quote is doubled in the literal, and the percent sign passes through as the user's own
    // wildcard.
    TfrmFilter::SetEditorValue(frame.FirstEditor(2), QStringLiteral("O'N%"));
    ASSERT_TRUE(frame.ChooseField(3, "AKTIF"));
    // An unchecked value still counts: it gives = 0 rather than no condition.
    TfrmFilter::SetEditorValue(frame.FirstEditor(3), false);
    ASSERT_TRUE(frame.ChooseField(5, "ADET"));
    TfrmFilter::SetEditorValue(frame.FirstEditor(5), 5);
    TfrmFilter::SetEditorValue(frame.LastEditor(5), 9);
    const QString where = frame.GetWhere();
    // Row 0 follows the 1=1 seed with a lowercase and, and each later row brings its join button's
    // text, which is AND by default. The date on the date-time TARIH spans the whole day with an
    // open upper end, and a value pair gives between.
    EXPECT_EQ(where,
        "  ( 1=1  and ([TARIH] >= '2024-05-17' and [TARIH] < '2024-05-18')"
        "AND ([ADI] like 'O''N%')AND ([AKTIF] = 0)AND ([ADET] between 5 and 9) )");
    // Only row 2 is on 17 May, begins with O'N, is inactive and has ADET 9 within 5 to 9.
    EXPECT_EQ(ids(where), "2");

    // Joins, hotels and a copy button.
    frame.JoinButton(2)->click();
    // One click turns the join to OR and a second click turns it back to AND.
    EXPECT_EQ(frame.JoinButton(2)->text(), "OR");
    frame.JoinButton(2)->click();
    EXPECT_EQ(frame.JoinButton(2)->text(), "AND");
    // The copy button of row 0 puts its first value into its last editor, so the two-editor range
    // becomes a single day.
    frame.findChild<QPushButton *>("BtnCopy0")->click();
    EXPECT_EQ(TfrmFilter::EditorValue(frame.LastEditor(0)), QVariant(QDate(2024, 5, 17)));
}

TEST_F(FilterFrameTest, DefaultValuesAreComputedAndBadOnesSaySo)
{
    // The expectations below imply a program date of 17 May 2024: ProgramDate - 1 gives 16 May and
    // IncDay gives 18 May. ADI's default ShowMessage('x') is not an expression the evaluator
    // accepts, so that editor stays empty and one message names it.
    layout({ column("TARIH", "Tarih", 1, "", "ProgramDate - 1", "IncDay(ProgramDate)"),
        column("ADET", "Adet", 1, "", "3 * 3"), column("ADI", "Adı", 1, "", "ShowMessage('x')") });
    TfrmFilter frame;
    frame.PrepareFilter(&designer);
    EXPECT_EQ(TfrmFilter::EditorValue(frame.FirstEditor(0)), QVariant(QDate(2024, 5, 16)));
    EXPECT_EQ(TfrmFilter::EditorValue(frame.LastEditor(0)), QVariant(QDate(2024, 5, 18)));
    // Rows follow the result's order: TARIH, ADI, ADET.
    EXPECT_FALSE(TfrmFilter::EditorValue(frame.FirstEditor(1)).isValid());
    // 3 * 3 gives the integer 9 in the third row, because ADI comes before ADET in the result.
    EXPECT_EQ(TfrmFilter::EditorValue(frame.FirstEditor(2)), QVariant(qint64(9)));
    // Exactly one message is shown: the bad default is reported once, and the good defaults say
    // nothing.
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_TRUE(recorder().texts().first().contains("ShowMessage"))
        << recorder().texts().first().toStdString();
    EXPECT_EQ(ids(frame.GetWhere()), "2"); // days 16 to 18 and ADET = 9
}

TEST_F(FilterFrameTest, UpAndDownStepThroughDatesAndTheReportsOwnValues)
{
    layout({});
    TfrmFilter frame;
    frame.PrepareFilter(&designer);
    ASSERT_TRUE(frame.ChooseField(0, "TARIH"));
    QWidget *date = frame.FirstEditor(0);
    key(date, Qt::Key_Up);
    EXPECT_FALSE(TfrmFilter::EditorValue(date).isValid()) << "an empty date stays empty";
    TfrmFilter::SetEditorValue(date, QDate(2024, 2, 28));
    // Two steps up from 28 Feb 2024 pass through the leap day to 1 March; the one step down then
    // lands on 29 February, not 28.
    key(date, Qt::Key_Up);
    key(date, Qt::Key_Up);
    EXPECT_EQ(TfrmFilter::EditorValue(date), QVariant(QDate(2024, 3, 1)));
    key(date, Qt::Key_Down);
    EXPECT_EQ(TfrmFilter::EditorValue(date), QVariant(QDate(2024, 2, 29)));

    ASSERT_TRUE(frame.ChooseField(1, "ADI"));
    auto *text = qobject_cast<QLineEdit *>(frame.FirstEditor(1));
    ASSERT_TRUE(text);
    QStringList seen;
    // Each key replaces the text with another of the values ADI holds in SATIS; together, the four
    // steps show each of the four names once.
    for (int i = 0; i < 3; ++i) {
        key(text, Qt::Key_Down);
        seen << text->text();
    }
    key(text, Qt::Key_Up);
    seen << text->text();
    EXPECT_EQ(seen.join('|'), "Ayşe|O'Neil|Ali|Can");
}

TEST_F(FilterFrameTest, FreeConditionNeedsTheRightAndMustBeOneCondition)
{
    layout({});
    {
        // This frame is destroyed at the end of the inner scope, before the right is granted, so
        // the second frame is prepared under the new rule.
        TfrmFilter frame;
        frame.PrepareFilter(&designer);
        EXPECT_FALSE(frame.ui->txtEkKosul->isEnabled());
        frame.ui->txtEkKosul->setText("ID = 1"); // typed around the disabled box: still ignored
        EXPECT_EQ(frame.GetWhere(), "");
    }
    // The lambda reads this flag at call time, so the change takes effect for the next
    // PrepareFilter.
    freeConditionRight = true;
    TfrmFilter frame;
    frame.PrepareFilter(&designer);
    ASSERT_TRUE(frame.ui->txtEkKosul->isEnabled());
    frame.ui->txtEkKosul->setText("ADET > 8");
    // SATIS has no OTEL column, so the hotel list is only compared as text here and is cleared
    // before the WHERE is run.
    frame.ui->txtOtelAdi->setText("A,B,");
    // The trailing comma leaves no empty code, and the free condition is set in brackets of its
    // own after the rows' seed.
    EXPECT_EQ(frame.GetWhere(), "  ( 1=1  AND  (ADET > 8) AND ( OTEL IN('A','B') ) )");
    frame.ui->txtOtelAdi->clear();
    EXPECT_EQ(ids(frame.GetWhere()), "2,3");
    // The semicolon gets the condition refused before anything runs; the row count that follows
    // shows the table still has all four rows.
    frame.ui->txtEkKosul->setText("1=1); DELETE FROM SATIS; --");
    EXPECT_THROW(frame.GetWhere(), ui::SilentAbort);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM SATIS").toInt(), 4);
    // A condition that closes its own brackets would stand beside the rows' and the hotels'.
    frame.ui->txtOtelAdi->setText("A,B,");
    // Its brackets balance as a whole, but it closes the bracket placed around it and opens a new
    // one, so it is refused.
    frame.ui->txtEkKosul->setText("1=1) OR (1=1");
    // Cleared so that only this refusal's message is counted.
    recorder().clear();
    EXPECT_THROW(frame.GetWhere(), ui::SilentAbort);
    ASSERT_EQ(recorder().texts().size(), 1);
    EXPECT_TRUE(recorder().texts().first().contains("parantez"));
    frame.ui->txtOtelAdi->clear();
    // Brackets that open and close inside the condition are accepted: ADET > 8 selects rows 2 and
    // 3, and ID = 1 adds row 1.
    frame.ui->txtEkKosul->setText("(ADET > 8) OR (ID = 1)");
    EXPECT_EQ(ids(frame.GetWhere()), "1,2,3");
}

TEST_F(FilterFrameTest, AValueThatIsNotANumberOfItsFieldIsRefusedByName)
{
    layout({});
    TfrmFilter frame;
    frame.PrepareFilter(&designer);
    ASSERT_TRUE(frame.ChooseField(0, "ORAN")); // a float without properties: a text editor
    // A text that is not a number of the float field is refused with a message naming ORAN, rather
    // than placed in the WHERE.
    TfrmFilter::SetEditorValue(frame.FirstEditor(0), QStringLiteral("1 OR 1=1"));
    EXPECT_THROW(frame.GetWhere(), ui::SilentAbort);
    ASSERT_FALSE(recorder().texts().isEmpty());
    EXPECT_TRUE(recorder().texts().last().contains("ORAN"));
    // 1,5 is read with a decimal comma as 1.5, which only row 2 holds.
    TfrmFilter::SetEditorValue(frame.FirstEditor(0), QStringLiteral("1,5"));
    EXPECT_EQ(ids(frame.GetWhere()), "2");
}

TEST_F(FilterFrameTest, BadValuesGiveAClearMessageOrACorrectWhere)
{
    layout({});
    // Three thousand characters followed by a quote and a statement must stay one literal that
    // matches nothing.
    const QString longText = QString(3000, QLatin1Char('x')) + "'; DROP TABLE SATIS; --";
    const struct
    {
        const char *field;
        // A missing first value with a last value present is a range without a start and is
        // refused, as is a first value after the last. A missing last value filters on the first
        // value alone.
        QVariant first, last;
        const char *refusal; // empty: the WHERE runs and selects `ids`
        // For example, TARIH from 16 to 17 May gives 1,2,3 because the range runs to the end of
        // its last day, and ADET 5 to 5 gives only row 1.
        const char *ids;
    } cases[] = {
        { "ADI", QStringLiteral("O'Neil"), {}, "", "2" },
        { "ADI", longText, {}, "", "" },
        { "ADI", QStringLiteral("'"), QStringLiteral("''"), "", "" },
        { "TARIH", QDate(2024, 5, 16), QDate(2024, 5, 17), "", "1,2,3" },
        { "TARIH", QDate(2024, 5, 18), QDate(2024, 5, 16), "TARIH için başlangıç değeri bitiş",
            "" },
        { "TARIH", {}, QDate(2024, 5, 17), "TARIH için başlangıç değeri girilmedi", "" },
        { "ADET", 9, 5, "ADET için başlangıç değeri bitiş", "" },
        { "ADET", {}, 5, "ADET için başlangıç değeri girilmedi", "" },
        { "ADET", 5, 5, "", "1" },
        { "ORAN", QStringLiteral("abc"), {}, "ORAN", "" },
    };
    // Each case gets a fresh frame, so no row or value from one case carries into the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.first.toString().left(20).toStdString() + ".."
            + c.last.toString().toStdString());
        TfrmFilter frame;
        frame.PrepareFilter(&designer);
        ASSERT_TRUE(frame.ChooseField(0, c.field));
        TfrmFilter::SetEditorValue(frame.FirstEditor(0), c.first);
        TfrmFilter::SetEditorValue(frame.LastEditor(0), c.last);
        // Cleared after the editors are filled, so only the messages from GetWhere are counted.
        recorder().clear();
        if (*c.refusal) {
            EXPECT_THROW(frame.GetWhere(), ui::SilentAbort);
            ASSERT_EQ(recorder().messages.size(), 1);
            EXPECT_TRUE(recorder().texts().front().contains(QString::fromUtf8(c.refusal)))
                << recorder().texts().front().toStdString();
        } else {
            const QString where = frame.GetWhere();
            EXPECT_TRUE(recorder().messages.isEmpty());
            EXPECT_EQ(ids(where), c.ids) << where.left(200).toStdString();
        }
    }
    // All four rows remain after every case, so no value was run as a statement.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM SATIS").toInt(), 4);
}

TEST_F(FilterFrameTest, CopiesCarryRowsAndValuesAndASharedViewIsFreedOnce)
{
    // ADET is tagged, so row 0 already holds it; row 3 is chosen by hand.
    layout({ column("ADET", "Adet", 1) });
    freeConditionRight = true;
    TfrmFilter master;
    master.PrepareFilter(&designer);
    TfrmFilter::SetEditorValue(master.FirstEditor(0), 7);
    ASSERT_TRUE(master.ChooseField(3, "TARIH"));
    TfrmFilter::SetEditorValue(master.FirstEditor(3), QDate(2024, 5, 18));
    // Row 3's join is turned to OR, which the copy must keep.
    master.JoinButton(3)->click();
    master.ui->txtEkKosul->setText("ID > 0");
    master.ui->txtOtelAdi->setText("ANK,");

    TfrmFilter copy;
    copy.PrepareFilter(&designer);
    // Applied to a frame prepared on the same designer, this must bring over everything that
    // reaches the WHERE, so both frames build the same text; it also carries row 3's field and
    // join.
    copy.AssingSettings(&master);
    EXPECT_EQ(copy.GetWhere(), master.GetWhere());
    EXPECT_EQ(copy.TableCB(3)->currentText(), "TARIH");
    EXPECT_EQ(copy.JoinButton(3)->text(), "OR");

    // CopyFrom shares the master's layout object and designer rather than preparing its own, so
    // deleting the copy must leave that layout in place for the master.
    auto *shared = new TfrmFilter;
    shared->CopyFrom(&master);
    EXPECT_EQ(shared->Layout(), master.Layout());
    EXPECT_EQ(shared->Designer(), &designer);
    delete shared; // must leave the master's layout alone
    ASSERT_TRUE(master.Layout());
    EXPECT_GT(master.Layout()->Columns.size(), 0);
}

TEST_F(FilterFrameTest, BadSqlIsKeptForItsRunnerAndLeavesAnEmptyFieldList)
{
    // Preparing says nothing: the one who runs the report shows the reason once.
    designer.SetReportSql("SELECT * FROM NO_SUCH_TABLE");
    layout({});
    TfrmFilter frame;
    frame.PrepareFilter(&designer);
    EXPECT_EQ(frame.Fields().size(), 0);
    EXPECT_EQ(frame.TableCB(0)->count(), 1);
    EXPECT_TRUE(recorder().messages.isEmpty());
    // In words; the server's text is a detail.
    EXPECT_EQ(frame.PrepareError(), "Veritabanında NO_SUCH_TABLE tablosu bulunamadı.");
    EXPECT_EQ(frame.PrepareStatement(), "SELECT * FROM NO_SUCH_TABLE");
    EXPECT_TRUE(frame.PrepareDetails().contains("no such table: NO_SUCH_TABLE"))
        << frame.PrepareDetails().toStdString();
    // With no fields, no row can count, so the WHERE is empty rather than refused.
    EXPECT_EQ(frame.GetWhere(), "");
    designer.SetReportSql("SELECT ID FROM SATIS");
    // Preparing again on valid SQL clears the kept error and reads the single field ID.
    frame.PrepareFilter(&designer);
    EXPECT_EQ(frame.PrepareError(), "");
    EXPECT_EQ(frame.Fields().size(), 1);
}

TEST_F(FilterFrameTest, MoreTaggedColumnsThanRowsFillSevenRows)
{
    // Nine aliases of ID, all tagged, compete for TfrmFilter::RowCount rows: the first ones in
    // result order take the rows, and the rest get none.
    designer.SetReportSql("SELECT ID AS A1, ID AS A2, ID AS A3, ID AS A4, ID AS A5, ID AS A6, "
                          "ID AS A7, ID AS A8, ID AS A9 FROM SATIS");
    QList<TVorGridColumn> columns;
    for (int i = 1; i <= 9; ++i)
        columns << column(QStringLiteral("A%1").arg(i).toUtf8().constData(),
            QStringLiteral("Alan %1").arg(i).toUtf8().constData(), 1);
    layout(columns);
    TfrmFilter frame;
    frame.PrepareFilter(&designer);
    for (int r = 0; r < TfrmFilter::RowCount; ++r)
        EXPECT_EQ(frame.TableCB(r)->currentText(), QStringLiteral("Alan %1").arg(r + 1));
}

} // namespace
