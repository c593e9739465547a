#include "tests/support/TestRun.h"

#include "platform/ui/Application.h"
#include "platform/ui/MessagePresenter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// A message that no test expected must not open a window and wait for a click: it answers its
// default button and is printed, so the test goes on and the log shows what was asked.
class UnexpectedMessages : public ui::MessageRecorder
{
public:
    int present(const ui::MessageRequest &request) override
    {
        std::fprintf(stderr, "[message not recorded by the test] %s: %s\n",
            request.caption.toUtf8().constData(), request.text.toUtf8().constData());
        return ui::MessageRecorder::present(request);
    }
};

} // namespace

// Every test program runs inside the station's application object, so exceptions in slots end
// at the same event boundary as in the program; it never needs a display.
int runTests(int argc, char **argv, const std::function<void()> &setUp)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own stored state (the file dialogs' last folder...) stays with this run, so a folder
    // one test left behind never steers another program's dialogs or the user's.
    QTemporaryDir config;
    if (config.isValid())
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // Every test adds the SQL Server texts it builds to the build's capture file, which the
    // server-text checks read after the suite (tests/CMakeLists.txt).
    if (!qEnvironmentVariableIsSet("VORLANE_SQL_CAPTURE"))
        qputenv("VORLANE_SQL_CAPTURE", VORLANE_BINARY_DIR "/tests/server-texts.jsonl");
    ui::Application app(argc, argv);
    if (setUp)
        setUp();
    UnexpectedMessages fallback;
    ui::setPresenter(&fallback);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    ui::setPresenter(nullptr);
    return result;
}
