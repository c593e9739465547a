// The main of the test programs of the layers above data: the module opens the windows of the
// layers above it through what they register here.

#include "core/SDM.h"
#include "forms/FormsOpeners.h"
#include "messaging/MessagingOpeners.h"
#include "output/OutputOpeners.h"
#include "reporting/ReportingOpeners.h"
#include "station/StationOpeners.h"
#include "tests/support/TestRun.h"

int main(int argc, char **argv)
{
    return runTests(argc, argv, [] {
        RegisterFormsOpeners();
        RegisterMessagingOpeners();
        RegisterOutputOpeners();
        RegisterReportingOpeners();
        RegisterStationOpeners();
        // Datasets of the tests also run without a module.
        TFSDM::InstallDataHooks();
    });
}
