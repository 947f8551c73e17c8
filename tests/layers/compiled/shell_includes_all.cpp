// The shell sees every box of the desktop program: compiled against its view, these includes are found.
#include "host/bridge/engine/core_engine.h"
#include "host/devices/windows/device_window.h"
#include "host/editor/margin.h"
#include "host/toolkit/window.h"
