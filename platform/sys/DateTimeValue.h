#pragma once
// The day count from 1899-12-30 that the station's date arithmetic and stored values use: the
// whole part is the day, the fraction the time of day. For negative values the fraction still
// counts forward from midnight (-1.25 is 1899-12-29 06:00).

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace sys {

QDate zeroDate(); // 1899-12-30

double toDateTimeValue(const QDateTime &moment);
double toDateTimeValue(const QDate &day);
QDateTime fromDateTimeValue(double value);

// Texts SQLite stores: a whole day, a moment, and a time of day on the zero date.
QString sqliteDate(QDate day); // 'YYYY-MM-DD'
QString sqliteDateTime(QDateTime moment); // 'YYYY-MM-DD HH:MM:SS'
QString sqliteTimeOfDay(QTime time); // '1899-12-30 HH:MM:SS'

// Reads any of the three forms above (a 'T' between date and time is accepted too); invalid
// when the text is none of them.
QDateTime parseSqliteDateTime(const QString &text);

} // namespace sys
