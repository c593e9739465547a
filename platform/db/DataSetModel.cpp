/*
 * Shows a dataset, reached through a DataSource, as a flat table model for item views. m_fetched
 * is the row count the view is told of. rebuild() resets it, canFetchMore/fetchMore and
 * countRows() grow it, and the source's row signals move it by one. Columns are the dataset's
 * visible fields, fixed at each rebuild. watch() hooks the dataset's read progress and read
 * failures to this model. setData() moves to the row, starts an edit and sets the field, and sends
 * failures to one handler shared by every model.
 */
#include "platform/db/DataSetModel.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/sys/SilentAbort.h"

#include <stdexcept>
#include <utility>

namespace db {

namespace {

std::function<void(const QString &)> &writeFailureHandler()
{
    // A single function-local handler shared by every model; it is empty until
    // setWriteFailureHandler() gives one.
    static std::function<void(const QString &)> handler;
    return handler;
}

} // namespace

void DataSetModel::setWriteFailureHandler(std::function<void(const QString &)> handler)
{
    writeFailureHandler() = std::move(handler);
}

DataSetModel::DataSetModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // The handler is fetched when the signal fires, so one set later also serves models made
    // earlier; with none set the message is dropped.
    connect(this, &DataSetModel::writeFailed, this, [](const QString &message) {
        if (writeFailureHandler())
            writeFailureHandler()(message);
    });
}

DataSetModel::~DataSetModel()
{
    // Clears the monitor set on the watched dataset, so it no longer calls reportRead on this
    // model.
    watch(nullptr);
}

void DataSetModel::watch(DataSet *ds)
{
    if (ds == m_watched)
        return;
    // Disconnects fetchFailed and clears the monitor on the previous dataset before taking the new
    // one.
    if (m_watched) {
        disconnect(m_watched, &DataSet::fetchFailed, this, nullptr);
        m_watched->setFetchMonitor({});
    }
    m_watched = ds;
    if (!ds)
        return;
    connect(ds, &DataSet::fetchFailed, this, &DataSetModel::readFailed);
    ds->setFetchMonitor([this](qint64 read, qint64 total) { reportRead(read, total); });
}

void DataSetModel::stopRead()
{
    m_stopAsked = true;
}

void DataSetModel::reportRead(qint64 read, qint64 total)
{
    // The flag is cleared before the signal, so only a stopRead() made by a slot during this emit
    // stops the read. The throw then leaves through the dataset's read, which keeps the rows read
    // so far.
    m_stopAsked = false;
    emit readProgress(read, total);
    if (std::exchange(m_stopAsked, false))
        // The rows read so far stay; what needed the rest ends here.
        throw ui::SilentAbort(QStringLiteral("Kayıtların okunması durduruldu"));
}

void DataSetModel::setDataSource(DataSource *source)
{
    // Drops every connection from the old source to this model before the new one is connected.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::dataChanged, this, &DataSetModel::rebuild);
        connect(source, &DataSource::dataSetChanged, this, &DataSetModel::rebuild);
        connect(source, &DataSource::rowInserted, this, &DataSetModel::onRowInserted);
        connect(source, &DataSource::rowRemoved, this, &DataSetModel::onRowRemoved);
        connect(source, &DataSource::rowUpdated, this, &DataSetModel::onRowUpdated);
        connect(source, &DataSource::recordChanged, this, &DataSetModel::onFieldChanged);
        connect(source, &DataSource::stateChanged, this, &DataSetModel::onFieldChanged);
    }
    rebuild();
}

DataSource *DataSetModel::dataSource() const
{
    return m_source;
}

DataSet *DataSetModel::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void DataSetModel::setFetchBatchSize(int rows)
{
    // Never below 1, so fetchMore always asks for at least one row.
    m_batch = qMax(1, rows);
}

void DataSetModel::rebuild()
{
    beginResetModel();
    m_columns.clear();
    m_fetched = 0;
    // The monitor is hooked before any read below, so reads started by the reset can report
    // progress and be stopped.
    watch(dataSet());
    if (DataSet *ds = dataSet(); ds && ds->active()) {
        for (Field *f : ds->fields())
            if (f->visible())
                m_columns << f;
        // A result still read in part, whose rows are all shown, is handed over whole as it is
        // counted: the scroll bar spans it, and a row far down is read by the page it is on
        // when the view shows it. Otherwise the first batch only.
        const bool pages = !ds->allFetched() && !ds->cachedUpdates()
            && !(ds->filtered() && !ds->filter().trimmed().isEmpty());
        m_countPending = pages && m_countAfterFirstRows;
        // Batch 100 over 30 rows in all: hasRow(99) is false, so the view gets recordCount(), 30
        // rows. A paged result gets the full count at once, or, while a count is pending, only the
        // rows read so far.
        m_fetched = m_countPending    ? ds->fetchedCount()
            : pages                   ? ds->recordCount()
            : m_batch <= 0            ? 0
            : ds->hasRow(m_batch - 1) ? m_batch
                                      : ds->recordCount();
    } else {
        m_countPending = false;
    }
    endResetModel();
}

void DataSetModel::setCountAfterFirstRows(bool on)
{
    m_countAfterFirstRows = on;
}

void DataSetModel::countRows()
{
    if (!m_countPending)
        return;
    // Runs at most once per rebuild; the flag is cleared before recordCount(), which may read.
    m_countPending = false;
    DataSet *ds = dataSet();
    if (!ds || !ds->active())
        return;
    const int total = ds->recordCount();
    // Nothing is added when the count is not above what the view already has.
    if (total <= m_fetched)
        return;
    beginInsertRows({}, m_fetched, total - 1);
    m_fetched = total;
    endInsertRows();
}

Field *DataSetModel::fieldAt(int column) const
{
    // An index outside the columns gives nullptr, which data(), flags() and setData() treat as no
    // field.
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).data() : nullptr;
}

int DataSetModel::columnOf(const QString &fieldName) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i)
            && m_columns.at(i)->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_fetched;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    DataSet *ds = dataSet();
    Field *f = fieldAt(index.column());
    // Rows the view has not been told of yet give nothing, even when the dataset holds them.
    if (!ds || !f || !ds->active() || index.row() >= m_fetched)
        return {};
    const QVariant v = ds->rowValue(index.row(), f->index());
    switch (role) {
    case Qt::DisplayRole:
        return f->textOf(v);
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole:
        // Integer and double values go to the right; a null value has no such type and keeps the
        // default alignment.
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
        }
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        if (Field *f = fieldAt(section))
            return f->displayLabel();
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return {};
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Read-only and calculated fields never become editable.
    if (Field *f = fieldAt(index.column()); f && !f->readOnly() && !f->isCalculated())
        flags |= Qt::ItemIsEditable;
    return flags;
}

void DataSetModel::setCurrentRow(int row)
{
    DataSet *ds = dataSet();
    // hasRow() may read on to the row; the dataset is not moved when it already stands there, and
    // setRecNo is 1-based, hence row + 1.
    if (!ds || !ds->active() || !ds->hasRow(row) || ds->currentRow() == row)
        return;
    ds->setRecNo(row + 1);
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    DataSet *ds = dataSet();
    Field *f = fieldAt(index.column());
    if (role != Qt::EditRole || !ds || !f || !ds->active())
        return false;
    // A failed write must not cross the view's event handling: the user sees why and the
    // edit stays where it was.
    try {
        if (ds->currentRow() != index.row())
            setCurrentRow(index.row());
        if (ds->state() == dsBrowse)
            ds->edit();
        // Text goes through setAsString so the field parses it; other values are set as they are.
        if (value.typeId() == QMetaType::QString)
            f->setAsString(value.toString());
        else
            f->setValue(value);
    } catch (const ui::SilentAbort &) {
        return false;
    } catch (const std::exception &e) {
        emit writeFailed(db::errorText(e));
        return false;
    }
    return true;
}

bool DataSetModel::canFetchMore(const QModelIndex &parent) const
{
    DataSet *ds = dataSet();
    // hasRow() may read rows from the database just to answer this.
    return !parent.isValid() && ds && ds->hasRow(m_fetched);
}

void DataSetModel::fetchMore(const QModelIndex &parent)
{
    DataSet *ds = dataSet();
    if (parent.isValid() || !ds)
        return;
    // The record the dataset stands on (its last one, one it located) comes in this batch, so
    // a view that follows it gets there at once.
    const int want = qMax(m_batch, ds->currentRow() + 1 - m_fetched);
    // When fewer rows exist the rest of the count is taken, and nothing is added when none are
    // left.
    const int more = ds->hasRow(m_fetched + want - 1) ? want : ds->recordCount() - m_fetched;
    if (more <= 0)
        return;
    beginInsertRows({}, m_fetched, m_fetched + more - 1);
    m_fetched += more;
    endInsertRows();
}

void DataSetModel::onRowInserted(int row)
{
    DataSet *ds = dataSet();
    if (!ds)
        return;
    // Rows beyond what the view has seen come with the next fetch.
    if (row > m_fetched)
        return;
    beginInsertRows({}, row, row);
    ++m_fetched;
    endInsertRows();
}

void DataSetModel::onRowRemoved(int row)
{
    // A removed row the view was never told of changes nothing.
    if (row >= m_fetched)
        return;
    beginRemoveRows({}, row, row);
    --m_fetched;
    endRemoveRows();
}

void DataSetModel::onRowUpdated(int row)
{
    // A row the view has not been told of, or currentRow() being -1, is ignored.
    if (row < 0 || row >= m_fetched || m_columns.isEmpty())
        return;
    emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void DataSetModel::onFieldChanged()
{
    // Both a record change and a state change repaint only the current row.
    if (DataSet *ds = dataSet())
        onRowUpdated(ds->currentRow());
}

} // namespace db
