// The firmware may not see the desktop program: compiled against the firmware's view, this include must not be found.
#include "host/interpreter/engine.h"
