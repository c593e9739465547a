#pragma once

#include "platform/db/DataSet.h"

#include <QObject>
#include <QPointer>

namespace db {

// Links controls (grids, the detail side of master/detail) to a dataset and relays its changes.
class DataSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ enabled WRITE setEnabled)
public:
    explicit DataSource(QObject *parent = nullptr);
    ~DataSource() override;

    void setDataSet(DataSet *dataSet);
    DataSet *dataSet() const;
    // A disabled source relays nothing; enabling it again reports the whole set as changed.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    DataSetState state() const;

signals:
    void dataChanged();
    void recordChanged(db::Field *field);
    void stateChanged();
    void scrolled();
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowUpdated(int row);
    // Another dataset (or none) is linked.
    void dataSetChanged();

private:
    void connectDataSet();
    QPointer<DataSet> m_dataSet;
    bool m_enabled = true;
    QList<QMetaObject::Connection> m_links;
};

} // namespace db
