// The host interpreter's device link: what the device windows send goes to its own devices.
#pragma once

#include "host/devices/models/device_link.h"

namespace host {

DeviceLink& GetHostDeviceLink();

} // namespace host
