// Not built yet: exports that answer as if nothing were attached.
#include "firmware/sim/core_api.h"

// clang-format off
void qln_camera(int) {}
int qln_camera_frame(const uint16_t*, int, int) { return 0; }
int qln_camera_info(int*) { return 0; }
int qln_camera_state(int*) { return 0; }
