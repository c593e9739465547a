#pragma once

#include "platform/db/Field.h"
#include "platform/db/Parameters.h"

#include <QByteArray>
#include <QFlags>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class Connection;
class DataSource;
struct DataSetColumn;

enum DataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening
};

// Stays valid for its record across inserts, deletes and filters of the same open dataset.
using Bookmark = QByteArray;

enum LocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

enum UpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

// A dataset in place of the ADO one: a static client-side cursor whose rows are read into
// memory as they are needed (open() reads the first ones), written back row by row by the
// update table's primary key, or all at once by updateBatch() when cached updates are on.
class DataSet : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString CommandText READ commandText WRITE setCommandText)
    Q_PROPERTY(bool Active READ active WRITE setActive)
    Q_PROPERTY(bool Filtered READ filtered WRITE SetFiltered)
    Q_PROPERTY(QString Filter READ filter WRITE SetFilterText)
public:
    using Event = std::function<void(DataSet &)>;

    explicit DataSet(QObject *parent = nullptr);
    ~DataSet() override;

    void setConnection(Connection *connection);
    Connection *connection() const;

    // The SELECT the dataset opens; ":NAME" marks a parameter.
    void setCommandText(const QString &text);
    QString commandText() const;
    Parameters &parameters();
    const Parameters &parameters() const;
    Parameter *paramByName(const QString &name) { return parameters().paramByName(name); }
    // Values for a text written with '?' placeholders instead of ":NAME" ones, in their order;
    // kept for every later open until set again.
    void setBoundValues(const QVariantList &values);

    // Table written back to; taken from the SELECT's FROM when not set.
    void setUpdateTable(const QString &table);
    QString updateTable() const;

    // An open that fails leaves the set closed and runs the after-close step (AfterClose), as
    // close() would have.
    void open();
    void close();
    bool active() const;
    void setActive(bool active);
    DataSetState state() const;

    void first();
    void last();
    void next();
    void prior();
    // Moves up to distance records; returns how many it moved (negative backwards).
    int moveBy(int distance);
    bool eof() const;
    bool bof() const;
    // 1-based; 0 when there is no current record.
    int recNo() const;
    void setRecNo(int recNo);
    // The result's count; while rows are left to read they are counted as the database holds
    // them now, not read (with a filter on they are read).
    int recordCount() const;
    bool isEmpty() const;
    // Whether the result has the row `row` (0-based), reading on to it if need be (a row far
    // ahead by the page it is on, within the result's count): what a view asks before it shows
    // a row.
    bool hasRow(int row) const;

    // A walk through the rows from `row` on that keeps none of them, for an operation that goes
    // through the rest of a long result at once (an export): `row` is the first row not read in
    // order, and the rows come as reading on would give them, with their calculated fields, from
    // a read of the pass's own whose snapshot lasts until the pass ends or is dropped. Null where
    // reading on is the way: the row is held or not the next to read, nothing is left to read,
    // or the rows shown are not the result's one for one (a filter, cached changes, an insert).
    class Pass;
    std::unique_ptr<Pass> passFrom(int row) const;

    // Rows read at open: the first fetchSize() (0: all of them); whatever needs more reads on
    // (moving past them, last(), locate, a later bookmark, the filter, saving, an insert, a
    // batch update). Each read is a read of its own, over the database as it stands then: no
    // read stays open between two calls, so commits of others show in every later read.
    void setFetchSize(int rows);
    int fetchSize() const;
    // For datasets made from now on.
    static void setDefaultFetchSize(int rows);
    static int defaultFetchSize();
    bool allFetched() const;
    // Rows the result gave so far.
    int fetchedCount() const;
    void fetchAll();
    // A long read of the rest, for an operation that waits for it, reports the rows read and
    // the rows in all (-1 when not counted) every few thousand rows; an exception thrown from it
    // stops the read and ends that operation, and the rows read so far stay.
    using FetchMonitor = std::function<void(qint64 read, qint64 total)>;
    void setFetchMonitor(FetchMonitor monitor);
    // Bytes the rows take in memory (benchmarks).
    size_t rowMemory() const;

    Bookmark bookmark() const;
    void gotoBookmark(const Bookmark &bookmark);
    bool bookmarkValid(const Bookmark &bookmark) const;
    // Compare the positions of two bookmarks: <0, 0, >0.
    int compareBookmarks(const Bookmark &a, const Bookmark &b) const;

    // keyFields "A;B"; keyValues a value, or a QVariantList with one value per field.
    bool locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options = {});
    // The result fields ("X;Y" gives a QVariantList) of the first match, without moving.
    QVariant lookup(
        const QString &keyFields, const QVariant &keyValues, const QString &resultFields);

    // Throws db::Error naming the dataset and the field when missing.
    Field *fieldByName(const QString &name) const;
    Field *findField(const QString &name) const;
    QList<Field *> fields() const;
    int fieldCount() const;
    Field *field(int index) const;
    // A calculated field, filled by OnCalcFields; added while the dataset is closed.
    Field *addCalculatedField(const QString &name, FieldType type, int size = 0);
    // A lookup field: the `resultField` of the row of `lookupSet` whose `lookupKeyFields` ("A;B")
    // hold this dataset's `keyFields`; added while the dataset is closed. The definition is kept
    // in the field's properties KeyFields, LookupDataSet, LookupKeyFields and LookupResultField.
    // The values follow the lookup set when it opens, closes or reads its rows again.
    Field *addLookupField(const QString &name, FieldType type, int size, const QString &keyFields,
        DataSet *lookupSet, const QString &lookupKeyFields, const QString &resultField);

    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    // Reopens keeping the current record where it still exists.
    void refresh();
    // Reads the current record again from the database.
    void resyncCurrent();
    bool modified() const;
    // Posts a pending edit or insert that changed something; cancels one that did not.
    void checkBrowseMode();

    bool filtered() const;
    QString filter() const;
    // Client-side filter: FIELD = 'x', FIELD <> 1, FIELD LIKE 'a*', with AND, OR and brackets.
    virtual void SetFiltered(bool filtered);
    virtual void SetFilterText(const QString &text);

    // Detail parameters named after fields of the master are filled from it; the detail reopens
    // when the master scrolls.
    void setMasterSource(DataSource *source);
    DataSource *masterSource() const;

    // Cached (batch) updates: posts and deletes stay in memory until updateBatch().
    void setCachedUpdates(bool cached);
    bool cachedUpdates() const;
    // Writes every pending change in one transaction; on failure nothing is written and the
    // changes stay pending.
    void updateBatch();
    void cancelBatch();
    UpdateStatus updateStatus() const;
    int pendingCount() const;
    QList<Bookmark> pendingBookmarks() const;

    // The fields and rows (with pending changes) as XML; loading gives an open dataset that is
    // not tied to a table until setUpdateTable() and a connection are given.
    void saveToFile(const QString &path) const;
    void loadFromFile(const QString &path);

    // Nested; data sources hear of the changes once, when the count returns to zero.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

    // Platform use (grids): values of a visible row without moving the cursor.
    QVariant rowValue(int row, int fieldIndex) const;
    // Visible row of the current record, -1 when none.
    int currentRow() const;

    Event BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforePost, AfterPost, BeforeDelete,
        AfterDelete, BeforeEdit, AfterEdit, BeforeInsert, AfterInsert, BeforeCancel, AfterCancel,
        BeforeScroll, AfterScroll, OnNewRecord, OnCalcFields;

signals:
    void stateChanged();
    void scrolled();
    void fieldChanged(db::Field *field);
    // The whole set changed (open, close, refresh, filter, controls enabled again); the current
    // record may have changed too.
    void dataReset();
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowUpdated(int row);
    // Reading the rest failed where no caller could be told (a grid's row, the count): the rows
    // read before stay, and the result ends there.
    void fetchFailed(const QString &message);

protected:
    virtual void DoBeforeOpen();
    virtual void DoAfterOpen();
    virtual void DoBeforeClose();
    virtual void DoAfterClose();
    virtual void DoBeforePost();
    virtual void DoAfterPost();
    virtual void DoBeforeDelete();
    virtual void DoAfterDelete();
    virtual void DoBeforeEdit();
    virtual void DoAfterEdit();
    virtual void DoBeforeInsert();
    virtual void DoAfterInsert();
    virtual void DoBeforeCancel();
    virtual void DoAfterCancel();
    virtual void DoBeforeScroll();
    virtual void DoAfterScroll();
    virtual void DoOnNewRecord();
    virtual void DoOnCalcFields();

    // The SQL run on open (commandText() unless a subclass builds it otherwise).
    virtual QString selectText() const;

    // Marks the pending edit as changed or unchanged (posting without changes writes nothing).
    void setModified(bool modified);

private:
    friend class Field;
    struct Private;
    std::unique_ptr<Private> d;

    QVariant currentValue(const Field *field) const;
    QVariant currentOldValue(const Field *field) const;
    void setCurrentValue(Field *field, const QVariant &value);

    Field *fieldAt(int index) const;
    bool held();
    void changeState(DataSetState state);
    void calculate(std::vector<QVariant> &values);
    QVariant lookupValue(const Field *field, const std::vector<QVariant> &values);
    void lookupSetReset();
    void calculateRow(quint32 slot);
    void makeFields(const QVector<DataSetColumn> &columns);
    void typeByValues(QVector<DataSetColumn> &columns) const;
    bool visible(quint32 slot) const;
    void rebuildView();
    // Rebuilds the view and stands on the bookmarked row again (the first when it left the view).
    void rebuildViewKeeping(const Bookmark &here);
    // Reads on until `enough` (asked every few thousand rows), `rows` rows were read or the
    // result ends; a failure is thrown with raise, else signalled. Whether rows came.
    bool fetchRows(qint64 rows, const std::function<bool()> &enough, bool raise) const;
    // Reads on until the visible row exists; whether it does.
    bool fetchToRow(int row, bool raise) const;
    // How many rows a read for `rows` more takes.
    qint64 readAhead(qint64 rows) const;
    // Reads the page of rows far ahead around `row` (the last page, read to the end, when
    // toEnd); whether the row is there.
    bool fetchPage(qint64 row, bool toEnd, bool raise) const;
    // The record in slot `row`, at `pos`, left the database through this set.
    void rowGone(quint32 row, int pos);
    void endRead() const;
    void finishRead();
    void checkActive() const;
    void moveTo(int row);
    int positionOf(const Bookmark &bookmark) const;
    int find(const QString &keyFields, const QVariant &keyValues, LocateOptions options) const;
    void startInsert(bool atEnd);
    void removeFromView(quint32 row);
    void dropRow(quint32 row);
    // Finds the table written back to, once per open (the update table, else the SELECT's).
    void resolveTable();
    void applyFilter();
    void compileFilter();
};

class DataSet::Pass
{
public:
    ~Pass();
    Pass(const Pass &) = delete;
    Pass &operator=(const Pass &) = delete;

    // On to the next row; false after the last, or once the set closed or opened again. A
    // failure to read raises db::Error.
    bool next();
    // A value of the row the pass stands on, as rowValue() gives a held row's.
    QVariant value(int fieldIndex) const;

private:
    friend class DataSet;
    struct State;
    explicit Pass(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace db
