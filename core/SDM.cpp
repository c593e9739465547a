#include "core/SDM.h"

// Construction and destruction of the module; the services live in SDM_<Family>.cpp.
TFSDM::TFSDM(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("FSDM"));
}

TFSDM::~TFSDM() = default;
