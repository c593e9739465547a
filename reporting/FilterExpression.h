#pragma once
// Default values of the report filter's fields, written in a grid layout as small Pascal-like
// expressions ("Date - 7", "StartOfTheMonth(ProgramDate)", "IncMonth(Date, -1)", "100", "'A'").
// They come from stored and central layouts, so they are read by this evaluator, which can only
// compute a value: it knows literals, + - * / div mod, parentheses and the date functions listed
// in FilterExpression.cpp, and nothing that reaches outside.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace reporting {

struct ExpressionContext
{
    QDate programDate; // the business date (PTARIH); "ProgramDate", "ProgramTarihi", "BUGUN"
    QDateTime now; // the clock; "Date", "Today", "Now", "Time"
};

// The value of `expression`: a QDate, QDateTime, QTime, qint64, double, bool or QString. On a
// fault the result is invalid and `error` says what and where ("Bilinmeyen ad: X (3. karakter)").
QVariant evaluateExpression(
    const QString &expression, const ExpressionContext &context, QString *error);

} // namespace reporting
