#include "data/DMOnTablo.h"

using namespace schema;

TFDMONTABLO::TFDMONTABLO(QObject *parent)
    : TSchemaModule(Tables(), parent)
{
}

const QList<TSchemaTable> &TFDMONTABLO::Tables()
{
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
