#pragma once

#include "platform/db/DataSet.h"

#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <QVariant>
#include <QXmlStreamWriter>
#include <vector>

namespace db {

class Field;

// A dataset's file: its fields, then its rows, each with its pending change and, for a changed
// row, the values the database holds.
class DataSetXmlWriter
{
public:
    // Throws a dataset error naming the file when it cannot be written.
    DataSetXmlWriter(const DataSet &set, const QString &path);

    // `table` is what the set writes back to; `fields` are its data fields.
    void writeFields(const QString &table, const QList<Field *> &fields);
    // `values` (and `original`, when not null) hold at least a value per data field.
    void writeRow(UpdateStatus status, const std::vector<QVariant> &values,
        const std::vector<QVariant> *original);
    // The file takes the place of the old one only when everything was written.
    void commit();

private:
    const DataSet &m_set;
    QString m_path;
    QSaveFile m_file;
    QXmlStreamWriter m_xml;
    QList<Field *> m_fields;
};

struct DataSetFileRow
{
    UpdateStatus status = usUnmodified;
    std::vector<QVariant> values;
    std::vector<QVariant> original;
};

class DataSetXmlReader
{
public:
    // Throws a dataset error naming the file when it cannot be opened.
    DataSetXmlReader(DataSet &set, const QString &path);

    // Reads the whole file, or throws a dataset error saying what is wrong with it. The fields
    // are new data fields of the set, which the caller takes over.
    void read();

    QString table;
    QList<Field *> fields;
    std::vector<DataSetFileRow> rows;

private:
    DataSet &m_set;
    QString m_path;
    QFile m_file;
};

} // namespace db
