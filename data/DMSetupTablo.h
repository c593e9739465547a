#pragma once
// The tables of the set-up database DARVOSETUP, in creation order (SAYACLAR first). The first
// field of each table is its key.

#include "platform/db/Field.h"

#include <QList>
#include <QString>
#include <QStringList>

class TFDMSETUPTABLO
{
public:
    struct FieldDef
    {
        QString name;
        db::FieldType type;
        int size = 0; // wide strings without a size are 20 characters
    };
    struct TableDef
    {
        QString name;
        QList<FieldDef> fields;
    };

    static const QList<TableDef> &Tables();

    // The CREATE statement of one table for an engine; the key is the first field.
    static QString CreateTableSql(const TableDef &table, bool sqlServer);
    // The column type of one field for an engine.
    static QString ColumnType(const FieldDef &field, bool sqlServer);
};
