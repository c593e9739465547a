#pragma once

#include <QAbstractTableModel>
#include <QPointer>

#include <functional>

namespace db {

class DataSource;
class DataSet;
class Field;

// A table model over a data source's dataset: one column per visible field. A result the
// dataset still reads in part is handed over at its count (the rows are read as the view shows
// them, far ones by their page); a filtered one in batches as the view scrolls. Editing a cell
// edits the dataset; leaving the row posts it. A long read of the rest of the dataset's result
// (the last record, a locate) reports its progress, and a read that fails under the view its
// message: the view shows them (grid::ReadProgress).
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(QObject *parent = nullptr);
    ~DataSetModel() override;

    void setDataSource(DataSource *source);
    DataSource *dataSource() const;
    DataSet *dataSet() const;

    // Rows handed to the view per fetchMore().
    void setFetchBatchSize(int rows);
    // A result still read in part is first handed over with the rows it read at open, and at
    // its count only when countRows() is called (by the view, once those rows are painted):
    // counting a filtered result reads all of it, which its first rows need not wait for.
    void setCountAfterFirstRows(bool on);
    bool countPending() const { return m_countPending; }
    int fetchBatchSize() const { return m_batch; }

    Field *fieldAt(int column) const;
    int columnOf(const QString &fieldName) const;
    // Moves the dataset to a row (posting a pending edit of another row first).
    void setCurrentRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

public slots:
    // The count put off by setCountAfterFirstRows: the scroll bar spans the result from now on.
    void countRows();
    // Asked while a readProgress() is heard: the read stops there, and the operation that
    // waited for it ends silently (the rows read so far stay).
    void stopRead();

signals:
    // Every few thousand rows of a long read; total is -1 while the result is not counted.
    void readProgress(qint64 read, qint64 total);
    // Reading the rest failed where no caller could be told: the rows read before stay.
    void readFailed(const QString &message);
    // A value typed into a cell was refused: the edit stays where it was.
    void writeFailed(const QString &message);

public:
    // How every model's refused write is shown; the application installs its message.
    static void setWriteFailureHandler(std::function<void(const QString &)> handler);

private:
    void watch(DataSet *ds);
    void reportRead(qint64 read, qint64 total);
    void rebuild();
    void onRowInserted(int row);
    void onRowRemoved(int row);
    void onRowUpdated(int row);
    void onFieldChanged();

    QPointer<DataSource> m_source;
    QList<QPointer<Field>> m_columns;
    int m_fetched = 0;
    int m_batch = 256;
    QPointer<DataSet> m_watched;
    bool m_stopAsked = false;
    bool m_countAfterFirstRows = false;
    bool m_countPending = false;
};

} // namespace db
