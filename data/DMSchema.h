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
TSchemaField text(const char *name, int size);
TSchemaField integer(const char *name);
TSchemaField smallint(const char *name);
TSchemaField word(const char *name);
TSchemaField autoInc(const char *name);
TSchemaField dateTime(const char *name);
TSchemaField boolean(const char *name);
TSchemaField floating(const char *name);
TSchemaField memo(const char *name);
TSchemaField guid(const char *name);
} // namespace schema

// The set-up database's tables (TFDMSETUPTABLO) as a schema module.
class TSetupSchemaModule : public TSchemaModule
{
    Q_OBJECT
public:
    explicit TSetupSchemaModule(QObject *parent = nullptr);
    static QList<TSchemaTable> Tables();
};
