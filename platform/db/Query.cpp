/*
 * Runs SQL text as a dataset and can limit it to statements that only read. execSQL parses the
 * text, checks it when the read-only flag is set, binds the values in placeholder order and
 * executes. openReadOnly sets that flag for one open only. DoBeforeOpen checks the text that open
 * is about to run.
 */
#include "platform/db/Query.h"

#include "platform/db/DataSetStatement.h"
#include "platform/db/ReadOnlySql.h"

#include <utility>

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
    if (m_readOnlySql)
        requireReadOnlySql(*connection(), parsed.sql);
    QVariantList values;
    // Values are bound by position, so a name used twice is bound twice. An unknown name raises.
    for (const QString &name : parsed.names)
        values << parameters().paramByName(name)->value();
    return DataSetStatement(connection(), parsed.sql).execute(values);
}

void Query::openReadOnly()
{
    // A query that is already open is returned as it is, without a check.
    if (active())
        return;
    const bool was = std::exchange(m_readOnlySql, true);
    // The destructor restores the previous flag, even when open() throws.
    struct Restore
    {
        bool &flag;
        bool was;
        ~Restore() { flag = was; }
    } restore { m_readOnlySql, was };
    open();
}

void Query::DoBeforeOpen()
{
    DataSet::DoBeforeOpen();
    if (!m_readOnlySql || !connection())
        return;
    // The text checked is the one the open runs next: the before-open step may have set it.
    try {
        requireReadOnlySql(*connection(), parseCommandText(selectText()).sql);
    } catch (...) {
        // Runs the after-close step to undo the before-open work before the refusal propagates.
        DoAfterClose();
        throw;
    }
}

} // namespace db
