#pragma once
// A report dataset held in memory: field names and rows of values. For lists a host builds
// itself, and for designs shown without a database.

#include "platform/report/DataSource.h"

#include <QStringList>
#include <QVariantList>
#include <vector>

namespace report {

class TableSource : public DataSource
{
public:
    TableSource() = default;
    explicit TableSource(const QStringList &fields)
        : m_fields(fields)
    {
    }

    void setFields(const QStringList &fields) { m_fields = fields; }
    // A row with fewer values than fields reads Null for the rest.
    void addRow(const QVariantList &values) { m_rows.push_back(values); }
    void clear()
    {
        m_rows.clear();
        m_row = 0;
    }
    int rowCount() const { return int(m_rows.size()); }

    int fieldCount() const override { return int(m_fields.size()); }
    QString fieldName(int index) const override { return m_fields.value(index); }
    void first() override { m_row = 0; }
    void next() override
    {
        if (m_row < m_rows.size())
            ++m_row;
    }
    bool eof() const override { return m_row >= m_rows.size(); }
    QVariant value(int index) const override
    {
        if (m_row >= m_rows.size())
            return {};
        return m_rows[m_row].value(index);
    }
    int recordCount() const override { return int(m_rows.size()); }

private:
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
    std::size_t m_row = 0;
};

} // namespace report
