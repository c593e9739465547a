#include "platform/db/Query.h"

#include "platform/db/DataSetStatement.h"

namespace db {

Query::Query(QObject *parent)
    : DataSet(parent)
{
}

Query::~Query() = default;

int Query::execSQL()
{
    if (!connection())
        raiseDataSetError(this, QStringLiteral("Sorgunun bağlantısı yok"));
    const ParsedCommand parsed = parseCommandText(sql());
    QVariantList values;
    for (const QString &name : parsed.names)
        values << parameters().paramByName(name)->value();
    return DataSetStatement(connection(), parsed.sql).execute(values);
}

} // namespace db
