// A filter's default value can neither exhaust the stack nor overflow an integer.

#include "reporting/FilterExpression.h"

#include <gtest/gtest.h>

// Feeds evaluateExpression inputs at the edges of its limits and checks that each one either gives
// the expected value with an empty error, or gives an invalid value with a non-empty error. Ten
// thousand nested brackets or minus signs, and five thousand nested IncDay calls, must fail
// without exhausting the stack, while 200 brackets still give 2. Signed 64-bit results outside the
// range must fail: the minimum divided by -1, its negation, the maximum plus one, and 2^62 times
// 2. Results inside the range must pass, such as the same minimum mod -1, which is 0.
TEST(FilterExpressionLimits, DeepNestingAndIntegerOverflowAreErrorsNotCrashes)
{
    reporting::ExpressionContext ctx;
    ctx.now = QDateTime(QDate(2024, 3, 31), QTime(10, 30));
    const struct
    {
        QString expression;
        QVariant expected; // invalid: an error
    } cases[] = {
        { QString(10000, u'(') + QStringLiteral("1") + QString(10000, u')'), {} },
        { QString(10000, u'-') + QStringLiteral("1"), {} },
        { QStringLiteral("IncDay(").repeated(5000) + QStringLiteral("Date"), {} },
        { QString(200, u'(') + QStringLiteral("2") + QString(200, u')'), qint64(2) },
        { QStringLiteral("(-9223372036854775807-1) div -1"), {} },
        { QStringLiteral("(-9223372036854775807-1) mod -1"), qint64(0) },
        { QStringLiteral("-(-9223372036854775807-1)"), {} },
        { QStringLiteral("9223372036854775807 + 1"), {} },
        { QStringLiteral("-9223372036854775807 - 2"), {} },
        { QStringLiteral("4611686018427387904 * 2"), {} },
        { QStringLiteral("1e300 div 1"), {} },
        { QStringLiteral("7 div -1"), qint64(-7) },
        { QStringLiteral("9223372036854775806 + 1"), qint64(9223372036854775807) },
    };
    for (const auto &c : cases) {
        // Only the first 60 characters name the case, because the nested inputs run to twenty
        // thousand characters.
        SCOPED_TRACE(c.expression.left(60).toStdString());
        QString error;
        const QVariant v = reporting::evaluateExpression(c.expression, ctx, &error);
        if (c.expected.isValid()) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_EQ(v, c.expected);
        } else {
            EXPECT_FALSE(v.isValid()) << v.toString().toStdString();
            EXPECT_FALSE(error.isEmpty());
        }
    }
}
