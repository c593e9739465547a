#pragma once
// A dataset's rows in the XML persistence format of the Windows data-access layer, which the
// spreadsheets and tools of the hotel's office read and the dictionary files of other stations
// come in.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

namespace db {

class DataSet;

// Writes the schema and every record of `dataset` (null fields are left out of their row); the
// dataset's current record is kept.
void WriteAdoXml(DataSet &dataset, QIODevice &device);
// The same into `path`, replacing it; a file that cannot be written raises an error.
void SaveAdoXml(DataSet &dataset, const QString &path);

// The rows of such a file as texts, by field name; a field a row leaves out is null there (not
// in its hash), as the format writes NULL.
struct AdoRowset
{
    QStringList fieldNames; // in schema order
    QList<QHash<QString, QString>> rows; // rows of the data and pending inserts, in file order
};
// Reads a file of the format; one that is not well formed or has no schema raises an error
// naming the place, so nothing half-read is taken for the file.
AdoRowset ReadAdoXml(QIODevice &device);
AdoRowset LoadAdoXml(const QString &path);

} // namespace db
