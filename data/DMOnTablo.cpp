/*
 * Lists the front-office tables for the base constructor, which builds one dataset from each
 * entry. The pass table is kept apart in PassTable, with its own server column text and TARIH
 * index, so the module makes no dataset for it. Its strings are declared as db::ftString, where
 * schema::text would give ftWideString.
 */
#include "data/DMOnTablo.h"

using namespace schema;

TFDMONTABLO::TFDMONTABLO(QObject *parent)
    : TSchemaModule(Tables(), parent)
{
}

const QList<TSchemaTable> &TFDMONTABLO::Tables()
{
    // The static is built on the first call, before the base class is constructed, and lives for
    // the whole program, so the reference handed to TSchemaModule stays valid.
    static const QList<TSchemaTable> tables = {
        { "RES",
            { integer("KNO"), text("ODANO", 20), text("DURUM", 1), dateTime("CITARIHI"),
                dateTime("COUTTARIHI") } },
        { "REZKISI",
            { integer("REZKISIID"), integer("KNO"), text("AD", 30), text("SOYAD", 30),
                text("MKARTNO", 20) } },
        { "CIN", { autoInc("CINID"), integer("KNO"), text("ODANO", 20) } },
    };
    return tables;
}

const TSchemaTable &TFDMONTABLO::PassTable()
{
    static const TSchemaTable table = {
        "RESGIRISCIKIS",
        { autoInc("ID"), integer("KNO"), { "ODANO", db::ftString, 20 },
            { "MISAFIR", db::ftString, 255 }, { "GECISTURU", db::ftString, 10 },
            { "TARIH", db::ftDate }, { "SAAT", db::ftTime } },
        QStringLiteral("  ID INT IDENTITY(1,1),\r  KNO INT,\r  ODANO VARCHAR(20),\r"
                       "  MISAFIR VARCHAR(255),\r  GECISTURU VARCHAR(10),\r"
                       "  TARIH DATETIME,\r  SAAT DATETIME)"),
        // The day's list reads by TARIH; without this index it scans every pass ever made.
        { QStringLiteral("TARIH") },
    };
    return table;
}
