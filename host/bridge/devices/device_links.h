// The device links of the two engines.
#pragma once

#include "host/devices/models/device_link.h"

namespace host {

DeviceLink& GetHostDeviceLink();

// Where the core has no run or lacks the device, the input goes to the host interpreter's devices.
DeviceLink& GetCoreDeviceLink();

} // namespace host
