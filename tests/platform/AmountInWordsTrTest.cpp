/*
 * Checks the Turkish amount-in-words conversion against tables. Whole amounts are spelled out
 * group by group of three digits, and amounts that reach 10^15 after rounding are refused with
 * std::out_of_range. The single-group helper is checked separately, including the characters in a
 * group that are not digits.
 */
#include "platform/sys/AmountInWordsTr.h"

#include <gtest/gtest.h>
#include <stdexcept>

using sys::AmountInWordsTr;
using sys::ThreeDigitsInWordsTr;

TEST(AmountInWordsTr, WordsByGroupsOfThree)
{
    // Each expected text is compared whole, leading spaces and capitals included. 0.4 gives
    // nothing and 0.5 gives " bir", so amounts are rounded to the nearest unit first; negative
    // amounts give nothing.
    const struct
    {
        double x;
        const char *words;
    } cases[] = {
        { 0, "" },
        { -5, "" },
        { 0.4, "" },
        { 0.5, " bir" },
        { 1, " bir" },
        { 10, " on" },
        { 19, " on dokuz" },
        { 100, "yüz" },
        { 101, "yüz bir" },
        { 523, " beşyüz yirmi üç" },
        { 999, " dokuzyüz doksan dokuz" },
        { 1000, "Bin" },
        { 1100, "Binyüz" },
        { 1500, "Bin beşyüz" },
        { 2000, " iki bin" },
        { 101000, "yüz bir bin" },
        { 1001000, " bir milyonBin" },
        { 2000000, " iki milyon" },
        { 7000000000, " yedi milyar" },
        { 3000000000000, " üç trilyon" },
        { 1000001, " bir milyon bir" },
        { 999999999999999,
            " dokuzyüz doksan dokuz trilyon dokuzyüz doksan dokuz milyar dokuzyüz doksan dokuz"
            " milyon dokuzyüz doksan dokuz bin dokuzyüz doksan dokuz" },
    };
    // Streaming the amount names the failing row, since one test covers every case.
    for (const auto &c : cases)
        EXPECT_EQ(AmountInWordsTr(c.x).toStdString(), c.words) << c.x;
}

TEST(AmountInWordsTr, RefusesAmountsThatLoseDigits)
{
    // 10^15 is the first sixteen-digit amount, one past the largest case in the table above.
    EXPECT_THROW(AmountInWordsTr(1e15), std::out_of_range);
    EXPECT_THROW(AmountInWordsTr(1e15 + 1), std::out_of_range);
    EXPECT_THROW(AmountInWordsTr(999999999999999.5), std::out_of_range); // rounds to 10^15
}

TEST(AmountInWordsTr, OneGroupSkipsNonDigits)
{
    // By the table, a two-character group "12" reads as "yüz yirmi", from the left as hundreds
    // then tens. "x12" gives nothing, while "1x2" still gives "yüz iki".
    const struct
    {
        const char *group;
        const char *words;
    } cases[] = {
        { "000", "" },
        { "200", " ikiyüz" },
        { "110", "yüz on" },
        { "x12", "" },
        { "1x2", "yüz iki" },
        { "12", "yüz yirmi" },
        { "", "" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ThreeDigitsInWordsTr(QString::fromUtf8(c.group)).toStdString(), c.words)
            << c.group;
}
