// The SQL table wizard over a table and a view of a test station: the SELECT it writes for SQL
// Server as text, the same choices run on SQLite, the tick list, the chosen-field moves and the
// sort boxes; and the view-name dialog's rows.

#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/Dialect.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "reporting/ReportingTableWizard.h"
#include "reporting/ReportingViews.h"
#include "support/DialogDriver.h"
#include "support/HotelFixture.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

TEST(TableWizardSql, SqlServerTextFollowsTheChosenFieldsAndSorts)
{
    // Each case gives the ticked fields in order, one entry per sort box with "" for an empty box,
    // the table name, and the SQL Server text, whose parts are separated by "\r".
    const struct
    {
        QStringList fields;
        QStringList sorts;
        const char *table;
        const char *expected;
    } cases[] = {
        { { "ID", "ADI" }, { "", "ADI", "", "", "ID", "" }, "SATIS",
            "SELECT TOP 100 PERCENT \r     ID,ADI  \rFROM SATIS\rORDER BY ADI,ID" },
        { {}, {}, "SATIS", "SELECT TOP 100 PERCENT \r       \rFROM SATIS" },
        { { "Ad Soyad", "KOD" }, { "KOD" }, "MUSTERI",
            "SELECT TOP 100 PERCENT \r     \"Ad Soyad\",KOD  \rFROM MUSTERI\rORDER BY KOD" },
        { { "ID" }, {}, "Satış Özet", "SELECT TOP 100 PERCENT \r     ID  \rFROM \"Satış Özet\"" },
    };
    for (const auto &c : cases) {
        // Tags any failure below with the expected text, so a failing case can be told apart.
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(TFReportingTableWizard::WizardSql(QString::fromUtf8(c.table), c.fields, c.sorts,
                      db::dialectFor(db::Engine::SqlServer)),
            QString::fromUtf8(c.expected));
        // SQLite has no TOP: the rest is the same text.
        QString sqlite = QString::fromUtf8(c.expected);
        // Dropping "TOP 100 PERCENT " turns "SELECT TOP 100 PERCENT \r" into "SELECT \r", which is
        // the form the fixture's station gives below.
        sqlite.remove(QStringLiteral("TOP 100 PERCENT "));
        EXPECT_EQ(TFReportingTableWizard::WizardSql(QString::fromUtf8(c.table), c.fields, c.sorts,
                      db::dialectFor(db::Engine::SQLite)),
            sqlite);
    }
}

// Builds SATIS with three rows and a view V_SATIS on ADET > 4. All three rows pass that filter,
// since their ADET values are 5, 9 and 5.
struct TableWizardTest : HotelFixture
{
    void SetUp() override
    {
        HotelFixture::SetUp();
        db = sdm().DB;
        db->open();
        db->execute("CREATE TABLE SATIS (ID INTEGER PRIMARY KEY, ADI NVARCHAR(30), ADET INT, "
                    "TARIH DATETIME)");
        db->execute("INSERT INTO SATIS VALUES (1,'Şule',5,'2024-05-16 10:00:00')");
        db->execute("INSERT INTO SATIS VALUES (2,'Ali',9,'2024-05-17 08:00:00')");
        db->execute("INSERT INTO SATIS VALUES (3,'Can',5,'2024-05-17 18:45:00')");
        db->execute("CREATE VIEW V_SATIS AS SELECT ADI, ADET FROM SATIS WHERE ADET > 4");
    }
    QTreeWidget *fields(TFReportingTableWizard &w)
    {
        return w.findChild<QTreeWidget *>("lstFields");
    }
    QListWidget *chosen(TFReportingTableWizard &w)
    {
        return w.findChild<QListWidget *>("lstVisibleFlds");
    }
    QComboBox *tables(TFReportingTableWizard &w) { return w.findChild<QComboBox *>("txtTables"); }
    // The rows a built SELECT gives on the station's engine, each row's values joined by "|".
    QStringList run(const QString &sql)
    {
        db::Query q;
        q.setConnection(db);
        q.setSql(sql);
        q.setFetchSize(0);
        q.open();
        QStringList rows;
        // Walks the open result from its first row until eof and reads every field of each row as
        // a string.
        for (q.first(); !q.eof(); q.next()) {
            QStringList values;
            for (db::Field *f : q.fields())
                values << f->asString();
            rows << values.join('|');
        }
        return rows;
    }
    TVorlaneDB *db = nullptr;
};

TEST_F(TableWizardTest, ATablesTickedFieldsAndSortsRunOnTheEngine)
{
    TFReportingTableWizard w;
    w.setConnection(db);
    w.LoadTableList();
    ASSERT_GE(tables(w)->findText("SATIS"), 0);
    ASSERT_GE(tables(w)->findText("V_SATIS"), 0) << "views are offered too";
    // SQLite's internal sqlite_sequence name must not be offered with the user's tables.
    EXPECT_LT(tables(w)->findText("sqlite_sequence"), 0);

    tables(w)->setCurrentText("SATIS");
    // The tree holds the "* (Tümü)" entry plus SATIS's four columns. ADET comes before ADI because
    // E sorts before I.
    ASSERT_EQ(fields(w)->topLevelItemCount(), 5);
    EXPECT_EQ(fields(w)->topLevelItem(0)->text(0), "* (Tümü)");
    EXPECT_EQ(fields(w)->topLevelItem(1)->text(0), "ADET"); // sorted by name
    EXPECT_TRUE(w.SetFieldChecked("ADI", true));
    EXPECT_TRUE(w.SetFieldChecked("ADET", true));
    EXPECT_TRUE(w.SetFieldChecked("ID", true));
    // The chosen list follows the order of ticking, not the tree's order.
    EXPECT_EQ(w.ChosenFields(), QStringList({ "ADI", "ADET", "ID" }));
    w.SetFieldChecked("ADET", false);
    EXPECT_EQ(w.ChosenFields(), QStringList({ "ADI", "ID" }));

    // Move ID first; Up is off on the first entry, Down on the last.
    auto *up = w.findChild<QAction *>("AUp");
    auto *down = w.findChild<QAction *>("ADown");
    auto *remove = w.findChild<QAction *>("ARemove");
    // Row 1 is ID, the last of two entries.
    chosen(w)->setCurrentRow(1);
    EXPECT_TRUE(up->isEnabled());
    EXPECT_FALSE(down->isEnabled());
    up->trigger();
    EXPECT_EQ(w.ChosenFields(), QStringList({ "ID", "ADI" }));
    EXPECT_FALSE(up->isEnabled());
    EXPECT_TRUE(down->isEnabled());

    w.SortBox(2)->setCurrentText("ADET");
    w.SortBox(5)->setCurrentText("ID");
    // Box 2 (ADET) comes before box 5 (ID) in ORDER BY, whatever order the boxes were set in.
    EXPECT_EQ(w.BuildWizardSql(), "SELECT \r     ID,ADI  \rFROM SATIS\rORDER BY ADET,ID");
    // Rows 1 and 3 tie on ADET 5 and are split by ID. Row 2, with ADET 9, comes last.
    EXPECT_EQ(run(w.BuildWizardSql()), QStringList({ "1|Şule", "3|Can", "2|Ali" }));

    // Remove unticks the entry's field.
    chosen(w)->setCurrentRow(1);
    remove->trigger();
    EXPECT_EQ(w.ChosenFields(), QStringList({ "ID" }));
    // Removing the entry also clears the tick on the same field in the tree, keeping the two lists
    // in step.
    EXPECT_EQ(fields(w)->findItems("ADI", Qt::MatchExactly).value(0)->checkState(0), Qt::Unchecked);

    // "* (Tümü)" takes every field in table order and locks the others and Remove.
    EXPECT_TRUE(w.SetFieldChecked("* (Tümü)", true));
    // ID keeps first place only because it is first in the table's definition. The earlier move
    // order is not used here.
    EXPECT_EQ(w.ChosenFields(), QStringList({ "ID", "ADI", "ADET", "TARIH" }));
    EXPECT_FALSE(w.SetFieldChecked("ADI", true)) << "the fields are locked under * (Tümü)";
    chosen(w)->setCurrentRow(0);
    EXPECT_FALSE(remove->isEnabled());
    w.SetFieldChecked("* (Tümü)", false);
    // Unticking "* (Tümü)" goes back to the fields ticked before it, not to an empty list.
    EXPECT_EQ(w.ChosenFields(), QStringList({ "ID" })) << "the ticked field stays";

    // The view: the chosen fields go, a sort box whose field the view lacks empties.
    tables(w)->setCurrentText("V_SATIS");
    EXPECT_TRUE(w.ChosenFields().isEmpty());
    EXPECT_EQ(w.SortBox(2)->currentText(), "ADET");
    EXPECT_EQ(w.SortBox(5)->currentText(), "");
    w.SetFieldChecked("ADI", true);
    // Box 1 comes before box 2, so ADI becomes the first sort key ahead of the kept ADET.
    w.SortBox(1)->setCurrentText("ADI");
    EXPECT_EQ(w.BuildWizardSql(), "SELECT \r     ADI  \rFROM V_SATIS\rORDER BY ADI,ADET");
    // Under SQLite's default byte comparison, the non-ASCII "Ş" sorts after the ASCII letters, so
    // Şule is last.
    EXPECT_EQ(run(w.BuildWizardSql()), QStringList({ "Ali", "Can", "Şule" }));

    // No field chosen: an empty field list, as written (the engine then refuses it).
    w.SetFieldChecked("ADI", false);
    EXPECT_EQ(w.BuildWizardSql(), "SELECT \r       \rFROM V_SATIS\rORDER BY ADI,ADET");
}

TEST_F(TableWizardTest, ShowWizardGivesTheSelectOnOkAndKeepsTheTextOnCancel)
{
    QString sql = "SELECT 1";
    // The handler is set up before the call that shows the dialog, because it has to act while the
    // dialog is open.
    whenDialogShows("FReportingTableWizard", [](QDialog *d) {
        d->findChild<QComboBox *>("txtTables")->setCurrentText("SATIS");
        static_cast<TFReportingTableWizard *>(d)->SetFieldChecked("ADI", true);
        d->findChild<QPushButton *>("btnCancel")->click();
    });
    // Cancel gives false and leaves the caller's text untouched, even though a field was ticked.
    EXPECT_FALSE(TFReportingTableWizard::ShowWizard(db, sql));
    EXPECT_EQ(sql, "SELECT 1");

    whenDialogShows("FReportingTableWizard", [](QDialog *d) {
        d->findChild<QComboBox *>("txtTables")->setCurrentText("SATIS");
        static_cast<TFReportingTableWizard *>(d)->SetFieldChecked("ADI", true);
        d->findChild<QPushButton *>("btnOK")->click();
    });
    EXPECT_TRUE(TFReportingTableWizard::ShowWizard(db, sql));
    // OK writes the wizard's built SELECT into the caller's string, in the same form as
    // BuildWizardSql gives.
    EXPECT_EQ(sql, "SELECT \r     ADI  \rFROM SATIS");
}

TEST(ReportingViews, RowsKeepNamesAndSavedFlags)
{
    TFReportingViews d;
    // SetView takes a row index, the view name and the saved flag.
    d.SetView(0, "Günlük", true);
    d.SetView(3, "Aylık Özet", false);
    d.SetView(7, "yok", true); // out of range: nothing
    auto *grid = d.findChild<QTableWidget *>("Grid");
    // The grid has a fixed five rows. The write to row 7 above was dropped and added no row.
    ASSERT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Görünüm Adı");
    EXPECT_EQ(d.ViewName(0), "Günlük");
    EXPECT_TRUE(d.ViewSaved(0));
    EXPECT_EQ(d.ViewName(3), "Aylık Özet");
    EXPECT_FALSE(d.ViewSaved(3));
    // Column 1 holds the saved flag and is read-only. Only the name in column 0 can be edited.
    EXPECT_FALSE(grid->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(grid->item(0, 0)->flags() & Qt::ItemIsEditable);
    d.SelectRow(3);
    // The new name is typed straight into the grid. ViewName reads it back from the grid after the
    // dialog closes.
    grid->item(3, 0)->setText("Yeni Ad");
    whenDialogShows("FReportingViews",
        [](QDialog *dialog) { dialog->findChild<QPushButton *>("cxButton1")->click(); });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    // The row selected before exec is still the selected row after cxButton1 accepts the dialog.
    EXPECT_EQ(d.SelectedRow(), 3);
    EXPECT_EQ(d.ViewName(3), "Yeni Ad");
}

} // namespace
