/*
 * Checks that the engine read from a connection text decides both the connection's engine and the
 * SQL dialect, whatever provider the text names. Each case goes through four routes: the free
 * function, a connection given the text, the dialect built from the text, and the dialect built
 * from the expected engine. All four must agree.
 */
#include "core/SqlDialect.h"
#include "platform/db/Connection.h"

#include <gtest/gtest.h>

// The texts are written by the station (Database.Ini, the company list) and by hand; whatever the
// provider, the dialect the SQL is built in is the engine the connection opens.
TEST(SqlDialectEngine, TheDialectIsTheEngineTheConnectionOpens)
{
    // The cases show the Data Source, not the Provider, picking the engine: a sqlite: prefix in
    // either case or a database file gives SQLite, and a server name or address gives SQL Server
    // even with no Provider at all.
    const struct
    {
        const char *text;
        db::Engine engine;
    } cases[] = {
        { "Provider=SQLOLEDB.1;Password=x;User ID=sa;Initial Catalog=OTEL;Data Source=SRV",
            db::Engine::SqlServer },
        { "Provider=SQLNCLI11;Integrated Security=SSPI;Initial Catalog=OTEL;Data Source=SRV",
            db::Engine::SqlServer },
        { "Provider=MSOLEDBSQL;User ID=sa;Initial Catalog=OTEL;Data Source=10.0.0.5,1433",
            db::Engine::SqlServer },
        { "Initial Catalog=OTEL;Data Source=SRV", db::Engine::SqlServer },
        { "Provider=SQLOLEDB.1;Initial Catalog=OTEL;Data Source=sqlite:Data", db::Engine::SQLite },
        { "Provider=SQLNCLI11;Initial Catalog=OTEL;Data Source=SQLITE:/srv/vorlane",
            db::Engine::SQLite },
        { "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=OTEL.sqlite;", db::Engine::SQLite },
        { "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=C:\\Otel\\OTEL.mdb", db::Engine::SQLite },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        db::Connection connection;
        connection.setConnectionString(text);
        EXPECT_EQ(db::engineOfConnectionText(text), c.engine);
        EXPECT_EQ(connection.engine(), c.engine);
        EXPECT_EQ(
            SqlDialect::forConnectionText(text).isSqlServer(), c.engine == db::Engine::SqlServer);
        EXPECT_EQ(SqlDialect::forEngine(c.engine).isSqlServer(), c.engine == db::Engine::SqlServer);
    }
}
