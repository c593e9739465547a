#pragma once
// How the report engine reads data: named datasets with fields, walked first/next/eof, values by
// field. The engine knows no application object; a host adapts its datasets to this face (see
// DbDataSource for the data layer's).

#include <QString>
#include <QVariant>
#include <functional>

namespace report {

class DataSource
{
public:
    virtual ~DataSource();

    virtual int fieldCount() const = 0;
    virtual QString fieldName(int index) const = 0;
    // -1 when the dataset has no such field; names compare without case.
    virtual int fieldIndex(const QString &name) const;

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // The current record's value; dates as QDate/QDateTime, numbers as numbers, NULL as a null
    // QVariant, pictures as their bytes.
    virtual QVariant value(int index) const = 0;
    QVariant value(const QString &name) const;
    // -1 when the count is not known without walking the rows.
    virtual int recordCount() const { return -1; }
};

// Called before a detail band runs for a master row: the host runs its detail query again with
// values bound from the master's current record.
using DetailBinder = std::function<void(const DataSource &master)>;

} // namespace report
