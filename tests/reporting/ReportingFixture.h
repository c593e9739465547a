#pragma once
// The reporting tests' station: the hotel fixture with Turkish formats and its company database
// open as `db`.

#include "data/VorlaneDB.h"
#include "platform/sys/FormatSettings.h"
#include "tests/support/HotelFixture.h"

struct ReportingFixture : HotelFixture
{
    void SetUp() override
    {
        HotelFixture::SetUp();
        sys::FormatSettings::setTurkish();
        db = sdm().DB;
        db->open();
    }

    TVorlaneDB *db = nullptr;
};
