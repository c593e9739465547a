#pragma once
// The framework tables of every company database. Only tables whose layout this station's
// services define or read are carried; the others of the product family belong to its modules.

#include "data/DMSchema.h"

class TFDMSTDTABLO : public TSchemaModule
{
    Q_OBJECT
public:
    explicit TFDMSTDTABLO(QObject *parent = nullptr);
    static const QList<TSchemaTable> &Tables();
};
