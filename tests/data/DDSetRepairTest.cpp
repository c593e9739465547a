#include "support/DDSetFixture.h"

#include "data/DDSet.h"

#include <QMainWindow>
#include <QPlainTextEdit>

#include <string>

using namespace std::string_literals;

TEST(DDSetRepairTexts, ServerStatementsAndColumnTypes)
{
    EXPECT_EQ(DDSetTopOneSql("USERD"), "SELECT TOP 1 * FROM [USERD]");
    EXPECT_EQ(DDSetColumnTypeSql("USERD", "KODU"),
        "SELECT DATA_TYPE FROM INFORMATION_SCHEMA.COLUMNS IC WHERE TABLE_NAME = 'USERD' AND "
        "COLUMN_NAME = 'KODU'");
    EXPECT_EQ(DDSetWidenColumnSql("USERD", "KODU", "nvarchar", 60, false),
        "ALTER TABLE [USERD] ALTER COLUMN [KODU] nvarchar(60) ");
    EXPECT_EQ(DDSetWidenColumnSql("USERD", "KODU", "nvarchar", 60, true),
        "ALTER TABLE [USERD] ALTER COLUMN [KODU] nvarchar(60) NOT NULL ");
    EXPECT_EQ(
        DDSetAddColumnSql(true, "USERD", "NOTU", "NText"), "ALTER TABLE [USERD] ADD  [NOTU] NText");
    EXPECT_EQ(DDSetAddColumnSql(false, "USERD", "NOTU", "NTEXT"),
        "ALTER TABLE [USERD] ADD COLUMN [NOTU] NTEXT");

    const struct
    {
        db::FieldType type;
        const char *server;
        const char *sqlite;
    } cases[] = {
        { db::ftGuid, "uniqueidentifier", "uniqueidentifier" },
        { db::ftString, "NVarChar (40)", "NVARCHAR(40)" },
        { db::ftWideString, "NVarChar (40)", "NVARCHAR(40)" },
        { db::ftWideMemo, "NText", "NTEXT" },
        { db::ftBlob, "IMAGE", "BLOB" },
        { db::ftAutoInc, " INT IDENTITY(1,1) NOT NULL ", "INTEGER" },
        { db::ftInteger, "INTEGER", "INTEGER" },
        { db::ftSmallint, "SMALLINT", "SMALLINT" },
        { db::ftCurrency, "FLOAT", "FLOAT" },
        { db::ftDate, "DATETIME", "DATETIME" },
        { db::ftBoolean, "BIT", "BIT" },
        { db::ftFMTBcd, "DECIMAL(18,2)", "DECIMAL(18,2)" },
        { db::ftLargeint, "", "" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DDSetColumnType(true, c.type, 40), c.server)
            << db::fieldTypeName(c.type).toStdString();
        EXPECT_EQ(DDSetColumnType(false, c.type, 40), c.sqlite)
            << db::fieldTypeName(c.type).toStdString();
    }
}

class DDSetRepairTest : public DDSetFixture
{
};

TEST_F(DDSetRepairTest, OpenFixAddsTheColumnsTheTableLacks)
{
    exec("CREATE TABLE OTEL (OTELID INT NOT NULL PRIMARY KEY, ADI NVARCHAR(20))");
    exec("INSERT INTO OTEL VALUES (1,'Deniz')");
    TDDSet t;
    t.setConnection(db.get());
    t.seteTableName("OTEL");
    t.DefineField("OTELID", db::ftInteger);
    t.DefineField("ADI", db::ftWideString, 20);
    t.DefineField("ADRES", db::ftWideString, 80);
    t.DefineField("YILDIZ", db::ftSmallint);
    t.DefineField("ACILIS", db::ftDateTime);
    t.DefineField("BUYUK", db::ftLargeint);

    EXPECT_FALSE(t.OpenFix());
    EXPECT_TRUE(t.active());
    EXPECT_EQ(messages->texts(), QStringList { "Bu Alan Tipi Bulunamadı; Field Name :BUYUK" });
    EXPECT_EQ(
        db->fieldNames("OTEL"), (QStringList { "OTELID", "ADI", "ADRES", "YILDIZ", "ACILIS" }));
    ASSERT_NE(t.findField("ADRES"), nullptr);
    EXPECT_EQ(t.fieldByName("ADRES")->dataType(), db::ftWideString);
    EXPECT_EQ(t.fieldByName("ACILIS")->dataType(), db::ftDateTime);
    EXPECT_EQ(t.fieldByName("ADI")->asString(), "Deniz");
    EXPECT_FALSE(t.OpenFix()) << "an open dataset is left alone";

    t.close();
    t.AlterTable();
    EXPECT_EQ(db->fieldNames("OTEL").size(), 5) << "nothing twice";
}

TEST_F(DDSetRepairTest, OpenFixOnACompleteTableJustOpens)
{
    exec("CREATE TABLE OTEL (OTELID INT NOT NULL PRIMARY KEY, ADI NVARCHAR(20))");
    TDDSet t;
    t.setConnection(db.get());
    t.seteTableName("OTEL");
    t.DefineField("ADI", db::ftWideString, 60);
    EXPECT_TRUE(t.OpenFix());
    EXPECT_TRUE(t.active());
    EXPECT_TRUE(messages->messages.isEmpty());
}

TEST_F(DDSetRepairTest, SentenceTranslationUsesTheFoldedKeyAndFillsTheDictionary)
{
    TDDSet t;
    t.setConnection(db.get());
    for (const char *lang : { "", "TR", "tr" }) {
        db->setEUserLang(lang);
        EXPECT_EQ(t.DDSetExcStr("Kayıt bulunamadı"), "Kayıt bulunamadı") << lang;
    }
    EXPECT_FALSE(db->tableExists("LANGSENT")) << "Turkish touches no table";

    db->setEUserLang("EN");
    EXPECT_EQ(t.DDSetExcStr("Kayıt bulunamadı"), "KAYIT BULUNAMADI");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LANGSENT WHERE LANGSENT='KAYIT BULUNAMADI'").toInt(), 1);
    EXPECT_EQ(scalar("SELECT TRANSLATION FROM LANGSENTD WHERE LANGCODE='EN'").toString(),
        "KAYIT BULUNAMADI");

    exec("UPDATE LANGSENTD SET TRANSLATION='Record not found' WHERE LANGCODE='EN'");
    EXPECT_EQ(t.DDSetExcStr("Kayıt bulunamadı"), "Record not found");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LANGSENT").toInt(), 1);

    db->setEUserLang("DE");
    EXPECT_EQ(t.DDSetExcStr("O'nun kaydı"), "O'NUN KAYDI");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LANGSENTD").toInt(), 2);
}

TEST_F(DDSetRepairTest, DiagnosisListsOverlongTextsInTheMainWindowsMemo)
{
    exec("CREATE TABLE OTEL (OTELID INT NOT NULL PRIMARY KEY, ADI NVARCHAR(5), PUAN FLOAT)");
    exec("INSERT INTO OTEL VALUES (1,'Denizkızı',4.5)");
    QMainWindow main;
    auto *memo = new QPlainTextEdit(&main);
    memo->setObjectName("mmoSQL");
    main.setCentralWidget(memo);
    TDDSet t;
    t.setObjectName("tOtel");
    t.setConnection(db.get());
    t.seteTableName("OTEL");
    t.open();
    t.CheckForInvalidData();
    EXPECT_EQ(memo->toPlainText().toStdString(),
        "çok adımlı işlem hatalar üretti. Her bir durum değerini denetleyin /*\n"
        "tOtelADI (ftWideString) size(5) : Denizkızı - 4 karakter fazla girilmiş\n"
        "çok adımlı işlem hatalar üretti. Her bir durum değerini denetleyin */"s);
}
