/*
 * Adapts a db::DataSet to the report engine by forwarding each call to it. A dataset that is not
 * active reads as empty: eof() is true, recordCount() is 0 and first() does nothing.
 * bindParameters builds a closure that keeps the detail pointer, so that dataset must outlive the
 * closure.
 */
#include "platform/report/DbDataSource.h"

#include "platform/db/DataSet.h"
#include "platform/report/Error.h"

namespace report {

DbDataSource::DbDataSource(db::DataSet *dataSet)
    : m_dataSet(dataSet)
{
}

int DbDataSource::fieldCount() const
{
    return m_dataSet->fieldCount();
}

QString DbDataSource::fieldName(int index) const
{
    return m_dataSet->field(index)->fieldName();
}

int DbDataSource::fieldIndex(const QString &name) const
{
    // The dataset's own findField decides how names match here, not the case-insensitive base
    // version.
    db::Field *f = m_dataSet->findField(name);
    return f ? f->index() : -1;
}

void DbDataSource::first()
{
    if (m_dataSet->active())
        m_dataSet->first();
}

void DbDataSource::next()
{
    m_dataSet->next();
}

bool DbDataSource::eof() const
{
    return !m_dataSet->active() || m_dataSet->eof();
}

QVariant DbDataSource::value(int index) const
{
    return m_dataSet->field(index)->value();
}

int DbDataSource::recordCount() const
{
    return m_dataSet->active() ? m_dataSet->recordCount() : 0;
}

DetailBinder DbDataSource::bindParameters(
    db::DataSet *detail, const QString &masterFields, const QString &parameterNames)
{
    // Empty entries are dropped, so "Id;;Date" gives two names.
    const QStringList fields = masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList params = parameterNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return [detail, fields, params](const DataSource &master) {
        // Names pair by position, and extra names on the longer list are ignored: fields "Id;Date"
        // with parameters "pId" bind only Id.
        const int count = int(std::min(fields.size(), params.size()));
        for (int i = 0; i < count; ++i) {
            const QString field = fields.at(i).trimmed();
            const int index = master.fieldIndex(field);
            // Parameters bound before a failure keep their new values, and the detail is not
            // reopened.
            if (index < 0)
                throw Error(
                    Error::Data, QStringLiteral("Ana veri kümesinde %1 alanı yok").arg(field));
            db::Parameter *p = detail->paramByName(params.at(i).trimmed());
            if (!p)
                throw Error(Error::Data,
                    QStringLiteral("Detay sorgusunda %1 parametresi yok")
                        .arg(params.at(i).trimmed()));
            p->setValue(master.value(index));
        }
        // Closing first makes open() run the query again with the new parameter values.
        detail->close();
        detail->open();
    };
}

} // namespace report
