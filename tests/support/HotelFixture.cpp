/*
 * Builds the demo program folder for each test and runs a TFSDM over it. Every start resets the
 * module's globals first.
 */
#include "tests/support/HotelFixture.h"

#include "core/SDM.h"

HotelFixture::HotelFixture()
    : m_clock(clockTime())
{
    // Set here rather than in SetUp, so a derived test's constructor can still change them.
    options.businessDate = businessDate();
    options.guests = 30;
}

HotelFixture::~HotelFixture() = default;

void HotelFixture::SetUp()
{
    ASSERT_TRUE(m_folder.isValid());
    DemoDatabase::create(m_folder.path(), options);
    startStation();
}

void HotelFixture::TearDown()
{
    stopStation();
}

void HotelFixture::startStation()
{
    // Any running station is stopped first, so a test may call startStation() again.
    stopStation();
    TFSDM::SetProgramFolderPath(m_folder.path());
    // Globals the module's services read start from their defaults for every test.
    SqlServerMode = true;
    CacheSettingsOn = false;
    ConnDatabase.clear();
    DatabaseOverride.clear();
    LoginBranchId.clear();
    UserBranchCodes.clear();
    FSDM = nullptr;
    m_sdm = std::make_unique<TFSDM>();
    FSDM = m_sdm.get();
}

void HotelFixture::stopStation()
{
    // The module is destroyed before FSDM and the folder path are cleared.
    m_sdm.reset();
    FSDM = nullptr;
    TFSDM::SetProgramFolderPath({});
}
