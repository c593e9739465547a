#pragma once
// Schema data modules: one TDDSet per table, with the table's fields declared in column order
// (the first is the key) and the filter "1=0", so that opening one reads no rows.
// CreateTablesFromModule creates what a module describes.

#include "platform/db/Dialect.h"

#include <QList>
#include <QObject>
#include <QString>

class TDDSet;

using TSchemaField = db::FieldDef;

struct TSchemaTable
{
    QString name;
    QList<TSchemaField> fields;
    // The fixed T-SQL column list the server creates the table with, when it has one (the text
    // after "CREATE TABLE [x] ( ", closing the parenthesis itself); empty: built from the fields.
    QString serverColumns = {};
    // Columns with an index of their own.
    QStringList indexed = {};
};

class TSchemaModule : public QObject
{
    Q_OBJECT
public:
    // One dataset per table, named "t" + table, in the order given.
    explicit TSchemaModule(const QList<TSchemaTable> &tables, QObject *parent = nullptr);
    ~TSchemaModule() override;

    QList<TDDSet *> dataSets() const;
    // The dataset of a table (compared without case), or null.
    TDDSet *dataSetFor(const QString &table) const;
};

// Shorthands the module tables are written with.
namespace schema {
TSchemaField text(const QString &name, int size);
TSchemaField integer(const QString &name);
TSchemaField smallint(const QString &name);
TSchemaField word(const QString &name);
TSchemaField autoInc(const QString &name);
TSchemaField dateTime(const QString &name);
TSchemaField boolean(const QString &name);
TSchemaField floating(const QString &name);
// A memo of Unicode text (ftWideMemo).
TSchemaField memo(const QString &name);
// A memo of 8-bit text (ftMemo), as the set-up database's older tables declare theirs; both
// are created as the same column type.
TSchemaField narrowMemo(const QString &name);
TSchemaField guid(const QString &name);
} // namespace schema

// The set-up database's tables (TFDMSETUPTABLO) as a schema module.
class TSetupSchemaModule : public TSchemaModule
{
    Q_OBJECT
public:
    explicit TSetupSchemaModule(QObject *parent = nullptr);
    static QList<TSchemaTable> Tables();
};
