/*
 * Lists the set-up database's tables as static field definitions written with the schema
 * shorthands, and turns any one of them into creation statements through a db::Dialect. RT_REPORTS
 * has too many columns to write inline, so reportColumns assembles them. TSetupSchemaModule reads
 * this list through Tables(), and TFDMSTDTABLO reads the RT_REPORTS layout back through that
 * module. CreateTableSql adds nothing of its own: the statements come wholly from the dialect.
 */
#include "data/DMSetupTablo.h"

#include "data/DMSchema.h"

namespace {

using F = TFDMSETUPTABLO::FieldDef;
using namespace schema;

// Order is column order, with GUID (text 50) first as the key and REPORTID an auto-increment
// column further in. The loops below interleave with single appends so the VIEW columns, ORDERNO,
// the VIEW titles, PIVOTDESIGN and the PIVOT_VIEW columns follow in that sequence. That gives 26 +
// 5 + 1 + 5 + 1 + 5 + 3 = 46 columns.
QList<F> reportColumns()
{
    QList<F> f = { text("GUID", 50), integer("KULLANICI_ID"), integer("SOL"), integer("UST"),
        integer("GENISLIK"), integer("YUKSEKLIK"), text("BASLIK", 50), narrowMemo("MESAJ"),
        boolean("SILINDI"), integer("RENK"), integer("GORUNURLUK"), integer("YENI_MI"),
        dateTime("TARIH"), integer("FIRMAID"), integer("STAKIPID"), autoInc("REPORTID"),
        integer("REPORTTYPE"), integer("MODULEID"), text("TITLE", 100), narrowMemo("SQL"),
        narrowMemo("GRIDDESIGN"), narrowMemo("FRDESIGN"), narrowMemo("PAGEDESIGN"),
        text("STYLESNAME", 50), integer("DEFAULTFORMAT"), integer("PARENTID") };
    // The bounds 1 and 5 are both included, so %1 takes 1 to 5, giving VIEW1 through VIEW5.
    for (int i = 1; i <= 5; ++i)
        f << narrowMemo(QStringLiteral("VIEW%1").arg(i));
    f << integer("ORDERNO");
    for (int i = 1; i <= 5; ++i)
        f << text(QStringLiteral("VIEW%1_TITLE").arg(i), 50);
    f << narrowMemo("PIVOTDESIGN");
    for (int i = 1; i <= 5; ++i)
        f << narrowMemo(QStringLiteral("PIVOT_VIEW%1").arg(i));
    f << text("MASTERGUID", 50) << text("KEYFIELDS", 50) << text("RPRNAME", 50);
    return f;
}

} // namespace

const QList<TFDMSETUPTABLO::TableDef> &TFDMSETUPTABLO::Tables()
{
    // The static is built once on first use, so reportColumns runs a single time and every later
    // caller shares the same list. SAYACLAR and RT_REPORTS also appear in TFDMSTDTABLO's tables,
    // and REPORTS and TRANSACTION_LOG are keyed by a guid, not a number.
    static const QList<TableDef> tables = {
        { "SAYACLAR", { text("TABLENAME", 50), integer("SIRANO") } },
        { "OPTIONS",
            { autoInc("ID"), text("NAME", 200), text("VALUE", 50), text("SECTION", 200),
                dateTime("CREATED"), dateTime("MODIFIED"), boolean("ACTIVE"),
                boolean("DELETED") } },
        { "CITIES",
            { autoInc("ID"), text("COUNTRY_CODE", 10), text("NAME", 10), text("CODE", 10) } },
        { "EFATURA_FIRMA",
            { autoInc("ID"), text("VDNO", 50), text("KODU", 250), text("UNVANI", 500),
                text("TIPI", 10), dateTime("KAYITTARIHI") } },
        { "LANGCODE", { text("LANGCODE", 3), text("LANGNAME", 20) } },
        { "LANGDICT",
            { autoInc("ID"), text("APPNAME", 20), smallint("TYPE"), text("TR", 300),
                text("EN", 500), text("NOTE", 50), text("DE", 500), text("NL", 500),
                text("FR", 500), text("RU", 500), text("IT", 500), text("AR", 500),
                text("FA", 500) } },
        { "REPORTS",
            { guid("UUID"), integer("MODULID"), text("FORMCLASS", 50), text("REPORTNAME", 100),
                narrowMemo("XML"), boolean("DELETED"), dateTime("CREATED") } },
        { "RT_REPORTS", reportColumns() },
        { "RT_USERRIGHTS",
            { autoInc("RT_USERRIGHTSID"), text("USERCODE", 15), smallint("RIGHTS"),
                integer("REPORTID") } },
        { "SIRKETLER",
            { autoInc("SIRKETID"), text("SIRKETADI", 50), text("SIRKETCS", 500),
                smallint("ORKVERSION"), smallint("MODUL") } },
        { "SIRKETLER_YETKI",
            { autoInc("SIRKETYETKIID"), integer("SIRKETID"), text("DATABASE", 50),
                text("KULLANICILAR", 500) } },
        { "TRANSACTION_LOG",
            { guid("UUID"), text("PROGRAM", 50), text("KULLANICI", 50), text("BILGISAYAR", 50),
                dateTime("BASLANGIC"), dateTime("BITIS"), text("SONUC", 10), memo("SONUC_LOG") } },
        { "TRANSACTION_SQLS", { autoInc("ID"), guid("UUID"), memo("SQL"), dateTime("SAAT") } },
        { "KDVMUAFTANIM",
            { autoInc("ID"), text("KODU", 10), text("ACIKLAMA", 2000), text("ORAN", 10),
                integer("TIP") } },
        { "FATURA_TEVORAN",
            { text("TEVORAN", 5), text("TEVKANUNKODU", 20), text("TEVKANUNACIKLAMA", 2000),
                text("TEVKANUNPERCENT", 10) } },
        { "LOCATIONS", { autoInc("ID"), text("NAME", 50), integer("REFID"), smallint("REFTYPE") } },
        { "DESIGNES",
            { autoInc("ID"), integer("MODULID"), text("LANG", 2), integer("USERID"),
                text("FORMCLASS", 50), text("OBJECTNAME", 50), narrowMemo("XML") } },
    };
    return tables;
}

// The table's name and fields go unchanged to createTableStatements. The list holds whatever
// statements that dialect issues for one table, in its order.
QStringList TFDMSETUPTABLO::CreateTableSql(const TableDef &table, const db::Dialect &dialect)
{
    return dialect.createTableStatements(table.name, table.fields);
}
