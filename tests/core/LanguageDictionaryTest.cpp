/*
 * Tests of the language dictionary's parts that need no database: the map that stores translations
 * by key, the folding of Turkish captions into keys, the check that a translated format string
 * fits its arguments, and the exact SQL Server statements the dictionary sends.
 */
#include "core/LanguageDictionary.h"

#include <gtest/gtest.h>

TEST(LangDictMap, KeysIgnoreOnlyTheCaseOfAToZ)
{
    // add keeps the first entry for a key that matches when A to Z case is ignored, while set
    // overwrites it, so the map ends with two keys, not three.
    TDictionaryMap map;
    map.add(QStringLiteral("KAYDET"), QStringLiteral("Save"));
    map.add(QStringLiteral("kaydet"), QStringLiteral("Store")); // the first entry wins
    map.add(QStringLiteral("ÇIK"), QStringLiteral("Exit"));
    EXPECT_EQ(map.value(QStringLiteral("Kaydet")), QStringLiteral("Save"));
    EXPECT_TRUE(map.contains(QStringLiteral("ÇIK")));
    // Only ASCII letters fold, so Ç and ç stay distinct keys.
    EXPECT_FALSE(map.contains(QStringLiteral("çIK"))); // Ç and ç are different letters
    map.set(QStringLiteral("kaydet"), QStringLiteral("Store"));
    EXPECT_EQ(map.value(QStringLiteral("KAYDET")), QStringLiteral("Store"));
    EXPECT_EQ(map.size(), 2);

    QString key;
    // findValue searches the values and returns the key as it was first stored, ÇIK.
    EXPECT_TRUE(map.findValue(QStringLiteral("Exit"), &key));
    EXPECT_EQ(key, QStringLiteral("ÇIK"));
    EXPECT_FALSE(map.findValue(QStringLiteral("exit"), &key)); // values compare exactly
}

TEST(LangDictKey, FoldsTurkishLettersAndAmpersands)
{
    EXPECT_EQ(DictionaryKey(QStringLiteral("&Kaydet")), QStringLiteral("KAYDET"));
    EXPECT_EQ(DictionaryKey(QStringLiteral("Çıkış")), QStringLiteral("CIKIS"));
    // Worked example: " Şube & Kodu " loses the ampersand and its outer spaces and folds Ş to S,
    // which leaves two spaces where " & " stood.
    EXPECT_EQ(DictionaryKey(QStringLiteral(" Şube & Kodu ")), QStringLiteral("SUBE  KODU"));
}

TEST(LangDictFormat, TranslatedFormatsMustFitTheirArguments)
{
    // A text and then a number: %s takes either one and %d only the number, so "%s %s" fits while
    // "%d guests in %s" does not.
    const QVariantList args { QStringLiteral("A-101"), 3 };
    struct Case
    {
        const char *format;
        bool fits;
    } cases[] = {
        { "Oda %s için %d kişi", true },
        { "Room %s, %d guests, 100%%", true },
        { "%1:d guests in %0:s", true },
        { "%-10s|%5.2f", true },
        { "%s %s", true },
        { "%d guests in %s", false }, // the text goes to %d
        { "%s %d %s", false }, // past the arguments
        { "%s %z", false }, // unknown specifier
        { "trailing %", false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatFitsArguments(QString::fromUtf8(c.format), args), c.fits) << c.format;
}

TEST(DictionarySql, SqlServerTextsAreTheDesignsWithTheCheckedColumnBracketed)
{
    using D = TLanguageDictionary;
    // Each expected text is compared exactly, carriage returns and tabs included; the language
    // column always appears in brackets, and quotes inside values are doubled, so O'NU becomes
    // 'O''NU'.
    EXPECT_EQ(D::addLanguageColumnSql("ES"),
        "IF NOT EXISTS(SELECT * FROM sys.columns c\r              where c.object_id = "
        "OBJECT_ID('LANGDICT')\r\t\t\t\tand name = 'ES')\r  ALTER TABLE LANGDICT\r    ADD "
        "[ES] NVARCHAR(500) NULL");
    EXPECT_EQ(D::loadUiSql("", "EN"),
        "SELECT TR, [EN] FROM LANGDICT WHERE (APPNAME = '' OR APPNAME IS NULL) AND  TYPE = "
        "0 AND ISNULL([EN],'') <> '' ORDER BY TR");
    EXPECT_EQ(D::messageSql("KAYIT YOK", "EN"),
        "SELECT TR, [EN] FROM LANGDICT WHERE TR = 'KAYIT YOK' AND TYPE = 1 AND "
        "ISNULL([EN],'') <> '' ORDER BY TR");
    EXPECT_EQ(D::addWordSql(0, "POS", "ODA", "EN", ""),
        " IF NOT (EXISTS(SELECT TOP 1 TR FROM [LANGDICT] WHERE [APPNAME] = 'POS' AND "
        "[TYPE]=0 AND [TR] = 'ODA')) INSERT INTO [LANGDICT] (APPNAME,[TYPE],TR,[EN]) VALUES "
        "('POS',0,'ODA','')");
    // Type 1 statements carry no APPNAME and also match a row whose language column already holds
    // the text.
    EXPECT_EQ(D::addWordSql(1, "", "O'NU", "EN", ""),
        " IF NOT (EXISTS(SELECT TOP 1 TR FROM [LANGDICT] WHERE [TYPE]=1 AND ([TR] = 'O''NU' "
        "OR [EN]='O''NU'))) INSERT INTO [LANGDICT] ([TYPE],TR,[EN]) VALUES (1,'O''NU','')");
    EXPECT_EQ(D::saveTranslationSql(0, "", "ODA", "EN", "Room"),
        " IF NOT (EXISTS(SELECT TOP 1 TR FROM [LANGDICT] WHERE [APPNAME] = '' AND [TYPE]=0 "
        "AND ([TR] = 'ODA' OR [EN]='ODA')))\r INSERT INTO [LANGDICT] (APPNAME,[TYPE],TR,[EN]) "
        "VALUES ('',0,'ODA','Room')\r ELSE UPDATE LANGDICT SET [EN] = 'Room'\r WHERE APPNAME "
        "= '' AND [TYPE]=0 AND TR = 'ODA'");
    EXPECT_EQ(D::saveTranslationSql(1, "", "ODA", "EN", "Room"),
        " IF NOT (EXISTS(SELECT TOP 1 TR FROM [LANGDICT] WHERE [TYPE]=1 AND ([TR] = 'ODA' "
        "OR [EN]='ODA')))\r INSERT INTO [LANGDICT] ([TYPE],TR,[EN]) VALUES (1,'ODA','Room')\r "
        "ELSE UPDATE LANGDICT SET [EN] = 'Room'\r WHERE [TYPE]=1 AND TR = 'ODA'");
}
