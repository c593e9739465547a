/*
 * Creates and updates the DARVOSETUP set-up database and fills its language list, and also holds
 * small station helpers: a new GUID, the version text, the computer name and file dialogs.
 * EnsureSetupDatabase creates the database only when it is missing. CreateSetupDatabase opens the
 * new database, brings its tables in line with the TFDMSETUPTABLO definitions, adds the counter
 * procedure and then prepares the language tables. Seeding adds a unique dictionary index and
 * inserts the language codes only while LANGCODE is empty, and errors in either part are
 * swallowed.
 */
#include "core/SDM.h"

#include "core/SchemaEngine.h"

#include "data/DMSetupTablo.h"
#include "data/VorlaneDB.h"
#include "platform/sys/HostInfo.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUuid>

#include <exception>

namespace {

// The station's file version, as the version resource gave it.
constexpr char StationVersion[] = "1.0.0.0";

// Ten code and name pairs; languageInsert and both seed loops index rows 0 to 9, one pass per row
// here.
const char *const LanguageRows[][2] = { { "TR", "TURKCE" }, { "EN", "ENGLISH" },
    { "DE", "DEUTSCH" }, { "NL", "DUTCH" }, { "FR", "FRENCH" }, { "RU", "RUSSIAN" },
    { "IT", "ITALIAN" }, { "AR", "ARABIC" }, { "TH", "THAI" }, { "FA", "PERSIAN" } };

QString languageInsert(int row)
{
    // Values from the fixed table are formatted straight into the text, so row 1 gives VALUES
    // ('EN','ENGLISH').
    return QStringLiteral("INSERT INTO LANGCODE (LANGCODE,LANGNAME) VALUES ('%1','%2')")
        .arg(QLatin1String(LanguageRows[row][0]), QLatin1String(LanguageRows[row][1]));
}

// "Text files|*.txt|All|*.*" as Qt's "Text files (*.txt);;All (*.*)".
QString qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Parts are read in pairs of name and pattern, and an odd last part is dropped. A ';' between
    // patterns becomes a space, so "Data|*.csv;*.txt" gives "Data (*.csv *.txt)".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts.at(i) + QStringLiteral(" (") + QString(parts.at(i + 1)).replace(u';', u' ')
                + u')';
    // A filter with no name and pattern pair is passed to the dialog unchanged.
    return out.isEmpty() ? filter : out.join(QStringLiteral(";;"));
}

} // namespace

QStringList TFSDM::SetupDatabaseCreateSql()
{
    // The statements run in this order: the database has to exist before its recovery model and
    // file sizes are altered.
    return { QStringLiteral("CREATE DATABASE [DARVOSETUP] COLLATE Turkish_CI_AS"),
        QStringLiteral("ALTER  DATABASE [DARVOSETUP] SET RECOVERY SIMPLE"),
        QStringLiteral("ALTER  DATABASE [DARVOSETUP] MODIFY FILE (NAME = DARVOSETUP    , SIZE = "
                       "30MB, FILEGROWTH = 10%)"),
        QStringLiteral("ALTER  DATABASE [DARVOSETUP] MODIFY FILE (NAME = DARVOSETUP_log, SIZE =  "
                       "5MB, FILEGROWTH = 10%)") };
}

QString TFSDM::SetupCounterTableSql()
{
    return QStringLiteral(
        " CREATE TABLE [dbo].[SAYACLAR]( \n\r \t[TABLENAME] [NVARchar](50) NOT NULL, "
        "\n\r \t[SIRANO] [int] NULL, \n\r  CONSTRAINT [PK_SAYACLAR] PRIMARY KEY "
        "CLUSTERED  \n\r ( \n\r \t[TABLENAME] ASC  \n\r ) ON [PRIMARY] \n\r ) ON "
        "[PRIMARY] ");
}

QString TFSDM::LanguageIndexSql(bool sqlServer)
{
    // With IGNORE_DUP_KEY on, SQL Server skips an insert that repeats the key with a warning
    // instead of failing the statement.
    if (sqlServer)
        return QStringLiteral(
            "CREATE UNIQUE INDEX LANGDICT_IDX ON [LANGDICT] ([APPNAME],[TYPE],[TR])\r"
            "    WITH (IGNORE_DUP_KEY = ON);");
    return QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS LANGDICT_IDX ON [LANGDICT] "
                          "([APPNAME],[TYPE],[TR])");
}

QString TFSDM::LanguageSeedSql(bool sqlServer)
{
    QStringList inserts;
    for (int i = 0; i < 10; ++i)
        inserts << languageInsert(i);
    // The SQL Server form checks for an empty LANGCODE itself, while the other form is only the
    // plain inserts joined with ';'.
    if (sqlServer)
        return QStringLiteral("IF (SELECT COUNT(*) FROM LANGCODE)=0\r\nBEGIN\r\n")
            + inserts.join(QStringLiteral("\r\n")) + QStringLiteral("\r\nEND");
    return inserts.join(QStringLiteral(";\n"));
}

bool TFSDM::SetupDatabaseExists()
{
    return DatabaseExists(QStringLiteral("DARVOSETUP"));
}

void TFSDM::EnsureSetupDatabase()
{
    if (!SetupDatabaseExists())
        CreateSetupDatabase();
}

void TFSDM::CreateSetupDatabase()
{
    GetDbSqlFolder();
    const SchemaEngine &engine = schemaEngine(*DB);
    // When the engine cannot open a new set-up database, nothing else runs: tables, counter
    // procedure and language rows all need it.
    if (!engine.openNewSetupDatabase(*this))
        return;

    if (!DBSetup->isOpen())
        DBSetup->open();
    // Tables come first because the counter procedure and the language seeding work on them.
    CreateSetupTables(*DBSetup);
    engine.ensureSetupCounterProcedure(*this);
    PrepareLanguageTables();
}

void TFSDM::CreateSetupTables(db::Connection &setup)
{
    const db::Dialect &dialect = setup.dialect();
    for (const TFDMSETUPTABLO::TableDef &table : TFDMSETUPTABLO::Tables()) {
        // A missing table gets the full create statements from its definition and skips the column
        // checks below.
        if (!setup.tableExists(table.name)) {
            for (const QString &sql : TFDMSETUPTABLO::CreateTableSql(table, dialect))
                setup.execute(sql);
            continue;
        }
        // An older set-up database: add the columns it lacks, keep everything it holds.
        const QStringList have = setup.fieldNames(table.name);
        for (int i = 0; i < table.fields.size(); ++i) {
            const db::FieldDef &f = table.fields.at(i);
            // Column names are compared without regard to case, so KODU and Kodu count as the same
            // column.
            if (!have.contains(f.name, Qt::CaseInsensitive))
                setup.execute(dialect.addColumnSql(table.name, f.name, dialect.columnType(f)));
            // For an auto-increment field that is not the first field, the dialect's numbering
            // statement runs on every pass when it has one, whether or not the column was just
            // added.
            if (i > 0 && f.type == db::ftAutoInc && !dialect.numberingSql(table.name, f.name).isEmpty())
                setup.execute(dialect.numberingSql(table.name, f.name));
        }
    }
}

void TFSDM::PrepareLanguageTables()
{
    const SchemaEngine &engine = schemaEngine(*DB);
    if (!DBSetup->isOpen())
        DBSetup->open();
    // When the engine reports no language tables, ShowErrorAndAbort is called with a message
    // asking for general maintenance to be run first.
    if (!engine.languageTablesFound(*this))
        ShowErrorAndAbort(QStringLiteral("Tablo bulunamadı önce genel bakımı çalıştırınız."));
    SeedLanguageTables(*DBSetup);
}

void TFSDM::SeedLanguageTables(db::Connection &setup)
{
    try {
        // Both forms of the index statement are handed to the connection's dialect, and pick takes
        // one of them.
        setup.execute(setup.dialect().pick(LanguageIndexSql(true), LanguageIndexSql(false)));
    } catch (const std::exception &) {
        // the index is there already, or old rows repeat a key; the dictionary works either way
    }
    try {
        QStringList inserts;
        for (int i = 0; i < 10; ++i)
            inserts << languageInsert(i);
        // insertWhenEmpty receives the SQL Server block, which has its own empty check, and the
        // bare insert list for other engines.
        schemaEngine(setup).insertWhenEmpty(
            setup, QStringLiteral("LANGCODE"), LanguageSeedSql(true), inserts);
    } catch (const std::exception &) {
        // a language list that cannot be seeded leaves the login with the rows it has
    }
}

QString TFSDM::NewGuidString()
{
    // Gives 36 upper-case characters with hyphens and no braces.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString TFSDM::GetExeVersion()
{
    return QString::fromLatin1(StationVersion);
}

QString TFSDM::GetComputerNameText()
{
    return sys::computerName();
}

QString TFSDM::PickSaveFileName(const QString &filter, const QString &title)
{
    return QFileDialog::getSaveFileName(
        QApplication::activeWindow(), title, QString(), qtFilter(filter));
}

QString TFSDM::PickOpenFileName(const QString &filter, const QString &title)
{
    return QFileDialog::getOpenFileName(
        QApplication::activeWindow(), title, QString(), qtFilter(filter));
}
