#include "data/VorlaneDB.h"

#include "platform/db/ServerTextCapture.h"

TVorlaneDB::TVorlaneDB(QObject *parent)
    : db::Connection(parent)
{
    // What the station runs here is checked as a server text (ServerTextCapture).
    db::captureRunsOf(this);
}

TVorlaneDB::~TVorlaneDB() = default;

int TVorlaneDB::StartTrans()
{
    if (!inTransaction())
        beginTrans();
    return 0;
}
