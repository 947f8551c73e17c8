// The firmware may not see the desktop program: compiled against the view of its services and devices, this include
// must not be found.
#include "host/interpreter/engine.h"
