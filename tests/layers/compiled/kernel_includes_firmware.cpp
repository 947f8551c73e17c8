// The interpreter's kernel may not see the firmware above it: compiled against the kernel's view, this include must
// not be found.
#include "firmware/system/console/console.h"
