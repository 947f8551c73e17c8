// Not built yet: exports that answer as if nothing were attached.
#include "firmware/sim/core_api.h"

// clang-format off
void qln_sd_card(int) {}
void qln_set_drive(int, const char*) {}
