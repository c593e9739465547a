// Every builder of a SQL Server text, called with typical arguments for the server: the texts go
// to the capture (parsed by sqlfluff after the suite) and must keep the rules for server texts
// here already. Typed values carry the letters and brackets that broke texts before.

#include "support/ServerTextRules.h"

#include "core/LanguageDictionary.h"
#include "core/SDM.h"
#include "core/SqlText.h"
#include "core/TransactionLog.h"
#include "data/DDSet.h"
#include "data/DMOnTablo.h"
#include "data/DMSchema.h"
#include "data/DMSetupTablo.h"
#include "data/DMStdTablo.h"
#include "forms/LangDictEditor.h"
#include "forms/SIMPLE.h"
#include "forms/StdAdo.h"
#include "forms/YetkiTDev.h"
#include "messaging/Rehber.h"
#include "output/PrintDispatcher.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlTokens.h"
#include "platform/grid/FilterCriteria.h"
#include "reporting/FReportingToolMain.h"
#include "reporting/FilterSql.h"
#include "reporting/Grafik.h"
#include "reporting/ReportDesigner.h"
#include "reporting/ReportGrid.h"
#include "reporting/frmTree.h"
#include "station/Login.h"
#include "station/Login2.h"
#include "station/Main.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// Every builder below that takes a dialect gets this SQL Server one; builders that take an engine
// are passed db::Engine::SqlServer instead.
const db::Dialect &server = db::dialectFor(db::Engine::SqlServer);

// A condition or an expression as the statement it goes into.
QString where(const QString &condition)
{
    // Turns a bare condition into a whole statement for the capture and the rule checks, e.g.
    // where("ADI = 'X'") gives "SELECT * FROM KONUK WHERE ADI = 'X'".
    return QStringLiteral("SELECT * FROM KONUK WHERE ") + condition;
}
QString select(const QString &expression)
{
    // Wraps an expression as the one column X of a query on KONUK, so a piece such as concat or
    // dayOf is checked inside a complete statement.
    return QStringLiteral("SELECT ") + expression + QStringLiteral(" AS X FROM KONUK");
}

// One group of texts and the label of what built them; the label becomes the SCOPED_TRACE of the
// test, so a failing text names its group.
struct Built
{
    const char *builder;
    QStringList texts;
};

// Builds every group in a fixed order; each add call appends one Built, and the test reads the
// returned list once.
QList<Built> serverTexts()
{
    const QDate day(2024, 5, 17);
    const QDateTime moment(day, QTime(10, 30, 15));
    // This one value goes into the string literal, the LIKE pattern, the grid filters and the
    // report filter, so each quoting path sees the same brackets and letters.
    const QString typed = QStringLiteral("[VIP] Şükrü");
    QList<Built> out;
    // add captures out by reference; each call appends one group in call order.
    auto add = [&out](const char *builder, const QStringList &texts) {
        out.append({ builder, texts });
    };

    // The dialect's statements and the pieces it puts into others.
    add("Dialect statements",
        { server.addColumnSql("KONUK", "NOTLAR", server.columnType({ "NOTLAR", db::ftMemo })),
            server.createIndexSql("KONUK", "ADI"),
            server.createTableSql("KONUK",
                { { "ID", db::ftAutoInc }, { "ADI", db::ftString, 40 }, { "GIRIS", db::ftDateTime },
                    { "UID", db::ftGuid } }),
            server.tableNamesSql("[DARVOSETUP]."), server.tableExistsSql({}),
            server.columnNames("DARVOSETUP", "KONUK").sql, server.columnDefaultsSql(),
            server.insertReadingKeySql("INSERT INTO KONUK (ADI) VALUES (?)"),
            server.incrementReturningOldSql("SAYACLAR", "DEGER", "KODU='GIRIS'"),
            server.insertWhenEmptySql("CONFIG", "KODU,DEGER", "'A','1'"),
            server.referringTablesSql() });
    // Pieces that are not statements on their own are wrapped by where or select. derivedTableTop
    // is joined to "* FROM KONUK" with nothing between them, so any space the statement needs must
    // come from its own text.
    add("Dialect pieces",
        { where(QStringLiteral("GIRIS >= ") + server.dateLiteral(day)),
            where(QStringLiteral("GIRIS < ") + server.dateTimeLiteral(moment)),
            where(QStringLiteral("GIRIS = ") + server.minuteLiteral(moment)),
            where(QStringLiteral("SAAT = ") + server.timeLiteral("hh:nn:ss", moment.time())),
            where(QStringLiteral("ADI = ") + db::Dialect::stringLiteral(typed)),
            where(QStringLiteral("ADI LIKE ")
                + db::Dialect::stringLiteral(db::Dialect::likeText(typed) + u'%')),
            select(server.concat({ "ADI", "' '", "SOYADI" })),
            select(server.charIndex("','", "KODLAR")), select(server.dayOf("GIRIS")),
            select(server.momentTextOf("GIRIS")), select(server.dayValueOf("GIRIS")),
            select(server.hoursMinutesOf("GIRIS")),
            QStringLiteral("SELECT ") + server.derivedTableTop()
                + QStringLiteral("* FROM KONUK") });
    // A query with its own ORDER BY becomes a derived table joined by a condition with a named
    // parameter; the filter and order wrappers are given the server engine directly.
    add("derived tables",
        { db::selectFromDerivedTable(
              "SELECT KNO, ODA FROM KONAK K ORDER BY K.ODA", "D", "D.KNO = :MFIELD_1"),
            WrapSqlWithFilter("SELECT * FROM RES", "(ODANO = '101')", db::Engine::SqlServer),
            WrapSqlWithOrder("SELECT * FROM RES", "ADI DESC", db::Engine::SqlServer) });

    // The grid's filter on each kind of column.
    {
        // Only the dialect is set; every other option keeps its default.
        grid::FilterSqlOptions options;
        options.dialect = &server;
        QStringList texts;
        // Text columns get equal, less and not-like; date columns are given both a QDate and a
        // QDateTime, including like and not-like; time, float and boolean columns get one operator
        // each.
        const struct
        {
            grid::ColumnKind kind;
            grid::FilterOperator op;
            QVariant value;
        } conditions[] = {
            { grid::ColumnKind::Text, grid::FilterOperator::Equal, typed },
            { grid::ColumnKind::Text, grid::FilterOperator::Less, typed },
            { grid::ColumnKind::Text, grid::FilterOperator::NotLike, typed },
            { grid::ColumnKind::Date, grid::FilterOperator::Equal, QVariant(day) },
            { grid::ColumnKind::Date, grid::FilterOperator::Greater, QVariant(moment) },
            { grid::ColumnKind::Date, grid::FilterOperator::Like, QVariant(day) },
            { grid::ColumnKind::Date, grid::FilterOperator::NotLike, QVariant(moment) },
            { grid::ColumnKind::Time, grid::FilterOperator::Equal, QVariant(moment) },
            { grid::ColumnKind::Float, grid::FilterOperator::GreaterEqual, 12.5 },
            { grid::ColumnKind::Boolean, grid::FilterOperator::Equal, true },
        };
        for (const auto &c : conditions) {
            grid::FilterCondition condition;
            condition.column.fieldName = QStringLiteral("ALAN");
            condition.column.kind = c.kind;
            condition.op = c.op;
            condition.value = c.value;
            // Every condition filters the same field ALAN, so the texts differ only in kind,
            // operator and value.
            texts << where(grid::conditionSql(condition, options));
        }
        add("grid::conditionSql", texts);
    }

    // The list window's column filters.
    {
        // Both flags are set on the one query shared by every column below, so all six texts are
        // built with them on.
        TAdoListQuery query;
        query.hasMadi2 = true;
        query.searchBothNames = true;
        QStringList texts;
        const struct
        {
            const char *field;
            db::FieldType type;
            // The filter texts cover plain typed text, a leading >= operator, a day and a time of
            // day written as text, and a number with a comma decimal after <.
            const char *filter;
        } columns[] = {
            { "ADI", db::ftString, "[VIP] Şükrü" },
            { "MADI1", db::ftString, "[VIP] Şükrü" },
            { "ADI", db::ftString, ">=Şükrü" },
            { "GIRIS", db::ftDateTime, "17.05.2024" },
            { "GIRIS", db::ftDateTime, "10:30" },
            { "TUTAR", db::ftFloat, "<12,5" },
        };
        for (const auto &c : columns) {
            TAdoListColumn column;
            column.fieldName = QLatin1String(c.field);
            column.dataType = c.type;
            // Every column is marked fkData, so these texts come from data columns only.
            column.fieldKind = db::fkData;
            column.filterText = QString::fromUtf8(c.filter);
            texts << where(AdoColumnCondition(column, query, server));
        }
        add("AdoColumnCondition", texts);
    }

    // The report filter's conditions.
    {
        QStringList texts;
        // last is left empty for the string and datetime rows and set for the date and integer
        // rows, so conditions are built both with and without an upper value.
        for (const auto &[type, first, last] :
            std::initializer_list<std::tuple<db::FieldType, QVariant, QVariant>> {
                { db::ftString, typed, {} }, { db::ftDate, QVariant(day), QVariant(day) },
                { db::ftDateTime, QVariant(day), {} }, { db::ftInteger, 5, 9 } })
            texts << where(
                reporting::fieldConditionSql("ALAN", type, first, last, db::Engine::SqlServer));
        add("reporting::fieldConditionSql", texts);
    }

    // Code lists, branches, rights and the module's fixed texts.
    add("core texts",
        { where(sqltext::codeListFilterSql(",A[1,Ş,", "KODLAR")),
            where(sqltext::branchFilterSql(",MERKEZ,ŞUBE,")),
            TFSDM::RightsQuerySql("ADMIN", "Kişi Listesi"), TFSDM::ForeignCheckSql(1, 42),
            TFSDM::TableExistsSql("KONUK"),
            TFSDM::AddFieldIfMissingSql("KONUK", "NOTLAR", "NVARCHAR(50)"),
            TFSDM::WidenTextColumnSql("KONUK", "ADI", 80),
            TFSDM::DropVersionedObjectSql(TFSDM::vkFunction, "ENGCAPITAL"),
            TFSDM::CreateVersionedObjectSql(TFSDM::vkView, "V_KONUK", "SELECT * FROM KONUK"),
            TFSDM::NextCounterValueSql(server), TFSDM::RegisterCompanySql(true),
            TFSDM::TransactionLogInsertSql(), TFSDM::TransactionLogUpdateSql(),
            TFSDM::LongStatementLogSql(), TFSDM::SetupCounterTableSql(),
            TFSDM::LanguageIndexSql(true), TFSDM::LanguageSeedSql(true),
            TTransactionLog::insertSql(), TTransactionLog::updateSql(),
            TTransactionLog::longStatementSql(), TLanguageDictionary::addLanguageColumnSql("DE"),
            TLanguageDictionary::loadUiSql("VORLANE", "DE"),
            TLanguageDictionary::messageSql("Kayıt", "DE"),
            TLanguageDictionary::addWordSql(1, "VORLANE", "Kayıt", "DE", "Eintrag"),
            TLanguageDictionary::saveTranslationSql(1, "VORLANE", "Kayıt", "DE", "Eintrag") });
    // These builders return whole lists, so each list becomes one group under the builder's own
    // name.
    add("TFSDM::SetupDatabaseCreateSql", TFSDM::SetupDatabaseCreateSql());
    add("TFSDM::CreateDatabaseSql", TFSDM::CreateDatabaseSql("OTEL2024"));
    add("TFSDM::CreateTableIfMissingSql",
        TFSDM::CreateTableIfMissingSql("NOTLAR", "ID",
            "[ID] [int] IDENTITY (1, 1) NOT NULL , [METIN] [nvarchar] (200) NULL ) ON [PRIMARY]"));
    {
        QStringList texts;
        // The tables of three schema modules go through TFSDM::SchemaTableSql, while the setup
        // tables use their own CreateTableSql; all of them land in one group.
        for (const QList<TSchemaTable> &tables :
            { TFDMONTABLO::Tables(), TFDMSTDTABLO::Tables(), TSetupSchemaModule::Tables() })
            for (const TSchemaTable &t : tables)
                texts << TFSDM::SchemaTableSql(t, server);
        for (const TFDMSETUPTABLO::TableDef &t : TFDMSETUPTABLO::Tables())
            texts << TFDMSETUPTABLO::CreateTableSql(t, server);
        add("schema tables", texts);
    }
    add("data texts",
        { DDSetTopOneSql("KONUK"), DDSetColumnTypeSql("KONUK", "ADI"),
            DDSetWidenColumnSql("KONUK", "ADI", "nvarchar", 80, true) });

    // Windows' own statements.
    add("forms texts",
        { TFSimple::RightsSql("ADMIN", "Kişi Listesi"),
            TFYetkiTDev::UsersInsertSql("Kişi Listesi", true),
            TFYetkiTDev::GroupsInsertSql("Kişi Listesi", false),
            select(TFLangDict::FoldedKeySql("TR", server)) });
    // Three language codes are passed, so the text is built for more than one language column.
    add("TFLangDict::FixDictionarySql", TFLangDict::FixDictionarySql({ "TR", "EN", "DE" }, server));
    add("station texts",
        { TFMain::CardCheckSql(), TFMain::RoomCardSql("101"),
            TFLogin2::CompanyInsertSql("Şirket", "Provider=SQLOLEDB.1;Data Source=SRV") });
    add("TFLogin::FirstUserSql", TFLogin::FirstUserSql("TR"));
    add("TFLogin2::CreateCompanyTableSql", TFLogin2::CreateCompanyTableSql(server));
    {
        // The connection is only given a connection string and is never opened; GirisCikisTableSql
        // builds its text from that connection.
        db::Connection connection;
        connection.setConnectionString(
            QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog=OTEL;Data Source=SRV"));
        add("TFMain::GirisCikisTableSql", TFMain::GirisCikisTableSql(connection));
    }
    // PrepareTemplateSql is given the server's date literal of day as its second argument, so the
    // template text is built with a server-form date.
    add("reporting texts",
        { TfrmTree::TreeSql("DARVOSETUP"), TfrmTree::CloneReportSql("DARVOSETUP"),
            TFReportingToolMain::DownloadSql("DARVOSETUP", 1),
            TVorReportDesigner::LoadSql("DARVOSETUP", true),
            TVorReportDesigner::LoadSql("DARVOSETUP", false), TVorReportDesigner::ServerCopySql(),
            TVorReportDesigner::RprNameSql("DARVOSETUP"),
            TFGrafik::SummarySql("SELECT ODA, TUTAR FROM RES ORDER BY ODA", "ODA", "TUTAR"),
            output::PrepareTemplateSql(
                "SELECT * FROM GIRIS WHERE TARIH=BUGUN", server.dateLiteral(day), "ODA='101'") });
    add("TVorReportDesigner::DBBakimSql", TVorReportDesigner::DBBakimSql(server));
    // The last group; the list is returned in the order the groups were added.
    add("messaging texts", { TFRehber::CariImportSql() });
    return out;
}

} // namespace

TEST(ServerTextBuilders, EveryServerTextKeepsTheServerRules)
{
    // Each group must hold at least one text, and every text is captured before it is checked, so
    // a text that breaks a rule still reaches the capture.
    for (const Built &b : serverTexts()) {
        SCOPED_TRACE(b.builder);
        // ASSERT ends the whole test at the first empty group, so a builder returning nothing
        // fails instead of passing unchecked.
        ASSERT_FALSE(b.texts.isEmpty());
        for (const QString &sql : b.texts) {
            db::captureServerText(sql, db::ServerRun::Built);
            // An empty list means the text keeps every server rule; otherwise all broken rules are
            // printed together, followed by the text itself.
            const QStringList faults = servertext::faults(sql, db::ServerRun::Built);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString()
                                          << "\n    in: " << sql.toStdString();
        }
    }
}
