/*
 * Relays a dataset's signals to linked controls under this source's own signal names, passing each
 * one on only while the source is enabled. setDataSet swaps the dataset and rebuilds the links
 * through connectDataSet. When the linked dataset is destroyed, the links are dropped and
 * listeners are told both that the set changed and that the data changed.
 */
#include "platform/db/DataSource.h"

namespace db {

DataSource::DataSource(QObject *parent)
    : QObject(parent)
{
}

DataSource::~DataSource() = default;

void DataSource::setDataSet(DataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    m_dataSet = dataSet;
    connectDataSet();
    emit dataSetChanged();
    emit dataChanged();
}

DataSet *DataSource::dataSet() const
{
    return m_dataSet;
}

void DataSource::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // Disabling emits nothing. Changes made while disabled were dropped, so re-enabling reports
    // the whole set as changed.
    if (enabled)
        emit dataChanged();
}

DataSetState DataSource::state() const
{
    return m_dataSet ? m_dataSet->state() : dsInactive;
}

void DataSource::connectDataSet()
{
    // Links to the previous dataset go first, so its signals stop reaching this source before the
    // new one is linked.
    for (const auto &c : std::as_const(m_links))
        disconnect(c);
    m_links.clear();
    if (!m_dataSet)
        return;
    DataSet *ds = m_dataSet;
    // relay wraps a signal of this class in a lambda that reads m_enabled when the dataset emits,
    // so toggling Enabled needs no reconnecting; the arguments pass through unchanged.
    auto relay = [this](auto signal) {
        return [this, signal](auto... args) {
            if (m_enabled)
                (this->*signal)(args...);
        };
    };
    m_links << connect(ds, &DataSet::dataReset, this, relay(&DataSource::dataChanged));
    m_links << connect(ds, &DataSet::fieldChanged, this, relay(&DataSource::recordChanged));
    m_links << connect(ds, &DataSet::stateChanged, this, relay(&DataSource::stateChanged));
    m_links << connect(ds, &DataSet::scrolled, this, relay(&DataSource::scrolled));
    m_links << connect(ds, &DataSet::rowInserted, this, relay(&DataSource::rowInserted));
    m_links << connect(ds, &DataSet::rowRemoved, this, relay(&DataSource::rowRemoved));
    m_links << connect(ds, &DataSet::rowUpdated, this, relay(&DataSource::rowUpdated));
    // Not gated by m_enabled: listeners learn that the dataset is gone even while the source is
    // disabled.
    m_links << connect(ds, &QObject::destroyed, this, [this] {
        m_links.clear();
        emit dataSetChanged();
        emit dataChanged();
    });
}

} // namespace db
