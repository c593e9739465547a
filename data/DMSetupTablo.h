#pragma once
// The tables of the set-up database DARVOSETUP, in creation order (SAYACLAR first). The first
// field of each table is its key.

#include "platform/db/Dialect.h"

#include <QList>
#include <QString>
#include <QStringList>

class TFDMSETUPTABLO
{
public:
    using FieldDef = db::FieldDef; // wide strings without a size are 20 characters
    struct TableDef
    {
        QString name;
        QList<FieldDef> fields;
    };

    static const QList<TableDef> &Tables();

    // The statements that create one table on an engine (the key is the first field).
    static QStringList CreateTableSql(const TableDef &table, const db::Dialect &dialect);
};
