/*
 * Saves a dataset to an XML file and loads it back. The writer must be driven in order: the
 * constructor opens the file and starts the <dataset version="1"> element, writeFields() describes
 * the fields and opens <rows>, writeRow() is called once per row, and commit() closes both
 * elements and commits the file. Each row holds one "v" element per field, followed by one "o"
 * element per field when original values are given. A null is stored as a null="1" attribute, so
 * an empty text stays distinct from null. The reader parses the same layout into new Field objects
 * and DataSetFileRow entries, checking each row's value count against the fields.
 */
#include "platform/db/DataSetXml.h"

#include "platform/db/DataSetStatement.h"
#include "platform/db/Field.h"
#include "platform/sys/DateTimeValue.h"

#include <QXmlStreamReader>

namespace db {

namespace {

// Any status not listed here is written as "unmodified"; writeRow() leaves the attribute out for
// that status.
const char *statusName(UpdateStatus s)
{
    switch (s) {
    case usModified:
        return "modified";
    case usInserted:
        return "inserted";
    case usDeleted:
        return "deleted";
    default:
        return "unmodified";
    }
}

// A missing or unknown status attribute reads as usUnmodified.
UpdateStatus statusOf(QStringView name)
{
    if (name == u"modified")
        return usModified;
    if (name == u"inserted")
        return usInserted;
    if (name == u"deleted")
        return usDeleted;
    return usUnmodified;
}

// Scans every type from ftUnknown to ftSingle for a matching name; a name matching none of them
// gives ftUnknown.
FieldType typeOfName(const QString &name)
{
    for (int t = ftUnknown; t <= ftSingle; ++t)
        if (fieldTypeName(FieldType(t)) == name)
            return FieldType(t);
    return ftUnknown;
}

void writeValue(QXmlStreamWriter &w, const char *tag, const QVariant &v)
{
    w.writeStartElement(QLatin1String(tag));
    if (v.isNull()) {
        w.writeAttribute(QStringLiteral("null"), QStringLiteral("1"));
    } else {
        // Doubles keep 17 significant digits so they read back to the same value, and bytes are
        // base64 encoded.
        switch (v.typeId()) {
        case QMetaType::QByteArray:
            w.writeCharacters(QString::fromLatin1(v.toByteArray().toBase64()));
            break;
        case QMetaType::QDate:
            w.writeCharacters(sys::sqliteDate(v.toDate()));
            break;
        case QMetaType::QDateTime:
            w.writeCharacters(sys::sqliteDateTime(v.toDateTime()));
            break;
        case QMetaType::QTime:
            w.writeCharacters(sys::sqliteTimeOfDay(v.toTime()));
            break;
        case QMetaType::Double:
            w.writeCharacters(QString::number(v.toDouble(), 'g', 17));
            break;
        case QMetaType::Bool:
            w.writeCharacters(v.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
            break;
        default:
            w.writeCharacters(v.toString());
        }
    }
    w.writeEndElement();
}

} // namespace

DataSetXmlWriter::DataSetXmlWriter(const DataSet &set, const QString &path)
    : m_set(set)
    , m_path(path)
    , m_file(path)
{
    if (!m_file.open(QIODevice::WriteOnly))
        raiseDataSetError(
            &m_set, QStringLiteral("%1 dosyası yazılamıyor: %2").arg(path, m_file.errorString()));
    m_xml.setDevice(&m_file);
    m_xml.setAutoFormatting(true);
    m_xml.writeStartDocument();
    m_xml.writeStartElement(QStringLiteral("dataset"));
    m_xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
}

void DataSetXmlWriter::writeFields(const QString &table, const QList<Field *> &fields)
{
    QXmlStreamWriter &w = m_xml;
    m_fields = fields;
    // The table attribute lands on the still-open <dataset> element, so this must come before any
    // child element is written.
    if (!table.isEmpty())
        w.writeAttribute(QStringLiteral("table"), table);
    w.writeStartElement(QStringLiteral("fields"));
    for (const Field *f : fields) {
        w.writeStartElement(QStringLiteral("field"));
        w.writeAttribute(QStringLiteral("name"), f->fieldName());
        w.writeAttribute(QStringLiteral("type"), fieldTypeName(f->dataType()));
        w.writeAttribute(QStringLiteral("size"), QString::number(f->size()));
        if (!f->originTable().isEmpty())
            w.writeAttribute(QStringLiteral("table"), f->originTable());
        if (!f->originColumn().isEmpty())
            w.writeAttribute(QStringLiteral("column"), f->originColumn());
        if (f->readOnly())
            w.writeAttribute(QStringLiteral("readonly"), QStringLiteral("1"));
        if (f->required())
            w.writeAttribute(QStringLiteral("required"), QStringLiteral("1"));
        w.writeEndElement();
    }
    w.writeEndElement();
    // <rows> is left open for writeRow(); commit() closes it.
    w.writeStartElement(QStringLiteral("rows"));
}

void DataSetXmlWriter::writeRow(
    UpdateStatus status, const std::vector<QVariant> &values, const std::vector<QVariant> *original)
{
    QXmlStreamWriter &w = m_xml;
    w.writeStartElement(QStringLiteral("row"));
    if (status != usUnmodified)
        w.writeAttribute(QStringLiteral("status"), QLatin1String(statusName(status)));
    const int count = int(m_fields.size());
    for (int i = 0; i < count; ++i)
        writeValue(w, "v", m_fields.at(i)->typed(values[size_t(i)]));
    if (original)
        for (int i = 0; i < count; ++i)
            writeValue(w, "o", m_fields.at(i)->typed((*original)[size_t(i)]));
    w.writeEndElement();
}

void DataSetXmlWriter::commit()
{
    QXmlStreamWriter &w = m_xml;
    // The two end elements close <rows> and <dataset>.
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    // A stream error or a failed file commit raises the same error as a failed open.
    if (w.hasError() || !m_file.commit())
        raiseDataSetError(
            &m_set, QStringLiteral("%1 dosyası yazılamıyor: %2").arg(m_path, m_file.errorString()));
}

DataSetXmlReader::DataSetXmlReader(DataSet &set, const QString &path)
    : m_set(set)
    , m_path(path)
    , m_file(path)
{
    if (!m_file.open(QIODevice::ReadOnly))
        raiseDataSetError(
            &m_set, QStringLiteral("%1 dosyası okunamıyor: %2").arg(path, m_file.errorString()));
}

void DataSetXmlReader::read()
{
    QXmlStreamReader r(&m_file);
    // Fields created so far are owned here until read() succeeds, so a failure deletes them before
    // raising.
    auto fail = [&](const QString &why) {
        qDeleteAll(fields);
        fields.clear();
        raiseDataSetError(&m_set, QStringLiteral("%1 dosyası okunamıyor: %2").arg(m_path, why));
    };
    auto readValue = [&](Field *f) -> QVariant {
        // The null attribute is read before readElementText(), which consumes the element.
        const bool isNull = r.attributes().value(QStringLiteral("null")) == u"1";
        const QString text = r.readElementText();
        if (isNull)
            return {};
        // Only these four types are decoded from base64; any other field gets typed() from the
        // text.
        if (f->dataType() == ftBlob || f->dataType() == ftBytes || f->dataType() == ftVarBytes
            || f->dataType() == ftGraphic)
            return QByteArray::fromBase64(text.toLatin1());
        return f->typed(text);
    };
    if (!r.readNextStartElement() || r.name() != u"dataset")
        fail(QStringLiteral("veri kümesi dosyası değil"));
    table = r.attributes().value(QStringLiteral("table")).toString();
    while (r.readNextStartElement()) {
        if (r.name() == u"fields") {
            // Every child of <fields> is taken as a field whatever its tag, and
            // skipCurrentElement() moves past its end.
            while (r.readNextStartElement()) {
                const auto a = r.attributes();
                auto *f = new Field(&m_set, a.value(QStringLiteral("name")).toString(),
                    typeOfName(a.value(QStringLiteral("type")).toString()),
                    a.value(QStringLiteral("size")).toInt(), fkData);
                f->m_originTable = a.value(QStringLiteral("table")).toString();
                f->m_originColumn = a.value(QStringLiteral("column")).toString();
                f->m_readOnly = a.value(QStringLiteral("readonly")) == u"1";
                f->m_required = a.value(QStringLiteral("required")) == u"1";
                // A field's index is its position in the file.
                f->m_index = int(fields.size());
                fields << f;
                r.skipCurrentElement();
            }
        } else if (r.name() == u"rows") {
            while (r.readNextStartElement()) {
                DataSetFileRow row;
                row.status = statusOf(r.attributes().value(QStringLiteral("status")));
                while (r.readNextStartElement()) {
                    // An element named "o" is an original value; any other tag is a current value.
                    const bool old = r.name() == u"o";
                    std::vector<QVariant> &target = old ? row.original : row.values;
                    // Checking before the push keeps fields.at() in range. A <rows> section that
                    // comes before <fields> meets an empty field list and fails on the first
                    // value.
                    if (int(target.size()) >= fields.size())
                        fail(QStringLiteral("satırda fazla değer"));
                    target.push_back(readValue(fields.at(int(target.size()))));
                }
                // A row must hold exactly one value per field, and its originals, if any, must be
                // complete as well.
                if (int(row.values.size()) != fields.size()
                    || (!row.original.empty() && int(row.original.size()) != fields.size()))
                    fail(QStringLiteral("satırda eksik değer"));
                rows.push_back(std::move(row));
            }
        } else {
            // Unknown sections are skipped whole.
            r.skipCurrentElement();
        }
    }
    if (r.hasError())
        fail(r.errorString());
}

} // namespace db
