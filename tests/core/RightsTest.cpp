#include "core/SDM.h"
#include "core/VorlaneDB.h"
#include "tests/support/HotelFixture.h"

#include <gtest/gtest.h>

TEST(RightsSql, QuotesCodeAndCaption)
{
    EXPECT_EQ(TFSDM::RightsQuerySql(QStringLiteral("GENEL"), QStringLiteral("Misafir'in Listesi")),
        QStringLiteral("SELECT LISTE,EKLE,YENILE,SIL,SEC,COGALT,YAZDIR,RAPOR,DETAY,GORUNTULE "
                       "FROM USERD WHERE KODU = 'GENEL' AND  FORM  = 'Misafir''in Listesi'"));
    EXPECT_EQ(TFSDM::RightsQuerySql(QStringLiteral("O'NEIL"), QStringLiteral("X MENU")),
        QStringLiteral("SELECT LISTE,EKLE,YENILE,SIL,SEC,COGALT,YAZDIR,RAPOR,DETAY,GORUNTULE "
                       "FROM USERD WHERE KODU = 'O''NEIL' AND  FORM  = 'X MENU'"));
}

TEST(RightsBranchFilter, OnlyAWholeNumberReachesTheSql)
{
    const struct
    {
        const char *branchId;
        const char *filter;
    } cases[] = {
        { "", " 1=1 " },
        { "5", " (SUBEID=05 OR SUBEID IS NULL OR SUBEID=0) " },
        { "12", " (SUBEID=012 OR SUBEID IS NULL OR SUBEID=0) " },
        { "1 OR 1=1", " (SUBEID IS NULL OR SUBEID=0) " },
        { "3)--", " (SUBEID IS NULL OR SUBEID=0) " },
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            TFSDM::LoginBranchFilterFor(QString::fromUtf8(c.branchId)), QString::fromUtf8(c.filter))
            << c.branchId;
}

TEST(RightsFormTabs, CaptionKeepsTwentyCharactersFromTheFirstDash)
{
    const struct
    {
        const char *caption;
        const char *tab;
    } cases[] = {
        { "Misafir Listesi", "Misafir Listesi" },
        { "Kayıt - 1234", "Kayıt - 1234" },
        { "Oda-0123456789abcdefghijkl-x", "Oda-0123456789abcdefghi" },
        { "-", "-" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(TFSDM::FormTabCaption(QString::fromUtf8(c.caption)), QString::fromUtf8(c.tab))
            << c.caption;
}

namespace {

class RightsDb : public HotelFixture
{
protected:
    void grant(const QString &code, const QString &form, const QString &columns)
    {
        QStringList names = columns.split(QLatin1Char(','), Qt::SkipEmptyParts);
        QStringList values(names.size(), QStringLiteral("1"));
        sdm().DB->execute(
            QStringLiteral("INSERT INTO USERD (KODU,FORM%1) VALUES (?,?%2)")
                .arg(names.isEmpty() ? QString() : QLatin1Char(',') + names.join(','),
                    names.isEmpty() ? QString() : QLatin1Char(',') + values.join(',')),
            { code, form });
    }
};

} // namespace

TEST_F(RightsDb, RowGivesExactlyItsRightNumbers)
{
    grant(QStringLiteral("GENEL"), QStringLiteral("Görüntü"), QStringLiteral("GORUNTULE"));
    grant(
        QStringLiteral("GENEL"), QStringLiteral("Liste"), QStringLiteral("LISTE,YENILE,GORUNTULE"));
    grant(QStringLiteral("GENEL"), QStringLiteral("Misafir'in Kartı"), QStringLiteral("SEC,DETAY"));
    grant(QStringLiteral("GENEL"), QStringLiteral("Hiçbiri"), QString());
    UserLevel = 7;

    const struct
    {
        const char *caption;
        QList<int> rights;
        const char *text;
    } cases[] = {
        { "Görüntü", { 10 }, "10" },
        { "Liste", { 1, 3, 10 }, "1310" },
        { "Misafir'in Kartı", { 5, 9 }, "59" },
        { "Hiçbiri", {}, "" },
    };
    for (const auto &c : cases) {
        const QString caption = QString::fromUtf8(c.caption);
        EXPECT_EQ(sdm().UserRights(QStringLiteral("GENEL"), caption), c.rights) << c.caption;
        EXPECT_EQ(
            sdm().UserRightsText(QStringLiteral("GENEL"), caption), QString::fromUtf8(c.text));
        for (int right = 1; right <= 10; ++right)
            EXPECT_EQ(
                sdm().HasRight(QStringLiteral("GENEL"), caption, right), c.rights.contains(right))
                << c.caption << " right " << right;
    }
    // The view right alone does not let the user list.
    EXPECT_FALSE(sdm().HasListRight(QStringLiteral("GENEL"), QStringLiteral("Görüntü")));
}

TEST_F(RightsDb, WithoutARowTheLevelDecides)
{
    const struct
    {
        int level;
        const char *form;
        const char *menu;
    } cases[] = {
        { 0, "", "" },
        { 1, "1", "123456789" },
        { 2, "1256789", "123456789" },
        { 3, "12567893", "123456789" },
        { 4, "125678934", "123456789" },
        { 7, "125678934", "123456789" },
    };
    for (const auto &c : cases) {
        UserLevel = c.level;
        sdm().ClearRightsCache();
        EXPECT_EQ(sdm().UserRightsText(QStringLiteral("DEMO"), QStringLiteral("Kasa")),
            QString::fromLatin1(c.form))
            << "level " << c.level;
        EXPECT_EQ(sdm().UserRightsText(QStringLiteral("DEMO"), QStringLiteral("Kasa MENU")),
            QString::fromLatin1(c.menu))
            << "level " << c.level;
    }
    UserLevel = 0;
}

TEST_F(RightsDb, CacheHoldsUntilCleared)
{
    UserLevel = 0;
    EXPECT_FALSE(sdm().HasListRight(QStringLiteral("GENEL"), QStringLiteral("Oda")));
    grant(QStringLiteral("GENEL"), QStringLiteral("Oda"), QStringLiteral("LISTE"));
    EXPECT_FALSE(sdm().HasListRight(QStringLiteral("GENEL"), QStringLiteral("Oda")));
    EXPECT_TRUE(sdm().ClearRightsCache());
    EXPECT_TRUE(sdm().HasListRight(QStringLiteral("GENEL"), QStringLiteral("Oda")));
}
