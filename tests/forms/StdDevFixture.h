#pragma once
// The standard form's test station: the hotel fixture with the FORMLAR and FORMDETAY tables and
// a small card table KARTLAR (codes, names, cities, dates, prices, counts, a flag and branch
// codes), a user with every right, and helpers to open a plain standard form over a table.
//
//   class MyTest : public StdDevFixture {};
//   TEST_F(MyTest, X) { auto form = newForm(); show(*form); EXPECT_EQ(codes(*form).size(), 6); }

#include "tests/support/HotelFixture.h"

#include <QStringList>
#include <QVariant>
#include <memory>

class QWidget;
class TDDSet;
class TFStdDev;
namespace db {
class Connection;
class DataSet;
}

class StdDevFixture : public HotelFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    db::Connection &company();
    void run(const QString &sql, const QVariantList &params = {});
    QVariant value(const QString &sql, const QVariantList &params = {});
    // FORMLAR rows of a key.
    int formRows(const QString &key);

    // A plain standard form over `table`, named `name`, with the caption "Kartlar"; not shown.
    std::unique_ptr<TFStdDev> newForm(const QString &name = QStringLiteral("FKartlar"),
        const QString &table = QStringLiteral("KARTLAR"));
    // Shows the form offscreen: its creation and showing ran and the list is open.
    static void show(QWidget &form);
    // KODU of the list rows, in the list's order.
    static QStringList codes(TFStdDev &form);

    // A form's list over `table` of the company database, ordered by ID.
    void listOver(TDDSet &list, const QString &table);
    // KODU of the rows of `set` in its order, its place kept; none while it is closed.
    static QStringList codesOf(db::DataSet *set);
};
