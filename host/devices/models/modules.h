// The kinds of simulated device that have a window of their own.
#pragma once

#include <array>

namespace host {

enum class Module {
    SerialTerminal = 1,
    I2cDevices,
    Servos,
    Ws2812,
    Keypad,
    PulseDistance,
    Sensors,
    IrRemote,
    WifiSim,
    Display,
    Camera,
    Gps,
    Steppers,
    Wii,
    UsbGamepad,
    CharacterLcd,
    I2cMaster,
};

inline constexpr int kModuleCount = 17;

// The modules that are ticked in the Modules window, and so have menu items.
class ModuleTicks {
public:
    bool& operator[](Module module) { return ticks_[int(module) - 1]; }

private:
    std::array<bool, kModuleCount> ticks_{};
};

inline ModuleTicks g_ModuleShown;

// Options > Open Used Modules On Load.
inline bool g_OpenUsedModules = false;

} // namespace host
