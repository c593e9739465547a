#include "data/DMSetupTablo.h"

namespace {

using F = TFDMSETUPTABLO::FieldDef;
using db::FieldType;

F ws(const char *name, int size = 20)
{
    return { QString::fromLatin1(name), db::ftWideString, size };
}
F typed(const char *name, FieldType type)
{
    return { QString::fromLatin1(name), type, 0 };
}
F autoinc(const char *name)
{
    return typed(name, db::ftAutoInc);
}
F integer(const char *name)
{
    return typed(name, db::ftInteger);
}
F smallint(const char *name)
{
    return typed(name, db::ftSmallint);
}
F dateTime(const char *name)
{
    return typed(name, db::ftDateTime);
}
F boolean(const char *name)
{
    return typed(name, db::ftBoolean);
}
F memo(const char *name)
{
    return typed(name, db::ftMemo);
}
F wideMemo(const char *name)
{
    return typed(name, db::ftWideMemo);
}
F guid(const char *name)
{
    return typed(name, db::ftGuid);
}

QList<F> reportColumns()
{
    QList<F> f = { ws("GUID", 50), integer("KULLANICI_ID"), integer("SOL"), integer("UST"),
        integer("GENISLIK"), integer("YUKSEKLIK"), ws("BASLIK", 50), memo("MESAJ"),
        boolean("SILINDI"), integer("RENK"), integer("GORUNURLUK"), integer("YENI_MI"),
        dateTime("TARIH"), integer("FIRMAID"), integer("STAKIPID"), autoinc("REPORTID"),
        integer("REPORTTYPE"), integer("MODULEID"), ws("TITLE", 100), memo("SQL"),
        memo("GRIDDESIGN"), memo("FRDESIGN"), memo("PAGEDESIGN"), ws("STYLESNAME", 50),
        integer("DEFAULTFORMAT"), integer("PARENTID") };
    for (int i = 1; i <= 5; ++i)
        f << F { QStringLiteral("VIEW%1").arg(i), db::ftMemo, 0 };
    f << integer("ORDERNO");
    for (int i = 1; i <= 5; ++i)
        f << F { QStringLiteral("VIEW%1_TITLE").arg(i), db::ftWideString, 50 };
    f << memo("PIVOTDESIGN");
    for (int i = 1; i <= 5; ++i)
        f << F { QStringLiteral("PIVOT_VIEW%1").arg(i), db::ftMemo, 0 };
    f << ws("MASTERGUID", 50) << ws("KEYFIELDS", 50) << ws("RPRNAME", 50);
    return f;
}

} // namespace

const QList<TFDMSETUPTABLO::TableDef> &TFDMSETUPTABLO::Tables()
{
    static const QList<TableDef> tables = {
        { "SAYACLAR", { ws("TABLENAME", 50), integer("SIRANO") } },
        { "OPTIONS",
            { autoinc("ID"), ws("NAME", 200), ws("VALUE", 50), ws("SECTION", 200),
                dateTime("CREATED"), dateTime("MODIFIED"), boolean("ACTIVE"),
                boolean("DELETED") } },
        { "CITIES", { autoinc("ID"), ws("COUNTRY_CODE", 10), ws("NAME", 10), ws("CODE", 10) } },
        { "EFATURA_FIRMA",
            { autoinc("ID"), ws("VDNO", 50), ws("KODU", 250), ws("UNVANI", 500), ws("TIPI", 10),
                dateTime("KAYITTARIHI") } },
        { "LANGCODE", { ws("LANGCODE", 3), ws("LANGNAME", 20) } },
        { "LANGDICT",
            { autoinc("ID"), ws("APPNAME", 20), smallint("TYPE"), ws("TR", 300), ws("EN", 500),
                ws("NOTE", 50), ws("DE", 500), ws("NL", 500), ws("FR", 500), ws("RU", 500),
                ws("IT", 500), ws("AR", 500), ws("FA", 500) } },
        { "REPORTS",
            { guid("UUID"), integer("MODULID"), ws("FORMCLASS", 50), ws("REPORTNAME", 100),
                memo("XML"), boolean("DELETED"), dateTime("CREATED") } },
        { "RT_REPORTS", reportColumns() },
        { "RT_USERRIGHTS",
            { autoinc("RT_USERRIGHTSID"), ws("USERCODE", 15), smallint("RIGHTS"),
                integer("REPORTID") } },
        { "SIRKETLER",
            { autoinc("SIRKETID"), ws("SIRKETADI", 50), ws("SIRKETCS", 500), smallint("ORKVERSION"),
                smallint("MODUL") } },
        { "SIRKETLER_YETKI",
            { autoinc("SIRKETYETKIID"), integer("SIRKETID"), ws("DATABASE", 50),
                ws("KULLANICILAR", 500) } },
        { "TRANSACTION_LOG",
            { guid("UUID"), ws("PROGRAM", 50), ws("KULLANICI", 50), ws("BILGISAYAR", 50),
                dateTime("BASLANGIC"), dateTime("BITIS"), ws("SONUC", 10),
                wideMemo("SONUC_LOG") } },
        { "TRANSACTION_SQLS", { autoinc("ID"), guid("UUID"), wideMemo("SQL"), dateTime("SAAT") } },
        { "KDVMUAFTANIM",
            { autoinc("ID"), ws("KODU", 10), ws("ACIKLAMA", 2000), ws("ORAN", 10),
                integer("TIP") } },
        { "FATURA_TEVORAN",
            { ws("TEVORAN", 5), ws("TEVKANUNKODU"), ws("TEVKANUNACIKLAMA", 2000),
                ws("TEVKANUNPERCENT", 10) } },
        { "LOCATIONS", { autoinc("ID"), ws("NAME", 50), integer("REFID"), smallint("REFTYPE") } },
        { "DESIGNES",
            { autoinc("ID"), integer("MODULID"), ws("LANG", 2), integer("USERID"),
                ws("FORMCLASS", 50), ws("OBJECTNAME", 50), memo("XML") } },
    };
    return tables;
}

QStringList TFDMSETUPTABLO::CreateTableSql(const TableDef &table, const db::Dialect &dialect)
{
    return dialect.createTableStatements(table.name, table.fields);
}
