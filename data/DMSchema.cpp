/*
 * Turns table descriptions into datasets and supplies the field shorthands those descriptions are
 * written with. The constructor makes each dataset a QObject child of the module. dataSets and
 * dataSetFor therefore find them again by walking direct children instead of keeping a list, and
 * the datasets are freed with the module. TSetupSchemaModule reshapes the set-up tablo definitions
 * into the same TSchemaTable form.
 */
#include "data/DMSchema.h"

#include "data/DDSet.h"
#include "data/DMSetupTablo.h"

TSchemaModule::TSchemaModule(const QList<TSchemaTable> &tables, QObject *parent)
    : QObject(parent)
{
    for (const TSchemaTable &table : tables) {
        // Parenting to the module is the only ownership: the defaulted destructor frees every
        // dataset through QObject.
        auto *set = new TDDSet(this);
        set->setObjectName(QStringLiteral("t") + table.name);
        set->seteTableName(table.name);
        set->seteFilter(QStringLiteral("1=0"));
        for (const TSchemaField &f : table.fields)
            set->DefineField(f.name, f.type, f.size);
    }
}

TSchemaModule::~TSchemaModule() = default;

QList<TDDSet *> TSchemaModule::dataSets() const
{
    // Any other TDDSet made a direct child of the module is returned too; datasets owned by
    // grandchildren are not.
    return findChildren<TDDSet *>(Qt::FindDirectChildrenOnly);
}

TDDSet *TSchemaModule::dataSetFor(const QString &table) const
{
    // Each call takes a fresh child list and scans it, returning the first match.
    for (TDDSet *set : dataSets())
        if (set->eTableName().compare(table, Qt::CaseInsensitive) == 0)
            return set;
    return nullptr;
}

namespace schema {

namespace {
// Every shorthand goes through here; size stays 0 for the types that take none.
TSchemaField typed(const QString &name, db::FieldType type, int size = 0)
{
    return { name, type, size };
}
} // namespace

TSchemaField text(const QString &name, int size)
{
    return typed(name, db::ftWideString, size);
}
TSchemaField integer(const QString &name)
{
    return typed(name, db::ftInteger);
}
TSchemaField smallint(const QString &name)
{
    return typed(name, db::ftSmallint);
}
TSchemaField word(const QString &name)
{
    return typed(name, db::ftWord);
}
TSchemaField autoInc(const QString &name)
{
    return typed(name, db::ftAutoInc);
}
TSchemaField dateTime(const QString &name)
{
    return typed(name, db::ftDateTime);
}
TSchemaField boolean(const QString &name)
{
    return typed(name, db::ftBoolean);
}
TSchemaField floating(const QString &name)
{
    return typed(name, db::ftFloat);
}
TSchemaField memo(const QString &name)
{
    return typed(name, db::ftWideMemo);
}
TSchemaField narrowMemo(const QString &name)
{
    return typed(name, db::ftMemo);
}
TSchemaField guid(const QString &name)
{
    return typed(name, db::ftGuid);
}

} // namespace schema

TSetupSchemaModule::TSetupSchemaModule(QObject *parent)
    : TSchemaModule(Tables(), parent)
{
}

QList<TSchemaTable> TSetupSchemaModule::Tables()
{
    // Built anew on each call and returned by value, unlike the static lists of the other modules.
    QList<TSchemaTable> tables;
    for (const TFDMSETUPTABLO::TableDef &t : TFDMSETUPTABLO::Tables()) {
        TSchemaTable table { t.name, {} };
        for (const TFDMSETUPTABLO::FieldDef &f : t.fields) {
            // Only ftString and ftWideString get the default: a size of 0 or less becomes 20, so a
            // text field of size 0 turns into 20. A text of 50 stays 50, and other types keep
            // their size unchanged.
            const bool text = f.type == db::ftString || f.type == db::ftWideString;
            // The set-up module's wide strings without a size are 20 characters.
            table.fields.append({ f.name, f.type, text && f.size <= 0 ? 20 : f.size });
        }
        tables.append(table);
    }
    return tables;
}
