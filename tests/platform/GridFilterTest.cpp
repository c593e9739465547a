/*
 * Checks how grid filter conditions become WHERE text, both as exact strings and by running them.
 * conditionSql renders one FilterCondition, filterWhere joins a FilterGroup tree with its
 * operator, and FilterSqlOptions switches the dialect to SQLite or replaces how dates are written.
 * The default dialect's text is compared as written, while SQLite text runs on an in-memory
 * QSqlDatabase or on a db::Connection over a temporary file and the rows it keeps are counted. A
 * condition that adds nothing returns empty text, and so does a group left with nothing to join.
 */
#include "platform/grid/FilterCriteria.h"

#include "platform/db/Connection.h"
#include "support/TempProgramFolder.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <limits>

using namespace grid;

namespace {

// Only the fields a case needs are set; value2 is the upper bound of the Between operators, and
// prefix goes into containsPrefix, which the contains-prefix case shows placed before the value:
// "ay" with "%" gives '%ay%'.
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

// The expected text is compared exactly, leading space and doubled spaces around LIKE included, so
// any spacing change in the generator fails here.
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
    // Text Equal becomes a prefix LIKE ending in %, a typed [ is escaped as [[] so it matches
    // itself, a quote is doubled, and a value with a non-ASCII letter gets the N prefix; Less,
    // NotEqual, NotLike and Between keep the value as typed. A null value turns Equal into IS
    // NULL, NotEqual into IS NOT NULL, and any other operator into no text at all.
    const Case cases[] = {
        { "text equal is a prefix search", cond("ADI", K::Text, O::Equal, "ALİ"),
            " (ADI  LIKE  N'ALİ%')" },
        { "a typed bracket is found as itself", cond("ADI", K::Text, O::Equal, "[VIP]"),
            " (ADI  LIKE  '[[]VIP]%')" },
        { "text less compares", cond("ADI", K::Text, O::Less, "Şükrü"), " (ADI < N'Şükrü')" },
        { "text greater or equal compares", cond("ADI", K::Text, O::GreaterEqual, "[B"),
            " (ADI >= '[B')" },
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
            " (TARIH= '20240301')" },
        { "date and time", cond("TARIH", K::Date, O::Less, QDateTime(QDate(2024, 3, 1), QTime(9, 5))),
            " (TARIH< '2024-03-01T09:05:00')" },
        { "date like compares the day's text", cond("TARIH", K::Date, O::Like, QDate(2024, 3, 1)),
            " (CONVERT(NVARCHAR(10),TARIH,121) LIKE '2024-03-01')" },
        { "date not like with its time",
            cond("TARIH", K::Date, O::NotLike, QDateTime(QDate(2024, 3, 1), QTime(9, 5))),
            " (CONVERT(NVARCHAR(19),TARIH,120) NOT LIKE '2024-03-01 09:05:00')" },
        { "date range", cond("TARIH", K::Date, O::Between, QDate(2024, 3, 1), QDate(2024, 3, 31)),
            " (TARIH BETWEEN '20240301' AND '20240331')" },
        { "time", cond("SAAT", K::Time, O::Equal, QTime(14, 5)),
            " ( SUBSTRING(CONVERT(NVARCHAR(10),SAAT,8),1,5)= '14:05')" },
        { "time midnight adds nothing", cond("SAAT", K::Time, O::Equal, QTime(0, 0)), "" },
    };
    // Integers are quoted like text, so an injected quote stays inside the literal; floats are
    // unquoted with a dot; booleans give <> 0 or = '0' by operator and value, the text "False"
    // counting as false; a date is 'yyyyMMdd', or ISO text with its time; midnight adds nothing.
    // Each failure is labelled with the case's name.
    for (const Case &c : cases)
        EXPECT_EQ(conditionSql(c.condition).toStdString(), std::string(c.sql)) << c.name;
}

// The SQLite dialect reads a time's hours and minutes with strftime instead of CONVERT, and the
// dateLiteral callback replaces the quoted date: 2 January 2024 becomes DATEVALUE('02.01.2024').
TEST(GridFilter, SqliteTimeAndCustomDateLiteral)
{
    FilterSqlOptions o;
    o.dialect = &db::dialectFor(db::Engine::SQLite);
    o.dateLiteral
        = [](const QDateTime &m) { return "DATEVALUE('" + m.date().toString("dd.MM.yyyy") + "')"; };
    EXPECT_EQ(
        conditionSql(cond("SAAT", ColumnKind::Time, FilterOperator::Greater, QTime(9, 30)), o),
        " ( strftime('%H:%M',SAAT)> '09:30')");
    EXPECT_EQ(conditionSql(cond("T", ColumnKind::Date, FilterOperator::Less, QDate(2024, 1, 2)), o),
        " (T< DATEVALUE('02.01.2024'))");
}

// A lookup column is filtered through its table: the shown value is matched against ULKELER.ADI,
// and a row is kept when its ULKE key is among the KODU values found.
TEST(GridFilter, LookupColumn)
{
    FilterCondition c = cond("ULKEADI", ColumnKind::Text, FilterOperator::Equal, "Tür");
    c.column.lookup = LookupBinding { "ULKE", "KODU", "ULKELER", "ADI" };
    EXPECT_EQ(conditionSql(c), "(ULKE IN (SELECT KODU FROM ULKELER WHERE  (ADI  LIKE  N'Tür%'))) ");
    // A null test is one on the lookup table's field too: the list has no ULKEADI column.
    c.value = QVariant();
    EXPECT_EQ(conditionSql(c), "(ULKE IN (SELECT KODU FROM ULKELER WHERE  (ADI IS NULL))) ");
    // Greater on a null adds nothing, so the whole IN clause disappears instead of leaving an
    // empty subquery.
    c.op = FilterOperator::Greater;
    EXPECT_EQ(conditionSql(c), "");
}

// filterWhere joins a group's item texts with its operator, puts each nested group in parentheses
// and skips items that add nothing along with their joiner: C > null disappears from the root,
// which joins with AND by default.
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
    // A group with nothing left to join gives empty text even with NotAnd, so no bare NOT ()
    // reaches the WHERE.
    EXPECT_EQ(filterWhere(empty), "");
}

// The inner block ends every QSqlDatabase and QSqlQuery on the connection before removeDatabase,
// which Qt warns about while the connection is still in use.
TEST(GridFilter, WhereRunsOnSqlite)
{
    {
        QSqlDatabase sql
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gridfilter"));
        sql.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(sql.open());
        QSqlQuery q(sql);
        ASSERT_TRUE(q.exec("CREATE TABLE T (ADI TEXT, AKTIF INTEGER, SAAT TEXT)"));
        // Times are stored behind the date 1899-12-30, and the third row's SAAT is null.
        ASSERT_TRUE(q.exec("INSERT INTO T VALUES ('FALSETTO',1,'1899-12-30 14:05:00'),"
                           "('FALSE',0,'1899-12-30 09:00:00'),('O''Neil',1,NULL)"));
        FilterSqlOptions o;
        o.dialect = &db::dialectFor(db::Engine::SQLite);
        // Counts the rows the group's SQLite text keeps; a statement that fails to run is reported
        // with its text.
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
        // The prefix 'FALSETTO%' matches only FALSETTO, not FALSE, and that row is active, so one
        // row; asking for inactive rows instead leaves none.
        EXPECT_EQ(count(g), 1);
        g.items[1]
            = FilterGroup::leaf(cond("AKTIF", ColumnKind::Boolean, FilterOperator::Equal, false));
        EXPECT_EQ(count(g), 0);
        // The doubled quote in 'O''N%' keeps the literal intact, and the prefix finds O'Neil.
        EXPECT_EQ(
            count(FilterGroup::leaf(cond("ADI", ColumnKind::Text, FilterOperator::Equal, "O'N"))),
            1);
        // strftime('%H:%M') of '1899-12-30 14:05:00' is '14:05', so the first row matches and the
        // null-time row does not.
        EXPECT_EQ(count(FilterGroup::leaf(
                      cond("SAAT", ColumnKind::Time, FilterOperator::Equal, QTime(14, 5)))),
            1);
        // NotEqual gets no wildcard, so only the exact 'FALSE' row is dropped and FALSETTO stays:
        // two rows.
        EXPECT_EQ(count(FilterGroup::leaf(
                      cond("ADI", ColumnKind::Text, FilterOperator::NotEqual, "FALSE"))),
            2);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("gridfilter"));
}

namespace {

// Parentheses outside quoted texts close in order and all close.
bool balanced(const QString &sql)
{
    // A quote flips inText, so the ) in " (ADI <> ')')" is skipped and depth goes to 1 and back to
    // 0; a doubled quote flips twice and ends where it began.
    int depth = 0;
    bool inText = false;
    for (QChar ch : sql) {
        if (ch == u'\'')
            inText = !inText; // a doubled quote leaves and enters again
        else if (!inText && ch == u'(')
            ++depth;
        else if (!inText && ch == u')' && --depth < 0)
            return false;
    }
    return depth == 0 && !inText;
}

// The index into this array is the index into KindCase's sql and rows, so this order must stay in
// step with the tables below.
constexpr FilterOperator AllOperators[] = { FilterOperator::Equal, FilterOperator::NotEqual,
    FilterOperator::Less, FilterOperator::LessEqual, FilterOperator::Greater,
    FilterOperator::GreaterEqual, FilterOperator::Like, FilterOperator::NotLike,
    FilterOperator::Between, FilterOperator::NotBetween };

// One column with two values; value2 only matters to Between and NotBetween.
struct KindCase
{
    const char *name;
    FilterColumn column;
    QVariant value;
    QVariant value2;
    // SQL Server text and the rows it keeps of the fixture, per operator in AllOperators'
    // order; -1: the condition adds nothing.
    const char *sql[10];
    int rows[10];
};

FilterColumn col(const char *field, ColumnKind kind)
{
    FilterColumn c;
    c.fieldName = QString::fromLatin1(field);
    c.kind = kind;
    return c;
}

} // namespace

// Every operator on every kind of column gives a condition a database reads: the SQL Server text
// is checked as written, the SQLite one runs on the station's own connection.
TEST(GridFilter, EveryOperatorOnEveryKindIsSql)
{
    // Row 3 sets only ID and ADI, so every other column is null there and each count shows whether
    // an operator keeps nulls; ULKELER gives the lookup case TR and DE.
    TempProgramFolder folder;
    db::Connection conn;
    conn.setCreateIfMissing(true);
    conn.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;")
                                 .arg(folder.filePath(QStringLiteral("f.sqlite"))));
    conn.open();
    conn.execute("CREATE TABLE T (ID INTEGER PRIMARY KEY, ADI VARCHAR(30), ODANO INTEGER, "
                 "TUTAR FLOAT, AKTIF BIT, TARIH DATE, SAAT DATETIME, ULKE VARCHAR(2))");
    conn.execute("INSERT INTO T VALUES (1, 'ALİ', 101, 100.5, 1, '2024-03-01', "
                 "'1899-12-30 09:30:00', 'TR')");
    conn.execute("INSERT INTO T VALUES (2, 'AYŞE', 102, 200, 0, '2024-03-15', "
                 "'1899-12-30 14:05:00', 'DE')");
    conn.execute("INSERT INTO T (ID, ADI) VALUES (3, 'CAN')");
    conn.execute("CREATE TABLE ULKELER (KODU VARCHAR(2), ADI VARCHAR(30))");
    conn.execute("INSERT INTO ULKELER VALUES ('TR', 'Türkiye'), ('DE', 'Almanya')");

    FilterColumn lookup = col("ULKEADI", ColumnKind::Text);
    lookup.lookup = LookupBinding { "ULKE", "KODU", "ULKELER", "ADI" };
    // Text: Equal 'AL' becomes 'AL%' and keeps ALİ; NotEqual keeps all three; Between 'AL' and
    // 'AZ' keeps ALİ and AYŞE, NotBetween keeps CAN. Integer NotEqual 101 gives 1, not 2, because
    // row 3's null ODANO compares as unknown and is dropped; NotBetween 101 and 102 gives 0 the
    // same way. Boolean writes text only for Equal and NotEqual.
    const KindCase cases[] = {
        { "text", col("ADI", ColumnKind::Text), "AL", "AZ",
            { " (ADI  LIKE  'AL%')", " (ADI <> 'AL')", " (ADI < 'AL')", " (ADI <= 'AL')",
                " (ADI > 'AL')", " (ADI >= 'AL')", " (ADI  LIKE  'AL%')",
                " (ADI NOT LIKE 'AL')", " (ADI BETWEEN 'AL' AND 'AZ')",
                " (ADI NOT BETWEEN 'AL' AND 'AZ')" },
            { 1, 3, 0, 0, 3, 3, 1, 3, 2, 1 } },
        { "integer", col("ODANO", ColumnKind::Integer), 101, 102,
            { " (ODANO = '101')", " (ODANO <> '101')", " (ODANO < '101')", " (ODANO <= '101')",
                " (ODANO > '101')", " (ODANO >= '101')", " (ODANO LIKE '101')",
                " (ODANO NOT LIKE '101')", " (ODANO BETWEEN '101' AND '102')",
                " (ODANO NOT BETWEEN '101' AND '102')" },
            { 1, 1, 0, 1, 1, 2, 1, 1, 2, 0 } },
        { "float", col("TUTAR", ColumnKind::Float), 100.5, 200,
            { " (TUTAR = 100.5)", " (TUTAR <> 100.5)", " (TUTAR < 100.5)", " (TUTAR <= 100.5)",
                " (TUTAR > 100.5)", " (TUTAR >= 100.5)", " (TUTAR LIKE 100.5)",
                " (TUTAR NOT LIKE 100.5)", " (TUTAR BETWEEN 100.5 AND 200)",
                " (TUTAR NOT BETWEEN 100.5 AND 200)" },
            { 1, 1, 0, 1, 1, 2, 1, 1, 2, 0 } },
        { "boolean", col("AKTIF", ColumnKind::Boolean), true, false,
            { " (AKTIF <> 0 )", " (AKTIF = '0')", "", "", "", "", "", "", "", "" },
            { 1, 1, -1, -1, -1, -1, -1, -1, -1, -1 } },
        { "date", col("TARIH", ColumnKind::Date), QDate(2024, 3, 1), QDate(2024, 3, 15),
            { " (TARIH= '20240301')", " (TARIH<> '20240301')", " (TARIH< '20240301')",
                " (TARIH<= '20240301')", " (TARIH> '20240301')", " (TARIH>= '20240301')",
                " (CONVERT(NVARCHAR(10),TARIH,121) LIKE '2024-03-01')",
                " (CONVERT(NVARCHAR(10),TARIH,121) NOT LIKE '2024-03-01')",
                " (TARIH BETWEEN '20240301' AND '20240315')",
                " (TARIH NOT BETWEEN '20240301' AND '20240315')" },
            { 1, 1, 0, 1, 1, 2, 1, 1, 2, 0 } },
        { "time", col("SAAT", ColumnKind::Time), QTime(9, 30), QTime(14, 5),
            { " ( SUBSTRING(CONVERT(NVARCHAR(10),SAAT,8),1,5)= '09:30')",
                " ( SUBSTRING(CONVERT(NVARCHAR(10),SAAT,8),1,5)<> '09:30')",
                " ( SUBSTRING(CONVERT(NVARCHAR(10),SAAT,8),1,5)< '09:30')",
                " ( SUBSTRING(CONVERT(NVARCHAR(10),SAAT,8),1,5)<= '09:30')",
                " ( SUBSTRING(CONVERT(NVARCHAR(10),SAAT,8),1,5)> '09:30')",
                " ( SUBSTRING(CONVERT(NVARCHAR(10),SAAT,8),1,5)>= '09:30')",
                " ( SUBSTRING(CONVERT(NVARCHAR(10),SAAT,8),1,5) LIKE '09:30')",
                " ( SUBSTRING(CONVERT(NVARCHAR(10),SAAT,8),1,5) NOT LIKE '09:30')",
                " ( SUBSTRING(CONVERT(NVARCHAR(10),SAAT,8),1,5) BETWEEN '09:30' AND '14:05')",
                " ( SUBSTRING(CONVERT(NVARCHAR(10),SAAT,8),1,5) NOT BETWEEN '09:30' AND "
                "'14:05')" },
            { 1, 1, 0, 1, 1, 2, 1, 1, 2, 0 } },
        { "lookup", lookup, "Tür", "Z",
            { "(ULKE IN (SELECT KODU FROM ULKELER WHERE  (ADI  LIKE  N'Tür%'))) ",
                "(ULKE IN (SELECT KODU FROM ULKELER WHERE  (ADI <> N'Tür'))) ",
                "(ULKE IN (SELECT KODU FROM ULKELER WHERE  (ADI < N'Tür'))) ",
                "(ULKE IN (SELECT KODU FROM ULKELER WHERE  (ADI <= N'Tür'))) ",
                "(ULKE IN (SELECT KODU FROM ULKELER WHERE  (ADI > N'Tür'))) ",
                "(ULKE IN (SELECT KODU FROM ULKELER WHERE  (ADI >= N'Tür'))) ",
                "(ULKE IN (SELECT KODU FROM ULKELER WHERE  (ADI  LIKE  N'Tür%'))) ",
                "(ULKE IN (SELECT KODU FROM ULKELER WHERE  (ADI NOT LIKE N'Tür'))) ",
                "(ULKE IN (SELECT KODU FROM ULKELER WHERE  (ADI BETWEEN N'Tür' AND 'Z'))) ",
                "(ULKE IN (SELECT KODU FROM ULKELER WHERE  (ADI NOT BETWEEN N'Tür' AND 'Z'))) " },
            { 1, 2, 1, 1, 1, 1, 1, 2, 1, 1 } },
    };
    FilterSqlOptions sqlite;
    sqlite.dialect = &db::dialectFor(db::Engine::SQLite);
    for (const KindCase &k : cases) {
        for (int i = 0; i < 10; ++i) {
            FilterCondition c;
            c.column = k.column;
            c.op = AllOperators[i];
            c.value = k.value;
            c.value2 = k.value2;
            SCOPED_TRACE(std::string(k.name) + " " + operatorSql(c.op).toStdString());
            const QString server = conditionSql(c);
            EXPECT_EQ(server.toStdString(), std::string(k.sql[i]));
            // Parentheses are checked on both dialects' texts, and the SQLite one also runs below.
            EXPECT_TRUE(balanced(server)) << server.toStdString();
            const QString local = conditionSql(c, sqlite);
            EXPECT_TRUE(balanced(local)) << local.toStdString();
            // A -1 case must give empty SQLite text too and is not run, since the statement would
            // end in a bare WHERE.
            if (k.rows[i] < 0) {
                EXPECT_TRUE(local.isEmpty());
                continue;
            }
            QVariant n;
            // An exception from the query fails only this case, with its SQL printed, and the loop
            // goes on to the next operator.
            EXPECT_NO_THROW(n = conn.scalar("SELECT COUNT(*) FROM T WHERE " + local))
                << local.toStdString();
            EXPECT_EQ(n.toInt(), k.rows[i]) << local.toStdString();
        }
    }
}

// A number the user cannot mean never reaches the WHERE, whoever built the condition.
TEST(GridFilter, NanAndInfinityWriteNoCondition)
{
    // Each non-finite number, whether the value, a Between bound or the text "nan", leaves the
    // condition empty; isFiniteNumber takes strings as well as doubles.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(conditionSql(cond("TUTAR", ColumnKind::Float, FilterOperator::Equal, nan)), "");
    EXPECT_EQ(conditionSql(cond("TUTAR", ColumnKind::Float, FilterOperator::Greater, -inf)), "");
    EXPECT_EQ(conditionSql(cond("TUTAR", ColumnKind::Float, FilterOperator::Between, 1, inf)), "");
    EXPECT_EQ(conditionSql(cond("TUTAR", ColumnKind::Float, FilterOperator::Equal, "nan")), "");
    EXPECT_FALSE(isFiniteNumber(QStringLiteral("inf")));
    EXPECT_TRUE(isFiniteNumber(-12.5));
}
