#include "host/shell/host_main.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    // The tests' switch that turns off what the engines keep for a program's places is for the test drivers alone.
    unsetenv("QLN_NO_KEPT_FACTS");
    return host::RunHostMain(argc > 1 ? argv[1] : "");
}
