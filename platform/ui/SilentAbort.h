#pragma once
// The event boundary's silent abort; declared with the system helpers so the data layer can
// throw it without knowing the windows.
#include "platform/sys/SilentAbort.h"
