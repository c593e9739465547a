/*
 * Groups TDDSet members so that their cached edits reach the database as one unit. Membership is
 * kept on both sides: FDataSets here and m_transaction in each dataset, kept in step by
 * AddDataSet, RemoveDataSet and the destructor. Post first posts open edits, masters before
 * details. With cached updates it then begins a transaction per connection, writes each changed
 * member's deletes, inserts and updates, commits, and reads the written datasets back. On failure
 * it rolls back and returns in-flight rows to their pending lists so a later Post retries them.
 */
#include "data/DDTransaction.h"

#include "data/DDSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"

namespace {

// Pending order is kept and in-flight items are appended only if absent: pending [C] with
// in-flight [A, C] becomes [C, A]; in-flight is then emptied.
template <typename T> void moveBack(QList<T> &pending, QList<T> &inFlight)
{
    for (const T &v : std::as_const(inFlight))
        if (!pending.contains(v))
            pending.append(v);
    inFlight.clear();
}

// Placeholder name of the key a row had before the edit; kept apart from the SET names.
QString oldKeyParam(const QString &field)
{
    // Key CARIID gets the placeholder OLDKEY_CARIID, which cannot collide with the SET placeholder
    // CARIID when an edit changed the key.
    return QStringLiteral("OLDKEY_") + field;
}

// Controls are re-enabled on scope exit, including when a write throws.
struct ControlsGuard
{
    explicit ControlsGuard(db::DataSet *ds)
        : ds(ds)
    {
        ds->disableControls();
    }
    ~ControlsGuard() { ds->enableControls(); }
    db::DataSet *ds;
};

} // namespace

TDDTransaction::TDDTransaction(QObject *parent)
    : QObject(parent)
{
}

// Clears each member's back-pointer so a dataset that outlives the group does not point at a
// destroyed object.
TDDTransaction::~TDDTransaction()
{
    for (TDDSet *ds : std::as_const(FDataSets))
        ds->m_transaction = nullptr;
}

// Acts only on a real change, and sets only the members whose own setting differs.
void TDDTransaction::SetCachedUpdates(bool value)
{
    if (FCachedUpdates == value)
        return;
    FCachedUpdates = value;
    for (TDDSet *ds : std::as_const(FDataSets))
        if (ds->cachedUpdates() != value)
            ds->setCachedUpdates(value);
}

// Null and existing members are ignored. A dataset in another group is removed from it first, so
// these calls keep each dataset in at most one group. Joining turns caching on when the group
// caches, but never turns it off.
void TDDTransaction::AddDataSet(TDDSet *dataSet)
{
    if (!dataSet || FDataSets.contains(dataSet))
        return;
    if (dataSet->m_transaction && dataSet->m_transaction != this)
        dataSet->m_transaction->RemoveDataSet(dataSet);
    FDataSets.append(dataSet);
    dataSet->m_transaction = this;
    if (FCachedUpdates)
        dataSet->setCachedUpdates(true);
}

// The back-pointer is cleared only when it points at this group, so removing a dataset that
// already moved elsewhere leaves its new membership intact.
void TDDTransaction::RemoveDataSet(TDDSet *dataSet)
{
    FDataSets.removeAll(dataSet);
    if (dataSet && dataSet->m_transaction == this)
        dataSet->m_transaction = nullptr;
}

// First member with that object name; null when none matches.
TDDSet *TDDTransaction::FindDataSet(const QString &ADataSetName) const
{
    for (TDDSet *ds : FDataSets)
        if (ds->objectName() == ADataSetName)
            return ds;
    return nullptr;
}

// Skips members already open, members with eNotClrCT set but no command text, and members without
// a table name. Opens the master chain first, recursively.
void TDDTransaction::openDataSet(TDDSet *ds)
{
    if (ds->active())
        return;
    if (ds->eNotClrCT() && ds->commandText().isEmpty())
        return;
    if (ds->eTableName().trimmed().isEmpty())
        return;
    if (TDDSet *master = ds->masterDDSet())
        openDataSet(master);
    // A member that cannot open stays closed; the others still open.
    try {
        ds->open();
    } catch (const std::exception &) {
    }
}

void TDDTransaction::Open()
{
    for (TDDSet *ds : std::as_const(FDataSets))
        openDataSet(ds);
}

void TDDTransaction::closeDataSet(TDDSet *ds)
{
    TDDSet *master = ds->masterDDSet();
    if (master && !master->active())
        closeDataSet(master);
    ds->close();
}

// Each member in list order, through closeDataSet.
void TDDTransaction::Close()
{
    for (TDDSet *ds : std::as_const(FDataSets))
        closeDataSet(ds);
}

// A read-only group reports no changes, whatever its members hold.
bool TDDTransaction::HasChanges() const
{
    if (FReadOnly)
        return false;
    for (TDDSet *ds : FDataSets)
        if (ds->HasChanges())
            return true;
    return false;
}

bool TDDTransaction::HasUncommittedChanges() const
{
    if (FReadOnly)
        return false;
    for (TDDSet *ds : FDataSets)
        if (ds->HasUncommittedChanges())
            return true;
    return false;
}

// Masters are posted before their details, and only rows in edit or insert state are posted.
void TDDTransaction::postPendingEdits(TDDSet *ds)
{
    if (TDDSet *master = ds->masterDDSet())
        postPendingEdits(master);
    if (ds->state() == db::dsEdit || ds->state() == db::dsInsert)
        ds->post();
}

// Applies one member's recorded changes. The applied list stops a master that is also a member, or
// a loop of masters, from being written twice. A master is written first only when it has
// uncommitted changes. A member with no fields or no connection is marked applied but writes
// nothing. Field 0 serves as the key in every WHERE clause.
void TDDTransaction::applyChanges(TDDSet *ds, QList<TDDSet *> &applied)
{
    if (applied.contains(ds))
        return;
    applied.append(ds);
    if (TDDSet *master = ds->masterDDSet())
        if (master->HasUncommittedChanges())
            applyChanges(master, applied);
    if (ds->fieldCount() == 0 || !ds->connection())
        return;

    // The cursor is restored to this row after walking the changed rows, on success and on failure
    // alike.
    const db::Bookmark here = ds->bookmark();
    ControlsGuard guard(ds);
    db::Connection *conn = ds->connection();
    const QString table = ds->TableNameFind();
    db::Field *key = ds->field(0);
    const QString keyName = key->fieldName();
    // The comma-joined changed field names for the current row, found by bookmark value; empty
    // when none are recorded.
    const auto entryOf = [ds]() -> QString {
        const qint64 k = ds->GetBookmarkValue();
        for (const auto &e : std::as_const(ds->FModifiedFields))
            if (e.first == k)
                return e.second;
        return {};
    };

    try {
        // Deletes run first. Each key leaves the pending list only after its DELETE succeeds, so a
        // failing key stays pending, and moveBack returns those already done.
        while (!ds->FDeletedRecords.isEmpty()) {
            const QVariant k = ds->FDeletedRecords.first();
            db::Query q;
            q.setConnection(conn);
            q.setSql(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + keyName
                + QStringLiteral("=:") + oldKeyParam(keyName));
            q.parameters().setValue(oldKeyParam(keyName), k);
            q.execSQL();
            ds->FDelRecords.append(ds->FDeletedRecords.takeFirst());
        }

        // Each pending row is written from its own field list; a row that no longer exists in
        // memory or changed nothing is passed over.
        const auto writeRows = [&](QList<db::Bookmark> &pending, QList<db::Bookmark> &inFlight,
                                   const auto &write) {
            while (!pending.isEmpty()) {
                const db::Bookmark bm = pending.first();
                if (ds->bookmarkValid(bm)) {
                    ds->gotoBookmark(bm);
                    const QStringList names = entryOf().split(QLatin1Char(','), Qt::SkipEmptyParts);
                    if (!names.isEmpty()) {
                        db::Query q;
                        q.setConnection(conn);
                        write(bm, names, q);
                    }
                }
                inFlight.append(pending.takeFirst());
            }
        };
        const auto bindFields = [ds](db::Query &q, const QStringList &names) {
            for (const QString &n : names)
                q.parameters().setValue(n, ds->fieldByName(n)->value());
        };

        // Names ADI,KOD give INSERT INTO T (ADI,KOD) VALUES (:ADI,:KOD). For an auto-increment key
        // the dialect wraps the statement to read back the new key, and it is kept with its
        // bookmark for rereadApplied.
        writeRows(ds->FInsertedRecords, ds->FInsRecords,
            [&](const db::Bookmark &bm, const QStringList &names, db::Query &q) {
                QStringList marks;
                for (const QString &n : names)
                    marks << QLatin1Char(':') + n;
                QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (")
                    + names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
                    + marks.join(QLatin1Char(',')) + QLatin1Char(')');
                const bool identity = key->isAutoIncrement();
                const db::Dialect &dialect = conn->dialect();
                q.setSql(identity ? dialect.insertReadingKeySql(sql) : sql);
                bindFields(q, names);
                if (!identity) {
                    q.execSQL();
                    return;
                }
                ds->m_appliedKeys.append({ bm, dialect.insertReadingKey(q) });
            });

        // Names ADI,KOD give UPDATE T SET ADI = :ADI,KOD = :KOD WHERE key=:OLDKEY_key.
        writeRows(ds->FUpdatedRecords, ds->FUpdRecords,
            [&](const db::Bookmark &, const QStringList &names, db::Query &q) {
                QStringList sets;
                for (const QString &n : names)
                    sets << n + QStringLiteral(" = :") + n;
                const QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ")
                    + sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE ") + keyName
                    + QStringLiteral("=:") + oldKeyParam(keyName);
                q.setSql(sql);
                bindFields(q, names);
                // The row is found by the key it had when read, even when the edit
                // changed it.
                const QVariant oldKey = key->oldValue().isNull() ? key->value() : key->oldValue();
                q.parameters().setValue(oldKeyParam(keyName), oldKey);
                // A negative count means the server reported none; zero or several rows mean the
                // old key did not identify exactly one row. Either throws, so Post rolls back the
                // whole group.
                const int rows = q.execSQL();
                if (rows < 0)
                    throw db::Error(conn->engine(), QStringLiteral("ROWCOUNT"),
                        QStringLiteral("%1 tablosunda %2=%3 kaydı güncellenemedi: sunucu "
                                       "değişen satır sayısını bildirmedi.")
                            .arg(table, keyName, oldKey.toString()),
                        sql);
                if (rows != 1)
                    throw db::Error(conn->engine(), QStringLiteral("ROWCOUNT"),
                        QStringLiteral("%1 tablosunda %2=%3 kaydı güncellenemedi: "
                                       "%4 satır etkilendi, tek satır "
                                       "bekleniyordu.")
                            .arg(table, keyName, oldKey.toString())
                            .arg(rows),
                        sql);
            });
    } catch (...) {
        if (!here.isEmpty() && ds->bookmarkValid(here))
            ds->gotoBookmark(here);
        throw;
    }
    if (!here.isEmpty() && ds->bookmarkValid(here))
        ds->gotoBookmark(here);
}

// The current row's key is captured before the reopen. If that row was an insert with a read-back
// key, the new key replaces it so locate can find the row again.
void TDDTransaction::rereadApplied(TDDSet *ds)
{
    // The written rows are read back from the database, which also brings new identity keys
    // and column defaults into memory; the cache then holds nothing pending.
    if (!ds->active())
        return;
    QVariant currentKey;
    if (ds->fieldCount() > 0 && !ds->isEmpty()) {
        currentKey = ds->field(0)->value();
        const db::Bookmark here = ds->bookmark();
        for (const auto &e : std::as_const(ds->m_appliedKeys))
            if (e.first == here)
                currentKey = e.second;
    }
    ControlsGuard guard(ds);
    // eNotClrCT is forced on around the close and open, and restored afterwards even when the
    // reopen throws.
    const bool keepText = ds->eNotClrCT();
    ds->seteNotClrCT(true);
    try {
        ds->close();
        ds->open();
    } catch (...) {
        ds->seteNotClrCT(keepText);
        throw;
    }
    ds->seteNotClrCT(keepText);
    if (currentKey.isValid() && !currentKey.isNull())
        ds->locate(ds->field(0)->fieldName(), currentKey);
}

// Returns false only for a read-only group. Commiting stays set until any exit, a throw included,
// through Reset's destructor. Without cached updates, posting the open edits is all it does.
bool TDDTransaction::Post()
{
    if (FReadOnly)
        return false;
    Commiting = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset { Commiting };

    for (TDDSet *ds : std::as_const(FDataSets))
        postPendingEdits(ds);
    if (!FCachedUpdates)
        return true;

    // Members on another connection get their own transaction, begun and ended with the first,
    // so no part of the group can be committed alone.
    QList<db::Connection *> begun;
    // A connection already inside a transaction is neither begun nor committed here; that is left
    // to whoever began it.
    for (TDDSet *ds : std::as_const(FDataSets)) {
        db::Connection *conn = ds->connection();
        if (conn && !begun.contains(conn) && !conn->inTransaction()) {
            conn->beginTrans();
            begun.append(conn);
        }
    }

    QList<TDDSet *> applied;
    try {
        for (TDDSet *ds : std::as_const(FDataSets))
            if (ds->HasUncommittedChanges())
                applyChanges(ds, applied);
        for (db::Connection *conn : std::as_const(begun))
            conn->commitTrans();
    } catch (...) {
        for (db::Connection *conn : std::as_const(begun))
            if (conn->inTransaction())
                conn->rollbackTrans();
        // On failure every member's pending lists are restored and read-back keys are dropped,
        // while FModifiedFields is kept so a retry still knows each row's changed fields.
        for (TDDSet *ds : std::as_const(FDataSets)) {
            moveBack(ds->FDeletedRecords, ds->FDelRecords);
            moveBack(ds->FInsertedRecords, ds->FInsRecords);
            moveBack(ds->FUpdatedRecords, ds->FUpdRecords);
            ds->m_appliedKeys.clear();
        }
        throw;
    }

    // Read back only after every commit has succeeded, and only for members that were written.
    for (TDDSet *ds : std::as_const(applied))
        rereadApplied(ds);
    for (TDDSet *ds : std::as_const(FDataSets)) {
        ds->clearChangeLists();
        ds->FModifiedFields.clear();
        ds->m_appliedKeys.clear();
    }
    return true;
}

// Returns false for a read-only group. The first pass closes members in edit or insert state,
// which drops their unsaved row, and empties every active member's change lists. The second pass
// cancels the batch of members still open, so closed ones are skipped.
bool TDDTransaction::Cancel()
{
    if (FReadOnly)
        return false;
    Rollbacking = true;
    for (TDDSet *ds : std::as_const(FDataSets)) {
        if (!ds->active())
            continue;
        ControlsGuard guard(ds);
        if (ds->state() == db::dsEdit || ds->state() == db::dsInsert)
            ds->close();
        ds->clearChangeLists();
        ds->FModifiedFields.clear();
    }
    for (TDDSet *ds : std::as_const(FDataSets)) {
        if (!ds->active())
            continue;
        ControlsGuard guard(ds);
        ds->cancelBatch();
    }
    Rollbacking = false;
    return true;
}
