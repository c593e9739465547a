#include "platform/grid/FilterCriteria.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace grid;

namespace {

FilterCondition cond(const QString &field, ColumnKind kind, FilterOperator op, QVariant v,
    QVariant v2 = {}, QString prefix = {})
{
    FilterCondition c;
    c.column.fieldName = field;
    c.column.kind = kind;
    c.column.containsPrefix = prefix;
    c.op = op;
    c.value = v;
    c.value2 = v2;
    return c;
}

struct Case
{
    const char *name;
    FilterCondition condition;
    const char *sql;
};

} // namespace

TEST(GridFilter, ConditionsAsText)
{
    using K = ColumnKind;
    using O = FilterOperator;
    const Case cases[] = {
        { "text equal is a prefix search", cond("ADI", K::Text, O::Equal, "ALİ"),
            " (ADI  LIKE  'ALİ%')" },
        { "text keeps its own wildcard", cond("ADI", K::Text, O::Like, "A%"), " (ADI  LIKE  'A%')" },
        { "contains prefix", cond("MADI1", K::Text, O::Equal, "ay", {}, "%"),
            " (MADI1  LIKE  '%ay%')" },
        { "quote doubled", cond("ADI", K::Text, O::Equal, "O'Neil"), " (ADI  LIKE  'O''Neil%')" },
        { "not equal gets no wildcard", cond("ADI", K::Text, O::NotEqual, "X"), " (ADI <> 'X')" },
        { "not like gets no wildcard", cond("ADI", K::Text, O::NotLike, "X"),
            " (ADI NOT LIKE 'X')" },
        { "text range stays a range", cond("ADI", K::Text, O::Between, "A", "C"),
            " (ADI BETWEEN 'A' AND 'C')" },
        { "boolean text value untouched", cond("ADI", K::Text, O::Equal, "FALSETTO"),
            " (ADI  LIKE  'FALSETTO%')" },
        { "null equal", cond("ADI", K::Text, O::Equal, QVariant()), " (ADI IS NULL)" },
        { "null not equal", cond("ADI", K::Text, O::NotEqual, QVariant()), " (ADI IS NOT NULL)" },
        { "null greater adds nothing", cond("ADI", K::Text, O::Greater, QVariant()), "" },
        { "integer quoted", cond("ODANO", K::Integer, O::Greater, 5), " (ODANO > '5')" },
        { "integer injection quoted", cond("ODANO", K::Integer, O::Equal, "1' OR '1'='1"),
            " (ODANO = '1'' OR ''1''=''1')" },
        { "float in C locale", cond("TUTAR", K::Float, O::GreaterEqual, 1234.5),
            " (TUTAR >= 1234.5)" },
        { "float range", cond("TUTAR", K::Float, O::Between, 1.25, 2),
            " (TUTAR BETWEEN 1.25 AND 2)" },
        { "boolean true", cond("AKTIF", K::Boolean, O::Equal, true), " (AKTIF <> 0 )" },
        { "boolean false", cond("AKTIF", K::Boolean, O::Equal, false), " (AKTIF = '0')" },
        { "boolean not true", cond("AKTIF", K::Boolean, O::NotEqual, true), " (AKTIF = '0')" },
        { "boolean not false", cond("AKTIF", K::Boolean, O::NotEqual, "False"), " (AKTIF <> 0 )" },
        { "date single", cond("TARIH", K::Date, O::Equal, QDate(2024, 3, 1)),
            " (TARIH= '2024-03-01')" },
        { "date range", cond("TARIH", K::Date, O::Between, QDate(2024, 3, 1), QDate(2024, 3, 31)),
            " (TARIH BETWEEN '2024-03-01' AND '2024-03-31')" },
        { "time", cond("SAAT", K::Time, O::Equal, QTime(14, 5)),
            " ( SUBSTRING(CONVERT(NVARCHAR(10),SAAT,8),1,5)= '14:05')" },
        { "time midnight adds nothing", cond("SAAT", K::Time, O::Equal, QTime(0, 0)), "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(conditionSql(c.condition).toStdString(), std::string(c.sql)) << c.name;
}

TEST(GridFilter, SqliteTimeAndCustomDateLiteral)
{
    FilterSqlOptions o;
    o.sqlServer = false;
    o.dateLiteral
        = [](const QDateTime &m) { return "DATEVALUE('" + m.date().toString("dd.MM.yyyy") + "')"; };
    EXPECT_EQ(
        conditionSql(cond("SAAT", ColumnKind::Time, FilterOperator::Greater, QTime(9, 30)), o),
        " ( strftime('%H:%M',SAAT)> '09:30')");
    EXPECT_EQ(conditionSql(cond("T", ColumnKind::Date, FilterOperator::Less, QDate(2024, 1, 2)), o),
        " (T< DATEVALUE('02.01.2024'))");
}

TEST(GridFilter, LookupColumn)
{
    FilterCondition c = cond("ULKEADI", ColumnKind::Text, FilterOperator::Equal, "Tür");
    c.column.lookup = LookupBinding { "ULKE", "KODU", "ULKELER", "ADI" };
    EXPECT_EQ(conditionSql(c), "(ULKE IN (SELECT KODU FROM ULKELER WHERE  (ADI  LIKE  'Tür%' )) ");
}

TEST(GridFilter, TreeJoinsNestsAndNegates)
{
    FilterGroup inner;
    inner.op = GroupOperator::Or;
    inner.items << FilterGroup::leaf(cond("A", ColumnKind::Integer, FilterOperator::Equal, 1))
                << FilterGroup::leaf(cond("A", ColumnKind::Integer, FilterOperator::Equal, 2));
    FilterGroup root;
    root.items << FilterGroup::leaf(cond("B", ColumnKind::Boolean, FilterOperator::Equal, true))
               << FilterGroup::leaf(
                      cond("C", ColumnKind::Text, FilterOperator::Greater, QVariant()))
               << inner;
    EXPECT_EQ(filterWhere(root), " (B <> 0 ) AND ( (A = '1') OR  (A = '2'))");

    root.op = GroupOperator::NotOr;
    EXPECT_EQ(filterWhere(root), "NOT ( (B <> 0 ) OR ( (A = '1') OR  (A = '2')))");

    FilterGroup empty;
    empty.op = GroupOperator::NotAnd;
    empty.items << FilterGroup::leaf(cond("C", ColumnKind::Text, FilterOperator::Less, QVariant()));
    EXPECT_EQ(filterWhere(empty), "");
}

TEST(GridFilter, WhereRunsOnSqlite)
{
    {
        QSqlDatabase sql
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gridfilter"));
        sql.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(sql.open());
        QSqlQuery q(sql);
        ASSERT_TRUE(q.exec("CREATE TABLE T (ADI TEXT, AKTIF INTEGER, SAAT TEXT)"));
        ASSERT_TRUE(q.exec("INSERT INTO T VALUES ('FALSETTO',1,'1899-12-30 14:05:00'),"
                           "('FALSE',0,'1899-12-30 09:00:00'),('O''Neil',1,NULL)"));
        FilterSqlOptions o;
        o.sqlServer = false;
        auto count = [&](const FilterGroup &g) {
            QSqlQuery c(sql);
            EXPECT_TRUE(c.exec("SELECT COUNT(*) FROM T WHERE " + filterWhere(g, o)))
                << filterWhere(g, o).toStdString();
            c.next();
            return c.value(0).toInt();
        };
        FilterGroup g;
        g.items << FilterGroup::leaf(
            cond("ADI", ColumnKind::Text, FilterOperator::Equal, "FALSETTO"))
                << FilterGroup::leaf(
                       cond("AKTIF", ColumnKind::Boolean, FilterOperator::Equal, true));
        EXPECT_EQ(count(g), 1);
        g.items[1]
            = FilterGroup::leaf(cond("AKTIF", ColumnKind::Boolean, FilterOperator::Equal, false));
        EXPECT_EQ(count(g), 0);
        EXPECT_EQ(
            count(FilterGroup::leaf(cond("ADI", ColumnKind::Text, FilterOperator::Equal, "O'N"))),
            1);
        EXPECT_EQ(count(FilterGroup::leaf(
                      cond("SAAT", ColumnKind::Time, FilterOperator::Equal, QTime(14, 5)))),
            1);
        EXPECT_EQ(count(FilterGroup::leaf(
                      cond("ADI", ColumnKind::Text, FilterOperator::NotEqual, "FALSE"))),
            2);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("gridfilter"));
}
