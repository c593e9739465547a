#pragma once
// The front-office tables the entry/exit station reads: stays, their guests and check-ins.

#include "data/DMSchema.h"

class TFDMONTABLO : public TSchemaModule
{
    Q_OBJECT
public:
    explicit TFDMONTABLO(QObject *parent = nullptr);
    static const QList<TSchemaTable> &Tables();
    // The pass table RESGIRISCIKIS the station writes: one row per entry or exit. The main
    // window creates it when missing (TFSDM::CreateSchemaTable); the module's check leaves it.
    static const TSchemaTable &PassTable();
};
