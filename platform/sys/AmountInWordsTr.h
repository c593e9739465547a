#pragma once
// Turkish number words for amounts printed on invoices and vouchers.
#include <QString>

namespace sys {

// Words of one group of three digit characters; a non-digit leaves its word out.
QString ThreeDigitsInWordsTr(const QString &group);

// Words of x rounded to a whole number (halves away from zero); empty for 0 and below.
// Throws std::out_of_range for 10^15 and more: dropping the high digits would print a wrong amount.
QString AmountInWordsTr(double x);

} // namespace sys
