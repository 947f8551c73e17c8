// Placeholders for the simulated devices.
#pragma once

#include <string>

namespace host {

// A pad on channel 3 or 4 is connected and is not of the PS4 type.
inline bool HasForeignGamepad()
{
    return false;
}

} // namespace host
