// The data-access XML of a dataset, read back as any XML reader of the office reads it.
#include "output/AdoXml.h"

#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "support/HotelFixture.h"

#include <QDomDocument>
#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

const QString NsS = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
const QString NsDt = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
const QString NsRs = QStringLiteral("urn:schemas-microsoft-com:rowset");
const QString NsZ = QStringLiteral("#RowsetSchema");

class AdoXml : public HotelFixture
{
protected:
    // Parses the written file with namespaces resolved; an unreadable file fails the test.
    QDomDocument written(db::DataSet &data)
    {
        // Each call writes to the same file in the fixture's folder, so a second call in one test
        // overwrites the first.
        const QString file = path("rows.xml");
        output::SaveAdoXml(data, file);
        QFile f(file);
        // EXPECT is used because ASSERT cannot return a value from this helper; after a failed
        // open or parse, the returned document is empty and the later checks fail on it.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QDomDocument doc;
        QString error;
        // Passing true turns on namespace processing, which namespaceURI() and attributeNS() below
        // depend on; the parser's message is attached to the failure.
        EXPECT_TRUE(doc.setContent(&f, true, &error)) << error.toStdString();
        return doc;
    }
};

} // namespace

TEST_F(AdoXml, SchemaAndRowsReadBackWithTheirTypesAndValues)
{
    sdm().DB->execute("CREATE TABLE ADOX (ADI VARCHAR(12), TUTAR FLOAT, TARIH DATETIME, "
                      "SAYI INTEGER, ACIK BIT, FIYAT DECIMAL(12,2), NOTU TEXT)");
    // The first row puts markup characters, both quote kinds and non-ASCII text through the
    // escaping; the second row leaves every nullable column NULL except the numbers and the bit.
    sdm().DB->execute("INSERT INTO ADOX VALUES ('Şule <&>''\"', 10.5, '2024-05-17 13:45:10', "
                      "7, 1, 1234.56, 'çok satır'), (NULL, -0.25, NULL, 0, 0, NULL, NULL)");
    db::DataSet data;
    data.setConnection(sdm().DB);
    data.setCommandText("SELECT ADI, TUTAR, TARIH, SAYI, ACIK, FIYAT, NOTU FROM ADOX");
    data.open();
    // The dataset moves to the second record before writing, and the check after the write shows
    // that the writer restores that position after walking all rows.
    data.next(); // the position is the caller's and stays
    QDomDocument doc = written(data);
    EXPECT_EQ(data.recNo(), 2);

    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), "xml");
    const QDomElement schema = root.firstChildElement("Schema");
    EXPECT_EQ(schema.namespaceURI(), NsS);
    EXPECT_EQ(schema.attribute("id"), "RowsetSchema");
    const QDomElement row = schema.firstChildElement("ElementType");
    EXPECT_EQ(row.attribute("name"), "row");
    EXPECT_EQ(row.attribute("content"), "eltOnly");

    // These are the expected name, datatype and maxLength per column, in select order. For
    // example, TEXT becomes string with maxLength 2147483647 and DECIMAL(12,2) becomes number with
    // 19.
    const struct
    {
        const char *name, *type, *maxLength;
    } columns[] = {
        { "ADI", "string", "12" },
        { "TUTAR", "float", "8" },
        { "TARIH", "dateTime", "16" },
        { "SAYI", "int", "4" },
        { "ACIK", "boolean", "2" },
        { "FIYAT", "number", "19" },
        { "NOTU", "string", "2147483647" },
    };
    QDomElement attr = row.firstChildElement("AttributeType");
    for (const auto &c : columns) {
        ASSERT_FALSE(attr.isNull()) << c.name;
        EXPECT_EQ(attr.namespaceURI(), NsS);
        EXPECT_EQ(attr.attribute("name"), c.name);
        const QDomElement type = attr.firstChildElement("datatype");
        EXPECT_EQ(type.namespaceURI(), NsS) << c.name;
        // Type and maxLength live in the dt namespace; a plain attribute of the same name would
        // not match.
        EXPECT_EQ(type.attributeNS(NsDt, "type"), c.type) << c.name;
        EXPECT_EQ(type.attributeNS(NsDt, "maxLength"), c.maxLength) << c.name;
        attr = attr.nextSiblingElement("AttributeType");
    }
    // A seventh column followed by any further AttributeType fails here.
    EXPECT_TRUE(attr.isNull());

    const QDomElement data_ = root.firstChildElement("data");
    EXPECT_EQ(data_.namespaceURI(), NsRs);
    // Rows are found by namespace and local name, so a row in another namespace would not count
    // toward the two.
    const QDomNodeList rows = data_.elementsByTagNameNS(NsZ, "row");
    ASSERT_EQ(rows.size(), 2);
    // Dates come back with a T in place of the space, and bits come back as True or False.
    const struct
    {
        int row;
        const char *name;
        const char *value; // null: the attribute is left out
    } values[] = {
        { 0, "ADI", "Şule <&>'\"" },
        { 0, "TUTAR", "10.5" },
        { 0, "TARIH", "2024-05-17T13:45:10" },
        { 0, "SAYI", "7" },
        { 0, "ACIK", "True" },
        { 0, "FIYAT", "1234.56" },
        { 0, "NOTU", "çok satır" },
        { 1, "ADI", nullptr },
        { 1, "TUTAR", "-0.25" },
        { 1, "TARIH", nullptr },
        { 1, "SAYI", "0" },
        { 1, "ACIK", "False" },
        { 1, "FIYAT", nullptr },
    };
    for (const auto &v : values) {
        const QDomElement r = rows.at(v.row).toElement();
        // Presence is checked apart from the value, so an attribute written empty for a NULL is
        // told apart from one that is left out.
        EXPECT_EQ(r.hasAttribute(v.name), v.value != nullptr) << v.row << v.name;
        if (v.value) {
            EXPECT_EQ(r.attribute(v.name), QString::fromUtf8(v.value)) << v.row << v.name;
        }
    }
}

TEST_F(AdoXml, NamesThatCannotBeAttributesAndAnEmptyDataset)
{
    db::DataSet data;
    data.setConnection(sdm().DB);
    // WHERE 1 = 0 gives columns and no rows. A name with a space or a leading digit becomes c0, c1
    // by position with the real name in rs:name, while ÜCRET keeps its own name and gets no
    // rs:name.
    data.setCommandText("SELECT 1 AS \"Oda No\", 2 AS \"2X\", 3 AS \"ÜCRET\" WHERE 1 = 0");
    data.open();
    QDomDocument doc = written(data);
    // The plain and the rs: name, told apart by their namespaces (QDom mixes them up).
    QStringList names;
    QFile f(path("rows.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each AttributeType yields "plain|rs"; a missing attribute leaves its side empty.
    for (QXmlStreamReader reader(&f); !reader.atEnd();)
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.namespaceUri() == NsS
            && reader.name() == u"AttributeType")
            names << reader.attributes().value(QString(), QStringLiteral("name")).toString() + u'|'
                    + reader.attributes().value(NsRs, QStringLiteral("name")).toString();
    EXPECT_EQ(names, QStringList({ "c0|Oda No", "c1|2X", "ÜCRET|" }));
    EXPECT_EQ(doc.elementsByTagNameNS(NsZ, "row").size(), 0);
    // An empty dataset still writes the data element, just with no rows in it.
    EXPECT_EQ(doc.elementsByTagNameNS(NsRs, "data").size(), 1);
}

TEST_F(AdoXml, AFileThatCannotBeWrittenIsAnError)
{
    db::DataSet data;
    data.setConnection(sdm().DB);
    data.setCommandText("SELECT 1 AS A");
    data.open();
    // The folder yok does not exist, so the file cannot be created and the writer must throw
    // rather than return quietly.
    EXPECT_THROW(output::SaveAdoXml(data, path("yok/rows.xml")), std::runtime_error);
}
