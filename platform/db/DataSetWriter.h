#pragma once

#include "platform/db/DataSetStatement.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

namespace db {

class DataSet;
class Field;

// The first table after FROM as written ("[CONFIG]", "DARVOSETUP.dbo.LANGCODE").
QString tableTextFromSelect(const QString &sql);

// Whether two stored values are the same: of one type and equal, or both null.
bool sameValue(const QVariant &a, const QVariant &b);

// Writes a dataset's rows back to its table: finds the table, its key and the column of each
// data field (which also sets the fields' key, read-only, required and auto-increment flags),
// and writes a row by its key. The fields are the dataset's, data fields first.
class DataSetWriter
{
public:
    DataSetWriter(const DataSet &set, const QList<Field *> &fields, const int &dataCount);

    // The table is found again by the next resolve().
    void invalidate() { m_resolved = false; }
    // The last open kept the field objects of the one before: the flags the table gave them
    // then can be given back without being worked out again.
    void setFieldsReused(bool reused) { m_fieldsReused = reused; }
    // `source` is the update table when one is set (`fromSelect` false), else the SELECT.
    // `justRead`: the SELECT has just read the table (its description needs no new look).
    void resolve(const QString &source, bool fromSelect, bool justRead);

    // The table as it goes into statements, and the data fields that make its key.
    const QString &tableText() const { return m_tableText; }
    const QList<int> &keyFields() const { return m_keyFields; }
    // The table's column a field writes to; empty when it is not written back.
    QString columnOf(const Field *field) const;
    // "A=? AND B IS NULL" over the key of the row `values`, its values added to `params`.
    QString whereKey(const std::vector<QVariant> &values, QVariantList &params) const;

    // Each resolves the table first; update and remove throw unless exactly one row had the key
    // (a write that reached more rows is rolled back first).
    void insert(const std::vector<QVariant> &values, const std::vector<char> &assigned,
        std::vector<QVariant> &result);
    void update(const std::vector<QVariant> &stored, const std::vector<QVariant> &values);
    void remove(const std::vector<QVariant> &stored);

private:
    // A write the server answered without a count: refused, as it cannot be told from a lost row.
    [[noreturn]] void raiseUnknownCount(const QString &what) const;
    void writeOneRow(const QString &sql, const QVariantList &params, const QString &what,
        const QString &would, const QString &written);

    const DataSet &m_set;
    const QList<Field *> &m_fields;
    const int &m_dataCount;

    bool m_resolved = false;
    bool m_fieldsReused = false;
    struct ResolvedFlags
    {
        FieldType type;
        bool autoIncrement, readOnly, required, key;
    };
    std::vector<ResolvedFlags> m_resolvedFlags;
    QString m_tableSource; // the update table or SELECT the table text was found in
    QString m_tableText;
    QString m_tableSchema; // of the table text: the database named, and the table
    QString m_tableName;
    DataSetTableInfo m_table;
    QList<int> m_keyFields;
    bool m_primaryKey = false; // the key fields are the table's primary key
    std::vector<QString> m_columnNames; // per data field; empty when not written back
};

} // namespace db
