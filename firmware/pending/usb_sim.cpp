// Not built yet: exports that answer as if nothing were attached.
#include "firmware/sim/core_api.h"

// clang-format off
int qln_usb_key(int) { return 0; }
void qln_usb_mouse(int, int, int, int, int) {}
void qln_usb_pad(int, int, int, int, int, int, int, int, int) {}
