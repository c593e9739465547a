/*
 * Creates the empty data module; destruction clears FDM only when it points here.
 */
#include "station/DM.h"

TFDM *FDM = nullptr;

TFDM::TFDM(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("FDM"));
}

TFDM::~TFDM()
{
    if (FDM == this)
        FDM = nullptr;
}
