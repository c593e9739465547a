#pragma once
// The openers of the layers above the module, registered as the station's main registers them,
// for the benchmarks that run the module's windows and outputs.

#include "forms/FormsOpeners.h"
#include "messaging/MessagingOpeners.h"
#include "output/OutputOpeners.h"
#include "station/StationOpeners.h"

namespace bench {

inline void registerOpeners()
{
    RegisterFormsOpeners();
    RegisterMessagingOpeners();
    RegisterOutputOpeners();
    RegisterStationOpeners();
}

} // namespace bench
