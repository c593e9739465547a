// The demo's reports run on the demo's own company database, as a new user first meets them.

#include "platform/db/Connection.h"
#include "reporting/ReportDesigner.h"
#include "data/DMOnTablo.h"
#include "data/DMSchema.h"
#include "platform/db/Dialect.h"
#include "tools/demo/DemoDatabase.h"

#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Both connections use the same connection string and differ only in the catalog, so the company
// and set-up databases are opened in the same way.
void open(db::Connection &c, const QString &folder, const QString &database)
{
    c.setBaseFolder(folder);
    c.setConnectionString(QStringLiteral(
        "Provider=SQLOLEDB;User ID=SA;Initial Catalog=%1;Data Source=sqlite:DB")
                              .arg(database));
    c.open();
}

} // namespace

TEST(DemoReports, EachRunsOnTheCompanyDatabaseWithTodaysRows)
{
    QTemporaryDir dir;
    DemoOptions options;
    options.frameworkTables = true;
    // A fixed business date puts one pass on that day and the other on the day before.
    options.businessDate = QDate(2024, 5, 17);
    DemoDatabase::create(dir.path(), options);

    db::Connection company;
    open(company, dir.path(), QStringLiteral("OTEL"));
    // The pass table as the station makes it at its first start.
    const TSchemaTable &passTable = TFDMONTABLO::PassTable();
    for (const QString &sql :
        company.dialect().createTableStatements(passTable.name, passTable.fields))
        company.execute(sql);
    // Of the two passes, only this one falls on the business day; the CIKIS pass is dated the day
    // before and must be left out by the report.
    company.execute(QStringLiteral("INSERT INTO RESGIRISCIKIS (KNO,ODANO,MISAFIR,GECISTURU,TARIH,"
                                   "SAAT) VALUES (1002,'102','Şükrü Çağlar','GIRIS',?,?)"),
        { QDate(2024, 5, 17), QStringLiteral("1899-12-30 10:00:00") });
    company.execute(QStringLiteral("INSERT INTO RESGIRISCIKIS (KNO,ODANO,MISAFIR,GECISTURU,TARIH,"
                                   "SAAT) VALUES (1001,'101','Ahmet Yılmaz','CIKIS',?,?)"),
        { QDate(2024, 5, 16), QStringLiteral("1899-12-30 09:00:00") });

    db::Connection setup;
    open(setup, dir.path(), QStringLiteral("DARVOSETUP"));
    // Both reports are looked up by title in the set-up database. An empty statement would make
    // the counts below meaningless, so the test stops there.
    const QString passes = setup
                               .scalar(QStringLiteral("SELECT SQL FROM RT_REPORTS WHERE TITLE = ?"),
                                   { QStringLiteral("Günün Geçişleri") })
                               .toString();
    const QString inHouse = setup
                                .scalar(QStringLiteral("SELECT SQL FROM RT_REPORTS WHERE TITLE = ?"),
                                    { QStringLiteral("Konaklayan Misafirler") })
                                .toString();
    ASSERT_FALSE(passes.isEmpty());
    ASSERT_FALSE(inHouse.isEmpty());
    // Both hang under the one category the tree shows.
    EXPECT_EQ(setup.scalar(QStringLiteral("SELECT COUNT(*) FROM RT_REPORTS R JOIN RT_REPORTS C "
                                          "ON C.GUID = R.MASTERGUID WHERE C.REPORTTYPE = 0"))
                  .toInt(),
        2);

    // Wraps a report statement as a derived table and counts its rows after ReplaceBugunMacro has
    // rewritten it, which is the same rewriting a run applies.
    const auto count = [&](const QString &sql) {
        return company
            .scalar(QStringLiteral("SELECT COUNT(*) FROM (")
                + TVorReportDesigner::ReplaceBugunMacro(sql) + QStringLiteral(") X"))
            .toInt();
    };
    EXPECT_EQ(count(passes), 1); // only the business day's pass
    // Every in-house guest of the demo, the fixed four with cards and Zeynep Kaya among them.
    EXPECT_EQ(count(inHouse),
        company
            .scalar(QStringLiteral(
                "SELECT COUNT(*) FROM RES R JOIN REZKISI K ON K.KNO = R.KNO WHERE R.DURUM = 'I'"))
            .toInt());
    // At least five, so an empty result on both sides cannot pass.
    EXPECT_GE(count(inHouse), 5);
}
