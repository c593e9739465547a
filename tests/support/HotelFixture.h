#pragma once
// A test's own station: a temporary program folder made by the demo builder (the hotel of
// tools/demo/DemoDatabase.h), the message recorder installed, the clock fixed at 2024-05-17
// 10:30:00 (the business date in PTARIH), and a TFSDM on that folder as FSDM. The module's
// start-up sequence is not run: call sdm().DataModuleCreate() in a test that needs it.
//
//   class MyTest : public HotelFixture {};
//   TEST_F(MyTest, Something) { sdm().OpenReportQuery4("SELECT ..."); recorder().texts(); }
//
// A test that must change Database.Ini or the databases first calls stopStation(), changes
// them, then startStation().

#include "tests/support/ClockGuard.h"
#include "tests/support/MessageRecorderGuard.h"
#include "tests/support/TempProgramFolder.h"
#include "tools/demo/DemoDatabase.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>
#include <memory>

class TFSDM;

class HotelFixture : public ::testing::Test
{
public:
    static QDate businessDate() { return QDate(2024, 5, 17); }
    static QDateTime clockTime() { return QDateTime(businessDate(), QTime(10, 30, 0)); }

protected:
    HotelFixture();
    ~HotelFixture() override;

    // Makes the demo folder (with `options`, default a small hotel) and starts the station.
    void SetUp() override;
    void TearDown() override;

    // The demo options SetUp uses; change them in the test's constructor.
    DemoOptions options;

    void startStation();
    void stopStation();

    TFSDM &sdm() { return *m_sdm; }
    ui::MessageRecorder &recorder() { return m_messages.recorder; }
    const TempProgramFolder &folder() const { return m_folder; }
    // Absolute path inside the program folder.
    QString path(const QString &relative) const { return m_folder.filePath(relative); }

private:
    TempProgramFolder m_folder;
    MessageRecorderGuard m_messages;
    ClockGuard m_clock;
    std::unique_ptr<TFSDM> m_sdm;
};
