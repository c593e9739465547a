#pragma once
// The hotel station with what its logs need: Turkish settings, DEMO as the user and the setup
// database open.
//
//   class MyLogTest : public AuditFixture {};

#include "core/SDM.h"
#include "data/VorlaneDB.h"
#include "platform/db/Connection.h"
#include "platform/sys/FormatSettings.h"
#include "tests/support/HotelFixture.h"

class AuditFixture : public HotelFixture
{
protected:
    void SetUp() override
    {
        HotelFixture::SetUp();
        sys::FormatSettings::setTurkish();
        sdm().User = QStringLiteral("DEMO");
        if (!sdm().DBSetup->isOpen())
            sdm().DBSetup->open();
    }
};
