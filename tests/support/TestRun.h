#pragma once
// The run every test program shares: offscreen Qt, a configuration folder of its own, the
// server-text capture file, the station's application object and a presenter that answers any
// message no test expected. `setUp` registers what the program's layers add, once the
// application object exists.

#include <functional>

int runTests(int argc, char **argv, const std::function<void()> &setUp = {});
