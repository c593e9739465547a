// The main of the platform's and the data layer's test programs: they link only their own
// layers, so nothing of the module or the windows above is there to register.

#include "tests/support/TestRun.h"

int main(int argc, char **argv)
{
    return runTests(argc, argv);
}
