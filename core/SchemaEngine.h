#pragma once
// Which way the core's schema, set-up and dictionary services do their engine's part of a step.
// The server runs each module's fixed T-SQL batch as it is written (IF and EXEC batches,
// procedures, sysobjects); SQLite runs none of those, so there the same step is done with its
// catalogue, the dialect's builders and C++. The texts stay with their modules; an engine object
// only decides how a step goes, and schemaEngine() is the one place that picks it.

#include "core/SDM.h"
#include "platform/db/Dialect.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

struct TSchemaTable;

class SchemaEngine
{
public:
    // Runs one schema statement, its error reported (report) or traced; true when it ran.
    using Run = std::function<bool(const QString &sql, bool report)>;
    virtual ~SchemaEngine() = default;

    // ---- tables and columns
    virtual bool tableExists(db::Connection &c, const QString &table) const = 0;
    // The statements that make a table from a T-SQL column list when it is missing; on SQLite a
    // table that is there gets only the key's unique index (its key cannot be added later).
    virtual QStringList createTableIfMissingSql(db::Connection &c, const QString &table,
        const QString &key, const QString &columns) const = 0;
    // Whether a declared table is made with its fixed T-SQL column text.
    virtual bool madeWithServerText(const TSchemaTable &table) const = 0;
    // A dataset's table when missing: from its key column text (keyColumn), or whole from its
    // fields.
    virtual void createDataSetTable(TFSDM &sdm, db::Connection &c, const QString &table,
        const QList<db::FieldDef> &fields, const QString &keyColumn) const = 0;
    // A column when missing: the server's IF batch, or the catalogue and an ADD COLUMN of
    // `sqliteType`. True when the column is there; a missing table throws db::Error on SQLite.
    virtual bool addColumnIfMissing(db::Connection &c, const QString &serverBatch,
        const QString &table, const QString &column, const QString &sqliteType, const Run &run,
        bool report) const = 0;
    // A text column widened to `size`; may throw on SQLite, where its declaration is rewritten.
    virtual bool widenTextColumn(db::Connection &c, const QString &table, const QString &field,
        int size, const Run &run, bool report) const = 0;

    // ---- versioned views, functions and procedures
    // Whether objects of this kind are kept in the database: SQLite has views only, and does
    // the work of the server's functions and procedures in C++.
    virtual bool keepsObject(TFSDM::VersionedKind kind) const = 0;
    // The version comment as the engine takes it inside an object's text.
    virtual QString versionComment(const QString &comment) const = 0;
    // Creates the object (dropped first when asked or a view); true when it is there.
    virtual bool createVersionedObject(db::Connection &c, TFSDM::VersionedKind kind,
        const QString &name, const QString &text, bool dropFirst, const Run &run,
        bool report) const = 0;

    // ---- counters and company databases
    // SAYACLAR, where the counters are drawn in C++ and the table may be missing.
    virtual void ensureCounterTable(db::Connection &c) const = 0;
    // The next key of `table` (SPREADID2 on the server); a missing counter starts after the
    // largest `field`.
    virtual qint64 nextTableKey(
        db::Connection &c, const QString &table, const QString &field) const = 0;
    // The new company's SIRKETLER row: on the server through DB into DARVOSETUP, on SQLite in
    // the set-up file.
    virtual void registerCompany(TFSDM &sdm, const QVariantList &values) const = 0;
    // Whether the server the settings name holds the database `name` (a plain name): SQL
    // Server's catalogue says; in an SQLite server folder its file must be there.
    virtual bool databaseExists(TFSDM &sdm, const QString &name) const = 0;
    // Makes the empty database `name` on that server.
    virtual void createDatabase(TFSDM &sdm, const QString &name) const = 0;
    // Whether the start makes TDMENU and TDCONNSTR: they come from the server's fixed texts.
    virtual bool makesMenuAndConnectionTables() const = 0;

    // ---- the set-up database
    // Creates and opens DARVOSETUP for CreateSetupDatabase; false when there is none to make
    // (SQLite in single-file mode).
    virtual bool openNewSetupDatabase(TFSDM &sdm) const = 0;
    // The counter procedure of the new set-up database, where there are procedures.
    virtual void ensureSetupCounterProcedure(TFSDM &sdm) const = 0;
    virtual bool languageTablesFound(TFSDM &sdm) const = 0;
    // Rows that go in only while the table is empty: the server's batch, or the inserts in one
    // transaction after one count.
    virtual void insertWhenEmpty(db::Connection &c, const QString &table,
        const QString &serverBatch, const QStringList &inserts) const = 0;

    // ---- the dictionary
    // Writes a row: the server's IF batch, or SQLite's insert and, when it added nothing, its
    // update (both in one transaction); rows affected.
    virtual int writeRow(db::Connection &c, const QString &serverBatch, const QString &sqliteInsert,
        const QString &sqliteUpdate = {}) const = 0;
};

// The engine object for a dialect, by whether the dialect runs the server's batches.
const SchemaEngine &schemaEngine(const db::Dialect &dialect);
const SchemaEngine &schemaEngine(const db::Connection &connection);
// The engine object of the server the connection settings name, where company databases are
// listed and made.
const SchemaEngine &configuredSchemaEngine(const TFSDM &sdm);

// The draw of one SAYACLAR counter inside one transaction: the increment and the read are one
// statement, and a missing row is seeded while the transaction holds the write lock, so two
// stations never get the same number.
qint64 drawSchemaCounter(
    db::Connection &c, const QString &name, const std::function<qint64()> &seed);
