#pragma once
// TDDSet: the dataset behind every form. It builds its own SELECT from its e-properties, fills
// keys from the counter, stamps branch, user and dates, normalises empty values, writes audit
// rows for edits and deletes, and can belong to a batch transaction (TDDTransaction).

#include "data/DDTransaction.h"
#include "platform/db/DataSet.h"
#include "platform/db/Dialect.h"

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TVorlaneDB;

// A field the dataset is declared with (name, class, size), as schema definitions give them.
using TDDSetFieldDef = db::FieldDef;

class TDDSet : public db::DataSet
{
    Q_OBJECT
public:
    enum TEFilterOptions {
        foNotUseFilter = 0x1,
        foNotUseUserFilter = 0x2,
        foNotUseSubeFilter = 0x4,
    };
    Q_DECLARE_FLAGS(TeFilterOption, TEFilterOptions)
    Q_FLAG(TeFilterOption)

    enum TUpdateKind {
        ukModify = 0x1,
        ukInsert = 0x2,
        ukDelete = 0x4,
    };
    Q_DECLARE_FLAGS(TUpdateKinds, TUpdateKind)
    Q_FLAG(TUpdateKinds)

private:
    Q_PROPERTY(QString eTableName READ eTableName WRITE seteTableName)
    Q_PROPERTY(TeFilterOption eFilterOptions READ eFilterOptions WRITE seteFilterOptions)
    Q_PROPERTY(QString eMasterDetayFilter READ eMasterDetayFilter WRITE seteMasterDetayFilter)
    Q_PROPERTY(QString eFilter READ eFilter WRITE seteFilter)
    Q_PROPERTY(QString eFilterUser READ eFilterUser WRITE seteFilterUser)
    Q_PROPERTY(QString eFilterSube READ eFilterSube WRITE seteFilterSube)
    Q_PROPERTY(QString eOrder READ eOrder WRITE seteOrder)
    Q_PROPERTY(QString eTop READ eTop WRITE seteTop)
    Q_PROPERTY(QString eColumns READ eColumns WRITE seteColumns)
    Q_PROPERTY(bool eNotClrCT READ eNotClrCT WRITE seteNotClrCT)
    Q_PROPERTY(bool eDistinct READ eDistinct WRITE seteDistinct)
    Q_PROPERTY(bool eSubeZorunlu READ eSubeZorunlu WRITE seteSubeZorunlu)
    Q_PROPERTY(bool eNotSetNumFZero READ eNotSetNumFZero WRITE seteNotSetNumFZero)
    Q_PROPERTY(bool eNotUseWithNoLock READ eNotUseWithNoLock WRITE seteNotUseWithNoLock)
    Q_PROPERTY(
        TUpdateKinds eAllowedUpdateKinds READ eAllowedUpdateKinds WRITE seteAllowedUpdateKinds)
    Q_PROPERTY(TDDTransaction *eTransaction READ eTransaction WRITE seteTransaction)
    Q_PROPERTY(bool eInitDefaultValues READ eInitDefaultValues WRITE seteInitDefaultValues)
    Q_PROPERTY(bool eEmptyStringsToNull READ eEmptyStringsToNull WRITE seteEmptyStringsToNull)

public:
    explicit TDDSet(QObject *parent = nullptr);
    ~TDDSet() override;

    QString eTableName() const { return m_tableName; }
    void seteTableName(const QString &v) { m_tableName = v; }
    TeFilterOption eFilterOptions() const { return m_filterOptions; }
    void seteFilterOptions(TeFilterOption v) { m_filterOptions = v; }
    QString eMasterDetayFilter() const { return m_masterDetayFilter; }
    void seteMasterDetayFilter(const QString &v) { m_masterDetayFilter = v; }
    QString eFilter() const { return m_filter; }
    void seteFilter(const QString &v) { m_filter = v; }
    QString eFilterUser() const { return m_filterUser; }
    void seteFilterUser(const QString &v) { m_filterUser = v; }
    QString eFilterSube() const { return m_filterSube; }
    void seteFilterSube(const QString &v) { m_filterSube = v; }
    QString eOrder() const { return m_order; }
    void seteOrder(const QString &v) { m_order = v; }
    QString eTop() const { return m_top; }
    void seteTop(const QString &v) { m_top = v; }
    QString eColumns() const { return m_columns; }
    void seteColumns(const QString &v) { m_columns = v; }
    bool eNotClrCT() const { return m_notClrCT; }
    void seteNotClrCT(bool v) { m_notClrCT = v; }
    bool eDistinct() const { return m_distinct; }
    void seteDistinct(bool v) { m_distinct = v; }
    bool eSubeZorunlu() const { return m_subeZorunlu; }
    void seteSubeZorunlu(bool v) { m_subeZorunlu = v; }
    bool eNotSetNumFZero() const { return m_notSetNumFZero; }
    void seteNotSetNumFZero(bool v) { m_notSetNumFZero = v; }
    bool eNotUseWithNoLock() const { return m_notUseWithNoLock; }
    void seteNotUseWithNoLock(bool v) { m_notUseWithNoLock = v; }
    TUpdateKinds eAllowedUpdateKinds() const { return m_allowedUpdateKinds; }
    void seteAllowedUpdateKinds(TUpdateKinds v) { m_allowedUpdateKinds = v; }
    TDDTransaction *eTransaction() const { return m_transaction; }
    // Leaves the former group and joins the new one.
    void seteTransaction(TDDTransaction *t);
    bool eInitDefaultValues() const { return m_initDefaultValues; }
    void seteInitDefaultValues(bool v) { m_initDefaultValues = v; }
    bool eEmptyStringsToNull() const { return m_emptyStringsToNull; }
    void seteEmptyStringsToNull(bool v) { m_emptyStringsToNull = v; }

    // The T-SQL SELECT the dataset runs when it opens without a command text.
    QString BuildSelectText() const;

    QString TableNameFind() const;
    int SayacBul();
    void InitDefaultValues();
    bool CloseOpen();
    bool OpenFix();
    bool ModifyTable();
    bool AlterTable();
    bool Clone();
    void RefreshRecord();
    void RefreshWithoutBlink();
    bool HasChanges() const;
    bool HasUncommittedChanges() const;
    qint64 GetBookmarkValue() const;
    QString DDSetExcStr(const QString &Msg1);
    void CheckForInvalidData();

    // Declared fields: AlterTable adds those the table lacks, ModifyTable widens to their sizes.
    void DefineField(const QString &name, db::FieldType type, int size = 0);
    QList<TDDSetFieldDef> FieldDefs() const { return m_fieldDefs; }

    // The connection as the station's connection class, or null.
    TVorlaneDB *vorlaneConnection() const;
    // True when the first field gets its key from the counter on a new record.
    bool firstFieldTakesCounter() const;

    // Refused, with a message, while the dataset belongs to a transaction.
    void SetFiltered(bool value) override;
    void SetFilterText(const QString &value) override;

protected:
    void DoAfterCancel() override;
    void DoAfterClose() override;
    void DoAfterDelete() override;
    void DoAfterEdit() override;
    void DoAfterInsert() override;
    void DoAfterOpen() override;
    void DoAfterPost() override;
    void DoBeforeCancel() override;
    void DoBeforeDelete() override;
    void DoBeforeEdit() override;
    void DoBeforeInsert() override;
    void DoBeforeOpen() override;
    void DoBeforePost() override;
    void DoOnNewRecord() override;

private:
    friend class TDDTransaction;

    void applyConnectionFallback();
    // The connection after the fallback; none is a db::Error naming the dataset.
    db::Connection &requiredConnection();
    void copyMasterKey();
    void stampRecordFields();
    void normaliseValues();
    void collectModifiedFields();
    void writeAuditLog();
    void writeDeleteAudit();
    void insertLogRow(const QString &operation, const QString &table, const QString &key,
        const QString &change, const QString &content);
    bool transactionReadOnly() const;
    TDDSet *masterDDSet() const;
    void clearChangeLists();

    QString m_tableName;
    TeFilterOption m_filterOptions;
    QString m_masterDetayFilter;
    QString m_filter;
    QString m_filterUser;
    QString m_filterSube;
    QString m_order;
    QString m_top;
    QString m_columns;
    bool m_notClrCT = false;
    bool m_distinct = false;
    bool m_subeZorunlu = false;
    bool m_notSetNumFZero = false;
    bool m_notUseWithNoLock = false;
    TUpdateKinds m_allowedUpdateKinds = TUpdateKinds(ukModify | ukInsert | ukDelete);
    TDDTransaction *m_transaction = nullptr;
    bool m_initDefaultValues = false;
    bool m_emptyStringsToNull = true;

    // Batch lists: pending, then in flight while TDDTransaction::Post runs.
    QVariantList FDeletedRecords;
    QList<db::Bookmark> FInsertedRecords;
    QList<db::Bookmark> FUpdatedRecords;
    QVariantList FDelRecords;
    QList<db::Bookmark> FInsRecords;
    QList<db::Bookmark> FUpdRecords;
    db::Bookmark FLastPostBookmark;
    QStringList Fmdfields;
    // Per changed row: bookmark value -> comma-joined changed field names.
    QList<QPair<qint64, QString>> FModifiedFields;
    bool FIsNewRow = false;
    QVariant FDeleteRecId;
    db::Bookmark FDeleteRecBM;
    QList<TDDSetFieldDef> m_fieldDefs;
    // The SELECT the last open built from the properties, and whether an open is under way.
    QString m_builtSelect;
    bool m_opening = false;
    // Identity values read back by TDDTransaction::Post for inserted rows.
    QList<QPair<db::Bookmark, QVariant>> m_appliedKeys;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TDDSet::TeFilterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDDSet::TUpdateKinds)

// The SQL Server batch that draws the next key of `table` for `field` from SPREADID2.
QString DDSetCounterBatch(const QString &table, const QString &field);
// The next key of `table` for `field`: SPREADID2 on SQL Server; on SQLite the same counter in
// SAYACLAR, read and incremented inside one transaction so two stations never share a key.
qint64 DDSetNextCounter(db::Connection &conn, const QString &table, const QString &field);
// GetBookmarkValue's folding of bookmark bytes into a signed 32-bit number.
qint64 DDSetBookmarkValue(const QByteArray &bookmark);
// The fixed SQL Server texts of the table repair.
QString DDSetTopOneSql(const QString &table);
QString DDSetColumnTypeSql(const QString &table, const QString &field);
QString DDSetWidenColumnSql(
    const QString &table, const QString &field, const QString &typeName, int size, bool notNull);

