// Not built yet: exports that answer as if nothing were attached.
#include "firmware/sim/core_api.h"

// clang-format off
int qln_ps2_active(int) { return 0; }
void qln_ps2_char(int) {}
void qln_ps2_mouse(int, int, int, int) {}
void qln_ps2_text(const char*, int) {}
