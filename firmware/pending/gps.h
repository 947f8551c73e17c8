#pragma once

// clang-format off
namespace fw { // for firmware/system
inline void PollGps() {} // background: processgps while a GPS is open or configured
} // namespace fw (for firmware/system)
// clang-format on

// clang-format off
namespace fw { // for firmware/storage
inline int GPSfnbr = 0;
inline void StartGpsReceiver(int /*fnbr*/, int /*offset_seconds*/, bool /*monitor*/) {} // OPEN ... AS GPS; the port is open
inline void StopGpsReceiver() {} // CLOSE GPS: clears the fix and GPSfnbr
} // namespace fw (for firmware/storage)
// clang-format on (storage)

// clang-format off
namespace fw { // for firmware/devices/pins
inline void StartGpsUart(int /*uart*/, uint32_t /*baud*/) {}
} // namespace fw (for firmware/devices/pins)
// clang-format on (pins)

// clang-format off
namespace fw { // for firmware/statements
inline bool GpsCanTransmit() { return false; } // PRINT #GPS: a GPS is open, or the GPSTX option is a UART TX pin
inline void GPSPutchar(char) {}
} // namespace fw (for firmware/statements)
// clang-format on (statements)
