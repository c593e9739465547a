/*
 * Tests the report expression language, the number and date formatting functions and the splitting
 * of memo texts, all under Turkish format settings set in SetUp. An expression is parsed, then
 * bound to a Scope that turns names and fields into integer handles, then evaluated by asking the
 * scope for each handle's value. defaultText turns the result into display text. Faults are thrown
 * as Error of kind Expression and are matched by a fragment of their text.
 */
#include "platform/report/Error.h"
#include "platform/report/Expression.h"
#include "platform/report/Format.h"
#include "platform/report/Functions.h"
#include "platform/sys/FormatSettings.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <map>

using namespace report;

namespace {

// Names a report would give: the line number, two fields, a user and a variable with a blank.
class FixedScope : public Scope
{
public:
    // The lookup is lower-cased, so Line, USER and My Var match whatever their case. Each
    // successful call appends a new value, and its index becomes the handle. An unknown name
    // returns -1.
    int resolveName(const QString &name) override
    {
        const std::map<QString, QVariant> values = { { QStringLiteral("line"), 4 },
            { QStringLiteral("user"), QStringLiteral("ayse") }, { QStringLiteral("my var"), 7 } };
        auto it = values.find(name.toLower());
        if (it == values.end())
            return -1;
        m_values.push_back(it->second);
        return int(m_values.size()) - 1;
    }
    // Only dataset frDB and the exact field names KODU and TUTAR resolve. Anything else returns
    // -1, which leads to the unknown-field error.
    int resolveField(const QString &dataSet, const QString &field) override
    {
        if (dataSet != QLatin1String("frDB"))
            return -1;
        if (field == QLatin1String("KODU"))
            m_values.push_back(QStringLiteral("A1"));
        else if (field == QLatin1String("TUTAR"))
            m_values.push_back(1234.5);
        else
            return -1;
        return int(m_values.size()) - 1;
    }
    // The standard registry supplies the real functions, so IIF, FormatFloat, Copy, Round and the
    // rest are the ones reports use.
    const Function *resolveFunction(const QString &name) override
    {
        return FunctionRegistry::standard().find(name);
    }
    // The handle indexes m_values, and at() throws for a handle that was never handed out.
    QVariant value(int handle) override { return m_values.at(handle); }

private:
    std::vector<QVariant> m_values;
};

QString evaluate(const QString &text)
{
    // A fresh scope for each call makes the handles start again at 0.
    FixedScope scope;
    Expression e = Expression::parse(text);
    // Binding must come before evaluation, because that is where names and fields get their
    // handles.
    e.bind(scope);
    return defaultText(e.evaluate(scope));
}

class ReportExpression : public ::testing::Test
{
protected:
    // The Turkish settings make ',' the decimal separator and '.' the thousands separator, as the
    // expected texts show.
    void SetUp() override { sys::FormatSettings::setTurkish(); }
};

} // namespace

TEST_F(ReportExpression, EvaluatesPascalOperatorsNamesFieldsAndFunctions)
{
    // Under the rules shown here, #33 appends the character with code 33, and '10' > 9 compares as
    // numbers. 12 and 10 is bitwise, giving 8. Null makes an arithmetic sum empty but is dropped
    // next to text. Round(2.5) + Trunc(-1.7) gives 3 + -1 = 2.
    const struct
    {
        const char *expression;
        const char *expected;
    } cases[] = {
        { "1 + 2 * 3", "7" },
        { "(1 + 2) * 3", "9" },
        { "7 div 2", "3" },
        { "7 mod 2", "1" },
        { "7 / 2", "3,5" },
        { "2 - 3 - 4", "-5" },
        { "<Line> mod 2 = 0", "True" },
        { "'Sayfa ' + 3", "Sayfa 3" },
        { "'it''s'#33", "it's!" },
        { "not (1 > 2) and (2 >= 2)", "True" },
        { "(1 < 2) or (1 / 0 = 1)", "True" }, // the right side is not needed
        { "frDB.\"KODU\"", "A1" },
        { "<frDB.\"TUTAR\"> * 2", "2469" },
        { "<My Var> + 1", "8" },
        { "IIF(<Line> > 3, 'çok', 'az')", "çok" },
        { "FormatFloat('#,##0.00', frDB.\"TUTAR\")", "1.234,50" },
        { "Copy('Vorlane', 2, 3)", "orl" },
        { "UpperCase(USER) + '!'", "AYSE!" },
        { "'10' > 9", "True" },
        { "'b' > 'a'", "True" },
        { "Null + 1", "" },
        { "'x' + Null", "x" },
        { "-<Line>", "-4" },
        { "$1F", "31" },
        { "1.5e2", "150" },
        { "12 and 10", "8" },
        { "Round(2.5) + Trunc(-1.7)", "2" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(evaluate(QString::fromUtf8(c.expression)), QString::fromUtf8(c.expected))
            << c.expression;
    }
}

TEST_F(ReportExpression, FaultsNameWhatIsWrongAndWhere)
{
    // Character positions count from 1, so the '?' in "1 ? 2" is the 3rd character. SUM needs a
    // band's running total and cannot be computed in a lone expression.
    const struct
    {
        const char *expression;
        const char *message;
    } cases[] = {
        { "1 +", "İfade eksik" },
        { "(1 + 2", "')' bekleniyordu" },
        { "'abc", "Kapanmamış metin" },
        { "1 ? 2", "Beklenmeyen karakter '?' (3. karakter)" },
        { "1 / 0", "Sıfıra bölme" },
        { "5 mod (2 - 2)", "Sıfıra bölme" },
        { "Nope(1)", "Bilinmeyen işlev: Nope" },
        { "Copy('a')", "Copy işlevi 3 değer alır, 1 verildi" },
        { "Ghost + 1", "Bilinmeyen ad: Ghost" },
        { "frDB.\"YOK\"", "Bilinmeyen alan: frDB.\"YOK\"" },
        { "'a' * 2", "'a' sayıya çevrilemez" },
        { "SUM(<frDB.\"TUTAR\">, MasterData1)", "SUM burada hesaplanamaz (bant MasterData1)" },
        { "", "İfade boş" },
        { "1 2", "Beklenmeyen '2'" },
    };
    for (const auto &c : cases) {
        try {
            evaluate(QString::fromUtf8(c.expression));
            ADD_FAILURE() << "no error for " << c.expression;
        } catch (const Error &e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.message)))
                << c.expression << " gave " << e.text().toStdString();
            // Every fault, including division by zero at evaluation time, carries the Expression
            // kind.
            EXPECT_EQ(e.kind(), Error::Expression) << c.expression;
        }
    }
}

TEST_F(ReportExpression, FormatsFollowPascalMasksInTheStationsSeparators)
{
    // The first separator is the decimal one and the second the thousands one.
    const NumberSeparators tr { QLatin1Char(','), QLatin1Char('.') };
    // In these masks # is an optional digit (0 with ###,### gives an empty text) and 0 a required
    // one. Sections split by ';' give positive, negative and zero forms. 2.675 rounds up to 2,68.
    const struct
    {
        const char *mask;
        double value;
        const char *expected;
    } masks[] = {
        { "#,##0.00", 1234.5, "1.234,50" },
        { "###,###", 0, "" },
        { "###,###", 1234567, "1.234.567" },
        { "###,###.##", 1234.5, "1.234,5" },
        { "0.00;(0.00)", -5, "(5,00)" },
        { "0.00;-0.00;'sıfır'", 0, "sıfır" },
        { "#.##", 2.675, "2,68" },
        { "0.0E+00", 12345, "1,2E+04" },
        { "00000", 42, "00042" },
        { "#,##0.00 TL", -1234.567, "-1.234,57 TL" },
        { "0", 0.4, "0" },
    };
    for (const auto &m : masks)
        EXPECT_EQ(
            formatFloat(QString::fromUtf8(m.mask), m.value, tr), QString::fromUtf8(m.expected))
            << m.mask << " " << m.value;

    // %n groups thousands and shows two decimals by default, %f does not group, and %x gives
    // upper-case hex.
    const struct
    {
        const char *spec;
        QVariant value;
        const char *expected;
    } specs[] = {
        { "%2.2n", 1234.5, "1.234,50" },
        { "%2.0n", 1234567.0, "1.234.567" },
        { "%2.2f", 1234.5, "1234,50" },
        { "%d", 7, "7" },
        { "%5d", 7, "    7" },
        { "%-5d|", 7, "7    |" },
        { "%.3d", 7, "007" },
        { "Toplam: %n TL", 10, "Toplam: 10,00 TL" },
        { "%s.", QStringLiteral("metin"), "metin." },
        { "%x", 255, "FF" },
        { "%%%d", 5, "%5" },
    };
    for (const auto &s : specs)
        EXPECT_EQ(
            formatWithSpec(QString::fromUtf8(s.spec), s.value, tr), QString::fromUtf8(s.expected))
            << s.spec;

    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7, 9));
    // mm and MM right after an hour mean minutes, and / prints the date separator '.'. am/pm
    // switches to the 12-hour clock, so 14 becomes 02 pm.
    const struct
    {
        const char *format;
        const char *expected;
    } dates[] = {
        { "dd.mm.yyyy hh:nn", "05.03.2024 14:07" },
        { "HH:MM", "14:07" },
        { "d/m/yy", "5.3.24" },
        { "yyyy-mm-dd hh:nn:ss", "2024-03-05 14:07:09" },
        { "'Saat' h", "Saat 14" },
        { "hh:nn am/pm", "02:07 pm" },
        { "c", "05.03.2024 14:07:09" },
    };
    for (const auto &d : dates)
        EXPECT_EQ(
            formatDateTime(QString::fromUtf8(d.format), moment), QString::fromUtf8(d.expected))
            << d.format;

    DisplayFormat date;
    date.kind = DisplayFormat::DateTime;
    date.formatStr = QStringLiteral("dd.mm.yyyy");
    EXPECT_EQ(formatValue(QDate(2024, 12, 31), date), QStringLiteral("31.12.2024"));
    // A date format also parses an ISO date given as text before formatting it.
    EXPECT_EQ(formatValue(QStringLiteral("2024-12-31"), date), QStringLiteral("31.12.2024"));
    DisplayFormat yesNo;
    yesNo.kind = DisplayFormat::Boolean;
    // The Boolean format holds the texts for true and false, separated by a comma. false picks the
    // second one.
    yesNo.formatStr = QString::fromUtf8("Evet,Hayır");
    EXPECT_EQ(formatValue(false, yesNo), QString::fromUtf8("Hayır"));
    EXPECT_EQ(defaultText(1234.5), QStringLiteral("1234,5"));
    // A date-time at midnight is shown as the date alone.
    EXPECT_EQ(defaultText(QDateTime(QDate(2024, 1, 2), QTime(0, 0))), QStringLiteral("02.01.2024"));
}

TEST_F(ReportExpression, MemoTextsSplitIntoLiteralsAndExpressions)
{
    // Bracket depth is counted and quoted text is skipped, so nested or quoted brackets stay
    // inside one expression. An unclosed bracket leaves the rest as literal text.
    const struct
    {
        const char *text;
        std::vector<std::pair<bool, const char *>> pieces;
    } cases[] = {
        { "Sayfa : [Page#]/[TotalPages#]",
            { { false, "Sayfa : " }, { true, "Page#" }, { false, "/" }, { true, "TotalPages#" } } },
        { "[IIF(<a> > 0, '[x]', ']')]", { { true, "IIF(<a> > 0, '[x]', ']')" } } },
        { "[a[1]]b", { { true, "a[1]" }, { false, "b" } } },
        { "eksik [b", { { false, "eksik [b" } } },
        { "", {} },
    };
    for (const auto &c : cases) {
        const auto pieces = splitTemplate(QString::fromUtf8(c.text));
        ASSERT_EQ(pieces.size(), c.pieces.size()) << c.text;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].expression, c.pieces[i].first) << c.text;
            EXPECT_EQ(pieces[i].text, QString::fromUtf8(c.pieces[i].second)) << c.text;
        }
    }
    const auto custom
        = splitTemplate(QStringLiteral("<%a%> [b]"), QStringLiteral("<%"), QStringLiteral("%>"));
    ASSERT_EQ(custom.size(), 2u);
    EXPECT_TRUE(custom[0].expression);
    EXPECT_EQ(custom[1].text, QStringLiteral(" [b]"));
}
