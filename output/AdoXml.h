#pragma once
// A dataset's rows in the XML persistence format of the Windows data-access layer, which the
// spreadsheets and tools of the hotel's office read.

#include <QString>

class QIODevice;

namespace db {
class DataSet;
}

namespace output {

// Writes the schema and every record of `dataset` (null fields are left out of their row); the
// dataset's current record is kept.
void WriteAdoXml(db::DataSet &dataset, QIODevice &device);
// The same into `path`, replacing it; a file that cannot be written raises an error.
void SaveAdoXml(db::DataSet &dataset, const QString &path);

} // namespace output
