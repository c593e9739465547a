#pragma once
// TDDTransaction: a group of TDDSets whose changes are kept in memory and written together in
// one database transaction when the group is posted, or thrown away together.

#include <QList>
#include <QObject>
#include <QString>

class TDDSet;

class TDDTransaction : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int DatasetCount READ DatasetCount)
    Q_PROPERTY(bool CachedUpdates READ CachedUpdates WRITE SetCachedUpdates)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit TDDTransaction(QObject *parent = nullptr);
    ~TDDTransaction() override;

    int DatasetCount() const { return int(FDataSets.size()); }
    bool CachedUpdates() const { return FCachedUpdates; }
    void SetCachedUpdates(bool value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }

    void AddDataSet(TDDSet *dataSet);
    void RemoveDataSet(TDDSet *dataSet);
    TDDSet *FindDataSet(const QString &ADataSetName) const;
    TDDSet *DataSet(int index) const { return FDataSets.value(index); }

    void Open();
    void Close();
    bool HasChanges() const;
    bool HasUncommittedChanges() const;
    // Writes every member's cached changes in one transaction per connection; on failure all
    // is rolled back, the pending lists are kept for a later Post and the error is passed on.
    bool Post();
    bool Cancel();

private:
    void openDataSet(TDDSet *ds);
    void closeDataSet(TDDSet *ds);
    void postPendingEdits(TDDSet *ds);
    void applyChanges(TDDSet *ds, QList<TDDSet *> &applied);
    void rereadApplied(TDDSet *ds);

    bool FCachedUpdates = false;
    bool FReadOnly = false;
    QList<TDDSet *> FDataSets;
    bool Commiting = false;
    bool Rollbacking = false;
};
