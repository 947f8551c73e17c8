// Not built yet: exports that answer as if nothing were attached.
#include "firmware/sim/core_api.h"

// clang-format off
int qln_pin_mode(int) { return -1; }
int qln_pin_status(int, char*, int) { return -1; }
