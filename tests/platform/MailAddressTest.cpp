// Addresses from data reach a mail program or a mailto: link only when they are plain.

#include "platform/net/MailAddress.h"

#include <gtest/gtest.h>

TEST(MailAddress, OnlyPlainAddressesPass)
{
    // Each case pairs an input with whether isPlainMailAddress must accept it, so the rejects show
    // which shapes are refused: a mailto prefix, query parts such as ?attach and &cc, a leading
    // dash, a domain without a dot, spaces, commas, quotes, angle brackets, percent escapes and
    // the empty string.
    const struct
    {
        const char *address;
        bool plain;
    } cases[] = {
        { "ayse.yilmaz@otel.com.tr", true },
        { "resepsiyon+vip@otel.example", true },
        { "mailto:a@b.c?attach=/etc/shadow", false },
        { "a@b.c?attach=/etc/shadow", false },
        { "a@b.c&cc=x@y.z", false },
        { "--attach=/etc/passwd", false },
        { "-a@b.c", false },
        { "a@b", false },
        { "a b@c.d", false },
        { "a@b.c,d@e.f", false },
        { "\"x\"@b.c", false },
        { "<a@b.c>", false },
        { "a%40b@c.d", false },
        { "", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(net::isPlainMailAddress(QString::fromUtf8(c.address)), c.plain) << c.address;
}

TEST(MailAddress, SplitKeepsTheOrderAndNamesWhatIsDropped)
{
    const net::MailAddressSplit split = net::splitPlainMailAddresses(
        { " b@otel.tr ", "mailto:a@b.c?attach=/etc/shadow", "", "a@otel.tr" });
    EXPECT_EQ(split.plain, QStringList({ "b@otel.tr", "a@otel.tr" }));
    EXPECT_EQ(split.dropped, QStringList({ "mailto:a@b.c?attach=/etc/shadow" }));
}
