#pragma once

#include "platform/db/DataSet.h"

namespace db {

// A dataset whose command is SQL text; execSQL() runs a statement that returns no rows.
class Query : public DataSet
{
    Q_OBJECT
    Q_PROPERTY(QString SQL READ sql WRITE setSql)
public:
    explicit Query(QObject *parent = nullptr);
    ~Query() override;

    void setSql(const QString &sql) { setCommandText(sql); }
    QString sql() const { return commandText(); }
    // Runs the text with the bound parameters; rows affected.
    int execSQL();

    // SQL that a stored definition carries: from now on every open (and execSQL) runs only a
    // statement that reads (db::requireReadOnlySql); anything else is refused with db::Error
    // and runs nowhere.
    void setReadOnlySql(bool readOnly) { m_readOnlySql = readOnly; }
    bool readOnlySql() const { return m_readOnlySql; }
    // One open under that rule, for a query shared with other work.
    void openReadOnly();

protected:
    void DoBeforeOpen() override;

private:
    bool m_readOnlySql = false;
};

} // namespace db
