/*
 * Writes a dataset as an XML rowset and reads such files back. The output has a root with
 * namespace declarations, then a schema describing each field, then a data element with one empty
 * row element per record whose attributes hold the non-null values. adoTypeOf maps each field type
 * to the format's type name, length and flags, and adoText renders one value in that type's form.
 * isXmlName decides whether a field name can be an attribute name; otherwise the field is written
 * as c<index> and its real name is kept in rs:name. Reading maps attribute names back through
 * rs:name, and the Save and Load wrappers throw runtime_error naming the path.
 */
#include "platform/db/AdoXml.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QFile>
#include <stdexcept>

namespace db {

namespace {

// How one field is declared in the schema. fixed adds rs:fixedlength and isLong adds rs:long.
struct AdoType
{
    const char *type; // dt:type
    int maxLength; // 0: the field's size
    const char *dbtype = nullptr; // rs:dbtype, where dt:type alone is ambiguous
    bool fixed = true;
    bool isLong = false;
};

// A maxLength of 0 means the field's own size is written as the length.
AdoType adoTypeOf(const Field &field)
{
    
    switch (field.dataType()) {
    case ftSmallint:
        return { "i2", 2 };
    case ftShortint:
        return { "i1", 1 };
    case ftByte:
        return { "ui1", 1 };
    case ftWord:
        return { "ui2", 2 };
    case ftInteger:
    case ftAutoInc:
        return { "int", 4 };
    case ftLongWord:
        return { "ui4", 4 };
    case ftLargeint:
        return { "i8", 8 };
    case ftBoolean:
        return { "boolean", 2 };
    case ftSingle:
        return { "r4", 4 };
    case ftFloat:
    case ftExtended:
        return { "float", 8 };
    case ftCurrency:
        // Currency is declared as i8 with a currency dbtype, and its value is written with
        // QVariant's plain text.
        return { "i8", 8, "currency" };
    case ftBCD:
    case ftFMTBcd:
        return { "number", 19, "numeric" };
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
        return { "dateTime", 16, "timestamp" };
    case ftGuid:
        return { "uuid", 16 };
    case ftBytes:
        return { "bin.hex", 0 };
    case ftVarBytes:
        return { "bin.hex", 0, nullptr, false };
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftOraBlob:
        // Blob-like types are declared variable-length and long, with the largest int as their
        // length.
        return { "bin.hex", 2147483647, nullptr, false, true };
    case ftMemo:
        return { "string", 2147483647, "str", false, true };
    case ftWideMemo:
    case ftFmtMemo:
    case ftOraClob:
        return { "string", 1073741823, nullptr, false, true };
    case ftFixedChar:
        return { "string", 0, "str" };
    case ftFixedWideChar:
        return { "string", 0 };
    case ftString:
        return { "string", 0, "str", false };
    // Any type not listed is declared as a variable-length string.
    default:
        return { "string", 0, nullptr, false };
    }
}

// The value as the format writes it: invariant numbers, ISO dates, hex bytes.
QString adoText(const Field &field, const AdoType &type)
{
    const QVariant value = field.value();
    const QString t = QLatin1String(type.type);
    if (t == QLatin1String("dateTime")) {
        QDateTime at = field.asDateTime();
        // A time-only field is paired with a fixed base day, so it is still written as a full
        // dateTime.
        if (field.dataType() == ftTime)
            at = QDateTime(QDate(1899, 12, 30), value.toTime());
        // Written to whole seconds, with no fraction and no time zone.
        return at.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    }
    if (t == QLatin1String("boolean"))
        return field.asBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    if (t == QLatin1String("float") || t == QLatin1String("r4"))
        return QString::number(field.asFloat(), 'g', QLocale::FloatingPointShortest);
    if (t == QLatin1String("bin.hex"))
        return QString::fromLatin1(value.toByteArray().toHex());
    if (t == QLatin1String("uuid")) {
        QString text = field.asString();
        // GUIDs are written in upper case inside braces, which are added when the field's text has
        // none.
        if (!text.startsWith(u'{'))
            text = u'{' + text + u'}';
        return text.toUpper();
    }
    // Only decimal fields carry the numeric dbtype, so only their text has a comma turned into a
    // dot.
    if (type.dbtype && qstrcmp(type.dbtype, "numeric") == 0) {
        // The database's decimal text keeps every digit; only the separator is the format's.
        QString text = value.toString();
        text.replace(u',', u'.');
        return text;
    }
    return value.toString();
}

// An attribute name the rows can carry; others are written as "c<n>" with the real name beside.
bool isXmlName(const QString &name)
{
    // A colon would be read as a namespace prefix, and names starting with "xml" in any case are
    // reserved, so both are refused.
    if (name.isEmpty() || name.contains(u':'))
        return false;
    const QChar first = name.at(0);
    if (!first.isLetter() && first != u'_')
        return false;
    for (const QChar c : name)
        if (!c.isLetterOrNumber() && c != u'_' && c != u'-' && c != u'.')
            return false;
    return !name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive);
}

} // namespace

void WriteAdoXml(DataSet &dataset, QIODevice &device)
{
    const QList<db::Field *> fields = dataset.fields();
    QStringList names;
    QList<AdoType> types;
    for (int i = 0; i < fields.size(); ++i) {
        const QString name = fields.at(i)->fieldName();
        // An invalid or repeated name is replaced by "c" and the zero-based index: a second field
        // named "ADI" at index 1 becomes "c1".
        names << (isXmlName(name) && !names.contains(name) ? name : QStringLiteral("c%1").arg(i));
        types << adoTypeOf(*fields.at(i));
    }

    QXmlStreamWriter xml(&device);
    xml.writeStartElement(QStringLiteral("xml"));
    xml.writeAttribute(
        QStringLiteral("xmlns:s"), QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882"));
    xml.writeAttribute(
        QStringLiteral("xmlns:dt"), QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882"));
    xml.writeAttribute(
        QStringLiteral("xmlns:rs"), QStringLiteral("urn:schemas-microsoft-com:rowset"));
    xml.writeAttribute(QStringLiteral("xmlns:z"), QStringLiteral("#RowsetSchema"));
    // Indented from here on: the file starts at the root, as the format's own files do.
    xml.setAutoFormatting(true);

    xml.writeStartElement(QStringLiteral("s:Schema"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("RowsetSchema"));
    xml.writeStartElement(QStringLiteral("s:ElementType"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("row"));
    xml.writeAttribute(QStringLiteral("content"), QStringLiteral("eltOnly"));
    for (int i = 0; i < fields.size(); ++i) {
        const Field &field = *fields.at(i);
        const AdoType &type = types.at(i);
        xml.writeStartElement(QStringLiteral("s:AttributeType"));
        xml.writeAttribute(QStringLiteral("name"), names.at(i));
        if (names.at(i) != field.fieldName())
            xml.writeAttribute(QStringLiteral("rs:name"), field.fieldName());
        // Field numbers are 1-based.
        xml.writeAttribute(QStringLiteral("rs:number"), QString::number(i + 1));
        xml.writeAttribute(QStringLiteral("rs:nullable"), QStringLiteral("true"));
        xml.writeAttribute(QStringLiteral("rs:writeunknown"), QStringLiteral("true"));
        xml.writeEmptyElement(QStringLiteral("s:datatype"));
        xml.writeAttribute(QStringLiteral("dt:type"), QLatin1String(type.type));
        if (type.dbtype)
            xml.writeAttribute(QStringLiteral("rs:dbtype"), QLatin1String(type.dbtype));
        // For a string of size 30 the length is 30, a zero size gives 1, and an int always gives
        // 4.
        const int length = type.maxLength > 0 ? type.maxLength : qMax(field.size(), 1);
        xml.writeAttribute(QStringLiteral("dt:maxLength"), QString::number(length));
        if (type.fixed)
            xml.writeAttribute(QStringLiteral("rs:fixedlength"), QStringLiteral("true"));
        if (type.isLong)
            xml.writeAttribute(QStringLiteral("rs:long"), QStringLiteral("true"));
        xml.writeEndElement();
    }
    xml.writeEmptyElement(QStringLiteral("s:extends"));
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("rs:rowbase"));
    xml.writeEndElement(); // s:ElementType
    xml.writeEndElement(); // s:Schema

    xml.writeStartElement(QStringLiteral("rs:data"));
    // An inactive dataset still produces an empty data element.
    if (dataset.active()) {
        // The current record is saved and controls are disabled for the scan. If the scan throws,
        // controls are enabled again and the exception is passed on without returning to the saved
        // record.
        const Bookmark place = dataset.bookmark();
        dataset.disableControls();
        try {
            for (dataset.first(); !dataset.eof(); dataset.next()) {
                xml.writeEmptyElement(QStringLiteral("z:row"));
                for (int i = 0; i < fields.size(); ++i)
                    if (!fields.at(i)->isNull())
                        xml.writeAttribute(names.at(i), adoText(*fields.at(i), types.at(i)));
            }
        } catch (...) {
            dataset.enableControls();
            throw;
        }
        // The saved record is restored only if its bookmark is still valid.
        if (dataset.bookmarkValid(place))
            dataset.gotoBookmark(place);
        dataset.enableControls();
    }
    xml.writeEndElement(); // rs:data
    xml.writeEndElement(); // xml
}

void SaveAdoXml(DataSet &dataset, const QString &path)
{
    // A failed write or commit leaves any existing file as it was, and an exception from
    // WriteAdoXml passes through without a commit.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        WriteAdoXml(dataset, file);
        if (file.commit())
            return;
    }
    throw std::runtime_error(QStringLiteral("Dosya kaydedilemedi: %1 (%2)")
                                 .arg(QDir::toNativeSeparators(path), file.errorString())
                                 .toStdString());
}

} // namespace db

namespace db {

// Fields are named in schema order; each row maps field names to text and includes only the
// attributes the row carries.
AdoRowset ReadAdoXml(QIODevice &device)
{
    AdoRowset rowset;
    QHash<QString, QString> realNames; // attribute name -> field name (rs:name when given)
    bool schema = false;
    bool inData = false;
    QXmlStreamReader xml(&device);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.qualifiedName();
            const QXmlStreamAttributes attributes = xml.attributes();
            if (name == u"s:Schema") {
                schema = true;
            } else if (name == u"s:AttributeType") {
                const QString attribute = attributes.value(QLatin1String("name")).toString();
                QString real = attributes.value(QLatin1String("rs:name")).toString();
                if (real.isEmpty())
                    real = attribute;
                realNames.insert(attribute, real);
                rowset.fieldNames << real;
            } else if (name == u"rs:data") {
                inData = true;
            } else if (name == u"rs:delete" || name == u"rs:original") {
                // Rows deleted, and the old values of changed rows, are not rows of the file.
                xml.skipCurrentElement();
            } else if (name == u"z:row" && inData) {
                QHash<QString, QString> row;
                for (const QXmlStreamAttribute &a : attributes) {
                    const QString key = a.qualifiedName().toString();
                    // Attributes the schema does not declare keep their own names as keys.
                    row.insert(realNames.value(key, key), a.value().toString());
                }
                rowset.rows << row;
            }
        } else if (xml.isEndElement() && xml.qualifiedName() == u"rs:data") {
            inData = false;
        }
    }
    // A parse error throws with its line and column, even if rows were already read.
    if (xml.hasError())
        throw std::runtime_error(QStringLiteral("XML dosyası okunamadı (satır %1, sütun %2): %3")
                                     .arg(xml.lineNumber())
                                     .arg(xml.columnNumber())
                                     .arg(xml.errorString())
                                     .toStdString());
    // A document without a schema is refused, however many rows it has.
    if (!schema)
        throw std::runtime_error(
            QStringLiteral("XML dosyasında satır şeması yok").toStdString());
    return rowset;
}

AdoRowset LoadAdoXml(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened throws with the native path and Qt's reason.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Dosya açılamadı: %1 (%2)")
                                     .arg(QDir::toNativeSeparators(path), file.errorString())
                                     .toStdString());
    return ReadAdoXml(file);
}

} // namespace db
