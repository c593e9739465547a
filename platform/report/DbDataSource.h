#pragma once
// The data layer's dataset as a report dataset, and the usual detail binding: the detail's
// parameters taken from the master's fields and the detail opened again.

#include "platform/report/DataSource.h"

#include <QStringList>

namespace db {
class DataSet;
}

namespace report {

class DbDataSource : public DataSource
{
public:
    explicit DbDataSource(db::DataSet *dataSet);

    db::DataSet *dataSet() const { return m_dataSet; }

    int fieldCount() const override;
    QString fieldName(int index) const override;
    int fieldIndex(const QString &name) const override;
    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(int index) const override;
    int recordCount() const override;

    // For each i the detail's parameter parameterNames[i] gets the master's field
    // masterFields[i]; then the detail is opened again. Names are ";"-separated lists, as hosts
    // keep them; a missing parameter or field is an error naming it.
    static DetailBinder bindParameters(
        db::DataSet *detail, const QString &masterFields, const QString &parameterNames);

private:
    db::DataSet *m_dataSet;
};

} // namespace report
