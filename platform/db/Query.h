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
};

} // namespace db
