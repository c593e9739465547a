/*
 * Gives the lookups by name: fieldIndex compares each fieldName without case, and value(name)
 * returns a null QVariant when no field matches.
 */
#include "platform/report/DataSource.h"

namespace report {

DataSource::~DataSource() = default;

int DataSource::fieldIndex(const QString &name) const
{
    const int count = fieldCount();
    for (int i = 0; i < count; ++i)
        if (fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant DataSource::value(const QString &name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? QVariant() : value(i);
}

} // namespace report
