#include "data/VorlaneDB.h"

TVorlaneDB::TVorlaneDB(QObject *parent)
    : db::Connection(parent)
{
}

TVorlaneDB::~TVorlaneDB() = default;

int TVorlaneDB::StartTrans()
{
    if (!inTransaction())
        beginTrans();
    return 0;
}
