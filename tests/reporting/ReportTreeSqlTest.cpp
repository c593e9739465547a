/*
 * Builds a fresh SQLite-backed report store in a temporary program folder and adds two reports of
 * module 3. It gives user ALI a rights row that hides one report and a row with a NULL REPORTID,
 * then runs the tree's SQL to see which titles ALI gets.
 */
#include "support/TempProgramFolder.h"

#include "platform/db/Connection.h"
#include "reporting/ReportDesigner.h"
#include "reporting/frmTree.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

// A rights row without a report (REPORTID NULL) made "NOT IN" unknown for every report, so the
// tree came up empty for that user.
TEST(ReportTreeSql, ARightsRowWithoutAReportHidesNothing)
{
    TempProgramFolder folder;
    folder.makeFolder(QStringLiteral("Data"));
    db::Connection c;
    c.setBaseFolder(folder.path());
    c.setConnectionString(
        QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog=AGAC;Data Source=sqlite:Data"));
    c.setCreateIfMissing(true);
    c.open();
    TVorReportDesigner::DBBakim(&c, QStringLiteral("AGAC"));
    c.execute(
        "INSERT INTO RT_REPORTS ([GUID], TITLE, MODULEID, ORDERNO) VALUES ('{A}', 'Bir', 3, 1)");
    c.execute(
        "INSERT INTO RT_REPORTS ([GUID], TITLE, MODULEID, ORDERNO) VALUES ('{B}', 'İki', 3, 2)");
    // The row naming report 2 is what hides 'İki'; the NULL row that follows must hide nothing
    // more.
    c.execute("INSERT INTO RT_USERRIGHTS (USERCODE, RIGHTS, REPORTID) VALUES ('ALI', 0, 2)");
    c.execute("INSERT INTO RT_USERRIGHTS (USERCODE, RIGHTS, REPORTID) VALUES ('ALI', 0, NULL)");
    // Binds module 3 and user ALI. Column 2 of each result row is read as the report's title.
    QSqlQuery q = c.run(TfrmTree::TreeSql(QStringLiteral("AGAC")), { 3, QStringLiteral("ALI") });
    QStringList titles;
    while (q.next())
        titles << q.value(2).toString();
    EXPECT_EQ(titles, QStringList({ "Bir" })) << "the report without rights stays hidden only";
}
