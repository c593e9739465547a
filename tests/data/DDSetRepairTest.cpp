/*
 * Tests how TDDSet repairs and checks its table: the server SQL texts it builds, OpenFix adding
 * the columns a table lacks, translating message sentences through LANGSENT and LANGSENTD, and
 * listing values longer than their column. The fixture supplies the database db, the exec and
 * scalar helpers and a messages recorder that tests read after each call.
 */
#include "support/DDSetFixture.h"

#include "data/DDSet.h"

#include <QMainWindow>
#include <QPlainTextEdit>

#include <string>

using namespace std::string_literals;

TEST(DDSetRepairTexts, ServerStatements)
{
    // Statements quote table and column names in brackets; the schema query takes them as string
    // literals.
    EXPECT_EQ(DDSetTopOneSql("USERD"), "SELECT TOP 1 * FROM [USERD]");
    EXPECT_EQ(DDSetColumnTypeSql("USERD", "KODU"),
        "SELECT DATA_TYPE FROM INFORMATION_SCHEMA.COLUMNS IC WHERE TABLE_NAME = 'USERD' AND "
        "COLUMN_NAME = 'KODU'");
    // The last argument adds NOT NULL; both forms end with a space.
    EXPECT_EQ(DDSetWidenColumnSql("USERD", "KODU", "nvarchar", 60, false),
        "ALTER TABLE [USERD] ALTER COLUMN [KODU] nvarchar(60) ");
    EXPECT_EQ(DDSetWidenColumnSql("USERD", "KODU", "nvarchar", 60, true),
        "ALTER TABLE [USERD] ALTER COLUMN [KODU] nvarchar(60) NOT NULL ");
}

class DDSetRepairTest : public DDSetFixture
{
};

TEST_F(DDSetRepairTest, OpenFixAddsTheColumnsTheTableLacks)
{
    // The table starts with two of the six fields defined below.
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

    // OpenFix returns false when it had to change the table, yet leaves the dataset open. Of the
    // four columns the table lacks, three are added; the large integer kind is reported by name
    // once and left out.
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
    // AlterTable adds nothing when every addable column is already present, and the unknown kind
    // is still not added.
    t.AlterTable();
    EXPECT_EQ(db->fieldNames("OTEL").size(), 5) << "nothing twice";

    // An added text column compares as a created one does: without case, in Turkish.
    exec("UPDATE OTEL SET ADRES='İSTANBUL'");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OTEL WHERE ADRES='istanbul'").toInt(), 1);
}

TEST_F(DDSetRepairTest, OpenFixOnACompleteTableJustOpens)
{
    exec("CREATE TABLE OTEL (OTELID INT NOT NULL PRIMARY KEY, ADI NVARCHAR(20))");
    TDDSet t;
    t.setConnection(db.get());
    t.seteTableName("OTEL");
    // ADI is defined at width 60 against the table's 20, yet OpenFix returns true with no message,
    // so a column present at another width does not count as missing.
    t.DefineField("ADI", db::ftWideString, 60);
    EXPECT_TRUE(t.OpenFix());
    EXPECT_TRUE(t.active());
    EXPECT_TRUE(messages->messages.isEmpty());
}

TEST_F(DDSetRepairTest, SentenceTranslationUsesTheFoldedKeyAndFillsTheDictionary)
{
    TDDSet t;
    t.setConnection(db.get());
    // An empty, TR or tr user language returns the sentence unchanged and creates no table.
    for (const char *lang : { "", "TR", "tr" }) {
        db->setEUserLang(lang);
        EXPECT_EQ(t.DDSetExcStr("Kayıt bulunamadı"), "Kayıt bulunamadı") << lang;
    }
    EXPECT_FALSE(db->tableExists("LANGSENT")) << "Turkish touches no table";

    db->setEUserLang("EN");
    // For another language, the sentence is stored in LANGSENT in Turkish upper case (ı to I), and
    // an entry for that language holding the upper-cased text goes into LANGSENTD. That text is
    // returned until a translation is written.
    EXPECT_EQ(t.DDSetExcStr("Kayıt bulunamadı"), "KAYIT BULUNAMADI");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LANGSENT WHERE LANGSENT='KAYIT BULUNAMADI'").toInt(), 1);
    EXPECT_EQ(scalar("SELECT TRANSLATION FROM LANGSENTD WHERE LANGCODE='EN'").toString(),
        "KAYIT BULUNAMADI");

    // Once the translation is edited it is returned, and no second LANGSENT row appears.
    exec("UPDATE LANGSENTD SET TRANSLATION='Record not found' WHERE LANGCODE='EN'");
    EXPECT_EQ(t.DDSetExcStr("Kayıt bulunamadı"), "Record not found");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LANGSENT").toInt(), 1);

    db->setEUserLang("DE");
    // A sentence with a quote goes through as written, and the new language adds its own LANGSENTD
    // row, making two.
    EXPECT_EQ(t.DDSetExcStr("O'nun kaydı"), "O'NUN KAYDI");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LANGSENTD").toInt(), 2);
}

TEST_F(DDSetRepairTest, DiagnosisListsOverlongTextsInTheMainWindowsMemo)
{
    exec("CREATE TABLE OTEL (OTELID INT NOT NULL PRIMARY KEY, ADI NVARCHAR(5), PUAN FLOAT)");
    exec("INSERT INTO OTEL VALUES (1,'Denizkızı',4.5)");
    QMainWindow main;
    // The report is written to the plain-text edit named mmoSQL in the main window.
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
