/*
 * Checks the set-up database's table definitions: each listed column's type, the CREATE TABLE text
 * produced for SQL Server and for SQLite, and the matching column in the module's schema list.
 * fieldOf searches the static list of table definitions. Each case then checks the type there,
 * looks for an exact fragment in each dialect's generated statements joined by newlines, and
 * compares the module's type and, for wide strings, its size.
 */
#include "data/DMSchema.h"
#include "data/DMSetupTablo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Linear search by exact table and then field name. Returns a pointer into the list Tables()
// returns, or nullptr when either name is missing.
const TFDMSETUPTABLO::FieldDef *fieldOf(const QString &table, const QString &field)
{
    for (const auto &t : TFDMSETUPTABLO::Tables())
        if (t.name == table)
            for (const auto &f : t.fields)
                if (f.name == field)
                    return &f;
    return nullptr;
}

} // namespace

// The set-up database's tables keep the columns they were always created with: the report and
// design texts are 8-bit memos, the transaction log's Unicode ones, and a text declared without a
// size holds 20 characters, on both engines and in the module's datasets alike.
TEST(SetupTables, KeepTheColumnsTheirDatabasesHave)
{
    // Each case gives a table, a field, its expected type, and the exact text expected in the SQL
    // Server and SQLite statements.
    const struct
    {
        const char *table;
        const char *field;
        db::FieldType type;
        const char *server;
        const char *sqlite;
    } cases[] = {
        { "REPORTS", "XML", db::ftMemo, "[XML] NText", "[XML] NTEXT COLLATE TURKISH_CI" },
        { "DESIGNES", "XML", db::ftMemo, "[XML] NText", "[XML] NTEXT COLLATE TURKISH_CI" },
        { "RT_REPORTS", "MESAJ", db::ftMemo, "[MESAJ] NText", "[MESAJ] NTEXT COLLATE TURKISH_CI" },
        { "RT_REPORTS", "VIEW5", db::ftMemo, "[VIEW5] NText", "[VIEW5] NTEXT COLLATE TURKISH_CI" },
        { "RT_REPORTS", "PIVOT_VIEW1", db::ftMemo, "[PIVOT_VIEW1] NText",
            "[PIVOT_VIEW1] NTEXT COLLATE TURKISH_CI" },
        { "RT_REPORTS", "VIEW2_TITLE", db::ftWideString, "[VIEW2_TITLE] NVarChar (50)",
            "[VIEW2_TITLE] NVARCHAR(50) COLLATE TURKISH_CI" },
        { "TRANSACTION_LOG", "SONUC_LOG", db::ftWideMemo, "[SONUC_LOG] NText",
            "[SONUC_LOG] NTEXT COLLATE TURKISH_CI" },
        { "TRANSACTION_SQLS", "SQL", db::ftWideMemo, "[SQL] NText",
            "[SQL] NTEXT COLLATE TURKISH_CI" },
        { "FATURA_TEVORAN", "TEVKANUNKODU", db::ftWideString, "[TEVKANUNKODU] NVarChar (20)",
            "[TEVKANUNKODU] NVARCHAR(20) COLLATE TURKISH_CI" },
        { "RT_REPORTS", "REPORTID", db::ftAutoInc, "[REPORTID]  INT IDENTITY(1,1) NOT NULL ",
            "[REPORTID] INTEGER" },
    };
    const QList<TSchemaTable> module = TSetupSchemaModule::Tables();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field);
        const auto *field = fieldOf(c.table, c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->type, c.type);
        // No end check is needed here: the ASSERT above stops the case unless fieldOf found this
        // table.
        const auto table = std::find_if(TFDMSETUPTABLO::Tables().cbegin(),
            TFDMSETUPTABLO::Tables().cend(), [&](const auto &t) { return t.name == c.table; });
        const QString server
            = TFDMSETUPTABLO::CreateTableSql(*table, db::dialectFor(db::Engine::SqlServer))
                  .join('\n');
        const QString sqlite
            = TFDMSETUPTABLO::CreateTableSql(*table, db::dialectFor(db::Engine::SQLite)).join('\n');
        // The SQL Server fragment must be followed by a comma, so it has to match a complete
        // column definition and not the start of a longer one.
        EXPECT_TRUE(server.contains(QString::fromUtf8(c.server) + u',')) << server.toStdString();
        EXPECT_TRUE(sqlite.contains(QString::fromUtf8(c.sqlite))) << sqlite.toStdString();
        const auto inModule = std::find_if(module.cbegin(), module.cend(),
            [&](const TSchemaTable &t) { return t.name == c.table; });
        ASSERT_NE(inModule, module.cend());
        const auto moduleField = std::find_if(inModule->fields.cbegin(), inModule->fields.cend(),
            [&](const TSchemaField &f) { return f.name == c.field; });
        ASSERT_NE(moduleField, inModule->fields.cend());
        EXPECT_EQ(moduleField->type, c.type);
        // For wide strings the module's size must equal the definition's size, or 20 when that
        // size is zero or less. A field declared with 50 expects 50; one declared without a size
        // expects 20.
        if (c.type == db::ftWideString) {
            EXPECT_EQ(moduleField->size, field->size > 0 ? field->size : 20);
        }
    }
}
