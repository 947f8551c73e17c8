#include "host/shell/host_main.h"

int main(int argc, char** argv)
{
    return host::RunHostMain(argc > 1 ? argv[1] : "");
}
