// The core's device link: what the device windows send goes to the core's pins and ports.
#pragma once

#include "host/devices/models/device_link.h"

namespace host {

// Where the core has no run or lacks the device, the input goes to the host interpreter's devices.
DeviceLink& GetCoreDeviceLink();

} // namespace host
