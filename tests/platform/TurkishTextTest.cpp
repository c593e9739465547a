#include "platform/sys/TurkishText.h"

#include <gtest/gtest.h>

// The rules differ on purpose; each row shows where one rule must not behave like another.
TEST(TurkishText, EachRuleFoldsTheLettersItsUseNeeds)
{
    using namespace sys::turkish;
    const struct
    {
        const char *text, *upper, *lower, *asciiKey, *asciiUpper;
    } cases[] = {
        { "iı", "İI", "iı", "II", "Iı" },
        { "İI", "İI", "iı", "II", "İI" },
        { "Şifre & Gir ", "ŞİFRE & GİR ", "şifre & gir ", "SIFRE  GIR", "ŞIFRE & GIR " },
        { "çöğü", "ÇÖĞÜ", "çöğü", "COGU", "çöğü" },
        { "é", "É", "é", "é", "é" },
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(upper(text), QString::fromUtf8(c.upper));
        EXPECT_EQ(lower(text), QString::fromUtf8(c.lower));
        EXPECT_EQ(asciiKey(text), QString::fromUtf8(c.asciiKey));
        EXPECT_EQ(asciiUpper(text), QString::fromUtf8(c.asciiUpper));
    }
}

TEST(TurkishText, ComparisonsPairTheDottedAndDotlessI)
{
    using namespace sys::turkish;
    // The filter and the INI names read every i form as one letter; the collation pairs only
    // i/İ and ı/I, and orders ı before i.
    EXPECT_EQ(foldForFilter(QStringLiteral("İSTANBUL")), foldForFilter(QStringLiteral("istanbul")));
    EXPECT_EQ(foldForFilter(QStringLiteral("ISPARTA")), foldForFilter(QStringLiteral("ısparta")));
    EXPECT_EQ(foldForIniName(QStringLiteral(" DOSYASI ")), foldForIniName(QStringLiteral("dosyasi")));
    EXPECT_EQ(compareCaseInsensitive(u"İSTANBUL", u"istanbul"), 0);
    EXPECT_EQ(compareCaseInsensitive(u"ILIK", u"ılık"), 0);
    EXPECT_LT(compareCaseInsensitive(u"ılık", u"ilik"), 0);
    EXPECT_LT(compareCaseInsensitive(u"cam", u"çay"), 0);
    EXPECT_LT(compareCaseInsensitive(u"çay", u"dal"), 0);
}
